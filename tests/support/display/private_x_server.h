#pragma once

// A private X server for the tests that need a real display: pointer drags between two
// programs, a window manager's close, pictures as a desktop shows them.

#include <QProcess>
#include <QString>

class PrivateXServer {
public:
    // Starts Xvfb with one screen of `width` x `height` and waits until it takes
    // connections; `display()` stays empty when it could not.
    explicit PrivateXServer(int width = 1600, int height = 1000);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // False when Xvfb is not installed: the callers skip rather than fail.
    bool installed() const { return installed_; }
    // ":N" once the server takes connections.
    QString display() const { return display_; }
    // Why there is no display, for a test's failure message.
    QString error() const { return error_; }

    // The environment of a Qt program shown on this server.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    static const char *missing_message();

private:
    QProcess server_;
    bool installed_ = false;
    QString display_;
    QString error_;
};
