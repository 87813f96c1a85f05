// How an import ends: its summary, which the import area shows.

#include "window/core/main_window.h"
#include "window/import/import_part.h"

#include "window/import/import_area.h"

void Main::show_import_summary(const std::vector<ImportOutcome> &outcomes, bool force)
{
    import_part()._import_area->show_import_summary(outcomes, force);
}
