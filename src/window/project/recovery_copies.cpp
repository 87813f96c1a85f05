#include "window/project/recovery_copies.h"

#include "base/python_number.h"
#include "base/python_text.h"
#include "storage/vdn_storage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <ctime>
#include <limits>
#include <stdexcept>

namespace veldran::recovery {

QString recovery_suffix() { return QStringLiteral(".recovery") + storage::PROJECT_EXTENSION; }

QString recovery_directory_from(const QString &variable, const QString &app_data, const QString &home)
{
    if (!variable.isEmpty()) {
        return variable;
    }
    if (!app_data.isEmpty()) {
        return QDir(app_data).filePath(QStringLiteral("Recovery"));
    }
    return QDir(home).filePath(QStringLiteral(".veldran/Recovery"));
}

QString recovery_file_name(const QString &normalized_path, const QString &session_id)
{
    if (normalized_path.isEmpty()) {
        return QStringLiteral("untitled-") + session_id + recovery_suffix();
    }
    const QByteArray digest = QCryptographicHash::hash(normalized_path.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(24)) + recovery_suffix();
}

QString session_recovery_file_name(const QString &normalized_path, const QString &session_id)
{
    QString name = recovery_file_name(normalized_path, session_id);
    name.chop(recovery_suffix().size());
    return name + QLatin1Char('-') + session_id + recovery_suffix();
}

bool is_recovery_copy_name(const QString &file_name)
{
    // The writer's temporaries start with a dot; a hidden name is never a copy of ours.
    return file_name.endsWith(recovery_suffix()) && !file_name.startsWith(QLatin1Char('.'));
}

std::int64_t now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::optional<std::int64_t> modification_time_ns(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

namespace {

std::int64_t int_of_text(const QString &raw)
{
    const QString text = py::strip(raw);
    int position = 0;
    bool negative = false;
    if (position < text.size() && (text.at(position) == QLatin1Char('+') || text.at(position) == QLatin1Char('-'))) {
        negative = text.at(position) == QLatin1Char('-');
        ++position;
    }
    const auto invalid = [&raw]() {
        return std::invalid_argument("invalid literal for int() with base 10: " + raw.toStdString());
    };
    if (position >= text.size()) {
        throw invalid();
    }
    // Digits of any script count as Python's int() reads them; "_" only between digits.
    unsigned long long magnitude = 0;
    bool previous_was_digit = false;
    for (; position < text.size(); ++position) {
        const QChar c = text.at(position);
        if (c == QLatin1Char('_')) {
            if (!previous_was_digit || position + 1 >= text.size()) {
                throw invalid();
            }
            previous_was_digit = false;
            continue;
        }
        const int digit = c.digitValue();
        if (digit < 0 || c.category() != QChar::Number_DecimalDigit) {
            throw invalid();
        }
        if (magnitude > (std::numeric_limits<unsigned long long>::max() - static_cast<unsigned>(digit)) / 10) {
            throw std::overflow_error("int too large");
        }
        magnitude = magnitude * 10 + static_cast<unsigned>(digit);
        previous_was_digit = true;
    }
    const auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > limit + 1) {
            throw std::overflow_error("int too large");
        }
        return magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > limit) {
        throw std::overflow_error("int too large");
    }
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::int64_t python_int(const ordered_json &value)
{
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw std::overflow_error("int too large");
        }
        return static_cast<std::int64_t>(unsigned_value);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        return py::to_int(value.get<double>());
    }
    if (value.is_string()) {
        return int_of_text(QString::fromStdString(value.get<std::string>()));
    }
    throw std::invalid_argument(std::string("int() argument must be a string or a number, not '") + value.type_name() +
                                "'");
}

std::int64_t python_int_or_zero(const ordered_json &value)
{
    const bool falsy = value.is_null() || (value.is_boolean() && !value.get<bool>()) ||
                       (value.is_number_integer() && value.get<std::int64_t>() == 0) ||
                       (value.is_number_unsigned() && value.get<std::uint64_t>() == 0) ||
                       (value.is_number_float() && value.get<double>() == 0.0) ||
                       (value.is_string() && value.get<std::string>().empty()) || (value.is_array() && value.empty()) ||
                       (value.is_object() && value.empty());
    return falsy ? 0 : python_int(value);
}

}  // namespace veldran::recovery
