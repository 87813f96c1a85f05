// The decision prompt and its two fixed forms, the duplicate-text question and the notice:
// texts, buttons by result, keys, widths and the wrapped labels' heights.

#include "fake_shell_owner.h"
#include "widgets/decision_result.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_duplicate_text_prompt.h"
#include "widgets/veldran_notice_prompt.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(PromptActions)

using LabelChange = std::function<void(QLabel &)>;
Q_DECLARE_METATYPE(LabelChange)

namespace {

const QVariant ok_code(int(QMessageBox::Ok));

// Shows a styled prompt over the owner and waits until it is active.
void show_styled(VeldranPopupWindow &prompt, FakeShellOwner &owner, VeldranDialogButtonFilter &filter)
{
    prompt.apply_appearance(&owner, &filter);
    prompt.prepare_keyboard_navigation();
    prompt.adjustSize();
    prompt.show();
    prompt.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    if (QWidget *target = prompt.initial_keyboard_focus_widget()) {
        target->setFocus(Qt::OtherFocusReason);
    }
}

// The prompt sized by the layout's own preferred size, as a prompt that prefers no width.
class LayoutSizedPrompt : public VeldranDecisionPrompt {
public:
    using VeldranDecisionPrompt::VeldranDecisionPrompt;
    QSize sizeHint() const override { return VeldranCompactActionPopup::sizeHint(); }
};

// A plain label with the settings a prompt's statement is made with.
void set_up_like(const QLabel &fitted, QLabel &label)
{
    label.setTextFormat(fitted.textFormat());
    label.setWordWrap(true);
    label.setAlignment(fitted.alignment());
    label.setText(fitted.text());
}

}  // namespace

class TestDecisionPrompts : public QObject {
    Q_OBJECT

private slots:
    void result_keys_data();
    void result_keys();
    void statement_shows_as_typed_data();
    void statement_shows_as_typed();
    void information_label();
    void buttons_by_result_data();
    void buttons_by_result();
    void keys_data();
    void keys();
    void widths_data();
    void widths();
    void duplicate_text_keys_data();
    void duplicate_text_keys();
    void notice_widths_data();
    void notice_widths();
    void notice_answers_ok_data();
    void notice_answers_ok();
    void notice_refits_its_statement();
    void fitted_label_follows_its_text_data();
    void fitted_label_follows_its_text();
    void fitted_label_hints_as_a_label_data();
    void fitted_label_hints_as_a_label();
    void sized_as_its_layout_asks_data();
    void sized_as_its_layout_asks();
    void foreseen_statements_fit_as_measured_here();
    void long_words_break_by_their_width_in_each_font();

private:
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestDecisionPrompts::result_keys_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("true and 1") << QVariant(true) << QVariant(1) << true;
    QTest::newRow("1 and 1.0") << QVariant(1) << QVariant(1.0) << true;
    QTest::newRow("false and 0") << QVariant(false) << QVariant(0LL) << true;
    QTest::newRow("1 and text 1") << QVariant(1) << QVariant(QStringLiteral("1")) << false;
    QTest::newRow("none and false") << QVariant() << QVariant(false) << false;
    QTest::newRow("none and none") << QVariant() << QVariant() << true;
    QTest::newRow("none and empty text") << QVariant() << QVariant(QString()) << false;
    QTest::newRow("1.5 and 1") << QVariant(1.5) << QVariant(1) << false;
    QTest::newRow("texts") << QVariant(QStringLiteral("replace")) << QVariant(QStringLiteral("replace")) << true;
    QTest::newRow("enum and int") << QVariant::fromValue(QMessageBox::Warning) << QVariant(int(QMessageBox::Warning))
                                  << true;
}

void TestDecisionPrompts::result_keys()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    QCOMPARE(veldran::widgets::same_result(a, b), same);
    QCOMPARE(veldran::widgets::same_result(b, a), same);
    if (same) {
        QCOMPARE(veldran::widgets::ResultKeyHash()(a), veldran::widgets::ResultKeyHash()(b));
    }
}

void TestDecisionPrompts::statement_shows_as_typed_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("emphasis");
    QTest::newRow("markup characters bold") << "<b>&\"'" << true;
    QTest::newRow("markup characters plain") << "a<b>c.txt & <laughs>" << false;
    QTest::newRow("lines") << "first line\nsecond line\n\nfourth" << true;
}

void TestDecisionPrompts::statement_shows_as_typed()
{
    QFETCH(QString, statement);
    QFETCH(bool, emphasis);
    VeldranDecisionPrompt prompt(QStringLiteral("Question"), statement, QString(), {}, QVariant(), QVariant(),
                                 QStringLiteral("question"), &owner_, emphasis);
    QTextDocument document;
    document.setHtml(prompt.reason_label->text());
    QCOMPARE(document.toPlainText(), statement);
    QCOMPARE(prompt.reason_label->textFormat(), Qt::RichText);
    QCOMPARE(prompt.reason_label->text().startsWith(QStringLiteral("<b>")), emphasis);
    QCOMPARE(document.begin().begin().fragment().charFormat().fontWeight() > QFont::Normal, emphasis);
}

void TestDecisionPrompts::information_label()
{
    VeldranDecisionPrompt without(QStringLiteral("Q"), QStringLiteral("S"), QString(), {}, QVariant(), QVariant(),
                                  QStringLiteral("question"), &owner_);
    without.apply_appearance(&owner_, &filter_);
    QVERIFY(without.information_label->isHidden());
    QCOMPARE(without.information_label->minimumHeight(), 0);

    // A file name with angle brackets and line feeds, shown as written.
    const QString information = QStringLiteral("a<b>c.txt\n<laughs>");
    VeldranDecisionPrompt with(QStringLiteral("Q"), QStringLiteral("S"), information, {}, QVariant(), QVariant(),
                               QStringLiteral("question"), &owner_);
    with.apply_appearance(&owner_, &filter_);
    QVERIFY(!with.information_label->isHidden());
    QCOMPARE(with.information_label->textFormat(), Qt::PlainText);
    QCOMPARE(with.information_label->text(), information);
    QCOMPARE(with.information_label->height(), with.information_label->heightForWidth(404));
}

void TestDecisionPrompts::buttons_by_result_data()
{
    QTest::addColumn<PromptActions>("actions");
    QTest::addColumn<QVariant>("default_result");
    QTest::addColumn<QStringList>("map_buttons");
    QTest::addColumn<QString>("default_text");
    QTest::newRow("none") << PromptActions{} << QVariant() << QStringList() << QString();
    QTest::newRow("default missing") << PromptActions{{"Keep", "keep"}, {"Drop", "drop"}} << QVariant("other")
                                     << QStringList{"Keep", "Drop"} << QString();
    QTest::newRow("repeated result keeps its place, later button")
        << PromptActions{{"Save", "save"}, {"Discard", "discard"}, {"Save Now", "save"}} << QVariant("save")
        << QStringList{"Save Now", "Discard"} << "Save Now";
    QTest::newRow("true and 1 one key") << PromptActions{{"Yes", true}, {"Cancel", false}, {"Sure", 1}} << QVariant(1.0)
                                        << QStringList{"Sure", "Cancel"} << "Sure";
}

void TestDecisionPrompts::buttons_by_result()
{
    QFETCH(PromptActions, actions);
    QFETCH(QVariant, default_result);
    QFETCH(QStringList, map_buttons);
    QFETCH(QString, default_text);
    VeldranDecisionPrompt prompt(QStringLiteral("Q"), QStringLiteral("S"), QString(), actions, default_result,
                                 QVariant(), QStringLiteral("question"), &owner_);
    QStringList texts;
    for (QPushButton *button : prompt.action_buttons()) {
        texts << VeldranDialogButtonFilter::visible_button_text(button->text());
    }
    QCOMPARE(texts, map_buttons);
    QCOMPARE(prompt.default_button() == nullptr, default_text.isEmpty());
    if (prompt.default_button() != nullptr) {
        QCOMPARE(VeldranDialogButtonFilter::visible_button_text(prompt.default_button()->text()), default_text);
    }
    // Every shown button finishes with its action's result; both bare-letter pairs of a
    // repeated result name the later button.
    QCOMPARE(prompt.findChildren<QPushButton *>().size(), actions.size());
    const QList<QPushButton *> bound = prompt.bare_action_buttons().values();
    for (QPushButton *button : bound) {
        QVERIFY(prompt.action_buttons().contains(button));
    }
    for (const PromptAction &action : actions) {
        VeldranDecisionPrompt fresh(QStringLiteral("Q"), QStringLiteral("S"), QString(), actions, default_result,
                                    QVariant(), QStringLiteral("question"), &owner_);
        for (QPushButton *button : fresh.findChildren<QPushButton *>()) {
            if (VeldranDialogButtonFilter::visible_button_text(button->text()) == action.first) {
                button->click();
            }
        }
        QVERIFY(veldran::widgets::same_result(fresh.result_value(), action.second));
    }
}

void TestDecisionPrompts::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QVariant>("default_result");
    QTest::addColumn<bool>("finishes");
    QTest::addColumn<QVariant>("result");
    const QVariant no(int(QMessageBox::No));
    const QVariant yes(int(QMessageBox::Yes));
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << yes << true << no;
    QTest::newRow("Ctrl+Escape") << int(Qt::Key_Escape) << int(Qt::ControlModifier) << yes << true << no;
    QTest::newRow("Return stays open") << int(Qt::Key_Return) << 0 << yes << false << QVariant();
    QTest::newRow("Enter stays open") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << yes << false << QVariant();
    QTest::newRow("Space on default Yes") << int(Qt::Key_Space) << 0 << yes << true << yes;
    QTest::newRow("Space on default No") << int(Qt::Key_Space) << 0 << no << true << no;
    QTest::newRow("letter Y") << int(Qt::Key_Y) << 0 << no << true << yes;
    QTest::newRow("Shift+N") << int(Qt::Key_N) << int(Qt::ShiftModifier) << yes << true << no;
    QTest::newRow("Ctrl+Y passes") << int(Qt::Key_Y) << int(Qt::ControlModifier) << no << false << QVariant();
}

void TestDecisionPrompts::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QVariant, default_result);
    QFETCH(bool, finishes);
    QFETCH(QVariant, result);
    VeldranDecisionPrompt prompt(QStringLiteral("Question"), QStringLiteral("Proceed?"), QString(),
                                 {{"No", int(QMessageBox::No)}, {"Yes", int(QMessageBox::Yes)}}, default_result,
                                 int(QMessageBox::No), QStringLiteral("question"), &owner_);
    show_styled(prompt, owner_, filter_);
    QCOMPARE(QApplication::focusWidget(), prompt.default_button());
    QSignalSpy finished(&prompt, &VeldranPopupWindow::finished);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(prompt.is_finished(), finishes);
    QCOMPARE(finished.count(), finishes ? 1 : 0);
    if (finishes) {
        QVERIFY(veldran::widgets::same_result(prompt.result_value(), result));
    }
}

void TestDecisionPrompts::widths_data()
{
    QTest::addColumn<PromptActions>("actions");
    QTest::newRow("none") << PromptActions{};
    QTest::newRow("two short") << PromptActions{{"No", 0}, {"Yes", 1}};
    QTest::newRow("many long") << PromptActions{{"Replace Every Existing Text in the Corpus", 0},
                                                {"Import All the Texts with Different Names", 1},
                                                {"Skip This Text and Go On with the Next", 2},
                                                {"Cancel the Whole Import", 3}};
}

void TestDecisionPrompts::widths()
{
    QFETCH(PromptActions, actions);
    VeldranDecisionPrompt prompt(QStringLiteral("Q"),
                                 QStringLiteral("A statement long enough to wrap ") +
                                     QString(QStringLiteral("again and ")).repeated(20),
                                 QString(), actions, QVariant(), QVariant(), QStringLiteral("question"), &owner_);
    prompt.apply_appearance(&owner_, &filter_);
    int buttons = actions.isEmpty() ? 0 : 10 * (actions.size() - 1);
    for (QPushButton *button : prompt.action_buttons()) {
        QCOMPARE(button->height(), 22);
        buttons += button->width();
    }
    QCOMPARE(prompt.minimumWidth(), prompt.maximumWidth());
    QCOMPARE(prompt.minimumWidth(), std::clamp(98 + buttons, 500, 900));
    const int content = prompt.minimumWidth() - 96;
    QCOMPARE(prompt.reason_label->height(), prompt.reason_label->heightForWidth(content));
}

void TestDecisionPrompts::duplicate_text_keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("R") << int(Qt::Key_R) << "replace";
    QTest::newRow("C") << int(Qt::Key_C) << "cancel";
    QTest::newRow("I") << int(Qt::Key_I) << "rename";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "cancel";
    QTest::newRow("Space on the default") << int(Qt::Key_Space) << "rename";
}

void TestDecisionPrompts::duplicate_text_keys()
{
    QFETCH(int, key);
    QFETCH(QString, result);
    VeldranDuplicateTextPrompt prompt(QStringLiteral("A text named “a.txt” already exists."), &owner_);
    QCOMPARE(prompt.title_label->text(), QStringLiteral("Duplicate Text"));
    QCOMPARE(prompt.action_buttons(),
             (QList<QPushButton *>{prompt.replace_button, prompt.cancel_button, prompt.rename_button}));
    show_styled(prompt, owner_, filter_);
    QCOMPARE(QApplication::focusWidget(), prompt.rename_button);
    QCOMPARE(prompt.rename_button->property("veldranDialogRole").toString(), QStringLiteral("primary"));
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(prompt.result_value(), QVariant(result));
}

void TestDecisionPrompts::notice_widths_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("expected");  // -1: 94 + the longest line
    QTest::newRow("empty") << QString() << 340;
    QTest::newRow("few words") << "Saved." << 340;
    QTest::newRow("very long line") << QString(QStringLiteral("word ")).repeated(60) << 554;
    QTest::newRow("longest of several lines") << "short\n" + QString(QLatin1Char('m')).repeated(24) + "\nend" << -1;
}

void TestDecisionPrompts::notice_widths()
{
    QFETCH(QString, statement);
    QFETCH(int, expected);
    for (const bool emphasis : {true, false}) {
        VeldranNoticePrompt notice(QStringLiteral("Information"), statement, QStringLiteral("information"),
                                   QStringLiteral("OK"), &owner_, emphasis);
        int width = expected;
        if (expected < 0) {
            width = std::clamp(
                94 + notice.reason_label->fontMetrics().horizontalAdvance(QString(QLatin1Char('m')).repeated(24)), 340,
                554);
        }
        QCOMPARE(notice._notice_width, width);
        notice.apply_appearance(&owner_, &filter_);
        QCOMPARE(notice.minimumWidth(), width);
        QCOMPARE(notice.maximumWidth(), width);
        QCOMPARE(notice.action_buttons(), QList<QPushButton *>{notice.ok_button});
        QVERIFY(notice.bare_action_buttons().isEmpty());
    }
}

void TestDecisionPrompts::notice_answers_ok_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestDecisionPrompts::notice_answers_ok()
{
    QFETCH(QString, how);
    VeldranNoticePrompt notice(QStringLiteral("Some Local Data Could Not Be Cleared"), QStringLiteral("Done."));
    show_styled(notice, owner_, filter_);
    QCOMPARE(QApplication::focusWidget(), notice.ok_button);
    if (how == QLatin1String("button")) {
        QTest::mouseClick(notice.ok_button, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(&notice, Qt::Key_Escape);
    } else {
        notice.close();
    }
    QCOMPARE(notice.result_value(), ok_code);
}

void TestDecisionPrompts::notice_refits_its_statement()
{
    // A line just under the cap: the decision column (404 px) holds it on one line, the
    // notice's own column, in bold, does not.
    const QFontMetrics metrics(QLabel().font());
    QString line;
    while (metrics.horizontalAdvance(line + QStringLiteral("mm")) < 455) {
        line += QStringLiteral("m ");
    }
    VeldranNoticePrompt notice(QStringLiteral("Information"), line);
    notice.apply_appearance(&owner_, &filter_);
    const int column = notice._notice_width - 96;
    QCOMPARE(notice.reason_label->height(), notice.reason_label->heightForWidth(column));
    QVERIFY(notice.reason_label->height() >= notice.reason_label->heightForWidth(404));
}

void TestDecisionPrompts::fitted_label_follows_its_text_data()
{
    QTest::addColumn<LabelChange>("change");
    const QString longer = QStringLiteral("A much longer statement that wraps over several lines of the column, "
                                          "\u201Clike_a_file_name_without_any_space.txt\u201D and more.");
    QTest::newRow("unchanged") << LabelChange([](QLabel &) {});
    QTest::newRow("text") << LabelChange([longer](QLabel &label) { label.setText(longer); });
    QTest::newRow("bold markup") << LabelChange(
        [longer](QLabel &label) { label.setText(VeldranDecisionPrompt::statement_markup(longer, true)); });
    QTest::newRow("font") << LabelChange([](QLabel &label) {
        QFont font = label.font();
        font.setPointSize(font.pointSize() + 7);
        label.setFont(font);
    });
    QTest::newRow("margin") << LabelChange([](QLabel &label) { label.setMargin(9); });
    QTest::newRow("indent") << LabelChange([](QLabel &label) { label.setIndent(30); });
    QTest::newRow("no wrap") << LabelChange([](QLabel &label) { label.setWordWrap(false); });
    QTest::newRow("plain text") << LabelChange([](QLabel &label) { label.setTextFormat(Qt::PlainText); });
}

void TestDecisionPrompts::fitted_label_follows_its_text()
{
    // The prompt's labels remember a height: asked again after a change, they must answer
    // as a label that never measured before.
    QFETCH(LabelChange, change);
    QWidget owner;
    VeldranDecisionPrompt prompt(QStringLiteral("Q"), QStringLiteral("Short statement."), QString(), {}, QVariant(),
                                 QVariant(), QStringLiteral("question"), &owner);
    QLabel *fitted = prompt.reason_label;
    QLabel fresh;
    set_up_like(*fitted, fresh);
    for (const int width : {404, 180}) {
        QCOMPARE(fitted->heightForWidth(width), fresh.heightForWidth(width));
    }
    change(*fitted);
    change(fresh);
    // First at the width it was last asked for.
    for (const int width : {180, 404, 404}) {
        QCOMPARE(fitted->heightForWidth(width), fresh.heightForWidth(width));
    }
}

void TestDecisionPrompts::fitted_label_hints_as_a_label_data()
{
    fitted_label_follows_its_text_data();
    QTest::newRow("line feeds") << LabelChange([](QLabel &label) {
        label.setText(VeldranDecisionPrompt::statement_markup(QStringLiteral("One\nTwo\nand three"), true));
    });
    QTest::newRow("unbreakable name") << LabelChange([](QLabel &label) {
        label.setText(QStringLiteral("<b>In \u201C") + QString(90, QLatin1Char('n')) +
                      QStringLiteral(".txt\u201D.</b>"));
    });
    QTest::newRow("the same text again") << LabelChange([](QLabel &label) { label.setText(label.text()); });
    // Hints measured before stay until the text or its look changes, as a label's do.
    QTest::newRow("fixed height") << LabelChange([](QLabel &label) { label.setFixedHeight(57); });
    QTest::newRow("fixed height, then a text") << LabelChange([](QLabel &label) {
        label.setFixedHeight(57);
        label.setText(QStringLiteral("<b>Another statement</b>"));
    });
    QTest::newRow("minimum width, then a text") << LabelChange([](QLabel &label) {
        label.setMinimumWidth(300);
        label.setText(QStringLiteral("<b>Another statement</b>"));
    });
    QTest::newRow("contents margins") << LabelChange([](QLabel &label) { label.setContentsMargins(3, 5, 7, 11); });
    QTest::newRow("indent in a frame") << LabelChange([](QLabel &label) {
        label.setFrameStyle(QFrame::Box);
        label.setText(QStringLiteral("<b>Framed</b> text"));
    });
    // Plain information alternates between a few wordings, asked between them.
    const auto alternate = [](bool keep_fixed_height) {
        return LabelChange([keep_fixed_height](QLabel &label) {
            label.setTextFormat(Qt::PlainText);
            label.setText(QStringLiteral("Does it identify the same person in both texts?"));
            (void)label.sizeHint();
            label.setFixedHeight(80);
            label.setText(QStringLiteral("Does it identify the same person in the incoming and existing texts?"));
            (void)label.minimumSizeHint();
            if (!keep_fixed_height) {
                label.setMinimumHeight(0);
                label.setMaximumHeight(QWIDGETSIZE_MAX);
            }
            label.setText(QStringLiteral("Does it identify the same person in both texts?"));
        });
    };
    QTest::newRow("plain wordings alternating") << alternate(false);
    QTest::newRow("plain wordings alternating at a fixed height") << alternate(true);
    QTest::newRow("size policy") << LabelChange(
        [](QLabel &label) { label.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum); });
    // Plain information is measured by the label itself once fitted to its column.
    const auto plain = [](const QString &text, const std::function<void(QLabel &)> &more) {
        return LabelChange([text, more](QLabel &label) {
            label.setTextFormat(Qt::PlainText);
            label.setText(text);
            more(label);
        });
    };
    const QString question = QStringLiteral("Does \u201CANN\u201D identify the same person in the incoming and "
                                            "existing texts?");
    QTest::newRow("plain, margins") << plain(question, [](QLabel &label) {
        label.setContentsMargins(3, 5, 7, 11);
        label.setMargin(2);
    });
    QTest::newRow("plain, indent in a frame")
        << plain(question, [](QLabel &label) { label.setFrameStyle(QFrame::Box); });
    QTest::newRow("plain, given indent, right aligned") << plain(question, [](QLabel &label) {
        label.setIndent(9);
        label.setAlignment(Qt::AlignRight | Qt::AlignBottom);
    });
    QTest::newRow("plain, right to left")
        << plain(QStringLiteral("\u05D4\u05D0\u05DD \u05D6\u05D4 \u05D0\u05D5\u05EA\u05D5 \u05D0\u05D3\u05DD "
                                "\u05D1\u05E9\u05E0\u05D9 \u05D4\u05D8\u05E7\u05E1\u05D8\u05D9\u05DD?"),
                 [](QLabel &) {});
    QTest::newRow("plain, unbreakable name and line feeds")
        << plain(QStringLiteral("In \u201C") + QString(90, QLatin1Char('n')) + QStringLiteral(".txt\u201D.\nNext\n"),
                 [](QLabel &) {});
    QTest::newRow("plain, ampersands and tabs") << plain(QStringLiteral("Tom & Jerry\tand &Co"), [](QLabel &) {});
}

void TestDecisionPrompts::fitted_label_hints_as_a_label()
{
    // The statement measures itself apart from the label's own document: its hints and
    // heights must be a plain label's, before and after each change.
    QFETCH(LabelChange, change);
    QWidget owner;
    VeldranDecisionPrompt prompt(QStringLiteral("Q"), QStringLiteral("Short statement."), QString(), {}, QVariant(),
                                 QVariant(), QStringLiteral("question"), &owner);
    QLabel *fitted = prompt.reason_label;
    QLabel plain;
    set_up_like(*fitted, plain);
    QCOMPARE(fitted->sizeHint(), plain.sizeHint());
    QCOMPARE(fitted->minimumSizeHint(), plain.minimumSizeHint());
    change(*fitted);
    change(plain);
    QCOMPARE(fitted->sizeHint(), plain.sizeHint());
    QCOMPARE(fitted->minimumSizeHint(), plain.minimumSizeHint());
    for (const int width : {0, 120, 404, 900}) {
        QCOMPARE(fitted->heightForWidth(width), plain.heightForWidth(width));
    }
}

void TestDecisionPrompts::sized_as_its_layout_asks_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("information");
    const QString sentence = QStringLiteral("The speaker code \u201CANN\u201D appears in the incoming text ");
    QTest::newRow("short") << QStringLiteral("Replace it?") << QString();
    QTest::newRow("wrapped, with information")
        << sentence + QStringLiteral("\u201Ca.txt\u201D and is already used in 12 other texts.")
        << QStringLiteral("Does \u201CANN\u201D identify the same person in the incoming and existing texts?");
    QTest::newRow("unbreakable name") << sentence + QStringLiteral("\u201C") + QString(90, QLatin1Char('n')) +
                                             QStringLiteral(".txt\u201D.")
                                      << QString();
    QTest::newRow("line feeds") << QStringLiteral("One\nTwo\nThree") << QStringLiteral("a\nb");
    QTest::newRow("unbreakable name in the information")
        << sentence + QStringLiteral("\u201Ca.txt\u201D.")
        << QStringLiteral("Is \u201C") + QString(90, QLatin1Char('n')) + QStringLiteral(".txt\u201D the same?");
    QTest::newRow("unbreakable name over information")
        << sentence + QStringLiteral("\u201C") + QString(90, QLatin1Char('n')) + QStringLiteral(".txt\u201D.")
        << QStringLiteral("Does it identify the same person in both texts?");
}

void TestDecisionPrompts::sized_as_its_layout_asks()
{
    // A prompt is shown at the size its layout asks for once styled: the width it is fixed
    // at, and the height of its fitted labels, buttons and margins.
    QFETCH(QString, statement);
    QFETCH(QString, information);
    const PromptActions actions{{QStringLiteral("Same Person"), QStringLiteral("same")},
                                {QStringLiteral("Cancel Import"), QStringLiteral("cancel")}};
    VeldranDecisionPrompt prompt(QStringLiteral("Q"), statement, information, actions, QVariant(),
                                 QStringLiteral("cancel"), QStringLiteral("question"), &owner_);
    LayoutSizedPrompt reference(QStringLiteral("Q"), statement, information, actions, QVariant(),
                                QStringLiteral("cancel"), QStringLiteral("question"), &owner_);
    for (VeldranDecisionPrompt *each :
         {static_cast<VeldranDecisionPrompt *>(&prompt), static_cast<VeldranDecisionPrompt *>(&reference)}) {
        each->apply_appearance(&owner_, &filter_);
        if (each == &reference) {
            // Labels fitted to the column are fixed at its width: left free, the layout
            // must give them the same places.
            for (QLabel *label : {each->reason_label, each->information_label}) {
                label->setMinimumWidth(0);
                label->setMaximumWidth(QWIDGETSIZE_MAX);
            }
        }
        each->layout()->activate();
        each->adjustSize();
    }
    QCOMPARE(prompt.size(), reference.size());
    QCOMPARE(prompt.reason_label->geometry(), reference.reason_label->geometry());
    if (!information.isEmpty()) {
        QCOMPARE(prompt.information_label->geometry(), reference.information_label->geometry());
    }
}

// A kept question has its next statements laid out on a thread of its own while it waits;
// asked for one the thread has not reached, is laying out or has done, it must fit each
// as a prompt that never foresaw any.
void TestDecisionPrompts::foreseen_statements_fit_as_measured_here()
{
    const PromptActions actions{{QStringLiteral("Same Person"), QStringLiteral("same")},
                                {QStringLiteral("Cancel Import"), QStringLiteral("cancel")}};
    QStringList statements;
    for (int index = 0; index < 40; ++index) {
        statements << QStringLiteral("The speaker code \u201CS%1\u201D appears in the incoming text \u201C%2.txt\u201D "
                                     "and is already used in %3.")
                          .arg(index)
                          .arg(QString(1 + index * 7 % 90, QLatin1Char('n')))
                          .arg(QStringLiteral("\u201Cearlier.txt\u201D, ").repeated(index % 6) +
                               QStringLiteral("another corpus text"));
    }
    QWidget owner;
    const auto make_prompt = [&] {
        auto prompt =
            std::make_unique<VeldranDecisionPrompt>(QStringLiteral("Q"), statements.first(), QString(), actions,
                                                    QVariant(), QVariant(), QStringLiteral("question"), &owner);
        prompt->apply_appearance(&owner_, &filter_);
        return prompt;
    };
    const std::unique_ptr<VeldranDecisionPrompt> foreseeing = make_prompt();
    const std::unique_ptr<VeldranDecisionPrompt> measuring = make_prompt();
    foreseeing->foresee_statements(statements);
    for (const QString &statement : statements) {
        for (VeldranDecisionPrompt *prompt : {foreseeing.get(), measuring.get()}) {
            prompt->set_texts(statement, QString());
            prompt->apply_appearance(&owner_, &filter_);
        }
        QCOMPARE(foreseeing->reason_label->size(), measuring->reason_label->size());
    }
    // One let go of with its statements still waiting ends its thread with it.
    std::unique_ptr<VeldranDecisionPrompt> dropped = make_prompt();
    dropped->foresee_statements(statements + statements + statements);
    dropped.reset();
}

void TestDecisionPrompts::long_words_break_by_their_width_in_each_font()
{
    // The same name asked about in fonts of different sizes, in turn: each is measured in
    // its own font, however often the other was measured before.
    const QString name = QStringLiteral("transcript_of_the_second_session");
    QFont small = QApplication::font();
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(24);
    const int width = QFontMetrics(small).horizontalAdvance(name) + 40;
    QVERIFY(QFontMetrics(large).horizontalAdvance(name) > width);
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(VeldranDecisionPrompt::with_breaks_in_long_words(name, small, width), name);
        const QString broken = VeldranDecisionPrompt::with_breaks_in_long_words(name, large, width);
        QCOMPARE(broken.count(QChar(0x200B)), name.size() - 1);
        QCOMPARE(QString(broken).remove(QChar(0x200B)), name);
    }
}

QTEST_MAIN(TestDecisionPrompts)
#include "test_decision_prompts.moc"
