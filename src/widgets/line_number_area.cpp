#include "widgets/line_number_area.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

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
    const QFontMetricsF metrics(painter.font(), painter.device());
    std::array<qreal, 10> advances{};
    for (int digit = 0; digit < 10; ++digit) {
        advances[static_cast<size_t>(digit)] = metrics.horizontalAdvance(QChar(u'0' + digit));
    }
    const qreal ascent = metrics.ascent();
    // Digits need no shaping: their glyphs stand at their advances, which is all the
    // shaper would work out for each number again.
    const QFont font = painter.font();
    QFont unshaped = font;
    unshaped.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
    painter.setFont(unshaped);

    // On the raster engine drawText ends in the glyph cache, laying out and itemizing each
    // number on its way there. The glyphs and their advances are known, so every number of
    // the strip goes to the cache in one run, at the positions drawText computes for it: a
    // number's left edge rounded to 1/64 of a pixel as drawText rounds it, and each digit
    // one shaped advance after the one before. Lines drawn with the text (underline and
    // the like) and an opaque background are left to drawText.
    const Digits *digits = nullptr;
    if (painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Raster &&
        painter.pen().style() != Qt::NoPen && painter.backgroundMode() == Qt::TransparentMode && !font.underline() &&
        !font.overline() && !font.strikeOut() && whole_pixel_translation(painter)) {
        QPaintDevice *device = painter.device();
        if (!kept || kept->dpi_x != device->logicalDpiX() || kept->dpi_y != device->logicalDpiY() ||
            !(kept->font == unshaped)) {
            kept = digit_glyphs_for(unshaped, device);
        }
        digits = kept.get();
    }
    const bool counted =
        std::all_of(numbers.begin(), numbers.end(), [](const auto &entry) { return entry.first >= 0; });
    if (digits != nullptr && digits->usable && counted) {
        QVector<quint32> glyphs;
        QVector<QPointF> positions;
        glyphs.reserve(static_cast<int>(numbers.size()) * 6);
        positions.reserve(static_cast<int>(numbers.size()) * 6);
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
                glyphs.append(digits->glyphs[reversed[index]]);
                positions.append(QPointF(x, baseline));
                x += digits->advances[reversed[index]];
            }
        }
        QGlyphRun run;
        run.setRawFont(digits->raw_font);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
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
