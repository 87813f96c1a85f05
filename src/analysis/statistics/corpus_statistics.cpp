#include "analysis/statistics/corpus_statistics.h"

#include "analysis/statistics/statistics_tables.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace veldran {

namespace {

using statistics_tables::Owner;
using statistics_tables::PairSet;

// Maps the raw text of a token to the id of its normalised form, so each distinct raw
// form is normalised once per run. Keys live in one arena; the table holds their places.
class TokenIds {
public:
    template <typename MakeId>
    std::uint32_t find_or_add(const char32_t *data, std::size_t size, MakeId make_id)
    {
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::uint64_t hash = hash_of(data, size);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (slot.length == empty) {
                slot = Slot{hash, arena_.size(), static_cast<std::uint32_t>(size), make_id()};
                arena_.append(data, size);
                ++count_;
                return slot.id;
            }
            if (slot.hash == hash && slot.length == size &&
                std::char_traits<char32_t>::compare(arena_.data() + slot.offset, data, size) == 0) {
                return slot.id;
            }
        }
    }

private:
    static constexpr std::uint32_t empty = ~std::uint32_t(0);
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t offset = 0;
        std::uint32_t length = empty;
        std::uint32_t id = 0;
    };

    static std::uint64_t hash_of(const char32_t *data, std::size_t size)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ size;
        for (std::size_t i = 0; i < size; ++i) {
            h = (h ^ data[i]) * 0x100000001B3ULL;
        }
        return h ^ (h >> 29);
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 4096 : old.size() * 2, Slot());
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &slot : old) {
            if (slot.length == empty) {
                continue;
            }
            std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
            while (slots_[i].length != empty) {
                i = (i + 1) & mask;
            }
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::u32string arena_;
    std::size_t count_ = 0;
};

// Appends the code points of a QString; an unpaired surrogate stays one code point.
void append_code_points(std::u32string &out, const QString &text)
{
    const QChar *units = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(unit, units[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
}

// The state of one full scan.
class FullScan {
public:
    explicit FullScan(bool keep_apostrophe_forms) : pattern_(text_processing::word_pattern(keep_apostrophe_forms)) {}

    // Scans the rows of one file name, in table order.
    void scan_group(const QString &file_name, const std::vector<const CorpusTable::Segment *> &segments,
                    const std::function<void()> &line_done)
    {
        // One text per group, so a comment that opens on one line and closes on a later
        // one hides the words of every line it spans.
        joined_.clear();
        lines_.clear();
        if (segments.size() == 1) {
            // A whole text in one segment: its kept form has the lines joined already.
            const CorpusTextFormPtr form = segments.front()->text_form();
            joined_ = form->text.to_utf32();
            const PackedNumbers &starts = *form->line_starts;
            for (std::size_t i = 0; i < starts.size(); ++i) {
                lines_.emplace_back(starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : joined_.size());
            }
        } else {
            for (const CorpusTable::Segment *segment : segments) {
                for (const QString &line : segment->current_lines()) {
                    if (!lines_.empty()) {
                        joined_.push_back(U'\n');
                    }
                    const std::size_t start = joined_.size();
                    append_code_points(joined_, line);
                    lines_.emplace_back(start, joined_.size());
                }
            }
        }
        const std::u32string masked = text_processing::mask_parenthetical_comments(std::u32string_view(joined_));

        QString display = py::strip(file_name);
        if (display.isEmpty()) {
            display = QStringLiteral("Untitled");
        }
        const std::uint32_t file = owner_id(file_ids_, files_, display);
        ++group_;

        std::uint32_t active = none;
        std::size_t line_index = 0;
        for (const CorpusTable::Segment *segment : segments) {
            for (std::size_t row = 0; row < segment->size(); ++row) {
                const QStringList &cell = segment->speaker_name(row);
                const auto [start, end] = lines_[line_index++];
                scan_line(file, cell_speakers(cell), masked, start, end, active);
                line_done();
            }
        }
    }

    CorpusStatisticsRecord record() const
    {
        return statistics_tables::build_record(total_words_, static_cast<qint64>(vocabulary_.size()), files_,
                                               speakers_);
    }

    // Keeps, from here on, each word a speaker is given (see take_speaker_words()).
    void keep_speaker_words() { keep_speaker_words_ = true; }
    // What was kept since the last call, which then forgets it.
    statistics_tables::TextSpeakerWords take_speaker_words()
    {
        // One (speaker, word) key per word said: sorted, each run is one speaker's count of
        // one word.
        std::sort(said_.begin(), said_.end());
        statistics_tables::TextSpeakerWords out;
        std::unordered_map<std::uint32_t, std::uint32_t> form_numbers;
        for (std::size_t i = 0; i < said_.size();) {
            std::size_t j = i + 1;
            while (j < said_.size() && said_[j] == said_[i]) {
                ++j;
            }
            const auto speaker = static_cast<std::uint32_t>(said_[i] >> 32);
            const auto word = static_cast<std::uint32_t>(said_[i]);
            const auto [number, added] = form_numbers.try_emplace(word, static_cast<std::uint32_t>(out.forms.size()));
            if (added) {
                out.forms.push_back(*word_forms_[word]);
            }
            out.speakers[speakers_[speaker].name].emplace_back(number->second, static_cast<qint64>(j - i));
            i = j;
        }
        said_.clear();
        return out;
    }

private:
    static constexpr std::uint32_t none = ~std::uint32_t(0);

    struct Marker {
        std::uint32_t speaker;
        std::size_t start;
        std::size_t end;
    };

    static std::uint32_t owner_id(OrderedMap<QString, std::uint32_t, QStringHash> &ids, std::vector<Owner> &owners,
                                  const QString &name)
    {
        const auto [at, inserted] = ids.try_emplace(name, static_cast<std::uint32_t>(owners.size()));
        if (inserted) {
            owners.push_back(Owner{name, 0, 0, {}});
        }
        return at->second;
    }

    // The speakers of a cell as ids; consecutive rows usually share one cell.
    const std::vector<std::uint32_t> &cell_speakers(const QStringList &cell)
    {
        if (have_last_cell_ && cell == last_cell_) {
            return last_speakers_;
        }
        last_cell_ = cell;
        have_last_cell_ = true;
        last_speakers_.clear();
        for (const QString &code : CorpusStatisticsEngine::_speaker_values(cell)) {
            const std::uint32_t id = owner_id(speaker_ids_, speakers_, code);
            if (id == speaker_codes_.size()) {
                speaker_codes_.push_back(code_points_of(code));
            }
            last_speakers_.push_back(id);
        }
        return last_speakers_;
    }

    std::uint32_t word_id(const char32_t *data, std::size_t size)
    {
        return raw_tokens_.find_or_add(data, size, [&] {
            text_processing::normalize_word_into(std::u32string_view(data, size), false, normalised_);
            const auto [at, added] =
                vocabulary_.try_emplace(normalised_, static_cast<std::uint32_t>(vocabulary_.size()));
            if (added) {
                group_seen_.push_back(none);
                speaker_seen_.push_back(none);
                word_forms_.push_back(&at->first);
            }
            return at->second;
        });
    }

    // Whether a word is met for the first time since `owner` last changed for it; the
    // sets of distinct words are then asked once per such run, not once per token.
    static bool first_in_run(std::vector<std::uint32_t> &last_owner, std::uint32_t word, std::uint32_t owner)
    {
        if (last_owner[word] == owner) {
            return false;
        }
        last_owner[word] = owner;
        return true;
    }

    // A speaker named by a line of a file is listed with that file, and the file with the
    // speaker, even before any word is attributed.
    void link(std::uint32_t file, std::uint32_t speaker)
    {
        files_[file].related.try_emplace(speaker, 0);
        speakers_[speaker].related.try_emplace(file, 0);
    }

    void add_segment(std::uint32_t file, std::uint32_t speaker, std::size_t from, std::size_t to)
    {
        qint64 count = 0;
        for (const auto &token : tokens_) {
            if (token.first < from) {
                continue;
            }
            if (token.first >= to) {
                break;
            }
            ++count;
            if (keep_speaker_words_) {
                said_.push_back(PairSet::key(speaker, token.second));
            }
            if (first_in_run(speaker_seen_, token.second, speaker) &&
                speaker_words_.insert(PairSet::key(speaker, token.second))) {
                ++speakers_[speaker].unique;
            }
        }
        link(file, speaker);
        speakers_[speaker].words += count;
        files_[file].related[speaker] += count;
        speakers_[speaker].related[file] += count;
    }

    // `masked` is the group's text with its comments masked.
    void scan_line(std::uint32_t file, const std::vector<std::uint32_t> &line_speakers, const std::u32string &masked,
                   std::size_t start, std::size_t end, std::uint32_t &active)
    {
        for (const std::uint32_t speaker : line_speakers) {
            link(file, speaker);
        }

        // Every speaker code hides its words; markers are the codes that name one of the
        // line's speakers, and any other bracketed span changes nobody.
        codes_.clear();
        markers_.clear();
        text_processing::SPEAKER_CODE_PATTERN.for_each_units(
            units_of(masked),
            [&](const text_processing::SpeakerCodeSpan &span) {
                codes_.push_back(span);
                const std::u32string_view inner = py::strip(
                    std::u32string_view(masked).substr(span.inner_start(), span.inner_end() - span.inner_start()));
                for (const std::uint32_t speaker : line_speakers) {
                    if (speaker_codes_[speaker] == inner) {
                        markers_.push_back({speaker, span.start, span.end});
                        break;
                    }
                }
            },
            start, end);

        // Brackets end every token, so a token lies wholly inside a code or outside all
        // of them; the tokens of a segment are then the line's tokens inside it.
        tokens_.clear();
        std::size_t next_code = 0;
        pattern_.for_each(
            std::u32string_view(masked),
            [&](const text_processing::TokenMatch &match) {
                while (next_code < codes_.size() && codes_[next_code].end <= match.start) {
                    ++next_code;
                }
                if (next_code < codes_.size() && codes_[next_code].start <= match.start) {
                    return;
                }
                tokens_.emplace_back(match.start, word_id(masked.data() + match.start, match.size()));
            },
            start, end);
        Owner &owner = files_[file];
        owner.words += static_cast<qint64>(tokens_.size());
        total_words_ += static_cast<qint64>(tokens_.size());
        for (const auto &token : tokens_) {
            if (first_in_run(group_seen_, token.second, group_) &&
                file_words_.insert(PairSet::key(file, token.second))) {
                ++owner.unique;
            }
        }

        if (!markers_.empty()) {
            if (active != none && markers_.front().start != start) {
                add_segment(file, active, start, markers_.front().start);
            }
            for (std::size_t i = 0; i < markers_.size(); ++i) {
                const std::size_t to = i + 1 < markers_.size() ? markers_[i + 1].start : end;
                add_segment(file, markers_[i].speaker, markers_[i].end, to);
            }
            active = markers_.back().speaker;
            return;
        }
        const std::uint32_t fallback = active != none ? active : (line_speakers.empty() ? none : line_speakers[0]);
        if (fallback != none) {
            add_segment(file, fallback, start, end);
            active = fallback;
        }
    }

    const text_processing::AdaptiveWordPattern &pattern_;
    TokenIds raw_tokens_;
    std::unordered_map<std::u32string, std::uint32_t> vocabulary_;
    std::u32string normalised_;
    qint64 total_words_ = 0;

    OrderedMap<QString, std::uint32_t, QStringHash> file_ids_;
    std::vector<Owner> files_;
    OrderedMap<QString, std::uint32_t, QStringHash> speaker_ids_;
    std::vector<Owner> speakers_;
    std::vector<std::u32string> speaker_codes_;
    PairSet file_words_;
    PairSet speaker_words_;
    // Per word id: the last group and the last speaker it was counted for.
    std::uint32_t group_ = 0;
    std::vector<std::uint32_t> group_seen_;
    std::vector<std::uint32_t> speaker_seen_;

    QStringList last_cell_;
    bool have_last_cell_ = false;
    std::vector<std::uint32_t> last_speakers_;

    std::u32string joined_;
    std::vector<std::pair<std::size_t, std::size_t>> lines_;     // [start, end) in joined_
    std::vector<std::pair<std::size_t, std::uint32_t>> tokens_;  // start, word id
    std::vector<text_processing::SpeakerCodeSpan> codes_;
    std::vector<Marker> markers_;

    bool keep_speaker_words_ = false;
    std::vector<std::uint64_t> said_;                 // PairSet keys (speaker, word id)
    std::vector<const std::u32string *> word_forms_;  // by word id, into vocabulary_
};

}  // namespace

namespace statistics_tables {

// One scan for every text asked, so a word met in several is normalised once.
struct TextSpeakerScan::State {
    explicit State(bool keep_apostrophe_forms) : scan(keep_apostrophe_forms) { scan.keep_speaker_words(); }
    FullScan scan;
};

TextSpeakerScan::TextSpeakerScan(bool keep_apostrophe_forms) : state_(std::make_unique<State>(keep_apostrophe_forms)) {}

TextSpeakerScan::~TextSpeakerScan() = default;

TextSpeakerWords TextSpeakerScan::scan(const QString &file_name,
                                       const std::vector<const CorpusTable::Segment *> &segments,
                                       const std::function<void()> &line_done)
{
    state_->scan.scan_group(file_name, segments, line_done);
    return state_->scan.take_speaker_words();
}

}  // namespace statistics_tables

CorpusStatisticsEngine::CorpusStatisticsEngine(CorpusTablePtr rows, qint64 revision, bool keep_apostrophe_forms,
                                               std::shared_ptr<analysis_index::CorpusWordIndex> word_count_index,
                                               QString word_count_index_path, QString word_count_index_signature,
                                               analysis_index::CacheKey word_count_index_cache_key)
    : rows_(rows ? std::move(rows) : empty_corpus_table()), revision_(revision),
      keep_apostrophe_forms_(keep_apostrophe_forms), word_count_index_(std::move(word_count_index)),
      word_count_index_path_(std::move(word_count_index_path)),
      word_count_index_signature_(std::move(word_count_index_signature)),
      word_count_index_cache_key_(std::move(word_count_index_cache_key))
{
}

QStringList CorpusStatisticsEngine::_speaker_values(const QStringList &cell)
{
    QStringList values;
    for (const QString &item : cell) {
        if (item.isNull()) {
            continue;
        }
        QString code = py::strip(item);
        if (!code.isEmpty()) {
            values.append(std::move(code));
        }
    }
    return values;
}

CorpusStatisticsRecord CorpusStatisticsEngine::run(const ProgressHook &progress)
{
    if (std::optional<CorpusStatisticsRecord> indexed = _indexed_result(progress)) {
        if (progress) {
            progress(100);
        }
        return std::move(*indexed);
    }
    return full_scan(progress);
}

CorpusStatisticsRecord CorpusStatisticsEngine::full_scan(const ProgressHook &progress) const
{
    const CorpusTable &table = *rows_;
    const std::size_t total = std::max<std::size_t>(1, table.row_count());
    std::size_t processed = 0;
    statistics_tables::ChangedPercent report(progress);
    const auto line_done = [&]() {
        if (interrupted_ && interrupted_()) {
            throw StatisticsRunInterrupted("the statistics scan was interrupted");
        }
        ++processed;
        report(static_cast<int>(processed * 100 / total));
    };

    // Rows grouped by the exact text of their file name, groups in order of first row.
    OrderedMap<QString, std::vector<const CorpusTable::Segment *>, QStringHash> groups;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        groups[segment->file_name].push_back(segment.get());
    }
    FullScan scan(keep_apostrophe_forms_);
    for (const auto &group : groups) {
        scan.scan_group(group.first, group.second, line_done);
    }
    return scan.record();
}

}  // namespace veldran
