// The concordance page: the search card with its query row, the status row and the results
// card with its actions bar, table and pager. Controls that other features made are moved
// in and keep their connections; hidden check boxes stay the state, mirrored by buttons.

#include "window/concordance/concordance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/part_slot.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"

#include "window/concordance/concordance_area.h"

#include "models/concordance_table_model.h"
#include "shell/calm_results_card.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_context_popover.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/calm_query_clear_button.h"
#include "widgets/calm_scope_arrow_button.h"
#include "widgets/centered_check_box_delegate.h"
#include "widgets/see_through_indicator_style.h"
#include "widgets/concordance_text_delegate.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/filled_table_grid.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/whole_character_validator.h"
#include "window/common/calm_adoption.h"
#include "window/common/results_card_frame.h"
#include "window/common/results_card_parts.h"
#include "window/concordance/concordance_page_rules.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopWidget>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using veldran::window::query_is_phrase;

namespace {

// Starts from the application font, so family and size follow the user's settings and only the
// weight is forced to normal.
QFont normal_weight_application_font()
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Normal);
    return font;
}

// A style sheet is not applied again by itself when a property it selects on changes. Taking the
// polish off and putting it on makes the style read its rules anew.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// A choice made in the match combo is written back to the radio buttons, the partial box
// or the marker flag.
void calm_match_mode_changed(Main &window, int index)
{
    // The marker choice is recognised by its text, because an index means different things in the
    // word list and the phrase list. Without a combo the text is empty and counts as an ordinary
    // choice.
    const QString text = window.concordance_shared().concordance_page().calm_match_combo.isNull()
                             ? QString()
                             : window.concordance_shared().concordance_page().calm_match_combo->itemText(index);
    const bool between = text == veldran::window::BETWEEN_MARKERS_LABEL;
    // The placeholder, search mode, scope options and dirty mark are touched only when the marker
    // flag really flips. Going from one ordinary choice to another leaves them alone.
    if (between != window.concordance_part().concordance_area().between_markers_active()) {
        window.concordance_part().concordance_area().set_between_markers_active(between);
        window.lineEdit->setPlaceholderText(between ? QStringLiteral("Start marker \u2026 End marker")
                                                    : QStringLiteral("Search the corpus\u2026"));
        window.update_search_mode(window.lineEdit->text());
        window.update_search_scope_options(false);
        window.mark_project_dirty();
    }
    // The radio buttons and the partial box keep their earlier state during a marker search, so
    // they still hold a valid choice when it ends.
    if (between) {
        return;
    }
    if (query_is_phrase(window.lineEdit->text())) {
        // In the phrase list entry 1 stands for a partial final word; any other entry that gets
        // here clears the box.
        window.controls().check_partial_final_word->setChecked(index == 1);
        return;
    }
    const std::array<QRadioButton *, 4> radios{window.radio_equals, window.radio_starts_with, window.radio_ends_with,
                                               window.radio_anywhere};
    // The order of the array is the order of the entries in the word list: index 2 checks
    // radio_ends_with. An index of -1, which a combo without a current entry reports, changes
    // nothing.
    if (index >= 0 && index < 4) {
        radios.at(static_cast<std::size_t>(index))->setChecked(true);
    }
}

bool show_calm_concordance_selection_menu(Main &window)
{
    // The result tells whether a menu was opened. A disabled button refuses it here too, so a call
    // that does not come from a click follows the same rule.
    if (window.concordance_shared().concordance_page().calm_select_results_button.isNull() ||
        window.concordance_shared().concordance_page().calm_results_selection_menu.isNull() ||
        !window.concordance_shared().concordance_page().calm_select_results_button->isEnabled()) {
        return false;
    }
    // Entry texts and enabled states are refreshed first, so the menu opens with the checks as
    // they are now.
    window.sync_calm_results_actions();
    window.style_popup_menu(window.concordance_shared().concordance_page().calm_results_selection_menu);
    // The wished place is 2 px under the button; popup_menu_position() has the last word on where
    // the menu goes.
    const QPoint requested = window.concordance_shared().concordance_page().calm_select_results_button->mapToGlobal(
        QPoint(0, window.concordance_shared().concordance_page().calm_select_results_button->height() + 2));
    window.concordance_shared().concordance_page().calm_results_selection_menu->popup(window.popup_menu_position(
        window.concordance_shared().concordance_page().calm_results_selection_menu, requested));
    return true;
}

// Places the popover from its own size, the button's place and the free area of the screen. The
// size has to be settled first, as the position is worked out from it.
void position_calm_context_popover(Main &window)
{
    QWidget *popover = window.controls().calm_context_popover;
    QWidget *button = window.concordance_part().calm_context_width_button;
    popover->adjustSize();
    // The preferred spot is 4 px under the button's lower left corner, in global coordinates
    // because the popover is moved on the screen and not inside the page.
    const QPoint anchor = button->mapToGlobal(QPoint(0, button->height() + 4));
    QRect area;
    // The screen under the anchor counts, so on a second display the popover stays there. A point
    // outside all screens falls back to the primary one, and with no screen the area stays empty.
    if (QScreen *screen = QGuiApplication::screenAt(anchor)) {
        area = screen->availableGeometry();
    } else if (QScreen *primary = QGuiApplication::primaryScreen()) {
        area = primary->availableGeometry();
    }
    // The button's upper edge is handed over as well, which gives the position rule a second edge
    // to place the popover against.
    const int above_top = button->mapToGlobal(QPoint(0, 0)).y();
    popover->move(veldran::window::context_popover_position(popover->size(), anchor, above_top, area));
}

// Changes only the draft in the popover: the unit becomes characters and the number 80. The
// results and the width in use stay as they are until Apply is pressed.
void reset_calm_context_width_draft(Main &window)
{
    // The mode comes first, since it sets the range to 20 to 2000 and loads the width in use; the
    // 80 then replaces that number.
    window.set_calm_context_popover_mode(QStringLiteral("characters"), true);
    auto *value_box = qobject_cast<QSpinBox *>(window.controls().calm_context_value_spin.data());
    {
        const QSignalBlocker blocker(value_box);
        value_box->setValue(80);
    }
    // The whole number is selected and focused, so the next typed digits replace it.
    value_box->selectAll();
    value_box->setFocus(Qt::PopupFocusReason);
}

}  // namespace

// Builds the page once and stores each control in the page record or the shared controls as it
// goes. The form's own widgets, the shared check boxes and spin boxes and the concordance area
// must exist before the call. The sync methods run at the end, because they read many of the
// controls made here.
QWidget *Main::ConcordanceShared::_build_calm_concordance_page(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("calmConcordancePage"));
    auto *page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->setSpacing(8);

    auto *search_card = new QFrame(page);
    search_card->setObjectName(QStringLiteral("calmSearchCard"));
    search_card->setFixedHeight(58);
    auto *search_card_layout = new QVBoxLayout(search_card);
    search_card_layout->setContentsMargins(8, 10, 8, 12);
    search_card_layout->setSpacing(0);

    _window.concordance_shared().concordance_page().calm_query_row = new QHBoxLayout();
    _window.concordance_shared().concordance_page().calm_query_row->setContentsMargins(0, 0, 0, 0);
    _window.concordance_shared().concordance_page().calm_query_row->setSpacing(10);

    auto *query_control = new QFrame(search_card);
    query_control->setObjectName(QStringLiteral("calmQueryControl"));
    query_control->setProperty("focused", false);
    query_control->setFixedHeight(36);
    query_control->setMinimumWidth(220);
    query_control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *query_control_layout = new QHBoxLayout(query_control);
    query_control_layout->setContentsMargins(0, 0, 0, 0);
    query_control_layout->setSpacing(0);
    _window.concordance_shared().concordance_page().calm_query_control = query_control;

    _calm_reparent(_window.lineEdit, query_control);
    _window.lineEdit->setProperty("calmSearchQuery", true);
    _window.lineEdit->setPlaceholderText(QStringLiteral("Search the corpus\u2026"));
    _window.lineEdit->setValidator(new WholeCharacterValidator(-1, _window.lineEdit));
    veldran::window::fill_bordered_frame(_window.lineEdit, QSize(QWIDGETSIZE_MAX, 36));
    // The right margin of 30 px leaves room for the 24 px clear button, so a long query does not
    // run under it.
    _window.lineEdit->setTextMargins(0, 0, 30, 0);

    // The button is a child of the field and belongs to no layout, so its place has to be worked
    // out by hand.
    auto *clear = new CalmQueryClearButton(_window.lineEdit);
    clear->setObjectName(QStringLiteral("calmQueryClear"));
    clear->setToolTip(QStringLiteral("Clear search text"));
    clear->setAccessibleName(QStringLiteral("Clear search text"));
    // A click must not take the keyboard away from the query field.
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setFixedSize(24, 24);
    _window.controls().calm_query_clear_button = clear;
    connect(clear, &QToolButton::clicked, _window.lineEdit, &QLineEdit::clear);
    // Clearing also puts the cursor in the field, even if the focus was elsewhere before the
    // click. It runs after the clear, as Qt calls slots in the order they were connected.
    connect(clear, &QToolButton::clicked, _window.lineEdit, [this] { _window.lineEdit->setFocus(); });
    connect(_window.lineEdit, &QLineEdit::textChanged, clear,
            [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    _window.lineEdit->installEventFilter(&_window);
    _window.concordance_part().position_calm_query_clear_button();
    // textChanged reports later changes only, so a query already in the field needs this first
    // setting.
    clear->setVisible(!_window.lineEdit->text().isEmpty());
    query_control_layout->addWidget(_window.lineEdit);
    // The query field has the only stretch in the row, so it takes the spare width and the other
    // controls keep theirs.
    _window.concordance_shared().concordance_page().calm_query_row->addWidget(query_control, 1, Qt::AlignVCenter);

    auto *match_control = new QFrame(search_card);
    match_control->setObjectName(QStringLiteral("calmMatchControl"));
    // 170 px at least, wider where the combo's longest entry needs it in the style shown.
    match_control->setFixedHeight(36);
    match_control->setMinimumWidth(170);
    match_control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *match_layout = new QHBoxLayout(match_control);
    match_layout->setContentsMargins(0, 0, 0, 0);
    match_layout->setSpacing(0);
    _window.concordance_shared().concordance_page().calm_match_control = match_control;
    auto *combo = new CalmMatchComboBox(match_control);
    combo->setObjectName(QStringLiteral("calmMatchCombo"));
    veldran::window::fill_bordered_frame(combo, QSize(QWIDGETSIZE_MAX, 36));
    combo->setFont(normal_weight_application_font());
    _window.concordance_shared().concordance_page().calm_match_combo = combo;
    // A user's choice arrives here and goes on to the real controls. Changes made by the sync
    // methods do not, because they block the combo's signals.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), &_window,
            [this](int index) { calm_match_mode_changed(*&_window, index); });
    // These controls hold the real match mode and may be switched from outside the page, for
    // instance when a saved state is restored. Each toggle brings the combo into line.
    for (QAbstractButton *radio : {static_cast<QAbstractButton *>(_window.radio_equals),
                                   static_cast<QAbstractButton *>(_window.radio_starts_with),
                                   static_cast<QAbstractButton *>(_window.radio_ends_with),
                                   static_cast<QAbstractButton *>(_window.radio_anywhere),
                                   static_cast<QAbstractButton *>(_window.controls().check_partial_final_word)}) {
        connect(radio, &QAbstractButton::toggled, &_window, &Main::_sync_calm_match_combo);
    }
    // One more typed word can turn a single word into a phrase, which has a different list of
    // choices.
    connect(_window.lineEdit, &QLineEdit::textChanged, &_window, &Main::_configure_calm_match_modes);
    match_layout->addWidget(combo);
    _window.concordance_shared().concordance_page().calm_query_row->addWidget(match_control);

    auto *search_button = qobject_cast<QPushButton *>(_window.controls().btn_execute_search.data());
    _calm_reparent(search_button, search_card);
    _window.appearance_shared().forget_dark_widget_style(search_button);
    search_button->setObjectName(QStringLiteral("calmSearchButton"));
    search_button->setText(QStringLiteral("Search"));
    search_button->setFixedSize(150, 36);
    _window.concordance_shared().concordance_page().calm_query_row->addWidget(search_button);
    search_card_layout->addLayout(_window.concordance_shared().concordance_page().calm_query_row);
    page_layout->addWidget(search_card, 0);

    // ---- Search options: hidden check boxes, visible mirror buttons ----
    auto *option_bar = new QFrame(search_card);
    option_bar->setObjectName(QStringLiteral("calmSearchOptions"));
    option_bar->setFixedSize(250, 36);
    auto *option_row = new QHBoxLayout(option_bar);
    option_row->setContentsMargins(0, 0, 0, 0);
    option_row->setSpacing(10);
    const std::vector<std::pair<QAbstractButton *, QString>> option_boxes{
        {_window.controls().check_case_sensitive, QStringLiteral("Case-sensitive")},
        {_window.controls().check_search_comments, QStringLiteral("Include comments")},
        {_window.concordance_shared().concordance_page().check_keep_apostrophes, QStringLiteral("Join at apostrophes")},
    };
    for (const auto &[box, text] : option_boxes) {
        _calm_reparent(box, option_bar);
        _window.appearance_shared().forget_dark_widget_style(box);
        box->setFont(normal_weight_application_font());
        box->setText(text);
        // The boxes are hidden but go on holding the option, so code that reads or sets them needs
        // to know nothing of the new buttons.
        box->hide();
    }
    // Makes a button that mirrors a hidden check box in both directions. A click sets the box, and
    // a toggle of the box sets the button. This cannot run in a circle: setChecked() does not emit
    // clicked, and setting a state that already holds emits nothing.
    auto option_button = [option_bar, option_row](const QString &text, const QString &accessible_name,
                                                  QAbstractButton *source, const QString &icon_kind) {
        auto *button = new QPushButton(text, option_bar);
        button->setObjectName(QStringLiteral("calmSearchOptionButton"));
        button->setProperty("quietGlassControl", true);
        button->setProperty("calmSearchIconKind", icon_kind);
        button->setCheckable(true);
        // Copied once by hand, because the connection below reports changes only and the box may
        // already be checked.
        button->setChecked(source->isChecked());
        button->setAccessibleName(accessible_name);
        button->setToolTip(source->toolTip());
        button->setFixedHeight(36);
        button->setIconSize(QSize(15, 15));
        connect(button, &QPushButton::clicked, source, &QAbstractButton::setChecked);
        connect(source, &QAbstractButton::toggled, button, &QPushButton::setChecked);
        option_row->addWidget(button);
        return button;
    };
    // Shown without text, so the accessible name is what a screen reader has to read out.
    _window.concordance_shared().concordance_page().calm_case_option_button = option_button(
        QString(), QStringLiteral("Case-sensitive"), _window.controls().check_case_sensitive, QStringLiteral("case"));
    _window.concordance_shared().concordance_page().calm_comments_option_button =
        option_button(QString(), QStringLiteral("Include comments"), _window.controls().check_search_comments,
                      QStringLiteral("comments"));
    _window.concordance_shared().concordance_page().calm_apostrophe_option_button =
        option_button(QStringLiteral("Join at apostrophes"), QStringLiteral("Join at apostrophes"),
                      _window.concordance_shared().concordance_page().check_keep_apostrophes, QStringLiteral("links"));
    // The two buttons without text become squares of 36 by 36 px, while the apostrophe button
    // keeps the width its words need.
    for (QPushButton *icon_only :
         {_window.concordance_shared().concordance_page().calm_case_option_button.data(),
          _window.concordance_shared().concordance_page().calm_comments_option_button.data()}) {
        icon_only->setProperty("calmIconOnly", true);
        icon_only->setFixedWidth(36);
    }
    auto *limit_control = new QWidget(option_bar);
    limit_control->setObjectName(QStringLiteral("calmMarkerLimitControl"));
    limit_control->setFixedSize(156, 36);
    auto *limit_layout = new QHBoxLayout(limit_control);
    limit_layout->setContentsMargins(8, 4, 4, 4);
    limit_layout->setSpacing(4);
    auto *limit_label = new QLabel(QStringLiteral("Up to"), limit_control);
    limit_label->setObjectName(QStringLiteral("calmMarkerLimitLabel"));
    limit_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *limit_spin = new ElegantSpinBox(limit_control);
    limit_spin->setObjectName(QStringLiteral("calmMarkerLimitSpin"));
    limit_spin->setFixedSize(112, 28);
    // Zero is the minimum, and a spin box shows its special text at the minimum: 0 reads as Any
    // length, while 5 reads as 5 words.
    limit_spin->setRange(0, 9999);
    limit_spin->setSingleStep(1);
    limit_spin->setSpecialValueText(QStringLiteral("Any length"));
    limit_spin->setSuffix(QStringLiteral(" words"));
    limit_spin->setValue(0);
    limit_spin->setAlignment(Qt::AlignCenter);
    limit_spin->setToolTip(
        QStringLiteral("Exclude passages longer than this number of words. Choose Any length to remove the limit"));
    // Connected after the first value is set, so building the page does not mark the project as
    // changed.
    connect(limit_spin, QOverload<int>::of(&QSpinBox::valueChanged), &_window,
            [this] { _window.mark_project_dirty(); });
    limit_layout->addWidget(limit_label, 0, Qt::AlignVCenter);
    limit_layout->addWidget(limit_spin, 0, Qt::AlignVCenter);
    option_row->addWidget(limit_control, 0, Qt::AlignVCenter);
    // Starts out of sight, since a word limit has a meaning for marker searches alone.
    limit_control->hide();
    option_row->addStretch(1);
    _window.concordance_shared().concordance_page().calm_marker_limit_control = limit_control;
    _window.concordance_shared().concordance_page().calm_marker_limit_label = limit_label;
    _window.controls().calm_marker_limit_spin = limit_spin;
    // At this point the row holds the query field at 0, the match control at 1 and the Search
    // button at 2. Inserting at 2 puts the options before the button, which moves to 3.
    _window.concordance_shared().concordance_page().calm_query_row->insertWidget(2, option_bar, 0, Qt::AlignVCenter);
    // A layout can align only the widgets it already holds, so this has to come after the
    // insertion.
    for (QWidget *item : {static_cast<QWidget *>(query_control), static_cast<QWidget *>(match_control),
                          static_cast<QWidget *>(option_bar), static_cast<QWidget *>(search_button)}) {
        _window.concordance_shared().concordance_page().calm_query_row->setAlignment(item, Qt::AlignVCenter);
    }
    // With the rail open on a laptop screen the row is wider than the page: the options
    // then take a second line rather than slide under the Search button.
    auto *second_row = new QHBoxLayout();
    second_row->setContentsMargins(0, 0, 0, 0);
    second_row->setSpacing(0);
    search_card_layout->addLayout(second_row);
    _window.concordance_shared().concordance_page().calm_query_second_row = second_row;
    _window.concordance_shared().concordance_page().calm_search_options = option_bar;
    // Called once the row, its second line and the option bar are all stored, as the area finds
    // them through the page record.
    _window.concordance_part()._concordance_area->watch_query_row();

    // ---- Status row ----
    QWidget *status = _calm_reparent(_window.concordance_shared().concordance_page().search_status_container, page);
    status->setObjectName(QStringLiteral("calmSearchStatus"));
    status->setFixedHeight(26);
    // The container has to arrive with a vertical layout whose first item is the horizontal status
    // row. The steps below work on that row directly, so a change to how the container is built
    // must keep this shape.
    auto *status_layout = qobject_cast<QVBoxLayout *>(status->layout());
    status_layout->setContentsMargins(5, 0, 5, 0);
    auto *status_row = qobject_cast<QHBoxLayout *>(status_layout->itemAt(0)->layout());
    // The order widgets are optional, here and in the loops below; a form without them still gets
    // a status row.
    if (_window.concordance_shared().concordance_page().concordance_order_stack != nullptr) {
        _window.concordance_shared().concordance_page().concordance_order_stack->setObjectName(
            QStringLiteral("calmOrderStack"));
    }
    for (QWidget *order_page : {_window.concordance_shared().concordance_page().concordance_order_original_page,
                                _window.concordance_shared().concordance_page().concordance_order_sorted_page}) {
        if (order_page != nullptr) {
            order_page->setObjectName(QStringLiteral("calmOrderPage"));
        }
    }
    // The strip's background shows through the indicator.
    for (QWidget *order_part : {_window.concordance_shared().concordance_page().concordance_order_stack,
                                _window.concordance_shared().concordance_page().concordance_order_original_page,
                                _window.concordance_shared().concordance_page().concordance_order_sorted_page}) {
        if (order_part != nullptr) {
            order_part->setAutoFillBackground(false);
            order_part->setStyleSheet(QString());
        }
    }
    auto *pill = new QFrame(status);
    pill->setObjectName(QStringLiteral("calmScopePill"));
    pill->setFixedHeight(26);
    auto *pill_layout = new QHBoxLayout(pill);
    pill_layout->setContentsMargins(9, 1, 6, 1);
    pill_layout->setSpacing(3);
    _window.concordance_shared().concordance_page().calm_scope_pill = pill;
    // The pill must be in the page record before the area starts to watch the scope row.
    _window.concordance_part()._concordance_area->watch_scope_row();
    QAbstractButton *scope_button = _window.concordance_shared().concordance_page().btn_scope_details;
    // Taken out of the row first, because the button is about to move into the pill and a widget
    // should sit in one layout only.
    status_row->removeWidget(scope_button);
    // The header's plain arrow gives way to the painted chevron under the same member, so
    // whatever turns or enables the arrow reaches the new one.
    if (QToolButton *classic_arrow = _window.concordance_part().btn_scope_arrow) {
        status_row->removeWidget(classic_arrow);
        // deleteLater() waits for the event loop, so without hiding it the old arrow could still
        // be painted beside the new one.
        classic_arrow->hide();
        classic_arrow->deleteLater();
    }
    auto *arrow = new CalmScopeArrowButton(pill);
    _window.concordance_part().btn_scope_arrow = arrow;
    arrow->setArrowType(Qt::RightArrow);
    arrow->setFixedSize(14, 18);
    // Like the plain arrow: nothing to show until a search completes with details.
    arrow->setEnabled(false);
    connect(arrow, &QToolButton::clicked, &_window,
            veldran::window::part_slot(_window.concordance_part(), &Main::ConcordancePart::toggle_scope_details));
    _calm_reparent(scope_button, pill);
    scope_button->setObjectName(QStringLiteral("calmScopeDetails"));
    arrow->setObjectName(QStringLiteral("calmScopeArrow"));
    scope_button->setStyleSheet(QString());
    arrow->setStyleSheet(QString());
    pill_layout->addWidget(scope_button);
    pill_layout->addWidget(arrow, 0, Qt::AlignVCenter);
    // Put at the front of the row, before the labels for the count and the time.
    status_row->insertWidget(0, pill);
    for (QWidget *item : {static_cast<QWidget *>(pill), static_cast<QWidget *>(_window.label_n_tkn_found),
                          static_cast<QWidget *>(_window.label_time_taken),
                          _window.concordance_shared().concordance_page().concordance_order_stack}) {
        if (item != nullptr) {
            status_row->setAlignment(item, Qt::AlignVCenter);
        }
    }
    page_layout->addWidget(status, 0);

    // ---- Results card ----
    const auto frame = veldran::window::build_results_card_frame(page, {37, QMargins(10, 5, 10, 5), 6});
    // The frame comes ready made with its card, bar and layouts. The bar goes into the card
    // further down, after it is filled, so it lands above the table.
    auto *card = frame.card;
    auto *card_layout = frame.card_layout;
    auto *bar = frame.bar;
    auto *bar_layout = frame.bar_layout;
    _window.controls().calm_results_card = card;
    _window.concordance_shared().concordance_page().calm_results_actions = bar;

    // Context width control and its popover.
    auto *context_button = new CalmChevronToolButton(bar);
    context_button->setObjectName(QStringLiteral("calmContextControl"));
    context_button->setFixedSize(218, 25);
    context_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    context_button->setCursor(Qt::PointingHandCursor);
    context_button->setToolTip(QStringLiteral("Change how much context is displayed on each side"));
    connect(
        context_button, &QToolButton::clicked, &_window,
        veldran::window::part_slot(_window.concordance_part(), &Main::ConcordancePart::toggle_calm_context_popover));
    bar_layout->addWidget(context_button, 0, Qt::AlignVCenter);
    _window.concordance_part().calm_context_width_button = context_button;

    // The popover is a child of the window and not of the bar, so the bar's 25 px controls and
    // edges do not confine it.
    auto *popover = new CalmContextPopover(&_window);
    popover->setFixedWidth(320);
    auto *popover_layout = new QVBoxLayout(popover);
    popover_layout->setContentsMargins(14, 14, 14, 14);
    popover_layout->setSpacing(12);
    auto *heading = new QLabel(QStringLiteral("Context display"), popover);
    heading->setObjectName(QStringLiteral("calmContextHeading"));
    QFont heading_font = heading->font();
    heading_font.setBold(false);
    heading_font.setWeight(QFont::Normal);
    heading_font.setPointSize(12);
    heading->setFont(heading_font);
    popover_layout->addWidget(heading);
    auto *unit_selector = new QFrame(popover);
    unit_selector->setObjectName(QStringLiteral("calmContextUnitSelector"));
    unit_selector->setFixedHeight(31);
    unit_selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *unit_layout = new QHBoxLayout(unit_selector);
    unit_layout->setContentsMargins(2, 2, 2, 2);
    unit_layout->setSpacing(2);
    // An exclusive group keeps one unit checked: clicking the checked button again cannot leave
    // both off.
    auto *unit_group = new QButtonGroup(unit_selector);
    unit_group->setExclusive(true);
    // Makes one unit button. The mode is captured by value, since the argument is gone when the
    // click comes. A click switches the popover's draft and leaves the results alone.
    auto unit_button = [this, unit_selector, unit_layout, unit_group](const QString &text, const QString &mode) {
        auto *button = new QPushButton(text, unit_selector);
        button->setObjectName(QStringLiteral("calmContextUnit"));
        button->setCheckable(true);
        // The keyboard stays in the number field while the unit is changed with the mouse.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(27);
        connect(button, &QPushButton::clicked, &_window, [this, mode] { _window.set_calm_context_popover_mode(mode); });
        unit_group->addButton(button);
        unit_layout->addWidget(button, 1);
        return button;
    };
    _window.controls().calm_context_words_button = unit_button(QStringLiteral("Words"), QStringLiteral("words"));
    _window.controls().calm_context_characters_button =
        unit_button(QStringLiteral("Characters"), QStringLiteral("characters"));
    popover_layout->addWidget(unit_selector);
    auto *value_row = new QHBoxLayout();
    value_row->setContentsMargins(0, 0, 0, 0);
    value_row->setSpacing(8);
    auto *value_label = new QLabel(QStringLiteral("Per side"), popover);
    value_label->setObjectName(QStringLiteral("calmContextPopoverLabel"));
    auto *value_spin = new ElegantSpinBox(popover);
    value_spin->setObjectName(QStringLiteral("calmContextValue"));
    value_spin->setFixedSize(86, 30);
    // Without tracking, valueChanged is not emitted for each digit, so typing 120 does not report
    // 1 and 12 on the way.
    value_spin->setKeyboardTracking(false);
    // Return in the spin box's inner editor does the same as the Apply button.
    connect(value_spin->findChild<QLineEdit *>(), &QLineEdit::returnPressed, &_window,
            veldran::window::part_slot(_window.concordance_part(), &Main::ConcordancePart::apply_calm_context_width));
    auto *reset_button = new QPushButton(QStringLiteral("Reset"), popover);
    reset_button->setObjectName(QStringLiteral("calmContextReset"));
    reset_button->setFixedSize(54, 30);
    reset_button->setFocusPolicy(Qt::NoFocus);
    connect(reset_button, &QPushButton::clicked, &_window, [this] { reset_calm_context_width_draft(*&_window); });
    auto *apply_button = new QPushButton(QStringLiteral("Apply"), popover);
    apply_button->setObjectName(QStringLiteral("calmContextApply"));
    apply_button->setFixedSize(70, 30);
    connect(apply_button, &QPushButton::clicked, &_window,
            veldran::window::part_slot(_window.concordance_part(), &Main::ConcordancePart::apply_calm_context_width));
    value_row->addWidget(value_label);
    value_row->addWidget(value_spin);
    value_row->addWidget(reset_button);
    value_row->addWidget(apply_button);
    popover_layout->addLayout(value_row);
    // Sized while hidden, so its first showing does not start from a default size.
    popover->adjustSize();
    popover->hide();
    _window.controls().calm_context_popover = popover;
    _window.concordance_shared().concordance_page().calm_context_units_label = heading;
    _window.concordance_shared().concordance_page().calm_context_unit_group = unit_group;
    _window.concordance_shared().concordance_page().calm_context_value_label = value_label;
    _window.controls().calm_context_value_spin = value_spin;
    _window.controls().calm_context_reset_button = reset_button;
    _window.controls().calm_context_apply_button = apply_button;

    // Selection label and select button with its menu.
    auto *selection_label = new QLabel(QString(), bar);
    selection_label->setObjectName(QStringLiteral("calmResultsSelectionLabel"));
    _window.concordance_shared().concordance_page().calm_results_selection_label = selection_label;
    auto *select_button = new CalmChevronToolButton(bar);
    select_button->setText(QStringLiteral("Select all"));
    select_button->setObjectName(QStringLiteral("calmResultActionMenu"));
    // The chevron promises a menu, so it stays off until sync_calm_results_actions() finds a state
    // that calls for one.
    select_button->setProperty("calmChevronVisible", false);
    select_button->setToolTip(QStringLiteral("Select or clear results"));
    // The menu is not attached to the click: the handler decides between opening it and switching
    // the checks directly.
    connect(select_button, &QToolButton::clicked, &_window, [this] { _window.handle_calm_select_results_button(); });
    _window.concordance_shared().concordance_page().calm_select_results_button = select_button;
    QMenu *selection_menu = _window.appearance_shared().create_popup_menu(select_button);
    _window.concordance_shared().concordance_page().calm_results_selection_menu = selection_menu;
    _window.concordance_shared().concordance_page().calm_select_current_page_action =
        selection_menu->addAction(QStringLiteral("Select current page"));
    _window.concordance_shared().concordance_page().calm_select_all_results_action =
        selection_menu->addAction(QStringLiteral("Select all results"));
    selection_menu->addSeparator();
    _window.concordance_shared().concordance_page().calm_deselect_current_page_action =
        selection_menu->addAction(QStringLiteral("Deselect current page"));
    _window.concordance_shared().concordance_page().calm_deselect_all_results_action =
        selection_menu->addAction(QStringLiteral("Deselect all"));
    // The four entries differ in two ways: this page or all results, and checking or clearing. The
    // area does the work, and the entries themselves hold no state.
    connect(_window.concordance_shared().concordance_page().calm_select_current_page_action, &QAction::triggered,
            &_window, [this] { _window.concordance_part()._concordance_area->set_page_checked(true); });
    connect(_window.concordance_shared().concordance_page().calm_select_all_results_action, &QAction::triggered,
            &_window, [this] { _window.concordance_part()._concordance_area->set_all_checked(true); });
    connect(_window.concordance_shared().concordance_page().calm_deselect_current_page_action, &QAction::triggered,
            &_window, [this] { _window.concordance_part()._concordance_area->set_page_checked(false); });
    connect(_window.concordance_shared().concordance_page().calm_deselect_all_results_action, &QAction::triggered,
            &_window, [this] { _window.concordance_part()._concordance_area->set_all_checked(false); });
    bar_layout->addWidget(selection_label);
    // The stretch keeps the context button and the selection label on the left and pushes the
    // commands to the right edge.
    bar_layout->addStretch(1);
    bar_layout->addWidget(select_button);

    // The commands run through the hidden form buttons, whose connections do the work.
    auto *add_button = new QPushButton(QStringLiteral("Add to Clipboard"), bar);
    add_button->setObjectName(QStringLiteral("calmResultAction"));
    add_button->setToolTip(QStringLiteral("Add the selected results to the VELDRAN Clipboard"));
    // click() works on a hidden button but does nothing on a disabled one, so the form's button
    // has to stay enabled for this command to run.
    connect(add_button, &QPushButton::clicked, _window.btn_add_to_list, &QPushButton::click);
    // Connected second, so the bar is refreshed after the form button's own slots have run.
    connect(add_button, &QPushButton::clicked, &_window, [this] { _window.sync_calm_results_actions(); });
    _window.controls().calm_add_to_clipboard_button = add_button;
    auto *export_button = new CalmChevronToolButton(bar);
    export_button->setText(QStringLiteral("Export"));
    export_button->setObjectName(QStringLiteral("calmResultActionMenu"));
    export_button->setToolTip(QStringLiteral("Export selected results or the full concordance"));
    export_button->setFixedSize(74, 25);
    connect(export_button, &QToolButton::clicked, &_window, [this] { _window.show_calm_concordance_export_menu(); });
    _window.controls().calm_export_results_button = export_button;
    QMenu *export_menu = _window.appearance_shared().create_popup_menu(export_button);
    _window.concordance_shared().concordance_page().calm_export_results_menu = export_menu;
    _window.concordance_shared().concordance_page().calm_export_selected_action =
        export_menu->addAction(QStringLiteral("Selected results\u2026"));
    _window.concordance_shared().concordance_page().calm_export_full_action =
        export_menu->addAction(QStringLiteral("Full concordance\u2026"));
    // Both entries go through form buttons as well, which keeps one path for each export.
    connect(_window.concordance_shared().concordance_page().calm_export_selected_action, &QAction::triggered,
            _window.btn_export_results, &QPushButton::click);
    connect(_window.concordance_shared().concordance_page().calm_export_full_action, &QAction::triggered,
            _window.btn_export_full_concordance, &QPushButton::click);
    auto *clear_results = new QPushButton(QStringLiteral("Clear"), bar);
    clear_results->setObjectName(QStringLiteral("calmResultAction"));
    clear_results->setProperty("destructive", true);
    clear_results->setToolTip(QStringLiteral("Clear the current Dududividur results"));
    connect(clear_results, &QPushButton::clicked, _window.btn_clear_results, &QPushButton::click);
    // Runs after the clearing itself, so the bar sees the table without its results.
    connect(clear_results, &QPushButton::clicked, &_window, [this] { _window.sync_calm_results_actions(); });
    _window.concordance_shared().concordance_page().calm_clear_results_button = clear_results;
    bar_layout->addWidget(add_button);
    bar_layout->addWidget(export_button);
    bar_layout->addWidget(clear_results);
    card_layout->addWidget(bar, 0);
    // The progress line is a child of the bar but is not added to its layout. It lies over the
    // bar, takes no space from the buttons, and has to be placed by position_progress().
    auto *progress = new QProgressBar(bar);
    progress->setObjectName(QStringLiteral("calmConcordanceProgress"));
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    progress->setFixedHeight(3);
    // Clicks pass through the line to whatever lies under it.
    progress->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    progress->setValue(0);
    progress->hide();
    _window.concordance_shared().concordance_page().calm_concordance_progress = progress;
    bar->installEventFilter(&_window);
    // Gives the line its first place; being outside the layout, it would otherwise keep a default
    // size and spot.
    _window.concordance_part()._concordance_area->position_progress();

    // ---- Results table and pager ----
    _calm_reparent(_window.table_results_concordance, card);
    _window.table_results_concordance->setObjectName(QStringLiteral("calmResultsTable"));
    _window.appearance_shared().forget_dark_widget_style(_window.table_results_concordance);
    _window.table_results_concordance->setFrameShape(QFrame::NoFrame);
    // A page of results paints over a hundred text cells at once; this delegate shapes each
    // text once instead of several times, with the same pixels.
    _window.table_results_concordance->setItemDelegate(new ConcordanceTextDelegate(_window.table_results_concordance));
    // A view does not own its delegates. Making the table the parent ties their lifetimes
    // together.
    auto *check_delegate = new CenteredCheckBoxDelegate(_window.table_results_concordance);
    _window.concordance_shared().concordance_page().calm_results_checkbox_delegate = check_delegate;
    // A delegate set for a column wins over the one set for the whole table, so column 6 draws
    // check boxes and the others draw text.
    _window.table_results_concordance->setItemDelegateForColumn(6, check_delegate);
    // The platform's box would hardly show on the results' card, light or dark.
    _window.table_results_concordance->setStyle(veldran::widgets::SeeThroughIndicatorStyle::instance());
    _window.table_results_concordance->verticalHeader()->hide();
    _window.table_results_concordance->verticalHeader()->setDefaultSectionSize(27);
    _window.table_results_concordance->horizontalHeader()->setFixedHeight(29);
    _window.table_results_concordance->setShowGrid(true);
    // Stroked one pixel at a time, the grid lines cost a results page more than its text.
    FilledTableGrid::install(_window.table_results_concordance);
    _window.concordance_shared().concordance_page().calm_concordance_primary_delegate =
        _window.shell_shared()._install_calm_selected_row_delegate(_window.table_results_concordance);
    // Only the table stretches, so extra height in the card goes to more visible rows and not to
    // the bar or pager.
    card_layout->addWidget(_window.table_results_concordance, 1);

    const auto pager_row = veldran::window::new_results_pager(card);
    QFrame *const pager = pager_row.first;
    QHBoxLayout *const pager_layout = pager_row.second;
    auto *previous = new QPushButton(QStringLiteral("Previous"), pager);
    previous->setObjectName(QStringLiteral("calmResultAction"));
    previous->setFixedSize(82, 25);
    auto *page_label = new QLabel(QString(), pager);
    page_label->setObjectName(QStringLiteral("calmConcordancePageLabel"));
    page_label->setAlignment(Qt::AlignCenter);
    // A steady minimum keeps Previous and Next from moving under the mouse when the page numbers
    // get longer, as long as the text fits in 270 px.
    page_label->setMinimumWidth(270);
    auto *next = new QPushButton(QStringLiteral("Next"), pager);
    next->setObjectName(QStringLiteral("calmResultAction"));
    next->setFixedSize(82, 25);
    // The step is relative, -1 back and 1 forward; sync_concordance_pager() switches the buttons
    // off at the first and last page.
    connect(previous, &QPushButton::clicked, &_window,
            [this] { _window.concordance_part()._concordance_area->change_page(-1); });
    connect(next, &QPushButton::clicked, &_window,
            [this] { _window.concordance_part()._concordance_area->change_page(1); });
    pager_layout->addStretch(1);
    pager_layout->addWidget(previous);
    pager_layout->addWidget(page_label);
    pager_layout->addWidget(next);
    pager_layout->addStretch(1);
    // Hidden until sync_concordance_pager() finds more results than one page holds.
    pager->hide();
    // Makes the first showing apply the style rules again, as they may have changed while the
    // pager was hidden.
    pager->setProperty(PAGER_NEEDS_POLISH, true);
    card_layout->addWidget(pager, 0);
    _window.controls().calm_concordance_pager = pager;
    _window.concordance_shared().concordance_page().calm_concordance_previous_page = previous;
    _window.concordance_shared().concordance_page().calm_concordance_page_label = page_label;
    _window.concordance_shared().concordance_page().calm_concordance_next_page = next;
    page_layout->addWidget(card, 1);

    // The old buttons are hidden and not deleted, because the new commands still click several of
    // them.
    for (QPushButton *legacy : {_window.btn_check_boxes_results, _window.btn_add_to_list, _window.btn_export_results,
                                _window.btn_export_full_concordance, _window.btn_clear_results}) {
        legacy->hide();
    }
    // The combo is still empty here; this fills it and selects the entry that matches the radio
    // buttons or the marker flag.
    _window._configure_calm_match_modes();
    // Both spin boxes are connected although the button shows one of them, since the unit in use
    // can change later.
    connect(_window.controls().spin_context_words, QOverload<int>::of(&QSpinBox::valueChanged), &_window,
            &Main::refresh_calm_context_width_button);
    connect(_window.controls().spin_context_chars, QOverload<int>::of(&QSpinBox::valueChanged), &_window,
            &Main::refresh_calm_context_width_button);
    _window.refresh_calm_context_width_button();
    update_active_selection_block();
    // Has to come last: it tests only the select button for null and then uses the labels, menus
    // and buttons of the whole bar.
    _window.sync_calm_results_actions();
    return page;
}

// Puts the clear button in its place from the current sizes of field and button. It has to run
// again whenever the field changes size, and does nothing while either of the two is missing.
void Main::ConcordancePart::position_calm_query_clear_button()
{
    if (_window.controls().calm_query_clear_button.isNull() || _window.lineEdit == nullptr) {
        return;
    }
    _window.controls().calm_query_clear_button->move(veldran::window::query_clear_button_position(
        _window.lineEdit->size(), _window.controls().calm_query_clear_button->size()));
}

// ---- Match modes ----------------------------------------------------------------------------

void Main::_configure_calm_match_modes()
{
    // A text change or a direct call may come while there is no combo, and then there is nothing
    // to fill.
    if (concordance_shared().concordance_page().calm_match_combo.isNull()) {
        return;
    }
    const bool phrase = query_is_phrase(lineEdit->text());
    // A marker search always holds two markers with a blank between them: the marker
    // choice stays when a word turns into a phrase, so nothing here clears it.
    const QStringList labels = veldran::window::match_choice_labels(phrase);
    QStringList current;
    for (int index = 0; index < concordance_shared().concordance_page().calm_match_combo->count(); ++index) {
        current.append(concordance_shared().concordance_page().calm_match_combo->itemText(index));
    }
    // The list is rebuilt only when its labels differ. Typing another letter of the same word
    // leaves it as it is, so an open list or a hovered entry is not disturbed at each key.
    if (current != labels) {
        // Clearing and filling moves the current entry to -1 and then to 0. With signals on, entry
        // 0 would be written back as the user's choice, and a checked radio_ends_with would give
        // way to radio_equals.
        const QSignalBlocker blocker(concordance_shared().concordance_page().calm_match_combo);
        concordance_shared().concordance_page().calm_match_combo->clear();
        concordance_shared().concordance_page().calm_match_combo->addItems(labels);
        // Tooltips are matched to labels by position, so the choice lists must have the same order
        // as the labels and at least as many entries; at() throws if one is too short.
        for (int index = 0; index < labels.size(); ++index) {
            const QString tooltip =
                phrase ? veldran::window::phrase_match_choices().at(static_cast<std::size_t>(index)).tooltip
                       : veldran::window::single_word_match_choices().at(static_cast<std::size_t>(index)).tooltip;
            concordance_shared().concordance_page().calm_match_combo->setItemData(index, tooltip, Qt::ToolTipRole);
        }
    }
    // Runs even if the labels stayed the same, and after a rebuild it replaces the entry 0 that
    // the filling left behind.
    _sync_calm_match_combo();
}

// Selects the entry that fits the real state, and never the other way round. The marker flag comes
// first, then a phrase query, then the radio buttons, because each earlier state makes the later
// ones irrelevant.
void Main::_sync_calm_match_combo()
{
    if (concordance_shared().concordance_page().calm_match_combo.isNull()) {
        return;
    }
    int target = 0;
    if (concordance_part()._concordance_area->between_markers_active()) {
        // If the marker label is not in the list, findText() gives -1 and the combo shows no
        // entry.
        target =
            concordance_shared().concordance_page().calm_match_combo->findText(veldran::window::BETWEEN_MARKERS_LABEL);
    } else if (query_is_phrase(lineEdit->text())) {
        target = controls().check_partial_final_word->isChecked() ? 1 : 0;
    } else {
        const std::array<QRadioButton *, 4> radios{radio_equals, radio_starts_with, radio_ends_with, radio_anywhere};
        const auto checked =
            std::find_if(radios.begin(), radios.end(), [](QRadioButton *radio) { return radio->isChecked(); });
        // The place in the array is the entry: radio_ends_with is the third and gives 2. With no
        // radio checked the first entry is taken.
        target = checked == radios.end() ? 0 : static_cast<int>(checked - radios.begin());
    }
    if (concordance_shared().concordance_page().calm_match_combo->currentIndex() != target) {
        // Blocked, so that showing the state is not taken for a choice and written back to the
        // same controls.
        const QSignalBlocker blocker(concordance_shared().concordance_page().calm_match_combo);
        concordance_shared().concordance_page().calm_match_combo->setCurrentIndex(target);
    }
}

// ---- Pager and header ---------------------------------------------------------------------

void Main::sync_concordance_pager()
{
    if (controls().calm_concordance_pager.isNull()) {
        return;
    }
    auto *model = qobject_cast<ConcordanceTableModel *>(table_results_concordance->model());
    // The pager needs a model that knows pages; with another model or none it is hidden.
    if (model == nullptr) {
        controls().calm_concordance_pager->hide();
        return;
    }
    concordance_part()._concordance_area->connect_pager_model(model);
    const std::int64_t total = model->total_row_count();
    const std::int64_t pages = model->page_count();
    // Compares results with the page size: if a page held 50, then 50 results would need no pager
    // and 51 would.
    const bool show = total > model->page_size();
    // Read before the visibility changes below. isHidden() tells whether the pager itself was
    // hidden, while isVisible() would also be false because the whole page is not on show.
    const bool appearing = show && controls().calm_concordance_pager->isHidden();
    controls().calm_concordance_pager->setVisible(show);
    if (appearing && controls().calm_concordance_pager->property(PAGER_NEEDS_POLISH).toBool()) {
        // Rules that changed while the controls were hidden reach them only now; every
        // search hides and shows the pager, so it is polished only after such a change.
        controls().calm_concordance_pager->setProperty(PAGER_NEEDS_POLISH, false);
        // The children are polished one by one, since polishing the frame again does not reach its
        // buttons and label.
        repolish(controls().calm_concordance_pager);
        for (QWidget *child : controls().calm_concordance_pager->findChildren<QWidget *>()) {
            repolish(child);
        }
    }
    // With no results the pager is already hidden and there is no page to describe, so the old
    // text stays unseen.
    if (total <= 0) {
        return;
    }
    const auto bounds = model->page_bounds();
    concordance_shared().concordance_page().calm_concordance_page_label->setText(
        veldran::window::concordance_pager_text(model->page_index(), pages, bounds.first, bounds.second, total));
    // Page indexes start at 0. With 3 pages, Previous is off on page 0 and Next is off on page 2,
    // because 2 + 1 is not below 3.
    concordance_shared().concordance_page().calm_concordance_previous_page->setEnabled(model->page_index() > 0);
    concordance_shared().concordance_page().calm_concordance_next_page->setEnabled(model->page_index() + 1 < pages);
}

// Shows a table's header when it has rows and hides it when it has none, and returns whether there
// are rows. The first call for a pair of model and table also connects the model, so later changes
// keep the header right without another call.
bool Main::ConcordanceShared::sync_result_table_header(QAbstractItemView *table)
{
    if (table == nullptr) {
        return false;
    }
    QAbstractItemModel *model = table->model();
    const bool has_rows = model != nullptr && model->rowCount() > 0;
    // The concordance table keeps its header even with no results, as long as its own kind of
    // model is set.
    const bool keep_empty_header =
        table == _window.table_results_concordance && qobject_cast<ConcordanceTableModel *>(model) != nullptr;
    // A view that is no QTableView has no header to switch here, but its model is still connected
    // and its rows are still reported.
    if (auto *view = qobject_cast<QTableView *>(table)) {
        view->horizontalHeader()->setVisible(has_rows || keep_empty_header);
    }
    if (model == nullptr) {
        return has_rows;
    }
    // The mark is kept on the model and its name contains the table's address. A model shown in
    // two tables is connected once for each, and a new model set on the same table starts without
    // a mark.
    const QByteArray marker =
        QByteArrayLiteral("calmEmptyHeaderConnected_") + QByteArray::number(reinterpret_cast<quintptr>(table));
    if (model->property(marker.constData()).toBool()) {
        return has_rows;
    }
    // The connections belong to the window, which may outlive the table, so the lambda holds a
    // guarded pointer and does nothing once the table is gone.
    const QPointer<QAbstractItemView> guarded(table);
    // A refresh comes back into this method, finds the mark and returns before the connections, so
    // they do not pile up with each change.
    auto refresh = [this, guarded] {
        if (guarded) {
            sync_result_table_header(guarded);
        }
    };
    connect(model, &QAbstractItemModel::rowsInserted, &_window, refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, &_window, refresh);
    connect(model, &QAbstractItemModel::modelReset, &_window, refresh);
    connect(model, &QAbstractItemModel::layoutChanged, &_window, refresh);
    model->setProperty(marker.constData(), true);
    return has_rows;
}

// ---- Results actions bar ----------------------------------------------------------------------

void Main::sync_calm_results_actions()
{
    // The select button stands for the whole bar: before the page is built there is nothing to
    // update.
    if (concordance_shared().concordance_page().calm_select_results_button.isNull()) {
        return;
    }
    QAbstractItemModel *model = table_results_concordance->model();
    auto *concordance = qobject_cast<ConcordanceTableModel *>(model);
    const std::int64_t row_count = model != nullptr ? model->rowCount() : 0;
    veldran::window::ResultsActionsInput input;
    input.has_model = model != nullptr;
    // The concordance model reports its total over all pages; for any other model the row count is
    // the total.
    input.total_count = concordance != nullptr ? concordance->total_row_count() : row_count;
    concordance_shared().sync_result_table_header(table_results_concordance);
    // Stays at -1 without a model or without such a column, and then no row is looked at for a
    // check.
    const int check_column = model != nullptr ? model_column(model, QStringLiteral("\u2611")) : -1;
    input.has_check_column = check_column >= 0;
    if (concordance != nullptr) {
        // The model keeps its own count over all pages, so no rows are walked here, which matters
        // as this method runs on check changes.
        input.checked_count = concordance->checked_count();
    } else if (auto *standard = qobject_cast<QStandardItemModel *>(model); standard != nullptr && check_column >= 0) {
        for (int row = 0; row < row_count; ++row) {
            // A standard model returns null for a cell that was never given an item; such a row
            // counts as unchecked.
            const QStandardItem *item = standard->item(row, check_column);
            if (item != nullptr && item->checkState() == Qt::Checked) {
                ++input.checked_count;
            }
        }
    } else if (model != nullptr && check_column >= 0) {
        // Any other model is asked through its check state role, which works without knowing its
        // items.
        for (int row = 0; row < row_count; ++row) {
            if (model->index(row, check_column).data(Qt::CheckStateRole).toInt() == Qt::Checked) {
                ++input.checked_count;
            }
        }
    }
    // The property on the model makes sure that it is connected once, though this method runs many
    // times. A new model lacks the property and is connected at its first sync.
    if (auto *standard = qobject_cast<QStandardItemModel *>(model);
        standard != nullptr && !standard->property("calmActionsConnected").toBool()) {
        connect(standard, &QStandardItemModel::itemChanged, this, [this] { sync_calm_results_actions(); });
        standard->setProperty("calmActionsConnected", true);
    } else if (concordance != nullptr && !concordance->property("calmActionsConnected").toBool()) {
        connect(concordance, &ConcordanceTableModel::itemChanged, this, [this] { sync_calm_results_actions(); });
        concordance->setProperty("calmActionsConnected", true);
    }
    input.page_count = concordance != nullptr ? concordance->page_count() : 1;
    if (concordance != nullptr) {
        const auto bounds = concordance->page_bounds();
        // The end bound is exclusive: bounds of 100 and 150 mean a page of 50 results. The last
        // page may hold fewer than the full page size.
        input.page_size = bounds.second - bounds.first;
        input.page_checked = concordance->page_checked_count();
    } else {
        // A model without pages counts as one page, so its page figures are the same as its
        // totals.
        input.page_size = row_count;
        input.page_checked = input.checked_count;
    }
    // A waiting add is passed on by itself and is not part of the lock below, so the rules can
    // tell it from one that is running.
    input.clipboard_add_queued = services_shared().heavy_operation_is_queued(QStringLiteral("clipboard_add"));
    const bool add_active = services_shared().heavy_operation_is_active(QStringLiteral("clipboard_add"));
    const bool export_active = services_shared().heavy_operation_is_active(QStringLiteral("clipboard_export"));
    const bool export_queued = services_shared().heavy_operation_is_queued(QStringLiteral("clipboard_export"));
    // The clipboard counts as locked while an add runs and while a clipboard export runs or waits.
    input.clipboard_locked = add_active || export_active || export_queued;
    // The decisions are made in one place from these numbers alone. What follows copies the answer
    // to the controls, so a new rule belongs in results_actions_state() and not in the lines
    // below.
    const veldran::window::ResultsActionsState state = veldran::window::results_actions_state(input);

    CalmChevronToolButton *select = concordance_shared().concordance_page().calm_select_results_button;
    select->setText(state.select_text);
    // Polishing again is costly next to the rest and is needed only when the property changes.
    // updateGeometry() then tells the layout that the button may want another width.
    if (select->property("calmChevronVisible").toBool() != state.select_chevron) {
        select->setProperty("calmChevronVisible", state.select_chevron);
        select->style()->unpolish(select);
        select->style()->polish(select);
        select->updateGeometry();
    }
    select->update();
    select->setEnabled(state.select_enabled);
    // The menu entries are refreshed along with the bar, even while the menu is closed, so they
    // are right whenever it opens.
    concordance_shared().concordance_page().calm_select_current_page_action->setText(state.select_page_text);
    concordance_shared().concordance_page().calm_select_all_results_action->setText(state.select_all_text);
    concordance_shared().concordance_page().calm_select_current_page_action->setEnabled(state.select_page_enabled);
    concordance_shared().concordance_page().calm_select_all_results_action->setEnabled(state.select_all_enabled);
    concordance_shared().concordance_page().calm_deselect_current_page_action->setEnabled(state.deselect_page_enabled);
    concordance_shared().concordance_page().calm_deselect_all_results_action->setEnabled(state.deselect_all_enabled);
    controls().calm_add_to_clipboard_button->setText(state.add_text);
    controls().calm_add_to_clipboard_button->setEnabled(state.add_enabled);
    controls().calm_export_results_button->setEnabled(state.export_enabled);
    concordance_shared().concordance_page().calm_export_selected_action->setEnabled(state.export_selected_enabled);
    concordance_shared().concordance_page().calm_export_full_action->setEnabled(state.export_full_enabled);
    concordance_shared().concordance_page().calm_clear_results_button->setEnabled(state.clear_enabled);
    concordance_shared().concordance_page().calm_results_selection_label->setText(state.selection_label);
    // Checks, page changes and cleared results all come through this method, so the pager is
    // brought up to date with it.
    sync_concordance_pager();
}

bool Main::show_calm_concordance_export_menu()
{
    // Returns false when the button or menu is missing or the button is disabled, so no menu opens
    // while there is nothing to export.
    if (controls().calm_export_results_button.isNull() ||
        concordance_shared().concordance_page().calm_export_results_menu.isNull() ||
        !controls().calm_export_results_button->isEnabled()) {
        return false;
    }
    style_popup_menu(concordance_shared().concordance_page().calm_export_results_menu);
    // The menu opens 2 px under the button, directly at that point.
    concordance_shared().concordance_page().calm_export_results_menu->popup(
        controls().calm_export_results_button->mapToGlobal(
            QPoint(0, controls().calm_export_results_button->height() + 2)));
    return true;
}

// ---- Result selection ---------------------------------------------------------------------

bool Main::handle_calm_select_results_button()
{
    auto *model = qobject_cast<ConcordanceTableModel *>(table_results_concordance->model());
    // With several pages a click could mean this page or all results, so the menu asks. On a
    // single page the two are the same, and the checks are switched at once.
    if (model != nullptr && model->page_count() > 1) {
        return show_calm_concordance_selection_menu(*this);
    }
    concordance_part()._concordance_area->toggle_all_checks();
    // The button's text and the count follow here directly, without relying on a signal from the
    // model.
    sync_calm_results_actions();
    return true;
}

// ---- Context width popover ------------------------------------------------------------------

void Main::refresh_calm_context_width_button()
{
    // The spin boxes and the popover code may call this while there is no button.
    if (concordance_part().calm_context_width_button.isNull()) {
        return;
    }
    // Any mode other than words is shown as characters, and the value comes from the spin box of
    // that unit.
    const bool words = concordance_shared().context_mode == QLatin1String("words");
    const int value = words ? controls().spin_context_words->value() : controls().spin_context_chars->value();
    concordance_part().calm_context_width_button->setText(veldran::window::context_width_button_text(words, value));
}

// Switches the popover between words and characters and loads the width in use for that unit. A
// number typed for the other unit but not applied is lost. An unknown mode changes nothing.
void Main::set_calm_context_popover_mode(const QString &mode, bool focus_value)
{
    if (mode != QLatin1String("words") && mode != QLatin1String("characters")) {
        return;
    }
    // The choice is kept as a draft in the area; the mode in use stays the same until
    // apply_calm_context_width() runs.
    concordance_part()._concordance_area->set_context_draft_mode(mode);
    const bool words = mode == QLatin1String("words");
    // In an exclusive group the checked button cannot be switched off directly. When going to
    // characters, the first call may have no effect, and checking the other button in the second
    // is what releases it.
    controls().calm_context_words_button->setChecked(words);
    controls().calm_context_characters_button->setChecked(!words);
    shell_shared()._sync_context_unit_keyboard_focus();
    auto *value_box = qobject_cast<QSpinBox *>(controls().calm_context_value_spin.data());
    {
        // Changing the range can clamp the old number and so change the value; blocked signals
        // keep these steps from looking like user input.
        const QSignalBlocker blocker(value_box);
        if (words) {
            value_box->setRange(1, 200);
            value_box->setSingleStep(1);
            value_box->setValue(controls().spin_context_words->value());
        } else {
            // The range must be set before the value. Coming from words, with its limit of 200, a
            // width of 500 characters would be cut to 200 if it were set first.
            value_box->setRange(20, 2000);
            value_box->setSingleStep(10);
            value_box->setValue(controls().spin_context_chars->value());
        }
    }
    // Skipped on a plain click on a unit, which passes no request for focus.
    if (focus_value) {
        value_box->selectAll();
        value_box->setFocus(Qt::PopupFocusReason);
    }
}

void Main::ConcordancePart::toggle_calm_context_popover()
{
    if (_window.controls().calm_context_popover.isNull()) {
        return;
    }
    // The same button opens and closes the popover; closing it this way applies nothing.
    if (_window.controls().calm_context_popover->isVisible()) {
        _window.controls().calm_context_popover->hide();
        return;
    }
    // Opens with the mode and width in use, so a draft left from an earlier opening is not shown
    // again.
    _window.set_calm_context_popover_mode(_window.concordance_shared().context_mode, true);
    // Moved before it is shown, or it could appear for a moment in its old place.
    position_calm_context_popover(_window);
    _window.controls().calm_context_popover->show();
    _window.controls().calm_context_popover->raise();
}

// Makes the draft real. The number goes to the spin box of the chosen unit, then either the
// results on show are updated or the mode is merely stored for the next search.
void Main::ConcordancePart::apply_calm_context_width()
{
    // Without a draft unit the mode in use is kept.
    const QString unit = _concordance_area->context_draft_mode().value_or(_window.concordance_shared().context_mode);
    const int value = qobject_cast<QSpinBox *>(_window.controls().calm_context_value_spin.data())->value();
    (unit == QLatin1String("words") ? _window.controls().spin_context_words : _window.controls().spin_context_chars)
        ->setValue(value);
    // After a search, update_context_results() takes over the change of unit. Before one there is
    // nothing to redraw, so the mode is set here and the project is marked as changed if the unit
    // really differs.
    if (_window.concordance_shared().last_concordance_request.has_value()) {
        _window.update_context_results(unit);
    } else if (_window.concordance_shared().context_mode != unit) {
        _window.concordance_shared().context_mode = unit;
        _window.mark_project_dirty();
    }
    // Needed although the spin boxes already refresh the button: their signal came before the mode
    // changed, and it does not come at all if the number stayed the same.
    _window.refresh_calm_context_width_button();
    _window.controls().calm_context_popover->hide();
}

// ---- Event filter -----------------------------------------------------------------------------
