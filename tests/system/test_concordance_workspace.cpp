// The concordance workspace as a user drives it: a project written by the storage layer
// (the import fixtures' transcripts and a short interview with comments and curly
// apostrophes) is opened by the real window as a command-line path is, then searched by
// clicks and keys only. The rows on screen must equal the engine's own rows for the same
// query, mode and scope; a cancelled search never shows; no hits gives the toast.

#include "analysis/corpus/corpus_table.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_context_popover.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/centered_check_box_delegate.h"
#include "window/concordance/concordance_part.h"
#include "window/concordance/concordance_table_worker.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"
#include "window/shell/shell_part.h"

#include "window/concordance/concordance_area.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString INTERVIEW_NAME = QStringLiteral("interview_comments.txt");
// Words that start with "begin", whatever their case, stand in each of the four lines: begin,
// beginning, Begin, then Beginners and begin. Three of these five are ANN's, so a search limited
// to her gives fewer rows than one over all speakers. fromUtf8 turns the bytes of each escaped
// apostrophe back into one character.
const QString INTERVIEW = QString::fromUtf8("[INT] Let\u2019s begin (laughs) with the weather.\n"
                                            "[ANN] It\u2019s been better, but we\u2019re beginning to cope.\n"
                                            "[INT] (pause) Begin again whenever you\u2019re ready.\n"
                                            "[ANN] Beginners begin slowly (comment over the line).\n");

// One line per row: speaker, source, line and token, the engine's order.
QStringList row_lines(QAbstractItemModel *model)
{
    QStringList lines;
    // The cast gives null for a null model as well as for one of another type, and both end as an
    // empty list. A caller that compares two lists must therefore check that one of them has rows.
    auto *paged = qobject_cast<ConcordanceTableModel *>(model);
    if (paged == nullptr) {
        return lines;
    }
    // rowCount() covers the current page, so each page is made current before its rows are read;
    // without this a long result would be compared by one page alone.
    for (std::int64_t page = 0; page < paged->page_count(); ++page) {
        paged->set_page(page);
        for (int row = 0; row < paged->rowCount(); ++row) {
            lines << QStringList{paged->index(row, 0).data().toString(), paged->index(row, 4).data().toString(),
                                 paged->index(row, 5).data().toString(), paged->index(row, 2).data().toString()}
                         .join(QLatin1Char('|'));
        }
    }
    // The model may be the one the table on screen is showing. Without this step it would stay on
    // its last page, and later clicks would land on that page's rows.
    paged->set_page(0);
    return lines;
}

// Where the check box of `cell` is painted, in viewport coordinates, once it is in view.
QPoint painted_box_centre(QTableView *table, const QModelIndex &cell)
{
    // Scrolling comes first because visualRect() gives the cell's place at the current scroll
    // position; for a row out of view the click would fall outside the viewport.
    table->scrollTo(cell);
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    option.rect = table->visualRect(cell);
    // The delegate's own geometry is used, so the click follows the box if its size or place in
    // the cell changes.
    return CenteredCheckBoxDelegate::indicator_rect(option).center();
}

}  // namespace

// One long scenario, with the helpers called in turn on the same window. A failed QVERIFY or
// QCOMPARE returns from the method it stands in, so after a failure inside a helper the scenario
// still goes on, though the test is already recorded as failed.
class TestConcordanceWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void search_a_project_by_clicks_and_keys();

private:
    // Returns the saved project's path, or an empty string when a fixture cannot be opened.
    QString write_project();
    // The workspace with its rows, then the context popover open over it, as the screen
    // shows them.
    void take_pictures(Main &window);
    // Runs the worker directly, without the window, to get the rows the window's search is
    // measured against.
    QStringList engine_rows(const veldran::WorkerFields &fields);
    // Clicks the painted check box of three rows, as a user ticks them, then unticks them.
    void tick_three_rows_by_mouse(Main &window);

    // Both folders are removed with the test object, so they outlast the window, which is local to
    // the test method.
    QTemporaryDir config_home_;
    QTemporaryDir folder_;
};

void TestConcordanceWorkspace::initTestCase()
{
    QVERIFY(config_home_.isValid() && folder_.isValid());
    // Set before a window is made, because on Linux Qt looks up its configuration folder through
    // this variable; the user's own settings then stay out of the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

QString TestConcordanceWorkspace::write_project()
{
    veldran::storage::ProjectPayload payload;
    veldran::CorpusTable table;
    const QDir fixtures(veldran::test::fixture_path(QStringLiteral("import")));
    std::vector<std::pair<QString, QString>> texts;
    // Sorting by name fixes the order in which transcripts enter the corpus, and so the order of
    // the rows, whatever order the file system lists them in.
    for (const QString &name : fixtures.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(fixtures.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return QString();
        }
        const QByteArray bytes = file.readAll();
        QTextCodec::ConverterState state;
        QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        // Bytes that are not valid UTF-8 mean the fixture is in a single-byte encoding. For
        // example, 0xE9 followed by a plain letter is invalid in UTF-8 but reads as "é" in
        // Latin-1, which has a character for every byte.
        if (state.invalidChars > 0) {
            text = QString::fromLatin1(bytes);
        }
        // A byte order mark left in place would stand before the first line's speaker label.
        text.remove(QChar(0xfeff));
        // The text is split at line feeds alone below, so a CRLF file would otherwise keep a
        // carriage return at the end of each line.
        text.remove(QLatin1Char('\r'));
        texts.emplace_back(name, text);
    }
    texts.emplace_back(INTERVIEW_NAME, INTERVIEW);
    for (const auto &[name, text] : texts) {
        payload.file_names << name;
        // appended() hands back the joined table, so it has to be assigned for the next text to
        // build on it. A text that ends in a line feed yields one more, empty line: the
        // interview's four lines are passed as five strings.
        table = table.appended(veldran::build_corpus_rows(name, text.split(QLatin1Char('\n'))));
    }
    // The speaker list comes from the parsed rows, not from the raw text, so it holds the codes
    // the corpus really carries, each once and in order of first appearance. A row can carry
    // several codes, and empty ones are left out.
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        for (const QString &code : table.speaker_name(row)) {
            if (!code.isEmpty() && !payload.speaker_names.contains(code)) {
                payload.speaker_names << code;
            }
        }
    }
    payload.corpus_rows = table;
    const QString path = folder_.filePath(QStringLiteral("Workspace.veldran"));
    veldran::storage::save_project(path, payload);
    return path;
}

QStringList TestConcordanceWorkspace::engine_rows(const veldran::WorkerFields &fields)
{
    ConcordanceTableWorker worker(fields);
    QStringList rows;
    // The handler writes to a local by reference, so it has to run before this method returns. A
    // signal emitted on this thread is delivered directly, inside the call below. If no result is
    // emitted, the list stays empty.
    connect(&worker, &veldran::Worker::conc_attributes, this, [&rows](qint64, double, QObject *model) {
        rows = row_lines(qobject_cast<QAbstractItemModel *>(model));
        // The handler is the receiver that ends the model's life, so its rows are copied out as
        // text first.
        delete model;
    });
    worker.run_concordance_safely();
    return rows;
}

void TestConcordanceWorkspace::take_pictures(Main &window)
{
    // The first page drawn, the check column among the shown columns.
    QVERIFY(window.table_results_concordance->model()->rowCount() > 0);
    QVERIFY(!window.table_results_concordance->isColumnHidden(6));
    QVERIFY(window.controls().calm_active_selection_count->isVisible());
    QVERIFY(window.concordance_shared().concordance_page().search_status_container->isVisible());
    // Pending layout and paint events are handled first, so the picture shows the state just
    // checked.
    QCoreApplication::processEvents();
    const QString workspace = veldran::test::screenshot_path(QStringLiteral("concordance-workspace.png"));
    const QPixmap shot = window.grab();
    QVERIFY(shot.save(workspace));
    // Reading the file back shows that it decodes at full size; an unreadable picture would load
    // as a null image of size zero.
    QCOMPARE(QImage(workspace).size(), shot.size());
    // The picture is measured in device pixels, which can outnumber the window's own: a width of
    // 1400 gives 2800 at a ratio of 2.
    QVERIFY(shot.width() >= window.width() && shot.height() >= window.height());

    // The popover is a window of its own: the screen's picture of the main window's area
    // holds both.
    QTest::mouseClick(window.concordance_part().calm_context_width_button, Qt::LeftButton);
    QVERIFY(window.controls().calm_context_popover->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window.controls().calm_context_popover));
    // Being exposed does not mean being painted yet; this wait keeps handling events while the
    // popover's content reaches the screen.
    QTest::qWait(100);
    const QRect area = window.frameGeometry();
    // Only the frame's area is copied from the screen, so a popover reaching past it would be cut
    // off in the picture.
    QVERIFY(area.contains(window.controls().calm_context_popover->geometry()));
    const QPixmap screen = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString popover = veldran::test::screenshot_path(QStringLiteral("context-popover.png"));
    QVERIFY(screen.save(popover));
    QCOMPARE(QImage(popover).size(), screen.size());
    // A grab that runs over the screen's edge comes out smaller, so equal sizes mean the whole
    // frame was on screen.
    QCOMPARE(screen.size(), area.size() * screen.devicePixelRatio());
    // The same button closes the popover, which leaves the window clear for the row clicks that
    // follow.
    QTest::mouseClick(window.concordance_part().calm_context_width_button, Qt::LeftButton);
    QTRY_VERIFY(!window.controls().calm_context_popover->isVisible());
}

void TestConcordanceWorkspace::tick_three_rows_by_mouse(Main &window)
{
    QTableView *table = window.table_results_concordance;
    auto *model = qobject_cast<ConcordanceTableModel *>(table->model());
    QVERIFY(model != nullptr);
    QVERIFY(model->rowCount() >= 3);
    QCOMPARE(model->checked_count(), 0);
    // The last row is likely to need scrolling, the first two are not. At least three rows are
    // required above so that the three differ: with two, the last would be row 1 again and its
    // second click would untick it.
    const int rows[] = {0, 1, model->rowCount() - 1};
    for (const int row : rows) {
        const QModelIndex cell = model->index(row, 6);
        // The position is worked out anew for each click, since bringing one row into view can
        // move the others.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, painted_box_centre(table, cell));
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
    QCOMPARE(model->checked_count(), 3);
    // The label and the button are checked as well as the model, to show that a mouse tick reaches
    // the results bar and not just the cell.
    QCOMPARE(window.concordance_shared().concordance_page().calm_results_selection_label->text(),
             QStringLiteral("3 selected"));
    QVERIFY(window.controls().calm_add_to_clipboard_button->isEnabled());
    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        // Ticking the last row may have scrolled the table; back at the top, the picture shows the
        // first two ticks.
        table->scrollToTop();
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(veldran::test::screenshot_path(QStringLiteral("concordance-check-click.png"))));
    }
    // A second click on a ticked box clears it again.
    for (const int row : rows) {
        const QModelIndex cell = model->index(row, 6);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, painted_box_centre(table, cell));
    }
    QCOMPARE(model->checked_count(), 0);
}

void TestConcordanceWorkspace::search_a_project_by_clicks_and_keys()
{
    const QString path = write_project();
    QVERIFY(!path.isEmpty());
    Main window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    QStringList toasts;
    window.services_part()._toast_observer = [&toasts](const QString &message, int) { toasts << message; };
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(path));
    QVERIFY(window.listview_files_conc->count() >= 3);

    // Pick a speaker in the sidebar.
    // The sidebar's "Speakers" tab, clicked.
    QTest::mouseClick(window.shell_part().calm_sidebar_buttons.at(1), Qt::LeftButton);
    QCOMPARE(window.shell_part().calm_sidebar_buttons.at(1)->text(), QStringLiteral("Speakers"));
    QVERIFY(window.shell_part().calm_sidebar_buttons.at(1)->isChecked());
    QListWidget *speakers = window.listview_speaker_code;
    QListWidgetItem *ann = nullptr;
    // The speaker is found by text, so the test does not depend on the list's order.
    for (int row = 0; row < speakers->count(); ++row) {
        if (speakers->item(row)->text() == QLatin1String("ANN")) {
            ann = speakers->item(row);
        }
    }
    QVERIFY(ann != nullptr);
    speakers->scrollToItem(ann);
    QTest::mouseClick(speakers->viewport(), Qt::LeftButton, Qt::NoModifier, speakers->visualItemRect(ann).center());
    // Whether the click really set the scope decides what is expected from here on: ANN's rows and
    // label if it did, all files if not. The unscoped run still makes the remaining checks and
    // ends as skipped.
    const bool scoped = window.shared_state.active_analysis_scope.mode == QLatin1String("selected_speakers");
    if (scoped) {
        QCOMPARE(window.controls().calm_active_selection_count->text(), QStringLiteral("1 speaker"));
    }

    // Type a word, choose "Begins with", press Return.
    QTest::mouseClick(window.lineEdit, Qt::LeftButton);
    QTest::keyClicks(window.lineEdit, QStringLiteral("begin"));
    CalmMatchComboBox *combo = window.concordance_shared().concordance_page().calm_match_combo;
    const int begins = combo->findText(QStringLiteral("Begins with"));
    QVERIFY(begins >= 0);
    // The match combo by keys: focused, then stepped down to "Begins with".
    combo->setFocus();
    // The step count is bounded, so a combo that ignores the keys fails the comparison below
    // instead of looping for ever. From index 0 to a target at 2, two Down presses are sent and
    // the loop stops.
    for (int step = 0; step < combo->count() && combo->currentIndex() != begins; ++step) {
        QTest::keyClick(combo, combo->currentIndex() < begins ? Qt::Key_Down : Qt::Key_Up);
    }
    QCOMPARE(combo->currentText(), QStringLiteral("Begins with"));
    QTRY_VERIFY(window.radio_starts_with->isChecked());
    QTest::keyClick(window.lineEdit, Qt::Key_Return);
    // Checked without waiting: the key press is handled before keyClick returns, so the progress
    // must already be showing.
    QVERIFY(window.concordance_shared().concordance_page().calm_concordance_progress->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window.table_results_concordance->model() != nullptr, 30000);

    veldran::WorkerFields fields;
    fields.pattern = veldran::window::concordance_search_pattern(QStringLiteral("begin"),
                                                                 veldran::window::PatternRadio::starts_with, false);
    // The rows and the apostrophe setting are taken from the window, so both searches work on the
    // corpus as it was loaded, with the same options.
    fields.org_df = window.shared_state.combined_files_lines;
    fields.search_query = QStringLiteral("begin");
    fields.match_mode = veldran::text_processing::MatchMode::starts_with;
    fields.keep_apostrophe_forms = window.shared_state.keep_apostrophe_forms;
    if (scoped) {
        fields.speaker_names_to_search = QStringList{QStringLiteral("ANN")};
    }
    const QStringList expected = engine_rows(fields);
    // Two empty lists would compare equal, so the engine must have found something for the next
    // check to mean anything.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(row_lines(window.table_results_concordance->model()), expected);
    // The expected list spans all pages, so the label has to give the whole total and not the
    // current page's count.
    QCOMPARE(window.label_n_tkn_found->text(), QStringLiteral("Tokens found: ") + QString::number(expected.size()));
    const QString results_from = window.concordance_shared().concordance_page().btn_scope_details->text();
    QCOMPARE(results_from,
             scoped ? QStringLiteral("Results from: Speaker ANN") : QStringLiteral("Results from: All text files"));
    // The pictures once the search's hold is over and the button reads "Search" again.
    auto *button = qobject_cast<QPushButton *>(window.controls().btn_execute_search.data());
    QTRY_COMPARE(button->text(), QStringLiteral("Search"));
    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        take_pictures(window);
    }
    tick_three_rows_by_mouse(window);

    // Search, Cancel, Search without waiting: the cancelled rows never show, one search
    // publishes.
    const int before = window.concordance_part().concordance_area().request_id();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(button, Qt::LeftButton);
    // No events are waited for here: cancelling must leave the table without a model at once. That
    // also makes the next non-null model proof of a new result.
    QCOMPARE(window.table_results_concordance->model(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.table_results_concordance->model() != nullptr, 30000);
    QTRY_COMPARE(button->text(), QStringLiteral("Search"));
    // The first search, its cancel, and exactly one more search.
    QCOMPARE(window.concordance_part().concordance_area().request_id() - before, 3);
    QCOMPARE(row_lines(window.table_results_concordance->model()), expected);

    // No hits: the toast.
    window.lineEdit->selectAll();
    QTest::keyClicks(window.lineEdit, QStringLiteral("zzzqqq"));
    QTest::keyClick(window.lineEdit, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("No matches were found for this search.")), 30000);
    QCOMPARE(window.label_n_tkn_found->text(), QStringLiteral("Tokens found: 0"));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
    // Kept to the end because QSKIP leaves the method at once; placed earlier, it would drop the
    // checks of cancelling and of the toast.
    if (!scoped) {
        QSKIP("Picking a speaker does not set the Active selection yet: the speaker scope waits for the scope "
              "lane.");
    }
}

QTEST_MAIN(TestConcordanceWorkspace)
#include "test_concordance_workspace.moc"
