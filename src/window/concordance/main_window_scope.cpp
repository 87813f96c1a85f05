// The Active selection card over the corpus card and the scope's return to the entire
// corpus. Names in the card are shown as typed: a text called "<b>a</b>.txt" keeps its
// brackets in the labels and in the tooltips.

#include "widgets/plain_text_tooltip.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <array>
#include <memory>
#include <vector>

namespace {

// "1 text", "3 speakers", "2 text groups", ...; empty for "all" and unknown modes.
QString active_selection_count_text(const QString &mode, int count)
{
    // Built once, on the first call, and kept for later ones. A selection mode with no entry here
    // gets an empty count, and update_active_selection_block then leaves the preview and tooltip
    // empty too.
    static const QHash<QString, QPair<QString, QString>> nouns{
        {QStringLiteral("selected_files"), {QStringLiteral("text"), QStringLiteral("texts")}},
        {QStringLiteral("selected_speakers"), {QStringLiteral("speaker"), QStringLiteral("speakers")}},
        {QStringLiteral("selected_text_groups"), {QStringLiteral("text group"), QStringLiteral("text groups")}},
        {QStringLiteral("selected_speaker_groups"),
         {QStringLiteral("speaker group"), QStringLiteral("speaker groups")}},
    };
    const auto found = nouns.constFind(mode);
    if (found == nouns.constEnd()) {
        return QString();
    }
    // Only a count of exactly 1 takes the singular, so 0 gives "0 texts".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? found->first : found->second);
}

}  // namespace

// Redraws the card from the stored scope and never changes that scope, so it can be called any
// number of times. Whoever changes the scope must store it before calling this.
void Main::ConcordanceShared::update_active_selection_block()
{
    // All four widgets are dereferenced below, so a single missing one ends the call. During
    // destruction the text list is not touched either.
    if (_window._window_destroying || _window.controls().calm_active_selection_card.isNull() ||
        _window.controls().calm_active_selection_count.isNull() ||
        _window.controls().calm_active_selection_preview.isNull() ||
        _window.controls().calm_active_selection_reset.isNull()) {
        return;
    }
    const bool has_texts = _window.listview_files_conc->count() > 0;
    const QString mode = _window.shared_state.active_analysis_scope.mode.isEmpty()
                             ? QStringLiteral("all")
                             : _window.shared_state.active_analysis_scope.mode;
    const QStringList labels = _window.shared_state.active_analysis_scope.source_labels;
    QString count_text;
    QString preview;
    QString tooltip;
    if (mode == QLatin1String("all")) {
        // With no texts imported, the count and tooltip stay empty, so the card does not claim a
        // corpus that is not there.
        if (has_texts) {
            count_text = QStringLiteral("Entire corpus");
            tooltip = QStringLiteral("Every imported text");
        }
    } else {
        // The count is taken from the labels, not from the members: two groups holding 30 texts
        // between them read "2 text groups".
        count_text = active_selection_count_text(mode, static_cast<int>(labels.size()));
        if (!count_text.isEmpty()) {
            const QFontMetrics count_metrics(_window.controls().calm_active_selection_count->font());
            // The preview gets what the count and the reset control leave over. A card 300 wide
            // with a count of 50 and a reset of 60 leaves 300 - 39 - 50 - 60 - 6 = 145 pixels. The
            // floor of 24 keeps the width positive when the card is very narrow.
            const int room = std::max(24, _window.controls().calm_active_selection_card->width() - 39 -
                                              count_metrics.horizontalAdvance(count_text) -
                                              _window.controls().calm_active_selection_reset->width() - 6);
            preview = QFontMetrics(_window.controls().calm_active_selection_preview->font())
                          .elidedText(labels.join(QStringLiteral(", ")), Qt::ElideRight, room);
            // The tooltip carries the full names, one to a line, because the preview may have been
            // cut with an ellipsis.
            tooltip = count_text + QStringLiteral(":\n") + labels.join(QLatin1Char('\n'));
        }
    }
    // Names are never markup, whatever they look like.
    _window.controls().calm_active_selection_count->setTextFormat(Qt::PlainText);
    _window.controls().calm_active_selection_preview->setTextFormat(Qt::PlainText);
    _window.controls().calm_active_selection_count->setText(count_text);
    // An empty preview sets an empty text, so no lone dot is left beside the count.
    _window.controls().calm_active_selection_preview->setText(preview.isEmpty() ? QString()
                                                                                : QStringLiteral("\u00b7 ") + preview);
    _window.controls().calm_active_selection_reset->setVisible(has_texts && mode != QLatin1String("all"));
    // The plain text format set above covers only the labels. Qt decides by itself whether a
    // tooltip is rich text, so the names need this extra step.
    const QString shown_tooltip = veldran::widgets::plain_text_tooltip(tooltip);
    for (QWidget *widget : {static_cast<QWidget *>(_window.controls().calm_active_selection_card.data()),
                            static_cast<QWidget *>(_window.controls().calm_active_selection_count.data()),
                            static_cast<QWidget *>(_window.controls().calm_active_selection_preview.data())}) {
        widget->setToolTip(shown_tooltip);
    }
    QString accessible = QStringLiteral("Active selection");
    if (!count_text.isEmpty()) {
        // With labels the spoken name lists them all, as in "Active selection: 2 texts:" followed
        // by the names. Without labels the count text alone is used, as in "Active selection:
        // Entire corpus".
        accessible += QStringLiteral(": ") + (labels.isEmpty() ? count_text : tooltip);
    }
    _window.controls().calm_active_selection_card->setAccessibleName(accessible);
}

// Compares the list with what the previous call saw, so the scope is reset only on the step from
// some texts to none, not on every call with an empty list.
void Main::update_corpus_empty_state()
{
    // The list's model still signals while the window's children are destroyed.
    if (_window_destroying || controls().calm_corpus_empty_state.isNull()) {
        return;
    }
    // A reorder takes every row out before it puts them back: the corpus was never empty.
    if (corpus_shared().sidebar_list_sorting(listview_files_conc)) {
        return;
    }
    const bool empty = listview_files_conc->count() == 0;
    // The first call has no earlier state and counts as "was empty", so a list that starts out
    // empty does not reset a scope that is already stored.
    const bool was_empty = concordance_part()._corpus_was_empty.value_or(true);
    concordance_part()._corpus_was_empty = empty;
    if (empty && !was_empty) {
        // The old scope would name texts that have left the list. The reset comes before the card
        // is redrawn below, which reads the stored scope.
        shared_state.active_analysis_scope = default_active_analysis_scope();
    }
    controls().calm_corpus_empty_state->setVisible(empty);
    if (empty) {
        controls().calm_corpus_empty_state->raise();
    }
    concordance_shared().update_active_selection_block();
}

// Empties all four lists and the stored scope together, then refreshes what shows them. It is
// reached from clear_live_search_scope and from set_active_selection_from_list when the scope's
// own list loses its last selected row.
void Main::ConcordanceShared::clear_active_analysis_selection()
{
    const std::array<QListWidget *, 4> lists{_window.listview_files_conc, _window.listview_files_conc_merged,
                                             _window.listview_speaker_code, _window.listview_speaker_code_merged};
    {
        // The cleared lists must reach no slot: their selection also drives the transcript.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QListWidget *list : lists) {
            blockers.push_back(std::make_unique<QSignalBlocker>(list));
            // The selection model is a separate object with signals of its own, so blocking the
            // list alone would still let selection changes out. The blockers stay in the vector
            // until the block closes, after the stored state is reset as well.
            blockers.push_back(std::make_unique<QSignalBlocker>(list->selectionModel()));
            list->clearSelection();
            // Clearing the selection leaves the current item in place, so it is dropped
            // separately.
            list->setCurrentItem(nullptr);
        }
        _window.shared_state.conc_selected_files.reset();
        _window.shared_state.conc_selected_speakers.reset();
        _window.shared_state.active_analysis_scope = default_active_analysis_scope();
    }
    // The views heard nothing either: the rows they painted as selected are painted again.
    for (QListWidget *list : lists) {
        list->viewport()->update();
    }
    // False, because the default scope was stored just above and needs no check against the lists.
    _window.update_search_scope_options(false);
    update_active_selection_block();
}
