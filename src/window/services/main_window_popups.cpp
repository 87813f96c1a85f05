// The window's flip action tiles and its own tooltip window.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/services/services_part.h"

#include "widgets/flip_action_button.h"
#include "widgets/veldran_tooltip_filter.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLayoutItem>

// One row per button that becomes a tile: the window's member, its object name, icon file, label
// and tooltip. The first field is a pointer to member, which lets configure_flip_button_prototype
// replace the window's own pointer without a case per button. The table is built on the first call
// and shared from then on.
const std::vector<Main::FlipButtonDefinition> &Main::ServicesPart::flip_button_definitions()
{
    // The object name repeats the member's name in every row, so the tile can be found and styled
    // under the name the form gave the button. The line breaks in a label are part of its wording.
    static const std::vector<FlipButtonDefinition> definitions = {
        {&Ui_MainWindow::btn_clear_results, QStringLiteral("btn_clear_results"), QStringLiteral("clean-results.png"),
         QStringLiteral("CLEAR\nRESULTS"), QStringLiteral("Clear the current Dududividur results")},
        {&Ui_MainWindow::btn_check_boxes_results, QStringLiteral("btn_check_boxes_results"),
         QStringLiteral("check-all.png"), QStringLiteral("CHECK /\nUNCHECK\nALL\nRESULTS"),
         QStringLiteral("Select or clear all Dududividur results")},
        {&Ui_MainWindow::btn_add_to_list, QStringLiteral("btn_add_to_list"), QStringLiteral("move-clipboard.png"),
         QStringLiteral("MOVE TO\nCLIPBOARD"), QStringLiteral("Add selected results to the VELDRAN Clipboard")},
        {&Ui_MainWindow::btn_export_results, QStringLiteral("btn_export_results"),
         QStringLiteral("download-selection.png"), QStringLiteral("DOWNLOAD\nSELECTED\nRESULTS"),
         QStringLiteral("Export selected Dududividur results")},
        {&Ui_MainWindow::btn_export_full_concordance, QStringLiteral("btn_export_full_concordance"),
         QStringLiteral("download-circle.png"), QStringLiteral("DOWNLOAD\nALL\nRESULTS"),
         QStringLiteral("Export the full concordance")},
        {&Ui_MainWindow::btn_clear_results_WL, QStringLiteral("btn_clear_results_WL"),
         QStringLiteral("clean-results.png"), QStringLiteral("CLEAR\nRESULTS"), QStringLiteral("Clear the Word List")},
        {&Ui_MainWindow::btn_download_WL, QStringLiteral("btn_download_WL"), QStringLiteral("download-circle.png"),
         QStringLiteral("DOWNLOAD\nALL\nRESULTS"), QStringLiteral("Export the Word List")},
        {&Ui_MainWindow::btn_clear_results_FVIEW, QStringLiteral("btn_clear_results_FVIEW"),
         QStringLiteral("clean-results.png"), QStringLiteral("CLEAR\nRESULTS"),
         QStringLiteral("Clear the transcript view")},
        {&Ui_MainWindow::btn_clear_results_ResL, QStringLiteral("btn_clear_results_ResL"),
         QStringLiteral("clean-results.png"), QStringLiteral("CLEAR\nRESULTS"),
         QStringLiteral("Clear the VELDRAN Clipboard")},
        {&Ui_MainWindow::btn_download_results_list, QStringLiteral("btn_download_results_list"),
         QStringLiteral("download-circle.png"), QStringLiteral("DOWNLOAD\nALL\nRESULTS"),
         QStringLiteral("Export all Clipboard rows")},
        {&Ui_MainWindow::btn_import_text, QStringLiteral("btn_import_text"), QStringLiteral("import.png"),
         QStringLiteral("IMPORT\nTEXT"), QStringLiteral("Import this transcript into the corpus")},
        {&Ui_MainWindow::btn_import_clear, QStringLiteral("btn_import_clear"), QStringLiteral("clean-results.png"),
         QStringLiteral("CLEAR\nRESULTS"), QStringLiteral("Clear the text name and transcript")},
    };
    return definitions;
}

QString Main::ServicesPart::flip_icon_folder()
{
    // Looked up from the folder of the executable, not the working directory, so the icons are
    // found wherever the program is started from.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("icons/prototypes"));
}

// Replaces each plain button of the form with a flip tile in the same place. It has to run once
// the form has made its buttons and before signals are connected to them: connections to an old
// button are not carried over and end when it is deleted.
void Main::ServicesPart::configure_flip_button_prototype()
{
    const QDir folder(ServicesPart::flip_icon_folder());
    // Emptied first, so that a second run does not keep tiles the loop is about to replace.
    _window.controls()._flip_action_buttons.clear();
    for (const FlipButtonDefinition &definition : ServicesPart::flip_button_definitions()) {
        // A reference to the window's pointer, not a copy, so the assignment further down changes
        // the window's own field. The unary & binds first: the address of the window is taken,
        // then the member is picked from it.
        QPushButton *&member = &_window->*definition.button;
        QPushButton *old_button = member;
        // The form may lack a button; its row is passed over and no tile is made.
        if (old_button == nullptr) {
            continue;
        }
        QWidget *parent = old_button->parentWidget();
        auto *tile = new FlipActionButton(folder.filePath(definition.icon_file), definition.label, parent);
        tile->setObjectName(definition.object_name);
        tile->setToolTip(definition.tooltip);
        // Of the old button's state only this is carried over; name, tooltip, label and icon come
        // from the table.
        tile->setEnabled(old_button->isEnabled());
        // replaceWidget hands back the old button's layout item, which is then ours to delete. It
        // is null when the button is in none of the layouts, and deleting null does nothing.
        if (parent != nullptr && parent->layout() != nullptr) {
            // Searches the nested layouts too, so the tile takes the button's grid cell.
            delete parent->layout()->replaceWidget(old_button, tile);
        }
        // deleteLater waits for the event loop, so the button is hidden at once or it would show
        // beside its tile until then.
        old_button->hide();
        old_button->deleteLater();
        // From here on, code that uses the member reaches the tile.
        member = tile;
        _window.controls()._flip_action_buttons.append(tile);
    }
}

// May be null: record_performance tests the same field before counting its rows.
QListWidget *Main::corpus_file_list() const { return listview_files_conc; }

QListWidget *Main::speaker_code_list() const { return listview_speaker_code; }
