#include "widgets/plain_text_tooltip.h"

namespace veldran::widgets {

QString plain_text_tooltip(const QString &text)
{
    // Both Qt's tooltips and the window's own popup (which looks past the first line) may
    // read a "<" as the start of markup, and "&" as the start of an entity.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&'))) {
        return text;
    }
    return QStringLiteral("<p style='white-space:pre-wrap'>") +
           text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</p>");
}

}  // namespace veldran::widgets
