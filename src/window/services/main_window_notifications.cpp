// Toasts: short messages that float over the workspace, fade in, stay for their time and
// fade out, never taking layout space or a mouse click.

#include "window/core/main_window.h"

#include "widgets/calm_notification_lane_frame.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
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

// The lane's width for its label's text within the room its parent gives.
void fit_lane_to_text(QWidget *lane, QLabel *label)
{
    label->ensurePolished();
    const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const QWidget *parent = lane->parentWidget();
    const int parent_width = parent != nullptr ? parent->width() : LANE_MAX_WIDTH;
    const int available = std::max(LANE_FLOOR_WIDTH, parent_width - LANE_SIDE_ROOM);
    lane->setFixedWidth(std::min({std::max(LANE_MIN_WIDTH, advance + LANE_TEXT_PADDING), LANE_MAX_WIDTH, available}));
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

void Main::configure_transient_notifications()
{
    auto *lane = new CalmNotificationLaneFrame(LANE_RADIUS, centralwidget);
    lane->setObjectName(QStringLiteral("veldranNotificationLane"));
    lane->setFixedSize(LANE_INITIAL_WIDTH, LANE_HEIGHT);
    lane->setAttribute(Qt::WA_StyledBackground, true);
    lane->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto *layout = new QHBoxLayout(lane);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    notification_lane = lane;

    auto *toast = new QLabel(lane);
    toast->setObjectName(QStringLiteral("veldranToast"));
    toast->setAlignment(Qt::AlignCenter);
    toast->setWordWrap(false);
    // Messages carry file names and user text: never read them as markup.
    toast->setTextFormat(Qt::PlainText);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    toast->setFixedHeight(LANE_HEIGHT);
    layout->addWidget(toast, 1);
    toast_label = toast;

    _notification_active = false;
    toast->hide();
    lane->hide();

    auto *effect = new QGraphicsOpacityEffect(lane);
    effect->setOpacity(0.0);
    lane->setGraphicsEffect(effect);
    toast_opacity_effect = effect;

    toast_fade_in = new QPropertyAnimation(effect, "opacity", this);
    toast_fade_in->setDuration(FADE_IN_MS);
    toast_fade_in->setStartValue(0.0);
    toast_fade_in->setEndValue(1.0);
    toast_fade_in->setEasingCurve(QEasingCurve::OutCubic);
    toast_fade_out = new QPropertyAnimation(effect, "opacity", this);
    toast_fade_out->setDuration(FADE_OUT_MS);
    toast_fade_out->setStartValue(1.0);
    toast_fade_out->setEndValue(0.0);
    toast_fade_out->setEasingCurve(QEasingCurve::InCubic);
    connect(toast_fade_out, &QPropertyAnimation::finished, this, &Main::hide_transient_notification);

    style_transient_notification();

    toast_timer = new QTimer(this);
    toast_timer->setSingleShot(true);
    connect(toast_timer, &QTimer::timeout, this, &Main::fade_out_transient_notification);

    new LaneFollower(lane, [this] {
        // A toast shown before the window was laid out (an open from the command line,
        // a recovery at start-up) was measured against a parent a few pixels wide and
        // would keep a fragment of its text; it takes the room the parent has now.
        if (_notification_active && notification_lane && toast_label) {
            fit_lane_to_text(notification_lane, toast_label);
        }
        position_transient_notification();
    });
}

void Main::show_toast(const QString &message, double duration_ms)
{
    const int duration = toast_duration_ms(duration_ms);
    if (_toast_observer) {
        _toast_observer(message, duration);
    }
    if (!notification_lane || !toast_label) {
        return;
    }
    // Stopping the fade-out is not its end: the lane stays and fades in again.
    toast_timer->stop();
    toast_fade_in->stop();
    toast_fade_out->stop();

    toast_label->setText(message);
    _notification_active = true;
    style_transient_notification();

    fit_lane_to_text(notification_lane, toast_label);

    toast_opacity_effect->setOpacity(0.0);
    notification_lane->show();
    toast_label->show();
    position_transient_notification();
    notification_lane->raise();

    toast_fade_in->start();
    // The toast's time counts from the start of its fade-in.
    toast_timer->start(duration);
}

void Main::style_transient_notification()
{
    if (!toast_label) {
        return;
    }
    // Both modes show a dark, slightly translucent lane with white text.
    const bool light = appearance.appearance_mode == QLatin1String("light");
    notification_lane->setStyleSheet(LANE_STYLE);
    if (light) {
        notification_lane->set_colours(QColor(55, 62, 70, 224), QColor(255, 255, 255, 105));
    } else {
        notification_lane->set_colours(QColor(43, 50, 58, 232), QColor(125, 139, 151, 105));
    }
    toast_label->setStyleSheet(LABEL_STYLE);
}

void Main::position_transient_notification()
{
    if (!notification_lane) {
        return;
    }
    const QWidget *parent = notification_lane->parentWidget();
    if (parent == nullptr) {
        return;
    }
    const int x = std::max(0, (parent->width() - notification_lane->width()) / 2);
    const int y = std::max(0, parent->height() - notification_lane->height() - LANE_BOTTOM_GAP);
    notification_lane->move(x, y);
}

void Main::fade_out_transient_notification()
{
    if (!_notification_active) {
        return;
    }
    // A toast caught fading in fades out from where it stands.
    toast_fade_in->stop();
    toast_fade_out->setStartValue(toast_opacity_effect->opacity());
    toast_fade_out->start();
}

void Main::hide_transient_notification()
{
    if (toast_timer) {
        toast_timer->stop();
    }
    if (toast_fade_in) {
        toast_fade_in->stop();
    }
    if (toast_fade_out) {
        toast_fade_out->stop();
    }
    _notification_active = false;
    if (toast_label) {
        toast_label->hide();
    }
    if (notification_lane) {
        notification_lane->hide();
    }
}
