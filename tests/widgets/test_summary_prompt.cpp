// The expandable summary: the details view toggled in place, its colours, and the keys
// and buttons that end it.

#include "fake_shell_owner.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_expandable_summary_prompt.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

class TestSummaryPrompt : public QObject {
    Q_OBJECT

private slots:
    void toggling_keeps_place_and_width_data();
    void toggling_keeps_place_and_width();
    void details_colours_data();
    void details_colours();
    void buttons_and_keys_data();
    void buttons_and_keys();
    void a_low_screen_keeps_the_buttons_in_reach();

private:
    // One owner serves all the tests of this class, so a style or mode set in one test carries
    // over to the next.
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestSummaryPrompt::toggling_keeps_place_and_width_data()
{
    QTest::addColumn<QString>("information");
    QTest::addColumn<QString>("details");
    // Leaves out both optional texts: the information label must then be hidden, while the details
    // can still be opened and are simply blank.
    QTest::newRow("empty details") << QString() << QString();
    // Twelve copies of 31 characters make one line of 372 without a break, far wider than the 560
    // pixel prompt.
    QTest::newRow("long line, no wrap") << "3 files imported, 1 skipped."
                                        << QString(QStringLiteral("skipped: a-very-long-file-name ")).repeated(12);
}

void TestSummaryPrompt::toggling_keeps_place_and_width()
{
    QFETCH(QString, information);
    QFETCH(QString, details);
    // The statement holds markup characters on purpose. The value 1 after the action list matches
    // that of OK, which makes OK the default button.
    VeldranExpandableSummaryPrompt prompt(QStringLiteral("Import Summary"), QStringLiteral("Import <done> & \"ok\""),
                                          information, details, {{"OK", 1}}, 1, 0, "success", &owner_);
    QCOMPARE(prompt.information_label->isHidden(), information.isEmpty());
    prompt.apply_appearance(&owner_, &filter_);
    prompt.adjustSize();
    // Fixes the size while collapsed, so the prompt cannot grow by itself: the toggle has to set a
    // new size, and has to bring back the old one.
    prompt.setFixedSize(prompt.size());
    prompt.move(120, 40);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    // Position and height are read once the prompt is on the screen, as the reference for both
    // clicks.
    const QPoint top_left = prompt.pos();
    const int collapsed = prompt.height();
    QCOMPARE(prompt.width(), 560);
    QVERIFY(prompt.details_view->isHidden());
    // The button carries both label and state: an arrow to the right while closed, one pointing
    // down while open.
    QCOMPARE(prompt.details_button->text(), QStringLiteral("Show Details  \u203A"));
    // The view is off the Tab route while hidden, so it never takes the first focus.
    QCOMPARE(prompt.initial_keyboard_focus_widget(), prompt.default_button());

    QTest::mouseClick(prompt.details_button, Qt::LeftButton);
    QVERIFY(prompt._expanded);
    QVERIFY(prompt.details_view->isVisible());
    QCOMPARE(prompt.details_view->height(), 190);
    QCOMPARE(prompt.details_view->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(prompt.details_view->toPlainText(), details);
    QCOMPARE(prompt.details_button->text(), QStringLiteral("Hide Details  \u2304"));
    QCOMPARE(prompt.pos(), top_left);
    QCOMPARE(prompt.width(), 560);
    // Growth is at least the 190 pixels of the view. The comparison leaves room for any spacing
    // the layout adds around it.
    QVERIFY(prompt.height() >= collapsed + 190);
    if (!details.isEmpty()) {
        // Without wrapping the long line must be reachable by scrolling sideways.
        QVERIFY(prompt.details_view->horizontalScrollBar()->maximum() > 0);
    }

    QTest::mouseClick(prompt.details_button, Qt::LeftButton);
    QVERIFY(prompt.details_view->isHidden());
    QCOMPARE(prompt.details_button->text(), QStringLiteral("Show Details  \u203A"));
    QCOMPARE(prompt.pos(), top_left);
    // Closing returns to exactly the first height, so repeated toggling does not let the prompt
    // creep.
    QCOMPARE(prompt.size(), QSize(560, collapsed));
}

void TestSummaryPrompt::details_colours_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");  // empty: the popup roles field, text, border
    QTest::newRow("calm light") << "calm"
                                << "light"
                                << "#FFFFFF #1C1C1E #C7CBD1";
    QTest::newRow("calm dark") << "calm"
                               << "dark"
                               << "#202020 #F7F7F8 #151719";
    QTest::newRow("aurora light") << "aurora"
                                  << "light" << QString();
    QTest::newRow("clarity dark") << "clarity"
                                  << "dark" << QString();
}

void TestSummaryPrompt::details_colours()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    owner_.style = style;
    owner_.mode = mode;
    // The roles depend on the owner's style and mode, so they may be looked up only after both are
    // set above.
    if (expected.isEmpty()) {
        const PopupAppearanceRoles roles = VeldranPopupWindow::appearance_roles(owner_);
        expected = roles.field + ' ' + roles.text + ' ' + roles.border;
    }
    // Gives background, text and border in that order. The space is the separator, so no colour
    // may contain one.
    const QStringList colours = expected.split(' ');
    VeldranExpandableSummaryPrompt prompt(QStringLiteral("Text Information"), QStringLiteral("a.txt"));
    // The sheet is compared as a whole string. Border and padding add up to 5 pixels in both
    // rules, 1 + 4 without focus and 2 + 3 with it, so the text does not shift when the ring
    // appears.
    prompt.apply_appearance(&owner_, &filter_);
    // Focused from the keyboard, the view is ringed in the popup's focus colour.
    QCOMPARE(
        prompt.details_view->styleSheet(),
        QStringLiteral("QPlainTextEdit#veldranPopupDetails { background-color: %1; color: %2; border: 1px "
                       "solid %3; padding: 4px; } QPlainTextEdit#veldranPopupDetails[keyboardFocus=\"true\"]:focus "
                       "{ border: 2px solid %4; padding: 3px; }")
            .arg(colours.at(0), colours.at(1), colours.at(2), VeldranPopupWindow::appearance_roles(owner_).selection));
    QCOMPARE(prompt.width(), 560);
    // Leaves the shared owner calm and dark whichever row ran, so the tests that follow do not
    // depend on the last one.
    owner_.style = QStringLiteral("calm");
    owner_.mode = QStringLiteral("dark");
}

void TestSummaryPrompt::buttons_and_keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QVariant>("result");
    // K is the first letter of "Keep Both", and pressing it must end the prompt with that action's
    // value.
    QTest::newRow("letter of an action") << int(Qt::Key_K) << QVariant("keep");
    // The result of Escape is the cancel value given to the prompt, which belongs to none of the
    // buttons.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QVariant("cancel");
    // An empty result means the prompt has not been ended.
    QTest::newRow("letter of the details button does nothing") << int(Qt::Key_S) << QVariant();
}

void TestSummaryPrompt::buttons_and_keys()
{
    QFETCH(int, key);
    QFETCH(QVariant, result);
    // "missing" matches neither action value, so no button becomes the default.
    VeldranExpandableSummaryPrompt prompt(
        QStringLiteral("Speaker Code Already in Corpus"), QStringLiteral("Same?"), QString(), QStringLiteral("details"),
        {{"Keep Both", "keep"}, {"Rename", "rename"}}, "missing", "cancel", "question", &owner_);
    QCOMPARE(prompt.default_button(), nullptr);
    prompt.apply_appearance(&owner_, &filter_);
    // The details button counts as an action and comes first, which makes three with the two
    // given.
    QCOMPARE(prompt.action_buttons().first(), prompt.details_button);
    QCOMPARE(prompt.action_buttons().size(), 3);
    // With no default there is nothing to stand out, so all the buttons get the same role.
    for (QPushButton *button : prompt.action_buttons()) {
        QCOMPARE(button->property("veldranDialogRole").toString(), QStringLiteral("secondary"));
    }
    QVERIFY(!prompt.bare_action_buttons().values().contains(prompt.details_button));
    prompt.show();
    // Keyboard focus needs an active window, so activation is awaited before the focus is set.
    prompt.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    prompt.details_button->setFocus();
    // The key goes to the details button in every row, so K has to work although another button
    // has the focus.
    QTest::keyClick(prompt.details_button, static_cast<Qt::Key>(key));
    QCOMPARE(prompt.result_value(), result);
    // S is the first letter of "Show Details" and must not open them either.
    QVERIFY(!prompt._expanded);
}

// Shown details make the summary taller than the test's 600 px screen: the details give way
// and the prompt moves up, so OK stays on the screen.
void TestSummaryPrompt::a_low_screen_keeps_the_buttons_in_reach()
{
    // The heading and fourteen more lines make the prompt tall even while closed.
    const QString statement = QStringLiteral("Imported: 14    Skipped: 0    Problems: 9\n") +
                              QStringLiteral("a problem of one file\n").repeated(14);
    VeldranExpandableSummaryPrompt prompt(QStringLiteral("Import Summary"), statement, QStringLiteral("Done."),
                                          QStringLiteral("details\n").repeated(40), {{"OK", 1}}, 1, 0, "success",
                                          &owner_);
    prompt.apply_appearance(&owner_, &filter_);
    prompt.adjustSize();
    prompt.setFixedSize(prompt.size());
    const QRect screen = prompt.screen()->availableGeometry();
    // Places the prompt close to the lower edge. On a screen of rows 0 to 599 a prompt 450 high
    // starts at 139 and ends at 588, leaving almost no room to grow downwards.
    prompt.move(120, screen.bottom() - prompt.height() - 10);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    // Checks the premise: if the full view fitted after all, the rest would prove nothing. With
    // the same numbers, 450 + 190 = 640 exceeds 600.
    QVERIFY2(prompt.height() + 190 > screen.height(), "the details would not fit");

    QTest::mouseClick(prompt.details_button, Qt::LeftButton);
    QVERIFY(prompt.details_view->isVisible());
    // The view may shrink below its usual 190 pixels, but not below the least height, so it stays
    // readable.
    QVERIFY(prompt.details_view->height() >= VeldranExpandableSummaryPrompt::DETAILS_LEAST_HEIGHT);
    QVERIFY(prompt.details_view->height() < 190);
    QVERIFY2(
        screen.contains(prompt.geometry()),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(prompt.x()).arg(prompt.y()).arg(prompt.width()).arg(prompt.height())));
    // The button is checked by itself in screen coordinates, as its own geometry is relative to
    // its parent.
    QPushButton *ok = prompt.default_button();
    QVERIFY(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));

    // Hidden and shown again, the details take their own height where the screen allows it.
    QTest::mouseClick(prompt.details_button, Qt::LeftButton);
    QVERIFY(prompt.details_view->isHidden());
    // Closing must not push the prompt off the screen after it was moved up.
    QVERIFY(screen.contains(prompt.geometry()));
}

QTEST_MAIN(TestSummaryPrompt)
#include "test_summary_prompt.moc"
