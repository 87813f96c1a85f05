#include "entry/release_smoke_test.h"

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_area.h"
#include "window/import/import_part.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace veldran::release_smoke {

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

// The failure is thrown so that it reaches the uncaught-error handler from the timer's
// event, like any other error escaping an event handler. Before that the run is set to
// end: once the handler has recorded it, the window closes without a save question and
// the event loop returns 1. Quitting on the last window is turned off first, or the
// close would end the loop with 0.
[[noreturn]] void fail(Main &window, const char *message)
{
    std::fprintf(stderr, "VELDRAN: release smoke test failed: %s\n", message);
    std::fflush(stderr);
    const QPointer<Main> target(&window);
    QTimer::singleShot(0, QCoreApplication::instance(), [target] {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        if (!target.isNull()) {
            target->shared_state.project_dirty = false;
            target->close();
        }
        QCoreApplication::exit(1);
    });
    throw ReleaseSmokeTestError(message);
}

void poll_later(Main &window)
{
    QTimer::singleShot(POLL_MS, &window, [&window] { finish_when_ready(window); });
}

}  // namespace

}  // namespace veldran::release_smoke

void run_release_smoke_test(Main &window)
{
    namespace smoke = veldran::release_smoke;
    window.shared_state._project_tracking_suspended = true;
    window.import_part().import_area().summary_handler() = [](const std::vector<Main::ImportOutcome> &, bool) {};
    window.lineEdit_FileName->setText(smoke::FILE_NAME);
    window.plainTextEdit->setPlainText(smoke::TEXT);
    window.import_part()._release_smoke_deadline = smoke::steady_seconds() + smoke::IMPORT_SECONDS;
    // Armed before the click: a click that opens a prompt (a name the corpus already has)
    // waits in the prompt's event loop, where the poll still fires and fails the test
    // instead of leaving it waiting for an answer nobody gives.
    smoke::poll_later(window);
    window.btn_import_text->click();
}

void finish_when_ready(Main &window)
{
    namespace smoke = veldran::release_smoke;
    if (window.import_shared().project_importing()) {
        if (smoke::steady_seconds() >= window.import_part()._release_smoke_deadline) {
            smoke::fail(window, smoke::TIMED_OUT_MESSAGE);
        }
        smoke::poll_later(window);
        return;
    }
    const veldran::CorpusTable &table = *window.shared_state.combined_files_lines;
    if (table.row_count() != 1 || table.file_name(0) != smoke::FILE_NAME || table.current_line(0) != smoke::TEXT) {
        smoke::fail(window, smoke::WRONG_DATA_MESSAGE);
    }
    window.shared_state.project_dirty = false;
    window.close();
}
