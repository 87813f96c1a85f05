/*
 * Holds the helpers between raw counts and what a word list shows: folding, the number filter, the
 * grouping of table rows by file, the statistics and the display cells. A CountSummary becomes
 * figures, and these, set against a corpus baseline, become named properties. Sorted entries
 * become rows or a sidebar slice, both read through the entries' pointers, so the units behind a
 * SortedCounts must still be alive. Only the row builder polls for a cancel; the other helpers run
 * to their end.
 */
#include "analysis/word_list/word_list_internal.h"

#include "base/python_number.h"
#include "base/unicode.h"

#include <algorithm>

namespace veldran::word_list_analysis {

void add_counts(CountMap &into, const CountMap &from)
{
    // Makes room for the case where the two maps share no unit, so the loop need not regrow the
    // map.
    into.reserve(into.size() + from.size());
    for (const auto &entry : from) {
        into[entry.first] += entry.second;
    }
}

std::int64_t total_of(const CountMap &counts)
{
    std::int64_t total = 0;
    for (const auto &entry : counts) {
        total += entry.second;
    }
    return total;
}

std::vector<std::pair<QString, QVariant>> ScopeStatistics::entries() const
{
    // The casts to qlonglong are needed because std::int64_t is plain long on some platforms, a
    // type for which QVariant has no unambiguous constructor.
    return {
        {QStringLiteral("words"), QVariant(static_cast<qlonglong>(words))},
        {QStringLiteral("unique"), QVariant(static_cast<qlonglong>(unique))},
        {QStringLiteral("files"), QVariant(static_cast<qlonglong>(files))},
        {QStringLiteral("speakers"), QVariant(static_cast<qlonglong>(speakers))},
        {QStringLiteral("average_length"), QVariant(average_length)},
        {QStringLiteral("hapax_count"), QVariant(static_cast<qlonglong>(hapax_count))},
        {QStringLiteral("words_per_text"), QVariant(words_per_text)},
        {QStringLiteral("words_per_speaker"), QVariant(words_per_speaker)},
        {QStringLiteral("hapax_percentage"), QVariant(hapax_percentage)},
        {QStringLiteral("diversity_percentage"), QVariant(diversity_percentage)},
        {QStringLiteral("corpus_share_percentage"), QVariant(corpus_share_percentage)},
        {QStringLiteral("vocabulary_coverage_percentage"), QVariant(vocabulary_coverage_percentage)},
    };
}

const QString &unit_heading(int ngram_size) { return ngram_size == 1 ? WORD_HEADING : SEQUENCE_HEADING; }

namespace detail {

Unit fold(std::u32string_view unit) { return unicode::casefold(unit); }

// A cheap test that may answer true needlessly but must not answer false wrongly. ASCII outside A
// to Z folds to itself, so "word-2" gives false; "é" gives true though folding leaves it alone. A
// caller that needs certainty compares the folded form afterwards.
bool fold_may_change(const Unit &unit)
{
    for (const char32_t c : unit) {
        if (c >= 0x80 || (c >= U'A' && c <= U'Z')) {
            return true;
        }
    }
    return false;
}

QString to_qstring(std::u32string_view text) { return qstring_from_code_points(text); }

QString fold(const QString &text) { return to_qstring(unicode::casefold(code_points_of(text))); }

// Maps a scan onto 1 to 70 percent, leaving the rest of the bar to later work. Position 0 gives 1
// and position equal to total gives 70; 50 of 100 gives a share of 34.5, which rounds to the even
// 34 and returns 35. The total must be above zero.
int scan_progress(std::int64_t position, std::int64_t total)
{
    const double share = static_cast<double>(position) * 69.0 / static_cast<double>(total);
    return 1 + static_cast<int>(py::round_half_even(share));
}

// Words without a digit always pass. With include_numbers off, "2024" is dropped while "covid19"
// stays, because a letter beside the digit puts the word under include_alphanumeric instead.
// "3.14" has no letter and so counts as a number.
bool dropped_by_number_filter(std::u32string_view word, bool include_numbers, bool include_alphanumeric)
{
    if (include_numbers && include_alphanumeric) {
        return false;
    }
    const bool contains_digit = std::any_of(word.begin(), word.end(), [](char32_t c) { return unicode::is_digit(c); });
    if (!contains_digit) {
        return false;
    }
    const bool contains_letter =
        std::any_of(word.begin(), word.end(), [](char32_t c) { return unicode::is_letter(c); });
    return contains_letter ? !include_alphanumeric : !include_numbers;
}

// Names that differ only in case collapse into one entry, so a lookup must fold its name in the
// same way.
QSet<QString> folded_speaker_set(const QStringList &names)
{
    QSet<QString> folded;
    for (const QString &name : names) {
        folded.insert(fold(name));
    }
    return folded;
}

// Files come out in the order of their first segment, even when their segments are not adjacent:
// segments of a, b, a give a with two runs, then b with one. A null filter admits every file, an
// empty set none. The runs hold raw segment pointers, so the table must outlive the result.
std::vector<FileRows> group_rows_by_file(const CorpusTable &table, const QSet<QString> *only_files)
{
    std::vector<FileRows> files;
    OrderedMap<QString, size_t> position;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        if (only_files != nullptr && !only_files->contains(segment->file_name)) {
            continue;
        }
        // files.size() is the index the file gets if it is new, since the push follows at once.
        // For a known file the stored index stays as it was.
        auto found = position.try_emplace(segment->file_name, files.size());
        if (found.second) {
            files.push_back(FileRows{segment->file_name, {}, 0});
        }
        FileRows &file = files[found.first->second];
        file.runs.push_back(RowRun{segment.get(), 0, segment->size()});
        file.row_count += segment->size();
    }
    return files;
}

// Applies the same filter rule as group_rows_by_file, so both agree on the number of rows for a
// given filter.
size_t count_rows(const CorpusTable &table, const QSet<QString> *only_files)
{
    if (only_files == nullptr) {
        return table.row_count();
    }
    size_t rows = 0;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        if (only_files->contains(segment->file_name)) {
            rows += segment->size();
        }
    }
    return rows;
}

TranscriptText transcript_text(const FileRows &rows)
{
    // The segment's own text form covers all its rows, so it can stand in only when the file is
    // one run over a whole segment. A partial run or a second run has to be joined line by line
    // below.
    if (rows.runs.size() == 1 && rows.runs.front().begin == 0 &&
        rows.runs.front().end == rows.runs.front().segment->size()) {
        CorpusTextFormPtr form = rows.runs.front().segment->text_form();
        CodePointText text = form->text;
        return TranscriptText{std::move(text),
                              form->line_start_array()};
    }
    std::vector<QString> lines;
    lines.reserve(rows.row_count);
    for (const RowRun &run : rows.runs) {
        const std::vector<QString> run_lines = run.segment->current_lines(run.begin, run.end);
        lines.insert(lines.end(), run_lines.begin(), run_lines.end());
    }
    // The joined text and its line starts come from one call, so the offsets match this text.
    auto [text, line_starts] = join_corpus_lines(lines);
    return TranscriptText{std::move(text),
                          std::make_shared<const std::vector<std::uint32_t>>(std::move(line_starts))};
}

std::optional<QSet<QString>> file_filter(const std::optional<QStringList> &file_names)
{
    // An empty list means no filter, just like a missing one. Passed on as an empty set it would
    // exclude every file, since the row helpers treat only a null filter as "all files".
    if (!file_names || file_names->isEmpty()) {
        return std::nullopt;
    }
    return QSet<QString>(file_names->begin(), file_names->end());
}

// The address test comes first because the sort points folded at the unit itself when folding
// changed nothing, which spares the comparison of the strings.
WordListCell unit_cell(const Unit &unit, const Unit &folded)
{
    const QString text = to_qstring(unit);
    // A unit that folding leaves alone shares its text with its sort value.
    return WordListCell{text, QVariant(&unit == &folded || unit == folded ? text : to_qstring(folded))};
}

WordListCell frequency_cell(std::int64_t frequency)
{
    // The number is kept beside its text so that sorting is numeric: as text, "10" would come
    // before "9".
    return WordListCell{QString::number(frequency), QVariant(static_cast<qlonglong>(frequency))};
}

WordListCell rate_cell(double rate)
{
    // The text is rounded and the sort value is not, so 1.231 and 1.234 both show as 1.23 but
    // still sort apart.
    return WordListCell{QString::fromStdString(py::format_fixed(rate, 2)), QVariant(rate)};
}

// For "the the cat sat" the total is 4, with 3 unique units and 2 that occur once. The type-token
// ratio is then 0.75, a fraction, while the hapax percentage is 2 of the 3 unique units, about
// 66.7, not 2 of the 4 words.
OverviewFigures overview_figures(const CountSummary &summary)
{
    OverviewFigures figures;
    figures.total_words = summary.total;
    figures.unique_words = summary.unique;
    figures.hapax_count = summary.hapax;
    const auto total = static_cast<double>(summary.total);
    figures.type_token_ratio = ratio(static_cast<double>(summary.unique), total);
    figures.average_word_length = ratio(static_cast<double>(summary.characters), total);
    figures.hapax_percentage = ratio(static_cast<double>(summary.hapax) * 100.0, static_cast<double>(summary.unique));
    return figures;
}

// The word count is the total argument, not summary.total, and every figure per word or per file
// rests on it. Diversity is the type-token ratio as a percentage: 3 unique units in 4 words give
// 75.
ScopeStatistics scope_statistics(const CountSummary &summary, std::int64_t total, std::int64_t files,
                                 std::int64_t speakers, std::int64_t corpus_total, std::int64_t corpus_unique)
{
    ScopeStatistics statistics;
    statistics.words = total;
    statistics.unique = summary.unique;
    statistics.files = files;
    statistics.speakers = speakers;
    statistics.hapax_count = summary.hapax;
    const auto words = static_cast<double>(total);
    const auto unique = static_cast<double>(summary.unique);
    statistics.average_length = ratio(static_cast<double>(summary.characters), words);
    statistics.words_per_text = ratio(words, static_cast<double>(files));
    statistics.words_per_speaker = ratio(words, static_cast<double>(speakers));
    statistics.hapax_percentage = ratio(static_cast<double>(summary.hapax) * 100.0, unique);
    statistics.diversity_percentage = ratio(100.0 * unique, words);
    statistics.corpus_share_percentage = ratio(words * 100.0, static_cast<double>(corpus_total));
    statistics.vocabulary_coverage_percentage = ratio(100.0 * unique, static_cast<double>(corpus_unique));
    return statistics;
}

// The baseline serves only the two corpus percentages: 50 words against a baseline total of 200
// give a share of 25. The unit figures are passed on as already computed, so they equal those in
// the overview figures.
PropertyMap word_list_properties(const OverviewFigures &figures, const CorpusBaseline &baseline,
                                 std::int64_t file_count, std::int64_t speaker_count, int ngram_size,
                                 bool case_sensitive, bool keep_apostrophe_forms)
{
    const auto total = static_cast<double>(figures.total_words);
    PropertyMap properties;
    properties.insert_or_assign(QStringLiteral("word_list_ttr"), QVariant(figures.type_token_ratio));
    properties.insert_or_assign(QStringLiteral("word_list_average_length"), QVariant(figures.average_word_length));
    properties.insert_or_assign(QStringLiteral("word_list_hapax_count"),
                                QVariant(static_cast<qlonglong>(figures.hapax_count)));
    properties.insert_or_assign(QStringLiteral("word_list_hapax_percentage"), QVariant(figures.hapax_percentage));
    properties.insert_or_assign(QStringLiteral("word_list_corpus_share_percentage"),
                                QVariant(ratio(total * 100.0, static_cast<double>(baseline.total))));
    properties.insert_or_assign(
        QStringLiteral("word_list_vocabulary_coverage_percentage"),
        QVariant(ratio(100.0 * static_cast<double>(figures.unique_words), static_cast<double>(baseline.unique))));
    properties.insert_or_assign(QStringLiteral("word_list_total"),
                                QVariant(static_cast<qlonglong>(figures.total_words)));
    properties.insert_or_assign(QStringLiteral("word_list_file_count"), QVariant(static_cast<qlonglong>(file_count)));
    properties.insert_or_assign(QStringLiteral("word_list_speaker_count"),
                                QVariant(static_cast<qlonglong>(speaker_count)));
    properties.insert_or_assign(QStringLiteral("word_list_words_per_file"),
                                QVariant(ratio(total, static_cast<double>(file_count))));
    properties.insert_or_assign(QStringLiteral("word_list_words_per_speaker"),
                                QVariant(ratio(total, static_cast<double>(speaker_count))));
    properties.insert_or_assign(QStringLiteral("word_list_ngram_size"), QVariant(ngram_size));
    properties.insert_or_assign(QStringLiteral("word_list_case_sensitive"), QVariant(case_sensitive));
    properties.insert_or_assign(QStringLiteral("word_list_keep_apostrophe_forms"), QVariant(keep_apostrophe_forms));
    return properties;
}

// Calls unit_at once for each position, in rising order, and returns no value when a poll finds a
// cancel. If unit_texts is given, it must already have a slot for every entry's index. At 2000
// words in total the factor is 0.5, so a unit counted 5 times gets the rate 2.5, shown as "2.50".
std::optional<WordListRows> build_word_list_rows(WordListAnalysisMixin &owner, size_t size, std::int64_t total_words,
                                                 std::vector<QString> *unit_texts,
                                                 const std::function<ListedUnit(size_t)> &unit_at)
{
    // The rate is the frequency times a precomputed factor, not frequency * 1000 / total:
    // the two differ in the last bit, which a two-decimal text can show.
    const double per_thousand = 1000.0 / static_cast<double>(total_words == 0 ? 1 : total_words);
    // Most units share a few small frequencies; their cells are held once, for every row
    // of that frequency.
    constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);
    // Indexed by the frequency itself, so frequencies from 0 to 1023 can share cells. Larger ones
    // get new cells for each row.
    std::vector<std::uint32_t> rest_by_count(1024, none);
    WordListRows rows(3);
    rows.reserve(size, 0);
    for (size_t position = 0; position < size; ++position) {
        if (position % 256 == 0) {
            if (owner.finish_cancelled_word_list_work()) {
                return std::nullopt;
            }
            owner.yield_processor();
        }
        ListedUnit entry = unit_at(position);
        // The lower bound is tested before the count is cast to size_t, where a negative count
        // would become a huge index.
        const bool small = entry.count >= 0 && entry.count < static_cast<std::int64_t>(rest_by_count.size());
        std::uint32_t rest = small ? rest_by_count[static_cast<size_t>(entry.count)] : none;
        if (rest == none) {
            // Both cells depend on the count alone, because the factor is fixed for the whole
            // call. That is what allows rows of equal frequency to share them.
            rest = rows.add_rest(
                {frequency_cell(entry.count), rate_cell(static_cast<double>(entry.count) * per_thousand)});
            if (small) {
                rest_by_count[static_cast<size_t>(entry.count)] = rest;
            }
        }
        // The index is the unit's place before sorting, so the texts end up in input order while
        // the rows follow the sorted order. The text has to be taken before the cell is moved into
        // its row.
        if (unit_texts) {
            (*unit_texts)[entry.index] = entry.cell.text;
        }
        rows.append_row(std::move(entry.cell), rest);
    }
    return rows;
}

std::optional<WordListRows> build_word_list_rows(WordListAnalysisMixin &owner, const SortedCounts &ordered,
                                                 std::int64_t total_words, std::vector<QString> *unit_texts)
{
    // Each cell is made only when its row is reached, so a cancel also spares the conversion of
    // the remaining units.
    return build_word_list_rows(owner, ordered.entries.size(), total_words, unit_texts, [&](size_t position) {
        const SortedEntry &entry = ordered.entries[position];
        return ListedUnit{unit_cell(*entry.unit, *entry.folded), entry.count, entry.index};
    });
}

// Picks the first units in folded order, whatever order the list itself has. Pointers are sorted
// in place of entries, so the caller's order stays untouched.
QStringList sidebar_slice(const SortedCounts &ordered, bool ordered_by_unit, int limit)
{
    const std::vector<SortedEntry> &entries = ordered.entries;
    // A negative limit is raised to zero before the cast, which would otherwise turn it into a
    // huge size. Five entries with a limit of 3 give 3, and a limit of -1 gives an empty slice.
    const size_t take = std::min(entries.size(), static_cast<size_t>(std::max(0, limit)));
    std::vector<const SortedEntry *> smallest(take);
    // Entries already in unit order need no second sort, so their head is taken as it stands.
    if (ordered_by_unit) {
        for (size_t i = 0; i < take; ++i) {
            smallest[i] = &entries[i];
        }
    } else {
        std::vector<const SortedEntry *> all(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            all[i] = &entries[i];
        }
        // The size of smallest sets how many pointers are kept, so a short slice of a long list
        // does not cost a full sort. Frequency order says nothing about unit order, so every entry
        // has to be considered.
        std::partial_sort_copy(all.begin(), all.end(), smallest.begin(), smallest.end(),
                               [](const SortedEntry *a, const SortedEntry *b) {
                                   const int folded = a->folded->compare(*b->folded);
                                   // Units that fold alike are told apart by their own characters,
                                   // so the slice does not depend on the order of the input.
                                   return folded != 0 ? folded < 0 : *a->unit < *b->unit;
                               });
    }
    QStringList slice;
    slice.reserve(static_cast<int>(take));
    for (const SortedEntry *entry : smallest) {
        slice.append(to_qstring(*entry->unit));
    }
    return slice;
}

}  // namespace detail
}  // namespace veldran::word_list_analysis
