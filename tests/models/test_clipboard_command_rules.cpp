/*
 * Checks the sentence shown after adding to the clipboard and the row counts at which an addition
 * changes its way of running. The texts are compared through a data table, one row for each mix of
 * added and skipped counts.
 */
#include "models/clipboard_command_rules.h"

#include <QtTest>

using namespace veldran::models;

class TestClipboardCommandRules : public QObject {
    Q_OBJECT

private slots:
    void result_texts_data()
    {
        QTest::addColumn<qlonglong>("added");
        QTest::addColumn<qlonglong>("skipped");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // A count of 1 takes the singular, and 0.004 seconds rounds to 0.00.
        QTest::newRow("one added") << 1LL << 0LL << 0.004
                                   << "Added 1 result to the VELDRAN Clipboard. Time: 0.00 seconds.";
        QTest::newRow("only skipped") << 0LL << 3LL << 1.5
                                      << "Skipped 3 results already in the clipboard. Time: 1.50 seconds.";
        QTest::newRow("both") << 2LL << 1LL << 0.25
                              << "Added 2 results. Skipped 1 result already in the clipboard. Time: 0.25 seconds.";
        QTest::newRow("grouped") << 3800LL << 1200LL << 0.5
                                 << "Added 3,800 results. Skipped 1,200 results already in the clipboard. Time: 0.50 "
                                    "seconds.";
        // With both counts at 0 the skipped form is used, with a plural 0.
        QTest::newRow("nothing at all") << 0LL << 0LL << 0.0
                                        << "Skipped 0 results already in the clipboard. Time: 0.00 seconds.";
    }
    void result_texts()
    {
        QFETCH(qlonglong, added);
        QFETCH(qlonglong, skipped);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(clipboard_add_result_text(added, skipped, seconds), text);
    }

    void thresholds()
    {
        // 5000 itself already counts as a job.
        QVERIFY(!clipboard_addition_runs_as_job(4999));
        QVERIFY(clipboard_addition_runs_as_job(5000));
        // The two counts are summed: 95000 + 5000 reaches 100000, while 94999 + 5000 stops one
        // short.
        QVERIFY(clipboard_addition_needs_preflight(95000, 5000));
        QVERIFY(!clipboard_addition_needs_preflight(94999, 5000));
        QVERIFY(clipboard_addition_needs_preflight(0, 100000));
        QVERIFY(!clipboard_addition_needs_preflight(0, 99999));
    }
};

QTEST_GUILESS_MAIN(TestClipboardCommandRules)
#include "test_clipboard_command_rules.moc"
