#pragma once

// The about card: the mark, the product name and line, the version and the copyright
// line on a rounded card of its own colours, with a small red close button in the title
// strip. It offers no choice: every way out ends it with QMessageBox::Ok.

#include "widgets/veldran_popup_window.h"

#include <QColor>

class QLabel;
class QToolButton;

class VeldranAboutPrompt : public VeldranPopupWindow {
    Q_OBJECT

public:
    explicit VeldranAboutPrompt(QWidget *parent = nullptr);

    // The card follows the light or dark mode only; neither the visual style nor the
    // accent enters its colours.
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    QColor about_background() const { return _about_background; }
    QColor about_border() const { return _about_border; }

    QToolButton *close_button = nullptr;
    QLabel *mark_label = nullptr;
    QLabel *name_label = nullptr;
    QLabel *product_label = nullptr;
    QLabel *version_label = nullptr;
    QLabel *copyright_label = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _about_background;
    QColor _about_border;
};
