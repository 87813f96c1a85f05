#pragma once

// What the sidebar lists' filter fields and order rows decide, apart from any widget: the
// filter's query and match, the order modes with their names and cycles, the sort keys and
// the stable sorts. The window feeds them what its list items hold.

#include "base/natural_sort_key.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldran::sidebar {

// ---- Filter ---------------------------------------------------------------------------------

// The query of a field's text: fully case-folded first, then stripped of white space at
// both ends, in that order.
std::u32string filter_query(const QString &field_text);
// Whether an item stays shown: an empty query shows everything, else the query must be one
// contiguous run inside the item's case-folded (never stripped) text.
bool filter_shows(const std::u32string &query, const QString &item_text);

// ---- Order modes ----------------------------------------------------------------------------

// The three lists that carry an order row; any other list is `other`.
enum class SidebarList { files, speakers, words, other };

// The keys are what the window stores and other features read; they are parsed here once.
enum class SidebarOrder { original, az, za, last_added, frequency_desc, frequency_asc };
std::optional<SidebarOrder> parse_order(const QString &mode);
QString order_key(SidebarOrder order);

// The modes a list accepts.
bool list_offers(SidebarList list, const QString &mode);
// The list's starting mode and its cycle as (mode, next mode) pairs in cycle order.
QString default_mode(SidebarList list);
std::vector<std::pair<QString, QString>> mode_cycle(SidebarList list);
// The next mode of a cycle; "az" when the cycle has no entry for `mode`.
QString next_mode(const std::vector<std::pair<QString, QString>> &cycle, const QString &mode);
// The name the order label shows after "Order: "; an unknown key shows as itself.
QString order_label(SidebarList list, const QString &mode);

// ---- Sort keys and stable sorts ------------------------------------------------------------

// The frequency order of a words list item: readable frequencies first (highest or lowest
// first as asked), then ascending natural text; unreadable ones last, by natural text.
struct FrequencySortKey {
    bool missing = true;
    std::int64_t frequency = 0;
    bool descending = false;
    NaturalSortKey text;
};
bool operator<(const FrequencySortKey &a, const FrequencySortKey &b);
// The key of an item's frequency value (its text with every "," removed, read as Python's
// int()) and its text.
FrequencySortKey frequency_sort_key(const QVariant &frequency, const QString &text, bool descending);

// What one list item offers the sorts.
struct SortEntry {
    QString text;
    QVariant original_index;  // SIDEBAR_ORIGINAL_ORDER_ROLE
    QVariant frequency;       // WORD_LIST_FREQUENCY_ROLE
};
// The positions of `entries` in the order of `order`, by a stable sort: equal keys keep
// their present order in the descending modes too.
std::vector<int> sorted_positions(const std::vector<SortEntry> &entries, SidebarOrder order);

// The word list table's column and direction that serve a words list mode; a mode without
// one of its own is served as "az".
std::pair<int, Qt::SortOrder> word_list_sort_for_mode(const QString &mode);

}  // namespace veldran::sidebar
