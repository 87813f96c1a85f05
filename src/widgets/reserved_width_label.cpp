/*
 * Raises the label's minimum width to that of a given widest text plus a fixed extra.
 */
#include "widgets/reserved_width_label.h"

ReservedWidthLabel::ReservedWidthLabel(const QString &text, const QString &widest_text, int extra, QWidget *parent)
    : QLabel(text, parent), widest_text_(widest_text), extra_(extra)
{
}

QSize ReservedWidthLabel::minimumSizeHint() const
{
    QSize least = QLabel::minimumSizeHint();
    if (!reserves_when_empty_ && text().isEmpty()) {
        return least;
    }
    // A width of -1 means nothing is measured yet; a new font or screen resolution makes the
    // stored width stale.
    if (measured_width_ < 0 || measured_font_ != font() || measured_dpi_ != logicalDpiX()) {
        measured_font_ = font();
        measured_dpi_ = logicalDpiX();
        measured_width_ = fontMetrics().horizontalAdvance(widest_text_);
    }
    // A shown text wider than the reserved one still gets its own width.
    least.setWidth(std::max(least.width(), measured_width_ + extra_));
    return least;
}

void ReservedWidthLabel::set_reserves_when_empty(bool reserves)
{
    if (reserves != reserves_when_empty_) {
        reserves_when_empty_ = reserves;
        // The hint depends on this flag, so the layout must ask for it again.
        updateGeometry();
    }
}
