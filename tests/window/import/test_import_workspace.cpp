// The Import workspace: its card of toolbar, line-numbered editor and footer, the live word
// count with its deferral for large texts, the timing line, the busy lock, the clipboard
// watch that never runs here, and a screenshot of a pasted transcript.

#include "import_test_support.h"
#include "window/core/shared_controls.h"
#include "window/import/import_part.h"

#include "widgets/flip_action_button.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "window/import/import_area.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>

// Drives a real window through the import area's accessors and widgets, then compares what the
// labels, buttons and timers report. QtTest runs init and cleanup around each test function and
// each data row, so each starts on a newly built window and leaves no text, timings or phases
// behind. Expected strings are exact, down to dots, dashes and grouping. The metatype declaration
// lets optional seconds travel through the data tables, where an empty optional means that nothing
// was measured.
Q_DECLARE_METATYPE(std::optional<double>)

using namespace import_test;

// The base class has no Q_OBJECT, so QtTest sees only the slots declared here, and these forward
// to the base helpers. A slot ending in _data fills the rows for the slot of the same name without
// the ending.
class TestImportWorkspace : public ImportWindowTest {
    Q_OBJECT

private slots:
    // Runs once, before the first window exists, so that windows are created with the settings
    // folder already pointing at the temporary directory.
    void initTestCase() { set_up_application(); }
    void init() { open_window(); }
    // Also fails the test if the prompt script recorded a failure.
    void cleanup() { close_window(); }

    void the_card_after_building();
    void word_count_data();
    void word_count();
    void large_texts_are_counted_when_typing_pauses();
    void timing_line_data();
    void timing_line();
    void busy_lock_does_not_nest();
    void the_clipboard_watch_never_runs();
    void screenshot_of_a_pasted_transcript();
};

void TestImportWorkspace::the_card_after_building()
{
    // The cast gives null for a plain editor, so this fails unless the widget really is the
    // line-numbered class.
    QVERIFY(qobject_cast<LineNumberedPlainTextEdit *>(window().plainTextEdit));
    // Searches below the Import tab only, so a match proves both the object name and that the
    // widget sits inside that tab. A missing name gives null and fails the comparison.
    const auto named = [this](const char *name) { return window().tab_8->findChild<QWidget *>(name); };
    QCOMPARE(named("calmImportEditor"), static_cast<QWidget *>(window().plainTextEdit));
    QCOMPARE(named("calmImportName"), static_cast<QWidget *>(window().lineEdit_FileName));
    QCOMPARE(named("calmImportClear"), static_cast<QWidget *>(window().btn_import_clear));
    QCOMPARE(named("calmImportSubmit"), static_cast<QWidget *>(window().btn_import_text));
    QCOMPARE(window().tab_8->findChildren<QFrame *>("calmImportDivider").size(), 2);

    // Card: toolbar, hairline, editor, hairline, footer; the editor alone stretches.
    QLayout *card = window().controls().calm_import_editor_card->layout();
    // Indices 0, 2 and 4 are checked by identity below; 1 and 3 are the places left for the two
    // hairlines.
    QCOMPARE(card->count(), 5);
    QCOMPARE(card->itemAt(0)->widget(), static_cast<QWidget *>(window().controls().calm_import_toolbar));
    QCOMPARE(card->itemAt(2)->widget(), static_cast<QWidget *>(window().plainTextEdit));
    QCOMPARE(card->itemAt(4)->widget(), static_cast<QWidget *>(window().controls().calm_import_footer));
    QCOMPARE(card->contentsMargins(), QMargins(1, 1, 1, 1));
    QCOMPARE(window().controls().calm_import_toolbar->height(), 52);
    // The vertical margins leave 52 - 8 - 8 = 36 pixels, exactly the height of the clear button.
    QCOMPARE(window().controls().calm_import_toolbar->layout()->contentsMargins(), QMargins(14, 8, 10, 8));
    QCOMPARE(window().controls().calm_import_footer->height(), 38);
    QCOMPARE(window().controls().calm_import_footer->layout()->contentsMargins(), QMargins(13, 0, 13, 0));
    QCOMPARE(window().btn_import_clear->size(), QSize(36, 36));
    QCOMPARE(window().btn_import_text->size(), QSize(145, 34));
    QCOMPARE(window().lineEdit_FileName->height(), 34);
    // Only a lower bound, because this field takes up spare width, as the resize at the end shows.
    QVERIFY(window().lineEdit_FileName->width() >= 180);

    QCOMPARE(window().btn_import_text->text(), QStringLiteral("Add to corpus"));
    QCOMPARE(window().btn_import_clear->accessibleName(), QStringLiteral("Clear imported text"));
    QCOMPARE(window().lineEdit_FileName->placeholderText(), QStringLiteral("Enter a text name\u2026"));
    QCOMPARE(window().plainTextEdit->placeholderText(), QStringLiteral("Paste or type your text here\u2026"));
    QCOMPARE(window().import_part().import_area().page().calm_import_transcript_label->text(),
             QStringLiteral("Transcript"));
    // A dash stands in for each time that has not been measured yet.
    QCOMPARE(window().import_part().import_area().page().calm_import_time_label->text(),
             QStringLiteral("Time: Paste \u2014 \u00B7 Import \u2014"));
    QCOMPARE(window().import_part().import_area().page().calm_import_time_label->toolTip(), QString());
    QCOMPARE(window().import_part().import_area().page().calm_import_word_count->text(),
             QStringLiteral("0 words \u00B7 0 characters"));
    QVERIFY(window().btn_import_text->isEnabled() && window().btn_import_clear->isEnabled());
    QVERIFY(!window().label_FileName_2->isVisible() && !window().label_FileName_3->isVisible());
    // The old tiles are gone from the restyled flip buttons.
    for (const QPointer<FlipActionButton> &tile : window().controls()._flip_action_buttons) {
        // A guarded pointer turns null when its widget is destroyed. Either outcome is accepted,
        // but a tile that survives must still have a parent to own it.
        QVERIFY(tile.isNull() || tile->parent() != nullptr);
        QVERIFY(tile.data() != static_cast<QWidget *>(window().btn_import_text));
    }
    // Filters by type as well as name, so the present submit button may keep the name as long as
    // it is not a flip button.
    QVERIFY(window().findChildren<FlipActionButton *>("btn_import_text").isEmpty());

    // Widening the window widens the name field and the editor.
    const int name_width = window().lineEdit_FileName->width();
    const int editor_width = window().plainTextEdit->width();
    window().tabWidget_Concordance->setCurrentWidget(window().tab_8);
    window().resize(1600, 800);
    // The new layout arrives through events, so this check retries while the event loop runs; a
    // plain check could still read the old width.
    QTRY_VERIFY(window().lineEdit_FileName->width() > name_width);
    QVERIFY(window().plainTextEdit->width() > editor_width);
}

void TestImportWorkspace::word_count_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("empty") << ""
                           << "0 words \u00B7 0 characters";
    QTest::newRow("one word") << "hello"
                              << "1 word \u00B7 5 characters";
    QTest::newRow("one letter") << "a"
                                << "1 word \u00B7 1 character";
    // The break is one character: 3 + 1 + 3 = 7.
    QTest::newRow("a line break counts") << "one\ntwo"
                                         << "2 words \u00B7 7 characters";
    // Bracketed and parenthesised parts are left out of the words but not out of the characters: 3
    // + 1 + 5 + 1 + 8 = 18.
    QTest::newRow("codes and comments are no words") << "[A] hello (laughs)"
                                                     << "1 word \u00B7 18 characters";
    QTest::newRow("apostrophes and hyphens join") << "we're well-known"
                                                  << "2 words \u00B7 16 characters";
    // The emoji takes two UTF-16 units, so the string's own size would be 4. Counted as code
    // points it is emoji, blank and x, and only the x is a word.
    QTest::newRow("characters are code points") << "\U0001F600 x"
                                                << "1 word \u00B7 3 characters";
    // Each repeat is a letter and a blank, 1234 × 2 = 2468, so the trailing blank is counted too.
    QTest::newRow("thousands are grouped") << QString("w ").repeated(1234) << "1,234 words \u00B7 2,468 characters";
}

void TestImportWorkspace::word_count()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    // The text change signal is delivered during this call, so the label can be compared without
    // running the event loop.
    window().plainTextEdit->setPlainText(text);
    QCOMPARE(window().import_part().import_area().page().calm_import_word_count->text(), label);
    // An idle timer shows the count was final, not a placeholder awaiting a later pass.
    QVERIFY(!window().import_part().import_area().word_count_timer()->isActive());
}

void TestImportWorkspace::large_texts_are_counted_when_typing_pauses()
{
    // The longest text still counted at once; one more character defers the words. An unbroken run
    // of letters is a single word.
    window().plainTextEdit->setPlainText(QString(99999, QLatin1Char('x')));
    QCOMPARE(window().import_part().import_area().page().calm_import_word_count->text(),
             QStringLiteral("1 word \u00B7 99,999 characters"));
    window().plainTextEdit->setPlainText(QString(100000, QLatin1Char('x')));
    // Only the word part waits; the character total is already exact.
    QCOMPARE(window().import_part().import_area().page().calm_import_word_count->text(),
             QStringLiteral("Counting words\u2026 \u00B7 100,000 characters"));
    QVERIFY(window().import_part().import_area().word_count_timer()->isActive());
    QCOMPARE(window().import_part().import_area().word_count_timer()->interval(), 150);
    // Retries with the event loop running, which the timer needs in order to fire and replace the
    // placeholder.
    QTRY_COMPARE(window().import_part().import_area().page().calm_import_word_count->text(),
                 QStringLiteral("1 word \u00B7 100,000 characters"));

    // Clearing settles at once; no deferred count follows.
    window().plainTextEdit->setPlainText(QString(100000, QLatin1Char('y')));
    // Called while the count of the second large text is still pending, so clearing has to stop
    // the timer as well as reset the label.
    window().import_part().import_area().clear_imported_text();
    QCOMPARE(window().import_part().import_area().page().calm_import_word_count->text(),
             QStringLiteral("0 words \u00B7 0 characters"));
    QVERIFY(!window().import_part().import_area().word_count_timer()->isActive());
}

void TestImportWorkspace::timing_line_data()
{
    QTest::addColumn<std::optional<double>>("paste");
    QTest::addColumn<std::optional<double>>("import");
    QTest::addColumn<QStringList>("phases");  // name=seconds, in order
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("a paste alone") << std::optional<double>(0.083) << std::optional<double>() << QStringList{}
                                   << "Time: Paste 0.08 s \u00B7 Import \u2014"
                                   << "";
    // 0.125 is exact in binary and so a true tie: it goes to the even digit, 0.12, where rounding
    // half up would give 0.13.
    QTest::newRow("ties round to even") << std::optional<double>(0.125) << std::optional<double>(2.5) << QStringList{}
                                        << "Time: Paste 0.12 s \u00B7 Import 2.50 s"
                                        << "";
    // Without a total, recorded phases appear neither as the slowest part nor in the tooltip.
    QTest::newRow("phases without an import time show none")
        << std::optional<double>() << std::optional<double>() << QStringList{"Background import=1"}
        << "Time: Paste \u2014 \u00B7 Import \u2014"
        << "";
    // B and A tie at 2 seconds and B was recorded first, so B is named and listed first; ordering
    // phases by name would put A there. Unlike the word count, 1234.57 has no thousands separator.
    QTest::newRow("the first of equal phases is the slowest")
        << std::optional<double>() << std::optional<double>(1234.567) << QStringList{"B=2", "A=2", "C=1"}
        << "Time: Paste \u2014 \u00B7 Import 1234.57 s \u00B7 Slowest: B 2.00 s"
        << "Import processing breakdown (dialog time excluded):\nB: 2.00 s\nA: 2.00 s\nC: 1.00 s";
}

void TestImportWorkspace::timing_line()
{
    QFETCH(std::optional<double>, paste);
    QFETCH(std::optional<double>, import);
    QFETCH(QStringList, phases);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    // The accessors return references, so these assignments write straight into the area's state.
    window().import_part().import_area().last_paste_seconds() = paste;
    window().import_part().import_area().last_elapsed_seconds() = import;
    for (const QString &phase : phases) {
        // Splits at the first equals sign: "B=2" becomes the key B with 2.0 seconds. Insertion
        // follows the list order, on which the tie row depends.
        window().import_part().import_area().last_phase_times().insert_or_assign(phase.section('=', 0, 0),
                                                                                 phase.section('=', 1).toDouble());
    }
    // Writing the values does not redraw the label, so the refresh is asked for explicitly.
    window().import_part().import_area().update_time_label();
    QCOMPARE(window().import_part().import_area().page().calm_import_time_label->text(), text);
    QCOMPARE(window().import_part().import_area().page().calm_import_time_label->toolTip(), tooltip);
}

void TestImportWorkspace::busy_lock_does_not_nest()
{
    window().import_part().import_area().set_controls_busy(true);
    // Locking twice and unlocking once must free everything: the lock is a state, not a counter.
    // With a counter, the controls would still be locked after the single release below.
    window().import_part().import_area().set_controls_busy(true);
    QVERIFY(!window().btn_import_text->isEnabled());
    QVERIFY(!window().btn_import_clear->isEnabled());
    // Text fields become read-only while the buttons are disabled.
    QVERIFY(window().lineEdit_FileName->isReadOnly());
    QVERIFY(window().plainTextEdit->isReadOnly());
    window().import_part().import_area().set_controls_busy(false);
    QVERIFY(window().btn_import_text->isEnabled());
    QVERIFY(window().btn_import_clear->isEnabled());
    QVERIFY(!window().lineEdit_FileName->isReadOnly());
    QVERIFY(!window().plainTextEdit->isReadOnly());
}

void TestImportWorkspace::the_clipboard_watch_never_runs()
{
    QCOMPARE(window().import_part().import_area().clipboard_watch_timer()->interval(), 200);
    // Enters the Import tab and then selects the first tab, so a timer started by a tab change
    // would show up in the next check.
    window().tabWidget_Concordance->setCurrentWidget(window().tab_8);
    window().tabWidget_Concordance->setCurrentIndex(0);
    QVERIFY(!window().import_part().import_area().clipboard_watch_timer()->isActive());
    // A known name, so that an overwrite triggered by the clipboard would be noticed.
    window().lineEdit_FileName->setText("Name");
    QApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));
    // Waits until the area has registered the new clipboard content. Without this, the checks that
    // nothing was pasted or fetched could pass merely because the change had not arrived yet.
    QTRY_COMPARE(window().import_part().import_area().clipboard_mime_identity(), QApplication::clipboard()->mimeData());
    QCOMPARE(window().plainTextEdit->toPlainText(), QString());
    QCOMPARE(window().lineEdit_FileName->text(), QStringLiteral("Name"));
    QCOMPARE(window().import_part().import_area().clipboard_prefetch_process()->state(), QProcess::NotRunning);
    QVERIFY(!window().import_part().import_area().clipboard_prefetch_pending());
}

void TestImportWorkspace::screenshot_of_a_pasted_transcript()
{
    window().resize(1280, 820);
    window().tabWidget_Concordance->setCurrentWidget(window().tab_8);
    window().lineEdit_FileName->setText(QStringLiteral("Kitchen interview"));
    window().plainTextEdit->setPlainText(
        QStringLiteral("[Ann] So where did you grow up?\n[Ben] In a small town by the river (laughs).\n"
                       "[Ann] And you moved here when?\n[Ben] Twenty years ago, more or less.\n\n"
                       "[Ann] What do you remember of the first winter?"));
    window().import_part().import_area().record_paste_time(0.083);
    window().import_part().import_area().last_elapsed_seconds() = 2.41;
    window().import_part().import_area().last_phase_times().insert_or_assign(QStringLiteral("Background import"), 2.41);
    window().import_part().import_area().update_time_label();
    // Lets pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage image = window().grab().toImage();
    QVERIFY(!image.isNull());
    // The words per line are 6 + 7 + 5 + 6 + 8 = 32, leaving out speaker codes and "(laughs)"; the
    // 194 characters include those and the five line breaks.
    QCOMPARE(window().import_part().import_area().page().calm_import_word_count->text(),
             QStringLiteral("32 words \u00B7 194 characters"));
    // With the variable unset or empty, the picture is still rendered and checked but no file is
    // written.
    const QString folder = qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(image.save(QDir(folder).filePath(QStringLiteral("import-workspace.png"))));
    }
}

// Supplies main with the application object. The moc output is included after it because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestImportWorkspace)
#include "test_import_workspace.moc"
