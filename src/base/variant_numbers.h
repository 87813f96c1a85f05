#pragma once

// The QVariant types that hold numbers, one list for every reader that takes a value from
// item data, a payload or a prompt's result the way Python takes an int or a float: a
// number stored as a short or an unsigned long is still the same int.

#include <QMetaType>

namespace veldran {

constexpr bool is_integer_metatype(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

constexpr bool is_real_metatype(int type) { return type == QMetaType::Double || type == QMetaType::Float; }

}  // namespace veldran
