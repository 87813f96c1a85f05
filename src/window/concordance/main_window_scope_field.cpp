// The read-only scope field of the search header: what the next search covers, its preview
// tooltip and reset control, and whether the Search button may start. Names show as typed:
// the field is plain text, and its tooltip is escaped wherever it could be read as markup.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "window/concordance/concordance_area.h"

#include "analysis/text/between_markers.h"
#include "base/python_text.h"
#include "widgets/plain_text_tooltip.h"
#include "widgets/scope_line_edit.h"

#include <QFontMetrics>
#include <QListWidget>

#include <algorithm>

namespace {

// Compared exactly with the scope's first label. An entry worded differently would be shown as an
// ordinary name behind "Speaker: ".
const QString NO_SPEAKER_LABEL = QStringLiteral("No speaker assigned");

}  // namespace

// Builds the field's text from its arguments alone and leaves all measuring to shorten, which must
// return the prefix together with the name. One selected file gives "Text file: a.txt", three give
// "Selected text files (3)".
QString Main::ConcordancePart::search_scope_field_text(
    const QString &mode, const QStringList &details, const QStringList &source_labels,
    const std::function<QString(const QString &, const QString &)> &shorten)
{
    const auto counted = [](const QString &noun, qsizetype count) {
        return noun + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
    };
    if (mode == QLatin1String("selected_files")) {
        return details.size() == 1 ? shorten(QStringLiteral("Text file: "), details.first())
                                   : counted(QStringLiteral("Selected text files"), details.size());
    }
    if (mode == QLatin1String("selected_speakers")) {
        // The label is preferred because a speaker's detail is a scope value that can differ from
        // the text in the list. The detail stands in only when the scope carries no labels.
        const QString shown =
            !source_labels.isEmpty() ? source_labels.first() : (details.isEmpty() ? QString() : details.first());
        if (shown == NO_SPEAKER_LABEL) {
            return NO_SPEAKER_LABEL;
        }
        return details.size() == 1 ? shorten(QStringLiteral("Speaker: "), shown)
                                   : counted(QStringLiteral("Selected speakers"), details.size());
    }
    if (mode == QLatin1String("selected_text_groups")) {
        // Groups are counted by label, since the details hold the members of the groups: one group
        // of 12 texts still reads as a single text group.
        return source_labels.size() == 1 ? QStringLiteral("Text group: ") + source_labels.first()
                                         : counted(QStringLiteral("Selected text groups"), source_labels.size());
    }
    if (mode == QLatin1String("selected_speaker_groups")) {
        return source_labels.size() == 1 ? QStringLiteral("Speaker group: ") + source_labels.first()
                                         : counted(QStringLiteral("Selected speaker groups"), source_labels.size());
    }
    // Reached for "all" and for any mode not handled above.
    return QStringLiteral("All text files");
}

// Only the name is cut; the prefix stays whole. Without a field there is no width to measure
// against, so the full name is returned.
QString Main::ConcordancePart::shortened_scope_name(const QString &prefix, const QString &name) const
{
    if (_window.controls().field_search_scope == nullptr) {
        return prefix + name;
    }
    // A field 400 wide leaves 305 pixels for the name. One 200 wide would leave 105, which is
    // raised to 120.
    const int room = std::max(120, _window.controls().field_search_scope->width() - 95);
    return prefix + QFontMetrics(_window.controls().field_search_scope->font()).elidedText(name, Qt::ElideRight, room);
}

// Carries the stored scope to the concordance area, the field, the card and the search action.
// Callers that change the scope store it first and then call this. With reconcile set, the scope
// is first checked against the lists and the result stored; callers that have just set or checked
// it pass false.
void Main::update_search_scope_options(bool reconcile)
{
    if (_window_destroying) {
        return;
    }
    if (reconcile) {
        shared_state.active_analysis_scope = concordance_shared().reconcile_active_analysis_scope();
    }
    static const QStringList known_modes{QStringLiteral("all"), QStringLiteral("selected_files"),
                                         QStringLiteral("selected_speakers"), QStringLiteral("selected_text_groups"),
                                         QStringLiteral("selected_speaker_groups")};
    QString mode = shared_state.active_analysis_scope.mode.isEmpty() ? QStringLiteral("all")
                                                                     : shared_state.active_analysis_scope.mode;
    if (!known_modes.contains(mode)) {
        // The stored scope itself is replaced, not just the local mode, so the details and labels
        // read below belong to the same default scope.
        shared_state.active_analysis_scope = default_active_analysis_scope();
        mode = QStringLiteral("all");
    }
    QStringList details = shared_state.active_analysis_scope.details;
    const QString detail_kind = shared_state.active_analysis_scope.detail_kind.isEmpty()
                                    ? QStringLiteral("files")
                                    : shared_state.active_analysis_scope.detail_kind;
    const QStringList labels = shared_state.active_analysis_scope.source_labels;
    if (mode == QLatin1String("all")) {
        // The details for "all" come from the list as it stands now, so texts added since the
        // scope was stored are covered.
        details = concordance_part().listed_text_names.of(listview_files_conc);
    }
    // The mode and the members handed over on the next line describe one scope and have to change
    // together.
    concordance_shared().live_search_scope_mode = mode;
    concordance_part()._concordance_area->set_live_scope(details, detail_kind);

    if (controls().field_search_scope != nullptr) {
        controls().field_search_scope->setText(ConcordancePart::search_scope_field_text(
            mode, details, labels, [this](const QString &prefix, const QString &name) {
                return concordance_part().shortened_scope_name(prefix, name);
            }));
        controls().field_search_scope->setResetVisible(mode != QLatin1String("all"));
        // Speaker scopes preview their labels, which for speaker groups are the group names. Text
        // scopes preview the details, so a text group shows its member texts.
        const QStringList members = detail_kind == QLatin1String("speakers") && !labels.isEmpty() ? labels : details;
        const QString heading = QStringLiteral("Next search");
        controls().field_search_scope->setToolTip(
            veldran::widgets::plain_text_tooltip(scope_preview_tooltip(heading, members, detail_kind)));
    }
    concordance_shared().update_active_selection_block();

    // The entire corpus needs at least one listed text, any other mode at least one member.
    const bool has_scope = mode == QLatin1String("all") ? listview_files_conc->count() > 0 : !details.isEmpty();
    const QString query = lineEdit->text();
    // A query of nothing but whitespace counts as no query.
    const bool has_query = !veldran::py::strip(query).isEmpty();
    // The marker form is checked only while between-markers search is active; otherwise this
    // condition holds for any query.
    const bool valid_markers = !concordance_part()._concordance_area->between_markers_active() ||
                               veldran::text_processing::split_marker_query(query).has_value();
    update_concordance_search_action(has_scope, has_query, valid_markers);
}
