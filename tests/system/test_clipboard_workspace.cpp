// The Clipboard workspace as a user reaches it: a project written by the storage layer,
// whose one transcript holds 2,500 hits of one word, is opened by the real window and
// searched; every result is checked and added to the Clipboard, which is opened from the
// rail, paged and cleared by clicks, offscreen.

#include "analysis/corpus/corpus_table.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_results_card.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/concordance_window.h"
#include "widgets/calm_chevron_tool_button.h"
#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_page.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestClipboardWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void add_page_and_clear_through_the_card();
    void adding_from_the_keyboard_keeps_the_focus_in_the_results();

private:
    QString write_project();
    // The project shown in a real window whose prompts go to `script`; none when it failed.
    std::unique_ptr<Main> opened_window(PromptScript &script);

    QTemporaryDir config_home_;
    QTemporaryDir folder_;
};

void TestClipboardWorkspace::initTestCase()
{
    QVERIFY(config_home_.isValid() && folder_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

QString TestClipboardWorkspace::write_project()
{
    // Two speakers take turns; "harbour" comes once a line, and other words around it vary
    // so that no two results are the same line.
    QStringList lines;
    for (int line = 0; line < 2500; ++line) {
        lines << QStringLiteral("[%1] we walked to the harbour on day %2")
                     .arg(line % 2 == 0 ? QStringLiteral("ANN") : QStringLiteral("BEN"))
                     .arg(line + 1);
    }
    const QString name = QStringLiteral("harbour_walks.txt");
    veldran::storage::ProjectPayload payload;
    payload.file_names << name;
    payload.speaker_names << QStringLiteral("ANN") << QStringLiteral("BEN");
    payload.corpus_rows = veldran::CorpusTable().appended(veldran::build_corpus_rows(name, lines));
    const QString path = folder_.filePath(QStringLiteral("Harbour.veldran"));
    veldran::storage::save_project(path, payload);
    return path;
}

std::unique_ptr<Main> TestClipboardWorkspace::opened_window(PromptScript &script)
{
    const QString path = write_project();
    std::unique_ptr<Main> shown = veldran::test::shown_window(script, QSize(1400, 900));
    if (!shown) {
        return nullptr;
    }
    shown->services_part()._toast_observer = [](const QString &, int) {};
    return shown->load_state(path) ? std::move(shown) : nullptr;
}

void TestClipboardWorkspace::add_page_and_clear_through_the_card()
{
    PromptScript script;
    std::unique_ptr<Main> shown = opened_window(script);
    QVERIFY(shown);
    Main &window = *shown;

    ConcordanceTableModel *results = veldran::test::search_through_window(window, QStringLiteral("harbour"));
    QVERIFY(results);
    QCOMPARE(results->total_row_count(), 2500);
    window.concordance_shared().concordance_page().calm_select_all_results_action->trigger();
    QCOMPARE(results->checked_count(), 2500);
    QTest::mouseClick(window.controls().calm_add_to_clipboard_button, Qt::LeftButton);
    veldran::models::ClipboardTableModel *clipboard = window.shared_state.table_results_to_export_model;
    QCOMPARE(clipboard->total_row_count(), 2500);

    // The rail's Clipboard entry.
    CalmRailButton *rail_entry = window.controls().calm_navigation_rail->workspace_buttons.at(6);
    QTest::mouseClick(rail_entry, Qt::LeftButton);
    QTRY_VERIFY(window.clipboard_part().clipboard_area().card().calm_clipboard_results_card->isVisible());
    QCOMPARE(window.tabWidget_Concordance->currentWidget(), window.tab_2);
    QCOMPARE(window.clipboard_part().clipboard_area().card().calm_clipboard_count_label->text(),
             QStringLiteral("2,500 tokens"));
    QCOMPARE(window.clipboard_part().clipboard_area().card().calm_clipboard_page_label->text(),
             QStringLiteral("Page 1 of 3  \u00b7  Results 1\u20131,000 of 2,500"));
    QVERIFY(window.clipboard_part().clipboard_area().card().calm_clipboard_pager->isVisible());
    QVERIFY(!window.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->isVisible());
    QVERIFY(window.clipboard_part().clipboard_area().card().calm_clipboard_size_label->isVisible());
    QCOMPARE(window.clipboard_part().clipboard_area().card().calm_clipboard_size_label->text(),
             QStringLiteral("Estimated Clipboard size: ") +
                 veldran::models::format_clipboard_size(clipboard->estimated_bytes()));
    QVERIFY(clipboard->estimated_bytes() >= 1048576);
    QVERIFY(!window.clipboard_part().clipboard_area().card().calm_clipboard_previous_button->isEnabled());

    QTest::mouseClick(window.clipboard_part().clipboard_area().card().calm_clipboard_next_button, Qt::LeftButton);
    QTableView *table = window.table_results_to_export;
    QCOMPARE(table->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1001"));
    QCOMPARE(table->model()->rowCount(), 1000);
    QCOMPARE(window.clipboard_part().clipboard_area().card().calm_clipboard_page_label->text(),
             QStringLiteral("Page 2 of 3  \u00b7  Results 1,001\u20132,000 of 2,500"));
    QVERIFY(window.clipboard_part().clipboard_area().card().calm_clipboard_previous_button->isEnabled());
    QVERIFY(window.clipboard_part().clipboard_area().card().calm_clipboard_next_button->isEnabled());
    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        QCoreApplication::processEvents();
        const QString picture = veldran::test::screenshot_path(QStringLiteral("clipboard-workspace.png"));
        const QPixmap shot = window.grab();
        QVERIFY(shot.save(picture));
        QCOMPARE(QImage(picture).size(), shot.size());
    }

    script.expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Clear VELDRAN Clipboard"),
                  PromptScript::click(QStringLiteral("Yes")));
    QTest::mouseClick(window.clipboard_part().clipboard_area().card().calm_clipboard_clear_button, Qt::LeftButton);
    QCOMPARE(window.clipboard_part().clipboard_area().card().calm_clipboard_count_label->text(),
             QStringLiteral("0 tokens"));
    QVERIFY(window.clipboard_part().clipboard_area().card().clipboard_empty_label->isVisible());
    QVERIFY(!window.clipboard_part().clipboard_area().card().calm_clipboard_export_button->isEnabled());
    QVERIFY(!window.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());
    QVERIFY(!window.clipboard_part().clipboard_area().card().calm_clipboard_pager->isVisible());
    QVERIFY(window.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->isVisible());
    QVERIFY(!window.clipboard_part().clipboard_area().card().calm_clipboard_size_label->isVisible());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
}

// Space on a focused "Add to Clipboard" adds the checked rows and disables the button with
// the checks gone; the focus goes on from the button's place in the results card, not from
// the start of the window or from where the window's controls happen to have been made.
void TestClipboardWorkspace::adding_from_the_keyboard_keeps_the_focus_in_the_results()
{
    PromptScript script;
    std::unique_ptr<Main> shown = opened_window(script);
    QVERIFY(shown);
    Main &window = *shown;
    // The keyboard reaches an active window only.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ConcordanceTableModel *results = veldran::test::search_through_window(window, QStringLiteral("harbour"));
    QVERIFY(results);
    window.table_results_concordance->setFocus(Qt::TabFocusReason);
    window.table_results_concordance->selectRow(0);
    QTest::keyClick(window.table_results_concordance, Qt::Key_Space);
    QCOMPARE(results->checked_count(), 1);

    QWidget *add = window.controls().calm_add_to_clipboard_button;
    add->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), add);
    QTest::keyClick(add, Qt::Key_Space);
    QTRY_COMPARE(window.shared_state.table_results_to_export_model->total_row_count(), 1);
    QTRY_VERIFY(!add->isEnabled());
    // The next stop of the results bar, where a second Tab from the button would have gone.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.controls().calm_export_results_button.data()));

    // Clear, the bar's last stop, disables the whole bar: the focus goes on to the results
    // below it, not to the far side of the window.
    QWidget *clear = window.concordance_shared().concordance_page().calm_clear_results_button;
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Space);
    QTRY_VERIFY(!clear->isEnabled());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QVERIFY2(window.controls().calm_concordance_page->isAncestorOf(focus), qPrintable(focus->objectName()));

    // The Clipboard's Clear asks first; answered Yes, the emptied card disables the button
    // while the question still has the keys, and the window's focus stays in the card.
    QTest::mouseClick(window.controls().calm_navigation_rail->workspace_buttons.at(6), Qt::LeftButton);
    auto &card = window.clipboard_part().clipboard_area().card();
    QTRY_VERIFY(card.calm_clipboard_results_card->isVisible());
    QPushButton *empty = card.calm_clipboard_clear_button;
    empty->setFocus(Qt::TabFocusReason);
    script.expect("VeldranDecisionPrompt", "Clear VELDRAN Clipboard", PromptScript::click("Yes"));
    QTest::keyClick(empty, Qt::Key_Space);
    QTRY_COMPARE(window.shared_state.table_results_to_export_model->total_row_count(), 0);
    QVERIFY(!empty->isEnabled());
    QWidget *kept = window.focusWidget();
    QVERIFY(kept != nullptr);
    QVERIFY2(card.calm_clipboard_results_card->isAncestorOf(kept), qPrintable(kept->objectName()));
}

QTEST_MAIN(TestClipboardWorkspace)
#include "test_clipboard_workspace.moc"
