// The word list header: when a model counts as a comparison (one proxy looked through,
// not two), which sections get the group painting, the worked section geometry with its
// label box and chevrons, and the colour defaults and fallbacks.

#include "widgets/calm_word_list_header.h"

#include "glyph_recording.h"

#include <QIdentityProxyModel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

using veldran::test::PaintOp;
using veldran::test::points_of;
using veldran::test::RecordingPaintDevice;
using veldran::test::RecordingStyle;
using veldran::test::StyleCall;

namespace {

// QHeaderView declares paintSection protected. The using declaration makes it public, so a test
// can paint one section into any rectangle without showing a widget.
class ProbeHeader : public CalmWordListHeader {
public:
    using CalmWordListHeader::CalmWordListHeader;
    using CalmWordListHeader::paintSection;
};

// A comparison result's six columns behind `proxies` identity proxies.
struct Fixture {
    // An invalid QVariant leaves the dynamic property unset, which is how the rows without a
    // property are made. It is a different case from a property holding false.
    explicit Fixture(QVariant comparison = true, int proxies = 0)
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Word"), QStringLiteral("A frequency"),
                                         QStringLiteral("A per 1,000"), QStringLiteral("B frequency"),
                                         QStringLiteral("B per 1,000"), QString::fromUtf8("A \u2212 B")});
        model.setProperty("word_list_comparison", comparison);
        QAbstractItemModel *shown = &model;
        // Each pass wraps the model built so far, so with two proxies the header sees chain[1],
        // which reads chain[0], which reads the model. With none, the header gets the model
        // itself.
        for (int i = 0; i < proxies; ++i) {
            auto proxy = std::make_unique<QIdentityProxyModel>();
            proxy->setSourceModel(shown);
            shown = proxy.get();
            // Moving the unique_ptr leaves the proxy at the same address, so the raw pointer in
            // shown stays valid for the next pass and for setModel.
            chain.push_back(std::move(proxy));
        }
        header.setModel(shown);
        // setStyle takes no ownership, so the style has to outlive the header.
        header.setStyle(&style);
    }
    std::vector<PaintOp> paint(const QRect &rect, int logical_index)
    {
        RecordingPaintDevice device;
        {
            // The inner scope ends the painter before the operations are read and before the
            // device is destroyed. A painter must not outlive the device it draws on.
            QPainter painter(&device);
            header.paintSection(&painter, rect, logical_index);
        }
        return device.ops();
    }
    // The order of the members matters: they are destroyed from last to first, so the header goes
    // before the style, the proxies and the model it points to.
    QStandardItemModel model{0, 6};
    std::vector<std::unique_ptr<QIdentityProxyModel>> chain;
    RecordingStyle style;
    ProbeHeader header{Qt::Horizontal};
};

}  // namespace

class CalmWordListHeaderTest : public QObject {
    Q_OBJECT
private slots:
    void comparison_recognised_data()
    {
        QTest::addColumn<QVariant>("property");
        QTest::addColumn<int>("proxies");
        QTest::addColumn<bool>("comparison");
        QTest::newRow("comparison model") << QVariant(true) << 0 << true;
        QTest::newRow("behind one proxy") << QVariant(true) << 1 << true;
        QTest::newRow("behind two proxies") << QVariant(true) << 2 << false;
        QTest::newRow("property false") << QVariant(false) << 0 << false;
        QTest::newRow("no property") << QVariant() << 0 << false;
        QTest::newRow("no property behind a proxy") << QVariant() << 1 << false;
    }
    void comparison_recognised()
    {
        QFETCH(QVariant, property);
        QFETCH(int, proxies);
        QFETCH(bool, comparison);
        Fixture f(property, proxies);
        QCOMPARE(f.header.is_comparison(), comparison);
        // Sections 1 to 4 are grouped exactly then; 0 and 5 never.
        for (int section = 0; section < 6; ++section) {
            // Drops what the previous section recorded. Otherwise the standard painting of section
            // 0 would still be in the list when section 1 is checked for having none.
            f.style.calls.clear();
            f.paint(QRect(100 * section, 0, 100, 31), section);
            const bool grouped = comparison && section >= 1 && section <= 4;
            // A grouped section is painted without the style's header control, so an empty list
            // means grouped. For a comparison, sections 1 to 4 give an empty list, while 0 and 5
            // give at least one call.
            QCOMPARE(f.style.of(StyleCall::Control, QStyle::CE_Header).empty(), grouped);
        }
    }

    void no_model_paints_standard_sections()
    {
        RecordingStyle style;
        ProbeHeader header(Qt::Horizontal);
        header.setStyle(&style);
        QVERIFY(!header.is_comparison());
    }

    void a_new_model_is_followed_without_a_call()
    {
        // Braces are needed here: with parentheses the line would declare a function named f. The
        // invalid value starts the model without the property.
        Fixture f{QVariant()};
        f.paint(QRect(100, 0, 100, 31), 1);
        QCOMPARE(f.style.of(StyleCall::Control, QStyle::CE_Header).size(), 1u);
        // Only the model is touched and the header is not told. The second paint of the same
        // section has to look the property up again, so an answer kept from the first paint would
        // fail here.
        f.model.setProperty("word_list_comparison", true);
        f.style.calls.clear();
        f.paint(QRect(100, 0, 100, 31), 1);
        QVERIFY(f.style.of(StyleCall::Control, QStyle::CE_Header).empty());
    }

    void group_section_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("sort_order");  // -1: another section is sorted
        // The label box ends 6 pixels inside the section's last column, 199 - 6 = 193. A sorted
        // section gives up 15 more for the chevron, 193 - 15 = 178.
        QTest::addColumn<int>("label_right");
        QTest::addColumn<QVector<QPointF>>("chevron");
        // Both chevrons are 5 wide and 2.5 high around the point (189, 16). Since y grows
        // downwards, the tip at 14.75 points up and the one at 17.25 points down.
        const QVector<QPointF> up{{186.5, 17.25}, {189, 14.75}, {191.5, 17.25}};
        const QVector<QPointF> down{{186.5, 14.75}, {189, 17.25}, {191.5, 14.75}};
        QTest::newRow("A frequency, ascending") << 1 << int(Qt::AscendingOrder) << 178 << up;
        QTest::newRow("A per 1,000, descending") << 2 << int(Qt::DescendingOrder) << 178 << down;
        QTest::newRow("B frequency, unsorted") << 3 << -1 << 193 << QVector<QPointF>();
        QTest::newRow("B per 1,000, ascending") << 4 << int(Qt::AscendingOrder) << 178 << up;
    }
    void group_section()
    {
        QFETCH(int, section);
        QFETCH(int, sort_order);
        QFETCH(int, label_right);
        QFETCH(QVector<QPointF>, chevron);
        Fixture f;
        f.header.setSortIndicatorShown(true);
        // For -1 the indicator stays switched on but sits on section 0. The row therefore tests a
        // section that is not the sorted one, not a header with its indicator hidden.
        f.header.setSortIndicator(sort_order < 0 ? 0 : section,
                                  sort_order < 0 ? Qt::AscendingOrder : static_cast<Qt::SortOrder>(sort_order));
        const bool group_a = section <= 2;
        const QColor background = group_a ? f.header.group_a_background() : f.header.group_b_background();
        const QColor band = group_a ? f.header.group_a() : f.header.group_b();
        const QColor ink = group_a ? f.header.group_a_ink() : f.header.group_b_ink();
        const QColor divider = f.header.divider();

        const std::vector<PaintOp> ops = f.paint(QRect(100, 0, 100, 31), section);
        std::size_t at = 0;
        // Hands out the operations in painting order, so the checks below fix the order as well as
        // the content. at() throws when an operation is missing instead of reading past the end.
        const auto next = [&]() -> const PaintOp & { return ops.at(at++); };

        const PaintOp &fill = next();
        QCOMPARE(fill.kind, PaintOp::Rect);
        QCOMPARE(fill.rect, QRectF(100, 0, 100, 31));
        QCOMPARE(fill.brush.color(), background);
        // The section covers x 100 to 199 and y 0 to 30, so the bottom line lies on its last row
        // and the right line on its last column, both inside the rectangle.
        for (const QLineF expected : {QLineF(100, 30, 199, 30), QLineF(199, 0, 199, 30)}) {
            const PaintOp &line = next();
            QCOMPARE(line.kind, PaintOp::Line);
            QCOMPARE(line.line, expected);
            QCOMPARE(line.pen.color(), divider);
            QCOMPARE(line.pen.widthF(), 1.0);
        }
        // The band comes after the lines and covers the section's full width, so its two rows at
        // the top lie over the start of the right divider.
        const PaintOp &band_op = next();
        QCOMPARE(band_op.rect, QRectF(100, 0, 100, 2));
        QCOMPARE(band_op.brush.color(), band);
        // Section 2 is the last one of group A. Its bar fills columns 198 and 199 over the full
        // height and parts the two groups, and it is painted after the band so that it runs
        // through to the top.
        if (section == 2) {
            const PaintOp &bar = next();
            QCOMPARE(bar.rect, QRectF(198, 0, 2, 31));
            QCOMPARE(bar.brush.color(), divider);
        }

        const PaintOp &label = next();
        QCOMPARE(label.kind, PaintOp::Text);
        QCOMPARE(label.text, f.model.headerData(section, Qt::Horizontal).toString());
        QCOMPARE(label.pen.color(), ink);
        QCOMPARE(label.font.pixelSize(), 11);
        QCOMPARE(label.font.weight(), int(QFont::Normal));
        // Centred in the box from x 106 to label_right.
        const double advance = QFontMetricsF(label.font).horizontalAdvance(label.text);
        // The + 1 counts both end pixels: 106 to 178 is 73 wide. A label 50 wide would start at
        // 106 + (73 - 50) / 2 = 117.5. The width is measured with the recorded font, so the check
        // holds for whichever font the platform supplies, and one pixel is allowed for rounding.
        QVERIFY(std::abs(label.rect.x() - (106 + (label_right - 106 + 1 - advance) / 2)) <= 1.0);

        if (chevron.isEmpty()) {
            // An unsorted section ends with its label. Comparing the position with the size
            // catches a chevron, or anything else, painted after it.
            QCOMPARE(at, ops.size());
            return;
        }
        const PaintOp &arrow = next();
        QCOMPARE(arrow.kind, PaintOp::Path);
        QCOMPARE(points_of(arrow.path), chevron);
        QCOMPARE(arrow.pen.color(), ink);
        QCOMPARE(arrow.pen.widthF(), 1.15);
        QCOMPARE(arrow.pen.capStyle(), Qt::RoundCap);
        QCOMPARE(arrow.pen.joinStyle(), Qt::RoundJoin);
        QCOMPARE(arrow.brush.style(), Qt::NoBrush);
        QCOMPARE(at, ops.size());
    }

    void colours()
    {
        CalmWordListHeader header(Qt::Horizontal);
        QCOMPARE(header.group_a(), QColor(QStringLiteral("#B53464")));
        QCOMPARE(header.group_b(), QColor(QStringLiteral("#87919E")));
        QCOMPARE(header.divider(), QColor(QStringLiteral("#39424C")));
        QCOMPARE(header.group_a_background(), QColor(QStringLiteral("#F2D6E1")));
        QCOMPARE(header.group_b_background(), QColor(QStringLiteral("#E7E9ED")));
        QCOMPARE(header.group_a_ink(), QColor(QStringLiteral("#58152F")));
        QCOMPARE(header.group_b_ink(), QColor(QStringLiteral("#373C46")));

        // With three colours given, each group's colour also becomes its background and its ink,
        // so #010101 comes back for both in group A. The backgrounds and inks checked above must
        // not linger.
        header.set_group_colours(QStringLiteral("#010101"), QStringLiteral("#020202"), QStringLiteral("#030303"));
        QCOMPARE(header.group_a_background(), QColor(QStringLiteral("#010101")));
        QCOMPARE(header.group_a_ink(), QColor(QStringLiteral("#010101")));
        QCOMPARE(header.group_b_background(), QColor(QStringLiteral("#020202")));
        QCOMPARE(header.group_b_ink(), QColor(QStringLiteral("#020202")));
        QCOMPARE(header.divider(), QColor(QStringLiteral("#030303")));

        // The order is the two group colours, the divider, the two backgrounds, then the two inks.
        // Seven different values make a swapped pair show up.
        header.set_group_colours(QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3), QColor(4, 4, 4), QColor(5, 5, 5),
                                 QColor(6, 6, 6), QColor(7, 7, 7));
        QCOMPARE(header.group_a_background(), QColor(4, 4, 4));
        QCOMPARE(header.group_b_background(), QColor(5, 5, 5));
        QCOMPARE(header.group_a_ink(), QColor(6, 6, 6));
        QCOMPARE(header.group_b_ink(), QColor(7, 7, 7));
    }

    void set_group_colours_repaints()
    {
        QTableView table;
        QStandardItemModel model(2, 6);
        model.setProperty("word_list_comparison", true);
        table.setModel(&model);
        auto *header = new CalmWordListHeader(Qt::Horizontal, &table);
        // The table takes ownership of the header, which is why it is made with new and not
        // deleted here.
        table.setHorizontalHeader(header);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // Lets the paints caused by showing the table finish before the counter is attached, so
        // they are not added to the one expected below.
        QCoreApplication::processEvents();
        // A header view paints on its viewport, so paint events have to be counted there and not
        // on the header itself.
        veldran::test::PaintCounter counter(header->viewport());
        header->set_group_colours(QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue));
        QCoreApplication::processEvents();
        // Exactly one: none would mean that the new colours stay unseen until something else
        // causes a repaint, and more would mean that one change of colours paints repeatedly.
        QCOMPARE(counter.paints, 1);
    }
};

QTEST_MAIN(CalmWordListHeaderTest)
#include "test_calm_word_list_header.moc"
