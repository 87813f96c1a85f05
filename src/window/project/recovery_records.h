#pragma once

// The recovery copies found at start-up and what the user decided about them.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace veldran::storage {
struct ProjectPayload;
}

namespace veldran::window {

// A copy that can be offered: its creation time, file and loaded project.
struct RecoveryCandidate {
    std::int64_t created_ns = 0;
    QString path;
    std::shared_ptr<veldran::storage::ProjectPayload> payload;
};

// A copy that could not be read, with what reading it raised; it is never deleted.
struct DamagedRecoveryCopy {
    QString path;
    QString error;
};

struct RecoveryCandidates {
    std::vector<RecoveryCandidate> valid;  // newest first, ties in listing order
    std::vector<DamagedRecoveryCopy> corrupt;
};

// "none", "discard", "cancel" or "recover"; only "recover" carries the copy.
struct RecoveryDecision {
    QString action;
    std::optional<QString> path;
    std::shared_ptr<veldran::storage::ProjectPayload> payload;
};

}  // namespace veldran::window
