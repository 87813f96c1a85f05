#pragma once

// A session that ends (log-out, shut-down) sends SIGTERM, a closed terminal SIGHUP and
// Ctrl+C SIGINT. Their default ends the process on the spot: the clipboard store stays
// behind and the next start takes the run for a crash. The handler only writes a byte to
// a socket pair; the interface thread reads it and turns it into a signal of its own.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; the ones before are put back when this object goes.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void termination_requested(int signal_number);

private:
    QSocketNotifier *notifier_ = nullptr;
};
