#include "widgets/editing_item_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QStyle>

namespace {

// Everything of a prepared option the style's item size reads but its font and text, as
// raw values: formatting them as text for every row of every layout was most of the cost
// of measuring a row that was measured before.
QByteArray size_fields(const QStyleOptionViewItem &option, const QStyle *style)
{
    const qulonglong fields[] = {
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
    };
    return QByteArray(reinterpret_cast<const char *>(fields), sizeof fields);
}

}  // namespace

EditingItemDelegate::EditingItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *EditingItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor != nullptr) {
        editing_ = index;
    }
    return editor;
}

void EditingItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editing_ == index) {
        editing_ = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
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
        sizes_.clear();
    });
}

bool EditingItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The view and its viewport are watched for changes only; the base class reads every
    // object it filters as an editor, and would take the view's own Tab and Escape keys.
    if (!watched_.contains(watched)) {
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
        sizes_.clear();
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
