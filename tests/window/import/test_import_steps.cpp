// The interactive steps of an import and its commit, run against a shown window whose
// prompts are answered by real clicks and keys: duplicates, formatting problems, missing
// speakers, speaker code conflicts, the commit into the corpus and the summary.

#include "import_test_support.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_part.h"
#include "window/project/project_part.h"

#include "resources/veldran_resources.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_duplicate_text_prompt.h"
#include "window/import/import_area.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBlock>

// The formatting_step table has columns of std::optional<QString>, and Qt Test stores and fetches
// column values through the meta-type system, so the type is declared to it here, before the first
// use in addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace import_test;
namespace ci = veldran::corpus_import;

namespace {

// The first argument of PromptScript::expect is the class name of the prompt awaited. A scripted
// step therefore fits a prompt by its class as well as its title, and renaming one of these widget
// classes means changing the string here.
const QString DECISION = QStringLiteral("VeldranDecisionPrompt");
const QString DUPLICATE = QStringLiteral("VeldranDuplicateTextPrompt");
const QString TEXT_INPUT = QStringLiteral("VeldranTextInputPrompt");
const QString UNIQUE_CODE = QStringLiteral("VeldranUniqueSpeakerCodePrompt");
const QString NOTICE = QStringLiteral("VeldranNoticePrompt");
const QString SUMMARY = QStringLiteral("VeldranExpandableSummaryPrompt");

// Maps the short kinds written in the step lines to prompt class names. The table is a function
// static, built at the first call, so the QString constants above are already initialised when it
// copies them.
const QHash<QString, QString> &prompt_classes()
{
    static const QHash<QString, QString> classes{{"decision", DECISION}, {"duplicate", DUPLICATE},
                                                 {"input", TEXT_INPUT},  {"code", UNIQUE_CODE},
                                                 {"notice", NOTICE},     {"summary", SUMMARY}};
    return classes;
}

// "click:<button>", "type:<text>" (then Return), "clear" (empties the field, then Return),
// "escape", or "ok" (the OK button of a notice or summary, else Return).
PromptScript::Answer answer_of(const QString &kind, const QString &answer)
{
    // mid(6) drops the six characters of "click:", so "click:Replace Existing" presses the button
    // "Replace Existing". The label has to match what the prompt shows, down to an ellipsis or
    // dash in it.
    if (answer.startsWith(QLatin1String("click:"))) {
        return PromptScript::click(answer.mid(6));
    }
    // What follows the five characters of "type:" is passed on untrimmed: "type: Y " types a
    // blank, Y and a blank. The rows that check trimming by the import step rely on this.
    if (answer.startsWith(QLatin1String("type:"))) {
        return PromptScript::type(answer.mid(5), Qt::Key_Return);
    }
    // Return alone would accept the text the prompt offers, so an empty answer needs the field
    // emptied first. The popup must have a QLineEdit, which makes "clear" an answer for the input
    // and code kinds.
    if (answer == QLatin1String("clear")) {
        return PromptScript::inspect([](VeldranPopupWindow &popup) { popup.findChild<QLineEdit *>()->clear(); },
                                     PromptScript::key(Qt::Key_Return));
    }
    if (answer == QLatin1String("escape")) {
        return PromptScript::key(Qt::Key_Escape);
    }
    // The word "ok" is not compared: an answer that matched none of the forms above ends up here
    // or at the Return below, and the kind decides which.
    if (kind == QLatin1String("notice") || kind == QLatin1String("summary")) {
        return PromptScript::click(QStringLiteral("OK"));
    }
    // For a text or code prompt this accepts the value it already offers. The rows for a kept name
    // and for the suggested code Anna_2 depend on that.
    return PromptScript::key(Qt::Key_Return);
}

// "kind|Title|answer" lines, the kind one of prompt_classes().
void script_from(PromptScript &script, const QStringList &steps, QStringList *shown_first = nullptr)
{
    // Each line is cut at "|" into exactly the three parts read below, so neither a title nor an
    // answer may contain that character, and a line with fewer parts would be read out of range.
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList parts = steps[i].split(QLatin1Char('|'));
        PromptScript::Answer action = answer_of(parts[0], parts[2]);
        // The first prompt alone is recorded, because its statement is what the duplicate rows
        // check; later prompts are matched by class and title.
        if (i == 0 && shown_first != nullptr) {
            action = seen(*shown_first, std::move(action));
        }
        // Expectations are queued in the order of the steps, which must be the order in which the
        // window asks.
        script.expect(prompt_classes().value(parts[0]), parts[1], std::move(action));
    }
}

// Gives a value as its JSON text, so a string keeps its quotes: the code X reads "X" with quotes,
// a flag reads false, and a missing key reads absent without quotes. An expected string can thus
// tell all three apart. The key is tested first because the subscript of a const JSON object needs
// an existing key.
QString metadata_text(const veldran::ordered_json &metadata, const char *key)
{
    return metadata.contains(key) ? QString::fromStdString(metadata[key].dump()) : QStringLiteral("absent");
}

// Whether `again`, the prompt `first` was asked again, showed as `fresh`, a new one of the
// same texts, and took the keys as it did.
bool shown_again_as_new(const SeenPrompt &first, const SeenPrompt &again, const SeenPrompt &fresh)
{
    // The first window must still exist when the check runs, and the second question must have
    // used that same object. Size, focused text and picture are compared with the fresh prompt,
    // not with the first one, whose texts differ. The focused text must not be empty, or two
    // prompts without any focus would pass as equal.
    return !first.popup.isNull() && again.popup == first.popup && again.size == fresh.size &&
           !fresh.focus_text.isEmpty() && again.focus_text == fresh.focus_text && again.image == fresh.image;
}

}  // namespace

// Qt Test runs a slot once for each row of the slot of the same name ending in _data, with init()
// before and cleanup() after every row. Each row therefore starts with a new window and fills the
// corpus itself; nothing carries over from the row before.
class TestImportSteps : public ImportWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void duplicate_step_data();
    void duplicate_step();
    void an_asked_again_duplicate_question_is_shown_as_a_new_one();
    void content_test_stores_missing_hashes();
    void formatting_step_data();
    void formatting_step();
    void an_asked_again_formatting_question_is_shown_as_a_new_one();
    void formatting_report_data();
    void formatting_report();
    void review_in_the_import_workspace_data();
    void review_in_the_import_workspace();
    void missing_speaker_step_data();
    void missing_speaker_step();
    void assigning_a_code_data();
    void assigning_a_code();
    void conflict_step_data();
    void conflict_step();
    void resolutions_name_the_texts_as_written();
    void conflict_summaries_data();
    void conflict_summaries();
    void conflict_summaries_name_each_text_once_data();
    void conflict_summaries_name_each_text_once();
    void conflict_summaries_of_lists_asked_in_turn_data();
    void conflict_summaries_of_lists_asked_in_turn();
    void commit_adds_codes_by_folding();
    void commit_replaces_in_place();
    void commit_marks_dirty_once_the_table_is_swapped();
    void summary_data();
    void summary();
    void synchronous_import();

private:
    void run_script(const QStringList &steps);
};

void TestImportSteps::initTestCase() { set_up_application(); }

// The window has to be open before its shared state can be reached. The clock is then replaced by
// a fixed one, so that whatever is stamped with the current time comes out the same in each run.
void TestImportSteps::init()
{
    open_window();
    window().shared_state._local_now = fixed_now;
}

void TestImportSteps::cleanup() { close_window(); }

// Used where no prompt text has to be looked at afterwards; duplicate_step calls script_from
// itself to get the first prompt's text.
void TestImportSteps::run_script(const QStringList &steps) { script_from(*script_, steps); }

// Each row gives an incoming name and text, the answers to the prompts it should meet, and the
// result. A row with no steps also claims that no prompt appears.
void TestImportSteps::duplicate_step_data()
{
    // The corpus holds "Interview" (lines "[A] one") and "Other" (lines "[B] two").
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Lines in the form script_from reads, one for each prompt in the order asked.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");  // "none", or "file_name|replace name"
    QTest::addColumn<QString>("reason");    // the statement of the duplicate prompt

    // The two reasons for asking: the name is taken, or the content equals that of another text.
    // Both quote the name as the corpus spells it, so the row that imports "interview" still
    // expects "Interview" here.
    const QString name_reason = QStringLiteral("A text named \u201CInterview\u201D already exists.");
    const QString content_reason = QStringLiteral("This transcript is identical to \u201COther\u201D.");
    // Nothing after the bar in "Fresh|" means the result has no replace name and the text is
    // added. The empty reason makes duplicate_step skip the check of the prompt text.
    QTest::newRow("a new name and content passes without a prompt") << "Fresh"
                                                                    << "[C] three" << QStringList{} << "Fresh|"
                                                                    << "";
    // "interview" matches "Interview" without regard to case. Both the file name and the replace
    // name come back in the corpus spelling, so a replacement does not rename the text.
    QTest::newRow("a name differing in case replaces under the corpus spelling")
        << "interview"
        << "[C] three" << QStringList{"duplicate|Duplicate Text|click:Replace Existing"} << "Interview|Interview"
        << name_reason;
    // The name Fresh is free, but "[B] two" is the content of Other. Replacing then goes to Other,
    // and the incoming name is dropped.
    QTest::newRow("identical content names the other text and replaces it")
        << "Fresh"
        << "[B] two" << QStringList{"duplicate|Duplicate Text|click:Replace Existing"} << "Other|Other"
        << content_reason;
    // Here both tests would hit: the name belongs to Interview and the content to Other. The name
    // decides, so Interview is replaced and Other is not mentioned.
    QTest::newRow("a name duplicate hides a content duplicate of another text")
        << "Interview"
        << "[B] two" << QStringList{"duplicate|Duplicate Text|click:Replace Existing"} << "Interview|Interview"
        << name_reason;
    // The name request offers the incoming name, and Return accepts it. "interview" is taken apart
    // from case, so a notice follows and the text is given up: no second name request is scripted.
    QTest::newRow("renaming to the taken name is refused with a notice")
        << "interview"
        << "[C] three"
        << QStringList{"duplicate|Duplicate Text|click:Import with Different Name", "input|Import Text|ok",
                       "notice|Information|ok"}
        << "none" << name_reason;
    // The clash was about content alone, so the offered name Fresh is free and can be kept.
    // Choosing a different name settles the content question as well; it is not asked a second
    // time.
    QTest::newRow("renaming keeps identical content under its own free name")
        << "Fresh"
        << "[B] two" << QStringList{"duplicate|Duplicate Text|click:Import with Different Name", "input|Import Text|ok"}
        << "Fresh|" << content_reason;
    QTest::newRow("a typed .txt suffix is dropped")
        << "Interview"
        << "[C] three"
        << QStringList{"duplicate|Duplicate Text|click:Import with Different Name",
                       "input|Import Text|type:Second talk.txt"}
        << "Second talk|" << name_reason;
    // "OTHER" differs from the corpus text "Other" in case alone, so a typed name goes through the
    // same folded comparison as an incoming one.
    QTest::newRow("a name differing only in case is in use")
        << "Interview"
        << "[C] three"
        << QStringList{"duplicate|Duplicate Text|click:Import with Different Name", "input|Import Text|type:OTHER",
                       "notice|Information|ok"}
        << "none" << name_reason;
    // An empty name is refused with a notice of its own and, like a taken one, ends in no import
    // instead of a further request.
    QTest::newRow("an empty new name gives the name rule's notice")
        << "Interview"
        << "[C] three"
        << QStringList{"duplicate|Duplicate Text|click:Import with Different Name", "input|Import Text|clear",
                       "notice|Information|ok"}
        << "none" << name_reason;
    QTest::newRow("declining the name input skips")
        << "Interview"
        << "[C] three"
        << QStringList{"duplicate|Duplicate Text|click:Import with Different Name", "input|Import Text|escape"}
        << "none" << name_reason;
    QTest::newRow("cancel skips") << "Interview"
                                  << "[C] three" << QStringList{"duplicate|Duplicate Text|click:Cancel"} << "none"
                                  << name_reason;
    QTest::newRow("escape skips") << "Interview"
                                  << "[C] three" << QStringList{"duplicate|Duplicate Text|escape"} << "none"
                                  << name_reason;
}

void TestImportSteps::duplicate_step()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    QFETCH(QString, reason);

    // The corpus is the same for all rows and is built before the question is put. The names and
    // lines here are the ones the rows refer to, so a change here has to be carried into the
    // table.
    add_text(window(), "Interview", {"[A] one"});
    add_text(window(), "Other", {"[B] two"});
    QStringList shown;
    script_from(*script_, steps, &shown);
    // The result is an optional pair: the candidate, perhaps renamed, and the name of the text to
    // replace if there is one. No value means that the text is not imported.
    const auto result = window().import_part().import_area().resolve_external_import_conflict(pasted(name, {text}));
    // Flattens the pair to the form of the table: "Other|Other" for a replacement, "Fresh|" for an
    // addition, "none" when there is no value.
    const QString got = result ? result->first.file_name + QLatin1Char('|') + result->second.value_or(QString())
                               : QStringLiteral("none");
    QCOMPARE(got, expected);
    if (!reason.isEmpty()) {
        // Checked before first() is called, which may not be used on an empty list. It also fails
        // a row whose prompt was never shown.
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.first().contains(reason), qPrintable(shown.first()));
    }
}

// Asks twice through the import area and once with a prompt made here, then compares the second
// showing with the fresh one. The two questions asked through the area have different reasons, so
// text or size left over from the first would show up.
void TestImportSteps::an_asked_again_duplicate_question_is_shown_as_a_new_one()
{
    // Every copy of a text is asked about: asked again, the question is the window it was
    // asked in before, shows as a new one of its reason would, and takes the keys.
    const QString long_name = QString(QStringLiteral("recording")).repeated(20);
    // The first text clashes by name, with a short statement. The second clashes by content under
    // a name of 180 characters (9 letters 20 times), so its statement is far longer and the reused
    // window must be laid out anew.
    add_text(window(), "Interview", {"[A] one"});
    add_text(window(), long_name, {"[B] two"});
    // One record for each showing, filled when the scripted prompt is answered. They are declared
    // before the script because the answers write into them.
    SeenPrompt first;
    SeenPrompt again;
    SeenPrompt fresh;
    // Answered by the bare letter of "Import with Different Name", whose name request then
    // keeps the name offered.
    script_->expect(DUPLICATE, "Duplicate Text", PromptScript::noting(first, PromptScript::click("Cancel")));
    script_->expect(DUPLICATE, "Duplicate Text", PromptScript::noting(again, PromptScript::key(Qt::Key_I)));
    script_->expect("VeldranTextInputPrompt", "Import Text", PromptScript::key(Qt::Key_Return));
    // Takes the same key as the second showing. Whatever differs between the two then comes from
    // the window being reused and not from the way it was answered.
    script_->expect(DUPLICATE, "Duplicate Text", PromptScript::noting(fresh, PromptScript::key(Qt::Key_I)));
    ImportArea &area = window().import_part().import_area();
    // Cancelled, so no value is returned. This showing serves to leave a used window behind for
    // the next question.
    QVERIFY(!area.resolve_external_import_conflict(pasted("interview", {"[C] three"})));
    const auto renamed = area.resolve_external_import_conflict(pasted("Fresh", {"[B] two"}));
    QVERIFY(renamed);
    QCOMPARE(renamed->first.file_name, QStringLiteral("Fresh"));
    // Must read exactly as the statement the import area composes for a content duplicate, because
    // the picture and size of the two prompts are compared.
    const QString reason = QStringLiteral("This transcript is identical to \u201C") + long_name + "\u201D.";
    QCOMPARE(window().execute_veldran_popup(new VeldranDuplicateTextPrompt(reason, &window())),
             QVariant(VeldranDuplicateTextPrompt::RENAME));
    QVERIFY2(shown_again_as_new(first, again, fresh), "asked again, it showed otherwise than a new one");
}

void TestImportSteps::content_test_stores_missing_hashes()
{
    add_text(window(), "First", {"[A] one"});
    add_text(window(), "Second", {"[B] two"});
    add_text(window(), "Third", {"[C] three"});
    // Puts an empty record in place of whatever add_text stored, so that no text has a content
    // hash when the search starts.
    for (const QString name : {"First", "Second", "Third"}) {
        window().shared_state.import_metadata.insert_or_assign(name, veldran::window::ImportMetadataRecord());
    }
    // Adding texts and records may leave the project marked as changed. It is set clean here so
    // that the check of project_dirty below speaks about the search alone.
    window().project_part().mark_project_clean();

    // The search goes through the texts in corpus order and stops at the match: First is looked at
    // and differs, Second matches, Third is not reached.
    QCOMPARE(window().existing_content_name({"[B] two"}), std::optional<QString>("Second"));
    // Only the texts looked at gain a hash, and storing it changes nothing of the project.
    QCOMPARE(metadata_text(window().shared_state.import_metadata.get("First")->json(), "content_sha256"),
             QStringLiteral("\"%1\"").arg(ci::transcript_content_hash({"[A] one"})));
    QVERIFY(window().shared_state.import_metadata.get("Second")->json().contains("content_sha256"));
    QVERIFY(!window().shared_state.import_metadata.get("Third")->json().contains("content_sha256"));
    QVERIFY(!window().shared_state.project_dirty);
    // The second argument names a text to leave out of the search. Second is the one text with
    // these lines, so without it nothing is found.
    QCOMPARE(window().existing_content_name({"[B] two"}, QString("Second")), std::nullopt);
}

// Each row pairs the button pressed in the formatting dialog with the outcome of the review, if
// one opens. An empty "corrected" stands for a review that is cancelled or not opened.
void TestImportSteps::formatting_step_data()
{
    QTest::addColumn<QString>("action");                    // what the formatting dialog answers
    QTest::addColumn<std::optional<QString>>("corrected");  // what the review gives
    QTest::addColumn<QString>("expected");
    // What _last_reviewed_text must hold after the call; empty when no corrected text was applied.
    QTest::addColumn<std::optional<QString>>("reviewed");

    QTest::newRow("import anyway") << "import" << std::optional<QString>() << "import" << std::optional<QString>();
    QTest::newRow("cancel") << "cancel" << std::optional<QString>() << "cancel" << std::optional<QString>();
    // The corrected text has no open bracket left, so applying it goes through. The step then
    // answers "import" and leaves the new text in _last_reviewed_text for the caller.
    QTest::newRow("review applied") << "review" << std::optional<QString>("[A] fixed\nmore") << "import"
                                    << std::optional<QString>("[A] fixed\nmore");
    // Cancelling the review cancels the import of this text. The formatting dialog does not come
    // back, and the count of two answered prompts in formatting_step confirms it.
    QTest::newRow("review cancelled does not lead back")
        << "review" << std::optional<QString>() << "cancel" << std::optional<QString>();
}

void TestImportSteps::formatting_step()
{
    QFETCH(QString, action);
    QFETCH(std::optional<QString>, corrected);
    QFETCH(QString, expected);
    QFETCH(std::optional<QString>, reviewed);

    // Two problems on two lines: a square bracket and a parenthesis that are not closed. Two are
    // needed so that the last row of the list differs from the first, which is chosen by default.
    const ci::ImportCandidate candidate = pasted("Talk", {"[A hello", "(open"});
    QCOMPARE(candidate.errors.size(), size_t(2));
    QString source_seen;
    // Stays at -1 when no review opens, which the check of review_index further down expects for
    // the rows that import or cancel.
    int review_index = -1;
    const QString button = action == QLatin1String("import")   ? QStringLiteral("Import Anyway")
                           : action == QLatin1String("review") ? QStringLiteral("Review and Fix")
                                                               : QStringLiteral("Cancel");
    // The title has the plural "Errors" because there are two problems; with a single problem it
    // reads "Error", as the test of the repeated question shows. The lambda notes the source label
    // and moves the selection before the button is clicked.
    script_->expect("FormattingErrorDialog", "Possible Formatting Errors",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            auto *dialog = qobject_cast<FormattingErrorDialog *>(&popup);
                            QVERIFY(dialog != nullptr);
                            source_seen = dialog->file_label->text();
                            // The problem last chosen in the list is where the review opens.
                            dialog->error_list->setCurrentRow(dialog->error_list->count() - 1);
                        },
                        PromptScript::click(button)));
    if (action == QLatin1String("review")) {
        // The review is cancelled unless the row supplies a corrected text, in which case the
        // answer is replaced by one that fills the editor and applies it.
        PromptScript::Answer finish = PromptScript::click(QStringLiteral("Cancel"));
        if (corrected) {
            // The corrected text is copied into the lambda, so the stored answer holds its own
            // string until the review opens.
            finish = [text = *corrected](VeldranPopupWindow &popup) {
                auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
                review->editor->setPlainText(text);
                // Apply checks the text itself; the Check button would show a notice of its own.
                review->apply_changes();
            };
        }
        // The review opens from within the same call, after the formatting dialog is answered, so
        // its expectation comes second. The title carries the name of the text, and the dash in it
        // is UTF-8 in the literal, hence fromUtf8.
        script_->expect("TranscriptReviewDialog", QString::fromUtf8("Review Transcript \u2014 Talk"),
                        PromptScript::inspect(
                            [&](VeldranPopupWindow &popup) {
                                auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
                                QVERIFY(review != nullptr);
                                // The index the review was opened with. The last of two rows was
                                // selected in the formatting dialog, so 1 is expected.
                                review_index = review->error_index;
                                // The editor must start from the candidate's review_text, the same
                                // text that was handed to the call below.
                                QCOMPARE(review->editor->toPlainText(), candidate.review_text);
                                QCOMPARE(review->apply_button->text(), QStringLiteral("Continue Import"));
                            },
                            std::move(finish)));
    }
    // Emptied first, so a value found after the call was put there by the call.
    window().import_shared()._last_reviewed_text.reset();
    // The source passed is empty. The label seen in the dialog then falls back to the name of the
    // text, which the next check expects to be "Talk".
    QCOMPARE(window().resolve_formatting_errors(candidate.errors, "Talk", candidate.review_text, QString()), expected);
    QCOMPARE(source_seen, QStringLiteral("Talk"));
    QCOMPARE(window().import_shared()._last_reviewed_text, reviewed);
    QCOMPARE(review_index, action == QLatin1String("review") ? 1 : -1);
    // Two prompts when a review was opened, one otherwise. This also rules out a further question
    // after a cancelled review.
    QCOMPARE(script_->answered(), action == QLatin1String("review") ? 2 : 1);

    // No problems: no prompt, and an earlier review's text stays.
    window().import_shared()._last_reviewed_text = QStringLiteral("kept");
    QCOMPARE(window().resolve_formatting_errors({}, "Talk", QString(), "talk.txt"), QStringLiteral("import"));
    QCOMPARE(window().import_shared()._last_reviewed_text, std::optional<QString>("kept"));
}

// The first question is left in an altered state, with details open and the third row chosen, and
// the second asks about another file. Comparing the second with a new dialog shows whether
// anything of the first remains.
void TestImportSteps::an_asked_again_formatting_question_is_shown_as_a_new_one()
{
    // Every file with problems is asked about: asked again, the question is the window it
    // was asked in before, its details closed and its first problem chosen whatever the
    // last file's question was left with, and shows as a new one of its problems would.
    const ci::ImportCandidate first_file = pasted("a", {"[A hello", "(open", "[B] fine", "[C again"});
    // One problem against three in the first file, so the number of rows, the title and the
    // natural size all differ between the two questions.
    const ci::ImportCandidate second_file = pasted("b", {"[A] fine", "[B unclosed"});
    QCOMPARE(second_file.errors.size(), size_t(1));
    SeenPrompt first;
    SeenPrompt again;
    SeenPrompt fresh;
    script_->expect("FormattingErrorDialog", "Possible Formatting Errors",
                    PromptScript::noting(first, PromptScript::inspect(
                                                    [](VeldranPopupWindow &popup) {
                                                        auto &dialog = static_cast<FormattingErrorDialog &>(popup);
                                                        // These two calls leave the state that must not
                                                        // survive. Row 2 exists because the first file has
                                                        // three open brackets: in its first, second and
                                                        // fourth lines.
                                                        dialog.set_details_visible(true);
                                                        dialog.error_list->setCurrentRow(2);
                                                    },
                                                    PromptScript::click("Cancel"))));
    script_->expect("FormattingErrorDialog", "Possible Formatting Error",
                    PromptScript::noting(again, PromptScript::click("Import Anyway")));
    script_->expect("FormattingErrorDialog", "Possible Formatting Error",
                    PromptScript::noting(fresh, PromptScript::click("Import Anyway")));
    QCOMPARE(window().resolve_formatting_errors(first_file.errors, "a", first_file.review_text, "a.txt"),
             QStringLiteral("cancel"));
    QCOMPARE(window().resolve_formatting_errors(second_file.errors, "b", second_file.review_text, "b.txt"),
             QStringLiteral("import"));
    // Built with the same errors and source as the second question, so the second showing has an
    // exact counterpart to be compared with.
    window().execute_veldran_popup(new FormattingErrorDialog(second_file.errors, "b.txt", &window()));
    QVERIFY2(shown_again_as_new(first, again, fresh), "asked again, it showed otherwise than a new one");
}

void TestImportSteps::formatting_report_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    const QString hundred = QString(100, QLatin1Char('x'));
    QTest::newRow("100 characters stay whole") << hundred << ""
                                               << "Line 3, column 2: opening [ has no closing ]\n    " + hundred;
    // 101 characters are one too many: the first 97 and "..." together give 100 again, the longest
    // excerpt the report shows.
    QTest::newRow("101 characters become 97 and three dots")
        << hundred + "y"
        << ""
        << "Line 3, column 2: opening [ has no closing ]\n    " + hundred.left(97) + "...";
    // Blanks at both ends go, and every run inside becomes one blank. The line separator U+2028
    // counts as whitespace too, so the excerpt stays on one line.
    QTest::newRow("whitespace runs and line breaks collapse")
        << "  a \t\n b\u2028c  "
        << ""
        << "Line 3, column 2: opening [ has no closing ]\n    a b c";
    QTest::newRow("a source comes first") << "x"
                                          << "talk.txt"
                                          << "File: talk.txt\n\nLine 3, column 2: opening [ has no closing ]\n    x";
    // The indented line is written even when there is nothing to show, which leaves its four
    // blanks at the end of the report.
    QTest::newRow("no text gives four spaces") << ""
                                               << ""
                                               << "Line 3, column 2: opening [ has no closing ]\n    ";
}

void TestImportSteps::formatting_report()
{
    QFETCH(QString, text);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // Filled in by hand instead of coming from the format check, so the position and message are
    // fixed and the report alone is tested.
    veldran::text_processing::FormatDiagnostic error;
    error.unit = QStringLiteral("Line");
    error.number = 3;
    error.column = 2;
    error.message = QStringLiteral("opening [ has no closing ]");
    error.text = text;
    QCOMPARE(veldran::corpus_import::formatting_error_report({error}, source), expected);
    // With no diagnostics the source line stands alone, without the blank line that otherwise
    // separates it from the problems. With neither, the report is empty.
    QCOMPARE(veldran::corpus_import::formatting_error_report({}, QStringLiteral("talk.txt")),
             QStringLiteral("File: talk.txt"));
    QCOMPARE(veldran::corpus_import::formatting_error_report({}), QString());
}

void TestImportSteps::review_in_the_import_workspace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");    // of the focused problem (review_line when above 0)
    QTest::addColumn<int>("column");  // 1-based
    QTest::addColumn<int>("index");   // the focus index asked for
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor_line");  // 0-based block of the cursor

    // In "[A-1] hi" column 5 is the closing bracket. The selection reaches back over the code
    // characters 1, - and A and stops at the opening bracket, which is not part of it.
    QTest::newRow("a closing bracket takes its code") << "x\n[A-1] hi" << 2 << 5 << 0 << "A-1]" << 1;
    // From an opening bracket the selection runs forward over the code characters and ends at the
    // blank, so "hello" stays out.
    QTest::newRow("an opening bracket takes the code after it") << "[Ann hello" << 1 << 1 << 0 << "[Ann" << 0;
    // Column 40 is beyond the three characters of the line, so the position is drawn back to the
    // last one and there is still something selected.
    QTest::newRow("a column past the end selects the last character") << "abc" << 1 << 40 << 0 << "c" << 0;
    QTest::newRow("an empty line selects nothing") << "a\n\nb" << 2 << 1 << 0 << "" << 1;
    // Index 9 with two problems is drawn back to the last, which review_in_the_import_workspace
    // puts second in the list.
    QTest::newRow("a focus index past the end takes the last problem") << "one\n(two" << 2 << 1 << 9 << "(two" << 1;
    QTest::newRow("a negative focus index takes the first problem") << "(one\ntwo" << 1 << 1 << -3 << "(one" << 0;
    // The closing bracket is character 7 of the text, after the six characters [, A, n, n, the
    // quote and s. If the quote ended the code, the selection would be "s]" alone.
    QTest::newRow("a right single quote is a code character") << "[Ann\u2019s]" << 1 << 7 << 0 << "Ann\u2019s]" << 0;
}

void TestImportSteps::review_in_the_import_workspace()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, index);
    QFETCH(QString, selected);
    QFETCH(int, cursor_line);

    veldran::text_processing::FormatDiagnostic focused;
    focused.number = 99;  // the review place wins over the number
    focused.review_line = line;
    focused.review_column = column;
    veldran::text_processing::FormatDiagnostic other;
    other.number = 1;
    other.column = 1;
    // The problem to be focused goes where the index ends up: first for a negative index, last for
    // one past the end, and alone for 0.
    const Main::FormatDiagnostics errors = index < 0    ? Main::FormatDiagnostics{focused, other}
                                           : index == 0 ? Main::FormatDiagnostics{focused}
                                                        : Main::FormatDiagnostics{other, focused};
    window().import_part().import_area().prepare_text_review("Talk", text, errors, index);
    // The call fills the name field, brings the import page to the front and sets the editor's
    // cursor; the checks that follow take these one by one.
    QCOMPARE(window().lineEdit_FileName->text(), QStringLiteral("Talk"));
    QCOMPARE(window().tabWidget_Concordance->currentWidget(), window().tab_8);
    const QTextCursor cursor = window().plainTextEdit->textCursor();
    QCOMPARE(cursor.selectedText(), selected);
    QCOMPARE(cursor.block().blockNumber(), cursor_line);
}

// Covers texts whose opening words carry no speaker code, and the two ways to go on: give a code
// or import as it is. An empty expected_lines stands for a cancelled import.
void TestImportSteps::missing_speaker_step_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected_lines");  // empty: no value
    QTest::addColumn<QString>("expected_metadata");   // the four keys in order

    const QString assign = QStringLiteral("decision|Speaker Not Assigned|click:Assign Speaker Code\u2026");
    // Comments in parentheses and blank lines do not count as unattributed speech. Nothing is
    // asked, and none of the four metadata keys is written.
    QTest::newRow("codes after comments and blank lines are not asked about")
        << QStringList{"(intro)", "", "[A] hi"} << QStringList{} << QStringList{"(intro)", "", "[A] hi"}
        << "absent absent absent absent";
    // The text has a code further down, so the new one covers the opening alone and is stored
    // under the second key. The first key, for a whole text, stays absent.
    QTest::newRow("an opening before the first code gets the code")
        << QStringList{"hello", "[A] hi"} << QStringList{assign, "input|Assign Speaker Code|type:X"}
        << QStringList{"[X] hello", "[A] hi"} << "absent \"X\" false false";
    // The comment and the blank line are passed over, and the code goes before the first spoken
    // line. The typed " Y " is trimmed to Y before it is used and stored.
    QTest::newRow("a text without codes is attributed as a whole")
        << QStringList{"(c)", "", "words"} << QStringList{assign, "input|Assign Speaker Code|type: Y "}
        << QStringList{"(c)", "", "[Y] words"} << "\"Y\" absent false false";
    // With no spoken line to take, the code goes to the first line that is not blank, even though
    // that line is a comment.
    QTest::newRow("comments only: the first non-blank line gets the code")
        << QStringList{"", "(only a comment)"} << QStringList{assign, "input|Assign Speaker Code|type:Z"}
        << QStringList{"", "[Z] (only a comment)"} << "\"Z\" absent false false";
    // Unlike a refused new name in the duplicate step, a refused code is asked for again after the
    // notice, so the script has a second input.
    QTest::newRow("an invalid code is told and asked again")
        << QStringList{"words"}
        << QStringList{assign, "input|Assign Speaker Code|type:[bad]", "notice|Information|ok",
                       "input|Assign Speaker Code|type:Q"}
        << QStringList{"[Q] words"} << "\"Q\" absent false false";
    // The two flags differ in meaning, as the next row shows: with no code at all both are true,
    // while a text with codes further down sets contains_unattributed_text and leaves
    // speakerless_import false.
    QTest::newRow("import anyway without codes is speakerless")
        << QStringList{"words"} << QStringList{"decision|Speaker Not Assigned|click:Import Anyway"}
        << QStringList{"words"} << "absent absent true true";
    QTest::newRow("import anyway with codes keeps an unattributed opening")
        << QStringList{"words", "[A] x"} << QStringList{"decision|Speaker Not Assigned|click:Import Anyway"}
        << QStringList{"words", "[A] x"} << "absent absent false true";
    QTest::newRow("escape cancels") << QStringList{"words"} << QStringList{"decision|Speaker Not Assigned|escape"}
                                    << QStringList{} << "";
    QTest::newRow("cancelling the code prompt cancels")
        << QStringList{"words"} << QStringList{assign, "input|Assign Speaker Code|escape"} << QStringList{} << "";
}

void TestImportSteps::missing_speaker_step()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected_lines);
    QFETCH(QString, expected_metadata);

    run_script(steps);
    ci::ImportCandidate candidate = pasted("Talk", lines);
    // A copy to compare with after the call, because the step must return a new candidate and
    // leave the lines and metadata of the one passed in as they were.
    const ci::ImportCandidate before = candidate;
    const auto result = window().import_shared().resolve_missing_speaker_attribution(candidate);
    // The record passed in gains the cache keys only.
    QCOMPARE(candidate.lines, before.lines);
    QCOMPARE(candidate.metadata, before.metadata);
    // Set even in the rows that cancel: the codes are worked out on the way and kept with the
    // record passed in.
    QVERIFY(candidate.speaker_codes.has_value());
    if (expected_lines.isEmpty()) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->lines, expected_lines);
    // The review text must follow the new lines; a leftover one would bring back the text without
    // the assigned code.
    QCOMPARE(result->review_text, expected_lines.join('\n'));
    const QStringList keys{"assigned_whole_text_speaker_code", "assigned_unattributed_opening_speaker_code",
                           "speakerless_import", "contains_unattributed_text"};
    QStringList metadata;
    // Joined in the order of the keys, the four values give one string such as: absent "X" false
    // false.
    for (const QString &key : keys) {
        metadata << metadata_text(result->metadata, key.toUtf8().constData());
    }
    QCOMPARE(metadata.join(' '), expected_metadata);
    // A quote at the start means the first key holds a code, so the whole text was attributed. The
    // codes kept with the result must then match its new lines, and the opening must count as
    // attributed; values kept from before the assignment would be wrong here.
    if (expected_metadata.startsWith(QLatin1String("\""))) {
        QCOMPARE(result->speaker_codes, std::optional<QStringList>(Main::transcript_speaker_codes(result->lines)));
        QCOMPARE(result->has_unattributed_opening, std::optional<bool>(false));
    }
}

void TestImportSteps::assigning_a_code_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no lines give the prefix alone") << QStringList{} << QStringList{"[C]"};
    // The prefix adds "[C]" and one blank in front of a line that is kept as it is, so a line of
    // two blanks ends up with three after the bracket. With no better target the first line is
    // taken.
    QTest::newRow("a blank first line keeps its blanks") << QStringList{"  ", ""} << QStringList{"[C]   ", ""};
    // Without any text to set apart, the blank after the bracket is left out.
    QTest::newRow("an empty target takes the prefix alone") << QStringList{""} << QStringList{"[C]"};
    // The comment is passed over, and the line keeps its own two blanks after the one that belongs
    // to the prefix.
    QTest::newRow("leading whitespace is kept")
        << QStringList{"(x)", "  hi", "more"} << QStringList{"(x)", "[C]   hi", "more"};
}

void TestImportSteps::assigning_a_code()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(Main::assign_speaker_to_entire_transcript(lines, "C"), expected);
    // Codes count in the middle of a line too, which gives B. The repeated A is listed once, and C
    // is ignored because it stands inside parentheses.
    QCOMPARE(Main::transcript_speaker_codes({"[A] x [B]", "[A] (y [C]) z"}), (QStringList{"A", "B"}));
}

void TestImportSteps::conflict_step_data()
{
    // The corpus: "One" with the codes Anna and Ben, "Two" with Anna, "Gone" with Cleo.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("replace_name");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected_lines");  // empty: no value
    QTest::addColumn<QString>("resolutions");         // imported>resolution>resulting, ...; "absent"

    // The common start of the step lines for the conflict prompt; a row adds the answer. A row
    // with this prompt twice expects two separate questions.
    const QString ask = QStringLiteral("decision|Speaker Code Already in Corpus|");
    QTest::newRow("codes the corpus does not have pass without a prompt")
        << QStringList{"[Dora] hi"} << "" << QStringList{} << QStringList{"[Dora] hi"} << "absent";
    // "[cleo]" matches Cleo apart from case, but Gone is the text being replaced. Its codes go
    // with it, so they are no conflict, and the incoming spelling stays.
    QTest::newRow("codes only the replaced text has pass without a prompt")
        << QStringList{"[cleo] hi"} << "Gone" << QStringList{} << QStringList{"[cleo] hi"} << "absent";
    // One answer settles both spellings, and they take the form Anna. The bracket inside the
    // parentheses is part of a comment and is left alone.
    QTest::newRow("same person takes the corpus spelling in every case, outside comments")
        << QStringList{"[anna] hi", "[ANNA] (not [anna]) yes"} << "" << QStringList{ask + "click:Same Person"}
        << QStringList{"[Anna] hi", "[Anna] (not [anna]) yes"} << "anna>same>Anna";
    QTest::newRow("an exact spelling is recorded unchanged")
        << QStringList{"[Anna] hi"} << "" << QStringList{ask + "click:Same Person"} << QStringList{"[Anna] hi"}
        << "Anna>same>Anna";
    // The question and the record use "ben", the spelling met first; "BEN" is changed with it and
    // not asked about again.
    QTest::newRow("two spellings of one code are asked about once, the first met")
        << QStringList{"[ben] a", "[BEN] b"} << "" << QStringList{ask + "click:Same Person"}
        << QStringList{"[Ben] a", "[Ben] b"} << "ben>same>Ben";
    // The corpus has Anna before Ben, but the text mentions Ben first, and both the questions and
    // the records follow the text.
    QTest::newRow("codes are asked in the text's order")
        << QStringList{"[Ben] a", "[Anna] b"} << "" << QStringList{ask + "click:Same Person", ask + "click:Same Person"}
        << QStringList{"[Ben] a", "[Anna] b"} << "Ben>same>Ben, Anna>same>Anna";
    // "ben" is refused because it is a code of the corpus apart from case, and the prompt comes
    // again after the notice. " Anna K " is trimmed. Ben remains in conflict and gets a question
    // of its own afterwards.
    QTest::newRow("a different person gets the checked new code")
        << QStringList{"[Anna] a", "[Ben] b"} << ""
        << QStringList{ask + "click:Different Person \u2014 Change Code", "code|Use a Unique Speaker Code|type:ben",
                       "notice|Information|ok", "code|Use a Unique Speaker Code|type: Anna K ",
                       ask + "click:Same Person"}
        << QStringList{"[Anna K] a", "[Ben] b"} << "Anna>different>Anna K, Ben>same>Ben";
    QTest::newRow("the suggestion is the code with _2")
        << QStringList{"[Anna] a"} << ""
        << QStringList{ask + "click:Different Person \u2014 Change Code", "code|Use a Unique Speaker Code|ok"}
        << QStringList{"[Anna_2] a"} << "Anna>different>Anna_2";
    // Looking at the occurrences decides nothing: once the summary is closed the same question
    // returns, and one resolution is recorded for the code.
    QTest::newRow("review shows the occurrences, then asks again")
        << QStringList{"[Anna] a"} << ""
        << QStringList{ask + "click:Review Occurrences", "summary|Occurrences of Anna|ok", ask + "click:Same Person"}
        << QStringList{"[Anna] a"} << "Anna>same>Anna";
    QTest::newRow("cancel import gives no value")
        << QStringList{"[Anna] a"} << "" << QStringList{ask + "click:Cancel Import"} << QStringList{} << "";
    QTest::newRow("escape gives no value")
        << QStringList{"[Anna] a"} << "" << QStringList{ask + "escape"} << QStringList{} << "";
    QTest::newRow("a cancelled new code gives no value")
        << QStringList{"[Anna] a"} << ""
        << QStringList{ask + "click:Different Person \u2014 Change Code", "code|Use a Unique Speaker Code|escape"}
        << QStringList{} << "";
}

void TestImportSteps::conflict_step()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, replace_name);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected_lines);
    QFETCH(QString, resolutions);

    add_text(window(), "One", {"[Anna] x", "[Ben] y"});
    add_text(window(), "Two", {"[Anna] z"});
    add_text(window(), "Gone", {"[Cleo] w"});
    run_script(steps);
    ci::ImportCandidate candidate = pasted("Talk", lines);
    const ci::ImportCandidate before = candidate;
    // An empty name in the table means no text is replaced. It has to become nullopt and not an
    // empty string, which would count as the name of a text.
    const auto result = window().resolve_speaker_code_conflicts(
        candidate, replace_name.isEmpty() ? std::nullopt : std::optional<QString>(replace_name));
    QCOMPARE(candidate.lines, before.lines);
    QCOMPARE(candidate.metadata, before.metadata);
    if (expected_lines.isEmpty()) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->lines, expected_lines);
    QStringList got;
    // The key is written when at least one code was in conflict. Its absence is what the rows
    // without a prompt expect.
    if (result->metadata.contains("speaker_code_resolutions")) {
        // Each entry is cut down to the form of the table, for example "anna>same>Anna": the code
        // as it came in, the answer, and the code that now stands in the text.
        for (const auto &entry : result->metadata["speaker_code_resolutions"]) {
            got << QString::fromStdString(entry["imported_code"].get<std::string>() + ">" +
                                          entry["resolution"].get<std::string>() + ">" +
                                          entry["resulting_code"].get<std::string>());
        }
    } else {
        got << QStringLiteral("absent");
    }
    QCOMPARE(got.join(", "), resolutions);
    if (result->metadata.contains("speaker_code_resolutions")) {
        for (const auto &entry : result->metadata["speaker_code_resolutions"]) {
            // The texts that carry the corpus code, in corpus order.
            const bool anna = QString::fromStdString(entry["imported_code"].get<std::string>()).toLower() == "anna";
            // Compared as JSON text, so the order of the names counts as well. Anna is in One and
            // Two, Ben in One alone. Gone has neither code and must not be listed.
            QCOMPARE(QString::fromStdString(entry["existing_files"].dump()),
                     anna ? QStringLiteral("[\"One\",\"Two\"]") : QStringLiteral("[\"One\"]"));
        }
    }
}

void TestImportSteps::resolutions_name_the_texts_as_written()
{
    // Names of ASCII alone, and names with letters, quotes and characters beyond it: each
    // is recorded as its own UTF-8 text, in corpus order.
    const QStringList names{QStringLiteral("plain"), QStringLiteral("Stra\u00DFe \"zwei\""),
                            QStringLiteral("tab\there"), QStringLiteral("emoji \U0001F600"), QStringLiteral("last")};
    for (const QString &name : names) {
        add_text(window(), name, {"[Anna] words"});
    }
    // One conflict prompt for all five texts, because they share a single code.
    run_script({"decision|Speaker Code Already in Corpus|click:Same Person"});
    ci::ImportCandidate candidate = pasted("Talk", {"[Anna] hi"});
    const auto result = window().resolve_speaker_code_conflicts(candidate, std::nullopt);
    QVERIFY(result);
    // The names as UTF-8 bytes. The string after the byte 9F is split in two because a hex escape
    // takes in every hex digit that follows, and the letter e is one; joined together, the escape
    // would run on into the word.
    const veldran::ordered_json expected =
        veldran::ordered_json::array({"plain",
                                      "Stra\xC3\x9F"
                                      "e \"zwei\"",
                                      "tab\there", "emoji \xF0\x9F\x98\x80", "last"});
    // The comparison is made on the dumped JSON, so escapes such as those for the quotes and the
    // tab, and the order of the names, have to agree exactly.
    QCOMPARE(QString::fromStdString(result->metadata["speaker_code_resolutions"][0]["existing_files"].dump()),
             QString::fromStdString(expected.dump()));
}

// The statement names at most two of the texts and counts the rest. The question changes with the
// number as well: "both texts" for a single existing one, "the incoming and existing texts" from
// two on.
void TestImportSteps::conflict_summaries_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("question");

    const QString start =
        QStringLiteral("The speaker code \u201CAnna\u201D appears in the incoming text \u201CTalk\u201D "
                       "and is already used in ");
    const QString both = QStringLiteral("Does \u201CAnna\u201D identify the same person in both texts?");
    const QString many =
        QStringLiteral("Does \u201CAnna\u201D identify the same person in the incoming and existing texts?");
    QTest::newRow("one") << QStringList{"N1"} << start + "\u201CN1\u201D." << both;
    QTest::newRow("two") << QStringList{"N1", "N2"} << start + "\u201CN1\u201D and \u201CN2\u201D." << many;
    // Two names are shown, and 3 - 2 leaves 1, which takes the singular "text"; the next row, with
    // 4 - 2 = 2, takes the plural.
    QTest::newRow("three") << QStringList{"N1", "N2", "N3"}
                           << start + "\u201CN1\u201D, \u201CN2\u201D, and 1 other text." << many;
    QTest::newRow("four") << QStringList{"N1", "N2", "N3", "N4"}
                          << start + "\u201CN1\u201D, \u201CN2\u201D, and 2 other texts." << many;
}

void TestImportSteps::conflict_summaries()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, statement);
    QFETCH(QString, question);
    for (const QString &text : texts) {
        add_text(window(), text, {"[Anna] " + text});
    }
    QStringList shown;
    // Cancelling is enough, because the prompt's text is recorded when it is shown. It also makes
    // the call return no value, which is checked below.
    script_->expect(DECISION, "Speaker Code Already in Corpus", seen(shown, PromptScript::click("Cancel Import")));
    ci::ImportCandidate candidate = pasted("Talk", {"[Anna] hi"});
    QVERIFY(!window().resolve_speaker_code_conflicts(candidate));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(statement), qPrintable(shown[0]));
    QVERIFY2(shown[0].contains(question), qPrintable(shown[0]));
}

// Lists with repeated and blank names, given directly to the question. Blanks are passed over and
// each name counts once, in the order of first appearance.
void TestImportSteps::conflict_summaries_name_each_text_once_data()
{
    QTest::addColumn<QStringList>("existing_files");
    QTest::addColumn<QString>("named");
    QStringList thousands;
    // The numbers run to 4999 and are taken modulo 3000, so T0 to T1999 come twice and there are
    // 3000 different names. Each is followed by a blank or empty entry. Two are named, which
    // leaves 2998 to count.
    for (int i = 0; i < 5000; ++i) {
        thousands << QStringLiteral("T%1").arg(i % 3000) << (i % 7 == 0 ? QStringLiteral(" ") : QString());
    }
    QTest::newRow("a repeat") << QStringList{"N1", "N1"} << "\u201CN1\u201D.";
    // The names that remain are N1, N2 and N3, so two are shown and one is counted.
    QTest::newRow("blanks and repeats among others") << QStringList{"N1", " ", "", "N2", "N1", "\t", "N3", "N2"}
                                                     << "\u201CN1\u201D, \u201CN2\u201D, and 1 other text.";
    // With no usable name left, the statement falls back to a general phrase instead of showing
    // empty quotes.
    QTest::newRow("only blanks") << QStringList{"", " "} << "another corpus text.";
    QTest::newRow("thousands, most repeated") << thousands << "\u201CT0\u201D, \u201CT1\u201D, and 2998 other texts.";
}

void TestImportSteps::conflict_summaries_name_each_text_once()
{
    QFETCH(QStringList, existing_files);
    QFETCH(QString, named);
    QStringList shown;
    script_->expect(DECISION, "Speaker Code Already in Corpus", seen(shown, PromptScript::click("Cancel Import")));
    // The question is asked without going through the corpus, which makes it possible to pass
    // lists that hold blanks and repeats. It returns the decision together with a code.
    const auto [decision, code] = window().import_part().import_area().ask_speaker_code_identity(
        "Anna", "Anna", existing_files, pasted("Talk", {"[Anna] hi"}));
    QCOMPARE(decision, QStringLiteral("cancel"));
    QCOMPARE(shown.size(), 1);
    // The words before the names are part of the check, so the list has to start exactly there; a
    // blank or wrong name in front would fail it.
    QVERIFY2(shown[0].contains("and is already used in " + named), qPrintable(shown[0]));
}

void TestImportSteps::conflict_summaries_of_lists_asked_in_turn_data()
{
    // The lists asked about one after another, names apart by "|", and what each question
    // names: mostly a list is the one before it with the texts added since.
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QStringList>("named");
    QStringList tens;
    QStringList forties;
    for (int i = 0; i < 10; ++i) {
        tens << QStringLiteral("T%1").arg(i);
    }
    // Starts with the ten names of the first list and goes on with T10 to T19 followed by T0 to
    // T19 again: 40 entries, 20 different names, so 18 others besides the two shown.
    forties = tens;
    for (int i = 10; i < 40; ++i) {
        forties << QStringLiteral("T%1").arg(i % 20);
    }
    // Each list starts with the one before it. In the third, the names after the first two entries
    // include a blank and N1 again, which leaves three different names.
    QTest::newRow("repeats and blanks added after")
        << QStringList{"N1", "N1|N1", "N1|N1|N2| |N1|N3"}
        << QStringList{"\u201CN1\u201D.", "\u201CN1\u201D.", "\u201CN1\u201D, \u201CN2\u201D, and 1 other text."};
    QTest::newRow("grown past a small table") << QStringList{tens.join('|'), forties.join('|')}
                                              << QStringList{"\u201CT0\u201D, \u201CT1\u201D, and 8 other texts.",
                                                             "\u201CT0\u201D, \u201CT1\u201D, and 18 other texts."};
    // The third list continues the first, but the second, in another order, was asked in between.
    // Names counted for one list must not leak into the next: the third has A, B, C and D, so two
    // others.
    QTest::newRow("another list between")
        << QStringList{"A|B|C", "B|A", "A|B|C|A|D"}
        << QStringList{"\u201CA\u201D, \u201CB\u201D, and 1 other text.", "\u201CB\u201D and \u201CA\u201D.",
                       "\u201CA\u201D, \u201CB\u201D, and 2 other texts."};
    // Each list is the beginning of the one before. Names that belong to the longer list have to
    // disappear from the statement.
    QTest::newRow("shorter than the one before") << QStringList{"A|B|C", "A|B", "A"}
                                                 << QStringList{"\u201CA\u201D, \u201CB\u201D, and 1 other text.",
                                                                "\u201CA\u201D and \u201CB\u201D.", "\u201CA\u201D."};
}

void TestImportSteps::conflict_summaries_of_lists_asked_in_turn()
{
    QFETCH(QStringList, lists);
    QFETCH(QStringList, named);
    // All turns use the same window and import area, so anything kept from one question to the
    // next is still there when the following list is asked about.
    for (int turn = 0; turn < lists.size(); ++turn) {
        QStringList shown;
        script_->expect(DECISION, "Speaker Code Already in Corpus", seen(shown, PromptScript::click("Cancel Import")));
        // split keeps empty and blank parts, so the entry " " in a list reaches the question as a
        // name of its own.
        const QStringList files = lists[turn].split(QLatin1Char('|'));
        (void)window().import_part().import_area().ask_speaker_code_identity("Anna", "Anna", files,
                                                                             pasted("Talk", {"[Anna] hi"}));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("and is already used in " + named[turn]), qPrintable(shown[0]));
    }
}

void TestImportSteps::commit_adds_codes_by_folding()
{
    add_text(window(), "First", {"[A] x", "[B] y"});
    QCOMPARE(window().import_shared().listed_speaker_code_names(), (QStringList{"A", "B"}));
    const int revision = window().shared_state._corpus_revision;
    // "[a]" counts as the existing A, and B is known, so C is the one code added to the list.
    window().commit_import_candidate(pasted("Second", {"[B] p", "[a] q", "[C] r"}));
    QCOMPARE(window().import_shared().listed_speaker_code_names(), (QStringList{"A", "B", "C"}));
    // The first row of the list widget is an entry for lines without a speaker and not a code; the
    // name list checked above does not contain it.
    QCOMPARE(window().listview_speaker_code->item(0)->text(), QStringLiteral("No speaker assigned"));
    QVERIFY(window().listview_speaker_code->item(0)->font().italic());
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"First", "Second"}));
    // A commit counts as a single change of the corpus, however many lines it adds.
    QCOMPARE(window().shared_state._corpus_revision, revision + 1);
    // Two lines of First and three of Second.
    QCOMPARE(window().shared_state.combined_files_lines->row_count(), size_t(5));
    QVERIFY(window().shared_state.project_dirty);

    // Rows built off the thread and rows built here give the same table.
    ci::ImportCandidate prepared = pasted("Third", {"[D] s", "t"});
    // The rows are made from the candidate's own name and lines by the same function as elsewhere;
    // they have to match both, because the commit can take them over instead of building them.
    prepared.prepared_rows =
        std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows("Third", prepared.lines));
    window().commit_import_candidate(prepared);
    // Holds the table on its own, so that it outlives the window, which is replaced next.
    const veldran::CorpusTablePtr with_prepared = window().shared_state.combined_files_lines;
    // A new window gets the same three texts in the same order, this time without prepared rows,
    // and its table must be equal row by row.
    window_ = std::make_unique<Main>();
    add_text(window(), "First", {"[A] x", "[B] y"});
    window().commit_import_candidate(pasted("Second", {"[B] p", "[a] q", "[C] r"}));
    window().commit_import_candidate(pasted("Third", {"[D] s", "t"}));
    QCOMPARE(window().shared_state.combined_files_lines->rows(), with_prepared->rows());
    script_.reset();
}

void TestImportSteps::commit_replaces_in_place()
{
    // T stands between two other texts, so a replacement that removed it and added it at the end
    // would show in the order of the names.
    add_text(window(), "Before", {"[A] a"});
    add_text(window(), "T", {"[Old] t1", "t2"});
    add_text(window(), "After", {"[Z] z"});
    // A key the new candidate lacks. It shows whether the old record was replaced as a whole or
    // merged with the new one.
    window().shared_state.import_metadata.get("T")->set("marker", "old");
    window().shared_state.import_metadata.get("T")->set(
        "speaker_code_resolutions",
        veldran::ordered_json::array({{{"imported_code", "old"},
                                       {"resolution", "same"},
                                       {"resulting_code", "Old"},
                                       {"existing_files", veldran::ordered_json::array({"Before"})}}}));
    // Taken before the commit, because the undo entry has to hold the record as it was at this
    // point.
    const std::string old_record = window().shared_state.import_metadata.get("T")->json().dump();

    // A candidate named U replacing T; its hash predates a correction of its lines.
    ci::ImportCandidate candidate = pasted("U", {"[New] u"});
    // The lines are changed after the candidate was made, so a hash taken from the first lines no
    // longer fits. The commit has to store that of the corrected text.
    candidate.lines = QStringList{"[New] corrected"};
    // These rows carry the name U, while the commit puts the text in under T. The checks of the
    // table's names show that U does not get through.
    candidate.prepared_rows =
        std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows("U", candidate.lines));
    window().commit_import_candidate(candidate, QString("T"));

    const veldran::CorpusTable &table = *window().shared_state.combined_files_lines;
    // The text keeps its place and its name T, although the candidate is called U.
    QCOMPARE(table.file_names(), (QStringList{"Before", "T", "After"}));
    QCOMPARE(table.corpus_text("T"), QStringLiteral("[New] corrected"));
    QCOMPARE(list_texts(window().listview_files_conc), (QStringList{"Before", "T", "After"}));
    // Old was used by the replaced text alone and is gone; New appears at the place of T and not
    // at the end.
    QCOMPARE(window().import_shared().listed_speaker_code_names(), (QStringList{"A", "New", "Z"}));
    const veldran::ordered_json &metadata = window().shared_state.import_metadata.get("T")->json();
    QVERIFY(!metadata.contains("marker"));
    QVERIFY(!metadata.contains("speaker_code_resolutions"));
    QCOMPARE(QString::fromStdString(metadata["content_sha256"].get<std::string>()),
             ci::transcript_content_hash({"[New] corrected"}));
    QCOMPARE(window().transcript_shared()._transcript_undo_history.get("T")->size(), size_t(1));
    const auto &undo = window().transcript_shared()._transcript_undo_history.get("T")->back();
    // The replaced text can be brought back from this entry: its lines joined by line breaks, and
    // its metadata unchanged, including the marker and the resolutions.
    QCOMPARE(undo.reason, QStringLiteral("replacement"));
    QCOMPARE(undo.text, QStringLiteral("[Old] t1\nt2"));
    QCOMPARE(QString::fromStdString(undo.metadata.json().dump()), QString::fromStdString(old_record));

    // The history keeps the ten newest; a text not in the corpus records nothing.
    for (int i = 0; i < 11; ++i) {
        // With the "replacement" entry there are 12 records in all. Ten are kept, so "replacement"
        // and "0" fall out and "1" is the oldest left, which the check of front() expects.
        window().import_shared().record_transcript_undo("T", QString::number(i));
    }
    QCOMPARE(window().transcript_shared()._transcript_undo_history.get("T")->size(), size_t(10));
    QCOMPARE(window().transcript_shared()._transcript_undo_history.get("T")->front().reason, QStringLiteral("1"));
    window().import_shared().record_transcript_undo("Missing", "x");
    QVERIFY(!window().transcript_shared()._transcript_undo_history.contains("Missing"));

    // A replace name without rows fails before anything changes.
    const veldran::CorpusTablePtr unchanged = window().shared_state.combined_files_lines;
    window().project_part().mark_project_clean();
    // The name to be replaced is looked up before anything is written, so the failed commit leaves
    // both the table and the clean mark as they were.
    QVERIFY_EXCEPTION_THROWN(window().commit_import_candidate(pasted("V", {"v"}), QString("Missing")),
                             veldran::CorpusTextNotFoundError);
    QCOMPARE(window().shared_state.combined_files_lines, unchanged);
    QVERIFY(!window().shared_state.project_dirty);
}

// The commit swaps in the new table, marks the project as changed, and then refreshes the views.
// If the mark came after the refresh, an error there would leave a changed corpus in a project
// that counts as saved.
void TestImportSteps::commit_marks_dirty_once_the_table_is_swapped()
{
    // A clipboard model whose row removal throws makes the refresh fail after the swap.
    struct FailingModel : QStandardItemModel {
        using QStandardItemModel::QStandardItemModel;
        bool removeRows(int, int, const QModelIndex &) override { throw std::runtime_error("refresh failed"); }
    };
    auto *model = new FailingModel(0, 6, window_.get());
    model->setHorizontalHeaderLabels({"Speaker", "a", "b", "c", "Source", "d"});
    // The Source column holds "Talk", the name committed below, so the refresh has a row to remove
    // from this model and runs into the exception.
    model->appendRow(QList<QStandardItem *>{new QStandardItem("S"), new QStandardItem, new QStandardItem,
                                            new QStandardItem, new QStandardItem("Talk"), new QStandardItem});
    window().table_results_to_export->setModel(model);
    // Without this the check of project_dirty would prove nothing, as the project might be marked
    // already.
    window().project_part().mark_project_clean();
    QVERIFY_EXCEPTION_THROWN(window().commit_import_candidate(pasted("Talk", {"[A] x"})), std::runtime_error);
    // The exception reaches the caller, but the new text stays in the corpus; the commit is not
    // rolled back.
    QVERIFY(window().shared_state.combined_files_lines->contains_text("Talk"));
    QVERIFY(window().shared_state.project_dirty);
}

// Without force, the summary speaks up for a problem alone, as a plain notice. With force it shows
// the counts and the texts by section.
void TestImportSteps::summary_data()
{
    QTest::addColumn<QStringList>("outcomes");  // name|state|detail
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("expected");  // "" for nothing shown, else the prompt's class|title|text

    QTest::newRow("one problem without force is a notice")
        << QStringList{"a.txt|problem|bad bytes"} << false
        << "notice|Information|The file a.txt could not be imported:\nbad bytes";
    // The notice tells the first problem in the list and passes over the second, although both
    // files failed.
    QTest::newRow("two problems without force show the first only")
        << QStringList{"a.txt|imported|", "b.txt|problem|first", "c.txt|problem|second"} << false
        << "notice|Information|The file b.txt could not be imported:\nfirst";
    // A skipped text is not a problem, so a run without force stays silent about it.
    QTest::newRow("no problem without force shows nothing")
        << QStringList{"a.txt|imported|", "b.txt|skipped|cancelled"} << false << "";
    QTest::newRow("forced: all three sections")
        << QStringList{"a|imported|", "b.txt|skipped|review cancelled", "c.txt|problem|broken"} << true
        << "summary|Import Summary|Imported: 1    Skipped: 1    Problems: 1\n\n"
           "Imported:\na\n\nSkipped:\nb.txt \u2014 review cancelled\n\nProblems:\nc.txt \u2014 broken";
    QTest::newRow("forced: imported only")
        << QStringList{"a|imported|", "b|imported|"} << true
        << "summary|Import Summary|Imported: 2    Skipped: 0    Problems: 0\n\nImported:\na\nb";
}

void TestImportSteps::summary()
{
    QFETCH(QStringList, outcomes);
    QFETCH(bool, force);
    QFETCH(QString, expected);
    std::vector<ci::ImportOutcome> list;
    for (const QString &line : outcomes) {
        // An outcome without detail still ends in a bar, as in "a.txt|imported|", so that the
        // third part exists and can be read.
        const QStringList parts = line.split('|');
        list.push_back(ci::ImportOutcome{parts[0], parts[1], parts[2]});
    }
    QStringList shown;
    // When nothing is expected no prompt is scripted, and the call has to return without asking
    // anything.
    if (!expected.isEmpty()) {
        const QStringList parts = expected.split('|');
        script_->expect(parts[0] == QLatin1String("notice") ? NOTICE : SUMMARY, parts[1],
                        seen(shown, PromptScript::click(QStringLiteral("OK"))));
    }
    window().show_import_summary(list, force);
    if (!expected.isEmpty()) {
        QCOMPARE(shown.size(), 1);
        // From the third part on, the expected text is cut at its blank lines, and each piece must
        // occur in the prompt. Line breaks inside a piece still have to match, while the spacing
        // between sections is not compared.
        for (const QString &line : expected.section('|', 2).split("\n\n")) {
            QVERIFY2(shown[0].contains(line), qPrintable(shown[0] + " lacks " + line));
        }
    }
}

// Runs real files through the whole import: one good text with its suffix in capitals, one of an
// unsupported type and one that cannot be decoded. The outcomes come back in the order of the
// files.
void TestImportSteps::synchronous_import()
{
    QTemporaryDir folder;
    write_file(folder.filePath("first.TXT"), "[A] hello\n");
    write_file(folder.filePath("notes.pdf"), "%PDF");
    // The byte E9 opens a three-byte sequence in UTF-8, but a line break follows it, so the file
    // is not valid UTF-8.
    write_file(folder.filePath("bad.txt"), "caf\xe9\n");
    QStringList shown;
    script_->expect(SUMMARY, "Import Summary", seen(shown, PromptScript::click(QStringLiteral("OK"))));
    const auto outcomes = window().import_part().import_area().import_text_files(
        {folder.filePath("first.TXT"), folder.filePath("notes.pdf"), folder.filePath("bad.txt")});
    QVERIFY(outcomes);
    QCOMPARE(outcomes->size(), size_t(3));
    // Name and state in one comparison. The suffix is dropped from the name although it is written
    // ".TXT".
    QCOMPARE((*outcomes)[0].name + (*outcomes)[0].state, QStringLiteral("firstimported"));
    QCOMPARE((*outcomes)[1].detail, QStringLiteral("unsupported file type"));
    QCOMPARE((*outcomes)[2].detail, ci::TXT_NOT_UTF8_MESSAGE);
    // An unsupported type counts as skipped, and a file that cannot be decoded counts as a
    // problem.
    QVERIFY(shown[0].contains("Imported: 1    Skipped: 1    Problems: 1"));
    QCOMPARE(list_texts(window().listview_files_conc), QStringList{"first"});
    // No files give no value instead of an empty list, and no second summary is shown, as the
    // script has no prompt left for one.
    QCOMPARE(window().import_part().import_area().import_text_files({}), std::nullopt);
}

// Supplies main() with an application object for the widgets. The class with Q_OBJECT is defined
// in this source and not in a header, so the moc output has to be included after it.
QTEST_MAIN(TestImportSteps)
#include "test_import_steps.moc"
