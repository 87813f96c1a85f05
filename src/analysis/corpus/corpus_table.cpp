#include "analysis/corpus/corpus_table.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_processing_cancel.h"
#include "base/code_point_text.h"
#include "base/python_text.h"

#include <algorithm>
#include <utility>

namespace veldran {

bool operator==(const CorpusRow &a, const CorpusRow &b)
{
    // Null codes and null texts are compared as such: "no code yet" is not the empty code.
    const auto same_codes = [](const QStringList &x, const QStringList &y) {
        if (x.size() != y.size()) {
            return false;
        }
        for (int i = 0; i < x.size(); ++i) {
            if (x.at(i).isNull() != y.at(i).isNull() || x.at(i) != y.at(i)) {
                return false;
            }
        }
        return true;
    };
    return a.file_name == b.file_name && a.line_number == b.line_number && same_codes(a.speaker_name, b.speaker_name) &&
           a.pre_line == b.pre_line && a.current_line == b.current_line &&
           a.current_line.isNull() == b.current_line.isNull() && a.next_line == b.next_line;
}

const QStringList &CorpusTable::column_names()
{
    static const QStringList names{QStringLiteral("file_name"),    QStringLiteral("line_number"),
                                   QStringLiteral("speaker_name"), QStringLiteral("pre_line"),
                                   QStringLiteral("current_line"), QStringLiteral("next_line")};
    return names;
}

CorpusTable::CorpusTable(std::vector<SegmentPtr> segments)
{
    segments_.reserve(segments.size());
    segment_starts_.reserve(segments.size());
    for (auto &segment : segments) {
        if (!segment || segment->size() == 0) {
            continue;
        }
        segment_starts_.push_back(row_count_);
        row_count_ += segment->size();
        segments_.push_back(std::move(segment));
    }
}

CorpusTable CorpusTable::from_segments(std::vector<SegmentPtr> segments) { return CorpusTable(std::move(segments)); }

CorpusTable CorpusTable::from_rows(const std::vector<CorpusRow> &rows)
{
    std::vector<SegmentPtr> segments;
    std::shared_ptr<Segment> current;
    for (const CorpusRow &row : rows) {
        if (!current || current->file_name != row.file_name) {
            if (current) {
                segments.push_back(std::move(current));
            }
            current = std::make_shared<Segment>();
            current->file_name = row.file_name;
        }
        current->line_number.push_back(row.line_number);
        current->speaker_name.push_back(row.speaker_name);
        current->pre_line.push_back(row.pre_line);
        current->current_line.push_back(row.current_line);
        current->next_line.push_back(row.next_line);
    }
    if (current) {
        segments.push_back(std::move(current));
    }
    return CorpusTable(std::move(segments));
}

CorpusTextFormPtr CorpusTable::Segment::text_form() const
{
    return text_form_slot.get([this] {
        return make_corpus_text_form(current_line, std::vector<int64_t>(line_number.begin(), line_number.end()));
    });
}

std::pair<const CorpusTable::Segment *, size_t> CorpusTable::locate(size_t row) const
{
    Q_ASSERT(row < row_count_);
    const auto after = std::upper_bound(segment_starts_.begin(), segment_starts_.end(), row);
    const size_t index = static_cast<size_t>(after - segment_starts_.begin()) - 1;
    return {segments_[index].get(), row - segment_starts_[index]};
}

const QString &CorpusTable::file_name(size_t row) const { return locate(row).first->file_name; }

qint64 CorpusTable::line_number(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->line_number[offset];
}

const QStringList &CorpusTable::speaker_name(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->speaker_name[offset];
}

const std::optional<QString> &CorpusTable::pre_line(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->pre_line[offset];
}

const QString &CorpusTable::current_line(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->current_line[offset];
}

const std::optional<QString> &CorpusTable::next_line(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return segment->next_line[offset];
}

CorpusRow CorpusTable::row(size_t row) const
{
    const auto [segment, offset] = locate(row);
    return CorpusRow{segment->file_name,        segment->line_number[offset],  segment->speaker_name[offset],
                     segment->pre_line[offset], segment->current_line[offset], segment->next_line[offset]};
}

std::vector<CorpusRow> CorpusTable::rows() const
{
    std::vector<CorpusRow> result;
    result.reserve(row_count_);
    for (const SegmentPtr &segment : segments_) {
        for (size_t i = 0; i < segment->size(); ++i) {
            result.push_back(CorpusRow{segment->file_name, segment->line_number[i], segment->speaker_name[i],
                                       segment->pre_line[i], segment->current_line[i], segment->next_line[i]});
        }
    }
    return result;
}

QStringList CorpusTable::file_names() const
{
    QStringList names;
    QSet<QString> seen;
    for (const SegmentPtr &segment : segments_) {
        if (!seen.contains(segment->file_name)) {
            seen.insert(segment->file_name);
            names.append(segment->file_name);
        }
    }
    return names;
}

bool CorpusTable::contains_text(const QString &file_name) const
{
    return std::any_of(segments_.begin(), segments_.end(),
                       [&](const SegmentPtr &segment) { return segment->file_name == file_name; });
}

size_t CorpusTable::text_row_count(const QString &file_name) const
{
    size_t count = 0;
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name == file_name) {
            count += segment->size();
        }
    }
    return count;
}

QString CorpusTable::corpus_text(const QString &file_name) const
{
    qsizetype length = 0;
    size_t lines = 0;
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name != file_name) {
            continue;
        }
        for (const QString &line : segment->current_line) {
            length += line.size();
        }
        lines += segment->size();
    }
    QString text;
    if (lines == 0) {
        return text;
    }
    text.reserve(static_cast<int>(length + static_cast<qsizetype>(lines) - 1));
    bool first = true;
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name != file_name) {
            continue;
        }
        for (const QString &line : segment->current_line) {
            if (!first) {
                text.append(QLatin1Char('\n'));
            }
            first = false;
            text.append(line);
        }
    }
    return text;
}

QStringList CorpusTable::speaker_codes() const
{
    QStringList codes;
    QSet<QString> seen;
    for (const SegmentPtr &segment : segments_) {
        const QStringList *previous = nullptr;
        for (const QStringList &value : segment->speaker_name) {
            // Lines that carry a code share their list, so runs of one turn cost nothing.
            if (previous != nullptr && *previous == value) {
                continue;
            }
            previous = &value;
            for (const QString &code : value) {
                if (code.isNull() || seen.contains(code) || py::strip(code).isEmpty()) {
                    continue;
                }
                seen.insert(code);
                codes.append(code);
            }
        }
    }
    return codes;
}

CorpusTable CorpusTable::appended(const CorpusTable &text_rows) const
{
    std::vector<SegmentPtr> segments = segments_;
    segments.insert(segments.end(), text_rows.segments_.begin(), text_rows.segments_.end());
    return CorpusTable(std::move(segments));
}

QString corpus_text_not_found_message(const QString &file_name)
{
    return QStringLiteral("Corpus text \u201C") + file_name + QStringLiteral("\u201D was not found.");
}

CorpusTable CorpusTable::with_text_replaced(const QString &file_name, const CorpusTable &text_rows) const
{
    size_t first = segments_.size();
    size_t last = 0;
    for (size_t i = 0; i < segments_.size(); ++i) {
        if (segments_[i]->file_name == file_name) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first == segments_.size()) {
        throw CorpusTextNotFoundError(corpus_text_not_found_message(file_name).toStdString());
    }
    std::vector<SegmentPtr> segments(segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(first));
    segments.insert(segments.end(), text_rows.segments_.begin(), text_rows.segments_.end());
    segments.insert(segments.end(), segments_.begin() + static_cast<std::ptrdiff_t>(last) + 1, segments_.end());
    return CorpusTable(std::move(segments));
}

CorpusTable CorpusTable::with_text_renamed(const QString &old_name, const QString &new_name) const
{
    std::vector<SegmentPtr> segments;
    segments.reserve(segments_.size());
    for (const SegmentPtr &segment : segments_) {
        if (segment->file_name == old_name) {
            auto renamed = std::make_shared<Segment>(*segment);
            renamed->file_name = new_name;
            // Only the name changed, so the text form still fits.
            renamed->text_form_slot.set(segment->text_form_slot.peek());
            segments.push_back(std::move(renamed));
        } else {
            segments.push_back(segment);
        }
    }
    return CorpusTable(std::move(segments));
}

CorpusTable CorpusTable::without_texts(const QSet<QString> &file_names) const
{
    std::vector<SegmentPtr> segments;
    segments.reserve(segments_.size());
    for (const SegmentPtr &segment : segments_) {
        if (!file_names.contains(segment->file_name)) {
            segments.push_back(segment);
        }
    }
    return CorpusTable(std::move(segments));
}

CorpusTablePtr empty_corpus_table()
{
    static const CorpusTablePtr table = std::make_shared<const CorpusTable>();
    return table;
}

namespace {

QString code_text(const std::u32string &code) { return qstring_from_code_points(code); }

}  // namespace

CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines, const CancelEvent *cancel_event)
{
    return build_corpus_rows(file_name, lines, cancel_event, CancelCallback());
}

CorpusTable build_corpus_rows(const QString &file_name, const QStringList &lines, const CancelEvent *cancel_event,
                              const CancelCallback &cancel_requested)
{
    const auto check_cancelled = [&]() {
        text_processing::_check_cancelled(cancel_event);
        if (cancel_requested && cancel_requested()) {
            throw text_processing::TextProcessingCancelled();
        }
    };

    const QStringList own_lines = lines;
    check_cancelled();

    // One pass over the whole text, so a comment that runs over several lines hides the
    // codes of every line it covers.
    const std::u32string masked = text_processing::mask_parenthetical_comments(
        std::u32string_view(code_points_of(own_lines.join(QLatin1Char('\n')))), cancel_event);

    auto segment = std::make_shared<CorpusTable::Segment>();
    segment->file_name = file_name;
    const size_t count = static_cast<size_t>(own_lines.size());
    segment->line_number.reserve(count);
    segment->speaker_name.reserve(count);
    segment->pre_line.reserve(count);
    segment->current_line.reserve(count);
    segment->next_line.reserve(count);

    QStringList carried{QString()};
    size_t piece_start = 0;
    for (int i = 0; i < own_lines.size(); ++i) {
        if (i % 256 == 0) {
            check_cancelled();
        }
        const QString &line = own_lines.at(i);
        // Masking keeps line feeds where they were; a line that itself holds line feeds
        // spans that many more of them, so the lines stay aligned with their masked form.
        const size_t feeds = static_cast<size_t>(line.count(QLatin1Char('\n')));
        size_t piece_end = piece_start;
        for (size_t seen = 0;; ++piece_end) {
            if (piece_end >= masked.size()) {
                piece_end = masked.size();
                break;
            }
            if (masked[piece_end] == U'\n' && seen++ == feeds) {
                break;
            }
        }
        QStringList codes;
        for (const std::u32string &code : text_processing::find_speaker_codes(
                 std::u32string_view(masked).substr(piece_start, piece_end - piece_start))) {
            codes.append(code_text(code));
        }
        piece_start = std::min(masked.size(), piece_end + 1);
        if (!codes.isEmpty()) {
            carried = QStringList{codes.last()};
            segment->speaker_name.push_back(codes);
        } else {
            segment->speaker_name.push_back(carried);
        }
        segment->line_number.push_back(i + 1);
        segment->pre_line.push_back(i > 0 ? std::optional<QString>(own_lines.at(i - 1)) : std::nullopt);
        segment->current_line.push_back(line);
        segment->next_line.push_back(i + 1 < own_lines.size() ? std::optional<QString>(own_lines.at(i + 1))
                                                              : std::nullopt);
    }
    // Made now, while the text is at hand, so the first search after an import finds it.
    segment->text_form();
    return CorpusTable::from_segments(std::vector<CorpusTable::SegmentPtr>{std::move(segment)});
}

}  // namespace veldran
