#pragma once

// One bounded HTTP/1.1 exchange, blocking the calling thread (a worker thread: it runs its
// own socket in a local event loop). Redirects are followed by hand so that a POST never
// becomes a second POST and no hop can leave the allowed addresses; cookies are neither
// sent nor kept, and certificates are always verified. The socket is driven directly
// rather than through Qt's network access manager, which adds the user's language to
// every request, inflates compressed replies and reads reply headers without a limit.

#include "base/python_json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>
#include <string_view>

namespace veldran::services {

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Bounds connecting and each wait for data, not the whole exchange.
    int timeout_ms = 8000;
    // At most this many body bytes are read; the connection is dropped after them.
    qint64 max_body_bytes = 0;
    // Whether a redirect from one address to the next may be followed. A refused hop is
    // never connected.
    std::function<bool(const QUrl &from, const QUrl &to)> hop_allowed;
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
        RefusedHop,   // a redirect to an address the rule refuses
        Failed,       // anything else the client reports
    };
    Kind kind = Kind::Failed;
    int status = 0;
    QByteArray body;
    QString error_text;
};

HttpOutcome http_exchange(const HttpRequest &request);

// UTF-8 without a byte order mark and well-formed JSON, or nothing.
std::optional<ordered_json> parse_strict_json(std::string_view raw);

}  // namespace veldran::services
