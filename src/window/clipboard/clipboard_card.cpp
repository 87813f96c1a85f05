// The clipboard's results card: the action bar with the row count, the size estimate,
// Export and Clear; the clipboard table moved into the card; the pager over its pages;
// and the one warning when the clipboard grows very large. Every refresh recomputes what
// it shows from the model's counters and the heavy-operation queue, never from the store,
// so any of them may run at any moment and as often as the model signals.

#include "window/clipboard/clipboard_area.h"

#include "base/error.h"
#include "window/clipboard/clipboard_host.h"
#include "window/common/results_card_parts.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_table_model.h"
#include "shell/calm_results_card.h"
#include "widgets/clipboard_gutter_extension.h"
#include "widgets/concordance_text_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "window/common/results_card_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace rules = veldran::models;
using veldran::models::ClipboardTableModel;

// ---- Building the card -----------------------------------------------------------------------

void ClipboardArea::build_card()
{
    Ui_MainWindow &form = _host.clipboard_form();
    form.verticalLayout->removeWidget(form.table_results_to_export);
    // The button row stays owned by the page's layout; its hidden tiles keep their wiring.
    form.verticalLayout->removeItem(form.horizontalLayout_3);

    const auto frame = veldran::window::build_results_card_frame(form.tab_2, {36, QMargins(10, 0, 10, 2), 6});
    auto *card = frame.card;
    auto *card_layout = frame.card_layout;
    auto *bar = frame.bar;
    auto *bar_layout = frame.bar_layout;
    _card.calm_clipboard_results_card = card;
    _card.calm_clipboard_results_actions = bar;

    const auto bar_label = [bar](const QString &text) {
        auto *bar_text = new QLabel(text, bar);
        bar_text->setObjectName(QStringLiteral("calmResultsSelectionLabel"));
        bar_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return bar_text;
    };
    _card.calm_clipboard_count_label = bar_label(QStringLiteral("0 tokens"));
    _card.calm_clipboard_size_label = bar_label(QString());
    _card.calm_clipboard_size_label->hide();

    auto *export_button = new QPushButton(QStringLiteral("Export"), bar);
    export_button->setObjectName(QStringLiteral("calmResultAction"));
    export_button->setToolTip(QStringLiteral("Export all Clipboard rows"));
    // Every row, whatever is selected on the shown page.
    QObject::connect(export_button, &QPushButton::clicked, _context.context_window(),
                     [this] { export_clipboard(false, false); });
    _card.calm_clipboard_export_button = export_button;
    auto *clear_button = new QPushButton(QStringLiteral("Clear"), bar);
    clear_button->setObjectName(QStringLiteral("calmResultAction"));
    clear_button->setProperty("destructive", true);
    clear_button->setToolTip(QStringLiteral("Clear the VELDRAN Clipboard"));
    QObject::connect(clear_button, &QPushButton::clicked, _context.context_window(), [this] { clear(true); });
    _card.calm_clipboard_clear_button = clear_button;

    bar_layout->addWidget(_card.calm_clipboard_count_label, 0, Qt::AlignVCenter);
    bar_layout->addWidget(_card.calm_clipboard_size_label, 0, Qt::AlignVCenter);
    bar_layout->addStretch(1);
    bar_layout->addWidget(export_button, 0, Qt::AlignVCenter);
    bar_layout->addWidget(clear_button, 0, Qt::AlignVCenter);
    card_layout->addWidget(bar, 0);

    QTableView *table = form.table_results_to_export;
    // The rows are concordance lines: a narrow cell keeps the words next to the token, as
    // on the results table.
    table->setItemDelegate(new ConcordanceTextDelegate(table));
    // Later appearance passes neither restore nor re-derive the form's dark sheet on it.
    _card.calm_clipboard_primary_delegate = _host.adopt_results_table(table, card);
    table->setObjectName(QStringLiteral("calmResultsTable"));
    table->setProperty("calmClipboard", true);
    table->setFrameShape(QFrame::NoFrame);
    table->verticalHeader()->setObjectName(QStringLiteral("calmClipboardRowHeader"));
    table->verticalHeader()->setDefaultSectionSize(29);
    table->horizontalHeader()->setFixedHeight(31);
    configure_column_layout();
    table->setShowGrid(true);
    card_layout->addWidget(table, 1);

    auto *footer = new QWidget(card);
    footer->setObjectName(QStringLiteral("calmClipboardTableFooter"));
    footer->setFixedHeight(7);
    _card.calm_clipboard_table_footer = footer;
    _card.calm_clipboard_gutter_extension = nullptr;
    card_layout->addWidget(footer, 0);

    const auto pager_row = veldran::window::new_results_pager(card);
    QFrame *const pager = pager_row.first;
    QHBoxLayout *const pager_layout = pager_row.second;
    const auto page_button = [this, pager](const QString &text, const QString &tooltip, int step) {
        auto *button = new QPushButton(text, pager);
        button->setObjectName(QStringLiteral("calmResultAction"));
        button->setFixedSize(82, 25);
        button->setToolTip(tooltip);
        QObject::connect(button, &QPushButton::clicked, _context.context_window(), [this, step] { move_page(step); });
        return button;
    };
    _card.calm_clipboard_previous_button =
        page_button(QStringLiteral("Previous"), QStringLiteral("Previous Clipboard page"), -1);
    auto *page_label = new QLabel(QString(), pager);
    page_label->setObjectName(QStringLiteral("calmConcordancePageLabel"));
    page_label->setAlignment(Qt::AlignCenter);
    page_label->setMinimumWidth(270);
    _card.calm_clipboard_page_label = page_label;
    _card.calm_clipboard_next_button = page_button(QStringLiteral("Next"), QStringLiteral("Next Clipboard page"), 1);
    pager_layout->addStretch(1);
    pager_layout->addWidget(_card.calm_clipboard_previous_button);
    pager_layout->addWidget(page_label);
    pager_layout->addWidget(_card.calm_clipboard_next_button);
    pager_layout->addStretch(1);
    pager->hide();
    _card.calm_clipboard_pager = pager;
    card_layout->addWidget(pager, 0);

    form.btn_clear_results_ResL->hide();
    form.btn_download_results_list->hide();
    form.verticalLayout->addWidget(card, 1);

    update_empty_state();
    update_count();
}

void ClipboardArea::configure_column_layout()
{
    QTableView *table = _host.clipboard_form().table_results_to_export;
    if (table == nullptr) {
        return;
    }
    QHeaderView *header = table->horizontalHeader();
    if (header == nullptr) {
        return;
    }
    cap_fitted_columns();
    // The two context columns share the spare width; the others fit their contents.
    const int columns = std::min(header->count(), static_cast<int>(CLIPBOARD_COLUMNS.size()));
    for (int column = 0; column < columns; ++column) {
        const bool context = column == 1 || column == 3;
        header->setSectionResizeMode(column, context ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    header->setStretchLastSection(false);
}

void ClipboardArea::cap_fitted_columns()
{
    QTableView *table = _host.clipboard_form().table_results_to_export;
    if (table == nullptr || table->horizontalHeader() == nullptr) {
        return;
    }
    // A speaker code or file name has no length limit: fitted whole, one long one pushed
    // the headers and every other row's cells out of view. Cut, it ends in an ellipsis.
    // The cap binds the fitted columns only; the stretched ones still share the rest.
    QHeaderView *header = table->horizontalHeader();
    const int cap = std::max(header->minimumSectionSize(), table->viewport()->width() / FITTED_COLUMN_SHARE);
    if (header->maximumSectionSize() != cap) {
        header->setMaximumSectionSize(cap);
    }
}

void ClipboardArea::update_gutter_width()
{
    QTableView *table = _host.clipboard_form().table_results_to_export;
    if (_card.calm_clipboard_gutter_extension.isNull() || table == nullptr) {
        return;
    }
    _card.calm_clipboard_gutter_extension->setFixedWidth(table->verticalHeader()->width());
}

void ClipboardArea::update(ClipboardTableModel *target_model, bool refresh_appearance)
{
    if (refresh_appearance) {
        _host.apply_model_appearance(target_model, 2);
    }
    QTableView *table = _host.clipboard_form().table_results_to_export;
    if (table->model() != target_model) {
        table->setModel(target_model);
    }
    if (store_model() != nullptr) {
        store_model()->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    }
    configure_column_layout();
    update_empty_state();
    update_count();
    maybe_warn_capacity();
}

// ---- Count, pager, empty state and actions -----------------------------------------------------

void ClipboardArea::update_count()
{
    const std::int64_t rows = rules::clipboard_row_count(store_model());
    if (!_card.calm_clipboard_count_label.isNull()) {
        _card.calm_clipboard_count_label->setText(rules::clipboard_count_text(rows));
        _card.calm_clipboard_count_label->setToolTip(rules::clipboard_count_tooltip(_clipboard_estimated_bytes));
    }
    update_size();
    sync_pager();
    update_gutter_width();
    // By the queue as well as the row count: a row change during an addition or an export
    // must not offer the commands that would refuse.
    update_operation_actions();
}

void ClipboardArea::sync_pager()
{
    const rules::ClipboardPaging paging = rules::clipboard_paging(store_model());
    const bool wanted = paging.page_count > 1;
    if (!_card.calm_clipboard_pager.isNull()) {
        _card.calm_clipboard_pager->setVisible(wanted);
    }
    if (!_card.calm_clipboard_table_footer.isNull()) {
        _card.calm_clipboard_table_footer->setVisible(!wanted);
    }
    if (!_card.calm_clipboard_previous_button.isNull()) {
        _card.calm_clipboard_previous_button->setEnabled(paging.page_index > 0);
    }
    if (!_card.calm_clipboard_next_button.isNull()) {
        _card.calm_clipboard_next_button->setEnabled(paging.page_index + 1 < paging.page_count);
    }
    if (!_card.calm_clipboard_page_label.isNull()) {
        _card.calm_clipboard_page_label->setText(rules::clipboard_page_text(paging));
    }
}

bool ClipboardArea::move_page(int delta)
{
    ClipboardTableModel *model = store_model();
    if (model == nullptr) {
        return false;
    }
    bool moved = false;
    try {
        moved = model->set_page_index(static_cast<std::int64_t>(model->page_index()) + delta);
    } catch (const std::exception &error) {
        _host.display_file_status(QStringLiteral("VELDRAN could not show that Clipboard page.\n\n") +
                                  QString::fromStdString(veldran::error_message(error)));
        return false;
    }
    if (moved) {
        _host.clipboard_form().table_results_to_export->scrollToTop();
        sync_pager();
    }
    return moved;
}

void ClipboardArea::update_empty_state()
{
    if (_card.clipboard_empty_label.isNull()) {
        return;
    }
    // The model attached to the view: none while a clear job has detached it.
    QTableView *table = _host.clipboard_form().table_results_to_export;
    const QAbstractItemModel *shown = table->model();
    _host.sync_result_table_header(table);
    _card.clipboard_empty_label->setVisible(shown == nullptr || shown->rowCount() == 0);
    position_empty_label();
    update_operation_actions();
}

void ClipboardArea::position_empty_label()
{
    if (!_card.clipboard_empty_label.isNull()) {
        _card.clipboard_empty_label->setGeometry(_host.clipboard_form().table_results_to_export->viewport()->rect());
    }
}

void ClipboardArea::update_operation_actions()
{
    const std::int64_t rows = rules::clipboard_row_count(store_model());
    const rules::ClipboardQueueState queue =
        rules::clipboard_queue_state([this](const QString &key) { return _host.heavy_operation_is_queued(key); },
                                     [this](const QString &key) { return _host.heavy_operation_is_active(key); });
    const rules::ClipboardActionStates states = rules::clipboard_action_states(rows, queue);
    if (!_card.calm_clipboard_export_button.isNull()) {
        _card.calm_clipboard_export_button->setText(states.export_text);
        _card.calm_clipboard_export_button->setEnabled(states.export_enabled);
    }
    if (!_card.calm_clipboard_clear_button.isNull()) {
        _card.calm_clipboard_clear_button->setEnabled(states.clear_enabled);
    }
}

// ---- Size estimate --------------------------------------------------------------------------------

std::int64_t ClipboardArea::estimated_row_bytes(std::int64_t row) const
{
    return rules::estimated_clipboard_row_bytes(store_model(), row);
}

std::int64_t ClipboardArea::recalculate_estimated_bytes()
{
    if (_clipboard_size_tracking_suspended) {
        return _clipboard_estimated_bytes;
    }
    _clipboard_estimated_bytes = rules::estimated_clipboard_bytes(store_model());
    _clipboard_size_refresh_pending = false;
    update_size();
    maybe_warn_capacity();
    return _clipboard_estimated_bytes;
}

void ClipboardArea::rows_inserted(const QModelIndex &parent, int first, int last)
{
    Q_UNUSED(parent)
    if (_clipboard_size_tracking_suspended) {
        return;
    }
    std::int64_t estimate = std::max<std::int64_t>(0, _clipboard_estimated_bytes);
    for (int row = first; row <= last; ++row) {
        estimate += estimated_row_bytes(row);
    }
    _clipboard_estimated_bytes = estimate;
    update_size();
    maybe_warn_capacity();
}

void ClipboardArea::schedule_size_refresh()
{
    if (_clipboard_size_tracking_suspended || _clipboard_size_refresh_pending) {
        return;
    }
    _clipboard_size_refresh_pending = true;
    QTimer::singleShot(0, _context.context_window(), [this] {
        if (!_host.window_destroying()) {
            recalculate_estimated_bytes();
        }
    });
}

void ClipboardArea::update_size()
{
    // The count's tooltip names the same figure: a rebuild that follows the count's own
    // refresh (the store-backed model reports its content after its reset) must not leave
    // it behind.
    if (!_card.calm_clipboard_count_label.isNull()) {
        _card.calm_clipboard_count_label->setToolTip(rules::clipboard_count_tooltip(_clipboard_estimated_bytes));
    }
    if (_card.calm_clipboard_size_label.isNull()) {
        return;
    }
    const rules::ClipboardSizeLabel size = rules::clipboard_size_label(_clipboard_estimated_bytes);
    _card.calm_clipboard_size_label->setText(size.text);
    _card.calm_clipboard_size_label->setToolTip(rules::clipboard_size_label_tooltip());
    _card.calm_clipboard_size_label->setVisible(size.visible);
}

// ---- Capacity warning -------------------------------------------------------------------------------

bool ClipboardArea::capacity_exceeded() const
{
    return rules::clipboard_capacity_exceeded(rules::clipboard_row_count(store_model()), _clipboard_estimated_bytes);
}

bool ClipboardArea::maybe_warn_capacity()
{
    if (!capacity_exceeded()) {
        _clipboard_capacity_warning_shown = false;
        return false;
    }
    if (_clipboard_capacity_warning_shown || _clipboard_capacity_warning_pending) {
        return false;
    }
    // Queued: the change that crossed the limit finishes before the prompt opens.
    _clipboard_capacity_warning_pending = true;
    queue_capacity_warning();
    return true;
}

void ClipboardArea::queue_capacity_warning()
{
    QTimer::singleShot(0, _context.context_window(), [this] {
        if (_host.window_destroying()) {
            return;
        }
        if (_clipboard_capacity_warning_held) {
            _clipboard_capacity_warning_waiting = true;
            return;
        }
        show_capacity_warning();
    });
}

void ClipboardArea::hold_capacity_warning(bool held)
{
    _clipboard_capacity_warning_held = held;
    if (!held && _clipboard_capacity_warning_waiting) {
        _clipboard_capacity_warning_waiting = false;
        queue_capacity_warning();
    }
}

bool ClipboardArea::show_capacity_warning()
{
    _clipboard_capacity_warning_pending = false;
    if (!capacity_exceeded()) {
        _clipboard_capacity_warning_shown = false;
        return false;
    }
    // Before the prompt opens: checks made while it is open queue nothing.
    _clipboard_capacity_warning_shown = true;
    const std::int64_t rows = rules::clipboard_row_count(store_model());
    const QVariant answer = _host.request_decision(
        QStringLiteral("Large VELDRAN Clipboard"),
        rules::clipboard_capacity_statement(rows, _clipboard_estimated_bytes), rules::clipboard_capacity_information(),
        {{QStringLiteral("Export and Clear\u2026"), QStringLiteral("export_and_clear")},
         {QStringLiteral("Keep for Now"), QStringLiteral("keep")},
         {QStringLiteral("Clear Clipboard"), QStringLiteral("clear")}},
        QStringLiteral("keep"), QStringLiteral("keep"), QStringLiteral("warning"));
    if (answer == QVariant(QStringLiteral("export_and_clear"))) {
        return export_clipboard(false, true);
    }
    if (answer == QVariant(QStringLiteral("clear"))) {
        return clear(false);
    }
    return false;
}

// ---- The table ----------------------------------------------------------------------------------

void ClipboardArea::configure()
{
    Ui_MainWindow &form = _host.clipboard_form();
    QTableView *table = form.table_results_to_export;
    QWidget *window = _context.context_window();
    form.verticalLayout->setContentsMargins(0, 0, 0, 0);
    form.verticalLayout->setSpacing(0);
    QAbstractItemModel *model = store_model();
    if (auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model)) {
        clipboard->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    } else if (auto *standard = qobject_cast<QStandardItemModel *>(model)) {
        standard->setHorizontalHeaderLabels(CLIPBOARD_COLUMNS);
    }
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The window's event filter deletes selected rows on the Delete key and keeps the
    // empty-state label over the viewport.
    table->installEventFilter(window);
    table->viewport()->installEventFilter(window);
    QObject::connect(table, &QTableView::doubleClicked, window,
                     [this](const QModelIndex &index) { _host.open_result_in_transcript(index); });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table, &QTableView::customContextMenuRequested, window,
                     [this](const QPoint &position) { show_context_menu(position); });
    // The result buttons describe what they do to the clipboard, flip tiles included.
    const auto set_tooltip = [](QWidget *button, const QString &text) { button->setToolTip(text); };
    set_tooltip(form.btn_clear_results_ResL, QStringLiteral("Clear the VELDRAN Clipboard"));
    set_tooltip(form.btn_download_results_list,
                QStringLiteral("Export all Clipboard rows. Right-click the table to export selected rows"));
    set_tooltip(form.btn_add_to_list, QStringLiteral("Add selected Dududividur results to the VELDRAN Clipboard"));
    set_tooltip(form.btn_export_results, QStringLiteral("Export selected Dududividur results"));
    set_tooltip(form.btn_export_full_concordance, QStringLiteral("Export the full concordance"));

    _clipboard_estimated_bytes = 0;
    _clipboard_size_tracking_suspended = false;
    _clipboard_size_refresh_pending = false;
    _clipboard_capacity_warning_shown = false;
    _clipboard_capacity_warning_pending = false;
    _clipboard_clear_job = nullptr;
    _clipboard_add_job = nullptr;

    auto *empty_label =
        new QLabel(QStringLiteral("No clipboard results yet.\nSelect concordance results and add them to the "
                                  "clipboard."),
                   table->viewport());
    empty_label->setAlignment(Qt::AlignCenter);
    empty_label->setStyleSheet(QStringLiteral("color: #8E8E93; background: transparent;"));
    // Clicks reach the table beneath, so a right-click on the label opens the table's menu.
    empty_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    _card.clipboard_empty_label = empty_label;

    // Qt runs one signal's slots in the order they were connected: the empty state before
    // the count, whose button states must stand last, then the size bookkeeping. The model
    // outlives the window's widgets, and signals while they are destroyed.
    const auto live = [this](void (ClipboardArea::*slot)()) {
        return [this, slot]() {
            if (!_host.window_destroying()) {
                (this->*slot)();
            }
        };
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, window, live(&ClipboardArea::update_empty_state));
    QObject::connect(model, &QAbstractItemModel::rowsInserted, window, live(&ClipboardArea::update_count));
    QObject::connect(model, &QAbstractItemModel::rowsInserted, window,
                     [this](const QModelIndex &parent, int first, int last) {
                         if (!_host.window_destroying()) {
                             rows_inserted(parent, first, last);
                         }
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, window, live(&ClipboardArea::update_empty_state));
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, window, live(&ClipboardArea::update_count));
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, window, live(&ClipboardArea::schedule_size_refresh));
    QObject::connect(model, &QAbstractItemModel::modelReset, window, live(&ClipboardArea::update_empty_state));
    QObject::connect(model, &QAbstractItemModel::modelReset, window, live(&ClipboardArea::update_count));
    QObject::connect(model, &QAbstractItemModel::modelReset, window, live(&ClipboardArea::schedule_size_refresh));
    QObject::connect(model, &QAbstractItemModel::dataChanged, window, live(&ClipboardArea::schedule_size_refresh));
    if (auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model)) {
        // The store-backed model reports its changes here and keeps its own running total,
        // so the rebuild costs one read and runs at once.
        QObject::connect(clipboard, &veldran::models::ClipboardTableModel::contentChanged, window, [this] {
            if (!_host.window_destroying()) {
                recalculate_estimated_bytes();
            }
        });
        QObject::connect(clipboard, &veldran::models::ClipboardTableModel::pageStateChanged, window,
                         live(&ClipboardArea::sync_pager));
    }
    update_empty_state();
    update_count();
}
