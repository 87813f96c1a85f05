#pragma once

// The plain-text editor of the import workspace and of the transcript review: a number
// gutter with a marker beside the cursor's line, and pastes that are timed from the
// insertion until every listener of textChanged has run. Very large pastes skip the
// per-edit signals and repaints, which would otherwise dominate the time.

#include "widgets/line_number_area.h"

#include <QColor>
#include <QPlainTextEdit>

#include <optional>

class LineNumberedPlainTextEdit : public QPlainTextEdit, public LineNumberAreaEditor {
    Q_OBJECT

public:
    // Pasted texts of at least this many code points take the large path.
    static constexpr size_t large_paste_code_points = 100000;

    explicit LineNumberedPlainTextEdit(QWidget *parent = nullptr);

    void set_line_number_colours(const QColor &background, const QColor &border, const QColor &text);
    // An invalid colour leaves the accent as it was.
    void set_current_line_accent(const QColor &colour);
    QColor current_line_accent() const { return current_line_accent_; }

    int line_number_area_width() const override;
    void update_line_number_area_width(int count = 0);
    void update_line_number_area(const QRect &rect, int dy);
    void update_current_line_marker();
    void paint_line_number_area(QPaintEvent *event) override;

    LineNumberArea *line_number_area = nullptr;

signals:
    void pasteCompleted(double seconds);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void insert_large_paste(const QMimeData *source, const QString &text);

    std::optional<QColor> line_number_background_;
    std::optional<QColor> line_number_border_;
    std::optional<QColor> line_number_text_;
    QColor current_line_accent_;
};
