// One crash-diagnostics session per run: a marker that says what the window was doing,
// rewritten as it changes, and crash files for errors nobody caught. A marker still there
// at the next start means the run never reached its end; it becomes a crash file then.

#include "window/diagnostics/diagnostics_area.h"

#include "base/atomic_file.h"
#include "base/veldran_version.h"
#include "window/core/window_context.h"
#include "window/diagnostics/diagnostics_host.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <sys/utsname.h>

#include <utility>

using veldran::ordered_json;

namespace {

// Records what the window was doing so that a run which dies can still be described afterwards.
// prepare_crash_diagnostics_session() takes the lock, turns a leftover marker into a crash file,
// writes this run's marker, installs the error hooks and starts the heartbeat;
// finish_crash_diagnostics_session() undoes this in a fixed order. Hook errors pass through
// write_exception_diagnostic() to write_crash_diagnostic(). The last snapshot is shared between
// threads under a mutex, because errors outside the interface thread cannot build one. File names
// and the search patterns in the prepare step depend on each other and must change together.
const QString MARKER_NAME = QStringLiteral("active-session.json");
// Held by the running session that owns the marker.
const QString MARKER_LOCK_NAME = QStringLiteral("active-session.lock");

// Id128 gives 32 lower-case hex digits without braces or dashes. That is exactly what
// cleaned_session_id() lets through, so an identifier made here reaches file names unchanged.
QString new_session_id() { return QUuid::createUuid().toString(QUuid::Id128); }

// Lower-cases the value, keeps hex digits only and cuts to 32: "{AB-12}" becomes "ab12". The
// result goes into a file name and a wildcard pattern, so no separator or pattern character may
// survive. It can be empty, which callers must handle.
QString cleaned_session_id(const QString &value)
{
    QString cleaned;
    for (const QChar c : value.toLower()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))) {
            cleaned.append(c);
        }
    }
    return cleaned.left(32);
}

QString application_data_folder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QDir::homePath() + QStringLiteral("/.veldran") : folder;
}

std::string system_description()
{
    struct utsname names {};
    if (::uname(&names) != 0) {
        return "Unknown";
    }
    return std::string(names.sysname) + " " + names.release;
}

// An unopened file, invalid JSON and JSON that is not an object all give nullopt; callers cannot
// tell them apart.
std::optional<ordered_json> read_json_object(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    try {
        ordered_json value =
            veldran::py::loads(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (value.is_object()) {
            return value;
        }
    } catch (const std::exception &) {
        // Not JSON, or not UTF-8: no record.
    }
    return std::nullopt;
}

// Keeps the order of the frames, which matters because write_crash_diagnostic() shortens a long
// stack from the front. A negative line number becomes 0.
ordered_json stack_json(const std::vector<veldran::CodeLocation> &stack)
{
    ordered_json frames = ordered_json::array();
    for (const veldran::CodeLocation &where : stack) {
        ordered_json frame = ordered_json::object();
        frame["file"] = where.file;
        frame["function"] = where.function;
        frame["line"] = std::max(0, where.line);
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

// The host is moved into _owned_host before _host is bound to it, so the declaration order of
// these two members must stay. _lifetime also remembers the thread the area was built on; later
// checks treat that thread as the interface thread.
DiagnosticsArea::DiagnosticsArea(WindowContext &context, std::unique_ptr<DiagnosticsHost> host)
    : _context(context), _owned_host(std::move(host)), _host(*_owned_host), _lifetime(std::make_unique<QObject>())
{
    // The window owns the timers, as it owns each of its timers; the slots go with the area.
    const auto make_timer = [this](int interval_ms) {
        auto *timer = new QTimer(_context.context_window());
        timer->setInterval(interval_ms);
        return timer;
    };
    // No timer runs yet. The heartbeat starts in prepare_crash_diagnostics_session(), and only
    // once a marker exists.
    _crash_report_send_timer = make_timer(50);
    QObject::connect(_crash_report_send_timer, &QTimer::timeout, _lifetime.get(),
                     [this] { poll_crash_diagnostic_send(); });
    _problem_report_send_timer = make_timer(50);
    QObject::connect(_problem_report_send_timer, &QTimer::timeout, _lifetime.get(),
                     [this] { poll_problem_report_send(); });
    _crash_diagnostics_heartbeat_timer = make_timer(3000);
    QObject::connect(_crash_diagnostics_heartbeat_timer, &QTimer::timeout, _lifetime.get(),
                     [this] { refresh_crash_diagnostics_marker(); });
}

// Defined here because the header only declares QLockFile and the host, and unique_ptr needs the
// complete types to delete them.
DiagnosticsArea::~DiagnosticsArea() = default;

QString DiagnosticsArea::crash_diagnostics_directory()
{
    return application_data_folder() + QStringLiteral("/Diagnostics/Crash Reports");
}

QString DiagnosticsArea::crash_diagnostics_session_marker()
{
    // path() yields the parent, so ".../Diagnostics/Crash Reports" leads to
    // ".../Diagnostics/active-session.json".
    return QFileInfo(crash_diagnostics_directory()).path() + QLatin1Char('/') + MARKER_NAME;
}

QString DiagnosticsArea::safe_crash_report_time()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+00:00");
}

std::string DiagnosticsArea::crash_diagnostics_json(const ordered_json &payload)
{
    veldran::py::DumpOptions options;
    options.indent = 2;
    // With sorted keys, the order in which callers fill a record does not show in the file.
    options.sort_keys = true;
    options.ensure_ascii = true;
    return veldran::py::dumps(payload, options);
}

void DiagnosticsArea::write_json_atomically(const QString &destination, const ordered_json &payload)
{
    veldran::AtomicWriteOptions options;
    options.create_folders = true;
    options.owner_only = true;
    options.hidden = true;
    // The prepare step removes leftovers by the pattern ".*.writing"; a new suffix here needs the
    // same change there.
    options.suffix = QStringLiteral(".writing");
    veldran::write_file_atomically(destination, crash_diagnostics_json(payload), options);
}

// Throws when the folder cannot be created, so each caller decides whether that may escape. The
// name is "crash-", the session, "-", the UTC time and ".json"; the prepare step searches for this
// shape to see whether a run has already been recorded.
QString DiagnosticsArea::write_crash_diagnostic(const ordered_json &payload, const QString &session_id)
{
    const QString folder = crash_diagnostics_directory();
    if (veldran::create_private_folders(folder) != 0) {
        throw veldran::Error("The crash reports folder cannot be created.");
    }
    QString session = cleaned_session_id(session_id);
    if (session.isEmpty()) {
        session = new_session_id();
    }
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    const QString path =
        folder + QStringLiteral("/crash-") + session + QLatin1Char('-') + stamp + QStringLiteral(".json");

    // Works on a copy, because "diagnostics" is taken out and handled apart. A payload that is not
    // an object counts as an empty one.
    ordered_json fields = payload.is_object() ? payload : ordered_json::object();
    ordered_json diagnostics = nullptr;
    if (const auto found = fields.find("diagnostics"); found != fields.end()) {
        diagnostics = *found;
        fields.erase(found);
    }
    ordered_json record = ordered_json::object();
    // Version 3 goes with a diagnostics object, version 1 with none. Diagnostics of another JSON
    // type are left out of the record altogether.
    record["report_version"] = diagnostics.is_object() ? 3 : 1;
    record["created_at"] = safe_crash_report_time().toStdString();
    record["veldran_version"] = VELDRAN_VERSION;
    record["system"] = system_description();
    record["session_id"] = session.toStdString();
    record["offered"] = false;
    // Payload fields come after the defaults, so one with the same name replaces the default.
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        record[field.key()] = field.value();
    }
    // The receiver takes at most 40 frames: the innermost ones say where it failed.
    if (auto stack = record.find("stack"); stack != record.end() && stack->is_array() && stack->size() > 40) {
        ordered_json innermost = ordered_json::array();
        // The innermost frames are expected at the end: of 45 frames, indexes 5 to 44 stay, in
        // their order.
        for (std::size_t i = stack->size() - 40; i < stack->size(); ++i) {
            innermost.push_back((*stack)[i]);
        }
        *stack = innermost;
    }
    if (diagnostics.is_object()) {
        record["diagnostics"] = diagnostics;
    }
    write_json_atomically(path, record);
    return path;
}

// Runs once during preparation and then on each heartbeat. The snapshot is published before the
// file is written, so an error on another thread can use it even if the write fails.
bool DiagnosticsArea::refresh_crash_diagnostics_marker()
{
    if (!_crash_diagnostics_session_marker || _crash_diagnostics_session_id.isEmpty()) {
        return false;
    }
    try {
        auto snapshot = std::make_shared<const ordered_json>(_host.build_crash_diagnostic_snapshot());
        {
            // The lock covers only the pointer swap. The JSON behind it is const and shared, so a
            // reader can go on using an older snapshot after this one replaces it.
            const std::lock_guard<std::mutex> lock(_last_crash_snapshot_lock);
            _last_crash_snapshot = snapshot;
        }
        ordered_json marker = ordered_json::object();
        marker["diagnostics"] = *snapshot;
        marker["report_version"] = 3;
        marker["session_id"] = _crash_diagnostics_session_id.toStdString();
        marker["started_at"] =
            (_crash_diagnostics_started_at.isEmpty() ? safe_crash_report_time() : _crash_diagnostics_started_at)
                .toStdString();
        marker["updated_at"] = safe_crash_report_time().toStdString();
        marker["veldran_version"] = VELDRAN_VERSION;
        write_json_atomically(*_crash_diagnostics_session_marker, marker);
        return true;
    } catch (...) {
        // The heartbeat calls this from a timer slot, and no exception may travel through Qt's
        // event loop.
        return false;
    }
}

// A second instance also gets true, but no marker and no heartbeat. Its hooks still write crash
// files; as it never stores a snapshot, errors on its other threads are recorded without
// diagnostics.
bool DiagnosticsArea::prepare_crash_diagnostics_session()
{
    const QString marker = crash_diagnostics_session_marker();
    const QString folder = QFileInfo(marker).path();
    if (veldran::create_private_folders(folder) != 0) {
        _crash_diagnostics_session_marker.reset();
        return false;
    }
    // A marker whose session still runs (another instance) was not left behind.
    _crash_diagnostics_session_lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + MARKER_LOCK_NAME);
    // Zero switches off expiry by age, so a session that runs for hours keeps its lock. QLockFile
    // still recognises a lock whose process has died.
    _crash_diagnostics_session_lock->setStaleLockTime(0);
    // A zero timeout means start-up does not wait for another instance.
    const bool owns_marker = _crash_diagnostics_session_lock->tryLock(0);
    if (!owns_marker) {
        _crash_diagnostics_session_lock.reset();
    }
    if (owns_marker) {
        // Temporaries of a run that ended in the middle of a write; while this run holds
        // the lock no other session writes here.
        for (const QString &where : {folder, crash_diagnostics_directory()}) {
            const QDir dir(where);
            // The temporaries begin with a dot, so QDir lists them only with the Hidden flag.
            for (const QString &name :
                 dir.entryList({QStringLiteral(".*.writing")}, QDir::Files | QDir::Hidden | QDir::System)) {
                QFile::remove(dir.filePath(name));
            }
        }
    }
    // isFile() follows symbolic links, hence the separate test that keeps a link from being read
    // as a marker.
    if (owns_marker && QFileInfo(marker).isFile() && !QFileInfo(marker).isSymLink()) {
        const std::optional<ordered_json> left = read_json_object(marker);
        QString previous;
        // An unreadable marker still proves that a run ended early: previous stays empty and a
        // file without diagnostics is written below.
        if (left) {
            if (const auto id = left->find("session_id"); id != left->end()) {
                previous = id->is_string() ? QString::fromStdString(id->get<std::string>())
                                           : QString::fromStdString(veldran::py::dumps(*id));
            }
        }
        previous = cleaned_session_id(previous);
        // A run whose hooks already wrote a crash file may leave its marker too; this keeps it
        // from being reported twice. Without an identifier there is nothing to search for, so the
        // run counts as unrecorded.
        const bool recorded =
            !previous.isEmpty() &&
            !QDir(crash_diagnostics_directory())
                 .entryList({QStringLiteral("crash-") + previous + QStringLiteral("-*.json")}, QDir::Files)
                 .isEmpty();
        if (!recorded) {
            ordered_json payload = ordered_json::object();
            payload["reason"] = "Unexpected shutdown";
            payload["error_type"] = "Unavailable";
            payload["stack"] = ordered_json::array();
            if (left) {
                if (const auto diagnostics = left->find("diagnostics"); diagnostics != left->end()) {
                    payload["diagnostics"] = *diagnostics;
                }
            }
            try {
                // An empty identifier is replaced by a new one inside the call.
                write_crash_diagnostic(payload, previous);
            } catch (const std::exception &) {
                // Start-up goes on without it.
            }
        }
    }
    // Set only now, after the old marker has been dealt with, because the refresh below overwrites
    // that file. The refresh needs both the identifier and the marker path.
    _crash_diagnostics_session_id = new_session_id();
    _crash_diagnostics_session_marker = marker;
    _crash_diagnostics_started_at = safe_crash_report_time();
    _crash_diagnostics_prepared = true;
    // Without the lock the refresh is not even tried, which leaves the other instance's marker
    // untouched.
    if (!owns_marker || !refresh_crash_diagnostics_marker()) {
        _crash_diagnostics_session_marker.reset();
    }
    // A window that goes without finishing its session (an error escaping start-up)
    // leaves hooks that must not reach it any more.
    const QPointer<QObject> alive(_lifetime.get());
    // The replaced hook is kept: record_uncaught_exception() passes the error on to it, and
    // finishing puts it back. The trailing `this` names the owner that finishing compares.
    _previous_error_handler = veldran::install_process_error_hook({[alive, this](const veldran::UncaughtError &error) {
                                                                       if (alive) {
                                                                           record_uncaught_exception(error);
                                                                       }
                                                                   },
                                                                   this});
    _previous_thread_error_handler =
        veldran::install_thread_error_hook({[alive, this](const veldran::UncaughtError &error) {
                                                if (alive) {
                                                    record_uncaught_thread_exception(error);
                                                }
                                            },
                                            this});
    _previous_terminate_handler = veldran::install_terminate_recorder();
    if (_crash_diagnostics_session_marker) {
        _crash_diagnostics_heartbeat_timer->start();
    }
    return true;
}

// Without a successful preparation this only stops the timer.
void DiagnosticsArea::finish_crash_diagnostics_session()
{
    _crash_diagnostics_heartbeat_timer->stop();
    if (!_crash_diagnostics_prepared) {
        return;
    }
    // If someone else has installed a hook since, it stays; putting the earlier one back would
    // drop theirs.
    if (veldran::process_error_hook().owner == this) {
        veldran::install_process_error_hook(_previous_error_handler);
    }
    if (veldran::thread_error_hook().owner == this) {
        veldran::install_thread_error_hook(_previous_thread_error_handler);
    }
    veldran::remove_terminate_recorder(_previous_terminate_handler);
    if (_crash_diagnostics_session_marker) {
        // The file is read again and deleted only if it still carries this run's identifier.
        const std::optional<ordered_json> marker = read_json_object(*_crash_diagnostics_session_marker);
        if (marker) {
            const auto id = marker->find("session_id");
            if (id != marker->end() && id->is_string() &&
                QString::fromStdString(id->get<std::string>()) == _crash_diagnostics_session_id) {
                QFile::remove(*_crash_diagnostics_session_marker);
            }
        }
    }
    // Released after the marker is gone. The other way round, an instance starting in between
    // would find an unowned marker and report this run as an unexpected shutdown.
    _crash_diagnostics_session_lock.reset();
}

void DiagnosticsArea::write_exception_diagnostic(const QString &exception_type, const ordered_json &stack,
                                                 bool fresh_snapshot)
{
    ordered_json payload = ordered_json::object();
    payload["reason"] = "Unhandled application error";
    payload["error_type"] = exception_type.isEmpty() ? std::string("UnknownError") : exception_type.toStdString();
    payload["stack"] = stack;
    if (fresh_snapshot) {
        payload["diagnostics"] = _host.build_crash_diagnostic_snapshot();
    } else {
        std::shared_ptr<const ordered_json> last;
        {
            const std::lock_guard<std::mutex> lock(_last_crash_snapshot_lock);
            last = _last_crash_snapshot;
        }
        // Before the first snapshot there is nothing to attach, and the file is written as version
        // 1.
        if (last) {
            payload["diagnostics"] = *last;
        }
    }
    write_crash_diagnostic(payload,
                           _crash_diagnostics_session_id.isEmpty() ? new_session_id() : _crash_diagnostics_session_id);
}

// Unlike the two hook functions below, this one lets a failed write reach its caller.
void DiagnosticsArea::record_exception_diagnostic(const QString &exception_type, const ordered_json &stack)
{
    write_exception_diagnostic(exception_type, stack, QThread::currentThread() == _lifetime->thread());
}

// Records first, then calls the earlier handler even when recording failed; exceptions from either
// are swallowed.
void DiagnosticsArea::record_uncaught_exception(const veldran::UncaughtError &error)
{
    try {
        // While the process terminates the window may be half torn down: the last
        // snapshot stands in for a fresh one.
        write_exception_diagnostic(QString::fromStdString(error.type_name), stack_json(error.stack),
                                   !error.terminating && QThread::currentThread() == _lifetime->thread());
    } catch (...) {
        // Recording must never add a failure of its own.
    }
    if (_previous_error_handler) {
        try {
            _previous_error_handler.call(error);
        } catch (...) {
        }
    }
}

void DiagnosticsArea::record_uncaught_thread_exception(const veldran::UncaughtError &error)
{
    try {
        // Widgets belong to the interface thread: the last snapshot it built is used.
        write_exception_diagnostic(QString::fromStdString(error.type_name), stack_json(error.stack), false);
    } catch (...) {
    }
    if (_previous_thread_error_handler) {
        try {
            _previous_thread_error_handler.call(error);
        } catch (...) {
        }
    }
}

// As the class's only virtual function that is not pure, its definition here also gives the vtable
// a single home.
DiagnosticsHost::~DiagnosticsHost() = default;
