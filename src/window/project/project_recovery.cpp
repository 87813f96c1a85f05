// Recovery copies: while the project has unsaved changes a complete project file is
// written in the background into a per-user folder, and offered back after a crash.
// Everything but the write itself runs on the interface thread.

#include "window/project/project_area.h"

#include "base/atomic_file.h"
#include "base/error.h"
#include "base/file_locks.h"
#include "models/clipboard_store_lock.h"
#include "storage/vdn_storage.h"
#include "window/core/main_window_paths.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/project/background_read.h"
#include "window/project/project_host.h"
#include "window/project/recovery_copies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

namespace {

using veldran::storage::ProjectPayload;

const QString snapshot_failed = QStringLiteral("Automatic recovery copy could not be saved: ");
constexpr int recovery_toast_ms = 8000;

// Copies hold unsaved research data: owner only, as are the folders made for them.
constexpr mode_t copy_mode = 0600;

QString error_text(const std::exception &error) { return QString::fromStdString(veldran::error_message(error)); }

// The file beside a recovery copy whose lock says a running window still writes the copy.
QString owner_lock_path(const QString &copy_path) { return copy_path + QStringLiteral(".lock"); }

// Removes a copy with the lock a window that ended without releasing it left beside it;
// this window's own lock stays until it releases it.
void remove_copy(const QString &copy_path, const QString &own_lock_path)
{
    QFile::remove(copy_path);
    if (owner_lock_path(copy_path) != own_lock_path) {
        QFile::remove(owner_lock_path(copy_path));
    }
}

// Creates `folder` and its missing parents, each new one readable by the owner only.
// Throws std::system_error with the operating system's error.
void make_private_folders(const QString &folder)
{
    QString failed;
    const int error = veldran::create_private_folders(folder, &failed);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(),
                                "[Errno " + std::to_string(error) + "] " + std::strerror(error) + ": '" +
                                    failed.toStdString() + "'");
    }
}

// A complete save, or a copy of `reuse_source` with the light tables written anew when
// that file holds the payload's corpus. A reuse source that cannot serve falls back to
// the complete save, which needs nothing of it.
void save_copy(const QString &path, const ProjectPayload &payload, const QString &reuse_source)
{
    if (!reuse_source.isEmpty()) {
        try {
            if (veldran::storage::save_project_from_existing(reuse_source, path, payload)) {
                if (payload.clipboard_rows && payload.clipboard_rows->has_close()) {
                    payload.clipboard_rows->close();
                }
                return;
            }
        } catch (const std::exception &) {
        }
    }
    veldran::storage::save_project(path, payload);
}

// A save replacing a file keeps that file's permissions, a new file gets the process's
// default ones and a copy of another file keeps that file's. Such a copy is therefore
// written under a hidden name, which the listing never offers, made private and only then
// moved to its own name; every later save over it keeps it private.
void place_private_copy(const QString &path, const ProjectPayload &payload, const QString &reuse_source)
{
    const QFileInfo target(path);
    const QString staging = target.dir().filePath(QStringLiteral(".") + target.fileName());
    save_copy(staging, payload, reuse_source);
    const QByteArray native_staging = QFile::encodeName(staging);
    if (::chmod(native_staging.constData(), copy_mode) != 0 ||
        ::rename(native_staging.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        QFile::remove(staging);
        throw std::system_error(error, std::generic_category(), std::strerror(error));
    }
    const int folder = ::open(QFile::encodeName(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// The payload's workspace state, an empty mapping when it is missing or no mapping.
veldran::ordered_json state_of(const ProjectPayload &payload)
{
    return payload.project_state.is_object() ? payload.project_state : veldran::ordered_json::object();
}

std::int64_t created_ns_of(const veldran::ordered_json &state)
{
    const auto found = state.find("__recovery_created_ns");
    return found == state.end() ? 0 : veldran::recovery::python_int_or_zero(*found);
}

QString text_of(const veldran::ordered_json &state, const char *key)
{
    const auto found = state.find(key);
    if (found == state.end() || found->is_null()) {
        return QString();
    }
    if (!found->is_string()) {
        throw veldran::storage::InvalidVdnError(std::string("The recovery copy's ") + key + " is not a text.");
    }
    return QString::fromStdString(found->get<std::string>());
}

// 32 lower-case hexadecimal digits of a fresh random UUID.
QString new_recovery_session_id() { return QUuid::createUuid().toString(QUuid::Id128); }

}  // namespace

ProjectArea::ProjectArea(WindowContext &context, std::unique_ptr<ProjectHost> host)
    : _context(context), _owned_host(std::move(host)), _host(*_owned_host),
      _recovery_session_id(new_recovery_session_id())
{
    _manual_save_poll_timer = new QTimer(_context.context_window());
    _manual_save_poll_timer->setInterval(25);
    QObject::connect(_manual_save_poll_timer, &QTimer::timeout, _context.context_window(),
                     [this] { poll_manual_save(); });
}

ProjectArea::~ProjectArea() = default;

// ---- Folder and names -----------------------------------------------------------------------

QString ProjectArea::recovery_directory()
{
    return veldran::recovery::recovery_directory_from(qEnvironmentVariable("VELDRAN_RECOVERY_DIR"),
                                                      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                                      QDir::homePath());
}

QString ProjectArea::normalized_project_path(const std::optional<QString> &path)
{
    if (!path || path->isEmpty()) {
        return QString();
    }
    try {
        return python_realpath(python_abspath(expand_user_path(*path)));
    } catch (const std::system_error &) {
        // A link that cannot be read stays as written.
        return python_abspath(expand_user_path(*path));
    }
}

QString ProjectArea::recovery_path_for_current_project() const
{
    if (_recovery_snapshot_path) {
        return *_recovery_snapshot_path;
    }
    const QString normalized = normalized_project_path(_host.project_file_path());
    const QDir folder(recovery_directory());
    const QString shared = folder.filePath(veldran::recovery::recovery_file_name(normalized, _recovery_session_id));
    // This window has no copy yet: one under the project's own name is another window's,
    // live, or left by a crash and perhaps put off for later. It holds that window's work,
    // which this window's copy must not replace.
    if (!normalized.isEmpty() && QFileInfo::exists(shared)) {
        return folder.filePath(veldran::recovery::session_recovery_file_name(normalized, _recovery_session_id));
    }
    return shared;
}

// ---- Writing ----------------------------------------------------------------------------------

void ProjectArea::configure_recovery()
{
    _recovery_debounce_timer = new QTimer(_context.context_window());
    _recovery_debounce_timer->setSingleShot(true);
    _recovery_debounce_timer->setInterval(WindowConstants::RECOVERY_IDLE_DELAY_MS);
    const auto unless_importing = [this] {
        if (!_host.import_holds_recovery()) {
            create_recovery_snapshot();
        }
    };
    QObject::connect(_recovery_debounce_timer, &QTimer::timeout, _context.context_window(), unless_importing);
    _recovery_timer = new QTimer(_context.context_window());
    _recovery_timer->setInterval(WindowConstants::RECOVERY_INTERVAL_MS);
    QObject::connect(_recovery_timer, &QTimer::timeout, _context.context_window(), unless_importing);
    _recovery_timer->start();
}

bool ProjectArea::create_recovery_snapshot()
{
    if (_recovery_debounce_timer != nullptr) {
        _recovery_debounce_timer->stop();
    }
    consume_recovery_future(false);
    const int revision = _context.project_revision();
    if (!_host.project_has_unsaved_changes() || manual_save_running() || _recovery_future ||
        revision == _last_recovery_revision || (_discarded_revision && *_discarded_revision == revision)) {
        return false;
    }
    const QString path = recovery_path_for_current_project();
    try {
        make_private_folders(QFileInfo(path).path());
    } catch (const std::system_error &error) {
        _context.show_toast(snapshot_failed + error_text(error), recovery_toast_ms);
        return false;
    }

    ProjectPayload payload;
    try {
        // A recovered session reads its clipboard page by page from the copy it was
        // recovered from, which this one is about to replace: the rows come in first, or
        // they would be left with no file to be read from.
        _host.keep_clipboard_rows_paged_from(path);
        payload = _host.project_save_payload();
    } catch (const std::exception &error) {
        // Rows that can no longer be read (their file gone): said, as any failed copy is,
        // rather than let out of the timer.
        _context.show_toast(snapshot_failed + error_text(error), recovery_toast_ms);
        return false;
    }
    const veldran::CorpusTablePtr corpus = _host.project_corpus_table();
    // The corpus shares its immutable segments: the copy costs the interface thread a
    // few pointers, and later edits replace the window's table, never this one.
    payload.corpus_rows = *corpus;

    veldran::ordered_json state = state_of(payload);
    const QString source = normalized_project_path(_host.project_file_path());
    const QString name = path_name(source);
    std::int64_t source_mtime = 0;
    if (!source.isEmpty()) {
        source_mtime = veldran::recovery::modification_time_ns(source).value_or(0);
    }
    state["__recovery_source_path"] = source.toStdString();
    state["__recovery_project_name"] = (name.isEmpty() ? QStringLiteral("Untitled") : name).toStdString();
    state["__recovery_created_ns"] = veldran::recovery::now_ns();
    state["__recovery_source_mtime_ns"] = source_mtime;
    const std::optional<int> upgraded_from = _host.project_upgraded_from_schema();
    state["__recovery_upgraded_from"] =
        upgraded_from ? veldran::ordered_json(*upgraded_from) : veldran::ordered_json(nullptr);
    payload.project_state = std::move(state);

    if (!_recovery_executor) {
        _recovery_executor = std::make_unique<QThreadPool>();
        _recovery_executor->setMaxThreadCount(1);
        _recovery_executor->setExpiryTimeout(-1);
    }
    // Only the light tables change while the corpus stays: the copy starts from a file
    // that already holds this corpus, the last copy or the project file.
    QString reuse_source;
    if (_recovery_copy_corpus && _recovery_copy_corpus->path == path &&
        _recovery_copy_corpus->corpus.lock() == corpus && QFileInfo::exists(path)) {
        reuse_source = path;
    } else {
        reuse_source = _host.project_reuse_source().value_or(QString());
    }

    _recovery_snapshot_path = path;
    claim_recovery_copy(path);
    _recovery_inflight_revision = revision;
    _recovery_inflight_corpus = RecoveryCopyCorpus{path, corpus};

    auto outcome = std::make_shared<QFutureInterface<QVariant>>();
    outcome->reportStarted();
    _recovery_future = outcome->future();
    auto shared_payload = std::make_shared<ProjectPayload>(std::move(payload));
    _recovery_executor->start([this, outcome, path, shared_payload, reuse_source]() mutable {
        // The system keeps 15 bytes of a thread's name; Qt's own name is kept whole.
        QThread::currentThread()->setObjectName(QStringLiteral("veldran-recovery_0"));
        pthread_setname_np(pthread_self(), "veldran-recover");
        // The outcome is a null value on success, else the error's text.
        QVariant result;
        try {
            _host.write_recovery_copy(path, *shared_payload, reuse_source);
        } catch (const std::exception &error) {
            result = error_text(error);
        } catch (...) {
            result = QStringLiteral("Unknown error");
        }
        // Freed before the copy is reported done: freed with the task, after the report, the
        // payload was still being handed back on this thread while the window, told the copy
        // was over, went on to the user's next command.
        shared_payload.reset();
        outcome->reportResult(result);
        outcome->reportFinished();
    });
    return true;
}

void ProjectArea::write_recovery_copy(const QString &path, const ProjectPayload &payload, const QString &reuse_source)
{
    if (QFileInfo::exists(path) && (reuse_source.isEmpty() || reuse_source == path)) {
        save_copy(path, payload, reuse_source);
    } else {
        place_private_copy(path, payload, reuse_source);
    }
    // A copy killed part way, of this project or of another, left a hidden file as large as
    // its project in a folder the user never sees.
    veldran::storage::remove_abandoned_save_temporaries(QFileInfo(path).path());
}

void ProjectArea::consume_recovery_future(bool wait)
{
    if (!_recovery_future) {
        return;
    }
    if (!wait && !_recovery_future->isFinished()) {
        return;
    }
    _recovery_future->waitForFinished();
    const QVariant result = _recovery_future->resultCount() > 0 ? _recovery_future->result() : QVariant();
    if (result.isNull()) {
        if (_recovery_inflight_revision) {
            _last_recovery_revision = *_recovery_inflight_revision;
        }
        _recovery_copy_corpus = _recovery_inflight_corpus;
    } else {
        _context.show_toast(snapshot_failed + result.toString(), recovery_toast_ms);
    }
    _recovery_future.reset();
    _recovery_inflight_revision.reset();
    _recovery_inflight_corpus.reset();
}

bool ProjectArea::clear_recovery_snapshot(bool wait)
{
    if (!wait && _recovery_future && !_recovery_future->isFinished()) {
        QTimer::singleShot(50, _context.context_window(), [this] { clear_recovery_snapshot(false); });
        return false;
    }
    consume_recovery_future(wait);
    if (_recovery_snapshot_path) {
        // A recovered session's clipboard is read page by page from this copy (Don't Save
        // before an Open, a close): its rows come in first, or the copy stays, as the
        // last place they are.
        try {
            _host.keep_clipboard_rows_paged_from(*_recovery_snapshot_path);
        } catch (const std::exception &error) {
            _context.show_toast(QStringLiteral("Old recovery copy could not be removed: ") + error_text(error),
                                recovery_toast_ms);
            release_recovery_copy();
            _recovery_snapshot_path.reset();
            return true;
        }
    }
    release_recovery_copy();
    if (_recovery_snapshot_path) {
        QFile copy(*_recovery_snapshot_path);
        if (copy.exists() && !copy.remove()) {
            _context.show_toast(QStringLiteral("Old recovery copy could not be removed: ") + copy.errorString(),
                                recovery_toast_ms);
        }
    }
    _recovery_snapshot_path.reset();
    return true;
}

void ProjectArea::shutdown_recovery()
{
    if (_recovery_timer != nullptr) {
        _recovery_timer->stop();
    }
    if (_recovery_debounce_timer != nullptr) {
        _recovery_debounce_timer->stop();
    }
    consume_recovery_future(true);
    if (_recovery_executor) {
        _recovery_executor->waitForDone();
        _recovery_executor.reset();
    }
    release_recovery_copy();
}

void ProjectArea::wait_for_recovery_writer()
{
    if (_recovery_executor) {
        _recovery_executor->waitForDone();
    }
}

void ProjectArea::restart_recovery_idle_timer()
{
    if (_recovery_debounce_timer != nullptr) {
        _recovery_debounce_timer->start();
    }
}

void ProjectArea::stop_recovery_idle_timer()
{
    if (_recovery_debounce_timer != nullptr) {
        _recovery_debounce_timer->stop();
    }
}

void ProjectArea::start_recovery_session()
{
    _recovery_session_id = new_recovery_session_id();
    _recovery_snapshot_path.reset();
    _discarded_revision.reset();
}

void ProjectArea::discard_recovery_of_current_changes()
{
    clear_recovery_snapshot();
    _discarded_revision = _context.project_revision();
}

void ProjectArea::resume_recovery_of_current_changes()
{
    if (!_discarded_revision) {
        return;
    }
    _discarded_revision.reset();
    // The copy of this revision was removed: the next one is written, not skipped as made.
    _last_recovery_revision = -1;
    if (_host.project_has_unsaved_changes()) {
        restart_recovery_idle_timer();
    }
}

void ProjectArea::forget_removed_recovery_copies()
{
    _recovery_snapshot_path.reset();
    _last_recovery_revision = _context.project_revision();
}

void ProjectArea::claim_recovery_copy(const QString &path)
{
    const QString lock = owner_lock_path(path);
    if (lock == _recovery_lock_path) {
        return;
    }
    release_recovery_copy();
    // The recovery folder may be one the user shares with others: a link planted under the
    // lock's name must not make this window create or empty the file it points to.
    if (veldran::models::create_and_hold_lock_file(lock)) {
        _recovery_lock_path = lock;
    }
}

void ProjectArea::release_recovery_copy()
{
    if (_recovery_lock_path.isEmpty()) {
        return;
    }
    veldran::models::drop_clipboard_store_lock(_recovery_lock_path);
    QFile::remove(_recovery_lock_path);
    _recovery_lock_path.clear();
}

// ---- Offering ---------------------------------------------------------------------------------

void ProjectArea::cancel_reading_copies()
{
    if (_copies_read != nullptr) {
        _copies_read->cancel_and_wait();
    }
}

ProjectArea::RecoveryCandidates ProjectArea::recovery_candidates(const std::optional<QString> &source_path)
{
    RecoveryCandidates candidates;
    const QDir folder(recovery_directory());
    if (!QFileInfo(folder.path()).isDir()) {
        return candidates;
    }
    const QString requested = normalized_project_path(source_path);
    const QStringList names =
        folder.entryList({QStringLiteral("*") + veldran::recovery::recovery_suffix()}, QDir::Files, QDir::Unsorted);
    QStringList paths;
    for (const QString &file_name : names) {
        if (!veldran::recovery::is_recovery_copy_name(file_name)) {
            continue;
        }
        const QString path = folder.filePath(file_name);
        // Only this user's own copies are offered: in a folder shared with others, a copy
        // someone else put there (or a link to one) is not this user's unsaved work.
        if (!veldran::is_own_regular_file(path)) {
            continue;
        }
        // Another window, perhaps of another instance, is still writing this copy: its
        // work is live, not lost. Only a lock on this user's own file says so: in a shared
        // folder anyone may make a file under the lock's name and hold a lock on it.
        const QString lock = owner_lock_path(path);
        if (lock != _recovery_lock_path && veldran::is_own_regular_file(lock) &&
            veldran::models::clipboard_store_locked(lock)) {
            continue;
        }
        paths.append(path);
    }
    // Each copy is a whole project, as large as the one it copies: they are read on a
    // thread of their own while the window answers, as the project an open asks about is.
    struct Read {
        std::shared_ptr<ProjectPayload> payload;
        std::exception_ptr failure;
    };
    const auto copies = std::make_shared<std::vector<Read>>(static_cast<size_t>(paths.size()));
    if (!paths.isEmpty()) {
        BackgroundRead read([this, paths, copies](const veldran::CancelEvent &cancel, veldran::ProgressMeter &) {
            veldran::storage::LoadOptions options;
            options.stream_clipboard = true;
            for (int at = 0; at < paths.size() && !cancel.is_set(); ++at) {
                try {
                    (*copies)[static_cast<size_t>(at)].payload =
                        std::make_shared<ProjectPayload>(_host.read_recovery_copy(paths[at], options, cancel));
                } catch (...) {
                    (*copies)[static_cast<size_t>(at)].failure = std::current_exception();
                }
            }
        });
        _copies_read = &read;
        read.wait();
        _copies_read = nullptr;
        if (read.cancelled()) {
            return candidates;
        }
    }
    for (int at = 0; at < paths.size(); ++at) {
        const QString &path = paths[at];
        const Read &copy = (*copies)[static_cast<size_t>(at)];
        try {
            if (copy.failure) {
                std::rethrow_exception(copy.failure);
            }
            std::shared_ptr<ProjectPayload> payload = copy.payload;
            const veldran::ordered_json state = state_of(*payload);
            const QString saved_source = normalized_project_path(text_of(state, "__recovery_source_path"));
            if (source_path && saved_source != requested) {
                continue;
            }
            const std::int64_t created = created_ns_of(state);
            // Only the project file written after the copy makes it stale: a folder or
            // anything else now at that path holds none of the work.
            if (!saved_source.isEmpty() && QFileInfo(saved_source).isFile()) {
                const std::optional<std::int64_t> modified = veldran::recovery::modification_time_ns(saved_source);
                if (modified && created <= *modified) {
                    remove_copy(path, _recovery_lock_path);
                    continue;
                }
            }
            candidates.valid.push_back({created, path, std::move(payload)});
        } catch (const std::exception &error) {
            candidates.corrupt.push_back({path, error_text(error)});
        }
    }
    std::stable_sort(candidates.valid.begin(), candidates.valid.end(),
                     [](const veldran::window::RecoveryCandidate &a, const veldran::window::RecoveryCandidate &b) {
                         return a.created_ns > b.created_ns;
                     });
    return candidates;
}

QString ProjectArea::prompt_for_recovery(const QString & /*recovery_path*/, const ProjectPayload &payload)
{
    const veldran::ordered_json state = state_of(payload);
    QString project_name = QStringLiteral("Untitled");
    const auto name = state.find("__recovery_project_name");
    if (name != state.end()) {
        project_name =
            name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString::fromStdString(name->dump());
    }
    std::int64_t created = 0;
    try {
        created = created_ns_of(state);
    } catch (const std::exception &) {
        created = 0;
    }
    QString information;
    if (created != 0) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(created / 1000000);
        information = QStringLiteral("Recovery copy created ") +
                      when.toString(QStringLiteral("yyyy-MM-dd 'at' HH:mm")) + QStringLiteral(".\n\n");
    }
    information += QStringLiteral("Recover it, discard the recovery copy, or cancel and decide later.");
    const QVariant answer = _host.ask_recovery_decision(
        QStringLiteral("Recover Unsaved Work"),
        QStringLiteral("VELDRAN found unsaved work for \u201c") + project_name + QStringLiteral("\u201d."), information,
        {{QStringLiteral("Recover"), QStringLiteral("recover")},
         {QStringLiteral("Discard Recovery"), QStringLiteral("discard")},
         {QStringLiteral("Cancel"), QStringLiteral("cancel")}},
        QStringLiteral("recover"), QStringLiteral("cancel"), QStringLiteral("warning"));
    const QString result = answer.toString();
    return result.isEmpty() ? QStringLiteral("cancel") : result;
}

ProjectArea::RecoveryDecision ProjectArea::choose_recovery(const std::optional<QString> &source_path)
{
    const RecoveryCandidates candidates = recovery_candidates(source_path);
    if (!candidates.corrupt.empty() && candidates.valid.empty()) {
        _context.show_notice(QStringLiteral("Recovery Copy Could Not Be Read"),
                             QStringLiteral("VELDRAN found a damaged recovery copy and left it untouched. Your "
                                            "normal project file was not changed."),
                             QMessageBox::Warning);
    }
    if (candidates.valid.empty()) {
        return {QStringLiteral("none"), std::nullopt, nullptr};
    }
    const veldran::window::RecoveryCandidate &newest = candidates.valid.front();
    const QString answer = prompt_for_recovery(newest.path, *newest.payload);
    if (answer == QLatin1String("discard")) {
        remove_copy(newest.path, _recovery_lock_path);
        return {QStringLiteral("discard"), std::nullopt, nullptr};
    }
    if (answer == QLatin1String("recover")) {
        return {QStringLiteral("recover"), newest.path, newest.payload};
    }
    return {QStringLiteral("cancel"), std::nullopt, nullptr};
}

// ---- Restoring --------------------------------------------------------------------------------

void ProjectArea::restore_recovery_payload(const QString &recovery_path, const ProjectPayload &payload)
{
    _host.set_project_tracking_suspended(true);
    try {
        _host.restore_recovered_payload(payload);
        const veldran::ordered_json state = state_of(payload);
        const QString source = text_of(state, "__recovery_source_path");
        std::optional<int> upgraded_from = payload.upgraded_from;
        const auto upgraded = state.find("__recovery_upgraded_from");
        if (upgraded != state.end()) {
            upgraded_from = upgraded->is_null()
                                ? std::nullopt
                                : std::optional<int>(static_cast<int>(veldran::recovery::python_int(*upgraded)));
        }
        _host.adopt_recovered_project(source.isEmpty() ? std::nullopt : std::optional<QString>(source), upgraded_from);
        _recovery_snapshot_path = recovery_path;
        claim_recovery_copy(recovery_path);
        _recovery_session_id = new_recovery_session_id();
    } catch (...) {
        _host.set_project_tracking_suspended(false);
        throw;
    }
    _host.set_project_tracking_suspended(false);
    _context.mark_project_dirty();
    _context.show_toast(QStringLiteral("Unsaved work recovered \u2014 choose Save to keep it"), recovery_toast_ms);
}

bool ProjectArea::check_for_recovery()
{
    const RecoveryDecision decision = choose_recovery();
    if (decision.action == QLatin1String("recover")) {
        restore_recovery_payload(*decision.path, *decision.payload);
        return true;
    }
    return false;
}

bool ProjectArea::check_for_recovery_at_startup()
{
    try {
        return check_for_recovery();
    } catch (const std::exception &error) {
        // A copy that loads but cannot be restored would otherwise end start-up, and be
        // offered again at every start: the copy stays, the window starts untitled.
        _host.set_project_tracking_suspended(true);
        _host.start_untitled_project();
        start_recovery_session();
        _host.set_project_tracking_suspended(false);
        _host.mark_project_clean();
        _context.show_notice(QStringLiteral("Recovery Could Not Be Opened"),
                             QStringLiteral("VELDRAN could not restore the recovery copy. It was left untouched.\n\n") +
                                 error_text(error),
                             QMessageBox::Critical);
        return false;
    }
}

ProjectHost::~ProjectHost() = default;
