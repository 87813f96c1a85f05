#pragma once

// JSON text exactly as Python's json module writes and reads it. Files and settings the
// program writes must match byte for byte what json.dumps produced, so this writer owns
// the separators, the escapes, key sorting and float repr (1.0 stays 1.0, 1e-05 stays
// 1e-05, NaN and Infinity are written as Python writes them). Values are nlohmann
// ordered_json, which keeps member order and keeps 12 and 12.0 apart.

#include "base/error.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace veldran {

using ordered_json = nlohmann::ordered_json;

// Text that is not JSON, a value JSON cannot hold, or a string that is not UTF-8.
VELDRAN_DECLARE_ERROR(JsonError, Error);

namespace py {

struct DumpOptions {
    // Non-ASCII characters as \uXXXX escapes (surrogate pairs above U+FFFF).
    bool ensure_ascii = true;
    // Members ordered by key in code-point order instead of insertion order.
    bool sort_keys = false;
    // None: one line. A number: a newline before every item and that many spaces per
    // level (0 gives newlines without indentation).
    std::optional<int> indent;
    // Python's separators tuple; unset means (", ", ": ") without indent and (",", ": ")
    // with it. Compact text is {",", ":"}.
    std::optional<std::string> item_separator;
    std::optional<std::string> key_separator;
    // NaN and infinities are written as NaN, Infinity and -Infinity; when false they
    // throw JsonError instead, as allow_nan=False does.
    bool allow_nan = true;

    // separators=(",", ":")
    static DumpOptions compact()
    {
        DumpOptions options;
        options.item_separator = ",";
        options.key_separator = ":";
        return options;
    }
};

// json.dumps(value, ...). Throws JsonError for a string that is not valid UTF-8 and for
// binary values.
std::string dumps(const ordered_json &value, const DumpOptions &options = DumpOptions());

// json.dumps(text) after what `out` holds, for writers that make the rest of their JSON
// themselves. Throws JsonError for a text that is not valid UTF-8.
void append_dumped_text(std::string &out, std::string_view text, bool ensure_ascii);

// json.loads(text): member order kept, 12 stays an integer and 12.0 a float, NaN,
// Infinity and -Infinity accepted, a repeated key keeps its first place and its last
// value. Integers beyond 64 bits, which Python would keep, throw JsonError. A lone
// surrogate escape, which UTF-8 cannot carry, becomes U+FFFD. Errors carry Python's
// messages ("Expecting value: line 1 column 1 (char 0)").
ordered_json loads(std::string_view text);

// bool(value) of the value json.loads gives: false, None, 0, 0.0 and empty text, lists
// and dicts are false, everything else true.
bool truth(const ordered_json &value);

}  // namespace py
}  // namespace veldran
