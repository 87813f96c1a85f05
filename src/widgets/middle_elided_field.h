#pragma once

// A read-only field for a value the user reads rather than types, such as a folder: when
// the value is wider than the field, its middle gives way to an ellipsis while the field
// has no focus, so that both its start and its end (the folder's own name) show; with the
// focus the field holds the whole value, to select and copy. The owner puts the whole value
// in the tooltip.

#include <QLineEdit>

class MiddleElidedField : public QLineEdit {
    Q_OBJECT

public:
    explicit MiddleElidedField(QWidget *parent = nullptr);

    void set_value(const QString &value);
    QString value() const { return value_; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The value, whole or shortened to the room the field paints its text in.
    void show_value();

    QString value_;
};
