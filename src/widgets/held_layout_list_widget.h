#pragma once

// A list whose rows appended while its layout is held are laid out only when it is asked
// to, or released. A list view lays out every row again after each row it is given, and an
// import that adds thousands of texts one by one spent a growing share of each text on the
// files list; held, the rows added meanwhile are laid out together, at the import's next
// refresh of the window's views. Until then the rows laid out before stay where they were,
// and the new ones are not shown yet.

#include <QListWidget>

class HeldLayoutListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit HeldLayoutListWidget(QWidget *parent = nullptr);

    // While held, rows appended at the end wait for lay_out_appended_rows or the release.
    void hold_layout(bool held);
    bool layout_held() const { return _held; }
    // Whether appended rows wait to be laid out.
    bool has_waiting_rows() const { return _first_waiting_row >= 0; }
    // The waiting rows are laid out with the others, as after an append: at the next turn
    // of the event loop, while the list is shown.
    void lay_out_appended_rows();

    void doItemsLayout() override;

protected slots:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;

private:
    bool _held = false;
    // The first of the rows appended since the last layout; -1 when none waits.
    int _first_waiting_row = -1;
};
