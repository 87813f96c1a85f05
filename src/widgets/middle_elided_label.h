#pragma once

// A one-line label for a name: when the name is wider than the room, its middle gives way
// to an ellipsis, so that names sharing a long beginning still show how they end; the
// owner puts the whole name in the tooltip. It asks for no width beyond a few letters.
// A name is shown as typed, even one that Qt would guess is markup ("<b>notes</b>.txt").

#include <QLabel>

class MiddleElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit MiddleElidedLabel(QWidget *parent = nullptr);
    explicit MiddleElidedLabel(const QString &text, QWidget *parent = nullptr);

    // The name as drawn at the present width.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
