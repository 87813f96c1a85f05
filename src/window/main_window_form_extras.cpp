/*
 * Builds an empty table model with six headed columns; it is created without a parent, so the
 * caller has to take ownership of it.
 */
#include "window/main_window_form_extras.h"

#include <QStandardItemModel>
#include <QStringList>

QStandardItemModel *create_legacy_clipboard_model()
{
    auto *model = new QStandardItemModel();
    model->setColumnCount(6);
    model->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Line"),
                                      QStringLiteral("Left Context"), QStringLiteral("Token"),
                                      QStringLiteral("Right Context"), QStringLiteral("Source")});
    return model;
}
