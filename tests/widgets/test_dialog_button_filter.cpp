// The one styler of popup buttons: roles, texts, sizes, colours and the focus ring.

#include "fake_shell_owner.h"
#include "widgets/veldran_dialog_button_filter.h"

#include "appearance/colour_blending.h"
#include "widgets/veldran_popup_window.h"

#include "shell/veldran_keyboard_focus_filter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QtTest>

namespace {

// A popup with a row of buttons, styled through the base appearance.
class RowPopup : public VeldranPopupWindow {
public:
    // Both buttons become children of the popup and are appended in row order, so index 0 is
    // Cancel and index 1 is Replace. The tests and default_button() rely on these positions.
    explicit RowPopup(QWidget *parent) : VeldranPopupWindow(QStringLiteral("Row"), parent)
    {
        auto *row = new QHBoxLayout();
        for (const char *text : {"Cancel", "Replace"}) {
            auto *button = new QPushButton(QString::fromLatin1(text), this);
            row->addWidget(button);
            buttons.append(button);
        }
        body_layout->addLayout(row);
    }
    // The popup hands over this list for styling. A button that is a child of the popup but
    // missing from the list should stay untouched, which the popup test checks with its extra
    // button.
    QList<QPushButton *> action_buttons() const override { return buttons; }
    // Replace is the default, so it should come out primary while Cancel stays secondary. The
    // index is valid because the constructor has already filled the list.
    QPushButton *default_button() const override { return buttons.at(1); }
    QList<QPushButton *> buttons;
};

// Reads one value out of a style sheet by plain text search, taking the first rule that matches
// the selector. A missing rule or property gives an empty string, so a comparison with an expected
// colour then fails.
QString style_value(const QString &sheet, const QString &selector, const QString &property)
{
    // The space and brace are part of the search, so looking for "QPushButton" passes over
    // "QPushButton:hover {" and finds only the rule for the plain state.
    const int rule = sheet.indexOf(selector + QStringLiteral(" {"));
    if (rule < 0) {
        return {};
    }
    const int end = sheet.indexOf(QLatin1Char('}'), rule);
    const QString body = sheet.mid(rule, end - rule);
    // The property must follow an opening brace or a semicolon. Without that, asking for "color"
    // would also match the tail of "background-color".
    const QRegularExpression declaration(QStringLiteral("(?:\\{|;)\\s*") + QRegularExpression::escape(property) +
                                         QStringLiteral(":"));
    const QRegularExpressionMatch match = declaration.match(body);
    if (!match.hasMatch()) {
        return {};
    }
    // Steps back from the end of the match over the colon and the name, to where the property name
    // starts. For "QPushButton { color: #fff; }" the match ends at 20, so at is 14 and stop is 25;
    // five characters from 20 are taken and trimmed to "#fff".
    const int at = match.capturedEnd() - property.size() - 1;
    const int stop = body.indexOf(QLatin1Char(';'), at);
    return body.mid(at + property.size() + 1, stop - at - property.size() - 1).trimmed();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Most tests build their own owner and filter on
// the stack, so no styling state passes between rows.
class TestDialogButtonFilter : public QObject {
    Q_OBJECT

private slots:
    void visible_text_data();
    void visible_text();
    void roles_data();
    void roles();
    void sizes_data();
    void sizes();
    void texts_survive_restyling_data();
    void texts_survive_restyling();
    void colours_data();
    void colours();
    void one_shared_style_and_one_styler();
    void the_popup_styles_exactly_its_action_buttons();
    void tab_draws_the_ring_a_click_does_not();
};

void TestDialogButtonFilter::visible_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("visible");
    QTest::newRow("mnemonic") << "&Replace"
                              << "Replace";
    QTest::newRow("doubled") << "Save && Close"
                             << "Save & Close";
    // Read from the left, the first two ampersands make one literal ampersand and the third marks
    // B as the mnemonic, which leaves "A&B".
    QTest::newRow("mnemonic after doubled") << "A&&&B"
                                            << "A&B";
    // An ampersand with no letter after it marks nothing and is dropped.
    QTest::newRow("trailing") << "End&"
                              << "End";
    QTest::newRow("none") << "Don't save"
                          << "Don't save";
}

void TestDialogButtonFilter::visible_text()
{
    QFETCH(QString, text);
    QFETCH(QString, visible);
    QCOMPARE(VeldranDialogButtonFilter::visible_button_text(text), visible);
}

// An invalid QVariant in explicit_role means the button carries no role property before styling,
// so the role has to come from its text and from whether it is the default.
void TestDialogButtonFilter::roles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("explicit_role");
    QTest::addColumn<bool>("is_default");
    QTest::addColumn<QString>("role");
    // Being the default does not make a dismissing button primary. The spaces around the word must
    // not hide it, and the next two rows add upper case, a tab and a no-break space.
    QTest::newRow("cancel default stays secondary") << "  Cancel " << QVariant() << true << "secondary";
    QTest::newRow("CLOSE") << "CLOSE" << QVariant() << true << "secondary";
    QTest::newRow("no") << "\tNo\u00a0" << QVariant() << true << "secondary";
    QTest::newRow("default is primary") << "Yes" << QVariant() << true << "primary";
    QTest::newRow("other is secondary") << "Replace" << QVariant() << false << "secondary";
    QTest::newRow("explicit destructive") << "Clear Data" << QVariant("destructive") << false << "destructive";
    QTest::newRow("explicit wins over cancel") << "Cancel" << QVariant("primary") << false << "primary";
    // A role that is not recognised must not stick. The button falls back to the ordinary rule and
    // becomes primary because it is the default.
    QTest::newRow("unknown role ignored") << "Replace" << QVariant("loud") << true << "primary";
    // The whole text has to match, so a word that merely begins with "cancel" is treated like any
    // other label.
    QTest::newRow("cancelled is no cancel") << "Cancelled" << QVariant() << true << "primary";
}

void TestDialogButtonFilter::roles()
{
    QFETCH(QString, text);
    QFETCH(QVariant, explicit_role);
    QFETCH(bool, is_default);
    QFETCH(QString, role);
    FakeShellOwner owner;
    VeldranDialogButtonFilter filter;
    QPushButton button(text);
    QPushButton other(QStringLiteral("Other"));
    if (explicit_role.isValid()) {
        button.setProperty("veldranDialogRole", explicit_role);
    }
    // When the row is not the default, a different button is passed, so the filter has to compare
    // pointers and not just see that some default exists.
    filter.style_dialog_button(&button, &owner, is_default ? &button : &other);
    QCOMPARE(button.property("veldranDialogRole").toString(), role);
    // The written role persists when the button is no longer the default.
    filter.style_dialog_button(&button, &owner, nullptr);
    // In the "Yes" row the first call wrote "primary" because the button was the default. The
    // second call has no default, and by the rule alone would give "secondary", so this shows that
    // the stored role wins.
    QCOMPARE(button.property("veldranDialogRole").toString(), role);
}

void TestDialogButtonFilter::sizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("icon");
    QTest::newRow("OK") << "OK" << false;
    QTest::newRow("long") << "Import with Different Name" << false;
    QTest::newRow("long with icon") << "Import with Different Name" << true;
    // The doubled ampersand is drawn as one, so a width measured from the raw text would be too
    // large.
    QTest::newRow("doubled ampersand") << "Save && Close the Project Now" << false;
}

void TestDialogButtonFilter::sizes()
{
    QFETCH(QString, text);
    QFETCH(bool, icon);
    FakeShellOwner owner;
    VeldranDialogButtonFilter filter;
    QPushButton button(text);
    if (icon) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        button.setIcon(QIcon(pixmap));
        button.setIconSize(QSize(16, 16));
    }
    const QString visible = VeldranDialogButtonFilter::visible_button_text(text);
    // The text is measured as the user sees it, before styling. The expected width therefore holds
    // only if the styler measures with the same font.
    const int advance = QFontMetrics(button.font()).horizontalAdvance(visible);
    filter.style_dialog_button(&button, &owner, nullptr);
    // The width is the text plus 16, plus 22 more with an icon, but at least 62. A text 30 wide
    // gives 46 and is raised to 62; one 150 wide with an icon gives 188.
    const int expected = std::max(62, advance + (icon ? 22 : 0) + 16);
    QCOMPARE(button.width(), expected);
    QCOMPARE(button.height(), 22);
    // Equal minimum and maximum sizes, together with the fixed policy, keep a layout from
    // stretching the button.
    QCOMPARE(button.minimumSize(), button.maximumSize());
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // This row states the size outright, so it does not lean on the formula above. It holds as
    // long as "OK" is at most 46 wide.
    if (text == QLatin1String("OK")) {
        QCOMPARE(button.size(), QSize(62, 22));
    }
}

void TestDialogButtonFilter::texts_survive_restyling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("plain");
    QTest::addColumn<QVariant>("mnemonic");
    QTest::addColumn<QString>("shown");
    QTest::newRow("single ampersand dropped") << "&Rename" << QVariant() << QVariant() << "Rename";
    QTest::newRow("doubled kept") << "Save && Close" << QVariant() << QVariant() << "Save && Close";
    // With both properties set, the mnemonic text is shown while the width is still taken from the
    // plain text.
    QTest::newRow("bare letter") << "Replace" << QVariant("Replace") << QVariant("&Replace") << "&Replace";
}

void TestDialogButtonFilter::texts_survive_restyling()
{
    QFETCH(QString, text);
    QFETCH(QVariant, plain);
    QFETCH(QVariant, mnemonic);
    QFETCH(QString, shown);
    FakeShellOwner owner;
    VeldranDialogButtonFilter filter;
    QPushButton button(text);
    // Setting an invalid QVariant leaves the dynamic property unset, so the first two rows are
    // styled from the button's own text.
    button.setProperty("veldranPlainButtonText", plain);
    button.setProperty("veldranMnemonicButtonText", mnemonic);
    // Styling is repeated because a styler that rewrote its own output would lose characters:
    // "Save && Close" would become "Save & Close" and then lose the ampersand altogether.
    for (int round = 0; round < 3; ++round) {
        filter.style_dialog_button(&button, &owner, nullptr);
        QCOMPARE(button.text(), shown);
    }
    const QString visible = plain.isValid() ? plain.toString() : VeldranDialogButtonFilter::visible_button_text(text);
    QCOMPARE(button.width(), std::max(62, QFontMetrics(button.font()).horizontalAdvance(visible) + 16));
}

// An empty colour is not an expected value. It is either filled in from the owner's palette in
// colours(), or left empty so that the exact comparison is skipped.
void TestDialogButtonFilter::colours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("hover");
    QTest::addColumn<QString>("pressed");
    // The reds read under their white label: the light look's own #D94B4B stood at 4.2:1,
    // the dark look's #C94C4C passes as it is.
    QTest::newRow("destructive light") << "light"
                                       << "destructive" << QString() << QString() << QString();
    QTest::newRow("destructive dark") << "dark"
                                      << "destructive"
                                      << "#c94c4c" << QString() << QString();
    QTest::newRow("primary") << "dark"
                             << "primary"
                             << "#b53464" << QString() << QString();
    QTest::newRow("secondary light") << "light"
                                     << "secondary" << QString() << QString() << QString();
}

void TestDialogButtonFilter::colours()
{
    QFETCH(QString, mode);
    QFETCH(QString, role);
    QFETCH(QString, background);
    QFETCH(QString, hover);
    QFETCH(QString, pressed);
    FakeShellOwner owner;
    // The mode has to be set before styling, and the surface colours below are fetched for the
    // same mode, so both sides describe one look.
    owner.mode = mode;
    VeldranDialogButtonFilter filter;
    QPushButton button(QStringLiteral("Act"));
    button.setProperty("veldranDialogRole", role);
    filter.style_dialog_button(&button, &owner, nullptr);
    const QString sheet = button.styleSheet();
    const veldran::appearance::SurfaceRoles surface = owner.appearance_surface_roles(mode == "light");
    // Secondary buttons are expected to take all three fills from the surface colours. Going
    // through QColor::name() brings each to lower-case #rrggbb, the form the sheet is compared in.
    if (role == QLatin1String("secondary")) {
        background = QColor(surface.group).name();
        hover = QColor(surface.header).name();
        pressed = QColor(surface.field).name();
    }
    if (role == QLatin1String("primary")) {
        hover = owner.accent_colors().hover.name();
        pressed = owner.accent_colors().pressed.name();
    }
    if (role == QLatin1String("destructive")) {
        // Each state is checked separately, since a hover or pressed shade can lose contrast with
        // the label even when the resting fill has enough.
        for (const char *state : {"QPushButton", "QPushButton:hover", "QPushButton:pressed"}) {
            const QColor fill(style_value(sheet, state, "background-color"));
            const QColor label(style_value(sheet, state, "color"));
            QVERIFY2(veldran::appearance::contrast_ratio(label, fill) >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 on %3").arg(QLatin1String(state), label.name(), fill.name())));
            // Hue is a circle of 360 degrees with red at 0, so both ends of the range count: 359
            // and 1 are equally red.
            QVERIFY(fill.hslHue() <= 2 || fill.hslHue() >= 358);
        }
    }
    if (!background.isEmpty()) {
        QCOMPARE(style_value(sheet, "QPushButton", "background-color"), background);
    }
    // hover and pressed are filled in together for secondary and primary, so one test covers both.
    // Destructive rows leave them empty and rely on the contrast and hue checks instead.
    if (!hover.isEmpty()) {
        QCOMPARE(style_value(sheet, "QPushButton:hover", "background-color"), hover);
        QCOMPARE(style_value(sheet, "QPushButton:pressed", "background-color"), pressed);
    }
    // Every state disabled looks the same, whatever the role.
    QCOMPARE(style_value(sheet, "QPushButton:disabled", "background-color"), QColor(surface.group).name());
    QCOMPARE(style_value(sheet, "QPushButton:disabled", "color"), QColor(surface.muted).name());
    QCOMPARE(style_value(sheet, "QPushButton:disabled", "border-color"), QColor(surface.border).name());
    QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(surface.ink));
    QCOMPARE(button.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(surface.muted));
    QVERIFY(sheet.contains(QStringLiteral("QPushButton[keyboardFocus=\"true\"]:focus { border: 2px solid")));
}

void TestDialogButtonFilter::one_shared_style_and_one_styler()
{
    // The accessor must start out null, which holds only while no earlier test installs the
    // application-wide filter. The filters on the stack do not count as that one.
    QVERIFY(veldran_dialog_button_filter() == nullptr);
    install_veldran_dialog_button_filter();
    VeldranDialogButtonFilter *first = veldran_dialog_button_filter();
    QVERIFY(first != nullptr);
    QCOMPARE(first->parent(), QCoreApplication::instance());
    QCOMPARE(first->objectName(), QStringLiteral("_veldran_dialog_button_filter"));
    // A second install must keep the first instance, so there is still one styler and the earlier
    // pointer stays valid.
    install_veldran_dialog_button_filter();
    QCOMPARE(veldran_dialog_button_filter(), first);
    QCOMPARE(QCoreApplication::instance()->findChildren<VeldranDialogButtonFilter *>().size(), 1);

    FakeShellOwner owner;
    QPushButton a(QStringLiteral("A"));
    QPushButton b(QStringLiteral("B"));
    first->style_dialog_button(&a, &owner, nullptr);
    first->style_dialog_button(&b, &owner, nullptr);
    QVERIFY(first->dialog_button_style() != nullptr);
    // Under its style sheet a button answers a wrapper style; without it, the shared one.
    a.setStyleSheet(QString());
    b.setStyleSheet(QString());
    QCOMPARE(a.style(), first->dialog_button_style());
    QCOMPARE(b.style(), first->dialog_button_style());
    QCOMPARE(first->dialog_button_style()->parent(), first);
    // The application owns this filter and would keep it until exit. Deleting it here means the
    // tests that follow run without it.
    delete first;
}

void TestDialogButtonFilter::the_popup_styles_exactly_its_action_buttons()
{
    FakeShellOwner owner;
    VeldranDialogButtonFilter filter;
    RowPopup popup(&owner);
    // The extra button is a child of the popup but is not in action_buttons(), so it must come out
    // with no role property at all.
    auto *extra = new QPushButton(QStringLiteral("Extra"), &popup);
    popup.apply_appearance(&owner, &filter);
    QCOMPARE(popup.buttons.at(0)->property("veldranDialogRole").toString(), QStringLiteral("secondary"));
    QCOMPARE(popup.buttons.at(1)->property("veldranDialogRole").toString(), QStringLiteral("primary"));
    QVERIFY(!extra->property("veldranDialogRole").isValid());
    QCOMPARE(popup.buttons.at(1)->height(), 22);
}

void TestDialogButtonFilter::tab_draws_the_ring_a_click_does_not()
{
    FakeShellOwner owner;
    owner.resize(600, 400);
    VeldranDialogButtonFilter filter;
    VeldranKeyboardFocusFilter focus_filter;
    // Installed on the application, the filter sees events for every widget, including the popup's
    // buttons.
    qApp->installEventFilter(&focus_filter);
    RowPopup popup(&owner);
    popup.apply_appearance(&owner, &filter);
    popup.prepare_keyboard_navigation();
    popup.show();
    popup.activateWindow();
    // Keyboard focus is only real in an active window, so the focus checks below would be
    // unreliable without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&popup));
    QPushButton *cancel = popup.buttons.at(0);
    QPushButton *replace = popup.buttons.at(1);

    QTest::mouseClick(replace, Qt::LeftButton);
    // Focus is given explicitly with the mouse reason, so the check does not depend on whether the
    // click itself moved it.
    replace->setFocus(Qt::MouseFocusReason);
    QVERIFY(!replace->property("keyboardFocus").toBool());

    // Focus goes back to Cancel first, so that a single Tab has to move it on to Replace.
    cancel->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&popup, Qt::Key_Tab);
    QVERIFY(replace->hasFocus());
    QVERIFY(replace->property("keyboardFocus").toBool());
    // The pixel is read at row 1, the inner row of a ring covering rows 0 and 1, so a border one
    // pixel wide would not reach it. The middle of the width keeps clear of the corners.
    const QImage image = replace->grab().toImage();
    // The 2 px ring in the focus border colour (white for a primary button).
    QCOMPARE(image.pixelColor(image.width() / 2, 1).name(), QStringLiteral("#ffffff"));
    qApp->removeEventFilter(&focus_filter);
}

// Creates the QApplication that the buttons, fonts, pixmaps and qApp calls in these tests need
// before any slot runs.
QTEST_MAIN(TestDialogButtonFilter)
#include "test_dialog_button_filter.moc"
