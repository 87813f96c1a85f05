// The transcript view's title, find count and zoom (in steps of its first font size), and
// the Go to Line button that is offered while the view has text.

#include "window/transcript/transcript_area.h"

#include "widgets/line_number_area.h"
#include "widgets/transcript_text_edit.h"

#include "window/common/transcript_title.h"
#include "window/core/main_window_form.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

// Keeps the transcript view's small controls in step with its state, reaching the widgets through
// `_host` and `_page`. A zoom step enters at adjust_zoom(), which clamps it and sets the font;
// set_zoom() in between stores the percentage and updates the buttons. The percentage applies to
// the font size found on the first step, so repeated steps don't compound.
void TranscriptArea::show_title(const QString &file_name)
{
    QLabel *title = _host->transcript_form().label_FileName;
    title->setText(veldran::window::transcript_title_markup(file_name));
    title->setToolTip(file_name);
}

void TranscriptArea::update_find_count()
{
    const int total = _file_view_find_matches.size();
    // The index counts from zero and the display from one: index 0 of 3 matches reads "1 / 3", and
    // no matches read "0 / 0".
    const int current = total > 0 ? _file_view_find_index + 1 : 0;
    _page.file_view_find_count->setText(
        QStringLiteral("%1 / %2").arg(QString::number(current), QString::number(total)));
}

void TranscriptArea::sync_go_to_line()
{
    _host->go_to_line_button()->setEnabled(!_host->transcript_editor()->document()->isEmpty());
}

void TranscriptArea::adjust_zoom(int step)
{
    TranscriptTextEdit *file_view_text = _host->transcript_editor();
    QFont font = file_view_text->font();
    if (!_file_view_zoom_base_size) {
        double base = font.pointSizeF();
        // A font sized in pixels reports a negative point size.
        if (base <= 0) {
            base = QApplication::font().pointSizeF();
        }
        _file_view_zoom_base_size = base > 0 ? base : 13.0;
    }
    set_zoom(std::max(50, std::min(200, _file_view_zoom_percent + step)));
    // Reads the percentage set_zoom() has just stored: a base of 12 points at 110 gives 13.2.
    font.setPointSizeF(*_file_view_zoom_base_size * _file_view_zoom_percent / 100.0);
    file_view_text->setFont(font);
    file_view_text->update_line_number_area_width();
    file_view_text->line_number_area->update();
}

void TranscriptArea::set_zoom(int percent)
{
    _file_view_zoom_percent = percent;
    _host->zoom_reset_button()->setText(QString::number(percent) + QStringLiteral("%"));
    _host->zoom_out_button()->setEnabled(percent > 50);
    _host->zoom_in_button()->setEnabled(percent < 200);
}

void TranscriptArea::reset_zoom()
{
    const int delta = 100 - _file_view_zoom_percent;
    if (delta != 0) {
        adjust_zoom(delta);
    }
}
