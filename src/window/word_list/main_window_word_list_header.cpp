// The Word List page's header (scope, filter, sort and the overview card) and the results
// card that later takes over its live controls. Both are built once, while the window is
// constructed; the controls are moved, never recreated, so every connection made to them
// keeps working wherever they end up.

#include "window/core/main_window.h"

#include "base/item_roles_and_limits.h"
#include "shell/calm_results_card.h"
#include "widgets/calm_word_list_header.h"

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

const QString RADIO_STYLE = QStringLiteral(
    "QRadioButton { color: white; spacing: 7px; } QRadioButton::indicator { border: 2px solid rgb(52, 59, 72); "
    "width: 12px; height: 12px; border-radius: 8px; background-color: rgb(44, 49, 60); } "
    "QRadioButton::indicator:hover { border-color: rgb(58, 66, 81); } QRadioButton::indicator:checked { "
    "background-color: rgb(94, 106, 130); border-color: rgb(52, 59, 72); }");
const QString GROUP_STYLE =
    QStringLiteral("QGroupBox { color: white; border: 1px solid rgb(52, 59, 72); border-radius: 4px; margin-top: 8px; "
                   "padding-top: 8px; } QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }");
const QString PASSIVE_CONTROL_STYLE = QStringLiteral("color: white; background: transparent;");
const QString DASH = QStringLiteral("\u2014");

// Takes every item out of `layout`: widgets stay with their parent widget and nested
// layouts stay alive without a parent so a group box can adopt them later; only spacers
// are deleted.
void empty_layout(QLayout *layout)
{
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
        if (item == nullptr) {
            break;
        }
        if (QLayout *nested = item->layout()) {
            nested->setParent(nullptr);
            continue;  // the nested layout is its own item
        }
        delete item;
    }
}

}  // namespace

void Main::arrange_word_list_header()
{
    // Stage 1 and 2: the form's four legacy columns make way.
    empty_layout(horizontalLayout_6);
    for (QWidget *legacy : std::initializer_list<QWidget *>{label_16, label_17, label_11, label_12, label_7, label_5,
                                                            label_EMPTY1, label_EMPTY2, btn_word_list}) {
        legacy->hide();
    }

    // Stage 3 and 4: the scope radios (two new), one exclusive group, the sort radios.
    radio_search_all->setText(QStringLiteral("All text files"));
    radio_search_selection->setText(QStringLiteral("One text"));
    radio_search_merged->setText(QStringLiteral("Text group"));
    radio_search_one_speaker = new QRadioButton(QStringLiteral("One speaker"), tab_6);
    radio_search_one_speaker->setObjectName(QStringLiteral("radio_search_one_speaker"));
    radio_search_speaker_group = new QRadioButton(QStringLiteral("Speaker group"), tab_6);
    radio_search_speaker_group->setObjectName(QStringLiteral("radio_search_speaker_group"));
    word_list_scope_buttons = new QButtonGroup(this);
    word_list_scope_buttons->setExclusive(true);
    const QList<QRadioButton *> scope_radios{radio_search_all, radio_search_selection, radio_search_one_speaker,
                                             radio_search_merged, radio_search_speaker_group};
    for (QRadioButton *radio : scope_radios) {
        // A button belongs to one group: the form's group is left empty.
        if (QButtonGroup *previous = radio->group()) {
            previous->removeButton(radio);
        }
        word_list_scope_buttons->addButton(radio);
    }
    radio_sort_alpha->setText(QStringLiteral("Alphabetical"));
    radio_sort_frequency->setText(QStringLiteral("Frequency"));
    _word_list_alpha_ascending = true;
    _word_list_frequency_descending = true;
    _word_list_sort_column = 0;
    _word_list_sort_order = Qt::AscendingOrder;
    for (QRadioButton *radio : scope_radios + QList<QRadioButton *>{radio_sort_alpha, radio_sort_frequency}) {
        radio->setStyleSheet(RADIO_STYLE);
        radio->setFixedHeight(24);
    }

    // Stage 5: the scope group's layout.
    empty_layout(verticalLayout_5);
    verticalLayout_5->setContentsMargins(10, 8, 10, 8);
    verticalLayout_5->setSpacing(2);
    for (QRadioButton *radio : scope_radios) {
        verticalLayout_5->addWidget(radio);
    }
    label_file_name->setObjectName(QStringLiteral("label_word_list_current_scope"));
    label_file_name->setWordWrap(false);
    verticalLayout_5->addSpacing(6);
    auto *compare = new QPushButton(QStringLiteral("Compare two scopes\u2026"), tab_6);
    compare->setObjectName(QStringLiteral("btn_compare_word_lists"));
    compare->setFixedHeight(24);
    compare->setStyleSheet(COMPACT_NEUTRAL_BUTTON_DARK_STYLE);
    compare->setToolTip(QStringLiteral("Compare frequencies and rates per 1,000 words between two selections"));
    compare->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    verticalLayout_5->addWidget(compare);
    btn_compare_word_lists = compare;

    // Stage 6: the sort row, with its order button.
    empty_layout(verticalLayout_4);
    auto *sort_row = new QHBoxLayout;
    sort_row->setSpacing(8);
    sort_row->addWidget(radio_sort_alpha);
    sort_row->addWidget(radio_sort_frequency);
    btn_word_list_sort_order = new QPushButton(tab_6);
    btn_word_list_sort_order->setObjectName(QStringLiteral("btn_word_list_sort_order"));
    btn_word_list_sort_order->setFixedHeight(24);
    btn_word_list_sort_order->setStyleSheet(COMPACT_NEUTRAL_BUTTON_DARK_STYLE);
    sort_row->addWidget(btn_word_list_sort_order);
    verticalLayout_4->addLayout(sort_row);
    connect(radio_sort_alpha, &QRadioButton::toggled, this, &Main::update_word_list_sort);
    connect(radio_sort_frequency, &QRadioButton::toggled, this, &Main::update_word_list_sort);
    connect(btn_word_list_sort_order, &QPushButton::clicked, this, [this] { toggle_word_list_sort_order(); });
    refresh_word_list_sort_order_button();

    // Stage 7 and 8.
    verticalLayout_9->setContentsMargins(10, 8, 10, 8);
    verticalLayout_9->setSpacing(2);
    empty_layout(verticalLayout_9);
    word_list_scope_group = new QGroupBox(QStringLiteral("Scope"), tab_6);
    word_list_scope_group->setStyleSheet(GROUP_STYLE);
    word_list_scope_group->setLayout(verticalLayout_5);
    word_list_scope_group->setFixedSize(260, 188);

    // Stage 9: the filter group and the token rules, which never make a list stale.
    word_list_filter_group = new QGroupBox(QStringLiteral("Filter"), tab_6);
    word_list_filter_group->setObjectName(QStringLiteral("word_list_filter_group"));
    word_list_filter_group->setStyleSheet(GROUP_STYLE);
    auto *filter_layout = new QVBoxLayout(word_list_filter_group);
    filter_layout->setContentsMargins(10, 8, 10, 8);
    filter_layout->setSpacing(4);
    word_list_filter_edit = new QLineEdit(word_list_filter_group);
    word_list_filter_edit->setObjectName(QStringLiteral("word_list_filter_edit"));
    word_list_filter_edit->setPlaceholderText(QStringLiteral("Filter results\u2026"));
    word_list_filter_edit->setFocusPolicy(Qt::StrongFocus);
    word_list_filter_edit->setToolTip(QStringLiteral("Show entries containing this text"));
    word_list_filter_edit->setClearButtonEnabled(true);
    filter_layout->addWidget(word_list_filter_edit);
    word_list_minimum_frequency_label = new QLabel(QStringLiteral("Minimum frequency:"), word_list_filter_group);
    word_list_minimum_frequency_label->setStyleSheet(PASSIVE_CONTROL_STYLE);
    filter_layout->addWidget(word_list_minimum_frequency_label);
    auto *minimum = new QSpinBox(word_list_filter_group);
    minimum->setObjectName(QStringLiteral("word_list_min_frequency"));
    minimum->setRange(1, 1000000000);
    minimum->setValue(1);
    filter_layout->addWidget(minimum);
    word_list_min_frequency = minimum;

    const auto rule_box = [this](const QString &text, const QString &name) {
        auto *box = new QCheckBox(text, tab_6);
        box->setObjectName(name);
        box->setChecked(true);
        box->setStyleSheet(PASSIVE_CONTROL_STYLE);
        box->hide();
        return box;
    };
    check_word_list_numbers = rule_box(QStringLiteral("Include numbers"), QStringLiteral("check_word_list_numbers"));
    check_word_list_alphanumeric =
        rule_box(QStringLiteral("Include alphanumeric tokens"), QStringLiteral("check_word_list_alphanumeric"));
    check_word_list_alphanumeric->setToolTip(QStringLiteral("Include words containing both letters and numbers"));
    check_word_list_one_character =
        rule_box(QStringLiteral("Include one-character tokens"), QStringLiteral("check_word_list_one_character"));
    // The list counts single words: the unit choice stays live but out of sight.
    word_list_unit_combo = new QComboBox(tab_6);
    word_list_unit_combo->setObjectName(QStringLiteral("word_list_unit_combo"));
    word_list_unit_combo->addItem(QStringLiteral("Words"), 1);
    word_list_unit_combo->setToolTip(QStringLiteral("Build a list of words or adjacent word sequences"));
    word_list_unit_combo->hide();
    word_list_token_rules_button = new QToolButton(word_list_filter_group);
    word_list_token_rules_button->setObjectName(QStringLiteral("word_list_token_rules_button"));
    word_list_token_rules_button->setText(QStringLiteral("Token rules\u2026"));
    word_list_token_rules_button->setPopupMode(QToolButton::InstantPopup);
    auto *rules_menu = new QMenu(word_list_token_rules_button);
    const auto rule_action = [rules_menu](const QString &text, QCheckBox *box) {
        QAction *action = rules_menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(box == nullptr || box->isChecked());
        return action;
    };
    action_word_list_numbers = rule_action(QStringLiteral("Include numbers"), check_word_list_numbers);
    action_word_list_alphanumeric =
        rule_action(QStringLiteral("Include alphanumeric tokens"), check_word_list_alphanumeric);
    action_word_list_one_character =
        rule_action(QStringLiteral("Include one-character tokens"), check_word_list_one_character);
    for (QAction *include : {action_word_list_numbers, action_word_list_alphanumeric, action_word_list_one_character}) {
        include->setVisible(false);
    }
    action_word_list_apostrophes = rule_action(QStringLiteral("Join at apostrophes"), nullptr);
    action_word_list_apostrophes->setChecked(keep_apostrophe_forms);
    word_list_token_rules_button->setMenu(rules_menu);
    word_list_token_rules_button->hide();
    check_word_list_case_sensitive =
        new QCheckBox(QStringLiteral("Keep uppercase/lowercase separate"), word_list_filter_group);
    check_word_list_case_sensitive->setObjectName(QStringLiteral("check_word_list_case_sensitive"));
    check_word_list_case_sensitive->setToolTip(QStringLiteral("Count forms with different capitalization separately"));
    check_word_list_case_sensitive->setStyleSheet(PASSIVE_CONTROL_STYLE);
    check_word_list_case_sensitive->hide();

    // Stage 10 and 11.
    word_list_sort_group = new QGroupBox(QStringLiteral("Sort"), tab_6);
    word_list_sort_group->setStyleSheet(GROUP_STYLE);
    word_list_sort_group->setLayout(verticalLayout_4);
    word_list_sort_group->hide();
    word_list_middle_column = new QWidget(tab_6);
    word_list_middle_column->setObjectName(QStringLiteral("word_list_middle_column"));
    auto *middle_layout = new QVBoxLayout(word_list_middle_column);
    middle_layout->setContentsMargins(0, 0, 0, 0);
    middle_layout->addWidget(word_list_filter_group);

    // Stage 12 and 13: the overview card and the scope hover.
    auto *summary = new QFrame(tab_6);
    summary->setObjectName(QStringLiteral("word_list_summary_group"));
    summary->setLayout(verticalLayout_9);
    word_list_summary_group = summary;
    summary->installEventFilter(this);
    auto *hover = new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    hover->setObjectName(QStringLiteral("word_list_scope_hover"));
    auto *hover_layout = new QVBoxLayout(hover);
    hover_layout->setContentsMargins(10, 8, 10, 8);
    word_list_scope_hover_text = new QLabel(hover);
    word_list_scope_hover_text->setTextFormat(Qt::RichText);
    hover_layout->addWidget(word_list_scope_hover_text);
    hover->hide();
    word_list_scope_hover = hover;

    // Stage 14 to 16: the legacy labels stay live, hidden.
    label_word_list_ttr = new QLabel(tab_6);
    label_word_list_average_length = new QLabel(tab_6);
    label_word_list_hapax = new QLabel(tab_6);
    label_word_list_hapax_percentage = new QLabel(tab_6);
    for (QLabel *legacy : {label_tot_n, label_tot_unique_n, label_word_list_ttr, label_word_list_average_length,
                           label_word_list_hapax, label_word_list_hapax_percentage}) {
        legacy->setStyleSheet(PASSIVE_CONTROL_STYLE);
        legacy->hide();
    }
    check_keep_apostrophes_word_list = new QCheckBox(QStringLiteral("Join at apostrophes"), tab_6);
    check_keep_apostrophes_word_list->setChecked(keep_apostrophe_forms);
    check_keep_apostrophes_word_list->hide();
    word_list_apostrophe_label = new QLabel(QStringLiteral("Apostrophes"), tab_6);
    word_list_apostrophe_label->hide();
    btn_word_list_apostrophe_action = new QPushButton(tab_6);
    btn_word_list_apostrophe_action->hide();
    connect(check_keep_apostrophes_word_list, &QCheckBox::toggled, this,
            [this](bool checked) { update_apostrophe_setting(checked, QStringLiteral("word_list")); });
    connect(btn_word_list_apostrophe_action, &QPushButton::clicked, this,
            [this] { toggle_word_list_apostrophe_mode(); });
    refresh_word_list_apostrophe_action_button();

    // Stage 17: the card's header, with the current scope.
    auto *header_row = new QHBoxLayout;
    word_list_overview_title = new QLabel(QStringLiteral("Overview"), summary);
    word_list_overview_title->setObjectName(QStringLiteral("word_list_overview_title"));
    header_row->addWidget(word_list_overview_title);
    header_row->addStretch(1);
    label_file_name->setParent(summary);
    label_file_name->show();
    header_row->addWidget(label_file_name);
    verticalLayout_9->addLayout(header_row);
    word_list_overview_header_divider = new QFrame(summary);
    word_list_overview_header_divider->setObjectName(QStringLiteral("word_list_overview_header_divider"));
    word_list_overview_header_divider->setFixedHeight(1);
    verticalLayout_9->addWidget(word_list_overview_header_divider);

    // Stage 18 to 20: the overview stack with its single and comparison pages.
    word_list_overview_stack = new QStackedWidget(summary);
    word_list_overview_stack->setObjectName(QStringLiteral("word_list_overview_stack"));
    word_list_overview_single = new QWidget(word_list_overview_stack);
    word_list_overview_single->setObjectName(QStringLiteral("word_list_overview_single"));
    auto *single = new QGridLayout(word_list_overview_single);
    single->setContentsMargins(0, 4, 0, 0);
    single->setHorizontalSpacing(12);
    single->setVerticalSpacing(2);
    word_list_corpus_heading = new QLabel(QStringLiteral("Corpus size"), word_list_overview_single);
    word_list_vocabulary_heading = new QLabel(QStringLiteral("Vocabulary"), word_list_overview_single);
    word_list_hapax_heading = new QLabel(QStringLiteral("Shares"), word_list_overview_single);
    single->addWidget(word_list_corpus_heading, 0, 0, 1, 2);
    single->addWidget(word_list_vocabulary_heading, 0, 2, 1, 2);
    single->addWidget(word_list_hapax_heading, 0, 4, 1, 3);
    const std::vector<std::tuple<QString, QString, int, int>> values{
        {QStringLiteral("words"), QStringLiteral("Words"), 1, 0},
        {QStringLiteral("files"), QStringLiteral("Texts"), 2, 0},
        {QStringLiteral("speakers"), QStringLiteral("Speakers"), 3, 0},
        {QStringLiteral("words_per_text"), QStringLiteral("Words per text"), 4, 0},
        {QStringLiteral("unique"), QStringLiteral("Unique words"), 1, 2},
        {QStringLiteral("average_length"), QStringLiteral("Average length"), 2, 2},
        {QStringLiteral("hapax_count"), QStringLiteral("Used only once"), 3, 2},
        {QStringLiteral("words_per_speaker"), QStringLiteral("Words per speaker"), 4, 2},
    };
    for (const auto &[key, caption, row, column] : values) {
        single->addWidget(new QLabel(caption, word_list_overview_single), row, column);
        auto *value = new QLabel(DASH, word_list_overview_single);
        value->setObjectName(QStringLiteral("word_list_overview_value_") + key);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        single->addWidget(value, row, column + 1);
        word_list_overview_values.insert(key, value);
    }
    const std::vector<std::pair<QString, QString>> shares{
        {QStringLiteral("corpus_share"), QStringLiteral("Corpus share")},
        {QStringLiteral("vocabulary_coverage"), QStringLiteral("Vocabulary coverage")},
        {QStringLiteral("hapax"), QStringLiteral("Hapax share")},
        {QStringLiteral("diversity"), QStringLiteral("Diversity")},
    };
    int share_row = 1;
    for (const auto &[key, caption] : shares) {
        OverviewShareRow row;
        row.label = new QLabel(caption, word_list_overview_single);
        row.label->setObjectName(QStringLiteral("word_list_") + key + QStringLiteral("_overview_label"));
        row.bar = new QProgressBar(word_list_overview_single);
        row.bar->setObjectName(QStringLiteral("word_list_") + key + QStringLiteral("_overview_bar"));
        row.bar->setRange(0, 1000);
        row.bar->setValue(0);
        row.bar->setTextVisible(false);
        row.bar->setFixedHeight(6);
        row.value = new QLabel(DASH, word_list_overview_single);
        row.value->setObjectName(QStringLiteral("word_list_") + key + QStringLiteral("_overview_value"));
        single->addWidget(row.label, share_row, 4);
        single->addWidget(row.bar, share_row, 5);
        single->addWidget(row.value, share_row, 6);
        word_list_share_rows[key] = row;
        ++share_row;
    }
    single->setColumnStretch(5, 1);
    word_list_overview_stack->addWidget(word_list_overview_single);

    word_list_overview_comparison = new QWidget(word_list_overview_stack);
    word_list_overview_comparison->setObjectName(QStringLiteral("word_list_overview_comparison"));
    auto *comparison = new QGridLayout(word_list_overview_comparison);
    comparison->setContentsMargins(0, 4, 0, 0);
    const QStringList comparison_keys{
        QStringLiteral("label_a"),      QStringLiteral("label_b"),      QStringLiteral("words_a"),
        QStringLiteral("words_b"),      QStringLiteral("unique_a"),     QStringLiteral("unique_b"),
        QStringLiteral("unique_delta"), QStringLiteral("length_delta"), QStringLiteral("shared"),
        QStringLiteral("only_a"),       QStringLiteral("only_b")};
    int comparison_row = 0;
    for (const QString &key : comparison_keys) {
        auto *shown_label = new QLabel(DASH, word_list_overview_comparison);
        shown_label->setObjectName(QStringLiteral("word_list_overview_comparison_") + key);
        shown_label->setTextFormat(Qt::PlainText);
        comparison->addWidget(shown_label, comparison_row / 2, comparison_row % 2);
        word_list_overview_comparison_labels.insert(key, shown_label);
        ++comparison_row;
    }
    word_list_overview_comparison_note = new QLabel(word_list_overview_comparison);
    word_list_overview_comparison_note->setTextFormat(Qt::PlainText);
    comparison->addWidget(word_list_overview_comparison_note, (comparison_row + 1) / 2, 0, 1, 2);
    word_list_overview_stack->addWidget(word_list_overview_comparison);
    word_list_overview_stack->setCurrentWidget(word_list_overview_single);

    // Stage 21: the row and the page grid.
    verticalLayout_9->addWidget(word_list_overview_stack, 1);
    horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_6->setSpacing(12);
    horizontalLayout_6->addWidget(word_list_scope_group, 0);
    horizontalLayout_6->addWidget(word_list_middle_column, 0);
    horizontalLayout_6->addWidget(summary, 1);
    gridLayout_7->setAlignment(horizontalLayout_6, Qt::AlignLeft | Qt::AlignTop);
    gridLayout_7->setRowStretch(0, 0);
    gridLayout_7->setRowStretch(1, 1);
    gridLayout_7->setRowStretch(2, 0);

    set_word_list_scope_summary(QStringLiteral("Not generated yet"));
    reset_word_list_statistics();
}

void Main::_configure_calm_word_list_results()
{
    // The form's rows leave the grid; the card holds the live controls and the table.
    gridLayout_7->removeWidget(tableWidget_word_list);
    gridLayout_7->removeItem(horizontalLayout);
    horizontalLayout_6->removeWidget(word_list_summary_group);
    gridLayout_7->removeItem(horizontalLayout_6);

    auto *card = new CalmResultsCard(tab_6);
    card->setObjectName(QStringLiteral("calmResultsCard"));
    calm_word_list_results_card = card;
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 9);
    card_layout->setSpacing(0);

    auto *actions = new QFrame(card);
    actions->setObjectName(QStringLiteral("calmWordListPrimaryActions"));
    actions->setAutoFillBackground(false);
    actions->setAttribute(Qt::WA_StyledBackground, true);
    actions->setFixedHeight(46);
    auto *actions_layout = new QHBoxLayout(actions);
    actions_layout->setContentsMargins(9, 7, 9, 7);
    actions_layout->setSpacing(7);
    auto *generate = new QPushButton(QStringLiteral("Generate Word List"), actions);
    generate->setObjectName(QStringLiteral("calmGenerateWordListButton"));
    generate->setFixedSize(190, 32);
    generate->setAutoDefault(false);
    generate->setDefault(false);
    generate->setCursor(Qt::PointingHandCursor);
    generate->setToolTip(QStringLiteral("Generate a word list for the current Active selection"));
    connect(generate, &QPushButton::clicked, this, [this] { generate_word_list(); });
    calm_generate_word_list_button = generate;
    if (QLineEdit *minimum_line = word_list_min_frequency->findChild<QLineEdit *>()) {
        minimum_line->installEventFilter(this);
    }
    actions_layout->addWidget(generate);
    for (QWidget *moved :
         {static_cast<QWidget *>(word_list_filter_edit), static_cast<QWidget *>(word_list_minimum_frequency_label),
          static_cast<QWidget *>(word_list_min_frequency.data())}) {
        word_list_filter_group->layout()->removeWidget(moved);
        _calm_reparent(moved, actions);
        moved->setStyleSheet(QString());
    }
    word_list_filter_edit->setFixedHeight(32);
    word_list_filter_edit->setMinimumWidth(220);
    word_list_filter_edit->setMaximumWidth(16777215);
    word_list_filter_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    word_list_minimum_frequency_label->setText(QStringLiteral("Minimum:"));
    word_list_minimum_frequency_label->hide();
    if (auto *minimum = qobject_cast<QSpinBox *>(word_list_min_frequency.data())) {
        minimum->setPrefix(QStringLiteral("Minimum:  "));
    }
    word_list_min_frequency->setFixedSize(132, 32);
    word_list_min_frequency->setToolTip(QStringLiteral("Hide words occurring fewer than this number of times"));
    actions_layout->addWidget(word_list_filter_edit, 1);
    actions_layout->addWidget(word_list_min_frequency);
    word_list_token_rules_button->hide();

    auto *rules = new QFrame(card);
    rules->setObjectName(QStringLiteral("calmWordListRuleActions"));
    rules->setAutoFillBackground(false);
    rules->setAttribute(Qt::WA_TranslucentBackground, true);
    rules->setFixedHeight(38);
    auto *rules_layout = new QHBoxLayout(rules);
    rules_layout->setContentsMargins(9, 3, 9, 5);
    rules_layout->setSpacing(7);
    auto *handling = new QLabel(QStringLiteral("Word handling"), rules);
    handling->setObjectName(QStringLiteral("calmWordListHandlingLabel"));
    rules_layout->addWidget(handling);
    const auto word_rule_button = [this, rules, rules_layout](const QString &text, QCheckBox *box,
                                                              const QString &icon_kind) {
        auto *button = new QPushButton(text, rules);
        button->setObjectName(QStringLiteral("calmWordRuleButton"));
        button->setProperty("quietGlassControl", true);
        button->setProperty("calmWordRuleIconKind", icon_kind);
        button->setCheckable(true);
        button->setChecked(box->isChecked());
        button->setAccessibleName(box->text());
        button->setToolTip(box->toolTip());
        button->setFixedHeight(30);
        button->setIconSize(QSize(15, 15));
        connect(button, &QPushButton::clicked, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::toggled, button, &QPushButton::setChecked);
        rules_layout->addWidget(button);
        Q_UNUSED(this);
        return button;
    };
    for (const auto &[box, text, tooltip] : std::initializer_list<std::tuple<QCheckBox *, QString, QString>>{
             {check_keep_apostrophes_word_list, QStringLiteral("Join at apostrophes"),
              QStringLiteral("Treat text joined by an apostrophe as one word")},
             {check_word_list_case_sensitive, QStringLiteral("Count letter case separately"),
              QStringLiteral("Count forms with different capitalization separately")}}) {
        _calm_reparent(box, rules);
        box->setStyleSheet(QString());
        box->setText(text);
        box->setToolTip(tooltip);
        box->hide();
    }
    calm_word_apostrophe_rule_button = word_rule_button(QStringLiteral("Join at apostrophes"),
                                                        check_keep_apostrophes_word_list, QStringLiteral("links"));
    calm_word_case_rule_button = word_rule_button(QStringLiteral("Separate letter case"),
                                                  check_word_list_case_sensitive, QStringLiteral("case"));
    auto *divider = new QFrame(rules);
    divider->setObjectName(QStringLiteral("calmWordRuleDivider"));
    divider->setFixedSize(1, 20);
    rules_layout->addWidget(divider);

    word_list_filter_group->hide();
    word_list_middle_column->hide();
    _calm_reparent(btn_compare_word_lists, rules);
    btn_compare_word_lists->setStyleSheet(QString());
    btn_compare_word_lists->setObjectName(QStringLiteral("calmWordCompareAction"));
    if (auto *compare = qobject_cast<QPushButton *>(btn_compare_word_lists.data())) {
        compare->setText(QStringLiteral("Compare scopes\u2026"));
    }
    btn_compare_word_lists->setFixedSize(140, 30);
    rules_layout->addWidget(btn_compare_word_lists);
    word_list_scope_group->hide();

    auto *key = new QWidget(rules);
    key->setObjectName(QStringLiteral("calmWordListComparisonKey"));
    auto *key_layout = new QHBoxLayout(key);
    key_layout->setContentsMargins(0, 0, 0, 0);
    key_layout->setSpacing(6);
    calm_word_list_scope_a = new QLabel(key);
    calm_word_list_scope_a->setObjectName(QStringLiteral("calmWordListScopeA"));
    auto *versus = new QLabel(QStringLiteral("vs"), key);
    calm_word_list_scope_b = new QLabel(key);
    calm_word_list_scope_b->setObjectName(QStringLiteral("calmWordListScopeB"));
    for (QLabel *shown_label : {calm_word_list_scope_a.data(), calm_word_list_scope_b.data()}) {
        shown_label->setTextFormat(Qt::PlainText);
        shown_label->setMinimumWidth(0);
        shown_label->setMaximumWidth(210);
        shown_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    key->setMinimumWidth(0);
    key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    key_layout->addWidget(calm_word_list_scope_a);
    key_layout->addWidget(versus);
    key_layout->addWidget(calm_word_list_scope_b);
    calm_word_list_comparison_key = key;
    rules_layout->addWidget(key);
    rules_layout->addStretch(1);

    auto *status = new QLabel(QString(), rules);
    status->setObjectName(QStringLiteral("calmWordListStatusLabel"));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->setMinimumWidth(status->fontMetrics().horizontalAdvance(QStringLiteral("Generating Word List\u2026 100%")) +
                            14);
    rules_layout->addWidget(status);
    calm_word_list_status_label = status;
    auto *time = new QLabel(QStringLiteral("Time: ") + DASH, rules);
    time->setObjectName(QStringLiteral("calmWordListTimeLabel"));
    time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    time->setMinimumWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("Time: 999.99 seconds")) + 8);
    rules_layout->addWidget(time);
    calm_word_list_time_label = time;
    word_list_elapsed_timer = new QTimer(this);
    word_list_elapsed_timer->setInterval(100);
    connect(word_list_elapsed_timer, &QTimer::timeout, this, [this] { update_word_list_elapsed_time(); });
    _word_list_generation_started_at.reset();
    _word_list_last_elapsed_seconds.reset();

    actions_layout->addStretch(1);
    auto *export_button = new QPushButton(QStringLiteral("Export"), actions);
    export_button->setObjectName(QStringLiteral("calmWordListExportButton"));
    export_button->setToolTip(QStringLiteral("Export the word list as CSV"));
    connect(export_button, &QPushButton::clicked, btn_download_WL, &QPushButton::click);
    auto *clear_button = new QPushButton(QStringLiteral("Clear"), actions);
    clear_button->setObjectName(QStringLiteral("calmWordListClearButton"));
    clear_button->setToolTip(QStringLiteral("Clear the word list"));
    connect(clear_button, &QPushButton::clicked, btn_clear_results_WL, &QPushButton::click);
    actions_layout->addWidget(export_button);
    actions_layout->addWidget(clear_button);
    calm_word_list_export_button = export_button;
    calm_word_list_clear_button = clear_button;
    card_layout->addWidget(actions);
    card_layout->addWidget(rules);

    _calm_reparent(tableWidget_word_list, card);
    tableWidget_word_list->setStyleSheet(QString());
    tableWidget_word_list->setObjectName(QStringLiteral("calmResultsTable"));
    tableWidget_word_list->setFrameShape(QFrame::NoFrame);
    tableWidget_word_list->verticalHeader()->hide();
    tableWidget_word_list->verticalHeader()->setDefaultSectionSize(29);
    const int indicator_section = tableWidget_word_list->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder indicator_order = tableWidget_word_list->horizontalHeader()->sortIndicatorOrder();
    auto *header = new CalmWordListHeader(Qt::Horizontal, tableWidget_word_list);
    tableWidget_word_list->setHorizontalHeader(header);
    tableWidget_word_list->setSortingEnabled(false);
    header->setFixedHeight(31);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &Main::sort_word_list_by_header);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(indicator_section, indicator_order);
    header->setSectionResizeMode(QHeaderView::Stretch);
    tableWidget_word_list->setShowGrid(true);

    auto *progress = new QProgressBar(card);
    progress->setObjectName(QStringLiteral("calmWordListProgress"));
    progress->setRange(0, 100);
    progress->setFixedHeight(3);
    progress->setTextVisible(false);
    progress->hide();
    calm_word_list_progress = progress;
    card_layout->addWidget(progress);
    card_layout->addWidget(tableWidget_word_list, 1);

    auto *empty = new QLabel(tableWidget_word_list->viewport());
    empty->setObjectName(QStringLiteral("calmResultsEmptyLabel"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    word_list_empty_label = empty;
    tableWidget_word_list->viewport()->installEventFilter(this);
    position_word_list_empty_label();
    update_word_list_empty_state();

    btn_clear_results_WL->hide();
    btn_download_WL->hide();

    gridLayout_7->addWidget(card, 0, 0, 1, 1);
    word_list_summary_group->setParent(tab_6);
    word_list_summary_group->setStyleSheet(QString());
    label_file_name->setStyleSheet(QString());
    word_list_summary_group->show();
    gridLayout_7->addWidget(word_list_summary_group, 1, 0, 1, 1);
    gridLayout_7->setVerticalSpacing(12);
    gridLayout_7->setRowStretch(0, 1);
    gridLayout_7->setRowStretch(1, 0);
    gridLayout_7->setRowStretch(2, 0);

    hide_word_list_comparison_key();
    _word_list_generated_scope.reset();
    _word_list_generation_stale = false;
    update_word_list_generate_action();
}

void Main::connect_word_list_controls()
{
    connect(btn_word_list, &QPushButton::clicked, this, [this] { word_list(); });
    connect(btn_clear_results_WL, &QPushButton::clicked, this, [this] { clear_wordlist(); });
    connect(btn_download_WL, &QPushButton::clicked, this, [this] { download_word_list(); });
    for (QRadioButton *radio : {radio_search_all, radio_search_selection, radio_search_one_speaker, radio_search_merged,
                                radio_search_speaker_group}) {
        connect(radio, &QRadioButton::toggled, this, &Main::word_list_scope_changed);
    }
    if (auto *compare = qobject_cast<QPushButton *>(btn_compare_word_lists.data())) {
        connect(compare, &QPushButton::clicked, this, [this] { show_word_list_comparison(); });
    }
    connect(word_list_filter_edit, &QLineEdit::textChanged, this, [this] { apply_word_list_view_filters(); });
    if (auto *minimum = qobject_cast<QSpinBox *>(word_list_min_frequency.data())) {
        connect(minimum, QOverload<int>::of(&QSpinBox::valueChanged), this, &Main::schedule_word_list_minimum_filter);
    }
    for (QCheckBox *box : {check_word_list_numbers, check_word_list_alphanumeric, check_word_list_one_character}) {
        connect(box, &QCheckBox::toggled, this, &Main::schedule_word_list_option_refresh);
    }
    connect(action_word_list_numbers, &QAction::toggled, check_word_list_numbers, &QCheckBox::setChecked);
    connect(action_word_list_alphanumeric, &QAction::toggled, check_word_list_alphanumeric, &QCheckBox::setChecked);
    connect(action_word_list_one_character, &QAction::toggled, check_word_list_one_character, &QCheckBox::setChecked);
    connect(action_word_list_apostrophes, &QAction::toggled, this,
            [this](bool checked) { update_apostrophe_setting(checked, QStringLiteral("word_list")); });
    connect(word_list_unit_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { schedule_word_list_option_refresh(); });
    connect(check_word_list_case_sensitive, &QCheckBox::toggled, this, &Main::schedule_word_list_option_refresh);
    connect(tableWidget_word_list, &QAbstractItemView::doubleClicked, this, &Main::activate_detailed_word_search);
    for (QListWidget *list :
         {listview_files_conc, listview_files_conc_merged, listview_speaker_code, listview_speaker_code_merged}) {
        connect(list, &QListWidget::itemSelectionChanged, this, &Main::refresh_word_list_for_sidebar_selection);
    }
}
