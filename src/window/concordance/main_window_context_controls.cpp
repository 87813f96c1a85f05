// The classic concordance header on its page: the Search, Match and Context groups, the
// scope field, the status row with the order indicator, the scope details popover, and
// changing the context of the results on screen without searching again.

#include "window/core/main_window.h"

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
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const QString OPTION_GROUP_STYLE =
    QStringLiteral("QGroupBox { color: white; border: 1px solid rgb(52, 59, 72); border-radius: 4px; margin-top: 8px; "
                   "padding-top: 8px; } QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }");

const QString COMPACT_MATCH_STYLE = QStringLiteral(
    "QRadioButton { color: white; spacing: 7px; } "
    "QRadioButton:disabled { color: rgb(144, 147, 146); } "
    "QRadioButton::indicator { border: 2px solid rgb(52, 59, 72); width: 12px; height: 12px; border-radius: 8px; "
    "background-color: rgb(44, 49, 60); } "
    "QRadioButton::indicator:hover { border-color: rgb(58, 66, 81); } "
    "QRadioButton::indicator:checked { background-color: rgb(94, 106, 130); border-color: rgb(52, 59, 72); } "
    "QRadioButton::indicator:disabled { background-color: rgb(44, 49, 60); border-color: rgb(52, 59, 72); }");

const QString SPIN_STYLE =
    QStringLiteral("QSpinBox { background-color: rgb(39, 44, 54); color: white; border: 1px solid rgb(52, 59, 72); } "
                   "QSpinBox::up-button, QSpinBox::down-button { width: 0px; border: none; }");

const QString WHITE_TEXT = QStringLiteral("color: white;");
const QString CAPTION_STYLE = QStringLiteral("color: white; border: none;");

// Empties a layout without deleting what it held: spacers and the wrappers of widgets go,
// the widgets stay. A nested layout keeps
// its old layout as parent, which would refuse it a new place, so `keeper` holds it until
// it is placed again (or for good: the form's members still point at it).
void take_all_items(QLayout *layout, QObject *keeper)
{
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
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
    layout->setParent(nullptr);
    return layout;
}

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
    auto *spin = new ElegantSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    spin->setSuffix(suffix);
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
    button->setEnabled(false);
    button->setToolTip(tooltip);
    return button;
}

}  // namespace

// ---- Header construction -------------------------------------------------------------------

void Main::configure_context_controls()
{
    build_search_and_match_groups();
    build_search_scope_row();
    build_order_indicator_and_scope_popover();
    build_context_group();
    assemble_context_header();
}

void Main::build_search_and_match_groups()
{
    auto *keeper = new QObject(this);
    keeper->setObjectName(QStringLiteral("retired_header_layouts"));
    take_all_items(horizontalLayout_9, keeper);
    radio_single_wd->hide();
    radio_multi_wd->hide();
    label_3->hide();
    label_4->hide();

    concordance_page().concordance_options_layout = new QVBoxLayout();
    concordance_page().concordance_options_layout->setSpacing(4);
    concordance_page().concordance_options_layout->addLayout(released(gridLayout_5));

    concordance_page().phrase_search_label = new QLabel(QString(), tab_5);
    concordance_page().phrase_search_label->setToolTip(
        QStringLiteral("Words separated by spaces are searched together in this order"));
    concordance_page().phrase_search_label->setStyleSheet(QStringLiteral("color: white; font-style: italic;"));
    concordance_page().phrase_search_label->setFixedHeight(18);
    concordance_page().phrase_search_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    concordance_page().phrase_search_label->show();

    _concordance_area->set_phrase_search_active(false);
    _concordance_area->set_between_markers_active(false);
    _concordance_area->set_single_token_match_option(radio_equals);

    check_partial_final_word = new QCheckBox(QStringLiteral("Allow a partially typed final word"), tab_5);
    check_partial_final_word->setChecked(false);
    check_partial_final_word->setEnabled(false);
    check_partial_final_word->setToolTip(QStringLiteral("Match the beginning of the final word when it is incomplete"));

    concordance_page().phrase_status_layout = new QHBoxLayout();
    concordance_page().phrase_status_layout->setContentsMargins(0, 0, 0, 0);
    concordance_page().phrase_status_layout->setSpacing(14);
    concordance_page().phrase_status_layout->addWidget(concordance_page().phrase_search_label);
    concordance_page().phrase_status_layout->addWidget(check_partial_final_word);
    concordance_page().phrase_status_layout->addStretch(1);

    gridLayout_5->setVerticalSpacing(2);
    for (QRadioButton *radio : {radio_equals, radio_starts_with, radio_ends_with, radio_anywhere}) {
        radio->setStyleSheet(COMPACT_MATCH_STYLE);
        radio->setFixedHeight(24);
    }

    check_exclude_exact = new QCheckBox(QStringLiteral("Exclude exact matches"), tab_5);
    check_exclude_exact->setChecked(false);
    check_exclude_exact->setEnabled(false);
    check_exclude_exact->setStyleSheet(
        QStringLiteral("QCheckBox { color: white; } QCheckBox:disabled { color: rgb(144, 147, 146); }"));
    check_exclude_exact->setFixedHeight(24);
    check_exclude_exact->setToolTip(QStringLiteral("Return only longer words containing the search text"));
    concordance_page().concordance_options_layout->addStretch(1);
    concordance_page().concordance_options_layout->addWidget(check_exclude_exact);

    concordance_page().search_group = new QGroupBox(QStringLiteral("Search"), tab_5);
    concordance_page().search_group->setStyleSheet(OPTION_GROUP_STYLE);
    concordance_page().search_group->setLayout(released(verticalLayout_8));
    concordance_page().search_group->setMaximumWidth(640);

    concordance_page().match_group = new QGroupBox(QStringLiteral("Match"), tab_5);
    concordance_page().match_group->setStyleSheet(OPTION_GROUP_STYLE);
    concordance_page().match_group->setLayout(concordance_page().concordance_options_layout);
    concordance_page().match_group->setMinimumWidth(205);

    check_case_sensitive = make_option_box(tab_5, QStringLiteral("Case-sensitive"),
                                           QStringLiteral("Match uppercase and lowercase letters exactly"));
    check_search_comments = make_option_box(
        tab_5, QStringLiteral("Extend search to comments"),
        QStringLiteral("Include parenthetical comments in Dududividur results. Other analyses remain unchanged"));
    concordance_page().check_keep_apostrophes = make_option_box(
        tab_5, QStringLiteral("Join at apostrophes"), QStringLiteral("Treat text joined by an apostrophe as one word"));

    concordance_page().search_primary_flags_layout = new QHBoxLayout();
    concordance_page().search_primary_flags_layout->setContentsMargins(0, 0, 0, 0);
    concordance_page().search_primary_flags_layout->setSpacing(18);
    concordance_page().search_primary_flags_layout->addWidget(check_case_sensitive);
    concordance_page().search_primary_flags_layout->addWidget(check_search_comments);
    concordance_page().search_primary_flags_layout->addStretch(1);
    concordance_page().search_token_flags_layout = new QHBoxLayout();
    concordance_page().search_token_flags_layout->setContentsMargins(0, 0, 0, 0);
    concordance_page().search_token_flags_layout->addWidget(concordance_page().check_keep_apostrophes);
    concordance_page().search_token_flags_layout->addStretch(1);
    concordance_page().search_flags_layout = new QVBoxLayout();
    concordance_page().search_flags_layout->setContentsMargins(0, 0, 0, 0);
    concordance_page().search_flags_layout->setSpacing(2);
    concordance_page().search_flags_layout->addLayout(concordance_page().search_primary_flags_layout);
    concordance_page().search_flags_layout->addLayout(concordance_page().search_token_flags_layout);

    verticalLayout_8->insertLayout(1, concordance_page().phrase_status_layout);
    verticalLayout_8->insertLayout(2, concordance_page().search_flags_layout);

    // One toggle of either apostrophe box reaches the setting once: the setting mirrors
    // the other box with its signals blocked.
    connect(concordance_page().check_keep_apostrophes, &QCheckBox::toggled, this,
            [this](bool checked) { update_apostrophe_setting(checked, QStringLiteral("search")); });
    connect(check_partial_final_word, &QCheckBox::toggled, this, [this] { update_phrase_status_label(); });

    for (QWidget *hidden : {static_cast<QWidget *>(label_8), static_cast<QWidget *>(label_15),
                            static_cast<QWidget *>(btn_search_conc), static_cast<QWidget *>(btn_search_conc_selected),
                            static_cast<QWidget *>(btn_search_spk), static_cast<QWidget *>(btn_search_merge)}) {
        hidden->hide();
    }
}

void Main::build_search_scope_row()
{
    take_all_items(horizontalLayout_7,
                   veldran::window_lookup::named_child<QObject>(this, QStringLiteral("retired_header_layouts")));

    concordance_page().label_search_in = new QLabel(QStringLiteral("Search in:"), tab_5);
    concordance_page().label_search_in->setStyleSheet(WHITE_TEXT);

    field_search_scope = new ScopeLineEdit(QStringLiteral("All text files"), tab_5);
    field_search_scope->setReadOnly(true);
    field_search_scope->setFocusPolicy(Qt::NoFocus);
    field_search_scope->setMinimumWidth(300);
    field_search_scope->setResetVisible(false);
    field_search_scope->set_appearance_mode(QStringLiteral("dark"));

    live_search_scope_mode = QStringLiteral("all");
    _concordance_area->set_live_scope({}, QStringLiteral("files"));

    auto *search_button = new QPushButton(QStringLiteral("Search"), tab_5);
    search_button->setMinimumWidth(100);
    search_button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: ") + VELDRAN_ACCENT_COLOR +
        QStringLiteral("; color: white; border: none; border-radius: 3px; padding: 6px 18px; } "
                       "QPushButton:hover { background-color: rgb(147, 26, 73); } "
                       "QPushButton:disabled { background-color: rgb(52, 59, 72); color: rgb(144, 147, 146); }"));
    btn_execute_search = search_button;

    horizontalLayout_7->addWidget(concordance_page().label_search_in);
    horizontalLayout_7->addWidget(field_search_scope);
    horizontalLayout_7->addWidget(search_button);
    horizontalLayout_7->addStretch(1);

    verticalLayout_8->removeWidget(label_itm_sel_conc);
    verticalLayout_8->removeWidget(label_n_tkn_found);
    verticalLayout_8->removeWidget(label_time_taken);
    label_itm_sel_conc->hide();
    label_n_tkn_found->setMaximumHeight(24);
    label_time_taken->setMaximumHeight(24);

    gridLayout->removeWidget(label_9);
    label_9->hide();

    concordance_page().search_status_container = new QWidget(tab_5);
    concordance_page().search_status_layout = new QVBoxLayout(concordance_page().search_status_container);
    concordance_page().search_status_layout->setContentsMargins(0, 0, 0, 0);
    concordance_page().search_status_layout->setSpacing(4);
    concordance_page().search_status_row = new QHBoxLayout();
    concordance_page().search_status_row->setContentsMargins(0, 0, 0, 0);

    concordance_page().btn_scope_details = new QToolButton(concordance_page().search_status_container);
    concordance_page().btn_scope_details->setText(QStringLiteral("Results from: \u2014"));
    concordance_page().btn_scope_details->setToolButtonStyle(Qt::ToolButtonTextOnly);
    concordance_page().btn_scope_details->setMaximumWidth(400);
    concordance_page().btn_scope_details->setEnabled(false);
    concordance_page().btn_scope_details->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: transparent; border: none; padding: 2px 0px; text-align: left; } "
        "QToolButton:hover { text-decoration: underline; }"));

    btn_scope_arrow = new QToolButton(concordance_page().search_status_container);
    btn_scope_arrow->setArrowType(Qt::RightArrow);
    btn_scope_arrow->setFixedSize(12, 16);
    btn_scope_arrow->setEnabled(false);
    btn_scope_arrow->setStyleSheet(
        QStringLiteral("QToolButton { color: white; background: transparent; border: none; padding: 0px; } "
                       "QToolButton:hover { background-color: rgb(52, 59, 72); border-radius: 2px; }"));

    label_n_tkn_found->setText(QStringLiteral("Tokens found: \u2014"));
    label_time_taken->setText(QStringLiteral("Time: \u2014"));

    concordance_page().search_status_row->addWidget(concordance_page().btn_scope_details);
    concordance_page().search_status_row->addWidget(btn_scope_arrow, 0, Qt::AlignVCenter);
    concordance_page().search_status_row->addSpacing(28);
    concordance_page().search_status_row->addWidget(label_n_tkn_found);
    concordance_page().search_status_row->addSpacing(28);
    concordance_page().search_status_row->addWidget(label_time_taken);
    concordance_page().search_status_row->addStretch(1);
}

void Main::build_order_indicator_and_scope_popover()
{
    // The sort steps find the stack and its pages by these names.
    auto *stack = new QStackedWidget(concordance_page().search_status_container);
    stack->setObjectName(QStringLiteral("concordance_order_stack"));
    concordance_page().concordance_order_stack = stack;

    concordance_page().concordance_order_original_page = new QWidget(stack);
    concordance_page().concordance_order_original_page->setObjectName(
        QStringLiteral("concordance_order_original_page"));
    auto *original_order_layout = new QHBoxLayout(concordance_page().concordance_order_original_page);
    original_order_layout->setContentsMargins(0, 0, 0, 0);
    original_order_layout->setSpacing(0);
    concordance_page().label_concordance_original_order =
        new QLabel(QStringLiteral("Order: Original"), concordance_page().concordance_order_original_page);
    concordance_page().label_concordance_original_order->setObjectName(
        QStringLiteral("label_concordance_original_order"));
    concordance_page().label_concordance_original_order->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    original_order_layout->addWidget(concordance_page().label_concordance_original_order);

    concordance_page().concordance_order_sorted_page = new QWidget(stack);
    concordance_page().concordance_order_sorted_page->setObjectName(QStringLiteral("concordance_order_sorted_page"));
    auto *sorted_order_layout = new QHBoxLayout(concordance_page().concordance_order_sorted_page);
    sorted_order_layout->setContentsMargins(0, 0, 0, 0);
    sorted_order_layout->setSpacing(8);
    concordance_page().label_concordance_order =
        new QLabel(QString(), concordance_page().concordance_order_sorted_page);
    concordance_page().label_concordance_order->setObjectName(QStringLiteral("label_concordance_order"));
    concordance_page().label_concordance_order->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    concordance_page().btn_restore_concordance_order =
        new QPushButton(concordance_page().concordance_order_sorted_page);
    concordance_page().btn_restore_concordance_order->setObjectName(QStringLiteral("calmResultAction"));
    concordance_page().btn_restore_concordance_order->setProperty("compactOrderAction", true);
    concordance_page().btn_restore_concordance_order->setText(QStringLiteral("Restore original order"));
    concordance_page().btn_restore_concordance_order->setToolTip(
        QStringLiteral("Return results to their original corpus sequence"));
    concordance_page().btn_restore_concordance_order->setFixedHeight(24);
    const int restore_width =
        veldran::window::restore_order_width(concordance_page().btn_restore_concordance_order->fontMetrics());
    concordance_page().btn_restore_concordance_order->setFixedWidth(restore_width);
    connect(concordance_page().btn_restore_concordance_order, &QPushButton::clicked, this,
            [this] { _concordance_area->restore_original_order(); });

    const int label_width =
        veldran::window::order_label_width(concordance_page().label_concordance_order->fontMetrics());
    concordance_page().label_concordance_order->setFixedWidth(label_width);
    sorted_order_layout->addWidget(concordance_page().label_concordance_order, 0, Qt::AlignVCenter);
    sorted_order_layout->addWidget(concordance_page().btn_restore_concordance_order, 0, Qt::AlignVCenter);

    stack->setFixedSize(label_width + sorted_order_layout->spacing() + restore_width, 26);
    stack->addWidget(concordance_page().concordance_order_original_page);
    stack->addWidget(concordance_page().concordance_order_sorted_page);
    stack->setCurrentWidget(concordance_page().concordance_order_original_page);

    concordance_page().search_status_row->addWidget(stack);
    concordance_page().search_status_layout->addLayout(concordance_page().search_status_row);

    auto *popover = new CalmContextPopover(this);
    popover->setObjectName(QStringLiteral("scopePopover"));
    auto *scope_popover_layout = new QVBoxLayout(popover);
    scope_popover_layout->setContentsMargins(8, 8, 8, 8);
    scope_popover_layout->setSpacing(4);
    auto *details = new QListWidget(popover);
    details->setMinimumWidth(300);
    details->setMaximumWidth(520);
    details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details->setFrameShape(QFrame::NoFrame);
    details->setAutoFillBackground(false);
    details->viewport()->setAutoFillBackground(false);
    scope_popover_layout->addWidget(details);
    popover->installEventFilter(this);
    popover->hide();
    scope_popover = popover;
    scope_details_list = details;

    gridLayout->addWidget(concordance_page().search_status_container, 1, 0, 1, 1);
}

void Main::build_context_group()
{
    last_completed_scope.reset();
    concordance_page().context_group = new QGroupBox(QStringLiteral("Context"), tab_5);
    concordance_page().context_group->setStyleSheet(OPTION_GROUP_STYLE);
    concordance_page().context_group->setMinimumWidth(270);
    auto *grid = new QGridLayout(concordance_page().context_group);
    grid->setVerticalSpacing(9);
    grid->setRowStretch(0, 1);
    context_mode = QStringLiteral("characters");

    concordance_page().label_context_words =
        new QLabel(QStringLiteral("Words per side:"), concordance_page().context_group);
    concordance_page().label_context_words->setStyleSheet(CAPTION_STYLE);
    grid->addWidget(concordance_page().label_context_words, 1, 0, 1, 2);
    spin_context_words = make_context_spin(concordance_page().context_group, 1, 200, 1, 10, QStringLiteral(" words"),
                                           QStringLiteral("Maximum words shown on each side of a result"));
    grid->addWidget(spin_context_words, 2, 0);
    auto *words_button = make_update_button(concordance_page().context_group,
                                            QStringLiteral("Refresh the current concordance using this word count"));
    btn_update_context_words = words_button;
    grid->addWidget(words_button, 2, 1);

    concordance_page().label_context_per_side =
        new QLabel(QStringLiteral("Characters per side:"), concordance_page().context_group);
    concordance_page().label_context_per_side->setStyleSheet(CAPTION_STYLE);
    grid->setRowMinimumHeight(3, 18);
    grid->addWidget(concordance_page().label_context_per_side, 4, 0, 1, 2);
    spin_context_chars = make_context_spin(concordance_page().context_group, 20, 2000, 10, 80, QStringLiteral(" chars"),
                                           QStringLiteral("Maximum characters shown on each side of a result"));
    grid->addWidget(spin_context_chars, 5, 0);
    auto *characters_button = make_update_button(
        concordance_page().context_group, QStringLiteral("Refresh the current concordance with this context size"));
    btn_update_context = characters_button;
    grid->addWidget(characters_button, 5, 1);

    // Checked before it is connected: building the header recolours nothing.
    auto *highlight = new QCheckBox(QStringLiteral("Use VELDRAN colour for matches"), concordance_page().context_group);
    highlight->setChecked(true);
    highlight->setToolTip(QStringLiteral("Use the accent colour for matches"));
    connect(highlight, &QCheckBox::toggled, this, [this] { update_matched_token_highlighting(); });
    check_highlight_matched_tokens = highlight;
    grid->setRowMinimumHeight(6, 18);
    grid->addWidget(highlight, 7, 0, 1, 2, Qt::AlignLeft);
}

void Main::assemble_context_header()
{
    horizontalLayout_9->setSpacing(0);
    horizontalLayout_9->addWidget(concordance_page().search_group);
    horizontalLayout_9->addSpacing(24);
    horizontalLayout_9->addWidget(concordance_page().match_group);
    horizontalLayout_9->addSpacing(24);
    horizontalLayout_9->addWidget(concordance_page().context_group);
    horizontalLayout_9->addStretch(1);
    verticalLayout_8->setSpacing(8);
    for (QGroupBox *group :
         {concordance_page().search_group, concordance_page().match_group, concordance_page().context_group}) {
        group->setFixedHeight(veldran::window::CONTEXT_HEADER_GROUP_HEIGHT);
        horizontalLayout_9->setAlignment(group, Qt::AlignTop);
    }
    concordance_page().search_status_container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    concordance_page().search_status_container->setFixedHeight(24);
    table_results_concordance->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    table_results_concordance->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const int minimum_heights[] = {veldran::window::CONTEXT_HEADER_GROUP_HEIGHT, 24, 0, 68};
    const int stretches[] = {0, 0, 1, 0};
    for (int row = 0; row < 4; ++row) {
        gridLayout->setRowMinimumHeight(row, minimum_heights[row]);
        gridLayout->setRowStretch(row, stretches[row]);
    }

    connect(qobject_cast<QPushButton *>(btn_update_context_words.data()), &QPushButton::clicked, this,
            [this] { update_context_results(QStringLiteral("words")); });
    connect(qobject_cast<QPushButton *>(btn_update_context.data()), &QPushButton::clicked, this,
            [this] { update_context_results(QStringLiteral("characters")); });
    // Return commits the typed number to the spin box before the line edit announces it.
    connect(spin_context_words->findChild<QLineEdit *>(), &QLineEdit::returnPressed, this,
            [this] { update_context_results(QStringLiteral("words")); });
    connect(spin_context_chars->findChild<QLineEdit *>(), &QLineEdit::returnPressed, this,
            [this] { update_context_results(QStringLiteral("characters")); });
}

// ---- Changing the context of current results ---------------------------------------------

bool Main::update_context_results(const std::optional<QString> &mode)
{
    if (!last_concordance_request) {
        return false;
    }
    if (mode && (*mode == QLatin1String("words") || *mode == QLatin1String("characters"))) {
        const bool changed = *mode != context_mode;
        context_mode = *mode;
        if (changed) {
            mark_project_dirty();
        }
    }
    const QString unit = context_mode;
    if (concordance_search_running()) {
        _concordance_area->set_pending_context(unit);
        return true;
    }
    ConcordanceTableModel *model = concordance_results_model();
    if (model == nullptr) {
        return false;
    }
    _concordance_area->set_pending_context(std::nullopt);
    if (unit == QLatin1String("characters")) {
        _concordance_area->cancel_concordance_word_context_preparation();
        const bool shown = model->set_context_width(spin_context_chars->value(), std::nullopt);
        table_results_concordance->viewport()->update();
        return shown;
    }
    return _concordance_area->start_concordance_word_context_preparation(model, spin_context_words->value());
}

// ---- Outcome of one preparation --------------------------------------------------------------

void veldran::window::WordContextOutcome::finish(Result result, bool failed)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    result_ = std::move(result);
    failed_ = failed;
    done_ = true;
}

bool veldran::window::WordContextOutcome::done() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return done_;
}

bool veldran::window::WordContextOutcome::failed() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return failed_;
}

veldran::window::WordContextOutcome::Result veldran::window::WordContextOutcome::take()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return std::move(result_);
}
