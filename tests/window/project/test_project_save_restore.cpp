// Saving a project from the window and opening it again: the payload, the stored state's
// rules, the background save and its outcomes, and opening with its rollback.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/project_test_support.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "base/error.h"
#include "base/item_roles_and_limits.h"
#include "base/sqlite_database.h"
#include "models/clipboard_table_model.h"
#include "storage/vdn_storage.h"
#include "support/window/stand_in_window.h"
#include "widgets/veldran_popup_window.h"
#include "window/project/project_area.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>

using veldran::ordered_json;
namespace storage = veldran::storage;

// QTest::addColumn and QFETCH pass table values through Qt's meta-type system, so ordered_json has
// to be declared to it here, at global scope, before restored_state_data() and legacy_scope_data()
// use it as a column type.
Q_DECLARE_METATYPE(ordered_json)

namespace {

// The keys a collected project state holds, in the order it holds them. a_new_windows_payload()
// compares this list by position, so a key added, dropped or moved in the collected state fails
// that test until the list follows.
const QStringList STATE_KEYS = {"workspace_state_version",
                                "lineEdit",
                                "radio_equals",
                                "radio_starts_with",
                                "radio_ends_with",
                                "radio_anywhere",
                                "between_markers",
                                "max_between_words",
                                "case_sensitive",
                                "search_comments",
                                "keep_apostrophe_forms",
                                "partial_final_word",
                                "exclude_exact_matches",
                                "highlight_matched_tokens",
                                "search_scope_mode",
                                "active_analysis_scope",
                                "selected_search_files",
                                "selected_search_speakers",
                                "selected_text_merges",
                                "selected_speaker_merges",
                                "search_left_tab",
                                "main_workspace",
                                "main_workspace_tab",
                                "context_characters",
                                "context_words",
                                "context_mode",
                                "label_itm_sel_conc",
                                "conc_selected_files",
                                "conc_selected_speakers",
                                "radio_search_all",
                                "radio_search_merged",
                                "radio_search_selection",
                                "word_list_scope_mode",
                                "radio_sort_alpha",
                                "radio_sort_frequency",
                                "word_list_sort_column",
                                "word_list_sort_order",
                                "word_list_alpha_ascending",
                                "word_list_frequency_descending",
                                "word_list_ngram_size",
                                "word_list_case_sensitive",
                                "word_list_include_numbers",
                                "word_list_include_alphanumeric",
                                "word_list_include_one_character",
                                "word_list_filter_text",
                                "word_list_minimum_frequency",
                                "sequence_filter_text",
                                "sequence_filter_mode",
                                "sequence_minimum_frequency",
                                "sequence_length",
                                "sequence_sort_column",
                                "sequence_sort_order",
                                "label_file_name",
                                "wordlist_selected_files",
                                "wordlist_selected_speakers",
                                "label_FileName",
                                "import_metadata"};

// ordered_json iterates its members in insertion order, so the result also shows where a key
// stands and not just that it is there. A plain json object would give the keys sorted.
QStringList keys_of(const ordered_json &state)
{
    QStringList keys;
    for (const auto &[key, value] : state.items()) {
        keys.append(QString::fromStdString(key));
    }
    return keys;
}

// The number goes into both the texts and the token positions, so that rows can be told apart:
// clipboard_row(7) reads "left 7" and covers tokens 7 to 10. The row carries no tooltip and no
// open-ended flag, which lets the payload test see what is filled in for them.
ordered_json clipboard_row(int number)
{
    return ordered_json{
        {"values", {"S1", "left " + std::to_string(number), "tok", "right", "A.txt", std::to_string(number)}},
        {"token_start", number},
        {"token_end", number + 3}};
}

// Rows are numbered from 0 and appended in one batch, so the last of `count` rows starts at token
// count - 1. A count of 0 appends an empty batch.
void add_clipboard_rows(Main &window, int count)
{
    std::vector<veldran::models::ClipboardInput> rows;
    for (int row = 0; row < count; ++row) {
        rows.emplace_back(clipboard_row(row));
    }
    window.shared_state.table_results_to_export_model->append_records(rows);
}

}  // namespace

// QtTest runs the private slots in the order they are declared, with init() before and cleanup()
// after each table row. A slot ending in _data only fills the table for the slot it is named
// after. QObject has to stay the first base, as moc requires.
class TestProjectSaveRestore : public QObject, public project_test::Session {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void a_new_windows_payload();
    void clipboard_payload_forms_data();
    void clipboard_payload_forms();
    void payload_and_window_share_nothing();
    void import_records_keep_their_order();

    void restored_state_data();
    void restored_state();
    void legacy_scope_data();
    void legacy_scope();
    void import_records_completed();

    void save_actions_keep_their_states();
    void save_outcomes_data();
    void save_outcomes();
    void a_second_save_is_refused_and_a_close_waits();
    void a_damaged_open_file_does_not_stop_saving();
    void a_leftover_journal_beside_the_project_goes_with_a_save();
    void another_programs_write_ahead_log_stays_in_the_save_data();
    void opening_the_open_project_after_its_save_shows_the_saved_file_data();
    void opening_the_open_project_after_its_save_shows_the_saved_file();
    void another_programs_write_ahead_log_stays_in_the_save();
    void a_project_opened_through_a_link_is_saved_into_its_file();

    void a_failed_restore_puts_the_previous_project_back();
    void an_opened_projects_texts_get_their_search_forms();

private:
    // Sends the window's prompts to the test's script and its toasts to the recorder the tests
    // read back through toasts_. It has to come before the first step that may ask or announce
    // something, or the script is not there to answer.
    void watch(Main &window)
    {
        window.services_part().set_prompt_answerer(script_->answerer());
        window.services_part()._toast_observer = toast_recorder();
    }
    // Waits until the window has taken up the outcome of its background save, running the event
    // loop meanwhile, for at most 20 seconds. True means only that no save is pending, whether it
    // worked or not, so callers that care also ask last_save_succeeded().
    static bool settle(Main &window)
    {
        return QTest::qWaitFor([&] { return !window.project_part().project_area().save_future().has_value(); }, 20000);
    }
    // `window`, watched, holding the text "A.txt", saved to `file`.
    void save_one_text_project(Main &window, const QString &file);
    // The texts "A.txt" and "B.txt" of these lines, saved to `file` from a window of their own.
    void save_two_text_project(const QString &file, const QStringList &a_lines, const QStringList &b_lines);
};

// A failure here makes QtTest skip the test functions, so none of them runs without its session.
void TestProjectSaveRestore::initTestCase() { QVERIFY(start_session()); }

void TestProjectSaveRestore::init() { begin_test(); }

// Runs after each table row, even one that failed early. Prompt failures are gathered while the
// window runs and become a test failure here, which is why the tests don't check the script
// themselves.
void TestProjectSaveRestore::cleanup()
{
    const QStringList failures = prompt_failures();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
}

void TestProjectSaveRestore::a_new_windows_payload()
{
    Main window;
    const storage::ProjectPayload payload = window.collect_project_payload();
    // Checked before any value is read. QCOMPARE leaves the test on a mismatch, and the lookups
    // below go through a const ordered_json, whose operator[] must not be given an absent key.
    QCOMPARE(keys_of(payload.project_state), STATE_KEYS);
    QVERIFY(payload.file_names.isEmpty());
    QVERIFY(payload.speaker_names.isEmpty());
    QVERIFY(payload.file_merges.empty());
    QVERIFY(payload.speaker_merges.empty());
    const ordered_json &state = payload.project_state;
    QCOMPARE(state["workspace_state_version"], ordered_json(2));
    QCOMPARE(state["radio_equals"], ordered_json(true));
    QCOMPARE(state["between_markers"], ordered_json(false));
    QCOMPARE(state["search_scope_mode"], ordered_json("all"));
    // The word list header sets its summary when it is built.
    QCOMPARE(state["label_file_name"], ordered_json("Scope: Not generated yet"));
    QCOMPARE(state["context_characters"], ordered_json(80));
    QCOMPARE(state["context_mode"], ordered_json("characters"));
    QCOMPARE(state["sequence_sort_column"], ordered_json(1));
    // No selection is stored as null under a key that is still present, which keeps it apart from
    // a stored list, even an empty one.
    QCOMPARE(state["conc_selected_files"], ordered_json(nullptr));
    QCOMPARE(state["main_workspace"], ordered_json("search"));
    QCOMPARE(state["active_analysis_scope"]["mode"], ordered_json("all"));

    // The corpus travels beside the payload: it is what the caller passes.
    window.shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows("A.txt", {"*S1: one line"}));
    QVERIFY(window.collect_project_payload().corpus_rows.empty());
}

// Both sides of the limit: 5000 rows still travel as a list and 5001 is the first count that does
// not. The limit itself belongs to the list form.
void TestProjectSaveRestore::clipboard_payload_forms_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("listed");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("at the threshold") << 5000 << true;
    QTest::newRow("past the threshold") << 5001 << false;
}

void TestProjectSaveRestore::clipboard_payload_forms()
{
    QFETCH(int, rows);
    QFETCH(bool, listed);
    Main window;
    add_clipboard_rows(window, rows);
    const auto payload = window.project_part().clipboard_payload();
    // The concrete class tells which form was chosen. The cast gives null for a payload that is
    // not a row list, and the test then goes on to the large form below.
    const auto *list = dynamic_cast<const storage::ClipboardRowList *>(payload.get());
    QCOMPARE(list != nullptr, listed);
    if (list != nullptr) {
        QCOMPARE(int(list->rows().size()), rows);
        if (rows > 0) {
            // The last row is checked because its number depends on the count: with 5000 rows its
            // token_start must be 4999. The column names, the empty tooltip and the false flag
            // were not in the appended row, so they show what the payload adds.
            const ordered_json &last = list->rows().back();
            QCOMPARE(last["columns"],
                     ordered_json({"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"}));
            QCOMPARE(last["token_start"], ordered_json(rows - 1));
            QCOMPARE(last["token_tooltip"], ordered_json(""));
            QCOMPARE(last["token_open_ended"], ordered_json(false));
        }
        return;
    }
    // A source taken now still gives every row after the clipboard is emptied.
    window.shared_state.table_results_to_export_model->reset_storage();
    int seen = 0;
    payload->for_each([&](const ordered_json &) { ++seen; });
    QCOMPARE(seen, rows);
    payload->close();
}

// The payload goes to a save that runs in the background while the window stays in use, so a
// change on either side must not reach the other. The test first changes the payload and looks at
// the window, then does the reverse.
void TestProjectSaveRestore::payload_and_window_share_nothing()
{
    Main window;
    window.listview_files_conc->addItem("A.txt");
    window.add_merge_item(window.listview_files_conc_merged, {"A.txt"});
    window.shared_state.import_metadata.insert_or_assign(
        QString("A.txt"), veldran::window::ImportMetadataRecord(ordered_json{{"source_type", "txt"}}));
    window.shared_state.conc_selected_files = QStringList{"A.txt"};
    storage::ProjectPayload payload = window.collect_project_payload();
    // Three kinds of data are changed, since each is held differently in the window: an import
    // record, a selection list, and the members kept on a merged list item.
    payload.project_state["import_metadata"]["A.txt"]["source_type"] = "changed";
    payload.project_state["conc_selected_files"].push_back("B.txt");
    payload.file_merges[0]["members"].push_back("B.txt");
    QCOMPARE(window.shared_state.import_metadata["A.txt"].json()["source_type"], ordered_json("txt"));
    QCOMPARE(*window.shared_state.conc_selected_files, QStringList{"A.txt"});
    QCOMPARE(Main::CorpusShared::merge_item_members(window.listview_files_conc_merged->item(0)), QStringList{"A.txt"});

    // The other direction. The payload must still say "changed", its own edit from above, and not
    // "later".
    window.shared_state.import_metadata["A.txt"].set("source_type", "later");
    QCOMPARE(payload.project_state["import_metadata"]["A.txt"]["source_type"], ordered_json("changed"));
}

void TestProjectSaveRestore::import_records_keep_their_order()
{
    // Texts in the window's order, not the names' order; two names whose lone surrogates
    // spell the same UTF-8 share one member, in the first one's place, with the later record.
    const QString high = QString(QChar(0xD800)) + QStringLiteral("x.txt");
    const QString low = QString(QChar(0xDC00)) + QStringLiteral("x.txt");
    // The test rests on this. The names differ as QStrings, but a lone surrogate has no UTF-8 form
    // and is replaced in the conversion, so both become the same std::string and so the same JSON
    // key.
    QCOMPARE(high.toStdString(), low.toStdString());
    Main window;
    ordered_json expected = ordered_json::object();
    int number = 0;
    for (const QString &name : {QStringLiteral("b.txt"), high, QStringLiteral("a.txt"), low, QStringLiteral("c.txt")}) {
        const ordered_json record{{"source_type", "txt"}, {"number", ++number}};
        window.shared_state.import_metadata.insert_or_assign(name, veldran::window::ImportMetadataRecord(record));
        // Assigning to a key that exists replaces its value and leaves its place. The names are
        // numbered 1 to 5, so the shared key, created second with number 2, ends with number 4,
        // and the order is b (1), shared (4), a (3), c (5).
        expected[name.toStdString()] = record;
    }
    const ordered_json collected = window.collect_project_payload().project_state["import_metadata"];
    // Compared as text, so that the order of the members counts and a mismatch is printed
    // readably.
    QCOMPARE(QString::fromStdString(collected.dump()), QString::fromStdString(expected.dump()));
    QCOMPARE(collected.size(), std::size_t(4));
}

// Each row stores one or two entries and names one key of the state collected afterwards. That key
// may differ from the stored one, where a setting is derived from another. The entries left out
// also test that an incomplete state can be restored.
void TestProjectSaveRestore::restored_state_data()
{
    QTest::addColumn<ordered_json>("state");
    QTest::addColumn<QString>("key");
    QTest::addColumn<ordered_json>("collected");  // null with fails: the restore stops
    QTest::addColumn<bool>("fails");

    // Takes the JSON by value so that the rows below can write their states as brace lists.
    // Failing rows pass a null `collected`, which restored_state() does not look at.
    const auto row = [](const char *name, ordered_json state, const char *key, ordered_json collected,
                        bool fails = false) { QTest::newRow(name) << state << QString(key) << collected << fails; };
    // The marker limit is held to 0 to 9999, so -5 becomes 0 and 20000 becomes 9999. Text is
    // accepted if it spells a number, with spaces around it ignored. Other text stops the restore
    // and does not fall back to a default.
    row("marker limit below 0", {{"max_between_words", -5}}, "max_between_words", 0);
    row("marker limit above 9999", {{"max_between_words", 20000}}, "max_between_words", 9999);
    row("marker limit as text", {{"max_between_words", " 12 "}}, "max_between_words", 12);
    row("marker limit of words fails", {{"max_between_words", "many"}}, "max_between_words", nullptr, true);
    // The context sizes are stricter than the marker limit. Numbers are clamped, 5 up to 20
    // characters and 500 down to 200 words, but even "80" as text stops the restore.
    row("context characters clamped", {{"context_characters", 5}}, "context_characters", 20);
    row("context characters as text fails", {{"context_characters", "80"}}, "context_characters", nullptr, true);
    row("context characters null fails", {{"context_characters", nullptr}}, "context_characters", nullptr, true);
    row("context words clamped", {{"context_words", 500}}, "context_words", 200);
    row("unknown context mode", {{"context_mode", "lines"}}, "context_mode", "characters");
    row("word list minimum 0", {{"word_list_minimum_frequency", 0}}, "word_list_minimum_frequency", 1);
    // Empty text counts as no value here and gives 2, while the word list minimum of 0 above is a
    // value and is raised to 1.
    row("sequence minimum empty", {{"sequence_minimum_frequency", ""}}, "sequence_minimum_frequency", 2);
    // A length of 5 is not on offer, so it is ignored and the new window's 2 stays; it is not
    // clamped to the nearest length.
    row("sequence length 5 keeps the length", {{"sequence_length", 5}}, "sequence_length", 2);
    // The fraction is cut off, not rounded: 3.7 gives 3, where rounding would give 4.
    row("sequence length 3", {{"sequence_length", 3.7}}, "sequence_length", 3);
    // Absent and empty differ for this key: an absent entry gives column 1, an empty text gives
    // column 0.
    row("sequence sort column absent", ordered_json::object(), "sequence_sort_column", 1);
    row("sequence sort column empty", {{"sequence_sort_column", ""}}, "sequence_sort_column", 0);
    row("sequence sort order 0", {{"sequence_sort_order", 0}}, "sequence_sort_order", 0);
    row("sequence filter mode unknown", {{"sequence_filter_mode", "ends"}}, "sequence_filter_mode", "contains");
    row("query of another kind fails", {{"lineEdit", 5}}, "lineEdit", nullptr, true);
    row("word list filter of another kind fails", {{"word_list_filter_text", ordered_json::array()}},
        "word_list_filter_text", nullptr, true);
    // Present with null is not the same as absent. The states that leave this key out are restored
    // without trouble, while an explicit null stops the restore.
    row("a present null sort column fails", {{"word_list_sort_column", nullptr}}, "word_list_sort_column", nullptr,
        true);
    row("stored sort column and order win", {{"word_list_sort_column", 1}, {"word_list_sort_order", 1}},
        "word_list_sort_order", 1);
    // No column is stored here, so it follows from the frequency option, which stands for column
    // 1.
    row("frequency order from its direction",
        {{"radio_sort_frequency", true}, {"word_list_frequency_descending", false}}, "word_list_sort_column", 1);
    // Without a word_list_scope_mode of its own, the scope is worked out from the older pair: the
    // selection option together with sidebar page 1 means speakers.
    row("word list scope from older entries", {{"radio_search_selection", true}, {"search_left_tab", 1}},
        "word_list_scope_mode", "speaker");
    // Two match modes are stored as true. Starts-with is considered before anywhere, so it is the
    // one that stays on.
    row("first match mode of three wins", {{"lineEdit", "word"}, {"radio_starts_with", true}, {"radio_anywhere", true}},
        "radio_starts_with", true);
    row("no match mode is equals", {{"radio_ends_with", false}}, "radio_equals", true);
    // The two entries disagree on purpose. The workspace key decides, so "clipboard" leads to tab
    // 3 although tab 0 is stored beside it.
    row("clipboard workspace by its key", {{"main_workspace", "clipboard"}, {"main_workspace_tab", 0}},
        "main_workspace_tab", 3);
    // With an unknown key the stored tab number is used, and it may be text: "4" gives tab 4. In
    // the next row 9 is no usable tab, so the page a new window starts on, 0, stays.
    row("an unknown key falls back to the tab", {{"main_workspace", "elsewhere"}, {"main_workspace_tab", "4"}},
        "main_workspace_tab", 4);
    row("an unusable tab leaves the page", {{"main_workspace", "elsewhere"}, {"main_workspace_tab", 9}},
        "main_workspace_tab", 0);
    row("sidebar page 2", {{"search_left_tab", 2}}, "search_left_tab", 2);
    row("sidebar page 7 is ignored", {{"search_left_tab", 7}}, "search_left_tab", 0);
    row("highlighting absent is on", ordered_json::object(), "highlight_matched_tokens", true);
    // The text "0" comes back as true: in this form the stored entry does not switch the rule off.
    row("apostrophe rule", {{"keep_apostrophe_forms", "0"}}, "keep_apostrophe_forms", true);
    row("selections kept as lists", {{"conc_selected_files", {"A.txt"}}}, "conc_selected_files",
        ordered_json::array({"A.txt"}));
    row("selection of another kind fails", {{"wordlist_selected_speakers", "S1"}}, "wordlist_selected_speakers",
        nullptr, true);
}

// A round trip through a fresh window: the payload holds only the state entries of the row, is
// restored, and the state is collected again, so the expected value is what the next save would
// store.
void TestProjectSaveRestore::restored_state()
{
    QFETCH(ordered_json, state);
    QFETCH(QString, key);
    QFETCH(ordered_json, collected);
    QFETCH(bool, fails);

    Main window;
    storage::ProjectPayload payload;
    payload.project_state = state;
    // The restore is called directly here, not through load_state(). Filling the widgets would
    // otherwise count as editing, as setting the search text does in save_outcomes(), and the
    // final check that the project is not dirty depends on this.
    window.shared_state._project_tracking_suspended = true;
    if (fails) {
        // A failing restore stops part of the way, so the state it leaves is not collected or
        // compared. a_failed_restore_puts_the_previous_project_back() covers the recovery, which
        // belongs to the opening and not to this call.
        QVERIFY_EXCEPTION_THROWN(window.restore_project_payload(payload), std::exception);
        return;
    }
    window.restore_project_payload(payload);
    const ordered_json result = window.project_part().collect_project_state();
    // Text keeps number kinds apart: ordered_json treats 3 and 3.0 as equal, but they print
    // differently, so a length stored as a fraction would show up here.
    QCOMPARE(QString::fromStdString(result[key.toStdString()].dump()), QString::fromStdString(collected.dump()));
    QVERIFY(!window.shared_state.project_dirty);
}

// States whose entries name an analysis scope in different ways, with the scope each must lead to.
// What decides is the stored version: version 2 trusts active_analysis_scope, while older or
// unversioned states have the scope rebuilt from the selection entries.
void TestProjectSaveRestore::legacy_scope_data()
{
    QTest::addColumn<ordered_json>("state");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("details");

    QTest::newRow("v2 files, one removed")
        << ordered_json{{"workspace_state_version", 2},
                        {"active_analysis_scope", {{"mode", "selected_files"}, {"details", {"A.txt"}}}}}
        << "selected_files" << QStringList{"A.txt"};
    // The two entries contradict each other: active_analysis_scope says "all" but the state is
    // version 1, so the mode and selection of the older entries win.
    QTest::newRow("v1 speakers from the legacy selection") << ordered_json{{"workspace_state_version", 1},
                                                                           {"active_analysis_scope", {{"mode", "all"}}},
                                                                           {"search_scope_mode", "selected_speakers"},
                                                                           {"selected_search_speakers", {"S2"}}}
                                                           << "selected_speakers" << QStringList{"S2"};
    // "selected_merge" does not say which kind of group is meant; sidebar page 1 makes it
    // speakers. The stored label "Panel (2 speakers)" has to be matched to the group named
    // "Panel", and the details are its members, S1 and S2, not the label.
    QTest::newRow("v1 merge on the speaker page") << ordered_json{{"search_scope_mode", "selected_merge"},
                                                                  {"search_left_tab", 1},
                                                                  {"selected_speaker_merges", {"Panel (2 speakers)"}}}
                                                  << "selected_speaker_groups" << QStringList{"S1", "S2"};
    // Neither a mode nor a page is stored. The text selection is empty and a text group is
    // selected, so the group decides, and "Pair (2 texts)" leads to its members A.txt and B.txt.
    QTest::newRow("v1 text groups found by their selection")
        << ordered_json{{"selected_search_files", ordered_json::array()}, {"selected_text_merges", {"Pair (2 texts)"}}}
        << "selected_text_groups" << QStringList{"A.txt", "B.txt"};
    QTest::newRow("nothing saved") << ordered_json::object() << "all" << QStringList();
    // The counterpart of the version 1 speakers row: the same kind of contradiction, but in
    // version 2 the "all" of active_analysis_scope stands and the older selection of A.txt is
    // ignored.
    QTest::newRow("v2 all is applied unchanged") << ordered_json{{"workspace_state_version", 2},
                                                                 {"active_analysis_scope", {{"mode", "all"}}},
                                                                 {"search_scope_mode", "selected_files"},
                                                                 {"selected_search_files", {"A.txt"}}}
                                                 << "all" << QStringList();
}

void TestProjectSaveRestore::legacy_scope()
{
    QFETCH(ordered_json, state);
    QFETCH(QString, mode);
    QFETCH(QStringList, details);

    Main window;
    storage::ProjectPayload payload;
    // The rows refer to these texts, speakers and groups by name or label, so they must be in the
    // payload for a selection to be found again.
    payload.file_names = QStringList{"A.txt", "B.txt"};
    payload.speaker_names = QStringList{"S1", "S2"};
    payload.file_merges.push_back(ordered_json{{"name", "Pair"}, {"members", {"A.txt", "B.txt"}}});
    payload.speaker_merges.push_back(ordered_json{{"name", "Panel"}, {"members", {"S1", "S2"}}});
    payload.project_state = state;
    window.shared_state._project_tracking_suspended = true;
    window.restore_project_payload(payload);
    QCOMPARE(window.shared_state.active_analysis_scope.mode, mode);
    QCOMPARE(window.shared_state.active_analysis_scope.details, details);
    // The reopened sidebar shows the scope as its one list's selection.
    QListWidget *source = window.active_scope_source_list();
    for (QListWidget *list : QList<QListWidget *>{window.listview_files_conc, window.listview_files_conc_merged,
                                                  window.listview_speaker_code, window.listview_speaker_code_merged}) {
        QCOMPARE(list->selectedItems().isEmpty(), list != source);
    }
}

void TestProjectSaveRestore::import_records_completed()
{
    Main window;
    storage::ProjectPayload payload;
    // Four cases in one payload: A.txt has lines but no import record, B.txt has a record with
    // blank values, C.txt is listed with neither, and Gone.txt has a record but is not a listed
    // text.
    payload.file_names = QStringList{"A.txt", "B.txt", "C.txt"};
    payload.corpus_rows = veldran::build_corpus_rows("A.txt", {"*S1: hello", "there"});
    payload.project_state = {
        {"import_metadata",
         {{"B.txt", {{"source_type", ""}, {"content_sha256", ""}}}, {"Gone.txt", {{"source_type", "txt"}}}}}};
    window.shared_state._project_tracking_suspended = true;
    window.restore_project_payload(payload);

    // A listed text without a record gets one that marks it as coming from an existing project.
    // Its digest is made from its corpus lines joined by a newline, with none after the last line.
    const ordered_json a = window.shared_state.import_metadata["A.txt"].json();
    QCOMPARE(a["source_type"], ordered_json("legacy"));
    QCOMPARE(a["import_method"], ordered_json("Existing VELDRAN project"));
    // sha256 of "*S1: hello\nthere"
    QCOMPARE(
        a["content_sha256"],
        ordered_json(QCryptographicHash::hash("*S1: hello\nthere", QCryptographicHash::Sha256).toHex().toStdString()));
    // A record that exists is left as it is, even with a blank source_type; only a missing record
    // is filled in.
    QCOMPARE(window.shared_state.import_metadata["B.txt"].json()["source_type"], ordered_json(""));
    // C.txt has no lines in the corpus, yet it still gets a record with a digest.
    QCOMPARE(window.shared_state.import_metadata["C.txt"].json()["content_sha256"],
             ordered_json(QCryptographicHash::hash("", QCryptographicHash::Sha256).toHex().toStdString()));
    // The record of a text that is not listed is kept, not dropped.
    QCOMPARE(window.shared_state.import_metadata["Gone.txt"].json()["source_type"], ordered_json("txt"));
    // The speaker list gains its entry for lines without a code once texts are listed.
    QCOMPARE(window.listview_speaker_code->count(), 1);
}

void TestProjectSaveRestore::save_actions_keep_their_states()
{
    Main window;
    // One action is already off before the save begins. Switching the actions off has to remember
    // this, so that switching them on again brings back each one's earlier state: three enabled,
    // actionSave_2 still disabled.
    window.actionSave_2->setEnabled(false);
    window.project_part().project_area().set_manual_save_actions_enabled(false);
    for (QAction *action : {window.actionSave, window.actionSaveAs, window.actionSave_2, window.actionSave_As}) {
        QVERIFY(!action->isEnabled());
    }
    window.project_part().project_area().set_manual_save_actions_enabled(true);
    QVERIFY(window.actionSave->isEnabled());
    QVERIFY(window.actionSaveAs->isEnabled());
    QVERIFY(!window.actionSave_2->isEnabled());
    QVERIFY(window.actionSave_As->isEnabled());
    // With nothing remembered, every action comes back.
    window.project_part().project_area().set_manual_save_actions_enabled(true);
    QVERIFY(window.actionSave_2->isEnabled());
}

// An empty `failure` means the write succeeds. An empty `toast` means the final toast is not
// checked, as in the two failing rows, where the notice is looked at instead.
void TestProjectSaveRestore::save_outcomes_data()
{
    // A failing task's error, as "disk full" or "memory", and the reason its notice gives.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("edit_during_write");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("dirty_after");
    QTest::newRow("saved") << QString() << QString() << false << "Project saved in" << false;
    // The payload was collected before the edit, so the file is written without it. The save
    // counts as successful, but the project stays dirty, and the toast says so.
    QTest::newRow("edited while written")
        << QString() << QString() << true << "Project saved; newer changes remain unsaved." << true;
    QTest::newRow("task fails") << "disk full"
                                << "disk full" << false << QString() << true;
    // The library's own message for this names a C++ type.
    QTest::newRow("out of memory") << "memory" << QString::fromLatin1(veldran::OUT_OF_MEMORY_MESSAGE) << false
                                   << QString() << true;
}

void TestProjectSaveRestore::save_outcomes()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QFETCH(bool, edit_during_write);
    QFETCH(QString, toast);
    QFETCH(bool, dirty_after);
    const bool task_fails = !failure.isEmpty();

    veldran::test::StandInWindow window;
    watch(window);
    auto gate = std::make_shared<QSemaphore>();
    // Takes the place of writing the file: nothing reaches the disk, and the returned path is what
    // the window takes as the saved file. An exception thrown here has to be caught on the save's
    // side and turned into the failure notice.
    window.project_saver = [gate, failure](const QString &filepath, storage::ProjectPayload,
                                           const veldran::CorpusTable &, const QString &, const QString &) {
        gate->acquire();
        if (failure == QLatin1String("memory")) {
            throw std::bad_alloc();
        }
        if (!failure.isEmpty()) {
            throw std::runtime_error(failure.toStdString());
        }
        return filepath;
    };
    window.shared_state.veldran_file_name = path("Old.veldran");
    // Dirty from the start, so that a cleared flag shows the save did it and a flag still set
    // after a failure shows that it was left alone.
    window.mark_project_dirty();
    QStringList notice_texts;
    if (task_fails) {
        // Scripted before the save starts, because the notice comes up while settle() runs the
        // event loop. The labels are read first and OK is clicked after that, since the popup is
        // gone once it is answered.
        script_->expect("VeldranNoticePrompt", "Project Could Not Be Saved",
                        PromptScript::inspect(
                            [&notice_texts](VeldranPopupWindow &popup) {
                                for (const QLabel *label : popup.findChildren<QLabel *>()) {
                                    notice_texts.append(label->text());
                                }
                            },
                            PromptScript::click("OK")));
    }
    // The path is given with "./" in it, while the name checked afterwards is path("New.veldran"):
    // the window has to remember the tidied path, or the same file would go by two names.
    QVERIFY(window.project_part().start_manual_save(path("./New.veldran")));
    QVERIFY(!window.actionSave->isEnabled());
    QCOMPARE(toasts_.last(), QString("Saving project\u2026"));
    // The gate is still closed here, so this edit falls after the payload was collected and before
    // the save's outcome is taken up.
    if (edit_during_write) {
        window.lineEdit->setText("changed");
    }
    gate->release();
    QVERIFY(settle(window));
    QVERIFY(window.actionSave->isEnabled());
    QCOMPARE(window.shared_state.project_dirty, dirty_after);
    QCOMPARE(window.project_part().project_area().last_save_succeeded(), !task_fails);
    // The file name changes only once a save has succeeded. After a failed save under a new name
    // the project still belongs to Old.veldran.
    QCOMPARE(*window.shared_state.veldran_file_name, task_fails ? path("Old.veldran") : path("New.veldran"));
    if (!toast.isEmpty()) {
        QVERIFY2(toasts_.last().startsWith(toast), qPrintable(toasts_.last()));
    }
    if (task_fails) {
        QVERIFY2(notice_texts.join(QLatin1Char('\n')).contains(reason), qPrintable(notice_texts.join('|')));
        // Nothing still says the project is being saved.
        QTRY_VERIFY(!window.services_part().services_area().toast().notification_active);
    }
    // Published once: a later poll finds nothing.
    QVERIFY(!window.project_part().project_area().poll_manual_save());
}

void TestProjectSaveRestore::a_second_save_is_refused_and_a_close_waits()
{
    auto window = std::make_unique<veldran::test::StandInWindow>();
    watch(*window);
    auto gate = std::make_shared<QSemaphore>();
    window->project_saver = [gate](const QString &filepath, storage::ProjectPayload, const veldran::CorpusTable &,
                                   const QString &, const QString &) {
        gate->acquire();
        return filepath;
    };
    window->mark_project_dirty();
    QVERIFY(window->project_part().start_manual_save(path("A.veldran")));
    // The first save is held at the gate, so it is certainly still running. The second request is
    // turned down with a toast, not queued, and the name checked at the end is therefore
    // A.veldran.
    QVERIFY(!window->project_part().start_manual_save(path("B.veldran")));
    QCOMPARE(toasts_.last(), QString("A project save is already in progress."));

    // The close waits for the save; a second close inside that wait ends with it.
    bool second_close = false;
    // The timer fires inside the event loop that the outer close runs while it waits. The gate is
    // released only after the inner close returns, so this would hang if the second close waited
    // for the save itself.
    QTimer::singleShot(50, window.get(), [&] {
        second_close = window->close();
        gate->release();
    });
    QVERIFY(window->close());
    QVERIFY(second_close);
    // When the outer close returns, the outcome has already been taken up: the name is set, the
    // dirty flag cleared and the save thread gone. Nothing is left to arrive at a closed window.
    QVERIFY(!window->project_part().project_area().save_future().has_value());
    QCOMPARE(*window->shared_state.veldran_file_name, path("A.veldran"));
    QVERIFY(!window->shared_state.project_dirty);
    QVERIFY(!window->project_part().project_area().has_save_thread());
}

// A failed QVERIFY returns only from this helper, not from the test that called it, so each caller
// has to check QTest::currentTestFailed() before going on. The window is watched here, and the
// text is listed by name without any corpus lines.
void TestProjectSaveRestore::save_one_text_project(Main &window, const QString &file)
{
    watch(window);
    window.listview_files_conc->addItem("A.txt");
    QVERIFY(window.project_part().start_manual_save(file));
    QVERIFY(settle(window));
}

// The window is local, so it is gone on return and no longer holds the project open. Tests can
// then open the file without the "Project Open in Another Window" question that comes up while a
// window still has it.
void TestProjectSaveRestore::save_two_text_project(const QString &file, const QStringList &a_lines,
                                                   const QStringList &b_lines)
{
    Main first;
    watch(first);
    // Both texts go into one table, since the corpus is shared as a single immutable table. The
    // list entries have to be added separately: the names and the lines are held apart.
    first.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        veldran::build_corpus_rows("A.txt", a_lines).appended(veldran::build_corpus_rows("B.txt", b_lines)));
    first.listview_files_conc->addItem("A.txt");
    first.listview_files_conc->addItem("B.txt");
    QVERIFY(first.project_part().start_manual_save(file));
    QVERIFY(settle(first));
}

void TestProjectSaveRestore::a_damaged_open_file_does_not_stop_saving()
{
    Main window;
    const QString file = path("Study.veldran");
    save_one_text_project(window, file);
    if (QTest::currentTestFailed()) {
        return;
    }
    // After its own save the window has a file it could reuse for the next one. The damage below
    // takes that away, so the second save is the one that has to manage without it.
    QVERIFY(window.project_part().reusable_save_source().has_value());

    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a project any more");
    damaged.close();

    window.lineEdit->setText("after the damage");
    window.services_part().set_prompt_answerer(script_->answerer());
    // The file no longer matches what the window last saved, so it asks before replacing it. "Save
    // Anyway" lets the save go on.
    script_->expect("VeldranDecisionPrompt", "Project Changed on Disk", PromptScript::click("Save Anyway"));
    QVERIFY(window.project_part().start_manual_save(file));
    QVERIFY(settle(window));
    QVERIFY(window.project_part().project_area().last_save_succeeded());
    // Read back from disk. A.txt cannot have come from the damaged file, so its presence shows
    // that the project was written from what the window holds.
    const storage::ProjectPayload stored = storage::load_project(file);
    QCOMPARE(stored.file_names, QStringList{"A.txt"});
    QCOMPARE(stored.project_state["lineEdit"], ordered_json("after the damage"));
}

// An interrupted writer's journal beside the opened project (another program, another
// account's tool): after a save the project reopens as saved, nothing rolled into it.
void TestProjectSaveRestore::a_leftover_journal_beside_the_project_goes_with_a_save()
{
    Main window;
    const QString file = path("Study.veldran");
    save_one_text_project(window, file);
    if (QTest::currentTestFailed()) {
        return;
    }

    // SQLite looks for a rollback journal under the database's name with "-journal" added, and may
    // play it back into the database at the next open. It therefore must not outlive the save
    // beside the newly written file.
    QFile journal(file + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(4088, '\x01'));
    journal.close();

    window.lineEdit->setText("saved beside a journal");
    window.actionSave->trigger();
    QVERIFY(settle(window));
    QVERIFY(window.project_part().project_area().last_save_succeeded());
    QVERIFY(!QFileInfo::exists(file + "-journal"));
    Main reopened;
    watch(reopened);
    // The first window still has the project open, so the second one asks before opening it.
    script_->expect("VeldranDecisionPrompt", "Project Open in Another Window", PromptScript::click("Open Anyway"));
    QVERIFY(reopened.load_state(file));
    QCOMPARE(reopened.lineEdit->text(), QString("saved beside a journal"));
}

// A colleague's database tool keeps the project open in write-ahead mode, its last commit
// not yet in the file's own pages: the window shows it, and a save, whether it copies the
// file or writes it whole, keeps it, with no log left beside the new file to lay the
// replaced one's pages over it.
void TestProjectSaveRestore::another_programs_write_ahead_log_stays_in_the_save_data()
{
    QTest::addColumn<bool>("delete_a_text");
    QTest::newRow("a search option changed") << false;
    QTest::newRow("a text deleted") << true;
}

void TestProjectSaveRestore::another_programs_write_ahead_log_stays_in_the_save()
{
    QFETCH(bool, delete_a_text);
    const QString file = path("Shared.veldran");
    save_two_text_project(file, {"[S1] see you", "[S2] bye"}, {"[S1] hello"});
    if (QTest::currentTestFailed()) {
        return;
    }
    // Stays open to the end of the test on purpose: when the last connection to a write-ahead
    // database closes, SQLite normally moves the log into the file and deletes it, and there would
    // be no log left to test.
    veldran::Database other(file, veldran::Database::OpenMode::read_write);
    // With automatic checkpoints off, the commit below stays in the log and is not copied into the
    // file's own pages.
    other.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    // Only A.txt has a second line, so this changes one line, and the new wording tells the logged
    // version from the one in the file's pages.
    other.exec("UPDATE transcript_lines SET current_text = '[S2] see you tomorrow' WHERE line_number = 2");
    QVERIFY(QFileInfo(file + "-wal").size() > 0);

    const auto lines_of = [](const veldran::CorpusTable &table) {
        QStringList lines;
        for (std::size_t row = 0; row < table.row_count(); ++row) {
            lines << table.file_name(row) + ": " + table.current_line(row);
        }
        return lines;
    };
    Main window;
    watch(window);
    QVERIFY(window.load_state(file));
    QVERIFY(lines_of(*window.shared_state.combined_files_lines).contains("A.txt: [S2] see you tomorrow"));
    // The two changes lead to different saves. A search option leaves the texts as they were, so
    // the file can be copied, while a deleted text changes the corpus itself.
    if (delete_a_text) {
        QListWidget *list = window.listview_files_conc;
        window.tabWidget->setCurrentIndex(0);
        list->setFocus();
        // Item 1 is B.txt. The list's tab has to be in front and the list focused for the click
        // and the Delete key to reach it, and the question is scripted before the key that raises
        // it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion", PromptScript::click("Yes"));
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        window.lineEdit->setText("tomorrow");
    }
    const QStringList shown = lines_of(*window.shared_state.combined_files_lines);
    // Three lines were saved; deleting B.txt with its one line leaves two.
    QCOMPARE(shown.size(), delete_a_text ? 2 : 3);
    window.actionSave->trigger();
    QVERIFY(settle(window));
    QVERIFY(window.project_part().project_area().last_save_succeeded());

    QVERIFY(!QFileInfo::exists(file + "-wal"));
    QVERIFY(!QFileInfo::exists(file + "-shm"));
    // Only the main file is copied, into a folder of its own, so no log can supply missing pages.
    // The lines read there show that the other program's commit is in the file itself.
    const QString alone = path("alone/Shared.veldran");
    QVERIFY(QDir().mkpath(path("alone")));
    QVERIFY(QFile::copy(file, alone));
    QCOMPARE(lines_of(storage::load_project(alone).corpus_rows), shown);
    Main reopened;
    watch(reopened);
    script_->expect("VeldranDecisionPrompt", "Project Open in Another Window", PromptScript::click("Open Anyway"));
    QVERIFY(reopened.load_state(file));
    QCOMPARE(lines_of(*reopened.shared_state.combined_files_lines), shown);
    // In the deletion case the search text was not touched, so it comes back as it was first
    // saved.
    QCOMPARE(reopened.lineEdit->text(), QString(delete_a_text ? "" : "tomorrow"));
}

// Opening the open project again (Open Recent, Open, a link to it) with a text deleted:
// the unsaved changes answered Save, or a save of them still running, replace the file
// that the open had already read; the window must show the saved file, not the one
// before, or the next save would write the deleted text back.
void TestProjectSaveRestore::opening_the_open_project_after_its_save_shows_the_saved_file_data()
{
    QTest::addColumn<bool>("save_running");
    QTest::newRow("Unsaved Changes answered Save") << false;
    QTest::newRow("a save still running") << true;
}

void TestProjectSaveRestore::opening_the_open_project_after_its_save_shows_the_saved_file()
{
    QFETCH(bool, save_running);
    const QString file = path("Again.veldran");
    save_two_text_project(file, {"[S1] kept"}, {"[S1] gone"});
    if (QTest::currentTestFailed()) {
        return;
    }
    veldran::test::StandInWindow window;
    watch(window);
    QVERIFY(window.load_state(file));
    QListWidget *list = window.listview_files_conc;
    window.tabWidget->setCurrentIndex(0);
    list->setFocus();
    // Item 1 is B.txt, whose only line is "[S1] gone". Its deletion leaves the window with unsaved
    // changes, which either a running save or the question below has to deal with during the open.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion", PromptScript::click("Yes"));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->count(), 1);

    auto gate = std::make_shared<QSemaphore>();
    if (save_running) {
        // Unlike the savers in the tests above, this one really writes the file, but only after
        // the gate opens, so that the file changes on disk while load_state() is under way.
        window.project_saver = [gate](const QString &filepath, storage::ProjectPayload payload,
                                      const veldran::CorpusTable &corpus, const QString &, const QString &) {
            gate->acquire();
            // The corpus is handed over beside the payload, whose own rows are empty, so it has to
            // be put in before writing or the file would have no lines.
            payload.corpus_rows = corpus;
            storage::save_project(filepath, payload);
            return filepath;
        };
        window.actionSave->trigger();
        // The release comes from the event loop, so load_state() has to keep it running while it
        // waits for the save; blocking there would leave the gate closed.
        QTimer::singleShot(200, &window, [gate] { gate->release(); });
    } else {
        script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Save"));
    }
    QVERIFY(window.load_state(file));
    QVERIFY(settle(window));
    QCOMPARE(storage::load_project(file).file_names, QStringList{"A.txt"});
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QString("A.txt"));
    QCOMPARE(window.shared_state.combined_files_lines->row_count(), size_t{1});
    QVERIFY(!window.shared_state.project_dirty);

    // Without a replacement saver the window writes the file itself again. This further save is
    // the real proof: a window that had gone back to the earlier content would store B.txt once
    // more.
    window.project_saver = {};
    window.lineEdit->setText("later");
    window.actionSave->trigger();
    QVERIFY(settle(window));
    QVERIFY(window.project_part().project_area().last_save_succeeded());
    QCOMPARE(storage::load_project(file).file_names, QStringList{"A.txt"});
}

// A project kept in a shared folder and opened through a link in a working folder: Save
// reaches the shared file, and the link stays a link for the next open.
void TestProjectSaveRestore::a_project_opened_through_a_link_is_saved_into_its_file()
{
    QVERIFY(QDir().mkpath(path("shared")));
    const QString shared = path("shared/Team.veldran");
    {
        // The block ends the first window before the link is opened, so the project is no longer
        // open elsewhere.
        Main first;
        save_one_text_project(first, shared);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    const QString link = path("Team link.veldran");
    QVERIFY(QFile::link(shared, link));

    Main window;
    watch(window);
    QVERIFY(window.load_state(link));
    window.lineEdit->setText("saved through the link");
    window.actionSave->trigger();
    QVERIFY(settle(window));
    QVERIFY(window.project_part().project_area().last_save_succeeded());

    // A save that put its new file in place of the path it was opened by would leave a regular
    // file here and the shared one unchanged. Both halves are checked: the link is still a link,
    // and the shared file has the new text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(storage::load_project(shared).project_state["lineEdit"], ordered_json("saved through the link"));
    // Its lock too is beside the file, not the link: another window opening it by its own
    // name finds it.
    QCOMPARE(QDir(path("shared")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{".Team.veldran.lock", "Team.veldran"}));
}

void TestProjectSaveRestore::an_opened_projects_texts_get_their_search_forms()
{
    const QString file = path("Forms.veldran");
    // The lines vary what a search form records: an aside in parentheses, speaker codes, a line
    // without a code, and an empty line, whose start position still has to be counted.
    const veldran::CorpusTable a = veldran::build_corpus_rows("A.txt", {"[S1] hello (aside) there", "[S2] again"});
    const veldran::CorpusTable b = veldran::build_corpus_rows("B.txt", {"no code here", "", "[S1] last"});
    {
        Main window;
        watch(window);
        window.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(a.appended(b));
        window.listview_files_conc->addItem("A.txt");
        window.listview_files_conc->addItem("B.txt");
        QVERIFY(window.project_part().start_manual_save(file));
        QVERIFY(settle(window));
        QVERIFY(window.project_part().project_area().last_save_succeeded());
    }
    // Both windows below are restored from this one loaded payload, whose two segments are the two
    // texts in the order they were saved.
    const storage::ProjectPayload stored = storage::load_project(file);
    QCOMPARE(stored.corpus_rows.segments().size(), size_t{2});
    for (const auto &segment : stored.corpus_rows.segments()) {
        QVERIFY(!segment->text_form_slot.peek());  // a loaded table starts without them
    }

    // Uses peek(), which only reports a form that exists. text_form() would make one and so spoil
    // what is being checked.
    const auto none_made = [](const veldran::CorpusTable &table) {
        return std::none_of(table.segments().begin(), table.segments().end(),
                            [](const auto &segment) { return segment->text_form_slot.peek() != nullptr; });
    };
    // The forms are begun only after the restored window has been painted, so the window has to be
    // on screen before the restore.
    const auto shown = [](Main &window) {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    };
    {
        // Emptied before it was on screen: its texts' forms are never begun.
        Main window;
        QVERIFY(shown(window));
        window.shared_state._project_tracking_suspended = true;
        window.restore_project_payload(stored);
        // Holds on to the first table, which the next restore replaces, so that its segments can
        // still be looked at afterwards.
        const veldran::CorpusTablePtr replaced = window.shared_state.combined_files_lines;
        window.restore_project_payload(storage::ProjectPayload());
        // Events first, so that a start still queued gets its chance, and then the pool, so that
        // anything it started has finished. Only after both does finding no forms mean that none
        // were begun.
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(none_made(*replaced));
    }

    Main window;
    QVERIFY(shown(window));
    window.shared_state._project_tracking_suspended = true;
    window.restore_project_payload(stored);
    // The check that follows runs before the event loop does, so it sees the moment just after the
    // restore. The later wait runs the loop, which lets the work begin.
    const veldran::CorpusTablePtr corpus = window.shared_state.combined_files_lines;
    // Not begun while the restore and its first paint still need the cores.
    QVERIFY(none_made(*corpus));
    // Made on the pool, with no search asking, and equal to the forms an import makes.
    QTRY_VERIFY(std::all_of(corpus->segments().begin(), corpus->segments().end(),
                            [](const auto &segment) { return segment->text_form_slot.peek() != nullptr; }));
    // In the order of the loaded segments: index 0 is A.txt and index 1 is B.txt. Each original
    // table holds one text, so its front segment is the one to compare.
    const veldran::CorpusTable *imported[] = {&a, &b};
    for (size_t at = 0; at < 2; ++at) {
        const veldran::CorpusTextFormPtr made = corpus->segments().at(at)->text_form_slot.peek();
        // text_form() makes the form directly from the table as an import builds it, without the
        // file or the pool in between.
        const veldran::CorpusTextFormPtr expected = imported[at]->segments().front()->text_form();
        QCOMPARE(made->text.to_qstring(), expected->text.to_qstring());
        QCOMPARE(made->searchable_text().to_qstring(), expected->searchable_text().to_qstring());
        // Dereferenced because the two forms hold separate lists: comparing the pointers would
        // compare addresses, not line starts.
        QCOMPARE(*made->line_starts, *expected->line_starts);
        QCOMPARE(made->comment_spans, expected->comment_spans);
        QCOMPARE(made->speaker_starts, expected->speaker_starts);
        QCOMPARE(made->speaker_names, expected->speaker_names);
    }
}

void TestProjectSaveRestore::a_failed_restore_puts_the_previous_project_back()
{
    storage::ProjectPayload bad;
    bad.file_names = QStringList{"New.txt"};
    // The file itself is a valid project and loads. The restore is what fails, since a context
    // size stored as text is refused, so the window is already being changed when the error comes.
    bad.project_state = {{"context_characters", "wide"}};
    const QString file = path("Bad.veldran");
    storage::save_project(file, bad);

    Main window;
    watch(window);
    window.shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows("Old.txt", {"*S1: kept"}));
    window.listview_files_conc->addItem("Old.txt");
    window.shared_state.veldran_file_name = path("Old.veldran");
    // Unsaved changes are needed twice: they raise the question below, and they are part of what
    // has to come back after the failure.
    window.mark_project_dirty();
    const auto previous_rows = window.shared_state.combined_files_lines->rows();

    // Closing the question with "Don't Save" lets the open go on; the restore then fails.
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
    script_->expect("VeldranNoticePrompt", "Project Could Not Be Opened", PromptScript::click("OK"));
    // The failure is reported by the notice and the false result, not by an exception. The checks
    // that follow go through each part of the old project: lines, text list, file name and dirty
    // flag.
    QVERIFY(!window.load_state(file));
    QCOMPARE(window.shared_state.combined_files_lines->rows(), previous_rows);
    QCOMPARE(window.listview_files_conc->count(), 1);
    QCOMPARE(window.listview_files_conc->item(0)->text(), QString("Old.txt"));
    QCOMPARE(*window.shared_state.veldran_file_name, path("Old.veldran"));
    QVERIFY(window.shared_state.project_dirty);
    // Opening suspends tracking while it fills the window. It has to end on the failing path too,
    // or later edits would no longer mark the project as changed.
    QVERIFY(!window.shared_state._project_tracking_suspended);
    // "Don't Save" removed the recovery copy of the changes that are back: a new one is due.
    QVERIFY(window.project_part().project_area().idle_timer()->isActive());
}

QTEST_MAIN(TestProjectSaveRestore)
#include "test_project_save_restore.moc"
