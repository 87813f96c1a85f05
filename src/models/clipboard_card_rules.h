#pragma once

// What the clipboard card shows, worked out from a clipboard model and the heavy-operation
// queue alone: the row count and its texts, the paging figures and page label, the size
// estimate and its texts, the Export and Clear states and the capacity rule. Every reading
// takes any item model: the store-backed clipboard model is paged and carries its own
// running estimate, any other model is one page whose rows are estimated cell by cell.
// Nothing here reads the clipboard store.

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QStandardItem;
class QVariant;

namespace veldran::models {

// Rows on every page: the paged model's total, any other model's rowCount, 0 for none.
std::int64_t clipboard_row_count(const QAbstractItemModel *model);

// A model that is not paged counts as one page with empty bounds and a total of 0.
struct ClipboardPaging {
    int page_count = 1;
    int page_index = 0;
    std::int64_t first = 0;  // the shown page's first row, clipboard-wide
    std::int64_t end = 0;    // exclusive
    std::int64_t total = 0;
};
ClipboardPaging clipboard_paging(const QAbstractItemModel *model);

// "0 tokens", "1 token", "12,345 tokens", grouped whatever the locale.
QString clipboard_count_text(std::int64_t rows);
QString clipboard_count_tooltip(std::int64_t estimated_bytes);
// "Page 2 of 3  ·  Results 1,001–2,000 of 2,500"; empty with a total of 0.
QString clipboard_page_text(const ClipboardPaging &paging);

// Bytes, KB, MB or GB with '.' decimals and no grouping; absent and negative counts are 0.
QString format_clipboard_size(std::optional<std::int64_t> byte_count);

// The size label: shown with its text from 1 MiB on, hidden and empty below.
struct ClipboardSizeLabel {
    bool visible = false;
    QString text;
};
ClipboardSizeLabel clipboard_size_label(std::int64_t estimated_bytes);
QString clipboard_size_label_tooltip();

// The four questions the card asks the queue, in the order it asks them.
struct ClipboardQueueState {
    bool export_queued = false;
    bool export_active = false;
    bool add_queued = false;
    bool add_active = false;
};
using HeavyOperationQuery = std::function<bool(const QString &key)>;
ClipboardQueueState clipboard_queue_state(const HeavyOperationQuery &is_queued, const HeavyOperationQuery &is_active);

struct ClipboardActionStates {
    QString export_text;
    bool export_enabled = false;
    bool clear_enabled = false;
};
ClipboardActionStates clipboard_action_states(std::int64_t rows, const ClipboardQueueState &queue);

// Python's str() of a cell value as the estimate counts it: none for no value and for the
// empty text.
std::optional<QString> clipboard_counted_text(const QVariant &value);
// The row overhead plus two bytes per code point of each item's display text, full-token
// text and tooltip; an absent item adds nothing.
std::int64_t estimated_clipboard_items_bytes(const QList<const QStandardItem *> &items);
// One row, clipboard-wide for the paged model (its stored estimate, 0 outside the
// collection), else a row of the model read cell by cell as above.
std::int64_t estimated_clipboard_row_bytes(QAbstractItemModel *model, std::int64_t row);
// Every row: the paged model's running total, else the sum over its rows.
std::int64_t estimated_clipboard_bytes(QAbstractItemModel *model);

// At or above either limit, the estimate taken as it is.
bool clipboard_capacity_exceeded(std::int64_t rows, std::int64_t estimated_bytes);
QString clipboard_capacity_statement(std::int64_t rows, std::int64_t estimated_bytes);
QString clipboard_capacity_information();

}  // namespace veldran::models
