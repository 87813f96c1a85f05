// Pictures of the painted tables and controls in their default colours, kept in
// $VELDRAN_SCREENSHOT_DIR for a person to look at. Each picture is also checked at the
// pixels that show its defining colours, so a control that stops painting its part
// fails here too.

#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_find_arrow_button.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/calm_query_clear_button.h"
#include "widgets/calm_scope_arrow_button.h"
#include "widgets/calm_word_list_header.h"
#include "widgets/centered_check_box_delegate.h"
#include "widgets/clickable_label.h"
#include "widgets/statistics_header_view.h"
#include "widgets/statistics_metric_icon.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "widgets/word_list_sidebar_delegate.h"

#include "base/item_roles_and_limits.h"
#include "support/test_support.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListView>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QtTest>

namespace {

// Shows the widget before grabbing it, so that layout, polishing and pending events are done when
// the picture is taken. The results of waiting and of saving are both ignored: a window that is
// not exposed in time, or a picture that cannot be written, does not fail the test by itself. The
// image returned is the one the pixel checks read.
QImage shoot(QWidget &widget, const QString &name)
{
    widget.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    QImage image = widget.grab().toImage();
    image.save(veldran::test::screenshot_path(name));
    return image;
}

// The colour at a point of `child`, in an image of `top`.
QString pixel(const QImage &image, QWidget *top, QWidget *child, QPoint point)
{
    // The grabbed image is in device pixels, while the point is in the child's logical
    // coordinates. At a ratio of 2, the point (141, 1) of a child at the origin is read at (282,
    // 2). `top` must be the widget that was grabbed, or the mapping is off.
    const QPoint at = child->mapTo(top, point) * image.devicePixelRatio();
    // name() gives lower-case hex digits; the expected colours are written in upper case.
    return QColor(image.pixel(at)).name().toUpper();
}

}  // namespace

// Each slot builds one scene, saves it through shoot() and then probes single pixels. Only the
// probed places can fail; the rest of a picture is for the eye.
class PaintedScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. A fixed style keeps the desktop's native one from changing
    // the probed pixels.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void statistics_table()
    {
        QStandardItemModel model(3, 4);
        model.setHorizontalHeaderLabels(
            {QString(), QStringLiteral("Text"), QStringLiteral("Words"), QStringLiteral("Share of words")});
        const QStringList texts{QStringLiteral("interview_03.txt"), QStringLiteral("focus_group_a.txt"),
                                QStringLiteral("a_transcript_with_a_rather_long_name.txt")};
        const QList<Qt::CheckState> states{Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked};
        const QList<double> shares{25.0, 60.0, 15.0};
        // The rows cover the three check states and fall in word count (4000, 3000, 2000), which
        // agrees with the descending indicator set on column 2 below. Nothing sorts the table; the
        // indicator is only shown.
        for (int row = 0; row < 3; ++row) {
            model.setData(model.index(row, 0), states[row], Qt::CheckStateRole);
            model.setData(model.index(row, 1), texts[row]);
            model.setData(model.index(row, 2), 4000 - 1000 * row);
            // The share goes into Qt::UserRole, not the display role, so this column has no
            // display text in the model.
            model.setData(model.index(row, 3), shares[row], Qt::UserRole);
        }
        QTableView table;
        table.resize(640, 180);
        // A font size in pixels does not follow the screen's resolution, which keeps the text in
        // proportion to the fixed column widths.
        QFont small = table.font();
        small.setPixelSize(12);
        table.setFont(small);
        table.setModel(&model);
        auto *header = new StatisticsHeaderView(Qt::Horizontal, &table);
        table.setHorizontalHeader(header);
        header->set_top_radius(14);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(2, Qt::DescendingOrder);
        // A view does not take ownership of its delegates. The table as parent is what deletes
        // them.
        table.setItemDelegateForColumn(0, new CenteredCheckBoxDelegate(&table));
        table.setItemDelegateForColumn(1, new StatisticsPrimaryDelegate(&table));
        auto *percentages = new StatisticsPercentageDelegate(&table);
        table.setItemDelegateForColumn(3, percentages);
        table.setColumnWidth(0, 40);
        table.setColumnWidth(1, 200);
        table.setColumnWidth(2, 100);
        table.setColumnWidth(3, 240);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        // The selection takes in the whole of row 1, while the current index picks one cell in it.
        // Rows 0 and 2 stay unselected, and row 0 serves as the counterpart in the checks below.
        table.selectRow(1);
        table.setCurrentIndex(model.index(1, 1));

        const QImage image = shoot(table, QStringLiteral("statistics-table.png"));
        QWidget *viewport = table.viewport();
        // visualRect answers in viewport coordinates, so the viewport, not the table, is passed to
        // pixel() as the child. Asking after the picture is taken means the layout is the one
        // painted.
        const QRect selected = table.visualRect(model.index(1, 1));
        const QRect unselected = table.visualRect(model.index(0, 1));
        // The accent at the left of the selected row is exactly three pixels wide: offsets 0, 1
        // and 2 have the colour, offset 3 must not, and the unselected row has none.
        for (const int x : {0, 1, 2}) {
            QCOMPARE(pixel(image, &table, viewport, QPoint(selected.left() + x, selected.center().y())),
                     QStringLiteral("#00B6AD"));
        }
        QVERIFY(pixel(image, &table, viewport, QPoint(selected.left() + 3, selected.center().y())) !=
                QStringLiteral("#00B6AD"));
        QVERIFY(pixel(image, &table, viewport, QPoint(unselected.left() + 1, unselected.center().y())) !=
                QStringLiteral("#00B6AD"));
        // 25 %: filled near the start of the bar, track near its end.
        const QRect cell = table.visualRect(model.index(0, 3));
        // Takes the bar's place from the delegate itself, so a change of its margins does not
        // break the test.
        const QRectF bar = StatisticsPercentageDelegate::bar_rect(cell);
        const int middle = static_cast<int>(bar.top()) + 2;
        // Probes 4 px in from either end. With a share of 25 the fill ends after the first
        // quarter, so the left probe meets the fill and the right one the track. Row 0 is used
        // because it is not selected.
        QCOMPARE(pixel(image, &table, viewport, QPoint(static_cast<int>(bar.left()) + 4, middle)),
                 QStringLiteral("#00B6AD"));
        QCOMPARE(pixel(image, &table, viewport, QPoint(static_cast<int>(bar.right()) - 4, middle)),
                 QStringLiteral("#DCE4EC"));
    }

    void word_list_comparison()
    {
        QStandardItemModel model(4, 6);
        model.setHorizontalHeaderLabels({QStringLiteral("Word"), QStringLiteral("A frequency"),
                                         QStringLiteral("A per 1,000"), QStringLiteral("B frequency"),
                                         QStringLiteral("B per 1,000"), QString::fromUtf8("A \u2212 B")});
        // The comparison is marked by a dynamic property on the model, not by a call on the
        // header.
        model.setProperty("word_list_comparison", true);
        const QStringList words{QStringLiteral("yeah"), QStringLiteral("like"), QStringLiteral("know"),
                                QStringLiteral("mean")};
        // The values tell the cells apart: row 0, column 1 holds 501 and row 3, column 5 holds
        // 205. Each column falls from top to bottom, in keeping with the descending indicator on
        // section 1.
        for (int row = 0; row < 4; ++row) {
            model.setData(model.index(row, 0), words[row]);
            for (int column = 1; column < 6; ++column)
                model.setData(model.index(row, column), 100 * (5 - row) + column);
        }
        QTableView table;
        table.resize(720, 170);
        table.setModel(&model);
        auto *header = new CalmWordListHeader(Qt::Horizontal, &table);
        table.setHorizontalHeader(header);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(1, Qt::DescendingOrder);
        header->setMinimumHeight(31);
        // Equal widths make the positions easy to follow: section 1 starts at 110, section 4 at
        // 440, and all six take 660 of the table's 720 px.
        for (int column = 0; column < 6; ++column)
            table.setColumnWidth(column, 110);

        const QImage image = shoot(table, QStringLiteral("word-list-comparison.png"));
        // Section positions are relative to the header's viewport, so this is the child to map
        // from.
        QWidget *sections = header->viewport();
        const int middle = header->height() / 2;
        struct Expected {
            int section;
            const char *band;
            const char *fill;
        };
        // One section from each group: 1 belongs to A, 4 to B. In both, the top two pixel rows
        // carry the group's strong band and the middle of the header its pale fill. Section 1 is
        // also the sorted one, so the indicator must not disturb these points.
        for (const Expected &e : {Expected{1, "#B53464", "#F2D6E1"}, Expected{4, "#87919E", "#E7E9ED"}}) {
            const int left = header->sectionViewportPosition(e.section);
            QCOMPARE(pixel(image, &table, sections, QPoint(left + 3, 0)), QString::fromLatin1(e.band));
            QCOMPARE(pixel(image, &table, sections, QPoint(left + 3, 1)), QString::fromLatin1(e.band));
            QCOMPARE(pixel(image, &table, sections, QPoint(left + 3, middle)), QString::fromLatin1(e.fill));
        }
        // The bar between the groups, at the right of section 2.
        const int right_of_a = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
        // Section 2 covers x 220 to 329, so the bar is expected at 328 and 329, inside the
        // section's own right edge.
        QCOMPARE(pixel(image, &table, sections, QPoint(right_of_a - 1, middle)), QStringLiteral("#39424C"));
        QCOMPARE(pixel(image, &table, sections, QPoint(right_of_a, middle)), QStringLiteral("#39424C"));
    }

    // The controls are created without a parent. Adding them to the layouts makes the gallery
    // their parent, and it deletes them when it goes out of scope.
    void controls_gallery()
    {
        QWidget gallery;
        gallery.setObjectName(QStringLiteral("controlsGallery"));
        gallery.resize(560, 300);
        auto *grid = new QGridLayout(&gallery);

        auto *tabs = new StatisticsSegmentedTabBar;
        tabs->setExpanding(false);
        tabs->setDrawBase(false);
        tabs->addTab(QStringLiteral("Texts"));
        tabs->addTab(QStringLiteral("Speakers"));
        // The fixed size keeps the two probed points at the end on the same parts of the tab bar,
        // whatever the layout does around it.
        tabs->setFixedSize(188, 29);
        grid->addWidget(tabs, 0, 0, 1, 2);

        auto *combo = new CalmMatchComboBox;
        combo->addItems({QStringLiteral("Exact"), QStringLiteral("Contains")});
        combo->setFixedSize(120, 30);
        // As the theme does: the native arrow gives way to the painted chevron.
        combo->setStyleSheet(QStringLiteral("QComboBox::down-arrow {image: none; width: 0px;}"));
        grid->addWidget(combo, 0, 2);

        auto *buttons = new QHBoxLayout;
        auto *clear = new CalmQueryClearButton;
        clear->setFixedSize(22, 22);
        auto *chevron = new CalmChevronToolButton;
        chevron->setText(QStringLiteral("Export"));
        chevron->setToolButtonStyle(Qt::ToolButtonTextOnly);
        chevron->setFixedSize(96, 26);
        auto *closed = new CalmScopeArrowButton;
        // The same button class appears twice, since its arrow type sets the direction: right for
        // closed, down for open.
        closed->setArrowType(Qt::RightArrow);
        closed->setFixedSize(24, 24);
        auto *open = new CalmScopeArrowButton;
        open->setArrowType(Qt::DownArrow);
        open->setFixedSize(24, 24);
        auto *previous = new CalmFindArrowButton(QStringLiteral("up"));
        previous->setFixedSize(24, 24);
        auto *next = new CalmFindArrowButton(QStringLiteral("down"));
        next->setFixedSize(24, 24);
        // The element type has to be spelled out: the pointers are of different classes, and no
        // common type can be deduced from a plain braced list.
        for (QWidget *button : std::initializer_list<QWidget *>{clear, chevron, closed, open, previous, next}) {
            buttons->addWidget(button);
        }
        auto *label = new ClickableLabel(QStringLiteral("Speakers: 4"));
        buttons->addWidget(label);
        grid->addLayout(buttons, 1, 0, 1, 3);

        auto *icons = new QHBoxLayout;
        for (const QString kind : {"words", "unique", "texts", "speakers", "lexical_diversity"}) {
            auto *icon = new StatisticsMetricIcon(kind);
            icon->setFixedSize(40, 40);
            icons->addWidget(icon);
        }
        grid->addLayout(icons, 2, 0, 1, 3);

        QStandardItemModel words;
        // The rows bring together the cases that are hard to fit: a long word with a seven-digit
        // count competing for 200 px, a short one, and one with an invalid QVariant, meaning no
        // frequency at all.
        const QList<std::pair<QString, QVariant>> rows{{QStringLiteral("yeah"), 12034},
                                                       {QStringLiteral("incomprehensible"), 1234567},
                                                       {QStringLiteral("like"), 987},
                                                       {QStringLiteral("mm"), QVariant()}};
        for (const auto &[word, frequency] : rows) {
            auto *item = new QStandardItem(word);
            item->setData(frequency, WORD_LIST_FREQUENCY_ROLE);
            words.appendRow(item);
        }
        auto *sidebar = new QListView;
        sidebar->setModel(&words);
        sidebar->setItemDelegate(new WordListSidebarDelegate(sidebar));
        sidebar->setFixedSize(200, 100);
        // Makes the crowded row the current one, so the picture shows the longest word and count
        // in the selected look.
        sidebar->setCurrentIndex(words.index(1, 0));
        grid->addWidget(sidebar, 3, 0, 1, 2);

        const QImage image = shoot(gallery, QStringLiteral("controls-gallery.png"));
        // The group ground above the second tab's segment, and the current segment's fill
        // left of its label.
        QCOMPARE(pixel(image, &gallery, tabs, QPoint(141, 1)), QStringLiteral("#263957"));
        // The first tab added becomes current without a call, so a point near the left end lies in
        // the current segment.
        QCOMPARE(pixel(image, &gallery, tabs, QPoint(10, 14)), QStringLiteral("#132941"));
    }
};

QTEST_MAIN(PaintedScreenshotsTest)
#include "test_painted_screenshots.moc"
