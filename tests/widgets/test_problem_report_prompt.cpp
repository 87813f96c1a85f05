// The problem report form: filled from a draft, its value, the review checks in order with
// their messages and focus, the code-point limits, its ways out and its colours.

#include "fake_shell_owner.h"
#include "support/pixel_difference.h"
#include "support/style_sheet_rules.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_problem_report_prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

using veldran::ordered_json;

namespace {

// Focus checks mean something only in the active window, so this waits for activation. QVERIFY
// returns from this helper alone: after a failed wait the test counts as failed, yet the caller's
// body goes on.
void show_active(VeldranProblemReportPrompt &form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// The unit is a string, not a QChar, because a character outside the basic plane takes two UTF-16
// units. Repeating one such character 3000 times gives 3000 code points but a size() of 6000. A
// count of 0 gives an empty string.
QString repeated(const QString &unit, int count)
{
    QString out;
    for (int index = 0; index < count; ++index) {
        out += unit;
    }
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data supplies its
// rows first. A test without a data slot runs once.
class TestProblemReportPrompt : public QObject {
    Q_OBJECT

private slots:
    void draft_fills_the_form_data();
    void draft_fills_the_form();
    void review_checks_data();
    void review_checks();
    void typed_entries_come_back_stripped();
    void a_long_prefilled_address_is_cut();
    void ways_out_give_false_data();
    void ways_out_give_false();
    void colours_and_palettes();
    void email_placeholder_reads_as_a_placeholder_data();
    void email_placeholder_reads_as_a_placeholder();

private:
    // Forms receive both objects by pointer. As members they outlive the forms, which are locals
    // of the test functions. No test changes owner_; those that need another mode or accent build
    // an owner of their own.
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestProblemReportPrompt::draft_fills_the_form_data()
{
    QTest::addColumn<QString>("draft");  // JSON
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("diagnostics");
    QTest::newRow("absent") << "null"
                            << "Unexpected behaviour"
                            << ""
                            << "" << true;
    // Valid JSON of the wrong type must give the same defaults as null, rather than an error when
    // a key is looked up in an array.
    QTest::newRow("not an object") << "[1, 2]"
                                   << "Unexpected behaviour"
                                   << ""
                                   << "" << true;
    QTest::newRow("known key") << R"({"category": "import_open_save", "description": "Lost", "reply_email": "a@b.cd"})"
                               << "Import, open, or save"
                               << "Lost"
                               << "a@b.cd" << true;
    // Keys are matched exactly: "Performance" is not "performance", so it falls back to the
    // default entry just as the unknown key "crash" does below.
    QTest::newRow("key in other case") << R"({"category": "Performance"})"
                                       << "Unexpected behaviour"
                                       << ""
                                       << "" << true;
    // The fallback of one key must not disturb another: the category is replaced by the default
    // while the false for diagnostics is still honoured.
    QTest::newRow("unknown key, diagnostics off") << R"({"category": "crash", "include_diagnostics": false})"
                                                  << "Unexpected behaviour"
                                                  << ""
                                                  << "" << false;
    QTest::newRow("diagnostics on") << R"({"category": "other", "include_diagnostics": true})"
                                    << "Other"
                                    << ""
                                    << "" << true;
}

void TestProblemReportPrompt::draft_fills_the_form()
{
    QFETCH(QString, draft);
    QFETCH(QString, label);
    QFETCH(QString, description);
    QFETCH(QString, email);
    QFETCH(bool, diagnostics);
    const ordered_json record = ordered_json::parse(draft.toStdString());
    // This copy is compared with the record after the form is built, to show that filling the form
    // neither adds keys to the caller's draft nor alters them.
    const ordered_json before = record;
    VeldranProblemReportPrompt form(record, &owner_);
    QCOMPARE(form.category_combo->currentText(), label);
    QCOMPARE(form.description_field->toPlainText(), description);
    QCOMPARE(form.email_field->text(), email);
    QCOMPARE(form.diagnostics_checkbox->isChecked(), diagnostics);
    // None of the rows carries steps, so this field has to start empty whatever the draft holds.
    QVERIFY(form.steps_field->toPlainText().isEmpty());
    QCOMPARE(form.category_combo->count(), 6);
    QVERIFY(!form.description_field->placeholderText().isEmpty());
    QVERIFY(record == before);
    QCOMPARE(form.width(), 580);
}

void TestProblemReportPrompt::review_checks_data()
{
    QTest::addColumn<QString>("category");  // item data put on the chosen entry
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");  // empty: the form ends with true
    QTest::addColumn<QString>("focus");    // the field that holds the focus afterwards
    // One code point stored as a surrogate pair, so a limit that counted UTF-16 units would see
    // twice the length and refuse the rows at the exact limit.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    const QString category = QStringLiteral("performance");
    QTest::newRow("all valid") << category << "It froze."
                               << ""
                               << "" << QString() << "review";
    // All three entries are wrong here, so the message shows which check runs first. The focus is
    // expected to stay on the review button, because this refusal does not move it to a field.
    QTest::newRow("bad category first") << "Performance"
                                        << ""
                                        << ""
                                        << "not an address"
                                        << "Choose a valid problem category."
                                        << "review";
    // Whitespace alone counts as no description, and that check comes before the address check:
    // both entries are bad, but only the description is reported and given the focus.
    QTest::newRow("empty description before a bad address") << category << " \n\t "
                                                            << ""
                                                            << "not an address"
                                                            << "Describe what happened."
                                                            << "description";
    // With two leading spaces and a line break the text has 3003 code points, or 6003 UTF-16
    // units. It passes only if the text is stripped before it is measured and measured in code
    // points.
    QTest::newRow("3000 code points, astral, padded")
        << category << QStringLiteral("  ") + repeated(astral, 3000) + QStringLiteral("\n") << ""
        << "" << QString() << "review";
    QTest::newRow("3001 code points") << category << repeated(QStringLiteral("a"), 3001) << ""
                                      << ""
                                      << "Keep the problem description to 3,000 characters or fewer."
                                      << "review";
    // The counterpart of the 3000 row: one code point more is refused, so the limit also holds for
    // characters made of surrogate pairs.
    QTest::newRow("3001 astral code points") << category << repeated(astral, 3001) << ""
                                             << ""
                                             << "Keep the problem description to 3,000 characters or fewer."
                                             << "review";
    // The steps limit is inclusive as well: 2000 code points, held in 4000 UTF-16 units, pass, and
    // the 2001 of the next row do not.
    QTest::newRow("2000 steps") << category << "x" << repeated(astral, 2000) << "" << QString() << "review";
    QTest::newRow("2001 steps") << category << "x" << repeated(QStringLiteral("s"), 2001) << ""
                                << "Keep the reproduction steps to 2,000 characters or fewer."
                                << "review";
    // The domain needs more than one label, so an address with no dot after the @ is refused and
    // the focus goes to the address field.
    QTest::newRow("single-label domain") << category << "x"
                                         << ""
                                         << "me@localhost"
                                         << "Enter a valid reply email address or leave it blank."
                                         << "email";
    // The address is stripped before it is checked. Four spaces therefore count as blank, which is
    // allowed, and the padded address in the next row is valid.
    QTest::newRow("spaces-only address") << category << "x"
                                         << ""
                                         << "    " << QString() << "review";
    QTest::newRow("valid address") << category << "x"
                                   << ""
                                   << " first.last+tag@mail.example.org " << QString() << "review";
}

void TestProblemReportPrompt::review_checks()
{
    QFETCH(QString, category);
    QFETCH(QString, description);
    QFETCH(QString, steps);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    VeldranProblemReportPrompt form(ordered_json(), &owner_);
    form.apply_appearance(&owner_, &filter_);
    // Replacing the data behind entry 0 is how an invalid key gets into the form, since a user can
    // only pick from the list. It relies on entry 0 being the selected one, as it is for a form
    // built from a null draft.
    form.category_combo->setItemData(0, category);
    form.description_field->setPlainText(description);
    form.steps_field->setPlainText(steps);
    form.email_field->setText(email);
    // A known text put here beforehand lets the test tell a review that leaves the label alone
    // from one that clears or rewrites it.
    form.validation_label->setText(QStringLiteral("an earlier message"));
    QSignalSpy finished(&form, &VeldranPopupWindow::finished);
    show_active(form);
    // The focus is placed explicitly because a click does not give a button the focus on every
    // platform. A refusal that moves the focus nowhere must then leave it on this button.
    form.review_button->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(form.review_button, Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(form.result_value(), QVariant(true));
        // A passing review leaves the last message as it was.
        QCOMPARE(form.validation_label->text(), QStringLiteral("an earlier message"));
        return;
    }
    // A refusal must keep the form open, so the finished signal may not have been sent at all.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(form.validation_label->text(), message);
    // A refusal wraps within the form's width rather than widening it.
    QVERIFY(form.validation_label->wordWrap());
    // The casts give the branches one common type, which the conditional operator needs for
    // pointers to different widget classes. Any other name in the column, here "review", selects
    // the button.
    QWidget *expected = focus == QLatin1String("description") ? static_cast<QWidget *>(form.description_field)
                        : focus == QLatin1String("email")     ? static_cast<QWidget *>(form.email_field)
                                                              : static_cast<QWidget *>(form.review_button);
    QCOMPARE(QApplication::focusWidget(), expected);
    // The user's entries stay as typed.
    QCOMPARE(form.description_field->toPlainText(), description);
    QCOMPARE(form.email_field->text(), email);
}

void TestProblemReportPrompt::typed_entries_come_back_stripped()
{
    VeldranProblemReportPrompt form(ordered_json(), &owner_);
    show_active(form);
    // The click opens the drop-down. The keys then go to its list view, not to the combo box,
    // because the view is what handles them while the popup is open. One step down from the first
    // entry selects the second.
    QTest::mouseClick(form.category_combo, Qt::LeftButton);
    QTest::keyClick(form.category_combo->view(), Qt::Key_Down);
    QTest::keyClick(form.category_combo->view(), Qt::Key_Return);
    QCOMPARE(form.category_combo->currentData().toString(), QStringLiteral("incorrect_results"));
    form.description_field->setFocus();
    QTest::keyClicks(form.description_field, QStringLiteral("  Counts  are wrong  "));
    // Return adds a line break after the trailing spaces, so the stripping has to remove both. The
    // double space inside the text must survive.
    QTest::keyClick(form.description_field, Qt::Key_Return);
    form.email_field->setFocus();
    QTest::keyClicks(form.email_field, QStringLiteral("   "));
    // The box starts checked when there is no draft, so a single click turns it off.
    QTest::mouseClick(form.diagnostics_checkbox, Qt::LeftButton);
    // Being const, the value cannot gain a key through operator[], so the size of five checked
    // below is what the form itself returned.
    const ordered_json value = form.value();
    QCOMPARE(QString::fromStdString(value["category"].get<std::string>()), QStringLiteral("incorrect_results"));
    QCOMPARE(QString::fromStdString(value["description"].get<std::string>()), QStringLiteral("Counts  are wrong"));
    // Blank fields come back as empty JSON strings, not as null or as missing keys.
    QCOMPARE(value["steps"], ordered_json(""));
    QCOMPARE(value["reply_email"], ordered_json(""));
    QCOMPARE(value["include_diagnostics"], ordered_json(false));
    QCOMPARE(value.size(), std::size_t(5));
    // The value serves as the next form's draft.
    VeldranProblemReportPrompt again(value, &owner_);
    QCOMPARE(again.category_combo->currentText(), QStringLiteral("Incorrect results"));
    QCOMPARE(again.description_field->toPlainText(), QStringLiteral("Counts  are wrong"));
    // Python's whitespace: wide and ideographic spaces at either end go too.
    again.steps_field->setPlainText(QStringLiteral("\u00a0\u2003Step\u00a0one\u3000"));
    // The no-break space inside the text comes back as an ordinary space because Qt's toPlainText
    // converts it. It is not stripped, as it is not at an end.
    QCOMPARE(QString::fromStdString(again.value()["steps"].get<std::string>()), QStringLiteral("Step one"));
    QVERIFY(!again.diagnostics_checkbox->isChecked());
}

void TestProblemReportPrompt::a_long_prefilled_address_is_cut()
{
    // 290 letters plus the 12 characters of "@example.org" make 302, so a cut at 254 leaves only
    // letters. What is expected is a plain cut, not a refusal or an emptied field.
    const std::string address = std::string(290, 'a') + "@example.org";
    ordered_json draft = {{"reply_email", address}};
    VeldranProblemReportPrompt form(draft, &owner_);
    QCOMPARE(form.email_field->text(), QString::fromStdString(address.substr(0, 254)));
    show_active(form);
    form.email_field->setFocus();
    QTest::keyClick(form.email_field, Qt::Key_End);
    // The field is already full, so typing at its end must add nothing: the limit holds for the
    // keyboard as well as for the draft.
    QTest::keyClicks(form.email_field, QStringLiteral("zz"));
    QCOMPARE(form.email_field->text().size(), 254);
}

void TestProblemReportPrompt::ways_out_give_false_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"cancel", "escape", "close event", "cancel twice"}) {
        QTest::newRow(how) << how;
    }
}

void TestProblemReportPrompt::ways_out_give_false()
{
    QFETCH(QString, how);
    VeldranProblemReportPrompt form(ordered_json(), &owner_);
    QSignalSpy finished(&form, &VeldranPopupWindow::finished);
    show_active(form);
    form.description_field->setFocus();
    // With a description typed in, the form would pass its review. A false result therefore comes
    // from the way out, not from an incomplete form.
    QTest::keyClicks(form.description_field, QStringLiteral("typed"));
    if (how.startsWith(QLatin1String("cancel"))) {
        QTest::mouseClick(form.cancel_button, Qt::LeftButton);
        if (how == QLatin1String("cancel twice")) {
            // This review would succeed on an open form. After the cancel it must neither turn the
            // result into true nor send finished again, and the same goes for the second click.
            form.validate_and_accept();
            QTest::mouseClick(form.cancel_button, Qt::LeftButton);
        }
    } else if (how == QLatin1String("escape")) {
        // The key goes to the editor that has the focus, not to the form, so this also checks that
        // the editor does not swallow it.
        QTest::keyClick(form.description_field, Qt::Key_Escape);
    } else {
        form.close();
    }
    QCOMPARE(form.result_value(), QVariant(false));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(form.action_buttons(), (QList<QPushButton *>{form.cancel_button, form.review_button}));
    QCOMPARE(form.default_button(), form.review_button);
}

void TestProblemReportPrompt::colours_and_palettes()
{
    VeldranProblemReportPrompt form(ordered_json(), &owner_);
    // The field is disabled before its palette is copied, so the later comparison covers the
    // colours a disabled field really uses.
    form.email_field->setEnabled(false);
    const QPalette disabled_before = form.email_field->palette();
    FakeShellOwner light;
    light.mode = QStringLiteral("light");
    FakeShellOwner dark;
    dark.accent = QColor(QStringLiteral("#6A1B9A"));
    // Applying two appearances in a row shows that the second replaces the first. Were the sheets
    // appended, the rule counted below would be found twice.
    form.apply_appearance(&light, &filter_);
    form.apply_appearance(&dark, &filter_);
    const PopupAppearanceRoles roles = VeldranPopupWindow::appearance_roles(dark);
    const auto rules = parse_style_rules(form.styleSheet());
    const QStringList fields{QStringLiteral("QPlainTextEdit#problemReportText"),
                             QStringLiteral("QLineEdit#problemReportEmail"),
                             QStringLiteral("QComboBox#problemReportCategory")};
    QCOMPARE(count_rules(rules, fields), 1);
    QVERIFY(rule_declarations(rules, fields).contains(QStringLiteral("background-color: ") + roles.field));
    QCOMPARE(rule_declarations(rules, {QStringLiteral("QLabel#veldranValidationLabel")}),
             QStringList{QStringLiteral("color: #6a1b9a")});
    QCOMPARE(rule_declarations(rules, {QStringLiteral("QLabel#problemReportPrivacy")}),
             QStringList{QStringLiteral("color: ") + roles.muted});
    for (QWidget *control :
         std::initializer_list<QWidget *>{form.category_combo, form.description_field, form.steps_field,
                                          form.email_field, form.diagnostics_checkbox}) {
        // The inactive group is checked too, so that the colours do not change when the window
        // loses activation.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(control->palette().color(group, QPalette::Base), QColor(roles.field));
            QCOMPARE(control->palette().color(group, QPalette::Text), QColor(roles.text));
            QCOMPARE(control->palette().color(group, QPalette::PlaceholderText), QColor(roles.muted));
        }
    }
    // The disabled colours stay what they were (the style sheet's own rules colour every
    // group of what they name; the palette step leaves the disabled group alone).
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        QVERIFY2(form.email_field->palette().color(QPalette::Disabled, role) ==
                     disabled_before.color(QPalette::Disabled, role),
                 qPrintable(QString::number(role)));
    }
    // A text editor paints its text area through its viewport, a child widget with a palette of
    // its own, so the checks on the editor do not cover it.
    for (QPlainTextEdit *editor : {form.description_field, form.steps_field}) {
        QVERIFY(editor->viewport()->autoFillBackground());
        QCOMPARE(editor->viewport()->palette().color(QPalette::Inactive, QPalette::Base), QColor(roles.field));
    }
    // The minimum height equals the full size hint, so the form cannot be made so low that its
    // contents are squeezed.
    QCOMPARE(form.minimumHeight(), form.sizeHint().height());

    // Shown, the form draws what its rules say, the notes in their own colours and the
    // category's drop-down flat on its field, not as a raised button of its own.
    show_active(form);
    // The label is looked up by the object name that the style rule above selects. Its colour is
    // read only after showing, when the widget has been polished and the style sheet's colour has
    // reached its palette.
    const auto *privacy = form.findChild<QLabel *>(QStringLiteral("problemReportPrivacy"));
    QVERIFY(privacy != nullptr);
    QCOMPARE(privacy->palette().color(privacy->foregroundRole()), QColor(roles.muted));
    QCOMPARE(form.validation_label->palette().color(form.validation_label->foregroundRole()),
             QColor(QStringLiteral("#6a1b9a")));
    const QImage combo = form.category_combo->grab().toImage();
    // A null rectangle united with another gives the other, so this grows into the bounding box of
    // the pixels that differ from the field. Pixels at (200, 12) and (208, 16), for example, give
    // 9x5.
    QRect drawn;
    for (int y = 3; y < combo.height() - 3; ++y) {
        // The scan covers a strip 19 pixels wide at the right end and leaves out 3 pixels on each
        // outer side for the border. A raised button would fill much more of the strip than the
        // 10x7 allowed below.
        for (int x = combo.width() - 22; x < combo.width() - 3; ++x) {
            if (QColor(combo.pixel(x, y)) != QColor(roles.field)) {
                drawn |= QRect(x, y, 1, 1);
            }
        }
    }
    // Only the arrow is drawn there.
    QVERIFY2(!drawn.isEmpty() && drawn.width() <= 10 && drawn.height() <= 7,
             qPrintable(QStringLiteral("%1x%2").arg(drawn.width()).arg(drawn.height())));
}

namespace {

// The colour of the ink farthest from the field's background: the strongest stroke of
// whatever text the field shows.
QColor strongest_ink(QWidget *field, const QColor &background)
{
    const QImage image = field->grab().toImage();
    QColor strongest = background;
    // Starting below zero lets the first inner pixel count even when it equals the background. A
    // field without text, or one too small to have inner pixels, returns the background colour.
    int farthest = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour(image.pixel(x, y));
            // The sum of the channel differences runs from 0 to 765. Smoothed edges of letters are
            // blends with the background and score lower than the core of a stroke, so the maximum
            // lands on the text's own colour.
            const int distance = std::abs(colour.red() - background.red()) +
                                 std::abs(colour.green() - background.green()) +
                                 std::abs(colour.blue() - background.blue());
            // Stay off the rounded border, which is drawn in a colour of its own.
            if (x > 8 && y > 8 && x < image.width() - 8 && y < image.height() - 8 && distance > farthest) {
                farthest = distance;
                strongest = colour;
            }
        }
    }
    return strongest;
}

}  // namespace

// An empty address field reads as empty: its hint is drawn in the hint colour the other
// fields use, not in the colour of typed text.
void TestProblemReportPrompt::email_placeholder_reads_as_a_placeholder_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TestProblemReportPrompt::email_placeholder_reads_as_a_placeholder()
{
    QFETCH(QString, mode);
    FakeShellOwner owner;
    owner.mode = mode;
    VeldranProblemReportPrompt form(ordered_json(), &owner);
    form.apply_appearance(&owner, &filter_);
    show_active(form);
    // With the focus in the steps field, the empty address field draws no caret that could be
    // measured as ink. Processing events lets the focus change and pending repaints finish before
    // the grab.
    form.steps_field->setFocus();
    QCoreApplication::processEvents();
    const PopupAppearanceRoles roles = VeldranPopupWindow::appearance_roles(owner);
    const QColor field(roles.field);
    const QColor email = strongest_ink(form.email_field, field);
    // The viewport is grabbed rather than the editor, which leaves the editor's frame out of the
    // measurement.
    const QColor steps = strongest_ink(form.steps_field->viewport(), field);
    using veldran::test::colour_distance;
    // Some difference is tolerated because the two hints are different texts and smoothing may
    // leave their strongest strokes slightly apart.
    QVERIFY2(colour_distance(email, steps) <= 60,
             qPrintable(QStringLiteral("email %1, steps %2").arg(email.name(), steps.name())));
    // The comparison above would also pass if both hints were drawn in the colour of typed text.
    // This one ties the address hint to the muted colour by requiring it to be nearer to that than
    // to the text colour.
    QVERIFY(colour_distance(email, QColor(roles.text)) > colour_distance(email, QColor(roles.muted)));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestProblemReportPrompt)
#include "test_problem_report_prompt.moc"
