// The label that shows the word list's scope: elided to its width with a marker when the
// scope has more to say, and the hover card with the whole scope, wrapped for reading.

#include "window/word_list/word_list_area.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "window/core/window_display_forms.h"
#include "window/word_list/word_list_host.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using veldran::window_forms::DASH;
const QString DETAILS_MARKER = QStringLiteral("  \u24d8");
constexpr int HOVER_WRAP_WIDTH = 48;

QString html_escape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '\'':
            escaped += QStringLiteral("&#x27;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool is_ascii_space(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f';
}

// One line wrapped at `width` code points, breaking only at ASCII white space: the blanks
// inside a line stay as they are, those at the end of a wrapped line go, and so do those at
// the start of every wrapped line but the first; longer words are cut. A line of nothing
// but white space wraps to nothing.
std::vector<std::u32string> wrap_line(const std::u32string &line, size_t width)
{
    std::u32string expanded;
    for (const char32_t c : line) {
        if (c == U'\t') {
            expanded.append(8 - expanded.size() % 8, U' ');
        } else {
            expanded.push_back(is_ascii_space(c) ? U' ' : c);
        }
    }
    // Runs of blanks and runs of everything else, in turn.
    std::vector<std::u32string> chunks;
    for (const char32_t c : expanded) {
        if (chunks.empty() || (chunks.back().front() == U' ') != (c == U' ')) {
            chunks.emplace_back();
        }
        chunks.back().push_back(c);
    }
    std::vector<std::u32string> lines;
    std::u32string building;
    const auto finish = [&lines, &building] {
        while (!building.empty() && building.back() == U' ') {
            building.pop_back();
        }
        if (!building.empty()) {
            lines.push_back(building);
        }
        building.clear();
    };
    for (std::u32string chunk : chunks) {
        if (chunk.front() == U' ') {
            if (building.empty() && !lines.empty()) {
                continue;
            }
            if (building.size() + chunk.size() <= width) {
                building += chunk;
            } else {
                finish();
            }
            continue;
        }
        if (building.size() + chunk.size() <= width) {
            building += chunk;
            continue;
        }
        finish();
        while (chunk.size() > width) {
            // Built in place: moving a temporary substring here trips a false
            // out-of-bounds warning in GCC 12 at -O3.
            const auto cut = chunk.begin() + static_cast<std::u32string::difference_type>(width);
            lines.emplace_back(chunk.begin(), cut);
            chunk.erase(chunk.begin(), cut);
        }
        building = chunk;
    }
    finish();
    return lines;
}

}  // namespace

QString WordListArea::scope_hover_html(const QString &summary)
{
    QStringList lines = veldran::py::splitlines(summary);
    if (lines.isEmpty()) {
        lines << QString();
    }
    QStringList wrapped;
    for (const QString &line : lines) {
        const std::vector<std::u32string> parts =
            wrap_line(veldran::code_points_of(line), static_cast<size_t>(HOVER_WRAP_WIDTH));
        if (parts.empty()) {
            wrapped << QString();
        }
        for (const std::u32string &part : parts) {
            wrapped << html_escape(veldran::qstring_from_code_points(part));
        }
    }
    return QStringLiteral("<b>Scope:</b><br>") + wrapped.join(QStringLiteral("<br>"));
}

void WordListArea::update_scope_elision()
{
    QLabel *shown_label = _host->word_list_scope_label();
    if (shown_label == nullptr) {
        return;
    }
    const QString summary_text = _host->word_list_scope_summary_text();
    const QString value = summary_text.isEmpty() ? DASH : summary_text;
    const QFontMetrics metrics(shown_label->font());
    int available = shown_label->contentsRect().width();
    if (available < 80 && _page.word_list_summary_group) {
        available = std::max(available, _page.word_list_summary_group->contentsRect().width() - 20);
    }
    const int width = std::max(45, available);
    const bool has_details = _host->word_list_scope_has_details();
    const QString summary_tooltip = has_details ? _host->word_list_scope_summary_tooltip() : QString();
    const QString suffix = has_details ? DETAILS_MARKER : QString();
    const bool elided = metrics.horizontalAdvance(value + suffix) > width;
    const QString shown = elided ? elide_word_list_scope(value, metrics, width) : value + suffix;
    shown_label->setTextFormat(Qt::RichText);
    shown_label->setText(html_escape(shown));
    shown_label->setProperty("scopeHasDetails", has_details || elided);
    if (has_details || elided) {
        shown_label->setToolTip(scope_hover_html(has_details ? summary_tooltip : value));
        shown_label->setToolTipDuration(15000);
        shown_label->setAccessibleDescription(QStringLiteral("Hover for the complete Detailed Word List scope"));
    } else {
        shown_label->setToolTip(QString());
        shown_label->setAccessibleDescription(value);
    }
}

void WordListArea::show_scope_hover()
{
    QLabel *label = _host->word_list_scope_label();
    if (!_page.word_list_scope_hover || _page.word_list_scope_hover_text == nullptr || label == nullptr ||
        !label->property("scopeHasDetails").toBool()) {
        return;
    }
    const QString tooltip = _host->word_list_scope_has_details() ? _host->word_list_scope_summary_tooltip()
                                                                 : _host->word_list_scope_summary_text();
    // The card's label wraps within its fixed width, so its lines are only split and escaped.
    QStringList lines = veldran::py::splitlines(tooltip);
    if (lines.isEmpty()) {
        lines << QString();
    }
    for (QString &line : lines) {
        line = html_escape(line);
    }
    _page.word_list_scope_hover_text->setText(QStringLiteral("<b>Scope:</b><br>") + lines.join(QStringLiteral("<br>")));
    _page.word_list_scope_hover_text->adjustSize();
    _page.word_list_scope_hover->adjustSize();
    QScreen *screen = label->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const QSize size = _page.word_list_scope_hover->sizeHint();
    QPoint origin = label->mapToGlobal(QPoint(0, label->height() + 4));
    if (available.isValid()) {
        // Above the label when there is no room beneath, and never past the screen's sides.
        if (origin.y() + size.height() > available.bottom()) {
            origin.setY(label->mapToGlobal(QPoint(0, 0)).y() - size.height() - 4);
        }
        origin.setX(std::min(std::max(origin.x(), available.left()),
                             std::max(available.left(), available.right() - size.width() + 1)));
    }
    _page.word_list_scope_hover->move(origin);
    _page.word_list_scope_hover->show();
    _page.word_list_scope_hover->raise();
}
