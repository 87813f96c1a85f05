#pragma once

// Immutable, code-point-indexed text for the engines, stored as CPython stores str:
// one byte per code point when every code point is below U+0100, two when all are
// below U+10000, else four. Transcripts are mostly ASCII, so a corpus stays near one
// byte per character while every offset is a code point offset. Copies share storage.
//
// A joined text of lines may instead be stored in blocks of whole lines, each at the
// width its own characters need: one curly apostrophe then widens the lines around it,
// not the whole transcript. Lines of a script beyond Latin-1 (Cyrillic, Greek, Polish,
// Turkish) take one byte per character too: the text keeps a page of up to 128 such
// characters, and a byte above ASCII in a paged block names one of them. Such a text
// reads the same through every accessor; visit() hands it over in one width through a
// short-lived copy, and visit_blocks() walks its blocks without copying, except paged
// ones, which it hands over decoded to two bytes for the call.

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

// A read-only view of a paged run as it is stored: a byte below 0x80 is its own code
// point, any other names a character of the text's page.
struct PagedUnits {
    const uint8_t *data = nullptr;
    size_t size = 0;
    const char16_t *page = nullptr;
    size_t page_size = 0;

    char32_t operator[](size_t i) const { return data[i] < 0x80 ? data[i] : page[data[i] & 0x7F]; }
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

    // A run of code points from `start` on, stored at `width` bytes each from byte `byte`
    // of the text's storage; it runs to the next block's start. A paged block's bytes
    // above ASCII are 0x80 plus a character's place in the text's page.
    struct Block {
        size_t byte;
        uint32_t start;
        uint16_t width;
        bool paged;
    };

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bytes per code point: 1, 2 or 4; for a text stored in blocks, its widest block's,
    // a paged block's characters counting as two.
    int width() const { return width_; }
    // Whether every code point is stored at width(): not a text stored in blocks.
    bool single_width() const { return blocks_ == nullptr; }
    size_t memory_bytes() const
    {
        return blocks_ ? bytes_ + blocks_->blocks.size() * sizeof(Block) + blocks_->page.size() * sizeof(char16_t)
                       : size_ * static_cast<size_t>(width_);
    }
    // Identifies the stored characters: texts that share their storage give the same.
    const void *storage() const { return data_.get(); }

    char32_t operator[](size_t i) const
    {
        if (blocks_ != nullptr) {
            return blocked_at(i);
        }
        switch (width_) {
        case 1:
            return static_cast<const uint8_t *>(data_.get())[i];
        case 2:
            return static_cast<const char16_t *>(data_.get())[i];
        default:
            return static_cast<const char32_t *>(data_.get())[i];
        }
    }

    // The code units of a single-width text.
    CodeUnits<uint8_t> units8() const { return {static_cast<const uint8_t *>(data_.get()), size_}; }
    CodeUnits<char16_t> units16() const { return {static_cast<const char16_t *>(data_.get()), size_}; }
    CodeUnits<char32_t> units32() const { return {static_cast<const char32_t *>(data_.get()), size_}; }

    // Calls f with the CodeUnits view of the whole text in one width, so scanners are
    // instantiated once per width and read the text at memory speed. A text stored in
    // blocks is handed over as a copy at its widest width, made for the call (see
    // single_width_copy()).
    template <typename F>
    decltype(auto) visit(F &&f) const
    {
        if (blocks_ == nullptr) {
            return visit_single_width(f);
        }
        const CodePointText copy = single_width_copy();
        return copy.visit_single_width(f);
    }

    // Calls f(units, start) for each run of one width in order, without copying: `units`
    // views code points start to start + units.size. A single-width text is one run;
    // runs of a text stored in blocks end just after a line feed (or at the text's end).
    template <typename F>
    void visit_blocks(F &&f) const
    {
        visit_blocks(0, size_, f);
    }
    // The same for the code points [begin, end) only, each run cut to them.
    template <typename F>
    void visit_blocks(size_t begin, size_t end, F &&f) const
    {
        end = end > size_ ? size_ : end;
        if (begin >= end) {
            return;
        }
        if (blocks_ == nullptr) {
            visit_run(width_, data_.get(), begin, end - begin, begin, f);
            return;
        }
        const std::vector<Block> &blocks = blocks_->blocks;
        for (size_t b = block_of(begin); b < blocks.size() && blocks[b].start < end; ++b) {
            const size_t block_end = b + 1 < blocks.size() ? blocks[b + 1].start : size_;
            const size_t from = begin > blocks[b].start ? begin : blocks[b].start;
            const size_t to = end < block_end ? end : block_end;
            const uint8_t *base = static_cast<const uint8_t *>(data_.get()) + blocks[b].byte;
            if (blocks[b].paged) {
                visit_paged(base + (from - blocks[b].start), to - from, from, f);
            } else {
                visit_run(static_cast<int>(blocks[b].width), base, from - blocks[b].start, to - from, from, f);
            }
        }
    }

    // The same walk over the whole text, handing each paged run over as stored, a
    // PagedUnits view, where visit_blocks() decodes it: f(units, start) is called with
    // CodeUnits of one width or with PagedUnits.
    template <typename F>
    void visit_stored_blocks(F &&f) const
    {
        if (blocks_ == nullptr) {
            visit_run(width_, data_.get(), 0, size_, 0, f);
            return;
        }
        const std::vector<Block> &blocks = blocks_->blocks;
        for (size_t b = 0; b < blocks.size(); ++b) {
            const size_t count = (b + 1 < blocks.size() ? blocks[b + 1].start : size_) - blocks[b].start;
            const uint8_t *base = static_cast<const uint8_t *>(data_.get()) + blocks[b].byte;
            if (blocks[b].paged) {
                f(PagedUnits{base, count, blocks_->page.data(), blocks_->page.size()},
                  static_cast<size_t>(blocks[b].start));
            } else {
                visit_run(static_cast<int>(blocks[b].width), base, 0, count, blocks[b].start, f);
            }
        }
    }
    // The text in one width: itself when it is single-width, else a copy at its widest
    // width. The last few copies made on a thread are kept by that thread, so a caller
    // visiting the same text again and again does not copy it each time; the text
    // itself never keeps one.
    CodePointText single_width_copy() const;

    // A copy at the same width that f edits in place through a MutableCodeUnits view, so
    // masking a large text costs one copy of its bytes and no conversion. f must only
    // write code points that fit the width.
    // A text stored in blocks is copied into its widest width, block by block.
    template <typename F>
    CodePointText edited(F &&f) const
    {
        CodePointText out;
        void *units = fresh_single_width_copy(out);
        switch (width_) {
        case 1:
            f(MutableCodeUnits<uint8_t>{static_cast<uint8_t *>(units), size_});
            break;
        case 2:
            f(MutableCodeUnits<char16_t>{static_cast<char16_t *>(units), size_});
            break;
        default:
            f(MutableCodeUnits<char32_t>{static_cast<char32_t *>(units), size_});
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
    // The blocks of a text stored in blocks, and the characters its paged blocks name.
    struct BlockTable {
        std::vector<Block> blocks;
        std::vector<char16_t> page;
    };

    void assign(const char32_t *data, size_t size);
    char32_t blocked_at(size_t i) const;
    // Writes the code points of `count` bytes of a paged block.
    void decode_paged(const uint8_t *bytes, size_t count, char16_t *out) const;
    // The block holding code point i of a text stored in blocks.
    size_t block_of(size_t i) const;
    // Makes `out` a new single-width copy of this text and returns its writable units.
    void *fresh_single_width_copy(CodePointText &out) const;

    template <typename F>
    decltype(auto) visit_single_width(F &f) const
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

    template <typename F>
    static void visit_run(int width, const void *base, size_t offset, size_t count, size_t start, F &f)
    {
        switch (width) {
        case 1:
            f(CodeUnits<uint8_t>{static_cast<const uint8_t *>(base) + offset, count}, start);
            break;
        case 2:
            f(CodeUnits<char16_t>{static_cast<const char16_t *>(base) + offset, count}, start);
            break;
        default:
            f(CodeUnits<char32_t>{static_cast<const char32_t *>(base) + offset, count}, start);
            break;
        }
    }

    template <typename F>
    void visit_paged(const uint8_t *bytes, size_t count, size_t start, F &f) const
    {
        // Rows read a line at a time: a short range is decoded on the stack.
        char16_t local[256];
        std::unique_ptr<char16_t[]> heap;
        char16_t *units = local;
        if (count > sizeof(local) / sizeof(local[0])) {
            heap.reset(new char16_t[count]);
            units = heap.get();
        }
        decode_paged(bytes, count, units);
        f(CodeUnits<char16_t>{units, count}, start);
    }

    std::shared_ptr<const void> data_;
    // Blocks in order of their starts, the first at 0; none for a single-width text.
    std::shared_ptr<const BlockTable> blocks_;
    size_t size_ = 0;
    size_t bytes_ = 0;  // of a text stored in blocks, padding included
    int width_ = 1;
};

// A whole UTF-32 text as a view of code units, for the scanners written over CodeUnits.
inline CodeUnits<char32_t> units_of(std::u32string_view text) { return {text.data(), text.size()}; }

// A QString of code points, written unit by unit: QString::fromUcs4 and fromUtf16 take a
// leading U+FEFF for a byte order mark and drop it, which would shift every later offset.
QString qstring_from_code_points(std::u32string_view text);
// The code points of a QString; an unpaired surrogate stays one code point, as in Python.
std::u32string code_points_of(const QString &text);
// The same, added to the end of `out`: many texts decoded into one without a copy of each.
void append_code_points(std::u32string &out, const QString &text);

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
