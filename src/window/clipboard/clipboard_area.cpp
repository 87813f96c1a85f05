// The window's clipboard: its model, the records made of concordance rows, additions at
// once or as a sliced job, deleting selected rows and emptying it.

#include "window/clipboard/clipboard_area.h"

#include "base/error.h"
#include "window/clipboard/clipboard_host.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"

#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "models/clipboard_add_job.h"
#include "models/clipboard_clear_job.h"
#include "models/clipboard_command_rules.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "models/csv_export.h"
#include "models/model_values.h"
#include "widgets/veldran_export_progress_popup.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <exception>
#include <set>

using veldran::models::ClipboardTableModel;
using veldran::models::ConcordanceResultRows;

namespace {

// The host tells heavy operations apart by this key, so asking, queueing, cancelling and finishing
// an addition must all use the same one. A finish under another key would leave the lane taken and
// busy() true.
const QString &clipboard_add_key()
{
    static const QString key = QStringLiteral("clipboard_add");
    return key;
}

const QString &clipboard_add_label()
{
    static const QString label = QStringLiteral("Clipboard addition");
    return label;
}

const QString &clipboard_export_key()
{
    static const QString key = QStringLiteral("clipboard_export");
    return key;
}

// A range stays a range; any other collection becomes its distinct rows, ascending.
ConcordanceResultRows normalized_rows(const ConcordanceResultRows &rows)
{
    // A range passes through without being expanded, so a selection of a million consecutive rows
    // stays two numbers instead of becoming a million-entry vector.
    if (rows.is_range()) {
        return rows;
    }
    std::vector<int64_t> list = rows.to_vector();
    std::sort(list.begin(), list.end());
    // std::unique drops only neighbouring equals, so the sort has to come first: 5, 2, 5 becomes
    // 2, 5, 5 and then 2, 5.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return ConcordanceResultRows(std::move(list));
}

veldran::models::ClipboardRowSet row_set_of(const ConcordanceResultRows &rows)
{
    if (rows.is_range()) {
        // The two range types differ in their second argument: ConcordanceResultRows holds an
        // exclusive end, ClipboardRowSet takes a length. Rows 10 up to 15 therefore become
        // range(10, 5). The uncheck_rows hook makes the reverse conversion.
        return veldran::models::ClipboardRowSet::range(rows.range_start(), rows.range_end() - rows.range_start());
    }
    return veldran::models::ClipboardRowSet::of(rows.to_vector());
}

}  // namespace

// Takes ownership of the host and keeps a reference to it for the calls. The host must not be
// null, and _owned_host must be declared before _host in the class, because members are
// initialised in declaration order and the reference is bound through the pointer.
ClipboardArea::ClipboardArea(WindowContext &context, std::unique_ptr<ClipboardHost> host)
    : _context(context), _owned_host(std::move(host)), _host(*_owned_host)
{
}

ClipboardArea::~ClipboardArea() = default;

ClipboardTableModel *ClipboardArea::store_model() const { return _host.clipboard_model(); }

// Null while no addition runs as a job; the restore_owner_state hook clears it when the job hands
// its state back.
veldran::models::ClipboardAddJob *ClipboardArea::add_job() const { return _clipboard_add_job.data(); }

veldran::models::ClipboardClearJob *ClipboardArea::clear_job() const { return _clipboard_clear_job.data(); }

VeldranExportProgressPopup *ClipboardArea::add_popup() const { return _clipboard_add_popup.data(); }

QObject *ClipboardArea::csv_export_job() const { return _csv_export_job.data(); }

// Replaces the model the form came with by the paged store model. The host is given the new model
// before update_count() runs, since store_model() reads it back from the host.
void ClipboardArea::configure_model()
{
    QTableView *table = _host.clipboard_form().table_results_to_export;
    QAbstractItemModel *form_model = table->model();
    auto *model = new ClipboardTableModel(0, _context.context_window());
    _host.set_clipboard_model(model);
    table->setModel(model);
    // A view does not own its model, so setModel() leaves the old one alive. It is released only
    // after the table has let go of it, and through the event loop, so that events still under way
    // can finish with it.
    if (form_model != nullptr) {
        form_model->deleteLater();
    }
    // The selected-rows commands read whole rows of the shown page.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);

    update_count();
}

// Finds the first column headed by the name or one of its aliases, or -1 when there is no model or
// no match. Column order decides, not the preference for the main name: with "Code" in column 0
// and "Speaker" in column 1, a search for Speaker with the alias Code gives 0.
int ClipboardArea::model_column(const QAbstractItemModel *model, const QString &header, const QStringList &aliases)
{
    if (model == nullptr) {
        return -1;
    }
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString text = model->headerData(column, Qt::Horizontal).toString();
        if (text == header || aliases.contains(text)) {
            return column;
        }
    }
    return -1;
}

// Reads one concordance row into two parallel lists, texts and source items, with one entry for
// each column in the table below. With result_row the row counts through the whole result,
// otherwise through the shown page; only a ConcordanceTableModel makes that distinction, and the
// other models use the number as their own row.
ClipboardArea::ClipboardRowValues ClipboardArea::concordance_values(QAbstractItemModel *model, std::int64_t row,
                                                                    bool result_row) const
{
    // The order is part of the record format: the values are stored in it, and
    // concordance_record() takes the token from position 2. Moving an entry means changing that
    // index too.
    static const std::vector<std::pair<QString, QStringList>> columns = {
        {QStringLiteral("Speaker"), {QStringLiteral("Code")}},
        {QStringLiteral("Left Context"), {}},
        {QStringLiteral("Token"), {}},
        {QStringLiteral("Right Context"), {}},
        {QStringLiteral("Source"), {}},
        {QStringLiteral("Line"), {}},
    };
    ClipboardRowValues out;
    auto *concordance = qobject_cast<ConcordanceTableModel *>(model);
    auto *items = qobject_cast<QStandardItemModel *>(model);
    for (const auto &[header, aliases] : columns) {
        const int column = model_column(model, header, aliases);
        std::optional<ClipboardSourceItem> item;
        if (column >= 0 && concordance != nullptr) {
            const std::optional<ConcordanceTableModel::ItemProxy> proxy =
                result_row ? concordance->result_item(row, column) : concordance->item(row, column);
            if (proxy) {
                // The proxy is captured by value, so the data reader does not depend on the local
                // optional, which is gone after this pass of the loop.
                item = ClipboardSourceItem{proxy->text(), [proxy = *proxy](int role) { return proxy.data(role); },
                                           proxy->toolTip()};
            }
        } else if (column >= 0 && items != nullptr) {
            const QStandardItem *cell =
                row >= 0 && row < items->rowCount() ? items->item(static_cast<int>(row), column) : nullptr;
            if (cell != nullptr) {
                // A persistent index follows its cell when rows are inserted or moved and turns
                // invalid when the cell is removed, in which case data() gives an empty variant. A
                // captured cell pointer would be left dangling.
                const QPersistentModelIndex index(cell->index());
                item =
                    ClipboardSourceItem{cell->text(), [index](int role) { return index.data(role); }, cell->toolTip()};
            }
        } else if (column >= 0 && row >= 0 && row < model->rowCount()) {
            const QPersistentModelIndex index(model->index(static_cast<int>(row), column));
            item = ClipboardSourceItem{index.data(Qt::DisplayRole).toString(),
                                       [index](int role) { return index.data(role); },
                                       index.data(Qt::ToolTipRole).toString()};
        }
        // A missing column or row still adds an empty text and an empty item, which keeps both
        // lists aligned and position 2 the token. The text is read here before the next line moves
        // the item away.
        out.values << (item ? item->text : QString());
        out.source_items.push_back(std::move(item));
    }
    return out;
}

// Builds the JSON record that the store receives for one row, both for direct additions and,
// through the record_of_row hook, for the job. A null model is tolerated: no column is found, so
// the texts are empty and the token fields take their fallbacks.
veldran::ordered_json ClipboardArea::concordance_record(QAbstractItemModel *model, std::int64_t row,
                                                        bool result_row) const
{
    using veldran::ordered_json;
    const ClipboardRowValues row_values = concordance_values(model, row, result_row);
    const std::optional<ClipboardSourceItem> &token = row_values.source_items.at(2);
    ordered_json values = ordered_json::array();
    for (const QString &value : row_values.values) {
        values.push_back(value.toStdString());
    }
    // The token cell carries its start under Qt::UserRole and its end under the role after it.
    // Without a token cell, start, end and full text are all JSON null, while the open-ended flag
    // becomes false and the tooltip an empty string.
    const ordered_json start = token ? veldran::models::json_of_variant(token->data(Qt::UserRole)) : ordered_json();
    const ordered_json end = token ? veldran::models::json_of_variant(token->data(Qt::UserRole + 1)) : ordered_json();
    const ordered_json full =
        token ? veldran::models::json_of_variant(token->data(FULL_TOKEN_TEXT_ROLE)) : ordered_json();
    ordered_json record = ordered_json::object();
    record["values"] = values;
    record["token_start"] = start;
    record["token_end"] = end;
    record["token_full"] = full;
    record["token_open_ended"] = token ? veldran::models::py_truthy(token->data(OPEN_ENDED_MATCH_ROLE)) : false;
    record["token_tooltip"] = token ? token->tool_tip.toStdString() : std::string();
    // The key is computed from the six texts and the token's start, end and full text. The tooltip
    // and the open-ended flag stay out of it, so a difference in those alone does not change the
    // key.
    record["dedupe_key"] =
        veldran::models::record_key(row_values.values, veldran::models::clipboard_value_of(start),
                                    veldran::models::clipboard_value_of(end), veldran::models::clipboard_value_of(full))
            .toStdString();
    return record;
}

void ClipboardArea::show_add_result(std::int64_t added, std::int64_t skipped, double elapsed)
{
    _context.show_toast(veldran::models::clipboard_add_result_text(added, skipped, elapsed), 5000);
}

// Returns the selected view rows, ascending and without repeats, since they pass through a set.
// selectedRows() reports only rows selected across all columns, which is why configure_model()
// sets whole-row selection.
std::vector<int> ClipboardArea::selected_rows() const
{
    const QItemSelectionModel *selection = _host.clipboard_form().table_results_to_export->selectionModel();
    if (selection == nullptr) {
        return {};
    }
    std::set<int> rows;
    for (const QModelIndex &index : selection->selectedRows()) {
        rows.insert(index.row());
    }
    return {rows.begin(), rows.end()};
}

// True while an addition or an export runs or waits. Waiting counts as well, because a queued
// operation would otherwise start later on contents that had changed under it. A running clear job
// is not covered here; clear() checks that itself.
bool ClipboardArea::busy() const
{
    const bool adding_active = _host.heavy_operation_is_active(clipboard_add_key());
    const bool adding_queued = _host.heavy_operation_is_queued(clipboard_add_key());
    const bool export_active = _host.heavy_operation_is_active(clipboard_export_key());
    const bool export_queued = _host.heavy_operation_is_queued(clipboard_export_key());
    return adding_active || adding_queued || export_active || export_queued;
}

// Empties the clipboard at once and puts the size estimate, the warning flags and the view back to
// their starting state. It asks nothing and checks nothing, so clear() does the guarding before
// calling it.
void ClipboardArea::reset_model()
{
    QAbstractItemModel *model = command_model();
    // Size tracking is off while the rows go, and the estimate is then set to zero directly, so
    // the removal does not have to be accounted for row by row.
    _clipboard_size_tracking_suspended = true;
    if (QStandardItemModel *plain = _plain_clipboard_model.data()) {
        // clear() on a standard item model removes the columns and headers along with the rows, so
        // both are put back; model_column() finds columns by their header text.
        plain->clear();
        plain->setColumnCount(static_cast<int>(CLIPBOARD_COLUMNS.size()));
        plain->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    } else {
        store_model()->reset_storage();
    }
    _clipboard_size_tracking_suspended = false;
    _clipboard_estimated_bytes = 0;
    _clipboard_size_refresh_pending = false;
    _clipboard_capacity_warning_shown = false;
    _clipboard_capacity_warning_pending = false;
    _host.clipboard_form().table_results_to_export->setModel(model);
    update_empty_state();
    update_count();
}

// Returns true when the clipboard was emptied or a clear job was started, so true does not yet
// mean that the rows are gone. Each refusal returns false after a toast, except a declined
// question, which ends silently.
bool ClipboardArea::clear(bool confirm, const QString &completion_message)
{
    if (busy()) {
        _context.show_toast(
            QStringLiteral("The Clipboard cannot be cleared while an addition or export is queued or running."), 5000);
        return false;
    }
    if (!_clipboard_clear_job.isNull()) {
        _context.show_toast(QStringLiteral("The VELDRAN Clipboard is already being cleared."));
        return false;
    }
    QAbstractItemModel *model = command_model();
    // The store's total is used rather than its rowCount(), because the view shows one page and
    // the question and the records concern the entire clipboard.
    const std::int64_t count = _plain_clipboard_model.isNull() ? store_model()->total_row_count() : model->rowCount();
    if (count == 0) {
        _context.show_toast(QStringLiteral("The VELDRAN Clipboard is already empty."));
        update_empty_state();
        return false;
    }
    // The question is asked only when confirm is set, with No as the default button. Any answer
    // but Yes keeps the rows, and the diagnostic operation opens only after this point, so a
    // declined clear leaves no open entry.
    if (confirm && _host.ask_yes_no(QStringLiteral("Clear VELDRAN Clipboard"),
                                    QStringLiteral("Are you sure you want to remove every result from the VELDRAN "
                                                   "Clipboard?"),
                                    QMessageBox::No) != QMessageBox::Yes) {
        return false;
    }
    _host.begin_diagnostic_operation(QStringLiteral("clipboard_clear"), QStringLiteral("processing"));
    const double started = _host.clock_seconds();
    // Only a plain model that reaches the threshold is cleared as a job. This path returns before
    // the performance and diagnostic entries below are written, and passes the start time and the
    // message on to the job.
    if (!_plain_clipboard_model.isNull() && count >= CLIPBOARD_PROGRESS_CLEAR_THRESHOLD) {
        start_clear_job(completion_message, started);
        return true;
    }
    // The store-backed clipboard is emptied at once, whatever its size: it moves to a new store.
    reset_model();
    _host.record_performance(QStringLiteral("Clipboard clear"), _host.clock_seconds() - started, true,
                             static_cast<double>(count));
    _host.finish_diagnostic_operation(QStringLiteral("clipboard_clear"), QStringLiteral("completed"));
    _context.show_toast(completion_message);
    return true;
}

// Clears without a question, since the rows have just been exported. clear() still refuses while
// the export holds or awaits its lane, so the export has to be finished with the host before this
// is called.
bool ClipboardArea::clear_after_successful_export()
{
    const std::int64_t count =
        _plain_clipboard_model.isNull() ? store_model()->total_row_count() : _plain_clipboard_model->rowCount();
    // Handled here so that an empty clipboard ends quietly instead of with the "already empty"
    // toast from clear().
    if (count == 0) {
        return false;
    }
    return clear(false, QStringLiteral("Export complete. VELDRAN Clipboard cleared."));
}

// Adds concordance rows by one of three routes: at once to a plain model, at once to the store, or
// as a sliced job for large counts. The steps before the split turn page rows into result rows,
// refuse conflicting work and ask about very large additions.
void ClipboardArea::add_concordance_rows(const ConcordanceResultRows &rows, bool reset_checks, bool result_rows)
{
    // Giving the command again while an addition waits withdraws the waiting one and adds nothing.
    // An addition already running is caught further down, by the check on the job pointer.
    if (_host.heavy_operation_is_queued(clipboard_add_key())) {
        _host.cancel_queued_heavy_operation(clipboard_add_key(), clipboard_add_label());
        return;
    }
    if (_host.heavy_operation_is_active(clipboard_export_key()) ||
        _host.heavy_operation_is_queued(clipboard_export_key())) {
        _context.show_toast(QStringLiteral("The Clipboard cannot be changed while its export is queued or running."),
                            5000);
        return;
    }
    const double started = _host.clock_seconds();
    QAbstractItemModel *source = _host.clipboard_form().table_results_concordance->model();
    ConcordanceResultRows adding = normalized_rows(rows);
    auto *concordance = qobject_cast<ConcordanceTableModel *>(source);
    if (concordance != nullptr && !result_rows) {
        // Rows of the shown page are named by their result rows from here on, so that a page
        // turned while the addition runs or waits does not change which rows are added.
        if (adding.is_range()) {
            const auto [page_start, page_end] = concordance->page_bounds();
            const int64_t first = std::max<int64_t>(0, adding.range_start());
            // The requested range is clipped to the page before it is shifted. On a page covering
            // 100 to 150, view rows 10 to 60 become 10 to 50 and then results 110 to 150. Rows 60
            // to 70 lie past the page: last is 50, and max(first, last) makes the range 160 to
            // 160, which is empty rather than reversed.
            const int64_t last = std::min(adding.range_end(), page_end - page_start);
            adding = ConcordanceResultRows::range(page_start + first, page_start + std::max(first, last));
        } else {
            std::vector<int64_t> mapped;
            adding.for_each([&](int64_t view_row) {
                const int64_t result = concordance->result_row_for_view(view_row);
                // A negative result means that the view row has no result behind it, so it is
                // dropped. If nothing remains, the empty check below shows the "select one or
                // more" toast.
                if (result >= 0) {
                    mapped.push_back(result);
                }
            });
            adding = ConcordanceResultRows(std::move(mapped));
        }
        // Set even if the caller passed false, because the numbers now count through the whole
        // result. Everything after this, including the records, the export and the unchecking, has
        // to read them that way.
        result_rows = true;
    }
    if (source == nullptr || adding.empty()) {
        _context.show_toast(QStringLiteral("Select one or more concordance results first."));
        return;
    }
    if (!_clipboard_add_job.isNull()) {
        _context.show_toast(QStringLiteral("Results are already being added to the VELDRAN Clipboard."));
        return;
    }
    if (!_plain_clipboard_model.isNull()) {
        // A plain clipboard has no bulk add to roll back, so it takes every addition at once.
        const auto [added, skipped] = append_rows_to_plain(source, adding, result_rows);
        // The view and count are brought up to date before the project is marked changed, and the
        // mark is set only if a row really went in. An addition made up wholly of skipped rows
        // leaves the project's state alone.
        update(_plain_clipboard_model.data(), false);
        if (added != 0) {
            _context.mark_project_dirty();
        }
        if (reset_checks && concordance != nullptr) {
            concordance->set_result_rows_checked(adding, false);
        }
        show_add_result(added, skipped, std::max(0.0, _host.clock_seconds() - started));
        return;
    }
    ClipboardTableModel *clipboard = store_model();
    const auto count = static_cast<std::int64_t>(adding.size());
    // The check sees both the present total and the incoming count, of which the latter is an
    // upper limit, since some rows may be skipped on the way in. That is why the text says "as
    // many as".
    if (veldran::models::clipboard_addition_needs_preflight(clipboard->total_row_count(), count)) {
        const QVariant answer = _host.request_decision(
            QStringLiteral("Large Clipboard Addition"),
            QStringLiteral("You are about to add as many as ") +
                QString::fromStdString(veldran::py::group_thousands(count)) +
                QStringLiteral(" results to the VELDRAN Clipboard."),
            QStringLiteral("VELDRAN can keep the interface responsive and store the results compactly, but a "
                           "collection this large may take time and create a much larger project file. Exporting "
                           "directly is recommended when you need the complete set."),
            {{QStringLiteral("Export Results\u2026"), QStringLiteral("export")},
             {QStringLiteral("Cancel"), QStringLiteral("cancel")},
             {QStringLiteral("Add Anyway"), QStringLiteral("add_anyway")}},
            QStringLiteral("export"), QStringLiteral("cancel"), QStringLiteral("warning"));
        if (answer == QVariant(QStringLiteral("export"))) {
            veldran::models::CsvExportOptions options;
            options.rows = adding.to_vector();
            options.maximum_columns = 6;
            options.result_rows = result_rows;
            export_model_to_csv(source,
                                _host.suggested_csv_filename(QStringLiteral("Dududividur \u2014 Selected"),
                                                             _host.concordance_export_query()),
                                options);
            return;
        }
        // Only the explicit "add anyway" goes on. Cancel and any unexpected answer end here with
        // the clipboard untouched.
        if (answer != QVariant(QStringLiteral("add_anyway"))) {
            return;
        }
        // The user has just been warned about the size, so the capacity warning counts as shown
        // until reset_model() clears the flag.
        _clipboard_capacity_warning_shown = true;
    }

    if (veldran::models::clipboard_addition_runs_as_job(count)) {
        // The starter may run long after this call, so it holds a guarded pointer, which turns
        // null if the model is destroyed meanwhile, and its own copy of the rows.
        const QPointer<QAbstractItemModel> held(source);
        std::function<bool()> starter = [this, held, adding, reset_checks, result_rows]() {
            return start_add_job(held.data(), adding, reset_checks, result_rows);
        };
        // A true answer grants the lane now, so the starter runs here. On false nothing is started
        // by this call.
        if (_host.request_heavy_operation(clipboard_add_key(), clipboard_add_label(), starter)) {
            bool started_job = false;
            try {
                started_job = starter();
            } catch (...) {
                // The lane never stays taken by an addition that could not start.
                _host.finish_heavy_operation(clipboard_add_key());
                throw;
            }
            // The lane is normally given back by the restore_owner_state hook of a running job.
            // When no job came into being there is no such hook to run, so it is released here.
            if (!started_job) {
                _host.finish_heavy_operation(clipboard_add_key());
            }
        }
        return;
    }

    std::vector<veldran::models::ClipboardInput> records;
    records.reserve(adding.size());
    // All records are built before the store is touched, so an exception while reading the source
    // leaves the clipboard as it was.
    adding.for_each([&](int64_t row) { records.emplace_back(concordance_record(source, row, result_rows)); });
    std::int64_t added = 0;
    try {
        added = clipboard->append_records(records, true);
    } catch (const std::exception &error) {
        // The store keeps what it had; the user learns why, as from a failed job, every time.
        _host.display_file_status(QStringLiteral("VELDRAN could not finish adding results to the Clipboard.\n\n") +
                                  QString::fromStdString(veldran::error_message(error)));
        return;
    }
    // What the store did not take counts as skipped: 10 records with 7 added gives 3.
    const std::int64_t skipped = static_cast<std::int64_t>(records.size()) - added;
    _clipboard_estimated_bytes = clipboard->estimated_bytes();
    update(clipboard, false);
    if (added != 0) {
        _context.mark_project_dirty();
    }
    if (reset_checks && concordance != nullptr) {
        concordance->set_result_rows_checked(adding, false);
    }
    show_add_result(added, skipped, std::max(0.0, _host.clock_seconds() - started));
}

// Gives the add job its access to the window: how to read a row, what to suspend and restore, and
// where to report. The hooks capture this area, so it must outlive the job, while the source model
// is held by a guarded pointer and may go first.
veldran::models::ClipboardAddHooks ClipboardArea::add_hooks(QAbstractItemModel *source_model, bool result_rows)
{
    veldran::models::ClipboardAddHooks hooks;
    const QPointer<QAbstractItemModel> source(source_model);
    hooks.record_of_row = [this, source, result_rows](std::int64_t row) -> veldran::models::ClipboardInput {
        return concordance_record(source.data(), row, result_rows);
    };
    // Shared by the suspend and restore hooks, which are separate closures. Restoring the
    // remembered value, not a plain false, keeps project tracking suspended if something else had
    // suspended it before the addition began.
    const auto previous_tracking = std::make_shared<bool>(false);
    hooks.suspend_owner_state = [this, previous_tracking] {
        *previous_tracking = _host.project_tracking_suspended();
        _clipboard_size_tracking_suspended = true;
        _host.set_project_tracking_suspended(true);
        if (!_clipboard_add_popup.isNull()) {
            _host.show_export_progress(_clipboard_add_popup.data());
        }
    };
    hooks.restore_owner_state = [this, previous_tracking] {
        _clipboard_size_tracking_suspended = false;
        _host.set_project_tracking_suspended(*previous_tracking);
        _host.hide_export_progress(_clipboard_add_popup.data());
        _clipboard_add_popup = nullptr;
        _clipboard_add_job = nullptr;
        // The lane is released last, after the popup and job pointers are cleared. Should the
        // release let another addition start, start_add_job() would refuse it if it still found
        // the old job there.
        _host.finish_heavy_operation(clipboard_add_key());
    };
    hooks.set_progress = [this](std::int64_t processed, std::int64_t total) {
        if (!_clipboard_add_popup.isNull()) {
            _clipboard_add_popup->setProgress(processed, total);
        }
    };
    hooks.show_size = [this](std::int64_t estimated_bytes) {
        _clipboard_estimated_bytes = estimated_bytes;
        update_size();
    };
    hooks.uncheck_rows = [source](const veldran::models::ClipboardRowSet &rows) {
        if (auto *concordance = qobject_cast<ConcordanceTableModel *>(source.data())) {
            // ConcordanceResultRows wants an exclusive end, so a set starting at 10 with 5 rows
            // becomes 10 to 15. Keeping it a range avoids listing every row.
            concordance->set_result_rows_checked(
                rows.is_range() ? ConcordanceResultRows::range(rows.at(0), rows.at(0) + rows.size())
                                : ConcordanceResultRows(rows.to_vector()),
                false);
        } else if (source) {
            // Other models are unchecked cell by cell in the column headed by the check mark. A
            // model without such a column has no checks to clear.
            const int check_column = model_column(source.data(), QStringLiteral("\u2611"));
            if (check_column < 0) {
                return;
            }
            for (const std::int64_t row : rows.to_vector()) {
                source->setData(source->index(static_cast<int>(row), check_column), Qt::Unchecked, Qt::CheckStateRole);
            }
        }
    };
    hooks.mark_project_dirty = [this] { _context.mark_project_dirty(); };
    hooks.recalculate_size = [this] {
        // The estimate is worked out afresh before the update, so that the refreshed display does
        // not start from the figure last reported through show_size.
        recalculate_estimated_bytes();
        update(store_model(), false);
    };
    hooks.record_performance = [this](const QString &operation, double seconds, bool success,
                                      std::int64_t result_count) {
        _host.record_performance(operation, seconds, success, static_cast<double>(result_count));
    };
    hooks.show_result = [this](std::int64_t added, std::int64_t skipped, double seconds) {
        show_add_result(added, skipped, seconds);
    };
    hooks.display_file_status = [this](const QString &text) { _host.display_file_status(text); };
    hooks.show_toast = [this](const QString &text, int milliseconds) { _context.show_toast(text, milliseconds); };
    hooks.clock = [this] { return _host.clock_seconds(); };
    return hooks;
}

// Creates the job and its progress popup and starts it. Returns false, with nothing created, if a
// job already exists; the caller then has to release the lane.
bool ClipboardArea::start_add_job(QAbstractItemModel *source_model, const ConcordanceResultRows &rows,
                                  bool reset_checks, bool result_rows)
{
    if (!_clipboard_add_job.isNull()) {
        return false;
    }
    auto *job =
        new veldran::models::ClipboardAddJob(_context.context_window(), store_model(), source_model, row_set_of(rows),
                                             add_hooks(source_model, result_rows), reset_checks);
    ExportProgressOptions popup_options;
    popup_options.title = QStringLiteral("Adding to VELDRAN Clipboard");
    popup_options.verb = QStringLiteral("Adding");
    _clipboard_add_popup =
        new VeldranExportProgressPopup(static_cast<double>(job->total()), _context.context_window(), popup_options);
    // The job is the connection's context object, so the connection ends with the job and the
    // captured raw pointer is not used after it.
    QObject::connect(_clipboard_add_popup.data(), &VeldranExportProgressPopup::canceled, job, [job] { job->cancel(); });
    // The popup and job pointers are both set before start(), so that a hook called from within it
    // finds them. The suspend hook, for one, shows the popup only if the pointer is set.
    _clipboard_add_job = job;
    job->start();
    return true;
}

// Removes the selected rows of the shown page and returns how many the store reports as deleted,
// or 0 when the clipboard is busy or nothing is selected. Both of those cases end with a toast and
// no change.
std::int64_t ClipboardArea::delete_selected_rows()
{
    if (busy()) {
        _context.show_toast(
            QStringLiteral("The Clipboard cannot be changed while an addition or export is queued or running."), 5000);
        return 0;
    }
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) {
        _context.show_toast(QStringLiteral("Select one or more clipboard rows to delete."), 4000);
        return 0;
    }
    // The rows are view rows, as selected_rows() reads them from the table, so they are handed
    // over at once, before a page turn or another change could give the numbers a different
    // meaning.
    const std::int64_t deleted = store_model()->remove_view_rows(rows);
    update_empty_state();
    _context.show_toast(QStringLiteral("Deleted %1 clipboard row(s).").arg(deleted), 4000);
    return deleted;
}
