// The import jobs on their real worker threads: outcomes in file order, the summary or the
// cancel toast, the scrim kept up between the files' questions, cancelling in each stage
// (preparing, a prompt open, rows, between files), shutdown, the heavy-operation slot, the
// checks before a pasted import starts, the percentage moving while one large file is read,
// the progress popup's bar in the window's accent and field colours, and the progress
// beside the questions of an import started from the File menu: in view, its Cancel
// reached by a click, its status fitted to a long file name.

#include "import_test_support.h"
#include "window/appearance/appearance_area.h"
#include "window/appearance/appearance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_part.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "analysis/text/docx_extraction.h"
#include "base/zip_archive.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "support/pixel_difference.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/resource_use.h"
#include "widgets/exact_plain_text.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/scope_line_edit.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_compact_action_popup.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "widgets/veldran_export_progress_popup.h"
#include "widgets/veldran_modal_scrim.h"
#include "widgets/veldran_tooltip_popup.h"
#include "widgets/veldran_unique_speaker_code_prompt.h"
#include "widgets/window_silhouette.h"
#include "window/import/file_import_job.h"
#include "window/import/import_area.h"
#include "window/project/project_area.h"
#include "window/services/services_area.h"
#include "window/transcript/transcript_area.h"

#include <QBackingStore>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace import_test;
namespace ci = veldran::corpus_import;

namespace {

const QString DECISION = QStringLiteral("VeldranDecisionPrompt");
const QString NOTICE = QStringLiteral("VeldranNoticePrompt");
const QString SUMMARY = QStringLiteral("VeldranExpandableSummaryPrompt");
const QString CANCELLED = FileImportJob::CANCELLED_TOAST;
const QString CODE_IN_CORPUS = QStringLiteral("Speaker Code Already in Corpus");

// Counts the worker threads a job creates: its only children.
class ThreadCounter : public QObject {
public:
    int threads = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            ++threads;
        }
        return false;
    }
};

QStringList outcome_lines(const std::vector<ci::ImportOutcome> &outcomes)
{
    QStringList lines;
    for (const ci::ImportOutcome &outcome : outcomes) {
        lines << outcome.name + QLatin1Char('|') + outcome.state + QLatin1Char('|') + outcome.detail;
    }
    return lines;
}

// A code question as it was shown, to be shown again as a new prompt of the same texts.
struct SeenQuestion {
    QString statement;
    QString information;
    QSize size;
    QRect place;  // of the label a test watches
    QImage image;
};

}  // namespace

class TestImportJobs : public ImportWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outcomes_in_file_order();
    void added_texts_leave_the_emptied_results_alone();
    void a_renamed_code_is_asked_of_under_its_new_name();
    void same_person_gives_every_spelling_the_corpus_code_data();
    void same_person_gives_every_spelling_the_corpus_code();
    void one_file_shows_only_a_failure();
    void an_import_waiting_on_a_question_is_copied_for_recovery();
    void speaker_figures_wait_for_the_import_to_end();
    void questions_of_one_import_share_the_scrim();
    void duplicates_of_texts_the_same_import_added_data();
    void duplicates_of_texts_the_same_import_added();
    void a_hostile_word_file_is_refused_soon();
    void unsupported_files_start_no_thread();
    void what_no_reader_can_take_is_told_at_once();
    void the_next_file_is_read_during_a_question();
    void the_files_after_a_question_are_read_during_it_data();
    void the_files_after_a_question_are_read_during_it();
    void a_double_click_answers_one_question_data();
    void a_double_click_answers_one_question();
    void records_hash_the_text_as_added();
    void a_copy_is_added_as_the_text_its_file_holds_data();
    void a_copy_is_added_as_the_text_its_file_holds();
    void each_kind_of_question_is_asked_again_in_the_window_first_asked_in();
    void formatting_flags_follow_the_review();
    void cancel_in_each_stage_data();
    void cancel_in_each_stage();
    void shutdown_is_silent_and_waits();
    void a_new_or_opened_project_stops_the_import_data();
    void a_new_or_opened_project_stops_the_import();
    void starting_respects_the_slot();
    void a_starter_that_fails_frees_the_slot();
    void pasted_import_checks_data();
    void pasted_import_checks();
    void pasted_import_times_the_footer();
    void a_large_file_moves_the_percentage_data();
    void a_large_file_moves_the_percentage();
    void the_progress_bar_wears_the_accent_data();
    void the_progress_bar_wears_the_accent();
    void questions_leave_the_progress_in_view();
    void cancel_clicked_during_a_question_asks_no_more();
    void escape_on_a_question_skips_its_file();
    void the_window_shows_every_text_added_when_the_import_ends_data();
    void the_window_shows_every_text_added_when_the_import_ends();
    void a_long_file_name_gives_way_in_the_status();
    void a_file_name_like_markup_shows_as_typed_in_the_status();
    void a_long_file_name_wraps_in_the_question();
    void a_long_code_wraps_in_the_question_for_its_new_code();
    void each_question_of_an_import_shows_as_a_new_prompt_would();
    void each_statement_of_a_files_questions_shows_as_a_new_prompt_would_data();
    void each_statement_of_a_files_questions_shows_as_a_new_prompt_would();
    void the_summarys_details_are_read_from_the_keyboard();
    void a_word_list_waiting_for_an_import_counts_every_text();
    void the_answers_to_an_imports_questions_are_saved_and_reopened();

private:
    QString file(const QString &name, const QByteArray &bytes);
    // Starts the files' import and runs the event loop until the job has gone.
    FileImportJob *start(const QStringList &names);
    // Chooses the files of the folder in the dialog of File > Add Text Files….
    void add_through_the_menu(const QStringList &names);
    // Notes the running job's end for wait_until_done; none runs: null.
    FileImportJob *watch_running_job();
    // The running import's progress popup, or null.
    VeldranExportProgressPopup *import_progress() const;
    void wait_until_done();
    // Expects the question about a code the corpus already holds, hands `look` the import's
    // progress popup while it waits, and answers "Same Person".
    void expect_code_question(const std::function<void(VeldranExportProgressPopup &)> &look);
    // Imports a text and then one called `name` that repeats its code, and hands `look` the
    // progress popup, laid out, while the question about that code waits.
    void look_at_the_status_of(const QString &name, const std::function<void(VeldranExportProgressPopup &)> &look);
    // Shows each question again as a prompt built for its texts alone: the same size, the
    // watched label in the same place, the same pixels.
    void shows_as_new_prompts_would(const std::vector<SeenQuestion> &asked, QLabel *VeldranDecisionPrompt::*label);

    std::unique_ptr<QTemporaryDir> folder_;
    QStringList toasts_;
    std::vector<ci::ImportOutcome> finished_outcomes_;
    std::optional<bool> finished_completed_;
};

void TestImportJobs::initTestCase() { set_up_application(); }

void TestImportJobs::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    open_window();
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int duration) {
        toasts_ << QStringLiteral("%1 %2").arg(duration).arg(message);
    };
    finished_outcomes_.clear();
    finished_completed_.reset();
}

void TestImportJobs::cleanup() { close_window(); }

QString TestImportJobs::file(const QString &name, const QByteArray &bytes)
{
    const QString path = folder_->filePath(name);
    write_file(path, bytes);
    return path;
}

FileImportJob *TestImportJobs::start(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        paths << folder_->filePath(name);
    }
    if (!window().start_file_import(paths)) {
        return nullptr;
    }
    return watch_running_job();
}

FileImportJob *TestImportJobs::watch_running_job()
{
    auto *job = qobject_cast<FileImportJob *>(window().import_part().import_area().file_import_job().data());
    if (job != nullptr) {
        connect(job, &FileImportJob::finished, this,
                [this](bool completed, const std::vector<ci::ImportOutcome> &outcomes) {
                    finished_completed_ = completed;
                    finished_outcomes_ = outcomes;
                });
    }
    return job;
}

void TestImportJobs::add_through_the_menu(const QStringList &names)
{
    QVERIFY(window().services_shared().set_configured_default_directory(folder_->path()));
    QStringList quoted;
    for (const QString &name : names) {
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    }
    QVERIFY(answer_file_dialog(quoted.join(QLatin1Char(' ')), [this] { window().actionAdd_File->trigger(); }));
    QVERIFY(watch_running_job());
}

VeldranExportProgressPopup *TestImportJobs::import_progress() const
{
    const auto *job =
        qobject_cast<const FileImportJob *>(window_->import_part().import_area().file_import_job().data());
    return job != nullptr ? job->progress_dialog.data() : nullptr;
}

void TestImportJobs::wait_until_done()
{
    QTRY_VERIFY_WITH_TIMEOUT(
        finished_completed_.has_value() && window().import_part().import_area().file_import_job().isNull(), 20000);
    // The job goes once its threads have ended.
    QTRY_VERIFY_WITH_TIMEOUT(window().findChildren<FileImportJob *>().isEmpty(), 20000);
}

void TestImportJobs::shows_as_new_prompts_would(const std::vector<SeenQuestion> &asked,
                                                QLabel *VeldranDecisionPrompt::*label)
{
    const PromptActions actions{{QStringLiteral("Same Person"), QStringLiteral("same")},
                                {QStringLiteral("Different Person \u2014 Change Code"), QStringLiteral("different")},
                                {QStringLiteral("Review Occurrences"), QStringLiteral("review")},
                                {QStringLiteral("Cancel Import"), QStringLiteral("cancel")}};
    for (const SeenQuestion &again : asked) {
        QSize size;
        QRect place;
        QImage image;
        script_->expect(DECISION, CODE_IN_CORPUS,
                        PromptScript::inspect(
                            [&](VeldranPopupWindow &popup) {
                                size = popup.size();
                                place = (static_cast<VeldranDecisionPrompt &>(popup).*label)->geometry();
                                image = popup.grab().toImage();
                            },
                            PromptScript::click("Cancel Import")));
        window().execute_veldran_popup(new VeldranDecisionPrompt(CODE_IN_CORPUS, again.statement, again.information,
                                                                 actions, QVariant(), QStringLiteral("cancel"),
                                                                 QStringLiteral("question"), &window()));
        QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
        QCOMPARE(again.size, size);
        QCOMPARE(again.place, place);
        QCOMPARE(again.image, image);
    }
}

void TestImportJobs::outcomes_in_file_order()
{
    add_text(window(), "a", {"[Old] other words"});
    file("a.txt", "[A] first\n");
    file("c.txt", "[C] third\n");
    script_->expect("VeldranDuplicateTextPrompt", "Duplicate Text", PromptScript::click("Import with Different Name"));
    script_->expect("VeldranTextInputPrompt", "Import Text", PromptScript::type("a2", Qt::Key_Return));
    QStringList shown;
    script_->expect(SUMMARY, "Import Summary", seen(shown, PromptScript::click("OK")));
    FileImportJob *job = start({"a.txt", "missing.txt", "c.txt"});
    QVERIFY(job);
    QCOMPARE(job->progress_dialog->total(), qint64(3));
    wait_until_done();
    QCOMPARE(*finished_completed_, true);
    const QStringList lines = outcome_lines(finished_outcomes_);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("a2|imported|"));
    QVERIFY2(lines[1].startsWith("missing.txt|problem|The file could not be read: "), qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("c|imported|"));
    QVERIFY(shown[0].contains("Imported: 2    Skipped: 0    Problems: 1"));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"a", "a2", "c"}));
    const veldran::ordered_json &record = window().services_part().services_area().performance_history().back();
    QCOMPARE(QString::fromStdString(record["operation"].get<std::string>()), QStringLiteral("Import"));
    QVERIFY(record["success"].get<bool>());
}

void TestImportJobs::added_texts_leave_the_emptied_results_alone()
{
    // Every text added clears the results; an already empty table must not take a new
    // selection model each time, keeping the old ones for the window's lifetime.
    const auto selection_models = [this] {
        return window().table_results_concordance->findChildren<QItemSelectionModel *>(QString(),
                                                                                       Qt::FindDirectChildrenOnly);
    };
    const QStringList speakers{"Anna", "Bert", "Carl", "Dora", "Emil"};
    for (const QString &speaker : speakers) {
        file(speaker + ".txt", "[" + speaker.toUtf8() + "] some words\n");
    }
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"Anna.txt", "Bert.txt"}));
    wait_until_done();
    QTest::qWait(0);
    const int kept = selection_models().size();
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    finished_completed_.reset();
    QVERIFY(start({"Carl.txt", "Dora.txt", "Emil.txt"}));
    wait_until_done();
    QTest::qWait(0);
    QCOMPARE(list_texts(window().listview_files_conc), speakers);
    QCOMPARE(selection_models().size(), kept);
}

void TestImportJobs::a_renamed_code_is_asked_of_under_its_new_name()
{
    file("a.txt", "[A] first words\n");
    file("b.txt", "[nurse] second words\n");
    file("c.txt", "[a] third words\n");
    QVERIFY(start({"a.txt"}));
    wait_until_done();

    QListWidget *speakers = window().listview_speaker_code;
    QListWidgetItem *code = speakers->findItems(QStringLiteral("A"), Qt::MatchExactly).value(0);
    QVERIFY(code != nullptr);
    script_->expect("VeldranTextInputPrompt", "Rename Speaker Code", [](VeldranPopupWindow &popup) {
        if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            line->selectAll();
        }
        PromptScript::type(QStringLiteral("NURSE"), Qt::Key_Return)(popup);
    });
    script_->expect("VeldranDecisionPrompt", "Confirm Speaker Code Rename", PromptScript::click("Yes"));
    QVERIFY(window().prompt_rename_speaker_code(code));
    QTRY_VERIFY(!speakers->findItems(QStringLiteral("NURSE"), Qt::MatchExactly).isEmpty());

    // The code now listed is asked of; the one renamed away is not.
    script_->expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus", PromptScript::click("Same Person"));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    finished_completed_.reset();
    QVERIFY(start({"b.txt", "c.txt"}));
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    QCOMPARE(script_->answered(), 4);
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"a", "b", "c"}));
}

void TestImportJobs::same_person_gives_every_spelling_the_corpus_code_data()
{
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the corpus spelling first")
        << QByteArray("[Nurse] first\n[nurse] second\n") << QStringLiteral("[Nurse] first\n[Nurse] second");
    QTest::newRow("another spelling first")
        << QByteArray("[nurse] first\n[Nurse] second\n") << QStringLiteral("[Nurse] first\n[Nurse] second");
}

void TestImportJobs::same_person_gives_every_spelling_the_corpus_code()
{
    QFETCH(QByteArray, incoming);
    QFETCH(QString, expected);
    add_text(window(), "ward", {"[Nurse] here already"});
    file("talk.txt", incoming);
    script_->expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus", PromptScript::click("Same Person"));
    add_through_the_menu({"talk.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    QCOMPARE(window().import_shared().corpus_text("talk"), expected);
    // One person, so one speaker: not a second one the user could neither scope nor rename.
    QCOMPARE(list_texts(window().listview_speaker_code), (QStringList{"No speaker assigned", "Nurse"}));
}

void TestImportJobs::duplicates_of_texts_the_same_import_added_data()
{
    // Files imported in one run, in order, as "name=content", into a corpus holding the
    // text "x" of "[A] old"; the prompts expected, as "title|button clicked", and the
    // statements the first of them show.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QStringList>("texts");
    const QString cancel = QStringLiteral("Duplicate Text|Cancel");
    QTest::newRow("a name differing only in case from an earlier file")
        << QStringList{"Talk.txt=[B] one", "TALK.txt=[C] two"} << QStringList{cancel}
        << QStringList{"A text named \u201CTalk\u201D already exists."} << QStringList{"x", "Talk"};
    QTest::newRow("the content of an earlier file")
        << QStringList{"one.txt=[B] same words", "two.txt=[B] same words"} << QStringList{cancel}
        << QStringList{"This transcript is identical to \u201Cone\u201D."} << QStringList{"x", "one"};
    QTest::newRow("the new content of a text the import replaced, not its old one")
        << QStringList{"X.txt=[A] new", "y.txt=[A] new", "z.txt=[A] old"}
        << QStringList{"Duplicate Text|Replace Existing", cancel, "Speaker Code Already in Corpus|Same Person"}
        << QStringList{"A text named \u201Cx\u201D already exists.", "This transcript is identical to \u201Cx\u201D."}
        << QStringList{"x", "z"};
    // The rows built while the file was read carry the name it was read under.
    QTest::newRow("an earlier file's name, imported under a new one")
        << QStringList{"Talk.txt=[B] one", "TALK.txt=[C] two"}
        << QStringList{"Duplicate Text|Import with Different Name", "Import Text|Second"}
        << QStringList{"A text named \u201CTalk\u201D already exists."} << QStringList{"x", "Talk", "Second"};
}

void TestImportJobs::duplicates_of_texts_the_same_import_added()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, reasons);
    QFETCH(QStringList, texts);
    add_text(window(), "x", {"[A] old"});
    QStringList names;
    for (const QString &entry : files) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        file(name, entry.section(QLatin1Char('='), 1).toUtf8() + "\n");
        names << name;
    }
    QStringList shown;
    for (const QString &prompt : prompts) {
        const QString title = prompt.section(QLatin1Char('|'), 0, 0);
        const QString answer = prompt.section(QLatin1Char('|'), 1);
        if (title == QLatin1String("Import Text")) {
            script_->expect("VeldranTextInputPrompt", title, PromptScript::type(answer, Qt::Key_Return));
            continue;
        }
        script_->expect(title == QLatin1String("Duplicate Text") ? "VeldranDuplicateTextPrompt"
                                                                 : "VeldranDecisionPrompt",
                        title, seen(shown, PromptScript::click(answer)));
    }
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start(names));
    wait_until_done();
    QCOMPARE(shown.size(), prompts.filter(QRegularExpression(QStringLiteral("^(?!Import Text\\|)"))).size());
    for (int at = 0; at < reasons.size(); ++at) {
        QVERIFY2(shown[at].contains(reasons[at]), qPrintable(shown[at]));
    }
    QCOMPARE(list_texts(window().listview_files_conc), texts);
    // Each text's rows are under its own name; a renamed file's under its new one.
    QCOMPARE(window().shared_state.combined_files_lines->file_names(), texts);
    for (const QString &prompt : prompts.filter(QRegularExpression(QStringLiteral("^Import Text\\|")))) {
        QCOMPARE(window().import_shared().corpus_text(prompt.section(QLatin1Char('|'), 1)),
                 files.last().section(QLatin1Char('='), 1));
    }
}

void TestImportJobs::an_import_waiting_on_a_question_is_copied_for_recovery()
{
    file("a.txt", "[A] one\n");
    file("b.txt", "[A] two\n");
    // Due at every turn of the event loop: the question about b's code waits long enough.
    ProjectArea &project = window().project_part().project_area();
    project.periodic_timer()->start(1);
    const auto copied_at = [&](int revision) {
        return !project.recovery_future().has_value() && project.last_recovery_revision() == revision;
    };
    bool copied_while_asked = false;
    script_->expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &) {
                            QVERIFY(window().shared_state.project_dirty);
                            // The user thinks it over; a crash now must not take a.txt with it.
                            const int asked_at = window().shared_state._project_revision;
                            QTest::qWait(50);
                            copied_while_asked = QTest::qWaitFor([&] { return copied_at(asked_at); }, 5000);
                        },
                        PromptScript::click("Same Person")));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"a.txt", "b.txt"}));
    wait_until_done();
    QVERIFY(copied_while_asked);
    // A copy of the whole import follows its end.
    QTRY_VERIFY(copied_at(window().shared_state._project_revision));
}

void TestImportJobs::speaker_figures_wait_for_the_import_to_end()
{
    file("a.txt", "[A] one\n");
    file("b.txt", "[A] two three\n");
    // Asked while b's code is in question, after a was committed: a build of the figures
    // for the corpus with a would be cancelled by b's commit.
    bool due_while_importing = true;
    bool figures_while_importing = true;
    script_->expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &) {
                            QCOMPARE(list_texts(window().listview_files_conc), QStringList{"a"});
                            due_while_importing =
                                window().transcript_part().transcript_area().speaker_figures_timer()->isActive() ||
                                window().transcript_part().transcript_area().speaker_figures_build_key();
                            figures_while_importing =
                                window().transcript_part().transcript_area().speaker_figures_key().has_value();
                        },
                        PromptScript::click("Same Person")));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"a.txt", "b.txt"}));
    wait_until_done();
    QVERIFY(!due_while_importing);
    QVERIFY(!figures_while_importing);
    // One build follows the import, for the corpus it left.
    QTRY_VERIFY(window().transcript_part().transcript_area().speaker_figures_key().has_value());
    QCOMPARE(window().transcript_part().transcript_area().speaker_figures_key()->first,
             window().shared_state._corpus_revision);
    QVERIFY2(window().speaker_code_tooltip(QStringLiteral("A")).contains(QStringLiteral("3")),
             qPrintable(window().speaker_code_tooltip(QStringLiteral("A"))));
}

void TestImportJobs::questions_of_one_import_share_the_scrim()
{
    // b, c and d each ask about the code a brought. From b's question to d's the scrim
    // stays up, and the one under d's dims the window as c's commit left it, c listed:
    // c's question was open long enough for the dimmed frame to be retaken.
    file("a.txt", "[A] one\n");
    file("b.txt", "[A] two\n");
    file("c.txt", "[A] three\n");
    file("d.txt", "[A] four\n");
    const auto scrim = [this] { return window().controls().veldran_modal_scrim.data(); };
    // Turns of the event loop that found the scrim down: the window bared between questions.
    int hidden_turns = 0;
    QTimer every_turn;
    every_turn.setInterval(0);
    connect(&every_turn, &QTimer::timeout, this, [&] { hidden_turns += scrim()->isHidden() ? 1 : 0; });
    std::optional<int> hidden_between;
    QString frame_problem = QStringLiteral("d's question not asked");
    QStringList listed_under_d;
    const QString title = QStringLiteral("Speaker Code Already in Corpus");
    script_->expect(
        DECISION, title,
        PromptScript::inspect([&](VeldranPopupWindow &) { every_turn.start(); }, PromptScript::click("Same Person")));
    script_->expect(
        DECISION, title,
        PromptScript::inspect([](VeldranPopupWindow &) { QTest::qWait(600); }, PromptScript::click("Same Person")));
    script_->expect(DECISION, title,
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &) {
                            every_turn.stop();
                            hidden_between = hidden_turns;
                            listed_under_d = list_texts(window().listview_files_conc);
                            // What shows against the window painted bare now, dimmed as the scrim dims it.
                            const auto frame = [this] {
                                window().repaint();
                                return static_cast<const QImage *>(window().backingStore()->paintDevice())->copy();
                            };
                            const QImage shown = frame();
                            const bool kept_frame = scrim()->paints_backdrop();
                            scrim()->hide();
                            QImage expected = frame();
                            scrim()->show();
                            QPainter painter(&expected);
                            painter.setRenderHint(QPainter::Antialiasing, true);
                            painter.setPen(Qt::NoPen);
                            painter.setBrush(scrim()->surface());
                            painter.drawPath(veldran::widgets::window_silhouette(
                                QRectF(scrim()->rect()), scrim()->top_radius(), scrim()->bottom_radius(), scrim()));
                            painter.end();
                            // Within the text list: the window's antialiased corners keep what was
                            // painted there before, a step of rounding off.
                            const QWidget *list = window().listview_files_conc;
                            const QRect area(list->mapTo(&window(), QPoint(0, 0)), list->size());
                            frame_problem = kept_frame ? veldran::test::first_pixel_difference(expected.copy(area),
                                                                                               shown.copy(area))
                                                       : QStringLiteral("the window shows through");
                        },
                        PromptScript::click("Same Person")));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"a.txt", "b.txt", "c.txt", "d.txt"}));
    wait_until_done();
    QCOMPARE(hidden_between, std::optional<int>(0));
    QCOMPARE(listed_under_d, (QStringList{"a", "b", "c"}));
    QVERIFY2(frame_problem.isEmpty(), qPrintable(frame_problem));
    // The import over, the window takes the pointer again.
    QVERIFY(scrim()->isHidden());
}

void TestImportJobs::one_file_shows_only_a_failure()
{
    file("latin.txt", "caf\xe9\n");
    QStringList shown;
    script_->expect(NOTICE, "Information", seen(shown, PromptScript::click("OK")));
    QVERIFY(start({"latin.txt"}));
    wait_until_done();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].contains("The file latin.txt could not be imported:\n" + ci::TXT_NOT_UTF8_MESSAGE));
    QCOMPARE(window().listview_files_conc->count(), 0);
}

void TestImportJobs::a_hostile_word_file_is_refused_soon()
{
    // One element of 200,000 attributes: read as it is, each would be compared with all
    // the others, for minutes, with Cancel unseen, and the text would then import. Its
    // refusal shows that the bound turned it away before the reader started.
    QByteArray attributes;
    for (int i = 0; i < 200000; ++i) {
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    }
    {
        veldran::ZipWriter writer(folder_->filePath(QStringLiteral("hostile.docx")));
        writer.add_entry(QStringLiteral("word/document.xml"),
                         "<w:document xmlns:w=\"" + veldran::text_processing::WORD_NAMESPACE.toUtf8() +
                             "\"><w:body><w:p><w:r" + attributes + "><w:t>x</w:t></w:r></w:p></w:body></w:document>");
        writer.close();
    }
    QStringList shown;
    script_->expect(NOTICE, "Information", seen(shown, PromptScript::click("OK")));
    const veldran::test::ResourceUse use;
    QVERIFY(start({"hostile.docx"}));
    wait_until_done();
    QVERIFY2(use.grew_less_than(128 * veldran::test::ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains("The file hostile.docx could not be imported:\n" +
                               veldran::text_processing::DOCX_INVALID_DATA_MESSAGE),
             qPrintable(shown[0]));
    QCOMPARE(window().listview_files_conc->count(), 0);
}

void TestImportJobs::unsupported_files_start_no_thread()
{
    file("c.rtf", "{\\rtf1}");
    file("Upper.TXT", "[A] x\n");
    file("Word.Docx", "not a zip");
    QStringList shown;
    script_->expect(SUMMARY, "Import Summary", seen(shown, PromptScript::click("OK")));
    ThreadCounter counter;
    FileImportJob *job = start({"c.rtf", "Upper.TXT", "Word.Docx"});
    job->installEventFilter(&counter);
    wait_until_done();
    // Only the accepted suffixes reach a worker, one each: a text whose lines pass the
    // questions unchanged is added with the rows built while it was read.
    QCOMPARE(counter.threads, 2);
    QCOMPARE(outcome_lines(finished_outcomes_), (QStringList{"c.rtf|skipped|unsupported file type", "Upper|imported|",
                                                             "Word.Docx|problem|The Word document could not be read"}));
}

void TestImportJobs::what_no_reader_can_take_is_told_at_once()
{
    // A pipe named like a transcript held its reader in open() until some program wrote
    // to it: Cancel showed "Cancelling" for good and closing the window waited on the
    // reader; a link to a device never ends. Each is told at its turn, and the import goes on.
    QVERIFY(::mkfifo(QFile::encodeName(folder_->filePath(QStringLiteral("pipe.txt"))).constData(), 0600) == 0);
    QVERIFY(::mkfifo(QFile::encodeName(folder_->filePath(QStringLiteral("pipe.docx"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder_->filePath(QStringLiteral("zero.txt"))));
    // A name that is not UTF-8 comes from a drop with stand-ins for its bytes.
    const QByteArray raw_name = QFile::encodeName(folder_->path()) + "/bad\xff.txt";
    const int made = ::open(raw_name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(made >= 0);
    ::close(made);
    // The folder's own removal cannot name it.
    const std::unique_ptr<const char, void (*)(const char *)> remove_bad_name(raw_name.constData(),
                                                                              [](const char *name) { ::unlink(name); });
    file("good.txt", "[A] words\n");
    QStringList shown;
    script_->expect(SUMMARY, "Import Summary", seen(shown, PromptScript::click("OK")));
    // As a drop of them on the files list starts it: the file dialog lists none of them.
    QVERIFY(start({"pipe.txt", "zero.txt", "pipe.docx", QString::fromUtf8("bad\xff.txt"), "good.txt"}));
    wait_until_done();
    QCOMPARE(
        outcome_lines(finished_outcomes_),
        (QStringList{"pipe.txt|problem|The file could not be read: Not a regular file",
                     "zero.txt|problem|The file could not be read: Not a regular file",
                     "pipe.docx|problem|The Word document could not be read",
                     "bad\uFFFD.txt|problem|The file could not be read: The file name holds bytes that are not UTF-8",
                     "good|imported|"}));
    QVERIFY(shown[0].contains("Imported: 1    Skipped: 0    Problems: 4"));
    QCOMPARE(list_texts(window().listview_files_conc), QStringList{"good"});
}

void TestImportJobs::the_next_file_is_read_during_a_question()
{
    file("open.txt", "opening words\n[S] more\n");
    file("two.txt", "[T] words\n");
    ThreadCounter counter;
    QPointer<FileImportJob> job;
    int threads_while_asked = 0;
    int running_while_asked = -1;
    script_->expect(DECISION, "Speaker Not Assigned", [&](VeldranPopupWindow &popup) {
        // The second file's reading starts and ends while the first file's question waits.
        QTRY_COMPARE(counter.threads, 2);
        QTRY_COMPARE(job->running_thread_count(), 0);
        threads_while_asked = counter.threads;
        running_while_asked = job->running_thread_count();
        QCOMPARE(job->position, 0);
        PromptScript::click("Import Anyway")(popup);
    });
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    job = start({"open.txt", "two.txt"});
    QVERIFY(job);
    job->installEventFilter(&counter);
    wait_until_done();
    QCOMPARE(threads_while_asked, 2);
    QCOMPARE(running_while_asked, 0);
    // Each file's reading, which builds its rows too: no file is read twice, and no rows
    // are built again for lines the question left as they were.
    QCOMPARE(counter.threads, 2);
    QCOMPARE(outcome_lines(finished_outcomes_), (QStringList{"open|imported|", "two|imported|"}));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"open", "two"}));
}

void TestImportJobs::the_files_after_a_question_are_read_during_it_data()
{
    // The files after the one asked about; "missing" names a file that is not there.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("large");
    QTest::addColumn<int>("read_while_asked");
    QStringList small;
    for (int index = 1; index <= FileImportJob::READ_AHEAD + 1; ++index) {
        small << (index == 3 ? QStringLiteral("missing.txt") : QStringLiteral("f%1.txt").arg(index));
    }
    // As many as are read ahead, one that cannot be read among them, and one after them,
    // read once the reading of one of them is taken.
    QTest::newRow("small files") << small << -1 << FileImportJob::READ_AHEAD;
    // A file past the first few whose size would take the files waiting over their
    // allowance waits for its turn, and so do the files after it.
    QStringList with_large;
    for (int index = 1; index <= FileImportJob::READ_AHEAD_ANY_SIZE + 2; ++index) {
        with_large << QStringLiteral("f%1.txt").arg(index);
    }
    QTest::newRow("a large file") << with_large << FileImportJob::READ_AHEAD_ANY_SIZE
                                  << FileImportJob::READ_AHEAD_ANY_SIZE;
}

void TestImportJobs::the_files_after_a_question_are_read_during_it()
{
    QFETCH(QStringList, names);
    QFETCH(int, large);
    QFETCH(int, read_while_asked);
    file("open.txt", "opening words\n[S] more\n");
    QStringList expected{"open|imported|"};
    for (int index = 0; index < names.size(); ++index) {
        const QString base = QFileInfo(names[index]).completeBaseName();
        if (index == large) {
            // Refused at once at its first byte, once its turn comes and it is read.
            file(names[index], "\xff" + QByteArray(static_cast<int>(FileImportJob::READ_AHEAD_BYTES), 'a'));
            expected << names[index] + QStringLiteral("|problem|");
        } else if (names[index] != QLatin1String("missing.txt")) {
            file(names[index], "[T" + QByteArray::number(index) + "] words\n");
            expected << base + QStringLiteral("|imported|");
        } else {
            expected << names[index] + QStringLiteral("|problem|The file could not be read: ");
        }
    }
    ThreadCounter counter;
    QPointer<FileImportJob> job;
    int threads_while_asked = 0;
    script_->expect(DECISION, "Speaker Not Assigned", [&](VeldranPopupWindow &popup) {
        QTRY_COMPARE(counter.threads, 1 + read_while_asked);
        QTRY_COMPARE(job->running_thread_count(), 0);
        // None more is started while the question waits.
        QTest::qWait(20);
        threads_while_asked = counter.threads;
        QCOMPARE(job->position, 0);
        PromptScript::click("Import Anyway")(popup);
    });
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    job = start(QStringList{"open.txt"} + names);
    QVERIFY(job);
    job->installEventFilter(&counter);
    wait_until_done();
    QCOMPARE(threads_while_asked, 1 + read_while_asked);
    QCOMPARE(counter.threads, 1 + names.size());
    const QStringList lines = outcome_lines(finished_outcomes_);
    QCOMPARE(lines.size(), expected.size());
    for (int index = 0; index < lines.size(); ++index) {
        QVERIFY2(lines[index].startsWith(expected[index]), qPrintable(lines[index] + " / " + expected[index]));
    }
}

// A double-click on a question's button: the next question opens under the pointer
// between the two presses, or the import's progress, beneath the question all along, is
// uncovered there; the second press, meant for the first question, must not answer the
// next one or cancel the import.
void TestImportJobs::a_double_click_answers_one_question_data()
{
    QTest::addColumn<bool>("on_the_progress");
    QTest::newRow("the second press on the next question") << false;
    QTest::newRow("the second press on the import's progress") << true;
}

void TestImportJobs::a_double_click_answers_one_question()
{
    QFETCH(bool, on_the_progress);
    add_text(window(), "a", {"[Old] first"});
    add_text(window(), "b", {"[Old] second"});
    file("a.txt", "[Old] new first\n");
    file("b.txt", "[New] second again\n");
    // Through the window system, as a user's presses come, at the times given.
    const auto press_and_release = [](VeldranPopupWindow &popup, const QString &text, int at) {
        QPushButton *button = PromptScript::button_of(popup, text);
        QVERIFY(button != nullptr);
        const QPoint local = button->mapTo(&popup, button->rect().center());
        const QPoint global = popup.mapToGlobal(local);
        qt_handleMouseEvent(popup.windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, at);
        qt_handleMouseEvent(popup.windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, at + 60);
    };
    script_->expect("VeldranDuplicateTextPrompt", "Duplicate Text",
                    [&](VeldranPopupWindow &popup) { press_and_release(popup, "Cancel", 100000); });
    script_->expect("VeldranDuplicateTextPrompt", "Duplicate Text", [&](VeldranPopupWindow &popup) {
        VeldranPopupWindow *progress = import_progress();
        QVERIFY(progress != nullptr);
        press_and_release(on_the_progress ? *progress : popup, "Cancel", 100150);
        QVERIFY(popup.isVisible());
        PromptScript::click("Replace Existing")(popup);
    });
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"a.txt", "b.txt"}));
    wait_until_done();
    QCOMPARE(*finished_completed_, true);
    QCOMPARE(outcome_lines(finished_outcomes_), (QStringList{"a.txt|skipped|cancelled", "b|imported|"}));
    QCOMPARE(window().import_shared().corpus_text("a"), QString("[Old] first"));
    QCOMPARE(window().import_shared().corpus_text("b"), QString("[New] second again"));
}

void TestImportJobs::records_hash_the_text_as_added()
{
    // The second file's lines change after they were read and hashed: its record must hold
    // the hash of the text as added, as the first file's does.
    file("as_read.txt", "[A] words as read\n");
    file("assigned.txt", "words of nobody\n");
    script_->expect(DECISION, "Speaker Not Assigned", PromptScript::click("Assign Speaker Code\u2026"));
    script_->expect("VeldranTextInputPrompt", "Assign Speaker Code", PromptScript::type("SPK", Qt::Key_Return));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"as_read.txt", "assigned.txt"}));
    wait_until_done();
    QCOMPARE(outcome_lines(finished_outcomes_), (QStringList{"as_read|imported|", "assigned|imported|"}));
    for (const QString name : {"as_read", "assigned"}) {
        const QStringList lines = window().import_shared().corpus_text(name).split(QLatin1Char('\n'));
        const veldran::window::ImportMetadataRecord *record = window().shared_state.import_metadata.get(name);
        QVERIFY(record != nullptr);
        QCOMPARE(QString::fromStdString(record->json()["content_sha256"].get<std::string>()),
                 Main::transcript_content_hash(lines));
    }
    QVERIFY(window().import_shared().corpus_text("assigned").contains("SPK"));
}

void TestImportJobs::a_copy_is_added_as_the_text_its_file_holds_data()
{
    // The two files' bytes, the prompts the second asks (title|button clicked), and its
    // lines as they are added.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("lines");
    const QStringList renamed{"Duplicate Text|Import with Different Name", "Import Text|"};
    QTest::newRow("a formatting problem and codes as the corpus writes them")
        << QByteArray("[A] one (laughs)\n[B] two (open\n")
        << renamed + QStringList{"Possible Formatting Error|Import Anyway", CODE_IN_CORPUS + "|Same Person",
                                 CODE_IN_CORPUS + "|Same Person"}
        << QStringList{"[A] one (laughs)", "[B] two (open"};
    // Its lines change on the way: the rows read with the first file are not the copy's.
    QTest::newRow("a code in two letter cases")
        << QByteArray("[Nurse] one\n[NURSE] two\n") << renamed + QStringList{CODE_IN_CORPUS + "|Same Person"}
        << QStringList{"[Nurse] one", "[Nurse] two"};
}

void TestImportJobs::a_copy_is_added_as_the_text_its_file_holds()
{
    // A file holding the very bytes of one before it is made from that one's reading: it
    // must still be added as its own text, under its name and date, with its own rows.
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, lines);
    const auto ticks = std::make_shared<std::atomic<int>>(0);
    window().shared_state._local_now = [ticks] { return fixed_now().addSecs(++*ticks); };
    file("one.txt", bytes);
    file("two.txt", bytes);
    if (prompts.contains("Possible Formatting Error|Import Anyway")) {
        script_->expect("FormattingErrorDialog", "Possible Formatting Error", PromptScript::click("Import Anyway"));
    }
    for (const QString &prompt : prompts) {
        const QString title = prompt.section(QLatin1Char('|'), 0, 0);
        const QString answer = prompt.section(QLatin1Char('|'), 1);
        if (title == QLatin1String("Import Text")) {
            script_->expect("VeldranTextInputPrompt", title, PromptScript::key(Qt::Key_Return));
        } else if (title == QLatin1String("Duplicate Text")) {
            script_->expect("VeldranDuplicateTextPrompt", title, PromptScript::click(answer));
        } else if (title == QLatin1String("Possible Formatting Error")) {
            script_->expect("FormattingErrorDialog", title, PromptScript::click(answer));
        } else {
            script_->expect(DECISION, title, PromptScript::click(answer));
        }
    }
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"one.txt", "two.txt"}));
    wait_until_done();
    QCOMPARE(outcome_lines(finished_outcomes_), (QStringList{"one|imported|", "two|imported|"}));
    std::vector<veldran::CorpusRow> added;
    const veldran::CorpusTable &corpus = *window().shared_state.combined_files_lines;
    for (size_t row = 0; row < corpus.row_count(); ++row) {
        if (corpus.file_name(row) == QLatin1String("two")) {
            added.push_back(corpus.row(row));
        }
    }
    QVERIFY(added == veldran::build_corpus_rows(QStringLiteral("two"), lines).rows());
    const auto field = [this](const QString &name, const char *key) {
        const veldran::window::ImportMetadataRecord *record = window().shared_state.import_metadata.get(name);
        return record != nullptr ? QString::fromStdString(record->json()[key].dump()) : QString();
    };
    QCOMPARE(field("two", "original_filename"), QStringLiteral("\"two.txt\""));
    QVERIFY(field("two", "imported_at") > field("one", "imported_at"));
    QCOMPARE(field("two", "content_sha256"), '"' + Main::transcript_content_hash(lines) + '"');
    QCOMPARE(field("two", "imported_with_formatting_errors"), field("one", "imported_with_formatting_errors"));
}

void TestImportJobs::each_kind_of_question_is_asked_again_in_the_window_first_asked_in()
{
    // Re-importing versions of a text asks each of its questions again for every file: a
    // kind asked before comes up in the window it came up in then, not in a window built
    // anew, which was most of what thousands of such questions cost.
    add_text(window(), "x", {"[A] old"});
    QStringList paths;
    for (const QString folder : {"first", "second", "third"}) {
        QVERIFY(QDir(folder_->path()).mkpath(folder));
        paths << file(folder + QStringLiteral("/a.txt"), "before any code\n[A] hi (open\n");
    }
    QHash<QString, QPointer<VeldranPopupWindow>> first_windows;
    QStringList asked_anew;
    const auto noted = [&](PromptScript::Answer answer) {
        return PromptScript::inspect(
            [&](VeldranPopupWindow &popup) {
                const QString title = popup.title_label->text();
                if (!first_windows.contains(title)) {
                    first_windows.insert(title, &popup);
                } else if (first_windows.value(title) != &popup) {
                    asked_anew << title;
                }
            },
            std::move(answer));
    };
    const auto code_questions = [&](int count) {
        for (int i = 0; i < count; ++i) {
            script_->expect(DECISION, CODE_IN_CORPUS, noted(PromptScript::click("Same Person")));
        }
    };
    for (const QString &renamed : {QString(), QStringLiteral("a2"), QStringLiteral("a3")}) {
        if (!renamed.isEmpty()) {
            script_->expect("VeldranDuplicateTextPrompt", "Duplicate Text",
                            noted(PromptScript::click("Import with Different Name")));
            script_->expect("VeldranTextInputPrompt", "Import Text",
                            noted(PromptScript::type(renamed, Qt::Key_Return)));
        }
        script_->expect("FormattingErrorDialog", "Possible Formatting Error",
                        noted(PromptScript::click("Import Anyway")));
        script_->expect(DECISION, "Speaker Not Assigned", noted(PromptScript::click("Assign Speaker Code\u2026")));
        script_->expect("VeldranTextInputPrompt", "Assign Speaker Code",
                        noted(PromptScript::type("Q", Qt::Key_Return)));
        // The code given to the first file's opening is in the corpus for the next ones.
        code_questions(renamed.isEmpty() ? 1 : 2);
    }
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(window().start_file_import(paths));
    QVERIFY(watch_running_job());
    wait_until_done();
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"x", "a", "a2", "a3"}));
    QCOMPARE(asked_anew, QStringList());
    QCOMPARE(first_windows.size(), 6);
    for (auto first = first_windows.cbegin(); first != first_windows.cend(); ++first) {
        QVERIFY2(!first.value().isNull(), qPrintable(first.key()));
    }
}

void TestImportJobs::formatting_flags_follow_the_review()
{
    file("fixed.txt", "[A unclosed\n");
    file("kept.txt", "[K] fine\n[B unclosed\n");
    // The first text is mended in the review, the second imported as it is.
    script_->expect("FormattingErrorDialog", "Possible Formatting Error", PromptScript::click("Review and Fix"));
    script_->expect("TranscriptReviewDialog", QString::fromUtf8("Review Transcript \u2014 fixed"),
                    [](VeldranPopupWindow &popup) {
                        auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
                        QVERIFY(review != nullptr);
                        review->editor->setPlainText(QStringLiteral("[A] closed"));
                        // Apply checks the text itself; the Check button would show a notice of its own.
                        review->apply_changes();
                    });
    script_->expect("FormattingErrorDialog", "Possible Formatting Error", PromptScript::click("Import Anyway"));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    QVERIFY(start({"fixed.txt", "kept.txt"}));
    wait_until_done();
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"fixed", "kept"}));
    const veldran::ordered_json &fixed = window().shared_state.import_metadata.get("fixed")->json();
    QVERIFY(fixed["corrected_in_veldran"].get<bool>());
    QVERIFY(!fixed["imported_with_formatting_errors"].get<bool>());
    QCOMPARE(window().import_shared().corpus_text("fixed"), QStringLiteral("[A] closed"));
    const veldran::ordered_json &kept = window().shared_state.import_metadata.get("kept")->json();
    QVERIFY(!kept["corrected_in_veldran"].get<bool>());
    QVERIFY(kept["imported_with_formatting_errors"].get<bool>());
}

void TestImportJobs::cancel_in_each_stage_data()
{
    // Four files; "open.txt" has text before its first code, so its speaker prompt opens.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("corpus");

    QTest::newRow("preparing the first file")
        << QStringList{"one.txt", "two.txt", "three.txt", "four.txt"} << "preparing"
        << QStringList{"one.txt|skipped|cancelled", "two.txt|skipped|cancelled", "three.txt|skipped|cancelled",
                       "four.txt|skipped|cancelled"}
        << QStringList{};
    QTest::newRow("a prompt of the first file open")
        << QStringList{"open.txt", "two.txt"} << "prompt"
        << QStringList{"open.txt|skipped|cancelled", "two.txt|skipped|cancelled"} << QStringList{};
    QTest::newRow("after the last prompt of the third file")
        << QStringList{"one.txt", "two.txt", "open.txt", "four.txt"} << "after prompt"
        << QStringList{"one|imported|", "two|imported|", "open.txt|skipped|cancelled", "four.txt|skipped|cancelled"}
        << QStringList{"one", "two"};
    QTest::newRow("the rows of the third file")
        << QStringList{"one.txt", "two.txt", "open.txt", "four.txt"} << "rows"
        << QStringList{"one|imported|", "two|imported|", "open.txt|skipped|cancelled", "four.txt|skipped|cancelled"}
        << QStringList{"one", "two"};
    QTest::newRow("between files") << QStringList{"x.rtf", "one.txt"} << "between"
                                   << QStringList{"x.rtf|skipped|unsupported file type", "one.txt|skipped|cancelled"}
                                   << QStringList{};
}

void TestImportJobs::cancel_in_each_stage()
{
    QFETCH(QStringList, files);
    QFETCH(QString, stage);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, corpus);

    for (const QString name : {"one.txt", "two.txt", "three.txt", "four.txt"}) {
        file(name, "[" + name.toUtf8() + "] words\n");
    }
    file("open.txt", "opening words\n[S] more\n");
    file("x.rtf", "{}");

    QPointer<FileImportJob> job;
    const PromptScript::Answer answer_then_cancel = [&job](VeldranPopupWindow &popup) {
        PromptScript::type("SPK", Qt::Key_Return)(popup);
        QTimer::singleShot(0, job, [&job] { job->cancel(); });
    };
    std::vector<QString> stages;
    const PromptScript::Answer cancel_while_open = [this, &job, &stages](VeldranPopupWindow &popup) {
        // The job finishes in a local loop while the prompt is open, as when the user
        // presses Cancel on the progress popup; deferred deletions run there too.
        stages.push_back(window().services_part().services_area().direct_operation()->key + " " +
                         window().services_part().services_area().direct_operation()->stage);
        job->cancel();
        stages.push_back(window().services_part().services_area().direct_operation()->key + " " +
                         window().services_part().services_area().direct_operation()->stage);
        QTest::qWait(50);
        PromptScript::click("Import Anyway")(popup);
    };
    if (stage == QLatin1String("prompt")) {
        script_->expect(DECISION, "Speaker Not Assigned", cancel_while_open);
    } else if (stage == QLatin1String("rows")) {
        // A code assigned changes the lines: their rows are built after the question.
        script_->expect(DECISION, "Speaker Not Assigned", PromptScript::click("Assign Speaker Code\u2026"));
        script_->expect("VeldranTextInputPrompt", "Assign Speaker Code", answer_then_cancel);
    } else if (stage == QLatin1String("after prompt")) {
        script_->expect(DECISION, "Speaker Not Assigned", [&job](VeldranPopupWindow &popup) {
            job->cancel();
            PromptScript::click("Import Anyway")(popup);
        });
    }
    job = start(files);
    QVERIFY(job);
    if (stage == QLatin1String("preparing") || stage == QLatin1String("between")) {
        QTimer::singleShot(0, job, [&job] { job->cancel(); });
    }
    wait_until_done();
    QCOMPARE(*finished_completed_, false);
    QCOMPARE(outcome_lines(finished_outcomes_), expected);
    QCOMPARE(list_texts(window().listview_files_conc), corpus);
    QCOMPARE(toasts_.filter(CANCELLED), QStringList{QStringLiteral("6000 ") + CANCELLED});
    const veldran::ordered_json &record = window().services_part().services_area().performance_history().back();
    QVERIFY(!record["success"].get<bool>());
    QCOMPARE(record["result_count"].get<double>(), double(corpus.size()));
    QVERIFY(job.isNull());
    // The crash diagnostics saw the import's stages and its end.
    if (stage == QLatin1String("prompt")) {
        QCOMPARE(stages, (std::vector<QString>{"import processing", "import cancelling"}));
    }
    QVERIFY(!window().services_part().services_area().direct_operation());
    QCOMPARE(window().services_part().services_area().last_diagnostic_action(), QStringLiteral("import"));
}

void TestImportJobs::shutdown_is_silent_and_waits()
{
    QByteArray big;
    for (int i = 0; i < 200000; ++i) {
        big += "[S] a line of words to read and check\n";
    }
    file("big.txt", big);
    file("after.txt", "[A] x\n");
    QPointer<FileImportJob> job = start({"big.txt", "after.txt"});
    QVERIFY(job);
    QTRY_VERIFY(job->running_thread_count() > 0);
    job->shutdown();
    QVERIFY(window().import_part().import_area().file_import_job().isNull());
    for (const QThread *thread : job->findChildren<QThread *>()) {
        QVERIFY(!thread->isRunning());
    }
    QCOMPARE(*finished_completed_, false);
    QVERIFY(toasts_.filter(CANCELLED).isEmpty());
    // Pressing Cancel or cancelling again changes nothing.
    job->cancel();
    QTRY_VERIFY(job.isNull());
    QCOMPARE(outcome_lines(finished_outcomes_).size(), 2);
    QVERIFY(!window().services_shared().heavy_operation_is_active("import"));
}

namespace {

// Starts no file while held: the import is still running whatever the command around it
// waits for, however fast this machine reads.
class HeldImportJob : public FileImportJob {
public:
    HeldImportJob(Main *window, QStringList names, VeldranExportProgressPopup *popup, const bool &held)
        : FileImportJob(window, std::move(names), popup), held_(held)
    {
    }

protected:
    void _start_next_file() override
    {
        if (held_) {
            QTimer::singleShot(10, this, &HeldImportJob::_start_next_file);
            return;
        }
        FileImportJob::_start_next_file();
    }

private:
    const bool &held_;
};

class HeldImportWindow : public Main {
public:
    bool held = true;

    FileImportJob *new_file_import_job(const QStringList &files, VeldranExportProgressPopup *popup) override
    {
        return new HeldImportJob(this, files, popup, held);
    }
};

}  // namespace

void TestImportJobs::a_new_or_opened_project_stops_the_import_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("File > New") << "new" << QStringList{};
    QTest::newRow("File > Open") << "open" << QStringList{"kept"};
}

// The files still to come belong to the project the import was started in: none of them
// may turn up in the one the user starts or opens meanwhile.
void TestImportJobs::a_new_or_opened_project_stops_the_import()
{
    QFETCH(QString, command);
    QFETCH(QStringList, texts);
    close_window();
    auto held_window = std::make_unique<HeldImportWindow>();
    HeldImportWindow &held = *held_window;
    open_window(std::move(held_window));
    add_text(window(), "kept", {"[K] kept words"});
    const QString other = folder_->filePath(QStringLiteral("other.veldran"));
    QVERIFY(window().project_part().start_manual_save(other));
    QTRY_VERIFY_WITH_TIMEOUT(!window().project_part().project_area().save_future(), 20000);
    window().mark_project_dirty();

    file("first.txt", "[S] a line of words to read and check\n");
    file("after.txt", "[A] x\n");
    add_through_the_menu({"first.txt", "after.txt"});
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!window().import_part().import_area().file_import_job().isNull());

    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
    if (command == QLatin1String("new")) {
        window().actionNew->trigger();
    } else {
        QVERIFY(answer_file_dialog(other, [this] { window().actionOpen->trigger(); }));
    }
    // An import the command left running would now add its files to this project.
    held.held = false;
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    wait_until_done();
    QCOMPARE(*finished_completed_, false);
    QTest::qWait(50);
    QCOMPARE(list_texts(window().listview_files_conc), texts);
    QCOMPARE(window().shared_state.combined_files_lines->file_names(), texts);
}

void TestImportJobs::starting_respects_the_slot()
{
    file("a.txt", "[A] x\n");
    QVERIFY(!window().start_file_import({}));
    QVERIFY(toasts_.isEmpty());

    // Another heavy operation holds the slot: the import waits with its files.
    QVERIFY(window().request_heavy_operation("concordance", "Dududividur search", [] { return true; }));
    QVERIFY(window().start_file_import({folder_->filePath("a.txt")}));
    QVERIFY(window().import_part().import_area().file_import_job().isNull());
    QVERIFY(window().services_shared().heavy_operation_is_queued("import"));
    window().services_shared().finish_heavy_operation("concordance");
    QTRY_VERIFY(!window().import_part().import_area().file_import_job().isNull());
    auto *job = qobject_cast<FileImportJob *>(window().import_part().import_area().file_import_job().data());
    connect(job, &FileImportJob::finished, this,
            [this](bool completed, const std::vector<ci::ImportOutcome> &outcomes) {
                finished_completed_ = completed;
                finished_outcomes_ = outcomes;
            });
    // While it runs, another start is refused with a toast.
    toasts_.clear();
    QVERIFY(!window().start_file_import({folder_->filePath("a.txt")}));
    QCOMPARE(toasts_, QStringList{"3000 A file import is already in progress."});
    QVERIFY(!window().start_pasted_import());
    QCOMPARE(toasts_.last(), QStringLiteral("3000 An import is already in progress."));
    wait_until_done();
    QCOMPARE(outcome_lines(finished_outcomes_), QStringList{"a|imported|"});
    QVERIFY(!window().services_shared().heavy_operation_is_active("import"));
}

void TestImportJobs::a_starter_that_fails_frees_the_slot()
{
    QStringList notices;
    script_->expect(NOTICE, "Information", seen(notices, PromptScript::click("OK")));
    QVERIFY(window().request_heavy_operation("import", "File import", [] { return true; }));
    const bool started = window().import_part().import_area().run_claimed_starter(
        "File import", []() -> bool { throw std::runtime_error("no memory for the popup"); });
    QVERIFY(!started);
    QVERIFY(!window().services_shared().heavy_operation_is_active("import"));
    QVERIFY(window().import_part().import_area().file_import_job().isNull());
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].contains("VELDRAN could not start File import.\n\nno memory for the popup"),
             qPrintable(notices[0]));
}

void TestImportJobs::pasted_import_checks_data()
{
    // The corpus holds "Interview". Answers are the notices expected.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice");  // empty when the import starts
    QTest::addColumn<QString>("field_after");
    QTest::addColumn<QString>("focus");  // "name", "editor" or ""

    QTest::newRow("empty name and text ask for the name")
        << ""
        << ""
        << "Please insert a name for this text file before importing it."
        << ""
        << "name";
    QTest::newRow("blank name counts as empty") << "   "
                                                << "x"
                                                << "Please insert a name for this text file before importing it."
                                                << "   "
                                                << "name";
    QTest::newRow("the name is normalised before the text check") << "Interview 3.txt "
                                                                  << " \n\t"
                                                                  << "Please paste some text before importing the file."
                                                                  << "Interview 3"
                                                                  << "editor";
    QTest::newRow("a reserved name keeps the field") << "CON"
                                                     << "x"
                                                     << "That name is reserved by Windows. Please choose another name."
                                                     << "CON"
                                                     << "name";
    QTest::newRow("an extension alone gives the name rule's text") << ".txt"
                                                                   << "x"
                                                                   << "Please enter a text-file name."
                                                                   << ".txt"
                                                                   << "name";
    QTest::newRow("a name in the corpus in another case")
        << "INTERVIEW"
        << "x"
        << "A text file named \"Interview\" already exists in the corpus. Please choose a different name."
        << "INTERVIEW"
        << "name";
    QTest::newRow("decomposed input is composed") << "Cafe\u0301"
                                                  << "[A] x"
                                                  << ""
                                                  << "Caf\u00E9"
                                                  << "";
    QTest::newRow("no-break spaces are kept") << "French"
                                              << "[A] oui\u00A0! \u00AB\u00A0bon\u00A0\u00BB"
                                              << ""
                                              << "French"
                                              << "";
}

void TestImportJobs::pasted_import_checks()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, notice);
    QFETCH(QString, field_after);
    QFETCH(QString, focus);

    add_text(window(), "Interview", {"[I] x"});
    window().lineEdit_FileName->setText(name);
    window().plainTextEdit->setPlainText(text);
    QStringList shown;
    if (!notice.isEmpty()) {
        script_->expect(NOTICE, "Information", seen(shown, PromptScript::click("OK")));
    }
    const bool started = window().start_pasted_import();
    QCOMPARE(started, notice.isEmpty());
    QCOMPARE(window().lineEdit_FileName->text(), field_after);
    if (!notice.isEmpty()) {
        QVERIFY2(shown[0].contains(notice), qPrintable(shown[0]));
        QWidget *expected_focus = focus == QLatin1String("name") ? static_cast<QWidget *>(window().lineEdit_FileName)
                                                                 : window().plainTextEdit;
        QCOMPARE(window().focusWidget(), expected_focus);
        return;
    }
    QVERIFY(!window().import_part().import_area().file_import_job().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(window().findChildren<FileImportJob *>().isEmpty(), 20000);
    QCOMPARE(window().import_shared().corpus_text(field_after), text);
    // The inputs keep their text after the import.
    QCOMPARE(exact_plain_text(*window().plainTextEdit->document()), text);
}

void TestImportJobs::pasted_import_times_the_footer()
{
    auto *label = new QLabel(window_.get());
    window().import_part().import_area().page().calm_import_time_label = label;
    window().lineEdit_FileName->setText("Talk");
    window().plainTextEdit->setPlainText("[A] words");
    QVERIFY(window().start_pasted_import());
    QTRY_VERIFY_WITH_TIMEOUT(window().findChildren<FileImportJob *>().isEmpty(), 20000);
    QVERIFY(window().import_part().import_area().last_elapsed_seconds().has_value());
    QCOMPARE(window().import_part().import_area().last_phase_times().size(), size_t(1));
    QCOMPARE(*window().import_part().import_area().last_phase_times().get("Background import"),
             *window().import_part().import_area().last_elapsed_seconds());
    QVERIFY(label->text().startsWith("Time: Paste \u2014 \u00B7 Import "));
    QVERIFY(label->text().contains(" \u00B7 Slowest: Background import "));
    QVERIFY(label->toolTip().startsWith("Import processing breakdown (dialog time excluded):\nBackground import: "));

    // A cancelled pasted import leaves the footer as it was.
    const QString before = label->text();
    window().lineEdit_FileName->setText("Other");
    QVERIFY(window().start_pasted_import());
    qobject_cast<FileImportJob *>(window().import_part().import_area().file_import_job().data())->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(window().findChildren<FileImportJob *>().isEmpty(), 20000);
    QCOMPARE(label->text(), before);
    QVERIFY(!window().services_part().services_area().import_timing_active());

    // Clearing forgets the timings.
    window().import_part().import_area().record_paste_time(-1.0);
    QCOMPARE(label->text(), QStringLiteral("Time: Paste 0.00 s \u00B7 Import \u2014"));
    QCOMPARE(label->toolTip(), QString());
    window().import_part().import_area().clear_imported_text();
    QCOMPARE(label->text(), QStringLiteral("Time: Paste \u2014 \u00B7 Import \u2014"));
    QCOMPARE(window().plainTextEdit->toPlainText(), QString());
}

void TestImportJobs::a_large_file_moves_the_percentage_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one large file") << QStringList{"large.txt"};
    QTest::newRow("a small file, then a large one") << QStringList{"small.txt", "large.txt"};
    QTest::newRow("a large file, then a small one") << QStringList{"large.txt", "small.txt"};
}

void TestImportJobs::a_large_file_moves_the_percentage()
{
    QFETCH(QStringList, names);
    // The large file's first code is in the corpus already, so once the file is read the
    // import asks about it and waits inside the file for as long as the user takes: what
    // the popup shows meanwhile does not depend on how fast the machine reads.
    file("earlier.txt", "[A] said before\n");
    QVERIFY(start({"earlier.txt"}));
    wait_until_done();
    QByteArray large;
    for (int line = 0; line < 80000; ++line) {
        large += "[A] a line of a long interview (laughs) and a [B] second speaker answering it\n";
    }
    file("large.txt", large);
    file("small.txt", "[C] short\n");
    const int total = static_cast<int>(names.size());
    const int large_position = static_cast<int>(names.indexOf("large.txt"));
    const double large_start = std::round(1000.0 * large_position / total) / 10.0;
    // What the popup shows, with the file the job is on, as the user would watch it.
    struct Reading {
        int position;
        QString text;
    };
    std::vector<Reading> readings;
    bool moved_while_asked = false;
    expect_code_question([&](VeldranExportProgressPopup &progress) {
        QTRY_VERIFY_WITH_TIMEOUT(progress.percentageText().chopped(1).toDouble() > large_start, 10000);
        moved_while_asked = true;
        // Read while the question holds the job inside the large file: the rest of the file
        // may go by between two of the watch's readings.
        const auto *running =
            qobject_cast<FileImportJob *>(window().import_part().import_area().file_import_job().data());
        QVERIFY(running != nullptr);
        readings.push_back({running->position, progress.percentageText()});
    });
    if (names.size() > 1) {
        script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    }
    QPointer<FileImportJob> job = start(names);
    QVERIFY(job);
    QCOMPARE(job->total, total);

    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!job.isNull() && !job->is_finished() && !job->progress_dialog.isNull() && job->position < total) {
            readings.push_back({job->position, job->progress_dialog->percentageText()});
        }
    });
    watch.start(5);
    wait_until_done();
    watch.stop();
    QVERIFY(moved_while_asked);
    QCOMPARE(outcome_lines(finished_outcomes_).filter("|imported|").size(), names.size());

    bool moved_within_the_large_file = false;
    double last = 0.0;
    for (const Reading &reading : readings) {
        const QString where = QStringLiteral("%1 on file %2").arg(reading.text).arg(reading.position);
        QVERIFY2(QRegularExpression("^\\d{1,3}\\.\\d%$").match(reading.text).hasMatch(), qPrintable(where));
        const double shown = reading.text.chopped(1).toDouble();
        // Inside the current file's step: from where the files before it ended, short of
        // where it ends; and never back.
        const double step_start = std::round(1000.0 * reading.position / total) / 10.0;
        const double step_end = std::round(1000.0 * (reading.position + 1) / total) / 10.0;
        QVERIFY2(shown >= step_start && shown < step_end, qPrintable(where));
        QVERIFY2(shown >= last, qPrintable(where));
        last = shown;
        moved_within_the_large_file =
            moved_within_the_large_file || (reading.position == large_position && shown > step_start);
    }
    QVERIFY2(moved_within_the_large_file, qPrintable(QStringLiteral("%1 readings").arg(readings.size())));
}

void TestImportJobs::the_progress_bar_wears_the_accent_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

void TestImportJobs::the_progress_bar_wears_the_accent()
{
    QFETCH(QString, mode);
    window().appearance_part().appearance_area().select_standard_appearance(mode);
    // A dozen transcripts; the seventh opens without a speaker, so the import stops there
    // with its bar half full.
    QStringList names;
    for (int index = 0; index < 12; ++index) {
        const QString name = QStringLiteral("t%1.txt").arg(index, 2, 10, QLatin1Char('0'));
        file(name,
             index == 6 ? QByteArray("words of nobody\n[S] more\n") : "[S" + QByteArray::number(index) + "] words\n");
        names << name;
    }
    // Read while the question waits, the import's popup shown behind it.
    std::optional<int> shown_value;
    QColor chunk;
    QColor track;
    script_->expect(DECISION, "Speaker Not Assigned", [&](VeldranPopupWindow &popup) {
        auto *job = qobject_cast<FileImportJob *>(window().import_part().import_area().file_import_job().data());
        if (job != nullptr && !job->progress_dialog.isNull() && job->progress_dialog->isVisible()) {
            shown_value = job->progress_dialog->value();
            const QImage bar = job->progress_dialog->progress_bar->grab().toImage();
            chunk = bar.pixelColor(bar.width() / 4, bar.height() / 2);
            track = bar.pixelColor(bar.width() * 3 / 4, bar.height() / 2);
        }
        PromptScript::click("Import Anyway")(popup);
    });
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));

    QVERIFY(start(names));
    wait_until_done();
    QCOMPARE(list_texts(window().listview_files_conc).size(), 12);

    QVERIFY(shown_value.has_value());
    QCOMPARE(*shown_value, 6);
    QCOMPARE(chunk.name(), window().accent_colors().base.name());
    QCOMPARE(track.name(), QColor(VeldranPopupWindow::appearance_roles(window()).field).name());
}

void TestImportJobs::questions_leave_the_progress_in_view()
{
    // b asks about the code a brought, with the progress of the import still up.
    file("a.txt", "[A] one\n");
    file("b.txt", "[A] two\n");
    const QRect available = window().screen()->availableGeometry();
    QRect question;
    QRect progress;
    QRect cancel;
    bool cancel_shown = false;
    script_->expect(DECISION, CODE_IN_CORPUS,
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            VeldranExportProgressPopup *shown = import_progress();
                            QVERIFY(shown != nullptr && shown->isVisible());
                            question = popup.frameGeometry();
                            progress = shown->frameGeometry();
                            QPushButton *button = shown->cancel_button;
                            cancel_shown = button->isVisible() && button->isEnabled();
                            cancel = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
                        },
                        PromptScript::click("Same Person")));
    // The progress gone, a question is centred on the window as ever.
    QPoint summary_at;
    QPoint centred;
    script_->expect(SUMMARY, "Import Summary",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            summary_at = popup.pos();
                            centred = ServicesArea::dialog_position(window().frameGeometry(), popup.size(), available);
                        },
                        PromptScript::click("OK")));
    add_through_the_menu({"a.txt", "b.txt"});
    wait_until_done();
    QVERIFY2(!question.intersects(progress), qPrintable(QStringLiteral("question %1,%2 %3x%4, progress %5,%6 %7x%8")
                                                            .arg(question.x())
                                                            .arg(question.y())
                                                            .arg(question.width())
                                                            .arg(question.height())
                                                            .arg(progress.x())
                                                            .arg(progress.y())
                                                            .arg(progress.width())
                                                            .arg(progress.height())));
    // Wider than the offscreen screen, the question keeps to its left edge as ever; its
    // height fits the screen beside the progress.
    QVERIFY(question.top() >= available.top() && question.bottom() <= available.bottom());
    QVERIFY(cancel_shown);
    QVERIFY(available.contains(cancel));
    QVERIFY(!cancel.intersects(question));
    QCOMPARE(summary_at, centred);
}

// The question open when Cancel is clicked goes with the cancel: no answer is asked for
// a file that will not be added, and nothing more is asked.
void TestImportJobs::cancel_clicked_during_a_question_asks_no_more()
{
    // b brings both codes a did, so it asks twice; c waits behind it.
    file("a.txt", "[A] one\n[B] two\n");
    file("b.txt", "[A] three\n[B] four\n");
    file("c.txt", "[C] five\n");
    QStringList asked;
    bool closed_by_the_cancel = false;
    script_->expect(DECISION, CODE_IN_CORPUS, seen(asked, [&](VeldranPopupWindow &popup) {
                        QPushButton *cancel = import_progress()->cancel_button;
                        QTest::mouseClick(cancel, Qt::LeftButton);
                        closed_by_the_cancel = popup.is_finished() && !popup.isVisible();
                    }));
    add_through_the_menu({"a.txt", "b.txt", "c.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QVERIFY(closed_by_the_cancel);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QStringLiteral("\u201CA\u201D appears in the incoming text \u201Cb\u201D")),
             qPrintable(asked[0]));
    QCOMPARE(*finished_completed_, false);
    QCOMPARE(outcome_lines(finished_outcomes_),
             (QStringList{"a|imported|", "b.txt|skipped|cancelled", "c.txt|skipped|cancelled"}));
    QCOMPARE(list_texts(window().listview_files_conc), QStringList{"a"});
    QCOMPARE(toasts_.filter(CANCELLED), QStringList{QStringLiteral("6000 ") + CANCELLED});
}

// Escape on a question answers it as its Cancel Import does, skipping that file: Escape in
// the window, which cancels the whole import while no question waits, took the key from
// the question, which then stayed open.
void TestImportJobs::escape_on_a_question_skips_its_file()
{
    file("a.txt", "[A] one\n");
    file("b.txt", "[A] two\n");
    file("c.txt", "[C] three\n");
    script_->expect(DECISION, CODE_IN_CORPUS, [](VeldranPopupWindow &popup) {
        popup.activateWindow();
        QTRY_VERIFY(popup.isActiveWindow());
        PromptScript::key(Qt::Key_Escape)(popup);
    });
    script_->expect(SUMMARY, "Import Summary", PromptScript::key(Qt::Key_Escape));
    add_through_the_menu({"a.txt", "b.txt", "c.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QCOMPARE(outcome_lines(finished_outcomes_),
             (QStringList{"a|imported|", "b.txt|skipped|speaker identity not confirmed", "c|imported|"}));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"a", "c"}));
}

void TestImportJobs::the_window_shows_every_text_added_when_the_import_ends_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("completed, at its summary") << false << QStringList{"a", "b", "c"};
    QTest::newRow("cancelled at the last question, at its notice") << true << QStringList{"a", "b"};
}

// The texts of one import come faster than the window's views follow them; what the user
// reads at the summary, or at the notice of a cancel, shows every text that was added.
void TestImportJobs::the_window_shows_every_text_added_when_the_import_ends()
{
    QFETCH(bool, cancel);
    QFETCH(QStringList, texts);
    file("a.txt", "[A] one\n");
    file("b.txt", "[B] two\n");
    file("c.txt", "[A] three\n");
    struct Shown {
        QString scope;
        QStringList texts;
        QStringList speakers;
        // The texts found where the list shows each row, in the rows' order.
        QStringList placed;
    };
    std::optional<Shown> shown;
    QListWidget *files = window().listview_files_conc;
    const auto placed_texts = [files] {
        QStringList placed;
        for (int row = 0; row < files->count(); ++row) {
            const QRect place = files->visualItemRect(files->item(row));
            const QListWidgetItem *found = place.isValid() ? files->itemAt(place.center()) : nullptr;
            placed << (found != nullptr ? found->text() : QStringLiteral("(row %1 not shown)").arg(row));
        }
        return placed;
    };
    const auto read_window = [this, &shown, files, placed_texts] {
        shown = Shown{window().controls().field_search_scope->toolTip(), list_texts(files),
                      list_texts(window().listview_speaker_code), placed_texts()};
    };
    script_->expect(DECISION, CODE_IN_CORPUS, [&](VeldranPopupWindow &popup) {
        if (cancel) {
            QTest::mouseClick(import_progress()->cancel_button, Qt::LeftButton);
        } else {
            PromptScript::click("Same Person")(popup);
        }
    });
    if (cancel) {
        window_->services_part()._toast_observer = [read_window](const QString &, int) { read_window(); };
    } else {
        script_->expect(SUMMARY, "Import Summary", [read_window](VeldranPopupWindow &popup) {
            read_window();
            PromptScript::click("OK")(popup);
        });
    }
    add_through_the_menu({"a.txt", "b.txt", "c.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QCOMPARE(*finished_completed_, !cancel);
    QVERIFY(shown.has_value());
    QCOMPARE(shown->texts, texts);
    QCOMPARE(shown->speakers, (QStringList{"No speaker assigned", "A", "B"}));
    QCOMPARE(shown->scope, QStringLiteral("Next search text files:\n") + texts.join(QLatin1Char('\n')));
    QCOMPARE(shown->placed, texts);
    // The last text added is there to be clicked.
    QTest::qWait(50);
    QCOMPARE(placed_texts(), texts);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier,
                      files->visualItemRect(files->item(files->count() - 1)).center());
    QVERIFY(files->currentItem() != nullptr);
    QCOMPARE(files->currentItem()->text(), texts.last());
}

void TestImportJobs::expect_code_question(const std::function<void(VeldranExportProgressPopup &)> &look)
{
    script_->expect(DECISION, CODE_IN_CORPUS,
                    PromptScript::inspect(
                        [this, look](VeldranPopupWindow &) {
                            VeldranExportProgressPopup *progress = import_progress();
                            QVERIFY(progress != nullptr);
                            look(*progress);
                        },
                        PromptScript::click("Same Person")));
}

void TestImportJobs::look_at_the_status_of(const QString &name,
                                           const std::function<void(VeldranExportProgressPopup &)> &look)
{
    file("a.txt", "[A] one\n");
    file(name, "[A] two\n");
    bool looked = false;
    expect_code_question([&](VeldranExportProgressPopup &progress) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        look(progress);
        looked = true;
    });
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    add_through_the_menu({"a.txt", name});
    wait_until_done();
    QVERIFY(looked);
}

void TestImportJobs::a_long_file_name_gives_way_in_the_status()
{
    const QString name = QStringLiteral("transcript_of_the_second_afternoon_session_at_the_harbour_01176.txt");
    QString shown;
    QString whole;
    int advance = 0;
    int room = 0;
    bool inside_its_row = false;
    look_at_the_status_of(name, [&](VeldranExportProgressPopup &progress) {
        const auto *label = progress.status_label;
        shown = label->shown_text();
        whole = label->toolTip();
        advance = label->fontMetrics().horizontalAdvance(shown);
        room = label->contentsRect().width();
        inside_its_row = label->geometry().right() < progress.completed_count_label->geometry().left();
    });
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(advance <= room, qPrintable(QStringLiteral("%1 px in %2 px").arg(advance).arg(room)));
    QVERIFY(inside_its_row);
    QVERIFY2(shown.startsWith(QStringLiteral("Checking ")) && shown.endsWith(QStringLiteral("01176.txt")),
             qPrintable(shown));
    QCOMPARE(whole, QStringLiteral("Checking ") + name);
}

// A file may be called "notes &lt;draft&gt;.txt": the status names it so, where Qt would
// read the entities as markup and show "notes <draft>.txt", and so does its tooltip.
void TestImportJobs::a_file_name_like_markup_shows_as_typed_in_the_status()
{
    const QString name = QStringLiteral("notes &lt;draft&gt;.txt");
    QString text;
    int asked = 0;
    int needed = 0;
    QStringList tooltips_read;
    look_at_the_status_of(name, [&](VeldranExportProgressPopup &progress) {
        const auto *label = progress.status_label;
        text = label->text();
        asked = label->sizeHint().width() - label->contentsMargins().left() - label->contentsMargins().right();
        needed = label->fontMetrics().horizontalAdvance(text);
        // Read as Qt's tooltips and as the window's own popup read it.
        const QString tip = label->toolTip();
        for (const bool rich : {Qt::mightBeRichText(tip), VeldranTooltipPopup::looks_like_rich_text(tip)}) {
            QTextDocument tooltip;
            if (rich) {
                tooltip.setHtml(tip);
            } else {
                tooltip.setPlainText(tip);
            }
            tooltips_read << tooltip.toPlainText();
        }
    });
    const QString status = QStringLiteral("Checking ") + name;
    QCOMPARE(text, status);
    QVERIFY2(asked >= needed,
             qPrintable(QStringLiteral("asks for %1 px; the name as typed takes %2").arg(asked).arg(needed)));
    QCOMPARE(tooltips_read, (QStringList{status, status}));
}

// A name with no blank in it, wider than the question, breaks inside itself: it is read
// whole, and the words after it stay in view.
void TestImportJobs::a_long_file_name_wraps_in_the_question()
{
    const QString stem = QStringLiteral("interview_").repeated(14) + QStringLiteral("end");
    file("a.txt", "[A] one\n");
    file(stem + QStringLiteral(".txt"), "[A] two\n");
    QString reason;
    bool fits = false;
    bool inside = false;
    script_->expect(DECISION, CODE_IN_CORPUS,
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            auto &question = static_cast<VeldranDecisionPrompt &>(popup);
                            auto *label = dynamic_cast<FittedWrapLabel *>(question.reason_label);
                            QVERIFY(label != nullptr);
                            reason = label->text();
                            fits = label->fits_within(label->width());
                            inside = popup.rect().contains(QRect(label->mapTo(&popup, QPoint(0, 0)), label->size()));
                        },
                        PromptScript::click("Same Person")));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    add_through_the_menu({"a.txt", stem + QStringLiteral(".txt")});
    wait_until_done();
    QVERIFY2(fits, qPrintable(reason));
    QVERIFY(inside);
    QVERIFY2(reason.remove(QChar(0x200B))
                 .contains(QStringLiteral("\u201C") + stem + QStringLiteral("\u201D and is already used in")),
             qPrintable(reason));
}

// A code with no blank in it, wider than the question for its new code, breaks inside
// itself: cut at the edge, the question hid which code it renames.
void TestImportJobs::a_long_code_wraps_in_the_question_for_its_new_code()
{
    const QString code = QStringLiteral("INTERVIEWER_PRINCIPAL_RESEARCHER_ALEXANDRA_KONSTANTINOPOULOU_OF_THE_MARKET");
    add_text(window(), "base", {"[" + code + "] old words"});
    file("one.txt", "[" + code.toUtf8() + "] new words\n");
    QString label_text;
    int needed = 0;
    int room = 0;
    script_->expect(DECISION, CODE_IN_CORPUS,
                    PromptScript::click(QStringLiteral("Different Person \u2014 Change Code")));
    script_->expect(
        QStringLiteral("VeldranUniqueSpeakerCodePrompt"), QStringLiteral("Use a Unique Speaker Code"),
        PromptScript::inspect(
            [&](VeldranPopupWindow &popup) {
                const QLabel *label = static_cast<VeldranUniqueSpeakerCodePrompt &>(popup).prompt_label;
                QVERIFY(label != nullptr);
                label_text = label->text();
                room = label->contentsRect().width();
                needed =
                    label->fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, label_text).width();
            },
            PromptScript::type(QStringLiteral("NEW"), Qt::Key_Return)));
    add_through_the_menu({"one.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QVERIFY2(needed <= room, qPrintable(QString::number(needed) + " > " + QString::number(room)));
    QCOMPARE(label_text.remove(QChar(0x200B)),
             QStringLiteral("New code for the person currently identified as \u201C") + code +
                 QStringLiteral("\u201D:"));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"base", "one"}));
}

// The problems of an import are listed in the summary's details, below the files added: a
// keyboard user reaches the details with Tab and scrolls them down to the last problem.
void TestImportJobs::each_question_of_an_import_shows_as_a_new_prompt_would()
{
    // One window asks all of an import's questions of a kind. Its information names the
    // code: a long code wraps it to a second line, and the codes come back from file to
    // file, each question answered its own way; every one must show as a prompt built
    // for its texts alone would.
    const QString long_code = QStringLiteral("INTERVIEWER_OF_THE_SECOND_GROUP_IN_THE_LATE_EVENING_SESSION");
    add_text(window(), "base", {"[A] old words", "[" + long_code + "] more old words"});
    file("one.txt", "[A] first\n[" + long_code.toUtf8() + "] second\n");
    file("two.txt", "[" + long_code.toUtf8() + "] third\n[A] fourth\n");
    std::vector<SeenQuestion> asked;
    const auto seeing = [&asked](const QString &button) {
        return PromptScript::inspect(
            [&asked](VeldranPopupWindow &popup) {
                auto &decision = static_cast<VeldranDecisionPrompt &>(popup);
                QTextDocument statement;
                statement.setHtml(decision.reason_label->text());
                asked.push_back({statement.toPlainText(), decision.information_label->text(), popup.size(),
                                 decision.information_label->geometry(), popup.grab().toImage()});
            },
            PromptScript::click(button));
    };
    script_->expect(DECISION, CODE_IN_CORPUS, seeing("Same Person"));
    script_->expect(DECISION, CODE_IN_CORPUS, seeing("Different Person \u2014 Change Code"));
    script_->expect("VeldranUniqueSpeakerCodePrompt", "Use a Unique Speaker Code",
                    PromptScript::type("NEW", Qt::Key_Return));
    script_->expect(DECISION, CODE_IN_CORPUS, seeing("Same Person"));
    script_->expect(DECISION, CODE_IN_CORPUS, seeing("Same Person"));
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    add_through_the_menu({"one.txt", "two.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QCOMPARE(asked.size(), std::size_t(4));
    QVERIFY(asked[1].information.contains(long_code));
    QVERIFY2(asked[1].place.height() > asked[0].place.height(), qPrintable(QString::number(asked[1].place.height())));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"base", "one", "two"}));

    shows_as_new_prompts_would(asked, &VeldranDecisionPrompt::information_label);
}

void TestImportJobs::each_statement_of_a_files_questions_shows_as_a_new_prompt_would_data()
{
    QTest::addColumn<QStringList>("codes");
    // The second text asks about each of its codes in turn; its statements after the first
    // are made ready while the first is asked. A long code wraps its statement to more
    // lines than a short one, on either side of it.
    QTest::newRow("long between short") << QStringList{"A", "LONG", "B"};
    QTest::newRow("long after short") << QStringList{"B", "A", "LONG"};
}

void TestImportJobs::each_statement_of_a_files_questions_shows_as_a_new_prompt_would()
{
    QFETCH(QStringList, codes);
    const QString long_code = QStringLiteral("INTERVIEWER_OF_THE_SECOND_GROUP_IN_THE_LATE_EVENING_SESSION");
    for (QString &code : codes) {
        code = code == QLatin1String("LONG") ? long_code : code;
    }
    add_text(window(), "base", {"[A] old words", "[B] more old words", "[" + long_code + "] still more old words"});
    file("one.txt", "[A] first\n");
    QByteArray two;
    for (const QString &code : codes) {
        two += "[" + code.toUtf8() + "] words of " + code.toUtf8() + "\n";
    }
    file("two.txt", two);
    std::vector<SeenQuestion> asked;
    const auto seeing = PromptScript::inspect(
        [&asked](VeldranPopupWindow &popup) {
            auto &decision = static_cast<VeldranDecisionPrompt &>(popup);
            QTextDocument statement;
            statement.setHtml(decision.reason_label->text());
            asked.push_back({statement.toPlainText().remove(QChar(0x200B)), decision.information_label->text(),
                             popup.size(), decision.reason_label->geometry(), popup.grab().toImage()});
        },
        PromptScript::click("Same Person"));
    for (int question = 0; question <= codes.size(); ++question) {
        script_->expect(DECISION, CODE_IN_CORPUS, seeing);
    }
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    add_through_the_menu({"one.txt", "two.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QCOMPARE(asked.size(), std::size_t(codes.size() + 1));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"base", "one", "two"}));
    const auto tallest = std::max_element(asked.begin(), asked.end(), [](const SeenQuestion &a, const SeenQuestion &b) {
        return a.place.height() < b.place.height();
    });
    QVERIFY(tallest->statement.contains(long_code));
    QVERIFY2(tallest->place.height() > asked.front().place.height(),
             qPrintable(QString::number(tallest->place.height())));

    shows_as_new_prompts_would(asked, &VeldranDecisionPrompt::reason_label);
}

void TestImportJobs::the_summarys_details_are_read_from_the_keyboard()
{
    QStringList files{QStringLiteral("a.txt")};
    file("a.txt", "[A] one\n");
    for (int index = 0; index < 20; ++index) {
        files << QStringLiteral("latin%1.txt").arg(index, 2, 10, QLatin1Char('0'));
        file(files.last(), "caf\xe9\n");
    }
    bool reached = false;
    bool scrolled = false;
    script_->expect(SUMMARY, "Import Summary",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            auto &summary = static_cast<VeldranExpandableSummaryPrompt &>(popup);
                            const auto tab_to = [&](QWidget *target) {
                                for (int step = 0; step < 8 && QApplication::focusWidget() != target; ++step) {
                                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                }
                                return QApplication::focusWidget() == target;
                            };
                            QVERIFY(QApplication::focusWidget() != nullptr);
                            QVERIFY(tab_to(summary.details_button));
                            QTest::keyClick(summary.details_button, Qt::Key_Space);
                            QTRY_VERIFY(summary.details_view->isVisible());
                            reached = tab_to(summary.details_view);
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
                            scrolled = summary.details_view->verticalScrollBar()->value() > 0;
                        },
                        PromptScript::click("OK")));
    add_through_the_menu(files);
    wait_until_done();
    QVERIFY(reached);
    QVERIFY(scrolled);
}

// Generate Word List clicked while an import runs waits for it; the list it then shows for
// the entire corpus holds every text, as one generated afterwards does.
void TestImportJobs::a_word_list_waiting_for_an_import_counts_every_text()
{
    auto *generate = qobject_cast<QPushButton *>(window().controls().calm_generate_word_list_button.data());
    QVERIFY(generate != nullptr);
    const auto listed = [this] {
        QStringList words;
        QAbstractItemModel *model = window().tableWidget_word_list->model();
        for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
            words << model->index(row, 0).data().toString() + QLatin1Char('=') + model->index(row, 1).data().toString();
        }
        words.sort();
        return words;
    };
    const auto generated = [this] {
        return !window().services_shared().heavy_operation_is_queued(QStringLiteral("word_list")) &&
               !window().word_list_part().word_list_area().generation_running() &&
               window().word_list_part().word_list_area().run_thread().isNull() &&
               window().tableWidget_word_list->model() != nullptr;
    };
    file("first.txt", "[A] alpha beta\n");
    add_through_the_menu({"first.txt"});
    wait_until_done();
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(generated(), 20000);
    QVERIFY(!listed().isEmpty());

    QStringList names;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("later%1.txt").arg(i);
        file(name, QStringLiteral("[B%1] gamma word%1 alpha\n").arg(i).toUtf8().repeated(200));
        names << name;
    }
    script_->expect(SUMMARY, "Import Summary", PromptScript::click("OK"));
    finished_completed_.reset();
    add_through_the_menu(names);
    QTest::mouseClick(generate, Qt::LeftButton);
    QVERIFY(window().services_shared().heavy_operation_is_queued(QStringLiteral("word_list")));
    wait_until_done();
    QTRY_VERIFY_WITH_TIMEOUT(generated(), 20000);
    const QStringList waited = listed();
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(generated(), 20000);
    QCOMPARE(waited, listed());
}

// What the user answered about each shared speaker code is stored with the text, naming
// every text that held the code then and none imported after it, after the text's other
// members, as the import's metadata reads; the saved project holds it so, and opens with it.
void TestImportJobs::the_answers_to_an_imports_questions_are_saved_and_reopened()
{
    add_text(window(), "base", {"[A] old words", "[B] more old words"});
    add_text(window(), "other", {"[A] other words"});
    file("new.txt", "[a] first\n[B] second\n[C] third\n");
    script_->expect(DECISION, CODE_IN_CORPUS, PromptScript::click("Same Person"));
    script_->expect(DECISION, CODE_IN_CORPUS, PromptScript::click("Same Person"));
    add_through_the_menu({"new.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    file("later.txt", "[A] later words\n");
    script_->expect(DECISION, CODE_IN_CORPUS, PromptScript::click("Same Person"));
    add_through_the_menu({"later.txt"});
    wait_until_done();
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"base", "other", "new", "later"}));

    const QString saved = folder_->filePath(QStringLiteral("answers.veldran"));
    QVERIFY(window().project_part().start_manual_save(saved));
    QTRY_VERIFY_WITH_TIMEOUT(!window().project_part().project_area().save_future(), 20000);
    const veldran::ordered_json stored = veldran::storage::load_project(saved).project_state["import_metadata"]["new"];
    QStringList members;
    for (auto member = stored.begin(); member != stored.end(); ++member) {
        members << QString::fromStdString(member.key());
    }
    QVERIFY2(members.size() > 2, qPrintable(members.join(QLatin1Char(' '))));
    QCOMPARE(members.mid(members.size() - 3),
             (QStringList{"content_sha256", "imported_with_formatting_errors", "speaker_code_resolutions"}));
    QCOMPARE(QString::fromStdString(stored["speaker_code_resolutions"].dump()),
             QStringLiteral(R"([{"imported_code":"a","resolution":"same","resulting_code":"A",)"
                            R"("existing_files":["base","other"]},{"imported_code":"B","resolution":"same",)"
                            R"("resulting_code":"B","existing_files":["base"]}])"));
    QCOMPARE(QString::fromStdString(veldran::storage::load_project(saved)
                                        .project_state["import_metadata"]["later"]["speaker_code_resolutions"]
                                        .dump()),
             QStringLiteral(R"([{"imported_code":"A","resolution":"same","resulting_code":"A",)"
                            R"("existing_files":["base","other","new"]}])"));

    window().mark_project_dirty();
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
    QVERIFY(answer_file_dialog(saved, [this] { window().actionOpen->trigger(); }));
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"base", "other", "new", "later"}));
    const veldran::window::ImportMetadataRecord *reopened = window().shared_state.import_metadata.get("new");
    QVERIFY(reopened != nullptr);
    QCOMPARE(QString::fromStdString(reopened->json().dump()), QString::fromStdString(stored.dump()));
}

QTEST_MAIN(TestImportJobs)
#include "test_import_jobs.moc"
