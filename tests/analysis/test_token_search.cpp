/*
 * Checks the token search by running literal texts and queries through find_token_matches and
 * comparing the spans found, written out as strings such as "(0,5) (6,11)", with the expected
 * ones. The main table sends its rows through the normal entry point, the plain token scan and
 * caller-prepared texts, so a fast path that strays from the scan makes a row fail. The other
 * tests cover the token cache, cancellation, the test for when a literal search gives exact
 * answers, the block scans at different alignments, and the result container. Options and caches
 * are built inside the test that uses them, so no test relies on another having run.
 */
#include "analysis/text/token_search.h"

#include "analysis/text/text_masking.h"

#include "support/test_support.h"
#include "support/wide_blocks.h"

#include <QtTest>

#include <vector>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::describe_spans;

// Option flags of a table row, as letters: c case-sensitive, x exclude exact, s split
// apostrophe forms, i include comments, p partial final word.
TokenMatchOptions options_from(const QString &mode, const QString &flags)
{
    // The six options set here are assigned whatever the flags, so a row does not depend on their
    // defaults. The cache, the cancel callback, the packed form and the prepared texts are left as
    // constructed.
    TokenMatchOptions options;
    // The name goes through unchecked on purpose of the table: some rows pass "Equals", which is
    // not a known mode name, to pin down what the search then does.
    options.match_mode = match_mode_from_name(mode.toStdString());
    options.case_sensitive = flags.contains(QLatin1Char('c'));
    options.exclude_exact = flags.contains(QLatin1Char('x'));
    // Inverted, unlike the other letters: an empty flag string keeps apostrophe forms whole, and
    // "s" turns that off.
    options.keep_apostrophe_forms = !flags.contains(QLatin1Char('s'));
    options.include_comments = flags.contains(QLatin1Char('i'));
    options.partial_final_word = flags.contains(QLatin1Char('p'));
    return options;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot of the same name without that ending. Renaming one of such a pair means renaming the
// other.
class TokenSearchTest : public QObject {
    Q_OBJECT
private slots:
    void finds_one_word_data()
    {
        // QFETCH looks columns up by these names and checks their types at run time, so a change
        // here must be repeated in finds_one_word. Spans are half-open and in text order; an empty
        // string means that no match is expected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("spans");

        const QString equals = QStringLiteral("equals");
        const QString starts = QStringLiteral("starts_with");
        const QString ends = QStringLiteral("ends_with");
        const QString anywhere = QStringLiteral("anywhere");

        QTest::newRow("equals folds case") << QStringLiteral("Hello hello HELLO help") << QStringLiteral("hello")
                                           << equals << QString() << QStringLiteral("(0,5) (6,11) (12,17)");
        QTest::newRow("equals keeps case") << QStringLiteral("Hello hello HELLO") << QStringLiteral("hello") << equals
                                           << QStringLiteral("c") << QStringLiteral("(6,11)");
        // Spans measure the source, not its folded form: the middle word folds to seven letters
        // but fills six places, so it is reported as (8,14).
        QTest::newRow("full case folding")
            << QStringLiteral("STRASSE Stra\u00DFe strasse") << QStringLiteral("stra\u00DFe") << equals << QString()
            << QStringLiteral("(0,7) (8,14) (15,22)");
        // The "A" at offset 1 sits inside "[A]" and must not be reported, although it equals the
        // query.
        QTest::newRow("never inside a speaker code")
            << QStringLiteral("[A] A a") << QStringLiteral("A") << equals << QString() << QStringLiteral("(4,5) (6,7)");
        // Hiding the comment must not shift what follows it: the second "laughs" is still reported
        // at 13, its place in the source.
        QTest::newRow("comment hidden") << QStringLiteral("yes (laughs) laughs") << QStringLiteral("laughs") << equals
                                        << QString() << QStringLiteral("(13,19)");
        QTest::newRow("comment searched") << QStringLiteral("yes (laughs) laughs") << QStringLiteral("laughs") << equals
                                          << QStringLiteral("i") << QStringLiteral("(5,11) (13,19)");
        QTest::newRow("apostrophe forms are one")
            << QStringLiteral("we\u2019re WE\u2018RE we're we\u02BCre") << QStringLiteral("We're") << equals
            << QString() << QStringLiteral("(0,5) (6,11) (12,17) (18,23)");
        QTest::newRow("curly query, straight text") << QStringLiteral("we're") << QStringLiteral("we\u2019re") << equals
                                                    << QString() << QStringLiteral("(0,5)");
        // With apostrophe forms split, the text holds the tokens "we" (0,2), "re" (3,5) and "here"
        // (6,10), and none of them equals the whole query.
        QTest::newRow("split apostrophes: whole word never matches")
            << QStringLiteral("we're here") << QStringLiteral("we're") << equals << QStringLiteral("s") << QString();
        QTest::newRow("split apostrophes: part matches") << QStringLiteral("we're here") << QStringLiteral("re")
                                                         << equals << QStringLiteral("s") << QStringLiteral("(3,5)");
        QTest::newRow("hyphenated word is one token") << QStringLiteral("well-known well") << QStringLiteral("well")
                                                      << equals << QString() << QStringLiteral("(11,15)");
        QTest::newRow("starts with") << QStringLiteral("well-known well unwell") << QStringLiteral("well") << starts
                                     << QString() << QStringLiteral("(0,10) (11,15)");
        QTest::newRow("starts with, exact excluded")
            << QStringLiteral("well-known well unwell") << QStringLiteral("well") << starts << QStringLiteral("x")
            << QStringLiteral("(0,10)");
        QTest::newRow("ends with") << QStringLiteral("well-known well unwell") << QStringLiteral("WELL") << ends
                                   << QString() << QStringLiteral("(11,15) (16,22)");
        QTest::newRow("ends with, exact excluded") << QStringLiteral("well-known well unwell") << QStringLiteral("well")
                                                   << ends << QStringLiteral("x") << QStringLiteral("(16,22)");
        // A match is the whole token, reported once however often the query occurs in it: "banana"
        // holds "an" twice and gives the single span (0,6). "nab" holds "na" and "ab" but not
        // "an".
        QTest::newRow("anywhere") << QStringLiteral("banana band ban nab") << QStringLiteral("an") << anywhere
                                  << QString() << QStringLiteral("(0,6) (7,11) (12,15)");
        QTest::newRow("anywhere, exact excluded") << QStringLiteral("banana an ban") << QStringLiteral("an") << anywhere
                                                  << QStringLiteral("x") << QStringLiteral("(0,6) (10,13)");
        // Punctuation stays out of the span: "street" ends at 18, before the semicolon, and
        // "STRESS" at 26, before the full stop.
        QTest::newRow("anywhere, one character")
            << QStringLiteral("Stra\u00DFe is a street; STRESS.") << QStringLiteral("s") << anywhere << QString()
            << QStringLiteral("(0,6) (7,9) (12,18) (20,26)");
        QTest::newRow("equals ignores exclude exact") << QStringLiteral("well well-known") << QStringLiteral("well")
                                                      << equals << QStringLiteral("x") << QStringLiteral("(0,4)");
        QTest::newRow("unknown mode acts as equals")
            << QStringLiteral("well well-known") << QStringLiteral("well") << QStringLiteral("Equals") << QString()
            << QStringLiteral("(0,4)");
        // Together with the two rows before, this shows that an unknown mode is not simply turned
        // into equals: real equals ignores exclude exact and still finds (0,4), while here the
        // same text and query give nothing.
        QTest::newRow("unknown mode with exclude exact matches nothing")
            << QStringLiteral("well well-known") << QStringLiteral("well") << QStringLiteral("Equals")
            << QStringLiteral("x") << QString();
        QTest::newRow("partial final word has no effect on one word")
            << QStringLiteral("new newer") << QStringLiteral("new") << equals << QStringLiteral("p")
            << QStringLiteral("(0,3)");
        // Counted in UTF-16 units "hello" would start at 7, since each emoji takes two; counted in
        // code points it starts at 5.
        QTest::newRow("offsets count code points")
            << QStringLiteral("\U0001F600 \U0001F600\u00E9 hello") << QStringLiteral("hello") << equals << QString()
            << QStringLiteral("(5,10)");
        QTest::newRow("non-ASCII query with characters above U+FFFF")
            << QStringLiteral("\U0001D400\u00E9 x \U0001D400\u00C9") << QStringLiteral("\U0001D400\u00E9") << equals
            << QString() << QStringLiteral("(0,2) (5,7)");
        // The span covers the combining mark as a code point of its own, hence a length of five
        // for a word of four letters. The unaccented "cafe" at (6,10) is not a match.
        QTest::newRow("decomposed text matches precomposed query")
            << QStringLiteral("cafe\u0301 cafe") << QStringLiteral("caf\u00E9") << equals << QString()
            << QStringLiteral("(0,5)");
        QTest::newRow("empty text") << QString() << QStringLiteral("a") << anywhere << QString() << QString();
        // This row and the three after it use queries that leave no word to search for. Such a
        // query gives an empty result, not an error and not a match everywhere.
        QTest::newRow("query of punctuation")
            << QStringLiteral("a b") << QStringLiteral("?!") << equals << QString() << QString();
        QTest::newRow("query of spaces") << QStringLiteral("a b") << QStringLiteral("   ") << equals << QString()
                                         << QString();
        QTest::newRow("query of a speaker code")
            << QStringLiteral("[A] A") << QStringLiteral("[A]") << equals << QString() << QString();
        QTest::newRow("query of a comment")
            << QStringLiteral("(a) a") << QStringLiteral("(a)") << equals << QStringLiteral("i") << QString();
        // Without the code the query is the phrase "yes no". The comma in the text does not break
        // the phrase, and a phrase gives one span, from the start of its first word to the end of
        // its last.
        QTest::newRow("code inside the query is dropped") << QStringLiteral("yes, no") << QStringLiteral("yes [B] no")
                                                          << equals << QString() << QStringLiteral("(0,7)");
        // In this mode the two parts of the query are the opening and closing marker, and the span
        // is what lies between them, spaces included: "(en)" ends at 4 and "(fr)" starts at 11.
        QTest::newRow("between markers") << QStringLiteral("(en) hello (fr) [A] x") << QStringLiteral("(en) (fr)")
                                         << QStringLiteral("between_markers") << QString() << QStringLiteral("(4,11)");
        QTest::newRow("between markers, case folded")
            << QStringLiteral("BEGIN x End") << QStringLiteral("begin end") << QStringLiteral("between_markers")
            << QString() << QStringLiteral("(5,8)");
        QTest::newRow("between markers, case kept")
            << QStringLiteral("BEGIN x End") << QStringLiteral("begin end") << QStringLiteral("between_markers")
            << QStringLiteral("c") << QString();
        const QString unpaired(QChar(0xD800));
        QTest::newRow("between markers, unpaired surrogates")
            << QStringLiteral("a ") + unpaired + QStringLiteral(" x ") + unpaired + QStringLiteral(" b")
            << unpaired + QStringLiteral(" ") + unpaired << QStringLiteral("between_markers") << QString()
            << QStringLiteral("(3,6)");
        // Three parts cannot be read as a marker pair, so nothing is found even though the text
        // equals the query.
        QTest::newRow("between markers, invalid query") << QStringLiteral("a b c") << QStringLiteral("a b c")
                                                        << QStringLiteral("between_markers") << QString() << QString();
    }

    // The same row must give the same spans by three routes. When a row fails, the comparison that
    // failed tells whether the expectation, the scan or the handling of prepared texts is off.
    void finds_one_word()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, mode);
        QFETCH(QString, flags);
        QFETCH(QString, spans);

        const CodePointText source(text);
        const TokenMatchOptions options = options_from(mode, flags);
        QCOMPARE(describe_spans(find_token_matches(source, query, options)), spans);
        QCOMPARE(describe_spans(find_token_matches_by_token_scan(source, CodePointText(query).to_utf32(), options)),
                 spans);

        // Texts prepared by the caller give the same answer.
        const CodePointText comment_masked = mask_parenthetical_comments(source);
        // Speaker codes are masked in both cases, but comments only when the row does not search
        // them. Using the comment-masked text throughout would lose the (5,11) of the "comment
        // searched" row.
        const CodePointText searchable =
            options.include_comments ? mask_speaker_codes(source) : mask_speaker_codes(comment_masked);
        // The options hold plain pointers to the two texts above, which must therefore outlive the
        // call. A copy is used so that the options of the first two searches stay free of prepared
        // texts.
        TokenMatchOptions prepared = options;
        prepared.preprocessed_comment_masked_text = &comment_masked;
        prepared.preprocessed_searchable_text = &searchable;
        QCOMPARE(describe_spans(find_token_matches(source, query, prepared)), spans);
    }

    void prepared_searchable_text_is_what_is_searched()
    {
        const CodePointText text(QStringLiteral("one two one"));
        // As long as the real text, with the last word blanked out, so offsets agree in both. The
        // "one" at (8,11) would match "o" if the search read the real text; its absence from the
        // result proves that it does not.
        const CodePointText searchable(QStringLiteral("one two    "));
        TokenMatchOptions options;
        options.preprocessed_searchable_text = &searchable;
        // No token here is just "o", so this removes no match and serves only to choose the path.
        options.exclude_exact = true;  // the token scan
        options.match_mode = MatchMode::anywhere;
        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("o"), options)), QStringLiteral("(0,3) (4,7)"));
    }

    void cache_decides_for_known_token_texts()
    {
        // Four tokens but three distinct texts, since "cat" occurs twice and "Cat" is kept apart
        // from it. That gives the three cache entries checked below.
        const CodePointText text(QStringLiteral("cat dog Cat cat"));
        SingleTokenMatchCache cache;
        TokenMatchOptions options;
        options.match_mode = MatchMode::starts_with;
        options.exclude_exact = true;  // keeps the fast paths out, so the token scan runs
        // The cache stays the caller's, and its keys are token texts alone, with no trace of the
        // query or mode. Its entries therefore hold for one query with one set of options; another
        // search needs an empty cache.
        options.single_token_match_cache = &cache;

        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("ca"), options)),
                 QStringLiteral("(0,3) (8,11) (12,15)"));
        // One entry per distinct token text, exactly as found.
        QCOMPARE(cache.size(), size_t(3));
        QCOMPARE(cache.find(U"cat"), std::optional<bool>(true));
        QCOMPARE(cache.find(U"Cat"), std::optional<bool>(true));
        QCOMPARE(cache.find(U"dog"), std::optional<bool>(false));
        // An empty optional means "not decided yet" and differs from a stored false. The query
        // itself is not a token of the text, so it has no entry.
        QCOMPARE(cache.find(U"ca"), std::optional<bool>());

        // A later call of the same run takes the stored decision without comparing again.
        cache.insert(U"dog", true);
        // "dog" does not start with "ca", so reporting (0,3) is possible only through the entry
        // planted above. The emoji makes this text wider in storage than the first one, and the
        // stored entries must still be found.
        QCOMPARE(describe_spans(find_token_matches(CodePointText(QStringLiteral("dog \U0001F600 cat")),
                                                   QStringLiteral("ca"), options)),
                 QStringLiteral("(0,3) (6,9)"));
    }

    void cache_keys_ignore_storage_width()
    {
        SingleTokenMatchCache cache;
        // The answers vary from key to key, so a lookup that lands on a neighbouring entry is
        // likely to return the wrong value and be noticed.
        for (int i = 0; i < 500; ++i) {
            cache.insert(QStringLiteral("w%1").arg(i).toStdU32String(), i % 3 == 0);
        }
        cache.insert(U"\u00E9t\u00E9", true);
        cache.insert(U"\U0001F600x", false);
        QCOMPARE(cache.size(), size_t(502));
        for (int i = 0; i < 500; ++i) {
            QCOMPARE(cache.find(QStringLiteral("w%1").arg(i).toStdU32String()), std::optional<bool>(i % 3 == 0));
        }
        const CodePointText narrow(QStringLiteral("x \u00E9t\u00E9"));
        // Confirms that the text is stored one byte per character before units8 is read below.
        QCOMPARE(narrow.width(), 1);
        // Looks a token up straight from the text's units by a half-open range: in "x été" the
        // word takes the places 2 to 5. The entry was inserted as UTF-32, so equal texts must be
        // found whatever width they are stored in.
        QCOMPARE(cache.find(narrow.units8(), 2, 5), std::optional<bool>(true));
        const CodePointText wide(QStringLiteral("\U0001F600x"));
        QCOMPARE(cache.find(wide.units32(), 0, 2), std::optional<bool>(false));
        cache.clear();
        QVERIFY(cache.empty());
        // "w1" was stored as false, so this tells a cleared entry from one that is merely
        // negative.
        QCOMPARE(cache.find(U"w1"), std::optional<bool>());
    }

    void cancel_before_anything_gives_an_empty_result_data()
    {
        // Each query must have a match in the text of the test below, because the test first
        // searches without cancelling and demands a result.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("query");
        QTest::newRow("equals") << QStringLiteral("equals") << QStringLiteral("a");
        QTest::newRow("starts_with") << QStringLiteral("starts_with") << QStringLiteral("a");
        QTest::newRow("ends_with") << QStringLiteral("ends_with") << QStringLiteral("a");
        QTest::newRow("anywhere") << QStringLiteral("anywhere") << QStringLiteral("a");
        QTest::newRow("phrase") << QStringLiteral("equals") << QStringLiteral("a b");
        QTest::newRow("between_markers") << QStringLiteral("between_markers") << QStringLiteral("< >");
    }

    void cancel_before_anything_gives_an_empty_result()
    {
        QFETCH(QString, mode);
        QFETCH(QString, query);
        const CodePointText text(QStringLiteral("<a b> <a b>"));
        TokenMatchOptions options;
        options.match_mode = match_mode_from_name(mode.toStdString());
        // Without this check the empty result after cancelling could simply mean that the query
        // never matched.
        QVERIFY(!find_token_matches(text, query, options).empty());
        options.cancel_requested = [] { return true; };
        QVERIFY(find_token_matches(text, query, options).empty());
    }

    void token_scan_polls_every_512_tokens()
    {
        QString text;
        // 1100 tokens pass two polling intervals and end inside a third, as 2 * 512 = 1024.
        for (int i = 0; i < 1100; ++i) {
            text += QStringLiteral("\u00E9t\u00E9 ");
        }
        const CodePointText source(text);
        int calls = 0;
        TokenMatchOptions options;
        options.cancel_requested = [&calls] {
            ++calls;
            return false;
        };
        // A non-ASCII word leaves the literal probe out, so only the scan polls.
        QCOMPARE(find_token_matches(source, QStringLiteral("\u00C9T\u00C9"), options).size(), size_t(1100));
        QCOMPARE(calls, 4);  // at entry, then before tokens 0, 512 and 1024

        // Cancels at each of the four polls in turn. With stop_at 4 the scan has already matched
        // 1024 tokens when it is told to stop, and the result must still be empty: a cancelled
        // search hands out no partial list.
        for (int stop_at = 1; stop_at <= 4; ++stop_at) {
            int seen = 0;
            options.cancel_requested = [&seen, stop_at] { return ++seen >= stop_at; };
            QVERIFY(find_token_matches(source, QStringLiteral("\u00C9T\u00C9"), options).empty());
        }
    }

    void literal_probes_are_exact_only_on_plain_text_data()
    {
        // The column "folded" is the expected answer when case is ignored, "exact" the one when
        // case is kept. True means that looking for the plain ASCII letters finds what comparing
        // tokens would find.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("exact");

        QTest::newRow("ASCII") << QStringLiteral("it's a kit") << QStringLiteral("kit") << true << true;
        QTest::newRow("accents and apostrophe forms")
            << QStringLiteral("\u00E9t\u00E9 we\u2019re na\u02BCvi") << QStringLiteral("we're") << true << true;
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 ok") << QStringLiteral("ok") << true << true;
        // The text contains "strasse" only after folding, so a literal search would miss it. With
        // case kept nothing is folded, and the probe is exact again.
        QTest::newRow("sharp s folds to ss")
            << QStringLiteral("Stra\u00DFe") << QStringLiteral("strasse") << false << true;
        QTest::newRow("sharp s is no concern without an s")
            << QStringLiteral("Stra\u00DFe the") << QStringLiteral("the") << true << true;
        QTest::newRow("capital sharp s") << QStringLiteral("STRA\u1E9EE") << QStringLiteral("s") << false << true;
        // The ligature gives "f" then "i", so "if" does not occur in the folded text, yet the
        // expected answer is false. Sharing a letter with the expansion is enough; the order of
        // the letters is not weighed.
        QTest::newRow("ligature folds to fi") << QStringLiteral("\uFB01ne") << QStringLiteral("if") << false << true;
        QTest::newRow("dotted capital I")
            << QStringLiteral("\u0130stanbul") << QStringLiteral("istanbul") << false << true;
        QTest::newRow("dotless i") << QStringLiteral("\u0131stanbul") << QStringLiteral("i") << false << true;
        QTest::newRow("dotless i without an i")
            << QStringLiteral("\u0131stanbul") << QStringLiteral("stan") << true << true;
        // The one row that is inexact with case kept: normalization alone turns the sign into a
        // plain K, which a literal search for "Kit" would miss in the raw text.
        QTest::newRow("kelvin sign composes to K")
            << QStringLiteral("\u212Ait") << QStringLiteral("Kit") << true << false;
        QTest::newRow("long s folds to s") << QStringLiteral("\u017Fit") << QStringLiteral("sit") << true << true;
        QTest::newRow("n preceded by apostrophe") << QStringLiteral("\u0149") << QStringLiteral("'n") << false << true;
        // The character folds to U+02BC and "n". As U+02BC counts as an apostrophe form, a needle
        // with a straight apostrophe is affected too, not only one with an "n".
        QTest::newRow("n preceded by apostrophe brings in the apostrophe")
            << QStringLiteral("\u0149") << QStringLiteral("'") << false << true;
        QTest::newRow("j with caron folds to j and a mark")
            << QStringLiteral("\u01F0") << QStringLiteral("j") << false << true;
    }

    void literal_probes_are_exact_only_on_plain_text()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(bool, folded);
        QFETCH(bool, exact);
        const std::u32string word = needle.toStdU32String();
        // The last argument is the case-sensitive switch, so the column "folded" belongs to false
        // and "exact" to true.
        QCOMPARE(ascii_literal_search_is_exact(CodePointText(text), word, false), folded);
        QCOMPARE(ascii_literal_search_is_exact(CodePointText(text), word, true), exact);
    }

    // Narrow texts take a short cut; it must answer as the wider ones do.
    void literal_probe_exactness_is_the_same_in_every_width()
    {
        // Covers the non-ASCII characters that fit in one byte, which are the ones a narrow text
        // can hold.
        for (char32_t c = 0x80; c < 0x100; ++c) {
            const std::u32string narrow{U'a', c};
            // The added U+0100 forces two-byte storage. It must be a character that does not
            // itself affect the probe, or the two answers would differ for that reason alone.
            const std::u32string wide{U'a', c, 0x0100};
            QCOMPARE(CodePointText(narrow).width(), 1);
            QCOMPARE(CodePointText(wide).width(), 2);
            for (bool case_sensitive : {false, true}) {
                // The whole alphabet as a needle brings out a character that concerns any ASCII
                // letter, while the short ones also allow the answer to be "exact".
                for (const char32_t *needle : {U"s", U"is", U"abcdefghijklmnopqrstuvwxyz"}) {
                    QCOMPARE(ascii_literal_search_is_exact(CodePointText(narrow), needle, case_sensitive),
                             ascii_literal_search_is_exact(CodePointText(wide), needle, case_sensitive));
                }
            }
        }
    }

    void literal_probe_exactness_sees_a_character_anywhere_in_wide_text_data()
    {
        QTest::addColumn<uint>("character");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("unaffected");
        // The needle shares a letter with what the character folds to, here the "n", and the third
        // value shares none. The U suffix is needed because the column type is uint and Qt Test
        // compares types at run time.
        QTest::newRow("n preceded by apostrophe") << 0x0149U << QStringLiteral("ananan") << QStringLiteral("the");
        QTest::newRow("a with right half ring") << 0x1E9AU << QStringLiteral("vaqu") << QStringLiteral("kit");
        QTest::newRow("ligature fi") << 0xFB01U << QStringLiteral("kits") << QStringLiteral("vaqu");
        QTest::newRow("sharp s") << 0x00DFU << QStringLiteral("mississippi") << QStringLiteral("the");
        QTest::newRow("dotted capital I") << 0x0130U << QStringLiteral("is") << QStringLiteral("vaqu");
    }
    void literal_probe_exactness_sees_a_character_anywhere_in_wide_text()
    {
        // Long enough for the block scans, in Cyrillic letters, all above the characters
        // that concern the probe.
        QFETCH(uint, character);
        QFETCH(QString, needle);
        QFETCH(QString, unaffected);
        // In two-byte units a sixteen-byte block holds 8 characters and a thirty-two-byte block
        // 16, so 41 is five blocks and 1 left over, or two blocks and 9 left over. Moving the
        // character through every place tests block edges as well as the tail.
        for (size_t at = 0; at < 41; ++at) {
            std::u32string text(41, U'\u0436');
            text[at] = static_cast<char32_t>(character);
            const CodePointText wide(text);
            QCOMPARE(wide.width(), 2);
            QVERIFY2(!ascii_literal_search_is_exact(wide, needle.toStdU32String(), false),
                     qPrintable(QString::number(at)));
            // The same text must stay exact for a word the character does not touch, so a scan
            // that refuses on any unusual character fails here.
            QVERIFY(ascii_literal_search_is_exact(wide, unaffected.toStdU32String(), false));
        }
    }

    // The block scans come in a sixteen-byte form and, where the processor has AVX2, a
    // thirty-two-byte one: each must find the word and see a character that makes the
    // probe inexact wherever it falls in a block, in a text of one width and in one
    // stored in blocks of lines.
    void block_scans_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("filler");
        for (const bool wide : {false, true}) {
            const QString form = wide ? QStringLiteral("32-byte blocks") : QStringLiteral("16-byte blocks");
            // The filler decides the storage width: Latin-1 text takes one byte per character and
            // Cyrillic two, so a block covers a different number of characters. newRow keeps its
            // own copy of the name, so the temporary string may go.
            QTest::newRow(qPrintable(form + QStringLiteral(", Latin-1"))) << wide << QStringLiteral("x\u00E9");
            QTest::newRow(qPrintable(form + QStringLiteral(", Cyrillic"))) << wide << QStringLiteral("\u0436\u044B");
        }
    }
    void block_scans()
    {
        QFETCH(bool, wide);
        QFETCH(QString, filler);
        // Declared before the choice is made and alive until the function is left, including the
        // early return inside QSKIP.
        const veldran::test::KeptBlockWidth kept;
        if (!veldran::test::choose_wide_blocks(wide)) {
            QSKIP("the processor has no AVX2");
        }
        TokenMatchOptions options;
        // The texts hold no parentheses, so this does not change which tokens match.
        options.include_comments = true;
        // Lengths run from an empty filler to more than two thirty-two-byte blocks, so texts
        // shorter than a block, whole blocks and leftovers all occur.
        for (int length = 0; length < 72; ++length) {
            QString plain;
            for (int i = 0; i < length; ++i) {
                // A space in every fifth place cuts the filler into words of four characters, none
                // of which contains a letter of "both".
                plain += i % 5 == 4 ? QChar(u' ') : filler[i % filler.size()];
            }
            for (int at = 0; at <= length; ++at) {
                // The spaces around the word make it a token of its own wherever the filler is
                // cut, so exactly one match is expected. The capital B makes the search depend on
                // case folding.
                const QString text = plain.left(at) + QStringLiteral(" Both ") + plain.mid(at);
                QString inexact = plain;
                inexact.insert(at, QChar(0x1E97));  // t with diaeresis folds to "t" and a mark
                std::vector<uint32_t> starts;
                // Each text is tried alone and as the second of two joined lines. The line in
                // front adds no match but shifts the word to another alignment: with length 10 and
                // at 0, the "B" moves from offset 1 to 12.
                const std::vector<std::pair<CodePointText, CodePointText>> stored{
                    {CodePointText(text), CodePointText(inexact)},
                    {*CodePointText::joined({plain, text}, u'\n', starts),
                     *CodePointText::joined({plain, inexact}, u'\n', starts)}};
                for (const auto &[found, unsure] : stored) {
                    const QString where = QStringLiteral("length %1, at %2").arg(length).arg(at);
                    QCOMPARE(describe_spans(find_token_matches(found, QStringLiteral("both"), options)),
                             describe_spans(find_token_matches_by_token_scan(found, U"both", options)));
                    // Agreement with the scan is not enough, since both could miss the word, so
                    // the count is fixed as well.
                    QVERIFY2(find_token_matches(found, QStringLiteral("both"), options).size() == 1, qPrintable(where));
                    QVERIFY2(!ascii_literal_search_is_exact(unsure, U"both", false), qPrintable(where));
                    QVERIFY2(ascii_literal_search_is_exact(found, U"both", false), qPrintable(where));
                }
            }
        }
    }

    void equals_search_never_depends_on_the_path()
    {
        // The literal probe alone would take the dotted capital I for "i" and miss the sharp s.
        const CodePointText text(QStringLiteral("is \u0130s \u0131s IS ss \u00DF"));
        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("is"))), QStringLiteral("(0,2) (9,11)"));
        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("ss"))), QStringLiteral("(12,14) (15,16)"));
        TokenMatchOptions phrase;
        // Only the "IS" at 9 is directly followed by a token equal to "ss", so the phrase runs
        // from 9 to 14.
        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("is ss"), phrase)), QStringLiteral("(9,14)"));
    }

    void broad_edge_searches_may_answer_packed()
    {
        const CodePointText text(QStringLiteral("well-known, Wellness; unwell well"));
        TokenMatchOptions options;
        // Only permits the packed form, in which the spans must read the same as in a plain list.
        // The last check shows that a caller who does not ask for it gets no packed result.
        options.packed_spans = true;
        options.match_mode = MatchMode::starts_with;
        const TokenSpanResult starts = find_token_matches(text, QStringLiteral("well"), options);
        QVERIFY(starts.is_packed());
        QCOMPARE(describe_spans(starts), QStringLiteral("(0,10) (12,20) (29,33)"));
        options.match_mode = MatchMode::ends_with;
        const TokenSpanResult ends = find_token_matches(text, QStringLiteral("well"), options);
        QVERIFY(ends.is_packed());
        QCOMPARE(describe_spans(ends), QStringLiteral("(22,28) (29,33)"));
        options.packed_spans = false;
        QVERIFY(!find_token_matches(text, QStringLiteral("well"), options).is_packed());
    }

    void result_reads_like_a_list()
    {
        const TokenSpanResult result(std::vector<TokenSpan>{{3, 8}, {10, 12}});
        QCOMPARE(result.size(), size_t(2));
        QVERIFY(!result.is_packed());
        // Negative indexes count back from the end, so two spans allow -2 to 1. The two checks
        // further down take the first index beyond each side, 2 and -3.
        QCOMPARE(result[-1], TokenSpan(10, 12));
        QCOMPARE(result[0], TokenSpan(3, 8));
        QVERIFY_EXCEPTION_THROWN(result[2], IndexError);
        QVERIFY_EXCEPTION_THROWN(result[-3], IndexError);

        PackedTokenSpans packed(7);
        packed.append(0, 3);
        packed.append(4, 7);
        // The result takes over the packed spans, so `packed` must not be used afterwards. They
        // read back in the order in which they were appended.
        const TokenSpanResult reversed(std::move(packed));
        QVERIFY(reversed.is_packed());
        QCOMPARE(describe_spans(reversed), QStringLiteral("(0,3) (4,7)"));
        // The parentheses around the vector keep the commas in its braces from being taken as
        // separators of macro arguments.
        QCOMPARE(reversed.to_list(), (std::vector<TokenSpan>{{0, 3}, {4, 7}}));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc output is included
// after the class because Q_OBJECT is used in a source file and the generated code needs the full
// class definition.
QTEST_GUILESS_MAIN(TokenSearchTest)
#include "test_token_search.moc"
