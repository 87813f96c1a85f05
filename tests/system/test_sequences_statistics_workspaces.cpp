// A researcher's pass through the Sequences and Corpus Statistics workspaces in the real
// window, offscreen: a project of the fixture interviews saved, then opened by a new window
// through load_state; the Sequences row of the rail, a speaker, "3 words", a "Begins with" filter,
// Minimum 2 with Return and Generate, whose rows must be the engine's; another length
// reads "Update Sequences". Then the Statistics row, Generate, the overview, top five and
// tables against the engine's record, and the workbook exported from the Export menu
// through Qt's file dialog. A reader in Python opens that workbook and compares it with
// the JSON written beside it from what the tables showed.

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/sequences/sequence_filters.h"
#include "analysis/statistics/corpus_statistics.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/test_support.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"
#include "window/shell/shell_part.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_part.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Gives null when a file can't be opened, and names then holds just the files read before it.
// Otherwise names and rows are in the same order, so the list can be handed to the window's file
// list beside the table.
veldran::CorpusTablePtr fixture_corpus(QStringList *names)
{
    const QDir folder(veldran::test::fixture_path(QStringLiteral("sequences")));
    veldran::CorpusTable table;
    // Sorting by name fixes the order of the texts, so the order of the rows doesn't hang on how
    // the file system lists the folder.
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        *names << name;
        // Splitting keeps empty pieces: a file holding "a" and a final newline passes "a" and an
        // empty line on to build_corpus_rows. The result of appended has to be assigned back for
        // the rows to be kept.
        table = table.appended(
            veldran::build_corpus_rows(name, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))));
    }
    // Shared as const, so the saving window and both engines below can work on the same table with
    // no copy and no change between them.
    return std::make_shared<const veldran::CorpusTable>(std::move(table));
}

// Runs the sequence engine without a window. process_sequences hands its result to
// report_sequence_attributes, which turns it into text; progress and cancelling need no answer
// here.
struct EngineRun : veldran::sequence_analysis::SequenceAnalysisMixin {
    QStringList shown;
    void report_sequence_progress(int) override {}
    void report_sequence_cancelled() override {}
    void report_sequence_attributes(int64_t, int64_t,
                                    std::shared_ptr<const veldran::sequence_analysis::SequencePreparedView> view,
                                    std::shared_ptr<const veldran::sequence_analysis::SequenceRows> rows) override
    {
        // The indices are row numbers into rows, so the list follows the view's order and leaves
        // out rows the view doesn't name. A row reads like "in the spring|2".
        for (const uint32_t row : view->visible_indices) {
            shown << rows->sequence(row) + QLatin1Char('|') + QString::number(rows->frequency(row));
        }
    }
};

// Writes the first two columns in the same "sequence|frequency" form as EngineRun, so the two
// lists compare directly. A null model gives an empty list, which then fails the comparison
// instead of crashing.
QStringList shown_rows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
        rows << model->index(row, 0).data().toString() + QLatin1Char('|') + model->index(row, 1).data().toString();
    }
    return rows;
}

// The position of a key in WORKSPACES is also the position of its button. An unknown key clicks
// nothing, which shows up in the caller's check of the current page.
void click_rail_row(Main &window, const QString &key)
{
    const auto &workspaces = CalmNavigationRail::WORKSPACES;
    for (std::size_t index = 0; index < workspaces.size(); ++index) {
        if (workspaces[index].first == key) {
            auto *rail = window.findChild<CalmNavigationRail *>();
            QTest::mouseClick(rail->workspace_buttons.at(static_cast<int>(index)), Qt::LeftButton);
        }
    }
}

QString output_folder(const QTemporaryDir &fallback)
{
    const QByteArray folder = qgetenv("VELDRAN_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return QDir(QFile::decodeName(qgetenv("VELDRAN_WORKBOOK_DIR"))).exists()
                   ? QFile::decodeName(qgetenv("VELDRAN_WORKBOOK_DIR"))
                   : fallback.path();
    }
    // VELDRAN_SCREENSHOT_DIR takes precedence over VELDRAN_WORKBOOK_DIR. Its folder is made along
    // with any missing parents, because the workbook and the JSON are both written straight into
    // it.
    QDir().mkpath(QFile::decodeName(folder));
    return QFile::decodeName(folder);
}

}  // namespace

class TestSequencesStatisticsWorkspaces : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void researcher_pass();

private:
    // Both folders are members so that they last as long as the test object: windows made in the
    // test keep using the settings folder, and the project file must still be there for the second
    // window.
    QTemporaryDir config_home_;
    QTemporaryDir folder_;
};

void TestSequencesStatisticsWorkspaces::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Must be set before the first Main is built, so that settings are looked up under the
    // temporary folder and not in the home of whoever runs the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestSequencesStatisticsWorkspaces::researcher_pass()
{
    const QString project = folder_.filePath(QStringLiteral("Interviews.veldran"));
    QStringList names;
    const veldran::CorpusTablePtr corpus = fixture_corpus(&names);
    QVERIFY(corpus);
    {
        // The inner block destroys this window before the next one is built, so what the second
        // window shows has to come from the project file.
        Main author;
        author.shared_state.combined_files_lines = corpus;
        author.listview_files_conc->addItems(names);
        author.shared_state.veldran_file_name = project;
        QVERIFY(author.save(false, true));
    }

    Main window;
    window.resize(1300, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(project));
    // The engines below are fed from corpus and the window from the loaded project, so the later
    // comparisons mean something just when both hold the same rows.
    QCOMPARE(window.shared_state.combined_files_lines->row_count(), corpus->row_count());

    // Sequences.
    click_rail_row(window, QStringLiteral("sequences"));
    QCOMPARE(window.tabWidget_Concordance->currentWidget(), window.controls().calm_sequences_page.data());
    // One speaker picked in the sidebar: the run covers only that speaker's turns.
    // The sidebar's "Speakers" tab, clicked.
    QTest::mouseClick(window.shell_part().calm_sidebar_buttons.at(1), Qt::LeftButton);
    // The button was found by position, so its text is checked too: a changed order of tabs then
    // fails here and not later at the speaker list.
    QCOMPARE(window.shell_part().calm_sidebar_buttons.at(1)->text(), QStringLiteral("Speakers"));
    QVERIFY(window.shell_part().calm_sidebar_buttons.at(1)->isChecked());
    QListWidget *speakers = window.listview_speaker_code;
    const QList<QListWidgetItem *> picked = speakers->findItems(QStringLiteral("BO"), Qt::MatchExactly);
    // Needed before picked.front() below, which must not be called on an empty list.
    QCOMPARE(picked.size(), 1);
    // visualItemRect is in viewport coordinates, so an item scrolled out of view would give a
    // point that the click can't reach.
    speakers->scrollToItem(picked.front());
    QTest::mouseClick(speakers->viewport(), Qt::LeftButton, Qt::NoModifier,
                      speakers->visualItemRect(picked.front()).center());
    QTRY_COMPARE(speakers->selectedItems(), picked);
    // Button 1 stands for the length given to the engine below as ngram_size 3; if the buttons are
    // reordered, the two lists of sequences differ.
    QTest::mouseClick(window.sequences_part().sequences_area().page().sequence_length_buttons[1], Qt::LeftButton);
    QTest::keyClicks(window.controls().sequence_filter_edit, QStringLiteral("in"));
    window.controls().sequence_filter_mode_combo->setFocus();
    // Down moves the combo box one entry on from where it stands, so this relies on "begins"
    // coming right after the starting mode, which the next line confirms.
    QTest::keyClick(window.controls().sequence_filter_mode_combo.data(), Qt::Key_Down);
    QCOMPARE(window.sequences_shared().current_sequence_filter_mode(), QStringLiteral("begins"));
    auto *minimum = window.controls().sequence_min_frequency->findChild<QLineEdit *>();
    // Without the selection the typed digit would join the old value: a field holding 1 would end
    // up as 12 or 21. Return then commits the edit.
    minimum->selectAll();
    QTest::keyClicks(minimum, QStringLiteral("2"));
    QTest::keyClick(minimum, Qt::Key_Return);
    QTest::mouseClick(qobject_cast<QPushButton *>(window.controls().calm_generate_sequences_button.data()),
                      Qt::LeftButton);
    // Waiting runs the event loop, so that results from the worker thread can be delivered. The
    // model alone isn't enough: the thread must be gone and the run marked as over before the
    // table is read.
    QVERIFY(QTest::qWaitFor([&window] {
        return window.controls().sequence_source_model &&
               window.sequences_part().sequences_area().thread() == nullptr &&
               !window.sequences_part().sequences_area().generation_running();
    }));
    // Mirrors by hand what was clicked and typed above: speaker BO, 3 words, at least 2
    // occurrences, beginning with "in". Change a control above and the matching field here has to
    // change too.
    EngineRun engine;
    engine.org_df = corpus;
    engine.speaker_names_to_search = QStringList{QStringLiteral("BO")};
    engine.ngram_size = 3;
    engine.sequence_minimum_frequency = 2;
    engine.sequence_filter_mode = QStringLiteral("begins");
    engine.sequence_word_filter =
        veldran::sequence_analysis::normalized_sequence_filter(QStringLiteral("in"), QStringLiteral("begins"), false);
    engine.process_sequences();
    // The literal row keeps the next comparison honest: two empty lists would be equal as well,
    // and would prove nothing about the filter or the minimum.
    QCOMPARE(engine.shown, QStringList{QStringLiteral("in the spring|2")});
    QCOMPARE(shown_rows(window.sequences_part().sequence_table_view()->model()), engine.shown);
    QCoreApplication::processEvents();
    const QPixmap sequences_shot = window.grab();
    QVERIFY(sequences_shot.save(veldran::test::screenshot_path(QStringLiteral("sequences-workspace.png"))));
    // A length other than the one generated makes the rows on screen out of date, and the button's
    // text has to say so.
    QTest::mouseClick(window.sequences_part().sequences_area().page().sequence_length_buttons[0], Qt::LeftButton);
    QCOMPARE(qobject_cast<QPushButton *>(window.controls().calm_generate_sequences_button.data())->text(),
             QStringLiteral("Update Sequences"));

    // Corpus statistics.
    click_rail_row(window, QStringLiteral("stats"));
    QCOMPARE(window.tabWidget_Concordance->currentWidget(), window.controls().calm_statistics_page.data());
    QTest::mouseClick(window.controls().statistics_generate_button, Qt::LeftButton);
    // The stored result and the end of the thread are separate conditions; with both met,
    // cached_result can be dereferenced below.
    QVERIFY(QTest::qWaitFor([&window] {
        return window.statistics_part().statistics_area().cached_result() &&
               window.statistics_part().statistics_area().run_thread().isNull();
    }));
    // A second, direct run over the same corpus gives the record to compare with. No speaker is
    // passed to it, although one was picked earlier for the sequences.
    veldran::CorpusStatisticsEngine statistics(corpus, 0, false);
    const veldran::CorpusStatisticsRecord record = statistics.run({});
    QCOMPARE(*window.statistics_part().statistics_area().cached_result(), record);
    QCOMPARE(window.statistics_part().statistics_area().page().statistics_status_label->text(),
             QStringLiteral("Statistics up to date"));
    QCOMPARE(
        window.statistics_part().statistics_area().page().statistics_top_rows[QStringLiteral("texts")][0].name->text(),
        record.texts.front().name);
    QCoreApplication::processEvents();
    const QPixmap statistics_shot = window.grab();
    QVERIFY(statistics_shot.save(veldran::test::screenshot_path(QStringLiteral("statistics-workspace.png"))));

    QJsonObject shown;
    shown[QStringLiteral("project")] = QStringLiteral("Interviews");
    QJsonObject overview;
    // These are the label texts as displayed, so they are stored as strings, unlike the counts in
    // the tables below.
    for (const char *key : {"words", "texts", "speakers", "unique"}) {
        overview[QString::fromLatin1(key)] = window.statistics_part()
                                                 .statistics_area()
                                                 .page()
                                                 .statistics_overview_values[QString::fromLatin1(key)]
                                                 ->text();
    }
    shown[QStringLiteral("overview")] = overview;
    for (const QString &kind : {QStringLiteral("texts"), QStringLiteral("speakers")}) {
        QSortFilterProxyModel *proxy = window.statistics_part().statistics_area().page()._statistics_proxies[kind];
        QJsonArray rows;
        for (int row = 0; row < proxy->rowCount(); ++row) {
            // Numbers come from UserRole and not from the display text, since a formatted "1,234"
            // would turn into 0 in toLongLong.
            rows.append(QJsonArray{proxy->index(row, 0).data().toString(),
                                   proxy->index(row, 1).data(Qt::UserRole).toLongLong(),
                                   proxy->index(row, 2).data(Qt::UserRole).toDouble()});
        }
        shown[kind] = rows;
    }
    // What the tables and the top five show is the engine's record, row for row.
    const auto same_rows = [&window](const QString &kind, const auto &expected) {
        QSortFilterProxyModel *proxy = window.statistics_part().statistics_area().page()._statistics_proxies[kind];
        QCOMPARE(proxy->rowCount(), static_cast<int>(expected.size()));
        for (int row = 0; row < proxy->rowCount(); ++row) {
            const auto &want = expected[static_cast<std::size_t>(row)];
            QCOMPARE(proxy->index(row, 0).data().toString(), want.name);
            QCOMPARE(proxy->index(row, 1).data(Qt::UserRole).toLongLong(), want.words);
        }
        const auto &top = window.statistics_part().statistics_area().page().statistics_top_rows[kind];
        // Stops at the shortest of five, the engine's rows and the labels: with 3 speakers just 3
        // names are compared, with 7 the first 5.
        for (std::size_t row = 0; row < std::min<std::size_t>(5, expected.size()) && row < top.size(); ++row) {
            QCOMPARE(top[row].name->text(), expected[row].name);
        }
    };
    same_rows(QStringLiteral("texts"), record.texts);
    same_rows(QStringLiteral("speakers"), record.speakers);
    // The detail card shows the first text's breakdown as the engine gives it.
    const QString first_text = record.texts.front().name;
    // No row of the table has been clicked, so the card must pick the first text by itself. The
    // label may hold more than the name, hence contains.
    QVERIFY(window.statistics_part()
                .statistics_area()
                .page()
                .statistics_detail_names[QStringLiteral("texts")]
                ->text()
                .contains(first_text));
    QAbstractItemModel *detail =
        window.statistics_part().statistics_area().page().statistics_detail_tables[QStringLiteral("texts")]->model();
    QVERIFY(detail != nullptr);
    const std::vector<veldran::StatisticsBreakdownRow> &breakdown = record.text_details.at(first_text);
    QCOMPARE(detail->rowCount(), static_cast<int>(breakdown.size()));
    for (int row = 0; row < detail->rowCount(); ++row) {
        QCOMPARE(detail->index(row, 0).data().toString(), breakdown[static_cast<std::size_t>(row)].name);
        QCOMPARE(detail->index(row, 1).data(Qt::UserRole).toLongLong(), breakdown[static_cast<std::size_t>(row)].words);
    }

    const QString folder = output_folder(folder_);
    const QString workbook = QDir(folder).filePath(QStringLiteral("corpus-statistics.xlsx"));
    // The wait below takes the file's existence as a sign of success, and a workbook left in a
    // kept folder by an earlier run would satisfy it at once.
    QFile::remove(workbook);
    // The Export button opens its menu; the workbook entry asks for the file.
    QTimer::singleShot(0, [&window] {
        QTRY_VERIFY(window.statistics_part().statistics_area().page().statistics_export_menu->isVisible());
        // Return triggers the menu's active action, so the workbook entry has to be made active
        // first.
        window.statistics_part().statistics_area().page().statistics_export_menu->setActiveAction(
            window.statistics_part().statistics_area().page().statistics_export_complete_action);
        QTest::keyClick(window.statistics_part().statistics_area().page().statistics_export_menu, Qt::Key_Return);
    });
    QVERIFY(answer_file_dialog(workbook, [&window] {
        QTest::mouseClick(window.statistics_part().statistics_area().page().statistics_export_button, Qt::LeftButton);
        // Keeps events running before the lambda returns, which gives the queued menu step above
        // time to act.
        QTest::qWait(200);
    }));
    // The file can exist while it is still being written, so the button must be enabled again as
    // well. The limit is 30 seconds instead of Qt's default of five.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return QFile::exists(workbook) &&
                   window.statistics_part().statistics_area().page().statistics_export_button->isEnabled();
        },
        30000));
    // Written last and into the same folder, so the reader finds it next to a workbook whose
    // export has ended.
    QFile json(QDir(folder).filePath(QStringLiteral("corpus-statistics.json")));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(shown).toJson());
}

// The class is declared in a .cpp file, so its generated moc code has to be included here for
// Q_OBJECT to link.
QTEST_MAIN(TestSequencesStatisticsWorkspaces)
#include "test_sequences_statistics_workspaces.moc"
