#pragma once

// The window's own code of the appearance: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class AppearanceArea;

class Main::AppearancePart : public WindowPart {
public:
    using WindowPart::WindowPart;

    // No background is painted behind the window's contents, so translucent parts of the
    // window's own chrome show through.
    void apply_veldran_window_surface();
    // Restyles the menus and combo lists open now, after the appearance changed.
    void style_popup_surfaces();
    // Whether the window's visual style is exactly "aurora" or "clarity".
    bool is_aurora() const;
    // Records the widget groups, the dark palette and the dark style sheets, builds the
    // appearance menu and the toolbar's popup entries, and applies the start-up appearance.
    void configure_appearance();
    // What the appearance area keeps and other features read (AppearanceArea).
    AppearanceArea &appearance_area() { return *_appearance_area; }
    std::unique_ptr<AppearanceArea> _appearance_area;
    // The main workspace's colours, the widgets' own sheets and the workspace sheet: while
    // the window is hidden the sheet goes on the workspace shell, while it is shown on the
    // corpus card and the displayed page. Widgets not built yet (during construction) are
    // skipped.
    void apply_calm_workspace_theme(bool light, const QColor &accent);
    // The workspace pages whose sheets that theme lays itself while the window is hidden,
    // over whatever the appearance pass derived for them.
    QList<QWidget *> pages_surfaced_while_hidden() const;
    // The widgets whose own sheets that theme lays on every run, whatever the look: a pass
    // that runs the theme leaves their sheets to it, or Qt would polish each of them (and all
    // they hold) once for a sheet replaced moments later.
    QList<QWidget *> sheets_laid_by_workspace_theme() const;
    // Those pages the running appearance pass left for that theme to polish.
    std::vector<QPointer<QWidget>> _pages_awaiting_theme_polish;
    // The concordance page's forty rules on the page and on both pagers.
    void apply_concordance_theme(bool light, const QColor &accent);
    // The sequences page's sheet, kept for the workspace sheet's composition.
    void apply_sequences_theme(bool light, const QColor &accent);
    // The statistics page: its canvas, the colours of its self-painting parts, see-through
    // view layers and its sheet, kept for the workspace sheet's composition.
    void apply_statistics_theme(bool light, const QColor &accent);
    std::unique_ptr<AppearanceArea> make_appearance_area(std::optional<AppearancePreferences> startup_appearance);
    ComponentStyleTargets component_style_targets() const;
    StyleDerivation style_derivation() const;
};
