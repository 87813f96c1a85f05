#include "analysis/text/docx_extraction.h"

#include "analysis/text/text_processing_cancel.h"
#include "base/zip_archive.h"

#include <QBuffer>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

namespace veldran::text_processing {

namespace {

const QString MARKUP_COMPATIBILITY_NAMESPACE =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QString DOCUMENT_MEMBER = QStringLiteral("word/document.xml");

VELDRAN_DECLARE_ERROR(XmlSyntaxError, ::veldran::Error);
// A DTD or an entity reference: refused before it is read, and as invalid as bad syntax.
VELDRAN_DECLARE_ERROR(UnsafeXmlError, XmlSyntaxError);

// Throws the user-facing error with the exception being handled nested as its cause.
[[noreturn]] void rethrow_as(const QString &message)
{
    std::throw_with_nested(InvalidArgumentError(message.toStdString()));
}

QByteArray read_document_member(const QString &file_path, uint64_t member_size_limit)
{
    try {
        ZipReader archive(file_path);
        QByteArray document = archive.read(DOCUMENT_MEMBER, member_size_limit);
        archive.close();
        return document;
    } catch (const ZipDataError &) {
        throw;  // damaged member data is reported as the ZIP layer's own failure
    } catch (const ZipUnsupportedError &) {
        throw;
    } catch (const ZipSizeLimitError &) {
        // A sound document past the cap (or one built to inflate without end): the user is
        // told its size is the reason, not sent to look for damage.
        rethrow_as(QStringLiteral("The Word document is too large to import: its content is larger than %1 MB "
                                  "when unpacked")
                       .arg(member_size_limit / (1024 * 1024)));
    } catch (const ZipError &) {
        rethrow_as(DOCX_UNREADABLE_MESSAGE);
    }
}

// Qt's reader compares each attribute of an element with all the others and keeps a frame
// per open element, so a small archive could hold one element that takes hours to read or
// nesting that takes gigabytes. A first pass over the markup refuses both before the reader
// starts; documents a word processor writes stay far below either bound.
constexpr uint32_t MAX_ATTRIBUTES_PER_ELEMENT = 1024;
constexpr size_t MAX_ELEMENT_DEPTH = 1024;
// The reader also holds each tag, comment and processing instruction whole, in UTF-16, so
// one of them could cost twice the part while giving no text; this bound keeps that cost
// fixed. A word processor's longest, a shape's packed drawing, stays far below it.
constexpr size_t MAX_MARKUP_UNITS = 16 * 1024 * 1024;

// Within those bounds each element is quick, yet a document can repeat a costly one
// until its reading takes minutes: thirty thousand elements of 1,024 attributes, or
// millions of elements read below a thousand namespace declarations, which the reader
// searches newest first for each prefixed name. So the whole document's comparisons are
// bounded by its size too: attribute pairs to one per unit of markup and namespace
// look-ups, counted as if each searched every declaration in scope, to eight. Documents
// a word processor writes carry about 0.05 pairs and at most 3.5 such look-ups a byte, the
// latter mostly from the thirty-odd declarations of the root; a small one is allowed more.
constexpr uint64_t MARKUP_COMPARISONS_ALLOWANCE = 16 * 1024 * 1024;
constexpr uint64_t ATTRIBUTE_PAIRS_PER_UNIT = 1;
constexpr uint64_t NAMESPACE_LOOKUPS_PER_UNIT = 8;

VELDRAN_DECLARE_ERROR(XmlBoundsError, XmlSyntaxError);

// Unit is the code unit of the markup: bytes of an ASCII-compatible encoding, or UTF-16.
template <typename Unit>
void check_markup_bounds(const Unit *text, size_t size)
{
    const auto starts = [&](size_t at, std::string_view word) {
        if (size - at < word.size()) {
            return false;
        }
        for (size_t k = 0; k < word.size(); ++k) {
            if (text[at + k] != static_cast<Unit>(word[k])) {
                return false;
            }
        }
        return true;
    };
    // The place just past the next `word` at or after `at`, or the end.
    const auto past = [&](size_t at, std::string_view word) {
        while (at < size && !starts(at, word)) {
            ++at;
        }
        return std::min(size, at + word.size());
    };
    const auto is_space = [](Unit c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto check_length = [](size_t start, size_t end) {
        if (end - start > MAX_MARKUP_UNITS) {
            throw XmlBoundsError("A tag, comment or processing instruction is longer than 16 MiB");
        }
    };
    const uint64_t pair_limit = MARKUP_COMPARISONS_ALLOWANCE + ATTRIBUTE_PAIRS_PER_UNIT * size;
    const uint64_t lookup_limit = MARKUP_COMPARISONS_ALLOWANCE + NAMESPACE_LOOKUPS_PER_UNIT * size;
    uint64_t pairs = 0;
    uint64_t lookups = 0;
    std::vector<uint32_t> declared;  // the namespace declarations of each open element
    uint64_t in_scope = 0;
    size_t at = 0;
    while (at < size) {
        if (text[at] != '<') {
            ++at;
            continue;
        }
        const size_t start = at;
        if (starts(at, "<!--")) {
            at = past(at + 4, "-->");
            check_length(start, at);
        } else if (starts(at, "<![CDATA[")) {
            at = past(at + 9, "]]>");
        } else if (starts(at, "<?")) {
            at = past(at + 2, "?>");
            check_length(start, at);
        } else {
            const bool closing = starts(at, "</");
            const bool declaration = starts(at, "<!");
            uint32_t attributes = 0;
            uint32_t declarations = 0;
            Unit quote = 0;
            Unit last = 0;  // the last character outside quotes, for "/>"
            for (++at; at < size; ++at) {
                const Unit c = text[at];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                } else if (c == '=' && ++attributes > MAX_ATTRIBUTES_PER_ELEMENT) {
                    throw XmlBoundsError("An element has more than 1024 attributes");
                } else if (is_space(c)) {
                    // An attribute's name follows whitespace; "xmlns" or "xmlns:" declares.
                    if (starts(at + 1, "xmlns") && at + 6 < size &&
                        (text[at + 6] == ':' || text[at + 6] == '=' || is_space(text[at + 6]))) {
                        ++declarations;
                    }
                } else {
                    last = c;
                }
            }
            ++at;
            check_length(start, std::min(at, size));
            if (closing) {
                if (!declared.empty()) {
                    in_scope -= declared.back();
                    declared.pop_back();
                }
            } else if (!declaration) {
                if (attributes > 1) {
                    pairs += uint64_t(attributes) * (attributes - 1) / 2;
                }
                lookups += (uint64_t(attributes) + 1) * (in_scope + declarations);
                if (pairs > pair_limit || lookups > lookup_limit) {
                    throw XmlBoundsError("The document's attributes and namespaces would take too long to read");
                }
                if (last != '/') {
                    if (declared.size() >= MAX_ELEMENT_DEPTH) {
                        throw XmlBoundsError("Elements are nested more than 1024 deep");
                    }
                    declared.push_back(declarations);
                    in_scope += declarations;
                }
            }
        }
    }
}

// The blocks as they are ended. A paragraph inside another (a text box's) ends its blocks
// before its host does, so from the first such nesting on each block keeps the number of
// its paragraph, by which those blocks are put in order at the end. The blocks ended
// before it are in order already, and most documents never nest a paragraph.
class BlockStore {
public:
    bool any_open() const { return !open_.empty(); }

    void open(uint32_t paragraph)
    {
        if (!open_.empty()) {
            if (numbered_from_ < 0) {
                numbered_from_ = blocks_.size();
            }
            if (direct_) {
                // The host's block so far leaves the store, whose next block is the text box's.
                blocks_.take_open_text(buffers_[0]);
                direct_ = false;
            }
        } else {
            direct_ = true;
        }
        open_.push_back(paragraph);
        if (buffers_.size() < open_.size()) {
            buffers_.emplace_back();
        }
    }

    // Adds to the block the innermost open paragraph is building.
    void add(const QChar *units, int count)
    {
        if (direct_ && open_.size() == 1) {
            blocks_.append_text(units, count);
        } else {
            buffers_[open_.size() - 1].append(units, count);
        }
    }

    // Ends the block of the innermost open paragraph; the next one starts empty.
    void end_block()
    {
        const uint32_t paragraph = open_.back();
        if (numbered_from_ >= 0) {
            in_order_ = in_order_ && (paragraphs_.empty() || paragraphs_.back() <= paragraph);
            paragraphs_.push_back(paragraph);
        }
        if (!direct_ || open_.size() > 1) {
            // The buffer keeps its room for the blocks after this one.
            QString &buffer = buffers_[open_.size() - 1];
            blocks_.append_text(buffer.constData(), buffer.size());
            buffer.resize(0);
        }
        blocks_.end_block();
    }

    // Ends the innermost open paragraph's last block and the paragraph.
    void close()
    {
        end_block();
        open_.pop_back();
    }

    DocxBlocks take_in_document_order()
    {
        if (in_order_) {
            blocks_.squeeze();
            return std::move(blocks_);
        }
        const uint32_t first = static_cast<uint32_t>(numbered_from_);
        std::vector<uint32_t> order(paragraphs_.size());
        for (uint32_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [this](uint32_t a, uint32_t b) { return paragraphs_[a] < paragraphs_[b]; });
        DocxBlocks sorted;
        const auto copy = [&](uint32_t index) {
            const int at = static_cast<int>(index);
            sorted.append(blocks_.text().constData() + blocks_.start(at), blocks_.length(at));
        };
        for (uint32_t i = 0; i < first; ++i) {
            copy(i);
        }
        for (const uint32_t i : order) {
            copy(first + i);
        }
        sorted.squeeze();
        return sorted;
    }

private:
    DocxBlocks blocks_;
    std::vector<uint32_t> open_;  // the numbers of the open paragraphs, from 0, outermost first
    // The outermost open paragraph builds its block straight in the store until a paragraph
    // opens inside it; from then on, and for every paragraph inside another, the block is
    // built in the buffer of its depth, which is kept for the paragraphs after it.
    bool direct_ = false;
    std::vector<QString> buffers_;
    std::vector<uint32_t> paragraphs_;  // of the blocks from numbered_from_ on
    int numbered_from_ = -1;
    bool in_order_ = true;
};

// Whether an element of this local name, in one of the two namespaces read, plays a part
// in the text. Most elements of a document are formatting that plays none: they are told
// apart by their name alone, before their namespace is compared.
bool has_a_role(const QStringRef &name)
{
    switch (name.size()) {
    case 1:
        return name == QLatin1String("p") || name == QLatin1String("t");
    case 2:
        return name == QLatin1String("br") || name == QLatin1String("cr");
    case 3:
        return name == QLatin1String("tab") || name == QLatin1String("del");
    case 4:
        return name == QLatin1String("tabs");
    case 6:
        return name == QLatin1String("Choice");
    case 8:
        return name == QLatin1String("moveFrom") || name == QLatin1String("Fallback");
    case 16:
        return name == QLatin1String("AlternateContent");
    default:
        return false;
    }
}

struct AlternateContent {
    bool choice_produced = false;
    int choice_depth = -1;  // element depth of an open mc:Choice, or -1
    size_t pieces_at_choice = 0;
};

// Parses the document part into its blocks, paragraph by paragraph in the order they start. Text, tabs and
// breaks go to the innermost open paragraph only, so a text box anchored inside a
// paragraph gives blocks of its own instead of running into its host's text as well; the
// fallback copy that follows a text box's preferred rendering is not read a second time;
// the tab stops a paragraph's properties define are not text; and tracked deletions and
// moved-away text are left out whole, tabs and breaks included.
DocxBlocks parse_paragraphs(const QByteArray &document, const std::function<void()> &check_cancelled)
{
    QBuffer source;  // outlives the reader that reads from it
    QXmlStreamReader xml;
    if (document.startsWith("\xff\xfe") || document.startsWith("\xfe\xff")) {
        // The stream reader loses its way on a UTF-16 byte-order mark, so such a part is
        // decoded here; the mark decides the encoding, as XML prescribes.
        const QString decoded = QTextCodec::codecForName("UTF-16")->toUnicode(document);
        check_markup_bounds(decoded.utf16(), static_cast<size_t>(decoded.size()));
        xml.addData(decoded);
    } else {
        check_markup_bounds(reinterpret_cast<const unsigned char *>(document.constData()),
                            static_cast<size_t>(document.size()));
        // Read through a device, the reader decodes the part a piece at a time instead of
        // holding a decoded copy of all of it.
        source.setData(document);
        source.open(QIODevice::ReadOnly);
        xml.setDevice(&source);
    }
    xml.setNamespaceProcessing(true);

    BlockStore blocks;
    uint32_t paragraph_count = 0;
    std::vector<int> open_paragraph_depths;
    std::vector<AlternateContent> alternates;
    std::vector<int> alternate_depths;
    int depth = 0;
    int tab_stops_depth = -1;  // depth of an open w:tabs, or -1
    int text_depth = -1;       // depth of an open w:t whose text is read
    size_t pieces = 0;         // everything produced so far, for fallbacks

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Nothing in a document part needs a DTD; refusing it shuts out entity
            // expansion and external entities before any is read.
            throw UnsafeXmlError("The document part declares a DTD");
        case QXmlStreamReader::EntityReference:
            throw UnsafeXmlError("The document part refers to an unresolved entity");
        case QXmlStreamReader::StartElement: {
            ++depth;
            text_depth = -1;  // text after a child of w:t is not the element's own text
            const QStringRef name = xml.name();
            if (!has_a_role(name)) {
                break;
            }
            const QStringRef ns = xml.namespaceUri();
            if (ns == MARKUP_COMPATIBILITY_NAMESPACE) {
                if (name == QLatin1String("AlternateContent")) {
                    alternates.emplace_back();
                    alternate_depths.push_back(depth);
                } else if (name == QLatin1String("Choice") && !alternates.empty() &&
                           alternates.back().choice_produced) {
                    // One rendering of the content is read: a later choice is another copy.
                    xml.skipCurrentElement();
                    --depth;
                } else if (name == QLatin1String("Choice") && !alternates.empty()) {
                    alternates.back().choice_depth = depth;
                    alternates.back().pieces_at_choice = pieces;
                } else if (name == QLatin1String("Fallback") && !alternates.empty() &&
                           alternates.back().choice_produced) {
                    xml.skipCurrentElement();
                    --depth;
                }
                break;
            }
            if (ns != WORD_NAMESPACE) {
                break;
            }
            if (name == QLatin1String("del") || name == QLatin1String("moveFrom")) {
                // Tracked deletions and the old place of moved text are not part of the
                // document's text: a deleted break must not split a block, and moved text
                // is read once, where it was moved to.
                xml.skipCurrentElement();
                --depth;
                break;
            }
            if (name == QLatin1String("p")) {
                blocks.open(paragraph_count++);
                open_paragraph_depths.push_back(depth);
                ++pieces;
                break;
            }
            if (name == QLatin1String("tabs")) {
                if (tab_stops_depth < 0) {
                    tab_stops_depth = depth;
                }
                break;
            }
            if (!blocks.any_open()) {
                break;
            }
            if (name == QLatin1String("t")) {
                text_depth = depth;
            } else if (name == QLatin1String("tab")) {
                if (tab_stops_depth < 0) {
                    const QChar tab(u'\t');
                    blocks.add(&tab, 1);
                    ++pieces;
                }
            } else if (name == QLatin1String("br") || name == QLatin1String("cr")) {
                blocks.end_block();
                ++pieces;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == text_depth) {
                text_depth = -1;
            }
            if (depth == tab_stops_depth) {
                tab_stops_depth = -1;
            }
            if (!open_paragraph_depths.empty() && depth == open_paragraph_depths.back()) {
                blocks.close();
                open_paragraph_depths.pop_back();
            }
            if (!alternates.empty()) {
                AlternateContent &alternate = alternates.back();
                if (depth == alternate.choice_depth) {
                    alternate.choice_produced = pieces != alternate.pieces_at_choice;
                } else if (depth == alternate_depths.back()) {
                    alternates.pop_back();
                    alternate_depths.pop_back();
                }
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (text_depth == depth && blocks.any_open()) {
                const QStringRef text = xml.text();
                if (!text.isEmpty()) {
                    // A line end inside a run (written by a tool, or a character reference)
                    // breaks the block as a w:br does: a transcript line never holds one,
                    // or the lines counted, searched and shown would each number apart.
                    const QChar *const units = text.constData();
                    const int size = text.size();
                    int from = 0;
                    for (int end = 0; end < size; ++end) {
                        if (units[end] == QLatin1Char('\n')) {
                            blocks.add(units + from, end - from);
                            blocks.end_block();
                            from = end + 1;
                        }
                    }
                    blocks.add(units + from, size - from);
                    ++pieces;
                }
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        // The reader's error may quote the document, "%1" and all.
        throw XmlSyntaxError(
            QStringLiteral("%1 (line %2, column %3)")
                .arg(xml.errorString(), QString::number(xml.lineNumber()), QString::number(xml.columnNumber()))
                .toStdString());
    }
    // A broken document reports its data before a cancel request is seen: the request is
    // looked at once the parse is through, where the paragraphs 1, 65, 129, ... are.
    for (uint32_t paragraph = 0; paragraph < paragraph_count; paragraph += 64) {
        check_cancelled();
    }
    return blocks.take_in_document_order();
}

}  // namespace

namespace detail {

DocxBlocks read_docx_blocks(const QString &file_path, const std::function<void()> &check_cancelled,
                            uint64_t member_size_limit)
{
    check_cancelled();
    const QByteArray document = read_document_member(file_path, member_size_limit);
    check_cancelled();
    try {
        return parse_paragraphs(document, check_cancelled);
    } catch (const XmlSyntaxError &) {
        rethrow_as(DOCX_INVALID_DATA_MESSAGE);
    }
}

QStringList extract_docx_blocks(const QString &file_path, const std::function<void()> &check_cancelled,
                                uint64_t member_size_limit)
{
    return read_docx_blocks(file_path, check_cancelled, member_size_limit).to_list();
}

}  // namespace detail

QString DocxBlocks::at(int index) const
{
    const int count = length(index);
    return count == 0 ? QString() : QString(text_.constData() + start(index), count);
}

QStringList DocxBlocks::to_list() const
{
    QStringList list;
    list.reserve(size());
    for (int index = 0; index < size(); ++index) {
        list.append(at(index));
    }
    return list;
}

QString DocxBlocks::joined(QChar separator) const
{
    QString text;
    if (empty()) {
        return text;
    }
    text.reserve(text_.size() + size() - 1);
    for (int index = 0; index < size(); ++index) {
        if (index > 0) {
            text.append(separator);
        }
        text.append(text_.constData() + start(index), length(index));
    }
    return text;
}

void DocxBlocks::append(const QChar *units, int count)
{
    append_text(units, count);
    end_block();
}

void DocxBlocks::append_text(const QChar *units, int count) { text_.append(units, count); }

void DocxBlocks::end_block() { ends_.push_back(static_cast<uint32_t>(text_.size())); }

void DocxBlocks::take_open_text(QString &into)
{
    const int open_start = ends_.empty() ? 0 : static_cast<int>(ends_.back());
    into.append(text_.constData() + open_start, text_.size() - open_start);
    text_.truncate(open_start);
}

void DocxBlocks::squeeze()
{
    text_.squeeze();
    ends_.shrink_to_fit();
}

DocxBlocks read_docx_blocks(const QString &file_path, const CancelEvent *cancel_event)
{
    return detail::read_docx_blocks(
        file_path, [cancel_event] { _check_cancelled(cancel_event); }, DOCX_MEMBER_SIZE_LIMIT);
}

QStringList extract_docx_blocks(const QString &file_path, const CancelEvent *cancel_event)
{
    return read_docx_blocks(file_path, cancel_event).to_list();
}

QStringList extract_docx_lines(const QString &file_path, long long target_characters, const CancelEvent *cancel_event)
{
    const QStringList blocks = extract_docx_blocks(file_path, cancel_event);
    QStringList lines;
    for (const QString &block : blocks) {
        _check_cancelled(cancel_event);
        lines.append(wrap_at_nearest_space(block, target_characters, cancel_event));
    }
    return lines;
}

}  // namespace veldran::text_processing
