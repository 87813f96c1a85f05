// Merge group commands over the sidebar lists: creating from a selection (refusals in their
// order, the editor driven through the prompt runner), names checked after NFC and full
// case folding, renaming, editing, deleting, reconciling, the group menu, the Create Group
// enabling rule, and a seeded run of random commands against a plain model of them.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "base/item_roles_and_limits.h"
#include "menu_answer.h"
#include "resources/veldran_resources.h"
#include "support/list_readings.h"
#include "support/prompts/prompt_script.h"
#include "widgets/group_editor_dialog.h"
#include "widgets/scope_line_edit.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_text_input_prompt.h"
#include "widgets/veldran_tooltip_popup.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <random>

namespace {

// The order is that in which init() fills the file list, and editors are expected to offer the
// names in it. "A.txt" and "a.txt" differ only in case, so a test that confused member case would
// pick or match the wrong row.
const QStringList FILES = {"A.txt", "a.txt", "B.txt", "C.txt", "D.txt"};
// The "No speaker assigned" row is left out here because it can't be a member of a group. init()
// adds it separately, ahead of these names.
const QStringList SPEAKERS = {"S1", "s1", "S2", "S3"};

using veldran::test::list_texts;

// Makes the selection exactly the rows whose text is in `texts`. A name the list doesn't hold is
// passed over silently, so a misspelt name shows up only as a smaller selection.
void select_texts(QListWidget *list, const QStringList &texts)
{
    // Without this, a selection left by an earlier call would be added to the new one. The random
    // run calls this again and again on the same window.
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row) {
        // The comparison respects case: asking for "A.txt" leaves the row "a.txt" unselected.
        if (texts.contains(list->item(row)->text())) {
            list->item(row)->setSelected(true);
        }
    }
}

// The editor's answer: the offered and first checked names are read, then `checked` are
// the checked names, `name` is typed, and the accept button or Cancel is clicked.
PromptScript::Answer editor_answer(QStringList *offered, QStringList *first_checked, const QStringList &checked,
                                   const QString &name, bool accept)
{
    // Captured by value, because the answer runs later, when the command under test opens its
    // editor. The two pointers are copied as pointers, so the lists they point to must live until
    // that command has returned.
    return [=](VeldranPopupWindow &popup) {
        // A cast to a reference throws std::bad_cast if another kind of popup turns up, so a wrong
        // prompt can't be answered by accident.
        auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
        // Both readings are optional; the random run passes nullptr for them, as it compares only
        // the outcome.
        if (offered != nullptr) {
            offered->clear();
            for (int row = 0; row < editor.member_list->count(); ++row) {
                *offered << editor.member_list->item(row)->text();
            }
        }
        // Has to be read before the loop below, which overwrites the check marks the editor opened
        // with.
        if (first_checked != nullptr) {
            *first_checked = editor.selected_members();
        }
        // Each row is set one way or the other, so the marks the editor opened with have no
        // influence on the result. A name in `checked` that isn't offered is ignored.
        for (int row = 0; row < editor.member_list->count(); ++row) {
            QListWidgetItem *item = editor.member_list->item(row);
            item->setCheckState(checked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
        // The name and marks are filled in even when Cancel follows, so a cancelled row also
        // proves that the entered values are thrown away.
        editor.name_field->setText(name);
        QTest::mouseClick(accept ? editor.accept_button : editor.cancel_button, Qt::LeftButton);
    };
}

// Appends the notice's message to `notices` and then clicks OK. Appending keeps several notices in
// the order shown, which deleting() relies on when it reads the first of two.
PromptScript::Answer read_notice(QStringList *notices)
{
    return PromptScript::inspect(
        [notices](VeldranPopupWindow &popup) {
            *notices << shown_statement(qobject_cast<VeldranDecisionPrompt *>(&popup)->reason_label);
        },
        PromptScript::click(QStringLiteral("OK")));
}

// The tail adds its own length. An emoji is one code point but two UTF-16 units, so 79 letters
// plus an emoji make 80 code points in a QString of size 81.
QString text_of_code_points(int count, const QString &tail = QString())
{
    return QString(count, QLatin1Char('n')) + tail;
}

}  // namespace

// Each data row runs against its own window: init() builds and fills it, the test queues the
// answers it expects in the script, runs a command and compares the lists, and cleanup() checks
// the script. Answers must be queued before the command is called, since the prompts are answered
// while it is still running. The groups themselves are held by the window's list items, in item
// data roles.
class TestGroupCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void group_names_data();
    void group_names();
    void creating_data();
    void creating();
    void member_sets_ignore_order_not_case();
    void tooltips_show_names_as_written_data();
    void tooltips_show_names_as_written();
    void create_group_enabling_data();
    void create_group_enabling();
    void renaming_data();
    void renaming();
    void editing_data();
    void editing();
    void pasted_names_keep_whole_characters_data();
    void pasted_names_keep_whole_characters();
    void refusal_stays_in_the_editor();
    void deleting_data();
    void deleting();
    void reconciling();
    void group_menu_data();
    void group_menu();
    void controls_are_set_up();
    void random_commands_agree_with_a_model_data();
    void random_commands_agree_with_a_model();

private:
    QListWidgetItem *add_group(const QString &kind, const QStringList &members, const QString &name = QString());

    // Belongs to the whole run, not to one row; the directory is removed when the test object is
    // destroyed.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    // Must outlive the window it answers for. cleanup() destroys the window first, and init()
    // replaces the script only afterwards.
    std::unique_ptr<PromptScript> script_;
    // Messages of the notices shown so far, in order. read_notice() fills it, so a notice appears
    // here only if an answer was queued for it.
    QStringList notices_;
};

void TestGroupCommands::initTestCase()
{
    // An invalid temporary directory would have no usable path to point the configuration at, so
    // the run stops here.
    QVERIFY(config_home_.isValid());
    // Set before init() builds the first window, so that configuration looked up through this
    // variable is kept apart from the user's own. encodeName() gives the path in the encoding used
    // for file names.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestGroupCommands::init()
{
    window_ = std::make_unique<Main>();
    script_ = std::make_unique<PromptScript>();
    // Installed before any test command runs, so that prompts are answered by the script and none
    // waits for a person.
    window_->services_part().set_prompt_answerer(script_->answerer());
    notices_.clear();
    // Adding in this order fixes the row order of the file list, which the tests on offered and
    // stored members compare with.
    for (const QString &file : FILES) {
        window_->import_shared().add_corpus_file_item(file);
    }
    // Becomes the first row of the speaker list. Its role value is what sets it apart: the rows
    // added from SPEAKERS carry no such data, and creating() uses that to leave this row out of
    // the names it expects.
    auto *no_speaker = new QListWidgetItem(QStringLiteral("No speaker assigned"));
    no_speaker->setData(SPEAKER_SCOPE_VALUE_ROLE, QStringLiteral("__none__"));
    // The list takes ownership of the item here, so it is not deleted by the test.
    window_->listview_speaker_code->addItem(no_speaker);
    window_->listview_speaker_code->addItems(SPEAKERS);
    // A fixed size keeps the geometry steady; group_menu() needs blank space in the group list
    // below three rows.
    window_->resize(1100, 760);
    window_->show();
    // Several tests click at item rectangles and send key presses, which need a window that is
    // really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestGroupCommands::cleanup()
{
    // Prompt trouble recorded by the script is reported here, so it counts against the row that
    // caused it even when that row's own comparisons passed.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    window_.reset();
}

// Puts a group straight into the list of its kind, past the editor and its refusals. Members are
// not compared with the sidebar lists, so a test can store names that don't exist there or one
// name twice. An empty `name` makes an unnamed group. The list owns the returned item, so the
// pointer is dead once the list is cleared or the group deleted.
QListWidgetItem *TestGroupCommands::add_group(const QString &kind, const QStringList &members, const QString &name)
{
    // Anything but "text" means the speaker list.
    QListWidget *list =
        kind == QLatin1String("text") ? window_->listview_files_conc_merged : window_->listview_speaker_code_merged;
    return window_->add_merge_item(list, members, name, kind);
}

// The rows are judged against three groups made in group_names(): "Pilot" among the texts,
// "Straße" among the speakers, and an unnamed one shown as "A.txt, B.txt". An empty message means
// the name is accepted.
void TestGroupCommands::group_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exclude_pilot");
    QTest::addColumn<QString>("message");
    const QString too_long = QStringLiteral("Group names must contain no more than 80 characters.");
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("empty") << "" << false << "";
    // 79 letters and an emoji are 80 code points but 81 UTF-16 units. Accepting them proves that
    // the limit counts code points; a plain size() check would refuse.
    QTest::newRow("80 code points with an emoji") << text_of_code_points(79, emoji) << false << "";
    QTest::newRow("81 code points with an emoji") << text_of_code_points(80, emoji) << false << too_long;
    QTest::newRow("81 plain") << text_of_code_points(81) << false << too_long;
    QTest::newRow("same name") << "Pilot" << false
                               << QStringLiteral("The group name \u201CPilot\u201D is already in use.");
    QTest::newRow("case only") << "PILOT" << false
                               << QStringLiteral("The group name \u201CPILOT\u201D is already in use.");
    // Leaving the group out of the search is what lets a group take its own name again in another
    // case.
    QTest::newRow("the group itself left out") << "pilot" << true << "";
    // Two rules at once. Full case folding turns both "Straße" and "STRASSE" into "strasse", where
    // lowercasing alone would keep them apart; and a name is refused although the group that has
    // it is in the other list.
    QTest::newRow("ß folds to ss, other list")
        << "STRASSE" << false << QStringLiteral("The group name \u201CSTRASSE\u201D is already in use.");
    // The text shown for an unnamed group is built from its members and is not a name, so it
    // doesn't reserve anything.
    QTest::newRow("an unnamed group's preview is free") << "A.txt, B.txt" << false << "";
    // The check takes the name as given, so " Pilot" differs from "Pilot". Trimming belongs to the
    // commands: creating() shows "  DUO " being refused as "DUO".
    QTest::newRow("not trimmed here") << " Pilot" << false << "";
}

void TestGroupCommands::group_names()
{
    QFETCH(QString, name);
    QFETCH(bool, exclude_pilot);
    QFETCH(QString, message);
    QListWidgetItem *pilot = add_group("text", {"A.txt", "C.txt"}, "Pilot");
    add_group("speaker", {"S1", "S2"}, QStringLiteral("Straße"));
    add_group("text", {"A.txt", "B.txt"});
    // A null pointer leaves no group out of the search.
    const std::optional<QString> refused = window_->validate_group_name(name, exclude_pilot ? pilot : nullptr);
    // An accepted name comes back as an empty optional and is compared as an empty string, which
    // lets one column serve both outcomes.
    QCOMPARE(refused.value_or(QString()), message);
}

// Rows run against the groups that creating() sets up. They follow the order of the refusals:
// no-speaker row, too few items, same members, then the editor, then same members again and the
// name. A row that could fail two checks shows which one speaks first.
void TestGroupCommands::creating_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("checked");  // in the editor; empty: the editor is not expected
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("groups");  // the kind's list afterwards
    const QString dup = QStringLiteral("A group with exactly these members already exists.");
    // Two forms of group text: an unnamed group lists its members, a named one shows its name and
    // the member count.
    const QStringList existing_text = {"C.txt, D.txt", "Panel (2 texts)"};
    // One selected row would also be too few; the message shows that the no-speaker check comes
    // before the count.
    QTest::newRow("no-speaker row alone")
        << "speaker" << QStringList{"No speaker assigned"} << QStringList{} << "" << false
        << "No speaker assigned cannot be added to a speaker group." << QStringList{"S2, S3"};
    // Two real speakers are selected as well, so the command could have gone on without the odd
    // row. It refuses the whole selection instead.
    QTest::newRow("no-speaker row before the count")
        << "speaker" << QStringList{"No speaker assigned", "S1", "S3"} << QStringList{} << "" << false
        << "No speaker assigned cannot be added to a speaker group." << QStringList{"S2, S3"};
    QTest::newRow("one text") << "text" << QStringList{"A.txt"} << QStringList{} << "" << false
                              << "Select at least two items to create a group." << existing_text;
    // The stored group was made as C, D and the selection is given as D, C: membership is compared
    // without regard to order, and no editor opens.
    QTest::newRow("duplicate before the editor, any order")
        << "text" << QStringList{"D.txt", "C.txt"} << QStringList{} << "" << false << dup << existing_text;
    // The selection B, C, D matches no group, so the editor opens. Unchecking B leaves C, D, which
    // does exist, and that is why the members are compared a second time after the editor.
    QTest::newRow("duplicate after the editor") << "text" << QStringList{"B.txt", "C.txt", "D.txt"}
                                                << QStringList{"C.txt", "D.txt"} << "" << false << dup << existing_text;
    QTest::newRow("a text group does not block a speaker group")
        << "speaker" << QStringList{"S1", "S2"} << QStringList{"S1", "S2"} << "" << false << ""
        << QStringList{"S2, S3", "S1, S2"};
    // Neither a notice nor a group: a cancelled command leaves the list as it was even though a
    // name was typed.
    QTest::newRow("cancelled") << "text" << QStringList{"A.txt", "B.txt"} << QStringList{"A.txt", "B.txt"} << "Named"
                               << true << "" << existing_text;
    // The field takes 80 characters; NFC makes these 160.
    QTest::newRow("name too long after NFC")
        << "text" << QStringList{"A.txt", "B.txt"} << QStringList{"A.txt", "B.txt"} << QString(80, QChar(0x958))
        << false << "Group names must contain no more than 80 characters." << existing_text;
    // The name is trimmed and then folded to "duo", which a speaker group already has. The notice
    // quotes it trimmed but in the case typed.
    QTest::newRow("name in use in the other list, case folded")
        << "text" << QStringList{"A.txt", "B.txt"} << QStringList{"A.txt", "B.txt"} << "  DUO " << false
        << QStringLiteral("The group name \u201CDUO\u201D is already in use.") << existing_text;
    // Both the selection and the checked names are given out of order, yet the members come out as
    // A, a, D. The preview spells out two of the three and counts the rest. A name of blanks only
    // counts as no name.
    QTest::newRow("unnamed, members in list order")
        << "text" << QStringList{"D.txt", "A.txt", "a.txt"} << QStringList{"a.txt", "D.txt", "A.txt"} << "  " << false
        << "" << QStringList{"C.txt, D.txt", "Panel (2 texts)", "A.txt, a.txt + 1 more"};
    // The name is typed as "e" followed by a combining acute accent and is stored as the single
    // character U+00E9.
    QTest::newRow("named, NFC") << "text" << QStringList{"A.txt", "B.txt"} << QStringList{"A.txt", "B.txt"}
                                << QStringLiteral("Caf") + QChar(0x65) + QChar(0x301) << false << ""
                                << QStringList{"C.txt, D.txt", "Panel (2 texts)",
                                               QStringLiteral("Caf\u00E9 (2 texts)")};
}

// The expected prompts are queued in the order they should appear, the editor before the notice,
// and only then is the command run. For a row whose `checked` is empty no editor is queued.
void TestGroupCommands::creating()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, checked);
    QFETCH(QString, name);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    QFETCH(QStringList, groups);
    add_group("text", {"C.txt", "D.txt"});
    add_group("text", {"A.txt", "C.txt"}, "Panel");
    add_group("speaker", {"S2", "S3"});
    add_group("speaker", {"S1", "s1"}, "duo");
    QListWidget *groups_list =
        kind == QLatin1String("text") ? window_->listview_files_conc_merged : window_->listview_speaker_code_merged;
    // The named speaker group serves the name rows; the speaker rows compare the rest.
    if (kind == QLatin1String("speaker")) {
        // takeItem() hands the item over to the caller, so it has to be deleted here. Row 1 is
        // "duo", the second speaker group added; "S2, S3" stays.
        delete window_->listview_speaker_code_merged->takeItem(1);
    }
    QListWidget *source = kind == QLatin1String("text") ? window_->listview_files_conc : window_->listview_speaker_code;
    select_texts(source, selected);
    QStringList offered;
    QStringList first_checked;
    if (!checked.isEmpty()) {
        script_->expect(
            "GroupEditorDialog", kind == QLatin1String("text") ? "Create Text Group" : "Create Speaker Group",
            PromptScript::inspect(
                [&](VeldranPopupWindow &popup) {
                    // The lambda may capture locals by reference because it runs inside the create
                    // call further down. A failed QCOMPARE in it leaves only the lambda: the row
                    // is marked as failed, but creating() itself goes on.
                    auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
                    // The label counts what was selected in the sidebar, not what is checked
                    // later.
                    QCOMPARE(editor.member_label->text(), QStringLiteral("Selected %1: %2")
                                                              .arg(kind == QLatin1String("text") ? "texts" : "speakers")
                                                              .arg(selected.size()));
                    // Creating needs two members. Editing is looser: editing() has a row that cuts
                    // a group down to one.
                    QCOMPARE(editor.minimum_members, 2);
                },
                editor_answer(&offered, &first_checked, checked, name, !cancel)));
    }
    if (!message.isEmpty()) {
        script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
    }
    const bool created = window_->corpus_part().corpus_area().create_group_from_selection(kind);
    // A cancelled row has no message either, so `cancel` must be tested too: true is returned only
    // when a group was really made.
    QCOMPARE(created, message.isEmpty() && !cancel);
    QCOMPARE(notices_, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(list_texts(groups_list), groups);
    // Without an editor nothing was read, and `offered` and `first_checked` would be empty.
    if (!checked.isEmpty()) {
        QStringList source_texts;
        for (int row = 0; row < source->count(); ++row) {
            // Skips the "No speaker assigned" row, so the comparison below also proves that the
            // editor doesn't offer it.
            if (!source->item(row)->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()) {
                source_texts << source->item(row)->text();
            }
        }
        QCOMPARE(offered, source_texts);
        // Built by walking the source list, so the expected names are in list order whatever order
        // the row selects them in.
        QStringList expected_first;
        for (const QString &text : source_texts) {
            if (selected.contains(text)) {
                expected_first << text;
            }
        }
        QCOMPARE(first_checked, expected_first);
    }
    // Both refusals for the same members, before and after the editor, point the user to the group
    // that already exists by making it current and selected.
    if (message == QLatin1String("A group with exactly these members already exists.")) {
        QListWidgetItem *current = groups_list->currentItem();
        // QVERIFY returns from the test when it fails, which keeps the next line from reading
        // through a null pointer.
        QVERIFY(current != nullptr && current->isSelected());
        QCOMPARE(current->text(), QStringLiteral("C.txt, D.txt"));
    }
    if (created) {
        // A new group is appended, so it is the last row.
        QListWidgetItem *item = groups_list->item(groups_list->count() - 1);
        // The identifier is 32 lowercase hexadecimal digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(item->data(GROUP_ID_ROLE).toString())
                    .hasMatch());
        QCOMPARE(item->data(GROUP_KIND_ROLE).toString(), kind);
        // The source's selection is left as it was.
        QCOMPARE(source->selectedItems().size(), selected.size());
    }
}

// Tooltips can be taken for HTML, which would swallow tags, decode entities and merge blanks. The
// member names here contain each of these, so they come out intact only if the tooltip text was
// written with that in mind.
void TestGroupCommands::tooltips_show_names_as_written_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::newRow("plain names") << QStringList{"a.txt", "b.txt"};
    QTest::newRow("a tag in a name") << QStringList{"<b>a</b>.txt", "b.txt"};
    // "&amp;" must be shown as these five characters, the two blanks must both survive, and "<i"
    // is a tag that never closes.
    QTest::newRow("an entity and blanks") << QStringList{"x &amp;  y <i", "<p>z"};
}

void TestGroupCommands::tooltips_show_names_as_written()
{
    QFETCH(QStringList, members);
    QListWidgetItem *item = add_group(QStringLiteral("text"), members, QString());
    // One member to a line, in stored order.
    const QString expected = members.join(QLatin1Char('\n'));
    // As our tooltip window and Qt's own tooltip each decide what is markup.
    for (const bool rich :
         {VeldranTooltipPopup::looks_like_rich_text(item->toolTip()), Qt::mightBeRichText(item->toolTip())}) {
        // The tooltip is turned into what a reader would see: text judged to be markup is rendered
        // and read back as plain text, other text is taken as it stands. Both judges have to lead
        // to the same names, whichever way each of them decides.
        QString shown = item->toolTip();
        if (rich) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        QCOMPARE(shown, expected);
    }
    // An edit of the members writes the tooltip the same way.
    const QString tooltip = item->toolTip();
    // Deletes the first item, so `item` must not be used from here on; its tooltip was copied
    // beforehand.
    window_->listview_files_conc_merged->clear();
    // Starts with a different member, so that the tooltip compared at the end can only come from
    // the update.
    QListWidgetItem *again = add_group(QStringLiteral("text"), {"c.txt"}, QString());
    // Writing the role alone changes just the stored members. The call after it builds the visible
    // text and tooltip from them again.
    again->setData(GROUP_MEMBERS_ROLE, members);
    window_->corpus_shared().update_group_item_display(again);
    QCOMPARE(again->toolTip(), tooltip);
}

// Two groups count as the same when their sets of members are equal, with case respected. The
// search covers the one list passed in.
void TestGroupCommands::member_sets_ignore_order_not_case()
{
    QListWidgetItem *group = add_group("text", {"A.txt", "B.txt"});
    QListWidget *list = window_->listview_files_conc_merged;
    QCOMPARE(window_->find_group_by_members(list, {"B.txt", "A.txt"}), group);
    // The names asked for are treated as a set, so a repeated "A.txt" makes no difference.
    QCOMPARE(window_->find_group_by_members(list, {"B.txt", "A.txt", "A.txt"}), group);
    QVERIFY(window_->find_group_by_members(list, {"a.txt", "B.txt"}) == nullptr);
    // The group passed last is left out of the search. Editing needs this, or a group saved with
    // unchanged members would be its own duplicate.
    QVERIFY(window_->find_group_by_members(list, {"A.txt", "B.txt"}, group) == nullptr);
    // A stored list naming a member twice never matches.
    QListWidgetItem *twice = add_group("text", {"C.txt", "C.txt"});
    QVERIFY(window_->find_group_by_members(list, {"C.txt"}) == nullptr);
    QVERIFY(twice != nullptr);
    // The same members under the other kind are not found, because only the speaker list is
    // searched.
    QVERIFY(window_->find_group_by_members(window_->listview_speaker_code_merged, {"A.txt", "B.txt"}) == nullptr);
}

// Tab 0 shows the texts, 1 the speakers and 2 the word list. Only the selection in the current
// tab's list counts: it needs at least two rows and must not include the no-speaker row.
void TestGroupCommands::create_group_enabling_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("speakers");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("texts tab, two texts") << 0 << QStringList{"A.txt", "B.txt"} << QStringList{} << true;
    // Two selected speakers don't help while the texts tab is open.
    QTest::newRow("texts tab, one text") << 0 << QStringList{"A.txt"} << QStringList{"S1", "S2"} << false;
    QTest::newRow("speakers tab, texts selected") << 1 << QStringList{"A.txt", "B.txt"} << QStringList{} << false;
    QTest::newRow("speakers tab, two speakers") << 1 << QStringList{} << QStringList{"S1", "s1"} << true;
    // Three proper speakers would be enough, but the no-speaker row among them still disables the
    // action.
    QTest::newRow("speakers tab, with the no-speaker row")
        << 1 << QStringList{} << QStringList{"S1", "S2", "S3", "No speaker assigned"} << false;
    QTest::newRow("word list tab") << 2 << QStringList{"A.txt", "B.txt"} << QStringList{"S1", "S2"} << false;
    // The action doesn't look for an existing group with these members; that refusal comes as a
    // notice once the command runs.
    QTest::newRow("a selection that forms a group already")
        << 0 << QStringList{"C.txt", "D.txt"} << QStringList{} << true;
}

// Checks the action after the selections change, again after the tabs change, and last through its
// keyboard shortcut.
void TestGroupCommands::create_group_enabling()
{
    QFETCH(int, tab);
    QFETCH(QStringList, files);
    QFETCH(QStringList, speakers);
    QFETCH(bool, enabled);
    QVERIFY(!window_->actionMerge->isEnabled());  // nothing selected at start
    add_group("text", {"C.txt", "D.txt"});
    window_->tabWidget->setCurrentIndex(tab);
    select_texts(window_->listview_files_conc, files);
    select_texts(window_->listview_speaker_code, speakers);
    QCOMPARE(window_->actionMerge->isEnabled(), enabled);
    // The tab change alone re-evaluates: back to the other source list and again.
    const int other = tab == 0 ? 1 : 0;
    window_->tabWidget->setCurrentIndex(other);
    window_->tabWidget->setCurrentIndex(tab);
    QCOMPARE(window_->actionMerge->isEnabled(), enabled);
    // While disabled its shortcut does nothing; enabled, it opens the editor.
    if (enabled && files == QStringList{"C.txt", "D.txt"}) {
        // C and D already form the group added above, so the shortcut leads straight to the notice
        // without an editor.
        script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
    } else if (enabled) {
        // Cancelled, since the row only has to show that the command started.
        script_->expect("GroupEditorDialog", tab == 0 ? "Create Text Group" : "Create Speaker Group",
                        PromptScript::click(QStringLiteral("Cancel")));
    }
    window_->activateWindow();
    // A shortcut works only in the active window, so the key press has to wait until activation is
    // complete.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    // The count covers the disabled rows as well: nothing may have been asked there.
    QCOMPARE(script_->answered(), enabled ? 1 : 0);
}

// The group starts as "Old" with two members, and a speaker group is called "SS". `dirty` tells
// whether the project needs saving afterwards.
void TestGroupCommands::renaming_data()
{
    QTest::addColumn<QString>("typed");  // "\x1b": cancelled
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("named") << "  Pilot  "
                           << "Pilot (2 texts)"
                           << "" << true;
    QTest::newRow("blank makes it unnamed") << " "
                                            << "A.txt, B.txt"
                                            << "" << true;
    // Accepting the unchanged name still marks the project as changed; only a refusal or Cancel
    // leaves it clean.
    QTest::newRow("the same name again") << "Old"
                                         << "Old (2 texts)"
                                         << "" << true;
    // The group is left out when names in use are looked up, so "OLD" doesn't clash with its own
    // "Old".
    QTest::newRow("own name in other case") << "OLD"
                                            << "OLD (2 texts)"
                                            << "" << true;
    // "ß" folds to "ss", and so does the speaker group's "SS". The notice quotes the name as
    // typed.
    QTest::newRow("in use by a speaker group")
        << "ß"
        << "Old (2 texts)" << QStringLiteral("The group name \u201C\u00DF\u201D is already in use.") << false;
    QTest::newRow("cancelled") << "\x1b"
                               << "Old (2 texts)"
                               << "" << false;
}

// Drives the rename through a real double-click on the row. The members and the identifier belong
// to the group and must outlast a change of name.
void TestGroupCommands::renaming()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, notice);
    QFETCH(bool, dirty);
    QListWidgetItem *group = add_group("text", {"A.txt", "B.txt"}, "Old");
    add_group("speaker", {"S1", "S2"}, "SS");
    const QString id = group->data(GROUP_ID_ROLE).toString();
    // Selected first: a change of the group list's selection alone marks the project dirty.
    window_->listview_files_conc_merged->setCurrentItem(group);
    window_->project_part().mark_project_clean();
    script_->expect("VeldranTextInputPrompt", "Rename Group",
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            auto &prompt = dynamic_cast<VeldranTextInputPrompt &>(popup);
                            // The prompt starts with the bare name, not with the row's text "Old
                            // (2 texts)".
                            QCOMPARE(prompt.value(), QStringLiteral("Old"));
                            QCOMPARE(prompt.prompt_label->text(),
                                     QStringLiteral("Group name (leave blank to use an automatic preview):"));
                        },
                        typed == QLatin1String("\x1b")
                            ? PromptScript::click(QStringLiteral("Cancel"))
                            : [typed](VeldranPopupWindow &popup) {
                                  auto &prompt = dynamic_cast<VeldranTextInputPrompt &>(popup);
                                  prompt.text_field->setText(typed);
                                  QTest::mouseClick(prompt.ok_button, Qt::LeftButton);
                              }));
    if (!notice.isEmpty()) {
        script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
    }
    // A double-click on the group opens the same prompt; no in-place editor.
    QListWidget *list = window_->listview_files_conc_merged;
    const QRect rect = list->visualItemRect(group);
    double_click(list->viewport(), rect.center());
    // One prompt for the name, and a second answer only where a notice follows.
    QCOMPARE(script_->answered(), notice.isEmpty() ? 1 : 2);
    // A double-click is also a usual way to start editing a list row in place, so the test makes
    // sure that only the prompt opened.
    QVERIFY(!in_place_editor_open(list));
    QCOMPARE(group->text(), text);
    QCOMPARE(group->data(GROUP_ID_ROLE).toString(), id);
    QCOMPARE(notices_, notice.isEmpty() ? QStringList{} : QStringList{notice});
    QCOMPARE(window_->shared_state.project_dirty, dirty);
    // The Active selection (this group) names the group as it is now called.
    const QString name = Main::CorpusShared::group_item_name(group);
    QCOMPARE(window_->shared_state.active_analysis_scope.source_labels,
             QStringList{name.isEmpty() ? group->text() : name});
    QCOMPARE(window_->controls().field_search_scope->text(),
             QStringLiteral("Text group: ") + window_->shared_state.active_analysis_scope.source_labels.value(0));
}

// The group edited holds B.txt, gone.txt and A.txt, and "gone.txt" is not among the files.
// `members` is what must be stored afterwards, in order.
void TestGroupCommands::editing_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("members");
    // One member is enough when editing. The empty name also turns the named group into an unnamed
    // one.
    QTest::newRow("down to one member") << QStringList{"B.txt"} << ""
                                        << "" << QStringList{"B.txt"};
    // The editor offers only names from the file list, so "gone.txt" can't be checked and
    // disappears when the group is saved.
    QTest::newRow("a missing member is dropped") << QStringList{"A.txt", "B.txt"} << "Kept"
                                                 << "" << QStringList{"A.txt", "B.txt"};
    // "Other" was stored as D, C and still matches. A refused edit changes nothing: even
    // "gone.txt" and the old order stay.
    QTest::newRow("the members of another group")
        << QStringList{"C.txt", "D.txt"} << ""
        << "A group with exactly these members already exists." << QStringList{"B.txt", "gone.txt", "A.txt"};
    // "other" and "Other" fold to the same name. The new members are refused along with it, so an
    // edit is applied whole or not at all.
    QTest::newRow("a name in use") << QStringList{"A.txt"} << "other"
                                   << QStringLiteral("The group name \u201Cother\u201D is already in use.")
                                   << QStringList{"B.txt", "gone.txt", "A.txt"};
}

// Opens the editor on a stored group directly, without the menu. The expectations cover what the
// editor shows at first, what is stored after it and that the identifier and kind are kept.
void TestGroupCommands::editing()
{
    QFETCH(QStringList, checked);
    QFETCH(QString, name);
    QFETCH(QString, notice);
    QFETCH(QStringList, members);
    QListWidgetItem *group = add_group("text", {"B.txt", "gone.txt", "A.txt"}, "Kept");
    add_group("text", {"D.txt", "C.txt"}, "Other");
    add_group("speaker", {"C.txt", "A.txt"});  // the same members in the other list are no conflict
    const QString id = group->data(GROUP_ID_ROLE).toString();
    QStringList offered;
    QStringList first;
    script_->expect("GroupEditorDialog", "Edit Text Group",
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
                            QCOMPARE(editor.accept_button->text(), QStringLiteral("Save"));
                            QCOMPARE(editor.member_label->text(), QStringLiteral("Group members"));
                            QCOMPARE(editor.name_field->text(), QStringLiteral("Kept"));
                        },
                        editor_answer(&offered, &first, checked, name, true)));
    if (!notice.isEmpty()) {
        script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
    }
    window_->corpus_part().corpus_area().edit_group_item(group);
    // All files are offered, not just the members, so an edit can add as well as remove.
    QCOMPARE(offered, FILES);
    // Only members that still exist start out checked, in list order and not in the stored order
    // B, A.
    QCOMPARE(first, (QStringList{"A.txt", "B.txt"}));
    QCOMPARE(Main::CorpusShared::merge_item_members(group), members);
    QCOMPARE(group->data(GROUP_ID_ROLE).toString(), id);
    QCOMPARE(group->data(GROUP_KIND_ROLE).toString(), QStringLiteral("text"));
    QCOMPARE(notices_, notice.isEmpty() ? QStringList{} : QStringList{notice});
}

// The characters used here take two UTF-16 units each, so a limit counted in units could split one
// and leave half a character. 81 of them must be cut to 80, which is 160 units in the stored name.
void TestGroupCommands::pasted_names_keep_whole_characters_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    const QString pizza = QStringLiteral("\U0001F355");
    const QString han = QStringLiteral("\U00020000");
    // 41 characters in 82 UTF-16 units: the field once cut the last one in half.
    QTest::newRow("41 emoji-sized characters")
        << QStringLiteral("a") + pizza.repeated(40) << QStringLiteral("a") + pizza.repeated(40);
    QTest::newRow("historic Han") << QStringLiteral("\u0130") + han.repeated(40)
                                  << QStringLiteral("\u0130") + han.repeated(40);
    // The field takes 80 characters and drops the rest of a paste, whole.
    QTest::newRow("81 emoji") << pizza.repeated(81) << pizza.repeated(80);
    // The same cut with one-unit letters, where units and characters agree.
    QTest::newRow("81 letters") << QString(81, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
}

// Goes the user's way, from clipboard and key presses through the editor to the stored name,
// because setText() would bypass the handling of a paste. The name is then loaded and saved once
// more to show that a second pass doesn't shorten it.
void TestGroupCommands::pasted_names_keep_whole_characters()
{
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    select_texts(window_->listview_files_conc, {"A.txt", "B.txt"});
    QString shown;
    script_->expect("GroupEditorDialog", "Create Text Group", [&](VeldranPopupWindow &popup) {
        auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
        QGuiApplication::clipboard()->setText(pasted);
        // The click puts the keyboard focus in the field, which the paste shortcut needs.
        QTest::mouseClick(editor.name_field, Qt::LeftButton);
        QTest::keyClick(editor.name_field, Qt::Key_V, Qt::ControlModifier);
        // Read before the accept click, which closes the editor. The check marks are untouched, as
        // the two selected files start out checked.
        shown = editor.name_field->text();
        QTest::mouseClick(editor.accept_button, Qt::LeftButton);
    });
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(shown, stored);
    QListWidget *groups = window_->listview_files_conc_merged;
    QCOMPARE(groups->count(), 1);
    QListWidgetItem *group = groups->item(0);
    // The name is read from its own role, because the row's text also carries the member count.
    QCOMPARE(group->data(GROUP_NAME_ROLE).toString(), stored);
    // Opened again and saved unchanged, the name stays whole.
    script_->expect("GroupEditorDialog", "Edit Text Group", [&](VeldranPopupWindow &popup) {
        auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
        shown = editor.name_field->text();
        QTest::mouseClick(editor.accept_button, Qt::LeftButton);
    });
    window_->corpus_part().corpus_area().edit_group_item(group);
    QCOMPARE(shown, stored);
    QCOMPARE(group->data(GROUP_NAME_ROLE).toString(), stored);
}

// A group of one asked for: the editor stays open and says why in a label that wraps, so
// a refusal never sets the editor's width.
void TestGroupCommands::refusal_stays_in_the_editor()
{
    // Two files are selected so that the command gets as far as the editor; the shortage is
    // produced inside it.
    select_texts(window_->listview_files_conc, {"A.txt", "B.txt"});
    QString refusal;
    bool wraps = false;
    bool open = false;
    script_->expect("GroupEditorDialog", "Create Text Group", [&](VeldranPopupWindow &popup) {
        auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
        for (int row = 0; row < editor.member_list->count(); ++row) {
            QListWidgetItem *item = editor.member_list->item(row);
            // Leaves only A.txt checked, one below the minimum of two.
            item->setCheckState(item->text() == QLatin1String("A.txt") ? Qt::Checked : Qt::Unchecked);
        }
        // The click is refused. All three readings follow while the editor is still open, and
        // Cancel then closes it so that the command can return.
        QTest::mouseClick(editor.accept_button, Qt::LeftButton);
        refusal = editor.validation_label->text();
        wraps = editor.validation_label->wordWrap();
        open = popup.isVisible();
        QTest::mouseClick(editor.cancel_button, Qt::LeftButton);
    });
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    // A single answer means that the refusal was shown in the editor and not as a notice of its
    // own.
    QCOMPARE(script_->answered(), 1);
    QVERIFY(open);
    QCOMPARE(refusal, QStringLiteral("Select at least 2 members."));
    QVERIFY(wraps);
    QCOMPARE(window_->listview_files_conc_merged->count(), 0);
}

// Each row starts with three groups and selects the first and third, so a confirmed deletion
// leaves one and the other answers leave three.
void TestGroupCommands::deleting_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("answer");  // empty: no question expected
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("left");
    QTest::newRow("text groups, yes") << 0 << "Yes"
                                      << "The original text files will remain in your VELDRAN concordance." << 1;
    QTest::newRow("text groups, no") << 0 << "No"
                                     << "The original text files will remain in your VELDRAN concordance." << 3;
    QTest::newRow("speaker groups, yes") << 1 << "Yes"
                                         << "The speakers and their transcripts will remain in your VELDRAN "
                                            "concordance."
                                         << 1;
    // Groups are selected in the text list here too, but the word list tab has no group list of
    // its own, so the command only gives its notice.
    QTest::newRow("word list tab") << 2 << ""
                                   << "" << 3;
}

// Runs the command twice, first with nothing selected and then through the menu action with two
// groups selected.
void TestGroupCommands::deleting()
{
    QFETCH(int, tab);
    QFETCH(QString, answer);
    QFETCH(QString, note);
    QFETCH(int, left);
    // The word list tab borrows the text list, to show that groups selected there survive.
    QListWidget *list = tab == 1 ? window_->listview_speaker_code_merged : window_->listview_files_conc_merged;
    const QString kind = tab == 1 ? "speaker" : "text";
    add_group(kind, {"A", "B"});
    add_group(kind, {"B", "C"});
    add_group(kind, {"C", "D"});
    window_->tabWidget->setCurrentIndex(tab);
    // Nothing selected: the notice alone.
    script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
    window_->corpus_part().corpus_area().delete_merged_items();
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    QString asked;
    if (answer.isEmpty()) {
        script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
    } else {
        script_->expect("VeldranDecisionPrompt", "Confirm Group Deletion",
                        PromptScript::inspect(
                            [&asked](VeldranPopupWindow &popup) {
                                auto &prompt = dynamic_cast<VeldranDecisionPrompt &>(popup);
                                // Copied into a local so that it can be compared after the prompt
                                // has closed.
                                asked = shown_statement(prompt.reason_label);
                                // The second label may be absent or empty. Its text is joined with
                                // "|", so the check below finds the note in whichever label holds
                                // it.
                                if (prompt.information_label != nullptr &&
                                    !prompt.information_label->text().isEmpty()) {
                                    asked += QStringLiteral("|") + prompt.information_label->text();
                                }
                            },
                            PromptScript::click(answer)));
    }
    window_->actionDelete_Merge->trigger();
    QCOMPARE(list->count(), left);
    // The first call gives one notice; only the word list tab gives a second.
    QCOMPARE(notices_.size(), answer.isEmpty() ? 2 : 1);
    QCOMPARE(notices_.front(), QStringLiteral("Please select a group to delete."));
    if (!answer.isEmpty()) {
        QVERIFY2(asked.contains(QStringLiteral("Are you sure you want to delete the selected group(s)?")) &&
                     asked.contains(note),
                 qPrintable(asked));
    }
}

// Reconciling drops members that no longer exist and deletes a group when none is left. Names,
// identifiers and the order of the remaining members stay.
void TestGroupCommands::reconciling()
{
    QListWidget *list = window_->listview_files_conc_merged;
    QListWidgetItem *kept = add_group("text", {"C.txt", "A.txt", "B.txt"}, "Three");
    // Neither member is in the available list below, so this group has to go.
    add_group("text", {"D.txt", "E.txt"});
    QListWidgetItem *untouched = add_group("text", {"A.txt", "B.txt"});
    const QString id = kept->data(GROUP_ID_ROLE).toString();
    // A false text on a group that loses no member: it must read "A.txt, B.txt" again afterwards,
    // so the display is refreshed even where the members are unchanged.
    untouched->setText(QStringLiteral("stale"));
    // Given as B, A to show that the available names only filter: "Three" keeps its own order and
    // goes from C, A, B to A, B. "Z.txt" is in no group and adds nothing.
    window_->corpus_shared().retain_available_merge_members(list, {"B.txt", "A.txt", "Z.txt"});
    QCOMPARE(list_texts(list), (QStringList{"Three (2 texts)", "A.txt, B.txt"}));
    QCOMPARE(Main::CorpusShared::merge_item_members(kept), (QStringList{"A.txt", "B.txt"}));
    QCOMPARE(kept->data(GROUP_ID_ROLE).toString(), id);
    QCOMPARE(kept->toolTip(), QStringLiteral("A.txt\nB.txt"));
    // With nothing available, no group can keep a member, so the list ends up empty.
    window_->corpus_shared().retain_available_merge_members(list, {});
    QCOMPARE(list->count(), 0);
}

// The first two groups are selected before the click. `choice` is the menu entry picked, empty for
// none, and `left` the groups that remain.
void TestGroupCommands::group_menu_data()
{
    QTest::addColumn<QString>("where");  // "empty", "unselected", "selected"
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("left");
    // The Active selection afterwards: the labels of its groups.
    QTest::addColumn<QStringList>("scope");
    const QStringList all = {"A.txt, B.txt", "B.txt, C.txt", "C.txt, D.txt"};
    const QStringList first_two = {"A.txt, B.txt", "B.txt, C.txt"};
    QTest::newRow("empty space shows no menu") << "empty"
                                               << "" << all << first_two;
    // Rows 0 and 1 are selected and the click is on row 1: only row 1 is deleted, and the active
    // selection shrinks to the group still selected.
    QTest::newRow("delete deletes only the clicked group")
        << "selected"
        << "Delete Group" << QStringList{"A.txt, B.txt", "C.txt, D.txt"} << QStringList{"A.txt, B.txt"};
    // A right-click outside the selection replaces it, so the entry picked acts on the clicked
    // group alone.
    QTest::newRow("unselected row becomes current") << "unselected"
                                                    << "Set as Active Selection" << all << QStringList{"C.txt, D.txt"};
    QTest::newRow("dismissed") << "selected"
                               << "" << all << first_two;
}

void TestGroupCommands::group_menu()
{
    QFETCH(QString, where);
    QFETCH(QString, choice);
    QFETCH(QStringList, left);
    QFETCH(QStringList, scope);
    QListWidget *list = window_->listview_files_conc_merged;
    add_group("text", {"A.txt", "B.txt"});
    add_group("text", {"B.txt", "C.txt"});
    add_group("text", {"C.txt", "D.txt"});
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    // Three pixels above the bottom edge, below the three rows: the default for the "empty" row,
    // replaced for the other places.
    QPoint point(5, list->viewport()->height() - 3);
    if (where == QLatin1String("unselected")) {
        point = list->visualItemRect(list->item(2)).center();
    } else if (where == QLatin1String("selected")) {
        point = list->visualItemRect(list->item(1)).center();
    }
    if (choice == QLatin1String("Delete Group")) {
        script_->expect("VeldranDecisionPrompt", "Confirm Group Deletion", PromptScript::click(QStringLiteral("Yes")));
    }
    // Prepared before the menu is requested, so that the answer is waiting when the menu opens.
    const std::shared_ptr<MenuReading> menu = answer_next_menu(choice);
    request_context_menu(list, point);
    // Leaves time for the menu to open and be answered. For the "empty" row it gives a menu the
    // chance to appear before the test says that none did.
    QTest::qWait(150);
    if (where == QLatin1String("empty")) {
        QVERIFY(!menu->opened);
    } else {
        // A "-" stands for a separator.
        QCOMPARE(menu->entries, (QStringList{"Set as Active Selection", "-", "View/Edit Members", "Rename Group", "-",
                                             "Delete Group"}));
    }
    if (where == QLatin1String("unselected")) {
        // The clicked row must be both the whole selection and the current item.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(2)});
        QCOMPARE(list->currentItem(), list->item(2));
    }
    QCOMPARE(list_texts(list), left);
    QCOMPARE(window_->shared_state.active_analysis_scope.source_labels, scope);
}

void TestGroupCommands::controls_are_set_up()
{
    QCOMPARE(window_->label->text(), QStringLiteral("Text Groups:"));
    QCOMPARE(window_->label_2->text(), QStringLiteral("Speaker Groups:"));
    QCOMPARE(window_->actionMerge->text(), QStringLiteral("Create Group"));
    QCOMPARE(window_->actionMerge->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+G")));
    QCOMPARE(window_->actionDelete_Merge->text(), QStringLiteral("Delete Group"));
    for (QListWidget *list : {window_->listview_files_conc_merged, window_->listview_speaker_code_merged}) {
        // In-place editing is off because a double-click opens the rename prompt.
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);
    }
    // The word list tab names no kind.
    window_->tabWidget->setCurrentIndex(2);
    script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
    // Called without a kind, the command takes it from the tab. With neither texts nor speakers in
    // front it gives a notice, while an unknown kind passed in code, as below, is an error and
    // throws.
    window_->corpus_part().corpus_area().MERGE();
    QCOMPARE(notices_, QStringList{"Open Text File(s) or Speaker Code and select at least two items."});
    QVERIFY_EXCEPTION_THROWN(window_->corpus_part().corpus_area().create_group_from_selection(QStringLiteral("word")),
                             std::invalid_argument);
}

void TestGroupCommands::random_commands_agree_with_a_model_data()
{
    QTest::addColumn<unsigned>("seed");
    // Fixed seeds let a failing run be repeated; the row's name tells which seed it was.
    for (const unsigned seed : {20261217u, 7u, 1234567u}) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

namespace {

// What the model knows of one group. `members` keeps the stored order and `name` is already
// trimmed and composed, empty for an unnamed group, so both can be compared directly with the
// item's data.
struct ModelGroup {
    QString id;  // empty until the window made it
    QStringList members;
    QString name;
};

}  // namespace

// Each step picks a command, works out from the model which prompts and notices should follow,
// queues their answers, runs the real command and then compares both lists with the model. A
// refused or cancelled command must leave both sides unchanged. Because the comparison runs after
// each step, a failure points to the command that caused it.
void TestGroupCommands::random_commands_agree_with_a_model()
{
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    // A number from 0 to n - 1, so n must be at least 1. The distribution's results may differ
    // between standard libraries; a seed repeats a run only with the same one.
    const auto pick = [&random](int n) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random));
    };
    // Chosen to collide: two that differ in case, two that agree only after full folding, two
    // spellings of one accented letter, one with blanks to trim, and lengths on both sides of the
    // limit.
    const QStringList names = {"",
                               "Pilot",
                               "pilot",
                               QStringLiteral("Stra\u00DFe"),
                               "STRASSE",
                               "  Spaced  ",
                               QStringLiteral("e\u0301"),
                               QStringLiteral("\u00E9"),
                               QString(80, 'x'),
                               QString(81, 'x')};
    // Composes only the one decomposed name in the list above. Another name that NFC changes would
    // need its own case here, or the model would disagree with the window.
    const auto nfc_strip = [](const QString &name) {
        QString out = name.trimmed();
        return out == QStringLiteral("e\u0301") ? QStringLiteral("\u00E9") : out;
    };
    // Lowercasing and the ß rule are enough for the names used: "Straße" and "STRASSE" both become
    // "strasse". A new name with other folding rules would need more.
    const auto fold = [](const QString &name) {
        QString out = name.toLower();
        out.replace(QChar(0xDF), QStringLiteral("ss"));
        return out;
    };
    // Filled with both kinds at the start, so later lookups add no entry and references to the two
    // vectors stay valid.
    std::map<QString, std::vector<ModelGroup>> model = {{"text", {}}, {"speaker", {}}};
    const auto list_of = [this](const QString &kind) {
        return kind == QLatin1String("text") ? window_->listview_files_conc_merged
                                             : window_->listview_speaker_code_merged;
    };
    const auto source_names = [](const QString &kind) { return kind == QLatin1String("text") ? FILES : SPEAKERS; };
    // Gives the notice expected for a name, or an empty string if it is accepted: the length
    // first, then the names in use under both kinds. `self` is the group being changed, recognised
    // by its address in the model.
    const auto name_refusal = [&](const QString &name, const ModelGroup *self) -> QString {
        if (name.isEmpty()) {
            return QString();
        }
        // size() counts UTF-16 units. That equals the number of characters here because none of
        // the names needs two units for one.
        if (name.size() > 80) {
            return QStringLiteral("Group names must contain no more than 80 characters.");
        }
        for (const auto &[kind, groups] : model) {
            for (const ModelGroup &group : groups) {
                // Unnamed groups fold to an empty string and so never match, since an empty `name`
                // has already returned.
                if (&group != self && fold(group.name) == fold(name)) {
                    return QStringLiteral("The group name \u201C%1\u201D is already in use.").arg(name);
                }
            }
        }
        return QString();
    };
    const auto duplicate = [&](const QString &kind, const QStringList &members, const ModelGroup *self) {
        const QSet<QString> wanted(members.begin(), members.end());
        for (const ModelGroup &group : model[kind]) {
            // The sizes are compared first because a stored list that repeats a member is longer
            // than its set and must not match.
            if (&group != self && group.members.size() == wanted.size() &&
                QSet<QString>(group.members.begin(), group.members.end()) == wanted) {
                return true;
            }
        }
        return false;
    };
    // Takes each name with an even chance and keeps their order, which is also the order in which
    // the editor stores checked members. The result can be empty.
    const auto random_subset = [&](const QStringList &from) {
        QStringList out;
        for (const QString &name : from) {
            if (pick(2) == 0) {
                out << name;
            }
        }
        return out;
    };

    for (int step = 0; step < 120; ++step) {
        const QString kind = pick(2) == 0 ? "text" : "speaker";
        QListWidget *list = list_of(kind);
        std::vector<ModelGroup> &groups = model[kind];
        // With no group of this kind there is no row to rename, edit or delete, so a group is
        // created.
        const int command = groups.empty() ? 0 : pick(5);
        QStringList expected_notices;
        if (command == 0) {  // create
            QListWidget *source = kind == "text" ? window_->listview_files_conc : window_->listview_speaker_code;
            QStringList selected = random_subset(source_names(kind));
            // One speaker step in six includes the no-speaker row.
            const bool with_no_speaker = kind == "speaker" && pick(6) == 0;
            select_texts(source, with_no_speaker ? selected + QStringList{"No speaker assigned"} : selected);
            const QStringList checked = random_subset(source_names(kind));
            const QString typed = names[pick(names.size())];
            // The editor would refuse fewer than two members and stay open, so such a choice is
            // cancelled.
            const bool cancel = pick(8) == 0 || checked.size() < 2;
            // The order of these branches is part of the expectation: when several refusals apply,
            // only the first is shown.
            if (with_no_speaker) {
                expected_notices << "No speaker assigned cannot be added to a speaker group.";
            } else if (selected.size() < 2) {
                expected_notices << "Select at least two items to create a group.";
            } else if (duplicate(kind, selected, nullptr)) {
                expected_notices << "A group with exactly these members already exists.";
            } else {
                script_->expect("GroupEditorDialog", kind == "text" ? "Create Text Group" : "Create Speaker Group",
                                editor_answer(nullptr, nullptr, checked, typed, !cancel));
                if (!cancel) {
                    // The cut comes before trimming and composing, as the field limits what is
                    // typed. The name of 81 letters therefore arrives as 80 and is accepted if it
                    // is free.
                    const QString name = nfc_strip(typed.left(80));  // the field takes 80
                    if (duplicate(kind, checked, nullptr)) {
                        expected_notices << "A group with exactly these members already exists.";
                    } else if (!name_refusal(name, nullptr).isEmpty()) {
                        expected_notices << name_refusal(name, nullptr);
                    } else {
                        // The identifier is left empty, as the window makes it; the comparison
                        // below fills it in.
                        groups.push_back({QString(), checked, name});
                    }
                }
            }
            // Queued after the editor's answer, matching the order in which the prompts appear. A
            // step expects at most one notice.
            for (int i = 0; i < expected_notices.size(); ++i) {
                script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
            }
            window_->corpus_part().corpus_area().create_group_from_selection(kind);
        } else {
            // The model's index is also the row in the list, because the previous step ended with
            // both in agreement.
            const int row = pick(static_cast<int>(groups.size()));
            ModelGroup &group = groups[static_cast<std::size_t>(row)];
            QListWidgetItem *item = list->item(row);
            if (command == 1) {  // rename
                const QString typed = names[pick(names.size())];
                const bool cancel = pick(6) == 0;
                script_->expect("VeldranTextInputPrompt", "Rename Group",
                                cancel ? PromptScript::click(QStringLiteral("Cancel"))
                                       : PromptScript::Answer([typed](VeldranPopupWindow &popup) {
                                             auto &prompt = dynamic_cast<VeldranTextInputPrompt &>(popup);
                                             prompt.text_field->setText(typed);
                                             QTest::mouseClick(prompt.ok_button, Qt::LeftButton);
                                         }));
                if (!cancel) {
                    // The name isn't cut to 80 here, unlike in the editor: 81 letters typed into
                    // the rename prompt are expected to be refused as too long.
                    const QString name = nfc_strip(typed);
                    // The group itself is passed so that a new form of its own name isn't taken
                    // for a clash.
                    const QString refusal = name_refusal(name, &group);
                    if (refusal.isEmpty()) {
                        group.name = name;
                    } else {
                        expected_notices << refusal;
                        script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
                    }
                }
                window_->rename_group_item(item);
            } else if (command == 2) {  // edit
                const QStringList checked = random_subset(source_names(kind));
                const QString typed = names[pick(names.size())];
                // An edit needs at least one member, so an empty choice can only be cancelled.
                const bool cancel = checked.isEmpty() || pick(6) == 0;
                script_->expect("GroupEditorDialog", kind == "text" ? "Edit Text Group" : "Edit Speaker Group",
                                editor_answer(nullptr, nullptr, checked, typed, !cancel));
                if (!cancel) {
                    const QString name = nfc_strip(typed.left(80));
                    // The members are checked before the name, and the group's own members don't
                    // count against it.
                    if (duplicate(kind, checked, &group)) {
                        expected_notices << "A group with exactly these members already exists.";
                    } else if (!name_refusal(name, &group).isEmpty()) {
                        expected_notices << name_refusal(name, &group);
                    } else {
                        // Members and name change together, and only once neither was refused.
                        group.members = checked;
                        group.name = name;
                    }
                    for (int i = 0; i < expected_notices.size(); ++i) {
                        script_->expect("VeldranNoticePrompt", "Information", read_notice(&notices_));
                    }
                }
                window_->corpus_part().corpus_area().edit_group_item(item);
            } else if (command == 3) {  // delete
                const bool yes = pick(2) == 0;
                script_->expect("VeldranDecisionPrompt", "Confirm Group Deletion",
                                PromptScript::click(yes ? QStringLiteral("Yes") : QStringLiteral("No")));
                // The item is passed directly, so the selection plays no part. After "Yes" both
                // `item` and `group` refer to something deleted and must not be used again.
                window_->corpus_part().corpus_area().delete_group_items(list, {item});
                if (yes) {
                    groups.erase(groups.begin() + row);
                }
            } else {  // reconcile with what still exists
                const QStringList available = random_subset(source_names(kind));
                window_->corpus_shared().retain_available_merge_members(list, available);
                // Runs backwards, so that erasing a group doesn't shift the ones still to be
                // visited.
                for (int index = static_cast<int>(groups.size()) - 1; index >= 0; --index) {
                    QStringList kept;
                    for (const QString &member : groups[static_cast<std::size_t>(index)].members) {
                        if (available.contains(member)) {
                            kept << member;
                        }
                    }
                    if (kept.isEmpty()) {
                        groups.erase(groups.begin() + index);
                    } else {
                        // Assigned even if nothing was lost; the members then stay the same. Two
                        // groups may become equal here, as reconciling doesn't merge them.
                        groups[static_cast<std::size_t>(index)].members = kept;
                    }
                }
            }
        }
        // Compares the texts and their number, so a missing, extra or different notice fails at
        // the step where it happened.
        QCOMPARE(notices_, expected_notices);
        notices_.clear();

        // The lists agree with the model; identifiers never change once made.
        QSet<QString> names_over_both;
        for (auto &[group_kind, model_groups] : model) {
            QListWidget *group_list = list_of(group_kind);
            // Equal counts are needed before the loop, which uses one index for both sides.
            QCOMPARE(group_list->count(), static_cast<int>(model_groups.size()));
            QSet<QString> unnamed_texts;
            for (int index = 0; index < group_list->count(); ++index) {
                QListWidgetItem *item = group_list->item(index);
                ModelGroup &expected = model_groups[static_cast<std::size_t>(index)];
                // The order of the members has to agree too, not just the set.
                QCOMPARE(Main::CorpusShared::merge_item_members(item), expected.members);
                QCOMPARE(Main::CorpusShared::group_item_name(item), expected.name);
                const QString id = item->data(GROUP_ID_ROLE).toString();
                // Empty only at the first comparison after the group was created. The identifier
                // is then checked for its form and stored in the model through the reference.
                if (expected.id.isEmpty()) {
                    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
                    expected.id = id;
                }
                // Counts from the second comparison on: renaming, editing and reconciling must all
                // have kept the identifier.
                QCOMPARE(id, expected.id);
                if (expected.name.isEmpty()) {
                    // Unnamed groups of one list must be told apart by their text even without
                    // case. They can come close: {A.txt, B.txt} and {a.txt, B.txt} differ only in
                    // case, and {A.txt, B.txt, C.txt} becomes equal to the first once C.txt is
                    // gone.
                    const QString folded = fold(item->text());
                    QVERIFY2(!unnamed_texts.contains(folded), qPrintable(item->text()));
                    unnamed_texts.insert(folded);
                } else {
                    // Names must be unique across both lists, which is why this set is created
                    // outside the loop over the kinds while the one for unnamed texts starts
                    // afresh for each list.
                    QVERIFY(!names_over_both.contains(fold(expected.name)));
                    names_over_both.insert(fold(expected.name));
                }
            }
        }
    }
}

// Supplies main() with the application object that the widgets need. The test class is declared in
// a .cpp file with Q_OBJECT, so the code moc makes for it has to be included after it.
QTEST_MAIN(TestGroupCommands)
#include "test_group_commands.moc"
