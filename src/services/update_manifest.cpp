/*
 * Turns an update manifest from a local file or from the network into a checked UpdateManifest,
 * and ranks dotted version numbers. Both loaders end in parse_update_manifest, which bounds the
 * size, checks the encoding and decodes the JSON before validate_manifest looks at the members.
 * Bad content and a non-HTTPS address throw InvalidValueError, while a file that cannot be opened
 * and a failed exchange have error types of their own.
 */
#include "services/update_manifest.h"

#include "base/problem_report_fields.h"
#include "base/python_number.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "services/http_exchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#ifndef VELDRAN_UPDATE_MANIFEST_URL
// QStringLiteral in update_manifest_url needs a plain string literal, so a build that defines this
// macro must include the quotes in its value.
#define VELDRAN_UPDATE_MANIFEST_URL ""
#endif

namespace veldran::services {

namespace {

constexpr const char *VERSION_MESSAGE = "Versions must contain one to four numeric parts.";

std::u32string stripped(std::u32string_view text) { return std::u32string(py::strip(text)); }

// A member read as text: strings unchanged, numbers in Python's form, anything else a
// display text that is never a version and never an https address.
std::u32string member_text(const Json &value)
{
    std::string text;
    if (value.is_string()) {
        text = value.get<std::string>();
    } else if (value.is_number_float()) {
        // A JSON number has lost its spelling by now: 1.10 is the double 1.1 and reads as version
        // 1.1. A version with a trailing zero has to be sent as a string.
        text = py::repr(value.get<double>());
    } else if (value.is_number_integer()) {
        text = value.dump();
    } else if (value.is_boolean()) {
        text = value.get<bool>() ? "True" : "False";
    } else if (value.is_null()) {
        // A null member becomes a non-empty text, unlike a missing one, so a null
        // release_notes_url fails the HTTPS test while an absent one passes.
        text = "None";
    } else {
        text = py::dumps(value);
    }
    return stripped(decode_report_text(text));
}

// A missing key gives an empty text. That is an error for the version, where parts_of finds an
// empty part, but acceptable for the other members. The value must already be known to be an
// object.
std::u32string member(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? std::u32string() : member_text(*found);
}

bool casefold_starts_https(std::u32string_view text)
{
    const std::u32string folded = unicode::casefold(text);
    return std::u32string_view(folded).substr(0, 8) == U"https://";
}

bool valid_utf8(std::string_view raw)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
    std::size_t i = 0;
    while (i < raw.size()) {
        char32_t c = 0;
        const std::size_t length = utf8::decode_at(bytes, raw.size(), i, c);
        // A length of zero means the bytes at i do not decode. It must end the loop, because i
        // would no longer advance.
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Splits a version into one digit string per part: 01.002.0 gives 1, 2 and 0. A sign, a letter or
// a blank between the digits is refused, not skipped.
std::vector<std::string> parts_of(std::u32string_view text)
{
    text = py::strip(text);
    std::vector<std::string> parts(1);
    for (const char32_t c : text) {
        if (c == U'.') {
            // A dot may only close a part that already has digits, which refuses .5 and 1..2.
            if (parts.back().empty()) {
                throw InvalidValueError(VERSION_MESSAGE);
            }
            parts.emplace_back();
        } else if (unicode::is_decimal(c)) {
            // Storing each digit through its decimal value leaves only the characters 0 to 9, the
            // order compare_part relies on.
            parts.back().push_back(static_cast<char>('0' + unicode::decimal_value(c)));
        } else {
            throw InvalidValueError(VERSION_MESSAGE);
        }
    }
    // No dot follows the last part, so it is tested here; this catches both 1. and an empty text.
    if (parts.back().empty() || parts.size() > 4) {
        throw InvalidValueError(VERSION_MESSAGE);
    }
    // compare_part takes length for magnitude, so 007 would beat 10 if its zeros stayed. A part
    // made only of zeros keeps one.
    for (std::string &part : parts) {
        const std::size_t first = part.find_first_not_of('0');
        part = first == std::string::npos ? "0" : part.substr(first);
    }
    return parts;
}

// Both arguments must be free of leading zeros, as version_parts returns them. Then 10 beats 9 by
// length, and 12 loses to 15 by its digits.
int compare_part(const std::string &a, const std::string &b)
{
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

QString update_manifest_url() { return QStringLiteral(VELDRAN_UPDATE_MANIFEST_URL); }

QString development_manifest_path()
{
    // applicationDirPath needs an application object; without one the current folder is used.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, and the unresolved path is used
    // then.
    return QDir(canonical.isEmpty() ? folder : canonical).absoluteFilePath(QStringLiteral("latest.json"));
}

Json UpdateManifest::to_json() const
{
    Json record = Json::object();
    // These keys must match the ones validate_manifest looks up, or a value is lost on the way
    // back.
    record["version"] = version;
    record["release_date"] = release_date;
    record["release_notes_url"] = release_notes_url;
    record["download_page"] = download_page;
    return record;
}

// Compares the texts as stored, so 1.0 and 1.0.0 make different records although is_newer_version
// ranks them equal.
bool UpdateManifest::operator==(const UpdateManifest &other) const
{
    return version == other.version && release_date == other.release_date &&
           release_notes_url == other.release_notes_url && download_page == other.download_page;
}

std::vector<std::string> version_parts(const QString &value)
{
    return version_parts(std::string_view(value.toUtf8().toStdString()));
}

std::vector<std::string> version_parts(std::string_view utf8_value) { return parts_of(decode_report_text(utf8_value)); }

// Missing parts count as zero: 1.2 against 1.2.0 is a tie and gives false, while 1.10 beats 1.9 at
// the second part. A malformed text on either side throws InvalidValueError.
bool is_newer_version(std::string_view candidate, std::string_view installed)
{
    std::vector<std::string> a = version_parts(candidate);
    std::vector<std::string> b = version_parts(installed);
    const std::size_t length = std::max(a.size(), b.size());
    a.resize(length, "0");
    b.resize(length, "0");
    for (std::size_t i = 0; i < length; ++i) {
        const int order = compare_part(a[i], b[i]);
        if (order != 0) {
            return order > 0;
        }
    }
    return false;
}

UpdateManifest validate_manifest(const Json &payload)
{
    if (!payload.is_object()) {
        throw InvalidValueError("The update manifest must be a JSON object.");
    }
    const std::u32string version = member(payload, "version");
    // Called only for its exception. The record keeps the version as written, so 01.2 is stored
    // with its zero.
    parts_of(version);
    UpdateManifest record;
    record.version = encode_report_text(version);
    record.release_date = encode_report_text(member(payload, "release_date"));
    const std::u32string notes = member(payload, "release_notes_url");
    const std::u32string download = member(payload, "download_page");
    if (!notes.empty() && !casefold_starts_https(notes)) {
        throw InvalidValueError("release_notes_url must use HTTPS.");
    }
    if (!download.empty() && !casefold_starts_https(download)) {
        throw InvalidValueError("download_page must use HTTPS.");
    }
    record.release_notes_url = encode_report_text(notes);
    record.download_page = encode_report_text(download);
    return record;
}

UpdateManifest parse_update_manifest(std::string_view raw)
{
    // Both loaders ask for one byte more than the limit, so an oversized manifest arrives with
    // 65537 bytes and fails here instead of being cut to 65536 and parsed.
    if (raw.size() > MAX_MANIFEST_BYTES) {
        throw InvalidValueError("The update manifest is unexpectedly large.");
    }
    constexpr const char *INVALID_JSON = "The update manifest is not valid UTF-8 JSON.";
    // The JSON reader would skip a byte order mark; a manifest must not have one.
    if (raw.substr(0, 3) == "\xEF\xBB\xBF" || !valid_utf8(raw)) {
        throw InvalidValueError(INVALID_JSON);
    }
    Json payload;
    try {
        payload = py::loads(raw);
    } catch (const JsonError &) {
        throw InvalidValueError(INVALID_JSON);
    }
    return validate_manifest(payload);
}

UpdateManifest load_development_manifest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ManifestFileError(file.errorString().toStdString());
    }
    const QByteArray raw = file.read(static_cast<qint64>(MAX_MANIFEST_BYTES) + 1);
    file.close();
    return parse_update_manifest(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
}

UpdateManifest fetch_update_manifest(const QString &url, double timeout, const CancelEvent *cancel)
{
    const std::u32string address = stripped(decode_report_text(url.toStdString()));
    if (!casefold_starts_https(address)) {
        throw InvalidValueError("The update manifest address must use HTTPS.");
    }
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(encode_report_text(address)));
    request.headers = {
        {"Accept", "application/json"}, {"Cache-Control", "no-cache"}, {"User-Agent", "VELDRAN-Update-Check"}};
    // Seconds become whole milliseconds, so the default of 8.0 gives 8000.
    request.timeout_ms = static_cast<int>(std::lround(timeout * 1000.0));
    request.max_body_bytes = static_cast<qint64>(MAX_MANIFEST_BYTES) + 1;
    request.cancel = cancel;
    // Judges each redirect by its target's scheme alone. A refusal comes back as RefusedHop and
    // gives the same message as a start address without HTTPS.
    request.hop_allowed = [](const QUrl &, const QUrl &to) {
        return to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    };
    const HttpOutcome outcome = http_exchange(request);
    switch (outcome.kind) {
    case HttpOutcome::Kind::Reply:
        if (outcome.status < 200 || outcome.status > 299) {
            throw ManifestNetworkError("HTTP Error " + std::to_string(outcome.status));
        }
        break;
    case HttpOutcome::Kind::RefusedHop:
        throw InvalidValueError("The update manifest address must use HTTPS.");
    // Cancellation shares its error type with connection failures, so a caller that must tell them
    // apart has to check its own cancel event.
    case HttpOutcome::Kind::Unreachable:
    case HttpOutcome::Kind::Cancelled:
    case HttpOutcome::Kind::Failed:
        throw ManifestNetworkError(outcome.error_text.toStdString());
    }
    return parse_update_manifest(
        std::string_view(outcome.body.constData(), static_cast<std::size_t>(outcome.body.size())));
}

}  // namespace veldran::services
