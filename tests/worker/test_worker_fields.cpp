// A worker's fields: the defaults of an unconfigured worker, and the clamps and
// normalisations its constructor applies to what it is given.

#include "analysis/sequences/speaker_statistics.h"
#include "worker/worker.h"

#include <QtTest>

#include <cstdint>
#include <map>

using namespace veldran;

// Each test builds a worker straight from a WorkerFields and reads the result back through
// fields(), so only the work of the constructor is seen; no run or thread is started. The
// table-driven tests take one field or filter per row, and the remaining ones deal with values
// where unset, empty and filled must stay distinct.
class TestWorkerFields : public QObject {
    Q_OBJECT

private slots:
    void defaults_of_a_worker_made_without_keywords();
    void integer_clamps_data();
    void integer_clamps();
    void empty_candidate_list_stays_a_list();
    void no_speaker_scope_value_becomes_the_empty_code();
    void sequence_filter_data();
    void sequence_filter();
};

// Pins what a caller gets for every field it leaves alone. A changed default would alter runs that
// never mention the field, so it has to be changed here on purpose.
void TestWorkerFields::defaults_of_a_worker_made_without_keywords()
{
    const Worker worker;
    // The reference points into the worker, which therefore has to outlive it.
    const WorkerFields &fields = worker.fields();
    QCOMPARE(fields.match_mode, text_processing::MatchMode::equals);
    QCOMPARE(fields.context_characters, std::int64_t(80));
    QVERIFY(!fields.context_words);
    QCOMPARE(fields.ngram_size, std::int64_t(1));
    QCOMPARE(fields.sequence_minimum_frequency, std::int64_t(1));
    QCOMPARE(fields.max_between_words, std::int64_t(0));
    QCOMPARE(fields.candidate_phrase_anchor_index, std::int64_t(0));
    QCOMPARE(fields.concordance_request_id, std::int64_t(0));
    QVERIFY(fields.include_numbers);
    QVERIFY(fields.include_alphanumeric);
    QVERIFY(fields.include_one_character);
    QVERIFY(!fields.word_list_case_sensitive);
    QVERIFY(!fields.keep_apostrophe_forms);
    QVERIFY(!fields.case_sensitive);
    QVERIFY(!fields.exclude_exact);
    QVERIFY(!fields.partial_final_word);
    QVERIFY(!fields.include_comments);
    QVERIFY(!fields.sort_by_freq);
    // From here on the checks are mostly for "not set", which is a different state from an empty
    // list or text. An unset candidate list leaves the search unrestricted, while an empty one is
    // a scope of its own.
    QVERIFY(!fields.candidate_file_names);
    QVERIFY(!fields.candidate_match_spans);
    QVERIFY(!fields.candidate_phrase_anchor_spans);
    QVERIFY(!fields.candidate_source_cache);
    QVERIFY(!fields.speaker_names_to_search);
    QVERIFY(!fields.file_names_to_search);
    QVERIFY(!fields.search_query);
    QVERIFY(!fields.pattern);
    QVERIFY(!fields.file_name);
    QVERIFY(!fields.org_df);
    QVERIFY(!fields.word_count_index);
    QVERIFY(!fields.word_count_index_path);
    QVERIFY(!fields.word_count_index_signature);
    QVERIFY(!fields.word_list_baseline_cache_key);
    QVERIFY(fields.source_model == nullptr);
    QVERIFY(!fields.file_path);
    // The default mode has the same name that an empty mode is turned into, so both ways of not
    // choosing agree.
    QCOMPARE(fields.sequence_filter_mode, QStringLiteral("contains"));
    QCOMPARE(fields.sequence_word_filter, QString());
    // There is one cancel flag for each of these kinds of run, and all start out clear.
    QVERIFY(!worker.concordance_cancel_requested());
    QVERIFY(!worker.word_list_cancel_requested());
    QVERIFY(!worker.sequence_cancel_requested());
}

// The rows mark out the ranges: ngram_size is held to 1 to 4, the minimum frequency to at least 1,
// and the gap and anchor index to at least 0. Out-of-range values move to the nearest bound and
// are not rejected.
void TestWorkerFields::integer_clamps_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("given");
    QTest::addColumn<qint64>("stored");

    QTest::newRow("ngram_size 0") << "ngram_size" << qint64(0) << qint64(1);
    // The only upper bound in the table: 7 comes down to 4, while 4 itself passes unchanged below.
    QTest::newRow("ngram_size 7") << "ngram_size" << qint64(7) << qint64(4);
    QTest::newRow("ngram_size -3") << "ngram_size" << qint64(-3) << qint64(1);
    QTest::newRow("ngram_size 4") << "ngram_size" << qint64(4) << qint64(4);
    QTest::newRow("ngram_size 2") << "ngram_size" << qint64(2) << qint64(2);
    QTest::newRow("minimum frequency 0") << "sequence_minimum_frequency" << qint64(0) << qint64(1);
    QTest::newRow("minimum frequency -2") << "sequence_minimum_frequency" << qint64(-2) << qint64(1);
    QTest::newRow("minimum frequency 5") << "sequence_minimum_frequency" << qint64(5) << qint64(5);
    QTest::newRow("max_between_words -5") << "max_between_words" << qint64(-5) << qint64(0);
    QTest::newRow("max_between_words 3") << "max_between_words" << qint64(3) << qint64(3);
    QTest::newRow("anchor index -1") << "candidate_phrase_anchor_index" << qint64(-1) << qint64(0);
    QTest::newRow("anchor index 2") << "candidate_phrase_anchor_index" << qint64(2) << qint64(2);
    // The request id is a label handed back to the caller, not a quantity, so a negative one must
    // come through unchanged.
    QTest::newRow("request id negative kept") << "concordance_request_id" << qint64(-4) << qint64(-4);
    // Zero is a valid width of context and must not be mistaken for "not given" and replaced by
    // the default of 80.
    QTest::newRow("context characters kept") << "context_characters" << qint64(0) << qint64(0);
}

void TestWorkerFields::integer_clamps()
{
    QFETCH(QString, field);
    QFETCH(qint64, given);
    QFETCH(qint64, stored);

    // Turns the field name of a row into a pointer to the member, so one body can set and read any
    // of them. A further integer field needs an entry here as well as its rows; at() throws for a
    // name that is not listed.
    const std::map<QString, std::int64_t WorkerFields::*> members{
        {QStringLiteral("ngram_size"), &WorkerFields::ngram_size},
        {QStringLiteral("sequence_minimum_frequency"), &WorkerFields::sequence_minimum_frequency},
        {QStringLiteral("max_between_words"), &WorkerFields::max_between_words},
        {QStringLiteral("candidate_phrase_anchor_index"), &WorkerFields::candidate_phrase_anchor_index},
        {QStringLiteral("concordance_request_id"), &WorkerFields::concordance_request_id},
        {QStringLiteral("context_characters"), &WorkerFields::context_characters},
    };
    const auto member = members.at(field);
    WorkerFields fields;
    fields.*member = given;
    const Worker worker(fields);
    // The cast gives both sides the same type, which QCOMPARE requires; the two 64-bit names may
    // stand for different built-in types on some platforms.
    QCOMPARE(qint64(worker.fields().*member), stored);
}

// Guards the difference between a list without entries and no list at all. If an empty list were
// taken as unset, a search limited to no files would run over the whole corpus.
void TestWorkerFields::empty_candidate_list_stays_a_list()
{
    WorkerFields fields;
    fields.candidate_file_names = QStringList();
    const Worker empty(fields);
    QVERIFY(empty.fields().candidate_file_names.has_value());
    QVERIFY(empty.fields().candidate_file_names->isEmpty());

    fields.candidate_file_names = QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt")};
    const Worker named(fields);
    // The names come back in the order given, b before a, so the constructor does not sort them.
    QCOMPARE(*named.fields().candidate_file_names, (QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
}

// The marker for "no speaker assigned" is replaced wherever it occurs. Order and duplicates
// survive: marker, B, A, marker becomes empty, B, A, empty.
void TestWorkerFields::no_speaker_scope_value_becomes_the_empty_code()
{
    using speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE;
    WorkerFields fields;
    fields.speaker_names_to_search =
        QStringList{NO_SPEAKER_ASSIGNED_SCOPE, QStringLiteral("B"), QStringLiteral("A"), NO_SPEAKER_ASSIGNED_SCOPE};
    const Worker worker(fields);
    QCOMPARE(*worker.fields().speaker_names_to_search,
             (QStringList{QString(), QStringLiteral("B"), QStringLiteral("A"), QString()}));
    // Without a speaker list nothing is replaced, and the field stays unset.
    QVERIFY(!Worker().fields().speaker_names_to_search);
}

// Two treatments are told apart. For "contains" the text is trimmed and lower-cased but otherwise
// kept as typed; for "begins" it is cut into words that are joined again by single spaces.
void TestWorkerFields::sequence_filter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("keep_apostrophe_forms");
    QTest::addColumn<QString>("stored_mode");
    QTest::addColumn<QString>("stored_filter");

    // The outer spaces go and the curly apostrophe becomes a straight one, while the double space
    // and the comma inside remain.
    QTest::newRow("contains: trimmed and folded, kept whole")
        << "contains" << QStringLiteral("  The  CAT\u2019s, ") << false << "contains" << QStringLiteral("the  cat's,");
    // The mode itself is stored as "contains", so later code does not meet the empty form.
    QTest::newRow("empty mode counts as contains")
        << "" << QStringLiteral("  The  CAT, ") << false << "contains" << QStringLiteral("the  cat,");
    // Unlike in the rows above, the comma disappears and the double space shrinks to one.
    QTest::newRow("begins: cut into words")
        << "begins" << QStringLiteral("  The  CAT, sat ") << false << "begins" << QStringLiteral("the cat sat");
    // The apostrophe separates words here, so one typed word becomes two; the next row keeps it
    // whole with the same text.
    QTest::newRow("begins: apostrophe forms split")
        << "begins" << QStringLiteral("We're home") << false << "begins" << QStringLiteral("we re home");
    QTest::newRow("begins: apostrophe forms kept")
        << "begins" << QStringLiteral("We're home") << true << "begins" << QStringLiteral("we're home");
    // Nothing but spaces leaves an empty filter, yet the chosen mode is kept.
    QTest::newRow("blank filter") << "begins" << QStringLiteral("   ") << false << "begins" << QString();
}

void TestWorkerFields::sequence_filter()
{
    QFETCH(QString, mode);
    QFETCH(QString, value);
    QFETCH(bool, keep_apostrophe_forms);
    QFETCH(QString, stored_mode);
    QFETCH(QString, stored_filter);

    WorkerFields fields;
    fields.sequence_filter_mode = mode;
    fields.sequence_word_filter = value;
    // Has to be set before the worker is made, because the constructor cuts the filter into words
    // according to it.
    fields.keep_apostrophe_forms = keep_apostrophe_forms;
    const Worker worker(fields);
    QCOMPARE(worker.fields().sequence_filter_mode, stored_mode);
    QCOMPARE(worker.fields().sequence_word_filter, stored_filter);
}

QTEST_GUILESS_MAIN(TestWorkerFields)
#include "test_worker_fields.moc"
