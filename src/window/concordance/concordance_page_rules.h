#pragma once

// The concordance page's rules that need no widget: the phrase test, the pattern a query
// becomes, the result column layouts and their stored form, the pager, order, selection
// and context texts, and where the query's clear button and the context popover go. Pure
// functions, so the tests can give them any width, count or screen.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <Qt>

#include <array>
#include <cstdint>
#include <optional>

class QFontMetrics;

namespace veldran::window {

// ---- Query --------------------------------------------------------------------------------

// A query is a phrase when its text, stripped, still holds whitespace (str.isspace rules:
// a tab, a no-break space or U+001F between two words counts).
bool query_is_phrase(const QString &text);

// The match combo's entries: the label and its tooltip, in order.
struct MatchChoice {
    QString label;
    QString tooltip;
};
inline const QString BETWEEN_MARKERS_LABEL = QStringLiteral("Between markers");
const std::array<MatchChoice, 5> &single_word_match_choices();
const std::array<MatchChoice, 3> &phrase_match_choices();
QStringList match_choice_labels(bool phrase);

// The pattern of `token` for the first checked radio: equals, starts with, ends with,
// or anything else (contains). Any apostrophe form matches all four forms.
enum class PatternRadio { equals, starts_with, ends_with, anywhere };
QString concordance_search_pattern(const QString &token, PatternRadio radio, bool case_sensitive);

// The classic header's groups share one height.
inline constexpr int CONTEXT_HEADER_GROUP_HEIGHT = 208;

// The clear button's top-left inside a query field of `field`: 6 px in from the right,
// centred vertically, never negative.
QPoint query_clear_button_position(const QSize &field, const QSize &button);

// ---- Result columns ---------------------------------------------------------------------------

inline constexpr int CONCORDANCE_COLUMN_COUNT = 7;
using ColumnWidths = std::array<int, CONCORDANCE_COLUMN_COUNT>;
using ColumnProportions = std::array<double, CONCORDANCE_COLUMN_COUNT>;

inline constexpr ColumnWidths CONCORDANCE_COLUMN_MINIMUMS{70, 120, 80, 120, 90, 45, 38};
// The columns that give up width first when a scaled layout is too wide.
inline constexpr std::array<int, CONCORDANCE_COLUMN_COUNT> CONCORDANCE_COLUMN_ADJUSTMENT_ORDER{3, 1, 4, 2, 0, 5, 6};

// Fixed widths for speaker, token, source, line and check; the two context columns share
// what is left, at least 140 px each, the odd pixel on the right. Below 850 px the columns
// give way in adjustment order down to the minimums, so that the check column stays in view.
ColumnWidths concordance_default_column_widths(int available_width);
// Remembered proportions scaled to the width (half-even rounding), raised to the
// minimums; a surplus goes to the right context, an excess is taken back in adjustment
// order down to the minimums.
ColumnWidths scaled_concordance_column_widths(const ColumnProportions &proportions, int available_width);
// The stored text as proportions summing to 1; none for anything but seven finite,
// positive numbers (or strings holding them) in a JSON array.
std::optional<ColumnProportions> parse_concordance_column_proportions(const QString &stored);
// Compact JSON, each proportion in its shortest round-trip form.
QString format_concordance_column_proportions(const ColumnProportions &proportions);
// Each section (at least 1 px) over their sum.
ColumnProportions proportions_of_column_sizes(const ColumnWidths &sizes);

// ---- Texts ----------------------------------------------------------------------------------

// Decimal digits with a comma between groups of three, whatever the locale.
QString grouped_number(std::int64_t value);
// "Page 3 of 3  ·  Results 2,001–2,345 of 2,345": page index from 0, the page's start
// (inclusive) and end (exclusive).
QString concordance_pager_text(std::int64_t page_index, std::int64_t page_count, std::int64_t start, std::int64_t end,
                               std::int64_t total);
// "Order: " + heading + " " + the direction word ("A–Z"/"Z–A", "Low–High"/"High–Low"
// for "Line").
QString concordance_order_label(const QString &heading, Qt::SortOrder order);
// Width of the restore button and of the sorted order label, from font metrics.
int restore_order_width(const QFontMetrics &button_metrics);
int order_label_width(const QFontMetrics &label_metrics);
// "Context · 80 characters/side"; "word"/"character" for exactly 1.
QString context_width_button_text(bool words, int value);

// What the results actions bar shows for one state of the results and the queue.
struct ResultsActionsInput {
    bool has_model = false;
    bool has_check_column = false;
    std::int64_t total_count = 0;
    std::int64_t checked_count = 0;
    std::int64_t page_count = 1;
    std::int64_t page_size = 0;
    std::int64_t page_checked = 0;
    bool clipboard_add_queued = false;
    bool clipboard_locked = false;
};
struct ResultsActionsState {
    QString select_text;
    bool select_chevron = false;
    bool select_enabled = false;
    QString select_page_text;
    QString select_all_text;
    bool select_page_enabled = false;
    bool select_all_enabled = false;
    bool deselect_page_enabled = false;
    bool deselect_all_enabled = false;
    QString add_text;
    bool add_enabled = false;
    bool export_enabled = false;
    bool export_selected_enabled = false;
    bool export_full_enabled = false;
    bool clear_enabled = false;
    QString selection_label;
};
ResultsActionsState results_actions_state(const ResultsActionsInput &input);

// ---- Context popover ------------------------------------------------------------------------

// Where a popover of `size` opens under a button whose bottom-left anchor (4 px below the
// button) is `below_anchor`: kept inside `area` horizontally; above the button (its top at
// `button_top_global` less 4) when it would pass the area's bottom; never above the area.
QPoint context_popover_position(const QSize &size, const QPoint &below_anchor, int button_top_global,
                                const QRect &area);

}  // namespace veldran::window
