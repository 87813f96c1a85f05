/*
 * Turns query text, column widths, counts and screen geometry into the patterns, layouts and texts
 * that the concordance page shows. A query is stripped, split at whitespace, escaped part by part
 * and then framed for the chosen kind of match. Column sizes make a round trip: they become
 * proportions, are written as JSON, and are later parsed, normalised and scaled to the width of
 * the day. Both layout functions finish with the same narrowing step, so default and remembered
 * columns give up space in the same order. Nothing is kept between calls except constant tables
 * and strings.
 */
#include "window/concordance/concordance_page_rules.h"

#include "base/python_json.h"
#include "base/python_number.h"
#include "base/python_text.h"

#include <algorithm>
#include <cmath>

namespace veldran::window {

// Stripping comes first so that a space typed after a single word does not make it a phrase:
// "house " is a word, "house key" a phrase.
bool query_is_phrase(const QString &text)
{
    const QString stripped = py::strip(text);
    // Whole code points are tested, so a character stored as a surrogate pair is judged once and
    // not as two halves.
    const QVector<uint> code_points = stripped.toUcs4();
    return std::any_of(code_points.begin(), code_points.end(),
                       [](uint c) { return py::is_space(static_cast<char32_t>(c)); });
}

const std::array<MatchChoice, 5> &single_word_match_choices()
{
    static const std::array<MatchChoice, 5> choices{{
        {QStringLiteral("Exact word"), QStringLiteral("Match only the complete word")},
        {QStringLiteral("Begins with"), QStringLiteral("Match words beginning with the search text")},
        {QStringLiteral("Ends with"), QStringLiteral("Match words ending with the search text")},
        {QStringLiteral("Contains"), QStringLiteral("Match words containing the search text anywhere")},
        {BETWEEN_MARKERS_LABEL, QStringLiteral("Return the complete passage between two literal markers")},
    }};
    return choices;
}

const std::array<MatchChoice, 3> &phrase_match_choices()
{
    static const std::array<MatchChoice, 3> choices{{
        {QStringLiteral("Exact phrase"), QStringLiteral("Match the complete phrase in this exact order")},
        {QStringLiteral("Partial last word"),
         QStringLiteral("Match the beginning of the final word when it is incomplete")},
        {BETWEEN_MARKERS_LABEL, QStringLiteral("Return the complete passage between two literal markers")},
    }};
    return choices;
}

// The two tables are arrays of different lengths and so of different types, which is why each has
// its own loop.
QStringList match_choice_labels(bool phrase)
{
    QStringList labels;
    if (phrase) {
        for (const MatchChoice &choice : phrase_match_choices()) {
            labels.append(choice.label);
        }
    } else {
        for (const MatchChoice &choice : single_word_match_choices()) {
            labels.append(choice.label);
        }
    }
    return labels;
}

namespace {

// Has to list the same four characters as is_apostrophe. One added only there would be replaced by
// a class that does not match it.
const QString APOSTROPHE_CLASS = QStringLiteral("['\u2019\u2018\u02bc]");

bool is_apostrophe(QChar c)
{
    return c == QChar(0x0027) || c == QChar(0x2019) || c == QChar(0x2018) || c == QChar(0x02bc);
}

// The same set that Python's re.escape covers. The whitespace in it does not come up here, because
// the parts were split at whitespace.
bool needs_escape(QChar c)
{
    static const QString special = QStringLiteral("()[]{}?*+-|^$\\.&~# \t\n\r\v\f");
    return special.contains(c);
}

// One whitespace-free part: any apostrophe form matches all four, the rest literally.
QString escape_part(const QString &part)
{
    QString escaped;
    // For example, "rock'n." keeps its letters, gets the class in place of the apostrophe and ends
    // in "\.", so the full stop matches only itself.
    for (const QChar c : part) {
        if (is_apostrophe(c)) {
            escaped += APOSTROPHE_CLASS;
        } else {
            if (needs_escape(c)) {
                escaped += QLatin1Char('\\');
            }
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// "New  York" with starts_with becomes \bNew\s+York\w*\b. A blank token leaves only the frame,
// \b\b for equals, which matches the empty text at every word boundary, so callers need a query
// with text in it.
QString concordance_search_pattern(const QString &token, PatternRadio radio, bool case_sensitive)
{
    QStringList escaped_parts;
    for (const QString &part : veldran::py::split_whitespace(veldran::py::strip(token))) {
        escaped_parts << escape_part(part);
    }
    // Any run of whitespace in the text, line breaks included, can stand between two words of the
    // phrase, however the query was spaced.
    const QString escaped = escaped_parts.join(QStringLiteral("\\s+"));
    QString pattern;
    switch (radio) {
    case PatternRadio::equals:
        pattern = QStringLiteral("\\b") + escaped + QStringLiteral("\\b");
        break;
    case PatternRadio::starts_with:
        pattern = QStringLiteral("\\b") + escaped + QStringLiteral("\\w*\\b");
        break;
    case PatternRadio::ends_with:
        pattern = QStringLiteral("\\b\\w*") + escaped + QStringLiteral("\\b");
        break;
    case PatternRadio::anywhere:
        // The \w* on both sides takes in the rest of the word, so a search for "art" returns
        // "party" and not just its three middle letters.
        pattern = QStringLiteral("\\b\\w*") + escaped + QStringLiteral("\\w*\\b");
        break;
    }
    // The group switches case folding off inside itself, even when the whole expression is
    // compiled to ignore case. In the other case the pattern carries no flag, and ignoring case is
    // left to whoever compiles it.
    if (case_sensitive) {
        pattern = QStringLiteral("(?-i:") + pattern + QLatin1Char(')');
    }
    return pattern;
}

QPoint query_clear_button_position(const QSize &field, const QSize &button)
{
    const int x = std::max(0, field.width() - button.width() - 6);
    // An odd leftover pixel goes below the button: a field 33 high with a button 20 high gives 6.
    // A button taller than its field starts at 0.
    const int y = std::max(0, static_cast<int>(std::floor((field.height() - button.height()) / 2.0)));
    return {x, y};
}

// ---- Result columns ---------------------------------------------------------------------------

namespace {

// Narrows the columns, in the order they give up width, towards their least widths until
// they fit `available`: a row wider than its view puts the check column out of sight.
void give_way(ColumnWidths &widths, long long available)
{
    // Starting from minus the available width and adding every column leaves the excess; zero or
    // less means that the row already fits. The wide type keeps the sum from overflowing.
    long long remaining = -available;
    for (const int width : widths) {
        remaining += width;
    }
    for (const int column : CONCORDANCE_COLUMN_ADJUSTMENT_ORDER) {
        if (remaining <= 0) {
            break;
        }
        // A column already below its minimum counts as having nothing to give, so it is neither
        // narrowed nor widened. The minimums add up to 563, and in a narrower view the excess that
        // is left simply remains.
        const long long reducible = std::max(0, widths[column] - CONCORDANCE_COLUMN_MINIMUMS[column]);
        const long long reduction = std::min(reducible, remaining);
        widths[column] -= static_cast<int>(reduction);
        remaining -= reduction;
    }
}

}  // namespace

ColumnWidths concordance_default_column_widths(int available_width)
{
    // The fixed columns add up to 570, the figure subtracted below; changing one width means
    // changing both.
    ColumnWidths widths{110, 0, 160, 0, 170, 75, 55};
    const int context_space = std::max(280, available_width - 570);
    widths[1] = context_space / 2;
    widths[3] = context_space - widths[1];
    // At 800 the columns start at 850 in all, 50 too many: the right context gives 20, the left
    // context 20 and the source column 10.
    give_way(widths, available_width);
    return widths;
}

ColumnWidths scaled_concordance_column_widths(const ColumnProportions &proportions, int available_width)
{
    const int available = std::max(1, available_width);
    ColumnWidths widths{};
    long long sum = 0;
    for (int column = 0; column < CONCORDANCE_COLUMN_COUNT; ++column) {
        // Proportions that sum to 1 keep the product within the available width, and so within
        // int.
        const auto scaled = static_cast<int>(py::round_half_even(available * proportions[column]));
        // Raising narrow columns can push the total past the view. At 1000, a check column with a
        // share of 0.02 scales to 20 and is raised to 38, and those 18 pixels are taken back
        // below.
        widths[column] = std::max(CONCORDANCE_COLUMN_MINIMUMS[column], scaled);
        sum += widths[column];
    }
    const long long difference = available - sum;
    if (difference > 0) {
        // Rounding can leave the row a few pixels short; the right context takes them so that the
        // row fills the view.
        widths[3] += static_cast<int>(difference);
        return widths;
    }
    give_way(widths, available);
    return widths;
}

namespace {

// A number, or a text holding one. A truth value is neither, though it converts to 1 or 0.
std::optional<double> proportion_entry(const ordered_json &entry)
{
    if (entry.is_number()) {
        return entry.get<double>();
    }
    if (entry.is_string()) {
        bool ok = false;
        // The conversion also accepts texts such as "inf" and "nan"; the caller's finiteness test
        // turns those away.
        const double value = py::strip(QString::fromStdString(entry.get<std::string>())).toDouble(&ok);
        if (ok) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

// One unusable entry rejects the whole text, so a partly read layout is never returned. The stored
// numbers need not sum to 1: 2, 1, 2, 1, 2, 1, 1 add up to 10 and become 0.2, 0.1 and so on.
std::optional<ColumnProportions> parse_concordance_column_proportions(const QString &stored)
{
    ordered_json value;
    try {
        value = py::loads(stored.toStdString());
    } catch (const Error &) {
        return std::nullopt;
    }
    if (!value.is_array() || value.size() != CONCORDANCE_COLUMN_COUNT) {
        return std::nullopt;
    }
    ColumnProportions proportions{};
    double sum = 0.0;
    for (int column = 0; column < CONCORDANCE_COLUMN_COUNT; ++column) {
        const std::optional<double> entry = proportion_entry(value[static_cast<std::size_t>(column)]);
        if (!entry || !std::isfinite(*entry) || *entry <= 0.0) {
            return std::nullopt;
        }
        proportions[column] = *entry;
        sum += *entry;
    }
    // Seven finite numbers can still add up to infinity when they are very large, and dividing by
    // that would turn every share into zero.
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        return std::nullopt;
    }
    for (double &proportion : proportions) {
        proportion /= sum;
    }
    return proportions;
}

QString format_concordance_column_proportions(const ColumnProportions &proportions)
{
    QStringList parts;
    for (const double proportion : proportions) {
        parts.append(QString::fromStdString(py::repr(proportion)));
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

ColumnProportions proportions_of_column_sizes(const ColumnWidths &sizes)
{
    ColumnProportions proportions{};
    double sum = 0.0;
    for (int column = 0; column < CONCORDANCE_COLUMN_COUNT; ++column) {
        // A section of size 0 counts as 1, because a share of zero would make
        // parse_concordance_column_proportions refuse the whole stored layout.
        proportions[column] = std::max(1, sizes[column]);
        sum += proportions[column];
    }
    for (double &proportion : proportions) {
        proportion /= sum;
    }
    return proportions;
}

// ---- Texts ----------------------------------------------------------------------------------

QString grouped_number(std::int64_t value)
{
    return QString::fromStdString(py::group_thousands(static_cast<long long>(value)));
}

QString concordance_pager_text(std::int64_t page_index, std::int64_t page_count, std::int64_t start, std::int64_t end,
                               std::int64_t total)
{
    // Only the page index and the start are raised by one. The end is exclusive, so it already
    // equals the number of the last result shown: start 2000 and end 2345 read as 2,001 to 2,345.
    return QStringLiteral("Page ") + grouped_number(page_index + 1) + QStringLiteral(" of ") +
           grouped_number(page_count) + QStringLiteral("  \u00b7  Results ") + grouped_number(start + 1) +
           QStringLiteral("\u2013") + grouped_number(end) + QStringLiteral(" of ") + grouped_number(total);
}

QString concordance_order_label(const QString &heading, Qt::SortOrder order)
{
    const bool ascending = order != Qt::DescendingOrder;
    QString direction;
    // Compares with the exact heading that sort_by_header passes on; any other heading gets the
    // alphabetical wording.
    if (heading == QStringLiteral("Line")) {
        direction = ascending ? QStringLiteral("Low\u2013High") : QStringLiteral("High\u2013Low");
    } else {
        direction = ascending ? QStringLiteral("A\u2013Z") : QStringLiteral("Z\u2013A");
    }
    return QStringLiteral("Order: ") + heading + QLatin1Char(' ') + direction;
}

int restore_order_width(const QFontMetrics &button_metrics)
{
    // Text up to 130 px wide gets the 154 px floor; text of 150 px gets 174.
    return std::max(154, button_metrics.horizontalAdvance(QStringLiteral("Restore original order")) + 24);
}

// Takes the widest label over all sortable headings, so the width need not change with the sorted
// column. The texts have to stay in step with concordance_order_label and with the headings
// sort_by_header accepts.
int order_label_width(const QFontMetrics &label_metrics)
{
    int widest = 0;
    for (const QString &text :
         {QStringLiteral("Order: Speaker Z\u2013A"), QStringLiteral("Order: Token Z\u2013A"),
          QStringLiteral("Order: Source Z\u2013A"), QStringLiteral("Order: Line High\u2013Low")}) {
        widest = std::max(widest, label_metrics.horizontalAdvance(text));
    }
    return widest;
}

QString context_width_button_text(bool words, int value)
{
    const QString unit = words ? (value == 1 ? QStringLiteral("word") : QStringLiteral("words"))
                               : (value == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
    return QStringLiteral("Context \u00b7 ") + QString::number(value) + QLatin1Char(' ') + unit +
           QStringLiteral("/side");
}

ResultsActionsState results_actions_state(const ResultsActionsInput &input)
{
    ResultsActionsState state;
    const bool has_results = input.total_count > 0;
    // Without the first test, zero checked of zero results would count as all checked and the
    // button would offer to deselect.
    const bool all_checked = has_results && input.checked_count == input.total_count;
    const bool multiple_pages = input.page_count > 1;
    // With several pages the button opens a choice between page and all results, so it reads the
    // same whatever is checked. On a single page its text follows the checks.
    state.select_text = multiple_pages ? QStringLiteral("Select")
                        : all_checked  ? QStringLiteral("Deselect all")
                                       : QStringLiteral("Select all");
    state.select_chevron = multiple_pages;
    state.select_enabled = has_results && input.has_check_column;
    state.select_page_text =
        QStringLiteral("Select current page (") + grouped_number(input.page_size) + QStringLiteral(" rows)");
    state.select_all_text =
        QStringLiteral("Select all results (") + grouped_number(input.total_count) + QStringLiteral(" rows)");
    // page_size has to be the number of rows on the current page: a last page of 345 rows, all
    // checked, turns this off only when page_size is 345.
    state.select_page_enabled = has_results && input.page_checked < input.page_size;
    state.select_all_enabled = has_results && input.checked_count < input.total_count;
    state.deselect_page_enabled = input.page_checked > 0;
    state.deselect_all_enabled = input.checked_count > 0;
    state.add_text = input.clipboard_add_queued ? QStringLiteral("Cancel queued") : QStringLiteral("Add to Clipboard");
    // While an addition is queued the button cancels it, so it stays enabled even with nothing
    // checked or the clipboard locked.
    state.add_enabled = input.clipboard_add_queued || (input.checked_count > 0 && !input.clipboard_locked);
    state.export_enabled = has_results;
    state.export_selected_enabled = input.checked_count > 0;
    state.export_full_enabled = has_results;
    state.clear_enabled = has_results;
    state.selection_label =
        input.checked_count != 0 ? grouped_number(input.checked_count) + QStringLiteral(" selected") : QString();
    return state;
}

// In an area of 1000 by 800 at the origin, a 300 by 200 popover anchored at (900, 700) under a
// button whose top is at 670 moves left to 699. Its bottom would reach 900, past 799, so it opens
// above the button at 466.
QPoint context_popover_position(const QSize &size, const QPoint &below_anchor, int button_top_global, const QRect &area)
{
    const int x = std::min(std::max(below_anchor.x(), area.left()), area.right() - size.width());
    int y = below_anchor.y();
    if (y + size.height() > area.bottom()) {
        y = button_top_global - size.height() - 4;
    }
    // When there is too little room above the button as well, the popover starts at the area's top
    // and may cover the button.
    return {x, std::max(area.top(), y)};
}

}  // namespace veldran::window
