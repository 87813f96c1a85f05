// Exporting one text's transcript to a plain UTF-8 file.

#include "base/error.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_part.h"

#include "base/atomic_file.h"
#include "storage/import/import_pipeline.h"

#include <QFileInfo>
#include <QListWidget>

// Exports the transcript of the one selected corpus file to a path the user picks. The export
// method checks the selection, proposes a name, asks for a path and remembers its folder. The path
// then goes through the helper above it, which settles the final name, and that name is the one
// checked, written and shown from there on. A wrong selection or a failed write shows a message; a
// dismissed dialog or a declined replacement ends quietly.
QString Main::TranscriptPart::transcript_export_path(const QString &chosen)
{
    // Any other extension is kept: "notes.md" becomes "notes.md.txt".
    const QString name = QFileInfo(chosen).fileName();
    // The name is casefolded first, so "NOTES.TXT" counts as having the extension and is not
    // turned into "NOTES.TXT.txt".
    if (veldran::corpus_import::casefold_text(name).endsWith(QLatin1String(".txt"))) {
        return chosen;
    }
    return chosen + QStringLiteral(".txt");
}

// Returns true only once the file has been written; a cancelled dialog returns false just as an
// error does.
bool Main::TranscriptShared::export_selected_transcript()
{
    const QStringList selected = _window.concordance_shared().selected_corpus_file_names();
    if (selected.size() != 1) {
        _window.services_shared().display_info_box(QStringLiteral("Select exactly one text file to export."));
        return false;
    }
    const QString name = selected.front();
    const QString title = QStringLiteral("Export Current VELDRAN Transcript");
    const QString filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    const QString proposed = _window.services_shared().suggested_output_path(name + QStringLiteral(".txt"));
    const QString chosen = _window.choose_save_file(title, proposed, filter);
    if (chosen.isEmpty()) {
        return false;
    }
    _window.services_shared().remember_output_directory(chosen);
    const QString destination = TranscriptPart::transcript_export_path(chosen);
    // The dialog only asked about the name chosen in it; the appended name may be taken.
    if (destination != chosen && QFileInfo::exists(destination) &&
        _window.ask_yes_no(QStringLiteral("Replace Existing File"),
                           QStringLiteral("\u201C%1\u201D already exists. Do you want to replace it?")
                               .arg(QFileInfo(destination).fileName())) != QMessageBox::Yes) {
        return false;
    }
    try {
        // The text is fetched inside the try block too, so an exception from reading the corpus
        // reaches the same message as one from writing.
        write_transcript_export(destination, _window.import_shared().corpus_text(name));
    } catch (const std::exception &error) {
        _window.show_standard_message(QMessageBox::Critical, QStringLiteral("Transcript Could Not Be Exported"),
                                      QStringLiteral("VELDRAN could not export the transcript.\n\n") +
                                          QString::fromStdString(veldran::error_message(error)));
        return false;
    }
    _window.show_toast(QStringLiteral("Exported ") + QFileInfo(destination).fileName());
    return true;
}
