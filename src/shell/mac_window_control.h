#pragma once

// A 14 px circular window button of the traffic-light arrangement: a filled circle whose
// glyph (a cross for close, a bar for minimize, two triangles for zoom) shows only while
// the pointer is over the group of the three buttons. The title bar here uses plain window
// buttons; this control is complete for an arrangement that groups them.

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QString>

class MacWindowControl : public QAbstractButton {
    Q_OBJECT

public:
    // The glyph colour of each kind: "close", "minimize", "zoom".
    static const QHash<QString, QColor> SYMBOL_COLOURS;

    MacWindowControl(const QColor &colour, const QString &control_kind, QWidget *parent = nullptr);

    QColor colour() const { return colour_; }
    const QString &control_kind() const { return control_kind_; }
    bool group_hovered() const { return group_hovered_; }

    // Repaints only when the value changes.
    void set_group_hovered(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor colour_;
    QString control_kind_;
    bool group_hovered_ = false;
};
