// The search over all texts or over the Active selection, the pattern a query becomes,
// and the commands on the rows shown: checked rows to the clipboard.
//
// The pattern is matched with case-insensitivity on; the case-sensitive option switches it
// off inside a scoped group, so the engine's one compile path serves both.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"

#include "analysis/sequences/speaker_statistics.h"
#include "base/python_text.h"
#include "models/concordance_table_model.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// Stands in for a blank query, so that the pattern is never built from an empty token.
const QString EMPTY_QUERY_SENTINEL = QStringLiteral("_THISISANEMPTYSTRING__");

// Turns the token into the search pattern according to the match radio and the case checkbox.
// Matching anywhere is the fallback when none of the three tested radios is checked.
QString modify_token(const Main &window, const QString &token)
{
    using veldran::window::PatternRadio;
    PatternRadio radio = PatternRadio::anywhere;
    if (window.radio_equals->isChecked()) {
        radio = PatternRadio::equals;
    } else if (window.radio_starts_with->isChecked()) {
        radio = PatternRadio::starts_with;
    } else if (window.radio_ends_with->isChecked()) {
        radio = PatternRadio::ends_with;
    }
    return veldran::window::concordance_search_pattern(token, radio,
                                                       window.controls().check_case_sensitive->isChecked());
}

// Reads the query without surrounding whitespace, so a query of spaces counts as empty. The radios
// are read only after update_search_mode() has run, and any change it makes to them applies to
// this same search.
QString word_in(Main &window)
{
    const QString text = veldran::py::strip(window.lineEdit->text());
    window.update_search_mode(text);
    return modify_token(window, text.isEmpty() ? EMPTY_QUERY_SENTINEL : text);
}

}  // namespace

// Words the scope for the summary: a single item is named, several are counted, so three files
// give "3 selected text files".
QString Main::ConcordancePart::active_selection_search_summary(const AnalysisScope &scope)
{
    const QString mode = scope.mode.isEmpty() ? QStringLiteral("all") : scope.mode;
    const QStringList &details = scope.details;
    const QStringList &labels = scope.source_labels;
    if (mode == QLatin1String("selected_files")) {
        return details.size() == 1 ? details.front()
                                   : QString::number(details.size()) + QStringLiteral(" selected text files");
    }
    if (mode == QLatin1String("selected_speakers")) {
        // value(0) gives an empty string for an empty list, where front() would be undefined.
        const QString display = !labels.isEmpty() ? labels.front() : details.value(0);
        // Tested before the wording below, so that this label does not get the "Speaker " prefix.
        if (display == veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_LABEL) {
            return display;
        }
        return details.size() == 1 ? QStringLiteral("Speaker ") + display
                                   : QString::number(details.size()) + QStringLiteral(" selected speakers");
    }
    // Groups are counted by their labels, not by their details: one group holding four texts is
    // still named as a single text group.
    if (mode == QLatin1String("selected_text_groups")) {
        return labels.size() == 1 ? QStringLiteral("Text group: ") + labels.front()
                                  : QString::number(labels.size()) + QStringLiteral(" text groups");
    }
    // Takes every mode not matched above. The search over the active selection sends "all"
    // elsewhere before it asks for a summary.
    return labels.size() == 1 ? QStringLiteral("Speaker group: ") + labels.front()
                              : QString::number(labels.size()) + QStringLiteral(" speaker groups");
}

// Searches without a file or speaker restriction, which is what the two empty optionals stand for,
// and records every text as the scope.
void Main::ConcordancePart::conc_results_all()
{
    if (_window.no_files_uploaded()) {
        return;
    }
    reset_conc_screen();
    // The search starts first: the scope's labels and list are filled while it runs.
    _window.populate_table(word_in(_window), _window.shared_state.combined_files_lines, std::nullopt, std::nullopt);
    // Names come from all rows of the sidebar list, including those a filter currently hides,
    // since the search does not depend on what is visible.
    QStringList names;
    for (int row = 0; row < _window.listview_files_conc->count(); ++row) {
        names << _window.listview_files_conc->item(row)->text();
    }
    _window.set_completed_search_scope(QStringLiteral("All text files"), names, QStringLiteral("files"),
                                       QStringLiteral("all"));
}

// Searches only what the active selection names, falling back to the full search when its mode is
// empty or "all".
void Main::ConcordancePart::conc_results_active_selection()
{
    if (_window.no_files_uploaded()) {
        return;
    }
    // Worked on as a copy, so the defaults filled in below do not reach the shared state.
    AnalysisScope scope = _window.shared_state.active_analysis_scope;
    if (scope.mode.isEmpty()) {
        scope.mode = QStringLiteral("all");
    }
    if (scope.detail_kind.isEmpty()) {
        scope.detail_kind = QStringLiteral("files");
    }
    if (scope.mode == QLatin1String("all")) {
        conc_results_all();
        return;
    }
    // Checked before the screen is reset: a selection without details is dropped with a message,
    // and the results already shown stay in place.
    if (scope.details.isEmpty()) {
        _window.concordance_shared().clear_active_analysis_selection();
        _window.services_shared().display_info_box(QStringLiteral("The active selection is no longer available."));
        return;
    }
    // The same details become either the file or the speaker restriction, depending on their kind;
    // the other one stays unset.
    const std::optional<QStringList> file_names =
        scope.detail_kind == QLatin1String("files") ? std::optional<QStringList>(scope.details) : std::nullopt;
    const std::optional<QStringList> speaker_names =
        scope.detail_kind == QLatin1String("speakers") ? std::optional<QStringList>(scope.details) : std::nullopt;
    const QString summary = ConcordancePart::active_selection_search_summary(scope);
    reset_conc_screen();
    // The shared selections are set before the search starts, and the kind not in use is reset so
    // that nothing lingers from an earlier search.
    _window.shared_state.conc_selected_files = file_names && !file_names->isEmpty() ? file_names : std::nullopt;
    _window.shared_state.conc_selected_speakers =
        speaker_names && !speaker_names->isEmpty() ? speaker_names : std::nullopt;
    _window.populate_table(word_in(_window), _window.shared_state.combined_files_lines, file_names, speaker_names);
    _window.set_completed_search_scope(summary, scope.details, scope.detail_kind, scope.mode);
}

// Hands the checked rows to the clipboard. The return value tells whether anything was handed
// over, not how many rows: three checked rows still give 1.
int Main::ConcordancePart::transfer_checked_rows()
{
    // Null when the table has no model or one of another type; both are reported like an empty
    // result.
    auto *model = qobject_cast<ConcordanceTableModel *>(_window.table_results_concordance->model());
    if (model == nullptr || model->rowCount() == 0) {
        _window.services_shared().display_file_status(QStringLiteral("There are no concordance results to add."));
        return 0;
    }
    const veldran::models::ConcordanceResultRows rows = model->checked_rows();
    // Results exist but none is checked, hence a different message from the one above.
    if (rows.empty()) {
        _window.services_shared().display_file_status(
            QStringLiteral("Select one or more concordance results using the checkboxes first."));
        return 0;
    }
    _window.add_concordance_rows_to_clipboard(rows, true, true);
    return 1;
}
