#include "services/http_exchange.h"

#include "base/utf8.h"

#include <QElapsedTimer>
#include <QFile>

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <tuple>

namespace veldran::services {

namespace {

// How often a running exchange looks at its cancel event and its clock.
constexpr int POLL_MS = 50;

bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_success(int status) { return status >= 200 && status <= 299; }

std::mutex trust_mutex;
QByteArray extra_trust;

// Empty while nothing was added: curl then uses the system's store as it is. Otherwise
// the system's bundle and the additions, since a bundle in memory replaces the file.
QByteArray trust_bundle(CURL *easy)
{
    const std::lock_guard<std::mutex> guard(trust_mutex);
    if (extra_trust.isEmpty()) {
        return QByteArray();
    }
    char *system_file = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAINFO, &system_file);
    QByteArray bundle;
    if (system_file != nullptr) {
        QFile file(QString::fromLocal8Bit(system_file));
        if (file.open(QIODevice::ReadOnly)) {
            bundle = file.readAll() + '\n';
        }
    }
    return bundle + extra_trust;
}

// `addr` begins storage as long as `addrlen`, which the family's own structure fits in.
bool is_loopback(const curl_sockaddr &address)
{
    if (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) {
        sockaddr_in ip4{};
        std::memcpy(&ip4, &address.addr, sizeof ip4);
        return (ntohl(ip4.sin_addr.s_addr) >> 24) == 127;
    }
    if (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6)) {
        sockaddr_in6 ip6{};
        std::memcpy(&ip6, &address.addr, sizeof ip6);
        if (IN6_IS_ADDR_LOOPBACK(&ip6.sin6_addr)) {
            return true;
        }
        return IN6_IS_ADDR_V4MAPPED(&ip6.sin6_addr) && ip6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// What one hop's callbacks share with it.
struct Hop {
    qint64 max_body_bytes = 0;
    bool plain = false;
    ReplyHeaderCheck headers;
    QByteArray body;
    // Stopped by us with all that is needed: the status of a refusal or a redirect, or a
    // body as long as the caller reads.
    bool judged = false;
    bool refused_address = false;
    QString own_error;
    qint64 received = 0;
};

std::size_t on_header(char *data, std::size_t size, std::size_t count, void *user)
{
    Hop &hop = *static_cast<Hop *>(user);
    const std::size_t length = size * count;
    hop.received += static_cast<qint64>(length);
    switch (hop.headers.line(std::string_view(data, length))) {
    case ReplyHeaderCheck::Verdict::More:
        return length;
    case ReplyHeaderCheck::Verdict::Refused:
        hop.own_error = hop.headers.error();
        return 0;
    case ReplyHeaderCheck::Verdict::End:
        break;
    }
    // A redirect or a refusal is judged by its status alone: its body is never read.
    if (!is_success(hop.headers.status()) || hop.max_body_bytes <= 0) {
        hop.judged = true;
        return 0;
    }
    return length;
}

std::size_t on_body(char *data, std::size_t size, std::size_t count, void *user)
{
    Hop &hop = *static_cast<Hop *>(user);
    const std::size_t length = size * count;
    hop.received += static_cast<qint64>(length);
    const qint64 room = hop.max_body_bytes - hop.body.size();
    hop.body.append(data, static_cast<int>(std::min<qint64>(room, static_cast<qint64>(length))));
    if (hop.body.size() >= hop.max_body_bytes) {
        // Enough to judge: the rest is never read.
        hop.judged = true;
        return 0;
    }
    return length;
}

// Plain http never leaves the machine, whatever a name resolves to when it is connected.
curl_socket_t on_open_socket(void *user, curlsocktype purpose, curl_sockaddr *address)
{
    Hop &hop = *static_cast<Hop *>(user);
    if (purpose != CURLSOCKTYPE_IPCXN || (hop.plain && !is_loopback(*address))) {
        hop.refused_address = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool unreachable(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

struct HopResult {
    HttpOutcome::Kind kind = HttpOutcome::Kind::Failed;
    int status = 0;
    QUrl location;
    QByteArray body;
    QString error_text;
};

HopResult fail(HttpOutcome::Kind kind, QString text)
{
    HopResult result;
    result.kind = kind;
    result.error_text = std::move(text);
    return result;
}

// CURL and CURLM are both void: one deleter each.
struct EasyDeleter {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// Progress of any kind: connected, handshaken, bytes sent or received. Each wait for the
// next of these is bounded by the request's time-out.
using Progress = std::tuple<bool, bool, curl_off_t, qint64>;

Progress progress_of(CURL *easy, const Hop &hop)
{
    curl_off_t connected = 0;
    curl_off_t handshaken = 0;
    curl_off_t sent = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
    curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &handshaken);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    return {connected > 0, handshaken > 0, sent, hop.received};
}

HopResult one_hop(const HttpRequest &request, const QUrl &url, const QByteArray &method, const QByteArray &body,
                  qint64 deadline_left_ms)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        return fail(HttpOutcome::Kind::Failed, QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme()));
    }
    static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_ready ? curl_easy_init() : nullptr);
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_ready ? curl_multi_init() : nullptr);
    if (!easy || !multi) {
        return fail(HttpOutcome::Kind::Failed, QStringLiteral("The network client could not start."));
    }
    Hop hop;
    hop.max_body_bytes = request.max_body_bytes;
    hop.plain = scheme == QLatin1String("http");
    const long timeout_ms = std::max(1, request.timeout_ms);

    // Only what the transfer itself needs joins the caller's headers: the host and the
    // body's length (curl's), no compression, so a reply's size on the wire is its size
    // in memory, and no "Expect" wait before a body. Nothing names the user's language,
    // system or program version.
    curl_slist *raw_headers = nullptr;
    const auto add_header = [&raw_headers](const QByteArray &line) {
        curl_slist *grown = curl_slist_append(raw_headers, line.constData());
        if (grown != nullptr) {
            raw_headers = grown;
        }
    };
    for (const auto &[name, value] : request.headers) {
        if (method == "GET" && name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            continue;
        }
        add_header(name + ": " + value);
    }
    add_header("Accept-Encoding: identity");
    add_header("Expect:");
    const std::unique_ptr<curl_slist, ListDeleter> headers(raw_headers);

    char error_buffer[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    CURL *handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, hop.plain ? "http" : "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<qint64>(1, deadline_left_ms)));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &hop);
    if (method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    const QByteArray bundle = trust_bundle(handle);
    curl_blob trust{const_cast<char *>(bundle.constData()), static_cast<std::size_t>(bundle.size()), CURL_BLOB_COPY};
    if (!bundle.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &trust);
    }

    // The multi interface lets this thread look up between waits: at the cancel event,
    // and at how long the peer has been quiet.
    curl_multi_add_handle(multi.get(), handle);
    QElapsedTimer quiet;
    quiet.start();
    Progress last = progress_of(handle, hop);
    std::optional<CURLcode> code;
    bool cancelled = false;
    bool timed_out = false;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi.get(), &running);
        int queued = 0;
        while (const CURLMsg *message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
            }
        }
        if (code || running == 0) {
            break;
        }
        if (request.cancel != nullptr && request.cancel->is_set()) {
            cancelled = true;
            break;
        }
        const Progress now = progress_of(handle, hop);
        if (now != last) {
            last = now;
            quiet.restart();
        }
        const qint64 left = timeout_ms - quiet.elapsed();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min<qint64>(left, POLL_MS)), nullptr);
    }
    curl_multi_remove_handle(multi.get(), handle);

    if (cancelled) {
        return fail(HttpOutcome::Kind::Cancelled, QStringLiteral("The exchange was cancelled."));
    }
    if (timed_out) {
        return fail(HttpOutcome::Kind::Unreachable, QStringLiteral("The connection timed out."));
    }
    const CURLcode result = code.value_or(CURLE_RECV_ERROR);
    // Refused only when no address was left: a name may also resolve to loopback.
    if (result == CURLE_COULDNT_CONNECT && hop.refused_address) {
        return fail(HttpOutcome::Kind::RefusedHop, QStringLiteral("Plain http connects to this computer only."));
    }
    if (!hop.own_error.isEmpty()) {
        return fail(HttpOutcome::Kind::Failed, hop.own_error);
    }
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && hop.judged)) {
        // A failure after the status, such as a time-out while the body arrives, still
        // fails the hop: a partial body is never judged.
        QString text = QString::fromUtf8(error_buffer).trimmed();
        if (text.isEmpty()) {
            text = QString::fromUtf8(curl_easy_strerror(result));
        }
        return fail(unreachable(result) ? HttpOutcome::Kind::Unreachable : HttpOutcome::Kind::Failed, text);
    }
    if (hop.headers.status() < 100) {
        return fail(HttpOutcome::Kind::Failed, QStringLiteral("The reply is not HTTP."));
    }
    HopResult reply;
    reply.kind = HttpOutcome::Kind::Reply;
    reply.status = hop.headers.status();
    reply.location = QUrl::fromEncoded(hop.headers.location());
    if (is_success(reply.status)) {
        reply.body = std::move(hop.body);
    }
    return reply;
}

bool all_digits(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QByteArray trimmed_spaces(QByteArray text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove(0, 1);
    }
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) {
        text.chop(1);
    }
    return text;
}

}  // namespace

ReplyHeaderCheck::Verdict ReplyHeaderCheck::refuse(const char *text)
{
    error_ = QString::fromLatin1(text);
    return Verdict::Refused;
}

// Every value a Content-Length field holds, a list of them included, must be the same
// decimal number: otherwise no one can say where the body ends.
bool ReplyHeaderCheck::take_length(const QByteArray &value)
{
    for (const QByteArray &item : value.split(',')) {
        const QByteArray digits = trimmed_spaces(item);
        if (digits.isEmpty() || digits.size() > 18 || !all_digits(digits)) {
            return false;
        }
        const qint64 length = digits.toLongLong();
        if (length_ && *length_ != length) {
            return false;
        }
        length_ = length;
    }
    return true;
}

ReplyHeaderCheck::Verdict ReplyHeaderCheck::line(std::string_view text)
{
    bytes_ += static_cast<qint64>(text.size());
    if (bytes_ > MAX_HEADER_BYTES || ++lines_ > MAX_HEADER_LINES) {
        return refuse("The reply headers are too large.");
    }
    QByteArray line(text.data(), static_cast<int>(text.size()));
    if (line.endsWith('\n')) {
        line.chop(1);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    if (ended_) {
        // A trailer after a chunked body: counted against the bounds, otherwise unused.
        return Verdict::More;
    }
    if (status_ == 0) {
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray code = parts.value(1);
        if (parts.size() < 2 || !parts[0].startsWith("HTTP/") || code.size() != 3 || !all_digits(code) ||
            code[0] == '0') {
            return refuse("The reply is not HTTP.");
        }
        status_ = code.toInt();
        return Verdict::More;
    }
    if (line.isEmpty()) {
        if (status_ < 200) {
            // An interim reply ("100 Continue"): the real one follows.
            status_ = 0;
            location_.clear();
            length_.reset();
            return Verdict::More;
        }
        ended_ = true;
        return Verdict::End;
    }
    const int colon = line.indexOf(':');
    if (colon <= 0) {
        return Verdict::More;
    }
    const QByteArray name = trimmed_spaces(line.left(colon)).toLower();
    const QByteArray value = trimmed_spaces(line.mid(colon + 1));
    if (name == "location") {
        location_ = value;
    } else if (name == "content-length" && !take_length(value)) {
        return refuse("The reply's length is malformed.");
    }
    return Verdict::More;
}

HttpOutcome http_exchange(const HttpRequest &request)
{
    QElapsedTimer clock;
    clock.start();
    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    HttpOutcome outcome;
    for (int hop = 0;; ++hop) {
        const HopResult result = one_hop(request, url, method, body, request.deadline_ms - clock.elapsed());
        if (result.kind != HttpOutcome::Kind::Reply) {
            outcome.kind = result.kind;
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

void add_trusted_certificates(const QByteArray &pem)
{
    const std::lock_guard<std::mutex> guard(trust_mutex);
    extra_trust += pem + '\n';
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
