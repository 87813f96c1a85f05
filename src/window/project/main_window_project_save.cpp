// The window's save operations hand over to the project area's save thread; the window
// keeps what a save reads of the open project and what a finished save changes elsewhere.

#include "window/core/main_window.h"

#include "models/clipboard_table_model.h"
#include "window/core/main_window_paths.h"
#include "window/project/project_area.h"

#include <QFileInfo>

#include <system_error>

namespace storage = veldran::storage;

namespace {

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
    return ProjectArea::run_manual_save_task(filepath, std::move(payload), corpus, upgrade_source, reuse_source);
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

bool Main::start_manual_save(const QString &filepath) { return _project_area->start_manual_save(filepath); }

bool Main::poll_manual_save() { return _project_area->poll_manual_save(); }

void Main::set_manual_save_actions_enabled(bool enabled) { _project_area->set_manual_save_actions_enabled(enabled); }

bool Main::wait_for_manual_save() { return _project_area->wait_for_manual_save(); }

void Main::shutdown_manual_save() { _project_area->shutdown_manual_save(); }

std::vector<std::pair<const char *, QAction *>> Main::manual_save_actions() const
{
    return {{"actionSave", actionSave},
            {"actionSaveAs", actionSaveAs},
            {"actionSave_2", actionSave_2},
            {"actionSave_As", actionSave_As}};
}

void Main::adopt_saved_project(const QString &saved, int corpus_revision)
{
    veldran_file_name = saved;
    remember_recent_project(saved);
    project_upgraded_from.reset();
    _last_saved_corpus_revision = corpus_revision;
    persist_current_word_count_indexes();
}

void Main::follow_saved_clipboard_rows(const storage::ClipboardRows &rows, const QString &saved)
{
    table_results_to_export_model->follow_saved_project(rows, saved);
}

void Main::keep_project_dirty()
{
    project_dirty = true;
    update_project_title();
}

void Main::record_save_time(double elapsed_seconds, const SavePhases &phases, bool success, const QString &path)
{
    record_performance(QStringLiteral("Save"), elapsed_seconds, phases, success, path);
}

double Main::save_clock_seconds() const { return monotonic_seconds(); }
