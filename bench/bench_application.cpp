#include "bench_application.h"

#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"

#include "analysis/index/corpus_word_index.h"
#include "resources/veldran_resources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <mutex>

namespace veldran::bench {
namespace {

QtMessageHandler previous_handler = nullptr;

// The offscreen platform writes a line to the error stream for every window hint and
// raise it cannot carry out, where a user's X display takes them silently: an import
// asking thousands of questions would be timed writing those lines. Every other message
// goes on as before.
void drop_offscreen_hint_warnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")) &&
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return;
    }
    if (previous_handler != nullptr) {
        previous_handler(type, context, message);
    }
}

}  // namespace

void drop_offscreen_platform_warnings()
{
    static std::once_flag installed;
    std::call_once(installed, [] { previous_handler = qInstallMessageHandler(drop_offscreen_hint_warnings); });
}

WindowApplication::WindowApplication()
{
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home_.filePath(QStringLiteral("Recovery"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The window's style sheets name the embedded icons; without them every polish would
    // fail to load each one and the figures would time a window the user never sees.
    veldran_init_resources();
    // QApplication keeps references to both for its whole life.
    static int argc = 1;
    static char name[] = "veldran_bench";
    static char *argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
    drop_offscreen_platform_warnings();
}

std::unique_ptr<Main> shown_window()
{
    auto window = std::make_unique<Main>();
    window->resize(1280, 820);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

std::unique_ptr<Main> window_with_project(const std::string &path, bool shown)
{
    auto window = shown ? shown_window() : std::make_unique<Main>();
    if (!window->load_state(QString::fromStdString(path))) {
        std::fprintf(stderr, "the project did not open\n");
        return nullptr;
    }
    return window;
}

void adopt_corpus_word_index(Main &window, const analysis_index::Retention &retention)
{
    // Apostrophe forms joined, as the engine's side counts: as if the project had stored
    // it, so the change leaves no unsaved work for a recovery copy to write.
    window.update_apostrophe_setting(true, QStringLiteral("restore"));
    const analysis_index::CacheKey key = window.word_list_baseline_cache_key();
    const auto index =
        analysis_index::CorpusWordIndex::build(*window.shared_state.combined_files_lines, key, retention);
    window.concordance_shared().cache_word_list_baseline_payload(
        key, Main::CorpusTotals{index->corpus_total(), index->corpus_unique()}, index);
    // The window writes the index beside the project; the figure starts once that is done.
    QElapsedTimer writing;
    writing.start();
    while (!index->persisted_path() && writing.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}  // namespace veldran::bench
