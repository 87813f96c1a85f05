#include "widgets/editing_item_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <array>

namespace {

using OptionFields = std::array<qulonglong, 15>;

// Everything of an option the style's item size reads but its font and text, as raw
// values: formatting them as text for every row of every layout was most of the cost of
// measuring a row that was measured before.
OptionFields option_fields(const QStyleOptionViewItem &option, const QStyle *style)
{
    return {
        reinterpret_cast<quintptr>(style),
        static_cast<qulonglong>(option.features),
        static_cast<qulonglong>(option.state),
        static_cast<qulonglong>(option.viewItemPosition),
        static_cast<qulonglong>(option.direction),
        static_cast<qulonglong>(option.displayAlignment),
        static_cast<qulonglong>(option.decorationAlignment),
        static_cast<qulonglong>(option.decorationPosition),
        static_cast<qulonglong>(option.textElideMode),
        static_cast<qulonglong>(option.checkState),
        static_cast<qulonglong>(option.decorationSize.width()),
        static_cast<qulonglong>(option.decorationSize.height()),
        option.icon.isNull() ? 0 : static_cast<qulonglong>(option.icon.cacheKey()),
        // Wrapped text is measured at the width it is given.
        option.features.testFlag(QStyleOptionViewItem::WrapText) ? static_cast<qulonglong>(option.rect.width()) : 0,
        reinterpret_cast<quintptr>(option.widget),
    };
}

QByteArray size_fields(const QStyleOptionViewItem &option, const QStyle *style)
{
    const OptionFields fields = option_fields(option, style);
    return QByteArray(reinterpret_cast<const char *>(fields.data()), sizeof(qulonglong) * fields.size());
}

}  // namespace

EditingItemDelegate::EditingItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *EditingItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor != nullptr) {
        editing_ = index;
        // The row measures without its text while edited.
        forget_row(index.row());
    }
    return editor;
}

void EditingItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editing_ == index) {
        editing_ = QPersistentModelIndex();
        forget_row(index.row());
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void EditingItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The field takes the item's text rectangle, which the list's padding leaves lower than
    // the field's own padding and frame need around a line of text: the name being typed
    // lost its descenders and underscores. It takes the height it needs, within its row
    // while the row has room.
    const int needed = editor->minimumSizeHint().height();
    QRect place = editor->geometry();
    if (place.height() >= needed) {
        return;
    }
    const QRect row = option.rect;
    place.setTop(place.center().y() - needed / 2);
    place.setHeight(needed);
    if (row.height() >= needed) {
        place.moveTop(std::clamp(place.top(), row.top(), row.bottom() + 1 - needed));
    }
    editor->setGeometry(place);
}

void EditingItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (editing_.isValid() && editing_ == index) {
        option->text.clear();
    }
}

QSize EditingItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row whose item has not changed since it was measured, asked with the same option,
    // answers what it answered: each layout asks every row again, and even finding a kept
    // size by the row's text and style made a long list's layout the main cost of adding
    // one name to it, once per name.
    const bool by_row = option.widget != nullptr && index.column() == 0 && index.row() < MAXIMUM_KEPT_SIZES &&
                        !index.parent().isValid() && watch_rows(index.model());
    if (by_row) {
        const QStyle *style = option.widget->style();
        const OptionFields asked = option_fields(option, style);
        if (asked != asked_fields_ || !(option.font == asked_font_)) {
            asked_fields_ = asked;
            asked_font_ = option.font;
            row_sizes_.clear();
        }
        const auto row = static_cast<size_t>(index.row());
        if (row < row_sizes_.size() && row_sizes_[row].kept && row_sizes_[row].item == index.internalPointer()) {
            return row_sizes_[row].size;
        }
    }
    const QSize size = measured_size(option, index);
    if (by_row) {
        const auto row = static_cast<size_t>(index.row());
        if (row >= row_sizes_.size()) {
            row_sizes_.resize(row + 1);
        }
        row_sizes_[row] = RowSize{index.internalPointer(), size, true};
    }
    return size;
}

QSize EditingItemDelegate::measured_size(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // As QStyledItemDelegate measures, with the style's answer kept.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid()) {
        return given.value<QSize>();
    }
    QStyleOptionViewItem prepared = option;
    initStyleOption(&prepared, index);
    const QWidget *widget = prepared.widget;
    const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
    if (widget != nullptr) {
        watch(const_cast<QWidget *>(widget));
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            watch(view->viewport());
        }
    } else {
        // Nothing would tell of a change.
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &prepared, QSize(), widget);
    }
    // Rows mostly share one font, whose key is spelt out once.
    if (font_key_.isNull() || !(prepared.font == keyed_font_)) {
        keyed_font_ = prepared.font;
        font_key_ = prepared.font.key();
    }
    const SizeKey key{size_fields(prepared, style), font_key_, prepared.text};
    const auto found = sizes_.constFind(key);
    if (found != sizes_.constEnd()) {
        return *found;
    }
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &prepared, QSize(), widget);
    // Names renamed away leave their sizes behind: a bound on what they can hold.
    if (sizes_.size() >= MAXIMUM_KEPT_SIZES) {
        sizes_.clear();
    }
    sizes_.insert(key, size);
    return size;
}

void EditingItemDelegate::watch(QObject *object) const
{
    if (object == nullptr || watched_.contains(object)) {
        return;
    }
    watched_.append(object);
    object->installEventFilter(const_cast<EditingItemDelegate *>(this));
    QObject::connect(object, &QObject::destroyed, this, [this, object] {
        watched_.removeAll(object);
        forget_sizes();
    });
}

bool EditingItemDelegate::watch_rows(const QAbstractItemModel *model) const
{
    if (model == nullptr) {
        return false;
    }
    if (model == rows_model_) {
        return true;
    }
    for (const QMetaObject::Connection &connection : std::as_const(row_connections_)) {
        QObject::disconnect(connection);
    }
    row_connections_.clear();
    row_sizes_.clear();
    rows_model_ = model;
    auto *self = const_cast<EditingItemDelegate *>(this);
    const auto forget = [this] { row_sizes_.clear(); };
    row_connections_ << connect(model, &QAbstractItemModel::dataChanged, self,
                                [this](const QModelIndex &top_left, const QModelIndex &bottom_right) {
                                    if (top_left.parent().isValid() || top_left.column() > 0) {
                                        return;
                                    }
                                    const auto last = static_cast<int>(
                                        std::min<qint64>(bottom_right.row(), qint64(row_sizes_.size()) - 1));
                                    for (int row = std::max(0, top_left.row()); row <= last; ++row) {
                                        forget_row(row);
                                    }
                                });
    // Rows added at the end move no other row; anything else may.
    row_connections_ << connect(model, &QAbstractItemModel::rowsInserted, self,
                                [this, model](const QModelIndex &parent, int, int last) {
                                    if (parent.isValid() || last + 1 != model->rowCount(parent)) {
                                        row_sizes_.clear();
                                    }
                                });
    row_connections_ << connect(model, &QAbstractItemModel::rowsRemoved, self, forget);
    row_connections_ << connect(model, &QAbstractItemModel::rowsMoved, self, forget);
    row_connections_ << connect(model, &QAbstractItemModel::columnsInserted, self, forget);
    row_connections_ << connect(model, &QAbstractItemModel::columnsRemoved, self, forget);
    row_connections_ << connect(model, &QAbstractItemModel::columnsMoved, self, forget);
    row_connections_ << connect(model, &QAbstractItemModel::layoutChanged, self, forget);
    row_connections_ << connect(model, &QAbstractItemModel::modelReset, self, forget);
    row_connections_ << connect(model, &QObject::destroyed, self, [this] {
        rows_model_ = nullptr;
        row_connections_.clear();
        row_sizes_.clear();
    });
    return true;
}

void EditingItemDelegate::forget_sizes() const
{
    sizes_.clear();
    row_sizes_.clear();
}

void EditingItemDelegate::forget_row(int row) const
{
    if (row >= 0 && static_cast<size_t>(row) < row_sizes_.size()) {
        row_sizes_[static_cast<size_t>(row)].kept = false;
    }
}

bool EditingItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The view and its viewport are watched for changes only; the base class reads every
    // object it filters as an editor, and would take the view's own Tab and Escape keys.
    if (!watched_.contains(watched)) {
        auto *editor = qobject_cast<QWidget *>(watched);
        const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        if (editor != nullptr && key != nullptr && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Tab leaves the list with the name typed, as it leaves every list of the window,
            // rather than opening the next row's name, which the next keys typed would rename.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (auto *view = qobject_cast<QAbstractItemView *>(parent())) {
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
                QCoreApplication::sendEvent(view, &again);
            }
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ScreenChangeInternal:
    case QEvent::LocaleChange:
        forget_sizes();
        break;
    default:
        break;
    }
    return false;
}

uint qHash(const EditingItemDelegate::SizeKey &key, uint seed)
{
    return qHash(key.fields, seed) ^ qHash(key.font, seed) ^ qHash(key.text, seed);
}
