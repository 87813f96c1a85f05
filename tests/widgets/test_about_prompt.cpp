// The about card: every way out ends it with Ok once, the close button's place after the
// card was sized, dragging by its labels, its texts and its mode colours.

#include "base/veldran_version.h"
#include "fake_shell_owner.h"
#include "widgets/veldran_about_prompt.h"

#include "appearance/colour_blending.h"
#include "widgets/veldran_dialog_button_filter.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// What the prompt runner does before it shows a popup that keeps its layout's size.
void run_like_the_runner(VeldranAboutPrompt &card, FakeShellOwner &owner, VeldranDialogButtonFilter &filter)
{
    // The order matters: style sheets change fonts and paddings and with them the size hints, so
    // the appearance has to be in place before the card is measured and fixed at that size.
    card.apply_appearance(&owner, &filter);
    card.adjustSize();
    card.setFixedSize(card.size());
    card.move(120, 90);
    card.show();
    card.activateWindow();
    // Focus and key presses in the tests need an active window, not just a visible one.
    QVERIFY(QTest::qWaitForWindowActive(&card));
}

// Drags a widget by its centre. Positions are worked out from the global press point, because the
// handle moves along with the card during the drag.
void drag(QWidget *handle, const QPoint &by)
{
    const QPoint local(handle->width() / 2, handle->height() / 2);
    const QPoint press = handle->mapToGlobal(local);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, local);
    // Built by hand so that it carries the exact global position, with the left button among the
    // held buttons but none as the cause of the event, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(press + by), press + by, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    // Mapped anew because the card has moved by now: a move by (30, 25) lay that far from the
    // handle's centre, while the release at the same global point falls on the centre again.
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(press + by));
}

}  // namespace

// The functions share owner_ and filter_, which stay unchanged between them, while each data row
// builds its own card, so a finished card does not reach the next row. The colour test brings its
// own owner because it changes mode, style and accent.
class TestAboutPrompt : public QObject {
    Q_OBJECT

private slots:
    void every_way_out_gives_ok_once_data();
    void every_way_out_gives_ok_once();
    void close_button_sits_in_the_title_strip();
    void labels_drag_the_card_data();
    void labels_drag_the_card();
    void texts_and_a_missing_mark();
    void colours_follow_the_mode_data();
    void colours_follow_the_mode();

private:
    FakeShellOwner owner_;
    VeldranDialogButtonFilter filter_;
};

void TestAboutPrompt::every_way_out_gives_ok_once_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"close button", "escape", "close event", "space on the close button"}) {
        QTest::newRow(how) << how;
    }
}

void TestAboutPrompt::every_way_out_gives_ok_once()
{
    QFETCH(QString, how);
    VeldranAboutPrompt card(&owner_);
    // Connected before the card is shown, so the count at the end covers its whole life.
    QSignalSpy finished(&card, &VeldranPopupWindow::finished);
    run_like_the_runner(card, owner_, filter_);
    if (how == QLatin1String("close button")) {
        QTest::mouseClick(card.close_button, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(&card, Qt::Key_Escape);
    } else if (how == QLatin1String("close event")) {
        card.close();
    } else {
        // The keyboard preparation of every shown popup makes the button a Tab stop.
        QCOMPARE(card.close_button->focusPolicy(), Qt::StrongFocus);
        card.close_button->setFocus(Qt::TabFocusReason);
        // A button is clicked when the space bar is released, and keyClick sends both the press
        // and the release.
        QTest::keyClick(card.close_button, Qt::Key_Space);
    }
    QVERIFY(card.is_finished());
    QCOMPARE(card.result_value(), QVariant(int(QMessageBox::Ok)));
    // A second ending changes nothing.
    card.finish_with(int(QMessageBox::Cancel));
    card.close();
    QCOMPARE(card.result_value(), QVariant(int(QMessageBox::Ok)));
    // One signal for the way out taken above plus the two later attempts, and the Cancel value did
    // not replace Ok.
    QCOMPARE(finished.count(), 1);
}

void TestAboutPrompt::close_button_sits_in_the_title_strip()
{
    VeldranAboutPrompt card(&owner_);
    // A new card's button takes no focus; it becomes a Tab stop when the card is prepared for
    // showing, as the space bar row above relies on.
    QCOMPARE(card.close_button->focusPolicy(), Qt::NoFocus);
    run_like_the_runner(card, owner_, filter_);
    QCOMPARE(card.width(), 380);
    // The button covers x from 10 to 23 and y from 7 to 20, so the point (17, 14) tested next is
    // its middle. childAt returns the topmost child there, which shows the stacking.
    QCOMPARE(card.close_button->geometry(), QRect(10, 7, 14, 14));
    // Above the title strip and every label.
    QCOMPARE(card.childAt(QPoint(17, 14)), card.close_button);
    QCOMPARE(card.close_button->toolTip(), QStringLiteral("Close"));
    // A later size keeps it in the corner.
    card.setFixedSize(380, card.height() + 40);
    QCOMPARE(card.close_button->pos(), QPoint(10, 7));
}

void TestAboutPrompt::labels_drag_the_card_data()
{
    QTest::addColumn<QString>("label");
    for (const char *label : {"mark", "name", "product", "version", "copyright"}) {
        QTest::newRow(label) << label;
    }
}

void TestAboutPrompt::labels_drag_the_card()
{
    QFETCH(QString, label);
    VeldranAboutPrompt card(&owner_);
    run_like_the_runner(card, owner_, filter_);
    QWidget *handle = label == QLatin1String("mark")      ? card.mark_label
                      : label == QLatin1String("name")    ? card.name_label
                      : label == QLatin1String("product") ? card.product_label
                      : label == QLatin1String("version") ? card.version_label
                                                          : card.copyright_label;
    const QPoint before = card.pos();
    drag(handle, QPoint(30, 25));
    // The card follows by exactly the dragged distance, neither jumping to the pointer nor lagging
    // behind it.
    QCOMPARE(card.pos(), before + QPoint(30, 25));
    // Pressing and releasing on a label must not count as a way out.
    QVERIFY(!card.is_finished());
}

void TestAboutPrompt::texts_and_a_missing_mark()
{
    // This test links no resources: the embedded image is missing.
    VeldranAboutPrompt card(&owner_);
    QCOMPARE(card.title_label->text(), QStringLiteral("About VELDRAN"));
    QCOMPARE(card.name_label->text(), QStringLiteral("VELDRAN"));
    QCOMPARE(card.product_label->text(), QStringLiteral("Dududividur Software"));
    QCOMPARE(card.version_label->text(), QStringLiteral("Version ") + QString::fromUtf8(VELDRAN_VERSION));
    QCOMPARE(card.copyright_label->text(), QString::fromUtf8(VELDRAN_COPYRIGHT));
    QCOMPARE(card.version_label->objectName(), card.copyright_label->objectName());
    // ReturnByValue picks the overload that returns a pixmap rather than a pointer.
    QVERIFY(card.mark_label->pixmap(Qt::ReturnByValue).isNull());
    run_like_the_runner(card, owner_, filter_);
    // The label keeps its room without an image, so the layout below it does not depend on the
    // resource.
    QCOMPARE(card.mark_label->size(), QSize(58, 58));
    // QRect's bottom is the last row inside, y + height - 1: a mark at y 50 with height 58 ends at
    // 107, and the name may start at 125 at the earliest.
    QVERIFY(card.name_label->y() >= card.mark_label->geometry().bottom() + 18);
    // Not a dialog's modality: the runner's scrim supplies it.
    QCOMPARE(card.windowModality(), Qt::NonModal);
    QVERIFY(card.testAttribute(Qt::WA_TranslucentBackground));
}

void TestAboutPrompt::colours_follow_the_mode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QStringList>("colours");  // card, border, text, muted
    // The test reads these by position, so the order has to match the column's comment. Rows of
    // one mode share a palette across different styles, which shows that the mode alone decides.
    const QStringList light{"#FFFFFF", "#CCD2DA", "#1C1C1E", "#606A78"};
    const QStringList dark{"#20262D", "#46535F", "#F7F7F8", "#C4C8CE"};
    QTest::newRow("light calm") << "light"
                                << "calm" << light;
    QTest::newRow("light aurora") << "light"
                                  << "aurora" << light;
    QTest::newRow("dark calm") << "dark"
                               << "calm" << dark;
    QTest::newRow("dark clarity") << "dark"
                                  << "clarity" << dark;
    // Anything the owner does not resolve to "light" counts as dark.
    QTest::newRow("unresolved system") << "system"
                                       << "calm" << dark;
}

void TestAboutPrompt::colours_follow_the_mode()
{
    QFETCH(QString, mode);
    QFETCH(QString, style);
    QFETCH(QStringList, colours);
    FakeShellOwner owner;
    owner.mode = mode;
    owner.style = style;
    // A green that occurs in no expected palette, so an accent that reached the card's style sheet
    // would be noticed below.
    owner.accent = QColor(QStringLiteral("#2E7D32"));
    VeldranAboutPrompt card(&owner);
    // The colours from the constructor are the same in every row; the owner's mode takes effect
    // only with apply_appearance.
    QCOMPARE(card.about_background(), QColor(QStringLiteral("#F2F2F7")));
    QCOMPARE(card.about_border(), QColor(QStringLiteral("#AEB3BA")));
    card.apply_appearance(&owner, &filter_);
    QCOMPARE(card.about_background(), QColor(colours[0]));
    QCOMPARE(card.about_border(), QColor(colours[1]));
    QCOMPARE(card.styleSheet(), QStringLiteral("background:transparent; border:none;"));
    const QString title = card.title_label->styleSheet();
    QVERIFY2(title.startsWith(QStringLiteral("background-color:") + colours[0]), qPrintable(title));
    QVERIFY(title.contains(QStringLiteral("color:") + colours[2]));
    QVERIFY(title.contains(QStringLiteral("border-bottom:1px solid ") + colours[1]));
    QVERIFY(card.name_label->styleSheet().contains(QStringLiteral("color:") + colours[2]));
    for (QLabel *detail : {card.product_label, card.version_label, card.copyright_label}) {
        // Compares the whole sheet, so an added, dropped or reordered property fails as well.
        QCOMPARE(detail->styleSheet(), QStringLiteral("background:transparent; color:") + colours[3] +
                                           QStringLiteral("; border:none; font-size:12px; font-weight:400;"));
    }
    QVERIFY(!card.styleSheet().contains(QStringLiteral("2E7D32"), Qt::CaseInsensitive));
    // The red dot is the close button: it stands out 3:1 from the title strip in each state,
    // and the pointer over it shows.
    const QString dot_sheet = card.close_button->styleSheet();
    // Filled in the order normal, hover, pressed; the last contrast check relies on the first two
    // positions.
    QList<QColor> dots;
    for (const QString &state : {QStringLiteral("QToolButton {"), QStringLiteral("QToolButton:hover {"),
                                 QStringLiteral("QToolButton:pressed {")}) {
        // Cuts the colour out of the sheet: the text after the state's selector, then after its
        // first background-color, then seven characters. From "QToolButton:hover {
        // background-color:#CC3333;" this takes "#CC3333".
        const QColor dot(dot_sheet.section(state, 1).section(QStringLiteral("background-color:"), 1).left(7));
        // Text that is no colour gives an invalid QColor and fails here first. For #CC3333 the red
        // test compares 204 with twice 51.
        QVERIFY2(dot.isValid() && dot.red() > 2 * dot.green(), qPrintable(dot_sheet));
        QVERIFY2(veldran::appearance::contrast_ratio(dot, QColor(colours[0])) >= 3.0, qPrintable(dot.name()));
        dots << dot;
    }
    // Compares the resting dot with the hovered one; the pressed state has no such demand.
    QVERIFY2(veldran::appearance::contrast_ratio(dots[0], dots[1]) >= 1.1, qPrintable(dot_sheet));

    // The painted surface: the card colour inside, the border on the outline, corners clear.
    card.adjustSize();
    // The card is not shown in this test, so it has to be given its final size by hand before it
    // is painted.
    card.setFixedSize(card.size());
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    // Pixels the card does not paint stay at alpha 0, which the corner check depends on.
    image.fill(Qt::transparent);
    // Without DrawChildren the labels stay out of the picture, so the sampled pixel is the card's
    // own paint.
    card.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Ten pixels above the bottom edge lies inside the border. name() gives lower case letters,
    // while the table has upper case.
    QCOMPARE(QColor(image.pixel(card.width() / 2, card.height() - 10)).name().toUpper(), colours[0]);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

QTEST_MAIN(TestAboutPrompt)
#include "test_about_prompt.moc"
