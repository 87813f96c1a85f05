#pragma once

// Reads a style sheet back into its rules, so tests can name a rule by its selector and
// compare its declarations whatever the layout of the text.

#include <QString>
#include <QStringList>
#include <QVector>

struct ParsedStyleRule {
    QStringList selectors;     // each with its white space collapsed to single blanks
    QStringList declarations;  // trimmed, without the semicolons
};

QVector<ParsedStyleRule> parse_style_rules(const QString &sheet);

// The declarations of the first rule whose selector list is exactly `selectors`, in order;
// empty when there is none.
QStringList rule_declarations(const QVector<ParsedStyleRule> &rules, const QStringList &selectors);

// How many rules have exactly this selector list.
int count_rules(const QVector<ParsedStyleRule> &rules, const QStringList &selectors);

// The index of the first rule whose selector list is exactly `selectors`, or -1.
int rule_index(const QVector<ParsedStyleRule> &rules, const QStringList &selectors);
