// The window's recovery-copy operations hand over to the project area; the window lends the
// area its open project, what a finished save changes elsewhere, the restore that shows a
// copy and the prompt that offers it.

#include "window/core/concordance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"

#include "models/clipboard_table_model.h"
#include "window/project/project_area.h"
#include "window/project/project_host.h"

#include <QFileInfo>

using veldran::storage::ProjectPayload;

// The area's writer is static and works from its arguments alone, so it needs no project area
// object. The area itself reaches it the long way round: HostAdapter::write_recovery_copy calls
// this method, which leads back to ProjectArea.
void Main::write_recovery_copy(const QString &path, const ProjectPayload &payload, const QString &reuse_source)
{
    ProjectArea::write_recovery_copy(path, payload, reuse_source);
}

QString Main::recovery_directory() { return ProjectArea::recovery_directory(); }

QString Main::normalized_project_path(const std::optional<QString> &path)
{
    return ProjectArea::normalized_project_path(path);
}

QString Main::ProjectPart::recovery_path_for_current_project() const
{
    return _project_area->recovery_path_for_current_project();
}

bool Main::create_recovery_snapshot() { return project_part()._project_area->create_recovery_snapshot(); }

void Main::_consume_recovery_future(bool wait) { project_part()._project_area->consume_recovery_future(wait); }

bool Main::clear_recovery_snapshot(bool wait) { return project_part()._project_area->clear_recovery_snapshot(wait); }

void Main::ProjectPart::shutdown_recovery()
{
    _project_area->shutdown_recovery();
    _project_area->shutdown_manual_save();
}

Main::RecoveryCandidates Main::recovery_candidates(const std::optional<QString> &source_path)
{
    return project_part()._project_area->recovery_candidates(source_path);
}

Main::RecoveryDecision Main::choose_recovery(const std::optional<QString> &source_path)
{
    return project_part()._project_area->choose_recovery(source_path);
}

bool Main::ProjectPart::check_for_recovery_at_startup() { return _project_area->check_for_recovery_at_startup(); }

// An unset path and an empty one both count as no copy; only a path with text in it gives true.
bool Main::ProjectShared::recovery_copy_pending() const
{
    const std::optional<QString> &path = _window.project_part()._project_area->snapshot_path();
    return path && !path->isEmpty();
}

// The idle timer stops before the wait, so it cannot fire for another copy once the running one is
// consumed. The hold does not last by itself: the next mark_project_dirty that gets past its
// suspension check starts the timer again.
void Main::ProjectShared::hold_recovery_copies()
{
    _window.project_part()._project_area->stop_recovery_idle_timer();
    _window.project_part()._project_area->consume_recovery_future(true);
}

void Main::ProjectShared::forget_removed_recovery_copies()
{
    _window.project_part()._project_area->forget_removed_recovery_copies();
}

// While import_holds_recovery is true the area is told to hold its copies back, so changes made
// during an import may still lack one. The timer is started again for them here; a clean project
// has nothing to copy.
void Main::ProjectShared::recovery_after_import()
{
    if (_window.shared_state.project_dirty) {
        _window.project_part()._project_area->restart_recovery_idle_timer();
    }
}

// While this is set, mark_project_dirty returns before it touches the dirty flag, the project
// revision or the idle timer. It is a plain flag and not a count: with two nested suspensions, the
// inner one's false ends the outer one too.
void Main::ProjectShared::set_project_tracking_suspended(bool suspended)
{
    _window.shared_state._project_tracking_suspended = suspended;
}

// Lets the project area work with the window through the ProjectHost interface alone. The getters
// read the window's state at the time of each call and keep no copy, so two calls can differ if
// the project changes between them. It holds the window by reference, so the window must outlive
// it.
class Main::ProjectPart::HostAdapter final : public ProjectHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    std::optional<QString> project_file_path() const override { return _window.shared_state.veldran_file_name; }
    bool project_has_unsaved_changes() const override { return _window.shared_state.project_dirty; }
    std::optional<int> project_upgraded_from_schema() const override
    {
        return _window.project_part().project_upgraded_from;
    }
    veldran::CorpusTablePtr project_corpus_table() const override { return _window.shared_state.combined_files_lines; }
    int project_corpus_revision() const override { return _window.shared_state._corpus_revision; }
    // True only while an import runs without a question waiting for an answer. An import that has
    // stopped to ask gives false, as does no import at all.
    bool import_holds_recovery() const override
    {
        return _window.import_shared().project_importing() && !_window.import_shared().import_question_waiting();
    }
    ProjectPayload project_save_payload() override { return _window.collect_project_payload(); }
    std::optional<QString> project_reuse_source() const override
    {
        return _window.project_part().reusable_save_source();
    }
    std::optional<QString> upgraded_save_source(const QString &filepath) const override
    {
        return _window.project_part().upgraded_save_source(filepath);
    }
    std::vector<std::pair<const char *, QAction *>> manual_save_actions() const override
    {
        return {{"actionSave", _window.actionSave},
                {"actionSaveAs", _window.actionSaveAs},
                {"actionSave_2", _window.actionSave_2},
                {"actionSave_As", _window.actionSave_As}};
    }
    // The file name is set before hold_project_lock, which takes no path of its own. The revision
    // is the caller's, not the current one: if revision 7 was saved and the corpus has since moved
    // to 8, 7 is recorded and the corpus still counts as changed since the save. The dirty flag is
    // left alone; mark_project_clean is a separate call.
    void adopt_saved_project(const QString &saved, int corpus_revision,
                             const std::optional<veldran::storage::FileStamp> &stamp) override
    {
        _window.shared_state.veldran_file_name = saved;
        _window.project_part().hold_project_lock();
        _window.project_part().remember_recent_project(saved);
        _window.project_part().project_upgraded_from.reset();
        _window.shared_state._last_saved_corpus_revision = corpus_revision;
        _window.project_part().remember_project_file(stamp);
        _window.concordance_shared().persist_current_word_count_indexes();
    }
    void follow_saved_clipboard_rows(const veldran::storage::ClipboardRows &rows, const QString &saved) override
    {
        _window.shared_state.table_results_to_export_model->follow_saved_project(rows, saved);
    }
    void keep_clipboard_rows_paged_from(const QString &path) override
    {
        veldran::models::ClipboardTableModel *clipboard = _window.shared_state.table_results_to_export_model;
        // Rows paged from some other file, or not paged at all, stay as they are. Comparing
        // through QFileInfo instead of as text lets a relative and an absolute spelling of one
        // existing file match.
        if (clipboard != nullptr && clipboard->is_paging_project_rows() &&
            QFileInfo(clipboard->paged_project_path()) == QFileInfo(path)) {
            clipboard->_materialize_project_rows();
        }
    }
    // Sets the flag directly instead of through mark_project_dirty, so it works while tracking is
    // suspended, and it neither raises the project revision nor restarts the idle timer.
    void keep_project_dirty() override
    {
        _window.shared_state.project_dirty = true;
        _window.project_shared().update_project_title();
    }
    void withdraw_saving_toast() override { _window.services_shared().withdraw_toast(); }
    void record_save_time(double elapsed_seconds, const SavePhases &phases, bool success, const QString &path) override
    {
        _window.record_performance(QStringLiteral("Save"), elapsed_seconds, phases, success, path);
    }
    double save_clock_seconds() const override { return Main::DiagnosticsShared::monotonic_seconds(); }
    void set_project_tracking_suspended(bool suspended) override
    {
        _window.project_shared().set_project_tracking_suspended(suspended);
    }
    void mark_project_clean() override { _window.project_part().mark_project_clean(); }
    void restore_recovered_payload(const ProjectPayload &payload) override { _window.restore_project_payload(payload); }
    void adopt_recovered_project(const std::optional<QString> &file, std::optional<int> upgraded_from) override
    {
        _window.shared_state.veldran_file_name = file;
        _window.project_part().hold_project_lock();
        // The copy is newer than its file, or it would not have been offered: its work
        // builds on the file as it is now, and a save over a later change asks first.
        _window.project_part().remember_project_file(file ? veldran::storage::file_stamp(*file) : std::nullopt);
        _window.project_part().project_upgraded_from = upgraded_from;
        // The corpus on screen came from the copy, so no revision of it counts as saved yet.
        _window.shared_state._last_saved_corpus_revision.reset();
        // Only the flag changes here; unlike mark_project_clean, this neither stops the idle timer
        // nor refreshes the title.
        _window.shared_state.project_dirty = false;
    }
    void start_untitled_project() override
    {
        try {
            _window.restore_project_payload(ProjectPayload());
        } catch (const std::exception &) {
            // If restoring the empty payload throws, the window still gets an empty corpus table,
            // and the steps below run either way, so the project ends up untitled in both cases.
            _window.shared_state.combined_files_lines = veldran::empty_corpus_table();
        }
        _window.shared_state.veldran_file_name.reset();
        _window.project_part().hold_project_lock();
        _window.project_part().project_upgraded_from.reset();
    }
    QVariant ask_recovery_decision(const QString &title, const QString &statement, const QString &information,
                                   const PromptActions &actions, const QVariant &default_result,
                                   const QVariant &escape_result, const QString &icon) override
    {
        return _window.request_decision(title, statement, information, actions, default_result, escape_result, icon);
    }
    QString write_project_save(const QString &filepath, ProjectPayload payload, const veldran::CorpusTable &corpus,
                               const QString &upgrade_source, const QString &reuse_source) override
    {
        return _window.write_project_save(filepath, std::move(payload), corpus, upgrade_source, reuse_source);
    }
    ProjectPayload read_recovery_copy(const QString &path, const veldran::storage::LoadOptions &options,
                                      const veldran::CancelEvent &cancel) override
    {
        return _window.read_project_file(path, options, veldran::storage::SchemaRules(), cancel);
    }
    void write_recovery_copy(const QString &path, const ProjectPayload &payload, const QString &reuse_source) override
    {
        _window.write_recovery_copy(path, payload, reuse_source);
    }

private:
    Main &_window;
};

// The area takes ownership of the adapter, so the two go together. This stands below HostAdapter
// because make_unique needs the complete class.
std::unique_ptr<ProjectArea> Main::ProjectPart::make_project_area()
{
    return std::make_unique<ProjectArea>(_window, std::make_unique<HostAdapter>(_window));
}
