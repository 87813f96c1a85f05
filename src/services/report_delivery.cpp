/*
 * Carries a report from local record to receipt: the record is built and encoded, an address is
 * chosen and checked, and the body is posted at most twice. The type of the error decides on the
 * second post: a retryable one from the first attempt leads to a short pause and a repeat, while
 * any other leaves at once. The same address rule covers the starting address and its redirects.
 * No state outlives a call, and the caller's cancel event is only watched.
 */
#include "services/report_delivery.h"

#include "base/problem_report_fields.h"
#include "base/python_text.h"
#include "services/http_exchange.h"
#include "services/outbound_report.h"

#include <QThread>
#include <QUrl>

#include <cmath>

#ifndef VELDRAN_SERVICE_URL
// A build that defines this must give a string literal, because QStringLiteral needs one.
#define VELDRAN_SERVICE_URL ""
#endif

namespace veldran::services {

namespace {

// The error type, not the text, decides on a resend: INVALID_REPLY is thrown as retryable for a
// garbled body and as a plain refusal for a reply that is no object.
constexpr const char *UNREACHABLE = "VELDRAN could not reach the diagnostic service.";
constexpr const char *INVALID_REPLY = "The diagnostic service returned an invalid reply.";
constexpr const char *NOT_ACCEPTED = "The diagnostic service could not accept the report.";
constexpr const char *RATE_LIMITED = "Too many reports were sent recently. Please try again later.";
constexpr const char *NOT_HTTPS = "The diagnostic service address must use HTTPS.";
constexpr const char *CANCELLED = "The report was not sent: VELDRAN was closing.";

// The service may already hold the report although no good confirmation arrived: only
// this failure is worth the one resend.
VELDRAN_DECLARE_ERROR(RetryableConfirmationError, ReportDeliveryError);

QString stripped(const QString &text) { return py::strip(text); }

bool is_local_development_address(const QUrl &url)
{
    // The host must match whole, so a longer name that starts with localhost fails. Port and path
    // are not looked at.
    const QString host = url.host().toLower();
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
           (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"));
}

// A redirect may not lower the protection of the first address: https stays https, and
// plain http never leaves the machine.
bool hop_allowed(const QUrl &from, const QUrl &to)
{
    if (!report_address_allowed(to)) {
        return false;
    }
    const bool from_https = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Starting on https blocks even a redirect to localhost over http, which the check above would
    // let through. A local http address may move to https.
    return !from_https || to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

std::string receipt_text(const Json &reply)
{
    const auto found = reply.find("receipt");
    if (found == reply.end()) {
        return {};
    }
    if (found->is_string()) {
        return encode_report_text(py::strip(decode_report_text(found->get<std::string>())));
    }
    if (found->is_number_integer()) {
        return found->dump();
    }
    return {};
}

CrashReportReceipt send_once(const std::string &encoded, double timeout, const QString &url,
                             const QByteArray &user_agent, const CancelEvent *cancel)
{
    HttpRequest request;
    request.url = QUrl(url);
    request.method = "POST";
    request.body = QByteArray::fromStdString(encoded);
    request.headers = {
        {"Accept", "application/json"}, {"Content-Type", "application/json"}, {"User-Agent", user_agent}};
    request.timeout_ms = static_cast<int>(std::lround(timeout * 1000.0));
    // One byte more than read_report_reply accepts: 8193 bytes show that a reply was too long,
    // where a body cut at 8192 could pass for a whole one.
    request.max_body_bytes = static_cast<qint64>(MAX_RESPONSE_BYTES) + 1;
    request.hop_allowed = hop_allowed;
    request.cancel = cancel;
    const HttpOutcome outcome = http_exchange(request);
    switch (outcome.kind) {
    case HttpOutcome::Kind::Unreachable:
        // Silence does not prove that the report was not stored, so of the failed exchanges this
        // one alone may be repeated.
        throw RetryableConfirmationError(UNREACHABLE);
    case HttpOutcome::Kind::RefusedHop:
        throw InvalidValueError(NOT_HTTPS);
    case HttpOutcome::Kind::Cancelled:
        throw ReportDeliveryError(CANCELLED);
    case HttpOutcome::Kind::Failed:
        throw ReportDeliveryError(outcome.error_text.toStdString());
    case HttpOutcome::Kind::Reply:
        break;
    }
    // Any status outside 200 to 299 ends the delivery without a resend, 503 as well as 429, and
    // the body is not read.
    if (outcome.status < 200 || outcome.status > 299) {
        throw ReportDeliveryError(outcome.status == 429 ? RATE_LIMITED : NOT_ACCEPTED);
    }
    return read_report_reply(outcome.body);
}

CrashReportReceipt deliver(const Json &outbound, double timeout, const std::optional<QString> &explicit_url,
                           const QByteArray &user_agent, const CancelEvent *cancel)
{
    // Text and address are settled once, before the first post, so a resend carries the same bytes
    // and identifier to the same address.
    const std::string encoded = serialise_report(outbound);
    const QString url = service_url(explicit_url);
    try {
        return send_once(encoded, timeout, url, user_agent, cancel);
    } catch (const RetryableConfirmationError &) {
        // The pause before the resend watches the cancel event as the exchange does.
        for (int waited = 0; waited < 500; waited += 50) {
            // Ten waits of 50 ms make half a second, with the event looked at before each one. A
            // cancel during the last wait is left to the next exchange, which gets the same event.
            if (cancel != nullptr && cancel->is_set()) {
                throw ReportDeliveryError(CANCELLED);
            }
            QThread::msleep(50);
        }
    }
    try {
        return send_once(encoded, timeout, url, user_agent, cancel);
    } catch (const RetryableConfirmationError &error) {
        // The private error type ends here: a second lost confirmation leaves as a plain
        // ReportDeliveryError with the same message.
        throw ReportDeliveryError(error.what());
    }
}

}  // namespace

CrashReportReceipt read_report_reply(const QByteArray &body)
{
    if (body.size() > static_cast<qint64>(MAX_RESPONSE_BYTES)) {
        throw RetryableConfirmationError(INVALID_REPLY);
    }
    Json reply = Json::object();
    // An empty body is read as an empty object, so it ends below as not accepted and is not
    // resent.
    if (!body.isEmpty()) {
        const auto parsed =
            parse_strict_json(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        if (!parsed) {
            throw RetryableConfirmationError(INVALID_REPLY);
        }
        reply = *parsed;
    }
    // A well-formed reply that is no object is a plain refusal: resending cannot mend it.
    if (!reply.is_object()) {
        throw ReportDeliveryError(INVALID_REPLY);
    }
    const auto accepted = reply.find("accepted");
    // Only a real true counts: 1 or "true" is a refusal.
    if (accepted == reply.end() || !accepted->is_boolean() || !accepted->get<bool>()) {
        const auto error = reply.find("error");
        const bool later = error != reply.end() && error->is_string() && error->get<std::string>() == "try_later";
        throw ReportDeliveryError(later ? RATE_LIMITED : NOT_ACCEPTED);
    }
    CrashReportReceipt receipt;
    receipt.receipt = receipt_text(reply);
    // The service said yes but gave no usable receipt, so a resend is worthwhile: it may bring
    // back a proper one.
    if (!is_session_identifier(receipt.receipt)) {
        throw RetryableConfirmationError(INVALID_REPLY);
    }
    const auto duplicate = reply.find("duplicate");
    receipt.duplicate = duplicate != reply.end() && duplicate->is_boolean() && duplicate->get<bool>();
    return receipt;
}

QString built_in_service_url() { return QStringLiteral(VELDRAN_SERVICE_URL); }

bool report_address_allowed(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || is_local_development_address(url);
}

bool crash_report_sending_available()
{
    // Looks at the configuration alone: nothing is sent, and the scheme is left for service_url to
    // judge.
    const QString variable = stripped(qEnvironmentVariable(SERVICE_URL_VARIABLE));
    return !(variable.isEmpty() ? built_in_service_url() : variable).isEmpty();
}

QString service_url(const std::optional<QString> &explicit_url)
{
    // Emptiness is judged before stripping: a blank source is taken, not passed over.
    QString chosen = explicit_url.value_or(QString());
    // No value and an empty one are treated alike. An explicit single space is chosen, stripped to
    // nothing below and refused, without trying the other sources.
    if (chosen.isEmpty()) {
        chosen = qEnvironmentVariable(SERVICE_URL_VARIABLE);
    }
    if (chosen.isEmpty()) {
        chosen = built_in_service_url();
    }
    chosen = stripped(chosen);
    if (chosen.isEmpty()) {
        throw ReportDeliveryError("The diagnostic service is not configured yet.");
    }
    if (!report_address_allowed(QUrl(chosen))) {
        throw InvalidValueError(NOT_HTTPS);
    }
    return chosen;
}

CrashReportReceipt send_crash_report(const Json &local_report, double timeout,
                                     const std::optional<QString> &explicit_url, const CancelEvent *cancel)
{
    // The record is built first, so a bad one throws InvalidValueError before an address is looked
    // up or a connection made.
    return deliver(build_outbound_report(local_report), timeout, explicit_url, "VELDRAN-Crash-Diagnostics", cancel);
}

CrashReportReceipt send_problem_report(const Json &local_report, double timeout,
                                       const std::optional<QString> &explicit_url, const CancelEvent *cancel)
{
    return deliver(build_outbound_problem_report(local_report), timeout, explicit_url, "VELDRAN-Problem-Report",
                   cancel);
}

}  // namespace veldran::services
