/*
 * Turns a TXT file, a Word document or pasted text into an ImportCandidate: lines, format
 * problems, review text, name and metadata. A TXT file is decoded, split and checked as it stands,
 * while the blocks of a Word document are wrapped first and checked unwrapped, so their problems
 * have to be mapped onto the wrapped lines afterwards. Input that cannot be used leaves as an
 * ImportPreparationError whose text is the message. The later functions check names and speaker
 * codes, index the codes a corpus already holds, and word the reports. Positions are UTF-16 units
 * in some functions and code points in others, so an offset must not pass between them
 * unconverted.
 */
#include "storage/import/import_pipeline.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/parallel_items.h"
#include "analysis/text/docx_extraction.h"
#include "analysis/text/line_wrapping.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_processing_cancel.h"
#include "base/code_point_text.h"
#include "base/python_json.h"
#include "base/python_text.h"
#include "base/regular_file_reading.h"
#include "base/sha256.h"
#include "base/unicode.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace veldran::corpus_import {

namespace tp = text_processing;

namespace {

// The shares of a preparation its first part takes, roughly as the time goes on large texts:
// reading a TXT file before its lines are checked, wrapping long lines beside checking them.
constexpr double TXT_READ_SHARE = 0.2;
// Pasted text is checked first and wrapped last, so there this share is the tail of the span: with
// 0.5, checking reports from 0 to 0.5 and wrapping from 0.5 to 1.
constexpr double WORD_WRAP_SHARE = 0.5;

// An empty clock means the system's local time; a clock that is set decides the time stamp alone,
// so a caller can fix it.
QDateTime now_from(const ImportClock &clock) { return clock ? clock() : QDateTime::currentDateTime(); }

QString casefolded(const QString &text)
{
    // ASCII folds to its lower case alone. Speaker codes and names nearly always are
    // ASCII, and an import folds every listed code again for each text it asks about and
    // adds: those are folded without going through their code points.
    bool upper = false;
    // The whole text is looked at before anything is changed, because one unit of 0x80 or above
    // sends all of it through the full Unicode folding. That folding can change the length, as "ß"
    // becomes "ss", so a position in the folded text need not fit the original.
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        if (code >= 0x80) {
            return qstring_from_code_points(unicode::casefold(code_points_of(text)));
        }
        upper = upper || (code >= u'A' && code <= u'Z');
    }
    // Text without a capital is handed back as it is, and QString's sharing makes that free of a
    // copy.
    if (!upper) {
        return text;
    }
    QString folded = text;
    // The loop over a non-const QString detaches it first, so the caller's text keeps its
    // capitals.
    for (QChar &unit : folded) {
        if (unit.unicode() >= u'A' && unit.unicode() <= u'Z') {
            unit = QChar(static_cast<char16_t>(unit.unicode() + (u'a' - u'A')));
        }
    }
    return folded;
}

// Stops at the first line that holds more than whitespace. An empty list gives false, which is how
// a file without a single line comes to be refused as empty.
bool has_visible_character(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!py::strip(line).isEmpty()) {
            return true;
        }
    }
    return false;
}

// The text's name made of a file's stem; a stem no name can be made of refuses the file.
QString checked_corpus_name(const QString &stem)
{
    // The check strips a known extension itself, so "talk.txt.txt", whose stem is "talk.txt", ends
    // up named "talk".
    const NameCheck checked = normalize_corpus_name(stem);
    if (checked.error) {
        throw ImportPreparationError(checked.error->toStdString());
    }
    return checked.name;
}

std::string imported_at_text(const QDateTime &imported_at)
{
    // The quotes make the T a plain letter to QDateTime's format. No zone and no fraction is
    // written, so the text is the clock's own wall time to the second.
    return imported_at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toStdString();
}

// The hash is taken of the lines passed in, so they must be the final, wrapped ones: for a Word
// document or pasted text whose lines were cut, it is not the hash of the source. ordered_json
// keeps the keys in the order they are set here.
ordered_json make_metadata(const QString &original_filename, const QString &source_type, const QString &import_method,
                           const QDateTime &imported_at, bool wrapped, const QStringList &lines)
{
    ordered_json metadata = ordered_json::object();
    metadata["original_filename"] = original_filename.toStdString();
    metadata["source_type"] = source_type.toStdString();
    metadata["import_method"] = import_method.toStdString();
    metadata["imported_at"] = imported_at_text(imported_at);
    metadata["wrapped_long_lines"] = wrapped;
    metadata["corrected_in_veldran"] = false;
    metadata["content_sha256"] = transcript_content_hash(lines).toStdString();
    return metadata;
}

// Where each wrapped line of a block begins and ends in the block, in code points. The
// lines are found in the UTF-16 text and the code points counted on the way, so a long
// block is not copied.
std::vector<std::pair<size_t, size_t>> wrapped_ranges(const QString &block, const QStringList &lines, int first,
                                                      int last)
{
    const int size = block.size();
    const ushort *units = block.utf16();
    int unit = 0;
    size_t point = 0;
    // The code-point offset of a unit position at or after the last one asked.
    const auto point_at = [&](int position) {
        // Unit and point only move forward and are kept between calls, so the whole block is
        // walked once for all its lines. In "a😀b" the unit position 3 gives point 2: one step for
        // "a", one step of two units for the pair.
        for (; unit < position; ++point) {
            const bool pair =
                unit + 1 < size && QChar::isHighSurrogate(units[unit]) && QChar::isLowSurrogate(units[unit + 1]);
            // A surrogate pair is two units but one code point; a lone surrogate counts as one of
            // each.
            unit += pair ? 2 : 1;
        }
        return point;
    };
    std::vector<std::pair<size_t, size_t>> ranges;
    int search_start = 0;
    for (int i = first; i < last; ++i) {
        const QString &piece = lines[i];
        // The search starts where the last piece ended, since a repeated phrase would otherwise be
        // found at its earlier place and the ranges would no longer rise.
        int start = block.indexOf(piece, search_start);
        // A piece that is not found is placed right after the one before it, which keeps the
        // ranges in order for the binary search made over them.
        if (start < 0) {
            start = search_start;
        }
        const size_t begin = point_at(start);
        // A piece that would run past the end of the block, possible after the fallback above, is
        // measured by its own code points instead of walking beyond the text.
        const size_t end =
            piece.size() <= size - start ? point_at(start + piece.size()) : begin + code_point_length(piece);
        ranges.emplace_back(begin, end);
        search_start = start + piece.size();
    }
    return ranges;
}

// Where each problem of a Word block stands in the wrapped lines, the lines of block b being
// lines[first_line_of_block[b]] up to the next block's first.
void attach_review_locations(std::vector<tp::FormatDiagnostic> &errors, const QStringList &blocks,
                             const QStringList &lines, const std::vector<int> &first_line_of_block)
{
    // first_line_of_block must hold one entry more than there are blocks, the last being the total
    // number of lines. It may not be empty, as the subtraction would wrap round; both callers add
    // the closing entry even when there are no blocks.
    const size_t count = std::min(static_cast<size_t>(blocks.size()), first_line_of_block.size() - 1);
    // Each block's records, so a block is looked at only when it has some.
    std::vector<std::vector<tp::FormatDiagnostic *>> records_of_block(count);
    // Block numbers count from 1. A record whose number fits no block is passed over and keeps the
    // review position it came with. The pointers stay valid because the vector of errors is not
    // resized here.
    for (tp::FormatDiagnostic &record : errors) {
        if (record.number >= 1 && static_cast<size_t>(record.number) <= count) {
            records_of_block[static_cast<size_t>(record.number) - 1].push_back(&record);
        }
    }
    for (size_t b = 0; b < count; ++b) {
        if (records_of_block[b].empty()) {
            continue;
        }
        const auto ranges =
            wrapped_ranges(blocks[static_cast<int>(b)], lines, first_line_of_block[b], first_line_of_block[b + 1]);
        for (tp::FormatDiagnostic *record : records_of_block[b]) {
            // Columns count from 1 and offsets from 0; a column of 0 or less is taken as the start
            // of the block.
            const size_t offset = record->column > 1 ? static_cast<size_t>(record->column - 1) : 0;
            // The lines rise in both ends: the first that ends at or after the offset is
            // the only one that can hold it.
            const auto line = std::lower_bound(ranges.begin(), ranges.end(), offset,
                                               [](const auto &range, size_t at) { return range.second < at; });
            if (line != ranges.end() && line->first <= offset) {
                record->review_line = first_line_of_block[b] + 1 + static_cast<int>(line - ranges.begin());
                record->review_column = static_cast<int>(offset - line->first) + 1;
            }
        }
    }
}

// Being the greatest size_t, this also compares as later than any real position;
// wrap_keeping_codes relies on that when a piece holds no opening bracket at all.
constexpr size_t NOT_FOUND = static_cast<size_t>(-1);

// The first place at or after a position where a character stands, for positions asked in
// rising order: each part of the text is looked at once, however many pieces ask.
class NextCharacter {
public:
    NextCharacter(const QString &text, QChar c) : text_(text), c_(c) {}
    size_t at_or_after(size_t position)
    {
        // The known place answers as long as it is not before the position asked. A failed search
        // is final, since a later position leaves less text to look at. Asking for an earlier
        // position than before would return a place too far on.
        if (!known_ || (found_ != NOT_FOUND && found_ < position)) {
            const int at = text_.indexOf(c_, static_cast<int>(position));
            found_ = at < 0 ? NOT_FOUND : static_cast<size_t>(at);
            known_ = true;
        }
        return found_;
    }

private:
    const QString &text_;
    QChar c_;
    size_t found_ = NOT_FOUND;
    bool known_ = false;
};

// The last place at or before a position where a character stands, for rising positions.
class LastCharacter {
public:
    LastCharacter(const QString &text, QChar c) : text_(text), c_(c) {}
    size_t at_or_before(size_t position)
    {
        // scanned_ is the next unit to look at, so no unit is read twice. In "[a][b]" position 2
        // gives 0 and position 4 then gives 3; going back to 2 would still give 3, which is why
        // the positions must rise.
        for (; scanned_ <= position && scanned_ < static_cast<size_t>(text_.size()); ++scanned_) {
            if (text_[static_cast<int>(scanned_)] == c_) {
                last_ = scanned_;
            }
        }
        return last_;
    }

private:
    const QString &text_;
    QChar c_;
    size_t scanned_ = 0;
    size_t last_ = NOT_FOUND;
};

constexpr size_t PIECES_BETWEEN_CANCEL_CHECKS = 4096;

// The wrapping cuts at whitespace, which a code like "[Speaker One]" may hold; a cut there
// would leave both halves without their speaker, so such pieces are joined again.
QStringList wrap_keeping_codes(const QString &text, const CancelEvent *cancel_event)
{
    if (text.size() <= IMPORT_WRAP_TARGET_CHARACTERS) {
        return QStringList{py::strip(text)};  // no longer than the target in code points either
    }
    // Positions are UTF-16 units: the brackets are single units, and the lines are cut
    // from the text as held.
    const std::vector<tp::TextRange> ranges =
        tp::wrapped_utf16_line_ranges(text, IMPORT_WRAP_TARGET_CHARACTERS, cancel_event);
    // Two finders look for the same closing bracket because their questions interleave: one is
    // asked from the last opening bracket, the other from the start of the next piece. A single
    // finder would be asked to go backwards, which it cannot do.
    LastCharacter open_at_or_before(text, QLatin1Char('['));
    NextCharacter close_after_open(text, QLatin1Char(']'));
    NextCharacter close_in_piece(text, QLatin1Char(']'));
    NextCharacter open_in_piece(text, QLatin1Char('['));
    QStringList lines;
    // A line is cut from the text itself, so a joined line gets back the whitespace the wrapping
    // had dropped between its pieces.
    const auto take = [&](size_t begin, size_t end) {
        lines << text.mid(static_cast<int>(begin), static_cast<int>(end - begin));
    };
    size_t current_start = ranges.front().begin;
    size_t current_end = ranges.front().end;
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (i % PIECES_BETWEEN_CANCEL_CHECKS == 0) {
            tp::_check_cancelled(cancel_event);
        }
        // A code open at the end of the line so far, closed early in the next piece.
        const size_t open = open_at_or_before.at_or_before(current_end - (current_end > 0 ? 1 : 0));
        // The last opening bracket must lie in the line so far and have no closing bracket before
        // the line's end. A line ending in "[Speaker" passes; one ending in "[Ann] hello" does
        // not, as its bracket closes earlier.
        const bool open_before =
            open != NOT_FOUND && open >= current_start && close_after_open.at_or_after(open) >= current_end;
        bool closes_after = false;
        if (open_before) {
            const size_t close = close_in_piece.at_or_after(ranges[i].begin);
            // The closing bracket must come in the very next piece and before any new opening one.
            // "One] hello" closes the code; "well [Ann]" does not, since its own bracket opens
            // first.
            closes_after =
                close != NOT_FOUND && close < ranges[i].end && open_in_piece.at_or_after(ranges[i].begin) > close;
        }
        if (current_end > current_start && open_before && closes_after) {
            // The line is extended but not yet taken, because it may now end in another open code
            // that the next piece closes. A joined line can therefore be longer than the wrap
            // target.
            current_end = ranges[i].end;
            continue;
        }
        take(current_start, current_end);
        current_start = ranges[i].begin;
        current_end = ranges[i].end;
    }
    // The last line is still held when the loop ends. Together with the early return above, this
    // gives every block or source line at least one line, if only an empty one.
    take(current_start, current_end);
    return lines;
}

// Reads to the end of the file rather than up to its size, which serves the progress alone, so a
// file that changes length during the reading is still read until nothing more comes.
QByteArray read_txt_bytes(const QString &path, const CancelEvent *cancel_event, ProgressSpan progress)
{
    QFile file;
    QString error;
    if (!open_regular_file_for_reading(file, path, &error)) {
        throw ImportPreparationError(QStringLiteral("The file could not be read: %1").arg(error).toStdString());
    }
    QByteArray bytes;
    const qint64 size = file.size();
    try {
        for (;;) {
            tp::_check_cancelled(cancel_event);
            progress.report(bytes.size(), size);
            const QByteArray chunk = file.read(TXT_READ_CHUNK_BYTES);
            // An empty chunk means either the end or a failed read, and only the file's error
            // state tells them apart; without this test a failed read would pass for a shorter
            // text.
            if (chunk.isEmpty()) {
                if (file.error() != QFileDevice::NoError) {
                    throw ImportPreparationError(
                        QStringLiteral("The file could not be read: %1").arg(file.errorString()).toStdString());
                }
                break;
            }
            // Byte arrays are kept within the range of int. The limit is tested by subtraction so
            // the sum cannot overflow, and the throw sends this case to the same message as memory
            // running out.
            if (bytes.size() > std::numeric_limits<int>::max() - chunk.size()) {
                throw std::bad_alloc();
            }
            bytes.append(chunk);
        }
    } catch (const std::bad_alloc &) {
        throw ImportPreparationError(TXT_TOO_LARGE_MESSAGE.toStdString());
    }
    return bytes;
}

}  // namespace

// The suffix keeps its dot. "a.b.txt" gives "a.b" and ".txt", while ".txt", whose dot comes first,
// and "talk.", with nothing after the dot, are all stem and have no suffix.
FileNameParts split_last_extension(const QString &file_name)
{
    const int dot = file_name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < file_name.size() - 1) {
        return {file_name.left(dot), file_name.mid(dot)};
    }
    return {file_name, QString()};
}

std::optional<QString> decode_transcript_bytes(const QByteArray &bytes)
{
    std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The size is tested first so that a file of one or two bytes is not compared past its end.
    // One mark at most is removed; a second one stays in the text as a character.
    if (view.size() >= 3 && std::memcmp(view.data(), "\xEF\xBB\xBF", 3) == 0) {
        view.remove_prefix(3);
    }
    const std::optional<CodePointText> text = CodePointText::from_utf8(view);
    if (!text) {
        return std::nullopt;
    }
    // Not QString::fromUtf8, which would take a second mark for the first and drop it too.
    return text->to_qstring();
}

// A suffix of ".txt" in any case is read as text, and whatever else is given is read as a Word
// document. With txt_bytes the file's contents are not read again: a caller can fetch them with
// read_txt_file, look for an equal text in PreparedTexts, and then pass them on here. The pointer
// is used only during the call.
ImportCandidate prepare_import_candidate(const QString &path, const CancelEvent *cancel_event, const ImportClock &clock,
                                         ProgressSpan progress, const QByteArray *txt_bytes)
{
    const QString name = QFileInfo(path).fileName();
    const FileNameParts parts = split_last_extension(name);
    const QString file_type = casefolded(parts.suffix);
    tp::_check_cancelled(cancel_event);

    ImportCandidate candidate;
    bool wrapped = false;
    QString import_method;
    if (file_type == QLatin1String(".txt")) {
        std::optional<QString> text;
        try {
            text = decode_transcript_bytes(txt_bytes != nullptr ? *txt_bytes
                                                                : read_txt_file(path, cancel_event, progress));
        } catch (const std::bad_alloc &) {
            throw ImportPreparationError(TXT_TOO_LARGE_MESSAGE.toStdString());
        }
        if (!text) {
            throw ImportPreparationError(TXT_NOT_UTF8_MESSAGE.toStdString());
        }
        // Bytes that are not UTF-8 have been refused by now, so a replacement character was
        // already in the file: an earlier conversion had lost what stood there.
        if (text->contains(QChar(0xFFFD))) {
            throw ImportPreparationError(TXT_REPLACEMENT_CHARACTER_MESSAGE.toStdString());
        }
        // TXT lines are not wrapped, so the numbers in their problems are review lines already and
        // wrapped stays false.
        candidate.lines = py::splitlines(*text);
        if (!has_visible_character(candidate.lines)) {
            throw ImportPreparationError(TXT_EMPTY_MESSAGE.toStdString());
        }
        candidate.errors = tp::validate_transcript_format(candidate.lines, QStringLiteral("Line"), cancel_event,
                                                          progress.part(TXT_READ_SHARE, 1.0));
        import_method = QStringLiteral("TXT");
    } else {
        tp::DocxBlocks document = tp::read_docx_blocks(path, cancel_event);
        // Wrapping trims and cuts at whitespace only, so blank blocks give blank lines: a
        // document of them is refused before any block is made a string.
        if (document.text().isEmpty() || py::is_space(document.text())) {
            throw ImportPreparationError(WORD_EMPTY_MESSAGE.toStdString());
        }
        // Each block becomes a string of its own size, which its line shares when the
        // wrapping neither trims nor cuts it: most lines of a transcript cost nothing twice.
        QStringList blocks;
        blocks.reserve(document.size());
        candidate.lines.reserve(document.size());
        std::vector<int> first_line_of_block;
        first_line_of_block.reserve(static_cast<size_t>(document.size()) + 1);
        const ProgressSpan wrapping = progress.part(0.0, WORD_WRAP_SHARE);
        for (int index = 0; index < document.size(); ++index) {
            if (index % 256 == 0) {
                tp::_check_cancelled(cancel_event);
                wrapping.report(index, document.size());
            }
            // Noted before the block's lines are added, so it is the index of its first one.
            // Blocks giving 1, 3 and 1 lines leave 0, 1, 4 and, with the closing entry after the
            // loop, 5.
            first_line_of_block.push_back(candidate.lines.size());
            blocks.append(document.at(index));
            const QStringList pieces = wrap_keeping_codes(blocks.back(), cancel_event);
            wrapped = wrapped || pieces.size() > 1;
            candidate.lines << pieces;
        }
        // The blocks now exist as strings, so the document's own text is released before the check
        // starts, which keeps the two from being held together any longer.
        document = tp::DocxBlocks();
        first_line_of_block.push_back(candidate.lines.size());
        // The blocks are checked unwrapped, so a comment or code that wrapping cut in two is still
        // judged whole. The problems therefore name blocks and their columns, and are given line
        // positions next, while the blocks are still there.
        candidate.errors = tp::validate_transcript_format(blocks, QStringLiteral("Word paragraph/break"), cancel_event,
                                                          progress.part(WORD_WRAP_SHARE, 1.0));
        attach_review_locations(candidate.errors, blocks, candidate.lines, first_line_of_block);
        // The blocks are as long as the lines together: let them go before the review text
        // is joined from the lines.
        blocks = QStringList();
        import_method = QStringLiteral("Word");
    }
    candidate.review_text = candidate.lines.join(QLatin1Char('\n'));

    // The name is checked last, so a file that has both an unusable text and an unusable name is
    // refused for its text.
    candidate.file_name = checked_corpus_name(parts.stem);
    // mid(1) drops the dot, so ".docx" is recorded as "docx"; the record keeps the file's full
    // name, not the normalized one.
    candidate.metadata =
        make_metadata(name, file_type.mid(1), import_method, now_from(clock), wrapped, candidate.lines);
    return candidate;
}

// Applies the same test as prepare_import_candidate, so a caller that reads the bytes ahead agrees
// with it on which files are text. "TALK.TXT" counts.
bool is_txt_file(const QString &path)
{
    return casefolded(split_last_extension(QFileInfo(path).fileName()).suffix) == QLatin1String(".txt");
}

// Progress covers the first fifth of the span passed in. prepare_import_candidate passes its whole
// span and starts the check at that same share, so the two parts meet without a jump.
QByteArray read_txt_file(const QString &path, const CancelEvent *cancel_event, ProgressSpan progress)
{
    tp::_check_cancelled(cancel_event);
    try {
        return read_txt_bytes(path, cancel_event, progress.part(0.0, TXT_READ_SHARE));
    } catch (const std::bad_alloc &) {
        throw ImportPreparationError(TXT_TOO_LARGE_MESSAGE.toStdString());
    }
}

// Nothing here compares the contents: the caller must already know the two files hold the same
// bytes, as a hit in PreparedTexts::find shows. The name is checked before the copy, so a refused
// name costs no copy.
ImportCandidate candidate_of_same_bytes(const ImportCandidate &original, const QString &path, const ImportClock &clock)
{
    const QString name = QFileInfo(path).fileName();
    const QString file_name = checked_corpus_name(split_last_extension(name).stem);
    ImportCandidate candidate = original;
    candidate.file_name = file_name;
    // The rest of the record is the bytes', and so the same: the hash and the wrapping.
    candidate.metadata["original_filename"] = name.toStdString();
    candidate.metadata["imported_at"] = imported_at_text(now_from(clock));
    return candidate;
}

// The shared pointer keeps the candidate alive for the caller even when keep drops it from the
// list straight afterwards. The comparison runs under the lock, because another thread's keep may
// remove entries.
std::shared_ptr<const ImportCandidate> PreparedTexts::find(const QByteArray &bytes) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // The newest first: a copy mostly follows the text it copies.
    for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept) {
        if (kept->bytes == bytes) {
            return kept->candidate;
        }
    }
    return nullptr;
}

void PreparedTexts::keep(const QByteArray &bytes, std::shared_ptr<const ImportCandidate> candidate)
{
    // A text larger than the whole budget could never fit, and trying would push out every text
    // already kept.
    if (bytes.size() > KEPT_BYTES || candidate == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // The oldest go first until there is room by number and by bytes. The loop ends at the latest
    // with an empty list, when kept_bytes_ is back to 0 and the new text is known to fit.
    while (!kept_.empty() && (kept_.size() >= KEPT_TEXTS || kept_bytes_ + bytes.size() > KEPT_BYTES)) {
        kept_bytes_ -= kept_.front().bytes.size();
        kept_.pop_front();
    }
    kept_.push_back({bytes, std::move(candidate)});
    kept_bytes_ += bytes.size();
}

// Unlike a file, pasted text gets its name as given, without normalize_corpus_name, and is not
// refused for being blank. Its problems are found before the wrapping, so their numbers count the
// lines as they were pasted.
ImportCandidate prepare_pasted_import_candidate(const QString &file_name, const QString &file_content,
                                                const CancelEvent *cancel_event, const ImportClock &clock,
                                                ProgressSpan progress)
{
    tp::_check_cancelled(cancel_event);
    const QStringList source_lines = py::splitlines(file_content);
    ImportCandidate candidate;
    candidate.errors = tp::validate_transcript_format(source_lines, QStringLiteral("Line"), cancel_event,
                                                      progress.part(0.0, 1.0 - WORD_WRAP_SHARE));
    bool wrapped = false;
    const ProgressSpan wrapping = progress.part(1.0 - WORD_WRAP_SHARE, 1.0);
    for (int index = 0; index < source_lines.size(); ++index) {
        if (index % 256 == 0) {
            tp::_check_cancelled(cancel_event);
            wrapping.report(index, source_lines.size());
        }
        const QStringList pieces = wrap_keeping_codes(source_lines[index], cancel_event);
        wrapped = wrapped || pieces.size() > 1;
        candidate.lines << pieces;
    }
    candidate.review_text = candidate.lines.join(QLatin1Char('\n'));
    candidate.file_name = file_name;
    // The suffix in the recorded name tells the entry from one made from a file of that name.
    candidate.metadata = make_metadata(file_name + QStringLiteral(" (pasted text)"), QStringLiteral("pasted"),
                                       QStringLiteral("Pasted text"), now_from(clock), wrapped, candidate.lines);
    return candidate;
}

// Flattens the lists kept per block into the form attach_review_locations takes. Blocks wrapped
// into 2 and 1 lines give the starts 0 and 2 and the closing entry 3.
void attach_docx_review_locations(std::vector<tp::FormatDiagnostic> &errors, const QStringList &blocks,
                                  const std::vector<QStringList> &wrapped_by_block)
{
    QStringList lines;
    std::vector<int> first_line_of_block;
    for (const QStringList &wrapped : wrapped_by_block) {
        first_line_of_block.push_back(lines.size());
        lines << wrapped;
    }
    first_line_of_block.push_back(lines.size());
    attach_review_locations(errors, blocks, lines, first_line_of_block);
}

namespace {

// The names as a JSON array of their UTF-8 texts, as toStdString writes each. A name of
// ASCII alone, as nearly all are, is written straight into its string rather than through
// a byte array first.
ordered_json utf8_names(const ListedNames &names)
{
    ordered_json array = ordered_json::array();
    // The room is reserved on the array inside the JSON value. get_ref throws if the value is of
    // another type, so it must have been made with array() first.
    array.get_ref<ordered_json::array_t &>().reserve(static_cast<std::size_t>(names.size()));
    for (const QString &name : names) {
        const QChar *units = name.constData();
        const int size = name.size();
        bool ascii = true;
        for (int index = 0; index < size && ascii; ++index) {
            ascii = units[index].unicode() < 0x80;
        }
        if (!ascii) {
            array.push_back(name.toStdString());
            continue;
        }
        // An ASCII character is one UTF-16 unit and one UTF-8 byte of the same value, so the
        // narrowing cast loses nothing.
        std::string text(static_cast<std::size_t>(size), '\0');
        for (int index = 0; index < size; ++index) {
            text[static_cast<std::size_t>(index)] = static_cast<char>(units[index].unicode());
        }
        array.push_back(std::move(text));
    }
    return array;
}

}  // namespace

ordered_json speaker_code_resolutions_json(const std::vector<SpeakerCodeResolution> &resolutions)
{
    ordered_json array = ordered_json::array();
    for (const SpeakerCodeResolution &settled : resolutions) {
        ordered_json resolution = ordered_json::object();
        resolution["imported_code"] = settled.imported_code.toStdString();
        resolution["resolution"] = settled.resolution.toStdString();
        resolution["resulting_code"] = settled.resulting_code.toStdString();
        resolution["existing_files"] = utf8_names(settled.existing_files);
        array.push_back(std::move(resolution));
    }
    return array;
}

// The line feed goes between lines and not after the last: "a" and "b" are hashed as "a\nb". An
// empty list and a list of one empty line therefore have the same hash. transcript_content_hashes
// must go on joining in the same way, or the two would disagree about one text.
QString transcript_content_hash(const QStringList &lines)
{
    // A line at a time rather than the joined text: no surrogate pair spans two lines, so
    // each encodes as it does inside the whole, without a copy of the whole in memory.
    Sha256 hash;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            hash.add("\n", 1);
        }
        hash.add(lines[i].toUtf8());
    }
    return hash.hex();
}

std::shared_ptr<const CorpusTable> rows_for_current_lines(const ImportCandidate &candidate)
{
    // Rows prepared earlier count only while the lines are the ones they were made from. Lists
    // sharing their data are known to be equal at once; otherwise the lines are compared, and any
    // difference gives null, so the caller has to build the rows anew.
    if (!candidate.prepared_rows || !(candidate.lines.isSharedWith(candidate.prepared_rows_lines) ||
                                      candidate.lines == candidate.prepared_rows_lines)) {
        return nullptr;
    }
    return candidate.prepared_rows;
}

QHash<QString, QString> transcript_content_hashes(const CorpusTable &table, const QSet<QString> &file_names)
{
    // Each text's segments in table order; the texts are hashed on several threads.
    std::unordered_map<QString, std::size_t> text_of;
    std::vector<QString> names;
    for (const QString &name : file_names) {
        if (text_of.try_emplace(name, names.size()).second) {
            names.push_back(name);
        }
    }
    std::vector<std::vector<const CorpusTable::Segment *>> pieces(names.size());
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        // Segments of texts that were not asked for are skipped. A name that has no segments still
        // appears in the result, with the hash of empty input.
        const auto found = text_of.find(segment->file_name);
        if (found != text_of.end()) {
            pieces[found->second].push_back(segment.get());
        }
    }
    std::vector<QString> digests(names.size());
    // The vectors have their final size before the threads start, and each item reads its own
    // pieces and writes its own digest, so no lock is needed.
    analysis_index::parallel_items(names.size(), [&](std::size_t text) {
        // Each segment goes to the hash as its lines joined. A line feed also comes between
        // two segments of a text, so no surrogate pair spans two pieces and every piece
        // encodes as it does inside the whole text.
        Sha256 hash;
        QString joined;
        for (std::size_t piece = 0; piece < pieces[text].size(); ++piece) {
            // Emptied rather than made anew, so the buffer's room serves the next piece.
            joined.resize(0);
            if (piece > 0) {
                joined.append(QLatin1Char('\n'));
            }
            joined.append(pieces[text][piece]->text().to_qstring());
            hash.add(joined.toUtf8());
        }
        digests[text] = hash.hex();
    });
    QHash<QString, QString> result;
    for (std::size_t text = 0; text < names.size(); ++text) {
        result.insert(names[text], digests[text]);
    }
    return result;
}

namespace {

bool is_name_space(char32_t c) { return py::is_space(c); }

std::u32string trimmed(std::u32string text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_name_space(text[begin])) {
        ++begin;
    }
    while (end > begin && is_name_space(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Cc holds the control characters, Cf invisible format characters such as the zero-width space.
// validate_new_speaker_code refuses a wider set.
bool is_control_or_format(char32_t c)
{
    const char *category = unicode::category_name(c);
    return std::strcmp(category, "Cc") == 0 || std::strcmp(category, "Cf") == 0;
}

QString visible_character(char32_t c)
{
    switch (c) {
    case U'\\':
        return QStringLiteral("\\\\");
    case U'\t':
        return QStringLiteral("\\t");
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    default:
        break;
    }
    if (is_control_or_format(c)) {
        if (c < 0x100) {
            return QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        }
        if (c < 0x10000) {
            return QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        }
        return QStringLiteral("\\U%1").arg(static_cast<uint>(c), 8, 16, QLatin1Char('0'));
    }
    return qstring_from_code_points(std::u32string(1, c));
}

bool ends_with(const std::u32string &text, const std::u32string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

NameCheck normalize_corpus_name(const QString &proposed_name)
{
    // Composition comes first, so the length limit and the comparisons below see one form of an
    // accented letter however it was typed.
    std::u32string name = trimmed(unicode::nfc(code_points_of(proposed_name)));
    const std::u32string folded = unicode::casefold(name);
    for (const std::u32string extension : {U".txt", U".docx", U".veldran"}) {
        if (ends_with(folded, extension)) {
            // The extension is found in the folded text but cut from the unfolded one, so
            // "Talk.TXT" becomes "Talk" and keeps its capital. Folding can change a text's length,
            // hence the guard against a size below zero.
            name.resize(name.size() >= extension.size() ? name.size() - extension.size() : 0);
            while (!name.empty() && is_name_space(name.back())) {
                name.pop_back();
            }
            // Only one extension is removed: "a.docx.txt" becomes "a.docx".
            break;
        }
    }
    const auto refused = [](const QString &message) { return NameCheck{QString(), message}; };
    if (name.empty()) {
        return refused(QStringLiteral("Please enter a text-file name."));
    }
    // Tested ahead of the rule on final periods, which would refuse these too but with a less
    // helpful message.
    if (name == U"." || name == U"..") {
        return refused(QStringLiteral("Please choose a descriptive text-file name."));
    }
    // The length is in code points, so an emoji outside the basic plane counts once. The message
    // spells the number out and has to change together with the constant.
    if (name.size() > static_cast<size_t>(CORPUS_NAME_MAX_CHARACTERS)) {
        return refused(QStringLiteral("Text-file names must contain no more than 200 characters."));
    }
    static const std::u32string forbidden = U"<>:\"/\\|?*";
    for (const char32_t c : name) {
        if (forbidden.find(c) != std::u32string::npos || is_control_or_format(c)) {
            return refused(QStringLiteral("The character \u201C%1\u201D cannot be used in a text-file name.")
                               .arg(visible_character(c)));
        }
    }
    // The name is known not to be empty here, which back() requires. Trailing whitespace is
    // already gone, so a period is what remains to be tested.
    if (name.back() == U'.') {
        return refused(QStringLiteral("Text-file names cannot end with a period or space."));
    }
    // Kept on every platform: a project moved to Windows must still open its texts.
    const std::u32string device = unicode::upper(name.substr(0, name.find(U'.')));
    static const char32_t *const reserved[] = {U"CON",  U"PRN",  U"AUX",  U"NUL",  U"COM1", U"COM2", U"COM3", U"COM4",
                                               U"COM5", U"COM6", U"COM7", U"COM8", U"COM9", U"LPT1", U"LPT2", U"LPT3",
                                               U"LPT4", U"LPT5", U"LPT6", U"LPT7", U"LPT8", U"LPT9"};
    // Only the part before the first dot counts: "con.notes" is compared as "CON" and refused,
    // while "console" passes.
    for (const char32_t *word : reserved) {
        if (device == word) {
            return refused(QStringLiteral("That name is reserved by Windows. Please choose another name."));
        }
    }
    return NameCheck{qstring_from_code_points(name), std::nullopt};
}

QString casefold_text(const QString &text) { return casefolded(text); }

QString formatting_error_report(const std::vector<tp::FormatDiagnostic> &errors, const QString &source_name)
{
    constexpr size_t excerpt_limit = 100;
    QStringList blocks;
    if (!source_name.isEmpty()) {
        blocks << QStringLiteral("File: ") + source_name;
    }
    for (const tp::FormatDiagnostic &error : errors) {
        std::u32string excerpt;
        // Splitting at whitespace and joining with single spaces puts the excerpt on one line,
        // however the text was spaced or broken.
        for (const std::u32string &word : py::split_whitespace(std::u32string_view(code_points_of(error.text)))) {
            if (!excerpt.empty()) {
                excerpt += U' ';
            }
            excerpt += word;
        }
        // The dots count towards the limit: 130 characters are cut to 97 and three dots, while
        // exactly 100 stay whole.
        if (excerpt.size() > excerpt_limit) {
            excerpt = excerpt.substr(0, excerpt_limit - 3) + U"...";
        }
        // The values go into a single arg call, which fills the places at once; chained calls
        // would also replace a "%1" that happens to stand in the transcript's own text.
        blocks << QStringLiteral("%1 %2, column %3: %4\n    %5")
                      .arg(error.unit, QString::number(error.number), QString::number(error.column), error.message,
                           qstring_from_code_points(excerpt));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

// Puts the code before the first line that has text outside comments, so the blank lines and
// comments ahead of it stay as they are. An empty transcript becomes one line holding just the
// code.
QStringList assign_speaker_to_entire_transcript(const QStringList &lines, const QString &code)
{
    const QString prefix = QLatin1Char('[') + code + QLatin1Char(']');
    if (lines.isEmpty()) {
        return QStringList{prefix};
    }
    QStringList result = lines;
    // The lines are masked joined, so a comment running over several lines is recognized. The
    // index found in the masked lines is used on the real ones, which requires the mask to keep
    // the line breaks.
    const QStringList masked = tp::mask_parenthetical_comments(lines.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
    const auto first_with_text = [](const QStringList &candidates) -> int {
        for (int i = 0; i < candidates.size(); ++i) {
            if (!py::is_space(candidates[i]) && !candidates[i].isEmpty()) {
                return i;
            }
        }
        return -1;
    };
    int target = first_with_text(masked);
    if (target < 0) {
        target = std::max(0, first_with_text(lines));
    }
    const QString &old_line = result[target];
    result[target] = old_line.isEmpty() ? prefix : prefix + QLatin1Char(' ') + old_line;
    return result;
}

// Gives the codes in the order they first appear. They are compared exactly, so "Ann" and "ANN"
// are both listed.
QStringList transcript_speaker_codes(const QStringList &lines)
{
    QStringList codes;
    QSet<QString> seen;
    const std::u32string masked = comment_masked_lines(lines);
    for (const std::u32string &code : tp::find_speaker_codes(std::u32string_view(masked))) {
        QString text = qstring_from_code_points(code);
        if (!seen.contains(text)) {
            seen.insert(text);
            codes << std::move(text);
        }
    }
    return codes;
}

QStringList candidate_speaker_codes(ImportCandidate &candidate)
{
    // The kept list is returned without a look at the lines, so whoever changes the candidate's
    // lines must also reset speaker_codes to have them read again.
    if (candidate.speaker_codes) {
        return *candidate.speaker_codes;
    }
    return candidate_speaker_codes(candidate, comment_masked_lines(candidate.lines));
}

// For a caller that already has the masked text, which must be that of this candidate's lines. It
// has to stay alive during the call, since the codes are told apart as views into it.
QStringList candidate_speaker_codes(ImportCandidate &candidate, std::u32string_view masked)
{
    if (candidate.speaker_codes) {
        return *candidate.speaker_codes;
    }
    QStringList codes;
    // Told apart in the masked text itself: a text names a few codes hundreds of times, and
    // only the first of each need become a string.
    std::unordered_set<std::u32string_view> seen;
    const auto spans = tp::SPEAKER_CODE_PATTERN.find_spans(masked);
    for (const auto &span : spans) {
        // Drops the two brackets: a span from 10 to 15 over "[Ann]" gives the three characters
        // from 11.
        const std::u32string_view code = masked.substr(span.start + 1, span.end - span.start - 2);
        if (seen.insert(code).second) {
            codes << qstring_from_code_points(code);
        }
    }
    // The opening runs up to the first code, or over the whole text when there is none. Any
    // character in it that is not whitespace counts as speech without a speaker.
    const size_t opening_end = spans.empty() ? masked.size() : spans.front().start;
    bool unattributed = false;
    for (size_t i = 0; i < opening_end && !unattributed; ++i) {
        unattributed = !py::is_space(masked[i]);
    }
    // Both results are stored together, so has_unattributed_opening can be relied on once the
    // codes have been asked for.
    candidate.speaker_codes = codes;
    candidate.has_unattributed_opening = unattributed;
    return codes;
}

// On success the cleaned spelling is returned, stripped and composed, and that is the one to use
// rather than what was typed.
SpeakerCodeCheck validate_new_speaker_code(const QString &code, const QStringList &unavailable_codes)
{
    const std::u32string cleaned = unicode::nfc(std::u32string(py::strip(std::u32string_view(code_points_of(code)))));
    const auto refused = [](const QString &message) { return SpeakerCodeCheck{std::nullopt, message}; };
    if (cleaned.empty()) {
        return refused(QStringLiteral("Please enter a speaker code."));
    }
    if (cleaned.size() > static_cast<size_t>(SPEAKER_CODE_MAX_CHARACTERS)) {
        return refused(QStringLiteral("Speaker codes cannot be longer than 100 characters."));
    }
    // The line and paragraph separators break a line in every editor of the text, so a code
    // holding one could never be edited back to itself.
    if (cleaned.find_first_of(U"[]\r\n\u2028\u2029") != std::u32string::npos) {
        return refused(QStringLiteral("Do not include square brackets or line breaks."));
    }
    // A marker holding parentheses reads them as a comment, so the corpus would keep
    // another code than the one given, one that no rename finds again.
    if (cleaned.find_first_of(U"()") != std::u32string::npos) {
        return refused(QStringLiteral("Do not include parentheses: they mark comments."));
    }
    for (const char32_t c : cleaned) {
        const char *category = unicode::category_name(c);
        // Refuses the Unicode categories Cc, Cf, Cs, Co and Cn: control, format, surrogate,
        // private-use and unassigned characters.
        if (category[0] == 'C' && std::strchr("cfson", category[1]) != nullptr) {
            return refused(QStringLiteral("Speaker codes cannot contain control or invisible characters."));
        }
    }
    const QString result = qstring_from_code_points(cleaned);
    const std::u32string folded = unicode::casefold(cleaned);
    for (const QString &unavailable : unavailable_codes) {
        // Full case folding is compared, so "ANN" is refused where "Ann" is in use.
        if (unicode::casefold(code_points_of(unavailable)) == folded) {
            return refused(QStringLiteral("The speaker code \u201C%1\u201D is already in use.").arg(result));
        }
    }
    return SpeakerCodeCheck{result, std::nullopt};
}

namespace {

// Folds each character to exactly one, so the result is as long as the text and its length can
// serve as a width there. casefolded gives no such promise and must not take its place here.
std::u32string simple_folded(const QString &text)
{
    std::u32string folded = code_points_of(text);
    for (char32_t &c : folded) {
        c = unicode::simple_casefold(c);
    }
    return folded;
}

// Where "[code]" stands in the comment-masked line, left to right without overlap;
// letters are compared one to one, so a code never matches a spelling of another length.
std::vector<size_t> visible_code_positions(const std::u32string &masked, const std::u32string &folded_code)
{
    std::vector<size_t> positions;
    const size_t width = folded_code.size() + 2;
    size_t i = 0;
    // Written as a sum because subtracting the width from a shorter line would wrap round. For the
    // folded code "ann" the width is 5, and "[Ann] hi [ANN]" gives the positions 0 and 9.
    while (i + width <= masked.size()) {
        bool match = masked[i] == U'[' && masked[i + width - 1] == U']';
        for (size_t k = 0; match && k < folded_code.size(); ++k) {
            match = unicode::simple_casefold(masked[i + 1 + k]) == folded_code[k];
        }
        if (match) {
            positions.push_back(i);
            i += width;
        } else {
            ++i;
        }
    }
    return positions;
}

QString occurrence_section(const QString &heading, const QStringList &lines, const std::u32string &folded_code)
{
    QStringList entries;
    for (int number = 0; number < lines.size(); ++number) {
        const std::u32string text = code_points_of(lines[number]);
        if (!visible_code_positions(tp::mask_parenthetical_comments(std::u32string_view(text)), folded_code).empty()) {
            entries << QStringLiteral("Line %1: %2").arg(QString::number(number + 1), py::strip(lines[number]));
        }
    }
    QString section = heading + QLatin1Char('\n');
    if (entries.isEmpty()) {
        return section + QStringLiteral("No visible occurrence");
    }
    // Twenty lines at most are shown, and an ellipsis tells that there were more. An entry stands
    // for a line, so a line naming the code twice is listed once.
    section += entries.mid(0, 20).join(QLatin1Char('\n'));
    if (entries.size() > 20) {
        section += QStringLiteral("\n\u2026");
    }
    return section;
}

}  // namespace

QStringList replace_transcript_speaker_code(const QStringList &lines, const QString &old_code, const QString &new_code)
{
    const std::u32string old_folded = simple_folded(old_code);
    const std::u32string replacement = U"[" + code_points_of(new_code) + U"]";
    const size_t width = old_folded.size() + 2;
    QStringList result;
    result.reserve(lines.size());
    for (const QString &line : lines) {
        const std::u32string text = code_points_of(line);
        // The positions come from the masked line but are used to cut the original, which requires
        // the mask to keep every character's place. Codes inside comments are hidden by it and so
        // stay as they were.
        const std::vector<size_t> positions =
            visible_code_positions(tp::mask_parenthetical_comments(std::u32string_view(text)), old_folded);
        if (positions.empty()) {
            result << line;
            continue;
        }
        std::u32string out;
        size_t copied = 0;
        // Copies the text between the codes and puts the new code in place of each. For "[Ann] hi
        // [ANN]" and "Bo", copied goes from 0 to 5 to 14, and the line becomes "[Bo] hi [Bo]".
        for (const size_t position : positions) {
            out.append(text, copied, position - copied);
            out += replacement;
            copied = position + width;
        }
        out.append(text, copied, std::u32string::npos);
        result << qstring_from_code_points(out);
    }
    return result;
}

// Builds an index for one question and drops it. A caller with many questions about a growing
// table does better to keep a CorpusSpeakerCodeIndex and update it.
std::vector<SpeakerCodeIndexEntry> corpus_speaker_code_index(const CorpusTable &table,
                                                             const std::optional<QString> &exclude_file,
                                                             const std::optional<QStringList> &wanted_codes)
{
    CorpusSpeakerCodeIndex index;
    index.update(table);
    return index.entries(exclude_file, wanted_codes);
}

// Must run after the table changes and before entries is asked, as entries looks only at what has
// been read here. A table that merely grew costs the reading of its new segments: after A and B, a
// table of A, B and C reads C alone.
void CorpusSpeakerCodeIndex::update(const CorpusTable &table)
{
    const std::vector<CorpusTable::SegmentPtr> &segments = table.segments();
    const auto same = [](const std::weak_ptr<const CorpusTable::Segment> &known,
                         const CorpusTable::SegmentPtr &segment) {
        // Compares the ownership, not the addresses. A weak pointer keeps its control block, so a
        // new segment placed where a freed one was is not mistaken for it.
        return !known.owner_before(segment) && !segment.owner_before(known);
    };
    // The size is compared first because std::equal reads as many segments of the table as the
    // index knows, and would run past the end of a shorter one.
    const bool extends =
        segments_.size() <= segments.size() && std::equal(segments_.begin(), segments_.end(), segments.begin(), same);
    // A segment removed, replaced or moved among the known ones makes the index start again, since
    // what a single segment added cannot be taken back out of the codes.
    if (!extends) {
        segments_.clear();
        codes_.clear();
        code_of_key_.clear();
        met_ = 0;
    }
    for (size_t position = segments_.size(); position < segments.size(); ++position) {
        read(*segments[position]);
        segments_.push_back(segments[position]);
    }
}

void CorpusSpeakerCodeIndex::read(const CorpusTable::Segment &segment)
{
    // The distinct lists come in the order of their first row, so each code is met here in
    // the order a walk over the rows would meet it.
    for (const QStringList &codes : segment.speaker_lists()) {
        for (const QString &code : codes) {
            if (code.isNull()) {
                continue;
            }
            const QString spelling = py::strip(code);
            if (spelling.isEmpty()) {
                continue;
            }
            const QString key = casefolded(spelling);
            auto found = code_of_key_.find(key);
            if (found == code_of_key_.end()) {
                // The position is noted just before the push, so it is that of the new entry.
                // Positions rather than pointers are kept, as they stay right while codes_ grows.
                found = code_of_key_.insert(key, codes_.size());
                codes_.push_back(Code{key, {}, {}, GrowingNames()});
            }
            Code &entry = codes_[found.value()];
            // A file is entered once per code, with the spelling and order of its first use there;
            // later uses only move the count on.
            if (!entry.files.contains(segment.file_name)) {
                entry.files.insert(segment.file_name);
                entry.carriers.push_back(Carrier{segment.file_name, spelling, met_});
                entry.file_names.append(segment.file_name);
            }
            // Counts every code met, repeats included, so each carrier gets a number of its own
            // that tells which came first in the table.
            ++met_;
        }
    }
}

std::vector<SpeakerCodeIndexEntry> CorpusSpeakerCodeIndex::entries(const std::optional<QString> &exclude_file,
                                                                   const std::optional<QStringList> &wanted_codes) const
{
    std::vector<const Code *> asked;
    if (wanted_codes) {
        QSet<size_t> seen;
        for (const QString &code : *wanted_codes) {
            // Codes that no text carries are left out of the answer, and spellings that differ
            // only in case lead to one entry.
            const auto found = code_of_key_.find(casefolded(code));
            if (found != code_of_key_.end() && !seen.contains(found.value())) {
                seen.insert(found.value());
                asked.push_back(&codes_[found.value()]);
            }
        }
    } else {
        for (const Code &code : codes_) {
            asked.push_back(&code);
        }
    }
    std::vector<std::pair<size_t, SpeakerCodeIndexEntry>> ordered;
    for (const Code *code : asked) {
        // Mostly no carrier is left out: the names listed as they were met are then the
        // entry's, shared rather than listed again for every text asked about.
        if (!exclude_file || !code->files.contains(*exclude_file)) {
            if (!code->carriers.empty()) {
                const Carrier &first = code->carriers.front();
                ordered.emplace_back(first.order,
                                     SpeakerCodeIndexEntry{code->key, first.spelling, code->file_names.names()});
            }
            continue;
        }
        // Without the excluded file, the first of the remaining carriers decides the spelling and
        // the place. With "Ann" from file a at 0 and "ANN" from file b at 7, excluding a gives
        // "ANN" at 7.
        const Carrier *first = nullptr;
        QStringList files;
        for (const Carrier &carrier : code->carriers) {
            if (exclude_file && carrier.file_name == *exclude_file) {
                continue;
            }
            if (first == nullptr) {
                first = &carrier;
            }
            files << carrier.file_name;
        }
        // A code carried by the excluded file alone gives no entry, as if that file were not in
        // the corpus.
        if (first != nullptr) {
            ordered.emplace_back(first->order, SpeakerCodeIndexEntry{code->key, first->spelling, ListedNames(files)});
        }
    }
    // Wanted codes come in the caller's order, and excluding a file can move an entry back, so the
    // order has to be restored. The numbers differ between entries, so there are no ties.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<SpeakerCodeIndexEntry> index;
    index.reserve(ordered.size());
    for (auto &[order, entry] : ordered) {
        index.push_back(std::move(entry));
    }
    return index;
}

QString speaker_code_occurrence_report(const CorpusTable &table, const QString &code, const QStringList &existing_files,
                                       const QStringList &candidate_lines, const QString &candidate_name)
{
    // Folded as in replace_transcript_speaker_code, so within a line the report finds the same
    // spellings that a replacement would change.
    const std::u32string folded_code = simple_folded(code);
    QStringList sections;
    for (const QString &file_name : existing_files) {
        sections << occurrence_section(QStringLiteral("Existing text \u2014 ") + file_name,
                                       table.corpus_text(file_name).split(QLatin1Char('\n')), folded_code);
    }
    sections << occurrence_section(QStringLiteral("Incoming text \u2014 ") + candidate_name, candidate_lines,
                                   folded_code);
    return sections.join(QStringLiteral("\n\n"));
}

ImportSummary import_summary(const std::vector<ImportOutcome> &outcomes, bool force)
{
    ImportSummary summary;
    QStringList imported;
    QStringList skipped;
    QStringList problems;
    const ImportOutcome *first_problem = nullptr;
    const QString separator = QStringLiteral(" \u2014 ");
    for (const ImportOutcome &outcome : outcomes) {
        if (outcome.state == QLatin1String("imported")) {
            imported << outcome.name;
        } else if (outcome.state == QLatin1String("skipped")) {
            skipped << outcome.name + separator + outcome.detail;
        } else if (outcome.state == QLatin1String("problem")) {
            problems << outcome.name + separator + outcome.detail;
            // Points into the caller's list, which stays unchanged during the call. The first
            // problem is the one a notice tells about.
            if (first_problem == nullptr) {
                first_problem = &outcome;
            }
        }
    }
    summary.has_problems = first_problem != nullptr;
    // With no outcomes there is nothing to tell, so the summary keeps its default kind even when
    // one is forced.
    if (outcomes.empty()) {
        return summary;
    }
    // Unless a full summary is asked for, texts imported or skipped are passed over in silence,
    // and only a problem brings a notice.
    if (!force) {
        if (first_problem != nullptr) {
            summary.kind = ImportSummary::Kind::Notice;
            summary.notice = QStringLiteral("The file ") + first_problem->name +
                             QStringLiteral(" could not be imported:\n") + first_problem->detail;
        }
        return summary;
    }
    QStringList sections;
    const auto add_section = [&sections](const QString &heading, const QStringList &lines) {
        if (!lines.isEmpty()) {
            sections << heading + lines.join(QLatin1Char('\n'));
        }
    };
    add_section(QStringLiteral("Imported:\n"), imported);
    add_section(QStringLiteral("Skipped:\n"), skipped);
    add_section(QStringLiteral("Problems:\n"), problems);
    summary.kind = ImportSummary::Kind::Summary;
    // The statement gives all three counts, zeros included, while the details leave out the
    // heading of a list that is empty.
    summary.statement =
        QStringLiteral("Imported: %1    Skipped: %2    Problems: %3")
            .arg(QString::number(imported.size()), QString::number(skipped.size()), QString::number(problems.size()));
    summary.details = sections.join(QStringLiteral("\n\n"));
    return summary;
}

}  // namespace veldran::corpus_import
