#pragma once

// Colour texts shared by the shell widgets and their style sheets.

#include <QColor>
#include <QPair>
#include <QString>
#include <QVector>

namespace veldran::shell {

// The opaque blend first × (1 − amount) + second × amount as "#rrggbb". The amount is
// clamped to 0..1 with NaN reading 1; channels round half to even; both alphas are
// ignored; a colour that is not valid counts as black.
QString _mix(const QColor &first, const QColor &second, double amount);

// "#rrggbb" of a valid colour (alpha dropped), else the brand accent "#B53464" unchanged.
QString _name(const QColor &colour);

// The colour as "rgba(r,g,b,a)" with four decimal channels and no spaces.
QString rgba_text(const QColor &colour);

// The shared title-glass gradient of the aurora style: four (position, colour) stops.
QVector<QPair<double, QColor>> aurora_header_gradient_stops(bool light);

// The same gradient as a horizontal style-sheet qlineargradient.
QString aurora_header_gradient_css(bool light);

}  // namespace veldran::shell
