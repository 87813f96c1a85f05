// The concordance table model over one real search of the corpus (not timed): sorting
// the lazy rows by Token and by Speaker, Source and Line, sorting the same rows held as a
// plain list by Token, and showing one page with every display and tooltip value.
//
// Each figure prints the rows, the distinct tokens and a checksum per order, and a memory
// line: the resident high-water mark over the step (reset before it) and the heap still
// in use after it, both beyond what was there before, per row.
//
// `concordance_rows` writes the rows for the anchors: the file names, then one line per
// row (file index, start, end, line, speaker), in search order.

#include "bench_common.h"

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/corpus/corpus_table.h"
#include "models/concordance_model_factory.h"
#include "models/concordance_table_model.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace veldran::bench {
namespace {

// `field` carries its colon, as in "VmRSS:", and must open the line. The kernel gives the value in
// kB; stoull skips the blanks before the number and stops at the unit, so "2048 kB" becomes
// 2,097,152 bytes. 0 means that no line matched.
size_t status_bytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = field;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoull(line.substr(prefix.size())) * 1024;
        }
    }
    return 0;
}

size_t heap_in_use()
{
    // uordblks leaves out blocks that malloc maps on their own, which is how large arrays usually
    // come, so hblkhd is added to count them too.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Resident high-water mark and heap in use, measured around one step.
class MemoryStep {
public:
    // The order matters. Trimming first hands free heap pages back, so that the step cannot grow
    // into them unseen; the peak is then reset, and only after that are the two baselines read.
    MemoryStep()
    {
        malloc_trim(0);
        // The temporary stream closes at the end of this statement, so the reset has reached the
        // kernel before the next line reads the status.
        std::ofstream("/proc/self/clear_refs") << "5";
        resident_ = status_bytes("VmRSS:");
        heap_ = heap_in_use();
    }
    // Must run before line(): until then the peak and kept figures are 0 and both results print as
    // 0.0.
    void finish()
    {
        peak_ = status_bytes("VmHWM:");
        kept_ = heap_in_use();
    }
    std::string line(size_t rows) const
    {
        // A search without rows divides by 1, so the line then shows plain byte totals.
        const double n = rows > 0 ? static_cast<double>(rows) : 1.0;
        // The sizes are unsigned, so a fall below the baseline would wrap to a huge number; it is
        // shown as 0 instead. A baseline of 100,000,000 and a peak of 108,000,000 over 100,000
        // rows give 80.0 bytes per row.
        const double peak = peak_ > resident_ ? static_cast<double>(peak_ - resident_) : 0.0;
        const double kept = kept_ > heap_ ? static_cast<double>(kept_ - heap_) : 0.0;
        char out[128];
        std::snprintf(out, sizeof out, "peak %.1f bytes/row, kept %.1f bytes/row", peak / n, kept / n);
        return out;
    }

private:
    size_t resident_ = 0;
    size_t heap_ = 0;
    size_t peak_ = 0;
    size_t kept_ = 0;
};

// Empty overrides let the search run with no receiver for its signals; search() takes the outcome
// from concordance_result.
class SilentSearch : public concordance::ConcordanceAnalysisMixin {
protected:
    void emit_concordance_progress(int) override {}
    void emit_concordance_cancelled() override {}
    void emit_concordance_request_attributes(int64_t, int64_t, double, QObject *) override {}
    void emit_conc_attributes(int64_t, double, QObject *) override {}
};

// The model's fonts and colours need a GUI application; no window is shown.
void ensure_application()
{
    // QGuiApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "veldran_bench";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never deleted, so the application lasts until the process ends and outlives the model
        // each figure builds.
        new QGuiApplication(argc, argv);
    }
}

// Runs the search to its end and returns the shared result, whose rows a caller may replace or
// release. No word index is handed over, and the model and memory measurements start only after
// this returns.
concordance::ConcordanceResultPtr search(const Input &input)
{
    ensure_application();
    const auto files = read_corpus(input.path);
    std::vector<CorpusTable::SegmentPtr> segments;
    for (const auto &[name, bytes] : files) {
        const CorpusTable rows = build_corpus_rows(QString::fromStdString(name), transcript_lines(bytes));
        segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
    }
    SilentSearch run;
    run.concordance_inputs.org_df =
        std::make_shared<const CorpusTable>(CorpusTable::from_segments(std::move(segments)));
    run.concordance_inputs.search_query = QString::fromStdString(input.option("query"));
    const std::string mode = input.option("mode", "equals");
    // Any mode other than the two named here, a misspelt one included, searches with equals.
    run.concordance_inputs.match_mode = mode == "anywhere"      ? text_processing::MatchMode::anywhere
                                        : mode == "starts_with" ? text_processing::MatchMode::starts_with
                                                                : text_processing::MatchMode::equals;
    run.process_concordance_results();
    return run.concordance_result;
}

// Position-weighted sum of an order, the same in the anchor.
uint64_t checksum(const std::vector<int64_t> &orders)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < orders.size(); ++i) {
        // The weight i + 1 makes the sum depend on position: orders 0, 1, 2 give 0 + 2 + 6 = 8,
        // while 2, 0, 1 give 2 + 0 + 3 = 5. Taking the remainder at each step keeps the running
        // sum below the modulus.
        sum = (sum + (i + 1) * static_cast<uint64_t>(orders[i])) % 2305843009213693951ULL;
    }
    return sum;
}

std::vector<int64_t> shown_orders(const ConcordanceTableModel &model)
{
    // Sized by the total row count and not by rowCount(), so that the checksum covers the whole
    // order and not just the page on show.
    std::vector<int64_t> out(static_cast<size_t>(model.total_row_count()));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = model.rows()->item(i).original_order;
    }
    return out;
}

size_t distinct_tokens(const concordance::ConcordanceResult &result)
{
    std::set<std::u32string> tokens;
    result.rows->for_each([&](const concordance::ConcordanceRow &row) {
        const CodePointText &text = (*result.files)[static_cast<size_t>(row.file_index)].text;
        // `end` is exclusive: a row from 10 to 14 yields 4 code points. Tokens are compared
        // exactly, so "The" and "the" count as two.
        tokens.insert(text.to_utf32(static_cast<size_t>(row.start), static_cast<size_t>(row.end - row.start)));
        return true;
    });
    return tokens.size();
}

// Row and token counts are taken first, because result->rows is released once the model exists.
// Conversion to a plain list also comes before the memory step, so its cost is in neither figure.
int sort_figure(const Input &input, const std::vector<int> &columns, bool plain)
{
    const auto result = search(input);
    const size_t rows = result->rows->size();
    const size_t tokens = distinct_tokens(*result);
    if (plain) {
        result->rows = std::make_shared<concordance::ConcordanceRowList>(result->rows->to_list());
    }
    std::unique_ptr<ConcordanceTableModel> model(models::new_concordance_model(result));
    // Gives up the result's own hold on the rows, so that it does not keep them alive during the
    // sorts. Code below must use `rows`, as result->rows is now null.
    result->rows.reset();
    std::vector<std::pair<std::string, size_t>> counts{{"rows", rows}, {"tokens", tokens}};
    MemoryStep memory;
    double seconds = 0.0;
    for (const int column : columns) {
        // One model serves every sort and the seconds add up: three columns make six sorts.
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const Stopwatch watch;
            model->sort_rows(column, order);
            seconds += watch.seconds();
            // The checksum is outside the stopwatch but inside the memory step, so its list of 8
            // bytes per row can count towards the peak. Column 2 yields checksum_2_up and
            // checksum_2_down.
            counts.emplace_back("checksum_" + std::to_string(column) + (order == Qt::AscendingOrder ? "_up" : "_down"),
                                checksum(shown_orders(*model)));
        }
    }
    memory.finish();
    std::printf("{\"seconds\": %.6f", seconds);
    for (const auto &[name, value] : counts) {
        std::printf(", \"%s\": %zu", name.c_str(), value);
    }
    std::printf(", \"memory\": \"%s\"}\n", memory.line(rows).c_str());
    return 0;
}

int concordance_page(const Input &input)
{
    const auto result = search(input);
    const size_t rows = result->rows->size();
    std::unique_ptr<ConcordanceTableModel> model(models::new_concordance_model(result));
    result->rows.reset();
    MemoryStep memory;
    const Stopwatch watch;
    model->set_all_checked(true);
    // Comes after the call that checks everything, so that the model holds one exception and not a
    // uniform state.
    model->set_result_check_state(3, Qt::Unchecked);
    model->set_page(500);
    size_t characters = 0;
    size_t values = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
                const QVariant value = model->data(cell, role);
                // A role with no value adds to neither count, so a cell with text but no tooltip
                // counts as one value.
                if (value.isValid()) {
                    // Counted in code points: a character beyond U+FFFF is one here, though
                    // QString stores it as two units. The conversion is part of the timed work.
                    characters += static_cast<size_t>(value.toString().toUcs4().size());
                    ++values;
                }
            }
        }
    }
    const double seconds = watch.seconds();
    memory.finish();
    std::printf("{\"seconds\": %.6f, \"rows\": %zu, \"shown\": %d, \"values\": %zu, \"characters\": %zu, "
                "\"memory\": \"%s\"}\n",
                seconds, rows, model->rowCount(), values, characters, memory.line(rows).c_str());
    return 0;
}

int concordance_rows(const Input &input)
{
    const auto result = search(input);
    std::ofstream out(input.option("out"), std::ios::binary);
    out << result->files->size() << '\n';
    for (const auto &record : *result->files) {
        out << record.name.toStdString() << '\n';
    }
    result->rows->for_each([&](const concordance::ConcordanceRow &row) {
        // The speaker, the one free text in the row, comes last, so a tab within it cannot shift
        // the numeric fields.
        out << row.file_index << '\t' << row.start << '\t' << row.end << '\t' << row.line_number << '\t'
            << row.speaker.toStdString() << '\n';
        return true;
    });
    std::printf("{\"seconds\": 0, \"rows\": %zu}\n", result->rows->size());
    return 0;
}

const Registration token_registration("concordance_sort_token",
                                      [](const Input &input) { return sort_figure(input, {2}, false); });
const Registration segments_registration("concordance_sort_segments", [](const Input &input) {
    return sort_figure(input, {0, 4, 5}, false);
});
// Sorts the same column as concordance_sort_token, so for one query the two differ only in how the
// rows are held.
const Registration plain_registration("concordance_sort_plain",
                                      [](const Input &input) { return sort_figure(input, {2}, true); });
const Registration page_registration("concordance_page", concordance_page);
const Registration rows_registration("concordance_rows", concordance_rows);

}  // namespace
}  // namespace veldran::bench
