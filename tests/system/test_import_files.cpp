// Importing files end to end in the window as the program builds it: "Add files", the file
// dialog, six transcripts (two good TXT files, two Word documents from a word processor, a
// Latin-1 file and a truncated document) with the prompts answered by clicks and keys, the
// summary, a second import of the bad files, then a pasted text added with Return.

#include "resources/veldran_resources.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_area.h"
#include "window/import/import_part.h"
#include "window/import_test_support.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

namespace {

const QStringList FIXTURES{"bom_crlf.txt",  "unclosed.txt", "long_paragraph.docx",
                           "no_codes.docx", "latin1.txt",   "truncated.docx"};

using import_test::shown_text;

QByteArray bytes_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestImportFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void import_files_then_paste();

private:
    // Triggers "Add files" and answers the file dialog with `names` from the folder.
    void add_files(Main &window, const QStringList &names);

    QTemporaryDir config_home_;
    QTemporaryDir folder_;
};

void TestImportFiles::initTestCase()
{
    QVERIFY(config_home_.isValid());
    QVERIFY(folder_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
    for (const QString &name : FIXTURES) {
        QVERIFY(QFile::copy(QStringLiteral(VELDRAN_FIXTURES_DIR "/import/") + name, folder_.filePath(name)));
    }
}

void TestImportFiles::add_files(Main &window, const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names) {
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    }
    QVERIFY(answer_file_dialog(
        quoted.join(QLatin1Char(' ')), [&] { window.actionAdd_File->trigger(); },
        [this](QFileDialog &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Files"));
            QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
            QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder_.path()).canonicalPath());
        }));
}

void TestImportFiles::import_files_then_paste()
{
    Main window(nullptr, Main::stored_appearance_preferences());
    QVERIFY(import_test::show_session_window(window));
    QVERIFY(window.services_shared().set_configured_default_directory(folder_.path()));
    // The user's correction of the unclosed code, typed into the review dialog.
    const QString corrected =
        QStringLiteral("[Cleo] This line is fine.\n[Dan] words without a closing bracket\n[Cleo] Thanks.");
    const PromptScript::Answer correct = [&corrected](VeldranPopupWindow &popup) {
        QPlainTextEdit *editor = qobject_cast<TranscriptReviewDialog *>(&popup)->editor;
        QTextCursor cursor(editor->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 4);
        editor->setTextCursor(cursor);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_BracketRight);
        QCOMPARE(editor->toPlainText(), corrected);
        // An edited text is applied only after its check.
        PromptScript::click("Check Formatting")(popup);
        PromptScript::click("Continue Import")(popup);
    };

    PromptScript script;
    QStringList summaries;
    const auto keep = [&summaries](PromptScript::Answer answer) {
        return PromptScript::inspect([&summaries](VeldranPopupWindow &popup) { summaries << shown_text(popup); },
                                     std::move(answer));
    };
    script.expect("FormattingErrorDialog", "Possible Formatting Error", PromptScript::click("Review and Fix"))
        .expect("TranscriptReviewDialog", "Review Transcript \u2014 unclosed", correct)
        .expect("VeldranNoticePrompt", "Formatting Check Complete", PromptScript::click("OK"))
        .expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus", PromptScript::click("Same Person"))
        .expect("VeldranDecisionPrompt", "Speaker Not Assigned", PromptScript::click("Assign Speaker Code\u2026"))
        .expect("VeldranTextInputPrompt", "Assign Speaker Code", PromptScript::type("Eve", Qt::Key_Return))
        .expect("VeldranExpandableSummaryPrompt", "Import Summary", keep(PromptScript::click("OK")))
        .expect("VeldranExpandableSummaryPrompt", "Import Summary", keep(PromptScript::click("OK")));
    window.services_part().set_prompt_answerer(script.answerer());

    QMap<QString, QByteArray> bytes_before;
    for (const QString &name : FIXTURES) {
        bytes_before[name] = bytes_of(folder_.filePath(name));
    }

    add_files(window, FIXTURES);
    QTRY_VERIFY_WITH_TIMEOUT(window.import_part().import_area().file_import_job().isNull() && summaries.size() == 1,
                             30000);
    QVERIFY2(summaries[0].contains("Imported: 4    Skipped: 0    Problems: 2"), qPrintable(summaries[0]));
    QVERIFY(
        summaries[0].contains("latin1.txt \u2014 This TXT file is not valid UTF-8. Save it as UTF-8 and try again."));
    QVERIFY(summaries[0].contains("truncated.docx \u2014 The Word document could not be read"));

    QCOMPARE(import_test::list_texts(window.listview_files_conc),
             (QStringList{"bom_crlf", "unclosed", "long_paragraph", "no_codes"}));
    QCOMPARE(import_test::list_texts(window.listview_speaker_code),
             (QStringList{"No speaker assigned", "Ann", "Ben", "Cleo", "Dan", "Gus", "Eve"}));
    QCOMPARE(window.import_shared().corpus_text("bom_crlf"),
             QStringLiteral("[Ann] Hello there, Ben.\n[Ben] Hi Ann (laughs).\n\n[Ann] Shall we start?"));
    QCOMPARE(window.import_shared().corpus_text("unclosed"), corrected);
    const QStringList long_lines = window.import_shared().corpus_text("long_paragraph").split('\n');
    QVERIFY(long_lines.size() >= 4);
    QVERIFY(long_lines[0].startsWith("[Ann] This paragraph"));
    QVERIFY(long_lines.contains("and this part follows a manual line break."));
    QCOMPARE(long_lines.last(), QStringLiteral("[Gus] A short closing remark."));
    QVERIFY(window.import_shared().corpus_text("no_codes").startsWith("[Eve] Notes taken during the walk"));

    const veldran::CorpusTable &table = *window.shared_state.combined_files_lines;
    QCOMPARE(table.text_row_count("bom_crlf"), size_t(4));
    // The break line of the long paragraph carries the code of the line above.
    for (size_t row = 0; row < table.row_count(); ++row) {
        if (table.current_line(row) == QLatin1String("and this part follows a manual line break.")) {
            QCOMPARE(table.speaker_name(row), QStringList{"Ann"});
        }
    }
    const auto metadata = [&window](const QString &name, const char *key) {
        return QString::fromStdString(window.shared_state.import_metadata.get(name)->json()[key].dump());
    };
    QCOMPARE(metadata("bom_crlf", "source_type"), QStringLiteral("\"txt\""));
    QCOMPARE(metadata("unclosed", "corrected_in_veldran"), QStringLiteral("true"));
    QCOMPARE(metadata("unclosed", "imported_with_formatting_errors"), QStringLiteral("false"));
    QCOMPARE(metadata("long_paragraph", "wrapped_long_lines"), QStringLiteral("true"));
    QCOMPARE(metadata("long_paragraph", "speaker_code_resolutions"),
             QStringLiteral("[{\"imported_code\":\"ANN\",\"resolution\":\"same\",\"resulting_code\":\"Ann\","
                            "\"existing_files\":[\"bom_crlf\"]}]"));
    QCOMPARE(metadata("no_codes", "assigned_whole_text_speaker_code"), QStringLiteral("\"Eve\""));
    QVERIFY(window.shared_state.project_dirty);

    // The bad files again: nothing changes, in the window or on disk.
    const veldran::CorpusTablePtr corpus = window.shared_state.combined_files_lines;
    const QStringList texts = import_test::list_texts(window.listview_files_conc);
    const QStringList speakers = import_test::list_texts(window.listview_speaker_code);
    std::string records;
    for (const auto &entry : window.shared_state.import_metadata) {
        records += entry.first.toStdString() + entry.second.json().dump();
    }
    window.project_part().mark_project_clean();
    add_files(window, {"latin1.txt", "truncated.docx"});
    QTRY_VERIFY_WITH_TIMEOUT(window.import_part().import_area().file_import_job().isNull() && summaries.size() == 2,
                             30000);
    QVERIFY(summaries[1].contains("Imported: 0    Skipped: 0    Problems: 2"));
    QCOMPARE(window.shared_state.combined_files_lines, corpus);
    QCOMPARE(import_test::list_texts(window.listview_files_conc), texts);
    QCOMPARE(import_test::list_texts(window.listview_speaker_code), speakers);
    std::string records_after;
    for (const auto &entry : window.shared_state.import_metadata) {
        records_after += entry.first.toStdString() + entry.second.json().dump();
    }
    QCOMPARE(records_after, records);
    QVERIFY(!window.shared_state.project_dirty);
    for (const QString &name : FIXTURES) {
        QCOMPARE(bytes_of(folder_.filePath(name)), bytes_before[name]);
    }

    // A pasted text, named, added with Return.
    window.plainTextEdit->setPlainText(QStringLiteral("[Hal] Pasted words for the corpus."));
    window.lineEdit_FileName->setFocus();
    QTest::keyClicks(window.lineEdit_FileName, QStringLiteral("Pasted talk"));
    QTest::keyClick(window.lineEdit_FileName, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(window.import_part().import_area().file_import_job().isNull() &&
                                 window.shared_state.combined_files_lines->contains_text(QStringLiteral("Pasted talk")),
                             30000);
    QCOMPARE(window.import_shared().corpus_text("Pasted talk"), QStringLiteral("[Hal] Pasted words for the corpus."));
    QCOMPARE(window.lineEdit_FileName->text(), QStringLiteral("Pasted talk"));
    QCOMPARE(window.plainTextEdit->toPlainText(), QStringLiteral("[Hal] Pasted words for the corpus."));
    QVERIFY(window.import_part().import_area().last_elapsed_seconds().has_value());
    QCOMPARE(window.import_part().import_area().last_phase_times().size(), size_t(1));

    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
}

QTEST_MAIN(TestImportFiles)
#include "test_import_files.moc"
