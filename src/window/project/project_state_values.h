#pragma once

// How stored workspace values are read back. A project file is outside input: every value
// is taken by the rule its entry names, and a value that rule cannot take stops the
// restore instead of being coerced into something the user never saved.

#include "base/error.h"
#include "base/python_json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace veldran::project_state {

// A stored value of a kind its entry cannot take.
VELDRAN_DECLARE_ERROR(ProjectStateError, Error);

// Integers, booleans, floats truncated toward zero and decimal text (surrounding white
// space, a sign and single underscores between digits allowed); anything else throws.
std::int64_t integer_of(const ordered_json &value, const char *key);
// The text of a value that must be text.
QString text_of(const ordered_json &value, const char *key);
// How a value reads as text when any kind is accepted: text as it is, other kinds as
// written in the file.
QString display_text_of(const ordered_json &value);
// A list of texts, or none for null; anything else throws.
std::optional<QStringList> optional_text_list(const ordered_json &value, const char *key);
// The integer a spin box takes: an integer or boolean, never text, a float or null.
std::int64_t spin_integer(const ordered_json &value, const char *key);

// The name of the transcript a saved file name label showed: the label's text with tags
// removed and entities decoded, so "<b>A &amp; B</b>" names "A & B".
QString shown_transcript_name(const QString &label);

}  // namespace veldran::project_state

namespace veldran::project_state {

// A saved clipboard row in any of its three forms (a map with its own column names, a map
// in the older column order, a plain list in that order) as the record the clipboard
// store takes: the six values in the clipboard's column order and the token fields.
// Throws JsonError or ProjectStateError for values or column names that are no list.
ordered_json clipboard_restore_record(const ordered_json &row);

// Hands the records of `rows` to `sink` in batches of `batch_size`, the last one shorter.
void for_each_restore_batch(const std::function<void(const std::function<void(const ordered_json &)> &)> &rows,
                            size_t batch_size, const std::function<void(std::vector<ordered_json> &batch)> &sink);

}  // namespace veldran::project_state
