#pragma once

// Per-speaker figures for the speaker tooltips, and the reserved scope value that stands
// for text no speaker code introduces.
//
// The tooltip figures come from the transcript text alone: a turn begins at a speaker
// code written in the text, so a line that merely carries a speaker on from an earlier
// line adds words to that turn but no turn of its own.

#include "analysis/corpus/corpus_table.h"
#include "base/cancel_event.h"
#include "base/ordered_map.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace veldran::speaker_statistics {

// The label speaker lists and scope summaries show for the pseudo-speaker.
inline const QString NO_SPEAKER_ASSIGNED_LABEL = QStringLiteral("No speaker assigned");
// The value a stored or passed-on speaker selection uses for the pseudo-speaker. The
// leading NUL keeps it apart from anything a transcript can write between brackets.
inline const QString NO_SPEAKER_ASSIGNED_SCOPE = QChar(0) + QStringLiteral("veldran:no-speaker-assigned");

// The selection as the speaker codes the engines compare against: the pseudo-speaker
// becomes the empty code, every other value passes unchanged (order and repeats kept).
// No selection stays no selection.
std::optional<QStringList> normalize_speaker_scope_names(const std::optional<QStringList> &names);

struct SpeakerTooltipStatistics {
    QString name;       // the code as first written, trimmed
    int64_t words = 0;  // words of all the speaker's turns
    int64_t turns = 0;  // explicit turns (written codes)
    int64_t files = 0;  // text files holding at least one of the turns

    friend bool operator==(const SpeakerTooltipStatistics &a, const SpeakerTooltipStatistics &b)
    {
        return a.name == b.name && a.words == b.words && a.turns == b.turns && a.files == b.files;
    }
};

struct QStringHasher {
    size_t operator()(const QString &text) const { return qHash(text); }
};

// Keyed by the trimmed, case-folded code, in the order the keys are first met.
using SpeakerTooltipStatisticsMap = OrderedMap<QString, SpeakerTooltipStatistics, QStringHasher>;

// No value when the cancel event was found set before a text file or a speaker code; an
// empty map when the table has no rows or no code.
std::optional<SpeakerTooltipStatisticsMap> build_speaker_tooltip_statistics(const CorpusTable *corpus_rows,
                                                                            bool keep_apostrophe_forms = false,
                                                                            const CancelEvent *cancelled = nullptr);

}  // namespace veldran::speaker_statistics
