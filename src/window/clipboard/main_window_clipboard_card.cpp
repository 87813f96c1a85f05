// The clipboard's results card: the action bar with the row count, the size estimate,
// Export and Clear; the clipboard table moved into the card; the pager over its pages; and
// the one warning when the clipboard grows very large. Every refresh recomputes what it
// shows from the model's counters and the heavy-operation queue, never from the store, so
// any of them may run at any moment and as often as the model signals.

#include "window/core/main_window.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_table_model.h"
#include "shell/calm_results_card.h"
#include "widgets/clipboard_gutter_extension.h"
#include "widgets/statistics_primary_delegate.h"
#include "window/common/calm_adoption.h"
#include "window/common/results_card_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace rules = veldran::models;
using veldran::models::ClipboardTableModel;

// ---- Building the card -----------------------------------------------------------------------

void Main::_configure_calm_clipboard_results()
{
    // Taking the table out of the layout only frees its slot. The widget keeps its old parent
    // until _calm_reparent hands it to the card further down, where the card's layout takes it in.
    verticalLayout->removeWidget(table_results_to_export);
    // The button row stays owned by the page's layout; its hidden tiles keep their wiring.
    verticalLayout->removeItem(horizontalLayout_3);

    const auto frame = veldran::window::build_results_card_frame(tab_2, {36, QMargins(10, 0, 10, 2), 6});
    auto *card = frame.card;
    auto *card_layout = frame.card_layout;
    auto *bar = frame.bar;
    auto *bar_layout = frame.bar_layout;
    calm_clipboard_results_card = card;
    calm_clipboard_results_actions = bar;

    // Both labels of the bar come from this helper and so share one object name and alignment.
    // Code that needs a particular one goes through its member pointer, because a lookup by name
    // cannot tell them apart.
    const auto bar_label = [bar](const QString &text) {
        auto *bar_text = new QLabel(text, bar);
        bar_text->setObjectName(QStringLiteral("calmResultsSelectionLabel"));
        bar_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return bar_text;
    };
    // A placeholder, replaced by update_calm_clipboard_count() at the end of this method.
    calm_clipboard_count_label = bar_label(QStringLiteral("0 tokens"));
    calm_clipboard_size_label = bar_label(QString());
    // Hidden until update_calm_clipboard_size() gets a label from the rules whose visible flag is
    // set, so an unset estimate leaves no empty text in the bar.
    calm_clipboard_size_label->hide();

    auto *export_button = new QPushButton(QStringLiteral("Export"), bar);
    export_button->setObjectName(QStringLiteral("calmResultAction"));
    export_button->setToolTip(QStringLiteral("Export all Clipboard rows"));
    // Every row, whatever is selected on the shown page.
    connect(export_button, &QPushButton::clicked, this, [this] { export_clipboard(false); });
    calm_clipboard_export_button = export_button;
    auto *clear_button = new QPushButton(QStringLiteral("Clear"), bar);
    clear_button->setObjectName(QStringLiteral("calmResultAction"));
    // Set while the button is being built, because a style sheet that selects on a dynamic
    // property is not re-evaluated by Qt when the property changes on a widget already styled.
    clear_button->setProperty("destructive", true);
    clear_button->setToolTip(QStringLiteral("Clear the VELDRAN Clipboard"));
    connect(clear_button, &QPushButton::clicked, this, [this] { clear_clipboard(true); });
    calm_clipboard_clear_button = clear_button;

    bar_layout->addWidget(calm_clipboard_count_label, 0, Qt::AlignVCenter);
    bar_layout->addWidget(calm_clipboard_size_label, 0, Qt::AlignVCenter);
    // The stretch takes the spare width of the bar, which keeps the two labels at the left and
    // pushes the two buttons to the right.
    bar_layout->addStretch(1);
    bar_layout->addWidget(export_button, 0, Qt::AlignVCenter);
    bar_layout->addWidget(clear_button, 0, Qt::AlignVCenter);
    card_layout->addWidget(bar, 0);

    QTableView *table = table_results_to_export;
    _calm_reparent(table, card);
    // Later appearance passes neither restore nor re-derive the form's dark sheet on it.
    forget_dark_widget_style(table);
    // The form's table gets a new object name here. From now on it is reached through the member
    // pointer, as a lookup by its former name no longer finds it.
    table->setObjectName(QStringLiteral("calmResultsTable"));
    table->setProperty("calmClipboard", true);
    table->setFrameShape(QFrame::NoFrame);
    table->verticalHeader()->setObjectName(QStringLiteral("calmClipboardRowHeader"));
    table->verticalHeader()->setDefaultSectionSize(29);
    table->horizontalHeader()->setFixedHeight(31);
    configure_clipboard_column_layout();
    table->setShowGrid(true);
    calm_clipboard_primary_delegate = _install_calm_selected_row_delegate(table);
    // The table is the one child of the card added with a stretch factor, so it takes the spare
    // height, while the bar, footer and pager are added with a factor of 0.
    card_layout->addWidget(table, 1);

    // A thin strip that closes the card when there is a single page. sync_clipboard_pager() shows
    // either this footer or the pager, never both.
    auto *footer = new QWidget(card);
    footer->setObjectName(QStringLiteral("calmClipboardTableFooter"));
    footer->setFixedHeight(7);
    calm_clipboard_table_footer = footer;
    calm_clipboard_gutter_extension = nullptr;
    card_layout->addWidget(footer, 0);

    auto *pager = new QFrame(card);
    pager->setObjectName(QStringLiteral("calmConcordancePager"));
    pager->setAttribute(Qt::WA_StyledBackground, true);
    pager->setFixedHeight(34);
    auto *pager_layout = new QHBoxLayout(pager);
    pager_layout->setContentsMargins(10, 4, 10, 4);
    pager_layout->setSpacing(8);
    // Builds both pager buttons, which differ in text, tooltip and step. The equal fixed size
    // keeps the page label centred between them. The step is captured by value because the click
    // arrives long after this helper has returned.
    const auto page_button = [this, pager](const QString &text, const QString &tooltip, int step) {
        auto *button = new QPushButton(text, pager);
        button->setObjectName(QStringLiteral("calmResultAction"));
        button->setFixedSize(82, 25);
        button->setToolTip(tooltip);
        connect(button, &QPushButton::clicked, this, [this, step] { move_clipboard_page(step); });
        return button;
    };
    calm_clipboard_previous_button =
        page_button(QStringLiteral("Previous"), QStringLiteral("Previous Clipboard page"), -1);
    auto *page_label = new QLabel(QString(), pager);
    page_label->setObjectName(QStringLiteral("calmConcordancePageLabel"));
    page_label->setAlignment(Qt::AlignCenter);
    // The minimum width stops the buttons from shifting sideways as the page text grows and
    // shrinks within it.
    page_label->setMinimumWidth(270);
    calm_clipboard_page_label = page_label;
    calm_clipboard_next_button = page_button(QStringLiteral("Next"), QStringLiteral("Next Clipboard page"), 1);
    pager_layout->addStretch(1);
    pager_layout->addWidget(calm_clipboard_previous_button);
    pager_layout->addWidget(page_label);
    pager_layout->addWidget(calm_clipboard_next_button);
    pager_layout->addStretch(1);
    // Hidden at first. The count refresh at the end of this method decides whether there are
    // enough pages to show it.
    pager->hide();
    calm_clipboard_pager = pager;
    card_layout->addWidget(pager, 0);

    btn_clear_results_ResL->hide();
    btn_download_results_list->hide();
    verticalLayout->addWidget(card, 1);

    // These run last because they fill the widgets through the members assigned above. They bring
    // the label texts, the button states and the choice between pager and footer in line with the
    // current model, so the card is right even when rows exist before it is built.
    update_clipboard_empty_state();
    update_calm_clipboard_count();
}

// Sets how each clipboard column takes its width. The modes belong to the header's sections, and a
// view without a model has none, so the loop then does nothing and the method has to run again
// after a model is attached. The smaller of the two counts bounds the loop, because Qt asserts on
// a section that does not exist.
void Main::configure_clipboard_column_layout()
{
    if (table_results_to_export == nullptr) {
        return;
    }
    QHeaderView *header = table_results_to_export->horizontalHeader();
    if (header == nullptr) {
        return;
    }
    // The two context columns share the spare width; the others fit their contents.
    const int columns = std::min(header->count(), static_cast<int>(CLIPBOARD_COLUMNS.size()));
    for (int column = 0; column < columns; ++column) {
        const bool context = column == 1 || column == 3;
        header->setSectionResizeMode(column, context ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    // Otherwise the last column would also take spare width, which is meant for the two context
    // columns.
    header->setStretchLastSection(false);
}

// Copies the width of the row-number header to the extension. That width can change with the
// labels of the rows shown, so the count refresh calls this each time. Without an extension there
// is nothing to align and it returns.
void Main::update_clipboard_gutter_width()
{
    if (calm_clipboard_gutter_extension.isNull() || table_results_to_export == nullptr) {
        return;
    }
    calm_clipboard_gutter_extension->setFixedWidth(table_results_to_export->verticalHeader()->width());
}

// Attaches a model to the view and refreshes the whole card. The view and the appearance pass
// follow target_model, while the header labels, count, pager and capacity check read the member
// table_results_to_export_model, so the card describes the rows on show as long as both name the
// same model.
void Main::update_clipboard(ClipboardTableModel *target_model, bool refresh_appearance)
{
    if (refresh_appearance) {
        apply_model_appearance(target_model, 2);
    }
    // Attaching a different model gives the view a new selection model and loses the selection; a
    // refresh with the same model keeps it.
    if (table_results_to_export->model() != target_model) {
        table_results_to_export->setModel(target_model);
    }
    if (table_results_to_export_model != nullptr) {
        table_results_to_export_model->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    }
    // After the model is attached, since the header has sections to configure only from then on.
    configure_clipboard_column_layout();
    update_clipboard_empty_state();
    update_calm_clipboard_count();
    maybe_warn_clipboard_capacity();
}

// ---- Count, pager, empty state and actions -----------------------------------------------------

void Main::update_calm_clipboard_count()
{
    // This is the common refresh after a change in the rows: the count first, then the size label,
    // the pager, the gutter and the commands. Each target is checked for null, so it may run
    // before the card is built or while it is being torn down.
    const std::int64_t rows = rules::clipboard_row_count(table_results_to_export_model);
    if (!calm_clipboard_count_label.isNull()) {
        calm_clipboard_count_label->setText(rules::clipboard_count_text(rows));
        calm_clipboard_count_label->setToolTip(rules::clipboard_count_tooltip(_clipboard_estimated_bytes));
    }
    update_calm_clipboard_size();
    sync_clipboard_pager();
    update_clipboard_gutter_width();
    // By the queue as well as the row count: a row change during an addition or an export
    // must not offer the commands that would refuse.
    update_clipboard_operation_actions();
}

// Sets the pager from one paging snapshot. Page indexes start at 0: with 3 pages, index 0 disables
// Previous and enables Next (0 + 1 < 3), and index 2 disables Next (3 < 3 fails). With one page or
// none the pager is hidden and the footer takes its place.
void Main::sync_clipboard_pager()
{
    const rules::ClipboardPaging paging = rules::clipboard_paging(table_results_to_export_model);
    const bool wanted = paging.page_count > 1;
    if (!calm_clipboard_pager.isNull()) {
        calm_clipboard_pager->setVisible(wanted);
    }
    if (!calm_clipboard_table_footer.isNull()) {
        calm_clipboard_table_footer->setVisible(!wanted);
    }
    if (!calm_clipboard_previous_button.isNull()) {
        calm_clipboard_previous_button->setEnabled(paging.page_index > 0);
    }
    if (!calm_clipboard_next_button.isNull()) {
        calm_clipboard_next_button->setEnabled(paging.page_index + 1 < paging.page_count);
    }
    if (!calm_clipboard_page_label.isNull()) {
        calm_clipboard_page_label->setText(rules::clipboard_page_text(paging));
    }
}

// Moves by delta pages and tells whether the page changed. The model decides what is in range; a
// refused move leaves the scroll position and pager as they are. The cast also yields null when
// there is no model, which counts as not moved.
bool Main::move_clipboard_page(int delta)
{
    auto *model = qobject_cast<ClipboardTableModel *>(table_results_to_export_model);
    if (model == nullptr) {
        return false;
    }
    const bool moved = model->set_page_index(static_cast<std::int64_t>(model->page_index()) + delta);
    if (moved) {
        // The view would otherwise open the new page at the scroll offset of the old one.
        table_results_to_export->scrollToTop();
        sync_clipboard_pager();
    }
    return moved;
}

// Shows the label over the table when the view has no rows. It asks the view's own model, not the
// member, so the label also appears while a clear job has detached a model that still holds rows.
// It then refreshes the commands, as the queue may have changed too.
void Main::update_clipboard_empty_state()
{
    if (clipboard_empty_label.isNull()) {
        return;
    }
    // The model attached to the view: none while a clear job has detached it.
    const QAbstractItemModel *shown = table_results_to_export->model();
    sync_result_table_header(table_results_to_export);
    clipboard_empty_label->setVisible(shown == nullptr || shown->rowCount() == 0);
    position_clipboard_empty_label();
    update_clipboard_operation_actions();
}

// Stretches the label over the table's viewport. The rectangle is in viewport coordinates and is
// not tracked, so this has to be called again whenever the viewport changes size.
void Main::position_clipboard_empty_label()
{
    if (!clipboard_empty_label.isNull()) {
        clipboard_empty_label->setGeometry(table_results_to_export->viewport()->rect());
    }
}

void Main::update_clipboard_operation_actions()
{
    const std::int64_t rows = rules::clipboard_row_count(table_results_to_export_model);
    // The rules ask about queued and active operations by key through these two callbacks, which
    // keeps the decision free of the window. The answer carries the text of Export as well as the
    // enabled state of both buttons.
    const rules::ClipboardQueueState queue =
        rules::clipboard_queue_state([this](const QString &key) { return heavy_operation_is_queued(key); },
                                     [this](const QString &key) { return heavy_operation_is_active(key); });
    const rules::ClipboardActionStates states = rules::clipboard_action_states(rows, queue);
    if (!calm_clipboard_export_button.isNull()) {
        calm_clipboard_export_button->setText(states.export_text);
        calm_clipboard_export_button->setEnabled(states.export_enabled);
    }
    if (!calm_clipboard_clear_button.isNull()) {
        calm_clipboard_clear_button->setEnabled(states.clear_enabled);
    }
}

// ---- Size estimate --------------------------------------------------------------------------------

std::int64_t Main::estimated_clipboard_row_bytes(std::int64_t row)
{
    return rules::estimated_clipboard_row_bytes(table_results_to_export_model, row);
}

// Estimates the whole clipboard afresh, in contrast to clipboard_rows_inserted(), which only adds.
// While tracking is suspended it returns the last figure untouched, because the clear job then
// supplies the estimate itself.
std::int64_t Main::recalculate_clipboard_estimated_bytes()
{
    if (_clipboard_size_tracking_suspended) {
        return _clipboard_estimated_bytes;
    }
    _clipboard_estimated_bytes = rules::estimated_clipboard_bytes(table_results_to_export_model);
    // Reset here and not in the timer's callback, so a direct call also lets the next change
    // schedule a refresh.
    _clipboard_size_refresh_pending = false;
    update_calm_clipboard_size();
    maybe_warn_clipboard_capacity();
    return _clipboard_estimated_bytes;
}

// Adds the estimate of the new rows alone, so an insertion does not cost a pass over the whole
// clipboard. Both ends count: with 1000 bytes so far and rows 5 to 7 at 100 each, the result is
// 1300.
void Main::clipboard_rows_inserted(const QModelIndex &parent, int first, int last)
{
    Q_UNUSED(parent)
    if (_clipboard_size_tracking_suspended) {
        return;
    }
    // A negative figure is raised to 0 first, so it cannot swallow part of what the new rows add.
    std::int64_t estimate = std::max<std::int64_t>(0, _clipboard_estimated_bytes);
    for (int row = first; row <= last; ++row) {
        estimate += estimated_clipboard_row_bytes(row);
    }
    _clipboard_estimated_bytes = estimate;
    update_calm_clipboard_size();
    maybe_warn_clipboard_capacity();
}

// Folds many changes into one recalculation. The first call sets the flag and queues a timer;
// further calls before it fires return at once, so fifty changes in one pass of the event loop
// cost one estimate.
void Main::schedule_clipboard_size_refresh()
{
    if (_clipboard_size_tracking_suspended || _clipboard_size_refresh_pending) {
        return;
    }
    _clipboard_size_refresh_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (!_window_destroying) {
            recalculate_clipboard_estimated_bytes();
        }
    });
}

void Main::update_calm_clipboard_size()
{
    // The count's tooltip names the same figure: a rebuild that follows the count's own
    // refresh (the store-backed model reports its content after its reset) must not leave
    // it behind.
    if (!calm_clipboard_count_label.isNull()) {
        calm_clipboard_count_label->setToolTip(rules::clipboard_count_tooltip(_clipboard_estimated_bytes));
    }
    if (calm_clipboard_size_label.isNull()) {
        return;
    }
    const rules::ClipboardSizeLabel size = rules::clipboard_size_label(_clipboard_estimated_bytes);
    calm_clipboard_size_label->setText(size.text);
    calm_clipboard_size_label->setToolTip(rules::clipboard_size_label_tooltip());
    calm_clipboard_size_label->setVisible(size.visible);
}

// ---- Capacity warning -------------------------------------------------------------------------------

bool Main::clipboard_capacity_exceeded() const
{
    // Judged with the cached estimate, so callers that change the rows bring
    // _clipboard_estimated_bytes up to date before they ask.
    return rules::clipboard_capacity_exceeded(rules::clipboard_row_count(table_results_to_export_model),
                                              _clipboard_estimated_bytes);
}

// Queues one warning for each time the limit is crossed. The first check over the limit returns
// true; later ones return false while the prompt is pending or has been shown. Falling below the
// limit arms it again. The result therefore says whether this call queued a prompt, not whether
// the clipboard is too large.
bool Main::maybe_warn_clipboard_capacity()
{
    if (!clipboard_capacity_exceeded()) {
        _clipboard_capacity_warning_shown = false;
        return false;
    }
    if (_clipboard_capacity_warning_shown || _clipboard_capacity_warning_pending) {
        return false;
    }
    // Queued: the change that crossed the limit finishes before the prompt opens.
    _clipboard_capacity_warning_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (!_window_destroying) {
            show_clipboard_capacity_warning();
        }
    });
    return true;
}

bool Main::show_clipboard_capacity_warning()
{
    // Cleared before the early return below, or a prompt dropped there would block later warnings.
    _clipboard_capacity_warning_pending = false;
    // Checked a second time because rows may have been removed between the queueing and this call.
    if (!clipboard_capacity_exceeded()) {
        _clipboard_capacity_warning_shown = false;
        return false;
    }
    // Before the prompt opens: checks made while it is open queue nothing.
    _clipboard_capacity_warning_shown = true;
    const std::int64_t rows = rules::clipboard_row_count(table_results_to_export_model);
    const QVariant answer = request_decision(
        QStringLiteral("Large VELDRAN Clipboard"),
        rules::clipboard_capacity_statement(rows, _clipboard_estimated_bytes), rules::clipboard_capacity_information(),
        {{QStringLiteral("Export and Clear\u2026"), QStringLiteral("export_and_clear")},
         {QStringLiteral("Keep for Now"), QStringLiteral("keep")},
         {QStringLiteral("Clear Clipboard"), QStringLiteral("clear")}},
        QStringLiteral("keep"), QStringLiteral("keep"), QStringLiteral("warning"));
    // Any answer other than the two actions, an invalid one included, falls through to false and
    // leaves the rows alone.
    if (answer == QVariant(QStringLiteral("export_and_clear"))) {
        // The first argument asks for all rows, as the Export button does; the second marks that
        // the rows are to be cleared as well.
        return export_clipboard(false, true);
    }
    if (answer == QVariant(QStringLiteral("clear"))) {
        return clear_clipboard(false);
    }
    return false;
}
