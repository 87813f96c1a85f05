// The speaker chips' flow layout: worked rows, the edge cases of wrapping, and random items
// laid out without overlap at the height heightForWidth promised; and the tab widget that
// lays itself out again only when its hints change.

#include "widgets/calm_flow_layout.h"
#include "widgets/horizontal_offset_layout.h"
#include "widgets/settled_tab_layout.h"

#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidgetItem>
#include <QtTest>

namespace {

// A layout item of a fixed size hint that remembers the geometry it was given.
class FixedItem : public QSpacerItem {
public:
    FixedItem(int w, int h) : QSpacerItem(w, h, QSizePolicy::Fixed, QSizePolicy::Fixed) {}
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

QString placed(const CalmFlowLayout &layout)
{
    QStringList rects;
    for (int i = 0; i < layout.count(); ++i) {
        const QRect r = layout.itemAt(i)->geometry();
        rects << QStringLiteral("(%1,%2)").arg(r.x()).arg(r.y());
    }
    return rects.join(QLatin1Char(' '));
}

}  // namespace

class TestCalmFlowLayout : public QObject {
    Q_OBJECT

private slots:
    void worked_rows_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addColumn<QList<QSize>>("items");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("positions");
        QTest::addColumn<int>("height");
        const QList<QSize> three{QSize(50, 20), QSize(50, 20), QSize(50, 20)};
        QTest::newRow("160: third wraps") << 0 << three << QRect(0, 0, 160, 0) << "(0,0) (56,0) (0,26)" << 46;
        QTest::newRow("162: ends exactly at the edge")
            << 0 << three << QRect(0, 0, 162, 0) << "(0,0) (56,0) (112,0)" << 20;
        QTest::newRow("wide single item overflows")
            << 0 << QList<QSize>{QSize(300, 24)} << QRect(0, 0, 160, 0) << "(0,0)" << 24;
        QTest::newRow("margin 4") << 4 << three << QRect(10, 20, 168, 0) << "(14,24) (70,24) (14,50)" << 54;
        QTest::newRow("rows as high as their tallest") << 0 << QList<QSize>{QSize(50, 10), QSize(50, 30), QSize(50, 20)}
                                                       << QRect(0, 0, 110, 0) << "(0,0) (56,0) (0,36)" << 56;
        QTest::newRow("no items") << 3 << QList<QSize>{} << QRect(0, 0, 100, 0) << "" << 6;
    }
    void worked_rows()
    {
        QFETCH(int, margin);
        QFETCH(QList<QSize>, items);
        QFETCH(QRect, rect);
        QFETCH(QString, positions);
        QFETCH(int, height);
        CalmFlowLayout layout(nullptr, margin);
        for (const QSize &size : items)
            layout.addItem(new FixedItem(size.width(), size.height()));
        QCOMPARE(layout.heightForWidth(rect.width()), height);
        QCOMPARE(layout._do_layout(rect, false), height);
        QCOMPARE(placed(layout), positions);
        QVERIFY(layout.hasHeightForWidth());
        QCOMPARE(layout.expandingDirections(), Qt::Orientations());
    }

    void sizes_and_indexes()
    {
        CalmFlowLayout empty;
        QCOMPARE(empty.minimumSize(), QSize(-1, -1));
        QCOMPARE(empty.sizeHint(), QSize(-1, -1));
        CalmFlowLayout margined(nullptr, 5);
        QCOMPARE(margined.minimumSize(), QSize(9, 9));

        CalmFlowLayout layout;
        layout.addItem(new FixedItem(50, 20));
        layout.addItem(new FixedItem(30, 40));
        QCOMPARE(layout.minimumSize(), QSize(50, 40));
        QVERIFY(!layout.itemAt(-1));
        QVERIFY(!layout.itemAt(2));
        QVERIFY(!layout.takeAt(-1));
        QVERIFY(!layout.takeAt(2));
        QCOMPARE(layout.count(), 2);
        QLayoutItem *taken = layout.takeAt(0);
        QCOMPARE(taken->sizeHint(), QSize(50, 20));
        delete taken;
        QCOMPARE(layout.count(), 1);
    }

    // A label in a tab page taking a text of the same size repaints the label, not the whole
    // tab widget; a change of what the tab widget is laid out by still lays it out.
    void tab_layout_settles_on_unchanged_hints()
    {
        QTabWidget tabs;
        new SettledTabLayout(&tabs);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *percent = new QLabel(QStringLiteral("12%"));
        auto *far = new QLabel(QStringLiteral("elsewhere on the page"));
        layout->addWidget(percent);
        layout->addStretch(1);
        layout->addWidget(far);
        tabs.addTab(page, QStringLiteral("Page"));
        tabs.resize(400, 300);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        PaintCounter counter;
        far->installEventFilter(&counter);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        counter.paints = 0;

        percent->setText(QStringLiteral("13%"));
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(counter.paints, 0);
        QCOMPARE(percent->text(), QStringLiteral("13%"));

        const int top = page->mapTo(&tabs, QPoint(0, 0)).y();
        QFont font = tabs.tabBar()->font();
        font.setPointSize(font.pointSize() * 3);
        tabs.tabBar()->setFont(font);
        QTRY_VERIFY(page->mapTo(&tabs, QPoint(0, 0)).y() > top);
        QVERIFY(counter.paints > 0);
    }

    void hidden_widget_keeps_its_spacing()
    {
        QWidget host;
        auto *layout = new CalmFlowLayout(&host);
        auto *first = new QLabel(QStringLiteral("A"));
        first->setFixedSize(40, 20);
        auto *hidden = new QLabel(QStringLiteral("B"));
        hidden->setFixedSize(40, 20);
        auto *last = new QLabel(QStringLiteral("C"));
        last->setFixedSize(40, 20);
        layout->addWidget(first);
        layout->addWidget(hidden);
        layout->addWidget(last);
        hidden->hide();
        layout->_do_layout(QRect(0, 0, 500, 0), false);
        // The hidden widget's item reports an empty hint yet still counts one spacing.
        QCOMPARE(layout->itemAt(1)->sizeHint(), QSize(0, 0));
        QCOMPARE(last->geometry().topLeft(), QPoint(40 + 6 + 6, 0));
    }

    // The minimum size is kept between layout passes; it follows every change of the items
    // and of the margins all the same.
    void minimum_size_follows_the_items()
    {
        QWidget host;
        auto *layout = new CalmFlowLayout(&host);
        auto *small = new QLabel(QStringLiteral("A"));
        small->setFixedSize(40, 20);
        layout->addWidget(small);
        QCOMPARE(layout->minimumSize(), QSize(40, 20));
        auto *large = new QLabel(QStringLiteral("B"));
        large->setFixedSize(90, 26);
        layout->addWidget(large);
        QCOMPARE(layout->minimumSize(), QSize(90, 26));
        large->setFixedSize(120, 30);
        QCOMPARE(layout->minimumSize(), QSize(120, 30));
        host.show();
        large->hide();
        QCOMPARE(layout->minimumSize(), QSize(40, 20));
        large->show();
        QCOMPARE(layout->minimumSize(), QSize(120, 30));
        layout->setContentsMargins(3, 3, 3, 3);
        QCOMPARE(layout->minimumSize(), QSize(126, 36));
        delete layout->takeAt(1);
        QCOMPARE(layout->minimumSize(), QSize(46, 26));
        layout->addItem(new FixedItem(70, 10));
        QCOMPARE(layout->minimumSize(), QSize(76, 26));
    }

    void clear_widgets_deletes_later()
    {
        QWidget host;
        auto *layout = new CalmFlowLayout(&host);
        QPointer<QLabel> chip = new QLabel(QStringLiteral("SPK1"));
        layout->addWidget(chip);
        layout->addItem(new FixedItem(10, 10));
        layout->clear_widgets();
        QCOMPARE(layout->count(), 0);
        QVERIFY(chip);
        QTRY_VERIFY(!chip);
    }

    void random_items_property()
    {
        QRandomGenerator random(2517);
        for (int round = 0; round < 200; ++round) {
            CalmFlowLayout layout(nullptr, random.bounded(5), 6, 6);
            const int count = random.bounded(15);
            for (int i = 0; i < count; ++i) {
                layout.addItem(new FixedItem(1 + random.bounded(120), 1 + random.bounded(40)));
            }
            const int width = 20 + random.bounded(400);
            const QRect area(0, 0, width, 0);
            const int height = layout.heightForWidth(width);
            QCOMPARE(layout._do_layout(area, false), height);
            const QMargins margins = layout.contentsMargins();
            int bottom = margins.top();
            for (int i = 0; i < count; ++i) {
                const QRect a = layout.itemAt(i)->geometry();
                bottom = std::max(bottom, a.bottom() + 1);
                // A row fits the inner width unless the item is alone at the row's start.
                if (a.x() != margins.left())
                    QVERIFY(a.right() <= width - margins.right() - 1);
                for (int j = i + 1; j < count; ++j) {
                    QVERIFY(!a.intersects(layout.itemAt(j)->geometry()));
                }
            }
            QCOMPARE(height, (count ? bottom : margins.top()) + margins.bottom());
        }
    }

    void offset_layout_shifts_left_edge()
    {
        QWidget host;
        auto *layout = new HorizontalOffsetLayout(8, &host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(QStringLiteral("bezel"));
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(label);
        layout->setGeometry(QRect(0, 0, 200, 30));
        QCOMPARE(layout->geometry(), QRect(8, 0, 192, 30));
        QCOMPARE(label->geometry(), QRect(8, 0, 192, 30));
    }
};

QTEST_MAIN(TestCalmFlowLayout)
#include "test_calm_flow_layout.moc"
