/*
 * Holds the rules behind filtering and ordering the sidebar lists, working on texts and values and
 * touching no widget. A filter text is folded once into a query, and each row's text is then
 * tested against it. An order travels as a string key: `cycle_keys` fixes which keys a list kind
 * offers and in what sequence, and the default, the offer check and the cycle all derive from it.
 * `sorted_positions` takes the parsed order, builds one sort key per row and returns a permutation
 * for the caller to apply to its own items.
 */
#include "window/corpus/sidebar_rules.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "models/model_values.h"

#include <algorithm>
#include <numeric>

namespace veldran::sidebar {

// Stripping the ends makes a field of nothing but spaces an empty query, which shows every row;
// spaces inside the text still count, so "  New York " becomes "new york".
std::u32string filter_query(const QString &field_text)
{
    const std::u32string folded = unicode::casefold(code_points_of(field_text));
    return std::u32string(py::strip(std::u32string_view(folded)));
}

// A substring test on folded text. Only the row's text is folded here, so the query must already
// have come through `filter_query`.
bool filter_shows(const std::u32string &query, const QString &item_text)
{
    // An empty query would be found in any text anyway; returning early saves folding the row.
    if (query.empty()) {
        return true;
    }
    return unicode::casefold(code_points_of(item_text)).find(query) != std::u32string::npos;
}

namespace {

struct OrderName {
    SidebarOrder order;
    const char *key;
    const char16_t *label;
};

// Keys are read as Latin-1 in both directions, so they must stay within it; labels are UTF-16 and
// can hold the dash.
const OrderName order_names[] = {
    {SidebarOrder::original, "original", u"Import order"},
    {SidebarOrder::az, "az", u"A\u2013Z"},
    {SidebarOrder::za, "za", u"Z\u2013A"},
    {SidebarOrder::last_added, "last_added", u"Last added"},
    {SidebarOrder::frequency_desc, "frequency_desc", u"Most frequent"},
    {SidebarOrder::frequency_asc, "frequency_asc", u"Least frequent"},
};

// The first key is the list's default and the rest follow in click order. No list may be empty:
// `default_mode` takes the front and `mode_cycle` divides by the size.
std::vector<QString> cycle_keys(SidebarList list)
{
    switch (list) {
    case SidebarList::files:
        return {QStringLiteral("original"), QStringLiteral("az"), QStringLiteral("za"), QStringLiteral("last_added")};
    case SidebarList::words:
        return {QStringLiteral("az"), QStringLiteral("za"), QStringLiteral("frequency_desc"),
                QStringLiteral("frequency_asc")};
    case SidebarList::speakers:
    case SidebarList::other:
        break;
    }
    return {QStringLiteral("original"), QStringLiteral("az"), QStringLiteral("za")};
}

}  // namespace

std::optional<SidebarOrder> parse_order(const QString &mode)
{
    for (const OrderName &name : order_names) {
        if (mode == QLatin1String(name.key)) {
            return name.order;
        }
    }
    return std::nullopt;
}

QString order_key(SidebarOrder order)
{
    for (const OrderName &name : order_names) {
        if (name.order == order) {
            return QString::fromLatin1(name.key);
        }
    }
    return QString();
}

bool list_offers(SidebarList list, const QString &mode)
{
    const std::vector<QString> offered = cycle_keys(list);
    return std::find(offered.begin(), offered.end(), mode) != offered.end();
}

QString default_mode(SidebarList list) { return cycle_keys(list).front(); }

std::vector<std::pair<QString, QString>> mode_cycle(SidebarList list)
{
    const std::vector<QString> keys = cycle_keys(list);
    std::vector<std::pair<QString, QString>> cycle;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The remainder leads the last key back to the first: with four keys, i = 3 pairs
        // "last_added" with keys[0], "original".
        cycle.emplace_back(keys[i], keys[(i + 1) % keys.size()]);
    }
    return cycle;
}

QString next_mode(const std::vector<std::pair<QString, QString>> &cycle, const QString &mode)
{
    for (const auto &[from, to] : cycle) {
        if (from == mode) {
            return to;
        }
    }
    // Reached for an empty cycle or a mode outside it; "az" is a key that every list kind offers.
    return QStringLiteral("az");
}

QString order_label(SidebarList list, const QString &mode)
{
    const std::optional<SidebarOrder> order = parse_order(mode);
    if (!order) {
        return mode;
    }
    if (*order == SidebarOrder::original && list == SidebarList::speakers) {
        return QStringLiteral("First appearance");
    }
    for (const OrderName &name : order_names) {
        if (name.order == *order) {
            return QString::fromUtf16(name.label);
        }
    }
    return mode;
}

// Rows without a count come last in both directions, and equal counts go by ascending text. Only
// a's direction is read, so all keys of one sort must share it.
bool operator<(const FrequencySortKey &a, const FrequencySortKey &b)
{
    if (a.missing != b.missing) {
        return !a.missing;
    }
    if (a.frequency != b.frequency) {
        // Comparing in the other direction rather than negating keeps the extreme values exact.
        return a.descending ? b.frequency < a.frequency : a.frequency < b.frequency;
    }
    return a.text < b.text;
}

FrequencySortKey frequency_sort_key(const QVariant &frequency, const QString &text, bool descending)
{
    FrequencySortKey key;
    key.descending = descending;
    key.text = natural_text_sort_key(text);
    if (frequency.isValid() && !frequency.isNull()) {
        QString digits = models::py_str(frequency);
        // Grouping commas go before parsing, so "1,234" counts as 1234. Text that still does not
        // parse leaves the key marked missing.
        digits.remove(QLatin1Char(','));
        if (const std::optional<std::int64_t> value = models::py_int_of_text(digits)) {
            key.missing = false;
            key.frequency = *value;
        }
    }
    return key;
}

namespace {

// Positions ordered by their keys; a descending sort compares the other way round, so
// equal keys keep their present order either way.
template <class Key>
void stable_sort_by(std::vector<int> &positions, const std::vector<Key> &keys, bool descending)
{
    std::stable_sort(positions.begin(), positions.end(), [&keys, descending](int a, int b) {
        const Key &x = keys[static_cast<size_t>(a)];
        const Key &y = keys[static_cast<size_t>(b)];
        // Swapping the operands keeps ties stable: keys 3, 1, 3 sorted descending give positions
        // 0, 2, 1, where reversing an ascending result would give 2, 0, 1.
        return descending ? y < x : x < y;
    });
}

}  // namespace

// Each element is the present row that belongs at that place: texts "b", "c", "a" under `az` give
// {2, 0, 1}.
std::vector<int> sorted_positions(const std::vector<SortEntry> &entries, SidebarOrder order)
{
    std::vector<int> positions(entries.size());
    std::iota(positions.begin(), positions.end(), 0);
    switch (order) {
    case SidebarOrder::original:
    case SidebarOrder::last_added: {
        std::vector<std::int64_t> keys;
        for (const SortEntry &entry : entries) {
            // A row whose number cannot be read sorts as 0, level with the first numbered row.
            keys.push_back(models::py_int(entry.original_index).value_or(0));
        }
        stable_sort_by(positions, keys, order == SidebarOrder::last_added);
        break;
    }
    case SidebarOrder::az:
    case SidebarOrder::za: {
        std::vector<NaturalSortKey> keys;
        for (const SortEntry &entry : entries) {
            keys.push_back(natural_text_sort_key(entry.text));
        }
        stable_sort_by(positions, keys, order == SidebarOrder::za);
        break;
    }
    case SidebarOrder::frequency_desc:
    case SidebarOrder::frequency_asc: {
        // The key holds its own direction for the frequency and stays ascending by text.
        std::vector<FrequencySortKey> keys;
        for (const SortEntry &entry : entries) {
            keys.push_back(frequency_sort_key(entry.frequency, entry.text, order == SidebarOrder::frequency_desc));
        }
        // Passing true here would reverse the whole key, bringing rows without a count to the top
        // and turning the text order round.
        stable_sort_by(positions, keys, false);
        break;
    }
    }
    return positions;
}

// The first value is 1 for the frequency orders and 0 otherwise. An unknown mode is taken as `az`.
std::pair<int, Qt::SortOrder> word_list_sort_for_mode(const QString &mode)
{
    switch (parse_order(mode).value_or(SidebarOrder::az)) {
    case SidebarOrder::za:
        return {0, Qt::DescendingOrder};
    case SidebarOrder::frequency_desc:
        return {1, Qt::DescendingOrder};
    case SidebarOrder::frequency_asc:
        return {1, Qt::AscendingOrder};
    case SidebarOrder::original:
    case SidebarOrder::az:
    case SidebarOrder::last_added:
        break;
    }
    return {0, Qt::AscendingOrder};
}

}  // namespace veldran::sidebar
