// The one-line prompts: the text input prompt and the unique speaker code prompt. Results
// by key and click, the typed text as read afterwards, and the widths from the label.

#include "fake_shell_owner.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_text_input_prompt.h"
#include "widgets/veldran_unique_speaker_code_prompt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Both prompts under one face, for the shared cases.
struct OneLine {
    // Owns the prompt. The raw pointers below and the prompt captured in value refer to this
    // object, so they are usable only while popup still holds it.
    std::unique_ptr<VeldranPopupWindow> popup;
    QLabel *label = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *ok = nullptr;
    // Calls the concrete prompt's value() at the moment of asking, not when the struct is filled,
    // so a test can type first and read the result afterwards.
    std::function<QString()> value;
};

// Builds one of the two prompts and hands its widgets out under common names. The string "text"
// picks the text input prompt; whatever else is passed gives the speaker code prompt, so a
// misspelt kind does not fail here.
OneLine make(const QString &kind, const QString &label, const QString &text, QWidget *parent)
{
    OneLine one;
    if (kind == QLatin1String("text")) {
        auto *prompt =
            new VeldranTextInputPrompt(QStringLiteral("Rename Group"), label, text, QLineEdit::Normal, parent);
        // The values go in by member order. cancel and ok have the same type, so swapping them
        // here or in the struct would still compile and would quietly exchange the two buttons in
        // the tests.
        one = {std::unique_ptr<VeldranPopupWindow>(prompt),
               prompt->prompt_label,
               prompt->text_field,
               prompt->cancel_button,
               prompt->ok_button,
               [prompt]() { return prompt->value(); }};
    } else {
        auto *prompt = new VeldranUniqueSpeakerCodePrompt(label, text, parent);
        one = {std::unique_ptr<VeldranPopupWindow>(prompt),
               prompt->prompt_label,
               prompt->text_field,
               prompt->cancel_button,
               prompt->ok_button,
               [prompt]() { return prompt->value(); }};
    }
    return one;
}

}  // namespace

class TestTextPrompts : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void labels_show_as_typed_data();
    void labels_show_as_typed();
    void text_input_width_data();
    void text_input_width();
    void speaker_code_width_data();
    void speaker_code_width();
    void password_echo_reads_the_real_text();
    void a_label_sized_for_one_line_keeps_to_it_data();
    void a_label_sized_for_one_line_keeps_to_it();

private:
    // Shared by the test functions and their rows, since QtTest runs them on one object. The
    // prompts are locals of the functions and so are destroyed before this owner.
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestTextPrompts::answers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    // A QVariant rather than a bool, because there are three outcomes: true for OK, false for
    // Cancel, and an invalid variant when the prompt is left without an answer.
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("value");
    // Seven rows for each of the two kinds, fourteen in total, so both prompts are held to the
    // same answers.
    for (const char *kind : {"text", "code"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s Return", kind) << k << "B_3"
                                         << "return" << QVariant(true) << "B_3";
        QTest::addRow("%s Enter", kind) << k << "x"
                                        << "enter" << QVariant(true) << "x";
        QTest::addRow("%s OK", kind) << k << "typed"
                                     << "ok" << QVariant(true) << "typed";
        QTest::addRow("%s Cancel after typing", kind) << k << "kept"
                                                      << "cancel" << QVariant(false) << "kept";
        // Escape gives no result, yet the value column still expects the typed text: dismissing
        // the prompt must not put back the proposal.
        QTest::addRow("%s Escape after typing", kind) << k << "kept"
                                                      << "escape" << QVariant() << "kept";
        // An empty "typed" means that no key is pressed, so the field still holds the proposal A_2
        // at the end.
        QTest::addRow("%s close", kind) << k << ""
                                        << "close" << QVariant() << "A_2";
        // "\b" is a marker that answers() turns into a Backspace key press. An empty string could
        // not stand for clearing the field, as it already means typing nothing. OK on an emptied
        // field is still accepted, with an empty value.
        QTest::addRow("%s Return on empty", kind) << k << "\b"
                                                  << "return" << QVariant(true) << "";
    }
}

void TestTextPrompts::answers()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QVariant, result);
    QFETCH(QString, value);
    OneLine one = make(kind, QStringLiteral("New code:"), QStringLiteral("A_2"), &owner_);
    one.popup->apply_appearance(&owner_, &filter_);
    // The order counts: Cancel comes first, then OK.
    QCOMPARE(one.popup->action_buttons(), (QList<QPushButton *>{one.cancel, one.ok}));
    QCOMPARE(one.popup->default_button(), one.ok);
    QCOMPARE(one.ok->property("veldranDialogRole").toString(), QStringLiteral("primary"));
    QCOMPARE(one.cancel->property("veldranDialogRole").toString(), QStringLiteral("secondary"));
    QCOMPARE(one.field->height(), 24);
    one.popup->show();
    one.popup->activateWindow();
    // A widget gets the keyboard focus only in an active window, so without this wait the focus
    // and the key clicks that depend on it could come too early.
    QVERIFY(QTest::qWaitForWindowActive(one.popup.get()));
    QCOMPARE(one.popup->initial_keyboard_focus_widget(), one.field);
    one.field->setFocus();
    // The proposal is selected, so typing replaces it.
    QCOMPARE(one.field->selectedText(), QStringLiteral("A_2"));
    if (typed == QLatin1String("\b")) {
        // With the whole proposal selected, one Backspace removes all of "A_2" and leaves the
        // field empty.
        QTest::keyClick(one.field, Qt::Key_Backspace);
    } else if (!typed.isEmpty()) {
        QTest::keyClicks(one.field, typed);
    }
    if (how == QLatin1String("return")) {
        QTest::keyClick(one.field, Qt::Key_Return);
    } else if (how == QLatin1String("enter")) {
        // The keypad's Enter is a key code of its own in Qt, distinct from Return, so it needs a
        // case of its own.
        QTest::keyClick(one.field, Qt::Key_Enter, Qt::KeypadModifier);
    } else if (how == QLatin1String("ok")) {
        QTest::mouseClick(one.ok, Qt::LeftButton);
    } else if (how == QLatin1String("cancel")) {
        QTest::mouseClick(one.cancel, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(one.field, Qt::Key_Escape);
    } else {
        one.popup->close();
    }
    QVERIFY(one.popup->is_finished());
    QCOMPARE(one.popup->result_value(), result);
    // Comparing two variants may convert between types, so the type is compared as well. It keeps
    // an invalid variant, meaning no answer, apart from a bool false, meaning Cancel.
    QCOMPARE(one.popup->result_value().userType(), result.userType());
    // Read after the popup has finished: its widgets must outlive the closing, because callers
    // fetch the text only then.
    QCOMPARE(one.value(), value);
}

void TestTextPrompts::labels_show_as_typed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("code") << "code";
}

void TestTextPrompts::labels_show_as_typed()
{
    QFETCH(QString, kind);
    // The tag, the ampersand and both kinds of quotes would be open to interpretation under
    // QLabel's automatic format. Plain text must be set explicitly for a speaker code like this to
    // appear character for character.
    const QString label = QStringLiteral("Rename “<b>&\"'” throughout the corpus.\n\nNew speaker code:");
    OneLine one = make(kind, label, QString(), &owner_);
    QCOMPARE(one.label->textFormat(), Qt::PlainText);
    QCOMPARE(one.label->text(), label);
    QVERIFY(one.label->wordWrap());
}

void TestTextPrompts::text_input_width_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("short") << "Name:";
    QTest::newRow("lines, widest counts") << "Rename “MAR” throughout the corpus.\n\nNew speaker code:";
    QTest::newRow("long wraps") << QString(QStringLiteral("Speaker code for the entire transcript ")).repeated(4);
}

void TestTextPrompts::text_input_width()
{
    QFETCH(QString, label);
    VeldranTextInputPrompt prompt(QStringLiteral("Assign Speaker Code"), label, QString(), QLineEdit::Normal, &owner_);
    int widest = 0;
    // Each line is measured by itself and rounded up, so 100.2 counts as 101. The blank line in
    // the middle of the second row adds nothing, and the widest line decides.
    for (const QString &line : label.split(QLatin1Char('\n'))) {
        widest = std::max(
            widest, static_cast<int>(std::ceil(QFontMetricsF(prompt.prompt_label->font()).horizontalAdvance(line))));
    }
    // The widest line plus 38, held between 270 and 536. A line of 100 gives 138 and so 270, one
    // of 300 gives 338, and one of 600 gives 638 and so 536, where the label has to wrap.
    const int width = std::min(536, std::max(270, widest + 38));
    QCOMPARE(prompt.minimumWidth(), width);
    QCOMPARE(prompt.maximumWidth(), width);
    prompt.apply_appearance(&owner_, &filter_);
    // The same 38 comes off again: a prompt 338 wide leaves the label 300, just what its widest
    // line needed. At the upper limit of 536 the label gets 498.
    const int label_width = std::max(120, width - 38);
    QCOMPARE(prompt.prompt_label->minimumWidth(), label_width);
    QCOMPARE(prompt.prompt_label->maximumWidth(), label_width);
    // The height must follow from the final label width, or a wrapped text would be cut off or
    // leave a gap.
    QCOMPARE(prompt.prompt_label->height(), prompt.prompt_label->heightForWidth(label_width));
}

void TestTextPrompts::speaker_code_width_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("short") << "A";
    QTest::newRow("middle") << "SPEAKER_FROM_THE_INTERVIEW";
    QTest::newRow("long") << QString(QStringLiteral("VERY_LONG_CODE_")).repeated(8);
}

void TestTextPrompts::speaker_code_width()
{
    QFETCH(QString, code);
    const QString label = QStringLiteral("New code for the person currently identified as “%1”:").arg(code);
    VeldranUniqueSpeakerCodePrompt prompt(label, code + QStringLiteral("_2"), &owner_);
    QCOMPARE(prompt.title_label->text(), QStringLiteral("Use a Unique Speaker Code"));
    // The same margin of 38 as in the text input prompt, but with limits of 363 and 520: an
    // advance of 300 gives 363, 400 gives 438 and 600 gives 520. The label has no line breaks, so
    // it is measured whole.
    const int width = std::clamp(
        static_cast<int>(std::ceil(QFontMetricsF(prompt.prompt_label->font()).horizontalAdvance(label))) + 38, 363,
        520);
    QCOMPARE(prompt.minimumWidth(), width);
    QCOMPARE(prompt.maximumWidth(), width);
    QCOMPARE(prompt.value(), code + QStringLiteral("_2"));
    QCOMPARE(prompt.escape_result(), QVariant());
}

void TestTextPrompts::a_label_sized_for_one_line_keeps_to_it_data()
{
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("label");
    QTest::newRow("assign") << false << "Speaker code for the entire transcript:";
    QTest::newRow("rename S1") << false << "Rename “S1” throughout the corpus.";
    QTest::newRow("rename DR2") << false << "Rename “DR2” throughout the corpus.";
    QTest::newRow("unique INT") << true << "New code for the person currently identified as “INT”:";
    QTest::newRow("unique P1") << true << "New code for the person currently identified as “P1”:";
}

void TestTextPrompts::a_label_sized_for_one_line_keeps_to_it()
{
    QFETCH(bool, unique);
    QFETCH(QString, label);
    // A size whose advances fall between pixels, as a hinted screen font's often do.
    const QFont application_font = QApplication::font();
    QFont fractional = application_font;
    fractional.setPointSizeF(9.7);
    // Set before the prompt is built, so that the prompt measures its label in this font.
    QApplication::setFont(fractional);
    // A failing check returns from the function early, and the guard restores the font even then.
    // It is declared before the prompt, so the prompt is destroyed first and the font changes back
    // after that.
    const auto restore = qScopeGuard([&application_font] { QApplication::setFont(application_font); });
    std::unique_ptr<VeldranCompactActionPopup> prompt;
    QLabel *prompt_label = nullptr;
    if (unique) {
        auto *made = new VeldranUniqueSpeakerCodePrompt(label, QString(), &owner_);
        prompt_label = made->prompt_label;
        prompt.reset(made);
    } else {
        auto *made = new VeldranTextInputPrompt(QStringLiteral("Rename Speaker Code"), label, QString(),
                                                QLineEdit::Normal, &owner_);
        prompt_label = made->prompt_label;
        prompt.reset(made);
    }
    prompt->apply_appearance(&owner_, &filter_);
    prompt->show();
    QVERIFY(QTest::qWaitForWindowExposed(prompt.get()));
    // As the user sees it: the label's own layout, in the font it is shown in, needs one line.
    const int one_line = prompt_label->heightForWidth(10000);
    QVERIFY2(prompt_label->heightForWidth(prompt_label->width()) == one_line,
             qPrintable(QStringLiteral("%1 px for a line of %2 px")
                            .arg(prompt_label->width())
                            .arg(QFontMetricsF(prompt_label->font()).horizontalAdvance(label))));
}

void TestTextPrompts::password_echo_reads_the_real_text()
{
    VeldranTextInputPrompt prompt(QStringLiteral("Key"), QStringLiteral("Key:"), QStringLiteral("secret"),
                                  QLineEdit::Password, &owner_);
    QCOMPARE(prompt.text_field->echoMode(), QLineEdit::Password);
    // The value must be the text itself and not the masking characters that the field displays in
    // this mode.
    QCOMPARE(prompt.value(), QStringLiteral("secret"));
}

QTEST_MAIN(TestTextPrompts)
#include "test_text_prompts.moc"
