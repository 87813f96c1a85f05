// A session as a researcher has it: a project of imported transcripts opened from its file,
// the text files list filtered and reordered, the workspaces switched on the rail and the
// appearance toggled; then an edit left unsaved, its recovery copy written by the idle
// timer, and a second window started as the program starts that brings the work back.

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "support/prompts/prompt_script.h"
#include "widgets/scope_line_edit.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/import/import_area.h"
#include "window/import/import_part.h"
#include "window/import_test_support.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using import_test::list_texts;
using import_test::shown_list_texts;

class TestUnsavedWorkSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filter_order_switch_edit_and_recover();
    void dont_save_before_an_open_keeps_no_copy_of_what_was_given_up_data();
    void dont_save_before_an_open_keeps_no_copy_of_what_was_given_up();

private:
    // A project of the import fixtures, saved by the window itself, into `path`.
    void make_project(QString &path);

    QTemporaryDir home_;
    QTemporaryDir folder_;
};

void TestUnsavedWorkSession::initTestCase()
{
    QVERIFY(home_.isValid());
    QVERIFY(folder_.isValid());
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(".config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(".local/share")));
    qunsetenv("VELDRAN_RECOVERY_DIR");
    veldran_init_resources();
    for (const QString &name : {QStringLiteral("bom_crlf.txt"), QStringLiteral("long_paragraph.docx")}) {
        QVERIFY(QFile::copy(QStringLiteral(VELDRAN_FIXTURES_DIR "/import/") + name, folder_.filePath(name)));
    }
}

void TestUnsavedWorkSession::make_project(QString &path)
{
    Main window(nullptr, Main::stored_appearance_preferences());
    PromptScript script;
    script.expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus", PromptScript::click("Same Person"))
        .expect("VeldranExpandableSummaryPrompt", "Import Summary", PromptScript::click("OK"));
    window.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(window.start_file_import({folder_.filePath("bom_crlf.txt"), folder_.filePath("long_paragraph.docx")}));
    QTRY_VERIFY_WITH_TIMEOUT(window.import_part().import_area().file_import_job().isNull() &&
                                 window.listview_files_conc->count() == 2,
                             30000);
    const QString target = folder_.filePath("session.veldran");
    QVERIFY(window.project_part().start_manual_save(target));
    QVERIFY(window.project_part().wait_for_manual_save());
    window.project_part().shutdown_recovery();
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
    path = target;
}

void TestUnsavedWorkSession::filter_order_switch_edit_and_recover()
{
    QString project;
    make_project(project);
    if (QTest::currentTestFailed()) {
        return;
    }

    auto window = std::make_unique<Main>(nullptr, Main::stored_appearance_preferences());
    window->resize(1280, 820);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->load_state(project));
    QListWidget *files = window->listview_files_conc;
    QCOMPARE(list_texts(files), (QStringList{"bom_crlf", "long_paragraph"}));

    // Filtering hides without touching the scope; four clicks come back to import order.
    const Main::AnalysisScope scope = window->shared_state.active_analysis_scope;
    // The shell moves and renames the list's controls; the window keeps them by list.
    ScopeLineEdit *filter = window->corpus_part().corpus_area().filter_for(files);
    QVERIFY(filter);
    QTest::keyClicks(filter, QStringLiteral("LONG"));
    QCOMPARE(shown_list_texts(files), QStringList{"long_paragraph"});
    QPushButton *order_button = window->corpus_part().corpus_area().sort_button_for(files);
    QLabel *order_label = window->corpus_part().corpus_area().sort_label_for(files);
    QVERIFY(order_button && order_label);
    const QStringList labels = {QStringLiteral("Order: A\u2013Z"), QStringLiteral("Order: Z\u2013A"),
                                QStringLiteral("Order: Last added"), QStringLiteral("Order: Import order")};
    for (const QString &label : labels) {
        QTest::mouseClick(order_button, Qt::LeftButton);
        QCOMPARE(order_label->text(), label);
        QCOMPARE(shown_list_texts(files), QStringList{"long_paragraph"});
    }
    QCOMPARE(list_texts(files), (QStringList{"bom_crlf", "long_paragraph"}));
    QVERIFY(window->shared_state.active_analysis_scope == scope);

    // The rail opens each workspace the window has built; the appearance toggles.
    int opened = 0;
    for (int rail_index = 0; rail_index < window->controls().calm_navigation_rail->workspace_buttons.size();
         ++rail_index) {
        const QString key = CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(rail_index)].first;
        if (window->workspace_tab_for_key(key) >= window->tabWidget_Concordance->count()) {
            continue;
        }
        window->controls().calm_navigation_rail->workspace_buttons.at(rail_index)->click();
        QCOMPARE(window->shell_shared().current_workspace_key(), key);
        ++opened;
    }
    QVERIFY(opened >= 7);
    const QString mode = window->effective_appearance_mode();
    window->controls().calm_navigation_rail->appearance_button->click();
    QVERIFY(window->effective_appearance_mode() != mode);

    // A pasted text left unsaved; the idle timer writes its copy.
    window->plainTextEdit->setPlainText(QStringLiteral("[Hal] Words nobody saved."));
    window->lineEdit_FileName->setText(QStringLiteral("Unsaved talk"));
    window->btn_import_text->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->shared_state.combined_files_lines->contains_text(QStringLiteral("Unsaved talk")),
                             30000);
    QVERIFY(window->shared_state.project_dirty);
    const QString copy = window->project_part().recovery_path_for_current_project();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), 3 * Main::RECOVERY_IDLE_DELAY_MS);
    // The first window goes as after a crash: its copy stays.
    window->project_part().shutdown_recovery();
    window.reset();
    QVERIFY(QFileInfo::exists(copy));

    // A second window through the start-up steps; "Recover" brings the work back.
    Main second(nullptr, Main::stored_appearance_preferences());
    PromptScript script;
    script.expect("VeldranDecisionPrompt", "Recover Unsaved Work", PromptScript::click("Recover"));
    second.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(second.project_part().check_for_recovery_at_startup());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
    QVERIFY(second.shared_state.combined_files_lines->contains_text(QStringLiteral("Unsaved talk")));
    QCOMPARE(list_texts(second.listview_files_conc), (QStringList{"bom_crlf", "long_paragraph", "Unsaved talk"}));
    QCOMPARE(second.windowTitle(), QStringLiteral("session.veldran * \u2014 VELDRAN"));
    QCOMPARE(second.shared_state.veldran_file_name, std::optional<QString>(project));

    // Saving keeps the work and removes the copy.
    QVERIFY(second.save(false, true));
    QVERIFY(!second.shared_state.project_dirty);
    QTRY_VERIFY(!QFileInfo::exists(copy));
    second.project_part().shutdown_recovery();
}

void TestUnsavedWorkSession::dont_save_before_an_open_keeps_no_copy_of_what_was_given_up_data()
{
    QTest::addColumn<QString>("answer");  // to the offer of the opened project's copy
    QTest::addColumn<bool>("opened");
    QTest::newRow("the offer's copy discarded") << "Discard Recovery" << true;
    QTest::newRow("the offer cancelled") << "Cancel" << false;
}

// An untitled window with unsaved work opens a project that has a recovery copy waiting:
// "Don't Save", then the offer of that copy. While the offer is up the work given up gets no
// copy (one left behind was offered as unsaved work at the next start); if the open goes no
// further, the work still shown gets its copy back (it had none until the next edit).
void TestUnsavedWorkSession::dont_save_before_an_open_keeps_no_copy_of_what_was_given_up()
{
    QFETCH(QString, answer);
    QFETCH(bool, opened);
    QString project;
    make_project(project);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Each text by a speaker of its own: a code met again would be asked about.
    const auto paste = [](Main &window, const QString &speaker, const QString &name) {
        window.plainTextEdit->setPlainText(QLatin1Char('[') + speaker + QStringLiteral("] Words for ") + name);
        window.lineEdit_FileName->setText(name);
        window.btn_import_text->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.shared_state.combined_files_lines->contains_text(name), 30000);
    };
    // The project's copy, left by a window that went as after a crash.
    QString waiting;
    {
        Main first(nullptr, Main::stored_appearance_preferences());
        QVERIFY(first.load_state(project));
        paste(first, QStringLiteral("Cy"), QStringLiteral("Crashed talk"));
        waiting = first.project_part().recovery_path_for_current_project();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(waiting), 3 * Main::RECOVERY_IDLE_DELAY_MS);
        first.project_part().shutdown_recovery();
    }

    Main window(nullptr, Main::stored_appearance_preferences());
    window.resize(1280, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    paste(window, QStringLiteral("Di"), QStringLiteral("Given up"));
    const QString untitled = window.project_part().recovery_path_for_current_project();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(untitled), 3 * Main::RECOVERY_IDLE_DELAY_MS);
    // More work, whose copy waits for the idle time, then at once the open.
    paste(window, QStringLiteral("Ed"), QStringLiteral("Given up too"));

    PromptScript script;
    bool copied_meanwhile = true;
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click(QStringLiteral("Don\u2019t Save")))
        .expect("VeldranDecisionPrompt", "Recover Unsaved Work", [&](VeldranPopupWindow &popup) {
            QTest::qWait(Main::RECOVERY_IDLE_DELAY_MS + 1000);
            copied_meanwhile = QFileInfo::exists(untitled);
            PromptScript::click(answer)(popup);
        });
    window.services_part().set_prompt_answerer(script.answerer());
    QCOMPARE(window.load_state(project), opened);
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
    QVERIFY(!copied_meanwhile);
    if (opened) {
        QCOMPARE(window.shared_state.veldran_file_name, std::optional<QString>(project));
        QVERIFY(!QFileInfo::exists(untitled));
    } else {
        QVERIFY(window.shared_state.project_dirty);
        QVERIFY(window.shared_state.combined_files_lines->contains_text(QStringLiteral("Given up too")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(untitled), 3 * Main::RECOVERY_IDLE_DELAY_MS);
        QFile::remove(waiting);
    }
    window.project_part().shutdown_recovery();
    QFile::remove(untitled);
}

QTEST_MAIN(TestUnsavedWorkSession)
#include "test_unsaved_work_session.moc"
