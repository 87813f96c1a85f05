/*
 * Measures a text through the control's own style and grows a given size to hold it, each
 * dimension by itself. A keeper object, living as an event filter on the control, fixes the
 * control at that size when it is made and again at the events that can change the measure.
 * Containers are measured through their layout instead, after everything cached below them has
 * been dropped.
 */
#include "widgets/text_fitting_size.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace veldran::widgets {

namespace {

QString own_text(const QWidget &control)
{
    if (const auto *label = qobject_cast<const QLabel *>(&control)) {
        return label->text();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control)) {
        return button->text();
    }
    return QString();
}

bool wraps(const QWidget &control)
{
    const auto *label = qobject_cast<const QLabel *>(&control);
    return label != nullptr && label->wordWrap();
}

// What `text` needs in `control`; a wrapped label's width is the one it has.
QSize text_extent(const QWidget &control, const QString &text)
{
    const QFontMetrics metrics = control.fontMetrics();
    QStyle *style = control.style();
    // The style, a style sheet included, adds its padding and frame to the bare text.
    if (const auto *button = qobject_cast<const QToolButton *>(&control)) {
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.text = text;
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        option.subControls = QStyle::SC_ToolButton;
        return style->sizeFromContents(QStyle::CT_ToolButton, &option, metrics.size(Qt::TextShowMnemonic, text),
                                       button);
    }
    if (const auto *button = qobject_cast<const QPushButton *>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        return style->sizeFromContents(QStyle::CT_PushButton, &option, metrics.size(Qt::TextShowMnemonic, text),
                                       button);
    }
    const auto *label = qobject_cast<const QLabel *>(&control);
    const int margin = label != nullptr ? label->margin() : 0;
    const QRect contents = control.contentsRect().adjusted(margin, margin, -margin, -margin);
    // All that lies round the text: the widget's contents margins and the label's own margin on
    // both sides. A margin of 4 alone adds 8 to each dimension.
    const QSize frame = control.size() - contents.size();
    if (label != nullptr && label->wordWrap()) {
        // The height is only a bound too tall to matter; the width stays at least 1 even when the
        // margins use up the label.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, contents.width()), 1 << 20),
                                                   static_cast<int>(label->alignment()) | Qt::TextWordWrap, text);
        return QSize(control.width(), wrapped.height() + frame.height());
    }
    return metrics.size(Qt::TextShowMnemonic, text) + frame;
}

// Keeps the size first given, not the last one set, so a control can come back down: given 80
// wide, it is fixed at 100 while the text needs 100, and at 80 again once it needs 70.
class TextFittingKeeper : public QObject {
public:
    TextFittingKeeper(QWidget *control, const QSize &given, const QString &text)
        : QObject(control), _given(given), _text(text)
    {
        control->installEventFilter(this);
        fit(*control);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *control = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Resize:
            // Only a wrapped label's height depends on its width. Fixing that height resizes the
            // label once more, but at the same width the next fit finds the same height, so it
            // settles.
            if (!wraps(*control)) {
                break;
            }
            [[fallthrough]];
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
            fit(*control);
            break;
        default:
            break;
        }
        // The event is only observed; the control still handles it.
        return false;
    }

private:
    void fit(QWidget &control) const
    {
        // A hidden label has no width of its own yet to wrap its text at.
        if (wraps(control) && !control.isVisible()) {
            return;
        }
        const QSize size = text_fitting_size(control, _given, _text);
        if (size.width() >= 0) {
            control.setFixedWidth(size.width());
        }
        if (size.height() >= 0) {
            control.setFixedHeight(size.height());
        }
    }

    QSize _given;
    QString _text;
};

}  // namespace

QSize text_fitting_size(const QWidget &control, const QSize &given, const QString &text)
{
    // The control's own text is read afresh at each call, so a keeper made without a text measures
    // whatever the control holds by then.
    const QSize needed = text_extent(control, text.isEmpty() ? own_text(control) : text);
    // Given (100, -1) and a need of (120, 24), the result is (120, -1).
    return QSize(given.width() < 0 ? -1 : std::max(given.width(), needed.width()),
                 given.height() < 0 ? -1 : std::max(given.height(), needed.height()));
}

QSize layout_fitting_size(QWidget &container, const QSize &given)
{
    QLayout *layout = container.layout();
    if (layout == nullptr) {
        return given;
    }
    // A control that grew inside a page not shown leaves the layouts above it, and the
    // sizes they keep of the widgets they hold, unaware of it.
    for (QWidget *inner : container.findChildren<QWidget *>()) {
        // Widgets first, then the inner layouts, then the container's own: the minimum size asked
        // for below must not come from a cached value.
        inner->updateGeometry();
    }
    for (QLayout *inner : container.findChildren<QLayout *>()) {
        inner->invalidate();
    }
    layout->invalidate();
    return given.expandedTo(layout->totalMinimumSize());
}

void keep_text_fitting_size(QWidget *control, const QSize &given, const QString &text)
{
    // The control is the keeper's parent and deletes it, so no pointer is kept.
    new TextFittingKeeper(control, given, text);
}

}  // namespace veldran::widgets
