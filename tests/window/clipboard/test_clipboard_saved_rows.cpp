// A clipboard shown straight from the rows saved in a project file, in the real window:
// the file it pages may go while the window runs (a recovery copy removed after the save).
// Adding results must then still work.

#include "window/concordance/concordance_page.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/project/recovery_copies.h"
#include "window/services/services_part.h"

#include "analysis/corpus/corpus_table.h"
#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "support/window/stand_in_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using veldran::ordered_json;
using veldran::models::ClipboardTableModel;

namespace {

const QString TEXT = QStringLiteral("walks.txt");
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

}  // namespace

class TestClipboardSavedRows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void a_recovered_clipboard_outlives_its_copy_data();
    void a_recovered_clipboard_outlives_its_copy();

private:
    ClipboardTableModel *clipboard() const { return window_->shared_state.table_results_to_export_model; }
    // Every hit of the text checked and added with the results bar's button.
    void add_every_hit();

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

void TestClipboardSavedRows::add_every_hit()
{
    ConcordanceTableModel *results = veldran::test::search_through_window(*window_, QStringLiteral("harbour"));
    QVERIFY(results);
    QCOMPARE(results->total_row_count(), HITS);
    window_->concordance_shared().concordance_page().calm_select_all_results_action->trigger();
    QTest::mouseClick(window_->controls().calm_add_to_clipboard_button, Qt::LeftButton);
}

void TestClipboardSavedRows::a_recovered_clipboard_outlives_its_copy_data()
{
    QTest::addColumn<int>("saved_rows");
    QTest::newRow("empty clipboard") << 0;
    QTest::newRow("more rows than a page") << CLIPBOARD_PAGE_SIZE + 200;
}

void TestClipboardSavedRows::a_recovered_clipboard_outlives_its_copy()
{
    QFETCH(int, saved_rows);
    veldran::test::StandInWindow &w = *window_;

    // An untitled project's copy, left by a window that was killed.
    const QString copies = folder_->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(copies));
    const QString copy = copies + QStringLiteral("/untitled-0123456789abcdef0123456789abcdef.recovery.veldran");
    veldran::storage::ProjectPayload payload = project_with_clipboard(saved_rows);
    payload.project_state = ordered_json::object();
    payload.project_state["__recovery_project_name"] = "Untitled";
    payload.project_state["__recovery_created_ns"] = veldran::recovery::now_ns();
    veldran::storage::save_project(copy, payload);

    script_->expect("VeldranDecisionPrompt", "Recover Unsaved Work", PromptScript::click(QStringLiteral("Recover")));
    QVERIFY(w.project_part().check_for_recovery_at_startup());
    QCOMPARE(clipboard()->total_row_count(), saved_rows);
    QVERIFY(clipboard()->is_paging_project_rows());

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

QTEST_MAIN(TestClipboardSavedRows)
#include "test_clipboard_saved_rows.moc"
