#pragma once

// A paint device whose engine records every drawing call with the painter state at that
// moment, and a proxy style that records what widgets ask the style to draw, so tests can
// state painted geometry as tables instead of comparing pixels. Header-only: the support
// library links QtCore alone and only the widget tests need these.

#include <QApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTextItem>

#include <memory>
#include <vector>

namespace veldran::test {

struct PaintOp {
    enum Kind { Rect, Line, Path, Ellipse, Polygon, Text, Pixmap, Image };
    Kind kind = Rect;
    QRectF rect;
    QLineF line;
    QPainterPath path;  // in logical coordinates, before `transform`
    QPolygonF polygon;
    QString text;
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
    QPainter::RenderHints hints;
};

class RecordingPaintEngine : public QPaintEngine {
public:
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<PaintOp> ops;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &new_state) override
    {
        const QPaintEngine::DirtyFlags flags = new_state.state();
        if (flags & DirtyPen) pen_ = new_state.pen();
        if (flags & DirtyBrush) brush_ = new_state.brush();
        if (flags & DirtyFont) font_ = new_state.font();
        if (flags & DirtyTransform) transform_ = new_state.transform();
        if (flags & DirtyHints) hints_ = new_state.renderHints();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            PaintOp op = make(PaintOp::Rect);
            op.rect = rects[i];
            ops.push_back(op);
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            PaintOp op = make(PaintOp::Line);
            op.line = lines[i];
            ops.push_back(op);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawEllipse(const QRectF &rect) override
    {
        PaintOp op = make(PaintOp::Ellipse);
        op.rect = rect;
        ops.push_back(op);
    }
    void drawPath(const QPainterPath &path) override
    {
        PaintOp op = make(PaintOp::Path);
        op.path = path;
        op.rect = path.boundingRect();
        ops.push_back(op);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        PaintOp op = make(PaintOp::Polygon);
        op.polygon = QPolygonF(QVector<QPointF>(points, points + count));
        op.rect = op.polygon.boundingRect();
        ops.push_back(op);
    }
    void drawTextItem(const QPointF &point, const QTextItem &item) override
    {
        PaintOp op = make(PaintOp::Text);
        op.text = item.text();
        op.rect = QRectF(point, QSizeF());
        op.font = item.font();
        ops.push_back(op);
    }
    void drawPixmap(const QRectF &target, const QPixmap &, const QRectF &) override
    {
        PaintOp op = make(PaintOp::Pixmap);
        op.rect = target;
        ops.push_back(op);
    }
    void drawImage(const QRectF &target, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        PaintOp op = make(PaintOp::Image);
        op.rect = target;
        ops.push_back(op);
    }

    std::vector<PaintOp> of_kind(PaintOp::Kind kind) const
    {
        std::vector<PaintOp> found;
        for (const PaintOp &op : ops) {
            if (op.kind == kind) found.push_back(op);
        }
        return found;
    }

private:
    PaintOp make(PaintOp::Kind kind) const
    {
        PaintOp op;
        op.kind = kind;
        op.pen = pen_;
        op.brush = brush_;
        op.font = font_;
        op.transform = transform_;
        op.hints = hints_;
        return op;
    }

    QPen pen_;
    QBrush brush_;
    QFont font_;
    QTransform transform_;
    QPainter::RenderHints hints_;
};

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(QSize size = QSize(400, 300)) : size_(size) {}
    ~RecordingPaintDevice() override = default;

    QPaintEngine *paintEngine() const override { return &engine_; }
    std::vector<PaintOp> &ops() { return engine_.ops; }
    RecordingPaintEngine &engine() { return engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    mutable RecordingPaintEngine engine_;
};

// What a widget asked its style to draw, with the option fields the tests look at.
struct StyleCall {
    enum Kind { Control, Primitive };
    Kind kind = Control;
    int element = 0;
    QRect rect;
    QStyle::State state;
    int header_position = -1;
    int header_section = -1;
    QStyleOptionViewItem::ViewItemFeatures item_features;
    QString item_text;
};

class RecordingStyle : public QProxyStyle {
public:
    RecordingStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    std::vector<StyleCall> calls;
    // When valid, the check-box indicator size the style reports.
    QSize indicator_size;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        record(StyleCall::Control, element, option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        record(StyleCall::Primitive, element, option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override
    {
        if (element == SE_CheckBoxIndicator && indicator_size.isValid()) {
            return QRect(QPoint(0, 0), indicator_size);
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

    std::vector<StyleCall> of(StyleCall::Kind kind, int element) const
    {
        std::vector<StyleCall> found;
        for (const StyleCall &call : calls) {
            if (call.kind == kind && call.element == element) found.push_back(call);
        }
        return found;
    }

private:
    void record(StyleCall::Kind kind, int element, const QStyleOption *option) const
    {
        StyleCall call;
        call.kind = kind;
        call.element = element;
        if (option) {
            call.rect = option->rect;
            call.state = option->state;
        }
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
            call.header_position = header->position;
            call.header_section = header->section;
        }
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
            call.item_features = item->features;
            call.item_text = item->text;
        }
        const_cast<RecordingStyle *>(this)->calls.push_back(call);
    }
};

}  // namespace veldran::test
