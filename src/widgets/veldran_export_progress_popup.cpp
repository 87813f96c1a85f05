/*
 * Shows a running job's status, counts and percentage, and limits how often they are redrawn.
 * Setters record the latest state and mark what changed; show_unless_held then either puts it up
 * or leaves it to the update timer, and both ways end in show_pending. That method may also be
 * called early, in which case the labels change at once but painting is held by the draw timer.
 * Both timers measure from last_update_, which restarts each time something is put up under an
 * interval. Cancelling only emits a signal and changes nothing here.
 */
#include "widgets/veldran_export_progress_popup.h"

#include "base/python_number.h"
#include "shell/shell_owner.h"
#include "widgets/plain_text_tooltip.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

QString grouped(qint64 count) { return QString::fromStdString(veldran::py::group_thousands(count)); }

// "12.3%": one decimal, as the popup shows its percentage.
QString percent_text(double percentage)
{
    return QString::fromStdString(veldran::py::format_fixed(percentage, 1)) + QLatin1Char('%');
}

// int(maximum), never below 0: a fraction is cut off, and what no integer holds counts as 0
// (not a number) or as the largest count.
qint64 whole_count(double maximum)
{
    if (std::isnan(maximum) || maximum <= 0.0) {
        return 0;
    }
    // Just under the largest qint64, about 9.22e18, so the cast stays defined even for infinity.
    // An ordinary 12.9 becomes 12.
    constexpr double largest = 9.0e18;
    return static_cast<qint64>(std::min(std::trunc(maximum), largest));
}

int bar_maximum(qint64 total)
{
    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead of a
    // value. A total of 3,000,000,000 is capped at 2,147,483,647, the largest int.
    return static_cast<int>(std::clamp<qint64>(total, 1, std::numeric_limits<int>::max()));
}

}  // namespace

VeldranExportProgressPopup::VeldranExportProgressPopup(double maximum, QWidget *parent, const Options &options)
    : VeldranPopupWindow(options.title, parent), total_(whole_count(maximum)), verb_(options.verb), unit_(options.unit),
      cancellable_(options.cancellable)
{
    // A base class field, hence set in the body.
    escape_result_ = false;

    status_label = new MiddleElidedLabel(verb_, this);
    status_label->setObjectName(QStringLiteral("veldranExportProgressLabel"));
    completed_count_label = new QLabel(QStringLiteral("0"), this);
    completed_count_label->setObjectName(QStringLiteral("veldranExportCompletedCountLabel"));
    completed_count_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As wide as the total, so the count never pushes the total text along as it grows.
    const int total_advance = QFontMetrics(completed_count_label->font()).horizontalAdvance(grouped(total_));
    completed_count_label->setFixedWidth(std::max(12, total_advance + 2));
    total_count_label = new QLabel(total_text(), this);
    total_count_label->setObjectName(QStringLiteral("veldranExportTotalCountLabel"));
    percentage_text_ = percent_text(0.0);
    percentage_label = new QLabel(percentage_text_, this);
    percentage_label->setObjectName(QStringLiteral("veldranExportPercentageLabel"));
    percentage_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentage_label->setMinimumWidth(48);

    progress_bar = new QProgressBar(this);
    progress_bar->setObjectName(QStringLiteral("veldranExportProgressBar"));
    progress_bar->setRange(0, bar_maximum(total_));
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    progress_bar->setFixedHeight(16);

    update_timer_ = new QTimer(this);
    update_timer_->setSingleShot(true);
    connect(update_timer_, &QTimer::timeout, this, &VeldranExportProgressPopup::show_pending);
    draw_timer_ = new QTimer(this);
    draw_timer_->setSingleShot(true);
    // Painting was switched off by show_pending; switching it on again repaints the popup with the
    // latest texts.
    connect(draw_timer_, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });

    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel_button, &QPushButton::clicked, this, &VeldranExportProgressPopup::canceled);
    // The button exists even when the job cannot be cancelled, so action_buttons() has a valid
    // pointer to return; it is merely hidden.
    cancel_button->setVisible(cancellable_);

    setMinimumWidth(MINIMUM_WIDTH);
    body_layout->setSpacing(10);

    auto *status_row = new QHBoxLayout();
    status_row->setContentsMargins(0, 0, 0, 0);
    status_row->setSpacing(5);
    status_row->addWidget(status_label);
    status_row->addWidget(completed_count_label);
    status_row->addWidget(total_count_label);
    status_row->addStretch(1);
    status_row->addWidget(percentage_label, 0);
    body_layout->addLayout(status_row);

    body_layout->addWidget(progress_bar);

    auto *actions_row = new QHBoxLayout();
    actions_row->setContentsMargins(0, 4, 0, 0);
    actions_row->addStretch(1);
    actions_row->addWidget(cancel_button);
    body_layout->addLayout(actions_row);
}

QList<QPushButton *> VeldranExportProgressPopup::action_buttons() const { return {cancel_button}; }

void VeldranExportProgressPopup::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // Without an owner even the base styling is skipped, and the popup keeps the look it has.
    if (owner == nullptr) {
        return;
    }
    // The jobs move the bar before the popup first shows, and a moved bar asks its style
    // for its geometry: the rules found then stay with it, as a sheet set on a popup not yet
    // polished repolishes none of its children. Polished first, the sheets below reach it.
    ensurePolished();
    VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    const QString accent = owner->accent_colors().base.name(QColor::HexRgb);
    // Appended to the sheet the base styling has just replaced, so never twice.
    setStyleSheet(styleSheet() +
                  QStringLiteral("QProgressBar#veldranExportProgressBar { background-color: %1; color: %2; "
                                 "border: 1px solid %3; border-radius: 7px; text-align: center; font-size: 10px; }\n"
                                 "QProgressBar#veldranExportProgressBar::chunk { background-color: %4; "
                                 "border-radius: 6px; }\n"
                                 "QLabel#veldranExportPercentageLabel { color: %2; font-weight: 600; }\n")
                      .arg(roles.field, roles.text, roles.border, accent));
}

void VeldranExportProgressPopup::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken here before the base sees it, so the popup stays up while the job decides.
    // When the job cannot be cancelled, the key goes to the base like any other.
    if (event->key() == Qt::Key_Escape && cancellable_) {
        emit canceled();
        event->accept();
        return;
    }
    VeldranPopupWindow::keyPressEvent(event);
}

void VeldranExportProgressPopup::setLabelText(const QString &text)
{
    // Replaces a status still waiting, so only the newest one is put up.
    pending_status_ = text;
    show_unless_held();
}

QString VeldranExportProgressPopup::labelText() const
{
    // Composed from the verb, the unit and the recorded counts, which may be ahead of what the
    // labels show; a text given to setLabelText plays no part.
    return QStringLiteral("%1 %2 of %3 %4\u2026").arg(verb_, grouped(processed_), grouped(total_), unit_);
}

// Moves the bar immediately, without waiting for the update interval.
void VeldranExportProgressPopup::setValue(int value) { progress_bar->setValue(value); }

void VeldranExportProgressPopup::setPercentage(double percentage)
{
    // NaN reads 0, as comparisons with it fail.
    percentage_text_ = percent_text(std::isnan(percentage) ? 0.0 : std::max(0.0, std::min(100.0, percentage)));
    pending_percentage_ = true;
    show_unless_held();
}

void VeldranExportProgressPopup::setProgress(qint64 processed, std::optional<qint64> total)
{
    if (total) {
        // The total is renewed before the count is limited, so the count is checked against the
        // new one: 120 with a total of 100 is stored as 100.
        total_ = std::max<qint64>(0, *total);
    }
    processed_ = std::max<qint64>(0, std::min(processed, total_));
    // The zero case also avoids a division by zero. For 1,234 of 5,678 the ratio is 0.2173 and the
    // text "21.7%".
    percentage_text_ =
        percent_text(total_ == 0 ? 100.0 : static_cast<double>(processed_) / static_cast<double>(total_) * 100.0);
    pending_counts_ = true;
    // Once set, the mark survives later calls without a total; otherwise a new total still waiting
    // would never reach its label.
    pending_total_ = pending_total_ || total.has_value();
    pending_percentage_ = true;
    show_unless_held();
}

QString VeldranExportProgressPopup::percentageText() const { return percentage_text_; }

void VeldranExportProgressPopup::set_update_interval(int milliseconds)
{
    // A negative interval counts as 0. Going back to 0 puts up whatever was waiting, as later
    // changes are no longer held.
    update_interval_ = std::max(0, milliseconds);
    if (update_interval_ == 0) {
        show_pending();
    }
}

void VeldranExportProgressPopup::show_pending()
{
    // Everything waiting is put up below, so a timeout still due would have nothing to show and
    // would only restart the interval.
    update_timer_->stop();
    // With an interval of 100 ms and a call 30 ms after the last update, painting is held for the
    // other 70 ms. A hold already running is not extended, though last_update_ restarts below;
    // otherwise a quick run of calls could put off painting without end.
    if (update_interval_ > 0 && isVisible() && !draw_timer_->isActive() && last_update_.isValid() &&
        !last_update_.hasExpired(update_interval_)) {
        setUpdatesEnabled(false);
        draw_timer_->start(static_cast<int>(std::max<qint64>(0, update_interval_ - last_update_.elapsed())));
    }
    if (pending_status_) {
        put_up_status(*std::exchange(pending_status_, std::nullopt));
    }
    if (pending_counts_) {
        // Must come before the marks are cleared, as it reads whether the total changed too.
        put_up_counts(pending_total_);
    }
    if (pending_percentage_) {
        percentage_label->setText(percentage_text_);
    }
    pending_counts_ = false;
    pending_total_ = false;
    pending_percentage_ = false;
    // The interval runs from what was last put up.
    if (update_interval_ > 0) {
        last_update_.start();
    }
}

void VeldranExportProgressPopup::hideEvent(QHideEvent *event)
{
    // Shown again, it draws what it holds.
    if (draw_timer_->isActive()) {
        // Stopping the timer drops the timeout that would have switched painting on again, so that
        // is done here by hand.
        draw_timer_->stop();
        setUpdatesEnabled(true);
    }
    VeldranPopupWindow::hideEvent(event);
}

void VeldranExportProgressPopup::show_unless_held()
{
    // A change within the interval of the last one shown waits for the interval's end; a
    // change made while the popup is hidden shows at once, with whatever still waited.
    if (update_interval_ > 0 && isVisible() &&
        (update_timer_->isActive() || (last_update_.isValid() && !last_update_.hasExpired(update_interval_)))) {
        // The first held change sets the deadline and later ones leave it alone, so steady reports
        // cannot keep pushing the update back. A change 30 ms into a 100 ms interval waits 70 ms.
        if (!update_timer_->isActive()) {
            update_timer_->start(static_cast<int>(std::max<qint64>(0, update_interval_ - last_update_.elapsed())));
        }
        return;
    }
    show_pending();
}

void VeldranExportProgressPopup::put_up_status(const QString &text)
{
    status_label->setText(text);
    status_label->setToolTip(veldran::widgets::plain_text_tooltip(text));
}

void VeldranExportProgressPopup::put_up_counts(bool with_total)
{
    if (with_total) {
        total_count_label->setText(total_text());
    }
    completed_count_label->setText(grouped(processed_));
    // Capped at the largest int like the bar's range, so a huge finished job still fills the bar
    // instead of overflowing the cast.
    setValue(static_cast<int>(std::min<qint64>(processed_, std::numeric_limits<int>::max())));
}

int VeldranExportProgressPopup::value() const { return progress_bar->value(); }

int VeldranExportProgressPopup::maximum() const { return progress_bar->maximum(); }

QString VeldranExportProgressPopup::total_text() const
{
    return QStringLiteral("of %1 %2\u2026").arg(grouped(total_), unit_);
}
