/*
 * Finds the folders tests read from and write to, each open to an environment variable, and
 * converts between UTF-16 and code points.
 */
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace veldran::test {

QString fixture_path(const QString &name)
{
    // The built-in folder serves only when the variable is unset, not when it is set but empty.
    const QString root = qEnvironmentVariable("VELDRAN_TEST_FIXTURES", QStringLiteral(VELDRAN_FIXTURES_DIR));
    return QDir(root).filePath(name);
}

QString screenshot_path(const QString &name)
{
    const QString configured = qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR");
    if (!configured.isEmpty()) {
        QDir().mkpath(configured);
        return QDir(configured).filePath(name);
    }
    // Static, so the folder outlives this call and every later screenshot shares it.
    static QTemporaryDir fallback;
    return QDir(fallback.path()).filePath(name);
}

QString q(std::u32string_view text)
{
    QString out;
    out.reserve(static_cast<int>(text.size()));
    for (const char32_t c : text) {
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its top bits, 0x3D, give 0xD83D and its low ten,
            // 0x200, give 0xDE00.
            out.append(QChar(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10))));
            out.append(QChar(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))));
        } else {
            out.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return out;
}

std::u32string u(const QString &text)
{
    std::u32string out;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1].unicode() >= 0xDC00 &&
            text[i + 1].unicode() <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00));
            ++i;
        } else {
            // A surrogate without its partner passes unchanged, so q(u(text)) gives back any text.
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace veldran::test
