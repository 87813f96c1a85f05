// A user's session with texts, groups, drops and exports in the window itself, offscreen:
// three transcripts imported, a text group made with Ctrl+Alt+G and a speaker group from
// the speaker menu, a group renamed by double-click, a text deleted from its menu, a
// transcript dropped on the Import editor; then a search's rows copied, exported from the
// menu through Qt's own file dialog, added to the Clipboard and exported from its menu;
// the project saved and opened again in a new window with everything back. The two CSV
// files and the records they must hold are left for a reader of another language to
// compare.

#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/group_editor_dialog.h"
#include "widgets/veldran_popup_window.h"
#include "window/clipboard/clipboard_part.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_area.h"
#include "window/import/import_part.h"
#include "window/import_test_support.h"
#include "window/menu_answer.h"
#include "window/services/services_part.h"
#include "worker/worker.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The first line holds a comma, quotation marks and a character above U+FFFF. Each text
// has speakers of its own, so that no import asks about a code already in the corpus.
const std::vector<std::pair<QString, QByteArray>> TRANSCRIPTS = {
    {"alpha.txt", "[Ann] Hello, \"dear\" friend \xF0\x9F\x98\x80 here.\n[Ben] Hello again.\n"},
    {"beta.txt", "[Cleo] Hello there.\n[Dan] Bye now.\n"},
    {"gamma.txt", "[Eve] Hello world.\n"},
    {"editor.txt", "[Eli] Only for the editor.\r\n"},
};

using import_test::list_texts;

QListWidgetItem *item_named(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

QPoint centre_of(QListWidget *list, const QString &text)
{
    return list->visualItemRect(item_named(list, text)).center();
}

void click_items(QListWidget *list, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          centre_of(list, texts[i]));
    }
}

// A real drag of `path` onto `target`: it enters, moves and drops.
void drag_file(QWidget *target, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint point(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Names the group in the editor and accepts it.
PromptScript::Answer name_group(const QString &name)
{
    return [name](VeldranPopupWindow &popup) {
        auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
        editor.name_field->setFocus();
        QTest::keyClicks(editor.name_field, name);
        QTest::mouseClick(editor.accept_button, Qt::LeftButton);
    };
}

void open_workspace(Main &window, const QString &key)
{
    const auto &workspaces = CalmNavigationRail::WORKSPACES;
    for (size_t index = 0; index < workspaces.size(); ++index) {
        if (workspaces[index].first == key) {
            window.shell_shared().open_calm_workspace(static_cast<int>(index));
        }
    }
    QCOMPARE(window.shell_shared().current_workspace_key(), key);
}

// What a user would find again after reopening the project: the lists, every group's
// name, identifier, kind and members, the corpus size and the Clipboard's cells.
QStringList session_state(Main &window)
{
    QStringList parts;
    parts << QStringLiteral("texts: ") + list_texts(window.listview_files_conc).join(QStringLiteral(" / "))
          << QStringLiteral("speakers: ") + list_texts(window.listview_speaker_code).join(QStringLiteral(" / "))
          << QStringLiteral("corpus rows: %1").arg(window.shared_state.combined_files_lines->row_count());
    for (const QListWidget *groups : {window.listview_files_conc_merged, window.listview_speaker_code_merged}) {
        for (int row = 0; row < groups->count(); ++row) {
            const QListWidgetItem *item = groups->item(row);
            parts << QStringList{item->text(), Main::CorpusShared::group_item_name(item),
                                 item->data(GROUP_ID_ROLE).toString(), item->data(GROUP_KIND_ROLE).toString(),
                                 Main::CorpusShared::merge_item_members(item).join(',')}
                         .join(QStringLiteral(" | "));
        }
    }
    const QAbstractItemModel *clipboard = window.shared_state.table_results_to_export_model;
    for (int row = 0; row < clipboard->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < clipboard->columnCount(); ++column) {
            cells << clipboard->index(row, column).data().toString();
        }
        parts << QStringLiteral("clipboard: ") + cells.join(QStringLiteral(" | "));
    }
    return parts;
}

}  // namespace

class TestFilesAndExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void session();

private:
    void import_and_wait(Main &window, PromptScript &script, const std::function<void()> &start);
    // The records the table showed for `rows`, header first, with full token texts.
    static QJsonArray expected_records(QAbstractItemModel *model, const std::vector<int> &rows);
    void write_expected(const QString &csv_path, const QJsonArray &records);

    QTemporaryDir config_home_;
    QTemporaryDir folder_;
    QDir output_;
};

void TestFilesAndExport::initTestCase()
{
    QVERIFY(config_home_.isValid() && folder_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
    for (const auto &[name, bytes] : TRANSCRIPTS) {
        QFile file(folder_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString shots = qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR");
    output_ = QDir(shots.isEmpty() ? QStringLiteral(QT_TESTCASE_BUILDDIR "/tests/system/files_and_export") : shots);
    QVERIFY(output_.mkpath(QStringLiteral(".")));
    for (const QString name : {"concordance-selected.csv", "clipboard-all.csv"}) {
        output_.remove(name);
        output_.remove(name + QStringLiteral(".json"));
    }
}

void TestFilesAndExport::import_and_wait(Main &window, PromptScript &script, const std::function<void()> &start)
{
    const int before = script.answered();
    script.expect("VeldranExpandableSummaryPrompt", "Import Summary", PromptScript::click("OK"));
    start();
    QTRY_VERIFY2_WITH_TIMEOUT(window.import_part().import_area().file_import_job().isNull() &&
                                  script.answered() == before + 1,
                              qPrintable(script.failures().join(QStringLiteral("; "))), 30000);
}

QJsonArray TestFilesAndExport::expected_records(QAbstractItemModel *model, const std::vector<int> &rows)
{
    QJsonArray records;
    records.append(QJsonArray{"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"});
    for (const int row : rows) {
        QJsonArray record;
        for (int column = 0; column < 6; ++column) {
            const QModelIndex index = model->index(row, column);
            const QVariant full = index.data(FULL_TOKEN_TEXT_ROLE);
            record.append(column == 2 && full.isValid() ? full.toString() : index.data().toString());
        }
        records.append(record);
    }
    return records;
}

void TestFilesAndExport::write_expected(const QString &csv_path, const QJsonArray &records)
{
    QFile file(csv_path + QStringLiteral(".json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(records).toJson());
}

void TestFilesAndExport::session()
{
    Main window(nullptr, Main::stored_appearance_preferences());
    QVERIFY(import_test::show_session_window(window));
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    QStringList toasts;
    window.services_part()._toast_observer = [&toasts](const QString &message, int) { toasts << message; };

    import_and_wait(window, script, [&] {
        window.start_file_import(
            {folder_.filePath("alpha.txt"), folder_.filePath("beta.txt"), folder_.filePath("gamma.txt")});
    });
    QCOMPARE(list_texts(window.listview_files_conc), (QStringList{"alpha", "beta", "gamma"}));

    // Two texts, Ctrl+Alt+G, named "Pilot".
    window.tabWidget->setCurrentIndex(0);
    click_items(window.listview_files_conc, {"alpha", "beta"});
    script.expect("GroupEditorDialog", "Create Text Group", name_group(QStringLiteral("Pilot")));
    QVERIFY(window.actionMerge->isEnabled());
    // The window's shortcuts answer while it is the active window, again after the prompts.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
    QCOMPARE(list_texts(window.listview_files_conc_merged), QStringList{"Pilot (2 texts)"});
    const QString pilot_id = window.listview_files_conc_merged->item(0)->data(GROUP_ID_ROLE).toString();

    // A speaker group from the speaker menu.
    window.tabWidget->setCurrentIndex(1);
    click_items(window.listview_speaker_code, {"Ann", "Ben"});
    script.expect("GroupEditorDialog", "Create Speaker Group", name_group(QStringLiteral("Hosts")));
    const std::shared_ptr<MenuReading> speaker_menu = answer_next_menu(QStringLiteral("Create Speaker Group\u2026"));
    request_context_menu(window.listview_speaker_code, centre_of(window.listview_speaker_code, "Ben"));
    QVERIFY(speaker_menu->opened);
    QCOMPARE(list_texts(window.listview_speaker_code_merged), QStringList{"Hosts (2 speakers)"});

    // For a person to look at: the texts with "Pilot" beside the speakers with "Hosts".
    if (!qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR").isEmpty()) {
        QList<QImage> pages;
        for (const int tab : {0, 1}) {
            window.tabWidget->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            pages << window.controls().calm_corpus_card->grab().toImage();
        }
        QImage image(pages[0].width() + pages[1].width(), std::max(pages[0].height(), pages[1].height()),
                     QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawImage(0, 0, pages[0]);
        painter.drawImage(pages[0].width(), 0, pages[1]);
        painter.end();
        QVERIFY(image.save(output_.filePath(QStringLiteral("sidebar-groups.png"))));
    }

    // The text group renamed by a double-click.
    window.tabWidget->setCurrentIndex(0);
    script.expect("VeldranTextInputPrompt", "Rename Group", [](VeldranPopupWindow &popup) {
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::SelectAll);
        PromptScript::type(QStringLiteral("Pilot study"), Qt::Key_Return)(popup);
    });
    double_click(window.listview_files_conc_merged->viewport(),
                 centre_of(window.listview_files_conc_merged, "Pilot (2 texts)"));
    QCOMPARE(list_texts(window.listview_files_conc_merged), QStringList{"Pilot study (2 texts)"});
    QCOMPARE(window.listview_files_conc_merged->item(0)->data(GROUP_ID_ROLE).toString(), pilot_id);

    // A text deleted from its menu.
    script.expect("VeldranDecisionPrompt", "Confirm Text File Deletion", PromptScript::click("Yes"));
    const std::shared_ptr<MenuReading> file_menu = answer_next_menu(QStringLiteral("Delete Text"));
    request_context_menu(window.listview_files_conc, centre_of(window.listview_files_conc, "gamma"));
    QVERIFY(file_menu->opened);
    QCOMPARE(list_texts(window.listview_files_conc), (QStringList{"alpha", "beta"}));
    QVERIFY(!window.shared_state.combined_files_lines->contains_text(QStringLiteral("gamma")));

    // One dropped on the Import editor is loaded there; the corpus stays as it was.
    const veldran::CorpusTablePtr corpus = window.shared_state.combined_files_lines;
    drag_file(window.plainTextEdit->viewport(), folder_.filePath("editor.txt"));
    QTRY_COMPARE(window.plainTextEdit->toPlainText(), QStringLiteral("[Eli] Only for the editor.\n"));
    QCOMPARE(window.lineEdit_FileName->text(), QStringLiteral("editor"));
    QCOMPARE(window.shared_state.combined_files_lines, corpus);

    // A search of the corpus from the Search button puts its rows on the table.
    QVERIFY(veldran::test::search_through_window(window, QStringLiteral("Hello")) != nullptr);
    QTableView *table = window.table_results_concordance;
    QAbstractItemModel *results = table->model();
    QVERIFY(results != nullptr && results->rowCount() >= 3);
    std::vector<int> alpha_rows;
    for (int row = 0; row < results->rowCount(); ++row) {
        if (results->index(row, 4).data().toString() == QLatin1String("alpha")) {
            alpha_rows.push_back(row);
        }
    }
    QCOMPARE(alpha_rows.size(), std::size_t(2));
    // Selected by clicks on the results page: the first row, then the second with Ctrl.
    open_workspace(window, QStringLiteral("search"));
    window.tabWidget_Concordance->setCurrentWidget(window.tab_5);
    QTRY_VERIFY(table->viewport()->isVisible());
    for (size_t i = 0; i < alpha_rows.size(); ++i) {
        const QModelIndex cell = results->index(alpha_rows[i], 1);
        table->scrollTo(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          table->visualRect(cell).center());
    }
    QCOMPARE(window.clipboard_part().concordance_selected_rows(), alpha_rows);
    const QJsonArray records = expected_records(results, alpha_rows);
    QVERIFY(records[1].toArray()[3].toString().contains(QStringLiteral("\"dear\"")));

    // Copied to the system clipboard: tab-separated, unquoted.
    const std::shared_ptr<MenuReading> copy = answer_next_menu(QStringLiteral("Copy Selected Results"));
    request_context_menu(table, table->visualRect(results->index(alpha_rows[0], 1)).center());
    QStringList copied;
    for (const int row : alpha_rows) {
        QStringList cells;
        for (int column = 0; column < 6; ++column) {
            cells << results->index(row, column).data().toString();
        }
        copied << cells.join(QLatin1Char('\t'));
    }
    QCOMPARE(QApplication::clipboard()->text(), copied.join(QLatin1Char('\n')));

    // Exported from the menu through Qt's dialog.
    const QString selected_csv = output_.filePath(QStringLiteral("concordance-selected.csv"));
    QVERIFY(answer_file_dialog(selected_csv, [&] {
        const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Export Selected Results\u2026"));
        request_context_menu(table, table->visualRect(results->index(alpha_rows[0], 1)).center());
    }));
    QTRY_VERIFY(QFileInfo::exists(selected_csv));
    write_expected(selected_csv, records);

    // Added to the Clipboard, and the Clipboard exported from its menu.
    const std::shared_ptr<MenuReading> add = answer_next_menu(QStringLiteral("Add Selected to VELDRAN Clipboard"));
    request_context_menu(table, table->visualRect(results->index(alpha_rows[0], 1)).center());
    QTRY_COMPARE(window.shared_state.table_results_to_export_model->total_row_count(), std::int64_t(2));
    const QString clipboard_csv = output_.filePath(QStringLiteral("clipboard-all.csv"));
    QVERIFY(answer_file_dialog(clipboard_csv, [&] {
        const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Export All Rows\u2026"));
        request_context_menu(window.table_results_to_export, QPoint(30, 10));
    }));
    QTRY_VERIFY(QFileInfo::exists(clipboard_csv));
    write_expected(clipboard_csv, records);
    // A name as long as the file system takes, in two-byte letters: written like any other.
    const QString long_csv = output_.filePath(QString(125, QChar(0x0418)) + QStringLiteral(".csv"));
    QVERIFY(answer_file_dialog(long_csv, [&] {
        const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Export All Rows\u2026"));
        request_context_menu(window.table_results_to_export, QPoint(30, 10));
    }));
    QTRY_VERIFY(QFileInfo::exists(long_csv));
    {
        QFile written(long_csv);
        QFile shorter(clipboard_csv);
        QVERIFY(written.open(QIODevice::ReadOnly) && shorter.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), shorter.readAll());
    }
    QVERIFY(QFile::remove(long_csv));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));

    // Saved, closed and opened again in a new window: texts, groups with their names and
    // identifiers, and the Clipboard's rows are back.
    const QString project = folder_.filePath(QStringLiteral("Session.veldran"));
    QVERIFY(answer_file_dialog(project, [&] { QVERIFY(window.save(false, true)); }));
    QVERIFY(QFileInfo::exists(project));
    const QStringList saved = session_state(window);
    QVERIFY(
        saved.contains(QStringLiteral("Pilot study (2 texts) | Pilot study | %1 | text | alpha,beta").arg(pilot_id)));
    QCOMPARE(saved.filter(QStringLiteral("clipboard: ")).size(), 2);
    QVERIFY(window.close());

    Main reopened(nullptr, Main::stored_appearance_preferences());
    QVERIFY(import_test::show_session_window(reopened));
    PromptScript reopened_script;
    reopened.services_part().set_prompt_answerer(reopened_script.answerer());
    QVERIFY(reopened.load_state(project));
    QTRY_COMPARE(reopened.shared_state.table_results_to_export_model->total_row_count(), std::int64_t(2));
    const QStringList restored = session_state(reopened);
    for (int part = 0; part < std::min(restored.size(), saved.size()); ++part) {
        QCOMPARE(restored[part], saved[part]);
    }
    QCOMPARE(restored.size(), saved.size());
    QVERIFY2(reopened_script.failures().isEmpty(), qPrintable(reopened_script.failures().join("; ")));
}

QTEST_MAIN(TestFilesAndExport)
#include "test_files_and_export.moc"
