// Popup menus and combo-box lists drawn as rounded cards in the window's style, mode and
// accent: frameless, shadowless, on translucent windows clipped to the card's outline, and
// placed inside one screen. X11 ignores the shadow hint, and without a compositor the
// translucent corners would be black: the clip alone gives the rounded shape there.

#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"

#include "appearance/colour_blending.h"
#include "widgets/calm_combo_popup_delegate.h"
#include "window/common/window_placement.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>

Q_DECLARE_METATYPE(QPointer<CalmComboPopupDelegate>)

namespace {

const int MENU_RADIUS = 9;
const int COMBO_LIST_RADIUS = 8;
// Below this width or height a popup keeps whatever clip it has.
const int SMALLEST_CLIPPED_SIDE = 3;
const int QT_LARGEST_SIZE = 16777215;
const char SIGNATURE_PROPERTY[] = "veldranPopupStyleSignature";
const char COMPLETE_MENU_PROPERTY[] = "veldranCompleteMenu";
const char DELEGATE_PROPERTY[] = "_calm_popup_delegate";
const QString CONTAINER_NAME = QStringLiteral("veldranComboPopupContainer");

// Frameless and shadowless. Changing a shown window's flags re-creates it hidden, so a
// popup first styled while it opens keeps the flags it has; X11 draws popups without frame
// or shadow anyway.
void add_popup_window_hints(QWidget *popup)
{
    for (const Qt::WindowType hint : {Qt::NoDropShadowWindowHint, Qt::FramelessWindowHint}) {
        if (!popup->windowFlags().testFlag(hint) && !popup->isVisible()) {
            popup->setWindowFlag(hint, true);
        }
    }
}

// The clip of a popup: its rectangle, right and bottom edges half a pixel in, rounded.
void apply_rounded_mask(QWidget *popup, qreal radius)
{
    if (popup == nullptr || popup->width() < SMALLEST_CLIPPED_SIDE || popup->height() < SMALLEST_CLIPPED_SIDE) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(popup->rect()).adjusted(0, 0, -0.5, -0.5), radius, radius);
    popup->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QString menu_style_sheet(const PopupSurfaceColours &colours)
{
    return QStringLiteral("QMenu {background-color: %1; color: %2; border: 1px solid %4; border-radius:9px; "
                          "padding:5px; font-size:12px; font-weight:400;}"
                          "QMenu::item {background:transparent; color: %2; border:none; border-radius:5px; "
                          "padding:5px 26px 5px 10px; margin:1px 2px;}"
                          "QMenu::item:selected {background: %5; color: %6;}"
                          "QMenu::item:disabled {color: %3;}"
                          "QMenu::separator {height:1px; background: %4; margin:5px 8px;}"
                          "QMenu::indicator {width:14px; height:14px;}")
        .arg(colours.card.name(), colours.ink.name(), colours.muted.name(), colours.border.name(),
             colours.selection.name(), colours.selected_text.name());
}

QString combo_list_style_sheet(const PopupSurfaceColours &colours)
{
    return QStringLiteral("QAbstractItemView {background-color: %1; color: %2; border: 1px solid %3; "
                          "border-radius:8px; padding:4px; outline:none; selection-background-color: %4; "
                          "selection-color: %5; font-size:12px; font-weight:400;}"
                          "QAbstractItemView::item {min-height:22px; padding:2px 8px; margin:1px 2px; border:none; "
                          "border-radius:5px;}"
                          "QAbstractItemView::item:selected {background: %4; color: %5;}"
                          "QAbstractItemView::item:focus {border:none; outline:none;}")
        .arg(colours.card.name(), colours.ink.name(), colours.border.name(), colours.selection.name(),
             colours.selected_text.name());
}

const QString COMBO_CONTAINER_STYLE_SHEET =
    QStringLiteral("QFrame#veldranComboPopupContainer {background:transparent; background-color:transparent; "
                   "border:none; padding:0; margin:0;}");

}  // namespace

std::optional<PopupSurfaceColours> Main::popup_surface_colours() const
{
    const bool light = effective_appearance_mode() == QLatin1String("light");
    PopupSurfaceColours colours;
    if (appearance_part().is_aurora() || appearance_shared().is_clarity()) {
        const veldran::appearance::SurfaceRoles roles = appearance_surface_roles(light);
        colours.card = QColor(roles.card);
        colours.ink = QColor(roles.ink);
        colours.muted = QColor(roles.muted);
        colours.border = QColor(roles.border);
    } else if (light) {
        colours.card = QColor(QStringLiteral("#FFFFFF"));
        colours.ink = QColor(QStringLiteral("#242933"));
        colours.muted = QColor(QStringLiteral("#5C6470"));
        colours.border = QColor(QStringLiteral("#D7DCE4"));
    } else {
        colours.card = QColor(QStringLiteral("#20262D"));
        colours.ink = QColor(QStringLiteral("#F7F8FA"));
        colours.muted = QColor(QStringLiteral("#91A0AD"));
        colours.border = QColor(QStringLiteral("#46535F"));
    }
    // The accent roles are read afresh: nothing is kept between calls.
    const veldran::appearance::AccentColors accent = accent_colors();
    colours.selection = veldran::appearance::blend_colors(colours.card, accent.base, light ? 0.14 : 0.24);
    colours.selected_text = light ? accent.deep_text : QColor(QStringLiteral("#F7F8FA"));
    return colours;
}

void Main::style_popup_menu(QMenu *menu)
{
    if (menu == nullptr) {
        return;
    }
    const PopupSurfaceColours colours = *popup_surface_colours();
    const QStringList fields{
        effective_appearance_mode() == QLatin1String("light") ? QStringLiteral("light") : QStringLiteral("dark"),
        appearance_shared().appearance.visual_style.isEmpty() ? QStringLiteral("calm")
                                                              : appearance_shared().appearance.visual_style,
        colours.card.name(),
        colours.ink.name(),
        colours.muted.name(),
        colours.border.name(),
        colours.selection.name(),
        colours.selected_text.name(),
        menu->property(COMPLETE_MENU_PROPERTY).toBool() ? QStringLiteral("complete") : QStringLiteral("scrollable"),
    };
    const QString signature = fields.join(QLatin1Char('|'));
    const QVariant applied = menu->property(SIGNATURE_PROPERTY);
    if (applied.isValid() && applied.toString() == signature) {
        // Shown again with nothing changed: only the clip follows the present size.
        apply_popup_menu_mask(menu);
        return;
    }
    add_popup_window_hints(menu);
    menu->setAttribute(Qt::WA_TranslucentBackground, true);
    menu->setAttribute(Qt::WA_NoSystemBackground, true);
    menu->setAutoFillBackground(false);
    QPalette palette = menu->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    menu->setPalette(palette);
    menu->setStyleSheet(menu_style_sheet(colours));
    menu->setProperty(SIGNATURE_PROPERTY, signature);
    apply_popup_menu_mask(menu);
}

void Main::apply_popup_menu_mask(QMenu *menu) { apply_rounded_mask(menu, MENU_RADIUS); }

void Main::renew_popup_menu_mask(QMenu *menu) { apply_popup_menu_mask(menu); }

QMenu *Main::AppearanceShared::create_popup_menu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    _window.style_popup_menu(menu);
    return menu;
}

QPoint Main::popup_menu_position(QMenu *menu, const QPoint &requested_position, int margin)
{
    style_popup_menu(menu);
    // A size fixed by an earlier placement is lifted, so a menu whose actions changed fits
    // its contents again.
    menu->setMinimumSize(0, 0);
    menu->setMaximumSize(QT_LARGEST_SIZE, QT_LARGEST_SIZE);
    menu->ensurePolished();
    if (QLayout *layout = menu->layout()) {
        layout->invalidate();
        layout->activate();
    }
    menu->adjustSize();
    const QSize wanted = menu->sizeHint().expandedTo(menu->minimumSizeHint());

    const QScreen *screen = QGuiApplication::screenAt(requested_position);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), wanted);
    const QSize usable = veldran::window::usable_popup_size(area, margin);
    if (wanted.width() <= usable.width() && wanted.height() <= usable.height()) {
        menu->setFixedSize(wanted);
        menu->resize(wanted);
    }
    apply_popup_menu_mask(menu);
    return veldran::window::popup_origin(menu->size(), requested_position, area, margin);
}

QAction *Main::AppearanceShared::exec_popup_menu(QMenu *menu, const QPoint &requested_position)
{
    return menu->exec(_window.popup_menu_position(menu, requested_position));
}

void Main::style_combo_popup(QComboBox *combo)
{
    if (combo == nullptr) {
        return;
    }
    const PopupSurfaceColours colours = *popup_surface_colours();
    QAbstractItemView *view = combo->view();
    // One delegate per combo box, made on its first styling; the view owns it.
    auto delegate = combo->property(DELEGATE_PROPERTY).value<QPointer<CalmComboPopupDelegate>>();
    if (delegate.isNull()) {
        delegate = new CalmComboPopupDelegate(view);
        combo->setProperty(DELEGATE_PROPERTY, QVariant::fromValue(delegate));
    }
    if (view->itemDelegate() != delegate.data()) {
        view->setItemDelegate(delegate);
    }
    view->setStyleSheet(combo_list_style_sheet(colours));

    QWidget *container = view->window();
    if (container == this || container == view) {
        return;
    }
    add_popup_window_hints(container);
    container->setAttribute(Qt::WA_TranslucentBackground, true);
    container->setAttribute(Qt::WA_NoSystemBackground, true);
    container->setAutoFillBackground(false);
    QPalette palette = container->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    container->setPalette(palette);
    if (auto *frame = qobject_cast<QFrame *>(container)) {
        frame->setFrameShape(QFrame::NoFrame);
        frame->setLineWidth(0);
        frame->setContentsMargins(0, 0, 0, 0);
    }
    if (QLayout *layout = container->layout()) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    container->setObjectName(CONTAINER_NAME);
    container->setStyleSheet(COMBO_CONTAINER_STYLE_SHEET);

    apply_combo_popup_container_mask(container);
    // Once more on the next turn, when the container has its final size; a container gone
    // by then is skipped.
    const QPointer<QWidget> guarded(container);
    QTimer::singleShot(0, this, [this, guarded] { apply_combo_popup_container_mask(guarded.data()); });
}

void Main::apply_combo_popup_container_mask(QWidget *container) { apply_rounded_mask(container, COMBO_LIST_RADIUS); }

void Main::renew_combo_popup_container_mask(QWidget *container) { apply_combo_popup_container_mask(container); }

void Main::AppearancePart::style_popup_surfaces()
{
    // Only what is open now; closed popups take the new look when they next open.
    for (QMenu *menu : _window.findChildren<QMenu *>()) {
        if (menu->isVisible()) {
            _window.style_popup_menu(menu);
        }
    }
    for (QComboBox *combo : _window.findChildren<QComboBox *>()) {
        // Asking a combo box for its view would build a list that never opened.
        const auto *list = combo->findChild<QAbstractItemView *>();
        if (list != nullptr && list == combo->view() && list->isVisible()) {
            _window.style_combo_popup(combo);
        }
    }
}
