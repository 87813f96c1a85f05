// The single-layout text delegate against the standard delegate: each cell is painted by
// both into its own image and the images must agree on every pixel, with and without a
// style sheet like the results table's.

#include "widgets/single_layout_text_delegate.h"

#include "support/pixel_difference.h"

#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QtTest>

namespace {

// Renders one table cell, then a whole table viewport, through QStyledItemDelegate and
// SingleLayoutTextDelegate, and fails with the text of the first pixel difference. A Fixture holds
// a view and its model; its option() builds the cell's style option and its paint() runs a
// delegate over a fresh image. The cell test reads its text, alignment, size and flags from a data
// table, prepares the item, and checks which path the delegate will take before comparing images.
// The viewport test leaves painting to a shown view and swaps the delegate between two grabs.
const QString RESULTS_SHEET =
    QStringLiteral("QTableView { background: transparent; alternate-background-color: transparent; color: #1d2430;"
                   " border: none; gridline-color: #d5dae1; selection-background-color: #cfe3f7;"
                   " selection-color: #0b2540; outline: none; font-size: 13px; }");

constexpr int LINE = 17;  // a 13 px DejaVu Sans line, rounded up
// Room for one 17 px line but not for two (34 px), so wrapped text overflows this row.
constexpr int ONE_LINE_ROW = 27;
// 3 * 17 + 2 = 53 px: three full lines and 2 px to spare.
constexpr int THREE_LINE_ROW = 3 * LINE + 2;

// Bit flags, combined with | into the int column "flags". option() turns selected, focused,
// inactive and disabled into style state; bold, coloured and mirrored are applied by the test to
// the item or the view.
enum Cell : int {
    plain = 0,
    selected = 1,
    focused = 2,
    inactive = 4,
    bold = 8,
    coloured = 16,
    disabled = 32,
    mirrored = 64,  // the view laid out right to left
};

// Makes the protected initStyleOption() callable, so that the test can ask draws_text_itself()
// about the same filled-in option that painting would work from.
class OpenDelegate : public SingleLayoutTextDelegate {
public:
    using SingleLayoutTextDelegate::initStyleOption;
};

class OptionView : public QTableView {
public:
    // viewOptions() is protected in QTableView. The result is a copy, so option() can change it
    // without touching the view.
    QStyleOptionViewItem options() const { return viewOptions(); }
};

struct Fixture {
    // Sets the 13 px font with or without the sheet, so both variants lay out text at the same
    // size and the row heights above hold for both.
    explicit Fixture(bool sheet)
    {
        QFont font = view.font();
        font.setPixelSize(13);
        view.setFont(font);
        if (sheet) {
            view.setStyleSheet(RESULTS_SHEET);
            // The cell test never shows the view, so the sheet has to be applied here; otherwise
            // the options could be read before its font and colours take effect.
            view.ensurePolished();
        }
        model.setRowCount(1);
        model.setColumnCount(1);
        view.setModel(&model);
        view.setWordWrap(true);
    }

    // The cell as the view hands it to its delegate.
    QStyleOptionViewItem option(const QSize &size, int flags) const
    {
        QStyleOptionViewItem option = view.options();
        // The cell starts away from the origin, so a delegate that mixes up cell and painter
        // coordinates shifts its text and fails the comparison.
        option.rect = QRect(QPoint(5, 3), size);
        // Set by hand because the view is not in an active window during the cell test; the
        // inactive flag takes it away again below.
        option.state |= QStyle::State_Active;
        if (flags & selected) {
            option.state |= QStyle::State_Selected;
        }
        if (flags & focused) {
            option.state |= QStyle::State_HasFocus;
        }
        if (flags & inactive) {
            option.state &= ~QStyle::State_Active;
        }
        if (flags & disabled) {
            option.state &= ~QStyle::State_Enabled;
        }
        return option;
    }

    QImage paint(const QStyledItemDelegate &delegate, const QStyleOptionViewItem &option) const
    {
        // Leaves a margin round the cell to catch paint that strays outside it. A 120 x 27 cell
        // gets a 135 x 36 image and covers x 5 to 124 and y 3 to 29, which leaves 5 px on the
        // left, 3 above, 10 on the right and 6 below.
        QImage image(option.rect.adjusted(-5, -3, 5, 3).size() + QSize(5, 3), QImage::Format_ARGB32_Premultiplied);
        // Off-white and opaque, so an area left unpainted can be told from one painted white.
        image.fill(QColor(250, 248, 240));
        QPainter painter(&image);
        // A pen of our own: the cell must not depend on it, nor leave it changed.
        painter.setPen(QColor(200, 0, 0));
        // Takes the option as the view would pass it, not one already run through
        // initStyleOption(); the delegate reads the text and the item's roles from the index.
        delegate.paint(&painter, option, model.index(0, 0));
        // Runs along the last row, below the cell: y = 35 for a 27 px cell that ends at y = 29. It
        // uses whatever pen, clip and transform the delegate left behind, so a leftover change
        // shows up as a pixel difference.
        painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
        return image;
    }

    // Declared before the model and so destroyed after it; setModel() does not give the view
    // ownership.
    OptionView view;
    QStandardItemModel model;
};

// The height of one laid-out line of the cells' font.
qreal line_height()
{
    // Fonts need the application object, so this is a function called while the data table is
    // built and not a constant beside LINE.
    QFont font;
    font.setPixelSize(13);
    QTextLayout layout(QStringLiteral("x"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Read after endLayout(), because the line was given no width of its own and is complete only
    // once the layout is finished.
    return line.height();
}

// Plain ints, to fit both the "alignment" column and the value stored under Qt::TextAlignmentRole.
const int CENTRE = int(Qt::AlignCenter);
const int RIGHT = int(Qt::AlignRight | Qt::AlignVCenter);
const int LEFT = int(Qt::AlignLeft | Qt::AlignVCenter);
const int TOP = int(Qt::AlignLeft | Qt::AlignTop);
const int BOTTOM = int(Qt::AlignRight | Qt::AlignBottom);

}  // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot with the same name without the ending.
class SingleLayoutTextDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void cells_match_the_standard_delegate_data()
    {
        // Column names and types must match the QFETCH lines of the test, which look them up by
        // name at run time.
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("ours");

        const QString two_lines = QStringLiteral("the quick brown fox jumps over");
        const QString many_lines =
            QStringLiteral("so I said to him well you know we could always go down to the harbour and"
                           " look at the boats if the weather holds up until the afternoon");
        const QString long_word = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän");
        struct Case {
            const char *name;
            QString text;
            int alignment;
            QSize size;
            int flags;
            bool ours;
        };
        // The last field says whether draws_text_itself() must accept the cell. It is false for
        // the two focused cells, the empty text and the text with U+009C, which Qt uses to
        // separate length variants; their pixels are compared all the same. In the half-line case
        // a 15 px line gives int(22.5) = 22 px, so 7 px of the second line show, under half of it.
        const QList<Case> cases{
            {"short", QStringLiteral("yeah"), CENTRE, {120, ONE_LINE_ROW}, plain, true},
            {"wraps to two lines and fits", two_lines, LEFT, {140, THREE_LINE_ROW}, plain, true},
            {"overflows a one-line row", many_lines, CENTRE, {150, ONE_LINE_ROW}, plain, true},
            {"overflows three lines", many_lines, LEFT, {150, THREE_LINE_ROW}, plain, true},
            {"overflows from the top", many_lines, TOP, {150, THREE_LINE_ROW}, plain, true},
            // Shows just under half of the second line when that half is counted in
            // whole pixels, as the standard delegate counts it.
            {"half of the next line, whole pixels",
             many_lines,
             TOP,
             {150, static_cast<int>(line_height() * 1.5)},
             plain,
             true},
            {"overflows from the bottom", many_lines, BOTTOM, {150, THREE_LINE_ROW}, plain, true},
            {"one word wider than the cell", long_word, CENTRE, {90, ONE_LINE_ROW}, plain, true},
            {"long word then words", long_word + QStringLiteral(" and more"), LEFT, {90, THREE_LINE_ROW}, plain, true},
            {"right-aligned left context", QStringLiteral("and then we went"), RIGHT, {200, ONE_LINE_ROW}, plain, true},
            {"right-aligned and wrapped", many_lines, RIGHT, {160, THREE_LINE_ROW}, plain, true},
            {"centred and wrapped", two_lines, CENTRE, {110, THREE_LINE_ROW}, plain, true},
            {"bold token", QStringLiteral("harbour"), CENTRE, {100, ONE_LINE_ROW}, bold, true},
            {"bold token elided", long_word, CENTRE, {70, ONE_LINE_ROW}, bold | coloured, true},
            {"foreground colour", QStringLiteral("boats"), CENTRE, {100, ONE_LINE_ROW}, coloured, true},
            {"selected", two_lines, LEFT, {140, THREE_LINE_ROW}, selected, true},
            {"selected with foreground",
             QStringLiteral("boats"),
             CENTRE,
             {100, ONE_LINE_ROW},
             selected | coloured,
             true},
            {"selected, window inactive", many_lines, CENTRE, {150, ONE_LINE_ROW}, selected | inactive, true},
            {"window inactive", QStringLiteral("weather"), RIGHT, {100, ONE_LINE_ROW}, inactive, true},
            {"disabled", QStringLiteral("weather"), LEFT, {100, ONE_LINE_ROW}, disabled, true},
            {"current cell", many_lines, CENTRE, {150, ONE_LINE_ROW}, focused, false},
            {"current and selected", QStringLiteral("boats"), LEFT, {100, ONE_LINE_ROW}, focused | selected, false},
            {"empty", QString(), CENTRE, {100, ONE_LINE_ROW}, selected, false},
            {"tab", QStringLiteral("well\tyou know"), LEFT, {140, ONE_LINE_ROW}, plain, true},
            {"tab in a narrow cell", QStringLiteral("well\tyou know what"), LEFT, {60, THREE_LINE_ROW}, plain, true},
            {"combining marks",
             QStringLiteral("cafe\u0301 na\u0308ive e\u0300\u0323"),
             CENTRE,
             {120, ONE_LINE_ROW},
             plain,
             true},
            {"right to left",
             QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd and hello"),
             RIGHT,
             {150, ONE_LINE_ROW},
             plain,
             true},
            {"right to left wrapped",
             QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645 \u0641\u064a \u0627\u0644\u0645\u064a"
                            "\u0646\u0627\u0621 \u0627\u0644\u064a\u0648\u0645 \u0635\u0628\u0627\u062d\u0627"),
             LEFT,
             {80, ONE_LINE_ROW},
             plain,
             true},
            {"mirrored view", QStringLiteral("and then we went"), RIGHT, {200, ONE_LINE_ROW}, mirrored, true},
            {"mirrored view, elided", many_lines, LEFT, {150, THREE_LINE_ROW}, mirrored | selected, true},
            {"line separator",
             QStringLiteral("first line\u2028second line\u2028third line"),
             LEFT,
             {150, THREE_LINE_ROW},
             plain,
             true},
            {"line separator overflowing",
             QStringLiteral("first line\u2028second line\u2028third line"),
             CENTRE,
             {150, ONE_LINE_ROW},
             plain,
             true},
            {"narrow column", QStringLiteral("harbour"), CENTRE, {10, ONE_LINE_ROW}, plain, true},
            {"narrow column, words", many_lines, RIGHT, {10, THREE_LINE_ROW}, selected, true},
            {"length variants", QStringLiteral("a long variant\u009cshort"), LEFT, {40, ONE_LINE_ROW}, plain, false},
        };
        for (const bool sheet : {false, true}) {
            for (const Case &c : cases) {
                // The suffix keeps row names distinct between the two passes. The row stores
                // copies of the values, so the local list may go away when the function returns.
                QTest::addRow("%s%s", c.name, sheet ? ", results sheet" : "")
                    << sheet << c.text << c.alignment << c.size << c.flags << c.ours;
            }
        }
    }
    void cells_match_the_standard_delegate()
    {
        QFETCH(bool, sheet);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(QSize, size);
        QFETCH(int, flags);
        QFETCH(bool, ours);

        Fixture f(sheet);
        if (flags & mirrored) {
            // Has to come before f.option(), which copies the layout direction from the view.
            f.view.setLayoutDirection(Qt::RightToLeft);
        }
        auto *item = new QStandardItem(text);
        item->setData(alignment, Qt::TextAlignmentRole);
        if (flags & bold) {
            // Starting from the view's font keeps the 13 px size, so the bold cells differ from
            // the others in weight alone.
            QFont font = f.view.font();
            font.setBold(true);
            item->setData(font, Qt::FontRole);
        }
        if (flags & coloured) {
            item->setData(QColor(176, 36, 92), Qt::ForegroundRole);
        }
        // The model takes ownership of the item.
        f.model.setItem(0, 0, item);

        const QStyleOptionViewItem option = f.option(size, flags);
        OpenDelegate delegate;
        // A separate copy, since initStyleOption() writes the item's text, font and colours into
        // it while paint() below needs the untouched option.
        QStyleOptionViewItem initialised(option);
        QStyledItemDelegate standard;
        delegate.initStyleOption(&initialised, f.model.index(0, 0));
        // A case meant for the fast path that falls back would prove nothing.
        QCOMPARE(SingleLayoutTextDelegate::draws_text_itself(initialised), ours);

        const QImage expected = f.paint(standard, option);
        const QImage actual = f.paint(delegate, option);
        // An empty string means that the images agree; otherwise it becomes the failure message.
        const QString difference = veldran::test::first_pixel_difference(expected, actual);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The whole viewport of a table, painted by the view itself, for both delegates.
    void viewport_matches_the_standard_delegate_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("style") << false;
        QTest::newRow("results sheet") << true;
    }
    // Covers what the single-cell test cannot: options made by the view itself, with neighbouring
    // cells, grid lines and columns of different widths.
    void viewport_matches_the_standard_delegate()
    {
        QFETCH(bool, sheet);
        // Declared before the fixture so that it is destroyed after it. The view is a member of
        // the fixture as well as a child of this window, and it must leave its parent before the
        // window deletes its remaining children.
        QWidget window;
        Fixture f(sheet);
        f.view.setParent(&window);
        f.model.setRowCount(6);
        f.model.setColumnCount(4);
        const QStringList texts{QStringLiteral("and then we went down to the"), QStringLiteral("harbour"),
                                QStringLiteral("and looked at all the boats that were"), QStringLiteral("yeah")};
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Neighbouring cells get different texts, and odd rows repeat theirs to make it
                // longer: row 1, column 2 gives (1 + 2) % 4 = 3, "yeah", twice.
                auto *item = new QStandardItem(texts.at((row + column) % 4).repeated(1 + row % 2));
                item->setData(column == 0 ? RIGHT : CENTRE, Qt::TextAlignmentRole);
                f.model.setItem(row, column, item);
            }
        }
        f.view.setGeometry(0, 0, 520, 200);
        f.view.setColumnWidth(0, 180);
        f.view.setColumnWidth(1, 90);
        // Narrower than a word, like the "narrow column" cells above.
        f.view.setColumnWidth(2, 10);
        f.view.verticalHeader()->setDefaultSectionSize(ONE_LINE_ROW);
        // One taller row among 27 px ones, so wrapped text gets several lines in the same picture.
        f.view.verticalHeader()->resizeSection(2, THREE_LINE_ROW);
        f.view.selectRow(1);
        f.view.setCurrentIndex(f.model.index(3, 1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.view.setFocus();

        QStyledItemDelegate standard;
        f.view.setItemDelegate(&standard);
        // grab() paints the viewport there and then, so no wait for a paint event is needed.
        // Between the two grabs only the delegate is changed.
        const QImage expected = f.view.viewport()->grab().toImage();
        SingleLayoutTextDelegate delegate;
        f.view.setItemDelegate(&delegate);
        const QImage actual = f.view.viewport()->grab().toImage();
        // The view does not own its delegates, so the local one is taken out of use once its
        // picture exists.
        f.view.setItemDelegate(&standard);
        const QString difference = veldran::test::first_pixel_difference(expected, actual);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(SingleLayoutTextDelegateTest)
#include "test_single_layout_text_delegate.moc"
