#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace veldran::test {

// Absolute path of a file under tests/fixtures.
QString fixture_path(const QString &name);

// Where a test writes the screenshot `name`: in $VELDRAN_SCREENSHOT_DIR when set (created
// if missing), else in a temporary folder removed when the test ends.
QString screenshot_path(const QString &name);

// Conversions between QString and code points written out here, independent of the
// program's own (which tests check), keeping a leading U+FEFF and unpaired surrogates.
QString q(std::u32string_view text);
std::u32string u(const QString &text);

// "(start,end) (start,end) ...": the form in which table tests state expected spans.
template <typename Spans>
QString describe_spans(const Spans &spans)
{
    QStringList parts;
    for (const auto &span : spans) {
        parts << QStringLiteral("(%1,%2)").arg(span.first).arg(span.second);
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace veldran::test
