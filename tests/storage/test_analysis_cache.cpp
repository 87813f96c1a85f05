// Word-index cache cleanup: which names are candidates at all, the age pass with its
// inclusive limit, the size pass oldest first, protected files, and files that change,
// vanish or refuse to go while the cleanup runs.

#include "project_fixtures.h"
#include "storage/analysis_cache.h"

#include <QtTest>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace veldran::storage;
using namespace veldran::test;

namespace {

// The reference time given to the cleanup and subtracted from by make_file, so that ages do not
// depend on the clock of the machine.
constexpr double now = 2000000000.0;

// A qualifying name made from a short tag.
QString cache_name(const QString &tag)
{
    // The tag's bytes in hex are padded with zeros, or cut, to exactly 20 digits: "a" becomes 61
    // and eighteen zeros. Tags that share their first ten bytes would therefore get the same name.
    const QByteArray hex = tag.toUtf8().toHex();
    return QStringLiteral("word-") + QString::fromLatin1(hex).leftJustified(20, QLatin1Char('0'), true) +
           QStringLiteral("-0123456789abcdef.sqlite3");
}

// A failed QVERIFY in here returns from this helper alone: the test is marked as failed, but its
// caller runs on.
void make_file(const QString &path, qint64 size, double age)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(static_cast<int>(size), 'x'));
    // Closing flushes the buffered bytes. It has to come before the time is set, because a later
    // write would move the modification time to the present.
    file.close();
    const double mtime = now - age;
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(mtime);
    // Keeps the fraction of a second, rounded to the nearest nanosecond. An age of 7776000.25
    // gives 1992223999 seconds and 750000000 nanoseconds, which the test at the age limit relies
    // on.
    times[0].tv_nsec = static_cast<long>((mtime - static_cast<double>(times[0].tv_sec)) * 1e9 + 0.5);
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    times[1] = times[0];
    QVERIFY(::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0) == 0);
}

// The order of this list is the order in which the expected reports are written. A counter moved
// here has to move in every expected list of nine numbers too.
QList<qint64> counters(const CleanupReport &report)
{
    return {report.scanned_files,      report.starting_bytes,  report.removed_files,
            report.removed_bytes,      report.remaining_bytes, report.age_removed_files,
            report.size_removed_files, report.protected_files, report.error_count};
}

}  // namespace

class AnalysisCacheTest : public QObject {
    Q_OBJECT

    ScratchFolders folders_;

    // Entries "<tag> <size> <age>[ protected]", or "=<literal name> <size> <age>".
    QString populate(const QStringList &entries, QStringList &protected_paths)
    {
        // A new folder for each table row keeps the files of one row out of the totals of the
        // next.
        const QString folder = folders_.fresh();
        for (const QString &entry : entries) {
            // Fields are split at single spaces, so a literal name cannot hold one. A line feed in
            // a name is written as a backslash and an n, and becomes a real line feed below.
            const QStringList parts = entry.split(QLatin1Char(' '));
            const QString name = parts.at(0).startsWith(QLatin1Char('='))
                                     ? parts.at(0).mid(1).replace(QStringLiteral("\\n"), QStringLiteral("\n"))
                                     : cache_name(parts.at(0));
            const QString path = QDir(folder).filePath(name);
            make_file(path, parts.at(1).toLongLong(), parts.at(2).toDouble());
            // A fourth word, whatever it says, puts the path on the protected list.
            if (parts.size() > 3) {
                protected_paths << path;
            }
        }
        return folder;
    }

    // Gives back the tags in the order of the entries, not of the folder, so an expected list
    // names its survivors in entry order: "b" before "c" where they were entered as b, a, c.
    static QStringList tags_present(const QString &folder, const QStringList &entries)
    {
        QStringList present;
        for (const QString &entry : entries) {
            const QString tag = entry.section(QLatin1Char(' '), 0, 0);
            const QString name =
                tag.startsWith(QLatin1Char('=')) ? tag.mid(1).replace(QStringLiteral("\\n"), "\n") : cache_name(tag);
            if (QFileInfo::exists(QDir(folder).filePath(name))) {
                present << tag;
            }
        }
        return present;
    }

private slots:
    void removals_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<double>("max_age");
        QTest::addColumn<qint64>("max_bytes");
        QTest::addColumn<QList<qint64>>("report");
        QTest::addColumn<QStringList>("kept");
        // report: scanned, starting, removed, removed bytes, remaining, by age, by size,
        // protected, errors
        const double day = 86400;
        // Each name breaks the rule in one place: upper-case hex, 19 digits, 21 digits, a leading
        // dot, text after the extension, a trailing line feed, an upper-case prefix or extension,
        // an underscore for the hyphen. Both limits are 0, so a name taken by mistake would be
        // counted and deleted; the report of zeros shows that these files are not even scanned.
        QTest::newRow("names that do not qualify are never touched")
            << QStringList{"=word-0123456789ABCDEF0123-0123456789abcdef.sqlite3 10 1e8",
                           "=word-0123456789abcdef012-0123456789abcdef.sqlite3 10 1e8",
                           "=word-0123456789abcdef01234-0123456789abcdef.sqlite3 10 1e8",
                           "=.word-0123456789abcdef0123-0123456789abcdef.sqlite3 10 1e8",
                           "=word-0123456789abcdef0123-0123456789abcdef.sqlite3-journal 10 1e8",
                           "=word-0123456789abcdef0123-0123456789abcdef.sqlite3\\n 10 1e8",
                           "=WORD-0123456789abcdef0123-0123456789abcdef.sqlite3 10 1e8",
                           "=word-0123456789abcdef0123-0123456789abcdef.SQLITE3 10 1e8",
                           "=word-0123456789abcdef0123_0123456789abcdef.sqlite3 10 1e8"}
            << 0.0 << qint64(0) << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0}
            << QStringList{"=word-0123456789ABCDEF0123-0123456789abcdef.sqlite3",
                           "=word-0123456789abcdef012-0123456789abcdef.sqlite3",
                           "=word-0123456789abcdef01234-0123456789abcdef.sqlite3",
                           "=.word-0123456789abcdef0123-0123456789abcdef.sqlite3",
                           "=word-0123456789abcdef0123-0123456789abcdef.sqlite3-journal",
                           "=word-0123456789abcdef0123-0123456789abcdef.sqlite3\\n",
                           "=WORD-0123456789abcdef0123-0123456789abcdef.sqlite3",
                           "=word-0123456789abcdef0123-0123456789abcdef.SQLITE3",
                           "=word-0123456789abcdef0123_0123456789abcdef.sqlite3"};
        // "old" is exactly as old as the limit and stays, "older" is a quarter of a second beyond
        // it and goes: 60 - 20 leaves 40 bytes.
        QTest::newRow("age equal to the limit survives")
            << QStringList{"old 10 7776000", "older 20 7776000.25", "new 30 10"} << 7776000.0 << qint64(1000)
            << QList<qint64>{3, 60, 1, 20, 40, 1, 0, 0, 0} << QStringList{"old", "new"};
        // With a limit of 0 the file half a second old goes, while ages of 0 and -100 are not
        // above the limit, so 2 + 4 = 6 bytes stay.
        QTest::newRow("age 0 keeps files of the reference time and later")
            << QStringList{"past 1 0.5", "now 2 0", "future 4 -100"} << 0.0 << qint64(1000)
            << QList<qint64>{3, 7, 1, 1, 6, 1, 0, 0, 0} << QStringList{"now", "future"};
        // Each limit removes one file. "past" goes by age; "future", with an age of -100, outlives
        // an age limit of 0 and goes by size, since 4 bytes are above 0. Had -50 been used as it
        // stands, the age of 5 would give the same result, but -100 would still survive.
        QTest::newRow("negative limits count as 0") << QStringList{"past 1 5", "future 4 -100"} << -50.0 << qint64(-7)
                                                    << QList<qint64>{2, 5, 2, 5, 0, 1, 1, 0, 0} << QStringList{};
        // The size pass starts above the limit, not at it: 300 bytes against 300 leaves all three
        // files.
        QTest::newRow("total at the limit deletes nothing")
            << QStringList{"a 100 30", "b 100 20", "c 100 10"} << 90 * day << qint64(300)
            << QList<qint64>{3, 300, 0, 0, 300, 0, 0, 0, 0} << QStringList{"a", "b", "c"};
        // 301 is above 300, so "a" goes as the oldest although it was entered second. The pass
        // stops at 201 and spares "b".
        QTest::newRow("one byte above deletes the oldest only")
            << QStringList{"b 100 20", "a 100 30", "c 101 10"} << 90 * day << qint64(300)
            << QList<qint64>{3, 301, 1, 100, 201, 0, 1, 0, 0} << QStringList{"b", "c"};
        // The age pass comes first and takes 500 off the total. The 200 bytes left equal the
        // limit, so the size pass finds nothing to do.
        QTest::newRow("files gone by age no longer count toward the size")
            << QStringList{"ancient 500 1e8", "a 100 30", "b 100 20"} << 90 * day << qint64(200)
            << QList<qint64>{3, 700, 1, 500, 200, 1, 0, 0, 0} << QStringList{"a", "b"};
        // "p" is far past the age limit and still stays. Protected bytes count toward the total,
        // so "a" and "b" go, 650 to 550 to 450, and the run ends above its limit of 300 because
        // nothing unprotected is left.
        QTest::newRow("protected files count but stay")
            << QStringList{"p 400 1e8 protected", "a 100 30", "b 100 20", "q 50 10 protected"} << 90 * day
            << qint64(300) << QList<qint64>{4, 650, 2, 200, 450, 0, 2, 2, 0} << QStringList{"p", "q"};
    }
    void removals()
    {
        QFETCH(QStringList, entries);
        QFETCH(double, max_age);
        QFETCH(qint64, max_bytes);
        QFETCH(QList<qint64>, report);
        QFETCH(QStringList, kept);
        QStringList protected_paths;
        const QString folder = populate(entries, protected_paths);
        CleanupOptions options;
        options.protected_paths = protected_paths;
        options.max_age_seconds = max_age;
        options.max_total_bytes = max_bytes;
        options.now = now;
        QCOMPARE(counters(cleanup_analysis_cache(folder, options)), report);
        QCOMPARE(tags_present(folder, entries), kept);
    }

    // A folder that does not exist is the same as an empty cache, whereas a path that exists but
    // is no folder counts as one error.
    void folders_that_cannot_be_listed()
    {
        QCOMPARE(cleanup_analysis_cache(folders_.file(QStringLiteral("no such folder"))), empty_cleanup_report());
        const QString file = folders_.file(QStringLiteral("plain file"));
        make_file(file, 3, 0);
        CleanupReport expected;
        expected.error_count = 1;
        QCOMPARE(cleanup_analysis_cache(file), expected);
        QCOMPARE(empty_cleanup_report(), CleanupReport());
    }

    void links_and_folders_with_cache_names_are_left_alone()
    {
        const QString folder = folders_.fresh();
        // The target's own name does not qualify, so its disappearance could only mean that the
        // link had been followed.
        const QString target = QDir(folder).filePath(QStringLiteral("target"));
        make_file(target, 100, 1e8);
        const QString link = QDir(folder).filePath(cache_name(QStringLiteral("link")));
        QVERIFY(::symlink(target.toLocal8Bit().constData(), link.toLocal8Bit().constData()) == 0);
        QDir(folder).mkdir(cache_name(QStringLiteral("dir")));
        CleanupOptions options;
        // With both limits at 0 anything that was counted would also be removed.
        options.max_age_seconds = 0;
        options.max_total_bytes = 0;
        options.now = now;
        QCOMPARE(cleanup_analysis_cache(folder, options), empty_cleanup_report());
        QVERIFY(QFileInfo::exists(target));
        // isSymLink looks at the link itself, while the existence check above it on other paths
        // follows links.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(QDir(folder).filePath(cache_name(QStringLiteral("dir")))).isDir());
    }

    void a_protected_path_is_compared_by_its_normalised_absolute_form()
    {
        const QString folder = folders_.fresh();
        const QString name = cache_name(QStringLiteral("p"));
        make_file(QDir(folder).filePath(name), 10, 1e8);
        // Names the same file by a detour: for the folder /x/1 the path is /x/1/./../1// and the
        // name. It is then made relative to the current folder, so comparing it as plain text with
        // the listed path would not match.
        const QString roundabout =
            folder + QStringLiteral("/./../") + QFileInfo(folder).fileName() + QStringLiteral("//") + name;
        CleanupOptions options;
        options.protected_paths = QStringList{QDir::current().relativeFilePath(roundabout)};
        // The age limit is left at its default, under which an unprotected file of this age is
        // removed, as the test of a file gone before its metadata was read shows for "old".
        options.now = now;
        const CleanupReport report = cleanup_analysis_cache(folder, options);
        QCOMPARE(report.protected_files, qint64(1));
        QCOMPARE(report.removed_files, qint64(0));
    }

    void files_of_equal_age_go_in_listing_order()
    {
        const QString folder = folders_.fresh();
        for (const char *tag : {"one", "two", "three", "four"}) {
            make_file(QDir(folder).filePath(cache_name(QString::fromLatin1(tag))), 10, 100);
        }
        // The order is read from the folder itself, because readdir promises none. It is read
        // before the cleanup runs, while the four entries are still there.
        QStringList listed;
        DIR *directory = ::opendir(folder.toLocal8Bit().constData());
        while (const dirent *entry = ::readdir(directory)) {
            if (entry->d_name[0] != '.') {
                listed << QString::fromLocal8Bit(entry->d_name);
            }
        }
        ::closedir(directory);
        CleanupOptions options;
        // Four files of 10 bytes against 20: two have to go, and their equal ages leave the choice
        // to the listing order.
        options.max_total_bytes = 20;
        options.now = now;
        QCOMPARE(cleanup_analysis_cache(folder, options).size_removed_files, qint64(2));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(listed.at(0))));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(listed.at(1))));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(listed.at(2))));
    }

    void files_that_change_vanish_or_stay_during_the_run()
    {
        const QString folder = folders_.fresh();
        // Oldest first: "changed" (rewritten), "vanished" (deleted by someone else),
        // "stuck" (cannot be deleted), then "a" and "b".
        const QStringList tags{"changed", "vanished", "stuck", "a", "b"};
        // The ages fall from 1000 to 600 in steps of 100, so the size pass meets the files in the
        // order of the tags.
        double age = 1000;
        for (const QString &tag : tags) {
            make_file(QDir(folder).filePath(cache_name(tag)), 100, age);
            age -= 100;
        }
        CleanupOptions options;
        options.max_total_bytes = 150;
        options.now = now;
        // Plays the other process that touches the cache. The rewritten file keeps its 100 bytes
        // and gets a new modification time, so a comparison of sizes alone would miss the change.
        options.before_recheck = [&](const QString &path) {
            if (path.endsWith(cache_name(QStringLiteral("changed")))) {
                make_file(path, 100, 1);
            } else if (path.endsWith(cache_name(QStringLiteral("vanished")))) {
                QFile::remove(path);
            }
        };
        const QByteArray stuck = QDir(folder).filePath(cache_name(QStringLiteral("stuck"))).toLocal8Bit();
        // Fails for "stuck" the way unlink does, with errno set and -1 returned, and really
        // deletes the rest. The comparison is between a QByteArray and a C string, so it goes by
        // content and not by pointer.
        options.unlink_function = [&](const char *path) {
            if (stuck == path) {
                errno = EACCES;
                return -1;
            }
            return ::unlink(path);
        };
        const CleanupReport report = cleanup_analysis_cache(folder, options);
        // 500 bytes: "changed" stays and counts, "vanished" goes uncounted, "stuck" is an
        // error and counts, "a" goes; 300 is still above 150, so "b" goes too.
        QCOMPARE(counters(report), (QList<qint64>{5, 500, 2, 200, 200, 0, 2, 0, 1}));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(cache_name(QStringLiteral("changed")))));
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(stuck)));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(cache_name(QStringLiteral("a")))));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(cache_name(QStringLiteral("b")))));
    }

    void a_file_gone_before_its_metadata_was_read_is_an_error()
    {
        const QString folder = folders_.fresh();
        const QString gone = QDir(folder).filePath(cache_name(QStringLiteral("gone")));
        make_file(gone, 10, 1e8);
        make_file(QDir(folder).filePath(cache_name(QStringLiteral("old"))), 20, 1e8);
        CleanupOptions options;
        options.now = now;
        // Runs once the names are known and before sizes and times are read. The file then counts
        // as an error and not as scanned, unlike "vanished" in the test above, which was scanned
        // first and is no error.
        options.after_listing = [&] { QFile::remove(gone); };
        QCOMPARE(counters(cleanup_analysis_cache(folder, options)), (QList<qint64>{1, 20, 1, 20, 0, 1, 0, 0, 1}));
    }

    void the_name_rule()
    {
        QVERIFY(is_cache_file_name("word-0123456789abcdef0123-0123456789abcdef.sqlite3"));
        // The last digit of the second group is a g, which is no hex digit.
        QVERIFY(!is_cache_file_name("word-0123456789abcdef0123-0123456789abcdeg.sqlite3"));
        QVERIFY(!is_cache_file_name("word-0123456789abcdef0123-0123456789abcdef.sqlite4"));
        // The name is 50 bytes long; the explicit length of 51 takes in the zero byte after it. A
        // check that treated the name as a C string would stop before that byte and accept it.
        QVERIFY(!is_cache_file_name(QByteArray("word-0123456789abcdef0123-0123456789abcdef.sqlite3\0", 51)));
    }
};

QTEST_GUILESS_MAIN(AnalysisCacheTest)
#include "test_analysis_cache.moc"
