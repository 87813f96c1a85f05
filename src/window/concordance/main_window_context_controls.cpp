// The classic concordance header on its page: the Search, Match and Context groups, the
// scope field, the status row with the order indicator, the scope details popover, and
// changing the context of the results on screen without searching again.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "window/concordance/concordance_area.h"
#include "window/core/named_lookup.h"

#include "analysis/concordance/concordance_word_context.h"
#include "base/item_roles_and_limits.h"
#include "models/concordance_table_model.h"
#include "widgets/calm_context_popover.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/scope_line_edit.h"
#include "window/common/single_worker_queue.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Rebuilds the page's form layouts into a header of three boxed groups with a status row below,
// and changes the context of results already shown. Five builder functions run in a fixed sequence
// and share widgets through the window's accessor objects, so later ones rely on what earlier ones
// stored. The Update buttons, and Return in the spin boxes, lead to update_context_results, which
// applies a character width at once, starts a preparation for words, or parks the unit while a
// search runs. WordContextOutcome holds a preparation's result behind a mutex, written by finish
// and collected through done, failed and take.
const QString OPTION_GROUP_STYLE =
    QStringLiteral("QGroupBox { color: white; border: 1px solid rgb(52, 59, 72); border-radius: 4px; margin-top: 8px; "
                   "padding-top: 8px; } QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }");

// The disabled states need rules of their own here: once a sheet sets the text colour and draws
// the indicator, Qt no longer greys them by itself, and a disabled radio button would look like an
// enabled one.
const QString COMPACT_MATCH_STYLE = QStringLiteral(
    "QRadioButton { color: white; spacing: 7px; } "
    "QRadioButton:disabled { color: rgb(144, 147, 146); } "
    "QRadioButton::indicator { border: 2px solid rgb(52, 59, 72); width: 12px; height: 12px; border-radius: 8px; "
    "background-color: rgb(44, 49, 60); } "
    "QRadioButton::indicator:hover { border-color: rgb(58, 66, 81); } "
    "QRadioButton::indicator:checked { background-color: rgb(94, 106, 130); border-color: rgb(52, 59, 72); } "
    "QRadioButton::indicator:disabled { background-color: rgb(44, 49, 60); border-color: rgb(52, 59, 72); }");

// Zero width takes the two step buttons out of view, so the whole box is left for the number and
// its suffix.
const QString SPIN_STYLE =
    QStringLiteral("QSpinBox { background-color: rgb(39, 44, 54); color: white; border: 1px solid rgb(52, 59, 72); } "
                   "QSpinBox::up-button, QSpinBox::down-button { width: 0px; border: none; }");

const QString WHITE_TEXT = QStringLiteral("color: white;");
const QString CAPTION_STYLE = QStringLiteral("color: white; border: none;");

// Keeps the order indicator's label and restore button as wide as their texts need in the
// fonts they are drawn in: measured once at construction, before the workspace sheet set
// their fonts, they kept the room of a larger font and pushed the status row past its edge.
class OrderSlotFit : public QObject {
public:
    // The label is the QObject parent, so this helper is deleted together with it and the caller
    // need not keep a pointer. Both widgets must already exist, because the constructor filters
    // their events and measures them straight away.
    OrderSlotFit(QLabel *label, QPushButton *restore) : QObject(label), label_(label), restore_(restore)
    {
        // Both widgets are watched because either font can change alone. A change on one measures
        // both again, which costs little and keeps a single path through fit().
        label->installEventFilter(this);
        restore->installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        // A style change counts as well as a font change, since a new style sheet can bring
        // another font. Setting a fixed width sends neither of these events, so fit() does not
        // call itself again through this filter.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            fit();
        }
        // False lets the event go on to the widget. Returning true would keep the label or button
        // from reacting to its own font or style change.
        return false;
    }

private:
    void fit()
    {
        // While the page is torn down one widget can be gone before the other. The QPointers then
        // read as null, and the fit is skipped instead of touching a deleted widget.
        if (!label_ || !restore_) {
            return;
        }
        // The width is fixed rather than a minimum, so a longer or shorter text in the label does
        // not move its neighbours. It comes from the metrics of the widget's present font, which
        // is why it has to be worked out again whenever that font changes.
        label_->setFixedWidth(veldran::window::order_label_width(label_->fontMetrics()));
        restore_->setFixedWidth(veldran::window::restore_order_width(restore_->fontMetrics()));
    }

    QPointer<QLabel> label_;
    QPointer<QPushButton> restore_;
};

// Empties a layout without deleting what it held: spacers and the wrappers of widgets go,
// the widgets stay. A nested layout keeps
// its old layout as parent, which would refuse it a new place, so `keeper` holds it until
// it is placed again (or for good: the form's members still point at it).
void take_all_items(QLayout *layout, QObject *keeper)
{
    // Taking index 0 each time is enough, because the remaining items move down by one. Three
    // items give counts of 3, 2 and 1 before the loop ends; an empty layout is left alone.
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
        // For a nested layout, item->layout() returns the item itself, so deleting the item would
        // destroy the layout. For a widget or a spacer it returns null, and the item is just a
        // wrapper or the spacer, which nobody else owns once it is taken out.
        if (QLayout *nested = item->layout()) {
            nested->setParent(keeper);
        } else {
            delete item;
        }
    }
}

// Frees a kept layout for its new place.
QLayout *released(QLayout *layout)
{
    // Qt's addLayout refuses a layout that still has a parent, and setLayout refuses one whose
    // parent is not a widget; both just print a warning and leave it unplaced. After this call
    // nothing owns the layout, so the caller must place it at once, as the builders do by passing
    // the result straight on.
    layout->setParent(nullptr);
    return layout;
}

// The parent given here is provisional: when the layout holding the box becomes part of a group
// box, Qt moves the box under that group. The fixed vertical policy keeps it from stretching when
// the group has height to spare.
QCheckBox *make_option_box(QWidget *parent, const QString &text, const QString &tooltip)
{
    auto *box = new QCheckBox(text, parent);
    box->setChecked(false);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setStyleSheet(WHITE_TEXT);
    box->setToolTip(tooltip);
    return box;
}

ElegantSpinBox *make_context_spin(QWidget *parent, int minimum, int maximum, int step, int value, const QString &suffix,
                                  const QString &tooltip)
{
    // The range has to be set before the value, because a spin box clamps a new value to the range
    // in force at that moment. The characters box, for example, goes to 20 to 2000 first and then
    // takes its start value of 80.
    auto *spin = new ElegantSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    spin->setSuffix(suffix);
    // With keyboard tracking off, half-typed numbers are not reported as changes. Typing 150 does
    // not announce 1, 15 and 150 in turn; the number counts when it is committed, for instance by
    // Return.
    spin->setKeyboardTracking(false);
    spin->setMinimumWidth(105);
    spin->setStyleSheet(SPIN_STYLE);
    spin->setToolTip(tooltip);
    return spin;
}

QPushButton *make_update_button(QWidget *parent, const QString &tooltip)
{
    auto *button = new QPushButton(QStringLiteral("Update Context"), parent);
    button->setMinimumWidth(125);
    button->setFixedHeight(24);
    button->setStyleSheet(COMPACT_NEUTRAL_BUTTON_DARK_STYLE);
    // The button starts disabled, since there are no results yet whose context could be changed. A
    // click at that point would achieve nothing anyway: update_context_results returns false as
    // long as no search request is stored.
    button->setEnabled(false);
    button->setToolTip(tooltip);
    return button;
}

void build_search_and_match_groups(Main &window)
{
    auto *keeper = new QObject(&window);
    // This name is the link between two builders: build_search_scope_row looks the keeper up by
    // it. Change it in both places, and keep this function running first. As a child of the
    // window, the keeper lives as long as the window and so do the layouts left in it.
    keeper->setObjectName(QStringLiteral("retired_header_layouts"));
    // Emptying the old row leaves its widgets as visible children of the page, just without a
    // layout to position them. The ones that get no new place must therefore be hidden, as the
    // next four lines do.
    take_all_items(window.horizontalLayout_9, keeper);
    window.radio_single_wd->hide();
    window.radio_multi_wd->hide();
    window.label_3->hide();
    window.label_4->hide();

    // Created without a parent, because match_group takes it over further down through setLayout.
    // Until then the widgets added to it keep the page as their parent.
    window.concordance_shared().concordance_page().concordance_options_layout = new QVBoxLayout();
    window.concordance_shared().concordance_page().concordance_options_layout->setSpacing(4);
    window.concordance_shared().concordance_page().concordance_options_layout->addLayout(released(window.gridLayout_5));

    window.concordance_shared().concordance_page().phrase_search_label = new QLabel(QString(), window.tab_5);
    window.concordance_shared().concordance_page().phrase_search_label->setToolTip(
        QStringLiteral("Words separated by spaces are searched together in this order"));
    window.concordance_shared().concordance_page().phrase_search_label->setStyleSheet(
        QStringLiteral("color: white; font-style: italic;"));
    window.concordance_shared().concordance_page().phrase_search_label->setFixedHeight(18);
    // The Ignored policy leaves the text's width out of the size calculation, so a long phrase
    // cannot force the Search group wider.
    window.concordance_shared().concordance_page().phrase_search_label->setSizePolicy(QSizePolicy::Ignored,
                                                                                      QSizePolicy::Fixed);
    window.concordance_shared().concordance_page().phrase_search_label->show();

    window.concordance_part().concordance_area().set_phrase_search_active(false);
    window.concordance_part().concordance_area().set_between_markers_active(false);
    window.concordance_part().concordance_area().set_single_token_match_option(window.radio_equals);

    window.controls().check_partial_final_word =
        new QCheckBox(QStringLiteral("Allow a partially typed final word"), window.tab_5);
    window.controls().check_partial_final_word->setChecked(false);
    // Unchecked and disabled is the start state, in line with phrase search having been set
    // inactive a few lines above: without a phrase there is no final word to complete.
    window.controls().check_partial_final_word->setEnabled(false);
    window.controls().check_partial_final_word->setToolTip(
        QStringLiteral("Match the beginning of the final word when it is incomplete"));

    window.concordance_shared().concordance_page().phrase_status_layout = new QHBoxLayout();
    window.concordance_shared().concordance_page().phrase_status_layout->setContentsMargins(0, 0, 0, 0);
    window.concordance_shared().concordance_page().phrase_status_layout->setSpacing(14);
    window.concordance_shared().concordance_page().phrase_status_layout->addWidget(
        window.concordance_shared().concordance_page().phrase_search_label);
    window.concordance_shared().concordance_page().phrase_status_layout->addWidget(
        window.controls().check_partial_final_word);
    window.concordance_shared().concordance_page().phrase_status_layout->addStretch(1);

    window.gridLayout_5->setVerticalSpacing(2);
    // These rows have fixed heights because the group itself is later held to
    // CONTEXT_HEADER_GROUP_HEIGHT. Anything added to the Match group has to fit within that height
    // along with the radio buttons and the exclude box.
    for (QRadioButton *radio :
         {window.radio_equals, window.radio_starts_with, window.radio_ends_with, window.radio_anywhere}) {
        radio->setStyleSheet(COMPACT_MATCH_STYLE);
        radio->setFixedHeight(24);
    }

    window.controls().check_exclude_exact = new QCheckBox(QStringLiteral("Exclude exact matches"), window.tab_5);
    window.controls().check_exclude_exact->setChecked(false);
    window.controls().check_exclude_exact->setEnabled(false);
    window.controls().check_exclude_exact->setStyleSheet(
        QStringLiteral("QCheckBox { color: white; } QCheckBox:disabled { color: rgb(144, 147, 146); }"));
    window.controls().check_exclude_exact->setFixedHeight(24);
    window.controls().check_exclude_exact->setToolTip(
        QStringLiteral("Return only longer words containing the search text"));
    // The stretch takes the spare height of the group, which holds the radio buttons at the top
    // and the exclude box at the bottom. Adding the box before the stretch would put it directly
    // under the radio buttons.
    window.concordance_shared().concordance_page().concordance_options_layout->addStretch(1);
    window.concordance_shared().concordance_page().concordance_options_layout->addWidget(
        window.controls().check_exclude_exact);

    window.concordance_shared().concordance_page().search_group = new QGroupBox(QStringLiteral("Search"), window.tab_5);
    window.concordance_shared().concordance_page().search_group->setStyleSheet(OPTION_GROUP_STYLE);
    // setLayout also moves the widgets managed by this layout under the group box, so they are
    // drawn inside its frame and are hidden or disabled together with it. The variable still
    // points to the same layout, which is why later steps can go on inserting into
    // verticalLayout_8.
    window.concordance_shared().concordance_page().search_group->setLayout(released(window.verticalLayout_8));
    window.concordance_shared().concordance_page().search_group->setMaximumWidth(640);

    window.concordance_shared().concordance_page().match_group = new QGroupBox(QStringLiteral("Match"), window.tab_5);
    window.concordance_shared().concordance_page().match_group->setStyleSheet(OPTION_GROUP_STYLE);
    window.concordance_shared().concordance_page().match_group->setLayout(
        window.concordance_shared().concordance_page().concordance_options_layout);
    window.concordance_shared().concordance_page().match_group->setMinimumWidth(205);

    window.controls().check_case_sensitive =
        make_option_box(window.tab_5, QStringLiteral("Case-sensitive"),
                        QStringLiteral("Match uppercase and lowercase letters exactly"));
    window.controls().check_search_comments = make_option_box(
        window.tab_5, QStringLiteral("Extend search to comments"),
        QStringLiteral("Include parenthetical comments in Dududividur results. Other analyses remain unchanged"));
    window.concordance_shared().concordance_page().check_keep_apostrophes =
        make_option_box(window.tab_5, QStringLiteral("Join at apostrophes"),
                        QStringLiteral("Treat text joined by an apostrophe as one word"));

    // The flags form two rows, two boxes in the first and one in the second, stacked in
    // search_flags_layout. The stretch at the end of either row keeps its boxes at the left
    // instead of spreading them over the group's width.
    window.concordance_shared().concordance_page().search_primary_flags_layout = new QHBoxLayout();
    window.concordance_shared().concordance_page().search_primary_flags_layout->setContentsMargins(0, 0, 0, 0);
    window.concordance_shared().concordance_page().search_primary_flags_layout->setSpacing(18);
    window.concordance_shared().concordance_page().search_primary_flags_layout->addWidget(
        window.controls().check_case_sensitive);
    window.concordance_shared().concordance_page().search_primary_flags_layout->addWidget(
        window.controls().check_search_comments);
    window.concordance_shared().concordance_page().search_primary_flags_layout->addStretch(1);
    window.concordance_shared().concordance_page().search_token_flags_layout = new QHBoxLayout();
    window.concordance_shared().concordance_page().search_token_flags_layout->setContentsMargins(0, 0, 0, 0);
    window.concordance_shared().concordance_page().search_token_flags_layout->addWidget(
        window.concordance_shared().concordance_page().check_keep_apostrophes);
    window.concordance_shared().concordance_page().search_token_flags_layout->addStretch(1);
    window.concordance_shared().concordance_page().search_flags_layout = new QVBoxLayout();
    window.concordance_shared().concordance_page().search_flags_layout->setContentsMargins(0, 0, 0, 0);
    window.concordance_shared().concordance_page().search_flags_layout->setSpacing(2);
    window.concordance_shared().concordance_page().search_flags_layout->addLayout(
        window.concordance_shared().concordance_page().search_primary_flags_layout);
    window.concordance_shared().concordance_page().search_flags_layout->addLayout(
        window.concordance_shared().concordance_page().search_token_flags_layout);

    // The positions depend on this sequence. The phrase row goes in at index 1, just below the
    // first item, and the flags then go in at 2, below the phrase row. Inserting both at 1 would
    // turn them round. As verticalLayout_8 already belongs to the Search group, the widgets in
    // both rows move under that group here.
    window.verticalLayout_8->insertLayout(1, window.concordance_shared().concordance_page().phrase_status_layout);
    window.verticalLayout_8->insertLayout(2, window.concordance_shared().concordance_page().search_flags_layout);

    // One toggle of either apostrophe box reaches the setting once: the setting mirrors
    // the other box with its signals blocked.
    QObject::connect(window.concordance_shared().concordance_page().check_keep_apostrophes, &QCheckBox::toggled,
                     &window,
                     [&window](bool checked) { window.update_apostrophe_setting(checked, QStringLiteral("search")); });
    // The window is given as the context object, so Qt drops the connection when the window is
    // destroyed and the captured reference is not used after that. The other lambda connections in
    // this header follow the same pattern.
    QObject::connect(window.controls().check_partial_final_word, &QCheckBox::toggled, &window,
                     [&window] { window.update_phrase_status_label(); });

    // The casts give the braced list a single element type; with pointers to different widget
    // classes the compiler could not deduce one. The widgets are hidden, not deleted, so that the
    // form's members still point at live objects.
    for (QWidget *hidden :
         {static_cast<QWidget *>(window.label_8), static_cast<QWidget *>(window.label_15),
          static_cast<QWidget *>(window.btn_search_conc), static_cast<QWidget *>(window.btn_search_conc_selected),
          static_cast<QWidget *>(window.btn_search_spk), static_cast<QWidget *>(window.btn_search_merge)}) {
        hidden->hide();
    }
}

void build_search_scope_row(Main &window)
{
    // Clears the old search row so that it can be filled again below. Layouts nested in it go to
    // the same keeper that build_search_and_match_groups created, so that function must have run
    // already.
    take_all_items(window.horizontalLayout_7,
                   veldran::window_lookup::named_child<QObject>(&window, QStringLiteral("retired_header_layouts")));

    window.concordance_shared().concordance_page().label_search_in =
        new QLabel(QStringLiteral("Search in:"), window.tab_5);
    window.concordance_shared().concordance_page().label_search_in->setStyleSheet(WHITE_TEXT);

    window.controls().field_search_scope = new ScopeLineEdit(QStringLiteral("All text files"), window.tab_5);
    // The field displays the scope and is not typed into. Read-only blocks editing, and the
    // missing focus policy makes Tab pass over it and keeps a click from giving it the keyboard.
    window.controls().field_search_scope->setReadOnly(true);
    window.controls().field_search_scope->setFocusPolicy(Qt::NoFocus);
    window.controls().field_search_scope->setMinimumWidth(300);
    window.controls().field_search_scope->setResetVisible(false);
    window.controls().field_search_scope->set_appearance_mode(QStringLiteral("dark"));

    // The field's text, the mode "all" and the empty live scope are set together and describe one
    // start state. The hidden reset control belongs to it too, as there is nothing to reset yet.
    // Change one of them and the others need to follow.
    window.concordance_shared().live_search_scope_mode = QStringLiteral("all");
    window.concordance_part().concordance_area().set_live_scope({}, QStringLiteral("files"));

    auto *search_button = new QPushButton(QStringLiteral("Search"), window.tab_5);
    search_button->setMinimumWidth(100);
    // The normal background follows the shared accent constant, while the hover and disabled
    // colours are plain numbers. A new accent colour therefore does not reach the hover shade,
    // which has to be adjusted here by hand.
    search_button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: ") + VELDRAN_ACCENT_COLOR +
        QStringLiteral("; color: white; border: none; border-radius: 3px; padding: 6px 18px; } "
                       "QPushButton:hover { background-color: rgb(147, 26, 73); } "
                       "QPushButton:disabled { background-color: rgb(52, 59, 72); color: rgb(144, 147, 146); }"));
    window.controls().btn_execute_search = search_button;

    window.horizontalLayout_7->addWidget(window.concordance_shared().concordance_page().label_search_in);
    window.horizontalLayout_7->addWidget(window.controls().field_search_scope);
    window.horizontalLayout_7->addWidget(search_button);
    window.horizontalLayout_7->addStretch(1);

    // removeWidget takes a label out of the layout but neither hides it nor gives it a new parent.
    // Two of the three are reused in the status row below; label_itm_sel_conc gets no new place
    // and has to be hidden.
    window.verticalLayout_8->removeWidget(window.label_itm_sel_conc);
    window.verticalLayout_8->removeWidget(window.label_n_tkn_found);
    window.verticalLayout_8->removeWidget(window.label_time_taken);
    window.label_itm_sel_conc->hide();
    // The limit of 24 matches the fixed height that assemble_context_header gives the status
    // container, so neither label asks for more than the row offers.
    window.label_n_tkn_found->setMaximumHeight(24);
    window.label_time_taken->setMaximumHeight(24);

    window.gridLayout->removeWidget(window.label_9);
    window.label_9->hide();

    window.concordance_shared().concordance_page().search_status_container = new QWidget(window.tab_5);
    window.concordance_shared().concordance_page().search_status_layout =
        new QVBoxLayout(window.concordance_shared().concordance_page().search_status_container);
    window.concordance_shared().concordance_page().search_status_layout->setContentsMargins(0, 0, 0, 0);
    window.concordance_shared().concordance_page().search_status_layout->setSpacing(4);
    // The row starts without a parent and stays so until build_order_indicator_and_scope_popover
    // adds it to search_status_layout. At that point Qt moves the two reused labels from their
    // earlier parent into the status container.
    window.concordance_shared().concordance_page().search_status_row = new QHBoxLayout();
    window.concordance_shared().concordance_page().search_status_row->setContentsMargins(0, 0, 0, 0);

    window.concordance_shared().concordance_page().btn_scope_details =
        new QToolButton(window.concordance_shared().concordance_page().search_status_container);
    window.concordance_shared().concordance_page().btn_scope_details->setText(QStringLiteral("Results from: \u2014"));
    window.concordance_shared().concordance_page().btn_scope_details->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window.concordance_shared().concordance_page().btn_scope_details->setMaximumWidth(400);
    // The details button and its arrow start disabled together, since before the first completed
    // search there is no scope to describe. The dash in the text stands for a value not yet known,
    // as it does in the token and time labels.
    window.concordance_shared().concordance_page().btn_scope_details->setEnabled(false);
    window.concordance_shared().concordance_page().btn_scope_details->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: transparent; border: none; padding: 2px 0px; text-align: left; } "
        "QToolButton:hover { text-decoration: underline; }"));

    window.concordance_part().btn_scope_arrow =
        new QToolButton(window.concordance_shared().concordance_page().search_status_container);
    window.concordance_part().btn_scope_arrow->setArrowType(Qt::RightArrow);
    window.concordance_part().btn_scope_arrow->setFixedSize(12, 16);
    window.concordance_part().btn_scope_arrow->setEnabled(false);
    window.concordance_part().btn_scope_arrow->setStyleSheet(
        QStringLiteral("QToolButton { color: white; background: transparent; border: none; padding: 0px; } "
                       "QToolButton:hover { background-color: rgb(52, 59, 72); border-radius: 2px; }"));

    window.label_n_tkn_found->setText(QStringLiteral("Tokens found: \u2014"));
    window.label_time_taken->setText(QStringLiteral("Time: \u2014"));

    window.concordance_shared().concordance_page().search_status_row->addWidget(
        window.concordance_shared().concordance_page().btn_scope_details);
    window.concordance_shared().concordance_page().search_status_row->addWidget(
        window.concordance_part().btn_scope_arrow, 0, Qt::AlignVCenter);
    window.concordance_shared().concordance_page().search_status_row->addSpacing(28);
    window.concordance_shared().concordance_page().search_status_row->addWidget(window.label_n_tkn_found);
    window.concordance_shared().concordance_page().search_status_row->addSpacing(28);
    window.concordance_shared().concordance_page().search_status_row->addWidget(window.label_time_taken);
    // This stretch must be the last thing added here. The next builder appends the order stack
    // after it, which pushes the stack to the right edge while scope, token count and time stay at
    // the left.
    window.concordance_shared().concordance_page().search_status_row->addStretch(1);
}

void build_order_indicator_and_scope_popover(Main &window)
{
    // The sort steps find the stack and its pages by these names.
    auto *stack = new QStackedWidget(window.concordance_shared().concordance_page().search_status_container);
    stack->setObjectName(QStringLiteral("concordance_order_stack"));
    window.concordance_shared().concordance_page().concordance_order_stack = stack;

    window.concordance_shared().concordance_page().concordance_order_original_page = new QWidget(stack);
    window.concordance_shared().concordance_page().concordance_order_original_page->setObjectName(
        QStringLiteral("concordance_order_original_page"));
    auto *original_order_layout =
        new QHBoxLayout(window.concordance_shared().concordance_page().concordance_order_original_page);
    original_order_layout->setContentsMargins(0, 0, 0, 0);
    original_order_layout->setSpacing(0);
    window.concordance_shared().concordance_page().label_concordance_original_order =
        new QLabel(QStringLiteral("Order: Original"),
                   window.concordance_shared().concordance_page().concordance_order_original_page);
    window.concordance_shared().concordance_page().label_concordance_original_order->setObjectName(
        QStringLiteral("label_concordance_original_order"));
    window.concordance_shared().concordance_page().label_concordance_original_order->setAlignment(Qt::AlignRight |
                                                                                                  Qt::AlignVCenter);
    original_order_layout->addWidget(window.concordance_shared().concordance_page().label_concordance_original_order);

    window.concordance_shared().concordance_page().concordance_order_sorted_page = new QWidget(stack);
    window.concordance_shared().concordance_page().concordance_order_sorted_page->setObjectName(
        QStringLiteral("concordance_order_sorted_page"));
    auto *sorted_order_layout =
        new QHBoxLayout(window.concordance_shared().concordance_page().concordance_order_sorted_page);
    sorted_order_layout->setContentsMargins(0, 0, 0, 0);
    sorted_order_layout->setSpacing(8);
    window.concordance_shared().concordance_page().label_concordance_order =
        new QLabel(QString(), window.concordance_shared().concordance_page().concordance_order_sorted_page);
    window.concordance_shared().concordance_page().label_concordance_order->setObjectName(
        QStringLiteral("label_concordance_order"));
    window.concordance_shared().concordance_page().label_concordance_order->setAlignment(Qt::AlignRight |
                                                                                         Qt::AlignVCenter);

    window.concordance_shared().concordance_page().btn_restore_concordance_order =
        new QPushButton(window.concordance_shared().concordance_page().concordance_order_sorted_page);
    // Unlike the names around it, this one does not identify the button alone. Qt style sheets can
    // select by object name and by dynamic property, so changing this name or compactOrderAction
    // below can change how the button is drawn and, through its font, how wide it has to be.
    window.concordance_shared().concordance_page().btn_restore_concordance_order->setObjectName(
        QStringLiteral("calmResultAction"));
    window.concordance_shared().concordance_page().btn_restore_concordance_order->setProperty("compactOrderAction",
                                                                                              true);
    window.concordance_shared().concordance_page().btn_restore_concordance_order->setText(
        QStringLiteral("Restore original order"));
    window.concordance_shared().concordance_page().btn_restore_concordance_order->setToolTip(
        QStringLiteral("Return results to their original corpus sequence"));
    window.concordance_shared().concordance_page().btn_restore_concordance_order->setFixedHeight(24);
    QObject::connect(window.concordance_shared().concordance_page().btn_restore_concordance_order,
                     &QPushButton::clicked, &window,
                     [&window] { window.concordance_part().concordance_area().restore_original_order(); });

    // No pointer is kept because the label owns the helper. It has to be created after both the
    // label and the button, and it sets their widths before they enter the layout, so the page's
    // size hint is right from the start.
    new OrderSlotFit(window.concordance_shared().concordance_page().label_concordance_order,
                     window.concordance_shared().concordance_page().btn_restore_concordance_order);
    sorted_order_layout->addWidget(window.concordance_shared().concordance_page().label_concordance_order, 0,
                                   Qt::AlignVCenter);
    sorted_order_layout->addWidget(window.concordance_shared().concordance_page().btn_restore_concordance_order, 0,
                                   Qt::AlignVCenter);

    // As wide as the sorted page's label and button, which follow their fonts.
    stack->setFixedHeight(26);
    // A stacked widget's size hint covers the largest of its pages, including hidden ones, and the
    // fixed policy holds the stack to that hint. With a label 150 wide and a button 140 wide, the
    // sorted page needs 150 + 8 + 140 = 298, and the stack keeps 298 while "Order: Original" is
    // showing. Switching pages therefore does not shift the row.
    stack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stack->addWidget(window.concordance_shared().concordance_page().concordance_order_original_page);
    stack->addWidget(window.concordance_shared().concordance_page().concordance_order_sorted_page);
    // The page shown first has to agree with the state at the start: nothing is sorted, so there
    // is no order to restore and no button to offer.
    stack->setCurrentWidget(window.concordance_shared().concordance_page().concordance_order_original_page);

    // The stack goes in after the stretch that ended the previous builder, and the finished row is
    // then handed to the container's layout. From here on the container owns the row and
    // everything in it.
    window.concordance_shared().concordance_page().search_status_row->addWidget(stack);
    window.concordance_shared().concordance_page().search_status_layout->addLayout(
        window.concordance_shared().concordance_page().search_status_row);

    auto *popover = new CalmContextPopover(&window);
    popover->setObjectName(QStringLiteral("scopePopover"));
    auto *scope_popover_layout = new QVBoxLayout(popover);
    scope_popover_layout->setContentsMargins(8, 8, 8, 8);
    scope_popover_layout->setSpacing(4);
    auto *details = new QListWidget(popover);
    details->setMinimumWidth(300);
    details->setMaximumWidth(520);
    details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details->setFrameShape(QFrame::NoFrame);
    // A list paints its background on the viewport, a separate child widget, so automatic filling
    // is turned off for both. Switching it off on the list alone would leave the viewport covering
    // the popover with its own colour.
    details->setAutoFillBackground(false);
    details->viewport()->setAutoFillBackground(false);
    scope_popover_layout->addWidget(details);
    // The filter lets the window's eventFilter see the popover's events before the popover handles
    // them. The popover is a child of the window rather than of this page, so it is not clipped to
    // the status row.
    popover->installEventFilter(&window);
    popover->hide();
    window.controls().scope_popover = popover;
    window.controls().scope_details_list = details;

    // Row 1 of the page grid belongs to the status container. assemble_context_header gives that
    // row a minimum height of 24, so moving the container means changing the row tables there as
    // well.
    window.gridLayout->addWidget(window.concordance_shared().concordance_page().search_status_container, 1, 0, 1, 1);
}

void build_context_group(Main &window)
{
    // No search has completed when the header is built, so there is no finished scope to remember.
    window.concordance_shared().last_completed_scope.reset();
    window.concordance_shared().concordance_page().context_group =
        new QGroupBox(QStringLiteral("Context"), window.tab_5);
    window.concordance_shared().concordance_page().context_group->setStyleSheet(OPTION_GROUP_STYLE);
    window.concordance_shared().concordance_page().context_group->setMinimumWidth(270);
    auto *grid = new QGridLayout(window.concordance_shared().concordance_page().context_group);
    grid->setVerticalSpacing(9);
    // Row 0 stays empty and takes the spare height, which pushes the controls to the bottom of the
    // group. Rows 1 and 2 hold the words controls, 4 and 5 the characters controls and 7 the
    // colour option; rows 3 and 6 are empty too and serve as gaps of at least 18 pixels.
    grid->setRowStretch(0, 1);
    // The start mode has to be one of the two strings that update_context_results accepts, "words"
    // or "characters". Called without a mode, that method uses whatever is stored here.
    window.concordance_shared().context_mode = QStringLiteral("characters");

    window.concordance_shared().concordance_page().label_context_words =
        new QLabel(QStringLiteral("Words per side:"), window.concordance_shared().concordance_page().context_group);
    window.concordance_shared().concordance_page().label_context_words->setStyleSheet(CAPTION_STYLE);
    grid->addWidget(window.concordance_shared().concordance_page().label_context_words, 1, 0, 1, 2);
    window.controls().spin_context_words =
        make_context_spin(window.concordance_shared().concordance_page().context_group, 1, 200, 1, 10,
                          QStringLiteral(" words"), QStringLiteral("Maximum words shown on each side of a result"));
    grid->addWidget(window.controls().spin_context_words, 2, 0);
    auto *words_button = make_update_button(window.concordance_shared().concordance_page().context_group,
                                            QStringLiteral("Refresh the current concordance using this word count"));
    window.controls().btn_update_context_words = words_button;
    grid->addWidget(words_button, 2, 1);

    window.concordance_shared().concordance_page().label_context_per_side = new QLabel(
        QStringLiteral("Characters per side:"), window.concordance_shared().concordance_page().context_group);
    window.concordance_shared().concordance_page().label_context_per_side->setStyleSheet(CAPTION_STYLE);
    grid->setRowMinimumHeight(3, 18);
    grid->addWidget(window.concordance_shared().concordance_page().label_context_per_side, 4, 0, 1, 2);
    window.controls().spin_context_chars = make_context_spin(
        window.concordance_shared().concordance_page().context_group, 20, 2000, 10, 80, QStringLiteral(" chars"),
        QStringLiteral("Maximum characters shown on each side of a result"));
    grid->addWidget(window.controls().spin_context_chars, 5, 0);
    auto *characters_button =
        make_update_button(window.concordance_shared().concordance_page().context_group,
                           QStringLiteral("Refresh the current concordance with this context size"));
    window.controls().btn_update_context = characters_button;
    grid->addWidget(characters_button, 5, 1);

    // Checked before it is connected: building the header recolours nothing.
    auto *highlight = new QCheckBox(QStringLiteral("Use VELDRAN colour for matches"),
                                    window.concordance_shared().concordance_page().context_group);
    highlight->setChecked(true);
    highlight->setToolTip(QStringLiteral("Use the accent colour for matches"));
    QObject::connect(highlight, &QCheckBox::toggled, &window,
                     [&window] { window.update_matched_token_highlighting(); });
    window.controls().check_highlight_matched_tokens = highlight;
    grid->setRowMinimumHeight(6, 18);
    grid->addWidget(highlight, 7, 0, 1, 2, Qt::AlignLeft);
}

void assemble_context_header(Main &window)
{
    // This row was emptied by the first builder and is now filled from left to right. With its
    // general spacing at 0, the gaps between groups are just the explicit 24 pixels, and the
    // closing stretch keeps the groups at the left when the window is wide.
    window.horizontalLayout_9->setSpacing(0);
    window.horizontalLayout_9->addWidget(window.concordance_shared().concordance_page().search_group);
    window.horizontalLayout_9->addSpacing(24);
    window.horizontalLayout_9->addWidget(window.concordance_shared().concordance_page().match_group);
    window.horizontalLayout_9->addSpacing(24);
    window.horizontalLayout_9->addWidget(window.concordance_shared().concordance_page().context_group);
    window.horizontalLayout_9->addStretch(1);
    window.verticalLayout_8->setSpacing(8);
    // The groups must already be in the row at this point, because setAlignment on a layout finds
    // a widget only among the items it holds. One shared height and top alignment make the three
    // frames line up, whatever their contents.
    for (QGroupBox *group : {window.concordance_shared().concordance_page().search_group,
                             window.concordance_shared().concordance_page().match_group,
                             window.concordance_shared().concordance_page().context_group}) {
        group->setFixedHeight(veldran::window::CONTEXT_HEADER_GROUP_HEIGHT);
        window.horizontalLayout_9->setAlignment(group, Qt::AlignTop);
    }
    window.concordance_shared().concordance_page().search_status_container->setSizePolicy(QSizePolicy::Expanding,
                                                                                          QSizePolicy::Fixed);
    window.concordance_shared().concordance_page().search_status_container->setFixedHeight(24);
    // The table's size hint no longer follows its contents, so a large result set does not make
    // the page ask for more room. The table just takes the space that the grid gives it.
    window.table_results_concordance->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    window.table_results_concordance->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Both tables are indexed by grid row. Row 0 keeps the height of the groups, row 1 keeps 24
    // and row 3 at least 68, while row 2 has no minimum but the only stretch, so it receives the
    // height left over. If the page grows by 100 pixels, row 2 gets all 100.
    const int minimum_heights[] = {veldran::window::CONTEXT_HEADER_GROUP_HEIGHT, 24, 0, 68};
    const int stretches[] = {0, 0, 1, 0};
    // The bound of 4 is written out and must match the length of both arrays; a fifth row needs an
    // entry in each of them and a new bound.
    for (int row = 0; row < 4; ++row) {
        window.gridLayout->setRowMinimumHeight(row, minimum_heights[row]);
        window.gridLayout->setRowStretch(row, stretches[row]);
    }

    // The stored pointers are cast back to QPushButton to match the signal named here. The cast
    // succeeds because build_context_group put push buttons there, so that function has to run
    // first; any other kind of widget would give null and the click would go unheard.
    QObject::connect(qobject_cast<QPushButton *>(window.controls().btn_update_context_words.data()),
                     &QPushButton::clicked, &window,
                     [&window] { window.update_context_results(QStringLiteral("words")); });
    QObject::connect(qobject_cast<QPushButton *>(window.controls().btn_update_context.data()), &QPushButton::clicked,
                     &window, [&window] { window.update_context_results(QStringLiteral("characters")); });
    // Return commits the typed number to the spin box before the line edit announces it.
    QObject::connect(window.controls().spin_context_words->findChild<QLineEdit *>(), &QLineEdit::returnPressed, &window,
                     [&window] { window.update_context_results(QStringLiteral("words")); });
    // findChild reaches the line edit that the spin box keeps as its child. Return there does the
    // same as the button beside it, and does so even while that button is disabled, which is why
    // update_context_results makes its own check for a stored request.
    QObject::connect(window.controls().spin_context_chars->findChild<QLineEdit *>(), &QLineEdit::returnPressed, &window,
                     [&window] { window.update_context_results(QStringLiteral("characters")); });
}

}  // namespace

// ---- Header construction -------------------------------------------------------------------

void Main::ConcordancePart::configure_context_controls()
{
    // The sequence is fixed. The first call creates the keeper that the second looks up, the
    // second creates the status container and row that the third fills, and the last one places
    // the groups made by the first and fourth and connects the controls made by the fourth.
    build_search_and_match_groups(_window);
    build_search_scope_row(_window);
    build_order_indicator_and_scope_popover(_window);
    build_context_group(_window);
    assemble_context_header(_window);
}

// ---- Changing the context of current results ---------------------------------------------

bool Main::update_context_results(const std::optional<QString> &mode)
{
    // Without a stored request there are no results to change. The method leaves before touching
    // the mode, so an early click neither switches the unit nor marks the project as changed.
    if (!concordance_shared().last_concordance_request) {
        return false;
    }
    // An empty mode, or a string other than these two, leaves the stored unit alone and the method
    // goes on with it. The project is marked dirty only when the unit really changes: going from
    // "characters" to "words" marks it, while applying 120 instead of 80 characters does not do so
    // here.
    if (mode && (*mode == QLatin1String("words") || *mode == QLatin1String("characters"))) {
        const bool changed = *mode != concordance_shared().context_mode;
        concordance_shared().context_mode = *mode;
        if (changed) {
            mark_project_dirty();
        }
    }
    const QString unit = concordance_shared().context_mode;
    // Results are still coming in, so the unit is parked as pending instead of being applied to
    // them. True here means that the request was accepted, not that the table has already changed.
    if (concordance_shared().concordance_search_running()) {
        concordance_part()._concordance_area->set_pending_context(unit);
        return true;
    }
    ConcordanceTableModel *model = concordance_part().concordance_results_model();
    // The new unit has been stored by now, so a false result from here on does not undo the
    // switch. It says only that there was no table to show it in.
    if (model == nullptr) {
        return false;
    }
    // This call applies the unit itself, so one parked during an earlier search is dropped;
    // otherwise it could be applied a second time later.
    concordance_part()._concordance_area->set_pending_context(std::nullopt);
    if (unit == QLatin1String("characters")) {
        // A words preparation may still be under way from an earlier call. It is cancelled before
        // the width is set, so that it does not go on working for a unit that has just been given
        // up.
        concordance_part()._concordance_area->cancel_concordance_word_context_preparation();
        const bool shown = model->set_context_width(controls().spin_context_chars->value(), std::nullopt);
        // The cells are painted on the viewport, so that is the widget to repaint. update() merely
        // schedules the painting, which happens once control is back in the event loop.
        table_results_concordance->viewport()->update();
        return shown;
    }
    // The words branch hands the model and the word count over and returns what the start reports.
    // Unlike the characters branch, it does not repaint the table here.
    return concordance_part()._concordance_area->start_concordance_word_context_preparation(
        model, controls().spin_context_words->value());
}

// ---- Outcome of one preparation --------------------------------------------------------------

void veldran::window::WordContextOutcome::finish(Result result, bool failed)
{
    // Result, failure flag and done flag change under one lock, so a reader that sees done()
    // return true also finds the other two in place. The result arrives by value and is moved in,
    // which keeps the time under the lock short.
    const std::lock_guard<std::mutex> guard(mutex_);
    result_ = std::move(result);
    failed_ = failed;
    done_ = true;
}

// Returns at once without waiting for finish, so a caller has to ask again later if the answer is
// false.
bool veldran::window::WordContextOutcome::done() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return done_;
}

// The answer has meaning once done() has returned true; before that, the preparation has not yet
// reported how it ended. Asking the two in separate calls is fine, because finish sets both flags
// in one step.
bool veldran::window::WordContextOutcome::failed() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return failed_;
}

// Moves the result out, so it is meant to be collected once, after done() has returned true. The
// done flag stays set afterwards and does not tell whether the result has already been taken.
veldran::window::WordContextOutcome::Result veldran::window::WordContextOutcome::take()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // The returned object is built before the guard is released, so the move itself still happens
    // under the lock.
    return std::move(result_);
}
