// Cell values of the concordance table model: what one result row shows, exports and
// tells in tooltips, cut from its file's text only when asked for, and the context width
// those cuts follow.

#include "models/concordance_table_model.h"

#include "analysis/text/between_markers.h"
#include "analysis/text/context_fragments.h"
#include "base/python_text.h"

#include <algorithm>

using veldran::CodePointText;
using veldran::concordance::ConcordanceFileRecord;
using veldran::concordance::WordContextPositions;
using veldran::models::ConcordanceFiles;
using veldran::models::ConcordanceResultValues;

namespace {

// Built once and returned by reference, so cutting a context does not create the side name anew
// for each row.
const QString &left_side()
{
    static const QString side = QStringLiteral("left");
    return side;
}

const QString &right_side()
{
    static const QString side = QStringLiteral("right");
    return side;
}

// The first and last half of the preview's words around "…".
QString between_markers_preview(const QStringList &words)
{
    // The caller passes more words than the limit, so the two halves cannot overlap. Were the
    // limit 10, a passage of 12 words would show words 1 to 5, the ellipsis and words 8 to 12. An
    // odd limit rounds down: 7 would give 3 and 3.
    const int half = BETWEEN_MARKERS_PREVIEW_WORDS / 2;
    QStringList shown = words.mid(0, half);
    shown << QString(QChar(0x2026));
    shown << words.mid(words.size() - half);
    return shown.join(QLatin1Char(' '));
}

}  // namespace

// Builds the cells straight from the record and the current context settings without touching the
// cache. _values puts the cache in front of it, while result_csv_values calls it directly.
ConcordanceResultValues ConcordanceTableModel::_values_for_record(const ConcordanceRow &record) const
{
    ++values_built_;
    const ConcordanceFileRecord *file = file_at(record.file_index);
    // Stands in when the row's file cannot be found. Being static, it outlives the reference
    // below, and its zero length clamps both offsets to 0, which leaves the token empty.
    static const CodePointText no_text;
    const CodePointText &text = file != nullptr ? file->text : no_text;
    const auto size = static_cast<int64_t>(text.size());
    // The end is clamped against the already clamped start, so the length below cannot be
    // negative. In a text of 100 characters, offsets 120 and 130 both become 100, and offsets 40
    // and 30 both become 40.
    const int64_t start = std::clamp<int64_t>(record.start, 0, size);
    const int64_t end = std::clamp<int64_t>(record.end, start, size);

    ConcordanceResultValues values;
    values.full_token =
        veldran::py::strip(text.to_qstring(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    // Splitting and rejoining folds line breaks and runs of spaces inside the match into single
    // spaces for display, while full_token keeps them as they stand in the text.
    const QStringList words = veldran::py::split_whitespace(values.full_token);
    values.normalised_token = words.join(QLatin1Char(' '));
    const bool preview = match_mode_ == MatchMode::between_markers && words.size() > BETWEEN_MARKERS_PREVIEW_WORDS;

    QString left;
    QString right;
    // A set word count takes precedence over the character width. The offset arrays passed on are
    // null when the file is not found or its positions were reset by set_word_context_rule.
    if (context_words_) {
        const veldran::concordance::OffsetArray *starts = file != nullptr ? file->token_starts.get() : nullptr;
        const veldran::concordance::OffsetArray *ends = file != nullptr ? file->token_ends.get() : nullptr;
        // The left cut is anchored at the match's start and the right one at its end, using the
        // record's own offsets rather than the clamped ones.
        left = veldran::text_processing::word_context_fragment_at(text, record.start, *context_words_, left_side(),
                                                                  keep_apostrophe_forms_, starts, ends);
        right = veldran::text_processing::word_context_fragment_at(text, record.end, *context_words_, right_side(),
                                                                   keep_apostrophe_forms_, starts, ends);
    } else {
        left = veldran::text_processing::context_fragment_at(text, record.start, context_characters_, left_side());
        right = veldran::text_processing::context_fragment_at(text, record.end, context_characters_, right_side());
    }

    QString speaker;
    // The comment mark wins over a speaker name, so a commented match does not show the name even
    // if the record has one.
    if (record.match_is_comment) {
        speaker = QStringLiteral("(comment)");
    } else if (record.speaker.isEmpty()) {
        speaker = QString(QChar(0x2014));
    } else {
        speaker = record.speaker;
    }
    // The order here is the column order. token_tooltip, result_data and result_csv_values read
    // these cells by number, so moving one means changing all three.
    values.cells = {speaker,
                    left,
                    preview ? between_markers_preview(words) : values.normalised_token,
                    right,
                    file != nullptr ? file->name : QString(),
                    QString::number(record.line_number),
                    QString()};
    // Counted from the start of the line: a match at 120 to 125 in a line starting at 100 gives 20
    // and 25. Whitespace stripped from full_token is still inside this span.
    values.token_start_in_line = record.start - record.line_start;
    values.token_end_in_line = record.end - record.line_start;
    return values;
}

// Entries are keyed by result row alone, so a change to anything the cells are built from must
// also clear the cache, as the context setters below do.
ConcordanceTableModel::ValuesPtr ConcordanceTableModel::_values(int64_t result_row) const
{
    const auto found = cache_.find(result_row);
    if (found != cache_.end()) {
        return found->second;
    }
    auto values = std::make_shared<const ConcordanceResultValues>(_values_for_record(row_at(result_row)));
    // Emptied whole rather than kept in recency order: no bookkeeping on every read.
    if (cache_.size() >= VALUES_CACHE_LIMIT) {
        // Callers hold shared pointers, so values they are still reading survive the clearing.
        cache_.clear();
    }
    cache_.emplace(result_row, values);
    return values;
}

// Returns an empty string when there is nothing to tell, which result_data turns into no tooltip
// at all.
QString ConcordanceTableModel::token_tooltip(const ConcordanceRow &record, const ConcordanceResultValues &values) const
{
    QStringList notes;
    if (record.open_ended_match) {
        // Stays unset without a stored query, and the note then speaks of "the end marker" instead
        // of quoting it.
        std::optional<veldran::text_processing::MarkerPair> markers;
        if (search_query_) {
            markers = veldran::text_processing::split_marker_query(*search_query_);
        }
        const QString end_marker =
            markers ? QString::fromStdU32String(markers->end_marker) : QStringLiteral("the end marker");
        notes << QStringLiteral("Open-ended passage: ") + end_marker +
                     QStringLiteral(" was not found before the end of this text.");
    }
    // Cell 2 holds either the normalised text or the shortened preview, so a difference means that
    // the preview is on show.
    if (values.cells[2] != values.normalised_token) {
        notes << QStringLiteral("Preview shown. The complete passage is retained for Clipboard and export actions.");
    }
    return notes.join(QStringLiteral("\n\n"));
}

QVariant ConcordanceTableModel::result_data(int64_t result_row, int column, int role) const
{
    // The column check also guards the indexing into the cells below, so HEADERS() must not name
    // more columns than _values_for_record fills.
    if (result_row < 0 || result_row >= total_row_count() || column < 0 || column >= HEADERS().size()) {
        return QVariant();
    }
    // The tick is looked up by the match's original order, not by its current row, so it does not
    // depend on where the match is displayed. This role and the next return before any text is
    // cut.
    if (role == Qt::CheckStateRole) {
        if (column != CHECK_COLUMN) {
            return QVariant();
        }
        return _checked(original_order_at(result_row)) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == CONCORDANCE_ORIGINAL_ORDER_ROLE) {
        return static_cast<qlonglong>(original_order_at(result_row));
    }
    const bool token_column = column == 2;
    switch (role) {
    case Qt::DisplayRole:
        return _values(result_row)->cells[static_cast<size_t>(column)];
    case Qt::UserRole:
        return token_column ? QVariant(static_cast<qlonglong>(_values(result_row)->token_start_in_line)) : QVariant();
    case Qt::UserRole + 1:
        return token_column ? QVariant(static_cast<qlonglong>(_values(result_row)->token_end_in_line)) : QVariant();
    case FULL_TOKEN_TEXT_ROLE:
        return token_column ? QVariant(_values(result_row)->full_token) : QVariant();
    case OPEN_ENDED_MATCH_ROLE:
        // Read from the record itself, so asking for this flag does not build the row's cells.
        return token_column ? QVariant(row_at(result_row).open_ended_match) : QVariant();
    case Qt::ToolTipRole:
        if (column == 4 || column == 5) {
            const ValuesPtr values = _values(result_row);
            return QStringLiteral("Source: ") + values->cells[4] + QStringLiteral("\nLine: ") + values->cells[5];
        }
        if (column == 0) {
            return row_at(result_row).match_is_comment
                       ? QVariant(QStringLiteral("This match occurs inside a parenthetical comment."))
                       : QVariant();
        }
        if (token_column) {
            const QString notes = token_tooltip(row_at(result_row), *_values(result_row));
            return notes.isEmpty() ? QVariant() : QVariant(notes);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // The left context is aligned right and the right context left, so both sit against the
        // token between them.
        if (column == 1) {
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (column == 3) {
            return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return static_cast<int>(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return token_column ? token_colour_ : text_colour_;
    case Qt::FontRole:
        return token_column ? QVariant(token_font_) : QVariant();
    default:
        return QVariant();
    }
}

// Gives the first column_count cells of a row, or all of them when no count is set. A count of -1
// yields an empty list, and one beyond the headers is cut to their number.
QStringList ConcordanceTableModel::result_csv_values(int64_t result_row, std::optional<int64_t> column_count) const
{
    if (result_row < 0 || result_row >= total_row_count()) {
        return {};
    }
    const auto columns =
        static_cast<size_t>(column_count ? std::clamp<int64_t>(*column_count, 0, HEADERS().size()) : HEADERS().size());
    // Bypassing _values keeps a long export from filling the cache and pushing out the rows being
    // displayed.
    const ConcordanceResultValues values = _values_for_record(row_at(result_row));
    QStringList out;
    for (size_t column = 0; column < columns; ++column) {
        out << values.cells[column];
    }
    // The export carries the whole passage where the table may show a preview. With two columns or
    // fewer, out has no element 2 to replace.
    if (columns > 2) {
        out[2] = values.full_token;
    }
    return out;
}

void ConcordanceTableModel::set_appearance(const QColor &text_colour, const QColor &token_colour)
{
    text_colour_ = text_colour;
    token_colour_ = token_colour;
    const int rows = rowCount();
    // An empty table has no last row to name in the signal. The cache stays as it is, since
    // colours are not part of the cached values.
    if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, CHECK_COLUMN), {Qt::ForegroundRole});
    }
}

// --- Context width ----------------------------------------------------------------------------

bool ConcordanceTableModel::_source_has_word_context_positions(const ConcordanceFileRecord &source)
{
    // The flag decides, not the arrays: a file whose installed positions are empty still counts as
    // ready.
    return source.token_positions_ready;
}

// The number paired with each text is the file's place in files_, which
// install_word_context_positions expects back as source_index.
std::vector<std::pair<int64_t, CodePointText>> ConcordanceTableModel::missing_word_context_sources() const
{
    std::vector<std::pair<int64_t, CodePointText>> missing;
    for (size_t position = 0; position < files_->size(); ++position) {
        const ConcordanceFileRecord &record = (*files_)[position];
        if (!_source_has_word_context_positions(record)) {
            missing.emplace_back(static_cast<int64_t>(position), record.text);
        }
    }
    return missing;
}

// Returns how many entries were installed, or 0 with nothing changed when prepared is unset. If a
// file appears twice, the later entry stays and both are counted.
int64_t ConcordanceTableModel::install_word_context_positions(
    const std::optional<std::vector<WordContextPositions>> &prepared)
{
    if (!prepared) {
        return 0;
    }
    // The records may be shared with a source cache that other threads read: the model
    // takes a copy of its list and changes only that.
    std::shared_ptr<ConcordanceFiles> changed;
    int64_t installed = 0;
    for (const WordContextPositions &positions : *prepared) {
        // With three files, indexes 0 to 2 are accepted, while -1 and 3 are skipped without
        // stopping the rest.
        if (positions.source_index < 0 || positions.source_index >= static_cast<int64_t>(files_->size())) {
            continue;
        }
        // The copy is made at the first usable entry, so a list without one leaves both files_ and
        // the cache alone.
        if (!changed) {
            changed = std::make_shared<ConcordanceFiles>(*files_);
        }
        ConcordanceFileRecord &record = (*changed)[static_cast<size_t>(positions.source_index)];
        // A missing array becomes an empty one, so a record marked ready has non-null pointers.
        record.token_starts =
            positions.starts ? positions.starts : std::make_shared<const veldran::concordance::OffsetArray>();
        record.token_ends =
            positions.ends ? positions.ends : std::make_shared<const veldran::concordance::OffsetArray>();
        record.token_positions_ready = true;
        ++installed;
    }
    if (changed) {
        files_ = std::move(changed);
        // Contexts shown in words at an unchanged width are counted again from the new positions.
        cache_.clear();
        const int rows = rowCount();
        if (context_words_ && rows > 0) {
            emit dataChanged(index(0, 1), index(rows - 1, 3), {Qt::DisplayRole, Qt::ToolTipRole});
        }
    }
    return installed;
}

// Positions found under the old rule no longer fit, so every file loses its own. Afterwards
// missing_word_context_sources lists them all, and install_word_context_positions must supply new
// ones before set_context_width accepts a word count again.
bool ConcordanceTableModel::set_word_context_rule(bool keep_apostrophe_forms)
{
    if (keep_apostrophe_forms == keep_apostrophe_forms_) {
        return false;
    }
    keep_apostrophe_forms_ = keep_apostrophe_forms;
    auto changed = std::make_shared<ConcordanceFiles>(*files_);
    for (ConcordanceFileRecord &record : *changed) {
        record.token_starts.reset();
        record.token_ends.reset();
        record.token_positions_ready = false;
    }
    files_ = std::move(changed);
    cache_.clear();
    return true;
}

// False means that the word width was refused and nothing changed. True also covers a call that
// asks for the widths already in force.
bool ConcordanceTableModel::set_context_width(int64_t context_characters, std::optional<int64_t> context_words)
{
    // Widths below 1 are raised, so 0 and -5 both become 1.
    const int64_t characters = std::max<int64_t>(1, context_characters);
    std::optional<int64_t> words;
    if (context_words) {
        words = std::max<int64_t>(1, *context_words);
    }
    // Tested before any member is assigned, so a refusal leaves the old width whole. It also
    // precedes the equality test: repeating the current word width is refused while positions are
    // missing.
    if (words && !missing_word_context_sources().empty()) {
        return false;
    }
    if (characters == context_characters_ && words == context_words_) {
        return true;
    }
    context_characters_ = characters;
    context_words_ = words;
    // Must come before the signal, or a view reading again in response would get the old contexts
    // back from the cache.
    cache_.clear();
    const int rows = rowCount();
    if (rows > 0) {
        emit dataChanged(index(0, 1), index(rows - 1, 3), {Qt::DisplayRole, Qt::ToolTipRole});
    }
    return true;
}
