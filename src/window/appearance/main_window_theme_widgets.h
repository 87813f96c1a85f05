#pragma once

// How the themes reach widgets of workspaces that are built by other features: the page
// that owns a widget is searched for the widget's object name, so a workspace that is not
// built yet, or a widget it does not have, is simply skipped.

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QWidget>

#include "window/core/named_lookup.h"

namespace veldran::window_theme {

// The first descendant of `scope` of type T under `name` (any name when empty); null when
// `scope` is null or has none.
template <typename T>
T *named(QWidget *scope, const QString &name = QString())
{
    return window_lookup::named_child<T>(scope, name);
}

template <typename T>
QList<T *> all_named(QWidget *scope, const QString &name = QString())
{
    return window_lookup::named_children<T>(scope, name);
}

// The palette roles set to one colour in every colour group.
inline void set_palette_roles(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const QColor &colour)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles) {
        palette.setColor(QPalette::All, role, colour);
    }
    widget->setPalette(palette);
}

// Sets a sheet only when it differs from the widget's own: Qt re-polishes a widget and
// every descendant on each setStyleSheet, even to the sheet it already has, and an accent
// change leaves most of the themes' sheets as they were.
inline void set_sheet(QWidget *widget, const QString &sheet)
{
    if (widget != nullptr && widget->styleSheet() != sheet) {
        widget->setStyleSheet(sheet);
    }
}

// Lays the sheets that apply to a widget over its palette again. A new palette replaces the
// colours the sheets had laid, and only a changed sheet lays them again by itself.
inline void lay_sheets_again(QWidget *widget)
{
    if (widget != nullptr && qstrcmp(widget->style()->metaObject()->className(), "QStyleSheetStyle") == 0) {
        widget->style()->polish(widget);
    }
}

// Sets a colour property read at paint time and repaints.
inline void set_paint_colour(QWidget *widget, const char *property, const QString &colour)
{
    if (widget != nullptr) {
        widget->setProperty(property, colour);
        widget->update();
    }
}

}  // namespace veldran::window_theme
