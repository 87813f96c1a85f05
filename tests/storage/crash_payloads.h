/*
 * Builds a project whose corpus text carries one generation number while its clipboard, state and
 * merge label carry another, so a loaded file shows which save each part came from. The crash
 * saver passes 0 for the corpus in its fast mode and the same number twice in its full mode.
 */
#pragma once

// The projects of the crash test: the corpus of one generation and the light state of
// another, each recognisable after a load.

#include "storage/vdn_storage.h"

namespace veldran::test {

inline storage::ProjectPayload crash_payload(int corpus_generation, int state_generation)
{
    storage::ProjectPayload payload;
    payload.file_names = QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    payload.speaker_names = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    std::vector<CorpusRow> rows;
    for (int line = 1; line <= 400; ++line) {
        CorpusRow row;
        row.file_name = line % 2 ? QStringLiteral("a.txt") : QStringLiteral("b.txt");
        row.line_number = line;
        row.speaker_name = QStringList{line % 3 ? QStringLiteral("A") : QStringLiteral("B")};
        row.current_line =
            QStringLiteral("generation %1, line %2: some words to fill the page").arg(corpus_generation).arg(line);
        rows.push_back(row);
    }
    // The loop alternates the two names, so sorting by name gathers each text's rows into one run.
    // It must be stable to keep line numbers rising inside a run: 2, 4, 6 for b.txt.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CorpusRow &x, const CorpusRow &y) { return x.file_name < y.file_name; });
    payload.corpus_rows = CorpusTable::from_rows(rows);
    std::vector<ordered_json> clipboard;
    // The row count cycles with the generation: 49 gives 49 rows, 50 gives none.
    for (int i = 0; i < state_generation % 50; ++i) {
        clipboard.push_back(ordered_json{{"values", {"A", "left", "token", "right", "a.txt", i}}});
    }
    payload.clipboard_rows = std::make_shared<storage::ClipboardRowList>(std::move(clipboard));
    payload.project_state =
        ordered_json{{"corpus_generation", corpus_generation}, {"state_generation", state_generation}};
    payload.file_merges = {ordered_json{{"members", {"a.txt"}}, {"display_name", std::to_string(state_generation)}}};
    return payload;
}

}  // namespace veldran::test
