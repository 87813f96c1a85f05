// The byte-exact names of word-index cache files, the type-ahead's matching rules and the
// scope popover's geometry: pure rules, checked on their own.

#include "analysis/index/word_index_cache_key.h"
#include "window/concordance/scope_popover_geometry.h"
#include "window/concordance/word_index_identity.h"
#include "window/word_list/word_list_typeahead.h"

#include "support/test_support.h"

#include <QRegularExpression>
#include <QtTest>

using veldran::analysis_index::CacheKey;
using veldran::analysis_index::word_list_baseline_key;
using veldran::test::q;
using veldran::test::u;
using namespace veldran::window;

using OptionalRows = std::vector<std::optional<QString>>;
// Lets these types be used as data columns, which Qt Test stores and fetches through the meta-type
// system.
Q_DECLARE_METATYPE(OptionalRows)
Q_DECLARE_METATYPE(CacheKey)

namespace {

// 64 hexadecimal digits in mixed case, so that lowering the case visibly changes it.
const QString UPPER_HASH = QStringLiteral("ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789");
// 63 zeros and an f: a valid 64-digit hash that is already in lower case, and easy to cut or
// extend into invalid ones.
const QString F_HASH = QString(63, QLatin1Char('0')) + QLatin1Char('f');

// The first hash has spaces and a tab around it, and the second name holds a tab, quotes, a
// backslash and a control character. Trimming, case and JSON escaping are thus all exercised by
// one corpus.
std::vector<CorpusIdentityFile> fixture_files()
{
    return {{QStringLiteral("café.txt"), QStringLiteral("  ") + UPPER_HASH + QStringLiteral("\t")},
            {QStringLiteral("tab\tname \"q\"\\\u0001.txt"), F_HASH}};
}

// INT and int, and STRASSE and Straße, become equal after case folding, which shows whether
// duplicates survive.
QStringList fixture_speakers()
{
    // U+FF5E sorts before U+1D49C by code point, after it by UTF-16 unit.
    return {QStringLiteral("Zoë"),    QStringLiteral("INT"),     QStringLiteral("int"),   q(U"\U0001D49C"),
            QStringLiteral("\uFF5E"), QStringLiteral("STRASSE"), QStringLiteral("Straße")};
}

}  // namespace

// Each rule is called as a plain function with its inputs in a data table, so a failing row names
// the exact case. The tests share only the constant fixtures above and can run in any order.
class TestWordSearchRules : public QObject {
    Q_OBJECT

private slots:
    void identity_text_of_a_fixture();
    void signature_changes_data();
    void signature_changes();
    void invalid_hashes_give_no_signature_data();
    void invalid_hashes_give_no_signature();
    void cache_file_names_data();
    void cache_file_names();

    void folding_data();
    void folding();
    void edit_distance_data();
    void edit_distance();
    void printable_keys_data();
    void printable_keys();
    void match_row_data();
    void match_row();

    void popover_size_data();
    void popover_size();
    void popover_position_data();
    void popover_position();
};

void TestWordSearchRules::identity_text_of_a_fixture()
{
    const std::optional<QByteArray> text = corpus_identity_text(fixture_files(), fixture_speakers(), 7);
    QVERIFY(text);
    // Files keep their given order, while speakers are case-folded and then sorted. Both "int" and
    // both "strasse" entries stay, so duplicates count. "zoë" keeps its accent, unlike in the
    // type-ahead folding below.
    const QByteArray expected =
        QStringLiteral(
            "{\"files\":[[\"café.txt\",\"abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789\"],"
            "[\"tab\\tname \\\"q\\\"\\\\\\u0001.txt\",\"")
            .toUtf8() +
        F_HASH.toUtf8() +
        QStringLiteral("\"]],\"speakers\":[\"int\",\"int\",\"strasse\",\"strasse\",\"zoë\",\"\uFF5E\",\"").toUtf8() +
        q(U"\U0001D49C").toUtf8() + QByteArray("\"],\"rows\":7}");
    // Compares bytes, so key order, the absence of spaces and the raw UTF-8 letters are all part
    // of the rule. A change in any of them changes the text that identifies a corpus.
    QCOMPARE(*text, expected);
    // The digest as a stored cache file knows it.
    QCOMPARE(
        corpus_signature(fixture_files(), fixture_speakers(), 7),
        std::optional<QString>(QStringLiteral("f5879794d8d4cba38c4cc538c9304c43b0a85606e4cf38d8b6402c7553960da8")));
}

void TestWordSearchRules::signature_changes_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("hashes");
    QTest::addColumn<QStringList>("speakers");
    QTest::addColumn<bool>("same");

    const QString lower = UPPER_HASH.toLower();
    // Padding and letter case of a hash are normalised away, so the same content gives the same
    // signature.
    QTest::newRow("upper-case, padded hash")
        << QStringList{"a.txt", "b.txt"} << QStringList{" " + UPPER_HASH + " ", F_HASH} << QStringList{"INT"} << true;
    QTest::newRow("speakers in another order and case")
        << QStringList{"a.txt", "b.txt"} << QStringList{lower, F_HASH} << QStringList{"int"} << true;
    // Unlike speakers, files are not sorted: the same two files in another order are another
    // corpus.
    QTest::newRow("rows of the text list reordered")
        << QStringList{"b.txt", "a.txt"} << QStringList{F_HASH, lower} << QStringList{"INT"} << false;
    QTest::newRow("another content hash")
        << QStringList{"a.txt", "b.txt"} << QStringList{lower, lower} << QStringList{"INT"} << false;
    QTest::newRow("a speaker more") << QStringList{"a.txt", "b.txt"} << QStringList{lower, F_HASH}
                                    << QStringList{"INT", "IR"} << false;
}

void TestWordSearchRules::signature_changes()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, hashes);
    QFETCH(QStringList, speakers);
    QFETCH(bool, same);

    // The reference corpus. Each row is compared with it under the same row count of 10, so only
    // names, hashes or speakers can make the difference.
    const std::vector<CorpusIdentityFile> base{{"a.txt", UPPER_HASH.toLower()}, {"b.txt", F_HASH}};
    std::vector<CorpusIdentityFile> files;
    for (int i = 0; i < names.size(); ++i) {
        files.push_back({names[i], hashes[i]});
    }
    const std::optional<QString> reference = corpus_signature(base, {"INT"}, 10);
    const std::optional<QString> signature = corpus_signature(files, speakers, 10);
    // Both must exist before they are dereferenced below. Two missing signatures would otherwise
    // compare as equal.
    QVERIFY(reference && signature);
    QCOMPARE(*signature == *reference, same);
    // Holds for the differing rows too: the signature is 64 characters long whatever the input.
    QCOMPARE(signature->size(), 64);
}

void TestWordSearchRules::invalid_hashes_give_no_signature_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<qint64>("rows");

    // Both hashes are valid here, so the row count of 0 alone has to prevent a signature.
    QTest::newRow("empty corpus") << F_HASH << qint64(0);
    QTest::newRow("missing hash") << QString() << qint64(3);
    QTest::newRow("63 digits") << F_HASH.left(63) << qint64(3);
    QTest::newRow("65 digits") << F_HASH + "0" << qint64(3);
    // Still 64 characters, so a length check alone would let it through.
    QTest::newRow("not hexadecimal") << F_HASH.left(63) + "g" << qint64(3);
    // 31 + 1 + 32 gives 64 characters again. Spaces are trimmed at the ends only, so one in the
    // middle makes the hash invalid.
    QTest::newRow("a space inside") << F_HASH.left(31) + " " + F_HASH.left(32) << qint64(3);
}

void TestWordSearchRules::invalid_hashes_give_no_signature()
{
    QFETCH(QString, hash);
    QFETCH(qint64, rows);
    // The first file is good in every row: one invalid hash is enough to refuse the whole corpus.
    QVERIFY(!corpus_signature({{"good.txt", F_HASH}, {"bad.txt", hash}}, {"INT"}, rows));
}

void TestWordSearchRules::cache_file_names_data()
{
    QTest::addColumn<CacheKey>("key");
    QTest::addColumn<QByteArray>("policy");
    QTest::addColumn<QString>("digest");

    QTest::newRow("default rules") << word_list_baseline_key(0, false, false, true, true, true, 1)
                                   << QByteArray("[false,false,true,true,true,1]") << "825be8a6e780f0eb";
    // Revision 41 gives the same policy text and digest as revision 0 above, so a new revision
    // leads to the same file name.
    QTest::newRow("the revision is left out") << word_list_baseline_key(41, false, false, true, true, true, 1)
                                              << QByteArray("[false,false,true,true,true,1]") << "825be8a6e780f0eb";
    QTest::newRow("every flag on, trigrams") << word_list_baseline_key(2, true, true, true, true, true, 3)
                                             << QByteArray("[true,true,true,true,true,3]") << "fa6fd71da457052f";
    // A key without parts is still valid: it gives an empty list and a digest of its own.
    QTest::newRow("empty key") << CacheKey() << QByteArray("[]") << "4f53cda18c2baa0c";
}

void TestWordSearchRules::cache_file_names()
{
    QFETCH(CacheKey, key);
    QFETCH(QByteArray, policy);
    QFETCH(QString, digest);

    QCOMPARE(word_index_policy_text(key), policy);
    const QString project = QStringLiteral("0123456789abcdef0123");
    const QString name = word_index_cache_file_name(project, key);
    QCOMPARE(name, "word-" + project + "-" + digest + ".sqlite3");
    // 5 for "word-", 20 for the project, 1 for the hyphen, 16 for the digest and 8 for ".sqlite3"
    // make 50.
    QCOMPARE(name.size(), 50);
    QVERIFY(QRegularExpression("^word-[0-9a-f]{20}-[0-9a-f]{16}\\.sqlite3$").match(name).hasMatch());
}

void TestWordSearchRules::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("accents go") << "Café"
                                << "cafe";
    // The accent is a separate character here, yet the result equals that of the precomposed
    // "Café" above.
    QTest::newRow("combining mark typed apart") << "cafe\u0301"
                                                << "cafe";
    // Full folding turns ß into "ss", so the text grows from 6 to 7 characters. Positions in the
    // folded text therefore need not match those in the original.
    QTest::newRow("full case folding") << "STRAßE"
                                       << "strasse";
    QTest::newRow("ligature") << "\uFB01ne"
                              << "fine";
    QTest::newRow("full-width letters") << "\uFF21\uFF22\uFF23"
                                        << "abc";
    QTest::newRow("superscript digit") << "m\u00B2"
                                       << "m2";
    // One code point stored as two UTF-16 units. Folding the units one by one would miss the
    // letter.
    QTest::newRow("beyond the BMP kept whole") << q(U"\U0001D49C") << "a";
    // Text can fold to nothing, a case that the row matching below has to handle.
    QTest::newRow("only a mark") << "\u0301"
                                 << "";
}

void TestWordSearchRules::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(q(normalized_word_list_typeahead_text(text)), folded);
}

void TestWordSearchRules::edit_distance_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("distance");

    QTest::newRow("equal") << "same"
                           << "same" << 0;
    QTest::newRow("empty and three") << ""
                                     << "abc" << 3;
    QTest::newRow("three and empty") << "abc"
                                     << "" << 3;
    QTest::newRow("kitten, sitting") << "kitten"
                                     << "sitting" << 3;
    // The same pair as above in the other order: the distance must be symmetric.
    QTest::newRow("sitting, kitten") << "sitting"
                                     << "kitten" << 3;
    // Counted by code point this is one replacement. Counted in UTF-16 units it would be 2, a
    // replacement and a deletion.
    QTest::newRow("a character beyond the BMP is one") << q(U"\U0001D49Cb") << "ab" << 1;
}

void TestWordSearchRules::edit_distance()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, distance);
    // The distance works on the text as given and does no folding itself, so the strings are only
    // converted.
    QCOMPARE(word_list_typeahead_edit_distance(u(first), u(second)), distance);
}

void TestWordSearchRules::printable_keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printable");

    QTest::newRow("letter") << "a" << true;
    QTest::newRow("space") << " " << true;
    QTest::newRow("accented") << "é" << true;
    // Takes two UTF-16 units, so the test must look at whole characters and not at single
    // surrogates.
    QTest::newRow("emoji") << q(U"\U0001F600") << true;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("return") << "\r" << false;
    QTest::newRow("delete") << "\u007F" << false;
    // Only the ordinary space counts as typed text here; this one and the zero-width space do not.
    QTest::newRow("no-break space") << "\u00A0" << false;
    QTest::newRow("zero-width space") << "\u200B" << false;
    QTest::newRow("private use") << "\uE000" << false;
    // One unprintable character is enough to reject the whole text.
    QTest::newRow("a letter and a control") << "a\u0001" << false;
}

void TestWordSearchRules::printable_keys()
{
    QFETCH(QString, text);
    QFETCH(bool, printable);
    QCOMPARE(is_typeahead_printable(text), printable);
}

void TestWordSearchRules::match_row_data()
{
    QTest::addColumn<OptionalRows>("rows");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");

    // A row without a value stands for a hidden one. It keeps its place, so the returned index
    // still refers to the full list.
    const std::nullopt_t hidden = std::nullopt;
    // "ab" at row 0 already starts with "a", but the exact "a" at row 2 wins.
    QTest::newRow("exact beats an earlier prefix") << OptionalRows{"ab", "abc", "a"} << "a" << 2;
    QTest::newRow("first prefix") << OptionalRows{"xa", "able", "about"} << "ab" << 1;
    // After folding, "cafés" only starts with "cafe" while "café" equals it, so the later row
    // wins.
    QTest::newRow("accent typed without it") << OptionalRows{"cafés", "café"} << "cafe" << 1;
    QTest::newRow("other case") << OptionalRows{"zebra", "Apple"} << "aPPLE" << 1;
    QTest::newRow("ligature in the entry") << OptionalRows{"fin", "\uFB01ne"} << "fine" << 1;
    QTest::newRow("full-width entry") << OptionalRows{"abd", "\uFF41\uFF42\uFF43"} << "abc" << 1;
    QTest::newRow("hidden rows are skipped") << OptionalRows{hidden, "apricot"} << "ap" << 1;
    QTest::newRow("every row hidden") << OptionalRows{hidden, hidden} << "a" << -1;
    // The mark folds to an empty text, which would be a prefix of every row. No match is reported
    // instead.
    QTest::newRow("nothing typed that folds") << OptionalRows{"a"} << "\u0301" << -1;
    // With no exact or prefix match, the longer common beginning decides: "abzzzz" shares 2
    // characters and wins at distance 4, although "xbcd" is only 1 edit away.
    QTest::newRow("longer common beginning first") << OptionalRows{"xbcd", "abzzzz"} << "abcd" << 1;
    // Both share "ab", so the distance decides: 4 for "abxxxx" against 1 for "abxd".
    QTest::newRow("then the smaller distance") << OptionalRows{"abxxxx", "abxd"} << "abcd" << 1;
    // Both share "ab" and are 2 edits away, so the length decides: "abxy" has 4 characters like
    // the typed text, "abxde" has 5.
    QTest::newRow("then the nearer length") << OptionalRows{"abxde", "abxy"} << "abcd" << 1;
    // Equal in beginning, distance and length, so the earlier row stays.
    QTest::newRow("then the first row") << OptionalRows{"abxy", "abyx"} << "abcd" << 0;
    QTest::newRow("several words") << OptionalRows{"you", "you know"} << "you k" << 1;
}

void TestWordSearchRules::match_row()
{
    QFETCH(OptionalRows, rows);
    QFETCH(QString, typed);
    QFETCH(int, row);
    QCOMPARE(word_list_typeahead_match_row(typed, rows), row);
}

void TestWordSearchRules::popover_size_data()
{
    QTest::addColumn<int>("font_height");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("widest");
    QTest::addColumn<int>("row_height");
    QTest::addColumn<int>("list_height");
    QTest::addColumn<QSize>("popover");

    // 3 rows of 22 plus 2 make the list 68 high, and 16 more make the popover 84. The narrow text
    // leaves the width at its lower limit of 300.
    QTest::newRow("small font, few narrow items") << 14 << 3 << 100 << 22 << 68 << QSize(300, 84);
    // The height stops growing at 8 rows: 8 * 26 + 2 = 210, although there are 12 items. The width
    // stops at 520.
    QTest::newRow("large font, many wide items") << 20 << 12 << 600 << 26 << 210 << QSize(520, 226);
    // The width follows the text here: 400 + 44 = 444. Exactly 8 items still fit without a cut: 8
    // * 22 + 2 = 178.
    QTest::newRow("between the width limits") << 14 << 8 << 400 << 22 << 178 << QSize(444, 194);
}

void TestWordSearchRules::popover_size()
{
    QFETCH(int, font_height);
    QFETCH(int, items);
    QFETCH(int, widest);
    QFETCH(int, row_height);
    QFETCH(int, list_height);
    QFETCH(QSize, popover);

    const ScopePopoverSize size = scope_popover_size(font_height, items, widest);
    QCOMPARE(size.row_height, row_height);
    QCOMPARE(size.list_height, list_height);
    QCOMPARE(size.popover, popover);
}

void TestWordSearchRules::popover_position_data()
{
    QTest::addColumn<QRect>("button");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("position");

    const QRect screen(0, 0, 1000, 800);
    // Left edges line up, and the top is 4 below the button: 200 + 20 + 4 = 224.
    QTest::newRow("below the button") << QRect(100, 200, 120, 20) << screen << QPoint(100, 224);
    // Below, the popover would reach 724 + 84 = 808, past the screen's 800. It goes above with the
    // same gap: 700 - 84 - 4 = 612.
    QTest::newRow("above near the bottom") << QRect(100, 700, 120, 20) << screen << QPoint(100, 612);
    // QRect::right() is 999 for this screen, one less than its width, so the left edge lands on
    // 999 - 300 = 699.
    QTest::newRow("shifted left at the right edge") << QRect(950, 200, 40, 20) << screen << QPoint(699, 224);
    QTest::newRow("second screen to the right")
        << QRect(1010, 100, 40, 20) << QRect(1000, 0, 800, 600) << QPoint(1010, 124);
    // The button starts at 990, left of this screen, so the popover is moved to the screen's left
    // edge at 1000.
    QTest::newRow("never left of the screen")
        << QRect(990, 100, 40, 20) << QRect(1000, 0, 800, 600) << QPoint(1000, 124);
    // 300 does not fit into 250, and the right edge wins: 1249 - 300 = 949, left of the area's
    // start at 1000.
    QTest::newRow("wider than the area starts left of it")
        << QRect(1010, 100, 40, 20) << QRect(1000, 0, 250, 600) << QPoint(949, 124);
    // 715 + 84 = 799 equals QRect::bottom() of the screen. Reaching that line still counts as
    // fitting, so the popover flips only beyond it.
    QTest::newRow("level with the bottom stays below") << QRect(100, 691, 120, 20) << screen << QPoint(100, 715);
}

void TestWordSearchRules::popover_position()
{
    QFETCH(QRect, button);
    QFETCH(QRect, available);
    QFETCH(QPoint, position);
    // The size is the smallest one from the table above, fixed so that the rows vary only the
    // button and the screen area.
    QCOMPARE(scope_popover_position(QSize(300, 84), button, available), position);
}

// Creates no application object, so the rules tested here must not need widgets or an event loop.
QTEST_APPLESS_MAIN(TestWordSearchRules)
#include "test_word_search_rules.moc"
