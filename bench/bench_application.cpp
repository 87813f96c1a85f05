#include "bench_application.h"

#include "window/core/main_window.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace veldran::bench {

WindowApplication::WindowApplication()
{
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home_.filePath(QStringLiteral("Recovery"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication keeps references to both for its whole life.
    static int argc = 1;
    static char name[] = "veldran_bench";
    static char *argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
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

}  // namespace veldran::bench
