// The keyboard shortcuts card: its grid for given sections, the empty states, its fixed
// width, its dividers and rules, and its one result.

#include "fake_shell_owner.h"
#include "support/style_sheet_rules.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_keyboard_shortcuts_prompt.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Section = VeldranKeyboardShortcutsPrompt::Section;
using Row = VeldranKeyboardShortcutsPrompt::Row;

// "name text @ row,column span rows x columns" for every occupied cell, in grid order.
QStringList describe_grid(const VeldranKeyboardShortcutsPrompt &card)
{
    // Walks the layout by item index, so the order is that in which the cells were added. Each
    // item must hold a widget, as its name is read without a check; a spacer or nested layout
    // would break this. Labels add their text, while a divider container gives just its name, as
    // in "keyboardShortcutDividerContainer @ 3,0 1x2".
    QStringList out;
    for (int index = 0; index < card.card_layout->count(); ++index) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        card.card_layout->getItemPosition(index, &row, &column, &rows, &columns);
        QWidget *widget = card.card_layout->itemAt(index)->widget();
        QString what = widget->objectName();
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            what += QLatin1Char(' ') + label->text();
        }
        out.append(QStringLiteral("%1 @ %2,%3 %4x%5").arg(what).arg(row).arg(column).arg(rows).arg(columns));
    }
    return out;
}

QList<Section> sections_of(int count, int rows_each)
{
    // Titles and commands are unique, but shortcuts repeat from section to section: sections_of(3,
    // 2) gives "Section 0" to "Section 2", with "Command 0.0" and "Command 1.0" both on "Ctrl+0".
    QList<Section> sections;
    for (int index = 0; index < count; ++index) {
        QList<Row> rows;
        for (int row = 0; row < rows_each; ++row) {
            rows.append({QStringLiteral("Command %1.%2").arg(index).arg(row), QStringLiteral("Ctrl+%1").arg(row)});
        }
        sections.append({QStringLiteral("Section %1").arg(index), rows});
    }
    return sections;
}

}  // namespace

class TestKeyboardShortcutsPrompt : public QObject {
    Q_OBJECT

private slots:
    void grid_data();
    void grid();
    void dividers_between_sections_data();
    void dividers_between_sections();
    void long_texts_keep_the_width();
    void rules_once_with_the_last_colours();
    void every_way_out_gives_ok_data();
    void every_way_out_gives_ok();

private:
    // Shared by the tests. As members they outlive the cards, which are local to each test.
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestKeyboardShortcutsPrompt::grid_data()
{
    QTest::addColumn<QList<Section>>("sections");
    QTest::addColumn<QStringList>("cells");
    const QString empty = QStringLiteral("keyboardShortcutCommand No keyboard shortcuts are currently assigned.");
    // Headings and dividers take a whole grid row across both columns: PROJECT in row 0, its
    // commands in rows 1 and 2, the divider in row 3, WINDOW in row 4 and Minimize in row 5. The
    // titles are upper case in the label text itself, since the description reads text().
    QTest::newRow("A of two rows, B of one")
        << QList<Section>{{QStringLiteral("Project"),
                           {{QStringLiteral("New Project"), QStringLiteral("Ctrl+N")},
                            {QStringLiteral("Open Project"), QStringLiteral("Ctrl+O")}}},
                          {QStringLiteral("Window"), {{QStringLiteral("Minimize"), QStringLiteral("Ctrl+M")}}}}
        << QStringList{"keyboardShortcutSection PROJECT @ 0,0 1x2", "keyboardShortcutCommand New Project @ 1,0 1x1",
                       "keyboardShortcutKey Ctrl+N @ 1,1 1x1",      "keyboardShortcutCommand Open Project @ 2,0 1x1",
                       "keyboardShortcutKey Ctrl+O @ 2,1 1x1",      "keyboardShortcutDividerContainer @ 3,0 1x2",
                       "keyboardShortcutSection WINDOW @ 4,0 1x2",  "keyboardShortcutCommand Minimize @ 5,0 1x1",
                       "keyboardShortcutKey Ctrl+M @ 5,1 1x1"};
    QTest::newRow("no sections") << QList<Section>() << QStringList{empty + QStringLiteral(" @ 0,0 1x2")};
    // The headings and the divider between them stay, and the message follows once, below the last
    // heading, not once per empty section.
    QTest::newRow("sections without rows")
        << QList<Section>{{QStringLiteral("Edit"), {}}, {QStringLiteral("corpus"), {}}}
        << QStringList{"keyboardShortcutSection EDIT @ 0,0 1x2", "keyboardShortcutDividerContainer @ 1,0 1x2",
                       "keyboardShortcutSection CORPUS @ 2,0 1x2", empty + QStringLiteral(" @ 3,0 1x2")};
    // One row anywhere is enough to suppress the message, even though Edit has none.
    QTest::newRow("an empty section before rows")
        << QList<Section>{{QStringLiteral("Edit"), {}},
                          {QStringLiteral("Transcript"), {{QStringLiteral("Find Next"), QStringLiteral("F3")}}}}
        << QStringList{"keyboardShortcutSection EDIT @ 0,0 1x2", "keyboardShortcutDividerContainer @ 1,0 1x2",
                       "keyboardShortcutSection TRANSCRIPT @ 2,0 1x2", "keyboardShortcutCommand Find Next @ 3,0 1x1",
                       "keyboardShortcutKey F3 @ 3,1 1x1"};
}

void TestKeyboardShortcutsPrompt::grid()
{
    QFETCH(QList<Section>, sections);
    QFETCH(QStringList, cells);
    VeldranKeyboardShortcutsPrompt card(sections, &owner_);
    QCOMPARE(describe_grid(card), cells);
    int rows = 0;
    for (const Section &section : sections) {
        rows += section.second.size();
    }
    QCOMPARE(card.section_labels.size(), sections.size());
    QCOMPARE(card.shortcut_labels.size(), rows);
    // The message for a card without rows is itself a command label, hence at least one: with no
    // sections, rows is 0 and the list still holds 1. The margin loop below runs over real rows,
    // so it leaves that label out.
    QCOMPARE(card.command_labels.size(), std::max(rows, 1));
    for (QLabel *key : card.shortcut_labels) {
        QCOMPARE(key->width(), 104);
        QCOMPARE(key->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(key->testAttribute(Qt::WA_StyledBackground));
    }
    for (int index = 0; index < rows; ++index) {
        QCOMPARE(card.command_labels.at(index)->contentsMargins(), QMargins(10, 0, 0, 0));
    }
}

void TestKeyboardShortcutsPrompt::dividers_between_sections_data()
{
    QTest::addColumn<int>("count");
    // One section is the edge case, with no divider at all; five sections give four.
    for (int count : {1, 2, 5}) {
        QTest::addRow("%d sections", count) << count;
    }
}

void TestKeyboardShortcutsPrompt::dividers_between_sections()
{
    QFETCH(int, count);
    VeldranKeyboardShortcutsPrompt card(sections_of(count, 1), &owner_);
    QCOMPARE(card.section_dividers.size(), count - 1);
    card.apply_appearance(&owner_, &filter_);
    // Passing the role through QColor::name() gives the "#rrggbb" spelling that the line's style
    // sheet is compared with.
    const QString border = QColor(VeldranPopupWindow::appearance_roles(owner_).border).name();
    for (QFrame *line : card.section_dividers) {
        QCOMPARE(line->objectName(), QStringLiteral("keyboardShortcutDivider"));
        QCOMPARE(line->height(), 1);
        // The grid cell holds the container, and the line one pixel high is its child. That is why
        // the grid description names the container and not the line.
        QCOMPARE(line->parentWidget()->objectName(), QStringLiteral("keyboardShortcutDividerContainer"));
        QCOMPARE(line->styleSheet(), QStringLiteral("background-color: ") + border + QStringLiteral("; border: none;"));
    }
}

void TestKeyboardShortcutsPrompt::long_texts_keep_the_width()
{
    // The same 300 wide letters serve as title, command and shortcut. The string has no spaces to
    // break at, so any of the three could stretch the card if its width followed its contents.
    const QString long_text(300, QLatin1Char('W'));
    VeldranKeyboardShortcutsPrompt card({{long_text, {{long_text, long_text}}}}, &owner_);
    // The dialog button styler sizes Close afterwards, as for every popup.
    QCOMPARE(card.close_button->maximumWidth(), 92);
    // Equal minimum and maximum fix the button's width at 92 before any appearance is applied.
    QCOMPARE(card.close_button->minimumWidth(), 92);
    card.apply_appearance(&owner_, &filter_);
    // Resizes the card to its size hint, so the 440 below is the width the card asks for with
    // these texts in it.
    card.adjustSize();
    QCOMPARE(card.width(), 440);
}

void TestKeyboardShortcutsPrompt::rules_once_with_the_last_colours()
{
    VeldranKeyboardShortcutsPrompt card(sections_of(3, 2), &owner_);
    FakeShellOwner light;
    light.mode = QStringLiteral("light");
    FakeShellOwner dark;
    dark.mode = QStringLiteral("dark");
    dark.accent = QColor(QStringLiteral("#1565C0"));
    // Two appearances go onto the same card in turn. The second must replace the first: if the
    // rules were appended, the count for each selector below would be 2 instead of 1, and the
    // expected colours come from the dark owner alone.
    card.apply_appearance(&light, &filter_);
    card.apply_appearance(&dark, &filter_);
    const auto rules = parse_style_rules(card.styleSheet());
    const PopupAppearanceRoles roles = VeldranPopupWindow::appearance_roles(dark);
    for (const char *selector :
         {"QFrame#keyboardShortcutsCard", "QLabel#keyboardShortcutSection", "QLabel#keyboardShortcutCommand",
          "QLabel#keyboardShortcutKey", "QFrame#keyboardShortcutDivider"}) {
        QCOMPARE(count_rules(rules, {QString::fromLatin1(selector)}), 1);
    }
    const QStringList card_rule = rule_declarations(rules, {QStringLiteral("QFrame#keyboardShortcutsCard")});
    // Compares the whole declaration list, so an extra, missing or reordered declaration fails.
    // The section and key rules are just searched for the declarations that matter.
    QCOMPARE(card_rule,
             (QStringList{QStringLiteral("background-color: ") + roles.field,
                          QStringLiteral("border: 1px solid ") + roles.border, QStringLiteral("border-radius: 10px")}));
    // The section names in the accent as text reads on the card.
    QVERIFY(rule_declarations(rules, {QStringLiteral("QLabel#keyboardShortcutSection")})
                .contains(QStringLiteral("color: ") + roles.accent_text));
    // The expected key colours are worked out with the owner's own blend_colors from the field and
    // border roles and the accent, so they follow the roles rather than fixed codes.
    const QString key_background = dark.blend_colors(QColor(roles.field), dark.accent, 0.16).name();
    const QString key_border = dark.blend_colors(QColor(roles.border), dark.accent, 0.38).name();
    const QStringList key_rule = rule_declarations(rules, {QStringLiteral("QLabel#keyboardShortcutKey")});
    QVERIFY2(key_rule.contains(QStringLiteral("background-color: ") + key_background), qPrintable(key_rule.join('|')));
    QVERIFY(key_rule.contains(QStringLiteral("border: 1px solid ") + key_border));
    QCOMPARE(card.title_label->styleSheet(), QStringLiteral("font-weight:400;"));
    // Without the Mac families the caps fall back to this system's monospace font.
    QLabel *key = card.shortcut_labels.first();
    // A font given by a style sheet is settled when the widget is polished, so the card is shown
    // before the key's font is measured.
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // Equal advances, not QFontInfo::fixedPitch: Qt does not mark some monospace families
    // (Noto Sans Mono) as fixed pitch.
    const QFontMetricsF metrics(key->font());
    // Four narrow and four wide letters have the same advance just in a monospace font. On failure
    // the message lists the family in use, those requested and the substitutes, because the result
    // depends on the fonts installed.
    QVERIFY2(metrics.horizontalAdvance(QStringLiteral("iiii")) == metrics.horizontalAdvance(QStringLiteral("WWWW")),
             qPrintable(QFontInfo(key->font()).family() + " from " + key->font().family() + " / " +
                        key->font().families().join(',') + " / " + QFont::substitutes("SF Mono").join(',')));
}

void TestKeyboardShortcutsPrompt::every_way_out_gives_ok_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"close", "escape", "close event", "close twice"}) {
        QTest::newRow(how) << how;
    }
}

void TestKeyboardShortcutsPrompt::every_way_out_gives_ok()
{
    QFETCH(QString, how);
    VeldranKeyboardShortcutsPrompt card(sections_of(2, 2), &owner_);
    // The spy is attached before the card is shown, so it sees every finished signal from any way
    // of closing.
    QSignalSpy finished(&card, &VeldranPopupWindow::finished);
    card.apply_appearance(&owner_, &filter_);
    card.show();
    card.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&card));
    QCOMPARE(card.initial_keyboard_focus_widget(), card.close_button);
    // The name "close event" also starts with "close", so it is excluded here and falls through to
    // the last branch, which calls close() on the card.
    if (how.startsWith(QLatin1String("close")) && how != QLatin1String("close event")) {
        QTest::mouseClick(card.close_button, Qt::LeftButton);
        // The second click reaches a card that has already finished. It is a local object and
        // still exists, and the count below must stay at 1.
        if (how == QLatin1String("close twice")) {
            QTest::mouseClick(card.close_button, Qt::LeftButton);
        }
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(&card, Qt::Key_Escape);
    } else {
        card.close();
    }
    // Button, Escape and window close must give the same answer. The cast makes the expected
    // variant hold a plain int rather than the enum type.
    QCOMPARE(card.result_value(), QVariant(int(QMessageBox::Ok)));
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestKeyboardShortcutsPrompt)
#include "test_keyboard_shortcuts_prompt.moc"
