// The Word List workspace as a user drives it: a project of the import fixtures'
// transcripts opened by the real window, then Generate, filter, minimum, a speaker's list,
// a comparison, the export, a word opened in the concordance, a restart and a close during
// a run, all by clicks and keys. The rows shown must equal the engine's own list.

#include "analysis/corpus/corpus_table.h"
#include "analysis/word_list/word_list_payload.h"
#include "base/python_number.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "storage/vdn_storage.h"
#include "support/private_folders.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/scope_line_edit.h"
#include "widgets/word_list_comparison_popup.h"
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/services/services_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"
#include "worker/worker.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// One long scenario drives the real window, and each step starts from the state the step before it
// left. Expected words come from a second Worker that the test runs itself over the window's own
// corpus lines, and column_texts reads the shown model to compare with them. The text of the
// Generate button tells how far a run has got, so the test waits for it before reading a new
// single list. HoldingMain counts runs and can hold one until it is cancelled, which makes the
// restart step independent of the machine's speed.
QStringList column_texts(QAbstractItemModel *model, int column = 0)
{
    QStringList texts;
    // A table that has no model yet gives an empty list instead of a crash.
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

// A run that stays at its first poll until the user's cancel reaches it, so "Restart
// queued" shows however fast the machine: the small fixture list would otherwise be done
// before the second click.
class HeldWorker : public veldran::Worker {
public:
    using veldran::Worker::Worker;

    // Blocks the thread that runs the list, asking the base class every 2 ms, and cannot return
    // false. A held run therefore ends only through a cancel; a test that sets hold_next_run has
    // to send one.
    bool word_list_cancel_requested() const override
    {
        while (!veldran::Worker::word_list_cancel_requested()) {
            QThread::msleep(2);
        }
        return true;
    }
};

// The real main window with one hook replaced: the place where it creates the worker for a word
// list run.
class HoldingMain : public Main {
public:
    bool hold_next_run = false;
    // Counts workers created, held or not, so a restart shows as an increase by one.
    int runs = 0;

protected:
    veldran::Worker *new_word_list_worker(const veldran::WorkerFields &fields) override
    {
        ++runs;
        if (hold_next_run) {
            // The flag is used up by the run it holds, so the run queued behind that one gets an
            // ordinary worker and can finish.
            hold_next_run = false;
            return new HeldWorker(fields);
        }
        return Main::new_word_list_worker(fields);
    }
};

}  // namespace

class TestWordListWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void generate_filter_compare_export_by_clicks_and_keys();

private:
    QString write_project();
    QStringList engine_words(const Main &window, const std::optional<QStringList> &speakers);

    // Settings and data of the program go under home_, while the project and the exported table go
    // into folder_. Both folders are removed with the test object.
    QTemporaryDir home_;
    QTemporaryDir folder_;
};

void TestWordListWorkspace::initTestCase()
{
    QVERIFY(home_.isValid() && folder_.isValid());
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

// Builds a project file from the import fixtures and returns its path, or an empty string when a
// fixture cannot be opened, which the caller turns into a failure.
QString TestWordListWorkspace::write_project()
{
    veldran::storage::ProjectPayload payload;
    veldran::CorpusTable table;
    const QDir fixtures(veldran::test::fixture_path(QStringLiteral("import")));
    // Sorting by name fixes the order of the corpus rows, which would otherwise follow the file
    // system.
    for (const QString &name : fixtures.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(fixtures.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return QString();
        }
        const QByteArray bytes = file.readAll();
        QTextCodec::ConverterState state;
        QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        // One invalid sequence sends the whole file through Latin-1, where each byte is a
        // character and decoding cannot fail. A byte 0xE9 followed by a plain letter is invalid
        // UTF-8, for example, and becomes é this way.
        if (state.invalidChars > 0) {
            text = QString::fromLatin1(bytes);
        }
        // A byte order mark would stick to the first line and a carriage return to the end of each
        // line, and both would become part of the corpus text.
        text.remove(QChar(0xfeff));
        text.remove(QLatin1Char('\r'));
        payload.file_names << name;
        // appended gives back the longer table, so its result has to be assigned.
        table = table.appended(veldran::build_corpus_rows(name, text.split(QLatin1Char('\n'))));
    }
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        for (const QString &code : table.speaker_name(row)) {
            // Codes are collected once each, in the order of their first appearance; empty ones
            // are left out.
            if (!code.isEmpty() && !payload.speaker_names.contains(code)) {
                payload.speaker_names << code;
            }
        }
    }
    payload.corpus_rows = table;
    const QString path = folder_.filePath(QStringLiteral("Words.veldran"));
    veldran::storage::save_project(path, payload);
    return path;
}

// Computes the expected first column without the window's table. Lines and the apostrophe setting
// come from the window's shared state, so both lists rest on the same input; nullopt stands for no
// restriction to speakers.
QStringList TestWordListWorkspace::engine_words(const Main &window, const std::optional<QStringList> &speakers)
{
    veldran::WorkerFields fields;
    fields.org_df = window.shared_state.combined_files_lines;
    fields.speaker_names_to_search = speakers;
    fields.keep_apostrophe_forms = window.shared_state.keep_apostrophe_forms;
    veldran::Worker engine(fields);
    QStringList words;
    // The engine is not moved to another thread, so the run works inside the call below and its
    // signal reaches the lambda before that call returns. This is why words can be captured by
    // reference and returned right after.
    connect(&engine, &veldran::Worker::word_list_attributes, this,
            [&words](qint64, qint64, const QStringList &, const veldran::WordListPayloadPtr &payload) {
                for (const auto row : payload->rows) {
                    words << row[0].text;
                }
            });
    engine.run_word_list_safely();
    return words;
}

void TestWordListWorkspace::generate_filter_compare_export_by_clicks_and_keys()
{
    const QString path = write_project();
    QVERIFY(!path.isEmpty());
    auto window = std::make_unique<HoldingMain>();
    PromptScript script;
    // Installed before the window is shown, so prompts raised from here on are answered by the
    // script, and its failures are checked at the very end.
    window->services_part().set_prompt_answerer(script.answerer());
    window->resize(1400, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->load_state(path));
    QVERIFY(window->listview_files_conc->count() >= 2);

    // Word List from the rail, then Generate.
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(1), Qt::LeftButton);
    QCOMPARE(window->tabWidget_Concordance->currentWidget(), window->tab_6);
    auto *generate = qobject_cast<QPushButton *>(window->controls().calm_generate_word_list_button.data());
    QVERIFY(generate->isVisible() && generate->isEnabled());
    QTest::mouseClick(generate, Qt::LeftButton);
    // There is no model before the first list, and the button reads Cancel while a run goes on;
    // waiting for both means that the list has arrived and the run is over.
    QTRY_VERIFY_WITH_TIMEOUT(window->tableWidget_word_list->model() != nullptr, 30000);
    QTRY_COMPARE(generate->text(), QStringLiteral("Generate Word List"));
    QAbstractItemModel *model = window->tableWidget_word_list->model();
    const QStringList all_words = engine_words(*window, std::nullopt);
    QVERIFY(!all_words.isEmpty());
    // Compares the order as well as the words.
    QCOMPARE(column_texts(model), all_words);
    QCOMPARE(window->label_file_name->text(), QStringLiteral("Entire corpus"));
    QCOMPARE(window->word_list_shared().word_list_page().word_list_overview_values.value("unique")->text(),
             QString::fromStdString(veldran::py::group_thousands(all_words.size())));
    QVERIFY(window->listview_lateral_wordlist->count() > 0);

    // The picture is taken only on request. Processing events first lets the newly chosen sidebar
    // panel be laid out before the grab.
    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        window->set_calm_sidebar_panel(2);
        QCoreApplication::processEvents();
        const QString picture = veldran::test::screenshot_path(QStringLiteral("word-list-workspace.png"));
        const QPixmap shot = window->grab();
        QVERIFY(shot.save(picture));
    }

    // The filter as typed, then a minimum confirmed with Return.
    const QString probe = all_words.first().left(2);
    QTest::keyClicks(window->controls().word_list_filter_edit, probe);
    for (const QString &word : column_texts(model)) {
        QVERIFY2(word.contains(probe, Qt::CaseInsensitive), qPrintable(word));
    }
    window->controls().word_list_filter_edit->clear();
    // Clearing the filter must bring back all rows in the same model, since the pointer fetched
    // earlier is still the one read.
    QCOMPARE(model->rowCount(), all_words.size());
    auto *minimum = qobject_cast<QSpinBox *>(window->controls().word_list_min_frequency.data());
    QLineEdit *minimum_edit = minimum->findChild<QLineEdit *>();
    // The old number is selected so that typing replaces it: with 1 in the box, a 2 typed beside
    // it would make 12 or 21.
    minimum_edit->selectAll();
    QTest::keyClicks(minimum_edit, QStringLiteral("2"));
    QTest::keyClick(minimum_edit, Qt::Key_Return);
    // Strictly fewer rows, so the fixtures need at least one word that occurs once.
    QVERIFY(model->rowCount() < all_words.size());
    for (int row = 0; row < model->rowCount(); ++row) {
        // Counts may be shown with grouping commas, which toLongLong does not accept: "1,234" has
        // to become "1234" first or it would read as 0.
        QVERIFY(model->index(row, 1).data().toString().remove(',').toLongLong() >= 2);
    }
    // Back to the lowest minimum, because the lists compared below with the engine's are
    // unfiltered.
    minimum_edit->selectAll();
    QTest::keyClicks(minimum_edit, QStringLiteral("1"));
    QTest::keyClick(minimum_edit, Qt::Key_Return);
    // A heading click sorts the shown list; the frequency starts from the most frequent.
    QHeaderView *header = window->tableWidget_word_list->horizontalHeader();
    // Item views get their mouse events on the viewport. Ten pixels in from the section's left
    // edge stays clear of the border, where a press would start a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // A speaker picked in the sidebar: the list is stale, then that speaker's list.
    window->set_calm_sidebar_panel(1);
    QListWidget *speakers = window->listview_speaker_code;
    QListWidgetItem *speaker = nullptr;
    for (int row = 0; row < speakers->count() && speaker == nullptr; ++row) {
        // Entries with a value under this role stand for a special scope; the first one without it
        // is a plain speaker code, whose text is used below as the speaker to search.
        if (!speakers->item(row)->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()) {
            speaker = speakers->item(row);
        }
    }
    QVERIFY(speaker != nullptr);
    // The click position is in viewport coordinates, so an item scrolled out of sight would be
    // missed.
    speakers->scrollToItem(speaker);
    QTest::mouseClick(speakers->viewport(), Qt::LeftButton, Qt::NoModifier, speakers->visualItemRect(speaker).center());
    QTRY_COMPARE(generate->text(), QStringLiteral("Update Word List"));
    QTest::mouseClick(generate, Qt::LeftButton);
    // The click itself switches the button to Cancel, so this wait cannot be met by the text from
    // before the run.
    QTRY_COMPARE_WITH_TIMEOUT(generate->text(), QStringLiteral("Generate Word List"), 30000);
    // The new list comes in the engine's order, and the arrow says so.
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    const QStringList speaker_words = engine_words(*window, QStringList{speaker->text()});
    QCOMPARE(column_texts(window->tableWidget_word_list->model()), speaker_words);
    QVERIFY(window->label_file_name->text().startsWith(QStringLiteral("Speaker: ") + speaker->text()));

    // A comparison of the whole corpus with that speaker, chosen in the chooser.
    script.expect("WordListComparisonPopup", "Compare Word Lists",
                  PromptScript::inspect(
                      [&speaker](VeldranPopupWindow &popup) {
                          auto &chooser = static_cast<WordListComparisonPopup &>(popup);
                          // Only scope B is chosen; scope A keeps its preset, which the exported
                          // heading later names as all text files. An entry that is not found
                          // gives index -1 and clears the choice, and the scope B tooltip checked
                          // below would then not match.
                          chooser.scope_b_combo->setCurrentIndex(
                              chooser.scope_b_combo->findText(QStringLiteral("Speaker: ") + speaker->text()));
                      },
                      PromptScript::click(QStringLiteral("Compare"))));
    QTest::mouseClick(qobject_cast<QPushButton *>(window->controls().btn_compare_word_lists.data()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->word_list_shared().word_list_page().calm_word_list_comparison_key->isVisible(),
                             30000);
    // The key can become visible while the run's thread is still ending. The steps after this one
    // start with no run left.
    QTRY_VERIFY(window->word_list_part().word_list_area().run_thread().isNull());
    QCOMPARE(window->tableWidget_word_list->model()->columnCount(), 6);
    QCOMPARE(window->word_list_shared().word_list_page().calm_word_list_scope_b->toolTip(),
             QStringLiteral("Speaker: ") + speaker->text());

    // Export what the table shows, then read the file back.
    const QString csv = folder_.filePath(QStringLiteral("comparison.csv"));
    // The click is passed in as a callable because it is what opens the file dialog that the
    // helper answers.
    QVERIFY(answer_file_dialog(csv, [&] {
        QTest::mouseClick(window->word_list_shared().word_list_page().calm_word_list_export_button, Qt::LeftButton);
    }));
    QTRY_VERIFY(QFileInfo::exists(csv));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The byte order mark would precede the first heading. Lines end in CRLF, and skipping empty
    // parts drops the piece after the last one, so 120 rows give 121 lines with the heading.
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xfeff)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), window->tableWidget_word_list->model()->rowCount() + 1);
    // This heading contains a comma, so the field has to be quoted. Its minus is the Unicode sign,
    // not a hyphen.
    QVERIFY(lines.first().endsWith(QString::fromUtf8("\"A − B per 1,000\"")));
    QVERIFY(lines.first().contains(QStringLiteral("A frequency (All text files)")));

    // Back to a single list; a double click on a word opens its concordance.
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(generate->text(), QStringLiteral("Generate Word List"), 30000);
    QTRY_VERIFY(window->tableWidget_word_list->model() != nullptr);
    QTableView *table = window->tableWidget_word_list;
    const QModelIndex first = table->model()->index(0, 0);
    const QString word = first.data().toString();
    QVERIFY(table->isVisible());
    // An item view takes a double click as one only on a cell it has already seen pressed.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(first).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(first).center());
    QTRY_COMPARE(window->tabWidget_Concordance->currentWidget(), window->tab_5);
    QTRY_VERIFY_WITH_TIMEOUT(window->table_results_concordance->model() != nullptr &&
                                 window->table_results_concordance->model()->rowCount() > 0,
                             30000);
    // The first hits can be shown before the search has ended; its thread must be gone before the
    // next step.
    QTRY_VERIFY(window->concordance_part().concordance_area().search_thread().isNull());
    QVERIFY(
        window->table_results_concordance->model()->index(0, 2).data().toString().contains(word, Qt::CaseInsensitive));

    // Generate, Cancel, Generate: the restart waits for the cancel, then a new run shows.
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(1), Qt::LeftButton);
    // Set before the click, because the click creates the worker.
    window->hold_next_run = true;
    QTest::mouseClick(generate, Qt::LeftButton);
    QCOMPARE(generate->text(), QStringLiteral("Cancel"));
    // Read after the held run was counted: if it is 5 here, the restart must bring it to 6.
    const int runs_before_restart = window->runs;
    // This click asks for the cancel, which lets the held worker go on. The next one comes while
    // that run is still ending, so it is queued instead of started.
    QTest::mouseClick(generate, Qt::LeftButton);
    QTest::mouseClick(generate, Qt::LeftButton);
    QCOMPARE(generate->text(), QStringLiteral("Restart queued"));
    QTRY_COMPARE_WITH_TIMEOUT(window->runs, runs_before_restart + 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(generate->text(), QStringLiteral("Generate Word List"), 30000);
    QTRY_VERIFY(window->tableWidget_word_list->model() != nullptr);
    QVERIFY(window->tableWidget_word_list->model()->rowCount() > 0);

    // Close during a run: the run is cancelled and waited for, the window closes cleanly.
    QTest::mouseClick(generate, Qt::LeftButton);
    // The pointer becomes null by itself if closing deletes the thread, which is why the check
    // below accepts null as well as a stopped thread.
    QPointer<QThread> thread = window->word_list_part().word_list_area().run_thread();
    // A project with unsaved changes could bring up a question on closing, which the script does
    // not expect.
    window->shared_state.project_dirty = false;
    window->close();
    // Checked without waiting, so close() itself has to have ended the run.
    QVERIFY(thread.isNull() || !thread->isRunning());
    // The window is destroyed before the script is asked, so a prompt raised on the way out still
    // counts as a failure.
    window.reset();
    QCOMPARE(script.failures(), QStringList());
}

QTEST_MAIN(TestWordListWorkspace)
#include "test_word_list_workspace.moc"
