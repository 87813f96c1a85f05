/*
 * Builds the settings popup: a category rail beside four stacked pages, with Cancel and OK below.
 * Changes of style, theme, accent family and colour are emitted at once as preview signals; the
 * remaining choices wait to be read through the selected_ getters. The wells, pickers, spin boxes
 * and hex field meet in set_current_colour, which stores the colour and brings the controls in
 * line, while _updating stops their echoes. The builders depend on the constructor's order,
 * because later ones use widgets made by earlier ones. lock_geometry settles the sizes, and
 * apply_appearance measures them again once they are locked.
 */
#include "widgets/veldran_accent_colour_prompt.h"

#include "appearance/colour_blending.h"
#include "base/code_point_text.h"
#include "base/unicode.h"
#include "base/veldran_brand.h"
#include "shell/shell_owner.h"
#include "widgets/accent_colour_preview.h"
#include "widgets/accent_hue_picker.h"
#include "widgets/accent_saturation_value_picker.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/round_colour_well_grid.h"
#include "widgets/settings_prompt_owner.h"
#include "widgets/text_fitting_size.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_settings_category_rail.h"
#include "widgets/veldran_settings_check_box.h"
#include "widgets/veldran_settings_form_label.h"
#include "widgets/veldran_settings_radio_button.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The dialog codes are wrapped as QVariant because finish_with and escape_result_ take the result
// in that form here.
const QVariant ACCEPTED(static_cast<int>(QDialog::Accepted));
const QVariant REJECTED(static_cast<int>(QDialog::Rejected));
const QString CLARITY_FAMILY_TOOLTIP = QStringLiteral("Clarity uses a fixed high-contrast blue accent");
// The starting sizes at the usual font. They are given when the widgets are built, and VALUES_SIZE
// is used again in fit_geometry_to_text, so both places stay in step through the constant.
const QSize VALUES_SIZE(233, 124);
const QSize LEFT_VALUE_LABEL_SIZE(34, 22);
const QSize RIGHT_VALUE_LABEL_SIZE(44, 22);

// Case folding goes through code points rather than QString's own lower-casing. The constructor
// folds the page name with it, so "Privacy & Storage" and "privacy & storage" select the same row.
QString folded(const QString &text)
{
    return veldran::qstring_from_code_points(veldran::unicode::casefold(veldran::code_points_of(text)));
}

// Titles use the default of one unwrapped line; the help texts must ask for wrapping, or their
// length would be laid out as a single line.
QLabel *page_label(const QString &text, QWidget *parent, const QString &object_name, int height, bool wrap = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setWordWrap(wrap);
    veldran::widgets::keep_text_fitting_size(label, QSize(-1, height));
    return label;
}

// HexRgb leaves out the alpha part and Qt gives the digits in lower case, so the result always has
// the form "#RRGGBB" in capitals. add_custom_colour compares it with "#FFFFFF", and the hex field
// shows the same form that hex_edited normalises to.
QString upper_name(const QColor &colour) { return colour.name(QColor::HexRgb).toUpper(); }

}  // namespace

// Builds the whole popup, then connects it, then loads the colour. The initial radio states are
// set before the radios are connected, so opening the popup requests no style, theme or family
// preview. owner_window is kept as a plain pointer, so it must outlive the popup.
VeldranAccentColourPrompt::VeldranAccentColourPrompt(SettingsPromptOwner &owner_window, const QColor &initial,
                                                     QWidget *parent, const QString &base_mode, bool custom_accent,
                                                     const QString &visual_style, const QString &initial_page)
    : VeldranPopupWindow(QStringLiteral("Settings"), parent)
{
    owner = &owner_window;
    // Escape is given the same rejected result as the Cancel button, whether it arrives through
    // this member or through the shortcut below.
    escape_result_ = REJECTED;

    escape_shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // This context lets the shortcut fire while a child of the popup, such as a spin box, has the
    // focus, and not while the focus is in another window.
    escape_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape_shortcut, &QShortcut::activated, this, [this] { finish_with(REJECTED); });

    _updating = false;
    // An invalid initial colour is replaced by the brand accent. set_current_colour ignores
    // invalid colours, so without this the controls would never be filled from _colour.
    _colour = initial.isValid() ? initial : QColor(QString::fromLatin1(VELDRAN_ACCENT_COLOR));

    settings_content_widget = new QWidget(this);
    settings_content_widget->setObjectName(QStringLiteral("settingsContent"));
    settings_content_widget->setFixedSize(SETTINGS_CONTENT_SIZE);
    auto *settings_content = new QHBoxLayout(settings_content_widget);
    settings_content->setContentsMargins(0, 0, 0, 0);
    settings_content->setSpacing(14);

    category_list = new VeldranSettingsCategoryRail({QStringLiteral("General"), QStringLiteral("Appearance"),
                                                     QStringLiteral("Updates"), QStringLiteral("Privacy & Storage")},
                                                    CATEGORY_RAIL_WIDTH, CATEGORY_ITEM_HEIGHT, CATEGORY_RAIL_SPACING,
                                                    settings_content_widget);
    settings_content->addWidget(category_list, 0, Qt::AlignTop);

    category_divider = new QFrame(settings_content_widget);
    category_divider->setObjectName(QStringLiteral("settingsCategoryDivider"));
    category_divider->setFixedSize(1, CATEGORY_DIVIDER_HEIGHT);
    settings_content->addWidget(category_divider, 0, Qt::AlignTop);

    settings_pages = new QStackedWidget(settings_content_widget);
    settings_pages->setObjectName(QStringLiteral("settingsPages"));
    settings_content->addWidget(settings_pages, 1);

    // The stack numbers its pages in the order they are added, and the rail's rows are used
    // directly as those numbers: General 0, Appearance 1, Updates 2, Privacy & Storage 3. Moving a
    // builder means moving its rail name, the row choice below and the cases in
    // keyboard_focus_widgets as well.
    build_general_page();

    // The Appearance page is added to the stack while still empty, which reserves index 1. Its
    // contents come further down from the three builders that fill appearance_page_layout.
    appearance_page = new QWidget(settings_pages);
    appearance_page->setObjectName(QStringLiteral("settingsAppearancePage"));
    appearance_page_layout = new QVBoxLayout(appearance_page);
    appearance_page_layout->setContentsMargins(4, 0, 4, 0);
    appearance_page_layout->setSpacing(6);
    settings_pages->addWidget(appearance_page);

    build_updates_page();
    build_privacy_page();

    // The rail alone turns the pages; a rail that starts with no row always announces the first.
    connect(category_list, &VeldranSettingsCategoryRail::currentRowChanged, settings_pages,
            &QStackedWidget::setCurrentIndex);
    const QString key = folded(initial_page);
    // Any name that matches none of the tests below opens the Appearance page, so "appearance"
    // needs no test of its own.
    int row = 1;
    if (key == QLatin1String("general")) {
        row = 0;
    } else if (key == QLatin1String("updates")) {
        row = 2;
    } else if (key == QLatin1String("privacy") || key == QLatin1String("privacy & storage")) {
        row = 3;
    }
    // This comes after the connection above, so the stack follows the row chosen here.
    category_list->setCurrentRow(row);

    body_layout->addWidget(settings_content_widget);

    // The options come first so that they stand above the editor in the page's layout. The palette
    // builder then creates colour_editor_widget and its row layout, both of which the editor
    // builder needs.
    build_appearance_options(base_mode, custom_accent, visual_style);
    build_palette_column();
    build_editor_column();

    auto *button_row = new QHBoxLayout();
    // The fixed space alone parts the two buttons.
    button_row->setSpacing(0);
    button_row->addStretch(1);
    // The two buttons are created without a parent. They get one when button_row is added to
    // body_layout, and from then on the popup's widget tree owns them.
    cancel_button = new QPushButton(QStringLiteral("Cancel"));
    ok_button = new QPushButton(QStringLiteral("OK"));
    ok_button->setDefault(true);
    cancel_button->setFixedSize(VeldranDialogButtonFilter::BUTTON_MINIMUM_WIDTH,
                                VeldranDialogButtonFilter::BUTTON_HEIGHT);
    ok_button->setFixedSize(VeldranDialogButtonFilter::BUTTON_MINIMUM_WIDTH, VeldranDialogButtonFilter::BUTTON_HEIGHT);
    button_row->addWidget(cancel_button);
    button_row->addSpacing(10);
    button_row->addWidget(ok_button);
    body_layout->addSpacing(4);
    body_layout->addLayout(button_row);

    // Connection order fixes the order in which the slots of one signal run.
    connect(basic_grid, &RoundColourWellGrid::colourSelected, this, &VeldranAccentColourPrompt::set_current_colour);
    connect(custom_grid, &RoundColourWellGrid::colourSelected, this, &VeldranAccentColourPrompt::set_current_colour);
    connect(sv_picker, &AccentSaturationValuePicker::colourChanged, this,
            &VeldranAccentColourPrompt::set_current_colour);
    connect(hue_picker, &AccentHuePicker::hueChanged, this, &VeldranAccentColourPrompt::set_hue);
    connect(add_custom_button, &QPushButton::clicked, this, &VeldranAccentColourPrompt::add_custom_colour);
    connect(clear_custom_button, &QPushButton::clicked, this, &VeldranAccentColourPrompt::clear_custom_colours);
    connect(cancel_button, &QPushButton::clicked, this, [this] { finish_with(REJECTED); });
    connect(ok_button, &QPushButton::clicked, this, [this] { finish_with(ACCEPTED); });
    connect(hex_field, &QLineEdit::textEdited, this, &VeldranAccentColourPrompt::hex_edited);

    // A change of theme toggles two radios, one off and one on. Acting on the checked one alone
    // gives one preview per change.
    connect(dark_theme_radio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            emit baseModePreviewRequested(QStringLiteral("dark"));
        }
    });
    connect(light_theme_radio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            emit baseModePreviewRequested(QStringLiteral("light"));
        }
    });
    // A style change brings the family controls in line before the style is previewed.
    for (VeldranSettingsRadioButton *radio : {calm_style_radio, aurora_style_radio, clarity_style_radio}) {
        // This runs for the radio going off as well as for the one coming on. The function reads
        // the current state afresh, so the second run repeats the first without harm. It is
        // connected ahead of the preview slots below because one signal's slots run in connection
        // order.
        connect(radio, &QRadioButton::toggled, this, [this] { _sync_accent_family_controls(); });
    }
    const std::pair<VeldranSettingsRadioButton *, QString> styles[] = {
        {calm_style_radio, QStringLiteral("calm")},
        {aurora_style_radio, QStringLiteral("aurora")},
        {clarity_style_radio, QStringLiteral("clarity")}};
    for (const auto &[radio, style] : styles) {
        // The init-capture gives each slot its own copy of the word. The copy is needed because
        // the array is gone once the constructor returns, and a structured binding cannot be
        // captured by its bare name before C++20.
        connect(radio, &QRadioButton::toggled, this, [this, style = style](bool checked) {
            if (checked) {
                emit visualStylePreviewRequested(style);
            }
        });
    }
    connect(veldran_accent_radio, &QRadioButton::toggled, this, &VeldranAccentColourPrompt::_accent_family_changed);
    connect(custom_accent_radio, &QRadioButton::toggled, this, &VeldranAccentColourPrompt::_accent_family_changed);
    for (ElegantSpinBox *spin : spins()) {
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &VeldranAccentColourPrompt::numeric_value_changed);
    }

    // Fills every colour control from the starting colour. The call also emits
    // colourPreviewRequested, but code outside cannot have connected to this object while its
    // constructor is still running.
    set_current_colour(_colour);
    _sync_accent_family_controls();
    // Until lock_geometry runs the popup has a provisional size: restore_locked_geometry returns
    // at once, and apply_appearance skips its measuring step.
    _geometry_locked = false;
    _locked_popup_size = QSize();
    setFixedSize(POPUP_SIZE);
}

// ---- Pages ---------------------------------------------------------------------------------------

void VeldranAccentColourPrompt::build_general_page()
{
    general_page = new QWidget(settings_pages);
    general_page->setObjectName(QStringLiteral("settingsGeneralPage"));
    auto *general_layout = new QVBoxLayout(general_page);
    general_layout->setContentsMargins(16, 8, 16, 8);
    general_layout->setSpacing(10);

    QLabel *general_title =
        page_label(QStringLiteral("Startup"), general_page, QStringLiteral("settingsPageTitle"), 24);
    reopen_last_project_checkbox =
        new VeldranSettingsCheckBox(QStringLiteral("Reopen the most recent project when VELDRAN starts"), general_page);
    reopen_last_project_checkbox->setFixedHeight(28);
    // The box shows the stored setting when the popup is built. Toggling it writes nothing back
    // here; selected_reopen_last_project reads it later.
    reopen_last_project_checkbox->setChecked(owner->reopen_last_project_enabled());
    QLabel *general_help = page_label(QStringLiteral("Recovery copies are always checked first. If no recovery is "
                                                     "waiting, VELDRAN can reopen the latest available project."),
                                      general_page, QStringLiteral("settingsPageDescription"), 54, true);
    general_layout->addWidget(general_title);
    general_layout->addWidget(reopen_last_project_checkbox);
    general_layout->addWidget(general_help);
    general_layout->addSpacing(18);

    QLabel *default_folder_title =
        page_label(QStringLiteral("Default folder"), general_page, QStringLiteral("settingsPageTitle"), 24);
    default_folder_row = new QWidget(general_page);
    default_folder_row->setObjectName(QStringLiteral("settingsDefaultFolderRow"));
    default_folder_row->setFixedHeight(30);
    auto *default_folder_layout = new QHBoxLayout(default_folder_row);
    default_folder_layout->setContentsMargins(0, 0, 0, 0);
    default_folder_layout->setSpacing(8);
    // A study's folder is wider than the field: its middle gives way, so its own name shows.
    default_folder_field = new MiddleElidedField(default_folder_row);
    default_folder_field->setObjectName(QStringLiteral("settingsDefaultFolderField"));
    default_folder_field->setFixedHeight(28);
    choose_default_folder_button = new QPushButton(QStringLiteral("Choose…"), default_folder_row);
    choose_default_folder_button->setFixedSize(90, 28);
    choose_default_folder_button->setToolTip(
        QStringLiteral("Use this folder as the starting location for file windows"));
    standard_default_folder_button = new QPushButton(QStringLiteral("Use standard"), default_folder_row);
    standard_default_folder_button->setFixedSize(110, 28);
    standard_default_folder_button->setToolTip(QStringLiteral("Remember the last folder used instead"));
    default_folder_layout->addWidget(default_folder_field, 1);
    default_folder_layout->addWidget(choose_default_folder_button);
    default_folder_layout->addWidget(standard_default_folder_button);

    QLabel *default_folder_help =
        page_label(QStringLiteral("Used as the starting location when opening, importing, saving, or exporting. Use "
                                  "standard keeps the current behaviour: VELDRAN Zel remembers the last folder you "
                                  "used."),
                   general_page, QStringLiteral("settingsPageDescription"), 62, true);

    // A missing setting becomes a null string, which stands for "remember the last folder used"
    // throughout this class. The value is a pending choice: the folder buttons change this member
    // and leave the owner's setting alone.
    _selected_default_directory = owner->configured_default_directory().value_or(QString());
    connect(choose_default_folder_button, &QPushButton::clicked, this,
            &VeldranAccentColourPrompt::choose_default_folder);
    connect(standard_default_folder_button, &QPushButton::clicked, this,
            &VeldranAccentColourPrompt::use_standard_default_folder);
    // Needs the field and both buttons to exist, since it sets the field's text, placeholder and
    // tooltip and enables or disables the "Use standard" button.
    refresh_default_folder_controls();

    general_layout->addWidget(default_folder_title);
    general_layout->addWidget(default_folder_row);
    general_layout->addWidget(default_folder_help);
    general_layout->addStretch(1);
    settings_pages->addWidget(general_page);
}

void VeldranAccentColourPrompt::build_updates_page()
{
    updates_page = new QWidget(settings_pages);
    updates_page->setObjectName(QStringLiteral("settingsUpdatesPage"));
    auto *updates_layout = new QVBoxLayout(updates_page);
    updates_layout->setContentsMargins(16, 8, 16, 8);
    updates_layout->setSpacing(10);
    QLabel *updates_title =
        page_label(QStringLiteral("Software Updates"), updates_page, QStringLiteral("settingsPageTitle"), 24);
    automatic_updates_checkbox =
        new VeldranSettingsCheckBox(QStringLiteral("Automatically check for updates"), updates_page);
    automatic_updates_checkbox->setFixedHeight(28);
    automatic_updates_checkbox->setChecked(owner->automatic_update_checks_enabled());
    QLabel *updates_help = page_label(QStringLiteral("VELDRAN checks at most once per day after launch. The update "
                                                     "check does not send project files, corpus text, or search data."),
                                      updates_page, QStringLiteral("settingsPageDescription"), 54, true);
    updates_layout->addWidget(updates_title);
    updates_layout->addWidget(automatic_updates_checkbox);
    updates_layout->addWidget(updates_help);
    updates_layout->addStretch(1);
    settings_pages->addWidget(updates_page);
}

// Builds the last page of the stack, index 3, which keyboard_focus_widgets handles in its default
// case.
void VeldranAccentColourPrompt::build_privacy_page()
{
    privacy_page = new QWidget(settings_pages);
    privacy_page->setObjectName(QStringLiteral("settingsPrivacyPage"));
    auto *privacy_layout = new QVBoxLayout(privacy_page);
    privacy_layout->setContentsMargins(16, 8, 16, 8);
    privacy_layout->setSpacing(10);
    QLabel *diagnostics_title = page_label(QStringLiteral("Crash diagnostics"), privacy_page,
                                           QStringLiteral("settingsPrivacySectionTitle"), 24);
    crash_diagnostics_checkbox = new VeldranSettingsCheckBox(QStringLiteral("Ask me after a crash"), privacy_page);
    crash_diagnostics_checkbox->setFixedHeight(28);
    crash_diagnostics_checkbox->setChecked(owner->crash_diagnostics_prompt_enabled());
    QLabel *diagnostics_help = page_label(
        QStringLiteral("Nothing is sent automatically. You can review the report before sharing it. Reports include "
                       "technical settings, counts, and timings—but never searched words or project content."),
        privacy_page, QStringLiteral("settingsPageDescription"), 58, true);
    privacy_divider = new QFrame(privacy_page);
    privacy_divider->setObjectName(QStringLiteral("settingsPrivacyDivider"));
    privacy_divider->setFixedHeight(1);
    QLabel *privacy_title =
        page_label(QStringLiteral("Local data"), privacy_page, QStringLiteral("settingsPrivacySectionTitle"), 24);
    // The weight is set on the font itself, so the two section titles are bold even before
    // apply_appearance adds the sheet that asks for weight 700.
    for (QLabel *title : {diagnostics_title, privacy_title}) {
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
    }
    QLabel *privacy_help =
        page_label(QStringLiteral("VELDRAN stores temporary analysis data, recovery copies, recent-project history, "
                                  "and crash reports on this computer.\nChoose what to remove. Nothing is deleted "
                                  "until you confirm."),
                   privacy_page, QStringLiteral("settingsPageDescription"), 54, true);
    clear_local_data_button = new QPushButton(QStringLiteral("Choose Data to Clear…"), privacy_page);
    clear_local_data_button->setObjectName(QStringLiteral("settingsPrivacyActionButton"));
    clear_local_data_button->setProperty("veldranDialogRole", QStringLiteral("secondary"));
    clear_local_data_button->setToolTip(QStringLiteral("Review the available cleanup options"));
    QLabel *privacy_protection =
        page_label(QStringLiteral("Your project files and imported transcripts are always kept."), privacy_page,
                   QStringLiteral("settingsPageDescription"), 28, true);
    privacy_status_label = page_label(QString(), privacy_page, QStringLiteral("settingsPageDescription"), 42, true);
    // A hidden widget takes no room in its layout, so the page is laid out as if the status line
    // were absent until it is shown.
    privacy_status_label->hide();

    privacy_layout->addWidget(diagnostics_title);
    privacy_layout->addWidget(crash_diagnostics_checkbox);
    privacy_layout->addWidget(diagnostics_help);
    privacy_layout->addSpacing(8);
    privacy_layout->addWidget(privacy_divider);
    privacy_layout->addSpacing(8);
    privacy_layout->addWidget(privacy_title);
    privacy_layout->addWidget(privacy_help);
    privacy_layout->addWidget(clear_local_data_button, 0, Qt::AlignLeft);
    privacy_layout->addWidget(privacy_protection);
    privacy_layout->addWidget(privacy_status_label);
    privacy_layout->addStretch(1);
    settings_pages->addWidget(privacy_page);
}

// The block has no layout: its labels and radios are placed by coordinates, with option columns at
// x 80, 184 and 288 and rows 30 pixels apart. Because nothing pushes them aside, a longer caption
// needs its rectangle and perhaps the block's fixed size changed by hand.
void VeldranAccentColourPrompt::build_appearance_options(const QString &base_mode_, bool custom_accent_,
                                                         const QString &visual_style_)
{
    appearance_options_widget = new QWidget(appearance_page);
    appearance_options_widget->setObjectName(QStringLiteral("settingsAppearanceOptions"));
    appearance_options_widget->setFixedSize(APPEARANCE_OPTIONS_SIZE);
    QWidget *block = appearance_options_widget;

    auto *style_label = new VeldranSettingsFormLabel(QStringLiteral("Style:"), block);
    calm_style_radio = new VeldranSettingsRadioButton(QStringLiteral("Classic"), block);
    aurora_style_radio = new VeldranSettingsRadioButton(QStringLiteral("Aurora"), block);
    clarity_style_radio = new VeldranSettingsRadioButton(QStringLiteral("Clarity (High Contrast)"), block);
    // Radios that share a parent exclude one another by default. These seven share one block, so
    // the three groups are what let a style, a theme and a colour family be checked at the same
    // time.
    style_button_group = new QButtonGroup(this);
    style_button_group->setExclusive(true);
    style_button_group->addButton(calm_style_radio);
    style_button_group->addButton(aurora_style_radio);
    style_button_group->addButton(clarity_style_radio);
    // Exact comparisons: anything but the two words is the calm style.
    aurora_style_radio->setChecked(visual_style_ == QLatin1String("aurora"));
    clarity_style_radio->setChecked(visual_style_ == QLatin1String("clarity"));
    calm_style_radio->setChecked(visual_style_ != QLatin1String("aurora") && visual_style_ != QLatin1String("clarity"));

    auto *mode_label = new VeldranSettingsFormLabel(QStringLiteral("Theme:"), block);
    dark_theme_radio = new VeldranSettingsRadioButton(QStringLiteral("Dark"), block);
    light_theme_radio = new VeldranSettingsRadioButton(QStringLiteral("Light"), block);
    mode_button_group = new QButtonGroup(this);
    mode_button_group->setExclusive(true);
    mode_button_group->addButton(dark_theme_radio);
    mode_button_group->addButton(light_theme_radio);
    // The two tests are opposites, so one theme is checked whatever word comes in; anything other
    // than "light" gives dark.
    dark_theme_radio->setChecked(base_mode_ != QLatin1String("light"));
    light_theme_radio->setChecked(base_mode_ == QLatin1String("light"));

    auto *accent_label = new VeldranSettingsFormLabel(QStringLiteral("Colour:"), block);
    veldran_accent_radio = new VeldranSettingsRadioButton(QStringLiteral("VELDRAN"), block);
    custom_accent_radio = new VeldranSettingsRadioButton(QStringLiteral("Custom"), block);
    accent_button_group = new QButtonGroup(this);
    accent_button_group->setExclusive(true);
    accent_button_group->addButton(veldran_accent_radio);
    accent_button_group->addButton(custom_accent_radio);
    veldran_accent_radio->setChecked(!custom_accent_);
    custom_accent_radio->setChecked(custom_accent_);

    appearance_labels = {style_label, mode_label, accent_label};
    for (VeldranSettingsFormLabel *label : appearance_labels) {
        label->setFixedSize(58, 22);
    }
    for (VeldranSettingsRadioButton *radio : {calm_style_radio, aurora_style_radio, dark_theme_radio, light_theme_radio,
                                              veldran_accent_radio, custom_accent_radio}) {
        radio->setFixedSize(RADIO_SIZE);
    }
    clarity_style_radio->setFixedSize(CLARITY_RADIO_SIZE);
    // The labels take y = 4 + 30 × index, giving 4, 34 and 64, which are the y values written out
    // for the radios below. A change of row step has to be made in both places.
    for (int index = 0; index < 3; ++index) {
        appearance_labels[static_cast<std::size_t>(index)]->setGeometry(8, 4 + 30 * index, 58, 22);
    }
    calm_style_radio->setGeometry(80, 4, 90, 22);
    aurora_style_radio->setGeometry(184, 4, 90, 22);
    clarity_style_radio->setGeometry(288, 4, 210, 22);
    dark_theme_radio->setGeometry(80, 34, 90, 22);
    light_theme_radio->setGeometry(184, 34, 90, 22);
    veldran_accent_radio->setGeometry(80, 64, 90, 22);
    custom_accent_radio->setGeometry(184, 64, 90, 22);
    appearance_page_layout->addWidget(appearance_options_widget);
}

// Creates the colour editor and its left column. This must run before build_editor_column, which
// uses colour_editor_widget as a parent and adds the second column to its layout.
void VeldranAccentColourPrompt::build_palette_column()
{
    colour_editor_widget = new QWidget(appearance_page);
    colour_editor_widget->setObjectName(QStringLiteral("accentColourEditor"));
    // One effect on the container fades the whole editor, custom-painted pickers included, so
    // _sync_accent_family_controls has a single opacity to set.
    colour_editor_opacity = new QGraphicsOpacityEffect(colour_editor_widget);
    colour_editor_widget->setGraphicsEffect(colour_editor_opacity);
    auto *content = new QHBoxLayout(colour_editor_widget);
    content->setContentsMargins(8, 8, 8, 4);
    content->setSpacing(28);
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colour_editor_widget->setFixedSize(COLOUR_EDITOR_SIZE);
    appearance_page_layout->addWidget(colour_editor_widget);
    appearance_page_layout->addStretch(1);

    palette_column_widget = new QWidget(colour_editor_widget);
    palette_column_widget->setFixedSize(PALETTE_COLUMN_SIZE);
    auto *palette_column = new QVBoxLayout(palette_column_widget);
    palette_column->setContentsMargins(0, 0, 0, 0);
    palette_column->setSpacing(7);

    QLabel *palette_label = page_label(QStringLiteral("Colour palette"), palette_column_widget,
                                       QStringLiteral("accentBasicColoursLabel"), 18);
    palette_column->addWidget(palette_label);
    // 48 wells in rows of 8 make six rows. The grid is handed a function that turns a well's
    // position into a colour, so the mapping to Qt's own numbering stays in basic_colour_at.
    basic_grid =
        new RoundColourWellGrid([this](int index) { return basic_colour_at(index); }, 48, 8, palette_column_widget);
    basic_grid->setObjectName(QStringLiteral("accentBasicColourGrid"));
    palette_column->addWidget(basic_grid);
    palette_column->addStretch(1);
    QLabel *saved_label = page_label(QStringLiteral("Saved colours"), palette_column_widget,
                                     QStringLiteral("accentCustomColoursLabel"), 18);
    palette_column->addWidget(saved_label);
    // The wells get their colours through custom_colour_at from the list that QColorDialog holds
    // for the whole process. That is why the add and clear functions change that list and then
    // just repaint the grid.
    custom_grid = new RoundColourWellGrid([this](int index) { return custom_colour_at(index); },
                                          QColorDialog::customCount(), 8, palette_column_widget, 2);
    custom_grid->setObjectName(QStringLiteral("accentCustomColourGrid"));
    palette_column->addWidget(custom_grid);

    add_custom_button = new QPushButton(QStringLiteral("Add to Custom Colours"));
    add_custom_button->setObjectName(QStringLiteral("accentColourUtilityButton"));
    clear_custom_button = new QPushButton(QStringLiteral("Clear Custom Colours"));
    clear_custom_button->setObjectName(QStringLiteral("accentColourUtilityButton"));
    clear_custom_button->setToolTip(QStringLiteral("Remove all saved custom colours"));
    palette_labels = {palette_label, saved_label};
    // Both utility buttons take the grid's width so that their edges line up with the wells, which
    // means the grid has to be built first.
    _utility_button_width = basic_grid->width();
    add_custom_button->setFixedSize(_utility_button_width, VeldranDialogButtonFilter::BUTTON_HEIGHT);
    clear_custom_button->setFixedSize(_utility_button_width, VeldranDialogButtonFilter::BUTTON_HEIGHT);
    palette_column->addWidget(add_custom_button);
    palette_column->addWidget(clear_custom_button);
    content->addWidget(palette_column_widget);
}

// The spin box is returned without a parent; adding it to the values grid gives it one. Its 64 by
// 22 size is written again in lock_geometry and apply_appearance, so the three must change
// together.
ElegantSpinBox *VeldranAccentColourPrompt::make_spin(int minimum, int maximum)
{
    auto *spin = new ElegantSpinBox();
    spin->setRange(minimum, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setFixedSize(64, 22);
    spin->setObjectName(QStringLiteral("accentNumericSpin"));
    return spin;
}

// Builds the right column: the two pickers on top, then the preview beside a four-column grid of
// numbers with the hex field beneath. It ends by adding itself to the layout that
// build_palette_column left on colour_editor_widget.
void VeldranAccentColourPrompt::build_editor_column()
{
    editor_column_widget = new QWidget(colour_editor_widget);
    editor_column_widget->setFixedSize(EDITOR_COLUMN_SIZE);
    auto *editor_column = new QVBoxLayout(editor_column_widget);
    editor_column->setContentsMargins(0, 0, 0, 0);
    editor_column->setSpacing(16);
    auto *picker_row = new QHBoxLayout();
    picker_row->setContentsMargins(0, 0, 0, 0);
    picker_row->setSpacing(14);
    picker_row->setAlignment(Qt::AlignLeft);
    sv_picker = new AccentSaturationValuePicker(editor_column_widget);
    hue_picker = new AccentHuePicker(editor_column_widget);
    picker_row->addWidget(sv_picker);
    picker_row->addWidget(hue_picker);
    editor_column->addLayout(picker_row);

    auto *controls_row = new QHBoxLayout();
    controls_row->setSpacing(18);
    preview = new AccentColourPreview(editor_column_widget);
    controls_row->addWidget(preview, 0, Qt::AlignBottom);
    values_widget = new QWidget(editor_column_widget);
    values_widget->setFixedSize(VALUES_SIZE);
    auto *values = new QGridLayout(values_widget);
    values->setContentsMargins(0, 15, 0, 0);
    values->setHorizontalSpacing(9);
    values->setVerticalSpacing(7);
    values->setColumnMinimumWidth(0, 34);
    values->setColumnMinimumWidth(1, 64);
    values->setColumnMinimumWidth(2, 44);
    values->setColumnMinimumWidth(3, 64);

    // Hue stops at 359 because 360 degrees is the same hue as 0. The other five are 8-bit
    // components. The ranges match what QColor gives and takes, so setValue in set_current_colour
    // does not clamp a component.
    hue_spin = make_spin(0, 359);
    saturation_spin = make_spin(0, 255);
    value_spin = make_spin(0, 255);
    red_spin = make_spin(0, 255);
    green_spin = make_spin(0, 255);
    blue_spin = make_spin(0, 255);
    const std::tuple<QString, ElegantSpinBox *, QString, ElegantSpinBox *> rows[] = {
        {QStringLiteral("Hue:"), hue_spin, QStringLiteral("Red:"), red_spin},
        {QStringLiteral("Sat:"), saturation_spin, QStringLiteral("Green:"), green_spin},
        {QStringLiteral("Val:"), value_spin, QStringLiteral("Blue:"), blue_spin},
    };
    // Counts through value_labels: the three rows fill entries 0 to 5, left before right, and the
    // hex label takes entry 6. A further row would need a larger array.
    std::size_t next_label = 0;
    int row = 0;
    for (const auto &[left_text, left_spin, right_text, right_spin] : rows) {
        auto *left = new QLabel(left_text, values_widget);
        auto *right = new QLabel(right_text, values_widget);
        veldran::widgets::keep_text_fitting_size(left, LEFT_VALUE_LABEL_SIZE);
        veldran::widgets::keep_text_fitting_size(right, RIGHT_VALUE_LABEL_SIZE);
        value_labels[next_label++] = left;
        value_labels[next_label++] = right;
        values->addWidget(left, row, 0, Qt::AlignRight);
        values->addWidget(left_spin, row, 1);
        values->addWidget(right, row, 2, Qt::AlignRight);
        values->addWidget(right_spin, row, 3);
        ++row;
    }
    auto *hex_label = new QLabel(QStringLiteral("HEX:"), values_widget);
    veldran::widgets::keep_text_fitting_size(hex_label, LEFT_VALUE_LABEL_SIZE);
    value_labels[next_label] = hex_label;
    values->addWidget(hex_label, 3, 0, Qt::AlignRight | Qt::AlignBottom);

    hex_field = new QLineEdit();
    hex_field->setObjectName(QStringLiteral("accentHexField"));
    hex_field->setPlaceholderText(QStringLiteral("#"));
    hex_field->setMaxLength(7);
    // The pattern must accept unfinished input, since a validator refuses keystrokes that can no
    // longer lead to a match. The hash is optional so that bare digits can be typed or pasted;
    // hex_edited adds it. Whether the colour is complete is tested there, not here.
    hex_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,6}")), hex_field));
    // 190 is the width of the three columns the field spans, with their gaps: 64 + 9 + 44 + 9 +
    // 64. fit_geometry_to_text works it out again from the laid-out spin boxes when the columns
    // may have grown.
    hex_field->setFixedSize(190, 22);
    values->addWidget(hex_field, 3, 1, 1, 3, Qt::AlignBottom);
    controls_row->addWidget(values_widget);
    editor_column->addLayout(controls_row);
    colour_editor_widget->layout()->addWidget(editor_column_widget);
}

// The pointers are set in build_editor_column, so the list is valid only after that has run. The
// constructor, the size code, the focus route and the styling all use it, and its order is the Tab
// order among the spin boxes.
QList<ElegantSpinBox *> VeldranAccentColourPrompt::spins() const
{
    return {hue_spin, saturation_spin, value_spin, red_spin, green_spin, blue_spin};
}

// Lists the radios across all three groups for steps that treat them alike, namely their indicator
// colours and the list of geometry controls. It says nothing about which radios exclude one
// another.
QList<VeldranSettingsRadioButton *> VeldranAccentColourPrompt::radios() const
{
    return {calm_style_radio,  aurora_style_radio,   clarity_style_radio, dark_theme_radio,
            light_theme_radio, veldran_accent_radio, custom_accent_radio};
}

// ---- Geometry ------------------------------------------------------------------------------------

QList<QWidget *> VeldranAccentColourPrompt::geometry_controls() const
{
    // The list is put together anew on each call from the members and arrays that the builders
    // fill. It holds plain pointers, and the widgets stay owned by their Qt parents.
    QList<QWidget *> controls{settings_content_widget, category_list, category_divider};
    for (QPushButton *button : category_list->buttons) {
        controls << button;
    }
    controls << settings_pages << appearance_options_widget;
    for (VeldranSettingsRadioButton *radio : radios()) {
        controls << radio;
    }
    controls << colour_editor_widget << palette_column_widget << editor_column_widget << values_widget;
    for (QLabel *label : appearance_labels) {
        controls << label;
    }
    for (QLabel *label : palette_labels) {
        controls << label;
    }
    for (QLabel *label : value_labels) {
        controls << label;
    }
    controls << basic_grid << custom_grid << sv_picker << hue_picker << preview;
    for (ElegantSpinBox *spin : spins()) {
        controls << spin;
    }
    controls << hex_field << add_custom_button << clear_custom_button << cancel_button << ok_button;
    return controls;
}

// Measures the popup at its present fonts and fixes it to the result. Polishing and activating the
// layout come first, so that style sheet fonts and pending layout changes are counted. The flag is
// set last, so restore_locked_geometry never acts on a size that has not been measured yet.
void VeldranAccentColourPrompt::lock_geometry()
{
    for (ElegantSpinBox *spin : spins()) {
        spin->setFixedSize(64, 22);
    }
    ensurePolished();
    if (layout() != nullptr) {
        layout()->activate();
    }
    _locked_popup_size = fit_geometry_to_text();
    setFixedSize(_locked_popup_size);
    _geometry_locked = true;
}

void VeldranAccentColourPrompt::lock_visible_geometry() {}

QSize VeldranAccentColourPrompt::fit_geometry_to_text()
{
    // The fixed sizes hold their texts at the desktop's usual font; a larger one widens the
    // rail and the blocks round the colour editor's grown controls, from the inside out,
    // and the popup with them. At the usual font every size stays as given.
    ensurePolished();
    QSize item(CATEGORY_RAIL_WIDTH, CATEGORY_ITEM_HEIGHT);
    // Each pass hands the size found so far to the next, so item ends as a size that has taken
    // every caption into account. The second loop then gives that one size to all the rail's
    // buttons, and they stay equal however long a single caption is.
    for (QPushButton *button : category_list->buttons) {
        item = veldran::widgets::text_fitting_size(*button, item);
    }
    for (QPushButton *button : category_list->buttons) {
        button->setFixedSize(item);
    }
    // The popup's buttons keep the widths the styler measured from their texts, and its
    // height unless their text needs more.
    for (QPushButton *button : action_buttons()) {
        button->setFixedHeight(
            veldran::widgets::text_fitting_size(*button, QSize(-1, VeldranDialogButtonFilter::BUTTON_HEIGHT)).height());
    }
    using veldran::widgets::layout_fitting_size;
    // From here the order is from inner widgets to outer ones. Each container is measured through
    // its layout, which reports the fixed sizes of its children, so a child resized after its
    // parent would leave the parent with an outdated size.
    category_list->setFixedSize(layout_fitting_size(*category_list, QSize(CATEGORY_RAIL_WIDTH, CATEGORY_RAIL_HEIGHT)));
    values_widget->setFixedSize(layout_fitting_size(*values_widget, VALUES_SIZE));
    // The hex field spans the three columns beside the labels, however wide they grew.
    values_widget->layout()->activate();
    // QRect::right() is the last pixel inside, one less than x plus width, hence the + 1. With the
    // original columns hue_spin starts at 43 and red_spin at 169, so its right edge is 232 and the
    // width is 232 + 1 - 43 = 190.
    hex_field->setFixedWidth(red_spin->geometry().right() + 1 - hue_spin->x());
    palette_column_widget->setFixedSize(layout_fitting_size(*palette_column_widget, PALETTE_COLUMN_SIZE));
    editor_column_widget->setFixedSize(layout_fitting_size(*editor_column_widget, EDITOR_COLUMN_SIZE));
    colour_editor_widget->setFixedSize(layout_fitting_size(*colour_editor_widget, COLOUR_EDITOR_SIZE));
    settings_content_widget->setFixedSize(layout_fitting_size(*settings_content_widget, SETTINGS_CONTENT_SIZE));
    return layout_fitting_size(*this, POPUP_SIZE);
}

// Puts the locked size back if something has altered the popup's limits. Before lock_geometry has
// run there is no size to restore, so the call does nothing.
void VeldranAccentColourPrompt::restore_locked_geometry()
{
    if (!_geometry_locked) {
        return;
    }
    // Only the constraints are compared: an intact popup costs no relayout.
    if (minimumSize() != _locked_popup_size || maximumSize() != _locked_popup_size) {
        setFixedSize(_locked_popup_size);
    }
}

// ---- Popup hooks ---------------------------------------------------------------------------------

QList<QPushButton *> VeldranAccentColourPrompt::action_buttons() const
{
    // A button added here also comes under the height step in fit_geometry_to_text, which replaces
    // the fixed height it was built with. The two folder buttons, built 28 pixels high, are
    // treated that way.
    return {add_custom_button,
            clear_custom_button,
            choose_default_folder_button,
            standard_default_folder_button,
            clear_local_data_button,
            cancel_button,
            ok_button};
}

QPushButton *VeldranAccentColourPrompt::default_button() const { return ok_button; }

QWidget *VeldranAccentColourPrompt::initial_keyboard_focus_widget()
{
    // A rail without a selected row would give a negative index, so the first item stands in for
    // it.
    return category_list->item(std::max(0, category_list->currentRow()));
}

// Collects the candidates for the page in view, with the current rail item in front and Cancel and
// OK at the end, then keeps those that can take the focus at this moment. The result depends on
// the page and on the enabled state, so it has to be asked for again after either changes.
veldran::shell::WidgetList VeldranAccentColourPrompt::keyboard_focus_widgets()
{
    // One fixed route per page, whatever the style does to the controls' positions.
    prepare_keyboard_navigation();
    // A group of radios offers one Tab stop, its checked button, in keeping with the usual way of
    // moving inside a group with the arrow keys. A group with nothing checked gives a null
    // pointer, which the filter at the end drops.
    const auto checked_of = [](QButtonGroup *group) -> QWidget * {
        for (QAbstractButton *button : group->buttons()) {
            if (button->isChecked()) {
                return button;
            }
        }
        return nullptr;
    };
    QList<QWidget *> candidates{category_list->item(std::max(0, category_list->currentRow()))};
    // The case numbers are the stack's page indices, as fixed by the order in which the
    // constructor adds the pages.
    switch (settings_pages->currentIndex()) {
    case 0:
        candidates << reopen_last_project_checkbox << choose_default_folder_button << standard_default_folder_button;
        break;
    case 1:
        candidates << checked_of(style_button_group) << checked_of(mode_button_group) << checked_of(accent_button_group)
                   << basic_grid << custom_grid << add_custom_button << clear_custom_button << sv_picker << hue_picker;
        for (ElegantSpinBox *spin : spins()) {
            candidates << spin;
        }
        candidates << hex_field;
        break;
    case 2:
        candidates << automatic_updates_checkbox;
        break;
    default:
        candidates << crash_diagnostics_checkbox << clear_local_data_button;
        break;
    }
    candidates << cancel_button << ok_button;
    veldran::shell::WidgetList route;
    for (QWidget *widget : candidates) {
        // A widget inside a disabled parent counts as disabled, so with the VELDRAN family the
        // wells, pickers, spin boxes and hex field all drop out here. isVisibleTo asks whether a
        // widget would show if the popup did, so the route can be built before the popup is on
        // screen. The last test keeps widgets that Tab can reach and drops those with a click-only
        // policy.
        if (widget != nullptr && widget->isEnabled() && widget->isVisibleTo(this) &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            route.append(widget);
        }
    }
    return route;
}

// ---- Choices -------------------------------------------------------------------------------------

QColor VeldranAccentColourPrompt::selected_colour() const { return QColor(_colour); }

// Gives the same word that the preview signal carried for the chosen theme, so a caller can treat
// preview and final choice alike.
QString VeldranAccentColourPrompt::selected_base_mode() const
{
    return light_theme_radio->isChecked() ? QStringLiteral("light") : QStringLiteral("dark");
}

// Calm is the result when neither of the other two is checked, which mirrors how
// build_appearance_options reads an unknown style.
QString VeldranAccentColourPrompt::selected_visual_style() const
{
    if (aurora_style_radio->isChecked()) {
        return QStringLiteral("aurora");
    }
    return clarity_style_radio->isChecked() ? QStringLiteral("clarity") : QStringLiteral("calm");
}

// Reports the radio even while the Clarity style has it disabled, so the user's family choice is
// still returned under that style.
QString VeldranAccentColourPrompt::selected_accent_family() const
{
    return custom_accent_radio->isChecked() ? QStringLiteral("custom") : QStringLiteral("veldran");
}

bool VeldranAccentColourPrompt::selected_reopen_last_project() const
{
    return reopen_last_project_checkbox->isChecked();
}

// Gives the pending folder in native separators once one has been picked, or an empty result for
// the standard behaviour. Callers need to treat empty as a choice, not as an error.
QString VeldranAccentColourPrompt::selected_default_directory() const { return _selected_default_directory; }

bool VeldranAccentColourPrompt::selected_automatic_update_checks() const
{
    return automatic_updates_checkbox->isChecked();
}

bool VeldranAccentColourPrompt::selected_crash_diagnostics_prompt() const
{
    return crash_diagnostics_checkbox->isChecked();
}

// Brings the folder row in line with the pending choice, so it must follow each change of
// _selected_default_directory. With no folder chosen, the placeholder explains the standard
// behaviour and the "Use standard" button is disabled, as there is nothing to reset.
void VeldranAccentColourPrompt::refresh_default_folder_controls()
{
    const QString selected = _selected_default_directory.isNull() ? QString() : _selected_default_directory;
    default_folder_field->set_value(selected);
    default_folder_field->setPlaceholderText(selected.isEmpty() ? QStringLiteral("Remember the last folder used")
                                                                : QString());
    standard_default_folder_button->setEnabled(!selected.isEmpty());
    default_folder_field->setToolTip(selected.isEmpty() ? QString()
                                                        : QStringLiteral("Files will initially open in: ") + selected);
}

void VeldranAccentColourPrompt::choose_default_folder()
{
    // With nothing pending the window starts where the stored settings say.
    const QString starting_directory =
        !_selected_default_directory.isEmpty() ? _selected_default_directory : owner->file_dialog_directory();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose Default Folder"),
                                                             starting_directory, QFileDialog::ShowDirsOnly);
    // Cancelling the folder window gives an empty string, and the earlier choice then stays as it
    // was.
    if (chosen.isEmpty()) {
        return;
    }
    QString path = chosen;
    // A leading tilde is expanded to the home folder: mid(1) drops the tilde and keeps the slash,
    // so with a home of /home/user the path ~/corpora becomes /home/user/corpora. A name such as
    // ~other is left alone, because the test wants the tilde alone or followed by a slash.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + path.mid(1);
    }
    _selected_default_directory = QDir::toNativeSeparators(path);
    refresh_default_folder_controls();
}

// Clears the pending choice alone. As with choosing a folder, the owner is not told here, so
// rejecting the popup needs no undo.
void VeldranAccentColourPrompt::use_standard_default_folder()
{
    _selected_default_directory = QString();
    refresh_default_folder_controls();
}

// ---- The colour editor ---------------------------------------------------------------------------

QColor VeldranAccentColourPrompt::basic_colour_at(int visual_index) const
{
    // Qt numbers its standard colours down the columns, six to each, while the grid counts along
    // its rows of eight. Well 1 is thus colour 6, well 8, the start of the second row, is colour
    // 1, and well 9 is colour 7.
    return QColorDialog::standardColor((visual_index % 8) * 6 + visual_index / 8);
}

// The same change from rows to columns for two rows of saved colours: well 1 shows slot 2, and
// well 8, directly below well 0, shows slot 1. The factor 2 is the number of rows, so it is tied
// to the list's size and the grid's eight columns.
QColor VeldranAccentColourPrompt::custom_colour_at(int visual_index) const
{
    return QColorDialog::customColor((visual_index % 8) * 2 + visual_index / 8);
}

// Derives the enabled state of the family radios and the editor from the checked radios. Clarity
// overrides the family without unchecking it, so going back to another style brings the Custom
// editor back as it was. It can be run at any time and repeated freely, as it changes no choice
// and emits none of the preview signals.
void VeldranAccentColourPrompt::_sync_accent_family_controls()
{
    const bool clarity = selected_visual_style() == QLatin1String("clarity");
    const bool custom = selected_accent_family() == QLatin1String("custom") && !clarity;
    for (VeldranSettingsRadioButton *radio : {veldran_accent_radio, custom_accent_radio}) {
        radio->setEnabled(!clarity);
        radio->setToolTip(clarity ? CLARITY_FAMILY_TOOLTIP : QString());
    }
    // Disabling the container disables its children too, which also takes them out of the route in
    // keyboard_focus_widgets.
    colour_editor_widget->setEnabled(custom);
    colour_editor_opacity->setOpacity(custom ? 1.0 : 0.32);
    colour_editor_widget->setProperty("customAccentEnabled", custom);
    // Style rules that select on a dynamic property are not evaluated again when the property
    // changes. Unpolishing and polishing makes the style look at customAccentEnabled afresh.
    colour_editor_widget->style()->unpolish(colour_editor_widget);
    colour_editor_widget->style()->polish(colour_editor_widget);
}

// Both family radios are connected to this slot and both toggle on a change, so the one going off
// is ignored. The editor is brought in line first, then the family is announced, and for Custom
// the stored colour follows, so that a listener gets the family before the colour that belongs to
// it.
void VeldranAccentColourPrompt::_accent_family_changed(bool checked)
{
    if (!checked) {
        return;
    }
    _sync_accent_family_controls();
    const QString family = selected_accent_family();
    emit accentFamilyPreviewRequested(family);
    if (family == QLatin1String("custom")) {
        emit colourPreviewRequested(QColor(_colour));
    }
}

// The meeting point of all colour changes. It stores the colour, loads it into each control with
// _updating set, and emits one preview at the end. An invalid colour is dropped and leaves
// everything as it was.
void VeldranAccentColourPrompt::set_current_colour(const QColor &colour)
{
    // Never switches the family by itself: only the editor, enabled for Custom alone,
    // reaches here from the user.
    const QColor copy(colour);
    if (!copy.isValid()) {
        return;
    }
    // The colour is stored before the guard is tested, so a nested call made while the controls
    // are being filled still records its colour but neither refills them nor emits a preview.
    _colour = copy;
    if (_updating) {
        return;
    }
    // Setting a spin box emits valueChanged at once. Without the flag, the first changed component
    // would come back through numeric_value_changed together with the old values of the others,
    // and that mixture would replace the colour being loaded.
    _updating = true;
    int hue = 0;
    int saturation = 0;
    int value = 0;
    copy.getHsv(&hue, &saturation, &value);
    // A grey has no hue and getHsv reports -1 for it. Zero is used instead, the lowest value that
    // the hue spin box accepts.
    hue = std::max(0, hue);
    sv_picker->set_colour(copy);
    hue_picker->set_hue(hue);
    preview->set_colour(copy);
    hue_spin->setValue(hue);
    saturation_spin->setValue(saturation);
    value_spin->setValue(value);
    red_spin->setValue(copy.red());
    green_spin->setValue(copy.green());
    blue_spin->setValue(copy.blue());
    hex_field->setText(upper_name(copy));
    // The flag is cleared before the signal goes out, so a listener that sets a colour in response
    // gets a full update rather than a nested, silent one.
    _updating = false;
    emit colourPreviewRequested(QColor(copy));
}

// Keeps the saturation and value of the stored colour and replaces the hue. From pure red, which
// is hue 0 with 255 for both, a hue of 120 gives pure green, #00FF00.
void VeldranAccentColourPrompt::set_hue(int hue)
{
    if (_updating) {
        return;
    }
    int ignored = 0;
    int saturation = 0;
    int value = 0;
    _colour.getHsv(&ignored, &saturation, &value);
    set_current_colour(QColor::fromHsv(hue, saturation, value));
}

void VeldranAccentColourPrompt::numeric_value_changed()
{
    if (_updating) {
        return;
    }
    // After one edit the two sets of three disagree, and the set that holds the edited box is the
    // one to believe. With #FF0000 loaded, raising green to 255 reads the RGB boxes as (255, 255,
    // 0), and set_current_colour then moves the hue box to 60. sender() is meaningful only in a
    // call made by a signal; in a plain call it is null and the RGB boxes are read.
    const QObject *source = sender();
    if (source == hue_spin || source == saturation_spin || source == value_spin) {
        set_current_colour(QColor::fromHsv(hue_spin->value(), saturation_spin->value(), value_spin->value()));
    } else {
        set_current_colour(QColor(red_spin->value(), green_spin->value(), blue_spin->value()));
    }
}

// Normalises what the user typed and applies it once it is complete. For example, ff8800 is
// rewritten as #FF8800 and becomes the colour, while #FF8 stays in the field and leaves the
// current colour alone.
void VeldranAccentColourPrompt::hex_edited(const QString &text)
{
    if (_updating) {
        return;
    }
    QString digits = text;
    // Any number of leading hashes is removed before one is put back, so a pasted value cannot end
    // up with two.
    while (digits.startsWith(QLatin1Char('#'))) {
        digits.remove(0, 1);
    }
    const QString normalised = QLatin1Char('#') + digits.left(6).toUpper();
    // The field is rewritten only when normalising changed something, because setText moves the
    // cursor. After a rewrite the cursor is put at the end, while typing that is already in the
    // right form keeps its place.
    if (normalised != text) {
        const int cursor = static_cast<int>(normalised.size());
        _updating = true;
        hex_field->setText(normalised);
        hex_field->setCursorPosition(cursor);
        _updating = false;
    }
    // QColor also reads shorter forms such as #FF8, so the six digits are checked first. Otherwise
    // the colour would jump while the user was still typing.
    static const QRegularExpression complete(QStringLiteral("\\A#[0-9A-F]{6}\\z"));
    if (complete.match(normalised).hasMatch()) {
        set_current_colour(QColor(normalised));
    }
}

// Takes the first white slot as free and stores the current colour there. If no slot is white,
// target is still 0 and the first slot is overwritten. White therefore means empty here: a white
// saved on purpose is the next to be replaced.
void VeldranAccentColourPrompt::add_custom_colour()
{
    const int count = QColorDialog::customCount();
    int target = 0;
    for (int slot = 0; slot < count; ++slot) {
        if (upper_name(QColorDialog::customColor(slot)) == QLatin1String("#FFFFFF")) {
            target = slot;
            break;
        }
    }
    QColorDialog::setCustomColor(target, _colour);
    // QColorDialog's list lives in memory for the process, so the owner is asked to save it after
    // the change.
    owner->save_picker_custom_colours();
    custom_grid->update();
}

// The owner does the clearing and is given this popup. The grid is repainted afterwards whatever
// the outcome, since it holds no colours here that would need resetting.
void VeldranAccentColourPrompt::clear_custom_colours()
{
    owner->clear_picker_custom_colours(this);
    custom_grid->update();
}

// ---- Styling -------------------------------------------------------------------------------------

void VeldranAccentColourPrompt::apply_appearance(ShellOwner *appearance_owner, DialogButtonStyler *dialog_styler)
{
    // The base class goes first, because the steps below add to the popup's style sheet and read
    // popup_background() and popup_border(). With no owner there are no colours to read, so the
    // styling ends with the base class's part.
    VeldranPopupWindow::apply_appearance(appearance_owner, dialog_styler);
    if (appearance_owner == nullptr) {
        return;
    }
    ShellOwner &window = *appearance_owner;
    const bool light = window.effective_appearance_mode() == QLatin1String("light");
    const veldran::appearance::SurfaceRoles roles = window.appearance_surface_roles(light);
    const QString style = window.visual_style();
    const bool clarity = style == QLatin1String("clarity");
    const bool aurora = style == QLatin1String("aurora");

    const QString &text = roles.ink;
    const QString &field = roles.field;
    const QString &border = roles.border;
    const QString &muted = roles.muted;
    // Clarity keeps the plain ink for the settings text. The other styles use a blend of the ink
    // with the muted colour.
    const QString settings_text = clarity ? text : window.blend_colors(QColor(text), QColor(muted), 0.12).name();
    const QColor category_accent = window.accent_colors().base;
    const QString category_hover = window.blend_colors(popup_background(), category_accent, light ? 0.12 : 0.2).name();
    const QString category_selection = window.accent_colors().soft.name();
    const QString category_selected_text = window.accent_colors().deep_text.name();
    const QString category_focus = category_accent.name();
    const QString category_divider_colour = popup_border().name();
    // These greys serve the calm style in its light and dark modes. Aurora and Clarity replace all
    // five with the owner's surface roles and soft accent just below.
    QString utility_background = light ? QStringLiteral("#E5E5EA") : QStringLiteral("#626262");
    QString utility_text = light ? QStringLiteral("#1C1C1E") : QStringLiteral("#FFFFFF");
    QString utility_border = light ? QStringLiteral("#C7C7CC") : QStringLiteral("#737373");
    QString utility_hover = light ? QStringLiteral("#DADAE0") : QStringLiteral("#707070");
    QString utility_pressed = light ? QStringLiteral("#CCCCD2") : QStringLiteral("#555555");
    if (aurora || clarity) {
        utility_background = roles.header;
        utility_text = roles.ink;
        utility_border = roles.border;
        utility_hover = roles.group;
        utility_pressed = window.accent_colors().soft.name();
    }

    title_label->setStyleSheet(QStringLiteral("font-weight:400;"));

    // A template that is filled in twice. %1 is the part after the class name: an object name for
    // the popup's sheet, and nothing for the sheet set on each rail button. The transparent border
    // in the normal state keeps its pixel reserved, so the text does not shift when the focus
    // border appears.
    const QString category_rules =
        QStringLiteral("QPushButton%1 { background: transparent; color: %2; border: 1px solid transparent; "
                       "border-radius: 9px; padding: 0 12px; text-align: left; font-weight: 400; }\n"
                       "QPushButton%1:hover { background-color: %3; color: %2; }\n"
                       "QPushButton%1[keyboardFocus=\"true\"]:focus { border: 1px solid %4; }\n"
                       "QPushButton%1:checked { background-color: %5; color: %6; border: 1px solid transparent; "
                       "font-weight: 400; }\n"
                       "QPushButton%1[keyboardFocus=\"true\"]:checked:focus { border: 1px solid %4; }\n");
    const QString table_a =
        QStringLiteral("QWidget#settingsContent, QStackedWidget#settingsPages, QWidget#settingsGeneralPage, "
                       "QWidget#settingsAppearancePage, QWidget#settingsAppearanceOptions, "
                       "QWidget#settingsUpdatesPage, QWidget#settingsPrivacyPage, QWidget#settingsDefaultFolderRow "
                       "{ background: transparent; border: none; }\n"
                       "QFrame#settingsCategoryRail { background: transparent; border: none; }\n"
                       "QFrame#settingsCategoryDivider { background-color: %1; border: none; min-width: 1px; "
                       "max-width: 1px; min-height: %2px; max-height: %2px; }\n"
                       "QFrame#settingsPrivacyDivider { background-color: %1; border: none; min-height: 1px; "
                       "max-height: 1px; }\n")
            .arg(category_divider_colour, QString::number(CATEGORY_DIVIDER_HEIGHT)) +
        category_rules.arg(QStringLiteral("#settingsCategoryButton"), settings_text, category_hover, category_focus,
                           category_selection, category_selected_text) +
        QStringLiteral("QLabel#settingsPageTitle { color: %1; font-size: 14px; font-weight: 500; }\n"
                       "QLabel#settingsPrivacySectionTitle { color: %1; font-size: 14px; font-weight: 700; }\n"
                       "QLabel#settingsPageDescription { color: %2; }\n"
                       "QLineEdit#settingsDefaultFolderField { background-color: %3; color: %4; border: 1px solid "
                       "%5; border-radius: 7px; padding: 0 8px; }\n"
                       "QCheckBox { background: transparent; color: %4; border: none; spacing: 7px; }\n")
            .arg(settings_text, muted, field, text, border);
    // setStyleSheet replaces the whole sheet, so the present one is read back and extended.
    // Setting table_a alone would drop the rules already there, and the same holds for table_c
    // further down.
    setStyleSheet(styleSheet() + table_a);

    const QString divider_sheet =
        QStringLiteral("QFrame { background-color: %1; border: none; }").arg(category_divider_colour);
    category_divider->setStyleSheet(divider_sheet);
    privacy_divider->setStyleSheet(divider_sheet);

    const QString category_button_style = category_rules.arg(QString(), settings_text, category_hover, category_focus,
                                                             category_selection, category_selected_text);
    // A widget's own sheet takes precedence over one inherited from a parent, so the rail buttons
    // also get the rules directly. The palette is set for the active and inactive groups, leaving
    // the disabled text colour as it was.
    for (QPushButton *button : category_list->buttons) {
        button->setStyleSheet(category_button_style);
        QPalette palette = button->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::ButtonText, QColor(settings_text));
        }
        button->setPalette(palette);
    }

    // Worked out once from the popup's background, field, border and accent, then shared, so check
    // boxes and radios show the same indicator colours.
    const veldran::appearance::IndicatorInks indicator = veldran::appearance::indicator_inks(
        popup_background(), QColor(field), QColor(border), window.accent_colors().base);
    for (VeldranSettingsCheckBox *box :
         {reopen_last_project_checkbox, automatic_updates_checkbox, crash_diagnostics_checkbox}) {
        box->set_indicator_colours(indicator.field, indicator.outline, indicator.checked, indicator.mark);
        box->setStyleSheet(QStringLiteral("QCheckBox { background: transparent; color: %1; border: none; spacing: "
                                          "7px; font-weight: 400; }")
                               .arg(settings_text));
        QPalette palette = box->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::WindowText, QColor(settings_text));
        }
        box->setPalette(palette);
    }
    for (VeldranSettingsFormLabel *label : appearance_labels) {
        label->set_text_colour(QColor(settings_text));
    }
    // The radios get the muted colour as an extra argument, which the check boxes do not. Two of
    // them, the family pair, are disabled under Clarity.
    for (VeldranSettingsRadioButton *radio : radios()) {
        radio->set_indicator_colours(indicator.field, indicator.outline, indicator.checked, QColor(settings_text),
                                     QColor(muted));
    }

    const QString utility_rules = QStringLiteral("QPushButton%1 { background-color: %2; color: %3; border: 1px solid "
                                                 "%4; border-radius: 5px; }\n"
                                                 "QPushButton%1:hover { background-color: %5; color: %3; }\n"
                                                 "QPushButton%1:pressed { background-color: %6; color: %3; }\n");
    // arg() binds more tightly than the plus sign, so each literal is filled from its own argument
    // list and its %1 starts afresh. The colours for the spin boxes cannot end up in the button
    // rules that follow.
    const QString table_c =
        QStringLiteral("QSpinBox#accentNumericSpin { background-color: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 2px; min-height: 22px; max-height: 22px; padding: 0px 0px 0px 3px; }\n"
                       "QSpinBox#accentNumericSpin::up-button, QSpinBox#accentNumericSpin::down-button { width: "
                       "0px; height: 0px; border: none; }\n"
                       "QSpinBox#accentNumericSpin QLineEdit { background-color: %1; color: %2; border: none; "
                       "padding: 0px; }\n")
            .arg(field, text, border) +
        utility_rules.arg(QStringLiteral("#accentColourUtilityButton"), utility_background, utility_text,
                          utility_border, utility_hover, utility_pressed);
    setStyleSheet(styleSheet() + table_c);

    for (ElegantSpinBox *spin : spins()) {
        spin->set_appearance_mode(light ? QStringLiteral("light") : QStringLiteral("dark"));
        QPalette palette = spin->palette();
        palette.setColor(QPalette::Base, QColor(field));
        palette.setColor(QPalette::Text, QColor(text));
        spin->setPalette(palette);
        // The number in a spin box is drawn by an inner line edit, which is a widget of its own.
        // It gets the palette and a sheet directly, so that it matches the box around it.
        if (auto *line_edit = spin->findChild<QLineEdit *>()) {
            line_edit->setPalette(palette);
            line_edit->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border: none;").arg(field, text));
        }
    }
    const QString utility_style =
        utility_rules.arg(QString(), utility_background, utility_text, utility_border, utility_hover, utility_pressed);
    add_custom_button->setStyleSheet(utility_style);
    clear_custom_button->setStyleSheet(utility_style);

    if (_geometry_locked) {
        // The sheet added above carries a min-height and max-height for the spin boxes, which can
        // alter their size limits, so the fixed size is set again before anything is measured.
        for (ElegantSpinBox *spin : spins()) {
            spin->setFixedSize(64, 22);
        }
        // New styling can change fonts and so the space the texts need. The popup is measured
        // again and the locked size replaced before restore_locked_geometry runs, which would
        // otherwise force the old size back.
        _locked_popup_size = fit_geometry_to_text();
        if (minimumSize() != _locked_popup_size || maximumSize() != _locked_popup_size) {
            setFixedSize(_locked_popup_size);
        }
        if (layout() != nullptr) {
            layout()->activate();
        }
        restore_locked_geometry();
        // Restyling can leave events in the queue that touch the size limits after this function
        // returns. The zero timer checks once more when control is back in the event loop. With
        // this as its context object, the call is dropped if the popup is destroyed first.
        QTimer::singleShot(0, this, [this] { restore_locked_geometry(); });
    }
}
