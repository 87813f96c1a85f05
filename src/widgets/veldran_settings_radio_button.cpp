/*
 * Paints the whole control without calling the base class's paintEvent; QRadioButton still
 * supplies the checked, focus and enabled states that choose the colours. The geometry functions
 * work out each part's place from the current size whenever they are asked, so a resize leaves no
 * stored position to update.
 */
#include "widgets/veldran_settings_radio_button.h"

#include "base/veldran_brand.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

VeldranSettingsRadioButton::VeldranSettingsRadioButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent), _field_colour(QStringLiteral("#FFFFFF")), _border_colour(QStringLiteral("#AEB3BA")),
      _accent_colour(QString::fromLatin1(VELDRAN_ACCENT_COLOR)), _text_colour(QStringLiteral("#202124")),
      _muted_colour(QStringLiteral("#8A8F98")), _paint_font(QApplication::font())
{
    // A fixed pixel font keeps the label's metrics whatever the style sheets set.
    _paint_font.setPixelSize(13);
    _paint_font.setWeight(QFont::Normal);
    setAttribute(Qt::WA_Hover, true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The indicator takes no room here, so the style sets aside no second circle beside the
    // painted one.
    setStyleSheet(QStringLiteral("QRadioButton, QRadioButton:hover, QRadioButton:pressed, QRadioButton:focus {"
                                 " background: transparent; border: none; outline: none; padding: 0px; margin: 0px; }"
                                 "QRadioButton::indicator { width: 0px; height: 0px; }"));
}

void VeldranSettingsRadioButton::set_indicator_colours(const QColor &field, const QColor &border, const QColor &accent,
                                                       const QColor &text, const QColor &muted)
{
    _field_colour = field;
    _border_colour = border;
    _accent_colour = accent;
    _text_colour = text;
    _muted_colour = muted;
    update();
}

// Only the vertical place depends on the size: at a height of 24 the ring spans y 5 to 19, and an
// odd height gives a half pixel.
QRectF VeldranSettingsRadioButton::ring_rect() const { return QRectF(1.0, (height() - 14) / 2.0, 14.0, 14.0); }

// The ring ends at x 15, so text starting at 22 keeps clear of it; a button narrower than 22 px
// gets a width of 0, not a negative one.
QRect VeldranSettingsRadioButton::label_rect() const { return QRect(22, 0, std::max(0, width() - 22), height()); }

QRectF VeldranSettingsRadioButton::focus_ring_rect() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); }

// An unset keyboardFocus property reads as false, so focus alone draws nothing.
bool VeldranSettingsRadioButton::shows_focus_ring() const { return hasFocus() && property("keyboardFocus").toBool(); }

void VeldranSettingsRadioButton::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const bool enabled = isEnabled();
    const QRectF ring = ring_rect();
    // A ring a pixel and a half wide: a thinner one falls between the pixels for most of its
    // way round and shows at half its contrast.
    painter.setPen(QPen(enabled && isChecked() ? _accent_colour : _border_colour, 1.5));
    painter.setBrush(_field_colour);
    painter.drawEllipse(ring);
    // A disabled checked button keeps its dot, muted, inside a border-coloured ring, so the choice
    // stays visible.
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(enabled ? _accent_colour : _muted_colour);
        painter.drawEllipse(ring.center(), 3.5, 3.5);
    }
    painter.setFont(_paint_font);
    painter.setPen(enabled ? _text_colour : _muted_colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(label_rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (shows_focus_ring()) {
        painter.setPen(QPen(_accent_colour, 1.0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(focus_ring_rect(), 4.0, 4.0);
    }
}
