// The window's appearance: its chosen mode, accent and visual style, the colours that
// follow from them, the appearance menu, and the pass that applies an appearance to the
// whole window.

#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_display_forms.h"
#include "window/core/word_list_shared.h"

#include "appearance/colour_blending.h"
#include "appearance/painted_icons.h"
#include "appearance/window_palettes.h"
#include "base/code_point_text.h"
#include "base/unicode.h"
#include "shell/veldran_title_bar.h"
#include "shell/veldran_window_chrome.h"
#include "shell/veldran_windows_menu_bar.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/flip_action_button.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/scope_line_edit.h"
#include "widgets/transcript_text_edit.h"
#include "widgets/veldran_modal_scrim.h"
#include "window/appearance/appearance_area.h"
#include "window/appearance/appearance_host.h"
#include "window/appearance/hidden_widget_restyler.h"
#include "window/appearance/main_window_theme_widgets.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

using veldran::appearance::AccentColors;
using veldran::appearance::SurfaceRoles;

namespace {

using veldran::window_forms::holds;

QString known_mode(const QString &mode) { return AppearanceArea::known_mode(mode); }

// What the appearance area reads of the window.
class MainAppearanceHost : public AppearanceHost {
public:
    explicit MainAppearanceHost(Main &window) : _window(window) {}

    veldran::appearance::AppearanceState &appearance_state() override { return _window.appearance_shared().appearance; }
    void apply_appearance(const QString &mode) override { _window.apply_appearance(mode); }
    void choose_accent_color(bool checked) override { _window.choose_accent_color(checked); }
    QVariant stored_setting(const QSettings &store, const QString &key) const override
    {
        return Main::stored_setting(store, key);
    }

private:
    Main &_window;
};

// The pass's palette for the current style and mode.
QPalette styled_palette(const Main &window, bool light)
{
    const AccentColors accent = window.accent_colors();
    if (window.appearance_part().is_aurora()) {
        return veldran::appearance::aurora_palette(light, window.appearance_surface_roles(light), accent,
                                                   window.appearance_shared().dark_palette());
    }
    if (window.appearance_shared().is_clarity()) {
        return veldran::appearance::clarity_palette(light, window.appearance_surface_roles(light), accent,
                                                    window.appearance_shared().dark_palette());
    }
    return light ? veldran::appearance::light_palette(accent)
                 : veldran::appearance::apply_accent_to_palette(window.appearance_shared().dark_palette(), accent);
}

QPalette active_appearance_palette(const Main &window, bool light)
{
    QPalette palette = styled_palette(window, light);
    // The dark looks stand on the application's own palette, whose hint colour is a light
    // look's dark grey: the line edits draw their hints in this one, the style's muted text.
    if (!light) {
        const QColor muted(window.appearance_surface_roles(false).muted);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::PlaceholderText, muted);
        }
    }
    return palette;
}

// The views' viewports: transparent over the cards that paint rounded surfaces, the
// reading surface in light mode and the styled looks, and their dark sheets otherwise.
void apply_content_view_surfaces(Main &window, const QPalette &active_palette, bool light,
                                 const QSet<QWidget *> &laid_by_theme)
{
    const std::vector<QWidget *> rounded_cards = {
        window.table_results_concordance,        window.tableWidget_word_list, window.table_results_to_export,
        window.controls().sequence_table.data(), window.plainTextEdit,         window.controls().file_view_text.data()};
    const bool styled_surface = window.appearance_part().is_aurora() || window.appearance_shared().is_clarity();
    const QString reading = styled_surface ? window.appearance_surface_roles(light).reading : QStringLiteral("#FFFFFF");
    for (const QPointer<QWidget> &entry : window.appearance_part().appearance_area().content_views()) {
        auto *view = qobject_cast<QAbstractScrollArea *>(entry.data());
        if (view == nullptr) {
            continue;
        }
        QWidget *viewport = view->viewport();
        const bool sheet_laid_later = laid_by_theme.contains(viewport);
        if (std::find(rounded_cards.begin(), rounded_cards.end(), view) != rounded_cards.end()) {
            // The card behind the view paints its rounded surface.
            view->setAutoFillBackground(false);
            view->setAttribute(Qt::WA_TranslucentBackground, true);
            viewport->setAutoFillBackground(false);
            viewport->setAttribute(Qt::WA_TranslucentBackground, true);
            if (!sheet_laid_later) {
                viewport->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
            }
        } else if (styled_surface || light) {
            QPalette surface(active_palette);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                surface.setColor(group, QPalette::Base, QColor(reading));
                surface.setColor(group, QPalette::AlternateBase, QColor(reading));
            }
            viewport->setPalette(surface);
            viewport->setAutoFillBackground(true);
            if (!sheet_laid_later) {
                viewport->setStyleSheet(styled_surface
                                            ? QStringLiteral("background-color:") + reading + QLatin1Char(';')
                                            : QStringLiteral("background-color: #FFFFFF;"));
            } else {
                // The theme may keep the sheet as it is.
                veldran::window_theme::lay_sheets_again(viewport);
            }
        } else {
            viewport->setAutoFillBackground(false);
            if (!sheet_laid_later) {
                viewport->setStyleSheet(window.appearance_shared().dark_widget_style(viewport));
            }
        }
    }
}

// Before the window is first shown, the widgets of its canvas are polished only once the
// construction's appearance has laid every sheet; the few polished earlier (measured while
// the controls were set up) kept what the sheets of the canvas and the shell gave them
// then, and are polished again here under the sheets laid since, before anything measures
// them. (The bars outside the canvas take their own sheets, which polish them again.)
void repolish_early_polished_widgets(Main &window)
{
    if (window.centralwidget == nullptr) {
        return;
    }
    QEvent change(QEvent::StyleChange);
    for (QWidget *widget : window.centralwidget->findChildren<QWidget *>()) {
        if (widget->testAttribute(Qt::WA_WState_Polished)) {
            widget->style()->polish(widget);
            QCoreApplication::sendEvent(widget, &change);
        }
    }
}

// The strips that hold a view's scroll bars take the canvas's sheet, whose rules hold
// for everything under it and which a live switch leaves as it was: the card behind
// shows through them, or a scroll bar's margins and transparent track would keep the
// colour of the mode the window started in.
void clear_scroll_bar_strips(Main &window)
{
    QWidget *shell = window.controls().calm_workspace_shell;
    if (shell == nullptr) {
        return;
    }
    static const QString clear = QStringLiteral("QWidget#qt_scrollarea_vcontainer, QWidget#qt_scrollarea_hcontainer "
                                                "{ background: transparent; }");
    for (QWidget *strip : shell->findChildren<QWidget *>()) {
        const QString name = strip->objectName();
        // A combo's list lives in a popup window of its own, which paints its own surface.
        if ((name != QLatin1String("qt_scrollarea_vcontainer") && name != QLatin1String("qt_scrollarea_hcontainer")) ||
            strip->window() != &window || strip->styleSheet() == clear) {
            continue;
        }
        strip->setStyleSheet(clear);
    }
}

// The sheet the last pass derived for a widget. A live switch leaves the sheet of a widget
// without a dark sheet alone, as other code may have laid one of its own there; but one
// still carrying what a pass derived holds the other mode's component rules (the zoom
// buttons' light-mode grey on a dark card) and is derived again like the others.
const char *const DERIVED_SHEET = "veldranDerivedSheet";

bool carries_derived_sheet(const QWidget *widget)
{
    const QVariant derived = widget->property(DERIVED_SHEET);
    return derived.isValid() && derived.toString() == widget->styleSheet();
}

// A widget a switch on the shown window passed over while it was hidden, as it is shown: what
// the pass would have given it then, from the appearance now in force.
void restyle_widget_shown_late(Main &window, QWidget *widget, bool derive_sheet)
{
    const auto &styles = window.appearance_part().appearance_area().dark_widget_styles();
    const auto found =
        std::find_if(styles.begin(), styles.end(), [widget](const auto &entry) { return entry.first == widget; });
    if (found == styles.end()) {
        return;
    }
    widget->setPalette(
        active_appearance_palette(window, veldran::appearance::is_light(window.appearance_shared().appearance)));
    if (derive_sheet) {
        const QString sheet = ::themed_stylesheet(window.appearance_part().style_derivation(), found->second, widget);
        widget->setProperty(DERIVED_SHEET, sheet);
        if (sheet != widget->styleSheet()) {
            widget->setStyleSheet(sheet);
            return;
        }
    }
    veldran::window_theme::lay_sheets_again(widget);
}

}  // namespace

std::unique_ptr<AppearanceArea> Main::AppearancePart::make_appearance_area(
    std::optional<AppearancePreferences> startup_appearance)
{
    return std::make_unique<AppearanceArea>(_window, std::make_unique<MainAppearanceHost>(_window),
                                            std::move(startup_appearance));
}

std::unique_ptr<QSettings> Main::picker_settings() { return window_preferences(); }

void Main::AppearanceShared::prepare_colour_picker()
{
    AppearanceArea::install_curated_accent_palette();
    _window.appearance_part()._appearance_area->load_picker_custom_colours();
}

void Main::save_picker_custom_colours() { appearance_part()._appearance_area->save_picker_custom_colours(); }

void Main::clear_picker_custom_colours(QWidget *dialog)
{
    appearance_part()._appearance_area->clear_picker_custom_colours(dialog);
}

// ---- State and roles ------------------------------------------------------------------------

QString Main::effective_appearance_mode() const
{
    return veldran::appearance::effective_appearance_mode(appearance_shared().appearance);
}

bool Main::AppearancePart::is_aurora() const
{
    return veldran::appearance::is_aurora(_window.appearance_shared().appearance.visual_style);
}

bool Main::AppearanceShared::is_clarity() const { return veldran::appearance::is_clarity(appearance.visual_style); }

QString Main::visual_style() const { return appearance_shared().appearance.visual_style; }

AccentColors Main::accent_colors() const { return veldran::appearance::accent_colors(appearance_shared().appearance); }

SurfaceRoles Main::appearance_surface_roles(std::optional<bool> light) const
{
    return veldran::appearance::appearance_surface_roles(appearance_shared().appearance, light);
}

std::optional<QString> Main::appearance_key() const
{
    // The appearance state field by field, as every popup role is made from it; the fields
    // as they are, not normalised: the roles are read from them so.
    const veldran::appearance::AppearanceState &state = appearance_shared().appearance;
    return state.appearance_mode + QLatin1Char('\x1f') + state.visual_style + QLatin1Char('\x1f') +
           (state.custom_accent_color ? QLatin1Char('+') + *state.custom_accent_color : QStringLiteral("-"));
}

void Main::AppearanceShared::forget_applied_appearance_signature()
{
    _window.appearance_part()._appearance_area->last_applied_appearance_signature().reset();
}

std::array<QColor, 3> Main::AppearanceShared::transcript_speaker_chip_colours() const
{
    return _window.appearance_part()._appearance_area->transcript_speaker_chip_colours();
}

std::optional<std::array<QColor, 3>> Main::AppearanceShared::statistics_percentage_colours() const
{
    return _window.appearance_part()._appearance_area->statistics_percentage_colours();
}

// ---- Set-up -----------------------------------------------------------------------------------

void Main::AppearancePart::configure_appearance()
{
    const AppearancePreferences startup = _appearance_area->startup_appearance().value_or(
        AppearancePreferences{QStringLiteral("dark"), std::nullopt, QStringLiteral("calm")});
    const QString mode = known_mode(startup.mode.isEmpty() ? QStringLiteral("dark") : startup.mode);
    const std::optional<QString> accent = veldran::appearance::normalize_custom_accent(startup.custom_accent);
    // Until the start-up appearance is applied the window stands in the form's dark look.
    _window.appearance_shared().appearance.appearance_mode = QStringLiteral("dark");
    _window.appearance_shared().appearance.visual_style = veldran::appearance::normalize_visual_style(
        veldran::qstring_from_code_points(veldran::unicode::casefold(veldran::code_points_of(startup.visual_style))));
    // The toolbar is evened out in the dark, native state.
    _window.appearance_shared().appearance.custom_accent_color = std::nullopt;

    _appearance_area->light_canvas_widgets() = {_window.centralwidget,
                                                _window.controls().sidebar_scroll,
                                                _window.controls().main_tabs_container,
                                                _window.tab_3,
                                                _window.tab_4,
                                                _window.tab,
                                                _window.tab_5,
                                                _window.tab_6,
                                                _window.tab_7,
                                                _window.tab_2,
                                                _window.tab_8,
                                                _window.scrollAreaWidgetContents};
    _appearance_area->light_secondary_labels() = {_window.label_n_tkn_found, _window.label_time_taken};

    _appearance_area->build_appearance_menu();

    _window.shell_shared().add_toolbar_popup_entries();

    _appearance_area->content_views() = {_window.listview_files_conc,
                                         _window.listview_files_conc_merged,
                                         _window.listview_speaker_code,
                                         _window.listview_speaker_code_merged,
                                         _window.listview_lateral_wordlist,
                                         _window.listview_WL_active,
                                         _window.controls().scope_details_list,
                                         _window.table_results_concordance,
                                         _window.tableWidget_word_list,
                                         _window.list_FileView_participants,
                                         _window.controls().file_view_text.data(),
                                         _window.table_results_to_export,
                                         _window.plainTextEdit};

    _appearance_area->dark_palette() = QPalette(QApplication::palette());
    _appearance_area->dark_widget_styles().clear();
    _appearance_area->dark_widget_styles().emplace_back(&_window, _window.styleSheet());
    // The word list's scope card is given its sheet for each mode by its own styling: a
    // sheet derived from its dark one, laid when the hidden card was shown after a live
    // change, left it in the dark colours in the light mode.
    const QWidget *scope_card = _window.word_list_shared().word_list_scope_card();
    for (QWidget *child : _window.findChildren<QWidget *>()) {
        if (scope_card == nullptr || (child != scope_card && !scope_card->isAncestorOf(child))) {
            _appearance_area->dark_widget_styles().emplace_back(child, child->styleSheet());
        }
    }

    _window.appearance_shared().appearance.custom_accent_color = accent;
    _window.apply_appearance(mode, false);
}

void Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!appearance_part()._appearance_area->first_show_appearance_finalized()) {
        appearance_part()._appearance_area->set_first_show_appearance_finalized();
        apply_appearance(appearance_shared().appearance.appearance_mode, false, true);
    }
}

// ---- Presets and the appearance menu ----------------------------------------------------------

QMenu *Main::AppearanceShared::appearance_menu() const
{
    return _window.appearance_part()._appearance_area->appearance_menu();
}

void Main::show_settings(bool /*checked*/) { choose_accent_color(false, QStringLiteral("general")); }

void Main::choose_accent_color(bool /*checked*/, const QString &initial_page)
{
    const std::optional<SettingsChoice> choice = accent_color_dialog_choice(initial_page);
    if (!choice) {
        // The prompt has put the appearance back; only the check mark may have moved.
        appearance_part()._appearance_area->update_accent_menu_action();
        return;
    }
    appearance_shared().appearance.visual_style = veldran::appearance::normalize_visual_style(choice->visual_style);
    appearance_shared().appearance.custom_accent_color =
        choice->accent_family == QLatin1String("veldran")
            ? std::nullopt
            : veldran::appearance::normalize_custom_accent(choice->colour.name(QColor::HexRgb));
    apply_appearance(known_mode(choice->base_mode));
}

// ---- The appearance pass ---------------------------------------------------------------------

void Main::apply_appearance(const QString &requested_mode, bool persist, bool force)
{
    const QString mode = known_mode(requested_mode);
    appearance_shared().appearance.custom_accent_color =
        veldran::appearance::normalize_custom_accent(appearance_shared().appearance.custom_accent_color);
    const veldran::appearance::AppearanceSignature signature =
        veldran::appearance::appearance_signature(appearance_shared().appearance, mode);
    const std::optional<veldran::appearance::AppearanceSignature> previous =
        appearance_part()._appearance_area->last_applied_appearance_signature();
    appearance_shared().appearance.appearance_mode = mode;

    appearance_part()._appearance_area->check_standard_entries(mode);

    if (previous && *previous == signature && !force) {
        if (persist) {
            appearance_part()._appearance_area->save_appearance_preferences();
        }
        return;
    }
    // The settings prompt changes the look while the scrim covers the window: the window
    // must show through for it to be seen.
    if (!controls().veldran_modal_scrim.isNull()) {
        controls().veldran_modal_scrim->drop_backdrop();
    }

    const bool light = veldran::appearance::is_light(appearance_shared().appearance);
    const QPalette active_palette = active_appearance_palette(*this, light);
    // Calm and aurora share their sheets, so a change between them alone re-derives none.
    const bool visual_style_only = previous && previous->mode == signature.mode &&
                                   previous->accent == signature.accent && previous->style != signature.style &&
                                   previous->style != QLatin1String("clarity") &&
                                   signature.style != QLatin1String("clarity");
    setPalette(active_palette);
    // Once the shell is on screen, only what shows outside the canvas is refreshed.
    const bool live_calm_switch = isVisible() && controls().calm_workspace_shell != nullptr;
    // The shell's theme, later in this pass, lays its own sheets on these, hidden or not: a
    // sheet derived for them now would only polish them once more, and one derived as a
    // hidden one is shown would replace the theme's.
    const QList<QWidget *> laid = live_calm_switch && controls().calm_navigation_rail != nullptr
                                      ? appearance_part().sheets_laid_by_workspace_theme()
                                      : QList<QWidget *>();
    const QSet<QWidget *> laid_by_theme(laid.begin(), laid.end());

    const StyleDerivation derivation = appearance_part().style_derivation();
    HiddenWidgetRestyler &restyler = appearance_part()._appearance_area->hidden_widget_restyler();
    restyler.set_restyle(
        [this](QWidget *widget, bool derive_sheet) { restyle_widget_shown_late(*this, widget, derive_sheet); });
    if (!live_calm_switch) {
        restyler.forget_all();  // this pass reaches every widget
    }
    // Hidden, the shell's theme later in this pass lays its own sheets on the workspace pages:
    // a derived sheet set first would polish each page's whole subtree once more, for a sheet
    // replaced before anything is drawn. The theme polishes the pages this pass would have.
    const QList<QWidget *> surfaced_later = !isVisible() && controls().calm_navigation_rail != nullptr
                                                ? appearance_part().pages_surfaced_while_hidden()
                                                : QList<QWidget *>();
    std::vector<std::pair<QPointer<QWidget>, QString>> kept;
    kept.reserve(appearance_part()._appearance_area->dark_widget_styles().size());
    std::vector<QPointer<QWidget>> repainted;
    for (const auto &[widget, dark_style] : appearance_part()._appearance_area->dark_widget_styles()) {
        if (widget == nullptr) {
            continue;  // destroyed since the set-up: it leaves the records
        }
        const bool outside_canvas = widget != this && widget != centralwidget &&
                                    !holds(appearance_part()._appearance_area->light_canvas_widgets(), widget) &&
                                    widget != tabWidget_Concordance;
        const bool refreshed = !live_calm_switch || (widget->isVisible() && outside_canvas);
        const bool derives = !dark_style.isEmpty() || carries_derived_sheet(widget);
        if (live_calm_switch && outside_canvas) {
            if (refreshed) {
                restyler.forget(widget);
            } else {
                restyler.watch(widget, !visual_style_only && derives && !laid_by_theme.contains(widget));
            }
        }
        bool sheet_set = false;
        if (refreshed) {
            widget->setPalette(active_palette);
        }
        if (!visual_style_only && refreshed && (!live_calm_switch || derives) && !laid_by_theme.contains(widget)) {
            const QString sheet = ::themed_stylesheet(derivation, dark_style, widget);
            widget->setProperty(DERIVED_SHEET, sheet);
            if (sheet != widget->styleSheet()) {
                if (surfaced_later.contains(widget)) {
                    appearance_part()._pages_awaiting_theme_polish.emplace_back(widget);
                } else {
                    widget->setStyleSheet(sheet);
                }
                sheet_set = true;
            }
        }
        if (refreshed && !sheet_set) {
            repainted.emplace_back(widget);
        }
        kept.emplace_back(widget, dark_style);
    }
    appearance_part()._appearance_area->dark_widget_styles() = std::move(kept);

    // Polished over their new palettes, so the window looks the same whichever pass set
    // their sheets.
    for (const QPointer<QWidget> &widget : repainted) {
        veldran::window_theme::lay_sheets_again(widget);
    }

    apply_content_view_surfaces(*this, active_palette, light, laid_by_theme);
    clear_scroll_bar_strips(*this);

    const AccentColors accent = accent_colors();
    const QString effective_mode = effective_appearance_mode();
    // The editors paint their gutters and current-line marks themselves, from these.
    if (controls().file_view_text) {
        controls().file_view_text->setProperty("appearanceMode", effective_mode);
        controls().file_view_text->set_current_line_accent(accent.base);
        controls().file_view_text->line_number_area->update();
    }
    if (auto *editor = qobject_cast<LineNumberedPlainTextEdit *>(plainTextEdit)) {
        editor->set_current_line_accent(accent.base);
    }
    // Every one the window holds, its popovers' too: the sequences' minimum and the context
    // width kept the dark arrows they were made with, light grey on a light field.
    for (ElegantSpinBox *spin : findChildren<ElegantSpinBox *>()) {
        spin->set_appearance_mode(effective_mode);
    }
    for (const QPointer<FlipActionButton> &tile : controls()._flip_action_buttons) {
        if (tile != nullptr) {
            tile->set_appearance(effective_mode, accent.base, accent.on_active);
        }
    }
    QList<ScopeLineEdit *> filter_fields{controls().field_search_scope, controls().word_list_filter_edit};
    for (const QPointer<ScopeLineEdit> &field : corpus_shared().sidebar_filter_edits()) {
        filter_fields.append(field.data());
    }
    for (ScopeLineEdit *field : filter_fields) {
        if (field == nullptr) {
            continue;
        }
        if (!laid_by_theme.contains(field)) {
            field->set_field_appearance_mode(effective_mode);
        }
        if (!laid_by_theme.contains(field->reset_button)) {
            field->set_reset_appearance_mode(effective_mode);
        }
    }
    // The find highlights carry the mode's and the accent's colours.
    if (controls().file_view_text && !visual_style_only) {
        apply_file_view_highlights(false);
    }

    if (!visual_style_only) {
        apply_model_appearance(table_results_concordance->model(), 2);
        apply_model_appearance(tableWidget_word_list->model());
        apply_model_appearance(table_results_to_export->model(), 2);
    }

    services_shared().style_transient_notification();
    apply_tooltip_appearance();
    word_list_shared().style_word_list_scope_hover();
    word_list_shared().style_word_list_sort_order_button();

    shell_shared().normalize_toolbar_items();
    shell_shared().configure_toolbar_popup_labels();

    if (VeldranTitleBar *title_bar = veldran_title_bar()) {
        appearance_part().apply_veldran_window_surface();
        title_bar->apply_appearance();
        VeldranWindowChrome *chrome = veldran_window_chrome();
        if (auto *strip = qobject_cast<VeldranWindowsMenuBar *>(chrome != nullptr ? chrome->menu_strip() : nullptr)) {
            strip->apply_appearance();
        }
    }

    appearance_part().style_popup_surfaces();
    appearance_shared().refresh_calm_shell_theme();
    appearance_part()._pages_awaiting_theme_polish.clear();
    // The construction's pass over the built shell: the only one that lays sheets over
    // widgets left unpolished.
    if (!previous && !isVisible() && controls().calm_workspace_shell != nullptr) {
        repolish_early_polished_widgets(*this);
    }

    appearance_part()._appearance_area->last_applied_appearance_signature() = signature;
    // A style's sheets change the fonts and paddings the workspaces' controls need.
    transcript_shared().fit_transcript_find_count();
    shell_shared().fit_window_minimum_to_workspaces();
    if (isVisible()) {
        update();
    } else if (veldran_title_bar() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (persist) {
        appearance_part()._appearance_area->save_appearance_preferences();
    }
}
