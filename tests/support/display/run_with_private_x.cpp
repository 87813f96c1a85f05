// Runs a command on a private X server and returns its exit code, for the test scripts
// that show programs on a display: `run_with_private_x <program> [arguments...]`. Without
// Xvfb it returns 77, which ctest reports as skipped.

#include "support/display/private_x_server.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList command = QCoreApplication::arguments().mid(1);
    if (command.isEmpty()) {
        std::fprintf(stderr, "usage: run_with_private_x <program> [arguments...]\n");
        return 2;
    }
    const PrivateXServer server;
    if (!server.installed()) {
        std::printf("skipped: %s\n", PrivateXServer::missing_message());
        return 77;
    }
    if (server.display().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    // Programs on the server keep their runtime files apart from the desktop's.
    const QTemporaryDir runtime;
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setInputChannelMode(QProcess::ForwardedInputChannel);
    program.start(command.takeFirst(), command);
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "%s\n", qPrintable(program.errorString()));
        return 1;
    }
    program.waitForFinished(-1);
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : 1;
}
