#pragma once

// Delivery of the reports the user chose to send: checked and encoded once, posted to the
// diagnostic service, resent at most once after a lost or garbled confirmation (the
// service recognises a resend by the report's identifier). Blocks: call it on the report
// worker thread.

#include "base/cancel_event.h"
#include "services/report_validators.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <string>

namespace veldran::services {

inline constexpr std::size_t MAX_RESPONSE_BYTES = 8192;
inline constexpr double DEFAULT_REPORT_TIMEOUT_SECONDS = 8.0;
inline constexpr const char *SERVICE_URL_VARIABLE = "VELDRAN_DIAGNOSTIC_SERVICE_URL";

// A refusal, a failed exchange or a bad confirmation; the message is for the user.
VELDRAN_DECLARE_ERROR(ReportDeliveryError, ::veldran::Error);

struct CrashReportReceipt {
    std::string receipt;  // 32 lower-case hexadecimal digits
    bool duplicate = false;
};

// The built-in receiver address; empty when the build names none.
QString built_in_service_url();

bool crash_report_sending_available();
// The receiver address: explicit, else the environment, else built in; https, or http to
// localhost or 127.0.0.1 only.
QString service_url(const std::optional<QString> &explicit_url = std::nullopt);
// Whether an address may receive a report: https, or http to localhost/127.0.0.1.
bool report_address_allowed(const QUrl &url);

// The confirmation in the body of a reply with a 2xx status. Throws ReportDeliveryError
// for a body that confirms nothing: too long, not strict JSON, not accepted, or without a
// receipt of 32 lower-case hexadecimal digits.
CrashReportReceipt read_report_reply(const QByteArray &body);

// Setting `cancel` ends a send soon with ReportDeliveryError, and no resend follows.
CrashReportReceipt send_crash_report(const Json &local_report, double timeout = DEFAULT_REPORT_TIMEOUT_SECONDS,
                                     const std::optional<QString> &explicit_url = std::nullopt,
                                     const CancelEvent *cancel = nullptr);
CrashReportReceipt send_problem_report(const Json &local_report, double timeout = DEFAULT_REPORT_TIMEOUT_SECONDS,
                                       const std::optional<QString> &explicit_url = std::nullopt,
                                       const CancelEvent *cancel = nullptr);

}  // namespace veldran::services
