// The window's one-time wiring. Qt calls the slots of one signal in the order they were
// connected, and other features connect to some of the same signals before and after this
// runs, so the order of the connections below is behaviour: reorder nothing without
// checking who else listens.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/part_slot.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/corpus/corpus_part.h"
#include "window/import/import_part.h"
#include "window/menus/menus_part.h"
#include "window/shell/shell_part.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_part.h"

#include "widgets/scope_line_edit.h"
#include "widgets/sort_indicator_style.h"
#include "widgets/word_list_sidebar_delegate.h"
#include "window/concordance/concordance_area.h"
#include "window/corpus/corpus_area.h"
#include "window/import/import_area.h"
#include "window/word_list/word_list_area.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

// A single-shot timer with the window as parent, not started: the feature that owns it
// connects its timeout and starts it when there is work to collect.
QTimer *make_timer(QObject *window, int interval_ms)
{
    auto *timer = new QTimer(window);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    return timer;
}

}  // namespace

void Main::Handel_Buttons()
{
    connect(actionAbout_Veldran, &QAction::triggered, this, [this] { menus_part().about_box(); });
    // The query's own receivers come before any other: the search mode first, then the
    // scope field, which reads the mode's marker flag.
    connect(lineEdit, &QLineEdit::textChanged, this, [this](const QString &text) { update_search_mode(text); });
    connect(lineEdit, &QLineEdit::textChanged, this, [this] { update_search_scope_options(); });
    connect(tabWidget, &QTabWidget::currentChanged, this,
            veldran::window::part_slot(word_list_part(), &Main::WordListPart::show_default_word_list_for_sidebar_tab));
    connect(tabWidget, &QTabWidget::currentChanged, this, [this] { update_search_scope_options(); });
    for (QListWidget *list : QList<QListWidget *>{listview_files_conc, listview_files_conc_merged,
                                                  listview_speaker_code, listview_speaker_code_merged}) {
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, list] { concordance_shared().set_active_selection_from_list(list); });
    }
    connect(controls().field_search_scope, &ScopeLineEdit::clearScopeRequested, this,
            veldran::window::part_slot(concordance_part(), &Main::ConcordancePart::clear_live_search_scope));
    for (QRadioButton *radio : {radio_equals, radio_starts_with, radio_ends_with, radio_anywhere}) {
        connect(radio, &QRadioButton::toggled, this, &Main::update_exclude_exact_availability);
    }
    update_search_mode(lineEdit->text());
    update_search_scope_options();

    // Window and file actions; the form has two actions of several commands.
    connect(actionHide_Veldran, &QAction::triggered, this, &QWidget::hide);
    connect(actionAdd_Text_File, &QAction::triggered, this, [this] { import_part()._import_area->upload_files(); });
    connect(actionQuit_2, &QAction::triggered, this, &Main::quit_app);
    connect(actionMinimize, &QAction::triggered, this, &QWidget::showMinimized);
    connect(actionMaximize, &QAction::triggered, this, &QWidget::showMaximized);
    connect(actionAdd_File, &QAction::triggered, this, [this] { import_part()._import_area->upload_files(); });
    // Delete and Backspace act through the event filter, per list and page; a shortcut
    // would delete text files from any page.
    actionDelete->setShortcut(QKeySequence());
    actionDelete_Merge->setShortcut(QKeySequence());
    connect(actionDelete, &QAction::triggered, this, [this] { corpus_part().delete_selected_items(); });
    connect(actionDelete_All, &QAction::triggered, this, [this] { corpus_part()._corpus_area->delete_all_texts(); });
    connect(actionQuit, &QAction::triggered, this, &Main::quit_app);
    connect(shell_part().action_check_selected_formatting, &QAction::triggered, this,
            [this] { transcript_shared().check_selected_corpus_formatting(); });
    connect(shell_part().action_check_all_formatting, &QAction::triggered, this,
            [this] { transcript_part().check_entire_corpus_formatting(); });
    connect(
        table_results_concordance, &QAbstractItemView::doubleClicked, this,
        veldran::window::part_slot(transcript_shared(), &Main::TranscriptShared::open_concordance_result_in_file_view));
    connect(btn_File_View_Show, &QPushButton::clicked, this, &Main::file_view);
    connect(tabWidget_Concordance, &QTabWidget::currentChanged, this, &Main::load_selected_file_when_file_view_opens);
    connect(tabWidget_Concordance, &QTabWidget::currentChanged, this,
            veldran::window::part_slot(word_list_part(), &Main::WordListPart::show_default_word_list_for_main_tab));
    connect(listview_files_conc, &QListWidget::itemSelectionChanged, this,
            &Main::load_selected_file_when_file_view_opens);
    connect(btn_clear_results_FVIEW, &QPushButton::clicked, this,
            veldran::window::part_slot(transcript_shared(), &Main::TranscriptShared::clear_file_view));

    // The concordance results heading sorts only through the area's sort_by_header, and
    // only on the columns that have an order; the filter keeps the other headings' clicks
    // from reaching the header.
    QHeaderView *header = table_results_concordance->horizontalHeader();
    concordance_part()._concordance_area->set_sortable_columns({0, 2, 4, 5});
    header->setSectionsClickable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setStyle(veldran::widgets::SortIndicatorStyle::instance());
    header->setMinimumHeight(header->fontMetrics().height() + 8);
    table_results_concordance->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    concordance_part()._concordance_area->set_header_viewport(header->viewport());
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { concordance_part()._concordance_area->sort_by_header(column); });
    connect(btn_check_boxes_results, &QPushButton::clicked, this,
            [this] { concordance_part()._concordance_area->toggle_all_checks(); });
    connect(btn_export_results, &QPushButton::clicked, this,
            veldran::window::part_slot(concordance_part(), &Main::ConcordancePart::export_conc_results));

    QHeaderView *word_list_header = tableWidget_word_list->horizontalHeader();
    word_list_header->setSectionsClickable(true);
    word_list_header->setSortIndicatorShown(true);
    word_list_header->setSortIndicator(0, Qt::AscendingOrder);

    // Changes of the minimum frequency in a burst apply the filters once.
    QTimer *minimum_filter_timer = make_timer(this, WordListArea::WORD_LIST_MINIMUM_FILTER_DELAY_MS);
    word_list_shared().word_list_page().word_list_minimum_filter_timer = minimum_filter_timer;
    connect(minimum_filter_timer, &QTimer::timeout, this,
            [this] { word_list_part()._word_list_area->apply_pending_minimum_filter(); });
    word_list_part()._word_list_area->pending_minimum_frequency().reset();

    tableWidget_word_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget_word_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget_word_list->setSelectionMode(QAbstractItemView::SingleSelection);
    word_list_part().connect_word_list_controls();

    // The export button is not checkable: its click always exports every clipboard row.
    connect(btn_download_results_list, &QPushButton::clicked, this,
            [this](bool checked) { export_clipboard(checked); });
    connect(btn_clear_results_ResL, &QPushButton::clicked, this, [this] { clear_clipboard(true); });

    // The sidebar word list: browsing waits 40 ms for the last word reached, type-ahead
    // 1200 ms for the next character.
    connect(listview_lateral_wordlist, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current, QListWidgetItem *previous) {
                schedule_word_list_browse_search(current, previous);
            });
    connect(listview_lateral_wordlist, &QListWidget::itemDoubleClicked, this,
            [this] { concordance_part().activate_word_list_search(); });
    listview_lateral_wordlist->setUniformItemSizes(true);
    controls().word_list_sidebar_delegate = new WordListSidebarDelegate(listview_lateral_wordlist);
    listview_lateral_wordlist->setItemDelegate(controls().word_list_sidebar_delegate);
    controls().word_list_browse_timer = make_timer(this, WORD_LIST_BROWSE_DELAY_MS);
    connect(controls().word_list_browse_timer, &QTimer::timeout, this,
            veldran::window::part_slot(concordance_part(), &Main::ConcordancePart::run_word_list_browse_search));
    word_list_part().word_list_typeahead_timer = make_timer(this, WORD_LIST_TYPEAHEAD_TIMEOUT_MS);
    connect(word_list_part().word_list_typeahead_timer, &QTimer::timeout, this,
            veldran::window::part_slot(word_list_part(), &Main::WordListPart::finish_word_list_typeahead));
    listview_lateral_wordlist->installEventFilter(this);
    listview_lateral_wordlist->viewport()->installEventFilter(this);

    connect(btn_import_clear, &QPushButton::clicked, this,
            [this] { import_part()._import_area->clear_imported_text(); });
    connect(btn_import_text, &QPushButton::clicked, this, [this](bool checked) { start_pasted_import(checked); });
    connect(lineEdit_FileName, &QLineEdit::returnPressed, this, [this] { start_pasted_import(); });

    // The keys of the result tables need the filter before their own set-up installs it
    // again (a second installation changes nothing).
    for (QAbstractItemView *table : {static_cast<QAbstractItemView *>(table_results_concordance),
                                     static_cast<QAbstractItemView *>(table_results_to_export)}) {
        table->installEventFilter(this);
        table->viewport()->installEventFilter(this);
    }
    listview_files_conc->installEventFilter(this);
    listview_files_conc->viewport()->installEventFilter(this);
}

void Main::quit_app() { close(); }

bool Main::no_files_uploaded()
{
    if (listview_files_conc->count() > 0) {
        return false;
    }
    services_shared().display_info_box(
        QStringLiteral("You have not uploaded any file yet, please upload files to search in."));
    return true;
}
