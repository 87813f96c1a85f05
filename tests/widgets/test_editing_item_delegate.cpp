// The file list's delegate keeps the sizes it measured: each row must still measure as the
// standard delegate measures it after the changes a list meets (new and renamed rows, a
// font, a style sheet, a property its sheet selects on), and the view must keep its keys.

#include "widgets/editing_item_delegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

const QStringList NAMES{QStringLiteral("a"), QStringLiteral("Interview 12 \u2014 long name of a transcript"),
                        QStringLiteral("Interview 12 \u2014 long name of a transcript"), QString(),
                        QStringLiteral("\u0131\u015f\u011f \u4e2d\u6587")};

using Change = std::function<void(QListWidget &)>;

}  // namespace

Q_DECLARE_METATYPE(Change)

class TestEditingItemDelegate : public QObject {
    Q_OBJECT

private slots:
    void sizes_follow_the_list_data();
    void sizes_follow_the_list();
    void view_keeps_its_keys();
};

void TestEditingItemDelegate::sizes_follow_the_list_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("unchanged") << Change([](QListWidget &) {});
    QTest::newRow("row renamed") << Change(
        [](QListWidget &list) { list.item(0)->setText(QStringLiteral("wider name")); });
    QTest::newRow("last row renamed") << Change(
        [](QListWidget &list) { list.item(list.count() - 1)->setText(NAMES.at(1) + NAMES.at(1)); });
    QTest::newRow("rows added") << Change([](QListWidget &list) {
        list.addItem(QStringLiteral("added"));
        list.addItem(NAMES.at(1));
    });
    // Rows that move keep no answer of the row they left.
    QTest::newRow("row inserted before") << Change(
        [](QListWidget &list) { list.insertItem(0, QStringLiteral("a much wider name put first")); });
    QTest::newRow("row removed") << Change([](QListWidget &list) { delete list.takeItem(1); });
    QTest::newRow("rows sorted") << Change([](QListWidget &list) { list.sortItems(Qt::DescendingOrder); });
    QTest::newRow("row's own size") << Change(
        [](QListWidget &list) { list.item(2)->setData(Qt::SizeHintRole, QSize(40, 61)); });
    QTest::newRow("row checkable") << Change([](QListWidget &list) {
        list.item(0)->setFlags(list.item(0)->flags() | Qt::ItemIsUserCheckable);
        list.item(0)->setCheckState(Qt::Checked);
    });
    QTest::newRow("row font") << Change([](QListWidget &list) {
        QFont font = list.font();
        font.setPointSize(font.pointSize() + 9);
        list.item(1)->setFont(font);
    });
    QTest::newRow("list font") << Change([](QListWidget &list) {
        QFont font = list.font();
        font.setPointSize(font.pointSize() + 6);
        list.setFont(font);
    });
    QTest::newRow("style sheet") << Change(
        [](QListWidget &list) { list.setStyleSheet(QStringLiteral("QListWidget::item { padding: 9px 14px; }")); });
    QTest::newRow("selected property") << Change([](QListWidget &list) {
        list.setStyleSheet(QStringLiteral("QListWidget[roomy=\"true\"]::item { padding: 11px; }"));
        list.sizeHintForRow(0);
        list.setProperty("roomy", true);
        list.style()->unpolish(&list);
        list.style()->polish(&list);
    });
    QTest::newRow("parent's sheet") << Change([](QListWidget &list) {
        list.parentWidget()->setStyleSheet(QStringLiteral("QListWidget::item { padding: 7px 3px; }"));
    });
}

void TestEditingItemDelegate::sizes_follow_the_list()
{
    QFETCH(Change, change);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ours = new QListWidget(&window);
    auto *standard = new QListWidget(&window);
    layout->addWidget(ours);
    layout->addWidget(standard);
    ours->setItemDelegate(new EditingItemDelegate(ours));
    standard->setItemDelegate(new QStyledItemDelegate(standard));
    for (QListWidget *list : {ours, standard}) {
        list->addItems(NAMES);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Measured once before the change, so that a size kept from before would show.
    for (int row = 0; row < ours->count(); ++row) {
        QCOMPARE(ours->sizeHintForRow(row), standard->sizeHintForRow(row));
    }
    change(*ours);
    change(*standard);
    QCoreApplication::processEvents();
    QCOMPARE(ours->count(), standard->count());
    for (int row = 0; row < ours->count(); ++row) {
        QCOMPARE(ours->sizeHintForRow(row), standard->sizeHintForRow(row));
        QCOMPARE(ours->visualItemRect(ours->item(row)).size(), standard->visualItemRect(standard->item(row)).size());
    }
}

void TestEditingItemDelegate::view_keeps_its_keys()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new QListWidget(&window);
    auto *after = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(after);
    list->setItemDelegate(new EditingItemDelegate(list));
    list->addItems(NAMES);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    list->sizeHintForRow(0);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // Tab moves on from the view as from any list: the delegate watches the view, and
    // must not take its keys as an editor's.
    QTest::keyClick(list, Qt::Key_Tab);
    QTRY_VERIFY(after->hasFocus());
}

QTEST_MAIN(TestEditingItemDelegate)
#include "test_editing_item_delegate.moc"
