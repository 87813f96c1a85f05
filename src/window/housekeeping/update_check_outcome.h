#pragma once

// What the update-check thread hands back to the window: the manifest record or the
// message of what went wrong. The thread holds its own reference, so the window may let
// go of it (or close) while the read still runs.

#include "services/update_manifest.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

namespace veldran::housekeeping {

struct UpdateCheckOutcome {
    std::atomic<bool> ready{false};
    std::mutex mutex;
    std::optional<services::UpdateManifest> record;
    QString error;  // set when there is no record
};

}  // namespace veldran::housekeeping
