#include "widgets/exact_plain_text.h"

#include <QTextBlock>
#include <QTextDocument>

QString exact_plain_text(const QTextDocument &document)
{
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            text += QLatin1Char('\n');
        }
        text += block.text();
    }
    return text;
}
