/*
 * Paints one glyph, chosen by a kind string fixed at construction, over an otherwise empty label.
 * Each paint first asks for a letters font: if there is one, the glyph is text and the paint ends
 * there. Otherwise a pen is set up and the kind picks a drawing, whose design coordinates are
 * mapped onto a centred box. A kind that matches nothing draws no glyph. The letters follow the
 * label's font, so a font change drops the held metrics and the next paint makes them again.
 */
#include "widgets/statistics_metric_icon.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

StatisticsMetricIcon::StatisticsMetricIcon(const QString &kind, QWidget *parent)
    : QLabel(parent), kind_(kind), accent_(QStringLiteral("#00B6AD"))
{
    // The label's own text stays empty, so the base paint puts no lettering under the glyph.
    setText(QString());
    setAlignment(Qt::AlignCenter);
}

void StatisticsMetricIcon::set_colour(const QColor &colour)
{
    accent_ = colour;
    update();
}

std::optional<QFont> StatisticsMetricIcon::letters_font() const
{
    if (kind_ != QLatin1String("words") && kind_ != QLatin1String("unique")) {
        return std::nullopt;
    }
    // Starting from the label's font keeps its other attributes. The "words" glyph replaces the
    // family and is 25 px; "unique" keeps the label's family at 19 px in medium weight.
    QFont letters = font();
    const bool words = kind_ == QLatin1String("words");
    if (words) {
        letters.setFamily(QStringLiteral("Georgia"));
    }
    letters.setPixelSize(words ? 25 : 19);
    letters.setWeight(words ? QFont::Normal : QFont::Medium);
    return letters;
}

void StatisticsMetricIcon::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        letters_held_.reset();
    }
    QLabel::changeEvent(event);
}

QRectF StatisticsMetricIcon::_centred_rect(const QRect &widget_rect, double width, double height)
{
    // The integer centre of a 40 × 40 rectangle at the origin is (19, 19), so a 29 × 30 box starts
    // at (4.5, 4).
    const QPoint centre = widget_rect.center();
    return QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height);
}

void StatisticsMetricIcon::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    if (const std::optional<QFont> letters = letters_font()) {
        if (!letters_held_) {
            // Metrics hold the font they measure once they have measured.
            letters_held_.emplace(QFont(letters->resolve(font()), this));
            static_cast<void>(letters_held_->leading());
        }
        painter.setFont(*letters);
        painter.setPen(accent_);
        painter.drawText(rect(), Qt::AlignCenter,
                         kind_ == QLatin1String("words") ? QStringLiteral("T") : QStringLiteral("Aa"));
        return;
    }

    QPen pen(accent_, 1.45, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // A cosmetic pen ignores the scaling set below. The "texts" drawing is scaled by 29/28 across
    // and 30/30 down, which would otherwise make upright lines thicker than level ones.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // Maps a design area onto the centred box. The translation comes before the scale, so it
    // counts in widget pixels; for "texts" the design point (28, 30) lands on the box's bottom
    // right corner. The transforms add up, so it may run only once in a paint.
    auto place = [&](double box_w, double box_h, double design_w, double design_h) {
        const QRectF bounds = _centred_rect(rect(), box_w, box_h);
        painter.translate(bounds.left(), bounds.top());
        painter.scale(bounds.width() / design_w, bounds.height() / design_h);
    };

    if (kind_ == QLatin1String("texts")) {
        place(29, 30, 28, 30);
        QPainterPath document;
        document.moveTo(5, 2.5);
        document.lineTo(16, 2.5);
        document.lineTo(23, 9.5);
        document.lineTo(23, 27.5);
        document.lineTo(5, 27.5);
        document.closeSubpath();
        painter.drawPath(document);
        // The outline cuts the top right corner from (16, 2.5) to (23, 9.5); these two lines close
        // the triangle into a folded corner.
        painter.drawLine(QPointF(16, 2.5), QPointF(16, 9.5));
        painter.drawLine(QPointF(16, 9.5), QPointF(23, 9.5));
        painter.drawLine(QPointF(9, 15), QPointF(19, 15));
        painter.drawLine(QPointF(9, 19), QPointF(19, 19));
        painter.drawLine(QPointF(9, 23), QPointF(16, 23));
    } else if (kind_ == QLatin1String("speakers")) {
        place(30, 27, 32, 28);
        painter.drawEllipse(QPointF(23, 9), 3.4, 3.4);
        // Shapes are not filled, so the front figure cannot hide the rear one. The rear shoulder
        // is therefore an open arc that begins at x 18.5, where the front one ends.
        QPainterPath rear;
        rear.moveTo(18.5, 17.2);
        rear.cubicTo(19.7, 16.3, 21.2, 15.8, 23, 15.8);
        rear.cubicTo(27.2, 15.8, 29.7, 18.7, 30.1, 24);
        painter.drawPath(rear);
        painter.drawEllipse(QPointF(10.5, 8), 4, 4);
        QPainterPath front;
        front.moveTo(2.5, 25);
        front.cubicTo(3, 19, 5.8, 15.8, 10.5, 15.8);
        front.cubicTo(15.2, 15.8, 18, 19, 18.5, 25);
        painter.drawPath(front);
    } else if (kind_ == QLatin1String("lexical_diversity")) {
        place(32, 32, 32, 32);
        QPainterPath sparkles;
        // Each star is four curves from tip to tip, bent inwards by control points near its
        // centre. The large one reaches 10.5 from (12.5, 13), the small one 5.5 from (25.5, 24).
        sparkles.moveTo(12.5, 2.5);
        sparkles.cubicTo(13.1, 8.8, 16.7, 12.4, 23, 13);
        sparkles.cubicTo(16.7, 13.6, 13.1, 17.2, 12.5, 23.5);
        sparkles.cubicTo(11.9, 17.2, 8.3, 13.6, 2, 13);
        sparkles.cubicTo(8.3, 12.4, 11.9, 8.8, 12.5, 2.5);
        sparkles.closeSubpath();
        sparkles.moveTo(25.5, 18.5);
        sparkles.cubicTo(25.85, 21.9, 27.6, 23.65, 31, 24);
        sparkles.cubicTo(27.6, 24.35, 25.85, 26.1, 25.5, 29.5);
        sparkles.cubicTo(25.15, 26.1, 23.4, 24.35, 20, 24);
        sparkles.cubicTo(23.4, 23.65, 25.15, 21.9, 25.5, 18.5);
        sparkles.closeSubpath();
        painter.drawPath(sparkles);
    }
}
