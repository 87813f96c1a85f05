#include "shell/keyboard_navigation.h"

#include "base/python_number.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QByteArray>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace veldran::shell {

namespace {

struct PositionEntry {
    double centre_y;
    double centre_x;
    QWidget *widget;
};

struct Row {
    double reference;
    QVector<QPair<double, QWidget *>> members;  // (centre x, widget) in joining order
};

bool reachable_by_tab(const QWidget *widget, const QWidget *root)
{
    return widget->isEnabled() && widget->isVisibleTo(root) && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// The widget's top-left corner in the root's coordinates. A widget outside the root's
// subtree is placed through global coordinates instead of walking a parent chain that
// never reaches the root.
QPoint origin_in(const QWidget *widget, const QWidget *root)
{
    if (widget == root) {
        return {0, 0};
    }
    if (root->isAncestorOf(widget)) {
        return widget->mapTo(root, QPoint(0, 0));
    }
    return widget->mapToGlobal(QPoint(0, 0)) - root->mapToGlobal(QPoint(0, 0));
}

// Whether a property's value counts as set: false, zero, empty text and no value do not.
bool truthy(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return false;
    }
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return !value.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    default:
        return value.toBool();
    }
}

bool is_candidate_class(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractItemView *>(widget) ||
           qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

// Where a control lies in reading order among others, in the root's coordinates: by rows
// KEYBOARD_ROW_TOLERANCE pixels tall, then from the left, as the route orders its stops.
bool reads_before(const QWidget *first, const QWidget *second, const QWidget *root)
{
    const QPointF one = QPointF(origin_in(first, root)) + QPointF(first->width(), first->height()) / 2.0;
    const QPointF other = QPointF(origin_in(second, root)) + QPointF(second->width(), second->height()) / 2.0;
    if (std::abs(one.y() - other.y()) > KEYBOARD_ROW_TOLERANCE) {
        return one.y() < other.y();
    }
    return one.x() < other.x();
}

// The focus is on a control that is no stop of the route now, as a button disabled or
// hidden by its own press is: the route goes on from the control's place rather than from
// its start. Its place is among the stops that share the nearest container with it, by
// reading order; the stop to go to is the first one usable from there on.
QWidget *stop_beside(const QWidget *root, const WidgetList &widgets, const QVector<QWidget *> &eligible,
                     const QWidget *current, bool forward)
{
    if (current == nullptr || root == nullptr || !root->isAncestorOf(current)) {
        return nullptr;
    }
    QHash<const QWidget *, int> depth_of;  // the control's containers, the root's depth 0
    QVector<const QWidget *> chain;
    for (const QWidget *widget = current; widget != nullptr; widget = widget->parentWidget()) {
        chain.prepend(widget);
        if (widget == root) {
            break;
        }
    }
    for (int depth = 0; depth < chain.size(); ++depth) {
        depth_of.insert(chain.at(depth), depth);
    }
    const auto shared_depth = [&](const QWidget *widget) {
        for (const QWidget *up = widget; up != nullptr; up = up->parentWidget()) {
            const auto found = depth_of.constFind(up);
            if (found != depth_of.constEnd()) {
                return found.value();
            }
        }
        return -1;
    };
    int nearest = -1;
    for (const QPointer<QWidget> &widget : widgets) {
        if (!widget.isNull()) {
            nearest = std::max(nearest, shared_depth(widget.data()));
        }
    }
    // The route's index just after the control's place: before the first close relative
    // that reads after it, else after the last close relative.
    int slot = -1;
    for (int index = 0; index < widgets.size(); ++index) {
        const QWidget *widget = widgets.at(index).data();
        if (widget == nullptr || shared_depth(widget) != nearest) {
            continue;
        }
        if (reads_before(current, widget, root)) {
            slot = index;
            break;
        }
        slot = index + 1;
    }
    if (slot < 0) {
        return nullptr;
    }
    const int count = static_cast<int>(widgets.size());
    for (int step = 0; step < count; ++step) {
        const int index = forward ? py::mod(slot + step, count) : py::mod(slot - 1 - step, count);
        QWidget *widget = widgets.at(index).data();
        if (eligible.contains(widget)) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace

bool _property_is_set(const QObject *object, const char *name)
{
    if (object == nullptr) {
        return false;
    }
    // QObject::property looks through every declared property of the class and its bases
    // before the dynamic ones, and each question's keyboard set-up asks this of every
    // control it holds: the dynamic names, a few at most, are looked at first.
    const QList<QByteArray> names = object->dynamicPropertyNames();
    return std::any_of(names.cbegin(), names.cend(), [name](const QByteArray &held) { return held == name; }) &&
           truthy(object->property(name));
}

void _let_tab_leave_views_and_editors(const QWidget *root)
{
    if (root == nullptr) {
        return;
    }
    // One walk of the tree, as a question asks this each time it is shown.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            view->setTabKeyNavigation(false);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            plain->setTabChangesFocus(true);
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            rich->setTabChangesFocus(true);
        }
    }
}

bool _keyboard_widget_is_inside(const QWidget *widget, const QWidget *ancestor)
{
    if (ancestor == nullptr) {
        return false;
    }
    for (const QWidget *current = widget; current != nullptr; current = current->parentWidget()) {
        if (current == ancestor) {
            return true;
        }
    }
    return false;
}

WidgetList _visual_keyboard_order(const QWidget *root, const WidgetList &widgets)
{
    if (root == nullptr) {
        return {};
    }
    QSet<const QWidget *> met;
    QVector<PositionEntry> entries;
    for (const QPointer<QWidget> &guarded : widgets) {
        QWidget *widget = guarded.data();
        if (widget == nullptr || met.contains(widget)) {
            continue;
        }
        met.insert(widget);
        if (!reachable_by_tab(widget, root)) {
            continue;
        }
        const QPoint origin = origin_in(widget, root);
        entries.append({origin.y() + widget->height() / 2.0, origin.x() + widget->width() / 2.0, widget});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const PositionEntry &a, const PositionEntry &b) {
        if (a.centre_y != b.centre_y) {
            return a.centre_y < b.centre_y;
        }
        return a.centre_x < b.centre_x;
    });

    QVector<Row> rows;
    for (const PositionEntry &entry : entries) {
        if (rows.isEmpty() || std::abs(entry.centre_y - rows.last().reference) > KEYBOARD_ROW_TOLERANCE) {
            rows.append({entry.centre_y, {{entry.centre_x, entry.widget}}});
            continue;
        }
        Row &row = rows.last();
        const double joined = row.members.size();
        row.reference = (row.reference * joined + entry.centre_y) / (joined + 1.0);
        row.members.append({entry.centre_x, entry.widget});
    }

    WidgetList ordered;
    for (Row &row : rows) {
        std::stable_sort(
            row.members.begin(), row.members.end(),
            [](const QPair<double, QWidget *> &a, const QPair<double, QWidget *> &b) { return a.first < b.first; });
        for (const auto &member : row.members) {
            ordered.append(member.second);
        }
    }
    return ordered;
}

WidgetList _keyboard_focus_candidates(const QWidget *root)
{
    if (root == nullptr) {
        return {};
    }
    QVector<QWidget *> candidates;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!is_candidate_class(widget) && !_property_is_set(widget, "veldranKeyboardFocusable")) {
            continue;
        }
        // A spin box stands for its own editor.
        if (qobject_cast<QLineEdit *>(widget) && qobject_cast<QAbstractSpinBox *>(widget->parentWidget())) {
            continue;
        }
        candidates.append(widget);
    }

    // An exclusive group is one stop: its checked button, else its first. The retained
    // button is chosen before usability is judged, so a disabled checked button leaves the
    // group without a stop.
    for (const QButtonGroup *group : root->window()->findChildren<QButtonGroup *>()) {
        if (!group->exclusive()) {
            continue;
        }
        QVector<QWidget *> grouped;
        for (QAbstractButton *button : group->buttons()) {
            if (candidates.contains(button)) {
                grouped.append(button);
            }
        }
        if (grouped.size() < 2) {
            continue;
        }
        QWidget *retained = grouped.first();
        for (QWidget *button : grouped) {
            if (static_cast<QAbstractButton *>(button)->isChecked()) {
                retained = button;
                break;
            }
        }
        for (QWidget *button : grouped) {
            if (button != retained) {
                candidates.removeAll(button);
            }
        }
    }

    WidgetList guarded;
    guarded.reserve(candidates.size());
    for (QWidget *widget : candidates) {
        guarded.append(widget);
    }
    return _visual_keyboard_order(root, guarded);
}

bool _move_keyboard_focus(const QWidget *root, const WidgetList &widgets, bool forward)
{
    QVector<QWidget *> eligible;
    for (const QPointer<QWidget> &guarded : widgets) {
        QWidget *widget = guarded.data();
        if (widget != nullptr && root != nullptr && reachable_by_tab(widget, root)) {
            eligible.append(widget);
        }
    }
    if (eligible.isEmpty()) {
        return false;
    }
    const QWidget *current = QApplication::focusWidget();
    // A control disabled while a prompt over the window has the keys hands the window's own
    // focus on: the place is the window's focus, not the prompt's.
    if (root != nullptr && (current == nullptr || !root->isAncestorOf(current)) && root->focusWidget() != nullptr) {
        current = root->focusWidget();
    }
    int current_index = -1;
    if (current != nullptr) {
        // A stop inside another (a field's clear button) is where the focus is, not the
        // stop around it: from there, Tab would lead back to it again and again.
        for (int i = 0; i < eligible.size(); ++i) {
            if (eligible.at(i) == current) {
                current_index = i;
                break;
            }
            if (current_index < 0 && _keyboard_widget_is_inside(current, eligible.at(i))) {
                current_index = i;
            }
        }
    }
    QWidget *target = nullptr;
    if (current_index >= 0) {
        target = eligible.at(py::mod(current_index + (forward ? 1 : -1), eligible.size()));
    } else if ((target = stop_beside(root, widgets, eligible, current, forward)) == nullptr) {
        target = forward ? eligible.first() : eligible.last();
    }
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return target->hasFocus();
}

void _set_roving_button_focus(const WidgetList &buttons, int active_index)
{
    QVector<QWidget *> present;
    for (const QPointer<QWidget> &button : buttons) {
        if (!button.isNull()) {
            present.append(button.data());
        }
    }
    if (present.isEmpty()) {
        return;
    }
    const int index = std::max(0, std::min(active_index, static_cast<int>(present.size()) - 1));
    for (int position = 0; position < present.size(); ++position) {
        present.at(position)->setFocusPolicy(position == index ? Qt::StrongFocus : Qt::NoFocus);
    }
}

int _roving_key_target(int key, int current, int count)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return (current - 1 + count) % count;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return (current + 1) % count;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return -1;
    }
}

}  // namespace veldran::shell
