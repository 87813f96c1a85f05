// The combo list's delegate: items painted as the standard delegate paints them, never
// with a focus rectangle.

#include "widgets/calm_combo_popup_delegate.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QtTest>

namespace {

QImage painted(const QStyledItemDelegate &delegate, const QListView &view, const QModelIndex &index,
               QStyle::State state)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, 120, 24);
    option.state = QStyle::State_Enabled | QStyle::State_Active | state;
    option.widget = &view;
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

}  // namespace

class TestCalmComboPopupDelegate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void focus_leaves_no_mark_data();
    void focus_leaves_no_mark();
};

void TestCalmComboPopupDelegate::initTestCase()
{
    // Fusion draws the focus rectangle the delegate must suppress.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestCalmComboPopupDelegate::focus_leaves_no_mark_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("plain item") << false;
    QTest::newRow("highlighted item") << true;
}

void TestCalmComboPopupDelegate::focus_leaves_no_mark()
{
    QFETCH(bool, selected);
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Speaker A")));
    QListView view;
    view.setModel(&model);
    const QModelIndex index = model.index(0, 0);
    const QStyle::State base = selected ? QStyle::State_Selected : QStyle::State_None;

    QStyledItemDelegate standard;
    // Without this difference the comparison below would prove nothing.
    QVERIFY(painted(standard, view, index, base | QStyle::State_HasFocus) != painted(standard, view, index, base));

    CalmComboPopupDelegate delegate(&view);
    QCOMPARE(delegate.parent(), &view);
    QCOMPARE(painted(delegate, view, index, base | QStyle::State_HasFocus), painted(standard, view, index, base));
}

QTEST_MAIN(TestCalmComboPopupDelegate)
#include "test_calm_combo_popup_delegate.moc"
