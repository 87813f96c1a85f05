// "Clear Local Research Data": the chosen keys in table order, the Clear Data button's
// state, the check boxes' colours and the labels' widths.

#include "fake_shell_owner.h"
#include "support/test_support.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_local_research_data_prompt.h"
#include "widgets/veldran_settings_check_box.h"

#include "appearance/colour_blending.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Drives a prompt of five check boxes with real clicks and keys, then reads whether it finished
// and which keys it returned. An unfinished prompt and a cancelled one both have an invalid
// result, so is_finished() is what tells them apart. Each test builds a new prompt on the shared
// owner_, whose accent and mode the prompt's colours are taken from; a test that changes them has
// to put them back. The button filter is shared as well and, being a member, outlives every prompt
// it is handed to.
class TestLocalResearchDataPrompt : public QObject {
    Q_OBJECT

private slots:
    void choices_data();
    void choices();
    void cancel_escape_and_close_give_none_data();
    void cancel_escape_and_close_give_none();
    void appearance_data();
    void appearance();
    void labels_fill_the_column();
    void screenshot();

private:
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestLocalResearchDataPrompt::choices_data()
{
    QTest::addColumn<QStringList>("unchecked");
    QTest::addColumn<QStringList>("rechecked");
    QTest::addColumn<QVariant>("result");
    const QStringList all{"analysis_cache", "recovery_copies", "recent_history", "temporary_files",
                          "crash_diagnostics"};
    // No clicks before Clear Data: all five boxes start checked, so the full list comes back.
    QTest::newRow("at once") << QStringList() << QStringList() << QVariant(all);
    QTest::newRow("without recent history")
        << QStringList{"recent_history"} << QStringList()
        << QVariant(QStringList{"analysis_cache", "recovery_copies", "temporary_files", "crash_diagnostics"});
    // All five are cleared, then crash_diagnostics is checked before analysis_cache. The result
    // still begins with analysis_cache, so it is built by walking the table and not by recording
    // clicks.
    QTest::newRow("table order, not click order") << all << QStringList{"crash_diagnostics", "analysis_cache"}
                                                  << QVariant(QStringList{"analysis_cache", "crash_diagnostics"});
    // The invalid QVariant stands for no result at all, which is different from an empty list of
    // keys.
    QTest::newRow("nothing checked stays open") << all << QStringList() << QVariant();
}

void TestLocalResearchDataPrompt::choices()
{
    QFETCH(QStringList, unchecked);
    QFETCH(QStringList, rechecked);
    QFETCH(QVariant, result);
    VeldranLocalResearchDataPrompt prompt(&owner_);
    prompt.apply_appearance(&owner_, &filter_);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    QVERIFY(prompt.clear_button->isEnabled());
    for (const QString &key : unchecked) {
        // The point (8, 13) lies at the left end of the box and on the middle row of its 27-pixel
        // height, the height appearance() checks.
        QTest::mouseClick(prompt.option_checkboxes.at(key), Qt::LeftButton, Qt::NoModifier, QPoint(8, 13));
    }
    // There are five options, so the button may be disabled only once all five have been
    // unchecked.
    QCOMPARE(prompt.clear_button->isEnabled(), unchecked.size() < 5);
    for (const QString &key : rechecked) {
        QTest::mouseClick(prompt.option_checkboxes.at(key), Qt::LeftButton, Qt::NoModifier, QPoint(8, 13));
        QVERIFY(prompt.clear_button->isEnabled());
    }
    QTest::mouseClick(prompt.clear_button, Qt::LeftButton);
    // Called directly after the click in every row. With nothing checked, the click lands on a
    // disabled button and this call must refuse by itself; with a selection, calling it again must
    // leave the same result.
    prompt.accept_selection();
    QCOMPARE(prompt.is_finished(), result.isValid());
    QCOMPARE(prompt.result_value(), result);
}

void TestLocalResearchDataPrompt::cancel_escape_and_close_give_none_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestLocalResearchDataPrompt::cancel_escape_and_close_give_none()
{
    QFETCH(QString, how);
    VeldranLocalResearchDataPrompt prompt(&owner_);
    prompt.show();
    prompt.activateWindow();
    // Waits for the window to be active, not just exposed, as keyboard input belongs to the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    if (how == QLatin1String("cancel")) {
        QTest::mouseClick(prompt.cancel_button, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        // The key goes to a check box and not to the prompt, so Escape has to work while a child
        // has the focus.
        QTest::keyClick(prompt.option_checkboxes.at("analysis_cache"), Qt::Key_Escape);
    } else {
        prompt.close();
    }
    QVERIFY(prompt.is_finished());
    // Finished but without a value: a caller can tell this from a confirmed selection by
    // isValid().
    QVERIFY(!prompt.result_value().isValid());
    // No bare letters: "C" neither cancels nor clears.
    QVERIFY(prompt.bare_action_buttons().isEmpty());
}

void TestLocalResearchDataPrompt::appearance_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("mark");
    // On the dark card the deep accent is lightened until it stands out, and takes a dark mark.
    QTest::newRow("dark accent, lightened, black mark") << "#B53464"
                                                        << "#000000";
    QTest::newRow("light accent, black mark") << "#F5E3A9"
                                              << "#000000";
}

void TestLocalResearchDataPrompt::appearance()
{
    QFETCH(QString, accent);
    QFETCH(QString, mark);
    owner_.accent = QColor(accent);
    VeldranLocalResearchDataPrompt prompt(&owner_);
    // Both modes are applied to one prompt, so the checks below see dark colours and also show
    // that a second call replaces what the first one set.
    for (const QString mode : {"light", "dark"}) {
        owner_.mode = mode;
        prompt.apply_appearance(&owner_, &filter_);
    }
    // Read after the loop, while the owner is still in dark mode; roles taken earlier would hold
    // the light colours.
    const PopupAppearanceRoles roles = VeldranPopupWindow::appearance_roles(owner_);
    for (const auto &entry : prompt.option_checkboxes) {
        QCOMPARE(entry.second->indicator_field(), QColor(roles.field));
        // The outline and the checked fill stand out from the card and the field.
        const veldran::appearance::IndicatorInks inks = veldran::appearance::indicator_inks(
            prompt.popup_background(), QColor(roles.field), QColor(roles.border), QColor(accent));
        QCOMPARE(entry.second->indicator_border(), inks.outline);
        QCOMPARE(entry.second->indicator_accent(), inks.checked);
        QCOMPARE(entry.second->indicator_mark().name(), mark);
        QCOMPARE(entry.second->height(), 27);
    }
    const QString sheet = prompt.styleSheet();
    // One rule per label after two calls: the style sheet is rebuilt each time, not appended to.
    QCOMPARE(sheet.count(QStringLiteral("QLabel#localDataProtectionLabel")), 1);
    QCOMPARE(sheet.count(QStringLiteral("QLabel#localDataWarningLabel")), 1);
    QVERIFY(sheet.contains(QStringLiteral("QLabel#localDataWarningLabel { color: %1;").arg(roles.muted)));
    QCOMPARE(prompt.clear_button->property("veldranDialogRole").toString(), QStringLiteral("destructive"));
    QCOMPARE(prompt.cancel_button->property("veldranDialogRole").toString(), QStringLiteral("secondary"));
    // The order matters as well as the members: Cancel comes before Clear Data.
    QCOMPARE(prompt.action_buttons(), (QList<QPushButton *>{prompt.cancel_button, prompt.clear_button}));
    // owner_ is shared with the tests that run after this one, so its accent and mode are set back
    // here.
    owner_.accent = QColor(QStringLiteral("#B53464"));
    owner_.mode = QStringLiteral("dark");
}

void TestLocalResearchDataPrompt::labels_fill_the_column()
{
    VeldranLocalResearchDataPrompt prompt(&owner_);
    prompt.apply_appearance(&owner_, &filter_);
    QCOMPARE(prompt.width(), 620);
    for (QLabel *label : {prompt.intro_label, prompt.protection_label, prompt.recovery_warning_label}) {
        // Equal minimum and maximum fix the label at 524 pixels, 96 less than the prompt's 620.
        // With the width fixed, the height has to be what the wrapped text needs at that width, or
        // lines would be cut off.
        QCOMPARE(label->minimumWidth(), 524);
        QCOMPARE(label->maximumWidth(), 524);
        QCOMPARE(label->height(), label->heightForWidth(524));
    }
}

void TestLocalResearchDataPrompt::screenshot()
{
    VeldranLocalResearchDataPrompt prompt(&owner_);
    prompt.apply_appearance(&owner_, &filter_);
    // Gives the prompt its final size before it is shown and grabbed.
    prompt.adjustSize();
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    const QImage image = prompt.grab().toImage();
    // The corner pixel must be fully transparent, as the card does not fill the window's
    // rectangle.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    const QPoint inside = prompt.clear_button->mapTo(&prompt, QPoint(prompt.clear_button->width() / 2, 4));
    // On a scaled display the grabbed image has more pixels than the prompt has units, so the
    // point is scaled first: at a ratio of 2 the image is 1240 wide for 620, and (500, 300) is
    // read at (1000, 600).
    QCOMPARE(image.pixelColor(inside * image.width() / prompt.width()).name(), QStringLiteral("#c94c4c"));
    QVERIFY(image.save(veldran::test::screenshot_path(QStringLiteral("local-data-prompt.png"))));
}

QTEST_MAIN(TestLocalResearchDataPrompt)
#include "test_local_research_data_prompt.moc"
