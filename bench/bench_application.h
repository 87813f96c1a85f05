#pragma once

// The set-up shared by the figures that build a window: a private home for its settings
// and recovery copies, so that a run never reads or writes the user's own, and an
// offscreen application unless bench/run was given a platform.

#include "analysis/index/file_word_partition.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

class Main;

namespace veldran::bench {

class WindowApplication {
public:
    WindowApplication();
    WindowApplication(const WindowApplication &) = delete;
    WindowApplication &operator=(const WindowApplication &) = delete;

    // A path inside the private home, for the files a figure writes.
    QString file_path(const QString &name) const { return home_.filePath(name); }

private:
    QTemporaryDir home_;
    std::unique_ptr<QApplication> application_;
};

// From now on, drops the offscreen platform's warnings about window hints and raises it
// cannot carry out (a user's display takes them silently); other messages go on.
void drop_offscreen_platform_warnings();

// A window at the size the figures use, shown and painted once.
std::unique_ptr<Main> shown_window();

// A window with the project at `path` open, as the user has it after opening it, shown
// first when `shown`; none, with a message on the error stream, when it does not open.
std::unique_ptr<Main> window_with_project(const std::string &path, bool shown = false);

// Joins apostrophe forms, as the engine's figures count, and hands the window the word
// index of its corpus, built untimed and keeping what `retention` says beside the counts:
// what the engine's side of the figure builds too.
void adopt_corpus_word_index(Main &window, const analysis_index::Retention &retention);

}  // namespace veldran::bench
