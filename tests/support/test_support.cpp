#include "support/test_support.h"

#include <QDir>
#include <QtGlobal>

namespace veldran::test {

QString fixture_path(const QString &name)
{
    const QString root = qEnvironmentVariable("VELDRAN_TEST_FIXTURES", QStringLiteral(VELDRAN_FIXTURES_DIR));
    return QDir(root).filePath(name);
}

}  // namespace veldran::test
