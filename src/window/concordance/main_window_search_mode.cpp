// The search mode read from the query (one token, a phrase, or between markers) and the
// project-wide apostrophe rule with every control that shows it.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"

#include "window/concordance/concordance_area.h"

#include "window/concordance/concordance_page_rules.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <array>

namespace {

// Sets the search controls to one of three states, between markers, phrase or single token, and
// spreads the apostrophe rule to the controls that show it. The search state lives in the
// concordance area, which remembers the match option to bring back when a phrase shrinks to one
// token. The apostrophe rule lives in the shared state: it is written there first, then copied to
// the controls, and only then is the page in front refreshed. A restore or a clear stops before
// the project is marked as changed.
const QString APOSTROPHE_TOOLTIP = QStringLiteral(
    "On: treat an apostrophe form as one word. Off: count each separated part as a word. This applies throughout "
    "the project");

}  // namespace

void Main::update_search_mode(const std::optional<QString> &query)
{
    // A caller that has just set the search text can pass it along; without an argument the search
    // field is read.
    const QString text = query ? *query : lineEdit->text();
    const std::array<QRadioButton *, 4> radios{radio_equals, radio_starts_with, radio_ends_with, radio_anywhere};
    // Marker mode is tested first because it overrides the query: even a text of several words is
    // not treated as a phrase here, and the function returns before the query is looked at.
    if (concordance_part()._concordance_area->between_markers_active()) {
        concordance_part()._concordance_area->set_phrase_search_active(false);
        for (QRadioButton *radio : radios) {
            radio->setEnabled(false);
        }
        controls().check_partial_final_word->setChecked(false);
        controls().check_partial_final_word->setEnabled(false);
        concordance_shared().concordance_page().check_keep_apostrophes->setEnabled(false);
        concordance_shared().concordance_page().check_keep_apostrophes->hide();
        if (!concordance_shared().concordance_page().calm_apostrophe_option_button.isNull()) {
            concordance_shared().concordance_page().calm_apostrophe_option_button->hide();
        }
        if (!concordance_shared().concordance_page().calm_marker_limit_control.isNull()) {
            concordance_shared().concordance_page().calm_marker_limit_control->show();
        }
        concordance_shared().concordance_page().check_keep_apostrophes->setToolTip(
            QStringLiteral("Between Markers reads both markers literally, so this setting does not apply"));
        concordance_shared().concordance_page().phrase_search_label->setText(QStringLiteral("Between marker search"));
        update_exclude_exact_availability();
        return;
    }
    concordance_shared().concordance_page().check_keep_apostrophes->setEnabled(true);
    // The check box stays hidden in every mode and only carries the setting; the option button is
    // the part that is shown or hidden, and it trades places with the marker limit control.
    concordance_shared().concordance_page().check_keep_apostrophes->hide();
    if (!concordance_shared().concordance_page().calm_apostrophe_option_button.isNull()) {
        concordance_shared().concordance_page().calm_apostrophe_option_button->show();
    }
    if (!concordance_shared().concordance_page().calm_marker_limit_control.isNull()) {
        concordance_shared().concordance_page().calm_marker_limit_control->hide();
    }
    concordance_shared().concordance_page().check_keep_apostrophes->setToolTip(APOSTROPHE_TOOLTIP);

    const bool phrase = veldran::window::query_is_phrase(text);
    // Read before the new state is stored, because the two branches below need to know whether
    // this call enters or leaves phrase mode.
    const bool was_phrase = concordance_part()._concordance_area->phrase_search_active();
    concordance_part()._concordance_area->set_phrase_search_active(phrase);
    if (phrase) {
        // Only the step into phrase mode records the option. Later calls for the same phrase find
        // the exact match button checked by the line below, and would overwrite the remembered
        // choice with it.
        if (!was_phrase) {
            // Exact match is the fallback for the case that none of the four buttons is checked.
            concordance_part()._concordance_area->set_single_token_match_option(radio_equals);
            for (QRadioButton *radio : radios) {
                if (radio->isChecked()) {
                    concordance_part()._concordance_area->set_single_token_match_option(radio);
                    break;
                }
            }
        }
        // A phrase is matched with the exact option, so the button is checked and all four are
        // locked. With "ends with" chosen for one word, a phrase shows exact match, and going back
        // to one word brings "ends with" back.
        radio_equals->setChecked(true);
        for (QRadioButton *radio : radios) {
            radio->setEnabled(false);
        }
        controls().check_partial_final_word->setEnabled(true);
        // Comes after the phrase state has been stored, since the label is built from that state
        // and not from the query.
        update_phrase_status_label();
    } else {
        for (QRadioButton *radio : radios) {
            radio->setEnabled(true);
        }
        // The remembered button is checked only on the way out of phrase mode, so a choice made
        // during single token search is left alone.
        if (was_phrase && !concordance_part()._concordance_area->single_token_match_option().isNull()) {
            concordance_part()._concordance_area->single_token_match_option()->setChecked(true);
        }
        concordance_shared().concordance_page().phrase_search_label->setText(QString());
        // Unchecked as well as disabled, so the partial final word option does not carry over to
        // the next phrase.
        controls().check_partial_final_word->setChecked(false);
        controls().check_partial_final_word->setEnabled(false);
    }
    update_exclude_exact_availability();
}

void Main::update_phrase_status_label()
{
    // Safe to call in any mode: outside phrase mode it clears the label, inside it the wording
    // follows the partial final word box.
    if (!concordance_part()._concordance_area->phrase_search_active()) {
        concordance_shared().concordance_page().phrase_search_label->setText(QString());
        return;
    }
    concordance_shared().concordance_page().phrase_search_label->setText(
        controls().check_partial_final_word->isChecked()
            ? QStringLiteral("Phrase search \u00b7 partially typed final word allowed")
            : QStringLiteral("Exact phrase search"));
}

void Main::update_exclude_exact_availability()
{
    // During teardown the controls must not be touched, so the call ends here.
    if (_window_destroying) {
        return;
    }
    // Every mode ends the same way, with the option unchecked and disabled.
    controls().check_exclude_exact->setChecked(false);
    controls().check_exclude_exact->setEnabled(false);
}

void Main::ConcordanceShared::refresh_word_list_apostrophe_action_button()
{
    QAbstractButton *button = _window.controls().btn_word_list_apostrophe_action;
    if (button == nullptr) {
        return;
    }
    // The button names what a click will do, not the rule in force: while apostrophe forms are
    // kept as one word it offers to split them.
    const QString text =
        _window.shared_state.keep_apostrophe_forms ? QStringLiteral("Split into tokens") : QStringLiteral("One word");
    button->setText(text);
    button->setToolTip(_window.shared_state.keep_apostrophe_forms
                           ? QStringLiteral("Count apostrophe-separated parts as individual words")
                           : QStringLiteral("Count each apostrophe form as one word"));
    button->setAccessibleName(QStringLiteral("Change apostrophe handling to ") + text);
}

void Main::ConcordanceShared::toggle_word_list_apostrophe_mode()
{
    // The word list source is neither a restore nor a clear, so a click goes on to mark the
    // project as changed unless tracking is suspended.
    _window.update_apostrophe_setting(!_window.shared_state.keep_apostrophe_forms, QStringLiteral("word_list"));
}

void Main::update_apostrophe_setting(bool checked, const QString &source)
{
    const bool changed = checked != shared_state.keep_apostrophe_forms;
    // Stored before anything else runs, because the action button and the toggle read the rule
    // from here and not from a control.
    shared_state.keep_apostrophe_forms = checked;

    // Each mirror is set silently, so none calls back here; the page's own button is one
    // of them, or a change made in another workspace would leave it showing the old rule.
    const auto mirror = [checked](QObject *control) {
        // A cast of a null pointer gives null, so a control that does not exist is passed over
        // without a check at the calls.
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            if (button->isChecked() != checked) {
                const QSignalBlocker blocker(button);
                button->setChecked(checked);
            }
        } else if (auto *action = qobject_cast<QAction *>(control)) {
            if (action->isChecked() != checked) {
                const QSignalBlocker blocker(action);
                action->setChecked(checked);
            }
        }
    };
    mirror(concordance_shared().concordance_page().check_keep_apostrophes);
    mirror(controls().check_keep_apostrophes_word_list);
    mirror(controls().sequence_apostrophe_rule_button.data());
    mirror(controls().statistics_apostrophe_rule_button.data());
    mirror(controls().action_word_list_apostrophes);
    mirror(controls().calm_word_apostrophe_rule_button.data());
    mirror(concordance_shared().concordance_page().calm_apostrophe_option_button.data());
    concordance_shared().refresh_word_list_apostrophe_action_button();

    const bool restoring = source == QLatin1String("restore");
    // A restore refreshes the speaker tooltips even if the rule comes out the same.
    if (changed || restoring) {
        transcript_shared().schedule_speaker_tooltip_statistics();
    }
    const auto refresh_statistics_actions = [this] { statistics_shared().refresh_statistics_commands(); };
    if (!controls().calm_statistics_page.isNull()) {
        refresh_statistics_actions();
    }
    // Up to here the controls and statistics commands follow every call. From here on the change
    // counts as the user's own, so loading or clearing a project must not reach the lines below.
    if (restoring || source == QLatin1String("clear") || shared_state._project_tracking_suspended) {
        return;
    }
    mark_project_dirty();

    QWidget *page = tabWidget_Concordance->currentWidget();
    if (page == nullptr) {
        return;
    }
    const QString page_name = page->objectName();
    if (page == tab_6) {
        // Without texts in the list there is no generated word list to call outdated.
        if (listview_files_conc->count() > 0) {
            word_list_shared().mark_word_list_generation_stale();
        }
    } else if (!controls().calm_sequences_page.isNull() && page == controls().calm_sequences_page.data()) {
        mark_sequence_generation_stale();
    } else if (!controls().calm_statistics_page.isNull() && page == controls().calm_statistics_page.data()) {
        refresh_statistics_actions();
    } else if (page == tab_7) {
        if (const std::optional<QString> shown = transcript_shared().shown_transcript_name()) {
            transcript_shared().load_file_view(*shown);
        }
    } else if (page == tab_5 && concordance_shared().last_concordance_request) {
        // The matches stay as found; only their contexts follow the new rule, and a later
        // re-use of the request must not narrow to the old candidate texts.
        veldran::ordered_json options = concordance_shared().last_concordance_request->options.is_object()
                                            ? concordance_shared().last_concordance_request->options
                                            : veldran::ordered_json::object();
        // The edit is made on a copy that replaces the request's options in one move; options that
        // are not an object start from an empty one.
        options["keep_apostrophe_forms"] = checked;
        options.erase("_candidate_file_names");
        concordance_shared().last_concordance_request->options = std::move(options);
        update_context_results();
    }
}
