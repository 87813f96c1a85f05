#pragma once

// A line edit with a small reset button at its right end. A click only announces the
// reset: the owner decides what resetting means and when the button shows.

#include <QLineEdit>

class QToolButton;

class ScopeLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit ScopeLineEdit(const QString &text = QString(), QWidget *parent = nullptr);

    // "light" exactly selects the light pair of style sheets; anything else the dark pair.
    void set_appearance_mode(const QString &mode);
    // One sheet of that pair: the field's own, or its reset button's.
    void set_field_appearance_mode(const QString &mode);
    void set_reset_appearance_mode(const QString &mode);
    void setResetVisible(bool visible);

    QToolButton *reset_button = nullptr;

signals:
    void clearScopeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
