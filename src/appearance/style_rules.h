#pragma once

// Style sheets as lists of rules, written out in one layout. The page themes compare
// sheets as text before setting them again, so equal rules must always give equal text:
// the writer adds nothing that depends on the locale or on earlier calls.

#include <QString>
#include <QStringList>
#include <QVector>

namespace veldran::appearance {

// One rule: its selectors (sharing the declarations) and its declarations in order, each
// without the closing semicolon. A rule without selectors stands for ready text (such as
// the quiet glass rules) pasted into the sheet unchanged.
struct StyleRule {
    QStringList selectors;
    QStringList declarations;
    QString text;
};
using StyleRules = QVector<StyleRule>;

// Pasted text in place of a rule.
StyleRule verbatim_rule(const QString &text);

// The sheet: a line break, then each rule as its selectors (one per line, joined by
// ",\n", twelve spaces before each), " {", one declaration a line (sixteen spaces, ending
// in ";") and "}" on a line of its own after twelve spaces; rules are separated by a line
// break, and the text ends with a line break and eight spaces.
QString write_style_rules(const StyleRules &rules);

// "property:value", the form every themed declaration takes.
inline QString declaration(const QString &property, const QString &value) { return property + value; }

// The colour's six-digit name after Qt's darker(factor).
QString darker_name(const QString &colour, int factor);

// "color:" and the text colour that reads on a fill of `fill`, black or white: the accent's
// own on_base for its base. White on every accent fill read 1.9:1 on a light accent such as
// dark Clarity's.
QString ink_on(const QString &fill);

}  // namespace veldran::appearance
