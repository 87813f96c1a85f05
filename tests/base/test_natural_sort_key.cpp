// The natural sort key: pairs of texts and how their keys compare, where case folding,
// compatibility forms, digit runs of any script and length, and code-point order decide.

#include "base/natural_sort_key.h"

#include <QtTest>

using namespace veldran;

// orders_pairs checks how two keys compare, parts checks the list of text and number parts inside
// one key. When an ordering fails, the parts rows help to tell a wrong split from a wrong
// comparison.
class NaturalSortKeyTest : public QObject {
    Q_OBJECT
private slots:
    void orders_pairs_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("expected");  // sign of compare(key(left), key(right))

        QTest::newRow("digits by value") << "file2"
                                         << "file10" << -1;
        QTest::newRow("speaker codes") << "S2"
                                       << "S10" << -1;
        QTest::newRow("case ignored") << "File10"
                                      << "file10" << 0;
        QTest::newRow("leading zeros add nothing") << "file07"
                                                   << "file7" << 0;
        QTest::newRow("text part before number part") << "apple"
                                                      << "7up" << -1;
        // The first text parts decide here: "file" is a prefix of "file ", so the equal numbers
        // behind them do not matter.
        QTest::newRow("prefix text part first") << "file2"
                                                << "file 2" << -1;
        // Full case folding turns the sharp s into "ss"; plain lowercasing would leave it alone
        // and the keys would differ.
        QTest::newRow("sharp s folds fully") << QString::fromUtf8("Straße") << "STRASSE" << 0;
        QTest::newRow("full-width digits") << QString::fromUtf8("file\uFF11\uFF12") << "file12" << 0;
        QTest::newRow("fi ligature") << QString::fromUtf8("\uFB01le") << "file" << 0;
        QTest::newRow("arabic-indic digits by value") << QString::fromUtf8("n\u0663") << "n10" << -1;
        // Neither number fits a 64-bit integer. The left one has more digits and is larger
        // although it starts with 1 and the other with 9.
        QTest::newRow("digits beyond 64 bits") << "x123456789012345678901234567890"
                                               << "x99999999999999999999999999999" << 1;
        QTest::newRow("long digits equal despite zeros") << "0000123456789012345678901234567890"
                                                         << "123456789012345678901234567890" << 0;
        // "a0" has a number part after the text and "a" has none, so the longer key is the larger,
        // even though zero leaves that part's value empty.
        QTest::newRow("zero against nothing more") << "a0"
                                                   << "a" << 1;
        QTest::newRow("zero below one") << "a0"
                                        << "a1" << -1;
        QTest::newRow("empty first") << ""
                                     << "a" << -1;
        // An empty and a null QString must give equal keys.
        QTest::newRow("empty equals empty") << "" << QString() << 0;
        // In UTF-16 the first character starts with the unit D83D, which is below E000. Comparing
        // code units would reverse this result; comparing code points gives 1F600 above E000.
        QTest::newRow("astral above private use")
            << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\uE000") << 1;
        // Unfolded, "Z" (0x5A) would sort before "a" (0x61).
        QTest::newRow("capital folded before compare") << "Zebra"
                                                       << "apple" << 1;
        QTest::newRow("shorter key first") << "ab1"
                                           << "ab1c" << -1;
    }
    void orders_pairs()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, expected);
        const NaturalSortKey a = natural_text_sort_key(left);
        const NaturalSortKey b = natural_text_sort_key(right);
        const int order = NaturalSortKey::compare(a, b);
        // Reduces the result to -1, 0 or 1, so the table need not know how large a number
        // compare() returns.
        QCOMPARE((order > 0) - (order < 0), expected);
        // Swapping the arguments must flip the sign and keep the magnitude, as the raw results are
        // compared here.
        QCOMPARE(NaturalSortKey::compare(b, a), -order);
        QCOMPARE(a == b, expected == 0);
    }

    void parts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inner number") << "a10b"
                                      << "t:a n:10 t:b";
        QTest::newRow("leading number") << "10b"
                                        << "n:10 t:b";
        QTest::newRow("trailing number") << "A10"
                                         << "t:a n:10";
        QTest::newRow("zero") << "007"
                              << "n:7";
        // Leading zeros are dropped without keeping a last one, so zero is a number part with an
        // empty value. It still sorts below "1".
        QTest::newRow("only zeros") << "00"
                                    << "n:";
        QTest::newRow("empty") << ""
                               << "";
    }
    void parts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStringList described;
        const NaturalSortKey key = natural_text_sort_key(text);
        for (const NaturalKeyPart &part : key.parts()) {
            // A number part holds its digits as code points, not as an integer, so both kinds can
            // be printed the same way and only the prefix tells them apart.
            described << (part.number ? QStringLiteral("n:") : QStringLiteral("t:")) +
                             QString::fromUcs4(part.value.data(), static_cast<int>(part.value.size()));
        }
        QCOMPARE(described.join(QLatin1Char(' ')), expected);
    }
};

// No application object is created; the key functions are called without one.
QTEST_APPLESS_MAIN(NaturalSortKeyTest)
#include "test_natural_sort_key.moc"
