#include "analysis/concordance/concordance_analysis.h"
#include "analysis/concordance/concordance_file_scan.h"
#include "analysis/concordance/concordance_word_context.h"

#include "concordance_test_support.h"
#include "support/test_support.h"

#include <QThread>
#include <QtTest>

using namespace veldran;
using namespace veldran::concordance;
using veldran::test::corpus_of;
using veldran::test::RecordingSearch;

namespace {

using Files = std::vector<std::pair<QString, QString>>;

// Option letters: c case-sensitive, x exclude exact, s split apostrophe forms, i include
// comments, p partial final word, w contexts in words.
void apply_flags(ConcordanceSearchInputs &in, const QString &flags)
{
    in.case_sensitive = flags.contains(QLatin1Char('c'));
    in.exclude_exact = flags.contains(QLatin1Char('x'));
    in.keep_apostrophe_forms = !flags.contains(QLatin1Char('s'));
    in.include_comments = flags.contains(QLatin1Char('i'));
    in.partial_final_word = flags.contains(QLatin1Char('p'));
    if (flags.contains(QLatin1Char('w'))) {
        in.context_words = 5;
    }
}

// "file:line:speaker:start-end" per row, with ":open" and ":comment" for the flags, in row
// order; the original orders must run 0, 1, 2, ...
QString rows_text(const RecordingSearch &search)
{
    QStringList out;
    const ConcordanceResult &result = *search.concordance_result;
    if (!result.rows) {
        return QStringLiteral("<no rows>");
    }
    int64_t expected_order = 0;
    for (const ConcordanceRow &row : result.rows->to_list()) {
        if (row.original_order != expected_order++) {
            return QStringLiteral("<order %1>").arg(row.original_order);
        }
        out << QStringLiteral("%1:%2:%3:%4-%5%6%7")
                   .arg((*result.files)[static_cast<size_t>(row.file_index)].name)
                   .arg(row.line_number)
                   .arg(row.speaker)
                   .arg(row.start)
                   .arg(row.end)
                   .arg(row.open_ended_match ? QStringLiteral(":open") : QString())
                   .arg(row.match_is_comment ? QStringLiteral(":comment") : QString());
    }
    return out.join(QLatin1Char(' '));
}

const Files two_files{{QStringLiteral("a.txt"), QStringLiteral("[A] the cat\nsat on the mat\n[B] The end")},
                      {QStringLiteral("b.txt"), QStringLiteral("no speaker the\n[C] the")}};

}  // namespace

class ConcordanceSearchTest : public QObject {
    Q_OBJECT
private slots:
    void rows_of_a_search_data()
    {
        QTest::addColumn<QString>("query");  // "<none>": the pattern "th.n" instead
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<int>("max_between");
        QTest::addColumn<bool>("lazy");
        QTest::addColumn<QString>("rows");

        const QStringList every;
        QTest::newRow("one word: lines, speakers, order across files")
            << QStringLiteral("the") << QStringLiteral("equals") << QString() << every << 0 << true
            << QStringLiteral("a.txt:1:A:4-7 a.txt:2:A:19-22 a.txt:3:B:31-34 b.txt:1::11-14 b.txt:2:C:19-22");
        QTest::newRow("speaker scope on lazy rows")
            << QStringLiteral("the") << QStringLiteral("equals") << QString()
            << QStringList{QStringLiteral("A"), QStringLiteral("C")} << 0 << true
            << QStringLiteral("a.txt:1:A:4-7 a.txt:2:A:19-22 b.txt:2:C:19-22");
        QTest::newRow("the empty code keeps text before the first code")
            << QStringLiteral("the") << QStringLiteral("equals") << QString() << QStringList{QString()} << 0 << true
            << QStringLiteral("b.txt:1::11-14");
        QTest::newRow("case kept") << QStringLiteral("The") << QStringLiteral("equals") << QStringLiteral("c") << every
                                   << 0 << true << QStringLiteral("a.txt:3:B:31-34");
        QTest::newRow("exact excluded: rows one per match")
            << QStringLiteral("th") << QStringLiteral("starts_with") << QStringLiteral("x") << every << 0 << false
            << QStringLiteral("a.txt:1:A:4-7 a.txt:2:A:19-22 a.txt:3:B:31-34 b.txt:1::11-14 b.txt:2:C:19-22");
        QTest::newRow("phrase, speaker scope")
            << QStringLiteral("the cat") << QStringLiteral("equals") << QString() << QStringList{QStringLiteral("A")}
            << 0 << false << QStringLiteral("a.txt:1:A:4-11");
        QTest::newRow("no query: the pattern") << QStringLiteral("<none>") << QStringLiteral("equals") << QString()
                                               << every << 0 << false << QStringLiteral("b.txt:1::11-15");
    }
    void rows_of_a_search()
    {
        QFETCH(QString, query);
        QFETCH(QString, mode);
        QFETCH(QString, flags);
        QFETCH(QStringList, speakers);
        QFETCH(int, max_between);
        QFETCH(bool, lazy);
        QFETCH(QString, rows);
        Files files = two_files;
        if (query == QStringLiteral("<none>")) {
            files[1].second = QStringLiteral("no speaker THEN\n[C] the");
        }
        for (int threads : {0, 3}) {
            RecordingSearch search;
            search.concordance_scan_threads = threads;
            ConcordanceSearchInputs &in = search.concordance_inputs;
            in.org_df = corpus_of(files);
            if (query == QStringLiteral("<none>")) {
                in.pattern = QStringLiteral("th.n");
            } else {
                in.search_query = query;
            }
            in.match_mode = text_processing::match_mode_from_name(mode.toStdString());
            apply_flags(in, flags);
            if (!speakers.isEmpty()) {
                in.speaker_names_to_search = speakers;
            }
            in.max_between_words = max_between;
            search.process_concordance_results();
            QCOMPARE(search.results, 1);
            QCOMPARE(rows_text(search), rows);
            QCOMPARE(search.reported_token_count, static_cast<int64_t>(search.concordance_result->rows->size()));
            QCOMPARE(dynamic_cast<ConcordanceLazyRows *>(search.concordance_result->rows.get()) != nullptr, lazy);
        }
    }

    void rows_of_one_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("max_between");
        QTest::addColumn<QString>("rows");

        QTest::newRow("a code inside a comment is no speaker")
            << QStringLiteral("[A] we (see [B]) go\non") << QStringLiteral("go") << QStringLiteral("equals")
            << QString() << 0 << QStringLiteral("t:1:A:17-19");
        QTest::newRow("a match before the first code")
            << QStringLiteral("hi there\n[A] hi") << QStringLiteral("hi") << QStringLiteral("equals") << QString() << 0
            << QStringLiteral("t:1::0-2 t:2:A:13-15");
        QTest::newRow("comment searched: flagged")
            << QStringLiteral("[A] yes (laughs) laughs") << QStringLiteral("laughs") << QStringLiteral("equals")
            << QStringLiteral("i") << 0 << QStringLiteral("t:1:A:9-15:comment t:1:A:17-23");
        QTest::newRow("comment not searched")
            << QStringLiteral("[A] yes (laughs) laughs") << QStringLiteral("laughs") << QStringLiteral("equals")
            << QString() << 0 << QStringLiteral("t:1:A:17-23");
        QTest::newRow("between markers: closed and open-ended")
            << QStringLiteral("<< a b >> x\n<< c d") << QStringLiteral("<< >>") << QStringLiteral("between_markers")
            << QString() << 0 << QStringLiteral("t:1::2-7 t:2::14-18:open");
        QTest::newRow("between markers: word limit")
            << QStringLiteral("<a b> <a b c> <a (x y) b>") << QStringLiteral("< >") << QStringLiteral("between_markers")
            << QString() << 2 << QStringLiteral("t:1::1-4 t:1::15-24");
        QTest::newRow("between markers: no limit")
            << QStringLiteral("<a b> <a b c>") << QStringLiteral("< >") << QStringLiteral("between_markers")
            << QString() << 0 << QStringLiteral("t:1::1-4 t:1::7-12");
        QTest::newRow("we're is one word whatever the apostrophe option")
            << QStringLiteral("we're here") << QStringLiteral("we're") << QStringLiteral("equals")
            << QStringLiteral("s") << 0 << QString();
        QTest::newRow("a character above U+FFFF shifts one offset")
            << QStringLiteral("\U0001F600 go go") << QStringLiteral("go") << QStringLiteral("equals") << QString() << 0
            << QStringLiteral("t:1::2-4 t:1::5-7");
    }
    void rows_of_one_text()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, mode);
        QFETCH(QString, flags);
        QFETCH(int, max_between);
        QFETCH(QString, rows);
        RecordingSearch search;
        ConcordanceSearchInputs &in = search.concordance_inputs;
        in.org_df = corpus_of({{QStringLiteral("t"), text}});
        in.search_query = query;
        in.match_mode = text_processing::match_mode_from_name(mode.toStdString());
        apply_flags(in, flags);
        in.max_between_words = max_between;
        search.process_concordance_results();
        QCOMPARE(rows_text(search), rows);
    }

    void one_word_with_an_apostrophe_takes_the_lazy_path()
    {
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of({{QStringLiteral("t"), QStringLiteral("we're here")}});
        search.concordance_inputs.search_query = QStringLiteral("we're");
        search.concordance_inputs.keep_apostrophe_forms = false;
        search.process_concordance_results();
        QVERIFY(dynamic_cast<ConcordanceLazyRows *>(search.concordance_result->rows.get()) != nullptr);
    }

    void progress_sequences_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("progress");

        QTest::newRow("10 files without matches")
            << 10 << QStringLiteral("nothing here") << QStringLiteral("1 10 20 30 40 50 60 70 80 90 99 100");
        QTest::newRow("one file of 5000 matches")
            << 1 << QStringLiteral("abc ").repeated(5000) << QStringLiteral("1 40 81 99 100");
    }
    void progress_sequences()
    {
        QFETCH(int, files);
        QFETCH(QString, text);
        QFETCH(QString, progress);
        Files corpus;
        for (int k = 0; k < files; ++k) {
            corpus.emplace_back(QStringLiteral("f%1").arg(k), text);
        }
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of(corpus);
        // Every "abc" is a match, one row per match.
        search.concordance_inputs.search_query = QStringLiteral("ab");
        search.concordance_inputs.match_mode = text_processing::MatchMode::starts_with;
        search.concordance_inputs.exclude_exact = true;
        search.process_concordance_results();
        QCOMPARE(search.progress_text(), progress);
    }

    void empty_scopes_publish_an_empty_result_data()
    {
        QTest::addColumn<bool>("empty_file_list");
        QTest::newRow("empty file list") << true;
        QTest::newRow("hint leaving no file") << false;
    }
    void empty_scopes_publish_an_empty_result()
    {
        QFETCH(bool, empty_file_list);
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of(two_files);
        search.concordance_inputs.search_query = QStringLiteral("the");
        if (empty_file_list) {
            search.concordance_inputs.file_names_to_search = QStringList();
        } else {
            search.concordance_inputs.candidate_file_names = QStringList{QStringLiteral("zz.txt")};
        }
        search.process_concordance_results();
        QCOMPARE(search.progress_text(), QStringLiteral("1 100"));
        QCOMPARE(search.results, 1);
        QCOMPARE(search.reported_token_count, int64_t(0));
        QVERIFY(!search.concordance_result->rows);
        QVERIFY(!search.concordance_result->files);
        QVERIFY(!search.concordance_result->learned_concordance_index_tokens);
    }

    void scan_follows_the_table_and_the_last_hint()
    {
        const Files files{{QStringLiteral("a"), QStringLiteral("x the")},
                          {QStringLiteral("b"), QStringLiteral("the")},
                          {QStringLiteral("c"), QStringLiteral("the the")}};
        {
            // The last present hint decides; c's spans come from the hint, unsearched.
            RecordingSearch search;
            search.concordance_scan_threads = 0;
            ConcordanceSearchInputs &in = search.concordance_inputs;
            in.org_df = corpus_of(files);
            in.search_query = QStringLiteral("the");
            in.file_names_to_search = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
            in.candidate_match_spans =
                SpanMap{{QStringLiteral("b"), std::make_shared<const OffsetArray>(OffsetArray{0, 3})},
                        {QStringLiteral("c"), std::make_shared<const OffsetArray>(OffsetArray{4, 7})}};
            in.candidate_file_names = QStringList{QStringLiteral("c"), QStringLiteral("a")};
            search.process_concordance_results();
            QCOMPARE(search.scanned_files(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
            QCOMPARE(search.matcher_calls.load(), 1);
            QCOMPARE(rows_text(search), QStringLiteral("a:1::2-5 c:1::4-7"));
        }
        {
            // Table order, whatever the order of the names.
            RecordingSearch search;
            search.concordance_inputs.org_df = corpus_of(files);
            search.concordance_inputs.search_query = QStringLiteral("the");
            search.concordance_inputs.file_names_to_search = QStringList{QStringLiteral("b"), QStringLiteral("a")};
            search.process_concordance_results();
            QCOMPARE(search.scanned_files(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        }
    }

    void identical_texts_share_one_matcher_run_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("on the search thread") << 0;
        QTest::newRow("ahead on four threads") << 4;
    }
    void identical_texts_share_one_matcher_run()
    {
        QFETCH(int, threads);
        RecordingSearch search;
        search.concordance_scan_threads = threads;
        // Different speaker codes, the same searchable text.
        search.concordance_inputs.org_df = corpus_of({{QStringLiteral("a"), QStringLiteral("[A] go go")},
                                                      {QStringLiteral("b"), QStringLiteral("[B] go go")},
                                                      {QStringLiteral("c"), QStringLiteral("[A] go go")}});
        search.concordance_inputs.search_query = QStringLiteral("go");
        search.process_concordance_results();
        QCOMPARE(search.matcher_calls.load(), 1);
        QCOMPARE(rows_text(search), QStringLiteral("a:1:A:4-6 a:1:A:7-9 b:1:B:4-6 b:1:B:7-9 c:1:A:4-6 c:1:A:7-9"));
    }

    void texts_prepared_ahead_in_many_batches_keep_their_order_data()
    {
        QTest::addColumn<int>("texts");
        QTest::addColumn<int>("lines");
        QTest::newRow("long texts: batches cut by lines") << 12 << 3000;
        QTest::newRow("one-line texts: batches cut by texts") << 2100 << 1;
    }
    void texts_prepared_ahead_in_many_batches_keep_their_order()
    {
        QFETCH(int, texts);
        QFETCH(int, lines);
        Files files;
        int matched_lines = 0;
        for (int k = 0; k < texts; ++k) {
            QStringList text;
            for (int line = 0; line < lines; ++line) {
                // Some lines without a match, so that texts and lines differ in rows.
                const bool matched = (k + line) % 7 != 0;
                text << (matched ? QStringLiteral("[A] go %1 go").arg(line) : QStringLiteral("[B] no"));
                matched_lines += matched ? 1 : 0;
            }
            files.emplace_back(QStringLiteral("f%1").arg(k, 4, 10, QLatin1Char('0')), text.join(QLatin1Char('\n')));
        }
        QString on_the_search_thread;
        for (int threads : {0, 3}) {
            RecordingSearch search;
            search.concordance_scan_threads = threads;
            search.concordance_inputs.org_df = corpus_of(files);
            search.concordance_inputs.search_query = QStringLiteral("go");
            search.process_concordance_results();
            QCOMPARE(search.results, 1);
            const QString rows = rows_text(search);
            if (threads == 0) {
                on_the_search_thread = rows;
                QCOMPARE(rows.count(QLatin1Char(' ')) + 1, 2 * matched_lines);
            } else {
                QCOMPARE(rows, on_the_search_thread);
            }
        }
    }

    void span_cache_holds_256_texts()
    {
        Files files;
        for (int k = 0; k < 257; ++k) {
            files.emplace_back(QStringLiteral("f%1").arg(k), QStringLiteral("go %1").arg(k));
        }
        files.emplace_back(QStringLiteral("again-first"), QStringLiteral("go 0"));
        files.emplace_back(QStringLiteral("again-last"), QStringLiteral("go 256"));
        RecordingSearch search;
        search.concordance_scan_threads = 0;
        search.concordance_inputs.org_df = corpus_of(files);
        search.concordance_inputs.search_query = QStringLiteral("go");
        search.process_concordance_results();
        // The first text is cached, the 257th is not.
        QCOMPARE(search.matcher_calls.load(), 258);
        QCOMPARE(search.reported_token_count, int64_t(259));
    }

    void passages_between_markers_are_keyed_by_their_text()
    {
        // The same searchable text, but the opening marker stands in one speaker code only.
        RecordingSearch search;
        search.concordance_scan_threads = 0;
        search.concordance_inputs.org_df = corpus_of(
            {{QStringLiteral("a"), QStringLiteral("[x] a !")}, {QStringLiteral("b"), QStringLiteral("[b] a !")}});
        search.concordance_inputs.search_query = QStringLiteral("x !");
        search.concordance_inputs.match_mode = text_processing::MatchMode::between_markers;
        search.process_concordance_results();
        QCOMPARE(rows_text(search), QStringLiteral("a:1:x:2-6"));
    }

    void cancel_before_the_start()
    {
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of(two_files);
        search.concordance_inputs.search_query = QStringLiteral("the");
        search.request_concordance_cancel();
        search.process_concordance_results();
        QCOMPARE(search.progress_text(), QString());
        QCOMPARE(search.cancelled, 1);
        QCOMPARE(search.results, 0);
        QVERIFY(!search.concordance_result);
        // Later checkpoints still stop, silently.
        QVERIFY(search.finish_cancelled_concordance_work());
        QCOMPARE(search.cancelled, 1);
    }

    void cancel_during_the_scan_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("flag, on the search thread") << 0 << false;
        QTest::newRow("flag, scanning ahead") << 4 << false;
        QTest::newRow("thread interruption") << 4 << true;
    }
    void cancel_during_the_scan()
    {
        QFETCH(int, threads);
        QFETCH(bool, interrupt);
        Files files;
        for (int k = 0; k < 40; ++k) {
            files.emplace_back(QStringLiteral("f%1").arg(k), QStringLiteral("abc ").repeated(3000));
        }
        RecordingSearch search;
        search.concordance_scan_threads = threads;
        search.concordance_inputs.org_df = corpus_of(files);
        search.concordance_inputs.search_query = QStringLiteral("ab");
        search.concordance_inputs.match_mode = text_processing::MatchMode::starts_with;
        search.concordance_inputs.exclude_exact = true;
        QThread thread;
        search.on_progress = [&](int value) {
            if (value >= 20) {
                if (interrupt) {
                    thread.requestInterruption();
                } else {
                    search.request_concordance_cancel();
                }
            }
        };
        QObject::connect(&thread, &QThread::started, [&] {
            search.process_concordance_results();
            thread.quit();
        });
        thread.start();
        QVERIFY(thread.wait(60000));
        QCOMPARE(search.cancelled, 1);
        QCOMPARE(search.results, 0);
        QVERIFY(search.progress.back() < 30);
    }

    void interruption_is_seen_only_on_its_own_thread()
    {
        RecordingSearch search;
        QThread thread;
        bool seen_there = false;
        QObject::connect(&thread, &QThread::started, [&] {
            thread.requestInterruption();
            seen_there = search.concordance_cancel_requested();
            thread.quit();
        });
        thread.start();
        QVERIFY(thread.wait(10000));
        QVERIFY(seen_there);
        QVERIFY(!search.concordance_cancel_requested());
    }

    void hand_over_moves_the_model_and_keeps_the_request_id()
    {
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of(two_files);
        search.concordance_inputs.search_query = QStringLiteral("the");
        search.concordance_inputs.concordance_request_id = 7;
        search.make_model = [] { return new QObject; };
        QThread thread;
        QObject::connect(&thread, &QThread::started, [&] {
            search.process_concordance_results();
            thread.quit();
        });
        thread.start();
        QVERIFY(thread.wait(10000));
        QCOMPARE(search.reported_request_id, int64_t(7));
        QVERIFY(search.reported_model != nullptr);
        QCOMPARE(search.reported_model->thread(), QThread::currentThread());
        QCOMPARE(search.model, search.reported_model);
        delete search.model;

        RecordingSearch without;
        without.gui_thread = nullptr;
        without.concordance_inputs.org_df = corpus_of(two_files);
        without.concordance_inputs.search_query = QStringLiteral("the");
        without.process_concordance_results();
        QCOMPARE(without.reported_request_id, int64_t(0));
        QCOMPARE(without.results, 1);
    }

    void a_late_cancel_publishes_a_result_the_interface_drops()
    {
        // The interface raises its request number before it asks the search to stop.
        ConcordanceRequestNumbers numbers;
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of(two_files);
        search.concordance_inputs.search_query = QStringLiteral("the");
        search.concordance_inputs.concordance_request_id = numbers.start_request();
        search.make_model = [&] {
            numbers.cancel(&search);  // after the last checkpoint
            return nullptr;
        };
        search.process_concordance_results();
        QCOMPARE(search.results, 1);
        QCOMPARE(search.cancelled, 0);
        QVERIFY(!numbers.accepts(search.reported_request_id));
    }

    void result_file_records_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<bool>("ready");

        QTest::newRow("contexts in characters") << QString() << QStringLiteral("[A] go on") << QString() << false;
        QTest::newRow("contexts in words")
            << QStringLiteral("w") << QStringLiteral("[A] go (x) on") << QStringLiteral("4 11") << true;
        QTest::newRow("contexts in words, comments searched")
            << QStringLiteral("wi") << QStringLiteral("[A] go (x) on") << QStringLiteral("4 11") << true;
        QTest::newRow("contexts in words, no word")
            << QStringLiteral("w") << QStringLiteral("[A] (x)") << QString() << false;
    }
    void result_file_records()
    {
        QFETCH(QString, flags);
        QFETCH(QString, text);
        QFETCH(QString, starts);
        QFETCH(bool, ready);
        RecordingSearch search;
        search.concordance_inputs.org_df = corpus_of({{QStringLiteral("t"), text}});
        search.concordance_inputs.search_query = QStringLiteral("go");
        apply_flags(search.concordance_inputs, flags);
        search.process_concordance_results();
        const ConcordanceFileRecord &record = search.concordance_result->files->at(0);
        QCOMPARE(record.text.to_qstring(), text);
        QStringList found;
        for (uint32_t start : *record.token_starts) {
            found << QString::number(start);
        }
        QCOMPARE(found.join(QLatin1Char(' ')), starts);
        QCOMPARE(record.token_positions_ready, ready);
    }

    void file_text_and_positions()
    {
        CorpusTable table = build_corpus_rows(QStringLiteral("t"),
                                              {QStringLiteral("[A] we (see [B]) go"), QString(), QStringLiteral("on")});
        const auto groups = group_rows_by_file(table, std::nullopt);
        QCOMPARE(groups.size(), size_t(1));
        ConcordanceFileText file = prepare_file_from_rows(groups[0], false, false, true);
        QVERIFY(!file.line_starts);
        file.make_line_tables();
        QCOMPARE(file.source_text.to_qstring(), QStringLiteral("[A] we (see [B]) go\n\non"));
        QCOMPARE(*file.line_starts, (OffsetArray{0, 20, 21}));
        QCOMPARE(*file.speaker_starts, (OffsetArray{0}));
        QCOMPARE(*file.speaker_names, (SpeakerNameArray{QStringLiteral("A")}));
    }

    void word_context_positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keep_apostrophes");
        QTest::addColumn<QString>("tokens");

        QTest::newRow("codes and comments blanked")
            << QStringLiteral("[A] we (see) go") << true << QStringLiteral("4-6 13-15");
        QTest::newRow("apostrophes kept") << QStringLiteral("we're") << true << QStringLiteral("0-5");
        QTest::newRow("apostrophes split") << QStringLiteral("we're") << false << QStringLiteral("0-2 3-5");
        QTest::newRow("nothing but annotations") << QStringLiteral("[A] (x)  ") << true << QString();
        QTest::newRow("empty text") << QString() << true << QString();
    }
    void word_context_positions()
    {
        QFETCH(QString, text);
        QFETCH(bool, keep_apostrophes);
        QFETCH(QString, tokens);
        const auto prepared = prepare_concordance_word_context_positions(
            {{9, CodePointText(text)}, {3, CodePointText(text)}}, keep_apostrophes, nullptr);
        QVERIFY(prepared);
        QCOMPARE(prepared->size(), size_t(2));
        QCOMPARE((*prepared)[0].source_index, int64_t(9));
        QCOMPARE((*prepared)[1].source_index, int64_t(3));
        QStringList found;
        for (size_t k = 0; k < (*prepared)[0].starts->size(); ++k) {
            found << QStringLiteral("%1-%2").arg((*(*prepared)[0].starts)[k]).arg((*(*prepared)[0].ends)[k]);
        }
        QCOMPARE(found.join(QLatin1Char(' ')), tokens);
    }

    void word_context_positions_cancelled()
    {
        CancelEvent event;
        event.set();
        QVERIFY(!prepare_concordance_word_context_positions({{0, CodePointText(QStringLiteral("go"))}}, true, &event));
        // No sources: an empty result even with the flag raised.
        const auto none = prepare_concordance_word_context_positions({}, true, &event);
        QVERIFY(none && none->empty());
    }
};

QTEST_GUILESS_MAIN(ConcordanceSearchTest)
#include "test_concordance_search.moc"
