// Finding in the shown transcript, going to a line, marking an opened result's hit, and
// the speaker chips of the inspector.
//
// Every offset here is a position of the view's document, which counts UTF-16 code units;
// rows of results count code points, so their offsets are converted within their line.

#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_part.h"

#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "widgets/calm_flow_layout.h"
#include "widgets/plain_text_tooltip.h"
#include "widgets/transcript_text_edit.h"
#include "widgets/veldran_text_input_prompt.h"
#include "window/transcript/transcript_area.h"

#include <QApplication>
#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>

namespace {

// A cell holding an integer, as that integer; anything else (none, text, a real) is none.
std::optional<qint64> integer_offset(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

// A whole number as Python's int() reads a cell: a number's integer part, or text of an
// optionally signed integer between blanks.
std::optional<qint64> whole_number(const QVariant &value)
{
    // Integer cells are settled here, so the code below deals only with reals, text and whatever
    // else converts to text.
    if (const auto integer = integer_offset(value)) {
        return integer;
    }
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The cast cuts towards zero: 12.9 gives 12 and -2.5 gives -2.
        return static_cast<qint64>(value.toDouble());
    default:
        break;
    }
    // The pattern is tested on the cell's text form, so "12.5", "1,234" or an empty string yields
    // none, while " +7 " yields 7.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    const QString text = value.toString();
    if (!integer.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Digits that pass the pattern may still not fit in 64 bits; ok is then false and the cell
    // counts as holding no number.
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A row's code-point offset as a UTF-16 position of its line, clamped to the line.
qint64 line_position(const QString &line, qint64 code_points)
{
    // Zero and negative offsets are handed back unchanged; highlight_file_view_token later raises
    // a negative start to 0.
    if (code_points <= 0) {
        return code_points;
    }
    const qint64 length = static_cast<qint64>(veldran::code_point_length(line));
    if (code_points >= length) {
        // An offset past the end keeps its excess, one unit for each code point. In a line of 5
        // code points stored in 6 units, offset 7 becomes 6 + 2 = 8, which lets a hit's end reach
        // into the following lines.
        return line.size() + (code_points - length);
    }
    // Characters outside the basic plane take two units: when one of them opens the line, code
    // point 2 lies at position 3.
    return veldran::utf16_position(line, static_cast<size_t>(code_points));
}

}  // namespace

// Returns half-open start and end pairs in ascending order that do not overlap: "aa" in "aaaa"
// gives (0,2) and (2,4). The binary searches in apply_file_view_highlights depend on that order,
// so it must survive any change here.
QVector<QPair<int, int>> Main::TranscriptPart::file_view_find_matches(const QString &text, const QString &query,
                                                                      bool case_sensitive, bool whole_word)
{
    QVector<QPair<int, int>> matches;
    if (query.isEmpty() || text.isEmpty()) {
        return matches;
    }
    // Escaping makes the query literal: "a.b" does not find "axb", and a lone bracket cannot make
    // the pattern invalid.
    QString pattern = QRegularExpression::escape(query);
    if (whole_word) {
        // Lookarounds are used rather than \b, which needs a word character at the query's edge.
        // "cat" is found in "cat," but not in "cats", and a query that begins or ends with
        // punctuation, such as "(laughs)", can still match between spaces.
        pattern = QStringLiteral("(?<!\\w)") + pattern + QStringLiteral("(?!\\w)");
    }
    // With Unicode properties, \w covers accented and non-Latin letters, so a whole-word search
    // for "caf" does not stop inside "café".
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!case_sensitive) {
        options |= QRegularExpression::CaseInsensitiveOption;
    }
    const QRegularExpression expression(pattern, options);
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() == 0) {
            continue;
        }
        matches.append({match.capturedStart(), match.capturedEnd()});
    }
    return matches;
}

void Main::update_file_view_search_matches()
{
    // The text is searched as shown, each no-break space a space and each line separator a
    // line break; a query pasted from the text, which holds them as they are, is read alike.
    QString query = transcript_part().file_view_find_field->text();
    // Each replacement swaps one character for one, as the view's plain text does, so the offsets
    // found in that text can be used directly as document positions.
    query.replace(QChar::Nbsp, QLatin1Char(' '));
    query.replace(QChar::LineSeparator, QLatin1Char('\n'));
    query.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Without a query the text is not read: copying a long transcript out of its document
    // would cost as much as a search.
    const QString text = query.isEmpty() ? QString() : controls().file_view_text->toPlainText();
    // Typing in the find field drops the mark left by going to a line or opening a result. When
    // anything else starts the search, the mark stays.
    if (sender() == transcript_part().file_view_find_field.data()) {
        transcript_part()._transcript_area->navigation_selection().reset();
    }
    if (query.isEmpty() || text.isEmpty()) {
        transcript_part()._transcript_area->find_matches().clear();
        // The index is -1 exactly when this method leaves the list empty, and the highlighting
        // code checks for it before using a match.
        transcript_part()._transcript_area->find_index() = -1;
        transcript_shared().transcript_page().file_view_find_count->setText(query.isEmpty() ? QStringLiteral("\u2014")
                                                                                            : QStringLiteral("0 / 0"));
        controls().file_view_find_previous->setEnabled(false);
        controls().file_view_find_next->setEnabled(false);
        // Called even with nothing to show, because the view keeps its old highlights until a new
        // set replaces them.
        apply_file_view_highlights(false);
        return;
    }
    transcript_part()._transcript_area->find_matches() = TranscriptPart::file_view_find_matches(
        text, query, transcript_shared().transcript_page().file_view_find_case_sensitive->isChecked(),
        transcript_shared().transcript_page().file_view_find_whole_word->isChecked());
    const bool any = !transcript_part()._transcript_area->find_matches().isEmpty();
    // A new search starts again at the first match, wherever the previous one stood, and the call
    // below scrolls to it.
    transcript_part()._transcript_area->find_index() = any ? 0 : -1;
    controls().file_view_find_previous->setEnabled(any);
    controls().file_view_find_next->setEnabled(any);
    transcript_part()._transcript_area->update_find_count();
    apply_file_view_highlights(any);
}

void Main::TranscriptPart::move_file_view_search(int direction)
{
    const int total = _transcript_area->find_matches().size();
    // Besides having nowhere to step to, an empty list would make the remainder below a division
    // by zero.
    if (total == 0) {
        return;
    }
    // Steps wrap at both ends. The total is added because % keeps the sign in C++: with 5 matches,
    // stepping back from 0 gives (-1 + 5) % 5 = 4, and stepping on from 4 gives 0.
    _transcript_area->find_index() = ((_transcript_area->find_index() + direction) % total + total) % total;
    _transcript_area->update_find_count();
    _window.apply_file_view_highlights(true);
}

void Main::TranscriptPart::focus_file_view_search()
{
    if (_window.tabWidget_Concordance->currentWidget() == _window.tab_7) {
        _window.transcript_part().file_view_find_field->setFocus(Qt::ShortcutFocusReason);
        _window.transcript_part().file_view_find_field->selectAll();
    }
}

// Rebuilds the view's whole set of extra selections from the stored matches, the current index and
// the navigation mark. Callers change those first and then call this. Pass true only when the view
// should jump to the current match, since that also moves the text cursor.
void Main::apply_file_view_highlights(bool scroll_to_current)
{
    if (!controls().file_view_text) {
        return;
    }
    QPlainTextEdit *view = controls().file_view_text;
    const QVector<QPair<int, int>> &matches = transcript_part()._transcript_area->find_matches();
    const int current = transcript_part()._transcript_area->find_index();
    QTextDocument *document = view->document();
    // The scroll has to come before the visible blocks are looked up below; otherwise a long match
    // list would be highlighted around the place the view has just left.
    if (scroll_to_current && current >= 0 && current < matches.size()) {
        QTextCursor cursor(document);
        cursor.setPosition(matches[current].first);
        cursor.setPosition(matches[current].second, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        view->centerCursor();
    }
    // Every highlight is a cursor the document keeps up to date and the view looks through
    // for every line it paints: a letter that matches a hundred thousand times froze the
    // window for seconds. Past a few thousand, only the matches on and near the screen are
    // highlighted, again whenever the view scrolls; the count and the steps use them all.
    int first = 0;
    int last = matches.size();
    if (matches.size() > TranscriptArea::FIND_HIGHLIGHTS_EVERYWHERE) {
        QTextBlock top = view->cursorForPosition(QPoint(0, 0)).block();
        QTextBlock bottom = view->cursorForPosition(QPoint(0, view->viewport()->height())).block();
        for (int step = 0; step < TranscriptArea::FIND_HIGHLIGHT_MARGIN_BLOCKS && top.previous().isValid(); ++step) {
            top = top.previous();
        }
        for (int step = 0; step < TranscriptArea::FIND_HIGHLIGHT_MARGIN_BLOCKS && bottom.next().isValid(); ++step) {
            bottom = bottom.next();
        }
        const int from = top.position();
        // A block's length includes its closing separator, so this is the position just after the
        // last block in range.
        const int to = bottom.position() + bottom.length();
        // Takes the first match that ends after the range begins, so one that starts earlier and
        // reaches into it is kept. With matches (2,4), (10,12) and (30,33) and a range from 11 to
        // 30, first is 1.
        first = static_cast<int>(
            std::lower_bound(matches.begin(), matches.end(), from,
                             [](const QPair<int, int> &match, int position) { return match.second <= position; }) -
            matches.begin());
        // Stops at the first match that starts at or after the range's end. In the same example
        // last is 2, so only (10,12) is highlighted.
        last = static_cast<int>(
            std::lower_bound(matches.begin() + first, matches.end(), to,
                             [](const QPair<int, int> &match, int position) { return match.first < position; }) -
            matches.begin());
    }
    QList<QTextEdit::ExtraSelection> selections;
    // Setting extra selections replaces the full list, so the navigation mark has to be added
    // again each time or it would vanish at the next search step or redraw.
    if (transcript_part()._transcript_area->navigation_selection()) {
        selections.append(*transcript_part()._transcript_area->navigation_selection());
    }
    const bool light = effective_appearance_mode() == QLatin1String("light");
    const veldran::appearance::AccentColors accent = accent_colors();
    for (int i = first; i < last; ++i) {
        QTextCursor cursor(document);
        cursor.setPosition(matches[i].first);
        cursor.setPosition(matches[i].second, QTextCursor::KeepAnchor);
        QTextEdit::ExtraSelection selection;
        selection.cursor = cursor;
        // The loop counts in the full match list even when only part of it is drawn, so the index
        // compares directly with the current match.
        const bool is_current = i == current;
        selection.format.setBackground(is_current ? accent.base : (light ? accent.soft : accent.deep_pressed));
        selection.format.setForeground(is_current ? accent.on_base : (light ? accent.deep_text : accent.on_pressed));
        selections.append(selection);
    }
    view->setExtraSelections(selections);
}

// Returns true only if the cursor was moved; an empty document, a cancelled prompt or an unusable
// number gives false.
bool Main::TranscriptPart::prompt_go_to_file_view_line()
{
    if (_window.controls().file_view_text->document()->isEmpty()) {
        return false;
    }
    const int maximum = _window.controls().file_view_text->blockCount();
    // Block numbers start at 0 and the lines shown to the user at 1, so the cursor's own line is
    // proposed as block number plus one.
    const int proposed = std::clamp(_window.controls().file_view_text->textCursor().blockNumber() + 1, 1, maximum);
    auto *prompt = new VeldranTextInputPrompt(QStringLiteral("Go to Line"),
                                              QStringLiteral("Enter a transcript line number from 1 to ") +
                                                  QString::fromStdString(veldran::py::group_thousands(maximum)) +
                                                  QStringLiteral("."),
                                              QString::number(proposed), QLineEdit::Normal, &_window);
    // The C locale with group separators rejected: "1,234" must not pass where OK is off.
    auto *validator = new QIntValidator(1, maximum, prompt->text_field);
    QLocale c_locale = QLocale::c();
    c_locale.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(c_locale);
    prompt->text_field->setValidator(validator);
    QPushButton *ok = prompt->ok_button;
    // The validator lets unfinished input stand, such as an empty field, so OK is switched
    // separately. Only plain digits from 1 to the maximum enable it; a run of digits too long for
    // 64 bits fails the conversion and leaves it off.
    const auto sync_ok_button = [ok, maximum](const QString &text) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool valid = digits.match(text).hasMatch();
        if (valid) {
            bool converted = false;
            const qint64 value = text.toLongLong(&converted);
            valid = converted && value >= 1 && value <= maximum;
        }
        ok->setEnabled(valid);
    };
    connect(prompt->text_field, &QLineEdit::textChanged, prompt, sync_ok_button);
    // The proposed text was set before the connection existed, so the button's first state has to
    // be worked out by hand.
    sync_ok_button(prompt->text_field->text());
    prompt->text_field->selectAll();
    const QVariant result = _window.execute_veldran_popup(prompt, prompt->text_field);
    // Only a boolean true counts as acceptance; a result of any other type is treated as a cancel.
    if (result.type() != QVariant::Bool || !result.toBool()) {
        return false;
    }
    bool converted = false;
    const qint64 line = prompt->value().toLongLong(&converted);
    return converted && go_to_file_view_line(line);
}

bool Main::TranscriptPart::go_to_file_view_line(qint64 line_number)
{
    if (line_number < 1 || line_number > _window.controls().file_view_text->blockCount()) {
        return false;
    }
    const QTextBlock block =
        _window.controls().file_view_text->document()->findBlockByNumber(static_cast<int>(line_number - 1));
    if (!block.isValid()) {
        return false;
    }
    const QTextCursor cursor(block);
    _window.controls().file_view_text->setTextCursor(cursor);
    QTextEdit::ExtraSelection selection;
    selection.cursor = cursor;
    // The cursor selects no text; this property is what makes the background fill the whole line.
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    const veldran::appearance::AccentColors accent = _window.accent_colors();
    selection.format.setBackground(_window.effective_appearance_mode() == QLatin1String("light") ? accent.soft
                                                                                                 : accent.deep_pressed);
    // The mark must be stored before the highlights are rebuilt, since they read it from there.
    // Passing false keeps the view from jumping back to the current search match and undoing the
    // move.
    _transcript_area->navigation_selection() = selection;
    _window.apply_file_view_highlights(false);
    _window.controls().file_view_text->centerCursor();
    _window.controls().file_view_text->setFocus(Qt::ShortcutFocusReason);
    return true;
}

// Finds where a token stands in its line when no exact offsets are known. Among several
// occurrences it takes the one whose preceding text agrees longest with the end of the left
// context. The token is sought without regard to case and also inside longer words.
std::optional<int> Main::matching_token_offset(const QString &line_text, const QString &token,
                                               const QString &left_context)
{
    const QVector<QPair<int, int>> occurrences = TranscriptPart::file_view_find_matches(line_text, token, false, false);
    if (occurrences.isEmpty()) {
        return std::nullopt;
    }
    if (occurrences.size() == 1) {
        return occurrences.front().first;
    }
    QString visible = left_context;
    // A leading ellipsis is removed so that it is not compared with the line's own characters.
    if (visible.startsWith(QChar(0x2026))) {
        visible.remove(0, 1);
    }
    int best = occurrences.front().first;
    // Starting at -1 lets the first occurrence win even with no agreement, and the strict
    // comparison below keeps the earlier one on a tie.
    int best_score = -1;
    for (const auto &occurrence : occurrences) {
        const QString before = line_text.left(occurrence.first);
        int score = 0;
        // Compares backwards from the token. In "the cat saw the cat" with the left context "saw
        // the ", the "cat" at 4 scores 4, where the line begins, and the one at 16 scores 8, so 16
        // is returned.
        while (score < before.size() && score < visible.size() &&
               before.at(before.size() - 1 - score) == visible.at(visible.size() - 1 - score)) {
            ++score;
        }
        if (score > best_score) {
            best_score = score;
            best = occurrence.first;
        }
    }
    return best;
}

// Turns a result's source, line and offsets into a selection in the shown document. The file's
// lines are gathered from the corpus to work out the position, so the document must already hold
// that same text. If the line is not found, nothing changes.
void Main::TranscriptPart::highlight_file_view_token(const PendingFileViewHighlight &target)
{
    QStringList lines;
    int index = -1;
    for (const veldran::CorpusTable::SegmentPtr &segment : _window.shared_state.combined_files_lines->segments()) {
        if (segment->file_name != target.source) {
            continue;
        }
        // A file may be spread over several segments, so its lines are collected across them in
        // order. The index is that of the first row with the wanted line number, which need not
        // equal the number itself.
        for (std::size_t row = 0; row < segment->size(); ++row) {
            if (index < 0 && segment->line_number(row) == target.line) {
                index = lines.size();
            }
            lines.append(segment->current_line(row));
        }
    }
    if (index < 0) {
        return;
    }
    const QString &line = lines.at(index);
    qint64 start = 0;
    qint64 end = 0;
    // Stored offsets are used only as a pair; if either is missing, the token is searched for in
    // the line instead.
    if (target.start && target.end) {
        start = line_position(line, *target.start);
        end = line_position(line, *target.end);
    } else {
        const std::optional<int> found = matching_token_offset(line, target.token, target.left_context);
        if (!found) {
            return;
        }
        start = *found;
        end = start + target.token.size();
    }
    qint64 first = 0;
    qint64 total = 0;
    // Works out where the line begins and how long the text is, counting one character for each
    // line break. For lines of 4 and 6 units with the second wanted, first is 5 and total is 4 + 6
    // + 1 = 11.
    for (int i = 0; i < lines.size(); ++i) {
        if (i < index) {
            first += lines.at(i).size() + 1;
        }
        total += lines.at(i).size() + (i > 0 ? 1 : 0);
    }
    start = std::clamp<qint64>(start, 0, line.size());
    // The start is held within its line, but the end may run on to the end of the text, so a hit
    // that spans several lines is marked whole.
    end = std::clamp<qint64>(end, start, std::max<qint64>(start, total - first));
    // The character count includes the document's closing separator, so the last valid cursor
    // position is one less. A cursor ignores a position out of range, hence the limit on both
    // ends.
    const qint64 document_end = _window.controls().file_view_text->document()->characterCount() - 1;
    QTextCursor cursor = _window.controls().file_view_text->textCursor();
    cursor.setPosition(static_cast<int>(std::min(first + start, document_end)));
    cursor.setPosition(static_cast<int>(std::min(first + end, document_end)), QTextCursor::KeepAnchor);
    _window.controls().file_view_text->setTextCursor(cursor);
    QTextEdit::ExtraSelection selection;
    selection.cursor = cursor;
    const veldran::appearance::AccentColors accent = _window.accent_colors();
    selection.format.setBackground(accent.base);
    selection.format.setForeground(accent.on_base);
    _transcript_area->navigation_selection() = selection;
    _window.apply_file_view_highlights(false);
    _window.controls().file_view_text->centerCursor();
}

// Leads from a result row to its place in the transcript: it records the hit, switches the tab,
// marks the file as current in the list and loads it. Columns are found by their headings, and a
// row without a usable source, token or line number is ignored.
void Main::TranscriptShared::open_concordance_result_in_file_view(const QModelIndex &index)
{
    if (!index.isValid()) {
        return;
    }
    const QAbstractItemModel *model = index.model();
    const int row = index.row();
    const int source_column = model_column(model, QStringLiteral("Source"));
    const int token_column = model_column(model, QStringLiteral("Token"));
    const int line_column = model_column(model, QStringLiteral("Line"));
    const int left_column = model_column(model, QStringLiteral("Left Context"));
    if (source_column < 0 || token_column < 0 || line_column < 0 || left_column < 0) {
        return;
    }
    const QVariant source = model->index(row, source_column).data();
    const QModelIndex token_cell = model->index(row, token_column);
    // The cell's full text is preferred over what it displays, which serves only when that role
    // holds nothing.
    QVariant token = token_cell.data(FULL_TOKEN_TEXT_ROLE);
    if (!token.isValid()) {
        token = token_cell.data();
    }
    const std::optional<qint64> line = whole_number(model->index(row, line_column).data());
    if (!line) {
        return;
    }
    if (!source.isValid() || source.toString().isEmpty() || !token.isValid()) {
        return;
    }
    PendingFileViewHighlight record;
    record.source = source.toString();
    record.line = *line;
    record.token = token.toString();
    record.left_context = model->index(row, left_column).data().toString();
    // These are code-point offsets within the line, converted later by line_position. A cell
    // without integers leaves them empty, and the token is then located by its context.
    record.start = integer_offset(token_cell.data(Qt::UserRole));
    record.end = integer_offset(token_cell.data(Qt::UserRole + 1));
    // Stored before the tab change and the load below, so that code run by either already finds
    // the hit waiting.
    _window.transcript_part()._transcript_area->pending_highlight() = record;
    _window.tabWidget_Concordance->setCurrentWidget(_window.tab_7);
    for (int i = 0; i < _window.listview_files_conc->count(); ++i) {
        QListWidgetItem *item = _window.listview_files_conc->item(i);
        if (item->text() == record.source) {
            // NoUpdate moves the list's current item without touching which files are selected.
            _window.listview_files_conc->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            _window.listview_files_conc->scrollToItem(item);
            break;
        }
    }
    load_file_view(record.source);
}

namespace {
// Chip rows are 26 px high with 6 px between them.
constexpr int CHIP_ROW_HEIGHT = 26;
constexpr int CHIP_ROW_SPACING = 6;
// Rows have one gap fewer than their number: 3 rows take 78 + 12 = 90 px. The function below
// reverses this by adding one gap first, so 90 px gives 96 / 32 = 3 rows, while 89 px gives only
// 2.
int chip_rows_height(int rows) { return rows * CHIP_ROW_HEIGHT + (rows - 1) * CHIP_ROW_SPACING; }
// Whole rows that fit in `height`.
int chip_rows_within(int height) { return (height + CHIP_ROW_SPACING) / (CHIP_ROW_HEIGHT + CHIP_ROW_SPACING); }
}  // namespace

void Main::TranscriptPart::rebuild_file_view_speaker_chips(const QStringList &speaker_names)
{
    if (!_window.transcript_shared().transcript_page().calm_transcript_speaker_flow) {
        return;
    }
    _window.transcript_shared().transcript_page().calm_transcript_speaker_flow->clear_widgets();
    // With no speakers the area is hidden and also set to zero height, so it asks for no space.
    if (speaker_names.isEmpty()) {
        _window.transcript_shared().transcript_page().calm_transcript_speaker_scroll->hide();
        _window.transcript_shared().transcript_page().calm_transcript_speaker_scroll->setFixedHeight(0);
        return;
    }
    int rows = 1;
    int used_width = 0;
    const QFontMetrics metrics(_window.font());
    const QString sheet = transcript_speaker_chip_stylesheet();
    for (const QString &name : speaker_names) {
        // A chip is its text plus 20 px, held between 42 and 216: a 10 px name gets 42, a 300 px
        // name gets 216 and is shortened below.
        const int chip_width = std::min(216, std::max(42, metrics.horizontalAdvance(name) + 20));
        const QString shown = metrics.elidedText(name, Qt::ElideRight, chip_width - 18);
        auto *chip = new QLabel(_window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host);
        // Codes come from imported files: never markup.
        chip->setTextFormat(Qt::PlainText);
        chip->setText(shown);
        chip->setObjectName(QStringLiteral("calmTranscriptSpeakerChip"));
        chip->setAttribute(Qt::WA_StyledBackground, true);
        chip->setAutoFillBackground(false);
        chip->setStyleSheet(sheet);
        chip->setFixedSize(chip_width, CHIP_ROW_HEIGHT);
        chip->setAlignment(Qt::AlignCenter);
        if (shown != name) {
            // The code's characters as they are, even those markup would read.
            chip->setToolTip(veldran::widgets::plain_text_tooltip(name));
        }
        // Counts rows as chips wrap at 216 px. Widths of 100, 100 and 60 give 206 for the first
        // row, and the third starts a second. The host's height is fixed from this count, so it
        // has to agree with how the flow layout breaks its rows.
        if (used_width != 0 && used_width + 6 + chip_width > 216) {
            ++rows;
            used_width = chip_width;
        } else {
            used_width += chip_width + (used_width != 0 ? 6 : 0);
        }
        _window.transcript_shared().transcript_page().calm_transcript_speaker_flow->addWidget(chip);
    }
    const int full_height = chip_rows_height(rows);
    // The host gets the height of all rows, and the scroll area around it may show fewer. This has
    // to be set before fit_speaker_chip_area, which reads the row count back from it; the area
    // must be shown by then too, since a hidden one is skipped.
    _window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->setMinimumHeight(full_height);
    _window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->setMaximumHeight(full_height);
    _window.transcript_shared().transcript_page().calm_transcript_speaker_scroll->show();
    fit_speaker_chip_area();
    _window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->updateGeometry();
    _window.transcript_shared().transcript_page().calm_transcript_speaker_flow->invalidate();
}

void Main::TranscriptPart::fit_speaker_chip_area()
{
    QScrollArea *scroll = _window.transcript_shared().transcript_page().calm_transcript_speaker_scroll;
    const QWidget *host = _window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host;
    const QWidget *inspector = _window.transcript_shared().transcript_page().calm_transcript_inspector;
    if (scroll == nullptr || host == nullptr || inspector == nullptr || scroll->isHidden()) {
        return;
    }
    const int rows = std::max(1, chip_rows_within(host->minimumHeight()));
    int visible_rows = std::min(15, rows);
    // The chip area's height is part of the window's least height, on every workspace and
    // hidden or not: it shows fewer rows, and scrolls, rather than make the window taller
    // than its screen and put the window's lower controls out of reach. Until the inspector
    // is on screen and can be measured, the area takes one row.
    const QScreen *screen = _window.screen();
    if (screen == nullptr || !inspector->isVisible()) {
        visible_rows = 1;
    } else {
        const int free_height = screen->availableGeometry().height() - _window.frameGeometry().height();
        // The inspector as tall as the window may grow on its screen, less what it needs
        // besides the chips, and one row kept back for what the page around it asks on top.
        const int room = inspector->height() + std::max(0, free_height) -
                         (inspector->minimumSizeHint().height() - scroll->minimumHeight()) -
                         (CHIP_ROW_HEIGHT + CHIP_ROW_SPACING);
        // For an inspector 500 px high with 100 px free on the screen, a least height of 450 and a
        // chip area of 90, room is 600 - 360 - 32 = 208, which fits 6 rows. Ten rows would then
        // show 6 and scroll; four would all show.
        visible_rows = std::max(1, std::min(visible_rows, chip_rows_within(room)));
    }
    const int visible_height = chip_rows_height(visible_rows);
    // The height is set only when it differs, which spares the window a needless new layout.
    if (scroll->minimumHeight() != visible_height || scroll->maximumHeight() != visible_height) {
        scroll->setFixedHeight(visible_height);
    }
    scroll->setVerticalScrollBarPolicy(rows > visible_rows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

QString Main::TranscriptPart::transcript_speaker_chip_stylesheet() const
{
    // An invalid colour is replaced by the given fallback, so the sheet always receives a usable
    // value.
    const auto colour = [](const QColor &value, const char *fallback) {
        return (value.isValid() ? value : QColor(QLatin1String(fallback))).name();
    };
    const auto [fill, border, ink] = _window.appearance_shared().transcript_speaker_chip_colours();
    return QStringLiteral("QLabel#calmTranscriptSpeakerChip { background-color: %1; color: %2; border: 1px solid %3; "
                          "border-radius: 8px; font-size: 10px; font-weight: 400; padding: 0 7px; }")
        .arg(colour(fill, "#DCEEF8"), colour(ink, "#24536A"), colour(border, "#B8D9EA"));
}

// Restyles the existing chips in place when colours change, with no need for the speaker names or
// a new layout of rows.
void Main::TranscriptShared::refresh_transcript_speaker_chip_styles()
{
    if (!_window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host) {
        return;
    }
    const QString sheet = _window.transcript_part().transcript_speaker_chip_stylesheet();
    for (QLabel *chip :
         _window.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->findChildren<QLabel *>()) {
        // The search takes in every label below the host, so the object name picks out the chips.
        if (chip->objectName() != QLatin1String("calmTranscriptSpeakerChip")) {
            continue;
        }
        chip->setAttribute(Qt::WA_StyledBackground, true);
        chip->setAutoFillBackground(false);
        chip->setStyleSheet(sheet);
        // Removing and reapplying the style makes the widget take up the new sheet at once.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
        chip->update();
    }
}
