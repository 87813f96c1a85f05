#pragma once

// One bounded HTTP/1.1 exchange, blocking the calling thread (a worker thread). libcurl
// speaks the protocol: it frames bodies strictly and refuses malformed chunks, where a
// reader of our own was lax. Around it this file keeps what the program promises:
// redirects are followed by hand so that a POST never becomes a second POST and every hop
// is judged by the caller's rule; plain http connects to a loopback address only, judged
// on the address actually connected; cookies are neither sent nor kept, no proxy is used,
// certificates are always verified, and nothing names the user's language or is
// inflated. A final status outside 200 to 299 is judged by its headers alone, so how the
// bytes after them arrive never changes the outcome.

#include "base/cancel_event.h"
#include "base/python_json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string_view>

namespace veldran::services {

// However the server paces its bytes, one exchange (every hop of it) ends by then: each
// wait is bounded by the request's time-out, but a server that sends a byte now and then
// would otherwise hold an update check or a report for as long as it likes.
inline constexpr int EXCHANGE_DEADLINE_MS = 30000;

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Bounds connecting and each wait for the peer (to take what is sent, or to send more).
    int timeout_ms = 8000;
    // Bounds the whole exchange, redirects included.
    int deadline_ms = EXCHANGE_DEADLINE_MS;
    // At most this many body bytes are read; the connection is dropped after them.
    qint64 max_body_bytes = 0;
    // Whether a redirect from one address to the next may be followed. A refused hop is
    // never connected.
    std::function<bool(const QUrl &from, const QUrl &to)> hop_allowed;
    // Set from another thread (the window closing): the exchange ends within a few tens
    // of milliseconds.
    const CancelEvent *cancel = nullptr;
};

inline constexpr int MAX_REDIRECTS = 5;
// A reply whose headers run past these fails: a server that never ends them must not
// fill the memory.
inline constexpr qint64 MAX_HEADER_BYTES = 64 * 1024;
inline constexpr int MAX_HEADER_LINES = 100;

struct HttpOutcome {
    enum class Kind {
        Reply,        // a final status arrived; body read only for 2xx
        Unreachable,  // no connection, TLS or certificate failure, time-out
        RefusedHop,   // an address the rules refuse: a redirect, or plain http off loopback
        Cancelled,    // the request's cancel event was set
        Failed,       // anything else the client reports, a malformed reply among them
    };
    Kind kind = Kind::Failed;
    int status = 0;
    QByteArray body;
    QString error_text;
};

HttpOutcome http_exchange(const HttpRequest &request);

// Certificates (PEM) trusted beside the system's for every later exchange: for a server
// with a certificate of its own, such as a test's.
void add_trusted_certificates(const QByteArray &pem);

// The part of a reply's headers the client leaves to its caller, judged line by line as
// the client hands them over (each with its line end): their size, the status, where a
// redirect leads, and a length that libcurl would take from the last or a malformed
// Content-Length ("5" then "7", "+5", "0x5") where the message is unframed.
class ReplyHeaderCheck {
public:
    enum class Verdict {
        More,     // go on
        End,      // the final reply's headers are complete
        Refused,  // error() says why
    };
    Verdict line(std::string_view line);

    int status() const { return status_; }
    const QByteArray &location() const { return location_; }
    const QString &error() const { return error_; }

private:
    Verdict refuse(const char *text);
    bool take_length(const QByteArray &value);

    qint64 bytes_ = 0;
    int lines_ = 0;
    int status_ = 0;
    bool ended_ = false;
    QByteArray location_;
    std::optional<qint64> length_;
    QString error_;
};

// UTF-8 without a byte order mark and well-formed JSON, or nothing.
std::optional<ordered_json> parse_strict_json(std::string_view raw);

}  // namespace veldran::services
