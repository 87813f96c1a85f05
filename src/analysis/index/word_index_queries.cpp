/*
 * Narrows a word index to the texts and speakers of one request and adds up what it holds for
 * them. selected_names turns the requested file names into texts in index order, and the scope
 * queries start from that list. analysis_for_scope is the widest path: it loads the partitions it
 * needs, then either combines counts_for_files, candidate_files_for and scope_dimensions or, when
 * speakers are named, walks the per-speaker counts itself. An absent or empty name list stands for
 * the whole corpus, so a selection that came out empty must be caught before it is handed on as a
 * request.
 */
#include "analysis/index/word_index_queries.h"

#include "base/unicode.h"

#include <QSet>

#include <algorithm>
#include <unordered_set>

namespace veldran::analysis_index {

namespace {

// A set of names in one flat table: a search over every text of a large corpus builds
// these, and a node allocated per name costs more than the lookups.
class NameSet {
public:
    // Repeated names fall onto one entry, so a request may name a text twice without effect.
    explicit NameSet(const std::vector<QString> &names)
    {
        names_.reserve(names.size());
        for (const QString &name : names) {
            names_.insert_or_assign(name, true);
        }
    }
    bool contains(const QString &name) const { return names_.contains(name); }

private:
    ByName<bool> names_;
};

NameSet name_set(const std::vector<QString> &names) { return NameSet(names); }

// Names were given, yet none of them is a text of the index.
bool names_select_nothing(const FileNameList &file_names, const std::vector<QString> &selected)
{
    // An absent or empty list asks for the whole corpus and gives false; the list {x} on an index
    // of a and b gives true.
    return file_names && !file_names->empty() && selected.empty();
}

bool whole_corpus(const CorpusWordIndex &index, const std::vector<QString> &selected)
{
    // Order matters in this comparison. selected_names returns index order, so a request naming
    // all texts in another order is still recognised. On an index without texts both sides are
    // empty and the answer is true, which is why names_select_nothing is tested as well.
    return selected == index.file_order();
}

}  // namespace

bool supports(const CorpusWordIndex &index, const CacheKey &cache_key, const SpeakerNameList &speaker_names)
{
    if (index.cache_key() != cache_key) {
        return false;
    }
    {
        // Lists a lazy load left in a cache file that turn out damaged: the analysis reads
        // the corpus instead, as it would without a cache file.
        const std::lock_guard<std::recursive_mutex> guard(index.lock());
        if (!index.candidate_lists_readable()) {
            return false;
        }
    }
    // An empty speaker list means no speaker filter, as in analysis_for_scope, so it does not
    // require per-speaker counts.
    if (!speaker_names || speaker_names->empty()) {
        return true;
    }
    return index.has_file_speaker_counts();
}

std::vector<QString> selected_names(const CorpusWordIndex &index, const FileNameList &file_names)
{
    if (!file_names || file_names->empty() || *file_names == index.file_order()) {
        return index.file_order();
    }
    // Walking the index's own order, not the request's, gives the result its order and drops
    // duplicates and unknown names: with texts a, b, c, the request c, x, a, c selects a, c.
    const NameSet requested = name_set(*file_names);
    std::vector<QString> selected;
    for (const QString &name : index.file_order()) {
        if (requested.contains(name)) {
            selected.push_back(name);
        }
    }
    return selected;
}

std::pair<int64_t, int64_t> scope_dimensions(const CorpusWordIndex &index, const FileNameList &file_names)
{
    const std::vector<QString> selected = selected_names(index, file_names);
    // A set, because a speaker may occur in several texts: ann and bob in one text and bob in
    // another give two texts and two speakers. A text without a speaker record still counts as a
    // text.
    std::unordered_set<std::u32string> speakers;
    for (const QString &name : selected) {
        if (const SpeakerSet *codes = index.file_speakers().get(name)) {
            speakers.insert(codes->begin(), codes->end());
        }
    }
    return {static_cast<int64_t>(selected.size()), static_cast<int64_t>(speakers.size())};
}

std::pair<CountMapPtr, std::vector<QString>> counts_for_files(const CorpusWordIndex &index,
                                                              const FileNameList &file_names)
{
    std::vector<QString> selected = selected_names(index, file_names);
    if (names_select_nothing(file_names, selected)) {
        return {std::make_shared<const CorpusCountMap>(), std::move(selected)};
    }
    if (whole_corpus(index, selected)) {
        const CorpusTotalsPtr totals = index.corpus_totals();
        // The pointer addresses the counts but shares ownership of the whole snapshot, so the
        // totals live as long as the caller keeps the counts, with no copy made.
        return {CountMapPtr(totals, &totals->counts), std::move(selected)};
    }
    auto counts = std::make_shared<CorpusCountMap>();
    for (const QString &name : selected) {
        // The counts of the selected texts must be resident by now; analysis_for_scope sees to
        // that through ensure_file_partitions before it calls here.
        for (const WordCount &entry : *index.file_counts().at(name)) {
            (*counts)[entry.word] += entry.count;
        }
    }
    return {std::move(counts), std::move(selected)};
}

OrderedMap<WordId, FileNamesPtr> candidate_files_for(const CorpusWordIndex &index, const std::vector<WordId> &words,
                                                     const FileNameList &file_names)
{
    const std::vector<QString> selected = selected_names(index, file_names);
    const bool whole = whole_corpus(index, selected) && !names_select_nothing(file_names, selected);
    const NameSet in_scope = name_set(selected);
    // One shared empty list serves the words the index has no candidate list for, so they still
    // get a key in the result.
    static const FileNamesPtr none = std::make_shared<const FileNames>();
    OrderedMap<WordId, FileNamesPtr> out;
    for (const WordId word : words) {
        if (out.contains(word)) {
            continue;
        }
        const FileNamesPtr *stored = index.candidate_list(word);
        if (stored == nullptr) {
            out.insert_or_assign(word, none);
        } else if (whole) {
            out.insert_or_assign(word, *stored);
        } else {
            // Filtering builds a new list, since the stored one is shared and must not change. The
            // new list may end up empty, and the word keeps its key even then.
            auto kept = std::make_shared<FileNames>();
            for (const QString &name : **stored) {
                if (in_scope.contains(name)) {
                    kept->push_back(name);
                }
            }
            out.insert_or_assign(word, std::move(kept));
        }
    }
    return out;
}

ScopeAnalysis analysis_for_scope(CorpusWordIndex &index, const FileNameList &file_names,
                                 const SpeakerNameList &speaker_names)
{
    ScopeAnalysis out;
    out.selected = selected_names(index, file_names);
    std::unordered_set<std::u32string> speakers;
    // Codes in the index are case-folded, so the requested names must be folded too before they
    // can match. An absent or empty list leaves the set empty, which below means no speaker
    // filter.
    if (speaker_names) {
        for (const std::u32string &name : *speaker_names) {
            speakers.insert(unicode::casefold(name));
        }
    }
    // Must come before the calls below: they would read the empty selection as a request for every
    // text.
    if (names_select_nothing(file_names, out.selected)) {
        out.counts = std::make_shared<const CorpusCountMap>();
        return out;
    }
    auto speaker_set_of = [&](const QString &name) -> const SpeakerSet * { return index.file_speakers().get(name); };
    auto shares_speaker = [&](const SpeakerSet *codes) {
        if (codes == nullptr) {
            return false;
        }
        return std::any_of(codes->begin(), codes->end(),
                           [&](const std::u32string &code) { return speakers.count(code) != 0; });
    };
    // With speakers named, a text that has none of them contributes nothing, so its partition need
    // not be loaded.
    std::vector<QString> needed;
    for (const QString &name : out.selected) {
        if (speakers.empty() || shares_speaker(speaker_set_of(name))) {
            needed.push_back(name);
        }
    }
    // The whole corpus without speakers is answered by the totals snapshot and needs no
    // partitions. Other scopes read per-text counts, so loading has to succeed before any of them
    // is touched.
    if ((!whole_corpus(index, out.selected) || !speakers.empty()) && !index.ensure_file_partitions(needed)) {
        throw ValueError(SCOPE_NOT_LOADED_MESSAGE);
    }

    if (speakers.empty()) {
        auto [counts, selected] = counts_for_files(index, out.selected);
        std::vector<WordId> words;
        words.reserve(counts->size());
        for (const auto &entry : *counts) {
            words.push_back(entry.first);
        }
        out.candidates = candidate_files_for(index, words, selected);
        const auto dimensions = scope_dimensions(index, selected);
        // Moved last, because the candidate lists and dimensions above are still worked out from
        // these two.
        out.counts = std::move(counts);
        out.selected = std::move(selected);
        out.file_count = dimensions.first;
        out.speaker_count = dimensions.second;
        return out;
    }

    auto counts = std::make_shared<CorpusCountMap>();
    OrderedMap<WordId, std::vector<QString>> files_of_word;
    std::unordered_set<std::u32string> present_speakers;
    for (const QString &name : out.selected) {
        std::vector<std::u32string> file_present;
        if (const SpeakerSet *codes = speaker_set_of(name)) {
            for (const std::u32string &code : *codes) {
                if (speakers.count(code) != 0) {
                    file_present.push_back(code);
                }
            }
        }
        // The text counts as soon as a requested speaker has a code in it, even if that speaker
        // has no counted words there.
        if (!file_present.empty()) {
            ++out.file_count;
            present_speakers.insert(file_present.begin(), file_present.end());
        }
        const SpeakerCountsPtr *speaker_counts = index.file_speaker_counts().get(name);
        std::vector<WordId> noted;
        // Two speakers of one text may share a word: counts of 3 and 2 add up to 5, yet the text
        // must be listed once for that word. The set catches repeats while the vector keeps
        // first-seen order.
        std::unordered_set<WordId> noted_set;
        for (const std::u32string &code : file_present) {
            const TextCountsPtr *word_counts = speaker_counts ? (*speaker_counts)->get(code) : nullptr;
            if (word_counts == nullptr || !*word_counts || (*word_counts)->empty()) {
                continue;
            }
            for (const WordCount &entry : **word_counts) {
                (*counts)[entry.word] += entry.count;
                if (noted_set.insert(entry.word).second) {
                    noted.push_back(entry.word);
                }
            }
        }
        for (const WordId word : noted) {
            files_of_word[word].push_back(name);
        }
    }
    for (auto &[word, names] : files_of_word) {
        // QString's own order compares UTF-16 units, which would put U+1F600 (first unit D83D)
        // before U+FF01; comparing code points puts it after.
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return code_points_of(a) < code_points_of(b); });
        out.candidates.insert_or_assign(word, std::make_shared<const FileNames>(std::move(names)));
    }
    out.counts = std::move(counts);
    out.speaker_count = static_cast<int64_t>(present_speakers.size());
    return out;
}

std::optional<SpanTable> match_spans_for(const CorpusWordIndex &index, const std::vector<WordId> &words,
                                         const FileNameList &file_names)
{
    if (!index.match_spans()) {
        return std::nullopt;
    }
    const NameSet in_scope = name_set(selected_names(index, file_names));
    // A word whose spans are not marked complete makes the whole answer absent, so a caller never
    // receives spans for part of its words.
    for (const WordId word : words) {
        if (index.complete_match_span_tokens().count(word) == 0) {
            return std::nullopt;
        }
    }
    SpanTable result;
    for (const WordId word : words) {
        if (result.contains(word)) {
            continue;
        }
        const Posting *posting = index.match_spans()->get(word);
        if (posting == nullptr) {
            continue;
        }
        // Most postings lie wholly in scope (always over the whole corpus): copied as they
        // are, they cost one allocation rather than a growing map filled name by name.
        const bool all_in_scope = std::all_of(posting->begin(), posting->end(),
                                              [&](const auto &entry) { return in_scope.contains(entry.first); });
        if (all_in_scope) {
            result.try_emplace(word, *posting);
            continue;
        }
        Posting scoped;
        for (const auto &[name, spans] : *posting) {
            if (in_scope.contains(name)) {
                scoped.insert_or_assign(name, spans);
            }
        }
        // A posting with no text in scope leaves an empty map under its key, unlike a word without
        // a posting, which gets no key.
        result.insert_or_assign(word, std::move(scoped));
    }
    // Cross-checks the spans against the candidate lists. If a word is listed for a, b and c, the
    // scope is a and b, and the posting has a alone, the missing b makes the answer absent; c is
    // out of scope and does not matter.
    for (const WordId word : words) {
        const FileNamesPtr *expected = index.candidate_list(word);
        if (expected == nullptr) {
            continue;
        }
        const Posting *found = result.get(word);
        for (const QString &name : **expected) {
            if (in_scope.contains(name) && (found == nullptr || !found->contains(name))) {
                return std::nullopt;
            }
        }
    }
    return result;
}

ByName<SourceRecordPtr> source_cache_for(const CorpusWordIndex &index, const FileNameList &file_names)
{
    ByName<SourceRecordPtr> out;
    // Saves working out the selection when no source records are held.
    if (index.source_cache().empty()) {
        return out;
    }
    for (const QString &name : selected_names(index, file_names)) {
        if (const SourceRecordPtr *record = index.source_cache().get(name)) {
            out.insert_or_assign(name, *record);
        }
    }
    return out;
}

}  // namespace veldran::analysis_index
