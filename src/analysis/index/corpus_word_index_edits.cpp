// Keeping an index in step with corpus edits one text at a time: replacing, removing and
// renaming a text, and renaming a speaker code. Each touches only the edited texts; the
// corpus totals change by difference and the sorted vocabulary is made again only when
// the set of corpus words changed.

#include "analysis/index/corpus_word_index.h"

#include "base/python_text.h"
#include "base/unicode.h"

#include <algorithm>

namespace veldran::analysis_index {

namespace {

// Stands for a text without words, so that adding a new text and removing a held one go through
// the same old-against-new difference as a replacement. The object is static, so the reference
// stays valid after the call.
const TextCounts &no_counts()
{
    static const TextCounts empty;
    return empty;
}

// Plain QString comparison goes by UTF-16 unit and would put U+10000 (stored as D800 DC00) before
// U+FFFD. The lists are binary-searched and merged with py::less, so they must be sorted with it
// as well.
void sort_by_code_point(FileNames &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return py::less(a, b); });
}

// Takes a text out of the postings of its tracked words; a word left without texts loses
// its posting.
void drop_text_spans(std::optional<SpanTable> &match_spans, const QString &file_name, const TextCounts &counts,
                     const std::function<bool(WordId)> &tracked)
{
    // The counts must be those the text had before the edit: they name the postings that can hold
    // it, which spares a walk over the whole span table. The caller has already checked that
    // match_spans holds a table.
    for (const WordCount &entry : counts) {
        if (!tracked(entry.word)) {
            continue;
        }
        Posting *posting = match_spans->get(entry.word);
        if (posting == nullptr) {
            continue;
        }
        posting->erase(file_name);
        if (posting->empty()) {
            match_spans->erase(entry.word);
        }
    }
}

}  // namespace

// Visits each word of the old and new counts once and compares whether the text is listed with
// whether it now holds the word. With old words {1, 2} and new words {2, 3}, the text leaves the
// list of word 1, word 2 is left alone and word 3 gains the text. Callers must have read deferred
// lists first, since a word without an entry in candidate_files_ is taken to be in no text.
void CorpusWordIndex::replace_candidate_membership(const QString &file_name, const TextCounts &old_counts,
                                                   const TextCounts &new_counts)
{
    std::unordered_set<WordId> now_holding;
    now_holding.reserve(new_counts.size());
    for (const WordCount &entry : new_counts) {
        now_holding.insert(entry.word);
    }
    std::unordered_set<WordId> done;
    done.reserve(old_counts.size() + new_counts.size());
    const auto less = [](const QString &a, const QString &b) { return py::less(a, b); };
    const auto by_name = [&](const std::pair<QString, bool> &change, const QString &name) {
        return less(change.first, name);
    };
    auto update = [&](WordId word) {
        // A word in both the old and the new counts is offered twice; the second visit stops here.
        if (!done.insert(word).second) {
            return;
        }
        const bool holds = now_holding.count(word) != 0;
        const FileNamesPtr *current = candidate_files_.get(word);
        if (current == nullptr) {
            if (holds) {
                candidate_files_.insert_or_assign(word, std::make_shared<const FileNames>(FileNames{file_name}));
                mark_candidates_sorted(word, true);
            }
            return;
        }
        const FileNames &names = **current;
        // The test looks for a neighbour pair that is not strictly ascending, so a repeated name
        // counts as unsorted just like a misplaced one.
        if (!candidates_sorted(word) &&
            std::adjacent_find(names.begin(), names.end(),
                               [&](const QString &a, const QString &b) { return !less(a, b); }) == names.end()) {
            // A list read from a cache file is sorted when this program wrote it; checking
            // once is cheaper than copying it.
            mark_candidates_sorted(word, true);
        }
        if (candidates_sorted(word)) {
            // A sorted list without repeats changes only where the name belongs, so the
            // change is noted against the word and merged when the list is next read.
            auto pending = pending_candidates_.find(word);
            std::vector<std::pair<QString, bool>> *changes = nullptr;
            auto place = std::vector<std::pair<QString, bool>>::iterator();
            bool listed = false;
            if (pending != pending_candidates_.end()) {
                changes = &pending->second.changes;
                place = std::lower_bound(changes->begin(), changes->end(), file_name, by_name);
            }
            // An earlier unmerged change of this text overrides the shared list, which still shows
            // the state before that change.
            const bool changed_before = changes != nullptr && place != changes->end() && place->first == file_name;
            if (changed_before) {
                listed = place->second;
            } else {
                const auto found = std::lower_bound(names.begin(), names.end(), file_name, less);
                listed = found != names.end() && *found == file_name;
            }
            // Nothing to note when membership stays the same, which is the usual case for a word
            // the text held before and still holds.
            if (listed == holds) {
                return;
            }
            // The length is the one after pending changes, not that of the shared list. For a list
            // of 3 names with two removals waiting, it is 1, so removing the last name is
            // recognised without merging.
            const std::size_t size = pending != pending_candidates_.end() ? pending->second.size : names.size();
            // The word loses its entry at once instead of waiting for a merge, because contains()
            // on candidate_files_ is used to tell whether a word still has texts. Its pending
            // changes go with it, or a later list for the same word would inherit them.
            if (!holds && size == 1) {
                pending_candidates_.erase(word);
                candidate_files_.erase(word);
                return;
            }
            if (pending == pending_candidates_.end()) {
                pending = pending_candidates_.emplace(word, PendingCandidates{{}, size}).first;
                changes = &pending->second.changes;
                place = changes->begin();
            }
            // A second change of the same text overwrites the first, so each name stands once in
            // the changes. Adding and then removing a text leaves an entry marked false, which the
            // merge passes over when the list lacks the name.
            if (changed_before) {
                place->second = holds;
            } else {
                changes->emplace(place, file_name, holds);
            }
            pending->second.size = holds ? size + 1 : size - 1;
            return;
        }
        // Reached for a given list that is out of order or has repeats. It is rebuilt right away
        // without the text's old entries, sorted and freed of repeats, so later edits of the word
        // can take the pending path. No changes can be waiting for it, since they are noted for
        // sorted lists alone.
        FileNames kept;
        kept.reserve(names.size() + 1);
        for (const QString &name : names) {
            if (name != file_name) {
                kept.push_back(name);
            }
        }
        if (holds) {
            kept.push_back(file_name);
        }
        if (kept.empty()) {
            candidate_files_.erase(word);
            return;
        }
        sort_by_code_point(kept);
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        candidate_files_.insert_or_assign(word, std::make_shared<const FileNames>(std::move(kept)));
        mark_candidates_sorted(word, true);
    };
    for (const WordCount &entry : old_counts) {
        update(entry.word);
    }
    for (const WordCount &entry : new_counts) {
        update(entry.word);
    }
}

// Merges two ascending sequences in one pass. The list [a, c, d] with changes (b, true) and (c,
// false) gives a, then b, skips c, and takes d from the tail: [a, b, d]. The result is a new list
// put in place of the old one, so a reader still holding the old list sees no change.
void CorpusWordIndex::merge_pending_candidates(WordId word) const
{
    const auto pending = pending_candidates_.find(word);
    if (pending == pending_candidates_.end()) {
        return;
    }
    FileNamesPtr *list = candidate_files_.get(word);
    if (list != nullptr) {
        const FileNames &names = **list;
        const std::vector<std::pair<QString, bool>> &changes = pending->second.changes;
        FileNames merged;
        merged.reserve(pending->second.size);
        auto name = names.begin();
        for (const auto &[changed, holds] : changes) {
            while (name != names.end() && py::less(*name, changed)) {
                merged.push_back(*name++);
            }
            // The name is dropped from the old list in either case and comes back from the change
            // if the text holds the word, so a text removed and added again is listed once.
            if (name != names.end() && *name == changed) {
                ++name;
            }
            if (holds) {
                merged.push_back(changed);
            }
        }
        merged.insert(merged.end(), name, names.end());
        *list = std::make_shared<const FileNames>(std::move(merged));
    }
    pending_candidates_.erase(pending);
}

void CorpusWordIndex::merge_pending_candidates() const
{
    // Each call erases the entry it was given, so the loop ends. Taking begin() afresh avoids
    // stepping an iterator whose element is gone.
    while (!pending_candidates_.empty()) {
        merge_pending_candidates(pending_candidates_.begin()->first);
    }
}

const CandidateTable &CorpusWordIndex::candidate_files() const
{
    // Deferred lists have to be in the table before changes can be merged into them. Reading them
    // can throw ValueError.
    ensure_candidate_lists();
    merge_pending_candidates();
    return candidate_files_;
}

const FileNamesPtr *CorpusWordIndex::candidate_list(WordId word) const
{
    ensure_candidate_lists();
    merge_pending_candidates(word);
    return candidate_files_.get(word);
}

// A word without a candidate list is covered trivially; a word with texts but no posting is not.
// The check goes through candidate_list(), so it merges the word's pending changes and sees the
// membership after the current edit.
bool CorpusWordIndex::posting_covers_candidates(WordId word) const
{
    const Posting *posting = match_spans_ ? match_spans_->get(word) : nullptr;
    const FileNamesPtr *names = candidate_list(word);
    if (names == nullptr) {
        return true;
    }
    for (const QString &name : **names) {
        if (posting == nullptr || !posting->contains(name)) {
            return false;
        }
    }
    return true;
}

CorpusWordIndex &CorpusWordIndex::replace_file(const QString &file_name, const std::vector<QString> &source_lines,
                                               std::optional<std::vector<std::int64_t>> line_numbers)
{
    ensure_candidate_lists();
    forget_persisted_signature();
    const bool listed = listed_.count(file_name) != 0;
    // The old counts are needed to take the text out of the totals, lists and postings. A text new
    // to the index has none, so nothing is read for it.
    if (listed && !ensure_file_partitions({file_name})) {
        throw ValueError(PARTITION_NOT_LOADED_MESSAGE);
    }
    // The words that were complete before this edit. They decide whether spans are made at all,
    // which of them are kept, and which words may stay complete.
    const std::unordered_set<WordId> tracked = complete_match_span_tokens_;
    std::vector<std::int64_t> numbers =
        line_numbers ? std::move(*line_numbers) : default_line_numbers(source_lines.size());
    const Retention retention{retains_all_match_spans_ || !tracked.empty(), retains_source_cache_};
    FileWordPartition partition = file_word_partition(*words_, source_lines, numbers, token_policy(), retention);

    const TextCountsPtr *held = file_counts_.get(file_name);
    // Holds its own share of the old counts: the table entry is overwritten a few lines below,
    // while the span and totals updates still read them.
    const TextCountsPtr old_counts = held != nullptr ? *held : TextCountsPtr();
    const TextCounts &old = old_counts ? *old_counts : no_counts();
    replace_candidate_membership(file_name, old, *partition.counts);
    file_counts_.insert_or_assign(file_name, partition.counts);
    file_speakers_.insert_or_assign(file_name, std::move(partition.speakers));
    file_speaker_counts_.insert_or_assign(file_name, partition.speaker_counts);
    // A replaced text keeps its place in the order; a new one goes to the end.
    if (!listed) {
        file_order_.push_back(file_name);
        listed_.insert(file_name);
    }
    if (match_spans_) {
        auto is_tracked = [&](WordId word) { return retains_all_match_spans_ || tracked.count(word) != 0; };
        // Goes by the old words, so a word that vanished from the text loses its spans here. The
        // words still present get fresh spans just below.
        drop_text_spans(match_spans_, file_name, old, is_tracked);
        if (partition.spans) {
            for (auto &entry : *partition.spans) {
                if (is_tracked(entry.first)) {
                    (*match_spans_)[entry.first].insert_or_assign(
                        file_name, std::make_shared<const SpanArray>(std::move(entry.second)));
                }
            }
        }
        // A word stays complete when it was and still has texts. Under full retention a
        // word of the new text also becomes complete once its posting covers all its
        // texts; it is checked rather than assumed, since a speaker rename may have
        // dropped its spans in another text.
        std::unordered_set<WordId> complete;
        // Relies on the membership update above having already dropped the entry of a word whose
        // last text lost it.
        for (const WordId word : tracked) {
            if (candidate_files_.contains(word)) {
                complete.insert(word);
            }
        }
        if (retains_all_match_spans_) {
            for (const WordCount &entry : *partition.counts) {
                if (complete.count(entry.word) == 0 && posting_covers_candidates(entry.word)) {
                    complete.insert(entry.word);
                }
            }
        }
        complete_match_span_tokens_ = std::move(complete);
    }
    if (!source_cache_.empty()) {
        if (partition.source) {
            source_cache_.insert_or_assign(file_name, partition.source);
        } else {
            source_cache_.erase(file_name);
        }
    }
    if (concordance_source_cache_.contains(file_name)) {
        concordance_source_cache_.insert_or_assign(file_name, build_concordance_source_record(source_lines, numbers));
    }
    // A stream may cover the edited text, and its token ids are positions in a vocabulary that may
    // be remade below, so no stream is kept.
    sequence_scope_streams_.clear();
    // The totals must change before the vocabulary, which is made from them and only when this
    // step altered the set of corpus words.
    replace_corpus_partition(old, *partition.counts);
    rebuild_vocabulary_if_changed();
    return *this;
}

CorpusWordIndex &CorpusWordIndex::remove_file(const QString &file_name)
{
    ensure_candidate_lists();
    forget_persisted_signature();
    // A listed text may still lie in the cache file. Without reading it, the lookup below would
    // find nothing and the text would silently stay in the index.
    if (listed_.count(file_name) != 0 && !ensure_file_partitions({file_name})) {
        throw ValueError(PARTITION_NOT_LOADED_MESSAGE);
    }
    const TextCountsPtr *held = file_counts_.get(file_name);
    if (held == nullptr) {
        return *this;
    }
    // Keeps the counts alive after their table entry is erased; the lists, postings and totals are
    // all corrected from them.
    const TextCountsPtr removed = *held;
    file_counts_.erase(file_name);
    replace_candidate_membership(file_name, *removed, no_counts());
    file_speakers_.erase(file_name);
    file_speaker_counts_.erase(file_name);
    file_order_.erase(std::remove(file_order_.begin(), file_order_.end(), file_name), file_order_.end());
    listed_.erase(file_name);
    if (match_spans_) {
        // Every word of the text is treated as tracked, because a posting that is not complete can
        // hold its spans too.
        drop_text_spans(match_spans_, file_name, *removed, [](WordId) { return true; });
    }
    source_cache_.erase(file_name);
    concordance_source_cache_.erase(file_name);
    sequence_scope_streams_.clear();
    // Taking a text away cannot make a complete posting incomplete, so a word leaves the set only
    // when no text holds it any more.
    for (auto it = complete_match_span_tokens_.begin(); it != complete_match_span_tokens_.end();) {
        it = candidate_files_.contains(*it) ? std::next(it) : complete_match_span_tokens_.erase(it);
    }
    replace_corpus_partition(*removed, no_counts());
    rebuild_vocabulary_if_changed();
    return *this;
}

// The word counts move unchanged, so the corpus totals, the vocabulary and the set of complete
// words need no update. What has to change is each place that stores the name.
CorpusWordIndex &CorpusWordIndex::rename_file(const QString &old_name, const QString &new_name)
{
    ensure_candidate_lists();
    forget_persisted_signature();
    if (listed_.count(old_name) != 0 && !ensure_file_partitions({old_name})) {
        throw ValueError(PARTITION_NOT_LOADED_MESSAGE);
    }
    const TextCountsPtr *held = file_counts_.get(old_name);
    if (held == nullptr || old_name == new_name) {
        return *this;
    }
    // Moving onto a text of the index would silently merge two texts.
    if (listed_.count(new_name) != 0 || file_counts_.contains(new_name)) {
        // Raised before the first table is moved, so the partitions, lists and postings of both
        // texts are still as they were.
        throw ValueError("The cached text partition could not be renamed onto an existing text");
    }
    // The pointer found above leads into the entry erased next, so the value is taken out first.
    // The moves below follow the same pattern.
    const TextCountsPtr counts = *held;
    file_counts_.erase(old_name);
    file_counts_.insert_or_assign(new_name, counts);
    if (const SpeakerSet *speakers = file_speakers_.get(old_name)) {
        SpeakerSet moved = *speakers;
        file_speakers_.erase(old_name);
        file_speakers_.insert_or_assign(new_name, std::move(moved));
    }
    if (const SpeakerCountsPtr *speaker_counts = file_speaker_counts_.get(old_name)) {
        SpeakerCountsPtr moved = *speaker_counts;
        file_speaker_counts_.erase(old_name);
        file_speaker_counts_.insert_or_assign(new_name, std::move(moved));
    }
    // Replaced in place, so the text keeps its position in the corpus order.
    std::replace(file_order_.begin(), file_order_.end(), old_name, new_name);
    listed_.erase(old_name);
    listed_.insert(new_name);
    // Pending changes may still carry the old name. With list [a] and a waiting addition of b,
    // renaming b to c would find no b in the list, and a later merge would bring the old name
    // back.
    merge_pending_candidates();
    for (auto &entry : candidate_files_) {
        const FileNames &names = *entry.second;
        if (std::find(names.begin(), names.end(), old_name) == names.end()) {
            continue;
        }
        // The list may be shared with readers, so a copy is renamed. It is sorted again because
        // the new name may belong elsewhere.
        FileNames renamed = names;
        std::replace(renamed.begin(), renamed.end(), old_name, new_name);
        sort_by_code_point(renamed);
        // A given list may repeat a name: [a, a, b] with a renamed to c becomes [b, c, c]. It is
        // then marked as not sorted, and the next edit of that word rebuilds it without repeats.
        const bool unique = std::adjacent_find(renamed.begin(), renamed.end()) == renamed.end();
        entry.second = std::make_shared<const FileNames>(std::move(renamed));
        mark_candidates_sorted(entry.first, unique);
    }
    if (match_spans_) {
        for (auto &entry : *match_spans_) {
            if (const SpanArrayPtr *offsets = entry.second.get(old_name)) {
                SpanArrayPtr moved = *offsets;
                entry.second.erase(old_name);
                entry.second.insert_or_assign(new_name, std::move(moved));
            }
        }
    }
    for (ByName<SourceRecordPtr> *cache : {&source_cache_, &concordance_source_cache_}) {
        if (const SourceRecordPtr *record = cache->get(old_name)) {
            SourceRecordPtr moved = *record;
            cache->erase(old_name);
            cache->insert_or_assign(new_name, std::move(moved));
        }
    }
    sequence_scope_streams_.clear();
    return *this;
}

// Moves counts between speakers within a text. The text's own word counts stay the same, so
// totals, candidate lists and vocabulary are left alone.
CorpusWordIndex &CorpusWordIndex::rename_speaker(const std::u32string &old_code, const std::u32string &new_code,
                                                 const std::vector<QString> &file_names)
{
    ensure_candidate_lists();
    forget_persisted_signature();
    const std::u32string old_key = unicode::casefold(old_code);
    const std::u32string new_key = unicode::casefold(new_code);
    // All named texts are made resident before the first is changed, so a read failure does not
    // leave some renamed and others not.
    if (!ensure_file_partitions(file_names)) {
        throw ValueError(SPEAKER_PARTITIONS_NOT_LOADED_MESSAGE);
    }
    for (const QString &name : file_names) {
        if (SpeakerSet *speakers = file_speakers_.get(name)) {
            const auto found = std::find(speakers->begin(), speakers->end(), old_key);
            if (found != speakers->end()) {
                speakers->erase(found);
                // Keeps the codes ascending and each once: renaming "mot" to "chi" in {"chi",
                // "mot"} leaves {"chi"}.
                const auto place = std::lower_bound(speakers->begin(), speakers->end(), new_key);
                if (place == speakers->end() || *place != new_key) {
                    speakers->insert(place, new_key);
                }
            }
        }
        if (const SpeakerCountsPtr *held = file_speaker_counts_.get(name)) {
            if (const TextCountsPtr *moving = (*held)->get(old_key)) {
                // Shares the counts before the entry is erased. This also covers two codes that
                // fold alike, where the erased entry is put back under the same key.
                const TextCountsPtr taken = *moving;
                // Copies the map rather than editing it, since a reader may hold the current one;
                // the other speakers' counts are shared, not duplicated.
                auto speaker_counts = std::make_shared<SpeakerCounts>(**held);
                speaker_counts->erase(old_key);
                TextCounts merged;
                if (const TextCountsPtr *existing = speaker_counts->get(new_key)) {
                    merged = **existing;
                }
                // Maps each word to its index in the merged counts, so the moved counts are added
                // in one pass. If the new code has word 1 five times and word 2 four times, and
                // the old code has word 1 twice and word 3 once, the result is 7, 4 and 1.
                OrderedMap<WordId, std::size_t> positions;
                for (std::size_t i = 0; i < merged.size(); ++i) {
                    positions.insert_or_assign(merged[i].word, i);
                }
                for (const WordCount &entry : *taken) {
                    if (const std::size_t *position = positions.get(entry.word)) {
                        merged[*position].count += entry.count;
                    } else {
                        // The index is recorded before the append, when size() is still the
                        // position the new entry will take.
                        positions.insert_or_assign(entry.word, merged.size());
                        merged.push_back(entry);
                    }
                }
                speaker_counts->insert_or_assign(new_key, std::make_shared<const TextCounts>(std::move(merged)));
                file_speaker_counts_.insert_or_assign(name, SpeakerCountsPtr(std::move(speaker_counts)));
            }
        }
        if (match_spans_) {
            if (const TextCountsPtr *counts = file_counts_.get(name)) {
                for (const WordCount &entry : **counts) {
                    Posting *posting = match_spans_->get(entry.word);
                    if (posting == nullptr) {
                        continue;
                    }
                    posting->erase(name);
                    if (posting->empty()) {
                        match_spans_->erase(entry.word);
                    }
                    // The text still holds the word but its spans are gone, so the posting no
                    // longer names every text. Left marked as complete, the word would seem to
                    // have no occurrences in this text.
                    complete_match_span_tokens_.erase(entry.word);
                }
            }
        }
        source_cache_.erase(name);
        concordance_source_cache_.erase(name);
    }
    // Scopes are keyed by speaker names as well as text names, so a kept stream could answer for a
    // code that now covers different sentences.
    sequence_scope_streams_.clear();
    return *this;
}

}  // namespace veldran::analysis_index
