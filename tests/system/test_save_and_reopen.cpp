// A user's whole round: transcripts imported through "Add files" (two of them refused), a
// query, a match mode and the Clipboard workspace; Save through the real
// dialog as "Study"; the window closed; a new window opening Study.veldran through Open
// finds everything as it was, clean. An edit saved at the close question is there on the
// next open, and a Word document named like a project is refused while the open project
// stays.

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "support/list_readings.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_area.h"
#include "window/import/import_part.h"
#include "window/import_test_support.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList FIXTURES{"bom_crlf.txt", "long_paragraph.docx", "latin1.txt", "truncated.docx"};

using veldran::test::list_texts;

// The project as the window holds it, one line per part: the payload's lists, groups,
// state entries (import records among them) and clipboard rows, and the corpus rows.
QStringList project_of(Main &window)
{
    const veldran::storage::ProjectPayload payload = window.collect_project_payload();
    QStringList parts;
    parts << "texts: " + payload.file_names.join(" / ") << "speakers: " + payload.speaker_names.join(" / ")
          << "text list: " + list_texts(window.listview_files_conc).join(" / ")
          << "speaker list: " + list_texts(window.listview_speaker_code).join(" / ");
    for (const auto &[key, value] : payload.project_state.items()) {
        // Two labels that are saved but never applied: opening empties the window first,
        // which gives them their emptied texts instead of the form's first ones.
        if (key != "label_itm_sel_conc" && key != "label_FileName") {
            parts << QString::fromStdString(key + ": " + value.dump());
        }
    }
    veldran::ordered_json rows = veldran::ordered_json::array();
    payload.clipboard_rows->for_each([&rows](const veldran::ordered_json &row) { rows.push_back(row); });
    parts << "clipboard: " + QString::fromStdString(rows.dump());
    const veldran::CorpusTable &corpus = *window.shared_state.combined_files_lines;
    for (size_t row = 0; row < corpus.row_count(); ++row) {
        parts << QStringLiteral("row %1|%2|%3|%4")
                     .arg(corpus.file_name(row))
                     .arg(corpus.line_number(row))
                     .arg(corpus.speaker_name(row).join(','), corpus.current_line(row));
    }
    return parts;
}

void compare_projects(const QStringList &actual, const QStringList &expected)
{
    for (int part = 0; part < std::min(actual.size(), expected.size()); ++part) {
        QCOMPARE(actual[part], expected[part]);
    }
    QCOMPARE(actual.size(), expected.size());
}

}  // namespace

class TestSaveAndReopen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void save_quit_and_reopen();

private:
    // Runs `command` while the next file dialog is answered with `typed`.
    void through_file_dialog(const QString &typed, const std::function<void()> &command);

    QTemporaryDir config_home_;
    QTemporaryDir folder_;
};

void TestSaveAndReopen::initTestCase()
{
    QVERIFY(config_home_.isValid());
    QVERIFY(folder_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath(QStringLiteral("Recovery"))));
    veldran_init_resources();
    for (const QString &name : FIXTURES) {
        QVERIFY(QFile::copy(QStringLiteral(VELDRAN_FIXTURES_DIR "/import/") + name, folder_.filePath(name)));
    }
    QVERIFY(QFile::copy(QStringLiteral(VELDRAN_FIXTURES_DIR "/import/no_codes.docx"),
                        folder_.filePath(QStringLiteral("x.veldran"))));
}

void TestSaveAndReopen::through_file_dialog(const QString &typed, const std::function<void()> &command)
{
    QVERIFY(answer_file_dialog(typed, command, [this](QFileDialog &dialog) {
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder_.path()).canonicalPath());
    }));
}

void TestSaveAndReopen::save_quit_and_reopen()
{
    const QString study = folder_.filePath(QStringLiteral("Study.veldran"));
    QStringList saved;
    {
        Main window(nullptr, Main::stored_appearance_preferences());
        QVERIFY(import_test::show_session_window(window));
        QVERIFY(window.services_shared().set_configured_default_directory(folder_.path()));
        PromptScript script;
        script.expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus", PromptScript::click("Same Person"))
            .expect("VeldranExpandableSummaryPrompt", "Import Summary", PromptScript::click("OK"));
        window.services_part().set_prompt_answerer(script.answerer());

        through_file_dialog('"' + FIXTURES.join("\" \"") + '"', [&] { window.actionAdd_File->trigger(); });
        QTRY_VERIFY_WITH_TIMEOUT(
            window.import_part().import_area().file_import_job().isNull() && script.answered() == 2, 30000);
        QCOMPARE(list_texts(window.listview_files_conc), (QStringList{"bom_crlf", "long_paragraph"}));

        window.lineEdit->setText(QStringLiteral("Ann"));
        window.radio_anywhere->setChecked(true);
        const auto &workspaces = CalmNavigationRail::WORKSPACES;
        for (size_t index = 0; index < workspaces.size(); ++index) {
            if (workspaces[index].first == QLatin1String("clipboard")) {
                window.shell_shared().open_calm_workspace(static_cast<int>(index));
            }
        }
        QCOMPARE(window.shell_shared().current_workspace_key(), QStringLiteral("clipboard"));
        QVERIFY(window.shared_state.project_dirty);

        through_file_dialog(QStringLiteral("Study"), [&] { window.actionSave->trigger(); });
        QTRY_VERIFY_WITH_TIMEOUT(!window.project_part().project_area().save_future().has_value(), 30000);
        QVERIFY(QFileInfo::exists(study));
        QVERIFY(!window.shared_state.project_dirty);
        QCOMPARE(window.windowTitle(), QStringLiteral("Study.veldran \u2014 VELDRAN"));
        saved = project_of(window);
        // Clean: the close asks nothing.
        QVERIFY(window.close());
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
    }

    {
        Main window(nullptr, Main::stored_appearance_preferences());
        QVERIFY(import_test::show_session_window(window));
        QVERIFY(window.services_shared().set_configured_default_directory(folder_.path()));
        PromptScript script;
        script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Save"));
        window.services_part().set_prompt_answerer(script.answerer());

        through_file_dialog(QStringLiteral("Study.veldran"), [&] { window.actionOpen->trigger(); });
        QCOMPARE(window.windowTitle(), QStringLiteral("Study.veldran \u2014 VELDRAN"));
        QVERIFY(!window.shared_state.project_dirty);
        QCOMPARE(window.shell_shared().current_workspace_key(), QStringLiteral("clipboard"));
        QCOMPARE(window.lineEdit->text(), QStringLiteral("Ann"));
        QVERIFY(window.radio_anywhere->isChecked());
        compare_projects(project_of(window), saved);
        // The emptied text has no final blank, unlike the form's.
        QCOMPARE(window.label_itm_sel_conc->text(), QStringLiteral("Text File(s) Searched:"));
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(veldran::test::screenshot_path(QStringLiteral("reopened-project.png"))));

        // An edit, kept by answering Save at the close.
        window.lineEdit->setText(QStringLiteral("Ben"));
        QVERIFY(window.shared_state.project_dirty);
        QVERIFY(window.close());
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
    }

    Main window(nullptr, Main::stored_appearance_preferences());
    PromptScript script;
    script.expect("VeldranNoticePrompt", "Project Could Not Be Opened", PromptScript::click("OK"));
    window.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(window.load_state(study));
    QCOMPARE(window.lineEdit->text(), QStringLiteral("Ben"));
    const QStringList reopened = project_of(window);
    // A Word document named like a project is refused; the open project stays.
    QVERIFY(!window.load_state(folder_.filePath(QStringLiteral("x.veldran"))));
    compare_projects(project_of(window), reopened);
    QCOMPARE(window.windowTitle(), QStringLiteral("Study.veldran \u2014 VELDRAN"));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
}

QTEST_MAIN(TestSaveAndReopen)
#include "test_save_and_reopen.moc"
