// The window's one-time wiring and its close: what the wiring sets up, the order of slots
// on shared signals, the browse timer's coalescing, and the close's order, its refusal and
// its guarded steps, with a concordance thread still running. Then the guard over the glue
// between the window and its own widgets, read from the running window: every lookup by
// name finds its widget, every live control reaches a receiver, the saved workspace comes
// back in the widgets, and New Project looks like a fresh start.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_closing.h"
#include "window/core/word_list_shared.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/project/project_part.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/shell/shell_part.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "support/window/stand_in_window.h"

#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "search_request_recorder.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_results_card.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/scope_line_edit.h"
#include "widgets/veldran_popup_window.h"
#include "widgets/word_list_sidebar_delegate.h"
#include "window/concordance/concordance_page_rules.h"
#include "window/core/named_lookup.h"
#include "worker/worker.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

// A window whose update-checker shutdown is recorded, or fails, so that the close's
// order and its going on past a failing step can be watched.
class WiringWindow : public veldran::test::StandInWindow {
public:
    // Borrowed, not owned: script_close_seams points it at the fixture's step list, and while it
    // is null nothing is recorded. The list has to outlive the window, which holds because cleanup
    // destroys the window while the list still exists.
    QStringList *steps = nullptr;
    // When set, the override below throws instead of calling the base shutdown, so the close meets
    // an exception partway through its steps.
    bool fail_update_checker = false;

    void shutdown_update_checker() override
    {
        // The step is noted before the possible throw, so a failing shutdown still shows up in the
        // list. That is how a test can tell a step that was tried and failed from one that was
        // skipped.
        if (steps != nullptr) {
            *steps << QStringLiteral("update checker");
        }
        // The exception's text matters: the failing-close test expects it after the step's name,
        // as "shutdown_update_checker: checker stuck". The base shutdown is not reached on this
        // path.
        if (fail_update_checker) {
            throw std::runtime_error("checker stuck");
        }
        StandInWindow::shutdown_update_checker();
    }
};

// Lets the data tables below carry JSON values through addColumn, newRow and QFETCH. The macro has
// to stand at global scope and before the first such use, hence its place ahead of the unnamed
// namespace.
Q_DECLARE_METATYPE(veldran::ordered_json)

namespace {

using veldran::ordered_json;

#define QVERIFY_RETURN_FALSE(condition)                                                                                \
    if (!(condition)) {                                                                                                \
        return false;                                                                                                  \
    }

// Whether anything listens to a signal of the object: the count is protected in QObject,
// and a class of QObject's may name it for any object, not cast the object to itself.
struct SignalProbe : QObject {
    // Takes the signal as the SIGNAL() macro writes it, since the receiver count looks it up by
    // that string. The result says how many connections exist, not what the connected slots do.
    static int receivers_of(const QObject *object, const char *signal)
    {
        // Naming the member through the derived class satisfies the protected access check, yet
        // the pointer's type is still a member of QObject. It can therefore be applied to an
        // object that is no SignalProbe, without a cast.
        const auto receivers = &SignalProbe::receivers;
        return (object->*receivers)(signal);
    }
};

// True at the first signal with a connection. A signature the object's class does not have counts
// as zero receivers, so a list may name several overloads and be asked of different kinds of
// object.
bool has_receiver(const QObject *object, std::initializer_list<const char *> signals_to_ask)
{
    for (const char *signal : signals_to_ask) {
        if (SignalProbe::receivers_of(object, signal) > 0) {
            return true;
        }
    }
    return false;
}

// Tries four ways a click can have an effect, from the most direct to the least: the button's own
// signals, an attached menu, a tool button's default action, and the signals of its button group.
// Only a button that has none of them is reported as dead.
bool button_reaches_something(const QAbstractButton *button)
{
    if (has_receiver(button, {SIGNAL(clicked(bool)), SIGNAL(clicked()), SIGNAL(pressed()), SIGNAL(released()),
                              SIGNAL(toggled(bool))})) {
        return true;
    }
    // A push button with a menu opens it by itself and needs no slot of the window's. Whether the
    // entries in that menu lead anywhere is asked separately, of the menu's actions.
    if (const auto *push = qobject_cast<const QPushButton *>(button); push != nullptr && push->menu() != nullptr) {
        return true;
    }
    // A click on a tool button with a default action triggers that action, so the button counts as
    // live here even if nobody listens to the button.
    if (const auto *tool = qobject_cast<const QToolButton *>(button);
        tool != nullptr && (tool->menu() != nullptr || tool->defaultAction() != nullptr)) {
        return true;
    }
    // Exclusive choices are often wired once on the group, by button or by id, and then the single
    // buttons have no connection of their own. Without this last question each of them would be
    // called dead.
    const QButtonGroup *group = button->group();
    return group != nullptr &&
           has_receiver(group, {SIGNAL(buttonClicked(QAbstractButton *)), SIGNAL(buttonClicked(int)),
                                SIGNAL(idClicked(int)), SIGNAL(buttonToggled(QAbstractButton *, bool)),
                                SIGNAL(idToggled(int, bool)), SIGNAL(buttonPressed(QAbstractButton *))});
}

// Separators have nothing to trigger, an action with a submenu opens it, and a widget action only
// carries a widget into the menu. These three pass without a receiver; any other action needs a
// connection of its own or on its group.
bool action_reaches_something(const QAction *action)
{
    if (action->isSeparator() || action->menu() != nullptr || qobject_cast<const QWidgetAction *>(action) != nullptr) {
        return true;
    }
    if (has_receiver(action, {SIGNAL(triggered(bool)), SIGNAL(triggered()), SIGNAL(toggled(bool))})) {
        return true;
    }
    // Actions in a group may be handled by one slot on the group's triggered signal, which
    // receives the chosen action. An action in no group that got this far has no receiver at all.
    const QActionGroup *group = action->actionGroup();
    return group != nullptr && has_receiver(group, {SIGNAL(triggered(QAction *))});
}

// A widget's place under `root`: for each step down its object name, or its class when it
// has none, and its rank among the siblings that share them.
QString widget_path(const QObject *widget, const QObject *root)
{
    QStringList steps;
    // Climbs from the widget to the root and prepends each step, so the path reads from the top
    // down and leaves the root itself out. If the root is no ancestor, the climb ends at the
    // object without a parent.
    for (const QObject *step = widget; step != nullptr && step != root; step = step->parent()) {
        // Siblings are alike only when both object name and exact class match, so an unnamed label
        // is ranked among unnamed labels and not among unnamed buttons.
        const auto alike = [step](const QObject *other) {
            return other->objectName() == step->objectName() && other->metaObject() == step->metaObject();
        };
        int rank = 0;
        // A stack raises the page it shows above its siblings: its own order stays.
        if (const auto *stack = qobject_cast<const QStackedWidget *>(step->parent());
            stack != nullptr && step->isWidgetType()) {
            // Counts like pages standing before this one in the stack's own index order. The
            // const_cast is there because indexOf takes a non-const widget; nothing is changed.
            // For a child widget that is no page indexOf gives -1, the loop does not run and the
            // rank stays 0.
            for (int index = 0; index < stack->indexOf(static_cast<QWidget *>(const_cast<QObject *>(step))); ++index) {
                rank += alike(stack->widget(index)) ? 1 : 0;
            }
        } else if (const QObject *parent = step->parent()) {
            // Counts like siblings that come earlier among the parent's children. With an unnamed
            // QLabel, a QPushButton and another unnamed QLabel, the ranks are 0, 0 and 1, and the
            // steps read "QLabel", "QPushButton" and "QLabel[1]".
            for (const QObject *sibling : parent->children()) {
                if (sibling == step) {
                    break;
                }
                rank += alike(sibling) ? 1 : 0;
            }
        }
        const QString name =
            step->objectName().isEmpty() ? QLatin1String(step->metaObject()->className()) : step->objectName();
        steps.prepend(rank == 0 ? name : QStringLiteral("%1[%2]").arg(name).arg(rank));
    }
    // The shell's frame around every workspace says nothing about any of them.
    const QString shell = QStringLiteral("centralwidget/calmWorkspaceShell/calmWorkspaceBody/calmContentStack/");
    // "centralwidget/calmWorkspaceShell/calmWorkspaceBody/calmContentStack/page/field" becomes
    // "page/field". A widget outside that stack, such as one in the rail, keeps its full path.
    // Both sides of a comparison come from this function, so keys match as long as both windows
    // are built alike.
    const QString path = steps.join(QLatin1Char('/'));
    return path.startsWith(shell) ? path.mid(shell.size()) : path;
}

// A condition for qWaitFor to poll, which handles events between calls so that finishing work can
// report back. Being idle takes three things together: no listed operation registered as active,
// no worker thread still held, and no generation flag set.
bool window_idle(Main &window)
{
    for (const char *operation : {"concordance", "word_list", "sequences", "statistics", "clipboard_add"}) {
        if (window.services_shared().heavy_operation_is_active(QString::fromLatin1(operation))) {
            return false;
        }
    }
    // The thread pointers are asked as well as the registry, because a test that destroys or
    // compares a window needs the threads gone and not merely the operations signed off.
    return window.concordance_part().concordance_area().search_thread().isNull() &&
           window.word_list_part().word_list_area().run_thread().isNull() &&
           window.sequences_part().sequences_area().thread() == nullptr &&
           window.statistics_part().statistics_area().run_thread().isNull() &&
           window.transcript_part().transcript_area().load_thread().isNull() &&
           !window.statistics_part().statistics_area().generation_running() &&
           !window.word_list_part().word_list_area().generation_running();
}

// Each workspace shown once through the rail, as the user opens it.
void visit_every_workspace(Main &window)
{
    // Events are handled after each click so that work a page posts while opening runs before the
    // next page is asked for. Ending on the first button leaves the window on the same workspace
    // whatever was shown before.
    for (CalmRailButton *button : window.controls().calm_navigation_rail->workspace_buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QTest::mouseClick(window.controls().calm_navigation_rail->workspace_buttons.front(), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// What a control holds: the text typed into it, the number or entry chosen, whether it is
// ticked, and for a button shown what it says and whether it can be clicked. A button
// kept out of view says and allows what its page sets once shown.
std::optional<QString> held_value(const QWidget *widget, bool shown)
{
    // A text of 80 characters is quoted whole; one of 120 reads as "of 120 characters" and its
    // first 80. Both parts go into a single arg call, because in a chained call a "%2" inside the
    // text itself could be taken for a placeholder.
    const auto quoted = [](const QString &text) {
        // A long text is told apart by its length and its start.
        return text.size() <= 80 ? QStringLiteral("\u201c%1\u201d").arg(text)
                                 : QStringLiteral("of %1 characters \u201c%2\u2026\u201d")
                                       .arg(QString::number(text.size()), text.left(80));
    };
    if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
        // A spin box's or combo box's own field repeats what the box shows.
        const QWidget *box = widget->parentWidget();
        // Returning nothing here keeps one change from being counted twice, once for the box and
        // once for the field inside it. The box itself comes by as a widget of its own and is
        // described further down.
        if (qobject_cast<const QAbstractSpinBox *>(box) != nullptr || qobject_cast<const QComboBox *>(box) != nullptr) {
            return std::nullopt;
        }
        return QStringLiteral("field ") + quoted(field->text());
    }
    if (const auto *editor = qobject_cast<const QPlainTextEdit *>(widget)) {
        return QStringLiteral("text ") + quoted(editor->toPlainText());
    }
    if (const auto *editor = qobject_cast<const QTextEdit *>(widget)) {
        return QStringLiteral("text ") + quoted(editor->toPlainText());
    }
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget)) {
        return QStringLiteral("spin box ") + quoted(spin->text());
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        // The index is kept beside the text so that two entries with the same wording stay
        // distinct. A combo box with nothing chosen reads as index -1 with an empty text.
        return QStringLiteral("choice %1 ").arg(combo->currentIndex()) + quoted(combo->currentText());
    }
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    // Out of view, a plain push button holds nothing worth comparing, so it yields no value; a
    // checkable one still holds its tick and goes on.
    if (button == nullptr || (!shown && !button->isCheckable())) {
        return std::nullopt;
    }
    // A shown, checkable button reads like "button “Match case” enabled, unchecked". The same
    // button out of view reads "button, unchecked", as its text and enabled state are left out
    // there.
    QString held = QStringLiteral("button");
    if (shown) {
        held += QLatin1Char(' ') + quoted(button->text()) +
                (button->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled"));
    }
    if (button->isCheckable()) {
        held += button->isChecked() ? QStringLiteral(", checked") : QStringLiteral(", unchecked");
    }
    return held;
}

// What each workspace shows, page by page: its labels' texts, what its controls hold and
// how many rows its tables hold. Then what every control shown in none of them holds, for
// the option popups and the controls kept behind the shown ones, which show it later.
QMap<QString, QString> shown_state(Main &window)
{
    // A prompt already answered is on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMap<QString, QString> shown;
    // Collects the widgets seen in at least one workspace, including those that hold no value, so
    // that the second pass reports only what no workspace showed.
    QSet<const QWidget *> seen;
    const QList<CalmRailButton *> &buttons = window.controls().calm_navigation_rail->workspace_buttons;
    const auto passing = [&window](const QWidget *widget) {
        // A toast reports a step just taken and leaves by itself; a field's own clear button
        // fades out rather than hides, and the field's text says whether it has any use.
        return widget_path(widget, &window).contains(QLatin1String("NotificationLane")) ||
               qstrcmp(widget->metaObject()->className(), "QLineEditIconButton") == 0;
    };
    for (int index = 0; index < buttons.size(); ++index) {
        QTest::mouseClick(buttons[index], Qt::LeftButton);
        QCoreApplication::processEvents();
        // The workspace name is taken by position, so the rail's buttons and the WORKSPACES table
        // have to stay in the same order. With them out of step, values would be filed under
        // another workspace's name.
        const QString workspace = CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(index)].first;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            // Visibility is asked relative to the window, which leaves out widgets on hidden stack
            // pages and in closed popups. A widget shared by several workspaces, such as one in
            // the menu bar, is recorded once for each of them.
            if (!widget->isVisibleTo(&window) || passing(widget)) {
                continue;
            }
            seen.insert(widget);
            const QString key = workspace + QStringLiteral(": ") + widget_path(widget, &window);
            // Labels come first because held_value knows nothing of them. The timing pattern turns
            // "in 0.42 s" into "in n s"; the word boundary after the s keeps it from touching
            // "0.42 seconds". Without this, two identical runs would differ by their speed.
            if (const auto *label = qobject_cast<QLabel *>(widget)) {
                // A timing says which run it was, not how long the machine took.
                shown[key] = QStringLiteral("label \u201c%1\u201d")
                                 .arg(QString(label->text())
                                          .replace(QRegularExpression(QStringLiteral("\\d+\\.\\d+ s\\b")),
                                                   QStringLiteral("n s")));
            } else if (const auto *view = qobject_cast<QAbstractItemView *>(widget)) {
                // Only the number of rows is compared, not the cells, and a view without a model
                // counts as 0 rows. A table left filled after New Project is caught by its count.
                shown[key] = QStringLiteral("%1 rows").arg(view->model() != nullptr ? view->model()->rowCount() : 0);
            } else if (const std::optional<QString> value = held_value(widget, true)) {
                shown[key] = *value;
            }
        }
    }
    // Goes back to the first workspace before the second pass, so that the hidden controls are
    // read from the same situation each time.
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // A closed popup fills itself from the window each time it opens.
        if (seen.contains(widget) || passing(widget) ||
            (widget->window() != &window && !widget->window()->isVisible())) {
            continue;
        }
        // False tells held_value that the widget is out of view, so plain buttons yield nothing.
        // The "behind: " prefix keeps these keys apart from the ones filed under a workspace.
        if (const std::optional<QString> value = held_value(widget, false)) {
            shown[QStringLiteral("behind: ") + widget_path(widget, &window)] = *value;
        }
    }
    return shown;
}

// How a saved field is set in its widget and read back from it.
struct SavedField {
    // Puts the field to a value other than its default, through the widget the user would work
    // with where there is one. The expected result stands in the data table of the saved-fields
    // test and has to be changed along with it.
    std::function<void(Main &)> set;
    // Reads the value back as JSON in the form the project stores. It may look at another place
    // than the setter wrote to: radio_ends_with is set through the match combo box and read from
    // the radio button that has to follow it.
    std::function<ordered_json(Main &)> read;
};

const std::map<QString, SavedField> &saved_fields()
{
    // Built once, at the first call. Each key is also the name under which the project's state
    // holds the value, since the test looks it up there. Walking the map goes in key order, so
    // when all setters run, between_markers comes before radio_ends_with and the match combo box
    // is left at index 2.
    static const std::map<QString, SavedField> fields = {
        {"lineEdit",
         {[](Main &w) { QTest::keyClicks(w.lineEdit, QStringLiteral("put a")); },
          [](Main &w) { return ordered_json(w.lineEdit->text().toStdString()); }}},
        {"radio_ends_with",
         {[](Main &w) { w.concordance_shared().concordance_page().calm_match_combo->setCurrentIndex(2); },
          [](Main &w) { return ordered_json(w.radio_ends_with->isChecked()); }}},
        {"between_markers",
         {[](Main &w) {
              // The entry is found by its label, so reordering the combo box does not matter here.
              // If the label were missing, findText would give -1, the choice would be emptied and
              // the read below would return false.
              w.concordance_shared().concordance_page().calm_match_combo->setCurrentIndex(
                  w.concordance_shared().concordance_page().calm_match_combo->findText(
                      veldran::window::BETWEEN_MARKERS_LABEL));
          },
          [](Main &w) {
              // Two things have to agree: the chosen entry, and the search field's placeholder
              // that goes with it. A restore that set the combo box without switching the field
              // would read as false.
              return ordered_json(w.concordance_shared().concordance_page().calm_match_combo->currentText() ==
                                      veldran::window::BETWEEN_MARKERS_LABEL &&
                                  w.lineEdit->placeholderText().startsWith(QStringLiteral("Start marker")));
          }}},
        {"max_between_words",
         {[](Main &w) { w.controls().calm_marker_limit_spin->setValue(7); },
          [](Main &w) { return ordered_json(w.controls().calm_marker_limit_spin->value()); }}},
        {"case_sensitive",
         {[](Main &w) { w.controls().check_case_sensitive->setChecked(true); },
          [](Main &w) { return ordered_json(w.controls().check_case_sensitive->isChecked()); }}},
        {"search_comments",
         {[](Main &w) { w.controls().check_search_comments->setChecked(true); },
          [](Main &w) { return ordered_json(w.controls().check_search_comments->isChecked()); }}},
        {"partial_final_word",
         {[](Main &w) {
              QTest::keyClicks(w.lineEdit, QStringLiteral("put a"));
              w.controls().check_partial_final_word->setChecked(true);
          },
          [](Main &w) { return ordered_json(w.controls().check_partial_final_word->isChecked()); }}},
        {"highlight_matched_tokens",
         {[](Main &w) { w.controls().check_highlight_matched_tokens->setChecked(false); },
          [](Main &w) { return ordered_json(w.controls().check_highlight_matched_tokens->isChecked()); }}},
        {"context_characters",
         {[](Main &w) { w.controls().spin_context_chars->setValue(240); },
          [](Main &w) { return ordered_json(w.controls().spin_context_chars->value()); }}},
        {"context_words",
         {[](Main &w) { w.controls().spin_context_words->setValue(25); },
          [](Main &w) { return ordered_json(w.controls().spin_context_words->value()); }}},
        {"context_mode",
         {[](Main &w) {
              // Takes the user's route: open the width popup, pick words, press Apply. The read
              // asks the shared context mode rather than a button, so it tells whether the choice
              // arrived where the window keeps it.
              QTest::mouseClick(w.concordance_part().calm_context_width_button, Qt::LeftButton);
              QTest::mouseClick(w.controls().calm_context_words_button, Qt::LeftButton);
              QTest::mouseClick(qobject_cast<QAbstractButton *>(w.controls().calm_context_apply_button.data()),
                                Qt::LeftButton);
          },
          [](Main &w) { return ordered_json(w.concordance_shared().context_mode.toStdString()); }}},
        {"search_left_tab",
         {[](Main &w) { w.tabWidget->setCurrentIndex(1); },
          [](Main &w) { return ordered_json(w.tabWidget->currentIndex()); }}},
        {"radio_sort_frequency",
         {[](Main &w) { w.radio_sort_frequency->setChecked(true); },
          [](Main &w) { return ordered_json(w.radio_sort_frequency->isChecked()); }}},
        {"word_list_case_sensitive",
         {[](Main &w) { w.controls().check_word_list_case_sensitive->setChecked(true); },
          [](Main &w) { return ordered_json(w.controls().check_word_list_case_sensitive->isChecked()); }}},
        {"word_list_filter_text",
         {[](Main &w) { QTest::keyClicks(w.controls().word_list_filter_edit, QStringLiteral("ab")); },
          [](Main &w) { return ordered_json(w.controls().word_list_filter_edit->text().toStdString()); }}},
        {"word_list_minimum_frequency",
         {[](Main &w) { qobject_cast<QSpinBox *>(w.controls().word_list_min_frequency.data())->setValue(3); },
          [](Main &w) {
              return ordered_json(qobject_cast<QSpinBox *>(w.controls().word_list_min_frequency.data())->value());
          }}},
        {"sequence_filter_text",
         {[](Main &w) { QTest::keyClicks(w.controls().sequence_filter_edit, QStringLiteral("go")); },
          [](Main &w) { return ordered_json(w.controls().sequence_filter_edit->text().toStdString()); }}},
        {"sequence_filter_mode",
         {[](Main &w) { w.controls().sequence_filter_mode_combo->setCurrentIndex(1); },
          [](Main &w) { return ordered_json(w.sequences_shared().current_sequence_filter_mode().toStdString()); }}},
        {"sequence_minimum_frequency",
         {[](Main &w) { w.controls().sequence_min_frequency->setValue(5); },
          [](Main &w) { return ordered_json(w.controls().sequence_min_frequency->value()); }}},
        {"sequence_length",
         {[](Main &w) { QTest::mouseClick(w.controls().sequence_length_group->button(3), Qt::LeftButton); },
          [](Main &w) { return ordered_json(w.controls().sequence_length_group->checkedId()); }}},
        {"exclude_exact_matches",
         {[](Main &w) {
              // Enabled by hand because the saved-fields test sets this option without running a
              // search first. The box then stands both enabled and ticked when the project is
              // saved.
              w.controls().check_exclude_exact->setEnabled(true);
              w.controls().check_exclude_exact->setChecked(true);
          },
          [](Main &w) { return ordered_json(w.controls().check_exclude_exact->isChecked()); }}},
        {"label_file_name",
         {[](Main &w) { w.set_word_list_scope_summary(QStringLiteral("Entire corpus")); },
          [](Main &w) {
              // The shared text holds the summary without its prefix, so the prefix is added here:
              // "Entire corpus" reads as "Scope: Entire corpus", the form in which the project
              // stores it.
              return ordered_json(("Scope: " + w.transcript_shared()._word_list_scope_summary_text).toStdString());
          }}},
    };
    return fields;
}

// Gives every control the user can reach on the shown page another value than it holds:
// a word typed into each field and text editor, each spin box one step up, each list's
// last entry chosen and each option that is off ticked. Which workspace and which page of
// the sidebar are shown is where the user is, not a value, and stays as it is. A control
// that a change brings into view gets its turn too.
void change_every_shown_control(Main &window)
{
    // Buttons that switch the workspace or the sidebar page are checkable too, so without this
    // list the loop below would click them and leave the page it is working on.
    QList<const QObject *> navigation;
    for (CalmRailButton *button : window.controls().calm_navigation_rail->workspace_buttons) {
        navigation << button;
    }
    for (const QPointer<QAbstractButton> &button : window.shell_part().calm_sidebar_buttons) {
        navigation << button.data();
    }
    // Each control gets one turn at most. That is also what ends the outer loop: a further pass is
    // made only after a pass that added to this set, and the set cannot grow past the number of
    // controls.
    QSet<QWidget *> changed;
    for (bool more = true; more;) {
        more = false;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            // Disabled and hidden controls are passed over without being marked, so one that a
            // later change enables or reveals is still picked up in the next pass.
            if (changed.contains(widget) || !widget->isVisibleTo(&window) || !widget->isEnabled() ||
                navigation.contains(widget) || window.controls().calm_navigation_rail->isAncestorOf(widget)) {
                continue;
            }
            auto *field = qobject_cast<QLineEdit *>(widget);
            auto *editor = qobject_cast<QPlainTextEdit *>(widget);
            auto *spin = qobject_cast<QAbstractSpinBox *>(widget);
            auto *combo = qobject_cast<QComboBox *>(widget);
            auto *option = qobject_cast<QAbstractButton *>(widget);
            // The field inside a spin box is left out, as the box is stepped by key in its own
            // branch and typed letters would not make a number.
            if (field != nullptr && !field->isReadOnly() &&
                qobject_cast<QAbstractSpinBox *>(field->parentWidget()) == nullptr) {
                QTest::mouseClick(field, Qt::LeftButton);
                QTest::keyClicks(field, QStringLiteral("ness"));
            } else if (editor != nullptr && !editor->isReadOnly()) {
                QTest::mouseClick(editor->viewport(), Qt::LeftButton);
                // The keys go to the editor, but the click goes to its viewport, which is the
                // child that receives mouse events in a scrolling text widget.
                QTest::keyClicks(editor, QStringLiteral("[S1] so you know the darkness"));
            } else if (spin != nullptr && !spin->isReadOnly()) {
                spin->setFocus();
                // One Up key raises the value by the box's own single step. A box already at its
                // maximum keeps its value.
                QTest::keyClick(spin, Qt::Key_Up);
            } else if (combo != nullptr && combo->count() > 1) {
                // A combo box with one entry or none has no other value to take, so it falls
                // through to the branch that leaves it alone.
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_End);
            } else if (option != nullptr && option->isCheckable() && !option->isChecked()) {
                QTest::mouseClick(option, Qt::LeftButton);
            } else {
                // Nothing was done to this widget, so it is neither marked as changed nor counted
                // as a reason for another pass. An option that is ticked now may still get its
                // turn if a later change unticks it.
                continue;
            }
            changed.insert(widget);
            more = true;
            // Lets the effects of the change run, such as showing or enabling other controls,
            // before the next widget's visibility is asked.
            QCoreApplication::processEvents();
        }
    }
}

// Every workspace put to work through its own controls: a search, sorted, its rows ticked
// and added to the clipboard, a word list, sequences, statistics and a transcript shown;
// then every option a project saves set, and every control of every workspace and every
// sidebar page changed.
bool use_every_workspace(Main &window)
{
    // The texts listed as an import lists them.
    QStringList names;
    // The lines go into the shared state and the same names into the file list. Both are needed:
    // searches read the lines, while the list is what the user sees and picks a transcript from.
    window.shared_state.combined_files_lines = veldran::test::fixture_concordance_corpus(&names);
    for (const QString &name : names) {
        window.import_shared().add_corpus_file_item(name);
    }
    // The pages are opened once before any work, so that the controls used below have been through
    // their first showing.
    visit_every_workspace(window);
    if (veldran::test::search_through_window(window, QStringLiteral("the")) == nullptr) {
        return false;
    }
    QHeaderView *header = window.table_results_concordance->horizontalHeader();
    // Aims at the middle of the first column's header: a section starting at 0, 120 wide and 30
    // high, is clicked at (60, 15). Column 0 is one of the sortable ones, so this sorts the
    // results as a user would.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    // Ticking has to come before adding, as the ticked rows are what the next button sends to the
    // clipboard.
    QTest::mouseClick(window.btn_check_boxes_results, Qt::LeftButton);
    QTest::mouseClick(window.controls().calm_add_to_clipboard_button, Qt::LeftButton);
    // One wait covers both the search and the clipboard copy, since window_idle asks for
    // "clipboard_add" too. After 30 seconds without rest the function gives up and the calling
    // test fails.
    if (!QTest::qWaitFor([&window] { return window_idle(window); }, 30000)) {
        return false;
    }
    // The positions used below follow the rail's order: 0 concordance, 1 word list, 2 sequences, 3
    // statistics, 4 transcript. Reordering the rail means changing these indexes too.
    const QList<CalmRailButton *> &rail = window.controls().calm_navigation_rail->workspace_buttons;
    QTest::mouseClick(rail[1], Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QAbstractButton *>(window.controls().calm_generate_word_list_button.data()),
                      Qt::LeftButton);
    // Each run is waited out before the next is started, so that no two analyses overlap and each
    // result exists when it is checked further down.
    QVERIFY_RETURN_FALSE(QTest::qWaitFor([&window] { return window_idle(window); }, 30000));
    QTest::mouseClick(rail[2], Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QAbstractButton *>(window.controls().calm_generate_sequences_button.data()),
                      Qt::LeftButton);
    QVERIFY_RETURN_FALSE(QTest::qWaitFor([&window] { return window_idle(window); }, 30000));
    QTest::mouseClick(rail[3], Qt::LeftButton);
    QTest::mouseClick(window.controls().statistics_generate_button, Qt::LeftButton);
    QVERIFY_RETURN_FALSE(QTest::qWaitFor([&window] { return window_idle(window); }, 30000));
    // A file has to be current before the transcript workspace opens, otherwise there is nothing
    // for it to show and the file name label would keep its dash.
    window.listview_files_conc->setCurrentRow(0);
    QTest::mouseClick(rail[4], Qt::LeftButton);
    QVERIFY_RETURN_FALSE(QTest::qWaitFor([&window] { return window_idle(window); }, 30000));
    // Moves the text size off its default, which gives the fresh-start test the one setting of
    // this page that a new project is meant to keep.
    QTest::mouseClick(qobject_cast<QAbstractButton *>(window.controls().file_view_zoom_in.data()), Qt::LeftButton);
    QTest::mouseClick(rail[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    // Taken now, while the results are still there: the setters and changes below may empty them.
    // It is returned only at the end, so even when a result is missing the controls are still put
    // through their changes.
    const bool used = window.shared_state.table_results_to_export_model->rowCount() > 0 &&
                      window.controls().word_list_source_model != nullptr &&
                      window.controls().sequence_source_model != nullptr &&
                      window.label_FileName->text() != QStringLiteral("\u2014");

    for (const auto &[key, field] : saved_fields()) {
        // The sidebar page is where the user is.
        if (key != QLatin1String("search_left_tab")) {
            field.set(window);
        }
    }
    // Each workspace is combined with each sidebar page, because a control is changed only while
    // it is in view. Going back to the first sidebar page gives each workspace the same starting
    // point.
    for (CalmRailButton *workspace : rail) {
        QTest::mouseClick(workspace, Qt::LeftButton);
        for (const QPointer<QAbstractButton> &page : window.shell_part().calm_sidebar_buttons) {
            QTest::mouseClick(page, Qt::LeftButton);
            change_every_shown_control(window);
        }
        QTest::mouseClick(window.shell_part().calm_sidebar_buttons.front(), Qt::LeftButton);
    }
    QTest::mouseClick(rail[0], Qt::LeftButton);
    // Changing a control can set off work of its own, so the window is brought to rest again
    // before the caller saves, reloads or compares it.
    QVERIFY_RETURN_FALSE(QTest::qWaitFor([&window] { return window_idle(window); }, 30000));
    return used;
}

}  // namespace

// Qt Test runs init and cleanup around each test and each data row, so they all start with a new
// WiringWindow. The last four tests leave that window alone and build their own with shown_window
// and a local prompt script, whose failures cleanup does not see.
class TestWindowWiring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void set_up_of_tables_and_timers();
    void browse_burst_searches_the_last_word_once();
    void quit_actions_close_through_the_question_data();
    void quit_actions_close_through_the_question();
    void no_files_uploaded();
    void clipboard_clear_button_asks_first();
    void delete_all_and_result_double_click();
    void close_runs_its_steps_in_order();
    void a_failing_close_step_does_not_skip_the_rest();
    void close_waits_for_a_running_search_without_deadlock();

    void named_lookups_find_their_widgets();
    void live_controls_reach_a_receiver();
    void saved_fields_come_back_in_the_widgets_data();
    void saved_fields_come_back_in_the_widgets();
    void new_project_looks_like_a_fresh_start_data();
    void new_project_looks_like_a_fresh_start();

private:
    // Records the close steps the window lets tests watch.
    void script_close_seams();

    // Declared first and so destroyed last, after any window that may still write its preferences
    // there.
    QTemporaryDir config_home_;
    std::unique_ptr<WiringWindow> window_;
    // Holds the prompts a test expects and their answers. It is kept until the next init replaces
    // it, which is after cleanup has destroyed the window that asks through it.
    std::unique_ptr<PromptScript> script_;
    QStringList steps_;
};

void TestWindowWiring::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to be set before the first window is built, so that preferences are read from and
    // written to the temporary folder and one run's settings neither touch the user's nor depend
    // on them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestWindowWiring::init()
{
    // The window is replaced before the script. If cleanup returned early on a failed check, the
    // old window is still alive here, and it then goes while the script that answers its prompts
    // still exists.
    window_ = std::make_unique<WiringWindow>();
    script_ = std::make_unique<PromptScript>();
    // From here on the window's prompts go to the script instead of waiting for a person. A test
    // announces the prompts it wants with expect; the rest count as failures.
    window_->services_part().set_prompt_answerer(script_->answerer());
    steps_.clear();
}

void TestWindowWiring::cleanup()
{
    // Prompts that came unexpectedly or did not match surface here, after the test's own checks. A
    // failed check returns at once and leaves the window to the next init.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QLatin1Char('\n'))));
    window_.reset();
}

// Called by the tests that look at the close's steps, after init has emptied the list.
void TestWindowWiring::script_close_seams() { window_->steps = &steps_; }

void TestWindowWiring::set_up_of_tables_and_timers()
{
    Main &w = *window_;
    QVERIFY(w.actionDelete->shortcut().isEmpty());
    QVERIFY(w.actionDelete_Merge->shortcut().isEmpty());

    const QHeaderView *header = w.table_results_concordance->horizontalHeader();
    // Compared as a whole set, so both a sortable column that was lost and one that was added show
    // up.
    QCOMPARE(w.concordance_part().concordance_area().sortable_columns(), (QSet<int>{0, 2, 4, 5}));
    QVERIFY(header->sectionsClickable());
    QVERIFY(header->isSortIndicatorShown());
    // Section -1 means that no column carries the sort arrow: results begin in the order of the
    // search. The word list below starts differently, with its first column ascending.
    QCOMPARE(header->sortIndicatorSection(), -1);
    QVERIFY(header->minimumHeight() >= header->fontMetrics().height() + 8);
    QCOMPARE(w.table_results_concordance->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // The view's own sorting stays off although the header is clickable and can show an arrow.
    // With it on, the view would sort the model by itself at each header click, including for
    // columns outside the sortable set.
    QVERIFY(!w.table_results_concordance->isSortingEnabled());
    QCOMPARE(w.concordance_part().concordance_area().header_viewport().data(), header->viewport());

    const QHeaderView *word_list_header = w.tableWidget_word_list->horizontalHeader();
    QCOMPARE(word_list_header->sortIndicatorSection(), 0);
    QCOMPARE(word_list_header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(w.tableWidget_word_list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.tableWidget_word_list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(w.tableWidget_word_list->selectionMode(), QAbstractItemView::SingleSelection);

    QVERIFY(w.listview_lateral_wordlist->uniformItemSizes());
    QCOMPARE(w.listview_lateral_wordlist->itemDelegate(), w.controls().word_list_sidebar_delegate);
    // A view does not take ownership of the delegate it is given, so the parent is what ties the
    // delegate's life to the list.
    QCOMPARE(w.controls().word_list_sidebar_delegate->parent(), w.listview_lateral_wordlist);
    // Each timer is paired with its wait in milliseconds: 50 for the minimum-frequency filter, 40
    // for browsing the sidebar list and 1200 for type-ahead. The interval has to be set during
    // wiring, as it is checked before any of them has been started.
    const std::vector<std::pair<QTimer *, int>> timers = {
        {w.word_list_shared().word_list_page().word_list_minimum_filter_timer, 50},
        {w.controls().word_list_browse_timer, 40},
        {w.word_list_part().word_list_typeahead_timer, 1200}};
    for (const auto &[timer, interval] : timers) {
        QVERIFY(timer != nullptr);
        QCOMPARE(timer->parent(), &w);
        // Single-shot timers fire once after the last start, which is what turns a burst of
        // changes into one action. None may be running in a window nobody has touched.
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), interval);
        QVERIFY(!timer->isActive());
    }
    QVERIFY(!w.word_list_part().word_list_area().pending_minimum_frequency().has_value());
}

void TestWindowWiring::browse_burst_searches_the_last_word_once()
{
    QListWidget *list = window_->listview_lateral_wordlist;
    for (int i = 0; i < 10; ++i) {
        list->addItem(QStringLiteral("w%1").arg(i));
    }
    // The real browsing path, down to the search command.
    window_->import_shared().add_corpus_file_item(QStringLiteral("a.txt"));
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_5);
    veldran::test::SearchRequests searches;
    // The recorder takes the worker's place before the first row change, so each search the list
    // asks for is noted by its query.
    window_->concordance_worker = searches.factory();
    // Five changes in one turn of the event loop: each restarts the wait.
    for (int row = 0; row < 5; ++row) {
        list->setCurrentRow(row);
    }
    // No event has been handled since the first change, so the timer cannot have fired yet. A
    // query found here would mean that a row change searches directly.
    QVERIFY(searches.fields.empty());
    QTRY_COMPARE(searches.queries(), QStringList{QStringLiteral("w4")});
    // Twice the browse timer's 40 ms. A second search left over from the burst would have appeared
    // by then, so the unchanged list shows that w0 to w3 were dropped.
    QTest::qWait(80);
    QCOMPARE(searches.queries(), QStringList{QStringLiteral("w4")});
    // The first search's thread has to be gone before the double click asks for the next, so that
    // the two do not meet.
    QTRY_VERIFY(window_->concordance_part().concordance_area().search_thread().isNull());

    // A double click searches the word it made current, at once.
    list->setCurrentRow(2);
    // Making row 2 current has just restarted the browse timer. The query must be there right
    // after the signal, without waiting, and the timer must be stopped, or the same word would be
    // searched a second time 40 ms later.
    emit list->itemDoubleClicked(list->item(2));
    QCOMPARE(searches.queries(), QStringList({QStringLiteral("w4"), QStringLiteral("w2")}));
    QVERIFY(!window_->controls().word_list_browse_timer->isActive());
    QTRY_VERIFY(window_->concordance_part().concordance_area().search_thread().isNull());
}

void TestWindowWiring::quit_actions_close_through_the_question_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");
    // The answer is matched against the button's text, so it needs the typographic apostrophe that
    // the prompt shows.
    QTest::newRow("quit, don't save") << "actionQuit"
                                      << "Don\u2019t Save";
    QTest::newRow("quit, cancelled") << "actionQuit"
                                     << "Cancel";
    QTest::newRow("menu quit, don't save") << "actionQuit_2"
                                           << "Don\u2019t Save";
    QTest::newRow("menu quit, cancelled") << "actionQuit_2"
                                          << "Cancel";
}

void TestWindowWiring::quit_actions_close_through_the_question()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    // The one flag the checks hang on: after "Don’t Save" the window is hidden, heavy operations
    // are shutting down and a step was recorded; after "Cancel" none of the three holds.
    const bool closes = answer != QLatin1String("Cancel");
    script_close_seams();
    // Without unsaved changes the close asks nothing, and the prompt expected below would not
    // come.
    window_->shared_state.project_dirty = true;
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Unsaved Changes"),
                    PromptScript::click(answer));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The trigger returns only after the prompt has been answered and the close decided, so the
    // results can be checked at once.
    window_->findChild<QAction *>(action)->trigger();
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(window_->isVisible(), !closes);
    QCOMPARE(window_->services_part().services_area().heavy_operations_shutting_down(), closes);
    QCOMPARE(steps_.isEmpty(), !closes);
    if (!closes) {
        // A refused close changes nothing, and the next close asks again.
        QVERIFY(window_->shared_state.project_dirty);
        // An accepted request shows that the refused close left heavy operations open. The same
        // request is turned down in the test where the close goes through.
        QVERIFY(window_->request_heavy_operation(QStringLiteral("csv_export"), QStringLiteral("Export"),
                                                 [] { return true; }));
        script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Unsaved Changes"),
                        PromptScript::click(QStringLiteral("Cancel")));
        window_->close();
        QCOMPARE(script_->answered(), 2);
        QVERIFY(window_->isVisible());
    }
}

void TestWindowWiring::no_files_uploaded()
{
    script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"),
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            // The labels' texts are joined so that the sentence is found whichever
                            // label holds it, and so that a failure prints all the popup said. The
                            // check runs while the prompt is open, and the click on OK follows it.
                            QStringList texts;
                            for (const QLabel *label : popup.findChildren<QLabel *>()) {
                                texts << label->text();
                            }
                            const QString shown = texts.join(QLatin1Char('\n'));
                            QVERIFY2(shown.contains(QStringLiteral(
                                         "You have not uploaded any file yet, please upload files to search in.")),
                                     qPrintable(shown));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    QVERIFY(window_->no_files_uploaded());
    QCOMPARE(script_->answered(), 1);
    window_->listview_files_conc->addItem(QStringLiteral("a.txt"));
    // With one file listed the answer turns to false and the count of answered prompts stays at 1,
    // so asking has no side effect once there is something to search.
    QVERIFY(!window_->no_files_uploaded());
    QCOMPARE(script_->answered(), 1);
}

void TestWindowWiring::clipboard_clear_button_asks_first()
{
    veldran::models::ClipboardTableModel *clipboard = window_->shared_state.table_results_to_export_model;
    for (int row = 0; row < 2; ++row) {
        QList<QStandardItem *> items;
        for (int column = 0; column < 6; ++column) {
            items << new QStandardItem(QStringLiteral("row %1 cell %2").arg(row).arg(column));
        }
        clipboard->appendRow(items);
    }
    QCOMPARE(clipboard->rowCount(), 2);
    // Expected prompts are met in the order they are announced: the first click on the button gets
    // No and must leave both rows, the second gets Yes.
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Clear VELDRAN Clipboard"),
                    PromptScript::click(QStringLiteral("No")));
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Clear VELDRAN Clipboard"),
                    PromptScript::click(QStringLiteral("Yes")));
    QTest::mouseClick(window_->btn_clear_results_ResL, Qt::LeftButton);
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(clipboard->rowCount(), 2);
    QTest::mouseClick(window_->btn_clear_results_ResL, Qt::LeftButton);
    QCOMPARE(script_->answered(), 2);
    // Read through the shared state again and not through the pointer taken above, so the check
    // also holds if clearing puts another model in place. It retries because the rows need not be
    // gone when the click returns.
    QTRY_COMPARE(window_->shared_state.table_results_to_export_model->rowCount(), 0);
}

void TestWindowWiring::delete_all_and_result_double_click()
{
    // Delete All asks first; No keeps the texts, Yes clears the corpus.
    window_->import_shared().add_corpus_file_item(QStringLiteral("a.txt"));
    window_->import_shared().add_corpus_file_item(QStringLiteral("b.txt"));
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Question Message"),
                    PromptScript::click(QStringLiteral("No")));
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Question Message"),
                    PromptScript::click(QStringLiteral("Yes")));
    // The texts go, the project stays: so do the options it saves.
    const std::vector<std::pair<QString, ordered_json>> options = {{"word_list_filter_text", "ab"},
                                                                   {"context_characters", 240}};
    for (const auto &[key, value] : options) {
        // Uses the setters of the saved-fields table, so these options are set in the same way as
        // in the save and reopen test.
        saved_fields().at(key).set(*window_);
    }
    window_->actionDelete_All->trigger();
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(window_->listview_files_conc->count(), 2);
    window_->actionDelete_All->trigger();
    QCOMPARE(script_->answered(), 2);
    QCOMPARE(window_->listview_files_conc->count(), 0);
    for (const auto &[key, value] : options) {
        // The values are compared as JSON text so that a mismatch prints both sides readably.
        QCOMPARE(QString::fromStdString(saved_fields().at(key).read(*window_).dump()),
                 QString::fromStdString(value.dump()));
    }
    // With nothing to delete there is no question.
    window_->actionDelete_All->trigger();
    QCOMPARE(script_->answered(), 2);

    // A double click on a result opens that row.
    auto *model = new QStandardItemModel(3, 7, window_->table_results_concordance);
    model->setHorizontalHeaderLabels({"Left Context", "Token", "Right Context", "Source", "Speaker", "Line", ""});
    for (int row = 0; row < 3; ++row) {
        model->setItem(row, 1, new QStandardItem(QStringLiteral("tok")));
        model->setItem(row, 3, new QStandardItem(QStringLiteral("T%1.txt").arg(row)));
        model->setItem(row, 5, new QStandardItem(QString::number(row + 1)));
    }
    window_->table_results_concordance->setModel(model);
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_5);
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTableView *table = window_->table_results_concordance;
    // The cell's rectangle is taken next and is only meaningful once the table is laid out, hence
    // the wait for a row with a height.
    QTRY_VERIFY(table->isVisible() && table->rowHeight(1) > 0);
    // Row 1, column 2 is a cell without an item: the row decides what opens, not the cell that was
    // hit. Its source is T1.txt, which is the file name expected below.
    const QRect cell = table->visualRect(model->index(1, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(window_->transcript_part().transcript_area().active_file_name(),
             std::optional<QString>(QStringLiteral("T1.txt")));
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_7);
}

void TestWindowWiring::close_runs_its_steps_in_order()
{
    script_close_seams();
    veldran::models::ClipboardTableModel *clipboard = window_->shared_state.table_results_to_export_model;
    // Taken before the close, because the path is needed afterwards to see that the file behind it
    // is gone.
    const QString store = clipboard->database_path();
    QVERIFY(QFileInfo::exists(store));
    // A column resized just before closing: its deferred save is still waiting.
    const std::array<double, 7> proportions{0.125, 0.25, 0.125, 0.25, 0.125, 0.0625, 0.0625};
    // The seven shares add up to 1 and each is a power of two, so they have exact binary values
    // and can be compared with == after being stored and read back.
    window_->concordance_part().concordance_area().set_column_proportions(proportions);
    // A minute is far longer than the test runs, so this timer cannot fire by itself. If the
    // proportions are stored in the end, the close has done the waiting save.
    window_->concordance_part().concordance_area().column_save_timer()->start(60000);
    window_->transcript_part().transcript_area().speaker_figures_timer()->start(60000);
    // Clears any value stored earlier, so that what is read back after the close can only have
    // been written by it.
    window_->window_preferences()->remove(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY);

    // A clean project closes without the question: the script fails on any prompt.
    QCloseEvent event;
    // A close event starts out accepted. Ignoring it first makes the later check mean that the
    // window itself accepted the close.
    event.ignore();
    QCoreApplication::sendEvent(window_.get(), &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(script_->answered(), 0);
    QCOMPARE(steps_, QStringList{"update checker"});
    // A speaker statistics build waiting to start never starts.
    QVERIFY(!window_->transcript_part().transcript_area().speaker_figures_timer()->isActive());
    QVERIFY(window_->menus_part().menus_area().widgets().native_menubar->isHidden());
    QVERIFY(window_->window_closing()._close_step_failures.isEmpty());
    QVERIFY(!window_->concordance_part().concordance_area().column_save_timer()->isActive());
    QVERIFY(window_->concordance_part().concordance_area().stored_concordance_column_proportions() == proportions);
    QVERIFY(!window_->concordance_part().concordance_area().has_word_context_thread());
    QCOMPARE(window_->concordance_part().running_word_count_index_writers(), 0);
    QVERIFY(!QFileInfo::exists(store));
    // Once closed, the window turns down new heavy work, so nothing can start behind the shutdown.
    QVERIFY(
        !window_->request_heavy_operation(QStringLiteral("csv_export"), QStringLiteral("Export"), [] { return true; }));
}

void TestWindowWiring::a_failing_close_step_does_not_skip_the_rest()
{
    script_close_seams();
    window_->fail_update_checker = true;
    const QString store = window_->shared_state.table_results_to_export_model->database_path();
    window_->transcript_part().transcript_area().speaker_figures_timer()->start(60000);

    QCloseEvent event;
    QCoreApplication::sendEvent(window_.get(), &event);
    QVERIFY(event.isAccepted());
    // The step was recorded before it threw, which shows that the close reached it. The stopped
    // timer and the missing store then show that the other steps ran in spite of the exception.
    QCOMPARE(steps_, QStringList{QStringLiteral("update checker")});
    QVERIFY(!window_->transcript_part().transcript_area().speaker_figures_timer()->isActive());
    // A failure is kept as the step's name, a colon and the exception's text, and the close is
    // still accepted.
    QCOMPARE(window_->window_closing()._close_step_failures, QStringList{"shutdown_update_checker: checker stuck"});
    // The clipboard store holds research data: it goes even after a failure.
    QVERIFY(!QFileInfo::exists(store));
}

void TestWindowWiring::close_waits_for_a_running_search_without_deadlock()
{
    // A search that runs until cancelled and then, like a failing run, reports to the
    // window with a blocking call before its thread ends.
    auto *worker = new veldran::Worker();
    std::atomic<bool> reported{false};
    QThread *thread = QThread::create([worker, &reported, this] {
        // The thread leaves this loop only when the close asks the worker to cancel, so the test
        // would hang here if closing did not request it.
        while (!worker->concordance_cancel_requested()) {
            QThread::msleep(2);
        }
        // The blocking call holds the thread until the window's own thread has run the lambda. A
        // close that merely joined the thread would wait for it while it waits for the close, so
        // the close has to keep handling events during its wait.
        QMetaObject::invokeMethod(
            window_.get(), [&reported] { reported = true; }, Qt::BlockingQueuedConnection);
        // Keeps the thread alive a little after its report was delivered, so that a close which
        // stops waiting at the report would be caught by the isFinished check below.
        QThread::msleep(30);
    });
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // Thread, worker and cancellation are handed over as those of a running search, so the close
    // treats them as such. The cancellation comes from this worker, which is what lets the request
    // end the loop above.
    window_->concordance_part().concordance_area().set_search_thread(thread);
    window_->concordance_part().concordance_area().set_search_worker(worker);
    window_->concordance_part().concordance_area().set_search_cancellation(worker->cancellation());
    thread->start();

    QCloseEvent event;
    QCoreApplication::sendEvent(window_.get(), &event);
    QVERIFY(event.isAccepted());
    QVERIFY(reported);
    // Also the condition for the delete that follows: destroying a QThread object while its thread
    // still runs ends the program.
    QVERIFY(thread->isFinished());
    delete thread;
    // No search starts after the close, however the user asks for one.
    veldran::test::load_fixture_corpus(*window_);
    QVERIFY(!veldran::test::click_search(*window_, QStringLiteral("the")));
    QVERIFY(!window_->concordance_shared().concordance_search_running());
}

void TestWindowWiring::named_lookups_find_their_widgets()
{
    // Every page built, every theme pass run again, every workspace used: a name looked up
    // on the way that finds nothing is a control that reaches nothing.
    PromptScript script;
    std::unique_ptr<Main> window = veldran::test::shown_window(script);
    QVERIFY(window != nullptr);
    QVERIFY(use_every_workspace(*window));
    QTemporaryDir folder;
    // The save runs in the background, so it is waited for before the file is read back. Loading
    // it into the same, already used window sends the lookups through the restore path too.
    QVERIFY(window->project_part().start_manual_save(folder.filePath(QStringLiteral("Used.veldran"))) &&
            window->project_part().wait_for_manual_save());
    QVERIFY(window->load_state(folder.filePath(QStringLiteral("Used.veldran"))));
    window->actionNew->trigger();
    window->apply_appearance(window->effective_appearance_mode(), false, true);
    QCoreApplication::processEvents();
    // Asked after saving, loading, New Project and the theme pass, so that misses from each of
    // them are included. Listing all the names at once shows the whole extent of a renamed widget.
    const QStringList misses = veldran::window_lookup::unresolved();
    QVERIFY2(misses.isEmpty(), qPrintable(QStringLiteral("%1 lookups find nothing:\n").arg(misses.size()) +
                                          misses.join(QLatin1Char('\n'))));
    window->window_closing().shutdown_running_analyses();
}

void TestWindowWiring::live_controls_reach_a_receiver()
{
    PromptScript script;
    std::unique_ptr<Main> window = veldran::test::shown_window(script);
    QVERIFY(window != nullptr);
    QVERIFY(use_every_workspace(*window));

    // Dead controls are collected and reported together, so one run names them all instead of
    // stopping at the first.
    QStringList dead;
    // The buttons each workspace shows and lets the user click, page by page.
    for (CalmRailButton *rail_button : window->controls().calm_navigation_rail->workspace_buttons) {
        QTest::mouseClick(rail_button, Qt::LeftButton);
        QCoreApplication::processEvents();
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            // Only what the user can see and click in the current workspace is asked. A button
            // hidden here is looked at when its own workspace is shown.
            if (button->isVisibleTo(window.get()) && button->isEnabled() && !button_reaches_something(button)) {
                dead << QStringLiteral("button \u201c%1\u201d at %2")
                            .arg(button->text(), widget_path(button, window.get()));
            }
        }
    }
    // The actions of every menu, of the rail and of the results cards.
    QList<QAction *> actions;
    for (const QMenu *menu : window->findChildren<QMenu *>()) {
        actions << menu->actions();
    }
    QList<QWidget *> holders{window->controls().calm_navigation_rail};
    for (CalmResultsCard *card : window->findChildren<CalmResultsCard *>()) {
        holders << card;
    }
    for (QWidget *holder : holders) {
        // The holder's own actions are added apart, since findChildren returns the descendants and
        // not the widget it is called on.
        actions << holder->actions();
        for (const QWidget *child : holder->findChildren<QWidget *>()) {
            actions << child->actions();
        }
    }
    for (const QAction *action : actions) {
        if (!action_reaches_something(action)) {
            dead << QStringLiteral("action \u201c%1\u201d (%2)").arg(action->text(), action->objectName());
        }
    }
    // A button visible in several workspaces, or an action attached to several widgets, would
    // otherwise be listed once for each.
    dead.removeDuplicates();
    QVERIFY2(dead.isEmpty(),
             qPrintable(QStringLiteral("%1 reach nothing:\n").arg(dead.size()) + dead.join(QLatin1Char('\n'))));
    window->window_closing().shutdown_running_analyses();
}

void TestWindowWiring::saved_fields_come_back_in_the_widgets_data()
{
    QTest::addColumn<QString>("key");
    // Two expectations for each key: the value in the window and the project when saving, and the
    // value after opening the file in another window. They differ where a field is stored but not
    // restored.
    QTest::addColumn<ordered_json>("saved");
    QTest::addColumn<ordered_json>("reopened");
    const auto row = [](const char *key, ordered_json saved, ordered_json reopened) {
        QTest::newRow(key) << QString::fromLatin1(key) << saved << reopened;
    };
    row("lineEdit", "put a", "put a");
    row("radio_ends_with", true, true);
    row("between_markers", true, true);
    row("max_between_words", 7, 7);
    row("case_sensitive", true, true);
    row("search_comments", true, true);
    row("partial_final_word", true, true);
    row("highlight_matched_tokens", false, false);
    row("context_characters", 240, 240);
    row("context_words", 25, 25);
    row("context_mode", "words", "words");
    row("search_left_tab", 1, 1);
    row("radio_sort_frequency", true, true);
    row("word_list_case_sensitive", true, true);
    row("word_list_filter_text", "ab", "ab");
    row("word_list_minimum_frequency", 3, 3);
    row("sequence_filter_text", "go", "go");
    row("sequence_filter_mode", "begins", "begins");
    row("sequence_minimum_frequency", 5, 5);
    row("sequence_length", 3, 3);
    // Saved as shown, never restored: each search offers the exclusion afresh.
    row("exclude_exact_matches", true, false);
    // Saved for the record only; a restore leaves the summary to the next word list.
    row("label_file_name", "Scope: Entire corpus", "Scope: Not generated yet");
}

void TestWindowWiring::saved_fields_come_back_in_the_widgets()
{
    QFETCH(QString, key);
    QFETCH(ordered_json, saved);
    QFETCH(ordered_json, reopened);
    const SavedField &field = saved_fields().at(key);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Fields.veldran"));
    PromptScript script;

    std::unique_ptr<Main> source = veldran::test::shown_window(script);
    QVERIFY(source != nullptr);
    // The pages are visited before the field is set, so that a page's first showing cannot replace
    // the value afterwards.
    visit_every_workspace(*source);
    field.set(*source);
    // Checked before saving, so that a setter that did not take is not mistaken for a fault in the
    // save.
    QCOMPARE(QString::fromStdString(field.read(*source).dump()), QString::fromStdString(saved.dump()));
    QVERIFY(source->project_part().start_manual_save(file) && source->project_part().wait_for_manual_save());
    // Collected from the window again after the save; the file itself is tested by loading it
    // below. A key missing from the state reads as null and fails the comparison.
    const ordered_json stored = source->project_part().collect_project_state()[key.toStdString()];
    QCOMPARE(QString::fromStdString(stored.dump()), QString::fromStdString(saved.dump()));
    // The first window is gone before the second opens, so the value can only travel through the
    // project file.
    source.reset();

    std::unique_ptr<Main> opened = veldran::test::shown_window(script);
    QVERIFY(opened != nullptr);
    QVERIFY(opened->load_state(file));
    // The pages are opened before the read, so a page that resets a control at its first showing
    // is caught as well.
    visit_every_workspace(*opened);
    QCOMPARE(QString::fromStdString(field.read(*opened).dump()), QString::fromStdString(reopened.dump()));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QLatin1Char('\n'))));
}

void TestWindowWiring::new_project_looks_like_a_fresh_start_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("File, New Project") << false;
    QTest::newRow("opening a project") << true;
}

void TestWindowWiring::new_project_looks_like_a_fresh_start()
{
    QFETCH(bool, open);
    PromptScript script;
    QTemporaryDir folder;
    const QString empty_project = folder.filePath(QStringLiteral("Empty.veldran"));
    std::unique_ptr<Main> fresh = veldran::test::shown_window(script);
    QVERIFY(fresh != nullptr);
    // For this row the measure is not a bare new window but one that has opened an empty project.
    // The file is saved by one window and loaded by another, so the baseline carries nothing from
    // the saving window.
    if (open) {
        QVERIFY(fresh->project_part().start_manual_save(empty_project) && fresh->project_part().wait_for_manual_save());
        fresh.reset();
        fresh = veldran::test::shown_window(script);
        QVERIFY(fresh->load_state(empty_project));
    }
    const QMap<QString, QString> expected = shown_state(*fresh);
    fresh.reset();

    std::unique_ptr<Main> used = veldran::test::shown_window(script);
    QVERIFY(used != nullptr);
    QVERIFY(use_every_workspace(*used));
    // Announced only now, after the window has been used, so that it is met by the question that
    // New Project or opening asks. The final check for one answered prompt shows that the question
    // came, and came once.
    script.expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Unsaved Changes"),
                  PromptScript::click(QStringLiteral("Don\u2019t Save")));
    // Makes the question certain to come, whatever the changes above left the project's state at.
    used->mark_project_dirty();
    if (open) {
        QVERIFY(used->load_state(empty_project));
    } else {
        used->actionNew->trigger();
    }
    // Work started by the reset has to finish first, or the state would be read halfway through
    // it.
    QTRY_VERIFY(window_idle(*used));
    const QMap<QString, QString> shown = shown_state(*used);

    // What a new project keeps on purpose, and why.
    const std::vector<std::pair<QPointer<QWidget>, QString>> kept = {
        {used->sequences_part().sequences_area().page().sequence_status_label.data(),
         QStringLiteral("Setting the emptied scope and the 2-word length again marks the sequences stale, and their "
                        "status then invites a run, as after any change of either.")},
        {used->controls().file_view_zoom_reset,
         QStringLiteral("The transcript's text size is how large the reader likes to read; like the appearance, it "
                        "outlives the project.")},
    };
    const auto kept_on_purpose = [&](const QString &key) -> std::optional<QString> {
        for (const auto &[widget, reason] : kept) {
            // The leading ": " makes the whole path match and not just its tail: a key "Sequences:
            // page/status" matches the path "page/status" but not "status". A workspace name and
            // "behind" are accepted alike in front. A widget destroyed meanwhile is null and
            // excuses nothing.
            if (widget != nullptr && key.endsWith(QStringLiteral(": ") + widget_path(widget, used.get()))) {
                return reason;
            }
        }
        return std::nullopt;
    };
    QStringList differences;
    for (auto field = expected.begin(); field != expected.end(); ++field) {
        // A control that was shown in the fresh window but is missing from the used one is
        // reported as "(not shown)" and counts as a difference.
        const QString now = shown.value(field.key(), QStringLiteral("(not shown)"));
        if (now == field.value()) {
            continue;
        }
        const QString difference =
            field.key() + QStringLiteral(": ") + now + QStringLiteral(", fresh ") + field.value();
        // A difference kept on purpose is logged with its reason but does not fail the test, so
        // the exceptions stay visible in each run.
        if (const std::optional<QString> reason = kept_on_purpose(field.key())) {
            qInfo().noquote() << QStringLiteral("kept: ") + difference + QStringLiteral(". ") + *reason;
        } else {
            differences << difference;
        }
    }
    // The first loop walks only the fresh window's keys. This one finds what exists in the used
    // window alone, such as a row of controls left showing, and here no exception is granted.
    for (auto field = shown.begin(); field != shown.end(); ++field) {
        if (!expected.contains(field.key())) {
            differences << field.key() + QStringLiteral(": ") + field.value() + QStringLiteral(", not shown fresh");
        }
    }
    // Each difference is printed on a line of its own, unquoted so that the typographic quotes
    // stay readable, and the failure below gives just their number.
    for (const QString &difference : differences) {
        qInfo().noquote() << difference;
    }
    QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 differ from a fresh start").arg(differences.size())));
    QCOMPARE(script.answered(), 1);
    used->window_closing().shutdown_running_analyses();
}

// Supplies a main with a QApplication, which the widgets need. The moc include after it is
// required because the test class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestWindowWiring)
#include "test_window_wiring.moc"
