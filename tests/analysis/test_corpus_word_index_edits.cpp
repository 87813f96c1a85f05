// Keeping a word index in step with corpus edits: replacing, removing and renaming texts
// and renaming speaker codes, each compared with an index built afresh.

#include "analysis/index/corpus_word_index.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/text/text_masking.h"
#include "base/unicode.h"

#include "word_index_test_support.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::analysis_index;
using veldran::test::content_of;
using veldran::test::describe_counts;
using veldran::test::describe_speaker_counts;
using veldran::test::describe_totals;
using veldran::test::describe_vocabulary;
using veldran::test::IndexContent;
using veldran::test::q;
using veldran::test::u;

namespace {

using test::Corpus;

// With no retention given, the index holds neither match spans nor source records, so a test that
// looks at those has to ask for them. The last argument is the apostrophe setting, which must be
// the same in two indexes that are to be compared.
std::shared_ptr<CorpusWordIndex> build(const Corpus &corpus, Retention retention = Retention(), bool keep = false)
{
    return test::build_index(corpus, retention, keep);
}

std::vector<QString> lines(std::initializer_list<const char *> items) { return test::line_list(items); }

// Gives the candidate texts of a word in their stored order, joined by commas. A dash stands both
// for a word the index has no id for and for one with no candidate entry. An entry left behind
// with no names in it would give an empty string instead, so expecting a dash also checks that the
// entry itself is gone.
QString candidates_of(const CorpusWordIndex &index, const char32_t *word)
{
    const auto id = index.words().find(word);
    if (!id || !index.candidate_files().contains(*id)) {
        return QStringLiteral("-");
    }
    QStringList names;
    for (const QString &name : *index.candidate_files().at(*id)) {
        names << name;
    }
    return names.join(QLatin1Char(','));
}

// Lists the texts in the index's own order without sorting them, so that a test can see whether an
// edit kept a text's place. Candidate lists are sorted, and the two can differ after a rename.
QString order_of(const CorpusWordIndex &index)
{
    QStringList names;
    for (const QString &name : index.file_order()) {
        names << name;
    }
    return names.join(QLatin1Char(','));
}

// The speaker codes of a text renamed the way the corpus renames them: every marker
// outside comments whose code folds like `old_code`.
std::vector<QString> with_speaker_renamed(const std::vector<QString> &text_lines, const std::u32string &old_code,
                                          const std::u32string &new_code, bool &touched)
{
    // Joining the lines first gives one run of offsets for the whole text, and lets a comment that
    // goes over a line break be masked as a whole.
    QStringList joined_lines;
    for (const QString &line : text_lines) {
        joined_lines << line;
    }
    const CodePointText text(joined_lines.join(QLatin1Char('\n')));
    // Markers are looked for in the masked copy but cut out of the original, so this relies on
    // masking keeping every character position. Output is taken from the original so that the
    // comments survive the rename.
    const CodePointText masked = text_processing::mask_parenthetical_comments(text);
    std::u32string out;
    std::size_t position = 0;
    touched = false;
    for (const auto &code : text_processing::SPEAKER_CODE_PATTERN.find_spans(masked)) {
        const std::u32string inner = masked.to_utf32(code.inner_start(), code.inner_end() - code.inner_start());
        // Both sides are folded, so renaming ANN also catches [Ann]. A marker passed over here
        // does not move the position, and its text is copied along with the next stretch.
        if (unicode::casefold(inner) != unicode::casefold(old_code)) {
            continue;
        }
        // Copies what lies between the last replaced marker and this one. Renaming Bob to ann in
        // "[Ann] x [Bob] y x" skips the first marker, then copies the eight characters before
        // offset 8, writes [ann] and goes on from offset 13.
        out += text.to_utf32(position, code.start - position);
        out += U"[" + new_code + U"]";
        position = code.end;
        // Set for a matching marker even if the new code is spelled the same as the old one,
        // because the index treats a named text as edited whether or not its characters differ.
        touched = true;
    }
    // The rest after the last replaced marker. With no match at all the position is still 0, and
    // this copies the text whole.
    out += text.to_utf32(position);
    std::vector<QString> result;
    for (const QString &line : q(out).split(QLatin1Char('\n'))) {
        result.push_back(line);
    }
    // Splitting an empty string gives one empty line, so a text of no lines would otherwise come
    // back with one.
    if (text_lines.empty()) {
        result.clear();
    }
    return result;
}

// Python dict order of the corpus totals under the edits' rules, kept beside the corpus.
struct TotalsOrder {
    // Holds the same words as the map of counts between calls; the map sorts its keys and cannot
    // tell the order by itself.
    std::vector<std::u32string> order;
    std::map<std::u32string, std::int64_t> counts;

    // Takes the old counts off, adds the new ones, and only then drops the words left at zero. The
    // order matters: if "x y" becomes "y", y goes from 1 to 0 and back to 1 and keeps its place,
    // where dropping it at once would send it to the end.
    void apply(const std::vector<std::pair<std::u32string, std::uint32_t>> &old_counts,
               const std::vector<std::pair<std::u32string, std::uint32_t>> &new_counts)
    {
        // A word not yet known joins at the end with a count of zero before the change is added,
        // as a new key does in a Python dict.
        auto add = [&](const std::u32string &word, std::int64_t delta) {
            if (counts.count(word) == 0) {
                order.push_back(word);
                counts[word] = 0;
            }
            counts[word] += delta;
        };
        for (const auto &entry : old_counts) {
            // The count is unsigned, so it is widened to a signed type before it is negated;
            // negating it first would wrap round to a large positive number.
            add(entry.first, -static_cast<std::int64_t>(entry.second));
        }
        for (const auto &entry : new_counts) {
            add(entry.first, entry.second);
        }
        std::vector<std::u32string> kept;
        for (const std::u32string &word : order) {
            if (counts[word] > 0) {
                kept.push_back(word);
            } else {
                // The count has to go together with the place in the order. If a zero were left in
                // the map, a word that returned in a later edit would be taken as known and never
                // be listed again.
                counts.erase(word);
            }
        }
        order = kept;
    }
};

}  // namespace

// Qt Test runs the private slots as tests and feeds a slot the rows made by the slot of the same
// name ending in _data. The tests share no members: each builds its own corpus and index, so they
// can run alone or in any order.
class CorpusWordIndexEditsTest : public QObject {
    Q_OBJECT
private slots:
    void replace_file_cases_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("new_lines");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("vocabulary");
        QTest::addColumn<QString>("candidates_x");  // of the word "x"
        QTest::addColumn<QString>("candidates_b");

        // Corpus: a = "x y", c = "x z"; candidates of x: a,c.
        QTest::newRow("new text appended") << "b" << QStringList{"x b"} << "a,c,b"
                                           << "x:3 y:1 z:1 b:1"
                                           << "b x y z"
                                           << "a,b,c"
                                           << "b";
        // The new text has y before x, yet the totals still begin with x. Counts go from x:2 y:1
        // to x:1 y:0 and back, and no word leaves its place on the way.
        QTest::newRow("listed text keeps its place") << "a" << QStringList{"y x"} << "a,c"
                                                     << "x:2 y:1 z:1"
                                                     << "x y z"
                                                     << "a,c"
                                                     << "-";
        // Only this text held y, so its total falls from 1 to 0 and it goes from both the totals
        // and the vocabulary.
        QTest::newRow("word leaves with its last text") << "a" << QStringList{"x"} << "a,c"
                                                        << "x:2 z:1"
                                                        << "x z"
                                                        << "a,c"
                                                        << "-";
        // The same new word lands in different places: w comes last in the totals, which keep the
        // order of arrival, and first in the vocabulary, which is sorted.
        QTest::newRow("new word appended to the totals") << "a" << QStringList{"x y w"} << "a,c"
                                                         << "x:2 y:1 z:1 w:1"
                                                         << "w x y z"
                                                         << "a,c"
                                                         << "-";
        // Words inside parentheses are not counted, so the text now has none. It stays in the text
        // order but is no longer a candidate for x, whose total of 1 comes from c alone.
        QTest::newRow("emptied text stays listed") << "a" << QStringList{"(all comment)"} << "a,c"
                                                   << "x:1 z:1"
                                                   << "x z"
                                                   << "c"
                                                   << "-";
        // The total of y passes through zero within one edit. It stays ahead of z because zeros
        // are dropped only after the new counts are in.
        QTest::newRow("word returning to zero keeps its place") << "a" << QStringList{"y"} << "a,c"
                                                                << "x:1 y:1 z:1"
                                                                << "x y z"
                                                                << "c"
                                                                << "-";
    }
    void replace_file_cases()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, new_lines);
        Corpus corpus;
        corpus.insert_or_assign("a", lines({"x y"}));
        corpus.insert_or_assign("c", lines({"x z"}));
        auto index = build(corpus);
        // A stored stream is put in so that the test can see the edit throw it away. Its content
        // does not matter here, only whether it is still there afterwards.
        index->store_sequence_scope_stream(SentenceCounts{{TokenIdSequence{1}, 1}});
        // Holding this pointer across the edit shows that the index makes new totals rather than
        // changing the ones a caller may still be reading.
        const CorpusTotalsPtr before = index->corpus_totals();
        index->replace_file(name, std::vector<QString>(new_lines.begin(), new_lines.end()));
        QTEST(order_of(*index), "order");
        QTEST(describe_totals(*index), "totals");
        QTEST(describe_vocabulary(*index), "vocabulary");
        QTEST(candidates_of(*index, U"x"), "candidates_x");
        QTEST(candidates_of(*index, U"b"), "candidates_b");
        QVERIFY(index->sequence_scope_streams().empty());
        // A snapshot handed out before the edit never changes.
        QCOMPARE(before->total, std::int64_t{4});
        // "x y" and "x z" make four words, of which x, y and z are distinct. These are the figures
        // before the edit, whichever row is running.
        QCOMPARE(before->counts.size(), std::size_t{3});
        QCOMPARE(index->corpus_unique(), static_cast<std::int64_t>(index->corpus_counts().size()));
    }

    void replace_with_identical_content()
    {
        Corpus corpus;
        corpus.insert_or_assign("b", lines({"[A] x y"}));
        corpus.insert_or_assign("a", lines({"[B] y"}));
        auto index = build(corpus);
        const IndexContent before = content_of(*index);
        const SequenceVocabularyPtr vocabulary = index->sequence_vocabulary();
        // Stored streams are dropped by a replacement even if the text turns out the same, unlike
        // the vocabulary, which is kept as the same object.
        index->store_sequence_scope_stream(SentenceCounts{{TokenIdSequence{1}, 1}});
        index->replace_file("b", lines({"[A] x y"}));
        QCOMPARE(content_of(*index), before);
        QCOMPARE(index->sequence_vocabulary(), vocabulary);  // not even made again
        QVERIFY(index->sequence_scope_streams().empty());
    }

    void replace_keeps_candidates_sorted_and_caches()
    {
        Corpus corpus;
        // The texts go in as c then a, so a candidate list of a,c can only come from sorting and
        // not from the order of insertion.
        corpus.insert_or_assign("c", lines({"x"}));
        corpus.insert_or_assign("a", lines({"x"}));
        auto index = build(corpus, Retention{true, true});
        QCOMPARE(candidates_of(*index, U"x"), QStringLiteral("a,c"));
        // Joined by line breaks, the lines put the two x at offsets 0 and 3, with the empty line
        // between them. That gives the token starts 0 and 3 and the spans 0 to 1 and 3 to 4
        // checked below.
        index->replace_file("b", lines({"x", "", "x"}));
        QCOMPARE(candidates_of(*index, U"x"), QStringLiteral("a,b,c"));
        // Line numbers default to 1..N; the full record follows the new lines.
        const SourceRecordPtr record = index->source_cache().at("b");
        QCOMPARE(record->line_numbers, (std::vector<std::int64_t>{1, 2, 3}));
        QCOMPARE(*record->token_arrays().starts, (OffsetArray{0, 3}));
        // Spans are kept for every word, and the word stays complete.
        const WordId x = *index->words().find(U"x");
        QCOMPARE(*index->match_spans()->at(x).at("b"), (SpanArray{0, 1, 3, 4}));
        QVERIFY(index->complete_match_span_tokens().count(x) != 0);
        // The light records are a separate cache from the full ones. Replacing b made a full
        // record for it but no light one, since there was none to renew.
        QVERIFY(index->concordance_source_cache().empty());
        // A light record is rebuilt only for a text that had one.
        index->add_concordance_source_records({{"a", build_concordance_source_record(lines({"old"}), {7})}});
        // The light record put in for a holds other words and line number 7, so finding "x x" and
        // 9 afterwards proves that it was built again from the new lines and the numbers passed
        // in.
        index->replace_file("a", lines({"x x"}), std::vector<std::int64_t>{9});
        QCOMPARE(index->concordance_source_cache().at("a")->text.to_qstring(), QStringLiteral("x x"));
        QCOMPARE(index->concordance_source_cache().at("a")->line_numbers, (std::vector<std::int64_t>{9}));
        QVERIFY(!index->concordance_source_cache().contains("c"));
    }

    void replace_without_retention()
    {
        Corpus corpus;
        corpus.insert_or_assign("a", lines({"x"}));
        auto index = build(corpus);
        // Spans that are not kept show as a null pointer, not as an empty table, so callers have
        // to test the pointer before they look anything up.
        QVERIFY(!index->match_spans());
        QVERIFY(index->source_cache().empty());
        index->replace_file("a", lines({"x y"}));
        QVERIFY(!index->match_spans());
        QVERIFY(index->source_cache().empty());  // an empty cache stays empty
    }

    void remove_file_cases()
    {
        Corpus corpus;
        corpus.insert_or_assign("a", lines({"b c"}));
        corpus.insert_or_assign("z", lines({"a b"}));
        auto index = build(corpus, Retention{true, false});
        index->store_sequence_scope_stream(SentenceCounts{{TokenIdSequence{1}, 1}});
        // Removing a name that is not listed is no error and changes nothing, so the stored stream
        // survives it.
        index->remove_file("missing");
        QCOMPARE(index->sequence_scope_streams().size(), std::size_t{1});  // nothing changed
        // The word id is read once and used again after the removal. It stays valid, while the
        // sequence id found through it is a place in the sorted vocabulary and moves: b is 1 in "a
        // b c" and 0 in "b c".
        const WordId b = *index->words().find(U"b");
        QCOMPARE(index->sequence_vocabulary()->token_id(b), std::int64_t{1});
        index->remove_file("z");
        // "a" left with its only text, so "b" moved up one place.
        QCOMPARE(describe_vocabulary(*index), QStringLiteral("b c"));
        QCOMPARE(index->sequence_vocabulary()->token_id(b), std::int64_t{0});
        QCOMPARE(candidates_of(*index, U"a"), QStringLiteral("-"));
        // After the removal, id 1 belongs to c and no longer to b. A stream written with the old
        // ids would be read as other words, so it cannot outlive the edit.
        QVERIFY(index->sequence_scope_streams().empty());
        index->remove_file("a");
        QVERIFY(index->file_order().empty());
        QVERIFY(index->candidate_files().empty());
        QCOMPARE(index->corpus_total(), std::int64_t{0});
        QVERIFY(index->complete_match_span_tokens().empty());
        // With spans retained, the table is still there once the last text has gone, only empty. A
        // null pointer would mean that spans were never kept.
        QVERIFY(index->match_spans() && index->match_spans()->empty());
    }

    void rename_file_cases_data()
    {
        QTest::addColumn<QString>("old_name");
        QTest::addColumn<QString>("new_name");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("candidates");
        QTest::addColumn<bool>("streams_kept");

        // A rename to the same name does nothing, which shows in the stored stream being kept.
        QTest::newRow("to itself") << "b"
                                   << "b"
                                   << "b,c"
                                   << "b,c" << true;
        // An unknown old name is passed over without an exception, just as in a removal. It
        // differs from a rename of speakers, where an unknown text is refused.
        QTest::newRow("unknown name") << "q"
                                      << "r"
                                      << "b,c"
                                      << "b,c" << true;
        // The renamed text keeps its first place in the text order, while the candidate list is
        // sorted again and puts d after c.
        QTest::newRow("sorted again") << "b"
                                      << "d"
                                      << "d,c"
                                      << "c,d" << false;
        QTest::newRow("case only is a real rename") << "b"
                                                    << "B"
                                                    << "B,c"
                                                    << "B,c" << false;
    }
    void rename_file_cases()
    {
        QFETCH(QString, old_name);
        QFETCH(QString, new_name);
        Corpus corpus;
        corpus.insert_or_assign("b", lines({"x"}));
        corpus.insert_or_assign("c", lines({"x"}));
        auto index = build(corpus, Retention{true, true});
        // Only b gets a light record, so finding one under the new name shows that the record
        // moved along with the text.
        index->add_concordance_source_records({{"b", build_concordance_source_record(lines({"x"}), {1})}});
        index->store_sequence_scope_stream(SentenceCounts{{TokenIdSequence{1}, 1}});
        const QString totals = describe_totals(*index);
        index->rename_file(old_name, new_name);
        QTEST(order_of(*index), "order");
        QTEST(candidates_of(*index, U"x"), "candidates");
        QTEST(!index->sequence_scope_streams().empty(), "streams_kept");
        QCOMPARE(describe_totals(*index), totals);
        // The first listed name is the text that began as b. Its place does not change, so this
        // gives the new name after a real rename and b where nothing was done, and the checks
        // below fit all rows.
        const QString holder = order_of(*index).section(QLatin1Char(','), 0, 0);
        QVERIFY(index->file_counts().contains(holder));
        QVERIFY(index->source_cache().contains(holder));
        QVERIFY(index->concordance_source_cache().contains(holder));
        QVERIFY(index->match_spans()->at(*index->words().find(U"x")).contains(holder));
        // The one word, x, stays complete. Its spans move to the new name along with the text, so
        // no text that holds it goes without them.
        QCOMPARE(index->complete_match_span_tokens().size(), std::size_t{1});
    }

    void rename_onto_existing_text_refused()
    {
        Corpus corpus;
        corpus.insert_or_assign("a", lines({"x"}));
        corpus.insert_or_assign("b", lines({"y"}));
        auto index = build(corpus, Retention{true, true});
        const IndexContent before = content_of(*index);
        // Going ahead would leave two texts under one name. The refusal has to come before
        // anything is changed, which the comparison with the earlier content checks.
        QVERIFY_EXCEPTION_THROWN(index->rename_file("a", "b"), ValueError);
        QCOMPARE(content_of(*index), before);
    }

    void rename_speaker_cases_data()
    {
        QTest::addColumn<QString>("old_code");
        QTest::addColumn<QString>("new_code");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("speakers_a");
        // Speaker counts are in order of arrival, unlike the speaker list, which is sorted. A
        // renamed code is taken out and added again, so in the first row ann comes after bob
        // although it spoke first.
        QTest::addColumn<QString>("counts_a");
        QTest::addColumn<bool>("a_has_source");
        QTest::addColumn<bool>("b_has_source");

        // a = "[Ann] x [Bob] y x", b = "[Ann] z".
        QTest::newRow("case only") << "ANN"
                                   << "ann" << QStringList{"a"} << "ann|bob"
                                   << "bob{y:1 x:1} ann{x:1}" << false << true;
        // Ann has x:1 and Bob has y:1 x:1, which together give x:2 y:1 under one folded code. The
        // counts are added up, not overwritten.
        QTest::newRow("merge onto an existing code") << "Bob"
                                                     << "ann" << QStringList{"a"} << "ann"
                                                     << "ann{x:2 y:1}" << false << true;
        // Text b is named but has no marker for Cy. It still loses its source record, because
        // records are dropped for the texts named and not for the markers found.
        QTest::newRow("text without the code") << "Cy"
                                               << "Dee" << QStringList{"b"} << "ann|bob"
                                               << "ann{x:1} bob{y:1 x:1}" << true << false;
        // With no texts named, the speakers and records stay as they are, but the stored streams
        // are dropped in this row too.
        QTest::newRow("no names") << "Ann"
                                  << "Zed" << QStringList{} << "ann|bob"
                                  << "ann{x:1} bob{y:1 x:1}" << true << true;
        // A repeated name must count once. The counts of zed stay at x:1, as a second pass over
        // the text would have no ann left to move.
        QTest::newRow("name given twice") << "Ann"
                                          << "Zed" << QStringList{"a", "a"} << "bob|zed"
                                          << "bob{y:1 x:1} zed{x:1}" << false << true;
    }
    void rename_speaker_cases()
    {
        QFETCH(QString, old_code);
        QFETCH(QString, new_code);
        QFETCH(QStringList, names);
        Corpus corpus;
        corpus.insert_or_assign("a", lines({"[Ann] x [Bob] y x"}));
        corpus.insert_or_assign("b", lines({"[Ann] z"}));
        auto index = build(corpus, Retention{true, true});
        index->store_sequence_scope_stream(SentenceCounts{{TokenIdSequence{1}, 1}});
        const QString totals = describe_totals(*index);
        index->rename_speaker(u(old_code), u(new_code), std::vector<QString>(names.begin(), names.end()));
        QStringList speakers;
        for (const std::u32string &code : index->file_speakers().at("a")) {
            speakers << q(code);
        }
        QTEST(speakers.join(QLatin1Char('|')), "speakers_a");
        QTEST(describe_speaker_counts(index->words(), *index->file_speaker_counts().at("a")), "counts_a");
        QTEST(index->source_cache().contains("a"), "a_has_source");
        QTEST(index->source_cache().contains("b"), "b_has_source");
        QVERIFY(index->sequence_scope_streams().empty());
        // Speaker codes are not counted as words, so a rename only moves counts between speakers
        // and leaves the corpus totals alone.
        QCOMPARE(describe_totals(*index), totals);
        // The named texts' words lose their spans there and stop counting as complete.
        const WordId x = *index->words().find(U"x");
        const bool a_named = names.contains("a");
        // Text a is the only one that holds x, so losing its spans there removes the word's whole
        // entry and the lookup gives null. If only b is named, x is not touched.
        QCOMPARE(index->match_spans()->get(x) != nullptr, !a_named);
        QCOMPARE(index->complete_match_span_tokens().count(x) != 0, !a_named);
    }

    void rename_speaker_of_unknown_text_fails()
    {
        Corpus corpus;
        corpus.insert_or_assign("a", lines({"[Ann] x"}));
        auto index = build(corpus);
        const IndexContent before = content_of(*index);
        // The good name comes before the unknown one, so unchanged content shows that a was not
        // renamed before the call failed.
        QVERIFY_EXCEPTION_THROWN(index->rename_speaker(U"Ann", U"Bo", {"a", "nope"}), ValueError);
        QCOMPARE(content_of(*index), before);
    }

    void replacement_after_speaker_rename_does_not_claim_dropped_spans()
    {
        Corpus corpus;
        corpus.insert_or_assign("a", lines({"[Ann] x"}));
        corpus.insert_or_assign("b", lines({"[Ann] x"}));
        auto index = build(corpus, Retention{true, false});
        QVERIFY(index->retains_all_match_spans());
        // Only a is named, so x loses its spans in a and keeps those in b. The replacement of b
        // that follows must not take its own new spans as proof that x is covered.
        index->rename_speaker(U"Ann", U"Bo", {"a"});
        index->replace_file("b", lines({"[Bo] x"}));
        // x has no spans in a any more, so it is not complete, though every span is kept.
        const WordId x = *index->words().find(U"x");
        QVERIFY(index->complete_match_span_tokens().count(x) == 0);
        // Replacing a brings its spans back. Both texts that hold x now have them, and the word
        // counts as complete again.
        index->replace_file("a", lines({"[Bo] x"}));
        QVERIFY(index->complete_match_span_tokens().count(x) != 0);
    }

    // Any sequence of edits leaves the index equal to one built afresh from the edited
    // corpus: counts, speakers, candidates (as sets), totals in the order the edits give
    // them, vocabulary; spans and source records equal wherever the edited index keeps
    // them, and complete words cover every text that holds them.
    void edits_equal_a_rebuild_data()
    {
        QTest::addColumn<int>("retention_kind");  // 0 none, 1 spans, 2 spans and sources
        QTest::addColumn<bool>("keep_apostrophes");
        QTest::newRow("counts only") << 0 << false;
        QTest::newRow("spans") << 1 << true;
        QTest::newRow("spans and sources") << 2 << false;
    }
    void edits_equal_a_rebuild()
    {
        QFETCH(int, retention_kind);
        QFETCH(bool, keep_apostrophes);
        const Retention retention{retention_kind >= 1, retention_kind >= 2};
        // A fixed seed for each row lets a failing run be repeated with the same edits on the same
        // standard library.
        std::mt19937 random(7919u + static_cast<unsigned>(retention_kind));
        // The codes include two that differ only in case, an empty one and one with a letter
        // outside ASCII, so renames can merge speakers and test the folding.
        const std::vector<std::u32string> codes = {U"Ann", U"ANN", U"bob", U"Zed", U"", U"\u00c9va"};
        for (int round = 0; round < 120; ++round) {
            Corpus corpus;
            const int texts = std::uniform_int_distribution<int>(0, 5)(random);
            for (int i = 0; i < texts; ++i) {
                // For up to five texts the names are t0, t7, t3, t10 and t6: all different and not
                // in sorted order, which keeps text order and name order apart.
                corpus.insert_or_assign(QStringLiteral("t%1").arg(i * 7 % 11), test::random_lines(random, 1));
            }
            auto index = build(corpus, retention, keep_apostrophes);
            // The order model starts from the totals of the fresh index and from then on is moved
            // forward by the same edits.
            TotalsOrder order;
            for (const auto &entry : content_of(*index).corpus_counts) {
                order.order.push_back(entry.first);
                order.counts[entry.first] = entry.second;
            }
            // Names of texts that should have no source record in the edited index although a
            // rebuilt one may have it. An edit that makes, drops or moves a record has to update
            // this set too.
            std::set<QString> dropped_sources;
            // Copies the counts out as words, so the result outlives the edit that replaces them.
            // A text that is not listed gives an empty list, which fits a text about to be added.
            auto counts_of = [&](const QString &name) {
                std::vector<std::pair<std::u32string, std::uint32_t>> out;
                const TextCountsPtr *counts = index->file_counts().get(name);
                if (counts != nullptr) {
                    for (const WordCount &entry : **counts) {
                        out.emplace_back(index->words().word(entry.word), entry.count);
                    }
                }
                return out;
            };
            for (int step = 0; step < 8; ++step) {
                const int kind = std::uniform_int_distribution<int>(0, 3)(random);
                // The names are copied because the edit below may change the list they come from.
                std::vector<QString> names(index->file_order().begin(), index->file_order().end());
                // One time in five, or if there are no texts, a name from t0 to t12 is drawn that
                // may not be listed; a replacement then adds a text, while a removal or rename
                // meets an unknown name. Testing for an empty list first also keeps the size minus
                // one from wrapping round.
                const QString some =
                    names.empty() || std::uniform_int_distribution<int>(0, 4)(random) == 0
                        ? QStringLiteral("t%1").arg(std::uniform_int_distribution<int>(0, 12)(random))
                        : names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
                if (kind == 0) {
                    const std::vector<QString> text = test::random_lines(random, 1);
                    const auto old_counts = counts_of(some);
                    // An empty source cache stays empty: the text gets no record then.
                    const bool keeps_sources = !index->source_cache().empty();
                    index->replace_file(some, text);
                    // The new counts are read back from the index, so the model only checks their
                    // order and sums here. Whether they are right is settled by the comparison
                    // with the rebuilt index.
                    order.apply(old_counts, counts_of(some));
                    if (!corpus.contains(some)) {
                        corpus.insert_or_assign(some, text);
                    } else {
                        corpus.at(some) = text;
                    }
                    if (keeps_sources) {
                        dropped_sources.erase(some);
                    } else {
                        dropped_sources.insert(some);
                    }
                } else if (kind == 1) {
                    const auto old_counts = counts_of(some);
                    index->remove_file(some);
                    order.apply(old_counts, {});
                    corpus.erase(some);
                    dropped_sources.erase(some);
                } else if (kind == 2) {
                    const QString target = QStringLiteral("r%1").arg(step);
                    // Renaming onto a text that exists throws, so such a step is skipped.
                    if (corpus.contains(target)) {
                        continue;
                    }
                    index->rename_file(some, target);
                    if (corpus.contains(some)) {
                        // The corpus is copied entry by entry so that the renamed text keeps its
                        // place. Erasing it and adding it again would move it to the end, which
                        // the index does not do.
                        Corpus renamed;
                        for (const auto &entry : corpus) {
                            renamed.insert_or_assign(entry.first == some ? target : entry.first, entry.second);
                        }
                        corpus = std::move(renamed);
                        // A missing record stays missing under the new name, so the mark has to
                        // move with the text.
                        if (dropped_sources.erase(some) != 0) {
                            dropped_sources.insert(target);
                        }
                    }
                } else {
                    const auto pick = [&] {
                        return codes[std::uniform_int_distribution<std::size_t>(0, codes.size() - 1)(random)];
                    };
                    const std::u32string old_code = pick();
                    const std::u32string new_code = pick();
                    // The index is given only the texts in which a marker was found. Drawing the
                    // same code twice still counts as a find, and the index drops the records of
                    // those texts as well.
                    std::vector<QString> touched_names;
                    for (auto &entry : corpus) {
                        bool touched = false;
                        std::vector<QString> renamed = with_speaker_renamed(entry.second, old_code, new_code, touched);
                        if (touched) {
                            entry.second = std::move(renamed);
                            touched_names.push_back(entry.first);
                            dropped_sources.insert(entry.first);
                        }
                    }
                    index->rename_speaker(old_code, new_code, touched_names);
                }
            }
            auto fresh = build(corpus, retention, keep_apostrophes);
            IndexContent edited = content_of(*index);
            IndexContent rebuilt = content_of(*fresh);
            // The order is taken from the edited index before the sorting below destroys it, and
            // compared with the model rather than with the rebuilt index. A rebuild may order
            // words differently: after "x y" becomes "y x", the edited totals still start with x.
            std::vector<std::u32string> expected_order;
            for (const auto &entry : edited.corpus_counts) {
                expected_order.push_back(entry.first);
            }
            QCOMPARE(expected_order, order.order);
            // Text order: texts added by edits come last, as in the corpus model.
            QCOMPARE(edited.file_order.size(), rebuilt.file_order.size());
            std::sort(edited.corpus_counts.begin(), edited.corpus_counts.end());
            std::sort(rebuilt.corpus_counts.begin(), rebuilt.corpus_counts.end());
            QCOMPARE(edited.corpus_counts, rebuilt.corpus_counts);
            QCOMPARE(edited.file_counts, rebuilt.file_counts);
            QCOMPARE(edited.file_speakers, rebuilt.file_speakers);
            QCOMPARE(edited.speaker_counts, rebuilt.speaker_counts);
            QCOMPARE(edited.candidates, rebuilt.candidates);
            QCOMPARE(edited.total, rebuilt.total);
            QCOMPARE(edited.unique, rebuilt.unique);
            QCOMPARE(edited.vocabulary, rebuilt.vocabulary);
            QCOMPARE(edited.has_spans, rebuilt.has_spans);
            // Checked from the edited side only, since renaming speakers may leave it with fewer
            // spans than a rebuild. Those it does have must match exactly.
            for (const auto &posting : edited.spans) {
                for (const auto &file : posting.second) {
                    QCOMPARE(file.second, rebuilt.spans[posting.first][file.first]);
                }
            }
            // A complete word must occur in some text and have spans in every text that holds it.
            // A word missing from the set is not an error, as the edited index may know less than
            // a rebuilt one.
            for (const std::u32string &word : edited.complete) {
                QVERIFY(rebuilt.candidates.count(word) != 0);
                for (const QString &name : rebuilt.candidates[word]) {
                    QVERIFY(edited.spans[word].count(name) != 0);
                }
            }
            for (const auto &entry : rebuilt.sources) {
                // A record in the set must really be absent, not merely be allowed to be, so one
                // left over from before a speaker rename is caught here.
                if (dropped_sources.count(entry.first) != 0) {
                    QVERIFY(edited.sources.count(entry.first) == 0);
                } else {
                    QCOMPARE(QStringList(edited.sources[entry.first].begin(), edited.sources[entry.first].end()),
                             QStringList(entry.second.begin(), entry.second.end()));
                }
            }
            // The loop above goes through the rebuilt records and cannot see extra ones. This one
            // finds a record still held under a name that was removed or renamed.
            for (const auto &entry : edited.sources) {
                QVERIFY(rebuilt.sources.count(entry.first) != 0);
            }
        }
    }
};

// Makes a main function without a GUI application, so the tests need no display. The moc output
// included after it is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(CorpusWordIndexEditsTest)
#include "test_corpus_word_index_edits.moc"
