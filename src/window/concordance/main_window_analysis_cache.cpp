// Where the word-index cache files live, the anonymous name of the open project's files,
// the files a cleanup must keep, and the start of the one quiet cleanup of each run.

#include "window/concordance/concordance_part.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"

#include "analysis/index/corpus_word_index.h"
#include "base/code_point_text.h"
#include "base/unicode.h"
#include "window/core/main_window_paths.h"
#include "window/core/word_index_caches.h"

#include <QCryptographicHash>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <exception>

QString Main::analysis_cache_directory() { return WordIndexCaches::directory(); }

std::optional<QString> Main::ConcordancePart::analysis_cache_project_digest() const
{
    const QString project = _window.shared_state.veldran_file_name.value_or(QString());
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

QSet<QString> Main::ConcordancePart::protected_analysis_cache_paths() const
{
    QSet<QString> paths;
    for (const auto &entry : _window._word_index_caches->indexes()) {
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

void Main::ConcordancePart::schedule_analysis_cache_cleanup()
{
    _window._word_index_caches->schedule_cleanup(ANALYSIS_CACHE_CLEANUP_LAUNCH_DELAY_MS);
}

bool Main::ConcordancePart::start_analysis_cache_cleanup()
{
    if (_window._word_index_caches->cleanup_thread() && _window._word_index_caches->cleanup_thread()->isRunning()) {
        return false;
    }
    // Everything the thread needs is taken here, so it never reads the window's caches.
    const QSet<QString> protected_set = _window.concordance_part().protected_analysis_cache_paths();
    QStringList protected_paths(protected_set.begin(), protected_set.end());
    std::sort(protected_paths.begin(), protected_paths.end());
    return _window._word_index_caches->start_cleanup(protected_paths);
}

void Main::ConcordancePart::shutdown_analysis_cache_cleanup() { _window._word_index_caches->shutdown_cleanup(); }
