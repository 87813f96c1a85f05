/*
 * Follows transcript text through three steps: a corpus becomes segments chosen by file or
 * speaker, a segment is cut into pieces, and the words of a piece become units of one or more
 * words in a row. Comments in round brackets and speaker codes must never turn up as words, and a
 * sequence must not run across a cut. Two helpers drain the engine's iterators into plain strings,
 * so that the tables can spell out masking and boundaries exactly. The later tests count polls,
 * cancel midway and finally run a scope through all the steps at once.
 */
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_units.h"
#include "analysis/word_list_fixture.h"

#include <QtTest>

using veldran::CodePointText;
using veldran::test::corpus;
using veldran::test::names;
using veldran::test::no_speaker;
using veldran::test::q;
using veldran::test::RecordingEngine;
using veldran::test::TranscriptFile;
using veldran::word_list_analysis::SourcedSegment;
using veldran::word_list_analysis::Unit;
using veldran::word_list_analysis::WordListSegmentIterator;

// Needed for optional lists to serve as columns in the table of scopes; an absent list and an
// empty one are separate inputs there.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// What a masked comment of n characters became.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Each row carries an edge case: a comment that opens in one row and closes in the next with a
// code inside it, a code with spaces, two codes side by side, an empty code, a row that is all
// comment and an empty row. The expected segments repeat these texts, so the two must be changed
// together.
std::vector<TranscriptFile> speaker_corpus()
{
    return {
        {"a.txt",
         {"intro words", "[Anna] hello (aside [Bob] hidden", "more aside) still anna", "[ Anna ] spaced",
          "[BOB][anna] two codes", "[] empty code"}},
        {"b.txt", {"(only a comment)", "", "[bob] from b"}},
        {"c.txt", {"no codes at all"}},
    };
}

// "file|text" per segment; masked characters show as the spaces they became.
QStringList segments_of(RecordingEngine &engine, const std::optional<QStringList> &files,
                        const std::optional<QStringList> &speakers)
{
    QStringList shown;
    WordListSegmentIterator segments = engine.iter_word_list_segments_with_sources(files, speakers);
    SourcedSegment segment;
    // The iterator fills the same segment object on each call and returns false at the end, so the
    // text is copied into the list before the next call.
    while (segments.next(segment)) {
        shown << segment.file_name + QLatin1Char('|') + segment.text.to_qstring();
    }
    return shown;
}

// Uses whatever settings the caller has put on the engine. No units at all gives an empty string,
// which is how the tables write "nothing expected".
QString units_of(RecordingEngine &engine, const QString &segment)
{
    QStringList units;
    auto iterator = engine.iter_word_list_units_from_segment(CodePointText(segment));
    Unit unit;
    while (iterator.next(unit)) {
        units << q(unit);
    }
    return units.join(QStringLiteral(" | "));
}

}  // namespace

class TestWordListSegments : public QObject {
    Q_OBJECT

private slots:
    void segments_of_a_scope_data();
    void segments_of_a_scope();
    void unit_pieces_data();
    void unit_pieces();
    void units_of_a_segment_data();
    void units_of_a_segment();
    void units_poll_every_512_tokens_of_a_piece();
    void cancel_ends_the_units();
    void units_of_a_scope_follow_its_segments();
};

void TestWordListSegments::segments_of_a_scope_data()
{
    QTest::addColumn<std::optional<QStringList>>("files");
    QTest::addColumn<std::optional<QStringList>>("speakers");
    QTest::addColumn<QStringList>("expected");

    const std::optional<QStringList> none;
    // Once files are named, the result is one segment per row, codes included, and the speaker
    // list has no say: c.txt appears although Anna is not in it. A masked comment keeps its
    // length, 16 characters here, and an empty row still yields a segment.
    QTest::newRow("file scope ignores speakers; rows masked within their file")
        << names({"b.txt", "c.txt"}) << names({"anna"})
        << QStringList{"b.txt|" + blanks(16), "b.txt|", "b.txt|[bob] from b", "c.txt|no codes at all"};
    // The comment opens in the second row with "(aside [Bob] hidden", 19 characters, and ends in
    // the third with "more aside)", 11 characters. Masking row by row would miss the second part.
    // The file that does not exist adds no segment and no error.
    QTest::newRow("a comment spanning rows hides the words of its later rows")
        << names({"a.txt", "missing.txt"}) << none
        << QStringList{
               "a.txt|intro words",     "a.txt|[Anna] hello " + blanks(19), "a.txt|" + blanks(11) + " still anna",
               "a.txt|[ Anna ] spaced", "a.txt|[BOB][anna] two codes",      "a.txt|[] empty code"};
    // An empty list restricts nothing, so rows from the three files follow one another in corpus
    // order.
    QTest::newRow("an empty file list and no speakers: the whole corpus")
        << names({}) << none
        << QStringList{"a.txt|intro words",
                       "a.txt|[Anna] hello " + blanks(19),
                       "a.txt|" + blanks(11) + " still anna",
                       "a.txt|[ Anna ] spaced",
                       "a.txt|[BOB][anna] two codes",
                       "a.txt|[] empty code",
                       "b.txt|" + blanks(16),
                       "b.txt|",
                       "b.txt|[bob] from b",
                       "c.txt|no codes at all"};
    // With speakers alone, the rows of a file are joined by line feeds and a segment is a whole
    // turn, from behind its code to the next one. The [Bob] inside the comment is masked and so
    // does not end Anna's turn; "[ Anna ]" does end it, and its own text is left out because the
    // spaces make it another speaker.
    QTest::newRow("speaker turns match without case; spaced codes and codes in comments are apart")
        << none << names({"ANNA"})
        << QStringList{"a.txt| hello " + blanks(19) + "\n" + blanks(11) + " still anna\n", "a.txt| two codes\n"};
    // In "[BOB][anna]" nothing stands between the codes, yet Bob's turn is still reported, as an
    // empty text. The text from b.txt has no line feed after it because it is the last row.
    QTest::newRow("adjacent codes: the first turn is empty")
        << none << names({"bob"}) << QStringList{"a.txt|", "b.txt| from b"};
    // The text before the first code of b.txt is only a masked comment and line feeds, so it is
    // dropped as blank. In c.txt there is no code, so the whole file counts as text before one.
    QTest::newRow("the no-speaker choice: non-blank prefixes and empty-code turns")
        << none << names({no_speaker})
        << QStringList{"a.txt|intro words\n", "a.txt| empty code", "c.txt|no codes at all"};
    // The name is matched with its spaces and without case: " anna " finds "[ Anna ]" but none of
    // the turns coded "[Anna]" or "[anna]".
    QTest::newRow("a spaced code is its own speaker") << none << names({" anna "}) << QStringList{"a.txt| spaced\n"};
    QTest::newRow("a speaker who never speaks") << none << names({"carol"}) << QStringList{};
}

void TestWordListSegments::segments_of_a_scope()
{
    QFETCH(std::optional<QStringList>, files);
    QFETCH(std::optional<QStringList>, speakers);
    QFETCH(QStringList, expected);

    RecordingEngine engine;
    engine.word_list_settings().org_df = corpus(speaker_corpus());
    QCOMPARE(segments_of(engine, files, speakers), expected);
    QVERIFY(engine.events.isEmpty());
}

void TestWordListSegments::unit_pieces_data()
{
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("sentence end and space removed") << "one two. three" << QStringList{"one two", "three"};
    // The closing quote and bracket after "?!" go with the sentence end, so neither piece starts
    // or ends with leftover marks.
    QTest::newRow("several ends and closers") << "wow?!\u201d) next" << QStringList{"wow", "next"};
    // A mark counts as a sentence end only with white space behind it, which keeps forms such as
    // "a.b" in one piece.
    QTest::newRow("no white space after the end") << "a.b c?d" << QStringList{"a.b c?d"};
    QTest::newRow("no-break space is white space") << "end.\u00a0next" << QStringList{"end", "next"};
    QTest::newRow("runs of line feeds") << "a\n\n\nb" << QStringList{"a", "b"};
    // The cut falls right before the bracket and removes nothing: the space stays with the first
    // piece and the code with the second.
    QTest::newRow("before a non-empty code") << "hi [B] yes" << QStringList{"hi ", "[B] yes"};
    QTest::newRow("a code at the start") << "[B] yes" << QStringList{"", "[B] yes"};
    QTest::newRow("an empty code does not cut") << "hi [] yes" << QStringList{"hi [] yes"};
    // The full stop and space inside the brackets would otherwise be a sentence end and tear the
    // code in two, leaving "Smith]" to be read as a word.
    QTest::newRow("nothing is cut inside a code") << "[Dr. Smith] hi" << QStringList{"", "[Dr. Smith] hi"};
    // The code runs from the first bracket to the closing one, so the cut comes before "[a" and
    // not before the inner "[b".
    QTest::newRow("a code with a bracket inside") << "x [a[b] y" << QStringList{"x ", "[a[b] y"};
    // The line feed cuts first, and neither half holds a complete pair of brackets, so both stay
    // ordinary text.
    QTest::newRow("a bracket pair across a line feed is no code") << "x [a\nb] y" << QStringList{"x [a", "b] y"};
    // The sentence end takes the full stop and the space, and the code then cuts again at the same
    // place. The empty piece between them is expected and yields no units later.
    QTest::newRow("after a sentence end, before a code") << "yes. [B] no" << QStringList{"yes", "", "[B] no"};
}

void TestWordListSegments::unit_pieces()
{
    QFETCH(QString, segment);
    QFETCH(QStringList, pieces);

    const CodePointText text(segment);
    QStringList shown;
    for (const auto &[start, end] : veldran::word_list_analysis::split_unit_pieces(text)) {
        // A piece is a start and an end offset, while to_qstring takes a start and a length, hence
        // the subtraction.
        shown << text.to_qstring(start, end - start);
    }
    QCOMPARE(shown, pieces);
}

void TestWordListSegments::units_of_a_segment_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("include_numbers");
    QTest::addColumn<bool>("include_alphanumeric");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<bool>("keep_apostrophes");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QString>("units");

    // Folding is more than lower case: the sharp s becomes "ss", so "Straße" and "STRASSE" end up
    // as the same unit.
    QTest::newRow("words, folded") << 1 << true << true << false << false << "Word word STRASSE Straße"
                                   << "word | word | strasse | strasse";
    QTest::newRow("words, case kept") << 1 << true << true << true << false << "Word word"
                                      << "Word | word";
    QTest::newRow("single words ignore sentence ends and lines") << 1 << true << true << false << false << "a. b\nc"
                                                                 << "a | b | c";
    QTest::newRow("pairs stop at a sentence end") << 2 << true << true << false << false << "one two. three four"
                                                  << "one two | three four";
    // The quote after the full stop belongs to the sentence end, so no "stop then" pair arises.
    QTest::newRow("pairs stop after closing quotes") << 2 << true << true << false << false << "said \"stop.\" Then go"
                                                     << "said stop | then go";
    QTest::newRow("pairs cross a mark without white space") << 2 << true << true << false << false << "x?y"
                                                            << "x y";
    QTest::newRow("pairs stop at a line feed") << 2 << true << true << false << false << "a b\nc d"
                                               << "a b | c d";
    QTest::newRow("pairs stop at a speaker code") << 2 << true << true << false << false << "hi there [B] yes sir"
                                                  << "hi there | yes sir";
    // The empty brackets vanish from the words but leave their neighbours in one piece, which is
    // why "there yes" is a pair. With "[B]" in the row above there is no such pair.
    QTest::newRow("an empty code is masked but does not cut")
        << 2 << true << true << false << false << "hi there [] yes sir"
        << "hi there | there yes | yes sir";
    QTest::newRow("a code with a sentence end inside stays masked")
        << 2 << true << true << false << false << "[Dr. Smith] hello there"
        << "hello there";
    QTest::newRow("triples need three kept words") << 3 << true << true << false << false << "just two"
                                                   << "";
    // The window moves on by one word: five words at size four give 5 - 4 + 1 = 2 units. With
    // fewer words than the size, as in the row above, there is none.
    QTest::newRow("four-word sequences slide") << 4 << true << true << false << false << "a b c d e"
                                               << "a b c d | b c d e";
    // The two switches are independent: "2024" is pure digits and goes with the numbers, while
    // "3rd" mixes digits and letters and answers to the other switch.
    QTest::newRow("numbers off: 2024 goes, 3rd and hello stay")
        << 1 << false << true << false << false << "2024 3rd hello"
        << "3rd | hello";
    QTest::newRow("alphanumeric off: 3rd goes") << 1 << true << false << false << false << "2024 3rd hello"
                                                << "2024 | hello";
    QTest::newRow("both off: only hello") << 1 << false << false << false << false << "2024 3rd hello"
                                          << "hello";
    QTest::newRow("a superscript two is a digit, a half is not")
        << 1 << false << false << false << false << "\u00b2 \u00bd x\u00b2"
        << "\u00bd";
    // Words are filtered before sequences are built, so "a" and "b" become neighbours. Dropping
    // finished pairs that contain a number would leave nothing here.
    QTest::newRow("the words around a dropped number join") << 2 << false << true << false << false << "a 2024 b"
                                                            << "a b";
    // The curly apostrophe comes out as the straight one, so both spellings count as one unit.
    QTest::newRow("apostrophe forms kept") << 1 << true << true << false << true << "don\u2019t"
                                           << "don't";
    QTest::newRow("apostrophes split words") << 1 << true << true << false << false << "don't"
                                             << "don | t";
    QTest::newRow("comments and codes are not words") << 1 << true << true << false << false << "[A] yes (laughs) no"
                                                      << "yes | no";
    QTest::newRow("only masked text") << 2 << true << true << false << false << "[A] (cough)"
                                      << "";
}

void TestWordListSegments::units_of_a_segment()
{
    QFETCH(int, n);
    QFETCH(bool, include_numbers);
    QFETCH(bool, include_alphanumeric);
    QFETCH(bool, case_sensitive);
    QFETCH(bool, keep_apostrophes);
    QFETCH(QString, segment);
    QFETCH(QString, units);

    RecordingEngine engine;
    // Taken by reference: the assignments below must reach the engine's own settings before
    // units_of reads them.
    auto &settings = engine.word_list_settings();
    settings.ngram_size = n;
    settings.include_numbers = include_numbers;
    settings.include_alphanumeric = include_alphanumeric;
    settings.word_list_case_sensitive = case_sensitive;
    settings.keep_apostrophe_forms = keep_apostrophes;
    QCOMPARE(units_of(engine, segment), units);
}

void TestWordListSegments::units_poll_every_512_tokens_of_a_piece()
{
    RecordingEngine engine;
    QStringList words;
    for (int i = 0; i < 1300; ++i) {
        words << QStringLiteral("w");
    }
    // Joining 1300 units takes 1299 separators, so counting the bars checks the number of units
    // without listing them.
    QCOMPARE(units_of(engine, words.join(QLatin1Char(' '))).count(QLatin1Char('|')), 1299);
    QCOMPARE(engine.polls, 3);  // tokens 0, 512 and 1024
    QCOMPARE(engine.yields, 3);

    // Each piece starts counting afresh; an empty piece polls nothing.
    RecordingEngine pairs;
    pairs.word_list_settings().ngram_size = 2;
    // Two pieces with words, "a b" and "c d", poll once each at their first token. The masked
    // comment and the code hold no tokens, so the total stays at 2 although the text is cut into
    // more pieces.
    QCOMPARE(units_of(pairs, QStringLiteral("a b. c d\n\n(x)\n[A]")), QStringLiteral("a b | c d"));
    QCOMPARE(pairs.polls, 2);
}

void TestWordListSegments::cancel_ends_the_units()
{
    RecordingEngine engine;
    // The second poll comes before token 512, so tokens 0 to 511 have already gone out as units.
    engine.cancel_at_poll = 2;
    QStringList words;
    for (int i = 0; i < 1300; ++i) {
        // Numbered words make the stopping point visible: the last unit must be w511, not just any
        // word at the right count.
        words << QStringLiteral("w%1").arg(i);
    }
    const QStringList units = units_of(engine, words.join(QLatin1Char(' '))).split(QStringLiteral(" | "));
    QCOMPARE(units.size(), 512);
    QCOMPARE(units.last(), QStringLiteral("w511"));
    QCOMPARE(engine.events, QStringList{"cancelled"});
}

void TestWordListSegments::units_of_a_scope_follow_its_segments()
{
    RecordingEngine engine;
    engine.word_list_settings().org_df = corpus(speaker_corpus());
    engine.word_list_settings().ngram_size = 2;
    QStringList units;
    for (const Unit &unit : engine.word_list_units(std::nullopt, QStringList{"anna"})) {
        units << q(unit);
    }
    // Anna's first turn is "hello", a masked comment, a line feed and "still anna". The line feed
    // leaves "hello" alone in its piece, too short for a pair, so the first unit is "still anna";
    // the second comes from her turn after "[BOB][anna]".
    QCOMPARE(units, (QStringList{"still anna", "two codes"}));
    // A file scope gives one segment per row, and c.txt has a single row.
    QCOMPARE(engine.word_list_segments(QStringList{"c.txt"}).size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestWordListSegments)
#include "test_word_list_segments.moc"
