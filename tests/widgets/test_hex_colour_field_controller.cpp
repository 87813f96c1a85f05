/*
 * Drives a line edit through HexColourFieldController and checks the text, cursor and selection it
 * ends with and the colours that reach a QColorDialog. Text enters by key clicks, setText or
 * insert, and the dialog's currentColorChanged signal, recorded by a spy, shows what the
 * controller passed on. Apart from the last test, which builds its dialog and field by hand, the
 * tests start from a fresh Fixture. Where signals are counted, the spy is cleared after the setup,
 * so that the count covers just the step under test.
 */
#include "widgets/hex_colour_field_controller.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A Qt colour dialog (never shown) that counts the colours set on it.
struct Fixture {
    // Declared first because the field and the spy are initialised from its address, and members
    // are built in declaration order. The dialog also owns the field as its child.
    QColorDialog dialog;
    QLineEdit *field = new QLineEdit(&dialog);
    HexColourFieldController *controller = nullptr;
    QSignalSpy changes{&dialog, &QColorDialog::currentColorChanged};

    Fixture()
    {
        // Keeps the dialog a Qt widget on platforms with a native one, since the tests put line
        // edits in it and show it.
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.setCurrentColor(QColor(QStringLiteral("#000000")));
        controller = new HexColourFieldController(field, &dialog);
        // Drops the change to black made during setup, so counts start at zero.
        changes.clear();
    }
};

}  // namespace

class TestHexColourFieldController : public QObject {
    Q_OBJECT

private slots:
    void field_settings();
    void typing_data();
    void typing();
    void program_text_is_applied_but_not_rewritten();
    void equal_colour_is_not_set_again();
    void focus_selects_the_digits_data();
    void focus_selects_the_digits();
    void a_selection_after_the_field_is_gone_is_harmless();
};

void TestHexColourFieldController::field_settings()
{
    Fixture fixture;
    QCOMPARE(fixture.controller->parent(), fixture.field);
    QCOMPARE(fixture.field->placeholderText(), QStringLiteral("#"));
    QCOMPARE(fixture.field->maxLength(), 7);
    QVERIFY(!fixture.field->isReadOnly());
    QCOMPARE(fixture.field->focusPolicy(), Qt::StrongFocus);
    // A third argument replaces the field as parent. The owner is declared after the fixture, so
    // it goes first and deletes its controller while the field and dialog still exist.
    QObject owner;
    auto *owned = new HexColourFieldController(new QLineEdit(&fixture.dialog), &fixture.dialog, &owner);
    QCOMPARE(owned->parent(), &owner);
}

void TestHexColourFieldController::typing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");  // typed at the end; "<" is a backspace, "^" Home
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("colours");  // colours set on the dialog, in order

    QTest::newRow("b into an empty field") << ""
                                           << "b"
                                           << "#B" << 2 << "";
    // Expected text is upper case, while the colour is lower case because QColor::name() writes it
    // so.
    QTest::newRow("the sixth digit completes the code") << "#B5346"
                                                        << "4"
                                                        << "#B53464" << 7 << "#b53464";
    QTest::newRow("deleting a digit leaves the colour") << "#B53464"
                                                        << "<"
                                                        << "#B5346" << 6 << "";
    // With no digits left, the "#" is not put back.
    QTest::newRow("deleting everything leaves the field empty") << "#B"
                                                                << "<<"
                                                                << "" << 0 << "";
    QTest::newRow("refused characters") << "#B"
                                        << "g#z"
                                        << "#B" << 2 << "";
    // The length limit of 7 is the "#" plus six digits.
    QTest::newRow("a seventh digit is refused") << "#B53464"
                                                << "1"
                                                << "#B53464" << 7 << "";
}

void TestHexColourFieldController::typing()
{
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    QFETCH(QString, colours);

    Fixture fixture;
    fixture.field->setText(before);
    // A complete starting code such as "#B53464" already sets the colour on the dialog. Clearing
    // here leaves the changes caused by the keys.
    fixture.changes.clear();
    fixture.field->setCursorPosition(before.size());
    for (const QChar key : keys) {
        if (key == QLatin1Char('<')) {
            QTest::keyClick(fixture.field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(fixture.field, QString(key));
        }
    }
    QCOMPARE(fixture.field->text(), after);
    QCOMPARE(fixture.field->cursorPosition(), cursor);
    QStringList set;
    // Joining the recorded colours with spaces checks their number and order in one comparison; an
    // empty string means the dialog's colour never changed.
    for (const QList<QVariant> &call : fixture.changes) {
        set << call.at(0).value<QColor>().name();
    }
    QCOMPARE(set.join(QLatin1Char(' ')), colours);
}

void TestHexColourFieldController::program_text_is_applied_but_not_rewritten()
{
    Fixture fixture;
    fixture.field->setText(QStringLiteral("#b53464"));
    QCOMPARE(fixture.field->text(), QStringLiteral("#b53464"));
    QCOMPARE(fixture.dialog.currentColor().name(), QStringLiteral("#b53464"));

    // Pasting six digits without "#", and removing only the "#", both come back whole.
    Fixture pasted;
    pasted.field->setFocus();
    pasted.field->insert(QStringLiteral("b53464"));
    pasted.controller->ensure_prefix(pasted.field->text());
    QCOMPARE(pasted.field->text(), QStringLiteral("#B53464"));
    QCOMPARE(pasted.field->cursorPosition(), 7);
    // One change in all: rewriting "b53464" as "#B53464" must not set the colour a second time.
    QCOMPARE(pasted.changes.count(), 1);

    Fixture hashless;
    hashless.field->setText(QStringLiteral("#B53464"));
    // Position 1 is just behind the "#", so Backspace removes that character and leaves "B53464".
    // The cursor must then land at the end, 7, and not stay at the front.
    hashless.field->setCursorPosition(1);
    QTest::keyClick(hashless.field, Qt::Key_Backspace);
    QCOMPARE(hashless.field->text(), QStringLiteral("#B53464"));
    QCOMPARE(hashless.field->cursorPosition(), 7);
}

void TestHexColourFieldController::equal_colour_is_not_set_again()
{
    Fixture fixture;
    fixture.dialog.setCurrentColor(QColor(QStringLiteral("#B53464")));
    fixture.changes.clear();
    fixture.field->setText(QStringLiteral("#B53464"));
    QCOMPARE(fixture.changes.count(), 0);
}

// The selection leaves out the "#" and ends at the cursor: "#12" gives "12" with the cursor at 3.
// With "#" alone nothing is selected, yet the cursor moves from 0 to 1.
void TestHexColourFieldController::focus_selects_the_digits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor");

    QTest::newRow("a full code") << "#B53464"
                                 << "B53464" << 7;
    QTest::newRow("a short code") << "#12"
                                  << "12" << 3;
    QTest::newRow("the hash alone") << "#"
                                    << "" << 1;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void TestHexColourFieldController::focus_selects_the_digits()
{
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, cursor);

    Fixture fixture;
    auto *other = new QLineEdit(&fixture.dialog);
    // Focus events need a visible window, so the dialog is shown and waited for before focus moves
    // between the two fields.
    fixture.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.dialog));
    fixture.field->setText(text);
    fixture.field->setCursorPosition(0);
    other->setFocus();
    // By Tab: the selection follows once the focus event has been handled.
    fixture.field->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(fixture.field->selectedText(), selected);
    QCOMPARE(fixture.field->cursorPosition(), cursor);

    // Focus and selection are both taken away, so the second check can pass only through
    // focus_for_typing(). It is compared without waiting, so the selection must be there when the
    // call returns.
    other->setFocus();
    fixture.field->deselect();
    fixture.controller->focus_for_typing();
    QCOMPARE(fixture.field->selectedText(), selected);
}

void TestHexColourFieldController::a_selection_after_the_field_is_gone_is_harmless()
{
    QColorDialog dialog;
    auto *field = new QLineEdit(&dialog);
    // A separate owner keeps the controller alive when the field is deleted; parented to the
    // field, it would be deleted with it.
    QObject owner;
    auto *controller = new HexColourFieldController(field, &dialog, &owner);
    QFocusEvent focus(QEvent::FocusIn);
    controller->eventFilter(field, &focus);
    delete field;
    // Runs the event loop so that a selection postponed by the focus event comes due with the
    // field already deleted. The direct call afterwards covers the same state without the delay.
    QTest::qWait(10);
    controller->select_digits();
}

QTEST_MAIN(TestHexColourFieldController)
#include "test_hex_colour_field_controller.moc"
