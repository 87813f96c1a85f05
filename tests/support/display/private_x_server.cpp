#include "support/display/private_x_server.h"

#include <QElapsedTimer>
#include <QStandardPaths>

PrivateXServer::PrivateXServer(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    installed_ = !xvfb.isEmpty();
    if (!installed_) {
        error_ = QString::fromLatin1(missing_message());
        return;
    }
    // The server picks a free display number itself and writes it once it takes
    // connections, so two tests starting at once never race for one number.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + server_.errorString();
        return;
    }
    QByteArray written;
    QElapsedTimer clock;
    clock.start();
    while (!written.contains('\n') && clock.elapsed() < 20000 && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(200);
        written += server_.readAllStandardOutput();
    }
    bool number = false;
    const int display = written.trimmed().toInt(&number);
    if (!written.contains('\n') || !number) {
        error_ = QStringLiteral("Xvfb did not take connections");
        return;
    }
    display_ = QStringLiteral(":%1").arg(display);
}

PrivateXServer::~PrivateXServer()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

QProcessEnvironment PrivateXServer::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), display_);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return base;
}

const char *PrivateXServer::missing_message() { return "Xvfb is not installed (tools/install-deps installs it)"; }
