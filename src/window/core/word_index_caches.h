#pragma once

// The word indexes and corpus totals the word list, the statistics, the sequences and the
// concordance's word search share, by baseline key; the threads that write them to their
// cache files; and the one quiet cleanup of the cache folder a run makes. Kept beside the
// window's core because every analysis reaches it: what is worth keeping is decided by the
// window, which knows the corpus, the open project and its revisions, and hands over the
// path and signature of each write.

#include "analysis/index/word_index_cache_key.h"
#include "storage/analysis_cache.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

class QThread;
class QTimer;
class WindowContext;

namespace veldran::analysis_index {
class CorpusWordIndex;
}

class WordIndexCaches {
public:
    using WordIndexPtr = std::shared_ptr<veldran::analysis_index::CorpusWordIndex>;
    using CorpusTotals = std::pair<std::int64_t, std::int64_t>;  // total words, distinct words
    // Word list baseline keys in the order of their elements' values, so that true and 1
    // name the same entry, as the keys compare.
    struct BaselineKeyOrder {
        bool operator()(const veldran::analysis_index::CacheKey &a, const veldran::analysis_index::CacheKey &b) const;
    };
    template <typename Value>
    using ByBaselineKey = std::map<veldran::analysis_index::CacheKey, Value, BaselineKeyOrder>;
    // Runs one cleanup of the cache folder; the storage's own unless a test replaces it.
    using Cleaner = std::function<veldran::storage::CleanupReport(const QString &cache_directory,
                                                                  const veldran::storage::CleanupOptions &options)>;
    // A listed text's name and its stored content hash.
    using SignatureFiles = std::vector<std::pair<QString, QString>>;

    // What the caches ask of the window; the writers' bodies are the window's so that tests
    // can make a write slow or fail.
    class Host {
    public:
        Host() = default;
        Host(const Host &) = delete;
        Host &operator=(const Host &) = delete;
        virtual ~Host();
        // Run on the writer's own thread.
        virtual bool run_index_write(veldran::analysis_index::CorpusWordIndex &index,
                                     const veldran::analysis_index::CacheKey &requested_key, const QString &path,
                                     const QString &signature) = 0;
        virtual bool run_postings_write(veldran::analysis_index::CorpusWordIndex &index, const QStringList &tokens) = 0;
        // A postings writer failed; run on its thread.
        virtual void record_writer_failure(std::exception_ptr failure) = 0;
        // A cleanup's report replaced the last one; run on the cleanup's thread.
        virtual void cleanup_finished() = 0;
    };

    WordIndexCaches(WindowContext &context, std::unique_ptr<Host> host);
    WordIndexCaches(const WordIndexCaches &) = delete;
    WordIndexCaches &operator=(const WordIndexCaches &) = delete;
    ~WordIndexCaches();

    // ---- The caches ---------------------------------------------------------------------

    // Corpus totals and word indexes by baseline key.
    ByBaselineKey<CorpusTotals> &corpus_baselines() { return _word_list_corpus_baseline_cache; }
    const ByBaselineKey<CorpusTotals> &corpus_baselines() const { return _word_list_corpus_baseline_cache; }
    ByBaselineKey<WordIndexPtr> &indexes() { return _word_count_index_cache; }
    const ByBaselineKey<WordIndexPtr> &indexes() const { return _word_count_index_cache; }
    // Forgets every index, total and write marker; the writers have ended.
    void clear();
    // Keeps `index` under `key`, with its totals.
    void keep_index(const veldran::analysis_index::CacheKey &key, const WordIndexPtr &index);
    // Makes a corpus signature from the texts, speaker codes and rows.
    using SignatureMaker = std::function<std::optional<QString>(const SignatureFiles &files,
                                                                const QStringList &speaker_codes, std::int64_t rows)>;
    // The corpus signature of these texts, speaker codes and rows, made by `make` unless
    // the last one was made from the same: every published word list asks for it, and
    // hashing the identity of thousands of texts each time is felt on the interface thread.
    std::optional<QString> signature_of(SignatureFiles files, const QStringList &speaker_codes, std::int64_t rows,
                                        const SignatureMaker &make) const;

    // ---- The writers ----------------------------------------------------------------------

    // Starts a background write of a whole index to `path`, unless one is scheduled for the
    // path and signature or the file already holds it; true in every case.
    bool persist_index(const WordIndexPtr &index, const QString &path, const QString &signature);
    // Adds learned postings to the file the index was loaded from or saved to.
    bool persist_postings(const WordIndexPtr &index, const std::vector<std::optional<QString>> &tokens);
    // An index loaded from `path` needs no writing back.
    void note_index_on_disk(const QString &path, const QString &signature);
    // Returns once every writer running now has ended, however long that takes.
    void shutdown_writers();
    int running_writers();
    // The whole-index markers (cache path, corpus signature) written or scheduled for
    // writing, and the posting markers (cache path, corpus signature, normalised tokens).
    std::set<std::pair<QString, QString>> &scheduled_index_writes() { return _word_count_index_persist_scheduled; }
    std::set<std::tuple<QString, QString, QStringList>> &scheduled_postings_writes()
    {
        return _word_count_postings_persist_scheduled;
    }
    // The writer threads change the markers and their own set only while holding it.
    std::mutex &writer_lock() { return _word_count_index_cache_lock; }
    // Writes under the index's lock, and only while it still has the requested key.
    static bool write_index(veldran::analysis_index::CorpusWordIndex &index,
                            const veldran::analysis_index::CacheKey &requested_key, const QString &path,
                            const QString &signature);
    static bool write_postings(veldran::analysis_index::CorpusWordIndex &index, const QStringList &tokens);

    // ---- The cleanup ------------------------------------------------------------------------

    // The folder of the word-index cache files; not created here.
    static QString directory();
    // The cache folder inside a cache location; inside the temporary folder when the
    // location is empty.
    static QString directory_for(const QString &cache_location);
    // The one cleanup of a run starts `delay_ms` from now.
    void schedule_cleanup(int delay_ms);
    // Starts a cleanup thread that keeps `protected_paths`; false while one is still running.
    bool start_cleanup(const QStringList &protected_paths);
    // A cleanup not yet started never starts; a running one is waited for.
    void shutdown_cleanup();
    QTimer *cleanup_timer() const { return _analysis_cache_cleanup_timer; }
    // The thread of the latest cleanup, kept after it has ended.
    QPointer<QThread> cleanup_thread() const { return _analysis_cache_cleanup_thread; }
    // The last cleanup's report, read whole.
    std::shared_ptr<const veldran::storage::CleanupReport> cleanup_report() const;
    // Test hook: tests make a cleanup slow or failing through it; unset, the storage's runs.
    Cleaner &cleaner() { return _analysis_cache_cleaner; }

private:
    struct CorpusSignatureMemo {
        SignatureFiles files;
        QStringList speaker_codes;
        std::int64_t rows = 0;
        std::optional<QString> signature;
    };

    // Registers the writer in the thread set before it starts; each writer takes only
    // itself out again.
    void start_writer(const QString &name, std::function<void()> body);
    void forget_writer();
    // The body of a cleanup thread: the report replaces the last one before the window
    // hears of it; a failure keeps the last report and says nothing.
    void run_cleanup(const QString &cache_directory, const QStringList &protected_paths, const Cleaner &cleaner);

    WindowContext &_context;
    std::unique_ptr<Host> _host;
    mutable std::optional<CorpusSignatureMemo> _corpus_signature_memo;
    ByBaselineKey<CorpusTotals> _word_list_corpus_baseline_cache;
    ByBaselineKey<WordIndexPtr> _word_count_index_cache;
    std::set<std::pair<QString, QString>> _word_count_index_persist_scheduled;
    std::set<std::tuple<QString, QString, QStringList>> _word_count_postings_persist_scheduled;
    QSet<QThread *> _word_count_index_cache_threads;
    std::mutex _word_count_index_cache_lock;
    // Replaced as a whole by the cleanup thread before it signals; read with std::atomic_load.
    std::shared_ptr<const veldran::storage::CleanupReport> _analysis_cache_cleanup_report =
        std::make_shared<const veldran::storage::CleanupReport>(veldran::storage::empty_cleanup_report());
    QPointer<QThread> _analysis_cache_cleanup_thread;
    QTimer *_analysis_cache_cleanup_timer;
    Cleaner _analysis_cache_cleaner;
};
