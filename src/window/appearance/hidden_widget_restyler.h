#pragma once

// A switch of the appearance on the shown window restyles only the widgets on screen; a
// widget it passed over while hidden (another workspace's, a sidebar page not shown) keeps
// the other mode's palette and sheet. This brings each such widget up to date as it is
// next shown, before it is painted.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class HiddenWidgetRestyler : public QObject {
public:
    // `derive_sheet`: whether the passes that skipped the widget would have set its sheet
    // as well as its palette.
    using Restyle = std::function<void(QWidget *widget, bool derive_sheet)>;

    explicit HiddenWidgetRestyler(QObject *parent = nullptr);

    void set_restyle(Restyle restyle) { restyle_ = std::move(restyle); }
    void watch(QWidget *widget, bool derive_sheet);
    void forget(QWidget *widget);
    void forget_all();
    bool watching(const QWidget *widget) const { return watched_.contains(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watched {
        QPointer<QWidget> widget;
        bool derive_sheet = false;
    };
    Restyle restyle_;
    QHash<const QObject *, Watched> watched_;
};
