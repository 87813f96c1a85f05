#pragma once

// A tab widget lays itself out again and repaints itself whole on every layout request its
// pages send up, and a page sends one whenever a label in it takes a new text, even when
// nothing changes size: a running percent or time repaints the whole page each time. The
// filter lets such a request through only when what the tab widget is laid out by (its own
// size hints and its tab bar's) has changed; a resize still lays it out as before.

#include <QObject>
#include <QSize>

#include <optional>

class QTabWidget;

class SettledTabLayout : public QObject {
public:
    // Filters `tabs`, which owns the filter.
    explicit SettledTabLayout(QTabWidget *tabs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Hints {
        QSize size;
        QSize least;
        QSize bar;
        bool operator==(const Hints &other) const
        {
            return size == other.size && least == other.least && bar == other.bar;
        }
    };
    Hints hints() const;

    QTabWidget *tabs_;
    std::optional<Hints> laid_out_;
};
