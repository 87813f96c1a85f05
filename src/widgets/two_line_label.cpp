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
    const QMargins margins = contentsMargins();
    // A pixel either side for the rounding between the advance and the wrapped layout.
    const int width = two_line_width(fontMetrics(), text()) + 2 + margins.left() + margins.right() + 2 * margin() +
                      std::max(0, indent());
    return QSize(width, QLabel::minimumSizeHint().height());
}
