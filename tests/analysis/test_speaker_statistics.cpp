// Speaker tooltip figures from written speaker codes, and the no-speaker scope value.

#include "analysis/sequences/speaker_statistics.h"

#include "sequence_test_support.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::speaker_statistics;

namespace {

// "key=name:words/turns/files" per entry, in map order.
QString describe(const SpeakerTooltipStatisticsMap &map)
{
    // The key is the folded code that the figures are collected under, the name is the code as
    // written. Entries come in the order their speakers were first met, so the expected strings
    // check that order too.
    QStringList parts;
    for (const auto &entry : map) {
        const SpeakerTooltipStatistics &s = entry.second;
        parts << QStringLiteral("%1=%2:%3/%4/%5").arg(entry.first, s.name).arg(s.words).arg(s.turns).arg(s.files);
    }
    return parts.join(QStringLiteral("; "));
}

}  // namespace

class SpeakerStatisticsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is "file|text", and the figures expected are words, turns and files. Most cases
    // turn on where a turn begins and ends, since words belong to the last code before them in the
    // same file.
    void tooltip_statistics_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("keep_apostrophe_forms");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no rows") << QStringList() << false << QString();
        QTest::newRow("no code anywhere") << QStringList{"a|hello there", "a|(A) again"} << false << QString();
        // A gets "one two". B gets "three" and, from the next row of the same file, "four",
        // without a second turn.
        QTest::newRow("two lines, second continues the last code")
            << QStringList{"a|[A] one two [B] three", "a|four"} << false << QStringLiteral("a=A:2/1/1; b=B:2/1/1");
        QTest::newRow("text before the first code counts for nobody")
            << QStringList{"a|intro words here [A] x"} << false << QStringLiteral("a=A:1/1/1");
        // A code opens a turn even when no word follows it, so A and C have one turn and no words.
        QTest::newRow("code followed by code, and code at the end")
            << QStringList{"a|[A][B] x [C]"} << false << QStringLiteral("a=A:0/1/1; b=B:1/1/1; c=C:0/1/1");
        // The three spellings fold and trim to "anna": 1 + 2 + 1 words, three turns, two files.
        // The name shown is the first one written.
        QTest::newRow("case and inner spaces share one key, first written form kept")
            << QStringList{"a|[Anna] one", "a|[ANNA] two three", "b|[ anna ] four"} << false
            << QStringLiteral("anna=Anna:4/3/2");
        QTest::newRow("full case folding")
            << QStringList{"a|[Straße] x", "a|[STRASSE] y"} << false << QString::fromUtf8("strasse=Straße:2/2/1");
        QTest::newRow("code inside a comment is no code")
            << QStringList{"a|[A] one (aside [B] two) three"} << false << QStringLiteral("a=A:2/1/1");
        // The comment opened in the first row hides the [B] of the second row too, as both belong
        // to file a. File b starts afresh, so its B counts once.
        QTest::newRow("unclosed comment blanks the rest of the file only")
            << QStringList{"a|[A] one (two", "a|[B] three", "b|[B] four"} << false
            << QStringLiteral("a=A:1/1/1; b=B:1/1/1");
        QTest::newRow("comment over two lines hides both lines' words")
            << QStringList{"a|[A] one (two", "a|three) four"} << false << QStringLiteral("a=A:2/1/1");
        // "two three" and "four" follow empty codes and go to nobody; A keeps "one" and "five" in
        // two turns. The empty code gets no entry of its own.
        QTest::newRow("empty code cuts the words after it")
            << QStringList{"a|[A] one [ ] two three [] four [A] five"} << false << QStringLiteral("a=A:2/2/1");
        // The rows of a file are joined by a line feed, and a code may not span it. The B is then
        // an ordinary word of A, next to "one" and "two".
        QTest::newRow("brackets over a line feed are no code")
            << QStringList{"a|[A] one [B", "a|] two"} << false << QStringLiteral("a=A:3/1/1");
        QTest::newRow("two turns in one file, one speaker in two files")
            << QStringList{"a|[A] x", "a|[A] y", "b|[A] z"} << false << QStringLiteral("a=A:3/3/2");
        QTest::newRow("rows of one file apart in the table form one text")
            << QStringList{"a|[A] one", "b|[B] two", "a|three"} << false << QStringLiteral("a=A:2/1/1; b=B:1/1/1");
        // Z is met first, in file b, so it comes before Y although file a would sort earlier.
        QTest::newRow("keys in the order first met, files in table order")
            << QStringList{"b|[Z] x", "a|[Y] y [Z] z"} << false << QStringLiteral("z=Z:2/2/2; y=Y:1/1/1");
        // Split at the apostrophe, "we're" is two words and makes three with "here"; kept whole,
        // in the next row, the turn has two.
        QTest::newRow("apostrophes separate")
            << QStringList{"a|[A] we're here"} << false << QStringLiteral("a=A:3/1/1");
        QTest::newRow("apostrophes kept") << QStringList{"a|[A] we're here"} << true << QStringLiteral("a=A:2/1/1");
        // This name is one character outside the basic plane, two units in a QString, and must
        // come through whole as key and as name.
        QTest::newRow("speaker name above U+FFFF") << QStringList{QString::fromUtf8("a|[\xF0\x9D\x90\x80] x")} << false
                                                   << QString::fromUtf8("\xF0\x9D\x90\x80=\xF0\x9D\x90\x80:1/1/1");
    }

    void tooltip_statistics()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, keep_apostrophe_forms);
        QFETCH(QString, expected);
        const auto table = test::corpus_from_rows(rows);
        const auto result = build_speaker_tooltip_statistics(table.get(), keep_apostrophe_forms);
        // Without a cancel event there must be a map, even an empty one; no value is kept for
        // cancellation.
        QVERIFY(result.has_value());
        QCOMPARE(describe(*result), expected);
    }

    void null_table_gives_an_empty_map()
    {
        const auto result = build_speaker_tooltip_statistics(nullptr);
        QVERIFY(result.has_value());
        QVERIFY(result->empty());
    }

    // The event is set before the call in all three rows. A table without rows still gives an
    // empty map, while any row at all, with or without codes, leads to the cancelled result.
    void cancellation_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("null_result");
        QTest::newRow("no rows: empty map") << QStringList() << false;
        QTest::newRow("rows without codes: cancelled") << QStringList{"a|hello"} << true;
        QTest::newRow("rows with codes: cancelled") << QStringList{"a|[A] hello"} << true;
    }

    void cancellation()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, null_result);
        CancelEvent cancel;
        cancel.set();
        const auto table = test::corpus_from_rows(rows);
        const auto result = build_speaker_tooltip_statistics(table.get(), false, &cancel);
        QCOMPARE(!result.has_value(), null_result);
        if (result) {
            QVERIFY(result->empty());
        }
    }

    // Just the exact scope value is replaced, by the empty code. Everything else passes through as
    // an ordinary speaker code, with order and repeats kept.
    void scope_names_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        const QString scope = NO_SPEAKER_ASSIGNED_SCOPE;
        QTest::newRow("empty") << QStringList() << QStringList();
        QTest::newRow("order and repeats kept")
            << QStringList{scope, QStringLiteral("Anna"), scope} << QStringList{QString(""), "Anna", QString("")};
        QTest::newRow("label is an ordinary code")
            << QStringList{NO_SPEAKER_ASSIGNED_LABEL} << QStringList{QStringLiteral("No speaker assigned")};
        // The near misses differ in case, by a space or letter added, or by the lost null
        // character at the front. Matching must be exact, or a real code could be taken for the
        // pseudo-speaker.
        QTest::newRow("near misses pass unchanged")
            << QStringList{scope.toUpper(), " " + scope, scope + " ", "x" + scope, scope.mid(1), QString("")}
            << QStringList{scope.toUpper(),
                           " " + scope,
                           scope + " ",
                           "x" + scope,
                           QStringLiteral("veldran:no-speaker-assigned"),
                           QString("")};
    }

    void scope_names()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        const auto result = normalize_speaker_scope_names(names);
        QVERIFY(result.has_value());
        QCOMPARE(*result, expected);
    }

    void scope_constants()
    {
        // One null character and 27 visible ones. The size would come out wrong if the constant
        // were ever built as a C string, which ends at the first null.
        QCOMPARE(NO_SPEAKER_ASSIGNED_SCOPE.size(), 28);
        QCOMPARE(NO_SPEAKER_ASSIGNED_SCOPE.at(0), QChar(0));
        QCOMPARE(NO_SPEAKER_ASSIGNED_SCOPE.mid(1), QStringLiteral("veldran:no-speaker-assigned"));
        QCOMPARE(NO_SPEAKER_ASSIGNED_LABEL.size(), 19);
        // No selection stays no selection. Turning it into an empty list would make "all speakers"
        // look like a choice of none.
        QVERIFY(!normalize_speaker_scope_names(std::nullopt).has_value());
        // The pseudo-speaker becomes the empty code, not a missing one.
        QVERIFY(!normalize_speaker_scope_names(QStringList{NO_SPEAKER_ASSIGNED_SCOPE})->at(0).isNull());
    }
};

QTEST_GUILESS_MAIN(SpeakerStatisticsTest)
#include "test_speaker_statistics.moc"
