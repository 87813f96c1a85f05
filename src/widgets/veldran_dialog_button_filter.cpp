/*
 * Gives dialog push buttons one look per role and keeps a single helper object, owned by the
 * application, that holds their shared Fusion style. Styling a button settles its visible text
 * first, because both its role and its width are worked out from that text. The size, style,
 * palette and style sheet follow, coloured from the owner's current surfaces and accent. The
 * chosen role is written back to the button as a property, which the next styling reads before
 * anything else. The helper has to be installed after the application object exists, and looking
 * it up before then gives null.
 */
#include "widgets/veldran_dialog_button_filter.h"

#include "appearance/colour_blending.h"
#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "shell/shell_owner.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

// Installation and lookup both use this name, so the helper is found again only while the two
// agree.
const QString FILTER_OBJECT_NAME = QStringLiteral("_veldran_dialog_button_filter");

bool is_role(const QString &role)
{
    return role == QLatin1String("primary") || role == QLatin1String("secondary") ||
           role == QLatin1String("destructive");
}

// A property that holds a value; Python's "is not None" on a dynamic property.
bool has_value(const QVariant &value) { return value.isValid() && !value.isNull(); }

// Filled by position in role_colours, so reordering the fields would silently swap colours there.
struct RoleColours {
    QColor background;
    QColor hover_background;
    QColor pressed_background;
    QColor text;
    QColor hover_text;
    QColor pressed_text;
    QColor border;
    QColor focus_border;
};

// A role other than primary or destructive gets the secondary colours. `dark` matters only to the
// destructive red, since the other colours arrive already chosen in `surface` and `accent`.
RoleColours role_colours(const QString &role, bool dark, const veldran::appearance::SurfaceRoles &surface,
                         const AccentColors &accent)
{
    using veldran::appearance::legible_on;
    using veldran::appearance::TEXT_CONTRAST_MINIMUM;
    const QColor white(QStringLiteral("#FFFFFF"));
    if (role == QLatin1String("primary")) {
        // The ink each fill's own role names: white on dark Clarity's light blue read 1.9:1.
        return {accent.base,     accent.hover,      accent.pressed,          accent.on_base,
                accent.on_hover, accent.on_pressed, accent.base.darker(112), white};
    }
    if (role == QLatin1String("destructive")) {
        // Each red as deep as its white label needs: the light look's read 4.2:1. The white
        // label is drawn whole on it, so the least contrast of text is enough.
        const QColor red(dark ? QStringLiteral("#C94C4C") : QStringLiteral("#D94B4B"));
        const auto under_white = [&white](const QColor &fill) {
            return legible_on(fill, {white}, TEXT_CONTRAST_MINIMUM);
        };
        // Hover and pressed start from the plain red and are each adjusted on their own. In the
        // light look the red's value of 217 rises to about 243 for hover and drops to about 187
        // for pressed before under_white sees it. The border is taken from the unadjusted red.
        return {under_white(red),
                under_white(red.lighter(112)),
                under_white(red.darker(116)),
                white,
                white,
                white,
                red.darker(112),
                white};
    }
    const QColor ink(surface.ink);
    return {QColor(surface.group),
            QColor(surface.header),
            QColor(surface.field),
            ink,
            ink,
            ink,
            QColor(surface.border),
            accent.base};
}

}  // namespace

VeldranDialogButtonFilter::VeldranDialogButtonFilter(QObject *parent) : QObject(parent)
{
    // The factory gives null when the style is unavailable, and buttons then keep the style they
    // have. QWidget::setStyle takes no ownership, so the filter is made the parent to keep the
    // style alive for all its buttons.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        style->setParent(this);
        _dialog_button_style = style;
    }
}

// Drops mnemonic markers and turns each doubled "&" into one: "&Save && Exit" becomes "Save &
// Exit". A lone "&" at the end disappears too.
QString VeldranDialogButtonFilter::visible_button_text(const QString &text)
{
    QString visible;
    visible.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            visible += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            visible += QLatin1Char('&');
            ++i;
        }
    }
    return visible;
}

QString VeldranDialogButtonFilter::_dialog_button_role(const QPushButton *button, const QString &visible_text,
                                                       const QPushButton *default_button)
{
    const QVariant explicit_role = button->property("veldranDialogRole");
    if (explicit_role.type() == QVariant::String && is_role(explicit_role.toString())) {
        return explicit_role.toString();
    }
    // Checked before the default button, so a default "Cancel" stays secondary. Stripping and case
    // folding let " CANCEL " match as well.
    const std::u32string folded = veldran::unicode::casefold(veldran::code_points_of(veldran::py::strip(visible_text)));
    if (folded == U"cancel" || folded == U"close" || folded == U"no") {
        return QStringLiteral("secondary");
    }
    if ((default_button != nullptr && button == default_button) || button->isDefault()) {
        return QStringLiteral("primary");
    }
    return QStringLiteral("secondary");
}

// Does nothing when the button or owner is null. Without a veldranMnemonicButtonText property a
// button loses its mnemonic: "&Save" becomes "Save". Styling it again leaves the text alone, since
// "Save && Exit" is reduced to "Save & Exit" and doubled back.
void VeldranDialogButtonFilter::style_dialog_button(QPushButton *button, ShellOwner *owner, QPushButton *default_button)
{
    if (button == nullptr || owner == nullptr) {
        return;
    }
    const QVariant plain_text = button->property("veldranPlainButtonText");
    const QVariant mnemonic_text = button->property("veldranMnemonicButtonText");
    const QString visible_text = has_value(plain_text) ? plain_text.toString() : visible_button_text(button->text());
    const QString role = _dialog_button_role(button, visible_text, default_button);

    // The doubled "&" shows one literal ampersand and gives the button no mnemonic.
    button->setText(has_value(mnemonic_text) ? mnemonic_text.toString()
                                             : QString(visible_text).replace(QLatin1Char('&'), QStringLiteral("&&")));

    // Measured on the visible text, so a doubled "&" counts as the single character that is drawn.
    const int text_width = button->fontMetrics().horizontalAdvance(visible_text);
    const int icon_width = button->icon().isNull() ? 0 : button->iconSize().width() + 6;
    const int width = std::max(BUTTON_MINIMUM_WIDTH, text_width + icon_width + BUTTON_HORIZONTAL_ROOM);
    button->setFixedSize(width, BUTTON_HEIGHT);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    const bool dark = owner->effective_appearance_mode() == QLatin1String("dark");
    if (!_dialog_button_style.isNull()) {
        button->setStyle(_dialog_button_style);
    }

    const veldran::appearance::SurfaceRoles surface = owner->appearance_surface_roles(!dark);
    QPalette palette = button->palette();
    const QColor ink(surface.ink);
    const QColor muted(surface.muted);
    // Active and inactive windows share the same ink, so labels do not change when the window
    // loses focus; disabled text is set to the muted colour below.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole colour_role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text,
                                                      QPalette::HighlightedText, QPalette::BrightText}) {
            palette.setColor(group, colour_role, ink);
        }
    }
    for (const QPalette::ColorRole colour_role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Disabled, colour_role, muted);
    }
    button->setPalette(palette);

    const RoleColours colours = role_colours(role, dark, surface, owner->accent_colors());
    // Stored under the property _dialog_button_role checks first, so later stylings keep this role
    // even if the text or the default button has changed.
    button->setProperty("veldranDialogRole", role);
    // The focus border needs the keyboardFocus property to be "true" as well as focus, and because
    // the size is fixed its extra pixel comes out of the inside. The disabled rule stands after
    // hover and pressed, which are equally specific, so it wins over them. Colours are written as
    // #RRGGBB, which carries no alpha.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 5px; "
                       "font-weight: 400; padding: 0px; }\n"
                       "QPushButton:hover { background-color: %4; color: %5; border-color: %3; }\n"
                       "QPushButton:pressed { background-color: %6; color: %7; border-color: %3; }\n"
                       "QPushButton[keyboardFocus=\"true\"]:focus { border: 2px solid %8; }\n"
                       "QPushButton:disabled { background-color: %9; color: %10; border-color: %11; }")
            .arg(colours.background.name(), colours.text.name(), colours.border.name(), colours.hover_background.name(),
                 colours.hover_text.name(), colours.pressed_background.name(), colours.pressed_text.name(),
                 colours.focus_border.name(), QColor(surface.group).name(), muted.name(),
                 QColor(surface.border).name()));
}

// Calling it again is harmless: an installed filter is found by name and kept. The application is
// the parent and deletes the filter with itself.
void install_veldran_dialog_button_filter()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || veldran_dialog_button_filter() != nullptr) {
        return;
    }
    auto *filter = new VeldranDialogButtonFilter(application);
    filter->setObjectName(FILTER_OBJECT_NAME);
}

VeldranDialogButtonFilter *veldran_dialog_button_filter()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr) {
        return nullptr;
    }
    // Searches only the application's direct children, which is where installation puts the
    // filter; null until then.
    return application->findChild<VeldranDialogButtonFilter *>(FILTER_OBJECT_NAME, Qt::FindDirectChildrenOnly);
}
