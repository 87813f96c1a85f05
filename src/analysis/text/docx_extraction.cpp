#include "analysis/text/docx_extraction.h"

#include "analysis/text/text_processing_cancel.h"
#include "base/zip_archive.h"

#include <QBuffer>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <exception>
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
    } catch (const ZipError &) {
        rethrow_as(DOCX_UNREADABLE_MESSAGE);
    }
}

struct Paragraph {
    QStringList blocks;
    QString current;
};

struct AlternateContent {
    bool choice_produced = false;
    int choice_depth = -1;  // element depth of an open mc:Choice, or -1
    size_t pieces_at_choice = 0;
};

// Parses the document part into its paragraphs, in the order they start. Text, tabs and
// breaks go to the innermost open paragraph only, so a text box anchored inside a
// paragraph gives blocks of its own instead of running into its host's text as well; the
// fallback copy that follows a text box's preferred rendering is not read a second time;
// the tab stops a paragraph's properties define are not text; and tracked deletions and
// moved-away text are left out whole, tabs and breaks included.
std::vector<Paragraph> parse_paragraphs(const QByteArray &document)
{
    QBuffer source;  // outlives the reader that reads from it
    QXmlStreamReader xml;
    if (document.startsWith("\xff\xfe") || document.startsWith("\xfe\xff")) {
        // The stream reader loses its way on a UTF-16 byte-order mark, so such a part is
        // decoded here; the mark decides the encoding, as XML prescribes.
        xml.addData(QTextCodec::codecForName("UTF-16")->toUnicode(document));
    } else {
        // Read through a device, the reader decodes the part a piece at a time instead of
        // holding a decoded copy of all of it.
        source.setData(document);
        source.open(QIODevice::ReadOnly);
        xml.setDevice(&source);
    }
    xml.setNamespaceProcessing(true);

    std::vector<Paragraph> paragraphs;
    std::vector<size_t> open_paragraphs;  // indices into paragraphs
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
            const QStringRef ns = xml.namespaceUri();
            const QStringRef name = xml.name();
            if (ns == MARKUP_COMPATIBILITY_NAMESPACE) {
                if (name == QLatin1String("AlternateContent")) {
                    alternates.emplace_back();
                    alternate_depths.push_back(depth);
                } else if (name == QLatin1String("Choice") && !alternates.empty() &&
                           alternates.back().choice_depth < 0) {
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
                open_paragraphs.push_back(paragraphs.size());
                open_paragraph_depths.push_back(depth);
                paragraphs.emplace_back();
                ++pieces;
                break;
            }
            if (name == QLatin1String("tabs")) {
                if (tab_stops_depth < 0) {
                    tab_stops_depth = depth;
                }
                break;
            }
            if (open_paragraphs.empty()) {
                break;
            }
            Paragraph &paragraph = paragraphs[open_paragraphs.back()];
            if (name == QLatin1String("t")) {
                text_depth = depth;
            } else if (name == QLatin1String("tab")) {
                if (tab_stops_depth < 0) {
                    paragraph.current.append(QLatin1Char('\t'));
                    ++pieces;
                }
            } else if (name == QLatin1String("br") || name == QLatin1String("cr")) {
                paragraph.blocks.append(paragraph.current);
                paragraph.current.clear();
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
                Paragraph &paragraph = paragraphs[open_paragraphs.back()];
                paragraph.blocks.append(paragraph.current);
                paragraph.current.clear();
                open_paragraphs.pop_back();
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
            if (text_depth == depth && !open_paragraphs.empty()) {
                const QStringRef text = xml.text();
                if (!text.isEmpty()) {
                    paragraphs[open_paragraphs.back()].current.append(text);
                    ++pieces;
                }
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        throw XmlSyntaxError(QStringLiteral("%1 (line %2, column %3)")
                                 .arg(xml.errorString())
                                 .arg(xml.lineNumber())
                                 .arg(xml.columnNumber())
                                 .toStdString());
    }
    return paragraphs;
}

}  // namespace

namespace detail {

QStringList extract_docx_blocks(const QString &file_path, const std::function<void()> &check_cancelled,
                                uint64_t member_size_limit)
{
    check_cancelled();
    const QByteArray document = read_document_member(file_path, member_size_limit);
    check_cancelled();
    std::vector<Paragraph> paragraphs;
    try {
        paragraphs = parse_paragraphs(document);
    } catch (const XmlSyntaxError &) {
        rethrow_as(DOCX_INVALID_DATA_MESSAGE);
    }
    QStringList logical_blocks;
    int block_count = 0;
    for (const Paragraph &paragraph : paragraphs) {
        block_count += paragraph.blocks.size();
    }
    logical_blocks.reserve(block_count);
    for (size_t index = 0; index < paragraphs.size(); ++index) {
        const size_t paragraph_number = index + 1;
        if (paragraph_number % 64 == 1) {
            check_cancelled();
        }
        logical_blocks.append(paragraphs[index].blocks);
    }
    return logical_blocks;
}

}  // namespace detail

QStringList extract_docx_blocks(const QString &file_path, const CancelEvent *cancel_event)
{
    return detail::extract_docx_blocks(
        file_path, [cancel_event] { _check_cancelled(cancel_event); }, DOCX_MEMBER_SIZE_LIMIT);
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
