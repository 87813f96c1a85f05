/*
 * Turns short lists of words and numbers into flat rows of cells for the word list tests, three
 * cells a row for a plain list and six for a comparison. A cell pairs the shown text with a second
 * value, and the header lists name the columns in the order in which the cells are appended. The
 * remaining helpers register signal argument types and read words back out of a model, so that a
 * test can compare simple string lists.
 */
#pragma once

// Word list rows as the engine publishes them, for the model and proxy tests.

#include "analysis/word_list/word_list_payload.h"
#include "models/model_values.h"
#include "models/word_list_table_model.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace veldran::test {

using word_list_analysis::WordListCell;
using word_list_analysis::WordListRows;

struct PlainWord {
    QString word;
    QVariant count;
};

struct ComparedWord {
    QString word;
    int a;
    int b;
    // Given by the test and copied into the last cell, not worked out from a and b.
    double difference;
};

inline std::shared_ptr<const WordListRows> plain_rows(const std::vector<PlainWord> &words)
{
    auto rows = std::make_shared<WordListRows>(3);
    for (const PlainWord &entry : words) {
        // The rate is taken against a fixed total of 100, so a count of 5 gives 5 * 1000 / 100 =
        // 50, shown as 50.00.
        const double rate = entry.count.toDouble() * 1000.0 / 100.0;
        rows->append({entry.word, models::casefolded(entry.word)});
        rows->append({entry.count.toString(), entry.count});
        rows->append({QString::number(rate, 'f', 2), rate});
    }
    return rows;
}

inline std::shared_ptr<const WordListRows> compared_rows(const std::vector<ComparedWord> &words)
{
    // The 6 has to agree with the six appends per word below. The rates again assume a total of
    // 100: a = 7 gives 70.00.
    auto rows = std::make_shared<WordListRows>(6);
    for (const ComparedWord &entry : words) {
        rows->append({entry.word, models::casefolded(entry.word)});
        rows->append({QString::number(entry.a), entry.a});
        rows->append({QString::number(entry.a * 10.0, 'f', 2), entry.a * 10.0});
        rows->append({QString::number(entry.b), entry.b});
        rows->append({QString::number(entry.b * 10.0, 'f', 2), entry.b * 10.0});
        rows->append({QString::number(entry.difference, 'f', 2), entry.difference});
    }
    return rows;
}

inline const QStringList &plain_headers()
{
    static const QStringList headers = {"Word", "Frequency", "Per 1,000"};
    return headers;
}

inline const QStringList &comparison_headers()
{
    // The last header holds the minus sign U+2212, so a comparison with an ASCII hyphen fails.
    static const QStringList headers = {"Word",        "A frequency", "A per 1,000",
                                        "B frequency", "B per 1,000", QStringLiteral("A \u2212 B")};
    return headers;
}

inline word_list_analysis::PropertyMap comparison_properties()
{
    word_list_analysis::PropertyMap properties;
    properties.insert_or_assign(QStringLiteral("word_list_comparison"), true);
    return properties;
}

// So that signal spies can record layout changes.
inline void register_model_signal_types()
{
    // QSignalSpy looks up the argument types when it is constructed, so this has to run before the
    // spy is made.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

// The words a model shows, top to bottom.
inline QStringList shown_words(const QAbstractItemModel &model)
{
    QStringList words;
    for (int row = 0; row < model.rowCount(); ++row)
        words << model.index(row, 0).data().toString();
    return words;
}

inline QStringList words_of(const models::WordListTableModel &model, const models::RowList &rows)
{
    QStringList words;
    for (const int row : rows)
        words << model.source_record(row)[0].text;
    return words;
}

}  // namespace veldran::test
