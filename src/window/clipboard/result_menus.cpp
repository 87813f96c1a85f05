// The concordance results' selection, checks, copy and export, their context menu, and
// the clipboard table's context menu.

#include "window/clipboard/clipboard_area.h"

#include "window/clipboard/clipboard_host.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_result_rows.h"
#include "models/concordance_table_model.h"
#include "models/csv_export.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace {

// The check column is found by this title and not by position, so it has to match the header text
// the results model gives.
const QString CHECK_COLUMN_HEADER = QStringLiteral("\u2611");

// Sorts and removes duplicates by way of a set: {5, 2, 5} becomes {2, 5}. Callers rely on the
// order, for a binary search and for taking the first entry as the topmost row.
std::vector<int> distinct_ascending(const std::vector<int> &rows)
{
    const std::set<int> distinct(rows.begin(), rows.end());
    return {distinct.begin(), distinct.end()};
}

// Rows of the view's model that are selected in full; selectedRows() leaves out a row with only
// some of its cells selected. A view without a model or selection gives an empty list.
std::vector<int> selected_view_rows(const QTableView *table)
{
    const QItemSelectionModel *selection = table->selectionModel();
    if (selection == nullptr || table->model() == nullptr) {
        return {};
    }
    std::vector<int> rows;
    for (const QModelIndex &index : selection->selectedRows(0)) {
        rows.push_back(index.row());
    }
    return distinct_ascending(rows);
}

// A check cell's state and a way to set it, through the model's own item handles.
struct CheckCell {
    // Reads the cell at the time of the call, not a copy taken when the handle was made.
    std::function<Qt::CheckState()> state;
    std::function<void(Qt::CheckState)> set;
};

// Hides the difference between the two models that can hold check cells. Missing cells and other
// model types give no value, and the caller passes over them. For a standard model the functions
// hold a bare item pointer, so a CheckCell is meant for immediate use and must not outlive a
// change of the rows.
std::optional<CheckCell> check_cell(QAbstractItemModel *model, int row, int column)
{
    if (auto *paged = qobject_cast<ConcordanceTableModel *>(model)) {
        std::optional<ConcordanceTableModel::ItemProxy> handle = paged->item(row, column);
        if (!handle) {
            return std::nullopt;
        }
        return CheckCell{[handle]() { return static_cast<Qt::CheckState>(handle->checkState().toInt()); },
                         [handle](Qt::CheckState state) mutable { handle->setCheckState(state); }};
    }
    if (auto *standard = qobject_cast<QStandardItemModel *>(model)) {
        QStandardItem *item = standard->item(row, column);
        if (item == nullptr) {
            return std::nullopt;
        }
        return CheckCell{[item]() { return item->checkState(); },
                         [item](Qt::CheckState state) { item->setCheckState(state); }};
    }
    return std::nullopt;
}

// The first entry of `effects` whose action is `chosen` runs; a dismissed menu runs none.
void run_chosen(QAction *chosen, const std::vector<std::pair<QAction *, std::function<void()>>> &effects)
{
    if (chosen == nullptr) {
        return;
    }
    for (const auto &[action, effect] : effects) {
        if (action == chosen) {
            effect();
            return;
        }
    }
}

}  // namespace

std::vector<int> ClipboardArea::concordance_selected_rows() const
{
    return selected_view_rows(_host.clipboard_form().table_results_concordance);
}

// Applies the usual rule for a right click. With rows 2, 4 and 7 selected, a click on 4 keeps all
// three, a click on 5 selects 5 alone, and a click below the last row changes nothing.
void ClipboardArea::select_concordance_context_row(const QPoint &position)
{
    QTableView *table_results_concordance = _host.clipboard_form().table_results_concordance;
    const QModelIndex index = table_results_concordance->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    const std::vector<int> selected = concordance_selected_rows();
    if (std::binary_search(selected.begin(), selected.end(), index.row())) {
        return;
    }
    QItemSelectionModel *selection = table_results_concordance->selectionModel();
    selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Only the current index moves: the view's own command would follow the keyboard
    // modifiers held at that moment and could toggle the row off again.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// Gives all selected rows the same check state. If at least one is not fully checked, all become
// checked; only when all are checked do they become unchecked. Checked, unchecked, checked thus
// turns into three checked rows, and a second call clears them. The result is the number of
// selected rows, or 0 when there was nothing to act on.
int ClipboardArea::toggle_selected_concordance_checks()
{
    QTableView *table_results_concordance = _host.clipboard_form().table_results_concordance;
    QAbstractItemModel *model = table_results_concordance->model();
    const std::vector<int> rows = concordance_selected_rows();
    const int column = model_column(model, CHECK_COLUMN_HEADER);
    if (model == nullptr || rows.empty() || column < 0) {
        return 0;
    }
    // Two passes are needed: the target is known only after the last state has been read, so no
    // cell may be set before that.
    std::vector<std::optional<CheckCell>> cells;
    Qt::CheckState target = Qt::Unchecked;
    for (const int row : rows) {
        cells.push_back(check_cell(model, row, column));
        if (cells.back() && cells.back()->state() != Qt::Checked) {
            target = Qt::Checked;
        }
    }
    for (std::optional<CheckCell> &cell : cells) {
        if (cell) {
            cell->set(target);
        }
    }
    return static_cast<int>(rows.size());
}

// Opens the current row, or the topmost selected one when there is no current row. True means that
// a row was passed to the host.
bool ClipboardArea::open_current_concordance_result()
{
    QTableView *table_results_concordance = _host.clipboard_form().table_results_concordance;
    QModelIndex index = table_results_concordance->currentIndex();
    if (!index.isValid()) {
        const std::vector<int> rows = concordance_selected_rows();
        QAbstractItemModel *model = table_results_concordance->model();
        if (rows.empty() || model == nullptr) {
            return false;
        }
        index = model->index(rows.front(), 0);
    }
    _host.open_result_in_transcript(index);
    return true;
}

// Puts the rows on the system clipboard as text, with tabs between cells and line breaks between
// rows. The caller may pass them unsorted or repeated; they are copied once each, from top to
// bottom.
bool ClipboardArea::copy_concordance_rows(const std::vector<int> &rows)
{
    QTableView *table_results_concordance = _host.clipboard_form().table_results_concordance;
    QAbstractItemModel *model = table_results_concordance->model();
    const std::vector<int> distinct = distinct_ascending(rows);
    if (model == nullptr || distinct.empty()) {
        _context.show_toast(QStringLiteral("Select one or more concordance results first."));
        return false;
    }
    // Every column but the last, the check column.
    const int columns = std::max(0, model->columnCount() - 1);
    QStringList lines;
    for (const int row : distinct) {
        QStringList cells;
        for (int column = 0; column < columns; ++column) {
            cells.append(model->data(model->index(row, column), Qt::DisplayRole).toString());
        }
        lines.append(cells.join(QLatin1Char('\t')));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    const auto count = distinct.size();
    _context.show_toast(
        QStringLiteral("Copied %1 %2.")
            .arg(QString::number(count), count == 1 ? QStringLiteral("result") : QStringLiteral("results")));
    return true;
}

QVariant ClipboardArea::export_concordance_rows(const std::vector<int> &rows)
{
    const QString suggested =
        _host.suggested_csv_filename(QStringLiteral("Dududividur \u2014 Selected"), _host.concordance_export_query());
    veldran::models::CsvExportOptions options;
    // The optional list has to hold a value before rows can be pushed into it, and it stays a
    // present but empty list when no rows were given.
    options.rows.emplace();
    for (const int row : distinct_ascending(rows)) {
        options.rows->push_back(row);
    }
    // export_all_concordance() passes the same limit, so both exports cover the same columns; a
    // change here belongs there as well.
    options.maximum_columns = 6;
    return export_model_to_csv(_host.clipboard_form().table_results_concordance->model(), suggested, options);
}

// Exports the results of all pages. For a paged model rowCount() covers just the rows on show, so
// the total is asked for by its own call. Without a model the total stays 0 and the range is
// empty.
QVariant ClipboardArea::export_all_concordance()
{
    QAbstractItemModel *model = _host.clipboard_form().table_results_concordance->model();
    const QString suggested =
        _host.suggested_csv_filename(QStringLiteral("Dududividur"), _host.concordance_export_query());
    std::int64_t total = 0;
    if (auto *paged = qobject_cast<ConcordanceTableModel *>(model)) {
        total = paged->total_row_count();
    } else if (model != nullptr) {
        total = model->rowCount();
    }
    veldran::models::CsvExportOptions options;
    options.rows = veldran::models::ConcordanceResultRows::range(0, total).to_vector();
    options.maximum_columns = 6;
    // Marks the row numbers as result numbers counted over all pages. export_concordance_rows()
    // leaves this unset, since its rows are those of the view.
    options.result_rows = true;
    return export_model_to_csv(model, suggested, options);
}

void ClipboardArea::configure_concordance_context_menu()
{
    QTableView *table = _host.clipboard_form().table_results_concordance;
    // The table emits customContextMenuRequested only under this policy.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window is the context of the connection, which ends with it. The lambda uses this
    // object, so it has to live as long as the connection does.
    QObject::connect(table, &QTableView::customContextMenuRequested, _context.context_window(),
                     [this](const QPoint &position) { show_concordance_context_menu(position); });
}

// Remembers the current row and whether the pressed row was already selected. It has to run before
// the table handles the press, which moves the current index and may select the row;
// show_concordance_context_menu() could no longer tell the difference afterwards.
void ClipboardArea::note_concordance_context_press(const QPoint &position)
{
    QTableView *table = _host.clipboard_form().table_results_concordance;
    _current_before_context_press = table->currentIndex();
    const QModelIndex pressed = table->indexAt(position);
    _context_press_inside_selection = pressed.isValid() && table->selectionModel() != nullptr &&
                                      table->selectionModel()->isRowSelected(pressed.row(), QModelIndex());
}

// The steps build on each other: the old current row is restored if the press fell inside the
// selection, then the selection is settled, and only then are the rows read for the menu.
void ClipboardArea::show_concordance_context_menu(const QPoint &position)
{
    QTableView *table_results_concordance = _host.clipboard_form().table_results_concordance;
    // Both remembered values are taken and reset in one step, so a menu opened later without a
    // mouse press, from the keyboard for example, does not act on an old one. The persistent index
    // follows its row if the model changes in between.
    const QPersistentModelIndex current_before = std::exchange(_current_before_context_press, QPersistentModelIndex());
    const bool inside_selection = std::exchange(_context_press_inside_selection, false);
    const QModelIndex pressed = table_results_concordance->indexAt(position);
    // The press itself selected its row: only a row selected before it keeps the old one.
    if (pressed.isValid() && current_before.isValid() && inside_selection &&
        table_results_concordance->selectionModel() != nullptr &&
        table_results_concordance->selectionModel()->isRowSelected(pressed.row(), QModelIndex())) {
        table_results_concordance->selectionModel()->setCurrentIndex(current_before, QItemSelectionModel::NoUpdate);
    }
    // Must come before the rows are read, or the commands would act on the selection from before
    // the click.
    select_concordance_context_row(position);
    const std::vector<int> rows = concordance_selected_rows();
    QAbstractItemModel *model = table_results_concordance->model();
    const bool has_results = model != nullptr && model->rowCount() > 0;
    // Commands that take all results wait until the search has ended, since the total could still
    // grow. Select All needs no more than rows to be present.
    const bool complete_results = has_results && !_host.concordance_search_running();

    // The menu owns its actions and is deleted on return. The bare action pointers in effects are
    // used before that.
    std::unique_ptr<QMenu> menu(_host.create_popup_menu(table_results_concordance));
    std::vector<std::pair<QAction *, std::function<void()>>> effects;
    const auto add = [&](const QString &text, bool enabled, std::function<void()> effect) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        effects.emplace_back(action, std::move(effect));
    };
    add(QStringLiteral("Open in Transcript"), !rows.empty(), [this]() { open_current_concordance_result(); });
    menu->addSeparator();
    // The rows are captured by value, so the command works on the selection the menu was opened
    // with. They are widened to 64 bits because result numbers can run past a single page.
    add(QStringLiteral("Add Selected to VELDRAN Clipboard"), !rows.empty(), [this, rows]() {
        add_concordance_rows(
            veldran::models::ConcordanceResultRows(std::vector<std::int64_t>(rows.begin(), rows.end())));
    });
    add(QStringLiteral("Add All Results to VELDRAN Clipboard"), complete_results, [this, model]() {
        // The paged model numbers results over all pages; any other model only has its rows.
        auto *paged = qobject_cast<ConcordanceTableModel *>(model);
        // The model is not null here: the action is enabled only with has_results, and a disabled
        // action cannot be chosen.
        const std::int64_t count = paged != nullptr ? paged->total_row_count() : model->rowCount();
        add_concordance_rows(veldran::models::ConcordanceResultRows::range(0, count), false, paged != nullptr);
    });
    menu->addSeparator();
    add(QStringLiteral("Copy Selected Results"), !rows.empty(), [this, rows]() { copy_concordance_rows(rows); });
    add(QStringLiteral("Export Selected Results\u2026"), !rows.empty(),
        [this, rows]() { export_concordance_rows(rows); });
    add(QStringLiteral("Export All Results\u2026"), complete_results, [this]() { export_all_concordance(); });
    menu->addSeparator();
    add(QStringLiteral("Select All"), has_results, [this]() { _host.select_all_concordance_results(); });
    menu->addSeparator();
    add(QStringLiteral("Reset Column Widths"), _host.concordance_column_widths_remembered(),
        [this]() { _host.reset_concordance_column_widths(); });
    // The position is relative to the viewport and has to be converted to screen coordinates.
    // exec() returns once the menu has closed, so the chosen command runs after that, while the
    // menu object still exists.
    run_chosen(menu->exec(table_results_concordance->viewport()->mapToGlobal(position)), effects);
}

// Builds the clipboard table's menu from the selection as it stands; unlike the concordance menu,
// it does not change it first. While busy() holds, the two commands that remove rows are disabled,
// and the exports are not tied to it.
void ClipboardArea::show_context_menu(const QPoint &position)
{
    QTableView *table = _host.clipboard_form().table_results_to_export;
    std::unique_ptr<QMenu> menu(_host.create_popup_menu(table));
    const bool selected = !selected_rows().empty();
    const bool locked = busy();
    QAbstractItemModel *model = table->model();
    std::int64_t rows = 0;
    if (auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model)) {
        // The total over all pages, so that the commands for all rows do not depend on the page on
        // show.
        rows = clipboard->total_row_count();
    } else if (model != nullptr) {
        rows = model->rowCount();
    }
    std::vector<std::pair<QAction *, std::function<void()>>> effects;
    const auto add = [&](const QString &text, bool enabled, const std::function<void()> &effect) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        effects.emplace_back(action, effect);
    };
    // Makes the effect for either export. The flag is copied into the returned lambda, which runs
    // after this call has ended.
    const auto export_rows = [this](bool selected_only) {
        return [this, selected_only]() { export_clipboard(selected_only, false); };
    };
    add(QStringLiteral("Export Selected Rows\u2026"), selected, export_rows(true));
    add(QStringLiteral("Export All Rows\u2026"), rows > 0, export_rows(false));
    menu->addSeparator();
    // Needs both a selection and an idle clipboard, whereas clearing depends on the row total and
    // not on the selection.
    add(QStringLiteral("Delete Selected Rows"), selected && !locked, [this]() { delete_selected_rows(); });
    add(QStringLiteral("Clear Clipboard"), rows > 0 && !locked, [this]() { clear(); });
    run_chosen(menu->exec(table->viewport()->mapToGlobal(position)), effects);
}
