#include "services/http_exchange.h"

#include "base/utf8.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace veldran::services {

namespace {

struct HopResult {
    int status = 0;
    QUrl location;
    QByteArray body;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QString error_text;
    bool timed_out = false;
    bool failed = false;
};

bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray host_header(const QUrl &url, bool secure)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    const int port = url.port();
    if (port != -1 && port != (secure ? 443 : 80)) {
        host += ':' + QByteArray::number(port);
    }
    return host;
}

// Only what the transfer itself needs is added to the caller's headers: the host, the
// body's length, no compression (a reply is never inflated, so its size on the wire is
// its size in memory) and one request per connection. Nothing names the user's
// language, system or program version.
QByteArray request_text(const HttpRequest &request, const QUrl &url, const QByteArray &method, const QByteArray &body,
                        bool secure)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray text = method + ' ' + target + " HTTP/1.1\r\nHost: " + host_header(url, secure) + "\r\n";
    for (const auto &[name, value] : request.headers) {
        if (method == "GET" && name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            continue;
        }
        text += name + ": " + value + "\r\n";
    }
    if (method == "POST") {
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    text += "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
    return text + body;
}

// Reads one reply as it arrives, holding no more than the header limit and the body
// limit: the headers, then a body framed by its length, by chunks or by the close.
class ReplyReader {
public:
    explicit ReplyReader(qint64 max_body_bytes) : max_body_bytes_(max_body_bytes) {}

    enum class State { Headers, Body, Done, Failed };

    State feed(const QByteArray &bytes)
    {
        pending_ += bytes;
        for (;;) {
            if (state_ == State::Headers) {
                if (!read_header_lines()) {
                    return state_;
                }
                continue;
            }
            if (state_ == State::Body) {
                if (!read_body()) {
                    return state_;
                }
                continue;
            }
            return state_;
        }
    }

    // The connection closed: a body framed by the close is complete now.
    State closed()
    {
        if (state_ == State::Body && !chunked_ && content_length_ < 0) {
            state_ = State::Done;
        } else if (state_ != State::Done) {
            fail(QStringLiteral("The connection closed before the reply was complete."));
        }
        return state_;
    }

    State state() const { return state_; }
    int status() const { return status_; }
    const QByteArray &location() const { return location_; }
    QByteArray &body() { return body_; }
    const QString &error_text() const { return error_text_; }
    bool headers_complete() const { return state_ == State::Body || (state_ == State::Done && status_ != 0); }

private:
    bool fail(const QString &text)
    {
        state_ = State::Failed;
        error_text_ = text;
        pending_.clear();
        return false;
    }

    // One line without its end, or nothing yet; a line past the limit fails.
    std::optional<QByteArray> take_line(qint64 limit)
    {
        const int end = pending_.indexOf('\n');
        if (end < 0) {
            if (pending_.size() > limit) {
                fail(QStringLiteral("The reply headers are too large."));
            }
            return std::nullopt;
        }
        if (end > limit) {
            fail(QStringLiteral("The reply headers are too large."));
            return std::nullopt;
        }
        QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return line;
    }

    bool read_header_lines()
    {
        while (state_ == State::Headers) {
            const qint64 room = MAX_HEADER_BYTES - header_bytes_;
            const std::optional<QByteArray> line = take_line(room);
            if (!line) {
                return false;
            }
            header_bytes_ += line->size() + 2;
            if (++header_lines_ > MAX_HEADER_LINES) {
                return fail(QStringLiteral("The reply headers are too large."));
            }
            if (status_ == 0) {
                const QList<QByteArray> parts = line->split(' ');
                bool number = false;
                status_ = parts.size() >= 2 && parts[0].startsWith("HTTP/1.") ? parts[1].toInt(&number) : 0;
                if (!number || status_ < 100 || status_ > 999) {
                    return fail(QStringLiteral("The reply is not HTTP."));
                }
                continue;
            }
            if (!line->isEmpty()) {
                header_line(*line);
                continue;
            }
            if (status_ < 200) {
                // An interim reply ("100 Continue"): the real one follows.
                status_ = 0;
                location_.clear();
                chunked_ = false;
                content_length_ = -1;
                continue;
            }
            state_ = State::Body;
        }
        return true;
    }

    void header_line(const QByteArray &line)
    {
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            return;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "location") {
            location_ = value;
        } else if (name == "transfer-encoding") {
            chunked_ = value.toLower().contains("chunked");
        } else if (name == "content-length") {
            bool number = false;
            const qint64 length = value.toLongLong(&number);
            content_length_ = number && length >= 0 ? length : -1;
        }
    }

    void append_body(QByteArray bytes)
    {
        bytes.truncate(static_cast<int>(std::min<qint64>(bytes.size(), max_body_bytes_ - body_.size())));
        body_ += bytes;
        if (body_.size() >= max_body_bytes_) {
            // Enough to judge: the rest is never read.
            state_ = State::Done;
        }
    }

    bool read_body()
    {
        if (max_body_bytes_ <= 0 || (!chunked_ && content_length_ == 0)) {
            state_ = State::Done;
            return true;
        }
        if (!chunked_) {
            QByteArray bytes = pending_;
            pending_.clear();
            if (content_length_ >= 0) {
                bytes.truncate(static_cast<int>(std::min<qint64>(bytes.size(), content_length_ - body_read_)));
            }
            body_read_ += bytes.size();
            append_body(std::move(bytes));
            if (state_ == State::Body && content_length_ >= 0 && body_read_ >= content_length_) {
                state_ = State::Done;
            }
            return false;
        }
        while (state_ == State::Body) {
            if (chunk_left_ > 0) {
                const qint64 taken = std::min<qint64>(chunk_left_, pending_.size());
                if (taken == 0) {
                    return false;
                }
                append_body(pending_.left(static_cast<int>(taken)));
                pending_.remove(0, static_cast<int>(taken));
                chunk_left_ -= taken;
                continue;
            }
            const std::optional<QByteArray> line = take_line(MAX_CHUNK_LINE_BYTES);
            if (!line) {
                return false;
            }
            if (after_chunk_) {
                // The line end after a chunk's data.
                after_chunk_ = false;
                continue;
            }
            bool number = false;
            const QByteArray size = line->split(';').value(0).trimmed();
            chunk_left_ = size.toLongLong(&number, 16);
            if (!number || chunk_left_ < 0 || size.size() > 15) {
                return fail(QStringLiteral("The reply's chunks are malformed."));
            }
            if (chunk_left_ == 0) {
                state_ = State::Done;
                return false;
            }
            after_chunk_ = true;
        }
        return false;
    }

    static constexpr qint64 MAX_CHUNK_LINE_BYTES = 1024;

    qint64 max_body_bytes_;
    State state_ = State::Headers;
    QByteArray pending_;
    qint64 header_bytes_ = 0;
    int header_lines_ = 0;
    int status_ = 0;
    QByteArray location_;
    bool chunked_ = false;
    qint64 content_length_ = -1;
    qint64 body_read_ = 0;
    qint64 chunk_left_ = 0;
    bool after_chunk_ = false;
    QByteArray body_;
    QString error_text_;
};

HopResult one_hop(const HttpRequest &request, const QUrl &url, const QByteArray &method, const QByteArray &body)
{
    HopResult result;
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        result.failed = true;
        result.error_text = QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme());
        return result;
    }
    const bool secure = scheme == QLatin1String("https");
    const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));

    QSslSocket socket;
    // What arrives is taken at once; nothing piles up unread inside the socket.
    socket.setReadBufferSize(64 * 1024);
    ReplyReader reader(request.max_body_bytes);
    QEventLoop loop;
    QTimer step;
    step.setSingleShot(true);
    step.setInterval(std::max(1, request.timeout_ms));
    const QByteArray text = request_text(request, url, method, body, secure);

    bool finished = false;
    const auto finish = [&]() {
        finished = true;
        step.stop();
        loop.quit();
    };
    const auto judge = [&](ReplyReader::State state) {
        // A redirect or a refusal is judged by its status alone: its body is never read.
        if (state == ReplyReader::State::Body &&
            (is_redirect(reader.status()) || reader.status() < 200 || reader.status() > 299)) {
            state = ReplyReader::State::Done;
        }
        if (state == ReplyReader::State::Done || state == ReplyReader::State::Failed) {
            finish();
        }
    };
    QObject::connect(&step, &QTimer::timeout, &loop, [&]() {
        result.timed_out = true;
        result.error = QAbstractSocket::SocketTimeoutError;
        result.error_text = QStringLiteral("The connection timed out.");
        finish();
    });
    const auto send = [&]() {
        step.start();
        socket.write(text);
    };
    if (secure) {
        QObject::connect(&socket, &QSslSocket::encrypted, &loop, send);
    } else {
        QObject::connect(&socket, &QAbstractSocket::connected, &loop, send);
    }
    QObject::connect(&socket, &QIODevice::bytesWritten, &loop, [&]() { step.start(); });
    QObject::connect(&socket, &QIODevice::readyRead, &loop, [&]() {
        step.start();
        judge(reader.feed(socket.readAll()));
    });
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, [&]() {
        const QByteArray rest = socket.readAll();
        ReplyReader::State state = rest.isEmpty() ? reader.state() : reader.feed(rest);
        if (state == ReplyReader::State::Headers || state == ReplyReader::State::Body) {
            state = reader.closed();
        }
        judge(state);
        finish();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // The peer closing the connection ends a reply framed by the close.
        if (error == QAbstractSocket::RemoteHostClosedError && reader.headers_complete()) {
            return;
        }
        if (reader.state() != ReplyReader::State::Done) {
            result.failed = true;
            result.error = error;
            result.error_text = socket.errorString();
        }
        finish();
    });
    step.start();
    if (secure) {
        socket.connectToHostEncrypted(url.host(), port);
    } else {
        socket.connectToHost(url.host(), port);
    }
    if (!finished) {
        loop.exec();
    }
    // Whatever the socket says while it is dropped is no part of this reply.
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    socket.abort();

    if (reader.state() == ReplyReader::State::Done ||
        (reader.headers_complete() && !result.failed && !result.timed_out && reader.status() != 0 &&
         (is_redirect(reader.status()) || reader.status() < 200 || reader.status() > 299))) {
        result.failed = false;
        result.timed_out = false;
        result.status = reader.status();
        result.location = QUrl::fromEncoded(reader.location());
        if (reader.status() >= 200 && reader.status() <= 299) {
            result.body = std::move(reader.body());
        }
        return result;
    }
    // A failure after the status, such as a time-out while the body arrives, still fails
    // the hop: a partial body is never judged.
    result.failed = true;
    if (result.error_text.isEmpty()) {
        result.error_text = reader.error_text();
    }
    return result;
}

bool unreachable(const HopResult &hop)
{
    switch (hop.error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyConnectionClosedError:
        return true;
    default:
        return hop.timed_out;
    }
}

}  // namespace

HttpOutcome http_exchange(const HttpRequest &request)
{
    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    HttpOutcome outcome;
    for (int hop = 0;; ++hop) {
        const HopResult result = one_hop(request, url, method, body);
        if (result.failed || result.status == 0) {
            outcome.kind = unreachable(result) ? HttpOutcome::Kind::Unreachable : HttpOutcome::Kind::Failed;
            outcome.error_text = result.error_text;
            return outcome;
        }
        outcome.status = result.status;
        // A POST answered with 307 or 308 would have to be posted again: that status is
        // final instead.
        const bool follow = is_redirect(result.status) && result.location.isValid() && hop < MAX_REDIRECTS &&
                            !(method == "POST" && (result.status == 307 || result.status == 308));
        if (!follow) {
            outcome.kind = HttpOutcome::Kind::Reply;
            outcome.body = result.body;
            return outcome;
        }
        const QUrl next = url.resolved(result.location);
        if (request.hop_allowed && !request.hop_allowed(url, next)) {
            outcome.kind = HttpOutcome::Kind::RefusedHop;
            return outcome;
        }
        url = next;
        method = "GET";
        body.clear();
    }
}

std::optional<ordered_json> parse_strict_json(std::string_view raw)
{
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") {
        return std::nullopt;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
    for (std::size_t i = 0; i < raw.size();) {
        char32_t c = 0;
        const std::size_t length = utf8::decode_at(bytes, raw.size(), i, c);
        if (length == 0) {
            return std::nullopt;
        }
        i += length;
    }
    try {
        return py::loads(raw);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

}  // namespace veldran::services
