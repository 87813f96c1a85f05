// The word list sidebar rows: the frequency text for each kind of value, the word and
// frequency rectangles, the colours and weight of selected rows, the style's background
// without focus frame or text, and the repaint rule of set_colours.

#include "widgets/word_list_sidebar_delegate.h"

#include "base/item_roles_and_limits.h"
#include "glyph_recording.h"

#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <limits>

using veldran::test::PaintOp;
using veldran::test::RecordingPaintDevice;
using veldran::test::RecordingStyle;
using veldran::test::StyleCall;

namespace {

// Sorts the recorded text operations of one painted row. If no word was drawn, `word` keeps its
// default value, which row_layout recognises by a kind other than Text.
struct Row {
    PaintOp word;
    PaintOp frequency;
    bool has_frequency = false;
};

// Paints one row of `width` × 20 at the origin; the texts in the order drawn.
Row paint_row(WordListSidebarDelegate &delegate, const QString &word, const QVariant &frequency, int width,
              bool selected, RecordingStyle *style = nullptr, QWidget *widget = nullptr)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), word, Qt::DisplayRole);
    // An invalid frequency is not stored at all, so the delegate meets an item without that role.
    if (frequency.isValid())
        model.setData(model.index(0, 0), frequency, WORD_LIST_FREQUENCY_ROLE);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    option.font = QFont(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text widths independent of the screen's resolution.
    option.font.setPixelSize(13);
    // The focus flag is set for every row, so that background_without_focus_or_text can see
    // whether the delegate takes it away.
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
    if (selected)
        option.state |= QStyle::State_Selected;
    option.widget = widget;
    // QWidget::setStyle does not take ownership, so the caller's style object stays the caller's.
    if (style != nullptr && widget != nullptr)
        widget->setStyle(style);
    RecordingPaintDevice device(QSize(width + 50, 40));
    {
        // The inner block ends the painter before the device's recorded operations are read.
        QPainter painter(&device);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // The frequency is drawn first; a word elided to nothing draws no text at all.
    const QString frequency_text = WordListSidebarDelegate::frequency_text(frequency);
    Row row;
    for (const PaintOp &text : device.engine().of_kind(PaintOp::Text)) {
        // The first text equal to the formatted frequency is taken as the frequency, and any other
        // as the word. For a word "12" with frequency 12 the two texts are equal and the drawing
        // order alone tells them apart.
        if (!row.has_frequency && !frequency_text.isEmpty() && text.text == frequency_text) {
            row.has_frequency = true;
            row.frequency = text;
        } else {
            row.word = text;
        }
    }
    return row;
}

// Measures with the font recorded at drawing time, so the heavier weight of a selected row is
// included.
double advance(const PaintOp &text) { return QFontMetricsF(text.font).horizontalAdvance(text.text); }

}  // namespace

class WordListSidebarDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void frequency_text_data()
    {
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero is drawn") << QVariant(0) << "0";
        QTest::newRow("999") << QVariant(999) << "999";
        QTest::newRow("1234") << QVariant(1234) << "1,234";
        QTest::newRow("1234567") << QVariant(1234567) << "1,234,567";
        QTest::newRow("negative") << QVariant(-1234) << "-1,234";
        QTest::newRow("fraction truncated") << QVariant(1234.9) << "1,234";
        QTest::newRow("negative fraction toward zero") << QVariant(-1234.9) << "-1,234";
        // Truncation toward zero gives 0, and no minus sign may be left over from the fraction.
        QTest::newRow("small negative fraction") << QVariant(-0.5) << "0";
        // 1e20 is above the largest signed 64-bit value, about 9.22e18, so a conversion through
        // qlonglong would lose it.
        QTest::newRow("double beyond 64 bits") << QVariant(1e20) << "100,000,000,000,000,000,000";
        // The magnitude of this value is one more than the largest qlonglong, so grouping digits
        // after a plain negation would overflow.
        QTest::newRow("smallest 64-bit") << QVariant(std::numeric_limits<qlonglong>::min())
                                         << "-9,223,372,036,854,775,808";
        QTest::newRow("largest unsigned")
            << QVariant(std::numeric_limits<qulonglong>::max()) << "18,446,744,073,709,551,615";
        QTest::newRow("true") << QVariant(true) << "1";
        // Empty text means that there is no frequency to draw, which is different from the "0" of
        // a real zero.
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("not a number") << QVariant(QStringLiteral("often")) << "";
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "";
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << "";
        QTest::newRow("padded text") << QVariant(QStringLiteral(" 12 ")) << "12";
        // Leading zeros are dropped before the digits are grouped: 0042000 becomes 42,000 and the
        // sign is kept.
        QTest::newRow("signed text") << QVariant(QStringLiteral("-0042000")) << "-42,000";
        // Text must be a whole number. The double 1234.9 is truncated, but the same digits as text
        // are refused.
        QTest::newRow("text with a fraction") << QVariant(QStringLiteral("1234.9")) << "";
        // A single underscore between two digits is skipped; the next two rows show that a doubled
        // or trailing one makes the text unreadable.
        QTest::newRow("underscore between digits") << QVariant(QStringLiteral("1_000")) << "1,000";
        QTest::newRow("double underscore") << QVariant(QStringLiteral("1__000")) << "";
        QTest::newRow("trailing underscore") << QVariant(QStringLiteral("1000_")) << "";
        QTest::newRow("sign alone") << QVariant(QStringLiteral("-")) << "";
        QTest::newRow("empty text") << QVariant(QString()) << "";
        QTest::newRow("Arabic-Indic digits") << QVariant(QString::fromUtf8("\u0661\u0662\u0663\u0664")) << "1,234";
        // These 24 digits fit no 64-bit integer, so numbers given as text have to be grouped as
        // digits.
        QTest::newRow("digits beyond 64 bits")
            << QVariant(QStringLiteral("123456789012345678901234")) << "123,456,789,012,345,678,901,234";
        QTest::newRow("other type") << QVariant(QColor(Qt::red)) << "";
    }
    void frequency_text()
    {
        QFETCH(QVariant, frequency);
        QFETCH(QString, text);
        const QLocale before;
        // German groups digits with a dot. Text that followed the default locale would read
        // "1.234" for 1234, while the expected comma must hold under any locale.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(WordListSidebarDelegate::frequency_text(frequency), text);
        QLocale::setDefault(before);
    }

    void row_layout_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("selected");
        const QString long_word = QStringLiteral("incomprehensibilities-and-more-incomprehensibilities");
        QTest::newRow("short word with frequency") << "yeah" << QVariant(1234) << 200 << false;
        QTest::newRow("selected") << "yeah" << QVariant(1234) << 200 << true;
        QTest::newRow("long word elided") << long_word << QVariant(1234567) << 200 << false;
        QTest::newRow("long word selected") << long_word << QVariant(1234567) << 200 << true;
        QTest::newRow("no frequency uses the whole row") << long_word << QVariant() << 200 << false;
        QTest::newRow("unreadable frequency like none") << long_word << QVariant("many") << 200 << false;
        // At width 40 the space left for the word is 32 - 11 - 8 = 13 pixels less the width of
        // "1,234,567", which is below zero.
        QTest::newRow("row too narrow for the word") << "yeah" << QVariant(1234567) << 40 << false;
    }
    void row_layout()
    {
        QFETCH(QString, word);
        QFETCH(QVariant, frequency);
        QFETCH(int, width);
        QFETCH(bool, selected);
        WordListSidebarDelegate delegate;
        // Three different colours, so that a mix-up of ink, muted and selected ink shows.
        delegate.set_colours(QColor("#111111"), QColor("#222222"), QColor("#333333"));
        const Row row = paint_row(delegate, word, frequency, width, selected);
        const QString expected_frequency = WordListSidebarDelegate::frequency_text(frequency);
        QCOMPARE(row.has_frequency, !expected_frequency.isEmpty());

        // width - 1 is the last pixel of the row and 8 the inset: 191 for a width of 200. Without
        // a frequency the word then has 191 - 8 + 1 = 184 pixels.
        const int content_right = width - 1 - 8;
        double word_room = content_right - 8 + 1;
        if (row.has_frequency) {
            QCOMPARE(row.frequency.text, expected_frequency);
            QCOMPARE(row.frequency.pen.color(), selected ? delegate.selected_ink() : delegate.muted());
            const double frequency_width = advance(row.frequency);
            // Right-aligned at the right inset, never elided, even past the left inset.
            QVERIFY(std::abs(row.frequency.rect.x() - (content_right + 1 - frequency_width)) < 1.0);
            // The word ends 11 pixels before the frequency and starts at the left inset of 8. With
            // a row of 200 and a frequency 50 pixels wide, that leaves 192 - 50 - 11 - 8 = 123.
            word_room =
                (content_right + 1 - QFontMetrics(row.frequency.font).horizontalAdvance(expected_frequency)) - 11 - 8;
        }
        if (row.word.kind != PaintOp::Text) {
            // Elided to nothing: only a row without room for the word may lose it.
            QVERIFY(word_room <= 0);
            return;
        }
        QCOMPARE(row.word.font.weight(), selected ? int(QFont::DemiBold) : int(QFont::Normal));
        QCOMPARE(row.word.pen.color(), selected ? delegate.selected_ink() : delegate.ink());
        if (row.has_frequency)
            QCOMPARE(row.frequency.font, row.word.font);
        QVERIFY(std::abs(row.word.rect.x() - 8) < 1.0);
        // The room can be negative in a narrow row, hence the lower bound of 0; the 0.01 allows
        // for rounding in the fractional width.
        QVERIFY(advance(row.word) <= std::max(0.0, word_room) + 0.01);
        // The full word is measured in the font it was drawn with, since a word that fits in
        // normal weight may not fit in the heavier weight of a selected row. One that does not fit
        // must end in the ellipsis character.
        if (QFontMetrics(row.word.font).horizontalAdvance(word) <= word_room) {
            QCOMPARE(row.word.text, word);
        } else {
            QVERIFY(row.word.text.endsWith(QChar(0x2026)));
        }
    }

    void background_without_focus_or_text()
    {
        QListView view;
        RecordingStyle style;
        WordListSidebarDelegate delegate(&view);
        paint_row(delegate, QStringLiteral("yeah"), QVariant(3), 200, true, &style, &view);
        const std::vector<StyleCall> items = style.of(StyleCall::Control, QStyle::CE_ItemViewItem);
        // The style is asked for the background exactly once; this check also guards the access to
        // items[0] below.
        QCOMPARE(items.size(), 1u);
        QVERIFY(!items[0].state.testFlag(QStyle::State_HasFocus));
        QVERIFY(items[0].state.testFlag(QStyle::State_Selected));
        // The delegate draws the word itself, so text left in the option would be drawn a second
        // time by the style.
        QVERIFY(items[0].item_text.isEmpty());
        QVERIFY(style.of(StyleCall::Primitive, QStyle::PE_FrameFocusRect).empty());
    }

    void set_colours_repaints_only_a_view()
    {
        QListView view;
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("yeah")));
        view.setModel(&model);
        // setItemDelegate does not take ownership; the view deletes the delegate because it is its
        // parent.
        auto *delegate = new WordListSidebarDelegate(&view);
        view.setItemDelegate(delegate);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Paint events still pending from showing the view are handled here, before the counter
        // starts, so that they are not counted.
        QCoreApplication::processEvents();
        veldran::test::PaintCounter counter(view.viewport());
        delegate->set_colours(QStringLiteral("#010101"), QStringLiteral("#020202"), QStringLiteral("#030303"));
        QCoreApplication::processEvents();
        // Three new colours in one call lead to a single repaint of the viewport.
        QCOMPARE(counter.paints, 1);
        QCOMPARE(delegate->ink(), QColor(QStringLiteral("#010101")));
        QCOMPARE(delegate->muted(), QColor(QStringLiteral("#020202")));
        QCOMPARE(delegate->selected_ink(), QColor(QStringLiteral("#030303")));

        // A parent that is no view leaves nothing to repaint. The delegate must still start with
        // its default colours and take over new ones.
        QObject owner;
        WordListSidebarDelegate loose(&owner);
        QCOMPARE(loose.ink(), QColor(QStringLiteral("#25313D")));
        QCOMPARE(loose.muted(), QColor(QStringLiteral("#687688")));
        QCOMPARE(loose.selected_ink(), QColor(QStringLiteral("#173D45")));
        loose.set_colours(QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue));
        QCOMPARE(loose.selected_ink(), QColor(Qt::blue));
    }
};

QTEST_MAIN(WordListSidebarDelegateTest)
#include "test_word_list_sidebar_delegate.moc"
