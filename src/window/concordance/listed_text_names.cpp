/*
 * Keeps a copy of a list's row texts and decides when that copy may be reused. A request through
 * of() follows the list anew if the list or its model has changed, then refills the copy if the
 * current flag is down. The model signals connected in follow() either append to the copy or drop
 * it. The flag and the copy change together: while the flag is up, there is one name per row, in
 * row order.
 */
#include "window/concordance/listed_text_names.h"

#include <QAbstractItemModel>
#include <QListWidget>

// The connected lambdas hold this, and the class is no QObject, so Qt would not drop them when it
// dies.
ListedTextNames::~ListedTextNames() { stop_following(); }

void ListedTextNames::stop_following()
{
    for (const QMetaObject::Connection &connection : _connections) {
        QObject::disconnect(connection);
    }
    _connections.clear();
}

const QStringList &ListedTextNames::of(QListWidget *list)
{
    // A null list passes through follow() too, which empties the copy, so the caller gets no names
    // left from an earlier list.
    if (list != _list || list == nullptr || list->model() != _model) {
        follow(list);
    }
    if (!_current && list != nullptr) {
        _names.clear();
        _names.reserve(list->count());
        for (int row = 0; row < list->count(); ++row) {
            _names.append(list->item(row)->text());
        }
        _current = true;
    }
    return _names;
}

void ListedTextNames::follow(QListWidget *list)
{
    stop_following();
    _names.clear();
    _current = false;
    _list = list;
    _model = list != nullptr ? list->model() : nullptr;
    if (_model.isNull()) {
        return;
    }
    QAbstractItemModel *model = _model;
    const auto stale = [this] { forget(); };
    _connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                                            [this](const QModelIndex &parent, int first, int last) {
                                                if (!parent.isValid()) {
                                                    rows_inserted(first, last);
                                                }
                                            }));
    _connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, stale));
    _connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsMoved, model, stale));
    _connections.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, model, stale));
    _connections.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, model, stale));
    _connections.push_back(
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex &, const QModelIndex &, const QVector<int> &roles) {
                             // In Qt an empty role list means that any role may have changed, so
                             // the text may have too.
                             if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole)) {
                                 forget();
                             }
                         }));
}

void ListedTextNames::forget()
{
    _current = false;
    _names.clear();
}

void ListedTextNames::rows_inserted(int first, int last)
{
    if (!_current || _list.isNull()) {
        return;
    }
    // With 5 names held, an insert at row 5 is an append; one at row 2 shifts later rows, so the
    // copy is dropped.
    if (first != _names.size()) {
        forget();
        return;
    }
    for (int row = first; row <= last; ++row) {
        const QListWidgetItem *item = _list->item(row);
        if (item == nullptr) {
            forget();
            return;
        }
        _names.append(item->text());
    }
}
