/*
 * Builds an empty item model, taking column count and headings from one list, so they cannot
 * disagree.
 */
#include "window/core/main_window_form_extras.h"

#include "base/item_roles_and_limits.h"

#include <QStandardItemModel>

QStandardItemModel *create_legacy_clipboard_model()
{
    auto *model = new QStandardItemModel();
    model->setColumnCount(LEGACY_CLIPBOARD_COLUMNS.size());
    model->setHorizontalHeaderLabels(LEGACY_CLIPBOARD_COLUMNS);
    return model;
}
