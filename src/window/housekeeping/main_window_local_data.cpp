// Clearing the disposable data the program keeps on this computer, category by category,
// from the Settings prompt. Saved projects and imported transcripts are never touched.

#include "base/error.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/part_slot.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/housekeeping/housekeeping_part.h"

#include "models/clipboard_store_folder.h"
#include "models/clipboard_store_lock.h"
#include "models/clipboard_table_model.h"
#include "storage/storage_files.h"
#include "widgets/veldran_local_research_data_prompt.h"
#include "widgets/veldran_modal_scrim.h"
#include "widgets/veldran_settings_check_box.h"
#include "window/core/word_index_caches.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <exception>
#include <map>

using veldran::housekeeping::RemovalResult;

namespace {

// Runs the Settings prompt for clearing local data and carries out the removals behind it.
// show_clear_local_research_data_prompt collects the ticked categories and hands them to
// clear_local_research_data, which runs one clearing method per category and catches what it
// throws, so a failure becomes an error line instead of ending the run. The methods that delete
// files route their deletions through Main::remove_local_data_item and answer with a count and
// error texts. These are gathered into one report, which the prompt method turns into a status
// line and then a toast or a warning.
QString failure_message(const std::exception_ptr &failure)
{
    try {
        // A held exception shows its type only when thrown again. The pointer must not be null,
        // which holds for the one caller here: it passes std::current_exception() from inside a
        // catch block.
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromStdString(veldran::error_message(error));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The scrim back behind a still visible Settings prompt, and the prompt in front.
void restore_settings_layer(Main &window, SettingsPromptAccess *settings_dialog)
{
    // Without a visible prompt nothing happens, since a scrim shown alone would cover the window
    // with nothing in front of it.
    if (settings_dialog == nullptr || settings_dialog->popup() == nullptr || !settings_dialog->popup()->isVisible()) {
        return;
    }
    if (!window.controls().veldran_modal_scrim.isNull()) {
        // The window may have changed size while another popup was up, so the scrim takes the
        // current rectangle again.
        window.controls().veldran_modal_scrim->setGeometry(window.rect());
        window.controls().veldran_modal_scrim->show();
        window.controls().veldran_modal_scrim->raise();
    }
    // Raised last: the scrim has just been raised itself, and the other order could leave it on
    // top of the prompt.
    settings_dialog->popup()->raise();
}

}  // namespace

RemovalResult Main::_remove_private_storage_tree(const QString &root)
{
    return veldran::housekeeping::remove_private_storage_tree(root);
}

// The clearing methods below pass this as their removal callback, so a change here reaches the
// analysis cache, recovery copies, temporary files and crash reports alike.
int Main::remove_local_data_item(const QString &path, bool folder)
{
    return veldran::housekeeping::remove_item(path, folder);
}

RemovalResult Main::HousekeepingPart::clear_analysis_cache_files()
{
    // The word count index cache is shut down and the in-memory caches are emptied before the
    // folder goes, so they do not keep answering from data whose files are deleted.
    _window.concordance_shared().shutdown_word_count_index_cache();
    _window._word_index_caches->clear();
    _window.concordance_shared()._speaker_scope_file_cache.clear();
    // Reset together with the map it belongs to, so that no earlier revision number stays paired
    // with an emptied cache.
    _window.concordance_shared()._speaker_scope_file_cache_revision = -1;
    return veldran::housekeeping::remove_private_storage_tree(
        analysis_cache_directory(),
        [this](const QString &path, bool folder) { return _window.remove_local_data_item(path, folder); });
}

RemovalResult Main::HousekeepingPart::clear_all_recovery_copies()
{
    // A recovered session's clipboard is read page by page from its recovery copy, which
    // may be the only place its rows are: they come into the clipboard's own store first,
    // and if they cannot, the copies stay.
    veldran::models::ClipboardTableModel *clipboard = _window.shared_state.table_results_to_export_model;
    if (clipboard != nullptr && clipboard->is_paging_project_rows()) {
        const QString paged = QFileInfo(clipboard->paged_project_path()).absolutePath();
        // Canonical paths resolve symbolic links and relative parts, so two spellings of the same
        // folder still match. A throw while the rows are brought over leaves this method before
        // anything is held or removed, and clear_local_research_data reports it as this category's
        // error.
        if (QDir(paged).canonicalPath() == QDir(recovery_directory()).canonicalPath()) {
            clipboard->_materialize_project_rows();
        }
    }
    // This call and forget_removed_recovery_copies bracket the deletion: the first must come
    // before any file goes, the second after, when it is settled which copies are left.
    _window.project_shared().hold_recovery_copies();
    // A folder the user named may hold anything of theirs, so only our own files go and
    // the folder stays; the default folder is ours and goes once it is empty.
    const bool default_folder = qEnvironmentVariable("VELDRAN_RECOVERY_DIR").isEmpty();
    // An unset variable and one set to an empty text both count as the default folder.
    RemovalResult result = veldran::housekeeping::remove_recovery_storage(
        recovery_directory(), default_folder,
        [this](const QString &path, bool folder) { return _window.remove_local_data_item(path, folder); });
    _window.project_shared().forget_removed_recovery_copies();
    return result;
}

RemovalResult Main::HousekeepingPart::clear_local_history_and_folders()
{
    RemovalResult result;
    {
        const auto store = window_preferences();
        // Counted before anything is removed, because remove() does not tell whether a key
        // existed. With two of the three keys stored, the result is 2.
        for (const QString &key : {RECENT_PROJECTS_KEY, LAST_OUTPUT_DIRECTORY_KEY, DEFAULT_FILE_DIRECTORY_KEY}) {
            if (store->contains(key)) {
                ++result.removed;
            }
        }
        for (const QString &key : {RECENT_PROJECTS_KEY, LAST_OUTPUT_DIRECTORY_KEY, DEFAULT_FILE_DIRECTORY_KEY}) {
            store->remove(key);
        }
        store->sync();
    }
    _window.project_shared().rebuild_recent_projects_menu();
    return result;
}

RemovalResult Main::HousekeepingPart::clear_orphaned_temporary_research_files()
{
    QSet<QString> protected_paths;
    if (_window.shared_state.table_results_to_export_model != nullptr &&
        !_window.shared_state.table_results_to_export_model->database_path().isEmpty()) {
        const QString store = _window.shared_state.table_results_to_export_model->database_path();
        // SQLite keeps a database's write-ahead log and shared memory beside it under these
        // suffixes. Losing either while the store is open could damage it, so all three paths are
        // protected together.
        protected_paths << store << store + QStringLiteral("-wal") << store + QStringLiteral("-shm");
    }
    // Stores live in this user's private folder, or in a stand-in for it when another
    // user held its name; stores of older versions and upgrade copies lie in the temporary
    // folder itself.
    const QString temporary = veldran::storage::system_temporary_folder();
    const QString own = veldran::models::clipboard_store_folder();
    const QStringList stand_ins = veldran::models::earlier_stand_in_folders(temporary);
    const auto remover = [this](const QString &path, bool folder) {
        return _window.remove_local_data_item(path, folder);
    };
    RemovalResult result = veldran::housekeeping::remove_orphaned_temporary_files(
        QStringList{temporary, own} + stand_ins, protected_paths, veldran::models::clipboard_store_locked, remover);
    // An earlier run's stand-in emptied by the sweep has nothing more to hold.
    for (const QString &folder : stand_ins) {
        if (folder != own &&
            QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            (void)remover(folder, true);
        }
    }
    return result;
}

RemovalResult Main::HousekeepingPart::clear_crash_diagnostic_reports()
{
    return veldran::housekeeping::remove_private_storage_tree(
        crash_diagnostics_directory(),
        [this](const QString &path, bool folder) { return _window.remove_local_data_item(path, folder); });
}

// Without a selection, or with an empty one, nothing runs and the report is empty.
Main::LocalDataClearingReport Main::HousekeepingPart::clear_local_research_data(
    const std::optional<QStringList> &selected_categories)
{
    using Prompt = VeldranLocalResearchDataPrompt;
    const QStringList selected = selected_categories.value_or(QStringList());
    std::map<QString, RemovalResult> results;
    // Returns true only if the category was selected and its method came back without throwing. A
    // throw is stored as a result with no removals and one line of the form "key: message".
    const auto run = [&](const QString &key, RemovalResult (Main::HousekeepingPart::*operation)()) {
        if (!selected.contains(key)) {
            return false;
        }
        try {
            results[key] = (this->*operation)();
            return true;
        } catch (...) {
            results[key] = RemovalResult{0, {key + QStringLiteral(": ") + failure_message(std::current_exception())}};
            return false;
        }
    };
    // The recovery copies are the last copy of unsaved work: they go only once the sweep
    // of the temporary folder, which meets whatever others left there, has come through.
    run(Prompt::ANALYSIS_CACHE, &Main::HousekeepingPart::clear_analysis_cache_files);
    // run also gives false for a category that was not selected, so the second test separates that
    // case from a failed sweep. Recovery copies chosen alone are therefore still cleared.
    const bool swept = run(Prompt::TEMPORARY_FILES, &Main::HousekeepingPart::clear_orphaned_temporary_research_files) ||
                       !selected.contains(Prompt::TEMPORARY_FILES);
    if (swept) {
        run(Prompt::RECOVERY_COPIES, &Main::HousekeepingPart::clear_all_recovery_copies);
    } else if (selected.contains(Prompt::RECOVERY_COPIES)) {
        // The skipped category gets an error entry, so the user learns that the copies were kept
        // on purpose.
        results[Prompt::RECOVERY_COPIES] = RemovalResult{
            0, {Prompt::RECOVERY_COPIES + QStringLiteral(": kept, since the temporary files could not be cleared")}};
    }
    run(Prompt::RECENT_HISTORY, &Main::HousekeepingPart::clear_local_history_and_folders);
    run(Prompt::CRASH_DIAGNOSTICS, &Main::HousekeepingPart::clear_crash_diagnostic_reports);
    LocalDataClearingReport report;
    // The report keeps the prompt's order, whatever order the removals ran in.
    for (const QString &key : {Prompt::ANALYSIS_CACHE, Prompt::RECOVERY_COPIES, Prompt::RECENT_HISTORY,
                               Prompt::TEMPORARY_FILES, Prompt::CRASH_DIAGNOSTICS}) {
        const auto found = results.find(key);
        // A category that was not selected has no entry. One that failed has an entry with a count
        // of 0, so it still appears in the report.
        if (found == results.end()) {
            continue;
        }
        report.removed.emplace_back(key, found->second.removed);
        report.errors << found->second.errors;
    }
    return report;
}

// Gives no report when the prompt is dismissed or nothing is ticked. settings_dialog may be null,
// in which case only the steps that touch Settings are left out.
std::optional<Main::LocalDataClearingReport> Main::show_clear_local_research_data_prompt(
    SettingsPromptAccess *settings_dialog)
{
    auto *prompt = new VeldranLocalResearchDataPrompt(this);
    QWidget *focus = prompt->option_checkboxes.value(VeldranLocalResearchDataPrompt::ANALYSIS_CACHE);
    const QVariant result = execute_veldran_popup(prompt, focus);
    // Done before the selection is looked at, so Settings comes back after a dismissed prompt as
    // well.
    restore_settings_layer(*this, settings_dialog);
    const QStringList selection = result.toStringList();
    if (selection.isEmpty()) {
        return std::nullopt;
    }
    LocalDataClearingReport report = housekeeping_part().clear_local_research_data(selection);
    // Clearing the history also removes the stored default file folder, so an open Settings prompt
    // must not go on showing the old choice.
    if (settings_dialog != nullptr && selection.contains(VeldranLocalResearchDataPrompt::RECENT_HISTORY)) {
        settings_dialog->reset_default_folder_selection();
    }
    std::int64_t total = 0;
    for (const auto &entry : report.removed) {
        total += entry.second;
    }
    // A total of 1 reads "Cleared 1 local data item." and 3 reads "Cleared 3 local data items."
    QString status = total != 0
                         ? QStringLiteral("Cleared ") + QString::number(total) + QStringLiteral(" local data item") +
                               (total == 1 ? QStringLiteral(".") : QStringLiteral("s."))
                         : QStringLiteral("No selected local research data was found.");
    if (!report.errors.isEmpty()) {
        status += QStringLiteral(" Some items could not be removed.");
    }
    if (settings_dialog != nullptr && settings_dialog->popup() != nullptr && settings_dialog->popup()->isVisible()) {
        settings_dialog->show_privacy_status(status);
    }
    if (!report.errors.isEmpty()) {
        QString details = report.errors.mid(0, 3).join(QLatin1Char('\n'));
        // Five errors show three lines and then "and 2 more"; with three or fewer the remainder is
        // zero or negative and no tail is added.
        const auto remaining = report.errors.size() - 3;
        if (remaining > 0) {
            details += QStringLiteral("\n\u2026and ") + QString::number(remaining) + QStringLiteral(" more.");
        }
        show_notice(QStringLiteral("Some Local Data Could Not Be Cleared"), status + QStringLiteral("\n\n") + details,
                    QMessageBox::Warning);
        // The notice has been in front of Settings, so the layer is put back a second time.
        restore_settings_layer(*this, settings_dialog);
    } else {
        show_toast(status, 4500);
    }
    return report;
}
