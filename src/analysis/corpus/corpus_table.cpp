/*
 * Stores transcript lines as immutable runs of rows and rebuilds each row on demand from compact
 * columns. Lines enter either as finished records or as plain lines whose speaker codes are looked
 * up in a comment-masked copy; both ways gather columns that the segment constructor packs. A cell
 * read first finds the segment by its starting row, then reads inside it. Edits assemble a new
 * list of segment pointers, so older tables stay valid and untouched segments are shared. The
 * searchable form of a text is kept on its segment.
 */
#include "analysis/corpus/corpus_table.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_processing_cancel.h"
#include "base/code_point_text.h"
#include "base/python_text.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace veldran {

namespace {

// Null codes and null texts are compared as such: "no code yet" is not the empty code.
bool same_line(const QString &a, const QString &b) { return a.isNull() == b.isNull() && a == b; }

bool same_neighbour(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two absent neighbours are equal and an absent one differs from a present one; the strings
    // are read only when both are there.
    return a.has_value() == b.has_value() && (!a || same_line(*a, *b));
}

// Order counts: [A, B] and [B, A] differ. Lists that begin at the same address share their data
// through Qt's implicit sharing, so their codes need no comparing.
bool same_codes(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Rows of one turn usually share one list.
    if (a.isEmpty() || a.constBegin() == b.constBegin()) {
        return true;
    }
    for (int i = 0; i < a.size(); ++i) {
        if (!same_line(a.at(i), b.at(i))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool operator==(const CorpusRow &a, const CorpusRow &b)
{
    // QString's own comparison takes a null string as equal to an empty one, so the null state of
    // the current line is compared separately to keep a missing line apart from an empty one.
    return a.file_name == b.file_name && a.line_number == b.line_number && same_codes(a.speaker_name, b.speaker_name) &&
           a.pre_line == b.pre_line && a.current_line == b.current_line &&
           a.current_line.isNull() == b.current_line.isNull() && a.next_line == b.next_line;
}

const QStringList &CorpusTable::column_names()
{
    static const QStringList names{QStringLiteral("file_name"),    QStringLiteral("line_number"),
                                   QStringLiteral("speaker_name"), QStringLiteral("pre_line"),
                                   QStringLiteral("current_line"), QStringLiteral("next_line")};
    return names;
}

CorpusTable::CorpusTable(std::vector<SegmentPtr> segments)
{
    segments_.reserve(segments.size());
    segment_starts_.reserve(segments.size());
    for (auto &segment : segments) {
        // Null and empty segments are dropped, so the starting rows rise strictly. Segments of 3,
        // 0 and 2 rows give the starts 0 and 3 and a row count of 5.
        if (!segment || segment->size() == 0) {
            continue;
        }
        segment_starts_.push_back(row_count_);
        row_count_ += segment->size();
        segments_.push_back(std::move(segment));
    }
}

CorpusTable CorpusTable::from_segments(std::vector<SegmentPtr> segments) { return CorpusTable(std::move(segments)); }

// Begins a new segment wherever the file name differs from the row before. A name that comes back
// later gets another segment, so the names A, A, B, A give three segments and the row order is
// kept.
CorpusTable CorpusTable::from_rows(const std::vector<CorpusRow> &rows)
{
    std::vector<SegmentPtr> segments;
    SegmentColumns columns;
    // Points at a name inside `rows`. Null means that no run has begun, so the first flush adds
    // nothing and an empty input gives an empty table.
    const QString *name = nullptr;
    const auto flush = [&]() {
        if (name != nullptr) {
            segments.push_back(std::make_shared<const Segment>(*name, columns));
            columns = SegmentColumns();
        }
    };
    for (const CorpusRow &row : rows) {
        if (name == nullptr || *name != row.file_name) {
            flush();
            name = &row.file_name;
        }
        columns.line_number.push_back(row.line_number);
        columns.speaker_name.push_back(row.speaker_name);
        columns.pre_line.push_back(row.pre_line);
        columns.current_line.push_back(row.current_line);
        columns.next_line.push_back(row.next_line);
    }
    // The last run has no following change of name to close it.
    flush();
    return CorpusTable(std::move(segments));
}

namespace {

// Tells the lists of codes apart, null codes included, for finding a list among many.
QString codes_key(const QStringList &codes)
{
    QString key;
    for (const QString &code : codes) {
        // The length in front of each code keeps codes that contain ':' or ';' from running
        // together: the list of AB and a null code gives "2:AB;-;", while the single code "A;B"
        // gives "3:A;B;".
        key += code.isNull() ? QStringLiteral("-") : QString::number(code.size()) + QLatin1Char(':') + code;
        key += QLatin1Char(';');
    }
    return key;
}

const PackedOffsetsPtr &no_line_starts()
{
    // Shared by segments without rows, so that `line_starts_` is not null there either and
    // memory_bytes() can dereference it.
    static const PackedOffsetsPtr empty = std::make_shared<const PackedNumbers>();
    return empty;
}

}  // namespace

CorpusTable::Segment::Segment() : line_starts_(no_line_starts()) {}

CorpusTable::Segment::Segment(QString name, const SegmentColumns &columns)
    : file_name(std::move(name)), rows_(columns.current_line.size()), line_starts_(no_line_starts())
{
    // The row count comes from the current lines and the loops below index the other columns by
    // it, so a shorter column would be read past its end.
    if (columns.line_number.size() != rows_ || columns.speaker_name.size() != rows_ ||
        columns.pre_line.size() != rows_ || columns.next_line.size() != rows_) {
        throw std::invalid_argument("corpus segment columns of different lengths");
    }
    if (rows_ == 0) {
        return;
    }
    // One line feed stands between lines: "ab", an empty line and "cde" give the starts 0, 3 and
    // 4. A row ends one before the next start, so the middle line runs from 3 to 3.
    auto [text, starts] = join_corpus_lines(columns.current_line);
    text_ = std::move(text);
    line_starts_ = std::make_shared<const PackedNumbers>(starts);

    first_line_number_ = columns.line_number.front();
    // The numbers are stored only if they do not count up by one from the first: 5, 6, 7 leave
    // `line_numbers_` empty, while 5, 6, 9 store the whole column, as 9 - 5 is 4 and not 2.
    // Unsigned subtraction wraps where signed subtraction could overflow.
    for (size_t i = 0; i < rows_; ++i) {
        if (static_cast<uint64_t>(columns.line_number[i]) - static_cast<uint64_t>(first_line_number_) != i) {
            line_numbers_ = columns.line_number;
            break;
        }
    }

    speaker_numbers_.reserve(rows_);
    // Filled only once there are more than 16 distinct lists; up to then a direct scan finds a
    // repeat without building key strings.
    QHash<QString, uint32_t> list_of;
    // The number of the list the row before used. It is 0 before any list exists, which is why it
    // is checked against the list count before it is used as an index.
    uint32_t last = 0;
    constexpr size_t scanned = 16;
    for (const QStringList &codes : columns.speaker_name) {
        // A turn runs over several lines, so the list before is the likeliest.
        if (last >= speaker_lists_.size() || !same_codes(speaker_lists_[last], codes)) {
            bool found = false;
            if (speaker_lists_.size() <= scanned) {
                for (size_t k = 0; k < speaker_lists_.size() && !found; ++k) {
                    if (same_codes(speaker_lists_[k], codes)) {
                        last = static_cast<uint32_t>(k);
                        found = true;
                    }
                }
            } else {
                const auto at = list_of.constFind(codes_key(codes));
                if (at != list_of.constEnd()) {
                    last = at.value();
                    found = true;
                }
            }
            if (!found) {
                last = static_cast<uint32_t>(speaker_lists_.size());
                speaker_lists_.push_back(codes);
                if (speaker_lists_.size() > scanned) {
                    // The 17th distinct list moves the search over to the hash, so the lists
                    // gathered so far are entered along with it. After that each new list is added
                    // alone.
                    if (list_of.isEmpty()) {
                        for (size_t k = 0; k < speaker_lists_.size(); ++k) {
                            list_of.insert(codes_key(speaker_lists_[k]), static_cast<uint32_t>(k));
                        }
                    } else {
                        list_of.insert(codes_key(codes), last);
                    }
                }
            }
        }
        speaker_numbers_.push_back(last);
    }
    speaker_numbers_.shrink_to_fit();
    speaker_lists_.shrink_to_fit();

    // Only exceptions are recorded: a neighbour that equals the adjoining row's line is left out
    // and read from that row later. Rows are visited in ascending order, which the binary searches
    // of the readers depend on.
    for (size_t i = 0; i < rows_; ++i) {
        const QString &line = columns.current_line[i];
        // The joined text holds a missing line as an empty one, so the difference has to be noted
        // here.
        if (line.isNull()) {
            missing_rows_.push_back(static_cast<uint32_t>(i));
        }
        // The first row is expected to have no previous line. If it does hold one, or if a later
        // row holds none, that is an exception and is stored, even when what is stored is an
        // absent line.
        const std::optional<QString> before =
            i > 0 ? std::optional<QString>(columns.current_line[i - 1]) : std::nullopt;
        if (!same_neighbour(columns.pre_line[i], before)) {
            pre_lines_.push_back(Neighbour{static_cast<uint32_t>(i), columns.pre_line[i]});
        }
        const std::optional<QString> after =
            i + 1 < rows_ ? std::optional<QString>(columns.current_line[i + 1]) : std::nullopt;
        if (!same_neighbour(columns.next_line[i], after)) {
            next_lines_.push_back(Neighbour{static_cast<uint32_t>(i), columns.next_line[i]});
        }
    }
    missing_rows_.shrink_to_fit();
    pre_lines_.shrink_to_fit();
    next_lines_.shrink_to_fit();
}

// A null pointer means that nothing was recorded for the row; a pointer to an empty optional means
// that the row was recorded as having no neighbour. Callers must keep the two apart.
const std::optional<QString> *CorpusTable::Segment::find_neighbour(const std::vector<Neighbour> &list, size_t row)
{
    const auto at = std::lower_bound(list.begin(), list.end(), row,
                                     [](const Neighbour &entry, size_t wanted) { return entry.row < wanted; });
    return at != list.end() && at->row == row ? &at->line : nullptr;
}

QString CorpusTable::Segment::current_line(size_t row) const
{
    // Has to come before the offsets are used, because they show a missing line as an empty
    // stretch of text.
    if (!missing_rows_.empty() &&
        std::binary_search(missing_rows_.begin(), missing_rows_.end(), static_cast<uint32_t>(row))) {
        return QString();
    }
    const size_t start = line_start(row);
    const size_t end = line_end(row);
    // An empty line comes back as a non-null string, since null stands for a missing line.
    if (end == start) {
        return QStringLiteral("");
    }
    return text_.to_qstring(start, end - start);
}

std::optional<QString> CorpusTable::Segment::pre_line(size_t row) const
{
    // A recorded exception wins, even one that says there is no line. Without one the row before
    // is read, and row 0 has none.
    if (const std::optional<QString> *held = find_neighbour(pre_lines_, row)) {
        return *held;
    }
    return row > 0 ? std::optional<QString>(current_line(row - 1)) : std::nullopt;
}

std::optional<QString> CorpusTable::Segment::next_line(size_t row) const
{
    if (const std::optional<QString> *held = find_neighbour(next_lines_, row)) {
        return *held;
    }
    // Adding to `row` avoids `rows_ - 1`, which would wrap in a segment without rows.
    return row + 1 < rows_ ? std::optional<QString>(current_line(row + 1)) : std::nullopt;
}

std::vector<QString> CorpusTable::Segment::current_lines(size_t begin, size_t end) const
{
    // An end past the last row is cut to the row count. A `begin` at or past the end gives an
    // empty result, and the test in reserve() keeps the unsigned difference from wrapping.
    end = std::min(end, rows_);
    std::vector<QString> lines;
    lines.reserve(end > begin ? end - begin : 0);
    for (size_t row = begin; row < end; ++row) {
        lines.push_back(current_line(row));
    }
    return lines;
}

std::vector<int64_t> CorpusTable::Segment::line_numbers(size_t begin, size_t end) const
{
    end = std::min(end, rows_);
    std::vector<int64_t> numbers;
    numbers.reserve(end > begin ? end - begin : 0);
    for (size_t row = begin; row < end; ++row) {
        numbers.push_back(line_number(row));
    }
    return numbers;
}

size_t CorpusTable::Segment::memory_bytes() const
{
    // Capacities are counted instead of sizes, since reserved but unused room takes memory too.
    size_t bytes = sizeof(Segment) + text_.memory_bytes() + line_starts_->memory_bytes() +
                   line_numbers_.capacity() * sizeof(qint64) + speaker_numbers_.memory_bytes() +
                   speaker_lists_.capacity() * sizeof(QStringList) + missing_rows_.capacity() * sizeof(uint32_t) +
                   (pre_lines_.capacity() + next_lines_.capacity()) * sizeof(Neighbour);
    for (const auto *list : {&pre_lines_, &next_lines_}) {
        for (const Neighbour &entry : *list) {
            bytes += entry.line ? static_cast<size_t>(entry.line->capacity()) * 2 : 0;
        }
    }
    // Looks only at a form that is already kept; calling text_form() would build one just to
    // measure it.
    if (const CorpusTextFormPtr form = text_form_slot.peek()) {
        bytes += sizeof(CorpusTextForm) + form->memory_bytes();
    }
    return bytes;
}

CorpusTextFormPtr CorpusTable::Segment::text_form() const
{
    // The slot is filled from a const method, so a segment held as constant can still gain its
    // form on first use.
    return text_form_slot.get([this] { return make_corpus_text_form(text_, line_starts_); });
}

std::pair<const CorpusTable::Segment *, size_t> CorpusTable::locate(size_t row) const
{
    // upper_bound finds the first segment that starts after the row, so the one before it holds
    // the row. With the starts 0 and 3, row 2 is offset 2 of segment 0 and row 3 is offset 0 of
    // segment 1. The caller must pass a row below the row count, as an empty table has no segment
    // to step back to.
    Q_ASSERT(row < row_count_);
    const auto after = std::upper_bound(segment_starts_.begin(), segment_starts_.end(), row);
    const size_t index = static_cast<size_t>(after - segment_starts_.begin()) - 1;
    return {segments_[index].get(), row - segment_starts_[index]};
}

// The reference points into the segment, so it is valid only while a table or another holder keeps
// that segment.
const QString &CorpusTable::file_name(size_t row) const { return locate(row).first->file_name; }

qint64 CorpusTable::line_number(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->line_number(offset);
}

const QStringList &CorpusTable::speaker_name(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->speaker_name(offset);
}

std::optional<QString> CorpusTable::pre_line(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->pre_line(offset);
}

QString CorpusTable::current_line(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->current_line(offset);
}

std::optional<QString> CorpusTable::next_line(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->next_line(offset);
}

CorpusRow CorpusTable::row(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return CorpusRow{segment->file_name,        segment->line_number(offset),  segment->speaker_name(offset),
                     segment->pre_line(offset), segment->current_line(offset), segment->next_line(offset)};
}

std::vector<CorpusRow> CorpusTable::rows() const
{
    std::vector<CorpusRow> result;
    result.reserve(row_count_);
    // Walking the segments spares the binary search that row() makes for each row.
    for (const SegmentPtr &segment : segments_) {
        for (size_t i = 0; i < segment->size(); ++i) {
            result.push_back(CorpusRow{segment->file_name, segment->line_number(i), segment->speaker_name(i),
                                       segment->pre_line(i), segment->current_line(i), segment->next_line(i)});
        }
    }
    return result;
}

QStringList CorpusTable::file_names() const
{
    QStringList names;
    // A text can own several segments, so the set filters out repeats while the list keeps the
    // order.
    QSet<QString> seen;
    for (const SegmentPtr &segment : segments_) {
        if (!seen.contains(segment->file_name)) {
            seen.insert(segment->file_name);
            names.append(segment->file_name);
        }
    }
    return names;
}

bool CorpusTable::contains_text(const QString &file_name) const
{
    return std::any_of(segments_.begin(), segments_.end(),
                       [&](const SegmentPtr &segment) { return segment->file_name == file_name; });
}

size_t CorpusTable::text_row_count(const QString &file_name) const
{
    size_t count = 0;
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name == file_name) {
            count += segment->size();
        }
    }
    return count;
}

QString CorpusTable::corpus_text(const QString &file_name) const
{
    qsizetype length = 0;
    size_t pieces = 0;
    const Segment *last = nullptr;
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name == file_name) {
            // The extra one is for the line feed between segments. The sum only sizes the
            // reservation, so the feed counted after the last segment does not show in the text.
            length += static_cast<qsizetype>(segment->text().size()) + 1;
            ++pieces;
            last = segment.get();
        }
    }
    QString text;
    if (pieces == 0) {
        return text;
    }
    // Nearly every text is one segment, whose decoded form is the text: joined, it would
    // be copied once more at the size of the whole transcript.
    if (pieces == 1) {
        return last->text().to_qstring();
    }
    text.reserve(static_cast<int>(length));
    // A flag is needed because testing for empty text would not do: a first segment of one empty
    // line adds no characters but must still be followed by a feed, or the later offsets would
    // shift.
    bool first = true;
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name != file_name) {
            continue;
        }
        if (!first) {
            text.append(QLatin1Char('\n'));
        }
        first = false;
        text.append(segment->text().to_qstring());
    }
    return text;
}

QStringList CorpusTable::speaker_codes() const
{
    QStringList codes;
    QSet<QString> seen;
    for (const SegmentPtr &segment : segments_) {
        // The distinct lists in order of first use give the codes in order of first use.
        for (const QStringList &value : segment->speaker_lists()) {
            for (const QString &code : value) {
                // Stripping serves only to test for blank codes. The code is compared and kept
                // with its white space, so "A" and "A " are two codes.
                if (code.isNull() || seen.contains(code) || py::strip(code).isEmpty()) {
                    continue;
                }
                seen.insert(code);
                codes.append(code);
            }
        }
    }
    return codes;
}

CorpusTable CorpusTable::appended(const CorpusTable &text_rows) const
{
    // Only pointers are copied. New rows of a text that is already in the table become further
    // segments at the end and are not merged with the earlier ones.
    std::vector<SegmentPtr> segments = segments_;
    segments.insert(segments.end(), text_rows.segments_.begin(), text_rows.segments_.end());
    return CorpusTable(std::move(segments));
}

QString corpus_text_not_found_message(const QString &file_name)
{
    return QStringLiteral("Corpus text \u201C") + file_name + QStringLiteral("\u201D was not found.");
}

CorpusTable CorpusTable::with_text_replaced(const QString &file_name, const CorpusTable &text_rows) const
{
    // Starts one past the last index, so it still has that value after the loop if the name was
    // not found.
    size_t first = segments_.size();
    size_t last = 0;
    for (size_t i = 0; i < segments_.size(); ++i) {
        if (segments_[i]->file_name == file_name) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first == segments_.size()) {
        throw CorpusTextNotFoundError(corpus_text_not_found_message(file_name).toStdString());
    }
    // Everything from the first to the last segment of the name goes, segments of other texts
    // between them included: replacing A by X in A, B, A, C gives X, C. An empty replacement just
    // removes the block.
    std::vector<SegmentPtr> segments(segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(first));
    segments.insert(segments.end(), text_rows.segments_.begin(), text_rows.segments_.end());
    segments.insert(segments.end(), segments_.begin() + static_cast<std::ptrdiff_t>(last) + 1, segments_.end());
    return CorpusTable(std::move(segments));
}

CorpusTable CorpusTable::with_text_renamed(const QString &old_name, const QString &new_name) const
{
    std::vector<SegmentPtr> segments;
    segments.reserve(segments_.size());
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name == old_name) {
            // Other tables may hold this segment, so the name is changed on a copy. A name without
            // rows is no error here, unlike in with_text_replaced(): the new table then shares all
            // the segments.
            auto renamed = std::make_shared<Segment>(*segment);
            renamed->file_name = new_name;
            // Only the name changed, so the text form still fits.
            renamed->text_form_slot.set(segment->text_form_slot.peek());
            segments.push_back(std::move(renamed));
        } else {
            segments.push_back(segment);
        }
    }
    return CorpusTable(std::move(segments));
}

CorpusTable CorpusTable::without_texts(const QSet<QString> &file_names) const
{
    std::vector<SegmentPtr> segments;
    segments.reserve(segments_.size());
    for (const SegmentPtr &segment : segments_) {
        if (!file_names.contains(segment->file_name)) {
            segments.push_back(segment);
        }
    }
    return CorpusTable(std::move(segments));
}

CorpusTablePtr empty_corpus_table()
{
    // A local static is initialised once, even when several threads make the first call together.
    static const CorpusTablePtr table = std::make_shared<const CorpusTable>();
    return table;
}

namespace {

QString code_text(const std::u32string &code) { return qstring_from_code_points(code); }

// The rows of the lines, given their comment-masked text.
template <typename CheckCancelled>
CorpusTable rows_of_masked(const QString &file_name, const QStringList &lines, std::u32string_view masked,
                           const CheckCancelled &check_cancelled, const ProgressSpan &progress)
{
    const QStringList own_lines = lines;
    CorpusTable::SegmentColumns columns;
    const size_t count = static_cast<size_t>(own_lines.size());
    columns.line_number.reserve(count);
    columns.speaker_name.reserve(count);
    columns.pre_line.reserve(count);
    columns.current_line.reserve(count);
    columns.next_line.reserve(count);

    // Masking the whole text takes about half the time, the lines a quarter and the segment
    // made of them the rest.
    const ProgressSpan line_progress = progress.part(0.5, 0.75);
    // Lines before the first code get a list holding one null code, not an empty list.
    QStringList carried{QString()};
    // A transcript names a few speakers on most of its lines: a line of one code shares the
    // list of every other line of that code rather than holding a list and a string of
    // its own until the segment keeps the distinct lists.
    std::unordered_map<std::u32string, QStringList> single_codes;
    // Where the current line begins in `masked`, which is walked once, in step with the lines.
    size_t piece_start = 0;
    for (int i = 0; i < own_lines.size(); ++i) {
        if (i % 256 == 0) {
            check_cancelled();
            line_progress.report(i, own_lines.size());
        }
        const QString &line = own_lines.at(i);
        // Masking keeps line feeds where they were; a line that itself holds line feeds
        // spans that many more of them, so the lines stay aligned with their masked form.
        const size_t feeds = static_cast<size_t>(line.count(QLatin1Char('\n')));
        size_t piece_end = piece_start;
        // Passes the line feeds inside the line and stops at the one that ends it. If the line is
        // "a", a feed and "b", and the next line is "c", `feeds` is 1: the feed at position 1 is
        // counted, the feed at 3 ends the piece and the next line begins at 4.
        for (size_t seen = 0;; ++piece_end) {
            if (piece_end >= masked.size()) {
                piece_end = masked.size();
                break;
            }
            if (masked[piece_end] == U'\n' && seen++ == feeds) {
                break;
            }
        }
        const std::vector<std::u32string> found = text_processing::find_speaker_codes(
            std::u32string_view(masked).substr(piece_start, piece_end - piece_start));
        QStringList codes;
        if (found.size() == 1) {
            const auto known = single_codes.find(found.front());
            codes = known != single_codes.end()
                        ? known->second
                        : single_codes.emplace(found.front(), QStringList{code_text(found.front())}).first->second;
        } else {
            for (const std::u32string &code : found) {
                codes.append(code_text(code));
            }
        }
        // Steps over the feed that ended the piece. The last line has none, so the position is
        // held at the length, the largest one that substr() accepts without throwing.
        piece_start = std::min(masked.size(), piece_end + 1);
        if (!codes.isEmpty()) {
            // Only the last code carries on: after a line with A and B, the lines without a code
            // get B alone until another code is found.
            carried = QStringList{codes.last()};
            columns.speaker_name.push_back(codes);
        } else {
            columns.speaker_name.push_back(carried);
        }
        columns.line_number.push_back(i + 1);
        columns.pre_line.push_back(i > 0 ? std::optional<QString>(own_lines.at(i - 1)) : std::nullopt);
        columns.current_line.push_back(line);
        columns.next_line.push_back(i + 1 < own_lines.size() ? std::optional<QString>(own_lines.at(i + 1))
                                                             : std::nullopt);
    }
    line_progress.report(own_lines.size(), own_lines.size());
    auto segment = std::make_shared<const CorpusTable::Segment>(file_name, columns);
    // Made now, while the text is at hand, so the first search after an import finds it.
    segment->text_form();
    return CorpusTable::from_segments(std::vector<CorpusTable::SegmentPtr>{std::move(segment)});
}

}  // namespace

CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines, const CancelEvent *cancel_event)
{
    return build_corpus_rows(file_name, lines, cancel_event, CancelCallback());
}

CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines, const CancelEvent *cancel_event,
                              const CancelCallback &cancel_requested, ProgressSpan progress)
{
    const auto check_cancelled = [&]() {
        text_processing::_check_cancelled(cancel_event);
        // An empty callback is skipped, as calling one would throw. A request by callback raises
        // the same exception type as a set event, so callers have one kind to handle.
        if (cancel_requested && cancel_requested()) {
            throw text_processing::TextProcessingCancelled();
        }
    };

    check_cancelled();
    // One pass over the whole text, so a comment that runs over several lines hides the
    // codes of every line it covers.
    const std::u32string masked = comment_masked_lines(lines, cancel_event);
    return rows_of_masked(file_name, lines, masked, check_cancelled, progress);
}

std::u32string comment_masked_lines(const QStringList &lines, const CancelEvent *cancel_event)
{
    // Decoded line by line into one text, which is masked where it stands: the text is held
    // once, not also joined in UTF-16 and then copied to be masked.
    size_t units = lines.isEmpty() ? 0 : static_cast<size_t>(lines.size()) - 1;
    for (const QString &line : lines) {
        units += static_cast<size_t>(line.size());
    }
    std::u32string text;
    // The feeds between lines plus the UTF-16 units of the lines, for example 1 + 5 = 6 for "ab"
    // and "cde". A code point takes one or two units, so this is an upper bound and the text need
    // not grow while it is filled.
    text.reserve(units);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text.push_back(U'\n');
        }
        append_code_points(text, lines.at(i));
    }
    return text_processing::mask_parenthetical_comments(std::move(text), cancel_event);
}

// `masked` must be made from these same `lines`. The pieces are cut out of it by counting line
// feeds alone, so a different text would put codes on the wrong rows without any error.
CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines, std::u32string_view masked,
                              const CancelEvent *cancel_event)
{
    const auto check_cancelled = [cancel_event]() { text_processing::_check_cancelled(cancel_event); };
    check_cancelled();
    return rows_of_masked(file_name, lines, masked, check_cancelled, ProgressSpan());
}

}  // namespace veldran
