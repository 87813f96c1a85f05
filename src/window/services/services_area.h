#pragma once

// The window's services that every area uses: the heavy-operation queue, which runs the
// long operations one at a time, the prompt runner, which shows the program's questions
// and notices over the window's scrim and waits for their answers, the toasts, the
// window's placement on the screens and the performance record. The window keeps the
// entry points (every area reaches them through it) and hands each over to this area.

#include "analysis/text/transcript_validation.h"
#include "base/python_json.h"
#include "widgets/decision_result.h"
#include "window/services/heavy_operation_records.h"

#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QVariant>
#include <cstdint>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CalmNotificationLaneFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QObject;
class QPropertyAnimation;
class QSettings;
class QTimer;
class QPoint;
class QRect;
class QSize;
class QWidget;
class ServicesHost;
class VeldranDecisionPrompt;
class VeldranExportProgressPopup;
class VeldranPopupWindow;
class VeldranTooltipFilter;
class WindowContext;

class ServicesArea {
public:
    using HeavyOperationActive = veldran::window::HeavyOperationActive;
    using HeavyOperationWaiting = veldran::window::HeavyOperationWaiting;
    using DirectOperation = veldran::window::DirectOperation;
    // Starts an operation with the inputs captured when it was requested: true while it
    // runs (its completion finishes the slot), false when it declined to start.
    using HeavyOperationStarter = std::function<bool()>;
    // Called by every prompt run once its popup is shown and focused, before the wait.
    using PromptAnswerer = std::function<void(VeldranPopupWindow &)>;

    ServicesArea(WindowContext &context, std::unique_ptr<ServicesHost> host);
    ServicesArea(const ServicesArea &) = delete;
    ServicesArea &operator=(const ServicesArea &) = delete;
    ~ServicesArea();

    // ---- Heavy-operation queue ----------------------------------------------------------

    // True when the slot was free and is now claimed for `key`: the caller starts at once.
    // Otherwise the starter waits in the queue (or replaces the waiting entry of `key` in
    // its place when `replace_queued`), or the request is refused as a duplicate or
    // because the window is closing; the result is then false.
    bool request_heavy_operation(const QString &key, const QString &display_label, HeavyOperationStarter starter,
                                 bool replace_queued);
    // Removes the waiting entry of `key`; true when there was one.
    bool cancel_queued_heavy_operation(const QString &key, const std::optional<QString> &display_label);
    // Frees the slot when `key` holds it (true), and lets the next waiting entry start on
    // the next turn of the event loop.
    bool finish_heavy_operation(const QString &key);
    bool heavy_operation_is_active(const QString &key) const;
    bool heavy_operation_is_queued(const QString &key) const;
    // The active entry's label, "" while the slot is free.
    QString heavy_operation_active_label() const;
    // The window closes: nothing is claimed or started any more, and the waiting entries go.
    void shut_down_heavy_operation_queue();
    bool heavy_operations_shutting_down() const { return _heavy_operation_shutting_down; }
    // The operation holding the slot, none while it is free.
    std::optional<HeavyOperationActive> &active_heavy_operation() { return _heavy_operation_active; }
    const std::optional<HeavyOperationActive> &active_heavy_operation() const { return _heavy_operation_active; }
    // The waiting operations, oldest first.
    std::deque<HeavyOperationWaiting> &heavy_operation_queue() { return _heavy_operation_queue; }
    const std::deque<HeavyOperationWaiting> &heavy_operation_queue() const { return _heavy_operation_queue; }

    // ---- Diagnostics the services record -----------------------------------------------

    // The operation of diagnostic name `key` under way outside the heavy-operation queue,
    // which a crash report names; beginning or ending it makes it the last action.
    void begin_direct_operation(const QString &key, const QString &stage);
    // False while no such operation is under way.
    bool update_direct_operation(const QString &stage);
    void finish_direct_operation(const QString &key);
    std::optional<DirectOperation> &direct_operation() { return _diagnostic_direct_operation; }
    // Diagnostic key of the operation last begun, claimed or ended.
    QString &last_diagnostic_action() { return _last_diagnostic_action; }
    // The last error a background thread caught, as the crash report shows it.
    std::optional<veldran::ordered_json> &last_background_failure() { return _last_background_failure; }

    // ---- Prompts ------------------------------------------------------------------------

    // Each call builds one of the program's prompts over the window and waits for its
    // answer in a local event loop (execute_popup).
    // Always QMessageBox::Ok.
    QMessageBox::StandardButton show_notice(const QString &title, const QString &text, int icon,
                                            bool emphasize_statement);
    // "No" then "Yes"; Escape and closing answer No.
    QMessageBox::StandardButton ask_yes_no(const QString &title, const QString &text,
                                           QMessageBox::StandardButton default_result);
    // The chosen action's result, the escape result, or none.
    QVariant request_decision(const QString &title, const QString &statement, const QString &information,
                              const PromptActions &actions, const QVariant &default_result,
                              const QVariant &escape_result, const QString &icon);
    // The duplicate check's question about an incoming text: the chosen action's result
    // (VeldranDuplicateTextPrompt's REPLACE, CANCEL or RENAME), or none.
    QVariant request_duplicate_text_decision(const QString &reason);
    // The formatting problems of a file about to be imported: the action chosen ("review",
    // "import" or "cancel") and the problem selected.
    std::pair<QString, int> request_formatting_error_choice(
        const std::vector<veldran::text_processing::FormatDiagnostic> &errors, const QString &source_name);
    // Has the kept prompt of the question kind lay out the statements it is about to be
    // asked with, while the window waits on another; nothing when none is kept.
    void foresee_decisions(const QString &title, const QStringList &statements, const PromptActions &actions,
                           const QVariant &default_result, const QVariant &escape_result, const QString &icon);
    // The summary with its details view; the chosen action's result, the escape result or none.
    QVariant show_expandable_summary(const QString &title, const QString &statement, const QString &information,
                                     const QString &details, const PromptActions &actions,
                                     const QVariant &default_result, const QVariant &escape_result, int icon);
    // The field's text and whether OK or Return answered (only a boolean true counts).
    QPair<QString, bool> request_text_input(const QString &title, const QString &prompt_text, const QString &text,
                                            QLineEdit::EchoMode echo_mode);
    QPair<QString, bool> request_unique_speaker_code(const QString &prompt_text, const QString &text);
    // The semantic icon of a message-box icon; anything unknown is "information".
    static QString notice_icon_name(int icon);
    // Where a dialog of `size` goes: centred on `frame`, its top-left kept inside
    // `available` (the left or top edge when it is larger than the area).
    static QPoint dialog_position(const QRect &frame, const QSize &size, const QRect &available);
    // Where a dialog of `size` goes while a progress popup covers `kept_clear`: as
    // dialog_position places it when the two do not meet, else just below the progress, or
    // just above it when `available` has no room below.
    static QPoint dialog_position_beside(const QRect &frame, const QSize &size, const QRect &available,
                                         const QRect &kept_clear);
    // Runs `popup` modally over the window's scrim and returns its result; the popup is
    // deleted once control returns to the event loop, so its fields can still be read.
    // With `keep_popup` a popup that finished is only hidden, to be run again.
    QVariant execute_popup(VeldranPopupWindow *popup, QWidget *focus_widget = nullptr, bool keep_popup = false);
    // Tests answer prompts through it. An empty function removes it.
    void set_prompt_answerer(PromptAnswerer answerer) { _prompt_answerer = std::move(answerer); }
    // Floats a job's progress popup over the window, without the scrim, at a fixed size.
    void show_progress_popup(VeldranExportProgressPopup *popup);
    // Ends and deletes the popup without letting it signal; null only settles the scrim.
    void hide_progress_popup(VeldranExportProgressPopup *popup);
    // While held, the scrim stays up for a moment after the last prompt run ends, so that
    // the next question of a chain (an import asks them file after file) comes over the
    // same dimmed frame: taking it down bared the whole window, which then repainted
    // every widget and had its frame copied again for the next question. Releasing the
    // hold takes it down at once unless a run still waits.
    void hold_modal_scrim(bool held);
    // The popup of the innermost prompt run; null while none runs.
    QPointer<VeldranPopupWindow> &active_popup() { return _active_veldran_popup; }
    // Nobody will answer any more (the session ends before the window is up): every
    // question waiting goes as its Escape would, innermost first, and every later one
    // returns its Escape result without showing.
    void end_questions();
    // While an import is timed, the seconds spent waiting in prompts are added up: from
    // zero at the begin, handed back at the finish.
    void begin_import_timing();
    double finish_import_timing();
    bool &import_timing_active() { return _import_timing_active; }
    double &import_interaction_seconds() { return _import_interaction_seconds; }

    // ---- Toasts -------------------------------------------------------------------------

    // The lane a toast floats in and what shows and fades it.
    struct Toast {
        QPointer<CalmNotificationLaneFrame> notification_lane;
        QPointer<QLabel> toast_label;
        QPointer<QGraphicsOpacityEffect> toast_opacity_effect;
        QPointer<QPropertyAnimation> toast_fade_in;
        QPointer<QPropertyAnimation> toast_fade_out;
        QPointer<QTimer> toast_timer;
        // The message shown; the label holds it cut to the lane's width.
        QString message;
        // True from a toast's show until it is hidden.
        bool notification_active = false;
    };
    // Builds the lane over `parent`, hidden until the first toast; it follows whatever
    // widget holds it as that is resized.
    void configure_transient_notifications(QWidget *parent);
    // Shows `message` for `duration_ms` (cut to whole milliseconds, at least 500),
    // replacing a toast on screen.
    void show_toast(const QString &message, double duration_ms);
    void style_transient_notification();
    // Centres the lane over its parent, 14 pixels above the parent's lower edge.
    void position_transient_notification();
    void fade_out_transient_notification();
    void hide_transient_notification();
    const Toast &toast() const { return _toast; }

    // ---- Tooltips -----------------------------------------------------------------------

    // The window's tooltips in its own tooltip window: the filter on the application.
    void install_veldran_tooltip_filter();
    // Null before it is installed and after the window let it go.
    VeldranTooltipFilter *veldran_tooltip_filter() const;

    // ---- Window placement ---------------------------------------------------------------

    void save_window_placement();
    // Restores the saved geometry or centres the window, and whether to show it maximised.
    void restore_window_placement();
    bool restore_window_maximized() const { return _restore_window_maximized; }
    // Brings a window saved on a screen that is gone back onto a connected one.
    void ensure_window_is_visible();

    // ---- Performance records ------------------------------------------------------------

    // A workspace's timing text and its tooltip.
    using PerformanceDisplay = QPair<QString, QString>;
    // Keeps `record` (the last 200 are kept) and appends it to the performance log; with a
    // `display`, shows it for `workspace`, or as the global entry when that is empty.
    void keep_performance_record(const veldran::ordered_json &record, const QString &workspace,
                                 const std::optional<PerformanceDisplay> &display);
    // The last performance records, oldest first.
    const std::deque<veldran::ordered_json> &performance_history() const { return _performance_history; }
    // What `workspace` shows: its own entry, else the global one, else none.
    std::optional<PerformanceDisplay> performance_display(const QString &workspace) const;
    // Shown per workspace key, and where a workspace has no entry of its own.
    QHash<QString, PerformanceDisplay> &performance_display_by_workspace() { return _performance_display_by_workspace; }
    std::optional<PerformanceDisplay> &global_performance_display() { return _global_performance_display; }
    // The file each record is appended to; none keeps no log.
    const std::optional<QString> &performance_log_path() const { return _performance_log_path; }
    void set_performance_log_path(std::optional<QString> path) { _performance_log_path = std::move(path); }

private:
    void start_next_heavy_operation();
    // The kept prompt of `kind` ready for a new run, or null when there is none or its run
    // still waits.
    VeldranPopupWindow *reusable_prompt(const QString &kind);
    // Keeps `prompt` for the next run of its kind unless one is kept already; true when it
    // is the one kept, which its run then only hides.
    bool keep_prompt(const QString &kind, VeldranPopupWindow *prompt);
    // Creates the dialog's native window and places it before its first show, so its
    // first frame is already where it stays.
    void position_dialog_before_show(QWidget *dialog);
    // Shows the scrim over the whole window, in the window's mode, above its children.
    void show_modal_scrim();
    // Hides the scrim unless a prompt run still waits behind it.
    void settle_modal_scrim();
    // Gives `popup` the keys back should the covered window take them in the moments after
    // a popup over it has gone.
    void hand_focus_back_after_nested_run(const QPointer<VeldranPopupWindow> &popup);
    // Seconds on the steady clock.
    static double clock_seconds();
    void center_on_primary_screen();
    // Clamps the window into the screen that `placed` (its geometry or frame) overlaps
    // most, or centres it when it overlaps none.
    void bring_onto_a_screen(const QRect &placed);
    // Watches every screen there is and comes: once the screens settled after one of them
    // changed its size or free area, came or went, keep_windows_on_the_screens runs.
    void follow_the_screens();
    void screens_changed();
    // An open list or menu no longer on a screen is closed, every shown popup is brought
    // back into a screen's free area, and the window, when neither maximised nor full
    // screen, as at start-up when its title strip is out of reach.
    void keep_windows_on_the_screens();

    WindowContext &_context;
    std::unique_ptr<ServicesHost> _host;

    std::optional<HeavyOperationActive> _heavy_operation_active;
    std::deque<HeavyOperationWaiting> _heavy_operation_queue;  // oldest first
    bool _heavy_operation_shutting_down = false;
    // Counts the runs finished, so that only the last one's wait returns freed memory.
    std::uint64_t _runs_finished = 0;

    std::optional<DirectOperation> _diagnostic_direct_operation;
    QString _last_diagnostic_action = QStringLiteral("none");
    std::optional<veldran::ordered_json> _last_background_failure;

    QPointer<VeldranPopupWindow> _active_veldran_popup;
    bool _import_timing_active = false;
    double _import_interaction_seconds = 0.0;
    // Runs over the scrim that are still waiting: the scrim hides only when the last ends.
    int _waiting_scrim_runs = 0;
    bool _scrim_held = false;
    // Takes a held scrim down once no question followed for a while.
    QPointer<QTimer> _scrim_linger;
    PromptAnswerer _prompt_answerer;
    bool _questions_ended = false;
    // The progress popup shown last, which the questions are placed beside while it shows.
    QPointer<VeldranExportProgressPopup> _shown_progress_popup;
    // Prompts kept for their next run, most recently used first, each under its kind
    // (its class and everything it is built with but the texts that change): asking again
    // builds no new window, which was most of the cost of the thousands of questions a
    // large import can ask.
    std::vector<std::pair<QString, QPointer<VeldranPopupWindow>>> _kept_prompts;

    Toast _toast;
    QPointer<VeldranTooltipFilter> _veldran_tooltip_filter;

    // Whether start-up shows the window maximised.
    bool _restore_window_maximized = false;
    // The receiver of the screens' signals: going with the area, it takes them along.
    std::unique_ptr<QObject> _screen_watch;
    bool _screens_change_pending = false;

    std::deque<veldran::ordered_json> _performance_history;
    QHash<QString, PerformanceDisplay> _performance_display_by_workspace;
    std::optional<PerformanceDisplay> _global_performance_display;
    std::optional<QString> _performance_log_path;
};
