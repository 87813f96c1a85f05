#pragma once

// A horizontal box layout that starts its items a fixed distance right of the rectangle it
// is given, for native button bezels that should share a visual left edge.

#include <QHBoxLayout>

class HorizontalOffsetLayout : public QHBoxLayout {
    Q_OBJECT

public:
    explicit HorizontalOffsetLayout(int left_offset = 0, QWidget *parent = nullptr);

    void setGeometry(const QRect &rect) override;

    int left_offset;
};
