#pragma once

// The collapsible strip at the window's left edge: the logo button that expands and
// collapses it, with the update notice beside it; the inline panel that holds the project
// card; one row per workspace; and the Settings, Help & Support and Appearance footer rows.
// Collapsed it is 70 px wide and shows only its 40 px icon buttons; expanded it is 218 px
// and shows the labels too. It holds none of the program's data: it reports requests
// through its signals and the main window drives it through its operations.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

class CalmFixedActionPopup;
class CalmRailButton;
class CalmVButton;
class CalmWorkspaceRow;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QGraphicsDropShadowEffect;
class QLabel;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// One entry of an action section: a label and its target, which is an action, nothing, or
// the marker that stands for the settings entry.
struct RailActionEntry {
    QString label;
    QPointer<QAction> action;
    bool settings_marker = false;
};

// A titled, ordered list of entries; an empty optional is a null entry.
struct RailActionSection {
    QString title;
    QVector<std::optional<RailActionEntry>> entries;
};

using RailActionSections = QVector<RailActionSection>;

// The rail's colour roles for one style and mode. All are style-sheet colour texts but
// hover_paint, the row's painted hover colour.
struct RailThemeRoles {
    QString accent;
    QString ink;
    QString muted;
    QString surface;
    QString hover;
    QColor hover_paint;
    QString border;
    QString menu_option;
    QString icon_hover_border;
    QString update_action_color;
    QString active_base;
    QString active;
    QString icon_hover_surface;
    QString icon_active_surface;
    QString icon_active_border;
    QString active_highlight;
    QString v_hover_surface;
    QString v_border;
    // The icons' strokes at rest and on the checked one, and the checked row's name: the
    // muted and the accent made as dark or light as the surfaces under them need.
    QString glyph_muted;
    QString glyph_active;
    QString active_label;
};

class CalmNavigationRail : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int railWidth READ _get_rail_width WRITE _set_rail_width)

public:
    // Radius of the rail's bottom-left corner; the window's overlays round theirs alike.
    static constexpr int BOTTOM_CORNER_RADIUS = 12;
    // The workspaces in rail order as (key, title); the position is the workspace index.
    static const std::array<QPair<QString, QString>, 7> WORKSPACES;
    // For each workspace index, the page of the main window's workspace tab widget.
    static constexpr std::array<int, 7> WORKSPACE_TAB_INDEXES = {0, 1, 5, 6, 2, 4, 3};

    explicit CalmNavigationRail(QWidget *parent = nullptr);

    // ---- Widget tree --------------------------------------------------------------------

    CalmVButton *menu_button = nullptr;
    QWidget *menu_button_row = nullptr;
    QPushButton *update_button = nullptr;
    QToolButton *update_dismiss_button = nullptr;
    QMenu *update_dismiss_menu = nullptr;
    QAction *remind_update_later_action = nullptr;
    QAction *skip_update_version_action = nullptr;
    QFrame *menu_panel = nullptr;
    QVBoxLayout *menu_layout = nullptr;
    QList<CalmRailButton *> workspace_buttons;
    QList<QPair<CalmWorkspaceRow *, QLabel *>> workspace_rows;
    QButtonGroup *workspace_button_group = nullptr;
    QFrame *footer_divider = nullptr;
    CalmRailButton *settings_button = nullptr;
    QWidget *settings_button_row = nullptr;
    QLabel *settings_label = nullptr;
    CalmRailButton *help_button = nullptr;
    QWidget *help_button_row = nullptr;
    QLabel *help_label = nullptr;
    CalmRailButton *appearance_button = nullptr;
    QWidget *appearance_button_row = nullptr;
    QLabel *appearance_mode_label = nullptr;

    // Built by set_action_sections; null before the first call.
    QPointer<QFrame> project_card;
    QPointer<QLabel> project_name_label;
    QPointer<QLabel> project_state_label;
    QPointer<QToolButton> project_actions_button;
    QPointer<CalmFixedActionPopup> project_actions_menu;
    QPointer<CalmFixedActionPopup> help_menu;

    // ---- State --------------------------------------------------------------------------

    bool is_expanded() const { return is_expanded_; }
    int collapsed_width() const { return collapsed_; }
    // The gap between the rail's rows: ROW_SPACING, less on a screen too short for it.
    static constexpr int ROW_SPACING = 7;
    void set_row_spacing(int spacing);
    int row_spacing() const;
    int expanded_width() const { return expanded_; }
    bool update_available() const { return update_available_; }
    bool update_attention_seen() const { return update_attention_seen_; }
    bool project_popup_pending() const { return project_popup_pending_; }
    bool help_popup_pending() const { return help_popup_pending_; }
    int footer_keyboard_index() const { return footer_keyboard_index_; }
    QString project_name() const { return project_name_; }
    bool project_dirty() const { return project_dirty_; }
    QList<CalmRailButton *> footer_buttons() const;
    QPropertyAnimation *width_animation() const { return anim_; }
    QGraphicsDropShadowEffect *update_glow() const { return update_glow_; }
    QVariantAnimation *update_pulse() const { return update_pulse_; }
    QTimer *update_repeat_timer() const { return update_repeat_timer_; }

    int _get_rail_width() const;
    // Minimum and maximum width both, so the layout gives the rail exactly that width.
    void _set_rail_width(int width);

    // ---- Collapse and expansion ------------------------------------------------------------

    // Expands a collapsed rail or collapses an expanded one, also in mid-animation.
    void toggle_menu();
    void _finish_collapse();
    void _set_compact_row_painting(bool compact);

    // ---- Workspaces and keyboard -------------------------------------------------------------

    // Checks the workspace's button, makes it the group's one Tab stop and marks its row
    // active. An index outside 0..6 leaves no row active and no button reachable by Tab.
    void set_current_workspace(int index);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void _set_footer_keyboard_index(int index, bool focus = false);
    static void _set_footer_row_hover(QWidget *row, bool hovered);
    // The target position of a navigation key in a group of `count`, or none.
    static std::optional<int> key_target(int key, int current, int count);

    // ---- Action sections, project card and popups ---------------------------------------------

    // Rebuilds the project card and both popups: the project popup from section "project",
    // the help popup in a fixed order from section "veldran" (titles compared case-folded).
    void set_action_sections(const RailActionSections &sections);
    // "Untitled" for an empty name; "• Unsaved" or "Saved".
    void set_project(const QString &project_name, bool dirty);
    // Triggers the action when it exists and is enabled.
    static void _run(QAction *action);

    void _show_project_actions_menu();
    void _open_project_actions_menu();
    void _dismiss_project_popup();
    void _schedule_project_visual_reset();
    void _reset_project_visual_state();

    void _show_help_menu();
    void _open_help_menu();
    void _dismiss_help_popup();
    void _schedule_help_visual_reset();
    void _reset_help_visual_state();

    void _request_settings();
    void _request_appearance();
    void _reset_appearance_visual_state();

    // ---- Update notice ---------------------------------------------------------------------

    // Announces (with the version text, possibly empty) or withdraws an available update.
    void set_update_available(bool available, const QString &version = QString());
    void acknowledge_update_attention();
    void _finish_update_attention();
    void _restart_update_attention();
    void _clear_update_glow();
    void _request_update();
    void _show_update_dismiss_menu();
    void _paint_update_glow(double progress);

    // The glow of one pulse frame: blur radius and colour (transparent when off).
    struct GlowFrame {
        double blur_radius;
        QColor colour;
    };
    static GlowFrame update_glow_frame(bool available, double progress);

    // ---- Theme ----------------------------------------------------------------------------

    void apply_theme(bool light, const QColor &accent, const QString &visual_style = QStringLiteral("calm"));
    static RailThemeRoles theme_roles(bool light, const QColor &accent, const QString &visual_style);
    static QString theme_style_sheet(const RailThemeRoles &roles);

signals:
    void workspaceRequested(int index);
    void appearanceRequested();
    void appearanceEditorRequested();
    void menuOpened();
    void updateRequested();
    void remindUpdateLaterRequested();
    void skipUpdateVersionRequested();

private:
    struct FooterRow {
        QWidget *row;
        CalmRailButton *button;
        QLabel *label;
    };
    FooterRow footer_action(const QString &kind, const QString &title, const QString &object_name);
    void restart_width_animation(int target);
    void apply_popup_colours(CalmFixedActionPopup *popup);
    // The toggle both popups share: false when it closed the popup, found nothing to show
    // or an opening is already pending; true when an opening is to be scheduled.
    bool prepare_popup_toggle(CalmFixedActionPopup *popup, bool pending, void (CalmNavigationRail::*reset)(),
                              void (CalmNavigationRail::*dismiss_other)());
    // The deferred opening both share: beside the anchor, the button released afterwards.
    void open_pending_popup(bool &pending, CalmFixedActionPopup *popup, const QWidget *anchor, QAbstractButton *button,
                            void (CalmNavigationRail::*reset)());
    static void repolish(QWidget *widget);

    int collapsed_ = 70;
    int expanded_default_ = 218;
    int expanded_update_ = 218;
    int expanded_ = 218;
    bool is_expanded_ = false;
    bool update_available_ = false;
    bool update_attention_seen_ = false;
    bool help_popup_pending_ = false;
    bool project_popup_pending_ = false;
    int footer_keyboard_index_ = 0;
    QString project_name_ = QStringLiteral("Untitled");
    bool project_dirty_ = false;

    QVBoxLayout *root_ = nullptr;
    QGraphicsDropShadowEffect *update_glow_ = nullptr;
    QVariantAnimation *update_pulse_ = nullptr;
    QTimer *update_repeat_timer_ = nullptr;
    QPropertyAnimation *anim_ = nullptr;
    std::array<CalmRailButton *, 3> footer_buttons_{};
};
