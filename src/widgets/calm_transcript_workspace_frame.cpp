/*
 * Paints a workspace background in layers: a rounded base, an inspector area and a toolbar band, a
 * gutter strip, divider lines and last the contour. The setters store colours, glass flags and
 * editor geometry and schedule a repaint; paintEvent reads them all. With glass on, the inspector
 * and the band are tiled with textures from a cache keyed by geometry, and each such paint ends by
 * dropping the textures it did not use. split_x gives the boundary that the inspector, the band
 * and the dividers share.
 */
#include "widgets/calm_transcript_workspace_frame.h"

#include "base/python_number.h"
#include "widgets/colour_token.h"
#include "widgets/header_glass_texture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// An unset variant and an empty string both count as absent; a variant holding a QColor does not,
// even if that colour is invalid.
bool absent(const QVariant &value)
{
    return !value.isValid() || (value.userType() == QMetaType::QString && value.toString().isEmpty());
}

// Gives the texture key whole numbers, so that tiny floating-point differences do not miss the
// cache: 1.25 becomes 1250.
long long thousandths(double value) { return static_cast<long long>(veldran::py::round_half_even(value * 1000.0)); }

// NaN, either infinity, zero and negatives give 0, and 49.9 gives 49. The cap keeps the cast
// within int, since converting a double outside that range is undefined.
int truncated_at_least_zero(double value)
{
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    return static_cast<int>(std::min(value, 1.0e9));
}

}  // namespace

CalmTranscriptWorkspaceFrame::CalmTranscriptWorkspaceFrame(double radius, double inspector_width, QWidget *parent)
    : QFrame(parent), radius_(radius), inspector_width_(static_cast<int>(inspector_width)),
      background_(QStringLiteral("#1D2329")), inspector_background_(QStringLiteral("#202A30")),
      toolbar_background_(QStringLiteral("#252C33")), gutter_background_(QStringLiteral("#232831")),
      border_(QStringLiteral("#35424D"))
{
}

QColor CalmTranscriptWorkspaceFrame::_colour(const QVariant &value)
{
    return veldran::widgets::frame_colour_token(value);
}

void CalmTranscriptWorkspaceFrame::set_colours(const QVariant &background, const QVariant &border,
                                               const QVariant &inspector_background, const QVariant &gutter_background,
                                               const QVariant &toolbar_background)
{
    // The fallback is the raw background value, not the parsed colour, so it goes through the same
    // _colour reading as a value given explicitly.
    auto or_background = [&background](const QVariant &value) { return absent(value) ? background : value; };
    background_ = _colour(background);
    border_ = _colour(border);
    inspector_background_ = _colour(or_background(inspector_background));
    gutter_background_ = _colour(or_background(gutter_background));
    toolbar_background_ = _colour(or_background(toolbar_background));
    update();
}

void CalmTranscriptWorkspaceFrame::set_glass(bool enabled, bool light)
{
    glass_enabled_ = enabled;
    glass_light_ = light;
    glass_textures_.clear();
    update();
}

void CalmTranscriptWorkspaceFrame::set_editor_geometry(double editor_top, double gutter_width)
{
    // Truncation comes before the comparison, so a gutter moving from 36.2 to 36.8 counts as
    // unchanged and schedules nothing.
    const int top = truncated_at_least_zero(editor_top);
    const int width = truncated_at_least_zero(gutter_width);
    // The editor reports its gutter after every full repaint of its text; repainting the
    // whole frame for an unchanged gutter would repaint the text a second time.
    if (top == editor_top_ && width == gutter_width_) {
        return;
    }
    editor_top_ = top;
    gutter_width_ = width;
    update();
}

QPixmap CalmTranscriptWorkspaceFrame::_shared_header_glass_texture(const QRectF &target,
                                                                   std::optional<int> alpha_override)
{
    // The search climbs the parents, so a shell that is found is an ancestor of this frame, as
    // mapTo requires.
    QWidget *shell = parentWidget();
    while (shell && shell->objectName() != QLatin1String("calmWorkspaceShell")) {
        shell = shell->parentWidget();
    }
    veldran::widgets::HeaderGlassGeometry geometry;
    geometry.target = target;
    geometry.light = glass_light_;
    // The offset places this frame within the glass of the shell: 20 pixels from the left of a
    // 1200-pixel shell gives offset 20 and span 1200. Without a shell of positive width the frame
    // spans its own glass, at least 1 wide.
    if (shell && shell->width() > 0) {
        geometry.offset = mapTo(shell, QPoint(0, 0)).x();
        geometry.span = shell->width();
    } else {
        geometry.offset = 0;
        geometry.span = std::max(1.0, static_cast<double>(width()));
    }
    geometry.dpr = std::max(1.0, devicePixelRatioF());
    const int pixel_width = std::max(1, static_cast<int>(std::ceil(target.width() * geometry.dpr)));
    // The height follows the pixel ratio alone, 8 rows at 1.0 and 12 at 1.5. The target's height
    // is not in the key either, so a frame that only grows taller reuses its texture.
    const int pixel_height = std::max(8, static_cast<int>(veldran::py::round_half_even(8.0 * geometry.dpr)));
    const TextureKey key{glass_light_,
                         pixel_width,
                         pixel_height,
                         thousandths(geometry.dpr),
                         static_cast<int>(geometry.offset),
                         static_cast<long long>(veldran::py::round_half_even(geometry.span)),
                         thousandths(target.left()),
                         alpha_override.value_or(-1)};
    // The set exists only while paintEvent runs. A texture requested outside a paint is cached but
    // not marked, so the next glass paint drops it unless it uses the same key.
    if (painted_keys_) {
        painted_keys_->insert(key);
    }
    const auto cached = glass_textures_.find(key);
    if (cached != glass_textures_.end() && !cached->second.isNull()) {
        return cached->second;
    }
    const QPixmap texture = QPixmap::fromImage(veldran::widgets::header_glass_image(geometry, alpha_override));
    glass_textures_[key] = texture;
    return texture;
}

QPixmap CalmTranscriptWorkspaceFrame::_inspector_header_glass_texture(const QRectF &target)
{
    return _shared_header_glass_texture(target);
}

double CalmTranscriptWorkspaceFrame::split_x() const
{
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A frame 1000 wide has bounds from 0.5 to 999.5, so an inspector of 260 begins at 740. One
    // wider than the frame begins at 0.5 and leaves the band no width.
    return std::max(bounds.left(), bounds.right() - inspector_width_ + 0.5);
}

void CalmTranscriptWorkspaceFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outer_path;
    outer_path.addRoundedRect(bounds, radius_, radius_);

    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawPath(outer_path);

    // This must come before the surfaces are painted, because the texture lookups record their
    // keys here for the pruning at the end.
    painted_keys_.emplace();
    const double split = split_x();
    auto paint_surface = [&](const QRectF &area, const QColor &flat, bool inspector) {
        if (area.isEmpty()) {
            return;
        }
        painter.save();
        painter.setClipPath(outer_path);
        if (glass_enabled_) {
            // Source mode replaces the base colour already painted here, alpha included, instead
            // of blending the texture over it. The restore below brings back normal blending and
            // lifts the clip.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            const QPixmap texture =
                inspector ? _inspector_header_glass_texture(area) : _shared_header_glass_texture(area);
            painter.drawTiledPixmap(area, texture);
        } else {
            painter.fillRect(area, flat);
        }
        painter.restore();
    };
    paint_surface(QRectF(split, bounds.top(), bounds.right() - split + 1, bounds.height()), inspector_background_,
                  true);
    // An editor top of 49 makes the band 48.5 high; an editor top of 0 gives an empty area, which
    // paint_surface skips.
    paint_surface(QRectF(bounds.left(), bounds.top(), split - bounds.left(), std::max(0.0, editor_top_ - bounds.top())),
                  toolbar_background_, false);

    painter.save();
    painter.setClipPath(outer_path);
    // With the default gutter of 36 the edge falls at 0.5 + 1 + 36 = 37.5. The strip is flat even
    // when glass is on.
    const double gutter_right = bounds.left() + 1 + gutter_width_;
    painter.fillRect(
        QRectF(bounds.left(), editor_top_, gutter_right - bounds.left(), bounds.bottom() - editor_top_ + 1),
        gutter_background_);
    painter.setPen(QPen(border_, 0.75));
    painter.drawLine(QPointF(gutter_right, editor_top_), QPointF(gutter_right, bounds.bottom()));
    painter.restore();

    QPen divider_pen(border_, 0.65);
    divider_pen.setCosmetic(true);
    painter.setPen(divider_pen);
    painter.drawLine(QPointF(bounds.left(), editor_top_), QPointF(split, editor_top_));
    painter.drawLine(QPointF(split, bounds.top()), QPointF(split, bounds.bottom()));

    // The brush is still the base fill set at the start, so without this the contour's drawPath
    // would cover everything painted so far.
    painter.setBrush(Qt::NoBrush);
    QPen outer_pen(border_, 1.0);
    // A cosmetic pen keeps its width whatever the painter's transformation. The default background
    // #1D2329 has lightness 35, so its contour is not cosmetic.
    outer_pen.setCosmetic(background_.lightness() >= 128);
    painter.setPen(outer_pen);
    painter.drawPath(outer_path);

    if (glass_enabled_) {
        for (auto texture = glass_textures_.begin(); texture != glass_textures_.end();) {
            // The iterator moves on through std::next or through the result of erase, because
            // erasing invalidates the iterator to the removed entry.
            texture = painted_keys_->count(texture->first) ? std::next(texture) : glass_textures_.erase(texture);
        }
    }
    painted_keys_.reset();
}
