#include "widgets/calm_context_popover.h"

#include "base/python_text.h"

#include <QPainter>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>

namespace {

bool is_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A run of digits, with single underscores between digits as Python's literals allow.
bool read_digits(const QString &text, int &at)
{
    const int start = at;
    while (at < text.size()) {
        if (is_digit(text.at(at))) {
            ++at;
        } else if (text.at(at) == QLatin1Char('_') && at > start && at + 1 < text.size() && is_digit(text.at(at + 1))) {
            ++at;
        } else {
            break;
        }
    }
    return at > start;
}

// A decimal number as Python's float() reads it ("12", "-0.5", ".72", "1e2", "1_0"), but
// finite only: "inf", "nan" and values that overflow a double are refused.
std::optional<double> finite_decimal(const QString &piece)
{
    QString text = piece;
    int at = 0;
    if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
        ++at;
    }
    const bool whole = read_digits(text, at);
    bool fraction = false;
    if (at < text.size() && text.at(at) == QLatin1Char('.')) {
        ++at;
        fraction = read_digits(text, at);
    }
    if (!whole && !fraction) {
        return std::nullopt;
    }
    if (at < text.size() && (text.at(at) == QLatin1Char('e') || text.at(at) == QLatin1Char('E'))) {
        ++at;
        if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
            ++at;
        }
        if (!read_digits(text, at)) {
            return std::nullopt;
        }
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.remove(QLatin1Char('_')).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A channel: the number truncated toward zero, within 0–255.
std::optional<int> channel(const QString &piece)
{
    const std::optional<double> value = finite_decimal(veldran::py::strip(piece));
    if (!value) {
        return std::nullopt;
    }
    const double truncated = std::trunc(*value);
    if (truncated < 0.0 || truncated > 255.0) {
        return std::nullopt;
    }
    return static_cast<int>(truncated);
}

}  // namespace

CalmContextPopover::CalmContextPopover(QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      background_(QStringLiteral("#FFFFFF")), border_(QStringLiteral("#D7DCE4"))
{
    setObjectName(QStringLiteral("calmContextPopover"));
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setMidLineWidth(0);
}

QColor CalmContextPopover::_colour(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor) {
        return value.value<QColor>();
    }
    const QString text = veldran::py::strip(value.toString());
    if (text.startsWith(QLatin1String("rgba(")) && text.endsWith(QLatin1Char(')'))) {
        const QStringList pieces = text.mid(5, text.size() - 6).split(QLatin1Char(','));
        if (pieces.size() == 4) {
            std::array<int, 4> channels{};
            for (int index = 0; index < 4; ++index) {
                const std::optional<int> read = channel(pieces.at(index));
                if (!read) {
                    return QColor();
                }
                channels[static_cast<std::size_t>(index)] = *read;
            }
            return QColor(channels[0], channels[1], channels[2], channels[3]);
        }
    }
    // Checked first, so an unknown name gives an invalid colour without Qt's warning.
    return QColor::isValidColor(text) ? QColor(text) : QColor();
}

void CalmContextPopover::set_colours(const QVariant &background, const QVariant &border)
{
    const QColor background_colour = _colour(background);
    const QColor border_colour = _colour(border);
    background_ = background_colour;
    border_ = border_colour;
    update();
}

void CalmContextPopover::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(border_, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CORNER_RADIUS, CORNER_RADIUS);
}
