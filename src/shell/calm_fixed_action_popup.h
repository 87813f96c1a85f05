#pragma once

// A short in-window action menu with deterministic mouse handling: a painted, rounded
// card of flat item buttons, each mirroring an existing QAction. It is an ordinary child of
// its parent (no window flags), so it is drawn inside that widget. While shown it watches
// the application and hides on a press outside itself and its owner's exclusion widgets,
// or when the application is deactivated; the press still reaches its target. Activating
// an item hides the card first and triggers the action on the next turn of the event loop.
//
// addAction and actions hide QWidget's non-virtual functions of the same names: call them
// through a CalmFixedActionPopup pointer, never through a QWidget one.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVector>

class QAction;
class QPushButton;
class QVBoxLayout;

class CalmFixedActionPopup : public QFrame {
    Q_OBJECT

public:
    // Delay between closing the card and triggering the chosen action.
    static constexpr int ACTION_DISPATCH_DELAY_MS = 0;

    explicit CalmFixedActionPopup(QWidget *parent = nullptr);

    // Appends an item for an existing action and returns it. Throws std::invalid_argument
    // with "CalmFixedActionPopup requires an existing QAction" for a null action.
    QAction *addAction(QAction *action);
    // Appends a separator line and returns its action, which the popup owns.
    QAction *addSeparator();
    // The entries' actions in the order added, separators included; an action destroyed
    // meanwhile is left out.
    QList<QAction *> actions() const;
    // The geometry of the action's item or separator in the popup; empty when the action
    // has no entry here.
    QRect actionGeometry(QAction *action) const;
    // The widget that shows the action: its item button or separator frame, or null.
    QWidget *action_widget(QAction *action) const;

    // Widgets whose presses do not dismiss the popup; null entries are skipped.
    void setDismissalExclusions(const QList<QWidget *> &widgets);

    // Shows the card at a global position, sized to its entries and kept inside the
    // parent, and gives it the keyboard focus.
    void popup(const QPoint &position);

    // The card, ink, muted, border, selection and selected-text colours.
    void apply_colours(const QColor &card, const QColor &ink, const QColor &muted, const QColor &border,
                       const QColor &selected, const QColor &selected_ink);

    QColor card_colour() const { return card_colour_; }
    QColor border_colour() const { return border_colour_; }
    bool activation_pending() const { return activation_pending_; }

    // True when `widget` is a widget and `root` is it or one of its ancestors.
    static bool _contains_widget(const QWidget *root, const QObject *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void aboutToShow();
    void aboutToHide();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry {
        QPointer<QAction> action;
        QPointer<QWidget> widget;
        bool separator = false;
    };

    void _sync_action(QAction *action);
    void _activate(const QPointer<QAction> &action);
    const Entry *entry_for(const QAction *action) const;
    // The widget a press on a native window goes to, for the exclusion tests.
    QWidget *press_target(QObject *watched, const QPoint &global_position) const;
    QList<QPushButton *> usable_entries() const;
    bool is_entry_widget(const QObject *object) const;

    QColor card_colour_{QStringLiteral("#FFFFFF")};
    QColor border_colour_{QStringLiteral("#C7CBD1")};
    QVector<Entry> entries_;
    bool activation_pending_ = false;
    QVector<QPointer<QWidget>> dismissal_exclusions_;
    QVBoxLayout *layout_ = nullptr;
};
