// Popup menus, combo lists and standard tooltips in the window's look: colours, the style
// signature, the rounded clips, placement inside a screen and the refresh of open popups.

#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "appearance/colour_blending.h"
#include "resources/veldran_resources.h"
#include "support/test_support.h"
#include "widgets/calm_combo_popup_delegate.h"
#include "widgets/calm_notification_lane_frame.h"
#include "widgets/veldran_tooltip_filter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// Dynamic property in which the styling leaves a record of the look it last wrote. The tests read
// it from outside: an invalid value means a menu was not styled, and the text tells with which
// mode, style and colours it was.
const char SIGNATURE[] = "veldranPopupStyleSignature";

// Changes the stored choice and restyles nothing, so a test has to call a styling method
// afterwards to see an effect. Leaving out the accent also clears one set earlier, which lets a
// single window go back and forth between the style's own accent and a custom one.
void set_appearance(Main &window, const QString &mode, const QString &style,
                    const std::optional<QString> &accent = std::nullopt)
{
    window.appearance_shared().appearance.appearance_mode = mode;
    window.appearance_shared().appearance.visual_style = style;
    window.appearance_shared().appearance.custom_accent_color = accent;
}

// The order is a contract: the expected lists in colours_data() and the colour fields of the
// signature follow it. name() yields "#rrggbb" without alpha, so a difference in transparency
// alone would not show here.
QStringList colour_names(const PopupSurfaceColours &colours)
{
    return {colours.card.name(),   colours.ink.name(),       colours.muted.name(),
            colours.border.name(), colours.selection.name(), colours.selected_text.name()};
}

// A combo box of the window with a few entries; its list is built by asking for it.
QComboBox *combo_of(Main &window)
{
    // The central widget owns the combo box. A child made after its parent was shown stays hidden
    // until show() is called, which is why the tests that open the list show the combo box first.
    auto *combo = new QComboBox(window.centralwidget);
    combo->addItems({QStringLiteral("All speakers"), QStringLiteral("Speaker A"), QStringLiteral("Speaker B")});
    return combo;
}

}  // namespace

// QtTest runs the private slots in declaration order and fills the rows of a test from the slot
// with the same name plus "_data", so such a pair must be renamed together. Each test builds its
// own Main, but application-wide state such as the tooltip palette carries over from one test or
// row to the next.
class TestPopupSurfaces : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void colours_data();
    void colours();
    void accent_changes_the_highlight_only_where_the_style_follows_it();

    void menu_styling_and_its_signature();
    void styling_again_with_nothing_changed_only_renews_the_clip();
    void a_changed_look_restyles_in_full_data();
    void a_changed_look_restyles_in_full();
    void clips_data();
    void clips();
    void created_menus_are_styled_before_their_actions();

    void a_menu_that_fits_is_fixed_and_shifted_inside_the_screen();
    void a_menu_fixed_large_shrinks_at_its_next_placement();
    void a_menu_wider_than_the_screen_starts_at_the_margin();
    void a_dismissed_menu_runs_to_null();

    void combo_list_and_its_container();
    void one_delegate_per_combo_box_and_it_comes_back();
    void styling_an_open_combo_list_keeps_it_open();
    void a_file_dialogs_list_shows_all_its_rows();
    void a_list_without_a_container_of_its_own();
    void the_deferred_clip_follows_growth_and_skips_a_deleted_container();

    void open_popups_follow_a_change_of_mode();
    void menus_and_combo_lists_of_the_window_are_styled_when_shown();

    void tooltip_palette_data();
    void tooltip_palette();

    void screenshots_data();
    void screenshots();

private:
    // Must live as long as the test object, because the environment variables set in
    // initTestCase() point into it. The directory is removed when this member is destroyed.
    QTemporaryDir config_home_;
};

void TestPopupSurfaces::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Done before the first Main is built, so that whatever follows the XDG variables reads and
    // writes below the temporary directory and not in the user's own settings. encodeName() gives
    // the bytes in the file system's encoding, as qputenv() takes bytes.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath("cache")));
    veldran_init_resources();
}

void TestPopupSurfaces::colours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QStringList>("expected");  // empty: the style's surface roles

    // The calm rows hold literal values in the order of colour_names(): card, ink, muted, border,
    // selection, selected text. A deliberate change of a calm colour has to be repeated here and
    // in the full sheets compared further down.
    QTest::newRow("calm light") << "light"
                                << "calm"
                                << QStringList{"#ffffff", "#242933", "#5c6470", "#d7dce4", "#f5e3e9", "#51172d"};
    QTest::newRow("calm dark") << "dark"
                               << "calm"
                               << QStringList{"#20262d", "#f7f8fa", "#91a0ad", "#46535f", "#44293a", "#f7f8fa"};
    // An empty list makes colours() work out the expectation from the window's surface roles and
    // accent, so these rows keep holding when a role gets a new value.
    QTest::newRow("aurora light") << "light"
                                  << "aurora" << QStringList();
    QTest::newRow("aurora dark") << "dark"
                                 << "aurora" << QStringList();
    QTest::newRow("clarity light") << "light"
                                   << "clarity" << QStringList();
    QTest::newRow("clarity dark") << "dark"
                                  << "clarity" << QStringList();
}

void TestPopupSurfaces::colours()
{
    QFETCH(QString, mode);
    QFETCH(QString, style);
    QFETCH(QStringList, expected);
    Main window;
    set_appearance(window, mode, style);
    const std::optional<PopupSurfaceColours> colours = window.popup_surface_colours();
    QVERIFY(colours.has_value());
    if (expected.isEmpty()) {
        const bool light = mode == QLatin1String("light");
        const veldran::appearance::SurfaceRoles roles = window.appearance_surface_roles(light);
        const QColor card(roles.card);
        const veldran::appearance::AccentColors accent = window.accent_colors();
        // Four entries come straight from the roles. The highlight is the card blended with the
        // accent base, by 0.14 in light mode and 0.24 in dark mode, and the text on it is the
        // accent's deep text in light mode but the fixed #f7f8fa in dark mode.
        expected = QStringList{
            card.name(),
            QColor(roles.ink).name(),
            QColor(roles.muted).name(),
            QColor(roles.border).name(),
            veldran::appearance::blend_colors(card, accent.base, light ? 0.14 : 0.24).name(),
            light ? accent.deep_text.name() : QStringLiteral("#f7f8fa"),
        };
        // These styles must not fall back on the calm constants.
        const QStringList calm = light ? QStringList{"#ffffff", "#242933", "#5c6470", "#d7dce4"}
                                       : QStringList{"#20262d", "#f7f8fa", "#91a0ad", "#46535f"};
        // Compares the four role colours as one list, so a single colour that differs is enough to
        // pass. The two highlight entries are left out because they depend on the accent.
        QVERIFY(expected.mid(0, 4) != calm);
    }
    QCOMPARE(colour_names(*colours), expected);
}

void TestPopupSurfaces::accent_changes_the_highlight_only_where_the_style_follows_it()
{
    Main window;
    for (const QString &style : {QStringLiteral("calm"), QStringLiteral("aurora"), QStringLiteral("clarity")}) {
        for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            // Called without an accent, which also removes the #1E90FF left by the previous round.
            // Without that reset, native and custom would be equal from the second round on.
            set_appearance(window, mode, style);
            const PopupSurfaceColours native = *window.popup_surface_colours();
            set_appearance(window, mode, style, QStringLiteral("#1E90FF"));
            const PopupSurfaceColours custom = *window.popup_surface_colours();
            const QString row = style + QLatin1Char(' ') + mode;
            QVERIFY2(native.card == custom.card && native.border == custom.border, qPrintable(row));
            // Clarity takes neither highlight colour from the custom accent, so both must stay as
            // they were.
            if (style == QLatin1String("clarity")) {
                QVERIFY2(native.selection == custom.selection, qPrintable(row));
                QVERIFY2(native.selected_text == custom.selected_text, qPrintable(row));
            } else {
                QVERIFY2(native.selection != custom.selection, qPrintable(row));
                // Compares two truth values, so it demands a change in light mode and forbids one
                // in dark mode. With calm, the light text on the highlight follows the accent,
                // while the dark one stays #f7f8fa under any accent.
                QVERIFY2((native.selected_text != custom.selected_text) == (mode == QLatin1String("light")),
                         qPrintable(row));
            }
        }
    }
}

void TestPopupSurfaces::menu_styling_and_its_signature()
{
    Main window;
    set_appearance(window, QStringLiteral("light"), QStringLiteral("calm"));
    QMenu menu(&window);
    // Gives the menu a real size before styling, because a menu of 2 px or less on a side gets no
    // clip and the mask check below would fail.
    menu.resize(120, 80);
    window.style_popup_menu(&menu);
    // A null menu must be accepted and ignored; the test would crash here otherwise.
    window.style_popup_menu(nullptr);

    // The signature is mode, style, the six colours in the order of colour_names(), and the kind
    // of menu, joined by "|". Since it holds every value that the sheet is filled with, an equal
    // signature means the sheet need not be written again.
    QCOMPARE(menu.property(SIGNATURE).toString(),
             QStringLiteral("light|calm|#ffffff|#242933|#5c6470|#d7dce4|#f5e3e9|#51172d|scrollable"));
    // The whole sheet is pinned character by character. The literals join without a separator, so
    // one rule's closing brace is followed directly by the next selector; even a changed space in
    // the styling has to be repeated here.
    QCOMPARE(menu.styleSheet(),
             QStringLiteral("QMenu {background-color: #ffffff; color: #242933; border: 1px solid #d7dce4; "
                            "border-radius:9px; padding:5px; font-size:12px; font-weight:400;}"
                            "QMenu::item {background:transparent; color: #242933; border:none; border-radius:5px; "
                            "padding:5px 26px 5px 10px; margin:1px 2px;}"
                            "QMenu::item:selected {background: #f5e3e9; color: #51172d;}"
                            "QMenu::item:disabled {color: #5c6470;}"
                            "QMenu::separator {height:1px; background: #d7dce4; margin:5px 8px;}"
                            "QMenu::indicator {width:14px; height:14px;}"));
    QVERIFY(menu.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(menu.testAttribute(Qt::WA_NoSystemBackground));
    QVERIFY(!menu.autoFillBackground());
    // A palette keeps its colours per group, so a window role made transparent for the active
    // group alone would still paint a background behind an inactive or disabled menu.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(menu.palette().color(group, QPalette::Window).alpha(), 0);
    }
    // An empty mask is how Qt reports that none is set, so this shows that the styling also
    // clipped the menu.
    QVERIFY(!menu.mask().isEmpty());

    // A window without a style signs as calm.
    window.appearance_shared().appearance.visual_style.clear();
    window.style_popup_menu(&menu);
    // Checks the first two fields and leaves the colours of an unset style open.
    QVERIFY(menu.property(SIGNATURE).toString().startsWith(QStringLiteral("light|calm|")));

    // The complete kind only enters the signature.
    menu.setProperty("veldranCompleteMenu", true);
    window.style_popup_menu(&menu);
    // The property turns the last field from "scrollable" into "complete". The signature then
    // differs, so setting the property on a styled menu leads to a full restyle the next time.
    QVERIFY(menu.property(SIGNATURE).toString().endsWith(QStringLiteral("|complete")));
}

void TestPopupSurfaces::styling_again_with_nothing_changed_only_renews_the_clip()
{
    Main window;
    QMenu menu(&window);
    menu.resize(100, 60);
    window.style_popup_menu(&menu);
    // A sheet the styling would never write shows whether it is written again.
    const QString marker = QStringLiteral("QMenu {color: #010203;}");
    menu.setStyleSheet(marker);
    // Full styling turns this off, as the test before checks. Still finding it on afterwards shows
    // that the attributes were skipped along with the sheet.
    menu.setAutoFillBackground(true);
    // Changes the size and nothing that enters the signature, so the second call takes the short
    // way and renews the clip alone.
    menu.resize(300, 200);
    window.style_popup_menu(&menu);

    QCOMPARE(menu.styleSheet(), marker);
    QVERIFY(menu.autoFillBackground());
    // The point (280, 150) lies outside the first 100 by 60 clip, so it can be in the mask only if
    // the mask was made again for 300 by 200.
    QVERIFY(menu.mask().contains(QPoint(280, 150)));
}

void TestPopupSurfaces::a_changed_look_restyles_in_full_data()
{
    QTest::addColumn<QString>("style_before");
    QTest::addColumn<QString>("accent_before");
    QTest::addColumn<QString>("style_after");
    QTest::addColumn<QString>("accent_after");
    QTest::addColumn<bool>("restyled");

    QTest::newRow("calm, new accent") << "calm"
                                      << ""
                                      << "calm"
                                      << "#1E90FF" << true;
    QTest::newRow("aurora, new accent") << "aurora"
                                        << ""
                                        << "aurora"
                                        << "#1E90FF" << true;
    // The one row where an input changes and nothing is restyled: clarity ignores the accent in
    // its popup colours, so the signature comes out the same as before.
    QTest::newRow("clarity, new accent") << "clarity"
                                         << ""
                                         << "clarity"
                                         << "#1E90FF" << false;
    QTest::newRow("calm to aurora") << "calm"
                                    << ""
                                    << "aurora"
                                    << "" << true;
    // The style's name is itself a field of the signature, so a change of style restyles in full
    // even if some colours should agree.
    QTest::newRow("aurora to clarity") << "aurora"
                                       << ""
                                       << "clarity"
                                       << "" << true;
    QTest::newRow("nothing changed") << "aurora"
                                     << "#1E90FF"
                                     << "aurora"
                                     << "#1E90FF" << false;
}

void TestPopupSurfaces::a_changed_look_restyles_in_full()
{
    QFETCH(QString, style_before);
    QFETCH(QString, accent_before);
    QFETCH(QString, style_after);
    QFETCH(QString, accent_after);
    QFETCH(bool, restyled);
    // Turns the table's empty text into "no accent", so that it does not reach the window as a
    // custom accent of "". The optional is spelled out because std::nullopt and QString have no
    // common type for the conditional.
    const auto accent = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    Main window;
    QMenu menu(&window);
    menu.resize(100, 60);
    set_appearance(window, QStringLiteral("light"), style_before, accent(accent_before));
    window.style_popup_menu(&menu);
    const QString marker = QStringLiteral("QMenu {color: #010203;}");
    // Planted after the first styling, which would have overwritten it. From here on, a sheet
    // other than the marker means the second call wrote one.
    menu.setStyleSheet(marker);

    set_appearance(window, QStringLiteral("light"), style_after, accent(accent_after));
    window.style_popup_menu(&menu);
    QCOMPARE(menu.styleSheet() != marker, restyled);
    if (restyled) {
        const PopupSurfaceColours colours = *window.popup_surface_colours();
        QVERIFY(menu.property(SIGNATURE).toString().startsWith(QStringLiteral("light|") + style_after + "|"));
        // The signature alone could be renewed without the sheet, so the highlight rule is looked
        // up in the sheet too. Passing both names to one arg() call fills %1 and %2 in a single
        // pass.
        QVERIFY(menu.styleSheet().contains(QStringLiteral("QMenu::item:selected {background: %1; color: %2;}")
                                               .arg(colours.selection.name(), colours.selected_text.name())));
    }
}

void TestPopupSurfaces::clips_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("clipped");
    // The limit is 2 px and holds for each side by itself: 2 by 50 and 50 by 2 get no clip, while
    // 3 by 3 is the smallest square that does.
    QTest::newRow("2 wide") << QSize(2, 50) << false;
    QTest::newRow("2 high") << QSize(50, 2) << false;
    QTest::newRow("3 by 3") << QSize(3, 3) << true;
    QTest::newRow("200 by 300") << QSize(200, 300) << true;
}

void TestPopupSurfaces::clips()
{
    QFETCH(QSize, size);
    QFETCH(bool, clipped);
    Main window;
    // The menu's radius is 9 px, the combo container's 8 px: a point between the two
    // curves, near the top-left corner, tells them apart.
    const QPoint between(2, 3);
    QMenu menu;
    QFrame container;
    // A one-pixel region set beforehand tells "left alone" from "cleared": with no earlier mask,
    // both would look empty.
    const QRegion earlier(0, 0, 1, 1);
    for (QWidget *popup : std::initializer_list<QWidget *>{&menu, &container}) {
        popup->resize(size);
        popup->setMask(earlier);
    }
    window.apply_popup_menu_mask(&menu);
    window.apply_combo_popup_container_mask(&container);
    window.apply_popup_menu_mask(nullptr);
    window.apply_combo_popup_container_mask(nullptr);
    // Popups that are too small keep the mask they had; it is not even removed. The early return
    // ends this row, since the checks below expect a new clip.
    if (!clipped) {
        QCOMPARE(menu.mask(), earlier);
        QCOMPARE(container.mask(), earlier);
        return;
    }
    for (QWidget *popup : std::initializer_list<QWidget *>{&menu, &container}) {
        const QRegion mask = popup->mask();
        QVERIFY(mask != earlier);
        QVERIFY(mask.contains(QPoint(size.width() / 2, size.height() / 2)));
        // The clip may come out smaller than the popup but must not reach beyond it, so the bounds
        // are upper limits and not exact sizes.
        QVERIFY(mask.boundingRect().width() <= size.width());
        QVERIFY(mask.boundingRect().height() <= size.height());
    }
    // At 3 by 3 the corner radius is larger than the popup itself, so which corner points remain
    // says little. The curve is therefore checked only at 200 by 300.
    if (size.width() > 20) {
        QVERIFY(!menu.mask().contains(QPoint(0, 0)));
        QVERIFY(!container.mask().contains(QPoint(0, 0)));
        // Measured from the centre of the corner curve, (2, 3) is 7 and 6 px away for the 9 px
        // radius, and 49 + 36 = 85 exceeds 81, so it is cut off. For the 8 px radius it is 6 and 5
        // px away, and 36 + 25 = 61 stays below 64, so it remains.
        QVERIFY(!menu.mask().contains(between));
        QVERIFY(container.mask().contains(between));
        QVERIFY(menu.mask().contains(QPoint(size.width() / 2, 0)));
    }
}

void TestPopupSurfaces::created_menus_are_styled_before_their_actions()
{
    Main window;
    QWidget parent;
    // The menu comes back styled but empty, and the caller adds the entries afterwards. Its size
    // is therefore not settled yet; popup_menu_position() measures it once the entries are in. The
    // given parent owns the menu.
    QMenu *menu = window.appearance_shared().create_popup_menu(&parent);
    QCOMPARE(menu->parent(), &parent);
    QVERIFY(menu->actions().isEmpty());
    QVERIFY(menu->property(SIGNATURE).isValid());
    QVERIFY(menu->styleSheet().startsWith(QStringLiteral("QMenu {")));
}

void TestPopupSurfaces::a_menu_that_fits_is_fixed_and_shifted_inside_the_screen()
{
    Main window;
    QMenu menu(&window);
    for (int row = 0; row < 4; ++row) {
        menu.addAction(QStringLiteral("Copy the selected rows %1").arg(row));
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Only 5 px are left to the right and below, so the menu cannot open here without being
    // shifted on both axes.
    const QPoint corner = area.bottomRight() - QPoint(5, 5);

    // Does more than work out a point: it also styles the menu, sizes it and renews its clip, as
    // the next checks show. It therefore has to be called after the last entry was added.
    const QPoint origin = window.popup_menu_position(&menu, corner);
    QVERIFY(menu.property(SIGNATURE).isValid());
    // Equal minimum and maximum sizes are what Qt means by a fixed size.
    QCOMPARE(menu.minimumSize(), menu.maximumSize());
    QCOMPARE(menu.size(), menu.minimumSize());
    // The default margin is 8 px, and the + 1 is there because right() and bottom() name the last
    // pixel inside the area. With an area from 0 to 799 and a menu 150 px wide, x is 799 - 150 - 8
    // + 1 = 642; the menu covers 642 to 791 and leaves the 8 pixels 792 to 799 free.
    QCOMPARE(origin, QPoint(area.right() - menu.width() - 8 + 1, area.bottom() - menu.height() - 8 + 1));
    QVERIFY(menu.mask().contains(QPoint(menu.width() / 2, menu.height() / 2)));

    // A point above and left of the area is moved to the limits; a wider margin counts.
    QCOMPARE(window.popup_menu_position(&menu, area.topLeft() - QPoint(40, 40), 20), area.topLeft() + QPoint(20, 20));
}

void TestPopupSurfaces::a_menu_fixed_large_shrinks_at_its_next_placement()
{
    Main window;
    QMenu menu(&window);
    menu.addAction(QStringLiteral("A long entry that makes the menu wide"));
    QList<QAction *> extra;
    for (int row = 0; row < 6; ++row) {
        extra << menu.addAction(QStringLiteral("Row %1").arg(row));
    }
    const QPoint point = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The first placement fixes the menu at its full height. The second must lift that limit
    // before it measures, or the menu would keep the room of the removed rows.
    window.popup_menu_position(&menu, point);
    const QSize large = menu.size();
    for (QAction *action : extra) {
        // removeAction() takes the entry off the menu without deleting it; the menu made these
        // actions and still owns them.
        menu.removeAction(action);
    }
    window.popup_menu_position(&menu, point);
    // The long entry stays and sets the width, so only the height may shrink.
    QCOMPARE(menu.width(), large.width());
    QVERIFY(menu.height() < large.height());
    QCOMPARE(menu.maximumSize(), menu.size());
}

void TestPopupSurfaces::a_menu_wider_than_the_screen_starts_at_the_margin()
{
    Main window;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMenu menu(&window);
    menu.addAction(QStringLiteral("An entry wider than the room the margins leave"));
    // Margins this wide leave a room of 100 px across.
    const int margin = area.width() / 2 - 50;
    const QPoint origin = window.popup_menu_position(&menu, area.center(), margin);
    // Makes sure the entry really is wider than the room; otherwise the checks below would test
    // the ordinary case.
    QVERIFY(menu.width() > 100);
    // A menu that does not fit is not fixed in width, unlike the one that fits.
    QVERIFY(menu.minimumWidth() != menu.maximumWidth());
    // The left limit wins over the right one. With an area from 0 to 799 the margin is 350, and a
    // menu 300 px wide would have to start at 799 - 300 - 350 + 1 = 150 to respect the right
    // margin, which is left of the left one, so it starts at 350.
    QCOMPARE(origin.x(), area.left() + margin);
}

void TestPopupSurfaces::a_dismissed_menu_runs_to_null()
{
    Main window;
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Remove"));
    // exec_popup_menu() blocks until the menu closes, so the key press has to be scheduled
    // beforehand; without it the call would wait forever. Naming the menu as context drops the
    // timer if the menu is gone first.
    QTimer::singleShot(50, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Escape); });
    QCOMPARE(window.appearance_shared().exec_popup_menu(&menu, QPoint(40, 40)), nullptr);
}

void TestPopupSurfaces::combo_list_and_its_container()
{
    Main window;
    set_appearance(window, QStringLiteral("dark"), QStringLiteral("calm"));
    QComboBox *combo = combo_of(window);
    window.style_combo_popup(combo);
    window.style_combo_popup(nullptr);

    QAbstractItemView *view = combo->view();
    QVERIFY(qobject_cast<CalmComboPopupDelegate *>(view->itemDelegate()) != nullptr);
    // The calm dark colours filled into the list's sheet. As with the menu, the text is compared
    // in full, spaces included.
    QCOMPARE(view->styleSheet(),
             QStringLiteral("QAbstractItemView {background-color: #20262d; color: #f7f8fa; border: 1px solid #46535f; "
                            "border-radius:8px; padding:4px; outline:none; selection-background-color: #44293a; "
                            "selection-color: #f7f8fa; font-size:12px; font-weight:400;}"
                            "QAbstractItemView::item {min-height:22px; padding:2px 8px; margin:1px 2px; border:none; "
                            "border-radius:5px;}"
                            "QAbstractItemView::item:selected {background: #44293a; color: #f7f8fa;}"
                            "QAbstractItemView::item:focus {border:none; outline:none;}"));
    // The list never names the muted colour.
    QVERIFY(!view->styleSheet().contains(QStringLiteral("#91a0ad")));

    // Asking for the view makes Qt build the popup frame around it, and window() then returns that
    // frame. This is the usual case; a list without such a frame has its own test below.
    QWidget *container = view->window();
    QVERIFY(container != &window && container != view);
    // The sheet below selects the frame by this name, so the name and the "#" selector have to
    // change together or the rule stops matching.
    QCOMPARE(container->objectName(), QStringLiteral("veldranComboPopupContainer"));
    QCOMPARE(container->styleSheet(),
             QStringLiteral("QFrame#veldranComboPopupContainer {background:transparent; "
                            "background-color:transparent; border:none; padding:0; margin:0;}"));
    QVERIFY(container->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(container->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(container->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(container->testAttribute(Qt::WA_NoSystemBackground));
    QVERIFY(!container->autoFillBackground());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The frame must be transparent in both roles, or a square background could show behind
        // the rounded corners of the list.
        QCOMPARE(container->palette().color(group, QPalette::Window).alpha(), 0);
        QCOMPARE(container->palette().color(group, QPalette::Base).alpha(), 0);
    }
    auto *frame = qobject_cast<QFrame *>(container);
    QVERIFY(frame != nullptr);
    QCOMPARE(frame->frameShape(), QFrame::NoFrame);
    QCOMPARE(frame->lineWidth(), 0);
    QCOMPARE(frame->contentsMargins(), QMargins());
    QVERIFY(container->layout() != nullptr);
    // Any margin or spacing left in the layout would open a gap between the frame's clip and the
    // list that draws the card.
    QCOMPARE(container->layout()->contentsMargins(), QMargins());
    QCOMPARE(container->layout()->spacing(), 0);
}

void TestPopupSurfaces::one_delegate_per_combo_box_and_it_comes_back()
{
    Main window;
    QComboBox *combo = combo_of(window);
    window.style_combo_popup(combo);
    QAbstractItemView *view = combo->view();
    QAbstractItemDelegate *first = view->itemDelegate();
    window.style_combo_popup(combo);
    // The same pointer means the second styling reused the delegate. The child count below adds
    // that no further one was made and left on the view.
    QCOMPARE(view->itemDelegate(), first);
    QCOMPARE(view->findChildren<CalmComboPopupDelegate *>().size(), 1);

    // The view does not own a delegate it is given. This local one dies before the window does, by
    // which time the styling has put the first delegate back.
    QStyledItemDelegate other;
    view->setItemDelegate(&other);
    window.style_combo_popup(combo);
    QCOMPARE(view->itemDelegate(), first);
    QCOMPARE(view->findChildren<CalmComboPopupDelegate *>().size(), 1);
}

void TestPopupSurfaces::styling_an_open_combo_list_keeps_it_open()
{
    Main window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QComboBox *combo = combo_of(window);
    combo->show();
    window.style_combo_popup(combo);
    combo->showPopup();
    QWidget *container = combo->view()->window();
    QTRY_VERIFY(container->isVisible());
    // Taken after the first styling and while the list is open, so the comparison below concerns
    // the second styling alone.
    const Qt::WindowFlags flags = container->windowFlags();

    // Changing the flags of a shown window would hide it.
    window.style_combo_popup(combo);
    QCOMPARE(container->windowFlags(), flags);
    QVERIFY(container->isVisible());
    combo->hidePopup();
}

// The save dialog of an export, opened over the window: its file type list is the toolkit's
// own, and shows every filter it was given.
void TestPopupSurfaces::a_file_dialogs_list_shows_all_its_rows()
{
    Main window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QFileDialog dialog(&window, QStringLiteral("Export CSV"));
    // A native dialog has no Qt widgets inside, so the search for the combo box below would find
    // nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("CSV Files (*.csv);;All Files (*)"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The object name comes from Qt's own dialog, not from this program, so the result is checked
    // before use.
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types != nullptr);
    // The filter text holds two entries separated by ";;".
    QCOMPARE(types->count(), 2);
    types->showPopup();
    QAbstractItemView *list = types->view();
    QTRY_VERIFY(list->isVisible());
    // Lets work that was queued when the list opened run before the rows are measured.
    QCoreApplication::processEvents();
    // The window's own delegate must not be on this list, although the dialog is a child of the
    // window.
    QVERIFY(qobject_cast<CalmComboPopupDelegate *>(list->itemDelegate()) == nullptr);
    for (int row = 0; row < types->count(); ++row) {
        const QRect shown = list->visualRect(list->model()->index(row, 0));
        // Each row has to lie fully inside the viewport without scrolling. bottom() is the last
        // pixel of the row, so it must be strictly less than the height.
        QVERIFY2(shown.top() >= 0 && shown.bottom() < list->viewport()->height(), qPrintable(types->itemText(row)));
    }
    types->hidePopup();
}

void TestPopupSurfaces::a_list_without_a_container_of_its_own()
{
    Main window;
    QComboBox *combo = combo_of(window);
    auto *view = new QListView;
    combo->setView(view);
    // Moves the list out of the combo's popup frame, so that its window() is the main window.
    // Styling that window as a popup container would rename it, make it translucent and clip it.
    view->setParent(window.centralwidget);
    QCOMPARE(view->window(), &window);
    const QString name = window.objectName();
    const QString sheet = window.styleSheet();
    const Qt::WindowFlags flags = window.windowFlags();
    const bool translucent = window.testAttribute(Qt::WA_TranslucentBackground);
    const QRegion mask = window.mask();

    // Must style the list itself but stop short of its window; the values saved above are compared
    // to prove it.
    window.style_combo_popup(combo);
    QVERIFY(qobject_cast<CalmComboPopupDelegate *>(view->itemDelegate()) != nullptr);
    QVERIFY(view->styleSheet().startsWith(QStringLiteral("QAbstractItemView {")));
    QCOMPARE(window.objectName(), name);
    QCOMPARE(window.styleSheet(), sheet);
    QCOMPARE(window.windowFlags(), flags);
    QCOMPARE(window.testAttribute(Qt::WA_TranslucentBackground), translucent);
    QCOMPARE(window.mask(), mask);
    // The combo box still refers to the list that was moved away, so it gets a fresh one before
    // everything is torn down.
    combo->setView(new QListView);
}

void TestPopupSurfaces::the_deferred_clip_follows_growth_and_skips_a_deleted_container()
{
    Main window;
    QComboBox *combo = combo_of(window);
    QWidget *container = combo->view()->window();
    // A height of 2 px is within the limit at which no clip is set, so the immediate attempt
    // leaves the mask empty and the later one has to do the work.
    container->resize(120, 2);
    window.style_combo_popup(combo);
    QVERIFY(container->mask().isEmpty());
    container->resize(120, 90);
    // QTRY_VERIFY runs the event loop, which gives the deferred clip its turn. It has to use the
    // size of that moment, 120 by 90, and not the one at the time of styling.
    QTRY_VERIFY(!container->mask().isEmpty());
    QVERIFY(container->mask().contains(QPoint(60, 45)));

    // The deferred clip of a container gone by then does nothing.
    QComboBox *doomed = combo_of(window);
    window.style_combo_popup(doomed);
    // Deleted before control returns to the event loop, so the clip queued by the styling is still
    // pending when its container disappears. The wait then gives it time to run; passing means
    // nothing crashed.
    delete doomed;
    QTest::qWait(20);
}

void TestPopupSurfaces::open_popups_follow_a_change_of_mode()
{
    Main window;
    set_appearance(window, QStringLiteral("light"), QStringLiteral("calm"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu *open_menu = window.appearance_shared().create_popup_menu(&window);
    open_menu->addAction(QStringLiteral("Copy"));
    QMenu *closed_menu = window.appearance_shared().create_popup_menu(&window);
    closed_menu->addAction(QStringLiteral("Paste"));
    QComboBox *open_combo = combo_of(window);
    QComboBox *closed_combo = combo_of(window);
    open_combo->show();
    window.style_combo_popup(open_combo);
    // This combo box is styled but not opened, and serves as the counterpart to the open one, as
    // closed_menu does for the menu.
    window.style_combo_popup(closed_combo);
    open_menu->popup(window.mapToGlobal(QPoint(20, 20)));
    open_combo->showPopup();
    QTRY_VERIFY(open_menu->isVisible());
    QTRY_VERIFY(open_combo->view()->isVisible());

    // Only stores the new mode. The popups keep their light look until the refresh in the next
    // step.
    set_appearance(window, QStringLiteral("dark"), QStringLiteral("calm"));
    window.appearance_part().style_popup_surfaces();

    QVERIFY(open_menu->property(SIGNATURE).toString().startsWith(QStringLiteral("dark|")));
    // Closed popups are passed over by the refresh and keep the light look for now, so code must
    // not take a hidden popup's signature as the current look.
    QVERIFY(closed_menu->property(SIGNATURE).toString().startsWith(QStringLiteral("light|")));
    QVERIFY(open_combo->view()->styleSheet().contains(QStringLiteral("background-color: #20262d")));
    QVERIFY(closed_combo->view()->styleSheet().contains(QStringLiteral("background-color: #ffffff")));
    open_combo->hidePopup();
    open_menu->hide();
}

void TestPopupSurfaces::menus_and_combo_lists_of_the_window_are_styled_when_shown()
{
    Main window;
    // Nothing below styles a popup directly, so the filter has to exist before the first one is
    // shown.
    QVERIFY(window.services_part().services_area().veldran_tooltip_filter() != nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Neither was styled by its maker: the application-wide filter does it on show.
    auto *menu = new QMenu(&window);
    menu->addAction(QStringLiteral("Copy"));
    QComboBox *combo = combo_of(window);
    combo->show();
    menu->popup(window.mapToGlobal(QPoint(30, 30)));
    QTRY_VERIFY(menu->isVisible());
    // The menu was made with plain new and opened with popup(), so neither create_popup_menu() nor
    // popup_menu_position() can have left this signature.
    QVERIFY(menu->property(SIGNATURE).isValid());
    QVERIFY(!menu->mask().isEmpty());
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->view()->window()->objectName(), QStringLiteral("veldranComboPopupContainer"));
    QVERIFY(qobject_cast<CalmComboPopupDelegate *>(combo->view()->itemDelegate()) != nullptr);
    combo->hidePopup();
    menu->hide();
}

void TestPopupSurfaces::tooltip_palette_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("style");
    for (const char *style : {"calm", "aurora", "clarity"}) {
        for (const char *mode : {"light", "dark"}) {
            // The row is named style first, but the values follow the columns, which are mode and
            // then style. Both are text, so a swap would compile and go unnoticed.
            QTest::addRow("%s %s", style, mode) << mode << style;
        }
    }
}

void TestPopupSurfaces::tooltip_palette()
{
    QFETCH(QString, mode);
    QFETCH(QString, style);
    Main window;
    QPalette start = QToolTip::palette();
    const QColor kept(QStringLiteral("#123456"));
    // Highlight is a role the tooltip styling does not set. An odd colour planted there shows
    // whether the styling adjusts the current palette or replaces it with a new one. Without a
    // group, setColor() sets it for all groups.
    start.setColor(QPalette::Highlight, kept);
    QToolTip::setPalette(start);

    set_appearance(window, mode, style);
    window.apply_tooltip_appearance();
    const QPalette once = QToolTip::palette();
    // A second call with nothing changed must leave the palette as it is.
    window.apply_tooltip_appearance();
    QCOMPARE(QToolTip::palette(), once);

    const veldran::appearance::SurfaceRoles roles = window.appearance_surface_roles(mode == QLatin1String("light"));
    // Tooltips take their background from the field role, whereas popup menus use the card role.
    // The general roles such as Window and Base are set next to the tooltip ones.
    const std::pair<QPalette::ColorRole, QString> expected[] = {
        {QPalette::ToolTipBase, roles.field}, {QPalette::ToolTipText, roles.ink}, {QPalette::Window, roles.field},
        {QPalette::WindowText, roles.ink},    {QPalette::Base, roles.field},      {QPalette::Text, roles.ink},
        {QPalette::Mid, roles.border},
    };
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto &[role, colour] : expected) {
            QCOMPARE(once.color(group, role), QColor(colour));
        }
        QCOMPARE(once.color(group, QPalette::Highlight), kept);
    }
}

void TestPopupSurfaces::screenshots_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("style");
    // Pictures are taken for calm and aurora only, which makes four rows.
    for (const char *style : {"calm", "aurora"}) {
        for (const char *mode : {"light", "dark"}) {
            QTest::addRow("%s %s", style, mode) << mode << style;
        }
    }
}

void TestPopupSurfaces::screenshots()
{
    QFETCH(QString, mode);
    QFETCH(QString, style);
    // Gives for example "calm-light.png", so each row writes its own three files and does not
    // overwrite those of another.
    const QString suffix = QStringLiteral("%1-%2.png").arg(style, mode);
    Main window;
    set_appearance(window, mode, style);
    window.services_shared().style_transient_notification();
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const PopupSurfaceColours colours = *window.popup_surface_colours();

    // A menu with its second entry highlighted: a card with transparent corners.
    QMenu *menu = window.appearance_shared().create_popup_menu(&window);
    menu->addAction(QStringLiteral("Copy the selected rows"));
    QAction *highlighted = menu->addAction(QStringLiteral("Add to the Clipboard"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Remove"))->setEnabled(false);
    // The position is worked out first, because that call also fixes the menu's size and clip;
    // popup() then opens it at the corrected point.
    menu->popup(window.popup_menu_position(menu, window.mapToGlobal(QPoint(40, 40))));
    QTRY_VERIFY(menu->isVisible());
    // Set once the menu is visible, so that opening it cannot reset the highlighted entry.
    menu->setActiveAction(highlighted);
    const QImage menu_image = menu->grab().toImage();
    QVERIFY(menu_image.save(veldran::test::screenshot_path(QStringLiteral("popup-menu-") + suffix)));
    // The outermost corner pixel lies outside the rounded card and has to be fully transparent,
    // not merely the colour of what is behind it.
    QCOMPARE(menu_image.pixelColor(0, 0).alpha(), 0);
    // Inside the outline, in the card's padding.
    QCOMPARE(menu_image.pixelColor(3, menu_image.height() / 2), colours.card);
    // At 6 px from the entry's left edge the point is past the 2 px margin and still before the
    // text, which the 10 px padding keeps away. Taking the middle of the height avoids the entry's
    // rounded corners, so the pixel is pure highlight.
    QCOMPARE(menu_image.pixelColor(menu->actionGeometry(highlighted).left() + 6,
                                   menu->actionGeometry(highlighted).center().y()),
             colours.selection);
    menu->hide();

    // The combo list with its second entry highlighted.
    QComboBox *combo = combo_of(window);
    combo->setGeometry(40, 40, 200, 28);
    combo->show();
    window.style_combo_popup(combo);
    combo->showPopup();
    QWidget *container = combo->view()->window();
    QTRY_VERIFY(container->isVisible());
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    // Gives the list a moment to take in the new current row before it is painted into the image.
    QTest::qWait(10);
    const QImage list_image = container->grab().toImage();
    QVERIFY(list_image.save(veldran::test::screenshot_path(QStringLiteral("combo-list-") + suffix)));
    QCOMPARE(list_image.pixelColor(0, 0).alpha(), 0);
    const QRect item = combo->view()->visualRect(combo->model()->index(1, 0));
    // visualRect() is in viewport coordinates while the image covers the whole container, so the
    // point has to be mapped. The 6 px again fall between the item's margin and its text.
    const QPoint inside = combo->view()->viewport()->mapTo(container, QPoint(item.left() + 6, item.center().y()));
    QCOMPARE(list_image.pixelColor(inside), colours.selection);
    combo->hidePopup();
    // Takes the combo box out of the window so that it does not appear in the toast's picture.
    combo->hide();

    // A toast resting 14 px above the lower edge of the central area.
    window.show_toast(QStringLiteral("Saved to results.xlsx"));
    QTRY_VERIFY(window.services_part().services_area().toast().notification_lane->isVisible());
    // The lane is visible before it has reached its resting place, so the position is measured
    // after a pause.
    QTest::qWait(200);
    // bottom() is the last pixel row of the lane, hence the extra - 1: with a central area 500 px
    // high and a bottom of 485, the gap is 500 - 485 - 1 = 14.
    QCOMPARE(window.centralwidget->height() -
                 window.services_part().services_area().toast().notification_lane->geometry().bottom() - 1,
             14);
    QVERIFY(window.grab().save(veldran::test::screenshot_path(QStringLiteral("toast-") + suffix)));
}

// Supplies main() with a QApplication, which exists before initTestCase() runs. The moc output has
// to be included at the end because a class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(TestPopupSurfaces)
#include "test_popup_surfaces.moc"
