// The manifest fetch and report delivery over TLS, against a server this test starts on
// 127.0.0.1 with a certificate it makes itself and adds to the default configuration:
// trust, redirects, refused hops, bounded bodies, time-outs and the request headers; and
// random replies that must give a receipt or a fixed message.

#include "services/http_exchange.h"
#include "services/report_delivery.h"
#include "services/update_manifest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>

using namespace veldran;
using namespace veldran::services;

namespace {

// The marker replies are never sent as they stand: answer() compares a scripted reply with them
// and acts out a behaviour instead, so an ordinary reply must not equal one.
const QByteArray SILENT = "<silent>";
const QByteArray ENDLESS_HEADERS = "<endless headers>";
const QByteArray INFLATING = "<inflating>";
// Zeros shrink to roughly a thousandth under deflate, so this many bytes travel as a few hundred
// KiB at most.
constexpr qint64 INFLATED_BYTES = 256LL * 1024 * 1024;
const QByteArray LARGE = "<50 MB>";
// Headers at once, then one body byte per DRIBBLE_MS: every wait is short, the whole long.
const QByteArray DRIBBLE = "<dribble>";
// At 200 bytes the whole dribbled body takes 200 * 250 ms = 50 s, far beyond what a test is
// willing to wait.
constexpr int DRIBBLE_MS = 250;
constexpr int DRIBBLE_BYTES = 200;
// Also caps the endless headers, so that a client which never gives up cannot keep the server
// writing for good.
constexpr qint64 LARGE_BYTES = 50LL * 1024 * 1024;
const QByteArray MANIFEST = R"({"version": "9.0", "download_page": "https://example.org/get"})";
const QByteArray RECEIPT = "0123456789abcdef0123456789abcdef";

// The length is taken from `body`, so the framing is right by construction; tests of bad framing
// spell their replies out. Each extra header must end in its own CRLF, because the blank line
// follows directly.
QByteArray http(int status, const QByteArray &body, const QByteArray &extra_headers = QByteArray())
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

// A default-made pair holds a null certificate, which means failure when make_credentials()
// returns it and plain TCP when ScriptedServer is given it.
struct Credentials {
    Credentials() {}
    Credentials(QSslCertificate given_certificate, QSslKey given_key)
        : certificate(std::move(given_certificate)), key(std::move(given_key))
    {
    }
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed certificate for 127.0.0.1, made fresh for this run.
Credentials make_credentials(const QTemporaryDir &dir, const QString &name)
{
    // `name` keeps the pairs apart, since both are written to the same directory.
    const QString key_path = dir.filePath(name + QStringLiteral(".key"));
    const QString cert_path = dir.filePath(name + QStringLiteral(".pem"));
    QProcess openssl;
    // The client connects by address, so the certificate needs the IP as a subject alternative
    // name to pass the host check. `-nodes` leaves the key unencrypted, because it is read back
    // below without a passphrase.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   key_path, "-out", cert_path, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"});
    // A missing openssl program, a run over 30 s and an error exit all end in null credentials,
    // which initTestCase() turns into a failure of the whole run.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return Credentials();
    }
    QFile key_file(key_path);
    QFile cert_file(cert_path);
    if (!key_file.open(QIODevice::ReadOnly) || !cert_file.open(QIODevice::ReadOnly)) {
        return Credentials();
    }
    // The algorithm given to QSslKey must match the `ec` key requested above, or the key comes out
    // null.
    return Credentials(QSslCertificate(cert_file.readAll()), QSslKey(key_file.readAll(), QSsl::Ec));
}

// Headers keep their order of arrival and their duplicates, so tests can also see what was sent
// twice.
struct SeenRequest {
    QByteArray raw;  // the request line and headers, as they came
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;

    // Gives the first match, whatever its case. An absent header and an empty one both give an
    // empty array, so isEmpty() in a test covers the two.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return QByteArray();
    }
};

// Answers each request with the next scripted reply, over TLS unless it has no credentials.
class ScriptedServer : public QTcpServer {
public:
    explicit ScriptedServer(Credentials given = Credentials()) : credentials(std::move(given)) {}

    Credentials credentials;
    // Taken from the front, one per complete request, across all connections of this server.
    // Redirects and resends therefore each use up one entry.
    QList<QByteArray> replies;
    // Filled only once a request's headers and body have arrived in full; an entry thus proves
    // that the client really sent it.
    QList<SeenRequest> requests;
    // A running total for the server's lifetime, shared by the LARGE and ENDLESS_HEADERS replies
    // and not reset between connections.
    qint64 large_bytes_written = 0;
    // Must be set before an INFLATING reply comes up, which sends it as its body.
    QByteArray inflating_body;
    // When above zero, each reply is written in two parts, this many bytes first.
    int cut = 0;
    int dribbled = 0;

protected:
    // Taking the descriptor here bypasses QTcpServer's queue of pending connections. The server is
    // the socket's parent, so sockets still open when a test ends go with it.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        // The buffer outlives this function in the lambda's copy of the pointer; each connection
        // has its own.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer]() {
            *buffer += socket->readAll();
            // readyRead may deliver any fragment of a request, so the whole buffer is searched
            // again each time until the blank line is there.
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            SeenRequest request;
            // Includes the blank line but no body, which is the form request_bytes() compares.
            request.raw = buffer->left(end + 4);
            // Splitting at LF leaves a CR on each line; the trimmed() calls below take it off.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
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
            // With the headers ending at 100 and a Content-Length of 20, the request is complete
            // at 100 + 4 + 20 = 124 bytes. Until then nothing is recorded or answered, and the
            // next readyRead parses it afresh.
            if (buffer->size() < end + 4 + length) {
                return;
            }
            // Emptied for the next request on a kept connection. This relies on a client that
            // waits for its reply before it sends again.
            buffer->clear();
            requests.append(request);
            // An unscripted request gets a 500, so a surplus one shows up as an error status and
            // in `requests` instead of hanging.
            answer(socket, replies.isEmpty() ? http(500, "") : replies.takeFirst());
        });
        // Certificate and key must be in place before the handshake starts. After that, readyRead
        // brings decrypted bytes only, so a client that rejects the certificate leaves `requests`
        // empty.
        if (!credentials.certificate.isNull()) {
            socket->setLocalCertificate(credentials.certificate);
            socket->setPrivateKey(credentials.key);
            socket->startServerEncryption();
        }
    }

private:
    // The markers are tested first and ignore `cut`; what is left is sent in two parts or whole,
    // and then the connection is closed.
    void answer(QSslSocket *socket, const QByteArray &reply)
    {
        // The connection stays open without a byte, so only the client's time-out or a cancel can
        // end the exchange.
        if (reply == SILENT) {
            return;
        }
        if (reply == ENDLESS_HEADERS) {
            socket->write("HTTP/1.1 200 OK\r\n");
            // One batch is 64 lines of 10 + 1000 + 2 bytes, 64768 in all. No blank line ever
            // follows, so the client never sees the headers end.
            const QByteArray lines = QByteArray("X-Filler: ").append(QByteArray(1000, 'h')).append("\r\n").repeated(64);
            // Paced by what has left on the wire, so that only the client can hold much.
            const auto more = [this, socket, lines]() {
                // Counts both the plain bytes waiting for encryption and the encrypted ones
                // waiting for the network; a new batch is queued only when less than one batch is
                // pending in total.
                if (large_bytes_written < LARGE_BYTES && socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() + socket->encryptedBytesToWrite() < lines.size()) {
                    large_bytes_written += lines.size();
                    socket->write(lines);
                }
            };
            // Both signals are needed: a plain connection reports through bytesWritten alone,
            // while over TLS the encrypted queue may drain after the last bytesWritten.
            connect(socket, &QSslSocket::bytesWritten, socket, more);
            connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
            more();
            return;
        }
        if (reply == INFLATING) {
            // The Content-Length is that of the compressed bytes, so the reply looks modest until
            // it is inflated.
            socket->write(http(200, inflating_body, "Content-Encoding: deflate\r\n"));
            // disconnectFromHost() sends what is still queued before it closes, so the body is not
            // cut short.
            socket->disconnectFromHost();
            return;
        }
        if (reply == LARGE) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(LARGE_BYTES) + "\r\n\r\n");
            const QByteArray chunk(64 * 1024, ' ');
            // Each write signal allows at most one more chunk, and only while less than 64 KiB is
            // queued, so the server's own memory stays small.
            const auto more = [this, socket, chunk](qint64 written) {
                large_bytes_written += written;
                if (large_bytes_written < LARGE_BYTES && socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() < chunk.size()) {
                    socket->write(chunk);
                }
            };
            // Plain bytes handed to the connection; their encrypted form is not counted again.
            connect(socket, &QSslSocket::bytesWritten, socket, more);
            socket->write(chunk);
            return;
        }
        if (reply == DRIBBLE) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(DRIBBLE_BYTES) + "\r\n\r\n");
            // The timer belongs to the socket and goes with it, so it cannot fire for a connection
            // that no longer exists.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer]() {
                // Stops when the client has hung up or the promised length is reached. `dribbled`
                // then tells the test how long the client stayed.
                if (socket->state() != QAbstractSocket::ConnectedState || dribbled == DRIBBLE_BYTES) {
                    timer->stop();
                    return;
                }
                ++dribbled;
                socket->write(" ");
            });
            timer->start(DRIBBLE_MS);
            return;
        }
        // Only a cut strictly inside the reply splits it, so both parts hold at least one byte.
        if (cut > 0 && cut < reply.size()) {
            // The second part leaves once the first has been read on its own.
            socket->write(reply.left(cut));
            // Without the flush both parts could wait in the socket's buffer and leave together,
            // and the cut would test nothing.
            socket->flush();
            // The rest is captured by value because `reply` is gone when the timer fires; with the
            // socket as context, the call is dropped if the socket dies first.
            QTimer::singleShot(5, socket, [socket, rest = reply.mid(cut)]() {
                socket->write(rest);
                socket->disconnectFromHost();
            });
            return;
        }
        socket->write(reply);
        socket->disconnectFromHost();
    }
};

// Runs `exchange` on a worker thread, as the window does, while this thread serves.
QString on_worker(const std::function<QString()> &exchange)
{
    // Written by the worker and read only after wait(), which is why it needs no lock.
    QString outcome;
    std::unique_ptr<QThread> thread(QThread::create([&]() {
        // An exception must not leave the thread's function, so it becomes text with a leading
        // "!". Tests can then compare successes and failures as plain strings.
        try {
            outcome = exchange();
        } catch (const std::exception &error) {
            outcome = QStringLiteral("!") + QString::fromUtf8(error.what());
        }
    }));
    thread->start();
    QElapsedTimer timer;
    timer.start();
    // The servers live on this thread, so they can answer only while its events are processed;
    // simply waiting for the worker would deadlock until the client timed out.
    while (!thread->isFinished() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Needed before `outcome` is read and the thread object destroyed. Past the 60 s it still
    // waits for the worker, but the servers no longer answer.
    thread->wait();
    return outcome;
}

// The largest this process has been, in KiB.
qint64 peak_kib()
{
    // The peak only ever rises, so tests compare two readings: the difference is the growth beyond
    // the former maximum. Where this file cannot be opened both readings are 0, and so is the
    // difference.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // A line such as "VmHWM:   12345 kB" gives 12345: the six characters of the name are
            // skipped and the unit is split off.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// A deflate stream of `size` zero bytes, made in small steps.
QByteArray deflated_zeros(qint64 size)
{
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // The same 64 KiB are fed again and again. One array of the full size would raise this
    // process's peak, the very figure the test measures, and hide what the client uses.
    const QByteArray zeros(64 * 1024, '\0');
    QByteArray out;
    char buffer[16 * 1024];
    // 256 MiB takes 4096 rounds of 64 KiB. `left` reaches 0 in the last of them, which therefore
    // passes its data together with Z_FINISH; a size of 0 finishes in the first round.
    for (qint64 left = size;;) {
        const int take = static_cast<int>(std::min<qint64>(left, zeros.size()));
        left -= take;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = static_cast<uInt>(take);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // A full output buffer means deflate() may hold more, so it is called again. Once there is
        // room to spare it has taken all its input, and next_in can be reset for the next round.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            out.append(buffer, static_cast<int>(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END) {
            break;
        }
    }
    deflateEnd(&stream);
    return out;
}

// Gives the manifest's version, or "!" and the exception's text.
QString fetch(const QString &url, double timeout = 2.0)
{
    return on_worker([&] { return QString::fromStdString(fetch_update_manifest(url, timeout).version); });
}

Json crash_report()
{
    return py::loads("{\"report_version\": 1, \"session_id\": \"00112233445566778899aabbccddeeff\", "
                     "\"created_at\": \"2026-12-18T03:00:00+00:00\", \"veldran_version\": \"2.0.0\", "
                     "\"system\": \"Linux 6.1.0\", \"reason\": \"Unexpected shutdown\"}");
}

// The receipt comes back bare unless the service calls the report a duplicate, so an exact
// comparison with RECEIPT also checks that flag.
QString send(const QString &url, double timeout = 2.0)
{
    return on_worker([&] {
        const CrashReportReceipt receipt = send_crash_report(crash_report(), timeout, url);
        return QString::fromStdString(receipt.receipt) + (receipt.duplicate ? " duplicate" : "");
    });
}

// The outcome of one exchange on a worker thread: "<status> <body>" for a reply,
// "!<kind>: <text>" otherwise.
QString exchange(const HttpRequest &request)
{
    return on_worker([&] {
        const HttpOutcome outcome = http_exchange(request);
        // Every kind is listed and there is no default, so a compiler that checks switches can
        // point out a kind added later. Failed leaves the switch for the return below.
        switch (outcome.kind) {
        case HttpOutcome::Kind::Reply:
            return QString::number(outcome.status) + QLatin1Char(' ') + QString::fromLatin1(outcome.body);
        case HttpOutcome::Kind::Unreachable:
            return QStringLiteral("!unreachable: ") + outcome.error_text;
        case HttpOutcome::Kind::RefusedHop:
            return QStringLiteral("!refused: ") + outcome.error_text;
        case HttpOutcome::Kind::Cancelled:
            return QStringLiteral("!cancelled: ") + outcome.error_text;
        case HttpOutcome::Kind::Failed:
            break;
        }
        return QStringLiteral("!failed: ") + outcome.error_text;
    });
}

// The server must be listening already, because its port is read here. The body limit is well
// above every body the callers script, so it plays no part in their outcomes.
HttpRequest plain_get(const QTcpServer &server, const QString &host = QStringLiteral("127.0.0.1"))
{
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://%1:%2/r").arg(host).arg(server.serverPort()));
    request.timeout_ms = 2000;
    request.max_body_bytes = 8193;
    return request;
}

// The chunks go out as given, sizes and last chunk included, so that a test can break any part of
// them.
QByteArray chunked(int status, const QByteArray &chunks, const QByteArray &extra_headers = QByteArray())
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nTransfer-Encoding: chunked\r\n" + extra_headers +
           "\r\n" + chunks;
}

}  // namespace

// Each test starts its own ScriptedServer, scripts the replies, runs one or more exchanges through
// on_worker() and then checks both the outcome and the recorded requests. The tests share only the
// temporary directory, the two credentials and the process-wide trust set up in initTestCase().
class SecureExchangesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before any other slot, and a failed check here skips them all.
    void initTestCase()
    {
        QVERIFY(QSslSocket::supportsSsl());
        QVERIFY(dir_.isValid());
        trusted_ = make_credentials(dir_, QStringLiteral("trusted"));
        untrusted_ = make_credentials(dir_, QStringLiteral("untrusted"));
        QVERIFY(!trusted_.certificate.isNull() && !trusted_.key.isNull());
        QVERIFY(!untrusted_.certificate.isNull());
        // Both certificates are made the same way and only this one is added, so trust is the sole
        // difference between them. The addition lasts for the whole process.
        add_trusted_certificates(trusted_.certificate.toPem());
    }

    // A trusted manifest is read with exactly our three headers and nothing else of ours.
    void trusted_manifest_and_headers()
    {
        ScriptedServer server(trusted_);
        server.replies = {http(200, MANIFEST)};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QCOMPARE(fetch(url_of(server)), QStringLiteral("9.0"));
        // Exactly one: a manifest that arrives at the first attempt must cause no second request.
        QCOMPARE(server.requests.size(), 1);
        const SeenRequest &request = server.requests[0];
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/veldran/latest.json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(request.header("User-Agent"), QByteArray("VELDRAN-Update-Check"));
        QVERIFY(request.header("Cookie").isEmpty());
        QVERIFY(request.header("Authorization").isEmpty());
        // Nothing that tells who or where the user is, and nothing to inflate.
        QVERIFY(request.header("Accept-Language").isEmpty());
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
    }

    // A server that never ends its headers, or sends a reply that would inflate past any
    // bound: the exchange ends soon, and the memory stays within a few megabytes.
    void hostile_replies_stay_bounded_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // What each exchange ends with: the reply's own bound, never the wait for a timeout.
        QTest::addColumn<QString>("fetched");
        QTest::addColumn<QString>("sent");
        // The bound on headers gives the same text in both callers, whereas an oversized body is
        // worded by each in its own way.
        QTest::newRow("endless headers") << ENDLESS_HEADERS << "!The reply headers are too large."
                                         << "!The reply headers are too large.";
        QTest::newRow("a compressed reply of 256 MiB") << INFLATING << "!The update manifest is unexpectedly large."
                                                       << "!The diagnostic service returned an invalid reply.";
    }

    void hostile_replies_stay_bounded()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, fetched);
        QFETCH(QString, sent);
        ScriptedServer server(trusted_);
        // Made before the peak is first read, so the cost of building the stream is not charged to
        // the client.
        if (reply == INFLATING) {
            server.inflating_body = deflated_zeros(INFLATED_BYTES);
        }
        // The first exchange loads what every exchange needs; the second meets the reply.
        server.replies = {http(200, MANIFEST), reply};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QCOMPARE(fetch(url_of(server)), QStringLiteral("9.0"));
        const qint64 peak_before = peak_kib();
        // A time-out would give another text, so the comparison also shows that the bound ended
        // the exchange.
        QCOMPARE(fetch(url_of(server), 5.0), fetched);
        // 16 MiB, in KiB. Server and client share this process, so the figure includes the
        // server's queue, which the pacing keeps small.
        QVERIFY2(peak_kib() - peak_before < 16 * 1024, qPrintable(QString::number(peak_kib() - peak_before)));
        // The client hung up long before the server's 50 MiB: what the server counts also
        // holds what loopback's socket buffers took in meanwhile, several MiB on a busy machine.
        QVERIFY2(server.large_bytes_written < 16 * 1024 * 1024,
                 qPrintable(QString::number(server.large_bytes_written)));
        // The report sender reads replies the same way, here on the plain local path.
        ScriptedServer receiver;
        // QByteArray shares its data between copies, so this takes no noticeable memory.
        receiver.inflating_body = server.inflating_body;
        // Scripted twice because the report sender may try again after a failure; hence also the
        // check for at least one request below, not exactly one.
        receiver.replies = {reply, reply};
        QVERIFY(receiver.listen(QHostAddress::LocalHost));
        QCOMPARE(send(QStringLiteral("http://127.0.0.1:%1/report").arg(receiver.serverPort()), 2.0), sent);
        QVERIFY2(peak_kib() - peak_before < 16 * 1024, qPrintable(QString::number(peak_kib() - peak_before)));
        QVERIFY(receiver.requests.size() >= 1);
        QVERIFY(receiver.requests[0].header("Accept-Language").isEmpty());
    }

    void untrusted_certificate_fails()
    {
        ScriptedServer server(untrusted_);
        server.replies = {http(200, MANIFEST)};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString outcome = fetch(url_of(server));
        QVERIFY2(outcome.startsWith(QLatin1Char('!')), qPrintable(outcome));
        // The handshake must fail before any HTTP is sent, so not even the request line may have
        // reached the server.
        QVERIFY(server.requests.isEmpty());
        // The report sender verifies as strictly.
        ScriptedServer receiver(untrusted_);
        QVERIFY(receiver.listen(QHostAddress::LocalHost));
        QCOMPARE(send(QStringLiteral("https://127.0.0.1:%1/report").arg(receiver.serverPort()), 0.5),
                 QStringLiteral("!VELDRAN could not reach the diagnostic service."));
        QVERIFY(receiver.requests.isEmpty());
    }

    void redirects_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        // Compared as the start of the outcome, so a bare "!" accepts any failure text.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");

        // Every redirect status must lead to the manifest. The cookie is offered so that
        // redirects() can check that it is not sent back.
        for (const int status : {301, 302, 303, 307, 308}) {
            QTest::addRow("%d then the manifest", status)
                << QList<QByteArray>{http(status, "", "Location: /moved.json\r\nSet-Cookie: id=1\r\n"),
                                     http(200, MANIFEST)}
                << "9.0" << 2;
        }
        QTest::newRow("to a far http host, unconnected")
            << QList<QByteArray>{http(302, "", "Location: http://203.0.113.1/veldran/latest.json\r\n")}
            << "!The update manifest address must use HTTPS." << 1;
        // The first request and five followed hops make six requests; the sixth 302 is not
        // followed but reported as the error.
        QList<QByteArray> six;
        for (int i = 0; i < 6; ++i) {
            six << http(302, "", "Location: /again\r\n");
        }
        QTest::newRow("six hops") << six << "!HTTP Error 302" << 6;
        QTest::newRow("error status") << QList<QByteArray>{http(404, "")} << "!HTTP Error 404" << 1;
        QTest::newRow("time-out") << QList<QByteArray>{SILENT} << "!" << 1;
    }

    void redirects()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        ScriptedServer server(trusted_);
        server.replies = replies;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString outcome = fetch(url_of(server), 0.5);
        QVERIFY2(outcome.startsWith(expected), qPrintable(outcome));
        QCOMPARE(server.requests.size(), requests);
        // Starts at 1, as only the requests after a redirect could carry the cookie.
        for (int i = 1; i < server.requests.size(); ++i) {
            QCOMPARE(server.requests[i].method, QByteArray("GET"));
            QVERIFY(server.requests[i].header("Cookie").isEmpty());
        }
    }

    void large_body_is_stopped_early()
    {
        ScriptedServer server(trusted_);
        server.replies = {LARGE};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QCOMPARE(fetch(url_of(server), 5.0), QStringLiteral("!The update manifest is unexpectedly large."));
    }

    // Over TLS, a silent first attempt is resent once after its pause and then delivered.
    void report_over_tls_after_a_time_out()
    {
        ScriptedServer server(trusted_);
        // The first attempt uses up SILENT and runs into its time-out; the second finds the good
        // reply.
        server.replies = {SILENT, http(200, "{\"accepted\": true, \"receipt\": \"" + RECEIPT + "\"}")};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QCOMPARE(send(QStringLiteral("https://127.0.0.1:%1/report").arg(server.serverPort()), 0.5),
                 QString::fromLatin1(RECEIPT));
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests[1].header("User-Agent"), QByteArray("VELDRAN-Crash-Diagnostics"));
    }

    // Random and mutated replies of up to 65537 bytes: a receipt or one of the fixed
    // messages, never a crash or a reader's own text.
    void random_replies_give_a_receipt_or_a_fixed_message()
    {
        const std::set<QString> messages{"!The diagnostic service could not accept the report.",
                                         "!Too many reports were sent recently. Please try again later.",
                                         "!The diagnostic service returned an invalid reply.",
                                         "!VELDRAN could not reach the diagnostic service."};
        const QByteArray seed = "{\"accepted\": true, \"receipt\": \"" + RECEIPT + "\", \"duplicate\": false}";
        // A fixed seed, so a failing round comes back on the next run with the same standard
        // library.
        std::mt19937 random(4912);
        std::uniform_int_distribution<int> byte(0, 255);
        int receipts = 0;
        for (int round = 0; round < 24; ++round) {
            QByteArray body = seed;
            // Rounds 5, 11, 17 and 23 are noise: 11 and 23 at 65537 bytes, 5 and 17 at 1 to 600.
            if (round % 6 == 5) {
                // Pure noise, sometimes past every bound.
                body.resize(round % 12 == 11 ? 65537 : 1 + static_cast<int>(random() % 600));
                for (char &c : body) {
                    c = static_cast<char>(byte(random));
                }
            } else {
                // Zero to three edits. Rounds 0, 4, 8, 12, 16 and 20 make none and send the seed
                // intact, so some receipts are certain; and three removals can never empty the
                // body, which keeps the modulo below valid.
                for (int e = 0; e < round % 4; ++e) {
                    const int at = static_cast<int>(random() % static_cast<unsigned>(body.size()));
                    if (random() % 2 == 0) {
                        body[at] = static_cast<char>(byte(random));
                    } else {
                        body.remove(at, 1);
                    }
                }
            }
            ScriptedServer server;
            // The same body twice, so that a second attempt meets the same reply as the first.
            server.replies = {http(200, body), http(200, body)};
            QVERIFY(server.listen(QHostAddress::LocalHost));
            const QString outcome = send(QStringLiteral("http://127.0.0.1:%1/report").arg(server.serverPort()), 1.0);
            if (outcome.startsWith(QLatin1Char('!'))) {
                QVERIFY2(messages.count(outcome) == 1, qPrintable(outcome));
            } else {
                // A prefix check, because a reply may also add " duplicate".
                QVERIFY2(outcome.startsWith(QString::fromLatin1(RECEIPT)), qPrintable(outcome));
                ++receipts;
            }
        }
        // Guards against a sender that fails every time, which would pass all the checks above.
        QVERIFY(receipts > 0);
    }

    // Exactly what each request sends, byte for byte: the caller's headers, the host, the
    // body's length and no compression; nothing about the user's language or system.
    void request_bytes_data()
    {
        // In the expected bytes, %1 stands for the server's port and %2 for the body's length,
        // both known only once the exchange has run.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("manifest") << "manifest"
                                  << QByteArray(
                                         "GET /veldran/latest.json HTTP/1.1\r\nHost: 127.0.0.1:%1\r\n"
                                         "Accept: application/json\r\nCache-Control: no-cache\r\n"
                                         "User-Agent: VELDRAN-Update-Check\r\nAccept-Encoding: identity\r\n\r\n");
        QTest::newRow("report") << "report"
                                << QByteArray("POST /report HTTP/1.1\r\nHost: 127.0.0.1:%1\r\n"
                                              "Accept: application/json\r\nContent-Type: application/json\r\n"
                                              "User-Agent: VELDRAN-Crash-Diagnostics\r\nAccept-Encoding: identity\r\n"
                                              "Content-Length: %2\r\n\r\n");
        // After the 302 the POST becomes a GET without a body, so Content-Type and Content-Length
        // must be gone too.
        QTest::newRow("report after a redirect")
            << "redirected"
            << QByteArray("GET /next HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nAccept: application/json\r\n"
                          "User-Agent: VELDRAN-Crash-Diagnostics\r\nAccept-Encoding: identity\r\n\r\n");
    }

    void request_bytes()
    {
        QFETCH(QString, what);
        QFETCH(QByteArray, expected);
        const QByteArray accepted = http(200, "{\"accepted\": true, \"receipt\": \"" + RECEIPT + "\"}");
        const bool manifest = what == QLatin1String("manifest");
        ScriptedServer server(manifest ? trusted_ : Credentials());
        // Both report rows run the same exchange, a redirect followed by an accepted reply; they
        // differ only in which of the two requests they look at.
        server.replies = {manifest ? http(200, MANIFEST) : http(302, "", "Location: /next\r\n"), accepted};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        if (manifest) {
            QCOMPARE(fetch(url_of(server)), QStringLiteral("9.0"));
        } else {
            QCOMPARE(send(QStringLiteral("http://127.0.0.1:%1/report").arg(server.serverPort())),
                     QString::fromLatin1(RECEIPT));
        }
        // value() gives an empty request when the index is out of range, so a missing one fails
        // the comparison instead of crashing.
        const SeenRequest &seen = server.requests.value(what == QLatin1String("redirected") ? 1 : 0);
        expected.replace("%1", QByteArray::number(server.serverPort()));
        // Taken from the request itself, so the row checks the header's place and form, not the
        // number. The other rows have no %2 and stay as they are.
        expected.replace("%2", seen.header("Content-Length"));
        // Compares the order and spelling of the headers as well, so any header added, moved or
        // renamed fails here.
        QCOMPARE(seen.raw, expected);
    }

    // Replies whose framing is wrong fail, however short the fault; well-framed ones,
    // long chunk lines included, are read.
    void reply_framing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        const QString malformed_length = QStringLiteral("!failed: The reply's length is malformed.");
        // An expected text that ends in ": " is matched as a prefix by reply_framing(); all others
        // must match in full.
        const QString failed = QStringLiteral("!failed: ");
        QTest::newRow("by length") << http(200, "hello") << "200 hello";
        // Chunks of 2 and 3 bytes join to "hello"; the extension after the semicolon is skipped.
        QTest::newRow("by chunks") << chunked(200, "2\r\nhe\r\n3;x=1\r\nllo\r\n0\r\n\r\n") << "200 hello";
        QTest::newRow("chunk line over 1 KiB")
            << chunked(200, "5;" + QByteArray(2000, 'x') + "\r\nhello\r\n0\r\n\r\n") << "200 hello";
        // Equal repeats are harmless and accepted; the rows with two different lengths below must
        // fail.
        QTest::newRow("one length twice")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello") << "200 hello";
        // A size of 3 takes "hel", and "lo" then stands where the chunk's CRLF is due.
        QTest::newRow("wrong chunk size") << chunked(200, "3\r\nhello\r\n0\r\n\r\n") << failed;
        // General number parsers often accept a "0x" or "+" prefix, but a chunk size is hex digits
        // only.
        QTest::newRow("chunk size 0x5") << chunked(200, "0x5\r\nhello\r\n0\r\n\r\n") << failed;
        QTest::newRow("chunk size +5") << chunked(200, "+5\r\nhello\r\n0\r\n\r\n") << failed;
        // The value is still 5, so only the number of digits can be at fault, unlike the long
        // extension above, which is allowed.
        QTest::newRow("chunk size of 2000 digits")
            << chunked(200, QByteArray(1999, '0') + "5\r\nhello\r\n0\r\n\r\n") << failed;
        // The connection closes without the zero-sized chunk, so the body must count as cut off
        // although "hello" came whole.
        QTest::newRow("no last chunk") << chunked(200, "5\r\nhello\r\n") << failed;
        QTest::newRow("shorter than its length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello") << failed;
        QTest::newRow("two lengths") << QByteArray(
                                            "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nhello12")
                                     << malformed_length;
        QTest::newRow("two lengths in one field")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5, 7\r\n\r\nhello12") << malformed_length;
        QTest::newRow("length +5") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello")
                                   << malformed_length;
        QTest::newRow("length 0x5") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0x5\r\n\r\nhello")
                                    << malformed_length;
    }

    void reply_framing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        ScriptedServer server;
        server.replies = {reply};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString outcome = exchange(plain_get(server));
        if (expected.endsWith(QLatin1String(": "))) {
            QVERIFY2(outcome.startsWith(expected), qPrintable(outcome));
            // The text for oversized headers also begins with "!failed: "; this makes sure that a
            // bad body or chunk line is not reported as that.
            QVERIFY2(!outcome.contains(QLatin1String("headers")), qPrintable(outcome));
        } else {
            QCOMPARE(outcome, expected);
        }
    }

    // A refusal or a redirect is judged by its headers: a bad body after them, however
    // the bytes are cut on the way, changes nothing.
    void status_with_a_bad_body_at_every_cut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");
        // One request: the 429 is neither retried nor, despite the Location header it carries
        // here, followed.
        QTest::newRow("429") << 429 << "!Too many reports were sent recently. Please try again later." << 1;
        QTest::newRow("302") << 302 << QString::fromLatin1(RECEIPT) << 2;
    }

    void status_with_a_bad_body_at_every_cut()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        // "zz" is no hex number, so the body is broken from its first line on.
        const QByteArray reply = chunked(status, "zz\r\nhello\r\n0\r\n\r\n", "Location: /next\r\n");
        const QByteArray accepted = http(200, "{\"accepted\": true, \"receipt\": \"" + RECEIPT + "\"}");
        // The cut passes through every position: inside the status line, inside a header, between
        // the CR and LF of the blank line and within the body.
        for (int cut = 1; cut < reply.size(); ++cut) {
            // A fresh server for each cut, so the count of requests starts at zero.
            ScriptedServer server;
            server.cut = cut;
            server.replies = {reply, accepted};
            QVERIFY(server.listen(QHostAddress::LocalHost));
            QCOMPARE(send(QStringLiteral("http://127.0.0.1:%1/report").arg(server.serverPort())), expected);
            QCOMPARE(server.requests.size(), requests);
        }
    }

    // A server that keeps every wait short but never finishes meets the deadline of the
    // whole exchange, long before its body would be complete.
    void dribbling_server_meets_the_deadline()
    {
        ScriptedServer server;
        server.replies = {DRIBBLE};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        HttpRequest request = plain_get(server);
        // Each wait may last 1000 ms and a byte comes every 250 ms, so the time-out for a single
        // wait never fires. Only the deadline of 1500 ms can end the exchange.
        request.timeout_ms = 4 * DRIBBLE_MS;
        request.deadline_ms = 6 * DRIBBLE_MS;
        const QString outcome = exchange(request);
        QVERIFY2(outcome.startsWith(QLatin1String("!unreachable: ")), qPrintable(outcome));
        // About six bytes fit into the deadline. The limit of 50, some 12.5 s of dribbling, leaves
        // room for a slow machine and is still far from the full 50 s.
        QVERIFY2(server.dribbled < DRIBBLE_BYTES / 4, qPrintable(QString::number(server.dribbled)));
    }

    // Closing the window cancels a running exchange: it ends at once, not at its time-out,
    // and the peer sees the connection go.
    void cancel_ends_a_waiting_exchange()
    {
        ScriptedServer server;
        server.replies = {SILENT};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The request holds only a pointer to it, so it must outlive the exchange; exchange()
        // returns only after its worker has ended.
        CancelEvent cancel;
        HttpRequest request = plain_get(server);
        request.timeout_ms = 60000;
        request.cancel = &cancel;
        // Set up before exchange(), which blocks this function, and fired by the events
        // on_worker() processes. The 200 ms let the request arrive first, as the last check
        // confirms.
        QTimer::singleShot(200, [&cancel] { cancel.set(); });
        QCOMPARE(exchange(request), QStringLiteral("!cancelled: The exchange was cancelled."));
        QCOMPARE(server.requests.size(), 1);
    }

    // Plain http connects to a loopback address only, judged on the address connected
    // rather than the name: 0.0.0.0 would reach this machine's servers, yet it is no
    // loopback address, so it stands for a name that resolves off the machine.
    void plain_http_connects_to_loopback_only()
    {
        ScriptedServer server;
        server.replies = {http(200, "hello")};
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QCOMPARE(exchange(plain_get(server)), QStringLiteral("200 hello"));
        server.replies = {http(200, "hello")};
        const QString outcome = exchange(plain_get(server, QStringLiteral("0.0.0.0")));
        QVERIFY2(outcome.startsWith(QLatin1String("!refused: ")), qPrintable(outcome));
        // Still the one request from the first exchange: the refused one sent nothing.
        QCOMPARE(server.requests.size(), 1);
    }

private:
    static QString url_of(const QTcpServer &server)
    {
        return QStringLiteral("https://127.0.0.1:%1/veldran/latest.json").arg(server.serverPort());
    }

    // Removes the directory with the keys when the test object is destroyed.
    QTemporaryDir dir_;
    Credentials trusted_;
    Credentials untrusted_;
};

// Creates a QCoreApplication, enough for the event loop and sockets, so no display is needed. The
// .moc file is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_GUILESS_MAIN(SecureExchangesTest)
#include "test_secure_exchanges.moc"
