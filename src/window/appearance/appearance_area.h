#pragma once

// The appearance area: the start-up appearance, the form's dark designs every appearance
// pass derives from, the widget groups the pass treats apart, the signature of the last
// pass, the sheets and colours the workspace and page themes built last, and the colour
// picker's shared colours and arrangement, and the appearance menu. The window runs the pass over its widgets;
// what the pass and the themes keep between runs lives here.

#include "appearance/appearance_state.h"

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppearanceHost;
class HiddenWidgetRestyler;
class QAction;
class QActionGroup;
class QColorDialog;
class QLayout;
class QMenu;
class WindowContext;

class AppearanceArea {
public:
    using AppearancePreferences = veldran::appearance::AppearancePreferences;
    using AppearanceSignature = veldran::appearance::AppearanceSignature;
    using DarkWidgetStyles = std::vector<std::pair<QPointer<QWidget>, QString>>;
    using WidgetGroup = std::vector<QPointer<QWidget>>;

    AppearanceArea(WindowContext &context, std::unique_ptr<AppearanceHost> host,
                   std::optional<AppearancePreferences> startup_appearance);
    AppearanceArea(const AppearanceArea &) = delete;
    AppearanceArea &operator=(const AppearanceArea &) = delete;
    ~AppearanceArea();

    // ---- At start -----------------------------------------------------------------------

    // What the window was made with; none takes dark, the native accent and calm.
    const std::optional<AppearancePreferences> &startup_appearance() const { return _startup_appearance; }
    // The first show re-applies the appearance once, when the window's real surfaces exist.
    bool first_show_appearance_finalized() const { return _first_show_appearance_finalized; }
    void set_first_show_appearance_finalized() { _first_show_appearance_finalized = true; }

    // ---- The appearance pass --------------------------------------------------------------

    // The signature of the last pass that ran to its end; forgetting it makes the next pass
    // take its full path.
    std::optional<AppearanceSignature> &last_applied_appearance_signature()
    {
        return _last_applied_appearance_signature;
    }
    // The application palette and every widget's style sheet when the appearance was set
    // up: the form's dark designs, from which every pass derives.
    QPalette &dark_palette() { return _dark_palette; }
    const QPalette &dark_palette() const { return _dark_palette; }
    DarkWidgetStyles &dark_widget_styles() { return _dark_widget_styles; }
    // The widgets a switch on the shown window passed over while they were hidden.
    HiddenWidgetRestyler &hidden_widget_restyler() { return *_hidden_widget_restyler; }
    const DarkWidgetStyles &dark_widget_styles() const { return _dark_widget_styles; }
    // The stored dark sheet of a widget, empty when it has none.
    QString dark_widget_style(const QWidget *widget) const;
    // A feature that styles a widget itself takes it out of the pass.
    void forget_dark_widget_style(QWidget *widget);
    // The canvas surfaces and the two result labels the light sheet treats apart, and the
    // views whose viewports the pass paints.
    WidgetGroup &light_canvas_widgets() { return _light_canvas_widgets; }
    const WidgetGroup &light_canvas_widgets() const { return _light_canvas_widgets; }
    WidgetGroup &light_secondary_labels() { return _light_secondary_labels; }
    const WidgetGroup &light_secondary_labels() const { return _light_secondary_labels; }
    WidgetGroup &content_views() { return _content_views; }

    // ---- The stored preferences ----------------------------------------------------------

    // Writes the window's mode ("dark" unless "light"), style and custom accent (removing
    // the accent key when there is none), so that the next start opens with them.
    void save_appearance_preferences();

    // ---- The appearance menu -----------------------------------------------------------------

    // "VELDRAN Dark", "VELDRAN Light" and the custom entry in one exclusive group, owned by
    // the window; the presets take the native accent, the custom entry runs the Settings
    // prompt.
    void build_appearance_menu();
    QMenu *appearance_menu() const { return _appearance_menu; }
    QAction *action_dark_mode() const { return _action_dark_mode; }
    QAction *action_light_mode() const { return _action_light_mode; }
    QAction *action_accent_color() const { return _action_accent_color; }
    QActionGroup *appearance_action_group() const { return _appearance_action_group; }
    // The native accent with the given mode, from the appearance menu.
    void select_standard_appearance(const QString &mode);
    // The presets' check marks for a pass to `mode`: each preset checked only for its mode
    // with the native accent.
    void check_standard_entries(const QString &mode);
    // Exactly one checked preset; the custom entry's text and swatch.
    void update_accent_menu_action();
    // "light" stays "light"; every other mode is "dark".
    static QString known_mode(const QString &mode);

    // ---- The colour picker --------------------------------------------------------------

    // The 48 curated colours into the colour dialog's standard slots.
    static void install_curated_accent_palette();
    // The saved picker colours: the colour dialog's custom slots, kept under
    // appearance/custom_colours, where white counts as an empty slot.
    void load_picker_custom_colours();
    void save_picker_custom_colours();
    // Empties every slot and the stored list and repaints the colour grids under `dialog`.
    void clear_picker_custom_colours(QWidget *dialog);
    void custom_colour_added(QColorDialog *dialog);
    // Gives Qt's own colour dialog (not the platform's) the program's wording, round wells,
    // a Clear button and button colours. Once per dialog, before it is shown.
    void configure_accent_colour_dialog(QColorDialog *dialog);
    // The layout under `layout` that holds `target` directly, and the target's index in it.
    static std::optional<std::pair<QLayout *, int>> find_layout_containing_widget(QLayout *layout, QWidget *target);
    // The hex label and field of every colour shower at the bottom of their cells.
    static void align_accent_colour_dialog_bottoms(QWidget *dialog);
    // The corrections only the shown dialog's layout can measure.
    static void synchronize_accent_colour_dialog_bottoms(QWidget *dialog);

    // ---- Workspace and page themes --------------------------------------------------------

    // The last sheets the themes built; none before their first run. The workspace sheet
    // is composed with the concordance, sequences and statistics pages' own sheets, so a
    // switch back to a page does not drop them.
    std::optional<QString> &calm_workspace_theme_qss() { return _calm_workspace_theme_qss; }
    std::optional<QString> &calm_workspace_surface() { return _calm_workspace_surface; }
    std::optional<QString> &sequences_theme_qss() { return _sequences_theme_qss; }
    std::optional<QString> &statistics_theme_qss() { return _statistics_theme_qss; }
    std::optional<QString> &concordance_theme_qss() { return _concordance_theme_qss; }
    // The speaker chip colours the transcript workspace builds its chips' sheet from:
    // fill, border and ink.
    std::array<QColor, 3> transcript_speaker_chip_colours() const
    {
        return {_transcript_speaker_chip_fill, _transcript_speaker_chip_border, _transcript_speaker_chip_ink};
    }
    void set_transcript_speaker_chip_colours(const QColor &fill, const QColor &border, const QColor &ink);
    // Track, fill and ink of the statistics percentage bars, for delegates installed later.
    std::optional<std::array<QColor, 3>> &statistics_percentage_colours() { return _statistics_percentage_colours; }

private:
    WindowContext &_context;
    std::unique_ptr<AppearanceHost> _host;
    QMenu *_appearance_menu = nullptr;
    QAction *_action_dark_mode = nullptr;
    QAction *_action_light_mode = nullptr;
    QAction *_action_accent_color = nullptr;
    QActionGroup *_appearance_action_group = nullptr;
    std::optional<AppearancePreferences> _startup_appearance;
    bool _first_show_appearance_finalized = false;
    std::optional<AppearanceSignature> _last_applied_appearance_signature;
    QPalette _dark_palette;
    DarkWidgetStyles _dark_widget_styles;
    std::unique_ptr<HiddenWidgetRestyler> _hidden_widget_restyler;
    WidgetGroup _light_canvas_widgets;
    WidgetGroup _light_secondary_labels;
    WidgetGroup _content_views;
    std::optional<QString> _calm_workspace_theme_qss;
    std::optional<QString> _calm_workspace_surface;
    std::optional<QString> _sequences_theme_qss;
    std::optional<QString> _statistics_theme_qss;
    std::optional<QString> _concordance_theme_qss;
    QColor _transcript_speaker_chip_fill;
    QColor _transcript_speaker_chip_border;
    QColor _transcript_speaker_chip_ink;
    std::optional<std::array<QColor, 3>> _statistics_percentage_colours;
};
