#include "analysis/sequences/speaker_statistics.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace veldran::speaker_statistics {

std::optional<QStringList> normalize_speaker_scope_names(const std::optional<QStringList> &names)
{
    if (!names) {
        return std::nullopt;
    }
    QStringList out;
    out.reserve(names->size());
    for (const QString &name : *names) {
        out.append(name == NO_SPEAKER_ASSIGNED_SCOPE ? QString(QLatin1String("")) : name);
    }
    return out;
}

namespace {

struct WorkingEntry {
    QString name;
    int64_t words = 0;
    int64_t turns = 0;
    std::unordered_set<size_t> files;  // the text files, by their group's position
};

// A missing file name (a null QString) is a group of its own, apart from the empty name.
struct FileGroupKey {
    bool missing = false;
    QString name;
    bool operator==(const FileGroupKey &other) const { return missing == other.missing && name == other.name; }
};

struct FileGroupKeyHasher {
    size_t operator()(const FileGroupKey &key) const { return qHash(key.name) ^ (key.missing ? 0x5bd1e995U : 0U); }
};

// The file's lines in table order joined by line feeds; rows of one file need not be
// adjacent in the table.
std::vector<CodePointText> file_texts(const CorpusTable &table)
{
    OrderedMap<FileGroupKey, QString, FileGroupKeyHasher> texts;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        auto [entry, inserted] = texts.try_emplace(FileGroupKey{segment->file_name.isNull(), segment->file_name});
        QString &text = entry->second;
        if (!inserted) {
            text.append(QLatin1Char('\n'));
        }
        text.append(segment->text().to_qstring());
    }
    std::vector<CodePointText> out;
    out.reserve(texts.size());
    for (const auto &entry : texts) {
        out.emplace_back(entry.second);
    }
    return out;
}

}  // namespace

std::optional<SpeakerTooltipStatisticsMap> build_speaker_tooltip_statistics(const CorpusTable *corpus_rows,
                                                                            bool keep_apostrophe_forms,
                                                                            const CancelEvent *cancelled)
{
    SpeakerTooltipStatisticsMap result;
    if (corpus_rows == nullptr || corpus_rows->empty()) {
        return result;
    }
    const auto is_cancelled = [cancelled] { return cancelled != nullptr && cancelled->is_set(); };
    const text_processing::AdaptiveWordPattern &pattern = text_processing::word_pattern(keep_apostrophe_forms);

    OrderedMap<QString, WorkingEntry, QStringHasher> entries;
    const std::vector<CodePointText> texts = file_texts(*corpus_rows);
    for (size_t file = 0; file < texts.size(); ++file) {
        if (is_cancelled()) {
            return std::nullopt;
        }
        const CodePointText masked = text_processing::mask_parenthetical_comments(texts[file]);
        const std::vector<text_processing::SpeakerCodeSpan> markers =
            text_processing::SPEAKER_CODE_PATTERN.find_spans(masked);
        for (size_t i = 0; i < markers.size(); ++i) {
            if (is_cancelled()) {
                return std::nullopt;
            }
            const text_processing::SpeakerCodeSpan &marker = markers[i];
            const std::u32string inner =
                masked.to_utf32(marker.inner_start(), marker.inner_end() - marker.inner_start());
            const std::u32string_view name = py::strip(inner);
            if (name.empty()) {
                // Still ends the turn before it: that turn was cut at this marker.
                continue;
            }
            const QString key = qstring_from_code_points(unicode::casefold(name));
            WorkingEntry &entry = entries[key];
            if (entry.name.isEmpty()) {
                entry.name = qstring_from_code_points(name);
            }
            ++entry.turns;
            entry.files.insert(file);
            // The turn holds no speaker code and no comment (both are found or blanked in
            // this text), so counting inside it equals masking and tokenising it alone.
            const size_t turn_end = i + 1 < markers.size() ? markers[i + 1].start : masked.size();
            int64_t words = 0;
            pattern.for_each(
                masked, [&words](const text_processing::TokenMatch &) { ++words; }, marker.end, turn_end);
            entry.words += words;
        }
    }

    result.reserve(entries.size());
    for (const auto &entry : entries) {
        const WorkingEntry &working = entry.second;
        result.insert_or_assign(entry.first, SpeakerTooltipStatistics{working.name, working.words, working.turns,
                                                                      static_cast<int64_t>(working.files.size())});
    }
    return result;
}

}  // namespace veldran::speaker_statistics
