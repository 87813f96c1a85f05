// Bare-letter action keys: which letter each button receives, and which key presses
// click it.

#include "widgets/veldran_popup_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

struct Prompt {
    explicit Prompt(const QStringList &labels) : popup(QStringLiteral("Choose"))
    {
        field = new QLineEdit(&popup);
        field->setObjectName(QStringLiteral("field"));
        popup.body_layout->addWidget(field);
        VeldranPopupWindow::LabelledButtons pairs;
        for (const QString &label : labels) {
            auto *button = new QPushButton(label, &popup);
            popup.body_layout->addWidget(button);
            buttons.append(button);
            pairs.append({label, button});
        }
        popup.configure_bare_action_shortcuts(pairs);
    }

    void show_with_focus_in_field()
    {
        popup.show();
        popup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        field->setFocus();
    }

    VeldranPopupWindow popup;
    QLineEdit *field = nullptr;
    QList<QPushButton *> buttons;
};

// Sends a key press with its text to the widget; true when the widget's press was taken.
bool press(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool auto_repeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text, auto_repeat);
    QApplication::sendEvent(target, &event);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, auto_repeat);
    QApplication::sendEvent(target, &release);
    return event.isAccepted();
}

}  // namespace

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestBareLetters : public QObject {
    Q_OBJECT

private slots:
    void letters_go_to_word_starts_first_data();
    void letters_go_to_word_starts_first();
    void one_action_binds_nothing();
    void a_letter_in_a_field_clicks_unseen_by_it();
    void letter_keys_data();
    void letter_keys();
    void a_disabled_or_hidden_target_passes_the_key_on_data();
    void a_disabled_or_hidden_target_passes_the_key_on();
    void a_letter_on_the_popup_itself_clicks();
    void configuring_again_forgets_the_earlier_letters();
    void one_button_in_two_pairs_answers_both_letters();
};

void TestBareLetters::letters_go_to_word_starts_first_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("texts");  // the buttons' texts afterwards
    QTest::addColumn<QString>("keys");       // one letter per button, "-" for none

    QTest::newRow("duplicate text") << QStringList{"Replace Existing", "Cancel", "Import with Different Name"}
                                    << QStringList{"&Replace Existing", "&Cancel", "&Import with Different Name"}
                                    << "RCI";
    QTest::newRow("taken start, then another letter")
        << QStringList{"Replace", "Rename", "Cancel"} << QStringList{"&Replace", "R&ename", "&Cancel"} << "REC";
    QTest::newRow("the label's own marker chooses nothing")
        << QStringList{"Replace", "Re&name", "Cancel"} << QStringList{"&Replace", "R&ename", "&Cancel"} << "REC";
    QTest::newRow("a literal ampersand stays visible")
        << QStringList{"Save && Close", "Cancel"} << QStringList{"&Save && Close", "&Cancel"} << "SC";
    QTest::newRow("apostrophe and space start words")
        << QStringList{"Delete", "Tab", "Don't save"} << QStringList{"&Delete", "&Tab", "Don't &save"} << "DTS";
    QTest::newRow("then letters inside words") << QStringList{"Delete", "Tab", "Save", "Don't save"}
                                               << QStringList{"&Delete", "&Tab", "&Save", "D&on't save"} << "DTSO";
    QTest::newRow("accented letters never count")
        << QStringList{"Run", "Stop", "Résumé"} << QStringList{"&Run", "&Stop", "Rés&umé"} << "RSU";
    QTest::newRow("a letter after a digit starts no word")
        << QStringList{"2nd", "Next"} << QStringList{"2&nd", "N&ext"} << "NE";
    QTest::newRow("no ASCII letter, or all taken")
        << QStringList{"Ab", "Ba", "AB", "12 ÄÖ"} << QStringList{"&Ab", "&Ba", "AB", "12 ÄÖ"} << "AB--";
    QTest::newRow("case-folded: upper and lower are one letter")
        << QStringList{"open", "Other"} << QStringList{"&open", "O&ther"} << "OT";
}

void TestBareLetters::letters_go_to_word_starts_first()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, texts);
    QFETCH(QString, keys);
    Prompt prompt(labels);
    QStringList shown;
    for (QPushButton *button : prompt.buttons) {
        shown << button->text();
    }
    QCOMPARE(shown, texts);
    QHash<QString, QPushButton *> expected_bindings;
    for (int index = 0; index < labels.size(); ++index) {
        QPushButton *button = prompt.buttons.at(index);
        const QString key = keys.mid(index, 1);
        if (key == QLatin1String("-")) {
            QVERIFY(!button->property("veldranBareActionKey").isValid());
            QVERIFY(!button->property("veldranPlainButtonText").isValid());
            QVERIFY(button->accessibleDescription().isEmpty());
            continue;
        }
        QString plain = labels.at(index);
        plain.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&'));
        plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        QCOMPARE(button->property("veldranBareActionKey").toString(), key);
        QCOMPARE(button->property("veldranPlainButtonText").toString(), plain);
        QCOMPARE(button->property("veldranMnemonicButtonText").toString(), texts.at(index));
        QCOMPARE(button->accessibleDescription(), QStringLiteral("Press %1 to choose %2").arg(key, plain));
        expected_bindings.insert(key.toLower(), button);
    }
    QCOMPARE(prompt.popup.bare_action_buttons(), expected_bindings);
}

void TestBareLetters::one_action_binds_nothing()
{
    Prompt prompt({QStringLiteral("OK")});
    QCOMPARE(prompt.buttons.first()->text(), QStringLiteral("OK"));
    QVERIFY(prompt.popup.bare_action_buttons().isEmpty());
    QSignalSpy clicked(prompt.buttons.first(), &QPushButton::clicked);
    prompt.show_with_focus_in_field();
    QTest::keyClicks(prompt.field, QStringLiteral("ok"));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(prompt.field->text(), QStringLiteral("ok"));
}

void TestBareLetters::a_letter_in_a_field_clicks_unseen_by_it()
{
    Prompt prompt({QStringLiteral("Replace"), QStringLiteral("Cancel")});
    QSignalSpy replace(prompt.buttons.at(0), &QPushButton::clicked);
    QSignalSpy cancel(prompt.buttons.at(1), &QPushButton::clicked);
    prompt.show_with_focus_in_field();
    QVERIFY(press(prompt.field, Qt::Key_R, QStringLiteral("r")));
    QCOMPARE(replace.count(), 1);
    QCOMPARE(cancel.count(), 0);
    QVERIFY(prompt.field->text().isEmpty());
    // A letter bound to nothing reaches the field as usual.
    QTest::keyClick(prompt.field, Qt::Key_X);
    QCOMPARE(prompt.field->text(), QStringLiteral("x"));
    QCOMPARE(replace.count() + cancel.count(), 1);
}

void TestBareLetters::letter_keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("auto_repeat");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("plain") << "c" << Qt::KeyboardModifiers(Qt::NoModifier) << false << true;
    QTest::newRow("shift") << "C" << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true;
    QTest::newRow("caps lock") << "C" << Qt::KeyboardModifiers(Qt::NoModifier) << false << true;
    QTest::newRow("keypad") << "c" << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << true;
    QTest::newRow("control") << "c" << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false;
    QTest::newRow("alt") << "c" << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
    QTest::newRow("meta") << "c" << Qt::KeyboardModifiers(Qt::MetaModifier) << false << false;
    QTest::newRow("shift and control") << "C" << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << false
                                       << false;
    QTest::newRow("auto-repeat") << "c" << Qt::KeyboardModifiers(Qt::NoModifier) << true << false;
}

void TestBareLetters::letter_keys()
{
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, auto_repeat);
    QFETCH(bool, clicks);
    Prompt prompt({QStringLiteral("Replace"), QStringLiteral("Cancel")});
    QSignalSpy cancel(prompt.buttons.at(1), &QPushButton::clicked);
    prompt.show_with_focus_in_field();
    // The focused push button sees the press first; the popup's filter takes it.
    prompt.buttons.at(0)->setFocus();
    const bool taken = press(prompt.buttons.at(0), Qt::Key_C, text, modifiers, auto_repeat);
    QCOMPARE(cancel.count(), clicks ? 1 : 0);
    if (clicks) {
        QVERIFY(taken);
    }
}

void TestBareLetters::a_disabled_or_hidden_target_passes_the_key_on_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("disabled") << false;
    QTest::newRow("hidden") << true;
}

void TestBareLetters::a_disabled_or_hidden_target_passes_the_key_on()
{
    QFETCH(bool, hidden);
    Prompt prompt({QStringLiteral("Replace"), QStringLiteral("Cancel")});
    QSignalSpy cancel(prompt.buttons.at(1), &QPushButton::clicked);
    prompt.show_with_focus_in_field();
    if (hidden) {
        prompt.buttons.at(1)->hide();
    } else {
        prompt.buttons.at(1)->setEnabled(false);
    }
    QTest::keyClick(prompt.field, Qt::Key_C);
    QCOMPARE(cancel.count(), 0);
    QCOMPARE(prompt.field->text(), QStringLiteral("c"));
}

void TestBareLetters::a_letter_on_the_popup_itself_clicks()
{
    Prompt prompt({QStringLiteral("Replace"), QStringLiteral("Cancel")});
    QSignalSpy cancel(prompt.buttons.at(1), &QPushButton::clicked);
    QSignalSpy finished(&prompt.popup, &VeldranPopupWindow::finished);
    prompt.show_with_focus_in_field();
    QVERIFY(press(&prompt.popup, Qt::Key_C, QStringLiteral("c")));
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(finished.count(), 0);
}

void TestBareLetters::configuring_again_forgets_the_earlier_letters()
{
    Prompt prompt({QStringLiteral("Replace"), QStringLiteral("Cancel")});
    auto *keep = new QPushButton(QStringLiteral("Keep"), &prompt.popup);
    auto *drop = new QPushButton(QStringLiteral("Drop"), &prompt.popup);
    prompt.popup.configure_bare_action_shortcuts({{QStringLiteral("Keep"), keep}, {QStringLiteral("Drop"), drop}});
    QSignalSpy replace(prompt.buttons.at(0), &QPushButton::clicked);
    QSignalSpy kept(keep, &QPushButton::clicked);
    prompt.show_with_focus_in_field();
    QTest::keyClick(prompt.field, Qt::Key_R);
    QCOMPARE(replace.count(), 0);
    QCOMPARE(prompt.field->text(), QStringLiteral("r"));
    QTest::keyClick(prompt.field, Qt::Key_K);
    QCOMPARE(kept.count(), 1);
    // What the first configuration wrote on its buttons stays.
    QCOMPARE(prompt.buttons.at(0)->text(), QStringLiteral("&Replace"));
}

void TestBareLetters::one_button_in_two_pairs_answers_both_letters()
{
    VeldranPopupWindow popup(QStringLiteral("Choose"));
    auto *both = new QPushButton(&popup);
    auto *other = new QPushButton(&popup);
    popup.configure_bare_action_shortcuts(
        {{QStringLiteral("Yes"), both}, {QStringLiteral("No"), other}, {QStringLiteral("Always"), both}});
    QCOMPARE(both->text(), QStringLiteral("&Always"));
    QCOMPARE(both->property("veldranBareActionKey").toString(), QStringLiteral("A"));
    QCOMPARE(both->accessibleDescription(), QStringLiteral("Press A to choose Always"));
    const QHash<QString, QPushButton *> bindings = popup.bare_action_buttons();
    QCOMPARE(bindings.value(QStringLiteral("y")), both);
    QCOMPARE(bindings.value(QStringLiteral("a")), both);
    QCOMPARE(bindings.value(QStringLiteral("n")), other);
}

QTEST_MAIN(TestBareLetters)
#include "test_bare_letters.moc"
