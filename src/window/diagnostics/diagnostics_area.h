#pragma once

// The diagnostics area: this run's crash-diagnostics session (its marker, the lock that
// makes it this run's own, the heartbeat that rewrites it and the hooks for errors nobody
// caught) and the sending of crash and problem reports on a worker thread of their own.
// The snapshot the marker carries comes from the window through DiagnosticsHost.

#include "base/python_json.h"
#include "base/uncaught_error_hooks.h"

#include <QString>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class DiagnosticsHost;
class QLockFile;
class QObject;
class QTimer;
class WindowContext;

namespace veldran::window {
class SingleWorkerQueue;
}

class DiagnosticsArea {
public:
    // The area keeps the host it is given for its lifetime.
    DiagnosticsArea(WindowContext &context, std::unique_ptr<DiagnosticsHost> host);
    DiagnosticsArea(const DiagnosticsArea &) = delete;
    DiagnosticsArea &operator=(const DiagnosticsArea &) = delete;
    ~DiagnosticsArea();

    // The crash reports folder, and the session marker beside it; neither is created here.
    static QString crash_diagnostics_directory();
    static QString crash_diagnostics_session_marker();
    // The current UTC time, whole seconds, written with the offset +00:00.
    static QString safe_crash_report_time();
    // The JSON form of the marker and the crash files: indent 2, sorted keys, ASCII escapes.
    static std::string crash_diagnostics_json(const veldran::ordered_json &payload);
    // Through a hidden ".<name>.<uuid>.writing" file beside the destination, then renamed.
    static void write_json_atomically(const QString &destination, const veldran::ordered_json &payload);
    // Writes one crash file under the cleaned session identifier; returns its path.
    static QString write_crash_diagnostic(const veldran::ordered_json &payload, const QString &session_id);

    // Turns a marker left by a run that ended abnormally into a crash file, starts this
    // run's marker and heartbeat and installs the uncaught-error hooks. False only when the
    // diagnostics folder cannot be created.
    bool prepare_crash_diagnostics_session();
    // Stops the heartbeat, puts the earlier hooks back and deletes this run's marker.
    void finish_crash_diagnostics_session();
    // Rewrites the session marker; false while there is none.
    bool refresh_crash_diagnostics_marker();
    // Writes one "Unhandled application error" file with a snapshot of this moment (or,
    // off the interface thread, the last one the interface thread built).
    void record_exception_diagnostic(const QString &exception_type, const veldran::ordered_json &stack);

    // Shows the newest crash file not yet offered; true when a prompt was shown.
    bool offer_pending_crash_diagnostic();
    bool start_crash_diagnostic_send(const veldran::ordered_json &report, const QString &path);
    bool start_problem_report_send(const veldran::ordered_json &report);
    void poll_crash_diagnostic_send();
    void poll_problem_report_send();
    // Stops both polls and lets a send in transit finish unseen.
    void shutdown_crash_report_sender();

    // The user's problem report text, kept for another attempt.
    const std::optional<QString> &problem_report_draft() const { return _problem_report_draft; }
    void set_problem_report_draft(const QString &draft) { _problem_report_draft = draft; }

    // What the window and its tests may see of the area's state.
    const QString &session_id() const { return _crash_diagnostics_session_id; }
    QTimer *heartbeat_timer() const { return _crash_diagnostics_heartbeat_timer; }
    QTimer *crash_report_send_timer() const { return _crash_report_send_timer; }
    QTimer *problem_report_send_timer() const { return _problem_report_send_timer; }
    bool has_report_send_thread() const { return static_cast<bool>(_crash_report_executor); }
    bool crash_report_sending() const { return static_cast<bool>(_crash_report_future); }
    bool problem_report_sending() const { return static_cast<bool>(_problem_report_future); }

private:
    // What the report worker hands back; filled once, read after `done`.
    struct ReportSendOutcome {
        std::mutex mutex;
        bool done = false;
        bool failed = false;
        QString error_text;
        QString receipt;
        bool duplicate = false;
    };

    void record_uncaught_exception(const veldran::UncaughtError &error);
    void record_uncaught_thread_exception(const veldran::UncaughtError &error);
    void show_crash_diagnostic_notice(const QString &title, const QString &text, bool warning);
    // `fresh_snapshot`: build the snapshot now (interface thread, the window intact);
    // otherwise the last one the interface thread built.
    void write_exception_diagnostic(const QString &exception_type, const veldran::ordered_json &stack,
                                    bool fresh_snapshot);

    WindowContext &_context;
    std::unique_ptr<DiagnosticsHost> _owned_host;
    DiagnosticsHost &_host;
    // Lives exactly as long as the area: the uncaught-error hooks and the timers' slots
    // check it, since the timers belong to the window and outlive the area.
    std::unique_ptr<QObject> _lifetime;

    // Crash and problem report sends share it; created by the first send.
    std::unique_ptr<veldran::window::SingleWorkerQueue> _crash_report_executor;
    std::shared_ptr<ReportSendOutcome> _crash_report_future;
    std::optional<QString> _crash_report_path;
    QTimer *_crash_report_send_timer = nullptr;
    std::shared_ptr<ReportSendOutcome> _problem_report_future;
    std::optional<QString> _problem_report_draft;
    // The draft of the problem report being sent: only its delivery clears the draft.
    std::optional<QString> _problem_report_sent_draft;
    QTimer *_problem_report_send_timer = nullptr;

    QTimer *_crash_diagnostics_heartbeat_timer = nullptr;  // rewrites the session marker
    QString _crash_diagnostics_session_id;
    std::optional<QString> _crash_diagnostics_session_marker;
    QString _crash_diagnostics_started_at;
    bool _crash_diagnostics_prepared = false;
    veldran::UncaughtErrorHook _previous_error_handler;
    veldran::UncaughtErrorHook _previous_thread_error_handler;
    std::terminate_handler _previous_terminate_handler = nullptr;
    // Held while this run owns the marker, so that another instance never takes it for
    // the marker of a run that ended abnormally.
    std::unique_ptr<QLockFile> _crash_diagnostics_session_lock;
    // The last snapshot the interface thread built, for errors of other threads.
    std::shared_ptr<const veldran::ordered_json> _last_crash_snapshot;
    mutable std::mutex _last_crash_snapshot_lock;
};
