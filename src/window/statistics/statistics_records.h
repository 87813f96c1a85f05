#pragma once

// The widgets of one row of a statistics top-five card.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace veldran::window {

// Per kind: its card and five rows of (name, bar, words, share).
struct StatisticsTopRow {
    QPointer<QLabel> name;
    QPointer<QProgressBar> bar;
    QPointer<QLabel> words;
    QPointer<QLabel> share;
};

}  // namespace veldran::window
