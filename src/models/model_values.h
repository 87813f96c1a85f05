#pragma once

// Python's conversions of the loosely typed values that cross from payloads, saved rows and
// item data into the models: truth (a non-empty text "false" is true), int() and float()
// of text (blanks around, a sign, underscores between digits, digits of any script), and
// str() (12.0 stays "12.0", True is "True"). QVariant's own toBool, toLongLong and
// toString disagree with each on exactly the values a payload may carry.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>

namespace veldran::models {

// bool(value): no value, false, 0, 0.0, "" and empty lists are false.
bool py_truthy(const QVariant &value);

// int(value): integers as they are, booleans 1 or 0, reals truncated toward zero, texts
// spelling a whole number. No value for anything else, a non-finite real included.
std::optional<std::int64_t> py_int(const QVariant &value);
std::optional<std::int64_t> py_int_of_text(const QString &text);

// float(value): numbers as reals, texts spelling a decimal real ("nan", "inf" and
// exponents included). No value for anything else.
std::optional<double> py_float(const QVariant &value);
std::optional<double> py_float_of_text(const QString &text);

// str(value), "" for no value: the text form that saved rows and records take.
QString py_str(const QVariant &value);

// Full Unicode case folding of a QString.
QString casefolded(const QString &text);
std::u32string casefolded_code_points(const QString &text);
// True when every code unit of the text is in ASCII, which folds to itself lowered.
bool is_ascii_text(const QString &text);

}  // namespace veldran::models
