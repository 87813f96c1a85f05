/*
 * Serves a word list in one of two modes, chosen by the type of the source model at each call.
 * Over a WordListTableModel the setters and sort store their value in settings_ and hand the model
 * a new list of visible rows; the base class then neither drops nor reorders anything. Over
 * another model the base class does the work, calling filterAcceptsRow and lessThan, which read
 * the cells by role and treat a value that is no number as a special case.
 */
#include "models/word_list_filter_proxy_model.h"

#include "base/python_text.h"
#include "models/model_values.h"
#include "models/word_list_table_model.h"

#include <cmath>

namespace veldran::models {

WordListFilterProxyModel::WordListFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // The base class would otherwise sort and filter again whenever the source's data changes;
    // with this off, a new order comes from an explicit sort.
    setDynamicSortFilter(false);
    // This reaches only the base comparison, which lessThan falls back to when a cell cannot be
    // read as a number.
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

WordListTableModel *WordListFilterProxyModel::word_list() const
{
    // The cast gives null both for no source and for a model of another class, so callers need one
    // test for the two cases.
    return qobject_cast<WordListTableModel *>(sourceModel());
}

bool WordListFilterProxyModel::_uses_cached_word_list() const { return word_list() != nullptr; }

void WordListFilterProxyModel::setSourceModel(QAbstractItemModel *source_model)
{
    // The base must hold the new source first, since word_list() looks it up through
    // sourceModel().
    QSortFilterProxyModel::setSourceModel(source_model);
    if (_uses_cached_word_list())
        _rebuild_cached_view();
}

void WordListFilterProxyModel::_rebuild_cached_view()
{
    WordListTableModel *model = word_list();
    if (!model)
        return;
    // Counts rebuilds asked for, including one whose rows equal those already shown, for which the
    // model sends no signal.
    ++rebuild_count_;
    model->set_visible_source_indices(settings_.rows_of(*model));
}

void WordListFilterProxyModel::update_cached_view(const std::optional<QString> &word_filter,
                                                  std::optional<std::int64_t> minimum_frequency,
                                                  std::optional<int> column, std::optional<Qt::SortOrder> order)
{
    // An argument left as nullopt keeps its present setting, and several changes given together
    // cost one rebuild.
    settings_.apply(word_filter, minimum_frequency, column, order);
    _rebuild_cached_view();
}

void WordListFilterProxyModel::set_word_filter(const QString &value)
{
    // Compared after folding, so going from "the" to "THE" changes nothing and rebuilds nothing.
    const QString folded = casefolded(value);
    if (folded == settings_.word_filter)
        return;
    settings_.word_filter = folded;
    if (_uses_cached_word_list())
        _rebuild_cached_view();
    else
        invalidateFilter();
}

void WordListFilterProxyModel::set_minimum_frequency(std::int64_t value)
{
    // A minimum of 0 or -5 becomes 1, the value filterAcceptsRow takes as no minimum.
    const std::int64_t minimum = std::max<std::int64_t>(1, value);
    if (minimum == settings_.minimum_frequency)
        return;
    settings_.minimum_frequency = minimum;
    if (_uses_cached_word_list())
        _rebuild_cached_view();
    else
        invalidateFilter();
}

void WordListFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // The base sort is not called here: the model's rows already arrive in order, and sorting them
    // again would undo the one-to-one mapping.
    if (_uses_cached_word_list()) {
        settings_.column = column;
        settings_.order = order;
        _rebuild_cached_view();
        return;
    }
    QSortFilterProxyModel::sort(column, order);
}

bool WordListFilterProxyModel::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    // The model was given just the rows that pass, so testing them again would repeat the work.
    if (_uses_cached_word_list())
        return true;
    if (settings_.word_filter.isEmpty() && settings_.minimum_frequency <= 1)
        return true;
    const QString word = source->index(source_row, 0, source_parent).data(Qt::DisplayRole).toString();
    // A comparison list is judged by the sum of its two counts: 120 in column 1 and 30 in column 3
    // pass a minimum of 150.
    const bool comparison = py_truthy(source->property("word_list_comparison"));
    std::int64_t frequency = 0;
    for (const int column : comparison ? std::vector<int>{1, 3} : std::vector<int>{1}) {
        const QModelIndex cell = source->index(source_row, column, source_parent);
        QVariant value = cell.data(Qt::UserRole);
        // Without a sort value the displayed text is read instead; an empty one counts as 0, as
        // does one py_int cannot read.
        if (!value.isValid() || value.isNull()) {
            value = cell.data(Qt::DisplayRole);
            if (!py_truthy(value))
                value = 0;
        }
        frequency += py_int(value).value_or(0);
    }
    return casefolded_code_points(word).find(code_points_of(settings_.word_filter)) != std::u32string::npos &&
           frequency >= settings_.minimum_frequency;
}

bool WordListFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // For a descending sort the base class calls this with the operands exchanged, so the tests
    // below state the ascending order unless they look at sortOrder().
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return QSortFilterProxyModel::lessThan(left, right);
    const int column = left.column();
    if (column > 0) {
        const std::optional<double> left_value = py_float(left.data(Qt::UserRole));
        const std::optional<double> right_value = py_float(right.data(Qt::UserRole));
        if (!left_value || !right_value)
            return QSortFilterProxyModel::lessThan(left, right);
        double a = *left_value;
        double b = *right_value;
        // Column 5 of a comparison list is ordered by size without sign: -7 comes after 3, as 7 is
        // greater than 3.
        if (py_truthy(source->property("word_list_comparison")) && column == 5) {
            a = std::fabs(a);
            b = std::fabs(b);
        }
        if (a != b && !(std::isnan(a) && std::isnan(b))) {
            // NaN after every number, keeping the order strict.
            if (std::isnan(a) || std::isnan(b))
                return std::isnan(b);
            return a < b;
        }
        // Equal numbers fall back to the word, alphabetically in both directions. A descending
        // sort decides whether "ant" precedes "bee" by asking with "bee" on the left, so the test
        // is turned round to answer yes.
        const std::u32string left_word =
            casefolded_code_points(left.sibling(left.row(), 0).data(Qt::DisplayRole).toString());
        const std::u32string right_word =
            casefolded_code_points(right.sibling(right.row(), 0).data(Qt::DisplayRole).toString());
        return sortOrder() == Qt::DescendingOrder ? left_word > right_word : left_word < right_word;
    }
    const QString left_text = left.data(Qt::DisplayRole).toString();
    const QString right_text = right.data(Qt::DisplayRole).toString();
    const std::u32string left_folded = casefolded_code_points(left_text);
    const std::u32string right_folded = casefolded_code_points(right_text);
    // Words are ordered by folded form, and words that differ in case alone, such as "Apple" and
    // "apple", by their exact text.
    if (left_folded != right_folded)
        return left_folded < right_folded;
    const int exact = py::compare(left_text, right_text);
    if (exact != 0)
        return exact < 0;
    const std::int64_t left_frequency = py_int(left.sibling(left.row(), 1).data(Qt::UserRole)).value_or(0);
    const std::int64_t right_frequency = py_int(right.sibling(right.row(), 1).data(Qt::UserRole)).value_or(0);
    // Of two rows with the very same word, the one counted 40 comes before the one counted 7 when
    // ascending.
    return left_frequency > right_frequency;
}

}  // namespace veldran::models
