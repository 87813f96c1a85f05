// The word index model: construction, text partitions, source records, posting merges and
// sequence streams.

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/posting_spans.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"

#include "word_index_test_support.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace veldran;
using namespace veldran::analysis_index;
using veldran::test::describe_counts;
using veldran::test::describe_speaker_counts;
using veldran::test::describe_totals;
using veldran::test::describe_vocabulary;
using veldran::test::join_numbers;
using veldran::test::q;
using veldran::test::u;

namespace {

// Words are interned in the order listed, so new words take rising ids while those already in the
// table keep theirs. The entries are appended as given, neither sorted nor merged, so a word must
// not be listed twice if its count is to be one entry.
TextCountsPtr counts_of(WordTable &words, std::initializer_list<std::pair<const char32_t *, std::uint32_t>> entries)
{
    auto counts = std::make_shared<TextCounts>();
    for (const auto &entry : entries) {
        counts->push_back({words.intern(entry.first), entry.second});
    }
    return counts;
}

// Undoes the joining of lines with line feeds. A null string stands for a text without lines,
// while an empty but non-null string still splits into one empty line; two line feeds give three
// empty lines.
std::vector<QString> lines_of(const QString &joined)
{
    if (joined.isNull()) {
        return {};
    }
    std::vector<QString> lines;
    for (const QString &line : joined.split(QLatin1Char('\n'))) {
        lines.push_back(line);
    }
    return lines;
}

// Builds a partition as for a whole text with default line numbers. With the default retention the
// partition has neither spans nor a source record, so a caller that reads either must ask for it.
FileWordPartition partition_of(WordTable &words, const QString &text, TokenPolicy policy = TokenPolicy(),
                               Retention retention = Retention())
{
    const std::vector<QString> lines = lines_of(text);
    return file_word_partition(words, lines, default_line_numbers(lines.size()), policy, retention);
}

// Writes each word with its flat list of start and end offsets, in the order the map is walked.
// That order is therefore part of what is checked: the expected strings list words by first
// occurrence, as in "x=4,5 b=7,8 y=9,10 z=12,13".
QString spans_text(const WordTable &words, const OrderedMap<WordId, SpanArray> &spans)
{
    QStringList parts;
    for (const auto &entry : spans) {
        parts << q(words.word(entry.first)) + QLatin1Char('=') + join_numbers(entry.second);
    }
    return parts.join(QLatin1Char(' '));
}

// Joins the codes with a bar in the set's own order. An empty set and a set holding just the empty
// code both read as an empty string; the speaker counts show the difference.
QString speakers_text(const SpeakerSet &speakers)
{
    QStringList parts;
    for (const std::u32string &code : speakers) {
        parts << q(code);
    }
    return parts.join(QLatin1Char('|'));
}

// The reference token positions of a full record: every word-pattern match in the
// segments between speaker codes of the comment-masked text.
std::pair<OffsetArray, OffsetArray> reference_tokens(const CodePointText &text, bool keep_apostrophe_forms)
{
    namespace tp = text_processing;
    // Comments are masked before codes are looked for, so a code inside a comment opens no
    // segment. Masking keeps the length of the text, which is what lets offsets found in the
    // masked text be compared with offsets into the original.
    const CodePointText masked = tp::mask_parenthetical_comments(text);
    const auto codes = tp::SPEAKER_CODE_PATTERN.find_spans(masked);
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    // The first segment holds what stands before the first code, or the whole text when there is
    // none. In "pre [B] x" the code spans 4 to 7, so the segments are 0 to 4 and 7 to 9.
    segments.emplace_back(0, codes.empty() ? masked.size() : codes.front().start);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // A segment runs from the end of its code to the start of the next one, or to the end of
        // the text for the last code. The letters of the codes themselves are thus never taken for
        // words.
        segments.emplace_back(codes[i].end, i + 1 < codes.size() ? codes[i + 1].start : masked.size());
    }
    OffsetArray starts;
    OffsetArray ends;
    const tp::WordPattern &pattern = tp::word_pattern(keep_apostrophe_forms).pattern_for(masked);
    for (const auto &segment : segments) {
        // The segment's bounds limit the matching, but the offsets it reports still count from the
        // start of the whole text, so nothing is added to them. In "pre [B] x" the word x comes
        // back as 8 to 9 although its segment begins at 7.
        pattern.for_each(
            masked,
            [&](const tp::TokenMatch &m) {
                starts.push_back(static_cast<std::uint32_t>(m.start));
                ends.push_back(static_cast<std::uint32_t>(m.end));
            },
            segment.first, segment.second);
    }
    return {starts, ends};
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. The class has no fields: each test builds its own
// tables and indexes, so the tests may be run singly or in another order.
class CorpusWordIndexTest : public QObject {
    Q_OBJECT
private slots:
    // A default index must answer every query without parts having been given. Its vocabulary is
    // an object of size zero, not a null pointer, since it is read through directly, while the
    // optional parts report themselves as absent.
    void empty_index()
    {
        const CorpusWordIndex index;
        QVERIFY(index.cache_key().empty());
        QVERIFY(index.policy_key().empty());
        QVERIFY(index.file_order().empty());
        QCOMPARE(index.corpus_total(), std::int64_t{0});
        QCOMPARE(index.corpus_unique(), std::int64_t{0});
        QCOMPARE(index.sequence_vocabulary()->size(), std::size_t{0});
        QVERIFY(!index.has_file_speaker_counts());
        QVERIFY(!index.match_spans());
        // Having no spans at all is not the same as having complete ones. An index given an empty
        // span table and no candidates does claim to retain them all, as the constructor_forms
        // rows show.
        QVERIFY(!index.retains_all_match_spans());
        QVERIFY(!index.retains_source_cache());
        QVERIFY(!index.lazy_partition_path());
        QVERIFY(!index.persisted_path());
        QVERIFY(!index.persisted_signature());
        QVERIFY(!index.needs_compact_persistence());
    }

    // Enough words for the chunks and their characters to fill several blocks, some words
    // longer than a block of characters, read back while more are added: a chunk or
    // characters placed over others, or moved, would show as a word changed under its id.
    void word_table_holds_words_across_blocks()
    {
        // The expected word follows from its number alone, so both threads can work it out without
        // sharing anything but the table. Different numbers give different words; number 1 gives
        // "w7919" followed by 3000 accented letters, 3005 characters in all.
        const auto word_of = [](std::size_t i) {
            std::u32string word = U"w" + u(QString::number(i * 7919));
            if (i % 10'000 == 1) {
                word.append(3'000, U'\u00e9');
            }
            return word;
        };
        constexpr std::size_t count = 150'000;
        WordTable words;
        // Both flags are atomic because two threads use them. The reader only counts mismatches: a
        // failing QCOMPARE returns from the function it stands in, which there would be the lambda
        // and not the test.
        std::atomic<bool> done{false};
        std::atomic<std::size_t> wrong{0};
        std::thread reader([&] {
            while (!done.load()) {
                const std::size_t size = words.size();
                // The size is read once and only ids below it are looked up, so every word up to a
                // size the table reports must already be readable. The reader stays with the
                // newest 64 words, where writing is going on; the comparison keeps the unsigned
                // subtraction from wrapping while there are fewer.
                for (std::size_t i = size > 64 ? size - 64 : 0; i < size; ++i) {
                    if (words.word(static_cast<WordId>(i)) != word_of(i)) {
                        wrong.fetch_add(1);
                    }
                }
            }
        });
        const char32_t *first = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            // Ids are dense and follow the order of first interning, starting at 0, so the loop
            // counter is the expected id.
            QCOMPARE(words.intern(word_of(i)), static_cast<WordId>(i));
            if (i == 0) {
                // The address of the first word's characters is kept to be compared after the
                // table has grown. Callers hold on to views of words, and those would dangle if
                // growth moved the characters.
                first = words.word(0).data();
            }
        }
        // The reader stops only once it sees this flag, and the join must come before the mismatch
        // count is read, or the last round could still be adding to it.
        done.store(true);
        reader.join();
        QCOMPARE(wrong.load(), std::size_t{0});
        QCOMPARE(words.word(0).data(), first);
        // After the writing is done a sample of every 997th word is checked three ways. Interning
        // a known word must return its old id and add nothing, which the size check after the loop
        // confirms.
        for (std::size_t i = 0; i < count; i += 997) {
            QCOMPARE(words.word(static_cast<WordId>(i)), word_of(i));
            QCOMPARE(words.intern(word_of(i)), static_cast<WordId>(i));
            QCOMPARE(words.find(word_of(i)), std::optional<WordId>(static_cast<WordId>(i)));
        }
        QCOMPARE(words.size(), count);
        QVERIFY(!words.find(U"absent"));
    }

    // The form number picks the setup in the switch of constructor_forms, so a row and its case
    // must be changed together. The column "complete" is the number of tokens whose spans count as
    // covering all of their candidate texts.
    void constructor_forms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("retains_all");
        QTest::addColumn<int>("complete");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("speaker_counts_flag");

        // Two texts a (x:2 y:1) and b (y:3), candidates x:[a] y:[a,b], speakers of a: A, a.
        QTest::newRow("plain") << 0 << false << 0 << "x:2 y:4"
                               << "a b" << true;
        // With no candidates there is nothing left to cover, so an empty span table counts as
        // retaining everything although no token is complete. The next row adds candidates to the
        // same empty table and the answer turns to false.
        QTest::newRow("empty spans, no candidates") << 1 << true << 0 << ""
                                                    << "" << false;
        QTest::newRow("empty spans, candidates") << 2 << false << 0 << "x:2 y:4"
                                                 << "a b" << true;
        // The token y occurs in texts a and b but has spans for a alone, so it is not complete,
        // and x has none at all.
        QTest::newRow("spans for part of a token's texts") << 3 << false << 0 << "x:2 y:4"
                                                           << "a b" << true;
        QTest::newRow("token without candidates counts as complete") << 4 << true << 2 << "x:2 y:4"
                                                                     << "a b" << true;
        QTest::newRow("every token complete") << 5 << true << 2 << "x:2 y:4"
                                              << "a b" << true;
        // Parts that are given win over derived ones, even when empty. Without corpus counts the
        // totals are summed from the texts, y being 1 + 3 = 4; with an empty map given they stay
        // empty.
        QTest::newRow("empty corpus counts given") << 6 << false << 0 << ""
                                                   << "a b" << true;
        QTest::newRow("empty file order given") << 7 << false << 0 << "x:2 y:4"
                                                << "" << true;
        // The flag as given is reported whatever the speaker counts say: false here although text
        // a has some, and true in the next row although there are none.
        QTest::newRow("speaker flag given false") << 8 << false << 0 << "x:2 y:4"
                                                  << "a b" << false;
        QTest::newRow("speaker flag given true, no speaker counts") << 9 << false << 0 << ""
                                                                    << "" << true;
    }
    void constructor_forms()
    {
        QFETCH(int, form);
        auto words = std::make_shared<WordTable>();
        CorpusWordIndex::Parts parts;
        parts.words = words;
        // The three words are interned before the counts are made, so counts_of finds x and y
        // again and uses the same ids as the candidates and spans.
        const WordId x = words->intern(U"x");
        const WordId y = words->intern(U"y");
        const WordId z = words->intern(U"z");
        // Forms 1 and 9 leave the index without texts, so the checks on the speakers of text a
        // further down must be skipped for them.
        const bool populated = form != 1 && form != 9;
        if (populated) {
            parts.file_counts.insert_or_assign(QStringLiteral("a"), counts_of(*words, {{U"x", 2}, {U"y", 1}}));
            parts.file_counts.insert_or_assign(QStringLiteral("b"), counts_of(*words, {{U"y", 3}}));
            parts.candidate_files.insert_or_assign(x, FileNames{QStringLiteral("a")});
            parts.candidate_files.insert_or_assign(y, FileNames{QStringLiteral("a"), QStringLiteral("b")});
            SpeakerCounts speakers;
            speakers.insert_or_assign(U"A", counts_of(*words, {{U"x", 1}}));
            speakers.insert_or_assign(U"a", counts_of(*words, {{U"y", 1}}));
            parts.file_speaker_counts.insert_or_assign(QStringLiteral("a"), std::move(speakers));
            // Two codes that differ only in case are given on purpose, both here and as keys of
            // the speaker counts, so that the folding done by the constructor can be seen.
            parts.file_speakers.insert_or_assign(QStringLiteral("a"), std::vector<std::u32string>{U"A", U"a"});
        }
        auto span = [](std::initializer_list<std::uint32_t> values) {
            return std::make_shared<const SpanArray>(values);
        };
        switch (form) {
        case 1:
        case 2:
            // Emplacing makes the optional table present but empty, which the constructor must
            // tell apart from a table that was never given, as in form 0.
            parts.match_spans.emplace();
            break;
        case 3:
            parts.match_spans.emplace();
            (*parts.match_spans)[y].insert_or_assign(QStringLiteral("a"), span({0, 1}));
            break;
        case 4:
            parts.match_spans.emplace();
            (*parts.match_spans)[z].insert_or_assign(QStringLiteral("q"), span({0, 1}));
            (*parts.match_spans)[x].insert_or_assign(QStringLiteral("a"), span({0, 1, 2, 3}));
            break;
        case 5:
            // Each occurrence takes two offsets, so the lists are twice as long as the counts: x
            // occurs twice in a and has four values, y occurs three times in b and has six.
            parts.match_spans.emplace();
            (*parts.match_spans)[x].insert_or_assign(QStringLiteral("a"), span({0, 1, 2, 3}));
            (*parts.match_spans)[y].insert_or_assign(QStringLiteral("a"), span({4, 5}));
            (*parts.match_spans)[y].insert_or_assign(QStringLiteral("b"), span({0, 1, 2, 3, 4, 5}));
            break;
        case 6:
            parts.corpus_counts.emplace();
            break;
        case 7:
            parts.file_order.emplace();
            break;
        case 8:
            parts.has_file_speaker_counts = false;
            break;
        case 9:
            parts.has_file_speaker_counts = true;
            break;
        default:
            break;
        }
        // The parts are moved into the index and must not be read after this. The word table stays
        // reachable through the separate shared pointer, which the speaker check below needs to
        // turn ids back into words.
        const CorpusWordIndex index(std::move(parts));
        QTEST(index.retains_all_match_spans(), "retains_all");
        QTEST(static_cast<int>(index.complete_match_span_tokens().size()), "complete");
        QTEST(describe_totals(index), "totals");
        QStringList order;
        for (const QString &name : index.file_order()) {
            order << name;
        }
        QTEST(order.join(QLatin1Char(' ')), "order");
        QTEST(index.has_file_speaker_counts(), "speaker_counts_flag");
        if (populated) {
            // A and a fold to one code; the later entry's counts win.
            QCOMPARE(q(index.file_speakers().at(QStringLiteral("a")).front()), QStringLiteral("a"));
            QCOMPARE(index.file_speakers().at(QStringLiteral("a")).size(), std::size_t{1});
            QCOMPARE(describe_speaker_counts(*words, *index.file_speaker_counts().at(QStringLiteral("a"))),
                     QStringLiteral("a{y:1}"));
        }
        QCOMPARE(index.corpus_unique(), static_cast<std::int64_t>(index.corpus_counts().size()));
    }

    // The words are interned out of order, so the expected order can come only from sorting.
    // Capitals precede small letters, and U+FFFD precedes U+1F600, which comparing UTF-16 units
    // would reverse because surrogates lie below U+FFFD.
    void vocabulary_in_code_point_order()
    {
        auto words = std::make_shared<WordTable>();
        CorpusWordIndex::Parts parts;
        parts.words = words;
        parts.file_counts.insert_or_assign(QStringLiteral("t"), counts_of(*words, {{U"apple", 1},
                                                                                   {U"Zebra", 2},
                                                                                   {U"\U0001F600\U0001F600", 1},
                                                                                   {U"\U0001F600", 1},
                                                                                   {U"\uFFFD", 1},
                                                                                   {U"app", 1},
                                                                                   {U"apples", 1},
                                                                                   {U"a", 1},
                                                                                   {U"appla", 1},
                                                                                   {U"ap", 1}}));
        const CorpusWordIndex index(std::move(parts));
        // Words sharing their first letters, and a word that begins a longer one, order as
        // whole words.
        QCOMPARE(describe_vocabulary(index),
                 q(U"Zebra a ap app appla apple apples \uFFFD \U0001F600 \U0001F600\U0001F600"));
        // A token id is the word's rank in the sorted vocabulary, not its id in the word table.
        // Zebra was interned second but ranks 0, and apple was interned first but ranks 5, after
        // Zebra, a, ap, app and appla.
        QCOMPARE(index.sequence_vocabulary()->token_id(*words->find(U"Zebra")), std::int64_t{0});
        QCOMPARE(index.sequence_vocabulary()->token_id(*words->find(U"apple")), std::int64_t{5});
    }

    void policy_key_data()
    {
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("policy");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("revision only") << 1 << 0;
        QTest::newRow("baseline key") << 7 << 6;
    }
    // The policy part is the key without its first element, the revision. A full key of 7 elements
    // therefore leaves 6, and a key with the revision alone, or an empty one, leaves nothing.
    void policy_key()
    {
        QFETCH(int, elements);
        CacheKey key = word_list_baseline_key(4, true, false, true, false, true, 1);
        // Cutting one full key down gives the shorter rows; at 7 the key is left whole, and only
        // then are the options read back from the index.
        key.resize(static_cast<std::size_t>(elements));
        CorpusWordIndex index;
        index.set_cache_key(key);
        QTEST(static_cast<int>(index.policy_key().size()), "policy");
        if (elements == 7) {
            QCOMPARE(index.policy_key().front(), CacheKeyValue::boolean(true));
            QVERIFY(index.token_policy().keep_apostrophe_forms);
            QVERIFY(!index.token_policy().include_alphanumeric);
            // A key carries its policy: replacing the revision keeps it.
            key[0] = CacheKeyValue::integer(5);
            index.set_cache_key(key);
            QCOMPARE(index.policy_key(), policy_of(key));
        }
    }

    // The totals handed in stand until they are refreshed; the refresh then sums only the counts
    // the index holds. Text b is in the file order but has no counts, so it adds nothing, y
    // disappears, and x falls from 5 to the 2 found in text a.
    void refresh_counts_resident_partitions_only()
    {
        auto words = std::make_shared<WordTable>();
        CorpusWordIndex::Parts parts;
        parts.words = words;
        parts.file_counts.insert_or_assign(QStringLiteral("a"), counts_of(*words, {{U"x", 2}}));
        parts.corpus_counts = CorpusCountMap{{words->intern(U"x"), 5}, {words->intern(U"y"), 1}};
        parts.file_order = std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")};
        CorpusWordIndex index(std::move(parts));
        QCOMPARE(describe_totals(index), QStringLiteral("x:5 y:1"));
        index.refresh_corpus_totals();
        QCOMPARE(describe_totals(index), QStringLiteral("x:2"));
        QCOMPARE(index.corpus_total(), std::int64_t{2});
        // The vocabulary stays until an edit finds the word set changed.
        QCOMPARE(describe_vocabulary(index), QStringLiteral("x y"));
    }

    // --- Text partitions ------------------------------------------------------------------

    void partitions_data()
    {
        // Each row gives a text with what is expected of its partition. Offsets are flat start and
        // end pairs counted in code points over the joined text, each line feed taking one
        // position.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("policy");  // bits: 1 keep apostrophes, 2 preserve case, 4 no numbers, 8 no alnum
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("speakers");
        QTest::addColumn<QString>("speaker_counts");
        QTest::addColumn<QString>("spans");

        QTest::newRow("no lines") << QString() << 0 << ""
                                  << ""
                                  << ""
                                  << "";
        // Two line feeds make three empty lines, whereas the null string of the row above makes
        // none. Neither yields words or speakers.
        QTest::newRow("empty lines") << QStringLiteral("\n\n") << 0 << ""
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("no speaker codes") << QStringLiteral("a b a") << 0 << "a:2 b:1"
                                          << ""
                                          << ""
                                          << "a=0,1,4,5 b=2,3";
        // The two spellings fold to one speaker, so their words are counted together as ann, 2.
        // The offsets still point at each occurrence: the first hi starts at 6, the second at 15.
        QTest::newRow("same speaker in two cases") << QStringLiteral("[Ann] hi [ANN] hi") << 0 << "hi:2"
                                                   << "ann"
                                                   << "ann{hi:2}"
                                                   << "hi=6,8,15,17";
        // Words before the first code count towards the text but belong to no speaker, so the
        // speaker counts may add up to less than the text's counts.
        QTest::newRow("words before the first code") << QStringLiteral("pre [B] x") << 0 << "pre:1 x:1"
                                                     << "b"
                                                     << "b{x:1}"
                                                     << "pre=0,3 x=8,9";
        // An empty pair of brackets is still a code: the words after it are counted under the
        // empty name and not left without a speaker.
        QTest::newRow("empty code") << QStringLiteral("[] w") << 0 << "w:1"
                                    << ""
                                    << "{w:1}"
                                    << "w=3,4";
        // Speaker b is listed although nothing of b's is counted, and gets no entry in the speaker
        // counts. A code on the list therefore cannot be assumed to have counts.
        QTest::newRow("code followed by punctuation only") << QStringLiteral("[A] x [B] ... [A] y") << 0 << "x:1 y:1"
                                                           << "a|b"
                                                           << "a{x:1 y:1}"
                                                           << "x=4,5 y=18,19";
        // The code within the comment does not change the speaker, so z still goes to a. The
        // comment keeps its width, which puts z at 18.
        QTest::newRow("code inside a comment") << QStringLiteral("[A] x (see [B] y) z") << 0 << "x:1 z:1"
                                               << "a"
                                               << "a{x:1 z:1}"
                                               << "x=4,5 z=18,19";
        // An opening parenthesis without its partner hides everything to the end of the text,
        // across line feeds, so the code and the word on the second line are both lost.
        QTest::newRow("unclosed comment masks the rest") << QStringLiteral("[A] x (y\n[B] z") << 0 << "x:1"
                                                         << "a"
                                                         << "a{x:1}"
                                                         << "x=4,5";
        // A code has to close on the line it opens on. The bracket here does not, so b and y are
        // ordinary words and a goes on speaking.
        QTest::newRow("bracket broken by a line feed") << QStringLiteral("[A] x [B\ny] z") << 0 << "x:1 b:1 y:1 z:1"
                                                       << "a"
                                                       << "a{x:1 b:1 y:1 z:1}"
                                                       << "x=4,5 b=7,8 y=9,10 z=12,13";
        // Dropping numbers removes 1999, 3.14 and the superscript two, but keeps the word that
        // mixes letters and digits and also the one-half sign.
        QTest::newRow("numbers dropped, alphanumeric kept")
            << QStringLiteral("1999 3.14 \u00b2 covid19 \u00bd") << 4 << "covid19:1 \u00bd:1"
            << ""
            << ""
            << "covid19=12,19 \u00bd=20,21";
        QTest::newRow("alphanumeric dropped, numbers kept") << QStringLiteral("1999 covid19") << 8 << "1999:1"
                                                            << ""
                                                            << ""
                                                            << "1999=0,4";
        QTest::newRow("apostrophe splits") << QStringLiteral("we're") << 0 << "we:1 re:1"
                                           << ""
                                           << ""
                                           << "we=0,2 re=3,5";
        // The curly apostrophe becomes a straight one in the counted word, so both spellings are
        // one word, while the span covers the five code points of the source.
        QTest::newRow("apostrophe kept") << QStringLiteral("we\u2019re") << 1 << "we're:1"
                                         << ""
                                         << ""
                                         << "we're=0,5";
        // Folding can change a word's length: the sharp s becomes two letters, so both spellings
        // count as strasse. The span still measures the source, 16 to 22 being six code points for
        // a seven-letter word.
        QTest::newRow("case folded") << QStringLiteral("The the STRASSE Stra\u00dfe") << 0 << "the:2 strasse:2"
                                     << ""
                                     << ""
                                     << "the=0,3,4,7 strasse=8,15,16,22";
        QTest::newRow("case kept") << QStringLiteral("The the") << 2 << "The:1 the:1"
                                   << ""
                                   << ""
                                   << "The=0,3 the=4,7";
        // The first spelling takes five code points and the second four. They are counted as one
        // composed word, but their spans, 0 to 5 and 6 to 10, keep the lengths found in the text.
        QTest::newRow("combining accent composed") << QStringLiteral("cafe\u0301 caf\u00e9") << 0 << "caf\u00e9:2"
                                                   << ""
                                                   << ""
                                                   << "caf\u00e9=0,5,6,10";
        // Characters outside the basic plane take two UTF-16 units but count as one position. The
        // letter is 0 to 1, the emoji that ends the word takes 1, the space takes 2, and ab starts
        // at 3.
        QTest::newRow("offsets count code points")
            << QStringLiteral("\U0001D49C\U0001F600 ab \U0001D49Cc") << 0 << "\U0001D49C:1 ab:1 \U0001D49Cc:1"
            << ""
            << ""
            << "\U0001D49C=0,1 ab=3,5 \U0001D49Cc=6,8";
    }
    void partitions()
    {
        QFETCH(QString, text);
        QFETCH(int, policy);
        WordTable words;
        // The two lower bits switch an option on and the two upper ones switch an option off. A
        // policy of 0 thus splits at apostrophes, folds case, and keeps both numbers and words
        // with digits.
        const TokenPolicy options{(policy & 1) != 0, (policy & 2) != 0, (policy & 4) == 0, (policy & 8) == 0};
        const FileWordPartition partition = partition_of(words, text, options, Retention{true, true});
        QTEST(describe_counts(words, *partition.counts), "counts");
        QTEST(speakers_text(partition.speakers), "speakers");
        QTEST(describe_speaker_counts(words, *partition.speaker_counts), "speaker_counts");
        QVERIFY(partition.spans);
        QTEST(spans_text(words, *partition.spans), "spans");
        // The record's tokens are every pattern match, dropped numbers included.
        const auto reference = reference_tokens(partition.source->text, options.keep_apostrophe_forms);
        const TokenArrays tokens = partition.source->token_arrays();
        QCOMPARE(*tokens.starts, reference.first);
        QCOMPARE(*tokens.ends, reference.second);
    }

    // Counts are made whatever is retained. Spans and the source record are absent unless asked
    // for, so code using a partition has to test for them first.
    void partition_without_retention()
    {
        WordTable words;
        const FileWordPartition partition = partition_of(words, QStringLiteral("a b"));
        QVERIFY(!partition.spans);
        QVERIFY(!partition.source);
        QCOMPARE(describe_counts(words, *partition.counts), QStringLiteral("a:1 b:1"));
    }

    // The record keeps what the counts fold away: names stay as written, Ann and ANN apart. The
    // line numbers are those passed in, gaps included, and are not renumbered.
    void partition_source_record()
    {
        WordTable words;
        const std::vector<QString> lines{QStringLiteral("[Ann] hi"), QString(), QStringLiteral("[ANN] hi")};
        const FileWordPartition partition =
            file_word_partition(words, lines, {5, 6, 9}, TokenPolicy(), Retention{false, true});
        const ConcordanceSourceRecord &record = *partition.source;
        QCOMPARE(record.text.to_qstring(), QStringLiteral("[Ann] hi\n\n[ANN] hi"));
        // The first line has 8 code points and its line feed takes position 8, so the empty line
        // starts at 9 and, with only its own line feed to pass, the third starts at 10.
        QCOMPARE(join_numbers(record.line_starts), QStringLiteral("0,9,10"));
        QCOMPARE(record.line_numbers, (std::vector<std::int64_t>{5, 6, 9}));
        // A speaker starts at the opening bracket, not at the first letter of the name. The second
        // code opens the third line, hence 10.
        QCOMPARE(join_numbers(record.speaker_starts), QStringLiteral("0,10"));
        QCOMPARE(record.speaker_names, (std::vector<std::u32string>{U"Ann", U"ANN"}));
        QCOMPARE(join_numbers(*record.token_arrays().starts), QStringLiteral("6,16"));
        QCOMPARE(join_numbers(*record.token_arrays().ends), QStringLiteral("8,18"));
    }

    void partition_tokens_match_reference_on_random_texts()
    {
        // The fixed seed gives the generator the same sequence on each run, so a round that fails
        // can be met again.
        std::mt19937 random(20240611);
        for (int round = 0; round < 300; ++round) {
            const std::vector<QString> lines = test::random_lines(random);
            for (const bool keep : {false, true}) {
                WordTable words;
                TokenPolicy policy;
                policy.keep_apostrophe_forms = keep;
                const FileWordPartition partition = file_word_partition(
                    words, lines, default_line_numbers(lines.size()), policy, Retention{true, true});
                const auto reference = reference_tokens(partition.source->text, keep);
                QCOMPARE(*partition.source->token_arrays().starts, reference.first);
                QCOMPARE(*partition.source->token_arrays().ends, reference.second);
                // Every counted occurrence is one of the record's tokens.
                std::size_t spans = 0;
                for (const auto &entry : *partition.spans) {
                    // The list holds a start and an end for each occurrence, so half its length is
                    // the number of occurrences, which must match the counts summed below.
                    spans += entry.second.size() / 2;
                }
                std::size_t counted = 0;
                for (const WordCount &entry : *partition.counts) {
                    counted += entry.count;
                }
                QCOMPARE(spans, counted);
                // The record may hold more tokens than were counted, since a token the policy
                // leaves out stays in the record. It can never hold fewer.
                QVERIFY(counted <= reference.first.size());
            }
        }
    }

    // A text held in one segment whose form the table made shares the form's joined text;
    // a text over several segments, or without a form, joins its own. Either way the
    // record is the one its lines give.
    void build_shares_segment_text_data()
    {
        // The layout number selects how the table is put together, and "shared" says whether the
        // record must use the very storage of the first segment's form.
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("shared");
        QTest::newRow("one segment with its form") << 0 << true;
        QTest::newRow("text over two segments") << 1 << false;
        QTest::newRow("rows without a form") << 2 << false;
    }
    void build_shares_segment_text()
    {
        QFETCH(int, layout);
        QFETCH(bool, shared);
        const QStringList first{QStringLiteral("[A] h\u00e9 (x [B]) y"), QString(), QStringLiteral("[B] z")};
        const QStringList second{QStringLiteral("[\u4e2d] w"), QStringLiteral("[A] y")};
        CorpusTable table;
        if (layout == 0) {
            table = build_corpus_rows(QStringLiteral("t"), first + second);
        } else if (layout == 1) {
            // The same text name is built twice and the segments are set side by side, so one text
            // lies over two segments. The first segment's form covers only its own lines and
            // cannot serve as the text of the whole.
            std::vector<CorpusTable::SegmentPtr> segments = build_corpus_rows(QStringLiteral("t"), first).segments();
            const std::vector<CorpusTable::SegmentPtr> rest = build_corpus_rows(QStringLiteral("t"), second).segments();
            segments.insert(segments.end(), rest.begin(), rest.end());
            table = CorpusTable::from_segments(std::move(segments));
        } else {
            // Taking the rows out and building a table from them again gives one segment whose
            // form was not made at import, unlike the table of layout 0.
            table = CorpusTable::from_rows(build_corpus_rows(QStringLiteral("t"), first + second).rows());
        }
        QCOMPARE(table.segments().size(), std::size_t(layout == 1 ? 2 : 1));
        // The lines and their numbers are gathered from the segments in table order, whatever the
        // layout, so the expected record is made from just what the table holds.
        std::vector<QString> lines;
        std::vector<std::int64_t> numbers;
        for (const CorpusTable::SegmentPtr &segment : table.segments()) {
            const std::vector<QString> some = segment->current_lines();
            lines.insert(lines.end(), some.begin(), some.end());
            const std::vector<std::int64_t> more = segment->line_numbers();
            numbers.insert(numbers.end(), more.begin(), more.end());
        }
        const auto index = CorpusWordIndex::build(table, test::baseline_key(), Retention{false, true}, 2);
        const SourceRecordPtr record = index->source_cache().at(QStringLiteral("t"));
        WordTable words;
        const FileWordPartition expected =
            file_word_partition(words, lines, numbers, TokenPolicy(), Retention{false, true});
        QVERIFY(*record == *expected.source);
        // The names follow the text, one for each code, so A appears twice. The B inside the
        // comment is left out; the B here is the one opening the third line.
        QCOMPARE(record->speaker_names, (std::vector<std::u32string>{U"A", U"B", U"\u4e2d", U"A"}));
        // Equal characters would prove nothing, since the record must read the same in each
        // layout. Comparing the storage shows whether the text was shared or joined anew.
        const auto data = [](const CodePointText &text) { return text.storage(); };
        // Peeking reads the slot without making a form, so the check does not create what it looks
        // for. The slot may be empty, which is why the form is tested before its text is read.
        const CorpusTextFormPtr form = table.segments().front()->text_form_slot.peek();
        QCOMPARE(form != nullptr && data(form->text) == data(record->text), shared);
    }

    // Codes are stored once each; the list reads as the codes in order, also after being
    // finished and extended again.
    void speaker_code_list_data()
    {
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("repeats");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one code") << 1 << 5;
        QTest::newRow("three codes interleaved") << 3 << 4;
        QTest::newRow("more codes than a scan passes") << 40 << 3;
    }
    // The plain vector of codes is the model: whatever is pushed to the list is pushed to it as
    // well, and the two must read the same at each stage.
    void speaker_code_list()
    {
        QFETCH(int, distinct);
        QFETCH(int, repeats);
        std::vector<std::u32string> codes;
        for (int round = 0; round < repeats; ++round) {
            for (int i = 0; i < distinct; ++i) {
                // Empty, short and long codes, and codes that differ only in case.
                codes.push_back(i == 0       ? std::u32string()
                                : i % 2 == 0 ? u(QStringLiteral("Speaker %1").arg(i))
                                             : u(QStringLiteral("speaker %1").arg(i - 1)));
            }
        }
        SpeakerCodeList list;
        for (const std::u32string &code : codes) {
            list.push_back(code);
        }
        QVERIFY(list == codes);
        QCOMPARE(list.to_vector(), codes);
        QCOMPARE(list.distinct().size(), std::size_t(distinct));
        // A list made from the whole vector must equal one filled code by code. This copy is not
        // extended later, so it also serves to show that unequal lists compare as unequal.
        const SpeakerCodeList copied(codes);
        QVERIFY(copied == list);
        list.shrink_to_fit();
        // Extended after it was finished: known codes are found again, a new one is added.
        for (int i = 0; i < distinct; ++i) {
            list.push_back(codes[static_cast<std::size_t>(i)]);
            codes.push_back(codes[static_cast<std::size_t>(i)]);
        }
        // Only this code is new after the list was finished, so the distinct codes grow by exactly
        // one; the repeats before it must not be stored a second time. With no codes at all, it
        // becomes the only one.
        list.push_back(U"new");
        codes.push_back(U"new");
        QVERIFY(list == codes);
        QVERIFY(list != copied);
        QCOMPARE(list.distinct().size(), std::size_t(distinct + 1));
        // The iterators run over all entries, repeats included, and not over the distinct codes.
        QCOMPARE(std::size_t(list.end() - list.begin()), codes.size());
    }

    // --- Light source records --------------------------------------------------------------

    void light_records_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line_starts");
        QTest::addColumn<QString>("speaker_starts");
        QTest::addColumn<QString>("speaker_names");

        // A text without lines has no line starts, while one empty line has a start at 0. Both
        // have the same empty text, so only the line starts tell them apart.
        QTest::newRow("no lines") << QStringList() << ""
                                  << ""
                                  << ""
                                  << "";
        QTest::newRow("one empty line") << QStringList{QString()} << ""
                                        << "0"
                                        << ""
                                        << "";
        QTest::newRow("empty middle line") << QStringList{"a", "", "bc"} << "a\n\nbc"
                                           << "0,2,3"
                                           << ""
                                           << "";
        // The masked code leaves no trace in the speakers, but the comment still takes up its 9
        // positions, which puts the code C at 20.
        QTest::newRow("code in a comment") << QStringList{"[A] hello (see [B]) [C]"} << "[A] hello (see [B]) [C]"
                                           << "0"
                                           << "0,20"
                                           << "A|C";
        // The empty name and no name at all look the same in the joined names; the speaker start
        // at 0 shows that there is a code.
        QTest::newRow("empty code") << QStringList{"[]"} << "[]"
                                    << "0"
                                    << "0"
                                    << "";
        // The code begins at the first of the two brackets, and the second becomes part of the
        // name.
        QTest::newRow("doubled opening bracket") << QStringList{"[[A]"} << "[[A]"
                                                 << "0"
                                                 << "0"
                                                 << "[A";
        QTest::newRow("bracket over a line end") << QStringList{"x [A", "B] y"} << "x [A\nB] y"
                                                 << "0,5"
                                                 << ""
                                                 << "";
        QTest::newRow("unclosed comment") << QStringList{"(x [A]", "[B]"} << "(x [A]\n[B]"
                                          << "0,7"
                                          << ""
                                          << "";
        // The name is read from the masked text while the record's text keeps the comment. The
        // three blanked characters and the space on either side make five spaces between A and B.
        QTest::newRow("comment inside the brackets") << QStringList{"[A (x) B]"} << "[A (x) B]"
                                                     << "0"
                                                     << "0"
                                                     << "A     B";
        QTest::newRow("case kept") << QStringList{"[Ann] [ANN]"} << "[Ann] [ANN]"
                                   << "0"
                                   << "0,6"
                                   << "Ann|ANN";
        // The emoji counts as one position, so the code starts at 1. The first line is four code
        // points long and the next starts at 5.
        QTest::newRow("astral characters") << QStringList{"\U0001F600[A]", "\U0001F600"} << "\U0001F600[A]\n\U0001F600"
                                           << "0,5"
                                           << "1"
                                           << "A";
    }
    // A light record has lines, speakers and text but no tokens.
    void light_records()
    {
        QFETCH(QStringList, lines);
        const std::vector<QString> source(lines.begin(), lines.end());
        std::vector<std::int64_t> numbers;
        for (int i = 0; i < lines.size(); ++i) {
            // Numbers 5, 7, 9 and so on differ from the lines' positions, so a record that
            // numbered its lines itself would be caught.
            numbers.push_back(5 + i * 2);
        }
        const SourceRecordPtr record = build_concordance_source_record(source, numbers);
        QTEST(record->text.to_qstring(), "text");
        QTEST(join_numbers(record->line_starts), "line_starts");
        QCOMPARE(record->line_numbers, numbers);
        QTEST(join_numbers(record->speaker_starts), "speaker_starts");
        QStringList names;
        for (const std::u32string &name : record->speaker_names) {
            names << q(name);
        }
        QTEST(names.join(QLatin1Char('|')), "speaker_names");
        // The arrays are there but empty, not null, so code that walks the tokens needs no special
        // case for a light record.
        QVERIFY(record->token_arrays().starts->empty());
        QVERIFY(record->token_arrays().ends->empty());
    }

    // --- Posting helpers ------------------------------------------------------------------

    void span_pairs_data()
    {
        QTest::addColumn<QString>("offsets");
        QTest::addColumn<QString>("pairs");
        QTest::newRow("two pairs") << "5,9,12,20"
                                   << "(5,9) (12,20)";
        // An end is missing for the last start, so that start is dropped and the pairs before it
        // are kept. A single value therefore yields no pair.
        QTest::newRow("odd element ignored") << "5,9,12"
                                             << "(5,9)";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one element") << "7"
                                     << "";
    }
    void span_pairs()
    {
        QFETCH(QString, offsets);
        SpanArray array;
        // Skipping empty parts matters for the empty row: an empty string would otherwise split
        // into one empty part and be read as the offset 0.
        for (const QString &value : offsets.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            array.push_back(value.toUInt());
        }
        QTEST(test::describe_spans(analysis_index::span_pairs(array)), "pairs");
    }

    // The rows pin how the spans of several tokens become one list for each text: ordered by
    // start, then by end, with the texts in the order they were selected.
    void merge_indexed_spans_data()
    {
        QTest::addColumn<QString>("postings");  // token:file=offsets;...
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("merged");  // file=offsets;...

        QTest::newRow("interleaved") << "s:f=0,3,10,13;t:f=5,8"
                                     << "s t"
                                     << "f"
                                     << "f=0,3,5,8,10,13";
        // The token s is selected first, but its span 4 to 9 comes after 4 to 6 of t, so the end
        // decides between equal starts and not the order of the tokens.
        QTest::newRow("equal starts ordered by end") << "s:f=4,9;t:f=4,6"
                                                     << "s t"
                                                     << "f"
                                                     << "f=4,6,4,9";
        QTest::newRow("duplicates kept") << "s:f=1,2;t:f=1,2"
                                         << "s t"
                                         << "f"
                                         << "f=1,2,1,2";
        // A token without postings adds nothing, and a text without any spans gets no entry at all
        // rather than an empty one.
        QTest::newRow("absent token and file") << "s:f=1,2"
                                               << "s u"
                                               << "f g"
                                               << "f=1,2";
        // Text f has one empty list and one lone offset, neither of which makes a pair, so f is
        // left out while g is kept.
        QTest::newRow("empty and one-element arrays") << "s:f=;t:f=7;s:g=3,4"
                                                      << "s t"
                                                      << "f g"
                                                      << "g=3,4";
        QTest::newRow("order of the selection") << "s:a=1,2;s:b=3,4"
                                                << "s"
                                                << "b a"
                                                << "b=3,4;a=1,2";
        // A text selected twice is merged once, at its first place, and its spans are not doubled.
        QTest::newRow("repeated file keeps its place") << "s:a=1,2;s:b=3,4"
                                                       << "s"
                                                       << "a b a"
                                                       << "a=1,2;b=3,4";
        QTest::newRow("no tokens") << "s:a=1,2"
                                   << ""
                                   << "a"
                                   << "";
        QTest::newRow("no files") << "s:a=1,2"
                                  << "s"
                                  << ""
                                  << "";
    }
    void merge_indexed_spans()
    {
        QFETCH(QString, postings);
        QFETCH(QString, tokens);
        QFETCH(QString, files);
        WordTable words;
        SpanTable indexed;
        for (const QString &entry : postings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString token = entry.section(QLatin1Char(':'), 0, 0);
            const QString file = entry.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0);
            SpanArray array;
            for (const QString &value :
                 entry.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                array.push_back(value.toUInt());
            }
            // The index operator makes the token's table on first use, so later entries for the
            // same token add further texts to it.
            indexed[words.intern(u(token))].insert_or_assign(file, std::make_shared<const SpanArray>(array));
        }
        std::vector<WordId> token_ids;
        for (const QString &token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Interning gives even a token with no postings a valid id, which is how the row with
            // the absent token reaches the merge.
            token_ids.push_back(words.intern(u(token)));
        }
        std::vector<QString> selected;
        for (const QString &file : files.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            selected.push_back(file);
        }
        QStringList merged;
        for (const auto &entry : analysis_index::merge_indexed_spans(indexed, token_ids, selected)) {
            merged << entry.first + QLatin1Char('=') + join_numbers(*entry.second);
        }
        QTEST(merged.join(QLatin1Char(';')), "merged");
    }

    // --- Sequence streams -----------------------------------------------------------------

    void sequence_scope_keys()
    {
        using K = CorpusWordIndex;
        // A scope is the same whatever order its texts are named in. Speaker codes are folded for
        // case but text names are not, and a name given twice makes a different key.
        QCOMPARE(K::sequence_scope_key({"b", "a"}), K::sequence_scope_key({"a", "b"}));
        QCOMPARE(K::sequence_scope_key({}, {U"Ann"}), K::sequence_scope_key({}, {U"ANN"}));
        QVERIFY(K::sequence_scope_key({"A.txt"}) != K::sequence_scope_key({"a.txt"}));
        QCOMPARE(K::sequence_scope_key(), K::sequence_scope_key({}, {}));
        QVERIFY(K::sequence_scope_key({"a", "a"}) != K::sequence_scope_key({"a"}));
        // The names in the key are sorted by code point. Comparing QStrings by UTF-16 units would
        // put the emoji first, its surrogate being lower than U+FFFD.
        QCOMPARE(K::sequence_scope_key({"\U0001F600", "\uFFFD"}).file_names.front(), QStringLiteral("\uFFFD"));
    }

    // A stream maps each distinct sentence of token ids to the number of times it occurs, so an
    // n-gram's count is its windows in a sentence times that number, summed over the sentences.
    void sequence_counts_data()
    {
        QTest::addColumn<QString>("stream");  // sentence*multiplicity;...
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("counts");  // ngram=count;...
        QTest::addColumn<int>("progress_calls");

        QTest::newRow("width 2, multiplicity 2") << "1 2 3*2" << 2 << "1 2=2;2 3=2" << 1;
        // Three equal tokens hold two overlapping windows of width 2, and the sentence occurs 3
        // times, which makes 6.
        QTest::newRow("repeated token") << "5 5 5*3" << 2 << "5 5=6" << 1;
        // The pair 2 3 must not appear, as windows stop at a sentence's end. Progress is reported
        // once for each of the two sentences.
        QTest::newRow("never across sentences") << "1 2*1;3 4*1" << 2 << "1 2=1;3 4=1" << 2;
        // A sentence shorter than the width adds no counts but is still reported as progress.
        QTest::newRow("too short") << "1 2*1" << 3 << "" << 1;
        // Widths below 1 are taken as 1, here and in the next row, so the single tokens are
        // counted.
        QTest::newRow("width 0 counts single tokens") << "1 2 1*1" << 0 << "1=2;2=1" << 1;
        QTest::newRow("width -2 counts single tokens") << "1 2 1*2" << -2 << "1=4;2=2" << 1;
        // Sentences whose number is zero or negative are left out of the progress total too, so
        // one call remains for three entries.
        QTest::newRow("counts not above 0 left out") << "1 2*0;3 4*-1;5 6*1" << 2 << "5 6=1" << 1;
        // An empty stream that was stored gives an empty result, not a missing one, and no
        // progress call.
        QTest::newRow("empty stream") << "" << 1 << "" << 0;
    }
    void sequence_counts()
    {
        QFETCH(QString, stream);
        QFETCH(int, width);
        SentenceCounts sentences;
        for (const QString &entry : stream.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            TokenIdSequence sentence;
            for (const QString &id :
                 entry.section(QLatin1Char('*'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                sentence.push_back(id.toLongLong());
            }
            sentences.insert_or_assign(sentence, entry.section(QLatin1Char('*'), 1).toLongLong());
        }
        CorpusWordIndex index;
        // A scope with no stored stream yields nothing, which tells the caller that the stream has
        // yet to be made.
        QVERIFY(!index.sequence_counts_for_scope(width, {"f"}));
        index.store_sequence_scope_stream(sentences, {"f"});
        QStringList calls;
        const auto counts =
            index.sequence_counts_for_scope(width, {"f"}, {}, {}, [&](std::int64_t position, std::int64_t total) {
                calls << QStringLiteral("%1/%2").arg(position).arg(total);
            });
        QVERIFY(counts);
        QStringList described;
        for (const auto &entry : *counts) {
            QStringList ids;
            for (const std::int64_t id : entry.first) {
                ids << QString::number(id);
            }
            // The n-grams are written in the order of the result, so the expected strings fix that
            // order as well as the counts.
            described << ids.join(QLatin1Char(' ')) + QLatin1Char('=') + QString::number(entry.second);
        }
        QTEST(described.join(QLatin1Char(';')), "counts");
        QTEST(static_cast<int>(calls.size()), "progress_calls");
        for (int i = 0; i < calls.size(); ++i) {
            // Positions run from 1 to the total without gaps, and the total stays the same from
            // the first call on; two sentences give 1/2 and 2/2.
            QCOMPARE(calls[i], QStringLiteral("%1/%2").arg(i + 1).arg(calls.size()));
        }
    }

    void sequence_counts_of_long_sentences_and_cancel()
    {
        CorpusWordIndex index;
        TokenIdSequence long_sentence;
        for (int i = 0; i < 20000; ++i) {
            long_sentence.push_back(i % 7);
        }
        SentenceCounts sentences;
        sentences.insert_or_assign(long_sentence, 3);
        sentences.insert_or_assign(TokenIdSequence{1, 2}, 1);
        // The stream is stored for speaker A and read back for a, which works because the scope
        // key folds speaker codes.
        index.store_sequence_scope_stream(sentences, {}, {U"A"});
        const auto counts = index.sequence_counts_for_scope(2, {}, {U"a"});
        QVERIFY(counts);
        // Windows over the long sentence: 19999 pairs of 7 kinds, times 3.
        std::int64_t total = 0;
        for (const auto &entry : *counts) {
            total += entry.second;
        }
        QCOMPARE(total, std::int64_t{19999 * 3 + 1});
        // The pair 0 1 starts at positions 0, 7, 14 and so on up to 19992, which is 2857 places,
        // each counted 3 times. The pair 1 2 has as many, and the short sentence adds one more.
        QCOMPARE(counts->at(TokenIdSequence{0, 1}), std::int64_t{2857 * 3});
        QCOMPARE(counts->at(TokenIdSequence{1, 2}), std::int64_t{2857 * 3 + 1});
        int asked = 0;
        // The callback says yes only the first time it is asked. Counting has to stop at that
        // answer and give no result; if the answer were passed over, later ones would let it
        // finish.
        QVERIFY(!index.sequence_counts_for_scope(2, {}, {U"A"}, [&] { return ++asked == 1; }));
        // Storing again under the key replaces the stream.
        index.store_sequence_scope_stream(SentenceCounts{{TokenIdSequence{4}, 1}}, {}, {U"A"});
        // Only token 4 may be left. The earlier stream under this key would give the seven kinds
        // of token from the long sentence.
        QCOMPARE(index.sequence_counts_for_scope(1, {}, {U"A"})->size(), std::size_t{1});
    }
};

// Supplies a main function that runs the slots without a GUI. The moc output has to be included
// after it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(CorpusWordIndexTest)
#include "test_corpus_word_index.moc"
