/*
 * Paints a button's glyph from a cached pixmap and draws it only when that look is not in the
 * cache yet. On a miss paintEvent calls draw_glyph, which strokes the "file" and "import" glyphs
 * with the painter and sends the other known kinds through glyph_markup, glyph_svg and render_svg.
 * The setters only store state and ask for a repaint. A change shows because the cache key holds
 * every value the drawing reads, so new state that affects the glyph must join the key as well.
 */
#include "shell/calm_rail_button.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace {

// The markup constants hold bare shapes on a 24 by 24 grid. Stroke colour, width and round caps
// come from the svg element that glyph_svg puts around them, so one constant serves every colour.
const QString SEARCH_MARKUP = QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="7.25"/><path d="m15.7 15.7 5.3 5.3"/>)");
const QString WORDS_MARKUP = QStringLiteral(
    R"(<path d="M11 5h10"/><path d="M11 12h10"/><path d="M11 19h10"/><path d="M4 4h1v5"/><path d="M4 9h2"/>)"
    R"(<path d="M6.5 20H3.4c0-1 2.6-1.925 2.6-3.5a1.5 1.5 0 0 0-2.6-1.02"/>)");
const QString SEQUENCES_MARKUP =
    QStringLiteral(R"(<path d="m10.586 5.414-5.172 5.172"/><path d="m18.586 13.414-5.172 5.172"/><path d="M6 12h12"/>)"
                   R"(<circle cx="12" cy="20" r="2"/><circle cx="12" cy="4" r="2"/><circle cx="20" cy="12" r="2"/>)"
                   R"(<circle cx="4" cy="12" r="2"/>)");
const QString STATS_MARKUP = QStringLiteral(
    R"(<path d="M3 3v16a2 2 0 0 0 2 2h16"/><path d="M18 17V9"/><path d="M13 17V5"/><path d="M8 17v-3"/>)");
const QString CLIPBOARD_MARKUP =
    QStringLiteral(R"(<rect width="8" height="4" x="8" y="2" rx="1" ry="1"/>)"
                   R"(<path d="M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2"/>)");
// The path data is split over raw strings that are joined with nothing between them. Each piece
// therefore starts at a path command, so that no number is cut or run into the next.
const QString SETTINGS_MARKUP = QStringLiteral(
    R"(<path d="M12.22 2h-.44a2 2 0 0 0-2 2v.18a2 2 0 0 1-1 1.73l-.43.25a2 2 0 0 1-2 0l-.15-.08a2 2 0 0 0-2.73.73)"
    R"(l-.22.38a2 2 0 0 0 .73 2.73l.15.1a2 2 0 0 1 1 1.72v.51a2 2 0 0 1-1 1.74l-.15.09a2 2 0 0 0-.73 2.73l.22.38)"
    R"(a2 2 0 0 0 2.73.73l.15-.08a2 2 0 0 1 2 0l.43.25a2 2 0 0 1 1 1.73V20a2 2 0 0 0 2 2h.44a2 2 0 0 0 2-2v-.18)"
    R"(a2 2 0 0 1 1-1.73l.43-.25a2 2 0 0 1 2 0l.15.08a2 2 0 0 0 2.73-.73l.22-.38a2 2 0 0 0-.73-2.73l-.15-.09)"
    R"(a2 2 0 0 1-1-1.74v-.51a2 2 0 0 1 1-1.74l.15-.09a2 2 0 0 0 .73-2.73l-.22-.38a2 2 0 0 0-2.73-.73l-.15.08)"
    R"(a2 2 0 0 1-2 0l-.43-.25a2 2 0 0 1-1-1.73V4a2 2 0 0 0-2-2z"/><circle cx="12" cy="12" r="3"/>)");
// The last path is a line only 0.01 long; the round caps turn it into the dot of the question
// mark.
const QString HELP_MARKUP = QStringLiteral(
    R"(<circle cx="12" cy="12" r="10"/><path d="M8.8 8.7a3.35 3.35 0 1 1 6.5 1.1c0 2.25-3.3 3.1-3.3 3.1"/>)"
    R"(<path d="M12 17h.01"/>)");
const QString SUN_MARKUP = QStringLiteral(
    R"(<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M4.93 4.93l1.42 1.42M17.65 17.65l1.42 1.42)"
    R"(M2 12h2M20 12h2M6.35 17.65l-1.42 1.42M19.07 4.93l-1.42 1.42"/>)");
const QString MOON_MARKUP = QStringLiteral(R"(<path d="M12 3a6 6 0 0 0 9 9 9 9 0 1 1-9-9Z"/>)");

// These kinds are drawn slightly larger and heavier than "settings", "help" and "appearance". A
// new kind with markup in glyph_markup is drawn either way; listing it here only picks the larger
// size.
bool is_guide_kind(const QString &kind)
{
    return kind == QLatin1String("search") || kind == QLatin1String("words") || kind == QLatin1String("sequences") ||
           kind == QLatin1String("stats") || kind == QLatin1String("clipboard");
}

void render_svg(QPainter &painter, const QString &svg, const QRectF &target)
{
    // Every paint of the rail draws its glyphs: parsing each one anew showed in every
    // repaint of the window. The glyphs are few (kinds by colours), so the parsed ones stay;
    // a run of accent changes starts the list over.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> parsed;
    // Stands before the lookup because clearing afterwards would leave the reference below
    // dangling. The list may reach 257 entries; the next call then empties it.
    if (parsed.size() > 256) {
        parsed.clear();
    }
    // The full SVG text is the key, so each colour and stroke width has its own renderer. For a
    // new text operator[] inserts a null pointer, which is filled through the reference without a
    // second lookup.
    std::shared_ptr<QSvgRenderer> &renderer = parsed[svg];
    if (!renderer) {
        renderer = std::make_shared<QSvgRenderer>(svg.toUtf8());
    }
    renderer->render(&painter, target);
}

// Drops the fraction towards zero: 12.5 gives 12 and -0.5 gives 0.
int truncated(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

CalmRailButton::CalmRailButton(const QString &kind, const QString &text, QWidget *parent)
    : QToolButton(parent), kind_(kind)
{
    setToolTip(text);
    setAccessibleName(text);
    setCheckable(true);
    // Buttons under the same parent now act as one group: checking one unchecks the others, and a
    // click on the checked one leaves it checked. glyph_colour follows that state.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
}

// No cached glyph has to be dropped: the new colour leads to another cache key.
void CalmRailButton::set_colours(const QColor &muted, const QColor &active)
{
    muted_ = muted;
    active_ = active;
    update();
}

// The label names the mode a click would lead to: with light true it reads "Switch to Dark mode".
// It replaces the tooltip and accessible name given to the constructor.
void CalmRailButton::set_appearance_mode(bool light)
{
    appearance_is_light_ = light;
    const QString label =
        QStringLiteral("Switch to %1 mode").arg(light ? QStringLiteral("Dark") : QStringLiteral("Light"));
    setToolTip(label);
    setAccessibleName(label);
    update();
}

// colour.name() has the form #RRGGBB, so the alpha of a colour does not reach the SVG. The markup
// is appended after arg has run, so its text is never searched for place markers.
QString CalmRailButton::glyph_svg(const QString &markup, const QColor &colour, const QString &stroke_width)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                          "stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">")
               .arg(colour.name(), stroke_width) +
           markup + QStringLiteral("</svg>");
}

QString CalmRailButton::glyph_markup(const QString &kind, bool appearance_is_light)
{
    if (kind == QLatin1String("search")) {
        return SEARCH_MARKUP;
    }
    if (kind == QLatin1String("words")) {
        return WORDS_MARKUP;
    }
    if (kind == QLatin1String("sequences")) {
        return SEQUENCES_MARKUP;
    }
    if (kind == QLatin1String("stats")) {
        return STATS_MARKUP;
    }
    if (kind == QLatin1String("clipboard")) {
        return CLIPBOARD_MARKUP;
    }
    if (kind == QLatin1String("settings")) {
        return SETTINGS_MARKUP;
    }
    if (kind == QLatin1String("help")) {
        return HELP_MARKUP;
    }
    if (kind == QLatin1String("appearance")) {
        return appearance_is_light ? SUN_MARKUP : MOON_MARKUP;
    }
    return {};
}

// For the centre (20, 20) the shaft runs from (10, 20) to (23, 20), and the head's strokes join
// (19, 16) and (19, 24) to the same tip, (23, 20).
std::array<QLine, 3> CalmRailButton::import_arrow_lines(double x, double y)
{
    return {QLine(truncated(x - 10), truncated(y), truncated(x + 3), truncated(y)),
            QLine(truncated(x - 1), truncated(y - 4), truncated(x + 3), truncated(y)),
            QLine(truncated(x + 3), truncated(y), truncated(x - 1), truncated(y + 4))};
}

void CalmRailButton::paintEvent(QPaintEvent *event)
{
    // The base class goes first, so the styled background and frame lie under the glyph.
    QToolButton::paintEvent(event);
    // The window repaints the whole rail behind every prompt's scrim, and its antialiased
    // strokes cost more than the rest of the button: each glyph is drawn once per look.
    const qreal ratio = devicePixelRatioF();
    // QPixmapCache is shared by the whole application: the prefix keeps these keys apart from
    // others, and buttons with the same look share one pixmap. The checked state enters through
    // glyph_colour.
    const QString key =
        QStringLiteral("calm-rail-glyph|%1|%2|%3|%4x%5@%6")
            .arg(kind_, QString::number(glyph_colour().rgba()), QString::number(int(appearance_is_light_)),
                 QString::number(width()), QString::number(height()), QString::number(ratio));
    QPixmap glyph;
    if (!QPixmapCache::find(key, &glyph)) {
        // The pixmap is sized in device pixels: a 40 px button at ratio 1.5 gets 60 by 60. Setting
        // the ratio before painting lets draw_glyph keep using the button's own coordinates. A new
        // pixmap has undefined content, hence the transparent fill.
        glyph = QPixmap(size() * ratio);
        glyph.setDevicePixelRatio(ratio);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        draw_glyph(painter);
        // Painting must end before the pixmap is copied into the cache. Should the cache not keep
        // it, the local copy is still drawn below and the next paint makes it again.
        painter.end();
        QPixmapCache::insert(key, glyph);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, glyph);
}

void CalmRailButton::draw_glyph(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    // This pen serves the "file" and "import" glyphs; the SVG glyphs bring their own stroke.
    painter.setPen(QPen(glyph_colour(), 1.65, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const double x = width() / 2.0;
    const double y = height() / 2.0;
    if (kind_ == QLatin1String("file")) {
        draw_file_glyph(painter, x, y);
    } else if (kind_ == QLatin1String("import")) {
        draw_import_glyph(painter, x, y);
    } else if (is_guide_kind(kind_)) {
        _draw_guide_workspace_symbol(painter, x, y, glyph_markup(kind_, appearance_is_light_));
    } else {
        const QString markup = glyph_markup(kind_, appearance_is_light_);
        // An unknown kind has no markup and leaves the glyph empty.
        if (!markup.isEmpty()) {
            _draw_standard_symbol(painter, x, y, markup);
        }
    }
}

// The 24-unit grid is scaled to 20 px, so the stroke of 1.8 comes out 1.5 px wide.
void CalmRailButton::_draw_standard_symbol(QPainter &painter, double x, double y, const QString &markup) const
{
    render_svg(painter, glyph_svg(markup, glyph_colour(), QStringLiteral("1.8")), QRectF(x - 10, y - 10, 20, 20));
}

// Here the grid is scaled to 21.5 px, so 1.85 comes out at about 1.66 px, close to the 1.65 pen of
// the painter glyphs.
void CalmRailButton::_draw_guide_workspace_symbol(QPainter &painter, double x, double y, const QString &markup) const
{
    render_svg(painter, glyph_svg(markup, glyph_colour(), QStringLiteral("1.85")),
               QRectF(x - 10.75, y - 10.75, 21.5, 21.5));
}

// A page of 14 by 18 px with three text lines; for a centre of (20, 20) they lie at y 16, 20 and
// 24 and run from x 16.5 to 23.5.
void CalmRailButton::draw_file_glyph(QPainter &painter, double x, double y) const
{
    painter.drawRoundedRect(QRectF(x - 7, y - 9, 14, 18), 1.8, 1.8);
    for (const double offset : {-4.0, 0.0, 4.0}) {
        painter.drawLine(QPointF(x - 3.5, y + offset), QPointF(x + 3.5, y + offset));
    }
}

void CalmRailButton::draw_import_glyph(QPainter &painter, double x, double y) const
{
    // The page's left edge stays open between y - 3 and y + 3, where the arrow enters.
    QPainterPath path;
    path.moveTo(x - 5, y - 9);
    path.lineTo(x + 3, y - 9);
    path.lineTo(x + 7, y - 5);
    path.lineTo(x + 7, y + 8);
    path.quadTo(x + 7, y + 9, x + 6, y + 9);
    path.lineTo(x - 5, y + 9);
    path.quadTo(x - 6, y + 9, x - 6, y + 8);
    path.lineTo(x - 6, y + 3);
    path.moveTo(x - 6, y - 3);
    path.lineTo(x - 6, y - 8);
    path.quadTo(x - 6, y - 9, x - 5, y - 9);
    // A separate stroke for the folded corner, inside the slanted edge drawn above.
    path.moveTo(x + 3, y - 9);
    path.lineTo(x + 3, y - 5);
    path.lineTo(x + 7, y - 5);
    painter.drawPath(path);
    // The shaft starts at x - 10, 4 px left of the page's edge at x - 6, and its tip ends inside
    // the page at x + 3.
    for (const QLine &line : import_arrow_lines(x, y)) {
        painter.drawLine(line);
    }
}
