// Exporting a result table from the window: the destination chooser (free names, forced
// extensions, the replace question), the refusals, the immediate write below 5,000 rows and
// the sliced job from 5,000 on, with every toast and prompt recorded.

#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/clipboard_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "base/item_roles_and_limits.h"
#include "clipboard_test_support.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_model_fixture.h"
#include "models/concordance_table_model.h"
#include "models/csv_export.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/stand_in_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using veldran::test::GeneratedResults;

namespace {

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
}

}  // namespace

class TestTableExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposed_names_data();
    void proposed_names();
    void forced_extension_data();
    void forced_extension();
    void replace_question_data();
    void replace_question();
    void cancelled_dialog_remembers_nothing();
    void immediate_and_sliced_exports_data();
    void immediate_and_sliced_exports();
    void refusals();
    void waiting_export_is_withdrawn();
    void rows_outside_the_shown_page();
    void failed_write();
    void clipboard_export_through_the_job();
    void concordance_rows_keep_their_meaning_over_page_turns();

private:
    // The dialog answers `chosen` and records the starting path it was given.
    void answer_dialog(const QString &chosen);

    QTemporaryDir config_home_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    QStringList toasts_;
    QStringList dialog_starts_;
};

void TestTableExport::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestTableExport::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    dialog_starts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    window_->shared_state._local_now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 5, 41)); };
    QVERIFY(window_->services_shared().set_configured_default_directory(folder_->path()));
}

void TestTableExport::cleanup()
{
    QCOMPARE(script_->failures(), QStringList());
    window_.reset();
    script_.reset();
    folder_.reset();
}

void TestTableExport::answer_dialog(const QString &chosen)
{
    window_->save_file_chooser = [this, chosen](QWidget *parent, const QString &title, const QString &path,
                                                const QString &filter) {
        dialog_starts_ << path;
        if (parent != window_.get() || title != QStringLiteral("Export CSV") ||
            filter != QStringLiteral("CSV Files (*.csv);;All Files (*)")) {
            return QString();
        }
        return chosen;
    };
}

void TestTableExport::proposed_names_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("free") << "X.csv" << QStringList{} << "X.csv";
    QTest::newRow("taken") << "X.csv" << QStringList{"X.csv"} << QString::fromUtf8("X \u2014 09-05.csv");
    QTest::newRow("timed name taken") << "X.csv" << QStringList{"X.csv", QString::fromUtf8("X \u2014 09-05.csv")}
                                      << QString::fromUtf8("X \u2014 09-05 (2).csv");
    QTest::newRow("counted name taken") << "X.csv"
                                        << QStringList{"X.csv", QString::fromUtf8("X \u2014 09-05.csv"),
                                                       QString::fromUtf8("X \u2014 09-05 (2).csv")}
                                        << QString::fromUtf8("X \u2014 09-05 (3).csv");
    QTest::newRow("a folder counts") << "X.csv" << QStringList{"X.csv/"} << QString::fromUtf8("X \u2014 09-05.csv");
    // The user's name is text, never a pattern to fill in.
    QTest::newRow("a name holding %1 and %2")
        << "Notes %1 %2.csv" << QStringList{"Notes %1 %2.csv", QString::fromUtf8("Notes %1 %2 \u2014 09-05.csv")}
        << QString::fromUtf8("Notes %1 %2 \u2014 09-05 (2).csv");
}

void TestTableExport::proposed_names()
{
    QFETCH(QString, suggested);
    QFETCH(QStringList, existing);
    QFETCH(QString, proposed);
    for (const QString &name : existing) {
        if (name.endsWith('/')) {
            QVERIFY(QDir(folder_->path()).mkdir(name.chopped(1)));
        } else {
            touch(folder_->filePath(name));
        }
    }
    answer_dialog(QString());
    QCOMPARE(window_->clipboard_part().clipboard_area().choose_csv_export_path(suggested), std::optional<QString>());
    QCOMPARE(dialog_starts_, QStringList{folder_->filePath(proposed)});
}

void TestTableExport::forced_extension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("destination");
    QTest::newRow("no extension") << "plain"
                                  << "plain.csv";
    QTest::newRow("other extension") << "report.txt"
                                     << "report.csv";
    QTest::newRow("last extension replaced") << "results.final"
                                             << "results.csv";
    QTest::newRow("case only") << "Data.CSV"
                               << "Data.CSV";
    QTest::newRow("hidden name") << ".hidden"
                                 << ".hidden.csv";
    // A final dot is an (empty) extension of its own, replaced like any other.
    QTest::newRow("final dot") << "report."
                               << "report.csv";
    QTest::newRow("dots before a final dot") << "a..b."
                                             << "a..b.csv";
    QTest::newRow("only dots before the last") << "..x"
                                               << "..x.csv";
}

void TestTableExport::forced_extension()
{
    QFETCH(QString, typed);
    QFETCH(QString, destination);
    const QString chosen_folder = folder_->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(chosen_folder));
    answer_dialog(QDir(chosen_folder).filePath(typed));
    QCOMPARE(window_->clipboard_part().clipboard_area().choose_csv_export_path(QStringLiteral("X.csv")),
             std::optional<QString>(QDir(chosen_folder).filePath(destination)));
    QCOMPARE(window_->services_part().last_output_directory(), chosen_folder);
}

void TestTableExport::replace_question_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("yes") << "Yes" << true;
    QTest::newRow("no") << "No" << false;
    QTest::newRow("escape") << QString() << false;
}

void TestTableExport::replace_question()
{
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    const QString existing = folder_->filePath(QStringLiteral("old.csv"));
    touch(existing);
    // Typed without its extension: the completed name is the one that exists.
    answer_dialog(folder_->filePath(QStringLiteral("old")));
    QString question;
    script_->expect(
        "VeldranDecisionPrompt", "Replace Existing File",
        PromptScript::inspect([&](VeldranPopupWindow &popup) { question = veldran::test::prompt_text(popup); },
                              answer.isEmpty() ? PromptScript::key(Qt::Key_Escape) : PromptScript::click(answer)));
    const std::optional<QString> chosen =
        window_->clipboard_part().clipboard_area().choose_csv_export_path(QStringLiteral("X.csv"));
    QVERIFY2(question.contains(QString::fromUtf8("\u201Cold.csv\u201D already exists. Do you want to replace it?")),
             qPrintable(question));
    QCOMPARE(chosen, kept ? std::optional<QString>(existing) : std::nullopt);
    QCOMPARE(file_bytes(existing), QByteArray("old"));
    // The folder is remembered even when replacing was declined.
    QCOMPARE(window_->services_part().last_output_directory(), folder_->path());
}

void TestTableExport::cancelled_dialog_remembers_nothing()
{
    const QVariant before = Main::window_preferences()->value(Main::LAST_OUTPUT_DIRECTORY_KEY);
    answer_dialog(QString());
    QCOMPARE(window_->clipboard_part().clipboard_area().choose_csv_export_path(QStringLiteral("X.csv")),
             std::optional<QString>());
    QCOMPARE(Main::window_preferences()->value(Main::LAST_OUTPUT_DIRECTORY_KEY), before);
}

void TestTableExport::immediate_and_sliced_exports_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("sliced");
    QTest::newRow("4,999 at once") << 4999 << false;
    QTest::newRow("5,000 as a job") << 5000 << true;
}

void TestTableExport::immediate_and_sliced_exports()
{
    QFETCH(int, rows);
    QFETCH(bool, sliced);
    GeneratedResults table(rows);
    const QString destination = folder_->filePath(QStringLiteral("sub/table.csv"));
    answer_dialog(destination);
    int callbacks = 0;
    veldran::models::CsvExportOptions options;
    options.maximum_columns = 3;
    QVERIFY(window_->export_model_to_csv(&table, QStringLiteral("table.csv"), options, QString(),
                                         [&callbacks] { ++callbacks; }));
    QCOMPARE(window_->clipboard_part().clipboard_area().csv_export_job() != nullptr, sliced);
    QCOMPARE(window_->services_shared().heavy_operation_is_active(QStringLiteral("csv_export")), sliced);
    QTRY_VERIFY_WITH_TIMEOUT(window_->clipboard_part().clipboard_area().csv_export_job() == nullptr, 60000);
    QVERIFY(!window_->services_shared().heavy_operation_is_active(QStringLiteral("csv_export")));
    QCOMPARE(callbacks, 1);
    // A count of thousands is written without separators, the file named without its folder.
    QCOMPARE(toasts_, QStringList{QStringLiteral("Exported %1 row(s) to table.csv.").arg(rows)});
    const QByteArray bytes = file_bytes(destination);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFSpeaker,Left Context,Token\r\nS0,left 0,w0\r\n"));
    QCOMPARE(bytes.count('\n'), rows + 1);
    QCOMPARE(QDir(folder_->filePath("sub")).entryList(QDir::Files | QDir::Hidden), QStringList{"table.csv"});
    const veldran::ordered_json &last = window_->services_part().services_area().performance_history().back();
    QCOMPARE(QString::fromStdString(last["operation"].get<std::string>()), QStringLiteral("CSV export"));
    if (!sliced) {
        QCOMPARE(window_->services_part().services_area().last_diagnostic_action(), QStringLiteral("csv_export"));
        QVERIFY(!window_->services_part().services_area().direct_operation());
    }
}

void TestTableExport::refusals()
{
    answer_dialog(folder_->filePath(QStringLiteral("never.csv")));
    QStringList notices;
    const auto noted = [&notices](VeldranPopupWindow &popup) { notices << veldran::test::prompt_text(popup); };
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::inspect(noted, PromptScript::click("OK")));
    QVERIFY(!window_->export_model_to_csv(nullptr, QStringLiteral("x.csv"), {},
                                          QStringLiteral("There is no detailed word list to export.")));
    GeneratedResults empty(0);
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::inspect(noted, PromptScript::click("OK")));
    QVERIFY(!window_->export_model_to_csv(&empty, QStringLiteral("x.csv")));
    GeneratedResults table(3);
    veldran::models::CsvExportOptions no_rows;
    no_rows.rows.emplace();
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::inspect(noted, PromptScript::click("OK")));
    QVERIFY(!window_->export_model_to_csv(&table, QStringLiteral("x.csv"), no_rows));
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::inspect(noted, PromptScript::click("OK")));
    QVERIFY(!window_->export_clipboard());
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::inspect(noted, PromptScript::click("OK")));
    QVERIFY(!window_->export_clipboard(true));
    QCOMPARE(notices.size(), 5);
    QVERIFY(notices[0].contains("There is no detailed word list to export."));
    QVERIFY(notices[1].contains("There are no results to export."));
    QVERIFY(notices[2].contains("There are no selected results to export."));
    QVERIFY(notices[3].contains("The VELDRAN Clipboard is empty."));
    QVERIFY(notices[4].contains("Select one or more clipboard rows first."));
    QCOMPARE(dialog_starts_, QStringList());

    // A cancelled dialog ends without a word.
    answer_dialog(QString());
    QVERIFY(!window_->export_model_to_csv(&table, QStringLiteral("x.csv")));
    QCOMPARE(dialog_starts_.size(), 1);

    // While a sliced export runs, any other export is refused, the clipboard's too.
    GeneratedResults large(6000);
    answer_dialog(folder_->filePath(QStringLiteral("large.csv")));
    QVERIFY(window_->export_model_to_csv(&large, QStringLiteral("large.csv")));
    QVERIFY(window_->clipboard_part().clipboard_area().csv_export_job() != nullptr);
    window_->table_results_concordance->setModel(&table);
    window_->add_concordance_rows_to_clipboard({0, 1});
    toasts_.clear();
    QVERIFY(!window_->export_clipboard());
    QVERIFY(!window_->export_model_to_csv(&table, QStringLiteral("x.csv")));
    QCOMPARE(toasts_, (QStringList{"A CSV export is already in progress.", "A CSV export is already in progress."}));
    QTRY_VERIFY_WITH_TIMEOUT(window_->clipboard_part().clipboard_area().csv_export_job() == nullptr, 60000);
    window_->table_results_concordance->setModel(nullptr);
}

void TestTableExport::waiting_export_is_withdrawn()
{
    QVERIFY(window_->request_heavy_operation(QStringLiteral("word_list"), QStringLiteral("Word list"),
                                             [] { return true; }));
    GeneratedResults concordance(5000);
    answer_dialog(folder_->filePath(QStringLiteral("waiting.csv")));
    QVERIFY(window_->export_model_to_csv(&concordance, QStringLiteral("c.csv")));
    QVERIFY(window_->services_shared().heavy_operation_is_queued(QStringLiteral("csv_export")));
    QCOMPARE(dialog_starts_.size(), 1);
    // Another table's export shares the key: it withdraws the waiting one, asking nothing.
    GeneratedResults word_list(2);
    toasts_.clear();
    QVERIFY(window_->export_model_to_csv(&word_list, QStringLiteral("w.csv")));
    QCOMPARE(dialog_starts_.size(), 1);
    QVERIFY(!window_->services_shared().heavy_operation_is_queued(QStringLiteral("csv_export")));
    QCOMPARE(toasts_, QStringList{QStringLiteral("CSV export removed from the queue.")});
    window_->services_shared().finish_heavy_operation(QStringLiteral("word_list"));
    QTest::qWait(10);
    QVERIFY(!QFile::exists(folder_->filePath(QStringLiteral("waiting.csv"))));
}

void TestTableExport::rows_outside_the_shown_page()
{
    veldran::models::ClipboardTableModel *clipboard = window_->shared_state.table_results_to_export_model;
    GeneratedResults table(1500);
    window_->table_results_concordance->setModel(&table);
    window_->add_concordance_rows_to_clipboard(veldran::models::ConcordanceResultRows::range(0, 1500), false, true);
    QCOMPARE(clipboard->total_row_count(), 1500);
    window_->table_results_concordance->setModel(nullptr);
    answer_dialog(folder_->filePath(QStringLiteral("page.csv")));
    QStringList notices;
    script_->expect(
        "VeldranNoticePrompt", "Information",
        PromptScript::inspect([&notices](VeldranPopupWindow &popup) { notices << veldran::test::prompt_text(popup); },
                              PromptScript::click("OK")));
    veldran::models::CsvExportOptions options;
    options.rows = std::vector<std::int64_t>{1200};
    QVERIFY(!window_->export_model_to_csv(clipboard, QStringLiteral("page.csv"), options));
    QVERIFY(notices.value(0).contains("There are no selected results to export."));
    QVERIFY(!QFile::exists(folder_->filePath(QStringLiteral("page.csv"))));
    QCOMPARE(window_->services_part().services_area().last_diagnostic_action(), QStringLiteral("clipboard_export"));

    // Rows of the shown page: on page 2, rows 0 and 499 are clipboard rows 1,000 and 1,499.
    clipboard->set_page_index(1);
    options.rows = std::vector<std::int64_t>{0, 499};
    QVERIFY(window_->export_model_to_csv(clipboard, QStringLiteral("page.csv"), options));
    QCOMPARE(file_bytes(folder_->filePath(QStringLiteral("page.csv"))),
             QByteArray("\xEF\xBB\xBFSpeaker,Left Context,Token,Right Context,Source,Line\r\n"
                        "S1000,left 1000,w1000,right,f.txt,1001\r\n"
                        "S1499,left 1499,w1499,right,f.txt,1500\r\n"));
}

void TestTableExport::failed_write()
{
    touch(folder_->filePath(QStringLiteral("blocked")));
    answer_dialog(folder_->filePath(QStringLiteral("blocked/x.csv")));
    GeneratedResults table(2);
    QString notice;
    int callbacks = 0;
    script_->expect(
        "VeldranNoticePrompt", "Information",
        PromptScript::inspect([&notice](VeldranPopupWindow &popup) { notice = veldran::test::prompt_text(popup); },
                              PromptScript::click("OK")));
    QVERIFY(!window_->export_model_to_csv(&table, QStringLiteral("x.csv"), {}, QString(), [&] { ++callbacks; }));
    QVERIFY2(notice.contains("VELDRAN could not export the CSV file."), qPrintable(notice));
    QCOMPARE(callbacks, 0);
    QCOMPARE(toasts_, QStringList());
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"blocked"});
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(window_->services_part().services_area().last_diagnostic_action(), QStringLiteral("csv_export"));
    QVERIFY(!window_->services_part().services_area().direct_operation());
}

// 6,001 rows of awkward texts through the clipboard's export command and its job: the file
// is byte for byte what the immediate writer makes of the same rows.
void TestTableExport::clipboard_export_through_the_job()
{
    veldran::models::ClipboardTableModel *clipboard = window_->shared_state.table_results_to_export_model;
    const auto keyed = [](const QStringList &values) {
        veldran::ordered_json record = veldran::ordered_json::object();
        veldran::ordered_json texts = veldran::ordered_json::array();
        for (const QString &value : values) {
            texts.push_back(value.toStdString());
        }
        record["values"] = texts;
        return veldran::models::ClipboardInput(record);
    };
    std::vector<veldran::models::ClipboardInput> rows;
    rows.push_back(keyed({"Ann", "said, \"hi\"", QString::fromUtf8("Stra\u00dfe"), "a\nb", " edge ", "12"}));
    rows.push_back(keyed({"", "left", QString::fromUtf8("\U0001F600"), "right\r", "f.txt", "1"}));
    // A passage between markers is shown as its preview; the file gets the passage.
    QString passage;
    for (int word = 0; word < 40; ++word) {
        passage += QStringLiteral("long%1 ").arg(word);
    }
    passage += QStringLiteral("end");
    {
        veldran::ordered_json record =
            std::get<veldran::ordered_json>(keyed({"P1", "", "long0 end", "", "g.txt", "23"}));
        record["token_full"] = passage.toStdString();
        rows.push_back(veldran::models::ClipboardInput(record));
    }
    for (int i = 3; i <= 6000; ++i) {
        rows.push_back(keyed({"S", "left", QStringLiteral("w%1").arg(i), "right", "f.txt", QString::number(i)}));
    }
    QCOMPARE(clipboard->append_records(rows), 6001);
    const QString destination = folder_->filePath(QStringLiteral("clipboard.csv"));
    answer_dialog(destination);
    QVERIFY(window_->export_clipboard());
    QVERIFY(window_->services_shared().heavy_operation_is_active(QStringLiteral("clipboard_export")));
    QVERIFY(window_->clipboard_part().clipboard_area().csv_export_job() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(window_->clipboard_part().clipboard_area().csv_export_job() == nullptr, 60000);
    QVERIFY(!window_->services_shared().heavy_operation_is_active(QStringLiteral("clipboard_export")));
    QCOMPARE(toasts_.last(), QStringLiteral("Exported 6001 row(s) to clipboard.csv."));
    const veldran::models::CsvSnapshot snapshot = veldran::models::model_csv_snapshot(clipboard);
    const QString immediate = folder_->filePath(QStringLiteral("immediate.csv"));
    veldran::models::write_csv_atomic(immediate, snapshot.headers, snapshot.values);
    QCOMPARE(file_bytes(destination), file_bytes(immediate));
    QVERIFY(file_bytes(destination).contains("P1,," + passage.toUtf8() + ",,g.txt,23"));
    QCOMPARE(clipboard->total_row_count(), 6001);
}

// Checked results and an addition of all results name result rows: turning the page while
// their jobs run changes nothing of what they write or add, and sorting waits for them.
void TestTableExport::concordance_rows_keep_their_meaning_over_page_turns()
{
    ConcordanceTableModel *model = veldran::test::plain_model(6000).release();
    model->setParent(window_->table_results_concordance);
    window_->table_results_concordance->setModel(model);
    model->set_all_checked(true);
    const QString destination = folder_->filePath(QStringLiteral("checked.csv"));
    answer_dialog(destination);
    QVERIFY(window_->concordance_part().export_conc_results().toBool());
    QVERIFY(window_->clipboard_part().clipboard_area().csv_export_job() != nullptr);
    model->set_page(3);
    window_->concordance_part().concordance_area().sort_by_header(2);
    QCOMPARE(toasts_.last(), QStringLiteral("Sorting will be available when the current job is complete."));
    QTRY_VERIFY_WITH_TIMEOUT(window_->clipboard_part().clipboard_area().csv_export_job() == nullptr, 60000);
    QCOMPARE(toasts_.last(), QStringLiteral("Exported 6000 row(s) to checked.csv."));
    veldran::models::CsvExportOptions all;
    all.maximum_columns = 6;
    const veldran::models::CsvSnapshot snapshot = veldran::models::model_csv_snapshot(model, all);
    const QString immediate = folder_->filePath(QStringLiteral("immediate.csv"));
    veldran::models::write_csv_atomic(immediate, snapshot.headers, snapshot.values);
    QCOMPARE(file_bytes(destination), file_bytes(immediate));

    window_->add_concordance_rows_to_clipboard(veldran::models::ConcordanceResultRows::range(0, 6000), true, true);
    QVERIFY(window_->clipboard_part().clipboard_area().add_job() != nullptr);
    model->set_page(0);
    QTRY_VERIFY_WITH_TIMEOUT(window_->clipboard_part().clipboard_area().add_job() == nullptr, 60000);
    QVERIFY(toasts_.last().startsWith(QStringLiteral("Added 6,000 results to the VELDRAN Clipboard.")));
    QCOMPARE(window_->shared_state.table_results_to_export_model->total_row_count(), 6000);
    QCOMPARE(model->checked_count(), 0);

    // Rows chosen on the shown page are the rows of that page, whichever page is shown later.
    window_->clipboard_shared().reset_clipboard_model();
    model->set_page(2);
    window_->add_concordance_rows_to_clipboard({0, 999});
    QCOMPARE(window_->shared_state.table_results_to_export_model->index(0, 2).data().toString(),
             QStringLiteral("w2000"));
    QCOMPARE(window_->shared_state.table_results_to_export_model->index(1, 2).data().toString(),
             QStringLiteral("w2999"));
}

QTEST_MAIN(TestTableExport)
#include "test_table_export.moc"
