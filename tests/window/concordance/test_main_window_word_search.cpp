// Words of the word list opened in the concordance: type-ahead, browsing, and the one-shot
// hints a word or a sequence search receives from the shown list.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/word_list_shared.h"
#include "window/services/services_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "window/concordance/concordance_area.h"

#include "support/window/stand_in_window.h"

#include "base/python_text.h"
#include "models/word_list_table_model.h"
#include "resources/veldran_resources.h"
#include "search_request_recorder.h"
#include "support/prompts/prompt_script.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using veldran::models::WordListTableModel;
using namespace veldran::analysis_index;

namespace {

// Wraps one file's offsets as the shared, immutable array a Posting holds. The offsets are flat
// start and end pairs with the end exclusive: {0, 3} covers the three letters of "cat" at the very
// start of a text.
SpanArrayPtr spans(std::vector<std::uint32_t> offsets)
{
    return std::make_shared<const std::vector<std::uint32_t>>(std::move(offsets));
}

// Turns a hint into a string that a data row can spell out, keeping two cases apart: a hint that
// was not given reads "absent", while one that was given but holds no file reads as an empty
// string. File names come in the map's own iteration order, so the expected "a.txt,b.txt" relies
// on that order.
template <typename Map>
QString describe(const std::optional<Map> &value)
{
    if (!value) {
        return QStringLiteral("absent");
    }
    QStringList names;
    for (const auto &entry : *value) {
        names << entry.first;
    }
    return names.join(QLatin1Char(','));
}

// Same notation for the plain file list. Being a non-template, this overload wins over the
// template for a QStringList; the template could not handle it, since a QString has no first
// member to read.
QString describe(const std::optional<QStringList> &value)
{
    return value ? value->join(QLatin1Char(',')) : QStringLiteral("absent");
}

// What the search was given of the hints.
struct SearchCall {
    // The query as the search received it, after trimming. The other fields hold the output of
    // describe(), so tests compare plain strings instead of maps of shared pointers.
    QString query;
    QString candidates;
    QString spans;
    QString anchors;
    QString sources;
};

}  // namespace

// Qt Test runs initTestCase once, then init and cleanup around each data row, so a row may alter
// the model, the scope or the check boxes without affecting the next. The tests drive a real
// window whose worker factory is replaced by a recorder: an action on the window ends in a
// SearchCall in calls_, and the test reads back which hints travelled with the query. Functions
// ending in _data supply the rows for the test of the same name.
class TestMainWindowWordSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void word_hints_data();
    void word_hints();
    void hint_fields_cleared_when_the_search_cannot_start();
    void a_running_search_keeps_the_last_word();
    void sequence_hints_data();
    void sequence_hints();

    void typeahead_keys_data();
    void typeahead_keys();
    void typeahead_finish_browses_once();
    void browsing_data();
    void browsing();
    void activation();

private:
    void fill_sidebar(const QStringList &words);
    // A workspace page other than the concordance's.
    QWidget *other_page() const;
    // Sends one key press to the type-ahead handler; when taken is given, it receives whether the
    // handler used the key.
    void press(int key, const QString &text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               bool *taken = nullptr);

    QTemporaryDir home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    std::unique_ptr<WordListTableModel> model_;
    veldran::word_list_analysis::CandidateFileMap candidates_;
    // Shared with the model under test, as sources_ is, so that a test can change the contents
    // after init and the model sees the change. The "one source" rows depend on this when they
    // erase "b.txt".
    std::shared_ptr<veldran::word_list_analysis::MatchSpanMap> spans_;
    std::shared_ptr<veldran::word_list_analysis::SourceCache> sources_;
    QList<SearchCall> calls_;
    veldran::test::SearchRequests searches_;
};

void TestMainWindowWordSearch::initTestCase()
{
    QVERIFY(home_.isValid());
    // Points the configuration directory at a temporary folder so that the tests neither read nor
    // write the user's own settings. It has to be set before init creates the first window.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path()));
    veldran_init_resources();
}

// Builds the baseline that the hint tests depart from: one corpus file, a word list that agrees
// with the window's settings, and a recording worker. With nothing changed, a word search gets its
// hints; most situations in the tests then break one condition and expect the hints to disappear.
void TestMainWindowWordSearch::init()
{
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    window_->import_shared().add_corpus_file_item(QStringLiteral("a.txt"));

    // A single-word list counted without letter case over the whole corpus, now.
    model_ = std::make_unique<WordListTableModel>(
        std::make_shared<const WordListTableModel::Rows>(WordListTableModel::Rows(2)),
        QStringList{"Word", "Frequency"});
    // These properties describe how the list was counted. The search compares them with its own
    // needs before it trusts the list: setting the n-gram size to 2, for instance, is enough to
    // withhold the hints from both a word and a sequence search.
    model_->setProperty("word_list_case_sensitive", false);
    model_->setProperty("word_list_ngram_size", 1);
    model_->setProperty("word_list_keep_apostrophe_forms", false);
    model_->setProperty("word_list_corpus_revision", 0);
    candidates_ = {};
    // "cat" and "Cat" get different files on purpose, so the recorded hint shows which key was
    // looked up: "a.txt,b.txt" means the folded form, "b.txt" alone means the spelling with a
    // capital.
    candidates_.insert_or_assign("cat", QStringList{"a.txt", "b.txt"});
    candidates_.insert_or_assign("Cat", QStringList{"b.txt"});
    spans_ = std::make_shared<veldran::word_list_analysis::MatchSpanMap>();
    spans_->insert_or_assign("cat", Posting{{"a.txt", spans({0, 3})}, {"b.txt", spans({4, 7})}});
    spans_->insert_or_assign("Cat", Posting{{"b.txt", spans({8, 11})}});
    // "you" and "empty" have spans but no candidate files, which lets a test tell a hint taken
    // from the spans from one taken from the candidates.
    spans_->insert_or_assign("you", Posting{{"a.txt", spans({12, 15})}});
    // A word that is present with no occurrences at all. Its spans must reach the search as an
    // empty hint, not as a missing one.
    spans_->insert_or_assign("empty", Posting{});
    sources_ = std::make_shared<veldran::word_list_analysis::SourceCache>();
    sources_->insert_or_assign("a.txt", std::make_shared<const ConcordanceSourceRecord>());
    sources_->insert_or_assign("b.txt", std::make_shared<const ConcordanceSourceRecord>());
    model_->word_file_candidates = veldran::word_list_analysis::held_candidate_files(candidates_);
    model_->word_match_spans = veldran::word_list_analysis::held_match_spans(spans_);
    model_->word_source_cache = sources_;
    // Marks the list as fresh and records the scope in force at this moment as the one it was
    // generated for. Hints need both: a stale flag, no recorded scope, or a scope that has changed
    // since then each leave the search without them.
    window_->word_list_part().word_list_area().set_generation_stale(false);
    window_->word_list_part().word_list_area().set_generated_scope(
        window_->concordance_shared().word_list_generation_scope());
    calls_.clear();
    searches_.fields.clear();

    window_->tableWidget_word_list->setModel(model_.get());
    // Stands in for the function that creates the search worker. It notes the hints first and then
    // hands the same fields to the recorder's factory, so the window still gets a worker and goes
    // through its normal course. The factory is obtained once, when the lambda is made.
    window_->concordance_worker = [this, start = searches_.factory()](const veldran::WorkerFields &fields) {
        calls_ << SearchCall{fields.search_query.value_or(QString()), describe(fields.candidate_file_names),
                             describe(fields.candidate_match_spans), describe(fields.candidate_phrase_anchor_spans),
                             describe(fields.candidate_source_cache)};
        return start(fields);
    };
    // Start away from the concordance page; otherwise the later checks that a search brings tab_5
    // to the front would pass without any switch.
    window_->tabWidget_Concordance->setCurrentWidget(other_page());
}

// Checks the prompts, waits for the search thread to be gone and then takes the window down. The
// wait matters because the window must not be destroyed under a search that is still running.
void TestMainWindowWordSearch::cleanup()
{
    QCOMPARE(script_->failures(), QStringList());
    QTRY_VERIFY(window_->concordance_part().concordance_area().search_thread().isNull());
    // The window goes before the model, as its table may still be showing that model.
    window_.reset();
    model_.reset();
}

// Each row names a situation, the word searched and the hints expected, in the notation of
// describe(). The case_box column is the state of the case-sensitive box after the search, not
// before it.
void TestMainWindowWordSearch::word_hints_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("candidates");
    QTest::addColumn<QString>("spans");
    QTest::addColumn<QString>("sources");
    QTest::addColumn<bool>("case_box");

    // The list was counted without letter case, so "  Cat " is trimmed and then looked up as
    // "cat": the hints name both files, where the "Cat" entry would have given b.txt alone.
    QTest::newRow("the current list") << ""
                                      << "  Cat "
                                      << "a.txt,b.txt"
                                      << "a.txt,b.txt"
                                      << "a.txt,b.txt" << false;
    QTest::newRow("comments were searched") << "comments"
                                            << "cat"
                                            << "a.txt,b.txt"
                                            << "a.txt,b.txt"
                                            << "a.txt,b.txt" << false;
    // Here the same word keeps its capital in the lookup and finds b.txt only. The search also has
    // to tick the case box, because the hints hold just for a case-sensitive search.
    QTest::newRow("a list kept letter case apart") << "case list"
                                                   << "Cat"
                                                   << "b.txt"
                                                   << "b.txt"
                                                   << "b.txt" << true;
    // A current list that lacks the word still says something: the candidates are present but
    // empty, meaning no file holds it. Spans and sources have no entry to come from and stay
    // absent.
    QTest::newRow("a word the list does not hold") << ""
                                                   << "zebra"
                                                   << ""
                                                   << "absent"
                                                   << "absent" << false;
    // Sources are given for all files of the spans or not at all. With b.txt missing from the
    // cache the result is "absent", not the partial "a.txt"; candidates and spans are unaffected.
    QTest::newRow("one file without its source") << "one source"
                                                 << "cat"
                                                 << "a.txt,b.txt"
                                                 << "a.txt,b.txt"
                                                 << "absent" << false;
    // Sources follow from the spans, so without spans they are absent too, while the candidate
    // files still go along.
    QTest::newRow("no spans kept") << "no spans"
                                   << "cat"
                                   << "a.txt,b.txt"
                                   << "absent"
                                   << "absent" << false;
    QTest::newRow("an empty spans entry") << ""
                                          << "empty"
                                          << ""
                                          << ""
                                          << "" << false;
    // From here on the list as a whole does not fit the search, so no hint may be passed. "absent"
    // for the candidates matters most: an empty list instead would claim that no file contains
    // "cat".
    QTest::newRow("the list is stale") << "stale"
                                       << "cat"
                                       << "absent"
                                       << "absent"
                                       << "absent" << false;
    QTest::newRow("the scope changed") << "scope"
                                       << "cat"
                                       << "absent"
                                       << "absent"
                                       << "absent" << false;
    QTest::newRow("the apostrophe rule changed") << "apostrophes"
                                                 << "cat"
                                                 << "absent"
                                                 << "absent"
                                                 << "absent" << false;
    QTest::newRow("no generation recorded") << "ungenerated"
                                            << "cat"
                                            << "absent"
                                            << "absent"
                                            << "absent" << false;
    QTest::newRow("a text renamed since") << "renamed"
                                          << "cat"
                                          << "absent"
                                          << "absent"
                                          << "absent" << false;
    QTest::newRow("two-word entries") << "bigrams"
                                      << "cat"
                                      << "absent"
                                      << "absent"
                                      << "absent" << false;
    // With no model there is nothing to set the case box from, so the user's tick, placed before
    // the search, has to survive it.
    QTest::newRow("no list shown") << "no list"
                                   << "cat"
                                   << "absent"
                                   << "absent"
                                   << "absent" << true;
}

void TestMainWindowWordSearch::word_hints()
{
    QFETCH(QString, situation);
    QFETCH(QString, token);
    QFETCH(bool, case_box);

    // The box starts ticked only in the "no list" row. In the "case list" row it starts clear and
    // must end ticked, which proves that the search took the setting from the list.
    window_->controls().check_case_sensitive->setChecked(situation == QLatin1String("no list"));
    if (situation == QLatin1String("comments")) {
        window_->controls().check_search_comments->setChecked(true);
    } else if (situation == QLatin1String("case list")) {
        model_->setProperty("word_list_case_sensitive", true);
    } else if (situation == QLatin1String("one source")) {
        // Changes the cache the model already holds, through the shared pointer.
        sources_->erase("b.txt");
    } else if (situation == QLatin1String("no spans")) {
        model_->word_match_spans = nullptr;
    } else if (situation == QLatin1String("stale")) {
        window_->word_list_part().word_list_area().set_generation_stale(true);
    } else if (situation == QLatin1String("scope")) {
        window_->shared_state.active_analysis_scope.mode = QStringLiteral("selected_files");
        window_->shared_state.active_analysis_scope.details = QStringList{"a.txt"};
    } else if (situation == QLatin1String("apostrophes")) {
        window_->shared_state.keep_apostrophe_forms = true;
    } else if (situation == QLatin1String("ungenerated")) {
        window_->word_list_part().word_list_area().set_generated_scope(std::nullopt);
    } else if (situation == QLatin1String("renamed")) {
        // Signals a change to the corpus after the list was counted, without touching the list's
        // own stale flag.
        window_->mark_corpus_statistics_stale();
    } else if (situation == QLatin1String("bigrams")) {
        model_->setProperty("word_list_ngram_size", 2);
    } else if (situation == QLatin1String("no list")) {
        window_->tableWidget_word_list->setModel(nullptr);
    }

    window_->concordance_part().run_word_concordance(token);

    // The factory is called within run_word_concordance, so the call is recorded by now without
    // waiting. The count is checked first because a failed QCOMPARE leaves the function before
    // calls_[0] is read.
    QCOMPARE(calls_.size(), 1);
    // The query keeps the letter case typed, "Cat", even where the hints were looked up under
    // "cat"; only the surrounding whitespace goes.
    QCOMPARE(calls_[0].query, veldran::py::strip(token));
    QTEST(calls_[0].candidates, "candidates");
    QTEST(calls_[0].spans, "spans");
    QTEST(calls_[0].sources, "sources");
    // Phrase anchors belong to sequence searches; a word search must not carry any.
    QCOMPARE(calls_[0].anchors, QStringLiteral("absent"));
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_5);
    QVERIFY(window_->radio_equals->isChecked());
    // A word from the list is searched in the texts, so the comments option is switched off, even
    // when it was on before. A sequence search leaves it as it was.
    QVERIFY(!window_->controls().check_search_comments->isChecked());
    QCOMPARE(window_->controls().check_case_sensitive->isChecked(), case_box);
    QVERIFY(!window_->concordance_part().concordance_area().between_markers_active());
    // One-shot: gone once the command has run.
    QVERIFY(!window_->concordance_part().concordance_area().next_candidate_files() &&
            !window_->concordance_part().concordance_area().next_match_spans() &&
            !window_->concordance_part().concordance_area().next_source_cache());
}

// The hints are parked in the concordance area just before a search starts. If the start fails
// they have to be dropped all the same, or the next, unrelated search would pick them up and look
// in the wrong files.
void TestMainWindowWordSearch::hint_fields_cleared_when_the_search_cannot_start()
{
    // Throws where the worker would be created, which is after the hints were set. The window is
    // expected to catch this and show a notice.
    window_->concordance_worker = [](const veldran::WorkerFields &) -> veldran::Worker * {
        throw std::runtime_error("search failed");
    };
    // One notice for the word search and one for the sequence search; answered() below confirms
    // that each came in its turn.
    for (int attempt = 0; attempt < 2; ++attempt) {
        script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"),
                        PromptScript::click(QStringLiteral("OK")));
    }
    window_->concordance_part().run_word_concordance(QStringLiteral("cat"));
    QCOMPARE(script_->answered(), 1);
    QVERIFY(!window_->concordance_part().concordance_area().next_candidate_files() &&
            !window_->concordance_part().concordance_area().next_match_spans() &&
            !window_->concordance_part().concordance_area().next_source_cache());
    const QModelIndex row = [] {
        // Static, because the index returned refers to this model and is used after the lambda has
        // ended. The index points at column 1 while the text sits in column 0, as when another
        // cell of the row is activated.
        static QStandardItemModel sequences(1, 2);
        sequences.setData(sequences.index(0, 0), QStringLiteral("you know"));
        return sequences.index(0, 1);
    }();
    window_->concordance_shared().activate_sequence_concordance(row);
    QCOMPARE(script_->answered(), 2);
    QVERIFY(!window_->concordance_part().concordance_area().next_phrase_anchor_spans() &&
            !window_->concordance_part().concordance_area().next_source_cache());

    // An empty token, or one of whitespace only, does nothing at all.
    window_->concordance_part().run_word_concordance(QStringLiteral(" \t"));
    // The throwing factory is still in place and both scripted notices are used up, so a search
    // started by either call would run into a notice nobody expects.
    window_->concordance_part().run_word_concordance(std::nullopt);
}

// While a search thread is alive a new word is not started but remembered, and a later word
// replaces the earlier one. The test plays the busy state with a thread of its own and then
// replays the remembered word.
void TestMainWindowWordSearch::a_running_search_keeps_the_last_word()
{
    QThread running;
    // The default run() of a QThread is an event loop, so the thread stays alive until quit()
    // below.
    running.start();
    window_->concordance_part().concordance_area().set_search_thread(&running);
    const int page = window_->tabWidget_Concordance->currentIndex();
    // Each word asked for advances the request number once, even though neither starts: two words,
    // so two more than this value.
    const int request = window_->concordance_part().concordance_area().request_id();

    window_->concordance_part().run_word_concordance(QStringLiteral("cat"));
    window_->concordance_part().run_word_concordance(QStringLiteral(" dog "));

    // " dog " is stored trimmed, and "cat" is forgotten rather than queued behind it.
    QCOMPARE(window_->concordance_part().concordance_area().pending_word_token(),
             std::optional<QString>(QStringLiteral("dog")));
    QCOMPARE(window_->concordance_part().concordance_area().request_id(), request + 2);
    QVERIFY(calls_.isEmpty());
    QCOMPARE(window_->tabWidget_Concordance->currentIndex(), page);
    running.quit();
    running.wait();
    // The area must let go of the local thread before this function returns, and the next word
    // would be held back again while it is still set.
    window_->concordance_part().concordance_area().set_search_thread(nullptr);

    // Once the thread is gone the word runs and no longer waits.
    window_->concordance_part().run_word_concordance(
        *window_->concordance_part().concordance_area().pending_word_token());
    QCOMPARE(calls_.size(), 1);
    QCOMPARE(calls_[0].query, QStringLiteral("dog"));
    QVERIFY(!window_->concordance_part().concordance_area().pending_word_token());
}

// A sequence search gets the spans of the first word as anchors, the places where the phrase can
// begin. "you know" is therefore expected to name a.txt, the file of "you", although "know" has no
// entry.
void TestMainWindowWordSearch::sequence_hints_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("anchors");
    QTest::addColumn<QString>("sources");

    QTest::newRow("a phrase of the list's words") << ""
                                                  << "you know"
                                                  << "a.txt"
                                                  << "a.txt";
    // A folded list covers every spelling, so it can also serve a search that minds letter case:
    // "You" is looked up as "you" and gives a.txt, which leaves the search to sort out the
    // capitals.
    QTest::newRow("a case-folded list serves a case-sensitive search") << "case box"
                                                                       << "You know"
                                                                       << "a.txt"
                                                                       << "a.txt";
    // The reverse does not work. The entry for "Cat" names b.txt only, but a search that ignores
    // case must also find "cat" in a.txt, so using the entry would lose matches and no hint is
    // given.
    QTest::newRow("a case-sensitive list, case box off") << "case list"
                                                         << "Cat sat"
                                                         << "absent"
                                                         << "absent";
    QTest::newRow("a case-sensitive list, case box on") << "case list and box"
                                                        << "Cat sat"
                                                        << "b.txt"
                                                        << "b.txt";
    // "you" does have spans, but a single word is no phrase to anchor.
    QTest::newRow("one word only") << ""
                                   << "you"
                                   << "absent"
                                   << "absent";
    QTest::newRow("comments searched: kept checked, no hint") << "comments"
                                                              << "you know"
                                                              << "absent"
                                                              << "absent";
    QTest::newRow("the list joins apostrophes, the project not") << "list apostrophes"
                                                                 << "you know"
                                                                 << "absent"
                                                                 << "absent";
    // Unlike the candidates for an unknown word, a missing first word gives no hint here rather
    // than an empty one: the list may leave out tokens that the texts do contain, such as "42".
    QTest::newRow("a first word the list left out") << ""
                                                    << "42 things"
                                                    << "absent"
                                                    << "absent";
    QTest::newRow("one file without its source") << "one source"
                                                 << "cat sat"
                                                 << "a.txt,b.txt"
                                                 << "absent";
    QTest::newRow("the list is stale") << "stale"
                                       << "you know"
                                       << "absent"
                                       << "absent";
    QTest::newRow("two-word entries") << "bigrams"
                                      << "you know"
                                      << "absent"
                                      << "absent";
}

void TestMainWindowWordSearch::sequence_hints()
{
    QFETCH(QString, situation);
    QFETCH(QString, sequence);

    // Matches "case box" and "case list and box", but not "case list", whose point is that the box
    // is off.
    window_->controls().check_case_sensitive->setChecked(situation.contains(QLatin1String("box")));
    // Covers both case-list rows; "case box" does not start this way and keeps the folded list.
    if (situation.startsWith(QLatin1String("case list"))) {
        model_->setProperty("word_list_case_sensitive", true);
    } else if (situation == QLatin1String("comments")) {
        window_->controls().check_search_comments->setChecked(true);
    } else if (situation == QLatin1String("list apostrophes")) {
        model_->setProperty("word_list_keep_apostrophe_forms", true);
    } else if (situation == QLatin1String("one source")) {
        sources_->erase("b.txt");
    } else if (situation == QLatin1String("stale")) {
        window_->word_list_part().word_list_area().set_generation_stale(true);
    } else if (situation == QLatin1String("bigrams")) {
        model_->setProperty("word_list_ngram_size", 2);
    }
    QStandardItemModel sequences(1, 2);
    // Padded with spaces so that the comparison of the query with the bare sequence also proves
    // the trimming.
    sequences.setData(sequences.index(0, 0), QStringLiteral(" ") + sequence + QStringLiteral(" "));
    sequences.setData(sequences.index(0, 1), 3);

    // Activates the count cell in column 1; the sequence still has to be read from column 0 of
    // that row.
    window_->concordance_shared().activate_sequence_concordance(sequences.index(0, 1));

    QCOMPARE(calls_.size(), 1);
    QCOMPARE(calls_[0].query, sequence);
    QTEST(calls_[0].anchors, "anchors");
    QTEST(calls_[0].sources, "sources");
    // The whole-word hints must stay empty: files and spans of the first word alone would be
    // passed off as those of the phrase.
    QCOMPARE(calls_[0].candidates, QStringLiteral("absent"));
    QCOMPARE(calls_[0].spans, QStringLiteral("absent"));
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_5);
    QCOMPARE(window_->controls().check_search_comments->isChecked(), situation == QLatin1String("comments"));
    QVERIFY(!window_->concordance_part().concordance_area().next_phrase_anchor_spans() &&
            !window_->concordance_part().concordance_area().next_source_cache());
}

QWidget *TestMainWindowWordSearch::other_page() const
{
    const QTabWidget *pages = window_->tabWidget_Concordance;
    // Takes the page after the concordance and wraps at the end: with five pages and the
    // concordance at index 4, (4 + 1) % 5 gives 0. It needs at least two pages, as with one it
    // would return the concordance page itself.
    return pages->widget((pages->indexOf(window_->tab_5) + 1) % pages->count());
}

void TestMainWindowWordSearch::fill_sidebar(const QStringList &words)
{
    window_->listview_lateral_wordlist->clear();
    window_->listview_lateral_wordlist->addItems(words);
}

void TestMainWindowWordSearch::press(int key, const QString &text, Qt::KeyboardModifiers modifiers, bool *taken)
{
    // Calls the handler directly, so the result does not depend on focus or on the event loop
    // delivering the key.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    const bool used = window_->word_list_part().handle_word_list_typeahead_key(&event);
    if (taken != nullptr) {
        *taken = used;
    }
}

void TestMainWindowWordSearch::typeahead_keys_data()
{
    // Each key as "text" or a named key ("<Backspace>", "<Escape>", "<Ctrl>x", "<Down>").
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("taken");  // per key, 1 or 0
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("current");  // the selected word, empty for none
    QTest::addColumn<bool>("navigating");

    QTest::newRow("a letter selects the first word it starts") << QStringList{"b"} << "1"
                                                               << "b"
                                                               << "bark" << true;
    // Accents are ignored when matching, so "cafe" fits both "cafés" and "café". "cafés" stands
    // first in the list, yet the word that is complete wins over the one that merely starts this
    // way.
    QTest::newRow("an exact word beats an earlier prefix") << QStringList{"c", "a", "f", "e"} << "1111"
                                                           << "cafe"
                                                           << "café" << true;
    QTest::newRow("a space first goes on to the list") << QStringList{" "} << "0"
                                                       << ""
                                                       << "" << false;
    // After "you" the space is part of the search text: "you k" moves on from "you" to "you know".
    // As a first key it is left to the list instead.
    QTest::newRow("a space continues a word") << QStringList{"y", "o", "u", " ", "k"} << "11111"
                                              << "you k"
                                              << "you know" << true;
    // Emptying the text ends the sequence but not the selection: "bark" stays current.
    QTest::newRow("Backspace to empty cancels") << QStringList{"b", "<Backspace>"} << "11"
                                                << ""
                                                << "bark" << false;
    // "cx" matches nothing, but the key is still taken and kept in the text; removing it returns
    // to "c" and its first match, "cafés".
    QTest::newRow("Backspace keeps a shorter match") << QStringList{"c", "x", "<Backspace>"} << "111"
                                                     << "c"
                                                     << "cafés" << true;
    // With no sequence under way these keys are not used up, so that they keep their ordinary
    // meaning for the window.
    QTest::newRow("Escape and Backspace on nothing") << QStringList{"<Escape>", "<Backspace>"} << "00"
                                                     << ""
                                                     << "" << false;
    QTest::newRow("Control is not taken") << QStringList{"<Ctrl>c"} << "0"
                                          << ""
                                          << "" << false;
    QTest::newRow("keys without text are not taken") << QStringList{"<Down>"} << "0"
                                                     << ""
                                                     << "" << false;
    QTest::newRow("Escape ends a sequence") << QStringList{"b", "<Escape>"} << "11"
                                            << ""
                                            << "bark" << false;
}

void TestMainWindowWordSearch::typeahead_keys()
{
    QFETCH(QStringList, keys);
    fill_sidebar({"apple", "bark", "cafés", "café", "you", "you know"});
    QString taken;
    for (const QString &key : keys) {
        bool used = false;
        if (key == QLatin1String("<Backspace>")) {
            // Backspace and Escape carry a control character as text, as real key events do. The
            // handler must recognise them by key code, or the character would end up in the search
            // text.
            press(Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier, &used);
        } else if (key == QLatin1String("<Escape>")) {
            press(Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier, &used);
        } else if (key == QLatin1String("<Ctrl>c")) {
            // Control with C also comes with text, so the text being non-empty is not reason
            // enough to take a key.
            press(Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier, &used);
        } else if (key == QLatin1String("<Down>")) {
            press(Qt::Key_Down, QString(), Qt::NoModifier, &used);
        } else {
            // All letters are sent with the code of A on purpose: the match has to come from the
            // event's text, not from its key code.
            press(key == QLatin1String(" ") ? Qt::Key_Space : Qt::Key_A, key, Qt::NoModifier, &used);
        }
        taken += used ? QLatin1Char('1') : QLatin1Char('0');
    }
    QTEST(taken, "taken");
    QTEST(window_->word_list_part().word_list_area().typeahead_text(), "buffer");
    QListWidgetItem *current = window_->listview_lateral_wordlist->currentItem();
    QTEST(current != nullptr ? current->text() : QString(), "current");
    QTEST(window_->word_list_shared()._word_list_keyboard_navigating, "navigating");
    // The timer that ends a sequence runs exactly as long as there is text: Backspace to empty and
    // Escape must stop it as well.
    QCOMPARE(window_->word_list_part().word_list_typeahead_timer->isActive(),
             !window_->word_list_part().word_list_area().typeahead_text().isEmpty());
    // No key of a sequence starts a browse by itself.
    QVERIFY(!window_->controls().word_list_browse_timer->isActive());
}

// Ending a sequence clears the text and the navigating flag and then schedules one browse for the
// selected word, but only while the concordance page is in front.
void TestMainWindowWordSearch::typeahead_finish_browses_once()
{
    fill_sidebar({"apple", "bark"});
    for (const bool shown : {true, false}) {
        window_->tabWidget_Concordance->setCurrentWidget(shown ? window_->tab_5 : other_page());
        press(Qt::Key_B, QStringLiteral("b"));
        window_->word_list_part().finish_word_list_typeahead();
        QVERIFY(window_->word_list_part().word_list_area().typeahead_text().isEmpty());
        QVERIFY(!window_->word_list_shared()._word_list_keyboard_navigating);
        QCOMPARE(window_->controls().word_list_browse_timer->isActive(), shown);
        // Stopped by hand so that the second pass starts with an idle timer; otherwise its check
        // would see the one left from the first.
        window_->controls().word_list_browse_timer->stop();
    }
    // Finishing with nothing typed browses nothing.
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_5);
    window_->word_list_part().finish_word_list_typeahead();
    QVERIFY(!window_->controls().word_list_browse_timer->isActive());
}

// A browse needs the concordance page in front and no navigation key held down. Each of the two
// negative rows breaks one of these.
void TestMainWindowWordSearch::browsing_data()
{
    QTest::addColumn<bool>("page_shown");
    QTest::addColumn<bool>("navigating");
    QTest::addColumn<bool>("scheduled");

    QTest::newRow("concordance shown") << true << false << true;
    QTest::newRow("another page shown") << false << false << false;
    QTest::newRow("a navigation key held") << true << true << false;
}

void TestMainWindowWordSearch::browsing()
{
    QFETCH(bool, page_shown);
    QFETCH(bool, navigating);
    QFETCH(bool, scheduled);

    // Words of their own in the sidebar: a shown list would put its own words there.
    window_->tableWidget_word_list->setModel(nullptr);
    fill_sidebar({"apple", "bark", "cat"});
    window_->tabWidget_Concordance->setCurrentWidget(page_shown ? window_->tab_5 : other_page());
    const int page = window_->tabWidget_Concordance->currentIndex();
    window_->word_list_shared()._word_list_keyboard_navigating = navigating;
    // Already running, so the rows that expect no schedule also prove that the call cancels an
    // earlier one instead of just returning.
    window_->controls().word_list_browse_timer->start();  // an earlier schedule
    // Three requests in quick succession share one timer. The word is taken from the current row
    // when the timer fires, so selecting row 2 afterwards leads to a single search for "cat".
    for (int row = 0; row < 3; ++row) {
        window_->schedule_word_list_browse_search(window_->listview_lateral_wordlist->item(row));
    }
    window_->listview_lateral_wordlist->setCurrentRow(2);
    QCOMPARE(window_->controls().word_list_browse_timer->isActive(), scheduled);
    QTRY_VERIFY(!window_->controls().word_list_browse_timer->isActive());
    // One search, for the last word, and the workspace stays where it is.
    QCOMPARE(calls_.size(), scheduled ? 1 : 0);
    if (scheduled) {
        QCOMPARE(calls_[0].query, QStringLiteral("cat"));
    }
    QCOMPARE(window_->tabWidget_Concordance->currentIndex(), page);

    // Switching away before the timeout drops the search.
    window_->word_list_shared()._word_list_keyboard_navigating = false;
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_5);
    window_->schedule_word_list_browse_search(window_->listview_lateral_wordlist->item(0));
    window_->tabWidget_Concordance->setCurrentWidget(other_page());
    // Called directly in place of the timer: the page is checked again when the browse runs, not
    // just when it is scheduled.
    window_->concordance_part().run_word_list_browse_search();
    QCOMPARE(calls_.size(), scheduled ? 1 : 0);
}

void TestMainWindowWordSearch::activation()
{
    window_->tableWidget_word_list->setModel(nullptr);
    fill_sidebar({"apple", "bark"});
    window_->tabWidget_Concordance->setCurrentWidget(other_page());
    window_->listview_lateral_wordlist->setCurrentRow(1);
    // A pending browse for the same word. Activation has to cancel it, or "bark" would be searched
    // a second time when the timer fires.
    window_->controls().word_list_browse_timer->start();
    window_->concordance_part().activate_word_list_search();
    QVERIFY(!window_->controls().word_list_browse_timer->isActive());
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_5);
    QCOMPARE(calls_.size(), 1);
    QCOMPARE(calls_[0].query, QStringLiteral("bark"));
    // A word asked while a search runs waits for it; here each is asked after the last ended.
    QTRY_VERIFY(window_->concordance_part().concordance_area().search_thread().isNull());
    // The list's deferred reorder after the fill puts "bark" back as current: no word to browse.
    QTRY_VERIFY(!window_->concordance_part().concordance_request_active());
    // Five times the browse delay, long enough for a wrongly scheduled browse to fire and show up
    // as a second call.
    QTest::qWait(5 * Main::WORD_LIST_BROWSE_DELAY_MS);
    QCOMPARE(calls_.size(), 1);

    // A double click anywhere in a table row searches its word cell; a blank word does nothing.
    QStandardItemModel table(2, 2);
    table.setData(table.index(0, 0), QStringLiteral("  apple "));
    table.setData(table.index(1, 0), QStringLiteral("   "));
    window_->tabWidget_Concordance->setCurrentWidget(other_page());
    // Row 1 holds only blanks in its word cell and the next call gets an invalid index; neither
    // may switch the page or start a search.
    window_->concordance_shared().activate_detailed_word_search(table.index(1, 1));
    window_->concordance_shared().activate_detailed_word_search(QModelIndex());
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), other_page());
    window_->concordance_shared().activate_detailed_word_search(table.index(0, 1));
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_5);
    QCOMPARE(calls_.size(), 2);
    QCOMPARE(calls_[1].query, QStringLiteral("apple"));
    // Lets this search finish before the next activation, which would otherwise be held back as a
    // pending word and not reach the notice.
    QTRY_VERIFY(window_->concordance_part().concordance_area().search_thread().isNull());
    QTRY_VERIFY(!window_->concordance_part().concordance_request_active());

    // Without a text file the workspace still switches, and only the notice follows.
    window_->listview_files_conc->clear();
    window_->tabWidget_Concordance->setCurrentWidget(other_page());
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::click("OK"));
    window_->concordance_part().activate_word_list_search();
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_5);
    // Still the two searches from above: with the file list empty no worker is asked for.
    QCOMPARE(calls_.size(), 2);
    QCOMPARE(script_->answered(), 1);
}

// Provides main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindowWordSearch)
#include "test_main_window_word_search.moc"
