// Seeded round trips: a window holding a random project (texts, speakers, groups,
// clipboard rows and workspace settings) is saved and opened in a fresh window, which must
// then collect the same payload, through the complete save and through the fast save that
// reuses the file's stored corpus.

#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"

#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using veldran::ordered_json;
namespace storage = veldran::storage;

namespace {

// Mixes plain words with accented letters, an apostrophe, brackets, digits and markup characters,
// so a save or open step that mishandles encoding, escaping or markup shows up as a changed text.
const QStringList WORDS = {"the",  "walk", "river", "Straße", "naïve", "don't", "(laughs)",
                           "über", "42",   "x2",    "été",    "&",     "<b>",   "ok"};

// Takes one draw per word, so words can repeat and a count of zero gives an empty string without
// advancing the generator.
QString random_words(QRandomGenerator &random, int count)
{
    QStringList words;
    for (int word = 0; word < count; ++word) {
        words << WORDS[static_cast<int>(random.bounded(WORDS.size()))];
    }
    return words.join(QLatin1Char(' '));
}

ordered_json text_list(const QStringList &texts)
{
    // Starting from an explicit array keeps an empty list as [] in the JSON, where a
    // default-constructed value would be null.
    ordered_json list = ordered_json::array();
    for (const QString &text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

// Draws once for each name whether or not it is kept, so the names stay in their given order and
// the result may be empty or the whole list.
QStringList random_subset(QRandomGenerator &random, const QStringList &names)
{
    QStringList chosen;
    for (const QString &name : names) {
        if (random.bounded(2) == 0) {
            chosen << name;
        }
    }
    return chosen;
}

// A text's import record with the speaker-code resolutions an import leaves, naming the
// other texts, between its other members.
ordered_json import_record(QRandomGenerator &random, const QStringList &texts)
{
    // The record belongs to the first text, so mid(1) lists the texts after it: with three texts
    // it names the second and third, with a single text the list is empty.
    ordered_json resolution = {{"imported_code", "ANN"},
                               {"resolution", "same"},
                               {"resulting_code", "Ann"},
                               {"existing_files", text_list(texts.mid(1))}};
    return {{"source_type", "txt"},
            {"speaker_code_resolutions", ordered_json::array({resolution})},
            {"note", random_words(random, 2).toStdString()}};
}

// A payload the window accepts, drawn from the seed.
storage::ProjectPayload random_payload(quint32 seed, int clipboard_rows)
{
    // All draws come from this one generator in a fixed sequence, so the same seed and
    // clipboard_rows give the same payload. Adding, removing or moving a draw changes whatever is
    // drawn after it, for each seed.
    QRandomGenerator random(seed);
    storage::ProjectPayload payload;
    // Between one and four texts. There is never zero, because the clipboard rows and the import
    // metadata below read file_names[0].
    const int texts = 1 + static_cast<int>(random.bounded(4));
    const QStringList speakers = {"Ann", "Ben", "Cleo", "Dan"};
    std::vector<veldran::CorpusTable::SegmentPtr> segments;
    for (int text = 0; text < texts; ++text) {
        // The running number keeps the names distinct even when two texts draw the same word,
        // which matters because groups, selections and import metadata refer to texts by name.
        const QString name = QStringLiteral("Text %1 \u2014 %2").arg(text + 1).arg(random_words(random, 1));
        QStringList lines;
        const int count = 1 + static_cast<int>(random.bounded(12));
        for (int line = 0; line < count; ++line) {
            // Draws from 0 to 4 for four speakers, where 4 stands for no speaker: a draw of 1
            // gives a line starting with "[Ben] ", a draw of 4 leaves the words untagged.
            const int speaker = static_cast<int>(random.bounded(speakers.size() + 1));
            const QString words = random_words(random, 1 + static_cast<int>(random.bounded(8)));
            lines << (speaker == speakers.size() ? words : "[" + speakers[speaker] + "] " + words);
        }
        payload.file_names << name;
        const veldran::CorpusTable rows = veldran::build_corpus_rows(name, lines);
        segments.insert(segments.end(), rows.segments().begin(), rows.segments().end());
    }
    payload.corpus_rows = veldran::CorpusTable::from_segments(std::move(segments));
    // Taken from the built corpus, not from the four names above, since a small text may leave
    // some of them out. The speaker groups and selections below then name only codes the corpus
    // has.
    payload.speaker_names = payload.corpus_rows.speaker_codes();

    // The bound is a fresh draw from 0 to 2 at each check, so there are at most two groups, t0 and
    // t1. Draws of 2 and then 1 add t0 and stop, because 1 < 1 fails.
    for (int group = 0; group < static_cast<int>(random.bounded(3)); ++group) {
        payload.file_merges.push_back(ordered_json{{"id", "t" + std::to_string(group)},
                                                   {"name", random_words(random, 2).toStdString()},
                                                   {"members", text_list(random_subset(random, payload.file_names))}});
    }
    // The emptiness test comes first and short-circuits, so a corpus without speaker codes gets no
    // speaker group and uses up no draw here.
    if (!payload.speaker_names.isEmpty() && random.bounded(2) == 0) {
        payload.speaker_merges.push_back(
            ordered_json{{"members", text_list(random_subset(random, payload.speaker_names))}});
    }

    // The list is created even for zero rows, so the payload then carries an empty list and not a
    // null pointer.
    auto rows = std::make_shared<storage::ClipboardRowList>();
    for (int row = 0; row < clipboard_rows; ++row) {
        // The line number is stored as text, from "1" to "9", because the values of a clipboard
        // row are all strings.
        const std::string line = std::to_string(1 + random.bounded(9));
        rows->rows().push_back(
            ordered_json{{"values",
                          {speakers[static_cast<int>(random.bounded(speakers.size()))].toStdString(),
                           random_words(random, 3).toStdString(), "river", random_words(random, 2).toStdString(),
                           payload.file_names[0].toStdString(), line}},
                         {"token_start", row},
                         {"token_end", row + 5},
                         {"token_open_ended", random.bounded(2) == 0}});
    }
    payload.clipboard_rows = rows;

    // Just one of these keys is written, set to true; the other three stay absent from the given
    // state.
    const char *modes[] = {"radio_equals", "radio_starts_with", "radio_ends_with", "radio_anywhere"};
    const auto &workspaces = CalmNavigationRail::WORKSPACES;
    // Braced initializers are evaluated from left to right, so the order of the entries is also
    // the order of the draws. An offset plus a bound sets each range: 20 + bounded(1981) gives 20
    // to 2000, and 2 + bounded(3) gives 2 to 4.
    ordered_json state = {
        {"workspace_state_version", 2},
        {"lineEdit", random_words(random, 2).toStdString()},
        {modes[random.bounded(4)], true},
        {"between_markers", random.bounded(2) == 0},
        {"max_between_words", random.bounded(10000)},
        {"case_sensitive", random.bounded(2) == 0},
        {"search_comments", random.bounded(2) == 0},
        {"keep_apostrophe_forms", random.bounded(2) == 0},
        {"highlight_matched_tokens", random.bounded(2) == 0},
        {"context_characters", 20 + random.bounded(1981)},
        {"context_words", 1 + random.bounded(200)},
        {"context_mode", random.bounded(2) == 0 ? "words" : "characters"},
        {"main_workspace", workspaces[random.bounded(static_cast<quint32>(workspaces.size()))].first.toStdString()},
        {"radio_sort_frequency", random.bounded(2) == 0},
        {"word_list_ngram_size", 1 + random.bounded(3)},
        {"word_list_minimum_frequency", 1 + random.bounded(50)},
        {"sequence_filter_text", random_words(random, 1).toStdString()},
        {"sequence_filter_mode", random.bounded(2) == 0 ? "begins" : "contains"},
        {"sequence_minimum_frequency", 1 + random.bounded(9)},
        {"sequence_length", 2 + random.bounded(3)},
        {"sequence_sort_column", random.bounded(3)},
        {"sequence_sort_order", random.bounded(2)},
        {"conc_selected_files", text_list(random_subset(random, payload.file_names))},
        {"wordlist_selected_speakers", text_list(random_subset(random, payload.speaker_names))},
        {"search_left_tab", random.bounded(4)},
        {"import_metadata", {{payload.file_names[0].toStdString(), import_record(random, payload.file_names)}}},
    };
    payload.project_state = std::move(state);
    return payload;
}

// Writes one line per corpus row with its neighbouring lines included, so a row that keeps its own
// text but loses its context still differs.
QString corpus_text(const veldran::CorpusTable &corpus)
{
    QStringList rows;
    for (size_t row = 0; row < corpus.row_count(); ++row) {
        // Each arg call fills the lowest marker left, so a word with a percent sign and a digit in
        // WORDS would be taken for a marker. A missing neighbour is written as "-", which no
        // generated line consists of.
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(corpus.file_name(row))
                    .arg(corpus.line_number(row))
                    .arg(corpus.speaker_name(row).join(','))
                    .arg(corpus.pre_line(row).value_or("-"))
                    .arg(corpus.current_line(row))
                    .arg(corpus.next_line(row).value_or("-"));
    }
    return rows.join('\n');
}

// Everything a payload holds, one line per part, so that a difference shows where it is.
QStringList describe(const storage::ProjectPayload &payload, const veldran::CorpusTable &corpus)
{
    QStringList parts;
    parts << "files: " + payload.file_names.join(" / ");
    parts << "speakers: " + payload.speaker_names.join(" / ");
    // Text groups come first and speaker groups second, both under the same label, so their
    // position in the result tells them apart.
    for (const auto &merges : {payload.file_merges, payload.speaker_merges}) {
        ordered_json list = ordered_json::array();
        for (const ordered_json &record : merges) {
            list.push_back(record);
        }
        parts << "groups: " + QString::fromStdString(list.dump());
    }
    // ordered_json yields its members in insertion order, so the callers compare the order of the
    // state keys as well as their values.
    for (const auto &[key, value] : payload.project_state.items()) {
        parts << QString::fromStdString(key + ": " + value.dump());
    }
    ordered_json rows = ordered_json::array();
    // A null row source is described as [], the same as an empty one. Reading through for_each
    // gives the same description for any kind of row source.
    if (payload.clipboard_rows) {
        payload.clipboard_rows->for_each([&rows](const ordered_json &row) { rows.push_back(row); });
    }
    parts << "clipboard: " + QString::fromStdString(rows.dump());
    parts << "corpus:\n" + corpus_text(corpus);
    return parts;
}

}  // namespace

class TestProjectRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void saved_and_opened_data();
    void saved_and_opened();

private:
    // A member, so the folder outlives every data row and is removed only with the test object.
    QTemporaryDir config_home_;
};

void TestProjectRoundTrip::initTestCase()
{
    // QVERIFY leaves the function on failure, so the variables below are never set from an invalid
    // folder. They are set here because initTestCase runs before the first window is built.
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath(QStringLiteral("Recovery"))));
    veldran_init_resources();
}

void TestProjectRoundTrip::saved_and_opened_data()
{
    // The values streamed into each row must follow the order and types of these columns, and the
    // QFETCH names must match them.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<int>("clipboard_rows");
    for (quint32 seed = 1; seed <= 6; ++seed) {
        // Gives 7, 14, 1, 8, 15 and 2 rows for seeds 1 to 6. Both saves of a seed use the same
        // count and thus the same payload.
        const int rows = static_cast<int>(seed * 7 % 20);
        QTest::addRow("seed %u, complete save", seed) << seed << false << rows;
        QTest::addRow("seed %u, fast save", seed) << seed << true << rows;
    }
    // Past the listed form: the save reads the rows as a source, the open pages them.
    QTest::newRow("a clipboard beyond the list form") << quint32(7) << true << 5001;
}

void TestProjectRoundTrip::saved_and_opened()
{
    QFETCH(quint32, seed);
    QFETCH(bool, fast);
    QFETCH(int, clipboard_rows);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Round trip.veldran"));
    // Declared before both windows, so it is destroyed after them and the answerers they hold do
    // not outlive the script.
    PromptScript script;

    Main source;
    source.services_part().set_prompt_answerer(script.answerer());
    // Set only around the restore. The project is then marked dirty explicitly before the first
    // save.
    source.shared_state._project_tracking_suspended = true;
    const storage::ProjectPayload payload = random_payload(seed, clipboard_rows);
    source.restore_project_payload(payload);
    source.shared_state._project_tracking_suspended = false;
    // The import record is collected member for member as it was given, the defaults the
    // restore adds after it.
    for (const auto &[name, given] : payload.project_state["import_metadata"].items()) {
        const ordered_json collected = source.collect_project_payload().project_state["import_metadata"][name];
        // Dropping the closing brace turns the given record into a prefix: {"a":1} becomes {"a":1,
        // which {"a":1,"b":2} starts with and {"b":2,"a":1} does not.
        const std::string open = given.dump().substr(0, given.dump().size() - 1);
        QCOMPARE(QString::fromStdString(collected.dump().substr(0, open.size())), QString::fromStdString(open));
    }
    source.mark_project_dirty();
    // The wait runs only if the save started, and it must finish before the file is reused, loaded
    // or opened below.
    QVERIFY(source.project_part().start_manual_save(file) && source.project_part().wait_for_manual_save());

    if (fast) {
        // A change outside the corpus: the next save reuses the stored corpus.
        QRandomGenerator random(seed * 31);
        source.lineEdit->setText(random_words(random, 3));
        source.tabWidget_Concordance->setCurrentIndex(CalmNavigationRail::WORKSPACE_TAB_INDEXES[3]);
        // Proves that the stored corpus can be reused before the second save starts; without this
        // check a fast row could fall back to a complete save and still pass.
        QCOMPARE(source.project_part().reusable_save_source(), std::optional<QString>(file));
        QVERIFY(source.project_part().start_manual_save(file) && source.project_part().wait_for_manual_save());
    }
    QVERIFY(!source.shared_state.project_dirty);
    // Taken after the optional second save, so in a fast row it includes the changed search text
    // and tab.
    const QStringList saved = describe(source.collect_project_payload(), *source.shared_state.combined_files_lines);
    // The file holds the records as the window collects them.
    QCOMPARE(
        QString::fromStdString(veldran::py::dumps(storage::load_project(file).project_state["import_metadata"])),
        QString::fromStdString(veldran::py::dumps(source.collect_project_payload().project_state["import_metadata"])));

    Main opened;
    opened.services_part().set_prompt_answerer(script.answerer());
    // The source window still has the file open, so the load raises this prompt. The answer has to
    // be registered before load_state is called.
    script.expect("VeldranDecisionPrompt", "Project Open in Another Window", PromptScript::click("Open Anyway"));
    QVERIFY(opened.load_state(file));
    QVERIFY(!opened.shared_state.project_dirty);
    const QStringList reopened = describe(opened.collect_project_payload(), *opened.shared_state.combined_files_lines);
    // Comparing the sizes first keeps the indexing below within reopened, and going part by part
    // makes a failure show only the part that differs.
    QCOMPARE(reopened.size(), saved.size());
    for (int part = 0; part < saved.size(); ++part) {
        QCOMPARE(reopened[part], saved[part]);
    }
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
}

// Supplies main with the Qt application the windows need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestProjectRoundTrip)
#include "test_project_round_trip.moc"
