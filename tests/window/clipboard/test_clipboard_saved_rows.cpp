// A clipboard shown straight from the rows saved in a project file, in the real window:
// the file it pages may go while the window runs (a recovery copy removed after the save,
// a project moved away). Adding results and applying a transcript edit must then still
// work, or say why each time, and the Transcript view must show the edit.

#include "window/concordance/concordance_page.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/project/recovery_copies.h"
#include "window/services/services_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include "analysis/corpus/corpus_table.h"
#include "base/item_roles_and_limits.h"
#include "base/sqlite_database.h"
#include "clipboard_test_support.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "settings_test_support.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "storage/file_stamp.h"
#include "storage/vdn_storage.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "support/window/stand_in_window.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_accent_colour_prompt.h"
#include "widgets/veldran_local_research_data_prompt.h"
#include "widgets/veldran_settings_category_rail.h"
#include "widgets/veldran_settings_check_box.h"
#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

using veldran::ordered_json;
using veldran::models::ClipboardTableModel;

namespace {

const QString TEXT = QStringLiteral("walks.txt");
const QString ADD_FAILED = QStringLiteral("VELDRAN could not finish adding results to the Clipboard.");
constexpr int HITS = 12;

QStringList walk_lines()
{
    QStringList lines;
    for (int line = 1; line <= HITS; ++line) {
        lines << QStringLiteral("[ANN] we walked to the harbour on day %1").arg(line);
    }
    return lines;
}

// A project of the one text whose clipboard holds `rows` saved rows; the first two come
// from that text, the rest from a text long gone.
veldran::storage::ProjectPayload project_with_clipboard(int rows)
{
    veldran::storage::ProjectPayload payload;
    payload.file_names << TEXT;
    payload.speaker_names << QStringLiteral("ANN");
    payload.corpus_rows = veldran::CorpusTable().appended(veldran::build_corpus_rows(TEXT, walk_lines()));
    ordered_json columns = ordered_json::array();
    for (const QString &column : CLIPBOARD_COLUMNS) {
        columns.push_back(column.toStdString());
    }
    auto list = std::make_shared<veldran::storage::ClipboardRowList>();
    for (int row = 0; row < rows; ++row) {
        const std::string source = row < 2 ? TEXT.toStdString() : std::string("older.txt");
        list->rows().push_back(ordered_json{
            {"columns", columns},
            {"values", {"ANN", "saved left " + std::to_string(row), "kept", "right", source, std::to_string(row + 1)}},
            {"token_start", nullptr},
            {"token_end", nullptr},
            {"token_full", nullptr},
            {"token_open_ended", false},
            {"token_tooltip", ""}});
    }
    payload.clipboard_rows = list;
    return payload;
}

// The left context of each clipboard row a project saved, in order.
QStringList left_contexts(const veldran::storage::ProjectPayload &saved)
{
    QStringList lefts;
    if (saved.clipboard_rows) {
        saved.clipboard_rows->for_each([&lefts](const ordered_json &row) {
            lefts << QString::fromStdString(row["values"][1].get<std::string>());
        });
    }
    return lefts;
}

// Reads the notice's texts into `seen`, then closes it.
PromptScript::Answer read_notice(QString *seen)
{
    return PromptScript::inspect([seen](VeldranPopupWindow &popup) { *seen = veldran::test::prompt_text(popup); },
                                 PromptScript::click(QStringLiteral("OK")));
}

}  // namespace

class TestClipboardSavedRows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void a_recovered_clipboard_outlives_its_copy_data();
    void a_recovered_clipboard_outlives_its_copy();
    void clearing_recovery_copies_keeps_a_recovered_clipboard();
    void opening_another_project_keeps_a_recovered_clipboard();
    void a_recovered_clipboard_survives_the_next_copy();
    void a_vanished_project_file_data();
    void a_vanished_project_file();
    void a_vanished_project_file_saves_elsewhere();
    void a_replaced_project_file_data();
    void a_replaced_project_file();

private:
    enum class FileChange { removed, replaced, written_in_place };
    // What another program does to the opened project file.
    void change_project_file(const QString &project, int change);
    // A killed window's copy of an untitled project whose clipboard holds `saved_rows`,
    // recovered at startup.
    void recover_untitled_copy(int saved_rows, QString *copy);
    ClipboardTableModel *clipboard() const { return window_->shared_state.table_results_to_export_model; }
    // Every hit of the text checked and added with the results bar's button.
    void add_every_hit();
    // The project "study.veldran" saved with `saved_rows` clipboard rows and opened, its
    // clipboard paged from the file; its path in `path`.
    void open_study_project(int saved_rows, QString *path);
    // The text opened in the Transcript workspace, a line typed at its end, checked and
    // applied; with `clipboard_notice` given, a notice is expected after the apply.
    void edit_in_transcript_workspace(const QString &added_line, QString *clipboard_notice);

    QTemporaryDir home_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<PromptScript> script_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    QStringList toasts_;
};

void TestClipboardSavedRows::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.filePath(QStringLiteral("cache"))));
    veldran_init_resources();
}

void TestClipboardSavedRows::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(folder_->filePath(QStringLiteral("copies"))));
    script_ = std::make_unique<PromptScript>();
    window_ = veldran::test::shown_window<veldran::test::StandInWindow>(*script_, QSize(1200, 800));
    QVERIFY(window_);
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
}

void TestClipboardSavedRows::cleanup()
{
    if (script_) {
        QCOMPARE(script_->failures(), QStringList());
    }
    window_.reset();
    script_.reset();
    folder_.reset();
    qunsetenv("VELDRAN_RECOVERY_DIR");
}

void TestClipboardSavedRows::open_study_project(int saved_rows, QString *path)
{
    *path = folder_->filePath(QStringLiteral("study.veldran"));
    veldran::storage::save_project(*path, project_with_clipboard(saved_rows));
    QVERIFY(window_->load_state(*path));
    QVERIFY(clipboard()->is_paging_project_rows());
}

void TestClipboardSavedRows::add_every_hit()
{
    ConcordanceTableModel *results = veldran::test::search_through_window(*window_, QStringLiteral("harbour"));
    QVERIFY(results);
    QCOMPARE(results->total_row_count(), HITS);
    window_->concordance_shared().concordance_page().calm_select_all_results_action->trigger();
    QTest::mouseClick(window_->controls().calm_add_to_clipboard_button, Qt::LeftButton);
}

void TestClipboardSavedRows::edit_in_transcript_workspace(const QString &added_line, QString *clipboard_notice)
{
    Main &w = *window_;
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    QListWidget *list = w.listview_files_conc;
    const QList<QListWidgetItem *> items = list->findItems(TEXT, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
    QTRY_VERIFY(w.controls().btn_edit_file_view_transcript->isEnabled());
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    QTRY_VERIFY(w.controls().file_view_text->toPlainText().contains(QStringLiteral("day 12")));

    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript \u2014 ") + TEXT,
                    [this, added_line, clipboard_notice](VeldranPopupWindow &popup) {
                        auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
                        QVERIFY(review != nullptr);
                        QTest::keyClick(review->editor, Qt::Key_End, Qt::ControlModifier);
                        QTest::keyClick(review->editor, Qt::Key_Return);
                        QTest::keyClicks(review->editor, added_line);
                        script_->expect("VeldranNoticePrompt", "Formatting Check Complete",
                                        PromptScript::click(QStringLiteral("OK")));
                        QTest::mouseClick(review->check_button, Qt::LeftButton);
                        if (clipboard_notice != nullptr) {
                            script_->expect("VeldranNoticePrompt", "Information", read_notice(clipboard_notice));
                        }
                        QTest::mouseClick(review->apply_button, Qt::LeftButton);
                    });
    QTest::mouseClick(w.controls().btn_edit_file_view_transcript, Qt::LeftButton);
}

void TestClipboardSavedRows::a_recovered_clipboard_outlives_its_copy_data()
{
    QTest::addColumn<int>("saved_rows");
    QTest::newRow("empty clipboard") << 0;
    QTest::newRow("more rows than a page") << CLIPBOARD_PAGE_SIZE + 200;
}

void TestClipboardSavedRows::recover_untitled_copy(int saved_rows, QString *copy)
{
    const QString copies = folder_->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(copies));
    *copy = copies + QStringLiteral("/untitled-0123456789abcdef0123456789abcdef.recovery.veldran");
    veldran::storage::ProjectPayload payload = project_with_clipboard(saved_rows);
    payload.project_state = ordered_json::object();
    payload.project_state["__recovery_project_name"] = "Untitled";
    payload.project_state["__recovery_created_ns"] = veldran::recovery::now_ns();
    veldran::storage::save_project(*copy, payload);

    script_->expect("VeldranDecisionPrompt", "Recover Unsaved Work", PromptScript::click(QStringLiteral("Recover")));
    QVERIFY(window_->project_part().check_for_recovery_at_startup());
    QCOMPARE(clipboard()->total_row_count(), saved_rows);
    QVERIFY(clipboard()->is_paging_project_rows());
}

void TestClipboardSavedRows::a_recovered_clipboard_outlives_its_copy()
{
    QFETCH(int, saved_rows);
    veldran::test::StandInWindow &w = *window_;
    QString copy;
    recover_untitled_copy(saved_rows, &copy);
    QVERIFY(!QTest::currentTestFailed());

    // File > Save names the project; the copy has served and goes.
    const QString project = folder_->filePath(QStringLiteral("big.veldran"));
    QVERIFY(answer_file_dialog(project, [&w] { w.actionSave->trigger(); }));
    QTRY_VERIFY_WITH_TIMEOUT(!w.project_part().project_area().save_future(), 20000);
    QVERIFY(QFileInfo::exists(project));
    QTRY_VERIFY(!QFileInfo::exists(copy));

    toasts_.clear();
    add_every_hit();
    QCOMPARE(clipboard()->total_row_count(), saved_rows + HITS);
    QVERIFY(!clipboard()->is_paging_project_rows());
    QVERIFY2(!toasts_.filter(QStringLiteral("Added 12 results to the VELDRAN Clipboard.")).isEmpty(),
             qPrintable(toasts_.join('\n')));
    // The saved rows came along, in their order, before the new ones.
    if (saved_rows > 0) {
        QCOMPARE(clipboard()->result_data(saved_rows - 1, 1).toString(),
                 QStringLiteral("saved left %1").arg(saved_rows - 1));
    }
    QCOMPARE(clipboard()->result_data(saved_rows, 2).toString(), QStringLiteral("harbour"));
}

// The recovered rows beyond the page on screen were only in the copy: clearing the
// recovery copies from Settings must not take them along.
void TestClipboardSavedRows::clearing_recovery_copies_keeps_a_recovered_clipboard()
{
    veldran::test::StandInWindow &w = *window_;
    const int saved_rows = CLIPBOARD_PAGE_SIZE + 200;
    QString copy;
    recover_untitled_copy(saved_rows, &copy);
    QVERIFY(!QTest::currentTestFailed());

    script_->expect(veldran::test::PROMPT_CLASS, QStringLiteral("Settings"),
                    veldran::test::work_then(
                        [](VeldranAccentColourPrompt &prompt) {
                            QTest::mouseClick(prompt.category_list->item(3), Qt::LeftButton);
                            QTest::mouseClick(prompt.clear_local_data_button, Qt::LeftButton);
                        },
                        QStringLiteral("OK")));
    script_->expect("VeldranLocalResearchDataPrompt", "Clear Local Research Data", [](VeldranPopupWindow &popup) {
        auto &prompt = static_cast<VeldranLocalResearchDataPrompt &>(popup);
        for (const auto &entry : prompt.option_checkboxes) {
            if (entry.second->isChecked() != (entry.first == VeldranLocalResearchDataPrompt::RECOVERY_COPIES)) {
                QTest::mouseClick(entry.second, Qt::LeftButton, Qt::NoModifier, QPoint(8, entry.second->height() / 2));
            }
        }
        PromptScript::click(QStringLiteral("Clear Data"))(popup);
    });
    QTest::mouseClick(w.controls().calm_navigation_rail->settings_button, Qt::LeftButton);
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    QVERIFY(!QFileInfo::exists(copy));

    // Every row is still there, the last page too, and the clipboard takes more.
    QCOMPARE(clipboard()->total_row_count(), saved_rows);
    QCOMPARE(clipboard()->result_data(saved_rows - 1, 1).toString(),
             QStringLiteral("saved left %1").arg(saved_rows - 1));
    add_every_hit();
    QCOMPARE(clipboard()->total_row_count(), saved_rows + HITS);

    // And the save holds them all.
    const QString project = folder_->filePath(QStringLiteral("kept.veldran"));
    QVERIFY(answer_file_dialog(project, [&w] { w.actionSave->trigger(); }));
    QTRY_VERIFY_WITH_TIMEOUT(!w.project_part().project_area().save_future(), 20000);
    const veldran::storage::ProjectPayload saved = veldran::storage::load_project(project);
    QVERIFY(saved.clipboard_rows);
    std::int64_t rows = 0;
    saved.clipboard_rows->for_each([&rows](const ordered_json &) { ++rows; });
    QCOMPARE(rows, std::int64_t{saved_rows + HITS});
}

// File > Open with Don't Save removes the recovered session's copy before the other
// project loads, and the window keeps the session's state until then, to fall back on.
void TestClipboardSavedRows::opening_another_project_keeps_a_recovered_clipboard()
{
    veldran::test::StandInWindow &w = *window_;
    QString copy;
    recover_untitled_copy(CLIPBOARD_PAGE_SIZE + 200, &copy);
    QVERIFY(!QTest::currentTestFailed());
    w.mark_project_dirty();

    const QString other = folder_->filePath(QStringLiteral("other.veldran"));
    veldran::storage::save_project(other, project_with_clipboard(3));
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
    QVERIFY(answer_file_dialog(other, [&w] { w.actionOpen->trigger(); }));
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(w.shared_state.veldran_file_name.value_or(QString()), other);
    QCOMPARE(clipboard()->total_row_count(), 3);
    QCOMPARE(clipboard()->result_data(2, 1).toString(), QStringLiteral("saved left 2"));
}

// The recovered session's next copy is written where it was recovered from, the file its
// clipboard is read from page by page: a save afterwards still has every row.
void TestClipboardSavedRows::a_recovered_clipboard_survives_the_next_copy()
{
    veldran::test::StandInWindow &w = *window_;
    const int saved_rows = CLIPBOARD_PAGE_SIZE + 200;
    QString copy;
    recover_untitled_copy(saved_rows, &copy);
    QVERIFY(!QTest::currentTestFailed());
    w.mark_project_dirty();
    const int revision = w.shared_state._project_revision;

    // The user waits: the copy's timer comes round and writes the next one.
    ProjectArea &project = w.project_part().project_area();
    const std::optional<veldran::storage::FileStamp> before = veldran::storage::file_stamp(copy);
    project.periodic_timer()->start(1);
    QTRY_VERIFY_WITH_TIMEOUT(!project.recovery_future().has_value() && project.last_recovery_revision() == revision,
                             20000);
    project.periodic_timer()->stop();
    QVERIFY(before && !(veldran::storage::file_stamp(copy) == before));

    const QString saved_path = folder_->filePath(QStringLiteral("recovered.veldran"));
    QVERIFY(answer_file_dialog(saved_path, [&w] { w.actionSave->trigger(); }));
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    QTRY_VERIFY_WITH_TIMEOUT(!project.save_future(), 20000);
    const veldran::storage::ProjectPayload saved = veldran::storage::load_project(saved_path);
    const QStringList lefts = left_contexts(saved);
    QCOMPARE(lefts.size(), saved_rows);
    QCOMPARE(lefts.last(), QStringLiteral("saved left %1").arg(saved_rows - 1));
}

void TestClipboardSavedRows::a_vanished_project_file_data()
{
    QTest::addColumn<int>("saved_rows");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("rows_reachable");
    constexpr int beyond = CLIPBOARD_PAGE_SIZE + 200;
    // The file the rows came from stays readable as it was opened, whatever its path
    // names since.
    QTest::newRow("removed, every row on the page") << 3 << int(FileChange::removed) << true;
    QTest::newRow("removed, rows beyond the page") << beyond << int(FileChange::removed) << true;
    QTest::newRow("another saved over it, every row on the page") << 3 << int(FileChange::replaced) << true;
    QTest::newRow("another saved over it, rows beyond the page") << beyond << int(FileChange::replaced) << true;
    // Written to in place, its rows are no longer the ones opened: the page on screen
    // carries on when it holds every row; otherwise every change says why it cannot.
    QTest::newRow("written in place, every row on the page") << 3 << int(FileChange::written_in_place) << true;
    QTest::newRow("written in place, rows beyond the page") << beyond << int(FileChange::written_in_place) << false;
}

void TestClipboardSavedRows::change_project_file(const QString &project, int change)
{
    switch (FileChange(change)) {
    case FileChange::removed:
        QVERIFY(QFile::remove(project));
        break;
    case FileChange::replaced: {
        // The other window's save: a whole new file renamed over the path, its clipboard
        // empty.
        const QString other = folder_->filePath(QStringLiteral("other.veldran"));
        veldran::storage::ProjectPayload theirs = project_with_clipboard(0);
        theirs.clipboard_rows = std::make_shared<veldran::storage::ClipboardRowList>();
        veldran::storage::save_project(other, theirs);
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(project).constData()) == 0);
        break;
    }
    case FileChange::written_in_place: {
        const auto before = veldran::storage::file_stamp(project);
        veldran::Database database(project, veldran::Database::OpenMode::read_write);
        database.exec("DELETE FROM clipboard_rows");
        database.close();
        QVERIFY(!(veldran::storage::file_stamp(project) == before));
        break;
    }
    }
}

void TestClipboardSavedRows::a_vanished_project_file()
{
    QFETCH(int, saved_rows);
    QFETCH(int, change);
    QFETCH(bool, rows_reachable);
    veldran::test::StandInWindow &w = *window_;
    QString project;
    open_study_project(saved_rows, &project);
    if (QTest::currentTestFailed()) {
        return;
    }
    change_project_file(project, change);
    if (QTest::currentTestFailed()) {
        return;
    }

    // Two additions in a row: each one works, or each one tells the user why not.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QString notice;
        if (!rows_reachable) {
            script_->expect("VeldranNoticePrompt", "Information", read_notice(&notice));
        }
        toasts_.clear();
        add_every_hit();
        if (rows_reachable) {
            // The second time every hit is there already.
            QCOMPARE(clipboard()->total_row_count(), saved_rows + HITS);
            QCOMPARE(toasts_.size(), 1);
            QVERIFY2(toasts_.front().startsWith(attempt == 1
                                                    ? QStringLiteral("Added 12 results to the VELDRAN Clipboard.")
                                                    : QStringLiteral("Skipped 12 results already in the clipboard.")),
                     qPrintable(toasts_.front()));
        } else {
            QVERIFY2(notice.contains(ADD_FAILED), qPrintable(notice));
            QVERIFY2(notice.contains(QStringLiteral("replaced or changed by another program")), qPrintable(notice));
            QCOMPARE(clipboard()->total_row_count(), saved_rows);
        }
    }

    // The recovery copy, written when the window is idle, either holds the rows or says
    // why it could not be written.
    w.mark_project_dirty();
    toasts_.clear();
    QCOMPARE(w.create_recovery_snapshot(), rows_reachable);
    if (rows_reachable) {
        w._consume_recovery_future(true);
    } else {
        QCOMPARE(toasts_.size(), 1);
        QVERIFY2(toasts_.front().startsWith(QStringLiteral("Automatic recovery copy could not be saved: ")),
                 qPrintable(toasts_.front()));
    }

    // A transcript edit reaches the Transcript view whatever the clipboard can do.
    QString notice;
    const QString added_line = QStringLiteral("[NEW] end line");
    edit_in_transcript_workspace(added_line, rows_reachable ? nullptr : &notice);
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    QTRY_VERIFY(w.controls().file_view_text->toPlainText().endsWith(added_line));
    if (rows_reachable) {
        // The rows taken from the edited text went: two saved ones and every hit.
        QCOMPARE(clipboard()->total_row_count(), saved_rows - 2);
    } else {
        QVERIFY2(notice.contains(QStringLiteral("Clipboard rows taken from \u201cwalks.txt\u201d")),
                 qPrintable(notice));
        QCOMPARE(clipboard()->total_row_count(), saved_rows);
    }
}

// Another window (or a sync) saves over the opened file, or removes it: the next page
// and Save show and write this window's rows, never that file's in their place, or say why
// they cannot.
void TestClipboardSavedRows::a_replaced_project_file_data() { a_vanished_project_file_data(); }

void TestClipboardSavedRows::a_replaced_project_file()
{
    QFETCH(int, saved_rows);
    QFETCH(int, change);
    QFETCH(bool, rows_reachable);
    veldran::test::StandInWindow &w = *window_;
    QString project;
    open_study_project(saved_rows, &project);
    if (QTest::currentTestFailed()) {
        return;
    }
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(6), Qt::LeftButton);
    change_project_file(project, change);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QByteArray changed = [&project] {
        QFile file(project);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // The next page, when there is one, as the user turns to it.
    QPushButton *next = w.clipboard_part().clipboard_area().card().calm_clipboard_next_button;
    QTableView *table = w.table_results_to_export;
    if (saved_rows > CLIPBOARD_PAGE_SIZE) {
        QVERIFY(next->isVisible() && next->isEnabled());
        QString page_notice;
        if (!rows_reachable) {
            script_->expect("VeldranNoticePrompt", "Information", read_notice(&page_notice));
        }
        QTest::mouseClick(next, Qt::LeftButton);
        QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
        const QString first_left = table->model()->index(0, 1).data().toString();
        if (rows_reachable) {
            QCOMPARE(clipboard()->page_index(), 1);
            QCOMPARE(first_left, QStringLiteral("saved left %1").arg(CLIPBOARD_PAGE_SIZE));
        } else {
            QVERIFY2(page_notice.contains(QStringLiteral("replaced or changed by another program")),
                     qPrintable(page_notice));
            QCOMPARE(clipboard()->page_index(), 0);
            QCOMPARE(first_left, QStringLiteral("saved left 0"));
        }
    }

    QString notice;
    // A file that is there again, not the one this window opened: the save asks first.
    if (FileChange(change) != FileChange::removed) {
        script_->expect("VeldranDecisionPrompt", "Project Changed on Disk", PromptScript::click("Save Anyway"));
    }
    if (!rows_reachable) {
        script_->expect("VeldranNoticePrompt", "Project Could Not Be Saved", read_notice(&notice));
    }
    w.mark_project_dirty();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!w.project_part().project_area().save_future(), 20000);
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    if (!rows_reachable) {
        QVERIFY2(notice.contains(QStringLiteral("replaced or changed by another program")), qPrintable(notice));
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == changed, "the failed save wrote over the other file");
        QVERIFY(w.shared_state.project_dirty);
        // Nor do the unreadable rows keep the user from leaving for another project.
        const QString another = folder_->filePath(QStringLiteral("another.veldran"));
        veldran::storage::save_project(another, project_with_clipboard(3));
        script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
        QVERIFY(answer_file_dialog(another, [&w] { w.actionOpen->trigger(); }));
        QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
        QCOMPARE(w.shared_state.veldran_file_name.value_or(QString()), another);
        QCOMPARE(clipboard()->total_row_count(), 3);
        return;
    }
    const veldran::storage::ProjectPayload saved = veldran::storage::load_project(project);
    QVERIFY(saved.clipboard_rows);
    const QStringList lefts = left_contexts(saved);
    QCOMPARE(lefts.size(), saved_rows);
    QCOMPARE(lefts.front(), QStringLiteral("saved left 0"));
    QCOMPARE(lefts.back(), QStringLiteral("saved left %1").arg(saved_rows - 1));
    QVERIFY(!w.shared_state.project_dirty);
}

// The opened file is deleted (a sync, a colleague) before any change of the clipboard:
// Save As still writes the corpus and every saved row the page holds.
void TestClipboardSavedRows::a_vanished_project_file_saves_elsewhere()
{
    veldran::test::StandInWindow &w = *window_;
    const QString project = folder_->filePath(QStringLiteral("study.veldran"));
    veldran::storage::save_project(project, project_with_clipboard(3));
    QVERIFY(w.load_state(project));
    QVERIFY(clipboard()->is_paging_project_rows());
    QVERIFY(QFile::remove(project));

    const QString rescue = folder_->filePath(QStringLiteral("rescue.veldran"));
    QVERIFY(answer_file_dialog(rescue, [&w] { w.actionSaveAs->trigger(); }));
    QTRY_VERIFY_WITH_TIMEOUT(!w.project_part().project_area().save_future(), 20000);
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    const veldran::storage::ProjectPayload saved = veldran::storage::load_project(rescue);
    QCOMPARE(saved.file_names, QStringList{TEXT});
    QCOMPARE(saved.corpus_rows.row_count(), static_cast<size_t>(HITS));
    QVERIFY(saved.clipboard_rows);
    QCOMPARE(left_contexts(saved), (QStringList{"saved left 0", "saved left 1", "saved left 2"}));
}

QTEST_MAIN(TestClipboardSavedRows)
#include "test_clipboard_saved_rows.moc"
