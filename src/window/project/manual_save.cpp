// Saving on the save thread: the interface thread takes a snapshot that shares nothing
// it will change, one worker writes it, and the outcome is published exactly once by
// whichever poll sees it first.

#include "window/project/project_area.h"

#include "base/error.h"
#include "storage/file_stamp.h"
#include "storage/project_persistence.h"
#include "storage/vdn_storage.h"
#include "window/core/main_window_paths.h"
#include "window/core/window_context.h"
#include "window/core/window_display_forms.h"
#include "window/project/project_host.h"

#include <QAction>
#include <QEventLoop>
#include <QFutureInterface>
#include <QMessageBox>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <pthread.h>

#include <algorithm>

namespace storage = veldran::storage;

using veldran::window_forms::two_decimals;

namespace {

// The saved file's stamp as the save thread saw it right after its write: read later, on
// the interface thread, it could be another window's save that came in between.
QVariant stamp_value(const std::optional<storage::FileStamp> &stamp)
{
    // No stamp travels as an invalid QVariant, which reads back as an empty list, so stamp_of sees
    // no parts and takes the stamp itself.
    if (!stamp) {
        return QVariant();
    }
    return QVariantList{QVariant::fromValue(stamp->device), QVariant::fromValue(stamp->inode),
                        QVariant::fromValue(stamp->size), QVariant::fromValue(stamp->modified_ns)};
}

// The reverse of stamp_value, relying on the same order: device, inode, size, modified time. A
// list of any other length falls back to stamping the file as it is now.
std::optional<storage::FileStamp> stamp_of(const QVariant &value, const QString &saved)
{
    const QVariantList parts = value.toList();
    if (parts.size() != 4) {
        return storage::file_stamp(saved);
    }
    return storage::FileStamp{parts[0].toULongLong(), parts[1].toULongLong(), parts[2].toLongLong(),
                              parts[3].toLongLong()};
}

}  // namespace

// Tries the cheaper write first and falls back to the complete one. The payload comes by value
// because the corpus rows, which the host's payload lacks, are filled in here.
QString ProjectArea::run_manual_save_task(const QString &filepath, storage::ProjectPayload payload,
                                          const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                          const QString &reuse_source)
{
    // Comes before either write, so if the backup throws, the save ends with the target not yet
    // written by it.
    if (!upgrade_source.isEmpty()) {
        storage::backup_project_before_upgrade(upgrade_source, filepath, storage::SCHEMA_VERSION);
    }
    payload.corpus_rows = corpus;
    // An upgrade rules out reuse: with both sources given, the backup is made and the complete
    // write below runs.
    if (!reuse_source.isEmpty() && upgrade_source.isEmpty()) {
        try {
            if (storage::save_project_from_existing(reuse_source, filepath, payload)) {
                // These are the same rows that start_manual_save keeps in
                // _manual_save_clipboard_rows, so poll_manual_save later hands on an object that
                // may already be closed here.
                if (payload.clipboard_rows && payload.clipboard_rows->has_close()) {
                    payload.clipboard_rows->close();
                }
                return filepath;
            }
        } catch (const std::exception &) {
            // A reuse source damaged or unreadable since it was written must not stop
            // every save: the complete write below does not need it.
        }
    }
    // Reached without a reuse source, or when the reuse returned false or threw. It stands outside
    // the try, so its own failure reaches the worker and becomes the error text.
    storage::save_project(filepath, payload);
    return filepath;
}

bool ProjectArea::start_manual_save(const QString &filepath)
{
    // Read before the snapshot is taken, so the recorded total includes preparing it.
    const double started_at = _host.save_clock_seconds();
    if (filepath.isEmpty()) {
        return false;
    }
    // The future stays set until a poll collects it, so a save that has finished but is not yet
    // published still refuses a new one. Otherwise the context and clipboard rows of the first
    // would be overwritten.
    if (_manual_save_future) {
        _context.show_toast(QStringLiteral("A project save is already in progress."), 4000);
        return false;
    }
    // The paths that leave the project dirty have to start this timer again: a failed snapshot
    // below, and in poll_manual_save a failed write or newer changes.
    stop_recovery_idle_timer();

    storage::ProjectPayload payload;
    // The immutable table is shared, not copied: later edits build new tables.
    const veldran::CorpusTablePtr corpus = _host.project_corpus_table();
    try {
        payload = _host.project_save_payload();
    } catch (const std::exception &error) {
        // Nothing of the save's state is set yet at this point: no future, no context and the
        // actions still enabled, so there is nothing to undo.
        _host.record_save_time(_host.save_clock_seconds() - started_at, {}, false, filepath);
        if (_host.project_has_unsaved_changes()) {
            restart_recovery_idle_timer();
        }
        _context.show_notice(QStringLiteral("Project Could Not Be Saved"),
                             QStringLiteral("VELDRAN could not prepare this project for saving.\n\n") +
                                 QString::fromStdString(veldran::error_message(error)),
                             QMessageBox::Critical);
        return false;
    }

    // One thread keeps writes in sequence, and the negative expiry keeps that thread alive between
    // saves.
    if (!_manual_save_executor) {
        _manual_save_executor = std::make_unique<QThreadPool>();
        _manual_save_executor->setMaxThreadCount(1);
        _manual_save_executor->setExpiryTimeout(-1);
    }
    const QString target = pure_path(filepath);
    // Revisions are noted now so that the poll can tell edits made during the write from what the
    // snapshot holds.
    QVariantMap context;
    context.insert(QStringLiteral("filepath"), target);
    context.insert(QStringLiteral("revision"), _context.project_revision());
    context.insert(QStringLiteral("corpus_revision"), _host.project_corpus_revision());
    context.insert(QStringLiteral("started_at"), started_at);
    context.insert(QStringLiteral("prepare_seconds"), _host.save_clock_seconds() - started_at);
    _manual_save_context = context;
    // Reset so that wait_for_manual_save cannot report an earlier save's success for this one.
    _last_manual_save_success = false;
    set_manual_save_actions_enabled(false);
    _context.show_toast(QStringLiteral("Saving project\u2026"), 60000);

    const QString upgrade_source = _host.upgraded_save_source(target).value_or(QString());
    const QString reuse_source = _host.project_reuse_source().value_or(QString());
    // Has to be copied before the lambda below moves the payload away.
    _manual_save_clipboard_rows = payload.clipboard_rows;
    // The outcome crosses back as a value: the saved path, or the error's text.
    QFutureInterface<QVariant> outcome;
    outcome.reportStarted();
    _manual_save_future = outcome.future();
    // The copied interface shares its state with the future kept above, and the captured corpus
    // pointer keeps the table alive during the write. The raw this means the area must outlive the
    // task, which shutdown_manual_save ensures by waiting.
    _manual_save_executor->start(
        [this, outcome, target, payload = std::move(payload), corpus, upgrade_source, reuse_source]() mutable {
            QThread::currentThread()->setObjectName(QStringLiteral("veldran-save"));
            pthread_setname_np(pthread_self(), "veldran-save");
            QVariantMap result;
            // Both catches matter: whatever is thrown, the code must get to reportFinished, or the
            // future never finishes and the poll never publishes.
            try {
                const QString saved =
                    _host.write_project_save(target, std::move(payload), *corpus, upgrade_source, reuse_source);
                result.insert(QStringLiteral("stamp"), stamp_value(storage::file_stamp(saved)));
                result.insert(QStringLiteral("path"), saved);
            } catch (const std::exception &error) {
                result.insert(QStringLiteral("error"), QString::fromStdString(veldran::error_message(error)));
            } catch (...) {
                result.insert(QStringLiteral("error"), QStringLiteral("Unknown error"));
            }
            // The result goes in before the finish, because the poll reads it as soon as
            // isFinished is true.
            outcome.reportResult(QVariant(result));
            outcome.reportFinished();
        });
    _manual_save_poll_timer->start();
    return true;
}

bool ProjectArea::poll_manual_save()
{
    if (!_manual_save_future || !_manual_save_future->isFinished()) {
        return false;
    }
    // Cleared before anything is shown, so a poll from inside a notice finds nothing.
    const QVariantMap context = _manual_save_context.toMap();
    const QVariantMap result = _manual_save_future->result().toMap();
    // Moving leaves the member null, ready for the next save, while this local keeps the rows
    // alive until the end of the poll.
    const std::shared_ptr<storage::ClipboardRows> written_rows = std::move(_manual_save_clipboard_rows);
    _manual_save_poll_timer->stop();
    _manual_save_future.reset();
    _manual_save_context = QVariant();
    set_manual_save_actions_enabled(true);

    const double now = _host.save_clock_seconds();
    // The total runs until this poll, not until the write ended. Started at 10.0, prepared in 0.4
    // and polled at 12.5, it is 2.5 seconds, of which 2.1 count as writing. The clamps keep both
    // from going negative.
    const double total = std::max(0.0, now - context.value(QStringLiteral("started_at"), now).toDouble());
    const double prepare = context.value(QStringLiteral("prepare_seconds"), 0.0).toDouble();
    const ProjectHost::SavePhases phases = {{QStringLiteral("Prepare snapshot"), prepare},
                                            {QStringLiteral("Write and validate"), std::max(0.0, total - prepare)}};

    // The worker sets a path on success and an error otherwise, so the path's presence decides the
    // outcome.
    if (!result.contains(QStringLiteral("path"))) {
        _last_manual_save_success = false;
        _host.record_save_time(total, phases, false, context.value(QStringLiteral("filepath")).toString());
        if (_host.project_has_unsaved_changes()) {
            restart_recovery_idle_timer();
        }
        _host.withdraw_saving_toast();
        _context.show_notice(QStringLiteral("Project Could Not Be Saved"),
                             QStringLiteral("VELDRAN could not safely save this project. The previous project file "
                                            "was left unchanged.\n\n") +
                                 result.value(QStringLiteral("error")).toString(),
                             QMessageBox::Critical);
        return true;
    }

    const QString saved = result.value(QStringLiteral("path")).toString();
    // Adopted even when newer edits exist, with the corpus revision of the snapshot and not the
    // present one, since that is what the file holds.
    _host.adopt_saved_project(saved,
                              context.value(QStringLiteral("corpus_revision"), _host.project_corpus_revision()).toInt(),
                              stamp_of(result.value(QStringLiteral("stamp")), saved));
    // A snapshot of revision 7 polled at revision 9 is not current: the save counts as a success,
    // yet the project stays dirty.
    const bool current = context.value(QStringLiteral("revision"), -1).toInt() == _context.project_revision();
    _last_manual_save_success = true;
    _host.record_save_time(total, phases, true, saved);
    // A clipboard still paged from the old file follows the new one, so the old file may go.
    if (written_rows) {
        _host.follow_saved_clipboard_rows(*written_rows, saved);
    }
    if (current) {
        // Safe to call clean because the revision has not moved since the snapshot. The copy is
        // then cleared without waiting, so a running recovery write does not block the interface
        // thread.
        _host.mark_project_clean();
        // The file now holds what the copy held.
        clear_recovery_snapshot(false);
        _context.show_toast(QStringLiteral("Project saved in ") + two_decimals(total) + QStringLiteral(" seconds"));
    } else {
        _host.keep_project_dirty();
        restart_recovery_idle_timer();
        _context.show_toast(QStringLiteral("Project saved; newer changes remain unsaved."), 6000);
    }
    return true;
}

// Calls have to alternate: a second disabling in a row would remember the actions as disabled, and
// they would then come back that way.
void ProjectArea::set_manual_save_actions_enabled(bool enabled)
{
    const std::vector<std::pair<const char *, QAction *>> actions = _host.manual_save_actions();
    if (!enabled) {
        _manual_save_action_states.clear();
        for (const auto &[name, action] : actions) {
            if (action != nullptr) {
                _manual_save_action_states.insert(QString::fromLatin1(name), action->isEnabled());
                action->setEnabled(false);
            }
        }
        return;
    }
    for (const auto &[name, action] : actions) {
        if (action != nullptr) {
            // An action with no remembered state, such as one created while the save ran, is
            // enabled.
            action->setEnabled(_manual_save_action_states.value(QString::fromLatin1(name), true));
        }
    }
    _manual_save_action_states.clear();
}

bool ProjectArea::wait_for_manual_save()
{
    if (_manual_save_future) {
        QEventLoop loop;
        QTimer check;
        check.setInterval(15);
        // Tests the future and not the poll's return value, because the area's own timer may have
        // published the outcome first.
        const auto completion_check = [this, &loop] {
            poll_manual_save();
            if (!_manual_save_future) {
                loop.quit();
            }
        };
        QObject::connect(&check, &QTimer::timeout, &loop, completion_check);
        check.start();
        // An outcome that is already there is published at once. The future is then tested again,
        // since a quit before exec has no effect and the loop would start regardless.
        completion_check();
        if (_manual_save_future) {
            loop.exec();
        }
        check.stop();
    }
    // With no save running this answers from the last one, and is false if none has succeeded yet.
    return _last_manual_save_success && !_host.project_has_unsaved_changes();
}

void ProjectArea::shutdown_manual_save()
{
    // Publishes the outcome first, while the area and host can still take it in.
    if (_manual_save_future) {
        wait_for_manual_save();
    }
    if (_manual_save_executor) {
        // The future finishes shortly before the task itself returns, so the pool is waited for as
        // well. A later save would build a new one.
        _manual_save_executor->waitForDone();
        _manual_save_executor.reset();
    }
}

// Blocks without an event loop and publishes nothing: the future stays set for a later poll to
// collect.
void ProjectArea::wait_for_save_writer()
{
    if (_manual_save_executor) {
        _manual_save_executor->waitForDone();
    }
}
