// Exporting one text's transcript to a plain UTF-8 file.

#include "window/core/main_window.h"
#include "window/transcript/transcript_part.h"

#include "base/atomic_file.h"
#include "storage/import/import_pipeline.h"

#include <QFileInfo>
#include <QListWidget>

QString Main::TranscriptPart::transcript_export_path(const QString &chosen)
{
    // Any other extension is kept: "notes.md" becomes "notes.md.txt".
    const QString name = QFileInfo(chosen).fileName();
    if (veldran::corpus_import::casefold_text(name).endsWith(QLatin1String(".txt"))) {
        return chosen;
    }
    return chosen + QStringLiteral(".txt");
}

bool Main::export_selected_transcript()
{
    const QStringList selected = selected_corpus_file_names();
    if (selected.size() != 1) {
        display_info_box(QStringLiteral("Select exactly one text file to export."));
        return false;
    }
    const QString name = selected.front();
    const QString title = QStringLiteral("Export Current VELDRAN Transcript");
    const QString filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    const QString proposed = suggested_output_path(name + QStringLiteral(".txt"));
    const QString chosen = choose_save_file(title, proposed, filter);
    if (chosen.isEmpty()) {
        return false;
    }
    remember_output_directory(chosen);
    const QString destination = TranscriptPart::transcript_export_path(chosen);
    // The dialog only asked about the name chosen in it; the appended name may be taken.
    if (destination != chosen && QFileInfo::exists(destination) &&
        ask_yes_no(QStringLiteral("Replace Existing File?"),
                   QStringLiteral("\"%1\" already exists. Do you want to replace it?")
                       .arg(QFileInfo(destination).fileName())) != QMessageBox::Yes) {
        return false;
    }
    try {
        write_transcript_export(destination, corpus_text(name));
    } catch (const std::exception &error) {
        show_standard_message(QMessageBox::Critical, QStringLiteral("Transcript Could Not Be Exported"),
                              QStringLiteral("VELDRAN could not export the transcript.\n\n") +
                                  QString::fromUtf8(error.what()));
        return false;
    }
    show_toast(QStringLiteral("Exported ") + QFileInfo(destination).fileName());
    return true;
}
