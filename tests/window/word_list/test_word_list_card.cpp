// The Word List page's header controls and its results card in the real window: the
// filter field's reset button, the compact buttons and the scope card in both modes, the
// card's mirrored rule buttons, its forwarding and comparison key, the sidebar resets, and
// the word list's saved state read from and written to the live controls.

#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "analysis/corpus/corpus_table.h"
#include "resources/veldran_resources.h"
#include "support/private_folders.h"
#include "support/prompts/prompt_script.h"
#include "widgets/calm_word_list_header.h"
#include "widgets/scope_line_edit.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/word_list_overview_card.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <utility>

using veldran::ordered_json;

// Builds a fresh Main window for each test run, drives its live controls with synthetic events or
// direct calls, and compares what the controls then show. QtTest runs the private slots in the
// order they are declared, and a slot whose name has a twin ending in _data runs once per row of
// that twin's table. The window takes its prompt answers from a PromptScript, so a test that
// expects a prompt must register it before the action that opens it. The settings folders are
// redirected once, before any window exists, and the temporary folder behind them is shared by the
// whole run.
class TestWordListCard : public QObject {
    Q_OBJECT

private slots:
    // QtTest knows these three names: the first runs once before everything, while init and
    // cleanup surround each test function and, for a test with a table, each single row. A row
    // therefore never sees the tabs, selections or sort state left behind by the row before it.
    void initTestCase();
    void init();
    void cleanup();

    void filter_field_reset_button();
    void header_controls_as_built();
    void overview_card_as_built();
    void compact_buttons_and_scope_card_follow_the_mode_data();
    void compact_buttons_and_scope_card_follow_the_mode();
    void scope_card_lines_data();
    void scope_card_lines();
    void rule_buttons_mirror_their_boxes();
    void card_forwards_and_measures();
    void comparison_key_texts_data();
    void comparison_key_texts();
    void adopted_controls_leave_the_dark_register();
    void sidebar_resets_data();
    void sidebar_resets();
    void saved_state_uses_the_live_controls();
    void scope_modes_guide_the_sidebar_data();
    void scope_modes_guide_the_sidebar();
    void selection_prompt_empties_the_list();

private:
    void fill_sidebar();

    // Declared first, so it is destroyed last: the folder is deleted from disk only after any
    // window still held by window_ has gone.
    QTemporaryDir home_;
    // Owned here and replaced by init. Tests take a plain reference to it, which is valid until
    // cleanup resets the pointer.
    std::unique_ptr<Main> window_;
    // Renewed together with the window, so expectations and failures belong to one test run only.
    std::unique_ptr<PromptScript> script_;
};

void TestWordListCard::initTestCase()
{
    QVERIFY(home_.isValid());
    // Has to come before the first Main is constructed in init, so that every window of this run
    // starts with the private folders in place. A failed check above leaves the function at once,
    // and QtTest then skips all the tests.
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

void TestWordListCard::init()
{
    window_ = std::make_unique<Main>();
    script_ = std::make_unique<PromptScript>();
    // Installed before the test body runs, so a prompt opened by a test meets the script instead
    // of waiting for a person.
    window_->services_part().set_prompt_answerer(script_->answerer());
}

void TestWordListCard::cleanup()
{
    // Read after the test body has finished, so it gathers all failures the script noted along the
    // way and joins them into one message. The window is released while the script still exists,
    // because the window holds an answerer obtained from it.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    window_.reset();
}

// Gives all four scope lists the same known content: two rows, both selected, with the second one
// current. sidebar_resets relies on exactly two selected items per list before it starts.
void TestWordListCard::fill_sidebar()
{
    // Selected without the window's own reactions, which keep one scope list selected.
    for (QListWidget *list :
         QList<QListWidget *>{window_->listview_files_conc, window_->listview_files_conc_merged,
                              window_->listview_speaker_code, window_->listview_speaker_code_merged}) {
        const QSignalBlocker quiet(list);
        list->clear();
        // Multi-selection lets both rows be selected at once; in single-selection mode, selecting
        // the second row would drop the first.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        for (const QString &text : {QStringLiteral("one"), QStringLiteral("two")}) {
            new QListWidgetItem(text, list);
        }
        // NoUpdate moves the current row without touching the selection, so the loop below alone
        // decides what is selected.
        list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        for (int row = 0; row < list->count(); ++row) {
            list->item(row)->setSelected(true);
        }
    }
}

// Follows the reset button through typing, deleting, a programmatic change and a click. The checks
// use isHidden, which reads the button's own hidden flag, and not isVisible, which would also be
// false whenever a parent such as another tab page is not on show.
void TestWordListCard::filter_field_reset_button()
{
    ScopeLineEdit *field = window_->controls().word_list_filter_edit;
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The field's page must be in front before focus and key events are sent, since a widget on a
    // hidden tab page cannot take the focus.
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_6);
    QVERIFY(field->reset_button->isHidden());
    QCOMPARE(field->reset_button->toolTip(), QStringLiteral("Clear filter"));
    field->setFocus();
    // One letter makes the text non-empty and Backspace makes it empty again, so the button has to
    // appear and disappear on the two edges of the same condition.
    QTest::keyClick(field, Qt::Key_A);
    QVERIFY(!field->reset_button->isHidden());
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(field->reset_button->isHidden());
    // Text set by the program, as a restored project does, counts the same.
    field->setText(QStringLiteral("abbey"));
    QVERIFY(!field->reset_button->isHidden());
    QTest::mouseClick(field->reset_button, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
    QVERIFY(field->reset_button->isHidden());
}

// Pins sizes, captions and starting values of the header controls. The window is never shown here,
// so visibility is again read through isHidden, which works without a window on screen.
void TestWordListCard::header_controls_as_built()
{
    Main &w = *window_;
    QCOMPARE(w.word_list_shared().word_list_page().word_list_filter_group->size(), QSize(270, 96));
    QCOMPARE(w.word_list_shared().word_list_page().word_list_middle_column->size(), QSize(270, 188));
    QCOMPARE(w.controls().word_list_filter_edit->placeholderText(), QString::fromUtf8("Filter results…"));
    // The shared controls hold this field under a more general type. The cast gives null if it is
    // anything but a spin box, and the check after it stops the test before the pointer is used.
    auto *minimum = qobject_cast<QSpinBox *>(w.controls().word_list_min_frequency.data());
    QVERIFY(minimum != nullptr);
    QCOMPARE(minimum->minimum(), 1);
    QCOMPARE(minimum->maximum(), 999999);
    // QSpinBox::text includes the prefix, so this compares prefix and value together: the spacing
    // in the caption counts, and the starting value is 1.
    QCOMPARE(minimum->text(), QStringLiteral("Minimum:  1"));
    QCOMPARE(w.word_list_shared().word_list_page().word_list_unit_combo->count(), 4);
    QCOMPARE(w.word_list_shared().word_list_page().word_list_unit_combo->currentIndex(), 0);
    // The number stored with an entry is not its index: index 0 carries 1 and index 3 carries 4.
    // Code that reads the unit has to take the item data, or it would be off by one.
    QCOMPARE(w.word_list_shared().word_list_page().word_list_unit_combo->currentData().toInt(), 1);
    QCOMPARE(w.word_list_shared().word_list_page().word_list_unit_combo->itemData(3).toInt(), 4);
    QStringList visible_rules;
    // Walks the whole menu but records only visible actions, each with a plus when checked and a
    // minus when not. One visible, unchecked action therefore gives the single text "Join at
    // apostrophes-", and an extra visible rule or a changed default would alter the list.
    for (QAction *action : w.word_list_shared().word_list_page().word_list_token_rules_button->menu()->actions()) {
        if (action->isVisible()) {
            visible_rules << action->text() + (action->isChecked() ? "+" : "-");
        }
    }
    QCOMPARE(visible_rules, QStringList{"Join at apostrophes-"});
    QVERIFY(w.word_list_shared().word_list_page().word_list_token_rules_button->objectName().isEmpty());
    QVERIFY(w.controls().action_word_list_apostrophes->objectName().isEmpty());
    QVERIFY(w.controls().check_keep_apostrophes_word_list->objectName().isEmpty());
    QCOMPARE(w.word_list_shared().word_list_page().word_list_sort_group->title(), QStringLiteral("Sort by"));
    QCOMPARE(w.word_list_shared().word_list_page().word_list_sort_group->size(), QSize(270, 84));
    QVERIFY(w.word_list_shared().word_list_page().word_list_sort_group->isHidden());
    QCOMPARE(w.word_list_shared().word_list_page().btn_word_list_sort_order->size(), QSize(86, 24));
    // The caption names the order a click would bring, not the one in force: words start in
    // ascending order, and the button offers Z–A. saved_state_uses_the_live_controls shows the
    // same rule for frequencies.
    QCOMPARE(w.word_list_shared().word_list_page().btn_word_list_sort_order->text(), QString::fromUtf8("Z–A"));
    QCOMPARE(w.word_list_shared().word_list_page().btn_word_list_sort_order->parentWidget()->objectName(),
             QStringLiteral("word_list_sort_controls"));
    QCOMPARE(w.controls().btn_word_list_apostrophe_action->size(), QSize(132, 24));
    QCOMPARE(w.controls().btn_word_list_apostrophe_action->text(), QStringLiteral("One word"));
    QCOMPARE(w.word_list_shared().word_list_page().word_list_apostrophe_label->text(), QStringLiteral("Apostrophes:"));
    QVERIFY(w.word_list_shared().word_list_page().word_list_apostrophe_label->isHidden());
    QCOMPARE(w.controls().calm_generate_word_list_button->objectName(), QStringLiteral("calmGenerateWordList"));
    // The new header keeps the indicator of the one it replaced and never sorts by itself.
    auto *header = qobject_cast<CalmWordListHeader *>(w.tableWidget_word_list->horizontalHeader());
    QVERIFY(header != nullptr);
    QCOMPARE(w.controls().calm_word_list_header.data(), header);
    QVERIFY(header->isSortIndicatorShown());
    // With sorting enabled, QTableView would ask the model to sort on a header click. Here the
    // indicator is shown although that mechanism is off.
    QVERIFY(!w.tableWidget_word_list->isSortingEnabled());
    // The card's parts the theme and the layout reach are kept, not looked up again.
    QVERIFY(w.word_list_shared().word_list_page().calm_word_list_primary_delegate != nullptr);
    // QCOMPARE needs the same type on both sides, so the stored delegate is cast up to the base
    // type that itemDelegateForColumn returns.
    QCOMPARE(w.tableWidget_word_list->itemDelegateForColumn(0),
             static_cast<QAbstractItemDelegate *>(
                 w.word_list_shared().word_list_page().calm_word_list_primary_delegate.data()));
    const std::pair<QObject *, QString> kept[] = {
        {w.word_list_shared().word_list_page().calm_word_list_primary_actions,
         QStringLiteral("calmWordListPrimaryActions")},
        {w.word_list_shared().word_list_page().calm_word_list_handling_label,
         QStringLiteral("calmWordListHandlingLabel")},
        {w.word_list_shared().word_list_page().calm_word_rule_divider, QStringLiteral("calmWordRuleDivider")},
        {w.word_list_shared().word_list_page().calm_word_list_versus, QStringLiteral("calmComparisonVersus")},
    };
    // The pointer is checked before its name is read, and the expected name serves as the failure
    // message, which tells which of the four entries was empty.
    for (const auto &[widget, name] : kept) {
        QVERIFY2(widget != nullptr, qPrintable(name));
        QCOMPARE(widget->objectName(), name);
    }
    QCOMPARE(w.word_list_shared().word_list_page().calm_word_list_handling_label->text(),
             QStringLiteral("Word handling"));
    QCOMPARE(w.word_list_shared().word_list_page().calm_word_list_versus->text(), QStringLiteral("versus"));
}

// Checks the card before anything has been generated: which page is in front, how many parts each
// page has and what stands in for missing values. The last steps then switch pages to see the
// dividers follow.
void TestWordListCard::overview_card_as_built()
{
    Main &w = *window_;
    auto *card =
        qobject_cast<WordListOverviewCard *>(w.word_list_shared().word_list_page().word_list_summary_group.data());
    QVERIFY(card != nullptr);
    QCOMPARE(card->objectName(), QStringLiteral("wordListOverview"));
    // 200 px, and taller only where a narrow window wraps the comparison's captions.
    QCOMPARE(card->minimumHeight(), 200);
    // A preferred policy lets the layout give the card more than its minimum height; a fixed one
    // would keep it from growing when the captions wrap.
    QCOMPARE(card->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QVERIFY(card->shows_single_dividers());
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_title->objectName(),
             QStringLiteral("wordListOverviewTitle"));
    QCOMPARE(w.label_file_name->parentWidget()->objectName(), QStringLiteral("wordListOverviewHeader"));
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_stack->count(), 2);
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_stack->currentWidget(),
             w.word_list_shared().word_list_page().word_list_overview_single);

    // The single page: four headings in capitals, twelve placeholders, two tooltips.
    QStringList headings;
    for (QLabel *heading : w.word_list_shared().word_list_page().word_list_overview_single->findChildren<QLabel *>(
             QStringLiteral("wordListOverviewGroupTitle"))) {
        headings << heading->text();
    }
    QCOMPARE(headings, (QStringList{"CORPUS", "VOCABULARY", "RELATIVE TO CORPUS", "WITHIN SELECTION"}));
    // Eight plain values here and the four share rows below make up the twelve placeholders. A new
    // figure on the card changes one of the two counts.
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_values.keys().size(), 8);
    for (QLabel *value : std::as_const(w.word_list_shared().word_list_page().word_list_overview_values)) {
        QCOMPARE(value->text(), QString::fromUtf8("—"));
    }
    QStringList tipped;
    // Goes through every label of the page, so a tooltip added to any other label would show up in
    // the list. Sorting the captions afterwards makes the comparison independent of the order in
    // which the labels were created.
    for (QLabel *caption : w.word_list_shared().word_list_page().word_list_overview_single->findChildren<QLabel *>()) {
        if (!caption->toolTip().isEmpty()) {
            tipped << caption->text();
        }
    }
    tipped.sort();
    QCOMPARE(tipped, (QStringList{"Share of all unique words", "Share of all words"}));
    for (const char *key :
         {"corpus_share_overview", "vocabulary_coverage_overview", "hapax_overview", "diversity_overview"}) {
        const auto &row = w.word_list_shared().word_list_page().word_list_share_rows.at(key);
        // With a maximum of 1000, one step of the bar is a tenth of a percent of its full length.
        // An empty bar is told apart from a real zero by the dash in the value label, since the
        // bar stands at 0 in both cases.
        QCOMPARE(row.bar->maximum(), 1000);
        QCOMPARE(row.bar->value(), 0);
        QCOMPARE(row.value->text(), QString::fromUtf8("—"));
        QCOMPARE(row.bar->objectName(), QStringLiteral("wordListOverviewProgress"));
    }
    // Every ruled row has its own rule below it, the last of a group too.
    QCOMPARE(w.word_list_shared()
                 .word_list_page()
                 .word_list_overview_single->findChildren<QFrame *>(QStringLiteral("wordListOverviewRuledRow"))
                 .size(),
             5);
    QCOMPARE(w.word_list_shared()
                 .word_list_page()
                 .word_list_overview_single->findChildren<QFrame *>(QStringLiteral("wordListOverviewRowDivider"))
                 .size(),
             5);

    // The comparison page: placeholders until the first comparison.
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_comparison_labels.size(), 2);
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_comparison_labels.at(1)->text(),
             QString::fromUtf8("●  B"));
    QVERIFY(w.word_list_shared().word_list_page().word_list_overview_comparison_labels.at(0)->toolTip().isEmpty());
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_comparison_note->text(),
             QString::fromUtf8("— in A"));
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_comparison_length_delta->text(),
             QString::fromUtf8("— in A"));
    for (const char *scope : {"a", "b"}) {
        // Each scope has six entries, and the footer is one of them: it exists from the start but
        // stays hidden, so code may look it up before any comparison has run.
        QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_comparison_stats.at(scope).size(),
                 std::size_t{6});
        QVERIFY(w.word_list_shared()
                    .word_list_page()
                    .word_list_overview_comparison_stats.at(scope)
                    .at("footer")
                    ->isHidden());
    }
    QStringList distribution;
    // Each share has two cells, one for either scope. The keys are collected in the container's
    // own order, which is alphabetical here, and they lack the "_overview" ending that the single
    // page's rows use.
    for (const auto &[key, cells] : w.word_list_shared().word_list_page().word_list_overview_comparison_distribution) {
        QCOMPARE(cells.size(), 2);
        distribution << key;
    }
    QCOMPARE(distribution, (QStringList{"corpus_share", "diversity", "hapax", "vocabulary_coverage"}));

    // The card's dividers follow the page on show.
    w.word_list_shared().word_list_page().word_list_overview_stack->setCurrentWidget(
        w.word_list_shared().word_list_page().word_list_overview_comparison);
    QVERIFY(!card->shows_single_dividers());
    // Called while the comparison page is in front, so the dividers returning to the single layout
    // show that the reset also takes the card out of its comparison state.
    w.word_list_part().reset_word_list_statistics();
    QVERIFY(card->shows_single_dividers());
}

// One row per mode. The colours are written in capitals as they stand in the style sheets; the
// test lowers them where it compares with QColor::name, which returns lower-case digits.
void TestWordListCard::compact_buttons_and_scope_card_follow_the_mode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("button_background");
    QTest::addColumn<QString>("button_hover");
    QTest::addColumn<QString>("card_background");
    QTest::addColumn<QString>("card_text");
    QTest::newRow("light") << "light"
                           << "#E5E9EF"
                           << "#D9DEE6"
                           << "#FFFFFF"
                           << "#202124";
    QTest::newRow("dark") << "dark"
                          << "#272C36"
                          << "#343B48"
                          << "#26323D"
                          << "#F7F7F8";
}

void TestWordListCard::compact_buttons_and_scope_card_follow_the_mode()
{
    QFETCH(QString, mode);
    QFETCH(QString, button_background);
    QFETCH(QString, button_hover);
    QFETCH(QString, card_background);
    QFETCH(QString, card_text);
    Main &w = *window_;
    // The mode is switched live, on the window the user sees.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Going to the opposite mode first makes the second call a real change whatever mode the
    // window started in: the light row runs dark, then light. Without it, a window already in the
    // tested mode could pass without having been restyled.
    const QString other = mode == "light" ? "dark" : "light";
    w.apply_appearance(other, false, true);
    w.apply_appearance(mode, false, true);
    for (QPushButton *button : {w.word_list_shared().word_list_page().btn_word_list_sort_order,
                                w.controls().btn_word_list_apostrophe_action}) {
        const QString sheet = button->styleSheet();
        // The sheet is searched as text, so the selector, the spacing and the position of the
        // background as first property all matter. Reordering the properties in the sheet breaks
        // this check even if the colours stay right.
        QVERIFY2(sheet.contains("QPushButton { background-color: " + button_background), qPrintable(sheet));
        QVERIFY2(sheet.contains("QPushButton:hover { background-color: " + button_hover), qPrintable(sheet));
    }
    // A new style sheet can change a button's padding and with it its size, so the built sizes and
    // the caption are checked again after the two switches.
    QCOMPARE(w.word_list_shared().word_list_page().btn_word_list_sort_order->size(), QSize(86, 24));
    QCOMPARE(w.controls().btn_word_list_apostrophe_action->size(), QSize(132, 24));
    QCOMPARE(w.word_list_shared().word_list_page().btn_word_list_sort_order->text(), QString::fromUtf8("Z–A"));
    const QString card = w.word_list_shared().word_list_page().word_list_scope_hover->styleSheet();
    QVERIFY2(card.contains("QFrame#wordListScopeHover { background-color: " + card_background), qPrintable(card));
    QVERIFY2(card.contains("QLabel#wordListScopeHoverText { background: transparent; color: " + card_text),
             qPrintable(card));
    // And the card, shown over the scope label, is painted in those colours: its window is
    // translucent, so no background is painted for it but its own.
    w.set_word_list_scope_summary(QStringLiteral("Comparison"), QStringLiteral("A: one.txt\nB: two.txt"));
    // The tooltip event is built by hand and sent directly, which runs the handler before
    // sendEvent returns. There is no hover delay to wait for, and the card can be checked on the
    // next line. The event carries the same point twice, in label and in screen coordinates.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), w.label_file_name->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w.label_file_name, &tip);
    QWidget *hover = w.word_list_shared().word_list_page().word_list_scope_hover;
    QVERIFY(hover->isVisible());
    const QImage shown = hover->grab().toImage();
    // Two samples close to the edges, one three pixels above the bottom at mid-width and one four
    // pixels in from the left at mid-height. Full alpha there shows that the background really
    // reaches the edges and does not let the desktop through.
    for (const QPoint &inside : {QPoint(shown.width() / 2, shown.height() - 3), QPoint(4, shown.height() / 2)}) {
        const QColor colour = shown.pixelColor(inside);
        QCOMPARE(colour.alpha(), 255);
        QCOMPARE(colour.name(), card_background.toLower());
    }
    QCOMPARE(
        w.word_list_shared().word_list_page().word_list_scope_hover_text->palette().color(QPalette::WindowText).name(),
        card_text.toLower());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.label_file_name, &leave);
    // Restyling must not bring up controls that were hidden when built: the sort group and the
    // apostrophe button are still hidden after both switches.
    QVERIFY(w.word_list_shared().word_list_page().word_list_sort_group->isHidden());
    QVERIFY(w.controls().btn_word_list_apostrophe_action->isHidden());
}

// Each row pairs the details text with the exact rich text expected. Line breaks become br tags
// after a bold heading: "A\nB\n" gives two rows because the last break is dropped, while "A\n\nB"
// keeps its empty row as two br tags in succession. Typed markup is escaped, quotes included,
// since the label would otherwise interpret it.
void TestWordListCard::scope_card_lines_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two lines") << "A: one.txt\nB: two.txt"
                               << "<b>Scope:</b><br>A: one.txt<br>B: two.txt";
    QTest::newRow("final break adds no row") << "A\nB\n"
                                             << "<b>Scope:</b><br>A<br>B";
    QTest::newRow("blank row stays") << "A\n\nB"
                                     << "<b>Scope:</b><br>A<br><br>B";
    QTest::newRow("markup as typed") << "<b>x</b> & 'y'"
                                     << "<b>Scope:</b><br>&lt;b&gt;x&lt;/b&gt; &amp; &#x27;y&#x27;";
    // The card's label wraps within its width: a long line is not cut into pieces.
    QTest::newRow("long line whole") << QString(120, 'x') << "<b>Scope:</b><br>" + QString(120, 'x');
}

// Sends the same hover twice, once with details and once without, and checks that the card appears
// only in the first case.
void TestWordListCard::scope_card_lines()
{
    QFETCH(QString, details);
    QFETCH(QString, shown);
    Main &w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.tabWidget_Concordance->setCurrentWidget(w.tab_6);
    w.set_word_list_scope_summary(QStringLiteral("Comparison"), details);
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), w.label_file_name->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w.label_file_name, &tip);
    QVERIFY(w.word_list_shared().word_list_page().word_list_scope_hover->isVisible());
    QCOMPARE(w.word_list_shared().word_list_page().word_list_scope_hover_text->text(), shown);
    // The width is 300 in every row, for two short lines as for 120 letters without a space, so
    // the length of the text does not stretch the card.
    QCOMPARE(w.word_list_shared().word_list_page().word_list_scope_hover_text->width(), 300);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.label_file_name, &leave);
    QVERIFY(!w.word_list_shared().word_list_page().word_list_scope_hover->isVisible());
    // Without details nothing shows, and the label's own tooltip stays away.
    w.set_word_list_scope_summary(QStringLiteral("All"));
    QApplication::sendEvent(w.label_file_name, &tip);
    QVERIFY(!w.word_list_shared().word_list_page().word_list_scope_hover->isVisible());
}

// Checks the link between the card's buttons and the check boxes in both directions. The letter
// case pair is tried first from the button and then from the box, the apostrophe pair through the
// window's own setting.
void TestWordListCard::rule_buttons_mirror_their_boxes()
{
    Main &w = *window_;
    QPushButton *apostrophes = w.controls().calm_word_apostrophe_rule_button;
    QPushButton *letter_case = w.word_list_shared().word_list_page().calm_word_case_rule_button;
    QCOMPARE(apostrophes->accessibleName(), QStringLiteral("Join at apostrophes"));
    QCOMPARE(letter_case->accessibleName(), QStringLiteral("Count letter case separately"));
    QCOMPARE(letter_case->toolTip(), QStringLiteral("Count forms with different capitalization separately"));
    // Button to box.
    QTest::mouseClick(letter_case, Qt::LeftButton);
    QVERIFY(w.controls().check_word_list_case_sensitive->isChecked());
    // Box to button.
    w.controls().check_word_list_case_sensitive->setChecked(false);
    QVERIFY(!letter_case->isChecked());
    // The apostrophe rule set elsewhere reaches the button silently.
    QSignalSpy toggled(apostrophes, &QPushButton::toggled);
    w.update_apostrophe_setting(true, QStringLiteral("search"));
    QVERIFY(apostrophes->isChecked());
    QVERIFY(w.controls().check_keep_apostrophes_word_list->isChecked());
    w.update_apostrophe_setting(true, QStringLiteral("search"));
    QVERIFY(apostrophes->isChecked());
    QCOMPARE(toggled.count(), 0);
    // The button was switched on silently, so one click now switches it off, and the shared
    // setting has to follow. This shows that a quiet update does not cut the button off from later
    // clicks.
    QTest::mouseClick(apostrophes, Qt::LeftButton);
    QVERIFY(!w.shared_state.keep_apostrophe_forms);
}

// Clicks on the card's export and clear buttons must arrive as clicks on the window's own buttons,
// which do the work. The second half checks the look of the two buttons and the room kept for the
// status and time texts.
void TestWordListCard::card_forwards_and_measures()
{
    Main &w = *window_;
    // With no list yet, the export says so.
    script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"), PromptScript::close());
    QSignalSpy exported(w.btn_download_WL, &QPushButton::clicked);
    QSignalSpy cleared(w.btn_clear_results_WL, &QPushButton::clicked);
    // Both buttons are enabled by hand because a disabled button ignores mouse clicks and nothing
    // would be forwarded.
    w.word_list_shared().word_list_page().calm_word_list_export_button->setEnabled(true);
    w.word_list_shared().word_list_page().calm_word_list_clear_button->setEnabled(true);
    QTest::mouseClick(w.word_list_shared().word_list_page().calm_word_list_export_button, Qt::LeftButton);
    QTest::mouseClick(w.word_list_shared().word_list_page().calm_word_list_clear_button, Qt::LeftButton);
    // Exactly one click each: zero would mean a missing connection, two a connection made twice.
    QCOMPARE(exported.count(), 1);
    QCOMPARE(cleared.count(), 1);
    for (QPushButton *action : {w.word_list_shared().word_list_page().calm_word_list_export_button.data(),
                                w.word_list_shared().word_list_page().calm_word_list_clear_button.data()}) {
        QCOMPARE(action->objectName(), QStringLiteral("calmResultAction"));
        QCOMPARE(action->size(), QSize(68, 32));
    }
    QVERIFY(w.word_list_shared().word_list_page().calm_word_list_clear_button->property("destructive").toBool());
    // A property that was never set reads as an invalid QVariant and turns into false, so this
    // holds whether the export button has the property set to false or lacks it altogether.
    QVERIFY(!w.word_list_shared().word_list_page().calm_word_list_export_button->property("destructive").toBool());
    // Both labels keep room for their longest texts, in the font they are drawn in.
    const std::pair<QLabel *, QString> longest[] = {
        {w.word_list_shared().word_list_page().calm_word_list_status_label,
         QStringLiteral("Generating Word List\u2026 100%")},
        {w.word_list_shared().word_list_page().calm_word_list_time_label, QStringLiteral("Time: 999.99 seconds")}};
    for (const auto &[label, text] : longest) {
        // Applies the style and its sheet to a label that has not been shown yet. Measured before
        // that, the font metrics could belong to the default font and the width would be compared
        // with the wrong text size.
        label->ensurePolished();
        const int least = std::max(label->minimumWidth(), label->minimumSizeHint().width());
        QVERIFY2(least >= label->fontMetrics().horizontalAdvance(text), qPrintable(text));
    }
    QLabel *time = w.word_list_shared().word_list_page().calm_word_list_time_label;
    QCOMPARE(time->text(), QString::fromUtf8("Time: —"));
}

// The rows cover an empty label, which falls back to "Scope A", a label that fits, one that looks
// like markup, and one far too wide: 200 letters at 12 pixels cannot fit into 190 pixels. The
// tooltip holds the full text in all of them.
void TestWordListCard::comparison_key_texts_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("shortened");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("empty") << QString() << false << "Scope A";
    QTest::newRow("short") << "All text files" << false << "All text files";
    QTest::newRow("rich text kept as typed") << "<b>x</b>" << false << "<b>x</b>";
    QTest::newRow("too wide") << QString(200, 'w') << true << QString(200, 'w');
}

// Checks scope A's text under each label, then that the key and the compare button take turns:
// showing the key hides the button, and hiding the key brings it back with its caption.
void TestWordListCard::comparison_key_texts()
{
    QFETCH(QString, label);
    QFETCH(bool, shortened);
    QFETCH(QString, tooltip);
    Main &w = *window_;
    // A fixed font keeps the elision width independent of the machine's fonts.
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setPixelSize(12);
    // Set before the key is filled, because the text is shortened by the font the label has at
    // that moment.
    w.word_list_shared().word_list_page().calm_word_list_scope_a->setFont(fixed);
    w.word_list_part().show_word_list_comparison_key(label, QStringLiteral("B side"));
    QLabel *a = w.word_list_shared().word_list_page().calm_word_list_scope_a;
    // Plain text format is what keeps "<b>x</b>" on screen as typed; with automatic detection a
    // label would render it as a bold x.
    QCOMPARE(a->textFormat(), Qt::PlainText);
    QCOMPARE(a->toolTip(), tooltip);
    QVERIFY(a->text().startsWith(QString::fromUtf8("A · ")));
    // The prefix "A · " is four characters long, the middle dot counting as one, so what remains
    // is the label alone. For the short row that is "All text files", for the wide one a cut text
    // ending in an ellipsis.
    const QString rest = a->text().mid(4);
    QCOMPARE(rest.endsWith(QChar(0x2026)), shortened);
    QVERIFY(a->fontMetrics().horizontalAdvance(rest) <= 190);
    // Drawn whole within the label, padding included: cut at its edge, it would end mid-word.
    QVERIFY2(a->sizeHint().width() <= a->maximumWidth(), qPrintable(a->text()));
    if (!shortened) {
        QCOMPARE(rest, tooltip);
    }
    QCOMPARE(w.word_list_shared().word_list_page().calm_word_list_scope_b->text(), QString::fromUtf8("B · B side"));
    QVERIFY(!w.word_list_shared().word_list_page().calm_word_list_comparison_key->isHidden());
    QVERIFY(w.controls().btn_compare_word_lists->isHidden());
    w.word_list_part().hide_word_list_comparison_key();
    QVERIFY(w.word_list_shared().word_list_page().calm_word_list_comparison_key->isHidden());
    QVERIFY(!w.controls().btn_compare_word_lists->isHidden());
    QCOMPARE(qobject_cast<QPushButton *>(w.controls().btn_compare_word_lists.data())->text(),
             QString::fromUtf8("Compare scopes…"));
}

// Applies both modes in turn to the same window, so a sheet put on a control by the first pass
// would still be noticed in the second.
void TestWordListCard::adopted_controls_leave_the_dark_register()
{
    Main &w = *window_;
    // A pass in either mode gives the adopted controls no form sheet back: the workspace
    // theme styles them by their names.
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        w.apply_appearance(mode, false, true);
        // The element type is spelled out because the entries are pointers to different widget
        // classes, from which the compiler could not deduce one common list type.
        for (QWidget *adopted : std::initializer_list<QWidget *>{
                 w.word_list_shared().word_list_page().word_list_minimum_frequency_label,
                 w.controls().check_keep_apostrophes_word_list, w.controls().check_word_list_case_sensitive,
                 w.controls().btn_compare_word_lists.data(), w.tableWidget_word_list,
                 w.word_list_shared().word_list_page().word_list_summary_group.data(), w.label_file_name}) {
            QVERIFY2(adopted->styleSheet().isEmpty(), qPrintable(mode + QLatin1Char(' ') + adopted->objectName()));
        }
        // The filter field's clear button carries the field's own sheet for the mode, never
        // the form's dark one.
        ScopeLineEdit fresh;
        // A separate field, set to the same mode, serves as the reference. The comparison
        // therefore keeps working when the colours of the field's sheet change, as long as both
        // get them from the same place.
        fresh.set_appearance_mode(mode);
        QCOMPARE(w.controls().word_list_filter_edit->reset_button->styleSheet(), fresh.reset_button->styleSheet());
        QVERIFY(w.word_list_shared().word_list_page().calm_word_list_comparison_key->objectName() ==
                QStringLiteral("calmComparisonKey"));
        QVERIFY(w.word_list_shared().word_list_page().word_list_empty_label->objectName() ==
                QStringLiteral("calmWordListEmptyLabel"));
    }
}

// The tab column matters for the plain operation: on tab 0 it clears the speakers, on tab 1 the
// files, on tab 2 nothing. The four named operations each clear the one list they stand for.
void TestWordListCard::sidebar_resets_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("cleared");
    QTest::newRow("texts tab drops speakers") << "SET_SELECTED_TO_FALSE" << 0 << QStringList{"speakers"};
    QTest::newRow("speakers tab drops files") << "SET_SELECTED_TO_FALSE" << 1 << QStringList{"files"};
    QTest::newRow("words tab drops nothing") << "SET_SELECTED_TO_FALSE" << 2 << QStringList{};
    QTest::newRow("files") << "SET_SELECTED_TO_FALSE_TextFiles" << 1 << QStringList{"files"};
    QTest::newRow("text groups") << "SET_SELECTED_TO_FALSE_Merged" << 0 << QStringList{"text_groups"};
    QTest::newRow("speakers") << "SET_SELECTED_TO_FALSE_Spks" << 0 << QStringList{"speakers"};
    QTest::newRow("speaker groups") << "SET_SELECTED_TO_FALSE_Spks_Merged" << 0 << QStringList{"speaker_groups"};
}

void TestWordListCard::sidebar_resets()
{
    QFETCH(QString, operation);
    QFETCH(int, tab);
    QFETCH(QStringList, cleared);
    Main &w = *window_;
    fill_sidebar();
    w.tabWidget->setCurrentIndex(tab);
    const std::vector<std::pair<QString, QListWidget *>> lists{{"files", w.listview_files_conc},
                                                               {"text_groups", w.listview_files_conc_merged},
                                                               {"speakers", w.listview_speaker_code},
                                                               {"speaker_groups", w.listview_speaker_code_merged}};
    // The row's operation name picks the method to call. Looking it up with at() makes a misspelt
    // name throw instead of silently doing nothing.
    const std::map<QString, std::function<void()>> operations{
        {"SET_SELECTED_TO_FALSE", [&w] { w.word_list_part().SET_SELECTED_TO_FALSE(); }},
        {"SET_SELECTED_TO_FALSE_TextFiles", [&w] { w.word_list_part().SET_SELECTED_TO_FALSE_TextFiles(); }},
        {"SET_SELECTED_TO_FALSE_Merged", [&w] { w.word_list_part().SET_SELECTED_TO_FALSE_Merged(); }},
        {"SET_SELECTED_TO_FALSE_Spks", [&w] { w.word_list_part().SET_SELECTED_TO_FALSE_Spks(); }},
        {"SET_SELECTED_TO_FALSE_Spks_Merged", [&w] { w.word_list_part().SET_SELECTED_TO_FALSE_Spks_Merged(); }}};
    // Confirms the starting point. If filling had selected nothing, the checks for an empty
    // selection below would pass without the reset having done anything.
    for (const auto &[key, list] : lists) {
        QCOMPARE(list->selectedItems().size(), 2);
    }
    operations.at(operation)();
    for (const auto &[key, list] : lists) {
        if (cleared.contains(key)) {
            QCOMPARE(list->selectedItems().size(), 0);
            // The items stay.
            QCOMPARE(list->count(), 2);
        }
    }
    // A second call finds nothing selected and signals nothing.
    for (const auto &[key, list] : lists) {
        if (cleared.contains(key)) {
            // Created after the first call, so it counts only what the second one sends. A
            // needless selection signal would make listeners react to a change that did not
            // happen.
            QSignalSpy changed(list, &QListWidget::itemSelectionChanged);
            operations.at(operation)();
            QCOMPARE(changed.count(), 0);
        }
    }
}

// First reads the saved state straight from the collected JSON, then takes the same values through
// a project file into a second window. The settings are picked to differ from the defaults, so a
// value that was not restored would show.
void TestWordListCard::saved_state_uses_the_live_controls()
{
    Main &w = *window_;
    w.radio_search_merged->setChecked(true);
    w.radio_sort_frequency->setChecked(true);
    w.word_list_shared().word_list_page().btn_word_list_sort_order->click();  // frequency now ascending
    // The table's sort column and order are set directly, independent of the frequency direction
    // flipped by the click above: the list is ascending by frequency while the stored table order
    // is descending, so the two cannot be mixed up unnoticed.
    w.word_list_shared()._word_list_sort_column = 1;
    w.word_list_shared()._word_list_sort_order = Qt::DescendingOrder;
    ordered_json state = w.project_part().collect_project_state();
    QCOMPARE(state["word_list_scope_mode"], ordered_json("text_group"));
    QCOMPARE(state["word_list_frequency_descending"], ordered_json(false));
    QCOMPARE(state["word_list_alpha_ascending"], ordered_json(true));
    QCOMPARE(state["word_list_sort_column"], ordered_json(1));
    // Qt::DescendingOrder has the value 1, and the state stores the order as that number. That it
    // equals the sort column on the line before is a coincidence of the chosen values.
    QCOMPARE(state["word_list_sort_order"], ordered_json(1));

    // A saved project gives them back to another window's own controls.
    w.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        veldran::build_corpus_rows(QStringLiteral("a.txt"), {QStringLiteral("[ANN] the abbey")}));
    w.listview_files_conc->addItem(QStringLiteral("a.txt"));
    w.shared_state.veldran_file_name = home_.filePath(QStringLiteral("Sorted.veldran"));
    QVERIFY(w.save(false, true));
    Main other;
    // init gives the answerer only to window_, so the second window needs it as well, or its
    // prompt would not reach the script.
    other.services_part().set_prompt_answerer(script_->answerer());
    // The first window still has the project open, so loading it again brings up this question.
    // The expectation has to be in place before load_state, which returns only after the question
    // has been answered.
    script_->expect("VeldranDecisionPrompt", "Project Open in Another Window", PromptScript::click("Open Anyway"));
    QVERIFY(other.load_state(w.shared_state.veldran_file_name));
    QVERIFY(other.radio_search_merged->isChecked());
    QCOMPARE(other.word_list_shared().word_list_scope_mode(), QStringLiteral("text_group"));
    QVERIFY(!other.word_list_shared()._word_list_frequency_descending);
    QVERIFY(other.word_list_shared()._word_list_alpha_ascending);
    QCOMPARE(other.word_list_shared()._word_list_sort_column, 1);
    QCOMPARE(other.word_list_shared()._word_list_sort_order, Qt::DescendingOrder);
    QVERIFY(other.radio_sort_frequency->isChecked());
    // Frequencies were restored as ascending, low to high, so the button offers the opposite,
    // High–Low.
    QCOMPARE(other.word_list_shared().word_list_page().btn_word_list_sort_order->text(), QString::fromUtf8("High–Low"));
}

// The test starts on tab 2, so an expected tab of 2 means that the sidebar stayed where it was. An
// empty list name stands for a mode without a target list, which covers both "all" and a mode that
// is not known.
void TestWordListCard::scope_modes_guide_the_sidebar_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("list");
    QTest::newRow("one text") << "text" << 0 << "files";
    QTest::newRow("text group") << "text_group" << 0 << "text_groups";
    QTest::newRow("one speaker") << "speaker" << 1 << "speakers";
    QTest::newRow("speaker group") << "speaker_group" << 1 << "speaker_groups";
    QTest::newRow("all stays") << "all" << 2 << "";
    QTest::newRow("unknown is all") << "elsewhere" << 2 << "";
}

void TestWordListCard::scope_modes_guide_the_sidebar()
{
    QFETCH(QString, mode);
    QFETCH(int, tab);
    QFETCH(QString, list);
    Main &w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Tab 2 belongs to none of the modes that have a target list, so each of those has to cause a
    // visible move: "text" goes from 2 to 0, "speaker" from 2 to 1.
    w.tabWidget->setCurrentIndex(2);
    const std::map<QString, QListWidget *> lists{{"files", w.listview_files_conc},
                                                 {"text_groups", w.listview_files_conc_merged},
                                                 {"speakers", w.listview_speaker_code},
                                                 {"speaker_groups", w.listview_speaker_code_merged}};
    QListWidget *target = w.word_list_scope_target(mode);
    // The empty name is handled before the lookup, because at() would throw for a key that is not
    // in the map.
    QCOMPARE(target, list.isEmpty() ? nullptr : lists.at(list));
    w.word_list_shared().set_word_list_scope_mode(mode);
    QCOMPARE(w.word_list_shared().word_list_scope_mode(), list.isEmpty() ? QStringLiteral("all") : mode);
    // "All text files" was already checked for the last two: nothing moves.
    QCOMPARE(w.tabWidget->currentIndex(), tab);
    if (target != nullptr) {
        // Called without a mode, the method answers for the mode now in force, so it must agree
        // with the answer for the mode just set.
        QCOMPARE(w.word_list_scope_target(), target);
    }
}

// Fills everything the prompt is supposed to clear, namely the comparison key, the side list and
// the active selection, and then checks that the prompt's text has taken over the scope summary.
void TestWordListCard::selection_prompt_empties_the_list()
{
    Main &w = *window_;
    w.word_list_part().show_word_list_comparison_key(QStringLiteral("a"), QStringLiteral("b"));
    w.listview_lateral_wordlist->addItem(QStringLiteral("abbey"));
    // The selection has two optional slots. Only the first is filled here, and both must be empty
    // after the prompt; a slot left set would keep pointing to a text that is no longer shown.
    w.shared_state.active_selection = {QStringList{"a.txt"}, std::nullopt};
    w.word_list_part().show_word_list_selection_prompt(QStringLiteral("Choose a text first."));
    QCOMPARE(w.tableWidget_word_list->model(), nullptr);
    QCOMPARE(w.listview_lateral_wordlist->count(), 0);
    QCOMPARE(w.transcript_shared()._word_list_scope_summary_text, QStringLiteral("Choose a text first."));
    QVERIFY(!w.shared_state.active_selection[0] && !w.shared_state.active_selection[1]);
    QCOMPARE(w.word_list_shared().word_list_page().word_list_overview_stack->currentWidget(),
             w.word_list_shared().word_list_page().word_list_overview_single);
    // The whole corpus again, alphabetical, nothing generated.
    w.radio_sort_frequency->setChecked(true);
    w.word_list_part().show_all_text_files_word_list();
    QVERIFY(w.radio_sort_alpha->isChecked());
    QVERIFY(!w.word_list_part().word_list_area().generation_running());
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header, and its
// meta-object is what QtTest uses to find the tests.
QTEST_MAIN(TestWordListCard)
#include "test_word_list_card.moc"
