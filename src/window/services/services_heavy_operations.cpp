// One heavy operation at a time: the slot of the running operation and the queue of
// those that wait for it, with the toasts and notices that tell the user so.

#include "window/services/services_area.h"

#include "base/error.h"
#include "window/core/window_context.h"
#include "window/services/services_host.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

#include <malloc.h>

namespace {

const int DUPLICATE_TOAST_MS = 4000;
const int QUEUED_TOAST_MS = 5000;
const int REMOVED_TOAST_MS = 4000;
const int STARTING_TOAST_MS = 3500;

}  // namespace

bool ServicesArea::request_heavy_operation(const QString &key, const QString &display_label,
                                           HeavyOperationStarter starter, bool replace_queued)
{
    if (_heavy_operation_shutting_down) {
        return false;
    }
    if (!_heavy_operation_active) {
        // The caller starts its work itself; its starter is not needed.
        _heavy_operation_active = HeavyOperationActive{key, display_label, QStringLiteral("starting"), clock_seconds()};
        _last_diagnostic_action = _host->diagnostic_operation_name(key);
        _host->refresh_crash_diagnostics_marker();
        _host->refresh_heavy_operation_actions();
        return true;
    }

    const auto found = std::find_if(_heavy_operation_queue.begin(), _heavy_operation_queue.end(),
                                    [&](const HeavyOperationWaiting &entry) { return entry.key == key; });
    const bool waiting = found != _heavy_operation_queue.end();
    const bool updated = waiting && replace_queued;
    if (waiting && !updated) {
        _context.show_toast(display_label + QStringLiteral(" is already queued."), DUPLICATE_TOAST_MS);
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
        _context.show_toast(QStringLiteral("Queued ") + display_label + QStringLiteral(" updated."), QUEUED_TOAST_MS);
    } else {
        _context.show_toast(display_label + QStringLiteral(" queued. It will start after ") + active_label +
                                QStringLiteral(" finishes."),
                            QUEUED_TOAST_MS);
    }
    _host->refresh_crash_diagnostics_marker();
    _host->refresh_heavy_operation_actions();
    return false;
}

bool ServicesArea::cancel_queued_heavy_operation(const QString &key, const std::optional<QString> &display_label)
{
    const auto before = _heavy_operation_queue.size();
    _heavy_operation_queue.erase(std::remove_if(_heavy_operation_queue.begin(), _heavy_operation_queue.end(),
                                                [&](const HeavyOperationWaiting &entry) { return entry.key == key; }),
                                 _heavy_operation_queue.end());
    if (_heavy_operation_queue.size() == before) {
        return false;
    }
    const QString name = display_label.value_or(QString()).isEmpty() ? key : *display_label;
    _context.show_toast(name + QStringLiteral(" removed from the queue."), REMOVED_TOAST_MS);
    _host->refresh_crash_diagnostics_marker();
    _host->refresh_heavy_operation_actions();
    return true;
}

namespace {
// Returned memory costs the next run its page faults (a tenth of a second for a word list
// of ten million words), so it goes back only once the user has stopped running one
// analysis after another: reading results, not making them.
constexpr int RETURN_FREE_MEMORY_AFTER_MS = 30000;
}  // namespace

bool ServicesArea::finish_heavy_operation(const QString &key)
{
    // A late or repeated completion never frees another operation's slot.
    if (!_heavy_operation_active || _heavy_operation_active->key != key) {
        return false;
    }
    _heavy_operation_active.reset();
    _last_diagnostic_action = _host->diagnostic_operation_name(key);
    _host->refresh_crash_diagnostics_marker();
    _host->refresh_heavy_operation_actions();
    if (!_heavy_operation_queue.empty() && !_heavy_operation_shutting_down) {
        // The finishing operation's completion handler returns before the next one begins.
        QTimer::singleShot(0, _context.context_window(), [this] { start_next_heavy_operation(); });
    } else {
        // A run frees most of what it built, but the allocator keeps what its threads freed
        // for the process: over a day of word lists and sequences the window held about
        // four times what its results need. Once the window has been idle a while after
        // the last run, the free memory goes back to the system, off the interface thread.
        const std::uint64_t finished = ++_runs_finished;
        QTimer::singleShot(RETURN_FREE_MEMORY_AFTER_MS, _context.context_window(), [this, finished] {
            if (finished != _runs_finished || _heavy_operation_active || !_heavy_operation_queue.empty()) {
                return;
            }
            try {
                std::thread([] { ::malloc_trim(0); }).detach();
            } catch (const std::system_error &) {
            }
        });
    }
    return true;
}

void ServicesArea::start_next_heavy_operation()
{
    if (_heavy_operation_shutting_down || _heavy_operation_active || _heavy_operation_queue.empty()) {
        return;
    }
    HeavyOperationWaiting entry = std::move(_heavy_operation_queue.front());
    _heavy_operation_queue.pop_front();

    _heavy_operation_active = HeavyOperationActive{entry.key, entry.label, QStringLiteral("starting"), clock_seconds()};
    _last_diagnostic_action = _host->diagnostic_operation_name(entry.key);
    _host->refresh_crash_diagnostics_marker();
    _host->refresh_heavy_operation_actions();
    _context.show_toast(QStringLiteral("Starting ") + entry.label + QStringLiteral("."), STARTING_TOAST_MS);

    std::optional<QString> failure;
    bool running = true;
    try {
        running = entry.starter ? entry.starter() : true;
    } catch (const std::exception &error) {
        failure = QString::fromStdString(veldran::error_message(error));
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }

    if (failure) {
        // The slot never stays taken by an operation that could not start; one the starter
        // already handed on is left alone.
        if (_heavy_operation_active && _heavy_operation_active->key == entry.key) {
            _heavy_operation_active.reset();
        }
        _host->refresh_crash_diagnostics_marker();
        _host->refresh_heavy_operation_actions();
        const QString notice =
            QStringLiteral("VELDRAN could not start ") + entry.label + QStringLiteral(".\n\n") + *failure;
        _context.show_notice(QStringLiteral("Information"), notice);
        QTimer::singleShot(0, _context.context_window(), [this] { start_next_heavy_operation(); });
        return;
    }
    if (!running) {
        // Declined: the normal finish frees the slot and lets the next entry start.
        finish_heavy_operation(entry.key);
    }
}

bool ServicesArea::heavy_operation_is_active(const QString &key) const
{
    return _heavy_operation_active && _heavy_operation_active->key == key;
}

bool ServicesArea::heavy_operation_is_queued(const QString &key) const
{
    return std::any_of(_heavy_operation_queue.begin(), _heavy_operation_queue.end(),
                       [&](const HeavyOperationWaiting &entry) { return entry.key == key; });
}

QString ServicesArea::heavy_operation_active_label() const
{
    return _heavy_operation_active ? _heavy_operation_active->label : QStringLiteral("");
}

void ServicesArea::shut_down_heavy_operation_queue()
{
    _heavy_operation_shutting_down = true;
    _heavy_operation_queue.clear();
}

ServicesArea::ServicesArea(WindowContext &context, std::unique_ptr<ServicesHost> host)
    : _context(context), _host(std::move(host))
{
    follow_the_screens();
}

ServicesArea::~ServicesArea() = default;

ServicesHost::~ServicesHost() = default;

double ServicesArea::clock_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- Diagnostics ----------------------------------------------------------------------------

void ServicesArea::begin_direct_operation(const QString &key, const QString &stage)
{
    _diagnostic_direct_operation = DirectOperation{key, stage, clock_seconds()};
    _last_diagnostic_action = key;
}

bool ServicesArea::update_direct_operation(const QString &stage)
{
    if (!_diagnostic_direct_operation) {
        return false;
    }
    _diagnostic_direct_operation->stage = stage;
    return true;
}

void ServicesArea::finish_direct_operation(const QString &key)
{
    if (_diagnostic_direct_operation && _diagnostic_direct_operation->key == key) {
        _diagnostic_direct_operation.reset();
    }
    _last_diagnostic_action = key;
}
