// One heavy operation at a time: the slot of the running operation and the queue of
// those that wait for it, with the toasts and notices that tell the user so.

#include "window/core/main_window.h"

#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

const int DUPLICATE_TOAST_MS = 4000;
const int QUEUED_TOAST_MS = 5000;
const int REMOVED_TOAST_MS = 4000;
const int STARTING_TOAST_MS = 3500;

}  // namespace

bool Main::request_heavy_operation(const QString &key, const QString &display_label, HeavyOperationStarter starter,
                                   bool replace_queued)
{
    if (_heavy_operation_shutting_down) {
        return false;
    }
    if (!_heavy_operation_active) {
        // The caller starts its work itself; its starter is not needed.
        _heavy_operation_active =
            HeavyOperationActive{key, display_label, QStringLiteral("starting"), monotonic_seconds()};
        _last_diagnostic_action = _diagnostic_operation_name(key);
        refresh_crash_diagnostics_marker();
        refresh_heavy_operation_actions();
        return true;
    }

    const auto found = std::find_if(_heavy_operation_queue.begin(), _heavy_operation_queue.end(),
                                    [&](const HeavyOperationWaiting &entry) { return entry.key == key; });
    const bool waiting = found != _heavy_operation_queue.end();
    const bool updated = waiting && replace_queued;
    if (waiting && !updated) {
        show_toast(display_label + QStringLiteral(" is already queued."), DUPLICATE_TOAST_MS);
        return false;
    }
    HeavyOperationWaiting entry{key, display_label, std::move(starter)};
    if (updated) {
        // The newer request keeps the older one's place in the line.
        *found = std::move(entry);
    } else {
        _heavy_operation_queue.push_back(std::move(entry));
    }

    const QString active_label =
        _heavy_operation_active->label.isEmpty() ? QStringLiteral("current task") : _heavy_operation_active->label;
    if (updated) {
        show_toast(QStringLiteral("Queued ") + display_label + QStringLiteral(" updated."), QUEUED_TOAST_MS);
    } else {
        show_toast(display_label + QStringLiteral(" queued. It will start after ") + active_label +
                       QStringLiteral(" finishes."),
                   QUEUED_TOAST_MS);
    }
    refresh_crash_diagnostics_marker();
    refresh_heavy_operation_actions();
    return false;
}

bool Main::cancel_queued_heavy_operation(const QString &key, const std::optional<QString> &display_label)
{
    const auto before = _heavy_operation_queue.size();
    _heavy_operation_queue.erase(std::remove_if(_heavy_operation_queue.begin(), _heavy_operation_queue.end(),
                                                [&](const HeavyOperationWaiting &entry) { return entry.key == key; }),
                                 _heavy_operation_queue.end());
    if (_heavy_operation_queue.size() == before) {
        return false;
    }
    const QString name = display_label.value_or(QString()).isEmpty() ? key : *display_label;
    show_toast(name + QStringLiteral(" removed from the queue."), REMOVED_TOAST_MS);
    refresh_crash_diagnostics_marker();
    refresh_heavy_operation_actions();
    return true;
}

bool Main::finish_heavy_operation(const QString &key)
{
    // A late or repeated completion never frees another operation's slot.
    if (!_heavy_operation_active || _heavy_operation_active->key != key) {
        return false;
    }
    _heavy_operation_active.reset();
    _last_diagnostic_action = _diagnostic_operation_name(key);
    refresh_crash_diagnostics_marker();
    refresh_heavy_operation_actions();
    if (!_heavy_operation_queue.empty() && !_heavy_operation_shutting_down) {
        // The finishing operation's completion handler returns before the next one begins.
        QTimer::singleShot(0, this, &Main::start_next_heavy_operation);
    }
    return true;
}

void Main::start_next_heavy_operation()
{
    if (_heavy_operation_shutting_down || _heavy_operation_active || _heavy_operation_queue.empty()) {
        return;
    }
    HeavyOperationWaiting entry = std::move(_heavy_operation_queue.front());
    _heavy_operation_queue.pop_front();

    _heavy_operation_active =
        HeavyOperationActive{entry.key, entry.label, QStringLiteral("starting"), monotonic_seconds()};
    _last_diagnostic_action = _diagnostic_operation_name(entry.key);
    refresh_crash_diagnostics_marker();
    refresh_heavy_operation_actions();
    show_toast(QStringLiteral("Starting ") + entry.label + QStringLiteral("."), STARTING_TOAST_MS);

    std::optional<QString> failure;
    bool running = true;
    try {
        running = entry.starter ? entry.starter() : true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }

    if (failure) {
        // The slot never stays taken by an operation that could not start; one the starter
        // already handed on is left alone.
        if (_heavy_operation_active && _heavy_operation_active->key == entry.key) {
            _heavy_operation_active.reset();
        }
        refresh_crash_diagnostics_marker();
        refresh_heavy_operation_actions();
        const QString notice =
            QStringLiteral("VELDRAN could not start ") + entry.label + QStringLiteral(".\n\n") + *failure;
        display_file_status(notice);
        QTimer::singleShot(0, this, &Main::start_next_heavy_operation);
        return;
    }
    if (!running) {
        // Declined: the normal finish frees the slot and lets the next entry start.
        finish_heavy_operation(entry.key);
    }
}

bool Main::heavy_operation_is_active(const QString &key) const
{
    return _heavy_operation_active && _heavy_operation_active->key == key;
}

bool Main::heavy_operation_is_queued(const QString &key) const
{
    return std::any_of(_heavy_operation_queue.begin(), _heavy_operation_queue.end(),
                       [&](const HeavyOperationWaiting &entry) { return entry.key == key; });
}

QString Main::heavy_operation_active_label() const
{
    return _heavy_operation_active ? _heavy_operation_active->label : QStringLiteral("");
}

void Main::refresh_heavy_operation_actions()
{
    // Each workspace whose action reads "Cancel queued" or "Search queued" while its work
    // waits has its control and refresher here; a control the window lacks is skipped.
    const std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> refreshers{
        {btn_execute_search.data(), [this] { update_concordance_search_action(); }},
        {calm_generate_word_list_button.data(), [this] { update_word_list_generate_action(); }},
        {calm_generate_sequences_button.data(), [this] { update_sequence_actions(); }},
        {statistics_generate_button.data(), [this] { refresh_statistics_commands(); }},
        {table_results_to_export, [this] { update_clipboard_operation_actions(); }},
        {calm_add_to_clipboard_button.data(), [this] { sync_calm_results_actions(); }},
    };
    for (const auto &row : refreshers) {
        if (row.first && row.second) {
            row.second();
        }
    }
}

void Main::shut_down_heavy_operation_queue()
{
    _heavy_operation_shutting_down = true;
    _heavy_operation_queue.clear();
}
