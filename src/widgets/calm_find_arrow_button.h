#pragma once

// One of the transcript find bar's previous/next arrows: a compact chevron over the
// button's normal look, so the button keeps a normal-size hit target. It points up for
// the direction "up" and down for any other.

#include <QString>
#include <QToolButton>

class CalmFindArrowButton : public QToolButton {
    Q_OBJECT

public:
    explicit CalmFindArrowButton(const QString &direction, QWidget *parent = nullptr);

    QString direction() const { return direction_; }

protected:
    // The chevron takes the colour named by `calmChevronColour` while the button is
    // enabled and by `calmDisabledChevronColour` while it is not.
    void paintEvent(QPaintEvent *event) override;

private:
    QString direction_;
};
