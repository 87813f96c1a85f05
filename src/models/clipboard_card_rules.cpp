/*
 * Turns a clipboard model and the answers of the operation queue into plain values: counts, byte
 * estimates, button states and finished texts. Readings of the model first try a cast to the paged
 * clipboard model, whose own totals cover rows beyond the shown page; when the cast fails they
 * fall back to the generic item-model interface. The size estimate climbs from a role's text to a
 * cell, a row and then the model, and the text functions take the resulting numbers without seeing
 * a model. Nothing is cached between calls, so a caller has to ask again after the model or the
 * queue changes.
 */
#include "models/clipboard_card_rules.h"

#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "models/clipboard_record.h"
#include "models/clipboard_table_model.h"
#include "models/model_values.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QVariant>

#include <algorithm>

namespace veldran::models {

namespace {

QString grouped(std::int64_t n) { return QString::fromStdString(py::group_thousands(n)); }

const ClipboardTableModel *paged_model(const QAbstractItemModel *model)
{
    // The cast gives null both for a null model and for a model of another class, so callers need
    // one test for the two cases.
    return qobject_cast<const ClipboardTableModel *>(model);
}

std::int64_t counted_bytes(const QVariant &value)
{
    // No text counts as 0 bytes, and otherwise each code point counts as two: "cat" adds 6,
    // whatever its length in UTF-8.
    const std::optional<QString> text = clipboard_counted_text(value);
    return text ? 2 * code_point_count(*text) : 0;
}

// These roles are counted separately, so a cell whose tooltip repeats its display text counts that
// text twice.
constexpr int COUNTED_ROLES[] = {Qt::DisplayRole, FULL_TOKEN_TEXT_ROLE, Qt::ToolTipRole};

}  // namespace

std::int64_t clipboard_row_count(const QAbstractItemModel *model)
{
    if (const ClipboardTableModel *paged = paged_model(model)) {
        return paged->total_row_count();
    }
    return model != nullptr ? model->rowCount() : 0;
}

ClipboardPaging clipboard_paging(const QAbstractItemModel *model)
{
    ClipboardPaging paging;
    if (const ClipboardTableModel *paged = paged_model(model)) {
        // A page count of 0 is raised to 1, which keeps the paging figures the same shape as those
        // of an unpaged model.
        paging.page_count = std::max(1, paged->page_count());
        paging.page_index = paged->page_index();
        const auto [first, end] = paged->page_bounds();
        paging.first = first;
        paging.end = end;
        paging.total = paged->total_row_count();
    }
    return paging;
}

QString clipboard_count_text(std::int64_t rows)
{
    return grouped(rows) + (rows == 1 ? QStringLiteral(" token") : QStringLiteral(" tokens"));
}

QString clipboard_count_tooltip(std::int64_t estimated_bytes)
{
    return QStringLiteral("Approximate Clipboard data size: ") +
           format_clipboard_size(std::max<std::int64_t>(0, estimated_bytes)) +
           QStringLiteral("; this is not current memory use");
}

QString clipboard_page_text(const ClipboardPaging &paging)
{
    if (paging.total == 0) {
        return QString();
    }
    // The index and the first row start at 0 and get 1 added, while the end is exclusive and
    // already equals the last row's number. Index 1 with first 1000 and end 2000 reads "Page 2"
    // and "Results 1,001–2,000".
    return QStringLiteral("Page ") + grouped(paging.page_index + 1) + QStringLiteral(" of ") +
           grouped(paging.page_count) + QStringLiteral("  \u00b7  Results ") + grouped(paging.first + 1) +
           QStringLiteral("\u2013") + grouped(paging.end) + QStringLiteral(" of ") + grouped(paging.total);
}

QString format_clipboard_size(std::optional<std::int64_t> byte_count)
{
    // The unit is chosen from the whole byte count before rounding: 1023 stays "1023 bytes", 1536
    // becomes 1536 / 1024 = "1.5 KB", and 1610612736 becomes "1.50 GB", the only unit with two
    // decimals.
    const std::int64_t size = std::max<std::int64_t>(0, byte_count.value_or(0));
    const auto fixed = [size](double unit, int decimals) {
        return QString::fromStdString(py::format_fixed(static_cast<double>(size) / unit, decimals));
    };
    if (size < 1024) {
        return QString::number(size) + QStringLiteral(" bytes");
    }
    if (size < 1048576) {
        return fixed(1024.0, 1) + QStringLiteral(" KB");
    }
    if (size < 1073741824) {
        return fixed(1048576.0, 1) + QStringLiteral(" MB");
    }
    return fixed(1073741824.0, 2) + QStringLiteral(" GB");
}

ClipboardSizeLabel clipboard_size_label(std::int64_t estimated_bytes)
{
    const std::int64_t estimated = std::max<std::int64_t>(0, estimated_bytes);
    ClipboardSizeLabel label;
    label.visible = estimated >= 1048576;
    if (label.visible) {
        label.text = QStringLiteral("Estimated Clipboard size: ") + format_clipboard_size(estimated);
    }
    return label;
}

QString clipboard_size_label_tooltip()
{
    return QStringLiteral("Approximate size of the data stored in the Clipboard; this is not current memory use");
}

ClipboardQueueState clipboard_queue_state(const HeavyOperationQuery &is_queued, const HeavyOperationQuery &is_active)
{
    static const QString export_key = QStringLiteral("clipboard_export");
    static const QString add_key = QStringLiteral("clipboard_add");
    ClipboardQueueState state;
    // Both callbacks are called without a test, so each must hold a function; an empty
    // std::function would throw here.
    state.export_queued = is_queued(export_key);
    state.export_active = is_active(export_key);
    state.add_queued = is_queued(add_key);
    state.add_active = is_active(add_key);
    return state;
}

ClipboardActionStates clipboard_action_states(std::int64_t rows, const ClipboardQueueState &queue)
{
    // Any of the four flags blocks Clear, even an addition that is only waiting, so rows are not
    // cleared from the card while an export or addition is pending.
    const bool busy = queue.export_queued || queue.export_active || queue.add_queued || queue.add_active;
    ClipboardActionStates states;
    // Queued is tested before active, so when both flags are set the button offers the withdrawal
    // and stays enabled.
    if (queue.export_queued) {
        states.export_text = QStringLiteral("Cancel queued");
    } else if (queue.export_active) {
        states.export_text = QStringLiteral("Exporting\u2026");
    } else {
        states.export_text = QStringLiteral("Export");
    }
    // A queued export stays clickable with no rows: the click withdraws it.
    states.export_enabled = queue.export_queued || (rows > 0 && !queue.export_active);
    states.clear_enabled = rows > 0 && !busy;
    return states;
}

std::optional<QString> clipboard_counted_text(const QVariant &value)
{
    // An invalid or null value must leave here, before the conversion, or it would be turned into
    // text and add bytes to the estimate.
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    if (value.type() == QVariant::String && value.toString().isEmpty()) {
        return std::nullopt;
    }
    return py_str(value);
}

std::int64_t estimated_clipboard_items_bytes(const QList<const QStandardItem *> &items)
{
    // The overhead belongs to the row, not to its cells, so it is added once and even a row
    // without items costs that much.
    std::int64_t total = CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES;
    for (const QStandardItem *item : items) {
        if (item == nullptr) {
            continue;
        }
        for (const int role : COUNTED_ROLES) {
            total += counted_bytes(item->data(role));
        }
    }
    return total;
}

std::int64_t estimated_clipboard_row_bytes(QAbstractItemModel *model, std::int64_t row)
{
    if (auto *paged = qobject_cast<ClipboardTableModel *>(model)) {
        // The stored estimate is returned as it is, without reading cells, and a row that has no
        // record gives 0 rather than the bare overhead.
        const StoredClipboardRow *stored = paged->_record_at(row);
        return stored != nullptr ? stored->record.estimated_bytes : 0;
    }
    if (model == nullptr || row < 0 || row >= model->rowCount()) {
        return 0;
    }
    // The bounds test above has already placed the row below an int row count, so the narrowing
    // loses nothing.
    const int view_row = static_cast<int>(row);
    if (auto *standard = qobject_cast<QStandardItemModel *>(model)) {
        QList<const QStandardItem *> items;
        for (int column = 0; column < standard->columnCount(); ++column) {
            // A position without an item comes back as null and is skipped by the item estimate;
            // the list keeps it only as a placeholder.
            items << standard->item(view_row, column);
        }
        return estimated_clipboard_items_bytes(items);
    }
    std::int64_t total = CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex cell = model->index(view_row, column);
        for (const int role : COUNTED_ROLES) {
            total += counted_bytes(cell.data(role));
        }
    }
    return total;
}

std::int64_t estimated_clipboard_bytes(QAbstractItemModel *model)
{
    // This shortcut matters for correctness as well as cost: the loop below runs over rowCount,
    // whereas the paged model's total covers the whole clipboard.
    if (const ClipboardTableModel *paged = paged_model(model)) {
        return paged->estimated_bytes();
    }
    std::int64_t total = 0;
    const int rows = model != nullptr ? model->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        total += estimated_clipboard_row_bytes(model, row);
    }
    return total;
}

bool clipboard_capacity_exceeded(std::int64_t rows, std::int64_t estimated_bytes)
{
    // Either limit alone is enough, so a few very large rows trigger the warning just as many
    // small ones do.
    return rows >= CLIPBOARD_WARNING_ROW_LIMIT || estimated_bytes >= CLIPBOARD_WARNING_BYTES;
}

QString clipboard_capacity_statement(std::int64_t rows, std::int64_t estimated_bytes)
{
    return QStringLiteral("The VELDRAN Clipboard contains ") + grouped(rows) +
           QStringLiteral(" results and has an estimated data size of ") + format_clipboard_size(estimated_bytes) +
           QStringLiteral(".");
}

QString clipboard_capacity_information()
{
    return QStringLiteral(
        "A very large Clipboard can increase temporary storage, export time, and project-file size on macOS and "
        "Windows. Saved Clipboards are loaded page by page rather than held entirely in memory. You can export it "
        "now; VELDRAN will clear it only after the CSV has been saved successfully.");
}

}  // namespace veldran::models
