#pragma once

// One run of the Settings prompt's live preview: each appearance choice made in the
// prompt is shown at once on the whole window, without storing anything, while the
// prompt's own painting is held still.

#include "window/settings/settings_prompt_access.h"

#include <QObject>

#include <functional>

class SettingsHost;

class SettingsPreviewSession : public QObject {
    Q_OBJECT

public:
    SettingsPreviewSession(SettingsHost &window, SettingsPromptAccess &prompt, DialogButtonStyler *dialog_styler);

    // Runs one change with the prompt's painting off; restyles the prompt when asked and a
    // dialog button styler exists, and puts it back to its locked size. Painting is put
    // back whatever happens; the prompt is repainted once, only after a change that
    // succeeded. A failing change is passed on.
    void apply_live_preview(const std::function<void()> &change, bool restyle_popup = false);

    // The handlers of the prompt's four preview signals. Requests that name no mode, no
    // valid colour, or a colour while the native accent family is chosen, are ignored.
    void preview_base_mode(const QString &mode);
    void preview_accent_colour(const QColor &colour);
    void preview_accent_family(const QString &family);
    void preview_visual_style(const QString &style);

    // The four handlers, for the prompt's connect_previews.
    SettingsPreviewHandlers handlers();

private:
    // A preview that fails ends there; nothing crosses the signal that asked for it.
    void guarded(const std::function<void()> &change, bool restyle_popup);

    SettingsHost &window_;
    SettingsPromptAccess &prompt_;
    DialogButtonStyler *dialog_styler_;
};
