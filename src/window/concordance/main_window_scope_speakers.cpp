// Which texts the selected speakers speak in, which texts a transcript command acts on, and
// how a text's recorded source format reads.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <QListWidget>
#include <QSet>

// Finds the texts a set of speakers speak in, the texts a transcript command works on, and the
// label for a stored source format. The speaker lookup keeps one text list per speaker in the
// concordance shared state and drops them all once the corpus revision differs, so its answers are
// only as fresh as that revision number. The other two functions keep no state: one reads the file
// list widget, the other works from its argument alone.
QStringList Main::ConcordancePart::speaker_scope_file_names(const std::optional<QStringList> &speaker_names)
{
    const QStringList requested = unique_scope_members(speaker_names.value_or(QStringList()));
    if (requested.isEmpty()) {
        return {};
    }
    if (_window.concordance_shared()._speaker_scope_file_cache_revision != _window.shared_state._corpus_revision) {
        _window.concordance_shared()._speaker_scope_file_cache.clear();
        _window.concordance_shared()._speaker_scope_file_cache_revision = _window.shared_state._corpus_revision;
    }
    QHash<QString, QStringList> found;
    for (const QString &name : requested) {
        if (!_window.concordance_shared()._speaker_scope_file_cache.contains(name)) {
            // Entered with an empty list before the scan, so a name that matches no row is cached
            // as empty too and is not scanned for again in this revision.
            found.insert(name, QStringList());
        }
    }
    if (!found.isEmpty()) {
        // One pass serves every name asked for the first time in this revision.
        QHash<QString, QSet<QString>> seen;
        const veldran::CorpusTable &table = *_window.shared_state.combined_files_lines;
        for (size_t row = 0; row < table.row_count(); ++row) {
            const QString &file_name = table.file_name(row);
            for (const QString &code : table.speaker_name(row)) {
                // A null code stands for the lines before a text's first code.
                if (code.isNull()) {
                    continue;
                }
                const auto wanted = found.find(code);
                if (wanted == found.end()) {
                    continue;
                }
                QSet<QString> &texts = seen[code];
                if (!texts.contains(file_name)) {
                    texts.insert(file_name);
                    wanted->append(file_name);
                }
            }
        }
        for (auto entry = found.cbegin(); entry != found.cend(); ++entry) {
            _window.concordance_shared()._speaker_scope_file_cache.insert(entry.key(), entry.value());
        }
    }
    QStringList texts;
    QSet<QString> taken;
    for (const QString &name : requested) {
        // The order is that of the requested names, then that of the table, and a shared text
        // keeps its first place: A in t1 and t3, then B in t2 and t3, gives t1, t3, t2.
        for (const QString &text : _window.concordance_shared()._speaker_scope_file_cache.value(name)) {
            if (!taken.contains(text)) {
                taken.insert(text);
                texts.append(text);
            }
        }
    }
    return texts;
}

QStringList Main::ConcordanceShared::selected_corpus_file_names() const
{
    QStringList names;
    for (const QListWidgetItem *item : _window.listview_files_conc->selectedItems()) {
        names.append(item->text());
    }
    // With no selection the current row stands in, so the result is empty only when the list has
    // no current item either.
    if (names.isEmpty() && _window.listview_files_conc->currentItem() != nullptr) {
        names.append(_window.listview_files_conc->currentItem()->text());
    }
    return names;
}

QString Main::corpus_source_format_label(const std::optional<QString> &source_type)
{
    QString normalised;
    if (source_type && !source_type->isEmpty()) {
        normalised = veldran::qstring_from_code_points(
            veldran::unicode::casefold(veldran::code_points_of(veldran::py::strip(*source_type))));
        // Leading dots go after the strip and the casefold, so " .DOCX " becomes ".docx" and then
        // "docx". A value of dots alone ends up empty and reads as not recorded.
        int dots = 0;
        while (dots < normalised.size() && normalised.at(dots) == QLatin1Char('.')) {
            ++dots;
        }
        normalised.remove(0, dots);
    }
    if (normalised == QLatin1String("txt")) {
        return QStringLiteral("TXT");
    }
    if (normalised == QLatin1String("docx")) {
        return QStringLiteral("Word (.docx)");
    }
    if (normalised == QLatin1String("pasted")) {
        return QStringLiteral("Pasted text");
    }
    if (normalised.isEmpty() || normalised == QLatin1String("legacy") || normalised == QLatin1String("unknown")) {
        return QStringLiteral("Not recorded");
    }
    // A format without a wording of its own is still shown, so ".rtf" reads "RTF".
    return normalised.toUpper();
}
