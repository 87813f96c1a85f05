#pragma once

// Keeps the folder of word-index cache files within an age and a size bound. Only entries
// named exactly like a cache file are candidates; links, folders, temporary files and
// journal companions are never touched, nor a protected file (in use, or the open
// project's). The report holds counts and byte totals only, never a name, so that it can
// go into diagnostics.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace veldran::storage {

// 90 days.
inline constexpr double ANALYSIS_CACHE_MAX_AGE_SECONDS = 7776000;
// 2 GiB: 2 to the power 31 bytes.
inline constexpr std::int64_t ANALYSIS_CACHE_MAX_TOTAL_BYTES = std::int64_t{1} << 31;

struct CleanupReport {
    std::int64_t scanned_files = 0;   // cache files recorded by the scan
    std::int64_t starting_bytes = 0;  // their sizes, protected files included
    std::int64_t removed_files = 0;   // deleted by this run
    std::int64_t removed_bytes = 0;
    std::int64_t remaining_bytes = 0;  // starting bytes less the files now gone
    std::int64_t age_removed_files = 0;
    std::int64_t size_removed_files = 0;
    std::int64_t protected_files = 0;
    std::int64_t error_count = 0;  // 1 for an unlistable folder; else failed reads and removals

    friend bool operator==(const CleanupReport &a, const CleanupReport &b);
    friend bool operator!=(const CleanupReport &a, const CleanupReport &b) { return !(a == b); }
};

CleanupReport empty_cleanup_report();

struct CleanupOptions {
    QStringList protected_paths;
    // Negative limits count as 0.
    double max_age_seconds = ANALYSIS_CACHE_MAX_AGE_SECONDS;
    std::int64_t max_total_bytes = ANALYSIS_CACHE_MAX_TOTAL_BYTES;
    // The reference time in seconds since the epoch; unset reads the wall clock once when
    // the removals begin.
    std::optional<double> now;

    // For tests: called after the folder was listed, and just before a file's removal
    // re-checks it, so that a test can change the folder at those moments; and a
    // replacement for unlink(2), to make a removal fail.
    std::function<void()> after_listing;
    std::function<void(const QString &path)> before_recheck;
    std::function<int(const char *path)> unlink_function;
};

// Deletes every unprotected cache file older than the age limit, then unprotected ones
// oldest first until all cache files together, protected ones included, take at most
// the byte limit. A file that changed since the scan (size or nanosecond modification
// time) stays. Listing, metadata and removal failures end up in error_count; a missing
// folder gives the empty report. A failure of the link test other than a vanished entry
// is raised as FileSystemError, before anything is deleted.
CleanupReport cleanup_analysis_cache(const QString &cache_directory, const CleanupOptions &options = CleanupOptions());

// Whether the whole name is "word-", 20 lower-case hex digits, "-", 16 lower-case hex
// digits and ".sqlite3".
bool is_cache_file_name(const QByteArray &name);

// The form in which protected paths are compared: absolute, with "." and ".." segments
// and repeated separators resolved by name alone (links are not followed).
QString cache_path_key(const QString &path);

}  // namespace veldran::storage
