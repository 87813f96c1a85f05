// A concordance search as the user runs it: a click on Search in a shown window until the
// rows are on screen, for a project opened as from the command line. A first search of the
// same word runs untimed, so the word index is built and kept, as it is on the engine's
// side. Meanwhile a timer on the interface thread notes the longest gap between its ticks:
// the longest time the window could not answer the user.

#include "bench_application.h"
#include "bench_common.h"

#include "analysis/index/corpus_word_index.h"
#include "models/concordance_table_model.h"
#include "window/core/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace veldran::bench {
namespace {

// The longest gap between the ticks of a 1 ms timer on this thread, from `start` on.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    // Ends the measurement; the stretch since the last tick counts too.
    double stop_milliseconds()
    {
        tick();
        timer_.stop();
        return static_cast<double>(longest_) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Clicks Search and lets events through until the results model is shown and painted.
ConcordanceTableModel *search_to_rows(Main &window, QPushButton *button)
{
    button->click();
    auto *table = window.table_results_concordance;
    while (qobject_cast<ConcordanceTableModel *>(table->model()) == nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // The publication asked for a repaint; this pass paints the first page.
    QCoreApplication::processEvents();
    return qobject_cast<ConcordanceTableModel *>(table->model());
}

// Until the button reads "Search" again: the previous search's hold is over.
void wait_until_idle(QPushButton *button)
{
    while (button->text() != QLatin1String("Search") || !button->isEnabled()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

int window_search(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> opened = window_with_project(input.path, true);
    if (!opened) {
        return 1;
    }
    Main &window = *opened;
    QCoreApplication::processEvents();
    // Apostrophe forms joined, as the engine's side searches: as if the project had
    // stored it, so the change leaves no unsaved work for a recovery copy to write.
    window.update_apostrophe_setting(true, QStringLiteral("restore"));
    // The word list (not run by the window yet) leaves the corpus's word index with the
    // window; built the same way here, untimed.
    const analysis_index::CacheKey key = window.word_list_baseline_cache_key();
    const auto index = analysis_index::CorpusWordIndex::build(*window.combined_files_lines, key,
                                                              analysis_index::Retention{true, false});
    window.cache_word_list_baseline_payload(key, Main::CorpusTotals{index->corpus_total(), index->corpus_unique()},
                                            index);
    // The window writes the index beside the project; the figure starts once that is done.
    QElapsedTimer writing;
    writing.start();
    while (!index->persisted_path() && writing.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    auto *button = qobject_cast<QPushButton *>(window.btn_execute_search.data());
    window.lineEdit->setText(QString::fromStdString(input.option("query")));
    wait_until_idle(button);
    search_to_rows(window, button);
    wait_until_idle(button);

    StallMeter stalls;
    stalls.start();
    const Stopwatch watch;
    const ConcordanceTableModel *model = search_to_rows(window, button);
    const double seconds = watch.seconds();
    const double stall = stalls.stop_milliseconds();
    const auto rows = static_cast<std::size_t>(model->total_row_count());
    std::printf("{\"seconds\": %.6f, \"rows\": %zu, \"note\": \"longest interface stall %.1f ms (target under "
                "100 ms); the engine's own search took %s\"}\n",
                seconds, rows, stall, qPrintable(window.label_time_taken->text()));
    return 0;
}

const Registration window_search_registration("window_search", window_search);

}  // namespace
}  // namespace veldran::bench
