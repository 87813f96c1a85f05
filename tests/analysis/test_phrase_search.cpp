/*
 * Searches short texts for multi-word phrases and compares the spans found, written out as text,
 * with spans worked out by hand. find_token_matches takes a whole query, while
 * phrase_matches_by_full_scan and phrase_matches_from_anchors are two strategies called directly
 * with the arguments that Prepared builds. Anchors are a flat list of start and end offsets of one
 * query word, and anchor_token_index says which word, so the two have to be set together. Random
 * texts check that the strategies agree, and a counting cancel_requested callback fixes how often
 * the scans poll.
 */
#include "analysis/text/phrase_search.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"

#include "support/test_support.h"

#include <QtTest>

#include <random>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::describe_spans;

// A text prepared the way the token search prepares it, with the query's tokens.
struct Prepared {
    // Has to stay declared before comment_masked: members are initialised in declaration order,
    // and comment_masked is computed from this one.
    CodePointText text;
    CodePointText comment_masked;
    CodePointText searchable;
    std::vector<std::u32string> query_tokens;
    std::vector<std::u32string> expected;
    // Holds pointers to the members above, so a copied or moved Prepared would still point into
    // the object it came from. Use it in place.
    PhraseSearchArguments arguments;

    Prepared(const QString &source, const QString &query, bool include_comments = false, bool case_sensitive = false,
             bool keep_apostrophe_forms = true)
        : text(source), comment_masked(mask_parenthetical_comments(text))
    {
        // Both branches blank the speaker codes. They differ in whether comments are blanked
        // first, and comment_masked is filled either way because the arguments need it even when
        // comments are searched.
        searchable = include_comments ? mask_speaker_codes(text) : mask_speaker_codes(comment_masked);
        // The split of the query does not depend on the constructor's flags. Case sensitivity acts
        // below, on the normalised copy in expected.
        query_tokens = tokenize_words(query.toStdU32String(), true);
        for (const auto &token : query_tokens) {
            // Entry k is the normalised form of query_tokens[k], so the two lists have the same
            // length and share their indexes.
            expected.push_back(normalize_word(token, case_sensitive));
        }
        arguments.text = &text;
        arguments.searchable_text = &searchable;
        arguments.comment_masked_text = &comment_masked;
        arguments.query_tokens = &query_tokens;
        arguments.expected = &expected;
        arguments.case_sensitive = case_sensitive;
        arguments.keep_apostrophe_forms = keep_apostrophe_forms;
    }

    // Every occurrence of query word k, found by the token scan: complete anchors.
    std::vector<uint32_t> anchors_of(size_t k) const
    {
        // The same case and apostrophe settings as the phrase search have to be used here.
        // Otherwise the token scan could miss an occurrence, and the anchored strategy would lose
        // a match that the full scan reports.
        TokenMatchOptions options;
        options.case_sensitive = arguments.case_sensitive;
        options.keep_apostrophe_forms = arguments.keep_apostrophe_forms;
        // Handing in the masked text makes the scan look at the same characters as the phrase
        // strategies, so words in hidden comments or speaker codes give no anchors.
        options.preprocessed_searchable_text = &searchable;
        std::vector<uint32_t> flat;
        for (const TokenSpan &span : find_token_matches_by_token_scan(text, query_tokens[k], options)) {
            // Two elements per occurrence, start then end. For the text "x a b c, a b c" and the
            // word c the list is 6, 7, 13, 14.
            flat.push_back(static_cast<uint32_t>(span.first));
            flat.push_back(static_cast<uint32_t>(span.second));
        }
        return flat;
    }
};

}  // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the suffix.
class PhraseSearchTest : public QObject {
    Q_OBJECT
private slots:
    void finds_phrases_data()
    {
        // Spans count code points and exclude their end: "yes, well" has nine characters, so a
        // match over all of it is (0,9). An empty spans column means that no match may be found.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        // The letters are looked up with contains, so their order does not matter and several can
        // be combined in one row.
        QTest::addColumn<QString>("flags");  // i include comments, p partial final word, c case, s split
        QTest::addColumn<QString>("spans");

        QTest::newRow("across punctuation")
            << QStringLiteral("yes, well") << QStringLiteral("yes well") << QString() << QStringLiteral("(0,9)");
        // The capitals in the query also show that case is ignored unless the c flag is set.
        QTest::newRow("across a line break")
            << QStringLiteral("so yes\nwell") << QStringLiteral("Yes Well") << QString() << QStringLiteral("(3,11)");
        // Once the code is blanked no word stands between a and b, so it is the speaker start
        // alone that keeps them apart.
        QTest::newRow("never across a speaker code")
            << QStringLiteral("a [B] b") << QStringLiteral("a b") << QString() << QString();
        // A speaker start behind the last word does not spoil the match before it, but the b after
        // the code cannot be joined to the a.
        QTest::newRow("speaker code after the phrase")
            << QStringLiteral("a b [B] b") << QStringLiteral("a b") << QString() << QStringLiteral("(0,3)");
        // The hidden comment is skipped, yet the span is given in the original text and so runs
        // over it: b is at 11, which makes the end 12.
        QTest::newRow("across a hidden comment")
            << QStringLiteral("a (laughs) b") << QStringLiteral("a b") << QString() << QStringLiteral("(0,12)");
        // The same text as above with comments searched: laughs now is a word between a and b.
        QTest::newRow("searched comment is words")
            << QStringLiteral("a (laughs) b") << QStringLiteral("a b") << QStringLiteral("i") << QString();
        // The span ends with the s at 8, so the closing parenthesis stays outside.
        QTest::newRow("into a searched comment") << QStringLiteral("a (laughs) b") << QStringLiteral("a laughs")
                                                 << QStringLiteral("i") << QStringLiteral("(0,9)");
        QTest::newRow("code inside a searched comment is no speaker start")
            << QStringLiteral("a (x [B] y) b") << QStringLiteral("x y") << QStringLiteral("i")
            << QStringLiteral("(3,10)");
        // The middle a ends the first match and begins the second. A scan that went on behind a
        // found match would miss (2,5).
        QTest::newRow("repeated words overlap")
            << QStringLiteral("a a a") << QStringLiteral("a a") << QString() << QStringLiteral("(0,3) (2,5)");
        QTest::newRow("three words") << QStringLiteral("one two three two three") << QStringLiteral("two three")
                                     << QString() << QStringLiteral("(4,13) (14,23)");
        // A partial match covers the whole word found and not just the typed letters, so the first
        // span is (0,8) for "new york" and not (0,6).
        QTest::newRow("partial final word") << QStringLiteral("new york, new yoghurt") << QStringLiteral("new yo")
                                            << QStringLiteral("p") << QStringLiteral("(0,8) (10,21)");
        // Here york is an exact last word, but newer merely begins with new, and the prefix rule
        // does not reach the words before the last.
        QTest::newRow("partial only for the last word")
            << QStringLiteral("newer york") << QStringLiteral("new york") << QStringLiteral("p") << QString();
        QTest::newRow("no partial without the option")
            << QStringLiteral("new york") << QStringLiteral("new yo") << QString() << QString();
        // One token leaves no start position for a two-word query, so the count of start positions
        // must not go below zero.
        QTest::newRow("fewer tokens than the query")
            << QStringLiteral("a") << QStringLiteral("a b") << QString() << QString();
        QTest::newRow("another word between")
            << QStringLiteral("a c b") << QStringLiteral("a b") << QString() << QString();
        QTest::newRow("case kept") << QStringLiteral("Yes well, yes well") << QStringLiteral("yes well")
                                   << QStringLiteral("c") << QStringLiteral("(10,18)");
        // A curly apostrophe in the text has to equal the straight one in the query, and the whole
        // form counts as one word.
        QTest::newRow("apostrophe forms") << QStringLiteral("WE\u2019RE here") << QStringLiteral("we're here")
                                          << QString() << QStringLiteral("(0,10)");
        // With apostrophes split, we're gives the words we and re, and re starts at 3, behind the
        // apostrophe.
        QTest::newRow("split apostrophes") << QStringLiteral("we're here") << QStringLiteral("re here")
                                           << QStringLiteral("s") << QStringLiteral("(3,10)");
        // Each emoji is one code point but two UTF-16 units. Offsets in UTF-16 units would give
        // (5,17) here instead of (3,14).
        QTest::newRow("code points above U+FFFF")
            << QStringLiteral("\U0001F600\U0001F600 yes, \U0001F600 well") << QStringLiteral("yes well") << QString()
            << QStringLiteral("(3,14)");
        QTest::newRow("non-ASCII first word")
            << QStringLiteral("\u00C9t\u00E9 chaud, \u00E9t\u00E9 froid") << QStringLiteral("\u00E9t\u00E9 froid")
            << QString() << QStringLiteral("(11,20)");
    }

    // Runs a row through the entry point, then the full scan, then the anchored scan once for each
    // query word that can be anchored. One expected value serves them all.
    void finds_phrases()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, flags);
        QFETCH(QString, spans);

        TokenMatchOptions options;
        options.include_comments = flags.contains(QLatin1Char('i'));
        options.partial_final_word = flags.contains(QLatin1Char('p'));
        options.case_sensitive = flags.contains(QLatin1Char('c'));
        options.keep_apostrophe_forms = !flags.contains(QLatin1Char('s'));
        const CodePointText source(text);
        // The match mode and exclude_exact play no part in a phrase.
        for (const MatchMode mode :
             {MatchMode::equals, MatchMode::starts_with, MatchMode::ends_with, MatchMode::anywhere}) {
            options.match_mode = mode;
            // Flips on each pass, so both values are seen over the four modes, though a single
            // mode is tried with just one of them.
            options.exclude_exact = !options.exclude_exact;
            QCOMPARE(describe_spans(find_token_matches(source, query, options)), spans);
        }

        Prepared prepared(text, query, options.include_comments, options.case_sensitive, options.keep_apostrophe_forms);
        // Not a constructor parameter of Prepared, so it has to be set before the first strategy
        // is called.
        prepared.arguments.partial_final_word = options.partial_final_word;
        QCOMPARE(describe_spans(phrase_matches_by_full_scan(prepared.arguments)), spans);
        // Anchors of a prefix-matched last word would have to hold the longer words too.
        const size_t anchored_words = prepared.query_tokens.size() - (options.partial_final_word ? 1 : 0);
        // For "new yo" with the p flag there are two query words but only k 0 is tried. Without
        // the flag both are.
        for (size_t k = 0; k < anchored_words; ++k) {
            // Has to change together with the anchors passed below, since it tells the scan how
            // many query words come before the anchored one.
            prepared.arguments.anchor_token_index = static_cast<int64_t>(k);
            QCOMPARE(describe_spans(phrase_matches_from_anchors(prepared.arguments, prepared.anchors_of(k))), spans);
        }
    }

    void anchor_index_is_clamped()
    {
        Prepared prepared(QStringLiteral("x a b c, a b c"), QStringLiteral("a b c"));
        // The anchors of c are 6, 7, 13 and 14, those of a are 2, 3, 9 and 10. Each list fits just
        // one end of the phrase, so a wrong clamp would find nothing.
        const std::vector<uint32_t> last = prepared.anchors_of(2);
        const std::vector<uint32_t> first = prepared.anchors_of(0);
        TokenMatchOptions options;
        options.anchor_spans = &last;
        // The last valid index is 2. Clamped to it, the anchor at 6 is taken as c and the phrase
        // is traced back to the a at 2.
        options.anchor_token_index = 7;
        QCOMPARE(describe_spans(find_token_matches(prepared.text, QStringLiteral("a b c"), options)),
                 QStringLiteral("(2,7) (9,14)"));
        options.anchor_spans = &first;
        // Clamped to 0, which fits the anchors of the first word.
        options.anchor_token_index = -3;
        QCOMPARE(describe_spans(find_token_matches(prepared.text, QStringLiteral("a b c"), options)),
                 QStringLiteral("(2,7) (9,14)"));
        // With no index at all the anchors count as those of the first word, so the result stays
        // the same.
        options.anchor_token_index.reset();
        QCOMPARE(describe_spans(find_token_matches(prepared.text, QStringLiteral("a b c"), options)),
                 QStringLiteral("(2,7) (9,14)"));
    }

    void probed_anchors_belong_to_the_first_word()
    {
        // An index that arrives without anchors cannot shift the probe's anchors, which
        // always locate the first query word.
        TokenMatchOptions options;
        // If this index were applied to the probe's anchors, the a at 2 would be compared with the
        // second query word, b, and no match would come out.
        options.anchor_token_index = 1;
        QCOMPARE(describe_spans(
                     find_token_matches(CodePointText(QStringLiteral("x a b, a b")), QStringLiteral("a b"), options)),
                 QStringLiteral("(2,5) (7,10)"));
    }

    void anchors_decide_when_handed_in()
    {
        const CodePointText text(QStringLiteral("a b a b a b"));
        TokenMatchOptions options;
        // An empty list differs from a null pointer: it says that the word occurs nowhere, so
        // nothing is found although "a b" stands in the text three times.
        const std::vector<uint32_t> none;
        options.anchor_spans = &none;
        QVERIFY(find_token_matches(text, QStringLiteral("a b"), options).empty());

        // Only the anchors handed in are tried; a stale one (not the word), one out of
        // range and a trailing unpaired element are ignored.
        const std::vector<uint32_t> some{4, 5, 2, 3, 8, 9, 40, 41, 30};
        // The pair 4, 5 is an a and gives (4,7), 2, 3 is a b and is dropped, 8, 9 gives (8,11),
        // and 40, 41 lies beyond the 11 characters. The match at 0 is missing because no anchor
        // names it.
        options.anchor_spans = &some;
        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("a b"), options)),
                 QStringLiteral("(4,7) (8,11)"));
    }

    void preceding_word_far_before_its_anchor()
    {
        // Puts a hidden comment of 702 characters between alpha and beta and 300 dashes between
        // beta and gamma, so a backward search limited to a short stretch before the anchor would
        // fail.
        const QString text = QStringLiteral("alpha (") + QString(700, QLatin1Char('x')) + QStringLiteral(") beta ") +
                             QString(300, QLatin1Char('-')) + QStringLiteral(" gamma");
        Prepared prepared(text, QStringLiteral("alpha beta gamma"));
        // Anchoring the last word forces the scan to step back over both gaps, from gamma at 1015
        // to beta at 709 and on to alpha at 0.
        prepared.arguments.anchor_token_index = 2;
        // The text is plain ASCII, so its UTF-16 size equals its length in code points, 1020.
        const QString expected = QStringLiteral("(0,%1)").arg(text.size());
        QCOMPARE(describe_spans(phrase_matches_from_anchors(prepared.arguments, prepared.anchors_of(2))), expected);
        QCOMPARE(describe_spans(phrase_matches_by_full_scan(prepared.arguments)), expected);
    }

    void speaker_starts_from_the_caller_are_used()
    {
        const CodePointText text(QStringLiteral("a b a b"));
        // The text itself has no speaker code, so a lost match can come only from this list.
        // Position 3 lies inside the one "b a" span, 2 to 5, but at the excluded end of the first
        // "a b".
        const std::vector<uint32_t> starts{3};  // as if a code began between the pairs
        TokenMatchOptions options;
        options.preprocessed_speaker_starts = &starts;
        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("b a"), options)), QString());
        QCOMPARE(describe_spans(find_token_matches(text, QStringLiteral("a b"), options)),
                 QStringLiteral("(0,3) (4,7)"));
        // The code at 9 is inside the comment and is blanked before the starts are collected,
        // which leaves 0 and 14.
        QCOMPARE(speaker_starts_of(mask_parenthetical_comments(CodePointText(QStringLiteral("[A] x (y [B]) [C]")))),
                 (std::vector<uint32_t>{0, 14}));
    }

    void full_scan_polls()
    {
        QString text;
        for (int i = 0; i < 500; ++i) {
            // Each repetition adds two tokens and one match, so 500 repetitions cross the polling
            // interval of 512 tokens once.
            text += QStringLiteral("\u00E9 b ");
        }
        const CodePointText source(text);
        int calls = 0;
        TokenMatchOptions options;
        options.cancel_requested = [&calls] {
            ++calls;
            return false;
        };
        // A non-ASCII first word finds no anchors, so the full scan runs over 1000 tokens.
        QCOMPARE(find_token_matches(source, QStringLiteral("\u00C9 b"), options).size(), size_t(500));
        // Entry, after looking for anchors, tokens 0 and 512, start positions 0 and 512.
        QCOMPARE(calls, 6);
        // Cancels at each of the six polls in turn. At the sixth, start positions 0 to 511 have
        // already been tried and have given matches, but the result must still be empty and not a
        // partial list.
        for (int stop_at = 1; stop_at <= 6; ++stop_at) {
            int seen = 0;
            options.cancel_requested = [&seen, stop_at] { return ++seen >= stop_at; };
            QVERIFY(find_token_matches(source, QStringLiteral("\u00C9 b"), options).empty());
        }
    }

    void anchored_scan_polls_every_512_anchors()
    {
        QString text;
        std::vector<uint32_t> anchors;
        for (int i = 0; i < 600; ++i) {
            // Taken before the text grows, so the size is the offset at which the coming a will
            // stand. The letters are ASCII, which makes units and code points the same.
            anchors.push_back(static_cast<uint32_t>(text.size()));
            anchors.push_back(static_cast<uint32_t>(text.size() + 1));
            text += QStringLiteral("a b ");
        }
        int calls = 0;
        TokenMatchOptions options;
        options.anchor_spans = &anchors;
        options.cancel_requested = [&calls] {
            ++calls;
            return false;
        };
        QCOMPARE(find_token_matches(CodePointText(text), QStringLiteral("a b"), options).size(), size_t(600));
        // The interval counts anchor pairs and not list elements: 1200 elements would be polled
        // three times instead of two. Handed-in anchors also save the poll that follows looking
        // for them.
        QCOMPARE(calls, 3);  // entry, anchors 0 and 512
        int seen = 0;
        // The third poll comes at anchor 512, after matches were found, and those must be dropped.
        options.cancel_requested = [&seen] { return ++seen >= 3; };
        QVERIFY(find_token_matches(CodePointText(text), QStringLiteral("a b"), options).empty());
    }

    // With anchors that hold every occurrence of their word, the anchored strategy finds
    // what the full scan finds, whichever query word the anchors locate.
    void anchored_and_full_scan_agree()
    {
        // Pieces are joined without a separator, so words also form across them: a followed by b
        // gives ab, and single parentheses may open or close a comment anywhere.
        const QStringList pieces{QStringLiteral("a"),        QStringLiteral("b"),          QStringLiteral("A"),
                                 QStringLiteral("ab"),       QStringLiteral("a-b"),        QStringLiteral("a'b"),
                                 QStringLiteral("b\u2019a"), QStringLiteral("\u00E1"),     QStringLiteral("a\u0301"),
                                 QStringLiteral(" "),        QStringLiteral(", "),         QStringLiteral("\n"),
                                 QStringLiteral(" [S] "),    QStringLiteral(" (c a) "),    QStringLiteral("("),
                                 QStringLiteral(")"),        QStringLiteral("\U0001F600"), QStringLiteral("_"),
                                 QStringLiteral("  "),       QStringLiteral("b.")};
        const QStringList queries{QStringLiteral("a b"),   QStringLiteral("a a"),   QStringLiteral("b a b"),
                                  QStringLiteral("ab a"),  QStringLiteral("a-b b"), QStringLiteral("\u00E1 a"),
                                  QStringLiteral("a'b a"), QStringLiteral("b a")};
        // The fixed seed gives the same texts on each run, so a failing round can be repeated.
        std::mt19937 random(20240611);
        for (int round = 0; round < 400; ++round) {
            QString text;
            const int length = 1 + static_cast<int>(random() % 40);
            for (int i = 0; i < length; ++i) {
                text += pieces[static_cast<int>(random() % pieces.size())];
            }
            const QString query = queries[static_cast<int>(random() % queries.size())];
            const auto flags = random();
            // The low four bits of one random number switch the options: 1 searches comments, 2
            // keeps case, 4 keeps apostrophe forms and 8, on the next line, allows a partial last
            // word.
            Prepared prepared(text, query, flags & 1U, flags & 2U, flags & 4U);
            prepared.arguments.partial_final_word = flags & 8U;
            const QString full = describe_spans(phrase_matches_by_full_scan(prepared.arguments));
            for (size_t k = 0; k < prepared.query_tokens.size(); ++k) {
                prepared.arguments.anchor_token_index = static_cast<int64_t>(k);
                // Computed before the skip below, so the anchored scan still runs with a partial
                // last word even though its result is not compared.
                const QString anchored =
                    describe_spans(phrase_matches_from_anchors(prepared.arguments, prepared.anchors_of(k)));
                if (prepared.arguments.partial_final_word && k + 1 == prepared.query_tokens.size()) {
                    // Anchors of equal words miss the longer words a prefix accepts.
                    continue;
                }
                // The message carries the text, the query and the flag bits, which is all that is
                // needed to turn a failing round into a table row.
                QVERIFY2(anchored == full,
                         qPrintable(QStringLiteral("text «%1» query «%2» flags %3 anchor %4: %5 vs %6")
                                        .arg(text, query)
                                        .arg(flags & 15U)
                                        .arg(k)
                                        .arg(anchored, full)));
            }
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include below has to
// stay because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PhraseSearchTest)
#include "test_phrase_search.moc"
