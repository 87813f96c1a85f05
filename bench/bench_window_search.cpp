// A concordance search as the user runs it: a click on Search in a shown window until the
// rows are on screen, for a project opened as from the command line. A first search of the
// same word runs untimed, so the word index is built and kept, as it is on the engine's
// side. Meanwhile a timer on the interface thread notes the longest gap between its ticks:
// the longest time the window could not answer the user.

#include "bench_application.h"
#include "bench_common.h"
#include "stall_meter.h"

#include "models/concordance_table_model.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace veldran::bench {
namespace {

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
    // With every word's offsets, as the engine's side builds it for its searches.
    adopt_corpus_word_index(window, analysis_index::Retention{true, false});
    auto *button = qobject_cast<QPushButton *>(window.controls().btn_execute_search.data());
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
