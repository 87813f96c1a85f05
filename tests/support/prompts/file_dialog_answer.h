#pragma once

// Answers Qt's own file dialog, which the window opens through the static QFileDialog
// calls and runs in a nested event loop: a timer watches for it while the command runs.

#include <QString>

#include <functional>

class QFileDialog;

// Runs `command`; the first file dialog that becomes the active modal widget meanwhile is
// shown to `check` (which may compare its title, mode or folder), then gets `typed` in its
// file name field and Return. True when a dialog was answered.
bool answer_file_dialog(const QString &typed, const std::function<void()> &command,
                        const std::function<void(QFileDialog &)> &check = {});
