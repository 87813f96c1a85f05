#pragma once

// The public update manifest: bounded, strictly decoded and validated into four texts,
// and the comparison of dotted version numbers. Nothing here keeps state; the fetch
// blocks and belongs on a worker thread.

#include "base/cancel_event.h"
#include "services/report_validators.h"

#include <QString>

#include <string>
#include <vector>

namespace veldran::services {

inline constexpr std::size_t MAX_MANIFEST_BYTES = 65536;
inline constexpr double DEFAULT_MANIFEST_TIMEOUT_SECONDS = 8.0;
// Path of the manifest on the update host.
inline constexpr const char *UPDATE_MANIFEST_PATH = "/veldran/latest.json";

// The built-in manifest address; empty when the build names no update host.
QString update_manifest_url();
// latest.json beside the program, links resolved.
QString development_manifest_path();

struct UpdateManifest {
    std::string version;
    std::string release_date;
    std::string release_notes_url;
    std::string download_page;

    // The record as JSON, in member order; validating it again gives the same record.
    Json to_json() const;
    bool operator==(const UpdateManifest &other) const;
};

// A part may be any length, so parts stay as digit strings with leading zeros removed
// and compare by length first, then digit by digit: never an overflow.
std::vector<std::string> version_parts(const QString &value);
std::vector<std::string> version_parts(std::string_view utf8_value);
bool is_newer_version(std::string_view candidate, std::string_view installed);

UpdateManifest validate_manifest(const Json &payload);
UpdateManifest parse_update_manifest(std::string_view raw);
// Reads at most MAX_MANIFEST_BYTES + 1 bytes. A missing or unreadable file throws
// ManifestFileError with the system's text.
UpdateManifest load_development_manifest(const QString &path = development_manifest_path());

VELDRAN_DECLARE_ERROR(ManifestFileError, ::veldran::Error);
// No connection, TLS or certificate failure, time-out or an error status, with the
// client's own text.
VELDRAN_DECLARE_ERROR(ManifestNetworkError, ::veldran::Error);

// One GET of an https address (no exception for local hosts) with three fixed headers and
// nothing about the user, the machine or the installed version; a redirect is followed
// only to another https address. Blocks: call it on the update-check thread. Setting
// `cancel` ends it soon with ManifestNetworkError.
UpdateManifest fetch_update_manifest(const QString &url, double timeout = DEFAULT_MANIFEST_TIMEOUT_SECONDS,
                                     const CancelEvent *cancel = nullptr);

}  // namespace veldran::services
