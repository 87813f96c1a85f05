// The transcript's right-click panel (copy, copy the line, edit), the editing of the shown
// transcript, and the header's speakers popover.

#include "window/transcript/transcript_area.h"

#include "widgets/clickable_label.h"
#include "widgets/transcript_text_edit.h"
#include "widgets/veldran_child_context_popover.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the right-click panel once and wires its buttons to the handlers below. A right click
// goes through request_context_panel, which stores the click position and the line's text, then
// show_context_panel_after_release, which sets the button states, styles, places and shows the
// panel. The stored text, not the mouse position at button time, is what Copy Line uses.
// configure_context_panel has to run first, since the later steps use the popover and buttons it
// keeps in _page. The speakers popover is separate: its toggle sizes it from the participants list
// and places it beside its button.
void TranscriptArea::configure_context_panel()
{
    QWidget *window = _context.context_window();
    auto *popover = new VeldranChildContextPopover(_host->transcript_form().centralwidget);
    popover->setObjectName(QStringLiteral("fileViewContextPopover"));
    popover->setFixedWidth(164);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(1);
    const auto entry = [popover, layout](const QString &text) {
        auto *button = new QPushButton(text, popover);
        button->setFixedHeight(30);
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
        return button;
    };
    _page.file_view_context_copy = entry(QStringLiteral("Copy"));
    _page.file_view_context_copy_line = entry(QStringLiteral("Copy Line"));
    _page.file_view_context_edit = entry(QStringLiteral("Edit Transcript\u2026"));
    auto *separator = new QFrame(popover);
    separator->setObjectName(QStringLiteral("fileViewContextSeparator"));
    separator->setFixedHeight(1);
    separator->setFrameShape(QFrame::HLine);
    // The three buttons already sit at indexes 0, 1 and 2, so inserting at 2 puts the rule between
    // Copy Line and the edit entry, which moves to 3.
    layout->insertWidget(2, separator);
    _page.file_view_context_separator = separator;
    _page.file_view_context_popover = popover;
    QObject::connect(_page.file_view_context_copy, &QPushButton::clicked, window,
                     [this] { copy_selection_from_context_panel(); });
    QObject::connect(_page.file_view_context_copy_line, &QPushButton::clicked, window,
                     [this] { copy_line_from_context_panel(); });
    QObject::connect(_page.file_view_context_edit, &QPushButton::clicked, window,
                     [this] { edit_from_context_panel(); });
    _file_view_context_line_text.reset();
}

// Resolves the line at once, while viewport_position still matches what is on screen; scrolling
// before the panel appears can't change which line is copied. A second request before then
// overwrites both stored values. Showing waits for the event loop, so the current mouse event
// finishes first.
void TranscriptArea::request_context_panel(const QPoint &global_position, const QPoint &viewport_position)
{
    _pending_file_view_context_position = global_position;
    _file_view_context_line_text = line_at(viewport_position);
    QTimer::singleShot(0, _context.context_window(), [this] { show_context_panel_after_release(); });
}

void TranscriptArea::show_context_panel_after_release()
{
    // This runs from a timer, so the popover may have been destroyed since the request.
    if (_page.file_view_context_popover.isNull()) {
        return;
    }
    // While the right button is held, the check repeats every 10 ms through the event loop instead
    // of blocking, so the release doesn't land on a panel that has just opened under the cursor.
    if (QApplication::mouseButtons() & Qt::RightButton) {
        QTimer::singleShot(10, _context.context_window(), [this] { show_context_panel_after_release(); });
        return;
    }
    Ui_MainWindow &form = _host->transcript_form();
    _page.file_view_context_copy->setEnabled(_host->transcript_editor()->textCursor().hasSelection());
    // An absent line (click outside the text) and an empty one both disable the button.
    _page.file_view_context_copy_line->setEnabled(_file_view_context_line_text &&
                                                  !_file_view_context_line_text->isEmpty());
    _page.file_view_context_edit->setEnabled(_active_file_view_name && !_active_file_view_name->isEmpty() &&
                                             _host->edit_transcript_button_enabled());
    // Without colours the panel keeps whatever style sheet it had before.
    if (const std::optional<PopupSurfaceColours> colours = _host->popup_colours()) {
        _page.file_view_context_popover->setStyleSheet(
            QStringLiteral(
                "QFrame#fileViewContextPopover { background: %1; border: 1px solid %4; border-radius: 9px; }"
                "QFrame#fileViewContextPopover QPushButton { background: transparent; border: none; border-radius: "
                "5px; color: %2; text-align: left; padding: 5px 10px; font-size: 12px; font-weight: 400; }"
                "QFrame#fileViewContextPopover QPushButton:hover { background: %5; color: %6; }"
                "QFrame#fileViewContextPopover QPushButton:disabled { color: %3; }"
                "QFrame#fileViewContextSeparator { background: %4; border: none; }")
                .arg(colours->card.name(), colours->ink.name(), colours->muted.name(), colours->border.name(),
                     colours->selection.name(), colours->selected_text.name()));
    }
    // The size must be settled before the clamping below, which reads the panel's width and
    // height.
    _page.file_view_context_popover->adjustSize();
    const QPoint point = form.centralwidget->mapFromGlobal(_pending_file_view_context_position);
    const QRect area = form.centralwidget->rect();
    // QRect::right() is left + width - 1, hence the + 1: in an 800 wide widget, right() is 799 and
    // a 164 wide panel goes no further than x = 636, covering 636 to 799.
    const int x = std::min(std::max(point.x(), 0), area.right() - _page.file_view_context_popover->width() + 1);
    const int y = std::min(std::max(point.y(), 0), area.bottom() - _page.file_view_context_popover->height() + 1);
    _page.file_view_context_popover->move(x, y);
    _page.file_view_context_popover->show();
    _page.file_view_context_popover->raise();
    _page.file_view_context_popover->setFocus(Qt::PopupFocusReason);
}

// A line here is a whole text block, so a paragraph wrapped over several rows is returned entire.
// An empty block gives an empty string, whereas a position outside the text gives nullopt.
std::optional<QString> TranscriptArea::line_at(const QPoint &position) const
{
    const QPointer<TranscriptTextEdit> file_view_text = _host->transcript_editor();
    if (file_view_text.isNull() || file_view_text->document()->isEmpty()) {
        return std::nullopt;
    }
    const QTextBlock block = file_view_text->cursorForPosition(position).block();
    if (!block.isValid()) {
        return std::nullopt;
    }
    // Block geometry is in document coordinates; the content offset moves it into the viewport
    // coordinates of position, so the test holds when scrolled.
    const QRectF rectangle =
        file_view_text->block_bounding_geometry(block).translated(file_view_text->content_offset());
    // Edges count as inside; the space below the last line snaps to it but is no line.
    const QPointF point(position);
    if (point.x() < rectangle.left() || point.x() > rectangle.right() || point.y() < rectangle.top() ||
        point.y() > rectangle.bottom()) {
        return std::nullopt;
    }
    // A block's length counts its trailing separator, which the - 1 leaves out: a block at 10 with
    // length 6 yields positions 10 to 15, five characters.
    return file_view_text->stored_text_between(block.position(), block.position() + block.length() - 1);
}

void TranscriptArea::copy_selection_from_context_panel()
{
    _page.file_view_context_popover->hide();
    _host->transcript_editor()->copy();
}

void TranscriptArea::copy_line_from_context_panel()
{
    _page.file_view_context_popover->hide();
    copy_line(_file_view_context_line_text);
}

// The toast appears only when something was put on the clipboard; a missing or empty line leaves
// the clipboard as it was.
void TranscriptArea::copy_line(const std::optional<QString> &line_text)
{
    if (!line_text || line_text->isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(*line_text);
    _context.show_toast(QStringLiteral("Line copied."));
}

void TranscriptArea::edit_from_context_panel()
{
    _page.file_view_context_popover->hide();
    edit_shown_transcript();
}

// Returns false after telling the user why when no transcript is shown or its name has left the
// corpus list; otherwise the result is that of review_and_apply_text.
bool TranscriptArea::edit_shown_transcript()
{
    if (!_active_file_view_name || _active_file_view_name->isEmpty()) {
        _host->show_info(QStringLiteral("Open a transcript first."));
        return false;
    }
    // A local copy, so the name stays the same for the whole call even if the active name changes
    // meanwhile.
    const QString name = *_active_file_view_name;
    if (_host->transcript_form().listview_files_conc->findItems(name, Qt::MatchExactly).isEmpty()) {
        _host->show_info(QStringLiteral("The displayed text file is no longer available in the corpus."));
        return false;
    }
    return _host->review_and_apply_text(name);
}

void TranscriptArea::toggle_speakers_popover()
{
    QWidget *popover = _host->speakers_popover();
    if (popover == nullptr || _page.btn_file_view_speakers.isNull()) {
        return;
    }
    QToolButton *arrow = _host->speakers_arrow();
    if (popover->isVisible()) {
        popover->hide();
        arrow->setArrowType(Qt::RightArrow);
        return;
    }
    QListWidget *list_FileView_participants = _host->transcript_form().list_FileView_participants;
    const int count = list_FileView_participants->count();
    // With no participants the popover stays closed and the arrow unchanged.
    if (count == 0) {
        return;
    }
    const QFontMetrics metrics = list_FileView_participants->fontMetrics();
    const int row_height = std::max(22, metrics.height() + 6);
    // At most eight rows are shown. With 12 participants and a 15 pixel font, rows are 22 high,
    // the list 178 and the popover 194.
    const int rows = std::min(8, count);
    int content_width = 0;
    // Measures every name, not just the first eight, so scrolling doesn't bring up one wider than
    // the width allowed for.
    for (int row = 0; row < count; ++row) {
        content_width =
            std::max(content_width, metrics.horizontalAdvance(list_FileView_participants->item(row)->text()));
    }
    // Kept between 280 and 480: a widest name of 200 gives 244, raised to 280.
    const int width = std::min(480, std::max(280, content_width + 44));
    const int height = rows * row_height + 18;
    list_FileView_participants->setFixedHeight(rows * row_height + 2);
    popover->resize(width, height);
    QPoint anchor = _page.btn_file_view_speakers->mapToGlobal(QPoint(0, _page.btn_file_view_speakers->height() + 4));
    const QRect available = _page.btn_file_view_speakers->screen()->availableGeometry();
    // If the popover would pass the bottom of the screen's available area, it goes above the
    // button with the same 4 pixel gap.
    if (anchor.y() + height > available.bottom()) {
        anchor.setY(_page.btn_file_view_speakers->mapToGlobal(QPoint(0, 0)).y() - height - 4);
    }
    anchor.setX(std::min(std::max(anchor.x(), available.left()), available.right() - width));
    popover->move(anchor);
    popover->show();
    popover->raise();
    arrow->setArrowType(Qt::DownArrow);
}
