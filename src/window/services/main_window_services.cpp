// What the window hands over to its services, and what the services ask of the window: the
// crash diagnostics, the controls whose wording shows queued work, and the look and the
// scrim of its prompts.

#include "window/core/appearance_shared.h"
#include "window/core/clipboard_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/statistics_shared.h"
#include "window/core/word_list_shared.h"
#include "window/services/services_part.h"

#include "window/services/services_area.h"
#include "window/services/services_host.h"

#include "widgets/calm_notification_lane_frame.h"
#include "widgets/veldran_popup_window.h"

#include <QSettings>

// The way back from the services to the window: ServicesArea is given a ServicesHost, and each
// call on it is answered here from the window's parts. As a class nested in Main it can reach
// members that outside code cannot. It holds the window by reference, so the window must outlive
// it.
class Main::ServicesPart::HostAdapter : public ServicesHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    QString diagnostic_operation_name(const QString &value) const override { return _diagnostic_operation_name(value); }
    void refresh_crash_diagnostics_marker() override
    {
        _window.diagnostics_shared().refresh_crash_diagnostics_marker();
    }
    // Leads to the list of refreshers further down, so a change in the queue can reach the buttons
    // without the services knowing them.
    void refresh_heavy_operation_actions() override { _window.services_shared().refresh_heavy_operation_actions(); }
    ShellOwner &appearance_owner() override { return _window; }
    // Gives out the window's own pointer by reference, so the services can set it as well as read
    // it. A QPointer turns null by itself when the scrim is deleted.
    QPointer<VeldranModalScrim> &modal_scrim() override { return _window.controls().veldran_modal_scrim; }
    void observe_toast(const QString &message, int duration_ms) override
    {
        // The observer is optional; with none set the toast goes unreported.
        if (_window.services_part()._toast_observer) {
            _window.services_part()._toast_observer(message, duration_ms);
        }
    }
    bool light_appearance_chosen() const override
    {
        // Only the exact word "light" counts. Any other mode, one that follows the system
        // included, answers false here.
        return _window.appearance_shared().appearance.appearance_mode == QLatin1String("light");
    }
    QVariant stored_window_setting(const QSettings &store, const QString &key) const override
    {
        return stored_setting(store, key);
    }
    void settle_least_size() override { _window.shell_shared().settle_window_least_size(); }

private:
    Main &_window;
};

// Builds the area with its adapter, which the area takes over, and sets the log path before anyone
// can use it. The forwarding methods below go through _services_area without testing it, so the
// area must be in place before they are called.
std::unique_ptr<ServicesArea> Main::ServicesPart::make_services_area()
{
    auto area = std::make_unique<ServicesArea>(_window, std::make_unique<HostAdapter>(_window));
    area->set_performance_log_path(ServicesPart::performance_log_path_from_environment());
    return area;
}

// ---- Diagnostics ----------------------------------------------------------------------------

void Main::begin_diagnostic_operation(const QString &name, const QString &stage)
{
    // The name is translated here and in finish_diagnostic_operation by the same function, so that
    // start and end speak of one operation. The marker is refreshed after the change, never before
    // it, or it would be written from the old state.
    services_part()._services_area->begin_direct_operation(_diagnostic_operation_name(name), stage);
    diagnostics_shared().refresh_crash_diagnostics_marker();
}

void Main::ServicesShared::update_diagnostic_operation(const QString &stage)
{
    // The marker is refreshed only when the area answers true; a stage update it turns down costs
    // no refresh.
    if (_window.services_part()._services_area->update_direct_operation(stage)) {
        _window.diagnostics_shared().refresh_crash_diagnostics_marker();
    }
}

// The second argument has no name and is ignored: the ending does not depend on it. Unlike a stage
// update, the end refreshes the marker in every case.
void Main::finish_diagnostic_operation(const QString &name, const QString &)
{
    services_part()._services_area->finish_direct_operation(_diagnostic_operation_name(name));
    diagnostics_shared().refresh_crash_diagnostics_marker();
}

// A reference into the area, not a copy: what it shows changes as operations begin and end.
const std::optional<veldran::window::DirectOperation> &Main::ServicesShared::diagnostic_direct_operation() const
{
    return _window.services_part()._services_area->direct_operation();
}

// Handed out for writing too: record_performance assigns the finished operation through this
// reference. Assigning does not refresh the crash marker, so the writer does that afterwards.
QString &Main::ServicesShared::last_diagnostic_action()
{
    return _window.services_part()._services_area->last_diagnostic_action();
}

// Callers can set or reset the failure through the reference. As with the last action, no marker
// refresh happens here.
std::optional<veldran::ordered_json> &Main::ServicesShared::last_background_failure()
{
    return _window.services_part()._services_area->last_background_failure();
}

VeldranTooltipFilter *Main::veldran_tooltip_filter() const
{
    return services_part()._services_area->veldran_tooltip_filter();
}

// ---- Heavy-operation queue ------------------------------------------------------------------

bool Main::request_heavy_operation(const QString &key, const QString &display_label, HeavyOperationStarter starter,
                                   bool replace_queued)
{
    // The starter is moved on rather than copied, so whatever it captured goes along with it. The
    // key given here is what the cancel, finish, active and queued calls below ask by, so they
    // must use the same text.
    return services_part()._services_area->request_heavy_operation(key, display_label, std::move(starter),
                                                                   replace_queued);
}

// Asks by key like the other queue calls; the label is optional and passed on as it is, nullopt
// included. The answer is the area's own.
bool Main::cancel_queued_heavy_operation(const QString &key, const std::optional<QString> &display_label)
{
    return services_part()._services_area->cancel_queued_heavy_operation(key, display_label);
}

bool Main::ServicesShared::finish_heavy_operation(const QString &key)
{
    // Has to be called with the key the work was requested under. The result is passed back
    // unchanged.
    return _window.services_part()._services_area->finish_heavy_operation(key);
}

bool Main::ServicesShared::heavy_operation_is_active(const QString &key) const
{
    return _window.services_part()._services_area->heavy_operation_is_active(key);
}

bool Main::ServicesShared::heavy_operation_is_queued(const QString &key) const
{
    return _window.services_part()._services_area->heavy_operation_is_queued(key);
}

void Main::ServicesPart::shut_down_heavy_operation_queue() { _services_area->shut_down_heavy_operation_queue(); }

bool Main::ServicesShared::heavy_operations_shutting_down() const
{
    return _window.services_part()._services_area->heavy_operations_shutting_down();
}

const std::optional<veldran::window::HeavyOperationActive> &Main::ServicesShared::active_heavy_operation() const
{
    return _window.services_part()._services_area->active_heavy_operation();
}

// The size of the area's queue at this moment. The active operation has its own question,
// active_heavy_operation.
std::size_t Main::ServicesShared::queued_heavy_operation_count() const
{
    return _window.services_part()._services_area->heavy_operation_queue().size();
}

// Empties the container directly. Neither cancel_queued_heavy_operation nor
// refresh_heavy_operation_actions is called from here, so a caller who wants the buttons' wording
// to follow must refresh them itself.
void Main::ServicesShared::clear_heavy_operation_queue()
{
    _window.services_part()._services_area->heavy_operation_queue().clear();
}

// The list is built anew on each call, so it holds the controls as they are now, including any
// that were replaced since. The lambdas keep only this and do not outlive the call.
void Main::ServicesShared::refresh_heavy_operation_actions()
{
    // Each workspace whose action reads "Cancel queued" or "Search queued" while its work
    // waits has its control and refresher here; a control the window lacks is skipped.
    const std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> refreshers{
        {_window.controls().btn_execute_search.data(), [this] { _window.update_concordance_search_action(); }},
        {_window.controls().calm_generate_word_list_button.data(),
         [this] { _window.word_list_shared().update_word_list_generate_action(); }},
        {_window.controls().calm_generate_sequences_button.data(),
         [this] { _window.sequences_shared().update_sequence_actions(); }},
        {_window.controls().statistics_generate_button.data(),
         [this] { _window.statistics_shared().refresh_statistics_commands(); }},
        {_window.table_results_to_export, [this] { _window.clipboard_shared().update_clipboard_operation_actions(); }},
        {_window.controls().calm_add_to_clipboard_button.data(), [this] { _window.sync_calm_results_actions(); }},
    };
    // The guarded pointer is tested just before its refresher runs, so a control deleted by an
    // earlier refresher in the same pass is skipped too.
    for (const auto &row : refreshers) {
        if (row.first && row.second) {
            row.second();
        }
    }
}

// ---- Prompts --------------------------------------------------------------------------------

QMessageBox::StandardButton Main::ServicesShared::display_info_box(const QString &message)
{
    // Gives only title and message, so icon and emphasis come from the defaults show_notice is
    // declared with.
    return _window.show_notice(QStringLiteral("Information"), message);
}

QMessageBox::StandardButton Main::ServicesShared::display_file_status(const QString &message)
{
    // Same title and same path as display_info_box; a change to how one looks has to be made in
    // both if they are to stay alike.
    return _window.show_notice(QStringLiteral("Information"), message);
}

// The icon comes first here and third in show_notice. Mind the order when moving a call from one
// to the other.
QMessageBox::StandardButton Main::show_standard_message(int icon, const QString &title, const QString &text)
{
    return show_notice(title, text, icon);
}

// The three shorter forms above all end here, so a change at this point reaches each of them.
QMessageBox::StandardButton Main::show_notice(const QString &title, const QString &text, int icon,
                                              bool emphasize_statement)
{
    return services_part()._services_area->show_notice(title, text, icon, emphasize_statement);
}

// default_result goes to the area as it came; which button that is, the caller decides.
QMessageBox::StandardButton Main::ask_yes_no(const QString &title, const QString &text,
                                             QMessageBox::StandardButton default_result)
{
    return services_part()._services_area->ask_yes_no(title, text, default_result);
}

// The answer is a QVariant because the caller chooses the values: those for the default and for
// escape are given along with the actions, and the caller must know them again in the result. The
// icon is a name here, where show_notice takes a number.
QVariant Main::request_decision(const QString &title, const QString &statement, const QString &information,
                                const PromptActions &actions, const QVariant &default_result,
                                const QVariant &escape_result, const QString &icon)
{
    return services_part()._services_area->request_decision(title, statement, information, actions, default_result,
                                                            escape_result, icon);
}

// Takes what request_decision takes, but a list of statements in place of one and no information
// text, and returns nothing. For the two to speak of the same question, title, actions, results
// and icon should be given alike in both.
void Main::foresee_decisions(const QString &title, const QStringList &statements, const PromptActions &actions,
                             const QVariant &default_result, const QVariant &escape_result, const QString &icon)
{
    services_part()._services_area->foresee_decisions(title, statements, actions, default_result, escape_result, icon);
}

QVariant Main::ServicesShared::request_duplicate_text_decision(const QString &reason)
{
    return _window.services_part()._services_area->request_duplicate_text_decision(reason);
}

// Returns two values together, a text and a number, just as the area gives them; the source name
// is passed only for the prompt.
std::pair<QString, int> Main::ServicesShared::request_formatting_error_choice(const FormatDiagnostics &errors,
                                                                              const QString &source_name)
{
    return _window.services_part()._services_area->request_formatting_error_choice(errors, source_name);
}

// Like request_decision with a further details text, but the icon is a number here and not a name.
QVariant Main::show_expandable_summary(const QString &title, const QString &statement, const QString &information,
                                       const QString &details, const PromptActions &actions,
                                       const QVariant &default_result, const QVariant &escape_result, int icon)
{
    return services_part()._services_area->show_expandable_summary(title, statement, information, details, actions,
                                                                   default_result, escape_result, icon);
}

// The text and a flag come back as a pair, so that an empty entry can be told from the flag's
// answer. The echo mode is the caller's choice, as for a password field.
QPair<QString, bool> Main::request_text_input(const QString &title, const QString &prompt_text, const QString &text,
                                              QLineEdit::EchoMode echo_mode)
{
    return services_part()._services_area->request_text_input(title, prompt_text, text, echo_mode);
}

QPair<QString, bool> Main::request_unique_speaker_code(const QString &prompt_text, const QString &text)
{
    return services_part()._services_area->request_unique_speaker_code(prompt_text, text);
}

// Calls a static function, so unlike its neighbours it needs no services area.
QString Main::notice_icon_name(int icon) { return ServicesArea::notice_icon_name(icon); }

QVariant Main::execute_veldran_popup(VeldranPopupWindow *popup, QWidget *focus_widget, bool keep_popup)
{
    return services_part()._services_area->execute_popup(popup, focus_widget, keep_popup);
}

// Replaces the answerer the area holds; the function is moved in and the caller keeps no use of
// it.
void Main::ServicesPart::set_prompt_answerer(PromptAnswerer answerer)
{
    _services_area->set_prompt_answerer(std::move(answerer));
}

// Shown and hidden by pointer: hide_csv_export_progress should be given the same popup that was
// shown here.
void Main::ServicesShared::show_csv_export_progress(VeldranExportProgressPopup *popup)
{
    _window.services_part()._services_area->show_progress_popup(popup);
}

// Closes the popup now open as though the user had escaped it, so the code waiting for an answer
// gets the popup's own escape result and needs no extra case.
void Main::ServicesShared::dismiss_open_question()
{
    const QPointer<VeldranPopupWindow> popup = _window.services_part()._services_area->active_popup();
    // Nothing to do when no popup is open. One that is already finished is left alone, or its real
    // answer would be replaced by the escape result.
    if (!popup.isNull() && !popup->is_finished()) {
        popup->finish_with(popup->escape_result());
    }
}

void Main::ServicesShared::end_questions() { _window.services_part()._services_area->end_questions(); }

void Main::ServicesShared::hide_csv_export_progress(VeldranExportProgressPopup *popup)
{
    _window.services_part()._services_area->hide_progress_popup(popup);
}

// Pairs with finish_import_prompt_timing, which returns the measured figure; begin must come first
// for that figure to belong to this import.
void Main::ServicesShared::begin_import_prompt_timing()
{
    _window.services_part()._services_area->begin_import_timing();
}

double Main::ServicesShared::finish_import_prompt_timing()
{
    return _window.services_part()._services_area->finish_import_timing();
}

// Takes true to hold and false to let go, so each hold needs its release, on the paths that fail
// as well.
void Main::ServicesShared::hold_prompt_scrim(bool held)
{
    _window.services_part()._services_area->hold_modal_scrim(held);
}

// ---- Toasts ---------------------------------------------------------------------------------

void Main::ServicesPart::configure_transient_notifications()
{
    // The central widget is read at the time of the call, so the form must have been set up by
    // then.
    _services_area->configure_transient_notifications(_window.centralwidget);
}

// The duration is a double here, while observe_toast is told a whole number of milliseconds.
void Main::show_toast(const QString &message, double duration_ms)
{
    services_part()._services_area->show_toast(message, duration_ms);
}

void Main::ServicesShared::style_transient_notification()
{
    _window.services_part()._services_area->style_transient_notification();
}

// Takes the toast away through the area's fade, where hide_transient_notification below uses its
// plain hide.
void Main::ServicesShared::withdraw_toast()
{
    _window.services_part()._services_area->fade_out_transient_notification();
}

void Main::ServicesPart::position_transient_notification() { _services_area->position_transient_notification(); }

void Main::ServicesPart::hide_transient_notification() { _services_area->hide_transient_notification(); }

// Reads the lane out of the area's toast state on each call; the pointer stays the area's, and the
// caller does not delete it.
QWidget *Main::ServicesShared::notification_lane() const
{
    return _window.services_part()._services_area->toast().notification_lane;
}

// ---- Window placement -----------------------------------------------------------------------

void Main::ServicesPart::save_window_placement() { _services_area->save_window_placement(); }

// Goes to the area's method, not to the one of the same name on Main, which sets the window's own
// maximized flag. The same holds for saving and for ensure_window_is_visible.
void Main::ServicesPart::restore_window_placement() { _services_area->restore_window_placement(); }

// Asks the area for its flag; Main's own _restore_window_maximized is not read.
bool Main::ServicesPart::restore_window_maximized() const { return _services_area->restore_window_maximized(); }

void Main::ServicesPart::ensure_window_is_visible() { _services_area->ensure_window_is_visible(); }

// ---- Performance records --------------------------------------------------------------------

std::optional<QPair<QString, QString>> Main::ServicesShared::workspace_performance_display(
    const QString &workspace) const
{
    // An empty optional means there is nothing to show for that workspace; otherwise the pair is
    // the short line and the details.
    return _window.services_part()._services_area->performance_display(workspace);
}

// Clears what is displayed in both places, per workspace and global, since an operation outside
// the workspace table shows only in the second. The history is not touched, and no workspace is
// redrawn from here.
void Main::ServicesShared::forget_performance_displays()
{
    _window.services_part()._services_area->performance_display_by_workspace().clear();
    _window.services_part()._services_area->global_performance_display().reset();
}

// A read-only view of the area's own records, not a copy: it changes as record_performance adds to
// them, so iterators should not be kept across such a call.
const std::deque<veldran::ordered_json> &Main::ServicesShared::performance_history() const
{
    return _window.services_part()._services_area->performance_history();
}
