// The sidebar word list's type-ahead: typed keys gather into a buffer that selects the
// closest row, and a pause or a key it cannot take ends it.

#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/word_list_shared.h"
#include "window/word_list/word_list_part.h"

#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_typeahead.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

// Returns true when the key was used up and false when the type-ahead left it alone. Escape and
// Backspace are tested before the printable check and belong to the type-ahead only while the
// buffer holds text. An accepted key changes the buffer, and the whole buffer is then matched
// anew.
bool Main::WordListPart::handle_word_list_typeahead_key(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (_word_list_area->typeahead_text().isEmpty()) {
            return false;
        }
        cancel_word_list_typeahead();
        return true;
    }
    if (event->key() == Qt::Key_Backspace) {
        if (_word_list_area->typeahead_text().isEmpty()) {
            return false;
        }
        // The last character, a surrogate pair counting as one.
        int cut = _word_list_area->typeahead_text().size() - 1;
        // For "a" followed by one surrogate pair the size is 3 and cut starts at 2; stepping back
        // to 1 keeps "a" and leaves no lone high surrogate behind.
        if (cut > 0 && _word_list_area->typeahead_text().at(cut).isLowSurrogate() &&
            _word_list_area->typeahead_text().at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        _word_list_area->typeahead_text().truncate(cut);
        if (_word_list_area->typeahead_text().isEmpty()) {
            cancel_word_list_typeahead();
            return true;
        }
        // Set before the selection moves, because the list emits its row signals during
        // setCurrentRow and slots must already find the flag raised.
        _window.word_list_shared()._word_list_keyboard_navigating = true;
        select_word_list_typeahead_match();
        if (word_list_typeahead_timer) {
            word_list_typeahead_timer->start();
        }
        return true;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = event->text();
    if (!veldran::window::is_typeahead_printable(text)) {
        return false;
    }
    // A space cannot open the buffer, but once there is text it is appended, so an entry of
    // several words can be typed.
    if (_word_list_area->typeahead_text().isEmpty() && text.trimmed().isEmpty() &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); })) {
        return false;
    }
    _word_list_area->typeahead_text() += text;
    _window.word_list_shared()._word_list_keyboard_navigating = true;
    if (_window.controls().word_list_browse_timer) {
        _window.controls().word_list_browse_timer->stop();
    }
    // The result is not needed: without a match the selection stays where it is, the typed text is
    // kept and the key still counts as used.
    select_word_list_typeahead_match();
    if (word_list_typeahead_timer) {
        word_list_typeahead_timer->start();
    }
    return true;
}

void Main::WordListPart::cancel_word_list_typeahead()
{
    if (word_list_typeahead_timer) {
        word_list_typeahead_timer->stop();
    }
    _word_list_area->typeahead_text().clear();
    _window.word_list_shared()._word_list_keyboard_navigating = false;
}

// Ends the typing as a cancel does, but then starts the browse timer that typing had stopped,
// provided text was typed, the concordance page is visible and the list has a current row.
void Main::WordListPart::finish_word_list_typeahead()
{
    if (_window.word_list_part().word_list_typeahead_timer) {
        _window.word_list_part().word_list_typeahead_timer->stop();
    }
    // Read before the buffer is cleared, since the condition below depends on it.
    const bool had_text = !_word_list_area->typeahead_text().isEmpty();
    _word_list_area->typeahead_text().clear();
    _window.word_list_shared()._word_list_keyboard_navigating = false;
    if (had_text && _window.controls().word_list_browse_timer &&
        _window.concordance_shared().concordance_page_visible() && _window.listview_lateral_wordlist &&
        _window.listview_lateral_wordlist->currentItem() != nullptr) {
        _window.controls().word_list_browse_timer->start();
    }
}

bool Main::WordListPart::select_word_list_typeahead_match()
{
    const int row = word_list_typeahead_match_row(_word_list_area->typeahead_text());
    if (!_window.listview_lateral_wordlist || row < 0) {
        return false;
    }
    _window.listview_lateral_wordlist->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    _window.listview_lateral_wordlist->scrollToItem(_window.listview_lateral_wordlist->item(row),
                                                    QAbstractItemView::PositionAtCenter);
    return true;
}

// Hidden or missing rows stay in the vector as empty entries, so a position in it equals the list
// row: with row 1 of three hidden, the third word is still row 2.
int Main::WordListPart::word_list_typeahead_match_row(const QString &typed) const
{
    if (!_window.listview_lateral_wordlist) {
        return -1;
    }
    std::vector<std::optional<QString>> rows;
    rows.reserve(static_cast<size_t>(_window.listview_lateral_wordlist->count()));
    for (int row = 0; row < _window.listview_lateral_wordlist->count(); ++row) {
        const QListWidgetItem *item = _window.listview_lateral_wordlist->item(row);
        if (item == nullptr || item->isHidden()) {
            rows.emplace_back();
        } else {
            rows.emplace_back(item->text());
        }
    }
    return veldran::window::word_list_typeahead_match_row(typed, rows);
}
