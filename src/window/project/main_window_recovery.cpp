// The window's recovery-copy operations hand over to the project area; the window lends the
// area its open project, the restore that shows a copy and the prompt that offers it.

#include "window/core/main_window.h"

#include "window/project/project_area.h"

using veldran::storage::ProjectPayload;

void Main::write_recovery_copy(const QString &path, const ProjectPayload &payload, const QString &reuse_source)
{
    ProjectArea::write_recovery_copy(path, payload, reuse_source);
}

QString Main::recovery_directory() { return ProjectArea::recovery_directory(); }

QString Main::normalized_project_path(const std::optional<QString> &path)
{
    return ProjectArea::normalized_project_path(path);
}

QString Main::recovery_path_for_current_project() const { return _project_area->recovery_path_for_current_project(); }

bool Main::create_recovery_snapshot() { return _project_area->create_recovery_snapshot(); }

void Main::_consume_recovery_future(bool wait) { _project_area->consume_recovery_future(wait); }

bool Main::clear_recovery_snapshot(bool wait) { return _project_area->clear_recovery_snapshot(wait); }

void Main::shutdown_recovery()
{
    _project_area->shutdown_recovery();
    shutdown_manual_save();
}

void Main::claim_recovery_copy(const QString &path) { _project_area->claim_recovery_copy(path); }

void Main::release_recovery_copy() { _project_area->release_recovery_copy(); }

void Main::configure_recovery() { _project_area->configure_recovery(); }

Main::RecoveryCandidates Main::recovery_candidates(const std::optional<QString> &source_path)
{
    return _project_area->recovery_candidates(source_path);
}

QString Main::prompt_for_recovery(const QString &recovery_path, const ProjectPayload &payload)
{
    return _project_area->prompt_for_recovery(recovery_path, payload);
}

Main::RecoveryDecision Main::choose_recovery(const std::optional<QString> &source_path)
{
    return _project_area->choose_recovery(source_path);
}

void Main::restore_recovery_payload(const QString &recovery_path, const ProjectPayload &payload)
{
    _project_area->restore_recovery_payload(recovery_path, payload);
}

bool Main::check_for_recovery() { return _project_area->check_for_recovery(); }

bool Main::check_for_recovery_at_startup() { return _project_area->check_for_recovery_at_startup(); }

bool Main::recovery_copy_pending() const
{
    const std::optional<QString> &path = _project_area->snapshot_path();
    return path && !path->isEmpty();
}

void Main::hold_recovery_copies()
{
    _project_area->stop_recovery_idle_timer();
    _project_area->consume_recovery_future(true);
}

void Main::forget_removed_recovery_copies() { _project_area->forget_removed_recovery_copies(); }

std::optional<QString> Main::project_file_path() const { return veldran_file_name; }

bool Main::project_has_unsaved_changes() const { return project_dirty; }

void Main::recovery_after_import()
{
    if (project_dirty) {
        _project_area->restart_recovery_idle_timer();
    }
}

std::optional<int> Main::project_upgraded_from_schema() const { return project_upgraded_from; }

veldran::CorpusTablePtr Main::project_corpus_table() const { return combined_files_lines; }

int Main::project_corpus_revision() const { return _corpus_revision; }

ProjectPayload Main::project_save_payload() { return collect_project_payload(); }

std::optional<QString> Main::project_reuse_source() const { return reusable_save_source(); }

void Main::set_project_tracking_suspended(bool suspended) { _project_tracking_suspended = suspended; }

void Main::restore_recovered_payload(const ProjectPayload &payload) { restore_project_payload(payload); }

void Main::adopt_recovered_project(const std::optional<QString> &file, std::optional<int> upgraded_from)
{
    veldran_file_name = file;
    project_upgraded_from = upgraded_from;
    _last_saved_corpus_revision.reset();
    project_dirty = false;
}

void Main::start_untitled_project()
{
    try {
        restore_project_payload(ProjectPayload());
    } catch (const std::exception &) {
        combined_files_lines = veldran::empty_corpus_table();
    }
    veldran_file_name.reset();
    project_upgraded_from.reset();
}

QVariant Main::ask_recovery_decision(const QString &title, const QString &statement, const QString &information,
                                     const PromptActions &actions, const QVariant &default_result,
                                     const QVariant &escape_result, const QString &icon)
{
    return request_decision(title, statement, information, actions, default_result, escape_result, icon);
}
