#pragma once

// Makes the hexadecimal field of a Qt colour dialog directly editable: only a colour code
// "#" and up to six hexadecimal digits can be typed, every edit is rewritten into that
// form ("#" first, digits in upper case), a complete code becomes the dialog's current
// colour, and focusing the field selects the digits so that typing replaces the code.

#include <QColorDialog>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

class HexColourFieldController : public QObject {
    Q_OBJECT

public:
    // Parented to `parent` when given, else to the field, so by default it lives and dies
    // with the field.
    HexColourFieldController(QLineEdit *field, QColorDialog *dialog, QObject *parent = nullptr);

    QLineEdit *field() const { return field_; }

    // Rewrites a user edit into "#" and at most six upper-case digits, the cursor at the
    // end; an empty field stays empty.
    void ensure_prefix(const QString &text);
    // A complete code "#RRGGBB" (either case) that differs from the dialog's colour becomes
    // its current colour.
    void apply_valid_colour(const QString &text);
    // Selects the digits after the "#".
    void select_digits();
    // Focuses the field and selects its digits at once.
    void focus_for_typing();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> field_;
    QPointer<QColorDialog> dialog_;
    bool _normalizing = false;
};
