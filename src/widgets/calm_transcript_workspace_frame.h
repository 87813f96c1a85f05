#pragma once

// The one surface of the transcript workspace: the document side, its toolbar band, the
// gutter strip behind the text view's numbers, the attached inspector, the dividers and
// the contour, all painted beneath transparent child frames. In the aurora style the band
// and the inspector wear the title glass laid across the whole workspace shell, so they
// read as one sheet with the title bar.

#include "widgets/editor_geometry_host.h"

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QVariant>

#include <map>
#include <optional>
#include <set>
#include <tuple>

class CalmTranscriptWorkspaceFrame : public QFrame, public EditorGeometryHost {
    Q_OBJECT

public:
    explicit CalmTranscriptWorkspaceFrame(double radius = 12, double inspector_width = 260, QWidget *parent = nullptr);

    // A colour or a style-sheet colour text, by the frame's reading of rgba texts.
    static QColor _colour(const QVariant &value);

    // Absent or empty inspector, gutter and toolbar colours take the background's.
    void set_colours(const QVariant &background, const QVariant &border,
                     const QVariant &inspector_background = QVariant(), const QVariant &gutter_background = QVariant(),
                     const QVariant &toolbar_background = QVariant());
    // Drops every cached texture, even when the flags stay the same.
    void set_glass(bool enabled, bool light = true);
    void set_editor_geometry(double editor_top, double gutter_width) override;

    QPixmap _shared_header_glass_texture(const QRectF &target, std::optional<int> alpha_override = std::nullopt);
    QPixmap _inspector_header_glass_texture(const QRectF &target);

    double radius() const { return radius_; }
    int inspector_width() const { return inspector_width_; }
    QColor background() const { return background_; }
    QColor inspector_background() const { return inspector_background_; }
    QColor toolbar_background() const { return toolbar_background_; }
    QColor gutter_background() const { return gutter_background_; }
    QColor border() const { return border_; }
    int editor_top() const { return editor_top_; }
    int gutter_width() const { return gutter_width_; }
    bool glass_enabled() const { return glass_enabled_; }
    bool glass_light() const { return glass_light_; }
    std::size_t cached_glass_textures() const { return glass_textures_.size(); }

    // Where the inspector begins: the bounds' right edge less its width, never left of the
    // bounds' left edge.
    double split_x() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // light, pixel width, pixel height, dpr ×1000, offset, span, target left ×1000, alpha (-1: none)
    using TextureKey = std::tuple<bool, int, int, long long, int, long long, long long, int>;

    double radius_;
    int inspector_width_;
    QColor background_;
    QColor inspector_background_;
    QColor toolbar_background_;
    QColor gutter_background_;
    QColor border_;
    int editor_top_ = 49;
    int gutter_width_ = 36;
    bool glass_enabled_ = false;
    bool glass_light_ = true;
    std::map<TextureKey, QPixmap> glass_textures_;
    // The keys one paint used; afterwards the others are dropped, so resizing the window
    // does not pile up textures of geometries long gone.
    std::optional<std::set<TextureKey>> painted_keys_;
};
