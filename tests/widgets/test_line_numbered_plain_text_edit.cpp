// The import editor's gutter (width, numbers, marker) and its timed pastes: the large
// path at 100,000 code points, one textChanged, and pasteCompleted for every insertion.

#include "widgets/line_numbered_plain_text_edit.h"

#include "support/recording_paint.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include <stdexcept>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;

namespace {

// Tests an editor with a line-number strip by measuring the strip, reading back what it paints and
// counting the signals its pastes send. The helpers build numbered lines and pastes of an exact
// length, make a paste fail halfway, and turn the strip's painting into a list of operations.
// Painting is judged in two ways: as recorded operations, where colour tells the parts apart, and
// as images compared pixel for pixel with a second way of drawing the same rows. The test class
// holds no state of its own, and where an editor starts with text, the signal spies are attached
// after that text is set.
QString lines_text(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines << QStringLiteral("line %1").arg(i);
    }
    return lines.join(QLatin1Char('\n'));
}

// `code_points` characters in lines of 40, every fourth character above U+FFFF so the
// UTF-16 length is well past the code-point count.
QString paste_text(int code_points)
{
    QString text;
    for (int i = 0; i < code_points; ++i) {
        // A newline counts towards `code_points` and replaces whatever would stand there, even at
        // i = 40, which is also a multiple of 4. For 99,999 code points this leaves 24,390
        // characters stored as surrogate pairs, so size() is 124,389. A limit of 100,000 measured
        // by size() would send that paste down the large path; the paste_paths rows rely on this
        // gap to tell the two ways of counting apart.
        if (i % 41 == 40) {
            text += QLatin1Char('\n');
        } else if (i % 4 == 0) {
            text += QString::fromUcs4(U"\U0001D49C", 1);
        } else {
            text += QLatin1Char('a');
        }
    }
    return text;
}

// A paste whose text can be read once; reading it again fails, as a conversion running out
// of memory would inside the insertion.
class FailingMimeData : public QMimeData {
public:
    explicit FailingMimeData(const QString &text) : text_(text) {}
    // Mutable because retrieveData() is const and still has to count its calls.
    mutable int reads = 0;

protected:
    QVariant retrieveData(const QString &, QVariant::Type) const override
    {
        // The requested type is ignored, so the first read yields the text in whatever form it is
        // asked for. The second throws before returning anything, which leaves the editor with an
        // exception part of the way through a paste.
        if (++reads > 1)
            throw std::runtime_error("no memory");
        return text_;
    }
    // The text is kept in text_ and never passed to setText(), so the base class has no stored
    // format to report; these two overrides announce it as plain text.
    bool hasFormat(const QString &mime_type) const override { return mime_type == QLatin1String("text/plain"); }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

private:
    QString text_;
};

// Makes protected members callable from the tests. It overrides nothing, so a test that uses it
// still exercises the real widget.
class Editor : public LineNumberedPlainTextEdit {
public:
    using LineNumberedPlainTextEdit::blockBoundingGeometry;
    using LineNumberedPlainTextEdit::contentOffset;
    using LineNumberedPlainTextEdit::insertFromMimeData;
    using LineNumberedPlainTextEdit::viewportMargins;
};

// Renders the strip alone, at its current size, onto a device that records instead of drawing. The
// operations come back in painting order, so front() is the first thing painted. Resize and fill
// the editor before calling this, since the strip's size and visible rows are taken as they are.
std::vector<PaintOp> paint_gutter(LineNumberedPlainTextEdit &editor)
{
    RecordingPaintDevice device(editor.line_number_area->size());
    editor.line_number_area->render(&device);
    return device.ops();
}

}  // namespace

class TestLineNumberedPlainTextEdit : public QObject {
    Q_OBJECT

private slots:
    void gutter_width_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("digits");
        // lines_text(0) is an empty string, yet a document always has at least one block. One
        // digit would be enough for it; the expected two show that the digit count has a lower
        // limit.
        QTest::newRow("empty editor: one block, two digits") << 0 << 2;
        QTest::newRow("99 lines") << 99 << 2;
        QTest::newRow("100 lines") << 100 << 3;
        QTest::newRow("999 lines") << 999 << 3;
        QTest::newRow("1000 lines") << 1000 << 4;
        QTest::newRow("100000 lines") << 100000 << 6;
    }
    void gutter_width()
    {
        QFETCH(int, lines);
        QFETCH(int, digits);
        Editor editor;
        editor.setPlainText(lines_text(lines));
        const int advance = editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
        // The strip is 16 pixels plus one advance of "9" per digit, but never under 42. With an
        // advance of 8, three digits need 16 + 24 = 40 and are raised to 42, while six digits need
        // 16 + 48 = 64.
        const int expected = std::max(42, 16 + digits * advance);
        QCOMPARE(editor.line_number_area_width(), expected);
        QCOMPARE(editor.line_number_area->width(), expected);
        // The left margin has to equal the strip's width: a smaller one would let the strip cover
        // text, a larger one would leave a gap between them.
        QCOMPARE(editor.viewportMargins(), QMargins(expected, 0, 0, 0));
    }

    void gutter_width_follows_font()
    {
        // With an advance of 8 the gutter stays at 42 up to 999 lines and widens at 1000.
        Editor editor;
        QFont font = editor.font();
        for (int size = 6; size < 40; ++size) {
            font.setPixelSize(size);
            if (QFontMetrics(font).horizontalAdvance(QLatin1Char('9')) == 8)
                break;
        }
        // The loop also ends when no size matched, leaving the font at 39 pixels, so the advance
        // is measured once more before the exact widths below are relied on.
        if (QFontMetrics(font).horizontalAdvance(QLatin1Char('9')) != 8)
            QSKIP("no font size with an advance of 8");
        editor.setFont(font);
        editor.setPlainText(lines_text(999));
        QCOMPARE(editor.line_number_area->width(), 42);
        // The 1000th block adds a fourth digit: 16 + 4 * 8 = 48. The text arrives by appending, so
        // the strip must widen on an edit and not just when the whole text is set.
        editor.appendPlainText(QStringLiteral("one more"));
        QCOMPARE(editor.line_number_area->width(), 48);
        QCOMPARE(editor.viewportMargins().left(), 48);
    }

    void paints_numbers_and_marker()
    {
        Editor editor;
        editor.resize(300, 200);
        editor.setPlainText(QStringLiteral("first\nsecond\nthird"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Block numbers start at 0 and painted numbers at 1, so block 1 is the row numbered 2. The
        // marker is expected beside it.
        QTextCursor cursor(editor.document()->findBlockByNumber(1));
        editor.setTextCursor(cursor);
        // Three different colours, so that each recorded operation can be recognised by its colour
        // alone: the third is the pen of the numbers and the second the brush of the border.
        editor.set_line_number_colours(QColor("#101010"), QColor("#202020"), QColor("#303030"));

        const std::vector<PaintOp> ops = paint_gutter(editor);
        const int width = editor.line_number_area->width();
        QStringList numbers;
        std::vector<PaintOp> texts;
        for (const PaintOp &op : ops) {
            if (op.kind == PaintOp::Text) {
                numbers << op.text;
                QCOMPARE(op.pen.color(), QColor("#303030"));
                texts.push_back(op);
            }
        }
        QCOMPARE(numbers, QStringList({"1", "2", "3"}));

        const QTextBlock second = editor.document()->findBlockByNumber(1);
        // The block's geometry is relative to the content, so the scroll offset is added before
        // rounding. The painting has to round the same way for the rectangles to compare equal.
        const int top = qRound(editor.blockBoundingGeometry(second).translated(editor.contentOffset()).top());
        // The marker covers the last three pixel columns of the strip, which include the border's
        // single column at width - 1. Its colour is the default accent, as this test sets none.
        const QRectF marker(width - 3, top, 3, qRound(second.layout()->boundingRect().height()));
        int markers = 0;
        bool border = false;
        for (const PaintOp &op : ops) {
            if (op.kind == PaintOp::Rect && op.brush.color() == QColor("#B53464")) {
                QCOMPARE(op.rect, marker);
                ++markers;
            }
            if (op.kind == PaintOp::Rect && op.brush.color() == QColor("#202020")) {
                QCOMPARE(op.rect.x(), width - 1.0);
                QCOMPARE(op.rect.width(), 1.0);
                border = true;
            }
        }
        QCOMPARE(markers, 1);
        QVERIFY(border);
        // Looks at the first operation, which must be painted without antialiasing.
        QVERIFY(!ops.front().hints.testFlag(QPainter::Antialiasing));
    }

    void wrapped_block_shows_one_number()
    {
        Editor editor;
        editor.resize(160, 300);
        editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // The first block is far too long for a 160-pixel editor and wraps; the second is there to
        // show that numbering continues with 2 and does not count the wrapped lines. The cursor
        // stays in the first block after the text is set, so the marker belongs to it.
        editor.setPlainText(QString(QStringLiteral("word ")).repeated(12) + QStringLiteral("\nshort"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QTextBlock first = editor.document()->firstBlock();
        // Without a real wrap the checks below would pass and prove nothing.
        QVERIFY(first.layout()->lineCount() > 1);

        QStringList numbers;
        double marker_height = 0;
        for (const PaintOp &op : paint_gutter(editor)) {
            if (op.kind == PaintOp::Text)
                numbers << op.text;
            if (op.kind == PaintOp::Rect && op.brush.color() == QColor("#B53464"))
                marker_height = op.rect.height();
        }
        QCOMPARE(numbers, QStringList({"1", "2"}));
        // The marker spans all the wrapped lines of the block, not just the line the cursor is on.
        QCOMPARE(marker_height, double(qRound(first.layout()->boundingRect().height())));
    }

    // The gutter places each number from its digits' advances; it must land on the pixels
    // a right-aligned drawText in the row would give.
    void numbers_sit_where_right_aligned_text_would_data()
    {
        QTest::addColumn<qreal>("point_size");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("antialiased");
        // Where the painter's origin sits on the device, as a widget's gutter is painted at
        // its place in the window.
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("small, one digit onward") << 9.0 << 1 << 40 << false << QPoint();
        // Twelve numbers are drawn from the starting one, so this row runs from 95 to 106 and the
        // left edge of the numbers shifts between 99 and 100. Starting at 99990 likewise passes
        // from five digits to six.
        QTest::newRow("fractional size, across a hundred") << 10.5 << 95 << 53 << true << QPoint();
        QTest::newRow("large, six digits") << 17.0 << 99990 << 90 << false << QPoint();
        QTest::newRow("rows above the strip") << 12.0 << 4321 << 61 << true << QPoint();
        QTest::newRow("moved origin, fractional size") << 10.5 << 7 << 47 << true << QPoint(3, 5);
        QTest::newRow("moved origin, every digit") << 11.25 << 1234567 << 88 << false << QPoint(1, 17);
    }

    void numbers_sit_where_right_aligned_text_would()
    {
        QFETCH(qreal, point_size);
        QFETCH(int, first);
        QFETCH(int, width);
        QFETCH(bool, antialiased);
        QFETCH(QPoint, origin);
        QFont font;
        font.setPointSizeF(point_size);
        const int row = QFontMetrics(font).height();
        std::vector<std::pair<int, int>> numbers;
        for (int i = 0; i < 12; ++i) {
            // Tops begin half a row above zero: with rows 20 pixels high they are -10, 10, 30 and
            // so on. With no vertical origin the first number is therefore cut by the image's
            // upper edge, as in a partly scrolled view.
            numbers.emplace_back(first + i, i * row - row / 2);
        }
        const auto draw = [&](bool by_rows) {
            // Eight spare columns lie to the right of the strip, so a number placed too far right
            // shows up as a difference instead of being cut off.
            QImage image(width + 8 + origin.x(), 12 * row + origin.y(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(origin);
            painter.setFont(font);
            // Font, hint, pen and origin are set alike for both ways of drawing, which leaves the
            // placing of the digits as the one thing that can differ.
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setPen(QColor(156, 166, 181));
            if (by_rows) {
                for (const auto &[number, top] : numbers) {
                    painter.drawText(QRect(0, top, width, row), Qt::AlignRight, QString::number(number));
                }
            } else {
                LineNumberArea::draw_numbers(painter, numbers, width);
            }
            return image;
        };
        // Exact equality, so a digit shifted by a single pixel fails.
        QCOMPARE(draw(false), draw(true));
    }

    // On a raster image the gutter copies digit pictures it keeps between paints; played
    // back from a recording it goes through drawText. After centred jumps, with a
    // selection and the cursor's line in view, both must give the same pixels, partly
    // scrolled rows, border and marker included, and so when the strip cannot be copied
    // (a see-through background, digits drawn into one another).
    void scrolled_gutter_paints_as_drawn_text_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<qreal>("point_size");
        QTest::addColumn<qreal>("letter_spacing");
        QTest::newRow("opaque window, unwrapped") << QImage::Format_RGB32 << false << QColor("#f0f1f4") << 0.0 << 0.0;
        QTest::newRow("translucent window, wrapping")
            << QImage::Format_ARGB32_Premultiplied << true << QColor("#23282f") << 0.0 << 0.0;
        QTest::newRow("larger fractional size")
            << QImage::Format_RGB32 << true << QColor("#ffffff") << 13.5 << 0.0;
        QTest::newRow("see-through background")
            << QImage::Format_ARGB32_Premultiplied << false << QColor(20, 30, 40, 120) << 0.0 << 0.0;
        QTest::newRow("digits drawn into one another")
            << QImage::Format_RGB32 << false << QColor("#f0f1f4") << 16.0 << -4.0;
    }

    void scrolled_gutter_paints_as_drawn_text()
    {
        QFETCH(QImage::Format, format);
        QFETCH(bool, wrapping);
        QFETCH(QColor, background);
        QFETCH(qreal, point_size);
        QFETCH(qreal, letter_spacing);
        Editor editor;
        // A size of 0 keeps the editor's own font. Letter spacing is applied in this branch too,
        // so a row that sets a spacing must also set a size.
        if (point_size > 0) {
            QFont font = editor.font();
            font.setPointSizeF(point_size);
            font.setLetterSpacing(QFont::AbsoluteSpacing, letter_spacing);
            editor.setFont(font);
        }
        editor.resize(420, 260);
        editor.setLineWrapMode(wrapping ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        editor.setPlainText(lines_text(30000) + QStringLiteral("\n") +
                            QString(QStringLiteral("a wrapping line ")).repeated(20));
        editor.set_line_number_colours(background, QColor("#8a8f99"), QColor("#5c6370"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        for (const int target : {0, 7, 998, 9999, 23456, 29999, 30000}) {
            QTextCursor cursor(editor.document()->findBlockByNumber(target));
            cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
            editor.setTextCursor(cursor);
            editor.centerCursor();
            QWidget *gutter = editor.line_number_area;
            QImage direct(gutter->size(), format);
            // A new QImage holds undefined pixels, and the empty render flags leave out the window
            // background. Both images start from the same black, so what shows through a
            // translucent strip is the same in each.
            direct.fill(Qt::black);
            gutter->render(&direct, QPoint(), QRegion(), {});
            QPicture picture;
            // A recording takes no pixels from the strip, which makes it paint by its other path;
            // playing it onto an image of the same format makes the two comparable.
            gutter->render(&picture, QPoint(), QRegion(), {});
            QImage played(gutter->size(), format);
            played.fill(Qt::black);
            QPainter painter(&played);
            picture.play(&painter);
            // Ends painting on the image before it is compared.
            painter.end();
            QVERIFY2(direct == played, qPrintable(QString::number(target)));
            // A band cut through rows, as a scrolled update repaints it, is that part of the
            // whole strip.
            const QRect band(0, 37, gutter->width(), 61);
            QImage part(band.size(), format);
            part.fill(Qt::black);
            // The region's top left corner lands at the target offset, so row 37 of the strip
            // becomes row 0 of the part. That is why it is compared with a copy of the band and
            // not with the whole image.
            gutter->render(&part, QPoint(), QRegion(band), {});
            QVERIFY2(part == direct.copy(band), qPrintable(QString::number(target)));
        }
    }

    void accent_colours_data()
    {
        QTest::addColumn<QColor>("given");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("valid") << QColor("#00B6AD") << QColor("#00B6AD");
        // An unknown name makes an invalid QColor, as the default constructor does. The setter
        // must leave the default accent in place for both, not turn the marker black.
        QTest::newRow("invalid is ignored") << QColor("no such colour") << QColor("#B53464");
        QTest::newRow("empty is ignored") << QColor() << QColor("#B53464");
    }
    void accent_colours()
    {
        QFETCH(QColor, given);
        QFETCH(QColor, expected);
        Editor editor;
        editor.set_current_line_accent(given);
        QCOMPARE(editor.current_line_accent(), expected);
    }

    void paste_paths_data()
    {
        QTest::addColumn<int>("code_points");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("large");
        // The two rows on either side of the limit differ by one code point. Existing text then
        // decides how a large paste goes in: an empty editor may have its text set outright, while
        // "keep" must survive, so the paste is inserted after it.
        QTest::newRow("99,999 into empty: ordinary insertion") << 99999 << QString() << false;
        QTest::newRow("100,000 into empty: text set at once") << 100000 << QString() << true;
        QTest::newRow("100,000 into text: inserted, signals held") << 100000 << QStringLiteral("keep") << true;
        QTest::newRow("two lines into text") << 60 << QStringLiteral("keep") << false;
    }
    void paste_paths()
    {
        QFETCH(int, code_points);
        QFETCH(QString, existing);
        QFETCH(bool, large);
        Editor editor;
        editor.setPlainText(existing);
        editor.moveCursor(QTextCursor::End);
        const QString text = paste_text(code_points);
        // Guards the helper: the long pastes must be longer in UTF-16 units than in code points,
        // or the rows around the limit would no longer test which of the two is counted.
        QVERIFY(text.size() > code_points || code_points < 100);

        // Attached after the starting text and the cursor move, so the counts below belong to the
        // paste alone.
        QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
        QSignalSpy blocks(&editor, &QPlainTextEdit::blockCountChanged);
        QSignalSpy undo(&editor, &QPlainTextEdit::undoAvailable);
        QSignalSpy completed(&editor, &LineNumberedPlainTextEdit::pasteCompleted);
        QMimeData data;
        data.setText(text);
        editor.insertFromMimeData(&data);

        QCOMPARE(editor.toPlainText(), existing + text);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(completed.count(), 1);
        QVERIFY(completed.first().first().toDouble() >= 0.0);
        // The large path blocks the editor's own signals and brings the gutter up to date itself.
        QCOMPARE(blocks.isEmpty(), large);
        // With blockCountChanged held back, nothing connected to it could widen the strip, so a
        // stale width here means the large path skipped its own update.
        QCOMPARE(editor.line_number_area->width(), editor.line_number_area_width());
        QVERIFY(editor.updatesEnabled());
        // Setting the text starts the undo history afresh; inserting it can be undone, and
        // listeners hear about it even when the insertion's own signals were held.
        const bool undoable = !(large && existing.isEmpty());
        QCOMPARE(editor.document()->isUndoAvailable(), undoable);
        if (undoable) {
            QVERIFY(!undo.isEmpty());
            // The last value counts, because listeners such as an Undo button keep the state they
            // heard most recently.
            QCOMPARE(undo.last().first().toBool(), true);
        }
    }

    void paste_without_text_or_by_drop()
    {
        Editor editor;
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QSignalSpy completed(&editor, &LineNumberedPlainTextEdit::pasteCompleted);
        QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);

        QMimeData image;
        image.setImageData(QImage(4, 4, QImage::Format_ARGB32));
        // Data without text inserts nothing, yet pasteCompleted is still sent, so a listener
        // waiting for the end of a paste is not left waiting.
        editor.insertFromMimeData(&image);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(editor.toPlainText(), QString());

        QMimeData dropped;
        dropped.setText(QStringLiteral("dropped"));
        const QPoint at = editor.viewport()->rect().center();
        // A drop is preceded by enter and move events, sent here to the viewport, where a real
        // drag would deliver them. The count of 2 afterwards shows that dropped text passes
        // through the same timed insertion as a paste.
        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &drop);
        QCOMPARE(editor.toPlainText(), QStringLiteral("dropped"));
        QCOMPARE(completed.count(), 2);
        QVERIFY(completed.last().first().toDouble() >= 0.0);
    }

    void failed_large_paste_restores_the_editor()
    {
        Editor editor;
        editor.setPlainText(QStringLiteral("keep"));
        QSignalSpy completed(&editor, &LineNumberedPlainTextEdit::pasteCompleted);
        QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
        // 100,000 code points put this on the large path, and the "keep" already present means
        // insertion, the case where updates and signals are held while the text is read again.
        FailingMimeData data(paste_text(100000));
        QVERIFY_EXCEPTION_THROWN(editor.insertFromMimeData(&data), std::runtime_error);
        QVERIFY(editor.updatesEnabled());
        // Signals left blocked would silence the editor for good after one failed paste. The
        // exception must still reach the caller, and neither completion nor a text change may be
        // reported.
        QVERIFY(!editor.signalsBlocked());
        QCOMPARE(completed.count(), 0);
        QCOMPARE(changed.count(), 0);
    }
};

// Supplies main() with the application object that widgets need; each test slot then runs once for
// every row of its matching _data slot.
QTEST_MAIN(TestLineNumberedPlainTextEdit)
#include "test_line_numbered_plain_text_edit.moc"
