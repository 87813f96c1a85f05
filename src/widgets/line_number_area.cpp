#include "widgets/line_number_area.h"

#include <QPlainTextEdit>

#include <algorithm>

LineNumberArea::LineNumberArea(QPlainTextEdit *parent, LineNumberAreaEditor *editor) : QWidget(parent), editor_(editor)
{
}

int LineNumberArea::reserved_digits(int block_count)
{
    int digits = 1;
    for (int rest = std::max(1, block_count); rest >= 10; rest /= 10) {
        ++digits;
    }
    return std::max(2, digits);
}

QSize LineNumberArea::sizeHint() const { return QSize(editor_->line_number_area_width(), 0); }

bool LineNumberArea::follow_update_request(const QRect &rect, int dy, const QRect &viewport_rect)
{
    if (dy != 0) {
        scroll(0, dy);
    } else {
        update(0, rect.y(), width(), rect.height());
    }
    return rect.contains(viewport_rect);
}

void LineNumberArea::paintEvent(QPaintEvent *event) { editor_->paint_line_number_area(event); }
