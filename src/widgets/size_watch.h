#pragma once

// A row that gives way to the width it is given refits whenever that width may have
// changed: when it is resized or shown and, where asked, when its layout is asked to lay
// it out again (a font or a style changed what its controls need).

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace veldran::widgets {

// Runs `fit` on each such event of `widget` until the returned object is deleted.
std::unique_ptr<QObject> watch_size(QWidget *widget, std::function<void()> fit, bool layout_requests = false);

}  // namespace veldran::widgets
