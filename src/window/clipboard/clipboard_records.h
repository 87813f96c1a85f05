#pragma once

// A source row as the clipboard reads it.

#include "models/clipboard_record.h"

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

// The nine parts of a row's duplicate key, unhashed: the six clipboard values, then the
// token's start, end and full text; record_key over them gives the row's record key.
struct ClipboardRowKey {
    QStringList values;
    veldran::models::ClipboardValue token_start;
    veldran::models::ClipboardValue token_end;
    veldran::models::ClipboardValue token_full;
};

}  // namespace veldran::window
