#pragma once

// Routes the help text of one window to its own tooltip window and gives the window's
// menus and combo-box lists the window's popup styling as they appear. It sits on the
// application object, so it sees every event first, and acts only on widgets whose chain
// of parent widgets reaches its owner: other windows keep the platform's tooltips and
// styling. It consumes only the tooltip events for which it showed its window.

#include <QObject>
#include <QPointer>

class QWidget;
class ShellOwner;
class VeldranTooltipPopup;

class VeldranTooltipFilter : public QObject {
    Q_OBJECT

public:
    // The owner's object name for its word list scope label, whose tooltips stay with the
    // ordinary handling (the window opens a hover card from them).
    static const QString UNHANDLED_TOOLTIP_OBJECT_NAME;

    // The owner is required: it is the filter's parent and the tooltip window's.
    explicit VeldranTooltipFilter(QWidget *owner);

    // True for a widget that is the owner or lies below it through parentWidget.
    bool belongs_to_owner(const QObject *watched) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *owner() const { return owner_; }
    VeldranTooltipPopup *popup() const { return popup_; }

private:
    // The text to show for a tooltip event on `widget`: an item's own hover text in the
    // owner's file and speaker lists, else the widget's tooltip unless the item under the
    // pointer has one of its own (then empty: the view shows the item's).
    QString tooltip_text(QWidget *widget, const QPoint &position) const;
    ShellOwner &services() const;

    QWidget *owner_;
    VeldranTooltipPopup *popup_;
};
