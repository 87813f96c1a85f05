#include "analysis/text/docx_extraction.h"

#include "analysis/text/text_processing_cancel.h"
#include "base/utf8.h"
#include "base/zip_archive.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace veldran::text_processing {

namespace {

constexpr char MARKUP_COMPATIBILITY_NAMESPACE[] = "http://schemas.openxmlformats.org/markup-compatibility/2006";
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

// The XML reader compares each attribute of an element with all the others, so a small
// archive could hold one element that takes hours to read; and it keeps state for every
// open element, to a depth it bounds only while its own limits are on, which the reader
// below lifts. A first pass over the markup refuses both before the reader starts;
// documents a word processor writes stay far below either bound.
constexpr uint32_t MAX_ATTRIBUTES_PER_ELEMENT = 1024;
constexpr size_t MAX_ELEMENT_DEPTH = 1024;
// The reader also holds each tag, comment and processing instruction whole, so one of
// them could cost as much as the part while giving no text; this bound keeps that cost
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

// The code units of a part that opens with a UTF-16 byte-order mark, read where they are.
template <bool BIG_ENDIAN_UNITS>
struct Utf16Units {
    const unsigned char *bytes;  // past the mark

    ushort operator[](size_t at) const
    {
        const ushort first = bytes[2 * at];
        const ushort second = bytes[2 * at + 1];
        return static_cast<ushort>(BIG_ENDIAN_UNITS ? first << 8 | second : second << 8 | first);
    }
};

// The checks below read the code units of the markup: bytes of an ASCII-compatible
// encoding, or UTF-16.
template <typename Text>
using UnitOf = std::decay_t<decltype(std::declval<const Text &>()[0])>;

// Whether the ASCII `word` stands in the text at `at`.
template <typename Text>
bool stands_at(const Text &text, size_t size, size_t at, std::string_view word)
{
    if (at > size || size - at < word.size()) {
        return false;
    }
    for (size_t k = 0; k < word.size(); ++k) {
        if (text[at + k] != static_cast<UnitOf<Text>>(word[k])) {
            return false;
        }
    }
    return true;
}

template <typename Unit>
bool is_xml_space(Unit c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// libxml2 lets two faults of an XML declaration through: a version with no digit after
// "1.", and "standalone" right after the encoding's closing quote. So the declaration is
// held to XML's grammar for it here: version, then encoding and standalone if given, in
// that order, each after whitespace.
template <typename Text>
void check_xml_declaration(const Text &text, size_t size)
{
    using Unit = UnitOf<Text>;
    // "<?xml" and whitespace open the declaration; "<?xml-stylesheet" and the like are
    // processing instructions.
    if (!stands_at(text, size, 0, "<?xml") || size < 6 || !is_xml_space(text[5])) {
        return;
    }
    size_t at = 5;
    const auto fail = [] { throw XmlSyntaxError("The XML declaration is malformed (line 1)"); };
    const auto skip_spaces = [&] {
        const size_t from = at;
        while (at < size && is_xml_space(text[at])) {
            ++at;
        }
        return at > from;
    };
    const auto is_letter = [](Unit c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto is_digit = [](Unit c) { return c >= '0' && c <= '9'; };
    // A pseudo-attribute of this name, if it stands here, with its quoted value held to `valid`.
    const auto attribute = [&](std::string_view name, const auto &valid) {
        if (!stands_at(text, size, at, name)) {
            return false;
        }
        at += name.size();
        skip_spaces();
        if (at >= size || text[at] != '=') {
            fail();
        }
        ++at;
        skip_spaces();
        if (at >= size || (text[at] != '"' && text[at] != '\'')) {
            fail();
        }
        const Unit quote = text[at];
        const size_t start = ++at;
        while (at < size && text[at] != quote) {
            ++at;
        }
        if (at >= size || !valid(start, at)) {
            fail();
        }
        ++at;
        return true;
    };
    const auto version = [&](size_t start, size_t end) {
        if (end - start < 3 || !stands_at(text, size, start, "1.")) {
            return false;
        }
        for (size_t k = start + 2; k < end; ++k) {
            if (!is_digit(text[k])) {
                return false;
            }
        }
        return true;
    };
    const auto encoding = [&](size_t start, size_t end) {
        if (end == start || !is_letter(text[start])) {
            return false;
        }
        for (size_t k = start + 1; k < end; ++k) {
            const Unit c = text[k];
            if (!is_letter(c) && !is_digit(c) && c != '.' && c != '_' && c != '-') {
                return false;
            }
        }
        return true;
    };
    const auto standalone = [&](size_t start, size_t end) {
        return (end - start == 3 && stands_at(text, size, start, "yes")) ||
               (end - start == 2 && stands_at(text, size, start, "no"));
    };
    skip_spaces();
    if (!attribute("version", version)) {
        fail();
    }
    bool spaced = skip_spaces();
    if (spaced && attribute("encoding", encoding)) {
        spaced = skip_spaces();
    }
    if (spaced && attribute("standalone", standalone)) {
        skip_spaces();
    }
    if (!stands_at(text, size, at, "?>")) {
        fail();
    }
}

template <typename Text>
void check_markup_bounds(const Text &text, size_t size)
{
    using Unit = UnitOf<Text>;
    const auto starts = [&](size_t at, std::string_view word) { return stands_at(text, size, at, word); };
    // The place just past the next `word` at or after `at`, or the end.
    const auto past = [&](size_t at, std::string_view word) {
        while (at < size && !starts(at, word)) {
            ++at;
        }
        return std::min(size, at + word.size());
    };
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
                } else if (is_xml_space(c)) {
                    // An attribute's name follows whitespace; "xmlns" or "xmlns:" declares.
                    if (starts(at + 1, "xmlns") && at + 6 < size &&
                        (text[at + 6] == ':' || text[at + 6] == '=' || is_xml_space(text[at + 6]))) {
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

// Appends UTF-8 text as UTF-16. The XML reader hands over only text it has checked; a
// byte that starts no valid sequence would give U+FFFD.
void append_utf8(QString &into, const char *text, int size)
{
    const int start = into.size();
    into.resize(start + size);  // no sequence gives more UTF-16 units than it has bytes
    QChar *const first = into.data() + start;
    QChar *out = first;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const size_t count = static_cast<size_t>(size);
    size_t at = 0;
    while (at < count) {
        if (bytes[at] < 0x80) {
            *out++ = QChar(static_cast<ushort>(bytes[at++]));
            continue;
        }
        char32_t c = 0;
        const size_t length = utf8::decode_at(bytes, count, at, c);
        if (length == 0) {
            *out++ = QChar(QChar::ReplacementCharacter);
            ++at;
        } else if (c >= 0x10000) {
            *out++ = QChar(QChar::highSurrogate(c));
            *out++ = QChar(QChar::lowSurrogate(c));
            at += length;
        } else {
            *out++ = QChar(static_cast<ushort>(c));
            at += length;
        }
    }
    into.resize(start + static_cast<int>(out - first));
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
    void add_utf8(const char *bytes, int count)
    {
        if (direct_ && open_.size() == 1) {
            blocks_.append_utf8_text(bytes, count);
        } else {
            append_utf8(buffers_[open_.size() - 1], bytes, count);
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

// The part an element plays in the text when it is in the namespace its role belongs to.
enum class Role : unsigned char {
    none,
    // Word's
    paragraph,
    text,
    tab,
    tab_stops,
    line_break,
    left_out,  // a tracked deletion or the old place of moved text
    // markup compatibility's
    alternate_content,
    choice,
    fallback,
};

// Most elements of a document are formatting that plays no part: they are told apart by
// their local name alone, before their namespace is compared.
Role role_of(const char *name)
{
    static constexpr std::pair<const char *, Role> ROLES[] = {
        {"p", Role::paragraph},
        {"t", Role::text},
        {"tab", Role::tab},
        {"tabs", Role::tab_stops},
        {"br", Role::line_break},
        {"cr", Role::line_break},
        {"del", Role::left_out},
        {"moveFrom", Role::left_out},
        {"AlternateContent", Role::alternate_content},
        {"Choice", Role::choice},
        {"Fallback", Role::fallback},
    };
    for (const auto &[role_name, role] : ROLES) {
        if (role_name[0] == name[0] && std::strcmp(role_name, name) == 0) {
            return role;
        }
    }
    return Role::none;
}

// Whether an element's namespace name is the one given. The reader keeps each namespace
// name once in the dictionary of its parse, so after the first match the name is known by
// its address.
class NamespaceName {
public:
    explicit NamespaceName(const char *name) : name_(name) {}

    bool matches(const xmlChar *uri)
    {
        if (uri == nullptr) {
            return false;
        }
        if (uri == known_) {
            return true;
        }
        if (std::strcmp(reinterpret_cast<const char *>(uri), name_) != 0) {
            return false;
        }
        known_ = uri;
        return true;
    }

private:
    const char *name_;
    const xmlChar *known_ = nullptr;
};

struct AlternateContent {
    bool choice_produced = false;
    int choice_depth = -1;  // element depth of an open mc:Choice, or -1
    size_t pieces_at_choice = 0;
};

// Reads the document part into its blocks, paragraph by paragraph in the order they start.
// Text, tabs and breaks go to the innermost open paragraph only, so a text box anchored
// inside a paragraph gives blocks of its own instead of running into its host's text as
// well; the fallback copy that follows a text box's preferred rendering is not read a
// second time; the tab stops a paragraph's properties define are not text; and tracked
// deletions and moved-away text are left out whole, tabs and breaks included.
//
// The part goes through libxml2's SAX parser rather than QXmlStreamReader: the stream
// reader's work for each tag made markup-heavy parts (millions of empty paragraphs or
// breaks) slow to read, while the parser hands over each element's interned name and each
// piece of text as it stands in the part.
class DocumentReader {
public:
    DocumentReader() : word_(word_namespace_.constData()), compatibility_(MARKUP_COMPATIBILITY_NAMESPACE) {}

    // Throws XmlSyntaxError for a part that is not well-formed or holds a DTD or an entity
    // reference, and what a callback threw (memory running out) as it was.
    void read(const QByteArray &document)
    {
        // libxml2 sets up its shared tables on first use, which must not race with another
        // thread's: imports read several documents at once.
        static const bool initialised = [] {
            xmlInitParser();
            return true;
        }();
        (void)initialised;

        xmlSAXHandler handler{};
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = [](void *reader, const xmlChar *name, const xmlChar *, const xmlChar *uri, int,
                                    const xmlChar **, int, int, const xmlChar **) {
            guarded(reader, [&](DocumentReader &self) { self.start_element(name, uri); });
        };
        handler.endElementNs = [](void *reader, const xmlChar *, const xmlChar *, const xmlChar *) {
            guarded(reader, [](DocumentReader &self) { self.end_element(); });
        };
        // XML counts whitespace and CDATA sections as character data like any other.
        handler.characters = [](void *reader, const xmlChar *text, int size) {
            guarded(reader, [&](DocumentReader &self) { self.characters(text, size); });
        };
        handler.ignorableWhitespace = handler.characters;
        handler.cdataBlock = handler.characters;
        // Nothing in a document part needs a DTD; refusing it shuts out entity expansion and
        // external entities before any is read. Without a DTD every entity but the five
        // predefined ones is undeclared.
        handler.internalSubset = [](void *reader, const xmlChar *, const xmlChar *, const xmlChar *) {
            static_cast<DocumentReader *>(reader)->refuse("The document part declares a DTD");
        };
        handler.externalSubset = handler.internalSubset;
        handler.getEntity = [](void *reader, const xmlChar *) -> xmlEntityPtr {
            static_cast<DocumentReader *>(reader)->refuse("The document part refers to an unresolved entity");
            return nullptr;
        };
        handler.getParameterEntity = handler.getEntity;
        handler.reference = [](void *reader, const xmlChar *) {
            static_cast<DocumentReader *>(reader)->refuse("The document part refers to an unresolved entity");
        };
        // The parser's own reports come here instead of going to standard error.
        handler.serror = on_error;

        Source source{document.constData(), static_cast<size_t>(document.size())};
        const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(
            xmlCreateIOParserCtxt(&handler, this, read_source, nullptr, &source, XML_CHAR_ENCODING_NONE),
            xmlFreeParserCtxt);
        if (parser == nullptr) {
            throw std::bad_alloc();
        }
        parser_ = parser.get();
        // Fetch nothing from the network, and none of libxml2's fixed limits: depth past
        // 256, names past 50,000 bytes, attribute values and CDATA sections past 10 MB.
        // What they guard against is bounded here by the markup pass and by the size cap
        // of the part: text comes in pieces and a CDATA section whole, neither costing more
        // than the part holds.
        xmlCtxtUseOptions(parser_, XML_PARSE_NONET | XML_PARSE_HUGE);
        {
            const ThreadErrorsTo errors(this);
            xmlParseDocument(parser_);
        }
        if (thrown_) {
            std::rethrow_exception(thrown_);
        }
        if (refusal_ != nullptr) {
            throw UnsafeXmlError(refusal_);
        }
        if (out_of_memory_) {
            throw std::bad_alloc();
        }
        if (!failure_.empty()) {
            throw XmlSyntaxError(failure_);
        }
        if (parser_->wellFormed == 0) {
            throw XmlSyntaxError("The document part is not well-formed");
        }
        // libxml2 takes a NUL character after the root element for the end of the input and
        // stops there, whatever follows; XML allows the character nowhere.
        if (source.left != 0 || parser_->input == nullptr || parser_->input->cur != parser_->input->end) {
            throw XmlSyntaxError("The document part holds a NUL character after its root element");
        }
    }

    uint32_t paragraph_count() const { return paragraph_count_; }
    DocxBlocks take_blocks() { return blocks_.take_in_document_order(); }

private:
    struct Source {
        const char *next;
        size_t left;
    };

    static int read_source(void *context, char *buffer, int size)
    {
        Source &source = *static_cast<Source *>(context);
        const size_t count = std::min(source.left, static_cast<size_t>(std::max(size, 0)));
        std::memcpy(buffer, source.next, count);
        source.next += count;
        source.left -= count;
        return static_cast<int>(count);
    }

    // Failures libxml2 meets outside the parser's own context, such as bytes the part's
    // encoding cannot decode, go to the thread's handler, which would print them: during
    // the parse they are this reader's too. The handler is the thread's own, so parses on
    // other threads are not touched.
    class ThreadErrorsTo {
    public:
        explicit ThreadErrorsTo(DocumentReader *reader)
            : handler_(xmlStructuredError), context_(xmlStructuredErrorContext)
        {
            xmlSetStructuredErrorFunc(reader, on_error);
        }
        ~ThreadErrorsTo() { xmlSetStructuredErrorFunc(context_, handler_); }
        ThreadErrorsTo(const ThreadErrorsTo &) = delete;
        ThreadErrorsTo &operator=(const ThreadErrorsTo &) = delete;

    private:
        xmlStructuredErrorFunc handler_;
        void *context_;
    };

    // No exception may pass through libxml2's frames: one a callback throws stops the
    // parse and is thrown again once the parser has returned.
    template <typename Work>
    static void guarded(void *reader, const Work &work) noexcept
    {
        DocumentReader &self = *static_cast<DocumentReader *>(reader);
        if (self.thrown_) {
            return;
        }
        try {
            work(self);
        } catch (...) {
            self.thrown_ = std::current_exception();
            xmlStopParser(self.parser_);
        }
    }

    void refuse(const char *reason)
    {
        if (refusal_ == nullptr) {
            refusal_ = reason;
        }
        xmlStopParser(parser_);
    }

    // Keeps the first failure: the rest follow from it. Warnings, and a namespace name that
    // is no URI, which XML leaves to the application, are no failures.
    static void on_error(void *reader, xmlErrorPtr error) noexcept
    {
        DocumentReader &self = *static_cast<DocumentReader *>(reader);
        try {
            self.keep_failure(*error);
        } catch (...) {
            self.out_of_memory_ = true;  // the one thing that can fail here
        }
    }

    void keep_failure(const xmlError &error)
    {
        const bool namespace_fault = error.domain == XML_FROM_NAMESPACE && error.level >= XML_ERR_ERROR &&
                                     error.code != XML_WAR_NS_URI && error.code != XML_WAR_NS_URI_RELATIVE;
        if (!failure_.empty() || (error.level != XML_ERR_FATAL && !namespace_fault)) {
            return;
        }
        if (error.code == XML_ERR_NO_MEMORY) {
            out_of_memory_ = true;
        }
        // The message may run over lines and quote the document.
        std::string message = error.message != nullptr ? error.message : "unknown failure";
        std::replace(message.begin(), message.end(), '\n', ' ');
        while (!message.empty() && message.back() == ' ') {
            message.pop_back();
        }
        if (error.line > 0) {
            message += " (line " + std::to_string(error.line) + ", column " + std::to_string(error.int2) + ")";
        }
        failure_ = message;
    }

    void start_element(const xmlChar *local_name, const xmlChar *uri)
    {
        ++depth_;
        if (skip_depth_ >= 0) {
            return;
        }
        text_depth_ = -1;  // text after a child of w:t is not the element's own text
        const Role role = role_of(reinterpret_cast<const char *>(local_name));
        switch (role) {
        case Role::none:
            return;
        case Role::alternate_content:
        case Role::choice:
        case Role::fallback:
            if (compatibility_.matches(uri)) {
                start_alternative(role);
            }
            return;
        default:
            break;
        }
        if (!word_.matches(uri)) {
            return;
        }
        switch (role) {
        case Role::left_out:
            // Tracked deletions and the old place of moved text are not part of the
            // document's text: a deleted break must not split a block, and moved text is
            // read once, where it was moved to.
            skip_depth_ = depth_;
            return;
        case Role::paragraph:
            blocks_.open(paragraph_count_++);
            open_paragraph_depths_.push_back(depth_);
            ++pieces_;
            return;
        case Role::tab_stops:
            if (tab_stops_depth_ < 0) {
                tab_stops_depth_ = depth_;
            }
            return;
        default:
            break;
        }
        if (!blocks_.any_open()) {
            return;
        }
        if (role == Role::text) {
            text_depth_ = depth_;
        } else if (role == Role::tab) {
            if (tab_stops_depth_ < 0) {
                const QChar tab(u'\t');
                blocks_.add(&tab, 1);
                ++pieces_;
            }
        } else if (role == Role::line_break) {
            blocks_.end_block();
            ++pieces_;
        }
    }

    void start_alternative(Role role)
    {
        if (role == Role::alternate_content) {
            alternates_.emplace_back();
            alternate_depths_.push_back(depth_);
            return;
        }
        if (alternates_.empty()) {
            return;
        }
        AlternateContent &alternate = alternates_.back();
        if (alternate.choice_produced) {
            // One rendering of the content is read: a later choice, or the fallback, is
            // another copy.
            skip_depth_ = depth_;
        } else if (role == Role::choice) {
            alternate.choice_depth = depth_;
            alternate.pieces_at_choice = pieces_;
        }
    }

    void end_element()
    {
        if (skip_depth_ >= 0) {
            if (depth_ == skip_depth_) {
                skip_depth_ = -1;
            }
            --depth_;
            return;
        }
        if (depth_ == text_depth_) {
            text_depth_ = -1;
        }
        if (depth_ == tab_stops_depth_) {
            tab_stops_depth_ = -1;
        }
        if (!open_paragraph_depths_.empty() && depth_ == open_paragraph_depths_.back()) {
            blocks_.close();
            open_paragraph_depths_.pop_back();
        }
        if (!alternates_.empty()) {
            AlternateContent &alternate = alternates_.back();
            if (depth_ == alternate.choice_depth) {
                alternate.choice_produced = pieces_ != alternate.pieces_at_choice;
            } else if (depth_ == alternate_depths_.back()) {
                alternates_.pop_back();
                alternate_depths_.pop_back();
            }
        }
        --depth_;
    }

    void characters(const xmlChar *text, int size)
    {
        if (text_depth_ != depth_ || size <= 0 || !blocks_.any_open()) {
            return;
        }
        // A line end inside a run (written by a tool, or a character reference) breaks the
        // block as a w:br does: a transcript line never holds one, or the lines counted,
        // searched and shown would each number apart.
        const char *from = reinterpret_cast<const char *>(text);
        const char *const end = from + size;
        for (;;) {
            const auto *line_end = static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
            if (line_end == nullptr) {
                blocks_.add_utf8(from, static_cast<int>(end - from));
                break;
            }
            blocks_.add_utf8(from, static_cast<int>(line_end - from));
            blocks_.end_block();
            from = line_end + 1;
        }
        ++pieces_;
    }

    const QByteArray word_namespace_ = WORD_NAMESPACE.toUtf8();
    NamespaceName word_;
    NamespaceName compatibility_;
    xmlParserCtxtPtr parser_ = nullptr;
    std::exception_ptr thrown_;
    const char *refusal_ = nullptr;
    std::string failure_;
    bool out_of_memory_ = false;

    BlockStore blocks_;
    uint32_t paragraph_count_ = 0;
    std::vector<int> open_paragraph_depths_;
    std::vector<AlternateContent> alternates_;
    std::vector<int> alternate_depths_;
    int depth_ = 0;
    int skip_depth_ = -1;       // depth of an element left out with all it holds, or -1
    int tab_stops_depth_ = -1;  // depth of an open w:tabs, or -1
    int text_depth_ = -1;       // depth of an open w:t whose text is read
    size_t pieces_ = 0;         // everything produced so far, for fallbacks
};

DocxBlocks parse_paragraphs(const QByteArray &document, const std::function<void()> &check_cancelled)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(document.constData());
    const size_t size = static_cast<size_t>(document.size());
    // The mark decides the encoding, as XML prescribes; the checks read UTF-16 units then.
    const auto check = [](const auto &text, size_t units) {
        check_xml_declaration(text, units);
        check_markup_bounds(text, units);
    };
    if (document.startsWith("\xff\xfe")) {
        check(Utf16Units<false>{bytes + 2}, (size - 2) / 2);
    } else if (document.startsWith("\xfe\xff")) {
        check(Utf16Units<true>{bytes + 2}, (size - 2) / 2);
    } else if (document.startsWith("\xef\xbb\xbf")) {
        check(bytes + 3, size - 3);
    } else {
        check(bytes, size);
    }
    DocumentReader reader;
    reader.read(document);
    // A broken document reports its data before a cancel request is seen: the request is
    // looked at once the parse is through, where the paragraphs 1, 65, 129, ... are.
    for (uint32_t paragraph = 0; paragraph < reader.paragraph_count(); paragraph += 64) {
        check_cancelled();
    }
    return reader.take_blocks();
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

void DocxBlocks::append_utf8_text(const char *bytes, int count) { append_utf8(text_, bytes, count); }

void DocxBlocks::end_block()
{
    if (text_.isEmpty() && ends_.empty()) {
        ++leading_empty_;
    } else {
        ends_.push_back(static_cast<uint32_t>(text_.size()));
    }
}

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
