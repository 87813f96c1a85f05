#include "services/http_exchange.h"

#include "base/utf8.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace veldran::services {

namespace {

struct HopResult {
    int status = 0;
    QUrl location;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString error_text;
    bool timed_out = false;
    bool failed = false;
};

bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HopResult one_hop(QNetworkAccessManager &manager, const HttpRequest &request, const QUrl &url, const QByteArray &method,
                  const QByteArray &body)
{
    QNetworkRequest network_request(url);
    network_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    network_request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    network_request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    network_request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    network_request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    network_request.setTransferTimeout(request.timeout_ms);
    for (const auto &[name, value] : request.headers) {
        if (method == "GET" && name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            continue;
        }
        network_request.setRawHeader(name, value);
    }
    QNetworkReply *reply = method == "POST" ? manager.post(network_request, body) : manager.get(network_request);
    reply->setReadBufferSize(request.max_body_bytes);

    HopResult result;
    bool aborted_by_us = false;
    QEventLoop loop;
    const auto final_status = [&]() {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status != 0 && (is_redirect(status) || status < 200 || status > 299);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&]() {
        // A redirect or a refusal is judged by its status alone: its body is never read.
        if (final_status() && !aborted_by_us) {
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.location = QUrl::fromEncoded(reply->rawHeader("Location"));
            aborted_by_us = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, &loop, [&]() {
        if (aborted_by_us) {
            return;
        }
        result.body += reply->read(request.max_body_bytes - result.body.size());
        if (result.body.size() >= request.max_body_bytes) {
            aborted_by_us = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    if (!aborted_by_us && reply->bytesAvailable() > 0) {
        result.body += reply->read(request.max_body_bytes - result.body.size());
    }
    if (result.status == 0) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.location = QUrl::fromEncoded(reply->rawHeader("Location"));
    }
    // A failure after the status, such as a time-out while the body arrives, still fails
    // the hop: a partial body is never judged.
    if (!aborted_by_us && reply->error() != QNetworkReply::NoError) {
        result.failed = true;
        result.error = reply->error();
        result.error_text = reply->errorString();
        // The transfer time-out aborts the reply without a status.
        result.timed_out =
            reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError;
    }
    reply->deleteLater();
    return result;
}

bool unreachable(const HopResult &hop)
{
    switch (hop.error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return hop.timed_out;
    }
}

}  // namespace

HttpOutcome http_exchange(const HttpRequest &request)
{
    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    HttpOutcome outcome;
    for (int hop = 0;; ++hop) {
        const HopResult result = one_hop(manager, request, url, method, body);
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
