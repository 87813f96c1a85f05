#pragma once

// Immutable, code-point-indexed text for the engines, stored as CPython stores str:
// one byte per code point when every code point is below U+0100, two when all are
// below U+10000, else four. Transcripts are mostly ASCII, so a corpus stays near one
// byte per character while every offset is a code point offset. Copies share storage.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran {

// "No position" and "to the end", for every offset and count of the program's texts.
inline constexpr size_t npos = static_cast<size_t>(-1);

// A read-only view of code units of one width; operator[] yields code points.
template <typename Unit>
struct CodeUnits {
    const Unit *data = nullptr;
    size_t size = 0;

    char32_t operator[](size_t i) const { return static_cast<char32_t>(data[i]); }
    const Unit *begin() const { return data; }
    const Unit *end() const { return data + size; }
};

// A writable view handed out while a copy is being edited (see CodePointText::edited).
template <typename Unit>
struct MutableCodeUnits {
    Unit *data = nullptr;
    size_t size = 0;

    char32_t operator[](size_t i) const { return static_cast<char32_t>(data[i]); }
    // The caller writes only code points that fit the width (masks write spaces).
    void set(size_t i, char32_t c) { data[i] = static_cast<Unit>(c); }
};

class CodePointText {
public:
    CodePointText() = default;
    explicit CodePointText(std::u32string_view text);
    explicit CodePointText(const QString &text);

    static CodePointText from_utf32(std::u32string_view text) { return CodePointText(text); }
    static CodePointText from_qstring(const QString &text) { return CodePointText(text); }
    // Decodes UTF-8 strictly; no value when the bytes are not valid UTF-8.
    static std::optional<CodePointText> from_utf8(std::string_view bytes);
    // The texts joined by one `separator` (below U+0100) between each two, decoded straight
    // into the final width, with the offset at which each text starts in `starts`. No value
    // when an offset leaves the unsigned 32-bit range.
    static std::optional<CodePointText> joined(const std::vector<QString> &texts, char16_t separator,
                                               std::vector<uint32_t> &starts);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bytes per code point: 1, 2 or 4.
    int width() const { return width_; }
    size_t memory_bytes() const { return size_ * static_cast<size_t>(width_); }

    char32_t operator[](size_t i) const
    {
        switch (width_) {
        case 1:
            return static_cast<const uint8_t *>(data_.get())[i];
        case 2:
            return static_cast<const char16_t *>(data_.get())[i];
        default:
            return static_cast<const char32_t *>(data_.get())[i];
        }
    }

    CodeUnits<uint8_t> units8() const { return {static_cast<const uint8_t *>(data_.get()), size_}; }
    CodeUnits<char16_t> units16() const { return {static_cast<const char16_t *>(data_.get()), size_}; }
    CodeUnits<char32_t> units32() const { return {static_cast<const char32_t *>(data_.get()), size_}; }

    // Calls f with the CodeUnits view of the stored width, so scanners are instantiated
    // once per width and read the text at memory speed.
    template <typename F>
    decltype(auto) visit(F &&f) const
    {
        switch (width_) {
        case 1:
            return f(units8());
        case 2:
            return f(units16());
        default:
            return f(units32());
        }
    }

    // A copy at the same width that f edits in place through a MutableCodeUnits view, so
    // masking a large text costs one copy of its bytes and no conversion. f must only
    // write code points that fit the width.
    template <typename F>
    CodePointText edited(F &&f) const
    {
        CodePointText out;
        out.size_ = size_;
        out.width_ = width_;
        switch (width_) {
        case 1:
            out.data_ = edited_copy<uint8_t>(f);
            break;
        case 2:
            out.data_ = edited_copy<char16_t>(f);
            break;
        default:
            out.data_ = edited_copy<char32_t>(f);
            break;
        }
        return out;
    }

    std::u32string to_utf32(size_t pos = 0, size_t count = npos) const;
    QString to_qstring(size_t pos = 0, size_t count = npos) const;
    std::string to_utf8(size_t pos = 0, size_t count = npos) const;
    // Python slicing text[pos:pos+count], clamped; the result is narrowed to its own width.
    CodePointText substr(size_t pos, size_t count = npos) const;

    friend bool operator==(const CodePointText &a, const CodePointText &b);
    friend bool operator!=(const CodePointText &a, const CodePointText &b) { return !(a == b); }

private:
    void assign(const char32_t *data, size_t size);

    template <typename Unit, typename F>
    std::shared_ptr<const void> edited_copy(F &f) const
    {
        std::shared_ptr<Unit[]> buffer(new Unit[size_ == 0 ? 1 : size_]);
        if (size_ > 0) {
            std::memcpy(buffer.get(), data_.get(), size_ * sizeof(Unit));
        }
        f(MutableCodeUnits<Unit>{buffer.get(), size_});
        return std::shared_ptr<const void>(buffer, buffer.get());
    }

    std::shared_ptr<const void> data_;
    size_t size_ = 0;
    int width_ = 1;
};

// A whole UTF-32 text as a view of code units, for the scanners written over CodeUnits.
inline CodeUnits<char32_t> units_of(std::u32string_view text) { return {text.data(), text.size()}; }

// A QString of code points, written unit by unit: QString::fromUcs4 and fromUtf16 take a
// leading U+FEFF for a byte order mark and drop it, which would shift every later offset.
QString qstring_from_code_points(std::u32string_view text);
// The code points of a QString; an unpaired surrogate stays one code point, as in Python.
std::u32string code_points_of(const QString &text);

// Number of code points in a QString (surrogate pairs count once).
size_t code_point_length(const QString &text);

// Maps code-point offsets of one text to UTF-16 positions (QString, QTextDocument) and
// back. Built once per text; lookups are logarithmic in the number of characters above
// U+FFFF and constant when there are none.
class Utf16PositionMap {
public:
    Utf16PositionMap() = default;
    explicit Utf16PositionMap(const QString &text);

    // UTF-16 position of a code-point offset; offsets past the end map past the end.
    int utf16_position(size_t code_point_offset) const;
    // Code-point offset of a UTF-16 position; a position inside a pair maps to its start.
    size_t code_point_offset(int utf16_position) const;

private:
    // Code-point offsets of the characters above U+FFFF, ascending.
    std::vector<size_t> astral_;
};

// One-off conversions for a single position.
int utf16_position(const QString &text, size_t code_point_offset);
size_t code_point_offset(const QString &text, int utf16_position);

}  // namespace veldran
