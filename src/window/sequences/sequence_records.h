#pragma once

// What a recurring-sequence generation was asked for.

#include "analysis/corpus/corpus_table.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <tuple>

namespace veldran::window {

// What a generation was counted for. The corpus revision is part of it, so an edited,
// renamed or deleted text makes the shown sequences read as out of date.
struct SequenceGenerationScope {
    QString mode = QStringLiteral("all");
    QStringList details;
    QStringList source_labels;
    int ngram_size = 2;
    bool keep_apostrophe_forms = false;
    int corpus_revision = 0;

    friend bool operator==(const SequenceGenerationScope &a, const SequenceGenerationScope &b)
    {
        return std::tie(a.mode, a.details, a.source_labels, a.ngram_size, a.keep_apostrophe_forms, a.corpus_revision) ==
               std::tie(b.mode, b.details, b.source_labels, b.ngram_size, b.keep_apostrophe_forms, b.corpus_revision);
    }
    friend bool operator!=(const SequenceGenerationScope &a, const SequenceGenerationScope &b) { return !(a == b); }
};

// One generation frozen at the click; the corpus table is shared, never copied.
struct SequenceRequest {
    std::optional<QStringList> file_names;
    std::optional<QStringList> speaker_names;
    SequenceGenerationScope generation_scope;
    bool keep_apostrophe_forms = false;
    int ngram_size = 2;
    std::int64_t minimum_frequency = 2;
    QString word_filter;
    QString filter_mode = QStringLiteral("contains");
    veldran::CorpusTablePtr dataframe;
};

}  // namespace veldran::window
