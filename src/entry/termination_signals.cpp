/*
 * Carries process signals from an asynchronous handler to Qt code through a non-blocking socket
 * pair kept in file-level state, because a plain signal handler has no object to work on. The
 * constructor opens the pair before it installs the handler, and the destructor puts the old
 * handlers back before it closes the pair.
 */
#include "entry/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int handled_signals[] = {SIGTERM, SIGINT, SIGHUP};

int signal_sockets[2] = {-1, -1};
struct sigaction previous_actions[3];

void on_signal(int signal_number)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    // A full pair already holds a request that is still to be read: dropping this one
    // loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(signal_sockets[0], &byte, 1);
    errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signal_sockets) != 0) {
        // notifier_ stays null here, which tells the destructor that no handler was installed.
        signal_sockets[0] = signal_sockets[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(signal_sockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Several signals can wait behind one activation; the non-blocking read ends the loop once
        // the pair is empty.
        while (::read(signal_sockets[1], &byte, 1) == 1) {
            emit termination_requested(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(handled_signals[i], &action, &previous_actions[i]);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (notifier_ == nullptr) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        ::sigaction(handled_signals[i], &previous_actions[i], nullptr);
    }
    delete notifier_;
    ::close(signal_sockets[0]);
    ::close(signal_sockets[1]);
    signal_sockets[0] = signal_sockets[1] = -1;
}
