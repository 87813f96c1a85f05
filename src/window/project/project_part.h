#pragma once

// The window's own code of the project: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

#include "base/file_locks.h"
#include "storage/file_stamp.h"

class ProjectArea;
class BackgroundRead;

class Main::ProjectPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    std::optional<int> project_upgraded_from;
    // Connects every persistent user-facing change to mark_project_dirty.
    void configure_project_tracking();
    void mark_project_clean();
    QString recovery_path_for_current_project() const;
    // Also ends the manual save.
    void shutdown_recovery();
    bool check_for_recovery_at_startup();
    // Up to CLIPBOARD_PROGRESS_ADD_THRESHOLD rows as a list; more as a source the save
    // reads on its own thread.
    std::shared_ptr<veldran::storage::ClipboardRows> clipboard_payload();
    // The workspace state's entries in their order.
    veldran::ordered_json collect_project_state();
    // The save thread is the project area's (ProjectArea); these hand over to it.
    bool start_manual_save(const QString &filepath);
    // The open project's file when a save to `filepath` replaces it after an upgrade.
    std::optional<QString> upgraded_save_source(const QString &filepath) const;
    std::optional<QString> reusable_save_source() const;
    // The project file as the window last read or wrote it: a save reuses its corpus
    // tables only while it is still that file, not a copy put in its place since (a
    // restored backup, a sync, another window's save) whose tables may hold other lines.
    using FileStamp = veldran::storage::FileStamp;
    // After an open or a save of `path`, with the file's stamp as it was read or written.
    void remember_project_file(const std::optional<FileStamp> &stamp);
    std::optional<FileStamp> _project_file_stamp;
    // A save over the open project's file that changed on disk since this window read or
    // wrote it (another window saved it, or another program) asks first: true when the
    // save may go on.
    bool confirm_save_over_changed_file(const QString &target);

    // Other windows, of this program or another instance, learn from a lock beside the
    // project's file that it is open here; the lock follows the window's project file.
    void hold_project_lock();
    // Whether a window other than this one has the project at `path` open.
    bool project_open_elsewhere(const QString &path) const;
    std::unique_ptr<veldran::InUseLock> _project_lock;

    // While an open runs, from its start to its end: it waits in local event loops (the
    // read, its questions), and what the user does meanwhile must leave it sound.
    bool _project_open_running = false;
    // A close (or the session's end) stopped the open: it puts nothing on screen.
    bool _project_open_cancelled = false;
    BackgroundRead *_project_open_read = nullptr;
    // The read of the file an open shows, on a thread of its own, with the progress shown
    // once it takes a while: none when the open was stopped meanwhile. Throws what the
    // storage threw.
    std::optional<veldran::storage::ProjectPayload> read_project_for_open(const QString &path);
    // The content hashes the read made for the payload the open restores next, taken by
    // that restore; empty otherwise.
    QHash<QString, QString> _content_hashes_ahead;
    // Says so when another window has the project at `path` open, and asks whether to
    // open it here anyway: true when the open may go on.
    bool open_elsewhere_confirmed(const QString &path);
    // Stops a running open and waits for its read's thread; so too the read of the recovery
    // copies to offer, in an open or at start-up.
    void cancel_project_open();
    // Another open, a new project or an import is refused while an open runs, with a
    // toast: true when refused.
    bool refuse_while_project_opens();
    bool wait_for_manual_save();
    // False when the caller must leave the open project alone.
    bool maybe_save_changes();
    // Connects the New, Save, Save As and Open actions.
    void connect_project_actions();
    // Moves `path` to the front of the history; an empty path changes nothing.
    void remember_recent_project(const QString &path);
    // Rewrites the history without every entry naming `path`'s project.
    void forget_recent_project(const QString &path);
    std::unique_ptr<ProjectArea> make_project_area();
    // The schema range and migration steps an open goes by: the storage's own, unless a
    // test reaches schemas the program has no steps for yet.
    veldran::storage::SchemaRules _project_schema_rules;
    QList<QMetaObject::Connection> _project_tracking_connections;

    // The area that owns the recovery copies; the operations below hand over to it and
    // are described there.
    ProjectArea &project_area() { return *_project_area; }
    std::unique_ptr<ProjectArea> _project_area;

private:
    const ProjectArea &project_area() const { return *_project_area; }
};
