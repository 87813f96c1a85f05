// The rail's update notice: the amber logo, the update and dismiss buttons, and the
// attention pulse (5200 ms of glow and sparkle, 2500 ms of rest) until acknowledged.

#include "shell/calm_navigation_rail.h"
#include "shell/calm_v_button.h"

#include "base/python_number.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

// Serves both announcement and withdrawal. An empty version is allowed and gives the general
// wording on the button and the skip action.
void CalmNavigationRail::set_update_available(bool available, const QString &version)
{
    update_available_ = available;
    // An announcement starts unacknowledged; a withdrawal counts as acknowledged.
    update_attention_seen_ = !available;
    menu_button->setProperty("updateAvailable", available);
    menu_button->set_update_available(available);
    menu_button->set_attention_active(available);
    update_button->setText(version.isEmpty() ? QStringLiteral("Update available")
                                             : QStringLiteral("New update: ") + version);
    skip_update_version_action->setText(version.isEmpty() ? QStringLiteral("Skip this version")
                                                          : QStringLiteral("Skip version ") + version);
    // The text buttons appear only in the expanded rail; in the collapsed one the logo alone
    // carries the notice.
    const bool shown = available && is_expanded_;
    update_button->setVisible(shown);
    update_dismiss_button->setVisible(shown);
    // The target width is stored even while the rail is collapsed, but the animation towards it
    // starts only if the rail is expanded.
    expanded_ = available ? expanded_update_ : expanded_default_;
    // Style rules that test a dynamic property are not evaluated again when it changes, so the
    // amber look needs this step.
    menu_button->style()->unpolish(menu_button);
    menu_button->style()->polish(menu_button);
    if (is_expanded_) {
        restart_width_animation(expanded_);
    }
    if (available) {
        menu_button->setToolTip(QStringLiteral("Open the VELDRAN menu \u2014 Update available"));
        // Ends a rest period left from an earlier announcement, so its timeout cannot restart the
        // pulse just begun.
        update_repeat_timer_->stop();
        // A pulse that is running goes on undisturbed.
        if (update_pulse_->state() != QAbstractAnimation::Running) {
            update_pulse_->start();
        }
    } else {
        menu_button->setToolTip(QStringLiteral("Open the VELDRAN menu"));
        update_repeat_timer_->stop();
        // Stopped before the glow is cleared, so that no further frame paints over the cleared
        // state.
        update_pulse_->stop();
        _clear_update_glow();
    }
}

CalmNavigationRail::GlowFrame CalmNavigationRail::update_glow_frame(bool available, double progress)
{
    if (!available) {
        return {0.0, QColor(0, 0, 0, 0)};
    }
    const double strength = CalmVButton::seamless_attention_frame(progress).strength;
    // Without this cut-off a strength of zero would still give a blur radius of 6.
    if (strength <= 0.0001) {
        return {0.0, QColor(0, 0, 0, 0)};
    }
    // Strength 0.5 gives radius 11 and alpha 90, strength 1 gives 16 and 180. Halves round to the
    // even number: 0.125 makes 22.5, which becomes 22.
    return {6.0 + 10.0 * strength,
            QColor(255, 180, 74, static_cast<int>(veldran::py::round_half_even(180.0 * strength)))};
}

void CalmNavigationRail::_paint_update_glow(double progress)
{
    menu_button->set_attention_progress(progress);
    const GlowFrame frame = update_glow_frame(update_available_, progress);
    update_glow_->setBlurRadius(frame.blur_radius);
    update_glow_->setColor(frame.colour);
}

void CalmNavigationRail::_finish_update_attention()
{
    if (!update_available_) {
        return;
    }
    // The logo comes to rest between pulses. The timer starts only while the notice is
    // unacknowledged, so acknowledging it breaks the cycle.
    menu_button->set_attention_active(false);
    _clear_update_glow();
    if (!update_attention_seen_) {
        update_repeat_timer_->start();
    }
}

void CalmNavigationRail::_restart_update_attention()
{
    // Tested again because the update may have been withdrawn or acknowledged during the rest.
    if (!update_available_ || update_attention_seen_) {
        return;
    }
    menu_button->set_attention_active(true);
    update_pulse_->stop();
    update_pulse_->start();
}

// Ends the motion but not the notice: the amber logo and the buttons stay. Further calls return at
// the guard.
void CalmNavigationRail::acknowledge_update_attention()
{
    if (!update_available_ || update_attention_seen_) {
        return;
    }
    update_attention_seen_ = true;
    update_repeat_timer_->stop();
    update_pulse_->stop();
    menu_button->set_attention_active(false);
    _clear_update_glow();
}

void CalmNavigationRail::_clear_update_glow()
{
    menu_button->set_attention_progress(0.0);
    update_glow_->setBlurRadius(0);
    update_glow_->setColor(QColor(0, 0, 0, 0));
}

void CalmNavigationRail::_request_update()
{
    // Quiets the pulse before receivers of the signal run.
    acknowledge_update_attention();
    emit updateRequested();
}

void CalmNavigationRail::_show_update_dismiss_menu()
{
    acknowledge_update_attention();
    update_dismiss_menu->popup(update_dismiss_button->mapToGlobal(QPoint(0, update_dismiss_button->height())));
}
