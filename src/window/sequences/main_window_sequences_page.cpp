// The Sequences workspace's page: the action bar, the rules row, the table and its two
// overlays. The page is built once; the themes restyle it by object name.

#include "window/common/calm_adoption.h"
#include "window/common/results_card_parts.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/sequences_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/window_display_forms.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"

#include "shell/calm_results_card.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/placeholder_line_edit.h"
#include "widgets/reserved_width_label.h"
#include "widgets/sort_indicator_style.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/wrapping_bar_layout.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString SEQUENCE_BOUNDARY_NOTE =
    QStringLiteral("Adjacent words \u00b7 sentence, speaker-turn and text boundaries preserved");
const QString SEQUENCE_EMPTY_TEXT = QStringLiteral("Choose an Active selection, then generate sequences.");
using veldran::window_forms::TIME_DASH;

}  // namespace

void Main::SequencesShared::_configure_calm_sequences_workspace()
{
    auto *page = new QWidget(_window.tabWidget_Concordance);
    page->setObjectName(QStringLiteral("calmSequencesPage"));
    auto *page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->setSpacing(0);

    auto *card = new CalmResultsCard(page);
    card->setObjectName(QStringLiteral("calmSequencesCard"));
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 9);
    card_layout->setSpacing(0);

    auto *primary = new QFrame(card);
    primary->setObjectName(QStringLiteral("calmSequencesPrimary"));
    primary->setAutoFillBackground(false);
    primary->setAttribute(Qt::WA_StyledBackground, true);
    _window.sequences_part()._sequences_area->page().calm_sequences_primary = primary;
    primary->setFixedHeight(46);
    auto *primary_layout = new QHBoxLayout(primary);
    primary_layout->setContentsMargins(9, 7, 9, 7);
    primary_layout->setSpacing(7);

    auto *generate = new QPushButton(QStringLiteral("Generate Sequences"), primary);
    generate->setObjectName(QStringLiteral("calmGenerateSequences"));
    generate->setFixedSize(190, 32);
    generate->setCursor(Qt::PointingHandCursor);
    connect(generate, &QPushButton::clicked, &_window, [this] { _window.generate_sequences(); });
    _window.controls().calm_generate_sequences_button = generate;

    auto *filter = new PlaceholderLineEdit(primary);
    filter->setObjectName(QStringLiteral("calmSequenceFilter"));
    filter->setPlaceholderText(QStringLiteral("Filter sequences\u2026"));
    filter->setFixedHeight(32);
    // The field takes the bar's spare width first and gives way down to its placeholder's
    // width; below that the bar breaks onto a second row rather than slide the fixed
    // buttons over one another.
    _window.controls().sequence_filter_edit = filter;

    auto *mode_control = new QFrame(primary);
    mode_control->setObjectName(QStringLiteral("calmSequenceFilterModeControl"));
    // As wide as the combo's longest entry needs in the style shown: fixed at 128 px, it cut
    // "Begins with".
    mode_control->setFixedHeight(32);
    mode_control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *mode_layout = new QHBoxLayout(mode_control);
    mode_layout->setContentsMargins(0, 0, 0, 0);
    mode_layout->setSpacing(0);
    _window.sequences_part()._sequences_area->page().sequence_filter_mode_control = mode_control;

    auto *mode = new CalmMatchComboBox(mode_control);
    mode->setObjectName(QStringLiteral("calmSequenceFilterMode"));
    mode->addItem(QStringLiteral("Contains"), QStringLiteral("contains"));
    mode->addItem(QStringLiteral("Begins with"), QStringLiteral("begins"));
    mode->setToolTip(QStringLiteral("Search anywhere in a sequence or only from its beginning"));
    mode->setAccessibleName(QStringLiteral("Sequence filter mode"));
    veldran::window::fill_bordered_frame(mode, QSize(QWIDGETSIZE_MAX, 32));
    mode_layout->addWidget(mode);
    _window.controls().sequence_filter_mode_combo = mode;

    auto *minimum = new ElegantSpinBox(primary);
    minimum->setObjectName(QStringLiteral("calmSequenceMinimum"));
    minimum->setRange(1, 999999999);
    minimum->setValue(2);
    minimum->setPrefix(QStringLiteral("Minimum:  "));
    minimum->setFixedSize(132, 32);
    minimum->fit_width_to_value(QStringLiteral("9999"), 132);
    minimum->setToolTip(QStringLiteral("Hide sequences occurring fewer than this number of times"));
    _window.controls().sequence_min_frequency = minimum;

    auto *export_button = new QPushButton(QStringLiteral("Export"), primary);
    auto *clear_button = new QPushButton(QStringLiteral("Clear"), primary);
    for (QPushButton *button : {export_button, clear_button}) {
        button->setObjectName(QStringLiteral("calmSequenceAction"));
        button->setFixedSize(68, 32);
        button->setCursor(Qt::PointingHandCursor);
    }
    // The export writes the rows as the table shows them, filtered and sorted.
    connect(export_button, &QPushButton::clicked, &_window, [this] {
        QTableView *table = _window.sequences_part().sequence_table_view();
        veldran::models::CsvExportOptions options;
        options.maximum_columns = 3;
        _window.export_model_to_csv(table != nullptr ? table->model() : nullptr,
                                    _window.suggested_csv_filename(QStringLiteral("Sequences")), options);
    });
    connect(clear_button, &QPushButton::clicked, &_window, [this] { clear_sequences(); });
    export_button->setToolTip(QStringLiteral("Export the current sequence results"));
    clear_button->setToolTip(QStringLiteral("Clear the current sequence results"));
    _window.sequences_part()._sequences_area->page().sequence_export_button = export_button;
    _window.sequences_part()._sequences_area->page().sequence_clear_button = clear_button;

    auto *time_label = new ReservedWidthLabel(TIME_DASH, QStringLiteral("Time: 999.99 seconds"), 8, primary);
    time_label->setObjectName(QStringLiteral("calmSequenceTimeLabel"));
    time_label->setToolTip(QStringLiteral("Elapsed sequence generation time"));
    time_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _window.sequences_part()._sequences_area->page().sequence_time_label = time_label;

    primary_layout->addWidget(generate);
    primary_layout->addWidget(filter, 1);
    primary_layout->addWidget(mode_control);
    primary_layout->addWidget(minimum);
    primary_layout->addStretch(1);
    primary_layout->addWidget(time_label);
    primary_layout->addWidget(export_button);
    primary_layout->addWidget(clear_button);
    WrappingBarLayout::take_over(primary, primary_layout);
    card_layout->addWidget(primary);

    auto *timer = new QTimer(&_window);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, &_window,
            [this] { _window.sequences_part()._sequences_area->update_elapsed_time(); });
    _window.sequences_part()._sequences_area->page().sequence_elapsed_timer = timer;
    _window.sequences_part()._sequences_area->reset_timing();

    // The rules row: lengths, the apostrophe rule and the status.
    const std::pair<QFrame *, QHBoxLayout *> rules_row =
        veldran::window::new_card_rules_row(card, QStringLiteral("calmSequencesRules"),
                                            QStringLiteral("Sequence length"), QStringLiteral("calmSequenceRuleLabel"));
    QFrame *rules = rules_row.first;
    QHBoxLayout *rules_layout = rules_row.second;

    auto *group = new QButtonGroup(&_window);
    group->setExclusive(true);
    _window.controls().sequence_length_group = group;
    _window.sequences_part()._sequences_area->page().sequence_length_buttons.clear();
    for (int length : {2, 3, 4}) {
        const QString n = QString::number(length);
        auto *button = new QPushButton(n + QStringLiteral(" words"), rules);
        button->setObjectName(QStringLiteral("calmSequenceLength"));
        button->setCheckable(true);
        button->setFixedSize(76, 30);
        button->setToolTip(QStringLiteral("Select ") + n + QStringLiteral("-word sequences"));
        button->setAccessibleName(n + QStringLiteral("-word sequence length"));
        group->addButton(button, length);
        rules_layout->addWidget(button);
        _window.sequences_part()._sequences_area->page().sequence_length_buttons.append(button);
    }
    _window.sequences_part()._sequences_area->page().sequence_length_buttons.front()->setChecked(true);

    auto *rule_button = new QPushButton(QStringLiteral("Join at apostrophes"), rules);
    rule_button->setObjectName(QStringLiteral("calmSequenceRuleButton"));
    rule_button->setProperty("quietGlassControl", true);
    rule_button->setProperty("calmSequenceRuleIconKind", QStringLiteral("links"));
    rule_button->setCheckable(true);
    rule_button->setChecked(_window.shared_state.keep_apostrophe_forms);
    rule_button->setFixedHeight(30);
    rule_button->setIconSize(QSize(15, 15));
    rule_button->setToolTip(QStringLiteral("Treat text joined by an apostrophe as one word"));
    connect(rule_button, &QPushButton::clicked, &_window,
            [this](bool checked) { _window.update_apostrophe_setting(checked, QStringLiteral("sequences")); });
    _window.controls().sequence_apostrophe_rule_button = rule_button;
    rules_layout->addSpacing(8);
    rules_layout->addWidget(rule_button);
    rules_layout->addStretch(1);

    // The widest progress text fits, so the row never re-lays out while a run counts; a
    // longer note widens the label rather than be cut off.
    auto *status =
        new ReservedWidthLabel(SEQUENCE_BOUNDARY_NOTE, QStringLiteral("Generating sequences\u2026 100%"), 14, rules);
    status->setObjectName(QStringLiteral("calmSequenceBoundaryNote"));
    status->setToolTip(QStringLiteral("Sequences never continue across a sentence, speaker turn, or text file"));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _window.sequences_part()._sequences_area->page().sequence_status_label = status;
    rules_layout->addWidget(status);
    // A narrow card puts what does not fit of the rules row on a second row.
    WrappingBarLayout::take_over(rules, rules_layout);
    card_layout->addWidget(rules);
    _window.sequences_part().calm_sequences_rules = rules;

    auto *progress = new QProgressBar(rules);
    progress->setObjectName(QStringLiteral("calmSequenceProgress"));
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    progress->setFixedHeight(3);
    progress->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    progress->hide();
    _window.sequences_part()._sequences_area->page().sequence_progress = progress;
    rules->installEventFilter(&_window);
    _window.sequences_part()._sequences_area->position_progress();

    auto *table = new QTableView(card);
    table->setObjectName(QStringLiteral("calmSequenceTable"));
    table->setFrameShape(QFrame::NoFrame);
    table->setLineWidth(0);
    table->setAlternatingRowColors(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(29);
    // Every section stretches, the last one with the others: stretched as the last section
    // it kept its width from before a vertical scroll bar came, and the table scrolled
    // sideways by a few pixels.
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setStyle(veldran::widgets::SortIndicatorStyle::instance());
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, &_window,
            [this](int column) { _window.sequences_part().sort_sequences_by_header(column); });
    _window.sequences_part()._sequences_area->page().calm_sequence_primary_delegate =
        _window.shell_shared()._install_calm_selected_row_delegate(table);
    card_layout->addWidget(table, 1);
    _window.controls().sequence_table = table;

    auto *empty = new QLabel(SEQUENCE_EMPTY_TEXT, table->viewport());
    empty->setObjectName(QStringLiteral("calmSequenceEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    empty->show();
    _window.sequences_part()._sequences_area->page().sequence_empty_label = empty;
    table->viewport()->installEventFilter(&_window);
    connect(table, &QTableView::doubleClicked, &_window,
            [this](const QModelIndex &index) { _window.concordance_shared().activate_sequence_concordance(index); });

    page_layout->addWidget(card, 1);
    _window.controls().calm_sequences_page = page;
    _window.sequences_part()._sequences_area->page().calm_sequences_card = card;
    _window.controls().sequence_source_model = nullptr;
    _window.sequences_part()._sequences_area->page()._sequence_proxy_model = nullptr;
    _sequence_sort_column = 1;
    _sequence_sort_order = Qt::DescendingOrder;
    _window.sequences_part()._sequences_area->set_generation_running(false);
    _window.sequences_part()._sequences_area->set_cancel_pending(false);
    _window.sequences_part()._sequences_area->set_ignore_click_until(0.0);
    _window.sequences_part()._sequences_area->set_generated_scope(std::nullopt);
    _window.sequences_part()._sequences_area->set_status_before_generation(status->text());
    _window.sequences_part()._sequences_area->set_had_visible_results(false);

    connect(filter, &QLineEdit::textChanged, &_window, [this] { _window.apply_sequence_filters(); });
    connect(mode, QOverload<int>::of(&QComboBox::currentIndexChanged), &_window,
            [this] { _window.apply_sequence_filters(); });
    connect(minimum, QOverload<int>::of(&QSpinBox::valueChanged), &_window,
            [this] { _window.apply_sequence_filters(); });
    connect(group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), &_window,
            [this] { _window.mark_sequence_generation_stale(); });
    // Return takes the typed minimum at once, without waiting for the field to lose focus.
    connect(minimum->findChild<QLineEdit *>(), &QLineEdit::returnPressed, &_window, [this] {
        if (_window.controls().sequence_min_frequency) {
            _window.controls().sequence_min_frequency->interpretText();
        }
        _window.apply_sequence_filters();
    });

    const int index = _window.tabWidget_Concordance->addTab(page, QStringLiteral("Sequences"));
    Q_ASSERT(index == 5);
    Q_UNUSED(index);
    update_sequence_actions();
    QTimer::singleShot(0, &_window, [this] { _window.sequences_part()._sequences_area->position_empty_label(); });
}

QTableView *Main::SequencesPart::sequence_table_view() const
{
    return qobject_cast<QTableView *>(_window.controls().sequence_table.data());
}
