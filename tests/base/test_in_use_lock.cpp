// The lock file that says a file is open: every holder's lock counts, in this process or
// another, until the holder lets go or ends however it ends, and only the last holder
// removes the file. Whatever else stands under the name is left as it is.

#include "base/file_locks.h"

#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using veldran::InUseLock;

class TestInUseLock : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }
    void holders_share_it_and_the_last_removes_it();
    void another_process_holds_it_until_it_ends_data();
    void another_process_holds_it_until_it_ends();
    void other_things_under_the_name_stay_data();
    void other_things_under_the_name_stay();

private:
    QString path(const QString &name) const { return folder_->filePath(name); }
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestInUseLock::holders_share_it_and_the_last_removes_it()
{
    const QString lock = path(QStringLiteral(".Study.veldran.lock"));
    QVERIFY(!InUseLock::in_use(lock));
    auto first = std::make_unique<InUseLock>(lock);
    auto second = std::make_unique<InUseLock>(lock);
    QVERIFY(first->held());
    QVERIFY(second->held());
    QVERIFY(InUseLock::in_use(lock));

    first.reset();
    QVERIFY(QFileInfo::exists(lock));
    QVERIFY(InUseLock::in_use(lock));
    second.reset();
    QVERIFY(!QFileInfo::exists(lock));
    QVERIFY(!InUseLock::in_use(lock));
}

void TestInUseLock::another_process_holds_it_until_it_ends_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("asked to end") << int(SIGTERM);
    // A crash: the process never lets go itself, and the file stays behind.
    QTest::newRow("killed") << int(SIGKILL);
}

void TestInUseLock::another_process_holds_it_until_it_ends()
{
    QFETCH(int, ending);
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty()) {
        QSKIP("util-linux's flock is not installed");
    }
    const QString lock = path(QStringLiteral(".Study.veldran.lock"));
    QProcess holder;
    // The lock stays with the process that holds it, not with a child it leaves behind.
    holder.start(flock, {QStringLiteral("--shared"), QStringLiteral("--no-fork"), lock, QStringLiteral("sleep"),
                         QStringLiteral("60")});
    QVERIFY(holder.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(InUseLock::in_use(lock), 10000);

    {
        const InUseLock mine(lock);
        QVERIFY(mine.held());
    }
    // The other holder keeps it: the file stays, and so does the lock.
    QVERIFY(QFileInfo::exists(lock));
    QVERIFY(InUseLock::in_use(lock));

    QCOMPARE(::kill(static_cast<pid_t>(holder.processId()), ending), 0);
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(!InUseLock::in_use(lock));
    QVERIFY(QFileInfo::exists(lock));
    // Left behind, it is taken again, and removed by its last holder.
    {
        const InUseLock again(lock);
        QVERIFY(again.held());
        QVERIFY(InUseLock::in_use(lock));
    }
    QVERIFY(!QFileInfo::exists(lock));
}

void TestInUseLock::other_things_under_the_name_stay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a file") << "link";
    // Opened so that it waits, it would stop the window for good.
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
}

void TestInUseLock::other_things_under_the_name_stay()
{
    QFETCH(QString, kind);
    const QString lock = path(QStringLiteral(".Study.veldran.lock"));
    const QString target = path(QStringLiteral("elsewhere"));
    if (kind == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        QVERIFY(QFile::link(target, lock));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(lock));
    }

    {
        const InUseLock lock_file(lock);
        QVERIFY(!lock_file.held());
        QVERIFY(!InUseLock::in_use(lock));
    }
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &status), 0);
    if (kind == QLatin1String("link")) {
        QVERIFY(S_ISLNK(status.st_mode));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(S_ISFIFO(status.st_mode));
    } else {
        QVERIFY(S_ISDIR(status.st_mode));
    }
}

QTEST_GUILESS_MAIN(TestInUseLock)
#include "test_in_use_lock.moc"
