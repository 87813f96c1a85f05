// The table models behind the result views: a word list comparison built and filtered
// keystroke by keystroke, a bulk addition to the clipboard store, the clipboard's size
// estimate over a standard item model, and a word list exported to CSV through the sliced
// job. Their rows are generated here and in
// bench/figures/models.py by the same rules, so both sides do the same work.

#include "bench_common.h"

#include "base/item_roles_and_limits.h"
#include "base/python_json.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_table_model.h"
#include "models/csv_export_job.h"
#include "models/word_list_table_model.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>

namespace veldran::bench {
namespace {

using word_list_analysis::WordListRows;

// Times four table operations on generated rows; each function prepares its data, runs a Stopwatch
// around the measured calls and prints one JSON line. They take just the rows option from their
// input and do not read its path. The word list comparison and the CSV export share
// generated_word, while the two clipboard functions build numbered cells of their own. The
// Registration after each function ties it to the OPERATION name that main looks up.
const char *const SYLLABLES[] = {"ka", "lo", "me", "ru", "ti", "sa", "no", "pe", "di", "fu",
                                 "ga", "hi", "jo", "ku", "ma", "ne", "po", "ri", "se", "to"};

// Word i: five syllables by the digits of i in base 20; every seventh capitalised, every
// eleventh ending in a sharp s.
QString generated_word(int i)
{
    // The lowest digit comes first, so word 1 is "lokakakaka" and word 20 is "kalokakaka". The
    // syllables repeat after 20^5 = 3,200,000 words. Word 0 meets both later rules: it is
    // capitalised and gains a sharp s.
    QString word;
    int rest = i;
    for (int k = 0; k < 5; ++k) {
        word += QLatin1String(SYLLABLES[rest % 20]);
        rest /= 20;
    }
    if (i % 7 == 0)
        word[0] = word[0].toUpper();
    if (i % 11 == 0)
        word += QChar(0xDF);
    return word;
}

// "kalomeruti" typed one letter at a time, then erased: twenty views.
QStringList keystrokes()
{
    // The syllables are the digits 0 to 4, so this is word 20 + 800 + 24,000 + 640,000 = 664,820;
    // at the default 300,000 rows no word contains all ten letters.
    const QString typed = QStringLiteral("kalomeruti");
    QStringList filters;
    for (int n = 1; n <= typed.size(); ++n)
        filters << typed.left(n);
    // Lengths run from 1 to 10 and then from 9 to 0, so the full word appears once and the last
    // filter is empty.
    for (int n = typed.size() - 1; n >= 0; --n)
        filters << typed.left(n);
    return filters;
}

int word_list_model(const Input &input)
{
    const int n = std::stoi(input.option("rows", "300000"));
    std::vector<int> a(static_cast<size_t>(n));
    std::vector<int> b(static_cast<size_t>(n));
    double total_a = 0;
    double total_b = 0;
    for (int i = 0; i < n; ++i) {
        // Widened before multiplying, since i * 37 would overflow a 32-bit int past about 58
        // million rows. A counts stay within 0 to 100 and B counts within 0 to 96; row 2 gets 74
        // and 106 % 97 = 9.
        a[static_cast<size_t>(i)] = int((std::int64_t(i) * 37) % 101);
        b[static_cast<size_t>(i)] = int((std::int64_t(i) * 53) % 97);
        total_a += a[static_cast<size_t>(i)];
        total_b += b[static_cast<size_t>(i)];
    }
    // The width has to match both the six headers and the six appends made for each word.
    auto rows = std::make_shared<WordListRows>(6);
    rows->reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QString word = generated_word(i);
        const double rate_a = a[static_cast<size_t>(i)] * 1000.0 / total_a;
        const double rate_b = b[static_cast<size_t>(i)] * 1000.0 / total_b;
        rows->append({word, word.toCaseFolded()});
        rows->append({QString::number(a[static_cast<size_t>(i)]), a[static_cast<size_t>(i)]});
        // A cell pairs its displayed text with the unrounded value. At the default size total_a is
        // near 15 million, so a count of 37 shows as 0.00 while the value stays about 0.0025.
        rows->append({QString::number(rate_a, 'f', 2), rate_a});
        rows->append({QString::number(b[static_cast<size_t>(i)]), b[static_cast<size_t>(i)]});
        rows->append({QString::number(rate_b, 'f', 2), rate_b});
        rows->append({QString::number(rate_a - rate_b, 'f', 2), rate_a - rate_b});
    }
    word_list_analysis::PropertyMap properties;
    properties.insert_or_assign(QStringLiteral("word_list_comparison"), true);
    const QStringList headers = {"Word", "A frequency", "A per 1,000", "B frequency", "B per 1,000", "A - B"};
    std::size_t shown = 0;
    // The clock covers building the model as well as the twenty views; generating the rows stays
    // outside.
    const Stopwatch watch;
    models::WordListTableModel model(rows, headers, {}, properties);
    for (const QString &filter : keystrokes()) {
        models::WordListTableModel::ViewOptions options;
        options.word_filter = filter;
        // Column 1 is A frequency, so each keystroke asks for a descending order on top of the
        // filter.
        options.column = 1;
        options.order = Qt::DescendingOrder;
        model.update_cached_view(options);
        // Summed over the twenty views, so a word counts once for each filter that lets it
        // through.
        shown += static_cast<std::size_t>(model.rowCount());
    }
    print_result(watch.seconds(), {{"rows", static_cast<std::size_t>(n)}, {"shown", shown}});
    return 0;
}
const Registration word_list_model_registration("word_list_model", word_list_model);

// The caller's records are made before the clock starts, as on the Python side: the
// figure times the store's bulk add of them, not the making of JSON values.
int clipboard_add(const Input &input)
{
    const int n = std::stoi(input.option("rows", "100000"));
    // Declared before the model so that it is destroyed after it: the store's folder still exists
    // while the model is torn down.
    QTemporaryDir folder;
    models::ClipboardTableModel model;
    model.set_store_folder(folder.path());
    model.reset_storage();
    std::vector<std::vector<models::ClipboardInput>> batches;
    // The last batch may be shorter: with batches of 1,000, 2,500 rows would split into 1,000,
    // 1,000 and 500. The reference from emplace_back is used only within its own pass, because the
    // next one may move the batches.
    for (int first = 0; first < n; first += CLIPBOARD_ADD_BATCH_ROWS) {
        std::vector<models::ClipboardInput> &batch = batches.emplace_back();
        for (int i = first; i < std::min(n, first + CLIPBOARD_ADD_BATCH_ROWS); ++i) {
            ordered_json record = ordered_json::object();
            // The six cells are strings, the number included: row 12 gives S2, left context number
            // 12, w12, right context 12, file2.txt and 12.
            record["values"] =
                ordered_json::array({"S" + std::to_string(i % 5), "left context number " + std::to_string(i),
                                     "w" + std::to_string(i), "right context " + std::to_string(i % 100),
                                     "file" + std::to_string(i % 10) + ".txt", std::to_string(i)});
            record["token_start"] = i;
            record["token_end"] = i + 3;
            record["token_full"] = nullptr;
            batch.emplace_back(std::move(record));
        }
    }
    const Stopwatch watch;
    // The batches go in between begin_bulk_add and finish_bulk_add. The closing call is timed too,
    // so work put off until then still counts.
    model.begin_bulk_add();
    std::int64_t added = 0;
    for (const std::vector<models::ClipboardInput> &batch : batches) {
        added += model.append_records(batch, false);
    }
    model.finish_bulk_add(true);
    // Read before the result line is built, so total_row_count stays out of the figure.
    const double seconds = watch.seconds();
    print_result(seconds, {{"added", static_cast<std::size_t>(added)},
                           {"total", static_cast<std::size_t>(model.total_row_count())}});
    return 0;
}
const Registration clipboard_add_registration("clipboard_add", clipboard_add);

// The clipboard's size estimate rebuilt over a standard item model of 100,000 six-cell
// rows: the token cell also carries its full text and a tooltip.
int clipboard_estimate(const Input &input)
{
    const int n = std::stoi(input.option("rows", "100000"));
    QStandardItemModel model(0, 6);
    for (int i = 0; i < n; ++i) {
        QList<QStandardItem *> items{new QStandardItem(QStringLiteral("S%1").arg(i % 5)),
                                     new QStandardItem(QStringLiteral("left context number %1").arg(i)),
                                     new QStandardItem(QStringLiteral("w%1").arg(i)),
                                     new QStandardItem(QStringLiteral("right context %1").arg(i % 100)),
                                     new QStandardItem(QStringLiteral("file%1.txt").arg(i % 10)),
                                     new QStandardItem(QString::number(i))};
        items[2]->setData(QStringLiteral("w%1").arg(i), FULL_TOKEN_TEXT_ROLE);
        items[2]->setToolTip(QStringLiteral("(en)"));
        // The model takes ownership of the items, so nothing here deletes them.
        model.appendRow(items);
    }
    const Stopwatch watch;
    const std::int64_t bytes = models::estimated_clipboard_bytes(&model);
    print_result(watch.seconds(),
                 {{"rows", static_cast<std::size_t>(model.rowCount())}, {"bytes", static_cast<std::size_t>(bytes)}});
    return 0;
}
const Registration clipboard_estimate_registration("clipboard_estimate", clipboard_estimate);

int csv_export(const Input &input)
{
    // QCoreApplication keeps using argc and argv, so both must outlive it. The application has to
    // exist before the event loop below can run.
    int argc = 1;
    char name[] = "veldran_bench";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    const int n = std::stoi(input.option("rows", "1000000"));
    std::vector<int> counts(static_cast<size_t>(n));
    double total = 0;
    for (int i = 0; i < n; ++i) {
        counts[static_cast<size_t>(i)] = int((std::int64_t(i) * 37) % 101);
        total += counts[static_cast<size_t>(i)];
    }
    auto rows = std::make_shared<WordListRows>(3);
    rows->reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QString word = generated_word(i);
        const double rate = counts[static_cast<size_t>(i)] * 1000.0 / total;
        rows->append({word, word.toCaseFolded()});
        rows->append({QString::number(counts[static_cast<size_t>(i)]), counts[static_cast<size_t>(i)]});
        rows->append({QString::number(rate, 'f', 2), rate});
    }
    // Built before the clock starts, unlike in word_list_model: here only the export is measured.
    models::WordListTableModel model(rows, {"Word", "Frequency", "Per 1,000"});
    QTemporaryDir folder;
    const QString destination = folder.filePath("word-list.csv");
    QEventLoop loop;
    const Stopwatch watch;
    auto *job = new models::CsvExportJob(nullptr, &model, destination, models::CsvExportHooks());
    double longest = 0;
    std::size_t slices = 0;
    bool succeeded = false;
    // Connected before start(), because the job may finish inside that call. The figures are
    // copied into locals here, so nothing after the loop has to read the job.
    QObject::connect(job, &models::CsvExportJob::finished, [&](bool ok) {
        succeeded = ok;
        longest = job->longest_slice_seconds();
        slices = job->slice_sizes().size();
        loop.quit();
    });
    job->start();
    // If the job finished inside start(), quit() came before exec() and had no effect; entering
    // the loop then would wait for a signal already delivered.
    if (!job->has_finished())
        loop.exec();
    const double seconds = watch.seconds();
    // Printed after a failed export as well, with 0 bytes if the file does not exist; the exit
    // code carries the failure.
    std::printf(
        "{\"seconds\": %.6f, \"rows\": %d, \"bytes\": %lld, \"note\": \"longest slice %.1f ms of %zu slices\"}\n",
        seconds, n, static_cast<long long>(QFileInfo(destination).size()), longest * 1000.0, slices);
    return succeeded ? 0 : 1;
}
const Registration csv_export_registration("csv_export", csv_export);

}  // namespace
}  // namespace veldran::bench
