// The sidebar's hover figures: a text's counts, computed when asked and cached per corpus
// revision, and every speaker's counts, which the transcript area builds.

#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_part.h"

#include "analysis/text/text_tokens.h"
#include "window/transcript/transcript_area.h"

#include <memory>

namespace ss = veldran::speaker_statistics;

namespace {

// Counted in tooltips, not bytes; corpus_file_tooltip empties the whole cache on reaching it.
constexpr int CORPUS_FILE_TOOLTIP_CACHE_LIMIT = 256;

}  // namespace

void Main::TranscriptShared::schedule_speaker_tooltip_statistics()
{
    _window.transcript_part()._transcript_area->schedule_speaker_figures();
}

// The returned function captures nothing of the window: rows, apostrophe setting and cancel event
// all arrive as arguments. A caller can therefore keep it and run it later without reading window
// state, as long as it holds on to the rows during the call.
Main::SpeakerStatisticsBuilder Main::speaker_statistics_builder() const
{
    return [](const veldran::CorpusTablePtr &corpus_rows, bool keep_apostrophes,
              const veldran::CancelEvent *cancel_event) {
        return ss::build_speaker_tooltip_statistics(corpus_rows.get(), keep_apostrophes, cancel_event);
    };
}

QString Main::speaker_code_tooltip(const QString &speaker_code, bool no_speaker)
{
    return transcript_part()._transcript_area->speaker_code_tooltip(speaker_code, no_speaker);
}

// Builds two lines, in the form "3 lines · 12 words · 2 speakers" and then the original format.
// Counting goes through the whole text, so the result is cached.
QString Main::corpus_file_tooltip(const QString &file_name)
{
    const veldran::window::ImportMetadataRecord *record = shared_state.import_metadata.get(file_name);
    const veldran::ordered_json *found = record != nullptr ? &record->fields() : nullptr;
    std::optional<QString> source_type;
    // A missing or null source type stays absent. A value that is not a string is shown as its
    // JSON text, since reading it as a string would throw.
    if (found != nullptr && found->is_object() && found->contains("source_type") &&
        !(*found)["source_type"].is_null()) {
        const veldran::ordered_json &value = (*found)["source_type"];
        source_type =
            value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    }
    // Holds whatever the tooltip depends on: a corpus change, another apostrophe setting, which
    // affects the word count, or a new source type leads to a fresh computation.
    const QString cache_key =
        QStringList{QString::number(shared_state._corpus_revision), file_name,
                    shared_state.keep_apostrophe_forms ? QStringLiteral("1") : QStringLiteral("0"),
                    source_type.value_or(QString())}
            .join(QChar(0x1f));
    const auto cached = transcript_shared()._corpus_file_tooltip_cache.constFind(cache_key);
    if (cached != transcript_shared()._corpus_file_tooltip_cache.constEnd()) {
        return *cached;
    }
    std::int64_t line_count = 0;
    QSet<QString> speakers;
    for (const veldran::CorpusTable::SegmentPtr &segment : shared_state.combined_files_lines->segments()) {
        // The search does not stop at the first match, because lines and speakers are gathered
        // from every segment that carries this file name.
        if (segment->file_name != file_name) {
            continue;
        }
        line_count += static_cast<std::int64_t>(segment->size());
        for (const QStringList &cell : segment->speaker_lists()) {
            // The set counts each code once however often it speaks, but by exact spelling: "Ann"
            // and "ANN" are two speakers here.
            for (const QString &code : cell) {
                if (!code.isNull()) {
                    speakers.insert(code);
                }
            }
        }
    }
    const auto words = veldran::text_processing::word_statistics(import_shared().corpus_text(file_name),
                                                                 shared_state.keep_apostrophe_forms)
                           .first;
    const QString tooltip = TranscriptArea::counted(line_count, "line", "lines") + QStringLiteral(" · ") +
                            TranscriptArea::counted(static_cast<std::int64_t>(words), "word", "words") +
                            QStringLiteral(" · ") + TranscriptArea::counted(speakers.size(), "speaker", "speakers") +
                            QStringLiteral("\nOriginal format: ") + corpus_source_format_label(source_type);
    // With 256 tooltips stored, the next new one clears them all and is then the only entry.
    // Dropped tooltips are simply computed again when asked for.
    if (transcript_shared()._corpus_file_tooltip_cache.size() >= CORPUS_FILE_TOOLTIP_CACHE_LIMIT) {
        transcript_shared()._corpus_file_tooltip_cache.clear();
    }
    transcript_shared()._corpus_file_tooltip_cache.insert(cache_key, tooltip);
    return tooltip;
}
