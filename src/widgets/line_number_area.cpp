#include "widgets/line_number_area.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

int LineNumberArea::reserved_digits(int block_count)
{
    int digits = 1;
    for (int rest = std::max(1, block_count); rest >= 10; rest /= 10) {
        ++digits;
    }
    return std::max(2, digits);
}

QSize LineNumberArea::sizeHint() const { return QSize(editor_->line_number_area_width(), 0); }

bool LineNumberArea::follow_update_request(const QRect &rect, int dy, const QRect &viewport_rect)
{
    if (dy != 0) {
        scroll(0, dy);
    } else {
        update(0, rect.y(), width(), rect.height());
    }
    return rect.contains(viewport_rect);
}

void LineNumberArea::paintEvent(QPaintEvent *event) { editor_->paint_line_number_area(event); }

// The ten digits' glyphs and the advances drawText gives them, as the shaper lays them out
// for one font on one device. Not usable when a digit's advance depends on its neighbour
// (kerning) or the digits do not come from one font engine: then only drawText knows
// where each glyph goes.
struct LineNumberArea::Digits {
    QFont font;
    int dpi_x = 0;
    int dpi_y = 0;
    QRawFont raw_font;
    std::array<quint32, 10> glyphs{};
    std::array<qreal, 10> advances{};
    bool usable = false;
};

namespace {

std::unique_ptr<LineNumberArea::Digits> digit_glyphs_for(const QFont &font, QPaintDevice *device)
{
    auto kept = std::make_unique<LineNumberArea::Digits>();
    kept->font = font;
    kept->dpi_x = device->logicalDpiX();
    kept->dpi_y = device->logicalDpiY();
    LineNumberArea::Digits &digits = *kept;
    // Every pair of digits once, so each digit is seen ahead of every other.
    const QString pairs = QStringLiteral("00102030405060708091121314151617181922324252627282933435363738394454647484955"
                                         "6575859666768697787988990");
    QTextLayout layout(pairs, font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) {
        return kept;
    }
    const QVector<quint32> glyphs = runs.front().glyphIndexes();
    const QVector<QPointF> positions = runs.front().positions();
    if (glyphs.size() != pairs.size() || positions.size() != pairs.size()) {
        return kept;
    }
    std::array<bool, 10> seen{};
    for (int index = 0; index + 1 < pairs.size(); ++index) {
        const auto digit = static_cast<size_t>(pairs.at(index).unicode() - u'0');
        const qreal advance = positions.at(index + 1).x() - positions.at(index).x();
        if (positions.at(index + 1).y() != positions.at(index).y()) {
            return kept;
        }
        if (seen[digit] && (digits.glyphs[digit] != glyphs.at(index) || digits.advances[digit] != advance)) {
            return kept;
        }
        seen[digit] = true;
        digits.glyphs[digit] = glyphs.at(index);
        digits.advances[digit] = advance;
    }
    digits.raw_font = runs.front().rawFont();
    digits.usable = std::all_of(seen.begin(), seen.end(), [](bool each) { return each; });
    return kept;
}

// The glyph positions of one glyph run stand on device pixels only when the painter moves
// by whole pixels: then a glyph drawn at a run position lands where drawText puts it.
bool whole_pixel_translation(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy());
}

// drawText keeps a text's left edge in 1/64 of a pixel, cut toward zero.
qreal in_sixty_fourths(qreal value) { return static_cast<int>(value * 64) / 64.0; }

}  // namespace

LineNumberArea::LineNumberArea(QPlainTextEdit *parent, LineNumberAreaEditor *editor) : QWidget(parent), editor_(editor)
{
}

LineNumberArea::~LineNumberArea() = default;

void LineNumberArea::draw_numbers(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width)
{
    std::unique_ptr<Digits> kept;
    draw_numbers(painter, numbers, width, kept);
}

void LineNumberArea::paint_numbers(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width)
{
    draw_numbers(painter, numbers, width, digits_);
}

namespace {

// The glyphs of a strip's numbers and where drawText would put each: the digit of every
// glyph besides. Empty when the numbers must go through drawText.
struct PlacedDigits {
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    std::vector<uint8_t> digits;
};

}  // namespace

// Places the numbers for the one-run drawing; false when only drawText can draw them.
static bool place_digits(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width,
                         std::unique_ptr<LineNumberArea::Digits> &kept, const std::array<qreal, 10> &advances,
                         qreal ascent, PlacedDigits &placed)
{
    const QFont font = painter.font();
    // On the raster engine drawText ends in the glyph cache, laying out and itemizing each
    // number on its way there. The glyphs and their advances are known, so every number of
    // the strip goes to the cache in one run, at the positions drawText computes for it: a
    // number's left edge rounded to 1/64 of a pixel as drawText rounds it, and each digit
    // one shaped advance after the one before. Lines drawn with the text (underline and
    // the like) and an opaque background are left to drawText.
    if (painter.paintEngine() == nullptr || painter.paintEngine()->type() != QPaintEngine::Raster ||
        painter.pen().style() == Qt::NoPen || painter.backgroundMode() != Qt::TransparentMode || font.underline() ||
        font.overline() || font.strikeOut() || !whole_pixel_translation(painter)) {
        return false;
    }
    QPaintDevice *device = painter.device();
    if (!kept || kept->dpi_x != device->logicalDpiX() || kept->dpi_y != device->logicalDpiY() ||
        !(kept->font == font)) {
        kept = digit_glyphs_for(font, device);
    }
    const LineNumberArea::Digits *digits = kept.get();
    const bool counted =
        std::all_of(numbers.begin(), numbers.end(), [](const auto &entry) { return entry.first >= 0; });
    if (!digits->usable || !counted) {
        return false;
    }
    placed.glyphs.reserve(static_cast<int>(numbers.size()) * 6);
    placed.positions.reserve(static_cast<int>(numbers.size()) * 6);
    placed.digits.reserve(numbers.size() * 6);
    for (const auto &[number, top] : numbers) {
        // The digits, last first, as QString::number writes them for a line number.
        std::array<size_t, 12> reversed{};
        size_t count = 0;
        auto rest = static_cast<unsigned>(number);
        do {
            reversed[count++] = rest % 10;
            rest /= 10;
        } while (rest != 0);
        qreal advance = 0;
        for (size_t index = count; index-- > 0;) {
            advance += advances[reversed[index]];
        }
        qreal x = in_sixty_fourths(width - advance);
        const qreal baseline = top + ascent;
        for (size_t index = count; index-- > 0;) {
            placed.glyphs.append(digits->glyphs[reversed[index]]);
            placed.positions.append(QPointF(x, baseline));
            placed.digits.push_back(static_cast<uint8_t>(reversed[index]));
            x += digits->advances[reversed[index]];
        }
    }
    return true;
}

// The metrics drawText places a number by, and the painter's font made unshaped.
static QFont prepare_digit_font(QPainter &painter, std::array<qreal, 10> &advances, qreal &ascent)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (int digit = 0; digit < 10; ++digit) {
        advances[static_cast<size_t>(digit)] = metrics.horizontalAdvance(QChar(u'0' + digit));
    }
    ascent = metrics.ascent();
    // Digits need no shaping: their glyphs stand at their advances, which is all the
    // shaper would work out for each number again.
    const QFont font = painter.font();
    QFont unshaped = font;
    unshaped.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
    painter.setFont(unshaped);
    return font;
}

void LineNumberArea::draw_numbers(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width,
                                  std::unique_ptr<Digits> &kept)
{
    if (numbers.empty()) {
        return;
    }
    // A right-aligned drawText lays out and shapes each number twice over (once to measure
    // it, once to draw it): most of what a scroll step paid beyond the text itself. A
    // number's width is its digits' advances, so it is placed from those and drawn once,
    // on the same pixels.
    std::array<qreal, 10> advances{};
    qreal ascent = 0;
    const QFont font = prepare_digit_font(painter, advances, ascent);
    PlacedDigits placed;
    if (place_digits(painter, numbers, width, kept, advances, ascent, placed)) {
        QGlyphRun run;
        run.setRawFont(kept->raw_font);
        run.setGlyphIndexes(placed.glyphs);
        run.setPositions(placed.positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        painter.setFont(font);
        return;
    }
    for (const auto &[number, top] : numbers) {
        const QString text = QString::number(number);
        qreal advance = 0;
        for (const QChar digit : text) {
            advance += advances[static_cast<size_t>(digit.unicode() - u'0')];
        }
        painter.drawText(QPointF(width - advance, top + ascent), text);
    }
    painter.setFont(font);
}

// Each digit drawn on one opaque background at each 1/64 of a pixel it can start at, as
// the glyph cache blends it there: the pixels it changes (its ink) and their values.
// Where the boxes around a strip's inks do not meet one another, nor what is painted over
// the strip, every pixel of the strip holds the background or one digit's blend onto it,
// so copying the kept pictures gives the pixels drawing the glyphs gives, without
// blending each digit again on every paint.
struct LineNumberArea::DigitPictures {
    struct Picture {
        bool usable = false;
        // The ink's bounding box and each inked pixel's place and value, from the glyph's
        // whole-pixel origin, and the whole box row by row, the background around the ink
        // included: a box wholly inside the strip is copied a row at a time.
        QRect box;
        std::vector<QPoint> places;
        std::vector<quint32> pixels;
        std::vector<quint32> tile;
    };

    // Where one digit's picture goes on the strip.
    struct Placement {
        const Picture *picture = nullptr;
        QPoint origin;
        QRect box;
    };

    QFont font;
    int dpi_x = 0;
    int dpi_y = 0;
    QRgb pen = 0;
    QRgb background = 0;
    QImage::Format format = QImage::Format_Invalid;
    QPainter::RenderHints hints;
    // Strips whose digits' boxes met: drawn the ordinary way from then on.
    bool touching_seen = false;
    // The value of a pixel no glyph touched: the background as the pictures hold it.
    quint32 empty = 0;
    // The strip being composed and where its digits go, kept so that a paint neither
    // allocates nor faults in fresh pages for them.
    QImage strip;
    std::vector<Placement> placements;
    std::array<std::array<Picture, 64>, 10> pictures;
};

namespace {

// Draws a sheet of digits as a widget's paint would: the glyph cache picks its glyph
// format by what is painted on, and a widget's may differ from an image's.
class DigitSheet : public QWidget {
public:
    DigitSheet(const QRawFont &font, QVector<quint32> glyphs, QVector<QPointF> positions, QPainter::RenderHints hints)
        : font_(font), glyphs_(std::move(glyphs)), positions_(std::move(positions)), hints_(hints)
    {
    }

    QImage draw(const QSize &size, QImage::Format format, const QColor &background, const QColor &pen)
    {
        pen_ = pen;
        resize(size);
        QImage sheet(size, format);
        {
            QPainter fill(&sheet);
            fill.setCompositionMode(QPainter::CompositionMode_Source);
            fill.fillRect(sheet.rect(), background);
        }
        render(&sheet, QPoint(), QRegion(), {});
        return sheet;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(~hints_, false);
        painter.setRenderHints(hints_, true);
        painter.setPen(pen_);
        QGlyphRun run;
        run.setRawFont(font_);
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }

private:
    QRawFont font_;
    QVector<quint32> glyphs_;
    QVector<QPointF> positions_;
    QPainter::RenderHints hints_;
    QColor pen_;
};

void make_digit_pictures(LineNumberArea::DigitPictures &kept, const LineNumberArea::Digits &digits, qreal ascent,
                         const QColor &background, const QColor &pen)
{
    // One slot per digit and start, roomy enough that a glyph's ink stays off its edges;
    // a glyph whose ink reaches an edge is left to the ordinary drawing.
    const qreal widest = *std::max_element(digits.advances.begin(), digits.advances.end());
    const int slot_width = 3 * static_cast<int>(std::ceil(std::max<qreal>(widest, 1))) + 8;
    const int slot_height = 3 * static_cast<int>(std::ceil(std::max<qreal>(ascent, 1))) + 8;
    const int left = slot_width / 3;
    const int top = slot_height / 3;
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    for (int digit = 0; digit < 10; ++digit) {
        for (int start = 0; start < 64; ++start) {
            glyphs.append(digits.glyphs[static_cast<size_t>(digit)]);
            positions.append(QPointF(start * slot_width + left + start / 64.0, digit * slot_height + top + ascent));
        }
    }
    const QSize size(64 * slot_width, 10 * slot_height);
    DigitSheet sheet(digits.raw_font, glyphs, positions, kept.hints);
    // White on black changes every pixel a glyph covers at all; the pen's colour on the
    // background gives the values.
    const QImage ink = sheet.draw(size, kept.format, Qt::black, Qt::white);
    const QImage blended = sheet.draw(size, kept.format, background, pen);
    const quint32 empty_ink = reinterpret_cast<const quint32 *>(ink.constScanLine(0))[0];
    const quint32 empty_blend = reinterpret_cast<const quint32 *>(blended.constScanLine(0))[0];
    kept.empty = empty_blend;
    for (int digit = 0; digit < 10; ++digit) {
        for (int start = 0; start < 64; ++start) {
            LineNumberArea::DigitPictures::Picture &picture =
                kept.pictures[static_cast<size_t>(digit)][static_cast<size_t>(start)];
            const QRect slot(start * slot_width, digit * slot_height, slot_width, slot_height);
            int min_x = INT_MAX;
            int min_y = INT_MAX;
            int max_x = INT_MIN;
            int max_y = INT_MIN;
            bool clean = true;
            for (int y = slot.top(); y <= slot.bottom(); ++y) {
                const auto *ink_row = reinterpret_cast<const quint32 *>(ink.constScanLine(y));
                const auto *blend_row = reinterpret_cast<const quint32 *>(blended.constScanLine(y));
                for (int x = slot.left(); x <= slot.right(); ++x) {
                    if (ink_row[x] == empty_ink) {
                        // Untouched by the glyph in one drawing, so in the other too.
                        clean = clean && blend_row[x] == empty_blend;
                        continue;
                    }
                    min_x = std::min(min_x, x);
                    max_x = std::max(max_x, x);
                    min_y = std::min(min_y, y);
                    max_y = std::max(max_y, y);
                }
            }
            picture.usable = false;
            if (!clean) {
                continue;
            }
            if (min_x > max_x) {
                // A glyph with no ink: nothing to copy.
                picture.usable = true;
                continue;
            }
            const QRect box(QPoint(min_x, min_y), QPoint(max_x, max_y));
            if (box.left() <= slot.left() || box.right() >= slot.right() || box.top() <= slot.top() ||
                box.bottom() >= slot.bottom()) {
                continue;
            }
            const QPoint origin(slot.left() + left, slot.top() + top);
            picture.box = box.translated(-origin);
            for (int y = box.top(); y <= box.bottom(); ++y) {
                const auto *ink_row = reinterpret_cast<const quint32 *>(ink.constScanLine(y));
                const auto *blend_row = reinterpret_cast<const quint32 *>(blended.constScanLine(y));
                for (int x = box.left(); x <= box.right(); ++x) {
                    if (ink_row[x] != empty_ink) {
                        picture.places.push_back(QPoint(x, y) - origin);
                        picture.pixels.push_back(blend_row[x]);
                    }
                }
                picture.tile.insert(picture.tile.end(), blend_row + box.left(), blend_row + box.right() + 1);
            }
            picture.usable = true;
        }
    }
}

}  // namespace

bool LineNumberArea::paint_numbers_on_background(QPainter &painter, const QRect &area, const QColor &background,
                                                 const std::vector<std::pair<int, int>> &numbers, int width,
                                                 const std::vector<QRect> &painted_after)
{
    if (area.isEmpty() || background.alpha() != 255 || painter.paintEngine() == nullptr ||
        painter.paintEngine()->type() != QPaintEngine::Raster || painter.device() == nullptr ||
        painter.device()->devType() != QInternal::Widget || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.pen().brush().style() != Qt::SolidPattern || !painter.pen().brush().transform().isIdentity()) {
        return false;
    }
    QPaintDevice *target = painter.paintEngine()->paintDevice();
    if (target == nullptr || target->devType() != QInternal::Image) {
        return false;
    }
    const QImage::Format format = static_cast<QImage *>(target)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    std::array<qreal, 10> advances{};
    qreal ascent = 0;
    const QFont font = prepare_digit_font(painter, advances, ascent);
    PlacedDigits placed;
    const bool placeable = place_digits(painter, numbers, width, digits_, advances, ascent, placed);
    const QFont unshaped = painter.font();
    painter.setFont(font);
    if (!placeable) {
        return false;
    }
    QPaintDevice *device = painter.device();
    const QColor pen = painter.pen().color();
    if (!pictures_ || pictures_->dpi_x != device->logicalDpiX() || pictures_->dpi_y != device->logicalDpiY() ||
        !(pictures_->font == unshaped) || pictures_->pen != pen.rgba() || pictures_->background != background.rgba() ||
        pictures_->format != format || pictures_->hints != painter.renderHints()) {
        pictures_ = std::make_unique<DigitPictures>();
        pictures_->font = unshaped;
        pictures_->dpi_x = device->logicalDpiX();
        pictures_->dpi_y = device->logicalDpiY();
        pictures_->pen = pen.rgba();
        pictures_->background = background.rgba();
        pictures_->format = format;
        pictures_->hints = painter.renderHints();
        make_digit_pictures(*pictures_, *digits_, ascent, background, pen);
    }
    if (pictures_->touching_seen) {
        return false;
    }

    if (pictures_->strip.size() != area.size()) {
        pictures_->strip = QImage(area.size(), format);
    }
    QImage &strip = pictures_->strip;
    {
        QPainter fill(&strip);
        fill.fillRect(strip.rect(), background);
    }
    const QRect strip_rect(QPoint(0, 0), area.size());
    std::vector<QRect> covered;
    for (const QRect &after : painted_after) {
        const QRect part = after.intersected(area).translated(-area.topLeft());
        if (!part.isEmpty()) {
            covered.push_back(part);
        }
    }
    // A box's pixels around its ink must be what the fill left, or copying it whole would
    // not give the background there.
    auto *bits = reinterpret_cast<quint32 *>(strip.bits());
    if (bits[0] != pictures_->empty) {
        return false;
    }
    // Boxes that meet would have one copy overwrite another's ink: only blending them one
    // over the other gives those pixels. The numbers run top to bottom and each number's
    // digits left to right, so a box clear of every row above and of the digit before it
    // is clear of all the others.
    std::vector<DigitPictures::Placement> &placements = pictures_->placements;
    placements.clear();
    const qreal device_dx = painter.deviceTransform().dx();
    qreal row_baseline = 0;
    int above_bottom = INT_MIN;
    int row_bottom = INT_MIN;
    int before_right = INT_MIN;
    for (int index = 0; index < placed.glyphs.size(); ++index) {
        const QPointF position = placed.positions.at(index);
        // A glyph at device x 0 takes another subpixel form than at any other whole pixel.
        if (position.x() + device_dx == 0) {
            return false;
        }
        const qreal whole = std::floor(position.x());
        const auto start = static_cast<size_t>((position.x() - whole) * 64);
        const DigitPictures::Picture &picture = pictures_->pictures[placed.digits[static_cast<size_t>(index)]][start];
        if (!picture.usable) {
            return false;
        }
        if (picture.places.empty()) {
            continue;
        }
        // The row's top: the baseline less the ascent both drawings share.
        const QPoint origin(static_cast<int>(whole) - area.left(),
                            static_cast<int>(std::lround(position.y() - ascent)) - area.top());
        const QRect box = picture.box.translated(origin);
        if (placements.empty() || position.y() != row_baseline) {
            row_baseline = position.y();
            above_bottom = std::max(above_bottom, row_bottom);
            row_bottom = INT_MIN;
            before_right = INT_MIN;
        }
        if (box.top() <= above_bottom || box.left() <= before_right) {
            pictures_->touching_seen = true;
            return false;
        }
        row_bottom = std::max(row_bottom, box.bottom());
        before_right = box.right();
        placements.push_back({&picture, origin, box});
    }
    const auto stride = static_cast<size_t>(strip.bytesPerLine() / 4);
    for (const DigitPictures::Placement &placement : placements) {
        const DigitPictures::Picture &picture = *placement.picture;
        const QRect &box = placement.box;
        const bool inside = strip_rect.contains(box);
        const bool under =
            std::any_of(covered.begin(), covered.end(), [&box](const QRect &part) { return part.intersects(box); });
        if (!inside || under) {
            for (size_t at = 0; at < picture.places.size(); ++at) {
                const QPoint place = picture.places[at] + placement.origin;
                if (!strip_rect.contains(place)) {
                    continue;
                }
                if (std::any_of(covered.begin(), covered.end(),
                                [&place](const QRect &part) { return part.contains(place); })) {
                    return false;
                }
                bits[static_cast<size_t>(place.y()) * stride + static_cast<size_t>(place.x())] = picture.pixels[at];
            }
            continue;
        }
        // A box is a few pixels wide: its rows are copied in fixed blocks, not through a call.
        const int box_width = box.width();
        const quint32 *source = picture.tile.data();
        for (int y = box.top(); y <= box.bottom(); ++y, source += box_width) {
            quint32 *into = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(box.left());
            int at = 0;
            for (; at + 4 <= box_width; at += 4) {
                std::memcpy(into + at, source + at, 4 * sizeof(quint32));
            }
            for (; at < box_width; ++at) {
                into[at] = source[at];
            }
        }
    }
    painter.drawImage(area.topLeft(), strip);
    return true;
}
