/*
 * Paints a tinted, translucent panel in the window's outline with one line of text in its middle.
 * set_appearance works out the surface colour from the mode and the accent, and paintEvent fills
 * the outline from shell_path with it, choosing the text colour by the same mode. The overlay
 * hides itself when made, so it has to be shown explicitly.
 */
#include "widgets/project_drop_overlay.h"

#include "base/python_number.h"
#include "base/veldran_brand.h"
#include "widgets/window_silhouette.h"

#include <QPainter>

#include <algorithm>

namespace {

QColor valid_accent(const QColor &accent)
{
    return accent.isValid() ? accent : QColor(QString::fromLatin1(VELDRAN_ACCENT_COLOR));
}

// With a ratio from 0 to 1 the result stays between the two channels. A base of 18 and a tint of
// 100 at 0.2 give 14.4 + 20 = 34.4, so 34.
int mixed_channel(int base, int tint, double ratio)
{
    return static_cast<int>(veldran::py::round_half_even(base * (1.0 - ratio) + tint * ratio));
}

}  // namespace

const QString ProjectDropOverlay::MESSAGE = QStringLiteral("Open VELDRAN Project");

// Until set_appearance runs, the surface is the dark base without a tint, (18, 24, 31) being
// "#12181F".
ProjectDropOverlay::ProjectDropOverlay(QWidget *parent)
    : QWidget(parent), accent_(QString::fromLatin1(VELDRAN_ACCENT_COLOR)),
      top_radius_(veldran::widgets::silhouette_top_radius(parent)),
      bottom_radius_(veldran::widgets::silhouette_bottom_radius()), surface_(18, 24, 31, 224)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ProjectDropOverlay::set_appearance(bool light, const QColor &accent)
{
    light_ = light;
    accent_ = valid_accent(accent);
    const QColor base(light_ ? QStringLiteral("#F2F2F7") : QStringLiteral("#12181F"));
    const QColor tint = accent_.darker(118);
    const double ratio = light_ ? 0.18 : 0.2;
    surface_ = QColor(mixed_channel(base.red(), tint.red(), ratio), mixed_channel(base.green(), tint.green(), ratio),
                      mixed_channel(base.blue(), tint.blue(), ratio), light_ ? 228 : 232);
    update();
}

QPainterPath ProjectDropOverlay::shell_path(const QRectF &bounds, double inset) const
{
    const QRectF shrunk = bounds.adjusted(inset, inset, -inset, -inset);
    const double half_width = shrunk.width() / 2.0;
    // The radius shrinks with the inset so that the inner curve runs parallel to the outer one: 12
    // with an inset of 2 gives 10, and with an inset of 14 gives 0. The cap at half the width
    // keeps two corners from overlapping.
    const double rt = std::max(0.0, std::min(top_radius_ - inset, half_width));
    const double rb = std::max(0.0, std::min(bottom_radius_ - inset, half_width));
    return veldran::widgets::window_silhouette(shrunk, rt, rb, this);
}

void ProjectDropOverlay::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface_);
    painter.drawPath(shell_path(QRectF(rect())));

    // The outline was filled with no pen, but text is drawn in the pen's colour, so one is set
    // here.
    painter.setPen(QColor(light_ ? QStringLiteral("#1C1C1E") : QStringLiteral("#F7F7F8")));
    QFont font = this->font();
    // A font set in pixels has no point size (-1): it also reads 15 points.
    font.setPointSizeF(std::max(font.pointSizeF(), 15.0));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextSingleLine, MESSAGE);
}
