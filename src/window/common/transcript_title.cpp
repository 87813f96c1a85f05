/*
 * Builds a bold title that can wrap inside a long name, and takes the wrapping marks out again for
 * saving. Both directions ask the same rule which characters a mark may follow, so the two stay in
 * step.
 */
#include "window/common/transcript_title.h"

namespace veldran::window {

namespace {

constexpr QChar TITLE_BREAK(0x200B);

bool breaks_after(QChar character)
{
    return character == QLatin1Char('-') || character == QLatin1Char('_') || character == QLatin1Char('.');
}

}  // namespace

QString transcript_title_markup(const QString &file_name)
{
    QString breakable;
    // Twice the length is enough even when every character takes a mark.
    breakable.reserve(file_name.size() * 2);
    for (const QChar character : file_name) {
        breakable += character;
        if (breaks_after(character)) {
            breakable += TITLE_BREAK;
        }
    }
    // Quotes and apostrophes are escaped too.
    const QString escaped = breakable.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
    return QStringLiteral("<b>") + escaped + QStringLiteral("</b>");
}

QString saved_transcript_title(const QString &label)
{
    QString saved;
    saved.reserve(label.size());
    for (int i = 0; i < label.size(); ++i) {
        saved += label[i];
        // A mark anywhere else belongs to the label and stays.
        if (breaks_after(label[i]) && i + 1 < label.size() && label[i + 1] == TITLE_BREAK) {
            ++i;
        }
    }
    return saved;
}

}  // namespace veldran::window
