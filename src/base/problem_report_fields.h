#pragma once

// What the problem report form and the outbound report checks must agree on: the six
// categories and the rule for the optional reply address. Both sides read values the way
// the report checks do, so a value passes the form exactly when it passes the sender.

#include "base/python_json.h"

#include <QString>

#include <array>
#include <string>
#include <string_view>

namespace veldran {

struct ProblemReportCategory {
    std::string_view key;
    std::string_view label;
};

// In the form's order; the keys are what a report carries, the labels what the form shows.
inline constexpr std::array<ProblemReportCategory, 6> PROBLEM_REPORT_CATEGORIES{{
    {"unexpected_behavior", "Unexpected behaviour"},
    {"incorrect_results", "Incorrect results"},
    {"performance", "Performance or freezing"},
    {"import_open_save", "Import, open, or save"},
    {"appearance", "Appearance or layout"},
    {"other", "Other"},
}};

// Exact key match: no stripping, no case folding.
bool is_problem_report_category(std::string_view key);

// A JSON value as the report checks read it as text: null, false, zero, the empty text and
// empty containers give the empty text; true gives "True", numbers their Python form
// (floats as repr), texts stay as they are.
std::string report_value_text(const ordered_json &value);

// The code points of UTF-8 text; an invalid sequence counts as U+FFFD.
std::u32string decode_report_text(std::string_view utf8_text);
std::string encode_report_text(std::u32string_view text);

// Whether an optional reply address has a plain public form: empty (after stripping
// Python whitespace) or local@label.label... with ASCII letters, digits and the listed
// punctuation only. Never throws.
bool valid_problem_report_email(const ordered_json &value);
bool valid_problem_report_email(const QString &value);

}  // namespace veldran
