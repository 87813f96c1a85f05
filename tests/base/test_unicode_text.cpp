// Unicode properties, Python str rules and the code-point text type, pinned where Python
// and C++/Qt would disagree.

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "base/unit_blocks.h"
#include "base/utf8.h"

#include "support/test_support.h"
#include "support/wide_blocks.h"

#include <QtTest>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <malloc.h>
#include <optional>
#include <string>
#include <utility>

using namespace veldran;

namespace {
using veldran::test::q;
using veldran::test::u;
}  // namespace

// Checks the Unicode functions, the Python string rules and CodePointText with Qt Test, which runs
// each private slot as a test. A slot whose name ends in _data fills a table first, and the slot
// of the same name without that ending then runs once per row, reading its columns with QFETCH.
// The class has no fields, so a slot leaves nothing in the object for the next one. Most expected
// values are spelt out as literals; the exhaustive loops and the storage tests compare against
// ICU, Qt or a simpler computation of the same answer. Helpers u and q carry text between QString
// and UTF-32.
class UnicodeTextTest : public QObject {
    Q_OBJECT
private slots:
    // Several rows change the length of the text: ß gives two letters, the ligature gives f and i,
    // and İ gives i followed by U+0307. The sigma row shows that folding ignores context: the
    // capital at the end of the word becomes σ, not the final form ς that lowercasing may give.
    void casefold_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sharp s") << QString::fromUtf8("Straße") << QStringLiteral("strasse");
        QTest::newRow("fi ligature") << QString::fromUtf8("ﬁ") << QStringLiteral("fi");
        QTest::newRow("dotted capital I") << QString::fromUtf8("İ") << QString::fromUtf8("i\u0307");
        QTest::newRow("final sigma") << QString::fromUtf8("ΣΑΣ") << QString::fromUtf8("σασ");
        QTest::newRow("kelvin") << QString::fromUtf8("\u212A") << QStringLiteral("k");
        QTest::newRow("ascii") << QStringLiteral("HeLLo") << QStringLiteral("hello");
        QTest::newRow("deseret above FFFF") << QString::fromUtf8("\U00010400") << QString::fromUtf8("\U00010428");
        // The surrogate stands between two letters that both have to fold, the second outside
        // ASCII. It must therefore come through unchanged without stopping the folding of what
        // follows. It is put in as a QChar because UTF-8 has no valid form for it.
        QTest::newRow("unpaired surrogate kept") << QStringLiteral("A") + QChar(0xD800) + QStringLiteral("\u00c9")
                                                 << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("\u00e9");
    }
    void casefold()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(q(unicode::casefold(u(input))), expected);
    }

    // casefold answers most characters one at a time; every code point must still get
    // ICU's full folding, alone and after a letter that takes the one-at-a-time route.
    void casefold_matches_full_folding_for_every_code_point()
    {
        // Surrogates are passed over here; the unpaired one in the casefold table stands for them.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            icu::UnicodeString expected = icu::UnicodeString(static_cast<UChar32>(c));
            expected.insert(0, static_cast<UChar>(u'\u00C9'));
            expected.foldCase(U_FOLD_CASE_DEFAULT);
            std::u32string got = unicode::casefold(std::u32string{U'\u00C9', c});
            // ICU gives its buffer in UTF-16 without promising a terminating zero, so the length
            // goes with it. That length counts units, not characters: for U+10400 the folded
            // string has three units, one for é and two for U+10428, and u turns them into the two
            // code points that casefold must return.
            const std::u32string wanted =
                u(QString(reinterpret_cast<const QChar *>(expected.getBuffer()), expected.length()));
            if (got != wanted) {
                QFAIL(qPrintable(QStringLiteral("U+%1 folds wrongly").arg(uint(c), 4, 16, QLatin1Char('0'))));
            }
        }
    }

    // Here nfc is given std::u32string temporaries, while normalisation() passes it literals and a
    // named string. The second string is composed already and must come back equal to itself. The
    // third grows from one code point to two, because U+0958 decomposes and NFC does not put it
    // together again.
    void nfc_of_a_temporary()
    {
        QCOMPARE(unicode::nfc(std::u32string(U"cafe\u0301")), std::u32string(U"caf\u00e9"));
        QCOMPARE(unicode::nfc(std::u32string(U"\u00e9t\u00e9")), std::u32string(U"\u00e9t\u00e9"));
        QCOMPARE(unicode::nfc(std::u32string(U"\u0958")), std::u32string(U"\u0915\u093C"));  // composition exclusion
    }

    // The simple folding maps one code point to one code point, so it cannot follow the full
    // folding where that lengthens the text. ß stays as it is instead of becoming ss, and the
    // capital U+1E9E goes to ß, where the full folding would give ss as well.
    void simple_fold_is_one_to_one()
    {
        QCOMPARE(unicode::simple_casefold(U'ß'), U'ß');
        QCOMPARE(unicode::simple_casefold(U'A'), U'a');
        QCOMPARE(unicode::simple_casefold(U'\u1E9E'), U'ß');
    }

    void normalisation()
    {
        QCOMPARE(unicode::nfc(U"cafe\u0301"), std::u32string(U"caf\u00e9"));
        QCOMPARE(unicode::nfd(U"caf\u00e9"), std::u32string(U"cafe\u0301"));
        // U+FB01 and, on the next line, U+00BD have only compatibility decompositions, so the K
        // forms are what changes them.
        QCOMPARE(unicode::nfkc(U"\uFB01"), std::u32string(U"fi"));
        QCOMPARE(unicode::nfkd(U"\u00BD"), std::u32string(U"1\u20442"));
        QVERIFY(!unicode::is_nfc(U"cafe\u0301"));
        // Python keeps an unpaired surrogate through normalisation; it must not become U+FFFD.
        const std::u32string lone{0xDC00, U'e', 0x301};
        // The surrogate comes first, so the e and the acute after it must still compose: three
        // code points become two. The next line goes the other way, from two to three.
        QCOMPARE(unicode::nfc(lone), (std::u32string{0xDC00, 0xE9}));
        QCOMPARE(unicode::nfd(std::u32string{0xD800, 0xE9}), (std::u32string{0xD800, U'e', 0x301}));
    }

    // The one-character test answers from a property look-up: it must say exactly whether
    // normalising the character alone leaves it as it is, for every code point (a lone
    // combining mark is kept, U+212B becomes U+00C5, U+0958 splits in two).
    void a_character_alone_is_nfc_exactly_when_nfc_keeps_it()
    {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const std::u32string alone(1, c);
            // One is_nfc overload takes a character and the other takes a string; this is the
            // first of them. It is held against the real normalisation of a string of one code
            // point. Unlike the folding loop this one leaves no range out, so the two must agree
            // on the surrogates too.
            if (unicode::is_nfc(c) != (unicode::nfc(alone) == alone)) {
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
            }
        }
    }

    // In these rows letters and numbers count as base characters, the three mark categories count
    // as combining marks, and the connector punctuation and the symbol are neither. No row is
    // both.
    void categories_data()
    {
        // Qt Test wants a row's values in the exact types of the columns, hence the u suffix on
        // the code points. A plain int would stop the run, and QFETCH has to name the same type
        // again.
        QTest::addColumn<uint>("code_point");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("base");
        QTest::addColumn<bool>("mark");
        QTest::newRow("latin a") << 0x61u << "Ll" << true << false;
        QTest::newRow("digit") << 0x35u << "Nd" << true << false;
        QTest::newRow("roman numeral") << 0x2160u << "Nl" << true << false;
        QTest::newRow("vulgar fraction") << 0xBDu << "No" << true << false;
        QTest::newRow("underscore") << 0x5Fu << "Pc" << false << false;
        QTest::newRow("acute") << 0x301u << "Mn" << false << true;
        QTest::newRow("devanagari vowel sign") << 0x93Eu << "Mc" << false << true;
        QTest::newRow("enclosing circle") << 0x20DDu << "Me" << false << true;
        QTest::newRow("modifier apostrophe") << 0x2BCu << "Lm" << true << false;
        // Added in Unicode 15.0: a letter only with 15.0 data.
        QTest::newRow("kawi letter") << 0x11F04u << "Lo" << true << false;
        QTest::newRow("emoji") << 0x1F600u << "So" << false << false;
    }
    void categories()
    {
        QFETCH(uint, code_point);
        QFETCH(QString, category);
        QFETCH(bool, base);
        QFETCH(bool, mark);
        QCOMPARE(QString::fromLatin1(unicode::category_name(code_point)), category);
        QCOMPARE(unicode::is_base_character(code_point), base);
        QCOMPARE(unicode::is_combining_mark(code_point), mark);
    }

    void python_whitespace()
    {
        int count = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            count += py::is_space(c) ? 1 : 0;
        }
        // Counting over the whole range catches a code point wrongly added to the set as well as
        // one left out. The checks below then pin members and non-members that are easily
        // confused, such as U+0085, which is in, and U+200B, which is out.
        QCOMPARE(count, 29);
        QVERIFY(py::is_space(char32_t(0x1C)));
        QVERIFY(py::is_space(char32_t(0x85)));
        QVERIFY(!py::is_space(char32_t(0x200B)));
        // An empty string is not whitespace, as with Python's isspace. A loop that only looks for
        // a character that is not a space would answer true here.
        QVERIFY(!py::is_space(U""));
        // QString::trimmed would leave the U+001F at the end, since QChar::isSpace does not count
        // it as a space. The space between a and b is inside the text and stays.
        QCOMPARE(py::strip(QString::fromUtf8("\u0085 a b\u3000\x1f")), QStringLiteral("a b"));
        QCOMPARE(py::lstrip(QStringLiteral("  x ")), QStringLiteral("x "));
        QCOMPARE(py::rstrip(QStringLiteral("  x ")), QStringLiteral("  x"));
        // U+00A0 separates words as the tab does, a run of separators counts as one, and the
        // spaces at both ends give no empty pieces.
        QCOMPARE(py::split_whitespace(QStringLiteral("  a \t b\u00a0c ")), (QStringList{"a", "b", "c"}));
    }

    void splitlines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("keepends");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\rc\n") << false << QStringList{"a", "b", "c"};
        QTest::newRow("keepends") << QStringLiteral("a\r\nb\n") << true << QStringList{"a\r\n", "b\n"};
        // The literal is cut into pieces because a \x escape takes all the hex digits that follow
        // it: "\x0bb" would be read as one escape with the value BB, not as U+000B and the letter
        // b. The six separators are U+000B, U+000C, U+001C, U+0085, U+2028 and U+2029, giving
        // seven lines.
        QTest::newRow("separators") << QString::fromUtf8("a\x0b"
                                                         "b\x0c"
                                                         "c\x1c"
                                                         "d\u0085e\u2028f\u2029g")
                                    << false << QStringList{"a", "b", "c", "d", "e", "f", "g"};
        // A line break ends a line and does not open a new one. Two breaks before x therefore give
        // two empty lines and x, while "x\n" below gives just x. An empty text has no lines at
        // all, where QString::split would return one empty piece.
        QTest::newRow("empty lines") << QStringLiteral("\n\nx") << false << QStringList{"", "", "x"};
        QTest::newRow("empty") << QString() << false << QStringList{};
        QTest::newRow("no trailing piece") << QStringLiteral("x\n") << false << QStringList{"x"};
    }
    void splitlines()
    {
        QFETCH(QString, input);
        QFETCH(bool, keepends);
        QFETCH(QStringList, expected);
        QCOMPARE(py::splitlines(input, keepends), expected);
        // The UTF-32 overload must cut the same input in the same places, so its pieces are turned
        // back into QStrings and held against the same expected list.
        std::vector<std::u32string> wide = py::splitlines(u(input), keepends);
        QStringList back;
        for (const auto &w : wide) {
            back << q(w);
        }
        QCOMPARE(back, expected);
    }

    void code_point_ordering()
    {
        QVERIFY(py::less(QStringLiteral("Zebra"), QStringLiteral("apple")));
        // In UTF-16 this is the pair D83D DE00. Its first unit lies below FFFD although its code
        // point, 1F600, lies above, so comparing unit by unit puts the two strings in the wrong
        // order for Python.
        const QString emoji = QString::fromUtf8("\U0001F600");
        const QString replacement = QString::fromUtf8("\uFFFD");
        QVERIFY(py::less(replacement, emoji));  // UTF-16 order says the opposite
        QVERIFY(emoji < replacement);
        QVERIFY(py::less(QStringLiteral("ab"), QStringLiteral("abc")));
        QCOMPARE(py::compare(emoji, emoji), 0);
        QVERIFY(py::less(emoji, QString::fromUtf8("\U0001F601")));
        // An unpaired surrogate is a code point of its own (Python keeps it): below U+E000,
        // and below every character beyond U+FFFF.
        const QString lone_high(QChar(0xD800));
        const QString lone_low(QChar(0xDC00));
        // A comparison that simply moves all surrogate units above U+E000 to get the emoji case
        // right would fail here. Whether a surrogate is half of a pair has to be looked at first.
        QVERIFY(py::less(lone_high, QString(QChar(0xE000))));
        // By units DC00 is greater than D83D, the first half of the emoji, but as code points DC00
        // is below 1F600.
        QVERIFY(py::less(lone_low, emoji));
        // Both strings start with the unit D800, and the first unit that differs is the second. On
        // the left D800 is a code point by itself, while on the right it is half of U+10000, so
        // the answer depends on the unit before the difference.
        QVERIFY(py::less(lone_high + QStringLiteral("x"), QString::fromUtf8("\U00010000")));
        QVERIFY(py::less(QStringLiteral("a") + lone_high, QStringLiteral("a") + lone_high + QStringLiteral("b")));
    }

    // width() is the number of bytes that the widest code point needs: 1 up to U+00FF, 2 up to
    // U+FFFF and 4 beyond. Sizes, indexes and ranges count code points, so the emoji is one
    // character at index 1 and b is at index 2.
    void code_point_text_widths()
    {
        QCOMPARE(CodePointText(QStringLiteral("plain")).width(), 1);
        QCOMPARE(CodePointText(QString::fromUtf8("caf\u00e9")).width(), 1);
        QCOMPARE(CodePointText(QString::fromUtf8("na\u02BCvi")).width(), 2);
        const CodePointText astral(QString::fromUtf8("a\U0001F600b"));
        QCOMPARE(astral.width(), 4);
        QCOMPARE(astral.size(), size_t(3));
        QCOMPARE(astral[1], char32_t(0x1F600));
        QCOMPARE(astral.to_qstring(), QString::fromUtf8("a\U0001F600b"));
        // What is left is the single letter b, and the part gets the width it needs itself, not
        // the 4 of the text it was cut from.
        QCOMPARE(astral.substr(2).width(), 1);
        // Position and count are in code points even though the result is in bytes: one character
        // from index 1 gives four bytes.
        QCOMPARE(astral.to_utf8(1, 1), std::string("\xF0\x9F\x98\x80"));
        QCOMPARE(CodePointText(QStringLiteral("x")), CodePointText(std::u32string(U"x")));
        // An unpaired surrogate stays one code point and comes back unchanged.
        const QString lone = QStringLiteral("a") + QChar(0xDC00) + QString::fromUtf8("\u00e9");
        const CodePointText kept(lone);
        // U+DC00 is above U+00FF and below U+10000, so it asks for two bytes. Had it been replaced
        // by U+FFFD the width would be the same, which is why the character itself is checked
        // below.
        QCOMPARE(kept.width(), 2);
        QCOMPARE(kept.size(), size_t(3));
        QCOMPARE(kept[1], char32_t(0xDC00));
        QCOMPARE(kept.to_qstring(), lone);
        QCOMPARE(CodePointText(QString()).size(), size_t(0));
    }

    // U+FEFF is an ordinary character in a transcript; Qt's UTF-16/UCS-4 constructors would
    // take a leading one for a byte order mark and shift every later offset.
    void leading_feff_survives_every_width()
    {
        for (const std::u32string &text :
             {std::u32string(U"\uFEFFab"), std::u32string(U"\uFEFF\U0001F600"), std::u32string(U"x\uFEFFy")}) {
            const CodePointText stored(text);
            QCOMPARE(code_point_length(stored.to_qstring()), text.size());
            QCOMPARE(CodePointText(stored.to_qstring()).to_utf32(), text);
            QCOMPARE(code_points_of(qstring_from_code_points(text)), text);
            // Starting at index 1 puts the U+FEFF of the third text at the front of the result.
            // Dropping it there would leave one code point instead of two.
            QCOMPARE(code_point_length(stored.to_qstring(1)), text.size() - 1);
        }
        // The emoji at the end makes the text four bytes wide, though the range that is read lies
        // wholly below U+10000. The expected string is built from an array of QChar, which Qt
        // copies as it stands, so no conversion can lose the U+FEFF on that side.
        const CodePointText wide(std::u32string(U"a\uFEFFb\U0001F600"));
        const QChar expected[] = {QChar(0xFEFF), QChar(u'b')};
        QCOMPARE(wide.to_qstring(1, 2), QString(expected, 2));
    }

    // CodePointText can hold an unpaired surrogate that came from a QString, but from_utf8 refuses
    // one, since the bytes are then not UTF-8. The overlong C0 AF would spell U+002F in two bytes,
    // and ED A0 80 would spell U+D800.
    void utf8_decoding_is_strict()
    {
        QVERIFY(CodePointText::from_utf8("caf\xC3\xA9").has_value());
        QCOMPARE(CodePointText::from_utf8("caf\xC3\xA9")->size(), size_t(4));
        QVERIFY(!CodePointText::from_utf8("\xC3").has_value());          // truncated
        QVERIFY(!CodePointText::from_utf8("\xC0\xAF").has_value());      // overlong
        QVERIFY(!CodePointText::from_utf8("\xED\xA0\x80").has_value());  // surrogate
        // These bytes would decode to U+110000, one past the last code point: F4 gives 100000 and
        // 90 adds 10000.
        QVERIFY(!CodePointText::from_utf8("\xF4\x90\x80\x80").has_value());
        QCOMPARE(CodePointText::from_utf8("\xF0\x9F\x98\x80x")->size(), size_t(2));
    }

    void utf8_decoding_widens_where_it_must_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << QByteArray() << 1;
        QTest::newRow("ASCII past one block") << QByteArray("[A] the cat sat on the mat") << 1;
        QTest::newRow("Latin-1 stays narrow") << QByteArray("caf\xC3\xA9 na\xC3\xAFve long enough") << 1;
        QTest::newRow("Cyrillic after a block") << QByteArray("[A] the cat \xD0\xBA\xD0\xB0 end") << 2;
        // The text goes from one byte per character to four without a stop at two. The next row
        // takes both steps, and its é after the widest letter shows that the width does not fall
        // again.
        QTest::newRow("astral straight from narrow") << QByteArray("abcdefghij\xF0\x9F\x98\x80k") << 4;
        QTest::newRow("narrow, middle, wide")
            << QByteArray("caf\xC3\xA9 \xD0\xBA\xD0\xB0 \xCE\xB1 \xF0\x9D\x92\x9C \xC3\xA9 end") << 4;
        // Eight letters of two bytes each fill exactly sixteen bytes, with no ASCII among them.
        QTest::newRow("mostly two-byte letters")
            << QByteArray("\xD0\xBA\xD0\xB0\xD1\x82\xD0\xBE\xD0\xBA\xD0\xB0\xD1\x82\xD0\xBE") << 2;
    }
    void utf8_decoding_widens_where_it_must()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        const auto text = CodePointText::from_utf8(std::string_view(bytes.constData(), size_t(bytes.size())));
        QVERIFY(text.has_value());
        QCOMPARE(text->width(), width);
        QCOMPARE(text->to_qstring(), QString::fromUtf8(bytes));
        QCOMPARE(*text, CodePointText(QString::fromUtf8(bytes)));
        // A fault after each widening step is still a fault.
        QVERIFY(!CodePointText::from_utf8(std::string(bytes.constData(), size_t(bytes.size())) + "\xC3").has_value());
    }

    void utf8_decoding_across_block_edges()
    {
        // Each sequence after every count of ASCII letters, so that it starts, ends or is
        // cut at each place of a block the decoder copies whole.
        struct Sequence {
            const char *bytes;
            char32_t decoded;  // 0: not UTF-8
        };
        // The cut sequences fail in two ways, depending on what follows. With nothing after it C3
        // is ended by the end of the text, and with letters after it the next byte is a b, which
        // cannot continue a sequence.
        const Sequence sequences[] = {
            {"\xC3\xA9", U'\u00E9'},
            {"\xD0\xBA", U'\u043A'},
            {"\xE2\x80\x99", U'\u2019'},
            {"\xF0\x9F\x98\x80", U'\U0001F600'},
            {"\xC3\x41", 0},
            {"\xC3", 0},
            {"\xE2\x80", 0},
            {"\xC0\xAF", 0},
            {"\xED\xA0\x80", 0},
            {"\x80", 0},
        };
        for (const Sequence &sequence : sequences) {
            // Up to 40 letters go in front, more than two blocks of sixteen bytes. With 15 of
            // them, for example, the lead byte of é is the last byte of the first block and its
            // follower is the first byte of the next.
            for (size_t before = 0; before <= 40; ++before) {
                // With 0 the text ends at the sequence, with 1 a short tail is left, and with 17
                // more than a whole block of sixteen bytes follows.
                for (const size_t after : {size_t(0), size_t(1), size_t(17)}) {
                    const std::string bytes = std::string(before, 'a') + sequence.bytes + std::string(after, 'b');
                    const std::optional<CodePointText> text = CodePointText::from_utf8(bytes);
                    if (sequence.decoded == 0) {
                        QVERIFY2(!text.has_value(), bytes.c_str());
                        continue;
                    }
                    QVERIFY2(text.has_value(), bytes.c_str());
                    QVERIFY2(text->to_utf32() ==
                                 std::u32string(before, U'a') + sequence.decoded + std::u32string(after, U'b'),
                             bytes.c_str());
                }
            }
        }
    }

    // The decoder reads long texts whole blocks at a time; a plain decoder that reads one
    // sequence at a time must agree with it wherever a pattern falls in a long text.
    void utf8_decoding_agrees_with_a_plain_decoder_data()
    {
        // The rows do not say which patterns are valid, since the plain decoder settles that for
        // each text. The first ten are UTF-8, and those from the lead without its follower onwards
        // are not, so both the accepting and the refusing paths are compared.
        QTest::addColumn<QByteArray>("pattern");
        QTest::newRow("one Latin-1 letter") << QByteArray("\xC3\xA9");
        QTest::newRow("two in a block") << QByteArray("\xC3\xA9x\xC3\xBC");
        QTest::newRow("three in a block") << QByteArray("\xC3\xA9\xC3\xB6y\xC3\xBC");
        QTest::newRow("four in a block") << QByteArray("\xC3\xA9\xC3\xB6\xC3\xBC\xC3\xA4");
        QTest::newRow("Latin Extended letter") << QByteArray("\xC5\x9F");
        QTest::newRow("Cyrillic run") << QByteArray(
            "\xD0\xBA\xD0\xB0\xD1\x82 \xD0\xBE\xD0\xBA\xD0\xB0\xD1\x82\xD0\xBE");
        QTest::newRow("curly apostrophe") << QByteArray("don\xE2\x80\x99t");
        QTest::newRow("astral") << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lead without its follower") << QByteArray("\xC3x");
        QTest::newRow("follower without its lead") << QByteArray("\xA9");
        QTest::newRow("overlong two-byte") << QByteArray("\xC1\xBF");
        QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("invalid lead") << QByteArray("\xFF");
    }
    void utf8_decoding_agrees_with_a_plain_decoder()
    {
        QFETCH(QByteArray, pattern);
        // decode_at returns the number of bytes it read, or 0 for a fault. The early return on 0
        // is needed for the loop to end, because i would otherwise stay where it is.
        const auto plain = [](const std::string &bytes) -> std::optional<std::u32string> {
            const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
            std::u32string out;
            for (size_t i = 0; i < bytes.size();) {
                char32_t c = 0;
                const size_t length = utf8::decode_at(p, bytes.size(), i, c);
                if (length == 0) {
                    return std::nullopt;
                }
                out.push_back(c);
                i += length;
            }
            return out;
        };
        const std::string sequence(pattern.constData(), size_t(pattern.size()));
        // Through the sixteen-byte block copies and, where the processor has AVX2, the
        // thirty-two-byte ones.
        const veldran::test::KeptBlockWidth kept;
        // Both decoders must accept or both refuse, and when they accept the characters must
        // match. The presence test comes first in the condition, so text is not read when it is
        // empty. The setting outlives the call, which is why each round sets it before decoding.
        const auto agrees = [&](const std::string &bytes) {
            const std::optional<std::u32string> expected = plain(bytes);
            for (const bool wide : {false, true}) {
                set_wide_blocks_enabled(wide);
                const std::optional<CodePointText> text = CodePointText::from_utf8(bytes);
                if (text.has_value() != expected.has_value() || (expected && text->to_utf32() != *expected)) {
                    return false;
                }
            }
            return true;
        };
        // The text around it narrow, and widened by a letter beyond Latin-1 before it.
        for (const std::string &lead_in : {std::string(), std::string("\xC5\x9F")}) {
            for (size_t before = 0; before <= 80; ++before) {
                // 15 letters are too few for a block of sixteen bytes, while 130 leave room for
                // four blocks of thirty-two and two bytes more.
                for (const size_t after : {size_t(0), size_t(15), size_t(130)}) {
                    const std::string bytes = lead_in + std::string(before, 'a') + sequence + std::string(after, 'b');
                    QVERIFY2(agrees(bytes),
                             (QByteArray::number(int(before)) + " before, after " + QByteArray::number(int(after)))
                                 .constData());
                }
                // The pattern over and over with gaps of each size, so that it falls at every
                // place of a block, many times in one block.
                std::string repeated = lead_in;
                // The gap runs from 0 to 16 letters. At 0 the patterns touch, and the text still
                // grows each round because no pattern is empty.
                while (repeated.size() < 200) {
                    repeated += sequence + std::string(before % 17, 'c');
                }
                QVERIFY2(agrees(repeated), (QByteArray::number(int(before % 17)) + " between").constData());
            }
        }
    }

    // Lines joined into one text, each run of lines stored at the width its characters
    // need; every accessor must read what the joined QString holds.
    void joined_lines_read_as_their_text_data()
    {
        QTest::addColumn<QStringList>("lines");
        // Says whether the text ends up at one width throughout, whichever width that is: the rows
        // of Cyrillic alone are true at two bytes.
        QTest::addColumn<bool>("single_width");
        // Long enough that a line of its own width becomes a block of its own.
        const auto ascii = [](int k) { return QStringLiteral("[S%1] line %1 of plain words, ").arg(k).repeated(3); };
        const QString apostrophe = QString::fromUtf8("it\u2019s");
        const QString latin = QString::fromUtf8("caf\u00e9 cr\u00e8me ").repeated(8);
        const QString cyrillic = QString::fromUtf8("\u043a\u043e\u0442 \u0438 \u043f\u0451\u0441 ").repeated(8);
        const QString astral = QString::fromUtf8("smile \U0001F600 ok ").repeated(6);

        QTest::newRow("ascii") << QStringList{ascii(1), ascii(2), ascii(3)} << true;
        QTest::newRow("latin-1") << QStringList{ascii(1), latin, ascii(2), latin} << true;
        QTest::newRow("all two bytes") << QStringList{cyrillic, cyrillic + apostrophe, cyrillic} << true;
        QTest::newRow("wide at the start") << QStringList{apostrophe + ascii(1), ascii(2), ascii(3), ascii(4)} << false;
        QTest::newRow("wide at the end") << QStringList{ascii(1), ascii(2), ascii(3), ascii(4) + apostrophe} << false;
        QTest::newRow("wide lines between narrow ones")
            << QStringList{ascii(1), ascii(2), cyrillic, cyrillic, ascii(3), latin, cyrillic, ascii(4)} << false;
        QTest::newRow("wide first letter after a block edge")
            << QStringList{ascii(1), ascii(2), apostrophe, ascii(3)} << false;
        QTest::newRow("surrogate pairs") << QStringList{ascii(1), astral, ascii(2), cyrillic, astral + ascii(3)}
                                         << false;
        QTest::newRow("empty lines") << QStringList{QString(), ascii(1),  QString(), QString(),
                                                    cyrillic,  QString(), ascii(2),  QString()}
                                     << false;
        QTest::newRow("crlf") << QStringList{ascii(1) + QLatin1Char('\r'), cyrillic + QLatin1Char('\r'),
                                             ascii(2) + QLatin1Char('\r'), QStringLiteral("\r")}
                              << false;
        // The six narrow characters are taken into the wide text around them instead of getting a
        // run of their own, so the result has a single width.
        QTest::newRow("short narrow line between wide ones")
            << QStringList{cyrillic, QStringLiteral("[A] ok"), cyrillic} << true;
        // One line holds both ASCII and Cyrillic and is not split: a run is made of whole lines,
        // and the line takes the width of its widest character.
        QTest::newRow("one line") << QStringList{ascii(1) + cyrillic} << true;
        QTest::newRow("nothing") << QStringList{} << true;

        // Enough lines of one script beyond Latin-1 for the text to keep a page of its
        // letters and store them a byte each.
        QStringList paged;
        for (int k = 0; k < 16; ++k) {
            paged << QStringLiteral("[S%1] ").arg(k) + cyrillic;
        }
        QTest::newRow("paged") << paged << false;
        // The lines are joined with U+2019 and not with a line feed, so this is a single long
        // line. The result must still not be of one width, unlike the short mixed line above.
        QTest::newRow("paged after a byte order mark")
            << QStringList{QChar(0xFEFF) + paged.join(QChar(0x2019))} << false;
        // The indexes refer to the list as it has grown so far, so moving one insertion changes
        // where the later ones fall.
        QStringList among = paged;
        among.insert(3, ascii(1));
        among.insert(6, latin);
        among.insert(9, QString::fromUtf8("кафе café"));  // short: joins the page
        among.insert(12, QString::fromUtf8("cafè"));      // short, not in the page
        among.insert(14, astral);
        among.insert(15, QStringLiteral("\r"));
        QTest::newRow("paged among other widths") << among << false;
        // More distinct letters than the page holds: the rarest stay at two bytes.
        QString han;
        for (char16_t c = 0x4E00; c < 0x4E00 + 200; ++c) {
            han += QChar(c);
        }
        QStringList crowded = paged;
        crowded.insert(8, han);
        // The first 30 of the 200 letters now occur twice and the other 170 once, which gives the
        // choice of letters for the page something to rank.
        crowded.insert(9, han.left(30));
        crowded << QString::fromUtf8("κατά ").repeated(20);
        QTest::newRow("more letters than the page holds") << crowded << false;
    }

    void joined_lines_read_as_their_text()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, single_width);
        const std::vector<QString> texts(lines.begin(), lines.end());
        std::vector<uint32_t> starts;
        const std::optional<CodePointText> joined = CodePointText::joined(texts, u'\n', starts);
        QVERIFY(joined.has_value());
        const CodePointText &text = *joined;
        const QString whole = lines.join(QLatin1Char('\n'));
        const QVector<uint> ucs4 = whole.toUcs4();
        const std::u32string expected(ucs4.begin(), ucs4.end());
        const size_t n = expected.size();

        QCOMPARE(text.single_width(), single_width);
        QCOMPARE(text.size(), n);
        for (size_t t = 0; t < texts.size(); ++t) {
            // The expected start is the length of the lines before, joined, plus one for the line
            // feed that ends them. If the first two lines are "ab" and "c", the second starts at 2
            // + 1 = 3. An empty first line still moves the second to 1.
            QCOMPARE(size_t(starts[t]),
                     code_point_length(QStringList(lines.mid(0, int(t))).join(QLatin1Char('\n'))) + (t > 0 ? 1 : 0));
        }
        for (size_t i = 0; i < n; ++i) {
            QCOMPARE(text[i], expected[i]);
        }
        QCOMPARE(text.to_qstring(), whole);
        QCOMPARE(text.to_utf32(), expected);
        QCOMPARE(text.to_utf8(), whole.toStdString());
        QVERIFY(text == CodePointText(whole));
        QVERIFY(CodePointText(whole) == text);
        // The loop goes up to n itself, where each accessor must return an empty text and not
        // fail. Counts that reach past the end are cut off there, as std::u32string::substr does.
        // A count of 90 is longer than an 84-character line, so it crosses from one line to
        // another.
        for (size_t pos = 0; pos <= n; pos += 1) {
            for (const size_t count : {size_t(0), size_t(1), size_t(7), size_t(90), npos}) {
                const std::u32string part = expected.substr(pos, count);
                QCOMPARE(text.to_utf32(pos, count), part);
                QCOMPARE(text.to_qstring(pos, count), qstring_from_code_points(part));
                QCOMPARE(text.substr(pos, count).to_utf32(), part);
                std::u32string walked;
                size_t next = pos;
                // visit_blocks takes an end, not a count. npos is passed on as it is because
                // adding pos to it would wrap round to a small number. A QCOMPARE that fails in
                // here leaves the lambda and not the slot, but the failure is still recorded.
                text.visit_blocks(pos, count == npos ? npos : pos + count, [&](const auto &units, size_t start) {
                    QCOMPARE(start, next);
                    next += units.size;
                    walked.append(units.begin(), units.end());
                });
                QCOMPARE(walked, part);
            }
        }

        // The runs cover the text in order, each ending after a line feed or at the end.
        size_t next = 0;
        text.visit_blocks([&](const auto &units, size_t start) {
            QCOMPARE(start, next);
            next += units.size;
            QVERIFY(units.size > 0);
            QVERIFY(next == n || expected[next - 1] == U'\n');
        });
        QCOMPARE(next, n);

        const std::u32string visited =
            text.visit([](const auto &units) { return std::u32string(units.begin(), units.end()); });
        QCOMPARE(visited, expected);
        // visit hands over the whole text in one piece, whatever runs it is stored in, and the
        // unit size of that piece must be what width() reports.
        QCOMPARE(text.visit([](const auto &units) { return int(sizeof(*units.data)); }), text.width());
        // An edit sees the whole text in one width and leaves the original as it was.
        const CodePointText masked = text.edited([](auto units) {
            for (size_t i = 0; i < units.size; ++i) {
                if (units[i] != U'\n') {
                    units.set(i, U'x');
                }
            }
        });
        QVERIFY(masked.single_width());
        for (size_t i = 0; i < n; ++i) {
            // Line feeds are kept by the edit above, so the masked text still has its lines in the
            // same places.
            QCOMPARE(masked[i], expected[i] == U'\n' ? U'\n' : U'x');
        }
        QCOMPARE(text.to_utf32(), expected);
        QCOMPARE(text.single_width_copy().to_utf32(), expected);
        QVERIFY(text.single_width_copy().single_width());
    }

    // Equal texts may be stored at different widths, in blocks or paged, and texts that
    // differ may differ anywhere: in the last code point, or only above a code point's low
    // byte. Each side is the lines in one form: "narrow" (the width its characters need),
    // "two bytes" or "four bytes" (an edited copy of a wider text keeps its width), or
    // "joined" (stored in blocks where its lines need different widths).
    void equality_across_storage_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QString>("a_form");
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<QString>("b_form");
        const QStringList forms{"narrow", "two bytes", "four bytes", "joined"};
        // Lengths around the 64 code points compared at a time.
        for (const int n : {1, 63, 64, 65, 128, 129, 1000}) {
            const QString text = QStringLiteral("[A] so we went, ").repeated(70).left(n);
            QString last = text;
            // No # occurs in the text, so this always makes a difference, and the length stays the
            // same. For a length of 1 it turns [ into #.
            last[n - 1] = QLatin1Char('#');
            for (int i = 0; i < forms.size(); ++i) {
                // Starting at i takes each pair of forms once, since the test itself compares in
                // both directions. Four forms give ten pairs, with two rows for each length.
                for (int j = i; j < forms.size(); ++j) {
                    const QByteArray name =
                        QStringLiteral("%1 against %2, %3 code points").arg(forms[i], forms[j]).arg(n).toUtf8();
                    QTest::newRow(name + ", equal") << QStringList{text} << forms[i] << QStringList{text} << forms[j];
                    QTest::newRow(name + ", the last differs")
                        << QStringList{text} << forms[i] << QStringList{last} << forms[j];
                }
            }
        }
        // A is 41 and U+0141 is 0141, so they have the low byte in common. U+0141 and U+10141 in
        // the next row have their low sixteen bits in common. A comparison that cut the wider side
        // down to the narrower would call them equal.
        QTest::newRow("a letter against one above its low byte, narrow against two bytes")
            << QStringList{"caf\u00E9 A"} << "narrow" << QStringList{"caf\u00E9 \u0141"} << "narrow";
        QTest::newRow("a letter against one above its low byte, two against four bytes")
            << QStringList{"\u0141 x"} << "four bytes" << QStringList{"\U00010141 x"} << "narrow";
        QTest::newRow("empty texts") << QStringList{} << "joined" << QStringList{QString()} << "narrow";
        QTest::newRow("empty against one character") << QStringList{} << "joined" << QStringList{"a"} << "narrow";

        // Lines of their own widths make a text of blocks; enough Cyrillic ones make it
        // keep a page of their letters, a byte each.
        const QString ascii = QStringLiteral("[S1] a line of plain words and more plain words, ").repeated(2);
        const QString cyrillic = QString::fromUtf8("[S2] кот и пёс, жили-были ").repeated(4);
        QStringList blocks{ascii, QString::fromUtf8("it\u2019s ") + ascii,        ascii,
                           ascii, QString::fromUtf8("smile \U0001F600 ") + ascii, ascii};
        QStringList paged;
        for (int k = 0; k < 24; ++k) {
            paged << (k % 4 == 0 ? ascii : cyrillic);
        }
        for (const auto &[label, lines] : {std::pair<const char *, QStringList>{"blocks", blocks}, {"paged", paged}}) {
            QStringList last = lines;
            last.last()[last.last().size() - 1] = QLatin1Char('#');
            QStringList within = lines;
            // Each of the two replacements acts on one of the lists and finds nothing in the
            // other. Both put one letter in place of another that needs the same width, so length
            // and layout offer no hint and the characters themselves have to be compared.
            within[1].replace(QString::fromUtf8("пёс"), QString::fromUtf8("пес"));
            within[1].replace(QString::fromUtf8("it\u2019s"), QString::fromUtf8("it\u02BCs"));
            QStringList beyond = lines;
            beyond[2] += QString::fromUtf8("\u4E00");
            const QByteArray name(label);
            QTest::newRow(name + " against the same lines") << lines << "joined" << lines << "joined";
            QTest::newRow(name + " against one text") << lines << "joined" << QStringList{lines.join('\n')} << "narrow";
            QTest::newRow(name + " against one text of four bytes")
                << lines << "joined" << QStringList{lines.join('\n')} << "four bytes";
            QTest::newRow(name + ", the last differs") << lines << "joined" << last << "joined";
            // The blocks contain U+1F600, which does not fit in two bytes, so that text is
            // compared at four. The paged lines stay below U+10000 and can be stored at two.
            QTest::newRow(name + ", the last differs, against one text")
                << lines << "joined" << QStringList{last.join('\n')} << (name == "paged" ? "two bytes" : "four bytes");
            QTest::newRow(name + ", a letter differs") << lines << "joined" << within << "joined";
            QTest::newRow(name + ", a letter differs, against one text")
                << lines << "joined" << QStringList{within.join('\n')} << "narrow";
            QTest::newRow(name + ", one letter more") << lines << "joined" << beyond << "joined";
        }
        // The same text of two pages: a long line of one letter beside a character above
        // U+FFFF counts towards the page in one split of the lines and not in the other.
        const QString zhe = QString::fromUtf8("[S3] ") + QString(QChar(0x0436)).repeated(300);
        QStringList counted = paged;
        counted.insert(2, zhe);
        counted.insert(3, QString::fromUtf8("\U0001F600"));
        QStringList uncounted = counted;
        const QString astral = uncounted.takeAt(3);
        // Two entries become one that contains the line feed itself. The lists then have 26 and 25
        // entries but join to the same text, so they must compare equal.
        uncounted[2] += QLatin1Char('\n') + astral;
        QTest::newRow("paged with two pages") << counted << "joined" << uncounted << "joined";
        QStringList other = uncounted;
        other.last().replace(QString::fromUtf8("ж"), QString::fromUtf8("з"));
        QTest::newRow("paged with two pages, a letter differs") << counted << "joined" << other << "joined";
    }

    void equality_across_storage()
    {
        QFETCH(QStringList, a);
        QFETCH(QString, a_form);
        QFETCH(QStringList, b);
        QFETCH(QString, b_form);
        // Builds the same characters in the storage that the row names. An empty text goes the
        // plain way whatever form is asked for, because there is no first character to exchange.
        const auto make = [](const QStringList &lines, const QString &form) {
            const QString whole = lines.join(QLatin1Char('\n'));
            if (form == QLatin1String("joined")) {
                std::vector<uint32_t> starts;
                return *CodePointText::joined(std::vector<QString>(lines.begin(), lines.end()), u'\n', starts);
            }
            std::u32string wide = u(whole);
            if (form == QLatin1String("narrow") || wide.empty()) {
                return CodePointText(whole);
            }
            const char32_t first = wide[0];
            const int width = form == QLatin1String("two bytes") ? 2 : 4;
            // A character that needs the wanted width stands in for the first one while the text
            // is built, and the edit then puts the first one back. The edited copy keeps its
            // width: "cat" is built as ’at at two bytes and is again "cat" after the edit, still
            // at two bytes.
            wide[0] = width == 2 ? U'\u2019' : U'\U0001F600';
            const CodePointText text = CodePointText(wide).edited([&](auto units) { units.set(0, first); });
            // If the width came out differently, as it would for two bytes with U+1F600 further
            // on, an empty text is returned. The checks on to_utf32 then fail, so a row cannot
            // pass in a form other than the one it names.
            return text.width() == width ? text : CodePointText();
        };
        const CodePointText one = make(a, a_form);
        const CodePointText other = make(b, b_form);
        const std::u32string expected_one = u(a.join(QLatin1Char('\n')));
        const std::u32string expected_other = u(b.join(QLatin1Char('\n')));
        QCOMPARE(one.to_utf32(), expected_one);
        QCOMPARE(other.to_utf32(), expected_other);
        const bool equal = expected_one == expected_other;
        QCOMPARE(one == other, equal);
        QCOMPARE(other == one, equal);
        QCOMPARE(one != other, !equal);
        QVERIFY(one == one);
        QVERIFY(other == CodePointText(other.to_qstring()));
    }

    // Texts stored in blocks are compared where they lie: comparing two large ones, equal
    // or not, leaves no copy of either behind.
    void comparing_texts_of_blocks_copies_neither()
    {
        std::vector<QString> lines;
        for (int k = 0; k < 20000; ++k) {
            // One line in a hundred has a character beyond Latin-1, 200 in all, spread over the
            // text so that narrow and wide runs alternate.
            lines.push_back(k % 100 == 50 ? QString::fromUtf8("[A] it\u2019s so")
                                          : QStringLiteral("[B] line %1 of words").arg(k));
        }
        std::vector<uint32_t> starts;
        const CodePointText text = *CodePointText::joined(lines, u'\n', starts);
        const CodePointText same = *CodePointText::joined(lines, u'\n', starts);
        // One character is added at the end and one taken from the front, so the length stays the
        // same and cannot settle the comparison. The lines are changed after text and same have
        // been built from them.
        lines.back() += QLatin1Char('!');
        lines.front().chop(1);
        const CodePointText other = *CodePointText::joined(lines, u'\n', starts);
        QVERIFY(!text.single_width());
        // At this size even a copy of one byte per character would take over 400000 bytes, far
        // more than the 65536 allowed below.
        QVERIFY(text.size() > 400000);
        // Heap in use, large blocks mapped apart included.
        const auto in_use = [] {
            // mallinfo2 counts blocks that malloc mapped separately in hblkhd and not in uordblks,
            // and a large copy could be one of those. The sum is needed to see it.
            const struct mallinfo2 heap = mallinfo2();
            return heap.uordblks + heap.hblkhd;
        };
        const size_t before = in_use();
        QVERIFY(text == same);
        QVERIFY(!(text == other));
        const size_t after = in_use();
        // The allowance is added to before because the values are unsigned, and a difference would
        // wrap if the heap had shrunk.
        QVERIFY2(after < before + 65536, qPrintable(QStringLiteral("%1 bytes more").arg(after - before)));
    }

    // A stray wide character widens the lines around it, not the whole text.
    void a_stray_wide_character_costs_its_block()
    {
        std::vector<QString> lines;
        for (int k = 0; k < 400; ++k) {
            lines.push_back(k == 200 ? QString::fromUtf8("[A] it\u2019s")
                                     : QStringLiteral("[B] line %1 of words").arg(k));
        }
        std::vector<uint32_t> starts;
        const CodePointText text = *CodePointText::joined(lines, u'\n', starts);
        QCOMPARE(text.width(), 2);
        // size() is what the text would take at one byte per character, and 256 bytes are left for
        // the wide run and the bookkeeping. Two bytes per character throughout would need twice
        // size() and fail.
        QVERIFY2(text.memory_bytes() < text.size() + 256, qPrintable(QString::number(text.memory_bytes())));
        QCOMPARE(text[starts[200] + 6], char32_t(0x2019));
        QCOMPARE(text.to_qstring(starts[199], starts[202] - starts[199]),
                 QStringList({lines[199], lines[200], lines[201], QString()}).join(QLatin1Char('\n')));
    }

    // Lines of Cyrillic, Greek, Polish or Turkish take a byte per character, as Latin-1
    // ones do, with a page of the letters the text uses.
    void a_script_beyond_latin1_takes_a_byte_per_character_data()
    {
        QTest::addColumn<QString>("words");
        QTest::newRow("cyrillic") << QString::fromUtf8("кот и пёс, Женя");
        QTest::newRow("greek") << QString::fromUtf8("κατά το ή ώ");
        QTest::newRow("polish") << QString::fromUtf8("łódź ść że ęd ą Ł");
        QTest::newRow("turkish") << QString::fromUtf8("şeğı çi mü ön Ç");
        QTest::newRow("english with typed apostrophes") << QString::fromUtf8("it’s we’re they’ll");
    }

    void a_script_beyond_latin1_takes_a_byte_per_character()
    {
        QFETCH(QString, words);
        std::vector<QString> lines;
        for (int k = 0; k < 400; ++k) {
            // Every fifth line is plain ASCII, so the lines that need the page lie among lines
            // that do not.
            lines.push_back(k % 5 == 0 ? QStringLiteral("[A] uh mhm") : QStringLiteral("[B] %1 %2").arg(words).arg(k));
        }
        std::vector<uint32_t> starts;
        const CodePointText text = *CodePointText::joined(lines, u'\n', starts);
        // width() tells what the characters need, not how they are stored. It is 2 here although
        // the next check allows about one byte per character, with 512 bytes for the page and the
        // bookkeeping.
        QCOMPARE(text.width(), 2);
        QVERIFY2(text.memory_bytes() < text.size() + 512, qPrintable(QString::number(text.memory_bytes())));
        const QString whole = QStringList(lines.begin(), lines.end()).join(QLatin1Char('\n'));
        QCOMPARE(text.to_qstring(), whole);
        QCOMPARE(text.to_qstring(starts[201], starts[202] - starts[201] - 1), lines[201]);
        const QVector<uint> ucs4 = whole.toUcs4();
        for (int i = 0; i < ucs4.size(); ++i) {
            QCOMPARE(text[size_t(i)], char32_t(ucs4[i]));
        }
    }

    void utf16_positions()
    {
        const QString text = QString::fromUtf8("\U0001F600a\U0001F601b");
        const Utf16PositionMap map(text);
        QCOMPARE(code_point_length(text), size_t(4));
        // The first emoji takes units 0 and 1, a is at 2, the second emoji takes 3 and 4, and b is
        // at 5. The last entry, 6, is the end of the text: position 4, one past the last code
        // point, is valid and is checked in both directions.
        const int expected[] = {0, 2, 3, 5, 6};
        for (size_t cp = 0; cp <= 4; ++cp) {
            QCOMPARE(map.utf16_position(cp), expected[cp]);
            QCOMPARE(map.code_point_offset(expected[cp]), cp);
        }
        // A position in the middle of a pair belongs to the character it falls in, so the offset
        // goes down to 0 and not up to 1.
        QCOMPARE(map.code_point_offset(1), size_t(0));  // inside the first pair
        QCOMPARE(utf16_position(QStringLiteral("abc"), 2), 2);
    }
};

// Gives the test a main with a QCoreApplication, so it needs no display. The .moc include after it
// is required because a class with Q_OBJECT is defined in a .cpp file, and its generated code has
// to be compiled where the class can be seen.
QTEST_GUILESS_MAIN(UnicodeTextTest)
#include "test_unicode_text.moc"
