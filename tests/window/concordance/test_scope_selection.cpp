/*
 * Checks that the four sidebar lists (texts, text groups, speakers and speaker groups) and the
 * window's active analysis scope stay in step. The tests drive a real main window through
 * selections, clicks, resets, restores and edits, then compare the scope record, the list
 * selections and the signals with what they expect. A selection in one list makes the scope and
 * silently empties the others, and a stored record is reconciled against the lists as they stand.
 * The random test checks the same rules against a small model that reads those lists, so the model
 * is updated only after the window has handled a step.
 */
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "scope_test_support.h"

#include "analysis/sequences/speaker_statistics.h"
#include "base/item_roles_and_limits.h"
#include "resources/veldran_resources.h"
#include "widgets/scope_line_edit.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <vector>

using Scope = Main::AnalysisScope;

namespace {

const QString NO_SPEAKER_SCOPE = veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE;

// Renders a scope on one line for failure messages. A null character in a detail is shown as ~,
// because qPrintable() hands over a C string and the text would otherwise stop there.
QString describe(const Scope &s)
{
    // The arg() overload with several strings fills all the places in one pass, so a file name
    // that happens to contain %2 is printed as it is and not filled in again.
    return QStringLiteral("%1/%2 details=[%3] labels=[%4] ids=[%5]")
        .arg(s.mode, s.detail_kind, s.details.join(QLatin1Char('|')).replace(QChar(0), QLatin1Char('~')),
             s.source_labels.join(QLatin1Char('|')), s.group_ids.join(QLatin1Char('|')));
}

// Selects exactly these rows as one user gesture: one selection change of the list.
void select_rows(QListWidget *list, const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows) {
        const QModelIndex index = list->model()->index(row, 0);
        selection.select(index, index);
    }
    // ClearAndSelect drops the old rows in the same call, so going from row 2 to rows 2 and 3
    // sends one change that adds row 3. An empty row list deselects everything, and choosing the
    // rows already selected sends no signal at all.
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Keeps the first occurrence of each value in its place and drops empty ones: {"a", "b", "", "b",
// "c"} becomes {"a", "b", "c"}. The order matters because scope records are compared as ordered
// lists.
QStringList unique(const QStringList &values)
{
    QStringList kept;
    for (const QString &value : values) {
        if (!value.isEmpty() && !kept.contains(value)) {
            kept.append(value);
        }
    }
    return kept;
}

// Gives the value a scope stores for a text or speaker row. The no-speaker entry shows a label but
// carries a separate value under the role; a row without that data stands for its own text.
QString item_value(const QListWidgetItem *item)
{
    const QVariant value = item->data(SPEAKER_SCOPE_VALUE_ROLE);
    return value.isValid() ? value.toString() : item->text();
}

// A group without a name is labelled by its item text, which the window composes, so a label read
// before the item's display is refreshed can be out of date.
QString group_label(const QListWidgetItem *item)
{
    const QString name = item->data(GROUP_NAME_ROLE).toString();
    return name.isEmpty() ? item->text() : name;
}

}  // namespace

// Qt Test runs the private slots in turn and calls a test once per row of its _data() partner,
// with init() and cleanup() around each row. No row can therefore see the scope or selection left
// by another.
class TestScopeSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scope_from_a_selection_data();
    void scope_from_a_selection();
    void selecting_elsewhere_clears_the_other_lists_silently();
    void a_cleared_list_is_drawn_cleared_beside_a_filter();
    void deselecting_data();
    void deselecting();
    void groups_without_members_fall_back_to_the_whole_corpus();
    void both_reset_controls_clear_alike_data();
    void both_reset_controls_clear_alike();
    void reconciling_data();
    void reconciling();
    void restoring_data();
    void restoring();
    void random_selections_agree_with_a_model_data();
    void random_selections_agree_with_a_model();

private:
    QListWidget *list_named(const QString &name) const;
    // The plain reading of the scope rules, from the lists as they are.
    Scope model_from_selection(QListWidget *list) const;
    Scope model_reconciled(const Scope &stored) const;
    static Scope normalised(Scope record);

    // Declared before the window so that it is destroyed after it: the directory is still there
    // while a window that may use it is being torn down.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    QStringList group_ids_;
};

void TestScopeSelection::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first window is built, so configuration looked up through this variable lands
    // in the temporary directory and a test run neither reads nor changes the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// Builds the fixed contents that the row numbers in the data tables refer to: texts a to d in rows
// 0 to 3, and two groups in each group list, the named one in row 0 and the unnamed one in row 1.
void TestScopeSelection::init()
{
    window_ = std::make_unique<Main>();
    Main &w = *window_;
    for (const QString &text : QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}) {
        w.import_shared().add_corpus_file_item(text);
    }
    // The speaker list puts the no-speaker entry in row 0, so the codes begin at row 1, which is
    // INT. Data rows that select speakers count from there.
    w.import_shared().add_speaker_code_items({"INT", "B", "A"});
    group_ids_.clear();
    // Text groups: named, unnamed and overlapping; speaker groups: named and unnamed.
    group_ids_ << w.add_merge_item(w.listview_files_conc_merged, {"a.txt", "b.txt"}, "Interviews", {}, "t1")
                      ->data(GROUP_ID_ROLE)
                      .toString();
    group_ids_ << w.add_merge_item(w.listview_files_conc_merged, {"b.txt", "c.txt"}, QString(), {}, "t2")
                      ->data(GROUP_ID_ROLE)
                      .toString();
    group_ids_ << w.add_merge_item(w.listview_speaker_code_merged, {"INT", "A"}, "Pair", {}, "s1")
                      ->data(GROUP_ID_ROLE)
                      .toString();
    group_ids_
        << w.add_merge_item(w.listview_speaker_code_merged, {"B"}, QString(), {}, "s2")->data(GROUP_ID_ROLE).toString();
    // Filling the lists is only preparation; clearing afterwards lets each test begin from the
    // whole corpus, whatever the calls above did to the scope.
    w.concordance_shared().clear_active_analysis_selection();
}

void TestScopeSelection::cleanup() { window_.reset(); }

// Maps the list names used in the data tables to the window's widgets. Any name not tested for
// here, the empty one included, ends at the speaker groups, so callers with an optional name check
// for empty first.
QListWidget *TestScopeSelection::list_named(const QString &name) const
{
    Main &w = *window_;
    if (name == QLatin1String("files")) {
        return w.listview_files_conc;
    }
    if (name == QLatin1String("speakers")) {
        return w.listview_speaker_code;
    }
    if (name == QLatin1String("text groups")) {
        return w.listview_files_conc_merged;
    }
    return w.listview_speaker_code_merged;
}

// Applies the rule that a scope must name something: after cleaning, a record other than "all"
// that has no details left becomes the default one, which means the whole corpus. Selecting only a
// group without members ends here.
Scope TestScopeSelection::normalised(Scope record)
{
    record.details = unique(record.details);
    record.source_labels = unique(record.source_labels);
    record.group_ids = unique(record.group_ids);
    if (record.mode != QLatin1String("all") && record.details.isEmpty()) {
        return Scope();
    }
    return record;
}

// Works out the record that a selection in this list should produce, without calling the window's
// own scope code. Rows are read from the top, which agrees with the window's record because the
// random test passes its rows in ascending order. An empty selection still gets a mode here;
// normalised() deals with records that lack details.
Scope TestScopeSelection::model_from_selection(QListWidget *list) const
{
    Main &w = *window_;
    QList<QListWidgetItem *> chosen;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) {
            chosen.append(list->item(row));
        }
    }
    Scope made;
    if (list == w.listview_files_conc || list == w.listview_speaker_code) {
        const bool files = list == w.listview_files_conc;
        made.mode = files ? "selected_files" : "selected_speakers";
        made.detail_kind = files ? "files" : "speakers";
        for (const QListWidgetItem *item : chosen) {
            made.details << item_value(item);
            made.source_labels << item->text();
        }
        return made;
    }
    const bool files = list == w.listview_files_conc_merged;
    made.mode = files ? "selected_text_groups" : "selected_speaker_groups";
    made.detail_kind = files ? "files" : "speakers";
    for (const QListWidgetItem *item : chosen) {
        // Members of all the chosen groups are first strung together, repeats included. For t1 and
        // t2 that gives a, b, b, c, which unique() reduces to a, b, c; labels and ids stay one per
        // group.
        made.details << item->data(GROUP_MEMBERS_ROLE).toStringList();
        made.source_labels << group_label(item);
        made.group_ids << item->data(GROUP_ID_ROLE).toString();
    }
    made.details = unique(made.details);
    return made;
}

// Says what should remain of a stored record given the present lists. Texts and speakers are
// matched by value and groups by id, while labels and group members are read afresh from the
// items. It must run after the window has updated its lists, or it describes the state before the
// change.
Scope TestScopeSelection::model_reconciled(const Scope &stored) const
{
    Main &w = *window_;
    if (stored.mode == QLatin1String("all")) {
        return stored;
    }
    Scope kept = stored;
    if (stored.mode == QLatin1String("selected_files") || stored.mode == QLatin1String("selected_speakers")) {
        QListWidget *list =
            stored.mode == QLatin1String("selected_files") ? w.listview_files_conc : w.listview_speaker_code;
        kept.details.clear();
        kept.source_labels.clear();
        // The outer loop runs over the stored details and not the rows, so the stored order
        // survives: c, gone, a gives c, a even though a stands higher in the list.
        for (const QString &detail : stored.details) {
            for (int row = 0; row < list->count(); ++row) {
                if (item_value(list->item(row)) == detail) {
                    kept.details << detail;
                    kept.source_labels << list->item(row)->text();
                    // One matching row is enough; going on would add the same detail again if two
                    // rows carried the same value.
                    break;
                }
            }
        }
        return kept.details.isEmpty() ? Scope() : kept;
    }
    QListWidget *list = stored.mode == QLatin1String("selected_text_groups") ? w.listview_files_conc_merged
                                                                             : w.listview_speaker_code_merged;
    kept.details.clear();
    kept.source_labels.clear();
    kept.group_ids.clear();
    // For groups the outer loop runs over the rows, so the result follows the list and not the
    // stored ids: t2, t1 comes back as t1, t2.
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (stored.group_ids.contains(item->data(GROUP_ID_ROLE).toString())) {
            kept.group_ids << item->data(GROUP_ID_ROLE).toString();
            kept.source_labels << group_label(item);
            kept.details << item->data(GROUP_MEMBERS_ROLE).toStringList();
        }
    }
    kept.details = unique(kept.details);
    // Survival depends on the ids and not on the details. A listed group whose members were all
    // edited away keeps its scope with no details, unlike a fresh selection of such a group, which
    // normalised() turns into the whole corpus.
    return kept.group_ids.isEmpty() ? Scope() : kept;
}

void TestScopeSelection::scope_from_a_selection_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<Scope>("expected");
    QTest::newRow("two texts") << "files" << QList<int>{0, 1}
                               << scope_record("selected_files", "files", {"a.txt", "b.txt"}, {"a.txt", "b.txt"});
    // The detail is the entry's stored value while the label is its visible text, so the two lists
    // differ for row 0 and agree for INT.
    QTest::newRow("a code and the no-speaker entry")
        << "speakers" << QList<int>{0, 1}
        << scope_record("selected_speakers", "speakers", {NO_SPEAKER_SCOPE, "INT"}, {"No speaker assigned", "INT"});
    QTest::newRow("the no-speaker entry alone")
        << "speakers" << QList<int>{0}
        << scope_record("selected_speakers", "speakers", {NO_SPEAKER_SCOPE}, {"No speaker assigned"});
    // Text b.txt belongs to both groups but appears once in the details, at the place where the
    // first group brings it in.
    QTest::newRow("overlapping text groups, one unnamed")
        << "text groups" << QList<int>{0, 1}
        << scope_record("selected_text_groups", "files", {"a.txt", "b.txt", "c.txt"}, {"Interviews", "b.txt, c.txt"},
                        {"t1", "t2"});
    QTest::newRow("speaker groups") << "speaker groups" << QList<int>{0, 1}
                                    << scope_record("selected_speaker_groups", "speakers", {"INT", "A", "B"},
                                                    {"Pair", "B"}, {"s1", "s2"});
}

void TestScopeSelection::scope_from_a_selection()
{
    QFETCH(QString, list);
    QFETCH(QList<int>, rows);
    QFETCH(Scope, expected);
    QListWidget *source = list_named(list);
    // The unnamed group's label is its item text, whatever the display rule makes of it.
    if (list.endsWith(QLatin1String("groups"))) {
        // Relies on each groups row in the data table selecting two groups with the unnamed one
        // second. A row with a single group would have no label at index 1 to replace.
        expected.source_labels[1] = source->item(1)->text();
    }
    select_rows(source, rows);
    QVERIFY2(window_->shared_state.active_analysis_scope == expected,
             qPrintable(describe(window_->shared_state.active_analysis_scope)));
    QCOMPARE(window_->active_scope_source_list(), source);
    QCOMPARE(source->selectedItems().size(), rows.size());
}

void TestScopeSelection::selecting_elsewhere_clears_the_other_lists_silently()
{
    Main &w = *window_;
    select_rows(w.listview_speaker_code_merged, {0});
    // Selecting through the selection model does not set a current item, so one is set by hand.
    // Without it the check for a null current item below would pass even if the window never reset
    // it. NoUpdate leaves the selection as it is.
    w.listview_speaker_code_merged->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // The spies are created after the preparation, so they count only what the selection in the
    // other list causes.
    QSignalSpy list_signals(w.listview_speaker_code_merged, &QListWidget::itemSelectionChanged);
    QSignalSpy model_signals(w.listview_speaker_code_merged->selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy current_signals(w.listview_speaker_code_merged->selectionModel(), &QItemSelectionModel::currentChanged);
    select_rows(w.listview_files_conc, {2});
    QCOMPARE(w.shared_state.active_analysis_scope.mode, QStringLiteral("selected_files"));
    QVERIFY(w.listview_speaker_code_merged->selectedItems().isEmpty());
    QCOMPARE(w.listview_speaker_code_merged->currentItem(), nullptr);
    // Counts cannot be negative, so a sum of zero means that none of the three signals was sent.
    QCOMPARE(list_signals.count() + model_signals.count() + current_signals.count(), 0);

    // Extending the selection rebuilds the record from the whole selection.
    select_rows(w.listview_files_conc, {2, 3});
    // The change signal reports only row 3 as newly selected, so a record built from that
    // difference alone would lack c.txt.
    QCOMPARE(w.shared_state.active_analysis_scope.details, (QStringList{"c.txt", "d.txt"}));
}

// The lists are cleared without their signals, so each is told to draw itself again: with
// a filter in use nothing else repainted the group list, which went on looking selected.
void TestScopeSelection::a_cleared_list_is_drawn_cleared_beside_a_filter()
{
    Main &w = *window_;
    w.show();
    // Painting starts only when the window is exposed, and the simulated clicks need the rows laid
    // out at their real positions.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QListWidget *groups = w.listview_files_conc_merged;
    QListWidget *texts = w.listview_files_conc;
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, Qt::NoModifier,
                      groups->visualItemRect(groups->item(0)).center());
    QCOMPARE(w.shared_state.active_analysis_scope.mode, QStringLiteral("selected_text_groups"));
    ScopeLineEdit *filter = w.corpus_shared().sidebar_filter_edits().first();
    QTest::mouseClick(filter, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(filter));
    QTest::keyClicks(filter, QStringLiteral("c"));
    // Waiting for row 0 to disappear proves that the filter has taken effect: "c" does not occur
    // in a.txt, while c.txt, clicked below, stays visible.
    QTRY_VERIFY(texts->item(0)->isHidden());
    // Delivers paints still owed to the typing before counting begins; otherwise one of them could
    // pass for the repaint under test.
    QCoreApplication::processEvents();

    // Counts paint events by watching the viewport, which is the widget an item view draws its
    // rows on. Returning false passes each event on, so the list is still painted as usual.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    groups->viewport()->installEventFilter(&counter);
    // The position is taken after filtering, since hidden rows take up no room and the rows below
    // them move up.
    QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      texts->visualItemRect(texts->item(2)).center());
    QCOMPARE(w.shared_state.active_analysis_scope.details, QStringList{"c.txt"});
    QVERIFY(groups->selectedItems().isEmpty());
    // A requested repaint arrives later through the event loop, so the check has to wait for it
    // and cannot read the counter at once.
    QTRY_VERIFY(counter.paints > 0);
    groups->viewport()->removeEventFilter(&counter);
}

void TestScopeSelection::deselecting_data()
{
    QTest::addColumn<QString>("deselected");
    QTest::addColumn<QString>("mode");
    QTest::newRow("the list that makes the scope") << "files"
                                                   << "all";
    // The speaker selection has already been emptied when the texts were chosen, so this row
    // deselects a list that has nothing selected and the scope must stay with the texts.
    QTest::newRow("another list") << "speakers"
                                  << "selected_files";
}

void TestScopeSelection::deselecting()
{
    QFETCH(QString, deselected);
    QFETCH(QString, mode);
    Main &w = *window_;
    // The speakers are selected first so that the text selection has to take the scope over from
    // them before anything is deselected.
    select_rows(w.listview_speaker_code, {1});
    select_rows(w.listview_files_conc, {0, 1});
    QCOMPARE(w.shared_state.active_analysis_scope.mode, QStringLiteral("selected_files"));
    select_rows(list_named(deselected), {});
    QCOMPARE(w.shared_state.active_analysis_scope.mode, mode);
    if (mode == QLatin1String("all")) {
        QVERIFY(w.shared_state.active_analysis_scope == Scope());
        for (QListWidget *list : QList<QListWidget *>{w.listview_files_conc, w.listview_files_conc_merged,
                                                      w.listview_speaker_code, w.listview_speaker_code_merged}) {
            QVERIFY(list->selectedItems().isEmpty());
        }
    } else {
        QCOMPARE(w.listview_files_conc->selectedItems().size(), 2);
    }
}

void TestScopeSelection::groups_without_members_fall_back_to_the_whole_corpus()
{
    Main &w = *window_;
    // A group with no members gives the record no details, so the scope becomes the whole corpus
    // although the row itself stays selected. List selection and scope therefore need not agree.
    QListWidgetItem *empty = w.add_merge_item(w.listview_files_conc_merged, {}, "Empty", {}, "t9");
    select_rows(w.listview_files_conc_merged, {w.listview_files_conc_merged->row(empty)});
    QVERIFY(w.shared_state.active_analysis_scope == Scope());
    QVERIFY(empty->isSelected());
    // No list makes a whole-corpus scope, so deselecting there changes nothing.
    select_rows(w.listview_files_conc, {0});
    select_rows(w.listview_files_conc_merged, {});
    QCOMPARE(w.shared_state.active_analysis_scope.mode, QStringLiteral("selected_files"));
}

void TestScopeSelection::both_reset_controls_clear_alike_data()
{
    QTest::addColumn<bool>("from_field");
    QTest::newRow("Active selection card") << false;
    QTest::newRow("scope field") << true;
}

void TestScopeSelection::both_reset_controls_clear_alike()
{
    QFETCH(bool, from_field);
    Main &w = *window_;
    select_rows(w.listview_speaker_code, {1, 2});
    // Both filters are filled by hand so that the checks after the reset prove something. They are
    // optional values, and the reset must leave them absent, not merely empty.
    w.shared_state.conc_selected_files = QStringList{"a.txt"};
    w.shared_state.conc_selected_speakers = QStringList{"INT"};
    QSignalSpy signals_out(w.listview_speaker_code, &QListWidget::itemSelectionChanged);
    if (from_field) {
        // Sends the field's own request signal, which exercises the window's handling of it
        // without depending on where the field draws its clear control.
        emit w.controls().field_search_scope->clearScopeRequested();
    } else {
        qobject_cast<QAbstractButton *>(w.controls().calm_active_selection_reset.data())->click();
    }
    QVERIFY(w.shared_state.active_analysis_scope == Scope());
    QVERIFY(w.listview_speaker_code->selectedItems().isEmpty());
    QVERIFY(!w.shared_state.conc_selected_files && !w.shared_state.conc_selected_speakers);
    // Two speakers were selected and are now gone, yet the list has sent nothing: a reset clears
    // the selection as silently as choosing another list does.
    QCOMPARE(signals_out.count(), 0);
    QCOMPARE(w.controls().field_search_scope->text(), QStringLiteral("All text files"));
}

// The "edit" column names a change that reconciling() makes to the lists before the stored record
// is applied; an empty string means no change. A "*" in an expected label is replaced there by the
// unnamed group's item text.
void TestScopeSelection::reconciling_data()
{
    QTest::addColumn<Scope>("stored");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<Scope>("expected");
    // The stored labels x, y, z match no item on purpose, so the expected ones can only come from
    // the rows.
    QTest::newRow("a deleted text drops out, order kept")
        << scope_record("selected_files", "files", {"c.txt", "gone.txt", "a.txt"}, {"x", "y", "z"}) << ""
        << scope_record("selected_files", "files", {"c.txt", "a.txt"}, {"c.txt", "a.txt"});
    QTest::newRow("speakers keep their stored order")
        << scope_record("selected_speakers", "speakers", {"A", "INT"}, {}) << ""
        << scope_record("selected_speakers", "speakers", {"A", "INT"}, {"A", "INT"});
    QTest::newRow("the no-speaker value takes the entry's label")
        << scope_record("selected_speakers", "speakers", {NO_SPEAKER_SCOPE}, {"old"}) << ""
        << scope_record("selected_speakers", "speakers", {NO_SPEAKER_SCOPE}, {"No speaker assigned"});
    QTest::newRow("the no-speaker value once the corpus is empty")
        << scope_record("selected_speakers", "speakers", {NO_SPEAKER_SCOPE}, {"No speaker assigned"}) << "empty corpus"
        << Scope();
    QTest::newRow("a hidden text still matches")
        << scope_record("selected_files", "files", {"b.txt"}, {"b.txt"}) << "hide"
        << scope_record("selected_files", "files", {"b.txt"}, {"b.txt"});
    // Only the id links record and group. The stored name and the stored a.txt are both given up
    // in favour of what the item holds now.
    QTest::newRow("a renamed group shows its new name and members")
        << scope_record("selected_text_groups", "files", {"a.txt"}, {"Interviews"}, {"t1"}) << "rename"
        << scope_record("selected_text_groups", "files", {"d.txt"}, {"Talks"}, {"t1"});
    // The ids are stored as t2, t1 with no details. The result takes list order, t1 then t2, and
    // the members a, b, b, c become a, b, c.
    QTest::newRow("groups in list order") << scope_record("selected_text_groups", "files", {}, {}, {"t2", "t1"}) << ""
                                          << scope_record("selected_text_groups", "files", {"a.txt", "b.txt", "c.txt"},
                                                          {"Interviews", "*"}, {"t1", "t2"});
    QTest::newRow("the only group deleted")
        << scope_record("selected_speaker_groups", "speakers", {"B"}, {"B"}, {"s9"}) << "" << Scope();
    // The text a.txt does exist, so it is the mode alone that makes this record fall back to the
    // whole corpus.
    QTest::newRow("an unknown mode") << scope_record("selected_lines", "files", {"a.txt"}, {"a.txt"}) << "" << Scope();
}

void TestScopeSelection::reconciling()
{
    QFETCH(Scope, stored);
    QFETCH(QString, edit);
    QFETCH(Scope, expected);
    Main &w = *window_;
    if (edit == QLatin1String("empty corpus")) {
        // The texts go before the speaker codes are added again, so the list is refilled for a
        // corpus without texts; the no-speaker value must then find no match.
        w.listview_files_conc->clear();
        w.listview_speaker_code->clear();
        w.import_shared().add_speaker_code_items({"INT"});
    } else if (edit == QLatin1String("hide")) {
        // Row 1 is b.txt, the text the record names. A hidden row is still in the list, so a
        // sidebar filter must not remove texts from the scope.
        w.listview_files_conc->item(1)->setHidden(true);
    } else if (edit == QLatin1String("rename")) {
        QListWidgetItem *group = w.listview_files_conc_merged->item(0);
        group->setData(GROUP_NAME_ROLE, QStringLiteral("Talks"));
        group->setData(GROUP_MEMBERS_ROLE, QStringList{"d.txt"});
    }
    expected.source_labels.replaceInStrings(QStringLiteral("*"), w.listview_files_conc_merged->item(1)->text());
    // The record is put in place directly, without a selection, so the result depends on the
    // record and the items and not on which rows are selected.
    w.shared_state.active_analysis_scope = stored;
    const Scope reconciled = w.concordance_shared().reconcile_active_analysis_scope();
    QVERIFY2(reconciled == expected, qPrintable(describe(reconciled)));
    // A copy: the stored record stays, and reconciling the result changes nothing more.
    QVERIFY(w.shared_state.active_analysis_scope == stored);
    w.shared_state.active_analysis_scope = reconciled;
    QVERIFY(w.concordance_shared().reconcile_active_analysis_scope() == reconciled);
}

void TestScopeSelection::restoring_data()
{
    QTest::addColumn<Scope>("saved");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("field");
    // The saved order is d, gone, b, but a list can only show rows, so the expected selection is
    // rows 1 and 3, and the count in the field leaves out the missing text.
    QTest::newRow("texts, one gone") << scope_record("selected_files", "files", {"d.txt", "gone.txt", "b.txt"}, {})
                                     << "files" << QList<int>{1, 3} << "Selected text files (2)";
    QTest::newRow("the no-speaker entry") << scope_record("selected_speakers", "speakers", {NO_SPEAKER_SCOPE}, {})
                                          << "speakers" << QList<int>{0} << "No speaker assigned";
    // The saved record carries only the id; the name in the field has to come from the group's
    // item.
    QTest::newRow("a speaker group") << scope_record("selected_speaker_groups", "speakers", {}, {}, {"s1"})
                                     << "speaker groups" << QList<int>{0} << "Speaker group: Pair";
    QTest::newRow("nothing survives") << scope_record("selected_files", "files", {"gone.txt"}, {}) << "" << QList<int>{}
                                      << "All text files";
    QTest::newRow("no saved scope") << Scope() << "" << QList<int>{} << "All text files";
}

void TestScopeSelection::restoring()
{
    QFETCH(Scope, saved);
    QFETCH(QString, list);
    QFETCH(QList<int>, selected);
    QFETCH(QString, field);
    Main &w = *window_;
    // Left over from before: every list holds a selection the restore must drop.
    select_rows(w.listview_files_conc, {0});
    w.listview_speaker_code->item(2)->setSelected(true);
    w.listview_files_conc_merged->item(1)->setSelected(true);
    // A QSignalSpy is a QObject and cannot be copied or moved, so the vector holds pointers to
    // them.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QListWidget *each : QList<QListWidget *>{w.listview_files_conc, w.listview_files_conc_merged,
                                                  w.listview_speaker_code, w.listview_speaker_code_merged}) {
        spies.push_back(std::make_unique<QSignalSpy>(each, &QListWidget::itemSelectionChanged));
        spies.push_back(std::make_unique<QSignalSpy>(each->selectionModel(), &QItemSelectionModel::selectionChanged));
    }
    w.concordance_shared().restore_active_analysis_scope(saved);
    for (const auto &spy : spies) {
        QCOMPARE(spy->count(), 0);
    }
    QCOMPARE(w.controls().field_search_scope->text(), field);
    for (QListWidget *each : QList<QListWidget *>{w.listview_files_conc, w.listview_files_conc_merged,
                                                  w.listview_speaker_code, w.listview_speaker_code_merged}) {
        QList<int> rows;
        for (int row = 0; row < each->count(); ++row) {
            if (each->item(row)->isSelected()) {
                rows << row;
            }
        }
        // The empty name is ruled out first because list_named() would answer it with the speaker
        // groups, and that list would then be expected to hold a selection.
        const bool source = !list.isEmpty() && each == list_named(list);
        QCOMPARE(rows, source ? selected : QList<int>{});
        // In the source list the first selected row must also be the current one, and the other
        // lists must have no current row. A data row that names a list has to select at least one
        // row, or first() has nothing to return.
        QCOMPARE(each->currentItem(), source ? each->item(selected.first()) : nullptr);
    }
    QCOMPARE(w.active_scope_source_list(), list.isEmpty() ? nullptr : list_named(list));
}

void TestScopeSelection::random_selections_agree_with_a_model_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 2024u}) {
        // The seed forms the row's name, so a failing sequence can be run again by itself and
        // takes the same steps.
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestScopeSelection::random_selections_agree_with_a_model()
{
    QFETCH(quint32, seed);
    Main &w = *window_;
    QRandomGenerator random(seed);
    const QList<QListWidget *> lists{w.listview_files_conc, w.listview_files_conc_merged, w.listview_speaker_code,
                                     w.listview_speaker_code_merged};
    const QStringList all_texts{"a.txt", "b.txt", "c.txt", "d.txt"};
    const QStringList all_speakers{"INT", "B", "A"};
    Scope expected;
    // The one list that may still show a selection.
    QListWidget *holder = nullptr;
    for (int step = 0; step < 80; ++step) {
        // A draw of 0 to 5 selects rows, 6 or 7 edits a group, and 8 or 9 changes the corpus, so
        // about six steps in ten are selections.
        const quint32 kind = random.bounded(10u);
        QString what;
        if (kind < 6) {
            QListWidget *list = lists.at(static_cast<int>(random.bounded(4u)));
            QList<int> rows;
            for (int row = 0; row < list->count(); ++row) {
                // Each row is taken with a chance of one in three. For the four texts that leaves
                // no row in 16 of 81 draws, so deselecting comes up regularly as well.
                if (random.bounded(3u) == 0) {
                    rows << row;
                }
            }
            what = QStringLiteral("select %1 in %2").arg(rows.size()).arg(list->objectName());
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (QListWidget *each : lists) {
                spies.push_back(std::make_unique<QSignalSpy>(each, &QListWidget::itemSelectionChanged));
            }
            // Noted before the new selection is made. Both lists of rows are ascending, so
            // comparing them tells whether the selection really changes.
            QList<int> before;
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->isSelected()) {
                    before << row;
                }
            }
            const bool changes = before != rows;
            // Asked with the model's mode before the model moves on, because the cases below need
            // the list behind the old scope.
            QListWidget *source = w.active_scope_source_list(expected.mode);
            select_rows(list, rows);
            if (!changes) {
                // The same selection again is no change: nothing is heard, nothing moves.
            } else if (!rows.isEmpty()) {
                // The model reads the selection that select_rows() has just made, so this cannot
                // be moved above that call.
                expected = normalised(model_from_selection(list));
                holder = list;
            } else if (list == source) {
                expected = Scope();
                holder = nullptr;
            } else if (list == holder) {
                // Reached when the list shows a selection that does not make the scope, such as a
                // lone group without members. Deselecting it ends the selection but leaves the
                // scope alone.
                holder = nullptr;
            }
            // Only the user's list speaks, once, when its selection really changed.
            for (int index = 0; index < lists.size(); ++index) {
                // Other lists may lose their selection in this step, but the window clears them
                // silently, so their count stays at zero.
                const int expected_signals = lists.at(index) == list && changes ? 1 : 0;
                QVERIFY2(spies.at(static_cast<std::size_t>(index))->count() == expected_signals,
                         qPrintable(what + QStringLiteral(": signals of ") + lists.at(index)->objectName()));
            }
        } else if (kind < 8) {
            // A group edited: new members (some not in any list) or a new name.
            QListWidget *list = random.bounded(2u) == 0 ? w.listview_files_conc_merged : w.listview_speaker_code_merged;
            // Corpus changes remove speaker groups that lose all their members and nothing here
            // adds any back, so later in a run this list may be empty.
            if (list->count() == 0) {
                continue;
            }
            QListWidgetItem *group = list->item(static_cast<int>(random.bounded(static_cast<quint32>(list->count()))));
            const QStringList pool = list == w.listview_files_conc_merged ? all_texts : all_speakers;
            QStringList members;
            for (const QString &member : pool) {
                if (random.bounded(2u) == 0) {
                    members << member;
                }
            }
            what = QStringLiteral("edit group %1").arg(group->text());
            // The data is written straight into the item; the calls that follow bring its display
            // and the search scope up to date. The model comes last because the label of an
            // unnamed group is read from the item's text.
            group->setData(GROUP_MEMBERS_ROLE, members);
            group->setData(GROUP_NAME_ROLE, random.bounded(2u) == 0 ? QString() : QStringLiteral("G%1").arg(step));
            w.corpus_shared().update_group_item_display(group);
            w.update_search_scope_options();
            expected = model_reconciled(expected);
        } else {
            // A corpus change leaves some speakers; their groups keep only those.
            QStringList speakers;
            for (const QString &speaker : all_speakers) {
                // Each speaker stays with a chance of two in three, so about one change in 27
                // leaves none at all.
                if (random.bounded(3u) != 0) {
                    speakers << speaker;
                }
            }
            what = QStringLiteral("corpus change to %1").arg(speakers.join(QLatin1Char(',')));
            w.refresh_after_corpus_change(QStringLiteral("a.txt"), speakers);
            // The speaker list is filled anew without a selection, but the scope can live on for
            // the speakers that remain. From here the scope may name speakers while no list shows
            // a selection.
            if (holder == w.listview_speaker_code) {
                holder = nullptr;
            }
            // A removed selected group changes the group list's own selection; either way the
            // scope is what the current lists make of the record.
            expected = model_reconciled(expected);
            // The group list is given up as holder only when its selection is really gone. A
            // selected group without members also goes with a whole-corpus scope, yet its row is
            // still selected.
            if (expected.mode == QLatin1String("all") && holder == w.listview_speaker_code_merged &&
                w.listview_speaker_code_merged->selectedItems().isEmpty()) {
                holder = nullptr;
            }
        }
        const Scope &actual = w.shared_state.active_analysis_scope;
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("step %1 (%2): %3, model %4")
                                                    .arg(step)
                                                    .arg(what, describe(actual), describe(expected))));
        // The scope must already agree with the lists after each step, so reconciling it once more
        // may not alter it.
        const Scope reconciled = w.concordance_shared().reconcile_active_analysis_scope();
        QVERIFY2(reconciled == actual, qPrintable(QStringLiteral("step %1: reconciling changes the scope").arg(step)));
        for (QListWidget *each : lists) {
            // The holder is only allowed a selection and is not required to have one; the rule
            // checked here is that no other list has any.
            if (each != holder) {
                QVERIFY2(
                    each->selectedItems().isEmpty(),
                    qPrintable(
                        QStringLiteral("step %1 (%2): %3 keeps a selection").arg(step).arg(what, each->objectName())));
            }
        }
    }
}

// The test needs a QApplication for its widgets, which this macro creates. The class is declared
// in a source file, so its moc output is included below.
QTEST_MAIN(TestScopeSelection)
#include "test_scope_selection.moc"
