/*
 * Finds the tokens of a text that equal a given word, and checks the offsets returned as one flat
 * list of starts and ends. A fast probe finds candidates; where it could disagree with a scan of
 * normalised tokens, the search returns no value, and many rows fix that boundary. The same words
 * are then sought in texts stored in blocks of different widths, with the text in a single width
 * as the reference. Further tests cover the hit limit, the cancel callback, the cache that shares
 * probes between calls, and which characters a probe position accepts.
 */
#include "analysis/text/token_search/literal_spans.h"

#include "support/test_support.h"

#include <QtTest>

#include <string>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::u;

// "none" for no value, else the flat offsets separated by spaces ("" for an empty list).
QString describe(const std::optional<FlatSpanSequence> &spans)
{
    // No value leaves the decision to the token scan, while an empty list is a final answer, so
    // the two must print differently.
    if (!spans) {
        return QStringLiteral("none");
    }
    QStringList parts;
    for (uint32_t v : *spans) {
        parts << QString::number(v);
    }
    return parts.join(QLatin1Char(' '));
}

std::u32string repeated(std::u32string_view piece, int times)
{
    std::u32string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

}  // namespace

class TestLiteralSpans : public QObject {
    Q_OBJECT

private slots:
    void anchor_spans_data();
    void anchor_spans();
    void stored_in_blocks_data();
    void stored_in_blocks();
    void hit_limit();
    void cancel_polls_every_512_hits();
    void cancel_without_hits_is_not_polled();
    void probe_is_memoised();
    void probe_case_table_data();
    void probe_case_table();
};

// Expected offsets come in pairs and count code points: "0 5 12 17 25 30" is three hits, the first
// at 0 to 5.
void TestLiteralSpans::anchor_spans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("keep_apostrophe_forms");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QString>("expected");

    const QString were = QStringLiteral("We're here; we\u2019re there. WE'RE!");
    QTest::newRow("every apostrophe form, any case") << were << "we're" << true << false << "0 5 12 17 25 30";
    // The curly apostrophe of the query also stands for a straight one, but with case kept "We're"
    // and "WE'RE" differ in their letters, which leaves the hit at 12.
    QTest::newRow("curly query, case kept") << were << QStringLiteral("we\u2019re") << true << true << "12 17";
    // Split at its apostrophe, no token can equal the word. The text has no U+02BC, so the empty
    // list is final.
    QTest::newRow("apostrophes split, no U+02BC in text") << were << "we're" << false << false << "";
    QTest::newRow("non-ascii word") << "caf\u00e9 cafe" << QStringLiteral("caf\u00e9") << true << false << "none";
    QTest::newRow("empty word") << "a b"
                                << "" << true << false << "none";
    // "email-box" lacks the hyphen and "e-mails" has a letter more; the last hit ends at 31,
    // before the full stop.
    QTest::newRow("hyphenated word") << "e-mail email-box e-mails e-mail."
                                     << "e-mail" << true << false << "0 6 25 31";
    // "b-a" and "a.b" are single tokens and no hits. A connector with a space or the text's end on
    // one side joins nothing, so the "a" at 5, 7 and 14 stand alone.
    QTest::newRow("connectors join only between atoms") << "b-a -a a. a.b a-"
                                                        << "a" << true << false << "5 6 7 8 14 15";
    QTest::newRow("underscore separates") << "a_b b_a"
                                          << "a" << true << false << "0 1 6 7";
    // Two apostrophes in a row join nothing, so the "a" at 0 is a token of its own, unlike in
    // "a'b".
    QTest::newRow("doubled apostrophe separates") << "a''b a'"
                                                  << "a" << true << false << "0 1 5 6";
    QTest::newRow("it's kept") << "it's its it"
                               << "it" << true << false << "9 11";
    // With splitting, the "it" of "it's" becomes a hit at 0 to 2; in the row before, it was part
    // of a longer token.
    QTest::newRow("it's split") << "it's its it"
                                << "it" << false << false << "0 2 9 11";
    // Inner full stops join the letters, but the one at 5 has no letter behind it and stays
    // outside the hit at 0 to 5.
    QTest::newRow("dotted word") << "U.S.A. U.S.A u.s.a"
                                 << "U.S.A" << true << false << "0 5 7 12 13 18";
    // A match needs a token edge on both sides: "aa" within "aaa" has none on one side, wherever
    // it is tried.
    QTest::newRow("longer run is no hit") << "aaa aa"
                                          << "aa" << true << false << "4 6";
    QTest::newRow("U+02BC in text matches apostrophe") << "na\u02BCvi navi"
                                                       << "na'vi" << true << false << "0 5";
    // The mark at 4 turns the last letter into another one, so the first four characters are no
    // hit. It also takes up an offset, which puts the second word at 6.
    QTest::newRow("mark after the hit attaches") << "cafe\u0301 cafe"
                                                 << "cafe" << true << false << "6 10";
    // The probe matches U+0130 and U+0131 for "i" and never "ss" for U+00DF, unlike the
    // normaliser: where the text holds such a character for a letter of the word, the
    // token scan decides.
    QTest::newRow("dotted and dotless i in the text") << "\u0130stanbul \u0131stanbul istanbul"
                                                      << "istanbul" << true << false << "none";
    QTest::newRow("sharp s in the text") << "Stra\u00dfe strasse"
                                         << "strasse" << true << false << "none";
    // "trat" has no "s", so the sharp s cannot hide a hit and the probe may answer.
    QTest::newRow("sharp s, word without s") << "Stra\u00dfe trat"
                                             << "trat" << true << false << "7 11";
    QTest::newRow("ligature fi in the text") << "\ufb01t fit"
                                             << "fit" << true << false << "none";
    // Without case, U+212A folds to a single "k", which the probe accepts as well, so both words
    // are hits.
    QTest::newRow("kelvin sign ignoring case") << "\u212Aelvin Kelvin"
                                               << "kelvin" << true << false << "0 6 7 13";
    // Normalised, U+212A is a plain "K", but the case-keeping probe does not accept it. An answer
    // would leave out the first word, so no value is given.
    QTest::newRow("kelvin sign with case kept") << "\u212Aelvin Kelvin"
                                                << "Kelvin" << true << true << "none";
    // The same text is no obstacle for a word without "K".
    QTest::newRow("kelvin sign, case kept, word without K") << "\u212Aelvin elf"
                                                            << "elf" << true << true << "7 10";
    QTest::newRow("long s") << "\u017F s S"
                            << "s" << true << false << "0 1 2 3 4 5";
    // Each emoji counts as one character, so the word starts at 3 and not at 5 as in UTF-16 units.
    QTest::newRow("emoji before the word shift no offset") << "\U0001F600\U0001F600 we're"
                                                           << "we're" << true << false << "3 8";
    QTest::newRow("word at both edges") << "x-ray x-rays x-ray"
                                        << "x-ray" << true << false << "0 5 13 18";
    // The full stop in the word matches a full stop and not any character, so "e-g" is no hit.
    QTest::newRow("special characters are literal") << "e.g. eg e-g"
                                                    << "e.g" << true << false << "0 3";

    // Where the bare probe would disagree with a scan of the tokens.
    QTest::newRow("split: U+02BC token still equals")
        << "na\u02BCvi" << QStringLiteral("na\u02BCvi") << false << false << "none";
    // Ignoring case turns the one character U+0149 into two, which a probe that compares position
    // by position cannot follow.
    QTest::newRow("split: U+0149 folds to an apostrophe and n")
        << QStringLiteral("a\u0149") << QStringLiteral("a\u02BCn") << false << false << "none";
    // With case kept nothing is folded, so the token differs from the word and the empty list is
    // final.
    QTest::newRow("split: U+0149 with case kept")
        << QStringLiteral("a\u0149") << QStringLiteral("a\u02BCn") << false << true << "";
    QTest::newRow("split: apostrophe word, U+02BC in text") << "we\u02BCre"
                                                            << "we're" << false << false << "none";
    QTest::newRow("U+02BC at the word's edge")
        << "\u2019tis \u02BCtis" << QStringLiteral("\u02BCtis") << true << false << "none";
    // The mark at 1 follows a space and so does not make the word's left side part of a longer
    // token.
    QTest::newRow("mark after a space belongs to no token") << " \u0301word"
                                                            << "word" << true << false << "2 6";
    // The hyphen is followed by a mark and not by an atom, so it does not extend the token past 4.
    QTest::newRow("connector before a mark does not join") << "word-\u0301"
                                                           << "word" << true << false << "0 4";
    // A letter with a mark is still an atom, so the hyphen ties "word" to it and the token is
    // longer than the word.
    QTest::newRow("word after a marked atom and connector") << "e\u0301-word"
                                                            << "word" << true << false << "";
}

// Searches each text twice, once through the type that picks its own storage and once as plain
// 32-bit characters.
void TestLiteralSpans::anchor_spans()
{
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(bool, keep_apostrophe_forms);
    QFETCH(bool, case_sensitive);
    QFETCH(QString, expected);

    const std::u32string source = u(text);
    const auto spans =
        literal_token_anchor_spans(CodePointText(source), u(token), keep_apostrophe_forms, case_sensitive);
    QCOMPARE(describe(spans), expected);
    // The plain-string form reads four bytes per character; it must agree with every width.
    const auto wide =
        literal_token_anchor_spans(std::u32string_view(source), u(token), keep_apostrophe_forms, case_sensitive);
    QCOMPARE(describe(wide), expected);
}

// A transcript's lines joined as the corpus joins them, so that runs of lines of other
// widths are stored as blocks of their own: each block is scanned where it lies, and must
// give what the same text read in one width gives.
void TestLiteralSpans::stored_in_blocks_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<int>("hits");  // -1: the probe must leave the text to the token scan

    const QString plain = QStringLiteral("[S1] plain words of a narrow line, ").repeated(3);
    const QString cyrillic = QString::fromUtf8("\u043a\u043e\u0442 \u0438 \u043f\u0451\u0441 ").repeated(8);
    QString han;
    // Forty different characters far beyond Latin-1, which force a wider storage than the plain
    // lines need.
    for (char16_t c = 0x4E00; c < 0x4E00 + 40; ++c) {
        han += QChar(c);
    }
    // Enough lines of one script beyond Latin-1 for the text to store them a byte each,
    // naming its letters through a page.
    const auto paged = [&](const QString &line, int at) {
        QStringList lines;
        // The line under test replaces one of sixteen, and its index decides whether it opens,
        // closes or lies within the run.
        for (int k = 0; k < 16; ++k) {
            lines << (k == at ? line : cyrillic);
        }
        return lines;
    };
    const QString apostrophe = QString::fromUtf8("it\u2019s");

    // There is no character before the first hit and none after the last, so the edge tests may
    // not read beyond the text.
    QTest::newRow("word at the text's very start and end")
        << QStringList{QStringLiteral("ananan ") + plain, han, plain + QStringLiteral(" ananan")} << "ananan" << false
        << 2;
    // The word stands at both ends of the wide line and fills the next line by itself, so its
    // neighbours are line feeds or lie in another block.
    QTest::newRow("word opening and closing a block")
        << QStringList{plain, QStringLiteral("ananan ") + han + QStringLiteral(" ananan"), QStringLiteral("ananan"),
                       plain}
        << "ananan" << false << 3;
    // Four candidates, two hits: a Cyrillic letter directly before or after the word makes it part
    // of a longer token.
    QTest::newRow("word in paged lines, glued to a letter or not")
        << paged(cyrillic + QString::fromUtf8("ananan \u043a\u043e\u0442ananan ananan\u043a ANANAN"), 5) << "ananan"
        << false << 2;
    QTest::newRow("case kept in paged lines")
        << paged(cyrillic + QStringLiteral("ananan ANANAN Ananan"), 9) << "ANANAN" << true << 1;
    QTest::newRow("curly apostrophe in a paged line")
        << paged(cyrillic + apostrophe + QStringLiteral(" it's ") + apostrophe, 2) << "it's" << false << 3;
    QTest::newRow("word first and last in a paged block")
        << paged(QStringLiteral("ananan ") + cyrillic + QStringLiteral("ananan"), 0) + QStringList{plain, han}
        << "ananan" << false << 2;
    // The last line holds the plural, which is a hit in spite of its capital, and the singular,
    // which is one letter short.
    QTest::newRow("word longer than a scanned block, on short lines")
        << QStringList{plain,
                       han,
                       QStringLiteral("internationalisations"),
                       han,
                       QStringLiteral("Internationalisations internationalisation"),
                       cyrillic}
        << "internationalisations" << false << 2;
    QTest::newRow("long word in paged lines")
        << paged(cyrillic + QStringLiteral(" internationalisations"), 15) << "internationalisations" << false << 1;
    // Both occurrences touch a Han character on one side, which counts as part of the token, so
    // there is no hit.
    QTest::newRow("word beside wide letters")
        << QStringList{plain, han + QStringLiteral("ananan ananan") + han, plain} << "ananan" << false << 0;
    // U+0131 in a paged line is a character of the page that the probe would take for "i".
    QTest::newRow("dotless i named by the page")
        << paged(cyrillic + QString::fromUtf8("k\u0131t kit"), 7) << "kit" << false << -1;
    // "anana" and "nanana" share long runs with the word but never contain it whole.
    QTest::newRow("no hit") << paged(cyrillic + QStringLiteral("anana nanana"), 4) << "ananan" << false << 0;
}

void TestLiteralSpans::stored_in_blocks()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, token);
    QFETCH(bool, case_sensitive);
    QFETCH(int, hits);

    std::vector<uint32_t> starts;
    const std::optional<CodePointText> joined =
        CodePointText::joined(std::vector<QString>(lines.begin(), lines.end()), u'\n', starts);
    QVERIFY(joined.has_value());
    // A text stored in one width would make the comparison below prove nothing, so the fixture
    // itself is checked first.
    QVERIFY2(!joined->single_width(), "the fixture must be stored in blocks");
    const auto spans = literal_token_anchor_spans(*joined, u(token), true, case_sensitive);
    // The copy in a single width is the reference: offsets must count from the start of the whole
    // text and not of a block.
    QCOMPARE(describe(spans),
             describe(literal_token_anchor_spans(joined->single_width_copy(), u(token), true, case_sensitive)));
    // The comparison above has already shown that both storage forms decline, so there are no
    // offsets left to look at.
    if (hits < 0) {
        QVERIFY(!spans.has_value());
        return;
    }
    QVERIFY(spans.has_value());
    // Two entries make one hit.
    QCOMPARE(static_cast<int>(spans->size() / 2), hits);
    // One array element per character, so that the reported offsets can be used as indexes
    // directly.
    const std::u32string whole = joined->to_utf32();
    for (size_t p = 0; p + 1 < spans->size(); p += 2) {
        QString found = QString::fromStdU32String(whole.substr((*spans)[p], (*spans)[p + 1] - (*spans)[p]));
        // Hits may differ from the word in case and apostrophe form, so both are evened out before
        // comparing.
        QCOMPARE(found.replace(QChar(0x2019), QLatin1Char('\'')).toLower(), token.toLower());
    }
}

// The default limit is 100000 hits. Reaching it is allowed; exceeding it gives no value instead of
// a shortened list.
void TestLiteralSpans::hit_limit()
{
    const std::u32string at_limit = repeated(U"a ", 100000);
    const auto full = literal_token_anchor_spans(CodePointText(at_limit), U"a");
    QVERIFY(full.has_value());
    QCOMPARE(full->size(), size_t(200000));
    // The last "a" is at 2 * 99999 = 199998, and its end is one further.
    QCOMPARE(full->back(), uint32_t(199999));

    const std::u32string over = repeated(U"a ", 100001);
    QVERIFY(!literal_token_anchor_spans(CodePointText(over), U"a").has_value());
    // Rejected hits do not count towards the limit.
    const std::u32string rejected = repeated(U"ab ", 100001) + U"a";
    // The 100001 pieces of three characters each hold an "a" that is no whole token. The real hit
    // follows them at 3 * 100001 = 300003.
    const auto one = literal_token_anchor_spans(CodePointText(rejected), U"a");
    QCOMPARE(describe(one), QStringLiteral("300003 300004"));
    // A smaller limit is honoured the same way.
    QCOMPARE(describe(literal_token_anchor_spans(CodePointText(U"a a a"), U"a", true, false, 2)),
             QStringLiteral("none"));
    QCOMPARE(describe(literal_token_anchor_spans(CodePointText(U"a a"), U"a", true, false, 2)),
             QStringLiteral("0 1 2 3"));
}

void TestLiteralSpans::cancel_polls_every_512_hits()
{
    // 1,000 hits, of which the rejected ones count too: every other hit is inside "ab".
    const CodePointText text(repeated(U"a ab ", 500));

    int calls = 0;
    // Cancels before candidate 512, when hits have already been collected; they are given up and
    // the result is no value.
    const CancelCallback second_call_cancels = [&calls] { return ++calls == 2; };
    QVERIFY(!literal_token_anchor_spans(text, U"a", true, false, 100000, second_call_cancels).has_value());
    QCOMPARE(calls, 2);

    calls = 0;
    const CancelCallback never = [&calls] {
        ++calls;
        return false;
    };
    const auto spans = literal_token_anchor_spans(text, U"a", true, false, 100000, never);
    QVERIFY(spans.has_value());
    // 500 of the 1000 candidates are whole tokens, and each adds two offsets.
    QCOMPARE(spans->size(), size_t(1000));
    QCOMPARE(calls, 2);  // before hit 0 and before hit 512

    QVERIFY(!literal_token_anchor_spans(text, U"a", true, false, 100000, [] { return true; }).has_value());
}

// A callback that would cancel has no effect when the probe finds no candidate: the result is an
// empty list, not "none".
void TestLiteralSpans::cancel_without_hits_is_not_polled()
{
    int calls = 0;
    const auto spans =
        literal_token_anchor_spans(CodePointText(U"nothing here"), U"zebra", true, false, 100000, [&calls] {
            ++calls;
            return true;
        });
    QCOMPARE(describe(spans), QString());
    QCOMPARE(calls, 0);
}

void TestLiteralSpans::probe_is_memoised()
{
    // Holding this pointer keeps the probe alive, so an equal address later means the same object
    // and not a new one in its place.
    const auto first = literal_token_pattern(U"memo'word");
    QCOMPARE(literal_token_pattern(U"memo'word").get(), first.get());
    // Apostrophe forms give the same canonical word and so the same probe.
    QCOMPARE(literal_token_pattern(U"memo\u2019word").get(), first.get());
    // The case flag is part of what identifies a probe: the same word with case kept must get its
    // own.
    QVERIFY(literal_token_pattern(U"memo'word", true).get() != first.get());
    QVERIFY(literal_token_pattern_cache_entries() <= LITERAL_TOKEN_PATTERN_CACHE_SIZE);

    // The least recently used probe goes first once the cache is full.
    for (int i = 0; i < int(LITERAL_TOKEN_PATTERN_CACHE_SIZE); ++i) {
        literal_token_pattern(u(QStringLiteral("filler%1").arg(i)));
        // Without this lookup in each round, the word would become the oldest entry and be dropped
        // by the last filler.
        literal_token_pattern(U"memo'word");  // keeps it recent
    }
    QCOMPARE(literal_token_pattern(U"memo'word").get(), first.get());
    // More different words were requested than the cache holds, so it must be exactly full and no
    // larger.
    QCOMPARE(literal_token_pattern_cache_entries(), LITERAL_TOKEN_PATTERN_CACHE_SIZE);
    // As the oldest filler this one was displaced, so the call builds it again; from then on the
    // lookups must share the new object.
    const auto filler = literal_token_pattern(U"filler0");
    literal_token_pattern(U"filler0");
    QCOMPARE(literal_token_pattern(U"filler0").get(), filler.get());
}

// Each literal is one character long, and the other two columns list what its position must accept
// and refuse.
void TestLiteralSpans::probe_case_table_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QString>("matching");
    QTest::addColumn<QString>("not_matching");

    QTest::newRow("i") << "i" << false << QStringLiteral("iI\u0130\u0131") << QStringLiteral("j\u00ec");
    QTest::newRow("K") << "K" << false << QStringLiteral("kK\u212A") << QStringLiteral("x");
    // U+00DF and U+1E9E stand for two letters when folded, which a single position cannot match,
    // so texts that hold them need separate treatment.
    QTest::newRow("s") << "s" << false << QStringLiteral("sS\u017F") << QStringLiteral("\u00df\u1E9E");
    QTest::newRow("other letter") << "q" << false << "qQ" << QStringLiteral("\u24E0");
    QTest::newRow("digit and punctuation") << "7" << false << "7" << QStringLiteral("\u0667");
    // Keeping case also shuts out U+212A, although it looks like a "K".
    QTest::newRow("case kept") << "K" << true << "K" << QStringLiteral("k\u212A");
    // The apostrophe forms are accepted even with case kept, since they are not a matter of case.
    // The grave and acute accents are not among them.
    QTest::newRow("apostrophe") << "'" << true << QStringLiteral("'\u2019\u2018\u02BC") << QStringLiteral("`\u00b4");
}

void TestLiteralSpans::probe_case_table()
{
    QFETCH(QString, literal);
    QFETCH(bool, case_sensitive);
    QFETCH(QString, matching);
    QFETCH(QString, not_matching);

    const auto probe = literal_token_pattern(u(literal), case_sensitive);
    // One character gives one position, so index 0 below covers the whole probe.
    QCOMPARE(probe->size(), size_t(1));
    for (char32_t c : u(matching)) {
        // The failing character is printed as its hexadecimal code, because several of these look
        // alike.
        QVERIFY2(probe->matches_char(0, c), qPrintable(QString::number(c, 16)));
    }
    for (char32_t c : u(not_matching)) {
        QVERIFY2(!probe->matches_char(0, c), qPrintable(QString::number(c, 16)));
    }
}

QTEST_GUILESS_MAIN(TestLiteralSpans)
#include "test_literal_spans.moc"
