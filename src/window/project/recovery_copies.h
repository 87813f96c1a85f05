#pragma once

// Naming, timing and reading rules of recovery copies, kept apart from the window so that
// they can be checked on their own.

#include "base/python_json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace veldran::recovery {

// The suffix every recovery copy's name ends with.
QString recovery_suffix();

// The folder of the copies: `variable` (VELDRAN_RECOVERY_DIR) when set and not empty, used
// as it is; else "Recovery" inside `app_data` (the per-user application data folder); else
// ".veldran/Recovery" in `home` when that folder is unknown.
QString recovery_directory_from(const QString &variable, const QString &app_data, const QString &home);

// A copy's file name: 24 hexadecimal digits of the SHA-256 of the UTF-8 of the normalised
// project path, or "untitled-" and the session id for a project without a file.
QString recovery_file_name(const QString &normalized_path, const QString &session_id);
// The name a window's copy of a saved project takes when the project's own name already
// holds another window's copy: those 24 digits, "-" and the session id.
QString session_recovery_file_name(const QString &normalized_path, const QString &session_id);

// Whether a file name is one the listing offers: "*.recovery.veldran", and not one of the
// hidden temporaries the writer leaves beside it while it writes.
bool is_recovery_copy_name(const QString &file_name);

// Wall-clock nanoseconds since the Unix epoch.
std::int64_t now_ns();
// A file's modification time in nanoseconds; none when it cannot be read.
std::optional<std::int64_t> modification_time_ns(const QString &path);

// int() of a stored value: integers exactly, booleans as 0 and 1, floats truncated, texts
// with surrounding white space, a sign and "_" between digits. Anything else throws
// std::invalid_argument; values beyond 64 bits std::overflow_error.
std::int64_t python_int(const ordered_json &value);
// int(value or 0): every false value (null, 0, "", an empty list or mapping) counts as 0.
std::int64_t python_int_or_zero(const ordered_json &value);

}  // namespace veldran::recovery
