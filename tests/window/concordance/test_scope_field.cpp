/*
 * Drives a real main window and checks what the search scope field shows: its text, its tooltip,
 * its reset button and whether the search may run. Most tests follow one path: put texts into the
 * corpus, store or select a scope, let the window refresh, then read the controls back. The
 * window's shared analysis scope is both input and output, since a refresh may replace the scope
 * it was given. Table rows supply the cases, and shown_text() reduces scope tooltips to what a
 * user reads, so expectations hold no markup.
 */
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "window/concordance/concordance_area.h"

#include "scope_test_support.h"

#include "resources/veldran_resources.h"
#include "widgets/scope_line_edit.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <memory>

using Scope = Main::AnalysisScope;

namespace {

// What a tooltip shows once Qt has read it, markup or not.
QString shown_text(const QString &tooltip)
{
    // Plain tooltips must skip the HTML step, because HTML parsing folds newlines into spaces and
    // would join the listed names on one line.
    if (!Qt::mightBeRichText(tooltip)) {
        return tooltip;
    }
    QTextDocument document;
    document.setHtml(tooltip);
    return document.toPlainText();
}

}  // namespace

// Qt Test finds the private slots by name: each *_data slot fills the table for the test it is
// named after. initTestCase() runs once, while init() and cleanup() run around every table row.
class TestScopeField : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void field_text_data();
    void field_text();
    void refresh_shows_the_next_search_data();
    void refresh_shows_the_next_search();
    void search_permission_data();
    void search_permission();
    void entire_corpus_follows_the_list_data();
    void entire_corpus_follows_the_list();
    void names_are_cut_to_the_field();
    void names_are_plain_text();

private:
    // Declared before window_, so it is destroyed after it, and the directory is removed only once
    // no window is left.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
};

void TestScopeField::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to happen before init() builds the first window, so that settings looked up through this
    // variable come from the empty temporary directory and not from the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// A new window for each row means that corpus texts, stored scopes and typed queries cannot leak
// from one row into the next.
void TestScopeField::init() { window_ = std::make_unique<Main>(); }

void TestScopeField::cleanup() { window_.reset(); }

// "details" holds the ids in the scope and "labels" the names to show for them. Square brackets in
// an expected text mark a name that went through the callback passed by field_text().
void TestScopeField::field_text_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("text");
    QTest::newRow("entire corpus") << "all" << QStringList{"a", "b"} << QStringList{} << "All text files";
    QTest::newRow("one text") << "selected_files" << QStringList{"a.txt"} << QStringList{"a.txt"}
                              << "Text file: [a.txt]";
    // With no labels, the count comes from the details: three ids give (3).
    QTest::newRow("texts") << "selected_files" << QStringList{"a", "b", "c"} << QStringList{}
                           << "Selected text files (3)";
    QTest::newRow("one speaker by label")
        << "selected_speakers" << QStringList{"INT"} << QStringList{"Int."} << "Speaker: [Int.]";
    // Without a label the id itself is shown, so INT appears where the row above shows Int.
    QTest::newRow("one speaker without labels")
        << "selected_speakers" << QStringList{"INT"} << QStringList{} << "Speaker: [INT]";
    QTest::newRow("speakers") << "selected_speakers" << QStringList{"A", "B"} << QStringList{"A", "B"}
                              << "Selected speakers (2)";
    // This label in first place wins over the count: three speakers are selected, yet the text is
    // not "Selected speakers (3)".
    QTest::newRow("the no-speaker label first, with others")
        << "selected_speakers" << QStringList{"x", "A", "B"} << QStringList{"No speaker assigned", "A", "B"}
        << "No speaker assigned";
    // The expected text has no brackets, which shows that group names do not take the callback's
    // result.
    QTest::newRow("one text group, never cut")
        << "selected_text_groups" << QStringList{"a", "b"} << QStringList{"Interviews"} << "Text group: Interviews";
    // Five member texts but two labels, and the expected count is 2, so groups are counted by
    // label.
    QTest::newRow("text groups count groups, not members")
        << "selected_text_groups" << QStringList{"a", "b", "c", "d", "e"} << QStringList{"G1", "G2"}
        << "Selected text groups (2)";
    QTest::newRow("one speaker group") << "selected_speaker_groups" << QStringList{"A", "B"} << QStringList{"Pair"}
                                       << "Speaker group: Pair";
    QTest::newRow("speaker groups") << "selected_speaker_groups" << QStringList{"A"} << QStringList{"P", "Q", "R"}
                                    << "Selected speaker groups (3)";
    QTest::newRow("an unknown mode") << "selected_lines" << QStringList{"a"} << QStringList{"a"} << "All text files";
}

void TestScopeField::field_text()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, details);
    QFETCH(QStringList, labels);
    QFETCH(QString, text);
    // Takes a prefix and a name and returns the whole text, the same shape as
    // shortened_scope_name(). Brackets replace the cutting, so the result does not depend on fonts
    // or widths.
    const auto marked = [](const QString &prefix, const QString &name) {
        return prefix + QLatin1Char('[') + name + QLatin1Char(']');
    };
    QCOMPARE(Main::ConcordancePart::search_scope_field_text(mode, details, labels, marked), text);
}

// "texts" is how many corpus items named t0, t1 and so on are added. "reset" says whether the
// reset button should be available, and "live_mode" is the mode the refresh should leave behind.
void TestScopeField::refresh_shows_the_next_search_data()
{
    QTest::addColumn<int>("texts");
    QTest::addColumn<Scope>("stored");
    QTest::addColumn<bool>("reconcile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("live_mode");
    QTest::newRow("empty corpus") << 0 << Scope() << true << "All text files" << false
                                  << "Next search text files:\nNone"
                                  << "all";
    // Seven texts: t0 to t4 are listed and the remaining 7 - 5 = 2 become "+2 more" after a blank
    // line.
    QTest::newRow("entire corpus lists five texts and counts the rest")
        << 7 << Scope() << true << "All text files" << false << "Next search text files:\nt0\nt1\nt2\nt3\nt4\n\n+2 more"
        << "all";
    QTest::newRow("speakers preview their labels")
        << 2 << scope_record("selected_speakers", "speakers", {"INT", "B"}, {"Int", "Bee"}) << false
        << "Selected speakers (2)" << true << "Next search speakers:\nInt\nBee"
        << "selected_speakers";
    // The tooltip shows the group name Pair, not the members A and B. Text groups in the next row
    // do the opposite and list their member texts.
    QTest::newRow("speaker groups preview the group names")
        << 2 << scope_record("selected_speaker_groups", "speakers", {"A", "B"}, {"Pair"}, {"g"}) << false
        << "Speaker group: Pair" << true << "Next search speakers:\nPair"
        << "selected_speaker_groups";
    QTest::newRow("text groups preview their members")
        << 2 << scope_record("selected_text_groups", "files", {"t0", "t1"}, {"G1", "G2"}, {"g1", "g2"}) << false
        << "Selected text groups (2)" << true << "Next search text files:\nt0\nt1"
        << "selected_text_groups";
    QTest::newRow("without reconciling a gone text stays")
        << 2 << scope_record("selected_files", "files", {"gone", "t1"}, {"gone", "t1"}) << false
        << "Selected text files (2)" << true << "Next search text files:\ngone\nt1"
        << "selected_files";
    // The corpus holds only t0 and t1, so "gone" is removed. One text remains, and the field
    // changes from the counted form to the single name.
    QTest::newRow("reconciling drops it")
        << 2 << scope_record("selected_files", "files", {"gone", "t1"}, {"gone", "t1"}) << true << "Text file: t1"
        << true << "Next search text files:\nt1"
        << "selected_files";
    // Falls back to the entire corpus: the tooltip lists t0 as well, although the stored scope
    // names only t1.
    QTest::newRow("an unknown stored mode") << 2 << scope_record("selected_lines", "files", {"t1"}, {"t1"}) << false
                                            << "All text files" << false << "Next search text files:\nt0\nt1"
                                            << "all";
}

void TestScopeField::refresh_shows_the_next_search()
{
    QFETCH(int, texts);
    QFETCH(Scope, stored);
    QFETCH(bool, reconcile);
    QFETCH(QString, text);
    QFETCH(bool, reset);
    QFETCH(QString, tooltip);
    QFETCH(QString, live_mode);
    Main &w = *window_;
    for (int index = 0; index < texts; ++index) {
        w.import_shared().add_corpus_file_item(QStringLiteral("t%1").arg(index));
    }
    // Stored after the texts are added, so nothing that adding does to the scope can replace it
    // before the refresh.
    w.shared_state.active_analysis_scope = stored;
    w.update_search_scope_options(reconcile);
    QCOMPARE(w.controls().field_search_scope->text(), text);
    // isHidden() reads the button's own state. isVisible() would also depend on its parents being
    // shown, and this test does not show the window.
    QCOMPARE(!w.controls().field_search_scope->reset_button->isHidden(), reset);
    QCOMPARE(shown_text(w.controls().field_search_scope->toolTip()), tooltip);
    QCOMPARE(w.concordance_shared().live_search_scope_mode, live_mode);
    // Falling back must also overwrite the stored scope with a default one. The unknown mode row
    // is where this matters, as the others ending in "all" start from a default scope.
    if (live_mode == QLatin1String("all")) {
        QVERIFY(w.shared_state.active_analysis_scope == Scope());
    }
}

void TestScopeField::search_permission_data()
{
    QTest::addColumn<int>("texts");
    QTest::addColumn<bool>("markers");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("tooltip");
    const QString run = QStringLiteral("Run the concordance search");
    // The query is valid here, so the empty corpus alone has to disable the button.
    QTest::newRow("empty corpus") << 0 << false << "word" << false << "Select the files, speakers, or groups to search";
    QTest::newRow("spaces only") << 1 << false << "   " << false << "Enter a word or phrase to search";
    // With the marker mode off, a lone bracket is an ordinary query. The last row types the same
    // bracket with the mode on and is refused, because a second marker is needed.
    QTest::newRow("markers outside the marker mode") << 1 << false << "[" << true << run;
    QTest::newRow("two markers") << 1 << true << "[ ]" << true << run;
    QTest::newRow("one marker") << 1 << true << "[" << false
                                << "Enter two markers separated by a space: the start marker first, then the "
                                   "end marker";
}

void TestScopeField::search_permission()
{
    QFETCH(int, texts);
    QFETCH(bool, markers);
    QFETCH(QString, query);
    QFETCH(bool, enabled);
    QFETCH(QString, tooltip);
    Main &w = *window_;
    for (int index = 0; index < texts; ++index) {
        w.import_shared().add_corpus_file_item(QStringLiteral("t%1").arg(index));
    }
    // Set before the query, because the text change below is the only refresh trigger the test
    // relies on.
    w.concordance_part().concordance_area().set_between_markers_active(markers);
    // Typing refreshes the field, reconciling, and the search button with it.
    w.lineEdit->setText(query);
    // The cast gives null for a missing control or one that is not a button, and the check below
    // then ends the test before the pointer is used.
    auto *button = qobject_cast<QAbstractButton *>(w.controls().btn_execute_search.data());
    QVERIFY(button != nullptr);
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->toolTip(), tooltip);
}

void TestScopeField::entire_corpus_follows_the_list_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("a text added at the end") << "append"
                                             << "Next search text files:\nt0\nt1\nt2\nt3";
    QTest::newRow("a text added in between") << "insert"
                                             << "Next search text files:\nt0\nnew\nt1\nt2";
    // Renaming and sorting keep the number of texts at three, so a refresh that only compared
    // counts would miss them.
    QTest::newRow("a text renamed in place") << "rename"
                                             << "Next search text files:\nt0\nrenamed\nt2";
    QTest::newRow("a text removed") << "remove"
                                    << "Next search text files:\nt0\nt2";
    QTest::newRow("the list sorted") << "sort"
                                     << "Next search text files:\nt2\nt1\nt0";
    QTest::newRow("the list emptied") << "clear"
                                      << "Next search text files:\nNone";
}

void TestScopeField::entire_corpus_follows_the_list()
{
    QFETCH(QString, change);
    QFETCH(QString, tooltip);
    Main &w = *window_;
    for (int index = 0; index < 3; ++index) {
        w.import_shared().add_corpus_file_item(QStringLiteral("t%1").arg(index));
    }
    // This first refresh builds a listing from the original three texts, so the second one has to
    // notice the change rather than start from nothing.
    w.update_search_scope_options();
    QCOMPARE(shown_text(w.controls().field_search_scope->toolTip()),
             QStringLiteral("Next search text files:\nt0\nt1\nt2"));
    // Apart from "append", the changes go straight to the list widget, so the refresh must read
    // the list itself.
    QListWidget &list = *w.listview_files_conc;
    if (change == QLatin1String("append")) {
        w.import_shared().add_corpus_file_item(QStringLiteral("t3"));
    } else if (change == QLatin1String("insert")) {
        list.insertItem(1, QStringLiteral("new"));
    } else if (change == QLatin1String("rename")) {
        list.item(1)->setText(QStringLiteral("renamed"));
    } else if (change == QLatin1String("remove")) {
        // takeItem() hands ownership to the caller, so the item has to be deleted here.
        delete list.takeItem(1);
    } else if (change == QLatin1String("sort")) {
        list.sortItems(Qt::DescendingOrder);
    } else {
        list.clear();
    }
    w.update_search_scope_options();
    QCOMPARE(shown_text(w.controls().field_search_scope->toolTip()), tooltip);
}

void TestScopeField::names_are_cut_to_the_field()
{
    Main &w = *window_;
    // 12 repeats of 10 characters plus the ending make 124 characters, far too long for the widths
    // tried below.
    const QString name = QString(QStringLiteral("interview-")).repeated(12) + QStringLiteral(".txt");
    const QFontMetrics metrics(w.controls().field_search_scope->font());
    // Each pair is the field width and the room expected for the name. 300 leaves 205 and 215
    // leaves 120, both 95 less. 150 would leave 55, but 120 is expected, so the room has a lower
    // limit.
    for (const auto &[width, room] : {std::pair<int, int>{300, 205}, {215, 120}, {150, 120}}) {
        w.controls().field_search_scope->setMinimumWidth(0);
        w.controls().field_search_scope->setFixedWidth(width);
        const QString cut = w.concordance_part().shortened_scope_name(QStringLiteral("Text file: "), name);
        QCOMPARE(cut, QStringLiteral("Text file: ") + metrics.elidedText(name, Qt::ElideRight, room));
        // If the whole name fitted, the comparison above would pass with nothing cut. Requiring
        // the ellipsis rules that out.
        QVERIFY(cut.endsWith(QChar(0x2026)));
    }
    w.import_shared().add_corpus_file_item(name);
    w.shared_state.active_analysis_scope = scope_record("selected_files", "files", {name}, {name});
    // Repeats the check through a full refresh, with the field still at the last width of 150. The
    // field text is cut while the tooltip keeps the whole name.
    w.update_search_scope_options(false);
    QVERIFY(w.controls().field_search_scope->text().endsWith(QChar(0x2026)));
    QCOMPARE(shown_text(w.controls().field_search_scope->toolTip()),
             QStringLiteral("Next search text files:\n") + name);
}

void TestScopeField::names_are_plain_text()
{
    Main &w = *window_;
    w.resize(1200, 800);
    w.show();
    // Waits until the window is on screen and laid out, since the room for a name depends on the
    // field's width and the name below is expected uncut.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString name = QStringLiteral("<b>a</b>.txt");
    w.import_shared().add_corpus_file_item(name);
    w.import_shared().add_corpus_file_item(QStringLiteral("plain.txt"));
    // The selection alone has to update the field, the preview and the card, as this test never
    // calls the refresh itself.
    w.listview_files_conc->item(0)->setSelected(true);
    QCOMPARE(w.controls().field_search_scope->text(), QStringLiteral("Text file: ") + name);
    // If the name reached the tooltip as live markup, the tags would be swallowed and shown_text()
    // would return a.txt in its place.
    QCOMPARE(shown_text(w.controls().field_search_scope->toolTip()),
             QStringLiteral("Next search text files:\n") + name);
    // A label left on automatic format could take this name for rich text and hide the tags.
    QCOMPARE(w.controls().calm_active_selection_preview->textFormat(), Qt::PlainText);
    QVERIFY(w.controls().calm_active_selection_preview->text().contains(name));
    QCOMPARE(shown_text(w.controls().calm_active_selection_card->toolTip()), QStringLiteral("1 text:\n") + name);
}

// Supplies main() with an application object, which widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestScopeField)
#include "test_scope_field.moc"
