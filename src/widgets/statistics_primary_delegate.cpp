/*
 * Paints a table's text cells with an accent bar on selected ones, and shows a tooltip where the
 * text is wider than its cell. Painting is handed to the base class, and the bar goes over the
 * result. A tooltip request turns the cell's value into text, measures it, and then goes to the
 * application's own popup if the view's owner has one, or else to the platform tooltip. When the
 * text fits, both are hidden.
 */
#include "widgets/statistics_primary_delegate.h"

#include "base/python_number.h"
#include "shell/shell_owner.h"
#include "widgets/veldran_tooltip_filter.h"
#include "widgets/veldran_tooltip_popup.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

StatisticsPrimaryDelegate::StatisticsPrimaryDelegate(QObject *parent)
    : SingleLayoutTextDelegate(parent), accent_(QStringLiteral("#00B6AD"))
{
    // Names run long: a file name without a break in it still wraps whole.
    set_wraps_anywhere(true);
}

void StatisticsPrimaryDelegate::set_colour(const QColor &colour)
{
    accent_ = colour;
    // The repaint needs the view as the delegate's parent; with any other parent the colour is
    // stored and shows at the next paint.
    if (auto *view = qobject_cast<QAbstractItemView *>(parent())) {
        view->viewport()->update();
    }
}

void StatisticsPrimaryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem calm_option(option);
    // Cleared on a copy, so that no focus frame is drawn while the selected state still reaches
    // the base class.
    calm_option.state &= ~QStyle::State_HasFocus;
    SingleLayoutTextDelegate::paint(painter, calm_option, index);
    if (option.state.testFlag(QStyle::State_Selected)) {
        painter->save();
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), BAR_WIDTH, option.rect.height()), accent_);
        painter->restore();
    }
}

// Missing values, false and zero give an empty text, whose width of 0 never exceeds the cell's, so
// they bring up no tooltip. Whole numbers are written without grouping: 1500 gives "1500".
QString StatisticsPrimaryDelegate::tooltip_text(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        return number == 0.0 ? QString() : QString::fromStdString(veldran::py::repr(number));
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return value.toLongLong() == 0 ? QString() : QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned types are read apart from the signed ones, so values above the signed 64-bit
        // maximum keep their digits.
        return value.toULongLong() == 0 ? QString() : QString::number(value.toULongLong());
    default:
        return value.toString();
    }
}

bool StatisticsPrimaryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = tooltip_text(index.data(Qt::DisplayRole));
    // Without the lower limit, a cell narrower than the inset would give a negative width, and
    // even an empty text would count as too wide.
    const int available = std::max(0, option.rect.width() - TEXT_INSET);
    ShellOwner *owner = shell_owner_of(view);
    VeldranTooltipFilter *filter = owner != nullptr ? owner->veldran_tooltip_filter() : nullptr;
    // The text is measured as a single line, whether or not the cell wraps it.
    if (option.fontMetrics.horizontalAdvance(text) > available) {
        if (filter != nullptr) {
            // A cell holds data, not markup: "<laughs>" shows as written.
            filter->popup()->show_text(text, event->globalPos(),
                                       owner->effective_appearance_mode() == QLatin1String("light"),
                                       VeldranTooltipPopup::TextFormat::plain);
            return true;
        }
        if (owner != nullptr) {
            owner->apply_tooltip_appearance();
        }
        // The platform tooltip reads anything that looks like markup as markup.
        const QString shown = Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
        QToolTip::showText(event->globalPos(), shown, view);
        return true;
    }
    // A tooltip may still be up from a neighbouring cell whose text was too wide, so both kinds
    // are taken down.
    if (filter != nullptr) {
        filter->popup()->hide();
    }
    QToolTip::hideText();
    // Ignoring the event and returning false reports the request as not handled here.
    event->ignore();
    return false;
}
