// The word list type-ahead's matching keys as operations of the window, in QString terms;
// the rules themselves are word_list_typeahead.cpp's, which works on code points.

#include "window/core/main_window.h"

#include "window/word_list/word_list_typeahead.h"

namespace {

std::u32string code_points(const QString &text)
{
    const QVector<uint> units = text.toUcs4();
    return std::u32string(units.begin(), units.end());
}

}  // namespace

QString Main::normalized_word_list_typeahead_text(const QString &value)
{
    const std::u32string key = veldran::window::normalized_word_list_typeahead_text(value);
    return QString::fromUcs4(key.data(), static_cast<int>(key.size()));
}

int Main::word_list_typeahead_edit_distance(const QString &left, const QString &right)
{
    return veldran::window::word_list_typeahead_edit_distance(code_points(left), code_points(right));
}
