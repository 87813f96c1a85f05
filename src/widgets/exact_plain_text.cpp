/*
 * Builds text from a document's blocks or a cursor's selection, replacing only the breaks between
 * blocks.
 */
#include "widgets/exact_plain_text.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

QString exact_plain_text(const QTextDocument &document)
{
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The break goes before each block but the first, so none trails the text.
        if (block != document.begin()) {
            text += QLatin1Char('\n');
        }
        text += block.text();
    }
    return text;
}

QString exact_selected_text(const QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    // Qt separates the blocks of a selection with U+2029.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QMimeData *exact_selection_mime_data(const QTextCursor &cursor)
{
    // Has no parent: the caller takes ownership.
    auto *data = new QMimeData;
    data->setText(exact_selected_text(cursor));
    return data;
}
