/*
 * Keeps one process-wide table of name lookups, filled by remember() and read by unresolved(),
 * which repeats each search on the scopes still alive. Entries are never removed, and a destroyed
 * scope only turns its entry's pointer null.
 */
#include "window/core/named_lookup.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>

namespace veldran::window_lookup {

namespace {

struct Lookup {
    QPointer<const QObject> scope;
    QString name;
    const QMetaObject *type = nullptr;
};

// By scope address, name and type: a theme pass repeats the same lookups many times over.
QHash<QString, Lookup> &lookups()
{
    static QHash<QString, Lookup> remembered;
    return remembered;
}

QString scope_label(const QObject *scope)
{
    const QString name = scope->objectName();
    return name.isEmpty() ? QString::fromLatin1(scope->metaObject()->className()) : name;
}

}  // namespace

void remember(const QObject *scope, const QString &name, const QMetaObject &type)
{
    const QString key = QString::number(reinterpret_cast<quintptr>(scope), 16) + QLatin1Char('|') + name +
                        QLatin1Char('|') + QLatin1String(type.className());
    Lookup &lookup = lookups()[key];
    // Null for an entry just created and for one whose scope was destroyed; in the second case a
    // new object at the same address takes the entry over.
    if (lookup.scope.isNull()) {
        lookup = Lookup{scope, name, &type};
    }
}

QStringList unresolved()
{
    QStringList misses;
    for (const Lookup &lookup : qAsConst(lookups())) {
        if (lookup.scope.isNull()) {
            continue;
        }
        bool found = false;
        for (QObject *child : lookup.scope->findChildren<QObject *>(lookup.name)) {
            // The cast also accepts subclasses of the type, as findChild does.
            found = found || lookup.type->cast(child) != nullptr;
        }
        if (!found) {
            misses << scope_label(lookup.scope) + QStringLiteral(": ") + lookup.name + QStringLiteral(" (") +
                          QLatin1String(lookup.type->className()) + QLatin1Char(')');
        }
    }
    // Hash order is arbitrary, so sorting keeps the list stable; scopes sharing a label can yield
    // equal lines.
    misses.sort();
    misses.removeDuplicates();
    return misses;
}

}  // namespace veldran::window_lookup
