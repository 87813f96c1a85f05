#pragma once

// Lookups of the window's widgets by object name. A lookup that finds nothing is how a
// control comes to reach nothing without a word, so every lookup by name goes through
// here and is remembered: once every workspace is built, each remembered name must find
// its widget, and the ones that do not can be listed.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace veldran::window_lookup {

void remember(const QObject *scope, const QString &name, const QMetaObject &type);

// The remembered lookups whose scope is still alive and still holds no descendant of that
// name and type, one "scope: name (type)" each.
QStringList unresolved();

// The first descendant of `scope` of type T named `name`; null when `scope` is null or has
// none. An empty name matches any descendant and is not remembered.
template <typename T>
T *named_child(const QObject *scope, const QString &name, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    if (scope == nullptr) {
        return nullptr;
    }
    if (!name.isEmpty()) {
        remember(scope, name, T::staticMetaObject);
    }
    return scope->findChild<T *>(name, options);
}

template <typename T>
QList<T *> named_children(const QObject *scope, const QString &name)
{
    if (scope == nullptr) {
        return {};
    }
    if (!name.isEmpty()) {
        remember(scope, name, T::staticMetaObject);
    }
    return scope->findChildren<T *>(name);
}

}  // namespace veldran::window_lookup
