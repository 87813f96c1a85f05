#pragma once

// The steps of the window's event filter that need more than a line, each run from the one
// ordered chain in Main::eventFilter. They reach the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class Main::EventFilterSteps : public WindowPart {
public:
    using WindowPart::WindowPart;

    // The steps of the chain that need more than a line; each true when it consumed.
    bool filter_popover_escape(QObject *watched, QEvent *event);
    void filter_query_focus(QObject *watched, QEvent *event);
    void filter_central_resize(QObject *watched, QEvent *event);
    bool filter_concordance_table_keys(QObject *watched, QEvent *event);
    bool filter_clipboard_delete(QObject *watched, QEvent *event);
    bool filter_find_field_return(QObject *watched, QEvent *event);
    bool filter_word_list_sidebar(QObject *watched, QEvent *event);
    void filter_popover_states(QObject *watched, QEvent *event);
};
