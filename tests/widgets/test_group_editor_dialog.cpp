// The merge group editor: the accept step by button and keys, the results of every way out,
// the checked names in list order, the name as the callers read it, and the list colours.

#include "fake_shell_owner.h"
#include "widgets/group_editor_dialog.h"
#include "widgets/veldran_dialog_button_filter.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Shared by the tests as both the rows of the list and the order in which checked names are
// expected back.
const QStringList offered = {QStringLiteral("A.txt"), QStringLiteral("B.txt"), QStringLiteral("C.txt")};

// Changes the item itself, as a click on its box would, so the dialog has to read the state from
// the list. The row has to exist, since item() returns null for one outside the list.
void check_row(GroupEditorDialog &dialog, int row, bool on)
{
    dialog.member_list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

// The owner and the filter are members, so they outlive the dialogs that the tests build on the
// stack and hand them to. Tests use owner_ as it comes; the one that needs another style, mode or
// accent makes its own, so no setting leaks into later tests.
class TestGroupEditorDialog : public QObject {
    Q_OBJECT

private slots:
    void accept_step_data();
    void accept_step();
    void refusal_stays_until_enough_are_checked();
    void ways_out_data();
    void ways_out();
    void members_follow_the_offered_order();
    void group_name_data();
    void group_name();
    void buttons_and_sizes();
    void colours_data();
    void colours();

private:
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestGroupEditorDialog::accept_step_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");  // empty: accepted
    const QStringList one = {QStringLiteral("B.txt")};
    const QStringList two = {QStringLiteral("A.txt"), QStringLiteral("C.txt")};
    // Each way of accepting gets the same three rows, so the button and both keys have to lead to
    // the same check. addRow() formats the tag, which keeps the row names distinct.
    for (const char *how : {"button", "return in name", "enter in list"}) {
        QTest::addRow("minimum 2, one checked, %s", how) << 2 << one << how << "Select at least 2 members.";
        QTest::addRow("minimum 2, two checked, %s", how) << 2 << two << how << "";
        // The message follows the minimum, not the number checked: "1 member" in the singular, "2
        // members" in the plural.
        QTest::addRow("minimum 1, none checked, %s", how) << 1 << QStringList() << how << "Select at least 1 member.";
    }
    QTest::newRow("minimum 0 accepts nothing checked") << 0 << QStringList() << "button"
                                                       << "";
    // A count equal to the minimum is enough, even when it takes every name offered.
    QTest::newRow("minimum 3 of three offered") << 3 << offered << "button"
                                                << "";
}

void TestGroupEditorDialog::accept_step()
{
    QFETCH(int, minimum);
    QFETCH(QStringList, checked);
    QFETCH(QString, how);
    QFETCH(QString, message);
    GroupEditorDialog dialog(QStringLiteral("Create Text Group"), QStringLiteral("Selected texts: 2"), offered, checked,
                             QString(), minimum, &owner_);
    dialog.apply_appearance(&owner_, &filter_);
    dialog.show();
    dialog.activateWindow();
    // Key events need a focused widget, and focus needs an active window, so the dialog has to be
    // active before the keys are sent.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    if (how == QLatin1String("button")) {
        QTest::mouseClick(dialog.accept_button, Qt::LeftButton);
    } else if (how == QLatin1String("return in name")) {
        dialog.name_field->setFocus();
        QTest::keyClick(dialog.name_field, Qt::Key_Return);
    } else {
        dialog.member_list->setFocus();
        // The keypad's Enter is a different key code from Return. Both have to reach the accept
        // step, this one from the list and the other from the name field.
        QTest::keyClick(dialog.member_list, Qt::Key_Enter, Qt::KeypadModifier);
    }
    if (message.isEmpty()) {
        QVERIFY(dialog.is_finished());
        QCOMPARE(dialog.result_value().toInt(), int(QDialog::Accepted));
    } else {
        QVERIFY(!dialog.is_finished());
        // A refusal leaves the dialog open and unfinished, so the user can check more names and
        // try again.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.validation_label->text(), message);
    }
}

void TestGroupEditorDialog::refusal_stays_until_enough_are_checked()
{
    GroupEditorDialog dialog(QStringLiteral("Create Speaker Group"), QStringLiteral("Selected speakers: 2"), offered,
                             {QStringLiteral("A.txt")}, QString(), 2, &owner_);
    // Called directly and without showing the dialog: the accept step works from the check marks,
    // not from what is on screen. One name of the two needed is checked.
    dialog.validate_and_accept();
    QCOMPARE(dialog.validation_label->text(), QStringLiteral("Select at least 2 members."));
    // Checking more does not clear the message; only the accept step decides.
    check_row(dialog, 2, true);
    QCOMPARE(dialog.validation_label->text(), QStringLiteral("Select at least 2 members."));
    QVERIFY(!dialog.is_finished());
    dialog.validate_and_accept();
    QCOMPARE(dialog.result_value().toInt(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected_members(), (QStringList{QStringLiteral("A.txt"), QStringLiteral("C.txt")}));
}

void TestGroupEditorDialog::ways_out_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("refused_first");
    for (const char *how : {"cancel", "escape", "close", "cancel twice"}) {
        QTest::addRow("%s", how) << how << false;
        QTest::addRow("%s after a refusal", how) << how << true;
    }
}

void TestGroupEditorDialog::ways_out()
{
    QFETCH(QString, how);
    QFETCH(bool, refused_first);
    // The minimum is 1 and nothing is checked, so pressing the accept button below is certain to
    // be refused.
    GroupEditorDialog dialog(QStringLiteral("Edit Text Group"), QStringLiteral("Group members"), offered, {}, QString(),
                             1, &owner_);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Typed text must not hold up leaving: each way out still ends in a rejection.
    QTest::keyClicks(dialog.name_field, QStringLiteral("Typed"));
    if (refused_first) {
        QTest::mouseClick(dialog.accept_button, Qt::LeftButton);
        QVERIFY(!dialog.is_finished());
    }
    if (how.startsWith(QLatin1String("cancel"))) {
        QTest::mouseClick(dialog.cancel_button, Qt::LeftButton);
        if (how == QLatin1String("cancel twice")) {
            // With a name checked, the accept step would now succeed on an open dialog. The result
            // checked below must still be the first one, Rejected.
            check_row(dialog, 0, true);
            dialog.validate_and_accept();  // finished once: nothing changes any more
            QTest::mouseClick(dialog.cancel_button, Qt::LeftButton);
        }
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(dialog.name_field, Qt::Key_Escape);
    } else {
        dialog.close();
    }
    QVERIFY(dialog.is_finished());
    QCOMPARE(dialog.result_value().toInt(), int(QDialog::Rejected));
    // QDialog::Rejected is 0, and an unset QVariant also converts to 0. Without this check, a
    // dialog that finished with no result would look like a rejected one.
    QVERIFY(dialog.result_value().isValid());
}

void TestGroupEditorDialog::members_follow_the_offered_order()
{
    // Checked at first in another order, with a repeat and a name that is not offered.
    GroupEditorDialog dialog(QStringLiteral("Edit Text Group"), QStringLiteral("Group members"), offered,
                             {QStringLiteral("C.txt"), QStringLiteral("gone.txt"), QStringLiteral("A.txt"),
                              QStringLiteral("C.txt"), QStringLiteral("a.txt")},
                             QString(), 1, &owner_);
    QCOMPARE(dialog.member_list->count(), 3);
    // The answer is read from the rows, so it follows the offered order and names C.txt once
    // despite the repeat. "gone.txt" matches no row, and neither does "a.txt", as case counts.
    QCOMPARE(dialog.selected_members(), (QStringList{QStringLiteral("A.txt"), QStringLiteral("C.txt")}));
    for (int row = 0; row < 3; ++row) {
        QVERIFY(dialog.member_list->item(row)->flags() & Qt::ItemIsUserCheckable);
    }
    // No names offered: only cancelling ends it.
    GroupEditorDialog empty(QStringLiteral("Create Text Group"), QStringLiteral("Selected texts: 0"), {}, {}, QString(),
                            1, &owner_);
    QCOMPARE(empty.member_list->count(), 0);
    // Nothing can be checked in an empty list, so the count of 0 stays below the minimum of 1 and
    // the step refuses.
    empty.validate_and_accept();
    QVERIFY(!empty.is_finished());
}

void TestGroupEditorDialog::group_name_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    // Only the ends are stripped; the two spaces between the words stay two.
    QTest::newRow("ends stripped, inner kept") << "  Pilot  study \t"
                                               << "Pilot  study";
    QTest::newRow("blank is no name") << " \t  "
                                      << "";
    QTest::newRow("decomposed comes back composed")
        << QStringLiteral("Caf") + QChar(0x65) + QChar(0x301) << QStringLiteral("Caf") + QChar(0xE9);
    QTest::newRow("no-break space at the ends only")
        << QChar(0xA0) + QStringLiteral("a") + QChar(0xA0) + QStringLiteral("b") + QChar(0xA0)
        << QStringLiteral("a") + QChar(0xA0) + QStringLiteral("b");
    // QString::trimmed() does not count U+001C to U+001F as spaces, so stripping with it alone
    // would leave them in the name.
    QTest::newRow("information separators stripped") << QStringLiteral("\x1c"
                                                                       "Team\x1f")
                                                     << "Team";
    QTest::newRow("case and punctuation kept") << "ÉQUIPE, b!"
                                               << "ÉQUIPE, b!";
    // U+0958 decomposes under NFC: the name grows beyond the field's 80 and is returned so.
    QTest::newRow("grows past 80") << QString(80, QChar(0x958)) << QString(QStringLiteral("\u0915\u093C")).repeated(80);
}

void TestGroupEditorDialog::group_name()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    GroupEditorDialog dialog(QStringLiteral("Create Text Group"), QStringLiteral("Selected texts: 2"), offered, {},
                             typed, 2, &owner_);
    // The field keeps the text as given. Stripping and composing happen when group_name() reads
    // it, so the two can differ.
    QCOMPARE(dialog.name_field->text(), typed);
    QCOMPARE(dialog.group_name(), name);
    dialog.finish_with(int(QDialog::Accepted));
    QCOMPARE(dialog.group_name(), name);  // still readable once finished
}

void TestGroupEditorDialog::buttons_and_sizes()
{
    // The accept button reads "Save" for 0 and 1 and "Create" from 2 up. A minimum of 5, more than
    // the three names offered, can still be set up, as the count matters only at the accept step.
    for (const int minimum : {0, 1, 2, 5}) {
        GroupEditorDialog dialog(QStringLiteral("T"), QStringLiteral("L"), offered, {}, QString(), minimum, &owner_);
        QCOMPARE(dialog.accept_button->text(), minimum > 1 ? QStringLiteral("Create") : QStringLiteral("Save"));
        QCOMPARE(dialog.action_buttons(), (QList<QPushButton *>{dialog.cancel_button, dialog.accept_button}));
        QCOMPARE(dialog.default_button(), dialog.accept_button);
        QVERIFY(dialog.is_resizable_popup());
        QCOMPARE(dialog.size(), QSize(520, 460));
        QCOMPARE(dialog.minimumSize(), QSize(430, 350));
        // 80 characters, counted as code points.
        QTest::keyClicks(dialog.name_field, QString(81, QLatin1Char('x')));
        QCOMPARE(dialog.name_field->text(), QString(80, QLatin1Char('x')));
        // This character takes two UTF-16 units, so 80 of them make a QString of 160. A limit
        // counted in units, as QLineEdit's own maxLength is, would cut the text at 40.
        dialog.name_field->setText(QStringLiteral("\U0001F355").repeated(80));
        QCOMPARE(dialog.name_field->text(), QStringLiteral("\U0001F355").repeated(80));
        dialog.name_field->clear();
        QCOMPARE(dialog.name_field->placeholderText(), QStringLiteral("Leave blank to use an automatic preview"));
        QCOMPARE(dialog.member_list->objectName(), QStringLiteral("veldranGroupMemberList"));
        QCOMPARE(dialog.validation_label->objectName(), QStringLiteral("veldranValidationLabel"));
        QCOMPARE(dialog.escape_result().toInt(), int(QDialog::Rejected));
    }
    // The caption shows member names as written.
    GroupEditorDialog dialog(QStringLiteral("T"), QStringLiteral("<b>x</b>"), offered, {}, QString(), 1, &owner_);
    // With the default automatic format, QLabel would take the tags as markup and show a bold x.
    QCOMPARE(dialog.member_label->textFormat(), Qt::PlainText);
}

void TestGroupEditorDialog::colours_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("border");
    QTest::newRow("calm light") << "calm"
                                << "light"
                                << "#B53464"
                                << "#FFFFFF"
                                << "#1C1C1E"
                                << "#C7CBD1";
    QTest::newRow("calm dark") << "calm"
                               << "dark"
                               << "#B53464"
                               << "#26323D"
                               << "#F7F7F8"
                               << "#151719";
    QTest::newRow("aurora light") << "aurora"
                                  << "light"
                                  << "#B53464"
                                  << "#FAFCFF"
                                  << "#20263A"
                                  << "#C5D0EE";
    QTest::newRow("aurora dark") << "aurora"
                                 << "dark"
                                 << "#B53464"
                                 << "#1C2437"
                                 << "#F4F6FF"
                                 << "#4A587D";
    QTest::newRow("clarity light") << "clarity"
                                   << "light"
                                   << "#005EA8"
                                   << "#F0F4F8"
                                   << "#101820"
                                   << "#657687";
    QTest::newRow("clarity dark") << "clarity"
                                  << "dark"
                                  << "#5CC8FF"
                                  << "#1B2530"
                                  << "#FFFFFF"
                                  << "#8C9AAA";
}

void TestGroupEditorDialog::colours()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, background);
    QFETCH(QString, text);
    QFETCH(QString, border);
    FakeShellOwner owner;
    // Style, mode and accent are set before the dialog is built, so it sees the same values from
    // its constructor on.
    owner.style = style;
    owner.mode = mode;
    owner.accent = QColor(accent);
    GroupEditorDialog dialog(QStringLiteral("T"), QStringLiteral("L"), offered, {}, QString(), 1, &owner);
    dialog.apply_appearance(&owner, &filter_);
    // Styled twice on purpose: the counts of 1 below fail if the second call adds the editor's
    // rules to the sheet instead of replacing it.
    dialog.apply_appearance(&owner, &filter_);
    // Upper case on both sides makes the comparison blind to how colours and names are written.
    // The spacing within each rule still has to match exactly.
    const QString sheet = dialog.styleSheet().toUpper();
    const QString list_rule = QStringLiteral("QLISTWIDGET#VELDRANGROUPMEMBERLIST { BACKGROUND-COLOR: %1; COLOR: %2; "
                                             "BORDER: 1PX SOLID %3; }")
                                  .arg(background, text, border);
    QCOMPARE(sheet.count(list_rule), 1);
    QCOMPARE(sheet.count(QStringLiteral(":FOCUS { BORDER: 2PX SOLID %1; }").arg(accent)), 1);
    // The refusal in the accent as text reads on the card.
    QCOMPARE(sheet.count(QStringLiteral("QLABEL#VELDRANVALIDATIONLABEL { COLOR: %1; BACKGROUND: TRANSPARENT; }")
                             .arg(VeldranPopupWindow::appearance_roles(owner).accent_text.toUpper())),
             1);
    // The editor's rules come after the base's, which a second styling replaced whole.
    const QString base = VeldranPopupWindow::base_style_sheet(VeldranPopupWindow::appearance_roles(owner)).toUpper();
    QVERIFY(sheet.startsWith(base));
    // Between style sheet rules of equal weight the later one wins, so the editor's list rule has
    // to stand after the base for its colours to hold.
    QVERIFY(sheet.indexOf(list_rule) >= base.size());
}

// Provides main() and the QApplication for this test program, separate from those of other test
// files.
QTEST_MAIN(TestGroupEditorDialog)
#include "test_group_editor_dialog.moc"
