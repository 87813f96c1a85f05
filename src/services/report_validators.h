#pragma once

// The checks every value of an outbound report passes before it may leave the machine.
// They refuse and never repair: a value outside its exact shape stops the whole report
// with an InvalidValueError whose fixed English message the user reads unchanged.

#include "base/error.h"
#include "base/python_json.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace veldran::services {

VELDRAN_DECLARE_ERROR(InvalidValueError, ::veldran::Error);

using Json = ordered_json;
using Words = std::initializer_list<std::string_view>;

// "The diagnostic <label> is not valid."
std::string label_message(std::string_view label);

// Whole match of [A-Za-z0-9_. -]{1,40}.
bool is_safe_identifier(std::string_view text);

// Stripped single-line text of 1..maximum code points; nothing below U+0020 inside.
std::string plain_text(const Json &value, std::size_t maximum);
// Stripped free text; line feeds and tabs allowed, a carriage return is not.
std::string multiline_text(const Json &value, std::size_t maximum, bool optional = false);
// The same mapping when its key set is exactly `keys`.
const Json &exact_mapping(const Json &value, Words keys, std::string_view label);
bool boolean(const Json &value, std::string_view label);
// The value's text, unstripped, when it is one of `choices`.
std::string choice(const Json &value, Words choices, std::string_view label);
std::string safe_runtime_text(const Json &value, std::string_view label);

inline constexpr std::int64_t DEFAULT_INTEGER_MAXIMUM = 10000000000;
inline constexpr double DEFAULT_NUMBER_MAXIMUM = 604800.0;

// A whole number (3.0 counts, texts and booleans never) within the bounds; null when
// optional and null.
Json integer(const Json &value, std::string_view label, std::int64_t minimum = 0,
             std::int64_t maximum = DEFAULT_INTEGER_MAXIMUM, bool optional = false);
// A number or numeric text within the bounds (tested unrounded), rounded half to even at
// three decimals and always a float; null when optional and null.
Json number(const Json &value, std::string_view label, double minimum = 0.0, double maximum = DEFAULT_NUMBER_MAXIMUM,
            bool optional = false);

}  // namespace veldran::services
