#include "widgets/single_layout_text_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar ELLIPSIS(0x2026);
// Text that holds this separator carries length variants, which the style's eliding treats
// apart from plain text.
constexpr QChar LENGTH_VARIANT_SEPARATOR(0x9c);

bool is_style(const QStyle *style, const char *class_name)
{
    return style != nullptr && qstrcmp(style->metaObject()->className(), class_name) == 0;
}

// Only the style whose item text drawing was checked pixel for pixel against this
// delegate's qualifies: the application's Fusion style, directly or under the style-sheet
// style a widget gets from its sheets (which then draws through the application style,
// unless the widget was given a style of its own).
bool style_is_reproduced(const QWidget *widget)
{
    const QStyle *style = widget->style();
    if (is_style(style, "QFusionStyle")) {
        return true;
    }
    return is_style(style, "QStyleSheetStyle") && !widget->testAttribute(Qt::WA_SetStyle) &&
           is_style(QApplication::style(), "QFusionStyle");
}

// Stacks the lines of `layout` at `width` from y 0. With a positive `max_height` it stops
// after the last line whose successor, assumed as tall, would not fit; when text remains
// `*last_visible` names that line (the remainder then sits unlaid in one more line).
void stack_lines(QTextLayout &layout, int width, int max_height, int *last_visible)
{
    *last_visible = -1;
    qreal height = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (max_height > 0 && height + line.height() > max_height) {
            *last_visible = layout.createLine().isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
}

QTextOption text_option_of(const QStyleOptionViewItem &option, bool anywhere)
{
    QTextOption text_option;
    const QTextOption::WrapMode wrapped = anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap;
    text_option.setWrapMode(option.features.testFlag(QStyleOptionViewItem::WrapText) ? wrapped
                                                                                     : QTextOption::ManualWrap);
    text_option.setTextDirection(option.direction);
    text_option.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    return text_option;
}

// Draws the option's text inside `rect` as the style places it: the block aligned
// vertically by the display alignment, lines above the rectangle dropped, a line wider
// than the rectangle elided, the last visible line ending in an ellipsis when less than
// half of the next one would show, nothing below the rectangle. The first layout is drawn
// as it is unless one of those changes the text.
void draw_text(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, bool anywhere)
{
    const QTextOption text_option = text_option_of(option, anywhere);
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(text_option);
    // A vertically centred block that overflows shows its start rather than its middle.
    const bool centred = option.displayAlignment.testFlag(Qt::AlignVCenter);
    int last_visible = -1;
    stack_lines(layout, rect.width(), centred ? rect.height() : -1, &last_visible);
    const int block_top = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                              layout.boundingRect().size().toSize(), rect)
                              .top();
    QPointF origin(rect.x(), block_top);

    QString shown;
    bool text_changed = false;
    qreal height = 0;
    const int count = layout.lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        height += line.height();
        if (height + block_top <= rect.top()) {
            origin.ry() += line.height();
            text_changed = true;
            continue;
        }
        const bool too_wide = line.naturalTextWidth() > rect.width();
        bool last_shown = i == last_visible;
        if (!too_wide && i + 1 < count) {
            // Whole pixels, as the style counts them.
            const int half_of_next = static_cast<int>(height + layout.lineAt(i + 1).height() / 2);
            last_shown = last_shown || half_of_next + block_top > rect.top() + rect.height();
        }
        QString piece = option.text.mid(line.textStart(), line.textLength());
        if (too_wide || last_shown) {
            text_changed = true;
            if (last_shown) {
                if (piece.endsWith(QChar::LineSeparator)) {
                    piece.chop(1);
                }
                piece += ELLIPSIS;
            }
            shown += QFontMetrics(option.font).elidedText(piece, option.textElideMode, rect.width());
            // An elided line may still end in its separator; never two.
            if (i + 1 < count && !shown.endsWith(QChar::LineSeparator)) {
                shown += QChar::LineSeparator;
            }
        } else {
            shown += piece;
        }
        if (last_shown || height + block_top >= rect.bottom()) {
            text_changed = text_changed || i + 1 < count;
            break;
        }
    }

    if (!text_changed) {
        layout.draw(painter, origin);
        return;
    }
    QTextLayout elided(shown, option.font);
    elided.setTextOption(text_option);
    int unused = -1;
    stack_lines(elided, rect.width(), -1, &unused);
    elided.draw(painter, origin);
}

}  // namespace

bool SingleLayoutTextDelegate::draws_text_itself(const QStyleOptionViewItem &option)
{
    // The focus frame is drawn over the text, so the focused cell keeps the style's order.
    constexpr QStyle::State handed_to_style = QStyle::State_HasFocus | QStyle::State_Editing;
    return option.widget != nullptr && option.features.testFlag(QStyleOptionViewItem::HasDisplay) &&
           !option.features.testFlag(QStyleOptionViewItem::HasDecoration) &&
           !option.features.testFlag(QStyleOptionViewItem::HasCheckIndicator) && !option.text.isEmpty() &&
           !option.text.contains(LENGTH_VARIANT_SEPARATOR) && option.showDecorationSelected &&
           (option.state & handed_to_style) == 0 && option.decorationPosition == QStyleOptionViewItem::Left &&
           style_is_reproduced(option.widget);
}

void SingleLayoutTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (!draws_text_itself(cell)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = cell.widget;
    QStyle *style = widget->style();

    // An empty text still counts as display for the layout, so the text rectangle comes
    // out as the style's without shaping anything.
    QStyleOptionViewItem blank(cell);
    blank.text.clear();
    const QRect display = style->subElementRect(QStyle::SE_ItemViewItemText, &blank, widget);
    blank.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &blank, painter, widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QPalette::ColorGroup group = cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !cell.state.testFlag(QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(group, cell.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                          : QPalette::Text));
    draw_text(painter, cell, display.adjusted(margin, 0, -margin, 0), wraps_anywhere_);
    painter->restore();
}

QSize SingleLayoutTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (!wraps_anywhere_ || !draws_text_itself(cell) || !cell.features.testFlag(QStyleOptionViewItem::WrapText) ||
        !cell.rect.isValid()) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // The style's hint for one line of the text, grown by the further lines it takes
    // where it breaks, laid out as the paint lays it out.
    QStyleOptionViewItem one_line(cell);
    one_line.features &= ~QStyleOptionViewItem::WrapText;
    one_line.text = QStringLiteral("X");
    QSize hint = cell.widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &one_line, QSize(), cell.widget);
    QStyleOptionViewItem blank(cell);
    blank.text.clear();
    const int margin = cell.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect display = cell.widget->style()
                              ->subElementRect(QStyle::SE_ItemViewItemText, &blank, cell.widget)
                              .adjusted(margin, 0, -margin, 0);
    QTextLayout layout(cell.text, cell.font);
    layout.setTextOption(text_option_of(cell, true));
    int unused = -1;
    stack_lines(layout, std::max(1, display.width()), -1, &unused);
    const int lines_height = static_cast<int>(std::ceil(layout.boundingRect().height()));
    hint.setHeight(hint.height() - QFontMetrics(cell.font).height() + lines_height);
    hint.setWidth(cell.rect.width());
    return hint;
}
