#pragma once

// Scope records and list readings shared by the scope tests.

#include "window/main_window.h"

#include <QListWidget>
#include <QMetaType>
#include <QStringList>

Q_DECLARE_METATYPE(Main::AnalysisScope)

inline Main::AnalysisScope scope_record(const QString &mode, const QString &kind, const QStringList &details,
                                        const QStringList &labels, const QStringList &ids = {})
{
    Main::AnalysisScope made;
    made.mode = mode;
    made.detail_kind = kind;
    made.details = details;
    made.source_labels = labels;
    made.group_ids = ids;
    return made;
}

inline QStringList list_item_texts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}
