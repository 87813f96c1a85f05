#pragma once

// Reading a DOCX document as logical text blocks: one block per paragraph, where a manual
// break inside a paragraph starts a new block. Only the member "word/document.xml" is read.

#include "analysis/text/line_wrapping.h"
#include "base/cancel_event.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace veldran::text_processing {

// The main WordprocessingML namespace of transitional documents, the form word processors
// save by default. Strict documents use another name and yield no blocks.
inline const QString WORD_NAMESPACE = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

inline const QString DOCX_UNREADABLE_MESSAGE = QStringLiteral("The Word document could not be read");
inline const QString DOCX_INVALID_DATA_MESSAGE = QStringLiteral("The Word document contains invalid document data");

// The largest document part we inflate; a larger one is refused as unreadable rather than
// exhausting memory.
constexpr uint64_t DOCX_MEMBER_SIZE_LIMIT = uint64_t(256) * 1024 * 1024;

// The logical blocks of the document, in document order, untrimmed; an empty paragraph
// gives an empty block. Throws InvalidArgumentError with DOCX_UNREADABLE_MESSAGE (file
// missing or unreadable, not a ZIP archive, no "word/document.xml", CRC mismatch, member
// too large) or DOCX_INVALID_DATA_MESSAGE (not well-formed XML, a DTD, an entity
// reference, external or undeclared), each with the underlying failure nested as its cause; damaged compressed data, an
// unsupported compression method and encryption pass through as ZipError kinds. Polls
// cancel_event before opening, before parsing and before paragraphs 1, 65, 129, …
QStringList extract_docx_blocks(const QString &file_path, const CancelEvent *cancel_event = nullptr);

// The blocks, each wrapped by wrap_at_nearest_space, as one list of lines. All blocks are
// read before the first is wrapped; the cancel event is also polled before each block.
QStringList extract_docx_lines(const QString &file_path, long long target_characters = DEFAULT_WRAP_TARGET_CHARACTERS,
                               const CancelEvent *cancel_event = nullptr);

namespace detail {
// extract_docx_blocks with its cancel poll and size cap exposed, so tests can count the
// polls and try the cap on small archives.
QStringList extract_docx_blocks(const QString &file_path, const std::function<void()> &check_cancelled,
                                uint64_t member_size_limit);
}  // namespace detail

}  // namespace veldran::text_processing
