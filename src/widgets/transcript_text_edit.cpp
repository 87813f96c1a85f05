#include "widgets/transcript_text_edit.h"

#include "base/veldran_brand.h"
#include "shell/shell_owner.h"
#include "widgets/editor_geometry_host.h"
#include "widgets/exact_plain_text.h"

#include <QContextMenuEvent>
#include <QMimeData>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

TranscriptTextEdit::TranscriptTextEdit(QWidget *parent)
    : QPlainTextEdit(parent), current_line_accent_(QString::fromLatin1(VELDRAN_ACCENT_COLOR))
{
    line_number_area = new LineNumberArea(this);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: rgb(39, 44, 54); color: white; border: 1px "
                                 "solid rgb(52, 59, 72); selection-background-color: ") +
                  QString::fromLatin1(VELDRAN_ACCENT_COLOR) + QStringLiteral("; selection-color: white; }"));
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this](int count) { update_line_number_area_width(count); });
    connect(this, &QPlainTextEdit::updateRequest, this, &TranscriptTextEdit::update_line_number_area);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TranscriptTextEdit::update_current_line_marker);
    update_line_number_area_width();
}

void TranscriptTextEdit::set_current_line_accent(const QColor &colour)
{
    if (!colour.isValid()) {
        return;
    }
    current_line_accent_ = colour;
    line_number_area->update();
}

void TranscriptTextEdit::set_calm_bottom_left_radius(double radius)
{
    calm_bottom_left_radius_ = std::max(0.0, radius);
    line_number_area->update();
}

void TranscriptTextEdit::set_calm_parent_paints_gutter(bool enabled)
{
    calm_parent_paints_gutter_ = enabled;
    line_number_area->update();
}

void TranscriptTextEdit::update_current_line_marker() { line_number_area->update(); }

int TranscriptTextEdit::line_number_area_width() const { return line_number_area_width_for(blockCount()); }

int TranscriptTextEdit::line_number_area_width_for(int block_count) const
{
    return 14 + LineNumberArea::reserved_digits(block_count) * fontMetrics().horizontalAdvance(QLatin1Char('9'));
}

// A wrapping view lays every line out again whenever its viewport narrows. A long text
// narrows it twice over: its line numbers widen the gutter, and it brings in the scroll
// bar. Set after the text, both would lay out all of its lines once more; put in place
// before it, they lay out the text being replaced, and the new one only at its final
// width. A guess that is off costs only that layout: the gutter follows the block count
// and the scroll bar its range as ever, once the text is in.
void TranscriptTextEdit::set_transcript_text(const QString &text)
{
    if (isVisible() && lineWrapMode() == QPlainTextEdit::WidgetWidth) {
        const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
        const auto blocks = 1 + std::count(units, units + text.size(), u'\n');
        const int width = line_number_area_width_for(static_cast<int>(std::min<qint64>(blocks, INT_MAX)));
        // A narrower gutter waits for the text: laid out over the old one it could cost more.
        if (width > viewportMargins().left()) {
            apply_line_number_area_width(width);
        }
        // Every line is at least one font height tall, so a text of more lines than twice
        // those that fit surely scrolls.
        const int line_height = std::max(1, fontMetrics().height());
        const bool scrolls = blocks > 2 * (viewport()->height() / line_height + 1);
        if (scrolls && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !verticalScrollBar()->isVisibleTo(this)) {
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            setPlainText(text);
            setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            return;
        }
    }
    setPlainText(text);
}

void TranscriptTextEdit::place_line_number_area(int width)
{
    const QRect contents = contentsRect();
    line_number_area->setGeometry(QRect(contents.left(), contents.top(), width, contents.height()));
}

void TranscriptTextEdit::update_line_number_area_width(int) { apply_line_number_area_width(line_number_area_width()); }

void TranscriptTextEdit::apply_line_number_area_width(int width)
{
    // Every full repaint of the text lands here; laying out the viewport again for an
    // unchanged margin is work a scroll would pay on each step.
    if (viewportMargins().left() != width) {
        setViewportMargins(width, 0, 0, 0);
    }
    place_line_number_area(width);
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *host = dynamic_cast<EditorGeometryHost *>(ancestor)) {
            host->set_editor_geometry(std::max(editor_top, mapTo(ancestor, QPoint(0, 0)).y()), width);
            break;
        }
    }
}

void TranscriptTextEdit::update_line_number_area(const QRect &rect, int dy)
{
    if (line_number_area->follow_update_request(rect, dy, viewport()->rect())) {
        update_line_number_area_width();
    }
}

void TranscriptTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    place_line_number_area(line_number_area_width());
}

// A find bar that wraps onto a second row moves the view down; the frame's surfaces follow.
void TranscriptTextEdit::moveEvent(QMoveEvent *event)
{
    QPlainTextEdit::moveEvent(event);
    update_line_number_area_width();
}

void TranscriptTextEdit::wheelEvent(QWheelEvent *event)
{
    // A read-only plain text view zooms its font on Ctrl+wheel, past the workspace's zoom
    // control: the control then reads 100 % over text of any size, and its reset brings
    // back nothing. The text's size is the control's alone; the wheel only scrolls.
    if (event->modifiers() & Qt::ControlModifier) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

bool TranscriptTextEdit::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ContextMenu) {
        return QPlainTextEdit::viewportEvent(event);
    }
    const auto *request = static_cast<QContextMenuEvent *>(event);
    if (ShellOwner *owner = shell_owner_of(this)) {
        owner->show_file_view_context_popover(request->globalPos(), request->pos());
    }
    event->accept();
    return true;
}

void TranscriptTextEdit::paint_line_number_area(QPaintEvent *event)
{
    QPainter painter(line_number_area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The numbers keep to the rows of the text, so they are drawn in the view's own font,
    // zoomed with it; the strip's font is whatever the sheets gave it.
    painter.setFont(font());
    const bool light = property("appearanceMode").toString() == QLatin1String("light");
    const QColor background = light ? QColor(QStringLiteral("#eeeeee")) : QColor(35, 40, 49);
    const QRect area = event->rect();
    const int width = line_number_area->width();
    const int height = line_number_area->height();
    const double radius = std::min({calm_bottom_left_radius_, static_cast<double>(width), static_cast<double>(height)});
    // A square strip of the view's own colour, which the numbers may be drawn onto at once.
    const bool plain_strip = !calm_parent_paints_gutter_ && radius == 0.0;

    if (!calm_parent_paints_gutter_ && !plain_strip) {
        const double left = 0;
        const double top = 0;
        const double right = width - 0.5;
        const double bottom = height - 0.5;
        QPainterPath corner;
        corner.moveTo(left, top);
        corner.lineTo(right, top);
        corner.lineTo(right, bottom);
        corner.lineTo(left + radius, bottom);
        corner.quadTo(left, bottom, left, bottom - radius);
        corner.closeSubpath();
        painter.save();
        painter.setClipPath(corner);
        painter.fillRect(area, background);
        painter.restore();
    }
    if (document()->isEmpty()) {
        if (plain_strip) {
            painter.fillRect(area, background);
        }
        return;
    }

    QTextBlock block = firstVisibleBlock();
    int block_number = block.blockNumber();
    const int current = textCursor().blockNumber();
    // Truncation toward zero keeps a block scrolled partly above the view at the pixel
    // row the text itself is drawn from.
    int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());

    // A block's height is asked for only once its top is inside the strip: asking for the
    // one below the last visible block would lay out a line nobody sees, on every paint.
    std::vector<std::pair<int, int>> numbers;
    std::vector<QRect> markers;
    while (block.isValid() && top <= area.bottom()) {
        const int bottom = top + static_cast<int>(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= area.top()) {
            if (block_number == current) {
                markers.emplace_back(width - 3, top, 3, std::max(1, bottom - top));
            }
            numbers.emplace_back(block_number + 1, top);
        }
        block = block.next();
        top = bottom;
        ++block_number;
    }
    painter.setPen(light ? QColor(QStringLiteral("#666666")) : QColor(156, 166, 181));
    const bool drawn = plain_strip && line_number_area->paint_numbers_on_background(painter, area, background, numbers,
                                                                                    width - 7, markers);
    if (plain_strip && !drawn) {
        painter.fillRect(area, background);
    }
    for (const QRect &marker : markers) {
        painter.fillRect(marker, current_line_accent_);
    }
    if (!drawn) {
        line_number_area->paint_numbers(painter, numbers, width - 7);
    }
}

QString TranscriptTextEdit::stored_text_between(int start, int end) const
{
    QTextCursor range(document());
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    QString shown = exact_selected_text(range);
    if (!stored_text) {
        return shown;
    }
    const QString stored = stored_text();
    if (stored.size() != document()->characterCount() - 1 || start < 0 || end > stored.size()) {
        return shown;
    }
    // Position for position the view's text, where it shows what was stored.
    const QString part = stored.mid(start, end - start);
    for (int at = 0; at < part.size(); ++at) {
        if (part[at] != shown[at] && shown[at] != QChar(QChar::ReplacementCharacter)) {
            return shown;
        }
    }
    return part;
}

QMimeData *TranscriptTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *copied = new QMimeData;
    copied->setText(stored_text_between(cursor.selectionStart(), cursor.selectionEnd()));
    return copied;
}
