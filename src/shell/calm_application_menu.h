#pragma once

// Kept for callers written against a separate application menu; the menu itself unfolds
// inside the navigation rail. Nothing creates it, its signal is never emitted and its
// theme call does nothing.

#include <QFrame>
#include <QVariant>

class CalmApplicationMenu : public QFrame {
    Q_OBJECT

public:
    explicit CalmApplicationMenu(QWidget *parent = nullptr);

    template <typename... Arguments>
    void apply_theme(Arguments &&...)
    {
    }

signals:
    void appearanceRequested(const QVariant &value);
};
