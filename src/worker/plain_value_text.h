#pragma once

// The text a loosely typed table value is written and shown as: the way the saved rows and
// exports have always spelt them (2.0 stays "2.0", true is "True", no value is empty).

#include <QString>
#include <QVariant>

#include <optional>

namespace veldran {

// No value for a value without a plain text form: a list, a map, an object.
std::optional<QString> plain_value_text(const QVariant &value);

}  // namespace veldran
