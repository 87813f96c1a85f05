#pragma once

#include <QString>

namespace veldran::test {

// Absolute path of a file under tests/fixtures.
QString fixture_path(const QString &name);

}  // namespace veldran::test
