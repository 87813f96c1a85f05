#pragma once

// An in-window context panel: a child frame of a window rather than a popup window, so it
// has none of the platform's popup behaviour. It hides itself on a mouse press outside it,
// in any window of the application, and on Esc, which it learns by watching every event
// of the application; it never consumes them, so the press or key still has its effect.

#include <QFrame>

class VeldranChildContextPopover : public QFrame {
    Q_OBJECT

public:
    explicit VeldranChildContextPopover(QWidget *parent = nullptr);
    ~VeldranChildContextPopover() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
};
