#pragma once

// One bounded HTTP exchange, blocking the calling thread (a worker thread: it runs its own
// QNetworkAccessManager in a local event loop). Redirects are followed by hand so that a
// POST never becomes a second POST and no hop can leave the allowed addresses; cookies
// are neither sent nor kept, and certificates are always verified.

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
