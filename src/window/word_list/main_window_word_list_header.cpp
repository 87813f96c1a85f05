// The Word List page's header (scope, filter, sort and the overview card) and the results
// card that later takes over its live controls. Both are built once, while the window is
// constructed; the controls are moved, never recreated, so every connection made to them
// keeps working wherever they end up.

#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/named_lookup.h"
#include "window/core/part_slot.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/window_display_forms.h"
#include "window/core/word_list_shared.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "base/item_roles_and_limits.h"
#include "shell/calm_results_card.h"
#include "widgets/calm_word_list_header.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/filled_table_grid.h"
#include "widgets/reserved_width_label.h"
#include "widgets/scope_line_edit.h"
#include "widgets/sort_indicator_style.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/styled_translucent_frame.h"
#include "widgets/word_list_overview_card.h"
#include "widgets/wrapping_bar_layout.h"
#include "window/common/calm_adoption.h"
#include "window/common/results_card_parts.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayoutItem>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The indicator is 12 px wide with a 2 px border on each side, 16 px in all, so a radius of 8 px
// makes it a full circle; change one of the three alone and the shape is lost. The checked rule
// stands after the hover rule, so on a checked button under the pointer its border colour wins.
const QString RADIO_STYLE = QStringLiteral(
    "QRadioButton { color: white; spacing: 7px; } QRadioButton::indicator { border: 2px solid rgb(52, 59, 72); "
    "width: 12px; height: 12px; border-radius: 8px; background-color: rgb(44, 49, 60); } "
    "QRadioButton::indicator:hover { border-color: rgb(58, 66, 81); } QRadioButton::indicator:checked { "
    "background-color: rgb(94, 106, 130); border-color: rgb(52, 59, 72); }");
// The frame starts 8 px down and the title is laid out from that margin, 8 px in from the left.
// The top padding keeps the first row of content clear of the title.
const QString GROUP_STYLE =
    QStringLiteral("QGroupBox { color: white; border: 1px solid rgb(52, 59, 72); border-radius: 4px; margin-top: 8px; "
                   "padding-top: 8px; } QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }");
// Further rules are appended to this string below, such as `font-weight: normal;` for the labels,
// so it has to end with its semicolon.
const QString PASSIVE_CONTROL_STYLE = QStringLiteral("color: white; background: transparent;");
using veldran::window_forms::DASH;

// Takes every item out of `layout`: widgets stay with their parent widget and nested
// layouts stay alive without a parent so a group box can adopt them later; only spacers
// are deleted.
void empty_layout(QLayout *layout)
{
    // Index 0 is taken again and again because takeAt() moves the remaining items down; an index
    // that counted up while items were removed would skip every second one.
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
        if (item == nullptr) {
            break;
        }
        if (QLayout *nested = item->layout()) {
            // QWidget::setLayout() refuses a layout that still belongs to another parent, so the
            // link is cut here. For a nested layout, layout() returns the very item that was taken
            // out, so going on to the delete below would destroy a layout that is to be kept.
            nested->setParent(nullptr);
            continue;  // the nested layout is its own item
        }
        // For a widget this deletes just the QWidgetItem that wrapped it.
        delete item;
    }
}

}  // namespace

// Rebuilds the form's header in place: the old layouts are emptied, filled again and adopted by
// group boxes, and new controls are stored in `controls()` or the word list page, where the other
// methods find them. It needs the word list area to exist, and it has to run before
// connect_word_list_controls() and _configure_calm_word_list_results(), which use the controls
// made here. Starting values are set before the matching signals are connected, so building the
// header triggers no refresh of the list through them.
void Main::WordListPart::arrange_word_list_header()
{
    // Stage 1 and 2: the form's four legacy columns make way.
    empty_layout(_window.horizontalLayout_6);
    // These are hidden rather than deleted because the form's members still point to them;
    // connect_word_list_controls() even connects `btn_word_list`.
    for (QWidget *legacy : std::initializer_list<QWidget *>{
             _window.label_16, _window.label_17, _window.label_11, _window.label_12, _window.label_7, _window.label_5,
             _window.label_EMPTY1, _window.label_EMPTY2, _window.btn_word_list}) {
        legacy->hide();
    }

    // Stage 3 and 4: the scope radios (two new), one exclusive group, the sort radios.
    _window.radio_search_all->setText(QStringLiteral("All text files"));
    _window.radio_search_selection->setText(QStringLiteral("One text"));
    _window.radio_search_merged->setText(QStringLiteral("Text group"));
    _window.controls().radio_search_one_speaker = new QRadioButton(QStringLiteral("One speaker"), _window.tab_6);
    _window.controls().radio_search_one_speaker->setObjectName(QStringLiteral("radio_search_one_speaker"));
    _window.controls().radio_search_speaker_group = new QRadioButton(QStringLiteral("Speaker group"), _window.tab_6);
    _window.controls().radio_search_speaker_group->setObjectName(QStringLiteral("radio_search_speaker_group"));
    // The sort radios stay out of this group. It is exclusive, so with them inside it choosing a
    // sort order would uncheck the chosen scope.
    _window.word_list_shared().word_list_page().word_list_scope_buttons = new QButtonGroup(&_window);
    _window.word_list_shared().word_list_page().word_list_scope_buttons->setExclusive(true);
    // The order of this list is the order from top to bottom in the Scope box: the two speaker
    // radios, created in code, go in between and after the form's own three.
    const QList<QRadioButton *> scope_radios{_window.radio_search_all, _window.radio_search_selection,
                                             _window.controls().radio_search_one_speaker, _window.radio_search_merged,
                                             _window.controls().radio_search_speaker_group};
    for (QRadioButton *radio : scope_radios) {
        // A button belongs to one group: the form's group is left empty.
        if (QButtonGroup *previous = radio->group()) {
            previous->removeButton(radio);
        }
        _window.word_list_shared().word_list_page().word_list_scope_buttons->addButton(radio);
    }
    _window.radio_sort_alpha->setText(QStringLiteral("Alphabetical"));
    _window.radio_sort_frequency->setText(QStringLiteral("Frequency"));
    // The page starts in alphabetical order. Column 0 with ascending order, the alphabetical flag
    // and the order button's first text, A–Z, say the same thing, so a change to one start value
    // has to be made to the others. The two sorts keep a direction each, so that one can be
    // reversed without touching the other.
    _window.word_list_shared()._word_list_alpha_ascending = true;
    _window.word_list_shared()._word_list_frequency_descending = true;
    _window.word_list_shared()._word_list_sort_column = 0;
    _window.word_list_shared()._word_list_sort_order = Qt::AscendingOrder;
    for (QRadioButton *radio :
         scope_radios + QList<QRadioButton *>{_window.radio_sort_alpha, _window.radio_sort_frequency}) {
        radio->setStyleSheet(RADIO_STYLE);
        radio->setFixedHeight(24);
    }

    // Stage 5: the scope group's layout.
    empty_layout(_window.verticalLayout_5);
    _window.verticalLayout_5->setContentsMargins(10, 8, 10, 8);
    _window.verticalLayout_5->setSpacing(2);
    for (QRadioButton *radio : scope_radios) {
        _window.verticalLayout_5->addWidget(radio);
    }
    _window.label_file_name->setObjectName(QStringLiteral("label_word_list_current_scope"));
    _window.label_file_name->setWordWrap(false);
    _window.verticalLayout_5->addSpacing(6);
    auto *compare = new QPushButton(QStringLiteral("Compare two scopes\u2026"), _window.tab_6);
    compare->setObjectName(QStringLiteral("btn_compare_word_lists"));
    // Five radios and this button, at 24 px each, need 144 px of the Scope box's fixed 188 px. The
    // 44 px left over have to hold the title, the margins and the gaps, so another row means a
    // taller box.
    compare->setFixedHeight(24);
    compare->setStyleSheet(COMPACT_NEUTRAL_BUTTON_DARK_STYLE);
    compare->setToolTip(QStringLiteral("Compare frequencies and rates per 1,000 words between two selections"));
    compare->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _window.verticalLayout_5->addWidget(compare);
    // The click isn't connected here; connect_word_list_controls() does that, through this same
    // member.
    _window.controls().btn_compare_word_lists = compare;

    // Stage 6: the sort row, with its order button.
    empty_layout(_window.verticalLayout_4);
    _window.verticalLayout_4->setContentsMargins(10, 8, 10, 8);
    _window.verticalLayout_4->setSpacing(0);
    // The radios and the order button get a common parent widget, so the whole row enters the sort
    // group as one item. The radios take the spare width (stretch 1), which keeps the order button
    // at the right edge.
    auto *sort_controls = new QWidget(_window.tab_6);
    sort_controls->setObjectName(QStringLiteral("word_list_sort_controls"));
    auto *sort_row = new QHBoxLayout(sort_controls);
    sort_row->setContentsMargins(0, 0, 0, 0);
    sort_row->setSpacing(8);
    auto *sort_radios = new QVBoxLayout;
    sort_radios->setContentsMargins(0, 0, 0, 0);
    sort_radios->setSpacing(4);
    sort_radios->addWidget(_window.radio_sort_alpha);
    sort_radios->addWidget(_window.radio_sort_frequency);
    sort_row->addLayout(sort_radios, 1);
    _window.word_list_shared().word_list_page().btn_word_list_sort_order =
        new QPushButton(QStringLiteral("A\u2013Z"), _window.tab_6);
    _window.word_list_shared().word_list_page().btn_word_list_sort_order->setObjectName(
        QStringLiteral("btn_word_list_sort_order"));
    _window.word_list_shared().word_list_page().btn_word_list_sort_order->setFixedSize(86, 24);
    // Only the order button is styled by this call. The method also covers the apostrophe action
    // button, but that isn't created until stage 15, where it is styled on its own.
    _window.word_list_shared().style_word_list_sort_order_button();
    sort_row->addWidget(_window.word_list_shared().word_list_page().btn_word_list_sort_order, 0, Qt::AlignVCenter);
    _window.verticalLayout_4->addWidget(sort_controls);
    _window.word_list_shared().refresh_word_list_sort_order_button();
    // A switch between two exclusive radios emits toggled from both, once for the radio turned off
    // and once for the one turned on. As both are connected to update_word_list_sort(), one switch
    // runs it twice, so the method must give the same result however often it runs.
    connect(_window.radio_sort_alpha, &QRadioButton::toggled, &_window,
            veldran::window::part_slot(_window.word_list_part(), &Main::WordListPart::update_word_list_sort));
    connect(_window.radio_sort_frequency, &QRadioButton::toggled, &_window,
            veldran::window::part_slot(_window.word_list_part(), &Main::WordListPart::update_word_list_sort));
    connect(_window.word_list_shared().word_list_page().btn_word_list_sort_order, &QPushButton::clicked, &_window,
            [this] { _window.word_list_part().toggle_word_list_sort_order(); });

    // Stage 7 and 8.
    _window.verticalLayout_9->setContentsMargins(10, 8, 10, 8);
    _window.verticalLayout_9->setSpacing(2);
    empty_layout(_window.verticalLayout_9);
    _window.word_list_shared().word_list_page().word_list_scope_group =
        new QGroupBox(QStringLiteral("Scope"), _window.tab_6);
    _window.word_list_shared().word_list_page().word_list_scope_group->setStyleSheet(GROUP_STYLE);
    // setLayout() makes the group box the parent of the radios and the compare button, which were
    // created on the tab page. From here on, hiding the group hides them too.
    _window.word_list_shared().word_list_page().word_list_scope_group->setLayout(_window.verticalLayout_5);
    // The height is that of the middle column, 188 px, so the two boxes end on the same line.
    _window.word_list_shared().word_list_page().word_list_scope_group->setFixedSize(260, 188);

    // Stage 9: the filter group and the token rules, which never make a list stale.
    _window.word_list_shared().word_list_page().word_list_filter_group =
        new QGroupBox(QStringLiteral("Filter"), _window.tab_6);
    _window.word_list_shared().word_list_page().word_list_filter_group->setObjectName(
        QStringLiteral("word_list_filter_group"));
    _window.word_list_shared().word_list_page().word_list_filter_group->setStyleSheet(GROUP_STYLE);
    _window.word_list_shared().word_list_page().word_list_filter_group->setFixedSize(270, 96);
    auto *filter_layout = new QGridLayout(_window.word_list_shared().word_list_page().word_list_filter_group);
    filter_layout->setContentsMargins(10, 10, 10, 8);
    filter_layout->setHorizontalSpacing(8);
    filter_layout->setVerticalSpacing(4);
    _window.controls().word_list_filter_edit =
        new ScopeLineEdit(QString(), _window.word_list_shared().word_list_page().word_list_filter_group);
    _window.controls().word_list_filter_edit->setObjectName(QStringLiteral("word_list_filter_edit"));
    _window.controls().word_list_filter_edit->setPlaceholderText(QStringLiteral("Filter results\u2026"));
    // This call and the next make the field take typing and keyboard focus, whatever the
    // ScopeLineEdit constructor has set.
    _window.controls().word_list_filter_edit->setReadOnly(false);
    _window.controls().word_list_filter_edit->setFocusPolicy(Qt::StrongFocus);
    _window.controls().word_list_filter_edit->reset_button->setToolTip(QStringLiteral("Clear filter"));
    // The reset button asks for a clear, clear() empties the text, and the textChanged that
    // follows hides the button again. connect_word_list_controls() connects the list's filter to
    // the same signal, so clearing the field also brings the hidden entries back. If the text is
    // already empty, clear() emits no textChanged and nothing runs.
    connect(_window.controls().word_list_filter_edit, &ScopeLineEdit::clearScopeRequested,
            _window.controls().word_list_filter_edit, &QLineEdit::clear);
    // The reset button follows every change of the text, typed or restored.
    connect(_window.controls().word_list_filter_edit, &QLineEdit::textChanged, &_window, [this](const QString &text) {
        _window.controls().word_list_filter_edit->setResetVisible(!text.isEmpty());
    });
    _window.controls().word_list_filter_edit->setToolTip(QStringLiteral("Show entries containing this text"));
    filter_layout->addWidget(_window.controls().word_list_filter_edit, 0, 0, 1, 2);
    _window.word_list_shared().word_list_page().word_list_minimum_frequency_label = new QLabel(
        QStringLiteral("Minimum frequency:"), _window.word_list_shared().word_list_page().word_list_filter_group);
    _window.word_list_shared().word_list_page().word_list_minimum_frequency_label->setObjectName(
        QStringLiteral("word_list_minimum_frequency_label"));
    auto *minimum = new ElegantSpinBox(_window.word_list_shared().word_list_page().word_list_filter_group);
    minimum->setObjectName(QStringLiteral("word_list_min_frequency"));
    // The filter hides words that occur fewer times than the value, so the lowest setting, 1,
    // hides no word that occurs at all. Range and value are set before valueChanged is connected,
    // so they schedule no filtering.
    minimum->setRange(1, 999999);
    minimum->setValue(1);
    minimum->setFixedWidth(76);
    minimum->setStyleSheet(QStringLiteral(
        "QSpinBox { color: white; background-color: rgb(39, 44, 54); border: 1px solid rgb(52, 59, 72); "
        "padding-left: 6px; } QSpinBox::up-button, QSpinBox::down-button { width: 0px; border: none; }"));
    minimum->setToolTip(QStringLiteral("Hide words occurring fewer than this number of times"));
    filter_layout->addWidget(_window.word_list_shared().word_list_page().word_list_minimum_frequency_label, 1, 0);
    filter_layout->addWidget(minimum, 1, 1);
    // The field is stored only now, fully set up. connect_word_list_controls() and the results
    // card reach the spin box through this member and cast it back to QSpinBox where they need its
    // value signal or its prefix.
    _window.controls().word_list_min_frequency = minimum;

    // The box starts checked, so a new page leaves nothing out. The matching menu actions below
    // are checked by hand as well; the two start values must agree, because the connection between
    // them carries later changes only.
    const auto rule_box = [this](const QString &text, const QString &name) {
        auto *box = new QCheckBox(text, _window.word_list_shared().word_list_page().word_list_filter_group);
        box->setObjectName(name);
        box->setChecked(true);
        return box;
    };
    _window.word_list_shared().word_list_page().check_word_list_numbers =
        rule_box(QStringLiteral("Include numbers"), QStringLiteral("check_word_list_numbers"));
    _window.word_list_shared().word_list_page().check_word_list_alphanumeric =
        rule_box(QStringLiteral("Include alphanumeric tokens"), QStringLiteral("check_word_list_alphanumeric"));
    _window.word_list_shared().word_list_page().check_word_list_alphanumeric->setToolTip(
        QStringLiteral("Include words containing both letters and numbers"));
    _window.word_list_shared().word_list_page().check_word_list_one_character =
        rule_box(QStringLiteral("Include one-character tokens"), QStringLiteral("check_word_list_one_character"));
    _window.word_list_shared().word_list_page().word_list_minimum_frequency_label->setStyleSheet(PASSIVE_CONTROL_STYLE);
    for (QCheckBox *box : {_window.word_list_shared().word_list_page().check_word_list_numbers,
                           _window.word_list_shared().word_list_page().check_word_list_alphanumeric,
                           _window.word_list_shared().word_list_page().check_word_list_one_character}) {
        // Though hidden, the boxes are a working link: connect_word_list_controls() has each
        // action set its box, and the box's toggled signal schedule the refresh. The link runs one
        // way, so checking a box from code leaves its menu action as it was.
        box->setStyleSheet(PASSIVE_CONTROL_STYLE);
        box->hide();
    }
    // The list counts single words: the unit choice stays live but out of sight.
    _window.word_list_shared().word_list_page().word_list_unit_combo =
        new QComboBox(_window.word_list_shared().word_list_page().word_list_filter_group);
    _window.word_list_shared().word_list_page().word_list_unit_combo->setObjectName(
        QStringLiteral("word_list_unit_combo"));
    // The number stored with each entry is the length of the sequence in words, so it doesn't
    // depend on the entry's text or place: the third entry has index 2 and carries 3. Code that
    // needs the length should read the data, not the index.
    _window.word_list_shared().word_list_page().word_list_unit_combo->addItem(QStringLiteral("Words"), 1);
    _window.word_list_shared().word_list_page().word_list_unit_combo->addItem(QStringLiteral("2-word sequences"), 2);
    _window.word_list_shared().word_list_page().word_list_unit_combo->addItem(QStringLiteral("3-word sequences"), 3);
    _window.word_list_shared().word_list_page().word_list_unit_combo->addItem(QStringLiteral("4-word sequences"), 4);
    _window.word_list_shared().word_list_page().word_list_unit_combo->setToolTip(
        QStringLiteral("Build a list of words or adjacent word sequences"));
    _window.word_list_shared().word_list_page().word_list_token_rules_button =
        new QToolButton(_window.word_list_shared().word_list_page().word_list_filter_group);
    _window.word_list_shared().word_list_page().word_list_token_rules_button->setText(
        QStringLiteral("Token rules\u2026"));
    _window.word_list_shared().word_list_page().word_list_token_rules_button->setPopupMode(QToolButton::InstantPopup);
    // QToolButton::setMenu() doesn't take ownership of the menu, so the button is made its parent
    // here and the menu is deleted along with it.
    auto *rules_menu = new QMenu(_window.word_list_shared().word_list_page().word_list_token_rules_button);
    const auto rule_action = [rules_menu](const QString &text) {
        QAction *action = rules_menu->addAction(text);
        action->setCheckable(true);
        return action;
    };
    _window.word_list_shared().word_list_page().action_word_list_numbers =
        rule_action(QStringLiteral("Include numbers"));
    _window.word_list_shared().word_list_page().action_word_list_alphanumeric =
        rule_action(QStringLiteral("Include alphanumeric tokens"));
    _window.word_list_shared().word_list_page().action_word_list_one_character =
        rule_action(QStringLiteral("Include one-character tokens"));
    // The three include actions are checked but not visible, which leaves "Join at apostrophes" as
    // the only entry to be seen in the menu. They can still be toggled from code and then pass
    // their state on to the boxes.
    for (QAction *include : {_window.word_list_shared().word_list_page().action_word_list_numbers,
                             _window.word_list_shared().word_list_page().action_word_list_alphanumeric,
                             _window.word_list_shared().word_list_page().action_word_list_one_character}) {
        include->setChecked(true);
        include->setVisible(false);
    }
    _window.controls().action_word_list_apostrophes = rule_action(QStringLiteral("Join at apostrophes"));
    // The apostrophe check box in stage 15 reads the same shared setting, so action and box start
    // out agreeing. The action's signal is connected later, so this doesn't write the setting
    // back.
    _window.controls().action_word_list_apostrophes->setChecked(_window.shared_state.keep_apostrophe_forms);
    _window.word_list_shared().word_list_page().word_list_token_rules_button->setMenu(rules_menu);
    _window.controls().check_word_list_case_sensitive =
        new QCheckBox(QStringLiteral("Keep uppercase/lowercase separate"),
                      _window.word_list_shared().word_list_page().word_list_filter_group);
    _window.controls().check_word_list_case_sensitive->setObjectName(QStringLiteral("check_word_list_case_sensitive"));
    _window.controls().check_word_list_case_sensitive->setToolTip(
        QStringLiteral("Count forms with different capitalization separately"));
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{_window.word_list_shared().word_list_page().word_list_unit_combo,
                                          _window.word_list_shared().word_list_page().word_list_token_rules_button,
                                          _window.controls().check_word_list_case_sensitive}) {
        hidden->setStyleSheet(PASSIVE_CONTROL_STYLE);
        hidden->hide();
    }
    _window.word_list_shared().word_list_page().word_list_unit_combo->setCurrentIndex(0);
    _window.controls().check_word_list_case_sensitive->setChecked(false);
    filter_layout->setColumnStretch(0, 1);
    // Rows 0 and 1 hold the controls. Giving the empty row 2 the stretch sends spare height there
    // and keeps the two rows together at the top of the group.
    filter_layout->setRowStretch(2, 1);

    // Stage 10 and 11.
    _window.word_list_shared().word_list_page().word_list_sort_group =
        new QGroupBox(QStringLiteral("Sort by"), _window.tab_6);
    _window.word_list_shared().word_list_page().word_list_sort_group->setStyleSheet(GROUP_STYLE);
    _window.word_list_shared().word_list_page().word_list_sort_group->setLayout(_window.verticalLayout_4);
    _window.word_list_shared().word_list_page().word_list_sort_group->setFixedSize(270, 84);
    // The group is hidden and goes into no outer layout, but it still owns the sort radios and the
    // order button. Their connections stay live, so setting a radio from code still runs
    // update_word_list_sort().
    _window.word_list_shared().word_list_page().word_list_sort_group->hide();
    _window.word_list_shared().word_list_page().word_list_middle_column = new QWidget(_window.tab_6);
    _window.word_list_shared().word_list_page().word_list_middle_column->setObjectName(
        QStringLiteral("word_list_middle_column"));
    // The size matches the filter group's width, 270 px, and the Scope box's height, 188 px. The
    // filter group takes 96 px of that height, and the stretch at the end absorbs the rest, so the
    // group stays at the top.
    _window.word_list_shared().word_list_page().word_list_middle_column->setFixedSize(270, 188);
    auto *middle_layout = new QVBoxLayout(_window.word_list_shared().word_list_page().word_list_middle_column);
    middle_layout->setContentsMargins(0, 0, 0, 0);
    middle_layout->setSpacing(8);
    middle_layout->addWidget(_window.word_list_shared().word_list_page().word_list_filter_group);
    middle_layout->addStretch(1);

    // Stage 12: the overview card, which paints its own contour, header rule and dividers.
    auto *summary = new WordListOverviewCard(_window.tab_6);
    summary->setObjectName(QStringLiteral("wordListOverview"));
    summary->setLayout(_window.verticalLayout_9);
    // 200 px tall, and taller where a narrow window wraps its captions onto second lines.
    summary->setMinimumHeight(200);
    summary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _window.word_list_shared().word_list_page().word_list_summary_group = summary;
    summary->installEventFilter(&_window);

    // Stage 13: the scope card shown over the scope label.
    auto *hover =
        new StyledTranslucentFrame(&_window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    hover->setObjectName(QStringLiteral("wordListScopeHover"));
    hover->setAttribute(Qt::WA_TranslucentBackground, true);
    hover->setAutoFillBackground(false);
    hover->setAttribute(Qt::WA_ShowWithoutActivating, true);
    hover->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto *hover_layout = new QVBoxLayout(hover);
    hover_layout->setContentsMargins(9, 7, 9, 7);
    hover_layout->setSpacing(0);
    _window.word_list_shared().word_list_page().word_list_scope_hover_text = new QLabel(QString(), hover);
    _window.word_list_shared().word_list_page().word_list_scope_hover_text->setObjectName(
        QStringLiteral("wordListScopeHoverText"));
    // Text set on this label is read as markup, so a plain name with "<" or "&" in it has to be
    // escaped by whoever sets it.
    _window.word_list_shared().word_list_page().word_list_scope_hover_text->setTextFormat(Qt::RichText);
    _window.word_list_shared().word_list_page().word_list_scope_hover_text->setWordWrap(true);
    // 300 px of text and a 9 px margin on each side give a card 318 px wide. With the width fixed
    // and wrapping on, a longer summary grows downwards.
    _window.word_list_shared().word_list_page().word_list_scope_hover_text->setFixedWidth(300);
    hover_layout->addWidget(_window.word_list_shared().word_list_page().word_list_scope_hover_text);
    hover->hide();
    _window.word_list_shared().word_list_page().word_list_scope_hover = hover;
    // This has to follow the assignment above: the method finds the card through the page and
    // returns at once if it isn't there, which would leave the card without its sheet.
    _window.word_list_shared().style_word_list_scope_hover();
    _window.set_word_list_scope_summary(QStringLiteral("Not generated yet"));

    // Stage 14: the legacy summary labels; the result slots still write them, nobody shows them.
    _window.label_tot_n->setText(QStringLiteral("Total words: ") + DASH);
    _window.label_tot_unique_n->setText(QStringLiteral("Unique words: ") + DASH);
    // The labels are children of the card but go into no layout. They exist so that code writing
    // to them has a target; the visible figures live on the overview pages built in stage 18 and
    // after.
    const auto legacy_label = [summary](const QString &text, const QString &name, const QString &tooltip) {
        auto *created = new QLabel(text, summary);
        created->setObjectName(name);
        created->setToolTip(tooltip);
        return created;
    };
    _window.word_list_shared().word_list_page().label_word_list_ttr =
        legacy_label(QStringLiteral("Lexical diversity (TTR): ") + DASH, QStringLiteral("label_word_list_ttr"),
                     QStringLiteral("Unique word forms divided by all words. This measure is affected by selection "
                                    "size"));
    _window.word_list_shared().word_list_page().label_word_list_average_length =
        legacy_label(QStringLiteral("Average word length: ") + DASH, QStringLiteral("label_word_list_average_length"),
                     QStringLiteral("Average characters per word, including retained apostrophes and hyphens"));
    _window.word_list_shared().word_list_page().label_word_list_hapax =
        legacy_label(QStringLiteral("Words used only once: ") + DASH, QStringLiteral("label_word_list_hapax"),
                     QStringLiteral("Unique word forms occurring exactly once"));
    _window.word_list_shared().word_list_page().label_word_list_hapax_percentage =
        legacy_label(QStringLiteral("% of unique words: ") + DASH, QStringLiteral("label_word_list_hapax_percentage"),
                     QStringLiteral("Percentage of unique word forms that occur exactly once"));
    for (QLabel *plain : {_window.label_file_name, _window.label_tot_n, _window.label_tot_unique_n,
                          _window.word_list_shared().word_list_page().label_word_list_ttr,
                          _window.word_list_shared().word_list_page().label_word_list_average_length,
                          _window.word_list_shared().word_list_page().label_word_list_hapax,
                          _window.word_list_shared().word_list_page().label_word_list_hapax_percentage}) {
        // The weight is set both on the font and in the sheet. _configure_calm_word_list_results()
        // later clears the sheet of `label_file_name`, and then the font set here is what keeps
        // its text at normal weight.
        QFont font = plain->font();
        font.setBold(false);
        font.setWeight(QFont::Normal);
        plain->setFont(font);
        plain->setStyleSheet(PASSIVE_CONTROL_STYLE + QStringLiteral(" font-weight: normal;"));
    }

    // Stage 15: the apostrophe controls, live and out of sight.
    _window.controls().check_keep_apostrophes_word_list = new QCheckBox(QStringLiteral("Join at apostrophes"), summary);
    // The box is set before its toggled signal is connected below. The other way round, a setting
    // that is on would run update_apostrophe_setting() while the header is still being built.
    _window.controls().check_keep_apostrophes_word_list->setChecked(_window.shared_state.keep_apostrophe_forms);
    _window.controls().check_keep_apostrophes_word_list->setToolTip(
        QStringLiteral("Treat text joined by an apostrophe as one word"));
    _window.controls().check_keep_apostrophes_word_list->setStyleSheet(PASSIVE_CONTROL_STYLE);
    _window.controls().check_keep_apostrophes_word_list->hide();
    _window.word_list_shared().word_list_page().word_list_apostrophe_label =
        new QLabel(QStringLiteral("Apostrophes:"), summary);
    _window.word_list_shared().word_list_page().word_list_apostrophe_label->setObjectName(
        QStringLiteral("word_list_apostrophe_label"));
    _window.word_list_shared().word_list_page().word_list_apostrophe_label->setStyleSheet(PASSIVE_CONTROL_STYLE);
    _window.controls().btn_word_list_apostrophe_action = new QPushButton(QStringLiteral("One word"), summary);
    _window.controls().btn_word_list_apostrophe_action->setObjectName(
        QStringLiteral("btn_word_list_apostrophe_action"));
    _window.controls().btn_word_list_apostrophe_action->setFixedSize(132, 24);
    _window.word_list_part()._word_list_area->style_action_button(_window.controls().btn_word_list_apostrophe_action);
    _window.word_list_shared().word_list_page().word_list_apostrophe_label->hide();
    _window.controls().btn_word_list_apostrophe_action->hide();
    // The apostrophe setting can be changed from several controls: this box, the menu action and
    // the action button here, and later the rule button on the results card, which works through
    // this box. The box and the menu action both report to update_apostrophe_setting() under the
    // name "word_list".
    connect(_window.controls().check_keep_apostrophes_word_list, &QCheckBox::toggled, &_window,
            [this](bool checked) { _window.update_apostrophe_setting(checked, QStringLiteral("word_list")); });
    connect(_window.controls().btn_word_list_apostrophe_action, &QPushButton::clicked, &_window,
            [this] { _window.concordance_shared().toggle_word_list_apostrophe_mode(); });
    // The call stands after the button's creation and connections, since it is the button's
    // display that it refreshes.
    _window.concordance_shared().refresh_word_list_apostrophe_action_button();
    // Stage 16: the legacy headings; then every legacy widget hides.
    _window.word_list_shared().word_list_page().word_list_corpus_heading =
        new QLabel(QStringLiteral("Corpus size"), summary);
    _window.word_list_shared().word_list_page().word_list_vocabulary_heading =
        new QLabel(QStringLiteral("Vocabulary"), summary);
    _window.word_list_shared().word_list_page().word_list_hapax_heading =
        new QLabel(QStringLiteral("Hapax legomena"), summary);
    for (QLabel *heading : {_window.word_list_shared().word_list_page().word_list_corpus_heading,
                            _window.word_list_shared().word_list_page().word_list_vocabulary_heading,
                            _window.word_list_shared().word_list_page().word_list_hapax_heading}) {
        heading->setStyleSheet(PASSIVE_CONTROL_STYLE + QStringLiteral(" font-weight: 600;"));
    }
    // Children that no layout places would be drawn over one another in the card's top left corner
    // as soon as the card is shown, so they are hidden here explicitly.
    for (QLabel *legacy : {_window.label_tot_n, _window.label_tot_unique_n,
                           _window.word_list_shared().word_list_page().label_word_list_ttr,
                           _window.word_list_shared().word_list_page().label_word_list_average_length,
                           _window.word_list_shared().word_list_page().label_word_list_hapax,
                           _window.word_list_shared().word_list_page().label_word_list_hapax_percentage,
                           _window.word_list_shared().word_list_page().word_list_corpus_heading,
                           _window.word_list_shared().word_list_page().word_list_vocabulary_heading,
                           _window.word_list_shared().word_list_page().word_list_hapax_heading}) {
        legacy->hide();
    }

    // Stage 17: the card's header band with the title and the current scope, and its rule.
    _window.verticalLayout_9->setContentsMargins(0, 0, 0, 0);
    _window.verticalLayout_9->setSpacing(0);
    auto *overview_header_widget = new QWidget(summary);
    overview_header_widget->setObjectName(QStringLiteral("wordListOverviewHeader"));
    // The band, the title and the scope label all have the height of 35 px, so their vertically
    // centred texts line up. With the 1 px divider below, the pages start 36 px down; a change to
    // one of the heights has to be made to the others.
    overview_header_widget->setFixedHeight(35);
    auto *overview_header = new QHBoxLayout(overview_header_widget);
    overview_header->setContentsMargins(14, 0, 14, 0);
    overview_header->setSpacing(12);
    _window.word_list_shared().word_list_page().word_list_overview_title =
        new QLabel(QStringLiteral("Overview"), overview_header_widget);
    _window.word_list_shared().word_list_page().word_list_overview_title->setObjectName(
        QStringLiteral("wordListOverviewTitle"));
    _window.word_list_shared().word_list_page().word_list_overview_title->setAlignment(Qt::AlignLeft |
                                                                                       Qt::AlignVCenter);
    _window.word_list_shared().word_list_page().word_list_overview_title->setFixedHeight(35);
    _window.word_list_shared().word_list_page().word_list_overview_title->setSizePolicy(QSizePolicy::Preferred,
                                                                                        QSizePolicy::Expanding);
    _window.label_file_name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _window.label_file_name->setFixedHeight(35);
    _window.label_file_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    overview_header->addWidget(_window.word_list_shared().word_list_page().word_list_overview_title);
    // The scope label moves here from the form. Its stretch of 1 gives it the width the title
    // leaves over, and its right alignment puts the text against the card's 14 px margin.
    overview_header->addWidget(_window.label_file_name, 1);
    _window.label_file_name->show();
    _window.verticalLayout_9->addWidget(overview_header_widget);
    _window.word_list_shared().word_list_page().word_list_overview_header_divider = new QFrame(summary);
    _window.word_list_shared().word_list_page().word_list_overview_header_divider->setObjectName(
        QStringLiteral("wordListOverviewDivider"));
    _window.word_list_shared().word_list_page().word_list_overview_header_divider->setFixedHeight(1);
    _window.word_list_shared().word_list_page().word_list_overview_header_divider->setAttribute(Qt::WA_StyledBackground,
                                                                                                true);
    _window.verticalLayout_9->addWidget(_window.word_list_shared().word_list_page().word_list_overview_header_divider);

    // This must come before the connection below: it is expected to fill in the page's overview
    // stack and its single page, and both the connection and the handler use them.
    _window.word_list_part()._word_list_area->build_overview_pages(summary);
    // The card paints the dividers of whichever page shows.
    connect(_window.word_list_shared().word_list_page().word_list_overview_stack, &QStackedWidget::currentChanged,
            &_window, [this](int index) {
                // The page stores the card under a more general type, hence the cast, which also
                // covers a card that is gone. The page is recognised by looking up the single
                // page's index rather than by a fixed number: if it stands at index 0, a change to
                // 0 passes true and a change to 1 passes false. Pages can therefore be reordered
                // without touching this.
                if (auto *card = qobject_cast<WordListOverviewCard *>(
                        _window.word_list_shared().word_list_page().word_list_summary_group.data())) {
                    card->set_single_page(index ==
                                          _window.word_list_shared().word_list_page().word_list_overview_stack->indexOf(
                                              _window.word_list_shared().word_list_page().word_list_overview_single));
                }
            });
    // currentChanged reports later changes only, so the state for the first page is set by hand.
    summary->set_single_page(true);

    // Stage 21: the row and the page grid.
    _window.verticalLayout_9->addWidget(_window.word_list_shared().word_list_page().word_list_overview_stack, 1);
    // The scope box (260 px), the middle column (270 px) and two gaps of 12 px take 554 px of the
    // row. Only the card has a stretch, so it gets whatever width remains. This arrangement holds
    // until _configure_calm_word_list_results() takes the row apart.
    _window.horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    _window.horizontalLayout_6->setSpacing(12);
    _window.horizontalLayout_6->addWidget(_window.word_list_shared().word_list_page().word_list_scope_group, 0);
    _window.horizontalLayout_6->addWidget(_window.word_list_shared().word_list_page().word_list_middle_column, 0);
    _window.horizontalLayout_6->addWidget(summary, 1);
    _window.gridLayout_7->setAlignment(_window.horizontalLayout_6, Qt::AlignLeft | Qt::AlignTop);
    _window.gridLayout_7->setRowStretch(0, 0);
    // The spare height goes to row 1 while the header is in row 0. The results card later reverses
    // this, because it puts the table in row 0 and the overview below it.
    _window.gridLayout_7->setRowStretch(1, 1);
    _window.gridLayout_7->setRowStretch(2, 0);

    // The statistics are reset last, when the labels and the overview pages they appear on have
    // been made.
    _window.word_list_part().reset_word_list_statistics();
}

// Builds the results card and moves the live controls into it: an action row, a row of word rules,
// a thin progress bar and the table, with the overview card below in the page grid. A moved
// control leaves its old layout, gets a new parent and loses its dark sheet, while the object and
// its connections stay the same. It relies on arrange_word_list_header() having run, and it must
// run once, since each call would create another card, timer and table header.
void Main::WordListShared::_configure_calm_word_list_results()
{
    // The form's rows leave the grid; the card holds the live controls and the table.
    _window.gridLayout_7->removeWidget(_window.tableWidget_word_list);
    _window.gridLayout_7->removeItem(_window.horizontalLayout);
    _window.horizontalLayout_6->removeWidget(_window.word_list_shared().word_list_page().word_list_summary_group);
    _window.gridLayout_7->removeItem(_window.horizontalLayout_6);

    auto *card = new CalmResultsCard(_window.tab_6);
    card->setObjectName(QStringLiteral("calmResultsCard"));
    _window.word_list_shared().word_list_page().calm_word_list_results_card = card;
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 9);
    card_layout->setSpacing(0);

    auto *actions = new QFrame(card);
    actions->setObjectName(QStringLiteral("calmWordListPrimaryActions"));
    _window.word_list_shared().word_list_page().calm_word_list_primary_actions = actions;
    actions->setAutoFillBackground(false);
    actions->setAttribute(Qt::WA_StyledBackground, true);
    // The height is the 32 px of the controls plus the 7 px margins above and below: 7 + 32 + 7 =
    // 46. Taller controls need a taller row.
    actions->setFixedHeight(46);
    auto *actions_layout = new QHBoxLayout(actions);
    actions_layout->setContentsMargins(9, 7, 9, 7);
    actions_layout->setSpacing(7);
    auto *generate = new QPushButton(QStringLiteral("Generate Word List"), actions);
    generate->setObjectName(QStringLiteral("calmGenerateWordList"));
    generate->setFixedSize(190, 32);
    generate->setAutoDefault(false);
    generate->setDefault(false);
    generate->setCursor(Qt::PointingHandCursor);
    generate->setToolTip(QStringLiteral("Generate a word list for the current Active selection"));
    // This calls generate_word_list() directly and doesn't go through the form's hidden
    // `btn_word_list`, whose click runs Main::word_list(). Export and Clear further down do go
    // through the form's buttons.
    connect(generate, &QPushButton::clicked, &_window, [this] { _window.word_list_part().generate_word_list(); });
    _window.controls().calm_generate_word_list_button = generate;
    // The editor inside a spin box is a child widget with events of its own, so a filter on the
    // spin box wouldn't see them; the window's filter is installed on the editor itself. If no
    // editor is found, the step is skipped.
    if (QLineEdit *minimum_line = _window.controls().word_list_min_frequency->findChild<QLineEdit *>()) {
        minimum_line->installEventFilter(&_window);
    }
    actions_layout->addWidget(generate);
    // The three controls must leave the filter group because it is hidden below, and a child of a
    // hidden parent can't show. For each one the appearance code first forgets the dark sheet and
    // then the sheet is cleared. Clearing alone wouldn't last, since the next appearance pass
    // would set the sheet again.
    for (QWidget *moved :
         {static_cast<QWidget *>(_window.controls().word_list_filter_edit),
          static_cast<QWidget *>(_window.word_list_shared().word_list_page().word_list_minimum_frequency_label),
          static_cast<QWidget *>(_window.controls().word_list_min_frequency.data())}) {
        _window.word_list_shared().word_list_page().word_list_filter_group->layout()->removeWidget(moved);
        _calm_reparent(moved, actions);
        _window.appearance_shared().forget_dark_widget_style(moved);
        moved->setStyleSheet(QString());
    }
    // The field's clear button was listed with the form's dark sheets too; left there, the
    // next appearance pass would give it the dark sheet back.
    if (_window.controls().word_list_filter_edit->reset_button != nullptr) {
        _window.appearance_shared().forget_dark_widget_style(_window.controls().word_list_filter_edit->reset_button);
        _window.controls().word_list_filter_edit->reset_button->setStyleSheet(QString());
    }
    // The field now stands in a 32 px row. It may grow with the window but not shrink below 220
    // px, and the stretch it is added with further down lets it take spare width from the
    // fixed-size buttons beside it.
    _window.controls().word_list_filter_edit->setFixedHeight(32);
    _window.controls().word_list_filter_edit->setMinimumWidth(220);
    _window.controls().word_list_filter_edit->setMaximumWidth(16777215);
    _window.controls().word_list_filter_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _window.word_list_shared().word_list_page().word_list_minimum_frequency_label->setText(QStringLiteral("Minimum:"));
    _window.word_list_shared().word_list_page().word_list_minimum_frequency_label->hide();
    if (auto *minimum = qobject_cast<QSpinBox *>(_window.controls().word_list_min_frequency.data())) {
        // The prefix takes the place of the label hidden above. It is part of the displayed text
        // only: with a minimum of 5 the box reads "Minimum:  5" and value() still returns 5, so
        // the filter isn't affected.
        minimum->setPrefix(QStringLiteral("Minimum:  "));
    }
    _window.controls().word_list_min_frequency->setFixedSize(132, 32);
    // The prefix and a four-digit minimum show whole, unfocused too, in every style's font.
    if (auto *elegant = qobject_cast<ElegantSpinBox *>(_window.controls().word_list_min_frequency.data())) {
        // The width is fitted after the prefix has been set, so that the prefix is there when the
        // text is measured.
        elegant->fit_width_to_value(QStringLiteral("9999"), 132);
    }
    _window.controls().word_list_min_frequency->setToolTip(
        QStringLiteral("Hide words occurring fewer than this number of times"));
    actions_layout->addWidget(_window.controls().word_list_filter_edit, 1);
    actions_layout->addWidget(_window.controls().word_list_min_frequency);
    _window.word_list_shared().word_list_page().word_list_token_rules_button->hide();

    const std::pair<QFrame *, QHBoxLayout *> rules_row = veldran::window::new_card_rules_row(
        card, QStringLiteral("calmWordListRuleActions"), QStringLiteral("Word handling"),
        QStringLiteral("calmWordListHandlingLabel"));
    QFrame *rules = rules_row.first;
    QHBoxLayout *rules_layout = rules_row.second;
    // The label was created by the call above under this same object name, and the name is the
    // only link between the two. They have to be changed together, or the lookup won't find the
    // label.
    _window.word_list_shared().word_list_page().calm_word_list_handling_label =
        veldran::window_lookup::named_child<QLabel>(rules, QStringLiteral("calmWordListHandlingLabel"));
    // Makes the visible face of a hidden check box, which remains the holder of the state. A click
    // sets the box, and the box's toggled signal sets the button, so a change from elsewhere shows
    // too. This can't loop: clicking an unchecked button emits clicked(true), the box turns on and
    // emits toggled(true), and setChecked(true) on the button, already checked, emits nothing. The
    // connection uses clicked, which setChecked() doesn't emit.
    const auto word_rule_button = [this, rules, rules_layout](const QString &text, QCheckBox *box,
                                                              const QString &icon_kind) {
        auto *button = new QPushButton(text, rules);
        button->setObjectName(QStringLiteral("calmWordRuleButton"));
        button->setProperty("quietGlassControl", true);
        button->setProperty("calmWordRuleIconKind", icon_kind);
        button->setCheckable(true);
        // The connections carry later changes only, so the starting state is copied from the box
        // here.
        button->setChecked(box->isChecked());
        // Accessible name and tooltip come from the box at this moment and aren't updated later,
        // so the box must have its final texts before this runs; the loop below sees to that. The
        // visible text may differ: the case button reads "Separate letter case" but is announced
        // as "Count letter case separately".
        button->setAccessibleName(box->text());
        button->setToolTip(box->toolTip());
        button->setFixedHeight(30);
        button->setIconSize(QSize(15, 15));
        connect(button, &QPushButton::clicked, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::toggled, button, &QPushButton::setChecked);
        rules_layout->addWidget(button);
        Q_UNUSED(&_window);
        return button;
    };
    // This loop has to finish before word_rule_button() is called for the two boxes, because the
    // buttons copy their names and tooltips from them. The boxes move to the rules row as well but
    // remain hidden; only the buttons are seen.
    for (const auto &[box, text, tooltip] : std::initializer_list<std::tuple<QCheckBox *, QString, QString>>{
             {_window.controls().check_keep_apostrophes_word_list, QStringLiteral("Join at apostrophes"),
              QStringLiteral("Treat text joined by an apostrophe as one word")},
             {_window.controls().check_word_list_case_sensitive, QStringLiteral("Count letter case separately"),
              QStringLiteral("Count forms with different capitalization separately")}}) {
        _calm_reparent(box, rules);
        _window.appearance_shared().forget_dark_widget_style(box);
        box->setStyleSheet(QString());
        box->setText(text);
        box->setToolTip(tooltip);
        box->hide();
    }
    _window.controls().calm_word_apostrophe_rule_button =
        word_rule_button(QStringLiteral("Join at apostrophes"), _window.controls().check_keep_apostrophes_word_list,
                         QStringLiteral("links"));
    _window.word_list_shared().word_list_page().calm_word_case_rule_button =
        word_rule_button(QStringLiteral("Separate letter case"), _window.controls().check_word_list_case_sensitive,
                         QStringLiteral("case"));
    auto *divider = new QFrame(rules);
    divider->setObjectName(QStringLiteral("calmWordRuleDivider"));
    _window.word_list_shared().word_list_page().calm_word_rule_divider = divider;
    divider->setFixedSize(1, 20);
    rules_layout->addWidget(divider);

    // The filter group and the middle column have given up their visible controls. They are
    // hidden, not deleted, because the unit choice, the token rules button and the include boxes
    // are still children of the group and still connected.
    _window.word_list_shared().word_list_page().word_list_filter_group->hide();
    _window.word_list_shared().word_list_page().word_list_middle_column->hide();
    // The compare button has to be taken out before the Scope box is hidden below, or it would
    // vanish along with it. The radios stay inside: hidden, they still hold the chosen scope and
    // still report a change of it.
    _calm_reparent(_window.controls().btn_compare_word_lists, rules);
    _window.appearance_shared().forget_dark_widget_style(_window.controls().btn_compare_word_lists);
    _window.controls().btn_compare_word_lists->setStyleSheet(QString());
    // From here on the button has another object name, so a lookup or a style rule that uses
    // `btn_compare_word_lists` as a name no longer matches it. The member of that name goes on
    // working.
    _window.controls().btn_compare_word_lists->setObjectName(QStringLiteral("calmWordCompareAction"));
    if (auto *compare = qobject_cast<QPushButton *>(_window.controls().btn_compare_word_lists.data())) {
        compare->setText(QStringLiteral("Compare scopes\u2026"));
    }
    _window.controls().btn_compare_word_lists->setFixedSize(140, 30);
    rules_layout->addWidget(_window.controls().btn_compare_word_lists);
    _window.word_list_shared().word_list_page().word_list_scope_group->hide();

    // The key names the two scopes being compared, as "A versus B". It is built for good here and
    // hidden at the end of this method, until there is a comparison to describe.
    auto *key = new QWidget(rules);
    key->setObjectName(QStringLiteral("calmComparisonKey"));
    auto *key_layout = new QHBoxLayout(key);
    key_layout->setContentsMargins(0, 0, 0, 0);
    key_layout->setSpacing(6);
    _window.word_list_shared().word_list_page().calm_word_list_scope_a = new QLabel(key);
    _window.word_list_shared().word_list_page().calm_word_list_scope_a->setObjectName(
        QStringLiteral("calmComparisonScopeA"));
    auto *versus = new QLabel(QStringLiteral("versus"), key);
    versus->setObjectName(QStringLiteral("calmComparisonVersus"));
    _window.word_list_shared().word_list_page().calm_word_list_versus = versus;
    _window.word_list_shared().word_list_page().calm_word_list_scope_b = new QLabel(key);
    _window.word_list_shared().word_list_page().calm_word_list_scope_b->setObjectName(
        QStringLiteral("calmComparisonScopeB"));
    for (QLabel *shown_label : {_window.word_list_shared().word_list_page().calm_word_list_scope_a.data(),
                                _window.word_list_shared().word_list_page().calm_word_list_scope_b.data()}) {
        // Scope names are shown as they are written, so a name containing "<b>" isn't taken for
        // markup. The scope hover card differs here, as its label does take rich text.
        shown_label->setTextFormat(Qt::PlainText);
        shown_label->setMinimumWidth(0);
        // The limit keeps two long names from pushing the status and the time out of the row:
        // together they take at most 420 px.
        shown_label->setMaximumWidth(210);
        // An ignored width beside the row's stretch would leave the key no room at all.
        shown_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    key->setMinimumWidth(0);
    key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    key_layout->addWidget(_window.word_list_shared().word_list_page().calm_word_list_scope_a);
    key_layout->addWidget(versus);
    key_layout->addWidget(_window.word_list_shared().word_list_page().calm_word_list_scope_b);
    _window.word_list_shared().word_list_page().calm_word_list_comparison_key = key;
    rules_layout->addWidget(key);
    // The stretch keeps the rule buttons and the key at the left and pushes the status and time
    // labels to the right end.
    rules_layout->addStretch(1);

    // The second text is a sample of the longest status expected, with a three-digit percentage,
    // as the time label below has a sample with five digits. A longer status text needs a longer
    // sample here.
    auto *status = new ReservedWidthLabel(QString(), QStringLiteral("Generating Word List\u2026 100%"), 14, rules);
    status->setObjectName(QStringLiteral("calmWordListStatusLabel"));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rules_layout->addWidget(status);
    _window.word_list_shared().word_list_page().calm_word_list_status_label = status;
    auto *time =
        new ReservedWidthLabel(QStringLiteral("Time: ") + DASH, QStringLiteral("Time: 999.99 seconds"), 8, rules);
    time->setObjectName(QStringLiteral("calmWordListTimeLabel"));
    time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rules_layout->addWidget(time);
    _window.word_list_shared().word_list_page().calm_word_list_time_label = time;
    _window.word_list_shared().word_list_page().word_list_elapsed_timer = new QTimer(&_window);
    // At 100 ms the time is brought up to date ten times a second. A tick goes through
    // update_word_list_elapsed_time() to the area, which gets at the time label through its host
    // adapter.
    _window.word_list_shared().word_list_page().word_list_elapsed_timer->setInterval(100);
    connect(_window.word_list_shared().word_list_page().word_list_elapsed_timer, &QTimer::timeout, &_window,
            [this] { _window.word_list_part().update_word_list_elapsed_time(); });
    // Timing is reset once the time label and the timer are both in the page, since they are what
    // it concerns.
    _window.word_list_part()._word_list_area->reset_timing();

    // This spacer and the filter field both have a stretch of 1, so they share the row's spare
    // width, and Export and Clear keep to the right end.
    actions_layout->addStretch(1);
    // Export and Clear share the results cards' action name; the sheet tells Clear apart
    // by its destructive property.
    auto *export_button = new QPushButton(QStringLiteral("Export"), actions);
    export_button->setObjectName(QStringLiteral("calmResultAction"));
    export_button->setFixedSize(68, 32);
    // click() works on a hidden button, so the form's button remains the one place where the
    // export is connected. It does nothing on a disabled button, so disabling `btn_download_WL`
    // also stops this one. Clear works the same way through `btn_clear_results_WL`.
    connect(export_button, &QPushButton::clicked, _window.btn_download_WL, &QPushButton::click);
    auto *clear_button = new QPushButton(QStringLiteral("Clear"), actions);
    clear_button->setObjectName(QStringLiteral("calmResultAction"));
    clear_button->setProperty("destructive", true);
    clear_button->setFixedSize(68, 32);
    connect(clear_button, &QPushButton::clicked, _window.btn_clear_results_WL, &QPushButton::click);
    actions_layout->addWidget(export_button);
    actions_layout->addWidget(clear_button);
    _window.word_list_shared().word_list_page().calm_word_list_export_button = export_button;
    _window.word_list_shared().word_list_page().calm_word_list_clear_button = clear_button;
    card_layout->addWidget(actions);
    // A narrow card puts what does not fit of the rules row on a second row.
    WrappingBarLayout::take_over(rules, rules_layout);
    card_layout->addWidget(rules);

    _calm_reparent(_window.tableWidget_word_list, card);
    _window.appearance_shared().forget_dark_widget_style(_window.tableWidget_word_list);
    _window.tableWidget_word_list->setStyleSheet(QString());
    _window.tableWidget_word_list->setObjectName(QStringLiteral("calmResultsTable"));
    _window.tableWidget_word_list->setFrameShape(QFrame::NoFrame);
    _window.tableWidget_word_list->verticalHeader()->hide();
    _window.tableWidget_word_list->verticalHeader()->setDefaultSectionSize(29);
    // The sort column and direction are read before the new header is set, because
    // QTableView::setHorizontalHeader() deletes the old one. They are put back on the new header
    // below, so the arrow doesn't move.
    const int indicator_section = _window.tableWidget_word_list->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder indicator_order = _window.tableWidget_word_list->horizontalHeader()->sortIndicatorOrder();
    auto *header = new CalmWordListHeader(Qt::Horizontal, _window.tableWidget_word_list);
    _window.tableWidget_word_list->setHorizontalHeader(header);
    _window.controls().calm_word_list_header = header;
    // The table must not sort by itself: a click on a column goes to sort_word_list_by_header().
    // In QTableView this call also switches the sort indicator off, so it has to stand before
    // setSortIndicatorShown(true). The header is new, so it must be made clickable as well, or
    // sectionClicked would never be emitted.
    _window.tableWidget_word_list->setSortingEnabled(false);
    header->setFixedHeight(31);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, &_window,
            veldran::window::part_slot(_window.word_list_part(), &Main::WordListPart::sort_word_list_by_header));
    header->setSortIndicatorShown(true);
    header->setSortIndicator(indicator_section, indicator_order);
    // A widget doesn't take ownership of the style it is given, so the style has to live at least
    // as long as the header; it comes from a shared instance and isn't created for this header.
    header->setStyle(veldran::widgets::SortIndicatorStyle::instance());
    // The columns divide the table's full width among them, and the user can't drag them to
    // another size.
    header->setSectionResizeMode(QHeaderView::Stretch);
    _window.tableWidget_word_list->setShowGrid(true);
    // A published list's first paint follows the click: stroked one pixel at a time, the
    // grid lines took more of it than the words.
    FilledTableGrid::install(_window.tableWidget_word_list);
    _window.word_list_shared().word_list_page().calm_word_list_primary_delegate =
        _window.shell_shared()._install_calm_selected_row_delegate(_window.tableWidget_word_list);

    // The bar works in whole percent and stands between the rules row and the table. A hidden
    // widget takes no room in its layout, so until the bar is shown the table fills those 3 px
    // too, and it moves down by them when it appears.
    auto *progress = new QProgressBar(card);
    progress->setObjectName(QStringLiteral("calmWordListProgress"));
    progress->setRange(0, 100);
    progress->setFixedHeight(3);
    progress->setTextVisible(false);
    progress->hide();
    _window.word_list_shared().word_list_page().calm_word_list_progress = progress;
    card_layout->addWidget(progress);
    card_layout->addWidget(_window.tableWidget_word_list, 1);

    // The label lies on the viewport, over the rows, and no layout places it.
    // position_empty_label() has to do so, first here and again when the viewport changes size,
    // which the window can notice through the event filter installed below. Mouse events pass
    // through the label to the table.
    auto *empty = new QLabel(_window.tableWidget_word_list->viewport());
    empty->setObjectName(QStringLiteral("calmWordListEmptyLabel"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The label is stored before the two calls that place it and set its state, since they can
    // only reach it through the page.
    _window.word_list_shared().word_list_page().word_list_empty_label = empty;
    _window.tableWidget_word_list->viewport()->installEventFilter(&_window);
    _window.word_list_part()._word_list_area->position_empty_label();
    update_word_list_empty_state();

    // The two buttons go out of sight but have to stay alive and connected, because the card's
    // Export and Clear work by clicking them.
    _window.btn_clear_results_WL->hide();
    _window.btn_download_WL->hide();

    _window.gridLayout_7->addWidget(card, 0, 0, 1, 1);
    // A widget given a new parent is left hidden, so show() follows once the sheets have been
    // cleared. As above, the appearance code forgets the card and its scope label before their
    // sheets are emptied.
    _window.word_list_shared().word_list_page().word_list_summary_group->setParent(_window.tab_6);
    _window.appearance_shared().forget_dark_widget_style(
        _window.word_list_shared().word_list_page().word_list_summary_group);
    _window.appearance_shared().forget_dark_widget_style(_window.label_file_name);
    _window.word_list_shared().word_list_page().word_list_summary_group->setStyleSheet(QString());
    _window.label_file_name->setStyleSheet(QString());
    _window.word_list_shared().word_list_page().word_list_summary_group->show();
    _window.gridLayout_7->addWidget(_window.word_list_shared().word_list_page().word_list_summary_group, 1, 0, 1, 1);
    _window.gridLayout_7->setVerticalSpacing(12);
    // The spare height now goes to row 0, where the table is, while the overview in row 1 keeps to
    // the height it asks for. This replaces the stretches set by arrange_word_list_header().
    _window.gridLayout_7->setRowStretch(0, 1);
    _window.gridLayout_7->setRowStretch(1, 0);
    _window.gridLayout_7->setRowStretch(2, 0);

    // The page starts with no comparison and no generated scope. The generate action is updated
    // last, when the scope has been forgotten and its button exists.
    _window.word_list_part().hide_word_list_comparison_key();
    _window.word_list_part()._word_list_area->forget_generated_scope();
    update_word_list_generate_action();
}

// Connects the page's controls to the actions behind them. It must run after
// arrange_word_list_header(), which creates many of the senders, and only once: a second call
// would connect the lambdas again, and a single click would then run its action twice. Several
// senders are hidden widgets that other controls click or set, so the fact that one can't be seen
// doesn't make its connection superfluous.
void Main::WordListPart::connect_word_list_controls()
{
    connect(_window.btn_word_list, &QPushButton::clicked, &_window, [this] { _window.word_list(); });
    connect(_window.btn_clear_results_WL, &QPushButton::clicked, &_window,
            [this] { _window.word_list_shared().clear_wordlist(); });
    connect(_window.btn_download_WL, &QPushButton::clicked, &_window, [this] { download_word_list(); });
    // The five radios are exclusive, so a switch emits toggled twice, from the radio that goes off
    // and from the one that comes on. word_list_scope_changed() therefore runs twice for a switch
    // from "All text files" to "One text".
    for (QRadioButton *radio :
         {_window.radio_search_all, _window.radio_search_selection, _window.controls().radio_search_one_speaker,
          _window.radio_search_merged, _window.controls().radio_search_speaker_group}) {
        connect(radio, &QRadioButton::toggled, &_window,
                veldran::window::part_slot(*this, &Main::WordListPart::word_list_scope_changed));
    }
    if (auto *compare = qobject_cast<QPushButton *>(_window.controls().btn_compare_word_lists.data())) {
        connect(compare, &QPushButton::clicked, &_window, [this] { show_word_list_comparison(); });
    }
    // A change of the text is applied to the view at once, while the minimum frequency below goes
    // through schedule_minimum_filter(), which receives the new value. The field's textChanged
    // already shows and hides the reset button, so two handlers run for each change.
    connect(_window.controls().word_list_filter_edit, &QLineEdit::textChanged, &_window,
            [this] { _window.apply_word_list_view_filters(); });
    if (auto *minimum = qobject_cast<QSpinBox *>(_window.controls().word_list_min_frequency.data())) {
        connect(minimum, QOverload<int>::of(&QSpinBox::valueChanged), &_window,
                [this](int value) { _word_list_area->schedule_minimum_filter(value); });
    }
    for (QCheckBox *box : {_window.word_list_shared().word_list_page().check_word_list_numbers,
                           _window.word_list_shared().word_list_page().check_word_list_alphanumeric,
                           _window.word_list_shared().word_list_page().check_word_list_one_character}) {
        connect(box, &QCheckBox::toggled, &_window, &Main::schedule_word_list_option_refresh);
    }
    // Toggling an action sets its box, and the box, if its state really changes, emits toggled and
    // so schedules the refresh connected above. The action needs no refresh of its own; connecting
    // it directly as well would schedule two for one change.
    connect(_window.word_list_shared().word_list_page().action_word_list_numbers, &QAction::toggled,
            _window.word_list_shared().word_list_page().check_word_list_numbers, &QCheckBox::setChecked);
    connect(_window.word_list_shared().word_list_page().action_word_list_alphanumeric, &QAction::toggled,
            _window.word_list_shared().word_list_page().check_word_list_alphanumeric, &QCheckBox::setChecked);
    connect(_window.word_list_shared().word_list_page().action_word_list_one_character, &QAction::toggled,
            _window.word_list_shared().word_list_page().check_word_list_one_character, &QCheckBox::setChecked);
    connect(_window.controls().action_word_list_apostrophes, &QAction::toggled, &_window,
            [this](bool checked) { _window.update_apostrophe_setting(checked, QStringLiteral("word_list")); });
    // The lambda drops the index the signal carries, since the refresh takes no argument from it.
    // Choosing the entry that is already current emits nothing and so schedules nothing.
    connect(_window.word_list_shared().word_list_page().word_list_unit_combo,
            QOverload<int>::of(&QComboBox::currentIndexChanged), &_window,
            [this] { _window.schedule_word_list_option_refresh(); });
    connect(_window.controls().check_word_list_case_sensitive, &QCheckBox::toggled, &_window,
            &Main::schedule_word_list_option_refresh);
    connect(_window.tableWidget_word_list, &QAbstractItemView::doubleClicked, &_window,
            veldran::window::part_slot(_window.concordance_shared(),
                                       &Main::ConcordanceShared::activate_detailed_word_search));
    // The four lists are watched whichever scope radio is checked, so a selection made in a list
    // that isn't in use at the moment also reaches the area as a request.
    for (QListWidget *list :
         QList<QListWidget *>{_window.listview_files_conc, _window.listview_files_conc_merged,
                              _window.listview_speaker_code, _window.listview_speaker_code_merged}) {
        connect(list, &QListWidget::itemSelectionChanged, &_window,
                [this] { _word_list_area->request_selection_refresh(); });
    }
}

// Styles whichever of the two action buttons exist. The null check matters during construction:
// arrange_word_list_header() calls this for the order button before it has created the apostrophe
// button.
void Main::WordListShared::style_word_list_sort_order_button()
{
    for (QPushButton *button : {_window.word_list_shared().word_list_page().btn_word_list_sort_order,
                                _window.controls().btn_word_list_apostrophe_action}) {
        if (button != nullptr) {
            _window.word_list_part()._word_list_area->style_action_button(button);
        }
    }
}

// There is a card to return only after arrange_word_list_header() has created it, so a caller that
// may run earlier has to check the result.
QWidget *Main::WordListShared::word_list_scope_card() const
{
    return _window.word_list_shared().word_list_page().word_list_scope_hover;
}

// Gives the scope hover card the colours of the current appearance. The early return makes it
// harmless to call before the card has been built.
void Main::WordListShared::style_word_list_scope_hover()
{
    if (!_window.word_list_shared().word_list_page().word_list_scope_hover) {
        return;
    }
    // Only the exact value "light" selects the light colours; with another value the card is dark.
    // In light mode, for example, %1 becomes #FFFFFF, otherwise #26323D.
    const bool light = _window.appearance_shared().appearance.appearance_mode == QLatin1String("light");
    const QString sheet =
        QStringLiteral("QFrame#wordListScopeHover { background-color: %1; border: 1px solid %2; border-radius: 5px; }\n"
                       "QLabel#wordListScopeHoverText { background: transparent; color: %3; border: none; }")
            .arg(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#26323D"),
                 light ? QStringLiteral("#C8CCD4") : QStringLiteral("#151719"),
                 light ? QStringLiteral("#202124") : QStringLiteral("#F7F7F8"));
    // An accent change leaves the sheet as it was: set again it would only polish the card.
    if (_window.word_list_shared().word_list_page().word_list_scope_hover->styleSheet() != sheet) {
        _window.word_list_shared().word_list_page().word_list_scope_hover->setStyleSheet(sheet);
    }
}
