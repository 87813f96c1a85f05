#pragma once

// The project area's saves and recovery copies. A manual save writes a snapshot of the
// project on a save thread of its own and publishes the outcome once. While the project has
// unsaved changes a complete project file is written in the background into a per-user
// folder, claimed by this running window, and offered back after a crash. The area owns
// both writer threads, the copy's name and the timers; the project they write is the
// window's, reached through ProjectHost.

#include "base/python_json.h"
#include "window/project/recovery_records.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class ProjectHost;
class QThreadPool;
class QTimer;
class WindowContext;

namespace veldran {
class CorpusTable;
}

namespace veldran::storage {
class ClipboardRows;
struct ProjectPayload;
}  // namespace veldran::storage

class BackgroundRead;
class ProjectArea {
public:
    using RecoveryCandidates = veldran::window::RecoveryCandidates;
    using RecoveryDecision = veldran::window::RecoveryDecision;

    // The area keeps the host it is given for its lifetime.
    ProjectArea(WindowContext &context, std::unique_ptr<ProjectHost> host);
    ProjectArea(const ProjectArea &) = delete;
    ProjectArea &operator=(const ProjectArea &) = delete;
    ~ProjectArea();

    // ---- Manual save

    // What a save does on the save thread: the storage's snapshot save, from `upgrade_source`
    // after backing it up, or from `reuse_source` when it holds the corpus. It returns the
    // saved path or throws.
    static QString run_manual_save_task(const QString &filepath, veldran::storage::ProjectPayload payload,
                                        const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                        const QString &reuse_source);
    // Takes the snapshot and hands the writing to the save thread; false when nothing
    // was started (no path, a save running, or the snapshot failed).
    bool start_manual_save(const QString &filepath);
    // Publishes a finished save once; false while none has finished.
    bool poll_manual_save();
    // Off: remembers each Save action's state and disables it; on: gives each its state back.
    void set_manual_save_actions_enabled(bool enabled);
    // Waits in a local event loop; true when the last save succeeded and nothing changed since.
    bool wait_for_manual_save();
    void shutdown_manual_save();
    // Waits for a running save, which calls back into the window.
    void wait_for_save_writer();
    bool manual_save_running() const { return _manual_save_future.has_value(); }

    // ---- Recovery copies

    // VELDRAN_RECOVERY_DIR when set and not empty, else "Recovery" in the application data
    // folder, else ~/.veldran/Recovery. Not created here.
    static QString recovery_directory();
    // Absolute, "~" expanded, links resolved as far as they exist; "" for none or "".
    static QString normalized_project_path(const std::optional<QString> &path);
    // The storage's save of one copy, private to the owner, started from `reuse_source`
    // when that file holds the payload's corpus.
    static void write_recovery_copy(const QString &path, const veldran::storage::ProjectPayload &payload,
                                    const QString &reuse_source);

    // The idle timer restarted by every change, and the periodic one; both started here.
    void configure_recovery();
    QString recovery_path_for_current_project() const;
    // Queues a background copy of a dirty, changed project; true when one was queued.
    bool create_recovery_snapshot();
    // Takes in a finished copy's outcome; with `wait`, waits for a running one.
    void consume_recovery_future(bool wait = false);
    // Deletes this session's copy; without `wait`, a running write defers the deletion to
    // a retry every 50 ms and the result is false.
    bool clear_recovery_snapshot(bool wait = true);
    // Stops the timers, waits for the writer and lets this window's claim go.
    void shutdown_recovery();
    // Waits for a running write, which calls back into the window.
    void wait_for_recovery_writer();
    // Marks the recovery copy at `path` as written by this running window, so that no
    // other window offers it; the mark goes when the copy is cleared or the window closes.
    void claim_recovery_copy(const QString &path);
    void release_recovery_copy();

    // Lists the copies of `source_path`'s project (every copy without one); stale copies
    // are deleted on the way.
    RecoveryCandidates recovery_candidates(const std::optional<QString> &source_path = std::nullopt);
    // Stops the read of the copies that recovery_candidates waits for, which then finds none.
    void cancel_reading_copies();
    QString prompt_for_recovery(const QString &recovery_path, const veldran::storage::ProjectPayload &payload);
    RecoveryDecision choose_recovery(const std::optional<QString> &source_path = std::nullopt);
    // Makes the copy the current, dirty project; what the restore raises reaches the caller.
    void restore_recovery_payload(const QString &recovery_path, const veldran::storage::ProjectPayload &payload);
    // The start-up offer: true when a copy was restored.
    bool check_for_recovery();
    // The start-up offer for the start-up sequence: a copy that loads but cannot be
    // restored leaves a clean untitled project and a notice, and start-up goes on.
    bool check_for_recovery_at_startup();

    // A change restarts the idle wait; a save or a clean project stops it.
    void restart_recovery_idle_timer();
    void stop_recovery_idle_timer();
    // Another project is now the window's: its copy gets a name of its own.
    void start_recovery_session();
    // "Don't Save" before another project is opened: the copy goes, and the changes given
    // up get no new one while the next project's questions are up. Resumed when the open
    // goes no further, so the changes still shown keep a copy.
    void discard_recovery_of_current_changes();
    void resume_recovery_of_current_changes();
    // The user removed every copy: none is this session's, and the project as it is now
    // counts as copied.
    void forget_removed_recovery_copies();

    // What the window and its tests may see of the area's state.
    std::optional<QFuture<QVariant>> save_future() const { return _manual_save_future; }
    bool has_save_thread() const { return static_cast<bool>(_manual_save_executor); }
    bool last_save_succeeded() const { return _last_manual_save_success; }
    QTimer *save_poll_timer() const { return _manual_save_poll_timer; }
    const QString &session_id() const { return _recovery_session_id; }
    const std::optional<QString> &snapshot_path() const { return _recovery_snapshot_path; }
    int last_recovery_revision() const { return _last_recovery_revision; }
    QTimer *idle_timer() const { return _recovery_debounce_timer; }
    QTimer *periodic_timer() const { return _recovery_timer; }
    bool has_recovery_thread() const { return static_cast<bool>(_recovery_executor); }
    // The write queued or running, until its outcome is taken in.
    std::optional<QFuture<QVariant>> recovery_future() const { return _recovery_future; }
    // Stand in for a session of another name, or for a copy this session wrote.
    void set_session_id(const QString &session_id) { _recovery_session_id = session_id; }
    void set_snapshot_path(const std::optional<QString> &path) { _recovery_snapshot_path = path; }
    // Stands in for a save that is running, or for none.
    void set_save_future(const std::optional<QFuture<QVariant>> &future) { _manual_save_future = future; }

    // The stored workspace values of controls the window has not built yet, by key, kept
    // so that opening and saving a project loses none of them.
    veldran::ordered_json &carried_project_state() { return _carried_project_state; }

private:
    WindowContext &_context;
    std::unique_ptr<ProjectHost> _owned_host;
    ProjectHost &_host;

    std::unique_ptr<QThreadPool> _manual_save_executor;  // created on first use
    std::optional<QFuture<QVariant>> _manual_save_future;
    // What the running save needs to publish its outcome.
    QVariant _manual_save_context;
    // The clipboard rows the running save writes, for a clipboard paged from the old file.
    std::shared_ptr<veldran::storage::ClipboardRows> _manual_save_clipboard_rows;
    // Enabled states of the save actions, kept while a save disables them.
    QHash<QString, bool> _manual_save_action_states;
    bool _last_manual_save_success = false;
    QTimer *_manual_save_poll_timer = nullptr;  // collects the finished save

    QTimer *_recovery_debounce_timer = nullptr;
    QTimer *_recovery_timer = nullptr;
    // Names the recovery copy of a project that has no file yet.
    QString _recovery_session_id;
    std::optional<QString> _recovery_snapshot_path;
    std::unique_ptr<QThreadPool> _recovery_executor;  // created on first use
    std::optional<QFuture<QVariant>> _recovery_future;
    int _last_recovery_revision = -1;
    std::optional<int> _discarded_revision;
    std::optional<int> _recovery_inflight_revision;
    // The last copy written and the corpus table it holds, and the same of the running
    // write: a copy of an unchanged corpus starts from that file instead of writing every
    // row again. The table is not kept alive for it.
    struct RecoveryCopyCorpus {
        QString path;
        std::weak_ptr<const veldran::CorpusTable> corpus;
    };
    std::optional<RecoveryCopyCorpus> _recovery_copy_corpus;
    std::optional<RecoveryCopyCorpus> _recovery_inflight_corpus;
    QString _recovery_lock_path;
    // The read of the copies to offer while recovery_candidates waits for it.
    BackgroundRead *_copies_read = nullptr;

    veldran::ordered_json _carried_project_state = veldran::ordered_json::object();
};
