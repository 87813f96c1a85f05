// The word list request and its baseline, the on-disk names of word indexes, their
// background writers, and carrying cached indexes across corpus changes.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/learned_posting_write_back.h"
#include "base/code_point_text.h"
#include "window/concordance/word_index_identity.h"
#include "window/core/word_index_caches.h"
#include "worker/worker.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

#include <exception>

namespace ai = veldran::analysis_index;

namespace {

// Builds the word list request and decides whether word counts come from memory, from an index
// file or from a fresh count. The cache key ties it together: its first value is the corpus
// revision, and the rest follows from the counting options, so a changed corpus or option no
// longer finds the old entry. Files on disk are checked against a corpus signature made from text
// names, content hashes, speaker codes and the row count. When the corpus changes, the indexes are
// edited in place and moved to the new revision instead of being counted again.
std::int64_t key_revision(const ai::CacheKey &key) { return key.empty() ? 0 : key.front().value; }

QString json_text(const veldran::ordered_json &value, const char *name)
{
    // A missing field and a field of another type both come back as a null string, so callers
    // cannot tell them apart.
    const auto found = value.find(name);
    if (found == value.end() || !found->is_string()) {
        return QString();
    }
    return QString::fromStdString(found->get<std::string>());
}

QStringList json_texts(const veldran::ordered_json &value, const char *name)
{
    QStringList texts;
    const auto found = value.find(name);
    if (found == value.end() || !found->is_array()) {
        return texts;
    }
    for (const veldran::ordered_json &item : *found) {
        // An entry that is not a string is kept as a null string, so positions hold: ["a", 5, "b"]
        // gives three items with a null one in the middle.
        texts << (item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString());
    }
    return texts;
}

}  // namespace

// ---- Request options and baseline cache ------------------------------------------------

Main::WordListAnalysisOptions Main::ConcordanceShared::current_word_list_analysis_options() const
{
    // Only the apostrophe rule and case sensitivity come from the window; the other options keep
    // their default values. A missing case box counts as not case sensitive.
    WordListAnalysisOptions options;
    options.keep_apostrophe_forms = _window.shared_state.keep_apostrophe_forms;
    options.word_list_case_sensitive = _window.controls().check_word_list_case_sensitive != nullptr &&
                                       _window.controls().check_word_list_case_sensitive->isChecked();
    return options;
}

Main::WordListGenerationScope Main::ConcordancePart::generation_scope_of(const AnalysisScope &scope,
                                                                         const WordListAnalysisOptions &options)
{
    WordListGenerationScope generation;
    // Blank fields are filled with their defaults, so a scope left blank and one that spells out
    // "all" and "files" describe the same generation.
    generation.mode = scope.mode.isEmpty() ? QStringLiteral("all") : scope.mode;
    generation.detail_kind = scope.detail_kind.isEmpty() ? QStringLiteral("files") : scope.detail_kind;
    generation.details = scope.details;
    generation.source_labels = scope.source_labels;
    generation.group_ids = scope.group_ids;
    generation.keep_apostrophe_forms = options.keep_apostrophe_forms;
    generation.word_list_case_sensitive = options.word_list_case_sensitive;
    return generation;
}

Main::WordListGenerationScope Main::ConcordanceShared::word_list_generation_scope()
{
    return ConcordancePart::generation_scope_of(reconcile_active_analysis_scope(),
                                                current_word_list_analysis_options());
}

Main::WordListRequest Main::ConcordanceShared::capture_word_list_request()
{
    WordListRequest request;
    // Scope and options are each read once and then passed on, so the generation scope, the cache
    // key and the worker's options in one request cannot disagree.
    request.scope = reconcile_active_analysis_scope();
    request.analysis_options = current_word_list_analysis_options();
    request.generation_scope = ConcordancePart::generation_scope_of(request.scope, request.analysis_options);
    request.sort_by_frequency = _window.radio_sort_frequency != nullptr && _window.radio_sort_frequency->isChecked();
    request.baseline_worker_options = _window.word_list_baseline_worker_options(request.analysis_options);
    request.dataframe = _window.shared_state.combined_files_lines;
    return request;
}

ai::CacheKey Main::word_list_baseline_cache_key(const std::optional<WordListAnalysisOptions> &options) const
{
    const WordListAnalysisOptions used = options ? *options : concordance_shared().current_word_list_analysis_options();
    // A length below 1 is raised to 1, so 0 and 1 share one key. The revision goes in first, which
    // is the place key_revision reads.
    return ai::word_list_baseline_key(shared_state._corpus_revision, used.keep_apostrophe_forms,
                                      used.word_list_case_sensitive, used.include_numbers, used.include_alphanumeric,
                                      used.include_one_character, std::max<std::int64_t>(1, used.ngram_size));
}

void Main::BaselineHandOver::apply_to(veldran::WorkerFields &fields) const
{
    // Without a baseline the worker's own field stays as it was, while the four fields below are
    // overwritten even when they are empty.
    if (word_list_corpus_baseline) {
        fields.word_list_corpus_baseline = veldran::word_list_analysis::CorpusBaseline{
            word_list_corpus_baseline->first, word_list_corpus_baseline->second};
    }
    fields.word_list_baseline_cache_key = word_list_baseline_cache_key;
    fields.word_count_index = word_count_index;
    fields.word_count_index_path = word_count_index_path;
    fields.word_count_index_signature = word_count_index_signature;
}

Main::BaselineHandOver Main::word_list_baseline_worker_options(const std::optional<WordListAnalysisOptions> &options)
{
    BaselineHandOver hand_over;
    hand_over.word_list_baseline_cache_key = word_list_baseline_cache_key(options);
    const ai::CacheKey &key = hand_over.word_list_baseline_cache_key;
    // Index and totals are looked up separately, as either can be cached without the other: totals
    // are stored even when a result brings no index that fits.
    const auto index = _word_index_caches->indexes().find(key);
    if (index != _word_index_caches->indexes().end()) {
        hand_over.word_count_index = index->second;
    }
    const auto totals = _word_index_caches->corpus_baselines().find(key);
    if (totals != _word_index_caches->corpus_baselines().end()) {
        hand_over.word_list_corpus_baseline = totals->second;
    }
    // The whole-corpus hash only when the worker may have to load an index from disk.
    if (!hand_over.word_count_index && key.back().value == 1) {
        hand_over.word_count_index_signature = corpus_word_index_signature();
        const std::optional<QString> path = concordance_part().word_count_index_cache_path(key);
        // The path is handed over only together with a signature, since a file could not be
        // checked against the corpus without one.
        if (hand_over.word_count_index_signature && path) {
            hand_over.word_count_index_path = path;
        }
    }
    return hand_over;
}

void Main::ConcordanceShared::cache_word_list_baseline_payload(
    const std::optional<ai::CacheKey> &baseline_cache_key,
    const std::optional<std::pair<std::int64_t, std::int64_t>> &corpus_baseline,
    const ai::CorpusWordIndexPtr &word_count_index)
{
    // The key is made anew from the present state of the window. A result that was started before
    // a corpus edit or a change of options carries a different key and is dropped, so late workers
    // cannot fill the cache with old counts.
    const ai::CacheKey key = _window.word_list_baseline_cache_key();
    if (!baseline_cache_key || *baseline_cache_key != key || !corpus_baseline) {
        return;
    }
    if (corpus_baseline->first < 0 || corpus_baseline->second < 0) {
        return;
    }
    _window._word_index_caches->corpus_baselines()[key] = *corpus_baseline;
    // The index must carry the same key itself. If it does not, the totals are still kept, but the
    // index is neither cached nor written.
    if (word_count_index && word_count_index->cache_key() == key) {
        _window._word_index_caches->indexes()[key] = word_count_index;
        _window.concordance_part().persist_word_count_index(word_count_index);
    }
}

// ---- Corpus signature and cache path ---------------------------------------------------

std::optional<QString> Main::corpus_word_index_signature(const std::optional<QHash<QString, QString>> &aliases) const
{
    // An empty corpus has no signature, and callers take that as a reason not to use the disk.
    if (!shared_state.combined_files_lines || shared_state.combined_files_lines->empty()) {
        return std::nullopt;
    }
    const QHash<QString, QString> names = aliases.value_or(QHash<QString, QString>());
    WordIndexCaches::SignatureFiles files;
    files.reserve(static_cast<size_t>(listview_files_conc->count()));
    for (int row = 0; row < listview_files_conc->count(); ++row) {
        const QString text = listview_files_conc->item(row)->text();
        // An alias replaces the listed name both in the signature and in the metadata lookup
        // below; a text without an alias keeps its own name.
        const QString name = names.value(text, text);
        QString hash;
        const auto record = shared_state.import_metadata.find(name);
        if (record != shared_state.import_metadata.end()) {
            const veldran::ordered_json &fields = record->second.fields();
            const auto stored = fields.find("content_sha256");
            if (stored != fields.end() && stored->is_string()) {
                hash = QString::fromStdString(stored->get<std::string>());
            }
        }
        // A text without a recorded hash still goes in with a null one, so adding or removing it
        // changes the list of files.
        files.emplace_back(name, hash);
    }
    // The function that makes the signature captures nothing and sees only the files, the speaker
    // codes and the row count. Anything else the signature should depend on has to be passed in as
    // well.
    return _word_index_caches->signature_of(
        std::move(files), shared_state.actual_speaker_code_names,
        static_cast<std::int64_t>(shared_state.combined_files_lines->row_count()),
        [](const WordIndexCaches::SignatureFiles &made, const QStringList &speaker_codes, std::int64_t rows) {
            std::vector<veldran::window::CorpusIdentityFile> identity;
            identity.reserve(made.size());
            for (const auto &[name, hash] : made) {
                identity.push_back({name, hash});
            }
            return veldran::window::corpus_signature(identity, speaker_codes, rows);
        });
}

std::optional<QString> Main::ConcordancePart::word_count_index_cache_path(const ai::CacheKey &key) const
{
    const std::optional<QString> digest = analysis_cache_project_digest();
    // Without a project digest there is no file name, so neither loading nor writing takes place.
    if (!digest) {
        return std::nullopt;
    }
    return QDir(analysis_cache_directory()).filePath(veldran::window::word_index_cache_file_name(*digest, key));
}

// ---- Background writers ------------------------------------------------------------------

class Main::WordIndexCachesHostAdapter final : public WordIndexCaches::Host {
public:
    // Only a reference is kept, so the window has to outlive the adapter and the caches that own
    // it.
    explicit WordIndexCachesHostAdapter(Main &window) : _window(window) {}

    bool run_index_write(ai::CorpusWordIndex &index, const ai::CacheKey &requested_key, const QString &path,
                         const QString &signature) override
    {
        // The writers reach the disk by way of the window: the caches call this host, the window's
        // method runs, and that hands over to the static write function of the caches.
        return _window.run_index_write(index, requested_key, path, signature);
    }
    bool run_postings_write(ai::CorpusWordIndex &index, const QStringList &tokens) override
    {
        return _window.run_postings_write(index, tokens);
    }
    void record_writer_failure(std::exception_ptr failure) override
    {
        _window.diagnostics_shared().record_background_error(failure);
    }
    void cleanup_finished() override { emit _window.analysisCacheCleanupFinished(); }

private:
    Main &_window;
};

std::unique_ptr<WordIndexCaches> Main::ConcordancePart::make_word_index_caches()
{
    return std::make_unique<WordIndexCaches>(_window, std::make_unique<WordIndexCachesHostAdapter>(_window));
}

bool Main::ConcordancePart::persist_word_count_index(const ai::CorpusWordIndexPtr &index)
{
    if (!index) {
        return false;
    }
    // Only a saved corpus gets its index written. With revision 7 saved and 8 current nothing is
    // written; persist_current_word_count_indexes can pass the index in again once the two agree.
    // The test also comes before the signature, which has to walk every listed text.
    if (!_window.shared_state._last_saved_corpus_revision ||
        *_window.shared_state._last_saved_corpus_revision != _window.shared_state._corpus_revision) {
        return false;
    }
    const std::optional<QString> signature = _window.corpus_word_index_signature();
    const std::optional<QString> path = word_count_index_cache_path(index->cache_key());
    if (!signature || !path) {
        return false;
    }
    return _window._word_index_caches->persist_index(index, *path, *signature);
}

bool Main::ConcordancePart::persist_word_count_postings(const ai::CorpusWordIndexPtr &index, const QString &token)
{
    // The vector type is written out because a bare {token} would also fit the QString overload,
    // which is this very method.
    return persist_word_count_postings(index, std::vector<std::optional<QString>>{token});
}

bool Main::ConcordancePart::persist_word_count_postings(const ai::CorpusWordIndexPtr &index,
                                                        const std::vector<std::optional<QString>> &tokens)
{
    return _window._word_index_caches->persist_postings(index, tokens);
}

bool Main::run_index_write(ai::CorpusWordIndex &index, const ai::CacheKey &requested_key, const QString &path,
                           const QString &signature)
{
    return WordIndexCaches::write_index(index, requested_key, path, signature);
}

bool Main::run_postings_write(ai::CorpusWordIndex &index, const QStringList &tokens)
{
    return WordIndexCaches::write_postings(index, tokens);
}

void Main::ConcordanceShared::persist_current_word_count_indexes()
{
    // A snapshot: a write request never changes the map, but the order is the map's.
    const std::vector<std::pair<ai::CacheKey, ai::CorpusWordIndexPtr>> entries(
        _window._word_index_caches->indexes().begin(), _window._word_index_caches->indexes().end());
    for (const auto &[key, index] : entries) {
        // persist_word_count_index compares the saved and current corpus revisions but not the
        // revision in the index's key. This test keeps an index of an earlier revision from being
        // written with the signature of the present corpus. Empty keys are excluded first because
        // key_revision reports them as 0.
        if (!key.empty() && key_revision(key) == _window.shared_state._corpus_revision) {
            _window.concordance_part().persist_word_count_index(index);
        }
    }
}

void Main::ConcordanceShared::shutdown_word_count_index_cache() { _window._word_index_caches->shutdown_writers(); }

int Main::ConcordancePart::running_word_count_index_writers() { return _window._word_index_caches->running_writers(); }

// ---- Indexes across corpus changes -----------------------------------------------------

bool Main::prepare_word_indexes_for_corpus_change(const std::optional<QHash<QString, QString>> &file_name_aliases)
{
    // Any index of the current revision is enough, whatever its counting options, and then nothing
    // is loaded.
    for (const auto &entry : _word_index_caches->indexes()) {
        if (!entry.first.empty() && key_revision(entry.first) == shared_state._corpus_revision) {
            return true;
        }
    }
    // The signature names every text, so it is only made when there is a saved index to
    // check it against: an import commits text after text into a corpus without one.
    const ai::CacheKey key = word_list_baseline_cache_key();
    const std::optional<QString> path = concordance_part().word_count_index_cache_path(key);
    if (!path || !QFileInfo::exists(*path)) {
        return false;
    }
    const std::optional<QString> signature = corpus_word_index_signature(file_name_aliases);
    if (!signature) {
        return false;
    }
    // The load is given both key and signature and its result may be null; that counts as having
    // no index to carry over.
    const ai::CorpusWordIndexPtr index = ai::CorpusWordIndex::load(*path, key, *signature);
    if (!index) {
        return false;
    }
    _word_index_caches->keep_index(key, index);
    // The index was just read from this path, so the caches are told that the file there already
    // goes with this signature.
    _word_index_caches->note_index_on_disk(*path, *signature);
    return true;
}

bool Main::ConcordanceShared::advance_word_indexes_for_corpus_change(int old_revision, int new_revision,
                                                                     const veldran::ordered_json &index_change)
{
    std::vector<std::pair<ai::CacheKey, ai::CorpusWordIndexPtr>> collected;
    for (const auto &entry : _window._word_index_caches->indexes()) {
        // Indexes for several option sets can exist at one revision, and all of them are carried.
        // Null entries are left out because the loop below locks each index.
        if (!entry.first.empty() && key_revision(entry.first) == old_revision && entry.second) {
            collected.push_back(entry);
        }
    }
    if (collected.empty()) {
        return false;
    }
    // A change that is not an object becomes an empty one, so its kind is a null string and the
    // loop gives up at its last branch.
    const veldran::ordered_json change = index_change.is_object() ? index_change : veldran::ordered_json::object();
    const QString kind = json_text(change, "kind");
    WordIndexCaches::ByBaselineKey<ai::CorpusWordIndexPtr> carried;
    try {
        for (const auto &[key, index] : collected) {
            // Held over both the edit and the change of key, so code that takes the same lock
            // cannot see the new words under the old revision.
            const std::lock_guard<std::recursive_mutex> guard(index->lock());
            if (kind == QLatin1String("replace_files")) {
                for (const QString &name : json_texts(change, "file_names")) {
                    std::vector<QString> lines;
                    std::vector<std::int64_t> line_numbers;
                    // A text may be spread over several segments. Lines and line numbers are
                    // gathered in the same order, so each line keeps its number. They come from
                    // the present table, which must therefore already hold the new text when this
                    // method runs.
                    for (const veldran::CorpusTable::SegmentPtr &segment :
                         _window.shared_state.combined_files_lines->segments()) {
                        if (segment->file_name != name) {
                            continue;
                        }
                        const std::vector<QString> some = segment->current_lines();
                        lines.insert(lines.end(), some.begin(), some.end());
                        const std::vector<std::int64_t> numbers = segment->line_numbers();
                        line_numbers.insert(line_numbers.end(), numbers.begin(), numbers.end());
                    }
                    // A replaced text with no lines in the table ends the attempt, and the caller
                    // learns from false that the indexes were not carried over.
                    if (lines.empty()) {
                        return false;
                    }
                    index->replace_file(name, lines, line_numbers);
                }
            } else if (kind == QLatin1String("delete_files")) {
                for (const QString &name : json_texts(change, "file_names")) {
                    index->remove_file(name);
                }
            } else if (kind == QLatin1String("rename_file")) {
                index->rename_file(json_text(change, "old_name"), json_text(change, "new_name"));
            } else if (kind == QLatin1String("rename_speaker")) {
                const QStringList names = json_texts(change, "file_names");
                // The index takes speaker codes as code points, while text names stay QStrings.
                index->rename_speaker(veldran::code_points_of(json_text(change, "old_code")),
                                      veldran::code_points_of(json_text(change, "new_code")),
                                      std::vector<QString>(names.begin(), names.end()));
            } else {
                // An unknown kind of change cannot be applied to an index, so it must not be
                // passed off as carried over.
                return false;
            }
            ai::CacheKey new_key = key;
            // Only the revision is exchanged. A key of revision 7 becomes the same key at revision
            // 8, and indexes with different options stay apart.
            new_key.front() = ai::CacheKeyValue::integer(new_revision);
            index->set_cache_key(new_key);
            carried[new_key] = index;
        }
    } catch (const std::exception &) {
        return false;
    }
    // Reached only when every collected index went through. The map is replaced as a whole, so
    // entries of any other revision go too.
    _window._word_index_caches->indexes() = carried;
    // The old totals belong to keys that are no longer asked for. They are rebuilt from the edited
    // indexes, as the total count followed by the number of different words.
    _window._word_index_caches->corpus_baselines().clear();
    for (const auto &[key, index] : carried) {
        _window._word_index_caches->corpus_baselines()[key] = {index->corpus_total(), index->corpus_unique()};
    }
    return true;
}
