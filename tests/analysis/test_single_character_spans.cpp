/*
 * Checks the search for tokens that contain one given character, which widens each hit in the text
 * to the whole token around it. One table fixes which code points count as a hit for a needle,
 * another fixes the resulting spans as half-open offsets in code points. Throughout, no value
 * means the search does not handle this needle or text, while an empty list means it found nothing
 * or was cancelled. The last two tests count calls and builds instead of comparing text: how often
 * cancellation is asked for, and that a probe is reused from the cache.
 */
#include "analysis/text/token_search/single_character_spans.h"

#include "support/test_support.h"

#include <QtTest>

#include <string>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::u;

// "none" for no value, else "(s,e)" pairs separated by spaces ("" for an empty list).
QString describe(const std::optional<std::vector<TokenSpan>> &spans)
{
    if (!spans) {
        return QStringLiteral("none");
    }
    return veldran::test::describe_spans(*spans);
}

// Writes code points as upper-case hex of at least four digits, so U+0073 becomes "0073". The
// order is left as the probe gives it, and the expected strings list it ascending.
QString code_points(const std::vector<char32_t> &characters)
{
    QStringList parts;
    for (char32_t c : characters) {
        parts << QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test pairs the slots by name: equivalents_data() fills the table whose rows equivalents()
// then runs one by one, and the same goes for spans.
class TestSingleCharacterSpans : public QObject {
    Q_OBJECT

private slots:
    void equivalents_data();
    void equivalents();
    void spans_data();
    void spans();
    void cancel_polls_every_4096_hits();
    void probe_is_built_once();
};

void TestSingleCharacterSpans::equivalents_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QString>("expected");

    // Ignoring case, a character is a hit when its folded form contains the needle. The sharp s
    // folds to "ss", the long s to "s" and the two ligatures to "st", so all of them hold an s.
    QTest::newRow("s") << "s" << false << "0053 0073 00DF 017F 1E9E FB05 FB06";
    QTest::newRow("i") << "i" << false << "0049 0069 0130 FB01 FB03";
    QTest::newRow("k") << "k" << false << "004B 006B 212A";
    QTest::newRow("f") << "f" << false << "0046 0066 FB00 FB01 FB02 FB03 FB04";
    // U+01F0 folds to j followed by a combining caron. The extra letters for n and a also come
    // from foldings to more than one character.
    QTest::newRow("j") << "j" << false << "004A 006A 01F0";
    QTest::newRow("n") << "n" << false << "004E 006E 0149";
    QTest::newRow("a") << "a" << false << "0041 0061 1E9A";
    QTest::newRow("e acute") << QStringLiteral("\u00e9") << false << "00C9 00E9";
    // Capital, final and ordinary sigma all fold to the same letter.
    QTest::newRow("sigma") << QStringLiteral("\u03c3") << false << "03A3 03C2 03C3";
    QTest::newRow("digit") << "7" << false << "0037";
    QTest::newRow("S with case kept") << "S" << true << "0053";
    // With case kept a compatibility singleton still normalises to the needle.
    QTest::newRow("K with case kept") << "K" << true << "004B 212A";
    QTest::newRow("sharp s with case kept") << QStringLiteral("\u00df") << true << "00DF";
}

void TestSingleCharacterSpans::equivalents()
{
    QFETCH(QString, needle);
    QFETCH(bool, case_sensitive);
    QFETCH(QString, expected);

    const auto probe = single_character_containing_token_pattern(u(needle), true, case_sensitive);
    // A needle without a probe gives null, so this must come before the probe is used.
    QVERIFY(probe);
    QCOMPARE(code_points(probe->characters()), expected);
}

void TestSingleCharacterSpans::spans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("keep_apostrophe_forms");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QString>("expected");

    // Straße is 0 to 6, is 7 to 9, street 12 to 18 and STRESS 20 to 26. With case kept Straße
    // drops out as well: it has a capital S and a sharp s but no plain s.
    const QString street = QStringLiteral("Stra\u00dfe is a street; STRESS.");
    QTest::newRow("s ignoring case") << street << "s" << true << false << "(0,6) (7,9) (12,18) (20,26)";
    QTest::newRow("s with case kept") << street << "s" << true << true << "(7,9) (12,18)";
    // With apostrophes split, "we're" at 11 gives "we" and "re", and the r lies in "re" at 14 to
    // 16. The hyphen of "x-ray" goes on joining in both modes.
    const QString joined = QStringLiteral("x-ray e.g. we're rock'n'roll");
    QTest::newRow("connectors join, apostrophes kept") << joined << "r" << true << false << "(0,5) (11,16) (17,28)";
    QTest::newRow("connectors join, apostrophes split")
        << joined << "r" << false << false << "(0,5) (14,16) (17,21) (24,28)";
    QTest::newRow("one span per word") << "banana"
                                       << "a" << true << false << "(0,6)";
    QTest::newRow("underscore separates") << "a_a"
                                          << "a" << true << false << "(0,1) (2,3)";
    // A single full stop between letters joins, so "a.b.c" is one token. Two in a row do not, so
    // the b of "a..b" stands alone at 9.
    QTest::newRow("doubled and trailing connectors") << "a.b.c a..b a."
                                                     << "b" << true << false << "(0,5) (9,10)";
    QTest::newRow("ligature holds f") << QStringLiteral("\ufb01ne fine") << "f" << true << false << "(0,3) (4,8)";
    QTest::newRow("ligature holds i") << QStringLiteral("\ufb01ne fine") << "i" << true << false << "(0,3) (4,8)";
    QTest::newRow("U+02BC is a letter in split mode")
        << QStringLiteral("na\u02BCvi it") << "v" << false << false << "(0,5)";
    // Each emoji counts as one code point, so the word starts at 4. Counted in UTF-16 units it
    // would start at 6.
    QTest::newRow("emoji before the word shift no offset")
        << QStringLiteral("\U0001F600 \U0001F600 wave") << "v" << true << false << "(4,8)";
    QTest::newRow("empty text") << ""
                                << "a" << true << false << "";
    QTest::newRow("no hit") << "xyz"
                            << "a" << true << false << "";

    QTest::newRow("empty needle") << "abc"
                                  << "" << true << false << "none";
    QTest::newRow("two characters") << "abc"
                                    << "ab" << true << false << "none";
    // Ignoring case this needle becomes "ss", which is no longer a single character. With case
    // kept, in the next row, it stays one and is searched.
    QTest::newRow("sharp s folds to two")
        << QStringLiteral("Stra\u00dfe") << QStringLiteral("\u00df") << true << false << "none";
    QTest::newRow("sharp s with case kept")
        << QStringLiteral("Stra\u00dfe") << QStringLiteral("\u00df") << true << true << "(0,6)";
    QTest::newRow("dotted capital I folds to two") << "x" << QStringLiteral("\u0130") << true << false << "none";

    // Where widening from a hit would disagree with a scan of the tokens.
    QTest::newRow("straight apostrophe needle") << "a'b ' c"
                                                << "'" << false << false << "none";
    QTest::newRow("non-letter needle") << "a-b"
                                       << "-" << true << false << "none";
    // Here the needle is an ordinary letter and it is the text that rules the search out, so a
    // needle with a probe can still give no value.
    QTest::newRow("mark after a space") << QStringLiteral(" \u0301b") << "b" << true << false << "none";
    QTest::newRow("decomposed letter") << QStringLiteral("s\u0301") << "s" << true << false << "none";
    QTest::newRow("composing jamo") << QStringLiteral("\u1100\u1161") << QStringLiteral("\u1100") << true << false
                                    << "none";
}

void TestSingleCharacterSpans::spans()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, keep_apostrophe_forms);
    QFETCH(bool, case_sensitive);
    QFETCH(QString, expected);

    // Kept in a named variable because the string view passed to the second overload does not own
    // its characters.
    const std::u32string source = u(text);
    const auto spans = single_character_containing_token_spans(CodePointText(source), u(needle), keep_apostrophe_forms,
                                                               case_sensitive);
    QCOMPARE(describe(spans), expected);
    // The overload for plain UTF-32 text must give the same spans, or the same lack of a value, as
    // the one for CodePointText.
    const auto wide = single_character_containing_token_spans(std::u32string_view(source), u(needle),
                                                              keep_apostrophe_forms, case_sensitive);
    QCOMPARE(describe(wide), expected);
}

void TestSingleCharacterSpans::cancel_polls_every_4096_hits()
{
    std::u32string text;
    for (int i = 0; i < 5000; ++i) {
        // Each "a " is a word and a hit of its own: 5000 hits, enough to pass 4096 once but not
        // twice.
        text += U"a ";
    }
    const CodePointText source(text);

    int calls = 0;
    const auto cancelled =
        single_character_containing_token_spans(source, U"a", true, false, [&calls] { return ++calls == 2; });
    QCOMPARE(describe(cancelled), QString());  // an empty list, not no value
    QCOMPARE(calls, 2);

    calls = 0;
    const auto full = single_character_containing_token_spans(source, U"a", true, false, [&calls] {
        ++calls;
        return false;
    });
    QVERIFY(full.has_value());
    QCOMPARE(full->size(), size_t(5000));
    QCOMPARE(calls, 2);  // before hit 0 and before hit 4096

    // Hits inside a word already reported count as hits too.
    calls = 0;
    // 4097 is the shortest length that reaches a second poll. If just the reported spans were
    // counted, one long word would be asked about once.
    const auto one_word =
        single_character_containing_token_spans(CodePointText(std::u32string(4097, U'a')), U"a", true, false, [&calls] {
            ++calls;
            return false;
        });
    QCOMPARE(describe(one_word), QStringLiteral("(0,4097)"));
    QCOMPARE(calls, 2);
}

void TestSingleCharacterSpans::probe_is_built_once()
{
    // The counter runs on over the whole process, so the test looks at the difference. The needle
    // q must not be used by the tests above: a probe already in the cache would leave the counter
    // unchanged.
    const size_t before = single_character_probes_built();
    const auto first = single_character_containing_token_pattern(U"q", true, false);
    const auto again = single_character_containing_token_pattern(U"q", true, false);
    // Comparing addresses shows that the second call got the same object, not an equal one built
    // again.
    QCOMPARE(again.get(), first.get());
    QCOMPARE(single_character_probes_built(), before + 1);
    // The apostrophe mode keys its own entry; no value is remembered as well.
    QVERIFY(single_character_containing_token_pattern(U"q", false, false).get() != first.get());
    QVERIFY(!single_character_containing_token_pattern(U"\u00df", true, false));
    QVERIFY(single_character_pattern_cache_entries() <= SINGLE_CHARACTER_PATTERN_CACHE_SIZE);
}

QTEST_GUILESS_MAIN(TestSingleCharacterSpans)
#include "test_single_character_spans.moc"
