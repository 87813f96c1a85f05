/*
 * Finds original order numbers by testing which container holds the rows and taking the shortest
 * route for it: the stored field, the position itself, or the base row that a view's order names.
 * The full pass makes that choice once for the whole container where it can, and otherwise asks
 * the single lookup for each position. A container of another type falls back to fetching the row.
 */
#include "models/concordance_row_access.h"

namespace veldran::models {

using concordance::ConcordanceIndexedRows;
using concordance::ConcordanceLazyRows;
using concordance::ConcordanceRowList;
using concordance::ConcordanceRowSequence;

int64_t original_order_at(const ConcordanceRowSequence &rows, size_t position)
{
    if (const auto *list = dynamic_cast<const ConcordanceRowList *>(&rows)) {
        return list->rows()[position].original_order;
    }
    if (dynamic_cast<const ConcordanceLazyRows *>(&rows) != nullptr) {
        return static_cast<int64_t>(position);
    }
    if (const auto *view = dynamic_cast<const ConcordanceIndexedRows *>(&rows)) {
        const int64_t base_position = view->row_order.item(position);
        const size_t base_size = view->base_rows->size();
        // A view reads its base as a Python sequence does: a negative place counts from the end.
        const int64_t resolved = base_position < 0 ? base_position + static_cast<int64_t>(base_size) : base_position;
        // The recursion also serves a view over another view. With 10 base rows, an order entry of
        // -1 becomes 9, and row 9 of the base gives the number.
        return original_order_at(*view->base_rows, static_cast<size_t>(resolved));
    }
    return rows.item(position).original_order;
}

void for_each_original_order(const ConcordanceRowSequence &rows, const std::function<void(size_t, int64_t)> &f)
{
    if (const auto *list = dynamic_cast<const ConcordanceRowList *>(&rows)) {
        const auto &items = list->rows();
        for (size_t position = 0; position < items.size(); ++position) {
            f(position, items[position].original_order);
        }
        return;
    }
    if (dynamic_cast<const ConcordanceLazyRows *>(&rows) != nullptr) {
        const size_t n = rows.size();
        for (size_t position = 0; position < n; ++position) {
            f(position, static_cast<int64_t>(position));
        }
        return;
    }
    if (const auto *view = dynamic_cast<const ConcordanceIndexedRows *>(&rows)) {
        if (lazy_base(rows) != nullptr) {
            // Over the lazy container a base position is the original order number.
            size_t position = 0;
            // An order kept as ranges is walked in one go instead of looked up by position; the
            // visitor receives only base positions, so the view position is counted here.
            if (const auto *ranges = view->row_order.ranges()) {
                (*ranges)->for_each([&](int64_t base_position) {
                    f(position++, base_position);
                    return true;
                });
                return;
            }
            const size_t n = view->row_order.size();
            for (; position < n; ++position) {
                f(position, view->row_order.item(position));
            }
            return;
        }
    }
    // Left for a view over a plain list or over another view, and for other container types.
    const size_t n = rows.size();
    for (size_t position = 0; position < n; ++position) {
        f(position, original_order_at(rows, position));
    }
}

const ConcordanceLazyRows *lazy_base(const ConcordanceRowSequence &rows)
{
    if (const auto *lazy = dynamic_cast<const ConcordanceLazyRows *>(&rows)) {
        return lazy;
    }
    if (const auto *view = dynamic_cast<const ConcordanceIndexedRows *>(&rows)) {
        // Looks through one view only: a view over a second view gives null even with a lazy
        // container beneath it, and the full pass then goes position by position.
        return view->base_rows ? dynamic_cast<const ConcordanceLazyRows *>(view->base_rows.get()) : nullptr;
    }
    return nullptr;
}

}  // namespace veldran::models
