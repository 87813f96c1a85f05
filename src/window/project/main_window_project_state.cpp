// The workspace state of a project: one ordered table of its entries, each with how it is
// read from the window and how a stored value goes back. Entries whose control another
// feature has not built yet keep the value they were given (their initial value in a new
// window), so opening and saving a project loses none of them.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/project/project_part.h"
#include "window/project/project_state.h"

#include "analysis/sequences/speaker_statistics.h"
#include "base/item_roles_and_limits.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/scope_line_edit.h"
#include "window/common/transcript_title.h"
#include "window/project/project_area.h"
#include "window/project/project_state_values.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

using veldran::ordered_json;
namespace values = veldran::project_state;

namespace {

// The table entry and choose_restored_scope both look the version up by this constant, so the key
// that is written and the key that is read cannot drift apart.
const char *const WORKSPACE_STATE_VERSION_KEY = "workspace_state_version";

// The JSON library throws when the value is not a string, so callers test is_string first, as the
// main_workspace step and legacy_scope do.
QString from_json_text(const ordered_json &value) { return QString::fromStdString(value.get<std::string>()); }

// JSON strings hold UTF-8 here, which is what toStdString gives; from_json_text is the way back.
ordered_json json_text(const QString &text) { return text.toStdString(); }

ordered_json json_names(const QStringList &names)
{
    ordered_json list = ordered_json::array();
    for (const QString &name : names) {
        list.push_back(name.toStdString());
    }
    return list;
}

// No list is stored as null and an empty list as [], so the two states stay apart in the project.
ordered_json json_optional_names(const std::optional<QStringList> &names)
{
    return names ? json_names(*names) : ordered_json(nullptr);
}

// The names an analysis scope takes from a list's selection; a speaker entry that stands
// for lines without a code gives its scope value.
QStringList selected_names(const QListWidget *list)
{
    // Names come out in row order, whatever order the user clicked them in.
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (!item->isSelected()) {
            continue;
        }
        // The role is tested for validity, not for emptiness, so an entry whose scope value is an
        // empty string still gives that value instead of its visible text.
        const QVariant scope_value = item->data(SPEAKER_SCOPE_VALUE_ROLE);
        names.append(scope_value.isValid() ? scope_value.toString() : item->text());
    }
    return names;
}

// Writes the same five keys that scope_from_json reads; a field added to one has to be added to
// the other, or it is lost between saving and opening.
ordered_json scope_json(const Main::AnalysisScope &scope)
{
    return ordered_json{{"mode", scope.mode.toStdString()},
                        {"detail_kind", scope.detail_kind.toStdString()},
                        {"details", json_names(scope.details)},
                        {"source_labels", json_names(scope.source_labels)},
                        {"group_ids", json_names(scope.group_ids)}};
}

// Starts from the default scope and replaces just the fields the stored object has. A stored
// {"mode": "selected_files"} therefore keeps the default detail kind and the default lists.
Main::AnalysisScope scope_from_json(const ordered_json &stored)
{
    Main::AnalysisScope scope = Main::default_active_analysis_scope();
    const auto text = [&](const char *key, QString &target) {
        if (stored.contains(key)) {
            target = values::text_of(stored.at(key), key);
        }
    };
    const auto names = [&](const char *key, QStringList &target) {
        if (stored.contains(key)) {
            // A key that is present but yields no list empties the target, while a missing key
            // leaves the default untouched.
            target = values::optional_text_list(stored.at(key), key).value_or(QStringList());
        }
    };
    text("mode", scope.mode);
    text("detail_kind", scope.detail_kind);
    names("details", scope.details);
    names("source_labels", scope.source_labels);
    names("group_ids", scope.group_ids);
    return scope;
}

}  // namespace

// ---- The table -----------------------------------------------------------------------------

const ordered_json &Main::ProjectState::state_entry(const ordered_json &state, const char *key)
{
    // Callers receive a reference, so a missing key needs a null value that outlives the call. A
    // missing key and a stored null look the same through this method; steps that must tell them
    // apart also ask state.contains.
    static const ordered_json absent;
    const auto found = state.find(key);
    return found == state.end() ? absent : *found;
}

// The table is built once, on first use, and not changed afterwards, so ordered_steps can hand out
// pointers into it. Its order is the order of the keys in a saved state; the step numbers set the
// order of restoring. Nothing that runs while the table is being built may call this method or
// project_state_entry, since entering the initialisation of a static again from within itself is
// undefined.
const std::vector<Main::ProjectState::ProjectStateEntry> &Main::ProjectState::project_state_entries()
{
    using Apply = ProjectStateEntry::Apply;
    static const std::vector<ProjectStateEntry> entries = [&] {
        std::vector<ProjectStateEntry> table;
        // The functions stored in the table outlive these helpers and their locals, so each must
        // capture its key, initial value or member pointer by value. The keys are string literals
        // or constants, so copying the pointer is enough.
        const auto add = [&](const char *key, ordered_json initial, int step,
                             std::function<std::optional<ordered_json>(Main &)> read, Apply apply) {
            table.push_back(ProjectStateEntry{key, std::move(read), std::move(initial), step, std::move(apply)});
        };
        // An entry held by one control of the window: read from it once it is built, and
        // kept aside until then.
        using Control = std::function<QWidget *(Main &)>;
        // The read function stays empty, which makes collect read the control by its widget type:
        // button, spin box or line edit. The two limits matter to set_spin_entry alone; a spin box
        // entry left at the defaults 0 and 0 would have each restored value clamped to 0.
        const auto add_control = [&](const char *key, Control control, ordered_json initial, int step, Apply apply,
                                     std::int64_t minimum = 0, std::int64_t maximum = 0) {
            ProjectStateEntry entry{key, {}, std::move(initial), step, std::move(apply)};
            entry.control = std::move(control);
            entry.minimum = minimum;
            entry.maximum = maximum;
            table.push_back(std::move(entry));
        };
        // A missing key gives the initial value, whereas a present one is judged by truth. The key
        // and the initial value are copied into the step because both parameters are gone by the
        // time it runs.
        const auto add_checked = [&](const char *key, Control control, bool initial, int step) {
            add_control(key, std::move(control), initial, step,
                        [key, initial](Main &window, const ordered_json &state, RestoreContext &) {
                            set_checked_entry(window, key,
                                              state.contains(key) ? veldran::py::truth(state_entry(state, key))
                                                                  : initial);
                        });
        };
        // An empty function marks an entry that is saved without a restore step of its own;
        // ordered_steps leaves such entries out. Its value may still be read by the step of
        // another entry.
        const auto nothing_to_apply = Apply();

        // Saved states carry version 2, which tells choose_restored_scope to take the stored
        // analysis scope as it stands, even when its mode is "all".
        add(
            WORKSPACE_STATE_VERSION_KEY, 2, 0, [](Main &) { return ordered_json(2); }, nothing_to_apply);
        add(
            "lineEdit", "", 10, [](Main &window) { return json_text(window.lineEdit->text()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "lineEdit");
                window.lineEdit->setText(state.contains("lineEdit") ? values::text_of(value, "lineEdit") : QString());
            });
        // Has no step of its own: the radio_starts_with step checks this button when none of the
        // other three modes is set in the state.
        add(
            "radio_equals", true, 0, [](Main &window) { return ordered_json(window.radio_equals->isChecked()); },
            nothing_to_apply);
        add(
            "radio_starts_with", false, 11,
            [](Main &window) { return ordered_json(window.radio_starts_with->isChecked()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                // The first chosen mode of the three wins; none chosen is "equals".
                QRadioButton *chosen = window.radio_equals;
                // This one step restores the whole group, which is why the other modes have step
                // 0. With radio_ends_with and radio_anywhere both true in the state, the loop
                // stops at radio_ends_with.
                for (const auto &[key, button] :
                     {std::pair<const char *, QRadioButton *>{"radio_starts_with", window.radio_starts_with},
                      {"radio_ends_with", window.radio_ends_with},
                      {"radio_anywhere", window.radio_anywhere}}) {
                    if (veldran::py::truth(state_entry(state, key))) {
                        chosen = button;
                        break;
                    }
                }
                chosen->setChecked(true);
            });
        add(
            "radio_ends_with", false, 0, [](Main &window) { return ordered_json(window.radio_ends_with->isChecked()); },
            nothing_to_apply);
        add(
            "radio_anywhere", false, 0, [](Main &window) { return ordered_json(window.radio_anywhere->isChecked()); },
            nothing_to_apply);
        // Step 12 has to come before max_between_words at step 13, which asks whether
        // between-markers is active to choose the placeholder of the search field.
        add(
            "between_markers", false, 12,
            [](Main &window) { return ordered_json(window.concordance_shared().concordance_between_markers_active()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                window.concordance_shared().set_concordance_between_markers_active(
                    veldran::py::truth(state_entry(state, "between_markers")));
            });
        // Negative numbers are raised to 0 here and large ones are cut to 9999 by set_spin_entry,
        // so a stored -5 gives 0 and 12000 gives 9999.
        add_control(
            "max_between_words", [](Main &window) -> QWidget * { return window.controls().calm_marker_limit_spin; }, 0,
            13,
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "max_between_words");
                set_spin_entry(window, "max_between_words",
                               veldran::py::truth(value)
                                   ? std::max<std::int64_t>(0, values::integer_of(value, "max_between_words"))
                                   : 0);
                // From here on the step brings the search field in line with what steps 10 to 12
                // restored: the placeholder follows the marker flag, and update_search_mode is
                // given the query text already in the field. Run earlier, it would work on the
                // text from before the restore.
                window.lineEdit->setPlaceholderText(window.concordance_shared().concordance_between_markers_active()
                                                        ? QStringLiteral("Start marker \u2026 End marker")
                                                        : QStringLiteral("Search the corpus\u2026"));
                window._configure_calm_match_modes();
                window.update_search_mode(window.lineEdit->text());
            },
            0, 9999);
        add_checked(
            "case_sensitive", [](Main &window) -> QWidget * { return window.controls().check_case_sensitive; }, false,
            20);
        add_checked(
            "search_comments", [](Main &window) -> QWidget * { return window.controls().check_search_comments; }, false,
            21);
        add(
            "keep_apostrophe_forms", false, 22,
            [](Main &window) { return ordered_json(window.shared_state.keep_apostrophe_forms); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                window.update_apostrophe_setting(veldran::py::truth(state_entry(state, "keep_apostrophe_forms")),
                                                 QStringLiteral("restore"));
            });
        // Step 23 follows the steps that restore the query and its match mode, because it tests
        // whether the box is enabled at that moment. A disabled box keeps its state, whatever the
        // project holds.
        add_control(
            "partial_final_word", [](Main &window) -> QWidget * { return window.controls().check_partial_final_word; },
            false, 23,
            [](Main &window, const ordered_json &state, RestoreContext &) {
                // Only a phrase query enables the option; otherwise it stays off.
                QCheckBox *box = window.controls().check_partial_final_word;
                if (box != nullptr && box->isEnabled()) {
                    box->setChecked(veldran::py::truth(state_entry(state, "partial_final_word")));
                }
            });
        // Never restored: the exclusion is offered afresh for each search.
        add_control(
            "exclude_exact_matches", [](Main &window) -> QWidget * { return window.controls().check_exclude_exact; },
            false, 0, nothing_to_apply);
        // Has its own read function, which gives no value while the checkbox is missing, so that
        // collect falls back to the carried value.
        add(
            "highlight_matched_tokens", true, 25,
            [](Main &window) -> std::optional<ordered_json> {
                if (window.controls().check_highlight_matched_tokens == nullptr) {
                    return std::nullopt;
                }
                return ordered_json(window.controls().check_highlight_matched_tokens->isChecked());
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                // The option is on by default, so a missing key has to count as on; the state must
                // hold the key with a false value to switch it off.
                const bool on = !state.contains("highlight_matched_tokens") ||
                                veldran::py::truth(state_entry(state, "highlight_matched_tokens"));
                if (window.controls().check_highlight_matched_tokens != nullptr) {
                    window.controls().check_highlight_matched_tokens->setChecked(on);
                } else {
                    carry_state(window, "highlight_matched_tokens", on);
                }
            });
        // Saved without a step of its own; legacy_scope reads it to learn which list the scope
        // came from.
        add(
            "search_scope_mode", "all", 0,
            [](Main &window) { return json_text(window.concordance_shared().live_search_scope_mode); },
            nothing_to_apply);
        // The initial value is null, not an object, so choose_restored_scope passes it to
        // legacy_scope. With the other initial values, mode "all" and four empty selections, that
        // ends in the default scope.
        add(
            "active_analysis_scope", ordered_json(), 40,
            [](Main &window) { return scope_json(window.shared_state.active_analysis_scope); },
            [](Main &window, const ordered_json &state, RestoreContext &context) {
                // The chosen scope is kept in the context as well as applied, because apply puts
                // it on again at the end of the second stage.
                context.scope = choose_restored_scope(window, state);
                window.concordance_shared().restore_active_analysis_scope(context.scope);
            });
        // This list and the three after it have no restore step. legacy_scope reads them by key
        // when the stored scope is not taken, and scope_of_list_selection then selects the
        // matching rows.
        add(
            "selected_search_files", ordered_json::array(), 0,
            [](Main &window) { return json_names(selected_names(window.listview_files_conc)); }, nothing_to_apply);
        add(
            "selected_search_speakers", ordered_json::array(), 0,
            [](Main &window) { return json_names(selected_names(window.listview_speaker_code)); }, nothing_to_apply);
        add(
            "selected_text_merges", ordered_json::array(), 0,
            [](Main &window) { return json_names(selected_names(window.listview_files_conc_merged)); },
            nothing_to_apply);
        add(
            "selected_speaker_merges", ordered_json::array(), 0,
            [](Main &window) { return json_names(selected_names(window.listview_speaker_code_merged)); },
            nothing_to_apply);
        // The steps for word_list_scope_mode and the older form of the scope also read this key
        // from the state, where page 1 stands for speakers; they do not ask the tab widget.
        add(
            "search_left_tab", 0, 33, [](Main &window) { return ordered_json(window.tabWidget->currentIndex()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value =
                    state.contains("search_left_tab") ? state_entry(state, "search_left_tab") : ordered_json(0);
                // Only the three pages count; a float or boolean equal to one of them does too.
                if (value.is_number() || value.is_boolean()) {
                    // The JSON library does not count a boolean as a number, so it is converted by
                    // hand. Comparing as double before the cast keeps fractions out: 1.0 and true
                    // open page 1, while 1.5 or 7 leaves the current page.
                    const double page = value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
                    if (page == 0.0 || page == 1.0 || page == 2.0) {
                        window.tabWidget->setCurrentIndex(static_cast<int>(page));
                    }
                }
            });
        // Step 100 is the highest in the table, so the workspace page is switched after the other
        // steps of its stage have put their values in place.
        add(
            "main_workspace", "search", 100,
            [](Main &window) { return json_text(window.shell_shared().current_workspace_key()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &saved_tab = state_entry(state, "main_workspace_tab");
                // The saved index serves as a fallback, handed over together with the key. A key
                // that is not a string is passed as no key at all, so that the index can still
                // lead to a page.
                const int fallback = veldran::py::truth(saved_tab)
                                         ? static_cast<int>(values::integer_of(saved_tab, "main_workspace_tab"))
                                         : 0;
                const ordered_json &key = state_entry(state, "main_workspace");
                const int index = window.workspace_tab_for_key(
                    key.is_string() ? std::optional<QString>(from_json_text(key)) : std::nullopt, fallback);
                // An index outside the existing pages leaves the current workspace showing.
                if (index >= 0 && index < window.tabWidget_Concordance->count()) {
                    window.tabWidget_Concordance->setCurrentIndex(index);
                }
            });
        // Has no step of its own; the main_workspace step reads it as the fallback index.
        add(
            "main_workspace_tab", 0, 0,
            [](Main &window) { return ordered_json(window.tabWidget_Concordance->currentIndex()); }, nothing_to_apply);
        // The limits 20 and 2000 belong to the entry and hold whether or not the spin box exists:
        // a stored 5 becomes 20 and 5000 becomes 2000. A missing key gives 80, the same as the
        // initial value.
        add_control(
            "context_characters", [](Main &window) -> QWidget * { return window.controls().spin_context_chars; }, 80,
            26,
            [](Main &window, const ordered_json &state, RestoreContext &) {
                set_spin_entry(
                    window, "context_characters",
                    state.contains("context_characters")
                        ? values::spin_integer(state_entry(state, "context_characters"), "context_characters")
                        : 80);
            },
            20, 2000);
        add_control(
            "context_words", [](Main &window) -> QWidget * { return window.controls().spin_context_words; }, 10, 27,
            [](Main &window, const ordered_json &state, RestoreContext &) {
                set_spin_entry(window, "context_words",
                               state.contains("context_words")
                                   ? values::spin_integer(state_entry(state, "context_words"), "context_words")
                                   : 10);
            },
            1, 200);
        add(
            "context_mode", "characters", 28,
            [](Main &window) { return json_text(window.concordance_shared().context_mode); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "context_mode");
                // A JSON value of another type does not equal a string, so null, a number or an
                // unknown word gives "characters". The button is refreshed after the mode is set,
                // so that it can show the new one.
                window.concordance_shared().context_mode =
                    value == "words" ? QStringLiteral("words") : QStringLiteral("characters");
                window.refresh_calm_context_width_button();
            });
        add(
            "label_itm_sel_conc", "", 0, [](Main &window) { return json_text(window.label_itm_sel_conc->text()); },
            nothing_to_apply);
        // One helper serves the four optional selections. The member pointer says which field of
        // the window state is meant and is copied into both functions, since it is a parameter of
        // this helper.
        const auto add_selection = [&](const char *key,
                                       std::optional<QStringList> veldran::window::WindowState::*member, int step) {
            add(
                key, ordered_json(), step,
                [member](Main &window) { return json_optional_names(window.shared_state.*member); },
                [key, member](Main &window, const ordered_json &state, RestoreContext &) {
                    window.shared_state.*member = values::optional_text_list(state_entry(state, key), key);
                });
        };
        add_selection("conc_selected_files", &veldran::window::WindowState::conc_selected_files, 29);
        add_selection("conc_selected_speakers", &veldran::window::WindowState::conc_selected_speakers, 30);
        // The three radio_search entries have no steps of their own. The word_list_scope_mode step
        // reads the merged and selection ones when the state holds no mode.
        add(
            "radio_search_all", true, 0,
            [](Main &window) { return ordered_json(window.radio_search_all->isChecked()); }, nothing_to_apply);
        add(
            "radio_search_merged", false, 0,
            [](Main &window) { return ordered_json(window.radio_search_merged->isChecked()); }, nothing_to_apply);
        add(
            "radio_search_selection", false, 0,
            [](Main &window) { return ordered_json(window.radio_search_selection->isChecked()); }, nothing_to_apply);
        // A stored mode wins. Without one it is worked out from the radio entries and the sidebar
        // page: radio_search_merged true with search_left_tab 1 gives "speaker_group", and
        // radio_search_selection true with page 0 gives "text". If both radio entries are true,
        // merged is tested first.
        add(
            "word_list_scope_mode", "all", 50,
            [](Main &window) { return json_text(window.word_list_shared().word_list_scope_mode()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "word_list_scope_mode");
                const ordered_json &page_value = state_entry(state, "search_left_tab");
                const bool speaker_page = page_value == 1;
                QString mode;
                if (!value.is_null()) {
                    mode = values::display_text_of(value);
                } else if (veldran::py::truth(state_entry(state, "radio_search_merged"))) {
                    mode = speaker_page ? QStringLiteral("speaker_group") : QStringLiteral("text_group");
                } else if (veldran::py::truth(state_entry(state, "radio_search_selection"))) {
                    mode = speaker_page ? QStringLiteral("speaker") : QStringLiteral("text");
                } else {
                    mode = QStringLiteral("all");
                }
                window.word_list_shared().set_word_list_scope_mode(mode);
            });
        // A stored false does nothing here instead of clearing the button, which leaves the choice
        // to the frequency step that follows. A missing key counts as alphabetical.
        add(
            "radio_sort_alpha", true, 54,
            [](Main &window) { return ordered_json(window.radio_sort_alpha->isChecked()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                if (!state.contains("radio_sort_alpha") || veldran::py::truth(state_entry(state, "radio_sort_alpha"))) {
                    window.radio_sort_alpha->setChecked(true);
                }
            });
        add(
            "radio_sort_frequency", false, 55,
            [](Main &window) { return ordered_json(window.radio_sort_frequency->isChecked()); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                if (veldran::py::truth(state_entry(state, "radio_sort_frequency"))) {
                    window.radio_sort_frequency->setChecked(true);
                }
            });
        // Step 53 must follow 51 and 52: without a stored column the direction comes from the two
        // flags those steps restore. For example, no column, radio_sort_frequency true and the
        // frequency flag at its default of true give column 1, descending.
        add(
            "word_list_sort_column", 0, 53,
            [](Main &window) { return ordered_json(window.word_list_shared()._word_list_sort_column); },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                std::int64_t column = 0;
                bool descending = false;
                if (state.contains("word_list_sort_column")) {
                    column = values::integer_of(state_entry(state, "word_list_sort_column"), "word_list_sort_column");
                    const ordered_json &order = state_entry(state, "word_list_sort_order");
                    // The order counts only together with a stored column, and a column without an
                    // order is sorted ascending. The value 1 for descending is what the
                    // word_list_sort_order entry writes.
                    descending = state.contains("word_list_sort_order") &&
                                 values::integer_of(order, "word_list_sort_order") == 1;
                } else if (veldran::py::truth(state_entry(state, "radio_sort_frequency"))) {
                    column = 1;
                    descending = window.word_list_shared()._word_list_frequency_descending;
                } else {
                    descending = !window.word_list_shared()._word_list_alpha_ascending;
                }
                window.word_list_shared()._word_list_sort_column = static_cast<int>(column);
                window.word_list_shared()._word_list_sort_order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
            });
        // Written as plain 0 or 1 and restored by the word_list_sort_column step, which sets
        // column and order together.
        add(
            "word_list_sort_order", 0, 0,
            [](Main &window) {
                return ordered_json(window.word_list_shared()._word_list_sort_order == Qt::DescendingOrder ? 1 : 0);
            },
            nothing_to_apply);
        // For flags that are on unless the project says otherwise: a missing key gives true. The
        // sort button is refreshed after each flag, as its state may depend on either of them.
        const auto add_flag_default_true = [&](const char *key, bool Main::WordListShared::*member, int step) {
            add(
                key, true, step, [member](Main &window) { return ordered_json(window.word_list_shared().*member); },
                [key, member](Main &window, const ordered_json &state, RestoreContext &) {
                    window.word_list_shared().*member =
                        !state.contains(key) || veldran::py::truth(state_entry(state, key));
                    window.word_list_shared().refresh_word_list_sort_order_button();
                });
        };
        add_flag_default_true("word_list_alpha_ascending", &Main::WordListShared::_word_list_alpha_ascending, 51);
        add_flag_default_true("word_list_frequency_descending", &Main::WordListShared::_word_list_frequency_descending,
                              52);
        // A constant in the saved state: it does not depend on the window and is not read back by
        // a step. The three word_list_include entries further on work the same way with true.
        add(
            "word_list_ngram_size", 1, 0, [](Main &) { return ordered_json(1); }, nothing_to_apply);
        add_checked(
            "word_list_case_sensitive",
            [](Main &window) -> QWidget * { return window.controls().check_word_list_case_sensitive; }, false, 56);
        for (const char *key :
             {"word_list_include_numbers", "word_list_include_alphanumeric", "word_list_include_one_character"}) {
            add(
                key, true, 0, [](Main &) { return ordered_json(true); }, nothing_to_apply);
        }
        add_control(
            "word_list_filter_text", [](Main &window) -> QWidget * { return window.controls().word_list_filter_edit; },
            "", 57,
            [](Main &window, const ordered_json &state, RestoreContext &) {
                set_text_entry(
                    window, "word_list_filter_text",
                    state.contains("word_list_filter_text")
                        ? values::text_of(state_entry(state, "word_list_filter_text"), "word_list_filter_text")
                        : QString());
            });
        // Keeps a minimum at 1 or more, twice over: by the max on the stored number and by the
        // entry's lower limit in set_spin_entry. For word_list_minimum_frequency, -4 becomes 1 and
        // 2000000 becomes 999999.
        const auto add_minimum = [&](const char *key, Control control, std::int64_t empty_value, std::int64_t maximum,
                                     int step) {
            add_control(
                key, std::move(control), empty_value, step,
                [key, empty_value](Main &window, const ordered_json &state, RestoreContext &) {
                    const ordered_json &value = state_entry(state, key);
                    set_spin_entry(window, key,
                                   veldran::py::truth(value) ? std::max<std::int64_t>(1, values::integer_of(value, key))
                                                             : empty_value);
                },
                1, maximum);
        };
        add_minimum(
            "word_list_minimum_frequency",
            [](Main &window) -> QWidget * { return window.controls().word_list_min_frequency; }, 1, 999999, 58);
        // The sequences page's controls and sort, read and set on the page itself.
        add(
            "sequence_filter_text", "", 60,
            [](Main &window) -> std::optional<ordered_json> {
                if (!window.controls().sequence_filter_edit) {
                    return std::nullopt;
                }
                return json_text(window.controls().sequence_filter_edit->text());
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "sequence_filter_text");
                const QString text = veldran::py::truth(value) ? values::display_text_of(value) : QString();
                if (window.controls().sequence_filter_edit) {
                    window.controls().sequence_filter_edit->setText(text);
                } else {
                    carry_state(window, "sequence_filter_text", json_text(text));
                }
            });
        add(
            "sequence_filter_mode", "contains", 61,
            [](Main &window) -> std::optional<ordered_json> {
                if (!window.controls().sequence_filter_mode_combo) {
                    return std::nullopt;
                }
                return json_text(window.sequences_shared().current_sequence_filter_mode());
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "sequence_filter_mode");
                const QString mode =
                    veldran::py::truth(value) ? values::display_text_of(value) : QStringLiteral("contains");
                // Two modes exist, so anything other than "begins" becomes "contains". The carried
                // value is normalised in the same way, so a later save writes one of the two words
                // even if the combo box was not built.
                const bool begins = mode == QLatin1String("begins");
                if (window.controls().sequence_filter_mode_combo) {
                    window.controls().sequence_filter_mode_combo->setCurrentIndex(begins ? 1 : 0);
                } else {
                    carry_state(window, "sequence_filter_mode", begins ? "begins" : "contains");
                }
            });
        add(
            "sequence_minimum_frequency", 2, 62,
            [](Main &window) -> std::optional<ordered_json> {
                if (!window.controls().sequence_min_frequency) {
                    return std::nullopt;
                }
                return ordered_json(window.controls().sequence_min_frequency->value());
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "sequence_minimum_frequency");
                // The clamp to 1 to 999999999 comes before the cast, so the number fits a 32-bit
                // int. The carried value is the clamped one too.
                const std::int64_t minimum = std::clamp<std::int64_t>(
                    veldran::py::truth(value) ? values::integer_of(value, "sequence_minimum_frequency") : 2, 1,
                    999999999);
                if (window.controls().sequence_min_frequency) {
                    window.controls().sequence_min_frequency->setValue(static_cast<int>(minimum));
                } else {
                    carry_state(window, "sequence_minimum_frequency", minimum);
                }
            });
        add(
            "sequence_length", 2, 63,
            [](Main &window) -> std::optional<ordered_json> {
                if (!window.controls().sequence_length_group) {
                    return std::nullopt;
                }
                return ordered_json(window.sequences_shared().current_sequence_length());
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                const ordered_json &value = state_entry(state, "sequence_length");
                const std::int64_t length =
                    veldran::py::truth(value) ? values::integer_of(value, "sequence_length") : 2;
                // Any other length leaves the chosen length as it was.
                if (length < 2 || length > 4) {
                    return;
                }
                // The button ids in the group are the lengths themselves, so length 3 checks the
                // button with id 3. A missing group and a group without that id both lead to the
                // carried value.
                QAbstractButton *button =
                    window.controls().sequence_length_group
                        ? window.controls().sequence_length_group->button(static_cast<int>(length))
                        : nullptr;
                if (button != nullptr) {
                    button->setChecked(true);
                } else {
                    carry_state(window, "sequence_length", length);
                }
            });
        add(
            "sequence_sort_column", 1, 64,
            [](Main &window) -> std::optional<ordered_json> {
                if (!window.controls().calm_sequences_page) {
                    return std::nullopt;
                }
                return ordered_json(window.sequences_shared()._sequence_sort_column);
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                // Three cases differ here: a missing key gives column 1, a present value that
                // truth rejects gives 0, and anything else gives its number.
                const ordered_json &value = state_entry(state, "sequence_sort_column");
                const std::int64_t column =
                    !state.contains("sequence_sort_column")
                        ? 1
                        : (veldran::py::truth(value) ? values::integer_of(value, "sequence_sort_column") : 0);
                // Carried whether or not the page exists, because the sort lives in a field and
                // not in a control. Until the page is built the read function gives no value, and
                // collect takes the carried one. The field itself accepts columns 0 to 2 and
                // otherwise keeps its value.
                carry_state(window, "sequence_sort_column", column);
                if (column >= 0 && column <= 2) {
                    window.sequences_shared()._sequence_sort_column = static_cast<int>(column);
                }
            });
        add(
            "sequence_sort_order", 1, 65,
            [](Main &window) -> std::optional<ordered_json> {
                if (!window.controls().calm_sequences_page) {
                    return std::nullopt;
                }
                return ordered_json(window.sequences_shared()._sequence_sort_order == Qt::AscendingOrder ? 0 : 1);
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                // Ascending needs an explicit 0; a missing key means descending, which matches the
                // initial value of 1.
                const bool ascending =
                    state.contains("sequence_sort_order") &&
                    values::integer_of(state_entry(state, "sequence_sort_order"), "sequence_sort_order") == 0;
                carry_state(window, "sequence_sort_order", ascending ? 0 : 1);
                window.sequences_shared()._sequence_sort_order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
                // Step 65 is the last of the sequence steps, so the filters run once with text,
                // mode, minimum, length and sort column already restored.
                window.apply_sequence_filters();
            });
        // The prefix is added on saving, so the stored text has the same form as the initial
        // value. It is not put back on restoring.
        add(
            "label_file_name", "Scope: \u2014", 0,
            [](Main &window) {
                return json_text(QStringLiteral("Scope: ") + window.transcript_shared()._word_list_scope_summary_text);
            },
            nothing_to_apply);
        add_selection("wordlist_selected_files", &veldran::window::WindowState::wordlist_selected_files, 31);
        add_selection("wordlist_selected_speakers", &veldran::window::WindowState::wordlist_selected_speakers, 32);
        add(
            "label_FileName", "", 70,
            [](Main &window) {
                return json_text(veldran::window::saved_transcript_title(window.label_FileName->text()));
            },
            [](Main &window, const ordered_json &state, RestoreContext &) {
                // The label holds the escaped title: the text to show again is the one it
                // names exactly, never one whose name merely occurs in the markup.
                if (!state.contains("label_FileName")) {
                    return;
                }
                // The stored title is turned back into a plain name before the search, because the
                // list rows hold plain names. When no row has that name, no transcript is opened.
                const QString name = values::shown_transcript_name(
                    values::text_of(state_entry(state, "label_FileName"), "label_FileName"));
                for (int row = 0; row < window.listview_files_conc->count(); ++row) {
                    if (window.listview_files_conc->item(row)->text() == name) {
                        window.transcript_shared().load_file_view(name);
                        return;
                    }
                }
            });
        add(
            "import_metadata", ordered_json::object(), 0,
            [](Main &window) {
                // Assigning by key searches every member already there, which made each
                // save and recovery copy of a corpus of many texts pay for the square of
                // their number. The names are distinct, so a member is appended unless
                // two names spell the same UTF-8; then the later record takes the place
                // of the earlier, as assigning by key did.
                const auto &metadata = window.shared_state.import_metadata;
                ordered_json records = ordered_json::object();
                // The object's members lie in a sequence in insertion order, and working on it
                // directly allows an append without a search. It also skips the check for
                // duplicate keys, which the set of names below has to do instead.
                auto &members = records.get_ref<ordered_json::object_t &>();
                members.reserve(metadata.size());
                std::unordered_set<std::string> named;
                named.reserve(metadata.size());
                for (const auto &[name, record] : metadata) {
                    // Two different names can give the same bytes here, for instance when they
                    // contain unpaired surrogates, which UTF-8 cannot hold.
                    std::string key = name.toStdString();
                    // The set takes a copy of the key, so the key may be moved into the record in
                    // the branch below. The other branch still needs it whole for its lookup.
                    if (named.insert(key).second) {
                        members.emplace_back(std::move(key), record.json());
                    } else {
                        // The repeated key keeps the position of its first record and gets the
                        // content of the later one. This search through the members runs for such
                        // repeats alone.
                        records[key] = record.json();
                    }
                }
                return records;
            },
            nothing_to_apply);
        return table;
    }();
    return entries;
}

// Looks the entry up by its text, so keys need not be the same pointer. An unknown key throws,
// which shows a mistyped key in a set_..._entry call at once instead of losing the value.
const Main::ProjectState::ProjectStateEntry &Main::ProjectState::project_state_entry(const char *key)
{
    for (const ProjectStateEntry &entry : project_state_entries()) {
        if (std::strcmp(entry.key, key) == 0) {
            return entry;
        }
    }
    throw veldran::project_state::ProjectStateError(std::string("No workspace entry \"") + key + "\".");
}

// ---- Values kept for controls that are not built -------------------------------------------

ordered_json Main::ProjectState::carried_state(Main &window, const char *key)
{
    // Prefers the value kept aside and falls back to the entry's initial value. The result is a
    // copy, so changing it does not change what is carried.
    const ordered_json &carried = window.project_part()._project_area->carried_project_state();
    const auto found = carried.find(key);
    return found != carried.end() ? *found : project_state_entry(key).initial;
}

// Replaces any value carried under the key. collect comes back for it when neither the read
// function nor the control gives a value.
void Main::ProjectState::carry_state(Main &window, const char *key, ordered_json value)
{
    window.project_part()._project_area->carried_project_state()[key] = std::move(value);
}

// Once erased, a key makes carried_state answer with the initial value again. Erasing a key that
// is not carried changes nothing.
void Main::ProjectState::reset_carried_state(Main &window, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        window.project_part()._project_area->carried_project_state().erase(key);
    }
}

// Brings the window to the state of a new project by running the ordinary restore steps on a state
// made of initial values. Only first-stage steps run; the exceptions name entries whose current
// values are to stay.
void Main::ProjectState::apply_initial_state(Main &window, std::initializer_list<const char *> except)
{
    // Cleared before the steps run, since they may carry values of their own for controls that are
    // not built; clearing afterwards would throw those away.
    window.project_part()._project_area->carried_project_state() = ordered_json::object();
    ordered_json state = ordered_json::object();
    for (const ProjectStateEntry &entry : project_state_entries()) {
        state[entry.key] = entry.initial;
    }
    RestoreContext context;
    for (const ProjectStateEntry *entry : ordered_steps(false, except)) {
        entry->apply(window, state, context);
    }
}

// Null covers both an entry without a control function and a control that does not exist yet; the
// qobject_cast calls in the callers turn it into the carried case.
QWidget *Main::ProjectState::entry_control(Main &window, const ProjectStateEntry &entry)
{
    return entry.control ? entry.control(window) : nullptr;
}

void Main::ProjectState::set_checked_entry(Main &window, const char *key, bool checked)
{
    const ProjectStateEntry &entry = project_state_entry(key);
    // The cast gives null for a missing control and also for one of another type, so giving an
    // entry a different kind of widget means changing its setter too, or the value is just
    // carried.
    if (auto *box = qobject_cast<QAbstractButton *>(entry_control(window, entry))) {
        box->setChecked(checked);
    } else {
        carry_state(window, key, checked);
    }
}

void Main::ProjectState::set_spin_entry(Main &window, const char *key, std::int64_t value)
{
    const ProjectStateEntry &entry = project_state_entry(key);
    // Clamped before either branch, so that the cast to int cannot overflow and a carried value
    // obeys the same limits as one shown in the spin box. An entry of 1 to 200 given 500 sets or
    // carries 200.
    const std::int64_t clamped = std::clamp(value, entry.minimum, entry.maximum);
    if (auto *spin = qobject_cast<QSpinBox *>(entry_control(window, entry))) {
        spin->setValue(static_cast<int>(clamped));
    } else {
        carry_state(window, key, clamped);
    }
}

void Main::ProjectState::set_text_entry(Main &window, const char *key, const QString &text)
{
    const ProjectStateEntry &entry = project_state_entry(key);
    if (auto *field = qobject_cast<QLineEdit *>(entry_control(window, entry))) {
        // Setting the text tells whatever listens to the field, as typing would; a carried text
        // has no such effect until it is put into a field.
        field->setText(text);
    } else {
        carry_state(window, key, json_text(text));
    }
}

// ---- Collecting and applying ---------------------------------------------------------------

ordered_json Main::ProjectState::collect(Main &window)
{
    ordered_json state = ordered_json::object();
    // A value is sought in three places in turn: the entry's read function, its control, and last
    // the carried or initial value. The table's order becomes the order of the keys in the saved
    // state.
    for (const ProjectStateEntry &entry : project_state_entries()) {
        std::optional<ordered_json> value = entry.read ? entry.read(window) : std::nullopt;
        if (!value) {
            QWidget *control = entry_control(window, entry);
            // Check boxes and radio buttons both count as buttons here. A null control fails all
            // three casts and leaves the value unset.
            if (auto *box = qobject_cast<QAbstractButton *>(control)) {
                value = box->isChecked();
            } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
                value = spin->value();
            } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
                value = json_text(field->text());
            }
        }
        // Each table key gets a value, so a collected state has no gaps. Carried keys without a
        // table entry are not written.
        state[entry.key] = value ? std::move(*value) : carried_state(window, entry.key);
    }
    return state;
}

// Picks the restore steps of one stage and puts them in the order they have to run. The pointers
// lead into the static table and stay valid.
std::vector<const Main::ProjectState::ProjectStateEntry *> Main::ProjectState::ordered_steps(
    bool second_stage, std::initializer_list<const char *> except)
{
    std::vector<const ProjectStateEntry *> steps;
    for (const ProjectStateEntry &entry : project_state_entries()) {
        const bool excepted = std::any_of(except.begin(), except.end(),
                                          [&entry](const char *key) { return std::strcmp(entry.key, key) == 0; });
        // Step 0 marks entries that are only saved. The others belong to exactly one stage,
        // depending on which side of SECOND_STAGE_STEP their number lies.
        if (entry.apply && entry.step > 0 && (entry.step >= SECOND_STAGE_STEP) == second_stage && !excepted) {
            steps.push_back(&entry);
        }
    }
    // Restore order differs from table order: word_list_sort_column stands after both sort radio
    // buttons in the table but runs before them, at 53 against 54 and 55. The stable sort keeps
    // table order for equal steps.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ProjectStateEntry *a, const ProjectStateEntry *b) { return a->step < b->step; });
    return steps;
}

// Runs one stage of a restore. The context links the stages: the scope put on at the end of the
// second is the one that the active_analysis_scope step left there, so both stages need the same
// context object.
void Main::ProjectState::apply(Main &window, const ordered_json &state, bool second_stage, RestoreContext &context)
{
    for (const ProjectStateEntry *entry : ordered_steps(second_stage, {})) {
        entry->apply(window, state, context);
    }
    // The scope goes on once more when the workspace is shown, as the last step.
    if (second_stage) {
        window.concordance_shared().restore_active_analysis_scope(context.scope);
    }
}

// Decides whether the stored scope object is taken or the scope is worked out from the sidebar
// entries. At version 2 or above the object is enough. Below that, a missing mode or "all" does
// not settle it: version 1 with "selected_files" uses the object, while version 1 with "all" goes
// to legacy_scope.
Main::AnalysisScope Main::ProjectState::choose_restored_scope(Main &window, const ordered_json &state)
{
    const ordered_json &saved = state_entry(state, "active_analysis_scope");
    const ordered_json &version_value = state_entry(state, WORKSPACE_STATE_VERSION_KEY);
    const std::int64_t version =
        veldran::py::truth(version_value) ? values::integer_of(version_value, WORKSPACE_STATE_VERSION_KEY) : 0;
    if (saved.is_object()) {
        const ordered_json &mode = state_entry(saved, "mode");
        if (version >= 2 || (saved.contains("mode") && mode != "all")) {
            return scope_from_json(saved);
        }
    }
    return legacy_scope(window, state);
}

// Works the scope out from separate entries: the mode names a list, and that list's stored
// selection becomes the scope. Without a usable mode, the first list with a stored selection is
// taken, and with none the scope is the default.
Main::AnalysisScope Main::ProjectState::legacy_scope(Main &window, const ordered_json &state)
{
    const ordered_json &page_value = state_entry(state, "search_left_tab");
    const bool speaker_page = page_value == 1;
    const ordered_json &mode_value = state_entry(state, "search_scope_mode");
    const QString mode = mode_value.is_string() ? from_json_text(mode_value) : QStringLiteral("all");
    // "selected_merge" does not say whether texts or speakers were grouped, so the sidebar page
    // decides which group list is meant.
    QListWidget *group_list = speaker_page ? window.listview_speaker_code_merged : window.listview_files_conc_merged;

    QListWidget *source = nullptr;
    if (mode == QLatin1String("selected_files")) {
        source = window.listview_files_conc;
    } else if (mode == QLatin1String("selected_speakers")) {
        source = window.listview_speaker_code;
    } else if (mode == QLatin1String("selected_merge") || mode == QLatin1String("selected_text_groups") ||
               mode == QLatin1String("selected_speaker_groups")) {
        source = group_list;
    }
    // Maps a list to the key its selection was saved under. The last branch takes whatever is not
    // one of the first three, so only the four sidebar lists may be passed.
    const auto selection_of = [&](const QListWidget *list) {
        const char *key = list == window.listview_files_conc          ? "selected_search_files"
                          : list == window.listview_speaker_code      ? "selected_search_speakers"
                          : list == window.listview_files_conc_merged ? "selected_text_merges"
                                                                      : "selected_speaker_merges";
        return values::optional_text_list(state_entry(state, key), key).value_or(QStringList());
    };
    // Reached when the mode names no list. The page that was showing goes first: with page 1 and
    // selections stored for both files and speakers, the speakers win. A mode that does name a
    // list skips this, even if that list's selection is empty.
    if (source == nullptr) {
        const std::vector<QListWidget *> order =
            speaker_page
                ? std::vector<QListWidget *>{window.listview_speaker_code, window.listview_speaker_code_merged,
                                             window.listview_files_conc, window.listview_files_conc_merged}
                : std::vector<QListWidget *>{window.listview_files_conc, window.listview_files_conc_merged,
                                             window.listview_speaker_code, window.listview_speaker_code_merged};
        for (QListWidget *list : order) {
            if (!selection_of(list).isEmpty()) {
                source = list;
                break;
            }
        }
    }
    if (source == nullptr) {
        return default_active_analysis_scope();
    }
    return scope_of_list_selection(window, source, selection_of(source));
}

// Selects the named rows in the sidebar list and builds the scope from the rows found. Names that
// no longer match a row drop out without an error.
Main::AnalysisScope Main::ProjectState::scope_of_list_selection(Main &window, QListWidget *list,
                                                                const QStringList &names)
{
    // The sidebar shows the restored selection; the scope is taken from what it selected.
    QList<QListWidgetItem *> chosen;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const QVariant scope_value = item->data(SPEAKER_SCOPE_VALUE_ROLE);
        // Both forms are compared because selected_names saves the scope value for some speaker
        // rows and the visible text for the rest.
        const bool wanted =
            names.contains(item->text()) || (scope_value.isValid() && names.contains(scope_value.toString()));
        // Rows that are not wanted are deselected as well, so an earlier selection in this list
        // does not leak into the restored one.
        item->setSelected(wanted);
        if (wanted) {
            chosen.append(item);
        }
    }
    // With no matching row left, an empty selection scope would cover nothing in particular, so
    // the default scope is used.
    if (chosen.isEmpty()) {
        return default_active_analysis_scope();
    }
    AnalysisScope scope;
    if (list == window.listview_files_conc || list == window.listview_speaker_code) {
        const bool files = list == window.listview_files_conc;
        scope.mode = files ? QStringLiteral("selected_files") : QStringLiteral("selected_speakers");
        scope.detail_kind = files ? QStringLiteral("files") : QStringLiteral("speakers");
        // Read back from the list, so this relies on the selection made in the loop above, and
        // speaker rows give their scope values just as they do on saving.
        scope.details = selected_names(list);
        return scope;
    }
    const bool text_groups = list == window.listview_files_conc_merged;
    scope.mode = text_groups ? QStringLiteral("selected_text_groups") : QStringLiteral("selected_speaker_groups");
    scope.detail_kind = text_groups ? QStringLiteral("files") : QStringLiteral("speakers");
    // The ids and labels of the groups are appended in step, so the same position in both lists
    // means the same group.
    for (const QListWidgetItem *item : chosen) {
        scope.group_ids.append(item->data(GROUP_ID_ROLE).toString());
        scope.source_labels.append(item->text());
        for (const QString &member : Main::CorpusShared::merge_item_members(item)) {
            // A member of several chosen groups is listed once, at its first place: groups with
            // t1, t2 and t2, t3 give the details t1, t2, t3.
            if (!scope.details.contains(member)) {
                scope.details.append(member);
            }
        }
    }
    return scope;
}

ordered_json Main::ProjectPart::collect_project_state() { return ProjectState::collect(_window); }
