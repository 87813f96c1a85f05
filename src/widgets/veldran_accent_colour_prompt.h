#pragma once

// "Settings": application settings with the complete appearance editor. A category rail
// (General, Appearance, Updates, Privacy & Storage) beside a stack of four pages, and
// Cancel and OK. The prompt stores nothing: its opener reads the choices after OK, and
// previews each change of style, mode, accent family and colour while it is open through
// the four preview signals. Only adding and clearing saved colours take effect at once.
//
// Its layout is fixed (850 x 600, every control at a fixed size; more only where a larger
// desktop font needs it) and locked before it is shown, so restyling it during a live
// preview only repaints it.

#include "widgets/middle_elided_field.h"
#include "widgets/veldran_popup_window.h"

#include <QColor>
#include <QSize>

#include <array>

class AccentColourPreview;
class AccentHuePicker;
class AccentSaturationValuePicker;
class ElegantSpinBox;
class QButtonGroup;
class QFrame;
class QGraphicsOpacityEffect;
class QLineEdit;
class QShortcut;
class QStackedWidget;
class RoundColourWellGrid;
class SettingsPromptOwner;
class VeldranSettingsCategoryRail;
class VeldranSettingsCheckBox;
class VeldranSettingsFormLabel;
class VeldranSettingsRadioButton;

class VeldranAccentColourPrompt : public VeldranPopupWindow {
    Q_OBJECT

public:
    static constexpr QSize POPUP_SIZE{850, 600};
    static constexpr QSize SETTINGS_CONTENT_SIZE{810, 490};
    static constexpr int CATEGORY_RAIL_WIDTH = 176;
    static constexpr int CATEGORY_ITEM_HEIGHT = 34;
    static constexpr int CATEGORY_RAIL_SPACING = 5;
    static constexpr int CATEGORY_RAIL_HEIGHT = CATEGORY_ITEM_HEIGHT * 4 + CATEGORY_RAIL_SPACING * 3;
    static constexpr int CATEGORY_DIVIDER_HEIGHT = 300;
    static constexpr QSize APPEARANCE_OPTIONS_SIZE{554, 88};
    static constexpr QSize COLOUR_EDITOR_SIZE{554, 352};
    static constexpr QSize PALETTE_COLUMN_SIZE{190, 340};
    static constexpr QSize EDITOR_COLUMN_SIZE{320, 340};
    static constexpr QSize RADIO_SIZE{90, 22};
    static constexpr QSize CLARITY_RADIO_SIZE{210, 22};

    // `initial` falls back to the brand accent when it is no valid colour; `initial_page`
    // is matched against the page keys after full case folding, anything else opening
    // the Appearance page.
    VeldranAccentColourPrompt(SettingsPromptOwner &owner, const QColor &initial, QWidget *parent = nullptr,
                              const QString &base_mode = QStringLiteral("dark"), bool custom_accent = true,
                              const QString &visual_style = QStringLiteral("calm"),
                              const QString &initial_page = QStringLiteral("appearance"));

    // ---- Geometry ---------------------------------------------------------------------

    // Every control whose size must survive a live change of appearance.
    QList<QWidget *> geometry_controls() const;
    void lock_geometry() override;
    void lock_visible_geometry() override;
    // Fixes the popup at its locked size again when its size limits moved; nothing before
    // the lock or while the limits are intact.
    virtual void restore_locked_geometry();
    // Grows the rail and the colour editor's blocks to what their texts need at the present
    // font, never below their given sizes; returns the popup size that holds them.
    QSize fit_geometry_to_text();
    bool geometry_locked() const { return _geometry_locked; }
    QSize locked_popup_size() const { return _locked_popup_size; }

    static ElegantSpinBox *make_spin(int minimum, int maximum);
    // The palette wells read the colour dialog's standard colours column by column, the
    // saved wells its custom colours.
    QColor basic_colour_at(int visual_index) const;
    QColor custom_colour_at(int visual_index) const;

    // ---- Popup hooks ----------------------------------------------------------------------

    QList<QPushButton *> action_buttons() const override;
    veldran::shell::WidgetList keyboard_focus_widgets() override;
    QWidget *initial_keyboard_focus_widget() override;
    QPushButton *default_button() const override;
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    // ---- Choices --------------------------------------------------------------------------

    virtual QColor selected_colour() const;
    QString selected_base_mode() const;      // "light" or "dark"
    QString selected_visual_style() const;   // "aurora", "clarity" or "calm"
    QString selected_accent_family() const;  // "custom" or "veldran"
    bool selected_reopen_last_project() const;
    // The pending default folder; empty for the standard behaviour.
    QString selected_default_directory() const;
    bool selected_automatic_update_checks() const;
    bool selected_crash_diagnostics_prompt() const;

    void refresh_default_folder_controls();
    void choose_default_folder();
    void use_standard_default_folder();

    // ---- The colour editor ------------------------------------------------------------------

    // Enables the family options and the editor for the chosen style and family.
    virtual void _sync_accent_family_controls();
    void _accent_family_changed(bool checked);
    // The one writer of the colour controls; an invalid colour changes nothing.
    void set_current_colour(const QColor &colour);
    void set_hue(int hue);
    void numeric_value_changed();
    void hex_edited(const QString &text);
    void add_custom_colour();
    void clear_custom_colours();

    QColor current_colour() const { return _colour; }

    SettingsPromptOwner *owner = nullptr;
    QShortcut *escape_shortcut = nullptr;

    QWidget *settings_content_widget = nullptr;
    VeldranSettingsCategoryRail *category_list = nullptr;
    QFrame *category_divider = nullptr;
    QStackedWidget *settings_pages = nullptr;

    // General and Updates.
    QWidget *general_page = nullptr;
    VeldranSettingsCheckBox *reopen_last_project_checkbox = nullptr;
    QWidget *default_folder_row = nullptr;
    MiddleElidedField *default_folder_field = nullptr;
    QPushButton *choose_default_folder_button = nullptr;
    QPushButton *standard_default_folder_button = nullptr;
    QString _selected_default_directory;
    QWidget *updates_page = nullptr;
    VeldranSettingsCheckBox *automatic_updates_checkbox = nullptr;

    // Privacy & Storage.
    QWidget *privacy_page = nullptr;
    VeldranSettingsCheckBox *crash_diagnostics_checkbox = nullptr;
    QFrame *privacy_divider = nullptr;
    QPushButton *clear_local_data_button = nullptr;
    QLabel *privacy_status_label = nullptr;

    // Appearance.
    QWidget *appearance_page = nullptr;
    QVBoxLayout *appearance_page_layout = nullptr;
    QWidget *appearance_options_widget = nullptr;
    VeldranSettingsRadioButton *calm_style_radio = nullptr;
    VeldranSettingsRadioButton *aurora_style_radio = nullptr;
    VeldranSettingsRadioButton *clarity_style_radio = nullptr;
    QButtonGroup *style_button_group = nullptr;
    VeldranSettingsRadioButton *dark_theme_radio = nullptr;
    VeldranSettingsRadioButton *light_theme_radio = nullptr;
    QButtonGroup *mode_button_group = nullptr;
    VeldranSettingsRadioButton *veldran_accent_radio = nullptr;
    VeldranSettingsRadioButton *custom_accent_radio = nullptr;
    QButtonGroup *accent_button_group = nullptr;
    std::array<VeldranSettingsFormLabel *, 3> appearance_labels{};

    QWidget *colour_editor_widget = nullptr;
    QGraphicsOpacityEffect *colour_editor_opacity = nullptr;
    QWidget *palette_column_widget = nullptr;
    RoundColourWellGrid *basic_grid = nullptr;
    RoundColourWellGrid *custom_grid = nullptr;
    QPushButton *add_custom_button = nullptr;
    QPushButton *clear_custom_button = nullptr;
    std::array<QLabel *, 2> palette_labels{};
    int _utility_button_width = 0;

    QWidget *editor_column_widget = nullptr;
    AccentSaturationValuePicker *sv_picker = nullptr;
    AccentHuePicker *hue_picker = nullptr;
    AccentColourPreview *preview = nullptr;
    QWidget *values_widget = nullptr;
    ElegantSpinBox *hue_spin = nullptr;
    ElegantSpinBox *saturation_spin = nullptr;
    ElegantSpinBox *value_spin = nullptr;
    ElegantSpinBox *red_spin = nullptr;
    ElegantSpinBox *green_spin = nullptr;
    ElegantSpinBox *blue_spin = nullptr;
    std::array<QLabel *, 7> value_labels{};
    QLineEdit *hex_field = nullptr;

    QPushButton *cancel_button = nullptr;
    QPushButton *ok_button = nullptr;

signals:
    void baseModePreviewRequested(const QString &mode);
    void accentFamilyPreviewRequested(const QString &family);
    void visualStylePreviewRequested(const QString &style);
    void colourPreviewRequested(const QColor &colour);

private:
    void build_general_page();
    void build_updates_page();
    void build_privacy_page();
    void build_appearance_options(const QString &base_mode, bool custom_accent, const QString &visual_style);
    void build_palette_column();
    void build_editor_column();
    QList<ElegantSpinBox *> spins() const;
    QList<VeldranSettingsRadioButton *> radios() const;

    QColor _colour;
    bool _updating = false;
    bool _geometry_locked = false;
    QSize _locked_popup_size;
};
