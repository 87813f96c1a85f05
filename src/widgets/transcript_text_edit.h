#pragma once

// The read-only transcript view of the Transcript workspace: a numbered gutter with the
// current-line marker, an optionally rounded bottom-left corner, and a context menu that
// the window's transcript actions popover replaces. Inside the transcript workspace frame
// the frame paints the gutter's background and the view only the numbers and marker.

#include "widgets/line_number_area.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <functional>

class TranscriptTextEdit : public QPlainTextEdit, public LineNumberAreaEditor {
    Q_OBJECT

public:
    // The least editor top the view reports to its frame: where a one-row find bar ends.
    // Placed lower in the frame, the view reports its own top.
    static constexpr int editor_top = 49;

    explicit TranscriptTextEdit(QWidget *parent = nullptr);

    void set_current_line_accent(const QColor &colour);
    void set_calm_bottom_left_radius(double radius);
    void set_calm_parent_paints_gutter(bool enabled);
    void update_current_line_marker();
    // setPlainText, laid out once at the width the new text leaves the view (see the
    // definition).
    void set_transcript_text(const QString &text);

    // The text as stored, where the view shows a replacement character for each character
    // the toolkit would start a new line at (a carriage return inside a line): copies take
    // the stored characters. Unset, or giving another text, copies take the shown ones.
    std::function<QString()> stored_text;
    // The stored text between two positions of the view's document.
    QString stored_text_between(int start, int end) const;

    int line_number_area_width() const override;
    void update_line_number_area_width(int count = 0);
    void update_line_number_area(const QRect &rect, int dy);
    void paint_line_number_area(QPaintEvent *event) override;

    // A line's place in viewport coordinates is its block geometry moved by the offset.
    QRectF block_bounding_geometry(const QTextBlock &block) const { return blockBoundingGeometry(block); }
    QPointF content_offset() const { return contentOffset(); }

    QColor current_line_accent() const { return current_line_accent_; }
    double calm_bottom_left_radius() const { return calm_bottom_left_radius_; }
    bool calm_parent_paints_gutter() const { return calm_parent_paints_gutter_; }

    LineNumberArea *line_number_area = nullptr;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    int line_number_area_width_for(int block_count) const;
    void apply_line_number_area_width(int width);
    void place_line_number_area(int width);

    double calm_bottom_left_radius_ = 0.0;
    bool calm_parent_paints_gutter_ = false;
    QColor current_line_accent_;
};
