// The export progress popup: totals, counts and percentages, Escape, and its styling.

#include "widgets/veldran_export_progress_popup.h"

#include "fake_shell_owner.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

// QTest keeps column values in QVariants, so a type used with addColumn and QFETCH must be known
// to the meta-type system. The macro has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The labels end in the single character U+2026, not in three full stops, so the expected texts
// are built with it.
QString ellipsis() { return QString(QChar(0x2026)); }

}  // namespace

// Each test makes its own popup. Results are read in two ways: from the labels and the bar, which
// are what is on screen, and from calls such as percentageText() and labelText(), which give the
// latest figures even while the screen is held back. The later tests depend on that difference.
class TestExportProgressPopup : public QObject {
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void progress_data();
    void progress();
    void percentage_data();
    void percentage();
    void counts_group_with_commas_under_any_locale();
    void escape_on_a_cancellable_popup_asks_to_cancel();
    void escape_on_other_popups_finishes_with_false();
    void cancel_button_asks_to_cancel();
    void appearance_rules_are_added_once();
    void a_shown_popup_puts_up_changes_at_its_interval();
    void a_hidden_popup_shows_changes_at_once();
    void changes_put_up_at_once_are_drawn_at_the_interval();
};

// The total is cut to a whole number and never falls below 0, while the bar's maximum never falls
// below 1. A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
// value. So -3.0 gives a total of 0 and a bar maximum of 1, and 2.9 gives 2 for both.
void TestExportProgressPopup::construction_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("bar_maximum");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("negative") << -3.0 << qint64(0) << 1 << "0";
    QTest::newRow("zero") << 0.0 << qint64(0) << 1 << "0";
    QTest::newRow("fraction cut") << 2.9 << qint64(2) << 2 << "2";
    QTest::newRow("large") << 1234567.0 << qint64(1234567) << 1234567 << "1,234,567";
}

void TestExportProgressPopup::construction()
{
    QFETCH(double, maximum);
    QFETCH(qint64, total);
    QFETCH(int, bar_maximum);
    QFETCH(QString, grouped);
    VeldranExportProgressPopup popup(maximum);
    QCOMPARE(popup.title_label->text(), QStringLiteral("Exporting CSV"));
    QCOMPARE(popup.status_label->text(), QStringLiteral("Exporting"));
    QCOMPARE(popup.total(), total);
    QCOMPARE(popup.maximum(), bar_maximum);
    QCOMPARE(popup.progress_bar->minimum(), 0);
    QCOMPARE(popup.value(), 0);
    QVERIFY(!popup.progress_bar->isTextVisible());
    QCOMPARE(popup.progress_bar->height(), 16);
    QCOMPARE(popup.total_count_label->text(), "of " + grouped + " rows" + ellipsis());
    QCOMPARE(popup.completed_count_label->text(), QStringLiteral("0"));
    QCOMPARE(popup.percentageText(), QStringLiteral("0.0%"));
    QVERIFY(popup.cancellable());
    QVERIFY(!popup.cancel_button->isHidden());
    QCOMPARE(popup.action_buttons(), QList<QPushButton *>{popup.cancel_button});
    QCOMPARE(popup.minimumWidth(), 430);
    QCOMPARE(popup.escape_result(), QVariant(false));
    // The count is as wide as the grouped total, so it never moves the total text along.
    const int advance = QFontMetrics(popup.completed_count_label->font()).horizontalAdvance(grouped);
    // The width is the text's advance plus 2 px, with a floor of 12. A grouped total measuring 7
    // px gives 12, and one measuring 50 px gives 52.
    QCOMPARE(popup.completed_count_label->width(), std::max(12, advance + 2));
}

// An empty optional keeps the total the popup was constructed with, whereas 0 is a real total that
// replaces it. The processed count is limited to the range from 0 to the total in force.
void TestExportProgressPopup::progress_data()
{
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("processed");
    QTest::addColumn<std::optional<qint64>>("total");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("total_text");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<int>("bar");
    const QString of8 = "of 8 rows" + ellipsis();
    QTest::newRow("three of eight") << qint64(8) << qint64(3) << std::optional<qint64>() << "3" << of8 << "37.5%" << 3;
    QTest::newRow("more than the total") << qint64(8) << qint64(12) << std::optional<qint64>() << "8" << of8 << "100.0%"
                                         << 8;
    QTest::newRow("negative") << qint64(8) << qint64(-4) << std::optional<qint64>() << "0" << of8 << "0.0%" << 0;
    // With no rows there is nothing to divide by, so the percentage is 100.0 by rule, while the
    // count is limited from 5 to 0. The bar still runs to 8 and stands at 0.
    QTest::newRow("a total of 0") << qint64(8) << qint64(5) << std::optional<qint64>(0) << "0"
                                  << "of 0 rows" + ellipsis() << "100.0%" << 0;
    QTest::newRow("a negative total is 0") << qint64(8) << qint64(5) << std::optional<qint64>(-9) << "0"
                                           << "of 0 rows" + ellipsis() << "100.0%" << 0;
    // 1 / 3 is 33.33...%, shown with one decimal as 33.3%.
    QTest::newRow("a third") << qint64(3) << qint64(1) << std::optional<qint64>() << "1"
                             << "of 3 rows" + ellipsis() << "33.3%" << 1;
    // A new total changes the labels and the percentage, never the bar's range: a value
    // beyond it leaves the bar where it was.
    QTest::newRow("a larger total") << qint64(8) << qint64(12) << std::optional<qint64>(16) << "12"
                                    << "of 16 rows" + ellipsis() << "75.0%" << 0;
    // 1234 / 12345 is 9.996%, which rounds up to 10.0%. The count of 1234 lies beyond the bar's
    // maximum of 10, so the bar stays at 0.
    QTest::newRow("grouped") << qint64(10) << qint64(1234) << std::optional<qint64>(12345) << "1,234"
                             << "of 12,345 rows" + ellipsis() << "10.0%" << 0;
}

void TestExportProgressPopup::progress()
{
    QFETCH(qint64, maximum);
    QFETCH(qint64, processed);
    QFETCH(std::optional<qint64>, total);
    QFETCH(QString, count);
    QFETCH(QString, total_text);
    QFETCH(QString, percentage);
    QFETCH(int, bar);
    VeldranExportProgressPopup popup(static_cast<double>(maximum));
    popup.setProgress(processed, total);
    QCOMPARE(popup.completed_count_label->text(), count);
    QCOMPARE(popup.total_count_label->text(), total_text);
    QCOMPARE(popup.percentageText(), percentage);
    QCOMPARE(popup.value(), bar);
    // Checked after setProgress(), so that a row with a total of its own shows the bar's range
    // still to be the constructor's.
    QCOMPARE(popup.maximum(), static_cast<int>(maximum));
}

// The value set is limited to the range from 0 to 100 and then rounded to one decimal.
void TestExportProgressPopup::percentage_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("33.333") << 33.333 << "33.3%";
    QTest::newRow("above 100") << 250.0 << "100.0%";
    QTest::newRow("below 0") << -5.0 << "0.0%";
    // 0.25 is exact in binary, so this is a true tie: rounding half to even gives 0.2, where
    // rounding half up would give 0.3.
    QTest::newRow("half to even") << 0.25 << "0.2%";
    // Every ordered comparison with NaN is false, so limiting by comparisons alone would let it
    // through. It needs a case of its own to end as 0.0%.
    QTest::newRow("not a number") << std::nan("") << "0.0%";
}

void TestExportProgressPopup::percentage()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    VeldranExportProgressPopup popup(10);
    popup.setPercentage(value);
    QCOMPARE(popup.percentageText(), shown);
}

void TestExportProgressPopup::counts_group_with_commas_under_any_locale()
{
    // A default-constructed QLocale takes on the current default, so this holds what has to be put
    // back.
    const QLocale saved;
    // German groups digits with full stops and writes a decimal comma. Text formatted through the
    // default locale would read 1.234.567 and 81,0%, and the comparisons below would fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    VeldranExportProgressPopup::Options options;
    options.title = QStringLiteral("Adding to Clipboard");
    options.verb = QStringLiteral("Adding");
    options.unit = QStringLiteral("lines");
    VeldranExportProgressPopup popup(1234567, nullptr, options);
    popup.setProgress(1000000);
    // Put back before the first comparison, because a failing QCOMPARE returns from the function
    // at once and would leave the German default to the tests that follow.
    QLocale::setDefault(saved);
    QCOMPARE(popup.total_count_label->text(), "of 1,234,567 lines" + ellipsis());
    QCOMPARE(popup.completed_count_label->text(), QStringLiteral("1,000,000"));
    // 1000000 / 1234567 is 81.00006%, shown as 81.0%.
    QCOMPARE(popup.percentageText(), QStringLiteral("81.0%"));
    QCOMPARE(popup.labelText(), "Adding 1,000,000 of 1,234,567 lines" + ellipsis());
    QCOMPARE(popup.title_label->text(), QStringLiteral("Adding to Clipboard"));
    // The status label and labelText() are separate. Setting the label text changes the status
    // line alone, while labelText() goes on being put together from the verb, the counts and the
    // unit.
    popup.setLabelText(QStringLiteral("Writing"));
    QCOMPARE(popup.status_label->text(), QStringLiteral("Writing"));
    QCOMPARE(popup.labelText(), "Adding 1,000,000 of 1,234,567 lines" + ellipsis());
}

// Escape only emits canceled(), leaving it to the owner to stop the work and take the popup down.
// Two presses give two signals, so a first request does not block a second, and the popup stays
// visible and unfinished.
void TestExportProgressPopup::escape_on_a_cancellable_popup_asks_to_cancel()
{
    VeldranExportProgressPopup popup(10);
    QSignalSpy canceled(&popup, &VeldranExportProgressPopup::canceled);
    QSignalSpy finished(&popup, &VeldranPopupWindow::finished);
    popup.show();
    QTest::keyClick(&popup, Qt::Key_Escape);
    QTest::keyClick(&popup, Qt::Key_Escape);
    QCOMPARE(canceled.count(), 2);
    QCOMPARE(finished.count(), 0);
    QVERIFY(popup.isVisible());
    QVERIFY(!popup.is_finished());
}

// With nothing to cancel, Escape closes the popup itself: it emits finished() once, hides, and
// leaves false as its result. The first result stands, since the later finish_with() neither
// replaces it nor signals again.
void TestExportProgressPopup::escape_on_other_popups_finishes_with_false()
{
    VeldranExportProgressPopup::Options options;
    options.cancellable = false;
    VeldranExportProgressPopup popup(10, nullptr, options);
    QVERIFY(popup.cancel_button->isHidden());
    QSignalSpy canceled(&popup, &VeldranExportProgressPopup::canceled);
    QSignalSpy finished(&popup, &VeldranPopupWindow::finished);
    popup.show();
    QTest::keyClick(&popup, Qt::Key_Escape);
    QCOMPARE(canceled.count(), 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(popup.isHidden());
    QCOMPARE(popup.result_value(), QVariant(false));
    // Taken down later by its owner: it has already finished.
    popup.finish_with(QVariant());
    QCOMPARE(popup.result_value(), QVariant(false));
    QCOMPARE(finished.count(), 1);
}

// The button takes the same course as Escape on a cancellable popup: one canceled() signal, and
// the popup stays up.
void TestExportProgressPopup::cancel_button_asks_to_cancel()
{
    VeldranExportProgressPopup popup(10);
    QSignalSpy canceled(&popup, &VeldranExportProgressPopup::canceled);
    popup.show();
    QTest::mouseClick(popup.cancel_button, Qt::LeftButton);
    QCOMPARE(canceled.count(), 1);
    QVERIFY(popup.isVisible());
}

// apply_appearance() may be called again whenever the owner's look changes, so it must replace its
// own rules in the sheet and not append to them. The second call, with nothing changed, must give
// an identical sheet; the third, with a new mode and accent, must still hold one bar rule and one
// chunk rule.
void TestExportProgressPopup::appearance_rules_are_added_once()
{
    FakeShellOwner owner;
    owner.mode = QStringLiteral("light");
    VeldranExportProgressPopup popup(10, &owner);
    popup.apply_appearance(&owner, nullptr);
    const QString light = popup.styleSheet();
    // Compared as one literal string, so the order and spacing of the declarations matter as well
    // as their values.
    const QString bar_rule = QStringLiteral("QProgressBar#veldranExportProgressBar { background-color: #FFFFFF; "
                                            "color: #1C1C1E; border: 1px solid #AEB3BA; border-radius: 7px; "
                                            "text-align: center; font-size: 10px; }");
    QVERIFY(light.contains(bar_rule));
    QVERIFY(light.contains(QLatin1String("::chunk { background-color: #b53464; border-radius: 6px; }")));
    QVERIFY(light.contains(QLatin1String("QLabel#veldranExportPercentageLabel { color: #1C1C1E; font-weight: 600; }")));
    popup.apply_appearance(&owner, nullptr);
    QCOMPARE(popup.styleSheet(), light);
    owner.mode = QStringLiteral("dark");
    owner.accent = QColor(QStringLiteral("#2266AA"));
    popup.apply_appearance(&owner, nullptr);
    const QString dark = popup.styleSheet();
    QCOMPARE(dark.count(QLatin1String("QProgressBar#veldranExportProgressBar {")), 1);
    QCOMPARE(dark.count(QLatin1String("::chunk")), 1);
    QVERIFY(dark.contains(QLatin1String("background-color: #26323D; color: #F7F7F8; border: 1px solid #151719;")));
    // The accent was given as #2266AA but is expected in lower case, the form in which
    // QColor::name() writes it.
    QVERIFY(dark.contains(QLatin1String("::chunk { background-color: #2266aa;")));
}

// What the popup shows, as the user reads it.
struct Shown {
    QString status;
    QString count;
    QString total;
    QString percentage;
    // The bar's minimum is 0, so -1 cannot equal a value read from a popup.
    int bar = -1;
    bool operator==(const Shown &other) const
    {
        return status == other.status && count == other.count && total == other.total &&
               percentage == other.percentage && bar == other.bar;
    }
};

// Reads the child widgets directly. percentageText() would not do here, because it already gives
// the newest figure while the label still shows the old one.
Shown shown_by(const VeldranExportProgressPopup &popup)
{
    return {popup.status_label->text(), popup.completed_count_label->text(), popup.total_count_label->text(),
            popup.percentage_label->text(), popup.progress_bar->value()};
}

void TestExportProgressPopup::a_shown_popup_puts_up_changes_at_its_interval()
{
    VeldranExportProgressPopup popup(4);
    // A minute is far longer than the test runs, so the interval cannot run out by chance.
    // Whatever changes on screen before show_pending() would be a change that was not held back.
    popup.set_update_interval(60000);
    popup.show();
    // The first change after showing goes up at once, as no interval is running yet. It starts the
    // one that holds back the changes below.
    popup.setLabelText(QStringLiteral("Reading a.txt"));
    const Shown first{QStringLiteral("Reading a.txt"), QStringLiteral("0"), "of 4 rows" + ellipsis(),
                      QStringLiteral("0.0%"), 0};
    QVERIFY(shown_by(popup) == first);
    // Within the interval nothing moves on screen, though the popup answers with the
    // latest figures.
    popup.setLabelText(QStringLiteral("Reading b.txt"));
    popup.setProgress(1);
    popup.setLabelText(QStringLiteral("Reading c.txt"));
    popup.setProgress(3, 10);
    QVERIFY(shown_by(popup) == first);
    // 3 of 10 is 30.0%, already answered here while the label still reads 0.0%.
    QCOMPARE(popup.percentageText(), QStringLiteral("30.0%"));
    QCOMPARE(popup.labelText(), "Exporting 3 of 10 rows" + ellipsis());
    // Put up at once, the latest of each wins.
    popup.show_pending();
    // The held label text and progress come up together, with the values they passed through
    // skipped: neither "Reading b.txt" nor a count of 1 is shown. The bar still runs to 4, so a
    // count of 3 fits in it although the total is now 10.
    QVERIFY(shown_by(popup) == (Shown{QStringLiteral("Reading c.txt"), QStringLiteral("3"), "of 10 rows" + ellipsis(),
                                      QStringLiteral("30.0%"), 3}));
    QCOMPARE(popup.status_label->toolTip(), QStringLiteral("Reading c.txt"));

    // At a short interval, what waits comes up by itself.
    popup.set_update_interval(250);
    // Waiting 300 ms lets the 250 ms interval pass, so the next label text goes up at once and
    // starts a new interval. The percentage and the second text then fall within it and are held.
    QTest::qWait(300);
    popup.setLabelText(QStringLiteral("Reading d.txt"));
    popup.setPercentage(35.0);
    popup.setLabelText(QStringLiteral("Checking d.txt"));
    QCOMPARE(popup.status_label->text(), QStringLiteral("Reading d.txt"));
    // QTRY_COMPARE runs the event loop while it waits, which lets the popup put up the held text
    // without a call to show_pending(). The percentage checked next must have come up along with
    // it.
    QTRY_COMPARE(popup.status_label->text(), QStringLiteral("Checking d.txt"));
    QCOMPARE(popup.percentage_label->text(), QStringLiteral("35.0%"));
}

void TestExportProgressPopup::a_hidden_popup_shows_changes_at_once()
{
    VeldranExportProgressPopup popup(4);
    // The same long interval as for a shown popup, to prove that it has no effect while the popup
    // is hidden: the label and the progress both go up without waiting.
    popup.set_update_interval(60000);
    popup.setLabelText(QStringLiteral("Reading a.txt"));
    popup.setProgress(2);
    QVERIFY(shown_by(popup) == (Shown{QStringLiteral("Reading a.txt"), QStringLiteral("2"), "of 4 rows" + ellipsis(),
                                      QStringLiteral("50.0%"), 2}));
    // A change held while the popup was shown never comes up over one made after it hid.
    popup.show();
    popup.setLabelText(QStringLiteral("Reading b.txt"));
    popup.setLabelText(QStringLiteral("Reading c.txt"));
    // Hiding must drop the held "Reading c.txt". If it were kept, the show_pending() below would
    // put it over the newer "Cancelling".
    popup.hide();
    popup.setLabelText(QStringLiteral("Cancelling"));
    popup.show_pending();
    QCOMPARE(popup.status_label->text(), QStringLiteral("Cancelling"));
    // Without an interval, a shown popup shows each change at once too.
    popup.set_update_interval(0);
    popup.show();
    popup.setProgress(3);
    // Two changes in a row, because the first could go up at once even with an interval. Only the
    // second, 4 of 4 and so 100.0%, shows that nothing is held.
    popup.setProgress(4);
    QCOMPARE(popup.completed_count_label->text(), QStringLiteral("4"));
    QCOMPARE(popup.percentage_label->text(), QStringLiteral("100.0%"));
}

namespace {

// Counts the paints of a window's widgets.
class PaintCounter : public QObject {
public:
    // A filter on the application object sees the events of the objects in its thread, so child
    // widgets are covered without a filter on each. QObject's destructor removes it. The window is
    // kept by reference and must outlive the counter, so declare the counter after it.
    explicit PaintCounter(QWidget &window) : window_(window) { qApp->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // window() gives the top-level widget, so paints of the popup itself and of its children
        // count, while those of other windows do not. The cast gives null for objects that are not
        // widgets, hence the test before its use.
        if (event->type() == QEvent::Paint && widget != nullptr && widget->window() == &window_) {
            ++paints;
        }
        // Returning false passes the event on, so counting does not stop the widget from painting.
        return false;
    }

private:
    QWidget &window_;
};

}  // namespace

void TestExportProgressPopup::changes_put_up_at_once_are_drawn_at_the_interval()
{
    // The questions of an import of small files each put the file asked about up at once:
    // the popup answers with it, but draws it only once the interval since the last has
    // passed, and not once for each of hundreds of files a second.
    VeldranExportProgressPopup popup(100);
    popup.set_update_interval(60000);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    popup.setLabelText(QStringLiteral("Checking 0.txt"));
    // Lets the paints due from showing the popup and from the first label text be delivered before
    // the counter exists, so that it starts from a settled window.
    QCoreApplication::processEvents();
    const PaintCounter counter(popup);
    for (int file = 1; file <= 20; ++file) {
        popup.setLabelText(QStringLiteral("Checking %1.txt").arg(file));
        popup.setProgress(file);
        popup.show_pending();
        // Gives any paint that was asked for the chance to arrive in each round. Without it, a
        // count of 0 could merely mean that the events had not been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(popup.status_label->text(), QStringLiteral("Checking %1.txt").arg(file));
        QCOMPARE(popup.completed_count_label->text(), QString::number(file));
    }
    // The labels took on 20 new texts in the loop, yet nothing was painted, so putting up a value
    // and drawing it are held back separately.
    QCOMPARE(counter.paints, 0);
    // Shown again, it draws what it holds.
    popup.hide();
    popup.show();
    QTRY_VERIFY(counter.paints > 0);
    // The paints from showing the popup again are the new baseline, and the checks below look only
    // at whether the count grows beyond it.
    const int drawn = counter.paints;

    // At a short interval it draws the latest by itself.
    popup.set_update_interval(100);
    popup.show_pending();
    popup.setLabelText(QStringLiteral("Checking last.txt"));
    popup.show_pending();
    QCOMPARE(popup.status_label->text(), QStringLiteral("Checking last.txt"));
    QCoreApplication::processEvents();
    // One pass of the event loop straight after the change must not draw it, although the label
    // already answers with the new text. The QTRY_VERIFY below then waits for the drawing to come
    // by itself.
    QCOMPARE(counter.paints, drawn);
    QTRY_VERIFY(counter.paints > drawn);
}

QTEST_MAIN(TestExportProgressPopup)
#include "test_export_progress_popup.moc"
