#pragma once

// The rail's 40 px icon button: it shows no text and paints one line glyph for its kind, in
// its active colour while checked and its rest colour otherwise. Its background and frame
// come from the rail's style sheet.

#include <QColor>
#include <QLine>
#include <QString>
#include <QToolButton>

#include <array>

class QPainter;

class CalmRailButton : public QToolButton {
    Q_OBJECT

public:
    // kind: a workspace key ("search", "words", "sequences", "stats", "file", "import",
    // "clipboard") or "settings", "help", "appearance"; text: tooltip and accessible name.
    CalmRailButton(const QString &kind, const QString &text, QWidget *parent = nullptr);

    const QString &kind() const { return kind_; }
    QColor muted_colour() const { return muted_; }
    QColor active_colour() const { return active_; }
    bool appearance_is_light() const { return appearance_is_light_; }
    // The colour the glyph is drawn in now.
    QColor glyph_colour() const { return isChecked() ? active_ : muted_; }

    void set_colours(const QColor &muted, const QColor &active);
    // Shows a sun (light) or a moon (dark) and offers the switch to the other mode.
    void set_appearance_mode(bool light);

    // The SVG text a glyph is rendered from, for a stroke colour and width.
    static QString glyph_svg(const QString &markup, const QColor &colour, const QString &stroke_width);
    // The glyph markup of a kind; empty for painter glyphs and unknown kinds.
    static QString glyph_markup(const QString &kind, bool appearance_is_light);
    // The three strokes of the import arrow, in whole pixels, for a centre.
    static std::array<QLine, 3> import_arrow_lines(double x, double y);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw_glyph(QPainter &painter) const;
    void _draw_standard_symbol(QPainter &painter, double x, double y, const QString &markup) const;
    void _draw_guide_workspace_symbol(QPainter &painter, double x, double y, const QString &markup) const;
    void draw_file_glyph(QPainter &painter, double x, double y) const;
    void draw_import_glyph(QPainter &painter, double x, double y) const;

    QString kind_;
    QColor muted_{QStringLiteral("#8993A1")};
    QColor active_{QStringLiteral("#FFFFFF")};
    bool appearance_is_light_ = true;
};
