// The text list's transcript commands through the real window: editing after review and
// undoing, replacing a text from a file, its information, the formatting checks, renaming
// a speaker code everywhere and the sidebar's hover figures.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/project/project_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/shell/shell_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include "window/concordance/concordance_area.h"

#include "analysis/index/corpus_word_index.h"
#include "base/item_roles_and_limits.h"
#include "menu_answer.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "widgets/veldran_text_input_prompt.h"
#include "window/core/word_index_caches.h"
#include "window/texts_in_window_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace ss = veldran::speaker_statistics;

namespace {

// Drives a real window through the commands on corpus texts and checks what each one leaves in the
// rows, the import records, the undo history, the selections and the hover figures. init() gives a
// test its own window with three small texts, and a PromptScript answers the dialogs, so an
// expected prompt is queued before the action that opens it. Tests swap in other rows through
// tables built here, then refresh the window or mark its figures stale. Speaker builds run on a
// worker thread, which CommandsMain can delay, fail or hold. Renames also run at random beside
// Reference, a second plain implementation whose state is compared with the window's after each
// step.
veldran::CorpusTablePtr corpus_of(const QList<QPair<QString, QStringList>> &texts)
{
    // Starting from an empty table means that an empty list gives a table without rows and not a
    // null pointer. speaker_code_report depends on this when it takes the whole corpus away with
    // corpus_of({}).
    auto table = std::make_shared<const veldran::CorpusTable>();
    for (const auto &[name, lines] : texts) {
        // The table is const, so each text gives a new table that takes the place of the last. The
        // texts stand in the order of the list, and later checks on the order of files and of
        // problems found rely on that order.
        table = std::make_shared<const veldran::CorpusTable>(table->appended(veldran::build_corpus_rows(name, lines)));
    }
    return table;
}

// The window with its open-file dialog answered and its speaker figures' builds steered.
class CommandsMain : public Main {
public:
    // Handed back at once by choose_open_file() without any dialog, so it has to be set before the
    // command that asks for a file runs.
    QString chosen_file;
    // Collected in the order of asking. A replacement of talk.txt must leave exactly one title
    // here, which shows both that the dialog was asked for once and that it named the right text.
    QStringList open_dialog_titles;
    // Each build waits this long first, then fails when asked to.
    std::shared_ptr<std::atomic<int>> build_delay_ms = std::make_shared<std::atomic<int>>(0);
    // These switches are shared atomics because the builder copies the pointers into a closure
    // that runs on another thread. The test can change them while a build is under way, and the
    // closure keeps them alive after the window has been destroyed, as
    // closing_mid_build_returns_at_once needs.
    std::shared_ptr<std::atomic<bool>> build_fails = std::make_shared<std::atomic<bool>>(false);
    // Raised at the very start of a build, before any waiting, so a test can see that a held build
    // has really begun. Builds that fail count as well.
    std::shared_ptr<std::atomic<int>> builds = std::make_shared<std::atomic<int>>(0);
    // While set, a build waits (at most a minute, so that a wait for it cannot hang).
    std::shared_ptr<std::atomic<bool>> build_held = std::make_shared<std::atomic<bool>>(false);

    QString choose_open_file(const QString &title, const QString &, const QString &) override
    {
        open_dialog_titles << title;
        return chosen_file;
    }
    // The closure captures the four shared pointers and nothing of the window itself, since the
    // thread running it may outlive the window. After the hold, the delay and the failure it calls
    // the real statistics function, so the figures the tooltip tests read are genuine ones.
    SpeakerStatisticsBuilder speaker_statistics_builder() const override
    {
        return [delay = build_delay_ms, fails = build_fails, count = builds, held = build_held](
                   const veldran::CorpusTablePtr &rows, bool keep,
                   const veldran::CancelEvent *cancel) -> std::optional<ss::SpeakerTooltipStatisticsMap> {
            ++*count;
            // Polls in steps of 5 ms, so storing false is enough to let a build go. The loop does
            // not look at `cancel`: a cancelled build stays here until it is released, which the
            // burst test uses to keep one alive at a known point.
            for (int waited = 0; held->load() && waited < 60000; waited += 5) {
                QThread::msleep(5);
            }
            QThread::msleep(static_cast<unsigned long>(delay->load()));
            if (fails->load()) {
                // Thrown on the worker thread. The window has to take it as a build without a
                // result: speaker_tooltips checks that afterwards neither a build key nor a
                // figures key is set.
                throw std::runtime_error("no figures");
            }
            return ss::build_speaker_tooltip_statistics(rows.get(), keep, cancel);
        };
    }
};

// Every label's text of the prompt, one per line.
QString prompt_text(VeldranPopupWindow &popup)
{
    QStringList texts;
    // findChildren() searches at any depth, so a test need not know which label of a prompt holds
    // the sentence it looks for.
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        // The text is taken raw, so a label with rich text gives its tags and escaped characters
        // too. expect_notice() allows for that by looking for both spellings.
        texts << label->text();
    }
    return texts.join(QLatin1Char('\n'));
}

// Types `text` into the review, checks it and applies it, as a user does.
PromptScript::Answer review_to(const QString &text)
{
    // The text is captured by value because the answer runs later, when the script meets the
    // review, and the caller's temporary string is gone by then.
    return [text](VeldranPopupWindow &popup) {
        auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
        // A failed QVERIFY returns from this answer alone. The null pointer is not used then, but
        // the test around it goes on to its own next check.
        QVERIFY(review != nullptr);
        review->editor->setPlainText(text);
        // Apply checks the text itself; the Check button would show a notice of its own.
        review->apply_changes();
    };
}

using veldran::test::Texts;

// What the window holds of a corpus: its rows, text list, content hashes and speakers.
void load_corpus(Main &window, const Texts &texts)
{
    veldran::test::put_texts(window, texts);
    // The name of the first text is passed on, so `texts` must hold at least one: front() of an
    // empty vector is undefined. The rows, the list and the records are in place before the
    // refresh runs.
    window.refresh_after_corpus_change(texts.front().first);
}

// Compares the whole name, so "talk" does not find "talk 2", and gives null when no row matches.
// Look an item up again after the list has been cleared, because clearing a QListWidget deletes
// its items.
QListWidgetItem *text_item(Main &window, const QString &name)
{
    const QList<QListWidgetItem *> found = window.listview_files_conc->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// Expects an array of strings, as get<std::string>() throws on an element of another type. An
// array of "chat" and "talk 2" becomes "chat|talk 2", so order and duplicates are checked in a
// single comparison.
QString json_names(const veldran::ordered_json &names)
{
    QStringList out;
    for (const veldran::ordered_json &name : names) {
        out << QString::fromStdString(name.get<std::string>());
    }
    return out.join(QLatin1Char('|'));
}

// ---- The reference ----------------------------------------------------------------------

// The corpus and the selections as the renames should leave them, worked out here with
// plain scans over ASCII names and codes, independently of the window's own helpers.
struct Reference {
    // The position of a text is also its row in the window's corpus list: the random test passes
    // the same number to rename_text() and to item().
    Texts texts;
    // May name a text more than once, as t1, t0, t1 does in the random test. A rename replaces the
    // members in place and does not merge them.
    QStringList text_group;
    QStringList speaker_group;
    QStringList selected_files;
    // Number of changes that can be undone, by the current name of the text. A text without
    // changes has no key here, which counts as 0. A text rename moves the key, and a speaker
    // rename adds one to each text it rewrites.
    std::map<QString, int> undo_entries;

    int index_of(const QString &name) const
    {
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].first == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Every "[code]" marker outside comments, a comment running on over the text's lines.
    static void visible_markers(const QStringList &lines,
                                const std::function<void(const QString &code, int line)> &found)
    {
        int depth = 0;
        for (int line = 0; line < lines.size(); ++line) {
            const QString &text = lines.at(line);
            for (int i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i);
                if (c == QLatin1Char('[')) {
                    // Gives -1 for a bracket without a closing one on its line, and such a bracket
                    // is then passed over like any other character. A complete marker is skipped
                    // as a whole, so a parenthesis inside it does not move the depth; the
                    // reference's own texts hold no such marker.
                    const int close = text.indexOf(QLatin1Char(']'), i);
                    if (close > i && depth == 0) {
                        found(text.mid(i + 1, close - i - 1), line);
                    }
                    if (close > i) {
                        i = close;
                    }
                } else if (c == QLatin1Char('(')) {
                    ++depth;
                } else if (c == QLatin1Char(')')) {
                    // Held at 0 so that a stray closing mark cannot cancel a later opening one. In
                    // ") (x [A])" the depth goes 0, 1 and back to 0, and [A] stays hidden.
                    depth = std::max(0, depth - 1);
                }
            }
        }
    }

    // Worked out anew from the texts on each call. Codes that differ in case stay apart, an open
    // comment ends with its text, and the set is sorted, so a seed draws the same codes in each
    // run of the random test.
    std::set<QString> speakers() const
    {
        std::set<QString> codes;
        for (const auto &[name, lines] : texts) {
            visible_markers(lines, [&codes](const QString &code, int) { codes.insert(code); });
        }
        return codes;
    }

    // The text rename: the message of a refusal, "" for a rename or no change.
    QString rename_text(int row, const QString &typed, bool &renamed)
    {
        renamed = false;
        QString name = typed.trimmed();
        // At most one extension is taken off, in any case, together with the blanks before it. "
        // N2 .TXT " is trimmed to "N2 .TXT" and ends as "N2". Typing "t0.txt" over t0 gives "t0"
        // again, which counts as no change further down.
        for (const QString &extension : {QStringLiteral(".txt"), QStringLiteral(".docx"), QStringLiteral(".veldran")}) {
            if (name.toLower().endsWith(extension)) {
                name = name.left(name.size() - extension.size()).trimmed();
                break;
            }
        }
        // Tested after the extension is gone, so ".txt" typed alone is refused just like an empty
        // field.
        if (name.isEmpty()) {
            return QStringLiteral("Please enter a text-file name.");
        }
        for (const QChar c : name) {
            if (QStringLiteral("<>:\"/\\|?*").contains(c)) {
                return QStringLiteral("The character “%1” cannot be used in a text-file name.").arg(c);
            }
        }
        const QString old_name = texts[static_cast<size_t>(row)].first;
        // The comparison minds case and comes before the clash test: "t0" typed over t0 is no
        // change, while "T0" goes on and is carried out as a rename.
        if (name == old_name) {
            return QString();
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            // The text's own row is left out, so changing only the case of a name is allowed.
            // Typing "T1" over t0 is refused while a text t1 exists.
            if (static_cast<int>(i) != row && texts[i].first.toLower() == name.toLower()) {
                return QStringLiteral("The file name \"%1\" is already used in this concordance.").arg(name);
            }
        }
        texts[static_cast<size_t>(row)].first = name;
        // Each matching member is replaced where it stands, so order and duplicates survive: t1,
        // t0, t1 becomes n1, t0, n1 when t1 is renamed to n1.
        for (QStringList *names : {&text_group, &selected_files}) {
            for (QString &member : *names) {
                member = member == old_name ? name : member;
            }
        }
        const auto history = undo_entries.find(old_name);
        if (history != undo_entries.end()) {
            // The count is copied out first because erase() makes the iterator invalid. The old
            // and new names differ here, so the new key cannot be the one just removed.
            const int entries = history->second;
            undo_entries.erase(history);
            undo_entries[name] = entries;
        }
        renamed = true;
        return QString();
    }

    // The speaker rename: the notice's text, "" when it is carried out or silently refused.
    QString rename_speaker(const QString &old_given, const QString &new_given, bool &renamed)
    {
        renamed = false;
        const QString old_code = old_given.trimmed();
        const QString new_code = new_given.trimmed();
        // Taken before any change, from markers outside comments. A code such as D in the random
        // test, which stands only in a comment, is therefore not one of these speakers.
        const std::set<QString> codes = speakers();
        if (new_code.isEmpty()) {
            return QStringLiteral("Please enter a speaker code.");
        }
        if (new_code.contains(QLatin1Char('[')) || new_code.contains(QLatin1Char(']'))) {
            return QStringLiteral("Do not include square brackets or line breaks.");
        }
        if (new_code.contains(QLatin1Char('(')) || new_code.contains(QLatin1Char(')'))) {
            return QStringLiteral("Do not include parentheses: they mark comments.");
        }
        // Looks for a different speaker who already has the new code, ignoring case. Spellings of
        // the old code are left out, so A may become a, while with A and B present A cannot become
        // b. It runs even when the old code belongs to no speaker.
        for (const QString &code : codes) {
            if (code.toLower() != old_code.toLower() && code.toLower() == new_code.toLower()) {
                return QStringLiteral("already in use");
            }
        }
        // Both codes are trimmed by now, so " A " to "A" ends here without a notice and without an
        // undo entry. A change of case alone is a change and goes on.
        if (new_code == old_code) {
            return QString();
        }
        // Texts with the code outside comments; their lines rewritten one by one, each line's
        // own comments masked.
        std::vector<size_t> affected;
        // A text qualifies with the comment depth carried from line to line, whereas the rewriting
        // below starts each line at depth 0. The two passes therefore have to stay separate.
        for (size_t i = 0; i < texts.size(); ++i) {
            bool has = false;
            visible_markers(texts[i].second,
                            [&](const QString &code, int) { has = has || code.toLower() == old_code.toLower(); });
            if (has) {
                affected.push_back(i);
            }
        }
        // Renaming D to d in the random test ends here: no speaker has the new code, the two
        // differ in case, and no text holds D outside a comment. The refusal leaves the texts, the
        // group and the history as they were.
        if (affected.empty()) {
            return QStringLiteral("The speaker code “%1” was not found in the corpus.").arg(old_code);
        }
        for (const size_t i : affected) {
            // In t0, "(he says" opens a comment at the end of the second line and "[A] later) on"
            // follows. Renaming A to S1 rewrites that line to "[S1] later) on", since the line
            // opens no comment of its own before the marker, and the [A] on the first line has
            // made the text qualify.
            for (QString &line : texts[i].second) {
                QString out;
                int depth = 0;
                for (int c = 0; c < line.size(); ++c) {
                    const QChar ch = line.at(c);
                    // Stays -1 for other characters and for a bracket that is not closed on this
                    // line, so `close > c` means that a complete marker starts here.
                    const int close = ch == QLatin1Char('[') ? line.indexOf(QLatin1Char(']'), c) : -1;
                    if (close > c && depth == 0 && line.mid(c + 1, close - c - 1).toLower() == old_code.toLower()) {
                        out += QLatin1Char('[') + new_code + QLatin1Char(']');
                        c = close;
                        continue;
                    }
                    // Reached by markers of other codes and by markers inside a comment. They are
                    // copied whole, and their characters do not count towards the depth.
                    if (close > c) {
                        out += line.mid(c, close - c + 1);
                        c = close;
                        continue;
                    }
                    depth += ch == QLatin1Char('(') ? 1 : 0;
                    depth = ch == QLatin1Char(')') ? std::max(0, depth - 1) : depth;
                    out += ch;
                }
                line = out;
            }
            int &entries = undo_entries[texts[i].first];
            entries = std::min(entries + 1, 10);  // a text keeps its last ten changes
        }
        // Members are matched ignoring case, so both A and a take the new code, each in its own
        // place.
        for (QString &member : speaker_group) {
            if (member.toLower() == old_code.toLower()) {
                member = new_code;
            }
        }
        renamed = true;
        return QString();
    }
};

// One name begins with another, so a rename that matched parts of names would show on "talk 2".
// The word "hello" occurs twice in "talk" and once in "talk 2", which gives the three search
// results used below, and "plain" has no speaker at all.
const Texts RENAME_TEXTS{{"talk", {"[A] hello there", "[B] hello again"}},
                         {"talk 2", {"[A] hello once more"}},
                         {"plain", {"no speaker here"}}};

}  // namespace

// Qt runs init() and cleanup() around each test and around each row of its data, so no window
// carries over to the next row. A slot ending in _data supplies the rows for the test of the same
// name.
class TestTranscriptCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void edit_and_undo_through_the_menu();
    void an_edit_keeps_the_characters_it_did_not_touch();
    void keys_wait_under_the_review();
    void closing_keeps_the_text_typed_in_a_review_data();
    void closing_keeps_the_text_typed_in_a_review();
    void eleven_edits_allow_ten_undos();
    void apply_refusals();
    void content_hash();
    void replacing_a_text_data();
    void replacing_a_text();
    void text_information_data();
    void text_information();
    void a_long_name_wraps_in_its_information();
    void formatting_check_of_one_text();
    void formatting_summary();
    void a_name_holding_a_placeholder_in_the_formatting_summary();

    void renamed_speaker_selection();
    void speaker_code_report_data();
    void speaker_code_report();
    void rename_prompt_data();
    void rename_prompt();
    void renaming_a_speaker_everywhere();
    void a_code_typed_with_a_placeholder_is_shown_as_typed();
    void a_code_only_in_comments_is_not_renamed();

    void a_rename_reaches_every_holder();
    void a_refused_rename_shows_the_stored_name_under_its_notice();
    void completed_scopes_data();
    void completed_scopes();
    void the_saved_word_index_follows_data();
    void the_saved_word_index_follows();
    void random_renames_against_a_reference_data();
    void random_renames_against_a_reference();

    void speaker_tooltips();
    void speaker_statistics_under_bursts();
    void closing_mid_build_returns_at_once();
    void text_tooltips_data();
    void text_tooltips();

private:
    // Only queues the expectation and returns, so it has to come before the action that opens the
    // notice. The text may be a part of the sentence shown.
    void expect_notice(const QString &title, const QString &text, const QString &button = QStringLiteral("OK"));
    void select_text(const QString &name);
    void choose_in_text_menu(const QString &name, const QString &entry);

    // Declared first and so destroyed last: the settings and cache variables point into this
    // folder, and members are destroyed in reverse order of declaration.
    QTemporaryDir config_home_;
    std::unique_ptr<CommandsMain> window_;
    // The window holds this script's answerer. cleanup() therefore drops the window first, and the
    // script stays alive until the next init() replaces it.
    std::unique_ptr<PromptScript> script_;
    QStringList toasts_;
};

void TestTranscriptCommands::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first window exists, so that code following these variables puts its settings
    // and cache into the temporary folder and not into the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath(QStringLiteral("cache"))));
    veldran_init_resources();
}

void TestTranscriptCommands::init()
{
    window_ = std::make_unique<CommandsMain>();
    script_ = std::make_unique<PromptScript>();
    // In place before the window is shown, so that a prompt raised by the set-up would meet the
    // script and not wait for a user.
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    // A fixed clock lets the tests compare time stamps exactly: an edit or a replacement must
    // write 2024-05-01T13:45:12.
    window_->shared_state._local_now = [] { return QDateTime(QDate(2024, 5, 1), QTime(13, 45, 12)); };
    // Speaker A says "hello there" and "the end", 4 words in 2 turns. The [A] in other.txt stands
    // in a comment, so the tooltip test expects A in 1 text file. other.txt also holds one code in
    // two spellings, and plain.txt has no marker.
    window_->shared_state.combined_files_lines = corpus_of({
        {"talk.txt", {"[A] hello there", "[B] hello again", "[A] the end"}},
        {"other.txt", {"[C] one (ask [A] first)", "[c] two"}},
        {"plain.txt", {"no speaker here"}},
    });
    for (const char *name : {"talk.txt", "other.txt", "plain.txt"}) {
        window_->import_shared().add_corpus_file_item(QString::fromUtf8(name));
    }
    window_->refresh_after_corpus_change(QStringLiteral("talk.txt"));
    window_->shared_state.import_metadata.insert_or_assign(
        QStringLiteral("talk.txt"),
        veldran::window::ImportMetadataRecord(veldran::ordered_json{{"source_type", "txt"}, {"import_method", "TXT"}}));
    // Comes after the texts and the record are in, since filling the list can mark the project as
    // changed. From here on project_dirty tells of the test's own actions.
    window_->project_part().mark_project_clean();
    window_->resize(1100, 760);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestTranscriptCommands::cleanup()
{
    // Checked for each test, also for one that never looks at the script itself: a failure inside
    // an answer is recorded there and would otherwise pass unnoticed.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    window_.reset();
}

void TestTranscriptCommands::expect_notice(const QString &title, const QString &text, const QString &button)
{
    script_->expect("VeldranNoticePrompt", title,
                    PromptScript::inspect(
                        [text](VeldranPopupWindow &popup) {
                            const QString shown = prompt_text(popup);
                            // A label with rich text stores quotation marks and angle brackets in
                            // escaped form, so either spelling is accepted. On failure the whole
                            // text shown is printed.
                            QVERIFY2(shown.contains(text) || shown.contains(text.toHtmlEscaped()), qPrintable(shown));
                        },
                        PromptScript::click(button)));
}

void TestTranscriptCommands::select_text(const QString &name)
{
    QListWidget *list = window_->listview_files_conc;
    list->clearSelection();
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    // Leaves this text as the one selected item. The undo command, for one, refuses to run unless
    // exactly one text is selected.
    list->setCurrentItem(found.front(), QItemSelectionModel::ClearAndSelect);
}

void TestTranscriptCommands::choose_in_text_menu(const QString &name, const QString &entry)
{
    QListWidget *list = window_->listview_files_conc;
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    // The choice is prepared before the menu is asked for, because the menu opens and is answered
    // within the request. `menu` then holds what was read from it.
    const std::shared_ptr<MenuReading> menu = answer_next_menu(entry);
    request_context_menu(list, list->visualItemRect(found.front()).center());
    // Tells a missing entry apart from a command that did nothing; the tests that follow this call
    // look only at the command's effect.
    QVERIFY(menu->entries.contains(entry));
}

void TestTranscriptCommands::edit_and_undo_through_the_menu()
{
    Main &w = *window_;
    // The record an import with a shared code leaves: its resolutions are kept through the
    // edit and come back with the undo.
    const veldran::ordered_json resolutions = veldran::ordered_json::array(
        {{{"imported_code", "a"},
          {"resolution", "same"},
          {"resulting_code", "A"},
          {"existing_files", veldran::ordered_json::array({"plain.txt", "Straße \"zwei\""})}}});
    // Set on the record the window holds, before `before` is copied from it, so both the edit and
    // the undo are measured against a record with the resolutions in it. The name with ß and
    // quotation marks would show any change in encoding or escaping.
    w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->set("speaker_code_resolutions", resolutions);
    const veldran::ordered_json before = w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->json();
    const int revision = w.shared_state._corpus_revision;
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — talk.txt"),
                    review_to(QStringLiteral("[A] hello there\n[D] new speaker\n")));
    choose_in_text_menu(QStringLiteral("talk.txt"), QStringLiteral("Edit Transcript"));
    // The edit is in the project: rows, metadata, speakers, revision and the unsaved mark.
    QTRY_COMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")),
                 QStringLiteral("[A] hello there\n[D] new speaker\n"));
    // The typed text ends in a line feed, so its last line is empty and still counts: "[A] hello
    // there", "[D] new speaker" and "" make three rows. The hash below is taken over the same
    // three lines.
    QCOMPARE(w.shared_state.combined_files_lines->text_row_count(QStringLiteral("talk.txt")), size_t(3));
    const veldran::ordered_json edited = w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->json();
    QCOMPARE(edited["corrected_in_veldran"], veldran::ordered_json(true));
    QCOMPARE(edited["last_edited_at"], veldran::ordered_json("2024-05-01T13:45:12"));
    QCOMPARE(QString::fromStdString(edited["content_sha256"].get<std::string>()),
             Main::transcript_content_hash({"[A] hello there", "[D] new speaker", ""}));
    QCOMPARE(edited["source_type"], veldran::ordered_json("txt"));
    // Compared as dumped text, because the order of the members has to be kept as well as their
    // values.
    QCOMPARE(QString::fromStdString(edited["speaker_code_resolutions"].dump()),
             QString::fromStdString(resolutions.dump()));
    // The members it had keep their places; the edit's marks come after them.
    const std::string open = before.dump().substr(0, before.dump().size() - 1);
    // `open` is the old dump without its closing brace, so it must be the start of the new one:
    // {"a":1} gives {"a":1, which is how {"a":1,"b":2} begins. A member that was moved, changed or
    // dropped would break the match.
    QCOMPARE(QString::fromStdString(edited.dump().substr(0, open.size())), QString::fromStdString(open));
    QVERIFY(w.import_shared().listed_speaker_code_names().contains(QStringLiteral("D")));
    // The edit replaced the one marker of B in the whole corpus, so B must also leave the list of
    // speakers.
    QVERIFY(!w.import_shared().listed_speaker_code_names().contains(QStringLiteral("B")));
    QVERIFY(w.shared_state._corpus_revision > revision);
    QVERIFY(w.shared_state.project_dirty);

    // "No" keeps the snapshot; "Yes" restores lines, the whole old record and the speakers.
    w.project_part().mark_project_clean();
    script_->expect(
        "VeldranDecisionPrompt", "Undo Transcript Change",
        PromptScript::inspect(
            [](VeldranPopupWindow &popup) {
                QVERIFY(prompt_text(popup).contains(QStringLiteral("Undo the last transcript edit to “talk.txt”?")));
            },
            PromptScript::click(QStringLiteral("No"))));
    choose_in_text_menu(QStringLiteral("talk.txt"), QStringLiteral("Undo Last Transcript Change"));
    // answered() counts from init(): the review was the first prompt and this "No" is the second.
    // Waiting for it keeps the checks below from passing before the question has been answered.
    QTRY_COMPARE(script_->answered(), 2);
    QCOMPARE(w.transcript_shared()._transcript_undo_history[QStringLiteral("talk.txt")].size(), size_t(1));
    QVERIFY(!w.shared_state.project_dirty);
    script_->expect("VeldranDecisionPrompt", "Undo Transcript Change", PromptScript::click(QStringLiteral("Yes")));
    choose_in_text_menu(QStringLiteral("talk.txt"), QStringLiteral("Undo Last Transcript Change"));
    QTRY_COMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")),
                 QStringLiteral("[A] hello there\n[B] hello again\n[A] the end"));
    // The whole record is compared, so the marks the edit added must be gone again and not merely
    // be reset.
    QCOMPARE(QString::fromStdString(w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->json().dump()),
             QString::fromStdString(before.dump()));
    QVERIFY(w.import_shared().listed_speaker_code_names().contains(QStringLiteral("B")));
    QVERIFY(w.shared_state.project_dirty);

    // Cancelling the review changes nothing. Selecting the text is a change of the project
    // (the text list's selection is saved with it), so it comes before the clean state.
    w.project_part().mark_project_clean();
    select_text(QStringLiteral("talk.txt"));
    QVERIFY(w.shared_state.project_dirty);
    w.project_part().mark_project_clean();
    // Both revisions are read after the selection, which is a change of the project itself, so
    // that the cancelled review is measured alone.
    const int project_revision = w.project_revision();
    const int corpus_revision = w.shared_state._corpus_revision;
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — talk.txt"),
                    PromptScript::click(QStringLiteral("Cancel")));
    // Called directly and not through the menu, because its return value is part of the check: a
    // cancelled review reports that nothing was changed.
    QVERIFY(!w.transcript_shared().edit_selected_corpus_text());
    QVERIFY(!w.shared_state.project_dirty);
    QCOMPARE(w.project_revision(), project_revision);
    QCOMPARE(w.shared_state._corpus_revision, corpus_revision);
}

// A click on the dimmed window, or Alt+Tab, gives it the keyboard while the review waits:
// a Space on its focused Edit Transcript button opened a second review of the text, and
// the later Apply of the one beneath undid the other's.
void TestTranscriptCommands::keys_wait_under_the_review()
{
    Main &w = *window_;
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    QListWidget *list = w.listview_files_conc;
    QListWidgetItem *item = text_item(w, QStringLiteral("talk.txt"));
    QVERIFY(item != nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    auto *edit = qobject_cast<QPushButton *>(w.controls().btn_edit_file_view_transcript.data());
    QVERIFY(edit != nullptr);
    // The button becomes usable some time after the click on the text, so the test waits for it; a
    // click on a disabled button would open nothing.
    QTRY_VERIFY(edit->isEnabled());
    const QString before = w.import_shared().corpus_text(QStringLiteral("talk.txt"));
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript \u2014 talk.txt"),
                    [&](VeldranPopupWindow &popup) {
                        w.activateWindow();
                        QTRY_VERIFY(w.isActiveWindow());
                        edit->setFocus();
                        QTest::keyClick(edit, Qt::Key_Space);
                        QTest::keyClicks(w.lineEdit, QStringLiteral("typed"));
                        // Lets the event loop run, so that a key wrongly accepted by the window
                        // has time to take effect before the field is read.
                        QTest::qWait(50);
                        QVERIFY(w.lineEdit->text().isEmpty());
                        PromptScript::click(QStringLiteral("Cancel"))(popup);
                    });
    edit->click();
    QTRY_COMPARE(script_->answered(), 1);
    // A second review opened by the Space could appear late. After this pause the count must still
    // be one.
    QTest::qWait(100);
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")), before);
}

void TestTranscriptCommands::an_edit_keeps_the_characters_it_did_not_touch()
{
    Main &w = *window_;
    // French turns carry no-break spaces before their marks; a Word line may hold a line
    // separator of its own.
    const QString first = QStringLiteral("[A] bonjour\u00A0! \u00AB\u00A0merci\u00A0\u00BB");
    // Qt's toPlainText() turns a no-break space into a plain space and U+2028 into a line feed, so
    // an editor read that way would lose both. The comparison below is exact, and the row count
    // further down shows that U+2028 does not split a row.
    const QString second = QStringLiteral("[B] soft\u2028separated");
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — talk.txt"),
                    review_to(first + '\n' + second + QStringLiteral("\n[A] the end")));
    choose_in_text_menu(QStringLiteral("talk.txt"), QStringLiteral("Edit Transcript"));
    QTRY_COMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")),
                 first + '\n' + second + QStringLiteral("\n[A] the end"));

    // Then only the last line is typed at: the others stay as they were, character for character.
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — talk.txt"),
                    [](VeldranPopupWindow &popup) {
                        auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
                        QVERIFY(review != nullptr);
                        review->editor->setFocus();
                        // Moves to the end of the last line first, so that " now" is added there
                        // and no other line is touched by a key.
                        QTest::keyClick(review->editor, Qt::Key_End, Qt::ControlModifier);
                        QTest::keyClicks(review->editor, QStringLiteral(" now"));
                        PromptScript::click(QStringLiteral("Check Formatting"))(popup);
                        PromptScript::click(QStringLiteral("Apply Changes"))(popup);
                    });
    // Queued after the review because prompts are answered in the order they open: Check
    // Formatting raises this notice from within the review's answer.
    expect_notice(QStringLiteral("Formatting Check Complete"), QStringLiteral("No formatting problems were found."));
    choose_in_text_menu(QStringLiteral("talk.txt"), QStringLiteral("Edit Transcript"));
    QTRY_COMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")),
                 first + '\n' + second + QStringLiteral("\n[A] the end now"));
    QCOMPARE(w.shared_state.combined_files_lines->text_row_count(QStringLiteral("talk.txt")), size_t(3));

    // A line moved by cut and paste arrives as it left.
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — talk.txt"),
                    [](VeldranPopupWindow &popup) {
                        auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
                        QVERIFY(review != nullptr);
                        review->editor->setFocus();
                        QTest::keyClick(review->editor, Qt::Key_Home, Qt::ControlModifier);
                        QTest::keyClick(review->editor, Qt::Key_End, Qt::ShiftModifier);
                        QTest::keyClick(review->editor, Qt::Key_X, Qt::ControlModifier);
                        // Shift+End selects the first line without its line end, so the cut leaves
                        // an empty line behind, and this Delete joins it to the next. The Return
                        // at the end of the text then opens a new last line for the paste.
                        QTest::keyClick(review->editor, Qt::Key_Delete);
                        QTest::keyClick(review->editor, Qt::Key_End, Qt::ControlModifier);
                        QTest::keyClick(review->editor, Qt::Key_Return);
                        QTest::keyClick(review->editor, Qt::Key_V, Qt::ControlModifier);
                        PromptScript::click(QStringLiteral("Check Formatting"))(popup);
                        PromptScript::click(QStringLiteral("Apply Changes"))(popup);
                    });
    expect_notice(QStringLiteral("Formatting Check Complete"), QStringLiteral("No formatting problems were found."));
    choose_in_text_menu(QStringLiteral("talk.txt"), QStringLiteral("Edit Transcript"));
    // The former first line is now the last. It passed through the clipboard, so its no-break
    // spaces have to survive both the cut and the paste.
    const QString moved = second + QStringLiteral("\n[A] the end now\n") + first;
    QTRY_COMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")), moved);

    // And the transcript shown copies as it stands.
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    QListWidget *list = w.listview_files_conc;
    QListWidgetItem *item = text_item(w, QStringLiteral("talk.txt"));
    QVERIFY(item != nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QPlainTextEdit *view = w.controls().file_view_text;
    // Counts blocks, and U+2028 stays inside one, so three rows give three blocks. The transcript
    // is loaded by a thread, hence the waiting here and on the next line.
    QTRY_COMPARE(view->document()->blockCount(), 3);
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    // The cut above left the first line on the clipboard. Clearing it makes sure that the text
    // compared below comes from this copy.
    QGuiApplication::clipboard()->clear();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), moved);
}

void TestTranscriptCommands::closing_keeps_the_text_typed_in_a_review_data()
{
    QTest::addColumn<bool>("other_changes");
    QTest::addColumn<bool>("typing_undone");
    QTest::newRow("project with other unsaved changes") << true << false;
    QTest::newRow("clean project") << false << false;
    // Nothing is held back once the editor is back at the text it was given.
    QTest::newRow("typing undone") << false << true;
}

void TestTranscriptCommands::closing_keeps_the_text_typed_in_a_review()
{
    QFETCH(bool, other_changes);
    QFETCH(bool, typing_undone);
    Main &w = *window_;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The file does not exist yet. That lets the test check that the refused close saved nothing,
    // and later that the save went to this path.
    const QString project = folder.filePath(QStringLiteral("Study.veldran"));
    w.shared_state.veldran_file_name = project;
    const QString original = w.import_shared().corpus_text(QStringLiteral("talk.txt"));
    const QString edited = original + QStringLiteral("\n[D] a new line");

    // The Transcript workspace, with the text clicked in the Corpus list.
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    // Shows that the click on the rail has opened the Transcript workspace, whose Edit button the
    // test uses below.
    QCOMPARE(w.tabWidget_Concordance->currentWidget(), w.tab_7);
    QListWidget *list = w.listview_files_conc;
    QListWidgetItem *item = text_item(w, QStringLiteral("talk.txt"));
    QVERIFY(item != nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTRY_VERIFY(w.controls().btn_edit_file_view_transcript->isEnabled());
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    if (other_changes) {
        w.mark_project_dirty();
    } else {
        // Choosing the text is itself a change of the project.
        w.project_part().mark_project_clean();
    }

    // The researcher turns from the popup to the window and closes it.
    bool closed = false;
    const auto close_window = [&w, &closed] {
        w.activateWindow();
        // Activating a window is carried out by the window system some time later, so the test
        // waits until it has the keyboard before it closes it.
        QTRY_COMPARE(QGuiApplication::focusWindow(), w.windowHandle());
        closed = w.close();
    };
    const PromptScript::Answer type_then_close = [&](VeldranPopupWindow &popup) {
        auto *review = qobject_cast<TranscriptReviewDialog *>(&popup);
        QVERIFY(review != nullptr);
        QTest::keyClick(review->editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(review->editor, Qt::Key_Return);
        QTest::keyClicks(review->editor, QStringLiteral("[D] a new line"));
        QCOMPARE(review->problem_status->text(), QStringLiteral("Changes not checked"));
        // One Undo may take back only a part of the typing, so the button is pressed until it is
        // disabled, at most 100 times. When the typing is to stay, the loop does not run at all.
        for (int step = 0; typing_undone && step < 100 && review->undo_button->isEnabled(); ++step) {
            QTest::mouseClick(review->undo_button, Qt::LeftButton);
        }
        close_window();
        // With the typing undone the close has gone through, but the review is still waiting for
        // an answer and is ended here.
        if (typing_undone) {
            QTest::mouseClick(review->cancel_button, Qt::LeftButton);
            return;
        }
        // The window stays, and the review comes back to the front with its text.
        QVERIFY(w.isVisible());
        QVERIFY(review->isVisible());
        QVERIFY(!review->is_finished());
        QCOMPARE(review->editor->toPlainText(), edited);
        QTRY_COMPARE(QGuiApplication::focusWindow(), review->windowHandle());
        QVERIFY(!QFileInfo::exists(project));
        // A close while the check's notice waits over the review leaves the notice in front.
        // A notice takes the keys back from the window at once; the window's close button
        // still reaches it.
        script_->expect("VeldranNoticePrompt", "Formatting Check Complete", [&](VeldranPopupWindow &notice) {
            w.activateWindow();
            closed = w.close();
            QVERIFY(!closed);
            QTRY_COMPARE(QGuiApplication::focusWindow(), notice.windowHandle());
            PromptScript::click(QStringLiteral("OK"))(notice);
        });
        QTest::mouseClick(review->check_button, Qt::LeftButton);
        QTest::mouseClick(review->apply_button, Qt::LeftButton);
    };
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — talk.txt"), type_then_close);
    QTest::mouseClick(w.controls().btn_edit_file_view_transcript, Qt::LeftButton);
    // With the typing undone only the review was answered; otherwise the review and the check's
    // notice were. Neither count leaves room for a question about unsaved changes, so the refused
    // close asked nothing, even in the row with other changes.
    QCOMPARE(script_->answered(), typing_undone ? 1 : 2);
    if (typing_undone) {
        QVERIFY(closed);
        QCOMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")), original);
        return;
    }
    QVERIFY(!closed);
    // The edit was applied after two refused closes, so the text typed before the first of them
    // has come through.
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")), edited);

    // The next close asks about the project, and the saved file holds the line.
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click(QStringLiteral("Save")));
    QVERIFY(w.close());
    // Read back from the file and not from the window, so the line must have been in the corpus
    // when the project was saved.
    QCOMPARE(veldran::storage::load_project(project).corpus_rows.corpus_text(QStringLiteral("talk.txt")), edited);
}

void TestTranscriptCommands::eleven_edits_allow_ten_undos()
{
    Main &w = *window_;
    for (int edit = 1; edit <= 11; ++edit) {
        // Goes past the review, so no prompt is involved, and returns true when the text has been
        // changed.
        QVERIFY(w.transcript_part().apply_corpus_text_changes(QStringLiteral("plain.txt"),
                                                              QStringLiteral("edit %1").arg(edit)));
    }
    select_text(QStringLiteral("plain.txt"));
    // Eleven edits leave eleven earlier states: the original text and "edit 1" to "edit 10". Only
    // ten are kept, so the original drops out. The first undo gives "edit 10" and the tenth gives
    // "edit 1".
    for (int undo = 10; undo >= 1; --undo) {
        script_->expect("VeldranDecisionPrompt", "Undo Transcript Change", PromptScript::click(QStringLiteral("Yes")));
        QVERIFY(w.transcript_shared().undo_last_transcript_change());
        QCOMPARE(w.import_shared().corpus_text(QStringLiteral("plain.txt")), QStringLiteral("edit %1").arg(undo));
    }
    expect_notice(QStringLiteral("Information"),
                  QStringLiteral("There is no transcript change to undo in this session."));
    // The eleventh undo finds an empty history. It returns false after a notice and does not ask
    // for confirmation.
    QVERIFY(!w.transcript_shared().undo_last_transcript_change());
    // A corrected text ending in a line feed ends in an empty line.
    QVERIFY(w.transcript_part().apply_corpus_text_changes(QStringLiteral("plain.txt"), QStringLiteral("a\n")));
    QCOMPARE(w.shared_state.combined_files_lines->text_row_count(QStringLiteral("plain.txt")), size_t(2));
    // Several texts selected.
    w.listview_files_conc->item(0)->setSelected(true);
    expect_notice(QStringLiteral("Information"),
                  QStringLiteral("Select exactly one text file whose last change should be undone."));
    // The edit just above can still be undone, so this refusal comes from the two selected texts
    // and not from an empty history.
    QVERIFY(!w.transcript_shared().undo_last_transcript_change());
}

void TestTranscriptCommands::apply_refusals()
{
    Main &w = *window_;
    const int revision = w.shared_state._corpus_revision;
    // A text with an unclosed marker is refused with an exception, while the unknown name below
    // gives false. Callers have to be ready for both. The checks that follow show that neither
    // path leaves a trace in the revision, the history or the unsaved mark.
    QVERIFY_EXCEPTION_THROWN(
        w.transcript_part().apply_corpus_text_changes(QStringLiteral("talk.txt"), QStringLiteral("[A broken")),
        std::invalid_argument);
    QVERIFY(!w.transcript_part().apply_corpus_text_changes(QStringLiteral("gone.txt"), QStringLiteral("fine")));
    QCOMPARE(w.shared_state._corpus_revision, revision);
    // Looked up with find(), because the subscript operator of a map would add an empty entry for
    // the text and so change what is being checked.
    QVERIFY(w.transcript_shared()._transcript_undo_history.find(QStringLiteral("talk.txt")) ==
            w.transcript_shared()._transcript_undo_history.end());
    QVERIFY(!w.shared_state.project_dirty);

    // The text goes while its review is open: Apply says it did nothing instead of passing
    // for success.
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — plain.txt"),
                    [&w](VeldranPopupWindow &popup) {
                        w.shared_state.combined_files_lines = corpus_of({{"talk.txt", {"[A] hi"}}});
                        // review_to() only makes the answer, so it is called at once on this
                        // popup, after the corpus has been swapped under it.
                        review_to(QStringLiteral("changed"))(popup);
                    });
    expect_notice(QStringLiteral("Information"), QStringLiteral("no longer in the corpus"));
    QVERIFY(!w.review_and_apply_corpus_file(QStringLiteral("plain.txt")));
}

void TestTranscriptCommands::content_hash()
{
    QCOMPARE(Main::transcript_content_hash({}), Main::transcript_content_hash({QString()}));
    // The lines are joined by single line feeds with none after the last, so "a" and "b" are
    // hashed as three bytes. The result is the lower-case hexadecimal form that the records keep
    // as content_sha256.
    QCOMPARE(Main::transcript_content_hash({"a", "b"}),
             QString::fromLatin1(QCryptographicHash::hash("a\nb", QCryptographicHash::Sha256).toHex()));
}

void TestTranscriptCommands::replacing_a_text_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("answers");  // prompt titles answered in order, with the button after "="
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("text");
    QTest::newRow("confirmed") << QByteArray("[A] new words\n[B] more")
                               << QStringList{"Replace Corpus Text=Yes", "Text Replaced=OK"} << true
                               << "[A] new words\n[B] more";
    QTest::newRow("no at the confirmation")
        << QByteArray("[A] new words") << QStringList{"Replace Corpus Text=No"} << false << "";
    // The new content equals that of plain.txt, a different text, so the question about a
    // duplicate comes before the confirmation. Answering No there ends the command.
    QTest::newRow("a twin of another text asks first")
        << QByteArray("no speaker here") << QStringList{"Duplicate Transcript=No"} << false << "";
    // The file holds exactly what talk.txt holds already. The text being replaced is not counted
    // as its own duplicate, and the replacement goes through.
    QTest::newRow("its own text asks nothing") << QByteArray("[A] hello there\n[B] hello again\n[A] the end")
                                               << QStringList{"Replace Corpus Text=Yes", "Text Replaced=OK"} << true
                                               << "[A] hello there\n[B] hello again\n[A] the end";
    // An unclosed comment brings up the formatting dialog first. Once the problems are accepted,
    // the usual confirmation and the closing notice follow.
    QTest::newRow("problems kept") << QByteArray("[A] open (comment")
                                   << QStringList{"Possible Formatting Error=Import Anyway", "Replace Corpus Text=Yes",
                                                  "Text Replaced=OK"}
                                   << true << "[A] open (comment";
    QTest::newRow("not preparable") << QByteArray("\xff\xfe bad") << QStringList{"Text Could Not Be Replaced=OK"}
                                    << false << "";
}

void TestTranscriptCommands::replacing_a_text()
{
    QFETCH(QByteArray, source);
    QFETCH(QStringList, answers);
    QFETCH(bool, replaced);
    QFETCH(QString, text);
    Main &w = *window_;
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("new version.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(source);
    file.close();
    window_->chosen_file = file.fileName();
    // A group holding the text keeps it.
    auto *group = new QListWidgetItem(QStringLiteral("pair"));
    group->setData(GROUP_MEMBERS_ROLE, QStringList{"talk.txt", "plain.txt"});
    w.listview_files_conc_merged->addItem(group);
    const QString old_text = w.import_shared().corpus_text(QStringLiteral("talk.txt"));
    const veldran::ordered_json old_metadata = w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->json();
    for (const QString &answer : answers) {
        // An entry reads as "title=button", so neither part may hold an equals sign.
        const QStringList parts = answer.split(QLatin1Char('='));
        const QString title = parts.at(0);
        // The class of the prompt follows from its title. "Text Replaced" and "Text Could Not Be
        // Replaced" begin with "Text " and are notices, the formatting dialog has a class of its
        // own, and the remaining titles are questions.
        const QString cls = title == QLatin1String("Possible Formatting Error")
                                ? QStringLiteral("FormattingErrorDialog")
                            : title.startsWith(QLatin1String("Text ")) ? QStringLiteral("VeldranNoticePrompt")
                                                                       : QStringLiteral("VeldranDecisionPrompt");
        script_->expect(cls, title, PromptScript::click(parts.at(1)));
    }
    select_text(QStringLiteral("talk.txt"));
    QCOMPARE(w.transcript_shared().replace_selected_corpus_text(), replaced);
    // Holds for each row of the data, refused ones included: the file is asked for exactly once,
    // under a title naming the text to be replaced.
    QCOMPARE(window_->open_dialog_titles, QStringList{"Replace talk.txt"});
    QCOMPARE(w.listview_files_conc->item(0)->text(), QStringLiteral("talk.txt"));
    // The group refers to the text by name, and the name does not change, so its members must
    // stand as before whether or not the text was replaced.
    QCOMPARE(Main::CorpusShared::merge_item_members(group), (QStringList{"talk.txt", "plain.txt"}));
    const auto history = w.transcript_shared()._transcript_undo_history.find(QStringLiteral("talk.txt"));
    if (!replaced) {
        QCOMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")), old_text);
        QCOMPARE(w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->json(), old_metadata);
        // No entry for the text and an empty entry both mean that there is nothing to undo, so
        // either is accepted.
        QVERIFY(history == w.transcript_shared()._transcript_undo_history.end() || history->second.empty());
        return;
    }
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")), text);
    const veldran::ordered_json metadata = w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->json();
    QCOMPARE(metadata["replaced_at"], veldran::ordered_json("2024-05-01T13:45:12"));
    QCOMPARE(metadata["original_filename"], veldran::ordered_json("new version.txt"));
    // True only in the row where the formatting problems were accepted; the other replaced texts
    // must record false.
    QCOMPARE(metadata["imported_with_formatting_errors"],
             veldran::ordered_json(QTest::currentDataTag() == QLatin1String("problems kept")));
    // A replacement is not an edit: the record carries the time under replaced_at and has no
    // last_edited_at.
    QVERIFY(!metadata.contains("last_edited_at"));
    QVERIFY(w.shared_state.project_dirty);
    // The undo names the replacement and brings back the old lines and record.
    script_->expect(
        "VeldranDecisionPrompt", "Undo Transcript Change",
        PromptScript::inspect(
            [](VeldranPopupWindow &popup) {
                QVERIFY(prompt_text(popup).contains(QStringLiteral("Undo the last replacement to “talk.txt”?")));
            },
            PromptScript::click(QStringLiteral("Yes"))));
    QVERIFY(w.transcript_shared().undo_last_transcript_change());
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("talk.txt")), old_text);
    // The record comes back as a whole, so the marks of the replacement are gone along with the
    // new lines.
    QCOMPARE(w.shared_state.import_metadata.get(QStringLiteral("talk.txt"))->json(), old_metadata);
}

void TestTranscriptCommands::text_information_data()
{
    QTest::addColumn<QString>("metadata");  // JSON, "" for none
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");  // detail lines 2-9 and 11-15
    // The words outside comments are "one", "two" and "two", so 3 in total and 2 unique. The codes
    // A and a count as two speakers, and Z does not count because it stands in a comment.
    QTest::newRow("txt import, untouched")
        << R"({"original_filename":"a.txt","source_type":"txt","import_method":"TXT","imported_at":"2024-01-02T03:04:05","wrapped_long_lines":false,"corrected_in_veldran":false})"
        << QStringList{"[A] one two", "[a] two", "(note [Z])"}
        << QStringList{"Original filename: a.txt",
                       "Source type: TXT",
                       "Import method: TXT",
                       "Imported: 2024-01-02T03:04:05",
                       "Last edited in VELDRAN: Never",
                       "Long lines wrapped during import: No",
                       "Corrected in VELDRAN: No",
                       "Formatting: No problems found",
                       "Lines: 3",
                       "Total words: 3",
                       "Unique words: 2",
                       "Speakers: 2",
                       "Speaker codes: A, a"};
    // Without a record the details fall back to "Not recorded", "UNKNOWN", "Never" and "No". Each
    // of the three lone marks is a problem of its own, and none of them is a word or a speaker.
    QTest::newRow("no metadata, no speaker, three problems") << "" << QStringList{"[", "]", ")"}
                                                             << QStringList{"Original filename: Not recorded",
                                                                            "Source type: UNKNOWN",
                                                                            "Import method: Not recorded",
                                                                            "Imported: Not recorded",
                                                                            "Last edited in VELDRAN: Never",
                                                                            "Long lines wrapped during import: No",
                                                                            "Corrected in VELDRAN: No",
                                                                            "Formatting: 3 possible problem(s)",
                                                                            "Lines: 3",
                                                                            "Total words: 0",
                                                                            "Unique words: 0",
                                                                            "Speakers: 0",
                                                                            "Speaker codes: None"};
    // A record with only some of its members: those it lacks are shown as not recorded, while the
    // others are shown as stored.
    QTest::newRow("wrapped docx, edited")
        << R"({"source_type":"docx","wrapped_long_lines":true,"corrected_in_veldran":true,"last_edited_at":"2024-05-01T13:45:12"})"
        << QStringList{"[B] x"}
        << QStringList{"Original filename: Not recorded",
                       "Source type: DOCX",
                       "Import method: Not recorded",
                       "Imported: Not recorded",
                       "Last edited in VELDRAN: 2024-05-01T13:45:12",
                       "Long lines wrapped during import: Yes",
                       "Corrected in VELDRAN: Yes",
                       "Formatting: No problems found",
                       "Lines: 1",
                       "Total words: 1",
                       "Unique words: 1",
                       "Speakers: 1",
                       "Speaker codes: B"};
}

void TestTranscriptCommands::text_information()
{
    QFETCH(QString, metadata);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    Main &w = *window_;
    w.shared_state.combined_files_lines = corpus_of({{"t", lines}});
    w.listview_files_conc->clear();
    w.import_shared().add_corpus_file_item(QStringLiteral("t"));
    // Removes the record that init() made as well, so the row without metadata really meets a text
    // that has none.
    w.shared_state.import_metadata.clear();
    if (!metadata.isEmpty()) {
        w.shared_state.import_metadata.insert_or_assign(
            QStringLiteral("t"),
            veldran::window::ImportMetadataRecord(veldran::ordered_json::parse(metadata.toStdString())));
    }
    QStringList shown;
    QString summary;
    script_->expect("VeldranExpandableSummaryPrompt", "Text Information",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            auto *prompt = qobject_cast<VeldranExpandableSummaryPrompt *>(&popup);
                            QVERIFY(prompt->statement_label->text().contains(QStringLiteral("Information for “t”")));
                            summary = prompt->information_label->text();
                            shown = prompt->details_view->toPlainText().split(QLatin1Char('\n'));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    choose_in_text_menu(QStringLiteral("t"), QStringLiteral("Text Information"));
    // One line for the name, eight for the record and the formatting, a blank one and five for the
    // counts make 15. Until the prompt has been read, the list is still empty.
    QTRY_COMPARE(shown.size(), 15);
    QCOMPARE(shown.at(0), QStringLiteral("Corpus name: t"));
    QCOMPARE(shown.at(9), QString());
    // Index 9 is the blank line, so indexes 1 to 8 and those from 10 on are put together and match
    // the 13 expected entries.
    QCOMPARE(shown.mid(1, 8) + shown.mid(10), expected);
    // The summary is built from the expected details with their labels cut off: "Lines: " has 7
    // characters, "Total words: " 13 and "Formatting: " 12. The first row therefore gives "3 lines
    // · 3 words · No problems found".
    QCOMPARE(summary,
             expected.at(8).mid(7) + " lines · " + expected.at(9).mid(13) + " words · " + expected.at(7).mid(12));
}

// A name with no blank in it, wider than the popup, breaks inside itself: cut at the edge,
// the statement hid which text it tells of.
void TestTranscriptCommands::a_long_name_wraps_in_its_information()
{
    Main &w = *window_;
    // 106 characters without a blank, so wrapping between words cannot help and the name has to
    // break within itself.
    const QString name = QStringLiteral("Interview_with_the_market_traders_").repeated(3) + QStringLiteral("2026");
    w.shared_state.combined_files_lines = corpus_of({{name, {"[A] words"}}});
    w.listview_files_conc->clear();
    w.import_shared().add_corpus_file_item(name);
    QString statement;
    bool fits = false;
    bool inside = false;
    script_->expect("VeldranExpandableSummaryPrompt", "Text Information",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            auto *prompt = qobject_cast<VeldranExpandableSummaryPrompt *>(&popup);
                            auto *label = dynamic_cast<FittedWrapLabel *>(prompt->statement_label);
                            QVERIFY(label != nullptr);
                            statement = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
                            fits = label->fits_within(label->width());
                            // The label's rectangle is moved into the popup's coordinates before
                            // the comparison, because its own position is relative to its parent.
                            inside = popup.rect().contains(QRect(label->mapTo(&popup, QPoint(0, 0)), label->size()));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    choose_in_text_menu(name, QStringLiteral("Text Information"));
    // Looked at before the results: had the answer failed early, `fits` and `inside` would still
    // be false and would hide the real cause.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    QVERIFY2(fits, qPrintable(statement));
    QVERIFY(inside);
    // Zero-width spaces are possible break points and not part of the name, so they are taken out
    // before the name is looked for in full.
    QVERIFY2(statement.remove(QChar(0x200B))
                 .contains(QStringLiteral("Information for \u201C") + name + QStringLiteral("\u201D")),
             qPrintable(statement));
}

void TestTranscriptCommands::formatting_check_of_one_text()
{
    Main &w = *window_;
    w.shared_state.combined_files_lines =
        corpus_of({{"good.txt", {"[A] fine"}}, {"unclosed.txt", {"[A] one (two", "[B three"}}});
    w.listview_files_conc->clear();
    w.import_shared().add_corpus_file_item(QStringLiteral("good.txt"));
    w.import_shared().add_corpus_file_item(QStringLiteral("unclosed.txt"));
    select_text(QStringLiteral("good.txt"));
    expect_notice(QStringLiteral("Formatting Check Complete"),
                  QStringLiteral("No formatting problems were found in “good.txt”."));
    // The window's menu action works on the selected texts. The notice has been answered by the
    // time trigger() returns, so the count can be compared without waiting.
    w.shell_part().action_check_selected_formatting->trigger();
    QCOMPARE(script_->answered(), 1);

    // "Leave Unchanged", Cancel and Escape change nothing.
    select_text(QStringLiteral("unclosed.txt"));
    const QString before = w.import_shared().corpus_text(QStringLiteral("unclosed.txt"));
    for (const PromptScript::Answer &answer :
         {PromptScript::click(QStringLiteral("Leave Unchanged")), PromptScript::click(QStringLiteral("Cancel")),
          PromptScript::key(Qt::Key_Escape)}) {
        script_->expect("FormattingErrorDialog", "Possible Formatting Errors",
                        PromptScript::inspect(
                            [](VeldranPopupWindow &popup) {
                                // The same dialog serves imports. For a text that is already in
                                // the corpus there is nothing to import, so that button must be
                                // absent.
                                QVERIFY(PromptScript::button_of(popup, QStringLiteral("Import Anyway")) == nullptr);
                            },
                            answer));
        choose_in_text_menu(QStringLiteral("unclosed.txt"), QStringLiteral("Check Formatting"));
        QCOMPARE(w.import_shared().corpus_text(QStringLiteral("unclosed.txt")), before);
    }
    // "Review and Fix" opens the review at the problem; its fix replaces the text.
    script_->expect("FormattingErrorDialog", "Possible Formatting Errors",
                    PromptScript::click(QStringLiteral("Review and Fix")));
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — unclosed.txt"),
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            QVERIFY(PromptScript::button_of(popup, QStringLiteral("Apply Changes")) != nullptr);
                        },
                        review_to(QStringLiteral("[A] one (two)\n[B] three"))));
    const Main::FormattingCheckResults results = w.transcript_shared().check_selected_corpus_formatting();
    // The results describe the text as it was checked, with the unclosed comment and the unclosed
    // marker, although the review has already mended it by the time they are returned.
    QCOMPARE(results.get(QStringLiteral("unclosed.txt"))->size(), size_t(2));
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("unclosed.txt")), QStringLiteral("[A] one (two)\n[B] three"));
    QVERIFY(w.shared_state.project_dirty);
}

void TestTranscriptCommands::formatting_summary()
{
    Main &w = *window_;
    w.shared_state.combined_files_lines = corpus_of({{"one.txt", {"[A] fine"}}});
    w.listview_files_conc->clear();
    w.import_shared().add_corpus_file_item(QStringLiteral("one.txt"));
    // The whole corpus always gets the summary, even of one text.
    QString details;
    script_->expect("VeldranExpandableSummaryPrompt", "Formatting Check Complete",
                    PromptScript::inspect(
                        [&details](VeldranPopupWindow &popup) {
                            auto *prompt = qobject_cast<VeldranExpandableSummaryPrompt *>(&popup);
                            // Read inside the answer, while the prompt exists. With no problem
                            // found there is nothing to review, so the prompt has no button for
                            // it.
                            QVERIFY(prompt->statement_label->text().contains(QStringLiteral("Checked 1 text files.")));
                            QVERIFY(PromptScript::button_of(popup, QStringLiteral("Review Problems")) == nullptr);
                            details = prompt->details_view->toPlainText();
                        },
                        PromptScript::click(QStringLiteral("Close"))));
    w.shell_part().action_check_all_formatting->trigger();
    QCOMPARE(details, QStringLiteral("No problems (1):\none.txt"));

    // Texts with problems come with a review each, in order, whatever happens in the one before.
    w.shared_state.combined_files_lines =
        corpus_of({{"b.txt", {"(", "[x", "]"}}, {"ok.txt", {"fine"}}, {"a.txt", {"["}}});
    w.listview_files_conc->clear();
    for (const char *name : {"b.txt", "ok.txt", "a.txt"}) {
        w.import_shared().add_corpus_file_item(QString::fromLatin1(name));
    }
    script_->expect("VeldranExpandableSummaryPrompt", "Formatting Check Complete",
                    PromptScript::inspect(
                        [&details](VeldranPopupWindow &popup) {
                            auto *prompt = qobject_cast<VeldranExpandableSummaryPrompt *>(&popup);
                            QVERIFY(prompt->statement_label->text().contains(QStringLiteral("Checked 3 text files.")));
                            // The ampersand that marks a keyboard shortcut belongs to the button's
                            // text and is removed before the comparison.
                            QCOMPARE(popup.default_button()->text().remove(QLatin1Char('&')),
                                     QStringLiteral("Review Problems"));
                            details = prompt->details_view->toPlainText();
                        },
                        PromptScript::click(QStringLiteral("Review Problems"))));
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — b.txt"),
                    PromptScript::click(QStringLiteral("Cancel")));
    // The review of b.txt was cancelled, and a.txt still gets its own. Stopping at the first
    // cancelled review would leave this expectation unanswered.
    script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript — a.txt"),
                    review_to(QStringLiteral("[a] fixed")));
    w.transcript_part().check_entire_corpus_formatting();
    // Texts stand in the order of the corpus and not of the alphabet, b.txt before a.txt. The
    // three lines of b.txt each hold one unmatched mark, which makes three problems, against one
    // in a.txt.
    QCOMPARE(details, QStringLiteral("No problems (1):\nok.txt\n\nNeeds review (2):\nb.txt — 3 problem(s)\na.txt — 1 "
                                     "problem(s)"));
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("a.txt")), QStringLiteral("[a] fixed"));
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("b.txt")), QStringLiteral("(\n[x\n]"));
    // Escape closes without a review; an empty corpus is refused.
    script_->expect("VeldranExpandableSummaryPrompt", "Formatting Check Complete", PromptScript::key(Qt::Key_Escape));
    // b.txt still has its problems, so a review would be on offer. Escape has to close the summary
    // without opening it.
    w.transcript_part().check_entire_corpus_formatting();
    w.listview_files_conc->clear();
    expect_notice(QStringLiteral("Information"), QStringLiteral("There are no text files in the corpus to check."));
    // Only the list has been emptied, while the rows are still in the table: the list decides
    // whether there is anything to check. The refusal gives an empty result.
    QVERIFY(w.transcript_part().check_entire_corpus_formatting().empty());
    expect_notice(QStringLiteral("Information"),
                  QStringLiteral("Select one or more text files before checking formatting."));
    QVERIFY(w.transcript_shared().check_selected_corpus_formatting().empty());
}

void TestTranscriptCommands::a_name_holding_a_placeholder_in_the_formatting_summary()
{
    Main &w = *window_;
    // A name holding %1 shows whether names are put into a message before its other values: a
    // later arg() would then replace the %1 inside the name. The text has two problems, the open
    // comment and the open marker.
    load_corpus(w, {{"fine.txt", {"[A] fine"}}, {"notes %1.txt", {"[A] (open", "[B"}}});
    // The user selects both texts in the Corpus list and checks them ("Selected Text File(s)"
    // of the window's Check Formatting menu; the list's own entry is for one text).
    QTest::mouseClick(w.shell_part().calm_sidebar_buttons.at(0), Qt::LeftButton);
    QListWidget *list = w.listview_files_conc;
    QTRY_VERIFY(list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(text_item(w, "fine.txt")).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(text_item(w, "notes %1.txt")).center());
    // The second click was made with Ctrl held and so added to the selection. With one text
    // selected the check would show a notice and not this summary.
    QCOMPARE(list->selectedItems().size(), 2);
    QString details;
    script_->expect("VeldranExpandableSummaryPrompt", "Formatting Check Complete",
                    PromptScript::inspect(
                        [&details](VeldranPopupWindow &popup) {
                            details =
                                qobject_cast<VeldranExpandableSummaryPrompt *>(&popup)->details_view->toPlainText();
                        },
                        PromptScript::click(QStringLiteral("Close"))));
    w.shell_part().action_check_selected_formatting->trigger();
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(details, QStringLiteral("No problems (1):\nfine.txt\n\nNeeds review (1):\nnotes %1.txt — 2 problem(s)"));
}

void TestTranscriptCommands::renamed_speaker_selection()
{
    const QStringList given{"A", "a", "B"};
    // Both spellings of the old code are replaced, and the two results stay as duplicates. The
    // list passed in must not change, as the next line checks.
    QCOMPARE(Main::renamed_speaker_selection(given, "a", "C"), (QStringList{"C", "C", "B"}));
    QCOMPARE(given, (QStringList{"A", "a", "B"}));
    // The match uses case folding, under which ß equals ss. Comparing lower-case forms would keep
    // "straße" and "strasse" apart.
    QCOMPARE(Main::renamed_speaker_selection(QStringList{"Straße"}, "STRASSE", "x"), QStringList{"x"});
    // No selection and an empty selection are different states: an absent one stays absent here,
    // and an empty one stays an empty list below.
    QCOMPARE(Main::renamed_speaker_selection(std::optional<QStringList>(), "a", "b"), std::optional<QStringList>());
    QCOMPARE(Main::renamed_speaker_selection(QStringList{}, "a", "b"), QStringList{});
}

void TestTranscriptCommands::speaker_code_report_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("texts");  // one text per element, its lines apart by "|"
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("count");
    QTest::newRow("case ignored") << "a" << QStringList{"[A] Yes."} << QStringList{"t0"} << 1;
    QTest::newRow("inside a comment") << "A" << QStringList{"[A] Right (to [A]) [A] fine"} << QStringList{"t0"} << 2;
    // The depth is 2 inside "(laughs", falls to 1 at its closing mark, and still hides the first
    // [A]. Only the [A] after the second closing mark is counted.
    QTest::newRow("nested comment") << "A" << QStringList{"((laughs) [A] again) [A]"} << QStringList{"t0"} << 1;
    QTest::newRow("stray closing") << "A" << QStringList{") [A] hello"} << QStringList{"t0"} << 1;
    QTest::newRow("comment over lines") << "A" << QStringList{"(he says|[A] something)|[A] next"} << QStringList{"t0"}
                                        << 1;
    // The first text opens a comment and never closes it. The depth starts anew with the next
    // text, so the marker in t1 counts.
    QTest::newRow("open comment stays in its text") << "A" << QStringList{"(open", "[A] hi"} << QStringList{"t1"} << 1;
    QTest::newRow("spaces make another marker") << "A" << QStringList{"[ A ]"} << QStringList{} << 0;
    // The dot stands for itself. If the code were used as a pattern, A.1 would match [AX1] as well
    // and the count would be 2.
    QTest::newRow("literal code") << "A.1" << QStringList{"[A.1] [AX1]"} << QStringList{"t0"} << 1;
    QTest::newRow("parentheses in the code") << "A(1)" << QStringList{"[A(1)] ok [A(1)]"} << QStringList{"t0"} << 2;
    // The parenthesis inside another speaker's marker opens a comment that is not closed, so the
    // [A] after it is hidden. In the row above, the parentheses belong to markers of the very code
    // asked for and hide nothing.
    QTest::newRow("parenthesis in another bracket") << "A" << QStringList{"[B(x] [A]"} << QStringList{} << 0;
    // The count runs over the whole corpus, 1 in t1 and 2 in t2, while a text with several markers
    // is named once.
    QTest::newRow("files in table order")
        << "A" << QStringList{"none", "[a]", "[A] [A]"} << QStringList{"t1", "t2"} << 3;
}

void TestTranscriptCommands::speaker_code_report()
{
    QFETCH(QString, code);
    QFETCH(QStringList, texts);
    QList<QPair<QString, QStringList>> corpus;
    for (int i = 0; i < texts.size(); ++i) {
        corpus.append({QStringLiteral("t%1").arg(i), texts.at(i).split(QLatin1Char('|'))});
    }
    Main &w = *window_;
    w.shared_state.combined_files_lines = corpus_of(corpus);
    // The rows were put in directly, without the window being told. This mark keeps the report
    // from answering with something it stored for the earlier rows.
    w.mark_corpus_statistics_stale();
    const Main::SpeakerCodeReport report = w.transcript_part().speaker_code_corpus_report(code);
    QTEST(report.files, "files");
    QTEST(static_cast<int>(report.count), "count");
    // Another spelling of the code at the same revision reads the cache.
    w.shared_state.combined_files_lines = corpus_of({});
    // The table is empty by now and no mark was set, so a count above 0 can only come from the
    // stored report. The upper-case spelling shows that the cache is looked up ignoring case.
    QCOMPARE(w.transcript_part().speaker_code_corpus_report(code.toUpper()).count, report.count);
    // Asking for another code pushes out the stored report. The first code is then counted again,
    // this time in the empty table, and gives 0.
    w.transcript_part().speaker_code_corpus_report(QStringLiteral("other"));
    QCOMPARE(w.transcript_part().speaker_code_corpus_report(code).count, 0);
}

void TestTranscriptCommands::rename_prompt_data()
{
    QTest::addColumn<int>("row");  // of the speaker list, 0 being "No speaker assigned"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("confirmed");  // the confirmation is asked and answered Yes
    QTest::addColumn<QString>("renamed_to");
    // One character over the limit; the last row, with exactly 100, is accepted.
    const QString long_code(101, QLatin1Char('x'));
    QTest::newRow("no speaker") << 0 << ""
                                << "" << false << "";
    // Leaving the code as it was ends the command quietly, with neither a notice nor a
    // confirmation. The next row shows that blanks around it make no difference.
    QTest::newRow("same code") << 1 << "A"
                               << "" << false << "";
    QTest::newRow("same code in spaces") << 1 << "  A  "
                                         << "" << false << "";
    QTest::newRow("case only") << 1 << "a2"
                               << "" << true << "a2";
    QTest::newRow("taken ignoring case") << 1 << "b" << QStringLiteral("is already in use.") << false << "";
    QTest::newRow("brackets") << 1 << "[Q]"
                              << "Do not include square brackets or line breaks." << false << "";
    // A line or paragraph separator breaks the line in every editor of the text.
    QTest::newRow("a paragraph separator")
        << 1 << QStringLiteral("DOC\u2029TOR") << "Do not include square brackets or line breaks." << false << "";
    QTest::newRow("a line separator") << 1 << QStringLiteral("DOC\u2028TOR")
                                      << "Do not include square brackets or line breaks." << false << "";
    QTest::newRow("a comment inside") << 1 << "Dr. Oz (2)"
                                      << "Do not include parentheses: they mark comments." << false << "";
    QTest::newRow("101 characters") << 1 << long_code << "Speaker codes cannot be longer than 100 characters." << false
                                    << "";
    QTest::newRow("100 characters") << 1 << QString(100, QLatin1Char('y')) << "" << true
                                    << QString(100, QLatin1Char('y'));
}

void TestTranscriptCommands::rename_prompt()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, notice);
    QFETCH(bool, confirmed);
    QFETCH(QString, renamed_to);
    Main &w = *window_;
    w.shared_state.combined_files_lines =
        corpus_of({{"t.txt", {"[A] one", "[B] two", QStringLiteral("[e\u0301] three")}}});
    w.refresh_after_corpus_change(QStringLiteral("t.txt"));
    w.project_part().mark_project_clean();
    QListWidget *list = w.listview_speaker_code;
    // The entry for text without a speaker and the three codes. The last code is an e followed by
    // a combining accent, which has to come through the other renames unchanged.
    QCOMPARE(list->count(), 4);
    if (row > 0) {
        script_->expect("VeldranTextInputPrompt", "Rename Speaker Code",
                        PromptScript::inspect(
                            [&list, row](VeldranPopupWindow &popup) {
                                auto *prompt = qobject_cast<VeldranTextInputPrompt *>(&popup);
                                // The prompt must open with the stored code in its field, which
                                // typing then replaces.
                                QCOMPARE(prompt->text_field->text(), list->item(row)->text());
                            },
                            PromptScript::type(typed, Qt::Key_Return)));
    }
    if (!notice.isEmpty()) {
        expect_notice(QStringLiteral("Information"), notice);
    }
    if (confirmed) {
        script_->expect("VeldranDecisionPrompt", "Confirm Speaker Code Rename",
                        PromptScript::click(QStringLiteral("Yes")));
    }
    // Read before the double-click, because a rename refills the list and the item may no longer
    // be there afterwards.
    const QString old_code = list->item(row)->text();
    w.set_calm_sidebar_panel(1);
    // The click goes to a place in the viewport, so the row has to be visible first: the speaker
    // panel is opened and the list scrolled to it.
    list->scrollToItem(list->item(row));
    double_click(list->viewport(), list->visualItemRect(list->item(row)).center());
    // Adds up the prompts a row leads to: the input, perhaps a notice, perhaps the confirmation.
    // Typing "a2" over A gives 1 + 0 + 1 = 2. The entry without a speaker gives 0, as a
    // double-click on it opens nothing.
    QTRY_COMPARE(script_->answered(), (row > 0 ? 1 : 0) + (notice.isEmpty() ? 0 : 1) + (confirmed ? 1 : 0));
    if (renamed_to.isEmpty()) {
        QCOMPARE(w.import_shared().corpus_text(QStringLiteral("t.txt")),
                 QStringLiteral("[A] one\n[B] two\n[e\u0301] three"));
    } else {
        // Brackets are included in the search so that a code is found only as a marker and not as
        // a letter inside a word.
        QVERIFY(w.import_shared().corpus_text(QStringLiteral("t.txt")).contains('[' + renamed_to + ']'));
        QVERIFY(!w.import_shared().corpus_text(QStringLiteral("t.txt")).contains('[' + old_code + ']'));
    }
}

void TestTranscriptCommands::renaming_a_speaker_everywhere()
{
    Main &w = *window_;
    w.shared_state.combined_files_lines = corpus_of({
        {"one.txt", {"[Ä] I told him (ask [Ä] first)", "(he says", "[ä] later)", "[Ä] yes"}},
        {"two.txt", {"[D] hi", "[ä] again"}},
        {"three.txt", {"[D] nothing"}},
    });
    w.listview_files_conc->clear();
    for (const char *name : {"one.txt", "two.txt", "three.txt"}) {
        w.import_shared().add_corpus_file_item(QString::fromUtf8(name));
    }
    w.refresh_after_corpus_change(QStringLiteral("one.txt"));
    // A group with the code and another, an all-missing group, selections and the clipboard.
    auto *group = new QListWidgetItem(QStringLiteral("g"));
    group->setData(GROUP_MEMBERS_ROLE, QStringList{"ä", "D"});
    w.listview_speaker_code_merged->addItem(group);
    auto *stale_group = new QListWidgetItem(QStringLiteral("gone"));
    stale_group->setData(GROUP_MEMBERS_ROLE, QStringList{"Zed"});
    w.listview_speaker_code_merged->addItem(stale_group);
    w.listview_speaker_code->findItems(QStringLiteral("Ä"), Qt::MatchExactly).front()->setSelected(true);
    // Selecting the speaker in the list has made it the scope of the analysis. The later checks on
    // the scope depend on this starting point.
    QCOMPARE(w.shared_state.active_analysis_scope.mode, QStringLiteral("selected_speakers"));
    w.shared_state.conc_selected_speakers = QStringList{"Ä", "D"};
    w.shared_state.wordlist_selected_speakers = QStringList{"ä"};
    std::vector<veldran::models::ClipboardInput> rows;
    // One row with a spelling of the renamed code, which must take the new code, and one with
    // another value in the speaker column.
    for (const QString &speaker : {QStringLiteral("ä"), QStringLiteral("x")}) {
        veldran::models::ClipboardRecord record;
        record.values = {speaker, "left", "tok", "right", "two.txt", "2"};
        rows.emplace_back(record);
    }
    w.shared_state.table_results_to_export_model->append_records(rows);
    w.transcript_shared().load_file_view(QStringLiteral("two.txt"));
    // The first load has to be over, so that the new code seen in the view later comes from the
    // rename and not from a late load.
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    w.project_part().mark_project_clean();
    const int revision = w.shared_state._corpus_revision;

    QVERIFY(w.rename_speaker_code_everywhere(QStringLiteral(" Ä "), QStringLiteral("B")));
    // Only markers outside each line's comments change; the report counted two texts.
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("one.txt")),
             QStringLiteral("[B] I told him (ask [Ä] first)\n(he says\n[B] later)\n[B] yes"));
    // The text holds only the lower-case spelling and was still renamed, as codes are matched
    // ignoring case for letters outside ASCII too.
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("two.txt")), QStringLiteral("[D] hi\n[B] again"));
    QCOMPARE(toasts_.last(), QStringLiteral("Renamed speaker “Ä” to “B” in 2 text file(s)."));
    QCOMPARE(Main::CorpusShared::merge_item_members(group), (QStringList{"B", "D"}));
    // The group whose one member is no speaker of the corpus has been dropped. The other stays
    // with its member renamed.
    QCOMPARE(w.listview_speaker_code_merged->count(), 1);
    QCOMPARE(w.shared_state.conc_selected_speakers, std::optional<QStringList>(QStringList{"B", "D"}));
    // This selection held the lower-case spelling, so stored selections are matched ignoring case
    // just as the markers are.
    QCOMPARE(w.shared_state.wordlist_selected_speakers, std::optional<QStringList>(QStringList{"B"}));
    // The refill kept the speaker selection, carried to the new code.
    QCOMPARE(w.shared_state.active_analysis_scope.mode, QStringLiteral("selected_speakers"));
    QCOMPARE(w.shared_state.active_analysis_scope.details, QStringList{"B"});
    QCOMPARE(Main::ConcordanceShared::selected_scope_names(w.listview_speaker_code), QStringList{"B"});
    QCOMPARE(w.shared_state.table_results_to_export_model->index(0, 0).data().toString(), QStringLiteral("B"));
    QCOMPARE(w.import_shared().listed_speaker_code_names(), (QStringList{"B", "D"}));
    QCOMPARE(w.transcript_shared()._transcript_undo_history[QStringLiteral("one.txt")].back().reason,
             QStringLiteral("speaker-code rename Ä → B"));
    QCOMPARE(w.transcript_shared()._transcript_undo_history[QStringLiteral("two.txt")].size(), size_t(1));
    // three.txt does not hold the code and must not get a history entry, or an undo there would
    // have nothing to give back.
    QVERIFY(w.transcript_shared()._transcript_undo_history.find(QStringLiteral("three.txt")) ==
            w.transcript_shared()._transcript_undo_history.end());
    const veldran::ordered_json metadata = w.shared_state.import_metadata.get(QStringLiteral("two.txt"))->json();
    QCOMPARE(metadata["corrected_in_veldran"], veldran::ordered_json(true));
    QCOMPARE(metadata["last_edited_at"], veldran::ordered_json("2024-05-01T13:45:12"));
    QVERIFY(w.shared_state._corpus_revision > revision);
    QVERIFY(w.shared_state.project_dirty);
    // The shown text was affected: it shows the new code.
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), QStringLiteral("[D] hi\n[B] again"));
    // Undoing one text gives back only its own old code.
    select_text(QStringLiteral("two.txt"));
    script_->expect("VeldranDecisionPrompt", "Undo Transcript Change", PromptScript::click(QStringLiteral("Yes")));
    QVERIFY(w.transcript_shared().undo_last_transcript_change());
    // The text returns to its own spelling, ä, although the rename was started with Ä: the stored
    // lines are put back, and the rename is not run in reverse.
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("two.txt")), QStringLiteral("[D] hi\n[ä] again"));
    QVERIFY(w.import_shared().corpus_text(QStringLiteral("one.txt")).startsWith(QStringLiteral("[B]")));
}

void TestTranscriptCommands::a_code_typed_with_a_placeholder_is_shown_as_typed()
{
    Main &w = *window_;
    Texts texts;
    // Seven texts make the count in the message 7, a figure found nowhere else in it. If the count
    // were put in after the code, the code would read RICKY7.
    for (int part = 1; part <= 7; ++part) {
        texts.push_back({QStringLiteral("part %1.txt").arg(part), {"[RIC] so", "[ANN] yes"}});
    }
    load_corpus(w, texts);
    // In the Transcript workspace the user opens the sidebar's speakers and double-clicks RIC.
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    QTest::mouseClick(w.shell_part().calm_sidebar_buttons.at(1), Qt::LeftButton);
    QListWidget *list = w.listview_speaker_code;
    QTRY_VERIFY(list->isVisible());
    const QList<QListWidgetItem *> found = list->findItems(QStringLiteral("RIC"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    script_->expect("VeldranTextInputPrompt", "Rename Speaker Code",
                    PromptScript::type(QStringLiteral("RICKY%1"), Qt::Key_Return));
    script_->expect("VeldranDecisionPrompt", "Confirm Speaker Code Rename", PromptScript::click(QStringLiteral("Yes")));
    list->scrollToItem(found.front());
    double_click(list->viewport(), list->visualItemRect(found.front()).center());
    QTRY_COMPARE(script_->answered(), 2);
    QCOMPARE(w.import_shared().corpus_text(QStringLiteral("part 7.txt")), QStringLiteral("[RICKY%1] so\n[ANN] yes"));
    // Read from the label on the screen and not from `toasts_`, so the check covers what the user
    // sees.
    const QLabel *toast = w.services_part().services_area().toast().toast_label;
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->text(), QStringLiteral("Renamed speaker “RIC” to “RICKY%1” in 7 text file(s)."));
}

void TestTranscriptCommands::a_code_only_in_comments_is_not_renamed()
{
    Main &w = *window_;
    w.shared_state.combined_files_lines = corpus_of({{"t.txt", {"[A] hi (said [Q])"}}});
    w.refresh_after_corpus_change(QStringLiteral("t.txt"));
    w.project_part().mark_project_clean();
    const int revision = w.shared_state._corpus_revision;
    expect_notice(QStringLiteral("Information"), QStringLiteral("The speaker code “Q” was not found in the corpus."));
    QVERIFY(!w.rename_speaker_code_everywhere(QStringLiteral("Q"), QStringLiteral("R")));
    // A rename never merges two speakers.
    expect_notice(QStringLiteral("Information"), QStringLiteral("The speaker code “a” is already in use."));
    // Q is no speaker of the corpus either, yet the notice speaks of the code in use: the clash is
    // tested before the old code is looked for.
    QVERIFY(!w.rename_speaker_code_everywhere(QStringLiteral("Q"), QStringLiteral("a")));
    // Nothing is queued for this call. The codes are equal once trimmed, so it returns false
    // without a notice.
    QVERIFY(!w.rename_speaker_code_everywhere(QStringLiteral(" A "), QStringLiteral("A")));
    QCOMPARE(w.shared_state._corpus_revision, revision);
    QVERIFY(!w.shared_state.project_dirty);
}

void TestTranscriptCommands::speaker_tooltips()
{
    Main &w = *window_;
    // The flag marks the entry for text without a speaker. Its tooltip is a fixed sentence, and
    // the code passed with it plays no part.
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral("x"), true),
             QStringLiteral("Text not associated with a speaker code"));
    w.mark_corpus_statistics_stale();
    // A hover does not wait for the figures: it answers with this sentence while the build runs in
    // the background.
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral("A")), QStringLiteral("Preparing speaker statistics…"));
    QTRY_VERIFY(w.transcript_part().transcript_area().speaker_figures_key().has_value());
    // The list's spelling need not be the transcripts'.
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral(" a ")),
             QStringLiteral("4 words spoken · 2 turns\nAppears in 1 text file"));
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral("B")),
             QStringLiteral("2 words spoken · 1 turn\nAppears in 1 text file"));
    // Figures are present by now, so a code without any is told apart from figures that are still
    // being prepared.
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral("nobody")), QStringLiteral("No attributed speech found"));

    // A failing build leaves the figures stale; the next hover schedules again.
    *window_->build_fails = true;
    const int builds = window_->builds->load();
    w.mark_corpus_statistics_stale();
    QTRY_COMPARE(window_->builds->load(), builds + 1);
    // A failed build gives up its key as well, so the build counts as over. The missing figures
    // key in the next check means that the figures are still stale.
    QTRY_VERIFY(!w.transcript_part().transcript_area().speaker_figures_build_key());
    QVERIFY(!w.transcript_part().transcript_area().speaker_figures_key());
    *window_->build_fails = false;
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral("A")), QStringLiteral("Preparing speaker statistics…"));
    // The hover has only started the timer, and the build follows when it runs out. This is how
    // the figures recover without another change of the corpus.
    QVERIFY(w.transcript_part().transcript_area().speaker_figures_timer()->isActive());
    QTRY_VERIFY(w.transcript_part().transcript_area().speaker_figures_key().has_value());
    // Singulars, and large counts grouped by threes.
    w.transcript_part().transcript_area().speaker_figures().insert_or_assign(
        QStringLiteral("one"), TranscriptArea::SpeakerTooltipFigures{QStringLiteral("one"), 1, 1, 1});
    // The entry is stored under the lower-case code and found for "One". Its three numbers are the
    // words, the turns and the texts, and at 1 each noun takes its singular.
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral("One")),
             QStringLiteral("1 word spoken · 1 turn\nAppears in 1 text file"));
    w.transcript_part().transcript_area().speaker_figures().insert_or_assign(
        QStringLiteral("big"), TranscriptArea::SpeakerTooltipFigures{QStringLiteral("big"), 12345, 1002, 3});
    QCOMPARE(w.speaker_code_tooltip(QStringLiteral("BIG")),
             QStringLiteral("12,345 words spoken · 1,002 turns\nAppears in 3 text files"));
}

void TestTranscriptCommands::speaker_statistics_under_bursts()
{
    Main &w = *window_;
    // Waits until the timer and the build started by the set-up are done, so that the first round
    // counts its own builds alone.
    QTRY_VERIFY(!w.transcript_part().transcript_area().speaker_figures_timer()->isActive() &&
                !w.transcript_part().transcript_area().speaker_figures_build_key());
    // A fixed seed repeats the same delays, failures and changes in each run, so a failing round
    // can be reproduced.
    QRandomGenerator random(45);
    for (int round = 0; round < 6; ++round) {
        *window_->build_delay_ms = static_cast<int>(random.bounded(0, 120));
        *window_->build_fails = random.bounded(4) == 0;
        const int builds = window_->builds->load();
        // A burst of changes within the timer's pause: one build once it is quiet.
        const int changes = static_cast<int>(random.bounded(1, 8));
        for (int change = 0; change < changes; ++change) {
            if (random.bounded(2) == 0) {
                w.mark_corpus_statistics_stale();
            } else {
                // The setting is a part of the key of the figures, so switching it makes them
                // stale just as a change of the corpus does.
                w.update_apostrophe_setting(!w.shared_state.keep_apostrophe_forms, QStringLiteral("word_list"));
            }
            // Pauses of 0 to 39 ms between changes. They have to stay shorter than the timer's
            // pause, or one burst would start more than one build.
            QTest::qWait(static_cast<int>(random.bounded(0, 40)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w.transcript_part().transcript_area().speaker_figures_timer()->isActive() &&
                                     !w.transcript_part().transcript_area().speaker_figures_build_key(),
                                 5000);
        // Whether the burst held one change or seven, a single build has run, and a failed one
        // counts too.
        QCOMPARE(window_->builds->load(), builds + 1);
        // Made from the window's state after the burst. Figures that carry this key belong to the
        // last change and not to one in the middle.
        const TranscriptArea::SpeakerTooltipKey current{w.shared_state._corpus_revision,
                                                        w.shared_state.keep_apostrophe_forms};
        if (window_->build_fails->load()) {
            QVERIFY(!w.transcript_part().transcript_area().speaker_figures_key());
        } else {
            QCOMPARE(w.transcript_part().transcript_area().speaker_figures_key(),
                     std::optional<TranscriptArea::SpeakerTooltipKey>(current));
        }
    }
    // A result of an outdated key is dropped and clears only its own build key.
    *window_->build_fails = false;
    w.mark_corpus_statistics_stale();
    QTRY_VERIFY(w.transcript_part().transcript_area().speaker_figures_key().has_value());
    // Kept for comparison. The build key set next belongs to a revision that does not exist yet,
    // and the result sent after it belongs to an older one, so it matches neither of the two.
    const auto accepted = w.transcript_part().transcript_area().speaker_figures_key();
    w.transcript_part().transcript_area().speaker_figures_build_key() =
        TranscriptArea::SpeakerTooltipKey{w.shared_state._corpus_revision + 5, false};
    emit w.speakerTooltipStatisticsReady(w.shared_state._corpus_revision - 1, w.shared_state.keep_apostrophe_forms,
                                         QVariant());
    QCOMPARE(w.transcript_part().transcript_area().speaker_figures_key(), accepted);
    // The pending build must still be known as pending: clearing its key because of a foreign
    // result would lose track of it.
    QVERIFY(w.transcript_part().transcript_area().speaker_figures_build_key().has_value());
    // A cancelled build never delivers: held until it is cancelled and no other is due,
    // then let go to its end.
    *window_->build_held = true;
    w.mark_corpus_statistics_stale();
    QTRY_VERIFY(w.transcript_part().transcript_area().speaker_figures_build_key().has_value());
    // A QPointer turns null when its object is deleted, which lets the test see the end of a
    // thread that it does not own.
    QPointer<QThread> cancelled = w.transcript_part().transcript_area().speaker_figures_thread().data();
    QVERIFY(!cancelled.isNull());
    QSignalSpy delivered(&w, &Main::speakerTooltipStatisticsReady);
    w.mark_corpus_statistics_stale();
    // The second mark has cancelled the held build and started the timer again. Stopping the timer
    // leaves no other build that could deliver, so anything the spy counted would come from the
    // cancelled one.
    w.transcript_part().transcript_area().speaker_figures_timer()->stop();
    *window_->build_held = false;
    // The thread is deleted after its end, so anything it sent has arrived by then.
    QTRY_VERIFY(cancelled.isNull());
    QCOMPARE(delivered.count(), 0);
}

void TestTranscriptCommands::closing_mid_build_returns_at_once()
{
    // The build is held until the window is gone: a close that waited for it would wait
    // out the hold and find the thread ended.
    const std::shared_ptr<std::atomic<bool>> held = window_->build_held;
    *held = true;
    const int builds = window_->builds->load();
    window_->mark_corpus_statistics_stale();
    QTRY_VERIFY(window_->transcript_part().transcript_area().speaker_figures_build_key().has_value());
    // The build key may be set before the thread has reached the builder. The count shows that the
    // builder has been entered and is now held.
    QTRY_COMPARE(window_->builds->load(), builds + 1);
    QPointer<QThread> thread = window_->transcript_part().transcript_area().speaker_figures_thread().data();
    QVERIFY(!thread.isNull() && thread->isRunning());
    QCOMPARE(thread->objectName(), QStringLiteral("VeldranSpeakerTooltipStatistics"));
    window_->close();
    window_.reset();
    // The thread is still at work with its window gone, so the close did not wait for it, and the
    // destruction of the window did not take it along.
    QVERIFY(!thread.isNull() && thread->isRunning());
    // Let go, the thread ends on its own, delivering nothing to the gone window; the
    // application's end waits for it, as the program's static tables go after it.
    *held = false;
    TranscriptArea::wait_for_speaker_figures_left_running();
    // The thread has ended but still exists, as its deletion comes later through the event loop.
    // That is why the next check waits.
    QVERIFY(!thread.isNull() && thread->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 5000);
    window_ = std::make_unique<CommandsMain>();
}

void TestTranscriptCommands::text_tooltips_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("source_type");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("one of each") << QStringList{"[A] word"} << "txt"
                                 << "1 line · 1 word · 1 speaker\nOriginal format: TXT";
    // The two spellings of the code count as two speakers, as they do in the speaker list, and the
    // words of both lines add up to 3.
    QTest::newRow("two spellings, two speakers") << QStringList{"[A] a b", "[a] c"} << "docx"
                                                 << "2 lines · 3 words · 2 speakers\nOriginal format: Word (.docx)";
    QTest::newRow("no speaker, not recorded") << QStringList{"just text"} << ""
                                              << "1 line · 2 words · 0 speakers\nOriginal format: Not recorded";
    // As many one-word lines as are needed for both counts to show the separator between
    // thousands.
    QStringList many;
    for (int i = 0; i < 12345; ++i) {
        many << QStringLiteral("x");
    }
    QTest::newRow("grouped") << many << "pasted"
                             << "12,345 lines · 12,345 words · 0 speakers\nOriginal format: Pasted text";
}

void TestTranscriptCommands::text_tooltips()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, source_type);
    Main &w = *window_;
    w.shared_state.combined_files_lines = corpus_of({{"t", lines}});
    // The window still knows t from nowhere, and its figures belong to the rows before; the mark
    // makes the tooltip count the new ones.
    w.mark_corpus_statistics_stale();
    if (!source_type.isEmpty()) {
        w.shared_state.import_metadata.insert_or_assign(
            QStringLiteral("t"),
            veldran::window::ImportMetadataRecord(veldran::ordered_json{{"source_type", source_type.toStdString()}}));
    }
    QTEST(w.corpus_file_tooltip(QStringLiteral("t")), "tooltip");
    // A cached answer holds until the corpus changes.
    w.shared_state.combined_files_lines = corpus_of({{"t", {"changed words here and more"}}});
    // The rows were swapped without a mark, so the old answer must come back. The five words now
    // in the table would give a different one.
    QTEST(w.corpus_file_tooltip(QStringLiteral("t")), "tooltip");
    // A name that is not in the corpus gets zeros in all three places and does not raise an error.
    QVERIFY(w.corpus_file_tooltip(QStringLiteral("missing"))
                .startsWith(QStringLiteral("0 lines · 0 words · 0 speakers\n")));
}

void TestTranscriptCommands::a_refused_rename_shows_the_stored_name_under_its_notice()
{
    Main &w = *window_;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QListWidget *list = w.listview_files_conc;
    QListWidgetItem *item = text_item(w, QStringLiteral("talk.txt"));
    QVERIFY(item != nullptr);
    // The user opens the name for editing and types one the names may not hold.
    w.set_calm_sidebar_panel(0);
    QVERIFY(list->isVisible());
    list->setCurrentItem(item);
    list->editItem(item);
    // editItem() opens a field that takes the keyboard, so the focus widget is that field. It is
    // held by a QPointer because the list deletes the field when editing ends, which may happen
    // while the notice is open.
    const QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    // The field shows the whole of what is typed, descenders and underscores too, within its row.
    QVERIFY(editor->height() >= editor->minimumSizeHint().height());
    // visualItemRect() and the geometry of the field are both in the viewport's coordinates and
    // can be compared as they are.
    const QRect row = list->visualItemRect(item);
    QVERIFY2(row.contains(editor->geometry()), "the field stays on its own row");
    editor->selectAll();
    // The colon is one of the characters a text name may not hold, so the Return below leads to a
    // refusal.
    QTest::keyClicks(editor, QStringLiteral("talk: two"));
    script_->expect("VeldranNoticePrompt", "Information",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &) {
                            // While the refusal is read, the row shows the name that was kept.
                            QVERIFY(editor.isNull() || !editor->isVisible() ||
                                    editor->text() == QStringLiteral("talk.txt"));
                            // The stored name is back before the notice opens and not only once it
                            // has been closed.
                            QCOMPARE(item->text(), QStringLiteral("talk.txt"));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(script_->answered(), 1);
    QCOMPARE(item->text(), QStringLiteral("talk.txt"));
}

void TestTranscriptCommands::a_rename_reaches_every_holder()
{
    Main &w = *window_;
    load_corpus(w, RENAME_TEXTS);
    // A search of the whole corpus, its results on screen.
    w.lineEdit->setText(QStringLiteral("hello"));
    QTest::mouseClick(qobject_cast<QAbstractButton *>(w.controls().btn_execute_search.data()), Qt::LeftButton);
    // The search runs in the background, so the test waits for a result model and for the request
    // to be over before it counts.
    QTRY_VERIFY(w.table_results_concordance->model() != nullptr &&
                !w.concordance_part().concordance_area().request_active());
    auto *results = qobject_cast<ConcordanceTableModel *>(w.table_results_concordance->model());
    QVERIFY(results != nullptr);
    // Two hits in "talk" and one in "talk 2". The order of these rows is what the source names are
    // compared with after the rename.
    QCOMPARE(results->total_row_count(), qint64(3));
    QVERIFY(w.concordance_shared().last_concordance_request);
    // The request as a re-run of a selection passes it: names and candidates.
    w.concordance_shared().last_concordance_request->file_names = QStringList{"talk", "plain", "talk"};
    w.concordance_shared().last_concordance_request->options["_candidate_file_names"] =
        veldran::ordered_json::array({"talk", "talk 2"});
    // An option that has nothing to do with names. It has to come through the rename unchanged
    // beside the candidates.
    w.concordance_shared().last_concordance_request->options["case_sensitive"] = true;
    // Copies of the options and of the request before the rename. They show at the end that the
    // rename made a new request and left the old one alone.
    const veldran::ordered_json options_before = w.concordance_shared().last_concordance_request->options;
    const Main::ConcordanceRequest request_before = *w.concordance_shared().last_concordance_request;
    w.shared_state.conc_selected_files.reset();
    // The name stands second and a different one first, so both the replacement and the order of
    // the selection are checked.
    w.shared_state.active_selection[0] = QStringList{"plain", "talk"};
    w.shared_state.active_selection[1].reset();
    // Holds the old name by itself and inside a longer word, so that the test pins down how
    // summaries are rewritten.
    w.set_word_list_scope_summary(QStringLiteral("talk, talkative"));
    w.label_itm_sel_conc->setText(QStringLiteral("Text File(s) Searched: talk, talk 2"));
    const int revision = w.shared_state._corpus_revision;

    // Setting the text of the item is all it takes: the window reacts to the changed item as it
    // does after an edit in the list.
    text_item(w, QStringLiteral("talk"))->setText(QStringLiteral("chat"));

    // One rename raises the revision by exactly one, although it reaches the rows, the results,
    // the request and the selections.
    QCOMPARE(w.shared_state._corpus_revision, revision + 1);
    QVERIFY(w.shared_state.project_dirty);
    // Every result row of the text shows its new name, the others keep theirs.
    QStringList sources;
    for (qint64 row = 0; row < results->total_row_count(); ++row) {
        // Column 4 holds the name of the text. The items of the model are read, and the check
        // after the loop also reads the first row as the table shows it.
        sources << results->result_item(row, 4)->text();
    }
    QCOMPARE(sources, (QStringList{"chat", "chat", "talk 2"}));
    QCOMPARE(w.table_results_concordance->model()->index(0, 4).data().toString(), QStringLiteral("chat"));
    // A new request: the renamed corpus, names and candidates; the rest as it was.
    const Main::ConcordanceRequest &request = *w.concordance_shared().last_concordance_request;
    // Compares pointers, so the request must share the very table the window now uses and not an
    // equal copy of it.
    QCOMPARE(request.corpus, w.shared_state.combined_files_lines);
    QCOMPARE(request.query_pattern, request_before.query_pattern);
    // Both mentions of the text are renamed in place, and the repeated name is not merged.
    QCOMPARE(request.file_names, std::optional<QStringList>(QStringList{"chat", "plain", "chat"}));
    QCOMPARE(request.speaker_codes, request_before.speaker_codes);
    QCOMPARE(request.include_comments, request_before.include_comments);
    QCOMPARE(json_names(request.options["_candidate_file_names"]), QStringLiteral("chat|talk 2"));
    QCOMPARE(request.options["case_sensitive"], veldran::ordered_json(true));
    QCOMPARE(request_before.options, options_before);
    // Selections: an absent one stays absent.
    QVERIFY(!w.shared_state.conc_selected_files);
    QCOMPARE(w.shared_state.active_selection[0], std::optional<QStringList>(QStringList{"plain", "chat"}));
    QVERIFY(!w.shared_state.active_selection[1]);
    // Summaries replace every occurrence, inside longer words too; no hover text appears.
    QCOMPARE(w.transcript_shared()._word_list_scope_summary_text, QStringLiteral("chat, chatative"));
    QVERIFY(w.word_list_shared()._word_list_scope_summary_tooltip.isEmpty());
    QCOMPARE(w.label_itm_sel_conc->text(), QStringLiteral("Text File(s) Searched: chat, chat 2"));

    // A summary that does not hold the old name is left alone; one with a hover text has
    // both replaced.
    w.set_word_list_scope_summary(QStringLiteral("2 texts"), QStringLiteral("plain\ntalk 2"));
    text_item(w, QStringLiteral("plain"))->setText(QStringLiteral("prose"));
    QCOMPARE(w.transcript_shared()._word_list_scope_summary_text, QStringLiteral("2 texts"));
    // The hover text does hold "plain" and is still left alone: the visible summary, "2 texts",
    // decides for both.
    QCOMPARE(w.word_list_shared()._word_list_scope_summary_tooltip, QStringLiteral("plain\ntalk 2"));
    text_item(w, QStringLiteral("talk 2"))->setText(QStringLiteral("talk two"));
    w.set_word_list_scope_summary(QStringLiteral("talk two"), QStringLiteral("talk two\nprose"));
    text_item(w, QStringLiteral("prose"))->setText(QStringLiteral("verse"));
    // The same again with a name in the visible summary: the renamed text is named only in the
    // hover text, so neither is touched.
    QCOMPARE(w.transcript_shared()._word_list_scope_summary_text, QStringLiteral("talk two"));
    QCOMPARE(w.word_list_shared()._word_list_scope_summary_tooltip, QStringLiteral("talk two\nprose"));
    text_item(w, QStringLiteral("talk two"))->setText(QStringLiteral("dialogue"));
    QCOMPARE(w.transcript_shared()._word_list_scope_summary_text, QStringLiteral("dialogue"));
    // Now the summary holds the old name, and the hover text follows with it. Its other name,
    // "prose", is out of date since the rename before and stays so.
    QCOMPARE(w.word_list_shared()._word_list_scope_summary_tooltip, QStringLiteral("dialogue\nprose"));
    // A request without candidates keeps it that way.
    QVERIFY(w.concordance_shared().last_concordance_request->options.contains("_candidate_file_names"));
    w.concordance_shared().last_concordance_request->options.erase("_candidate_file_names");
    w.concordance_shared().last_concordance_request->options["x"] = nullptr;
    text_item(w, QStringLiteral("chat"))->setText(QStringLiteral("conversation"));
    QVERIFY(!w.concordance_shared().last_concordance_request->options.contains("_candidate_file_names"));
    // The names have followed the whole chain: talk, chat, conversation, and plain, prose, verse.
    // Each rename has to build on the request the one before it left.
    QCOMPARE(w.concordance_shared().last_concordance_request->file_names,
             std::optional<QStringList>(QStringList{"conversation", "verse", "conversation"}));
}

void TestTranscriptCommands::completed_scopes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("summary_after");
    QTest::addColumn<QStringList>("details_after");
    // The stored summary does not contain the old name, and yet it becomes "chat": for a single
    // selected text the summary is set to the name and not searched for it.
    QTest::newRow("one selected text: its name") << "selected_files" << QStringList{"talk"} << "files"
                                                 << "chat" << QStringList{"chat"};
    QTest::newRow("two selected texts: summary kept") << "selected_files" << QStringList{"talk", "plain"} << "files"
                                                      << "stored summary" << QStringList{"chat", "plain"};
    QTest::newRow("a text group: summary kept") << "merged_files" << QStringList{"talk"} << "files"
                                                << "stored summary" << QStringList{"chat"};
    // A speaker may have the same name as a text. The kind says that these details are speakers,
    // so a text rename must pass them by.
    QTest::newRow("speakers: not touched") << "selected_speakers" << QStringList{"talk"} << "speakers"
                                           << "stored summary" << QStringList{"talk"};
}

void TestTranscriptCommands::completed_scopes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, details);
    QFETCH(QString, kind);
    Main &w = *window_;
    load_corpus(w, RENAME_TEXTS);
    // The mode, the kind and the tab number are given only to be found unchanged after the rename.
    w.set_completed_search_scope(QStringLiteral("stored summary"), details, kind, mode, QVariant(2));
    text_item(w, QStringLiteral("talk"))->setText(QStringLiteral("chat"));
    QVERIFY(w.concordance_shared().last_completed_scope);
    QTEST(w.concordance_shared().last_completed_scope->summary, "summary_after");
    QTEST(w.concordance_shared().last_completed_scope->details, "details_after");
    QCOMPARE(w.concordance_shared().last_completed_scope->mode, mode);
    QCOMPARE(w.concordance_shared().last_completed_scope->detail_kind, kind);
    QCOMPARE(w.concordance_shared().last_completed_scope->merge_tab, QVariant(2));
}

void TestTranscriptCommands::the_saved_word_index_follows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("carried");
    // The index on disk was written under the old name. When the typed text is exactly the new
    // name, the saved index is found again and taken over.
    QTest::newRow("the new name typed") << "chat" << true;
    // The typed text is not the name it becomes: the saved index is not found, the rename
    // goes on all the same.
    QTest::newRow("an extension typed") << "chat.txt" << false;
}

void TestTranscriptCommands::the_saved_word_index_follows()
{
    QFETCH(QString, typed);
    QFETCH(bool, carried);
    Main &w = *window_;
    load_corpus(w, RENAME_TEXTS);
    // The index is written to the cache on disk and then dropped from the window's memory, so one
    // found there after the rename has been read back and carried over. The helper gives null when
    // nothing was written, and the test stops here.
    QVERIFY(veldran::test::index_on_disk_only(w, config_home_.filePath(QStringLiteral("study.veldran"))));

    text_item(w, QStringLiteral("talk"))->setText(typed);

    QVERIFY(text_item(w, QStringLiteral("chat")) != nullptr);
    QCOMPARE(w.shared_state.combined_files_lines->file_names().contains(QStringLiteral("chat")), true);
    std::vector<veldran::analysis_index::CorpusWordIndexPtr> cached;
    for (const auto &[cached_key, index] : w.word_index_caches().indexes()) {
        // The revision is the first part of the key. An index left under the earlier revision
        // would no longer be found for the renamed corpus.
        QCOMPARE(static_cast<int>(cached_key.front().value), w.shared_state._corpus_revision);
        cached.push_back(index);
    }
    // Exactly one index when it was carried and none otherwise. The second case also shows that
    // the rename does not build a new one in its place.
    QCOMPARE(cached.size(), size_t(carried ? 1 : 0));
    if (carried) {
        // Built from the renamed rows with the same arguments as the saved one, this index gives
        // the total that the carried one has to agree with.
        const auto fresh = veldran::analysis_index::CorpusWordIndex::build(*w.shared_state.combined_files_lines,
                                                                           w.word_list_baseline_cache_key(),
                                                                           veldran::analysis_index::Retention(), 1);
        QCOMPARE(cached.front()->corpus_total(), fresh->corpus_total());
        const std::vector<QString> &order = cached.front()->file_order();
        // The order of files must hold the new name and no longer the old one: equal totals alone
        // would not show whether the names had been carried over.
        QVERIFY(std::find(order.begin(), order.end(), QStringLiteral("chat")) != order.end());
        QVERIFY(std::find(order.begin(), order.end(), QStringLiteral("talk")) == order.end());
    }
}

void TestTranscriptCommands::random_renames_against_a_reference_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {4517u, 45u, 2026u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestTranscriptCommands::random_renames_against_a_reference()
{
    QFETCH(quint32, seed);
    Main &w = *window_;
    QRandomGenerator random(seed);
    Reference reference;
    // t0 has a comment within a line and one that runs over a line end, t1 has D in a comment
    // only, t2 has a marker inside a comment over two lines, and t3 has no marker. The names and
    // codes are ASCII, as the plain scans expect.
    reference.texts = {
        {"t0", {"[A] hello (aside [B]) there", "[B] and so (he says", "[A] later) on", "[C] end"}},
        {"t1", {"[B] one", "no marker", "(only [D] in a comment)"}},
        {"t2", {"[C] (opens", "[C] still inside)", "[A] out"}},
        {"t3", {"plain words"}},
    };
    load_corpus(w, reference.texts);
    // t1 stands in the group twice, so a rename that changed only the first mention, or merged the
    // two, would differ from the reference.
    reference.text_group = QStringList{"t1", "t0", "t1"};
    reference.speaker_group = QStringList{"A", "C"};
    reference.selected_files = QStringList{"t2", "t0"};
    w.add_merge_item(w.listview_files_conc_merged, reference.text_group, QStringLiteral("texts"));
    w.add_merge_item(w.listview_speaker_code_merged, reference.speaker_group, QStringLiteral("speakers"));
    w.shared_state.conc_selected_files = reference.selected_files;
    // Numbers the new names and codes, so that a fresh one cannot clash with any other. It rises
    // by two in a step, because both numbered choices are made whichever is picked.
    int fresh = 0;

    for (int step = 0; step < 60; ++step) {
        const int revision = w.shared_state._corpus_revision;
        // Cleared in each step, so that project_dirty at the end of the step speaks of this rename
        // alone.
        w.project_part().mark_project_clean();
        QString notice;
        bool renamed = false;
        QString what;
        if (random.bounded(2) == 0) {
            const int row = static_cast<int>(random.bounded(static_cast<quint32>(reference.texts.size())));
            const QString own = reference.texts[static_cast<size_t>(row)].first;
            const QString other = reference.texts[random.bounded(static_cast<quint32>(reference.texts.size()))].first;
            // Covers a new name, one with blanks and an extension, a name that is taken, the
            // text's own name with an extension and in upper case, an empty one and a forbidden
            // character. The drawn `other` may be the text itself, and then its upper-case form is
            // allowed.
            const QStringList choices{QStringLiteral("n%1").arg(++fresh),
                                      QStringLiteral("  N%1 .TXT ").arg(++fresh),
                                      other.toUpper(),
                                      own + QStringLiteral(".txt"),
                                      own.toUpper(),
                                      QString(),
                                      QStringLiteral("a:b")};
            const QString typed = choices.at(static_cast<int>(random.bounded(static_cast<quint32>(choices.size()))));
            what = QStringLiteral("text %1 -> '%2'").arg(own, typed);
            // The reference goes first because its answer tells whether a notice will open, and
            // the script has to know that before the window acts.
            notice = reference.rename_text(row, typed, renamed);
            if (!notice.isEmpty()) {
                script_->expect("VeldranNoticePrompt", "Information", PromptScript::click(QStringLiteral("OK")));
            }
            w.listview_files_conc->item(row)->setText(typed);
        } else {
            // Not empty at any step: the texts begin with A, B and C outside comments, and a
            // rename changes the codes without taking a marker away.
            const std::set<QString> codes = reference.speakers();
            const QStringList listed(codes.begin(), codes.end());
            const QString old_code =
                random.bounded(6) == 0
                    ? QStringLiteral("D")  // only ever inside comments
                    : listed.at(static_cast<int>(random.bounded(static_cast<quint32>(listed.size()))));
            const QString another = listed.at(static_cast<int>(random.bounded(static_cast<quint32>(listed.size()))));
            // Two new codes, one of them in blanks, then another speaker's code in lower case, the
            // old code in lower case and as it is, one with brackets and an empty one. Together
            // they reach the clash, the change of case, the silent no-change and the refusals.
            const QStringList choices{QStringLiteral("S%1").arg(++fresh),
                                      QStringLiteral(" s%1 ").arg(++fresh),
                                      another.toLower(),
                                      old_code.toLower(),
                                      old_code,
                                      QStringLiteral("[Z]"),
                                      QString()};
            const QString new_code = choices.at(static_cast<int>(random.bounded(static_cast<quint32>(choices.size()))));
            // The old code is sometimes given in lower case, as the rename has to find its speaker
            // in any spelling.
            const QString given = random.bounded(2) == 0 ? old_code : old_code.toLower();
            what = QStringLiteral("speaker %1 -> '%2'").arg(given, new_code);
            notice = reference.rename_speaker(given, new_code, renamed);
            if (!notice.isEmpty()) {
                script_->expect("VeldranNoticePrompt", "Information", PromptScript::click(QStringLiteral("OK")));
            }
            // A silent refusal and one with a notice both return false, so the reference keeps
            // `renamed` apart from the message.
            QCOMPARE(w.rename_speaker_code_everywhere(given, new_code), renamed);
        }
        const QByteArray context = QStringLiteral("seed %1, step %2: %3").arg(seed).arg(step).arg(what).toUtf8();

        // Checked in each step and not only in cleanup(), so that the first step that went wrong
        // is named along with its seed and action.
        QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n') + context));
        QCOMPARE(w.shared_state._corpus_revision, revision + (renamed ? 1 : 0));
        // A refused text edit still changed the list's item for a moment, which the project's
        // tracking sees; only a carried-out rename must show.
        QVERIFY2(!renamed || w.shared_state.project_dirty, context.constData());
        QStringList names;
        for (int row = 0; row < w.listview_files_conc->count(); ++row) {
            QListWidgetItem *item = w.listview_files_conc->item(row);
            // The item keeps the name a second time as data. The two must agree after a refusal as
            // well, when the typed text has to be taken back.
            QCOMPARE(item->data(Qt::UserRole).toString(), item->text());
            names << item->text();
        }
        QStringList expected_names;
        for (const auto &[name, lines] : reference.texts) {
            expected_names << name;
            // The text is looked up under its new name, so this also fails if the rows were left
            // under the old one.
            QVERIFY2(w.import_shared().corpus_text(name) == lines.join(QLatin1Char('\n')), context.constData());
            QVERIFY2(w.shared_state.import_metadata.contains(name), context.constData());
            const auto history = w.transcript_shared()._transcript_undo_history.find(name);
            const int entries = history == w.transcript_shared()._transcript_undo_history.end()
                                    ? 0
                                    : static_cast<int>(history->second.size());
            // A missing history counts as 0 on both sides. The entries have to follow a text
            // through its renames, and a refused rename must not add any.
            const auto expected = reference.undo_entries.find(name);
            QCOMPARE(entries, expected == reference.undo_entries.end() ? 0 : expected->second);
        }
        QVERIFY2(names == expected_names, context.constData());
        // The names were matched one by one against the list; the size shows that the table holds
        // no further text, such as one under a former name.
        QCOMPARE(w.shared_state.combined_files_lines->file_names().size(), expected_names.size());
        const std::set<QString> expected_codes = reference.speakers();
        const QStringList listed = w.import_shared().listed_speaker_code_names();
        // Compared as sets, because the reference does not say in which order the window lists its
        // speakers.
        QVERIFY2(std::set<QString>(listed.begin(), listed.end()) == expected_codes, context.constData());
        QCOMPARE(Main::CorpusShared::merge_item_members(w.listview_files_conc_merged->item(0)), reference.text_group);
        QCOMPARE(Main::CorpusShared::merge_item_members(w.listview_speaker_code_merged->item(0)),
                 reference.speaker_group);
        // The selection stays present and in order through all steps. Only text renames change it,
        // as speaker codes and text names are kept apart.
        QCOMPARE(w.shared_state.conc_selected_files, std::optional<QStringList>(reference.selected_files));
    }
}

QTEST_MAIN(TestTranscriptCommands)
#include "test_transcript_commands.moc"
