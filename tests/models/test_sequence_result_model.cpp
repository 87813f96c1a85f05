// The sequence table over an engine run: its rows are the run's rows, and a filter typed
// into the table passes exactly the rows a fresh run with that filter publishes.

#include "models/sequence_result_model.h"

#include "analysis/sequence_test_support.h"
#include "analysis/sequences/sequence_filters.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace veldran;

namespace {

// The second row has a curly apostrophe and "strasse" where the first has a straight one and
// "Straße", so one filter can meet both spellings.
const QStringList corpus = {
    QStringLiteral("a.txt|A: Don't stop. Don't stop now, Straße ahead."),
    QStringLiteral("a.txt|B: don\u2019t stop the strasse now."),
    QStringLiteral("b.txt|A: Stop now and stop there."),
};

// Runs the engine once over the corpus with two-word sequences. Every setting must be in place
// before process_sequences(), and the filter is normalized under the same mode and apostrophe
// setting that the run uses.
std::unique_ptr<test::RecordingSequenceRun> run(const QString &filter, const QString &mode, bool keep_apostrophe)
{
    auto sequences = std::make_unique<test::RecordingSequenceRun>();
    sequences->org_df = test::corpus_from_rows(corpus);
    sequences->ngram_size = 2;
    sequences->keep_apostrophe_forms = keep_apostrophe;
    sequences->sequence_filter_mode = mode;
    sequences->sequence_word_filter = sequence_analysis::normalized_sequence_filter(filter, mode, keep_apostrophe);
    sequences->process_sequences();
    return sequences;
}

QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

}  // namespace

class TestSequenceResultModel : public QObject {
    Q_OBJECT

private slots:
    void typed_filters_agree_with_the_engine_data();
    void typed_filters_agree_with_the_engine();
};

void TestSequenceResultModel::typed_filters_agree_with_the_engine_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("keep_apostrophe");
    QTest::newRow("contains") << "stop"
                              << "contains" << false;
    QTest::newRow("begins, upper case") << "DON'T STOP"
                                        << "begins" << true;
    QTest::newRow("begins, curly apostrophe") << QString::fromUtf8("don\u2019t") << "begins" << true;
    // Same word as the curly row above but with apostrophe forms off, so the filter has to be
    // normalized differently to still match.
    QTest::newRow("begins, apostrophe split") << "don't"
                                              << "begins" << false;
    QTest::newRow("full case folding") << "STRASSE"
                                       << "contains" << false;
    QTest::newRow("blank passes all") << "  "
                                      << "contains" << false;
}

void TestSequenceResultModel::typed_filters_agree_with_the_engine()
{
    QFETCH(QString, filter);
    QFETCH(QString, mode);
    QFETCH(bool, keep_apostrophe);
    // Stays alive for the whole test because the model is built from its rows and view; declared
    // first, it is destroyed after the model.
    const auto unfiltered = run(QString(), QStringLiteral("contains"), keep_apostrophe);
    QVERIFY(unfiltered->published());
    std::unique_ptr<models::SequenceTableModel> model(
        models::new_sequence_table_model(unfiltered->rows, *unfiltered->view, keep_apostrophe));
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->total_row_count(), static_cast<std::int64_t>(unfiltered->rows->size()));
    QCOMPARE(model->rowCount(), static_cast<int>(unfiltered->view->visible_indices.size()));

    // The filter goes in as typed, while run() normalizes its copy first, so the model has to
    // reach the same matches from raw text.
    model->update_view(filter, 1, 1, Qt::DescendingOrder, mode);
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        shown << model->index(row, 0).data().toString();
    }
    const auto filtered = run(filter, mode, keep_apostrophe);
    QStringList published;
    for (const uint32_t row : filtered->view->visible_indices) {
        published << filtered->rows->sequence(row);
    }
    // Two empty lists would compare equal, so a filter that matches nothing must fail here instead
    // of passing unnoticed.
    QVERIFY(!published.isEmpty());
    // Sorting both sides leaves row order out of the comparison, but a missing, extra or repeated
    // sequence still fails.
    QCOMPARE(sorted(shown), sorted(published));
}

QTEST_MAIN(TestSequenceResultModel)
#include "test_sequence_result_model.moc"
