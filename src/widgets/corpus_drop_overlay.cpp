/*
 * Paints a translucent rounded panel with a centred message over its parent. The fill and border
 * are both derived from one accent colour, with alphas chosen by the light or dark setting, and
 * each setter schedules a repaint.
 */
#include "widgets/corpus_drop_overlay.h"

#include "base/veldran_brand.h"

#include <QPainter>

#include <algorithm>

const QString CorpusDropOverlay::DEFAULT_MESSAGE = QStringLiteral("Drop to add to corpus");

CorpusDropOverlay::CorpusDropOverlay(QWidget *parent)
    : QWidget(parent), accent_(QString::fromLatin1(VELDRAN_ACCENT_COLOR)), message_(DEFAULT_MESSAGE)
{
    // Mouse events pass to what lies beneath, so the overlay does not block it while shown.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFocusPolicy(Qt::NoFocus);
    // An explicitly hidden child stays hidden when its parent is shown, so the overlay appears
    // only once it is shown itself.
    hide();
}

void CorpusDropOverlay::set_appearance(bool light, const QColor &accent)
{
    light_ = light;
    // An invalid accent falls back to the brand colour rather than keeping the previous one.
    accent_ = accent.isValid() ? accent : QColor(QString::fromLatin1(VELDRAN_ACCENT_COLOR));
    update();
}

void CorpusDropOverlay::set_message(const QString &message)
{
    message_ = message.isEmpty() ? DEFAULT_MESSAGE : message;
    update();
}

QColor CorpusDropOverlay::fill_colour() const
{
    QColor fill = accent_;
    fill.setAlpha(light_ ? 72 : 78);
    return fill;
}

QColor CorpusDropOverlay::border_colour() const
{
    QColor border = accent_;
    border.setAlpha(light_ ? 185 : 210);
    return border;
}

QColor CorpusDropOverlay::text_colour() const
{
    return QColor(light_ ? QStringLiteral("#20242B") : QStringLiteral("#F7F8FA"));
}

void CorpusDropOverlay::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The outer edge of the 1.5 px border meets the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(border_colour(), 1.5));
    painter.setBrush(fill_colour());
    painter.drawRoundedRect(frame, 11.0, 11.0);

    painter.setPen(text_colour());
    QFont font = this->font();
    // A font sized in pixels reports a point size of -1, so it too becomes 12 points here; larger
    // point sizes are kept.
    font.setPointSizeF(std::max(font.pointSizeF(), 12.0));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.drawText(rect().adjusted(18, 18, -18, -18), Qt::AlignCenter | Qt::TextWordWrap, message_);
}
