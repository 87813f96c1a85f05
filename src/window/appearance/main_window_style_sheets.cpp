// The live style sheets derived from the widgets' dark sheets, and the colours of the
// result tables.

#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "window/appearance/appearance_area.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QBrush>
#include <QStandardItemModel>
#include <QToolBar>

// ---- Style sheets --------------------------------------------------------------------------------

ComponentStyleTargets Main::AppearancePart::component_style_targets() const
{
    // Filled anew on each call, so a control replaced since the last derivation is picked up by
    // the next one. A widget that the rules are to treat specially has to be entered here, because
    // they see only this set and not the window.
    ComponentStyleTargets targets;
    targets.light_canvas_widgets = _appearance_area->light_canvas_widgets();
    targets.light_secondary_labels = _appearance_area->light_secondary_labels();
    targets.tool_bar = _window.toolBar;
    targets.btn_execute_search = _window.controls().btn_execute_search;
    targets.btn_edit_file_view_transcript = _window.controls().btn_edit_file_view_transcript;
    targets.scope_popover = _window.controls().scope_popover;
    targets.file_view_speakers_popover = _window.controls().file_view_speakers_popover;
    targets.scope_details_list = _window.controls().scope_details_list;
    targets.list_FileView_participants = _window.list_FileView_participants;
    targets.btn_update_context = _window.controls().btn_update_context;
    targets.btn_update_context_words = _window.controls().btn_update_context_words;
    targets.btn_compare_word_lists = _window.controls().btn_compare_word_lists;
    return targets;
}

StyleDerivation Main::AppearancePart::style_derivation() const
{
    // The three parts are given by position: appearance state, accent roles, target widgets. Their
    // order has to match what StyleDerivation declares.
    return StyleDerivation{_window.appearance_shared().appearance, _window.accent_colors(), component_style_targets()};
}

QString Main::themed_stylesheet(const QString &dark_style, const QWidget *widget) const
{
    // The :: is needed here too: inside the class the plain name would find this method, which
    // does not take the derivation as its first argument.
    return ::themed_stylesheet(appearance_part().style_derivation(), dark_style, widget);
}

QString Main::light_component_style(const QWidget *widget, const QString &existing_style) const
{
    return ::light_component_style(appearance_part().component_style_targets(), widget, existing_style);
}

QString Main::AppearanceShared::dark_widget_style(const QWidget *widget) const
{
    return _window.appearance_part()._appearance_area->dark_widget_style(widget);
}

const QPalette &Main::AppearanceShared::dark_palette() const
{
    // Passed on by reference with no copy made here: the caller sees the very object the
    // appearance area gave out.
    return _window.appearance_part()._appearance_area->dark_palette();
}

void Main::AppearanceShared::forget_dark_widget_style(QWidget *widget)
{
    _window.appearance_part()._appearance_area->forget_dark_widget_style(widget);
}

// ---- Result table colours ------------------------------------------------------------------------

void Main::apply_model_appearance(QAbstractItemModel *model, std::optional<int> token_column)
{
    // A view without a model returns null from model(), and update_matched_token_highlighting
    // passes that on unchecked, so it has to end here.
    if (model == nullptr) {
        return;
    }
    // Stays null for every model that is not built of standard items. Such a model either takes
    // the colours through set_appearance below or is left alone.
    auto *items = qobject_cast<QStandardItemModel *>(model);
    if (items == nullptr) {
        // A proxy is unwrapped level by level; any other model colours itself or not at all.
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
            QAbstractItemModel *source = proxy->sourceModel();
            // The token column is passed on unchanged, so it counts columns in the innermost
            // source model, not in the proxy the view shows.
            if (source != nullptr && source != model) {
                apply_model_appearance(source, token_column);
            }
            // A proxy has no colours of its own to set, so the work ends here even when it has no
            // source.
            return;
        }
    }
    const bool light = effective_appearance_mode() == QLatin1String("light");
    const QColor text_colour(light ? QStringLiteral("#202124") : QStringLiteral("white"));
    QColor token_colour = light ? accent_colors().base : accent_colors().token_dark;
    // Only a check box that exists and is unticked turns the token colour off; with no check box
    // the highlight stays on. Tokens then get the ordinary text colour, for example #202124 in
    // light mode. The font weight set further down does not depend on the box.
    if (controls().check_highlight_matched_tokens != nullptr &&
        !controls().check_highlight_matched_tokens->isChecked()) {
        token_colour = text_colour;
    }
    // These two models take both colours for the whole table in one call. The token column is not
    // passed to them, so its value has no effect on this path.
    if (auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model)) {
        clipboard->set_appearance(text_colour, token_colour);
        return;
    }
    if (auto *concordance = qobject_cast<ConcordanceTableModel *>(model)) {
        concordance->set_appearance(text_colour, token_colour);
        return;
    }
    if (items == nullptr) {
        return;
    }
    for (int row = 0; row < items->rowCount(); ++row) {
        for (int column = 0; column < items->columnCount(); ++column) {
            QStandardItem *item = items->item(row, column);
            // A cell that was never filled has no item. It is skipped rather than given one, so
            // colouring adds nothing to the model.
            if (item == nullptr) {
                continue;
            }
            // With a token column of 2, column 2 gets the token colour and bold type and the
            // others the text colour and normal weight. With no token column the test is false
            // before the value is read: each item gets the text colour and keeps its font.
            const bool token = token_column && column == *token_column;
            item->setForeground(token ? QBrush(token_colour) : QBrush(text_colour));
            if (token_column) {
                // The item's own font is copied and only its weight changed, so family and size
                // survive. Normal is written out for the other columns too, which clears bold left
                // by an earlier call with a different token column.
                QFont font = item->font();
                font.setWeight(token ? QFont::Bold : QFont::Normal);
                item->setFont(font);
            }
        }
    }
}

void Main::update_matched_token_highlighting()
{
    // Columns count from zero, so 2 is the third one.
    apply_model_appearance(table_results_concordance->model(), 2);
    apply_model_appearance(table_results_to_export->model(), 2);
    // Asks for a repaint of the visible cells. The painting happens later, from the event loop,
    // and repeated requests before then are merged into one.
    table_results_concordance->viewport()->update();
    table_results_to_export->viewport()->update();
}
