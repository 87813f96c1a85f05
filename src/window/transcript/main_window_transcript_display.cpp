// The Transcript page's construction: the editor that replaces the form's rich-text view,
// its find bar and shortcuts, and the workspace frame with the document card and the
// inspector. Colours come from the workspace theme through the object names set here.

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/named_lookup.h"
#include "window/core/part_slot.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_part.h"

#include "widgets/calm_flow_layout.h"
#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/clickable_label.h"
#include "widgets/flip_action_button.h"
#include "widgets/see_through_indicator_style.h"
#include "widgets/text_fitting_size.h"
#include "widgets/transcript_text_edit.h"
#include "widgets/wrapping_bar_layout.h"
#include "window/transcript/transcript_area.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Fits the speakers' chip area to its inspector whenever the inspector is shown or resized:
// a text may be loaded while the inspector is hidden or of another height.
class ChipAreaFitter : public QObject {
public:
    // The parent owns the filter, but the constructor installs nothing: the caller has to pass the
    // object to installEventFilter itself.
    ChipAreaFitter(QObject *parent, std::function<void()> fit) : QObject(parent), fit_(std::move(fit)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An event filter runs before the watched object handles the event, so the fitting is done
        // ahead of the widget's own show or resize handling.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
            fit_();
        }
        // The base class returns false, so the event still reaches the watched widget; returning
        // true here would swallow its show and resize events.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> fit_;
};

}  // namespace

namespace {

QToolButton *find_arrow(QWidget *parent, const QString &name, Qt::ArrowType arrow)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setFixedSize(26, 26);
    // Without a focus policy, a click on the arrow leaves the keyboard where it was, for instance
    // in the find field, and typing can go on between two steps.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton *zoom_button(QWidget *parent, const QString &name, const QString &text, const QString &tip, int width)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    veldran::widgets::keep_text_fitting_size(button, QSize(width, -1));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Takes `widget` out of whichever layout under `root` holds it.
void take_out_of_layouts(QLayout *root, QWidget *widget)
{
    if (root == nullptr || widget == nullptr) {
        return;
    }
    // removeWidget looks only at the layout's direct items, so nested layouts need the recursion
    // below. The widget keeps its parent; only its place in the layout goes.
    root->removeWidget(widget);
    for (int i = 0; i < root->count(); ++i) {
        // An item that holds a widget or a spacer has no layout and passes null, which the check
        // at the top turns into a plain return. Layouts installed on child widgets are therefore
        // not entered.
        take_out_of_layouts(root->itemAt(i)->layout(), widget);
    }
}

// The header's object names: the workspace finds the blocks again by them.
const QString FILE_GROUP = QStringLiteral("fileViewFileGroup");
const QString STATISTICS_GROUP = QStringLiteral("fileViewStatisticsGroup");
const QString SPEAKERS_GROUP = QStringLiteral("fileViewSpeakersGroup");
const QString HEADER_CONTAINER = QStringLiteral("fileViewHeaderContainer");

QVBoxLayout *block_layout(int spacing)
{
    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(10, 8, 10, 8);
    // A negative spacing leaves the style's default in place; the File block passes -1 for that,
    // while the other two blocks set 4 and 2.
    if (spacing >= 0) {
        layout->setSpacing(spacing);
    }
    return layout;
}

// The form's header row becomes three titled blocks, File, Statistics and Speakers; the
// form's labels and speaker list live on in them because other code addresses them by name.
void arrange_file_view_header(Main &w)
{
    // removeItem only detaches the row and does not delete it. The same layout object is emptied,
    // refilled with the three blocks and put back inside the header container at the end.
    w.verticalLayout_16->removeItem(w.horizontalLayout_11);
    // Without a parent, so that the header container can take it as its own.
    w.horizontalLayout_11->setParent(nullptr);
    // The column layouts and the spacer leave the row; the emptied columns are deleted once
    // the kept widgets are out of them (deleting a layout leaves its widgets alone).
    QList<QLayout *> columns;
    // takeAt hands each item over to this loop. A layout is its own layout item, so a column goes
    // into the list and is deleted once from there, while the other items are deleted here.
    while (QLayoutItem *taken = w.horizontalLayout_11->takeAt(0)) {
        if (QLayout *column = taken->layout()) {
            columns << column;
        } else {
            delete taken;
        }
    }
    for (QWidget *old : {static_cast<QWidget *>(w.btn_File_View_Show), static_cast<QWidget *>(w.label_14),
                         static_cast<QWidget *>(w.label_13), static_cast<QWidget *>(w.label_6)}) {
        old->hide();
    }
    for (QLabel *piece :
         {w.label_FileName, w.label_number_of_lines, w.label_tot_number_of_words, w.label_tot_number_of_unique_words}) {
        w.verticalLayout_14->removeWidget(piece);
    }
    w.gridLayout_19->removeWidget(w.list_FileView_participants);
    qDeleteAll(columns);
    // These members are cleared as soon as the columns are deleted, so that nothing can reach a
    // deleted layout through them.
    w.verticalLayout_15 = nullptr;
    w.verticalLayout_14 = nullptr;
    w.gridLayout_19 = nullptr;

    QVBoxLayout *file_layout = block_layout(-1);
    file_layout->addWidget(w.label_FileName);
    file_layout->addSpacing(10);
    auto *edit = new QPushButton(QStringLiteral("Edit Transcript"), w.tab_7);
    edit->setObjectName(QStringLiteral("editFileViewTranscriptButton"));
    edit->setCursor(Qt::PointingHandCursor);
    // The button starts disabled. Its state matters beyond the header, because the right-click
    // panel reads it to decide whether its own edit entry is enabled.
    edit->setEnabled(false);
    edit->setFixedSize(132, 28);
    edit->setToolTip(QStringLiteral("Edit the displayed transcript"));
    // The window is the connection's context object, so the connection ends with the window and
    // the captured reference is not used after it.
    QObject::connect(edit, &QPushButton::clicked, &w,
                     [&w] { w.transcript_part().transcript_area().edit_shown_transcript(); });
    w.controls().btn_edit_file_view_transcript = edit;
    file_layout->addWidget(edit, 0, Qt::AlignLeft);
    file_layout->addStretch(1);
    auto *file_group = new QGroupBox(QStringLiteral("File"), w.tab_7);
    file_group->setObjectName(FILE_GROUP);
    file_group->setLayout(file_layout);
    file_group->setFixedSize(300, 132);
    w.label_FileName->setWordWrap(true);
    w.label_FileName->setText(QStringLiteral("File name: \u2014"));

    QVBoxLayout *statistics_layout = block_layout(4);
    for (QLabel *piece : {w.label_number_of_lines, w.label_tot_number_of_words, w.label_tot_number_of_unique_words}) {
        statistics_layout->addWidget(piece);
    }
    statistics_layout->addStretch(1);
    auto *statistics_group = new QGroupBox(QStringLiteral("Statistics"), w.tab_7);
    statistics_group->setObjectName(STATISTICS_GROUP);
    statistics_group->setLayout(statistics_layout);
    statistics_group->setFixedSize(280, 132);
    w.label_number_of_lines->setText(QStringLiteral("Lines: \u2014"));
    w.label_tot_number_of_words->setText(QStringLiteral("Total words: \u2014"));
    w.label_tot_number_of_unique_words->setText(QStringLiteral("Unique words: \u2014"));

    QVBoxLayout *speakers_layout = block_layout(2);
    auto *speaker_count = new QLabel(QStringLiteral("Number of speakers: \u2014"), w.tab_7);
    speaker_count->setTextFormat(Qt::PlainText);
    // The label is registered through the page's pointer, which is how the workspace composition
    // later takes it out of this block and makes it the heading above the speaker chips.
    w.transcript_shared().transcript_page().file_view_speaker_count = speaker_count;
    speakers_layout->addWidget(speaker_count);
    speakers_layout->addSpacing(12);
    auto *speakers_action_layout = new QHBoxLayout();
    speakers_action_layout->setContentsMargins(0, 0, 0, 0);
    speakers_action_layout->setSpacing(2);
    // Plain text: nothing but the fixed caption and counts ever reaches it.
    auto *speakers = new ClickableLabel(w.tab_7);
    speakers->setObjectName(QStringLiteral("fileViewSpeakersToggle"));
    speakers->setText(QStringLiteral("List of speakers"));
    speakers->setTextFormat(Qt::PlainText);
    speakers->setFont(speaker_count->font());
    speakers->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    speakers->setCursor(Qt::PointingHandCursor);
    // The caption and its arrow start disabled and hidden, since no transcript has been loaded and
    // the list has no speakers to show.
    speakers->setEnabled(false);
    speakers->setFixedHeight(20);
    speakers->hide();
    w.transcript_shared().transcript_page().btn_file_view_speakers = speakers;
    auto *arrow = new QToolButton(w.tab_7);
    arrow->setObjectName(QStringLiteral("fileViewSpeakersArrow"));
    arrow->setArrowType(Qt::RightArrow);
    arrow->setFixedSize(12, 18);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setEnabled(false);
    arrow->hide();
    w.transcript_part().btn_file_view_speakers_arrow = arrow;
    speakers_action_layout->addWidget(speakers);
    speakers_action_layout->addWidget(arrow);
    speakers_action_layout->addStretch(1);
    speakers_layout->addLayout(speakers_action_layout);
    speakers_layout->addStretch(1);
    auto *speakers_group = new QGroupBox(QStringLiteral("Speakers"), w.tab_7);
    speakers_group->setObjectName(SPEAKERS_GROUP);
    speakers_group->setLayout(speakers_layout);
    speakers_group->setMinimumWidth(300);
    speakers_group->setFixedHeight(132);
    speakers_group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // A popup of the window itself: the page does not clip it and a click outside closes it.
    auto *popover = new QFrame(&w, Qt::Popup | Qt::FramelessWindowHint);
    popover->setObjectName(QStringLiteral("fileViewSpeakersPopover"));
    auto *popover_layout = new QVBoxLayout(popover);
    popover_layout->setContentsMargins(8, 8, 8, 8);
    w.list_FileView_participants->setParent(popover);
    // The limits of 280 and 480 are the same as those toggle_file_view_speakers puts on the
    // popover's width, so a change here needs the same change there.
    w.list_FileView_participants->setMinimumWidth(280);
    w.list_FileView_participants->setMaximumWidth(480);
    // This lifts any height limit the list had; the toggle sets a fixed height for the current
    // number of rows each time it opens the popover.
    w.list_FileView_participants->setMaximumHeight(QWIDGETSIZE_MAX);
    w.list_FileView_participants->setSelectionMode(QAbstractItemView::NoSelection);
    w.list_FileView_participants->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popover_layout->addWidget(w.list_FileView_participants);
    // However it closes, its hiding turns the arrow back.
    popover->installEventFilter(&w);
    popover->hide();
    w.controls().file_view_speakers_popover = popover;
    // The caption and the arrow call the same toggle, so either of them opens the list or closes
    // it.
    QObject::connect(speakers, &ClickableLabel::clicked, &w,
                     [&w] { w.transcript_part().transcript_area().toggle_speakers_popover(); });
    QObject::connect(arrow, &QToolButton::clicked, &w,
                     [&w] { w.transcript_part().transcript_area().toggle_speakers_popover(); });

    w.horizontalLayout_11->setContentsMargins(0, 0, 0, 0);
    w.horizontalLayout_11->setSpacing(24);
    w.horizontalLayout_11->addWidget(file_group);
    w.horizontalLayout_11->addWidget(statistics_group);
    w.horizontalLayout_11->addWidget(speakers_group, 1);
    w.horizontalLayout_11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *container = new QWidget(w.tab_7);
    container->setObjectName(HEADER_CONTAINER);
    container->setFixedHeight(132);
    // setLayout gives the container the blocks as its children, so they stop being direct children
    // of the tab. The composition relies on this when it hides the whole header through the
    // container.
    container->setLayout(w.horizontalLayout_11);
    w.verticalLayout_16->insertWidget(0, container);
}

}  // namespace

// Builds the page in a fixed order: the header is rearranged, the old view goes, the find bar and
// the editor are made, the search state is reset, signals and shortcuts are connected, and the
// composition then moves the finished pieces into the workspace. It can run only once per window,
// because it needs label_text_FileView at the start and leaves it null.
void Main::TranscriptPart::configure_file_view_display()
{
    arrange_file_view_header(_window);
    // The old header row and the form's view are dismantled; the pieces kept are moved
    // into the workspace by the composition.
    QTextEdit *old_view = _window.label_text_FileView;
    _window.gridLayout_24->removeWidget(old_view);
    old_view->hide();
    // Deletion waits for the event loop, so the view is hidden at once and its pointer cleared
    // right after, which keeps later code from using the dying widget.
    old_view->deleteLater();
    _window.label_text_FileView = nullptr;

    auto *bar = new QFrame(_window.scrollAreaWidgetContents);
    bar->setObjectName(QStringLiteral("fileViewFindBar"));
    auto *find_layout = new WrappingBarLayout(bar);
    find_layout->setSpacing(6);
    _window.transcript_shared().transcript_page().file_view_find_bar = bar;

    auto *field = new QLineEdit(bar);
    field->setObjectName(QStringLiteral("fileViewFindField"));
    field->setPlaceholderText(QStringLiteral("Find in transcription\u2026"));
    field->setClearButtonEnabled(true);
    field->setMinimumWidth(220);
    find_layout->add_widget(field, 1);
    file_view_find_field = field;

    auto *case_box = new QCheckBox(QStringLiteral("Case-sensitive"), bar);
    case_box->setObjectName(QStringLiteral("fileViewFindCaseSensitive"));
    case_box->setToolTip(QStringLiteral("Match uppercase and lowercase letters exactly"));
    auto *word_box = new QCheckBox(QStringLiteral("Whole word"), bar);
    word_box->setObjectName(QStringLiteral("fileViewFindWholeWord"));
    word_box->setToolTip(QStringLiteral("Exclude matches contained inside a longer word"));
    for (QCheckBox *box : {case_box, word_box}) {
        box->setChecked(false);
        box->setCursor(Qt::PointingHandCursor);
        // Their sheet's see-through background would leave an unticked box undrawn, and the
        // platform's outline would hardly show on the bar, light or dark.
        box->setStyle(veldran::widgets::SeeThroughIndicatorStyle::instance());
        find_layout->add_widget(box);
    }
    _window.transcript_shared().transcript_page().file_view_find_case_sensitive = case_box;
    _window.transcript_shared().transcript_page().file_view_find_whole_word = word_box;

    auto *matches_frame = new QFrame(bar);
    matches_frame->setObjectName(QStringLiteral("fileViewMatchGroup"));
    matches_frame->setAttribute(Qt::WA_StyledBackground, false);
    matches_frame->setFixedHeight(34);
    auto *match_layout = new QHBoxLayout(matches_frame);
    match_layout->setContentsMargins(0, 0, 2, 0);
    match_layout->setSpacing(0);
    auto *count = new QLabel(QStringLiteral("\u2014"), matches_frame);
    count->setObjectName(QStringLiteral("fileViewFindCount"));
    count->setAlignment(Qt::AlignCenter);
    // This width is provisional: the composition calls fit_transcript_find_count, which replaces
    // it with one measured in the label's real font.
    count->setFixedWidth(170);
    match_layout->addWidget(count);
    QToolButton *previous = find_arrow(matches_frame, QStringLiteral("fileViewFindPrevious"), Qt::UpArrow);
    QToolButton *next = find_arrow(matches_frame, QStringLiteral("fileViewFindNext"), Qt::DownArrow);
    // Nothing to step through until a query finds a match.
    for (QToolButton *arrow : {previous, next}) {
        arrow->setEnabled(false);
        match_layout->addWidget(arrow);
    }
    find_layout->add_widget(matches_frame);
    _window.transcript_shared().transcript_page().file_view_match_group = matches_frame;
    _window.transcript_shared().transcript_page().file_view_find_count = count;
    _window.controls().file_view_find_previous = previous;
    _window.controls().file_view_find_next = next;

    auto *go_to_line = new QPushButton(QStringLiteral("Go to line\u2026"), bar);
    go_to_line->setObjectName(QStringLiteral("calmTranscriptGoToLine"));
    go_to_line->setFixedSize(100, 34);
    go_to_line->setCursor(Qt::PointingHandCursor);
    go_to_line->setToolTip(QStringLiteral("Go to a numbered line in this transcript"));
    // Disabled while there is no text to move in; sync_go_to_line, connected below to the editor's
    // text changes, is called whenever that may have changed.
    go_to_line->setEnabled(false);
    find_layout->add_widget(go_to_line);
    _window.controls().file_view_go_to_line = go_to_line;

    auto *zoom_group = new QFrame(bar);
    zoom_group->setObjectName(QStringLiteral("fileViewZoomGroup"));
    zoom_group->setAttribute(Qt::WA_StyledBackground, true);
    auto *zoom_layout = new QHBoxLayout(zoom_group);
    zoom_layout->setContentsMargins(2, 0, 2, 0);
    zoom_layout->setSpacing(0);
    QToolButton *zoom_out = zoom_button(zoom_group, QStringLiteral("fileViewZoomOut"), QStringLiteral("\u2212"),
                                        QStringLiteral("Decrease transcript text size"), 24);
    QToolButton *zoom_reset = zoom_button(zoom_group, QStringLiteral("fileViewZoomReset"), QStringLiteral("100%"),
                                          QStringLiteral("Reset transcript zoom to 100%"), 46);
    QToolButton *zoom_in = zoom_button(zoom_group, QStringLiteral("fileViewZoomIn"), QStringLiteral("+"),
                                       QStringLiteral("Increase transcript text size"), 24);
    for (QToolButton *button : {zoom_out, zoom_reset, zoom_in}) {
        zoom_layout->addWidget(button);
    }
    find_layout->add_widget(zoom_group);
    _window.transcript_shared().transcript_page().file_view_zoom_group = zoom_group;
    _window.controls().file_view_zoom_out = zoom_out;
    _window.controls().file_view_zoom_reset = zoom_reset;
    _window.controls().file_view_zoom_in = zoom_in;

    auto *editor = new TranscriptTextEdit(_window.scrollAreaWidgetContents);
    // The editor takes the name of the form's view it replaces, so style rules and lookups written
    // for that name apply to the editor.
    editor->setObjectName(QStringLiteral("label_text_FileView"));
    editor->setContextMenuPolicy(Qt::DefaultContextMenu);
    _window.controls().file_view_text = editor;
    // The function looks up the active name each time it is called, so it follows a change of
    // transcript without being set again. With no active file it returns a null string.
    editor->stored_text = [this] {
        const std::optional<QString> &name = _transcript_area->active_file_name();
        return name ? _window.import_shared().corpus_text(*name) : QString();
    };

    // The bar goes above the editor in the form's grid only for now; the composition takes both
    // out again and moves them into the document card.
    _window.gridLayout_24->addWidget(bar, 0, 0, 1, 1);
    _window.gridLayout_24->addWidget(editor, 1, 0, 1, 1);

    // The state is put in order before any signal is connected, so the first search update starts
    // from no matches, an index of -1 for no current match, and a zoom of 100.
    _transcript_area->find_matches().clear();
    _transcript_area->find_index() = -1;
    _transcript_area->navigation_selection().reset();
    _transcript_area->zoom_base_size().reset();
    _transcript_area->zoom_percent() = 100;
    // The window sees the field's events before the field does, which lets it act on keys that a
    // line edit would otherwise handle by itself.
    field->installEventFilter(&_window);

    // The query, the two options and the text each affect what matches, so a change in any of the
    // four leads to the same update.
    connect(field, &QLineEdit::textChanged, &_window, &Main::update_file_view_search_matches);
    connect(case_box, &QCheckBox::toggled, &_window, &Main::update_file_view_search_matches);
    connect(word_box, &QCheckBox::toggled, &_window, &Main::update_file_view_search_matches);
    connect(editor, &QPlainTextEdit::textChanged, &_window, &Main::update_file_view_search_matches);
    // Past a few thousand matches only those near the screen are highlighted: scrolled,
    // the view brings its own in.
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, &_window, [this] {
        // Up to and including the limit, the highlights already cover the whole text and scrolling
        // has nothing to add. Above it they have to be applied again for the part now in view.
        if (_transcript_area->find_matches().size() > TranscriptArea::FIND_HIGHLIGHTS_EVERYWHERE) {
            _window.apply_file_view_highlights(false);
        }
    });
    // Slots run in the order they were connected, so on a text change the matches are updated
    // before the go-to-line control is synchronised.
    connect(editor, &QPlainTextEdit::textChanged, &_window, [this] { _transcript_area->sync_go_to_line(); });
    connect(previous, &QToolButton::clicked, &_window, [this] { move_file_view_search(-1); });
    connect(next, &QToolButton::clicked, &_window, [this] { move_file_view_search(1); });
    connect(go_to_line, &QPushButton::clicked, &_window, [this] { prompt_go_to_file_view_line(); });
    connect(zoom_out, &QToolButton::clicked, &_window, [this] { _transcript_area->adjust_zoom(-10); });
    connect(zoom_reset, &QToolButton::clicked, &_window, [this] { _transcript_area->reset_zoom(); });
    connect(zoom_in, &QToolButton::clicked, &_window, [this] { _transcript_area->adjust_zoom(10); });

    // The shortcuts belong to the whole window; they step only while the transcript is on show.
    const auto move_search_from_shortcut = [this](int direction) {
        if (_window.tabWidget_Concordance->currentWidget() == _window.tab_7) {
            move_file_view_search(direction);
        }
    };
    _window.controls().file_view_find_shortcut = new QShortcut(QKeySequence(QKeySequence::Find), &_window);
    _window.controls().file_view_find_shortcut->setObjectName(QStringLiteral("fileViewFind"));
    // Unlike the two stepping shortcuts, this one is not tied to the current tab here: it calls
    // focus_file_view_search whichever page is on show.
    connect(_window.controls().file_view_find_shortcut, &QShortcut::activated, &_window,
            veldran::window::part_slot(*this, &Main::TranscriptPart::focus_file_view_search));
    _window.controls().file_view_find_next_shortcut = new QShortcut(QKeySequence(QKeySequence::FindNext), &_window);
    _window.controls().file_view_find_next_shortcut->setObjectName(QStringLiteral("fileViewFindNext"));
    // The helper is captured by value because it is a local variable, gone long before the
    // shortcut is first pressed.
    connect(_window.controls().file_view_find_next_shortcut, &QShortcut::activated, &_window,
            [move_search_from_shortcut] { move_search_from_shortcut(1); });
    _window.controls().file_view_find_previous_shortcut =
        new QShortcut(QKeySequence(QKeySequence::FindPrevious), &_window);
    _window.controls().file_view_find_previous_shortcut->setObjectName(QStringLiteral("fileViewFindPrevious"));
    connect(_window.controls().file_view_find_previous_shortcut, &QShortcut::activated, &_window,
            [move_search_from_shortcut] { move_search_from_shortcut(-1); });
    // The tooltips come after the shortcuts because they quote the key actually bound, in the
    // platform's own notation: where it is F3, the text reads "Next match (Enter or F3)".
    next->setToolTip(QStringLiteral("Next match (Enter or ") +
                     _window.controls().file_view_find_next_shortcut->key().toString(QKeySequence::NativeText) +
                     QStringLiteral(")"));
    previous->setToolTip(QStringLiteral("Previous match (Shift+Enter or ") +
                         _window.controls().file_view_find_previous_shortcut->key().toString(QKeySequence::NativeText) +
                         QStringLiteral(")"));
    // Where the platform's Find is not Ctrl+F, Ctrl+F still reaches the field; where it is,
    // a second shortcut on the same keys would make both ambiguous.
    if (QKeySequence(QKeySequence::Find) != QKeySequence(QStringLiteral("Ctrl+F"))) {
        _window.transcript_shared().transcript_page().file_view_ctrl_find_shortcut =
            new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), &_window);
        connect(_window.transcript_shared().transcript_page().file_view_ctrl_find_shortcut, &QShortcut::activated,
                &_window, veldran::window::part_slot(*this, &Main::TranscriptPart::focus_file_view_search));
    }

    // The composition uses the header, the find bar, the editor and their buttons without testing
    // them, so it must come after all of them have been made.
    configure_calm_transcript_workspace();
    _transcript_area->configure_context_panel();
}

// Turns the page into one frame with the document card on the left, a divider, and the inspector
// on the right. Existing widgets are taken out of their old layouts and given new parents instead
// of being made anew, so pointers held elsewhere stay valid and labels keep their identity. Only
// the Clear button is replaced.
void Main::TranscriptPart::configure_calm_transcript_workspace()
{
    // The header and the form's scroll area leave the page; the pieces that live on are
    // re-parented below.
    auto *header =
        veldran::window_lookup::named_child<QWidget>(_window.tab_7, HEADER_CONTAINER, Qt::FindDirectChildrenOnly);
    // The groups now sit inside the header container, so they are looked up without the
    // direct-children limit used for the container itself.
    auto *file_group = veldran::window_lookup::named_child<QGroupBox>(_window.tab_7, FILE_GROUP);
    auto *statistics_group = veldran::window_lookup::named_child<QGroupBox>(_window.tab_7, STATISTICS_GROUP);
    auto *speakers_group = veldran::window_lookup::named_child<QGroupBox>(_window.tab_7, SPEAKERS_GROUP);
    _window.verticalLayout_16->removeWidget(header);
    header->hide();
    _window.verticalLayout_16->removeItem(_window.verticalLayout_2);
    _window.verticalLayout_2->removeWidget(_window.scrollArea);
    _window.scrollArea->hide();
    _window.gridLayout_24->removeWidget(_window.transcript_shared().transcript_page().file_view_find_bar);
    _window.gridLayout_24->removeWidget(_window.controls().file_view_text);
    _window.verticalLayout_16->setContentsMargins(0, 0, 0, 0);
    _window.verticalLayout_16->setSpacing(0);

    auto *frame = new CalmTranscriptWorkspaceFrame(12, 260, _window.tab_7);
    frame->setObjectName(QStringLiteral("calmTranscriptWorkspace"));
    frame->setAutoFillBackground(false);
    frame->setAttribute(Qt::WA_TranslucentBackground, true);
    auto *workspace_layout = new QHBoxLayout(frame);
    // The margin of one pixel keeps the card, the divider and the inspector off the frame's
    // outermost pixels on every side.
    workspace_layout->setContentsMargins(1, 1, 1, 1);
    workspace_layout->setSpacing(0);

    auto *card = new QFrame(frame);
    card->setObjectName(QStringLiteral("calmTranscriptDocumentCard"));
    auto *document_layout = new QVBoxLayout(card);
    document_layout->setContentsMargins(0, 0, 0, 0);
    document_layout->setSpacing(0);

    _window.transcript_shared().transcript_page().file_view_find_bar->setParent(card);
    _window.transcript_shared().transcript_page().file_view_find_bar->setStyleSheet(QString());
    // One row of 48 px when the card is wide enough, and a row more for each break: the
    // bar's height follows its width.
    auto *find_layout =
        qobject_cast<WrappingBarLayout *>(_window.transcript_shared().transcript_page().file_view_find_bar->layout());
    // The margins of 7 above and below plus a control 34 high make the 48 of a single row; a
    // change to either figure changes the height of the bar.
    find_layout->setContentsMargins(10, 7, 8, 7);
    find_layout->setSpacing(6);
    file_view_find_field->setFixedHeight(34);
    file_view_find_field->setStyleSheet(QString());
    _window.transcript_shared().transcript_page().file_view_find_count->setStyleSheet(QString());
    _window.transcript_shared().transcript_page().file_view_match_group->setFixedHeight(34);
    // The fitting comes after the label's own style sheet has been set, because the measured width
    // depends on the font the label ends up with.
    _window.transcript_shared().fit_transcript_find_count();
    for (QWidget *arrow :
         {_window.controls().file_view_find_previous.data(), _window.controls().file_view_find_next.data()}) {
        arrow->setFixedSize(26, 26);
        arrow->setStyleSheet(QString());
    }
    _window.transcript_shared().transcript_page().file_view_zoom_group->setFixedHeight(34);
    _window.transcript_shared().transcript_page().file_view_zoom_group->setStyleSheet(QString());
    for (QWidget *button :
         {_window.controls().file_view_zoom_out.data(), _window.controls().file_view_zoom_reset.data(),
          _window.controls().file_view_zoom_in.data()}) {
        // Inside a group 34 high, a button of 32 is centred with one pixel free above and below
        // it.
        button->setFixedHeight(32);
        button->setStyleSheet(QString());
    }

    // The flip tile of the action row gives way to a plain button at the end of the find bar.
    QPushButton *old_clear = _window.btn_clear_results_FVIEW;
    // Going from the end to the start keeps the indexes still to be visited valid when an entry is
    // removed. The entry leaves the list before the button is deleted, so the list does not keep a
    // button that is going away.
    for (int i = _window.controls()._flip_action_buttons.size() - 1; i >= 0; --i) {
        if (_window.controls()._flip_action_buttons.at(i).data() == old_clear) {
            _window.controls()._flip_action_buttons.removeAt(i);
        }
    }
    if (old_clear != nullptr) {
        take_out_of_layouts(_window.tab_7->layout(), old_clear);
        // The walk through the tab's layouts does not enter child widgets, so this row is asked
        // directly as well. Removing a widget that a layout does not hold has no effect.
        _window.horizontalLayout_5->removeWidget(old_clear);
        old_clear->hide();
        // The button is hidden before it loses its parent, because a widget without a parent
        // counts as a window of its own.
        old_clear->setParent(nullptr);
        old_clear->deleteLater();
    }
    auto *clear =
        new QPushButton(QStringLiteral("Clear"), _window.transcript_shared().transcript_page().file_view_find_bar);
    clear->setObjectName(QStringLiteral("calmTranscriptClear"));
    clear->setFixedSize(54, 34);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setToolTip(QStringLiteral("Clear the transcript view"));
    find_layout->add_widget(clear);
    // The member now points to the new button, so code that uses it by this name keeps working.
    // Connections made to the old button are not carried over, so a click handler has to be
    // attached after this point.
    _window.btn_clear_results_FVIEW = clear;

    _window.controls().file_view_text->setParent(card);
    _window.controls().file_view_text->setStyleSheet(QString());
    _window.controls().file_view_text->setFrameShape(QFrame::NoFrame);
    _window.controls().file_view_text->setLineWidth(0);
    _window.controls().file_view_text->set_calm_bottom_left_radius(11);
    _window.controls().file_view_text->set_calm_parent_paints_gutter(true);
    _window.controls().file_view_text->setAutoFillBackground(false);
    // The text is painted on the viewport, not on the editor itself, so both have to stop filling
    // their background for the card behind them to show through.
    _window.controls().file_view_text->viewport()->setAutoFillBackground(false);
    _window.controls().file_view_text->viewport()->setAttribute(Qt::WA_TranslucentBackground, true);
    // Typing cannot change the shown text; changes start from the edit button or the right-click
    // panel.
    _window.controls().file_view_text->setReadOnly(true);
    _window.controls().file_view_text->update_line_number_area_width();
    document_layout->addWidget(_window.transcript_shared().transcript_page().file_view_find_bar);
    document_layout->addWidget(_window.controls().file_view_text, 1);

    auto *inspector = new QFrame(frame);
    inspector->setObjectName(QStringLiteral("calmTranscriptInspector"));
    inspector->setFixedWidth(260);
    inspector->setAutoFillBackground(false);
    inspector->setAttribute(Qt::WA_TranslucentBackground, true);
    inspector->setAttribute(Qt::WA_NoSystemBackground, true);
    auto *inspector_layout = new QVBoxLayout(inspector);
    inspector_layout->setContentsMargins(16, 16, 16, 16);
    inspector_layout->setSpacing(0);

    // Each label is paired with the group whose layout holds it, because removeWidget works only
    // on the right layout. The new parent matters too: left in its group, a label would stay
    // hidden along with the header.
    const std::pair<QLabel *, QGroupBox *> pieces[] = {
        {_window.label_FileName, file_group},
        {_window.label_number_of_lines, statistics_group},
        {_window.label_tot_number_of_words, statistics_group},
        {_window.label_tot_number_of_unique_words, statistics_group},
        {_window.transcript_shared().transcript_page().file_view_speaker_count, speakers_group}};
    for (const auto &[piece, group] : pieces) {
        group->layout()->removeWidget(piece);
        piece->setParent(inspector);
    }
    _window.label_FileName->setObjectName(QStringLiteral("calmTranscriptInspectorTitle"));
    _window.label_FileName->setStyleSheet(QString());
    // From here on the label's text is read as markup, so a file name containing characters such
    // as < or & has to be escaped by whoever sets it.
    _window.label_FileName->setTextFormat(Qt::RichText);
    _window.label_FileName->setText(QStringLiteral("\u2014"));
    _window.label_FileName->setWordWrap(true);
    inspector_layout->addWidget(_window.label_FileName);
    inspector_layout->addSpacing(2);
    auto *subtitle = new QLabel(QStringLiteral("Text information"), inspector);
    subtitle->setObjectName(QStringLiteral("calmTranscriptInspectorSubtitle"));
    inspector_layout->addWidget(subtitle);
    auto *heading = new QLabel(QStringLiteral("STATISTICS"), inspector);
    heading->setObjectName(QStringLiteral("calmTranscriptInspectorSection"));
    inspector_layout->addSpacing(20);
    inspector_layout->addWidget(heading);
    inspector_layout->addSpacing(6);
    _window.transcript_shared().transcript_page().calm_transcript_information_label = subtitle;
    _window.transcript_shared().transcript_page().calm_transcript_statistics_heading = heading;

    QList<QLabel *> values;
    for (int i = 0; i < 3; ++i) {
        auto *value = new QLabel(QStringLiteral("\u2014"), inspector);
        value->setObjectName(QStringLiteral("calmTranscriptStatisticValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextFormat(Qt::PlainText);
        values << value;
    }
    _window.transcript_shared().transcript_page().calm_transcript_lines_value = values[0];
    _window.transcript_shared().transcript_page().calm_transcript_words_value = values[1];
    _window.transcript_shared().transcript_page().calm_transcript_unique_value = values[2];
    // The titles, the value labels and the three pointers above share one order: lines, total
    // words, unique words. Reordering one of them alone would put a number beside the wrong title.
    const QStringList titles{QStringLiteral("Lines"), QStringLiteral("Total words"), QStringLiteral("Unique words")};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QFrame(inspector);
        row->setObjectName(QStringLiteral("calmTranscriptStatisticRow"));
        row->setFixedHeight(28);
        auto *row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        row_layout->setSpacing(6);
        auto *name = new QLabel(titles[i], row);
        name->setObjectName(QStringLiteral("calmTranscriptStatisticName"));
        row_layout->addWidget(name);
        row_layout->addStretch(1);
        // The value was created as a child of the inspector; adding it to the row's layout makes
        // it a child of the row, so the two are shown and hidden together.
        row_layout->addWidget(values[i]);
        inspector_layout->addWidget(row);
    }
    // The form's count labels keep their texts for the project state but are never shown.
    for (QLabel *piece :
         {_window.label_number_of_lines, _window.label_tot_number_of_words, _window.label_tot_number_of_unique_words}) {
        // These labels are children of the inspector but belong to no layout, so if shown they
        // would lie on top of the rows.
        piece->hide();
    }

    _window.transcript_shared().transcript_page().file_view_speaker_count->setObjectName(
        QStringLiteral("calmTranscriptSpeakersHeading"));
    _window.transcript_shared().transcript_page().file_view_speaker_count->setStyleSheet(QString());
    _window.transcript_shared().transcript_page().file_view_speaker_count->setText(
        QStringLiteral("SPEAKERS \u00b7 \u2014"));
    inspector_layout->addSpacing(20);
    inspector_layout->addWidget(_window.transcript_shared().transcript_page().file_view_speaker_count);

    auto *scroll = new QScrollArea(inspector);
    scroll->setObjectName(QStringLiteral("calmTranscriptSpeakerScroll"));
    // The host follows the viewport's width, which gives the flow layout a definite width at which
    // to wrap the chips.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->setAttribute(Qt::WA_TranslucentBackground, true);
    scroll->setAttribute(Qt::WA_NoSystemBackground, true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->setAttribute(Qt::WA_TranslucentBackground, true);
    scroll->viewport()->setAttribute(Qt::WA_NoSystemBackground, true);
    // A sheet without a selector also reaches the widgets beneath the viewport, so the host and
    // the chips start out transparent and borderless unless a sheet of their own says otherwise.
    scroll->viewport()->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    // With both bars off, neither takes width from the chips; the area can still be scrolled, for
    // instance with the wheel.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("calmTranscriptSpeakerChipHost"));
    host->setAutoFillBackground(false);
    host->setAttribute(Qt::WA_TranslucentBackground, true);
    host->setAttribute(Qt::WA_NoSystemBackground, true);
    _window.transcript_shared().transcript_page().calm_transcript_speaker_flow = new CalmFlowLayout(host, 0, 6, 6);
    // The host gets its layout before it is handed to the scroll area; QScrollArea requires that
    // order, and a layout added later would leave the host invisible.
    scroll->setWidget(host);
    scroll->hide();
    _window.transcript_shared().transcript_page().calm_transcript_speaker_scroll = scroll;
    _window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host = host;
    inspector_layout->addSpacing(8);
    inspector_layout->addWidget(scroll);
    // The inspector's width is fixed, so the resizes that matter here are changes of height, which
    // alter the room left for the chips.
    inspector->installEventFilter(
        new ChipAreaFitter(inspector, [this] { _window.transcript_part().fit_speaker_chip_area(); }));

    _window.controls().btn_edit_file_view_transcript->setParent(inspector);
    _window.controls().btn_edit_file_view_transcript->setStyleSheet(QString());
    // The inspector is 260 wide with margins of 16 on both sides, which leaves 260 - 32 = 228: the
    // button fills the inner width exactly. A change to the width or the margins has to be carried
    // over here.
    _window.controls().btn_edit_file_view_transcript->setFixedSize(228, 34);
    // The stretch pushes the edit button to the bottom of the inspector. When height is short it
    // shrinks to nothing, and the spacing of 18 still keeps the button apart from the chips.
    inspector_layout->addStretch(1);
    inspector_layout->addSpacing(18);
    inspector_layout->addWidget(_window.controls().btn_edit_file_view_transcript);

    // The emptied header pieces stay, hidden: the speakers list keeps being filled for the
    // project state and the keyboard route.
    for (QWidget *piece :
         {static_cast<QWidget *>(file_group), static_cast<QWidget *>(statistics_group),
          static_cast<QWidget *>(speakers_group), _window.controls().file_view_speakers_popover.data(),
          static_cast<QWidget *>(_window.transcript_shared().transcript_page().btn_file_view_speakers.data()),
          static_cast<QWidget *>(btn_file_view_speakers_arrow.data())}) {
        // Hiding instead of deleting matters for toggle_file_view_speakers: it returns early
        // without the popover or the caption, places the popover by the caption, and turns the
        // arrow without testing it.
        piece->hide();
    }

    auto *divider = new QFrame(frame);
    divider->setObjectName(QStringLiteral("calmTranscriptDivider"));
    divider->setFixedWidth(1);
    // Only the card has a stretch, so it takes all the width the others leave. In a frame 1000
    // wide that is 1000 - 2 for the margins - 1 for the divider - 260 for the inspector = 737.
    workspace_layout->addWidget(card, 1);
    workspace_layout->addWidget(divider);
    workspace_layout->addWidget(inspector);
    _window.verticalLayout_16->addWidget(frame, 1);

    _window.transcript_shared().transcript_page().calm_transcript_workspace = frame;
    _window.transcript_shared().transcript_page().calm_transcript_document_card = card;
    _window.transcript_shared().transcript_page().calm_transcript_divider = divider;
    _window.transcript_shared().transcript_page().calm_transcript_inspector = inspector;
}

namespace {
// Room beside the count's text, each side.
constexpr int FIND_COUNT_PADDING = 8;
}  // namespace

void Main::TranscriptShared::fit_transcript_find_count()
{
    // The label may not exist, and then there is nothing to fit, so the call can be made without a
    // check.
    if (_window.transcript_shared().transcript_page().file_view_find_count.isNull()) {
        return;
    }
    // Room for a five-digit position and total in the font the theme gives the count, so
    // that the arrows beside it never cover it and the bar asks no more than it shows.
    _window.transcript_shared().transcript_page().file_view_find_count->ensurePolished();
    // The width comes from a sample text and not from the current count, so it stays the same
    // while the user steps through matches. If the sample measures 80, the label gets 80 + 2 * 8 =
    // 96.
    const int width =
        _window.transcript_shared().transcript_page().file_view_find_count->fontMetrics().horizontalAdvance(
            QStringLiteral("00000 / 00000")) +
        2 * FIND_COUNT_PADDING;
    _window.transcript_shared().transcript_page().file_view_find_count->setFixedWidth(width);
}
