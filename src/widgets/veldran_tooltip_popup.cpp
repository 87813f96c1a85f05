#include "widgets/veldran_tooltip_popup.h"

#include "shell/popup_placement.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

VeldranTooltipPopup::VeldranTooltipPopup(QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), owner_(parent),
      tooltip_background_(QStringLiteral("#FFFFFF")), tooltip_border_(QStringLiteral("#C8CCD4")),
      text_colour_(QStringLiteral("#202124"))
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setTextFormat(Qt::AutoText);
    setWordWrap(true);
    setMargin(0);
    hide();
}

void VeldranTooltipPopup::apply_appearance(bool light_mode)
{
    const QString text = light_mode ? QStringLiteral("#202124") : QStringLiteral("#F7F7F8");
    tooltip_background_ = QColor(light_mode ? QStringLiteral("#FFFFFF") : QStringLiteral("#26323D"));
    tooltip_border_ = QColor(light_mode ? QStringLiteral("#C8CCD4") : QStringLiteral("#151719"));
    text_colour_ = QColor(text);
    setStyleSheet(
        QStringLiteral("QLabel {background: transparent; color: %1;border: none;padding: 4px 6px;}").arg(text));
    update();
}

bool VeldranTooltipPopup::looks_like_rich_text(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral(R"(<\s*[A-Za-z][^>]*>)"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    return tag.match(text).hasMatch();
}

void VeldranTooltipPopup::show_text(const QString &text, const QPoint &global_position, bool light_mode,
                                    TextFormat format)
{
    apply_appearance(light_mode);
    const bool rich = format == TextFormat::automatic && looks_like_rich_text(text);
    // The label shows the text in the format it was measured in.
    setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    setText(text);

    measured_ = std::make_unique<QTextDocument>();
    QTextDocument &document = *measured_;
    document.setUndoRedoEnabled(false);
    measured_text_ = text;
    document.setDefaultFont(font());
    if (rich) {
        document.setHtml(text);
    } else {
        document.setPlainText(text);
    }
    document.adjustSize();
    const int content_width =
        std::clamp(static_cast<int>(std::ceil(document.idealWidth())), MINIMUM_CONTENT_WIDTH, MAXIMUM_CONTENT_WIDTH);
    // The height is read at the content width, so it counts the wrapped lines.
    document.setTextWidth(content_width);
    const int height =
        std::clamp(static_cast<int>(std::ceil(document.size().height())) + 10, MINIMUM_HEIGHT, MAXIMUM_HEIGHT);
    setFixedSize(content_width + 14, height);

    const QRect screen = veldran::shell::available_screen_geometry(global_position);
    const QPoint candidate = global_position + POINTER_OFFSET;
    int x = candidate.x();
    int y = candidate.y();
    if (screen.isValid()) {
        // Pushed left or up until it fits; it may then cover the pointer.
        x = std::min(std::max(x, screen.left()), screen.right() - width());
        y = std::min(std::max(y, screen.top()), screen.bottom() - this->height());
    }
    move(x, y);
    show();
    raise();
}

void VeldranTooltipPopup::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(tooltip_border_, 1.0));
    painter.setBrush(tooltip_background_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.0, 6.0);
    // A text set on the label by other means than show_text was not measured.
    if (!measured_ || text().isEmpty() || measured_text_ != text()) {
        painter.end();
        QLabel::paintEvent(event);
        return;
    }
    // The label's own layout breaks lines only between words, and a word wider than the
    // card would run out of it; the measured layout is the one the card was sized for.
    // Its first line sits where the label's would, 6 px in and 4 down.
    const qreal inset = measured_->documentMargin();
    painter.translate(6.0 - inset, 4.0 - inset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, text_colour_);
    context.clip = QRectF(QPointF(inset - 6.0, inset - 4.0), QSizeF(size()));
    measured_->documentLayout()->draw(&painter, context);
    painter.end();
}
