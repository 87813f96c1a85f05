// The statistics header: see-through set-up, the two painting modes, the section
// positions handed to the style, the text rectangle and the sort chevron.

#include "widgets/statistics_header_view.h"

#include "support/recording_paint.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QtTest>

#include <cmath>
#include <limits>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;
using veldran::test::RecordingStyle;
using veldran::test::StyleCall;

namespace {

// The using-declarations make protected members of the header public, so a test can paint or
// measure one section directly, without showing the widget or sending it events.
class ProbeHeader : public StatisticsHeaderView {
public:
    using StatisticsHeaderView::paintSection;
    using StatisticsHeaderView::sectionSizeFromContents;
    using StatisticsHeaderView::StatisticsHeaderView;
};

// A plain QHeaderView opened up in the same way. It is the reference: the size tests hold no pixel
// numbers of their own but ask both headers and compare.
class StockHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    using QHeaderView::sectionSizeFromContents;
};

// Counts the headings it measures and widens each by `extra` pixels.
class SizingStyle : public QProxyStyle {
public:
    // The base style is named outright, so the sizes do not hang on whichever style the platform
    // would pick.
    explicit SizingStyle(int extra) : QProxyStyle(QStringLiteral("Fusion")), extra_(extra) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize measured = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Only header sections are counted and widened. Other contents pass through with the base
        // style's size, so the count stays equal to the number of headings measured.
        if (type == CT_HeaderSection) {
            ++measured_headings;
            measured.rwidth() += extra_;
        }
        return measured;
    }
    // Mutable because the overridden sizeFromContents() is const, yet has to count its calls.
    mutable int measured_headings = 0;

private:
    int extra_;
};

// The statistics header beside a stock one on the same model and style.
struct SizeFixture {
    // An invalid role_font leaves Qt::FontRole unset in the model, so the headings are measured in
    // the header's own font. A valid one is set on every column.
    explicit SizeFixture(const QStringList &headings, const QVariant &role_font = QVariant())
    {
        model.setColumnCount(headings.size());
        model.setHorizontalHeaderLabels(headings);
        if (role_font.isValid()) {
            for (int column = 0; column < headings.size(); ++column) {
                model.setHeaderData(column, Qt::Horizontal, role_font, Qt::FontRole);
            }
        }
        // Both headers get the same style and model objects, so a difference in size can only come
        // from the header classes themselves.
        for (QHeaderView *view : {static_cast<QHeaderView *>(&header), static_cast<QHeaderView *>(&stock)}) {
            view->setStyle(&style);
            view->setModel(&model);
        }
    }
    // By default a failed QCOMPARE returns from this helper only. The test is marked as failed,
    // but the calling slot runs on.
    void compare_sections()
    {
        for (int section = 0; section < model.columnCount(); ++section) {
            QCOMPARE(header.sectionSizeFromContents(section), stock.sectionSizeFromContents(section));
        }
    }
    // The model and the style come before the headers because members are destroyed in reverse
    // order. setModel() and setStyle() take no ownership, so both must outlive the views.
    QStandardItemModel model;
    SizingStyle style{0};
    ProbeHeader header{Qt::Horizontal};
    StockHeader stock{Qt::Horizontal};
};

// Holds a header with a recording style for the painting tests. It leaves the radius alone, so a
// test paints in style mode until it calls set_top_radius() with a positive value.
struct Fixture {
    explicit Fixture(const QStringList &headings)
    {
        model.setColumnCount(headings.size());
        model.setHorizontalHeaderLabels(headings);
        header.setModel(&model);
        header.setStyle(&style);
        header.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    std::vector<PaintOp> paint(const QRect &rect, int logical_index)
    {
        // The inner block ends the painter before the recorded operations are read. The rectangle
        // goes straight to paintSection(), so the result does not depend on the header's own
        // layout.
        RecordingPaintDevice device;
        {
            QPainter painter(&device);
            header.paintSection(&painter, rect, logical_index);
        }
        return device.ops();
    }
    QStandardItemModel model;
    RecordingStyle style;
    ProbeHeader header{Qt::Horizontal};
};

QPointF path_point(const QPainterPath &path, int i)
{
    const QPainterPath::Element e = path.elementAt(i);
    return QPointF(e.x, e.y);
}

}  // namespace

// A slot ending in _data fills the rows for the slot it is named after, which then runs once per
// row. QFETCH finds a column by its name and needs the same type as addColumn. Each run builds its
// own header, so no state passes from row to row.
class StatisticsHeaderViewTest : public QObject {
    Q_OBJECT
private slots:
    void construction_is_see_through()
    {
        StatisticsHeaderView header(Qt::Horizontal);
        // The viewport is checked as well as the header, since a scroll area shows its contents on
        // the viewport and an opaque one would still cover what lies behind.
        for (QWidget *widget : {static_cast<QWidget *>(&header), header.viewport()}) {
            QVERIFY(!widget->autoFillBackground());
            QVERIFY(widget->testAttribute(Qt::WA_TranslucentBackground));
            QVERIFY(widget->testAttribute(Qt::WA_NoSystemBackground));
            // A palette keeps its colours per group. Clearing only the active group would turn the
            // header opaque once its window lost focus or was disabled.
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                QCOMPARE(widget->palette().color(group, QPalette::Window).alpha(), 0);
                QCOMPARE(widget->palette().color(group, QPalette::Base).alpha(), 0);
            }
        }
        QCOMPARE(header.ink(), QColor(QStringLiteral("#25313D")));
        QCOMPARE(header.divider(), QColor(QStringLiteral("#C5D0EE")));
        QCOMPARE(header.top_radius(), 0.0);
    }

    void top_radius_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("stored");
        // Negative and NaN radii are both stored as 0, which means style mode. NaN needs its own
        // row because every ordered comparison with it is false, so a plain "below zero" test
        // would let it through.
        QTest::newRow("negative") << -3.0 << 0.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        // A radius below 1 is kept as it is and already selects flat mode: the switch is "greater
        // than 0", with no rounding to whole pixels.
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("fourteen") << 14.0 << 14.0;
    }
    void top_radius()
    {
        QFETCH(double, radius);
        QFETCH(double, stored);
        Fixture f({QStringLiteral("Word")});
        f.header.set_top_radius(radius);
        QCOMPARE(f.header.top_radius(), stored);
        f.paint(QRect(0, 0, 100, 30), 0);
        // Style mode asks the style for the section; flat mode does not.
        QCOMPARE(f.style.of(StyleCall::Control, QStyle::CE_HeaderSection).size(), stored > 0 ? 0u : 1u);
    }

    void style_positions_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("logical");
        QTest::addColumn<int>("position");
        QTest::newRow("one section") << 1 << 0 << int(QStyleOptionHeader::OnlyOneSection);
        QTest::newRow("two, first") << 2 << 0 << int(QStyleOptionHeader::Beginning);
        QTest::newRow("two, last") << 2 << 1 << int(QStyleOptionHeader::End);
        // With three sections the move below puts them on screen as 1, 2, 0. Section 1 is then
        // leftmost but must still be Middle, and section 2 stands in the middle but must still be
        // End.
        QTest::newRow("three, middle") << 3 << 1 << int(QStyleOptionHeader::Middle);
        QTest::newRow("three, last") << 3 << 2 << int(QStyleOptionHeader::End);
    }
    void style_positions()
    {
        QFETCH(int, count);
        QFETCH(int, logical);
        QFETCH(int, position);
        QStringList headings;
        for (int i = 0; i < count; ++i) headings << QStringLiteral("H%1").arg(i);
        Fixture f(headings);
        // Visual order must not matter: the position follows the logical index.
        if (count == 3) f.header.moveSection(0, 2);
        // The rectangle starts at 40 whichever section is painted, so the style must receive the
        // rectangle passed in and not one worked out from the section's place in the header.
        const QRect rect(40, 0, 90, 28);
        f.paint(rect, logical);
        const auto calls = f.style.of(StyleCall::Control, QStyle::CE_HeaderSection);
        QCOMPARE(calls.size(), 1u);
        QCOMPARE(calls[0].header_position, position);
        QCOMPARE(calls[0].header_section, logical);
        QCOMPARE(calls[0].rect, rect);
        // No text and no hover or pressed state reach the style.
        QVERIFY(!(calls[0].state & (QStyle::State_MouseOver | QStyle::State_Sunken)));
    }

    // Section at L = 40, W = 90 (right edge 129), 28 high (centre y 13).
    void flat_geometry_data()
    {
        QTest::addColumn<bool>("indicator_shown");
        QTest::addColumn<int>("sorted_section");
        QTest::addColumn<int>("order");
        QTest::addColumn<QVector<QPointF>>("chevron");
        // Section 0 is the one painted, so sorting by section 1 must leave it without a chevron.
        // The next row sorts by section 0 but hides the indicator, which must have the same
        // effect.
        QTest::newRow("not sorted") << true << 1 << int(Qt::AscendingOrder) << QVector<QPointF>{};
        QTest::newRow("indicator hidden") << false << 0 << int(Qt::AscendingOrder) << QVector<QPointF>{};
        // The tip is at x = 129 - 10 = 119 with an arm 3 to each side. The heights are 13 - 1.5 =
        // 11.5 and 13 + 1.5 = 14.5. As y grows downwards, the tip of an upward chevron has the
        // smaller y.
        QTest::newRow("ascending points up")
            << true << 0 << int(Qt::AscendingOrder)
            << QVector<QPointF>{{116, 14.5}, {119, 11.5}, {122, 14.5}};
        QTest::newRow("descending points down")
            << true << 0 << int(Qt::DescendingOrder)
            << QVector<QPointF>{{116, 11.5}, {119, 14.5}, {122, 11.5}};
    }
    void flat_geometry()
    {
        QFETCH(bool, indicator_shown);
        QFETCH(int, sorted_section);
        QFETCH(int, order);
        QFETCH(QVector<QPointF>, chevron);
        Fixture f({QStringLiteral("Word"), QStringLiteral("Count")});
        f.header.set_top_radius(14);
        f.header.setSortIndicatorShown(indicator_shown);
        f.header.setSortIndicator(sorted_section, Qt::SortOrder(order));
        const QColor ink(QStringLiteral("#102030"));
        const QColor divider(QStringLiteral("#AABBCC"));
        // Red, the middle colour, is expected by none of the checks below. It would show up if the
        // line, the text or the chevron took the wrong one of the three.
        f.header.set_colours(ink, QColor(Qt::red), divider);
        // The header's font is made bold so that the check for normal weight means something: flat
        // mode has to set the weight itself and not take it from the widget.
        QFont bold = f.header.font();
        bold.setBold(true);
        f.header.setFont(bold);

        const auto ops = f.paint(QRect(40, 0, 90, 28), 0);
        QVERIFY(f.style.calls.empty());

        // The operations are sorted by kind, so the test fixes what is drawn but not the order in
        // which the line, the text and the chevron are drawn.
        std::vector<PaintOp> lines;
        std::vector<PaintOp> paths;
        std::vector<PaintOp> texts;
        for (const PaintOp &op : ops) {
            QVERIFY2(op.kind != PaintOp::Rect, "the flat header fills nothing");
            if (op.kind == PaintOp::Line) lines.push_back(op);
            if (op.kind == PaintOp::Path) paths.push_back(op);
            if (op.kind == PaintOp::Text) texts.push_back(op);
        }
        QCOMPARE(lines.size(), 1u);
        // The divider runs along the last pixel row, 28 - 1 = 27, from the left edge at 40 to the
        // right edge at 40 + 90 - 1 = 129.
        QCOMPARE(lines[0].line, QLineF(40, 27, 129, 27));
        QCOMPARE(lines[0].pen.color(), divider);
        QCOMPARE(lines[0].pen.widthF(), 1.0);

        QCOMPARE(texts.size(), 1u);
        QCOMPARE(texts[0].text, QStringLiteral("Word"));
        QCOMPARE(texts[0].pen.color(), ink);
        QCOMPARE(texts[0].font.pixelSize(), 13);
        QCOMPARE(texts[0].font.weight(), int(QFont::Normal));
        // The text starts 6 pixels inside the section: 40 + 6 = 46.
        QCOMPARE(texts[0].rect.x(), 46.0);

        QCOMPARE(paths.size(), std::size_t(chevron.isEmpty() ? 0 : 1));
        if (!chevron.isEmpty()) {
            const QPainterPath &path = paths[0].path;
            // Three elements are one move and two lines, so the chevron is an open stroke. Closing
            // the path would add a fourth.
            QCOMPARE(path.elementCount(), 3);
            for (int i = 0; i < 3; ++i) QCOMPARE(path_point(path, i), chevron[i]);
            QCOMPARE(paths[0].pen.color(), ink);
            QCOMPARE(paths[0].pen.widthF(), 1.1);
            QCOMPARE(paths[0].pen.capStyle(), Qt::RoundCap);
            QCOMPARE(paths[0].pen.joinStyle(), Qt::RoundJoin);
        }
    }

    void long_heading_is_elided_to_the_text_rectangle_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("room");
        // A section 100 wide leaves 100 - 12 = 88 for the text. With the chevron shown another 14
        // go, which leaves 74.
        QTest::newRow("other section") << false << 88;
        QTest::newRow("sorted section") << true << 74;
    }
    void long_heading_is_elided_to_the_text_rectangle()
    {
        QFETCH(bool, sorted);
        QFETCH(int, room);
        const QString heading = QStringLiteral("Relative frequency per million words");
        Fixture f({heading});
        f.header.set_top_radius(1);
        // Both rows sort by section 0 and differ only in whether the indicator is shown, so the
        // flag alone decides how much room the text loses.
        f.header.setSortIndicatorShown(sorted);
        f.header.setSortIndicator(0, Qt::AscendingOrder);
        const auto texts = [&] {
            std::vector<PaintOp> found;
            for (const PaintOp &op : f.paint(QRect(0, 0, 100, 28), 0))
                if (op.kind == PaintOp::Text) found.push_back(op);
            return found;
        }();
        QCOMPARE(texts.size(), 1u);
        // Elision depends on the font's metrics, so the expected text has to be worked out in the
        // font flat mode draws with: 13 pixels, normal weight.
        QFont font = f.header.font();
        font.setPixelSize(13);
        font.setWeight(QFont::Normal);
        QCOMPARE(texts[0].text, QFontMetrics(font).elidedText(heading, Qt::ElideRight, room));
        // Guards against an empty success: if the heading fitted, elidedText() would return it
        // whole and the comparison above would pass without any elision.
        QVERIFY(texts[0].text.endsWith(QChar(0x2026)));
    }

    void absent_heading_still_gets_its_chevron()
    {
        Fixture f({QStringLiteral("Word")});
        f.header.set_top_radius(1);
        f.header.setSortIndicatorShown(true);
        // The model has one column, so section 3 has no heading. The chevron must depend only on
        // the sorted section and the indicator flag, not on there being text.
        f.header.setSortIndicator(3, Qt::AscendingOrder);
        const auto ops = f.paint(QRect(0, 0, 60, 20), 3);
        int paths = 0;
        for (const PaintOp &op : ops) {
            // Either no text operation or one with an empty string is accepted.
            QVERIFY(op.kind != PaintOp::Text || op.text.isEmpty());
            paths += op.kind == PaintOp::Path;
        }
        QCOMPARE(paths, 1);
    }

    void invalid_rectangle_paints_nothing()
    {
        Fixture f({QStringLiteral("Word")});
        RecordingPaintDevice device;
        QPainter painter(&device);
        const QPen pen(Qt::green, 3);
        painter.setPen(pen);
        // A width of 0 makes the QRect invalid. The painter is kept here, rather than inside
        // Fixture::paint(), so that its pen can be read back afterwards.
        f.header.paintSection(&painter, QRect(0, 0, 0, 20), 0);
        QCOMPARE(painter.pen(), pen);
        painter.end();
        QVERIFY(device.ops().empty());
        QVERIFY(f.style.calls.empty());
    }

    void sections_are_sized_as_the_stock_header_sizes_them_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QVariant>("role_font");
        QTest::addColumn<bool>("sort_indicator");
        // The list mixes an empty heading and letters outside ASCII with ordinary words, so sizes
        // must agree for these as well.
        const QStringList headings{QStringLiteral("Text file"), QStringLiteral("Words"), QString(),
                                   QStringLiteral("Corpus share"), QStringLiteral("\u00c7ok \u0441\u043b\u043e\u0432")};
        QFont light = QApplication::font();
        light.setWeight(QFont::Light);
        QFont large = QApplication::font();
        large.setPixelSize(30);
        QTest::newRow("the header's font") << headings << QVariant() << false;
        QTest::newRow("the header's font, sorted") << headings << QVariant() << true;
        QTest::newRow("a light font from the model") << headings << QVariant(light) << false;
        QTest::newRow("a large font from the model, sorted") << headings << QVariant(large) << true;
    }

    void sections_are_sized_as_the_stock_header_sizes_them()
    {
        QFETCH(QStringList, headings);
        QFETCH(QVariant, role_font);
        QFETCH(bool, sort_indicator);
        SizeFixture f(headings, role_font);
        f.header.setSortIndicatorShown(sort_indicator);
        f.stock.setSortIndicatorShown(sort_indicator);
        f.compare_sections();
        // Asked again, from what was kept.
        f.compare_sections();
        // sizeHint() covers the header as a whole, beyond the single sections compared above.
        QCOMPARE(f.header.sizeHint(), f.stock.sizeHint());
    }

    void kept_sizes_follow_the_style_the_font_and_the_indicator()
    {
        SizeFixture f({QStringLiteral("Speaker"), QStringLiteral("Unique words")});
        f.compare_sections();
        // Every heading grows by 17 pixels under this style, so a size kept from the old style
        // cannot match by chance. Each later step likewise changes both headers and compares
        // again, which shows up any size kept too long.
        SizingStyle wider(17);
        f.header.setStyle(&wider);
        f.stock.setStyle(&wider);
        f.compare_sections();
        QFont large = f.header.font();
        large.setPixelSize(40);
        f.header.setFont(large);
        f.stock.setFont(large);
        f.compare_sections();
        f.header.setSortIndicatorShown(true);
        f.stock.setSortIndicatorShown(true);
        f.compare_sections();
        // A heading that changes is measured anew.
        f.model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Words"));
        f.compare_sections();
    }

    void headings_measured_ahead_are_not_measured_again()
    {
        QFont light = QApplication::font();
        light.setWeight(QFont::Light);
        const QStringList headings{QStringLiteral("Text file"), QStringLiteral("Words"), QStringLiteral("Share")};
        SizingStyle style(0);
        ProbeHeader header(Qt::Horizontal);
        header.setStyle(&style);
        // Measuring ahead needs no model: the font and the headings are passed in. The style is
        // set first, because the sizes come from it.
        header.measure_ahead(light, headings);
        const int measured = style.measured_headings;
        // With the sort indicator and without.
        QCOMPARE(measured, 2 * headings.size());

        QStandardItemModel model;
        model.setColumnCount(headings.size());
        model.setHorizontalHeaderLabels(headings);
        for (int column = 0; column < headings.size(); ++column) {
            // The model has to hand out the same font that was measured ahead, since a size holds
            // only for the font it was measured in.
            model.setHeaderData(column, Qt::Horizontal, light, Qt::FontRole);
        }
        header.setModel(&model);
        StockHeader stock(Qt::Horizontal);
        // The stock header shares the counting style, so its own measurements are counted too and
        // have to be allowed for in the final total.
        stock.setStyle(&style);
        stock.setModel(&model);
        for (const bool sort_indicator : {false, true}) {
            header.setSortIndicatorShown(sort_indicator);
            stock.setSortIndicatorShown(sort_indicator);
            for (int section = 0; section < headings.size(); ++section) {
                QCOMPARE(header.sectionSizeFromContents(section), stock.sectionSizeFromContents(section));
            }
        }
        // For three headings, measuring ahead counts 2 * 3 = 6 and the stock header adds 6 more,
        // giving 12. Any heading measured again by the tested header would push the count higher.
        QCOMPARE(style.measured_headings, measured + 2 * headings.size());
    }

    void painter_left_as_it_came()
    {
        // The radius stays at 0, so this covers style mode.
        Fixture f({QStringLiteral("Word")});
        f.header.setSortIndicatorShown(true);
        RecordingPaintDevice device;
        QPainter painter(&device);
        const QPen pen(Qt::green, 3);
        const QFont font(QStringLiteral("Serif"), 31);
        painter.setPen(pen);
        painter.setFont(font);
        // The font is read back from the painter because setFont() resolves it against the
        // device's font, and the result need not equal the font passed in.
        const QFont before = painter.font();
        f.header.paintSection(&painter, QRect(0, 0, 80, 20), 0);
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.font(), before);
    }
};

// QTEST_MAIN sets up the application object that widgets and fonts need before any slot runs. The
// moc file is included after it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(StatisticsHeaderViewTest)
#include "test_statistics_header_view.moc"
