#pragma once

// The texts a list shows, in its order, as the "all texts" scope reads them. An import adds
// one row at the end per text and the scope is read after each: reading every row again
// made each text's commit cost grow with the corpus. Rows added at the end are appended;
// any other change to the list is read whole at the next request.

#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QAbstractItemModel;
class QListWidget;

class ListedTextNames {
public:
    ListedTextNames() = default;
    ~ListedTextNames();
    ListedTextNames(const ListedTextNames &) = delete;
    ListedTextNames &operator=(const ListedTextNames &) = delete;

    // The text of every row of `list`, first to last.
    const QStringList &of(QListWidget *list);

private:
    void follow(QListWidget *list);
    void stop_following();
    void forget();
    void rows_inserted(int first, int last);

    QPointer<QListWidget> _list;
    QPointer<QAbstractItemModel> _model;
    std::vector<QMetaObject::Connection> _connections;
    QStringList _names;
    bool _current = false;
};
