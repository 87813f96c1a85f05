#include "widgets/scope_line_edit.h"

#include "base/python_number.h"

#include <QToolButton>

#include <algorithm>

ScopeLineEdit::ScopeLineEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    reset_button = new QToolButton(this);
    reset_button->setText(QStringLiteral("\u00D7"));
    reset_button->setToolTip(QStringLiteral("Use the entire corpus"));
    reset_button->setFocusPolicy(Qt::NoFocus);
    reset_button->setCursor(Qt::PointingHandCursor);
    reset_button->setFixedSize(22, 22);
    connect(reset_button, &QToolButton::clicked, this, &ScopeLineEdit::clearScopeRequested);
    reset_button->hide();
    // The text keeps clear of the button whether or not it shows.
    setTextMargins(0, 0, 24, 0);
    set_appearance_mode(QStringLiteral("dark"));
}

void ScopeLineEdit::set_appearance_mode(const QString &mode)
{
    set_field_appearance_mode(mode);
    set_reset_appearance_mode(mode);
}

namespace {

// An unchanged sheet is left alone. Its colours are laid over the palette whenever the
// widget is polished, and a palette that reaches it from a parent leaves them in place,
// so polishing again with the same sheet would change nothing.
void set_sheet_of_mode(QWidget &widget, const QString &mode, const QString &light, const QString &dark)
{
    const QString &sheet = mode == QLatin1String("light") ? light : dark;
    if (widget.styleSheet() != sheet) {
        widget.setStyleSheet(sheet);
    }
}

}  // namespace

void ScopeLineEdit::set_field_appearance_mode(const QString &mode)
{
    set_sheet_of_mode(*this, mode,
                      QStringLiteral("QLineEdit { background-color: #FFFFFF; color: #1C1C1E; border: 1px solid "
                                     "#E5E5EA; border-radius: 3px; padding: 5px 8px; }"),
                      QStringLiteral("QLineEdit { background-color: rgb(39, 44, 54); color: white; border: 1px "
                                     "solid rgb(52, 59, 72); border-radius: 3px; padding: 5px 8px; }"));
}

void ScopeLineEdit::set_reset_appearance_mode(const QString &mode)
{
    set_sheet_of_mode(*reset_button, mode,
                      QStringLiteral("QToolButton { color: #3A3A3C; background: transparent; border: none; padding: "
                                     "0px; } QToolButton:hover { background-color: #E5E5EA; border-radius: 3px; }"),
                      QStringLiteral("QToolButton { color: white; background: transparent; border: none; padding: "
                                     "0px; } QToolButton:hover { background-color: rgb(52, 59, 72); border-radius: "
                                     "3px; }"));
}

void ScopeLineEdit::setResetVisible(bool visible) { reset_button->setVisible(visible); }

void ScopeLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int x = width() - reset_button->width() - 3;
    const int y = std::max(0, static_cast<int>(veldran::py::floordiv(height() - reset_button->height(), 2)));
    reset_button->move(x, y);
}
