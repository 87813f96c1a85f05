#include "widgets/line_number_area.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>
#include <array>

LineNumberArea::LineNumberArea(QPlainTextEdit *parent, LineNumberAreaEditor *editor) : QWidget(parent), editor_(editor)
{
}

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

void LineNumberArea::draw_numbers(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width)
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
    for (const auto &[number, top] : numbers) {
        const QString digits = QString::number(number);
        qreal advance = 0;
        for (const QChar digit : digits) {
            advance += advances[static_cast<size_t>(digit.unicode() - u'0')];
        }
        painter.drawText(QPointF(width - advance, top + ascent), digits);
    }
    painter.setFont(font);
}
