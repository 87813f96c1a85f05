// The sidebar lists' filter fields and order rows in the window: what filtering hides and
// keeps, numbering through insertions and clearings, the reorders with their selection,
// and the words list refilled from the word list result through each kind of proxy.

#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/window_state.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/import_test_support.h"
#include "window/project_test_support.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_part.h"

#include "base/item_roles_and_limits.h"
#include "models/word_list_filter_proxy_model.h"
#include "models/word_list_index_proxy_model.h"
#include "models/word_list_model_fixture.h"
#include "resources/veldran_resources.h"
#include "widgets/scope_line_edit.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

using import_test::list_texts;
using import_test::shown_list_texts;

namespace vm = veldran::models;

// Each test drives a freshly built Main through its sidebar lists and reads back row order, hidden
// rows, selection and the numbers stored under SIDEBAR_ORIGINAL_ORDER_ROLE. An order is chosen
// either by clicking the order button or by calling set_sidebar_sort_mode, and both act on the
// rows at once. Rows added later are numbered and filtered at once too, but they move to their
// sorted place only on a later turn of the event loop. For that reason several tests look at a
// list both before and after settle(). Only the temporary home directory is shared between tests.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Rows are walked from top to bottom, so the texts come in row order and not in the order of
// selecting. A row the filter hides still counts, because isSelected does not depend on
// visibility.
QStringList selected_texts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) {
            texts << list->item(row)->text();
        }
    }
    return texts;
}

// An item that was never numbered yields an invalid QVariant, which equals no number and so fails
// the comparison. QVariant compares integers by value, so the tests can list plain ints whatever
// integer type is stored.
QVariantList numbers_of(const QListWidget *list)
{
    QVariantList numbers;
    for (int row = 0; row < list->count(); ++row) {
        numbers << list->item(row)->data(SIDEBAR_ORIGINAL_ORDER_ROLE);
    }
    return numbers;
}

// The deferred numbering and reorders run on later turns of the event loop.
void settle()
{
    // Repeated turns give work that one turn queues for the next a chance to run before the test
    // looks at the list.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Qt Test runs the private slots in the order declared here, with init and cleanup around each
// test and around each row of a _data function. The window is therefore new every time, while
// home_ lasts for the whole run. Since home_ is declared before window_, a window still alive at
// the end is destroyed before its directories are removed.
class TestSidebarLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rows_after_building_data();
    void rows_after_building();
    void filter_hides_and_keeps_the_selection();
    void filter_reaches_new_and_refilled_rows();
    void file_orders_follow_the_numbering();
    void added_item_takes_its_place_a_turn_later();
    void bulk_fill_ends_as_rows_added_one_by_one();
    void clearing_restarts_numbering_and_keeps_the_mode();
    void speaker_clicks_and_refused_modes();
    void reorder_keeps_selection_current_item_and_filter();
    void reordering_one_list_keeps_the_scope_another_chose_data();
    void reordering_one_list_keeps_the_scope_another_chose();
    void words_list_from_the_result_data();
    void words_list_from_the_result();
    void words_list_without_a_result_sorts_locally();
    void words_list_follows_a_new_result_in_the_same_order();
    void pending_reorders_die_with_the_window();
    void screenshot_of_filtered_and_ordered_lists();

private:
    // Valid only between init and cleanup, and not after a test has reset window_ itself.
    Main &window() { return *window_; }
    ScopeLineEdit *field_of(QListWidget *list) { return window().corpus_part().corpus_area().filter_for(list); }
    QLabel *label_of(QListWidget *list) { return window().corpus_part().corpus_area().sort_label_for(list); }
    // QPushButton::click runs the button's own handler without needing a shown window, so most
    // tests can step through the orders while the window is hidden. Each call advances the list by
    // one order.
    void click_order(QListWidget *list) { window().corpus_part().corpus_area().sort_button_for(list)->click(); }

    QTemporaryDir home_;
    std::unique_ptr<Main> window_;
};

void TestSidebarLists::initTestCase()
{
    QVERIFY(home_.isValid());
    // The directories must be in place before init builds the first Main, so that whatever the
    // window reads or writes under these variables lands in the temporary home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home_.filePath("recovery")));
    veldran_init_resources();
}

void TestSidebarLists::init() { window_ = std::make_unique<Main>(); }

// This also runs when a check has failed and returned early. Without it, the assignment in init
// would construct the next window while the previous one was still alive. Models parented to the
// window are deleted here as well.
void TestSidebarLists::cleanup() { window_.reset(); }

void TestSidebarLists::rows_after_building_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");

    // The shell moves the filter fields onto its sidebar pages and names them after the page.
    QTest::newRow("text files") << 0 << "calmCorpusFilter" << QStringLiteral("Filter texts\u2026")
                                << "sidebar_file_sort_button"
                                << "Order: Import order";
    QTest::newRow("speakers") << 1 << "calmSpeakerFilter" << QStringLiteral("Filter speakers\u2026")
                              << "sidebar_speaker_sort_button"
                              << "Order: First appearance";
    QTest::newRow("words") << 2 << "calmWordFilter" << QStringLiteral("Filter words\u2026")
                           << "sidebar_word_sort_button" << QStringLiteral("Order: A\u2013Z");
}

void TestSidebarLists::rows_after_building()
{
    QFETCH(int, page);
    QFETCH(QString, filter);
    QFETCH(QString, placeholder);
    QFETCH(QString, button);
    QFETCH(QString, label);

    // The array follows the page order of the sidebar stack, so one index picks both the list and
    // the page expected to hold it.
    QListWidget *const lists[] = {window().listview_files_conc, window().listview_speaker_code,
                                  window().listview_lateral_wordlist};
    QListWidget *view = lists[page];
    QWidget *page_widget = window().shell_part().shell_area().sidebar_stack()->widget(page);
    QVERIFY(page_widget->isAncestorOf(view));
    auto *layout = qobject_cast<QVBoxLayout *>(page_widget->layout());
    QVERIFY(layout);

    // Filter, a gap, the order row, a gap, then the list or the frame that holds it.
    auto *field = qobject_cast<ScopeLineEdit *>(layout->itemAt(0)->widget());
    QVERIFY(field);
    QCOMPARE(field, field_of(view));
    QCOMPARE(field->objectName(), filter);
    QCOMPARE(field->placeholderText(), placeholder);
    QVERIFY(field->text().isEmpty());
    QVERIFY(!field->isReadOnly());
    QCOMPARE(field->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(field->height(), 35);
    QCOMPARE(field->reset_button->toolTip(), QStringLiteral("Clear filter"));
    // The window has not been shown here, so isVisible would be false for every widget. isHidden
    // reports whether the button itself was hidden, which is what counts.
    QVERIFY(field->reset_button->isHidden());

    auto *row = qobject_cast<QFrame *>(layout->itemAt(2)->widget());
    QVERIFY(row);
    QCOMPARE(row->objectName(), button + "_row");
    QCOMPARE(row->height(), 32);
    QCOMPARE(row->property("calmSidebarOrderRow").toBool(), true);
    QCOMPARE(row->property("calmDividerMuted").toBool(), true);
    QCOMPARE(row->layout()->contentsMargins(), QMargins(2, 0, 0, 6));

    auto *order_button = row->findChild<QPushButton *>(button);
    QVERIFY(order_button);
    QCOMPARE(order_button, window().corpus_part().corpus_area().sort_button_for(view));
    QCOMPARE(order_button->text(), QStringLiteral("Change order"));
    QCOMPARE(order_button->toolTip(), QStringLiteral("Show the next available ordering"));
    // 25 high, and at least 100 wide: wider when its text needs it in the theme's font.
    QCOMPARE(order_button->height(), 25);
    // With a size hint of 80 the button must be at least 100 wide; with a hint of 130 it must be
    // at least 130, or its text would be cut.
    QVERIFY(order_button->width() >= std::max(100, order_button->sizeHint().width()));
    // The keyboard set-up at the end of building makes each order button a Tab stop.
    QCOMPARE(order_button->focusPolicy(), Qt::StrongFocus);
    // Label first and stretching, the button after it at the right end.
    QCOMPARE(row->layout()->itemAt(1)->widget(), static_cast<QWidget *>(order_button));
    QCOMPARE(qobject_cast<QHBoxLayout *>(row->layout())->stretch(0), 1);

    auto *status = row->findChild<QLabel *>(button + "_status");
    QVERIFY(status);
    QCOMPARE(status->text(), label);
    QVERIFY(status->toolTip().isEmpty());

    // Searching from the window must lead to the same object as searching from the row, so another
    // button of this name found earlier would show up here.
    QCOMPARE(window().findChild<QPushButton *>(button), order_button);
    QWidget *list_area = layout->itemAt(4)->widget();
    QVERIFY(list_area == view || list_area->isAncestorOf(view));
}

void TestSidebarLists::filter_hides_and_keeps_the_selection()
{
    QListWidget *speakers = window().listview_speaker_code;
    // The names separate the matching rules. Both "Joanna" and "ANNE" contain "ann" once case is
    // ignored, while "Jan" does not, so the row selected next is one that the filter hides.
    speakers->addItems({"Joanna", "ANNE", "Jan", QStringLiteral("Stra\u00DFe")});
    speakers->item(2)->setSelected(true);
    // NoUpdate moves the current item without touching the selection, so the two can be checked
    // independently.
    speakers->setCurrentItem(speakers->item(2), QItemSelectionModel::NoUpdate);
    ScopeLineEdit *field = field_of(speakers);

    // Typing key by key changes the text three times, so the rows are filtered for "a", "an" and
    // "ann" in turn, and the last result must stand.
    QTest::keyClicks(field, "ann");
    QCOMPARE(shown_list_texts(speakers), (QStringList{"Joanna", "ANNE"}));
    QVERIFY(!field->reset_button->isHidden());
    QCOMPARE(selected_texts(speakers), QStringList{"Jan"});
    QCOMPARE(speakers->currentItem()->text(), QStringLiteral("Jan"));

    // Matching has to use full case folding, which turns the sharp s into "ss". Lower-casing both
    // sides would leave them different and hide the row.
    field->setText("STRASSE");
    QCOMPARE(shown_list_texts(speakers), QStringList{QStringLiteral("Stra\u00DFe")});

    // White space alone filters nothing, yet the field is not empty.
    field->setText("   ");
    QCOMPARE(shown_list_texts(speakers), list_texts(speakers));
    QVERIFY(!field->reset_button->isHidden());

    field->setText("an");
    // Clearing through the button must bring back the rows "an" had hidden, and hide the button
    // again because the field is now empty.
    field->reset_button->click();
    QVERIFY(field->text().isEmpty());
    QVERIFY(field->reset_button->isHidden());
    QCOMPARE(shown_list_texts(speakers), list_texts(speakers));
    QCOMPARE(selected_texts(speakers), QStringList{"Jan"});
}

void TestSidebarLists::filter_reaches_new_and_refilled_rows()
{
    QListWidget *files = window().listview_files_conc;
    // The filter is set while the list is still empty, so it has to be applied to rows as they
    // arrive and not only when its text changes.
    field_of(files)->setText("an");
    files->addItems({"Ann.txt", "Report"});
    QCOMPARE(shown_list_texts(files), QStringList{"Ann.txt"});
    files->addItem("Dan.txt");
    QCOMPARE(shown_list_texts(files), (QStringList{"Ann.txt", "Dan.txt"}));

    files->clear();
    files->addItems({"Report 2", "Jan.txt"});
    QCOMPARE(shown_list_texts(files), QStringList{"Jan.txt"});
    // The numbering left over from the clear and refill runs now, and must not show "Report 2"
    // again.
    settle();
    QCOMPARE(shown_list_texts(files), QStringList{"Jan.txt"});
}

void TestSidebarLists::file_orders_follow_the_numbering()
{
    QListWidget *files = window().listview_files_conc;
    for (const QString &name : QStringList{"b", "C", "a"}) {
        files->addItem(name);
    }
    // No settle() comes first: items get their numbers as they are inserted, in order of arrival.
    QCOMPARE(numbers_of(files), (QVariantList{0, 1, 2}));

    // The list starts in import order, so four clicks go once round the cycle. The numbers are
    // b=0, C=1, a=2, so "Last added" reads them downwards as a, C, b. The alphabetical orders
    // ignore case, otherwise "C" would come before "a".
    const std::vector<std::pair<QString, QStringList>> clicks = {
        {QStringLiteral("Order: A\u2013Z"), {"a", "b", "C"}},
        {QStringLiteral("Order: Z\u2013A"), {"C", "b", "a"}},
        {"Order: Last added", {"a", "C", "b"}},
        {"Order: Import order", {"b", "C", "a"}},
    };
    for (const auto &[label, order] : clicks) {
        click_order(files);
        QCOMPARE(label_of(files)->text(), label);
        QCOMPARE(list_texts(files), order);
    }
    settle();
    QCOMPARE(list_texts(files), (QStringList{"b", "C", "a"}));
    // Reorders number nothing anew.
    QCOMPARE(window().corpus_part().corpus_area().next_original_index(files), std::int64_t(3));
}

void TestSidebarLists::added_item_takes_its_place_a_turn_later()
{
    QListWidget *files = window().listview_files_conc;
    files->addItems({"A", "B", "C"});
    QCOMPARE(window().corpus_shared().set_sidebar_sort_mode(files, "za"), std::optional<bool>(true));
    QCOMPARE(list_texts(files), (QStringList{"C", "B", "A"}));

    files->addItem("D");
    // The new row stays at the end for now although Z–A would put it first. Its number, 3, is
    // already set, so only the move is deferred.
    QCOMPARE(list_texts(files), (QStringList{"C", "B", "A", "D"}));
    QCOMPARE(files->item(3)->data(SIDEBAR_ORIGINAL_ORDER_ROLE), QVariant(qlonglong(3)));
    settle();
    QCOMPARE(list_texts(files), (QStringList{"D", "C", "B", "A"}));

    // In import order a new item stays where it was added.
    QCOMPARE(window().corpus_shared().set_sidebar_sort_mode(files, "original"), std::optional<bool>(true));
    // By text "0" would sort before "A". It stays last because its number is 4, the highest in the
    // list.
    files->addItem("0");
    settle();
    QCOMPARE(list_texts(files), (QStringList{"A", "B", "C", "D", "0"}));
}

void TestSidebarLists::bulk_fill_ends_as_rows_added_one_by_one()
{
    QListWidget *files = window().listview_files_conc;
    files->addItem("Zed");
    QCOMPARE(window().corpus_shared().set_sidebar_sort_mode(files, "za"), std::optional<bool>(true));
    field_of(files)->setText("an");
    // The callback adds the rows while fill_sidebar_list is in charge. Afterwards the numbers must
    // continue from "Zed", which holds 0, so Ann, Report and Dan get 1, 2 and 3. The filter "an"
    // must already apply, while the Z–A order still waits for settle().
    window().corpus_shared().fill_sidebar_list(files, [files] {
        for (const QString &name : QStringList{"Ann", "Report", "Dan"}) {
            files->addItem(name);
        }
    });
    QCOMPARE(shown_list_texts(files), (QStringList{"Ann", "Dan"}));
    QCOMPARE(numbers_of(files), (QVariantList{0, 1, 2, 3}));
    settle();
    QCOMPARE(list_texts(files), (QStringList{"Zed", "Report", "Dan", "Ann"}));

    // A fill that fails part way still leaves the list filtered and taking rows as usual.
    QVERIFY_EXCEPTION_THROWN(window().corpus_shared().fill_sidebar_list(files,
                                                                        [files] {
                                                                            // The row added before the exception stays in the
                                                                            // list and is numbered 4. The exception itself must
                                                                            // reach the caller, and the fill must leave its
                                                                            // special state behind, which adding "Other" then
                                                                            // shows: it is filtered at once and sorted a turn
                                                                            // later.
                                                                            files->addItem("Jan");
                                                                            throw std::runtime_error("stop");
                                                                        }),
                             std::runtime_error);
    QCOMPARE(files->item(4)->data(SIDEBAR_ORIGINAL_ORDER_ROLE), QVariant(qlonglong(4)));
    files->addItem("Other");
    QCOMPARE(shown_list_texts(files), (QStringList{"Dan", "Ann", "Jan"}));
    settle();
    QCOMPARE(list_texts(files), (QStringList{"Zed", "Report", "Other", "Jan", "Dan", "Ann"}));
}

void TestSidebarLists::clearing_restarts_numbering_and_keeps_the_mode()
{
    QListWidget *files = window().listview_files_conc;
    files->addItems({"A", "B", "C"});
    window().corpus_shared().set_sidebar_sort_mode(files, "last_added");
    // No turn passes between the clear and the new rows, so the restart from 0 cannot depend on
    // deferred work. The chosen order survives: F has number 1 and E has 0, so last added puts F
    // first.
    files->clear();
    files->addItem("E");
    files->addItem("F");
    QCOMPARE(numbers_of(files), (QVariantList{0, 1}));
    settle();
    QCOMPARE(list_texts(files), (QStringList{"F", "E"}));
    QCOMPARE(label_of(files)->text(), QStringLiteral("Order: Last added"));
    QCOMPARE(window().corpus_part().corpus_area().next_original_index(files), std::int64_t(2));
}

void TestSidebarLists::speaker_clicks_and_refused_modes()
{
    QListWidget *speakers = window().listview_speaker_code;
    speakers->addItems({"S10", "s2", "S1"});
    QStringList labels;
    // Speakers have three orders, so the fourth click wraps round to A–Z again.
    for (int click = 0; click < 4; ++click) {
        click_order(speakers);
        labels << label_of(speakers)->text();
    }
    QCOMPARE(labels, (QStringList{QStringLiteral("Order: A\u2013Z"), QStringLiteral("Order: Z\u2013A"),
                                  "Order: First appearance", QStringLiteral("Order: A\u2013Z")}));
    // Digits compare as numbers and case is ignored: 1, 2, 10. A plain text comparison would put
    // "S10" before "s2".
    QCOMPARE(list_texts(speakers), (QStringList{"S1", "s2", "S10"}));

    // The first two modes belong to the other lists, and "AZ" shows that mode names are matched
    // with their case. A refusal returns an optional holding false, not an empty one, and leaves
    // both the order and the label alone.
    for (const QString &mode : QStringList{"last_added", "frequency_desc", "", "AZ"}) {
        QCOMPARE(window().corpus_shared().set_sidebar_sort_mode(speakers, mode), std::optional<bool>(false));
        QCOMPARE(list_texts(speakers), (QStringList{"S1", "s2", "S10"}));
        QCOMPARE(label_of(speakers)->text(), QStringLiteral("Order: A\u2013Z"));
    }

    // An empty list reorders without error, and its label still follows.
    speakers->clear();
    settle();
    click_order(speakers);
    QCOMPARE(label_of(speakers)->text(), QStringLiteral("Order: Z\u2013A"));
}

void TestSidebarLists::reorder_keeps_selection_current_item_and_filter()
{
    QListWidget *files = window().listview_files_conc;
    files->addItems({"b.txt", "a.txt", "c.doc", "d.txt"});
    files->item(0)->setSelected(true);
    files->item(2)->setSelected(true);
    // The current item is not selected, and must not become so.
    files->setCurrentItem(files->item(3), QItemSelectionModel::NoUpdate);
    field_of(files)->setText(".txt");

    // The numbers are b=0, a=1, c=2, d=3. Z–A gives d, c, b, a, so they read 3, 2, 0, 1
    // afterwards. "c.doc" is hidden by the filter and yet must stay selected, and the reorder must
    // not show it again.
    QCOMPARE(window().corpus_shared().set_sidebar_sort_mode(files, "za"), std::optional<bool>(true));
    QCOMPARE(list_texts(files), (QStringList{"d.txt", "c.doc", "b.txt", "a.txt"}));
    QCOMPARE(selected_texts(files), (QStringList{"c.doc", "b.txt"}));
    QCOMPARE(files->currentItem()->text(), QStringLiteral("d.txt"));
    QCOMPARE(shown_list_texts(files), (QStringList{"d.txt", "b.txt", "a.txt"}));
    // Items keep their data: the numbers of first appearance.
    QCOMPARE(numbers_of(files), (QVariantList{3, 2, 0, 1}));
}

void TestSidebarLists::reordering_one_list_keeps_the_scope_another_chose_data()
{
    // The rows cover reordering another list, in both directions, and reordering the very list the
    // scope was chosen from, where the selected row itself may move.
    QTest::addColumn<int>("chosen_page");   // the sidebar page whose first row the user clicks
    QTest::addColumn<int>("ordered_page");  // the page whose Change order the user clicks then
    QTest::newRow("a speaker chosen, the texts reordered") << 1 << 0;
    QTest::newRow("a text chosen, the speakers reordered") << 0 << 1;
    QTest::newRow("a text chosen, the texts reordered") << 0 << 0;
}

void TestSidebarLists::reordering_one_list_keeps_the_scope_another_chose()
{
    QFETCH(int, chosen_page);
    QFETCH(int, ordered_page);
    const QString path = home_.filePath(QStringLiteral("Order.veldran"));
    project_test::save_two_speaker_project(path);
    // The clicks below go to real positions, so the window must be shown and laid out before
    // visualItemRect gives a usable rectangle.
    window().resize(1200, 800);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    QVERIFY(window().load_state(path));
    settle();

    QListWidget *lists[] = {window().listview_files_conc, window().listview_speaker_code};
    QListWidget *chosen = lists[chosen_page];
    // The chosen list's page has to be in front before the click, because the mouse event is sent
    // to its viewport.
    window().set_calm_sidebar_panel(chosen_page);
    QTest::mouseClick(chosen->viewport(), Qt::LeftButton, Qt::NoModifier,
                      chosen->visualItemRect(chosen->item(0)).center());
    // The scope is copied here, so the comparison after the reorder is against the value as it was
    // before it.
    const auto scope = window().shared_state.active_analysis_scope;
    // Makes sure the click really narrowed the scope. If it were still "all", the comparisons
    // below would hold without proving anything.
    QVERIFY(scope.mode != QLatin1String("all"));
    const QStringList chosen_rows = selected_texts(chosen);

    window().set_calm_sidebar_panel(ordered_page);
    QTest::mouseClick(window().corpus_part().corpus_area().sort_button_for(lists[ordered_page]), Qt::LeftButton);
    settle();
    // One click moves either list from its initial order to A–Z. Checking the first row proves
    // that the reorder took place before the scope is compared.
    QCOMPARE(lists[ordered_page]->item(0)->text(), ordered_page == 0 ? QStringLiteral("a.txt") : QStringLiteral("ANN"));
    QCOMPARE(window().shared_state.active_analysis_scope, scope);
    QCOMPARE(selected_texts(chosen), chosen_rows);
}

void TestSidebarLists::words_list_from_the_result_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("most_frequent_head");
    QTest::addColumn<int>("count");

    // 2,500 words "w0000".."w2499"; word i occurs i + 1 times.
    QTest::newRow("result model itself") << "none"
                                         << "" << QStringList{"w2499", "w2498"} << 2000;
    QTest::newRow("filter proxy") << "filter"
                                  << "w24" << QStringList{"w2499", "w2498"} << 100;
    QTest::newRow("index proxy") << "index"
                                 << "w0" << QStringList{"w0999", "w0998"} << 1000;
    QTest::newRow("any proxy over a filter proxy") << "nested"
                                                   << "w1" << QStringList{"w1999", "w1998"} << 1000;
    // With no match the list must end up empty, and the reorders must still run and set their
    // labels.
    QTest::newRow("filter matching nothing") << "filter"
                                             << "zz" << QStringList{} << 0;
}

void TestSidebarLists::words_list_from_the_result()
{
    QFETCH(QString, proxy);
    QFETCH(QString, filter);
    QFETCH(QStringList, most_frequent_head);
    QFETCH(int, count);

    std::vector<veldran::test::PlainWord> words;
    for (int i = 0; i < 2500; ++i) {
        // Padding to four digits makes text order agree with numeric order: i = 7 gives "w0007"
        // with 8 occurrences.
        words.push_back({QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')), i + 1});
    }
    auto *table = new vm::WordListTableModel(veldran::test::plain_rows(words), veldran::test::plain_headers(), {}, {},
                                             window_.get());
    QAbstractItemModel *shown = table;
    if (proxy == "filter" || proxy == "nested") {
        auto *filter_proxy = new vm::WordListFilterProxyModel(window_.get());
        filter_proxy->setSourceModel(table);
        filter_proxy->set_word_filter(filter);
        shown = filter_proxy;
        if (proxy == "nested") {
            // The plain identity proxy hides the filter proxy beneath it, so the words cannot be
            // found by recognising the outermost model's class. The filter below must still be
            // respected.
            auto *outer = new QIdentityProxyModel(window_.get());
            outer->setSourceModel(filter_proxy);
            shown = outer;
        }
    } else if (proxy == "index") {
        auto *index_proxy = new vm::WordListIndexProxyModel(window_.get());
        index_proxy->setSourceModel(table);
        index_proxy->set_word_filter(filter);
        shown = index_proxy;
    }
    window().tableWidget_word_list->setModel(shown);

    QListWidget *words_list = window().listview_lateral_wordlist;
    click_order(words_list);  // Z–A
    // The list was empty until this click, so the rows must come from the model just set. Without
    // a filter, 2,500 words are cut to 2,000; "w24" matches w2400 to w2499, which is 100.
    QCOMPARE(words_list->count(), count);
    click_order(words_list);  // Most frequent: the result's, not the list's present words
    QCOMPARE(label_of(words_list)->text(), QStringLiteral("Order: Most frequent"));
    QCOMPARE(words_list->count(), count);
    QCOMPARE(list_texts(words_list).mid(0, 2), most_frequent_head);
    if (count > 0) {
        // The second row is marked so that the next reorder shows whether selection and current
        // item follow the word and not the row number.
        words_list->item(1)->setSelected(true);
        words_list->setCurrentItem(words_list->item(1), QItemSelectionModel::NoUpdate);
    }
    click_order(words_list);  // Least frequent
    QCOMPARE(words_list->count(), count);
    if (count == 2000) {
        // The least frequent of the whole result, not the former 2,000 read backwards.
        QCOMPARE(list_texts(words_list).first(), QStringLiteral("w0000"));
        QCOMPARE(list_texts(words_list).last(), QStringLiteral("w1999"));
        QVERIFY(selected_texts(words_list).isEmpty());
    } else if (count > 0) {
        // Here every matching word fits in the list, so the marked word is still present and keeps
        // both its selection and its place as current item.
        QCOMPARE(selected_texts(words_list), QStringList{most_frequent_head[1]});
        QCOMPARE(words_list->currentItem()->text(), most_frequent_head[1]);
    }
    QCOMPARE(label_of(words_list)->text(), QStringLiteral("Order: Least frequent"));
}

// A new result with the same words asks for the order the list already shows: the list
// keeps its rows only while they are the result's, counts included.
void TestSidebarLists::words_list_follows_a_new_result_in_the_same_order()
{
    QListWidget *words_list = window().listview_lateral_wordlist;
    // A failing QCOMPARE in this lambda leaves only the lambda; the test is still recorded as
    // failed. Each table belongs to the window, so a replaced one lives on until cleanup.
    const auto show_result = [this, words_list](const std::vector<veldran::test::PlainWord> &words) {
        auto *table = new vm::WordListTableModel(veldran::test::plain_rows(words), veldran::test::plain_headers(), {},
                                                 {}, window_.get());
        window().tableWidget_word_list->setModel(table);
        QCOMPARE(window().corpus_shared().set_sidebar_sort_mode(words_list, "frequency_desc"),
                 std::optional<bool>(true));
    };
    const auto counts = [words_list] {
        QList<qlonglong> shown;
        for (int row = 0; row < words_list->count(); ++row) {
            shown << words_list->item(row)->data(WORD_LIST_FREQUENCY_ROLE).toLongLong();
        }
        return shown;
    };
    show_result({{"abbey", 3}, {"bells", 2}, {"rang", 1}});
    words_list->item(1)->setSelected(true);
    show_result({{"abbey", 3}, {"bells", 2}, {"rang", 1}});
    QCOMPARE(list_texts(words_list), (QStringList{"abbey", "bells", "rang"}));
    QCOMPARE(selected_texts(words_list), QStringList{"bells"});
    // The order does not change when "abbey" goes from 3 to 4, so comparing words alone would
    // leave the old count in the list. The counts must be renewed while "bells" stays selected.
    show_result({{"abbey", 4}, {"bells", 2}, {"rang", 1}});
    QCOMPARE(list_texts(words_list), (QStringList{"abbey", "bells", "rang"}));
    QCOMPARE(counts(), (QList<qlonglong>{4, 2, 1}));
    QCOMPARE(selected_texts(words_list), QStringList{"bells"});
    // "over" and "rang" both occur once, and ties are broken by word. So "over" goes before "rang"
    // although the result lists it last.
    show_result({{"abbey", 4}, {"bells", 2}, {"rang", 1}, {"over", 1}});
    QCOMPARE(list_texts(words_list), (QStringList{"abbey", "bells", "over", "rang"}));
}

void TestSidebarLists::words_list_without_a_result_sorts_locally()
{
    QListWidget *words_list = window().listview_lateral_wordlist;
    // These cover a tie, a missing count, text that is no number, and a number written with a
    // thousands separator.
    const std::vector<std::pair<QString, QVariant>> items = {
        {"b", 5}, {"a", 5}, {"none", QVariant()}, {"bad", "12a"}, {"big", "1,234"}};
    for (const auto &[word, frequency] : items) {
        auto *item = new QListWidgetItem(word);
        item->setData(WORD_LIST_FREQUENCY_ROLE, frequency);
        words_list->addItem(item);
    }
    settle();
    window().corpus_shared().set_sidebar_sort_mode(words_list, "frequency_desc");
    QCOMPARE(list_texts(words_list), (QStringList{"big", "a", "b", "bad", "none"}));
    window().corpus_shared().set_sidebar_sort_mode(words_list, "frequency_asc");
    // "1,234" counts as 1234, so "big" leads when descending and follows the two fives when
    // ascending. Entries without a usable count come last in both directions, ordered by word,
    // which is why "bad" precedes "none" each time.
    QCOMPARE(list_texts(words_list), (QStringList{"a", "b", "big", "bad", "none"}));
    QCOMPARE(window().corpus_shared().set_sidebar_sort_mode(words_list, "original"), std::optional<bool>(false));
}

void TestSidebarLists::pending_reorders_die_with_the_window()
{
    QListWidget *files = window().listview_files_conc;
    window().corpus_shared().set_sidebar_sort_mode(files, "az");
    files->addItem("x");  // a reorder of this list waits for the next turn
    files->clear();       // and a numbering pass
    // The window goes while both pieces of work are pending, and files dangles from here on.
    // Nothing is compared afterwards: the test passes if the turns in settle() run without the
    // queued work touching the deleted list.
    window_.reset();
    settle();
}

void TestSidebarLists::screenshot_of_filtered_and_ordered_lists()
{
    QListWidget *files = window().listview_files_conc;
    files->addItems({"Interview_10.txt", "Interview_2.txt", "Focus group.txt", "Interview_07.txt", "Notes.txt"});
    QListWidget *speakers = window().listview_speaker_code;
    speakers->addItems({"INT", "P10", "P2", "P1", "MOD"});
    speakers->item(2)->setSelected(true);
    field_of(files)->setText("interview");
    click_order(files);
    click_order(speakers);
    click_order(speakers);
    settle();
    // The digits compare by value, so "07" falls between 2 and 10; as plain text it would come
    // first. The speakers were clicked twice and stand in Z–A.
    QCOMPARE(shown_list_texts(files), (QStringList{"Interview_2.txt", "Interview_07.txt", "Interview_10.txt"}));
    QCOMPARE(list_texts(speakers), (QStringList{"P10", "P2", "P1", "MOD", "INT"}));

    window().resize(1200, 760);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The corpus card as the user sees it: the texts page, then the speakers page, each
    // with its filter field, order row and list.
    QImage pages[2];
    for (int page = 0; page < 2; ++page) {
        window().set_calm_sidebar_panel(page);
        // Lets the page switch and its layout take effect, so the grab below does not catch the
        // previous page.
        QCoreApplication::processEvents();
        QWidget *card = window().controls().calm_navigator_card;
        QVERIFY(card->isVisible());
        QVERIFY(window().corpus_part().corpus_area().sort_button_for(page == 0 ? files : speakers)->isVisible());
        pages[page] = card->grab().toImage();
    }
    // The form's old tab bar, whose labels its equal widths cut, shows nowhere.
    QVERIFY(!window().tabWidget->tabBar()->isVisible());
    QImage shot(pages[0].width() + pages[1].width(), std::max(pages[0].height(), pages[1].height()),
                QImage::Format_RGB32);
    // A new QImage holds undefined pixels. If one page is shorter than the other, the strip
    // beneath it would stay that way without the fill.
    shot.fill(Qt::black);
    QPainter painter(&shot);
    painter.drawImage(0, 0, pages[0]);
    painter.drawImage(pages[0].width(), 0, pages[1]);
    // Painting must be finished before the image is saved.
    painter.end();
    QVERIFY(shot.save(veldran::test::screenshot_path(QStringLiteral("sidebar-filter-order.png"))));
}

QTEST_MAIN(TestSidebarLists)
#include "test_sidebar_lists.moc"
