#pragma once

// Puts a few named texts into a window as an import leaves them, without the import:
// shared by the tests that edit, rename or index texts.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_index_caches.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace veldran::test {

using Texts = std::vector<std::pair<QString, QStringList>>;

inline CorpusTablePtr table_of(const Texts &texts)
{
    std::vector<CorpusTable::SegmentPtr> segments;
    for (const auto &[name, lines] : texts) {
        const CorpusTable text = build_corpus_rows(name, lines);
        segments.insert(segments.end(), text.segments().begin(), text.segments().end());
    }
    return std::make_shared<const CorpusTable>(CorpusTable::from_segments(std::move(segments)));
}

// What the window holds of a corpus after an import: its rows, text list and content hashes.
inline void put_texts(Main &window, const Texts &texts)
{
    window.shared_state.combined_files_lines = table_of(texts);
    window.listview_files_conc->clear();
    window.shared_state.import_metadata.clear();
    for (const auto &[name, lines] : texts) {
        window.import_shared().add_corpus_file_item(name);
        ordered_json record = ordered_json::object();
        record["content_sha256"] = Main::transcript_content_hash(lines).toStdString();
        window.shared_state.import_metadata.insert_or_assign(name, veldran::window::ImportMetadataRecord(record));
    }
}

// The window's corpus saved as the project at `project`, with its word index written to
// the index cache and then forgotten by the window: the index is on disk only. Null when
// the window would not write it.
inline analysis_index::CorpusWordIndexPtr index_on_disk_only(Main &window, const QString &project)
{
    window.shared_state.veldran_file_name = project;
    window.shared_state._last_saved_corpus_revision = window.shared_state._corpus_revision;
    const auto saved = analysis_index::CorpusWordIndex::build(
        *window.shared_state.combined_files_lines, window.word_list_baseline_cache_key(), analysis_index::Retention(), 1);
    if (!window.concordance_part().persist_word_count_index(saved)) {
        return nullptr;
    }
    window.concordance_shared().shutdown_word_count_index_cache();
    window.word_index_caches().indexes().clear();
    window.word_index_caches().scheduled_index_writes().clear();
    return saved;
}

}  // namespace veldran::test
