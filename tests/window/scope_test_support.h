/*
 * Builds an analysis scope from its five fields in one call, and declares the type to Qt's
 * meta-type system so that test data columns can carry it.
 */
#pragma once

// Scope records shared by the scope tests.

#include "window/core/main_window.h"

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
