#pragma once

// The per-widget rules appended to a widget's style sheet when it is themed: light rules
// that a colour-for-colour conversion cannot give, dark rules for selection and pressed
// states, and custom-accent rules for the interaction states, and the derivation of a
// widget's live sheet from its dark one.

#include "appearance/appearance_roles.h"
#include "appearance/appearance_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// The widgets the rules name, each null while it does not exist.
struct ComponentStyleTargets {
    // The canvas surfaces and the two result labels the light sheet treats apart.
    std::vector<QPointer<QWidget>> light_canvas_widgets;
    std::vector<QPointer<QWidget>> light_secondary_labels;
    QPointer<QWidget> tool_bar;
    QPointer<QWidget> btn_execute_search;
    QPointer<QWidget> btn_edit_file_view_transcript;
    QPointer<QWidget> scope_popover;
    QPointer<QWidget> file_view_speakers_popover;
    QPointer<QWidget> scope_details_list;
    QPointer<QWidget> list_FileView_participants;
    QPointer<QWidget> btn_update_context;
    QPointer<QWidget> btn_update_context_words;
    QPointer<QWidget> btn_compare_word_lists;
};

// The appearance a sheet is derived for: the choice, its accent roles (computed once for
// a whole pass) and the widgets the rules name.
struct StyleDerivation {
    veldran::appearance::AppearanceState state;
    veldran::appearance::AccentColors accent;
    ComponentStyleTargets targets;
};

// The light rules of the first case that fits the widget: zoom buttons, canvas surfaces,
// secondary labels, passive controls, named widgets, then whole classes; empty when none
// fits. `existing_style` is the widget's sheet after the light conversion.
QString light_component_style(const ComponentStyleTargets &targets, const QWidget *widget,
                              const QString &existing_style);
// A transparent background for a label, check box or radio button, in the form of the
// existing sheet (a bare declaration list, or selector blocks when it holds a "{").
QString transparent_light_control_style(const QWidget *widget, const QString &existing_style);
// Selection and pressed states in the accent for tables, list widgets and the tool bar.
QString dark_component_style(const ComponentStyleTargets &targets, const QWidget *widget,
                             const veldran::appearance::AccentColors &accent);
// Hover, pressed, open, checked and selected states in the custom accent; empty while
// the native accent is in use.
QString accent_component_style(const StyleDerivation &derivation, const QWidget *widget);

// The widget's live sheet: the dark sheet in light form with the light rules (light mode)
// or with the dark rules, then the accent rules, with the stock accent colours resolved.
QString themed_stylesheet(const StyleDerivation &derivation, const QString &dark_style, const QWidget *widget);
