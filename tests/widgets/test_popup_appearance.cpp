// The popup's colours from its owner, its base styling, the button styler seam and the
// semantic icons.

#include "widgets/dialog_button_styler.h"
#include "widgets/veldran_compact_action_popup.h"
#include "widgets/veldran_popup_window.h"

#include "fake_shell_owner.h"
#include "support/test_support.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QtTest>

namespace {

// Records every styling request.
class RecordingStyler : public DialogButtonStyler {
public:
    // The pointers are borrowed and compared by address only; the popup and the owner in the test
    // outlive the recorded calls.
    struct Call {
        QPushButton *button;
        ShellOwner *owner;
        QPushButton *default_button;
    };
    // Requests stay in the order they arrived and are never cleared, so a second round of styling
    // adds to the first: three buttons give 3 entries, then 6.
    QList<Call> calls;
    // Records the request and leaves the button untouched, so a test sees what was asked for
    // without depending on any real button style.
    void style_dialog_button(QPushButton *button, ShellOwner *owner, QPushButton *default_button) override
    {
        calls.append({button, owner, default_button});
    }
};

// A popup with three real action buttons. The default is the middle one, so that code which simply
// took the first or the last button would be noticed.
class ButtonsPopup : public VeldranCompactActionPopup {
public:
    explicit ButtonsPopup(QWidget *parent) : VeldranCompactActionPopup(QStringLiteral("Replace text?"), parent)
    {
        // The row starts without a parent; addLayout() below hands it to the body layout, which
        // owns it from then on.
        auto *row = new QHBoxLayout();
        for (const QString &label : {QStringLiteral("Replace"), QStringLiteral("Rename"), QStringLiteral("Cancel")}) {
            // Parented to the popup, which deletes the button. The list below merely refers to it.
            auto *button = new QPushButton(label, this);
            row->addWidget(button);
            buttons.append(button);
        }
        body_layout->addLayout(row);
    }
    // The order is Replace, Rename, Cancel. Tests address the buttons by these positions, so a new
    // button in between would shift their expectations.
    QList<QPushButton *> buttons;
    // The list is filled in this class's own constructor. A call from the base constructor would
    // not reach this override, because C++ dispatches to the base version until the base part is
    // complete.
    QList<QPushButton *> action_buttons() const override { return buttons; }
    // at(1) needs at least two buttons in the list, which the constructor guarantees once it has
    // run.
    QPushButton *default_button() const override { return buttons.at(1); }
};

// Reads in device pixels, since the image knows nothing of logical coordinates here: on a pixmap
// with ratio 2, x = 19 would be logical 9.5. The whole pixmap is converted on each call, which is
// fine for a few probes.
QColor pixel(const QPixmap &pixmap, int x, int y) { return pixmap.toImage().pixelColor(x, y); }

}  // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class TestPopupAppearance : public QObject {
    Q_OBJECT

private slots:
    void roles_follow_style_and_mode_data();
    void roles_follow_style_and_mode();
    void selection_comes_from_the_owners_popup_colours();
    void apply_appearance_styles_paint_sheet_and_buttons();
    void apply_appearance_without_styler_or_owner();
    void icon_colours_data();
    void icon_colours();
    void icon_colours_without_owner_follow_the_palette_data();
    void icon_colours_without_owner_follow_the_palette();
    void icon_documents_are_exact();
    void icon_pixmaps_data();
    void icon_pixmaps();
    void icon_labels_data();
    void icon_labels();
    void icon_labels_follow_a_new_mode();
    void screenshot();
};

void TestPopupAppearance::roles_follow_style_and_mode_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    // window, title, border, text, muted, field, editor, selection, selection_text; Classic's
    // own muted greys (#A4A8B0, #707780) deepened until they read on its cards and fields.
    QTest::addColumn<QStringList>("roles");
    // The nine strings follow the column comment above. They are compared as text, so the case of
    // the letters counts: the selection colours are expected in lower case, the window colour in
    // upper case.
    QTest::newRow("calm light") << "calm"
                                << "light" << QStringList{"#F2F2F7", "#E3E5E9", "#AEB3BA", "#1C1C1E", "#636872",
                                                          "#FFFFFF", "#FFFFFF", "#f5e3e9", "#51172d"};
    QTest::newRow("calm dark") << "calm"
                               << "dark" << QStringList{"#303030", "#3B4241", "#151719", "#F7F7F8", "#9da3a9",
                                                        "#26323D", "#26323D", "#44293a", "#f7f8fa"};
    // The capital A keeps "Aurora" from matching the aurora style, and "system" is not "light", so
    // the row expects the same nine values as "calm dark".
    QTest::newRow("any other style is calm")
        << "Aurora"
        << "system" << QStringList{"#303030", "#3B4241", "#151719", "#F7F7F8", "#9da3a9",
                                   "#26323D", "#26323D", "#44293a", "#f7f8fa"};
    QTest::newRow("aurora light") << "aurora"
                                  << "light" << QStringList{"#F9FBFF", "#E8EDFB", "#C5D0EE", "#20263A", "#525C72",
                                                            "#FAFCFF", "#FDFEFF", "#efdfe9", "#51172d"};
    QTest::newRow("aurora dark") << "aurora"
                                 << "dark" << QStringList{"#1C2437", "#2B3552", "#4A587D", "#F4F6FF", "#A4AEC8",
                                                          "#1C2437", "#171D2C", "#412842", "#f7f8fa"};
    QTest::newRow("clarity light") << "clarity"
                                   << "light" << QStringList{"#FFFFFF", "#DCE5EE", "#657687", "#101820", "#344454",
                                                             "#F0F4F8", "#FFFFFF", "#f5e3e9", "#51172d"};
    QTest::newRow("clarity dark") << "clarity"
                                  << "dark" << QStringList{"#141B23", "#24313E", "#8C9AAA", "#FFFFFF", "#D6DEE8",
                                                           "#1B2530", "#141B23", "#3b2133", "#f7f8fa"};
}

void TestPopupAppearance::roles_follow_style_and_mode()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QStringList, roles);
    FakeShellOwner owner;
    // Style and mode are set before the call because the roles are worked out from the owner as it
    // is at that moment.
    owner.style = style;
    owner.mode = mode;
    const PopupAppearanceRoles got = VeldranPopupWindow::appearance_roles(owner);
    // The extra parentheses around the list are needed: QCOMPARE is a macro, and the preprocessor
    // would otherwise take each comma inside the braces as the start of another argument.
    QCOMPARE((QStringList{got.window, got.title, got.border, got.text, got.muted, got.field, got.editor, got.selection,
                          got.selection_text}),
             roles);
}

void TestPopupAppearance::selection_comes_from_the_owners_popup_colours()
{
    FakeShellOwner owner;
    // Six clearly different colours, so a mix-up of the fields shows in the result: taking the
    // first by mistake would give #010203. The fifth is AA BB CC in hexadecimal (170, 187, 204)
    // with alpha 40, the sixth DD EE FF.
    owner.popup_colours = PopupSurfaceColours{QColor(1, 2, 3),    QColor(4, 5, 6),           QColor(7, 8, 9),
                                              QColor(10, 11, 12), QColor(170, 187, 204, 40), QColor(0xDD, 0xEE, 0xFF)};
    const PopupAppearanceRoles roles = VeldranPopupWindow::appearance_roles(owner);
    // The names carry no alpha, even where the colour has one.
    QCOMPARE(roles.selection, QStringLiteral("#aabbcc"));
    // The name comes out in lower case although the colour was written with capital hexadecimal
    // digits.
    QCOMPARE(roles.selection_text, QStringLiteral("#ddeeff"));
}

void TestPopupAppearance::apply_appearance_styles_paint_sheet_and_buttons()
{
    FakeShellOwner owner;
    // The icon is first drawn for light mode, so the dark tile found later can only come from
    // apply_appearance() drawing it again.
    owner.mode = QStringLiteral("light");
    ButtonsPopup popup(&owner);
    auto *icon = new QLabel(&popup);
    popup.configure_semantic_icon(icon, QStringLiteral("warning"));
    // This merely changes the owner's field. The popup takes up the new mode when
    // apply_appearance() is called with that owner.
    owner.mode = QStringLiteral("dark");
    RecordingStyler styler;
    popup.apply_appearance(&owner, &styler);

    // The three painted colours are the window, title and border of the "calm dark" row above.
    QCOMPARE(popup.popup_background(), QColor(QStringLiteral("#303030")));
    QCOMPARE(popup.popup_title_background(), QColor(QStringLiteral("#3B4241")));
    QCOMPARE(popup.popup_border(), QColor(QStringLiteral("#151719")));
    const QString sheet = popup.styleSheet();
    // The sheet has to open with the rule that makes the window itself transparent; the card is
    // painted separately from the colours checked above.
    QVERIFY(sheet.startsWith(QLatin1String("QWidget#veldranPopupWindow { background: transparent; border: none; }")));
    QVERIFY(sheet.contains(QLatin1String("border: 1px solid #1687A7")));
    // Field and text colours of the calm dark roles, put into the rule for line edits.
    QVERIFY(sheet.contains(QLatin1String("QLineEdit { background-color: #26323D; color: #F7F7F8;")));
    // The selection role serves as a border colour here, not just as a background for selected
    // text.
    QVERIFY(sheet.contains(QLatin1String("{ border: 2px solid #44293a; }")));
    // One request per action button. QCOMPARE leaves the test function when it fails, so the loop
    // below cannot index past a shorter list.
    QCOMPARE(styler.calls.size(), 3);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(styler.calls.at(index).button, popup.buttons.at(index));
        QCOMPARE(styler.calls.at(index).owner, &owner);
        // Each button is told which one is the default, so a styler can tell whether it is dealing
        // with that button or another.
        QCOMPARE(styler.calls.at(index).default_button, popup.buttons.at(1));
    }
    // The icons follow the new mode.
    const QColor dark_tile = VeldranPopupWindow::semantic_icon_colours(QStringLiteral("warning"), &owner).second;
    // Column 19 is the middle of the 38 px icon, and row 2 lies on the tile near its top edge,
    // clear of the warning symbol.
    QCOMPARE(pixel(icon->pixmap(Qt::ReturnByValue), 19, 2), dark_tile);

    // Again: the same sheet, not a longer one.
    popup.apply_appearance(&owner, &styler);
    QCOMPARE(popup.styleSheet(), sheet);
    // The buttons are styled anew each time, unlike the sheet, which is replaced by an equal one:
    // 3 + 3 requests.
    QCOMPARE(styler.calls.size(), 6);
}

void TestPopupAppearance::apply_appearance_without_styler_or_owner()
{
    FakeShellOwner owner;
    ButtonsPopup popup(&owner);
    // Without an owner the call changes nothing. The popup keeps the light colours it was built
    // with, even though its parent is an owner whose mode gives dark ones, as the next call shows.
    popup.apply_appearance(nullptr, nullptr);
    QVERIFY(popup.styleSheet().isEmpty());
    QCOMPARE(popup.popup_background(), QColor(QStringLiteral("#F2F2F7")));
    // A missing styler skips just the buttons; colours and sheet are still applied.
    popup.apply_appearance(&owner, nullptr);
    QCOMPARE(popup.popup_background(), QColor(QStringLiteral("#303030")));
    QVERIFY(!popup.styleSheet().isEmpty());
}

void TestPopupAppearance::icon_colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("tile");
    QTest::newRow("question light") << "question"
                                    << "light"
                                    << "#3C526D"
                                    << "#E2E9F2";
    QTest::newRow("critical dark") << "critical"
                                   << "dark"
                                   << "#ED9CA2"
                                   << "#492A30";
    QTest::newRow("success dark") << "success"
                                  << "dark"
                                  << "#64D8A3"
                                  << "#173B31";
    QTest::newRow("warning light") << "warning"
                                   << "light"
                                   << "#865713"
                                   << "#F4E7D2";
    // "error" is not one of the known names, so the light information pair is expected instead of
    // a failure or an invalid colour.
    QTest::newRow("an unknown name is information") << "error"
                                                    << "light"
                                                    << "#176A78"
                                                    << "#D8EDF0";
    QTest::newRow("an empty name is information") << ""
                                                  << "dark"
                                                  << "#79C9D5"
                                                  << "#183B45";
    // The comparison with "light" is case-sensitive: "Light" falls through to the dark pair.
    QTest::newRow("any mode but light is dark") << "question"
                                                << "Light"
                                                << "#D4DEEB"
                                                << "#2A3748";
}

void TestPopupAppearance::icon_colours()
{
    QFETCH(QString, name);
    QFETCH(QString, mode);
    QFETCH(QString, foreground);
    QFETCH(QString, tile);
    FakeShellOwner owner;
    owner.mode = mode;
    // The pair holds the symbol's colour first and the tile's colour second.
    const auto colours = VeldranPopupWindow::semantic_icon_colours(name, &owner);
    // Comparing QColor values instead of names makes the case of the hexadecimal digits
    // irrelevant.
    QCOMPARE(colours.first, QColor(foreground));
    QCOMPARE(colours.second, QColor(tile));
}

void TestPopupAppearance::icon_colours_without_owner_follow_the_palette_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("tile");
    // The two greys sit on either side of the limit: 0x80 is 128, and 128 / 255 is about 0.502;
    // 0x7F is 127, and 127 / 255 is about 0.498. For a grey, the lightness equals the channel
    // value.
    QTest::newRow("lightness 0.5 or more: light") << "#808080"
                                                  << "#D8EDF0";
    QTest::newRow("below 0.5: dark") << "#7F7F7F"
                                     << "#183B45";
}

void TestPopupAppearance::icon_colours_without_owner_follow_the_palette()
{
    QFETCH(QString, window);
    QFETCH(QString, tile);
    // The palette belongs to the whole application, so it is kept here and put back for the tests
    // that follow.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Window, QColor(window));
    QApplication::setPalette(palette);
    // With the owner left out, the window colour of the application's palette decides between
    // light and dark.
    const QColor got = VeldranPopupWindow::semantic_icon_colours(QStringLiteral("information")).second;
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the changed palette to the later tests.
    QApplication::setPalette(saved);
    QCOMPARE(got, QColor(tile));
}

void TestPopupAppearance::icon_documents_are_exact()
{
    // Given with a capital A; the documents below are expected to carry the lower-case "#176a78".
    const QColor colour(QStringLiteral("#176A78"));
    // The opening tag is common to both documents checked here. The colour is written into the
    // stroke, so the symbol's outlines need no colour of their own.
    const QString head = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                                        R"(stroke="#176a78" stroke-width="1.7" stroke-linecap="round" )"
                                        R"(stroke-linejoin="round">)");
    // The comparison is by character, so even a changed space or attribute order fails. The dot is
    // a filled circle and must set its own fill and switch the stroke off, since the opening tag
    // says fill="none".
    QCOMPARE(QString::fromUtf8(VeldranPopupWindow::semantic_icon_svg(QStringLiteral("information"), colour)),
             head + QStringLiteral(R"(<circle cx="12" cy="12" r="10"/><circle cx="12" cy="8.2" r=".72" )"
                                   R"(fill="#176a78" stroke="none"/><path d="M12 11.2v4.55"/></svg>)"));
    // Here the dot is a line of length 0.01: with round caps and a stroke width of 1.7 it appears
    // as a spot about 1.7 units across.
    QCOMPARE(QString::fromUtf8(VeldranPopupWindow::semantic_icon_svg(QStringLiteral("warning"), colour)),
             head + QStringLiteral(R"(<path d="m21.73 18-8-14a2 2 0 0 0-3.46 0l-8 14A2 2 0 0 0 4 21h16a2 2 0 0 0 )"
                                   R"(1.73-3"/><path d="M12 9v4"/><path d="M12 17h.01"/></svg>)"));
    // An unknown name draws the information symbol.
    QCOMPARE(VeldranPopupWindow::semantic_icon_svg(QStringLiteral("nope"), colour),
             VeldranPopupWindow::semantic_icon_svg(QStringLiteral("information"), colour));
}

void TestPopupAppearance::icon_pixmaps_data()
{
    // Size is in logical pixels and side in device pixels: side is size times ratio, rounded. The
    // pixmap carries the ratio so that it is shown at its logical size.
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("pixmap_ratio");
    QTest::addColumn<bool>("tiled");
    QTest::newRow("38 at 1") << 38.0 << 1.0 << 38 << 1.0 << true;
    QTest::newRow("38 at 1.5") << 38.0 << 1.5 << 57 << 1.5 << true;
    // Rounding halves away from zero would give 67 here; the expected 66 is the even neighbour of
    // 66.5.
    QTest::newRow("38 at 1.75: 66.5 to even") << 38.0 << 1.75 << 66 << 1.75 << true;
    // A ratio below 1 is raised to 1, both for the side (38, not 19) and for the ratio stored in
    // the pixmap.
    QTest::newRow("38 below ratio 1") << 38.0 << 0.5 << 38 << 1.0 << true;
    QTest::newRow("24 carries the tile") << 24.0 << 1.0 << 24 << 1.0 << true;
    // Together with the row above this brackets the limit for the tile: 24 has one, 16 does not.
    // The next row shows that the logical size decides, since 28 device pixels still bring no
    // tile.
    QTest::newRow("16 has no tile") << 16.0 << 1.0 << 16 << 1.0 << false;
    QTest::newRow("16 at 1.75") << 16.0 << 1.75 << 28 << 1.75 << false;
}

void TestPopupAppearance::icon_pixmaps()
{
    QFETCH(double, size);
    QFETCH(double, ratio);
    QFETCH(int, side);
    QFETCH(double, pixmap_ratio);
    QFETCH(bool, tiled);
    FakeShellOwner owner;
    owner.mode = QStringLiteral("light");
    const QPixmap icon = VeldranPopupWindow::semantic_icon_pixmap_at(QStringLiteral("question"), &owner, size, ratio);
    QCOMPARE(icon.width(), side);
    QCOMPARE(icon.height(), side);
    QCOMPARE(icon.devicePixelRatio(), pixmap_ratio);
    // The top edge's middle: on the tile, or above the symbol's ring.
    const QColor top = pixel(icon, side / 2, 0);
    if (tiled) {
        // The tile colour of "question" in light mode, the same as in icon_colours_data().
        QCOMPARE(top, QColor(QStringLiteral("#E2E9F2")));
    } else {
        QCOMPARE(top.alpha(), 0);
        // The ring of the symbol runs through the square (1, 1, size − 2, size − 2).
        const QImage image = icon.toImage();
        // Looks down the middle column through the top third, rows 0 to 4 for a side of 16. Alpha
        // above 128 asks for a properly drawn pixel, not just the faint fringe of a smoothed edge.
        bool ring = false;
        for (int y = 0; y < side / 3; ++y) {
            ring = ring || image.pixelColor(side / 2, y).alpha() > 128;
        }
        QVERIFY(ring);
    }
    // Holds with and without a tile: the tile's corners are rounded, so the outermost pixel stays
    // clear.
    QCOMPARE(pixel(icon, 0, 0).alpha(), 0);
}

void TestPopupAppearance::icon_labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("top_inset");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("accessible");
    QTest::addColumn<int>("top_margin");
    QTest::newRow("warning") << "warning" << 0.0 << "warning"
                             << "Warning" << 0;
    // The inset loses its fraction: 2.9 becomes 2, where rounding would give 3.
    QTest::newRow("fraction truncated") << "success" << 2.9 << "success"
                                        << "Success" << 2;
    // A negative inset is raised to 0 and so cannot pull the icon upwards.
    QTest::newRow("negative inset") << "critical" << -3.5 << "critical"
                                    << "Critical" << 0;
    // The label stores the name that was actually drawn, not the one it was given, and its
    // accessible name follows from that.
    QTest::newRow("unknown name") << "" << 4.0 << "information"
                                  << "Information" << 4;
}

void TestPopupAppearance::icon_labels()
{
    QFETCH(QString, name);
    QFETCH(double, top_inset);
    QFETCH(QString, stored);
    QFETCH(QString, accessible);
    QFETCH(int, top_margin);
    FakeShellOwner owner;
    owner.mode = QStringLiteral("light");
    VeldranPopupWindow popup(QStringLiteral("Icons"), &owner);
    auto *label = new QLabel(&popup);
    popup.configure_semantic_icon(label, name, top_inset);
    QCOMPARE(label->property("veldranSemanticIcon").toString(), stored);
    QCOMPARE(label->accessibleName(), accessible);
    QCOMPARE(label->size(), QSize(44, 44));
    // Equal minimum and maximum sizes make the label fixed, so a layout can neither stretch nor
    // squeeze it.
    QCOMPARE(label->minimumSize(), QSize(44, 44));
    QCOMPARE(label->maximumSize(), QSize(44, 44));
    QCOMPARE(label->alignment(), Qt::AlignTop | Qt::AlignHCenter);
    QCOMPARE(label->contentsMargins(), QMargins(0, top_margin, 0, 0));
    const QPixmap icon = label->pixmap(Qt::ReturnByValue);
    // Dividing by the ratio gives the logical size, so the check holds on a scaled screen as well.
    // The 38 px icon leaves 6 px of the 44 px label over.
    QCOMPARE(icon.size() / icon.devicePixelRatio(), QSize(38, 38));
    // Coloured for the popup's parent window, here light.
    QCOMPARE(pixel(icon, 19, 1), VeldranPopupWindow::semantic_icon_colours(stored, &owner).second);
}

void TestPopupAppearance::icon_labels_follow_a_new_mode()
{
    FakeShellOwner owner;
    owner.mode = QStringLiteral("light");
    VeldranPopupWindow popup(QStringLiteral("Icons"), &owner);
    auto *first = new QLabel(&popup);
    auto *second = new QLabel(&popup);
    // A label that was not set up as an icon. Refreshing must pass over it, although it is a child
    // of the same popup.
    auto *plain = new QLabel(QStringLiteral("text"), &popup);
    popup.configure_semantic_icon(first, QStringLiteral("question"));
    popup.configure_semantic_icon(second, QStringLiteral("success"));
    // Replaces the picture by a small one without a tile. The label keeps its stored name, which
    // is enough to draw the icon again.
    second->setPixmap(VeldranPopupWindow::semantic_icon_pixmap(QStringLiteral("success"), &owner, 16));
    owner.mode = QStringLiteral("dark");
    // Redraws the icons alone, without the colours and the sheet that apply_appearance() also
    // renews.
    popup.refresh_semantic_icons(&owner);
    QCOMPARE(pixel(first->pixmap(Qt::ReturnByValue), 19, 1), QColor(QStringLiteral("#2A3748")));
    // Rendered again at 38, whatever size it showed before.
    const QPixmap redrawn = second->pixmap(Qt::ReturnByValue);
    QCOMPARE(redrawn.size() / redrawn.devicePixelRatio(), QSize(38, 38));
    QCOMPARE(pixel(redrawn, 19, 1), QColor(QStringLiteral("#173B31")));
    // Setting a pixmap on a QLabel discards its text, so this would also catch a refresh that gave
    // the label a picture.
    QCOMPARE(plain->text(), QStringLiteral("text"));
    QVERIFY(plain->pixmap(Qt::ReturnByValue).isNull());
}

void TestPopupAppearance::screenshot()
{
    FakeShellOwner owner;
    owner.mode = QStringLiteral("light");
    ButtonsPopup popup(&owner);
    auto *row = new QHBoxLayout();
    auto *icon = new QLabel(&popup);
    popup.configure_semantic_icon(icon, QStringLiteral("question"));
    auto *statement = new QLabel(QStringLiteral("A text named “interview-03.txt” is already in the corpus. Replace "
                                                "it with the new text, import the new text under another name, or "
                                                "keep the corpus as it is?"),
                                 &popup);
    statement->setWordWrap(true);
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(statement, 1);
    // Position 0 puts the icon and the statement above the buttons, which the constructor has
    // already added to the body.
    popup.body_layout->insertLayout(0, row);
    popup.configure_bare_action_shortcuts({{QStringLiteral("Replace"), popup.buttons.at(0)},
                                           {QStringLiteral("Rename"), popup.buttons.at(1)},
                                           {QStringLiteral("Cancel"), popup.buttons.at(2)}});
    popup.apply_appearance(&owner, nullptr);
    popup.setFixedWidth(500);
    // The width left for the text: 500 less 2 for the 1 px border on both sides, 36 for the body
    // margins of 18 each, 44 for the icon label and 14 for the row's spacing, which makes 404. A
    // change to one of these must be repeated here.
    VeldranCompactActionPopup::fit_wrapped_label(statement, 500 - 2 - 36 - 44 - 14);
    // Comes after the label's height is fixed, because the popup takes its own height from its
    // contents.
    popup.adjustSize();
    popup.show();
    const QImage image = popup.grab().toImage();
    // Opposite corners have to be fully transparent and the centre fully opaque, which shows that
    // the card is rounded and filled.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255);
    QVERIFY(image.save(veldran::test::screenshot_path(QStringLiteral("popup.png"))));
}

// Supplies main() with a QApplication, which widgets and pixmaps need. The generated file is
// included below because the test class, with its Q_OBJECT, is defined in this source file and not
// in a header.
QTEST_MAIN(TestPopupAppearance)
#include "test_popup_appearance.moc"
