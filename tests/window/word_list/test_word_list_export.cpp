// The word list export through the real window: lists and comparisons counted from an
// imported corpus by Generate and Compare, written by the Export button to the file the
// save dialog names, and read back byte for byte; an empty table writes nothing, and a
// write that fails leaves neither a partial file nor a changed destination behind.

#include "support/window/stand_in_window.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/word_list_shared.h"
#include "window/services/services_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "widgets/scope_line_edit.h"
#include "widgets/word_list_comparison_popup.h"
#include "window/import_test_support.h"
#include "worker/worker.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// 2,000 words in the first text (one of them 1,996 times, so its count needs a thousands
// separator on screen), 4 in the second, whose name holds a comma and quotation marks.
const QString TEXT_A = QStringLiteral("a.txt");
// The comma and the quotation marks make the comparison headings that name this text need CSV
// quoting: the field is wrapped in quotes and each inner quote is doubled, as in "B frequency
// (Text: b, ""live"".txt)".
const QString TEXT_B = QStringLiteral("b, \"live\".txt");

// Two lines, 1,996 + 4 = 2,000 words; the bracketed speaker tags are not among them. Every rate
// expected below rests on these totals, so a word added here changes nearly all of the expected
// rows.
QStringList text_a_lines()
{
    QStringList repeated;
    for (int i = 0; i < 1996; ++i) {
        repeated << QStringLiteral("la");
    }
    return {QStringLiteral("[ANN] ") + repeated.join(QLatin1Char(' ')), QStringLiteral("[BOB] the bar was closed")};
}

// Four words, with "the" twice, so in this text "the" stands at 2 / 4 = 500.00 per 1,000. CLEO
// speaks only here, which lets "Speaker: CLEO" serve as a scope of its own.
const QStringList TEXT_B_LINES{QStringLiteral("[CLEO] the bar, the abbey")};

// Expected in front of the header. Its three bytes are also skipped, together with the header,
// before the records of a sequence export are split.
const QByteArray BOM("\xEF\xBB\xBF");

// The whole corpus: 2,004 words.
const QByteArray LIST_ROWS("abbey,1,0.50\r\n"
                           "bar,2,1.00\r\n"
                           "closed,1,0.50\r\n"
                           "la,1996,996.01\r\n"
                           "the,3,1.50\r\n"
                           "was,1,0.50\r\n");
// a.txt (2,000 words) against the second text (4 words).
const QByteArray COMPARISON_ROWS("abbey,0,0.00,1,250.00,-250.00\r\n"
                                 "bar,1,0.50,1,250.00,-249.50\r\n"
                                 "closed,1,0.50,0,0.00,+0.50\r\n"
                                 "la,1996,998.00,0,0.00,+998.00\r\n"
                                 "the,1,0.50,2,500.00,-499.50\r\n"
                                 "was,1,0.50,0,0.00,+0.50\r\n");

// The real window, except that its runs count `ngram_size` words per entry: the Word List
// itself always counts single words, but its table and export serve sequences as well.
class CountingMain : public veldran::test::StandInWindow {
public:
    // Read at the moment a run makes its worker, so a test has to set it before it calls
    // generate() or compare().
    std::int64_t ngram_size = 1;

    // Works on a copy of the fields and changes only the sequence length; everything else reaches
    // the real worker as the window filled it in.
    veldran::Worker *new_word_list_worker(const veldran::WorkerFields &fields) override
    {
        veldran::WorkerFields counted = fields;
        counted.ngram_size = ngram_size;
        return Main::new_word_list_worker(counted);
    }
};

// A file that cannot be opened gives the same empty array as an empty file. The callers compare
// with bytes that are never empty, so a missing file still fails their checks.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the function returns, so the bytes are in place before the caller
// changes permissions or limits. A failed check here marks the test as failed but returns only
// from this helper.
void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Hidden and system entries are included because a leftover whose name begins with a dot would
// otherwise go unnoticed.
QStringList temporary_files(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.exporting")}, QDir::Files | QDir::Hidden | QDir::System);
}

// The file size limit of this process, lowered for one export so that the disk seems to
// fill up after the first few bytes; the write then fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    // Saves the old limit first, then ignores the signal, and only then lowers the limit, so no
    // write can meet the lower limit while SIGXFSZ would still end the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit drops. The hard limit stays as it was, which is what allows the
        // destructor to raise the soft one again without privileges.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undoes the constructor in reverse: the limit goes back up before the signal gets its former
    // handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    // The saved state belongs to the whole process and must be restored once, so an instance
    // cannot be copied.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

}  // namespace

// Every test, and every row of a data table, starts from a fresh folder, window and prompt script
// made by init() and ends in cleanup(). A test fills the table with generate() or compare(),
// adjusts what it shows, calls click_export() and then looks at the files on disk. Expected
// prompts are queued in the script before the click that brings them up.
class TestWordListExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void export_writes_what_the_table_shows_data();
    void export_writes_what_the_table_shows();
    void nothing_is_written_when_the_filters_hide_every_row();
    void a_failed_write_leaves_no_partial_file_data();
    void a_failed_write_leaves_no_partial_file();

private:
    void wait_for_run();
    void generate();
    void compare(const QString &scope_a, const QString &scope_b);
    // Clicks Export; the save dialog answers `destination` and keeps the path it offered.
    void click_export(const QString &destination);

    // Lives as long as the test object, so all tests share one set of settings, data, cache and
    // recovery folders.
    QTemporaryDir config_home_;
    // Serves both as the configured default folder and as the place the exports go to; replaced
    // for each test.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<CountingMain> window_;
    // The window holds an answerer taken from this script, so cleanup() destroys the window first.
    std::unique_ptr<PromptScript> script_;
    // One entry for each time the save dialog was asked, so its size also tells whether, and how
    // often, the dialog came up.
    QStringList offered_;
};

// Runs once, before the first window is built, so that the windows look for their settings in the
// temporary folder and not in those of the user running the tests.
void TestWordListExport::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config_home_.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath("cache")));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath("recovery")));
    veldran_init_resources();
}

void TestWordListExport::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    window_ = std::make_unique<CountingMain>();
    script_ = std::make_unique<PromptScript>();
    // Installed before the window is shown or any text is imported, so that a prompt raised by
    // either already finds the script.
    window_->services_part().set_prompt_answerer(script_->answerer());
    offered_.clear();
    // The paths the save dialog is offered are later compared with paths in this folder.
    QVERIFY(window_->services_shared().set_configured_default_directory(folder_->path()));
    QVERIFY(import_test::show_session_window(*window_));
    import_test::add_text(*window_, TEXT_A, text_a_lines());
    import_test::add_text(*window_, TEXT_B, TEXT_B_LINES);
    QCOMPARE(window_->listview_files_conc->count(), 2);
    // The second rail button leads to the word list page. The check after it catches a change in
    // the order of the buttons, which would otherwise surface as puzzling failures in the tests.
    QTest::mouseClick(window_->controls().calm_navigation_rail->workspace_buttons.at(1), Qt::LeftButton);
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_6);
}

// Reports the prompts that did not go as scripted, then waits for a run that a test may have left
// behind, for instance by failing early, before the window it belongs to is destroyed.
void TestWordListExport::cleanup()
{
    QVERIFY2(script_->failures().isEmpty(), qPrintable(import_test::check_script(*script_)));
    QTRY_VERIFY_WITH_TIMEOUT(window_->word_list_part().word_list_area().run_thread().isNull(), 10000);
    window_.reset();
    script_.reset();
    folder_.reset();
}

// A run counts as finished when no run thread is left and the button reads "Generate Word List"
// again. Both also hold while nothing has been started, so this is called only after a click. A
// timeout returns from this helper alone; the calling test goes on.
void TestWordListExport::wait_for_run()
{
    auto *button = qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data());
    QTRY_VERIFY_WITH_TIMEOUT(window_->word_list_part().word_list_area().run_thread().isNull() &&
                                 button->text() == QStringLiteral("Generate Word List"),
                             30000);
    QVERIFY(window_->tableWidget_word_list->model() != nullptr);
}

void TestWordListExport::generate()
{
    QTest::mouseClick(qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data()),
                      Qt::LeftButton);
    wait_for_run();
}

// Chooses both scopes in the comparison popup by their exact text, such as "Text: a.txt", and
// waits for the result. A text that is not in the list gives index -1, which clears the choice.
void TestWordListExport::compare(const QString &scope_a, const QString &scope_b)
{
    // Queued before the click, because the popup it answers opens in response to that click.
    script_->expect("WordListComparisonPopup", "Compare Word Lists",
                    PromptScript::inspect(
                        [scope_a, scope_b](VeldranPopupWindow &popup) {
                            auto &chooser = static_cast<WordListComparisonPopup &>(popup);
                            chooser.scope_a_combo->setCurrentIndex(chooser.scope_a_combo->findText(scope_a));
                            chooser.scope_b_combo->setCurrentIndex(chooser.scope_b_combo->findText(scope_b));
                        },
                        PromptScript::click(QStringLiteral("Compare"))));
    QTest::mouseClick(qobject_cast<QPushButton *>(window_->controls().btn_compare_word_lists.data()), Qt::LeftButton);
    // Awaited first, since the conditions in wait_for_run() could already be true before the
    // comparison has begun.
    QTRY_VERIFY_WITH_TIMEOUT(window_->word_list_shared().word_list_page().calm_word_list_comparison_key->isVisible(),
                             30000);
    wait_for_run();
    // The key takes the compare button's place, and at least its room.
    QTRY_VERIFY(window_->word_list_shared().word_list_page().calm_word_list_comparison_key->width() >=
                window_->controls().btn_compare_word_lists->width());
    for (const auto &[label, scope] :
         {std::pair{window_->word_list_shared().word_list_page().calm_word_list_scope_a.data(), scope_a},
          std::pair{window_->word_list_shared().word_list_page().calm_word_list_scope_b.data(), scope_b}}) {
        // Checks that the key names the scopes in the order they were chosen, A before B.
        QCOMPARE(label->toolTip(), scope);
        QVERIFY(label->isVisible() && label->width() > 0);
    }
    // The word or sequence, a frequency and a rate for each of A and B, and the difference of the
    // rates.
    QCOMPARE(window_->tableWidget_word_list->model()->columnCount(), 6);
}

void TestWordListExport::click_export(const QString &destination)
{
    // The function stays installed in the window after this method returns, so `destination` is
    // captured by value.
    window_->save_file_chooser = [this, destination](QWidget *parent, const QString &title, const QString &path,
                                                     const QString &filter) {
        // Recorded before the arguments are checked, so a call with a wrong title or filter is
        // counted as well.
        offered_ << path;
        if (parent != window_.get() || title != QStringLiteral("Export CSV") ||
            filter != QStringLiteral("CSV Files (*.csv);;All Files (*)")) {
            // An empty path is what a cancelled save dialog gives. A wrong parent, title or filter
            // thus ends without a file or a failure notice, and the caller's checks on those fail.
            return QString();
        }
        return destination;
    };
    // Shows that the visible export button passes its click on to `btn_download_WL`, exactly once.
    QSignalSpy clicked(window_->btn_download_WL, &QPushButton::clicked);
    QVERIFY(window_->word_list_shared().word_list_page().calm_word_list_export_button->isEnabled());
    QTest::mouseClick(window_->word_list_shared().word_list_page().calm_word_list_export_button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

// ---- What is written ------------------------------------------------------------------------------------

void TestWordListExport::export_writes_what_the_table_shows_data()
{
    QTest::addColumn<QString>("scope_a");  // empty: a single list of the entire corpus
    QTest::addColumn<QString>("scope_b");
    QTest::addColumn<int>("ngram_size");
    QTest::addColumn<QString>("labels");  // what becomes of the comparison's stored labels
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("sorted_by");  // a heading clicked once, or -1
    QTest::addColumn<QString>("kind");   // of the offered file name
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("rows");  // empty: the rows are the sequences the table shows

    // Rates are taken over all 2,004 words: "la" gives 1996 / 2004 × 1000 = 996.007, written as
    // 996.01. Of the headings only "Per 1,000" holds a comma, so it alone is quoted.
    QTest::newRow("single list") << QString() << QString() << 1 << QString() << QString() << 1 << -1 << "Word List"
                                 << QByteArray("Word,Frequency,\"Per 1,000\"\r\n") << LIST_ROWS;
    // "abbey", "bar", "la" and "was" contain an "a", and the minimum of 2 leaves "bar" and "la".
    // One click on the frequency heading puts the larger count first. Filtering does not touch the
    // rates: "bar" is still 2 / 2004, written as 1.00.
    QTest::newRow("single list, filtered, most frequent first")
        << QString() << QString() << 1 << QString() << "a" << 2 << 1 << "Word List"
        << QByteArray("Word,Frequency,\"Per 1,000\"\r\n") << QByteArray("la,1996,996.01\r\nbar,2,1.00\r\n");
    QTest::newRow("list of sequences") << QString() << QString() << 2 << QString() << QString() << 1 << -1
                                       << "Word List" << QByteArray("Sequence,Frequency,\"Per 1,000\"\r\n")
                                       << QByteArray();
    // Each side is measured against its own size: "the" is 1 / 2000 = 0.50 in A and 2 / 4 = 500.00
    // in B, a difference of -499.50. The last heading uses the minus sign U+2212, here as its
    // UTF-8 bytes, while the values have a plain hyphen or a plus in front.
    QTest::newRow("comparison of two labelled texts")
        << "Text: " + TEXT_A << "Text: " + TEXT_B << 1 << "kept" << QString() << 1 << -1 << "Word List Comparison"
        << QByteArray("Word,A frequency (Text: a.txt),\"A per 1,000 (Text: a.txt)\","
                      "\"B frequency (Text: b, \"\"live\"\".txt)\",\"B per 1,000 (Text: b, \"\"live\"\".txt)\",\"A "
                      "\xE2\x88\x92 B per 1,000\"\r\n")
        << COMPARISON_ROWS;
    // An empty label falls back to "Scope A"; the heading for B keeps its own label, so the two
    // are handled separately.
    QTest::newRow("comparison, label A empty")
        << "Text: " + TEXT_A << "Text: " + TEXT_B << 1 << "A empty" << QString() << 1 << -1 << "Word List Comparison"
        << QByteArray(
               "Word,A frequency (Scope A),\"A per 1,000 (Scope A)\",\"B frequency (Text: b, \"\"live\"\".txt)\","
               "\"B per 1,000 (Text: b, \"\"live\"\".txt)\",\"A \xE2\x88\x92 B per 1,000\"\r\n")
        << COMPARISON_ROWS;
    // The minimum is held against both counts together: "bar" stays with 1 + 1 = 2, while "abbey",
    // "closed" and "was" have 1 in total and drop out.
    QTest::newRow("comparison without labels, minimum 2")
        << "Text: " + TEXT_A << "Text: " + TEXT_B << 1 << "both absent" << QString() << 2 << -1
        << "Word List Comparison"
        << QByteArray("Word,A frequency (Scope A),\"A per 1,000 (Scope A)\",B frequency (Scope B),"
                      "\"B per 1,000 (Scope B)\",\"A \xE2\x88\x92 B per 1,000\"\r\n")
        << QByteArray("bar,1,0.50,1,250.00,-249.50\r\n"
                      "la,1996,998.00,0,0.00,+998.00\r\n"
                      "the,1,0.50,2,500.00,-499.50\r\n");
    // The speaker's words are part of the whole corpus too, so the scopes overlap. Neither label
    // holds a comma, so the frequency headings stay unquoted.
    QTest::newRow("comparison of sequences")
        << "All text files"
        << "Speaker: CLEO" << 2 << "kept" << QString() << 1 << -1 << "Word List Comparison"
        << QByteArray("Sequence,A frequency (All text files),\"A per 1,000 (All text files)\","
                      "B frequency (Speaker: CLEO),\"B per 1,000 (Speaker: CLEO)\",\"A \xE2\x88\x92 B per 1,000\"\r\n")
        << QByteArray();
}

void TestWordListExport::export_writes_what_the_table_shows()
{
    QFETCH(QString, scope_a);
    QFETCH(QString, scope_b);
    QFETCH(int, ngram_size);
    QFETCH(QString, labels);
    QFETCH(QString, filter);
    QFETCH(int, minimum);
    QFETCH(int, sorted_by);
    QFETCH(QString, kind);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, rows);

    window_->ngram_size = ngram_size;
    if (scope_a.isEmpty()) {
        generate();
    } else {
        compare(scope_a, scope_b);
    }
    // The labels are properties of the model that the run has just produced, so they can be
    // changed only now, after the comparison and before the export reads them.
    QAbstractItemModel *model = window_->tableWidget_word_list->model();
    if (labels == QStringLiteral("A empty")) {
        // An empty string leaves the property in place with nothing in it, whereas the invalid
        // QVariant used below removes a dynamic property altogether. The export has to cope with
        // both.
        model->setProperty("comparison_label_a", QString());
    } else if (labels == QStringLiteral("both absent")) {
        model->setProperty("comparison_label_a", QVariant());
        model->setProperty("comparison_label_b", QVariant());
    }
    if (!filter.isEmpty()) {
        QTest::keyClicks(window_->controls().word_list_filter_edit, filter);
        QTest::keyClick(window_->controls().word_list_filter_edit, Qt::Key_Return);
    }
    if (minimum > 1) {
        // The digits are typed into the line edit inside the spin box. Its content is selected
        // first so that they replace the old value; otherwise a 2 typed after a 1 would read 12.
        QLineEdit *minimum_edit = window_->controls().word_list_min_frequency->findChild<QLineEdit *>();
        minimum_edit->selectAll();
        QTest::keyClicks(minimum_edit, QString::number(minimum));
        QTest::keyClick(minimum_edit, Qt::Key_Return);
    }
    if (sorted_by >= 0) {
        QHeaderView *heading = window_->tableWidget_word_list->horizontalHeader();
        // Ten pixels inside the section, away from its edge, where a press could start a resize
        // instead of a sort.
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(heading->sectionViewportPosition(sorted_by) + 10, heading->height() / 2));
    }
    // Fetched again, so that the checks below look at the model the table holds after filtering
    // and sorting.
    model = window_->tableWidget_word_list->model();
    QVERIFY(model->rowCount() > 0);

    const QString destination = folder_->filePath(QStringLiteral("export.csv"));
    // Taken before the export and compared along with the date afterwards, so a test that runs
    // across midnight still passes.
    const QDate day = QDate::currentDate();
    click_export(destination);

    // The dialog offers the dated name of this kind of export in the default folder.
    QCOMPARE(offered_.size(), 1);
    const auto offered_name = [&kind](const QDate &date) {
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" \u2014 Untitled \u2014 ") + kind +
               QStringLiteral(".csv");
    };
    QVERIFY2(offered_.first() == folder_->filePath(offered_name(day)) ||
                 offered_.first() == folder_->filePath(offered_name(QDate::currentDate())),
             qPrintable(offered_.first()));

    const QByteArray written = file_bytes(destination);
    // Checked on its own first, so a wrong heading shows the start of the file rather than a
    // mismatch somewhere in the rows.
    QVERIFY2(written.startsWith(BOM + header), written.left(300).constData());
    if (!rows.isEmpty()) {
        QCOMPARE(written, BOM + header + rows);
    } else {
        // Sequences: what the table shows, in its order, one record each.
        const QList<QByteArray> records = written.mid(BOM.size() + header.size()).split('\n');
        // Every record ends in a line break, so splitting yields one empty piece after the last:
        // three rows give four pieces. Each of the others keeps its carriage return, which is
        // checked in the loop.
        QCOMPARE(records.size(), model->rowCount() + 1);
        QVERIFY(records.last().isEmpty());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QByteArray record = records.at(row);
            QVERIFY2(record.endsWith('\r'), record.constData());
            const QString sequence = model->index(row, 0).data().toString();
            // A space proves that the entry is a sequence and that `ngram_size` took effect.
            QVERIFY2(sequence.contains(QLatin1Char(' ')), qPrintable(sequence));
            QVERIFY2(record.startsWith(sequence.toUtf8() + ','), record.constData());
            // One comma between neighbouring columns and none inside a value: 2 for a list, 5 for
            // a comparison. A count written with a thousands separator would add one.
            QCOMPARE(record.count(','), model->columnCount() - 1);
        }
    }
    QCOMPARE(temporary_files(folder_->path()), QStringList());
}

void TestWordListExport::nothing_is_written_when_the_filters_hide_every_row()
{
    generate();
    QTest::keyClicks(window_->controls().word_list_filter_edit, QStringLiteral("zzz"));
    QTest::keyClick(window_->controls().word_list_filter_edit, Qt::Key_Return);
    // Waits for the filter to take effect; the checks below mean something only once the table is
    // empty.
    QTRY_COMPARE(window_->tableWidget_word_list->model()->rowCount(), 0);
    // The Export action has nothing to offer; the export itself, reached by its button, says so.
    QVERIFY(!window_->word_list_shared().word_list_page().calm_word_list_export_button->isEnabled());
    QString notice;
    script_->expect(
        "VeldranNoticePrompt", "Information",
        PromptScript::inspect([&notice](VeldranPopupWindow &popup) { notice = import_test::shown_text(popup); },
                              PromptScript::click(QStringLiteral("OK"))));
    // Answers with a usable path on purpose: if the dialog were asked after all, both the recorded
    // offer and the file written would show it.
    window_->save_file_chooser = [this](QWidget *, const QString &, const QString &path, const QString &) {
        offered_ << path;
        return folder_->filePath(QStringLiteral("never.csv"));
    };
    // The visible export button is disabled at this point and would ignore a click, so the button
    // behind it is used directly.
    window_->btn_download_WL->click();
    QVERIFY2(notice.contains(QStringLiteral("There is no detailed word list to export.")), qPrintable(notice));
    QCOMPARE(offered_, QStringList());
    // Covers every file in the folder, whatever its name, so the import helper must not leave any
    // there either.
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// ---- Failed writes ------------------------------------------------------------------------------------

void TestWordListExport::a_failed_write_leaves_no_partial_file_data()
{
    // The text selects a branch in the test. The last row has no comparison of its own there and
    // takes the final else, so a new row needs a branch before it.
    QTest::addColumn<QString>("how");
    QTest::newRow("folder without write permission") << "read-only folder";
    QTest::newRow("folder where no file can be made") << "kernel folder";
    QTest::newRow("disk full after the first bytes") << "file size limit";
    QTest::newRow("destination is a folder") << "folder in the way";
}

// Each case prepares a destination that cannot be written, exports to it and then expects the same
// outcome: a notice with a reason, no temporary file, the destination as it was and a window that
// can export again.
void TestWordListExport::a_failed_write_leaves_no_partial_file()
{
    QFETCH(QString, how);
    generate();
    QString folder = folder_->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QString destination = QDir(folder).filePath(QStringLiteral("words.csv"));
    const QByteArray old_bytes("an earlier export\r\n");
    // True when something already stands at the destination. It decides whether the question about
    // replacing is expected and which check of the destination applies at the end.
    bool replaces = true;
    std::unique_ptr<FileSizeLimit> limit;
    if (how == QStringLiteral("read-only folder")) {
        // Written while the folder still allows it; once the permission is gone, no new file can
        // be made there.
        write_bytes(destination, old_bytes);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Permission bits do not stop root, for whom the export would succeed. The folder gets its
        // permissions back before the skip, which leaves the test at once.
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QSKIP("This user writes into folders without write permission (root).");
        }
    } else if (how == QStringLiteral("kernel folder")) {
        // Nobody can create a file here, root included. `folder` is redirected as well, so the
        // search for temporary files looks in the right place.
        folder = QStringLiteral("/proc/self");
        if (!QFileInfo(folder).isDir()) {
            QSKIP("No /proc here.");
        }
        destination = QDir(folder).filePath(QStringLiteral("words.csv"));
        replaces = false;
    } else if (how == QStringLiteral("file size limit")) {
        write_bytes(destination, old_bytes);
        // Room for the 19 bytes of the old file, which is already written, but not for the export:
        // the byte order mark and the header alone take 3 + 28 = 31 bytes, so the write breaks off
        // inside the header.
        limit = std::make_unique<FileSizeLimit>(24);
    } else {
        QVERIFY(QDir(folder).mkdir(QStringLiteral("words.csv")));
        // A file inside the obstructing folder shows afterwards that its contents were left alone
        // too.
        write_bytes(QDir(destination).filePath(QStringLiteral("kept.txt")), old_bytes);
    }

    if (replaces) {
        // Queued ahead of the failure notice, in the order the two appear. Answering "Yes" lets
        // the export go on to the write that is meant to fail.
        script_->expect("VeldranDecisionPrompt", "Replace Existing File", PromptScript::click(QStringLiteral("Yes")));
    }
    QString notice;
    script_->expect(
        "VeldranNoticePrompt", "Information",
        PromptScript::inspect([&notice](VeldranPopupWindow &popup) { notice = import_test::shown_text(popup); },
                              PromptScript::click(QStringLiteral("OK"))));
    click_export(destination);
    // Lifted before the checks, because the limit holds for every file this process writes,
    // including test output sent to a file.
    limit.reset();
    // Names the folder in full, since `folder` may point to /proc/self by now. Without write
    // permission the temporary folder could not be emptied and removed in cleanup().
    QFile::setPermissions(folder_->filePath(QStringLiteral("out")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString failed = QStringLiteral("VELDRAN could not export the CSV file.\n\n");
    // The fixed sentence must be followed by some text, the reason. Its wording is left open
    // because it differs from case to case.
    QVERIFY2(notice.contains(failed) && notice.size() > notice.indexOf(failed) + failed.size(), qPrintable(notice));
    QCOMPARE(temporary_files(folder), QStringList());
    if (how == QStringLiteral("folder in the way")) {
        QVERIFY(QFileInfo(destination).isDir());
        QCOMPARE(file_bytes(QDir(destination).filePath(QStringLiteral("kept.txt"))), old_bytes);
    } else if (replaces) {
        // The old export must survive byte for byte even though replacing it was confirmed.
        QCOMPARE(file_bytes(destination), old_bytes);
    } else {
        QVERIFY(!QFileInfo::exists(destination));
    }
    // The window is ready for the next export.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(window_->word_list_shared().word_list_page().calm_word_list_export_button->isEnabled());
}

QTEST_MAIN(TestWordListExport)
#include "test_word_list_export.moc"
