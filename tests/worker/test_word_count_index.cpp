// Which word index a run may answer from: the one handed over in memory, else the one in
// the cache file for the run's key and corpus signature; a file that gives no index is
// deleted so that it is not tried again.

#include "worker_run_harness.h"

#include "analysis/index/corpus_word_index.h"
#include "worker/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace veldran;
using namespace veldran::analysis_index;

namespace {

// The matching file and the other_policy file are saved under this text. A file counts as usable
// only when both its signature and its cache key agree with what the run asks for.
const QString stored_signature = QStringLiteral("signature-of-the-corpus");

// Built anew on each call, so the stored index and the run hold separate keys that must agree by
// value. The other_policy case differs from it in the second argument alone, which is enough to
// make a file unusable.
CacheKey run_key() { return word_list_baseline_key(3, false, false, true, true, true, 1); }

// What lies at the cache path when the run starts.
enum class CacheFile { matching, other_signature, other_policy, missing, folder };

}  // namespace

// Lets the enum pass through QVariant as a column of the test table. The macro has to stand at
// global scope, which is why it follows the end of the unnamed namespace.
Q_DECLARE_METATYPE(CacheFile)
Q_DECLARE_METATYPE(veldran::Worker::RunSlot)

class TestWordCountIndex : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot whose name ends in _data to fill the table of the test with the same
    // name, then runs that test once per row. The two names have to change together.
    void index_of_a_run_data();
    void index_of_a_run();
    void a_loaded_index_is_kept_for_the_run();
    void runs_delete_a_stale_cache_file_data();
    void runs_delete_a_stale_cache_file();
};

// The answer and the fate of the file are separate columns because they vary independently: "none"
// goes with a deleted file in some rows and with an untouched one in others. A file is deleted
// only when path, signature and key are all given and it still yields no index.
void TestWordCountIndex::index_of_a_run_data()
{
    QTest::addColumn<bool>("in_memory");
    QTest::addColumn<CacheFile>("cache_file");
    QTest::addColumn<QString>("path_given");  // "yes", "empty" or "absent"
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("key_given");
    QTest::addColumn<QString>("answer");  // "in memory", "loaded" or "none"
    QTest::addColumn<bool>("file_stays");

    // There is no file from the start, so file_stays being false only says that none has appeared.
    QTest::newRow("in-memory index, nothing else given")
        << true << CacheFile::missing << "absent" << QString() << false << "in memory" << false;
    // The same file would be deleted if the run looked at it, so its survival shows that the index
    // in memory is taken before the cache path is considered.
    QTest::newRow("in-memory index beside a stale file: the file is not touched")
        << true << CacheFile::other_signature << "yes" << stored_signature << true << "in memory" << true;
    QTest::newRow("matching file") << false << CacheFile::matching << "yes" << stored_signature << true << "loaded"
                                   << true;
    // Here the file is the good one and the run asks for a different signature, the reverse of
    // other_signature, where the file holds "old".
    QTest::newRow("file of another corpus signature is deleted")
        << false << CacheFile::matching << "yes" << QStringLiteral("another") << true << "none" << false;
    QTest::newRow("file of another token policy is deleted")
        << false << CacheFile::other_policy << "yes" << stored_signature << true << "none" << false;
    // Looking for an index must not leave a new file at a path that had none.
    QTest::newRow("missing file") << false << CacheFile::missing << "yes" << stored_signature << true << "none"
                                  << false;
    // A failed deletion does not make the run fail: it goes on without an index, just as if the
    // deletion had worked.
    QTest::newRow("stale file that cannot be deleted stays")
        << false << CacheFile::folder << "yes" << stored_signature << true << "none" << true;
    // The file would load if its path were known. An empty path is a value that was set, unlike
    // "absent", and gives no index either.
    QTest::newRow("empty path") << false << CacheFile::matching << "empty" << stored_signature << true << "none"
                                << true;
    // Without a signature nothing can be judged stale, so a file that another run may still want
    // has to stay.
    QTest::newRow("empty signature: nothing loaded or deleted")
        << false << CacheFile::other_signature << "yes" << QString() << true << "none" << true;
    QTest::newRow("no run key: nothing loaded or deleted")
        << false << CacheFile::other_signature << "yes" << stored_signature << false << "none" << true;
}

// Sets up the cache path, builds a worker from the row and asks it for its index directly on the
// test's thread. No run is started, so the outcome depends on the lookup alone.
void TestWordCountIndex::index_of_a_run()
{
    QFETCH(bool, in_memory);
    QFETCH(CacheFile, cache_file);
    QFETCH(QString, path_given);
    QFETCH(QString, signature);
    QFETCH(bool, key_given);
    QFETCH(QString, answer);
    QFETCH(bool, file_stays);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("word-index.sqlite3"));
    switch (cache_file) {
    case CacheFile::matching:
    case CacheFile::other_signature:
    // Each of these files departs from what run_key() and stored_signature describe in at most one
    // respect, the key or the signature, so a rejected file points to one cause.
    case CacheFile::other_policy: {
        CorpusWordIndex stored;
        stored.set_cache_key(cache_file == CacheFile::other_policy
                                 ? word_list_baseline_key(3, true, false, true, true, true, 1)
                                 : run_key());
        stored.save(path, cache_file == CacheFile::other_signature ? QStringLiteral("old") : stored_signature);
        break;
    }
    case CacheFile::folder:
        // Makes the cache path itself a folder with another folder inside. Not being empty, it
        // withstands a plain removal of a file or of a folder.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        break;
    case CacheFile::missing:
        break;
    }

    WorkerFields fields;
    // Made in every row, even when it is not handed over, so that the "loaded" branch can tell a
    // newly read index from this one.
    const auto handed_over = std::make_shared<CorpusWordIndex>();
    if (in_memory) {
        fields.word_count_index = handed_over;
    }
    if (path_given != QLatin1String("absent")) {
        fields.word_count_index_path = path_given == QLatin1String("yes") ? path : QString();
    }
    fields.word_count_index_signature = signature;
    if (key_given) {
        fields.word_list_baseline_cache_key = run_key();
    }
    Worker worker(fields);
    const CorpusWordIndexPtr index = worker._available_word_count_index();

    if (answer == QLatin1String("in memory")) {
        // Compares pointers: the run must get the very object it was given, not an equal copy.
        QCOMPARE(index, handed_over);
    } else if (answer == QLatin1String("loaded")) {
        QVERIFY(index != nullptr);
        QVERIFY(index != handed_over);
        // A loaded index is also put into the worker's fields, where later lookups find it as an
        // index in memory.
        QCOMPARE(worker.fields().word_count_index, index);
    } else {
        QVERIFY(index == nullptr);
        QVERIFY(worker.fields().word_count_index == nullptr);
    }
    QCOMPARE(QFileInfo::exists(path), file_stays);
}

void TestWordCountIndex::a_loaded_index_is_kept_for_the_run()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("word-index.sqlite3"));
    CorpusWordIndex stored;
    stored.set_cache_key(run_key());
    stored.save(path, stored_signature);

    WorkerFields fields;
    fields.word_list_baseline_cache_key = run_key();
    fields.word_count_index_path = path;
    fields.word_count_index_signature = stored_signature;
    Worker worker(fields);
    // This call reads the file and keeps the result; the next one has to manage without the file.
    const CorpusWordIndexPtr first = worker._available_word_count_index();
    QVERIFY(first != nullptr);
    // The file is not read again: the same index comes back once it is gone.
    QVERIFY(QFile::remove(path));
    QCOMPARE(worker._available_word_count_index(), first);
}

// Each row is a pointer to the worker slot that starts one kind of run, so one test body serves
// them all.
void TestWordCountIndex::runs_delete_a_stale_cache_file_data()
{
    QTest::addColumn<Worker::RunSlot>("run_slot");
    QTest::newRow("concordance") << &Worker::run_concordance_safely;
    QTest::newRow("word list") << &Worker::run_word_list_safely;
    QTest::newRow("sequences") << &Worker::run_sequences_safely;
}

// The engines ask the worker for their index: a run handed a stale file scans the corpus
// and leaves no stale file behind.
void TestWordCountIndex::runs_delete_a_stale_cache_file()
{
    QFETCH(Worker::RunSlot, run_slot);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("word-index.sqlite3"));
    CorpusWordIndex stored;
    // The key agrees with the run's, so the signature alone makes this file stale.
    stored.set_cache_key(run_key());
    stored.save(path, QStringLiteral("an earlier corpus"));

    WorkerFields fields;
    fields.org_df = test::corpus_of({{QStringLiteral("a.txt"), {QStringLiteral("[A] the cat sat on the mat")}}});
    fields.search_query = QStringLiteral("the");
    fields.word_list_baseline_cache_key = run_key();
    fields.word_count_index_path = path;
    fields.word_count_index_signature = stored_signature;
    // The worker is not deleted here; it goes away with its run. The file may be checked only
    // after the wait, because the lookup happens on the run's thread.
    test::StartedRun run = test::start_run(new Worker(fields), run_slot);
    QVERIFY(run.wait_until_gone());

    // A stale file must not turn the run into a failure: it still ends with its result.
    QCOMPARE(run.recorder->endings, QStringList{QStringLiteral("result")});
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestWordCountIndex)
#include "test_word_count_index.moc"
