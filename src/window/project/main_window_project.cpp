// The project as a whole: the payload handed to the storage, restoring one into the
// window, and the New, Save, Save As and Open commands.

#include "base/error.h"
#include "window/common/after_paints.h"
#include "window/core/appearance_shared.h"
#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_display_forms.h"
#include "window/project/project_part.h"

#include "base/item_roles_and_limits.h"
#include "base/python_text.h"
#include "models/clipboard_table_model.h"
#include "storage/file_stamp.h"
#include "storage/import/import_pipeline.h"
#include "widgets/veldran_export_progress_popup.h"
#include "window/core/main_window_paths.h"
#include "window/project/background_read.h"
#include "window/project/project_area.h"
#include "window/project/project_state.h"
#include "window/project/project_state_values.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

using veldran::ordered_json;
namespace storage = veldran::storage;
namespace values = veldran::project_state;

namespace {

// A restored project's texts have no searchable forms yet, and making them costs the first
// search about a second per 10 million words. They are made on the pool while the user
// looks at the opened project; a search that comes first waits only for the texts it
// reaches before the pool does. The tasks hold the table, not the window.
void make_text_forms_ahead(const veldran::CorpusTablePtr &corpus)
{
    const auto &segments = corpus->segments();
    if (segments.empty()) {
        return;
    }
    const auto threads = static_cast<size_t>(std::max(1, QThread::idealThreadCount()));
    const size_t parts = std::min(segments.size(), threads);
    for (size_t part = 0; part < parts; ++part) {
        QThreadPool::globalInstance()->start([corpus, part, parts] {
            const auto &all = corpus->segments();
            try {
                for (size_t at = part; at < all.size(); at += parts) {
                    all[at]->text_form();
                }
            } catch (...) {
                // A text whose form cannot be made fails again in the search that needs
                // it, which reports it.
            }
        });
    }
}

ordered_json json_value_of(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return value.toString().toStdString();
    }
}

// "%.2f" as glibc rounds it: exact ties to even, as Python's formatting does.
using veldran::window_forms::two_decimals;

// The open's progress shows once its read has taken this long.
constexpr qint64 OPEN_PROGRESS_DELAY_MS = 150;

}  // namespace

// The steps of the project's save, restore and commands that nothing outside them calls.
struct Main::ProjectCommands {
    // One record per group item of the list, in row order.
    static std::vector<ordered_json> merge_payload(const Main &window, QListWidget *list_widget);
    // A view over a project file is paged in place; any other rows are copied in one
    // commit, in batches of CLIPBOARD_ADD_BATCH_ROWS.
    static void restore_clipboard_rows(Main &window, const std::shared_ptr<storage::ClipboardRows> &rows);
    static void new_project(Main &window);
    // When neither the opened project nor the previous one could be shown.
    static void start_empty_project_after_failed_open(Main &window, const QString &title, const QString &what_failed,
                                                      const std::exception &error);
    // The texts whose stored import record holds no content hash: the restore makes theirs.
    static QSet<QString> texts_without_content_hash(const storage::ProjectPayload &payload);
};

// The texts whose stored import record holds no content hash: the restore makes theirs.
QSet<QString> Main::ProjectCommands::texts_without_content_hash(const storage::ProjectPayload &payload)
{
    static const ordered_json no_records;
    const ordered_json &records = payload.project_state.is_object()
                                      ? ProjectState::state_entry(payload.project_state, "import_metadata")
                                      : no_records;
    QSet<QString> unhashed;
    for (const QString &name : payload.file_names) {
        const auto record = records.is_object() ? records.find(name.toStdString()) : records.end();
        if (record == records.end() || !record->is_object() ||
            !veldran::py::truth(ProjectState::state_entry(*record, "content_sha256"))) {
            unhashed.insert(name);
        }
    }
    return unhashed;
}

// ---- The payload -----------------------------------------------------------------------------

storage::ProjectPayload Main::collect_project_payload(const veldran::CorpusTable &corpus_rows)
{
    storage::ProjectPayload payload;
    payload.project_state = project_part().collect_project_state();
    for (int row = 0; row < listview_files_conc->count(); ++row) {
        payload.file_names.append(listview_files_conc->item(row)->text());
    }
    payload.speaker_names = import_shared().listed_speaker_code_names();
    payload.corpus_rows = corpus_rows;
    payload.file_merges = ProjectCommands::merge_payload(*this, listview_files_conc_merged);
    payload.speaker_merges = ProjectCommands::merge_payload(*this, listview_speaker_code_merged);
    payload.clipboard_rows = project_part().clipboard_payload();
    return payload;
}

std::vector<ordered_json> Main::ProjectCommands::merge_payload(const Main &window, QListWidget *list_widget)
{
    std::vector<ordered_json> records;
    for (int row = 0; row < list_widget->count(); ++row) {
        const QListWidgetItem *item = list_widget->item(row);
        ordered_json members = ordered_json::array();
        for (const QString &member : CorpusShared::merge_item_members(item)) {
            members.push_back(member.toStdString());
        }
        records.push_back(ordered_json{{"display_name", item->text().toStdString()},
                                       {"id", item->data(GROUP_ID_ROLE).toString().toStdString()},
                                       {"name", CorpusShared::group_item_name(item).toStdString()},
                                       {"kind", window.corpus_shared().group_item_kind(item).toStdString()},
                                       {"members", std::move(members)}});
    }
    return records;
}

std::shared_ptr<storage::ClipboardRows> Main::ProjectPart::clipboard_payload()
{
    veldran::models::ClipboardTableModel *model = _window.shared_state.table_results_to_export_model;
    if (model->is_paging_project_rows() &&
        (!QFileInfo::exists(model->paged_project_path()) || !model->paged_project_in_place())) {
        // The file the rows were paged from has gone since (moved, deleted, another file
        // put in its place): the rows the page holds are the copy to save, when they are
        // all of them; otherwise the save stops here and says why.
        model->_materialize_project_rows();
    }
    const std::int64_t total = model->total_row_count();
    if (total > CLIPBOARD_PROGRESS_ADD_THRESHOLD) {
        return model->iter_project_rows();
    }
    auto rows = std::make_shared<storage::ClipboardRowList>();
    rows->rows().reserve(static_cast<size_t>(total));
    ordered_json columns = ordered_json::array();
    for (const QString &column : CLIPBOARD_COLUMNS) {
        columns.push_back(column.toStdString());
    }
    for (std::int64_t row = 0; row < total; ++row) {
        ordered_json cells = ordered_json::array();
        for (int column = 0; column < model->columnCount(); ++column) {
            cells.push_back(json_value_of(model->result_data(row, column)));
        }
        const QVariant tooltip = model->result_data(row, 2, Qt::ToolTipRole);
        rows->rows().push_back(
            ordered_json{{"columns", columns},
                         {"values", std::move(cells)},
                         {"token_start", json_value_of(model->result_data(row, 2, Qt::UserRole))},
                         {"token_end", json_value_of(model->result_data(row, 2, Qt::UserRole + 1))},
                         {"token_full", json_value_of(model->result_data(row, 2, FULL_TOKEN_TEXT_ROLE))},
                         {"token_open_ended", model->result_data(row, 2, OPEN_ENDED_MATCH_ROLE).toBool()},
                         {"token_tooltip", tooltip.isValid() ? tooltip.toString().toStdString() : std::string()}});
    }
    return rows;
}

// ---- Restoring -------------------------------------------------------------------------------

void Main::restore_project_payload(const storage::ProjectPayload &payload)
{
    static const ordered_json no_state = ordered_json::object();
    const ordered_json &state = payload.project_state.is_null() ? no_state : payload.project_state;
    if (!state.is_object()) {
        throw values::ProjectStateError("The saved workspace state is not a record.");
    }
    project_shared().clear_for_another_project();

    shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(payload.corpus_rows);
    // Begun once the restored project is on screen: begun here, the forms took the cores
    // that the rest of the restore (the texts' hashes) and its first paint ran on. A project
    // opened or emptied before then has other texts.
    veldran::window::post_after_paints(
        this, [this, restored = std::weak_ptr<const veldran::CorpusTable>(shared_state.combined_files_lines)] {
            const veldran::CorpusTablePtr corpus = restored.lock();
            if (corpus != nullptr && corpus == shared_state.combined_files_lines) {
                make_text_forms_ahead(corpus);
            }
        });
    corpus_shared().fill_sidebar_list(listview_files_conc, [&] {
        for (const QString &name : payload.file_names) {
            import_shared().add_corpus_file_item(name);
        }
    });
    if (controls().field_search_scope != nullptr) {
        update_search_scope_options();
    }
    // Listed after the texts, so that the "No speaker assigned" entry comes first.
    corpus_shared().fill_sidebar_list(listview_speaker_code,
                                      [&] { import_shared().add_speaker_code_items(payload.speaker_names); });
    shared_state.actual_speaker_code_names = payload.speaker_names;

    const ordered_json &stored_records = ProjectState::state_entry(state, "import_metadata");
    if (stored_records.is_object()) {
        for (const auto &[name, record] : stored_records.items()) {
            if (!record.is_object()) {
                throw values::ProjectStateError("The import record of \"" + name + "\" is not a record.");
            }
            shared_state.import_metadata.insert_or_assign(QString::fromStdString(name),
                                                          veldran::window::ImportMetadataRecord(record));
        }
    }
    QSet<QString> unhashed;
    for (const QString &name : payload.file_names) {
        veldran::window::ImportMetadataRecord &record = shared_state.import_metadata[name];
        if (!record.is_object()) {
            record = veldran::window::ImportMetadataRecord();
        }
        if (!record.fields().contains("source_type")) {
            record.set("source_type", "legacy");
        }
        if (!record.fields().contains("import_method")) {
            record.set("import_method", "Existing VELDRAN project");
        }
        if (!veldran::py::truth(ProjectState::state_entry(record.fields(), "content_sha256"))) {
            unhashed.insert(name);
        }
    }
    if (!unhashed.isEmpty()) {
        // Older projects carry no hashes: every text of a large one is hashed in one walk,
        // on the open's read thread when this payload came from it.
        QHash<QString, QString> hashes = std::exchange(project_part()._content_hashes_ahead, {});
        QSet<QString> remaining;
        for (const QString &name : unhashed) {
            if (!hashes.contains(name)) {
                remaining.insert(name);
            }
        }
        if (!remaining.isEmpty()) {
            hashes.insert(
                veldran::corpus_import::transcript_content_hashes(*shared_state.combined_files_lines, remaining));
        }
        for (const QString &name : payload.file_names) {
            if (unhashed.contains(name)) {
                shared_state.import_metadata[name].set("content_sha256", hashes.value(name).toStdString());
            }
        }
    }

    const auto restore_groups = [this](const std::vector<ordered_json> &records, QListWidget *list,
                                       const QString &kind) {
        for (const ordered_json &record : records) {
            if (!record.is_object()) {
                throw values::ProjectStateError("A saved group is not a record.");
            }
            const ordered_json &members = ProjectState::state_entry(record, "members");
            const ordered_json &name = ProjectState::state_entry(record, "name");
            const ordered_json &id = ProjectState::state_entry(record, "id");
            add_merge_item(list, values::optional_text_list(members, "members").value_or(QStringList()),
                           name.is_null() ? QString() : values::text_of(name, "name"), kind,
                           id.is_null() ? std::nullopt : std::optional<QString>(values::text_of(id, "id")));
        }
    };
    restore_groups(payload.file_merges, listview_files_conc_merged, QStringLiteral("text"));
    restore_groups(payload.speaker_merges, listview_speaker_code_merged, QStringLiteral("speaker"));

    ProjectState::RestoreContext context;
    ProjectState::apply(*this, state, false, context);
    ProjectCommands::restore_clipboard_rows(
        *this, payload.clipboard_rows ? payload.clipboard_rows : std::make_shared<storage::ClipboardRowList>());
    apply_appearance(appearance_shared().appearance.appearance_mode, false, true);
    ProjectState::apply(*this, state, true, context);
}

void Main::ProjectCommands::restore_clipboard_rows(Main &window, const std::shared_ptr<storage::ClipboardRows> &rows)
{
    veldran::models::ClipboardTableModel *model = window.shared_state.table_results_to_export_model;
    model->reset_storage();
    if (model->use_project_rows(rows)) {
        return;
    }
    model->begin_bulk_add();
    values::for_each_restore_batch([&](const auto &visit) { rows->for_each(visit); },
                                   static_cast<size_t>(CLIPBOARD_ADD_BATCH_ROWS),
                                   [model](std::vector<ordered_json> &batch) {
                                       std::vector<veldran::models::ClipboardInput> records(batch.begin(), batch.end());
                                       model->append_records(records, false);
                                   });
    model->finish_bulk_add(true);
}

// ---- Commands --------------------------------------------------------------------------------

void Main::ProjectPart::connect_project_actions()
{
    for (QAction *action : {_window.actionNew, _window.actionNew_2}) {
        connect(action, &QAction::triggered, &_window, [this] { ProjectCommands::new_project(_window); });
    }
    for (QAction *action : {_window.actionSave, _window.actionSave_2}) {
        connect(action, &QAction::triggered, &_window, [this](bool checked) { _window.save(checked); });
    }
    for (QAction *action : {_window.actionSaveAs, _window.actionSave_As}) {
        connect(action, &QAction::triggered, &_window, [this](bool checked) { _window.save_as(checked); });
    }
    for (QAction *action : {_window.actionOpen, _window.actionOpen_File}) {
        connect(action, &QAction::triggered, &_window, [this] { _window.load_state(); });
    }
}

bool Main::ProjectPart::maybe_save_changes()
{
    if (_project_area->manual_save_running()) {
        wait_for_manual_save();
    }
    if (!_window.shared_state.project_dirty) {
        return true;
    }
    const QString name = _window.shared_state.veldran_file_name && !_window.shared_state.veldran_file_name->isEmpty()
                             ? path_name(*_window.shared_state.veldran_file_name)
                             : QStringLiteral("Untitled");
    const QVariant answer = _window.request_decision(
        QStringLiteral("Unsaved Changes"),
        QStringLiteral("Do you want to save the changes made to \u201c") + name + QStringLiteral("\u201d?"),
        QStringLiteral("Your changes will be lost if you choose Don\u2019t Save."),
        {{QStringLiteral("Don\u2019t Save"), int(QMessageBox::Discard)},
         {QStringLiteral("Cancel"), int(QMessageBox::Cancel)},
         {QStringLiteral("Save"), int(QMessageBox::Save)}},
        int(QMessageBox::Save), int(QMessageBox::Cancel), QStringLiteral("warning"));
    if (answer == QVariant(int(QMessageBox::Save))) {
        return _window.save(false, true);
    }
    if (answer == QVariant(int(QMessageBox::Discard))) {
        _project_area->discard_recovery_of_current_changes();
        return true;
    }
    return false;
}

void Main::ProjectCommands::new_project(Main &window)
{
    if (window.project_part().refuse_while_project_opens() || !window.project_part().maybe_save_changes()) {
        return;
    }
    window.shared_state._project_tracking_suspended = true;
    window.project_shared().clear_for_another_project();
    window.shared_state.veldran_file_name.reset();
    window.project_part().hold_project_lock();
    window.project_part().project_upgraded_from.reset();
    window.shared_state._last_saved_corpus_revision.reset();
    window.project_part()._project_area->start_recovery_session();
    window.appearance_shared().restore_appearance_preferences();
    window.shared_state._project_tracking_suspended = false;
    window.project_part().mark_project_clean();
}

bool Main::save(bool, bool wait)
{
    std::optional<QString> target = shared_state.veldran_file_name && !shared_state.veldran_file_name->isEmpty()
                                        ? shared_state.veldran_file_name
                                        : choose_vdn_save_path(false);
    if (!target || !project_part().start_manual_save(*target)) {
        return false;
    }
    return wait ? project_part().wait_for_manual_save() : true;
}

bool Main::save_as(bool, bool wait)
{
    const std::optional<QString> target = choose_vdn_save_path(true);
    if (!target || !project_part().start_manual_save(*target)) {
        return false;
    }
    return wait ? project_part().wait_for_manual_save() : true;
}

std::optional<QString> Main::choose_vdn_save_path(bool save_as)
{
    const QString suggested = save_as && shared_state.veldran_file_name && !shared_state.veldran_file_name->isEmpty()
                                  ? path_name(*shared_state.veldran_file_name)
                                  : QStringLiteral("Untitled") + storage::PROJECT_EXTENSION;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save VELDRAN Dududividur"),
                                                services_shared().suggested_output_path(suggested),
                                                storage::PROJECT_FILE_FILTER + QStringLiteral(";;All Files (*)"));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    services_shared().remember_output_directory(path);
    if (!has_project_extension(path)) {
        path += storage::PROJECT_EXTENSION;
        // The dialog asked about the name it returned, not about the one the extension
        // makes: a file under that name is not replaced without asking.
        if (QFileInfo::exists(path) &&
            ask_yes_no(QStringLiteral("Replace Project"),
                       QStringLiteral("\u201c") + path_name(path) +
                           QStringLiteral("\u201d already exists. Do you want to replace it?")) != QMessageBox::Yes) {
            return std::nullopt;
        }
    }
    return pure_path(path);
}

// ---- Opening ---------------------------------------------------------------------------------

void Main::ProjectCommands::start_empty_project_after_failed_open(Main &window, const QString &title,
                                                                  const QString &what_failed,
                                                                  const std::exception &error)
{
    // Neither project can be shown: the window starts afresh rather than showing half of
    // one of them, and says so instead of claiming the previous one was kept.
    window.shared_state._project_tracking_suspended = true;
    try {
        window.project_shared().clear_for_another_project();
    } catch (const std::exception &) {
    }
    window.shared_state.veldran_file_name.reset();
    window.project_part().hold_project_lock();
    window.project_part().project_upgraded_from.reset();
    window.shared_state._last_saved_corpus_revision.reset();
    window.project_part()._project_area->start_recovery_session();
    window.shared_state._project_tracking_suspended = false;
    window.project_part().mark_project_clean();
    window.show_standard_message(QMessageBox::Critical, title,
                                 what_failed +
                                     QStringLiteral(", and the previously open project could not be put back. VELDRAN "
                                                    "started a new, empty project.\n\n") +
                                     QString::fromStdString(veldran::error_message(error)));
}

storage::ProjectPayload Main::read_project_file(const QString &path, const storage::LoadOptions &options,
                                                const storage::SchemaRules &rules, const veldran::CancelEvent &cancel)
{
    storage::LoadOptions stoppable = options;
    // Stopped, the load raises ProjectLoadCancelled, which the one waiting for it never shows.
    stoppable.cancel_requested = [&cancel] { return cancel.is_set(); };
    return storage::load_project(path, stoppable, rules);
}

std::optional<storage::ProjectPayload> Main::ProjectPart::read_project_for_open(const QString &path)
{
    const storage::SchemaRules rules = _project_schema_rules;
    struct Read {
        storage::ProjectPayload payload;
        // The content hashes its texts' import records lack, made here so that the
        // restore need not make them on the window's thread: an older project's records
        // carry none, and hashing every text of a large one takes a tenth of a second.
        QHash<QString, QString> content_hashes;
    };
    const auto result = std::make_shared<Read>();
    BackgroundRead read(
        [this, path, rules, result](const veldran::CancelEvent &cancel, veldran::ProgressMeter &progress) {
            storage::LoadOptions options;
            options.stream_clipboard = true;
            options.progress = &progress;
            result->payload = _window.read_project_file(path, options, rules, cancel);
            const QSet<QString> unhashed = ProjectCommands::texts_without_content_hash(result->payload);
            if (!unhashed.isEmpty() && !cancel.is_set()) {
                result->content_hashes =
                    veldran::corpus_import::transcript_content_hashes(result->payload.corpus_rows, unhashed);
            }
        });
    _project_open_read = &read;
    const auto ended = qScopeGuard([this] { _project_open_read = nullptr; });
    // A read that ends at once shows nothing: a popup that flashed up for a small project
    // would only be in the way.
    QElapsedTimer waited;
    waited.start();
    QPointer<VeldranExportProgressPopup> popup;
    read.wait([&] {
        if (popup.isNull() && waited.elapsed() >= OPEN_PROGRESS_DELAY_MS && _window.isVisible()) {
            ExportProgressOptions options;
            options.title = QStringLiteral("Opening Project");
            options.verb = QStringLiteral("Reading");
            popup = new VeldranExportProgressPopup(100, &_window, options);
            // A crafted or huge file may take long to check: the user may give up on it,
            // and the project open now stays as it was.
            QObject::connect(popup, &VeldranExportProgressPopup::canceled, popup, [&read] { read.cancel_and_wait(); });
            // A share of the texts read, not a count: the total is not known before the file
            // has been looked at.
            popup->completed_count_label->hide();
            popup->total_count_label->hide();
            popup->setLabelText(QStringLiteral("Reading \u201c") + path_name(path) + QStringLiteral("\u201d\u2026"));
            _window.services_shared().show_csv_export_progress(popup);
        }
        if (!popup.isNull()) {
            popup->setValue(static_cast<int>(read.fraction() * 100));
            popup->setPercentage(read.fraction() * 100);
        }
    });
    if (!popup.isNull()) {
        _window.services_shared().hide_csv_export_progress(popup);
    }
    if (read.cancelled()) {
        return std::nullopt;
    }
    read.rethrow_failure();
    _content_hashes_ahead = std::move(result->content_hashes);
    return std::move(result->payload);
}

void Main::ProjectPart::cancel_project_open()
{
    // The copies an open, or start-up, reads to offer them.
    _project_area->cancel_reading_copies();
    if (!_project_open_running) {
        return;
    }
    _project_open_cancelled = true;
    if (_project_open_read != nullptr) {
        _project_open_read->cancel_and_wait();
    }
}

bool Main::ProjectPart::refuse_while_project_opens()
{
    if (!_project_open_running) {
        return false;
    }
    _window.show_toast(QStringLiteral("A project is being opened. Try again once it is open."), 4000);
    return true;
}

bool Main::ProjectShared::refuse_while_project_opens() { return _window.project_part().refuse_while_project_opens(); }

bool Main::ProjectPart::open_elsewhere_confirmed(const QString &path)
{
    if (!project_open_elsewhere(path)) {
        return true;
    }
    const QVariant answer = _window.request_decision(
        QStringLiteral("Project Open in Another Window"),
        QStringLiteral("\u201c") + path_name(path) + QStringLiteral("\u201d is open in another VELDRAN window."),
        QStringLiteral("Changes made in one window are not in the other, and each window asks before it saves over "
                       "changes the other one saved. Open it here anyway?"),
        {{QStringLiteral("Cancel"), int(QMessageBox::Cancel)}, {QStringLiteral("Open Anyway"), int(QMessageBox::Open)}},
        int(QMessageBox::Cancel), int(QMessageBox::Cancel), QStringLiteral("warning"));
    return answer == QVariant(int(QMessageBox::Open));
}

bool Main::load_state(const std::optional<QString> &filepath)
{
    // One open at a time: the one running waits for its read or a question, and a second
    // would replace the project under it.
    if (project_part().refuse_while_project_opens()) {
        return false;
    }
    QString path;
    const bool chosen_in_dialog = !filepath.has_value();
    if (filepath) {
        path = *filepath;
    } else {
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Open VELDRAN Dududividur"), file_dialog_directory(),
                                            storage::PROJECT_FILE_FILTER + QStringLiteral(";;All Files (*)"));
    }
    if (path.isEmpty()) {
        return false;
    }
    if (!has_project_extension(path)) {
        show_standard_message(QMessageBox::Warning, QStringLiteral("Unsupported Project File"),
                              QStringLiteral("VELDRAN projects use the .veldran extension."));
        return false;
    }
    if (chosen_in_dialog) {
        services_shared().remember_output_directory(path);
    }
    // The open waits in event loops of its own (the read, the questions): whatever the
    // user does meanwhile sees it running, and a close stops it.
    if (project_part().refuse_while_project_opens()) {
        return false;
    }
    project_part()._project_open_running = true;
    project_part()._project_open_cancelled = false;
    const auto open_ended = qScopeGuard([this] {
        project_part()._content_hashes_ahead.clear();
        // A window closed meanwhile holds no project's lock any more.
        if (!project_part()._project_open_cancelled) {
            project_part().hold_project_lock();
        }
        project_part()._project_open_running = false;
        project_part()._project_open_cancelled = false;
    });
    const auto stopped = [this] { return project_part()._project_open_cancelled; };
    path = pure_path(path);
    clipboard_shared().hold_capacity_warning(true);
    const auto release_warning = qScopeGuard([this] { clipboard_shared().hold_capacity_warning(false); });

    QElapsedTimer open_clock;
    open_clock.start();
    storage::ProjectPayload payload;
    std::optional<storage::FileStamp> read_stamp;
    const auto read = [&]() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor_back = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            // Taken before the read: a change made while it runs leaves the file newer than
            // this stamp, and the next save asks before it replaces that change.
            read_stamp = storage::file_stamp(path);
            std::optional<storage::ProjectPayload> read_payload = project_part().read_project_for_open(path);
            if (!read_payload || stopped()) {
                return false;
            }
            payload = std::move(*read_payload);
        } catch (const std::exception &error) {
            if (stopped()) {
                return false;
            }
            const QString reason = QString::fromStdString(veldran::error_message(error));
            QString title = QStringLiteral("Project Could Not Be Opened");
            QString text;
            if (dynamic_cast<const storage::UnsupportedVdnVersionError *>(&error) != nullptr) {
                title = QStringLiteral("Newer VELDRAN Project");
                text = QStringLiteral(
                    "This project was created with a newer version of VELDRAN. Please update VELDRAN to open it.");
            } else if (dynamic_cast<const storage::VdnMigrationError *>(&error) != nullptr) {
                title = QStringLiteral("Project Upgrade Could Not Be Completed");
                text = QStringLiteral("VELDRAN could not safely upgrade this older project. The original project was "
                                      "not changed.\n\n") +
                       reason;
            } else if (dynamic_cast<const storage::InvalidVdnError *>(&error) != nullptr) {
                text = QStringLiteral("This file is not a valid current-format VELDRAN project. The selected file does "
                                      "not use the current VELDRAN project format.\n\n") +
                       reason;
            } else {
                text = QStringLiteral("VELDRAN could not read this project.\n\n") + reason;
            }
            show_standard_message(QMessageBox::Critical, title, text);
            return false;
        }
        return true;
    };
    if (!read()) {
        return false;
    }
    const double read_seconds = static_cast<double>(open_clock.nsecsElapsed()) / 1e9;

    if (!project_part().open_elsewhere_confirmed(path) || stopped()) {
        return false;
    }
    if (!project_part().maybe_save_changes() || stopped()) {
        return false;
    }
    // Opening the open project again, the question's Save (or a save it waited for) has
    // just replaced the file that was read: what goes on screen is what it now holds.
    if (!(storage::file_stamp(path) == read_stamp) && !read()) {
        return false;
    }
    const RecoveryDecision recovery = choose_recovery(path);
    if (recovery.action == QLatin1String("cancel") || stopped()) {
        project_part()._project_area->resume_recovery_of_current_changes();
        return false;
    }

    // The previous project, should the new one fail to go on screen: its corpus table is
    // held, not copied.
    QElapsedTimer protect_clock;
    protect_clock.start();
    // One that cannot be gathered (a paged Clipboard whose file another program wrote to)
    // cannot be put back: the user gave it up, so the open goes on without it, and a
    // failure then starts an empty project.
    std::optional<storage::ProjectPayload> previous;
    try {
        previous = collect_project_payload();
    } catch (const std::exception &) {
    }
    const veldran::CorpusTablePtr previous_corpus = shared_state.combined_files_lines;
    const std::optional<QString> previous_file = shared_state.veldran_file_name;
    const std::optional<storage::FileStamp> previous_stamp = project_part()._project_file_stamp;
    const bool previous_dirty = shared_state.project_dirty;
    const double protect_seconds = static_cast<double>(protect_clock.nsecsElapsed()) / 1e9;
    const auto put_previous_file_back = [&] {
        shared_state.veldran_file_name = previous_file;
        project_part().remember_project_file(previous_stamp);
        shared_state.project_dirty = previous_dirty;
        project_shared().update_project_title();
    };

    if (recovery.action == QLatin1String("recover")) {
        try {
            project_part()._project_area->restore_recovery_payload(*recovery.path, *recovery.payload);
            project_part().remember_recent_project(path);
            return true;
        } catch (const std::exception &error) {
            shared_state._project_tracking_suspended = true;
            bool put_back = previous.has_value();
            try {
                if (put_back) {
                    previous->corpus_rows = *previous_corpus;
                    restore_project_payload(*previous);
                    put_previous_file_back();
                }
            } catch (const std::exception &) {
                put_back = false;
            }
            shared_state._project_tracking_suspended = false;
            if (put_back) {
                project_part()._project_area->resume_recovery_of_current_changes();
                show_standard_message(QMessageBox::Critical, QStringLiteral("Recovery Could Not Be Opened"),
                                      QStringLiteral("The recovery copy could not be displayed. The previously open "
                                                     "project was retained.\n\n") +
                                          QString::fromStdString(veldran::error_message(error)));
            } else {
                ProjectCommands::start_empty_project_after_failed_open(
                    *this, QStringLiteral("Recovery Could Not Be Opened"),
                    QStringLiteral("The recovery copy could not be displayed"), error);
            }
            return false;
        }
    }

    shared_state._project_tracking_suspended = true;
    QElapsedTimer restore_clock;
    restore_clock.start();
    try {
        restore_project_payload(payload);
        shared_state.veldran_file_name = path;
        project_part().project_upgraded_from = payload.upgraded_from;
        shared_state._last_saved_corpus_revision =
            project_part().project_upgraded_from ? std::nullopt : std::optional<int>(shared_state._corpus_revision);
        project_part().remember_project_file(read_stamp);
        project_part()._project_area->start_recovery_session();
    } catch (const std::exception &error) {
        project_part()._content_hashes_ahead.clear();
        bool put_back = previous.has_value();
        try {
            if (put_back) {
                previous->corpus_rows = *previous_corpus;
                restore_project_payload(*previous);
            }
        } catch (const std::exception &) {
            put_back = false;
        }
        if (put_back) {
            put_previous_file_back();
            shared_state._project_tracking_suspended = false;
            // "Don't Save" removed the recovery copy of the changes that are back now.
            project_part()._project_area->resume_recovery_of_current_changes();
            if (shared_state.project_dirty) {
                project_part()._project_area->restart_recovery_idle_timer();
            }
            show_standard_message(QMessageBox::Critical, QStringLiteral("Project Could Not Be Opened"),
                                  QStringLiteral("The project passed file validation but could not be displayed. "
                                                 "The previously open project was retained.\n\n") +
                                      QString::fromStdString(veldran::error_message(error)));
            return false;
        }
        ProjectCommands::start_empty_project_after_failed_open(
            *this, QStringLiteral("Project Could Not Be Opened"),
            QStringLiteral("The project passed file validation but could not be displayed"), error);
        return false;
    }
    shared_state._project_tracking_suspended = false;
    project_part().hold_project_lock();
    project_part().remember_recent_project(path);

    if (project_part().project_upgraded_from) {
        mark_project_dirty();
        show_toast(QStringLiteral("Project safely upgraded in memory \u2014 choose Save to update the file"), 8000);
        return true;
    }
    project_part().mark_project_clean();
    QCoreApplication::processEvents();
    const double open_seconds = static_cast<double>(open_clock.nsecsElapsed()) / 1e9;
    const double restore_seconds = static_cast<double>(restore_clock.nsecsElapsed()) / 1e9;
    record_performance(QStringLiteral("Open"), open_seconds,
                       {{QStringLiteral("Read and validate"), read_seconds},
                        {QStringLiteral("Protect current workspace"), protect_seconds},
                        {QStringLiteral("Restore workspace"), restore_seconds}},
                       true, path);
    show_toast(QStringLiteral("Project opened in ") + two_decimals(open_seconds) + QStringLiteral(" seconds"));
    return true;
}
