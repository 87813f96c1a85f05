// One run of the Settings prompt: its live preview of every appearance choice, and what it
// returns when it closes.

#include "window/settings/settings_area.h"

#include "appearance/colour_blending.h"
#include "base/code_point_text.h"
#include "base/unicode.h"
#include "base/veldran_brand.h"
#include "widgets/veldran_accent_colour_prompt.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_settings_check_box.h"
#include "window/settings/accent_colour_prompt_access.h"
#include "window/settings/settings_host.h"
#include "window/settings/settings_preview_session.h"

#include <QDialog>
#include <QPushButton>
#include <QWidget>

// QWidget::update() schedules a paint event instead of painting at once, so several requests in
// one pass of the event loop merge into one paint.
void SettingsPromptAccess::request_repaint() { popup()->update(); }
// This and the next default do nothing, so an implementation without such a field or status line
// need not override them.
void SettingsPromptAccess::reset_default_folder_selection() {}
void SettingsPromptAccess::show_privacy_status(const QString & /*text*/) {}

// ---- Live preview ---------------------------------------------------------------------------------

SettingsPreviewSession::SettingsPreviewSession(SettingsHost &window, SettingsPromptAccess &prompt,
                                               DialogButtonStyler *dialog_styler)
    : window_(window), prompt_(prompt), dialog_styler_(dialog_styler)
{
}

void SettingsPreviewSession::apply_live_preview(const std::function<void()> &change, bool restyle_popup)
{
    QWidget *popup = prompt_.popup();
    // The previous state is remembered instead of assuming true: a popup whose painting was
    // already off stays off afterwards.
    const bool painting = popup->updatesEnabled();
    popup->setUpdatesEnabled(false);
    try {
        change();
        // The restyle has to follow the change, because it reads the owner's appearance, which the
        // change has just altered.
        if (restyle_popup && dialog_styler_ != nullptr) {
            prompt_.apply_appearance(window_.prompt_owner(), dialog_styler_);
        }
        // Runs last, and without a restyle too, so that any drift in the size limits caused by the
        // steps above is corrected before painting resumes.
        prompt_.restore_locked_geometry();
    } catch (...) {
        popup->setUpdatesEnabled(painting);
        throw;
    }
    popup->setUpdatesEnabled(painting);
    // Must come after painting is restored, since update() does nothing on a widget whose updates
    // are disabled.
    prompt_.request_repaint();
}

void SettingsPreviewSession::guarded(const std::function<void()> &change, bool restyle_popup)
{
    // The preview handlers run inside Qt signal emissions, and Qt does not support exceptions
    // thrown through them, so every exception stops here.
    try {
        apply_live_preview(change, restyle_popup);
    } catch (...) {
        // The window keeps what the change did before it failed; the prompt is not repainted.
    }
}

void SettingsPreviewSession::preview_base_mode(const QString &mode)
{
    if (mode != QLatin1String("dark") && mode != QLatin1String("light")) {
        return;
    }
    // The mode is passed along but not written to appearance_mode. That is why the other previews
    // ask the prompt for its selected mode instead of reading the shared state.
    guarded([this, mode] { window_.preview_appearance(mode); }, true);
}

void SettingsPreviewSession::preview_accent_colour(const QColor &colour)
{
    // Without the family check, a colour arriving while "veldran" is selected would replace the
    // empty accent that stands for the native family.
    if (prompt_.selected_accent_family() != QLatin1String("custom") || !colour.isValid()) {
        return;
    }
    // Colour previews follow every movement in the editor, so they leave the prompt's style.
    guarded(
        [this, colour] {
            // HexRgb writes "#rrggbb" and drops alpha: red 255, green 128, blue 0 becomes
            // "#ff8000" before it is normalised. The state is set first because preview_appearance
            // takes only a mode.
            window_.appearance_state().custom_accent_color =
                veldran::appearance::normalize_custom_accent(colour.name(QColor::HexRgb));
            window_.preview_appearance(prompt_.selected_base_mode());
        },
        false);
}

void SettingsPreviewSession::preview_accent_family(const QString &family)
{
    guarded(
        [this, family] {
            // An empty optional stands for the native accent. Any family other than "veldran"
            // takes the colour currently selected in the prompt, so switching back to custom shows
            // that colour again at once.
            window_.appearance_state().custom_accent_color =
                family == QLatin1String("veldran")
                    ? std::nullopt
                    : veldran::appearance::normalize_custom_accent(prompt_.selected_colour().name(QColor::HexRgb));
            window_.preview_appearance(prompt_.selected_base_mode());
        },
        true);
}

void SettingsPreviewSession::preview_visual_style(const QString &style)
{
    guarded(
        [this, style] {
            window_.appearance_state().visual_style = veldran::appearance::normalize_visual_style(style);
            window_.preview_appearance(prompt_.selected_base_mode());
        },
        true);
}

SettingsPreviewHandlers SettingsPreviewSession::handlers()
{
    // The handlers capture this session by raw pointer. run_settings_prompt passes the session
    // itself as the receiver, so the connections end with it.
    SettingsPreviewHandlers handlers;
    handlers.base_mode = [this](const QString &mode) { preview_base_mode(mode); };
    handlers.accent_family = [this](const QString &family) { preview_accent_family(family); };
    handlers.visual_style = [this](const QString &style) { preview_visual_style(style); };
    handlers.colour = [this](const QColor &colour) { preview_accent_colour(colour); };
    return handlers;
}

// ---- The prompt's run --------------------------------------------------------------------------------

SettingsHost::~SettingsHost() = default;

SettingsArea::SettingsArea(std::unique_ptr<SettingsHost> host) : _host(std::move(host)) {}

// Defined here because the header only forward-declares SettingsHost, and destroying the
// unique_ptr needs the complete type.
SettingsArea::~SettingsArea() = default;

std::optional<SettingsChoice> SettingsArea::run_settings_prompt(const QString &initial_page)
{
    // This is a reference to the live state that the previews overwrite, so the opening values are
    // copied out before the prompt is built.
    veldran::appearance::AppearanceState &appearance = _host->appearance_state();
    const QString opening_mode = appearance.appearance_mode;
    const std::optional<QString> opening_accent = appearance.custom_accent_color;
    const QString opening_style = appearance.visual_style;
    // A missing accent and an empty one both count as no custom accent, and the prompt then starts
    // from the brand colour. The original optional is kept unchanged for the restore.
    const bool custom = opening_accent && !opening_accent->isEmpty();
    const QColor starting_colour(custom ? *opening_accent : QString(VELDRAN_ACCENT_COLOR));

    _host->prepare_colour_picker();
    VeldranAccentColourPrompt *prompt =
        _host->create_settings_prompt(starting_colour, opening_mode, custom, opening_style, initial_page);
    // Declared before the session and therefore destroyed after it, so no preview can reach an
    // access object that is already gone.
    AccentColourPromptAccess access(prompt);

    // Connected only now, so that the prompt's own initial state previews nothing.
    SettingsPreviewSession session(*_host, access, _host->dialog_button_styler());
    access.connect_previews(&session, session.handlers());
    // The session is the context object, so this connection breaks when the session is destroyed.
    // The prompt outlives this function, and a later click must not reach the captured local.
    QObject::connect(prompt->clear_local_data_button, &QPushButton::clicked, &session,
                     [this, &access] { _host->show_clear_local_research_data_prompt(&access); });

    // Case folding makes the page name match in any capitalisation: "Privacy & Storage" becomes
    // "privacy & storage" and focuses the crash diagnostics box. A name that matches none of the
    // pages below leaves the focus on the hex field.
    const QString page =
        veldran::qstring_from_code_points(veldran::unicode::casefold(veldran::code_points_of(initial_page)));
    QWidget *focus_widget = prompt->hex_field;
    if (page == QLatin1String("general")) {
        focus_widget = prompt->reopen_last_project_checkbox;
    } else if (page == QLatin1String("updates")) {
        focus_widget = prompt->automatic_updates_checkbox;
    } else if (page == QLatin1String("privacy") || page == QLatin1String("privacy & storage")) {
        focus_widget = prompt->crash_diagnostics_checkbox;
    }
    const QVariant result = _host->execute_settings_prompt(prompt, focus_widget);
    // The runner deletes the prompt only once control is back in the event loop.
    const bool accepted = result.isValid() && result == QVariant(static_cast<int>(QDialog::Accepted));

    if (accepted) {
        _host->set_configured_default_directory(prompt->selected_default_directory());
        _host->set_reopen_last_project_enabled(prompt->selected_reopen_last_project());
        _host->set_crash_diagnostics_prompt_enabled(prompt->selected_crash_diagnostics_prompt());
        // Through the menu's toggle, only when it changed: the option and the state of
        // "Check for Updates…" follow it.
        const bool update_checks = prompt->selected_automatic_update_checks();
        if (update_checks != _host->automatic_update_option_checked()) {
            _host->set_automatic_update_option_checked(update_checks);
        }
        const QString family = prompt->selected_accent_family();
        // For the native family the brand constant is returned, whatever colour the editor still
        // holds.
        const QColor colour =
            family == QLatin1String("veldran") ? QColor(VELDRAN_ACCENT_COLOR) : prompt->selected_colour();
        // The folder and the other options above are already stored at this point, so an invalid
        // colour gives up the appearance choice but not them.
        if (colour.isValid()) {
            return SettingsChoice{colour, prompt->selected_base_mode(), family, prompt->selected_visual_style()};
        }
        // No colour to apply: the preview goes, as for Cancel, rather than stay unstored.
    }
    // Accent and style go back into the state before the preview call, which draws from them.
    // Opened dark without an accent and previewed light with "#ff8000", Cancel empties the accent
    // first and then applies dark.
    appearance.custom_accent_color = opening_accent;
    appearance.visual_style = opening_style;
    _host->preview_appearance(opening_mode);
    return std::nullopt;
}
