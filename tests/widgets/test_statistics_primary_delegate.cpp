// The first-column delegate: no focus frame, the selection bar over the base painting,
// the display value as Python's text, and the tooltip rule (too wide: the window's own
// popup, else the platform tooltip with markup shown as written; fitting: every tooltip
// hidden and the event ignored).

#include "widgets/statistics_primary_delegate.h"

#include "fake_shell_owner.h"
#include "glyph_recording.h"
#include "widgets/veldran_tooltip_filter.h"
#include "widgets/veldran_tooltip_popup.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <memory>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;
using veldran::test::RecordingStyle;
using veldran::test::StyleCall;

namespace {

// A window offering the owner services, with or without its own tooltip filter.
class TooltipOwner : public FakeShellOwner {
public:
    // The flag decides which tooltip route the delegate can find: with true the window hands out
    // its own filter and that filter's popup, with false the getter returns null and the delegate
    // has to fall back on the platform tooltip.
    explicit TooltipOwner(bool with_filter) : filter(with_filter ? new VeldranTooltipFilter(this) : nullptr) {}
    VeldranTooltipFilter *veldran_tooltip_filter() const override { return filter; }
    // Leaves a trace in the request list instead of styling anything, so a test can tell from the
    // list alone whether the platform route was taken.
    void apply_tooltip_appearance() override { requests << QStringLiteral("apply tooltip appearance"); }
    VeldranTooltipFilter *filter;
};

// A table inside a window of the given kind: "filter", "owner" (services, no filter) or
// "plain" (a window without the owner services).
struct Fixture {
    // Only "plain" and "filter" are compared, so any other word builds a window with the owner
    // services and no filter.
    explicit Fixture(const QString &kind)
    {
        if (kind == QLatin1String("plain")) {
            window = std::make_unique<QWidget>();
        } else {
            auto owner_window = std::make_unique<TooltipOwner>(kind == QLatin1String("filter"));
            // The raw pointer is taken before the move below, which hands over ownership but
            // leaves the object where it is. It stays valid as long as the window does, and stays
            // null for the plain kind, so tests check it before use.
            owner = owner_window.get();
            owner->mode = QStringLiteral("light");
            window = std::move(owner_window);
        }
        // The window owns the layout and the view, so destroying the window takes them along. The
        // model is only lent to the view.
        auto *layout = new QVBoxLayout(window.get());
        view = new QTableView(window.get());
        layout->addWidget(view);
        view->setModel(&model);
        // The delegate is not installed on the view. Requests reach it by a direct call, so the
        // view's own event handling plays no part in the results.
        delegate = new StatisticsPrimaryDelegate(view);
    }
    // Sends a tooltip request for a cell `width` wide showing `value`.
    bool request(const QVariant &value, int width, QEvent::Type type = QEvent::ToolTip)
    {
        // A null value is stored as it is and stands for a cell without data.
        model.setData(model.index(0, 0), value, Qt::DisplayRole);
        // The option is filled by hand, so the cell width is the test's and not the column's. The
        // metrics must be those of the view, because the tooltip test works out its widths from
        // the same font.
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, 24);
        option.font = view->font();
        option.fontMetrics = view->fontMetrics();
        // The event is kept in the fixture so that its accepted flag can still be read after the
        // call. The next request replaces it.
        event = std::make_unique<QHelpEvent>(type, QPoint(4, 4), QPoint(300, 200));
        return delegate->helpEvent(event.get(), view, option, model.index(0, 0));
    }
    // Declared before the window and therefore destroyed after it, so the view never outlives its
    // model.
    QStandardItemModel model{1, 1};
    std::unique_ptr<QWidget> window;
    TooltipOwner *owner = nullptr;
    QTableView *view = nullptr;
    StatisticsPrimaryDelegate *delegate = nullptr;
    std::unique_ptr<QHelpEvent> event;
};

// Qt may close a tooltip a moment after being asked to, hence the wait. A failed wait marks the
// running test as failed but only leaves this helper.
void hide_platform_tooltip()
{
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

}  // namespace

class StatisticsPrimaryDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void painting_data()
    {
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected at the origin") << QRect(0, 0, 120, 24) << true;
        // The offset row shows that the bar follows the cell: it must come out at (40, 48), 3 wide
        // and 17 high.
        QTest::newRow("selected, offset row") << QRect(40, 48, 80, 17) << true;
        QTest::newRow("unselected") << QRect(0, 0, 120, 24) << false;
    }
    void painting()
    {
        QFETCH(QRect, cell);
        QFETCH(bool, selected);
        QTableView view;
        RecordingStyle style;
        view.setStyle(&style);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("Speaker A"));
        StatisticsPrimaryDelegate delegate(&view);
        delegate.set_colour(QStringLiteral("#123456"));
        QStyleOptionViewItem option;
        option.rect = cell;
        option.widget = &view;
        // Focus is set in every row, so the later check that the style never sees it has something
        // to prove.
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        if (selected)
            option.state |= QStyle::State_Selected;
        // The painter lives in its own block so that it has finished with the device before the
        // recorded shapes are read.
        RecordingPaintDevice device;
        {
            QPainter painter(&device);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // The base delegate draws a cell through this one style call. The state recorded with it
        // shows what the delegate passed on: focus removed, selection kept.
        const std::vector<StyleCall> items = style.of(StyleCall::Control, QStyle::CE_ItemViewItem);
        QCOMPARE(items.size(), 1u);
        QVERIFY(!items[0].state.testFlag(QStyle::State_HasFocus));
        QCOMPARE(items[0].state.testFlag(QStyle::State_Selected), selected);
        QVERIFY(style.of(StyleCall::Primitive, QStyle::PE_FrameFocusRect).empty());

        const std::vector<PaintOp> &ops = device.ops();
        // Looks through all shapes, not just the last, so an unselected cell with a bar anywhere
        // in its painting fails.
        bool bar_found = false;
        for (const PaintOp &op : ops) {
            bar_found = bar_found || (op.kind == PaintOp::Rect && op.brush.color() == QColor("#123456"));
        }
        QCOMPARE(bar_found, selected);
        if (selected) {
            // Over everything the base painted: the last shape.
            QCOMPARE(ops.back().kind, PaintOp::Rect);
            QCOMPARE(ops.back().rect, QRectF(cell.x(), cell.y(), 3, cell.height()));
            QCOMPARE(ops.back().brush.color(), QColor(QStringLiteral("#123456")));
        }
    }

    void tooltip_text_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // The first five rows are values that Python counts as false, and each gives an empty
        // text, which later means no tooltip.
        QTest::newRow("missing") << QVariant() << "";
        QTest::newRow("zero") << QVariant(0) << "";
        QTest::newRow("zero float") << QVariant(0.0) << "";
        QTest::newRow("false") << QVariant(false) << "";
        QTest::newRow("empty text") << QVariant(QString()) << "";
        QTest::newRow("one float keeps its fraction") << QVariant(1.0) << "1.0";
        QTest::newRow("float") << QVariant(0.1) << "0.1";
        // Not-a-number is unequal to zero and so counts as true, unlike 0.0 above.
        QTest::newRow("nan is true") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "nan";
        QTest::newRow("true") << QVariant(true) << "True";
        QTest::newRow("integer") << QVariant(-12) << "-12";
        QTest::newRow("text as written") << QVariant(QStringLiteral("<laughs>")) << "<laughs>";
        // The text "0" is not empty and so counts as true, although the number 0 does not.
        QTest::newRow("zero as text is true") << QVariant(QStringLiteral("0")) << "0";
    }
    void tooltip_text()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(StatisticsPrimaryDelegate::tooltip_text(value), text);
    }

    void tooltip_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("extra_width");  // the cell's width less 12 less the text's advance
        QTest::addColumn<bool>("shown");
        // Starts with something shaped like a tag, so these rows also cover text that must not
        // lose its angle brackets.
        const QString long_text = QStringLiteral("<laughs> a rather long first cell");
        for (const QString window : {"filter", "owner", "plain"}) {
            // With a text 200 pixels wide, the three widths come to 211, 212 and 252. Only the
            // first is too narrow, so equality counts as fitting.
            QTest::addRow("%s, one pixel too narrow", qPrintable(window)) << window << long_text << -1 << true;
            QTest::addRow("%s, exactly fitting", qPrintable(window)) << window << long_text << 0 << false;
            QTest::addRow("%s, wider", qPrintable(window)) << window << long_text << 40 << false;
            // An empty text has no advance, so the cell comes to 0 + 12 - 12 = 0 pixels, and even
            // then nothing may be shown.
            QTest::addRow("%s, empty cell", qPrintable(window)) << window << QString() << -12 << false;
        }
        QTest::newRow("filter, plain text too wide") << "filter"
                                                     << "speaker one" << -3 << true;
        QTest::newRow("owner, plain text too wide") << "owner"
                                                    << "speaker one" << -3 << true;
        QTest::newRow("owner, a real tag as written") << "owner"
                                                      << "<b>loud</b> speaker" << -1 << true;
        QTest::newRow("plain, a real tag as written") << "plain"
                                                      << "<b>loud</b> speaker" << -1 << true;
        QTest::newRow("filter, a real tag as written") << "filter"
                                                       << "<b>loud</b> speaker" << -1 << true;
    }
    void tooltip()
    {
        QFETCH(QString, window);
        QFETCH(QString, text);
        QFETCH(int, extra_width);
        QFETCH(bool, shown);
        Fixture f(window);
        // The platform tooltip is shared by the whole process, so one left open by an earlier row
        // would spoil the visibility checks.
        hide_platform_tooltip();
        // Null for both the "owner" and the "plain" window, which sends those rows to the platform
        // half of the test below.
        VeldranTooltipPopup *popup = f.owner && f.owner->filter ? f.owner->filter->popup() : nullptr;
        // An old popup is put up first, so that a fitting cell has to hide it and a wide one has
        // to replace its text.
        if (popup != nullptr)
            popup->show_text(QStringLiteral("stale"), QPoint(10, 10), true);

        const int width = f.view->fontMetrics().horizontalAdvance(text) + 12 + extra_width;
        QCOMPARE(f.request(text, width), shown);
        // The return value and the accepted flag must agree: a fitting cell gives false and leaves
        // the event ignored.
        QCOMPARE(f.event->isAccepted(), shown);
        if (popup != nullptr) {
            QCOMPARE(popup->isVisible(), shown);
            // The window's popup alone: the platform tooltip stays closed.
            QVERIFY(!QToolTip::isVisible());
            if (shown) {
                QCOMPARE(popup->text(), text);
                QCOMPARE(popup->textFormat(), Qt::PlainText);
                QCOMPARE(popup->tooltip_background(), QColor(QStringLiteral("#FFFFFF")));
            }
            // The request to style the platform tooltip belongs to the other route and must not be
            // made here.
            QVERIFY(!f.owner->requests.contains(QStringLiteral("apply tooltip appearance")));
            return;
        }
        if (!shown) {
            QTRY_VERIFY(!QToolTip::isVisible());
            return;
        }
        QVERIFY(QToolTip::isVisible());
        // Markup in a cell is shown as written, not read as markup.
        QTextDocument shown_text;
        // A real tag has to survive being read as HTML. If "<b>loud</b> speaker" were passed on
        // raw, the document would yield "loud speaker" and the comparison would fail. Text that Qt
        // does not take for rich text is compared directly.
        shown_text.setHtml(QToolTip::text());
        QCOMPARE(Qt::mightBeRichText(text) ? shown_text.toPlainText() : QToolTip::text(), text);
        // Exactly one styling request per tooltip. A plain window has no owner to ask.
        if (f.owner != nullptr) {
            QCOMPARE(f.owner->requests, QStringList{QStringLiteral("apply tooltip appearance")});
        }
        hide_platform_tooltip();
    }

    void narrow_cell_shows_any_text()
    {
        Fixture f(QStringLiteral("filter"));
        // Less the 12 pixels of margin these widths leave 0, -7 and -12, and a single letter is
        // wider than each of them.
        for (const int width : {12, 5, 0}) {
            QVERIFY(f.request(QStringLiteral("a"), width));
        }
        // Zero has an empty display text, so even a cell without width gives no tooltip.
        QVERIFY(!f.request(QVariant(0), 0));
    }

    void dark_window_gives_a_dark_popup()
    {
        Fixture f(QStringLiteral("filter"));
        // The fixture starts light. Changing the mode afterwards shows that the popup takes its
        // colours at the time of the request.
        f.owner->mode = QStringLiteral("dark");
        QVERIFY(f.request(QStringLiteral("a long first cell text"), 20));
        // The expected colour comes from a second popup given the dark look, so no colour value is
        // repeated here.
        VeldranTooltipPopup reference;
        reference.apply_appearance(false);
        QCOMPARE(f.owner->filter->popup()->tooltip_background(), reference.tooltip_background());
    }

    void other_events_go_to_the_base_delegate()
    {
        Fixture f(QStringLiteral("filter"));
        f.model.setData(f.model.index(0, 0), QStringLiteral("What this column holds"), Qt::WhatsThisRole);
        // The base answers that it has a what's-this text, whatever the width of the cell text.
        QVERIFY(f.request(QStringLiteral("a long first cell text"), 10, QEvent::QueryWhatsThis));
        QVERIFY(!f.owner->filter->popup()->isVisible());
        // With the text removed the same request must fail, although the cell is still far too
        // narrow for its content.
        f.model.setData(f.model.index(0, 0), QVariant(), Qt::WhatsThisRole);
        QVERIFY(!f.request(QStringLiteral("a long first cell text"), 10, QEvent::QueryWhatsThis));
    }

    void set_colour_repaints_only_a_view()
    {
        QTableView view;
        QStandardItemModel model(1, 1);
        view.setModel(&model);
        auto *delegate = new StatisticsPrimaryDelegate(&view);
        QCOMPARE(delegate->accent(), QColor(QStringLiteral("#00B6AD")));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Handles the paints of the first showing before the counter starts, so that only the
        // colour change is counted.
        QCoreApplication::processEvents();
        veldran::test::PaintCounter counter(view.viewport());
        delegate->set_colour(QStringLiteral("#FF0000"));
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 1);
        QCOMPARE(delegate->accent(), QColor(Qt::red));

        // Without a parent there is no view to repaint, and the colour must still be stored.
        StatisticsPrimaryDelegate loose;
        loose.set_colour(QColor(Qt::blue));
        QCOMPARE(loose.accent(), QColor(Qt::blue));
    }
};

QTEST_MAIN(StatisticsPrimaryDelegateTest)
#include "test_statistics_primary_delegate.moc"
