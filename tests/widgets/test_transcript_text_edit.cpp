// The transcript view: its gutter width and handshake with the workspace frame, the
// truncated pixel rows, the colours by appearance mode, and the right click that goes to
// the window's popover instead of a menu.

#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/transcript_text_edit.h"

#include "fake_shell_owner.h"
#include "support/recording_paint.h"

#include <QMenu>
#include <QPicture>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;

namespace {

// Makes protected geometry functions of the text edit public, so the tests can work out where a
// block lies. It adds no behaviour, so what is tested is TranscriptTextEdit itself.
class View : public TranscriptTextEdit {
public:
    using TranscriptTextEdit::blockBoundingGeometry;
    using TranscriptTextEdit::contentOffset;
    using TranscriptTextEdit::firstVisibleBlock;
    using TranscriptTextEdit::TranscriptTextEdit;
    using TranscriptTextEdit::viewportMargins;
};

// Stands for a window that offers the popover. It records each call as a pair, global position
// first and viewport position second, instead of opening anything.
class PopoverWindow : public FakeShellOwner {
public:
    QList<QPair<QPoint, QPoint>> popovers;
    void show_file_view_context_popover(const QPoint &global_position, const QPoint &viewport_position) override
    {
        popovers.append({global_position, viewport_position});
    }
};

// Numbered from 1 and joined without a final line break, so the document has just count blocks: 2
// gives "[SPK1] line" and "[SPK2] line". A count of 0 gives an empty string, which is still a
// document of one empty block.
QString lines_text(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("[SPK%1] line").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// A view in its workspace frame at a fixed size, unfocused, so that two of them in one
// window paint alike.
struct FramedView {
    CalmTranscriptWorkspaceFrame *frame;
    View *view;

    // The view is built inside the frame, so frame has to stay declared before view: members are
    // initialised in that order. Both belong to the window by Qt parentage, and the struct deletes
    // nothing.
    FramedView(QWidget *window, int left)
        : frame(new CalmTranscriptWorkspaceFrame(12, 260, window)), view(new View(frame))
    {
        frame->setGeometry(left, 0, 420, 320);
        view->setGeometry(10, 60, 400, 250);
        view->setFocusPolicy(Qt::NoFocus);
    }
};

std::vector<PaintOp> paint_gutter(TranscriptTextEdit &view)
{
    RecordingPaintDevice device(view.line_number_area->size());
    // The empty flags leave out the window background and the children, so the recording holds
    // just what the gutter paints itself. A test can then tell whether it filled its background.
    view.line_number_area->render(&device, QPoint(), QRegion(), {});
    return device.ops();
}

}  // namespace

class TestTranscriptTextEdit : public QObject {
    Q_OBJECT

private slots:
    void gutter_width_and_handshake_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("digits");
        // An empty document has one block and would need one digit, but room for two is the least,
        // so short texts share one gutter width.
        QTest::newRow("empty") << 0 << 2;
        QTest::newRow("99") << 99 << 2;
        QTest::newRow("100") << 100 << 3;
        QTest::newRow("100,000") << 100000 << 6;
    }
    void gutter_width_and_handshake()
    {
        QFETCH(int, lines);
        QFETCH(int, digits);
        CalmTranscriptWorkspaceFrame frame;
        // The view sits in a card and not directly in the frame, so it has to search upwards
        // through its parents for the frame.
        auto *card = new QWidget(&frame);
        auto *view = new View(card);
        view->setPlainText(lines_text(lines));
        // 14 pixels plus the digits at the width of a "9". With a digit 8 wide, 99 lines give 30,
        // 100 lines give 38 and 100,000 lines give 62.
        const int expected = 14 + digits * view->fontMetrics().horizontalAdvance(QLatin1Char('9'));
        QCOMPARE(view->line_number_area_width(), expected);
        QCOMPARE(view->viewportMargins(), QMargins(expected, 0, 0, 0));
        QCOMPARE(frame.gutter_width(), expected);
        QCOMPARE(frame.editor_top(), 49);
        // The handshake passes 49 whatever the frame was told before.
        frame.set_editor_geometry(3, 3);
        view->update_line_number_area_width();
        QCOMPARE(frame.editor_top(), 49);
        QCOMPARE(frame.gutter_width(), expected);
    }

    // Replacing the text through set_transcript_text, which puts the gutter and the scroll
    // bar in place ahead of the text, leaves the view as setPlainText does: the same margins,
    // viewport, scroll range, frame handshake and pixels, whether its guesses hold or not.
    void set_transcript_text_matches_set_plain_text_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty to 100,000 lines") << QString() << lines_text(100000);
        QTest::newRow("a few to many") << lines_text(5) << lines_text(2000);
        // From four digits with a scroll bar down to two without one, so both the gutter and the
        // bar have to shrink back.
        QTest::newRow("many to a few") << lines_text(2000) << lines_text(5);
        QTest::newRow("many to more digits") << lines_text(500) << lines_text(20000);
        QTest::newRow("too few to scroll") << lines_text(3) << lines_text(8);
        // setPlainText treats a carriage return as a break as well. A count of line feeds finds
        // none here, although the text has 3000 lines.
        QTest::newRow("breaks the count misses")
            << QString() << lines_text(3000).replace(QLatin1Char('\n'), QLatin1Char('\r'));
        // Three paragraphs of 3000 words each wrap over a great many lines, so the number of line
        // breaks says little about the scroll range.
        QTest::newRow("long wrapped lines")
            << lines_text(2) << (QStringLiteral("word ").repeated(3000) + QLatin1Char('\n')).repeated(3);
    }
    void set_transcript_text_matches_set_plain_text()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QWidget window;
        window.resize(840, 320);
        // The two frames, each 420 wide, stand side by side in the 840 of the window, so both
        // views are visible and laid out under the same conditions.
        FramedView replaced(&window, 0);
        FramedView reference(&window, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        replaced.view->setPlainText(before);
        reference.view->setPlainText(before);
        // Lets the pending layout work finish, so both views start from the same settled state
        // before the text is replaced in two different ways.
        QCoreApplication::processEvents();
        replaced.view->set_transcript_text(after);
        reference.view->setPlainText(after);
        QCoreApplication::processEvents();

        QCOMPARE(replaced.view->toPlainText(), reference.view->toPlainText());
        // The bar must be back to showing as needed, or a later short text would keep a scroll bar
        // it has no use for.
        QCOMPARE(replaced.view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(replaced.view->viewportMargins(), reference.view->viewportMargins());
        QCOMPARE(replaced.view->viewport()->geometry(), reference.view->viewport()->geometry());
        QCOMPARE(replaced.view->line_number_area->geometry(), reference.view->line_number_area->geometry());
        QCOMPARE(replaced.frame->gutter_width(), reference.frame->gutter_width());
        const QScrollBar *bar = replaced.view->verticalScrollBar();
        const QScrollBar *reference_bar = reference.view->verticalScrollBar();
        QCOMPARE(bar->isVisibleTo(replaced.view), reference_bar->isVisibleTo(reference.view));
        QCOMPARE(bar->maximum(), reference_bar->maximum());
        QCOMPARE(bar->pageStep(), reference_bar->pageStep());
        QCOMPARE(bar->value(), reference_bar->value());
        // The final word on the two ways: whatever the numbers above do not cover, such as a stale
        // strip beside the gutter, would show up as a difference in the pixels.
        QCOMPARE(replaced.frame->grab().toImage(), reference.frame->grab().toImage());
    }

    void nearest_host_only()
    {
        CalmTranscriptWorkspaceFrame outer;
        auto *inner = new CalmTranscriptWorkspaceFrame(12, 260, &outer);
        outer.set_editor_geometry(7, 7);
        auto *view = new View(inner);
        view->update_line_number_area_width();
        // The handshake stops at the nearest frame. The outer one keeps its 7, a value no gutter
        // can have by chance, since the width starts at 14 plus two digits.
        QCOMPARE(inner->gutter_width(), view->line_number_area_width());
        QCOMPARE(outer.gutter_width(), 7);
    }

    void construction()
    {
        View view;
        QVERIFY(view.isReadOnly());
        QCOMPARE(view.textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QCOMPARE(view.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(view.styleSheet().contains(QStringLiteral("selection-background-color: #B53464;")));
        // An invalid colour must not be taken over as it is: the accent reads as the standard one,
        // so the marker stays visible.
        view.set_current_line_accent(QColor());
        QCOMPARE(view.current_line_accent(), QColor("#B53464"));
        // A negative radius is raised to 0, which means a square corner.
        view.set_calm_bottom_left_radius(-4);
        QCOMPARE(view.calm_bottom_left_radius(), 0.0);
    }

    void gutter_colours_data()
    {
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<bool>("parent_paints");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("numbers");
        // Setting a property to an invalid variant leaves it unset, so this row shows what applies
        // when nobody has chosen a mode: the dark colours.
        QTest::newRow("unset") << QVariant() << false << QColor(35, 40, 49) << QColor(156, 166, 181);
        QTest::newRow("light") << QVariant("light") << false << QColor("#eeeeee") << QColor("#666666");
        // The mode is compared with regard to case, so "Light" does not count as light and gets
        // the dark colours.
        QTest::newRow("Light is dark") << QVariant("Light") << false << QColor(35, 40, 49) << QColor(156, 166, 181);
        // An invalid colour stands for no fill at all: the parent paints the background, and the
        // gutter adds only its numbers and the marker.
        QTest::newRow("parent paints: no background") << QVariant("light") << true << QColor() << QColor("#666666");
    }
    void gutter_colours()
    {
        QFETCH(QVariant, mode);
        QFETCH(bool, parent_paints);
        QFETCH(QColor, background);
        QFETCH(QColor, numbers);
        View view;
        view.resize(300, 200);
        view.setPlainText(QStringLiteral("one\ntwo"));
        view.setProperty("appearanceMode", mode);
        view.set_calm_parent_paints_gutter(parent_paints);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const std::vector<PaintOp> ops = paint_gutter(view);
        QStringList texts;
        QColor fill;
        for (const PaintOp &op : ops) {
            if (op.kind == PaintOp::Text) {
                texts << op.text;
                QCOMPARE(op.pen.color(), numbers);
            }
            // The marker is a rectangle too and is told apart by its accent colour. The first
            // other rectangle is the background; if there is none, fill stays invalid and matches
            // the last row.
            if (op.kind == PaintOp::Rect && op.brush.color() != QColor("#B53464") && !fill.isValid()) {
                fill = op.brush.color();
            }
        }
        QCOMPARE(texts, QStringList({"1", "2"}));
        QCOMPARE(fill, background);
        QVERIFY(ops.front().hints.testFlag(QPainter::Antialiasing));
    }

    void empty_text_draws_no_number()
    {
        View view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The document still has one block here, so the gutter must leave out both its number and
        // the marker on purpose.
        for (const PaintOp &op : paint_gutter(view)) {
            QVERIFY(op.kind != PaintOp::Text);
            QVERIFY(op.brush.color() != QColor("#B53464"));
        }
    }

    void rounded_corner_clip()
    {
        View view;
        view.resize(300, 200);
        view.setPlainText(QStringLiteral("one"));
        view.set_calm_bottom_left_radius(11);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QImage image(view.line_number_area->size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from a transparent image makes the alpha tell whether the gutter has painted a
        // pixel: 0 where the clip kept it out, 255 where it filled.
        image.fill(Qt::transparent);
        view.line_number_area->render(&image, QPoint(), QRegion(), {});
        const int bottom = image.height() - 1;
        QCOMPARE(qAlpha(image.pixel(0, bottom)), 0);  // outside the quadratic corner
        // Near the bottom right the gutter is opaque, so the rounding is confined to the left
        // corner, where the card's own edge runs.
        QCOMPARE(qAlpha(image.pixel(image.width() - 2, bottom - 1)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
    }

    void marker_spans_wrapped_block()
    {
        View view;
        view.resize(200, 300);
        view.setPlainText(QString(QStringLiteral("word ")).repeated(14) + QStringLiteral("\nshort"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTextBlock first = view.document()->firstBlock();
        // Makes sure the text did wrap in this font. With a single line the marker's height would
        // prove nothing.
        QVERIFY(first.layout()->lineCount() > 1);
        // The block's position is in document coordinates and the content offset brings it into
        // the viewport. The cast cuts off the fraction, as the gutter does.
        const int top = static_cast<int>(view.blockBoundingGeometry(first).translated(view.contentOffset()).top());
        QStringList numbers;
        QRectF marker;
        for (const PaintOp &op : paint_gutter(view)) {
            if (op.kind == PaintOp::Text)
                numbers << op.text;
            if (op.kind == PaintOp::Rect && op.brush.color() == QColor("#B53464"))
                marker = op.rect;
        }
        // A number stands for a block and not for a line on screen, so the wrapped paragraph gets
        // just one.
        QCOMPARE(numbers, QStringList({"1", "2"}));
        const int width = view.line_number_area->width();
        // The cursor is in the first block, and the marker spans its full height, 3 pixels wide at
        // the right edge: a gutter 30 wide puts it at x = 27.
        QCOMPARE(marker, QRectF(width - 3, top, 3, static_cast<int>(view.blockBoundingGeometry(first).height())));
    }

    // The gutter sends its numbers straight to the glyph cache on screen; a recording
    // (a picture, played back) goes through drawText. After centred jumps over a long
    // wrapping text both must give the same pixels, partly scrolled rows and marker included.
    void scrolled_gutter_paints_as_drawn_text()
    {
        View view;
        view.resize(420, 260);
        view.setPlainText(lines_text(30000) + QStringLiteral("\n") +
                          QString(QStringLiteral("a wrapping line ")).repeated(20));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Block numbers count from 0. 998 centres the line numbered 999, so numbers of three and
        // four digits show together, and 9999 does the same for four and five. 30000 is the
        // wrapping paragraph at the end.
        for (const int target : {0, 7, 998, 9999, 23456, 29999, 30000}) {
            // Moves the marker along with the view, so it is part of the picture at every stop.
            view.setTextCursor(QTextCursor(view.document()->findBlockByNumber(target)));
            view.centerCursor();
            QWidget *gutter = view.line_number_area;
            QImage direct(gutter->size(), QImage::Format_ARGB32_Premultiplied);
            direct.fill(Qt::transparent);
            gutter->render(&direct, QPoint(), QRegion(), {});
            QPicture picture;
            gutter->render(&picture, QPoint(), QRegion(), {});
            QImage played(gutter->size(), QImage::Format_ARGB32_Premultiplied);
            played.fill(Qt::transparent);
            QPainter painter(&played);
            picture.play(&painter);
            // The painter has to be finished with the image before its pixels are compared.
            painter.end();
            QVERIFY2(direct == played, qPrintable(QString::number(target)));
        }
    }

    void partly_scrolled_block_truncates_toward_zero()
    {
        View view;
        view.resize(300, 120);
        view.setPlainText(lines_text(200));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.verticalScrollBar()->setValue(5);
        // The first visible block is taken from the view rather than assumed, and its number in
        // the gutter is one higher, as blocks count from 0.
        const QTextBlock block = view.firstVisibleBlock();
        const double top = view.blockBoundingGeometry(block).translated(view.contentOffset()).top();
        for (const PaintOp &op : paint_gutter(view)) {
            if (op.kind == PaintOp::Text && op.text == QString::number(block.blockNumber() + 1)) {
                // Truncation goes toward zero: a top of -3.7 becomes -3, where rounding down would
                // give -4. A number drawn at -4 would fail here.
                QVERIFY(op.rect.y() >= static_cast<int>(top));
            }
        }
        QVERIFY(top <= 0);
    }

    void right_click_goes_to_popover()
    {
        PopoverWindow window;
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        auto *view = new View(&window);
        layout->addWidget(view);
        view->setPlainText(QStringLiteral("one\ntwo"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint at(30, 12);
        // Built by hand with both positions, as a real right click would carry them. It goes to
        // the viewport, which is where a scroll area receives its mouse events.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QVERIFY(QApplication::sendEvent(view->viewport(), &request));
        QVERIFY(request.isAccepted());
        QCOMPARE(window.popovers.size(), 1);
        QCOMPARE(window.popovers[0].first, view->viewport()->mapToGlobal(at));
        QCOMPARE(window.popovers[0].second, at);
        QVERIFY(!QApplication::activePopupWidget());
        // Looks for a menu that was created but not shown, which the check for an active popup
        // would miss.
        QVERIFY(view->findChildren<QMenu *>().isEmpty());
    }

    void right_click_without_popover_opens_nothing()
    {
        // A view without a parent has no window that could offer a popover. The request must still
        // be accepted, and the standard context menu of the text edit must not appear in its
        // place.
        View view;
        view.resize(300, 200);
        view.setPlainText(QStringLiteral("one"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPoint at(20, 10);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QVERIFY(QApplication::sendEvent(view.viewport(), &request));
        QVERIFY(request.isAccepted());
        QVERIFY(!QApplication::activePopupWidget());
    }
};

QTEST_MAIN(TestTranscriptTextEdit)
#include "test_transcript_text_edit.moc"
