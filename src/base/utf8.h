#pragma once

// UTF-8 encoding and strict decoding of single code points, shared by everything in base
// that reads or writes UTF-8 bytes itself (the code-point text type, the JSON reader and
// writer). Strict means what Python's decoder accepts: no overlong forms, no surrogates,
// nothing above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace veldran::utf8 {

// Appends the UTF-8 form of c. A surrogate code point is written in the three-byte form
// (callers that must refuse surrogates check before).
inline void append(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes the sequence that starts at p[i] (i < n). Returns its length in bytes and sets
// out, or returns 0 when the bytes there are not valid UTF-8 (a truncated sequence
// included); out is then left alone.
inline std::size_t decode_at(const unsigned char *p, std::size_t n, std::size_t i, char32_t &out)
{
    const unsigned char lead = p[i];
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    std::size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (n - i <= extra) {
        return 0;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char next = p[i + k];
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    out = c;
    return extra + 1;
}

// Whether every sequence of bytes is a strictly valid code point.
inline bool valid(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    char32_t c = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = decode_at(p, n, i, c);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace veldran::utf8
