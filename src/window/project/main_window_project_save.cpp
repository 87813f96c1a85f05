// Saving on the save thread: the interface thread takes a snapshot that shares nothing
// it will change, one worker writes it, and the outcome is published exactly once by
// whichever poll sees it first.

#include "window/core/main_window.h"
#include "window/core/window_display_forms.h"

#include "models/clipboard_table_model.h"
#include "storage/project_persistence.h"
#include "window/core/main_window_paths.h"
#include "window/project/project_area.h"

#include <QAction>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureInterface>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <pthread.h>

#include <cstdio>
#include <system_error>

namespace storage = veldran::storage;

namespace {

using veldran::window_forms::two_decimals;

// Whether two paths name one file once resolved; a path that cannot be resolved names
// another file.
bool same_file(const QString &a, const QString &b)
{
    try {
        return python_realpath(python_abspath(a)) == python_realpath(python_abspath(b));
    } catch (const std::system_error &) {
        return false;
    }
}

}  // namespace

QString Main::write_project_save(const QString &filepath, storage::ProjectPayload payload,
                                 const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                 const QString &reuse_source)
{
    return run_manual_save_task(filepath, std::move(payload), corpus, upgrade_source, reuse_source);
}

QString Main::run_manual_save_task(const QString &filepath, storage::ProjectPayload payload,
                                   const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                   const QString &reuse_source)
{
    if (!upgrade_source.isEmpty()) {
        storage::backup_project_before_upgrade(upgrade_source, filepath, storage::SCHEMA_VERSION);
    }
    payload.corpus_rows = corpus;
    if (!reuse_source.isEmpty() && upgrade_source.isEmpty()) {
        try {
            if (storage::save_project_from_existing(reuse_source, filepath, payload)) {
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
    storage::save_project(filepath, payload);
    return filepath;
}

std::optional<QString> Main::upgraded_save_source(const QString &filepath) const
{
    if (!project_upgraded_from || !veldran_file_name || veldran_file_name->isEmpty()) {
        return std::nullopt;
    }
    if (QFileInfo::exists(*veldran_file_name) && same_file(*veldran_file_name, filepath)) {
        return *veldran_file_name;
    }
    return std::nullopt;
}

std::optional<QString> Main::reusable_save_source() const
{
    if (project_upgraded_from || !veldran_file_name || veldran_file_name->isEmpty() || !_last_saved_corpus_revision ||
        *_last_saved_corpus_revision != _corpus_revision) {
        return std::nullopt;
    }
    const QFileInfo file(*veldran_file_name);
    if (file.exists() && file.isFile()) {
        return *veldran_file_name;
    }
    return std::nullopt;
}

bool Main::start_manual_save(const QString &filepath)
{
    const double started_at = monotonic_seconds();
    if (filepath.isEmpty()) {
        return false;
    }
    if (_manual_save_future) {
        show_toast(QStringLiteral("A project save is already in progress."), 4000);
        return false;
    }
    _project_area->stop_recovery_idle_timer();

    storage::ProjectPayload payload;
    // The immutable table is shared, not copied: later edits build new tables.
    const veldran::CorpusTablePtr corpus = combined_files_lines;
    try {
        payload = collect_project_payload();
    } catch (const std::exception &error) {
        record_performance(QStringLiteral("Save"), monotonic_seconds() - started_at, {}, false, filepath);
        if (project_dirty) {
            _project_area->restart_recovery_idle_timer();
        }
        show_standard_message(QMessageBox::Critical, QStringLiteral("Project Could Not Be Saved"),
                              QStringLiteral("VELDRAN could not prepare this project for saving.\n\n") +
                                  QString::fromUtf8(error.what()));
        return false;
    }

    if (!_manual_save_executor) {
        _manual_save_executor = std::make_unique<QThreadPool>();
        _manual_save_executor->setMaxThreadCount(1);
        _manual_save_executor->setExpiryTimeout(-1);
    }
    const QString target = pure_path(filepath);
    QVariantMap context;
    context.insert(QStringLiteral("filepath"), target);
    context.insert(QStringLiteral("revision"), _project_revision);
    context.insert(QStringLiteral("corpus_revision"), _corpus_revision);
    context.insert(QStringLiteral("started_at"), started_at);
    context.insert(QStringLiteral("prepare_seconds"), monotonic_seconds() - started_at);
    _manual_save_context = context;
    _last_manual_save_success = false;
    set_manual_save_actions_enabled(false);
    show_toast(QStringLiteral("Saving project\u2026"), 60000);

    const QString upgrade_source = upgraded_save_source(target).value_or(QString());
    const QString reuse_source = reusable_save_source().value_or(QString());
    _manual_save_clipboard_rows = payload.clipboard_rows;
    // The outcome crosses back as a value: the saved path, or the error's text.
    QFutureInterface<QVariant> outcome;
    outcome.reportStarted();
    _manual_save_future = outcome.future();
    _manual_save_executor->start(
        [this, outcome, target, payload = std::move(payload), corpus, upgrade_source, reuse_source]() mutable {
            QThread::currentThread()->setObjectName(QStringLiteral("veldran-save"));
            pthread_setname_np(pthread_self(), "veldran-save");
            QVariantMap result;
            try {
                result.insert(QStringLiteral("path"),
                              write_project_save(target, std::move(payload), *corpus, upgrade_source, reuse_source));
            } catch (const std::exception &error) {
                result.insert(QStringLiteral("error"), QString::fromUtf8(error.what()));
            } catch (...) {
                result.insert(QStringLiteral("error"), QStringLiteral("Unknown error"));
            }
            outcome.reportResult(QVariant(result));
            outcome.reportFinished();
        });
    _manual_save_poll_timer->start();
    return true;
}

bool Main::poll_manual_save()
{
    if (!_manual_save_future || !_manual_save_future->isFinished()) {
        return false;
    }
    // Cleared before anything is shown, so a poll from inside a notice finds nothing.
    const QVariantMap context = _manual_save_context.toMap();
    const QVariantMap result = _manual_save_future->result().toMap();
    const std::shared_ptr<storage::ClipboardRows> written_rows = std::move(_manual_save_clipboard_rows);
    _manual_save_poll_timer->stop();
    _manual_save_future.reset();
    _manual_save_context = QVariant();
    set_manual_save_actions_enabled(true);

    const double now = monotonic_seconds();
    const double total = std::max(0.0, now - context.value(QStringLiteral("started_at"), now).toDouble());
    const double prepare = context.value(QStringLiteral("prepare_seconds"), 0.0).toDouble();
    const PerformancePhases phases = {{QStringLiteral("Prepare snapshot"), prepare},
                                      {QStringLiteral("Write and validate"), std::max(0.0, total - prepare)}};

    if (!result.contains(QStringLiteral("path"))) {
        _last_manual_save_success = false;
        record_performance(QStringLiteral("Save"), total, phases, false,
                           context.value(QStringLiteral("filepath")).toString());
        if (project_dirty) {
            _project_area->restart_recovery_idle_timer();
        }
        show_standard_message(QMessageBox::Critical, QStringLiteral("Project Could Not Be Saved"),
                              QStringLiteral("VELDRAN could not safely save this project. The previous project file "
                                             "was left unchanged.\n\n") +
                                  result.value(QStringLiteral("error")).toString());
        return true;
    }

    const QString saved = result.value(QStringLiteral("path")).toString();
    veldran_file_name = saved;
    remember_recent_project(saved);
    project_upgraded_from.reset();
    _last_saved_corpus_revision = context.value(QStringLiteral("corpus_revision"), _corpus_revision).toInt();
    persist_current_word_count_indexes();
    const bool current = context.value(QStringLiteral("revision"), -1).toInt() == _project_revision;
    _last_manual_save_success = true;
    record_performance(QStringLiteral("Save"), total, phases, true, saved);
    // A clipboard still paged from the old file follows the new one, so the old file may go.
    if (written_rows) {
        table_results_to_export_model->follow_saved_project(*written_rows, saved);
    }
    if (current) {
        mark_project_clean();
        // The file now holds what the copy held.
        clear_recovery_snapshot(false);
        show_toast(QStringLiteral("Project saved in ") + two_decimals(total) + QStringLiteral(" seconds"));
    } else {
        project_dirty = true;
        update_project_title();
        _project_area->restart_recovery_idle_timer();
        show_toast(QStringLiteral("Project saved; newer changes remain unsaved."), 6000);
    }
    return true;
}

void Main::set_manual_save_actions_enabled(bool enabled)
{
    const std::pair<const char *, QAction *> actions[] = {{"actionSave", actionSave},
                                                          {"actionSaveAs", actionSaveAs},
                                                          {"actionSave_2", actionSave_2},
                                                          {"actionSave_As", actionSave_As}};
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
            action->setEnabled(_manual_save_action_states.value(QString::fromLatin1(name), true));
        }
    }
    _manual_save_action_states.clear();
}

bool Main::wait_for_manual_save()
{
    if (_manual_save_future) {
        QEventLoop loop;
        QTimer check;
        check.setInterval(15);
        const auto completion_check = [this, &loop] {
            poll_manual_save();
            if (!_manual_save_future) {
                loop.quit();
            }
        };
        connect(&check, &QTimer::timeout, &loop, completion_check);
        check.start();
        completion_check();
        if (_manual_save_future) {
            loop.exec();
        }
        check.stop();
    }
    return _last_manual_save_success && !project_dirty;
}

void Main::shutdown_manual_save()
{
    if (_manual_save_future) {
        wait_for_manual_save();
    }
    if (_manual_save_executor) {
        _manual_save_executor->waitForDone();
        _manual_save_executor.reset();
    }
}
