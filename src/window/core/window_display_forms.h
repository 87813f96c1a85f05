#pragma once

// Small display forms several files of one workspace share. They live here, not in each
// file's unnamed namespace, so that the files of a feature folder can be compiled as one
// unit without defining them twice.

#include "base/python_number.h"
#include "models/model_values.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace veldran::window_forms {

// The placeholder of a figure not yet known.
inline const QString DASH = QStringLiteral("\u2014");
inline const QString TIME_DASH = QStringLiteral("Time: \u2014");

// A count with thousands separators, as the tables and summaries show it.
inline QString grouped(long long value) { return QString::fromStdString(veldran::py::group_thousands(value)); }

// Text case-folded the way names are compared (the models' own folding).
using veldran::models::casefolded;

// Seconds with two decimals and a point whatever the locale, for timings in messages.
inline QString two_decimals(double seconds) { return QString::fromStdString(veldran::py::format_fixed(seconds, 2)); }

// Whether a list of guarded widgets holds `widget`.
inline bool holds(const std::vector<QPointer<QWidget>> &widgets, const QWidget *widget)
{
    for (const QPointer<QWidget> &entry : widgets) {
        if (entry.data() == widget) {
            return true;
        }
    }
    return false;
}

}  // namespace veldran::window_forms
