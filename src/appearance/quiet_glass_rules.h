#pragma once

// The state rules shared by the small push buttons of the workspace pages that carry the
// dynamic property quietGlassControl. Every page theme pastes the same text into its own
// sheet, so one button looks alike on every page.

#include <QColor>
#include <QString>
#include <QStringList>

namespace veldran::appearance {

struct QuietGlassColours {
    bool light = false;   // read only in aurora
    bool aurora = false;  // fixed translucent fills and borders instead of the three surfaces
    QString accent;
    QString selected;  // six-digit hexadecimal: the pressed and checked-hover fills derive from it
    QString ink;
    QString muted;
    QString border;
    QString base_surface;
    QString hover_surface;
};

// The label of a checked or pressed button: the accent, as dark or light as the tinted fills
// of those states need.
QColor quiet_glass_checked_ink(const QuietGlassColours &colours);

// Six rules (rest, hover, checked, checked hover, pressed, disabled), each with one
// selector per name in the given order. Later rules win over earlier ones of equal
// specificity, so the order is part of the result.
QString quiet_glass_control_qss(const QStringList &object_names, const QuietGlassColours &colours);

}  // namespace veldran::appearance
