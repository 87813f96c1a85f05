#pragma once

// The exact objects that leave the machine for a crash report and a problem report, and
// their byte-exact wire form. Each builder reads only the members it knows, checks every
// one and returns a new object; the local record is never changed.

#include "services/report_validators.h"

#include <string>

namespace veldran::services {

inline constexpr std::size_t MAX_STACK_FRAMES = 40;

// Exactly 32 lower-case hexadecimal digits.
bool is_session_identifier(std::string_view text);

Json build_outbound_report(const Json &local_report);
Json build_outbound_problem_report(const Json &local_report);

// Members sorted by key, compact, every character outside U+0020..U+007E escaped (DEL
// included): the body is printable ASCII, the same bytes for the same object however its
// members were inserted.
std::string serialise_report(const Json &report);

}  // namespace veldran::services
