// Where the word-index cache files live, the anonymous name of the open project's files,
// the files a cleanup must keep, and the one quiet cleanup of each run.

#include "window/core/main_window.h"

#include "analysis/index/corpus_word_index.h"
#include "base/code_point_text.h"
#include "base/error.h"
#include "base/unicode.h"
#include "window/core/main_window_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>

namespace {

const QString CACHE_FOLDER_NAME = QStringLiteral("analysis-indexes");
const QString FALLBACK_CACHE_BASE_NAME = QStringLiteral("VELDRAN-Zel-cache");
const QString CLEANUP_THREAD_NAME = QStringLiteral("veldran-analysis-cache-cleanup");

}  // namespace

QString Main::analysis_cache_directory()
{
    return analysis_cache_directory_for(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString Main::analysis_cache_directory_for(const QString &cache_location)
{
    const QString base =
        cache_location.isEmpty() ? QDir(QDir::tempPath()).filePath(FALLBACK_CACHE_BASE_NAME) : cache_location;
    return QDir(base).filePath(CACHE_FOLDER_NAME);
}

std::optional<QString> Main::analysis_cache_project_digest() const
{
    const QString project = veldran_file_name.value_or(QString());
    if (project.isEmpty()) {
        return std::nullopt;
    }
    QString resolved;
    try {
        resolved = python_realpath(project);
    } catch (const std::exception &) {
        resolved = python_abspath(project);
    }
    // Folded so that two spellings of one path differing in case share their files.
    const std::u32string folded = veldran::unicode::casefold(veldran::code_points_of(resolved));
    const QByteArray digest =
        QCryptographicHash::hash(veldran::qstring_from_code_points(folded).toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    return QString::fromLatin1(digest.left(20));
}

QSet<QString> Main::protected_analysis_cache_paths() const
{
    QSet<QString> paths;
    for (const auto &entry : _word_count_index_cache) {
        if (!entry.second) {
            continue;
        }
        const QString persisted = entry.second->persisted_path().value_or(QString());
        if (!persisted.isEmpty()) {
            paths.insert(persisted);
        }
    }
    const std::optional<QString> digest = analysis_cache_project_digest();
    if (digest) {
        // Every cache file of the open project, whatever the index options in its name.
        const QString prefix = QStringLiteral("word-") + *digest + QLatin1Char('-');
        const QString folder = analysis_cache_directory();
        const QDir directory(folder);
        const QStringList names =
            directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (name.startsWith(prefix) && name.endsWith(QLatin1String(".sqlite3")) &&
                name.size() >= prefix.size() + 8) {
                paths.insert(directory.filePath(name));
            }
        }
    }
    return paths;
}

void Main::schedule_analysis_cache_cleanup()
{
    _analysis_cache_cleanup_timer->start(ANALYSIS_CACHE_CLEANUP_LAUNCH_DELAY_MS);
}

bool Main::start_analysis_cache_cleanup()
{
    if (_analysis_cache_cleanup_thread && _analysis_cache_cleanup_thread->isRunning()) {
        return false;
    }
    // Everything the thread needs is taken here, so it never reads the window's caches.
    const QString folder = analysis_cache_directory();
    const QSet<QString> protected_set = protected_analysis_cache_paths();
    QStringList protected_paths(protected_set.begin(), protected_set.end());
    std::sort(protected_paths.begin(), protected_paths.end());
    AnalysisCacheCleaner cleaner = _analysis_cache_cleaner;
    if (!cleaner) {
        cleaner = [](const QString &directory, const veldran::storage::CleanupOptions &options) {
            return veldran::storage::cleanup_analysis_cache(directory, options);
        };
    }

    if (_analysis_cache_cleanup_thread) {
        // The last cleanup has ended; its thread object goes with the new one's start.
        _analysis_cache_cleanup_thread->wait();
        delete _analysis_cache_cleanup_thread.data();
    }
    QThread *thread = QThread::create(
        [this, folder, protected_paths, cleaner] { run_analysis_cache_cleanup(folder, protected_paths, cleaner); });
    thread->setObjectName(CLEANUP_THREAD_NAME);
    thread->setParent(this);
    _analysis_cache_cleanup_thread = thread;
    thread->start();
    return true;
}

void Main::run_analysis_cache_cleanup(const QString &cache_directory, const QStringList &protected_paths,
                                      const AnalysisCacheCleaner &cleaner)
{
    try {
        veldran::storage::CleanupOptions options;
        options.protected_paths = protected_paths;
        options.max_age_seconds = veldran::storage::ANALYSIS_CACHE_MAX_AGE_SECONDS;
        options.max_total_bytes = veldran::storage::ANALYSIS_CACHE_MAX_TOTAL_BYTES;
        auto report = std::make_shared<const veldran::storage::CleanupReport>(cleaner(cache_directory, options));
        // Readers on the interface thread see the old report or the new one, never a mix.
        std::atomic_store(&_analysis_cache_cleanup_report, std::move(report));
        emit analysisCacheCleanupFinished();
    } catch (const std::exception &error) {
        // The last report stays and nobody is told; the cleanup is disposable work.
        qWarning("VELDRAN: the cache cleanup stopped: %s", veldran::error_type_name(error).c_str());
    } catch (...) {
        qWarning("VELDRAN: the cache cleanup stopped");
    }
}

void Main::shutdown_analysis_cache_cleanup()
{
    _analysis_cache_cleanup_timer->stop();
    if (_analysis_cache_cleanup_thread && _analysis_cache_cleanup_thread->isRunning()) {
        _analysis_cache_cleanup_thread->wait();
    }
}
