// Recurring word sequences: turns, sentences, counting, ordering, publishing and
// cancellation of a run.

#include "analysis/sequences/blanked_text.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/sequences/speaker_statistics.h"
#include "analysis/text/text_masking.h"

#include "sequence_test_support.h"

#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using namespace veldran;
using namespace veldran::sequence_analysis;
using veldran::test::RecordingSequenceRun;

namespace {

// The choices a test makes for a run. The defaults count word pairs over all files and speakers
// and hide nothing, so a test sets just what it is about.
struct RunSettings {
    int n = 2;
    // An empty list means no restriction to particular files.
    QStringList files;
    // Unset means no speaker selection. That is not the same as a list holding an empty string,
    // which selects the words before the first speaker code.
    std::optional<QStringList> speakers;
    bool keep_apostrophe_forms = false;
    int64_t minimum_frequency = 1;
    QString filter;
    QString mode = SEQUENCE_FILTER_CONTAINS;
};

// Copies the settings into the run's own fields. It has to come before process_sequences, which
// takes no arguments and reads its scope from the run.
void configure(RecordingSequenceRun &run, const QStringList &rows, const RunSettings &settings)
{
    // Each row is written as a file name, a bar and the text. Rows with the same file name belong
    // to one file.
    run.org_df = test::corpus_from_rows(rows);
    run.ngram_size = settings.n;
    run.file_names_to_search = settings.files;
    run.speaker_names_to_search = speaker_statistics::normalize_speaker_scope_names(settings.speakers);
    run.keep_apostrophe_forms = settings.keep_apostrophe_forms;
    run.sequence_minimum_frequency = settings.minimum_frequency;
    run.sequence_filter_mode = settings.mode;
    // The filter is stored in its normalised form, made with the same mode and apostrophe setting
    // as the run, because the published sequences are compared with that form.
    run.sequence_word_filter =
        normalized_sequence_filter(settings.filter, settings.mode, settings.keep_apostrophe_forms);
}

// Runs the analysis from start to end and returns its rows as text, each as the sequence, a colon
// and its frequency, joined by semicolons.
QString scan(const QStringList &rows, const RunSettings &settings)
{
    RecordingSequenceRun run;
    configure(run, rows, settings);
    run.process_sequences();
    // A run that published an empty result gives an empty string, so a run that published nothing
    // needs a text of its own to be told apart.
    if (!run.published()) {
        return QStringLiteral("<nothing published>");
    }
    return run.described_rows();
}

RunSettings with_n(int n)
{
    RunSettings settings;
    settings.n = n;
    return settings;
}

// A count table over the given words, keyed by word ids in the words' own order (not
// code-point order), so ordering has to go through the ranks.
SequenceCountTable word_table(const std::vector<std::u32string> &words, int width,
                              const std::vector<std::pair<std::vector<uint32_t>, int64_t>> &entries)
{
    SequenceCountTable table;
    table.width = width;
    table.vocabulary = std::make_shared<const std::vector<std::u32string>>(words);
    // Will list the word ids in code-point order of their words. Comparing std::u32string values
    // compares code points, which UTF-16 strings would not do above U+FFFF.
    std::vector<uint32_t> order(words.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&words](uint32_t a, uint32_t b) { return words[a] < words[b]; });
    table.ranks.resize(words.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        // Turns the sorted list around, from position to id into id to position. For the words b,
        // a the order is 1, 0, so word 0 gets rank 1 and word 1 gets rank 0.
        table.ranks[order[i]] = i;
    }
    for (const auto &[ids, frequency] : entries) {
        SequenceKey key;
        // Fills the first ids of the key and leaves the others as a new SequenceKey has them. An
        // entry must not have more ids than key.ids has room for.
        std::copy(ids.begin(), ids.end(), key.ids.begin());
        // Repeated entries add up. The test of part counts relies on this to get the table of sums
        // from a plain list of all entries.
        table.counts[key] += frequency;
    }
    return table;
}

}  // namespace

// RecordingSequenceRun keeps its progress, result and cancellation events as a list of strings, so
// a test can compare both what a run published and the order in which it reported. Most tests
// build a corpus from short rows and compare one line of text, while the ordering tests skip the
// corpus and hand count tables straight to the sorting step.
class SequenceAnalysisTest : public QObject {
    Q_OBJECT
private slots:
    void counting_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("files");
        // QtTest columns have a fixed type, so the missing selection is written as an empty list
        // and turned back into an unset option in counting.
        QTest::addColumn<QStringList>("speakers");  // empty: no selection
        QTest::addColumn<QString>("expected");

        // Both rows belong to file t. Speaker A's turn reads yes i know what you mean, six words
        // over the row break and the hidden comment, which makes 6 - 3 + 1 = 4 windows of three
        // words.
        const QStringList example{"t|hello there. [A] yes I know", "t|what (laughs) you mean [B] ok."};
        const QString example_rows = QStringLiteral("i know what:1; know what you:1; what you mean:1; yes i know:1");
        QTest::newRow("two rows, n 3: across the soft wrap and the comment")
            << example << 3 << QStringList() << QStringList() << example_rows;
        // The result is the same as without a selection, since the two words before the code and
        // speaker B's one word are too short for a window of three.
        QTest::newRow("two rows, n 3, speaker A") << example << 3 << QStringList() << QStringList{"A"} << example_rows;
        QTest::newRow("two rows, n 3, speaker B") << example << 3 << QStringList() << QStringList{"B"} << QString();

        // Five words give four windows, and they overlap: a b, b a, a b, b a.
        QTest::newRow("repeated window inside one sentence")
            << QStringList{"f|[A] a b a b a"} << 2 << QStringList() << QStringList() << QStringLiteral("a b:2; b a:2");
        // Three turns with four windows each make 12, six of each pair. A sentence met again must
        // count in full, whoever says it, in whatever file and in whatever case.
        QTest::newRow("one sentence text in three places: turns, files, speakers")
            << QStringList{"f|[A] a b a b a. [B] A B A B A", "g|[C] a b a b a"} << 2 << QStringList() << QStringList()
            << QStringLiteral("a b:6; b a:6");
        QTest::newRow("n 1 counts words") << QStringList{"f|[A] the cat the"} << 1 << QStringList() << QStringList()
                                          << QStringLiteral("the:2; cat:1");
        // Six words in all, but three in each sentence. Windows do not reach over the full stop.
        QTest::newRow("n 4 longer than every sentence")
            << QStringList{"f|[A] one two three. four five six"} << 4 << QStringList() << QStringList() << QString();
        // Five words leave room for two windows of four.
        QTest::newRow("n 4") << QStringList{"f|[A] one two three four five"} << 4 << QStringList() << QStringList()
                             << QStringLiteral("one two three four:1; two three four five:1");

        // Where a sequence stops.
        QTest::newRow("speaker marker ends a turn, even an unselected one")
            << QStringList{"f|[A] one two [B] three four [A] five"} << 2 << QStringList() << QStringList{"A"}
            << QStringLiteral("one two:1");
        // The pair two three is missing, because the words before the first code form a turn of
        // their own.
        QTest::newRow("prefix and first turn are apart")
            << QStringList{"f|one two [A] three four"} << 2 << QStringList() << QStringList()
            << QStringLiteral("one two:1; three four:1");
        QTest::newRow("files are apart") << QStringList{"f|[A] one two", "g|three four"} << 2 << QStringList()
                                         << QStringList() << QStringLiteral("one two:1; three four:1");
        // The rows of f are put together by file name and not by being neighbours, so one and two
        // make a pair although a row of g lies between them.
        QTest::newRow("rows of one file apart in the table join")
            << QStringList{"f|[A] one", "g|[B] x", "f|two"} << 2 << QStringList() << QStringList()
            << QStringLiteral("one two:1");

        // Prefix turns and speaker selection.
        QTest::newRow("prefix without selection") << QStringList{"f|intro words [A] x y"} << 2 << QStringList()
                                                  << QStringList() << QStringLiteral("intro words:1; x y:1");
        // The words before the first code have no speaker, so naming A leaves them out.
        QTest::newRow("prefix not with a speaker selection")
            << QStringList{"f|intro words [A] x y"} << 2 << QStringList() << QStringList{"A"}
            << QStringLiteral("x y:1");
        // The reverse case: this choice takes the words before the first code and leaves A out.
        QTest::newRow("prefix with the no-speaker choice")
            << QStringList{"f|intro words [A] x y"} << 2 << QStringList()
            << QStringList{speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE} << QStringLiteral("intro words:1");
        // The empty code stands for the words without a speaker and can be combined with named
        // speakers.
        QTest::newRow("prefix with the empty code and a speaker")
            << QStringList{"f|intro words [A] x y"} << 2 << QStringList() << QStringList{"", "A"}
            << QStringLiteral("intro words:1; x y:1");
        // An empty code written in the text opens a turn that the same selection takes, but its
        // words are not joined with those before it.
        QTest::newRow("empty code selects the prefix and its own turn")
            << QStringList{"f|intro words [] p q [A] x y"} << 2 << QStringList() << QStringList{""}
            << QStringLiteral("intro words:1; p q:1");
        QTest::newRow("selection is exact: case")
            << QStringList{"f|[A] x y"} << 2 << QStringList() << QStringList{"a"} << QString();
        // The spaces inside the brackets belong to the code, so this selection takes the turn of [
        // A ] and not the turn of [A].
        QTest::newRow("selection is exact: spaces") << QStringList{"f|[ A ] x y [A] p q"} << 2 << QStringList()
                                                    << QStringList{" A "} << QStringLiteral("x y:1");
        // The comment is hidden before turns are cut, so x and y stay in one turn of A and become
        // neighbours.
        QTest::newRow("code inside a comment is no marker")
            << QStringList{"f|[A] x (note [B] z) y"} << 2 << QStringList() << QStringList{"A"}
            << QStringLiteral("x y:1");
        QTest::newRow("code inside a comment selects nothing")
            << QStringList{"f|[A] x (note [B] z) y"} << 2 << QStringList() << QStringList{"B"} << QString();
        // The selection names h before f, but the order of the names has no effect on the result,
        // and g is left out.
        QTest::newRow("file selection") << QStringList{"f|[A] one two", "g|[A] three four", "h|[A] five six"} << 2
                                        << QStringList{"h", "f"} << QStringList()
                                        << QStringLiteral("five six:1; one two:1");

        // Words.
        QTest::newRow("apostrophes split by default") << QStringList{"f|[A] we\u2019re here"} << 2 << QStringList()
                                                      << QStringList() << QStringLiteral("re here:1; we re:1");
        // The first word is written as e with a combining accent, the second with a single
        // accented letter. Both must become the same key, which gives one row with frequency 2.
        QTest::newRow("words normalised: case, width of apostrophe, NFC")
            << QStringList{QString::fromUtf8("f|[A] Cafe\xCC\x81 BAR. caf\xC3\xA9 bar")} << 2 << QStringList()
            << QStringList() << QString::fromUtf8("caf\xC3\xA9 bar:2");
    }

    void counting()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, n);
        QFETCH(QStringList, files);
        QFETCH(QStringList, speakers);
        QFETCH(QString, expected);
        RunSettings settings = with_n(n);
        settings.files = files;
        // An empty list from the table leaves the option unset, so the run has no speaker
        // selection.
        if (!speakers.isEmpty()) {
            settings.speakers = speakers;
        }
        QCOMPARE(scan(rows, settings), expected);
    }

    void apostrophe_forms_kept()
    {
        // Kept whole, the text has two words and one pair. Split at the apostrophe, as in the
        // table above, it has three words and two pairs.
        RunSettings settings = with_n(2);
        settings.keep_apostrophe_forms = true;
        QCOMPARE(scan({"f|[A] we\u2019re here"}, settings), QStringLiteral("we're here:1"));
    }

    // A sentence end shows as a missing pair: with n at 2, two words on different sides of a
    // boundary are not counted together.
    void sentence_boundaries_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QString>("expected");  // n = 2
        // A line feed is a soft wrap and does not end a sentence without a full stop before it.
        QTest::newRow("line feed alone") << QStringLiteral("one two\nthree")
                                         << QStringLiteral("one two:1; two three:1");
        QTest::newRow("full stop and space") << QStringLiteral("one two. three") << QStringLiteral("one two:1");
        QTest::newRow("full stop at the end") << QStringLiteral("one two.") << QStringLiteral("one two:1");
        // The marks are taken as one run, and the space behind the last one ends the sentence.
        // That leaves one alone, without a pair.
        QTest::newRow("question and exclamation run")
            << QStringLiteral("one?! two three") << QStringLiteral("two three:1");
        // Closing quotes and brackets may stand between the mark and the space, so the end is
        // still recognised.
        QTest::newRow("closing quote then space")
            << QStringLiteral("one two.\u201D three four") << QStringLiteral("one two:1; three four:1");
        QTest::newRow("each closer then space") << QStringLiteral("a b.\" c d!\u2019 e f?' g h.) i j.] k l")
                                                << QStringLiteral("a b:1; c d:1; e f:1; g h:1; i j:1; k l:1");
        // Several closers in a row are skipped too, and the trailing space adds no further
        // sentence.
        QTest::newRow("closers then the end") << QStringLiteral("x one.\")'] ") << QStringLiteral("x one:1");
        QTest::newRow("punctuation then a letter")
            << QStringLiteral("one !x two") << QStringLiteral("one x:1; x two:1");
        // A closer is not enough by itself. With a letter directly behind it the sentence goes on,
        // so one and two make a pair.
        QTest::newRow("closer then a letter") << QStringLiteral("one.)two") << QStringLiteral("one two:1");
        // The full stop is followed by a digit and not by a space, so the four words pay, 3, 5 and
        // more stay in one sentence with three pairs.
        QTest::newRow("digit after a full stop")
            << QStringLiteral("pay 3 .5 more") << QStringLiteral("3 5:1; 5 more:1; pay 3:1");
        // The result is empty because each side of the boundary has a single word. The same holds
        // for the two rows below.
        QTest::newRow("no-break space ends") << QStringLiteral("one.\u00A0two") << QString();
        QTest::newRow("file separator counts as space") << QStringLiteral("one.\u001Ctwo") << QString();
        QTest::newRow("line feed after a full stop ends") << QStringLiteral("one.\ntwo") << QString();
        QTest::newRow("comma does not end") << QStringLiteral("one, two") << QStringLiteral("one two:1");
        // The hidden comment leaves no word behind, and the full stop with the space after it has
        // already ended the sentence.
        QTest::newRow("masked comment's parenthesis is no closer") << QStringLiteral("one. (aside)two") << QString();
    }

    void sentence_boundaries()
    {
        QFETCH(QString, turn);
        QFETCH(QString, expected);
        QCOMPARE(scan({"f|[A] " + turn}, with_n(2)), expected);
    }

    void long_sentence_counts_like_a_short_one()
    {
        // Longer than 100,000 characters, with more than 8192 windows.
        const QString text = QStringLiteral("x y ").repeated(30000);
        // The 60000 words give 59999 windows, 30000 beginning with x and 29999 with y. If long
        // text is worked through in stretches, a window lost or counted twice at an edge would
        // change one of the two numbers.
        QCOMPARE(scan({"f|[A] " + text}, with_n(2)), QStringLiteral("x y:30000; y x:29999"));
    }

    void equal_frequency_keys_in_code_point_order_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("keep_apostrophe_forms");
        QTest::addColumn<QString>("expected");
        // The most frequent pair comes first although a b is earlier in the alphabet. The order of
        // the words decides only between equal frequencies.
        QTest::newRow("frequency first") << QStringList{"f|[A] c d. a b. c d. e f. c d. e f"} << false
                                         << QStringLiteral("c d:3; e f:2; a b:1");
        // Both sequences begin with i, and do is a prefix of don't, so the shorter word has to
        // come first.
        QTest::newRow("prefix word first")
            << QStringList{"f|[A] i don't. i do"} << true << QStringLiteral("i do:1; i don't:1");
        QTest::newRow("item by item, not as text")
            << QStringList{"f|[A] b a. a z"} << false << QStringLiteral("a z:1; b a:1");
        // The order is by code point, and U+00E9 is above z. A language-aware collation would put
        // the accented letter next to e.
        QTest::newRow("accented letter after z, by code point")
            << QStringList{"f|[A] a \u00E9. a z"} << false << QStringLiteral("a z:1; a \u00E9:1");
        // UTF-16 order would put the Deseret letter (a surrogate pair) first.
        QTest::newRow("above U+FFFF after the fullwidth letters")
            << QStringList{QString::fromUtf8("f|[A] a \xF0\x90\x90\xA8. a \xEF\xBD\x9A")} << false
            << QString::fromUtf8("a \xEF\xBD\x9A:1; a \xF0\x90\x90\xA8:1");
    }

    void equal_frequency_keys_in_code_point_order()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, keep_apostrophe_forms);
        QFETCH(QString, expected);
        RunSettings settings = with_n(2);
        settings.keep_apostrophe_forms = keep_apostrophe_forms;
        QCOMPARE(scan(rows, settings), expected);
    }

    void large_bands_order_as_one_stable_sort_data()
    {
        // A band is the set of keys that share one frequency. The table names its size, and the
        // test makes two bands of that size.
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("vocabulary");
        // This row and the next lie just on either side of 8192 keys, where an error of one in a
        // size limit would show.
        QTest::newRow("8192 keys") << 8192 << 2 << 300;
        QTest::newRow("8193 keys") << 8193 << 2 << 300;
        QTest::newRow("several chunks, three words") << 20000 << 3 << 300;
        // More than 65536 words: four ranks no longer fit one 64-bit key.
        QTest::newRow("four words of a large vocabulary") << 20000 << 4 << 70000;
        // With one word per key there can be no more distinct keys than words. The test needs 2 *
        // 9000 + 50 = 18050, so a vocabulary below that would keep add_keys looping for ever.
        QTest::newRow("one word") << 9000 << 1 << 20000;
        // Bands this large are dealt into buckets on several threads where there are cores.
        QTest::newRow("a band for several threads") << 70000 << 2 << 3000;
        // Needs 132050 distinct words by the same count, which is why the vocabulary is as large
        // as 140000.
        QTest::newRow("a band for several threads, one word") << 66000 << 1 << 140000;
    }

    void large_bands_order_as_one_stable_sort()
    {
        QFETCH(int, band);
        QFETCH(int, width);
        QFETCH(int, vocabulary);
        // Seeded from the row, so a row gives the same table on each run.
        std::mt19937 random(static_cast<unsigned>(band + width));
        // Words whose id order differs from their code-point order, some above U+FFFF.
        std::vector<std::u32string> words;
        for (int i = 0; i < vocabulary; ++i) {
            std::u32string word;
            const int length = 1 + static_cast<int>(random() % 3);
            for (int c = 0; c < length; ++c) {
                // Mixes ASCII, an accented letter, a fullwidth letter and one above U+FFFF. The
                // last two sort the other way round by UTF-16 units, so a wrong comparison shows.
                const char32_t pool[] = {U'a', U'b', U'z', 0xE9, 0xFF5A, 0x10428};
                word.push_back(pool[random() % 6]);
            }
            // A fixed-length suffix keeps every word distinct.
            for (int digit = 0, rest = i; digit < 4; ++digit, rest /= 26) {
                // Writes the word's index in base 26, lowest digit first: index 27 becomes bbaa.
                // Four digits tell 456976 words apart, more than any row asks for.
                word.push_back(static_cast<char32_t>(U'a' + rest % 26));
            }
            words.push_back(word);
        }
        std::vector<std::pair<std::vector<uint32_t>, int64_t>> entries;
        std::set<std::vector<uint32_t>> seen;
        // Adds count new keys with one frequency. A key drawn before is drawn again, so no key
        // gets two frequencies and the bands keep their exact sizes.
        const auto add_keys = [&](int count, int64_t frequency) {
            while (count > 0) {
                std::vector<uint32_t> ids;
                for (int i = 0; i < width; ++i) {
                    ids.push_back(static_cast<uint32_t>(random() % static_cast<unsigned>(vocabulary)));
                }
                if (seen.insert(ids).second) {
                    entries.emplace_back(ids, frequency);
                    --count;
                }
            }
        };
        // Two large bands with a small one between them in the list. In the sorted result the 50
        // keys with frequency 7 have to come first, then the 2s, then the 1s.
        add_keys(band, 1);
        add_keys(50, 7);
        add_keys(band, 2);
        // Mixes the bands, so the table is not filled in an order that already resembles the
        // result.
        std::shuffle(entries.begin(), entries.end(), random);
        const SequenceCountTable table = word_table(words, width, entries);

        RecordingSequenceRun run;
        const auto ordered = run.sort_sequence_counts(table);
        // An empty optional would mean a cancelled sort, which nobody asked for here.
        QVERIFY(ordered.has_value());
        QCOMPARE(ordered->size(), entries.size());

        // The expected list is built from the spelled-out words and does not use ids or ranks, so
        // a mistake in the ranks cannot cancel itself out.
        std::vector<std::pair<std::vector<std::u32string>, int64_t>> expected;
        for (const auto &[ids, frequency] : entries) {
            std::vector<std::u32string> key;
            for (const uint32_t id : ids) {
                key.push_back(words[id]);
            }
            expected.emplace_back(key, frequency);
        }
        // Higher frequencies come first, then the keys word by word, as std::vector compares them.
        // The keys are distinct, so no two entries are equal and one order is correct.
        std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
            if (a.second != b.second) {
                return a.second > b.second;
            }
            return a.first < b.first;
        });
        // The ids in the ordered list are looked up in the list's own words and not in the test's,
        // so the comparison is of spelling and not of numbers.
        const std::vector<std::u32string> &sorted_words = *ordered->words();
        for (size_t i = 0; i < expected.size(); ++i) {
            const SequenceKey key = ordered->key(i);
            QCOMPARE(ordered->frequency(i), expected[i].second);
            for (size_t w = 0; w < static_cast<size_t>(width); ++w) {
                QVERIFY2(sorted_words[key.ids[w]] == expected[i].first[w],
                         qPrintable(QStringLiteral("position %1").arg(i)));
            }
        }
    }

    // Counts made apart, each over ids of its own, ordered without merging them must come
    // out as the one table of their sums orders.
    void part_counts_order_as_one_merged_table_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("vocabulary");
        // An upper limit: where the vocabulary allows fewer distinct sequences, the test takes
        // that smaller number.
        QTest::addColumn<int>("keys");       // per part
        QTest::addColumn<bool>("shared");    // every part counts the same sequences
        QTest::addColumn<int>("frequency");  // of each key in each part; 0: 1 to 3 at random
        QTest::newRow("no parts") << 0 << 2 << 10 << 0 << false << 0;
        QTest::newRow("empty parts") << 3 << 2 << 10 << 0 << false << 0;
        QTest::newRow("one part") << 1 << 2 << 300 << 2000 << false << 0;
        // Each key occurs in all four parts with 1 to 3, so its sum lies between 4 and 12 and no
        // single part knows its final place.
        QTest::newRow("the same sequences in every part, summed") << 4 << 2 << 50 << 500 << true << 0;
        // Three parts with 2000 each give all keys the sum 6000, so the whole result is one band.
        QTest::newRow("sums beyond the small frequencies") << 3 << 2 << 40 << 30 << true << 2000;
        QTest::newRow("keys over every shard, three words") << 4 << 3 << 3000 << 20000 << false << 0;
        QTest::newRow("one word") << 3 << 1 << 5000 << 3000 << false << 0;
        // Both parts hold all three possible one-word keys, so the smallest vocabulary is used up
        // completely.
        QTest::newRow("one word of a tiny vocabulary") << 2 << 1 << 3 << 3 << true << 0;
    }

    void part_counts_order_as_one_merged_table()
    {
        QFETCH(int, parts);
        QFETCH(int, width);
        QFETCH(int, vocabulary);
        QFETCH(int, keys);
        QFETCH(bool, shared);
        QFETCH(int, frequency);
        std::mt19937 random(static_cast<unsigned>(parts * 1000 + width * 100 + keys));
        std::vector<std::u32string> words;
        for (int i = 0; i < vocabulary; ++i) {
            // Three possible first letters leave many words alike at the start, so the characters
            // behind them have to decide the order.
            std::u32string word(1, static_cast<char32_t>(U'a' + random() % 3));
            // Multiplying the index before taking the remainder scatters the letters, so that a
            // word's id does not reveal its place in the order.
            for (int rest = (i * 7919) % vocabulary, digit = 0; digit < 3; ++digit, rest /= 26) {
                word.push_back(static_cast<char32_t>(U'a' + rest % 26));
            }
            word.push_back(static_cast<char32_t>(0x10400 + i));  // keeps every word distinct
            words.push_back(word);
        }
        // The number of possible keys is the vocabulary to the power of the width. Without this
        // limit random_keys would wait for distinct keys that do not exist and never return.
        const size_t keys_wanted =
            std::min<size_t>(static_cast<size_t>(keys), static_cast<size_t>(std::pow(vocabulary, width)));
        std::vector<std::vector<uint32_t>> shared_keys;
        // The set drops repeated draws but hands its keys out sorted, hence the shuffle before
        // they are returned.
        const auto random_keys = [&] {
            std::set<std::vector<uint32_t>> distinct;
            while (distinct.size() < keys_wanted) {
                std::vector<uint32_t> ids;
                for (int i = 0; i < width; ++i) {
                    ids.push_back(static_cast<uint32_t>(random() % static_cast<unsigned>(vocabulary)));
                }
                distinct.insert(ids);
            }
            std::vector<std::vector<uint32_t>> all(distinct.begin(), distinct.end());
            std::shuffle(all.begin(), all.end(), random);
            return all;
        };
        // Drawn once before the parts are made. With shared off, each part draws keys of its own
        // in the loop below.
        if (shared) {
            shared_keys = random_keys();
        }
        // A table without entries is built just for its ranks, the place of each word in the
        // common order that all parts have to agree on.
        const std::vector<uint32_t> ranks = word_table(words, width, {}).ranks;
        std::vector<std::pair<std::vector<uint32_t>, int64_t>> all_entries;
        // Given its full size at once, because ranked keeps pointers to the elements and growing
        // the vector would leave them dangling.
        std::vector<SequenceCountMap> maps(static_cast<size_t>(parts));
        std::vector<RankedPartCounts> ranked(static_cast<size_t>(parts));
        for (size_t part = 0; part < maps.size(); ++part) {
            // The part's own ids: the words in an order of its own.
            std::vector<uint32_t> local_word(words.size());
            for (uint32_t i = 0; i < local_word.size(); ++i) {
                local_word[i] = i;
            }
            std::shuffle(local_word.begin(), local_word.end(), random);
            std::vector<uint32_t> local_id(words.size());
            for (uint32_t local = 0; local < local_word.size(); ++local) {
                // local_word leads from a part's id to the common id and local_id leads back. If
                // the part's id 0 stands for word 5, local_word[0] is 5, local_id[5] is 0, and the
                // part's first rank is that of word 5.
                local_id[local_word[local]] = local;
                ranked[part].ranks.push_back(ranks[local_word[local]]);
            }
            for (const std::vector<uint32_t> &ids : shared ? shared_keys : random_keys()) {
                // A fixed frequency comes from the table. With 0 there, each key gets 1, 2 or 3 at
                // random.
                const int64_t count = frequency > 0 ? frequency : 1 + static_cast<int64_t>(random() % 3);
                SequenceKey key;
                for (size_t i = 0; i < ids.size(); ++i) {
                    key.ids[i] = local_id[ids[i]];
                }
                // The same count goes into the part under the part's ids and into all_entries
                // under the common ids, so both ways of counting start from equal data.
                maps[part][key] += count;
                all_entries.emplace_back(ids, count);
            }
            ranked[part].counts = &maps[part];
        }
        // Sequences that occur in several parts appear several times in the list, and word_table
        // adds them up.
        const SequenceCountTable merged = word_table(words, width, all_entries);
        RecordingSequenceRun run;
        const auto expected = run.sort_sequence_counts(merged);
        QVERIFY(expected.has_value());

        int64_t expected_total = 0;
        for (const auto &entry : all_entries) {
            expected_total += entry.second;
        }
        // However many threads share the shards' placing, the bands come out the same.
        for (const size_t threads : {1, 2, 5}) {
            // Starts at a value that no sum can have, so the check below also proves that the
            // total is written, even when there are no parts and it has to be 0.
            int64_t total = -1;
            const auto ordered =
                order_part_counts(ranked, expected->words(), width, threads, total, [] { return false; });
            QVERIFY(ordered.has_value());
            QCOMPARE(total, expected_total);
            QCOMPARE(ordered->size(), expected->size());
            // Comparing the bands checks where one frequency ends and the next begins. The loop
            // below then checks the sequence at each position.
            QCOMPARE(ordered->bands(), expected->bands());
            for (size_t i = 0; i < ordered->size(); ++i) {
                QVERIFY2(ordered->sequence_text(i) == expected->sequence_text(i),
                         qPrintable(QStringLiteral("%1 threads, position %2").arg(threads).arg(i)));
            }
        }
        int64_t total = -1;
        // A cancel callback that is true from the start must give no list. With no parts there may
        // be nothing to poll for, so either outcome is accepted.
        QVERIFY(!order_part_counts(ranked, expected->words(), width, 2, total, [] { return true; }).has_value() ||
                parts == 0);
    }

    // Past 65536 words four ranks no longer pack into one integer, and parts are merged
    // into one table instead: both ways must agree with one reading.
    void counting_in_parts_of_a_large_vocabulary_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("two words") << 2;
        QTest::newRow("four words") << 4;
    }

    void counting_in_parts_of_a_large_vocabulary()
    {
        // The vocabulary has 100 shared w words and 18000 f words for each of the four files,
        // 72100 in all, which is past the limit of 65536.
        QFETCH(int, n);
        QStringList rows;
        for (int file = 0; file < 4; ++file) {
            QStringList words;
            for (int i = 0; i < 27000; ++i) {
                // Words of every file, some of all files, and one sentence end in 50.
                words << (i % 3 == 0 ? QStringLiteral("w%1").arg(i % 300) : QStringLiteral("f%1x%2").arg(file).arg(i));
                if (i % 50 == 49) {
                    // Each file has 540 sentences of 50 words. With pairs that makes 4 * 540 * 49
                    // = 105840 windows, with four words 101520.
                    words.last() += QLatin1Char('.');
                }
            }
            rows << QStringLiteral("f%1|[A] %2").arg(file).arg(words.join(QLatin1Char(' ')));
        }
        RecordingSequenceRun whole;
        configure(whole, rows, with_n(n));
        // One thread gives the reading that the split run is measured against.
        whole.sequence_threads = 1;
        whole.process_sequences();
        RecordingSequenceRun parts;
        configure(parts, rows, with_n(n));
        parts.sequence_threads = 3;
        // With parts as small as one row and three threads, the four rows are enough to be counted
        // in parts.
        parts.sequence_part_rows = 1;
        parts.process_sequences();
        QVERIFY(whole.published() && parts.published());
        // Makes sure that the data really is large: each window holds an f word that occurs once,
        // so hardly any sequences fall together.
        QVERIFY(whole.rows->size() > 60000);
        // The last event holds the number of rows and the total, so a difference there shows in
        // short form before the long texts are compared.
        QCOMPARE(parts.events.last(), whole.events.last());
        // Compared as a condition, since printing two texts of this length on a failure would help
        // nobody.
        QVERIFY(parts.described_rows() == whole.described_rows());
    }

    void empty_table_orders_to_an_empty_list()
    {
        RecordingSequenceRun run;
        // An empty table has to give a list without rows and not an empty optional, which is how a
        // cancelled sort answers.
        const auto ordered = run.sort_sequence_counts(word_table({}, 2, {}));
        QVERIFY(ordered.has_value());
        QVERIFY(ordered->empty());
    }

    void publishing_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("minimum_frequency");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("visible");  // sequences of the visible rows

        // Six sentences with two pairs each make 12 windows: i do six times, do you three times,
        // do not twice and so i once.
        const QStringList rows{"f|[A] i do you. i do you. i do you. i do not. i do not. so i do"};
        // The minimum is inclusive: do you has exactly 3 and stays visible.
        QTest::newRow("minimum 3 hides frequency 2")
            << rows << 3 << QString() << SEQUENCE_FILTER_CONTAINS << QStringLiteral("i do; do you");
        QTest::newRow("minimum 1, no filter")
            << rows << 1 << QString() << SEQUENCE_FILTER_CONTAINS << QStringLiteral("i do; do you; do not; so i");
        // The typed text is folded to small letters and may begin and end inside words, here from
        // the o of do to the yo of you.
        QTest::newRow("contains inside a word")
            << rows << 1 << QStringLiteral("O YO") << SEQUENCE_FILTER_CONTAINS << QStringLiteral("do you");
        // The comma and the spaces are dropped, which leaves the word i. The pair so i contains it
        // too, but not at the start.
        QTest::newRow("begins with whole words")
            << rows << 1 << QStringLiteral(" I, ") << SEQUENCE_FILTER_BEGINS << QStringLiteral("i do");
        // The filter alone would show do not, but its frequency of 2 is below the minimum, so no
        // row is visible.
        QTest::newRow("minimum and filter together")
            << rows << 3 << QStringLiteral("not") << SEQUENCE_FILTER_CONTAINS << QString();
    }

    void publishing()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, minimum_frequency);
        QFETCH(QString, filter);
        QFETCH(QString, mode);
        QFETCH(QString, visible);
        RecordingSequenceRun run;
        RunSettings settings = with_n(2);
        settings.minimum_frequency = minimum_frequency;
        settings.filter = filter;
        settings.mode = mode;
        configure(run, rows, settings);
        run.process_sequences();
        QVERIFY(run.published());
        // Every row is published; visibility only lists positions.
        QCOMPARE(run.described_rows(), QStringLiteral("i do:6; do you:3; do not:2; so i:1"));
        QStringList shown;
        // The view holds positions in the published rows, in their order, and not copies of them.
        // A changed filter therefore does not need new rows.
        for (const uint32_t index : run.view->visible_indices) {
            shown << run.rows->sequence(index);
        }
        QCOMPARE(shown.join(QStringLiteral("; ")), visible);
        // The view also carries the settings it was made with, in normalised form, so that a
        // reader can tell which filter the positions belong to.
        QCOMPARE(run.view->minimum_frequency, int64_t(minimum_frequency));
        QCOMPARE(run.view->filter_mode, mode);
        QCOMPARE(run.view->word_filter, normalized_sequence_filter(filter, mode, false));
        // Four rows and 12 windows. The total covers all counted windows and is not reduced by the
        // minimum or the filter.
        QCOMPARE(run.events.last(), QStringLiteral("result 4 12"));
        QCOMPARE(run.events.at(run.events.size() - 2), QStringLiteral("progress 100"));
    }

    void per_thousand_at_full_precision()
    {
        // The total is 1500, so a frequency of 3 is exactly 2.0 per thousand and 1497 is 998.0.
        std::vector<std::pair<std::vector<uint32_t>, int64_t>> entries{{{0, 1}, 3}, {{1, 0}, 1497}};
        RecordingSequenceRun run;
        // Calls the publishing step directly, which is why the events below lack the progress of
        // reading and counting.
        run._publish_sequence_counts(word_table({U"a", U"b"}, 2, entries));
        QVERIFY(run.published());
        // Rows are ordered by frequency, so the entry given first, with 3, ends up in position 1.
        QCOMPARE(run.rows->at(1).per_thousand, 2.0);
        QCOMPARE(run.rows->at(0).per_thousand, 1497 * 1000.0 / 1500);
        QCOMPARE(run.events, QStringList({"progress 100", "result 2 1500"}));
    }

    void empty_scope_publishes_an_empty_result_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no rows") << QStringList();
        // The second row has a speaker code but no words behind it, and it must end like a corpus
        // without rows.
        QTest::newRow("whitespace only") << QStringList{"f|  ", "f|[A]  \t"};
    }

    void empty_scope_publishes_an_empty_result()
    {
        QFETCH(QStringList, rows);
        RecordingSequenceRun run;
        configure(run, rows, with_n(2));
        run.process_sequences();
        // An empty scope is a finished run and not a failure: it reports the fixed 10 and 100 and
        // then a result with no rows and a total of 0.
        QCOMPARE(run.events, QStringList({"progress 10", "progress 100", "result 0 0"}));
        QVERIFY(run.rows->empty());
        QVERIFY(run.view->visible_indices.empty());
    }

    void progress_of_a_small_run()
    {
        RecordingSequenceRun run;
        // The same corpus and width as the first row of counting, with four sequences that occur
        // once each, which explains the final 4 4.
        configure(run, {"t|hello there. [A] yes I know", "t|what (laughs) you mean [B] ok."}, with_n(3));
        run.process_sequences();
        // Turns 1 of 2 rows, the fixed 10, three turns, three sentences, publishing.
        QCOMPARE(run.events, QStringList({"progress 5", "progress 10", "progress 20", "progress 30", "progress 40",
                                          "progress 55", "progress 100", "result 4 4"}));
    }

    void cancellation_before_start_data()
    {
        QTest::addColumn<bool>("by_interruption");
        QTest::addColumn<bool>("in_parts");
        QTest::newRow("cancel event") << false << false;
        QTest::newRow("thread interruption only") << true << false;
        // Threads counting parts see the event but not the interruption of the run's thread.
        QTest::newRow("cancel event, counted in parts") << false << true;
        QTest::newRow("thread interruption only, counted in parts") << true << true;
    }

    // Whichever way the request arrives, a run that finds it at the start reports cancelled once
    // and nothing else, with no progress and no result.
    void cancellation_before_start()
    {
        QFETCH(bool, by_interruption);
        QFETCH(bool, in_parts);
        RecordingSequenceRun run;
        configure(run, {"f|[A] one two three. one two", "g|[A] one two", "h|[B] two three"}, with_n(2));
        if (in_parts) {
            // Two threads and parts of one row make these three short rows go through the counting
            // in parts.
            run.sequence_threads = 2;
            run.sequence_part_rows = 1;
        }
        if (by_interruption) {
            bool still_cancelled = false;
            // An interruption belongs to one QThread, so the run has to happen on a thread made
            // for the test, which requests the interruption of itself first.
            std::unique_ptr<QThread> thread(QThread::create([&run, &still_cancelled] {
                QThread::currentThread()->requestInterruption();
                run.process_sequences();
                // Asked on the same thread while it still runs, because the interruption cannot be
                // seen from the test's own thread.
                still_cancelled = run.finish_cancelled_sequence_work();
            }));
            thread->start();
            // The lambda writes to local variables by reference, so the thread has to be finished
            // before still_cancelled is read and before those variables go away.
            QVERIFY(thread->wait(60000));
            QVERIFY(still_cancelled);
        } else {
            // Asked for twice to show that a repeated request changes nothing. The request itself
            // reports no event, since that is left to the run when it stops.
            run.request_sequence_cancel();
            run.request_sequence_cancel();
            QCOMPARE(run.events, QStringList());
            run.process_sequences();
            // Asking again after the run has stopped still answers yes but must not report a
            // second cancelled event, as the list below shows.
            QVERIFY(run.finish_cancelled_sequence_work());
        }
        QCOMPARE(run.events, QStringList({"cancelled"}));
        QVERIFY(!run.published());
    }

    void no_request_means_no_cancellation()
    {
        RecordingSequenceRun run;
        QVERIFY(!run.sequence_cancel_requested());
        // Without a request this has to answer no and leave the event list empty, so it can be
        // called at the end of ordinary work too.
        QVERIFY(!run.finish_cancelled_sequence_work());
        QCOMPARE(run.events, QStringList());
    }

    void cancellation_during_a_run_data()
    {
        QTest::addColumn<int>("at_progress");
        // The limits follow the progress scale of a run: reading turns goes up to 10, cutting
        // sentences up to 40, and counting windows comes after that.
        QTest::newRow("in the turns") << 1;
        QTest::newRow("after the fixed 10") << 10;
        QTest::newRow("in the sentences") << 11;
        QTest::newRow("in the windows") << 41;
    }

    void cancellation_during_a_run()
    {
        QFETCH(int, at_progress);
        QStringList rows;
        for (int i = 0; i < 3000; ++i) {
            // 3000 rows over seven files make enough work for progress events in each phase, so
            // that the request lands inside the phase the row names.
            rows << QStringLiteral("f%1|[A] w%2 x%3 y. [B] z%4 w").arg(i % 7).arg(i).arg(i % 13).arg(i % 101);
        }
        RecordingSequenceRun run;
        configure(run, rows, with_n(2));
        bool requested = false;
        run.on_progress = [&](int percent) {
            // The request is made once, from inside the progress callback, at the first report
            // that reaches the limit. Progress may jump over the exact number, hence the
            // comparison with at least.
            if (!requested && percent >= at_progress) {
                requested = true;
                run.request_sequence_cancel();
            }
        };
        run.process_sequences();
        // Without this check a run that never reached the limit would fail below for a reason that
        // is hard to see.
        QVERIFY(requested);
        // The cancellation is reported once, as the last event, although several steps of the run
        // may notice the request.
        QCOMPARE(run.count(QStringLiteral("cancelled")), 1);
        QCOMPARE(run.events.last(), QStringLiteral("cancelled"));
        QVERIFY(!run.published());
        QCOMPARE(run.count(QStringLiteral("progress 100")), 0);
    }

    void cancellation_in_publishing_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("seen while grouping") << false;
        QTest::newRow("seen after the empty row loop") << true;
    }

    void cancellation_in_publishing()
    {
        QFETCH(bool, empty);
        std::vector<std::pair<std::vector<uint32_t>, int64_t>> entries;
        if (!empty) {
            entries.push_back({{0, 1}, 2});
        }
        RecordingSequenceRun run;
        run.request_sequence_cancel();
        // With an entry the sort sees the request and gives no list. An empty table still yields
        // its empty list, so sorting alone does not reveal the cancellation there.
        QCOMPARE(run.sort_sequence_counts(word_table({U"a", U"b"}, 2, entries)).has_value(), empty);
        // For the empty table the publishing step has to look at the request itself. Otherwise it
        // would publish an empty result after a cancellation.
        run._publish_sequence_counts(word_table({U"a", U"b"}, 2, entries));
        QCOMPARE(run.events, QStringList({"cancelled"}));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("keep_apostrophe_forms");
        // The normalised form of the typed text. It is checked by itself first and then used to
        // test the sequences in the next two columns.
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QStringList>("passing");
        QTest::addColumn<QStringList>("failing");

        const QString contains = SEQUENCE_FILTER_CONTAINS;
        const QString begins = SEQUENCE_FILTER_BEGINS;
        QTest::newRow("empty passes everything")
            << QString() << contains << false << QString() << QStringList{"a b", ""} << QStringList();
        // A no-break space and a tab are blank as well, so the filter becomes empty and lets all
        // sequences through.
        QTest::newRow("blank passes everything in begins mode")
            << QStringLiteral(" \u00A0\t") << begins << false << QString() << QStringList{"a b"} << QStringList();
        // The space is part of the search text, so doyou fails, while the ends of the text may lie
        // inside words.
        QTest::newRow("contains, across and inside words")
            << QStringLiteral("DO YO") << contains << false << QStringLiteral("do yo")
            << QStringList{"i do you", "do you know"} << QStringList{"i do", "doyou"};
        // The sequences i don't know and i dot begin with the same letters but not with the whole
        // word do, and so i do has the words in the wrong place.
        QTest::newRow("begins, words as whole words")
            << QStringLiteral(" I, Do ") << begins << false << QStringLiteral("i do") << QStringList{"i do", "i do not"}
            << QStringList{"i don't know", "i dot", "so i do"};
        // In this mode the text is searched for as typed. Sequences have single spaces between
        // their words, so two spaces find nothing.
        QTest::newRow("contains keeps inner spacing")
            << QStringLiteral("i  do") << contains << false << QStringLiteral("i  do") << QStringList()
            << QStringList{"i do", "i do not"};
        // This mode splits the text into words and joins them again, which removes the second
        // space.
        QTest::newRow("begins collapses inner spacing")
            << QStringLiteral("i  do") << begins << false << QStringLiteral("i do") << QStringList{"i do not"}
            << QStringList();
        // No words are left after splitting, so the filter is empty and passes everything instead
        // of nothing.
        QTest::newRow("punctuation only: begins passes everything")
            << QStringLiteral("?!") << begins << false << QString() << QStringList{"a b"} << QStringList();
        QTest::newRow("punctuation only: contains searches it as typed")
            << QStringLiteral("?!") << contains << false << QStringLiteral("?!") << QStringList{"a?! b"}
            << QStringList{"a b"};
        // The typed text is split like the words of the run, so it has to match we re and not the
        // form with the apostrophe.
        QTest::newRow("begins, apostrophes split")
            << QStringLiteral("we're") << begins << false << QStringLiteral("we re") << QStringList{"we re going"}
            << QStringList{"we're going"};
        QTest::newRow("begins, apostrophes kept")
            << QStringLiteral("we're") << begins << true << QStringLiteral("we're") << QStringList{"we're going"}
            << QStringList{"we re going"};
        QTest::newRow("curly apostrophe")
            << QStringLiteral("don\u2019t") << contains << false << QStringLiteral("don't")
            << QStringList{"i don't know"} << QStringList{"i dont know"};
        // Folding turns the sharp s into ss, which a plain change to small letters would not do.
        // The literal is split because the e behind the escape would be read as another
        // hexadecimal digit.
        QTest::newRow("full case folding")
            << QString::fromUtf8("Stra\xC3\x9F"
                                 "e")
            << contains << false << QStringLiteral("strasse") << QStringList{"die strasse hier"} << QStringList();
        // The sequence has to be folded as well. If only the typed text were folded, the capital
        // form with a sharp s would not contain strasse.
        QTest::newRow("candidate is folded too")
            << QStringLiteral("strasse") << contains << false << QStringLiteral("strasse")
            << QStringList{QString::fromUtf8("die STRA\xC3\x9F"
                                             "E")}
            << QStringList();
        // A mode that is neither of the two known ones falls back to searching anywhere in the
        // sequence.
        QTest::newRow("unknown mode contains") << QStringLiteral("O Y") << QStringLiteral("ends") << false
                                               << QStringLiteral("o y") << QStringList{"do you"} << QStringList();
        QTest::newRow("empty mode contains") << QStringLiteral("O Y") << QString() << false << QStringLiteral("o y")
                                             << QStringList{"do you"} << QStringList();
    }

    void filters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, mode);
        QFETCH(bool, keep_apostrophe_forms);
        QFETCH(QString, needle);
        QFETCH(QStringList, passing);
        QFETCH(QStringList, failing);
        const QString made = normalized_sequence_filter(typed, mode, keep_apostrophe_forms);
        QCOMPARE(made, needle);
        for (const QString &sequence : passing) {
            // The mode is passed again and has to be the one the filter was made with, since the
            // same text is compared differently in each.
            QVERIFY2(sequence_filter_matches(sequence, made, mode), qPrintable(sequence));
        }
        for (const QString &sequence : failing) {
            QVERIFY2(!sequence_filter_matches(sequence, made, mode), qPrintable(sequence));
        }
    }

    void masked_turns_equal_masking_each_turn()
    {
        // Comments and codes cut from the whole file, stretch by stretch, must equal
        // masking every turn on its own, whatever the nesting and stray brackets.
        std::mt19937 random(7);
        // Single brackets and parentheses beside complete codes and comments produce unclosed,
        // crossed and nested forms, and the last piece lies above U+FFFF to test offsets.
        const QStringList pieces{"a", "b c", " ",  "\n",        "(", ")",      "[",
                                 "]", "[A]", "[]", "(x [B] y)", ".", "\u00E9", QString::fromUtf8("\xF0\x90\x90\xA8")};
        for (int round = 0; round < 400; ++round) {
            QStringList rows;
            for (int row = 0; row < 3; ++row) {
                QString line;
                const int length = static_cast<int>(random() % 12);
                for (int i = 0; i < length; ++i) {
                    line += pieces[static_cast<int>(random() % static_cast<unsigned>(pieces.size()))];
                }
                // Three rows over two files, so at least two rows share a file and are joined, and
                // a comment opened in one row can meet a bracket in the next.
                rows << QStringLiteral("f%1|").arg(random() % 2) + line;
            }
            RecordingSequenceRun run;
            run.org_df = test::corpus_from_rows(rows);
            SequenceTurnIterator iterator = run.iter_sequence_turns();
            CodePointText turn;
            CodePointText masked;
            while (iterator.next(turn, masked)) {
                // The masked text comes from work on the whole file, the expected one from the
                // turn alone. A comment that reached over the edge of a turn would make them
                // differ.
                QCOMPARE(masked.to_qstring(), text_processing::mask_annotations(turn).to_qstring());
            }
        }
    }

    // Blanked characters are found a word of bits at a time: every stretch, whichever
    // words of 64 characters its edges fall in, must see exactly the blanks inside it.
    void blanks_of_a_stretch_across_word_edges()
    {
        QString line;
        for (int i = 0; i < 200; ++i) {
            line += QLatin1Char('a');
        }
        // Comments ending just before, on and just after the edges of 64 characters.
        for (const auto &[start, length] : std::vector<std::pair<int, int>>{{60, 3}, {64, 2}, {120, 10}, {191, 2}}) {
            // Each replacement is as long as what it replaces, so the line stays at 200
            // characters. The comments cover 60 to 62, 64 to 65, 120 to 129 and 191 to 192, the
            // last two crossing the edges at 128 and 192.
            line.replace(start, length,
                         QStringLiteral("(") + QString(length - 2, QLatin1Char('x')) + QStringLiteral(")"));
        }
        const BlankedText text = BlankedText::comments_masked(CodePointText(line));
        QVERIFY(!text.blanked.empty());
        for (size_t start = 0; start <= text.text.size(); ++start) {
            // Starts at start itself, so empty stretches are tried too, and they must report no
            // blanks. In all that makes 20301 stretches.
            for (size_t end = start; end <= text.text.size(); ++end) {
                bool expected = false;
                for (size_t i = start; i < end; ++i) {
                    // Reads one bit at a time as the plain reference: character 129 is bit 1 of
                    // word 2, since 129 is 2 * 64 + 1.
                    expected = expected || ((text.blanked[i >> 6] >> (i & 63)) & 1) != 0;
                }
                if (text.any_blanked(start, end) != expected) {
                    QFAIL(qPrintable(QStringLiteral("stretch %1-%2").arg(start).arg(end)));
                }
            }
        }
    }

    void turns_of_a_scope()
    {
        RecordingSequenceRun run;
        // The code in the comment cuts nothing, the empty code begins a new turn, and the last [B]
        // of f has no text behind it. In g the first row is blank, so e is its only turn.
        run.org_df = test::corpus_from_rows({"f|pre [A] a (x [B]) b", "f|c [] d [B]", "g|  ", "g|[A]e"});
        QStringList turns;
        SequenceTurnIterator iterator = run.iter_sequence_turns();
        CodePointText turn;
        // Called with one argument, the iterator gives the text of the turn as it stands, comments
        // included.
        while (iterator.next(turn)) {
            turns << turn.to_qstring();
        }
        // Unmasked, line feeds and spaces kept; whitespace-only turns left out.
        QCOMPARE(turns, QStringList({"pre ", " a (x [B]) b\nc ", " d ", "e"}));
    }
};

// As in the phrase tests, a QCoreApplication is enough, and it also provides the main thread that
// the interruption test needs beside its own.
QTEST_GUILESS_MAIN(SequenceAnalysisTest)
#include "test_sequence_analysis.moc"
