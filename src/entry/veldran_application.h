#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <string>
#include <typeinfo>

// The program's application object. It turns the desktop's requests to open a project
// file into a signal and a queue, and it keeps exceptions from crossing the event loop.
class VeldranApplication : public QApplication {
    Q_OBJECT

public:
    // Receives what is known about an exception that escaped an event handler: its type
    // name and, for the program's own errors, where it was thrown. Never its message,
    // which may hold user text.
    using UncaughtErrorHandler = std::function<void(const std::exception *error)>;

    VeldranApplication(int &argc, char **argv);

    // Every project path received by a file-open request, in arrival order, exactly as
    // delivered. Start-up reads and empties it once.
    QStringList pending_open_files;

    bool notify(QObject *receiver, QEvent *event) override;

    // Replaces the handler that notify() hands escaped exceptions to; an empty handler
    // restores the default, which notes the error on standard error.
    void set_uncaught_error_handler(UncaughtErrorHandler handler);
    int uncaught_error_count() const { return uncaught_error_count_; }
    const std::string &last_uncaught_error_type() const { return last_uncaught_error_type_; }

signals:
    void file_open_requested(const QString &path);

protected:
    bool event(QEvent *event) override;

private:
    // `type` names what was thrown when it is no std::exception.
    void record_uncaught_error(const std::exception *error, const std::type_info *type);

    UncaughtErrorHandler uncaught_error_handler_;
    int uncaught_error_count_ = 0;
    std::string last_uncaught_error_type_;
};

// Gives the application its names and window icon.
void apply_veldran_application_identity(QApplication &app);
