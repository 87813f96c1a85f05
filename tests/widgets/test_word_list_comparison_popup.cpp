// The chooser of the two scopes of a word list comparison: positions, the validation
// message, results and colours.

#include "fake_shell_owner.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/word_list_comparison_popup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The values are numbered even when the labels are all "Same", so a result can be told apart by
// value where the label says nothing. A count of 0 gives an empty list.
QVector<WordListComparisonPopup::ScopeEntry> entries(int count, bool same_labels = false)
{
    QVector<WordListComparisonPopup::ScopeEntry> list;
    for (int i = 0; i < count; ++i) {
        list.append({same_labels ? QStringLiteral("Same") : QStringLiteral("Scope %1").arg(i),
                     QVariant(QStringLiteral("value %1").arg(i))});
    }
    return list;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name without that ending. QFETCH finds a column by its name, so the names in
// both slots must agree.
class TestWordListComparisonPopup : public QObject {
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void cancel_escape_and_close_give_false_data();
    void cancel_escape_and_close_give_false();
    void unit_word_data();
    void unit_word();
    void colours_data();
    void colours();

private:
    // One owner serves the whole run, so a mode set in one test row is still there in the next.
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestWordListComparisonPopup::compare_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("same_labels");
    QTest::addColumn<int>("choose_b");  // -1: keep
    QTest::addColumn<bool>("finishes");
    QTest::newRow("two entries at once") << 2 << false << -1 << true;
    // With a single entry both combo boxes stand on position 0, which counts as the same scope
    // twice. With no entries both stand on -1, and that is refused as well.
    QTest::newRow("one entry") << 1 << false << -1 << false;
    QTest::newRow("none") << 0 << false << -1 << false;
    QTest::newRow("same position") << 3 << false << 0 << false;
    // Both labels read "Same", yet the comparison goes ahead: positions 0 and 1 differ, and the
    // labels play no part.
    QTest::newRow("same labels, other positions") << 2 << true << -1 << true;
}

void TestWordListComparisonPopup::compare()
{
    QFETCH(int, count);
    QFETCH(bool, same_labels);
    QFETCH(int, choose_b);
    QFETCH(bool, finishes);
    WordListComparisonPopup popup(entries(count, same_labels), 1, &owner_);
    QCOMPARE(popup.width(), 470);
    QCOMPARE(popup.scope_a_combo->currentIndex(), count > 0 ? 0 : -1);
    // B starts one position after A where it can: 1 for two or more entries, 0 for one, -1 for
    // none.
    QCOMPARE(popup.scope_b_combo->currentIndex(), count > 1 ? 1 : count - 1);
    if (choose_b >= 0) {
        popup.scope_b_combo->setCurrentIndex(choose_b);
    }
    // In the "same position" row both boxes already show scope 0 here, but the message is still
    // empty. It appears on the click, not on the change of selection.
    QVERIFY(popup.validation_label->text().isEmpty());
    QTest::mouseClick(popup.compare_button, Qt::LeftButton);
    QCOMPARE(popup.is_finished(), finishes);
    if (finishes) {
        QCOMPARE(popup.result_value(), QVariant(true));
        QCOMPARE(popup.selected_scopes(), qMakePair(QVariant("value 0"), QVariant("value 1")));
        return;
    }
    QCOMPARE(popup.validation_label->text(), QStringLiteral("Choose two different scopes."));
    // Of the rows with two or more entries only "same position" gets this far, and it has three.
    // Another refused row needs at least three too, since position 2 is chosen next.
    if (count >= 2) {
        // Another scope for B, and the same button now compares.
        popup.scope_b_combo->setCurrentIndex(2);
        QTest::mouseClick(popup.compare_button, Qt::LeftButton);
        QCOMPARE(popup.result_value(), QVariant(true));
        QCOMPARE(popup.selected_scopes(), qMakePair(QVariant("value 0"), QVariant("value 2")));
    } else if (count == 0) {
        // Without entries there is no data to return, so both halves of the pair are invalid
        // variants.
        QCOMPARE(popup.selected_scopes(), qMakePair(QVariant(), QVariant()));
    }
}

void TestWordListComparisonPopup::cancel_escape_and_close_give_false_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestWordListComparisonPopup::cancel_escape_and_close_give_false()
{
    QFETCH(QString, how);
    WordListComparisonPopup popup(entries(3), 1, &owner_);
    popup.apply_appearance(&owner_, &filter_);
    QCOMPARE(popup.compare_button->property("veldranDialogRole").toString(), QStringLiteral("primary"));
    QCOMPARE(popup.cancel_button->property("veldranDialogRole").toString(), QStringLiteral("secondary"));
    QVERIFY(popup.bare_action_buttons().isEmpty());
    popup.show();
    popup.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&popup));
    if (how == QLatin1String("cancel")) {
        QTest::mouseClick(popup.cancel_button, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        // The key goes to a combo box and not to the popup itself, so this row also covers Escape
        // travelling from a child widget up to the window.
        QTest::keyClick(popup.scope_a_combo, Qt::Key_Escape);
    } else {
        popup.close();
    }
    QCOMPARE(popup.result_value(), QVariant(false));
}

void TestWordListComparisonPopup::unit_word_data()
{
    QTest::addColumn<int>("ngram_size");
    QTest::addColumn<QString>("unit");
    QTest::newRow("1") << 1 << "token";
    QTest::newRow("2") << 2 << "sequence";
    // Zero takes the "sequence" wording like 2 does; of the sizes tested, 1 alone gives "token".
    QTest::newRow("0") << 0 << "sequence";
}

void TestWordListComparisonPopup::unit_word()
{
    QFETCH(int, ngram_size);
    QFETCH(QString, unit);
    WordListComparisonPopup popup(entries(2), ngram_size, &owner_);
    // The full sentence is compared, so any change of wording has to be made here too. For size 1
    // it ends in "per-1,000-token scale."
    QCOMPARE(popup.explanation_label->text(),
             QStringLiteral("Compare normalized frequencies so differently sized selections can be evaluated on the "
                            "same per-1,000-%1 scale.")
                 .arg(unit));
}

// The colours are written in lower case because QColor::name() returns them so and the search in
// the style sheet is case-sensitive.
void TestWordListComparisonPopup::colours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("border");
    QTest::newRow("dark") << "dark"
                          << "#26323d"
                          << "#f7f7f8"
                          << "#151719";
    QTest::newRow("light") << "light"
                           << "#ffffff"
                           << "#1c1c1e"
                           << "#c7cbd1";
}

void TestWordListComparisonPopup::colours()
{
    QFETCH(QString, mode);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, border);
    // The mode is set before the popup is built and styled, so that both steps see the colours of
    // this row.
    owner_.mode = mode;
    WordListComparisonPopup popup(entries(2), 1, &owner_);
    popup.apply_appearance(&owner_, &filter_);
    // The second call is deliberate: the validation label's rule must still occur exactly once in
    // the sheet, so applying the appearance again may not append another copy.
    popup.apply_appearance(&owner_, &filter_);
    const QString sheet = popup.styleSheet();
    QCOMPARE(sheet.count(QStringLiteral("QLabel#veldranValidationLabel")), 1);
    // The searched text stops after the border, which leaves further declarations in the same rule
    // free to change. For dark it holds #26323d, #f7f7f8 and #151719 in that order.
    QVERIFY(sheet.contains(
        QStringLiteral("QComboBox { background-color: %1; color: %2; border: 1px solid %3;").arg(field, text, border)));
    // Accent and selection colours come from the same owner, so they follow the mode without
    // columns of their own in the table.
    const PopupAppearanceRoles roles = VeldranPopupWindow::appearance_roles(owner_);
    QVERIFY(sheet.contains(QStringLiteral("QLabel#veldranValidationLabel { color: %1;").arg(roles.accent_text)));
    for (QComboBox *combo : {popup.scope_a_combo, popup.scope_b_combo}) {
        // The combo boxes' palettes are checked besides the style sheet, with one role from the
        // active and one from the inactive group.
        QCOMPARE(combo->palette().color(QPalette::Active, QPalette::Base).name(), field);
        QCOMPARE(combo->palette().color(QPalette::Inactive, QPalette::ButtonText).name(), text);
        // The chosen entry in the popup's own selection and its ink.
        QCOMPARE(combo->view()->palette().color(QPalette::Active, QPalette::Highlight).name(), roles.selection);
        QCOMPARE(combo->view()->palette().color(QPalette::Active, QPalette::HighlightedText).name(),
                 roles.selection_text);
    }
    // The refusal is drawn in the accent colour, as the user sees it on choosing one scope twice.
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // A still stands on position 0, so this choice makes the two scopes equal and the click is
    // refused.
    popup.scope_b_combo->setCurrentIndex(0);
    QTest::mouseClick(popup.compare_button, Qt::LeftButton);
    QCOMPARE(popup.validation_label->text(), QStringLiteral("Choose two different scopes."));
    // foregroundRole() names the palette role the label draws its text with, so this reads the
    // effective text colour and not merely the rule in the sheet.
    QCOMPARE(popup.validation_label->palette().color(popup.validation_label->foregroundRole()).name(),
             VeldranPopupWindow::appearance_roles(owner_).accent_text);
    QCOMPARE(popup.explanation_label->palette().color(popup.explanation_label->foregroundRole()).name(), text);
    // Puts the shared owner back to dark after the light row.
    owner_.mode = QStringLiteral("dark");
}

QTEST_MAIN(TestWordListComparisonPopup)
#include "test_word_list_comparison_popup.moc"
