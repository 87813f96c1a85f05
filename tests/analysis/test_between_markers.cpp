/*
 * Checks how a query is split into a start and an end marker, which passages are found between two
 * markers, and what an open-ended passage and a cancel do to the answer. Qt Test calls the slot
 * ending in _data first and then runs the slot it is named after once per row, fetching the
 * columns by name. Expected passages are written as "(start,end)" in code points, with the end
 * excluded and the markers left out. Both tabled tests also put the same question to the UTF-32
 * entry point.
 */
#include "analysis/text/between_markers.h"

#include "support/test_support.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::describe_spans;

// Converts the QString arguments to the forms the finder takes, so the tests can be written with
// plain literals. Without a cancel argument an empty callback is passed on.
ContentSpanList search(const QString &text, const QString &start, const QString &end, bool case_sensitive,
                       const CancelCallback &cancel = {})
{
    return find_between_marker_matches(CodePointText(text), start.toStdU32String(), end.toStdU32String(),
                                       case_sensitive, cancel);
}

}  // namespace

class BetweenMarkersTest : public QObject {
    Q_OBJECT
private slots:
    void splits_queries_data()
    {
        // Names and types here must match the QFETCH lines of splits_queries, which look the
        // columns up at run time.
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        // Rows marked false leave both markers empty as filler; splits_queries compares markers
        // only when a pair came back.
        QTest::newRow("empty") << QString() << false << QString() << QString();
        QTest::newRow("whitespace only") << QStringLiteral(" \t\u3000\n") << false << QString() << QString();
        // Without a separator, a query is valid only when whitespace cuts it into exactly two
        // pieces.
        QTest::newRow("compact pair") << QStringLiteral("(en) (fr)") << true << QStringLiteral("(en)")
                                      << QStringLiteral("(fr)");
        // With a separator the markers may hold spaces themselves; only the whitespace around them
        // is taken off.
        QTest::newRow("ellipsis with inner spaces") << QStringLiteral("  START MARKER \u2026 END MARKER  ") << true
                                                    << QStringLiteral("START MARKER") << QStringLiteral("END MARKER");
        QTest::newRow("three dots") << QStringLiteral("a ... b") << true << QStringLiteral("a") << QStringLiteral("b");
        QTest::newRow("first separator wins")
            << QStringLiteral("a \u2026 b \u2026 c") << true << QStringLiteral("a") << QStringLiteral("b \u2026 c");
        QTest::newRow("three pieces") << QStringLiteral("a b c") << false << QString() << QString();
        QTest::newRow("one piece") << QStringLiteral("a") << false << QString() << QString();
        // The dots separate only with whitespace on both sides. Here they are part of a single
        // piece, and one piece is no pair.
        QTest::newRow("dots without spaces") << QStringLiteral("x...y") << false << QString() << QString();
        QTest::newRow("tab and line feed around the separator")
            << QStringLiteral("one two\t\u2026\nthree") << true << QStringLiteral("one two") << QStringLiteral("three");
        // U+0085 and U+001C count as whitespace too, so the three dots are a separator here and
        // the end marker keeps its inner space.
        QTest::newRow("python whitespace in the separator")
            << QStringLiteral("a\u0085...\u001Cb c") << true << QStringLiteral("a") << QStringLiteral("b c");
        QTest::newRow("four dots are no separator") << QStringLiteral("a .... b") << false << QString() << QString();
        // Nothing but a word stands before the ellipsis, so it does not separate; the query still
        // splits into two pieces, and the ellipsis stays in the first.
        QTest::newRow("ellipsis glued to a word")
            << QStringLiteral("x\u2026 y") << true << QStringLiteral("x\u2026") << QStringLiteral("y");
        // With nothing before it the ellipsis cannot separate, so the two-piece rule applies and
        // the ellipsis itself becomes the start marker.
        QTest::newRow("separator at the edge leaves one side empty")
            << QStringLiteral("\u2026 b") << true << QStringLiteral("\u2026") << QStringLiteral("b");
        QTest::newRow("equal markers") << QStringLiteral("| |") << true << QStringLiteral("|") << QStringLiteral("|");
        QTest::newRow("marker above U+FFFF")
            << QStringLiteral("\U0001F600 \u2026 x") << true << QStringLiteral("\U0001F600") << QStringLiteral("x");
    }

    void splits_queries()
    {
        QFETCH(QString, query);
        QFETCH(bool, valid);
        QFETCH(QString, start);
        QFETCH(QString, end);

        const std::optional<MarkerPair> pair = split_marker_query(query);
        QCOMPARE(pair.has_value(), valid);
        // The test guards the access to an empty optional. The comparison after it covers invalid
        // queries as well, since two empty optionals are equal.
        if (pair) {
            QCOMPARE(QString::fromStdU32String(pair->start_marker), start);
            QCOMPARE(QString::fromStdU32String(pair->end_marker), end);
        }
        // The UTF-32 entry point answers the same.
        QCOMPARE(split_marker_query(std::u32string_view(query.toStdU32String())) == pair, true);
    }

    void finds_passages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("case_sensitive");
        QTest::addColumn<QString>("spans");

        // The first passage, "one", fills offsets 2 to 4; the second opening stands at 8, so "two"
        // begins at 10.
        QTest::newRow("two passages") << QStringLiteral("<<one>> <<two>>") << QStringLiteral("<<")
                                      << QStringLiteral(">>") << false << QStringLiteral("(2,5) (10,13)");
        // Openings stand at 0 and 4 before the closing at 7. The later one counts, so the passage
        // is "b" and not "a [[b".
        QTest::newRow("nearest opening") << QStringLiteral("[[a [[b]]") << QStringLiteral("[[") << QStringLiteral("]]")
                                         << false << QStringLiteral("(6,7)");
        // The first pair holds two spaces and gives no span. The opening at 7 has no closing, so
        // its passage runs to the text's end at 10.
        QTest::newRow("blank passage dropped, then open-ended")
            << QStringLiteral("<<  >> <<x") << QStringLiteral("<<") << QStringLiteral(">>") << false
            << QStringLiteral("(9,10)");
        QTest::newRow("start marker at the end") << QStringLiteral("<<a>> <<") << QStringLiteral("<<")
                                                 << QStringLiteral(">>") << false << QStringLiteral("(2,3)");
        QTest::newRow("start marker then whitespace") << QStringLiteral("<<a>> << \n\t") << QStringLiteral("<<")
                                                      << QStringLiteral(">>") << false << QStringLiteral("(2,3)");
        // The closing "bc" is first met at 4, but the nearest opening covers 3 and 4 and so
        // overlaps it. The passage then starts at 5, no closing follows, and it runs to the end at
        // 6.
        QTest::newRow("overlapping nearer opening re-seeks the closing")
            << QStringLiteral("ab abc") << QStringLiteral("ab") << QStringLiteral("bc") << false
            << QStringLiteral("(5,6)");
        // A bar used as a closing is not used again as an opening: 0 pairs with 2 and 4 with 6,
        // which leaves "b" out.
        QTest::newRow("equal markers pair up") << QStringLiteral("|a|b|c|") << QStringLiteral("|")
                                               << QStringLiteral("|") << false << QStringLiteral("(1,2) (5,6)");
        // The span covers " x " with its spaces: whitespace around a passage is not trimmed.
        QTest::newRow("case folded") << QStringLiteral("BEGIN x End") << QStringLiteral("begin")
                                     << QStringLiteral("end") << false << QStringLiteral("(5,8)");
        QTest::newRow("case kept") << QStringLiteral("BEGIN x End") << QStringLiteral("begin") << QStringLiteral("end")
                                   << true << QString();
        QTest::newRow("kelvin sign folds to k") << QStringLiteral("\u212Aey x end") << QStringLiteral("key")
                                                << QStringLiteral("END") << false << QStringLiteral("(3,6)");
        // Folding maps one character to one, so a sharp s does not match "SS". A folding that
        // changed lengths would also shift the offsets.
        QTest::newRow("no expansion of sharp s") << QStringLiteral("STRASSE x y") << QStringLiteral("stra\u00DFe")
                                                 << QStringLiteral("y") << false << QString();
        // Capital sigma and final sigma both fold to the ordinary small sigma, so each marker
        // matches in a form it was not written in.
        QTest::newRow("greek final sigma folds")
            << QStringLiteral("\u039F\u03A3 x \u03BF\u03C2") << QStringLiteral("\u03BF\u03C3")
            << QStringLiteral("\u039F\u03A3") << false << QStringLiteral("(2,5)");
        // The line feed at 1 and the double space at 7 do not match the marker's single space.
        // Only the "a b" at 13 opens a passage, which is the "-" at 16.
        QTest::newRow("space in a marker is only a space")
            << QStringLiteral("a\nb x a  b y a b-z") << QStringLiteral("a b") << QStringLiteral("z") << false
            << QStringLiteral("(16,17)");
        QTest::newRow("metacharacters are literal") << QStringLiteral("(en) hello (fr) bye") << QStringLiteral("(en)")
                                                    << QStringLiteral("(fr)") << false << QStringLiteral("(4,11)");
        QTest::newRow("dot is no wildcard") << QStringLiteral("axb a.b!c") << QStringLiteral("a.b")
                                            << QStringLiteral("c") << false << QStringLiteral("(7,8)");
        // A line end does not close a passage and counts as one offset: three letters, the line
        // feed and three letters make 2 to 9.
        QTest::newRow("passage across lines") << QStringLiteral("<<one\ntwo>>") << QStringLiteral("<<")
                                              << QStringLiteral(">>") << false << QStringLiteral("(2,9)");
        // Each emoji takes two QString units but one code point; counted in units, the first span
        // would be (7,8).
        QTest::newRow("offsets count code points")
            << QStringLiteral("\U0001F600\U0001F601 <<x>> \U0001F602 <<y") << QStringLiteral("<<")
            << QStringLiteral(">>") << false << QStringLiteral("(5,6) (13,14)");
        QTest::newRow("no opening") << QStringLiteral("just text >>") << QStringLiteral("<<") << QStringLiteral(">>")
                                    << false << QString();
        QTest::newRow("empty text") << QString() << QStringLiteral("<<") << QStringLiteral(">>") << false << QString();
        // An empty marker finds nothing, rather than matching at every position.
        QTest::newRow("empty start marker")
            << QStringLiteral("a b") << QString() << QStringLiteral("b") << false << QString();
        QTest::newRow("empty end marker")
            << QStringLiteral("a b") << QStringLiteral("a") << QString() << false << QString();
        QTest::newRow("next opening right after a closing")
            << QStringLiteral("<a><b>") << QStringLiteral("<") << QStringLiteral(">") << false
            << QStringLiteral("(1,2) (4,5)");
        // The brackets around the markers get no special treatment and, lying between them, belong
        // to the passage "] x (".
        QTest::newRow("markers inside annotations are found")
            << QStringLiteral("[<<] x (>>)") << QStringLiteral("<<") << QStringLiteral(">>") << false
            << QStringLiteral("(3,8)");
    }

    void finds_passages()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, case_sensitive);
        QFETCH(QString, spans);

        QCOMPARE(describe_spans(search(text, start, end, case_sensitive)), spans);
        // The UTF-32 entry point answers the same as the code-point text.
        QCOMPARE(
            describe_spans(find_between_marker_matches(std::u32string_view(text.toStdU32String()),
                                                       start.toStdU32String(), end.toStdU32String(), case_sensitive)),
            spans);
    }

    void only_an_open_ended_passage_reaches_the_text_end()
    {
        const QString text = QStringLiteral("<<a>> x <<b>> <<c");
        const ContentSpanList spans = search(text, QStringLiteral("<<"), QStringLiteral(">>"), false);
        // Checked first because QCOMPARE leaves the test on failure, so back() is not called on an
        // empty list.
        QCOMPARE(spans.size(), size_t(3));
        // A closed passage is followed by its closing marker and so ends before the text does; an
        // end equal to the length marks an open one. size() counts UTF-16 units, which equal code
        // points here because the text is ASCII.
        QCOMPARE(spans.back().second, int64_t(text.size()));
        for (size_t i = 0; i + 1 < spans.size(); ++i) {
            QVERIFY(spans[i].second < int64_t(text.size()));
        }
    }

    void cancel_discards_everything()
    {
        const QString text = QStringLiteral("<<a>> <<b>> <<c>>");
        int calls = 0;
        // Never cancels, so this run shows the full answer and how often the callback is asked.
        const CancelCallback count = [&calls] {
            ++calls;
            return false;
        };
        QCOMPARE(describe_spans(search(text, QStringLiteral("<<"), QStringLiteral(">>"), false, count)),
                 QStringLiteral("(2,3) (8,9) (14,15)"));
        // Before each search for an opening (four) and each nearest-opening step (three).
        QCOMPARE(calls, 7);

        // Each round cancels at a different one of the seven polls. Even at the last one the
        // result must be empty, not the passages found until then.
        for (int stop_at = 1; stop_at <= 7; ++stop_at) {
            int seen = 0;
            // Once reached, the limit keeps the answer true, so a cancel is not taken back at a
            // later poll.
            const CancelCallback cancel = [&seen, stop_at] { return ++seen >= stop_at; };
            QVERIFY2(search(text, QStringLiteral("<<"), QStringLiteral(">>"), false, cancel).empty(),
                     qPrintable(QString::number(stop_at)));
        }
    }
};

// Supplies a main without a GUI application, so no display is needed. The .moc include has to
// follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(BetweenMarkersTest)
#include "test_between_markers.moc"
