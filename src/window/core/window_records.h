#pragma once

// The records the window keeps and hands between its areas: what an analysis covers, what
// a search or a word list was started with, how a stored setting is read, a text's undo
// snapshot. Plain data, so that a file can hold one without the window's class.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/word_index_cache_key.h"
#include "base/python_json.h"
#include "window/core/import_metadata_record.h"
#include "window/core/main_window_form.h"
#include "window/core/required_option.h"
#include "window/word_list/word_list_records.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

class QPushButton;

namespace veldran {
struct WorkerFields;
namespace analysis_index {
class CorpusWordIndex;
}
}  // namespace veldran

namespace veldran::window {

using WordIndexPtr = std::shared_ptr<veldran::analysis_index::CorpusWordIndex>;
using CorpusTotals = std::pair<std::int64_t, std::int64_t>;  // total words, distinct words

// How a stored value is read. The store may hand back a boolean or a text (the INI
// store always gives text), so each kind of value has its own rule.
enum class SettingRule {
    // A boolean as stored; anything else is on when its text, stripped and
    // case-folded, is "1", "true", "yes" or "on".
    option_flag,
    // On when the text, case-folded but not stripped, is "1", "true" or "yes".
    maximized_flag,
    // Off only when the text, case-folded but not stripped, is "0", "false", "off" or "no".
    menu_preview_flag,
    // Non-empty bytes as stored.
    geometry,
    // The text with a leading "~" expanded, as stored or else stripped: only a path
    // naming an existing folder; a blank text is no folder.
    folder,
    // A list of texts (a single text is a list of one, any other value that is no list
    // is empty); blank items and paths without the project extension skipped, at most
    // RECENT_PROJECT_LIMIT taken.
    recent_projects,
    // An integer; a value that is no integer counts as missing.
    integer,
    // The text stripped.
    stripped_text,
    // The text case-folded: "dark" or "light", anything else counts as missing.
    appearance_mode,
    // The text case-folded: "calm", "aurora" or "clarity", anything else counts as missing.
    visual_style,
    // A list of texts, a single text being a list of one.
    text_list,
    // The value as stored: the feature that owns the key decodes and validates it.
    as_stored,
};

// One key of the store: its default when missing or unreadable, and its rule.
struct SettingsKey {
    QString key;
    QVariant missing;  // an invalid QVariant: no value (the caller's own fallback applies)
    SettingRule rule;
};

// What the next analysis covers: the whole corpus, or selected texts, speakers or groups.
struct AnalysisScope {
    QString mode = QStringLiteral("all");
    QString detail_kind = QStringLiteral("files");
    QStringList details;
    QStringList source_labels;
    QStringList group_ids;

    friend bool operator==(const AnalysisScope &a, const AnalysisScope &b)
    {
        return std::tie(a.mode, a.detail_kind, a.details, a.source_labels, a.group_ids) ==
               std::tie(b.mode, b.detail_kind, b.details, b.source_labels, b.group_ids);
    }
};

// The last concordance search started: what it searched and a copy of its options
// (the entry "query" holds the query field's text, stripped).
struct ConcordanceRequest {
    QString query_pattern;
    veldran::CorpusTablePtr corpus;
    std::optional<QStringList> file_names;
    std::optional<QStringList> speaker_codes;
    bool include_comments = false;
    veldran::ordered_json options = veldran::ordered_json::object();
};

// What a worker may reuse for a baseline key: cached totals and index, or the cache
// file (with the corpus signature) to load an index from.
struct BaselineHandOver {
    std::optional<CorpusTotals> word_list_corpus_baseline;
    veldran::analysis_index::CacheKey word_list_baseline_cache_key;
    WordIndexPtr word_count_index;
    std::optional<QString> word_count_index_path;
    std::optional<QString> word_count_index_signature;
    // Gives a worker the baseline and the index, so it neither rescans nor rebuilds them.
    void apply_to(veldran::WorkerFields &fields) const;
};

// One generation, frozen at the click: it holds the corpus table itself, not a copy.
struct WordListRequest {
    AnalysisScope scope;
    WordListGenerationScope generation_scope;
    bool sort_by_frequency = false;
    WordListAnalysisOptions analysis_options;
    BaselineHandOver baseline_worker_options;
    veldran::CorpusTablePtr dataframe;
};

struct WindowsMenuStripOptions {
    RequiredOption<bool> visible;
    RequiredOption<bool> available;
};

// Where a speaker code occurs outside comments, and how often.
struct SpeakerCodeReport {
    QStringList files;
    std::int64_t count = 0;
};

// One row of the flip table: the form's button, its tile's icon file, label and tooltip.
struct FlipButtonDefinition {
    QPushButton *Ui_MainWindow::*button;
    QString object_name;
    QString icon_file;
    QString label;
    QString tooltip;
};

// A text's transcript and metadata before one change, for undoing it.
struct TranscriptUndoSnapshot {
    QString text;
    ImportMetadataRecord metadata;
    QString reason;
    QString recorded_at;  // local time, YYYY-MM-DDTHH:MM:SS
};

}  // namespace veldran::window
