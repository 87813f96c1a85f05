/*
 * Checks how speakers and texts are looked up for the analysis scope, and what a corpus change
 * does to the window around it. A small fixed corpus is placed in the window's shared state for
 * each test row; the sidebar lists start without its texts, and the tests that need them add them.
 * Speaker lookups are cached for one corpus revision, so a new table is read only after the
 * revision has moved on. The last test follows one corpus change through lists, groups, scope,
 * search field and transcript view.
 */
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include "scope_test_support.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/speaker_statistics.h"
#include "base/item_roles_and_limits.h"
#include "resources/veldran_resources.h"
#include "support/list_readings.h"
#include "widgets/scope_line_edit.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using veldran::test::list_texts;

const QString NO_SPEAKER_SCOPE = veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE;

// T2 comes first in the table; T1 opens with lines before any code; T3 has only B.
veldran::CorpusTablePtr corpus()
{
    veldran::CorpusTable table;
    // appended() returns a new table and leaves the old one as it was, so the result has to be
    // assigned back each time.
    table = table.appended(veldran::build_corpus_rows(QStringLiteral("T2"), {"[A] first", "more"}));
    table = table.appended(
        veldran::build_corpus_rows(QStringLiteral("T1"), {"intro", "(aside [C])", "[A] x [B] y", "[b] z"}));
    table = table.appended(veldran::build_corpus_rows(QStringLiteral("T3"), {"[B] only"}));
    return std::make_shared<const veldran::CorpusTable>(table);
}

}  // namespace

class TestScopeSpeakers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void texts_of_speakers_data();
    void texts_of_speakers();
    void speaker_texts_are_cached_per_revision();
    void selected_texts_data();
    void selected_texts();
    void source_format_labels_data();
    void source_format_labels();
    void refresh_after_a_corpus_change();

private:
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
};

void TestScopeSpeakers::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestScopeSpeakers::init()
{
    window_ = std::make_unique<Main>();
    // Only the table is set, not the lists or the revision. The lookups read the table, while
    // tests about selections fill the lists themselves.
    window_->shared_state.combined_files_lines = corpus();
}

void TestScopeSpeakers::cleanup() { window_.reset(); }

void TestScopeSpeakers::texts_of_speakers_data()
{
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no request") << true << QStringList{} << QStringList{};
    QTest::newRow("empty names only") << false << QStringList{"", ""} << QStringList{};
    // Texts are gathered speaker by speaker, in table order for each. A gives T2, T1; the blank
    // and the second A add nothing; B gives T1, already there, and T3.
    QTest::newRow("repeats and blanks dropped, first text first")
        << false << QStringList{"A", "", "A", "B"} << QStringList{"T2", "T1", "T3"};
    // With B asked first the result begins T1, T3, and A then adds only T2, so the order of the
    // request shapes the order of the texts.
    QTest::newRow("shared texts come with the first speaker")
        << false << QStringList{"B", "A"} << QStringList{"T1", "T3", "T2"};
    QTest::newRow("no case folding") << false << QStringList{"a"} << QStringList{};
    QTest::newRow("no trimming") << false << QStringList{" A"} << QStringList{};
    QTest::newRow("a code inside a comment") << false << QStringList{"C"} << QStringList{};
    QTest::newRow("case kept") << false << QStringList{"b"} << QStringList{"T1"};
    QTest::newRow("the no-speaker value matches no code") << false << QStringList{NO_SPEAKER_SCOPE} << QStringList{};
}

void TestScopeSpeakers::texts_of_speakers()
{
    QFETCH(bool, absent);
    QFETCH(QStringList, request);
    QFETCH(QStringList, texts);
    Main &w = *window_;
    // An absent request and an empty one are different arguments, nullopt and an empty list,
    // though both are expected to yield no texts.
    QCOMPARE(w.concordance_part().speaker_scope_file_names(absent ? std::nullopt : std::optional<QStringList>(request)),
             texts);
}

void TestScopeSpeakers::speaker_texts_are_cached_per_revision()
{
    Main &w = *window_;
    // Z is asked for although no text has it, so that the cache also holds an answer for a speaker
    // without texts; the request after the table is replaced depends on that.
    QCOMPARE(w.concordance_part().speaker_scope_file_names(QStringList{"A", "Z"}), (QStringList{"T2", "T1"}));
    // An empty request leaves the cache alone.
    w.concordance_part().speaker_scope_file_names(QStringList{});
    // The stored revision shows that the cache still belongs to the current corpus after the empty
    // request.
    QCOMPARE(w.concordance_shared()._speaker_scope_file_cache_revision, w.shared_state._corpus_revision);
    // Within one revision the table is not read again, even for a speaker found nowhere.
    w.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        veldran::build_corpus_rows(QStringLiteral("T9"), {"[A] new", "[Z] new"}));
    // The new table has both codes in T9, yet the old texts come back, which proves that the
    // answer came from the cache. Replacing the table alone is not enough to be noticed.
    QCOMPARE(w.concordance_part().speaker_scope_file_names(QStringList{"Z", "A"}), (QStringList{"T2", "T1"}));
    // A corpus change moves the revision on, and the next request reads the new table.
    w.mark_corpus_statistics_stale();
    // Z and A both lead to T9, which is listed once.
    QCOMPARE(w.concordance_part().speaker_scope_file_names(QStringList{"Z", "A"}), (QStringList{"T9"}));
}

void TestScopeSpeakers::selected_texts_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("names");
    // Rows count from 0, so T1 and T3 are selected while T2 is current. A selection takes
    // precedence, and the current row counts only when nothing is selected.
    QTest::newRow("selected, not the current one") << QList<int>{0, 2} << 1 << QStringList{"T1", "T3"};
    QTest::newRow("only a current one") << QList<int>{} << 1 << QStringList{"T2"};
    QTest::newRow("nothing") << QList<int>{} << -1 << QStringList{};
}

void TestScopeSpeakers::selected_texts()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QStringList, names);
    Main &w = *window_;
    for (const QString &name : QStringList{"T1", "T2", "T3"}) {
        w.import_shared().add_corpus_file_item(name);
    }
    if (current >= 0) {
        // NoUpdate keeps the current row out of the selection; a plain setCurrentRow() would
        // select it, and the two cases could not be told apart.
        w.listview_files_conc->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    }
    for (int row : selected) {
        w.listview_files_conc->item(row)->setSelected(true);
    }
    QCOMPARE(w.concordance_shared().selected_corpus_file_names(), names);
}

void TestScopeSpeakers::source_format_labels_data()
{
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("label");
    QTest::newRow("txt in capitals") << false << "TXT"
                                     << "TXT";
    // Surrounding spaces and the leading full stop are removed before the lookup, so "  .docx " is
    // found as docx.
    QTest::newRow("docx with a full stop and spaces") << false << "  .docx "
                                                      << "Word (.docx)";
    QTest::newRow("pasted") << false << "Pasted"
                            << "Pasted text";
    QTest::newRow("legacy") << false << "legacy"
                            << "Not recorded";
    QTest::newRow("unknown") << false << "unknown"
                             << "Not recorded";
    QTest::newRow("empty") << false << ""
                           << "Not recorded";
    QTest::newRow("missing") << true << ""
                             << "Not recorded";
    QTest::newRow("anything else in capitals") << false << "rtf"
                                               << "RTF";
    // Both full stops go, and the accented capital must come through unchanged. An unlisted format
    // is shown in capitals, as with rtf above.
    QTest::newRow("folded before the lookup") << false << "..D\u00d3CX"
                                              << "D\u00d3CX";
}

void TestScopeSpeakers::source_format_labels()
{
    QFETCH(bool, missing);
    QFETCH(QString, recorded);
    QFETCH(QString, label);
    // A missing format is passed as nullopt, which is distinct from a recorded empty string; both
    // must give the same label.
    QCOMPARE(Main::corpus_source_format_label(missing ? std::nullopt : std::optional<QString>(recorded)), label);
}

void TestScopeSpeakers::refresh_after_a_corpus_change()
{
    Main &w = *window_;
    for (const QString &name : QStringList{"T1", "T2", "T3"}) {
        w.import_shared().add_corpus_file_item(name);
    }
    w.import_shared().add_speaker_code_items({"A", "B"});
    // The groups cover three outcomes of losing B: "Both" shrinks to A, "Bee" loses its only
    // member and is removed, and the text group stays as it is.
    w.add_merge_item(w.listview_speaker_code_merged, {"A", "B"}, QStringLiteral("Both"), {}, QStringLiteral("g1"));
    w.add_merge_item(w.listview_speaker_code_merged, {"B"}, QStringLiteral("Bee"), {}, QStringLiteral("g2"));
    w.add_merge_item(w.listview_files_conc_merged, {"T1"}, QStringLiteral("Texts"), {}, QStringLiteral("t1"));
    // B then A selected in the speaker list: the scope names both.
    w.listview_speaker_code->item(2)->setSelected(true);
    w.listview_speaker_code->item(1)->setSelected(true);
    // The details follow the order of selection, B then A, and not the order of the rows.
    QCOMPARE(w.shared_state.active_analysis_scope.details, (QStringList{"B", "A"}));
    // The stored request, the word list entry and the shown text are put in place so that the
    // checks after the change have something to see dropped or reloaded.
    w.concordance_shared().last_concordance_request = Main::ConcordanceRequest();
    QStringList calls;
    w.listview_WL_active->addItem(QStringLiteral("All Text Files"));
    // The shown text is reloaded: a new load starts under its name.
    w.transcript_part().transcript_area().active_file_name() = QStringLiteral("T1");
    // Both counters are noted before the change, because the checks compare with these values and
    // not with fixed numbers.
    const quint64 loads = w.transcript_part().transcript_area().load_id();
    const int revision = w.shared_state._corpus_revision;

    w.refresh_after_corpus_change(QStringLiteral("T1"), QStringList{"A"});
    QCOMPARE(list_texts(w.listview_speaker_code), (QStringList{"No speaker assigned", "A"}));
    QVERIFY(w.listview_speaker_code->item(0)->font().italic());
    QCOMPARE(w.listview_speaker_code->item(0)->data(SPEAKER_SCOPE_VALUE_ROLE).toString(), NO_SPEAKER_SCOPE);
    QCOMPARE(w.listview_speaker_code_merged->count(), 1);
    QCOMPARE(w.listview_speaker_code_merged->item(0)->data(GROUP_MEMBERS_ROLE).toStringList(), QStringList{"A"});
    QCOMPARE(w.listview_files_conc_merged->count(), 1);
    // The scope outlives the rebuilt speaker list: B drops out of the record, A stays, and the
    // field then names the single speaker.
    QCOMPARE(w.shared_state.active_analysis_scope.details, QStringList{"A"});
    QCOMPARE(w.controls().field_search_scope->text(), QStringLiteral("Speaker: A"));
    QVERIFY(!w.concordance_shared().last_concordance_request);
    QVERIFY(calls.isEmpty());
    QCOMPARE(w.listview_WL_active->count(), 0);
    // T1 is both the changed text and the one shown, so exactly one new load is expected.
    QCOMPARE(w.transcript_part().transcript_area().load_id(), loads + 1);
    QCOMPARE(w.transcript_part().transcript_area().active_file_name(), std::optional<QString>(QStringLiteral("T1")));
    QCOMPARE(w.shared_state._corpus_revision, revision + 1);

    // Another text's change leaves the transcript view alone; without a list the corpus's
    // own codes come back, in their first-appearance order.
    calls.clear();
    w.refresh_after_corpus_change(QStringLiteral("T3"));
    // Reading the table from the top gives A in T2, then B and b in T1. T3 adds nothing new, and C
    // is missing because it stands inside a comment.
    QCOMPARE(list_texts(w.listview_speaker_code), (QStringList{"No speaker assigned", "A", "B", "b"}));
    QVERIFY(calls.isEmpty());
    QCOMPARE(w.transcript_part().transcript_area().load_id(), loads + 1);
}

QTEST_MAIN(TestScopeSpeakers)
#include "test_scope_speakers.moc"
