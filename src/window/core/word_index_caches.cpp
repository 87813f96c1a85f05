/*
 * Keeps word indexes and their totals by baseline key, and moves the slow file work onto threads
 * of its own. A request to persist leaves a marker under the writer lock before its thread starts,
 * so the same request made again returns at once; the thread does its write through the Host,
 * takes itself out of the thread set and drops the marker if nothing was written. The cache
 * folder's cleanup runs apart from this on one thread and publishes its report through an atomic
 * pointer. Both kinds of thread use this object, so shutdown_writers and shutdown_cleanup must
 * come before its destruction.
 */
#include "window/core/word_index_caches.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/learned_posting_write_back.h"
#include "base/code_point_text.h"
#include "base/error.h"
#include "storage/storage_files.h"
#include "window/core/window_context.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace ai = veldran::analysis_index;

namespace {

const QString WHOLE_INDEX_WRITER_NAME = QStringLiteral("veldran-analysis-cache");
const QString POSTINGS_WRITER_NAME = QStringLiteral("veldran-concordance-cache");
const QString CACHE_FOLDER_NAME = QStringLiteral("analysis-indexes");
const QString FALLBACK_CACHE_BASE_NAME = QStringLiteral("VELDRAN-Zel-cache");
const QString CLEANUP_THREAD_NAME = QStringLiteral("veldran-analysis-cache-cleanup");

}  // namespace

// Defined here, not in the class, so the compiler has one place to emit the class's virtual table.
WordIndexCaches::Host::~Host() = default;

WordIndexCaches::WordIndexCaches(WindowContext &context, std::unique_ptr<Host> host)
    : _context(context), _host(std::move(host)), _analysis_cache_cleanup_timer(new QTimer(context.context_window()))
{
    // Without this the timer would fire again after every delay.
    _analysis_cache_cleanup_timer->setSingleShot(true);
}

// Waits for no thread, though the thread bodies capture `this`; the two shutdown calls do the
// waiting. The timer is the window's child and goes with it.
WordIndexCaches::~WordIndexCaches() = default;

// Compares element by element, and a key that is the start of another sorts first: [1, 2] comes
// before [1, 2, 0].
bool WordIndexCaches::BaselineKeyOrder::operator()(const ai::CacheKey &a, const ai::CacheKey &b) const
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const ai::CacheKeyValue &x, const ai::CacheKeyValue &y) { return x.value < y.value; });
}

// ---- The caches -------------------------------------------------------------------------

void WordIndexCaches::clear()
{
    // The signature memo may stay, since it is compared with its inputs on each use and cannot go
    // stale. The markers go without the lock, which is why no writer may be running.
    _word_list_corpus_baseline_cache.clear();
    _word_count_index_cache.clear();
    _word_count_index_persist_scheduled.clear();
    _word_count_postings_persist_scheduled.clear();
}

// `index` must not be null. An entry already under the key is replaced, and both maps change
// together so the totals match the index.
void WordIndexCaches::keep_index(const ai::CacheKey &key, const WordIndexPtr &index)
{
    _word_count_index_cache[key] = index;
    _word_list_corpus_baseline_cache[key] = {index->corpus_total(), index->corpus_unique()};
}

// Remembers only the last result: asking for A, B and then A again calls `make` three times. An
// empty result is remembered like any other.
std::optional<QString> WordIndexCaches::signature_of(SignatureFiles files, const QStringList &speaker_codes,
                                                     std::int64_t rows, const SignatureMaker &make) const
{
    const CorpusSignatureMemo *memo = _corpus_signature_memo ? &*_corpus_signature_memo : nullptr;
    if (memo != nullptr && memo->rows == rows && memo->files == files && memo->speaker_codes == speaker_codes) {
        return memo->signature;
    }
    CorpusSignatureMemo made;
    made.files = std::move(files);
    made.speaker_codes = speaker_codes;
    made.rows = rows;
    // Reads `made.files` because `files` has been moved from. If `make` throws, the earlier memo
    // is still whole.
    made.signature = make(made.files, made.speaker_codes, made.rows);
    _corpus_signature_memo = std::move(made);
    return _corpus_signature_memo->signature;
}

// ---- The writers ------------------------------------------------------------------------

void WordIndexCaches::start_writer(const QString &name, std::function<void()> body)
{
    QThread *thread = QThread::create(std::move(body));
    // Owned by the window as well, so one that ends after the last turn of the event loop
    // still goes with it (the window joins its writers first).
    thread->setParent(_context.context_window());
    // Set before start(), since Qt takes the system's thread name from it at that moment.
    thread->setObjectName(name);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    {
        const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
        // Added before the start: a quick writer could otherwise remove itself first and leave a
        // pointer in the set to a thread soon deleted.
        _word_count_index_cache_threads.insert(thread);
    }
    thread->start();
}

// Must be called on the writer's own thread, because the current thread is how it finds its entry.
void WordIndexCaches::forget_writer()
{
    QThread *self = QThread::currentThread();
    const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
    _word_count_index_cache_threads.remove(self);
}

bool WordIndexCaches::persist_index(const WordIndexPtr &index, const QString &path, const QString &signature)
{
    // The key as it is at the request; write_index compares it with the index's key at the time of
    // writing.
    const ai::CacheKey key = index->cache_key();
    const std::pair<QString, QString> marker{path, signature};
    {
        const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
        if (_word_count_index_persist_scheduled.count(marker) != 0) {
            return true;
        }
    }
    // A file that matches but still needs compacting falls through to a writer. Otherwise the
    // marker alone is recorded, so the next request skips the look at the disk.
    if (index->persisted_path() == path && index->persisted_signature() == signature && QFileInfo::exists(path) &&
        !index->needs_compact_persistence()) {
        const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
        _word_count_index_persist_scheduled.insert(marker);
        return true;
    }
    {
        const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
        _word_count_index_persist_scheduled.insert(marker);
    }
    // The captured shared pointer keeps the index alive even if the caches are cleared or the
    // entry is replaced before the write ends.
    start_writer(WHOLE_INDEX_WRITER_NAME, [this, index, key, path, signature, marker] {
        bool written = false;
        try {
            written = _host->run_index_write(*index, key, path, signature);
        } catch (...) {
            // An exception leaving a thread's body would end the program, so it counts as a failed
            // write. Dropping the marker below lets a later request try again.
            written = false;
        }
        forget_writer();
        if (!written) {
            const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
            _word_count_index_persist_scheduled.erase(marker);
        }
    });
    return true;
}

bool WordIndexCaches::write_index(ai::CorpusWordIndex &index, const ai::CacheKey &requested_key, const QString &path,
                                  const QString &signature)
{
    // A corpus change after the request re-keys the index: its contents no longer match
    // the signature worked out for that request, so nothing is written under it.
    const std::lock_guard<std::recursive_mutex> guard(index.lock());
    if (index.cache_key() != requested_key) {
        return false;
    }
    // The file already holds this index under this signature, so compacting it takes the place of
    // a full save.
    if (index.needs_compact_persistence() && index.persisted_path() == path &&
        index.persisted_signature() == signature) {
        return index.compact_persistent_candidates();
    }
    index.save(path, signature);
    return true;
}

bool WordIndexCaches::persist_postings(const WordIndexPtr &index, const std::vector<std::optional<QString>> &tokens)
{
    // Drops missing tokens and repeats but keeps the order of first appearance: "the", none, "a",
    // "the" becomes "the", "a". The marker holds this list, so the same tokens in another order
    // count as a new request.
    QStringList normalised;
    for (const std::optional<QString> &token : tokens) {
        if (token && !normalised.contains(*token)) {
            normalised << *token;
        }
    }
    if (!index || normalised.isEmpty()) {
        return false;
    }
    const QString path = index->persisted_path().value_or(QString());
    const QString signature = index->persisted_signature().value_or(QString());
    // Without a path and signature there is no file to add the postings to.
    if (path.isEmpty() || signature.isEmpty()) {
        return false;
    }
    const std::tuple<QString, QString, QStringList> marker{path, signature, normalised};
    {
        const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
        if (_word_count_postings_persist_scheduled.count(marker) != 0) {
            return true;
        }
        _word_count_postings_persist_scheduled.insert(marker);
    }
    start_writer(POSTINGS_WRITER_NAME, [this, index, normalised, marker] {
        bool written = false;
        std::exception_ptr failure;
        try {
            written = _host->run_postings_write(*index, normalised);
        } catch (...) {
            failure = std::current_exception();
        }
        forget_writer();
        if (!written) {
            const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
            _word_count_postings_persist_scheduled.erase(marker);
        }
        // Reported last, when the marker is already gone and the tokens can be requested again.
        if (failure) {
            _host->record_writer_failure(failure);
        }
    });
    return true;
}

bool WordIndexCaches::write_postings(ai::CorpusWordIndex &index, const QStringList &tokens)
{
    std::vector<std::optional<std::u32string>> points;
    points.reserve(static_cast<size_t>(tokens.size()));
    for (const QString &token : tokens) {
        points.emplace_back(veldran::code_points_of(token));
    }
    return ai::persist_token_spans_many(index, points);
}

// Uses the markers of persist_index, which then returns at its first check for this path and
// signature.
void WordIndexCaches::note_index_on_disk(const QString &path, const QString &signature)
{
    const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
    _word_count_index_persist_scheduled.insert({path, signature});
}

void WordIndexCaches::shutdown_writers()
{
    QList<QPointer<QThread>> running;
    {
        // Copies the set and releases the lock before waiting: a writer needs that lock in
        // forget_writer to finish, so waiting while holding it would deadlock.
        const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
        for (QThread *thread : _word_count_index_cache_threads) {
            running << QPointer<QThread>(thread);
        }
    }
    // Each writer is deleted only through the event loop of this thread, which does not
    // run while we wait, so the pointers stay valid.
    for (const QPointer<QThread> &thread : running) {
        if (thread) {
            thread->wait();
        }
    }
}

// A writer leaves this count just before its thread ends, so zero does not mean that each thread
// has finished.
int WordIndexCaches::running_writers()
{
    const std::lock_guard<std::mutex> guard(_word_count_index_cache_lock);
    return _word_count_index_cache_threads.size();
}

// ---- The cleanup --------------------------------------------------------------------------

QString WordIndexCaches::directory()
{
    return directory_for(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

// A location of "/c" gives "/c/analysis-indexes".
QString WordIndexCaches::directory_for(const QString &cache_location)
{
    const QString base = cache_location.isEmpty()
                             ? QDir(veldran::storage::system_temporary_folder()).filePath(FALLBACK_CACHE_BASE_NAME)
                             : cache_location;
    return QDir(base).filePath(CACHE_FOLDER_NAME);
}

// Starting a running timer restarts it, so a second call replaces the delay still pending.
void WordIndexCaches::schedule_cleanup(int delay_ms) { _analysis_cache_cleanup_timer->start(delay_ms); }

bool WordIndexCaches::start_cleanup(const QStringList &protected_paths)
{
    if (_analysis_cache_cleanup_thread && _analysis_cache_cleanup_thread->isRunning()) {
        return false;
    }
    // Everything the thread needs is taken here, so it never reads the caches.
    const QString folder = directory();
    Cleaner cleaner = _analysis_cache_cleaner;
    if (!cleaner) {
        cleaner = [](const QString &cache_directory, const veldran::storage::CleanupOptions &options) {
            return veldran::storage::cleanup_analysis_cache(cache_directory, options);
        };
    }

    if (_analysis_cache_cleanup_thread) {
        // The last cleanup has ended; its thread object goes with the new one's start.
        _analysis_cache_cleanup_thread->wait();
        // Deleting the thread also clears the QPointer that tracks it.
        delete _analysis_cache_cleanup_thread.data();
    }
    QThread *thread =
        QThread::create([this, folder, protected_paths, cleaner] { run_cleanup(folder, protected_paths, cleaner); });
    thread->setObjectName(CLEANUP_THREAD_NAME);
    thread->setParent(_context.context_window());
    _analysis_cache_cleanup_thread = thread;
    thread->start();
    return true;
}

// Runs on the cleanup thread, where no exception may escape. One thrown by cleanup_finished is
// caught too, but by then the new report is in place.
void WordIndexCaches::run_cleanup(const QString &cache_directory, const QStringList &protected_paths,
                                  const Cleaner &cleaner)
{
    try {
        veldran::storage::CleanupOptions options;
        options.protected_paths = protected_paths;
        options.max_age_seconds = veldran::storage::ANALYSIS_CACHE_MAX_AGE_SECONDS;
        options.max_total_bytes = veldran::storage::ANALYSIS_CACHE_MAX_TOTAL_BYTES;
        auto report = std::make_shared<const veldran::storage::CleanupReport>(cleaner(cache_directory, options));
        // Readers on the interface thread see the old report or the new one, never a mix.
        std::atomic_store(&_analysis_cache_cleanup_report, std::move(report));
        _host->cleanup_finished();
    } catch (const std::exception &error) {
        // The last report stays and nobody is told; the cleanup is disposable work.
        qWarning("VELDRAN: the cache cleanup stopped: %s", veldran::error_type_name(error).c_str());
    } catch (...) {
        qWarning("VELDRAN: the cache cleanup stopped");
    }
}

void WordIndexCaches::shutdown_cleanup()
{
    // Stopped first, so a pending cleanup is cancelled even when none is running.
    _analysis_cache_cleanup_timer->stop();
    if (_analysis_cache_cleanup_thread && _analysis_cache_cleanup_thread->isRunning()) {
        _analysis_cache_cleanup_thread->wait();
    }
}

// The returned pointer keeps its report alive after a later cleanup replaces it.
std::shared_ptr<const veldran::storage::CleanupReport> WordIndexCaches::cleanup_report() const
{
    return std::atomic_load(&_analysis_cache_cleanup_report);
}
