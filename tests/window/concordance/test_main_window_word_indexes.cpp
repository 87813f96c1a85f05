// The word list baseline and its hand-over, the index cache files written in the
// background, and cached indexes carried across corpus changes.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"

#include "support/window/stand_in_window.h"
#include "window/core/word_index_caches.h"
#include "window/texts_in_window_support.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/index_blobs.h"
#include "analysis/index/word_index_queries.h"
#include "analysis/word_index_test_support.h"
#include "base/sqlite_database.h"
#include "resources/veldran_resources.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <map>
#include <mutex>
#include <random>

using namespace veldran::analysis_index;
using veldran::test::content_of;
using veldran::test::IndexContent;

using veldran::test::Texts;
// QFETCH and the addColumn calls below carry these types through QVariant, which works only for
// types declared to the Qt meta-type system.
Q_DECLARE_METATYPE(Texts)
Q_DECLARE_METATYPE(CacheKey)

namespace {

// Builds the expected key with the last word rules fixed to true, so a test names only what it
// varies. The revision becomes the first element of the key: carries() replaces key.front() to get
// the key of the next revision, and the random test reads it back from there.
CacheKey key_at(int revision, bool keep_apostrophes = false, bool case_sensitive = false, std::int64_t ngram = 1)
{
    return word_list_baseline_key(revision, keep_apostrophes, case_sensitive, true, true, true, ngram);
}

// What the window holds of a corpus: its rows, text list, content hashes and speakers.
void load_corpus(Main &window, const Texts &texts)
{
    veldran::test::put_texts(window, texts);
    window.shared_state.actual_speaker_code_names = window.shared_state.combined_files_lines->speaker_codes();
}

// The reference that carried and loaded indexes are measured against: a new build from the rows
// the window holds at this moment. Call it after load_corpus, or it describes the corpus before
// the change.
IndexContent fresh_content(const Main &window, const CacheKey &key)
{
    return content_of(*CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1), false);
}

// The same corpus content, however the index got there (its ids and orders differ).
void compare_contents(IndexContent edited, IndexContent rebuilt)
{
    std::sort(edited.corpus_counts.begin(), edited.corpus_counts.end());
    std::sort(rebuilt.corpus_counts.begin(), rebuilt.corpus_counts.end());
    QCOMPARE(edited.corpus_counts, rebuilt.corpus_counts);
    QCOMPARE(edited.file_counts, rebuilt.file_counts);
    QCOMPARE(edited.file_speakers, rebuilt.file_speakers);
    QCOMPARE(edited.speaker_counts, rebuilt.speaker_counts);
    QCOMPARE(edited.candidates, rebuilt.candidates);
    QCOMPARE(edited.total, rebuilt.total);
    QCOMPARE(edited.unique, rebuilt.unique);
}

// Empty text is not valid JSON, so it gives a default-constructed value and is kept away from the
// parser.
veldran::ordered_json change_of(const QString &json)
{
    return json.isEmpty() ? veldran::ordered_json() : veldran::py::loads(json.toStdString());
}

// Finds the box by its object name, or creates it under that name when the window has none yet.
// The window is the parent, so it deletes the box, and a later findChild by name gets the same one
// instead of a second.
QCheckBox *word_list_case_box(Main &window)
{
    auto *box = window.findChild<QCheckBox *>(QStringLiteral("check_word_list_case_sensitive"));
    if (box == nullptr) {
        box = new QCheckBox(&window);
        box->setObjectName(QStringLiteral("check_word_list_case_sensitive"));
    }
    return box;
}

// Counts the whole-index writes while doing them for real.
struct CountingWriter {
    // Atomic because writers run in the background, and shared because the returned writer holds
    // its own reference: the count stays valid however long the window keeps that writer. The test
    // reads it after shutdown_word_count_index_cache, when the running writers have finished.
    std::shared_ptr<std::atomic<int>> writes = std::make_shared<std::atomic<int>>(0);
    veldran::test::StandInWindow::IndexWriter writer(bool succeed = true) const
    {
        return [writes = writes, succeed](CorpusWordIndex &index, const CacheKey &key, const QString &path,
                                          const QString &signature) {
            // Counted before the write, so a write that fails or is refused counts as well. With
            // succeed false the && stops there and no file is touched.
            ++*writes;
            return succeed && WordIndexCaches::write_index(index, key, path, signature);
        };
    }
};

// The common starting corpus: two texts, with Ann in both and Bob in the first alone. The
// apostrophe in "dog's" gives the apostrophe rule something to act on, and "cat" occurs in both
// texts.
const Texts FIXTURE{{"a.txt", {"[Ann] the cat sat", "[Bob] the dog's bone"}}, {"b.txt", {"[Ann] a cat again"}}};

}  // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows of the slot with the name before that ending, which then runs once for each row.
// initTestCase runs once at the start and init before each of those runs. The tests share nothing
// but home_, so each builds its own window.
class TestMainWindowWordIndexes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void baseline_keys_data();
    void baseline_keys();
    void hand_over_data();
    void hand_over();
    void payloads_data();
    void payloads();
    void captured_request_is_frozen();

    void signature_follows_the_window();
    void whole_index_writes();
    void writes_follow_the_save_state();
    void failed_and_compact_writes();
    void write_refused_after_a_corpus_change();
    void postings_markers_data();
    void postings_markers();
    void postings_of_a_carried_index_are_refused();
    void random_requests_one_writer_per_marker();

    void carries_data();
    void carries();
    void random_changes_keep_indexes_true();
    void prepare_loads_the_saved_index();
    void prepare_loads_a_large_saved_index();

private:
    void save_project(Main &window);

    // Holds the project path and the redirected config and cache directories; it is removed with
    // everything in it when the test object is destroyed.
    QTemporaryDir home_;
};

// The environment has to be set before the first window exists, so that paths following the XDG
// variables lead into home_ and not into the settings and cache of whoever runs the tests.
void TestMainWindowWordIndexes::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.filePath("cache")));
    veldran_init_resources();
}

// Tests use the same project path, and the cache file name follows from that path and the word
// rules. An index file left by an earlier test or data row would therefore be found by the next
// one, so the whole cache directory goes first.
void TestMainWindowWordIndexes::init() { QDir(home_.filePath("cache")).removeRecursively(); }

// Writes no project file. For the index cache, "saved" means a project file name plus a last saved
// revision equal to the current one, and this sets both. Call it after setting or raising the
// revision: a later mark_corpus_statistics_stale makes the project count as unsaved again.
void TestMainWindowWordIndexes::save_project(Main &window)
{
    window.shared_state.veldran_file_name = home_.filePath("study.veldran");
    window.shared_state._last_saved_corpus_revision = window.shared_state._corpus_revision;
}

void TestMainWindowWordIndexes::baseline_keys_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("keep_apostrophes");
    QTest::addColumn<bool>("case_checked");
    QTest::addColumn<qint64>("ngram");  // 99: no options given, the visible ones count
    QTest::addColumn<CacheKey>("key");

    QTest::newRow("defaults at revision 0") << 0 << false << false << qint64(99) << key_at(0);
    QTest::newRow("the visible rules") << 5 << true << true << qint64(99) << key_at(5, true, true);
    QTest::newRow("n-gram size 0 counts as 1") << 2 << false << false << qint64(0) << key_at(2);
    QTest::newRow("a negative size counts as 1") << 2 << false << false << qint64(-3) << key_at(2);
    QTest::newRow("three words kept") << 2 << false << false << qint64(3) << key_at(2, false, false, 3);
}

void TestMainWindowWordIndexes::baseline_keys()
{
    QFETCH(int, revision);
    QFETCH(bool, keep_apostrophes);
    QFETCH(bool, case_checked);
    QFETCH(qint64, ngram);
    QFETCH(CacheKey, key);

    Main window;
    window.shared_state._corpus_revision = revision;
    window.shared_state.keep_apostrophe_forms = keep_apostrophes;
    word_list_case_box(window)->setChecked(case_checked);
    // Left empty for 99, so that the key has to come from the options visible in the window. For
    // the other rows the visible options are taken and only the n-gram size is replaced: -3, for
    // example, must give the same key as size 1.
    std::optional<Main::WordListAnalysisOptions> options;
    if (ngram != 99) {
        options = window.concordance_shared().current_word_list_analysis_options();
        options->ngram_size = ngram;
    }
    QVERIFY(window.word_list_baseline_cache_key(options) == key);
    // Any corpus change gives another key.
    window.mark_corpus_statistics_stale();
    QVERIFY(window.word_list_baseline_cache_key(options) != key);
}

// The path column is true in one row alone: no index in memory, single words, and a saved project.
// A project never saved still gets a signature, since that describes the corpus and needs no file.
void TestMainWindowWordIndexes::hand_over_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<qint64>("ngram");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("path");
    QTest::addColumn<bool>("signature");

    QTest::newRow("an index in memory") << true << qint64(1) << true << false << false;
    QTest::newRow("two-word units never load") << false << qint64(2) << true << false << false;
    QTest::newRow("a project never saved") << false << qint64(1) << false << false << true;
    QTest::newRow("a saved project") << false << qint64(1) << true << true << true;
}

void TestMainWindowWordIndexes::hand_over()
{
    QFETCH(bool, cached);
    QFETCH(qint64, ngram);
    QFETCH(bool, saved);

    Main window;
    load_corpus(window, FIXTURE);
    if (saved) {
        save_project(window);
    }
    Main::WordListAnalysisOptions options = window.concordance_shared().current_word_list_analysis_options();
    options.ngram_size = ngram;
    const CacheKey key = window.word_list_baseline_cache_key(options);
    const auto index = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1);
    // Totals put in by hand, to show that the hand-over takes them from the cache under this key.
    window.word_index_caches().corpus_baselines()[key] = {8, 6};
    if (cached) {
        window.word_index_caches().indexes()[key] = index;
    }
    const Main::BaselineHandOver hand_over = window.word_list_baseline_worker_options(options);
    QVERIFY(hand_over.word_list_baseline_cache_key == key);
    QCOMPARE(hand_over.word_list_corpus_baseline, std::optional<Main::CorpusTotals>({8, 6}));
    // The index is built in every row but cached only in some, so this checks both ways: the very
    // same object is handed over when it is cached, and something else when it is not.
    QCOMPARE(hand_over.word_count_index == index, cached);
    QTEST(hand_over.word_count_index_path.has_value(), "path");
    QTEST(hand_over.word_count_index_signature.has_value(), "signature");
    if (hand_over.word_count_index_path) {
        QCOMPARE(*hand_over.word_count_index_path, *window.concordance_part().word_count_index_cache_path(key));
    }
}

// Totals and index are judged separately. A stale key or a negative number rejects both, while a
// missing index, or one built under another key, still leaves the totals usable.
void TestMainWindowWordIndexes::payloads_data()
{
    QTest::addColumn<int>("key_revision");  // the window is at revision 3
    QTest::addColumn<bool>("key_case");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("unique");
    QTest::addColumn<QString>("index");  // "same", "other" or "none"
    QTest::addColumn<bool>("totals_cached");
    QTest::addColumn<bool>("index_cached");

    QTest::newRow("current key, totals and index") << 3 << false << qint64(12) << qint64(5) << "same" << true << true;
    QTest::newRow("a negative distinct count") << 3 << false << qint64(12) << qint64(-1) << "same" << false << false;
    QTest::newRow("a negative total") << 3 << false << qint64(-1) << qint64(5) << "same" << false << false;
    QTest::newRow("an older revision") << 2 << false << qint64(12) << qint64(5) << "same" << false << false;
    QTest::newRow("the case box toggled meanwhile") << 3 << true << qint64(12) << qint64(5) << "same" << false << false;
    QTest::newRow("an index of another key") << 3 << false << qint64(12) << qint64(5) << "other" << true << false;
    QTest::newRow("no index") << 3 << false << qint64(12) << qint64(5) << "none" << true << false;
}

void TestMainWindowWordIndexes::payloads()
{
    QFETCH(int, key_revision);
    QFETCH(bool, key_case);
    QFETCH(qint64, total);
    QFETCH(qint64, unique);
    QFETCH(QString, index);
    QFETCH(bool, totals_cached);
    QFETCH(bool, index_cached);

    veldran::test::StandInWindow window;
    load_corpus(window, FIXTURE);
    window.shared_state._corpus_revision = 3;
    // Follows the change to revision 3, so that the last saved revision is 3 too. In the other
    // order the project would count as changed since its save, and no index would be written.
    save_project(window);
    const CountingWriter counter;
    window.index_writer = counter.writer();

    const CacheKey key = key_at(key_revision, false, key_case);
    const CacheKey current = key_at(3);
    std::shared_ptr<CorpusWordIndex> built;
    if (index != QLatin1String("none")) {
        // "other" gives a good index of the same corpus built with the opposite apostrophe rule,
        // so its own key differs from the key of the payload.
        built = CorpusWordIndex::build(*window.shared_state.combined_files_lines,
                                       index == QLatin1String("same") ? key : key_at(3, true), Retention(), 1);
    }
    window.concordance_shared().cache_word_list_baseline_payload(key, Main::CorpusTotals{total, unique}, built);
    // Waits for the background writer; without it the count below could be read before the write
    // has started.
    window.concordance_shared().shutdown_word_count_index_cache();

    QCOMPARE(window.word_index_caches().corpus_baselines().count(current) == 1, totals_cached);
    QCOMPARE(window.word_index_caches().indexes().count(current) == 1, index_cached);
    // The lookups above see the current key only. The sizes also catch an entry filed under a
    // stale one: for "an older revision" both maps must be empty, 0 + 0, and for "no index" they
    // hold 1 + 0.
    QCOMPARE(window.word_index_caches().corpus_baselines().size() + window.word_index_caches().indexes().size(),
             size_t(totals_cached) + size_t(index_cached));
    // Whatever is cached with an index is written for the saved project; nothing else.
    QCOMPARE(counter.writes->load(), index_cached ? 1 : 0);
}

// A request is a snapshot taken at the click. Its options, scope and key are values of their own,
// while the corpus table is shared with the window by pointer, not copied.
void TestMainWindowWordIndexes::captured_request_is_frozen()
{
    Main window;
    load_corpus(window, FIXTURE);
    window.radio_sort_frequency->setChecked(true);
    const Main::WordListRequest request = window.concordance_shared().capture_word_list_request();

    // A default-constructed scope stands for the whole corpus with the case rule off.
    const Main::WordListGenerationScope whole_corpus;
    QVERIFY(request.generation_scope == whole_corpus);
    QVERIFY(request.sort_by_frequency);
    QCOMPARE(request.dataframe.get(), window.shared_state.combined_files_lines.get());
    QVERIFY(request.baseline_worker_options.word_list_baseline_cache_key == key_at(0));

    // What changes after the click reaches the next request only.
    window.shared_state.active_analysis_scope.mode = QStringLiteral("selected_files");
    window.shared_state.active_analysis_scope.details = QStringList{"a.txt"};
    word_list_case_box(window)->setChecked(true);
    window.mark_corpus_statistics_stale();
    QVERIFY(request.generation_scope == whole_corpus);
    QVERIFY(request.baseline_worker_options.word_list_baseline_cache_key == key_at(0));
    // The next request picks up all three changes: the selected text, the case rule, and revision
    // 1 in place of 0, which gives key_at(1, false, true).
    const Main::WordListRequest next = window.concordance_shared().capture_word_list_request();
    QCOMPARE(next.generation_scope.details, QStringList{"a.txt"});
    QVERIFY(next.generation_scope.word_list_case_sensitive);
    QVERIFY(next.baseline_worker_options.word_list_baseline_cache_key == key_at(1, false, true));
}

// The signature ties an index file to the corpus content, and the tests here change one input at a
// time. Each change is undone and the first signature must come back, which shows that it depends
// on the current state and not on how often something changed.
void TestMainWindowWordIndexes::signature_follows_the_window()
{
    Main window;
    QVERIFY(!window.corpus_word_index_signature());  // no corpus
    load_corpus(window, FIXTURE);
    const std::optional<QString> signature = window.corpus_word_index_signature();
    QVERIFY(signature);

    // The last signature is kept, yet a changed stored hash or speaker code makes a new one.
    QCOMPARE(window.corpus_word_index_signature(), signature);
    const QStringList codes = window.shared_state.actual_speaker_code_names;
    window.shared_state.actual_speaker_code_names << QStringLiteral("NEW");
    QVERIFY(window.corpus_word_index_signature() != signature);
    window.shared_state.actual_speaker_code_names = codes;
    QCOMPARE(window.corpus_word_index_signature(), signature);
    veldran::window::ImportMetadataRecord &record = window.shared_state.import_metadata.begin()->second;
    const veldran::ordered_json stored = record.fields()["content_sha256"];
    // A value of the same length as a SHA-256 in hex, so it is the content of the stored hash that
    // differs and not its form.
    record.set("content_sha256", std::string(64, 'a'));
    QVERIFY(window.corpus_word_index_signature() != signature);
    record.set("content_sha256", stored);
    QCOMPARE(window.corpus_word_index_signature(), signature);

    // The list's order counts (a sort of the sidebar gives another identity).
    QListWidgetItem *first = window.listview_files_conc->takeItem(0);
    window.listview_files_conc->addItem(first);
    QVERIFY(window.corpus_word_index_signature() != signature);
    // The list reads b, a at this point, so row 1 is a.txt; taking it out and inserting it at row
    // 0 restores a, b.
    window.listview_files_conc->insertItem(0, window.listview_files_conc->takeItem(1));
    QCOMPARE(window.corpus_word_index_signature(), signature);

    // A renamed text is found under its old name only through the alias.
    {
        // Only the list's name changes: a rename of the text itself would follow the edit.
        const QSignalBlocker blocker(window.listview_files_conc);
        window.listview_files_conc->item(1)->setText(QStringLiteral("c.txt"));
    }
    QVERIFY(!window.corpus_word_index_signature());
    // The alias maps the name now in the list to the name the stored data still uses, c.txt to
    // b.txt. With it the signature equals the one from before the rename, which is what lets a
    // saved index be found while a rename is under way.
    QCOMPARE(window.corpus_word_index_signature(QHash<QString, QString>{{"c.txt", "b.txt"}}), signature);

    // The cache path: none without a project file, one file for every revision, and the
    // path's letter case does not matter.
    QVERIFY(!window.concordance_part().word_count_index_cache_path(key_at(0)));
    window.shared_state.veldran_file_name = home_.filePath("Study.veldran");
    const std::optional<QString> path = window.concordance_part().word_count_index_cache_path(key_at(0));
    QVERIFY(path);
    // Revisions 0 and 7 share one file because the revision is left out of the path; the signature
    // kept with the index tells whether its content still fits. The word rules do count, so
    // another apostrophe rule has another file.
    QCOMPARE(window.concordance_part().word_count_index_cache_path(key_at(7)), path);
    QVERIFY(window.concordance_part().word_count_index_cache_path(key_at(0, true)) != path);
    window.shared_state.veldran_file_name = home_.filePath("study.VELDRAN");
    QCOMPARE(window.concordance_part().word_count_index_cache_path(key_at(0)), path);
    QCOMPARE(QFileInfo(*path).fileName().size(), 50);
}

// A write is identified by a marker, the pair of path and signature in scheduled_index_writes.
// persist_word_count_index returns true when a write is started, and also when the marker or the
// file on disk shows that none is needed, so the count of writes tells these cases apart.
void TestMainWindowWordIndexes::whole_index_writes()
{
    veldran::test::StandInWindow window;
    load_corpus(window, FIXTURE);
    save_project(window);
    const CountingWriter counter;
    window.index_writer = counter.writer();
    const CacheKey key = key_at(0);
    const auto index = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1);

    QVERIFY(window.concordance_part().persist_word_count_index(index));
    QVERIFY(window.concordance_part().persist_word_count_index(index));  // already scheduled: no second writer
    // Joins the writers. The test can then read the count and the file without racing them, and
    // requests made afterwards are still accepted.
    window.concordance_shared().shutdown_word_count_index_cache();
    QCOMPARE(window.concordance_part().running_word_count_index_writers(), 0);
    QCOMPARE(counter.writes->load(), 1);
    const QString path = *window.concordance_part().word_count_index_cache_path(key);
    const QString signature = *window.corpus_word_index_signature();
    const auto loaded = CorpusWordIndex::load(path, key, signature);
    QVERIFY(loaded);
    compare_contents(content_of(*loaded), fresh_content(window, key));

    // An index loaded from its current file is not written again, even once the marker
    // set has forgotten it.
    window.word_index_caches().scheduled_index_writes().clear();
    QVERIFY(window.concordance_part().persist_word_count_index(loaded));
    window.concordance_shared().shutdown_word_count_index_cache();
    QCOMPARE(counter.writes->load(), 1);
    // The skipped write puts the marker back, so later requests can be answered from the set.
    QCOMPARE(window.word_index_caches().scheduled_index_writes().count({path, signature}), size_t(1));

    // It says it is persisted, but its file is gone: written whole.
    window.word_index_caches().scheduled_index_writes().clear();
    QVERIFY(QFile::remove(path));
    QVERIFY(window.concordance_part().persist_word_count_index(loaded));
    window.concordance_shared().shutdown_word_count_index_cache();
    QCOMPARE(counter.writes->load(), 2);
    QVERIFY(QFileInfo::exists(path));
}

// An index may be written only while the project has a file name and the corpus is at its last
// saved revision. Otherwise the cache would describe a corpus that the project file does not
// contain.
void TestMainWindowWordIndexes::writes_follow_the_save_state()
{
    veldran::test::StandInWindow window;
    load_corpus(window, FIXTURE);
    const CountingWriter counter;
    window.index_writer = counter.writer();
    // Sets the name alone, not through save_project, so the last saved revision still says that
    // nothing was saved.
    window.shared_state.veldran_file_name = home_.filePath("study.veldran");
    const auto index = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key_at(0), Retention(), 1);

    // Never saved.
    QVERIFY(!window.concordance_part().persist_word_count_index(index));
    // Saved, then the corpus changed.
    save_project(window);
    window.mark_corpus_statistics_stale();
    QVERIFY(!window.concordance_part().persist_word_count_index(index));
    QCOMPARE(counter.writes->load(), 0);
    // init() removed the cache directory, so its absence shows that a refused request does not
    // even create it.
    QVERIFY(!QDir(Main::analysis_cache_directory()).exists());

    // After the next save only the indexes of the current revision are written.
    save_project(window);
    // Three entries compete: one of revision 0, one under a default-constructed key, and one of
    // revision 1. The project was last saved at revision 1, so a single write is expected, for
    // key_at(1).
    window.word_index_caches().indexes()[key_at(0)] = index;
    window.word_index_caches().indexes()[CacheKey()] = index;
    const auto current = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key_at(1), Retention(), 1);
    window.word_index_caches().indexes()[key_at(1)] = current;
    window.concordance_shared().persist_current_word_count_indexes();
    window.concordance_shared().shutdown_word_count_index_cache();
    QCOMPARE(counter.writes->load(), 1);
    QVERIFY(CorpusWordIndex::load(*window.concordance_part().word_count_index_cache_path(key_at(1)), key_at(1),
                                  *window.corpus_word_index_signature()));
}

// The request itself succeeds each time, because it reports that a writer was started and not how
// the writing ended. A failure shows only in the marker being taken away again.
void TestMainWindowWordIndexes::failed_and_compact_writes()
{
    veldran::test::StandInWindow window;
    load_corpus(window, FIXTURE);
    save_project(window);
    const auto index = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key_at(0), Retention(), 1);
    std::atomic<int> attempts{0};
    // Covers both ways to fail: the first attempt returns false, the second and third throw. The
    // exception has to be caught on the writer's side, or it would end the test program.
    window.index_writer = [&attempts](CorpusWordIndex &, const CacheKey &, const QString &, const QString &) -> bool {
        if (++attempts == 1) {
            return false;
        }
        throw std::runtime_error("disk full");
    };
    // Each failure takes its marker away, so the next request tries again.
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(window.concordance_part().persist_word_count_index(index));
        // Besides settling the count, this ends the writer before `attempts` goes out of scope;
        // the writer holds it by reference, and it is destroyed before the window.
        window.concordance_shared().shutdown_word_count_index_cache();
        QCOMPARE(attempts.load(), round);
        QVERIFY(window.word_index_caches().scheduled_index_writes().empty());
    }
}

// Puts a corpus change between the request for a write and the write itself. The semaphore fixes
// that order, so the outcome does not depend on thread timing.
void TestMainWindowWordIndexes::write_refused_after_a_corpus_change()
{
    veldran::test::StandInWindow window;
    load_corpus(window, FIXTURE);
    save_project(window);
    const CacheKey key = key_at(0);
    const auto index = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1);
    window.word_index_caches().indexes()[key] = index;
    QSemaphore gate;
    window.index_writer = [&gate](CorpusWordIndex &target, const CacheKey &requested, const QString &path,
                                  const QString &signature) {
        // Blocks until the test releases the gate, after the corpus has changed. The real writer
        // then gets the key and signature from the time of the request, while the index has moved
        // on to revision 1, and it must refuse.
        gate.acquire();
        return WordIndexCaches::write_index(target, requested, path, signature);
    };
    QVERIFY(window.concordance_part().persist_word_count_index(index));
    const QString path = *window.concordance_part().word_count_index_cache_path(key);

    // The corpus changes while the writer waits: the index is carried to the new revision.
    const Texts changed{FIXTURE[0], {"b.txt", {"[Ann] a dog at last"}}};
    // The new rows go in before the change is announced, because carrying an index over reads the
    // named texts from the corpus the window holds by then.
    load_corpus(window, changed);
    window.mark_corpus_statistics_stale(false, change_of(R"({"kind":"replace_files","file_names":["b.txt"]})"));
    QCOMPARE(window.word_index_caches().indexes().count(key_at(1)), size_t(1));
    // Must come before the shutdown, which waits for the writer; in the other order both would
    // wait for ever.
    gate.release();
    window.concordance_shared().shutdown_word_count_index_cache();

    // The old signature never names the changed index: a reopened unsaved project would
    // load it as the old corpus.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(window.word_index_caches().scheduled_index_writes().empty());
}

// The marker of a postings write is its list of tokens with absent entries and repeats removed, in
// the order given. So "cat", absent, "cat" comes down to "cat" and matches the first request,
// while "dog", "cat" does not match "cat", "dog".
void TestMainWindowWordIndexes::postings_markers_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");  // "<none>" stands for an absent entry
    QTest::addColumn<bool>("second_result");
    QTest::addColumn<int>("writers");

    QTest::newRow("one token, then a list of it with repeats and absents")
        << QStringList{"cat"} << QStringList{"cat", "<none>", "cat"} << true << 1;
    QTest::newRow("another order is another write")
        << QStringList{"cat", "dog"} << QStringList{"dog", "cat"} << true << 2;
    // Nothing is left once the absent entries are dropped, so the second request returns false;
    // the one writer is that of the first request.
    QTest::newRow("only absent entries") << QStringList{"cat"} << QStringList{"<none>", "<none>"} << false << 1;
}

void TestMainWindowWordIndexes::postings_markers()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(int, writers);

    veldran::test::StandInWindow window;
    load_corpus(window, FIXTURE);
    std::atomic<int> started{0};
    // Counts the started writers and writes nothing. Success is reported, so the marker is kept
    // and an equal request can be recognised.
    window.postings_writer = [&started](CorpusWordIndex &, const QStringList &) {
        ++started;
        return true;
    };
    const auto unsaved = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key_at(0), Retention(), 1);
    QVERIFY(!window.concordance_part().persist_word_count_postings(unsaved, QStringLiteral("cat")));  // no cache file

    const auto index = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key_at(0), Retention(), 1);
    // Saving ties the index to a file. Postings are added to that file, which is why the index
    // above, built in the same way but not saved, is refused.
    index->save(home_.filePath("cache/word-index.sqlite3"), *window.corpus_word_index_signature());
    // A QStringList column has no way to hold an absent entry, so the placeholder text is turned
    // into an empty optional here.
    const auto entries = [](const QStringList &tokens) {
        std::vector<std::optional<QString>> list;
        for (const QString &token : tokens) {
            list.push_back(token == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(token));
        }
        return list;
    };
    // A single token goes through the overload for one word and longer lists through the one for
    // many. The first data row thereby shows that both overloads share their markers.
    QVERIFY(first.size() == 1 ? window.concordance_part().persist_word_count_postings(index, first.front())
                              : window.concordance_part().persist_word_count_postings(index, entries(first)));
    QTEST(window.concordance_part().persist_word_count_postings(index, entries(second)), "second_result");
    window.concordance_shared().shutdown_word_count_index_cache();
    QCOMPARE(started.load(), writers);
}

// The index is saved under the signature of the old corpus and then carried through a rename. Its
// content now belongs to the new corpus, so the file it came from must not receive anything more
// from it.
void TestMainWindowWordIndexes::postings_of_a_carried_index_are_refused()
{
    Main window;
    load_corpus(window, FIXTURE);
    const auto index = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key_at(0), Retention(), 1);
    index->save(home_.filePath("cache/word-index.sqlite3"), *window.corpus_word_index_signature());
    window.word_index_caches().indexes()[key_at(0)] = index;
    {
        // Only the list's name changes: a rename of the text itself would follow the edit.
        const QSignalBlocker blocker(window.listview_files_conc);
        window.listview_files_conc->item(1)->setText(QStringLiteral("c.txt"));
    }
    // The corpus table is const and shared, so the rename makes a new table and puts it in place
    // of the old one; whoever still holds the old table sees no change. The announcement comes
    // after it, so that the index is carried with the new name in place.
    window.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        window.shared_state.combined_files_lines->with_text_renamed(QStringLiteral("b.txt"), QStringLiteral("c.txt")));
    window.mark_corpus_statistics_stale(false,
                                        change_of(R"({"kind":"rename_file","old_name":"b.txt","new_name":"c.txt"})"));
    QCOMPARE(window.word_index_caches().indexes().count(key_at(1)), size_t(1));
    // Postings of the renamed corpus never reach the file of the old one.
    QVERIFY(!window.concordance_part().persist_word_count_postings(index, QStringLiteral("cat")));
}

// Fires whole-index writes, postings writes and joins in random order and checks that one marker
// never has two writers at once. The fixed seed repeats the requests from run to run, while the
// timing of the threads still varies.
void TestMainWindowWordIndexes::random_requests_one_writer_per_marker()
{
    veldran::test::StandInWindow window;
    load_corpus(window, FIXTURE);
    save_project(window);
    std::mt19937 random(20261217);
    std::vector<std::shared_ptr<CorpusWordIndex>> indexes;
    for (const CacheKey &key : {key_at(0), key_at(0, true), key_at(0, false, true)}) {
        indexes.push_back(CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1));
    }
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Each index gets a file of its own, so that the same words asked of two indexes count as
        // different markers.
        indexes[i]->save(home_.filePath(QStringLiteral("cache/postings-%1.sqlite3").arg(i)),
                         *window.corpus_word_index_signature());
    }

    std::mutex mutex;
    std::map<QString, int> active;
    std::atomic<bool> overlap{false};
    std::atomic<unsigned> seed{1};
    // Slow and failing writers; two writers of one marker would overlap in `active`.
    const auto run = [&](const QString &marker) {
        {
            const std::lock_guard<std::mutex> guard(mutex);
            if (++active[marker] > 1) {
                overlap = true;
            }
        }
        std::mt19937 local(seed++);
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 2000)(local));
        // Draws 0, 1 or 2 and fails on 0, about one write in three. A failure removes the marker,
        // so the same write may be started again, which is where an overlap could slip in.
        const bool succeed = std::uniform_int_distribution<int>(0, 2)(local) != 0;
        const std::lock_guard<std::mutex> guard(mutex);
        --active[marker];
        return succeed;
    };
    window.index_writer = [&run](CorpusWordIndex &, const CacheKey &, const QString &path, const QString &signature) {
        return run(path + signature);
    };
    window.postings_writer = [&run](CorpusWordIndex &index, const QStringList &tokens) {
        return run(index.persisted_path().value_or(QString()) + tokens.join(QLatin1Char('|')));
    };

    const QStringList words{"cat", "dog", "the", "sat"};
    for (int step = 0; step < 300; ++step) {
        const auto &index = indexes[std::uniform_int_distribution<size_t>(0, indexes.size() - 1)(random)];
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:
        case 1:
            window.concordance_part().persist_word_count_index(index);
            break;
        case 2:
        case 3: {
            std::vector<std::optional<QString>> tokens;
            // One to three words, repeats allowed, so that lists such as "cat", "cat" also pass
            // through the removal of repeats.
            for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; --i) {
                tokens.emplace_back(words[std::uniform_int_distribution<int>(0, 3)(random)]);
            }
            window.concordance_part().persist_word_count_postings(index, tokens);
            break;
        }
        default:
            window.concordance_shared().shutdown_word_count_index_cache();
            QCOMPARE(window.concordance_part().running_word_count_index_writers(), 0);
        }
    }
    // The writers hold the mutex, the map and `run` by reference. They are joined here, before
    // those locals are destroyed.
    window.concordance_shared().shutdown_word_count_index_cache();
    QCOMPARE(window.concordance_part().running_word_count_index_writers(), 0);
    QVERIFY(!overlap);
}

// A change is carried when its kind is known and the texts it names can be read from the new
// corpus. Otherwise the caches are emptied, which costs a rebuild later but cannot leave wrong
// counts behind.
void TestMainWindowWordIndexes::carries_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<bool>("carried");

    const Texts b_replaced{FIXTURE[0], {"b.txt", {"[Ann] a dog at last", "[Cy] it's late"}}};
    const Texts renamed{FIXTURE[0], {"c.txt", FIXTURE[1].second}};
    const Texts speaker_renamed{{"a.txt", {"[Cy] the cat sat", "[Bob] the dog's bone"}},
                                {"b.txt", {"[Cy] a cat again"}}};
    QTest::newRow("a text replaced") << R"({"kind":"replace_files","file_names":["b.txt"]})" << b_replaced << true;
    QTest::newRow("a text deleted") << R"({"kind":"delete_files","file_names":["a.txt"]})" << Texts{FIXTURE[1]} << true;
    QTest::newRow("a text renamed") << R"({"kind":"rename_file","old_name":"b.txt","new_name":"c.txt"})" << renamed
                                    << true;
    QTest::newRow("a speaker renamed")
        << R"({"kind":"rename_speaker","old_code":"Ann","new_code":"Cy","file_names":["a.txt","b.txt"]})"
        << speaker_renamed << true;
    // Nothing is recounted here, yet the entries must still move to the keys of revision 1.
    QTest::newRow("an empty list of texts") << R"({"kind":"replace_files","file_names":[]})" << FIXTURE << true;
    // One text that cannot be read spoils the whole change. b.txt has rows and could be recounted,
    // but z.txt has none, so no index is kept.
    QTest::newRow("a replaced text without rows")
        << R"({"kind":"replace_files","file_names":["b.txt","z.txt"]})" << b_replaced << false;
    QTest::newRow("an unknown kind") << R"({"kind":"merge_files"})" << FIXTURE << false;
    QTest::newRow("no kind") << R"({"file_names":["a.txt"]})" << FIXTURE << false;
}

void TestMainWindowWordIndexes::carries()
{
    QFETCH(QString, change);
    QFETCH(Texts, texts);
    QFETCH(bool, carried);

    Main window;
    load_corpus(window, FIXTURE);
    const std::vector<CacheKey> keys{key_at(0), key_at(0, true)};
    for (const CacheKey &key : keys) {
        window.word_index_caches().indexes()[key] =
            CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1);
        // Deliberately wrong totals: the check at the end expects those of the carried index, so
        // {1, 1} moved along unchanged would fail.
        window.word_index_caches().corpus_baselines()[key] = {1, 1};
    }
    // An index of an older revision and totals without an index go either way.
    window.word_index_caches().indexes()[key_at(-1)] =
        CorpusWordIndex::build(*window.shared_state.combined_files_lines, key_at(-1), Retention(), 1);
    window.word_index_caches().corpus_baselines()[key_at(0, false, true)] = {9, 9};

    load_corpus(window, texts);
    window.mark_corpus_statistics_stale(false, change_of(change));

    if (!carried) {
        QVERIFY(window.word_index_caches().indexes().empty());
        QVERIFY(window.word_index_caches().corpus_baselines().empty());
        return;
    }
    // Only the two entries of revision 0 that had an index remain, so the index of revision -1 and
    // the totals {9, 9} must be gone.
    QCOMPARE(window.word_index_caches().indexes().size(), keys.size());
    QCOMPARE(window.word_index_caches().corpus_baselines().size(), keys.size());
    // The key is copied because its first element, the revision, is replaced: key_at(0, true) is
    // looked up as key_at(1, true).
    for (CacheKey key : keys) {
        key.front() = CacheKeyValue::integer(1);
        const auto &index = window.word_index_caches().indexes().at(key);
        QVERIFY(index->cache_key() == key);
        compare_contents(content_of(*index), fresh_content(window, key));
        QCOMPARE(window.word_index_caches().corpus_baselines().at(key),
                 Main::CorpusTotals(index->corpus_total(), index->corpus_unique()));
    }
}

// Applies 60 random changes to `texts`, which serves as the model of the corpus, and to the
// window. After each one, every index still cached is compared with a fresh build, so an error
// that builds up over several carried changes shows as well.
void TestMainWindowWordIndexes::random_changes_keep_indexes_true()
{
    std::mt19937 random(27);
    // Mixes letter case, apostrophes, digits, a single letter and an accented word, so that the
    // apostrophe and case rules in the keys give different counts.
    const QStringList vocabulary{"cat", "Cat", "dog's", "l'eau", "42", "a", "café", "the"};
    const QStringList codes{"Ann", "Bob", "Cy"};
    const auto random_text = [&] {
        QStringList lines;
        for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n) {
            QString line = QStringLiteral("[%1]").arg(codes[std::uniform_int_distribution<int>(0, 2)(random)]);
            // May draw 0, which leaves a line with a speaker code and no words.
            for (int w = std::uniform_int_distribution<int>(0, 5)(random); w > 0; --w) {
                line += QLatin1Char(' ') + vocabulary[std::uniform_int_distribution<int>(0, 7)(random)];
            }
            lines << line;
        }
        return lines;
    };

    Main window;
    Texts texts{{"t0", random_text()}, {"t1", random_text()}, {"t2", random_text()}};
    load_corpus(window, texts);
    int next_name = 3;
    for (int step = 0; step < 60; ++step) {
        // Several keys cached now and then, as analyses hand their indexes back.
        if (window.word_index_caches().indexes().empty() || std::uniform_int_distribution<int>(0, 4)(random) == 0) {
            for (const bool keep : {false, true}) {
                const CacheKey key = key_at(window.shared_state._corpus_revision, keep,
                                            std::uniform_int_distribution<int>(0, 1)(random) == 1);
                window.word_index_caches().indexes()[key] =
                    CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1);
            }
        }
        // Deletions leave one text at least, so the upper bound does not drop below 0 and `pick`
        // is a valid position.
        const int pick = std::uniform_int_distribution<int>(0, static_cast<int>(texts.size()) - 1)(random);
        const QString name = texts.empty() ? QStringLiteral("none") : texts[static_cast<size_t>(pick)].first;
        veldran::ordered_json change = veldran::ordered_json::object();
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:  // replace or add a text
            if (std::uniform_int_distribution<int>(0, 1)(random) == 0 && !texts.empty()) {
                texts[static_cast<size_t>(pick)].second = random_text();
                change["file_names"] = veldran::ordered_json::array({name.toStdString()});
            } else {
                // The counter only goes up, so a new name cannot match one that was deleted or
                // renamed earlier and bring old counts back into play.
                const QString added = QStringLiteral("t%1").arg(next_name++);
                texts.push_back({added, random_text()});
                change["file_names"] = veldran::ordered_json::array({added.toStdString()});
            }
            change["kind"] = "replace_files";
            break;
        case 1:  // delete, keeping one text at least
            if (texts.size() < 2) {
                change["kind"] = "rename_file";  // naming no text: nothing changes
                break;
            }
            texts.erase(texts.begin() + pick);
            change["kind"] = "delete_files";
            change["file_names"] = veldran::ordered_json::array({name.toStdString()});
            break;
        case 2: {  // rename a text
            const QString renamed = QStringLiteral("t%1").arg(next_name++);
            texts[static_cast<size_t>(pick)].first = renamed;
            change["kind"] = "rename_file";
            change["old_name"] = name.toStdString();
            change["new_name"] = renamed.toStdString();
            break;
        }
        case 3: {  // rename a speaker code in every text that carries it
            // `from` and `to` may be equal, which announces a rename that touches no text. `to`
            // may also be in use already in the same text: with Ann renamed to Cy where Cy speaks
            // too, the counts of both have to be merged.
            const QString from = codes[std::uniform_int_distribution<int>(0, 2)(random)];
            const QString to = codes[std::uniform_int_distribution<int>(0, 2)(random)];
            veldran::ordered_json names = veldran::ordered_json::array();
            for (auto &[text_name, lines] : texts) {
                const QStringList before = lines;
                lines.replaceInStrings(QLatin1Char('[') + from + QLatin1Char(']'),
                                       QLatin1Char('[') + to + QLatin1Char(']'));
                // Only texts that really changed are named, since an index is carried by working
                // through the names in the list.
                if (lines != before) {
                    names.push_back(text_name.toStdString());
                }
            }
            change["kind"] = "rename_speaker";
            change["old_code"] = from.toStdString();
            change["new_code"] = to.toStdString();
            change["file_names"] = names;
            break;
        }
        // `texts` is left as it is, so the rows do not change; the announcement alone must empty
        // the caches, and the next step fills them again.
        default:  // a failure: a replaced text that has no rows
            change["kind"] = "replace_files";
            change["file_names"] = veldran::ordered_json::array({"missing.txt"});
        }
        load_corpus(window, texts);
        window.mark_corpus_statistics_stale(false, change);

        // Either every cached index is exactly a fresh build under its key, or none is cached.
        for (const auto &[key, index] : window.word_index_caches().indexes()) {
            QCOMPARE(static_cast<int>(key.front().value), window.shared_state._corpus_revision);
            compare_contents(content_of(*index), fresh_content(window, key));
            // A mismatch in compare_contents returns only from that helper. Stopping here keeps
            // the first wrong step as the last message, with the change that caused it.
            if (QTest::currentTestFailed()) {
                qWarning() << "step" << step << QString::fromStdString(change.dump());
                return;
            }
        }
    }
}

// prepare_word_indexes_for_corpus_change returns true once an index of the current revision is in
// memory, loading it from the cache file if need be. It runs before a change, so that there is an
// index to carry over.
void TestMainWindowWordIndexes::prepare_loads_the_saved_index()
{
    Main window;
    load_corpus(window, FIXTURE);
    // A project never saved has no file to read.
    QVERIFY(!window.prepare_word_indexes_for_corpus_change());
    save_project(window);
    QVERIFY(!window.prepare_word_indexes_for_corpus_change());  // no cache file yet

    const CacheKey key = key_at(0);
    const auto saved = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 1);
    QVERIFY(window.concordance_part().persist_word_count_index(saved));
    window.concordance_shared().shutdown_word_count_index_cache();
    // The marker from the write is forgotten, so that the one counted after the load must come
    // from the load itself.
    window.word_index_caches().scheduled_index_writes().clear();

    // The text is renamed in the list first; the saved index knows its old name.
    {
        // Only the list's name changes: a rename of the text itself would follow the edit.
        const QSignalBlocker blocker(window.listview_files_conc);
        window.listview_files_conc->item(1)->setText(QStringLiteral("c.txt"));
    }
    // c.txt is unknown to the stored data, so there is no signature to compare the file with, and
    // nothing is loaded. The alias in the next call makes up for that.
    QVERIFY(!window.prepare_word_indexes_for_corpus_change());
    QVERIFY(window.prepare_word_indexes_for_corpus_change(QHash<QString, QString>{{"c.txt", "b.txt"}}));
    QCOMPARE(window.word_index_caches().indexes().count(key), size_t(1));
    const auto &loaded = window.word_index_caches().indexes().at(key);
    QCOMPARE(window.word_index_caches().corpus_baselines().at(key),
             Main::CorpusTotals(loaded->corpus_total(), loaded->corpus_unique()));
    QCOMPARE(window.word_index_caches().scheduled_index_writes().size(), size_t(1));

    // With an index of this revision cached, nothing is read: even a missing file is fine.
    QVERIFY(QFile::remove(*window.concordance_part().word_count_index_cache_path(key)));
    QVERIFY(window.prepare_word_indexes_for_corpus_change());
}

// A corpus large enough that the cache file's bundle is written in sections, which are
// read back on several threads: the window gets the index it saved.
void TestMainWindowWordIndexes::prepare_loads_a_large_saved_index()
{
    Texts texts;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 2999);
    for (int i = 0; i < 4000; ++i) {
        QStringList lines;
        for (int l = 0; l < 10; ++l) {
            QString line = QStringLiteral("[S%1]").arg(l % 3);
            for (int w = 0; w < 10; ++w) {
                line += QStringLiteral(" w%1").arg(pick(random));
            }
            lines << line;
        }
        // Pads the number to five digits, as in t00007.txt, so that every name begins with "t0",
        // which the search in the inflated bundle relies on.
        texts.emplace_back(QStringLiteral("t%1.txt").arg(i, 5, 10, QLatin1Char('0')), lines);
    }
    Main window;
    load_corpus(window, texts);
    save_project(window);
    const CacheKey key = key_at(0);
    const auto saved = CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, Retention(), 0);
    QVERIFY(window.concordance_part().persist_word_count_index(saved));
    window.concordance_shared().shutdown_word_count_index_cache();
    window.word_index_caches().scheduled_index_writes().clear();
    const QString path = *window.concordance_part().word_count_index_cache_path(key);
    QByteArray bundle;
    {
        veldran::Database database(path, veldran::Database::OpenMode::read_only);
        veldran::Statement row = database.prepare("SELECT file_names FROM candidates WHERE token = ''");
        QVERIFY(row.step());
        bundle = row.column_blob(0);
    }
    const std::vector<BlobSection> sections = blob_sections(bundle, 8);
    // At least three sections are needed, so that sections[1] and sections.back(), both damaged
    // below, are different places.
    QVERIFY(sections.size() > 2);

    QVERIFY(window.prepare_word_indexes_for_corpus_change());
    // A copy of the pointer, not a reference into the map, because `store` erases the map entry
    // further down.
    const CorpusWordIndexPtr loaded = window.word_index_caches().indexes().at(key);
    // A load may leave lists in the file until they are asked for. They are all brought in first,
    // so that the comparison covers the complete index.
    QVERIFY(loaded->ensure_all_partitions());
    {
        std::lock_guard<std::recursive_mutex> guard(loaded->lock());
        compare_contents(content_of(*loaded, false), content_of(*saved, false));
    }

    // Lists that check out but name a text the file does not hold, which a load leaves in
    // the file until they are used: the window takes the index, and the first analysis
    // that asks finds the lists unreadable and reads the corpus instead. A flipped bit
    // anywhere in the bundle fails its check value, and the window gets no index.
    const auto store = [&](const QByteArray &stored) {
        veldran::Database database(path, veldran::Database::OpenMode::read_write);
        veldran::Statement update = database.prepare("UPDATE candidates SET file_names = ? WHERE token = ''");
        update.bind(1, stored);
        update.execute();
        window.word_index_caches().indexes().erase(key);
        window.word_index_caches().scheduled_index_writes().clear();
    };
    {
        const InflatedBytes inflated = inflate_blob(bundle);
        QByteArray text(inflated.view().data(), static_cast<int>(inflated.size()));
        const int first = text.indexOf("\"t0");
        QVERIFY(first > 0);
        // Replaces the first quoted name with its quotes. For t00000.txt the closing quote is 11
        // places after the opening one, so 12 characters go. The result is compressed afresh, so
        // its check values fit the altered text and only the unknown name is wrong.
        text.replace(first, text.indexOf('"', first + 1) + 1 - first, "\"nope.txt\"");
        store(compress_blob_in_sections(text.toStdString(), std::size_t{1} << 20));
    }
    QVERIFY(window.prepare_word_indexes_for_corpus_change());
    const CorpusWordIndexPtr unreadable = window.word_index_caches().indexes().at(key);
    {
        std::lock_guard<std::recursive_mutex> guard(unreadable->lock());
        // The partition of a single text can still be read, so the index as such works; it is the
        // altered lists that fail when supports() needs them.
        QVERIFY(unreadable->ensure_file_partitions({QStringLiteral("t00000.txt")}));
    }
    QVERIFY(!supports(*unreadable, key));
    QVERIFY(!supports(*unreadable, key));  // and so it stays

    // Flips one bit in the middle byte of a section: for a section from 100 to 300 that is byte
    // 200. It starts from the intact bundle each time, so the second call does not carry the
    // damage of the first.
    const auto damage = [&](const BlobSection &section) {
        QByteArray damaged = bundle;
        const int middle = static_cast<int>(section.begin + (section.end - section.begin) / 2);
        damaged[middle] = static_cast<char>(damaged[middle] ^ 0x04);
        store(damaged);
    };
    // One section inside the bundle and then the last one, to show that the check reaches each of
    // these places and not just the start.
    damage(sections[1]);
    QVERIFY(!window.prepare_word_indexes_for_corpus_change());
    QCOMPARE(window.word_index_caches().indexes().count(key), size_t(0));
    damage(sections.back());
    QVERIFY(!window.prepare_word_indexes_for_corpus_change());
    QCOMPARE(window.word_index_caches().indexes().count(key), size_t(0));
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// defined in a source file, so its generated moc code has to be included here, after the
// definition.
QTEST_MAIN(TestMainWindowWordIndexes)
#include "test_main_window_word_indexes.moc"
