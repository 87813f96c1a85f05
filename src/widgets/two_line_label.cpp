#include "widgets/two_line_label.h"

#include <QFontMetrics>

#include <algorithm>

TwoLineLabel::TwoLineLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setWordWrap(true); }

int TwoLineLabel::two_line_width(const QFontMetrics &metrics, const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int best = metrics.horizontalAdvance(text);
    for (int split = 1; split < words.size(); ++split) {
        const QString first = words.mid(0, split).join(QLatin1Char(' '));
        const QString second = words.mid(split).join(QLatin1Char(' '));
        best = std::min(best, std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second)));
    }
    return best;
}

QSize TwoLineLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // As QLabel lays out its text: a label with a frame and no indent of its own indents
    // its text by the width of an "x".
    const int indented =
        indent() >= 0
            ? indent()
            : (frameWidth() > 0 ? std::max(0, metrics.horizontalAdvance(QLatin1Char('x')) - 2 * margin()) : 0);
    const int frame = margins.left() + margins.right() + 2 * margin() + indented;
    const int whole = metrics.horizontalAdvance(text());
    int width = std::min(whole, two_line_width(metrics, text()));
    // The advances are rounded, the wrapped layout is not: widen until the layout the
    // label paints with has the text on two lines.
    const int flags = static_cast<int>(alignment()) | Qt::TextWordWrap;
    const int two_lines = metrics.boundingRect(QRect(0, 0, whole + 1, 2000), flags, QStringLiteral("X\nX")).height();
    while (width < whole && metrics.boundingRect(QRect(0, 0, width, 2000), flags, text()).height() > two_lines) {
        ++width;
    }
    return QSize(width + frame, QLabel::minimumSizeHint().height());
}
