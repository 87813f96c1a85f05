// Word tokens and normalised words: the rules every count and search shares.

#include "analysis/text/text_tokens.h"

#include "support/test_support.h"

#include <QtTest>

#include <random>
#include <thread>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::q;
using veldran::test::u;

// Brings UTF-32 words into the type of the expected columns, keeping order and repeats, so a wrong
// split shows up as readable text in the failure message.
QStringList texts_of(const std::vector<std::u32string> &words)
{
    QStringList out;
    for (const std::u32string &w : words) {
        out << q(w);
    }
    return out;
}

// Runs one given pattern directly, with no choice between the compact and the mark-aware one,
// which lets the agreement test below compare the two.
QStringList scan(const WordPattern &pattern, const std::u32string &text)
{
    return texts_of(pattern.findall(std::u32string_view(text)));
}

// Writes spans as start-end pairs joined by spaces, for example 4-6 16-21, so offsets can be
// compared in one line. The iterator is taken by value and run to its end.
QString spans_of(TokenIterator it)
{
    QStringList out;
    for (const TokenMatch &m : it) {
        out << QStringLiteral("%1-%2").arg(m.start).arg(m.end);
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

// The slots go from splitting to counting. Token rows fix what a word is, then offsets, scan
// limits and the choice of pattern are checked, then normalisation with its memo, and last the
// statistics built on both. Random texts are used where two routes must give the same answer, with
// fixed seeds so that failures can be repeated.
class TextTokensTest : public QObject {
    Q_OBJECT
private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        // Each row has two answers because an apostrophe between letters is either a connector
        // inside a word or a separator. Where no such apostrophe occurs the two columns are equal.
        QTest::addColumn<QStringList>("kept");   // apostrophe forms kept
        QTest::addColumn<QStringList>("split");  // apostrophe forms separate words

        const QStringList none;
        auto row = [](const char *name, const QString &text, const QStringList &kept, const QStringList &split) {
            QTest::newRow(name) << text << kept << split;
        };
        row("empty", QString(), none, none);
        row("punctuation only", QStringLiteral("-- ... ' ,;"), none, none);
        // A connector counts only between two word characters. The first two full stops join
        // letters, the last has nothing after it and is dropped.
        row("final full stop dropped", QStringLiteral("U.S.A."), {"U.S.A"}, {"U.S.A"});
        row("leading apostrophe dropped", QStringLiteral("'tis"), {"tis"}, {"tis"});
        // Two connectors in a row never join, so the word breaks there, while the single hyphen in
        // n-roll still holds.
        row("double connector splits", QStringLiteral("rock--n-roll"), {"rock", "n-roll"}, {"rock", "n-roll"});
        row("apostrophe then connector", QStringLiteral("x'-y"), {"x", "y"}, {"x", "y"});
        row("underscore separates", QStringLiteral("hello_world"), {"hello", "world"}, {"hello", "world"});
        row("comma separates numbers", QStringLiteral("1,000"), {"1", "000"}, {"1", "000"});
        row("decimal number whole", QStringLiteral("3.14"), {"3.14"}, {"3.14"});
        row("hyphenated", QStringLiteral("e-mail"), {"e-mail"}, {"e-mail"});
        row("straight apostrophe", QStringLiteral("we're"), {"we're"}, {"we", "re"});
        row("right quote apostrophe", QString::fromUtf8("o’clock"), {QString::fromUtf8("o’clock")}, {"o", "clock"});
        row("left quote apostrophe", QString::fromUtf8("don‘t"), {QString::fromUtf8("don‘t")}, {"don", "t"});
        row("two apostrophes", QStringLiteral("can't've"), {"can't've"}, {"can", "t", "ve"});
        // U+02BC is a letter to Unicode, not punctuation. It stays in the word even when
        // apostrophe forms are split, and the next rows show that it can also start a word or be
        // one.
        row("modifier apostrophe is a letter", QString::fromUtf8("naʼvi"), {QString::fromUtf8("naʼvi")},
            {QString::fromUtf8("naʼvi")});
        row("lone modifier apostrophe", QString::fromUtf8("ʼ"), {QString::fromUtf8("ʼ")}, {QString::fromUtf8("ʼ")});
        row("leading modifier apostrophe", QString::fromUtf8("ʼtis"), {QString::fromUtf8("ʼtis")},
            {QString::fromUtf8("ʼtis")});
        row("trailing apostrophe", QStringLiteral("dogs'"), {"dogs"}, {"dogs"});
        row("quoted n", QStringLiteral("rock 'n' roll"), {"rock", "n", "roll"}, {"rock", "n", "roll"});
        row("two full stops", QStringLiteral("a..b"), {"a", "b"}, {"a", "b"});
        row("two apostrophes in a row", QStringLiteral("a''b"), {"a", "b"}, {"a", "b"});
        row("mixed connectors in a row", QStringLiteral("ab.-cd"), {"ab", "cd"}, {"ab", "cd"});
        row("surrounding hyphens", QStringLiteral("-x-"), {"x"}, {"x"});
        // Splitting affects the apostrophe alone. The hyphen goes on joining, which leaves
        // well-known whole and s as a word of its own.
        row("possessive of compound", QStringLiteral("well-known's"), {"well-known's"}, {"well-known", "s"});
        row("separators alternate", QStringLiteral("a.b'c-d'e"), {"a.b'c-d'e"}, {"a.b", "c-d", "e"});
        row("other dashes separate", QString::fromUtf8("a–b a:b"), {"a", "b", "a", "b"}, {"a", "b", "a", "b"});
        // Word characters are not limited to letters and decimal digits: a Roman numeral sign and
        // a superscript two are words too.
        row("scripts and numbers", QString::fromUtf8("日本語 ٣٤٥ Ⅻ ²"),
            {QString::fromUtf8("日本語"), QString::fromUtf8("٣٤٥"), QString::fromUtf8("Ⅻ"), QString::fromUtf8("²")},
            {QString::fromUtf8("日本語"), QString::fromUtf8("٣٤٥"), QString::fromUtf8("Ⅻ"), QString::fromUtf8("²")});
        row("letter above U+FFFF", QString::fromUtf8("x𝐀y-𝐁"), {QString::fromUtf8("x𝐀y-𝐁")},
            {QString::fromUtf8("x𝐀y-𝐁")});
        // A combining mark extends the character before it, so the decomposed form stays one word
        // of 5 code points and is not cut before the accent.
        row("decomposed accent joins", QString::fromUtf8("cafe\u0301 au"), {QString::fromUtf8("cafe\u0301"), "au"},
            {QString::fromUtf8("cafe\u0301"), "au"});
        row("two marks join", QString::fromUtf8("x\u0301\u0302y"), {QString::fromUtf8("x\u0301\u0302y")},
            {QString::fromUtf8("x\u0301\u0302y")});
        // The mark follows the hyphen, not a letter, so the hyphen has no word character right
        // after it and cannot join. The scan then skips the mark and finds b.
        row("mark after connector", QString::fromUtf8("a-\u0301b"), {"a", "b"}, {"a", "b"});
        row("mark after apostrophe", QString::fromUtf8("a'\u0301b"), {"a", "b"}, {"a", "b"});
        row("leading mark belongs to nothing", QString::fromUtf8("\u0301ab \u0301"), {"ab"}, {"ab"});
        row("mark above U+FFFF", QString::fromUtf8("a\U0001D167b"), {QString::fromUtf8("a\U0001D167b")},
            {QString::fromUtf8("a\U0001D167b")});
        // tokenize_words blanks codes and comments before it looks for words, so neither A nor
        // laughs is counted.
        row("speaker code and comment masked", QStringLiteral("[A] hi (laughs) there"), {"hi", "there"},
            {"hi", "there"});
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, split);
        const std::u32string text32 = u(text);
        // The overloads and both modes are spread over these calls, with kept as the default. The
        // counting functions must agree with the length of the lists, since they are separate
        // entry points.
        QCOMPARE(tokenize_words(text), kept);
        QCOMPARE(tokenize_words(text, false), split);
        QCOMPARE(texts_of(tokenize_words(std::u32string_view(text32))), kept);
        QCOMPARE(texts_of(tokenize_words(CodePointText(text), false)), split);
        QCOMPARE(count_words(text), static_cast<size_t>(kept.size()));
        QCOMPARE(count_words(CodePointText(text), false), static_cast<size_t>(split.size()));

        // The lazy sequence gives the same words, read from the text at each span.
        const CodePointText source(text);
        QStringList lazy;
        for (const TokenMatch &m : iter_word_tokens(source, true)) {
            lazy << m.qtext(source);
        }
        QCOMPARE(lazy, kept);
    }

    // Finding a token leaves the text as it is: the span covers all 5 code points, and only
    // normalisation composes e and the accent, giving 4.
    void decomposed_word_keeps_its_code_points()
    {
        const std::u32string text = U"cafe\u0301";
        auto it = iter_word_tokens(std::u32string_view(text));
        const auto m = it.next();
        QVERIFY(m.has_value());
        QCOMPARE(m->start, size_t(0));
        QCOMPARE(m->end, size_t(5));
        QVERIFY(!it.next().has_value());
        // The namespace has to be written out because this class has a slot called normalize_word,
        // which hides the free function inside its methods.
        QCOMPARE(q(text_processing::normalize_word(m->text(text))), QString::fromUtf8("café"));
        QCOMPARE(text_processing::normalize_word(m->text(text)).size(), size_t(4));
    }

    void masked_offsets()
    {
        const CodePointText text(QStringLiteral("[A] hi (laughs) there"));
        QCOMPARE(spans_of(iter_word_tokens(text)), QStringLiteral("4-6 16-21"));
        // The third argument turns masking off. The code A at 1-2 and the comment word at 8-14
        // then appear, while the other two spans stay where they were, because masking moves
        // nothing.
        QCOMPARE(spans_of(iter_word_tokens(text, true, false)), QStringLiteral("1-2 4-6 8-14 16-21"));
        // Texts come from the given text, which equals the masked one on every span.
        auto it = iter_word_tokens(text);
        it.next();
        QCOMPARE(it.next()->qtext(text), QStringLiteral("there"));
    }

    void offsets_are_code_points()
    {
        // An emoji and a letter above U+FFFF count one each, as do the marks.
        const CodePointText text(QString::fromUtf8("😀 hi 𝐀b (😀) x\u0301 [😀] end"));
        // The emoji is at 0, hi at 2-4, and the letter above U+FFFF with its b at 5-7. The x and
        // its mark take 12-14. Counting QString units would shift each span after the first emoji.
        QCOMPARE(spans_of(iter_word_tokens(text)), QStringLiteral("2-4 5-7 12-14 19-22"));
        const std::u32string text32 = text.to_utf32();
        QCOMPARE(spans_of(iter_word_tokens(std::u32string_view(text32))), QStringLiteral("2-4 5-7 12-14 19-22"));
    }

    void positions_bound_the_scan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("endpos");
        QTest::addColumn<QStringList>("expected");
        // The scan does not look back before its start position, so beginning at 2 yields llo as
        // if it were a whole word.
        QTest::newRow("start inside a word") << QStringLiteral("hello world") << 2 << -1 << QStringList{"llo", "world"};
        // The hyphen is inside the limit but the letter after it is not. A connector needs its
        // right-hand character within the limit too, so only a is returned.
        QTest::newRow("end after hyphen") << QStringLiteral("a-b") << 0 << 2 << QStringList{"a"};
        QTest::newRow("end inside atom") << QStringLiteral("a-bcd") << 0 << 4 << QStringList{"a-bc"};
        QTest::newRow("end after apostrophe") << QStringLiteral("we're") << 0 << 3 << QStringList{"we"};
        // A scan that begins on a connector does not know about the letter before it, and skips
        // ahead to b.
        QTest::newRow("start on a separator") << QStringLiteral("a-b") << 1 << -1 << QStringList{"b"};
        // Limits beyond the text are harmless: a large end is cut to the length, and a start past
        // the end, or an end before the start, gives no words.
        QTest::newRow("end past the text") << QStringLiteral("a b") << 0 << 99 << QStringList{"a", "b"};
        QTest::newRow("start past the end") << QStringLiteral("a b") << 5 << -1 << QStringList{};
        QTest::newRow("end before start") << QStringLiteral("abc") << 2 << 1 << QStringList{};
        // The mark at index 2 lies outside the limit, so it is left out although it belongs to the
        // b before it.
        QTest::newRow("mark just beyond the end") << QString::fromUtf8("ab\u0301c") << 0 << 2 << QStringList{"ab"};
    }
    void positions_bound_the_scan()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(int, endpos);
        QFETCH(QStringList, expected);
        // Negative means up to the end of the text, passed on as npos.
        const size_t end = endpos < 0 ? npos : static_cast<size_t>(endpos);
        const CodePointText source(text);
        const std::u32string text32 = source.to_utf32();
        QCOMPARE(texts_of(WORD_PATTERN.findall(source, static_cast<size_t>(pos), end)), expected);
        QCOMPARE(texts_of(WORD_PATTERN.findall(std::u32string_view(text32), static_cast<size_t>(pos), end)), expected);
        QStringList lazy;
        for (const TokenMatch &m : WORD_PATTERN.finditer(source, static_cast<size_t>(pos), end)) {
            lazy << m.qtext(source);
        }
        QCOMPARE(lazy, expected);
        // search must return the first word that findall returns, or nothing when that list is
        // empty.
        const auto first = WORD_PATTERN.search(source, static_cast<size_t>(pos), end);
        QCOMPARE(first.has_value(), !expected.isEmpty());
        if (first) {
            QCOMPARE(first->qtext(source), expected.first());
        }
    }

    void pattern_choice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mark_aware");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("ascii") << QStringLiteral("plain text") << false;
        // Accents that are part of a single code point are not combining marks, so the compact
        // pattern is enough for them.
        QTest::newRow("precomposed accents") << QString::fromUtf8("café naïve") << false;
        QTest::newRow("other scripts") << QString::fromUtf8("日本語 𝐀") << false;
        // One mark anywhere is enough to need the mark-aware pattern, even at the very end and
        // after a space, where it belongs to no word.
        QTest::newRow("one mark at the end") << QString::fromUtf8("plain text \u0301") << true;
        QTest::newRow("mark above U+FFFF") << QString::fromUtf8("a\U0001D167") << true;
        QTest::newRow("enclosing mark") << QString::fromUtf8("1\u20DD") << true;
    }
    void pattern_choice()
    {
        QFETCH(QString, text);
        QFETCH(bool, mark_aware);
        const CodePointText source(text);
        for (bool keep : {true, false}) {
            const AdaptiveWordPattern &adaptive = word_pattern(keep);
            // Addresses are compared, not contents: word_pattern must hand out the two shared
            // objects and not a copy.
            QCOMPARE(&adaptive, keep ? &WORD_PATTERN : &SPLIT_APOSTROPHE_WORD_PATTERN);
            const WordPattern &chosen = adaptive.pattern_for(source);
            QCOMPARE(chosen.mark_aware(), mark_aware);
            QCOMPARE(chosen.keep_apostrophe_forms(), keep);
            // Both forms of the text must lead to the same pattern object. The view is read from a
            // temporary string, which lives until the end of this statement.
            QCOMPARE(&adaptive.pattern_for(std::u32string_view(source.to_utf32())), &chosen);
        }
    }

    // The compact and the mark-aware pattern must agree wherever there is no mark, and
    // every entry point (widths 1, 2 and 4, views, lazy and visitor) must agree with
    // the others.
    void fast_and_mark_aware_agree()
    {
        // There is no combining mark in this set, because with one the two patterns may rightly
        // differ. It has connectors, several apostrophes, the letter U+02BC and characters of
        // different storage widths, so that narrow and wide texts both come up.
        const std::u32string alphabet =
            U"abZ19\u00e9\u00df\u65e5\U0001D400\u02BC'\u2019\u2018-._, \n\u00b2\U0001F600()[]";
        std::mt19937 random(20240611);
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        std::uniform_int_distribution<size_t> length(0, 40);
        for (int round = 0; round < 4000; ++round) {
            std::u32string text;
            const size_t n = length(random);
            for (size_t i = 0; i < n; ++i) {
                text.push_back(alphabet[pick(random)]);
            }
            const CodePointText source(text);
            for (bool keep : {true, false}) {
                const AdaptiveWordPattern &adaptive = word_pattern(keep);
                // The compact pattern's answer is the reference for this round, and the other
                // routes over the same text are measured against it.
                const QStringList fast = scan(adaptive.fast_pattern, text);
                QCOMPARE(scan(adaptive.mark_aware_pattern, text), fast);
                QCOMPARE(texts_of(adaptive.findall(source)), fast);
                QStringList visited;
                // A visitor that returns nothing is called for each word to the end of the text,
                // unlike one that returns a bool.
                adaptive.for_each(source, [&](const TokenMatch &m) { visited << m.qtext(source); });
                QCOMPARE(visited, fast);
                // tokenize_words also blanks codes and comments, and the alphabet has brackets, so
                // its list can be shorter than the reference. Its two forms are therefore compared
                // with each other.
                QCOMPARE(texts_of(tokenize_words(std::u32string_view(text), keep)),
                         texts_of(tokenize_words(source, keep)));
            }
        }
    }

    void normalize_word_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("preserve_case");
        QTest::addColumn<QString>("expected");
        // Folding may lengthen a word: one sharp s becomes two letters. Code that writes the
        // result must not count on the input length.
        QTest::newRow("sharp s folds") << QString::fromUtf8("Straße") << false << QStringLiteral("strasse");
        QTest::newRow("sharp s kept with case") << QString::fromUtf8("Straße") << true << QString::fromUtf8("Straße");
        QTest::newRow("dotted capital I") << QString::fromUtf8("İ") << false << QString::fromUtf8("i\u0307");
        QTest::newRow("right quote and case") << QString::fromUtf8("We’RE") << false << QStringLiteral("we're");
        QTest::newRow("right quote with case") << QString::fromUtf8("We’RE") << true << QStringLiteral("We'RE");
        QTest::newRow("left quote") << QString::fromUtf8("WE‘RE") << false << QStringLiteral("we're");
        QTest::newRow("modifier apostrophe") << QString::fromUtf8("ʼtis") << false << QStringLiteral("'tis");
        // Case folding looks at no context, so the last sigma becomes the ordinary small one, and
        // a final sigma in the input, as in a later row, folds to the same letter.
        QTest::newRow("greek, no final sigma") << QString::fromUtf8("ΣΊΣΥΦΟΣ") << false << QString::fromUtf8("σίσυφοσ");
        QTest::newRow("ligature") << QString::fromUtf8("ﬁ") << false << QStringLiteral("fi");
        QTest::newRow("decomposed composes") << QString::fromUtf8("Cafe\u0301") << false << QString::fromUtf8("café");
        // Composition comes before folding and is not repeated after it. This letter folds to j
        // and a caron, and the pair stays apart.
        QTest::newRow("fold not renormalised") << QString::fromUtf8("\u01F0") << false << QString::fromUtf8("j\u030C");
        QTest::newRow("ascii") << QStringLiteral("HeLLo-World's") << false << QStringLiteral("hello-world's");
        QTest::newRow("ascii with case") << QStringLiteral("HeLLo") << true << QStringLiteral("HeLLo");
        QTest::newRow("above U+FFFF") << QString::fromUtf8("\U00010400x") << false << QString::fromUtf8("\U00010428x");
        QTest::newRow("empty") << QString() << false << QString();
        // Composition also happens when case is preserved: the three jamo become one syllable.
        QTest::newRow("jamo compose") << QString::fromUtf8("\u1100\u1161\u11A8") << true << QString::fromUtf8("\uAC01");
        QTest::newRow("singleton decomposition") << QString::fromUtf8("\u212B") << false << QString::fromUtf8("å");
        QTest::newRow("final sigma folds") << QString::fromUtf8("ΛΌΓΟς") << false << QString::fromUtf8("λόγοσ");
        // Folding turns U+0149 into U+02BC and n, and only then does the apostrophe become a
        // straight one. Replacing apostrophes before folding would leave U+02BC in the result.
        QTest::newRow("fold yields modifier apostrophe")
            << QString::fromUtf8("\u0149") << false << QStringLiteral("'n");
        QTest::newRow("leading U+FEFF kept") << QString(QChar(0xFEFF)) + "Ab" << false << QString(QChar(0xFEFF)) + "ab";
        QTest::newRow("cyrillic with case") << QString::fromUtf8("Мир’s") << true << QString::fromUtf8("Мир's");
    }
    void normalize_word()
    {
        QFETCH(QString, word);
        QFETCH(bool, preserve_case);
        QFETCH(QString, expected);
        // Twice: the second answer comes from the memo and must not differ.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(text_processing::normalize_word(word, preserve_case), expected);
            QCOMPARE(q(text_processing::normalize_word(u(word), preserve_case)), expected);
        }
        // The buffer starts with old text, so an implementation that appended to it instead of
        // replacing its contents would fail here.
        std::u32string buffer = U"stale contents that must go";
        const CodePointText text(QStringLiteral("  ") + word);
        // The word sits behind two spaces, so the span starts at 2 and must be respected. Its end
        // comes from the CodePointText, because the QString length would be too large for
        // characters above U+FFFF. An empty word gives the empty span 2-2.
        normalize_token_into(text, TokenMatch{2, text.size()}, preserve_case, buffer);
        QCOMPARE(q(buffer), expected);
    }

    // Words of many scripts take shortcuts; each must give what the definition gives.
    void normalize_word_matches_definition()
    {
        // The pool gathers characters for which a shortcut could go wrong: letters that fold to
        // several, signs that compose to another letter, jamo, marks, Cherokee small letters that
        // fold to capitals, and U+0958, which composition leaves decomposed. Marks can follow any
        // of them, in any order.
        const std::u32string pool = U"aZ\u00e9\u00c9\u00df\u00b5\u0130\u0131\u03a3\u03c2\u0390\u1f88\u0416\u0436"
                                    U"\u212b\u212a\u1100\u1161\u11a8\uac00\u0301\u0327\u02bc\u2019\u2018'"
                                    U"\ufb01\u01f0\u1e9e\u13a0\uab70\u65e5\U00010400\U0001d400\u0958\u2126";
        std::mt19937 random(99);
        std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
        std::uniform_int_distribution<size_t> length(1, 6);
        for (int round = 0; round < 5000; ++round) {
            std::u32string word;
            const size_t n = length(random);
            for (size_t i = 0; i < n; ++i) {
                word.push_back(pool[pick(random)]);
            }
            for (bool preserve_case : {false, true}) {
                // These steps are the definition: compose, fold unless case is preserved, then
                // replace apostrophes. Their order matters, as composing after folding would join
                // pairs that must stay apart.
                std::u32string expected = unicode::nfc(word);
                if (!preserve_case) {
                    expected = unicode::casefold(expected);
                }
                // The replacement is one character for one, so the word is changed in place and
                // keeps its length.
                for (char32_t &c : expected) {
                    if (APOSTROPHE_CHARACTERS.find(c) != std::u32string_view::npos) {
                        c = U'\'';
                    }
                }
                QCOMPARE(q(text_processing::normalize_word(word, preserve_case)), q(expected));
            }
        }
    }

    void memo_is_bounded()
    {
        // The memo is shared by the whole process and holds words from earlier slots, so it is
        // emptied before entries are counted.
        clear_normalize_word_cache();
        // Words with a combining mark go through the memo.
        std::u32string word = U"xxxxx\u0301";
        // The first four letters are the digits of i in base 26, lowest first: 27 gives bbaax and
        // the mark. That allows 456,976 different words, so none repeats here, and the last 100
        // meet a full memo.
        for (char32_t i = 0; i < NORMALIZE_WORD_CACHE_SIZE + 100; ++i) {
            word[0] = U'a' + (i % 26);
            word[1] = U'a' + (i / 26 % 26);
            word[2] = U'a' + (i / 676 % 26);
            word[3] = U'a' + (i / 17576 % 26);
            text_processing::normalize_word(word, (i & 1) != 0);
        }
        // Equality shows both that the memo filled up and that it did not grow past its limit. The
        // next line checks that a word still comes out right once entries have been displaced.
        QCOMPARE(normalize_word_cache_entries(), NORMALIZE_WORD_CACHE_SIZE);
        QCOMPARE(q(text_processing::normalize_word(U"AAAAE\u0301")), QString::fromUtf8("aaaaé"));
    }

    void memo_is_safe_across_threads()
    {
        clear_normalize_word_cache();
        // More distinct words than the memo holds, so threads evict each other's entries.
        std::vector<std::u32string> words;
        std::vector<std::u32string> expected;
        for (char32_t i = 0; i < 70000; ++i) {
            // A combining mark sends every word through the memo.
            std::u32string w;
            std::u32string e;
            // The letters are base 26 digits with the lowest first, so different numbers give
            // different words, and 0 gives just the accented letter. The expected word is built
            // alongside in small letters, without calling the code under test.
            for (char32_t v = i; v > 0; v /= 26) {
                w.push_back(U'A' + v % 26);
                e.push_back(U'a' + v % 26);
            }
            w += U"E\u0301";
            e += U"\u00e9";
            words.push_back(w);
            expected.push_back(e);
        }
        // Workers only count their mismatches. A failing QCOMPARE would return from the lambda and
        // not from the test, so the comparison waits until the threads have ended.
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                std::u32string out;
                for (size_t k = 0; k < words.size(); ++k) {
                    // 7919 shares no factor with 70000, so each thread visits each word exactly
                    // once. The second term makes the threads start at different words, so they
                    // ask for different entries at the same time and push out one another's.
                    const size_t i = (k * 7919 + static_cast<size_t>(t) * 104729) % words.size();
                    // The out string is local to the thread and reused for each word, while words
                    // and expected are only read after the threads start.
                    normalize_word_into(words[i], false, out);
                    if (out != expected[i]) {
                        ++mismatches;
                    }
                }
            });
        }
        // Joining must come before the counter is read and before the vectors go out of scope,
        // since the lambdas hold references to them.
        for (std::thread &thread : threads) {
            thread.join();
        }
        QCOMPARE(mismatches.load(), 0);
        QVERIFY(normalize_word_cache_entries() <= NORMALIZE_WORD_CACHE_SIZE);
    }

    void word_statistics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("tokens");
        QTest::addColumn<int>("distinct");
        QTest::newRow("case folds") << QStringLiteral("The the THE cat") << true << 4 << 2;
        // All three apostrophe and case variants become the same normalised word, leaving the and
        // cat's as the distinct words.
        QTest::newRow("apostrophe forms equal") << QString::fromUtf8("The cat’s cat's CAT’S") << true << 4 << 2;
        // Each of the three forms now gives cat and s, so there are 1 + 3 × 2 = 7 tokens, and the
        // distinct words are the, cat and s.
        QTest::newRow("apostrophes split") << QString::fromUtf8("The cat’s cat's CAT’S") << false << 7 << 3;
        QTest::newRow("empty") << QString() << true << 0 << 0;
        // The code and the comment are blanked first, so only the two plain words count, and
        // folding makes them one.
        QTest::newRow("annotations not counted") << QStringLiteral("[HI] hi (HI) Hi") << true << 2 << 1;
        QTest::newRow("composed and decomposed") << QString::fromUtf8("café cafe\u0301 CAFÉ") << true << 3 << 1;
    }
    void word_statistics()
    {
        QFETCH(QString, text);
        QFETCH(bool, keep);
        QFETCH(int, tokens);
        QFETCH(int, distinct);
        // The first number of the pair is the token count, the second the distinct words.
        const auto expected = std::make_pair(static_cast<size_t>(tokens), static_cast<size_t>(distinct));
        QCOMPARE(text_processing::word_statistics(text, keep), expected);
        QCOMPARE(text_processing::word_statistics(std::u32string_view(u(text)), keep), expected);
    }

    // Long texts are counted in stretches between line breaks on several threads; each
    // repetition of the block adds one word of its own, so the merged distinct words show
    // whether any stretch was lost or counted twice.
    void word_statistics_of_long_texts_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("keep");
        QTest::newRow("plain lines") << QStringLiteral("[A] the cat sat\n[B] on the mat\n") << true;
        // Here a line break falls inside a comment. Text cut at such a break must still be treated
        // as comment on both sides, or on and left would be counted.
        QTest::newRow("comment over a line break")
            << QStringLiteral("[A] the cat (sat\non) the mat\n(left\nover) hat\n") << true;
        // The hyphen and the apostrophe before a line feed must not join the word on the next
        // line, whether or not the text is cut there.
        QTest::newRow("apostrophes and connectors at line ends")
            << QString::fromUtf8("[A] cat’s\n’tis hat-\nband o'\nclock\n") << false;
        // After a line feed the mark has no character to attach to. The word behind it is plain
        // cafe and differs from the accented one, so a block has 3 tokens and 2 distinct words.
        QTest::newRow("marks after line breaks") << QString::fromUtf8("cafe\u0301\n\u0301cafe\r\nCAFÉ\n") << true;
    }
    void word_statistics_of_long_texts()
    {
        QFETCH(QString, block);
        QFETCH(bool, keep);
        // The short block supplies the reference numbers. Its own counts are checked by no row
        // here, so these texts show only that a long text scales as the block does.
        const auto [block_tokens, block_distinct] = text_processing::word_statistics(block, keep);
        QString text;
        size_t repetitions = 0;
        // The text grows until it has at least 1,048,576 QString units, and the number of
        // repetitions follows from the block length.
        while (static_cast<size_t>(text.size()) < (size_t{1} << 20)) {
            QString own;
            // Writes the repetition number in base 26, highest digit first: 0 gives a, 25 gives z
            // and 26 gives ba. The break comes after the digit is added, so that 0 also yields a
            // letter.
            for (size_t rest = repetitions;; rest /= 26) {
                own.prepend(QChar(u'a' + static_cast<char16_t>(rest % 26)));
                if (rest < 26) {
                    break;
                }
            }
            // The prefix zz keeps these words apart from those of the blocks. Each block ends in a
            // line feed, so the added word cannot run into its last one.
            text += block + QStringLiteral("zz") + own + QLatin1Char('\n');
            ++repetitions;
        }
        // The plain block has 6 tokens and 5 distinct words, so 3 repetitions would give 3 × 7 =
        // 21 tokens and 5 + 3 = 8 distinct. A lost stretch lowers the totals, and one counted
        // twice raises the tokens.
        const auto expected = std::make_pair(repetitions * (block_tokens + 1), block_distinct + repetitions);
        QCOMPARE(text_processing::word_statistics(text, keep), expected);
    }

    void combining_marks_are_unicode_15()
    {
        const auto &ranges = combining_mark_ranges();
        QCOMPARE(ranges.size(), size_t(310));
        size_t count = 0;
        for (const auto &[first, last] : ranges) {
            // Both ends of a range belong to it, hence the added 1. The total must equal the size
            // of the character set checked below.
            count += last - first + 1;
        }
        QCOMPARE(count, size_t(2450));
        QCOMPARE(ranges.front().first, char32_t(0x300));
        QCOMPARE(ranges.back().second, char32_t(0xE01EF));

        QCOMPARE(COMBINING_MARK_CHARACTERS.size(), size_t(2450));
        QVERIFY(COMBINING_MARK_CHARACTERS.contains(0x0301));
        QVERIFY(COMBINING_MARK_CHARACTERS.contains(0x20DD));   // enclosing
        QVERIFY(COMBINING_MARK_CHARACTERS.contains(0xE01EF));  // last variation selector
        QVERIFY(!COMBINING_MARK_CHARACTERS.contains(0x02BC));  // a letter
        // The code point just after the last range, which catches an end that is treated one too
        // far.
        QVERIFY(!COMBINING_MARK_CHARACTERS.contains(0xE01F0));
    }

    void cancel_check()
    {
        // No event and an unset event both mean carry on. An exception from either call would end
        // this slot as a failure.
        _check_cancelled(nullptr);
        CancelEvent event;
        _check_cancelled(&event);
        event.set();
        try {
            _check_cancelled(&event);
            QFAIL("a set event must cancel");
        } catch (const TextProcessingCancelled &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString());
            // The type name is checked because the message is empty and says nothing about the
            // kind of error.
            QCOMPARE(QString::fromLatin1(error.type_name()), QStringLiteral("TextProcessingCancelled"));
        }
        event.clear();
        _check_cancelled(&event);
    }

    void lazy_sequence_can_stop_early()
    {
        // A visitor that answers false stops; an iterator left part-way keeps its place.
        const CodePointText text(QStringLiteral("one two three four"));
        QStringList seen;
        WORD_PATTERN.for_each(text, [&](const TokenMatch &m) {
            seen << m.qtext(text);
            // After the first word the size is 1 and the answer is true. After the second it is
            // false, and three is never visited.
            return seen.size() < 2;
        });
        // The extra parentheses keep the comma inside the braces from being read as a separator
        // between macro arguments.
        QCOMPARE(seen, (QStringList{"one", "two"}));
        auto it = iter_word_tokens(text);
        QCOMPARE(it.next()->qtext(text), QStringLiteral("one"));
        // A copy has a position of its own. Advancing the original to two does not move it, so it
        // returns two as well.
        auto copy = it;
        QCOMPARE(it.next()->qtext(text), QStringLiteral("two"));
        QCOMPARE(copy.next()->qtext(text), QStringLiteral("two"));
    }
};

// Builds a main function without a GUI application, so the test runs where there is no display.
// The moc file below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TextTokensTest)
#include "test_text_tokens.moc"
