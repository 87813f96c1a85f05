#pragma once

// A list widget's items read as a person reads them: every item's text in list order, or
// only those a filter leaves visible.

#include <QListWidget>
#include <QStringList>

namespace veldran::test {

inline QStringList list_texts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

inline QStringList shown_list_texts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden()) {
            texts << list->item(row)->text();
        }
    }
    return texts;
}

}  // namespace veldran::test
