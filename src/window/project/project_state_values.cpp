#include "window/project/project_state_values.h"

#include "window/common/transcript_title.h"

#include "base/python_text.h"

#include <QTextDocumentFragment>

#include <cmath>
#include <limits>
#include <map>

namespace veldran::project_state {

namespace {

[[noreturn]] void refuse(const char *key, const ordered_json &value, const char *wanted)
{
    throw ProjectStateError(std::string("The saved value of \"") + key + "\" (" + py::dumps(value) + ") is not " +
                            wanted + ".");
}

std::optional<std::int64_t> integer_of_text(const QString &raw)
{
    const QString text = py::strip(raw);
    int position = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        position = 1;
    }
    if (position >= text.size()) {
        return std::nullopt;
    }
    // Past the 64-bit range a value stays at its bound; the spin boxes clamp it anyway.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t result = 0;
    bool after_digit = false;
    for (; position < text.size(); ++position) {
        const QChar c = text[position];
        if (c == QLatin1Char('_') && after_digit && position + 1 < text.size() && text[position + 1].isDigit()) {
            after_digit = false;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        result = result > (largest - digit) / 10 ? largest : result * 10 + digit;
        after_digit = true;
    }
    return negative ? -result : result;
}

}  // namespace

std::int64_t integer_of(const ordered_json &value, const char *key)
{
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto unsigned_value = value.get<std::uint64_t>();
            return unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : static_cast<std::int64_t>(unsigned_value);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            refuse(key, value, "a whole number");
        }
        const double truncated = std::trunc(number);
        if (truncated >= 9.2e18) {
            return std::numeric_limits<std::int64_t>::max();
        }
        if (truncated <= -9.2e18) {
            return std::numeric_limits<std::int64_t>::min();
        }
        return static_cast<std::int64_t>(truncated);
    }
    if (value.is_string()) {
        if (const auto parsed = integer_of_text(QString::fromStdString(value.get<std::string>()))) {
            return *parsed;
        }
    }
    refuse(key, value, "a whole number");
}

QString text_of(const ordered_json &value, const char *key)
{
    if (!value.is_string()) {
        refuse(key, value, "text");
    }
    return QString::fromStdString(value.get<std::string>());
}

QString display_text_of(const ordered_json &value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString::fromStdString(py::dumps(value));
}

std::optional<QStringList> optional_text_list(const ordered_json &value, const char *key)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_array()) {
        refuse(key, value, "a list of names");
    }
    QStringList names;
    for (const ordered_json &name : value) {
        names.append(text_of(name, key));
    }
    return names;
}

std::int64_t spin_integer(const ordered_json &value, const char *key)
{
    if (value.is_boolean() || value.is_number_integer()) {
        return integer_of(value, key);
    }
    refuse(key, value, "a whole number");
}

QString shown_transcript_name(const QString &label)
{
    return QTextDocumentFragment::fromHtml(veldran::window::saved_transcript_title(label)).toPlainText();
}

}  // namespace veldran::project_state

namespace veldran::project_state {

ordered_json clipboard_restore_record(const ordered_json &row)
{
    static const QStringList legacy = {"Code", "Line", "Left Context", "Token", "Right Context", "Source"};
    static const QStringList current = {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"};
    ordered_json values = ordered_json::array();
    QStringList columns = legacy;
    ordered_json record{{"values", nullptr},     {"token_start", nullptr},    {"token_end", nullptr},
                        {"token_full", nullptr}, {"token_open_ended", false}, {"token_tooltip", ""}};
    if (row.is_object()) {
        const auto take = [&](const char *key) {
            if (row.contains(key)) {
                record[key] = row.at(key);
            }
        };
        take("token_start");
        take("token_end");
        take("token_full");
        take("token_open_ended");
        take("token_tooltip");
        if (row.contains("values")) {
            values = row.at("values");
        }
        if (row.contains("columns")) {
            const ordered_json &names = row.at("columns");
            if (!names.is_array()) {
                throw ProjectStateError("The column names of a saved clipboard row are no list.");
            }
            columns.clear();
            for (const ordered_json &name : names) {
                columns.append(display_text_of(name));
            }
        }
    } else {
        values = row;
    }
    if (!values.is_array()) {
        throw ProjectStateError("The values of a saved clipboard row are no list.");
    }
    // A name given twice takes its later value; values past the last name are dropped.
    std::map<QString, ordered_json> by_column;
    for (int position = 0; position < columns.size(); ++position) {
        const auto index = static_cast<size_t>(position);
        by_column[columns[position]] = index < values.size() ? values[index] : ordered_json("");
    }
    if (by_column.count(QStringLiteral("Speaker")) == 0 && by_column.count(QStringLiteral("Code")) != 0) {
        by_column[QStringLiteral("Speaker")] = by_column[QStringLiteral("Code")];
    }
    ordered_json ordered = ordered_json::array();
    for (const QString &column : current) {
        const auto found = by_column.find(column);
        ordered.push_back(found != by_column.end() ? found->second : ordered_json(""));
    }
    record["values"] = std::move(ordered);
    return record;
}

void for_each_restore_batch(const std::function<void(const std::function<void(const ordered_json &)> &)> &rows,
                            size_t batch_size, const std::function<void(std::vector<ordered_json> &batch)> &sink)
{
    std::vector<ordered_json> pending;
    pending.reserve(batch_size);
    rows([&](const ordered_json &row) {
        pending.push_back(clipboard_restore_record(row));
        if (pending.size() == batch_size) {
            sink(pending);
            pending.clear();
        }
    });
    if (!pending.empty()) {
        sink(pending);
    }
}

}  // namespace veldran::project_state
