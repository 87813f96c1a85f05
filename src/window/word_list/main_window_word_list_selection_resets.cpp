// Clearing the sidebar's scope lists item by item, so each list reports every change
// through its own selection signals and the active scope follows as for a user's click.

#include "window/core/main_window.h"
#include "window/word_list/word_list_part.h"

#include <QListWidget>
#include <QTabWidget>

namespace {

void deselect_every_item(QListWidget *list)
{
    if (list == nullptr) {
        return;
    }
    const int count = list->count();
    for (int row = 0; row < count; ++row) {
        if (QListWidgetItem *item = list->item(row)) {
            item->setSelected(false);
        }
    }
}

}  // namespace

void Main::WordListPart::SET_SELECTED_TO_FALSE()
{
    // The list of the other kind than the tab on show loses its selection.
    const int shown_tab = _window.tabWidget->currentIndex();
    if (shown_tab == 0) {
        deselect_every_item(_window.listview_speaker_code);
    } else if (shown_tab == 1) {
        deselect_every_item(_window.listview_files_conc);
    }
}

void Main::WordListPart::SET_SELECTED_TO_FALSE_TextFiles() { deselect_every_item(_window.listview_files_conc); }

void Main::WordListPart::SET_SELECTED_TO_FALSE_Merged() { deselect_every_item(_window.listview_files_conc_merged); }

void Main::WordListPart::SET_SELECTED_TO_FALSE_Spks() { deselect_every_item(_window.listview_speaker_code); }

void Main::WordListPart::SET_SELECTED_TO_FALSE_Spks_Merged()
{
    deselect_every_item(_window.listview_speaker_code_merged);
}
