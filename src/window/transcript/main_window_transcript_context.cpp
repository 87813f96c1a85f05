// The transcript's right-click panel (copy, copy the line, edit), the editing of the shown
// transcript, and the header's speakers popover.

#include "window/core/main_window.h"

#include "widgets/clickable_label.h"
#include "widgets/veldran_child_context_popover.h"
#include "window/transcript/transcript_area.h"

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

// Builds the transcript's right-click panel, shows it, runs its three actions, and opens or closes
// the list of speakers. A right-click stores the global position and the line under the pointer in
// the transcript area; a timer then hands over to the deferred show, which waits for the button's
// release, sets what is enabled and places the panel inside the central widget. Each action hides
// the panel before it copies or starts editing. The panel must be built before an action runs,
// because the actions use its pointer untested, while the deferred show returns when it is null.
void Main::configure_file_view_context_popover()
{
    auto *popover = new VeldranChildContextPopover(centralwidget);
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
    transcript_page().file_view_context_copy = entry(QStringLiteral("Copy"));
    transcript_page().file_view_context_copy_line = entry(QStringLiteral("Copy Line"));
    transcript_page().file_view_context_edit = entry(QStringLiteral("Edit Transcript\u2026"));
    auto *separator = new QFrame(popover);
    separator->setObjectName(QStringLiteral("fileViewContextSeparator"));
    separator->setFixedHeight(1);
    separator->setFrameShape(QFrame::HLine);
    // The three buttons are already in the layout at 0, 1 and 2, so inserting at 2 puts the rule
    // between Copy Line and Edit and pushes Edit to 3.
    layout->insertWidget(2, separator);
    transcript_page().file_view_context_separator = separator;
    transcript_page().file_view_context_popover = popover;
    connect(transcript_page().file_view_context_copy, &QPushButton::clicked, this,
            &Main::copy_file_view_selection_from_popover);
    connect(transcript_page().file_view_context_copy_line, &QPushButton::clicked, this,
            &Main::copy_file_view_line_from_popover);
    connect(transcript_page().file_view_context_edit, &QPushButton::clicked, this,
            &Main::edit_file_view_transcript_from_popover);
    _transcript_area->context_line_text().reset();
}

void Main::show_file_view_context_popover(const QPoint &global_position, const QPoint &viewport_position)
{
    // Both values are stored because the panel opens later, when the click's own event is gone. A
    // second right-click before that overwrites them, so the panel follows the latest click.
    _transcript_area->pending_context_position() = global_position;
    _transcript_area->context_line_text() = file_view_line_at(viewport_position);
    QTimer::singleShot(0, this, &Main::_show_file_view_context_popover_after_release);
}

void Main::_show_file_view_context_popover_after_release()
{
    if (transcript_page().file_view_context_popover.isNull()) {
        return;
    }
    // While the right button is held, the method reschedules itself every 10 ms instead of
    // looping, so the event loop keeps running and the panel opens only after the release.
    if (QApplication::mouseButtons() & Qt::RightButton) {
        QTimer::singleShot(10, this, &Main::_show_file_view_context_popover_after_release);
        return;
    }
    transcript_page().file_view_context_copy->setEnabled(file_view_text->textCursor().hasSelection());
    // No stored line means the click missed the text, and an empty one means a blank line; both
    // disable the entry. The edit entry below also follows the header's edit button, so the two
    // ways into editing are open or closed together.
    transcript_page().file_view_context_copy_line->setEnabled(_transcript_area->context_line_text() &&
                                                              !_transcript_area->context_line_text()->isEmpty());
    transcript_page().file_view_context_edit->setEnabled(
        _transcript_area->active_file_name() && !_transcript_area->active_file_name()->isEmpty() &&
        btn_edit_file_view_transcript != nullptr && btn_edit_file_view_transcript->isEnabled());
    if (const std::optional<PopupSurfaceColours> colours = popup_surface_colours()) {
        transcript_page().file_view_context_popover->setStyleSheet(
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
    // The size has to be settled before the clamping below, which uses the panel's width and
    // height.
    transcript_page().file_view_context_popover->adjustSize();
    const QPoint point = centralwidget->mapFromGlobal(_transcript_area->pending_context_position());
    const QRect area = centralwidget->rect();
    // QRect::right() is the last pixel inside, hence the + 1. In an area 1000 wide right() is 999,
    // so a panel 164 wide may start at 999 - 164 + 1 = 836 at most, and a click at 950 opens it
    // there.
    const int x =
        std::min(std::max(point.x(), 0), area.right() - transcript_page().file_view_context_popover->width() + 1);
    const int y =
        std::min(std::max(point.y(), 0), area.bottom() - transcript_page().file_view_context_popover->height() + 1);
    transcript_page().file_view_context_popover->move(x, y);
    transcript_page().file_view_context_popover->show();
    transcript_page().file_view_context_popover->raise();
    transcript_page().file_view_context_popover->setFocus(Qt::PopupFocusReason);
}

std::optional<QString> Main::file_view_line_at(const QPoint &position) const
{
    if (file_view_text.isNull() || file_view_text->document()->isEmpty()) {
        return std::nullopt;
    }
    const QTextBlock block = file_view_text->cursorForPosition(position).block();
    if (!block.isValid()) {
        return std::nullopt;
    }
    // The block's geometry is in document coordinates; adding the content offset brings it into
    // the viewport coordinates of `position`, so the comparison holds when the text is scrolled.
    const QRectF rectangle =
        file_view_text->block_bounding_geometry(block).translated(file_view_text->content_offset());
    // Edges count as inside; the space below the last line snaps to it but is no line.
    const QPointF point(position);
    if (point.x() < rectangle.left() || point.x() > rectangle.right() || point.y() < rectangle.top() ||
        point.y() > rectangle.bottom()) {
        return std::nullopt;
    }
    // A line here is a whole text block: one that wraps over several rows is returned in full,
    // whichever row was clicked.
    return block.text();
}

void Main::copy_file_view_selection_from_popover()
{
    transcript_page().file_view_context_popover->hide();
    file_view_text->copy();
}

void Main::copy_file_view_line_from_popover()
{
    transcript_page().file_view_context_popover->hide();
    copy_file_view_line(_transcript_area->context_line_text());
}

void Main::copy_file_view_line(const std::optional<QString> &line_text)
{
    // Without a line, or with an empty one, the clipboard keeps its content and no toast appears.
    if (!line_text || line_text->isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(*line_text);
    show_toast(QStringLiteral("Line copied."));
}

void Main::edit_file_view_transcript_from_popover()
{
    transcript_page().file_view_context_popover->hide();
    edit_current_file_view_transcript();
}

bool Main::edit_current_file_view_transcript()
{
    if (!_transcript_area->active_file_name() || _transcript_area->active_file_name()->isEmpty()) {
        display_info_box(QStringLiteral("Open a transcript first."));
        return false;
    }
    const QString name = *_transcript_area->active_file_name();
    // The text can stay on show after its file has left the corpus list, so the name is looked up
    // again before editing starts.
    if (listview_files_conc->findItems(name, Qt::MatchExactly).isEmpty()) {
        display_info_box(QStringLiteral("The displayed text file is no longer available in the corpus."));
        return false;
    }
    return review_and_apply_corpus_file(name);
}

void Main::toggle_file_view_speakers()
{
    QWidget *popover = file_view_speakers_popover;
    if (popover == nullptr || transcript_page().btn_file_view_speakers.isNull()) {
        return;
    }
    if (popover->isVisible()) {
        popover->hide();
        btn_file_view_speakers_arrow->setArrowType(Qt::RightArrow);
        return;
    }
    const int count = list_FileView_participants->count();
    if (count == 0) {
        return;
    }
    const QFontMetrics metrics = list_FileView_participants->fontMetrics();
    // A row is at least 22 high: a font height of 14 gives 20 and is raised to 22, one of 20 gives
    // 26. At most eight rows set the height; further names are reached by scrolling.
    const int row_height = std::max(22, metrics.height() + 6);
    const int rows = std::min(8, count);
    int content_width = 0;
    for (int row = 0; row < count; ++row) {
        content_width =
            std::max(content_width, metrics.horizontalAdvance(list_FileView_participants->item(row)->text()));
    }
    const int width = std::min(480, std::max(280, content_width + 44));
    // Three rows of 22 give 66 + 18 = 84. The list itself gets 66 + 2 = 68, and the other 16 are
    // the popover layout's margins of 8 above and below.
    const int height = rows * row_height + 18;
    list_FileView_participants->setFixedHeight(rows * row_height + 2);
    popover->resize(width, height);
    QPoint anchor = transcript_page().btn_file_view_speakers->mapToGlobal(
        QPoint(0, transcript_page().btn_file_view_speakers->height() + 4));
    const QRect available = transcript_page().btn_file_view_speakers->screen()->availableGeometry();
    // If the popover would pass the bottom of the button's screen, it opens above the button with
    // the same gap of 4.
    if (anchor.y() + height > available.bottom()) {
        anchor.setY(transcript_page().btn_file_view_speakers->mapToGlobal(QPoint(0, 0)).y() - height - 4);
    }
    anchor.setX(std::min(std::max(anchor.x(), available.left()), available.right() - width));
    popover->move(anchor);
    popover->show();
    popover->raise();
    btn_file_view_speakers_arrow->setArrowType(Qt::DownArrow);
}
