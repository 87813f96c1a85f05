/*
 * Paints the card in layers (background, header band, contour) and keeps two extra children in
 * place over its content: the contour overlay and the floating control. Both are positioned by
 * hand, when they are set and again on each resize, because no layout manages them. Exactly one of
 * card and overlay draws the contour, decided by foreground_outline_enabled_. The overlay holds no
 * look of its own but reads its owner's values as it paints.
 */
#include "shell/calm_results_card.h"

#include "base/python_number.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The inset of half a pixel centres a 1 px stroke on the outermost pixels, so none of it is cut
// off: a card 200 wide gets edges at 0.5 and 199.5. Fill, band and both contours share these
// bounds so that they coincide.
QRectF contour_bounds(const QRect &rect) { return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5); }

// The number of items of a header source: the sections of a header view, or the count
// property of another widget (a list, a tab bar); without one it counts as empty.
int item_count(const QWidget *widget)
{
    if (const auto *header = qobject_cast<const QHeaderView *>(widget)) {
        return header->count();
    }
    return widget->property("count").toInt();
}

}  // namespace

// The owner is also the Qt parent and deletes the overlay, so owner_ stays valid as long as the
// overlay can paint.
CalmCardOutline::CalmCardOutline(CalmResultsCard *owner) : QWidget(owner), owner_(owner)
{
    // The overlay covers the whole card: without this attribute it would take the clicks meant for
    // the table.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

void CalmCardOutline::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(owner_->border());
    pen.setWidthF(1.0);
    if (owner_->cosmetic_outline()) {
        pen.setCosmetic(true);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(contour_bounds(rect()), owner_->corner_radius(), owner_->corner_radius());
}

CalmResultsCard::CalmResultsCard(QWidget *parent) : QFrame(parent) {}

void CalmResultsCard::set_colours(const QColor &background, const QColor &border)
{
    background_ = background;
    border_ = border;
    update();
    if (foreground_outline_ != nullptr) {
        foreground_outline_->update();
    }
}

// The overlay is created on the first use and afterwards only hidden, so switching back and forth
// reuses it.
void CalmResultsCard::set_foreground_outline(bool enabled)
{
    foreground_outline_enabled_ = enabled;
    if (enabled) {
        if (foreground_outline_ == nullptr) {
            foreground_outline_ = new CalmCardOutline(this);
        }
        _position_foreground_outline();
        foreground_outline_->show();
        // Raised again so it stays above children added before it.
        foreground_outline_->raise();
    } else if (foreground_outline_ != nullptr) {
        foreground_outline_->hide();
    }
    update();
}

void CalmResultsCard::set_cosmetic_outline(bool enabled)
{
    cosmetic_outline_ = enabled;
    if (foreground_outline_ != nullptr) {
        foreground_outline_->update();
    }
    update();
}

void CalmResultsCard::set_glass(bool enabled, bool light)
{
    // Results tables keep one quiet contour: a glass rim would draw a bright band between
    // the table and its frame.
    glass_enabled_ = enabled;
    glass_light_ = light;
    update();
}

void CalmResultsCard::set_top_fill(const QColor &colour, const QList<QWidget *> &sources)
{
    top_fill_ = colour;
    if (!sources.isEmpty()) {
        top_fill_sources_.clear();
        // Held as QPointer, so a source that is destroyed becomes null and is passed over in
        // header_band_source.
        for (QWidget *source : sources) {
            top_fill_sources_.append(source);
        }
    }
    update();
}

// Qt hides a widget that moves to a new parent, so the caller has to show it afterwards. Passing
// null only forgets the earlier widget, which remains a child of the card.
void CalmResultsCard::set_floating_widget(QWidget *widget)
{
    floating_widget_ = widget;
    if (widget != nullptr) {
        widget->setParent(this);
        widget->raise();
    }
    _position_floating_widget();
}

void CalmResultsCard::_position_floating_widget()
{
    if (floating_widget_.isNull()) {
        return;
    }
    QWidget *widget = floating_widget_.data();
    // Rounds down, so 301 px of spare width gives x 150. A widget larger than the card would get a
    // negative position and is held at 0 instead.
    const int x = std::max(0, veldran::py::floordiv(width() - widget->width(), 2));
    const int y = std::max(0, height() - widget->height() - 3);
    widget->move(x, y);
    widget->raise();
}

void CalmResultsCard::_position_foreground_outline()
{
    if (foreground_outline_ == nullptr) {
        return;
    }
    foreground_outline_->setGeometry(rect());
    foreground_outline_->raise();
}

// In this order the overlay is raised last and ends above the floating widget, which still gets
// its clicks through it.
void CalmResultsCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    _position_floating_widget();
    _position_foreground_outline();
}

// The order of the sources is their priority: the first one that still exists, is visible and has
// items gives the band its height.
QWidget *CalmResultsCard::header_band_source() const
{
    for (const QPointer<QWidget> &source : top_fill_sources_) {
        if (!source.isNull() && source->isVisible() && item_count(source.data()) != 0) {
            return source.data();
        }
    }
    return nullptr;
}

QRectF CalmResultsCard::header_band() const
{
    const QWidget *source = header_band_source();
    if (source == nullptr || !top_fill_.isValid()) {
        return {};
    }
    const QRectF bounds = contour_bounds(rect());
    // A card of 300 by 200 with a header 32 high gets a band of 299 by 32 at (0.5, 0.5). The
    // height is capped for a card shorter than its header.
    return QRectF(bounds.left(), bounds.top(), bounds.width(),
                  std::min(bounds.height(), static_cast<double>(source->height())));
}

void CalmResultsCard::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(border_);
    pen.setWidthF(1.0);
    QPainterPath surface;
    surface.addRoundedRect(contour_bounds(rect()), corner_radius_, corner_radius_);
    painter.setPen(Qt::NoPen);
    painter.fillPath(surface, background_);
    const QRectF band = header_band();
    if (!band.isEmpty()) {
        // The clip cuts the band's square corners to the card's curve. restore removes it again,
        // since it would also cut the outer half of the contour.
        painter.save();
        painter.setClipPath(surface);
        painter.fillRect(band, top_fill_);
        painter.restore();
    }
    if (!foreground_outline_enabled_) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(surface);
    }
}
