#include "analysis/concordance/concordance_analysis.h"

#include "analysis/concordance/concordance_pattern_search.h"
#include "analysis/index/concordance_hints.h"
#include "analysis/index/parallel_items.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/item_roles_and_limits.h"

#include <QCoreApplication>
#include <QObject>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace veldran::concordance {

using text_processing::MatchMode;
using text_processing::TokenMatchOptions;
using text_processing::TokenSpanResult;

namespace {

// The span cache holds at most this many texts and this many characters of texts.
constexpr size_t SPAN_CACHE_TEXTS = 256;
constexpr size_t SPAN_CACHE_CHARACTERS = 128000000;

double wall_clock_seconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void push_span(OffsetArray &out, int64_t start, int64_t end)
{
    constexpr int64_t max_value = std::numeric_limits<uint32_t>::max();
    if (start < 0 || start > max_value || end < 0 || end > max_value) {
        throw text_processing::OverflowError("span offset outside the unsigned 32-bit range");
    }
    out.push_back(static_cast<uint32_t>(start));
    out.push_back(static_cast<uint32_t>(end));
}

// The matcher's spans as one flat array, eight bytes a span.
OffsetArrayPtr flatten(const TokenSpanResult &spans)
{
    auto out = std::make_shared<OffsetArray>();
    out->reserve(spans.size() * 2);
    if (const auto *list = spans.list()) {
        for (const TokenSpan &span : *list) {
            push_span(*out, span.first, span.second);
        }
    } else if (!spans.packed()->reverse_source_length()) {
        *out = spans.packed()->offsets();
    } else {
        for (const TokenSpan span : *spans.packed()) {
            push_span(*out, span.first, span.second);
        }
    }
    return out;
}

// A hash that equal texts share whatever their storage width: the length and a few dozen
// code points spread over the text. Equal hashes are confirmed by comparing the texts.
uint64_t text_sample_hash(const CodePointText &text)
{
    return veldran::text_sample_hash(text.size(), [&text](size_t i) { return text[i]; });
}

// The spans of one searchable text, found once and shared by every file with that text.
// The entry keeps the text it was made from rather than a masked copy made for this
// search: that text stays in the result anyway, and a masked copy per cached text would
// double what the search holds. Equality with another key is then checked by masking
// again, only when the hashes agree and the texts themselves differ.
struct SpanCacheEntry {
    CodePointText source;
    bool key_is_source = false;
    bool include_comments = false;
    uint64_t hash = 0;
    size_t key_size = 0;
    std::mutex mutex;
    std::condition_variable published;
    bool ready = false;
    OffsetArrayPtr spans;
    std::exception_ptr error;

    // `key()` gives the key text, asked for only when the sources differ.
    template <typename Key>
    bool has_key(size_t size, const Key &key, const CodePointText &key_source) const
    {
        if (size != key_size) {
            return false;
        }
        if (key_is_source) {
            return source == key_source;
        }
        // One text masks to one key: only different texts need masking to be told apart.
        if (source == key_source) {
            return true;
        }
        return (include_comments ? text_processing::mask_speaker_codes(source)
                                 : text_processing::mask_annotations(source)) == key();
    }
    // The spans as the scan's rows hold them, once they do; only the scan reads and sets it.
    std::optional<ConcordanceFlatSpans> row_spans;

    // Lets go of the matcher's spans once the rows hold them (see row_spans).
    void drop_spans()
    {
        std::lock_guard<std::mutex> lock(mutex);
        spans.reset();
    }
    void publish(OffsetArrayPtr found, std::exception_ptr failure)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            spans = std::move(found);
            error = std::move(failure);
            ready = true;
        }
        published.notify_all();
    }
    OffsetArrayPtr wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        published.wait(lock, [this] { return ready; });
        if (error) {
            std::rethrow_exception(error);
        }
        return spans;
    }
};
using SpanCacheEntryPtr = std::shared_ptr<SpanCacheEntry>;

// The live span cache entries by key: those the scan keeps and those of files being
// matched. The first file to claim a key matches its text; the others wait for its spans.
class SpanRegistry {
public:
    // The entry for the key (the file's searchable text, or its text itself when
    // `key_is_source`), and whether the caller must match it.
    std::pair<SpanCacheEntryPtr, bool> claim(const CodePointText &key, const CodePointText &source, bool key_is_source,
                                             bool include_comments)
    {
        return claim(
            text_sample_hash(key), key.size(), [&key]() -> const CodePointText & { return key; }, source, key_is_source,
            include_comments);
    }
    // The same with the searchable text of `form` (comments left out) as the key, made
    // only when another text of the same hash and length must be told apart from it.
    std::pair<SpanCacheEntryPtr, bool> claim(const CorpusTextForm &form)
    {
        std::optional<CodePointText> made;
        const auto key = [&]() -> const CodePointText & {
            if (!made) {
                made = form.searchable_text();
            }
            return *made;
        };
        return claim(form.searchable_sample_hash, form.text.size(), key, form.text, false, false);
    }

    // Forgets an entry the scan is done with, so that the registry holds only live entries
    // rather than a slot for every file searched. A file of the same text prepared later
    // is then matched again, which gives the same spans.
    void release(const SpanCacheEntryPtr &entry)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = entries_.find(entry->hash);
        if (found == entries_.end()) {
            return;
        }
        std::vector<std::weak_ptr<SpanCacheEntry>> &bucket = found->second;
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                                    [&](const std::weak_ptr<SpanCacheEntry> &held) {
                                        const SpanCacheEntryPtr live = held.lock();
                                        return !live || live == entry;
                                    }),
                     bucket.end());
        if (bucket.empty()) {
            entries_.erase(found);
        }
    }

private:
    template <typename Key>
    std::pair<SpanCacheEntryPtr, bool> claim(uint64_t hash, size_t key_size, const Key &key,
                                             const CodePointText &source, bool key_is_source, bool include_comments)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::weak_ptr<SpanCacheEntry>> &bucket = entries_[hash];
        for (auto it = bucket.begin(); it != bucket.end();) {
            SpanCacheEntryPtr live = it->lock();
            if (!live) {
                it = bucket.erase(it);
                continue;
            }
            if (live->has_key(key_size, key, source)) {
                return {live, false};
            }
            ++it;
        }
        // Not make_shared: the registry's weak pointers would keep the storage of every
        // released entry (a few hundred bytes a file) until the search ends.
        SpanCacheEntryPtr entry(new SpanCacheEntry());
        entry->source = source;
        entry->key_is_source = key_is_source;
        entry->include_comments = include_comments;
        entry->hash = hash;
        entry->key_size = key_size;
        bucket.push_back(entry);
        return {entry, true};
    }

private:
    std::mutex mutex_;
    std::unordered_map<uint64_t, std::vector<std::weak_ptr<SpanCacheEntry>>> entries_;
};

enum class SpanSource { indexed, pattern, matcher, span_cache };

// A file to scan: a group of corpus rows, or a source record.
struct ScanFile {
    QString name;
    const CorpusFileGroup *group = nullptr;
    analysis_index::SourceRecordPtr record;
};

// A file made ready ahead of the scan.
struct PreparedFile {
    ConcordanceFileText file;
    SpanSource source = SpanSource::matcher;
    OffsetArrayPtr spans;
    SpanCacheEntryPtr entry;
    std::exception_ptr preparation_error;
    std::exception_ptr match_error;
};

// Runs the preparation of files ahead of the scan on a few threads and hands them over in
// file order. Small files are handed out in batches (consecutive files up to a number of
// lines), so that the lock, the wake-ups and the hand-over are paid per batch rather than
// per file; at most a window of batches beyond the one the scan is at is prepared. With no
// thread each file is prepared when the scan asks for it.
class ScanAhead {
public:
    using Job = std::function<PreparedFile(size_t, text_processing::SingleTokenMatchCache &)>;

    // `lines(i)` is file i's share of the work, in lines.
    ScanAhead(size_t total, int threads, Job job, text_processing::SingleTokenMatchCache &own_cache,
              const std::function<size_t(size_t)> &lines)
        : job_(std::move(job)), own_cache_(own_cache)
    {
        const size_t workers = std::min<size_t>(static_cast<size_t>(std::max(threads, 0)), total <= 1 ? 0 : total);
        if (workers == 0) {
            return;
        }
        // About eight batches a thread: a rare word's probe runs through a few thousand lines
        // in about the time a thread takes to wake on a busy machine, so batches of that size
        // left the threads waking more than working. Never under MIN_BATCH_LINES, so a small
        // corpus is still shared out, nor over MAX_BATCH_LINES, which bounds the prepared
        // files waiting for the scan.
        constexpr size_t MIN_BATCH_LINES = 4096;
        constexpr size_t MAX_BATCH_LINES = 65536;
        constexpr size_t BATCHES_PER_THREAD = 8;
        constexpr size_t BATCH_FILES = 1024;
        size_t all_lines = 0;
        for (size_t i = 0; i < total; ++i) {
            all_lines += lines(i);
        }
        const size_t most_lines =
            std::clamp(all_lines / (workers * BATCHES_PER_THREAD), MIN_BATCH_LINES, MAX_BATCH_LINES);
        batch_of_.resize(total);
        size_t batch_lines = 0;
        for (size_t i = 0; i < total; ++i) {
            if (batch_starts_.empty() || batch_lines >= most_lines || i - batch_starts_.back() >= BATCH_FILES) {
                batch_starts_.push_back(i);
                batch_lines = 0;
            }
            batch_lines += lines(i);
            batch_of_[i] = batch_starts_.size() - 1;
        }
        batch_starts_.push_back(total);
        window_ = 2 * workers;
        slots_.resize(batch_starts_.size() - 1);
        for (size_t w = 0; w < workers; ++w) {
            threads_.emplace_back([this] { work(); });
        }
    }
    ~ScanAhead() { stop(); }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
        for (std::thread &thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }
    bool stopped() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }

    PreparedFile take(size_t index)
    {
        if (threads_.empty()) {
            return job_(index, own_cache_);
        }
        const size_t batch = batch_of_[index];
        std::unique_lock<std::mutex> lock(mutex_);
        // Rather than sleep until a worker hands its file over, the scan prepares a batch
        // no worker has begun: on a busy machine a thread woken late would hold it up.
        while (slots_[batch].empty() && next_batch_ < batch_starts_.size() - 1 &&
               next_batch_ < consumed_batches_ + window_) {
            const size_t own = next_batch_++;
            lock.unlock();
            std::vector<PreparedFile> prepared = prepare_batch(own, own_cache_);
            lock.lock();
            slots_[own] = std::move(prepared);
        }
        filled_.wait(lock, [&] { return !slots_[batch].empty(); });
        PreparedFile out = std::move(slots_[batch][index - batch_starts_[batch]]);
        const bool batch_done = index + 1 == batch_starts_[batch + 1];
        if (batch_done) {
            consumed_batches_ = batch + 1;
            std::vector<PreparedFile>().swap(slots_[batch]);
        }
        lock.unlock();
        if (batch_done) {
            // One more batch may be begun: one worker is enough to begin it.
            room_.notify_one();
        }
        return out;
    }

private:
    void work()
    {
        text_processing::SingleTokenMatchCache cache;
        const size_t batches = batch_starts_.size() - 1;
        for (;;) {
            size_t batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                room_.wait(lock, [&] {
                    return stopped_ || (next_batch_ < batches && next_batch_ < consumed_batches_ + window_);
                });
                if (stopped_ || next_batch_ >= batches) {
                    return;
                }
                batch = next_batch_++;
            }
            std::vector<PreparedFile> prepared = prepare_batch(batch, cache);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slots_[batch] = std::move(prepared);
            }
            filled_.notify_one();
        }
    }

    std::vector<PreparedFile> prepare_batch(size_t batch, text_processing::SingleTokenMatchCache &cache)
    {
        const size_t first = batch_starts_[batch];
        const size_t end = batch_starts_[batch + 1];
        std::vector<PreparedFile> prepared;
        prepared.reserve(end - first);
        for (size_t index = first; index < end; ++index) {
            PreparedFile file;
            try {
                file = job_(index, cache);
            } catch (...) {
                file.preparation_error = std::current_exception();
            }
            prepared.push_back(std::move(file));
        }
        return prepared;
    }

    Job job_;
    text_processing::SingleTokenMatchCache &own_cache_;
    // Batch k holds files batch_starts_[k] to batch_starts_[k + 1] - 1.
    std::vector<size_t> batch_starts_;
    std::vector<size_t> batch_of_;
    size_t window_ = 0;
    mutable std::mutex mutex_;
    // The scan waits on `filled_` for its batch, the workers on `room_` for a batch to begin:
    // apart, a batch handed over wakes only the scan and one taken wakes only one worker.
    std::condition_variable filled_;
    std::condition_variable room_;
    // The files of each prepared batch until the scan has taken them all; empty before.
    std::vector<std::vector<PreparedFile>> slots_;
    std::vector<std::thread> threads_;
    size_t next_batch_ = 0;
    size_t consumed_batches_ = 0;
    bool stopped_ = false;
};

}  // namespace

// --- One search ----------------------------------------------------------------------------------

class ConcordanceSearchRun {
public:
    explicit ConcordanceSearchRun(ConcordanceAnalysisMixin &mixin) : mixin_(mixin), in_(mixin.concordance_inputs) {}

    void run();

private:
    bool checkpoint() { return mixin_.finish_cancelled_concordance_work(); }
    void consider_progress(int candidate);
    PreparedFile prepare(size_t index, text_processing::SingleTokenMatchCache &cache);
    PreparedFile prepare_and_match(size_t index, text_processing::SingleTokenMatchCache &cache);
    OffsetArrayPtr run_matcher(const ConcordanceFileText &file, const OffsetArray *anchor_spans,
                               text_processing::SingleTokenMatchCache &cache);
    // Returns false when the search was cancelled.
    bool scan_file(size_t file_position, PreparedFile prepared);
    OffsetArrayPtr keep_between_word_limit(const ConcordanceFileText &file, const OffsetArrayPtr &spans) const;
    void learn_postings(const ConcordanceFileText &file, const ConcordanceFlatSpans &spans);
    std::vector<std::u32string> write_back_learned_postings();
    // `shared_spans`: the spans are an array the search does not own (the word index's).
    bool add_rows(size_t file_position, int64_t file_index, const ConcordanceFileText &file, ConcordanceFlatSpans spans,
                  bool shared_spans);

    ConcordanceAnalysisMixin &mixin_;
    const ConcordanceSearchInputs &in_;
    QThread *search_thread_ = nullptr;
    std::function<bool()> ahead_cancelled_;

    std::shared_ptr<ConcordanceLazyRows> lazy_rows_;
    // The spans of one file's chosen speakers, before they are copied into the rows.
    OffsetArray kept_offsets_;
    std::shared_ptr<ConcordanceRowList> row_list_;
    std::shared_ptr<ConcordanceFileRecords> result_files_ = std::make_shared<ConcordanceFileRecords>();
    int64_t token_count_ = 0;
    std::vector<std::u32string> learned_tokens_;
    std::optional<OrderedMap<std::u32string, SpanMap>> learned_match_spans_;
    std::unordered_set<std::u32string> learned_token_set_;
    bool can_reuse_single_token_spans_ = false;
    QSet<QString> selected_speaker_names_;
    bool lazy_single_token_results_ = false;
    analysis_index::CorpusWordIndexPtr concordance_index_;
    std::vector<CorpusFileGroup> corpus_groups_;
    std::vector<ScanFile> grouped_files_;
    size_t file_total_ = 1;
    int last_progress_ = 1;
    std::unique_ptr<ConcordancePattern> pattern_;
    SpanRegistry span_registry_;
    std::unordered_set<const SpanCacheEntry *> span_cache_;
    std::vector<SpanCacheEntryPtr> span_cache_entries_;
    size_t span_cache_characters_ = 0;
    bool scan_ahead_stopped_ = false;
};

void ConcordanceSearchRun::consider_progress(int candidate)
{
    if (candidate >= last_progress_ + mixin_._analysis_progress_step()) {
        mixin_.emit_concordance_progress(candidate);
        last_progress_ = candidate;
    }
}

OffsetArrayPtr ConcordanceSearchRun::run_matcher(const ConcordanceFileText &file, const OffsetArray *anchor_spans,
                                                 text_processing::SingleTokenMatchCache &cache)
{
    TokenMatchOptions options;
    options.match_mode = in_.match_mode;
    options.keep_apostrophe_forms = in_.keep_apostrophe_forms;
    options.case_sensitive = in_.case_sensitive;
    options.exclude_exact = in_.exclude_exact;
    options.partial_final_word = in_.partial_final_word;
    options.include_comments = in_.include_comments;
    options.anchor_spans = anchor_spans;
    options.anchor_token_index = in_.candidate_phrase_anchor_index;
    options.preprocessed_searchable_text = file.searchable_text ? &*file.searchable_text : nullptr;
    if (const CorpusTextFormPtr &form = file.blanks_form) {
        options.blanked_in_searchable = [&form](size_t position) { return form->blanked_at(position); };
        options.make_searchable_text = [&form] { return form->searchable_text(); };
    }
    options.preprocessed_comment_masked_text = file.comment_masked_text ? &*file.comment_masked_text : nullptr;
    options.preprocessed_speaker_starts = file.speaker_starts.get();
    options.single_token_match_cache = &cache;
    options.cancel_requested = ahead_cancelled_;
    options.packed_spans = lazy_single_token_results_;
    return flatten(mixin_._find_concordance_token_matches(file.source_text, *in_.search_query, options));
}

PreparedFile ConcordanceSearchRun::prepare(size_t index, text_processing::SingleTokenMatchCache &cache)
{
    PreparedFile out = prepare_and_match(index, cache);
    // The masked copies served the matcher; a file waiting for the scan keeps only what
    // its rows need.
    out.file.searchable_text.reset();
    out.file.blanks_form.reset();
    return out;
}

PreparedFile ConcordanceSearchRun::prepare_and_match(size_t index, text_processing::SingleTokenMatchCache &cache)
{
    PreparedFile out;
    try {
        const ScanFile &scan = grouped_files_[index];
        if (scan.record) {
            out.file = prepare_file_from_record(scan.name, scan.record, in_.context_words.has_value());
            if (in_.include_comments) {
                // Without it a match inside a comment would not be flagged as one.
                out.file.comment_masked_text = text_processing::mask_parenthetical_comments(out.file.source_text);
            }
        } else {
            out.file = prepare_file_from_rows(*scan.group, in_.include_comments, in_.context_words.has_value(),
                                              in_.keep_apostrophe_forms);
        }
        if (out.file.source_text.size() > std::numeric_limits<uint32_t>::max()) {
            throw text_processing::OverflowError("text longer than the unsigned 32-bit offsets reach");
        }
    } catch (...) {
        out.preparation_error = std::current_exception();
        return out;
    }
    const ConcordanceFileText &file = out.file;
    if (in_.candidate_match_spans) {
        if (const OffsetArrayPtr *indexed = in_.candidate_match_spans->get(file.name)) {
            out.source = SpanSource::indexed;
            out.spans = *indexed;
            return out;
        }
    }
    try {
        if (!in_.search_query) {
            out.source = SpanSource::pattern;
            const CodePointText &searchable = file.searchable_text ? *file.searchable_text
                                              : file.blanks_form   ? file.blanks_form->searchable_text()
                                              : in_.include_comments
                                                  ? text_processing::mask_speaker_codes(file.source_text)
                                                  : text_processing::mask_annotations(file.source_text);
            out.spans = std::make_shared<const OffsetArray>(pattern_->match_spans(searchable));
            return out;
        }
        const OffsetArray *anchor_spans = nullptr;
        if (in_.candidate_phrase_anchor_spans) {
            if (const OffsetArrayPtr *found = in_.candidate_phrase_anchor_spans->get(file.name)) {
                anchor_spans = found->get();
            }
        }
        if (can_reuse_single_token_spans_ && anchor_spans == nullptr && (file.searchable_text || file.blanks_form)) {
            // Passages between markers are found in the text itself, so that is their key.
            const bool key_is_source = in_.match_mode == MatchMode::between_markers;
            out.source = SpanSource::span_cache;
            auto [entry, owner] = !file.searchable_text && !key_is_source
                                      ? span_registry_.claim(*file.blanks_form)
                                      : span_registry_.claim(key_is_source ? file.source_text : *file.searchable_text,
                                                             file.source_text, key_is_source, in_.include_comments);
            out.entry = entry;
            if (owner) {
                try {
                    entry->publish(run_matcher(file, nullptr, cache), nullptr);
                } catch (...) {
                    entry->publish(nullptr, std::current_exception());
                }
            }
            return out;
        }
        out.source = SpanSource::matcher;
        out.spans = run_matcher(file, anchor_spans, cache);
    } catch (...) {
        out.match_error = std::current_exception();
    }
    return out;
}

OffsetArrayPtr ConcordanceSearchRun::keep_between_word_limit(const ConcordanceFileText &file,
                                                             const OffsetArrayPtr &spans) const
{
    auto kept = std::make_shared<OffsetArray>();
    const size_t limit = static_cast<size_t>(in_.max_between_words);
    for (size_t k = 0; k + 1 < spans->size(); k += 2) {
        const uint32_t start = (*spans)[k];
        const uint32_t end = (*spans)[k + 1];
        if (text_processing::count_words(file.source_text.substr(start, end - start), true) <= limit) {
            kept->push_back(start);
            kept->push_back(end);
        }
    }
    return kept;
}

void ConcordanceSearchRun::learn_postings(const ConcordanceFileText &file, const ConcordanceFlatSpans &spans)
{
    OrderedMap<std::u32string, OffsetArray> learned_by_token;
    std::u32string token;
    for (const TokenSpan span : spans) {
        text_processing::normalize_word_into(
            file.source_text.to_utf32(static_cast<size_t>(span.first), static_cast<size_t>(span.second - span.first)),
            in_.case_sensitive, token);
        if (learned_token_set_.count(token) != 0) {
            OffsetArray &offsets = learned_by_token[token];
            offsets.push_back(static_cast<uint32_t>(span.first));
            offsets.push_back(static_cast<uint32_t>(span.second));
        }
    }
    for (auto &[learned, flattened] : learned_by_token) {
        (*learned_match_spans_)[learned].insert_or_assign(file.name,
                                                          std::make_shared<const OffsetArray>(std::move(flattened)));
    }
}

bool ConcordanceSearchRun::add_rows(size_t file_position, int64_t file_index, const ConcordanceFileText &file,
                                    ConcordanceFlatSpans spans, bool shared_spans)
{
    if (spans.empty()) {
        consider_progress(std::min(
            99, static_cast<int>(static_cast<double>(100 * (file_position + 1)) / static_cast<double>(file_total_))));
        return true;
    }
    const OffsetArray &line_starts = *file.line_starts;
    const OffsetArray &speaker_starts = *file.speaker_starts;
    if (lazy_single_token_results_) {
        if (!selected_speaker_names_.isEmpty()) {
            kept_offsets_.clear();
            StartCursor speaker_cursor;
            int64_t previous_match_start = -1;
            for (size_t k = 0; k < spans.size(); ++k) {
                const TokenSpan span = spans.item(k);
                const int64_t speaker_index = speaker_cursor.place(speaker_starts, span.first, previous_match_start);
                const QString speaker =
                    speaker_index >= 0 ? (*file.speaker_names)[static_cast<size_t>(speaker_index)] : QString();
                if (selected_speaker_names_.contains(speaker.isNull() ? QStringLiteral("") : speaker)) {
                    kept_offsets_.push_back(static_cast<uint32_t>(span.first));
                    kept_offsets_.push_back(static_cast<uint32_t>(span.second));
                }
                previous_match_start = span.first;
            }
            token_count_ += static_cast<int64_t>(lazy_rows_->append_copied_block(
                file_index, kept_offsets_.data(), kept_offsets_.size() / 2, file.line_starts, file.line_numbers,
                file.speaker_starts, file.speaker_names));
        } else if (shared_spans) {
            // The word index's own array: its rows cost nothing more.
            token_count_ += static_cast<int64_t>(lazy_rows_->append_block(
                file_index, spans, file.line_starts, file.line_numbers, file.speaker_starts, file.speaker_names));
        } else {
            // A copy in the rows' chunks lets the matcher's array go with its file.
            token_count_ += static_cast<int64_t>(
                lazy_rows_->append_copied_block(file_index, spans.data(), spans.size(), file.line_starts,
                                                file.line_numbers, file.speaker_starts, file.speaker_names));
        }
        consider_progress(std::min(
            99, static_cast<int>(static_cast<double>(100 * (file_position + 1)) / static_cast<double>(file_total_))));
        return true;
    }
    const size_t match_total = std::max<size_t>(1, spans.size());
    {
        StartCursor line_cursor;
        StartCursor speaker_cursor;
        int64_t previous_match_start = -1;
        const bool between_markers = in_.match_mode == MatchMode::between_markers;
        const int64_t text_length = static_cast<int64_t>(file.source_text.size());
        const CodePointText *comment_masked = file.comment_masked_text ? &*file.comment_masked_text : nullptr;
        for (size_t match_position = 0; match_position < spans.size(); ++match_position) {
            if ((match_position & 511U) == 0 && checkpoint()) {
                return false;
            }
            const auto [start_index, end_index] = spans.item(match_position);
            const int64_t line_index =
                std::max<int64_t>(0, line_cursor.place(line_starts, start_index, previous_match_start));
            const int64_t speaker_index = speaker_cursor.place(speaker_starts, start_index, previous_match_start);
            previous_match_start = start_index;

            ConcordanceRow row;
            row.line_start = line_starts.at(static_cast<size_t>(line_index));
            row.open_ended_match = between_markers && end_index == text_length;
            if (speaker_index >= 0) {
                row.speaker = (*file.speaker_names)[static_cast<size_t>(speaker_index)];
            }
            if (row.speaker.isNull()) {
                row.speaker = QStringLiteral("");
            }
            row.match_is_comment = comment_masked != nullptr &&
                                   static_cast<size_t>(start_index) < comment_masked->size() &&
                                   file.source_text[static_cast<size_t>(start_index)] !=
                                       (*comment_masked)[static_cast<size_t>(start_index)];
            if (!selected_speaker_names_.isEmpty() && !selected_speaker_names_.contains(row.speaker)) {
                continue;
            }
            row.line_number = file.line_numbers->at(static_cast<size_t>(line_index));
            ++token_count_;
            row.original_order = token_count_ - 1;
            row.file_index = file_index;
            row.start = start_index;
            row.end = end_index;
            row_list_->append(std::move(row));
            if ((match_position & 2047U) == 0 || match_position + 1 == match_total) {
                const double done = static_cast<double>(file_position) +
                                    static_cast<double>(match_position + 1) / static_cast<double>(match_total);
                consider_progress(std::min(99, static_cast<int>(100.0 * done / static_cast<double>(file_total_))));
            }
        }
    }
    consider_progress(std::min(
        99, static_cast<int>(static_cast<double>(100 * (file_position + 1)) / static_cast<double>(file_total_))));
    return true;
}

bool ConcordanceSearchRun::scan_file(size_t file_position, PreparedFile prepared)
{
    if (prepared.preparation_error) {
        std::rethrow_exception(prepared.preparation_error);
    }
    if (checkpoint()) {
        return false;
    }
    const ConcordanceFileText &file = prepared.file;
    const int64_t file_index = static_cast<int64_t>(result_files_->size());
    ConcordanceFileRecord record;
    record.name = file.name;
    record.text = file.source_text;
    record.token_starts = file.context_token_starts;
    record.token_ends = file.context_token_ends;
    record.token_positions_ready = in_.context_words.has_value() && !file.context_token_starts->empty();
    result_files_->push_back(std::move(record));

    if (prepared.match_error) {
        std::rethrow_exception(prepared.match_error);
    }
    OffsetArrayPtr spans;
    // Spans the rows already hold (those of an earlier file with the same text).
    std::optional<ConcordanceFlatSpans> held_rows;
    switch (prepared.source) {
    case SpanSource::indexed:
        spans = prepared.spans;
        break;
    case SpanSource::pattern:
        spans = prepared.spans;
        break;
    case SpanSource::matcher:
        spans = prepared.spans;
        if (checkpoint()) {
            return false;
        }
        break;
    case SpanSource::span_cache: {
        SpanCacheEntry *entry = prepared.entry.get();
        if (entry->row_spans) {
            held_rows = entry->row_spans;
        } else {
            spans = prepared.entry->wait();
        }
        if (span_cache_.count(entry) == 0) {
            if (checkpoint()) {
                return false;
            }
            const size_t characters = entry->key_size;
            if (span_cache_.size() < SPAN_CACHE_TEXTS && span_cache_characters_ + characters <= SPAN_CACHE_CHARACTERS) {
                span_cache_.insert(entry);
                span_cache_entries_.push_back(prepared.entry);
                span_cache_characters_ += characters;
            } else {
                span_registry_.release(prepared.entry);
            }
        }
        break;
    }
    }
    if (prepared.source != SpanSource::indexed && in_.match_mode == MatchMode::between_markers &&
        in_.max_between_words != 0) {
        spans = keep_between_word_limit(file, spans);
    }
    ConcordanceFlatSpans match_spans = held_rows ? *held_rows : ConcordanceFlatSpans(spans);
    if (learned_match_spans_ && !match_spans.empty()) {
        learn_postings(file, match_spans);
    }
    if (checkpoint()) {
        return false;
    }
    const size_t blocks_before = lazy_rows_ ? lazy_rows_->blocks().size() : 0;
    if (!match_spans.empty()) {
        prepared.file.make_line_tables();
    }
    if (!add_rows(file_position, file_index, file, std::move(match_spans),
                  prepared.source == SpanSource::indexed || held_rows.has_value())) {
        return false;
    }
    if (prepared.source == SpanSource::span_cache && !held_rows && lazy_rows_ && selected_speaker_names_.isEmpty() &&
        span_cache_.count(prepared.entry.get()) != 0) {
        // A kept entry reads its spans from the rows' copy from now on: a later file of the
        // same text shares them, and the matcher's array goes.
        prepared.entry->row_spans =
            lazy_rows_->blocks().size() > blocks_before ? lazy_rows_->blocks().back().spans : ConcordanceFlatSpans();
        prepared.entry->drop_spans();
    }
    return true;
}

std::vector<std::u32string> ConcordanceSearchRun::write_back_learned_postings()
{
    std::vector<std::u32string> completed;
    if (!learned_match_spans_) {
        return completed;
    }
    analysis_index::CorpusWordIndex &index = *concordance_index_;
    std::lock_guard<std::recursive_mutex> lock(index.lock());
    for (const std::u32string &token : learned_tokens_) {
        const SpanMap &token_spans = learned_match_spans_->at(token);
        QSet<QString> expected_files;
        std::optional<analysis_index::WordId> word = index.words().find(token);
        if (word) {
            if (const analysis_index::FileNamesPtr *names = index.candidate_list(*word)) {
                expected_files = QSet<QString>((*names)->begin(), (*names)->end());
            }
        }
        QSet<QString> found_files;
        for (const auto &entry : token_spans) {
            found_files.insert(entry.first);
        }
        if (expected_files != found_files) {
            continue;
        }
        if (!word) {
            word = index.word_table()->intern(token);
        }
        index.record_learned_posting(*word, token_spans);
        completed.push_back(token);
    }
    return completed;
}

void ConcordanceSearchRun::run()
{
    const double start_time = wall_clock_seconds();
    if (checkpoint()) {
        return;
    }
    mixin_.emit_concordance_progress(1);
    concordance_index_ = mixin_._prepare_indexed_concordance();
    if (checkpoint()) {
        return;
    }

    learned_tokens_ = mixin_._concordance_index_learn_tokens;
    if (concordance_index_ && !learned_tokens_.empty()) {
        learned_match_spans_.emplace();
        for (const std::u32string &token : learned_tokens_) {
            learned_match_spans_->try_emplace(token);
        }
    }
    learned_token_set_.insert(learned_tokens_.begin(), learned_tokens_.end());

    std::vector<std::u32string> search_query_tokens;
    if (in_.search_query) {
        search_query_tokens = text_processing::tokenize_words(code_points_of(*in_.search_query), true);
    }
    can_reuse_single_token_spans_ = search_query_tokens.size() == 1;
    if (in_.speaker_names_to_search && !in_.speaker_names_to_search->isEmpty()) {
        for (const QString &name : *in_.speaker_names_to_search) {
            selected_speaker_names_.insert(name.isNull() ? QStringLiteral("") : name);
        }
    }
    const MatchMode mode = in_.match_mode;
    lazy_single_token_results_ = can_reuse_single_token_spans_ &&
                                 (mode == MatchMode::equals || mode == MatchMode::anywhere ||
                                  mode == MatchMode::starts_with || mode == MatchMode::ends_with) &&
                                 !in_.exclude_exact && !in_.include_comments;
    if (lazy_single_token_results_) {
        lazy_rows_ = std::make_shared<ConcordanceLazyRows>();
    } else {
        row_list_ = std::make_shared<ConcordanceRowList>();
    }

    // Each present hint narrows the files to search afresh, so the last one decides.
    std::optional<QStringList> scan_file_names = in_.file_names_to_search;
    auto apply_hint = [&](const QStringList &hint_names) {
        if (!in_.file_names_to_search) {
            scan_file_names = hint_names;
            return;
        }
        const QSet<QString> allowed(hint_names.begin(), hint_names.end());
        QStringList narrowed;
        for (const QString &name : *in_.file_names_to_search) {
            if (allowed.contains(name)) {
                narrowed << name;
            }
        }
        scan_file_names = narrowed;
    };
    auto keys_of = [](const SpanMap &map) {
        QStringList names;
        for (const auto &entry : map) {
            names << entry.first;
        }
        return names;
    };
    if (in_.candidate_match_spans) {
        apply_hint(keys_of(*in_.candidate_match_spans));
    }
    if (in_.candidate_phrase_anchor_spans) {
        apply_hint(keys_of(*in_.candidate_phrase_anchor_spans));
    }
    if (in_.candidate_file_names) {
        apply_hint(*in_.candidate_file_names);
    }

    if (in_.candidate_source_cache) {
        // Records are taken in the order of the names; names without one are skipped.
        const SourceRecordMap &records = *in_.candidate_source_cache;
        auto take = [&](const QString &name) {
            if (const analysis_index::SourceRecordPtr *record = records.get(name)) {
                grouped_files_.push_back(ScanFile{name, nullptr, *record});
            }
        };
        if (scan_file_names) {
            for (const QString &name : *scan_file_names) {
                take(name);
            }
        } else {
            for (const auto &entry : records) {
                take(entry.first);
            }
        }
    } else {
        std::optional<QSet<QString>> scan_set;
        if (scan_file_names) {
            scan_set = QSet<QString>(scan_file_names->begin(), scan_file_names->end());
        }
        const CorpusTablePtr table = in_.org_df ? in_.org_df : empty_corpus_table();
        corpus_groups_ = group_rows_by_file(*table, scan_set);
        grouped_files_.reserve(corpus_groups_.size());
        for (const CorpusFileGroup &group : corpus_groups_) {
            grouped_files_.push_back(ScanFile{group.file_name, &group, nullptr});
        }
    }
    const bool empty_scope = grouped_files_.empty();
    file_total_ = std::max<size_t>(1, grouped_files_.size());
    // Each scanned file gets a record and at most one block of rows: room for all of them
    // at once rather than a copy of the list each time it doubles.
    result_files_->reserve(grouped_files_.size());
    if (lazy_rows_) {
        lazy_rows_->reserve_blocks(grouped_files_.size());
    }
    if (checkpoint()) {
        return;
    }

    auto result = std::make_shared<ConcordanceResult>();
    result->context_characters = in_.context_characters;
    result->context_words = in_.context_words;
    result->keep_apostrophe_forms = in_.keep_apostrophe_forms;
    result->match_mode = in_.match_mode;
    result->search_query = in_.search_query;
    result->word_count_index = concordance_index_;

    if (empty_scope) {
        const double time_taken = wall_clock_seconds() - start_time;
        QObject *made = mixin_._new_concordance_model(result);
        mixin_.concordance_result = result;
        mixin_.emit_concordance_progress(100);
        mixin_.emit_concordance_results(0, time_taken, made);
        mixin_.model = made;
        return;
    }

    last_progress_ = 1;
    if (!in_.search_query) {
        pattern_ = std::make_unique<ConcordancePattern>(in_.pattern);
    }
    search_thread_ = QThread::currentThread();
    text_processing::SingleTokenMatchCache single_token_match_cache;
    {
        std::shared_ptr<ScanAhead> ahead;
        ahead_cancelled_ = [this] {
            return mixin_._concordance_cancel_event.is_set() || search_thread_->isInterruptionRequested() ||
                   scan_ahead_stopped_;
        };
        // With the index's spans and source records a file is ready in a few pointer
        // copies: handing it over between threads would cost more than that.
        const bool ready_from_index = in_.candidate_match_spans && in_.candidate_source_cache;
        ahead = std::make_shared<ScanAhead>(
            grouped_files_.size(), ready_from_index ? 0 : mixin_.concordance_scan_threads,
            [this](size_t index, text_processing::SingleTokenMatchCache &cache) { return prepare(index, cache); },
            single_token_match_cache,
            [this](size_t index) {
                const ScanFile &scan = grouped_files_[index];
                return scan.group != nullptr ? scan.group->row_count()
                                             : static_cast<size_t>(scan.record->line_starts.size());
            });
        struct StopOnExit {
            ScanAhead &ahead;
            bool &stopped;
            ~StopOnExit()
            {
                stopped = true;
                ahead.stop();
            }
        } stop_on_exit{*ahead, scan_ahead_stopped_};
        for (size_t file_position = 0; file_position < grouped_files_.size(); ++file_position) {
            if (checkpoint()) {
                return;
            }
            if (!scan_file(file_position, ahead->take(file_position))) {
                return;
            }
        }
    }
    if (checkpoint()) {
        return;
    }

    std::vector<std::u32string> completed = write_back_learned_postings();
    result->rows =
        lazy_single_token_results_ ? ConcordanceRowSequencePtr(lazy_rows_) : ConcordanceRowSequencePtr(row_list_);
    result->files = result_files_;
    if (completed.size() == 1) {
        result->learned_concordance_index_token = completed.front();
    }
    result->learned_concordance_index_tokens = std::move(completed);
    QObject *made = mixin_._new_concordance_model(result);
    mixin_.concordance_result = result;
    const double time_taken = wall_clock_seconds() - start_time;
    mixin_.emit_concordance_progress(100);
    mixin_.emit_concordance_results(token_count_, time_taken, made);
    mixin_.model = made;
}

// --- ConcordanceAnalysisMixin -------------------------------------------------------------------

int default_concordance_scan_threads()
{
    // Each scanning thread works on about three copies of one text at a time; four keep
    // that small beside the rows of a large result while scanning near memory speed. A
    // process held to fewer cores (taskset, a container) gets no more threads than it has.
    return std::clamp(static_cast<int>(analysis_index::usable_cores()), 1, 4);
}

ConcordanceAnalysisMixin::ConcordanceAnalysisMixin() : concordance_scan_threads(default_concordance_scan_threads())
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        gui_thread = application->thread();
    }
}

ConcordanceAnalysisMixin::~ConcordanceAnalysisMixin() = default;

void ConcordanceAnalysisMixin::request_concordance_cancel() { _concordance_cancel_event.set(); }

bool ConcordanceAnalysisMixin::concordance_cancel_requested() const
{
    if (_concordance_cancel_event.is_set()) {
        return true;
    }
    QThread *current = QThread::currentThread();
    return current != nullptr && current->isInterruptionRequested();
}

bool ConcordanceAnalysisMixin::finish_cancelled_concordance_work()
{
    if (!concordance_cancel_requested()) {
        return false;
    }
    if (!_concordance_cancel_emitted) {
        _concordance_cancel_emitted = true;
        emit_concordance_cancelled();
    }
    return true;
}

void ConcordanceAnalysisMixin::emit_concordance_results(int64_t token_count, double time_taken, QObject *result_model)
{
    if (gui_thread != nullptr && result_model != nullptr && result_model->thread() != gui_thread) {
        result_model->moveToThread(gui_thread);
    }
    emit_concordance_request_attributes(concordance_inputs.concordance_request_id, token_count, time_taken,
                                        result_model);
    emit_conc_attributes(token_count, time_taken, result_model);
}

void ConcordanceAnalysisMixin::process_concordance_results()
{
    ConcordanceSearchRun run(*this);
    run.run();
}

QObject *ConcordanceAnalysisMixin::_new_concordance_model(const ConcordanceResultPtr &) { return nullptr; }

TokenSpanResult ConcordanceAnalysisMixin::_find_concordance_token_matches(const CodePointText &text,
                                                                          const QString &query,
                                                                          const TokenMatchOptions &options)
{
    return text_processing::find_token_matches(text, query, options);
}

int ConcordanceAnalysisMixin::_analysis_progress_step() const { return ANALYSIS_PROGRESS_STEP; }

analysis_index::CorpusWordIndexPtr ConcordanceAnalysisMixin::_available_word_count_index() { return word_count_index; }

analysis_index::CorpusWordIndexPtr ConcordanceAnalysisMixin::_prepare_indexed_concordance()
{
    ConcordanceSearchInputs &in = concordance_inputs;
    _concordance_index_learn_tokens.clear();
    if (in.include_comments || in.match_mode == MatchMode::between_markers || !in.search_query) {
        return nullptr;
    }
    analysis_index::CorpusWordIndexPtr index = _available_word_count_index();
    if (!index || !analysis_index::supports(*index, in.word_list_baseline_cache_key)) {
        return nullptr;
    }
    const bool complete_corpus_scope =
        !in.file_names_to_search && (!in.speaker_names_to_search || in.speaker_names_to_search->isEmpty()) &&
        !in.candidate_file_names && !in.candidate_match_spans && !in.candidate_phrase_anchor_spans;
    analysis_index::FileNameList file_names;
    if (in.file_names_to_search) {
        file_names = std::vector<QString>(in.file_names_to_search->begin(), in.file_names_to_search->end());
    }
    {
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        std::optional<analysis_index::ConcordanceHints> hints = analysis_index::concordance_hints(
            *index, *in.search_query, in.match_mode, in.exclude_exact, in.partial_final_word, file_names);
        if (!hints) {
            return nullptr;
        }
        const std::vector<QString> &derived_files = hints->candidate_file_names;
        if (!in.candidate_file_names) {
            in.candidate_file_names = QStringList(derived_files.begin(), derived_files.end());
        } else {
            const QSet<QString> allowed(derived_files.begin(), derived_files.end());
            QStringList narrowed;
            for (const QString &name : *in.candidate_file_names) {
                if (allowed.contains(name)) {
                    narrowed << name;
                }
            }
            in.candidate_file_names = narrowed;
        }
        if (!in.candidate_match_spans && hints->candidate_match_spans) {
            in.candidate_match_spans.emplace(*hints->candidate_match_spans);
        }
        if (!in.candidate_phrase_anchor_spans) {
            if (hints->candidate_phrase_anchor_spans) {
                in.candidate_phrase_anchor_spans.emplace(*hints->candidate_phrase_anchor_spans);
            }
            in.candidate_phrase_anchor_index = std::max<int64_t>(0, hints->candidate_phrase_anchor_index.value_or(0));
        }
        if (complete_corpus_scope && !hints->learn_index_tokens.empty() && !hints->candidate_match_spans) {
            _concordance_index_learn_tokens = hints->learn_index_tokens;
        }
    }
    if (in.candidate_source_cache || in.context_words) {
        return index;
    }
    const QStringList names = in.candidate_file_names.value_or(QStringList());
    // The record of each name, the index's full one first; one look-up each when every
    // file has one, as after the first search.
    auto find_record = [&](const QString &name) -> const analysis_index::SourceRecordPtr * {
        const analysis_index::SourceRecordPtr *record =
            index->source_cache().empty() ? nullptr : index->source_cache().get(name);
        return record != nullptr ? record : index->concordance_source_cache().get(name);
    };
    SourceRecordMap combined;
    QSet<QString> missing;
    {
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        combined.reserve(static_cast<size_t>(names.size()));
        for (const QString &name : names) {
            if (const analysis_index::SourceRecordPtr *record = find_record(name)) {
                combined.insert_or_assign(name, *record);
            } else {
                missing.insert(name);
            }
        }
    }
    if (!missing.isEmpty()) {
        // Built without the lock: only the merge below touches the index.
        const CorpusTablePtr table = in.org_df ? in.org_df : empty_corpus_table();
        SourceRecordMap prepared;
        for (const CorpusFileGroup &group : group_rows_by_file(*table, missing)) {
            if (finish_cancelled_concordance_work()) {
                return nullptr;
            }
            const CorpusRowRange &first = group.ranges.front();
            if (group.ranges.size() == 1 && first.begin == 0 && first.end == first.segment->size()) {
                // A whole segment: the record shares its joined text.
                prepared.insert_or_assign(group.file_name,
                                          analysis_index::build_concordance_source_record(
                                              first.segment->text(), first.segment->line_starts()->to_vector(),
                                              first.segment->line_numbers()));
                continue;
            }
            auto [lines, line_numbers] = group_lines(group);
            prepared.insert_or_assign(group.file_name,
                                      analysis_index::build_concordance_source_record(lines, std::move(line_numbers)));
        }
        std::lock_guard<std::recursive_mutex> lock(index->lock());
        index->add_concordance_source_records(prepared);
        combined = SourceRecordMap();
        for (const QString &name : names) {
            const analysis_index::SourceRecordPtr *record = find_record(name);
            if (record == nullptr) {
                return index;
            }
            combined.insert_or_assign(name, *record);
        }
    }
    in.candidate_source_cache.emplace(std::move(combined));
    return index;
}

}  // namespace veldran::concordance
