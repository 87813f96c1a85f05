#pragma once

// Reading a DOCX document as logical text blocks: one block per paragraph, where a manual
// break inside a paragraph starts a new block. Only the member "word/document.xml" is read.

#include "analysis/text/line_wrapping.h"
#include "base/cancel_event.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace veldran::text_processing {

// The main WordprocessingML namespace of transitional documents, the form word processors
// save by default. Strict documents use another name and yield no blocks.
inline const QString WORD_NAMESPACE = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

inline const QString DOCX_UNREADABLE_MESSAGE = QStringLiteral("The Word document could not be read");
inline const QString DOCX_INVALID_DATA_MESSAGE = QStringLiteral("The Word document contains invalid document data");

// The largest document part we inflate; a larger one is refused as unreadable rather than
// exhausting memory.
constexpr uint64_t DOCX_MEMBER_SIZE_LIMIT = uint64_t(256) * 1024 * 1024;

// The logical blocks of a document held as one text and where each block ends in it: a
// document of millions of short paragraphs costs its characters and four bytes a block,
// not a string of its own for each, and an empty block costs the four bytes alone (those
// before the first character not even these).
class DocxBlocks {
public:
    int size() const { return leading_empty_ + static_cast<int>(ends_.size()); }
    bool empty() const { return size() == 0; }
    // Every block, one after another with nothing between them.
    const QString &text() const { return text_; }
    int start(int index) const { return index <= leading_empty_ ? 0 : end(index - 1); }
    int length(int index) const { return end(index) - start(index); }
    // The block as a string of its own, allocated at its size.
    QString at(int index) const;
    QStringList to_list() const;
    // The blocks with the separator between each two, as QStringList::join gives them.
    QString joined(QChar separator) const;

    // Adds a block after the others.
    void append(const QChar *units, int count);
    // Builds the next block a piece at a time: the text past the last block's end is the
    // one being built, which end_block ends and take_open_text moves out.
    void append_text(const QChar *units, int count);
    // The same from UTF-8, as the XML reader hands text over.
    void append_utf8_text(const char *bytes, int count);
    void end_block();
    void take_open_text(QString &into);
    // Gives back the room kept for more blocks.
    void squeeze();

private:
    int end(int index) const
    {
        return index < leading_empty_ ? 0 : static_cast<int>(ends_[static_cast<size_t>(index - leading_empty_)]);
    }

    QString text_;
    // The empty blocks before the first character, counted: a document of nothing but
    // breaks or empty paragraphs holds no end for them.
    int leading_empty_ = 0;
    std::vector<uint32_t> ends_;  // of the blocks after those; the part is capped far below 2^32 characters
};

// The logical blocks of the document, in document order, untrimmed; an empty paragraph
// gives an empty block. Throws InvalidArgumentError with DOCX_UNREADABLE_MESSAGE (file
// missing or unreadable, not a ZIP archive, no "word/document.xml", CRC mismatch, member
// too large) or DOCX_INVALID_DATA_MESSAGE (not well-formed XML, a DTD, an entity
// reference, external or undeclared), each with the underlying failure nested as its cause; damaged compressed data, an
// unsupported compression method and encryption pass through as ZipError kinds. Polls
// cancel_event before opening, before parsing and before paragraphs 1, 65, 129, …
QStringList extract_docx_blocks(const QString &file_path, const CancelEvent *cancel_event = nullptr);
// The same blocks, held compactly; extract_docx_blocks is this made a list.
DocxBlocks read_docx_blocks(const QString &file_path, const CancelEvent *cancel_event = nullptr);

// The blocks, each wrapped by wrap_at_nearest_space, as one list of lines. All blocks are
// read before the first is wrapped; the cancel event is also polled before each block.
QStringList extract_docx_lines(const QString &file_path, long long target_characters = DEFAULT_WRAP_TARGET_CHARACTERS,
                               const CancelEvent *cancel_event = nullptr);

namespace detail {
// read_docx_blocks and extract_docx_blocks with their cancel poll and size cap exposed, so
// tests can count the polls and try the cap on small archives.
DocxBlocks read_docx_blocks(const QString &file_path, const std::function<void()> &check_cancelled,
                            uint64_t member_size_limit);
QStringList extract_docx_blocks(const QString &file_path, const std::function<void()> &check_cancelled,
                                uint64_t member_size_limit);
}  // namespace detail

}  // namespace veldran::text_processing
