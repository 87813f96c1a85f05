#pragma once

// What the project area needs of the rest of the window beyond the shared context: the
// open project as the window holds it (its file, its unsaved state, its corpus and the
// payload a save takes), what a finished save changes elsewhere in the window, the restore
// that puts a project on screen, the prompt that asks what to do with a copy, and the
// writes of a save and of a copy, which tests make slow or failing.

#include "analysis/corpus/corpus_table.h"
#include "storage/file_stamp.h"
#include "widgets/decision_result.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

class QAction;

namespace veldran {
class CancelEvent;
}

namespace veldran::storage {
class ClipboardRows;
struct LoadOptions;
struct ProjectPayload;
}  // namespace veldran::storage

class ProjectHost {
public:
    ProjectHost() = default;
    ProjectHost(const ProjectHost &) = delete;
    ProjectHost &operator=(const ProjectHost &) = delete;
    virtual ~ProjectHost();

    // The open project's file (none for a project never saved), whether it has unsaved
    // changes, the schema it was upgraded from and its corpus.
    virtual std::optional<QString> project_file_path() const = 0;
    virtual bool project_has_unsaved_changes() const = 0;
    virtual std::optional<int> project_upgraded_from_schema() const = 0;
    virtual veldran::CorpusTablePtr project_corpus_table() const = 0;
    virtual int project_corpus_revision() const = 0;
    // While an import reads and adds its files the corpus changes with every text: a copy
    // gathered meanwhile would hold a corpus about to change, stall the window and raise
    // the peak memory, so the copies wait for the import's end. While one of its questions
    // waits for the user, though, nothing changes and the window is idle: the texts added so
    // far, which a crash would otherwise take with it, are copied then.
    virtual bool import_holds_recovery() const = 0;
    // The whole project without its corpus, as a save takes it.
    virtual veldran::storage::ProjectPayload project_save_payload() = 0;
    // A project file that holds the current corpus, for a save or a copy to start from.
    virtual std::optional<QString> project_reuse_source() const = 0;
    // The open project's file when a save to `filepath` replaces it after an upgrade.
    virtual std::optional<QString> upgraded_save_source(const QString &filepath) const = 0;

    // The Save and Save As actions by name, each null while it does not exist.
    virtual std::vector<std::pair<const char *, QAction *>> manual_save_actions() const = 0;
    // A save wrote `saved`, holding the corpus of `corpus_revision`, and left it with
    // `stamp`: it is the project's file now, in the recent projects, and the word indexes
    // go with it.
    virtual void adopt_saved_project(const QString &saved, int corpus_revision,
                                     const std::optional<veldran::storage::FileStamp> &stamp) = 0;
    // A clipboard still paged from the old file reads the saved one from now on.
    virtual void follow_saved_clipboard_rows(const veldran::storage::ClipboardRows &rows, const QString &saved) = 0;
    // A clipboard paged from `path`, a file about to go, takes its rows into its own store
    // first. Throws when they cannot be read.
    virtual void keep_clipboard_rows_paged_from(const QString &path) = 0;
    // The save was of an earlier revision: the project stays dirty.
    virtual void keep_project_dirty() = 0;
    // The save failed: "Saving project…" fades out before its minute is up.
    virtual void withdraw_saving_toast() = 0;
    using SavePhases = std::vector<std::pair<QString, double>>;
    // A save's time for the performance record, and the clock it is read from.
    virtual void record_save_time(double elapsed_seconds, const SavePhases &phases, bool success,
                                  const QString &path) = 0;
    virtual double save_clock_seconds() const = 0;

    // While suspended, changes do not mark the project dirty.
    virtual void set_project_tracking_suspended(bool suspended) = 0;
    virtual void mark_project_clean() = 0;
    // Puts the payload's project on screen; what the restore raises reaches the caller.
    virtual void restore_recovered_payload(const veldran::storage::ProjectPayload &payload) = 0;
    // The restored copy becomes the window's project: it names `file` (none for a copy of
    // an untitled project) and was upgraded from `upgraded_from`; nothing of it is saved.
    virtual void adopt_recovered_project(const std::optional<QString> &file, std::optional<int> upgraded_from) = 0;
    // A clean untitled project after a copy could not be restored, whatever state the
    // failed restore left.
    virtual void start_untitled_project() = 0;

    // The program's decision prompt: the chosen action's result, the escape result or none.
    virtual QVariant ask_recovery_decision(const QString &title, const QString &statement, const QString &information,
                                           const PromptActions &actions, const QVariant &default_result,
                                           const QVariant &escape_result, const QString &icon) = 0;

    // What a save does on the save thread: ProjectArea::run_manual_save_task. It returns
    // the saved path or throws; tests make a save slow or failing, and the window waits for
    // the save thread before it is destroyed.
    virtual QString write_project_save(const QString &filepath, veldran::storage::ProjectPayload payload,
                                       const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                       const QString &reuse_source) = 0;
    // The read of a copy to offer, on the thread the offer reads its copies on: the
    // storage's load, through the window's own read of project files.
    virtual veldran::storage::ProjectPayload read_recovery_copy(const QString &path,
                                                                const veldran::storage::LoadOptions &options,
                                                                const veldran::CancelEvent &cancel) = 0;
    // The write of one copy, on the recovery thread: the storage's project save, started
    // from `reuse_source` (a project file of the same corpus) when that is not empty.
    // Tests make it slow or fail; the window waits for it before it goes.
    virtual void write_recovery_copy(const QString &path, const veldran::storage::ProjectPayload &payload,
                                     const QString &reuse_source) = 0;
};
