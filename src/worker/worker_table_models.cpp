// The worker's two table model builders: checked result rows copied into a clipboard
// table, and saved rows of plain values turned back into a table. Cells are formatted
// here as the clipboard showed them, so the copies look like the rows they came from.

#include "base/item_roles_and_limits.h"
#include "base/variant_numbers.h"
#include "worker/plain_value_text.h"
#include "worker/worker.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QStandardItem>

#include <memory>
#include <vector>

namespace veldran {

namespace {

const QString CHECK_COLUMN_TITLE = QStringLiteral("\u2611");
// A saved row's check state sits after the six legacy clipboard columns.
constexpr int SAVED_CHECK_POSITION = 6;

QBrush context_foreground() { return QBrush(QColor(255, 255, 255)); }
QBrush token_foreground() { return QBrush(QColor(192, 93, 127)); }

QFont token_font()
{
    QFont font = QGuiApplication::font();
    font.setBold(true);
    return font;
}

// The cell at `row` and `column` of the source, or an invalid index when there is none.
// A standard item model has no cell where it holds no item; other models have one wherever
// their index is valid.
QModelIndex source_cell(const QAbstractItemModel &source, int row, int column)
{
    if (column < 0) {
        return {};
    }
    if (const auto *standard = qobject_cast<const QStandardItemModel *>(&source)) {
        const QStandardItem *item = standard->item(row, column);
        return item != nullptr ? item->index() : QModelIndex();
    }
    return source.index(row, column);
}

// Column of each header text; of two columns with the same text, the later one. Tables
// that still head their speaker column "Code" give it as "Speaker" too.
QHash<QString, int> header_columns_of(const QAbstractItemModel &source)
{
    QHash<QString, int> columns;
    const int count = source.columnCount();
    for (int column = 0; column < count; ++column) {
        columns.insert(source.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), column);
    }
    const QString speaker = QStringLiteral("Speaker");
    const QString code = QStringLiteral("Code");
    if (!columns.contains(speaker) && columns.contains(code)) {
        columns.insert(speaker, columns.value(code));
    }
    return columns;
}

std::unique_ptr<QStandardItem> clipboard_item(const QModelIndex &cell)
{
    auto item = std::make_unique<QStandardItem>(cell.isValid() ? cell.data(Qt::DisplayRole).toString() : QString());
    if (cell.isValid()) {
        for (const int role : {int(Qt::UserRole), Qt::UserRole + 1, FULL_TOKEN_TEXT_ROLE, OPEN_ENDED_MATCH_ROLE}) {
            item->setData(cell.data(role), role);
        }
        item->setToolTip(cell.data(Qt::ToolTipRole).toString());
    }
    return item;
}

// How a cell is shown: the contexts aligned towards the token, the token bold in its own
// colour, everything else centred.
enum class CellKind { left_context, token, right_context, plain };

void format_cell(QStandardItem &item, CellKind kind)
{
    item.setForeground(kind == CellKind::token ? token_foreground() : context_foreground());
    switch (kind) {
    case CellKind::left_context:
        item.setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case CellKind::right_context:
        item.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case CellKind::token:
        item.setTextAlignment(Qt::AlignCenter);
        item.setFont(token_font());
        break;
    case CellKind::plain:
        item.setTextAlignment(Qt::AlignCenter);
        break;
    }
}

// Clipboard columns: "Speaker", "Left Context", "Token", "Right Context", "Source", "Line".
CellKind clipboard_cell_kind(int position)
{
    switch (position) {
    case 1:
        return CellKind::left_context;
    case 2:
        return CellKind::token;
    case 3:
        return CellKind::right_context;
    default:
        return CellKind::plain;
    }
}

// Python's `value == Qt.Checked`: a number equal to 2, never a truth value or a text.
bool is_checked_value(const QVariant &value)
{
    const int type = value.userType();
    if (is_integer_metatype(type)) {
        return value.toLongLong() == Qt::Checked;
    }
    return is_real_metatype(type) && value.toDouble() == Qt::Checked;
}

// Saved positions: the legacy clipboard columns "Code", "Line", "Left Context", "Token",
// "Right Context", "Source", then the check state, which gets a check box and no format.
void format_restored_item(QStandardItem &item, int position, const QVariant &value)
{
    switch (position) {
    case 2:
        format_cell(item, CellKind::left_context);
        break;
    case 3:
        format_cell(item, CellKind::token);
        break;
    case 4:
        format_cell(item, CellKind::right_context);
        break;
    case SAVED_CHECK_POSITION:
        item.setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item.setCheckState(is_checked_value(value) ? Qt::Checked : Qt::Unchecked);
        break;
    default:
        format_cell(item, CellKind::plain);
        break;
    }
}

QList<QStandardItem *> released(std::vector<std::unique_ptr<QStandardItem>> &items)
{
    QList<QStandardItem *> row;
    row.reserve(static_cast<int>(items.size()));
    for (auto &item : items) {
        row.append(item.release());
    }
    return row;
}

}  // namespace

void Worker::process_checked_rows()
{
    if (fields_.source_model == nullptr || fields_.target_model == nullptr) {
        throw TableModelBuildError("the clipboard builder needs a source and a target model");
    }
    const QAbstractItemModel &source = *fields_.source_model;
    QStandardItemModel &target = *fields_.target_model;
    const QHash<QString, int> header_columns = header_columns_of(source);
    const int check_column = header_columns.value(CHECK_COLUMN_TITLE, -1);
    target.setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);

    const int rows = source.rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex check = source_cell(source, row, check_column);
        if (!check.isValid() || check.data(Qt::CheckStateRole).toInt() != Qt::Checked) {
            continue;
        }
        std::vector<std::unique_ptr<QStandardItem>> items;
        for (int position = 0; position < CLIPBOARD_COLUMNS.size(); ++position) {
            const int column = header_columns.value(CLIPBOARD_COLUMNS[position], -1);
            items.push_back(clipboard_item(source_cell(source, row, column)));
            format_cell(*items.back(), clipboard_cell_kind(position));
        }
        target.appendRow(released(items));
    }
    emit clipboard_data(&target);
}

void Worker::restore_table_model()
{
    if (!fields_.parameters || fields_.parameters->model == nullptr) {
        throw TableModelBuildError("a table restore needs a model");
    }
    QStandardItemModel *target = fields_.parameters->model;
    if (fields_.parameters->rows) {
        for (const QVariantList &saved : *fields_.parameters->rows) {
            std::vector<std::unique_ptr<QStandardItem>> items;
            for (int position = 0; position < saved.size(); ++position) {
                const std::optional<QString> text = plain_value_text(saved[position]);
                if (!text) {
                    throw TableModelBuildError("a saved table value has no plain text form");
                }
                items.push_back(std::make_unique<QStandardItem>(*text));
                format_restored_item(*items.back(), position, saved[position]);
            }
            target->appendRow(released(items));
        }
    }
    model_ = target;
    emit restore_model(target);
}

}  // namespace veldran
