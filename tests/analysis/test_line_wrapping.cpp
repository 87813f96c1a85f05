/*
 * Breaks a text into lines at the whitespace nearest to a target length, and checks where the cuts
 * fall. The main table runs through the QString form and the code-point form, which must cut
 * alike. The other tests cover the default target, the error for a target below one, and the
 * cancel event, which is read when a cut is sought and not for a text that already fits.
 */
#include "analysis/text/line_wrapping.h"
#include "analysis/text/text_processing_cancel.h"
#include "base/code_point_text.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::text_processing;

class LineWrappingTest : public QObject {
    Q_OBJECT
private slots:
    // The target is a position to cut near, not a maximum: a line may come out longer when the
    // nearer whitespace lies to the right.
    void wraps_at_nearest_whitespace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("lines");

        // Empty and blank texts give one empty line, so the caller gets a list with an entry in
        // it.
        QTest::newRow("empty") << QString() << 5 << QStringList{QString()};
        QTest::newRow("blank") << QStringLiteral("   \t ") << 1 << QStringList{QString()};
        QTest::newRow("trimmed") << QStringLiteral("  hello  ") << 108 << QStringList{"hello"};
        QTest::newRow("exactly the target") << QStringLiteral("abcde") << 5 << QStringList{"abcde"};
        QTest::newRow("space at the target")
            << QStringLiteral("aaaa bbbb cccc") << 9 << QStringList{"aaaa bbbb", "cccc"};
        // The spaces at 3 and 7 are both two away from 5, and the left one wins. The rest, "def
        // ghi", is 7 long and is cut again.
        QTest::newRow("tie goes left") << QStringLiteral("abc def ghi") << 5 << QStringList{"abc", "def", "ghi"};
        // The space at 12 is two away and the one at 7 three away, so the first line has 12
        // characters against a target of 10.
        QTest::newRow("right is nearer") << QStringLiteral("abcdefg hijk lmn") << 10
                                         << QStringList{"abcdefg hijk", "lmn"};
        QTest::newRow("tie at 8 and 12") << QStringLiteral("abcdefgh ijk lmn") << 10
                                         << QStringList{"abcdefgh", "ijk lmn"};
        QTest::newRow("only a right boundary") << QStringLiteral("abcdef ghi") << 5 << QStringList{"abcdef", "ghi"};
        // Words are not broken: without whitespace the text stays whole, however far it exceeds
        // the target.
        QTest::newRow("no whitespace") << QStringLiteral("abcdefghijkl") << 5 << QStringList{"abcdefghijkl"};
        QTest::newRow("long rest without whitespace")
            << QStringLiteral("ab cdefghij") << 5 << QStringList{"ab", "cdefghij"};
        // The space at 1 is five away from the target and the one at 9 only three, so "a" stays
        // with the long word.
        QTest::newRow("long word keeps its neighbour")
            << QStringLiteral("a bcdefgh ij") << 6 << QStringList{"a bcdefgh", "ij"};
        // The cut falls inside the run of spaces at 3 to 6, and what remains of it is trimmed from
        // both sides.
        QTest::newRow("run of spaces vanishes") << QStringLiteral("abc    defgh") << 5 << QStringList{"abc", "defgh"};
        QTest::newRow("line feed is a cut") << QStringLiteral("abc\ndef ghi") << 5 << QStringList{"abc", "def", "ghi"};
        QTest::newRow("no-break space is a cut") << QStringLiteral("a\u00a0b c") << 1 << QStringList{"a", "b", "c"};
        // U+200B at 2 is nearer to the target than the space at 5, yet it does not count as
        // whitespace.
        QTest::newRow("zero-width space is no cut")
            << QStringLiteral("ab\u200bcd ef") << 3 << QStringList{"ab\u200bcd", "ef"};
        // The text is cut at 7; tabs and double spaces within the line stay as written.
        QTest::newRow("inner whitespace kept")
            << QStringLiteral("a\t\tb  c ddddddd") << 7 << QStringList{"a\t\tb  c", "ddddddd"};
        // Offsets count code points: each emoji is one character, not two UTF-16 units.
        QTest::newRow("characters above U+FFFF")
            << QStringLiteral("\U0001F600\U0001F600\U0001F600 \U0001F600\U0001F600 x") << 4
            << QStringList{QStringLiteral("\U0001F600\U0001F600\U0001F600"), QStringLiteral("\U0001F600\U0001F600 x")};
        // U+FEFF is no whitespace, and a line that starts with it keeps it.
        QTest::newRow("leading U+FEFF kept") << QStringLiteral("\uFEFFab \uFEFFcd") << 3
                                             << QStringList{QStringLiteral("\uFEFFab"), QStringLiteral("\uFEFFcd")};
        // An unpaired surrogate is one character; a high one before a pair does not take
        // the pair's low half.
        const QString high(QChar(0xD83D));
        const QString low(QChar(0xDE00));
        // The first line is three characters: two lone halves and a pair. The rest has four and
        // fits the target; counted in UTF-16 units it would have five and be cut again.
        QTest::newRow("unpaired surrogates")
            << low + high + high + low + QStringLiteral(" ab ") + high + low << 4
            << QStringList{low + high + high + low, QStringLiteral("ab ") + high + low};
    }
    void wraps_at_nearest_whitespace()
    {
        QFETCH(QString, text);
        QFETCH(int, target);
        QFETCH(QStringList, lines);
        QCOMPARE(wrap_at_nearest_space(text, target), lines);
        // The code-point form cuts the same lines.
        QStringList from_code_points;
        for (const std::u32string &line : wrap_at_nearest_space(std::u32string_view(code_points_of(text)), target)) {
            from_code_points << qstring_from_code_points(line);
        }
        QCOMPARE(from_code_points, lines);
    }

    void default_target_is_108()
    {
        // Trimmed, the text has 149 characters with spaces at 104 and 109. The second is nearer to
        // 108, so the lines have 109 and 149 - 110 = 39 characters.
        const QStringList lines = wrap_at_nearest_space(QStringLiteral("word ").repeated(30));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].size(), 109);
        QCOMPARE(lines[1].size(), 39);
        QCOMPARE(lines[0] + QLatin1Char(' ') + lines[1], QStringLiteral("word ").repeated(30).trimmed());
    }

    void target_below_one_fails_first()
    {
        // The empty text needs no cut but must fail too, so the target is checked before the text
        // is looked at.
        for (const long long target : {0LL, -3LL}) {
            for (const QString &text : {QString(), QStringLiteral("abc def")}) {
                try {
                    wrap_at_nearest_space(text, target);
                    QFAIL("no error");
                } catch (const InvalidArgumentError &error) {
                    QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("target_characters must be at least 1"));
                }
            }
        }
    }

    void cancel_is_polled_once_per_cut()
    {
        CancelEvent cancel;
        cancel.set();
        // No cut needed: the event is never read.
        QCOMPARE(wrap_at_nearest_space(QStringLiteral("abcde"), 5, &cancel), QStringList{"abcde"});
        QVERIFY_EXCEPTION_THROWN(wrap_at_nearest_space(QStringLiteral("abc def"), 5, &cancel), TextProcessingCancelled);
        // A whitespace-free rest longer than the target also runs a pass.
        QVERIFY_EXCEPTION_THROWN(wrap_at_nearest_space(QStringLiteral("abcdefgh"), 5, &cancel),
                                 TextProcessingCancelled);
        // The same event, once cleared, lets the same call finish.
        cancel.clear();
        QCOMPARE(wrap_at_nearest_space(QStringLiteral("abc def"), 5, &cancel), (QStringList{"abc", "def"}));
    }
};

QTEST_GUILESS_MAIN(LineWrappingTest)
#include "test_line_wrapping.moc"
