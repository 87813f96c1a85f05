// The clipboard's results card in the real window, nothing of it stubbed: the card that
// takes the form's place, the column layout, the count and pager over 1,000-row pages, the
// Export and Clear states against the real heavy-operation queue, the size estimate and its
// bookkeeping, the capacity warning answered through the prompt runner, and a light and a
// dark appearance pass.

#include "window/appearance/appearance_part.h"
#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/clipboard_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"

#include "appearance/page_themes.h"
#include "appearance/workspace_style_sheet.h"
#include "appearance/workspace_theme_colours.h"
#include "base/item_roles_and_limits.h"
#include "clipboard_test_support.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_results_card.h"
#include "shell/shell_colours.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/stand_in_window.h"
#include "widgets/statistics_primary_delegate.h"
#include "window/appearance/appearance_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

using namespace veldran::appearance;
using veldran::models::ClipboardInput;
using veldran::models::ClipboardTableModel;

namespace {

// Rows ("S", "left <i>", "w<i>", "right", "f.txt", "<i>"); a row may claim its own estimate.
std::vector<ClipboardInput> rows_of(int first, int count, std::int64_t estimated_bytes = 0)
{
    // Row numbers run from first up to, but not including, first + count, and each number appears
    // in the values as well as in token_start. rows_of(10, 2) gives rows 10 and 11, so blocks
    // added with ranges that do not overlap stay distinguishable.
    std::vector<ClipboardInput> rows;
    for (int i = first; i < first + count; ++i) {
        veldran::ordered_json row = veldran::ordered_json::object();
        row["values"] = veldran::ordered_json::array({"S", QStringLiteral("left %1").arg(i).toStdString(),
                                                      QStringLiteral("w%1").arg(i).toStdString(), "right", "f.txt",
                                                      std::to_string(i)});
        row["token_start"] = i;
        // With an estimate of 0 the key is left out altogether, so such a row carries no claim
        // about its size. The capacity and size tests pass a figure because a few rows can then
        // stand for hundreds of megabytes.
        if (estimated_bytes > 0) {
            row["estimated_bytes"] = estimated_bytes;
        }
        rows.emplace_back(std::move(row));
    }
    return rows;
}

QList<QHeaderView::ResizeMode> resize_modes(const QHeaderView *header)
{
    // Sections are read by logical index, so the list follows the model's columns even if a header
    // section has been moved on screen. A header without sections gives an empty list.
    QList<QHeaderView::ResizeMode> modes;
    for (int section = 0; section < header->count(); ++section) {
        modes << header->sectionResizeMode(section);
    }
    return modes;
}

}  // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around every data row, so
// each row of a data table starts with a new window, a new script and no toasts. A slot ending in
// _data fills the table for the slot of the same name. The helpers stand outside the slots
// section, otherwise they would be run as tests too.
class TestClipboardCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void card_takes_the_place_of_the_form_layout();
    void column_layout_by_index_data();
    void column_layout_by_index();
    void count_and_pager_data();
    void count_and_pager();
    void page_steps_scroll_to_the_top();
    void buttons_follow_the_queue_data();
    void buttons_follow_the_queue();
    void row_changes_keep_the_queue_state();
    void detached_table_shows_the_empty_state();
    void size_label_follows_the_estimate_data();
    void size_label_follows_the_estimate();
    void estimate_bookkeeping();
    void capacity_warning_answers_data();
    void capacity_warning_answers();
    void one_prompt_per_period();
    void update_clipboard_without_appearance();
    void export_and_clear_buttons();
    void theme_passes_colour_the_card_data();
    void theme_passes_colour_the_card();

private:
    // This is the window's own model, looked up on each call, and not whatever the table shows at
    // the moment. The difference matters in the tests that give the table another model or none,
    // where this still returns the clipboard.
    ClipboardTableModel *clipboard() const { return window_->shared_state.table_results_to_export_model; }
    void add_rows(int first, int count, std::int64_t estimated_bytes = 0);
    // The card's state in one line: count, pager or footer, page label, page buttons,
    // Export text and state, Clear state.
    QString card_state() const;

    // One directory serves the whole run. It is declared before the window, so it is destroyed
    // after it, and its path stays valid for as long as a window can exist.
    QTemporaryDir config_home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    // Holds the prompts a test expects and the answers to give. The window is handed an answerer
    // made from it, so the script has to outlive the window; cleanup() resets them in that order.
    std::unique_ptr<PromptScript> script_;
    // Messages of the toasts raised since init(); their second argument, an int, is dropped by the
    // observer.
    QStringList toasts_;
};

void TestClipboardCard::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first window is built, so that settings are looked up in the temporary
    // directory and not in the user's own configuration. A later call would come too late for a
    // store that is already open.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestClipboardCard::init()
{
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    // Installed before the test body runs, so a prompt that opens at any point of a test is
    // answered by the script instead of waiting for a person.
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
}

void TestClipboardCard::cleanup()
{
    // Work still queued, such as a size rebuild or a capacity prompt, runs now while the script
    // can still answer it. A prompt the test did not expect then shows up in the failures compared
    // below, and fails the row that caused it.
    QCoreApplication::processEvents();
    if (script_) {
        QCOMPARE(script_->failures(), QStringList());
    }
    // The window goes first because it holds the script's answerer, and the other way round its
    // destruction could reach a script that no longer exists.
    window_.reset();
    script_.reset();
}

void TestClipboardCard::add_rows(int first, int count, std::int64_t estimated_bytes)
{
    // Rows go straight into the model and not through a queued operation. The card therefore
    // reacts to the model's signals alone, and the heavy-operation queue stays as the test left
    // it.
    clipboard()->append_records(rows_of(first, count, estimated_bytes));
}

QString TestClipboardCard::card_state() const
{
    const Main &w = *window_;
    // isEnabled() also takes the parents into account, so a button reads as off when a widget
    // around it is disabled.
    const auto on = [](const QWidget *widget) {
        return widget->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
    };
    // The parts are joined with a bar so that one comparison covers the whole card and a failure
    // prints all of it. Export and Clear are parts 4 and 5, which is why the queue tests cut the
    // line with section(" | ", 4). The pager is tested with isHidden() since isVisible() is false
    // for everything in a window that has not been shown, as in most of these tests.
    return QStringList{
        w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->text(),
        w.clipboard_part().clipboard_area().card().calm_clipboard_pager->isHidden() ? QStringLiteral("footer")
                                                                                    : QStringLiteral("pager"),
        w.clipboard_part().clipboard_area().card().calm_clipboard_page_label->text(),
        on(w.clipboard_part().clipboard_area().card().calm_clipboard_previous_button) + QLatin1Char('/') +
            on(w.clipboard_part().clipboard_area().card().calm_clipboard_next_button),
        w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->text() + QLatin1Char(' ') +
            on(w.clipboard_part().clipboard_area().card().calm_clipboard_export_button),
        QStringLiteral("clear ") + on(w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button)}
        .join(QStringLiteral(" | "));
}

void TestClipboardCard::card_takes_the_place_of_the_form_layout()
{
    Main &w = *window_;
    // The page's layout holds only the card.
    QCOMPARE(w.verticalLayout->count(), 1);
    // data() hands QCOMPARE a plain pointer, which its template can match against the layout's
    // widget pointer.
    QCOMPARE(w.verticalLayout->itemAt(0)->widget(),
             w.clipboard_part().clipboard_area().card().calm_clipboard_results_card.data());
    QCOMPARE(w.verticalLayout->stretch(0), 1);
    CalmResultsCard *card = w.clipboard_part().clipboard_area().card().calm_clipboard_results_card;
    QCOMPARE(card->objectName(), QStringLiteral("calmResultsCard"));
    QCOMPARE(card->parentWidget(), w.tab_2);
    auto *card_layout = qobject_cast<QVBoxLayout *>(card->layout());
    QVERIFY(card_layout);
    QCOMPARE(card_layout->contentsMargins(), QMargins(2, 2, 2, 2));
    QCOMPARE(card_layout->spacing(), 0);
    QList<QWidget *> items;
    QList<int> stretches;
    for (int i = 0; i < card_layout->count(); ++i) {
        items << card_layout->itemAt(i)->widget();
        stretches << card_layout->stretch(i);
    }
    // Top to bottom: action bar, table, footer strip, pager. The table alone has a stretch, so
    // extra height goes to the rows while the strips above and below keep theirs.
    QCOMPARE(items, (QList<QWidget *>{w.clipboard_part().clipboard_area().card().calm_clipboard_results_actions,
                                      w.table_results_to_export,
                                      w.clipboard_part().clipboard_area().card().calm_clipboard_table_footer,
                                      w.clipboard_part().clipboard_area().card().calm_clipboard_pager}));
    QCOMPARE(stretches, (QList<int>{0, 1, 0, 0}));

    // The action bar: count, hidden size, stretch, Export, Clear.
    QFrame *bar = w.clipboard_part().clipboard_area().card().calm_clipboard_results_actions;
    QCOMPARE(bar->objectName(), QStringLiteral("calmResultsActions"));
    // Read before the window is ever shown, so the height must already hold without a layout pass
    // on screen. The same goes for the footer and pager heights and the button widths further
    // down.
    QCOMPARE(bar->height(), 36);
    // With this attribute the widget paints the background that its style sheet gives it.
    QVERIFY(bar->testAttribute(Qt::WA_StyledBackground));
    auto *bar_layout = qobject_cast<QHBoxLayout *>(bar->layout());
    QCOMPARE(bar_layout->contentsMargins(), QMargins(10, 0, 10, 2));
    QCOMPARE(bar_layout->spacing(), 6);
    QCOMPARE(bar_layout->count(), 5);
    QCOMPARE(bar_layout->itemAt(0)->widget(),
             w.clipboard_part().clipboard_area().card().calm_clipboard_count_label.data());
    QCOMPARE(bar_layout->itemAt(1)->widget(),
             w.clipboard_part().clipboard_area().card().calm_clipboard_size_label.data());
    // The stretching spacer takes the free width, which keeps the count at the left end and pushes
    // Export and Clear to the right.
    QVERIFY(bar_layout->itemAt(2)->spacerItem() != nullptr);
    QCOMPARE(bar_layout->stretch(2), 1);
    QCOMPARE(bar_layout->itemAt(3)->widget(),
             w.clipboard_part().clipboard_area().card().calm_clipboard_export_button.data());
    QCOMPARE(bar_layout->itemAt(4)->widget(),
             w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button.data());
    QCOMPARE(int(bar_layout->itemAt(4)->alignment()), int(Qt::AlignVCenter));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->objectName(),
             QStringLiteral("calmResultsSelectionLabel"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->text(), QStringLiteral("0 tokens"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->objectName(),
             QStringLiteral("calmResultsSelectionLabel"));
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->isHidden());
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->text(), QString());
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->objectName(),
             QStringLiteral("calmResultAction"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->toolTip(),
             QStringLiteral("Export all Clipboard rows"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->toolTip(),
             QStringLiteral("Clear the VELDRAN Clipboard"));
    // A dynamic property, which a style sheet can select on. property() gives an invalid value
    // when it was not set, and toBool() turns that into false, so a missing property fails here as
    // well.
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->property("destructive").toBool());

    // The form's table moved in and restyled, its model and wiring kept.
    QTableView *table = w.table_results_to_export;
    QCOMPARE(table->parentWidget(), card);
    QVERIFY(!table->isHidden());
    // The table must be the form's own object with the same model, and not a new one, because the
    // rest of the window keeps working through table_results_to_export.
    QCOMPARE(table->model(), clipboard());
    // Style sheet selectors match on the object name and on properties such as calmClipboard, so
    // renaming either one would cut the table off from the rules written for it.
    QCOMPARE(table->objectName(), QStringLiteral("calmResultsTable"));
    QVERIFY(table->property("calmClipboard").toBool());
    QCOMPARE(table->frameShape(), QFrame::NoFrame);
    QCOMPARE(table->verticalHeader()->objectName(), QStringLiteral("calmClipboardRowHeader"));
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 29);
    QCOMPARE(table->horizontalHeader()->height(), 31);
    QVERIFY(table->showGrid());
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_primary_delegate);
    QCOMPARE(table->itemDelegateForColumn(0),
             w.clipboard_part().clipboard_area().card().calm_clipboard_primary_delegate.data());
    QVERIFY(w.controls()._calm_selected_row_delegates.contains(
        w.clipboard_part().clipboard_area().card().calm_clipboard_primary_delegate));
    // The table may not be in the list of widgets that have a dark sheet of their own. The pass
    // below checks the effect as well: rgb(39, 44, 54) is the colour by which the form's sheet is
    // recognised.
    for (const auto &entry : w.appearance_part().appearance_area().dark_widget_styles()) {
        QVERIFY(entry.first.data() != table);
    }
    // An appearance pass does not bring the form's dark sheet back.
    w.apply_appearance(QStringLiteral("dark"), false, true);
    QVERIFY(!table->styleSheet().contains(QStringLiteral("rgb(39, 44, 54)")));

    // Footer strip shown, pager hidden; no gutter continuation, and updating it is harmless.
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->objectName(),
             QStringLiteral("calmClipboardTableFooter"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->height(), 7);
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->children().isEmpty());
    // Footer and pager take turns at the lower edge of the card. With no more than one page of
    // rows the footer shows, and count_and_pager() checks that they swap.
    QVERIFY(!w.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->isHidden());
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_gutter_extension.isNull());
    w.clipboard_part().clipboard_area().update_gutter_width();
    QFrame *pager = w.clipboard_part().clipboard_area().card().calm_clipboard_pager;
    QCOMPARE(pager->objectName(), QStringLiteral("calmConcordancePager"));
    QCOMPARE(pager->height(), 34);
    QVERIFY(pager->isHidden());
    for (QPushButton *button : {w.clipboard_part().clipboard_area().card().calm_clipboard_previous_button.data(),
                                w.clipboard_part().clipboard_area().card().calm_clipboard_next_button.data()}) {
        // Width and maximum width are both checked: the first could be 82 by chance of the layout,
        // the second shows that the button cannot grow beyond it.
        QCOMPARE(button->width(), 82);
        QCOMPARE(button->maximumWidth(), 82);
        QCOMPARE(button->objectName(), QStringLiteral("calmResultAction"));
    }
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_previous_button->toolTip(),
             QStringLiteral("Previous Clipboard page"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_next_button->toolTip(),
             QStringLiteral("Next Clipboard page"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_page_label->objectName(),
             QStringLiteral("calmConcordancePageLabel"));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_page_label->minimumWidth(), 270);
    QCOMPARE(int(w.clipboard_part().clipboard_area().card().calm_clipboard_page_label->alignment()),
             int(Qt::AlignCenter));

    // The form's two tiles stay hidden and the card's refreshes leave their state alone.
    const bool clear_tile = w.btn_clear_results_ResL->isEnabled();
    // Both states are remembered before rows come in and go again. A refresh that still wrote to
    // the tiles would be likely to switch them at one of the two steps, as it does with the card's
    // own buttons.
    const bool export_tile = w.btn_download_results_list->isEnabled();
    add_rows(0, 3);
    w.clipboard_shared().reset_clipboard_model();
    for (QPushButton *tile : {w.btn_clear_results_ResL, w.btn_download_results_list}) {
        QVERIFY(tile->isHidden());
    }
    QCOMPARE(w.btn_clear_results_ResL->isEnabled(), clear_tile);
    QCOMPARE(w.btn_download_results_list->isEnabled(), export_tile);
}

void TestClipboardCard::column_layout_by_index_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("modes");  // S stretch, C contents, F fixed (kept)
    QTest::newRow("none") << 0 << "";
    QTest::newRow("four") << 4 << "CSCS";
    QTest::newRow("six") << 6 << "CSCSCC";
    // The layout covers six positions. Columns 6 and 7 stay Fixed, as the test set them, which
    // shows up as FF at the end.
    QTest::newRow("eight keeps the rest") << 8 << "CSCSCCFF";
}

void TestClipboardCard::column_layout_by_index()
{
    QFETCH(int, columns);
    QTableView *table = window_->table_results_to_export;
    // A local model, which the view does not own. The table gets the clipboard model back before
    // this one goes out of scope.
    QStandardItemModel other(0, columns);
    // Headings play no part: the layout goes by position.
    QStringList headings;
    for (int column = 0; column < columns; ++column) {
        // The numbers run backwards: with six columns, section 0 is headed "Column 6". A layout
        // chosen by heading would give a different pattern from one chosen by position.
        headings << QStringLiteral("Column %1").arg(columns - column);
    }
    other.setHorizontalHeaderLabels(headings);
    table->setModel(&other);
    QHeaderView *header = table->horizontalHeader();
    // A known starting point that the layout has to change. Stretching the last section is turned
    // on so that the check below can see it turned off, and every section starts as Fixed so that
    // an S or a C can only come from the call under test.
    header->setStretchLastSection(true);
    for (int section = 0; section < header->count(); ++section) {
        header->setSectionResizeMode(section, QHeaderView::Fixed);
    }
    window_->clipboard_part().clipboard_area().configure_column_layout();
    QString modes;
    for (const QHeaderView::ResizeMode mode : resize_modes(header)) {
        // F stands for any mode other than the two named, and since all sections start as Fixed it
        // means that the section was left alone.
        modes += mode == QHeaderView::Stretch ? 'S' : mode == QHeaderView::ResizeToContents ? 'C' : 'F';
    }
    QTEST(modes, "modes");
    QVERIFY(!header->stretchLastSection());
    // Hands the clipboard model back to the table without applying colours, and the next line
    // checks that the table really took it.
    window_->update_clipboard(clipboard(), false);
    QCOMPARE(table->model(), clipboard());
}

void TestClipboardCard::count_and_pager_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("states");  // first page, then after each Next click
    // Without rows the page label is empty, hence the two spaces between the bars after "footer".
    QTest::newRow("empty") << 0 << QStringList{"0 tokens | footer |  | off/off | Export off | clear off"};
    QTest::newRow("one") << 1
                         << QStringList{"1 token | footer | Page 1 of 1  \u00b7  Results 1\u20131 of 1 | off/off | "
                                        "Export on | clear on"};
    // 1,000 rows fill one page exactly and still need no pager. One row more makes a second page
    // that holds a single row, and its range then reads 1,001 to 1,001.
    QTest::newRow("one full page")
        << 1000
        << QStringList{"1,000 tokens | footer | Page 1 of 1  \u00b7  Results 1\u20131,000 of 1,000 | off/off | "
                       "Export on | clear on"};
    QTest::newRow("one row over")
        << 1001
        << QStringList{
               "1,001 tokens | pager | Page 1 of 2  \u00b7  Results 1\u20131,000 of 1,001 | off/on | Export on | "
               "clear on",
               "1,001 tokens | pager | Page 2 of 2  \u00b7  Results 1,001\u20131,001 of 1,001 | on/off | "
               "Export on | clear on"};
    QTest::newRow("three pages")
        << 2500
        << QStringList{
               "2,500 tokens | pager | Page 1 of 3  \u00b7  Results 1\u20131,000 of 2,500 | off/on | Export on | "
               "clear on",
               "2,500 tokens | pager | Page 2 of 3  \u00b7  Results 1,001\u20132,000 of 2,500 | on/on | "
               "Export on | clear on",
               "2,500 tokens | pager | Page 3 of 3  \u00b7  Results 2,001\u20132,500 of 2,500 | on/off | "
               "Export on | clear on"};
}

void TestClipboardCard::count_and_pager()
{
    QFETCH(int, rows);
    QFETCH(QStringList, states);
    if (rows > 0) {
        add_rows(0, rows);
    }
    // Lets the refreshes queued by the addition finish, so that the state read next is the settled
    // one.
    QCoreApplication::processEvents();
    Main &w = *window_;
    QCOMPARE(card_state(), states.first());
    // Exactly one of the two strips is visible: the footer is hidden precisely when the pager is
    // not.
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->isHidden(),
             !w.clipboard_part().clipboard_area().card().calm_clipboard_pager->isHidden());
    QCOMPARE(w.clipboard_part().clipboard_area().card().clipboard_empty_label->isHidden(), rows > 0);
    QCOMPARE(w.table_results_to_export->horizontalHeader()->isHidden(), rows == 0);
    // The expected text is built from the model's own total, so this also checks that the card's
    // figure and the model's agree after rows were added.
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->toolTip(),
             veldran::models::clipboard_count_tooltip(clipboard()->estimated_bytes()));
    for (int step = 1; step < states.size(); ++step) {
        w.clipboard_part().clipboard_area().card().calm_clipboard_next_button->click();
        QCOMPARE(card_state(), states.at(step));
        // Row numbers in the vertical header count through the whole clipboard and not per page.
        // After the second click the third page is shown and its first row is 2 * 1000 + 1 = 2001.
        QCOMPARE(clipboard()->headerData(0, Qt::Vertical).toLongLong(), 1000LL * step + 1);
    }
    // Beyond the last page, and from the first page back: nothing loads.
    if (rows > 0) {
        QVERIFY(!w.clipboard_part().clipboard_area().move_page(1));
        QCOMPARE(card_state(), states.last());
        // A step that overshoots stops at the first page and still counts as a move. With three
        // pages this is -6 from page 3, which lands on page 1 and returns true. With one page it
        // is -4 from page 1, nothing changes, and the result is false.
        QVERIFY(w.clipboard_part().clipboard_area().move_page(-(static_cast<int>(states.size()) + 3)) ==
                (states.size() > 1));
        QVERIFY(!w.clipboard_part().clipboard_area().move_page(-1));
        QCOMPARE(card_state(), states.first());
    } else {
        // Nothing loaded yet: the only page is loaded again, and the pager stays as it was.
        QVERIFY(w.clipboard_part().clipboard_area().move_page(1));
        QCOMPARE(card_state(), states.first());
    }
}

void TestClipboardCard::page_steps_scroll_to_the_top()
{
    // Three pages, so that two steps forward are possible and a third one is refused.
    add_rows(0, 2500);
    window_->resize(1200, 700);
    // The scroll bar has no range until the table is laid out with a real size. The window is
    // therefore shown on the clipboard's page, and the test waits for a maximum above 0 before it
    // scrolls.
    window_->show();
    window_->shell_shared().open_calm_workspace(6);
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QScrollBar *scroll = window_->table_results_to_export->verticalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    QVERIFY(window_->clipboard_part().clipboard_area().move_page(1));
    // The bar stood at its maximum, so a value of 0 can only come from the page step.
    QCOMPARE(scroll->value(), 0);
    QVERIFY(window_->clipboard_part().clipboard_area().move_page(1));
    scroll->setValue(scroll->maximum() / 2);
    const int kept = scroll->value();
    // Guards the last comparison. If the position were 0 already, a refused step that scrolled to
    // the top would go unnoticed.
    QVERIFY(kept > 0);
    // A step past the end changes nothing, the scroll position included.
    QVERIFY(!window_->clipboard_part().clipboard_area().move_page(1));
    QCOMPARE(scroll->value(), kept);
}

void TestClipboardCard::buttons_follow_the_queue_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("key");  // the operation queued or running
    QTest::addColumn<bool>("queued");
    QTest::addColumn<QString>("buttons");
    QTest::newRow("no rows") << 0 << QString() << false << "Export off | clear off";
    QTest::newRow("rows") << 3 << QString() << false << "Export on | clear on";
    // A waiting export can be cancelled even with no rows, so here the state of the queue outranks
    // the row count, which alone would turn the button off.
    QTest::newRow("export queued, no rows") << 0 << "clipboard_export" << true << "Cancel queued on | clear off";
    QTest::newRow("export queued") << 3 << "clipboard_export" << true << "Cancel queued on | clear off";
    QTest::newRow("export running") << 3 << "clipboard_export" << false << "Exporting\u2026 off | clear off";
    QTest::newRow("add queued") << 3 << "clipboard_add" << true << "Export on | clear off";
    QTest::newRow("add running") << 3 << "clipboard_add" << false << "Export on | clear off";
    // An addition does not decide the state of Export: the row count does, so Export is on with 3
    // rows and off with none. Clear is off in both cases.
    QTest::newRow("add running, no rows") << 0 << "clipboard_add" << false << "Export off | clear off";
    QTest::newRow("other work running") << 3 << "word_list" << false << "Export on | clear on";
    QTest::newRow("other work queued") << 3 << "csv_export" << true << "Export on | clear on";
}

void TestClipboardCard::buttons_follow_the_queue()
{
    QFETCH(int, rows);
    QFETCH(QString, key);
    QFETCH(bool, queued);
    if (rows > 0) {
        add_rows(0, rows);
    }
    Main &w = *window_;
    const auto buttons = [this] { return card_state().section(QStringLiteral(" | "), 4); };
    // Taken before any operation is requested, so it holds the states that follow from the row
    // count alone. The end of the test compares against it.
    const QString idle = buttons();
    const QString holder = QStringLiteral("sequences");
    if (!key.isEmpty()) {
        if (queued) {
            // Another operation takes the running place first, so that the one under test has to
            // wait. The callback starts nothing and just reports success, which leaves the
            // operation running until the test finishes it.
            QVERIFY(w.request_heavy_operation(holder, holder, [] { return true; }));
        }
        // The request returns true when the operation starts at once and false when it has to
        // wait, so the expected value is the opposite of queued.
        QCOMPARE(w.request_heavy_operation(key, key, [] { return true; }), !queued);
    }
    QTEST(buttons(), "buttons");
    // Leaving the queue puts the row-count states back.
    if (!key.isEmpty()) {
        if (queued) {
            // The waiting operation is withdrawn while the holder still runs, before the place
            // becomes free, so it does not get its turn.
            QVERIFY(w.cancel_queued_heavy_operation(key));
            QVERIFY(w.services_shared().finish_heavy_operation(holder));
        } else {
            QVERIFY(w.services_shared().finish_heavy_operation(key));
        }
    }
    QCOMPARE(buttons(), idle);
}

void TestClipboardCard::row_changes_keep_the_queue_state()
{
    // Rows that change while an addition runs (the job's batches, a page step) must not
    // offer Clear, nor Export while an export runs.
    Main &w = *window_;
    // 1,500 rows make two pages, so Next is enabled and the click further down has an effect;
    // click() on a disabled button does nothing.
    add_rows(0, 1500);
    QVERIFY(w.request_heavy_operation(QStringLiteral("clipboard_add"), QStringLiteral("add"), [] { return true; }));
    // Five more rows arrive while the addition runs. By row count alone Clear would be on, so a
    // refresh that looked at nothing else would offer it here.
    add_rows(2000, 5);
    QVERIFY(!w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());
    w.clipboard_part().clipboard_area().card().calm_clipboard_next_button->click();
    QVERIFY(!w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->isEnabled());
    // Finishing the operation has to bring Clear back by itself, with no further change to the
    // rows.
    QVERIFY(w.services_shared().finish_heavy_operation(QStringLiteral("clipboard_add")));
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());

    QVERIFY(
        w.request_heavy_operation(QStringLiteral("clipboard_export"), QStringLiteral("export"), [] { return true; }));
    // Two kinds of refresh follow each other while the export runs: a page step back to page 1,
    // then the removal of the first row shown. Of the 1,505 rows 1,504 remain, enough to turn both
    // buttons on if the queue were ignored.
    w.clipboard_part().clipboard_area().card().calm_clipboard_previous_button->click();
    clipboard()->remove_view_rows({0});
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->text(),
             QStringLiteral("Exporting\u2026"));
    QVERIFY(!w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->isEnabled());
    QVERIFY(!w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled());
    QVERIFY(w.services_shared().finish_heavy_operation(QStringLiteral("clipboard_export")));
    QCOMPARE(card_state().section(QStringLiteral(" | "), 4), QStringLiteral("Export on | clear on"));
}

void TestClipboardCard::detached_table_shows_the_empty_state()
{
    add_rows(0, 3);
    Main &w = *window_;
    QVERIFY(w.clipboard_part().clipboard_area().card().clipboard_empty_label->isHidden());
    // Only the view loses its model here. The two updates are called by hand because nothing has
    // changed in the clipboard model that could set them off.
    w.table_results_to_export->setModel(nullptr);
    w.update_clipboard_empty_state();
    w.update_calm_clipboard_count();
    QVERIFY(!w.clipboard_part().clipboard_area().card().clipboard_empty_label->isHidden());
    QVERIFY(w.table_results_to_export->horizontalHeader()->isHidden());
    // The label has to cover the whole viewport, so that its text takes the place of the rows.
    QCOMPARE(w.clipboard_part().clipboard_area().card().clipboard_empty_label->geometry(),
             w.table_results_to_export->viewport()->rect());
    // The count still reads the window's model.
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->text(), QStringLiteral("3 tokens"));
    w.update_clipboard(clipboard(), false);
    QVERIFY(w.clipboard_part().clipboard_area().card().clipboard_empty_label->isHidden());
    QVERIFY(!w.table_results_to_export->horizontalHeader()->isHidden());
}

void TestClipboardCard::size_label_follows_the_estimate_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("below one MiB") << qint64(1048575) << QString();
    // The lowest figure that shows the label: 1,048,576 bytes divided by 1,048,576 is 1.0, and one
    // byte less leaves the text empty and the label hidden. The unit written as MB is thus 1,024 *
    // 1,024 bytes.
    QTest::newRow("one MiB") << qint64(1048576) << "Estimated Clipboard size: 1.0 MB";
    QTest::newRow("negative") << qint64(-4000000) << QString();
}

void TestClipboardCard::size_label_follows_the_estimate()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    Main &w = *window_;
    // The figure is set directly, with no rows behind it, and the label is then refreshed by an
    // explicit call.
    w.clipboard_part().clipboard_area().set_estimated_bytes(bytes);
    w.update_calm_clipboard_count();
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->text(), text);
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->isHidden(), text.isEmpty());
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->toolTip(),
             QStringLiteral("Approximate size of the data stored in the Clipboard; this is not current memory use"));
    // The tooltip goes on showing a size where the label is hidden. A negative figure is raised to
    // 0 for it, so -4,000,000 reads as a size of 0.
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->toolTip(),
             QStringLiteral("Approximate Clipboard data size: ") +
                 veldran::models::format_clipboard_size(std::max<qint64>(0, bytes)) +
                 QStringLiteral("; this is not current memory use"));

    // Rows that carry a large estimate bring the label up by themselves.
    add_rows(0, 2, 600000);
    // The total comes from the rows, 2 * 600,000, and is not added to the figure set above: from
    // 1,048,575 a plain sum would give 2,248,575. Divided by 1,048,576 it is 1.14, shown as 1.1
    // MB.
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_bytes(), 1200000);
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->text(),
             QStringLiteral("Estimated Clipboard size: 1.1 MB"));
    QVERIFY(!w.clipboard_part().clipboard_area().card().calm_clipboard_size_label->isHidden());
}

void TestClipboardCard::estimate_bookkeeping()
{
    Main &w = *window_;
    add_rows(0, 4, 1000);
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_bytes(), 4000);

    // Many requests in one pass: one rebuild, once control returns to the event loop.
    w.clipboard_part().clipboard_area().set_estimated_bytes(42);
    // 42 is a marker that the rows cannot add up to. As long as it is still there no rebuild has
    // run, and 4,000 afterwards shows that one did.
    for (int i = 0; i < 10; ++i) {
        w.schedule_clipboard_size_refresh();
    }
    QVERIFY(w.clipboard_part().clipboard_area().size_refresh_pending());
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_bytes(), 42);
    QTRY_VERIFY(!w.clipboard_part().clipboard_area().size_refresh_pending());
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_bytes(), 4000);
    // Once the flag has been cleared a new request has to queue a new rebuild. A flag left set
    // would block all later ones.
    w.schedule_clipboard_size_refresh();
    QVERIFY(w.clipboard_part().clipboard_area().size_refresh_pending());
    QCoreApplication::processEvents();
    QVERIFY(!w.clipboard_part().clipboard_area().size_refresh_pending());

    // Inserted rows add their stored estimates; a negative figure is raised to 0 first.
    w.clipboard_part().clipboard_area().set_estimated_bytes(-50);
    // The slot is called by hand with parent, first and last row. Rows 3 to 2 are an empty range
    // that adds nothing, so the result shows just the step from -50 to 0.
    w.clipboard_part().clipboard_area().rows_inserted(QModelIndex(), 3, 2);
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_bytes(), 0);
    // First and last are both included: rows 1 and 2 with 1,000 bytes each raise 0 to 2,000. No
    // rows were really inserted, the slot merely reads the stored estimates.
    w.clipboard_part().clipboard_area().rows_inserted(QModelIndex(), 1, 2);
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_bytes(), 2000);
    // The four rows are 0 to 3, so row 4 lies just past the end and counts as 0 bytes.
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_row_bytes(4), 0);

    // Suspended: none of the three entry points changes anything.
    w.clipboard_part().clipboard_area().set_size_tracking_suspended(true);
    w.clipboard_part().clipboard_area().set_estimated_bytes(7);
    // Without the suspension this range would add 4,000 and give 4,007. The recalculation below
    // also returns the 7 it found instead of the total of the rows.
    w.clipboard_part().clipboard_area().rows_inserted(QModelIndex(), 0, 3);
    w.schedule_clipboard_size_refresh();
    QCOMPARE(w.clipboard_part().clipboard_area().recalculate_estimated_bytes(), 7);
    QVERIFY(!w.clipboard_part().clipboard_area().size_refresh_pending());
    // A rebuild queued before the suspension leaves its flag for the suspending work.
    w.clipboard_part().clipboard_area().set_size_tracking_suspended(false);
    w.schedule_clipboard_size_refresh();
    w.clipboard_part().clipboard_area().set_size_tracking_suspended(true);
    QCoreApplication::processEvents();
    QVERIFY(w.clipboard_part().clipboard_area().size_refresh_pending());
    QCOMPARE(w.clipboard_part().clipboard_area().estimated_bytes(), 7);
    w.clipboard_part().clipboard_area().set_size_tracking_suspended(false);
    // Once tracking is on again, a direct recalculation returns the true total and clears the flag
    // that the suspended rebuild left behind.
    QCOMPARE(w.clipboard_part().clipboard_area().recalculate_estimated_bytes(), 4000);
    QVERIFY(!w.clipboard_part().clipboard_area().size_refresh_pending());
}

void TestClipboardCard::capacity_warning_answers_data()
{
    QTest::addColumn<QString>("answer");     // a button, or empty for Escape
    QTest::addColumn<QString>("save_path");  // what the save dialog gives; empty: cancelled
    QTest::addColumn<bool>("cleared");
    QTest::newRow("keep") << "Keep for Now" << QString() << false;
    QTest::newRow("escape keeps") << QString() << QString() << false;
    QTest::newRow("clear") << "Clear Clipboard" << QString() << true;
    // Cancelling the save dialog must keep the rows: the clipboard may be emptied after an export,
    // not in place of one.
    QTest::newRow("export cancelled") << "Export and Clear\u2026" << QString() << false;
    QTest::newRow("export and clear") << "Export and Clear\u2026"
                                      << "clip.csv" << true;
}

void TestClipboardCard::capacity_warning_answers()
{
    QFETCH(QString, answer);
    QFETCH(QString, save_path);
    QFETCH(bool, cleared);
    veldran::test::StandInWindow &w = *window_;
    QTemporaryDir folder;
    // An empty path is what a cancelled save dialog returns, so the chooser below can play both
    // cases.
    const QString destination = save_path.isEmpty() ? QString() : folder.filePath(save_path);
    int dialogs = 0;
    w.save_file_chooser = [&](QWidget *, const QString &, const QString &, const QString &) {
        ++dialogs;
        return destination;
    };
    QStringList texts;
    // Registered before the rows are added, as the prompt opens from the event loop later on and
    // has to find its answer waiting.
    script_->expect(
        "VeldranDecisionPrompt", "Large VELDRAN Clipboard",
        PromptScript::inspect(
            [&](VeldranPopupWindow &popup) {
                // Without the bold tags and split into lines, the message can be compared as a
                // whole plain sentence.
                texts = veldran::test::prompt_text(popup)
                            .remove(QStringLiteral("<b>"))
                            .remove(QStringLiteral("</b>"))
                            .split('\n');
                // Adds each button's text, or an empty string if the popup has no such button. The
                // last three entries thus tell in a fixed order which buttons were there, and they
                // are compared after the prompt has closed.
                for (const QString &button : QStringList{"Export and Clear\u2026", "Keep for Now", "Clear Clipboard"}) {
                    texts << (PromptScript::button_of(popup, button) ? button : QString());
                }
            },
            answer.isEmpty() ? PromptScript::key(Qt::Key_Escape) : PromptScript::click(answer)));
    // Three rows that together reach the byte limit: the addition finishes before the
    // prompt opens.
    add_rows(0, 2, 100000000);
    QVERIFY(!w.clipboard_part().clipboard_area().capacity_warning_pending());
    // 200,000,000 + 62,144,000 is 262,144,000 bytes, which is 250 * 1,048,576 and gives the 250.0
    // MB in the message. Reaching the limit is enough, it need not be passed.
    add_rows(2, 1, 62144000);
    QCOMPARE(clipboard()->total_row_count(), 3);
    QVERIFY(w.clipboard_part().clipboard_area().capacity_warning_pending());
    // The warning has been queued but not opened, so adding rows does not wait inside a prompt. It
    // opens once the event loop runs, which QTRY_COMPARE sees to.
    QCOMPARE(script_->answered(), 0);
    QTRY_COMPARE(script_->answered(), 1);
    QVERIFY2(texts.contains(QStringLiteral("The VELDRAN Clipboard contains 3 results and has an estimated data size of "
                                           "250.0 MB.")),
             qPrintable(texts.join('|')));
    QVERIFY(texts.contains(veldran::models::clipboard_capacity_information()));
    QCOMPARE(texts.mid(texts.size() - 3), (QStringList{"Export and Clear\u2026", "Keep for Now", "Clear Clipboard"}));
    // Both export answers open the save dialog once, the cancelled one too; the other answers
    // never reach it.
    QCOMPARE(dialogs, answer.startsWith(QStringLiteral("Export")) ? 1 : 0);
    QCOMPARE(clipboard()->total_row_count(), cleared ? 0 : 3);
    if (!save_path.isEmpty()) {
        QFile file(destination);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One heading line and three rows, each ended by a line break.
        QCOMPARE(file.readAll().count('\n'), 4);
        QVERIFY(toasts_.contains(QStringLiteral("Export complete. VELDRAN Clipboard cleared.")));
    }
    QVERIFY(!w.clipboard_part().clipboard_area().capacity_warning_pending());
    if (!cleared) {
        // Silent for the rest of the period; it ends only below both limits.
        QVERIFY(w.clipboard_part().clipboard_area().capacity_warning_shown());
        add_rows(10, 2);
        QCoreApplication::processEvents();
        QCOMPARE(script_->answered(), 1);
        // Takes out the two rows of 100,000,000 bytes. What stays, one row of 62,144,000 and the
        // two small ones added above, is below the limits and ends the period.
        clipboard()->remove_view_rows({0, 1});
        QTRY_VERIFY(!w.clipboard_part().clipboard_area().capacity_warning_shown());
    } else {
        QVERIFY(!w.clipboard_part().clipboard_area().capacity_warning_shown());
    }
    // A new period warns again.
    script_->expect("VeldranDecisionPrompt", "Large VELDRAN Clipboard", PromptScript::click("Keep for Now"));
    // 300,000,000 bytes exceed the limit on their own, so the new warning comes whether the
    // clipboard was cleared or kept some rows.
    add_rows(20, 3, 100000000);
    QTRY_COMPARE(script_->answered(), 2);
}

void TestClipboardCard::one_prompt_per_period()
{
    Main &w = *window_;
    add_rows(0, 2);
    // The rebuild the addition queued runs first.
    QCoreApplication::processEvents();
    // Several checks in one pass queue one prompt.
    w.clipboard_part().clipboard_area().set_estimated_bytes(CLIPBOARD_WARNING_BYTES);
    // A figure exactly at the limit already counts. True means that this call queued a prompt; the
    // next two return false because one is pending. Had the rebuild from the addition still been
    // waiting, it would have replaced the figure with the small total of the two rows.
    QVERIFY(w.clipboard_part().clipboard_area().maybe_warn_capacity());
    QVERIFY(!w.clipboard_part().clipboard_area().maybe_warn_capacity());
    QVERIFY(!w.clipboard_part().clipboard_area().maybe_warn_capacity());
    script_->expect("VeldranDecisionPrompt", "Large VELDRAN Clipboard",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &) {
                            // Shown before the prompt opened: a check while it is open queues nothing.
                            QVERIFY(w.clipboard_part().clipboard_area().capacity_warning_shown());
                            QVERIFY(!w.clipboard_part().clipboard_area().maybe_warn_capacity());
                        },
                        PromptScript::click("Keep for Now")));
    QCoreApplication::processEvents();
    // A second pass gives a prompt queued while the first was open the chance to appear. The count
    // of 1 shows that there was none.
    QCoreApplication::processEvents();
    QCOMPARE(script_->answered(), 1);

    // A clipboard that shrinks before the timer fires gets no prompt, and is armed again.
    w.clipboard_part().clipboard_area().set_estimated_bytes(0);
    // A check below the limits returns false and also ends the period by clearing the shown flag,
    // which is what allows the next check to queue a prompt again.
    QVERIFY(!w.clipboard_part().clipboard_area().maybe_warn_capacity());
    QVERIFY(!w.clipboard_part().clipboard_area().capacity_warning_shown());
    w.clipboard_part().clipboard_area().set_estimated_bytes(CLIPBOARD_WARNING_BYTES + 1);
    QVERIFY(w.clipboard_part().clipboard_area().maybe_warn_capacity());
    // The figure drops after the prompt was queued and before the event loop runs, so the limits
    // have to be tested again when the timer fires. No expectation is registered, and a prompt at
    // this point would fail in cleanup().
    w.clipboard_part().clipboard_area().set_estimated_bytes(10);
    QCoreApplication::processEvents();
    QCOMPARE(script_->answered(), 1);
    QVERIFY(!w.clipboard_part().clipboard_area().capacity_warning_pending());
    QVERIFY(!w.clipboard_part().clipboard_area().capacity_warning_shown());
    QVERIFY(!w.clipboard_part().clipboard_area().capacity_exceeded());
    // A negative estimate is below the limits too.
    w.clipboard_part().clipboard_area().set_estimated_bytes(-1);
    QVERIFY(!w.clipboard_part().clipboard_area().capacity_exceeded());
}

void TestClipboardCard::update_clipboard_without_appearance()
{
    Main &w = *window_;
    add_rows(0, 2);
    w.apply_model_appearance(clipboard(), 2);
    // The window's own colour, kept for the last comparison, where the model has to have taken it
    // back.
    const QVariant colour = clipboard()->index(0, 0).data(Qt::ForegroundRole);
    QVERIFY(colour.isValid());
    // Green and blue are markers: if the first cell is still green after the update, the call left
    // the colours alone.
    clipboard()->set_appearance(QColor(Qt::green), QColor(Qt::blue));
    QCoreApplication::processEvents();
    // Created after the colours were set and the events handled, so it counts only the header
    // signals of the update that follows, and there must be exactly one.
    QSignalSpy headers(clipboard(), &QAbstractItemModel::headerDataChanged);
    w.clipboard_part().clipboard_area().set_estimated_bytes(CLIPBOARD_WARNING_BYTES);
    w.update_clipboard(clipboard(), false);
    QCOMPARE(clipboard()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
    QCOMPARE(headers.count(), 1);
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->text(), QStringLiteral("2 tokens"));
    // The update runs the capacity check itself; nothing else in this test asks for the warning.
    QVERIFY(w.clipboard_part().clipboard_area().capacity_warning_pending());
    script_->expect("VeldranDecisionPrompt", "Large VELDRAN Clipboard", PromptScript::click("Keep for Now"));
    QTRY_COMPARE(script_->answered(), 1);
    // With the appearance, the model takes the window's colours again.
    w.update_clipboard(clipboard(), true);
    QCOMPARE(clipboard()->index(0, 0).data(Qt::ForegroundRole), colour);
}

void TestClipboardCard::export_and_clear_buttons()
{
    veldran::test::StandInWindow &w = *window_;
    // 1,500 rows are more than one page, so an export of just the shown page or the selected row
    // would give a shorter file. The expected 1,501 line breaks are the heading and all rows.
    add_rows(0, 1500);
    QTemporaryDir folder;
    const QString destination = folder.filePath(QStringLiteral("all.csv"));
    w.save_file_chooser = [&](QWidget *, const QString &, const QString &, const QString &) { return destination; };
    // Export takes every row, also with rows selected on the shown page.
    w.table_results_to_export->selectRow(2);
    w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->click();
    QFile file(destination);
    // Keeps the event loop running until the file is there, since the click may return before the
    // export has written it.
    QTRY_VERIFY(file.exists());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), 1501);

    // Clear always asks first.
    script_->expect("VeldranDecisionPrompt", "Clear VELDRAN Clipboard", PromptScript::click("No"));
    w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->click();
    // Compared straight after the click, with no wait in between: the prompt is answered and acted
    // on before click() returns.
    QCOMPARE(clipboard()->total_row_count(), 1500);
    script_->expect("VeldranDecisionPrompt", "Clear VELDRAN Clipboard", PromptScript::click("Yes"));
    w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->click();
    QCOMPARE(clipboard()->total_row_count(), 0);
    // The same line as for a clipboard that never held rows, so clearing from two pages also has
    // to empty the page label and swap the pager for the footer.
    QCOMPARE(card_state(), QStringLiteral("0 tokens | footer |  | off/off | Export off | clear off"));
    QVERIFY(!w.clipboard_part().clipboard_area().card().clipboard_empty_label->isHidden());
}

void TestClipboardCard::theme_passes_colour_the_card_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("light") << true;
    QTest::newRow("dark") << false;
}

void TestClipboardCard::theme_passes_colour_the_card()
{
    QFETCH(bool, light);
    Main &w = *window_;
    // Two pages of rows, so that the pager is in use while it is coloured.
    add_rows(0, 1500);
    w.apply_appearance(light ? QStringLiteral("light") : QStringLiteral("dark"), false, true);
    w.appearance_shared().refresh_calm_shell_theme();

    // The expected colours are worked out from the window's current style, accent and surfaces
    // with the shared theme functions. The test thus checks that the card receives what those
    // functions give, and a change to a colour in them does not break it.
    WorkspaceThemeInputs inputs;
    inputs.light = light;
    inputs.style = visual_style_of(w.visual_style());
    inputs.accent = w.accent_colors().base;
    inputs.accent_roles = w.accent_colors();
    inputs.surface_roles = w.appearance_surface_roles(light);
    inputs.aurora_header_gradient = veldran::shell::aurora_header_gradient_css(light);
    const WorkspaceThemeColours colours = workspace_theme_colours(inputs);
    const bool aurora = inputs.style == VisualStyle::aurora;

    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_results_card->background(),
             QColor(colours.card));
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_results_card->border(),
             colours.sidebar_glass_border_colour);
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_results_card->foreground_outline_enabled());
    const QString action_style = result_action_button_qss(colours, aurora, light);
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->styleSheet(), action_style);
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->styleSheet(), action_style);
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_results_actions->styleSheet(),
             top_bar_qss(colours, QStringLiteral("calmResultsActions"), 12, true));
    // The pager takes its sheet from the concordance page's theme, which has an input type of its
    // own. It is filled from the values above, so both expectations describe the same appearance.
    PageThemeInputs page_inputs;
    page_inputs.light = light;
    page_inputs.style = inputs.style;
    page_inputs.accent = inputs.accent;
    page_inputs.accent_roles = inputs.accent_roles;
    page_inputs.surface_roles = inputs.surface_roles;
    page_inputs.aurora_header_gradient = inputs.aurora_header_gradient;
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_pager->styleSheet(),
             concordance_page_theme(page_inputs).page_qss);
    QVERIFY(w.clipboard_part().clipboard_area().card().calm_clipboard_pager->testAttribute(Qt::WA_StyledBackground));
    // The delegate paints by itself and gets nothing from a style sheet, so a pass has to hand it
    // the accent separately.
    QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_primary_delegate->accent(),
             w.accent_colors().base);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// it because a class with Q_OBJECT that is declared in a source file needs its generated code in
// the same unit.
QTEST_MAIN(TestClipboardCard)
#include "test_clipboard_card.moc"
