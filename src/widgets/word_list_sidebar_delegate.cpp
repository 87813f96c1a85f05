/*
 * Draws a sidebar row in two passes: the style paints the item without its text, then the
 * frequency and the word are drawn over it. The number comes first because its width decides how
 * much room the word has before it is elided. frequency_text turns a variant into grouped digits
 * through the two local helpers, and an empty result means that the row shows no number and the
 * word gets the full width.
 */
#include "widgets/word_list_sidebar_delegate.h"

#include "base/item_roles_and_limits.h"
#include "base/python_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

// Decimal digits without a sign, grouped by threes from the right.
QString grouped_digits(QString digits, bool negative)
{
    // Leading zeros go before grouping: "007" becomes "7" and "000" a single "0", which then takes
    // no minus sign.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) {
        digits.remove(0, 1);
    }
    // Working from the right leaves the positions further left unchanged: "1234567" gets a comma
    // at 4, then at 1, and becomes "1,234,567".
    for (int at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    if (negative && digits != QLatin1String("0")) {
        digits.prepend(QLatin1Char('-'));
    }
    return digits;
}

// A whole number written as text, as int() reads one: surrounding white space, one sign,
// decimal digits of any script with single underscores between them. Empty when the
// text is no whole number.
QString grouped_from_text(const QString &text)
{
    const QString trimmed = veldran::py::strip(text);
    int at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == QLatin1Char('+') || trimmed[at] == QLatin1Char('-'))) {
        negative = trimmed[at] == QLatin1Char('-');
        ++at;
    }
    QString digits;
    bool after_digit = false;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed[at];
        // An underscore passes only after a digit and before a further character, which the next
        // turn must find to be a digit. "1_000" is read as 1000; "1__0" and "1_" reach the
        // category test below and fail.
        if (c == QLatin1Char('_') && after_digit && at + 1 < trimmed.size() && trimmed[at + 1] != QLatin1Char('_')) {
            after_digit = false;
            continue;
        }
        uint code = c.unicode();
        if (c.isHighSurrogate() && at + 1 < trimmed.size()) {
            code = QChar::surrogateToUcs4(c, trimmed[at + 1]);
        }
        // A decimal point or a comma fails here, so the text "3.7" gives no number, while the
        // double 3.7 gives "3".
        if (QChar::category(code) != QChar::Number_DecimalDigit) {
            return QString();
        }
        digits.append(QChar(u'0' + QChar::digitValue(code)));
        // A digit beyond 0xFFFF takes two UTF-16 units, so its second one is stepped over.
        if (code > 0xFFFF) {
            ++at;
        }
        after_digit = true;
    }
    if (digits.isEmpty() || !after_digit) {
        return QString();
    }
    return grouped_digits(digits, negative);
}

}  // namespace

WordListSidebarDelegate::WordListSidebarDelegate(QObject *parent)
    : QStyledItemDelegate(parent), ink_(QStringLiteral("#25313D")), muted_(QStringLiteral("#687688")),
      selected_ink_(QStringLiteral("#173D45"))
{
}

void WordListSidebarDelegate::set_colours(const QColor &ink, const QColor &muted, const QColor &selected_ink)
{
    ink_ = ink;
    muted_ = muted;
    selected_ink_ = selected_ink;
    if (auto *view = qobject_cast<QAbstractItemView *>(parent())) {
        view->viewport()->update();
    }
}

QString WordListSidebarDelegate::frequency_text(const QVariant &frequency)
{
    switch (frequency.userType()) {
    case QMetaType::Bool:
        return frequency.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar: {
        const qlonglong value = frequency.toLongLong();
        // The magnitude as unsigned, so the smallest 64-bit value keeps its digits.
        const qulonglong magnitude = value < 0 ? 0 - static_cast<qulonglong>(value) : static_cast<qulonglong>(value);
        return grouped_digits(QString::number(magnitude), value < 0);
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return grouped_digits(QString::number(frequency.toULongLong()), false);
    case QMetaType::Double:
    case QMetaType::Float: {
        // -1234.9 becomes -1234 and shows as "-1,234"; -0.4 becomes "0" without a sign. Infinity
        // and NaN give an empty text.
        const double value = std::trunc(frequency.toDouble());
        if (!std::isfinite(value)) {
            return QString();
        }
        // %.0f writes every digit of a whole double exactly, beyond the 64-bit range too.
        char digits[400];
        // The largest finite double has 309 digits, which the 400 characters hold. The sign is
        // dropped here, as grouped_digits adds it.
        std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
        return grouped_digits(QString::fromLatin1(digits), value < 0);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return grouped_from_text(frequency.toString());
    default:
        return QString();
    }
}

void WordListSidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem calm_option(option);
    calm_option.state &= ~QStyle::State_HasFocus;
    initStyleOption(&calm_option, index);
    const QString word = calm_option.text;
    const QVariant frequency = index.data(WORD_LIST_FREQUENCY_ROLE);
    // Cleared before the style draws, or the word would be painted twice.
    calm_option.text.clear();
    QStyle *style = calm_option.widget ? calm_option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &calm_option, painter, calm_option.widget);

    painter->save();
    QFont font = option.font;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected) {
        font.setWeight(QFont::DemiBold);
    }
    painter->setFont(font);
    // Measured after the weight is set, since demi-bold changes the widths.
    const QFontMetrics metrics(font);
    const QRect content = option.rect.adjusted(8, 0, -8, 0);

    const QString frequency_label = frequency.isValid() ? frequency_text(frequency) : QString();
    QRect word_rect = content;
    if (!frequency_label.isEmpty()) {
        const int frequency_width = metrics.horizontalAdvance(frequency_label);
        // QRect::right() is left plus width minus 1, hence the + 1. In a row 200 wide from 0, a
        // number 40 wide spans 152 to 191 and the word's room ends at 141, which leaves 10 pixels
        // between them.
        const QRect frequency_rect(content.right() - frequency_width + 1, content.top(), frequency_width,
                                   content.height());
        word_rect.setRight(frequency_rect.left() - 11);
        painter->setPen(selected ? selected_ink_ : muted_);
        painter->drawText(frequency_rect, Qt::AlignRight | Qt::AlignVCenter, frequency_label);
    }
    painter->setPen(selected ? selected_ink_ : ink_);
    // A row too narrow for its number leaves the word a negative width, raised to 0 here.
    const QString elided = metrics.elidedText(word, Qt::ElideRight, std::max(0, word_rect.width()));
    painter->drawText(word_rect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    painter->restore();
}
