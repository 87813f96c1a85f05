// Toasts: short messages that float over the workspace, fade in, stay for their time and
// fade out, never taking layout space or a mouse click.

#include "window/services/services_area.h"

#include "widgets/calm_notification_lane_frame.h"
#include "widgets/wrapping_name_label.h"
#include "window/core/window_context.h"
#include "window/services/services_host.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

const int LANE_RADIUS = 12;
const int LANE_HEIGHT = 32;
const int LANE_INITIAL_WIDTH = 180;
const int LANE_MIN_WIDTH = 160;
const int LANE_MAX_WIDTH = 520;
// Room the lane keeps from its parent's sides; never narrower than LANE_FLOOR_WIDTH.
const int LANE_SIDE_ROOM = 28;
const int LANE_FLOOR_WIDTH = 80;
// The layout's margins (32) and breathing room round the text.
const int LANE_TEXT_PADDING = 42;
const int LANE_BOTTOM_GAP = 14;
// Above and below a message of more than one line.
const int LANE_WRAPPED_MARGIN = 8;
const int FADE_IN_MS = 140;
const int FADE_OUT_MS = 190;
const int MINIMUM_TOAST_MS = 500;

const QString LANE_STYLE = QStringLiteral(
    "QFrame#veldranNotificationLane {background-color: transparent;border: none;padding: 0; margin: 0;}");
const QString LABEL_STYLE = QStringLiteral(
    "QLabel#veldranToast {background-color: transparent;color: #FFFFFF;border: none;padding: 0;font-size: 11px; "
    "font-weight: 400;}");

// Keeps the lane placed while whatever widget holds it is resized, including after the
// lane has moved to another parent.
class LaneFollower : public QObject {
public:
    LaneFollower(QWidget *lane, std::function<void()> place) : QObject(lane), lane_(lane), place_(std::move(place))
    {
        lane->installEventFilter(this);
        watch(lane->parentWidget());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == lane_ && event->type() == QEvent::ParentChange) {
            watch(lane_->parentWidget());
        } else if (watched == parent_ && event->type() == QEvent::Resize) {
            place_();
        }
        return false;
    }

private:
    void watch(QWidget *parent)
    {
        if (parent_ != nullptr) {
            parent_->removeEventFilter(this);
        }
        parent_ = parent;
        if (parent_ != nullptr) {
            parent_->installEventFilter(this);
        }
    }

    QWidget *lane_;
    QPointer<QWidget> parent_;
    std::function<void()> place_;
};

// The lane's width for the message within the room its parent gives. A message wider than
// the label goes on in further lines, the lane as tall as they are: cut at its end, a
// failure lost what it named last, the folder a copy could not be written to.
void fit_lane_to_text(QWidget *lane, QLabel *label, const QString &message)
{
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    const int advance = metrics.horizontalAdvance(message);
    const QWidget *parent = lane->parentWidget();
    const int parent_width = parent != nullptr ? parent->width() : LANE_MAX_WIDTH;
    const int available = std::max(LANE_FLOOR_WIDTH, parent_width - LANE_SIDE_ROOM);
    const int width = std::min({std::max(LANE_MIN_WIDTH, advance + LANE_TEXT_PADDING), LANE_MAX_WIDTH, available});
    label->setText(message);
    const QMargins margins = lane->layout() != nullptr ? lane->layout()->contentsMargins() : QMargins();
    const int room = width - margins.left() - margins.right();
    const int text_height = label->heightForWidth(room);
    const bool wrapped = text_height >= 2 * metrics.height();
    lane->setFixedSize(width, wrapped ? std::max(LANE_HEIGHT, text_height + 2 * LANE_WRAPPED_MARGIN) : LANE_HEIGHT);
}

// A duration in whole milliseconds, cut toward zero, at least the minimum.
int toast_duration_ms(double duration_ms)
{
    if (std::isnan(duration_ms)) {
        return MINIMUM_TOAST_MS;
    }
    const double whole = std::trunc(std::min(duration_ms, static_cast<double>(INT_MAX)));
    return std::max(MINIMUM_TOAST_MS, static_cast<int>(std::max(whole, static_cast<double>(INT_MIN))));
}

}  // namespace

void ServicesArea::configure_transient_notifications(QWidget *parent)
{
    auto *lane = new CalmNotificationLaneFrame(LANE_RADIUS, parent);
    lane->setObjectName(QStringLiteral("veldranNotificationLane"));
    lane->setFixedSize(LANE_INITIAL_WIDTH, LANE_HEIGHT);
    lane->setAttribute(Qt::WA_StyledBackground, true);
    lane->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto *layout = new QHBoxLayout(lane);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    _toast.notification_lane = lane;

    // Messages carry file names, folders and user text: never read as markup, and broken
    // within a path too long for a line.
    auto *toast = new WrappingNameLabel(QString(), lane);
    toast->setObjectName(QStringLiteral("veldranToast"));
    toast->setAlignment(Qt::AlignCenter);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layout->addWidget(toast, 1);
    _toast.toast_label = toast;

    _toast.notification_active = false;
    toast->hide();
    lane->hide();

    auto *effect = new QGraphicsOpacityEffect(lane);
    effect->setOpacity(0.0);
    lane->setGraphicsEffect(effect);
    _toast.toast_opacity_effect = effect;

    _toast.toast_fade_in = new QPropertyAnimation(effect, "opacity", _context.context_window());
    _toast.toast_fade_in->setDuration(FADE_IN_MS);
    _toast.toast_fade_in->setStartValue(0.0);
    _toast.toast_fade_in->setEndValue(1.0);
    _toast.toast_fade_in->setEasingCurve(QEasingCurve::OutCubic);
    _toast.toast_fade_out = new QPropertyAnimation(effect, "opacity", _context.context_window());
    _toast.toast_fade_out->setDuration(FADE_OUT_MS);
    _toast.toast_fade_out->setStartValue(1.0);
    _toast.toast_fade_out->setEndValue(0.0);
    _toast.toast_fade_out->setEasingCurve(QEasingCurve::InCubic);
    QObject::connect(_toast.toast_fade_out, &QPropertyAnimation::finished, _context.context_window(),
                     [this] { hide_transient_notification(); });

    style_transient_notification();

    _toast.toast_timer = new QTimer(_context.context_window());
    _toast.toast_timer->setSingleShot(true);
    QObject::connect(_toast.toast_timer, &QTimer::timeout, _context.context_window(),
                     [this] { fade_out_transient_notification(); });

    new LaneFollower(lane, [this] {
        // A toast shown before the window was laid out (an open from the command line,
        // a recovery at start-up) was measured against a parent a few pixels wide and
        // would keep a fragment of its text; it takes the room the parent has now.
        if (_toast.notification_active && _toast.notification_lane && _toast.toast_label) {
            fit_lane_to_text(_toast.notification_lane, _toast.toast_label, _toast.message);
        }
        position_transient_notification();
    });
}

void ServicesArea::show_toast(const QString &message, double duration_ms)
{
    const int duration = toast_duration_ms(duration_ms);
    _host->observe_toast(message, duration);
    if (!_toast.notification_lane || !_toast.toast_label) {
        return;
    }
    // Stopping the fade-out is not its end: the lane stays and fades in again.
    _toast.toast_timer->stop();
    _toast.toast_fade_in->stop();
    _toast.toast_fade_out->stop();

    _toast.message = message;
    _toast.notification_active = true;
    style_transient_notification();

    fit_lane_to_text(_toast.notification_lane, _toast.toast_label, message);

    _toast.toast_opacity_effect->setOpacity(0.0);
    _toast.notification_lane->show();
    _toast.toast_label->show();
    position_transient_notification();
    _toast.notification_lane->raise();

    _toast.toast_fade_in->start();
    // The toast's time counts from the start of its fade-in.
    _toast.toast_timer->start(duration);
}

void ServicesArea::style_transient_notification()
{
    if (!_toast.toast_label) {
        return;
    }
    // Both modes show a dark, slightly translucent lane with white text.
    const bool light = _host->light_appearance_chosen();
    // The sheets never change; set again they would only polish the lane and its label
    // once more on every appearance pass.
    if (_toast.notification_lane->styleSheet() != LANE_STYLE) {
        _toast.notification_lane->setStyleSheet(LANE_STYLE);
    }
    if (light) {
        _toast.notification_lane->set_colours(QColor(55, 62, 70, 224), QColor(255, 255, 255, 105));
    } else {
        _toast.notification_lane->set_colours(QColor(43, 50, 58, 232), QColor(125, 139, 151, 105));
    }
    if (_toast.toast_label->styleSheet() != LABEL_STYLE) {
        _toast.toast_label->setStyleSheet(LABEL_STYLE);
    }
}

void ServicesArea::position_transient_notification()
{
    if (!_toast.notification_lane) {
        return;
    }
    const QWidget *parent = _toast.notification_lane->parentWidget();
    if (parent == nullptr) {
        return;
    }
    const int x = std::max(0, (parent->width() - _toast.notification_lane->width()) / 2);
    const int y = std::max(0, parent->height() - _toast.notification_lane->height() - LANE_BOTTOM_GAP);
    _toast.notification_lane->move(x, y);
}

void ServicesArea::fade_out_transient_notification()
{
    if (!_toast.notification_active) {
        return;
    }
    // A toast caught fading in fades out from where it stands.
    _toast.toast_fade_in->stop();
    _toast.toast_fade_out->setStartValue(_toast.toast_opacity_effect->opacity());
    _toast.toast_fade_out->start();
}

void ServicesArea::hide_transient_notification()
{
    if (_toast.toast_timer) {
        _toast.toast_timer->stop();
    }
    if (_toast.toast_fade_in) {
        _toast.toast_fade_in->stop();
    }
    if (_toast.toast_fade_out) {
        _toast.toast_fade_out->stop();
    }
    _toast.notification_active = false;
    if (_toast.toast_label) {
        _toast.toast_label->hide();
    }
    if (_toast.notification_lane) {
        _toast.notification_lane->hide();
    }
}
