/*
 * Draws a square button that squeezes from an icon card to a label card and back. Pointer, focus
 * and click handlers only choose a target; the animation then writes the flipProgress property,
 * whose setter stores the value and schedules the repaint that reads it. The pictures on both
 * faces are prepared beforehand: set_appearance rebuilds them from the source icon, the label and
 * the colours, and showEvent renders the label again. Painting is left to pick a face, scale it
 * and draw.
 */
#include "widgets/flip_action_button.h"

#include "base/code_point_text.h"
#include "base/python_number.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "base/veldran_brand.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Below this the icon face turns, from it on the label face.
constexpr qreal FACE_CHANGE = 0.5;
// The narrowest a face gets while it turns: about 2.3 px of the 66 px card stay in sight.
constexpr qreal MINIMUM_SCALE = 0.035;
constexpr qreal CARD_RADIUS = 5.0;
constexpr int LABEL_PIXEL_SIZE = 11;
constexpr qreal LABEL_LINE_STEP = 11.0;
constexpr qreal LABEL_LEFT = 5.0;
constexpr qreal LABEL_BOTTOM_GAP = 7.0;
// A 42 px square centred in the 68 px tile: 13 + 42 + 13.
const QRectF ICON_RECT(13.0, 13.0, 42.0, 42.0);
// A pressed label face is its accent darkened by this factor (the value divided by 1.25).
constexpr int PRESSED_DARKER_FACTOR = 125;

// A side in device pixels: 68 at a scale of 1.25 gives 85.
int rounded_side(qreal logical, qreal scale) { return static_cast<int>(veldran::py::round_half_even(logical * scale)); }

}  // namespace

const QStringList FlipActionButton::LABEL_FONT_FAMILIES = {
    QStringLiteral("Arial Narrow"),          QStringLiteral("Aptos Narrow"),
    QStringLiteral("Avenir Next Condensed"), QStringLiteral("Liberation Sans Narrow"),
    QStringLiteral("DejaVu Sans Condensed"),
};

FlipActionButton::FlipActionButton(const QString &icon_path, const QString &label, QWidget *parent)
    : QPushButton(parent), accent_(QString::fromLatin1(VELDRAN_ACCENT_COLOR)), on_accent_(QStringLiteral("#FFFFFF")),
      label_(label), label_font_(make_label_font())
{
    // An unreadable file leaves a null picture: the icon face then shows its card alone.
    const QImage picture(icon_path);
    if (!picture.isNull()) {
        source_icon_ = picture.convertToFormat(QImage::Format_ARGB32);
    }
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(TILE_SIZE, TILE_SIZE);
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));

    // The animation looks the property up by this string, so it has to match the Q_PROPERTY name
    // in the header. As a child of the button it is deleted with it.
    animation_ = new QPropertyAnimation(this, "flipProgress", this);
    animation_->setDuration(FLIP_DURATION_MS);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);

    // Connected first, so the tile has dropped its focus and started back before the
    // action's own handler runs.
    connect(this, &QPushButton::clicked, this, &FlipActionButton::return_to_icon);
    // The size is fixed already, so the first texture has the tile's final size.
    set_appearance(QStringLiteral("dark"), accent_, on_accent_);
}

void FlipActionButton::set_flip_progress(qreal value)
{
    // std::clamp would let a NaN through, since both of its comparisons are false, so NaN is
    // turned into the icon face first.
    flip_progress_ = std::isnan(value) ? 0.0 : std::clamp<qreal>(value, 0.0, 1.0);
    update();
}

void FlipActionButton::animate_to(qreal target)
{
    animation_->stop();
    // Starting from the stored progress keeps a reversal smooth: a pointer that leaves at 0.4 runs
    // the tile from 0.4 to 0.0 with no jump to the full label.
    animation_->setStartValue(flip_progress_);
    animation_->setEndValue(target);
    animation_->start();
}

void FlipActionButton::return_to_icon()
{
    // Losing focus runs focusOutEvent, which leaves the flip alone while the pointer is still over
    // the tile, as after a mouse click. The explicit run below turns the tile back in that case
    // too.
    clearFocus();
    animate_to(0.0);
}

void FlipActionButton::set_appearance(const QString &mode, const QColor &accent, const QColor &on_accent)
{
    // paintEvent tests for "dark" and neutral_tone for "light"; storing nothing but these two
    // words keeps the two tests in agreement.
    appearance_mode_ = mode == QLatin1String("light") ? QStringLiteral("light") : QStringLiteral("dark");
    accent_ = accent;
    on_accent_ = on_accent;
    // Recoloured from the untouched source each time, because the red values that separate the two
    // tones are gone from display_icon_ once it has been coloured.
    display_icon_ = recolour_duotone_icon(source_icon_, accent_, neutral_tone(appearance_mode_));
    // Comes after on_accent_ is stored, since the renderer takes its pen colour from that member.
    label_image_ = render_label_image();
    update();
}

QColor FlipActionButton::neutral_tone(const QString &mode)
{
    return QColor(mode == QLatin1String("light") ? QStringLiteral("#66727D") : QStringLiteral("#687C8E"));
}

QFont FlipActionButton::make_label_font()
{
    // Filled by the first call and not during static initialisation, because QFontDatabase needs
    // the application object to exist.
    static std::optional<QFont> shared_label_font;
    if (!shared_label_font) {
        const QStringList listed = QFontDatabase().families();
        const QSet<QString> families(listed.cbegin(), listed.cend());
        QString family = QStringLiteral("Arial");
        for (const QString &candidate : LABEL_FONT_FAMILIES) {
            if (families.contains(candidate)) {
                family = candidate;
                break;
            }
        }
        QFont font(family);
        font.setPixelSize(LABEL_PIXEL_SIZE);
        font.setWeight(QFont::Bold);
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality));
        font.setHintingPreference(QFont::PreferVerticalHinting);
        shared_label_font = font;
    }
    return *shared_label_font;
}

QImage FlipActionButton::recolour_duotone_icon(const QImage &source, const QColor &accent, const QColor &neutral)
{
    if (source.isNull()) {
        return QImage();
    }
    // This format is not premultiplied, so the red tested below is the artwork's own.
    // Premultiplied, a red of 120 at alpha 128 would read as about 60 and an edge pixel of the
    // accent would turn neutral.
    const QImage pixels = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(pixels.size(), QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels and the loop skips the transparent ones, so this fill
    // decides what those hold.
    result.fill(Qt::transparent);
    const QRgb accent_rgb = accent.rgb();
    const QRgb neutral_rgb = neutral.rgb();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            if (alpha == 0) {
                continue;
            }
            const QRgb target = qRed(in[x]) > 80 ? accent_rgb : neutral_rgb;
            out[x] = qRgba(qRed(target), qGreen(target), qBlue(target), alpha);
        }
    }
    return result;
}

QImage FlipActionButton::render_label_image() const
{
    const qreal scale = std::max<qreal>(1.0, devicePixelRatioF());
    QImage image(rounded_side(width(), scale), rounded_side(height(), scale), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that it works in logical pixels: at a scale of 2 the image
    // is 136 pixels wide while the coordinates below still run to 68.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(on_accent_);
    QFont font = label_font_;
    font.setPixelSize(LABEL_PIXEL_SIZE);
    painter.setFont(font);

    const QString capitals =
        veldran::qstring_from_code_points(veldran::unicode::upper(veldran::code_points_of(label_)));
    const QStringList lines = veldran::py::splitlines(capitals);
    // The block stands on the bottom: the last baseline sits 7 px plus the descent above
    // the tile's lower edge, earlier lines 11 px apart above it.
    const qreal baseline = height() - LABEL_BOTTOM_GAP - QFontMetricsF(font).descent();
    // With a descent of 3 the last baseline is 68 - 7 - 3 = 58, and three lines start at 58 - 22 =
    // 36. With no lines the loop does not run and the image stays transparent.
    const qreal first_baseline = baseline - LABEL_LINE_STEP * (lines.size() - 1);
    for (int index = 0; index < lines.size(); ++index) {
        painter.drawText(QPointF(LABEL_LEFT, first_baseline + LABEL_LINE_STEP * index), lines.at(index));
    }
    painter.end();
    return image;
}

qreal FlipActionButton::horizontal_scale(qreal progress)
{
    // The icon narrows over the first half and the label widens over the second: 0.25 gives 0.5,
    // 0.5 gives the minimum 0.035, 0.75 gives 0.5 and 1.0 the full width.
    if (shows_label_face(progress)) {
        return std::max(MINIMUM_SCALE, (progress - FACE_CHANGE) * 2.0);
    }
    return std::max(MINIMUM_SCALE, 1.0 - progress * 2.0);
}

// ---- Events ---------------------------------------------------------------------------------

void FlipActionButton::enterEvent(QEvent *event)
{
    animate_to(1.0);
    QPushButton::enterEvent(event);
}

void FlipActionButton::leaveEvent(QEvent *event)
{
    // Focus holds the label up after the pointer has gone. focusOutEvent has the mirror condition,
    // so whichever of the two ends last turns the tile back.
    if (!hasFocus()) {
        animate_to(0.0);
    }
    QPushButton::leaveEvent(event);
}

void FlipActionButton::focusInEvent(QFocusEvent *event)
{
    animate_to(1.0);
    QPushButton::focusInEvent(event);
}

void FlipActionButton::focusOutEvent(QFocusEvent *event)
{
    if (!underMouse()) {
        animate_to(0.0);
    }
    QPushButton::focusOutEvent(event);
}

void FlipActionButton::showEvent(QShowEvent *event)
{
    // The texture follows the pixel density of the screen the tile is shown on.
    label_image_ = render_label_image();
    QPushButton::showEvent(event);
}

void FlipActionButton::mousePressEvent(QMouseEvent *event)
{
    pressed_ = true;
    update();
    QPushButton::mousePressEvent(event);
}

void FlipActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the base class handles the release, as that is where clicked is emitted:
    // handlers of the click already read pressed_state() as false.
    pressed_ = false;
    update();
    QPushButton::mouseReleaseEvent(event);
}

void FlipActionButton::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    const qreal progress = flip_progress_;
    const qreal w = width();
    const qreal h = height();
    // Inset by 1 px because a 1 px pen reaches half a pixel outside its path; the outline then
    // stays within the widget.
    const QRectF card(1.0, 1.0, w - 2.0, h - 2.0);

    painter.save();
    // A squeeze about the vertical centre line: corners, outline and images with it.
    painter.translate(w / 2.0, h / 2.0);
    // The three transforms act on a point last to first: centre to the origin, squeeze, then back.
    // At progress 0.25 the scale is 0.5, so x = 34 stays put and x = 1 moves to 17.5.
    painter.scale(horizontal_scale(progress), 1.0);
    painter.translate(-w / 2.0, -h / 2.0);
    if (shows_label_face(progress)) {
        // Only this face shows a press; the icon face is painted the same either way.
        const QColor fill = pressed_ ? accent_.darker(PRESSED_DARKER_FACTOR) : accent_;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(card, CARD_RADIUS, CARD_RADIUS);
        if (!label_image_.isNull()) {
            painter.drawImage(QRectF(0.0, 0.0, w, h), label_image_);
        }
    } else {
        const bool dark = appearance_mode_ == QLatin1String("dark");
        const QColor fill(dark ? QStringLiteral("#18212B") : QStringLiteral("#E5E7EB"));
        const QColor border(dark ? QStringLiteral("#263442") : QStringLiteral("#CDD2D8"));
        painter.setPen(QPen(border, 1.0));
        painter.setBrush(fill);
        painter.drawRoundedRect(card, CARD_RADIUS, CARD_RADIUS);
        if (!display_icon_.isNull()) {
            // The picture is stretched to this square whatever its own size or proportions.
            painter.drawImage(ICON_RECT, display_icon_);
        }
    }
    painter.restore();
}
