// Atomic writes: the target holds its old contents or the complete new ones, never a
// part, and no temporary file stays behind on any way out.

#include "base/atomic_file.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace veldran;

namespace {

// A file that cannot be opened gives a marker text, so a comparison can tell it from an empty file
// and the failure message shows which it was.
QByteArray read_all(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return file.readAll();
}

// A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
// runs on. The bytes are flushed and the file closed when the QFile goes out of scope.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString &folder)
{
    // Hidden matters because default temporary names begin with a dot; without it leftovers would
    // go unnoticed. Sorting by name keeps the list comparisons stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// Each test works in a QTemporaryDir of its own, so a listing of that folder shows exactly what a
// write left behind. Most tests compare both the target's bytes and that listing.
class AtomicFileTest : public QObject {
    Q_OBJECT
private slots:
    void replaces_content_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("new file") << false << false << true;
        QTest::newRow("replace") << true << false << true;
        QTest::newRow("replace with syncs") << true << true << true;
        QTest::newRow("visible temporary name") << true << false << false;
    }
    void replaces_content()
    {
        QFETCH(bool, existing);
        QFETCH(bool, sync);
        QFETCH(bool, hidden);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("report.csv"));
        if (existing) {
            // 47 bytes against the 8 written below: overwriting in place without truncating would
            // leave a tail of the old text.
            put(target, "old contents that are longer than the new ones\n");
        }
        AtomicWriteOptions options;
        options.sync_file = sync;
        // The one column drives both options, so the file and its folder are synced together or
        // not at all.
        options.sync_folder = sync;
        options.hidden = hidden;
        write_file_atomically(target, QByteArray("a,b\n1,2\n"), options);
        QCOMPARE(read_all(target), QByteArray("a,b\n1,2\n"));
        // The target must be the only entry, which proves that the temporary name is gone as well.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("report.csv")});
    }

    void temporary_name_and_target_untouched_until_commit()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("project.vdn"));
        put(target, "old");
        // The constructor already creates the temporary file; the target is first touched by
        // commit().
        AtomicFileWriter writer(target);
        const QString name = QFileInfo(writer.temporary_path()).fileName();
        // Both names must share a folder, since a rename is atomic only within one file system.
        QCOMPARE(QFileInfo(writer.temporary_path()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        // The default name is a dot, the target's name, 32 hex digits and .tmp. The random part
        // keeps two writers of one target from meeting.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.project\\.vdn\\.[0-9a-f]{32}\\.tmp$")).match(name).hasMatch(),
                 qPrintable(name));
        writer.write(std::string_view("new"));
        // Closing has to push out buffered bytes, or the temporary file read two lines on would
        // still lack them. The writer can still commit afterwards.
        writer.close_handle();
        QCOMPARE(read_all(target), QByteArray("old"));
        QCOMPARE(read_all(writer.temporary_path()), QByteArray("new"));
        writer.commit();
        QCOMPARE(read_all(target), QByteArray("new"));
        // The temporary file became the target by renaming, so nothing is left under its old name.
        QVERIFY(!QFile::exists(writer.temporary_path()));
    }

    // Names up to the 255 bytes a file name may take, in two-byte letters too: the
    // temporary name beside them is cut to fit, never the target's.
    void the_longest_names_are_written()
    {
        QTemporaryDir dir;
        for (const QString &name : {QString(125, QChar(0x0418)) + QStringLiteral(".csv"),
                                    QString(251, QLatin1Char('a')) + QStringLiteral(".csv"),
                                    QString(63, QChar(0x1F600)) + QStringLiteral(".txt")}) {
            // The limit counts UTF-8 bytes, not letters: 125 two-byte letters and .csv make 254,
            // and 251 plain letters and .csv make 255. The dot, hex digits and .tmp of a default
            // temporary name add 38 more, so 254 would grow to 292 if it were not cut.
            QVERIFY(name.toUtf8().size() <= 255);
            const QString target = dir.filePath(name);
            write_file_atomically(target, QByteArray("a,b\n"));
            QCOMPARE(read_all(target), QByteArray("a,b\n"));
            // Taking each target away leaves the folder empty, so the listing after the loop shows
            // any temporary file left by any of the names.
            QVERIFY(QFile::remove(target));
        }
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void other_temporary_names()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("word-a-b.sqlite3"));
        AtomicWriteOptions cache_style;
        cache_style.hidden = false;
        // Without the hidden option the name loses its leading dot but keeps the random part and
        // the .tmp ending. This writer is never committed.
        AtomicFileWriter cache(target, cache_style);
        QVERIFY(QFileInfo(cache.temporary_path()).fileName().startsWith(QStringLiteral("word-a-b.sqlite3.")));
        QVERIFY(cache.temporary_path().endsWith(QStringLiteral(".tmp")));

        AtomicWriteOptions fixed;
        // A given name is used as it stands, with no random part, so two writers of the same
        // target do collide.
        fixed.temporary_name = QStringLiteral(".word-a-b.sqlite3.fixed.exporting");
        AtomicFileWriter first(target, fixed);
        QCOMPARE(QFileInfo(first.temporary_path()).fileName(), fixed.temporary_name);
        // Created exclusively: a second writer must not take over, nor delete, the first one's file.
        QVERIFY_EXCEPTION_THROWN(AtomicFileWriter(target, fixed), AtomicWriteError);
        QVERIFY(QFile::exists(first.temporary_path()));
    }

    void streaming_large_output()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("big.txt"));
        QByteArray expected;
        // The callback's true asks for the commit, and the function hands that answer back to its
        // caller.
        const bool written = write_file_atomically(target, [&](AtomicFileWriter &writer) {
            // Many small writes add up to 788,890 bytes, so the buffer has to be emptied
            // repeatedly along the way.
            for (int i = 0; i < 50000; ++i) {
                const QByteArray line = QByteArray::number(i) + ",some text\n";
                expected += line;
                writer.write(line);
            }
            const QByteArray block(200000, 'x');  // larger than the buffer
            expected += block;
            // Small lines may still wait in the buffer when this block arrives. They must reach
            // the file first, or the contents come out in the wrong order.
            writer.write(block);
            return true;
        });
        QVERIFY(written);
        QCOMPARE(read_all(target), expected);
    }

    void abandoned_writes_data()
    {
        // The numbers are the case labels of the switch in abandoned_writes(), so rows and cases
        // have to be changed together.
        QTest::addColumn<int>("way");
        QTest::newRow("callback throws") << 0;
        QTest::newRow("callback cancels") << 1;
        QTest::newRow("validation throws") << 2;
        QTest::newRow("writer destroyed without commit") << 3;
        QTest::newRow("explicit discard") << 4;
    }
    void abandoned_writes()
    {
        QFETCH(int, way);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("data.json"));
        put(target, "{\"old\": 1}");
        const QByteArray big(300000, 'n');  // part of it reaches the temporary file
        switch (way) {
        case 0:
            // The callback's own exception must come through with its type unchanged, not wrapped
            // in an AtomicWriteError. The lambda states its bool result because a body that only
            // throws would be deduced as void.
            QVERIFY_EXCEPTION_THROWN(write_file_atomically(target,
                                                           [&](AtomicFileWriter &writer) -> bool {
                                                               writer.write(big);
                                                               throw std::runtime_error("boom");
                                                           }),
                                     std::runtime_error);
            break;
        case 1:
            // Cancelling is not an error: returning false drops the new data, and the call returns
            // false without throwing.
            QVERIFY(!write_file_atomically(target, [&](AtomicFileWriter &writer) {
                writer.write(big);
                return false;
            }));
            break;
        case 2: {
            AtomicWriteOptions options;
            options.validate = [](const QString &path) {
                // The old target is exactly 10 bytes long and would pass this check. So the
                // exception shows that the path leads to the new data, already written out, and
                // that validation comes before the target is replaced.
                if (QFileInfo(path).size() > 10) {
                    throw std::invalid_argument("not a valid project");
                }
            };
            QVERIFY_EXCEPTION_THROWN(write_file_atomically(target, big, options), std::invalid_argument);
            break;
        }
        case 3: {
            // The braces end the writer's life before the checks after the switch, so its
            // destructor has already cleaned up when the folder is listed.
            AtomicFileWriter writer(target);
            writer.write(big);
            break;
        }
        case 4: {
            AtomicFileWriter writer(target);
            writer.write(big);
            writer.discard();
            // Once discarded there is nothing left to put in place, and commit() must say so
            // rather than return as if it had worked.
            QVERIFY_EXCEPTION_THROWN(writer.commit(), AtomicWriteError);
            break;
        }
        }
        // Whichever way the write ended, the same two things hold: the old bytes are intact and
        // the target stands alone in its folder.
        QCOMPARE(read_all(target), QByteArray("{\"old\": 1}"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.json")});
    }

    // A device that fills up part way: the write fails with the system's error, the
    // target keeps its old contents and the partial temporary file is gone.
    void failing_device_data()
    {
        // The number of bytes the pretend device accepts before it starts to fail.
        QTest::addColumn<int>("fail_after");
        QTest::addColumn<int>("error");
        QTest::newRow("full at once") << 0 << ENOSPC;
        QTest::newRow("full part way") << 100000 << ENOSPC;
        QTest::newRow("i/o error") << 5000 << EIO;
    }
    void failing_device()
    {
        QFETCH(int, fail_after);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("export.csv"));
        put(target, "previous export");
        std::size_t accepted = 0;
        AtomicWriteOptions options;
        // Takes the place of ::write and keeps its contract: the count taken, or -1 with errno
        // set. It captures by reference, so the counter and the row's values must outlive the
        // write.
        options.write_function = [&](int fd, const void *data, std::size_t size) -> ssize_t {
            if (accepted >= static_cast<std::size_t>(fail_after)) {
                errno = error;
                return -1;
            }
            // Short writes, as a nearly full device gives them.
            const std::size_t part =
                std::min<std::size_t>({size, 4096, static_cast<std::size_t>(fail_after) - accepted});
            // With fail_after at 5000 and enough data offered, the calls take 4096 and then 904
            // bytes, and the third fails with EIO.
            const ssize_t written = ::write(fd, data, part);
            accepted += static_cast<std::size_t>(written);
            return written;
        };
        try {
            // 400,000 bytes exceed the largest fail_after, 100,000, so every row runs into the
            // failure.
            write_file_atomically(target, QByteArray(400000, 'z'), options);
            QFAIL("the write should fail");
        } catch (const AtomicWriteError &failure) {
            // The error must carry the errno of the failing write, not one left by the clean-up
            // that follows.
            QCOMPARE(failure.errno_value(), error);
            QVERIFY(QString::fromStdString(failure.what()).contains(QStringLiteral("Could not write")));
        }
        QCOMPARE(read_all(target), QByteArray("previous export"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("export.csv")});
    }

    void short_writes_complete()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("slow.bin"));
        AtomicWriteOptions options;
        // Every third call is interrupted before writing anything, and the others take at most 7
        // bytes. The writer has to repeat after EINTR and go on from the byte it had reached.
        options.write_function = [](int fd, const void *data, std::size_t size) -> ssize_t {
            static int calls = 0;
            if (++calls % 3 == 0) {
                errno = EINTR;
                return -1;
            }
            return ::write(fd, data, std::min<std::size_t>(size, 7));
        };
        QByteArray payload;
        // 1000 bytes need at least 143 writes of 7. The values repeat only every 251 bytes, which
        // is no multiple of 7, so a piece lost or written twice shows in the comparison.
        for (int i = 0; i < 1000; ++i) {
            payload += char(i % 251);
        }
        write_file_atomically(target, payload, options);
        QCOMPARE(read_all(target), payload);
    }

    void bad_targets_data()
    {
        // The path below the test's folder, then the errno expected, then the words the message
        // must begin with.
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("told");
        QTest::newRow("target is a folder") << "folder" << EISDIR << "Cannot write";
        QTest::newRow("missing folder") << "missing/inner/file.txt" << ENOENT << "";
        // The temporary file's name is shortened to fit; only the rename meets the long name.
        QTest::newRow("name too long") << QString(130, QChar(0x011F)) + QStringLiteral(".csv") << ENAMETOOLONG
                                       << "Could not create";
    }
    void bad_targets()
    {
        QFETCH(QString, relative);
        QFETCH(int, error);
        QFETCH(QString, told);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // The folder that serves as a target is not empty, so the listing at the end would show it
        // being replaced or emptied.
        put(dir.filePath(QStringLiteral("folder/keep.txt")), "kept");
        try {
            write_file_atomically(dir.filePath(relative), "data");
            // QFAIL records the failure and returns; it does not throw, so the handler below
            // cannot swallow it.
            QFAIL("the write should fail");
        } catch (const AtomicWriteError &failure) {
            QCOMPARE(failure.errno_value(), error);
            QVERIFY2(QString::fromUtf8(failure.what()).startsWith(told), failure.what());
        }
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("folder")});
        QCOMPARE(entries(dir.filePath(QStringLiteral("folder"))), QStringList{QStringLiteral("keep.txt")});
    }

    void creates_missing_folders_when_asked()
    {
        QTemporaryDir dir;
        AtomicWriteOptions options;
        // Without this option a missing folder is an error, as the ENOENT row of
        // bad_targets_data() expects.
        options.create_folders = true;
        const QString target = dir.filePath(QStringLiteral("a/b/out.txt"));
        write_file_atomically(target, "made", options);
        QCOMPARE(read_all(target), QByteArray("made"));
    }

    void read_only_folder()
    {
        if (::geteuid() == 0) {
            QSKIP("running as root: a read-only folder does not stop root from writing");
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        // Mode 0555 still allows listing but not creating entries, so the write already fails at
        // its temporary file.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY_EXCEPTION_THROWN(write_file_atomically(folder + QStringLiteral("/x.txt"), "data"), AtomicWriteError);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QVERIFY(entries(folder).isEmpty());
    }

    void keeps_permissions_of_the_replaced_file()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("private.txt"));
        put(target, "old");
        // The replacement is a new file with a mode of its own, so the old mode has to be carried
        // over to it.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
        write_file_atomically(target, "new");
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0);
        // The mask drops the file-type bits of st_mode and leaves the permission bits, with
        // setuid, setgid and sticky.
        QCOMPARE(int(info.st_mode & 07777), 0640);
    }

    // A link the user made stays a link, and the file it leads to takes the new contents;
    // a private file of the program's own replaces a link planted in its place.
    void writes_through_links_data()
    {
        QTest::addColumn<QString>("link_text");  // what the link at "shared/link.txt" holds
        QTest::addColumn<QString>("written");    // the file that must end up holding "new"
        QTest::addColumn<bool>("owner_only");
        // The folder's path is not known while rows are built, so @ stands for it until the test
        // replaces it.
        QTest::newRow("absolute") << QStringLiteral("@/real/study.txt") << QStringLiteral("real/study.txt") << false;
        QTest::newRow("relative") << QStringLiteral("../real/study.txt") << QStringLiteral("real/study.txt") << false;
        // Two links in a row: link.txt leads to second.txt, which leads to the real file. Both
        // must remain links.
        QTest::newRow("chain") << QStringLiteral("second.txt") << QStringLiteral("real/study.txt") << false;
        // The link's target does not exist yet, so the write must create it there and leave the
        // link alone.
        QTest::newRow("dangling") << QStringLiteral("../real/new.txt") << QStringLiteral("real/new.txt") << false;
        // The link leads to itself, so there is no file at its end, and the link is replaced by a
        // regular file.
        QTest::newRow("loop") << QStringLiteral("link.txt") << QStringLiteral("shared/link.txt") << false;
        QTest::newRow("private file") << QStringLiteral("../real/study.txt") << QStringLiteral("shared/link.txt")
                                      << true;
    }
    void writes_through_links()
    {
        QFETCH(QString, link_text);
        QFETCH(QString, written);
        QFETCH(bool, owner_only);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real")) && QDir(dir.path()).mkpath(QStringLiteral("shared")));
        const QString real = dir.filePath(QStringLiteral("real/study.txt"));
        put(real, "old");
        link_text.replace(QStringLiteral("@"), dir.path());
        const QString link = dir.filePath(QStringLiteral("shared/link.txt"));
        // symlink() stores the text as given, whether or not it leads anywhere, and a relative
        // text is resolved from the link's own folder, shared.
        QVERIFY(::symlink(QFile::encodeName(link_text).constData(), QFile::encodeName(link).constData()) == 0);
        QVERIFY(::symlink("../real/study.txt",
                          QFile::encodeName(dir.filePath(QStringLiteral("shared/second.txt"))).constData()) == 0);

        AtomicWriteOptions options;
        options.owner_only = owner_only;
        write_file_atomically(link, "new", options);

        QCOMPARE(read_all(dir.filePath(written)), QByteArray("new"));
        // The link survives only where the new bytes went to the real folder. In the loop and
        // private rows a regular file now stands in its place.
        QCOMPARE(QFileInfo(link).isSymLink(), !owner_only && !written.startsWith(QStringLiteral("shared")));
        if (written != QStringLiteral("real/study.txt")) {
            QCOMPARE(read_all(real), QByteArray("old"));
        }
        // No temporary file stays beside either name.
        QCOMPARE(entries(dir.filePath(QStringLiteral("real"))).size(),
                 written == QStringLiteral("real/new.txt") ? 2 : 1);
    }

    // Libraries that write by file name (SQLite, ZIP) get the temporary path.
    void another_library_writes_the_temporary_path()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("cache.sqlite3"));
        AtomicWriteOptions options;
        options.sync_file = true;
        AtomicFileWriter writer(target, options);
        // The writer lets go of its handle but keeps the temporary path, so other code can open
        // that path by name.
        writer.close_handle();
        put(writer.temporary_path(), "written by name");
        // Commit must take whatever now stands under the temporary name, and sync it, although the
        // writer itself wrote nothing.
        writer.commit();
        QCOMPARE(read_all(target), QByteArray("written by name"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("cache.sqlite3")});
    }
};

// These tests need no window system, so a main() with only a core application is enough.
QTEST_GUILESS_MAIN(AtomicFileTest)
#include "test_atomic_file.moc"
