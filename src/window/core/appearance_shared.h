#pragma once

// What the appearance/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"
#include <QPalette>
#include <array>

class QAction;

class Main::AppearanceShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // Takes the stored appearance back without writing anything.
    void restore_appearance_preferences();
    // A context menu styled from the start; the caller adds its actions and owns it.
    QMenu *create_popup_menu(QWidget *parent);
    // Runs the menu there; the action chosen, or null when it was dismissed.
    QAction *exec_popup_menu(QMenu *menu, const QPoint &requested_position);
    // The window's appearance_mode, custom_accent_color and visual_style: dark, the native
    // accent and calm until the appearance set-up applies the start-up appearance.
    veldran::appearance::AppearanceState appearance;
    // Whether the window's visual style is exactly "aurora" or "clarity".
    bool is_clarity() const;
    QMenu *appearance_menu() const;
    void prepare_colour_picker();
    void forget_dark_widget_style(QWidget *widget);
    QString dark_widget_style(const QWidget *widget) const;
    const QPalette &dark_palette() const;
    void forget_applied_appearance_signature();
    std::array<QColor, 3> transcript_speaker_chip_colours() const;
    std::optional<std::array<QColor, 3>> statistics_percentage_colours() const;
    // Re-themes the rail, the header and the workspace pages for the current appearance;
    // nothing before the rail exists.
    void refresh_calm_shell_theme();
    // Light becomes dark and anything else light; the accent and the style stay.
    void toggle_calm_appearance_mode();
};
