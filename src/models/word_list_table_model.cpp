/*
 * Keeps a word list's rows unchanged and shows them through visible_, a list of source row
 * numbers, so sorting and filtering replace that list and move no row. The costly parts, namely
 * total frequencies, folded words and the alphabetical order, come from prepare, whose result the
 * constructor takes over or makes itself. update_cached_view picks an ordering, filters it and
 * passes it to set_visible_source_indices, which tells the views. Orderings and filtered views are
 * kept for reuse, which is valid because the rows are constant for as long as the model holds
 * them.
 */
#include "models/word_list_table_model.h"

#include "base/code_point_text.h"
#include "base/python_number.h"
#include "base/python_text.h"
#include "models/model_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <QSet>
#include <QThreadPool>

#include <tuple>

namespace veldran::models {
namespace {

// The direction as the caches key it: 0 ascending, 1 descending.
int order_number(Qt::SortOrder order) { return order == Qt::DescendingOrder ? 1 : 0; }

std::shared_ptr<RowList> identity_rows(size_t n)
{
    auto rows = std::make_shared<RowList>(n);
    std::iota(rows->begin(), rows->end(), 0);
    return rows;
}

// Null stands for a column the row does not have, so short rows need no special case in callers
// beyond that one test.
const word_list_analysis::WordListCell *cell_at(const WordListTableModel::RowView &row, int column)
{
    if (column < 0 || static_cast<size_t>(column) >= row.size())
        return nullptr;
    return &row[static_cast<size_t>(column)];
}

// Freeing a list of many thousand words takes long enough to be felt: what a released model
// held is let go on a pool thread, where it is freed unless something else still holds it.
template <class... Held>
void let_go_elsewhere(Held &&...held)
{
    // The tuple stores values, not references: what is passed as an rvalue moves in, and the
    // caller's hold on it ends here. The shared pointer keeps the task copyable even when the held
    // values are costly to copy.
    auto bundle = std::make_shared<std::tuple<std::decay_t<Held>...>>(std::forward<Held>(held)...);
    // The task must be mutable to reset its capture, which drops the bundle on the pool thread.
    QThreadPool::globalInstance()->start([bundle = std::move(bundle)]() mutable { bundle.reset(); });
}

}  // namespace

namespace {

using Rows = WordListTableModel::Rows;
using RowView = WordListTableModel::RowView;

// Orders by folded form, then by exact text, so "Apple" and "apple" stand together in a fixed
// order. Two identical words are not less either way, which leaves a stable sort to keep them as
// they arrived.
bool word_key_less(const Rows &rows, const FoldedWords &folded_words, int a, int b)
{
    const int folded = folded_words[static_cast<size_t>(a)].compare(folded_words[static_cast<size_t>(b)]);
    if (folded != 0)
        return folded < 0;
    const RowView row_a = rows[static_cast<size_t>(a)];
    const RowView row_b = rows[static_cast<size_t>(b)];
    const QString text_a = row_a.size() > 0 ? row_a[0].text : QString();
    const QString text_b = row_b.size() > 0 ? row_b[0].text : QString();
    return py::compare(text_a, text_b) < 0;
}

// Capital and small letters of ASCII lie 32 apart: Q is 81 and q is 113. Other characters come
// back as they are.
char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The order of two words' full case foldings, without keeping them. Folding goes code
// point by code point, and a character in ASCII folds to itself lowered, so two words
// compare where they first differ while both are in ASCII; a pair that reaches another
// character first is folded whole.
int compare_folded(const QString &a, const QString &b)
{
    const int common = std::min(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        const char16_t ca = a.at(i).unicode();
        const char16_t cb = b.at(i).unicode();
        if (ca >= 0x80 || cb >= 0x80)
            return casefolded_code_points(a).compare(casefolded_code_points(b));
        if (ascii_lower(ca) != ascii_lower(cb))
            return ascii_lower(ca) < ascii_lower(cb) ? -1 : 1;
    }
    // No character folds to nothing: the longer word folds to the longer key.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const QString &word_of(const RowView &row)
{
    // A static empty string, since the method returns a reference and a row without cells has no
    // text to refer to.
    static const QString none;
    return row.size() > 0 ? row[0].text : none;
}

// Whether the rows arrive in word-key order, as a list generated alphabetically does.
bool in_word_order(const Rows &rows)
{
    // Comparing neighbours is enough because the order is transitive. Lists of no or one row count
    // as ordered, as do repeated words, and the pass ends at the first pair out of order.
    for (size_t row = 1; row < rows.size(); ++row) {
        const QString &before = word_of(rows[row - 1]);
        const QString &word = word_of(rows[row]);
        const int folded = compare_folded(before, word);
        if (folded > 0 || (folded == 0 && py::compare(before, word) > 0))
            return false;
    }
    return true;
}

FoldedWords folded_words_of(const Rows &rows)
{
    // Words are appended in row order, so the number of a word in the block is its source row
    // number.
    FoldedWords folded;
    size_t code_units = 0;
    for (size_t row = 0; row < rows.size(); ++row)
        code_units += static_cast<size_t>(word_of(rows[row]).size());
    // Folding rarely lengthens a word; the block grows if it does.
    folded.reserve(rows.size(), code_units);
    for (size_t row = 0; row < rows.size(); ++row)
        folded.append_folded(word_of(rows[row]));
    return folded;
}

RowListPtr sorted_by_value(const Rows &rows, int column, bool descending, bool absolute, const RowList &alphabetical)
{
    const size_t n = rows.size();
    // Each value is read out of its cell once here; the sort would otherwise convert it again for
    // every comparison.
    std::vector<double> values(n);
    for (size_t row = 0; row < n; ++row) {
        // A missing or unreadable value counts as 0 and is placed among the zeros. With absolute
        // set, -8 precedes 5 in descending order.
        const double value = WordListTableModel::_safe_float(rows[row], column);
        values[row] = absolute ? std::fabs(value) : value;
    }
    // Equal values keep the alphabetical order they start in, which is what breaking their
    // ties by the word key gives, at the price of comparing numbers only.
    auto order = std::make_shared<RowList>(alphabetical);
    // With values 3, 7, 3 for rows 0 to 2 and the alphabetical order 2, 0, 1, a descending sort
    // gives 1, 2, 0: row 1 leads and the tied rows 2 and 0 stay as they stood.
    auto &ordered = *order;
    // NaN has no place among numbers; it goes after every number in both directions so
    // that the comparison stays a strict weak ordering.
    std::stable_sort(ordered.begin(), ordered.end(), [&](int a, int b) {
        const double va = values[static_cast<size_t>(a)];
        const double vb = values[static_cast<size_t>(b)];
        const bool nan_a = std::isnan(va);
        const bool nan_b = std::isnan(vb);
        if (nan_a != nan_b)
            return nan_b;
        // Two NaN values count as equal, so those rows too keep their alphabetical order.
        return !nan_a && (descending ? va > vb : va < vb);
    });
    return order;
}

// The column whose orderings another column shares: a rate column orders as its count.
int ordering_source(int column, bool comparison)
{
    // Sharing hands out the very same list, so going from column 1 to column 2 without a filter
    // leaves the visible rows untouched and sends no signal. Column 4 shares with column 3 in a
    // comparison list alone; elsewhere it has its own ordering.
    if (column == 2)
        return 1;
    if (comparison && column == 4)
        return 3;
    return column;
}

}  // namespace

void FoldedWords::append_folded(const QString &word)
{
    if (is_ascii_text(word)) {
        // casefolded_code_points' own rule for ASCII, written into the block directly.
        for (const QChar c : word) {
            const char16_t unit = c.unicode();
            text_.push_back(unit >= u'A' && unit <= u'Z' ? static_cast<char32_t>(unit + 32) : unit);
        }
    } else {
        text_ += casefolded_code_points(word);
    }
    // Records where the word ends in the shared block. After "Ab" and "cde" the block is "abcde"
    // and the ends are 2 and 5, so a word begins where the one before it ended.
    ends_.push_back(text_.size());
}

// Works from its arguments alone, so it can run before a model exists. The result keeps the
// address of the rows, by which the constructor recognises it, so the same rows object must be
// passed on. A true rows_in_word_order is taken at the caller's word: the rows are then not
// checked, and their arrival order becomes the alphabetical one.
WordListTablePreparation WordListTableModel::prepare(const Rows &rows, int columns, bool comparison,
                                                     bool rows_in_word_order)
{
    WordListTablePreparation out;
    out.rows = &rows;
    out.columns = columns;
    const size_t n = rows.size();
    out.source_frequencies.reserve(n);
    // The frequencies are among the cells rows share: most rows of a long list share a few
    // small counts, whose cells are read once here instead of once per row.
    constexpr std::int64_t unread = std::numeric_limits<std::int64_t>::min();
    // One slot per shared group of cells. The marker is the smallest 64-bit integer, so a real
    // total of 0 is told apart from a group not yet read.
    std::vector<std::int64_t> shared_total(rows.rest_count(), unread);
    for (size_t row = 0; row < n; ++row) {
        const std::uint32_t rest = rows.rest_number(row);
        // A row whose number lies outside the shared range has no slot, and its total is read from
        // its own cells.
        std::int64_t *known = rest < shared_total.size() ? &shared_total[rest] : nullptr;
        if (known != nullptr && *known != unread) {
            out.source_frequencies.push_back(*known);
            continue;
        }
        // In a comparison list the total is the sum of both counts: 12 and 5 give 17. Filters and
        // the sidebar use this sum.
        std::int64_t total = _safe_int(rows[row], 1);
        if (comparison)
            total += _safe_int(rows[row], 3);
        if (known != nullptr)
            *known = total;
        out.source_frequencies.push_back(total);
    }
    // An empty list gets no alphabetical order here; cached_order makes one if asked.
    if (n == 0)
        return out;

    auto ascending = identity_rows(n);
    // A list generated in alphabetical order needs no sorting, nor its words folded before
    // a filter asks: the run says so, or one pass tells.
    if (!rows_in_word_order && !in_word_order(rows)) {
        // The folded words are kept in the result, so a later word filter can search them without
        // folding again.
        out.folded_words = folded_words_of(rows);
        std::stable_sort(ascending->begin(), ascending->end(),
                         [&](int a, int b) { return word_key_less(rows, out.folded_words, a, b); });
    }
    // This entry is the base of the other orderings: the descending word order reverses it, and
    // the number columns take their ties from it.
    out.sort_cache[{0, 0}] = std::move(ascending);
    return out;
}

bool WordListTableModel::comparison_properties(const PropertyMap &properties)
{
    const QVariant *value = properties.get(QStringLiteral("word_list_comparison"));
    return value != nullptr && py_truthy(*value);
}

// The empty preparation matches no rows, so the constructor delegated to makes its own.
WordListTableModel::WordListTableModel(std::shared_ptr<const Rows> rows, QStringList headers,
                                       HeaderTooltipMap header_tooltips, const PropertyMap &properties, QObject *parent)
    : WordListTableModel(std::move(rows), std::move(headers), std::move(header_tooltips), properties,
                         WordListTablePreparation(), parent)
{
}

// visible_ is sized from rows_, and members are initialised in the order the class declares them,
// so rows_ must stay declared ahead of it. A null rows pointer becomes an empty list, which lets
// the other methods dereference it freely.
WordListTableModel::WordListTableModel(std::shared_ptr<const Rows> rows, QStringList headers,
                                       HeaderTooltipMap header_tooltips, const PropertyMap &properties,
                                       WordListTablePreparation &&prepared, QObject *parent)
    : QAbstractTableModel(parent), rows_(rows ? std::move(rows) : std::make_shared<const Rows>()),
      visible_(identity_rows(rows_->size())), headers_(std::move(headers)), header_tooltips_(std::move(header_tooltips))
{
    // The properties must be set before the next step reads word_list_comparison back, since it
    // decides which columns count as frequencies.
    for (const auto &[name, value] : properties)
        setProperty(name.toUtf8().constData(), value);
    comparison_ = py_truthy(property("word_list_comparison"));
    frequency_columns_ = comparison_ ? std::vector<int>{1, 3} : std::vector<int>{1};
    WordListTablePreparation made;
    // A preparation is accepted when it was made for this same rows object and this number of
    // columns, and the property read back agrees with the map. Otherwise its totals or ordering
    // might belong to another list, and everything is prepared again here.
    if (prepared.rows != rows_.get() || prepared.columns != headers_.size() ||
        comparison_ != comparison_properties(properties))
        made = prepare(*rows_, static_cast<int>(headers_.size()), comparison_);
    // prepare sets rows, so a null here means that the preparation passed in was accepted.
    WordListTablePreparation &taken = made.rows != nullptr ? made : prepared;
    folded_words_ = std::move(taken.folded_words);
    source_frequencies_ = std::move(taken.source_frequencies);
    sort_cache_ = std::move(taken.sort_cache);
}

// A missing cell and a value that is no integer both count as 0, so a total can be formed for any
// row.
std::int64_t WordListTableModel::_safe_int(const RowView &row, int column)
{
    const auto *cell = cell_at(row, column);
    return cell ? py_int(cell->sort_value).value_or(0) : 0;
}

double WordListTableModel::_safe_float(const RowView &row, int column)
{
    const auto *cell = cell_at(row, column);
    return cell ? py_float(cell->sort_value).value_or(0.0) : 0.0;
}

// The rows and visible_ are exchanged for empty lists, not null, because rowCount and the record
// methods dereference them untested; the model then answers as an empty one. No signal is sent, so
// this is for a model that no view still reads.
void WordListTableModel::release_storage()
{
    let_go_elsewhere(std::exchange(rows_, std::make_shared<const Rows>()),
                     std::exchange(visible_, std::make_shared<const RowList>()), std::exchange(sort_cache_, {}),
                     std::exchange(filtered_view_cache_, {}), std::exchange(folded_words_, {}),
                     std::exchange(source_frequencies_, {}), std::exchange(word_file_candidates, nullptr),
                     std::exchange(word_match_spans, nullptr), std::exchange(word_source_cache, nullptr));
}

int WordListTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(visible_->size());
}

int WordListTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : headers_.size(); }

// Takes a source row number, whereas row_record and row_frequency take a position in the visible
// list.
WordListTableModel::RowView WordListTableModel::source_record(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= rows_->size())
        return RowView(nullptr, 0);
    return (*rows_)[static_cast<size_t>(row)];
}

WordListTableModel::RowView WordListTableModel::row_record(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= visible_->size())
        return RowView(nullptr, 0);
    // Two steps: with visible rows {5, 2}, position 1 leads to source row 2. Out of range, both
    // methods give an empty record, in which cell_at finds nothing.
    return source_record((*visible_)[static_cast<size_t>(row)]);
}

std::int64_t WordListTableModel::row_frequency(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= visible_->size())
        return 0;
    const int source = (*visible_)[static_cast<size_t>(row)];
    if (source < 0 || static_cast<size_t>(source) >= source_frequencies_.size())
        return 0;
    // The total made at preparation, so in a comparison list it covers both counts and not just
    // column 1.
    return source_frequencies_[static_cast<size_t>(source)];
}

QVariant WordListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const RowView record = row_record(index.row());
    const auto *cell = cell_at(record, index.column());
    if (!cell)
        return QVariant();
    const bool frequency_column =
        std::find(frequency_columns_.begin(), frequency_columns_.end(), index.column()) != frequency_columns_.end();
    switch (role) {
    case Qt::DisplayRole:
        // Counts are written from the sort value at each read; the cell's own text is not used for
        // these columns.
        if (frequency_column)
            return QString::fromStdString(py::group_thousands(py_int(cell->sort_value).value_or(0)));
        return cell->text;
    case CSV_VALUE_ROLE:
        // Gives the plain integer without grouping. Other columns answer with an invalid variant.
        if (frequency_column)
            return QVariant::fromValue<qlonglong>(py_int(cell->sort_value).value_or(0));
        return QVariant();
    case Qt::UserRole:
        return cell->sort_value;
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant WordListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        // Qt may ask for a section that is not there, so the range is checked before the list is
        // read.
        if (role == Qt::DisplayRole)
            return section >= 0 && section < headers_.size() ? QVariant(headers_.at(section)) : QVariant();
        if (role == Qt::ToolTipRole) {
            const QString *tooltip = header_tooltips_.get(section);
            return tooltip ? QVariant(*tooltip) : QVariant();
        }
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Qt::AlignCenter);
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

void WordListTableModel::sort(int column, Qt::SortOrder order)
{
    // Options left unset keep their settings, so a sort does not disturb the filter or the
    // minimum.
    ViewOptions options;
    options.column = column;
    options.order = order;
    update_cached_view(options);
}

// The last argument has no effect: set_visible_source_indices chooses the signal by comparing row
// counts.
void WordListTableModel::sort_rows(int column, Qt::SortOrder order, bool /*notify_reset*/) { sort(column, order); }

RowListPtr WordListTableModel::ordered_source_indices(int column, Qt::SortOrder order) const
{
    // A column outside the headers, such as -1, which Qt uses for no sorting, gives the rows in
    // source order.
    if (rows_->empty() || column < 0 || column >= headers_.size())
        return identity_rows(rows_->size());
    return cached_order(column, order_number(order));
}

// Makes an ordering at its first request and keeps it. Column 2 descending asks for column 1
// descending, which sorts by value over the ascending word order; the lists for columns 1 and 2
// are then one object.
RowListPtr WordListTableModel::cached_order(int column, int descending) const
{
    const auto found = sort_cache_.find({column, descending});
    if (found != sort_cache_.end())
        return found->second;
    RowListPtr made;
    const int source = ordering_source(column, comparison_);
    if (source != column) {
        made = cached_order(source, descending);
    } else if (column == 0 && descending == 0) {
        // Prepared with the rows whenever there are any.
        made = identity_rows(rows_->size());
    } else if (column == 0) {
        // Reversing costs far less than sorting again. Identical words come out in reverse order
        // of arrival as well.
        const RowListPtr ascending = cached_order(0, 0);
        made = std::make_shared<const RowList>(ascending->rbegin(), ascending->rend());
    } else {
        // Column 5 of a comparison list is ordered by size without sign. The ties use the
        // ascending word order in both directions.
        made = sorted_by_value(*rows_, column, descending != 0, comparison_ && column == 5, *cached_order(0, 0));
    }
    sort_cache_[{column, descending}] = made;
    return made;
}

bool WordListTableModel::folded_word_contains(int row, const std::u32string &needle) const
{
    // The words may not be folded yet, because prepare skips that for rows already in order. The
    // first filter then folds them all at once, and later ones find the sizes equal.
    if (folded_words_.size() != rows_->size())
        folded_words_ = folded_words_of(*rows_);
    if (row < 0 || static_cast<size_t>(row) >= folded_words_.size())
        return needle.empty();
    return folded_words_[static_cast<size_t>(row)].find(needle) != std::u32string_view::npos;
}

bool WordListTableModel::update_cached_view(const ViewOptions &options)
{
    if (options.word_filter) {
        // The filter is held twice: as code points to search with and as a string for the cache
        // key. Both are folded, so "The" and "THE" share one cached view.
        word_filter_points_ = casefolded_code_points(*options.word_filter);
        word_filter_ = qstring_from_code_points(word_filter_points_);
    }
    if (options.minimum_frequency)
        minimum_frequency_ = std::max<std::int64_t>(1, *options.minimum_frequency);
    if (options.column)
        sort_column_ = *options.column;
    if (options.order)
        sort_order_ = *options.order;
    const RowListPtr ordered = ordered_source_indices(sort_column_, sort_order_);
    // With nothing to filter, the cached ordering itself becomes the visible list and is not
    // copied.
    if (word_filter_.isEmpty() && minimum_frequency_ <= 1)
        return set_visible_source_indices(ordered);
    // The key holds all four settings the view depends on, so a hit can be shown as it is.
    const ViewKey key{word_filter_, minimum_frequency_, sort_column_, order_number(sort_order_)};
    const auto memo = filtered_view_cache_.find(key);
    if (memo != filtered_view_cache_.end())
        return set_visible_source_indices(memo->second);
    auto kept = std::make_shared<RowList>();
    for (const int row : *ordered) {
        const bool known = row >= 0 && static_cast<size_t>(row) < source_frequencies_.size();
        const std::int64_t frequency = known ? source_frequencies_[static_cast<size_t>(row)] : 0;
        // The number test goes first because it is cheaper than searching a word, and each row it
        // drops saves a search.
        if (frequency < minimum_frequency_)
            continue;
        if (!word_filter_points_.empty() && !folded_word_contains(row, word_filter_points_))
            continue;
        kept->push_back(row);
    }
    // When full, the cache is emptied whole. The list on show survives this, since visible_ shares
    // ownership of it.
    if (filtered_view_cache_.size() >= FILTERED_VIEW_MEMO_LIMIT)
        filtered_view_cache_.clear();
    filtered_view_cache_[key] = kept;
    return set_visible_source_indices(RowListPtr(kept));
}

bool WordListTableModel::set_word_filter(const QString &text)
{
    ViewOptions options;
    options.word_filter = text;
    return update_cached_view(options);
}

bool WordListTableModel::set_minimum_frequency(std::int64_t value)
{
    ViewOptions options;
    options.minimum_frequency = value;
    return update_cached_view(options);
}

bool WordListTableModel::set_visible_source_indices(RowList source_indices)
{
    return set_visible_source_indices(std::make_shared<const RowList>(std::move(source_indices)));
}

bool WordListTableModel::set_visible_source_indices(RowListPtr source_indices)
{
    if (!source_indices)
        source_indices = std::make_shared<const RowList>();
    // Returning false tells the caller that nothing changed and no signal was sent. The pointer
    // test spares comparing long lists that are one object.
    if (source_indices == visible_ || *source_indices == *visible_)
        return false;
    // Persistent indexes keep their positions on a layout change, as views of this model
    // expect: selections are cleared by the window when the words change.
    if (source_indices->size() == visible_->size()) {
        emit layoutAboutToBeChanged();
        visible_ = std::move(source_indices);
        emit layoutChanged();
    } else {
        // A layout change announces the same rows in another order; a different number of rows
        // needs a full reset.
        beginResetModel();
        visible_ = std::move(source_indices);
        endResetModel();
    }
    return true;
}

OrderedMap<QString, std::int64_t> WordListTableModel::frequencies_for_words(const QStringList &words) const
{
    OrderedMap<QString, std::int64_t> result;
    QSet<QString> requested;
    // The set removes repeated requests, so asking for "a", "b", "a" lets the scan below stop once
    // two words are found.
    for (const QString &word : words)
        requested.insert(word);
    if (requested.isEmpty())
        return result;
    for (size_t row = 0; row < rows_->size(); ++row) {
        const RowView record = (*rows_)[row];
        const QString text = record.size() > 0 ? record[0].text : QString();
        // The match is on exact text, case included. A word the list lacks gets no entry in the
        // result.
        if (requested.contains(text))
            result.insert_or_assign(text, source_frequencies_[row]);
        if (result.size() >= static_cast<size_t>(requested.size()))
            break;
    }
    return result;
}

std::vector<WordListTableModel::SidebarEntry> WordListTableModel::sidebar_entries(
    int column, Qt::SortOrder order, int limit, const std::optional<std::vector<int>> &allowed_source_rows) const
{
    std::vector<SidebarEntry> entries;
    // Taken from the full ordering and not from visible_, so the table's filter does not narrow
    // these entries.
    const RowListPtr ordered = ordered_source_indices(column, order);
    // A mark per source row: the allowed rows are often every row of a large list.
    std::vector<char> allowed;
    // Without a value all rows are allowed, while an empty list allows none. Row numbers outside
    // the list are passed over.
    if (allowed_source_rows) {
        allowed.assign(rows_->size(), 0);
        for (const int row : *allowed_source_rows) {
            if (row >= 0 && static_cast<size_t>(row) < allowed.size())
                allowed[static_cast<size_t>(row)] = 1;
        }
    }
    const size_t bound = static_cast<size_t>(std::max(0, limit));
    for (const int row : *ordered) {
        if (row < 0 || static_cast<size_t>(row) >= rows_->size())
            continue;
        if (allowed_source_rows && allowed[static_cast<size_t>(row)] == 0)
            continue;
        const RowView record = (*rows_)[static_cast<size_t>(row)];
        entries.emplace_back(record.size() > 0 ? record[0].text : QString(),
                             source_frequencies_[static_cast<size_t>(row)]);
        if (entries.size() >= bound)
            break;
    }
    return entries;
}

// Reads the cells of a source row, not of a visible position, and forms the same sum as prepare. A
// row out of range has no cells and gives 0.
std::int64_t word_list_record_frequency(const WordListTableModel &model, int source_row)
{
    const WordListTableModel::RowView record = model.source_record(source_row);
    const bool comparison = py_truthy(model.property("word_list_comparison"));
    std::int64_t total = 0;
    for (const int column : comparison ? std::vector<int>{1, 3} : std::vector<int>{1}) {
        if (const auto *cell = cell_at(record, column))
            total += py_int(cell->sort_value).value_or(0);
    }
    return total;
}

// Computes a view without touching the model's visible rows or settings, so several callers can
// look at one model differently. The filter must arrive folded, as WordListViewSettings stores it,
// because only the words are folded here.
RowListPtr filtered_word_list_rows(const WordListTableModel &model, int column, Qt::SortOrder order,
                                   const QString &folded_filter, std::int64_t minimum_frequency)
{
    const RowListPtr ordered = model.ordered_source_indices(column, order);
    // Returns the ordering as the model gave it, without a copy.
    if (folded_filter.isEmpty() && minimum_frequency <= 1)
        return ordered;
    const std::u32string needle = code_points_of(folded_filter);
    auto kept = std::make_shared<RowList>();
    for (const int row : *ordered) {
        if (!needle.empty()) {
            const WordListTableModel::RowView record = model.source_record(row);
            const QString word = record.size() > 0 ? record[0].text : QString();
            if (casefolded_code_points(word).find(needle) == std::u32string::npos)
                continue;
        }
        // With a minimum of 10, rows counted 12, 9 and 10 leave the first and third, in the order
        // they stood.
        if (minimum_frequency > 1 && word_list_record_frequency(model, row) < minimum_frequency)
            continue;
        kept->push_back(row);
    }
    return kept;
}

// Stores the settings that are given and leaves the rest; it computes no rows, so the caller has
// to rebuild its view afterwards. The filter is folded here once, which is the form
// filtered_word_list_rows expects.
void WordListViewSettings::apply(const std::optional<QString> &filter, std::optional<std::int64_t> minimum,
                                 std::optional<int> sort_column, std::optional<Qt::SortOrder> sort_order)
{
    if (filter)
        word_filter = casefolded(*filter);
    if (minimum)
        minimum_frequency = std::max<std::int64_t>(1, *minimum);
    if (sort_column)
        column = *sort_column;
    if (sort_order)
        order = *sort_order;
}

}  // namespace veldran::models
