#pragma once

// The Tab route of a region in screen order. Controls that were created by one form and
// moved into other layouts no longer follow Qt's focus chain, so a window (or a popup)
// lists its controls with _keyboard_focus_candidates and moves along that list with
// _move_keyboard_focus from its focusNextPrevChild override. Nothing here keeps state:
// each call reads the widget tree as it is.

#include <QList>
#include <QPointer>
#include <QVector>

class QObject;
class QWidget;

namespace veldran::shell {

// Controls listed with guarded pointers, so a control destroyed while a list is held is
// skipped rather than touched.
using WidgetList = QVector<QPointer<QWidget>>;

// Rows of a visual order open when a control's centre lies more than this many pixels
// from the row's running mean.
constexpr double KEYBOARD_ROW_TOLERANCE = 12.0;

// Whether the object's dynamic property counts as set: absent, false, zero and empty
// text do not.
bool _property_is_set(const QObject *object, const char *name);

// True when `widget` is `ancestor` or lies below it through parentWidget; false for null.
bool _keyboard_widget_is_inside(const QWidget *widget, const QWidget *ancestor);

// The usable widgets of `widgets` (enabled, visible relative to `root`, reachable by Tab;
// null entries and repetitions dropped) in visual order relative to `root`: rows top to
// bottom, left to right inside a row, equal centres in input order.
WidgetList _visual_keyboard_order(const QWidget *root, const WidgetList &widgets);

// The focusable controls below `root` (buttons, item views, sliders, spin boxes, combo
// boxes, line and text editors, and any widget whose veldranKeyboardFocusable property is
// true), a spin box's own editor left out, one button per exclusive button group of the
// root's window, in visual order.
WidgetList _keyboard_focus_candidates(const QWidget *root);

// Moves the focus one step along `widgets` (forward for Tab), wrapping at both ends; a
// focus outside the list starts at the first (forward) or last control. The target gets a
// Tab or Backtab focus reason. Returns whether the target holds the focus afterwards;
// false, with the focus untouched, when no entry is usable.
bool _move_keyboard_focus(const QWidget *root, const WidgetList &widgets, bool forward);

// Tab leaves every item view and plain or rich text editor below `root` instead of moving
// between items or inserting a tab.
void _let_tab_leave_views_and_editors(const QWidget *root);

// Makes the button at `active_index` (clamped to the present buttons; null entries do not
// count) the group's one Tab stop: StrongFocus for it, NoFocus for the others.
void _set_roving_button_focus(const WidgetList &buttons, int active_index);

// Where an arrow, Home or End key moves a roving group's selection from `current` among
// `count` entries: the arrows wrap at both ends. -1 for any other key.
int _roving_key_target(int key, int current, int count);

}  // namespace veldran::shell
