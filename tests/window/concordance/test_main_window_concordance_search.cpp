// A real window runs a concordance search of the fixture transcripts on its worker thread
// from a click on Search, shows the results model it builds, replaces it with the next
// search's, and takes clicks on its headings and export button as a user gives them.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/services/services_part.h"

#include "window/concordance/concordance_area.h"

#include "analysis/corpus/corpus_table.h"
#include "clipboard_test_support.h"
#include "models/concordance_table_model.h"
#include "models/csv_export.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/concordance_window.h"
#include "support/window/stand_in_window.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using veldran::test::search_through_window;

// QtTest calls init() and cleanup() around each case and each data row, so a row starts with its
// own window, prompt script and freshly loaded transcripts, and inherits no sort order or check
// marks. The cases get their results model from search(), then work the window's own header and
// buttons and compare what the model, the header, the toasts and the written file say afterwards.
class TestMainWindowConcordanceSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void search_results_are_shown();
    void headings_that_do_not_sort_swallow_clicks_data();
    void headings_that_do_not_sort_swallow_clicks();
    void clicks_on_headings();
    void export_of_checked_results();

private:
    // The returned model belongs to the results table and is freed once a later search replaces
    // it, so a case must not delete it or keep a plain pointer to it across searches.
    ConcordanceTableModel *search(const QString &query);
    void click_heading(int column);

    QTemporaryDir config_home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    QStringList toasts_;
};

void TestMainWindowConcordanceSearch::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first window exists, so that settings looked up through this variable come
    // from the temporary folder and not from the user's own. The folder lasts as long as the test
    // object.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestMainWindowConcordanceSearch::init()
{
    script_ = std::make_unique<PromptScript>();
    toasts_.clear();
    window_ = veldran::test::shown_window<veldran::test::StandInWindow>(*script_);
    QVERIFY(window_ != nullptr);
    // The observer is in place before the corpus is loaded, so toasts raised by the loading are
    // recorded as well; a case that wants its own toast looks at the last one.
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    veldran::test::load_fixture_corpus(*window_);
}

void TestMainWindowConcordanceSearch::cleanup()
{
    // Whatever the script recorded as a failure fails the case here, even one that does not look
    // at the script itself.
    QCOMPARE(script_->failures(), QStringList());
    // The window was built with a reference to the script, so it goes first. Left to the
    // destructor the order would be the reverse, because script_ is declared after window_.
    window_.reset();
    script_.reset();
}

ConcordanceTableModel *TestMainWindowConcordanceSearch::search(const QString &query)
{
    return search_through_window(*window_, query);
}

void TestMainWindowConcordanceSearch::click_heading(int column)
{
    QHeaderView *header = window_->table_results_concordance->horizontalHeader();
    // sectionViewportPosition() already allows for scrolling, so the point is in the coordinates
    // of the viewport that gets the click. The middle of the section keeps clear of the resize
    // edges: a section 100 px wide at 40 is clicked at 90.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

void TestMainWindowConcordanceSearch::search_results_are_shown()
{
    QPointer<ConcordanceTableModel> model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    // A view may only use a model that lives in its own thread, so the finished model must have
    // been handed over to the GUI thread.
    QCOMPARE(model->thread(), qApp->thread());
    QCOMPARE(model->parent(), window_->table_results_concordance);
    // The worker and the running state must both be gone when the results are shown; the second
    // search below starts from there.
    QVERIFY(window_->concordance_part().concordance_area().search_worker().isNull());
    QVERIFY(!window_->concordance_shared().concordance_search_running());
    const int64_t first_count = model->total_row_count();
    QVERIFY(first_count >= 8);
    // The tester watches the model's signals and indexes through the checking and sorting below
    // and reports a breach as a test failure. As the model's child it is freed together with it.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);

    // The next search's model replaces it, and the old one is freed; check marks and order
    // start afresh.
    model->set_all_checked(true);
    click_heading(2);
    QCOMPARE(window_->table_results_concordance->horizontalHeader()->sortIndicatorSection(), 2);
    ConcordanceTableModel *again = search(QStringLiteral("and"));
    QVERIFY(again != nullptr);
    // The old model may be deleted through the event loop, so the check keeps handling events
    // until the guarded pointer turns null.
    QTRY_VERIFY(model.isNull());
    QCOMPARE(again->parent(), window_->table_results_concordance);
    QVERIFY(again->total_row_count() != first_count);
    QCOMPARE(again->checked_count(), 0);
    QVERIFY(again->rows_are_original_order());
    // Section -1 means that no heading shows a sort arrow.
    QCOMPARE(window_->table_results_concordance->horizontalHeader()->sortIndicatorSection(), -1);
}

void TestMainWindowConcordanceSearch::headings_that_do_not_sort_swallow_clicks_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("offset");  // from the section's right edge; 0 for its centre
    QTest::addColumn<bool>("swallowed");
    QTest::newRow("Left Context") << 1 << 0 << true;
    QTest::newRow("Right Context") << 3 << 0 << true;
    QTest::newRow("check column") << 6 << 0 << true;
    QTest::newRow("Token sorts") << 2 << 0 << false;
    QTest::newRow("Line sorts") << 5 << 0 << false;
    // Near a section's right edge the click is left to the header for resizing, even on a heading
    // that does not sort: 5 px inside passes through, 6 px is swallowed. The last row starts from
    // column 0's edge and so lands 3 px inside column 1.
    QTest::newRow("resize edge, inside") << 1 << -4 << false;
    QTest::newRow("resize edge, 5 px") << 1 << -5 << false;
    QTest::newRow("6 px from the edge") << 1 << -6 << true;
    QTest::newRow("next section's start") << 0 << 3 << false;
}

void TestMainWindowConcordanceSearch::headings_that_do_not_sort_swallow_clicks()
{
    QFETCH(int, column);
    QFETCH(int, offset);
    QVERIFY(search(QStringLiteral("the")) != nullptr);
    QHeaderView *header = window_->table_results_concordance->horizontalHeader();
    const int left = header->sectionViewportPosition(column);
    // With a section at 100 that is 200 px wide, offset 0 gives its centre, 200, and offset -6
    // gives 294.
    const int x = offset == 0 ? left + header->sectionSize(column) / 2 : left + header->sectionSize(column) + offset;
    // Press, release and double click must get the same verdict, or the header would see half a
    // click. The events go straight to the filter, so nothing is sorted here.
    for (const QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent event(type, QPointF(x, header->height() / 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QTEST(window_->concordance_part().concordance_area().filter_header_event(&event), "swallowed");
    }
    // Moves pass even over a heading whose clicks are swallowed, so the header can still follow
    // the pointer to its resize edges.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, header->height() / 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(!window_->concordance_part().concordance_area().filter_header_event(&move));
}

void TestMainWindowConcordanceSearch::clicks_on_headings()
{
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    QHeaderView *header = window_->table_results_concordance->horizontalHeader();
    // Reads column 0 of each result from the model and not from the view, so it does not depend on
    // what is scrolled into sight. It holds the model's pointer and is valid until the next
    // search.
    const auto speakers = [model] {
        QStringList out;
        for (int64_t row = 0; row < model->total_row_count(); ++row) {
            out << model->result_data(row, 0).toString();
        }
        return out;
    };
    const QStringList search_order = speakers();
    click_heading(1);
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(speakers(), search_order);
    click_heading(0);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Both lists are sorted before they are compared: this shows that no speaker was lost or
    // doubled by the reordering, while the order itself is judged by the header's indicator alone.
    QStringList reordered = speakers();
    QStringList original = search_order;
    std::sort(reordered.begin(), reordered.end());
    std::sort(original.begin(), original.end());
    QCOMPARE(reordered, original);
    click_heading(0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The select button checks every result; its export asks where to write them.
    window_->btn_check_boxes_results->click();
    QCOMPARE(model->checked_count(), model->total_row_count());
    QTemporaryDir folder;
    const QString destination = folder.filePath(QStringLiteral("checked.csv"));
    // Stands in for the file dialog and answers at once. It refers to locals of this case, so it
    // serves only clicks made before the case returns.
    window_->save_file_chooser = [&](QWidget *, const QString &, const QString &, const QString &) {
        return destination;
    };
    window_->btn_export_results->click();
    QFile file(destination);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One line for the headings and one for each result: 8 results give 9 line ends.
    QCOMPARE(file.readAll().count('\n'), model->total_row_count() + 1);
    QCOMPARE(toasts_.last(), QStringLiteral("Exported %1 row(s) to checked.csv.").arg(model->total_row_count()));
}

void TestMainWindowConcordanceSearch::export_of_checked_results()
{
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    QString notice;
    // The answer is queued before the click, because with nothing checked the button raises a
    // notice instead of asking for a file. The text is read while the popup is still there, then
    // OK closes it.
    script_->expect(
        "VeldranNoticePrompt", "Information",
        PromptScript::inspect([&notice](VeldranPopupWindow &popup) { notice = veldran::test::prompt_text(popup); },
                              PromptScript::click("OK")));
    window_->btn_export_results->click();
    QVERIFY2(notice.contains(QStringLiteral("Select one or more concordance results using the checkboxes first.")),
             qPrintable(notice));

    // Checked rows are result rows: rows on another order's page export the same lines.
    QVERIFY(model->set_result_rows_checked({1, 3}, true));
    QTemporaryDir folder;
    const QString destination = folder.filePath(QStringLiteral("two.csv"));
    QString suggested;
    window_->save_file_chooser = [&](QWidget *, const QString &, const QString &path, const QString &) {
        suggested = QFileInfo(path).fileName();
        return destination;
    };
    window_->btn_export_results->click();
    QVERIFY2(suggested.contains(QString::fromUtf8("Dududividur \u2014 Selected")), qPrintable(suggested));
    QFile file(destination);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The expected bytes are the byte order mark, six headings and results 1 and 3 in that order.
    // They come from the same CSV functions the models provide, so the comparison tests which rows
    // and columns are written, not the quoting. Six columns leave out column 6, the check column.
    QByteArray expected = veldran::models::csv_byte_order_mark();
    veldran::models::append_csv_record(expected, ConcordanceTableModel::HEADERS().mid(0, 6));
    veldran::models::append_csv_record(expected, model->result_csv_values(1, 6));
    veldran::models::append_csv_record(expected, model->result_csv_values(3, 6));
    QCOMPARE(file.readAll(), expected);
}

// The include that follows is needed because the Q_OBJECT class is declared in this source file,
// so its meta-object code has to be compiled here.
QTEST_MAIN(TestMainWindowConcordanceSearch)
#include "test_main_window_concordance_search.moc"
