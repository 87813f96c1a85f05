/*
 * Draws a plain-text editor whose left margin holds line numbers, a border and a marker beside the
 * cursor's line. The editor computes the gutter's width and paints its contents, while the
 * LineNumberArea child supplies the surface and the digit drawing. Changes in block count,
 * scrolling, cursor, font and palette all end in a new width, a gutter repaint or both. Large
 * pastes run with signals and repaints off, so that path afterwards does by hand what the signal
 * connections would have done.
 */
#include "widgets/line_numbered_plain_text_edit.h"

#include "base/code_point_text.h"
#include "base/python_number.h"
#include "base/veldran_brand.h"
#include "widgets/exact_plain_text.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>

namespace {

// Ties go to the even neighbour: 16.5 gives 16 and 17.5 gives 18.
int rounded_half_even(double value) { return static_cast<int>(veldran::py::round_half_even(value)); }

// Turns repaints back on however the insertion ends, so a failed paste never leaves a
// frozen editor behind.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget *widget) : widget_(widget) { widget_->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { widget_->setUpdatesEnabled(true); }
    UpdatesSuspended(const UpdatesSuspended &) = delete;
    UpdatesSuspended &operator=(const UpdatesSuspended &) = delete;

private:
    QWidget *widget_;
};

}  // namespace

LineNumberedPlainTextEdit::LineNumberedPlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent), current_line_accent_(QString::fromLatin1(VELDRAN_ACCENT_COLOR))
{
    // The gutter must exist before the width update below, which resizes it.
    line_number_area = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this](int count) { update_line_number_area_width(count); });
    connect(this, &QPlainTextEdit::updateRequest, this, &LineNumberedPlainTextEdit::update_line_number_area);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &LineNumberedPlainTextEdit::update_current_line_marker);
    update_line_number_area_width();
}

void LineNumberedPlainTextEdit::set_line_number_colours(const QColor &background, const QColor &border,
                                                        const QColor &text)
{
    line_number_background_ = background;
    line_number_border_ = border;
    line_number_text_ = text;
    line_number_area->update();
}

void LineNumberedPlainTextEdit::set_current_line_accent(const QColor &colour)
{
    // An invalid colour is ignored, so the previous accent stays in force.
    if (!colour.isValid()) {
        return;
    }
    current_line_accent_ = colour;
    line_number_area->update();
}

int LineNumberedPlainTextEdit::line_number_area_width() const
{
    const int digits = LineNumberArea::reserved_digits(document()->blockCount());
    // With a digit 7 pixels wide, 1000 lines need 16 + 4 * 7 = 44 pixels; two digits would need
    // only 30, so the floor of 42 applies.
    return std::max(42, 16 + digits * fontMetrics().horizontalAdvance(QLatin1Char('9')));
}

void LineNumberedPlainTextEdit::update_line_number_area_width(int)
{
    const int width = line_number_area_width();
    line_number_area->setFixedWidth(width);
    // Every full repaint of the text lands here; an unchanged margin needs no new layout.
    if (viewportMargins().left() != width) {
        // The top margin stays 0 so that viewport and gutter share the same y origin; the paint
        // code uses viewport y positions in the gutter unchanged.
        setViewportMargins(width, 0, 0, 0);
    }
}

void LineNumberedPlainTextEdit::update_line_number_area(const QRect &rect, int dy)
{
    if (line_number_area->follow_update_request(rect, dy, viewport()->rect())) {
        update_line_number_area_width();
    }
}

void LineNumberedPlainTextEdit::update_current_line_marker() { line_number_area->update(); }

void LineNumberedPlainTextEdit::paint_line_number_area(QPaintEvent *event)
{
    QPainter painter(line_number_area);
    const QRect area = event->rect();
    const int width = line_number_area->width();
    const QPalette colours = palette();
    const QColor background = line_number_background_.value_or(colours.color(QPalette::Window));
    const QColor border = line_number_border_.value_or(colours.color(QPalette::Mid));
    // The one-pixel border as a filled column: the pixels an aliased line gives, without
    // stroking it on every paint.
    const QRect border_column(width - 1, area.top(), 1, area.height());

    QTextBlock block = firstVisibleBlock();
    int block_number = block.blockNumber();
    const int current_block_number = textCursor().blockNumber();
    // contentOffset turns document coordinates into viewport ones, so this top is negative when
    // the first visible block is partly scrolled off.
    int top = rounded_half_even(blockBoundingGeometry(block).translated(contentOffset()).top());
    constexpr int marker_width = 3;

    // A block's height is asked for only once its top is inside the strip: asking for the
    // one below the last visible block would lay out a line nobody sees, on every paint.
    std::vector<std::pair<int, int>> numbers;
    std::optional<QRect> marker;
    while (block.isValid() && top <= area.bottom()) {
        // Each height is rounded before it is added, so tops stay whole pixels and each row starts
        // exactly where the previous one ended.
        const int bottom = top + rounded_half_even(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= area.top()) {
            if (block_number == current_block_number) {
                const int marker_height = std::max(1, rounded_half_even(block.layout()->boundingRect().height()));
                // The marker spans every wrapped row of the block and covers the border column: in
                // a 42-pixel gutter it fills x 39 to 41, while the numbers end at 36.
                marker = QRect(width - marker_width, top, marker_width, marker_height);
            }
            numbers.emplace_back(block_number + 1, top);
        }
        block = block.next();
        top = bottom;
        // Hidden blocks advance the count too, so the lines after them keep their true document
        // numbers.
        ++block_number;
    }

    painter.setPen(line_number_text_.value_or(colours.color(QPalette::Disabled, QPalette::Text)));
    std::vector<QRect> painted_after{border_column};
    if (marker) {
        painted_after.push_back(*marker);
    }
    // The fast path lays background and digits in one go, so border and marker must follow it.
    // When it returns false it has painted nothing, and the same layers are built up separately
    // with the numbers last.
    const bool drawn =
        line_number_area->paint_numbers_on_background(painter, area, background, numbers, width - 6, painted_after);
    if (!drawn) {
        painter.fillRect(area, background);
    }
    painter.fillRect(border_column, border);
    if (marker) {
        painter.fillRect(*marker, current_line_accent_);
    }
    if (!drawn) {
        line_number_area->paint_numbers(painter, numbers, width - 6);
    }
}

void LineNumberedPlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    QElapsedTimer clock;
    clock.start();
    const bool has_text = source->hasText();
    const QString pasted_text = has_text ? source->text() : QString();
    const bool large_paste = has_text && veldran::code_point_length(pasted_text) >= large_paste_code_points;

    if (large_paste) {
        insert_large_paste(source, pasted_text);
    } else {
        QPlainTextEdit::insertFromMimeData(source);
    }
    // Sent after either path, in seconds: 2,500,000 ns is reported as 0.0025. The time includes
    // fetching the text from the clipboard data.
    emit pasteCompleted(std::max(0.0, static_cast<double>(clock.nsecsElapsed()) / 1e9));
}

void LineNumberedPlainTextEdit::insert_large_paste(const QMimeData *source, const QString &text)
{
    {
        // Both guards live only in this inner block. Signals must be unblocked again before the
        // emits below, or those would be dropped as well.
        const UpdatesSuspended suspended(this);
        const QSignalBlocker blocker(this);
        if (document()->isEmpty()) {
            // setPlainText replaces the whole document and resets the undo history, so it is used
            // only when there is no text to lose; otherwise the base class inserts at the cursor.
            setPlainText(text);
        } else {
            QPlainTextEdit::insertFromMimeData(source);
        }
    }
    // blockCountChanged and cursorPositionChanged were blocked, so their slots never ran for this
    // insertion.
    update_line_number_area_width();
    update_current_line_marker();
    viewport()->update();
    // The blocked insertion swallowed the availability signals; listeners such as an Undo
    // button would otherwise keep the state from before the paste.
    emit undoAvailable(document()->isUndoAvailable());
    emit redoAvailable(document()->isRedoAvailable());
    // Sent last, so listeners find the gutter width and undo state already up to date.
    emit textChanged();
}

void LineNumberedPlainTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    if (line_number_area) {
        const QRect contents = contentsRect();
        // The viewport margin only reserves space; the gutter is placed over it here, inside the
        // frame, and this is where it gets its height.
        line_number_area->setGeometry(
            QRect(contents.left(), contents.top(), line_number_area_width(), contents.height()));
    }
}

void LineNumberedPlainTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // A new font changes the digit width and so the margin; a new palette changes the colours used
    // wherever no explicit one was set.
    if (line_number_area && (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)) {
        update_line_number_area_width();
        line_number_area->update();
    }
}

// Qt calls this for copy, cut and drag, so all three take their data from
// exact_selection_mime_data.
QMimeData *LineNumberedPlainTextEdit::createMimeDataFromSelection() const
{
    return exact_selection_mime_data(textCursor());
}
