#pragma once

// A source row as the clipboard reads it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace veldran::window {

// One cell of a source row as the clipboard reads it.
struct ClipboardSourceItem {
    QString text;
    std::function<QVariant(int role)> data;
    QString tool_tip;
};

// The six clipboard values of a source row and the cells they came from (none where
// the source has no such column or cell).
struct ClipboardRowValues {
    QStringList values;
    std::vector<std::optional<ClipboardSourceItem>> source_items;
};

}  // namespace veldran::window
