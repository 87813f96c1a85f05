/*
 * Applies Python's whitespace, line-ending and ordering rules to text held either as UTF-32 views
 * or as QString. Both forms run the same scans, one over code points and one over UTF-16 units,
 * and line splitting shares a single template. The header's is_space and is_line_boundary decide
 * what counts, so a change there reaches stripping and splitting alike. Comparison skips the equal
 * leading units and decodes surrogate pairs from the point of difference.
 */
#include "base/python_text.h"

namespace veldran::py {
namespace {

// Every Python whitespace code point is in the BMP, so a UTF-16 unit test is exact.
inline bool is_space16(QChar c) { return is_space(static_cast<char32_t>(c.unicode())); }

}  // namespace

bool is_space(std::u32string_view text)
{
    // Without this test the loop would run zero times and call empty text whitespace.
    if (text.empty()) {
        return false;
    }
    for (char32_t c : text) {
        if (!is_space(c)) {
            return false;
        }
    }
    return true;
}

bool is_space(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        if (!is_space16(c)) {
            return false;
        }
    }
    return true;
}

// The result views the caller's characters, so it lives no longer than they do; text that is all
// whitespace gives an empty view.
std::u32string_view lstrip(std::u32string_view text)
{
    size_t i = 0;
    while (i < text.size() && is_space(text[i])) {
        ++i;
    }
    return text.substr(i);
}

std::u32string_view rstrip(std::u32string_view text)
{
    size_t n = text.size();
    while (n > 0 && is_space(text[n - 1])) {
        --n;
    }
    return text.substr(0, n);
}

std::u32string_view strip(std::u32string_view text) { return rstrip(lstrip(text)); }

QString lstrip(const QString &text)
{
    int i = 0;
    while (i < text.size() && is_space16(text[i])) {
        ++i;
    }
    return i == 0 ? text : text.mid(i);
}

QString rstrip(const QString &text)
{
    int n = text.size();
    while (n > 0 && is_space16(text[n - 1])) {
        --n;
    }
    return n == text.size() ? text : text.left(n);
}

QString strip(const QString &text) { return rstrip(lstrip(text)); }

namespace {

// Cuts the data at each boundary and passes make a start and a length, which keeps it independent
// of the string type. A boundary ends a line rather than separating two: "a\n\nb" gives "a", ""
// and "b", "a\n" gives just "a", and empty input gives nothing.
template <typename Char, typename Out, typename Make>
void split_lines_impl(const Char *data, size_t size, bool keepends, Out &out, Make make)
{
    size_t start = 0;
    size_t i = 0;
    while (i < size) {
        const char32_t c = static_cast<char32_t>(data[i]);
        if (!is_line_boundary(c)) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        // CR LF is one boundary: in "a\r\nb" i is 1 and end becomes 3, so the LF does not add an
        // empty line of its own.
        if (c == 0x0D && end < size && data[end] == 0x0A) {
            ++end;
        }
        out.push_back(make(start, (keepends ? end : i) - start));
        start = end;
        i = end;
    }
    if (start < size) {
        out.push_back(make(start, size - start));
    }
}

}  // namespace

std::vector<std::u32string> splitlines(std::u32string_view text, bool keepends)
{
    std::vector<std::u32string> out;
    split_lines_impl(text.data(), text.size(), keepends, out,
                     [&](size_t pos, size_t n) { return std::u32string(text.substr(pos, n)); });
    return out;
}

QStringList splitlines(const QString &text, bool keepends)
{
    QStringList out;
    split_lines_impl(text.utf16(), static_cast<size_t>(text.size()), keepends, out,
                     [&](size_t pos, size_t n) { return text.mid(static_cast<int>(pos), static_cast<int>(n)); });
    return out;
}

std::vector<std::u32string> split_whitespace(std::u32string_view text)
{
    std::vector<std::u32string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && !is_space(text[i])) {
            ++i;
        }
        // Trailing whitespace brings the scan to the end with start equal to i, which must not add
        // an empty piece.
        if (i > start) {
            out.emplace_back(text.substr(start, i - start));
        }
    }
    return out;
}

QStringList split_whitespace(const QString &text)
{
    QStringList out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && is_space16(text[i])) {
            ++i;
        }
        const int start = i;
        while (i < n && !is_space16(text[i])) {
            ++i;
        }
        if (i > start) {
            out.push_back(text.mid(start, i - start));
        }
    }
    return out;
}

namespace {

inline bool is_high_surrogate(ushort u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool is_low_surrogate(ushort u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at p[i], advancing i past it; an unpaired surrogate is its own code point.
inline char32_t next_code_point(const ushort *p, int n, int &i)
{
    const ushort unit = p[i++];
    if (is_high_surrogate(unit) && i < n && is_low_surrogate(p[i])) {
        // U+1F600 is stored as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600.
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(p[i++]) - 0xDC00);
    }
    return unit;
}

}  // namespace

int compare(const QString &a, const QString &b)
{
    const int na = a.size();
    const int nb = b.size();
    const ushort *pa = a.utf16();
    const ushort *pb = b.utf16();
    const int n = qMin(na, nb);
    int i = 0;
    while (i < n && pa[i] == pb[i]) {
        ++i;
    }
    // Either the texts are equal or one is a prefix of the other, and then the shorter sorts
    // first: "ab" against "abc" gives -1.
    if (i == n) {
        return na == nb ? 0 : (na < nb ? -1 : 1);
    }
    // UTF-16 order puts code points above U+FFFF (surrogate pairs) before U+E000..U+FFFF;
    // compare whole code points from the one holding the first differing unit instead.
    if (i > 0 && is_high_surrogate(pa[i - 1])) {
        // The last shared unit may be half of a pair. For D83D DE00 against D83D FFFD, starting at
        // the second unit would sort the first text lower; one unit back, it is U+1F600 against a
        // lone D83D, and the first text sorts higher.
        --i;
    }
    int ia = i;
    int ib = i;
    while (ia < na && ib < nb) {
        const char32_t ca = next_code_point(pa, na, ia);
        const char32_t cb = next_code_point(pb, nb, ib);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return ia < na ? 1 : (ib < nb ? -1 : 0);
}

}  // namespace veldran::py
