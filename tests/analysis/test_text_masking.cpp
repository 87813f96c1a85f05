// Masking comments and speaker codes without moving any offset.

#include "analysis/text/text_masking.h"

#include "support/test_support.h"

#include <QtTest>

#include <random>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::q;
using veldran::test::u;
// Each space is one UTF-16 unit and one code point, so the number passed here is the length of the
// blanked stretch in both the QString and the UTF-32 results. Expected values add neighbouring
// spaces to that count: a comment of 9 characters followed by an ordinary space is written as
// spaces(10).
QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

// Turns UTF-32 results into the QStringList type of the expected columns. Order, repeats and empty
// strings survive, which matters because an empty code must show up as an entry of its own.
QStringList qlist(const std::vector<std::u32string> &items)
{
    QStringList out;
    for (const std::u32string &item : items) {
        out << q(item);
    }
    return out;
}

}  // namespace

// The rows of masks_data give one text and its expected results, and masks() sends that text
// through the QString, CodePointText and UTF-32 view forms of each function. The later slots check
// properties that rows cannot show: random input, cancellation, search limits and iteration state.
class TextMaskingTest : public QObject {
    Q_OBJECT
private slots:
    void masks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("comments");     // mask_parenthetical_comments
        QTest::addColumn<QString>("codes");        // mask_speaker_codes
        QTest::addColumn<QString>("annotations");  // mask_annotations
        // The listed codes are those left after comments have been blanked, so they can differ
        // from what mask_speaker_codes blanks in the raw text. The rows that mix brackets and
        // parentheses show the difference.
        QTest::addColumn<QStringList>("listed");   // find_speaker_codes

        QTest::newRow("empty") << QString() << QString() << QString() << QString() << QStringList();
        QTest::newRow("plain, stray closing") << QStringLiteral("a ) b") << QStringLiteral("a ) b")
                                              << QStringLiteral("a ) b") << QStringLiteral("a ) b") << QStringList();
        // Depth goes 1, 2, 1, 0, so the comment ends at the second closing parenthesis. Its 9
        // characters and the untouched space after it make the 10 spaces.
        QTest::newRow("nested comment") << QStringLiteral("(a (b) c) d") << spaces(10) + "d"
                                        << QStringLiteral("(a (b) c) d") << spaces(10) + "d" << QStringList();
        // The line feed survives inside a comment, so line numbers stay valid as well as offsets.
        // Before it stand the old space and 4 blanked characters, after it 6 blanked characters
        // and the old space.
        QTest::newRow("comment over a line feed")
            << QStringLiteral("one (two\nthree) four") << "one" + spaces(5) + "\n" + spaces(7) + "four"
            << QStringLiteral("one (two\nthree) four") << "one" + spaces(5) + "\n" + spaces(7) + "four"
            << QStringList();
        // A closing parenthesis at depth zero is ordinary text and stays, while an opening one
        // that is never closed blanks everything up to the end.
        QTest::newRow("stray closing then unclosed")
            << QStringLiteral("a (b)) c (d") << "a" + spaces(4) + ") c" + spaces(3) << QStringLiteral("a (b)) c (d")
            << "a" + spaces(4) + ") c" + spaces(3) << QStringList();
        // Closing the inner pair only brings the depth back to 1, so the comment still runs to the
        // end of the text.
        QTest::newRow("outer never closed")
            << QStringLiteral("((a) b") << spaces(6) << QStringLiteral("((a) b") << spaces(6) << QStringList();
        // Only the line feed is spared. A carriage return before it becomes a space, so a CR LF
        // pair inside a comment comes out as a space and a line feed.
        QTest::newRow("tab and carriage return blanked")
            << QStringLiteral("(a\tb\r\nc) d") << spaces(5) + "\n" + spaces(2) + " d" << QStringLiteral("(a\tb\r\nc) d")
            << spaces(5) + "\n" + spaces(2) + " d" << QStringList();
        QTest::newRow("codes") << QStringLiteral("[A] hello [B C] x") << QStringLiteral("[A] hello [B C] x")
                               << spaces(4) + "hello" + spaces(7) + "x" << spaces(4) + "hello" + spaces(7) + "x"
                               << QStringList{"A", "B C"};
        QTest::newRow("code cannot cross a line feed")
            << QStringLiteral("[A\nB]") << QStringLiteral("[A\nB]") << QStringLiteral("[A\nB]")
            << QStringLiteral("[A\nB]") << QStringList();
        // A carriage return, unlike a line feed, does not end the search for the closing bracket,
        // and it is kept in the listed code.
        QTest::newRow("carriage return inside a code") << QStringLiteral("[A\r] x") << QStringLiteral("[A\r] x")
                                                       << spaces(5) + "x" << spaces(5) + "x" << QStringList{"A\r"};
        // The search starts from the leftmost opening bracket and does not restart at the inner
        // one, so that bracket becomes part of the code.
        QTest::newRow("inner opening bracket")
            << QStringLiteral("[a[b]") << QStringLiteral("[a[b]") << spaces(5) << spaces(5) << QStringList{"a[b"};
        QTest::newRow("first closing bracket ends") << QStringLiteral("[a]b]") << QStringLiteral("[a]b]")
                                                    << spaces(3) + "b]" << spaces(3) + "b]" << QStringList{"a"};
        QTest::newRow("empty code") << QStringLiteral("[]") << QStringLiteral("[]") << spaces(2) << spaces(2)
                                    << QStringList{""};
        QTest::newRow("repeated codes") << QStringLiteral("[A][A][]") << QStringLiteral("[A][A][]") << spaces(8)
                                        << spaces(8) << QStringList{"A", "A", ""};
        // Masking codes on the raw text also blanks [B], but find_speaker_codes leaves it out
        // because it lies inside a comment. With both masks applied, all 19 characters are spaces.
        QTest::newRow("code inside comment")
            << QStringLiteral("[A] (aside [B]) [C]") << "[A]" + spaces(13) + "[C]"
            << spaces(4) + "(aside" + spaces(4) + ")" + spaces(4) << spaces(19) << QStringList{"A", "C"};
        QTest::newRow("code with inner bracket") << QStringLiteral("[A [B] c") << QStringLiteral("[A [B] c")
                                                 << spaces(7) + "c" << spaces(7) + "c" << QStringList{"A [B"};
        // The order of the two masks decides this case. On the raw text the code is [A (x], 6
        // characters long. In mask_annotations the unclosed comment goes first and takes the
        // bracket with it, so no code is left and [A stays visible.
        QTest::newRow("comment swallows closing bracket")
            << QStringLiteral("[A (x] hello") << "[A" + spaces(10) << spaces(7) + "hello"
            << "[A" + spaces(10) << QStringList();
        // The listed code is read from the text with comments already blanked. The space and the
        // three characters of (x) therefore appear as 4 spaces after the A.
        QTest::newRow("closed comment inside code")
            << QStringLiteral("[A (x)] hi") << "[A" + spaces(4) + "] hi" << spaces(8) + "hi" << spaces(8) + "hi"
            << QStringList{"A" + spaces(4)};
        QTest::newRow("bracket of a comment cannot close a code")
            << QStringLiteral("[A (note] x)") << "[A" + spaces(10) << spaces(10) + "x)"
            << "[A" + spaces(10) << QStringList();
        // The emoji takes two units in a QString but is replaced by one space, so (😀) shrinks from
        // 4 units to 3. Offsets are kept in code points, not in QString units.
        QTest::newRow("characters above U+FFFF count once")
            << QString::fromUtf8("(😀) [😀] x") << spaces(3) + QString::fromUtf8(" [😀] x")
            << QString::fromUtf8("(😀)") + spaces(5) + "x" << spaces(8) + "x" << QStringList{QString::fromUtf8("😀")};
        // A byte order mark at the start of the text or of a code is an ordinary character
        // (built from a QChar: QString::fromUtf8 would drop it).
        const QString bom(QChar(0xFEFF));
        QTest::newRow("leading U+FEFF kept")
            << bom + "(a) [B] c" << bom + spaces(3) + " [B] c" << bom + "(a)" + spaces(4) + " c"
            << bom + spaces(8) + "c" << QStringList{"B"};
        QTest::newRow("code starting with U+FEFF")
            << "[" + bom + "A] x"
            << "[" + bom + "A] x" << spaces(5) + "x" << spaces(5) + "x" << QStringList{bom + "A"};
    }
    void masks()
    {
        QFETCH(QString, text);
        QFETCH(QString, comments);
        QFETCH(QString, codes);
        QFETCH(QString, annotations);
        QFETCH(QStringList, listed);
        // Three forms of the same text are prepared, because each function has an overload for
        // each. Results are brought back to QString so that one expected value serves all of them.
        const CodePointText source(text);
        const std::u32string text32 = u(text);

        QCOMPARE(mask_parenthetical_comments(text), comments);
        QCOMPARE(q(mask_parenthetical_comments(source).to_utf32()), comments);
        QCOMPARE(q(mask_parenthetical_comments(std::u32string_view(text32))), comments);

        QCOMPARE(mask_speaker_codes(text), codes);
        QCOMPARE(q(mask_speaker_codes(source).to_utf32()), codes);
        QCOMPARE(q(mask_speaker_codes(std::u32string_view(text32))), codes);

        QCOMPARE(mask_annotations(text), annotations);
        QCOMPARE(q(mask_annotations(source).to_utf32()), annotations);
        QCOMPARE(q(mask_annotations(std::u32string_view(text32))), annotations);

        QCOMPARE(find_speaker_codes(text), listed);
        QCOMPARE(qlist(find_speaker_codes(source)), listed);
        QCOMPARE(qlist(find_speaker_codes(std::u32string_view(text32))), listed);
    }

    // Whatever the input, every mask keeps the length and the line feeds, and changes
    // characters only into spaces.
    void masks_keep_offsets()
    {
        // Both kinds of bracket are frequent here, so short texts often nest, overlap or stay
        // unclosed. U+2028 is a line separator but not a line feed, so a mask may blank it.
        const std::u32string alphabet = U"([)]\n a\r\U0001F600\u00e9\u2028";
        // The seed is fixed, so a failing text comes back when the same build is run again.
        std::mt19937 random(7);
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        std::uniform_int_distribution<size_t> length(0, 30);
        for (int round = 0; round < 3000; ++round) {
            std::u32string text;
            const size_t n = length(random);
            for (size_t i = 0; i < n; ++i) {
                text.push_back(alphabet[pick(random)]);
            }
            const CodePointText source(text);
            for (const CodePointText &masked :
                 {mask_parenthetical_comments(source), mask_speaker_codes(source), mask_annotations(source)}) {
                QCOMPARE(masked.size(), text.size());
                for (size_t i = 0; i < text.size(); ++i) {
                    // A character may stay or become a space, but a line feed must stay. Comparing
                    // index by index is sound only because the sizes were found equal just before.
                    QVERIFY(masked[i] == text[i] || (masked[i] == U' ' && text[i] != U'\n'));
                }
            }
            // The QString forms agree although characters above U+FFFF shrink to one unit.
            QCOMPARE(mask_annotations(q(text)), mask_annotations(source).to_qstring());
        }
    }

    void cancel_event()
    {
        CancelEvent cancel;
        // The event is set before any call, so a mask that looks at it must throw, and one that
        // returns normally shows that it never looked.
        cancel.set();
        // Without "(" the event is never consulted.
        QCOMPARE(mask_parenthetical_comments(QStringLiteral("no comment [A]"), &cancel),
                 QStringLiteral("no comment [A]"));
        QCOMPARE(mask_parenthetical_comments(CodePointText(QStringLiteral("a ) b")), &cancel).to_qstring(),
                 QStringLiteral("a ) b"));
        QVERIFY_EXCEPTION_THROWN(mask_parenthetical_comments(QStringLiteral("a (b) c"), &cancel),
                                 TextProcessingCancelled);
        // An opening parenthesis is enough to make the mask consult the event, even when nothing
        // closes it.
        QVERIFY_EXCEPTION_THROWN(mask_parenthetical_comments(CodePointText(QStringLiteral("(")), &cancel),
                                 TextProcessingCancelled);
        // Written out as try and catch because the message has to be inspected too: the exception
        // carries an empty text. QFAIL leaves the slot if nothing was thrown.
        try {
            mask_parenthetical_comments(std::u32string_view(U"x (y"), &cancel);
            QFAIL("no cancellation");
        } catch (const TextProcessingCancelled &error) {
            QCOMPARE(QString::fromStdString(error.what()), QString());
        }
        // Cancellation is not sticky. Once the event is cleared, the same call works again and
        // yields 5 spaces between a and c.
        cancel.clear();
        QCOMPARE(mask_parenthetical_comments(QStringLiteral("a (b) c"), &cancel), QStringLiteral("a     c"));
        // The masks that take no event cannot be cancelled.
        QCOMPARE(mask_annotations(QStringLiteral("(a) [b]")), spaces(7));
    }

    void code_search_positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("endpos");
        QTest::addColumn<int>("start");  // -1: none
        QTest::addColumn<int>("end");
        QTest::newRow("leftmost") << QStringLiteral("x[a] [b]") << 0 << -1 << 1 << 4;
        QTest::newRow("from a later position") << QStringLiteral("x[a] [b]") << 2 << -1 << 5 << 8;
        // The end position is exclusive. With 3 the closing bracket at index 3 is out of reach and
        // nothing is found, while 4 in the next row just includes it.
        QTest::newRow("end cuts the code") << QStringLiteral("[ab]") << 0 << 3 << -1 << 0;
        QTest::newRow("end just after the code") << QStringLiteral("[ab] c") << 0 << 4 << 0 << 4;
        // The bracket at 0 fails at the line feed, and the search then goes on to the one at 3
        // instead of giving up.
        QTest::newRow("failed bracket then code") << QStringLiteral("[a\n[b]") << 0 << -1 << 3 << 6;
        QTest::newRow("unterminated") << QStringLiteral("[a [b") << 0 << -1 << -1 << 0;
    }
    void code_search_positions()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(int, endpos);
        QFETCH(int, start);
        QFETCH(int, end);
        // A negative column value stands for no limit and becomes the largest size_t.
        const size_t last = endpos < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(endpos);
        const auto found = SPEAKER_CODE_PATTERN.search(CodePointText(text), static_cast<size_t>(pos), last);
        QCOMPARE(found.has_value(), start >= 0);
        if (found) {
            QCOMPARE(found->start, static_cast<size_t>(start));
            QCOMPARE(found->end, static_cast<size_t>(end));
        }
        const std::u32string text32 = u(text);
        QCOMPARE(SPEAKER_CODE_PATTERN.search(std::u32string_view(text32), static_cast<size_t>(pos), last), found);
    }

    void code_iteration()
    {
        // In code points the codes span 0 to 3 and 7 to 10, with the emoji counted once. The last
        // bracket is never closed and must yield nothing.
        const CodePointText text(QString::fromUtf8("[😀] hi [B]\n[C"));
        auto it = SPEAKER_CODE_PATTERN.finditer(text);
        QCOMPARE(it.next(), std::optional<SpeakerCodeSpan>(SpeakerCodeSpan{0, 3}));
        const auto second = it.next();
        QCOMPARE(second, std::optional<SpeakerCodeSpan>(SpeakerCodeSpan{7, 10}));
        QCOMPARE(text.to_qstring(second->inner_start(), second->inner_end() - second->inner_start()),
                 QStringLiteral("B"));
        QVERIFY(!it.next().has_value());
        // Asked again after the end, the iterator must still answer with nothing rather than start
        // over.
        QVERIFY(!it.next().has_value());
        QCOMPARE(SPEAKER_CODE_PATTERN.find_spans(text).size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TextMaskingTest)
#include "test_text_masking.moc"
