// Draws every embedded icon from simple shapes and writes them as PNG files.
//
// Button icons are 68 x 68 RGB without alpha, since they are painted as the opaque
// background of square buttons: the plain variant is a thin light line drawing on the dark
// ground, the hover variant the button's caption in white capitals on the accent, the pressed
// variant the same caption on a darker accent. Captions use the small stroke alphabet below
// rather than an installed font, so the output is the same on every machine.
//
// Application icons are RGBA, so their rounded corners stay transparent.
//
// The flip tiles' icons are two-tone RGBA drawings on a transparent ground, at twice the
// 42 px the tile draws them at: the tile recolours every visible pixel, to its accent
// where the red component is above 80 and to its neutral tone otherwise, and keeps the
// alpha. So the accent parts are drawn in a red above 80, the neutral parts in a colour
// whose red is 80 or less, and antialiasing lives in the alpha channel alone.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QtMath>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Turns short path strings and hand-placed shapes into PNG files, using a painter over an
// in-memory image for each one. The write functions prepare the image, pen and scale, hand the
// painter to a drawing function, end it and pass the image to `save`, which writes into the folder
// held in `g_output_folder`. Drawing functions therefore rely on the state they are given, and
// shapes drawn later cover earlier ones. Any error ends the program: code 2 for bad arguments or
// bad drawing data, code 1 when a folder or file can't be written.
constexpr int kButtonSize = 68;
const QColor kGround(27, 29, 35);
const QColor kLine(222, 225, 232);
const QColor kAccent(181, 52, 100);
const QColor kAccentDark(132, 25, 64);

// --- Path text ------------------------------------------------------------------------------

// Reads a small path language: M x y, L x y, Q cx cy x y, C c1x c1y c2x c2y x y, Z.
QPainterPath parse_path(const char *text)
{
    QPainterPath path;
    const char *p = text;
    // Text that opens with numbers instead of a letter is read as a move.
    char command = 'M';
    // Reads the next number and advances `p` past it. `strtod` takes its decimal sign from the C
    // locale, which stays at the default "C" because the program never calls `setlocale` or
    // creates an application object; with a decimal-comma locale "0.67" would stop at the point.
    auto number = [&p, text]() {
        while (*p == ' ' || *p == ',')
            ++p;
        char *end = nullptr;
        const double value = std::strtod(p, &end);
        // Nothing was consumed, so the text has too few numbers or a stray character; going on
        // would misread every later coordinate.
        if (end == p) {
            std::fprintf(stderr, "bad path text: %s\n", text);
            std::exit(2);
        }
        p = end;
        return value;
    };
    for (;;) {
        while (*p == ' ' || *p == ',')
            ++p;
        if (*p == '\0')
            break;
        // Without a new letter the previous command stays in force, so "L0 0 4 6" draws two lines.
        if (std::isalpha(static_cast<unsigned char>(*p)))
            command = *p++;
        switch (command) {
        case 'M': {
            const double x = number();
            const double y = number();
            path.moveTo(x, y);
            // Further pairs after a move are lines: "M0 0 4 6" moves to (0, 0) and draws to (4,
            // 6).
            command = 'L';
            break;
        }
        case 'L': {
            const double x = number();
            const double y = number();
            path.lineTo(x, y);
            break;
        }
        case 'Q': {
            // Declarators are initialised from left to right, so the numbers are read in text
            // order. Calling `number()` inside the argument list of `quadTo` would leave that
            // order open.
            const double cx = number(), cy = number(), x = number(), y = number();
            path.quadTo(cx, cy, x, y);
            break;
        }
        case 'C': {
            const double ax = number(), ay = number(), bx = number(), by = number(), x = number(), y = number();
            path.cubicTo(ax, ay, bx, by, x, y);
            break;
        }
        case 'Z':
            path.closeSubpath();
            // Close takes no numbers, so if it stayed in force, a following number would never be
            // consumed and the loop would not end. Resetting to a move guarantees progress.
            command = 'M';
            break;
        default:
            std::fprintf(stderr, "bad path command %c\n", command);
            std::exit(2);
        }
    }
    return path;
}

// --- Stroke alphabet --------------------------------------------------------------------------
// Capitals on a grid 6 units high, y growing downwards.

struct Glyph {
    char character;
    double width;
    const char *path;
};

// Holds capitals and the slash only; a caption using any other character except a space stops the
// program. Further entries can go anywhere, since the lookup scans the whole table.
const Glyph kGlyphs[] = {
    {'A', 4, "M0 6 L2 0 L4 6 M0.67 4 L3.33 4"},
    {'B', 4, "M0 3 L2.5 3 C4.2 3 4.2 6 2.5 6 L0 6 L0 0 L2.3 0 C3.8 0 3.8 3 2.3 3"},
    {'C', 4, "M4 1 C3.1 -0.4 0 -0.5 0 3 C0 6.5 3.1 6.4 4 5"},
    {'D', 4, "M0 0 L0 6 L1.6 6 C4.5 6 4.5 0 1.6 0 Z"},
    {'E', 3.6, "M3.6 0 L0 0 L0 6 L3.6 6 M0 3 L3 3"},
    {'F', 3.6, "M3.6 0 L0 0 L0 6 M0 3 L3 3"},
    {'G', 4, "M4 1 C3.1 -0.4 0 -0.5 0 3 C0 6.5 4 6.6 4 3.4 L2.2 3.4"},
    {'H', 4, "M0 0 L0 6 M4 0 L4 6 M0 3 L4 3"},
    {'I', 0, "M0 0 L0 6"},
    {'J', 3, "M3 0 L3 4.4 C3 6.5 0.2 6.5 0 4.8"},
    {'K', 4, "M0 0 L0 6 M4 0 L0 3.8 M1.4 2.5 L4 6"},
    {'L', 3.4, "M0 0 L0 6 L3.4 6"},
    {'M', 5, "M0 6 L0 0 L2.5 4 L5 0 L5 6"},
    {'N', 4, "M0 6 L0 0 L4 6 L4 0"},
    {'O', 4, "M2 0 C-0.67 0 -0.67 6 2 6 C4.67 6 4.67 0 2 0 Z"},
    {'P', 4, "M0 6 L0 0 L2.3 0 C4.1 0 4.1 3.3 2.3 3.3 L0 3.3"},
    {'Q', 4, "M2 0 C-0.67 0 -0.67 6 2 6 C4.67 6 4.67 0 2 0 Z M2.6 4.4 L4.2 6.2"},
    {'R', 4, "M0 6 L0 0 L2.3 0 C4.1 0 4.1 3.3 2.3 3.3 L0 3.3 M2 3.3 L4 6"},
    {'S', 4, "M3.8 0.9 C3.2 -0.3 0.2 -0.3 0.2 1.5 C0.2 3.2 3.8 2.7 3.8 4.5 C3.8 6.4 0.6 6.4 0 5.1"},
    {'T', 4, "M0 0 L4 0 M2 0 L2 6"},
    {'U', 4, "M0 0 L0 4 C0 6.6 4 6.6 4 4 L4 0"},
    {'V', 4, "M0 0 L2 6 L4 0"},
    {'W', 5, "M0 0 L1.25 6 L2.5 1.6 L3.75 6 L5 0"},
    {'X', 4, "M0 0 L4 6 M4 0 L0 6"},
    {'Y', 4, "M0 0 L2 3 L4 0 M2 3 L2 6"},
    {'Z', 4, "M0 0 L4 0 L0 6 L4 6"},
    {'/', 2.6, "M2.6 -0.2 L0 6.2"},
};

// Returns null for a character without a glyph. The pointer refers to the static table and must
// not be deleted.
const Glyph *glyph_for(QChar character)
{
    for (const Glyph &glyph : kGlyphs)
        if (QChar(QLatin1Char(glyph.character)) == character)
            return &glyph;
    return nullptr;
}

constexpr double kLetterGap = 1.8;   // units between two letters
constexpr double kSpaceWidth = 2.2;  // units a space adds besides the gaps around it

// Measures a line exactly as `draw_caption` advances through it, so a change to the spacing in one
// must be made in the other. "A B" gives 4 + 1.8 + 2.2 + 1.8 + 4 = 13.8 units.
double line_width_units(const QString &line)
{
    double width = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (i > 0)
            width += kLetterGap;
        if (line[i] == QLatin1Char(' ')) {
            width += kSpaceWidth;
            continue;
        }
        const Glyph *glyph = glyph_for(line[i]);
        // This is the check that lets `draw_caption` use its glyphs without testing for null, as
        // every line is measured before it is drawn.
        if (!glyph) {
            std::fprintf(stderr, "no glyph for '%s'\n", qPrintable(QString(line[i])));
            std::exit(2);
        }
        width += glyph->width;
    }
    return width;
}

// Draws the caption's lines ('\n' separated) centred on the button.
void draw_caption(QPainter &painter, const QString &caption)
{
    const QStringList lines = caption.split(QLatin1Char('\n'));
    // The widest line sets one scale for the whole caption, so all its lines have letters of equal
    // size.
    double widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, line_width_units(line));
    constexpr double kMaxWidth = 58.0;
    // At most 1.25 pixels per unit, less when the widest line exceeds 46.4 units. "DOWNLOAD"
    // measures 45 units, so it keeps 1.25 and comes out 56.25 pixels wide.
    const double unit = qMin(1.25, kMaxWidth / widest);
    const double capHeight = 6 * unit;
    const double lineStep = capHeight + 4.2;
    // The last line adds its height but no step. Three lines at 1.25 give 7.5 + 2 * 11.7 = 30.9
    // pixels, so the first starts at 18.55.
    const double blockHeight = capHeight + (lines.size() - 1) * lineStep;
    double top = (kButtonSize - blockHeight) / 2.0;

    QPen pen(Qt::white, 1.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QString &line : lines) {
        // Each line is centred on its own width.
        double x = (kButtonSize - line_width_units(line) * unit) / 2.0;
        for (int i = 0; i < line.size(); ++i) {
            if (i > 0)
                x += kLetterGap * unit;
            if (line[i] == QLatin1Char(' ')) {
                x += kSpaceWidth * unit;
                continue;
            }
            const Glyph *glyph = glyph_for(line[i]);
            // The scale applies to the glyph's points first and the translation after it. Mapping
            // the path, rather than scaling the painter, keeps the stroke 1.35 pixels wide at any
            // letter size.
            QTransform place;
            place.translate(x, top);
            place.scale(unit, unit);
            painter.drawPath(place.map(parse_path(glyph->path)));
            x += glyph->width * unit;
        }
        top += lineStep;
    }
}

// --- Pictogram pieces ------------------------------------------------------------------------

QPolygonF poly(std::initializer_list<QPointF> points) { return QPolygonF(QVector<QPointF>(points)); }

// Also serves to return to the standard line: called without a width, it undoes a thinner or
// dashed pen set earlier.
void set_line_pen(QPainter &painter, double width = 2.0)
{
    painter.setPen(QPen(kLine, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A page with a folded top-right corner; the ground fill hides whatever lies behind it.
void page(QPainter &painter, const QRectF &r, bool withLines = true)
{
    // Taken from the shorter side, so the fold stays square: a 30 x 48 page gets 8.4 pixels.
    const double fold = qMin(r.width(), r.height()) * 0.28;
    QPainterPath outline;
    outline.moveTo(r.left(), r.top());
    outline.lineTo(r.right() - fold, r.top());
    outline.lineTo(r.right(), r.top() + fold);
    outline.lineTo(r.right(), r.bottom());
    outline.lineTo(r.left(), r.bottom());
    outline.closeSubpath();
    painter.setBrush(kGround);
    painter.drawPath(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(poly({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                               QPointF(r.right(), r.top() + fold)}));
    if (!withLines)
        return;
    // The caller's pen is put back at the end, so the thin text lines don't affect what is drawn
    // next.
    const QPen old = painter.pen();
    set_line_pen(painter, 1.4);
    const double margin = r.width() * 0.2;
    const double step = 5.0;
    int index = 0;
    // Starts below the fold and stops 4 pixels above the lower edge. On the page of
    // `draw_show_textfile`, from y 10 to 58, that gives seven lines from 22.4 to 52.4. Every third
    // one is cut short like the end of a paragraph.
    for (double y = r.top() + fold + 4; y <= r.bottom() - 4; y += step, ++index) {
        const double right = (index % 3 == 2) ? r.left() + r.width() * 0.55 : r.right() - margin;
        painter.drawLine(QPointF(r.left() + margin, y), QPointF(right, y));
    }
    painter.setPen(old);
}

void magnifier(QPainter &painter, const QPointF &centre, double radius)
{
    // The filled lens hides the drawing beneath it, so the magnifier has to come after the things
    // it lies on. The brush is cleared again because later shapes expect outlines only.
    painter.setBrush(kGround);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    const QPen old = painter.pen();
    set_line_pen(painter, 3.2);
    // The offset in x and y of the rim's point at 45 degrees. For radius 9 it is 6.36, and the
    // handle runs from 7.36 to 14.01 away from the centre on both axes.
    const double d = radius / std::sqrt(2.0);
    painter.drawLine(centre + QPointF(d + 1.0, d + 1.0), centre + QPointF(d + radius * 0.85, d + radius * 0.85));
    painter.setPen(old);
}

void arrow(QPainter &painter, const QPointF &from, const QPointF &to, double head = 6.0)
{
    painter.drawLine(from, to);
    // Built from the tip backwards, so its angle points along the shaft and the wings open towards
    // the tail.
    const QLineF shaft(to, from);
    const double angle = qDegreesToRadians(shaft.angle());
    auto wing = [&](double turn) {
        const double a = angle + qDegreesToRadians(turn);
        // `QLineF::angle` counts counter-clockwise with y upwards, while the painter's y grows
        // downwards, hence the minus. For a downward arrow to (34, 44) with head 10, the angle is
        // 90 and the wing at +40 ends near (27.6, 36.3).
        return to + QPointF(std::cos(a) * head, -std::sin(a) * head);
    };
    painter.drawPolyline(poly({wing(40), to, wing(-40)}));
}

// All offsets are relative to the head's centre and multiplied by `scale`; the pen width is not.
void person(QPainter &painter, const QPointF &head, double scale)
{
    painter.drawEllipse(head, 5.5 * scale, 5.5 * scale);
    QPainterPath shoulders;
    shoulders.moveTo(head + QPointF(-11 * scale, 20 * scale));
    shoulders.cubicTo(head + QPointF(-11 * scale, 8 * scale), head + QPointF(11 * scale, 8 * scale),
                      head + QPointF(11 * scale, 20 * scale));
    painter.drawPath(shoulders);
}

void checkbox(QPainter &painter, const QRectF &r, bool checked)
{
    painter.drawRoundedRect(r, 1.5, 1.5);
    // The tick's corners are fractions of the box, so it fits a box of any size.
    if (checked)
        painter.drawPolyline(poly({QPointF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52),
                                   QPointF(r.left() + r.width() * 0.43, r.top() + r.height() * 0.74),
                                   QPointF(r.left() + r.width() * 0.80, r.top() + r.height() * 0.26)}));
}

// --- Pictograms -------------------------------------------------------------------------------

void draw_search_all(QPainter &p)
{
    // Drawn from back to front, each page covering part of the one before. Only the front one
    // carries text lines.
    page(p, QRectF(12, 9, 22, 28), false);
    page(p, QRectF(16.5, 13.5, 22, 28), false);
    page(p, QRectF(21, 18, 22, 28));
    magnifier(p, QPointF(42, 40), 9);
}

void draw_search_text(QPainter &p)
{
    page(p, QRectF(14, 10, 26, 36));
    magnifier(p, QPointF(41, 40), 9.5);
}

void draw_search_speaker(QPainter &p)
{
    person(p, QPointF(27, 21), 1.1);
    p.drawLine(QPointF(12, 48), QPointF(30, 48));
    magnifier(p, QPointF(43, 40), 9);
}

void draw_search_merge(QPainter &p)
{
    page(p, QRectF(9, 10, 14, 18), false);
    page(p, QRectF(9, 38, 14, 18), false);
    // A bracket joins the two pages, and its midpoint at y 33 leads to the centre of the
    // magnifier.
    p.drawPolyline(poly({QPointF(25, 19), QPointF(30, 19), QPointF(30, 47), QPointF(25, 47)}));
    p.drawLine(QPointF(30, 33), QPointF(34, 33));
    magnifier(p, QPointF(43, 33), 8);
}

void draw_clear(QPainter &p)
{
    // The broom is drawn upright around the point where its head meets the bristles, then turned
    // 38 degrees clockwise, which puts the handle at the upper right.
    p.save();
    p.translate(36, 33);
    p.rotate(38);
    p.drawLine(QPointF(0, -27), QPointF(0, -5));
    p.drawRect(QRectF(-6, -5, 12, 5));
    QPainterPath bristles;
    bristles.moveTo(-6, 0);
    bristles.lineTo(-11, 18);
    bristles.lineTo(11, 18);
    bristles.lineTo(6, 0);
    p.drawPath(bristles);
    set_line_pen(p, 1.3);
    for (double x : {-3.0, 0.0, 3.0})
        p.drawLine(QPointF(x, 1.5), QPointF(x * 2.0, 16.5));
    p.restore();
    // `restore` also brought back the pen from before `save`, so the thin width has to be set
    // again.
    set_line_pen(p, 1.6);
    p.drawLine(QPointF(10, 55), QPointF(16, 55));
    p.drawLine(QPointF(19, 58), QPointF(27, 58));
    // With a round cap, a point shows as a dot as wide as the pen.
    p.drawPoint(QPointF(14, 50));
}

void draw_un_check_results(QPainter &p)
{
    for (int row = 0; row < 3; ++row) {
        const double y = 13 + row * 15;
        // The middle box is left empty, so that both states appear in one icon.
        checkbox(p, QRectF(12, y, 11, 11), row != 1);
        set_line_pen(p, 1.6);
        p.drawLine(QPointF(29, y + 5.5), QPointF(row == 2 ? 46 : 56, y + 5.5));
        set_line_pen(p);
    }
}

void draw_export_to_list(QPainter &p)
{
    p.drawRoundedRect(QRectF(28, 15, 27, 40), 3, 3);
    // The filled clip hides the stretch of the board's upper edge that runs behind it.
    p.setBrush(kGround);
    p.drawRoundedRect(QRectF(35.5, 11, 12, 7), 2, 2);
    p.setBrush(Qt::NoBrush);
    set_line_pen(p, 1.4);
    // The uneven spacing leaves the band around y 35 free for the arrow.
    for (double y : {26.0, 44.0, 49.0})
        p.drawLine(QPointF(40, y), QPointF(50, y));
    set_line_pen(p);
    arrow(p, QPointF(9, 35), QPointF(37, 35), 7);
}

void draw_download_arrow(QPainter &p, double x, double top, double bottom)
{
    arrow(p, QPointF(x, top), QPointF(x, bottom), 10);
}

void draw_download(QPainter &p)
{
    draw_download_arrow(p, 34, 12, 44);
    p.drawLine(QPointF(17, 54), QPointF(51, 54));
}

void draw_download_selected(QPainter &p)
{
    p.setPen(QPen(kLine, 1.4, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawRect(QRectF(17, 9, 34, 37));
    // Ends the dashed pen, which would otherwise break up the arrow and the base line as well.
    set_line_pen(p);
    draw_download_arrow(p, 34, 15, 39);
    p.drawLine(QPointF(17, 55), QPointF(51, 55));
}

void draw_generate_wl(QPainter &p)
{
    set_line_pen(p, 1.6);
    const double lengths[] = {30, 24, 28, 18, 26, 20};
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(10, 14 + i * 7.5), QPointF(10 + lengths[i], 14 + i * 7.5));
    set_line_pen(p);
    // The lens comes after the list lines and covers their right-hand ends.
    magnifier(p, QPointF(41, 35), 12);
    set_line_pen(p, 1.7);
    QTransform place;
    // Half the size of the W glyph, 5 wide and 6 high, times the scale is taken off the lens
    // centre, so the letter sits in its middle, with its upper left corner at (37.375, 30.65).
    place.translate(41 - 2.5 * 1.45, 35 - 3 * 1.45);
    place.scale(1.45, 1.45);
    p.drawPath(place.map(parse_path(glyph_for(QLatin1Char('W'))->path)));
}

void draw_show_textfile(QPainter &p) { page(p, QRectF(19, 10, 30, 48)); }

void draw_import_text(QPainter &p)
{
    page(p, QRectF(27, 10, 28, 46));
    p.setBrush(kGround);
    // Without an outline the rectangle only erases. It lies inside the page's edges, so the border
    // stays whole.
    p.setPen(Qt::NoPen);
    // Keep the arrow's tip clear of the page's text lines.
    p.drawRect(QRectF(28.5, 30.5, 25, 9));
    set_line_pen(p);
    arrow(p, QPointF(8, 35), QPointF(42, 35), 7);
}

// --- Two-tone tile icons ----------------------------------------------------------------------
// Drawn on a 24-unit grid scaled to the image; the accent marks the action, the neutral
// tone the thing acted on.

constexpr int kTwoToneSize = 84;
const QColor kTwoToneAccent(236, 64, 96);  // red above 80: becomes the tile's accent
const QColor kTwoToneNeutral(40, 52, 64);  // red 80 or less: becomes the neutral tone

QPen two_tone_pen(const QColor &colour, double width = 1.8)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void draw_clean_results(QPainter &p)
{
    // Result rows swept by a broom.
    p.setPen(two_tone_pen(kTwoToneNeutral));
    for (double y : {5.0, 9.0, 13.0})
        p.drawLine(QPointF(3.5, y), QPointF(y < 10 ? 12.5 : 8.5, y));
    p.save();
    p.translate(16.5, 12.0);
    p.rotate(32);
    p.drawLine(QPointF(0, -9.5), QPointF(0, -1.5));
    p.setPen(two_tone_pen(kTwoToneAccent));
    QPainterPath bristles;
    bristles.moveTo(-2.6, -1.5);
    bristles.lineTo(2.6, -1.5);
    bristles.lineTo(4.4, 7.5);
    bristles.lineTo(-4.4, 7.5);
    bristles.closeSubpath();
    p.drawPath(bristles);
    for (double x : {-1.5, 1.5})
        p.drawLine(QPointF(x * 0.7, 1.2), QPointF(x * 1.6, 7.0));
    p.restore();
    // `restore` returned to the neutral pen set before `save`, so the accent is chosen again for
    // the dust marks.
    p.setPen(two_tone_pen(kTwoToneAccent, 1.4));
    p.drawLine(QPointF(3.5, 20.5), QPointF(6.0, 20.5));
    p.drawLine(QPointF(8.0, 20.5), QPointF(10.5, 20.5));
}

void draw_check_all(QPainter &p)
{
    // Three rows, each a box ticked by the accent and a line of text.
    for (int row = 0; row < 3; ++row) {
        // Rows start at 3, 10 and 17, and the tick's offsets below are measured from there.
        const double y = 3.0 + row * 7.0;
        p.setPen(two_tone_pen(kTwoToneNeutral));
        p.drawRoundedRect(QRectF(3.0, y, 5.0, 5.0), 1.0, 1.0);
        p.drawLine(QPointF(11.5, y + 2.5), QPointF(row == 1 ? 17.0 : 21.0, y + 2.5));
        p.setPen(two_tone_pen(kTwoToneAccent, 1.6));
        p.drawPolyline(poly({QPointF(4.1, y + 2.6), QPointF(5.3, y + 3.9), QPointF(7.4, y + 1.0)}));
    }
}

void draw_move_clipboard(QPainter &p)
{
    // A clipboard that the accent arrow moves results into.
    p.setPen(two_tone_pen(kTwoToneNeutral));
    p.drawRoundedRect(QRectF(9.5, 4.5, 11.5, 16.5), 1.6, 1.6);
    p.drawRoundedRect(QRectF(12.5, 2.8, 5.5, 3.2), 1.0, 1.0);
    for (double y : {12.0, 15.5})
        p.drawLine(QPointF(15.0, y), QPointF(18.0, y));
    p.setPen(two_tone_pen(kTwoToneAccent, 2.0));
    arrow(p, QPointF(2.5, 10.0), QPointF(13.0, 10.0), 3.4);
}

void draw_download_selection(QPainter &p)
{
    // A dashed selection with the accent arrow leaving it for the tray.
    QPen dashed = two_tone_pen(kTwoToneNeutral, 1.5);
    // Dash lengths count in pen widths: at 1.5 units the dashes are 2.4 units long and the gaps
    // 2.1.
    dashed.setDashPattern({1.6, 1.4});
    // Round caps would lengthen each dash by half a pen width at both ends, shrinking the gaps
    // from 2.1 to 0.6 units.
    dashed.setCapStyle(Qt::FlatCap);
    p.setPen(dashed);
    p.drawRect(QRectF(4.0, 3.0, 16.0, 13.0));
    p.setPen(two_tone_pen(kTwoToneNeutral));
    p.drawPolyline(poly({QPointF(4.0, 18.5), QPointF(4.0, 21.0), QPointF(20.0, 21.0), QPointF(20.0, 18.5)}));
    p.setPen(two_tone_pen(kTwoToneAccent, 2.0));
    // Drawn last, so the accent lies over the dashed edge it crosses at y 16.
    arrow(p, QPointF(12.0, 5.5), QPointF(12.0, 17.5), 3.6);
}

void draw_download_circle(QPainter &p)
{
    // The accent arrow inside a ring.
    p.setPen(two_tone_pen(kTwoToneNeutral));
    p.drawEllipse(QPointF(12.0, 12.0), 9.5, 9.5);
    p.setPen(two_tone_pen(kTwoToneAccent, 2.0));
    arrow(p, QPointF(12.0, 6.5), QPointF(12.0, 16.8), 3.8);
}

void draw_import(QPainter &p)
{
    // A page with a folded corner that the accent arrow brings text into.
    p.setPen(two_tone_pen(kTwoToneNeutral));
    // This local path hides the function `page`, whose ground fill would not suit a tile icon:
    // those opaque pixels have a red of 27 and would be recoloured to the neutral tone.
    QPainterPath page;
    page.moveTo(9.0, 2.5);
    page.lineTo(16.5, 2.5);
    page.lineTo(21.0, 7.0);
    page.lineTo(21.0, 21.5);
    page.lineTo(9.0, 21.5);
    page.closeSubpath();
    p.drawPath(page);
    p.drawPolyline(poly({QPointF(16.5, 2.5), QPointF(16.5, 7.0), QPointF(21.0, 7.0)}));
    for (double y : {16.0, 18.8})
        p.drawLine(QPointF(12.5, y), QPointF(18.0, y));
    p.setPen(two_tone_pen(kTwoToneAccent, 2.0));
    arrow(p, QPointF(2.5, 11.0), QPointF(15.5, 11.0), 3.4);
}

// --- Writing ----------------------------------------------------------------------------------

QString g_output_folder;
// Counts the files of both folders: 41 when only the first is given, 47 with the tile icons.
int g_written = 0;

// The folder must already exist, and the painter on `image` must have ended. A failed write ends
// the program, so earlier images may remain without the later ones.
void save(const QImage &image, const QString &name)
{
    const QString path = QDir(g_output_folder).filePath(name);
    QImageWriter writer(path, "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        std::exit(1);
    }
    ++g_written;
}

QImage blank_button(const QColor &ground)
{
    // RGB32 keeps the written PNG free of an alpha channel.
    QImage image(kButtonSize, kButtonSize, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the fill must come before any drawing.
    image.fill(ground);
    return image;
}

void write_plain(const QString &name, const std::function<void(QPainter &)> &draw)
{
    QImage image = blank_button(kGround);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    set_line_pen(painter);
    draw(painter);
    // The painter has to let go of the image before it is saved; the other write functions keep
    // the same order.
    painter.end();
    save(image, name + QStringLiteral(".png"));
}

void write_captions(const QString &stem, const QString &caption)
{
    // Deduction turns the two literals, which differ in length, into `const char *`, so both pairs
    // have one type and can share a list. The stem "clear" yields clear_txt.png and
    // clear_txt_dark.png.
    for (const auto &[ground, suffix] : {std::pair{kAccent, "_txt.png"}, std::pair{kAccentDark, "_txt_dark.png"}}) {
        QImage image = blank_button(ground);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_caption(painter, caption);
        painter.end();
        save(image, stem + QLatin1String(suffix));
    }
}

void write_application_icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates are on a 64-unit grid, so one drawing serves every size.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    // A "V" over a short underline: a word standing out of its line of text.
    painter.setPen(QPen(Qt::white, size <= 16 ? 8.0 : 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(poly({QPointF(18, 15), QPointF(32, 44), QPointF(46, 15)}));
    // The underline would be a single pixel high at the smallest size, so it is left out there.
    if (size > 16) {
        painter.setPen(QPen(QColor(255, 255, 255, 170), 4.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(16, 52), QPointF(48, 52));
    }
    painter.end();
    // `arg` replaces both occurrences of %1, giving veldran_icon_32x32.png for 32.
    save(image, QStringLiteral("veldran_icon_%1x%1.png").arg(size));
}

// Unlike in `write_plain`, the name includes the extension. No pen is set here, so each drawing
// function must choose its own before its first line.
void write_two_tone(const QString &name, const std::function<void(QPainter &)> &draw)
{
    QImage image(kTwoToneSize, kTwoToneSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kTwoToneSize / 24.0, kTwoToneSize / 24.0);
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.end();
    save(image, name);
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> [<tile icon folder>]\n", argv[0]);
        return 2;
    }
    g_output_folder = QString::fromLocal8Bit(argv[1]);
    // `mkpath` creates missing parent folders too and succeeds when the folder already exists.
    if (!QDir().mkpath(g_output_folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    write_plain(QStringLiteral("search_all"), draw_search_all);
    write_captions(QStringLiteral("search_all"), QStringLiteral("SEARCH\nALL\nTEXTS"));
    write_plain(QStringLiteral("search_text"), draw_search_text);
    write_captions(QStringLiteral("search_text"), QStringLiteral("SEARCH\nSELECTED\nTEXTS"));
    write_plain(QStringLiteral("search_speaker"), draw_search_speaker);
    write_captions(QStringLiteral("search_speaker"), QStringLiteral("SEARCH\nSPEAKERS"));
    write_plain(QStringLiteral("search_merge"), draw_search_merge);
    write_captions(QStringLiteral("search_merge"), QStringLiteral("SEARCH\nGROUPS"));
    write_plain(QStringLiteral("clear"), draw_clear);
    write_captions(QStringLiteral("clear"), QStringLiteral("CLEAR\nRESULTS"));
    write_plain(QStringLiteral("un_check_results"), draw_un_check_results);
    write_captions(QStringLiteral("un_check_results"), QStringLiteral("CHECK /\nUNCHECK\nALL\nRESULTS"));
    write_plain(QStringLiteral("export_to_list"), draw_export_to_list);
    write_captions(QStringLiteral("export_to_list"), QStringLiteral("MOVE TO\nCLIPBOARD"));
    write_plain(QStringLiteral("download_selected"), draw_download_selected);
    write_captions(QStringLiteral("download_selected"), QStringLiteral("DOWNLOAD\nSELECTED\nRESULTS"));
    write_plain(QStringLiteral("download"), draw_download);
    write_captions(QStringLiteral("download"), QStringLiteral("DOWNLOAD"));
    // The full concordance button shares the plain download picture.
    write_captions(QStringLiteral("download_full_conc"), QStringLiteral("DOWNLOAD\nALL\nRESULTS"));
    write_plain(QStringLiteral("generate_wl"), draw_generate_wl);
    write_captions(QStringLiteral("generate_wl"), QStringLiteral("GENERATE\nWORD LIST"));
    write_plain(QStringLiteral("show_textfile"), draw_show_textfile);
    write_captions(QStringLiteral("show_textfile"), QStringLiteral("SHOW\nTEXT FILE"));
    write_plain(QStringLiteral("import_text"), draw_import_text);
    // The captions use the stem "import" while the plain picture is import_text.png, so the two
    // sets of names differ here.
    write_captions(QStringLiteral("import"), QStringLiteral("IMPORT\nTEXT"));

    for (int size : {16, 32, 64})
        write_application_icon(size);

    if (argc == 3) {
        // From here on `save` writes to the second folder; the button and application icons must
        // all be written before this.
        g_output_folder = QString::fromLocal8Bit(argv[2]);
        if (!QDir().mkpath(g_output_folder)) {
            std::fprintf(stderr, "cannot create %s\n", argv[2]);
            return 1;
        }
        write_two_tone(QStringLiteral("clean-results.png"), draw_clean_results);
        write_two_tone(QStringLiteral("check-all.png"), draw_check_all);
        write_two_tone(QStringLiteral("move-clipboard.png"), draw_move_clipboard);
        write_two_tone(QStringLiteral("download-selection.png"), draw_download_selection);
        write_two_tone(QStringLiteral("download-circle.png"), draw_download_circle);
        write_two_tone(QStringLiteral("import.png"), draw_import);
    }

    std::printf("wrote %d images to %s\n", g_written, qPrintable(g_output_folder));
    return 0;
}
