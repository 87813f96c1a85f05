/*
 * Turns rule lists into sheet text by plain concatenation, in list order, and supplies small
 * helpers that format colours for declarations. Ready text from verbatim_rule takes the same path
 * as built rules but skips the indentation.
 */
#include "appearance/style_rules.h"

#include "appearance/colour_blending.h"

#include <QColor>

namespace veldran::appearance {

namespace {

const QString RULE_INDENT = QStringLiteral("            ");
const QString DECLARATION_INDENT = QStringLiteral("                ");

}  // namespace

StyleRule verbatim_rule(const QString &text)
{
    StyleRule rule;
    rule.text = text;
    return rule;
}

QString write_style_rules(const StyleRules &rules)
{
    QString sheet = QStringLiteral("\n");
    bool first = true;
    for (const StyleRule &rule : rules) {
        // The break goes before every rule but the first, so an empty list still gives the opening
        // break and the closing indent.
        if (!first) {
            sheet += QLatin1Char('\n');
        }
        first = false;
        if (rule.selectors.isEmpty()) {
            sheet += rule.text;
            continue;
        }
        QStringList selectors;
        selectors.reserve(rule.selectors.size());
        for (const QString &selector : rule.selectors) {
            selectors << RULE_INDENT + selector;
        }
        sheet += selectors.join(QStringLiteral(",\n")) + QStringLiteral(" {\n");
        for (const QString &item : rule.declarations) {
            sheet += DECLARATION_INDENT + item + QStringLiteral(";\n");
        }
        sheet += RULE_INDENT + QStringLiteral("}");
    }
    return sheet + QStringLiteral("\n        ");
}

QString darker_name(const QString &colour, int factor) { return QColor(colour).darker(factor).name(); }

// Only the hexadecimal digits are put in capitals; the fixed letter case matters because sheets
// are compared as text.
QString ink_on(const QString &fill)
{
    return QStringLiteral("color:") + readable_text_color(QColor(fill)).name(QColor::HexRgb).toUpper();
}

}  // namespace veldran::appearance
