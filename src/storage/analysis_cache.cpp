/*
 * Trims a cache folder in two stages: a scan records the size and times of each regular file whose
 * name fits, then a run deletes by age and afterwards by total size. Both stages write into one
 * report, and a running byte total links the two deletion passes. The scan has to finish before
 * the run, which sorts its records and measures against their sum. Each deletion first compares
 * the file with its record, so a file rewritten in between survives.
 */
#include "storage/analysis_cache.h"

#include "storage/storage_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veldran::storage {

namespace {

struct CacheFile {
    QString path;
    QString key;
    std::int64_t size = 0;
    // Serves sorting and age arithmetic. At present epoch values a double moves in steps of about
    // 0.24 microseconds, too coarse to notice every rewrite, hence the integer beside it for the
    // re-check.
    double mtime = 0;
    std::int64_t mtime_ns = 0;
    bool removed = false;
    bool attempted = false;
};

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The listing in the platform's order; false with errno set when it fails.
bool list_names(const QString &folder, std::vector<QByteArray> &names)
{
    DIR *directory = ::opendir(native_path(folder).c_str());
    if (directory == nullptr) {
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent *entry = ::readdir(directory);
        if (entry == nullptr) {
            // Kept aside because closedir may overwrite errno, which the caller reads.
            const int error = errno;
            ::closedir(directory);
            errno = error;
            return error == 0;
        }
        names.emplace_back(entry->d_name);
    }
}

double seconds_of(const timespec &time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

std::int64_t nanoseconds_of(const timespec &time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
}

double wall_clock()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return seconds_of(now);
}

class Cleanup {
public:
    Cleanup(const CleanupOptions &options, CleanupReport &report) : options_(options), report_(report) {}

    void scan(const QString &folder, const std::vector<QByteArray> &names)
    {
        const QDir directory(folder);
        for (const QByteArray &name : names) {
            if (!is_cache_file_name(name)) {
                continue;
            }
            const QString path = directory.filePath(QFile::decodeName(name));
            const std::string native = native_path(path);
            struct stat link_status {};
            if (::lstat(native.c_str(), &link_status) != 0) {
                // An entry that vanished after the listing is not raised here; it goes on to stat,
                // whose failure counts as one error.
                if (errno != ENOENT) {
                    throw_file_error("Could not examine", path, errno);
                }
            } else if (S_ISLNK(link_status.st_mode)) {
                continue;
            }
            struct stat status {};
            if (::stat(native.c_str(), &status) != 0) {
                ++report_.error_count;
                continue;
            }
            if (!S_ISREG(status.st_mode)) {
                continue;
            }
            CacheFile file;
            file.path = path;
            file.key = cache_path_key(path);
            file.size = std::max<std::int64_t>(status.st_size, 0);
            file.mtime = seconds_of(status.st_mtim);
            file.mtime_ns = nanoseconds_of(status.st_mtim);
            files_.push_back(std::move(file));
        }
    }

    void run()
    {
        QSet<QString> protected_keys;
        for (const QString &path : options_.protected_paths) {
            protected_keys.insert(cache_path_key(path));
        }
        report_.scanned_files = static_cast<std::int64_t>(files_.size());
        for (const CacheFile &file : files_) {
            report_.starting_bytes += file.size;
            if (protected_keys.contains(file.key)) {
                ++report_.protected_files;
            }
        }
        remaining_ = report_.starting_bytes;
        const double now = options_.now ? *options_.now : wall_clock();
        const double age_limit = std::max(0.0, options_.max_age_seconds);
        // Oldest first, which the size pass relies on. Files with equal times keep their listing
        // order.
        std::stable_sort(files_.begin(), files_.end(),
                         [](const CacheFile &a, const CacheFile &b) { return a.mtime < b.mtime; });
        for (CacheFile &file : files_) {
            // The comparison is strict: a file exactly at the limit stays, and so does one dated
            // in the future, whose age is negative.
            if (!protected_keys.contains(file.key) && now - file.mtime > age_limit) {
                remove(file, report_.age_removed_files);
            }
        }
        const std::int64_t size_limit = std::max<std::int64_t>(0, options_.max_total_bytes);
        // Protected bytes count but cannot be freed. With a limit of 100, a protected file of 60
        // and others of 30 (older) and 40, the total of 130 drops to 100 once the 30 goes, and the
        // loop stops.
        for (CacheFile &file : files_) {
            if (remaining_ <= size_limit) {
                break;
            }
            // A file the age pass already tried is not tried again, so one failure is not counted
            // twice. As its bytes stay in the total, newer files may go in its place.
            if (file.removed || file.attempted || protected_keys.contains(file.key)) {
                continue;
            }
            remove(file, report_.size_removed_files);
        }
        report_.remaining_bytes = std::max<std::int64_t>(0, remaining_);
    }

private:
    // Takes the file's bytes off the running total, whether this run deleted it or it had already
    // disappeared; the removal counters are left to the caller.
    void gone(CacheFile &file)
    {
        file.removed = true;
        remaining_ -= file.size;
    }

    void remove(CacheFile &file, std::int64_t &reason_counter)
    {
        file.attempted = true;
        if (options_.before_recheck) {
            options_.before_recheck(file.path);
        }
        const std::string native = native_path(file.path);
        struct stat status {};
        if (::stat(native.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                gone(file);
            } else {
                ++report_.error_count;
            }
            return;
        }
        // Rewritten or replaced since the scan: someone is using it.
        if (status.st_size != file.size || nanoseconds_of(status.st_mtim) != file.mtime_ns) {
            return;
        }
        const int result =
            options_.unlink_function ? options_.unlink_function(native.c_str()) : ::unlink(native.c_str());
        if (result != 0) {
            // Something else deleted it after the re-check: the space is free, but this run claims
            // no removal.
            if (errno == ENOENT) {
                gone(file);
            } else {
                ++report_.error_count;
            }
            return;
        }
        gone(file);
        ++report_.removed_files;
        report_.removed_bytes += file.size;
        // Points at the age or the size counter, so the two add up to removed_files.
        ++reason_counter;
    }

    const CleanupOptions &options_;
    CleanupReport &report_;
    std::vector<CacheFile> files_;
    std::int64_t remaining_ = 0;
};

}  // namespace

bool operator==(const CleanupReport &a, const CleanupReport &b)
{
    return a.scanned_files == b.scanned_files && a.starting_bytes == b.starting_bytes &&
           a.removed_files == b.removed_files && a.removed_bytes == b.removed_bytes &&
           a.remaining_bytes == b.remaining_bytes && a.age_removed_files == b.age_removed_files &&
           a.size_removed_files == b.size_removed_files && a.protected_files == b.protected_files &&
           a.error_count == b.error_count;
}

CleanupReport empty_cleanup_report() { return CleanupReport(); }

bool is_cache_file_name(const QByteArray &name)
{
    static const QByteArray prefix("word-");
    static const QByteArray suffix(".sqlite3");
    // The parts add up to 5 + 20 + 1 + 16 + 8 = 50, which puts the second dash at index 25.
    // Testing the length first keeps at() in range and rejects names with anything appended, such
    // as "-journal".
    if (name.size() != 50 || !name.startsWith(prefix) || !name.endsWith(suffix) || name.at(25) != '-') {
        return false;
    }
    // Indexes 5 to 41 span both hex groups; 25 is the dash between them.
    for (int i = 5; i < 42; ++i) {
        if (i != 25 && !is_lower_hex(name.at(i))) {
            return false;
        }
    }
    return true;
}

// "/c/./a//b/../x" becomes "/c/a/x". Scanned and protected paths both pass through here, so they
// compare as equal text; a relative path is resolved against the current directory.
QString cache_path_key(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

CleanupReport cleanup_analysis_cache(const QString &cache_directory, const CleanupOptions &options)
{
    CleanupReport report = empty_cleanup_report();
    std::vector<QByteArray> names;
    if (!list_names(cache_directory, names)) {
        // A partly read listing is dropped as well, so nothing is deleted on incomplete
        // information.
        if (errno != ENOENT) {
            report.error_count = 1;
        }
        return report;
    }
    if (options.after_listing) {
        options.after_listing();
    }
    Cleanup cleanup(options, report);
    // The whole scan comes first, so an exception from it leaves the folder as it was.
    cleanup.scan(cache_directory, names);
    cleanup.run();
    return report;
}

}  // namespace veldran::storage
