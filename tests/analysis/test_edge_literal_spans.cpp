/*
 * Searches a text for tokens that start with, end with or contain a literal, and checks the spans
 * that come back. Rows from the data functions give a text, a literal and the expected spans as a
 * string, so that a refused search ("none") and a search without results (an empty string) stay
 * apart. The span table runs through the narrow text type and the plain string view, with plain
 * and packed results. The remaining tests pin the packed form's offsets, the rhythm of the cancel
 * callback and the bare pattern that finds candidates.
 */
#include "analysis/text/token_search/edge_literal_spans.h"

#include "support/test_support.h"

#include <QtTest>

#include <string>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::u;

using veldran::test::describe_spans;

// "none" for no value, else "(s,e)" pairs separated by spaces ("" for an empty list).
QString describe(const std::optional<TokenSpanContainer> &spans)
{
    // Keeps "no value" apart from an empty list: the first means that the search declined to
    // answer, the second that it looked and no token qualifies.
    return spans ? describe_spans(token_span_list(*spans)) : QStringLiteral("none");
}

}  // namespace

class TestEdgeLiteralSpans : public QObject {
    Q_OBJECT

private slots:
    void spans_data();
    void spans();
    void packed_results();
    void cancel_gives_empty_list();
    void cancel_polls_every_4096_matches();
    void edge_pattern_data();
    void edge_pattern();
};

// Expected spans are half-open, count code points and cover the whole token, not the literal:
// "ray" at the end of "x-ray" gives (0,5), not (2,5).
void TestEdgeLiteralSpans::spans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<bool>("keep_apostrophe_forms");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QString>("expected");

    // The hyphen joins both halves into one token that starts at 0, so "ray" at 2 opens no token.
    // The answer is an empty list, not "none".
    QTest::newRow("hyphenated: start inside") << "x-ray"
                                              << "ray"
                                              << "start" << true << false << "";
    QTest::newRow("hyphenated: end") << "x-ray"
                                     << "ray"
                                     << "end" << true << false << "(0,5)";
    QTest::newRow("hyphenated: anywhere") << "x-ray"
                                          << "ra"
                                          << "anywhere" << true << false << "(0,5)";
    QTest::newRow("hyphenated: whole literal") << "x-ray"
                                               << "x-ray"
                                               << "start" << true << false << "(0,5)";
    // A connector joins only when it stands alone between two atoms. Two hyphens part the tokens,
    // so "b" starts its own at 3.
    QTest::newRow("doubled connector ends a token") << "a--b"
                                                    << "b"
                                                    << "start" << true << false << "(3,4)";
    // Nothing follows the hyphen, so it stays outside the token and the span stops at 2.
    QTest::newRow("trailing connector ends a token") << "ab-"
                                                     << "ab"
                                                     << "start" << true << false << "(0,2)";
    QTest::newRow("apostrophe joins when kept") << "we're"
                                                << "re"
                                                << "start" << true << false << "";
    // With apostrophes splitting, the one at offset 2 belongs to no token and "re" becomes the
    // token (3,5).
    QTest::newRow("apostrophe separates when split") << "we're"
                                                     << "re"
                                                     << "start" << false << false << "(3,5)";
    QTest::newRow("underscore separates") << "ab_cd"
                                          << "cd"
                                          << "start" << true << false << "(3,5)";
    // "an" occurs at 1 and at 3, both inside the token (0,6), which must be reported once and not
    // per occurrence.
    QTest::newRow("several occurrences, one span") << "banana"
                                                   << "an"
                                                   << "anywhere" << true << false << "(0,6)";
    // The match at 0 to 2 does not reach the token's end, but the overlapping one at 1 to 3 does.
    // A search that resumed behind the first match would miss the token.
    QTest::newRow("literal overlapping itself") << "aaa"
                                                << "aa"
                                                << "end" << true << false << "(0,3)";
    // The same overlap in a text that also holds a combining mark, so the result may not depend on
    // whether marks occur elsewhere.
    QTest::newRow("overlapping literal, text with marks") << QStringLiteral("aaa e\u0301") << "aa"
                                                          << "end" << true << false << "(0,3)";
    QTest::newRow("case ignored") << "ab Ab AB aB"
                                  << "AB"
                                  << "start" << true << false << "(0,2) (3,5) (6,8) (9,11)";
    QTest::newRow("case kept") << "ab Ab AB aB"
                               << "AB"
                               << "start" << true << true << "(6,8)";
    // The straight apostrophe, U+2019, U+02BC and U+2018 count as one character here, in the text
    // and in the query alike.
    QTest::newRow("any apostrophe form") << QStringLiteral("we're we\u2019re we\u02BCre we\u2018re")
                                         << QStringLiteral("we\u2019re") << "start" << true << false
                                         << "(0,5) (6,11) (12,17) (18,23)";
    // Splitting does not part a word at U+02BC, so the token that "na" opens runs on to 5.
    QTest::newRow("U+02BC is a letter in split mode") << QStringLiteral("na\u02BCvi") << "na"
                                                      << "start" << false << false << "(0,5)";
    // The text's first and last positions serve as token edges without a separator beside them.
    QTest::newRow("edges of the text") << "ab cab"
                                       << "ab"
                                       << "end" << true << false << "(0,2) (3,6)";
    // An empty text is a valid search with no results; an empty literal, further down, gives no
    // value.
    QTest::newRow("empty text") << ""
                                << "ab"
                                << "start" << true << false << "";
    // U+00DF folds to "ss", which the one-to-one probe never matches; U+0130 folds to "i"
    // and a dot; U+212A composes to "K". The token scan decides for such texts.
    QTest::newRow("sharp s in the text") << QStringLiteral("Stra\u00dfe") << "sse"
                                         << "end" << true << false << "none";
    // The literal has no "s" that U+00DF could stand for, so the probe can still answer. The sharp
    // s counts as one character: the first token ends at 6 and the next starts at 7.
    QTest::newRow("sharp s, word without s") << QStringLiteral("Stra\u00dfe trat") << "ra"
                                             << "anywhere" << true << false << "(0,6) (7,11)";
    QTest::newRow("dotted capital I in the text") << QStringLiteral("\u0130n in") << "in"
                                                  << "start" << true << false << "none";
    QTest::newRow("kelvin sign with case kept") << QStringLiteral("\u212Aelvin Kelvin") << "Ke"
                                                << "start" << true << true << "none";
    // U+017F folds to a single "s", so offsets and lengths stay as they are and no token scan is
    // needed.
    QTest::newRow("one-to-one case: long s") << QStringLiteral("\u017Ftar") << "st"
                                             << "start" << true << false << "(0,4)";
    // The emoji is one code point, so "x-ray" starts at 2. Counted in UTF-16 units it would start
    // at 3.
    QTest::newRow("emoji before the word shift no offset") << QStringLiteral("\U0001F600 x-ray") << "ray"
                                                           << "end" << true << false << "(2,7)";
    // "rays" at 11 to 15 holds the literal but does not end with it, while the full stop after the
    // last "ray" stays outside its token.
    QTest::newRow("ends in the middle of the text") << "gray x-ray rays ray."
                                                    << "ray"
                                                    << "end" << true << false << "(0,4) (5,10) (16,19)";

    // From here on the literal, the edge name or the apostrophe mode is refused, so the result is
    // no value even where the text holds the literal.
    QTest::newRow("empty token") << "ab"
                                 << ""
                                 << "start" << true << false << "none";
    QTest::newRow("non-ascii token") << QStringLiteral("caf\u00e9") << QStringLiteral("caf\u00e9") << "start" << true
                                     << false << "none";
    // The edge name is turned down by search_edge_from_name, so this row ends before a search is
    // made.
    QTest::newRow("unknown edge") << "ab"
                                  << "ab"
                                  << "middle" << true << false << "none";
    // A literal that holds an apostrophe cannot be combined with splitting at apostrophes; the
    // search declines instead of reporting no results.
    QTest::newRow("apostrophe while split") << "we're"
                                            << "we're"
                                            << "end" << false << false << "none";

    // Where the bare probe would disagree with a scan of the tokens.
    QTest::newRow("U+02BC at the query's edge")
        << " 'ab" << QStringLiteral("\u02BCab") << "start" << true << false << "none";
    // The mark belongs to the "a" before it, so the token's first letter is an accented one and
    // not the plain "a" of the query.
    QTest::newRow("mark after a letter: start") << QStringLiteral("a\u0301b") << "a"
                                                << "start" << true << false << "";
    // In the first token the mark stands between "a" and "b", so the literal is not contained
    // there. The second token, at 5 to 7, has it unmarked.
    QTest::newRow("mark after a letter: anywhere") << QStringLiteral("xa\u0301b ab") << "ab"
                                                   << "anywhere" << true << false << "(5,7)";
    // A mark behind a space has no letter to attach to and is left out: the token starts at 2, not
    // at 1.
    QTest::newRow("mark after a space: anywhere") << QStringLiteral(" \u0301ab") << "ab"
                                                  << "anywhere" << true << false << "(2,4)";
    QTest::newRow("mark after a space: start") << QStringLiteral(" \u0301ab") << "ab"
                                               << "start" << true << false << "(2,4)";
    // The bare letters "fe" stand at 2 and at 7, but in both places a mark follows the "e".
    // Composed, that letter is no longer "e", so neither token contains the literal.
    QTest::newRow("decomposed token judged normalised") << QStringLiteral("cafe\u0301s fe\u0301") << "fe"
                                                        << "anywhere" << true << false << "";
    // "ab" occurs at 0, 2 and 6, and only the first of these stands at a token's start.
    QTest::newRow("word twice in a token, text with marks: start") << QStringLiteral("abab xab e\u0301") << "ab"
                                                                   << "start" << true << false << "(0,4)";
    // In "abab" the occurrence at 0 fails the end test and the one at 2 passes, so a token may not
    // be dropped after its first failed occurrence.
    QTest::newRow("word twice in a token, text with marks: end") << QStringLiteral("abab xab e\u0301") << "ab"
                                                                 << "end" << true << false << "(0,4) (5,8)";
    // Marks at 1 and 2 follow a space and stay outside, while those at 5 and 6 follow "b" and
    // extend the token to 7. They do not compose with "b", so the literal is still found.
    QTest::newRow("several marks after a space stay outside") << QStringLiteral(" \u0301\u0301ab\u0301\u0301") << "ab"
                                                              << "anywhere" << true << false << "(3,7)";
    // Marks do not end an atom: "x" with its two marks is joined to "ab" by the hyphen, and the
    // span starts at 0.
    QTest::newRow("several marks after a letter join across a connector") << QStringLiteral("x\u0301\u0301-ab") << "ab"
                                                                          << "anywhere" << true << false << "(0,6)";
    // The mark changes the "e" and leaves "ab" as it is, so the token matches and its span
    // includes the mark at 3.
    QTest::newRow("mark later in the token") << QStringLiteral("abe\u0301") << "ab"
                                             << "start" << true << false << "(0,4)";
}

// Runs each row four times, through both text forms and with plain and packed results. All four
// must describe the same spans.
void TestEdgeLiteralSpans::spans()
{
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(QString, edge);
    QFETCH(bool, keep_apostrophe_forms);
    QFETCH(bool, case_sensitive);
    QFETCH(QString, expected);

    // Held in a variable because the string view passed below reads from it.
    const std::u32string source = u(text);
    const std::optional<SearchEdge> which = search_edge_from_name(edge.toStdString());
    if (!which) {
        // A name outside the three is refused where it enters, before any search.
        QCOMPARE(expected, QStringLiteral("none"));
        return;
    }
    for (bool packed : {false, true}) {
        const auto spans = literal_token_edge_spans(CodePointText(source), u(token), *which, keep_apostrophe_forms,
                                                    case_sensitive, {}, packed);
        QCOMPARE(describe(spans), expected);
        // The container kind follows the request even when the list is empty, as for the empty
        // text. A cancelled search is the exception, tested separately.
        if (spans) {
            QCOMPARE(std::holds_alternative<PackedTokenSpans>(*spans), packed);
        }
        const auto wide = literal_token_edge_spans(std::u32string_view(source), u(token), *which, keep_apostrophe_forms,
                                                   case_sensitive, {}, packed);
        QCOMPARE(describe(wide), expected);
    }
}

// The tokens lie at (0,5), (6,10), (11,14) and (15,19) in a text of 19 characters; all but "rays"
// end with "ray".
void TestEdgeLiteralSpans::packed_results()
{
    const CodePointText text(std::u32string(U"x-ray gray ray rays"));
    const auto ends = literal_token_edge_spans(text, U"ray", SearchEdge::end, true, false, {}, true);
    QVERIFY(ends && std::holds_alternative<PackedTokenSpans>(*ends));
    const PackedTokenSpans &reversed = std::get<PackedTokenSpans>(*ends);
    // Found in the reversed text, presented at the searchable text's offsets, ascending.
    QCOMPARE(reversed.reverse_source_length(), std::optional<int64_t>(19));
    QCOMPARE(reversed.size(), size_t(3));
    // In the reversed text this token lies at 14 to 19, since 19 - 5 = 14 and 19 - 0 = 19. It is
    // therefore the last one met there, yet index 0 must return it.
    QCOMPARE(reversed[0], TokenSpan(0, 5));
    QCOMPARE(reversed[1], TokenSpan(6, 10));
    QCOMPARE(reversed[2], TokenSpan(11, 14));

    // A start search reads the text forwards and so has no reverse length. "ra" opens "ray" and
    // "rays" but lies inside "x-ray" and "gray".
    const auto starts = literal_token_edge_spans(text, U"ra", SearchEdge::start, true, false, {}, true);
    QVERIFY(starts && std::holds_alternative<PackedTokenSpans>(*starts));
    QVERIFY(!std::get<PackedTokenSpans>(*starts).reverse_source_length());
    QCOMPARE(describe(starts), QStringLiteral("(11,14) (15,19)"));
}

// A callback that cancels at once is asked a single time, and the result is an empty list rather
// than no value, for all three edges and both result forms.
void TestEdgeLiteralSpans::cancel_gives_empty_list()
{
    const CodePointText text(std::u32string(U"ray x-ray ray"));
    for (const SearchEdge edge : {SearchEdge::start, SearchEdge::end, SearchEdge::anywhere}) {
        for (bool packed : {false, true}) {
            int calls = 0;
            const auto spans = literal_token_edge_spans(
                text, U"ray", edge, true, false,
                [&calls] {
                    ++calls;
                    return true;
                },
                packed);
            QVERIFY(spans.has_value());
            // A new plain empty list, not a packed container.
            QVERIFY(std::holds_alternative<std::vector<TokenSpan>>(*spans));
            QCOMPARE(token_span_count(*spans), size_t(0));
            QCOMPARE(calls, 1);
        }
    }
    // No match, no poll.
    int calls = 0;
    // Polling is tied to matches, so a callback that would cancel is not called when the literal
    // does not occur.
    const auto none = literal_token_edge_spans(text, U"zz", SearchEdge::start, true, false, [&calls] {
        ++calls;
        return true;
    });
    QCOMPARE(describe(none), QString());
    QCOMPARE(calls, 0);
}

// 5000 matches fill one stretch of 4096 and part of a second, which makes two polls; a third would
// need more than 8192 matches.
void TestEdgeLiteralSpans::cancel_polls_every_4096_matches()
{
    std::u32string source;
    for (int i = 0; i < 5000; ++i) {
        source += U"ab ";
    }
    const CodePointText text(source);
    for (const SearchEdge edge : {SearchEdge::start, SearchEdge::end, SearchEdge::anywhere}) {
        int calls = 0;
        // Cancelling at the second poll drops the spans gathered before it: the result is empty,
        // not the first 4096.
        const auto cancelled =
            literal_token_edge_spans(text, U"ab", edge, true, false, [&calls] { return ++calls == 2; });
        QCOMPARE(describe(cancelled), QString());
        QCOMPARE(calls, 2);

        calls = 0;
        const auto full = literal_token_edge_spans(text, U"ab", edge, true, false, [&calls] {
            ++calls;
            return false;
        });
        QVERIFY(full.has_value());
        QCOMPARE(token_span_count(*full), size_t(5000));
        QCOMPARE(calls, 2);
    }
}

// These rows show what the bare pattern matches, which differs by edge: a start pattern runs to
// the token's end, an end pattern covers the literal alone.
void TestEdgeLiteralSpans::edge_pattern_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<bool>("keep_apostrophe_forms");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // "ab" at 1 is inside "xab" and is passed over. The match at 4 takes in the hyphen and the
    // apostrophe up to 11.
    QTest::newRow("start takes the whole token") << "ab"
                                                 << "start" << true << "xab ab-cd's ab."
                                                 << "(4,11) (12,14)";
    // With apostrophes splitting, the match stops before the one at 5.
    QTest::newRow("start, split apostrophes") << "ab"
                                              << "start" << false << "ab-cd's"
                                              << "(0,5)";
    // In "ab-x" and "ab's" a connector carries the token on, so "ab" is not at its end. "x-ab"
    // gives (7,9), the literal without its "x-".
    QTest::newRow("end covers the literal") << "ab"
                                            << "end" << true << "ab-x x-ab ab's xab"
                                            << "(7,9) (16,18)";
    // At 0 another "a" follows, so the attempt fails, and the next one starts at 1 and not behind
    // the failed text.
    QTest::newRow("end retries overlapping positions") << "aa"
                                                       << "end" << true << "aaa"
                                                       << "(1,3)";
    QTest::newRow("no value: apostrophe while split") << "a'b"
                                                      << "start" << false << "a'b"
                                                      << "none";
    // The span search accepts this edge, but there is no pattern for it, so callers must expect an
    // empty pointer.
    QTest::newRow("no value: anywhere is no probe edge") << "ab"
                                                         << "anywhere" << true << "ab"
                                                         << "none";
}

void TestEdgeLiteralSpans::edge_pattern()
{
    QFETCH(QString, token);
    QFETCH(QString, edge);
    QFETCH(bool, keep_apostrophe_forms);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const std::optional<SearchEdge> which = search_edge_from_name(edge.toStdString());
    QVERIFY(which);
    const auto pattern = literal_token_edge_pattern(u(token), *which, keep_apostrophe_forms);
    if (expected == QLatin1String("none")) {
        QVERIFY(!pattern);
        return;
    }
    QVERIFY(pattern);
    // A second request with the same arguments must return the same object, not an equal copy.
    QCOMPARE(literal_token_edge_pattern(u(token), *which, keep_apostrophe_forms).get(), pattern.get());

    const std::u32string source = u(text);
    const CodeUnits<char32_t> units{source.data(), source.size()};
    std::vector<TokenSpan> found;
    size_t pos = 0;
    size_t start = 0;
    size_t end = 0;
    // Each search resumes at the end of the last match, so the matches do not overlap. The
    // literals in these rows are not empty, which moves pos forward on each hit and lets the loop
    // finish.
    while (pattern->search(units, pos, start, end)) {
        found.emplace_back(int64_t(start), int64_t(end));
        pos = end;
    }
    QCOMPARE(describe_spans(found), expected);
}

QTEST_GUILESS_MAIN(TestEdgeLiteralSpans)
#include "test_edge_literal_spans.moc"
