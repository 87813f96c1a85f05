// Semantic icons: thin line symbols on a soft tile, in colours for light or dark mode.

#include "widgets/veldran_popup_window.h"

#include "base/python_number.h"
#include "shell/shell_owner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// One row of the colour table; the "#RRGGBB" texts become QColor only in semantic_icon_colours.
struct SemanticIconColours {
    const char *name;
    const char *light_foreground;
    const char *dark_foreground;
    const char *light_tile;
    const char *dark_tile;
};

// A row is found only if its name matches an entry of SEMANTIC_ICON_NAMES. The information row
// must stay at index 1, the index colours_of falls back to.
constexpr SemanticIconColours ICON_COLOURS[] = {
    {"question", "#3C526D", "#D4DEEB", "#E2E9F2", "#2A3748"},
    {"information", "#176A78", "#79C9D5", "#D8EDF0", "#183B45"},
    {"success", "#09664D", "#64D8A3", "#D9EEE6", "#173B31"},
    {"warning", "#865713", "#DFB36F", "#F4E7D2", "#463722"},
    {"critical", "#963F4C", "#ED9CA2", "#F4DFE2", "#492A30"},
};

// The icon is designed on a square of this many units; sizes scale from it.
constexpr double ICON_DESIGN_SIZE = 38.0;
// From this logical size on the symbol stands on its tile.
constexpr double TILED_ICON_SIZE = 24.0;

// Maps a name outside the list to "information", so an unknown name still gets shapes and colours.
// The match is case sensitive: "Warning" becomes "information".
QString known_icon_name(const QString &icon_name)
{
    return VeldranPopupWindow::SEMANTIC_ICON_NAMES.contains(icon_name) ? icon_name : QStringLiteral("information");
}

const SemanticIconColours &colours_of(const QString &icon_name)
{
    const QString name = known_icon_name(icon_name);
    for (const SemanticIconColours &colours : ICON_COLOURS) {
        if (name == QLatin1String(colours.name)) {
            return colours;
        }
    }
    // Reached only if a listed name has no row in the table, as known_icon_name has already
    // replaced unknown names.
    return ICON_COLOURS[1];
}

// The shapes of each symbol, to go inside the svg element; %1 is the foreground colour.
QString icon_shapes(const QString &icon_name)
{
    const QString name = known_icon_name(icon_name);
    if (name == QLatin1String("question")) {
        return QStringLiteral(R"(<circle cx="12" cy="12" r="10"/><path d="M9.09 9a3 3 0 0 1 5.83 1c0 2-3 3-3 3"/>)"
                              R"(<path d="M12 17h.01"/>)");
    }
    if (name == QLatin1String("success")) {
        return QStringLiteral(
            R"(<path d="M3.85 8.62a4 4 0 0 1 4.78-4.77 4 4 0 0 1 6.74 0 4 4 0 0 1 4.78 4.78 4 4 0 0 1 0 6.74 )"
            R"(4 4 0 0 1-4.77 4.78 4 4 0 0 1-6.75 0 4 4 0 0 1-4.78-4.77 4 4 0 0 1 0-6.76Z"/>)"
            R"(<path d="m9 12 2 2 4-4"/>)");
    }
    if (name == QLatin1String("warning")) {
        return QStringLiteral(R"(<path d="m21.73 18-8-14a2 2 0 0 0-3.46 0l-8 14A2 2 0 0 0 4 21h16a2 2 0 0 0 1.73-3"/>)"
                              R"(<path d="M12 9v4"/><path d="M12 17h.01"/>)");
    }
    if (name == QLatin1String("critical")) {
        return QStringLiteral(
            R"(<path d="M12 16h.01"/><path d="M12 8v4"/><path d="M15.312 2a2 2 0 0 1 1.414.586l4.688 4.688A2 2 )"
            R"(0 0 1 22 8.688v6.624a2 2 0 0 1-.586 1.414l-4.688 4.688a2 2 0 0 1-1.414.586H8.688a2 2 0 0 1-1.414-)"
            R"(.586l-4.688-4.688A2 2 0 0 1 2 15.312V8.688a2 2 0 0 1 .586-1.414l4.688-4.688A2 2 0 0 1 8.688 2z"/>)");
    }
    // The information dot is filled, not stroked.
    return QStringLiteral(R"(<circle cx="12" cy="12" r="10"/><circle cx="12" cy="8.2" r=".72" fill="%1" )"
                          R"(stroke="none"/><path d="M12 11.2v4.55"/>)");
}

}  // namespace

// Gives 1.0 without a screen and never less. The ratio is the primary screen's, whichever screen
// the popup is on.
double VeldranPopupWindow::semantic_icon_ratio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? std::max(1.0, screen->devicePixelRatio()) : 1.0;
}

const QStringList VeldranPopupWindow::SEMANTIC_ICON_NAMES = {
    QStringLiteral("question"), QStringLiteral("information"), QStringLiteral("success"),
    QStringLiteral("warning"),  QStringLiteral("critical"),
};

// Returns the foreground first, then the tile. With an owner, a mode other than "light" counts as
// dark; without one, a window background below half lightness does.
QPair<QColor, QColor> VeldranPopupWindow::semantic_icon_colours(const QString &icon_name, const ShellOwner *owner)
{
    bool dark = false;
    if (owner != nullptr) {
        dark = owner->effective_appearance_mode() != QLatin1String("light");
    } else {
        dark = QApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    }
    const SemanticIconColours &colours = colours_of(icon_name);
    return {QColor(QLatin1String(dark ? colours.dark_foreground : colours.light_foreground)),
            QColor(QLatin1String(dark ? colours.dark_tile : colours.light_tile))};
}

QByteArray VeldranPopupWindow::semantic_icon_svg(const QString &icon_name, const QColor &foreground)
{
    const QString colour = foreground.name(QColor::HexRgb);
    QString shapes = icon_shapes(icon_name);
    // Only the information shapes hold a placeholder, and arg on a text without one makes Qt print
    // a warning.
    if (shapes.contains(QLatin1String("%1"))) {
        shapes = shapes.arg(colour);
    }
    // This arg fills only the opening tag, since it binds before the + that adds the shapes.
    const QString document = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" )"
                                            R"(fill="none" stroke="%1" stroke-width="1.7" stroke-linecap="round" )"
                                            R"(stroke-linejoin="round">)")
                                 .arg(colour) +
                             shapes + QStringLiteral("</svg>");
    return document.toUtf8();
}

QPixmap VeldranPopupWindow::semantic_icon_pixmap(const QString &icon_name, const ShellOwner *owner, double size)
{
    return semantic_icon_pixmap_at(icon_name, owner, size, semantic_icon_ratio());
}

QPixmap VeldranPopupWindow::semantic_icon_pixmap_at(const QString &icon_name, const ShellOwner *owner, double size,
                                                    double ratio)
{
    // A NaN ratio ends as 1.0 too: the comparison inside std::max is then false and the first
    // argument is returned.
    ratio = std::max(1.0, ratio);
    // Device pixels, halves going to the even number: size 38 at ratio 1.25 is 47.5 and gives 48,
    // at 1.75 it is 66.5 and gives 66. The clamp turns zero or less into one pixel and keeps the
    // cast within int; NaN and infinity also give one pixel.
    const double physical = veldran::py::round_half_even(size * ratio);
    const int side = std::isfinite(physical) ? static_cast<int>(std::clamp(physical, 1.0, 16384.0)) : 1;
    const auto [foreground, tile] = semantic_icon_colours(icon_name, owner);
    // Every prompt shows its icon, and an import can ask hundreds of questions: each
    // drawing is kept, by what it is drawn from, instead of parsing its SVG again.
    static QHash<QString, QPixmap> drawn;
    // The colours are part of the key, so a change of appearance cannot bring back a drawing in
    // the old ones. Seventeen significant digits tell any two different doubles apart.
    const QString key = icon_name + QLatin1Char('\x1f') + foreground.name(QColor::HexArgb) + QLatin1Char('\x1f') +
                        tile.name(QColor::HexArgb) + QLatin1Char('\x1f') + QString::number(size, 'g', 17) +
                        QLatin1Char('\x1f') + QString::number(ratio, 'g', 17);
    const auto kept = drawn.constFind(key);
    if (kept != drawn.constEnd()) {
        return kept.value();
    }
    // Emptied as a whole, so at most 65 drawings are held. Pixmaps already set on labels share
    // their data and survive this.
    if (drawn.size() > 64) {
        drawn.clear();
    }
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined content, so it is cleared before antialiased edges are blended
    // onto it.
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double scale = size / ICON_DESIGN_SIZE;
    QRectF symbol_box(1.0, 1.0, size - 2.0, size - 2.0);
    if (size >= TILED_ICON_SIZE) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tile);
        painter.drawRoundedRect(QRectF(0.0, 0.0, size, size), 11.0 * scale, 11.0 * scale);
        // Centred on the tile: at size 38 the scale is 1 and 7.5 + 23 + 7.5 makes 38. Below the
        // tiled size the symbol keeps only a margin of 1, so size 16 leaves a box of 14.
        symbol_box = QRectF(7.5 * scale, 7.5 * scale, 23.0 * scale, 23.0 * scale);
    }
    QSvgRenderer renderer(semantic_icon_svg(icon_name, foreground));
    renderer.render(&painter, symbol_box);
    painter.end();
    drawn.insert(key, pixmap);
    return pixmap;
}

void VeldranPopupWindow::configure_semantic_icon(QLabel *label, const QString &icon_name, double top_inset)
{
    if (label == nullptr) {
        return;
    }
    const QString name = known_icon_name(icon_name);
    // Marks the label for refresh_semantic_icons, which reads the icon name back from this
    // property.
    label->setProperty("veldranSemanticIcon", name);
    label->setAccessibleName(name.left(1).toUpper() + name.mid(1));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setFixedSize(SEMANTIC_ICON_LABEL_SIZE, SEMANTIC_ICON_LABEL_SIZE);
    // Truncated toward zero, as a whole number of pixels, never negative.
    const int top = std::isfinite(top_inset) ? static_cast<int>(std::clamp(std::trunc(top_inset), 0.0, 4096.0)) : 0;
    label->setContentsMargins(0, top, 0, 0);
    // If the parent is null or not a ShellOwner, the cast gives null and the application palette
    // decides between light and dark.
    label->setPixmap(semantic_icon_pixmap(name, dynamic_cast<const ShellOwner *>(parentWidget()), ICON_DESIGN_SIZE));
}

// Redraws the marked labels at any depth below the popup. A label without the property yields an
// empty name and is left alone. Only the pixmap is replaced, so inset and accessible name stay as
// configured.
void VeldranPopupWindow::refresh_semantic_icons(const ShellOwner *owner)
{
    for (QLabel *label : findChildren<QLabel *>()) {
        const QString name = label->property("veldranSemanticIcon").toString();
        if (!name.isEmpty()) {
            label->setPixmap(semantic_icon_pixmap(name, owner, ICON_DESIGN_SIZE));
        }
    }
}
