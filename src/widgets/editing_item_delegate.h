#pragma once

// An item delegate that leaves an item's text out while an editor is open over it. A
// list whose viewport takes a transparent style sheet passes it on to the editor, so the
// old name would show through what the user types; the list's own background, which the
// theme paints, stays visible behind the editor instead.
//
// It also remembers the sizes it measured. A list view lays out every row again whenever
// rows come or go, and measuring each row's text through the style made adding one name
// to a list of thousands cost thousands of text layouts. A size is kept for the option
// that produced it (text, font, state, decoration and the rest the style reads) and all
// are forgotten when the view's style, font, palette, properties or screen change.

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <array>
#include <vector>

class EditingItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit EditingItemDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // What a kept size was measured for: the option's other fields, its font's key and
    // its text.
    struct SizeKey {
        QByteArray fields;
        QString font;
        QString text;
        bool operator==(const SizeKey &other) const
        {
            return text == other.text && fields == other.fields && font == other.font;
        }
    };

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    static constexpr int MAXIMUM_KEPT_SIZES = 100000;

    // A row's last answer, for the item it was measured for.
    struct RowSize {
        const void *item = nullptr;
        QSize size;
        bool kept = false;
    };

    // The size as the style measures it, kept by the option that produced it.
    QSize measured_size(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void watch(QObject *object) const;
    // Follows the model's changes, which end rows' answers; false without a model.
    bool watch_rows(const QAbstractItemModel *model) const;
    void forget_sizes() const;
    void forget_row(int row) const;

    mutable QPersistentModelIndex editing_;
    mutable QHash<SizeKey, QSize> sizes_;
    mutable QFont keyed_font_;
    mutable QString font_key_;
    mutable QList<QObject *> watched_;
    // By row, of the first column: a layout asks the rows in order, and a hash's scattered
    // nodes made each answer a wait on memory.
    mutable std::vector<RowSize> row_sizes_;
    mutable const QAbstractItemModel *rows_model_ = nullptr;
    mutable QList<QMetaObject::Connection> row_connections_;
    // The option the rows' answers were given for: another one asks them all again.
    mutable std::array<qulonglong, 15> asked_fields_{};
    mutable QFont asked_font_;
};

uint qHash(const EditingItemDelegate::SizeKey &key, uint seed = 0);
