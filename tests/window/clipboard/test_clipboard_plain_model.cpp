// A clipboard held in a plain item model: the duplicate key of its rows, additions that
// skip rows it holds, and emptying it, at once below 5000 rows and in slices of 2000 from
// its end at 5000 and more.

#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_record.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using veldran::models::ClipboardValue;
using veldran::models::ConcordanceResultRows;

namespace {

// Result rows as a search gives them: the token cell carries its match positions and
// full text. A token of "" leaves that row without token data.
QStandardItemModel *results(QObject *parent, const QStringList &speaker_header_and_tokens)
{
    // The parent owns the model; the tests pass the window, so the rows go when cleanup() drops
    // it.
    auto *model = new QStandardItemModel(parent);
    model->setHorizontalHeaderLabels(
        {speaker_header_and_tokens.first(), "Left Context", "Token", "Right Context", "Source", "Line"});
    // Element 0 is the speaker heading, so the tokens start at 1. Model row r therefore holds
    // token r + 1 and shows r + 1 in its "Line" cell.
    for (int row = 1; row < speaker_header_and_tokens.size(); ++row) {
        const QString token = speaker_header_and_tokens.at(row);
        QList<QStandardItem *> items{new QStandardItem("S"),     new QStandardItem("left"),
                                     new QStandardItem(token),   new QStandardItem("right"),
                                     new QStandardItem("a.txt"), new QStandardItem(QString::number(row))};
        // The second token "talk" gets start 2 * 10 = 20, end 20 + 4 = 24 and full text "talks".
        // The start differs from row to row, so equal tokens still give different match positions.
        if (!token.isEmpty()) {
            items[2]->setData(row * 10, Qt::UserRole);
            items[2]->setData(row * 10 + token.size(), Qt::UserRole + 1);
            items[2]->setData(token + "s", FULL_TOKEN_TEXT_ROLE);
            items[2]->setData(true, OPEN_ENDED_MATCH_ROLE);
            items[2]->setToolTip("tip " + token);
        }
        model->appendRow(items);
    }
    return model;
}

// Refuses every removal, as a model whose rows cannot go.
class StuckModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // Returns false without touching the rows, so rowCount() stays as it was and no rowsRemoved is
    // emitted. Appending still works, which lets install_plain() fill it.
    bool removeRows(int, int, const QModelIndex & = QModelIndex()) override { return false; }
};

// Flattens one variant value so that all the parts of a key can be compared in a single string
// list. An alternative not handled here becomes "other", which no expected row contains.
QString sql_text(const ClipboardValue &value)
{
    if (std::holds_alternative<std::nullptr_t>(value)) {
        return "null";
    }
    if (const auto *number = std::get_if<std::int64_t>(&value)) {
        return QString::number(*number);
    }
    if (const auto *text = std::get_if<std::string>(&value)) {
        return QString::fromStdString(*text);
    }
    return "other";
}

}  // namespace

class TestClipboardPlainModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void row_key_data();
    void row_key();
    void row_key_matches_the_record_key();
    void additions_skip_rows_the_clipboard_holds();
    void small_clipboard_is_emptied_at_once();
    void large_clipboard_is_emptied_in_slices_from_its_end();
    void a_clear_that_cannot_remove_rows_keeps_them();

private:
    QStandardItemModel *install_plain(int rows, QStandardItemModel *model = nullptr);

    // Shared by all tests of the class. It is declared before the window, so it is destroyed after
    // it.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    std::unique_ptr<PromptScript> script_;
    // Each entry is the duration, a space and the message, as in "3000 VELDRAN Clipboard
    // cleared.", so one comparison checks both.
    QStringList toasts_;
};

void TestClipboardPlainModel::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // The environment has to be set before init() builds the first window, so that settings and
    // recovery copies land in the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath("recovery")));
    veldran_init_resources();
}

void TestClipboardPlainModel::init()
{
    window_ = std::make_unique<Main>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    // The list outlives each test's window, so messages from an earlier test would otherwise break
    // the comparisons of the whole list.
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int duration) {
        toasts_ << QString::number(duration) + " " + message;
    };
}

void TestClipboardPlainModel::cleanup()
{
    QCOMPARE(script_->failures(), QStringList());
    // The window goes before the script, because it was given an answerer obtained from that
    // script.
    window_.reset();
    script_.reset();
}

// Fills the given model, or a new one owned by the window, and makes it the clipboard's model. The
// token cells hold the row number but no match data. The result stays owned by its parent.
QStandardItemModel *TestClipboardPlainModel::install_plain(int rows, QStandardItemModel *model)
{
    if (model == nullptr) {
        model = new QStandardItemModel(window_.get());
    }
    model->setColumnCount(6);
    model->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    for (int row = 0; row < rows; ++row) {
        model->appendRow({new QStandardItem("S"), new QStandardItem("l"), new QStandardItem(QString::number(row)),
                          new QStandardItem("r"), new QStandardItem("f"), new QStandardItem("1")});
    }
    // The tester is a child of the model and lives as long as it does. It turns any inconsistent
    // row signal during later additions or removals into a test failure.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    window_->clipboard_part().clipboard_area().update(model, false);
    return model;
}

void TestClipboardPlainModel::row_key_data()
{
    QTest::addColumn<QStringList>("model");  // speaker header, then one token per row
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("supplied");  // values and source items given by the caller
    QTest::addColumn<QStringList>("expected");
    // Row 1 is the second token, hence "Line" 2 and the match 20 to 24.
    QTest::newRow("token item") << QStringList{"Speaker", "walk", "talk"} << 1 << false
                                << QStringList{"S", "left", "talk", "right", "a.txt", "2", "20", "24", "talks"};
    QTest::newRow("speaker column headed Code")
        << QStringList{"Code", "walk"} << 0 << false
        << QStringList{"S", "left", "walk", "right", "a.txt", "1", "10", "14", "walks"};
    // results() sets no roles for an empty token, so the last three parts are null while the six
    // cell texts are still read.
    QTest::newRow("token cell without match data")
        << QStringList{"Speaker", ""} << 0 << false
        << QStringList{"S", "left", "", "right", "a.txt", "1", "null", "null", "null"};
    // The model has one row. Asking for row 5 gives six empty texts and three nulls instead of
    // failing.
    QTest::newRow("row beyond the model")
        << QStringList{"Speaker", "walk"} << 5 << false << QStringList{"", "", "", "", "", "", "null", "null", "null"};
    // Given values are taken as they are; without a token item among the given items the
    // token parts come from the row's own "Token" cell.
    QTest::newRow("supplied values and items") << QStringList{"Speaker", "walk"} << 0 << true
                                               << QStringList{"v0", "v1", "v2", "v3", "v4", "v5", "10", "14", "walks"};
}

void TestClipboardPlainModel::row_key()
{
    QFETCH(QStringList, model);
    QFETCH(int, row);
    QFETCH(bool, supplied);
    QFETCH(QStringList, expected);
    QStandardItemModel *source = results(window_.get(), model);
    // The supplied case passes six empty optionals, one per column, so no token item is among them
    // and the token parts must come from the model.
    const Main::ClipboardRowKey key =
        supplied ? window_->clipboard_row_key(source, row, false, QStringList{"v0", "v1", "v2", "v3", "v4", "v5"},
                                              std::vector<std::optional<Main::ClipboardSourceItem>>(6))
                 : window_->clipboard_row_key(source, row);
    // Nine parts in a fixed order: the six cell texts, then token start, end and full text.
    const QStringList parts =
        key.values + QStringList{sql_text(key.token_start), sql_text(key.token_end), sql_text(key.token_full)};
    QCOMPARE(parts, expected);
}

void TestClipboardPlainModel::row_key_matches_the_record_key()
{
    // The empty token in the middle makes the two ways of building the key agree on null token
    // parts as well as on numbers and text.
    QStandardItemModel *source = results(window_.get(), {"Speaker", "walk", "", "talk"});
    for (int row = 0; row < source->rowCount(); ++row) {
        const Main::ClipboardRowKey key = window_->clipboard_row_key(source, row);
        const QString hashed = veldran::models::record_key(key.values, key.token_start, key.token_end, key.token_full);
        const veldran::ordered_json record = window_->concordance_clipboard_record(source, row);
        QCOMPARE(hashed, QString::fromStdString(record.at("dedupe_key").get<std::string>()));
    }
}

void TestClipboardPlainModel::additions_skip_rows_the_clipboard_holds()
{
    QStandardItemModel *plain = install_plain(0);
    // Rows 0 and 2 share the token "walk" but differ in "Line" (1 and 3) and in match start (10
    // and 30), so row 2 is no duplicate of row 0.
    QStandardItemModel *source = results(window_.get(), {"Speaker", "walk", "talk", "walk"});
    // The addition below is given row numbers only; the results view's model is where those rows
    // are found.
    window_->table_results_concordance->setModel(source);
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows(std::vector<std::int64_t>{0, 1}));
    QCOMPARE(plain->rowCount(), 2);
    QVERIFY(toasts_.takeLast().startsWith("5000 Added 2 results to the VELDRAN Clipboard."));
    // The token cell keeps what the key is made of, so a row once added is recognised.
    QCOMPARE(plain->item(1, 2)->data(Qt::UserRole).toInt(), 20);
    QCOMPARE(plain->item(1, 2)->data(FULL_TOKEN_TEXT_ROLE).toString(), QStringLiteral("talks"));
    QCOMPARE(plain->item(1, 2)->toolTip(), QStringLiteral("tip talk"));

    // Rows 0 and 1 are held; row 2 is new.
    window_->add_concordance_rows_to_clipboard(ConcordanceResultRows(std::vector<std::int64_t>{0, 1, 2}));
    QCOMPARE(plain->rowCount(), 3);
    QVERIFY(toasts_.takeLast().startsWith("5000 Added 1 result. Skipped 2 results already in the clipboard."));
    QVERIFY(window_->shared_state.project_dirty);
    QCOMPARE(window_->table_results_to_export->model(), plain);
}

void TestClipboardPlainModel::small_clipboard_is_emptied_at_once()
{
    QStandardItemModel *plain = install_plain(3);
    // Spoils two headings, so that the check below shows clearing puts the standard ones back.
    // Setting two labels does not shrink the six columns.
    plain->setHorizontalHeaderLabels({"a", "b"});
    QVERIFY(window_->clear_clipboard(false));
    QCOMPARE(plain->rowCount(), 0);
    QCOMPARE(plain->columnCount(), 6);
    QStringList headings;
    for (int column = 0; column < 6; ++column) {
        headings << plain->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(headings, CLIPBOARD_COLUMNS);
    QCOMPARE(toasts_, QStringList{"3000 VELDRAN Clipboard cleared."});
    // Three rows are below the limit, so the work is finished when the call returns and no job is
    // left behind.
    QVERIFY(window_->clipboard_part().clipboard_area().clear_job() == nullptr);
    QCOMPARE(window_->table_results_to_export->model(), plain);

    // With nothing to remove, the call returns false and only tells the user so.
    QVERIFY(!window_->clear_clipboard(false));
    QCOMPARE(toasts_.takeLast(), QStringLiteral("3000 The VELDRAN Clipboard is already empty."));
    QVERIFY(!window_->clipboard_part().clipboard_area().clear_after_successful_export());
}

void TestClipboardPlainModel::large_clipboard_is_emptied_in_slices_from_its_end()
{
    // 5000 is the smallest count that is cleared in slices.
    QStandardItemModel *plain = install_plain(5000);
    // One byte per row makes the scaled estimates equal the remaining row counts.
    window_->clipboard_part().clipboard_area().set_estimated_bytes(5000);
    QStringList removed;
    QList<std::int64_t> estimates;
    // The slot runs inside the removal, before that slice's new estimate is set. It therefore
    // records the value left by the slice before: 5000 first, then 5000 * 3000 / 5000 = 3000, then
    // 1000.
    connect(plain, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
        removed << QStringLiteral("%1-%2").arg(first).arg(last);
        estimates << window_->clipboard_part().clipboard_area().estimated_bytes();
    });
    QVERIFY(window_->clear_clipboard(false));
    // A true result here means the clearing has started; the rows go later, once the event loop
    // runs.
    QVERIFY(window_->clipboard_part().clipboard_area().clear_job() != nullptr);
    // The view shows no model while the rows go, and a second clear is refused.
    QCOMPARE(window_->table_results_to_export->model(), nullptr);
    QVERIFY(!window_->clear_clipboard(false));
    QCOMPARE(toasts_.takeLast(), QStringLiteral("3000 The VELDRAN Clipboard is already being cleared."));

    QTRY_VERIFY(window_->clipboard_part().clipboard_area().clear_job() == nullptr);
    // Two full slices of 2000 leave 1000 rows for the last. Working from the end keeps the indexes
    // of the remaining rows unchanged.
    QCOMPARE(removed, (QStringList{"3000-4999", "1000-2999", "0-999"}));
    // Each slice scales the starting estimate by the rows that remain.
    QCOMPARE(estimates, (QList<std::int64_t>{5000, 3000, 1000}));
    QCOMPARE(window_->clipboard_part().clipboard_area().estimated_bytes(), 0);
    QCOMPARE(plain->rowCount(), 0);
    QCOMPARE(window_->table_results_to_export->model(), plain);
    // The refusal was taken off the list above, so exactly one message may remain.
    QCOMPARE(toasts_, QStringList{"6000 VELDRAN Clipboard cleared."});
    QCOMPARE(window_->services_part().services_area().last_diagnostic_action(), QStringLiteral("clipboard_clear"));
}

void TestClipboardPlainModel::a_clear_that_cannot_remove_rows_keeps_them()
{
    QStandardItemModel *plain = install_plain(5000, new StuckModel(window_.get()));
    // The answer is registered before the clear starts, because the notice appears while the job
    // runs in the event loop.
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::click("OK"));
    // Still true, since the failure only shows when the first slice is tried.
    QVERIFY(window_->clear_clipboard(false));
    QTRY_VERIFY(window_->clipboard_part().clipboard_area().clear_job() == nullptr);
    QCOMPARE(plain->rowCount(), 5000);
    // The view was detached for the clearing and must get its model back after a failure too, with
    // no success message and with size tracking running again.
    QCOMPARE(window_->table_results_to_export->model(), plain);
    QCOMPARE(toasts_, QStringList());
    QVERIFY(!window_->clipboard_part().clipboard_area().size_tracking_suspended());
}

QTEST_MAIN(TestClipboardPlainModel)
#include "test_clipboard_plain_model.moc"
