/*
 * Builds the button rules as plain text. quiet_glass_control_qss first settles the fills and
 * borders, from the caller's surfaces or from the aurora constants, then derives the pressed and
 * checked-hover fills from `selected` and takes their label colour from quiet_glass_checked_ink.
 * rule() writes one block per state, and selectors() repeats the state for every button name.
 */
#include "appearance/quiet_glass_rules.h"

#include "appearance/colour_blending.h"

#include <QColor>

namespace veldran::appearance {

namespace {

// The state goes after the property test, as in QPushButton#name[quietGlassControl="true"]:hover.
// Names come without the "#", and the list needs at least one, or the block would have no
// selector.
QString selectors(const QStringList &object_names, const QString &state)
{
    QStringList parts;
    parts.reserve(object_names.size());
    for (const QString &name : object_names) {
        parts << QStringLiteral("QPushButton#") + name + QStringLiteral("[quietGlassControl=\"true\"]") + state;
    }
    return parts.join(QStringLiteral(",\n"));
}

// `extra` is pasted after the border's semicolon, so it must bring its own leading space and
// closing semicolon.
QString rule(const QStringList &object_names, const QString &state, const QString &background, const QString &color,
             const QString &border, const QString &extra = QString())
{
    return selectors(object_names, state) + QStringLiteral(" {\n                background:") + background +
           QStringLiteral("; color:") + color + QStringLiteral(";\n                border:1px solid ") + border +
           QStringLiteral(";") + extra + QStringLiteral("\n            }");
}

}  // namespace

QColor quiet_glass_checked_ink(const QuietGlassColours &colours)
{
    // The accent itself read 2.3:1 on the dark looks' tint.
    const QColor selected(colours.selected);
    // The candidates are the fills of the checked, pressed and checked-hover rules, so the factors
    // 112 and 104 must stay equal to those in quiet_glass_control_qss. For a `selected` of #808080
    // the other two fills are #727272 and #858585.
    return legible_on(QColor(colours.accent), {selected, selected.darker(112), selected.lighter(104)},
                      LEGIBLE_TEXT_CONTRAST);
}

QString quiet_glass_control_qss(const QStringList &object_names, const QuietGlassColours &colours)
{
    QString base = colours.base_surface;
    QString base_border = colours.border;
    QString hover = colours.hover_surface;
    // Outside aurora a disabled button keeps the resting fill and border. Its rule still matters:
    // it comes after the :checked rule, so a button that is both checked and disabled loses the
    // accent look.
    QString disabled = colours.base_surface;
    QString disabled_border = colours.border;
    if (colours.aurora) {
        base = colours.light ? QStringLiteral("rgba(248,251,255,218)") : QStringLiteral("rgba(52,63,96,214)");
        base_border = colours.light ? QStringLiteral("rgba(112,146,220,118)") : QStringLiteral("rgba(147,174,242,96)");
        hover = colours.light ? QStringLiteral("rgba(255,255,255,242)") : QStringLiteral("rgba(67,80,120,246)");
        disabled = colours.light ? QStringLiteral("rgba(248,251,255,126)") : QStringLiteral("rgba(45,56,88,130)");
        disabled_border =
            colours.light ? QStringLiteral("rgba(112,146,220,72)") : QStringLiteral("rgba(147,174,242,56)");
    }
    const QColor selected(colours.selected);
    const QString pressed = selected.darker(112).name();
    const QString selected_hover = selected.lighter(104).name();
    const QString on_selected = quiet_glass_checked_ink(colours).name();

    const QString separator = QStringLiteral("\n            ");
    return separator +
           QStringList{
               rule(object_names, QString(), base, colours.muted, base_border, QStringLiteral(" font-weight:400;")),
               rule(object_names, QStringLiteral(":hover"), hover, colours.ink, colours.accent),
               rule(object_names, QStringLiteral(":checked"), colours.selected, on_selected, colours.accent),
               rule(object_names, QStringLiteral(":checked:hover"), selected_hover, on_selected, colours.accent),
               rule(object_names, QStringLiteral(":pressed"), pressed, on_selected, colours.accent),
               rule(object_names, QStringLiteral(":disabled"), disabled, colours.muted, disabled_border),
           }
               .join(separator) +
           QStringLiteral("\n        ");
}

}  // namespace veldran::appearance
