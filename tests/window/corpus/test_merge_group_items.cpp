// Merge group items: the four roles, the derived text and tooltip, the readers' fallbacks
// for items made without roles, and the reset of the whole workspace.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

// Drives the merge group items of a real Main window and checks what the user sees and what the
// item roles hold. Qt Test runs each test slot once per row of the slot with the same name plus
// "_data", where there is one. Tests that need a window build their own, so lists and shared state
// do not carry over between rows; only the temporary configuration directory is common to them.
// The last two tests fill a window through fill_workspace and then check what clear_all_data
// leaves behind.
class TestMergeGroupItems : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void display_text_data();
    void display_text();
    void unnamed_texts_stay_unique();
    void refreshing_keeps_an_items_own_text();
    void roles_of_a_new_item_data();
    void roles_of_a_new_item();
    void readers_without_roles_data();
    void readers_without_roles();
    void count_wording_data();
    void count_wording();

    void clear_all_data_resets_the_workspace();
    void clear_all_data_while_tracking_marks_dirty();

private:
    QTemporaryDir config_home_;
};

// Qt Test calls this slot once, before the first test. The environment has to be set here because
// every Main is built later, inside a test.
void TestMergeGroupItems::initTestCase()
{
    // A failed QVERIFY returns at once, and a failure in this slot makes Qt Test skip the test
    // functions, so none of them runs with an unusable directory.
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// Column names and types must match the QFETCH calls in display_text, and each row streams its
// values in column order: members, name, kind, text, tooltip.
void TestMergeGroupItems::display_text_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("no members") << QStringList() << ""
                                << "text"
                                << "Empty group"
                                << "";
    QTest::newRow("one member") << QStringList{"A.txt"} << ""
                                << "text"
                                << "A.txt"
                                << "A.txt";
    QTest::newRow("two members") << QStringList{"A.txt", "B.txt"} << ""
                                 << "text"
                                 << "A.txt, B.txt"
                                 << "A.txt\nB.txt";
    // An unnamed group spells out its first two members and counts the rest, here 4 - 2 = 2. The
    // tooltip still lists all four, one per line.
    QTest::newRow("four members") << QStringList{"A.txt", "B.txt", "C.txt", "D.txt"} << ""
                                  << "text"
                                  << "A.txt, B.txt + 2 more"
                                  << "A.txt\nB.txt\nC.txt\nD.txt";
    // With a name set, the text is the name plus the member count, and the members appear in the
    // tooltip alone. The count word follows the kind, so the next row says "speakers".
    QTest::newRow("named, one text") << QStringList{"A.txt"} << "Pilot"
                                     << "text"
                                     << "Pilot (1 text)"
                                     << "A.txt";
    QTest::newRow("named speakers") << QStringList{"S1", "S2", "S3"} << "Panel"
                                    << "speaker"
                                    << "Panel (3 speakers)"
                                    << "S1\nS2\nS3";
    // Members are a list, not a set: the same code given twice stays twice in the text, the
    // tooltip and the stored members.
    QTest::newRow("repeated members are kept") << QStringList{"S1", "S1"} << ""
                                               << "speaker"
                                               << "S1, S1"
                                               << "S1\nS1";
}

void TestMergeGroupItems::display_text()
{
    QFETCH(QStringList, members);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);

    Main window;
    // The kind is not passed to add_merge_item here; it only selects the list, and the wording
    // "text" or "speakers" has to follow from that.
    QListWidget *list = kind == "text" ? window.listview_files_conc_merged : window.listview_speaker_code_merged;
    QListWidgetItem *item = window.add_merge_item(list, members, name);
    QCOMPARE(item->text(), text);
    QCOMPARE(item->toolTip(), tooltip);
    // The returned item must already belong to the list, not merely be created for it.
    QCOMPARE(item->listWidget(), list);
    QCOMPARE(Main::CorpusShared::merge_item_members(item), members);
}

void TestMergeGroupItems::unnamed_texts_stay_unique()
{
    Main window;
    QListWidget *list = window.listview_files_conc_merged;
    // Takes the text "a.txt, b.txt", so that the next two additions have something to collide
    // with.
    window.add_merge_item(list, {"a.txt", "b.txt"});
    // Differing only in case, the texts collide after folding; a named group never does.
    QCOMPARE(window.add_merge_item(list, {"A.txt", "B.txt"})->text(), QString("A.txt, B.txt (2)"));
    // The plain text and the one ending in "(2)" are both taken by now, so the suffix goes on to
    // 3.
    QCOMPARE(window.add_merge_item(list, {"A.txt", "B.txt"})->text(), QString("A.txt, B.txt (3)"));
    // Two groups with the same name and members both read "Pilot (1 text)": the suffix applies to
    // unnamed groups only.
    window.add_merge_item(list, {"X.txt"}, "Pilot");
    QCOMPARE(window.add_merge_item(list, {"X.txt"}, "Pilot")->text(), QString("Pilot (1 text)"));
    // The other kind's list is another namespace.
    QCOMPARE(window.add_merge_item(window.listview_speaker_code_merged, {"a.txt", "b.txt"})->text(),
             QString("a.txt, b.txt"));
}

void TestMergeGroupItems::refreshing_keeps_an_items_own_text()
{
    Main window;
    QListWidgetItem *item = window.add_merge_item(window.listview_files_conc_merged, {"A.txt", "B.txt"});
    // The item's own current text must not count as taken. If it did, a refresh with nothing
    // changed would turn "A.txt, B.txt" into "A.txt, B.txt (2)".
    window.corpus_shared().update_group_item_display(item);
    QCOMPARE(item->text(), QString("A.txt, B.txt"));

    // Text and tooltip are derived from the roles, so both roles are changed first and one refresh
    // follows. One member and a name then give "Renamed (1 text)", with "C.txt" as the tooltip.
    item->setData(GROUP_MEMBERS_ROLE, QStringList{"C.txt"});
    item->setData(GROUP_NAME_ROLE, QString("Renamed"));
    window.corpus_shared().update_group_item_display(item);
    QCOMPARE(item->text(), QString("Renamed (1 text)"));
    QCOMPARE(item->toolTip(), QString("C.txt"));
}

void TestMergeGroupItems::roles_of_a_new_item_data()
{
    QTest::addColumn<bool>("speaker_list");
    QTest::addColumn<QVariant>("kind");  // invalid: none given
    QTest::addColumn<QVariant>("id");    // invalid: none given
    QTest::addColumn<QString>("stored_kind");
    QTest::addColumn<QString>("stored_id");  // empty: a new one

    QTest::newRow("kind from the speaker list") << true << QVariant() << QVariant() << "speaker"
                                                << "";
    QTest::newRow("kind from the text list") << false << QVariant() << QVariant() << "text"
                                             << "";
    // An explicit kind beats the list the item is put in: this one sits in the text list and is
    // still stored as a speaker group.
    QTest::newRow("given kind wins") << false << QVariant("speaker") << QVariant() << "speaker"
                                     << "";
    // An empty id is treated like a missing one, so the item still ends up with a generated
    // identifier.
    QTest::newRow("empty id draws one") << false << QVariant() << QVariant("") << "text"
                                        << "";
    // This id has capitals, a hyphen and a space, so it could not pass the pattern for generated
    // ids. It must come back unchanged, which shows that a given id is neither checked nor
    // rewritten.
    QTest::newRow("given id kept") << true << QVariant() << QVariant("Not-Hex 1") << "speaker"
                                   << "Not-Hex 1";
}

void TestMergeGroupItems::roles_of_a_new_item()
{
    QFETCH(bool, speaker_list);
    QFETCH(QVariant, kind);
    QFETCH(QVariant, id);
    QFETCH(QString, stored_kind);
    QFETCH(QString, stored_id);

    Main window;
    QListWidget *list = speaker_list ? window.listview_speaker_code_merged : window.listview_files_conc_merged;
    // Keeps "not given" apart from "given but empty": an invalid QVariant becomes nullopt, while
    // QVariant("") is valid and becomes an optional holding an empty string.
    const auto optional_text = [](const QVariant &value) {
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    QListWidgetItem *item = window.add_merge_item(list, {"m1", "m2"}, "", optional_text(kind), optional_text(id));
    QCOMPARE(item->data(GROUP_KIND_ROLE).toString(), stored_kind);
    QCOMPARE(item->data(GROUP_NAME_ROLE).toString(), QString(""));
    QCOMPARE(item->data(GROUP_MEMBERS_ROLE).toStringList(), QStringList({"m1", "m2"}));
    const QString identifier = item->data(GROUP_ID_ROLE).toString();
    // An empty expectation stands for a generated id, whose value cannot be known beforehand. Only
    // its form is checked: exactly 32 lowercase hexadecimal digits.
    if (stored_id.isEmpty()) {
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(identifier).hasMatch(), qPrintable(identifier));
    } else {
        QCOMPARE(identifier, stored_id);
    }
    // Compared with a freshly built item, so adding a group must leave the default flags as they
    // are, for instance not make the item editable.
    QCOMPARE(item->flags(), QListWidgetItem().flags());
}

void TestMergeGroupItems::readers_without_roles_data()
{
    QTest::addColumn<bool>("speaker_list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("name_role");
    QTest::addColumn<QVariant>("kind_role");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");

    // Without a members role, the members are the single-quoted runs found in the item's text;
    // brackets and commas between them are ignored.
    QTest::newRow("quoted members, text list")
        << false << "['A.txt', 'B.txt']" << QVariant() << QVariant() << QStringList{"A.txt", "B.txt"} << ""
        << "text";
    // Unusable role values are passed over. The number 42 is not a string, so the name reads as
    // empty rather than "42", and "group" is no known kind, so the list decides. Text without
    // quotes yields no members.
    QTest::newRow("no quotes, speaker list")
        << true << "plain" << QVariant(42) << QVariant("group") << QStringList() << ""
        << "speaker";
    // The run '' counts as a member with an empty name, giving two members. The valid name and
    // kind roles are used as they stand, the kind even against the text list.
    QTest::newRow("empty quoted run") << false << "'' and 'x'" << QVariant("N") << QVariant("speaker")
                                      << QStringList{"", "x"} << "N"
                                      << "speaker";
}

void TestMergeGroupItems::readers_without_roles()
{
    QFETCH(bool, speaker_list);
    QFETCH(QString, text);
    QFETCH(QVariant, name_role);
    QFETCH(QVariant, kind_role);
    QFETCH(QStringList, members);
    QFETCH(QString, name);
    QFETCH(QString, kind);

    Main window;
    // Built directly instead of through add_merge_item, so it has no roles except those set below.
    // The list takes ownership once the item is added, so it is not deleted here.
    auto *item = new QListWidgetItem(text);
    // An invalid value in the row means that the role is left unset, which is a different case
    // from a role holding a bad value.
    if (name_role.isValid()) {
        item->setData(GROUP_NAME_ROLE, name_role);
    }
    if (kind_role.isValid()) {
        item->setData(GROUP_KIND_ROLE, kind_role);
    }
    (speaker_list ? window.listview_speaker_code_merged : window.listview_files_conc_merged)->addItem(item);
    QCOMPARE(Main::CorpusShared::merge_item_members(item), members);
    QCOMPARE(Main::CorpusShared::group_item_name(item), name);
    QCOMPARE(window.corpus_shared().group_item_kind(item), kind);

    // An item in no list reads as a speaker group.
    QListWidgetItem loose(text);
    QCOMPARE(window.corpus_shared().group_item_kind(&loose), QString("speaker"));
}

void TestMergeGroupItems::count_wording_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("wording");
    QTest::newRow("1 text") << "text" << 1 << "1 text";
    QTest::newRow("2 texts") << "text" << 2 << "2 texts";
    // Only a count of exactly 1 takes the singular, so zero is worded as a plural.
    QTest::newRow("0 speakers") << "speaker" << 0 << "0 speakers";
    QTest::newRow("1 speaker") << "speaker" << 1 << "1 speaker";
    QTest::newRow("other kinds count speakers") << "group" << 3 << "3 speakers";
}

void TestMergeGroupItems::count_wording()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(QString, wording);
    QCOMPARE(Main::group_count_text(kind, count), wording);
}

namespace {

// A window with a text, groups, a speaker, a query, options and clipboard rows.
void fill_workspace(Main &window)
{
    // The corpus table is held through a shared pointer to const, so it is filled by putting a
    // whole new table in place, not by editing the current one.
    window.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        veldran::build_corpus_rows("A.txt", {"*S1: hello there", "more words"}));
    window.shared_state.import_metadata.insert_or_assign(
        QString("A.txt"), veldran::window::ImportMetadataRecord(veldran::ordered_json{{"source_type", "txt"}}));
    window.listview_files_conc->addItem("A.txt");
    window.listview_speaker_code->addItem("S1");
    window.add_merge_item(window.listview_files_conc_merged, {"A.txt"});
    window.add_merge_item(window.listview_speaker_code_merged, {"S1"});
    window.lineEdit->setText("hello");
    // Moves the sort choice off the alphabetical button, so that finding that button checked after
    // a clear shows a real reset.
    window.radio_sort_frequency->setChecked(true);
    window.label_FileName->setText("<b>A.txt</b>");
    window.controls().file_view_text->setPlainText("hello there");
    window.shared_state.conc_selected_files = QStringList{"A.txt"};
    window.shared_state.active_analysis_scope.mode = "selected_files";
    window.shared_state.active_analysis_scope.details = QStringList{"A.txt"};
    // One record with six values makes one row; the reset test checks that count before clearing,
    // so that the later zero means something.
    window.shared_state.table_results_to_export_model->append_records(
        {veldran::models::ClipboardInput{veldran::ordered_json{{"values", {"S1", "l", "hello", "r", "A.txt", "1"}}}}});
}

}  // namespace

void TestMergeGroupItems::clear_all_data_resets_the_workspace()
{
    Main window;
    fill_workspace(window);
    QCOMPARE(window.shared_state.table_results_to_export_model->total_row_count(), qint64(1));
    // Read after filling, so that anything the filling did to the revision is left out and the
    // checks below count only the clears.
    const int revision = window.shared_state._corpus_revision;
    window.shared_state._last_saved_corpus_revision = revision;
    window.shared_state.project_dirty = false;
    // With tracking suspended, the clear must leave project_dirty false. The next test does not
    // suspend it and expects the opposite.
    window.shared_state._project_tracking_suspended = true;

    window.project_shared().clear_all_data();

    // The pointer is followed without a null check: clearing must leave an empty table in place,
    // not a null pointer.
    QVERIFY(window.shared_state.combined_files_lines->empty());
    QCOMPARE(window.shared_state.import_metadata.size(), size_t(0));
    for (QListWidget *list :
         QList<QListWidget *>{window.listview_files_conc, window.listview_speaker_code,
                              window.listview_files_conc_merged, window.listview_speaker_code_merged}) {
        QCOMPARE(list->count(), 0);
    }
    QCOMPARE(window.lineEdit->text(), QString());
    QVERIFY(window.radio_sort_alpha->isChecked());
    QVERIFY(!window.shared_state.keep_apostrophe_forms);
    QCOMPARE(window.shared_state.table_results_to_export_model->total_row_count(), qint64(0));
    QCOMPARE(window.label_FileName->text(), QString("\u2014"));
    QCOMPARE(window.controls().file_view_text->toPlainText(), QString());
    QCOMPARE(window.label_tot_n->text(), QString("Total words: \u2014"));
    QCOMPARE(window.label_itm_sel_conc->text(), QString("Text File(s) Searched:"));
    // The selection must be absent altogether; an optional holding an empty list would fail here.
    QVERIFY(!window.shared_state.conc_selected_files.has_value());
    QVERIFY(window.shared_state.active_analysis_scope == Main::default_active_analysis_scope());
    QVERIFY(!window.shared_state._last_saved_corpus_revision.has_value());
    // A clear touches many parts of the workspace but must raise the revision by exactly one, not
    // once per part.
    QCOMPARE(window.shared_state._corpus_revision, revision + 1);
    QVERIFY(!window.shared_state.project_dirty);
    QVERIFY(!window.shared_state._syncing_active_selection);

    // With nothing to clear it still raises the corpus revision once.
    window.project_shared().clear_all_data();
    QCOMPARE(window.shared_state._corpus_revision, revision + 2);
}

void TestMergeGroupItems::clear_all_data_while_tracking_marks_dirty()
{
    Main window;
    fill_workspace(window);
    // Filling the window may itself have marked the project as changed. Starting from a clean
    // state ties the dirty flag checked below to the clear alone.
    window.project_part().mark_project_clean();
    window.project_shared().clear_all_data();
    QVERIFY(window.shared_state.project_dirty);
}

// Supplies a main function that creates the QApplication which the widgets need. The moc include
// after it is required because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestMergeGroupItems)
#include "test_merge_group_items.moc"
