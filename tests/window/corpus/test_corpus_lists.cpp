// The sidebar's text file and speaker lists: added items, in-place renaming of texts, the
// speaker list's rename prompt, and both context menus read as they open.

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include "base/item_roles_and_limits.h"
#include "menu_answer.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/window/stand_in_window.h"
#include "widgets/veldran_text_input_prompt.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <memory>

namespace {

// Expected labels of the file menu in menu order, with "-" for a separator. Positions matter: the
// undo entry is index 8, separator included, and both file_menu_data() and
// undo_entry_follows_the_history() address it by that number, so an entry added above it shifts
// both.
const QStringList SINGLE_ENTRIES = {"Open in Transcript",
                                    "Text Information",
                                    "-",
                                    "Rename",
                                    "Check Formatting",
                                    "Edit Transcript",
                                    "Replace/Re-import Text",
                                    QStringLiteral("Export Transcript\u2026"),
                                    "Undo Last Transcript Change"};

// Marks each entry as disabled with a leading "!", the form the menu readings are compared in:
// "Rename" becomes "!Rename" while "-" stays. The list is taken by value, so the shared constant
// keeps its unmarked labels.
QStringList disabled(QStringList entries)
{
    for (QString &entry : entries) {
        if (entry != QLatin1String("-")) {
            entry.prepend(QLatin1Char('!'));
        }
    }
    return entries;
}

}  // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each case
// starts with a new window, a new prompt script and an empty call log. A case registers the
// prompts it expects, arms the next menu's answer, sends the mouse event, then compares the menu
// reading and the log. Prompts and menus must be prepared before the event that opens them.
class TestCorpusLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void added_items();
    void file_menu_data();
    void file_menu();
    void undo_entry_follows_the_history();
    void renaming_in_place();
    void speaker_menu_data();
    void speaker_menu();

private:
    // Centre of a row in viewport coordinates. The row must exist and the list must be laid out,
    // which init() ensures by showing the window.
    QPoint point_of(QListWidget *list, int row) const { return list->visualItemRect(list->item(row)).center(); }

    // Lives as long as the test object, because XDG_CONFIG_HOME points into it for the whole run;
    // unlike the window it is not renewed between cases.
    QTemporaryDir config_home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    // Effects seen during a case, in order. The chooser and the prompt handlers append to it
    // through a captured this.
    QStringList calls_;
};

void TestCorpusLists::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to be set before init() builds the first window, so that configuration lookups through
    // this variable land in the temporary directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestCorpusLists::init()
{
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    calls_.clear();
    // Logs only the file name of the proposed path and returns a null string, so no export target
    // is ever given.
    window_->save_file_chooser = [this](QWidget *, const QString &, const QString &path, const QString &) {
        calls_ << QStringLiteral("export ") + QFileInfo(path).fileName();
        return QString();
    };
    // These become rows 0, 1 and 2; the tests refer to the texts by those numbers.
    for (const char *name : {"A.txt", "B.txt", "C.txt"}) {
        window_->import_shared().add_corpus_file_item(QString::fromLatin1(name));
    }
    // Row 0 of the speaker list, carrying the scope value "__none__" in its item data. The real
    // codes follow, S1 at row 1 and S2 at row 2.
    auto *no_speaker = new QListWidgetItem(QStringLiteral("No speaker assigned"));
    no_speaker->setData(SPEAKER_SCOPE_VALUE_ROLE, QStringLiteral("__none__"));
    window_->listview_speaker_code->addItem(no_speaker);
    window_->listview_speaker_code->addItems({"S1", "S2"});
    // Drops anything logged while the lists were being filled, so a case compares only its own
    // calls.
    calls_.clear();
    window_->resize(1100, 760);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestCorpusLists::cleanup()
{
    // Checked after each case, so a prompt that went against the script fails the case that caused
    // it, with all failures joined in one message.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    window_.reset();
}

void TestCorpusLists::added_items()
{
    QListWidgetItem *item = window_->import_shared().add_corpus_file_item(QStringLiteral("New.txt"));
    QListWidget *list = window_->listview_files_conc;
    QCOMPARE(list->item(list->count() - 1), item);
    QCOMPARE(item->text(), QStringLiteral("New.txt"));
    // The name is kept twice, as the visible text and under Qt::UserRole. renaming_in_place()
    // checks that both change together.
    QCOMPARE(item->data(Qt::UserRole).toString(), QStringLiteral("New.txt"));
    QVERIFY(item->flags() & Qt::ItemIsEditable);
    QVERIFY(item->toolTip().isEmpty());
    // No scope field yet: only the word list's action is refreshed, and a text makes it usable.
    QCOMPARE(calls_, QStringList{});
    QVERIFY(window_->controls().calm_generate_word_list_button->isEnabled());
    QCOMPARE(list->editTriggers(), QAbstractItemView::DoubleClicked);
    QCOMPARE(window_->listview_speaker_code->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(window_->listview_speaker_code->toolTip(),
             QStringLiteral("Double-click or right-click a speaker code to rename it throughout the corpus"));
}

void TestCorpusLists::file_menu_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("clicked");  // -1: empty space
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("calls");
    QStringList single = SINGLE_ENTRIES;
    // Works on a copy, giving the single-text menu with only the undo entry disabled.
    single[8].prepend('!');  // no undo history yet
    const QStringList one = single + QStringList{"-", "Delete Text"};
    // With several texts selected, all single-text entries stay listed but disabled, and the group
    // and delete entries follow.
    const QStringList several = disabled(SINGLE_ENTRIES) + QStringList{"-", QStringLiteral("Create Text Group\u2026"),
                                                                       "-", "Delete Selected Texts"};
    QTest::newRow("empty space shows no menu")
        << QList<int>{0} << -1 << "" << QStringList{} << QList<int>{0} << QStringList{};
    QTest::newRow("an unselected text becomes the only one")
        << QList<int>{0, 1} << 2 << "Open in Transcript" << one << QList<int>{2} << QStringList{"transcript C.txt"};
    QTest::newRow("inside a selection it stays") << QList<int>{0, 2} << 2 << "Delete Selected Texts" << several
                                                 << QList<int>{0, 2} << QStringList{"deletion asked"};
    // The log reads "B.txt.txt" because the proposed export name is the full text name B.txt with
    // another ".txt" after it.
    QTest::newRow("entries act on the one text") << QList<int>{1} << 1 << QStringLiteral("Export Transcript\u2026")
                                                 << one << QList<int>{1} << QStringList{"export B.txt.txt"};
    QTest::newRow("dismissed") << QList<int>{1} << 1 << "" << one << QList<int>{1} << QStringList{};
}

void TestCorpusLists::file_menu()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, clicked);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, calls);
    QListWidget *list = window_->listview_files_conc;
    for (const int row : selected) {
        list->item(row)->setSelected(true);
    }
    // Matches both "Delete Text" and "Delete Selected Texts". The prompt is answered "No", so the
    // rows survive for the selection check below.
    if (choice.startsWith(QLatin1String("Delete"))) {
        script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion", [this](VeldranPopupWindow &popup) {
            calls_ << QStringLiteral("deletion asked");
            PromptScript::click(QStringLiteral("No"))(popup);
        });
    }
    const std::shared_ptr<MenuReading> menu = answer_next_menu(choice);
    // A clicked value of -1 becomes a point 3 pixels above the viewport's bottom edge, well below
    // the three short rows.
    request_context_menu(list, clicked < 0 ? QPoint(5, list->viewport()->height() - 3) : point_of(list, clicked));
    QTest::qWait(150);
    // The window is new for each row, so an active file name can only come from this menu choice.
    if (window_->transcript_part().transcript_area().active_file_name()) {
        calls_ << QStringLiteral("transcript ") + *window_->transcript_part().transcript_area().active_file_name();
    }
    QCOMPARE(menu->entries, entries);
    QList<int> rows;
    for (QListWidgetItem *item : list->selectedItems()) {
        rows << list->row(item);
    }
    // selectedItems() promises no order; sorting lets a result such as 2, 0 match the expected 0,
    // 2.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, after);
    QCOMPARE(calls_, calls);
    // Only the several-texts row gets here. The comparison also requires that no other entry shows
    // a shortcut, and takes the key from actionMerge so a changed binding does not break the test.
    if (entries.contains(QStringLiteral("Create Text Group\u2026"))) {
        QCOMPARE(menu->shortcuts,
                 QStringList{QStringLiteral("Create Text Group\u2026=") + window_->actionMerge->shortcut().toString()});
    }
}

void TestCorpusLists::undo_entry_follows_the_history()
{
    // One default step is enough to enable the entry for B.txt.
    window_->transcript_shared()._transcript_undo_history[QStringLiteral("B.txt")].push_back({});
    script_->expect("VeldranDecisionPrompt", "Undo Transcript Change", [this](VeldranPopupWindow &popup) {
        calls_ << QStringLiteral("undo");
        PromptScript::click(QStringLiteral("No"))(popup);
    });
    window_->transcript_shared()._transcript_undo_history[QStringLiteral("C.txt")];  // an empty entry offers nothing
    QListWidget *list = window_->listview_files_conc;
    // Row 1 is B.txt with one step, row 2 is C.txt whose key exists with no steps. Choosing the
    // disabled entry must do nothing, hence a single "undo" in the log at the end.
    for (const auto &[row, enabled] : std::vector<std::pair<int, bool>>{{1, true}, {2, false}}) {
        list->clearSelection();
        const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Undo Last Transcript Change"));
        request_context_menu(list, point_of(list, row));
        QCOMPARE(menu->entries.at(8), enabled ? QStringLiteral("Undo Last Transcript Change")
                                              : QStringLiteral("!Undo Last Transcript Change"));
    }
    QCOMPARE(calls_, QStringList{"undo"});
}

void TestCorpusLists::renaming_in_place()
{
    QListWidget *list = window_->listview_files_conc;
    const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Rename"));
    request_context_menu(list, point_of(list, 1));
    QVERIFY(in_place_editor_open(list));
    auto *editor = qobject_cast<QLineEdit *>(in_place_editor(list));
    QVERIFY(editor != nullptr);
    // Escape must leave the name alone and trigger no call.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(list->item(1)->text(), QStringLiteral("B.txt"));
    QVERIFY(calls_.isEmpty());
    // A double-click starts the same edit; the end reaches the rename with the old name.
    double_click(list->viewport(), point_of(list, 1));
    QVERIFY(in_place_editor_open(list));
    // Fetched again because every edit has its own editor; the earlier pointer must not be reused.
    editor = qobject_cast<QLineEdit *>(in_place_editor(list));
    QVERIFY(editor != nullptr);
    // The typed ".txt" is dropped by the rename, so the row ends up as "Bee" in both text and item
    // data.
    editor->setText(QStringLiteral("Bee.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on the next turn of the event loop.
    QTRY_COMPARE(list->item(1)->text(), QStringLiteral("Bee"));
    QCOMPARE(list->item(1)->data(Qt::UserRole).toString(), QStringLiteral("Bee"));
    // Tab ends the edit too, keeping the name, and opens no other row's name: what is typed
    // next must not rename the next text.
    double_click(list->viewport(), point_of(list, 1));
    editor = qobject_cast<QLineEdit *>(in_place_editor(list));
    QVERIFY(editor != nullptr);
    editor->setText(QStringLiteral("Bea.txt"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_COMPARE(list->item(1)->text(), QStringLiteral("Bea"));
    // Gives an editor queued for the next row the chance to open, so the check after it means
    // something.
    QCoreApplication::processEvents();
    QVERIFY(!in_place_editor_open(list));
    QCOMPARE(list->item(2)->text(), QStringLiteral("C.txt"));
}

void TestCorpusLists::speaker_menu_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("the no-speaker row shows no menu") << QList<int>{1, 2} << 0 << "" << QStringList{} << QStringList{};
    // Nothing is selected beforehand; the right-click alone decides that S1 is renamed.
    QTest::newRow("one code") << QList<int>{} << 1 << QStringLiteral("Rename Speaker Code\u2026")
                              << QStringList{QStringLiteral("Rename Speaker Code\u2026")}
                              << QStringList{"rename code S1"};
    QTest::newRow("two codes") << QList<int>{1, 2} << 2 << ""
                               << QStringList{QStringLiteral("Create Speaker Group\u2026")} << QStringList{};
}

void TestCorpusLists::speaker_menu()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, clicked);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, calls);
    QListWidget *list = window_->listview_speaker_code;
    for (const int row : selected) {
        list->item(row)->setSelected(true);
    }
    // Registers one expected rename prompt, and is called again before the double-click. Logging
    // the field's initial text shows which code the prompt was opened for, and Escape leaves the
    // codes unchanged.
    const auto expect_rename = [this] {
        script_->expect("VeldranTextInputPrompt", "Rename Speaker Code", [this](VeldranPopupWindow &popup) {
            calls_ << QStringLiteral("rename code ") +
                          qobject_cast<VeldranTextInputPrompt *>(&popup)->text_field->text();
            PromptScript::key(Qt::Key_Escape)(popup);
        });
    };
    if (!calls.isEmpty()) {
        expect_rename();
    }
    const std::shared_ptr<MenuReading> menu = answer_next_menu(choice);
    request_context_menu(list, point_of(list, clicked));
    QTest::qWait(150);
    QCOMPARE(menu->entries, entries);
    QCOMPARE(calls_, calls);
    // A double-click asks for the corpus-wide rename, never an in-place editor.
    calls_.clear();
    expect_rename();
    double_click(list->viewport(), point_of(list, 2));
    QVERIFY(!in_place_editor_open(list));
    // Read without a wait, so the prompt must have been opened and answered by the time
    // double_click() returns.
    QCOMPARE(calls_, QStringList{"rename code S2"});
}

// The moc include has to follow because the Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_MAIN(TestCorpusLists)
#include "test_corpus_lists.moc"
