#include "widgets/veldran_modal_scrim.h"

#include "widgets/window_silhouette.h"

#include <QBackingStore>
#include <QDragEnterEvent>
#include <QEvent>
#include <QPainter>

VeldranModalScrim::VeldranModalScrim(QWidget *parent)
    : QWidget(parent), surface_(0, 0, 0, 132), top_radius_(veldran::widgets::silhouette_top_radius(parent)),
      bottom_radius_(veldran::widgets::silhouette_bottom_radius())
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    // No style sheet draws a background for it and nothing but its own painting covers it.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Mouse events stay on: the scrim keeps the pointer from the widgets beneath. Drags
    // too (see dragEnterEvent).
    setAcceptDrops(true);
    hide();
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

namespace {

// A drag the scrim did not take would go on to the window beneath, which opens projects
// and imports transcripts dropped on it, under the question that waits: it is taken here,
// with nothing to do, so the pointer shows that nothing can be dropped.
void take_with_nothing_to_do(QDropEvent *event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

}  // namespace

void VeldranModalScrim::dragEnterEvent(QDragEnterEvent *event) { take_with_nothing_to_do(event); }

void VeldranModalScrim::dragMoveEvent(QDragMoveEvent *event) { take_with_nothing_to_do(event); }

void VeldranModalScrim::dropEvent(QDropEvent *event) { take_with_nothing_to_do(event); }

bool VeldranModalScrim::eventFilter(QObject *watched, QEvent *event)
{
    // An update request makes the window repaint everything marked, and hiding the scrim
    // marked all it covered.
    if (event->type() == QEvent::UpdateRequest && watched == parent() && isHidden()) {
        store_is_bare_ = true;
    }
    return QWidget::eventFilter(watched, event);
}

void VeldranModalScrim::setVisible(bool visible)
{
    if (visible && isHidden()) {
        QWidget *window = parentWidget();
        QBackingStore *store = window != nullptr && window->isWindow() ? window->backingStore() : nullptr;
        QPaintDevice *device = store != nullptr ? store->paintDevice() : nullptr;
        if (store_is_bare_ && device != nullptr && device->devType() == QInternal::Image) {
            backdrop_ = static_cast<const QImage *>(device)->copy();
            backdrop_dimmed_ = false;
            backdrop_taken_.start();
        }
        store_is_bare_ = false;
        setAttribute(Qt::WA_OpaquePaintEvent, backdrop_fits());
    }
    QWidget::setVisible(visible);
}

void VeldranModalScrim::drop_backdrop()
{
    backdrop_ = QImage();
    backdrop_dimmed_ = false;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void VeldranModalScrim::retake_backdrop()
{
    QWidget *window = parentWidget();
    if (window == nullptr || !isVisible()) {
        return;
    }
    // The window painted bare and this painted over it at once, before any event is
    // processed: the bare frame is flushed only to be replaced by the dimmed one.
    hide();
    window->repaint();
    show();
    repaint();
}

qint64 VeldranModalScrim::backdrop_age_milliseconds() const
{
    return backdrop_.isNull() || !backdrop_taken_.isValid() ? -1 : backdrop_taken_.elapsed();
}

bool VeldranModalScrim::backdrop_fits() const
{
    if (backdrop_.isNull() || parentWidget() == nullptr || pos() != QPoint(0, 0)) {
        return false;
    }
    const double ratio = backdrop_.devicePixelRatio();
    return QSize(qRound(width() * ratio), qRound(height() * ratio)) == backdrop_.size() &&
           parentWidget()->size() == size();
}

void VeldranModalScrim::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (testAttribute(Qt::WA_OpaquePaintEvent) && !backdrop_fits()) {
        drop_backdrop();
    }
}

void VeldranModalScrim::set_appearance(bool light)
{
    const QColor surface = light ? QColor(42, 44, 48, 142) : QColor(7, 10, 13, 142);
    if (surface == surface_) {
        return;
    }
    surface_ = surface;
    // A frame dimmed in the old colour cannot be dimmed again: the window shows through.
    if (backdrop_dimmed_) {
        drop_backdrop();
    }
    update();
}

void VeldranModalScrim::paintEvent(QPaintEvent * /*event*/)
{
    const auto dim = [this](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(surface_);
        painter.drawPath(veldran::widgets::window_silhouette(QRectF(rect()), top_radius_, bottom_radius_, this));
    };
    QPainter painter(this);
    if (paints_backdrop()) {
        // The frame is dimmed once, not at every paint: a prompt after another, and every
        // activation change under one, repaint the scrim over the same frame.
        if (!backdrop_dimmed_) {
            QPainter dimming(&backdrop_);
            dim(dimming);
            backdrop_dimmed_ = true;
        }
        // Copied as it is, the window's transparent corners included.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(rect()), backdrop_);
        return;
    }
    dim(painter);
}
