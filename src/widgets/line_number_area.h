#pragma once

// The line-number gutter that sits in an editor's left viewport margin. It owns no state
// beyond its editor: the editor decides how wide it is and paints it, so editors with
// different number rules can share it.

#include <QRect>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPlainTextEdit;

// What a gutter asks of the editor that carries it.
class LineNumberAreaEditor {
public:
    virtual ~LineNumberAreaEditor() = default;
    virtual int line_number_area_width() const = 0;
    virtual void paint_line_number_area(QPaintEvent *event) = 0;
};

class LineNumberArea : public QWidget {
    Q_OBJECT

public:
    // The gutter is a child of the editor itself, not of its viewport, so it stays put
    // while the text scrolls.
    template <typename Editor>
    explicit LineNumberArea(Editor *editor) : LineNumberArea(static_cast<QPlainTextEdit *>(editor), editor)
    {
    }

    // The digits a gutter reserves for `block_count` lines: at least two, and an empty
    // document counts as one line.
    static int reserved_digits(int block_count);

    // Follows an editor's updateRequest: scrolls the numbers with the text, or repaints the
    // strip beside the repainted text. True when the request covered the whole viewport,
    // after which the editor renews the gutter's width.
    bool follow_update_request(const QRect &rect, int dy, const QRect &viewport_rect);

    // Draws each (number, top) right-aligned in the strip from x 0 to `width` with the
    // painter's font and pen, each row starting at its top as drawText would place it.
    static void draw_numbers(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width);
    // The same for this gutter's own paint, keeping what its font's digits need from one
    // paint to the next.
    void paint_numbers(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width);
    // Fills `area` with the opaque `background` and draws the numbers on it as
    // paint_numbers would, on the same pixels, from digit pictures kept between paints.
    // `painted_after` are the rectangles the caller paints over the strip next (border,
    // marker): no digit may reach into them. False, with nothing painted, when the strip
    // cannot be drawn that way; the caller then paints it as before.
    bool paint_numbers_on_background(QPainter &painter, const QRect &area, const QColor &background,
                                     const std::vector<std::pair<int, int>> &numbers, int width,
                                     const std::vector<QRect> &painted_after);

    ~LineNumberArea() override;

    LineNumberAreaEditor *editor() const { return editor_; }
    QSize sizeHint() const override;

    // What one font's digits need to be drawn, and their pictures on one background
    // (defined with the drawing).
    struct Digits;
    struct DigitPictures;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineNumberArea(QPlainTextEdit *parent, LineNumberAreaEditor *editor);
    static void draw_numbers(QPainter &painter, const std::vector<std::pair<int, int>> &numbers, int width,
                             std::unique_ptr<Digits> &kept);

    LineNumberAreaEditor *editor_;
    std::unique_ptr<Digits> digits_;
    std::unique_ptr<DigitPictures> pictures_;
};
