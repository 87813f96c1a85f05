// The results header's swallowing of clicks on headings that do not sort.

#include "window/core/main_window.h"

#include "models/concordance_table_model.h"
#include "window/concordance/concordance_area.h"

#include <QHeaderView>
#include <QMouseEvent>

// Swallows mouse presses, releases and double-clicks on the results header when
// concordance_header_click_passes turns down their x position; other events and passing clicks
// return false and travel on. The type test comes first because the cast to QMouseEvent is
// unchecked.
bool Main::filter_concordance_header_event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    const int x = static_cast<QMouseEvent *>(event)->pos().x();
    if (concordance_header_click_passes(table_results_concordance->horizontalHeader(), x,
                                        _concordance_area->sortable_columns())) {
        return false;
    }
    event->accept();
    return true;
}
