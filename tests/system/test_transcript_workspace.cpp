// The Transcript workspace as a user drives it: a project of the fixtures' transcripts
// opened by the real window, a text shown from the rail, found in, gone to a line, edited
// and undone, renamed with one of its speaker codes, hovered, exported, and its
// information and formatting checked, all by clicks, keys and answered prompts.

#include "analysis/corpus/corpus_table.h"
#include "analysis/text/text_tokens.h"
#include "base/item_roles_and_limits.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "storage/vdn_storage.h"
#include "support/private_folders.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/fixture_project.h"
#include "support/window/stand_in_window.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"
#include "window/shell/shell_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QtTest>

// Runs one long session in a single window, where each step starts from what the step before it
// left: the rename acts on the text whose edit was undone, and the export and information checks
// rely on the new text name and the new speaker code. Modal prompts are answered by a script, so
// the answer to a prompt is queued before the click or call that opens it. Loading and figures
// finish in the background, which is why some results are polled for and others compared at once.
// The two temporary folders belong to the test object and so outlive the window.
class TestTranscriptWorkspaceSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void read_find_edit_rename_export_and_check();

private:
    // Returns an empty string on failure, because QVERIFY expands to a plain return and cannot be
    // used in a function that returns a value. The caller does the check.
    QString write_project();

    QTemporaryDir home_;
    QTemporaryDir folder_;
};

void TestTranscriptWorkspaceSession::initTestCase()
{
    // Qt Test runs this slot first and skips the test function if it fails, so no window is ever
    // opened without both folders.
    QVERIFY(home_.isValid() && folder_.isValid());
    // Has to come before the first window is built, so that nothing the window reads or writes is
    // looked up in the real home folder.
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

QString TestTranscriptWorkspaceSession::write_project()
{
    const QString path = folder_.filePath(QStringLiteral("Transcripts.veldran"));
    return veldran::test::write_fixture_project(path, {QStringLiteral("import"), QStringLiteral("concordance")})
               ? path
               : QString();
}

void TestTranscriptWorkspaceSession::read_find_edit_rename_export_and_check()
{
    const QString path = write_project();
    QVERIFY(!path.isEmpty());
    auto window = std::make_unique<veldran::test::StandInWindow>();
    PromptScript script;
    // Installed before the project is loaded, so a prompt raised during loading also reaches the
    // script instead of waiting for a person.
    window->services_part().set_prompt_answerer(script.answerer());
    QStringList toasts;
    window->services_part()._toast_observer = [&toasts](const QString &message, int) { toasts << message; };
    window->resize(1400, 900);
    window->show();
    // The clicks below are aimed at item rectangles, which need a window that is shown and laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->load_state(path));
    veldran::test::StandInWindow &w = *window;
    QListWidget *texts = w.listview_files_conc;
    const QList<QListWidgetItem *> found = texts->findItems(QStringLiteral("talk_a.txt"), Qt::MatchExactly);
    // A failed QCOMPARE leaves the function, so front() is never reached with an empty list.
    QCOMPARE(found.size(), 1);
    QListWidgetItem *talk = found.front();

    // The text picked in the sidebar, then the Transcript workspace from the rail.
    texts->scrollToItem(talk);
    // The click goes to the viewport because visualItemRect gives viewport coordinates; the scroll
    // before it brings the item's centre into the visible part.
    QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::NoModifier, texts->visualItemRect(talk).center());
    // The button is picked by position, so a reordered rail would open another workspace; the
    // comparison with tab_7 catches that.
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    QCOMPARE(w.tabWidget_Concordance->currentWidget(), w.tab_7);
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(),
                 w.import_shared().corpus_text(QStringLiteral("talk_a.txt")));
    // The text can be in the view while the load thread still exists. The figures and chips below
    // are read without polling, so the thread has to be gone first.
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    QCOMPARE(w.label_FileName->toolTip(), QStringLiteral("talk_a.txt"));
    const QString text = w.import_shared().corpus_text(QStringLiteral("talk_a.txt"));
    // The expected figures come from the program's own counter, with the window's apostrophe
    // setting. This checks that the page shows the right values for this text, not that the
    // counting rules are right.
    const auto [words, unique_words] =
        veldran::text_processing::word_statistics(text, w.shared_state.keep_apostrophe_forms);
    // Lines are newlines plus one: a text with two newlines shows 3, and a newline at the very end
    // counts as opening one more line.
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_lines_value->text(),
             QString::number(text.count(QLatin1Char('\n')) + 1));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_words_value->text(), QString::number(words));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_unique_value->text(),
             QString::number(unique_words));
    QStringList chips;
    // Every label under the host is taken as a chip, so an extra label there would fail the
    // comparison. Sorting makes the result independent of the order in which the labels were
    // created.
    for (QLabel *chip :
         w.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->findChildren<QLabel *>()) {
        chips << chip->text();
    }
    chips.sort();
    QCOMPARE(chips, (QStringList{"A", "S10"}));
    QVERIFY(w.controls().file_view_text->line_number_area_width() > 0);

    // Find "the": Return steps on, Shift+Return back.
    QTest::keyClicks(w.transcript_part().file_view_find_field, QStringLiteral("the"));
    // Read straight after typing, so the matches must be up to date by then. Several are needed
    // for a step to be visible: from index 0, Return gives 1 and Shift+Return gives 0 again.
    QVERIFY(w.transcript_part().transcript_area().find_matches().size() >= 3);
    const int first = w.transcript_part().transcript_area().find_index();
    QTest::keyClick(w.transcript_part().file_view_find_field, Qt::Key_Return);
    QCOMPARE(w.transcript_part().transcript_area().find_index(), first + 1);
    QTest::keyClick(w.transcript_part().file_view_find_field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w.transcript_part().transcript_area().find_index(), first);

    // Only the presence of the variable counts, not its value. Pending events are handled first so
    // that the picture shows the current state.
    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        QCoreApplication::processEvents();
        const QPixmap shot = w.grab();
        QVERIFY(shot.save(veldran::test::screenshot_path(QStringLiteral("transcript-workspace.png"))));
    }

    // Go to line 3.
    script.expect("VeldranTextInputPrompt", "Go to Line", PromptScript::type(QStringLiteral("3"), Qt::Key_Return));
    QTest::mouseClick(qobject_cast<QPushButton *>(w.controls().file_view_go_to_line.data()), Qt::LeftButton);
    QCOMPARE(w.controls().file_view_text->textCursor().blockNumber(), 2);

    // Edit through the header's button, then undo it from the text's menu.
    const QString edited = text + QStringLiteral("\n[A] one more line");
    // The callback runs while the dialog is open: it replaces the whole text and applies it
    // directly, without pressing the dialog's button.
    script.expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — talk_a.txt"),
                  [&edited](VeldranPopupWindow &popup) {
                      auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
                      review->editor->setPlainText(edited);
                      review->apply_changes();
                  });
    QTest::mouseClick(qobject_cast<QPushButton *>(w.controls().btn_edit_file_view_transcript.data()), Qt::LeftButton);
    // The corpus must hold the edit as soon as the click returns, since the prompt was answered
    // within it. The view is refreshed later and is therefore polled.
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("talk_a.txt")), edited);
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), edited);
    QVERIFY(w.shared_state.project_dirty);
    script.expect("VeldranDecisionPrompt", "Undo Transcript Change", PromptScript::click(QStringLiteral("Yes")));
    // Makes this text the only selected one before the undo is asked for.
    texts->setCurrentItem(talk, QItemSelectionModel::ClearAndSelect);
    QVERIFY(w.transcript_shared().undo_last_transcript_change());
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), text);

    // Rename the text in place; the edit button still opens it.
    texts->editItem(talk);
    // The list creates its in-place editor as a descendant line edit, and Return commits it. The
    // lookup relies on the list having no other line edit.
    auto *editor = texts->findChild<QLineEdit *>();
    QVERIFY(editor != nullptr);
    editor->setText(QStringLiteral("renamed talk"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(talk->text(), QStringLiteral("renamed talk"));
    // The area remembers the open text by name, so it has to follow the rename. The dialog title
    // expected next shows that the edit button uses the new name too.
    QCOMPARE(w.transcript_part().transcript_area().active_file_name(),
             std::optional<QString>(QStringLiteral("renamed talk")));
    script.expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — renamed talk"),
                  PromptScript::click(QStringLiteral("Cancel")));
    QTest::mouseClick(qobject_cast<QPushButton *>(w.controls().btn_edit_file_view_transcript.data()), Qt::LeftButton);

    // Rename the speaker code "A" by a double-click in the speaker list.
    // The sidebar's "Speakers" tab, clicked.
    QTest::mouseClick(w.shell_part().calm_sidebar_buttons.at(1), Qt::LeftButton);
    QCOMPARE(w.shell_part().calm_sidebar_buttons.at(1)->text(), QStringLiteral("Speakers"));
    QVERIFY(w.shell_part().calm_sidebar_buttons.at(1)->isChecked());
    QListWidget *speakers = w.listview_speaker_code;
    // value(0) gives a null pointer when nothing matches, which the next check turns into a test
    // failure.
    QListWidgetItem *code = speakers->findItems(QStringLiteral("A"), Qt::MatchExactly).value(0);
    QVERIFY(code != nullptr);
    speakers->scrollToItem(code);
    script.expect("VeldranTextInputPrompt", "Rename Speaker Code", [](VeldranPopupWindow &popup) {
        QWidget *field = QApplication::focusWidget();
        // Selecting everything makes the typed name replace what the field holds; with "A" already
        // in it and the cursor at the end, typing would give "AAna". Without a focused line edit
        // this step is skipped.
        if (auto *line = qobject_cast<QLineEdit *>(field)) {
            line->selectAll();
        }
        PromptScript::type(QStringLiteral("Ana"), Qt::Key_Return)(popup);
    });
    script.expect("VeldranDecisionPrompt", "Confirm Speaker Code Rename", PromptScript::click(QStringLiteral("Yes")));
    // As a user's: press and release, then the double click. QTest's double click is the
    // double-click event alone, and an item view reports a double click only on the item
    // that the press before it landed on; alone it counts as a press.
    const QPoint centre = speakers->visualItemRect(code).center();
    QTest::mouseClick(speakers->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(speakers->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // The brackets matter: they limit the search to speaker tags, so a capital A in the spoken
    // words does not disturb the check.
    QTRY_VERIFY(w.import_shared().corpus_text(QStringLiteral("renamed talk")).contains(QStringLiteral("[Ana]")));
    QVERIFY(!w.import_shared().corpus_text(QStringLiteral("renamed talk")).contains(QStringLiteral("[A]")));
    QVERIFY(toasts.last().startsWith(QStringLiteral("Renamed speaker “A” to “Ana” in ")));
    QTRY_VERIFY(w.controls().file_view_text->toPlainText().contains(QStringLiteral("[Ana]")));
    // The rename loads the text again, so the chips are read only after that load has ended.
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    chips.clear();
    for (QLabel *chip :
         w.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->findChildren<QLabel *>()) {
        chips << chip->text();
    }
    chips.sort();
    QCOMPARE(chips, (QStringList{"Ana", "S10"}));
    // Its hover figures once the build has run.
    w.speaker_code_tooltip(QStringLiteral("Ana"));
    // The first tooltip call, whose result is dropped, asks for the figures; the key has a value
    // once they are there. Only the second call is checked for its text.
    QTRY_VERIFY_WITH_TIMEOUT(w.transcript_part().transcript_area().speaker_figures_key().has_value(), 10000);
    QVERIFY(w.speaker_code_tooltip(QStringLiteral("Ana")).contains(QStringLiteral(" spoken · ")));

    // Export: the file holds the transcript's bytes, UTF-8 without a byte order mark.
    const QString export_path = folder_.filePath(QStringLiteral("exported"));
    // Stands in for the file dialog. The path it returns has no suffix and the export adds one, so
    // "exported" becomes "exported.txt".
    w.save_file_chooser = [&export_path](QWidget *, const QString &, const QString &, const QString &) {
        return export_path;
    };
    texts->setCurrentItem(talk, QItemSelectionModel::ClearAndSelect);
    QVERIFY(w.transcript_shared().export_selected_transcript());
    QFile exported(export_path + QStringLiteral(".txt"));
    // Opened without text mode, so line ends are compared exactly as written.
    QVERIFY(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    QCOMPARE(bytes, w.import_shared().corpus_text(QStringLiteral("renamed talk")).toUtf8());
    // Not covered by the comparison above: if the corpus text itself began with U+FEFF, both sides
    // would start with these bytes and still be equal.
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));

    // Text Information, then Check Formatting of one text and of the corpus.
    QString information;
    script.expect("VeldranExpandableSummaryPrompt", "Text Information",
                  PromptScript::inspect(
                      [&information](VeldranPopupWindow &popup) {
                          information =
                              qobject_cast<VeldranExpandableSummaryPrompt *>(&popup)->details_view->toPlainText();
                      },
                      PromptScript::click(QStringLiteral("OK"))));
    w.transcript_shared().show_selected_text_information();
    // The string stays empty if the prompt never appears, so this also fails then. Further codes
    // may follow "Ana" in the list.
    QVERIFY(information.contains(QStringLiteral("Speaker codes: Ana")));
    QListWidgetItem *unclosed = texts->findItems(QStringLiteral("unclosed.txt"), Qt::MatchExactly).value(0);
    QVERIFY(unclosed != nullptr);
    texts->setCurrentItem(unclosed, QItemSelectionModel::ClearAndSelect);
    const QString unclosed_text = w.import_shared().corpus_text(QStringLiteral("unclosed.txt"));
    script.expect("FormattingErrorDialog", "Possible Formatting Error",
                  PromptScript::click(QStringLiteral("Leave Unchanged")));
    w.shell_part().action_check_selected_formatting->trigger();
    // The declined correction must leave the text exactly as it was copied before the check.
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("unclosed.txt")), unclosed_text);
    script.expect("VeldranExpandableSummaryPrompt", "Formatting Check Complete",
                  PromptScript::click(QStringLiteral("Close")));
    w.shell_part().action_check_all_formatting->trigger();
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
    // The rename changed the project, and the script holds no answer for a question about saving,
    // so the project is marked clean before the window closes.
    w.project_part().mark_project_clean();
    window->close();
}

// Supplies main() with the application object. The class is declared in this source file, so its
// moc output has to be included below it.
QTEST_MAIN(TestTranscriptWorkspaceSession)
#include "test_transcript_workspace.moc"
