// Rows, pages and storage of the concordance table model, its item proxies and its check
// marks.

#include "models/concordance_table_model.h"

#include "models/concordance_row_access.h"

#include <algorithm>
#include <climits>

using veldran::concordance::ConcordanceIndexedRows;
using veldran::concordance::ConcordanceRowList;
using veldran::models::ConcordanceFiles;
using veldran::models::ConcordanceResultRows;
using veldran::models::TypeError;

namespace {

// Clamps rather than wraps, so a count above INT_MAX reaches Qt's int interfaces as INT_MAX and
// not as a negative number.
int to_int(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// One shared empty list, made on first use, stands in for a missing one, so the code here can
// dereference files_ without a null check.
const ConcordanceTableModel::FilesPtr &no_files()
{
    static const ConcordanceTableModel::FilesPtr empty = std::make_shared<const ConcordanceFiles>();
    return empty;
}

}  // namespace

// A title's place in this list is its column number, and the length of the list gives the column
// count and bounds the columns that item proxies accept.
const QStringList &ConcordanceTableModel::HEADERS()
{
    static const QStringList headers = {
        QStringLiteral("Speaker"),       QStringLiteral("Left Context"), QStringLiteral("Token"),
        QStringLiteral("Right Context"), QStringLiteral("Source"),       QStringLiteral("Line"),
        QString(QChar(0x2611)),
    };
    return headers;
}

// --- Construction ---------------------------------------------------------------------------

ConcordanceTableModel::ConcordanceTableModel(RowsPtr rows, FilesPtr files, int64_t context_characters,
                                             std::optional<int64_t> context_words, bool keep_apostrophe_forms,
                                             MatchMode match_mode, std::optional<QString> search_query,
                                             std::optional<int64_t> page_size, QObject *parent)
    : QAbstractTableModel(parent), rows_(rows ? std::move(rows) : std::make_shared<ConcordanceRowList>()),
      files_(files ? std::move(files) : no_files()), context_characters_(context_characters),
      context_words_(context_words), keep_apostrophe_forms_(keep_apostrophe_forms), match_mode_(match_mode),
      search_query_(std::move(search_query)), text_colour_(QStringLiteral("white")),
      token_colour_(QStringLiteral("#c05d7f"))
{
    qRegisterMetaType<ItemProxy>();
    // Rows in anything but a reordered view are taken to stand in original order, so that position
    // and order number agree. checked_rows relies on this for its shortcut.
    rows_are_original_order_ = dynamic_cast<const ConcordanceIndexedRows *>(rows_.get()) == nullptr;
    // A missing size and zero both select the default. A negative size ends up as 1, so page_count
    // never divides by zero.
    const int64_t size = !page_size || *page_size == 0 ? CONCORDANCE_PAGE_SIZE : *page_size;
    page_size_ = std::max<int64_t>(1, size);
    token_font_.setBold(true);
}

// Moves the given rows and files into containers of the model's own. The plain row list it makes
// is the kind that append_result_batch can extend.
ConcordanceTableModel::ConcordanceTableModel(std::vector<ConcordanceRow> rows, ConcordanceFiles files, QObject *parent)
    : ConcordanceTableModel(std::make_shared<ConcordanceRowList>(std::move(rows)),
                            std::make_shared<const ConcordanceFiles>(std::move(files)), 80, std::nullopt, false,
                            MatchMode::equals, std::nullopt, CONCORDANCE_PAGE_SIZE, parent)
{
}

ConcordanceTableModel::~ConcordanceTableModel() = default;

// --- Pages ------------------------------------------------------------------------------------

int64_t ConcordanceTableModel::total_row_count() const { return static_cast<int64_t>(rows_->size()); }

int64_t ConcordanceTableModel::page_count() const
{
    const int64_t n = total_row_count();
    // Rounds up, and an empty model still has one page. With 100 rows per page, 250 rows give (250
    // + 99) / 100 = 3 pages.
    return std::max<int64_t>(1, (n + page_size_ - 1) / page_size_);
}

std::pair<int64_t, int64_t> ConcordanceTableModel::page_bounds() const
{
    // The bounds are result rows, end excluded. With 100 rows per page and 250 rows, page index 2
    // gives 200 to 250.
    const int64_t start = page_index_ * page_size_;
    return {start, std::min(total_row_count(), start + page_size_)};
}

int64_t ConcordanceTableModel::result_row_for_view(int64_t view_row) const
{
    const auto [start, end] = page_bounds();
    const int64_t row = start + view_row;
    // On a page from 200 to 250, view row 5 gives 205, while view row 60 gives 260 and so -1. A
    // negative view row falls before the start and is refused too.
    return start <= row && row < end ? row : -1;
}

int ConcordanceTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    const auto [start, end] = page_bounds();
    // release_storage empties the rows but keeps page_index_, so the end can lie before the start;
    // the clamp turns that into zero rows.
    return to_int(std::max<int64_t>(0, end - start));
}

int ConcordanceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(HEADERS().size());
}

QVariant ConcordanceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < HEADERS().size()) {
            return HEADERS().at(section);
        }
        if (role == Qt::TextAlignmentRole) {
            return static_cast<int>(Qt::AlignCenter);
        }
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        // Row labels count from 1 through the whole result, not the page: with 100 rows per page,
        // the top row of page index 2 is labelled 201.
        return static_cast<qlonglong>(page_bounds().first + section + 1);
    }
    return QVariant();
}

QVariant ConcordanceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const int64_t result_row = result_row_for_view(index.row());
    if (result_row < 0) {
        return QVariant();
    }
    return result_data(result_row, index.column(), role);
}

Qt::ItemFlags ConcordanceTableModel::flags(const QModelIndex &index) const
{
    // The root is no item: Qt's model contract gives it no flags.
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == CHECK_COLUMN) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

bool ConcordanceTableModel::set_page(int64_t page_index)
{
    // An index out of range goes to the nearest page: with 3 pages, 99 becomes 2 and -1 becomes 0.
    // If that page is already shown, no reset happens, so views keep their selection and scroll
    // position.
    const int64_t target = std::max<int64_t>(0, std::min(page_index, page_count() - 1));
    if (target == page_index_) {
        return false;
    }
    beginResetModel();
    page_index_ = target;
    endResetModel();
    emit pageStateChanged();
    return true;
}

// --- Storage ------------------------------------------------------------------------------

int64_t ConcordanceTableModel::append_result_batch(std::vector<ConcordanceRow> rows, ConcordanceFiles files)
{
    // Only the plain row list can grow. A batch with files but no rows is accepted for any
    // container, as it leaves the rows alone.
    auto *list = dynamic_cast<ConcordanceRowList *>(rows_.get());
    if (!rows.empty() && list == nullptr) {
        // Checked before anything changes: a compact container holds the rows of a finished
        // search and takes no more.
        throw TypeError("concordance rows held in a compact container cannot be extended");
    }
    const bool had_files = !files.empty();
    if (had_files) {
        // The records may be read elsewhere: the model's grown list is a new one.
        auto grown = std::make_shared<ConcordanceFiles>(*files_);
        // New records go at the end because file_at finds a record by its position, so the file
        // numbers in existing rows stay valid. Numbers in the new rows are not shifted here: they
        // must already count from the start of the grown list.
        grown->insert(grown->end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
        files_ = std::move(grown);
    }
    if (rows.empty()) {
        if (had_files) {
            emit pageStateChanged();
        }
        return 0;
    }
    const int old_count = rowCount();
    const int64_t added = static_cast<int64_t>(rows.size());
    const int64_t new_total = total_row_count() + added;
    const int64_t page_start = page_index_ * page_size_;
    // Views know only the current page, so only its growth is announced. With 100 rows per page,
    // 80 rows on page 0 and 50 arriving, this is min(130, 100) = 100: rows 80 to 99 are announced
    // and the other 30 affect only later pages.
    const int new_count = to_int(std::max<int64_t>(0, std::min(new_total, page_start + page_size_) - page_start));
    // A full page gains no visible row, and a range whose last row lies before its first would
    // break Qt's insert contract. The matching end call below uses the same condition, as the two
    // must be paired.
    if (new_count > old_count) {
        beginInsertRows(QModelIndex(), old_count, new_count - 1);
    }
    list->reserve(list->size() + rows.size());
    for (ConcordanceRow &row : rows) {
        list->append(std::move(row));
    }
    // Dropped before endInsertRows, because views may read the model as soon as they hear of the
    // new rows.
    clear_sort_key_cache();
    if (new_count > old_count) {
        endInsertRows();
    }
    emit pageStateChanged();
    return added;
}

// Takes over the other model's rows, files and search settings by sharing its pointers, so no row
// is copied, and leaves the other model empty. Null, an object of another type and the model
// itself are refused with false. Page size and colours stay this model's own.
bool ConcordanceTableModel::replace_results_from(QObject *other)
{
    auto *source = qobject_cast<ConcordanceTableModel *>(other);
    if (source == nullptr || source == this) {
        return false;
    }
    beginResetModel();
    rows_ = source->rows_;
    rows_are_original_order_ = source->rows_are_original_order_;
    files_ = source->files_;
    context_characters_ = source->context_characters_;
    context_words_ = source->context_words_;
    keep_apostrophe_forms_ = source->keep_apostrophe_forms_;
    match_mode_ = source->match_mode_;
    search_query_ = source->search_query_;
    page_index_ = 0;
    cache_.clear();
    clear_sort_key_cache();
    // Marks are keyed by original order number, and the old numbers would name unrelated rows of
    // the new result.
    all_checked_ = false;
    check_exceptions_.clear();

    // The source must let go of the container: its release_storage clears the rows in place, which
    // would empty this model as well if both still shared them.
    source->rows_ = std::make_shared<ConcordanceRowList>();
    source->rows_are_original_order_ = true;
    source->files_ = no_files();
    source->cache_.clear();
    source->clear_sort_key_cache();
    endResetModel();
    emit pageStateChanged();
    return true;
}

int64_t ConcordanceTableModel::rename_source(const QString &old_name, const QString &new_name)
{
    // The records may be shared with a source cache that other threads read: the model
    // renames in a copy of its list.
    std::shared_ptr<ConcordanceFiles> renamed;
    int64_t count = 0;
    for (size_t position = 0; position < files_->size(); ++position) {
        if ((*files_)[position].name != old_name) {
            continue;
        }
        // The copy is made at the first match and reused for later ones, so a name that is not
        // found costs no copy and changes nothing. Several records with the same name are all
        // renamed.
        if (!renamed) {
            renamed = std::make_shared<ConcordanceFiles>(*files_);
        }
        (*renamed)[position].name = new_name;
        ++count;
    }
    if (!renamed) {
        return 0;
    }
    files_ = std::move(renamed);
    // Cut values and Source sort keys hold the old name.
    cache_.clear();
    clear_sort_key_cache();
    const int rows = rowCount();
    if (rows != 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
    }
    return count;
}

void ConcordanceTableModel::release_storage()
{
    // Clears the container itself before dropping it, so the rows go even if another holder still
    // has the pointer. No model signal is sent here.
    rows_->clear();
    rows_ = std::make_shared<ConcordanceRowList>();
    rows_are_original_order_ = true;
    files_ = no_files();
    cache_.clear();
    clear_sort_key_cache();
    check_exceptions_.clear();
    all_checked_ = false;
}

void ConcordanceTableModel::clear_sort_key_cache()
{
    sort_key_cache_.clear();
    lazy_orders_.reset();
}

// Puts in the same result in another order, or a different container, and returns to the first
// page. Check marks survive because they follow original order numbers, not positions. The caller
// must pass original_order truthfully, as checked_rows takes positions from the marks when it is
// set. The sort caches are kept.
void ConcordanceTableModel::install_rows(RowsPtr rows, bool original_order)
{
    beginResetModel();
    rows_ = std::move(rows);
    rows_are_original_order_ = original_order;
    page_index_ = 0;
    cache_.clear();
    endResetModel();
    emit pageStateChanged();
}

// Does no range check: the row must lie from 0 to below total_row_count(), which the check mark
// methods ensure before they call it.
int64_t ConcordanceTableModel::original_order_at(int64_t result_row) const
{
    return veldran::models::original_order_at(*rows_, static_cast<size_t>(result_row));
}

ConcordanceTableModel::ConcordanceRow ConcordanceTableModel::row_at(int64_t result_row) const
{
    return rows_->item(static_cast<size_t>(result_row));
}

// Gives null for a number outside the list. The pointer leads into the current list, so it should
// not be kept across calls that replace files_, such as a rename or an added batch.
const veldran::concordance::ConcordanceFileRecord *ConcordanceTableModel::file_at(int64_t file_index) const
{
    if (file_index < 0 || file_index >= static_cast<int64_t>(files_->size())) {
        return nullptr;
    }
    return &(*files_)[static_cast<size_t>(file_index)];
}

// --- Item proxies ---------------------------------------------------------------------------

ConcordanceTableModel::ItemProxy::ItemProxy(ConcordanceTableModel *model_, int64_t row_, int column_, bool result_row_)
    : model(model_), row(row_), column(column_), result_row(result_row_)
{
}

QVariant ConcordanceTableModel::ItemProxy::data(int role) const
{
    // A proxy can outlive its model; reads then give an invalid value, and setCheckState does
    // nothing.
    if (model.isNull()) {
        return QVariant();
    }
    // The flag decides what row means: a place in the whole result, or a row of the page shown at
    // the moment of reading. A page proxy therefore reads another record after set_page.
    if (result_row) {
        return model->result_data(row, column, role);
    }
    return model->data(model->index(to_int(row), column), role);
}

QString ConcordanceTableModel::ItemProxy::text() const
{
    const QVariant value = data(Qt::DisplayRole);
    return value.isValid() ? value.toString() : QString();
}

QString ConcordanceTableModel::ItemProxy::toolTip() const
{
    const QVariant value = data(Qt::ToolTipRole);
    return value.isValid() ? value.toString() : QString();
}

QVariant ConcordanceTableModel::ItemProxy::checkState() const { return data(Qt::CheckStateRole); }

void ConcordanceTableModel::ItemProxy::setCheckState(int state)
{
    if (model.isNull()) {
        return;
    }
    // A result row may lie outside the current page, where it has no model index, so it cannot go
    // through setData.
    if (result_row) {
        model->set_result_check_state(row, state);
        return;
    }
    model->setData(model->index(to_int(row), column), state, Qt::CheckStateRole);
}

// Does nothing, since flags() alone decides what is checkable: the check column.
void ConcordanceTableModel::ItemProxy::setCheckable(bool) {}

std::optional<ConcordanceTableModel::ItemProxy> ConcordanceTableModel::item(int64_t row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= HEADERS().size()) {
        return std::nullopt;
    }
    return ItemProxy(this, row, column, false);
}

std::optional<ConcordanceTableModel::ItemProxy> ConcordanceTableModel::result_item(int64_t result_row, int column)
{
    // Bounded by the whole result rather than the page, so rows that are not shown can be reached.
    if (result_row < 0 || result_row >= total_row_count() || column < 0 || column >= HEADERS().size()) {
        return std::nullopt;
    }
    return ItemProxy(this, result_row, column, true);
}

// --- Check marks ---------------------------------------------------------------------------

bool ConcordanceTableModel::_checked(int64_t original_order) const
{
    // A mark is the common state, reversed for the exceptions. With exceptions {4}, all_checked_
    // true means every row but number 4 is checked, and false means only number 4 is. Checking
    // everything therefore needs no entry per row.
    return all_checked_ != (check_exceptions_.count(original_order) > 0);
}

int64_t ConcordanceTableModel::checked_count() const
{
    const auto exceptions = static_cast<int64_t>(check_exceptions_.size());
    // With 10 rows and 3 exceptions this gives 7 or 3. It holds as long as each exception belongs
    // to one present row; the setters add only numbers read from rows in range.
    return all_checked_ ? total_row_count() - exceptions : exceptions;
}

ConcordanceResultRows ConcordanceTableModel::checked_rows() const
{
    if (all_checked_ && check_exceptions_.empty()) {
        return ConcordanceResultRows::range(0, total_row_count());
    }
    std::vector<int64_t> rows;
    // Here the exceptions are exactly the checked rows and their numbers are positions, so no row
    // is read. Sorting puts them in ascending order however the set yields them.
    if (!all_checked_ && rows_are_original_order_) {
        rows.assign(check_exceptions_.begin(), check_exceptions_.end());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // A reordered view, or a checked result with some exceptions, needs a pass over all order
    // numbers; positions still come out ascending.
    veldran::models::for_each_original_order(*rows_, [&](size_t position, int64_t original) {
        if (_checked(original)) {
            rows.push_back(static_cast<int64_t>(position));
        }
    });
    return rows;
}

int64_t ConcordanceTableModel::page_checked_count() const
{
    const auto [start, end] = page_bounds();
    if (check_exceptions_.empty()) {
        // Every row has the one mark then: a fresh result is counted without reading a row.
        return all_checked_ ? end - start : 0;
    }
    int64_t count = 0;
    for (int64_t row = start; row < end; ++row) {
        count += _checked(original_order_at(row)) ? 1 : 0;
    }
    return count;
}

void ConcordanceTableModel::emit_page_check_column_changed()
{
    const int rows = rowCount();
    // An empty page has no cells to name: a last row of -1 would give an invalid index.
    if (rows != 0) {
        emit dataChanged(index(0, CHECK_COLUMN), index(rows - 1, CHECK_COLUMN), {Qt::CheckStateRole});
    }
}

void ConcordanceTableModel::set_all_checked(bool checked)
{
    all_checked_ = checked;
    check_exceptions_.clear();
    emit_page_check_column_changed();
    // An empty value means that no single item is named; a change of one mark sends its proxy
    // instead.
    emit itemChanged(QVariant());
}

bool ConcordanceTableModel::set_page_checked(bool checked)
{
    const auto [start, end] = page_bounds();
    return set_result_rows_checked(ConcordanceResultRows::range(start, end), checked);
}

bool ConcordanceTableModel::set_result_rows_checked(const ConcordanceResultRows &rows, bool checked)
{
    const int64_t n = total_row_count();
    // Unchecking the full range switches the common state instead of storing an exception for each
    // row: a million checked rows would otherwise leave a million entries.
    if (!checked && all_checked_ && rows.is_range() && rows.range_start() == 0 && rows.range_end() == n) {
        set_all_checked(false);
        return true;
    }
    bool changed = false;
    rows.for_each([&](int64_t row) {
        if (row < 0 || row >= n) {
            return;
        }
        const int64_t original = original_order_at(row);
        // The flip below is right only when the mark differs from the wanted one. This also covers
        // a row listed twice: the second time it already has its mark and is not flipped back.
        if (_checked(original) == checked) {
            return;
        }
        // Flips the mark by reversing membership. With all_checked_ true and exceptions {4},
        // checking number 4 erases it, while unchecking number 7 finds nothing to erase and
        // inserts it.
        if (check_exceptions_.erase(original) == 0) {
            check_exceptions_.insert(original);
        }
        changed = true;
    });
    if (!changed) {
        return false;
    }
    // Listeners are told once for the whole batch, after the last mark is set, so they do not
    // react to each row.
    emit_page_check_column_changed();
    emit itemChanged(QVariant());
    return true;
}

bool ConcordanceTableModel::set_result_check_state(int64_t result_row, int value)
{
    if (result_row < 0 || result_row >= total_row_count()) {
        return false;
    }
    const int64_t original = original_order_at(result_row);
    // Anything but Qt::Checked clears the mark, including Qt::PartiallyChecked.
    const bool wanted = value == Qt::Checked;
    if (wanted == _checked(original)) {
        return false;
    }
    if (check_exceptions_.erase(original) == 0) {
        check_exceptions_.insert(original);
    }
    const auto [start, end] = page_bounds();
    std::optional<ItemProxy> proxy;
    // A row on the page gets a cell update and a page proxy: on a page from 200 to 300, result row
    // 230 is view row 30. A row elsewhere has no cell to update, so listeners get only
    // itemChanged, with a proxy by result row.
    if (start <= result_row && result_row < end) {
        const int view_row = to_int(result_row - start);
        const QModelIndex cell = index(view_row, CHECK_COLUMN);
        emit dataChanged(cell, cell, {Qt::CheckStateRole});
        proxy = item(view_row, CHECK_COLUMN);
    } else {
        proxy = result_item(result_row, CHECK_COLUMN);
    }
    emit itemChanged(proxy ? QVariant::fromValue(*proxy) : QVariant());
    return true;
}

bool ConcordanceTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != CHECK_COLUMN || role != Qt::CheckStateRole) {
        return false;
    }
    // A view row outside the page arrives as -1, which set_result_check_state refuses with false.
    return set_result_check_state(result_row_for_view(index.row()), value.toInt());
}
