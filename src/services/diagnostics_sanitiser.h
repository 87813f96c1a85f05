#pragma once

// Holds a local diagnostics snapshot against the exact shape of its report version and
// rebuilds it from checked values only. Anything off the shape refuses the whole report;
// nothing is repaired, dropped or clamped.

#include "services/report_validators.h"

namespace veldran::services {

inline constexpr std::size_t MAX_RECENT_OPERATIONS = 5;
inline constexpr std::size_t MAX_OPERATION_PHASES = 12;
inline constexpr std::size_t MAX_BACKGROUND_FAILURE_FRAMES = 12;

// The snapshot keeps the local names of the two runtime versions; the wire carries the
// receiver's names for them.
inline constexpr const char *LOCAL_RUNTIME_VERSION_KEY = "runtime_version";
inline constexpr const char *LOCAL_QT_BINDING_VERSION_KEY = "qt_binding_version";
inline constexpr const char *WIRE_RUNTIME_VERSION_KEY = "python_version";
inline constexpr const char *WIRE_QT_BINDING_VERSION_KEY = "pyqt_version";

// `report_version` is 2 or 3. Never changes `value`.
Json sanitize_diagnostics(const Json &value, int report_version = 2);

}  // namespace veldran::services
