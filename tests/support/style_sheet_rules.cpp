/*
 * Cuts a sheet at its braces into rules, kept in sheet order, and finds them again by comparing
 * whole selector lists.
 */
#include "style_sheet_rules.h"

QVector<ParsedStyleRule> parse_style_rules(const QString &sheet)
{
    QVector<ParsedStyleRule> rules;
    int position = 0;
    while (true) {
        const int open = sheet.indexOf(QLatin1Char('{'), position);
        if (open < 0) {
            break;
        }
        // The first closing brace ends the rule, so nested blocks are not understood; a rule left
        // unclosed is dropped.
        const int close = sheet.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            break;
        }
        ParsedStyleRule rule;
        for (const QString &selector : sheet.mid(position, open - position).split(QLatin1Char(','))) {
            rule.selectors << selector.simplified();
        }
        for (const QString &item : sheet.mid(open + 1, close - open - 1).split(QLatin1Char(';'))) {
            // The piece after a last semicolon is blank: "a: b; c: d;" splits in three and keeps
            // two.
            if (!item.trimmed().isEmpty()) {
                rule.declarations << item.trimmed();
            }
        }
        rules << rule;
        position = close + 1;
    }
    return rules;
}

int rule_index(const QVector<ParsedStyleRule> &rules, const QStringList &selectors)
{
    for (int i = 0; i < rules.size(); ++i) {
        // Order counts: a rule for "A, B" is not found by "B, A".
        if (rules[i].selectors == selectors) {
            return i;
        }
    }
    return -1;
}

QStringList rule_declarations(const QVector<ParsedStyleRule> &rules, const QStringList &selectors)
{
    const int index = rule_index(rules, selectors);
    // A rule without declarations gives an empty list too; rule_index tells the two cases apart.
    return index < 0 ? QStringList() : rules[index].declarations;
}

int count_rules(const QVector<ParsedStyleRule> &rules, const QStringList &selectors)
{
    int count = 0;
    for (const ParsedStyleRule &rule : rules) {
        count += rule.selectors == selectors ? 1 : 0;
    }
    return count;
}
