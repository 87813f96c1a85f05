// The about card's widgets, its mode colours and its own painted surface.

#include "widgets/veldran_about_prompt.h"

#include "appearance/colour_blending.h"

#include "base/veldran_version.h"
#include "shell/shell_owner.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int CARD_WIDTH = 380;
// One figure serves as the label's fixed size and as the box the icon is scaled into, so changing
// it keeps the mark uncropped.
constexpr int MARK_SIDE = 58;

QLabel *centred_label(const QString &text, const QString &object_name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

VeldranAboutPrompt::VeldranAboutPrompt(QWidget *parent) : VeldranPopupWindow(QStringLiteral("About VELDRAN"), parent)
{
    // The same value that the close button hands to finish_with, so both ways out carry one
    // result.
    escape_result_ = int(QMessageBox::Ok);
    setWindowModality(Qt::NonModal);
    setWindowFlags(windowFlags() | Qt::NoDropShadowWindowHint);
    // paintEvent draws a rounded card inside a rectangular window. Without translucency the four
    // corners outside the curve would show as filled patches.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFixedWidth(CARD_WIDTH);
    // Starting colours for a card painted before apply_appearance has run with an owner. That call
    // replaces them both.
    _about_background = QColor(QStringLiteral("#F2F2F7"));
    _about_border = QColor(QStringLiteral("#AEB3BA"));

    // Outside every layout: resizeEvent pins it over the title strip.
    close_button = new QToolButton(this);
    close_button->setObjectName(QStringLiteral("veldranAboutClose"));
    close_button->setAttribute(Qt::WA_StyledBackground, true);
    close_button->setFixedSize(14, 14);
    close_button->setFocusPolicy(Qt::NoFocus);
    close_button->setToolTip(QStringLiteral("Close"));
    connect(close_button, &QToolButton::clicked, this, [this] { finish_with(int(QMessageBox::Ok)); });

    mark_label = new QLabel(this);
    mark_label->setObjectName(QStringLiteral("veldranAboutMark"));
    mark_label->setAttribute(Qt::WA_StyledBackground, true);
    mark_label->setAlignment(Qt::AlignCenter);
    mark_label->setFixedSize(MARK_SIDE, MARK_SIDE);
    const QPixmap mark(QStringLiteral(":/icons/veldran_icon_64x64.png"));
    // If the icon resource cannot be loaded the label stays blank but keeps its fixed square, so
    // the rows below do not move up.
    if (!mark.isNull()) {
        mark_label->setPixmap(mark.scaled(MARK_SIDE, MARK_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    name_label = centred_label(QStringLiteral("VELDRAN"), QStringLiteral("veldranAboutName"), this);
    product_label = centred_label(QStringLiteral("Dududividur Software"), QStringLiteral("veldranAboutProduct"), this);
    version_label = centred_label(QStringLiteral("Version ") + QString::fromUtf8(VELDRAN_VERSION),
                                  QStringLiteral("veldranAboutDetail"), this);
    copyright_label = centred_label(QString::fromUtf8(VELDRAN_COPYRIGHT), QStringLiteral("veldranAboutDetail"), this);

    // The close button is left out of the drag handles because it needs its presses for clicking.
    for (QLabel *label : {mark_label, name_label, product_label, version_label, copyright_label}) {
        add_popup_drag_handle(label);
    }

    body_layout->setContentsMargins(28, 34, 28, 30);
    // With no spacing of its own, the layout's gaps are exactly the addSpacing figures: 18, 12, 4
    // and 20 pixels down the card.
    body_layout->setSpacing(0);
    body_layout->addWidget(mark_label, 0, Qt::AlignHCenter);
    body_layout->addSpacing(18);
    body_layout->addWidget(name_label);
    body_layout->addSpacing(12);
    body_layout->addWidget(product_label);
    body_layout->addSpacing(4);
    body_layout->addWidget(version_label);
    body_layout->addSpacing(20);
    body_layout->addWidget(copyright_label);
}

void VeldranAboutPrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    // Without an owner there is no mode to read, so the card keeps the colours it already has.
    if (owner == nullptr) {
        return;
    }
    const bool light = owner->effective_appearance_mode() == QLatin1String("light");
    const QString card = light ? QStringLiteral("#FFFFFF") : QStringLiteral("#20262D");
    const QString border = light ? QStringLiteral("#CCD2DA") : QStringLiteral("#46535F");
    const QString text = light ? QStringLiteral("#1C1C1E") : QStringLiteral("#F7F7F8");
    const QString muted = light ? QStringLiteral("#606A78") : QStringLiteral("#C4C8CE");
    _about_background = QColor(card);
    _about_border = QColor(border);

    // A style sheet also applies to child widgets, so this clears the backgrounds over the painted
    // card. The title and the labels then get their own sheets, which take precedence over it.
    setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    // The strip's 13-pixel corners follow the inside of the card's outline: a radius of 14 less
    // the 1-pixel border.
    title_label->setStyleSheet(QStringLiteral("background-color:%1; color:%2; border:none; "
                                              "border-bottom:1px solid %3; "
                                              "border-top-left-radius:13px; border-top-right-radius:13px; "
                                              "font-size:12px; font-weight:400;")
                                   .arg(card, text, border));
    mark_label->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    name_label->setStyleSheet(
        QStringLiteral("background:transparent; color:%1; border:none; font-size:19px; font-weight:400;").arg(text));
    const QString detail =
        QStringLiteral("background:transparent; color:%1; border:none; font-size:12px; font-weight:400;").arg(muted);
    for (QLabel *label : {product_label, version_label, copyright_label}) {
        label->setStyleSheet(detail);
    }
    // The red dot is the button: as deep a red as the white title strip needs to show it,
    // where the pale one stood at 2.9:1. A lighter red for the hover would be pulled back to
    // that same depth and not show, so the hover deepens it a little instead.
    const auto dot = [card](const char *red) {
        return veldran::appearance::legible_on(QColor(QString::fromLatin1(red)), {QColor(card)},
                                               veldran::appearance::LEGIBLE_GLYPH_CONTRAST);
    };
    const QColor rest = dot("#FF5F57");
    // A radius of 7 on the 14-pixel button makes a full circle. darker(112) divides the HSV value
    // by 1.12, so a value of 255 falls to about 228. The pressed colour starts from its own red
    // and goes through the same legibility step as the resting one.
    close_button->setStyleSheet(
        QStringLiteral("QToolButton { background-color:%1; border:none; border-radius:7px; }\n"
                       "QToolButton:hover { background-color:%2; }\n"
                       "QToolButton:pressed { background-color:%3; }\n"
                       "QToolButton[keyboardFocus=\"true\"]:focus { border:2px solid #FFFFFF; }")
            .arg(rest.name(), rest.darker(112).name(), dot("#D94B45").name()));
    // The card's fill and outline are drawn by paintEvent from the two stored colours, not from a
    // style sheet, so a repaint is requested here.
    update();
}

void VeldranAboutPrompt::showEvent(QShowEvent *event) { VeldranPopupWindow::showEvent(event); }

// The button belongs to no layout, so nothing else here gives it a position. It is raised as well,
// since it overlaps the title strip and would be hidden if it lay below it in the stacking order.
void VeldranAboutPrompt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    close_button->move(10, 7);
    close_button->raise();
}

void VeldranAboutPrompt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A 1-pixel pen is centred on its path, so the path is inset by half a pixel. At a width of
    // 380 it runs from 0.5 to 379.5, and the stroke covers the outermost pixel columns whole
    // instead of being clipped or blurred.
    const QRectF surface = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(_about_border, 1));
    painter.setBrush(_about_background);
    painter.drawRoundedRect(surface, 14, 14);
}
