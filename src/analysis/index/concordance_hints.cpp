/*
 * Narrows a concordance query to the texts and offsets worth scanning. The query is split and
 * normalised, its words become word ids, and from there one word and a phrase take separate paths.
 * One word unites the text lists of its matching words, while a phrase intersects the lists of its
 * words. Both then filter the selected names, so candidates keep the scope's order. Offsets come
 * last, and a one-word query that gets none may name words to learn instead.
 */
#include "analysis/index/concordance_hints.h"

#include "analysis/index/posting_spans.h"
#include "analysis/text/text_tokens.h"

#include <QSet>

#include <algorithm>
#include <unordered_set>

namespace veldran::analysis_index {

using text_processing::MatchMode;

namespace {

// The length test comes first because std::equal reads as many characters of the word as the part
// has.
bool begins_with(std::u32string_view word, std::u32string_view part)
{
    return word.size() >= part.size() && std::equal(part.begin(), part.end(), word.begin());
}

bool ends_with(std::u32string_view word, std::u32string_view part)
{
    return word.size() >= part.size() &&
           std::equal(part.begin(), part.end(), word.end() - static_cast<std::ptrdiff_t>(part.size()));
}

// With anchor "run" and starts_with, exclude_exact keeps "running" and drops "run". Under equals
// the flag is ignored, since it would leave nothing to match.
bool token_matches(std::u32string_view token, std::u32string_view anchor, MatchMode mode, bool exclude_exact)
{
    bool matched;
    if (mode == MatchMode::starts_with) {
        matched = begins_with(token, anchor);
    } else if (mode == MatchMode::ends_with) {
        matched = ends_with(token, anchor);
    } else if (mode == MatchMode::anywhere) {
        matched = token.find(anchor) != std::u32string_view::npos;
    } else {
        matched = token == anchor;
    }
    if (matched && exclude_exact && mode != MatchMode::equals && token == anchor) {
        return false;
    }
    return matched;
}

}  // namespace

// Apart from the marker test, a phrase ignores match_mode and exclude_exact; partial_final_word in
// turn has no effect on a one-word query.
std::optional<ConcordanceHints> concordance_hints(const CorpusWordIndex &index, const QString &query,
                                                  MatchMode match_mode, bool exclude_exact, bool partial_final_word,
                                                  const FileNameList &file_names)
{
    if (match_mode == MatchMode::between_markers) {
        return std::nullopt;
    }
    const std::vector<std::u32string> query_tokens = text_processing::tokenize_words(code_points_of(query), true);
    const std::vector<QString> selected = selected_names(index, file_names);
    ConcordanceHints hints;
    // Unlike no value, hints without candidates are an answer: no text can match.
    if (query_tokens.empty()) {
        return hints;
    }
    const CacheKey policy = index.policy_key();
    const bool preserve_case = policy.size() > 1 && policy[1].truth();
    std::vector<std::u32string> expected;
    for (const std::u32string &token : query_tokens) {
        expected.push_back(text_processing::normalize_word(token, preserve_case));
    }
    const WordTable &words = index.words();
    const CorpusCountMap &corpus_counts = index.corpus_counts();
    const std::u32string &anchor = expected.front();
    const bool exact_single = expected.size() == 1 && match_mode == MatchMode::equals;
    std::optional<WordId> anchor_id = words.find(anchor);
    // An anchor in the word table but without a corpus count is treated as unknown, which leaves
    // an exact word or a phrase without candidates.
    if (anchor_id && !corpus_counts.contains(*anchor_id)) {
        anchor_id.reset();
    }

    std::vector<WordId> matching_tokens;
    if (exact_single || expected.size() >= 2) {
        if (anchor_id) {
            matching_tokens.push_back(*anchor_id);
        }
    } else {
        // A partial match cannot be looked up by id, so every counted word is tested.
        for (const auto &entry : corpus_counts) {
            if (token_matches(words.word(entry.first), anchor, match_mode, exclude_exact)) {
                matching_tokens.push_back(entry.first);
            }
        }
    }

    QSet<QString> candidate_set;
    auto files_of = [&](WordId word) -> const FileNames * {
        const FileNamesPtr *found = index.candidate_list(word);
        return found ? found->get() : nullptr;
    };
    if (expected.size() >= 2 && anchor_id) {
        if (const FileNames *first = files_of(*anchor_id)) {
            candidate_set = QSet<QString>(first->begin(), first->end());
        }
        // Further words can only shrink the set, so an empty set ends the loop; an unknown word
        // empties it. Lists A, B, C and B, C, D leave B and C, whether or not the words stand next
        // to each other there.
        for (size_t position = 1; position < expected.size() && !candidate_set.isEmpty(); ++position) {
            QSet<QString> files;
            if (partial_final_word && position + 1 == expected.size()) {
                // An unfinished last word stands for every word it begins, so "ca" accepts the
                // texts of both "cat" and "car".
                for (const auto &[word, names] : index.candidate_files()) {
                    if (begins_with(words.word(word), expected[position])) {
                        files.unite(QSet<QString>(names->begin(), names->end()));
                    }
                }
            } else if (const std::optional<WordId> id = words.find(expected[position])) {
                if (const FileNames *names = files_of(*id)) {
                    files = QSet<QString>(names->begin(), names->end());
                }
            }
            candidate_set.intersect(files);
        }
        for (const QString &name : selected) {
            if (candidate_set.contains(name)) {
                hints.candidate_file_names.push_back(name);
            }
        }
    } else {
        // One flat table rather than a node per name: a frequent word lies in nearly every
        // text of a large corpus.
        ByName<bool> candidates;
        for (const WordId word : matching_tokens) {
            if (const FileNames *names = files_of(word)) {
                candidates.reserve(candidates.size() + names->size());
                for (const QString &name : *names) {
                    candidates.insert_or_assign(name, true);
                }
            }
        }
        for (const QString &name : selected) {
            if (candidates.contains(name)) {
                hints.candidate_file_names.push_back(name);
            }
        }
    }

    if (expected.size() == 1 && !matching_tokens.empty()) {
        if (const std::optional<SpanTable> spans = match_spans_for(index, matching_tokens, selected)) {
            hints.candidate_match_spans.emplace(merge_indexed_spans(*spans, matching_tokens, selected));
        }
    }

    if (expected.size() >= 2 && anchor_id) {
        struct Choice {
            int64_t count;
            size_t position;
            WordId word;
            SpanTable spans;
        };
        std::optional<Choice> best;
        // A partial last word cannot be the anchor: its id would give the offsets of that exact
        // word and miss the longer words it begins.
        const size_t last = partial_final_word ? expected.size() - 1 : expected.size();
        for (size_t position = 0; position < last; ++position) {
            const std::optional<WordId> id = words.find(expected[position]);
            if (!id) {
                // A word the index never saw has no complete offsets.
                continue;
            }
            std::optional<SpanTable> spans = match_spans_for(index, {*id}, selected);
            if (!spans) {
                continue;
            }
            // The rarest word leaves the fewest places to check. Counts 900, 12 and 40 choose
            // position 1, and the strict comparison keeps the earlier word on a tie.
            const int64_t count = corpus_counts.value(*id, 0);
            if (!best || count < best->count) {
                best.emplace(Choice{count, position, *id, std::move(*spans)});
            }
        }
        if (best) {
            hints.candidate_phrase_anchor_index = static_cast<int64_t>(best->position);
            // A word without a posting still gives an empty value, so the anchor's index and spans
            // are set together.
            const Posting *posting = best->spans.get(best->word);
            hints.candidate_phrase_anchor_spans.emplace(posting ? *posting : Posting());
        }
    }

    if (expected.size() == 1 && !matching_tokens.empty() && !hints.candidate_match_spans) {
        std::vector<WordId> missing;
        int64_t occurrence_total = 0;
        for (const WordId word : matching_tokens) {
            if (index.complete_match_span_tokens().count(word) == 0) {
                missing.push_back(word);
                occurrence_total += corpus_counts.value(word, 0);
            }
        }
        // Only words lacking complete offsets count towards the limits, which are inclusive. Past
        // either one no word is named at all, but a single exact word is named however frequent it
        // is.
        const bool within_limits = missing.size() <= static_cast<size_t>(BROAD_POSTING_TOKEN_LIMIT) &&
                                   occurrence_total <= BROAD_POSTING_OCCURRENCE_LIMIT;
        if (exact_single || within_limits) {
            for (const WordId word : missing) {
                hints.learn_index_tokens.emplace_back(words.word(word));
            }
        }
    }
    return hints;
}

}  // namespace veldran::analysis_index
