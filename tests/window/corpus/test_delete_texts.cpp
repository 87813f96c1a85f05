// Deleting selected texts on a three-text corpus: what goes, what stays and in which
// order, the questions and refusals, and the calls into the other workspaces.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_index_caches.h"
#include "window/corpus/corpus_part.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "base/item_roles_and_limits.h"
#include "import_test_support.h"
#include "menu_answer.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/list_readings.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/scope_line_edit.h"
#include "widgets/veldran_decision_prompt.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

// Three texts: Cleo speaks only in b.txt, Ann in all three; c.txt has a line before any code.
const std::vector<std::pair<QString, QStringList>> TEXTS = {
    {"a.txt", {"[Ann] one", "[Ben] two"}},
    {"b.txt", {"[Cleo] three", "[Ann] four"}},
    {"c.txt", {"no code here", "[Ben] five", "[Ann] six"}},
};

using veldran::test::list_texts;

}  // namespace

// Runs the window's real deletion on a corpus rebuilt for each test. init() fills a Main with the
// texts, groups and saved selections that a deletion has to touch; a test then selects rows,
// scripts the answer to the coming prompt and starts the deletion, through corpus_part() or with
// the Delete key. The prompt is answered while that call is still running, so its expectation has
// to be queued beforehand. cleanup() turns whatever the script found wrong into a test failure.
class TestDeleteTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deleting_data();
    void deleting();
    void refusals_data();
    void refusals();
    void deleting_carries_the_saved_word_index();
    void deleting_by_key_leaves_the_selection_s_listeners_told();
    void a_deleted_text_s_clipboard_lines_stay_with_no_later_holder_of_its_name();

private:
    void select(const QStringList &names);
    // Group display texts and members, "text|member,member" per group.
    QStringList groups(QListWidget *list) const;

    // Holds the settings and the cache for the whole run. As a member it outlives the window of
    // each single test, and the folder is removed with the test object.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    // The window keeps an answerer taken from this script, so the script has to live longer:
    // cleanup() drops the window, and the script stays until the next init() replaces it.
    std::unique_ptr<PromptScript> script_;
    QStringList calls_;
    // Statements read from notice prompts. refusals() compares them joined with toasts_, because a
    // refusal can arrive by either way.
    QStringList notices_;
    QStringList toasts_;
};

void TestDeleteTexts::initTestCase()
{
    // A QTemporaryDir that could not be created has an empty path, and an empty XDG_CONFIG_HOME
    // means the user's own settings folder, so the run has to stop here in that case.
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    // The cache is a subfolder of the same temporary directory and disappears with it. Both
    // variables are set before init() builds the first window.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath(QStringLiteral("cache"))));
    veldran_init_resources();
}

// Builds the state that deletions are measured against. The groups are chosen so that removing
// b.txt shrinks Pilot and Pair but leaves Only b and Cleo alone without members. The selections,
// undo entries and the shown file name are there so that a test can see them go.
void TestDeleteTexts::init()
{
    window_ = std::make_unique<Main>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    calls_.clear();
    notices_.clear();
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    // No text of the corpus has this name, so deleting() can expect the transcript view to be
    // emptied whichever texts it removes.
    window_->transcript_part().transcript_area().active_file_name() = QStringLiteral("shown.txt");
    window_->label_FileName->setText(QStringLiteral("<b>shown.txt</b>"));
    auto table = std::make_shared<const veldran::CorpusTable>();
    for (const auto &[name, lines] : TEXTS) {
        // A table is const once it is shared, so appended() gives a new one that takes the place
        // of the last: 2 rows after a.txt, 4 after b.txt and 7 after c.txt. refusals() relies on
        // that 7.
        table = std::make_shared<const veldran::CorpusTable>(table->appended(veldran::build_corpus_rows(name, lines)));
        window_->import_shared().add_corpus_file_item(name);
        window_->shared_state.import_metadata.insert_or_assign(name, veldran::window::ImportMetadataRecord());
        // One empty undo entry is enough to give the name a key in the history, and deleting()
        // looks for that key afterwards.
        window_->transcript_shared()._transcript_undo_history[name].push_back({});
    }
    window_->shared_state.combined_files_lines = table;
    window_->import_shared().add_speaker_code_items(window_->import_shared().get_speaker_names());
    window_->add_merge_item(window_->listview_files_conc_merged, {"a.txt", "b.txt"}, "Pilot");
    window_->add_merge_item(window_->listview_files_conc_merged, {"b.txt"}, "Only b");
    window_->add_merge_item(window_->listview_speaker_code_merged, {"Cleo", "Ann"}, "Pair");
    window_->add_merge_item(window_->listview_speaker_code_merged, {"Cleo"}, "Cleo alone");
    // Both saved selections hold a value here, so a deletion that forgot to reset them would be
    // noticed.
    window_->shared_state.conc_selected_files = QStringList{"a.txt"};
    window_->shared_state.wordlist_selected_speakers = QStringList{"Ann"};
    window_->listview_WL_active->addItem(QStringLiteral("All Text Files"));
    // Cleared after the corpus is filled, so that the set-up itself does not count as an unsaved
    // change.
    window_->shared_state.project_dirty = false;
    window_->resize(1100, 760);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestDeleteTexts::cleanup()
{
    // On a failure QVERIFY2 returns before the window is dropped. The next init() then replaces
    // the window first and the script second, so the order in which they go stays the same.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    window_.reset();
}

// Makes the selection exactly the given names, compared with the whole item text. The order of the
// names has no influence, a name that is not in the list selects nothing, and an empty list leaves
// nothing selected.
void TestDeleteTexts::select(const QStringList &names)
{
    QListWidget *list = window_->listview_files_conc;
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row) {
        list->item(row)->setSelected(names.contains(list->item(row)->text()));
    }
}

QStringList TestDeleteTexts::groups(QListWidget *list) const
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        // The label carries its own member count, so label and members are read together: "Pair (2
        // speakers)|Cleo,Ann" would expose a count that was not updated when a member left.
        result << item->text() + QLatin1Char('|') + Main::CorpusShared::merge_item_members(item).join(QLatin1Char(','));
    }
    return result;
}

void TestDeleteTexts::deleting_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("speakers");
    QTest::addColumn<QStringList>("text_groups");
    QTest::addColumn<QStringList>("speaker_groups");
    QTest::addColumn<QStringList>("lines");
    // With b.txt goes Cleo, who speaks nowhere else. Pilot loses one of its two texts and stays,
    // Pair keeps Ann, while Only b and Cleo alone have no member left and disappear.
    QTest::newRow("the one text of a speaker")
        << QStringList{"b.txt"} << QStringList{"a.txt", "c.txt"} << QStringList{"No speaker assigned", "Ann", "Ben"}
        << QStringList{"Pilot (1 text)|a.txt"} << QStringList{"Pair (1 speaker)|Ann"}
        << QStringList{"[Ann] one", "[Ben] two", "no code here", "[Ben] five", "[Ann] six"};
    // Ben has no line in b.txt and goes. Cleo comes before Ann because that is their order of
    // first appearance in the remaining text, not the alphabet. "No speaker assigned" stays
    // although the one line without a code went with c.txt.
    QTest::newRow("two, the middle one kept")
        << QStringList{"a.txt", "c.txt"} << QStringList{"b.txt"} << QStringList{"No speaker assigned", "Cleo", "Ann"}
        << QStringList{"Pilot (1 text)|b.txt", "Only b (1 text)|b.txt"}
        << QStringList{"Pair (2 speakers)|Cleo,Ann", "Cleo alone (1 speaker)|Cleo"}
        << QStringList{"[Cleo] three", "[Ann] four"};
    // Without a text nothing is left in the lists, not even the "No speaker assigned" entry that
    // survives the other two cases.
    QTest::newRow("every text") << QStringList{"a.txt", "b.txt", "c.txt"} << QStringList{} << QStringList{}
                                << QStringList{} << QStringList{} << QStringList{};
}

void TestDeleteTexts::deleting()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, files);
    QFETCH(QStringList, speakers);
    QFETCH(QStringList, text_groups);
    QFETCH(QStringList, speaker_groups);
    QFETCH(QStringList, lines);
    select(selected);
    // Taken before the deletion because the corpus revision has to rise by exactly one, whether
    // one, two or three texts go.
    const int revision = window_->shared_state._corpus_revision;
    window_->shared_state.project_dirty = false;
    // The answer first runs the checks on the open prompt and then clicks Yes. A failing check
    // leaves the lambda, not the test function, but is still recorded against the running test.
    script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion",
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            // No is the default answer.
                            auto &prompt = dynamic_cast<VeldranDecisionPrompt &>(popup);
                            QVERIFY(prompt.default_button() != nullptr);
                            // The ampersand marks a button's keyboard shortcut and is not part of
                            // the visible word, so it is removed before comparing.
                            QCOMPARE(prompt.default_button()->text().remove(QLatin1Char('&')), QStringLiteral("No"));
                            QCOMPARE(shown_statement(prompt.reason_label),
                                     QStringLiteral("Are you sure you want to delete the selected text file(s) "
                                                    "from your VELDRAN concordance?\n\nThe selected text files will "
                                                    "also be removed from every merged text-file group."));
                        },
                        PromptScript::click(QStringLiteral("Yes"))));
    window_->corpus_part().delete_selected_items();

    QCOMPARE(list_texts(window_->listview_files_conc), files);
    QCOMPARE(list_texts(window_->listview_speaker_code), speakers);
    QCOMPARE(groups(window_->listview_files_conc_merged), text_groups);
    QCOMPARE(groups(window_->listview_speaker_code_merged), speaker_groups);
    // Read from the shared state after the deletion, since a table taken earlier could be the one
    // from before it.
    const veldran::CorpusTable &table = *window_->shared_state.combined_files_lines;
    QStringList kept;
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        kept << table.current_line(row);
    }
    QCOMPARE(kept, lines);
    // The names held by the table and those shown in the file list are two separate records, and
    // both have to match the same expectation.
    QCOMPARE(table.file_names(), files);
    for (const auto &[name, text_lines] : TEXTS) {
        Q_UNUSED(text_lines)
        const bool stays = files.contains(name);
        // Compared with whether the text stays, so the check works both ways: a deleted text must
        // lose its metadata and undo history, and a kept one must not.
        QCOMPARE(window_->shared_state.import_metadata.contains(name), stays);
        QCOMPARE(window_->transcript_shared()._transcript_undo_history.contains(name), stays);
    }
    // These test for the absence of a value. A selection reset to an empty list would still hold
    // one and fail here.
    QVERIFY(!window_->shared_state.conc_selected_files && !window_->shared_state.wordlist_selected_speakers);
    QCOMPARE(window_->listview_WL_active->count(), 0);
    QCOMPARE(window_->shared_state._corpus_revision, revision + 1);
    QVERIFY(window_->shared_state.project_dirty);
    // The transcript view is cleared with them.
    QVERIFY(!window_->transcript_part().transcript_area().active_file_name());
    QCOMPARE(window_->label_FileName->text(), QStringLiteral("\u2014"));
}

void TestDeleteTexts::refusals_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("clipboard");  // a clipboard addition "active" or "queued"
    QTest::addColumn<QString>("answer");     // the confirmation's answer, "" when not asked
    QTest::addColumn<QStringList>("said");
    // This refusal comes as a notice prompt that has to be closed with OK, whereas the refusals
    // for a Clipboard addition come as toasts. Declining and escaping say nothing at all.
    QTest::newRow("nothing selected") << QStringList{} << ""
                                      << "" << QStringList{"Please select an item to delete."};
    QTest::newRow("declined") << QStringList{"a.txt"} << ""
                              << "No" << QStringList{};
    QTest::newRow("escaped") << QStringList{"a.txt"} << ""
                             << "Escape" << QStringList{};
    const QString refusal =
        QStringLiteral("Texts cannot be deleted while a VELDRAN Clipboard addition is queued or running.");
    // The empty answer means that no question is scripted: a Clipboard addition has to stop the
    // deletion before the user is asked to confirm it.
    QTest::newRow("an addition running") << QStringList{"b.txt"} << "active"
                                         << "" << QStringList{refusal};
    QTest::newRow("an addition waiting") << QStringList{"b.txt"} << "queued"
                                         << "" << QStringList{refusal};
}

void TestDeleteTexts::refusals()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, clipboard);
    QFETCH(QString, answer);
    QFETCH(QStringList, said);
    // A selection in another list never counts.
    window_->listview_speaker_code->item(1)->setSelected(true);
    select(selected);
    if (clipboard == QLatin1String("active")) {
        // The request is granted, which is what true means here, and nothing in this test ends the
        // operation, so it still runs when the deletion is tried.
        QVERIFY(window_->request_heavy_operation("clipboard_add", "Clipboard addition", []() { return true; }));
    } else if (clipboard == QLatin1String("queued")) {
        // A different operation takes the running place first. The Clipboard addition after it
        // gets false because it has to wait, which is the queued state this case needs.
        QVERIFY(window_->request_heavy_operation("other", "Other", []() { return true; }));
        QVERIFY(!window_->request_heavy_operation("clipboard_add", "Clipboard addition", []() { return true; }));
    }
    // Toasts raised while the operations were being requested are dropped, so that what is
    // compared later was said by the deletion.
    toasts_.clear();
    if (selected.isEmpty()) {
        // Only the case with no selection expects a notice. Its text is stored before OK is
        // clicked, while the prompt still exists.
        script_->expect("VeldranNoticePrompt", "Information", [this](VeldranPopupWindow &popup) {
            notices_ << shown_statement(dynamic_cast<VeldranDecisionPrompt &>(popup).reason_label);
            PromptScript::click(QStringLiteral("OK"))(popup);
        });
    } else if (!answer.isEmpty()) {
        script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion",
                        answer == QLatin1String("Escape") ? PromptScript::key(Qt::Key_Escape)
                                                          : PromptScript::click(answer));
    }
    const int revision = window_->shared_state._corpus_revision;
    window_->shared_state.project_dirty = false;
    window_->corpus_part().delete_selected_items();
    QCOMPARE(notices_ + toasts_, said);
    QCOMPARE(list_texts(window_->listview_files_conc), (QStringList{"a.txt", "b.txt", "c.txt"}));
    // All seven rows, both text groups, the revision and the clean project state have to be as
    // they were: a refused deletion may not leave half of its work behind.
    QCOMPARE(window_->shared_state.combined_files_lines->row_count(), std::size_t(7));
    QCOMPARE(window_->listview_files_conc_merged->count(), 2);
    QCOMPARE(window_->shared_state._corpus_revision, revision);
    QVERIFY(!window_->shared_state.project_dirty);
    QVERIFY(calls_.isEmpty());
}

// Works in two stages: one window saves a project together with its word index, then a second
// window opens it, deletes b.txt and has to end with an index that fits the smaller corpus. The
// first window lives in its own block so that it is gone before the project is opened again.
void TestDeleteTexts::deleting_carries_the_saved_word_index()
{
    using veldran::analysis_index::CacheKey;
    using veldran::analysis_index::CorpusWordIndex;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString study = folder.filePath(QStringLiteral("Study.veldran"));
    {
        Main first;
        PromptScript script;
        first.services_part().set_prompt_answerer(script.answerer());
        import_test::add_text(first, QStringLiteral("a.txt"), {"[Ann] the cat sat", "[Bob] the dog's bone"});
        import_test::add_text(first, QStringLiteral("b.txt"), {"[Ann] a cat again"});
        import_test::add_text(first, QStringLiteral("c.txt"), {"[Cy] the cat and the dog"});
        // The index an earlier search handed back; saving writes it beside the project.
        const CacheKey key = first.word_list_baseline_cache_key();
        // Placed directly into the cache under the key of the current corpus, so no search has to
        // run in this window.
        first.word_index_caches().indexes()[key] = CorpusWordIndex::build(*first.shared_state.combined_files_lines, key,
                                                                          veldran::analysis_index::Retention(), 1);
        first.shared_state.veldran_file_name = study;
        first.actionSave->trigger();
        // Saving runs in the background, and the index has writers of its own. Both have to finish
        // before the block ends, or the file looked for below might not exist yet.
        QTRY_VERIFY_WITH_TIMEOUT(!first.project_part().project_area().save_future().has_value(), 30000);
        QTRY_COMPARE(first.concordance_part().running_word_count_index_writers(), 0);
        const std::optional<QString> path = first.concordance_part().word_count_index_cache_path(key);
        QVERIFY(path && QFileInfo::exists(*path));
        // This script is local to the block, and cleanup() looks at the member script, so its
        // failures have to be reported here.
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QLatin1Char('\n'))));
    }

    // A new window opens the project: its index is on disk only, never read yet.
    window_.reset();
    window_ = std::make_unique<Main>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(window_->load_state(study));
    // The starting condition for the checks below: with nothing in memory after loading, an index
    // found after the deletion must have come from disk.
    QVERIFY(window_->word_index_caches().indexes().empty());
    select({"b.txt"});
    script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion", PromptScript::click(QStringLiteral("Yes")));
    window_->corpus_part().delete_selected_items();
    QCOMPARE(list_texts(window_->listview_files_conc), (QStringList{"a.txt", "c.txt"}));

    // The saved index was read before the deletion and carried to the new revision.
    QCOMPARE(window_->word_index_caches().indexes().size(), std::size_t(1));
    const CacheKey key = window_->word_index_caches().indexes().begin()->first;
    const std::shared_ptr<CorpusWordIndex> carried = window_->word_index_caches().indexes().begin()->second;
    // The first part of the key is the corpus revision, so the key used for saving no longer fits
    // once the deletion has raised it.
    QCOMPARE(static_cast<int>(key.front().value), window_->shared_state._corpus_revision);
    QVERIFY(key == window_->word_list_baseline_cache_key());
    // Counts the remaining rows from scratch under the same key, as the measure for the index that
    // was carried over.
    const auto fresh = CorpusWordIndex::build(*window_->shared_state.combined_files_lines, key,
                                              veldran::analysis_index::Retention(), 1);
    QCOMPARE(carried->corpus_total(), fresh->corpus_total());
    QCOMPARE(carried->corpus_unique(), fresh->corpus_unique());

    // The next search is handed that index and hands it back: nothing was rebuilt.
    ConcordanceTableModel *model = veldran::test::search_through_window(*window_, QStringLiteral("cat"));
    QVERIFY(model != nullptr);
    // One hit in a.txt and one in c.txt. The third "cat" was in b.txt, so a result of 3 would mean
    // that deleted rows were still searched.
    QCOMPARE(model->total_row_count(), std::int64_t(2));
    // Compares the pointers, not the contents: an equal index built anew would fail.
    QCOMPARE(model->publication.word_count_index, carried);
    QCOMPARE(window_->word_index_caches().indexes().at(key), carried);
}

// The list's selection listeners hear of the removed rows once, after the last: the scope
// field and Create Group must still end as the emptied selection has them.
void TestDeleteTexts::deleting_by_key_leaves_the_selection_s_listeners_told()
{
    QListWidget *list = window_->listview_files_conc;
    window_->tabWidget->setCurrentIndex(0);
    list->setFocus();
    // visualItemRect() gives viewport coordinates, so the click has to be sent to the viewport and
    // not to the list itself.
    const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    };
    click(0, Qt::NoModifier);
    // Ctrl adds the third row to the first, so a.txt and c.txt are selected and b.txt between them
    // is not.
    click(2, Qt::ControlModifier);
    QCOMPARE(list->selectedItems().size(), 2);
    // Shows that both listeners had followed the selection before the deletion. Otherwise the
    // checks at the end could pass without anything having changed.
    QVERIFY(window_->actionMerge->isEnabled());
    QVERIFY(window_->controls().field_search_scope->text() != QStringLiteral("All text files"));

    script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion", PromptScript::click(QStringLiteral("Yes")));
    QTest::keyClick(list, Qt::Key_Delete);

    QCOMPARE(list_texts(list), QStringList{"b.txt"});
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(!window_->actionMerge->isEnabled());
    QCOMPARE(window_->controls().field_search_scope->text(), QStringLiteral("All text files"));
    // The field is what the user sees; this is the scope stored behind it, and the two have to
    // agree.
    QCOMPARE(window_->shared_state.active_analysis_scope.mode, QStringLiteral("all"));
}

void TestDeleteTexts::a_deleted_text_s_clipboard_lines_stay_with_no_later_holder_of_its_name()
{
    veldran::models::ClipboardTableModel *clipboard = window_->shared_state.table_results_to_export_model;
    std::vector<veldran::models::ClipboardInput> rows;
    for (const auto &[speaker, token, source, line] :
         {std::tuple{"Ann", "one", "a.txt", "1"}, std::tuple{"Ben", "two", "a.txt", "2"},
          std::tuple{"Ann", "four", "b.txt", "2"}}) {
        // The six strings become a JSON array in the column order speaker, blank, token, blank,
        // source, line. The two blanks later show up as doubled bars in the joined rows.
        rows.emplace_back(veldran::ordered_json{{"values", {speaker, "", token, "", source, line}}});
    }
    clipboard->append_records(rows);
    // Reads the model again at each call, so one lambda serves for the state after the first
    // renaming, after the deletion and after the second renaming.
    const auto sources = [clipboard] {
        QStringList values;
        for (std::int64_t row = 0; row < clipboard->total_row_count(); ++row) {
            values << clipboard->result_csv_values(row, 6).join(QLatin1Char('|'));
        }
        return values;
    };

    QListWidget *list = window_->listview_files_conc;
    window_->set_calm_sidebar_panel(0);
    QVERIFY(list->isVisible());
    // Names are typed in the row, as the user renames a text.
    const auto rename = [this, list](int row, const QString &name) {
        // The focus widget belongs to the active window, so without activation and the wait for it
        // the editor opened below could not be found.
        window_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        list->setCurrentItem(list->item(row));
        list->editItem(list->item(row));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        // The editor opens with the old name in it; selecting that first makes the typing replace
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(list->item(row)->text(), name);
    };
    rename(0, QStringLiteral("alpha"));
    // While a text is in the corpus its Clipboard lines follow a new name: both lines from a.txt
    // now say alpha, and the one from b.txt is unchanged.
    QCOMPARE(sources(), (QStringList{"Ann||one||alpha|1", "Ben||two||alpha|2", "Ann||four||b.txt|2"}));

    // The text is deleted; its lines stay on the Clipboard, as they were.
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    script_->expect("VeldranDecisionPrompt", "Confirm Text File Deletion", PromptScript::click(QStringLiteral("Yes")));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list_texts(list), (QStringList{"b.txt", "c.txt"}));
    QCOMPARE(sources(), (QStringList{"Ann||one||alpha|1", "Ben||two||alpha|2", "Ann||four||b.txt|2"}));

    // Another text is given its name: the deleted text's lines do not become that text's.
    rename(0, QStringLiteral("alpha"));
    QCOMPARE(list_texts(list), (QStringList{"alpha", "c.txt"}));
    // Row 0 was b.txt, so its own line now says alpha. The two lines of the deleted alpha are no
    // longer listed: three rows have become one, and the name on the Clipboard stands for one
    // text.
    QCOMPARE(sources(), (QStringList{"Ann||four||alpha|2"}));
}

// Runs the private slots with a QApplication, calling init() and cleanup() around each test and
// around each row of its data.
QTEST_MAIN(TestDeleteTexts)
#include "test_delete_texts.moc"
