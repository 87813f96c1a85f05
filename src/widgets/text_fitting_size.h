#pragma once

// Sizes given in pixels are drawn for the desktop's usual font. A larger one, as a
// desktop's large-text setting gives, would cut the text they hold: these grow a given size
// to what the text needs at the control's present font and style, and never shrink it, so
// that at the usual font every control keeps exactly the size it is given.

#include <QSize>
#include <QString>

class QWidget;

namespace veldran::widgets {

// `given`, grown to hold `text` (the control's own when empty) with the room the control's
// style keeps round it: a push or tool button's padding and frame, a label's margins. A
// word-wrapped label grows only in height, for the width it has now. A dimension given as
// -1 is left free and stays -1.
QSize text_fitting_size(const QWidget &control, const QSize &given, const QString &text = QString());

// `given`, grown to what the layout of `container` needs for the controls it holds now.
QSize layout_fitting_size(QWidget &container, const QSize &given);

// Fixes the given dimensions of `control` at its text-fitting size, now and again whenever
// its font or style changes or it is shown, so that a style sheet set later on any holder
// is measured too; a word-wrapped label, whose height follows its width, also when it is
// resized, and only while it is shown.
void keep_text_fitting_size(QWidget *control, const QSize &given, const QString &text = QString());

}  // namespace veldran::widgets
