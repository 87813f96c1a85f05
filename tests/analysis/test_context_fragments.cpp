/*
 * Checks how text beside a position is cut to a short fragment, with the limit counted in
 * characters or in words. Tables of rows feed tests that call the offset form on a CodePointText
 * and the form taking a whole QString, and the two must agree: a fragment at a boundary equals the
 * fragment of the prefix or suffix there. "left" is the text ending at the boundary, "right" the
 * text starting at it, and offsets and limits count code points. Further tests look at the window
 * sizes read, at random texts and at word positions computed beforehand.
 */
#include "analysis/text/context_fragments.h"
#include "analysis/text/line_wrapping.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace veldran;
using namespace veldran::text_processing;

// Test columns pass through Qt's meta-type system, which needs this declaration before it can
// carry the optional limit.
Q_DECLARE_METATYPE(std::optional<long long>)

namespace {

// In code points "home" fills 15 to 18, so a left boundary of 15 and a right boundary of 19 stand
// on its two sides. The speaker code and the comment hold no counted word.
const QString SAMPLE = QStringLiteral("[A] so we went home (laughs) and then, well, we slept.");

// Turns a thrown InvalidArgumentError into a string, so a table can list results and errors in one
// column. Other exceptions pass through and fail the test.
QString side_error(const std::function<QString()> &call)
{
    try {
        return call();
    } catch (const InvalidArgumentError &error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

}  // namespace

class ContextFragmentsTest : public QObject {
    Q_OBJECT
private slots:
    void character_fragments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");

        const QString abc = QStringLiteral("aaa bbb ccc");
        QTest::newRow("cut next to a space") << abc << 3 << "…ccc"
                                             << "aaa…";
        // The last four characters are " ccc". The cut falls between words, so nothing is partial
        // and the blank stays beside the ellipsis.
        QTest::newRow("space kept beside the ellipsis") << abc << 4 << "… ccc"
                                                        << "aaa …";
        // The last five characters are "b ccc". The "b" is a piece of "bbb" and goes together with
        // the blank after it, which leaves the same result as limit 3.
        QTest::newRow("partial word dropped") << abc << 5 << "…ccc"
                                              << "aaa…";
        QTest::newRow("two whole words") << abc << 7 << "…bbb ccc"
                                         << "aaa bbb…";
        QTest::newRow("two words and a space") << abc << 8 << "… bbb ccc"
                                               << "aaa bbb …";
        QTest::newRow("fits exactly") << abc << 11 << abc << abc;
        // With no blank inside the cut there is no whole word to fall back on, so the piece is
        // kept.
        QTest::newRow("single long word stays cut") << "abcdefghij" << 4 << "…ghij"
                                                    << "abcd…";
        QTest::newRow("whitespace normalised") << "  one   two\nthree  " << 50 << "one two three"
                                               << "one two three";
        // U+0085 and U+3000 count as whitespace and become a space; U+200B does not and stays in
        // the text.
        QTest::newRow("python whitespace set") << "a\u0085b\u3000c\u200bd" << 50 << "a b c\u200bd"
                                               << "a b c\u200bd";
        // Each symbol takes two UTF-16 units, so a limit of 2 counted in units would keep one
        // symbol instead of two.
        QTest::newRow("code points, not UTF-16 units")
            << QStringLiteral("\U0001F600\U0001F600 \U0001F600\U0001F600") << 2
            << QStringLiteral("…\U0001F600\U0001F600") << QStringLiteral("\U0001F600\U0001F600…");
        // U+FEFF is an ordinary character here, not a byte order mark to drop.
        QTest::newRow("leading U+FEFF kept")
            << QStringLiteral("\uFEFFab cd") << 3 << QStringLiteral("… cd") << QStringLiteral("\uFEFFab…");
        // An unpaired surrogate is one character of its own, as in the corpus texts.
        const QString lone(QChar(0xD800));
        QTest::newRow("unpaired surrogate kept")
            << QString(lone + "ab cd") << 3 << QStringLiteral("… cd") << QString(lone + "ab…");
    }
    void character_fragments()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QCOMPARE(context_fragment(text, limit, "left"), left);
        QCOMPARE(context_fragment(text, limit, "right"), right);
        // The offset form gives the same fragment for the whole text on either side.
        const CodePointText whole(text);
        QCOMPARE(context_fragment_at(whole, whole.size(), limit, "left"), left);
        QCOMPARE(context_fragment_at(whole, 0, limit, "right"), right);
    }

    // Rows refer to "one two three four", 18 characters long, where 8 is the start of "three". The
    // type of a value must equal its column's type exactly, hence the LL suffixes and the
    // spelled-out optional.
    void fragments_at_an_offset_data()
    {
        QTest::addColumn<long long>("boundary");
        QTest::addColumn<std::optional<long long>>("limit");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("expected");

        // The boundary is raised to 0. The first five characters are "one t", and the partial word
        // is dropped.
        QTest::newRow("boundary before the text") << -5LL << std::optional<long long>(5) << "right"
                                                  << "one…";
        QTest::newRow("boundary beyond the text") << 99LL << std::optional<long long>(5) << "left"
                                                  << "… four";
        QTest::newRow("left of a middle boundary") << 8LL << std::optional<long long>(100) << "left"
                                                   << "one two";
        QTest::newRow("right of a middle boundary") << 8LL << std::optional<long long>(100) << "right"
                                                    << "three four";
        // A limit of zero returns an empty string before the side is looked at, so "middle" passes
        // here and fails in the last row, where the limit is 1.
        QTest::newRow("zero limit ignores the side") << 8LL << std::optional<long long>(0) << "middle"
                                                     << "";
        QTest::newRow("negative limit") << 8LL << std::optional<long long>(-3) << "left"
                                        << "";
        QTest::newRow("absent limit") << 8LL << std::optional<long long>() << "right"
                                      << "";
        QTest::newRow("wrong side") << 8LL << std::optional<long long>(1) << "middle"
                                    << "error: side must be 'left' or 'right'";
    }
    void fragments_at_an_offset()
    {
        QFETCH(long long, boundary);
        QFETCH(std::optional<long long>, limit);
        QFETCH(QString, side);
        QFETCH(QString, expected);
        const CodePointText text(QStringLiteral("one two three four"));
        QCOMPARE(side_error([&] { return context_fragment_at(text, boundary, limit, side); }), expected);
    }

    void window_grows_only_as_far_as_needed()
    {
        // The blanks collapse to one space, so these 609 characters shrink to the ten of "alpha
        // beta".
        const CodePointText text(QStringLiteral("alpha") + QString(600, QLatin1Char(' ')) + QStringLiteral("beta"));
        QCOMPARE(text.size(), size_t(609));
        std::vector<size_t> windows;
        // The nearest 256 and 512 characters hold just blanks and "beta", too little to fill the
        // limit, so the window doubles until 1024 covers the text. The result is exactly ten
        // characters long and needs no ellipsis.
        QCOMPARE(detail::context_fragment_at(text, 609, 10, "left", &windows), QStringLiteral("alpha beta"));
        QCOMPARE(windows, (std::vector<size_t>{256, 512, 1024}));
        windows.clear();
        // With one character less the cut leaves "lpha beta", whose first word is partial and
        // dropped. The window still has to grow as far, because the shorter ones do not show that
        // more text follows.
        QCOMPARE(detail::context_fragment_at(text, 609, 9, "left", &windows), QStringLiteral("…beta"));
        QCOMPARE(windows, (std::vector<size_t>{256, 512, 1024}));
        windows.clear();
        QCOMPARE(detail::context_fragment_at(text, 0, 10, "right", &windows), QStringLiteral("alpha beta"));
        QCOMPARE(windows, (std::vector<size_t>{256, 512, 1024}));

        // A sample longer than the limit stops the growth; four times a large limit is the
        // first window.
        const CodePointText words(QStringLiteral("word ").repeated(2000));
        // The first window is the larger of 256 and four times the limit: 4 * 20 is 80, so 256 is
        // used, while 4 * 100 gives the 400 below.
        windows.clear();
        detail::context_fragment_at(words, 5000, 20, "left", &windows);
        QCOMPARE(windows, std::vector<size_t>{256});
        windows.clear();
        detail::context_fragment_at(words, 5000, 100, "right", &windows);
        QCOMPARE(windows, std::vector<size_t>{400});
        // A wrong side fails before any text is read.
        windows.clear();
        QVERIFY_EXCEPTION_THROWN(detail::context_fragment_at(words, 10, 1, "middle", &windows), InvalidArgumentError);
        QVERIFY(windows.empty());
    }

    void offset_form_matches_the_whole_prefix_and_suffix()
    {
        // Long blank stretches force the window to grow; the fragment must not change.
        QRandomGenerator random(20240101);
        // The run of 300 blanks is longer than the first window of 256, and the symbol above
        // U+FFFF makes code point offsets differ from QString indexes.
        const QStringList pieces{"a",
                                 "bb",
                                 "ccc",
                                 "dddddddd",
                                 " ",
                                 "  ",
                                 "\n",
                                 "\t",
                                 QString(300, QLatin1Char(' ')),
                                 QStringLiteral("\U0001F600"),
                                 "(x)",
                                 "[A]"};
        for (int round = 0; round < 300; ++round) {
            QString text;
            const int count = random.bounded(1, 60);
            for (int i = 0; i < count; ++i) {
                text += pieces[random.bounded(pieces.size())];
            }
            const CodePointText whole(text);
            // The added one lets the boundary reach the end of the text, where the suffix is
            // empty; at 0 the prefix is empty.
            const long long boundary = random.bounded(static_cast<int>(whole.size()) + 1);
            const long long limit = random.bounded(1, 40);
            const QString prefix = whole.to_qstring(0, static_cast<size_t>(boundary));
            const QString suffix = whole.to_qstring(static_cast<size_t>(boundary));
            QCOMPARE(context_fragment_at(whole, boundary, limit, "left"), context_fragment(prefix, limit, "left"));
            QCOMPARE(context_fragment_at(whole, boundary, limit, "right"), context_fragment(suffix, limit, "right"));
        }
    }

    void word_fragments_at_an_offset_data()
    {
        QTest::addColumn<long long>("left_boundary");
        QTest::addColumn<long long>("right_boundary");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");

        // The comment is kept in the fragment but not counted, so "and" is the first counted word
        // on the right.
        QTest::newRow("one word") << 15LL << 19LL << 1 << "…went"
                                  << "(laughs) and…";
        QTest::newRow("two words") << 15LL << 19LL << 2 << "…we went"
                                   << "(laughs) and then,…";
        // The third word back is "so". No counted word stands before it, so the fragment reaches
        // the start of the text, takes in the speaker code and has no ellipsis.
        QTest::newRow("three words, speaker code uncounted") << 15LL << 19LL << 3 << "[A] so we went"
                                                             << "(laughs) and then, well,…";
        QTest::newRow("five words") << 15LL << 19LL << 5 << "[A] so we went"
                                    << "(laughs) and then, well, we slept.";
        // Boundary 12 splits "went" into "we" and "nt". The left side counts "so" and "we" (7 to
        // 9), the right side counts "home" and "and", yet both pieces stay visible.
        QTest::newRow("straddled token counts on neither side") << 12LL << 12LL << 2 << "[A] so we we"
                                                                << "nt home (laughs) and…";
        // 99 becomes the length, 54, and -4 becomes 0, so the sides are the whole text seen from
        // its end and from its start.
        QTest::newRow("clamped boundaries") << 99LL << -4LL << 1 << "…slept."
                                            << "[A] so…";
    }
    void word_fragments_at_an_offset()
    {
        QFETCH(long long, left_boundary);
        QFETCH(long long, right_boundary);
        QFETCH(int, limit);
        QFETCH(QString, left);
        QFETCH(QString, right);
        const CodePointText text(SAMPLE);
        QCOMPARE(word_context_fragment_at(text, left_boundary, limit, "left"), left);
        QCOMPARE(word_context_fragment_at(text, right_boundary, limit, "right"), right);
        // Arrays computed once per text give the same fragments.
        const WordTokenPositions positions = word_token_positions(text);
        // The value true is the apostrophe setting, spelled out because the arrays come after it
        // in the argument list.
        QCOMPARE(word_context_fragment_at(text, left_boundary, limit, "left", true, &positions.token_starts,
                                          &positions.token_ends),
                 left);
        QCOMPARE(word_context_fragment_at(text, right_boundary, limit, "right", true, &positions.token_starts,
                                          &positions.token_ends),
                 right);
    }

    void word_fragment_arrays_and_limits()
    {
        const CodePointText text(SAMPLE);
        const std::vector<uint32_t> none;
        // Empty arrays given: a text without tokens, so each side is whole.
        QCOMPARE(word_context_fragment_at(text, 15, 1, "left", true, &none, &none), QStringLiteral("[A] so we went"));
        QCOMPARE(word_context_fragment_at(text, 19, 1, "right", true, &none, &none),
                 QStringLiteral("(laughs) and then, well, we slept."));
        QCOMPARE(word_context_fragment_at(text, 15, 0, "middle"), QString());
        QCOMPARE(word_context_fragment_at(text, 15, std::nullopt, "left"), QString());
        QCOMPARE(side_error([&] { return word_context_fragment_at(text, 15, 1, "up"); }),
                 QStringLiteral("error: side must be 'left' or 'right'"));

        const WordTokenPositions positions = word_token_positions(text);
        // Starts are inclusive and ends exclusive: "home" is 15 to 19, and "then" ends at 37,
        // before its comma.
        QCOMPARE(positions.token_starts, (std::vector<uint32_t>{4, 7, 10, 15, 29, 33, 39, 45, 48}));
        QCOMPARE(positions.token_ends, (std::vector<uint32_t>{6, 9, 14, 19, 32, 37, 43, 47, 53}));
    }

    void word_fragments_follow_the_apostrophe_setting()
    {
        // "we're" is one word when apostrophe forms are kept and two when they are split.
        const CodePointText text(QStringLiteral("then so we're off now"));
        // Boundary 13 is the end of "we're". When the form is split, its two parts use up the
        // limit of two and "so" falls away, but the fragment still shows the word as written.
        QCOMPARE(word_context_fragment_at(text, 13, 2, "left"), QStringLiteral("…so we're"));
        QCOMPARE(word_context_fragment_at(text, 13, 2, "left", false), QStringLiteral("…we're"));
        QCOMPARE(word_context_fragment(QStringLiteral("so we're"), 2, "left", false), QStringLiteral("…we're"));
    }

    void word_fragments_count_code_points()
    {
        const CodePointText text(QStringLiteral("\U0001F600 one \U0001F600 two three"));
        // In code points 11 is the end of "two"; as a UTF-16 index it would fall inside that word.
        QCOMPARE(word_context_fragment_at(text, 11, 1, "left"), QStringLiteral("…two"));
        // The symbol is no word, so it does not use up the limit and is kept up to the next word.
        QCOMPARE(word_context_fragment_at(text, 2, 1, "right"), QStringLiteral("one \U0001F600…"));
    }

    void word_fragments_of_whole_sides()
    {
        QCOMPARE(word_context_fragment(QStringLiteral("[A] so we went "), 2, "left"), QStringLiteral("…we went"));
        QCOMPARE(word_context_fragment(QStringLiteral(" (laughs) and then, well, we slept."), 2, "right"),
                 QStringLiteral("(laughs) and then,…"));
        // Two words fit the limit, so nothing is cut and the side is not checked. The three words
        // of the next call do not fit, and the same side is an error.
        QCOMPARE(word_context_fragment(QStringLiteral(" two\n words "), 2, "sideways"), QStringLiteral("two words"));
        QCOMPARE(side_error([] { return word_context_fragment(QStringLiteral("a b c"), 2, "sideways"); }),
                 QStringLiteral("error: side must be 'left' or 'right'"));
        QCOMPARE(side_error([] { return context_fragment(QStringLiteral("a b c"), 2, "sideways"); }),
                 QStringLiteral("error: side must be 'left' or 'right'"));
    }
};

// Runs the tests without a GUI application. The .moc include below is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(ContextFragmentsTest)
#include "test_context_fragments.moc"
