// Report delivery against a server this test starts on 127.0.0.1: every reply case, the
// one resend, redirects by hand, bounded reading and the address rule.

#include "services/report_delivery.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace veldran;
using namespace veldran::services;

namespace {

// Thirty-two lower-case hex digits, the form the rows below treat as valid; the same text in
// capitals or cut to 31 characters is expected to be refused.
const QByteArray RECEIPT = "0123456789abcdef0123456789abcdef";
// SILENT and LARGE are markers that answer() compares with and does not send. They cannot clash
// with a scripted reply built by http(), which starts with "HTTP/1.1".
const QByteArray SILENT = "<silent>";
const QByteArray LARGE = "<50 MB>";
constexpr qint64 LARGE_BYTES = 50LL * 1024 * 1024;

// Content-Length is taken from the body, so the two cannot disagree. Each line in extra_headers
// has to bring its own "\r\n", because the blank line that ends the headers follows directly.
QByteArray http(int status, const QByteArray &body, const QByteArray &extra_headers = QByteArray())
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

// Both arguments are pasted into the JSON unescaped. A backslash sequence in the receipt is
// therefore decoded by the receiver's parser, and more has to begin with a comma to keep the
// object valid.
QByteArray accepted(const QByteArray &receipt = RECEIPT, const QByteArray &more = QByteArray())
{
    return http(200, "{\"accepted\": true, \"receipt\": \"" + receipt + "\"" + more + "}");
}

struct SeenRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first match wins, and a missing header gives the same empty value as a blank one;
    // has_header() tells those two apart.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return QByteArray();
    }
    bool has_header(const QByteArray &name) const
    {
        return std::any_of(headers.begin(), headers.end(),
                           [&name](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    }
};

// Answers each request with the next scripted reply; a silent reply never answers.
class ScriptedServer : public QTcpServer {
public:
    QList<QByteArray> replies;
    QList<SeenRequest> requests;
    // Summed over all connections of this server and not reset between replies, so a limit checked
    // against it covers both attempts together.
    qint64 large_bytes_written = 0;

protected:
    // Taking the descriptor here bypasses the pending-connection queue. The socket is a child of
    // the server and is deleted with it.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        // One request may arrive over several readyRead signals, after this function has returned,
        // so the lambda shares ownership of the bytes collected so far.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
            *buffer += socket->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            SeenRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // Splitting at the line feed leaves a carriage return on the line, which trimmed()
            // removes. value() gives an empty array for a missing part, where an index would run
            // past the list.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            qint64 length = 0;
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                    length = value.toLongLong();
                }
            }
            // The 4 is the length of the blank-line separator. With headers ending at offset 120
            // and a length of 30, parsing waits for 154 bytes and starts again from the top on the
            // next signal. A GET without Content-Length is complete at once.
            if (buffer->size() < end + 4 + length) {
                return;
            }
            request.body = buffer->mid(end + 4, static_cast<int>(length));
            buffer->clear();
            requests.append(request);
            // The request is recorded before it is answered, so even an ignored one counts as an
            // attempt. A request beyond the script gets a 500 and still raises the count the tests
            // compare.
            answer(socket, replies.isEmpty() ? http(500, "") : replies.takeFirst());
        });
    }

private:
    void answer(QTcpSocket *socket, const QByteArray &reply)
    {
        // The socket stays open without a byte written, so only the sender's own timeout can end
        // the attempt.
        if (reply == SILENT) {
            return;
        }
        if (reply == LARGE) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(LARGE_BYTES) + "\r\n\r\n");
            const QByteArray chunk(64 * 1024, ' ');
            // Each write report triggers the next chunk, but only while less than 64 KiB is still
            // queued. The pace thus follows what the connection takes, and the writing stops once
            // the client has gone.
            connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, chunk](qint64 written) {
                large_bytes_written += written;
                if (large_bytes_written < LARGE_BYTES && socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() < chunk.size()) {
                    socket->write(chunk);
                }
            });
            socket->write(chunk);
            return;
        }
        socket->write(reply);
        // Qt closes the connection only after the queued bytes are written, so the reply is not
        // cut short.
        socket->disconnectFromHost();
    }
};

QList<QByteArray> repeated(int count, const QByteArray &reply)
{
    QList<QByteArray> replies;
    for (int i = 0; i < count; ++i) {
        replies.append(reply);
    }
    return replies;
}

Json crash_report()
{
    return py::loads("{\"report_version\": 1, \"session_id\": \"00112233445566778899aabbccddeeff\", "
                     "\"created_at\": \"2026-12-18T03:00:00+00:00\", \"veldran_version\": \"2.0.0\", "
                     "\"system\": \"Linux 6.1.0\", \"reason\": \"Unexpected shutdown\"}");
}

// Sends on a worker thread, as the window does, while this thread serves.
QString send(const QString &url, double timeout = 0.4)
{
    QString outcome;
    // The lambda captures locals by reference, which holds because wait() below ends the thread
    // before they go out of scope.
    std::unique_ptr<QThread> thread(QThread::create([&]() {
        try {
            const CrashReportReceipt receipt = send_crash_report(crash_report(), timeout, url);
            outcome = QString::fromStdString(receipt.receipt) + (receipt.duplicate ? " duplicate" : "");
        } catch (const std::exception &error) {
            // The "!" prefix lets one string column hold either a receipt or an error. Catching
            // here is also required: an exception that left the thread function would end the
            // whole process.
            outcome = QStringLiteral("!") + QString::fromUtf8(error.what());
        }
    }));
    thread->start();
    QElapsedTimer timer;
    timer.start();
    // The server lives on this thread, so its sockets only move while events are processed here. A
    // plain wait() at this point would leave the sender without any answer.
    while (!thread->isFinished() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Joining before the return makes the worker's write to outcome visible and keeps the QThread
    // from being destroyed while it runs.
    thread->wait();
    return outcome;
}

}  // namespace

class ReportDeliveryTest : public QObject {
    Q_OBJECT
private slots:
    void replies_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<QString>("expected");
        // Counts requests seen by the server, so redirect hops and the resend both add to it.
        QTest::addColumn<int>("attempts");
        const QString receipt = QString::fromLatin1(RECEIPT);
        const QString not_accepted = "!The diagnostic service could not accept the report.";
        const QString rate = "!Too many reports were sent recently. Please try again later.";
        const QString invalid = "!The diagnostic service returned an invalid reply.";
        // The JSON itself takes 65 bytes, so 8127 spaces fill it up to 8192. Trailing spaces are
        // valid JSON, which leaves size as the only difference between this body and the one a
        // byte longer.
        const QByteArray json_8192 = "{\"accepted\": true, \"receipt\": \"" + RECEIPT + "\"}";
        const QByteArray body_8192 = json_8192 + QByteArray(8192 - json_8192.size(), ' ');
        QTest::newRow("accepted") << QList<QByteArray>{accepted()} << receipt << 1;
        // The doubled backslash puts a JSON newline escape after the receipt; the blank and the
        // newline are expected to be stripped from the decoded text.
        QTest::newRow("padded receipt") << QList<QByteArray>{accepted(" " + RECEIPT + "\\n")} << receipt << 1;
        QTest::newRow("duplicate") << QList<QByteArray>{accepted(RECEIPT, ", \"duplicate\": true")}
                                   << receipt + " duplicate" << 1;
        QTest::newRow("duplicate as text")
            << QList<QByteArray>{accepted(RECEIPT, ", \"duplicate\": \"true\"")} << receipt << 1;
        QTest::newRow("body of 8192 bytes") << QList<QByteArray>{http(200, body_8192)} << receipt << 1;
        // An oversized reply counts as invalid and is worth one resend, hence two scripted replies
        // and two attempts.
        QTest::newRow("body of 8193 bytes twice")
            << QList<QByteArray>{http(200, body_8192 + ' '), http(200, body_8192 + ' ')} << invalid << 2;
        QTest::newRow("empty 200") << QList<QByteArray>{http(200, "")} << not_accepted << 1;
        QTest::newRow("429") << QList<QByteArray>{http(429, "")} << rate << 1;
        QTest::newRow("try later") << QList<QByteArray>{http(200, R"({"accepted": false, "error": "try_later"})")}
                                   << rate << 1;
        // The number 1 does not count as true. The reply is a readable refusal, so it is final
        // after one attempt.
        QTest::newRow("accepted as 1") << QList<QByteArray>{http(200,
                                                                 "{\"accepted\": 1, \"receipt\": \"" + RECEIPT + "\"}")}
                                       << not_accepted << 1;
        QTest::newRow("capital receipt twice")
            << QList<QByteArray>{accepted(RECEIPT.toUpper()), accepted(RECEIPT.toUpper())} << invalid << 2;
        QTest::newRow("31-character receipt then good")
            << QList<QByteArray>{accepted(RECEIPT.left(31)), accepted()} << receipt << 2;
        QTest::newRow("byte order mark then good")
            << QList<QByteArray>{http(200, "\xEF\xBB\xBF{\"accepted\": true, \"receipt\": \"" + RECEIPT + "\"}"),
                                 accepted()}
            << receipt << 2;
        // 0xC3 opens a two-byte sequence that 0x28 cannot continue. The unreadable reply causes
        // the resend, and the message then comes from the second answer, the 503.
        QTest::newRow("bad UTF-8 then 503")
            << QList<QByteArray>{http(200, "{\"a\": \"\xC3\x28\"}"), http(503, "")} << not_accepted << 2;
        // Well-formed JSON of the wrong shape gives the same message as an unreadable body but is
        // not sent again.
        QTest::newRow("array reply") << QList<QByteArray>{http(200, "[]")} << invalid << 1;
        QTest::newRow("time-out then good") << QList<QByteArray>{SILENT, accepted()} << receipt << 2;
        QTest::newRow("time-out twice") << QList<QByteArray>{SILENT, SILENT}
                                        << "!VELDRAN could not reach the diagnostic service." << 2;
        // These two codes ask for the POST to be repeated elsewhere, and the count of 1 shows that
        // it is not.
        QTest::newRow("307 is final") << QList<QByteArray>{http(307, "", "Location: /again\r\n")} << not_accepted << 1;
        QTest::newRow("308 is final") << QList<QByteArray>{http(308, "", "Location: /again\r\n")} << not_accepted << 1;
        QTest::newRow("redirect to a far http host")
            << QList<QByteArray>{http(302, "", "Location: http://203.0.113.1/report\r\n")}
            << "!The diagnostic service address must use HTTPS." << 1;
        // Five redirects are followed and the sixth is taken as the final answer. Following one
        // more would make the count 7.
        QTest::newRow("six redirects") << repeated(6, http(302, "", "Location: /again\r\n")) << not_accepted << 6;
    }
    void replies()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QString, expected);
        QFETCH(int, attempts);
        ScriptedServer server;
        server.replies = replies;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // listen() was given no port and picks a free one, so the address can be built only
        // afterwards.
        QCOMPARE(send(QStringLiteral("http://127.0.0.1:%1/report").arg(server.serverPort())), expected);
        QCOMPARE(server.requests.size(), attempts);
    }

    // The request carries the body once encoded, three headers of ours and nothing that
    // identifies anyone; 301/302/303 continue as a body-less GET without the cookie the
    // first hop tried to set.
    void request_and_redirect()
    {
        for (const int status : {301, 302, 303}) {
            ScriptedServer server;
            server.replies = {http(status, "", "Location: /next\r\nSet-Cookie: id=1\r\n"), accepted()};
            QVERIFY(server.listen(QHostAddress::LocalHost));
            QCOMPARE(send(QStringLiteral("http://localhost:%1/report").arg(server.serverPort())),
                     QString::fromLatin1(RECEIPT));
            // A failed QCOMPARE returns from the test, so the two indexed reads below are reached
            // only when both requests exist.
            QCOMPARE(server.requests.size(), 2);
            const SeenRequest &post = server.requests[0];
            QCOMPARE(post.method, QByteArray("POST"));
            QCOMPARE(post.header("Accept"), QByteArray("application/json"));
            QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(post.header("User-Agent"), QByteArray("VELDRAN-Crash-Diagnostics"));
            // crash_report() lists report_version first, so this start shows that the body is
            // encoded afresh with created_at in front.
            QVERIFY(post.body.startsWith("{\"created_at\":"));
            QVERIFY(!post.has_header("Cookie"));
            const SeenRequest &get = server.requests[1];
            QCOMPARE(get.method, QByteArray("GET"));
            QCOMPARE(get.path, QByteArray("/next"));
            QVERIFY(get.body.isEmpty());
            QVERIFY(!get.has_header("Cookie"));
            QVERIFY(!get.has_header("Content-Type"));
        }
    }

    // A misbehaving endpoint cannot make the sender read or hold a large body.
    void large_body_is_stopped_early()
    {
        ScriptedServer server;
        // Two replies are needed because an invalid one is resent once. The longer timeout of 5
        // seconds leaves room for the size limit to end each attempt; a time-out would give a
        // different message.
        server.replies = {LARGE, LARGE};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QCOMPARE(send(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()), 5.0),
                 QStringLiteral("!The diagnostic service returned an invalid reply."));
        QVERIFY(server.large_bytes_written < LARGE_BYTES);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        const QString not_https = "!The diagnostic service address must use HTTPS.";
        // Surrounding blanks go, while the capitals of the scheme are accepted and handed back
        // unchanged.
        QTest::newRow("https in capitals") << " HTTPS://example.org/r "
                                           << "HTTPS://example.org/r";
        QTest::newRow("http localhost with port") << "http://LOCALHOST:8080/r"
                                                  << "http://LOCALHOST:8080/r";
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1/r"
                                        << "http://127.0.0.1/r";
        QTest::newRow("http elsewhere") << "http://example.org/r" << not_https;
        // Only the one literal loopback address may use plain HTTP, not its whole range.
        QTest::newRow("http 127.0.0.2") << "http://127.0.0.2/r" << not_https;
        QTest::newRow("no scheme") << "example.org/r" << not_https;
        QTest::newRow("ftp") << "ftp://example.org/r" << not_https;
        QTest::newRow("blank explicit does not fall through") << "   "
                                                              << "!The diagnostic service is not configured yet.";
    }
    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // Set for every row, so an explicit address that was passed over would show up as the
        // environment's one, most of all in the blank row.
        qputenv(SERVICE_URL_VARIABLE, "https://from-environment.example/r");
        QString got;
        try {
            got = service_url(url);
        } catch (const std::exception &error) {
            got = QStringLiteral("!") + QString::fromUtf8(error.what());
        }
        // Cleared before the comparison, since a failing QCOMPARE returns at once and would leave
        // the variable set for later tests.
        qunsetenv(SERVICE_URL_VARIABLE);
        QCOMPARE(got, expected);
    }

    void address_sources()
    {
        qputenv(SERVICE_URL_VARIABLE, "https://from-environment.example/r");
        // A null string means that no address was given and falls back to the variable, unlike the
        // blank text in the rows above.
        QCOMPARE(service_url(QString()), QStringLiteral("https://from-environment.example/r"));
        QVERIFY(crash_report_sending_available());
        qputenv(SERVICE_URL_VARIABLE, "   ");
        QCOMPARE(crash_report_sending_available(), !built_in_service_url().isEmpty());
        QVERIFY_EXCEPTION_THROWN(service_url(), ReportDeliveryError);
        qunsetenv(SERVICE_URL_VARIABLE);
    }

    // The report is checked before any address is chosen.
    void invalid_report_fails_before_the_address()
    {
        Json report = crash_report();
        report.erase("reason");
        try {
            // The address is blank as well, so both checks would fail. The exception type caught
            // below tells which of them ran first.
            send_crash_report(report, 1.0, QStringLiteral(" "));
            QFAIL("an invalid report was sent");
        } catch (const InvalidValueError &error) {
            QCOMPARE(QString(error.what()), QStringLiteral("The diagnostic report contains an invalid value."));
        }
    }
};

// Runs the tests under a QCoreApplication, which gives the sockets an event loop without needing a
// display.
QTEST_GUILESS_MAIN(ReportDeliveryTest)
#include "test_report_delivery.moc"
