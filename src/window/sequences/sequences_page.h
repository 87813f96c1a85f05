#pragma once

// The Sequences page's parts that only the sequences area reads: the results card with its
// commands, status, time, progress and empty text, the length buttons, and the proxy the
// table is shown through. The page fills them in as it builds itself; every pointer is null
// before.

#include <QList>
#include <QPointer>

class QAbstractItemModel;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class StatisticsPrimaryDelegate;

struct SequencesPage {
    QPointer<QWidget> calm_sequences_card;
    QPointer<QFrame> calm_sequences_primary;
    QPointer<QFrame> sequence_filter_mode_control;
    QPointer<QPushButton> sequence_export_button;
    QPointer<QPushButton> sequence_clear_button;
    QPointer<QLabel> sequence_time_label;
    // Ticks the time display while a run is timed.
    QPointer<QTimer> sequence_elapsed_timer;
    QList<QPointer<QPushButton>> sequence_length_buttons;
    QPointer<QLabel> sequence_status_label;
    QPointer<QProgressBar> sequence_progress;
    QPointer<QLabel> sequence_empty_label;
    QPointer<StatisticsPrimaryDelegate> calm_sequence_primary_delegate;
    QPointer<QAbstractItemModel> _sequence_proxy_model;
};
