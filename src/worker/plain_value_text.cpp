/*
 * Turns a table value into its text in three steps: missing values first, then the types whose
 * spelling or refusal is fixed here, then Qt's own string conversion for the rest.
 */
#include "worker/plain_value_text.h"

#include "base/python_number.h"

namespace veldran {

std::optional<QString> plain_value_text(const QVariant &value)
{
    // An empty text, not nullopt: callers can tell a missing value from one that has no text form.
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::fromStdString(py::repr(value.toDouble()));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    // QVariant would convert a one-item string list to that item's text, so lists are refused
    // before the conversion below.
    case QMetaType::QStringList:
        return std::nullopt;
    default:
        break;
    }
    // convert changes the variant in place, so it works on a copy.
    QVariant text = value;
    if (!text.convert(QMetaType::QString)) {
        return std::nullopt;
    }
    return text.toString();
}

}  // namespace veldran
