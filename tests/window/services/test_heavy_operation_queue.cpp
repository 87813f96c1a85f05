// The heavy-operation queue: one slot, a first-in first-out queue with one entry per key,
// the toasts that explain it, and starts that always wait for the next turn of the event
// loop. Scripts of requests, finishes, cancels and closes run against a window whose
// toasts and notices are recorded.

#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "menu_answer.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_decision_prompt.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <random>
#include <stdexcept>

namespace {

// Runs the zero-delay starts the queue has asked for, and those they ask for in turn.
void drain_posted_starts()
{
    // Only MetaCall events are delivered, the kind a queued call arrives as, so paints, deferred
    // deletes and real timers stay pending. The fixed number of passes lets a start posted by
    // another start run too, yet keeps a queue that reposts without end from hanging the test.
    for (int pass = 0; pass < 50; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

}  // namespace

// Qt Test calls the private slots in the order they are declared and feeds each row of a "_data"
// slot to the slot of the same name. Each test builds its own Main, and the random test one per
// seed, so no queue state passes from one case to the next; only the temporary configuration
// folder is shared.
class TestHeavyOperationQueue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void scripts_data();
    void scripts();
    void queries_answer_for_the_slot_and_the_queue();
    void clearing_the_workspace_keeps_the_active_entry();
    void workspace_buttons_follow_the_queue_data();
    void workspace_buttons_follow_the_queue();
    void random_sequences_match_a_plain_model();

private:
    // Records toasts, notices and starter runs of the window in one log.
    void record(Main &window, QStringList &log);

    // Deleted with the test object, so the folder outlives the windows, which are locals of the
    // test functions.
    QTemporaryDir config_home_;
};

// Runs once before the other slots, so the environment variable and the resources are in place
// before the first Main is constructed.
void TestHeavyOperationQueue::initTestCase()
{
    // An invalid temporary folder would leave nothing to redirect the configuration to, so the
    // whole run stops here.
    QVERIFY(config_home_.isValid());
    // On platforms that follow the XDG convention this moves the configuration folder away from
    // the user's own, so a run neither reads nor changes real settings. encodeName gives the bytes
    // the file system expects for the path.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// Toasts, notices and the starters' own lines go to the same list by reference, so their order in
// the log is the order in which they happened, and a script can check a toast against the return
// value that follows it.
void TestHeavyOperationQueue::record(Main &window, QStringList &log)
{
    // The message is filled in last, so a percent sign and digit inside it is not taken for a
    // placeholder.
    window.services_part()._toast_observer = [&log](const QString &message, int duration) {
        log << QStringLiteral("toast %1 %2").arg(duration).arg(message);
    };
    // Notices are the real prompt, answered as a user would.
    window.services_part().set_prompt_answerer([&log](VeldranPopupWindow &popup) {
        // A popup of some other type is logged by its window title, so an unexpected one shows up
        // as a wrong log line instead of a null dereference.
        auto *notice = qobject_cast<VeldranDecisionPrompt *>(&popup);
        const QString message = notice ? shown_statement(notice->reason_label) : popup.windowTitle();
        // Line breaks become slashes to keep a notice on one log line: a blank line between the
        // sentence and the error text reads as "//", as in "Sequence generation.//disk full".
        log << QStringLiteral("notice %1").arg(QString(message).replace(QLatin1Char('\n'), QLatin1Char('/')));
        PromptScript::click(QStringLiteral("OK"))(popup);
    });
}

void TestHeavyOperationQueue::scripts_data()
{
    // Steps, separated by ";": "request|key|label[|replace]", "cancel|key[|label]",
    // "finish|key", "drain" (the zero-delay starts run), "close". A request's starter logs
    // "run <key> <number of the request>" and then does what the behaviour column gives
    // for its key: "decline", "throw", else it keeps running.
    QTest::addColumn<QString>("steps");
    // Comma-separated "key=mode" pairs such as "sequences=decline"; a key that is not listed gets
    // a starter that returns true.
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QStringList>("expected_log");
    QTest::addColumn<QString>("expected_state");  // "active key | waiting key/request, ..."

    // No "run" line is expected: when the slot is free the request only returns true, and the
    // starter passed with it is not called. The caller does the work itself on true; starters are
    // for entries that had to wait.
    QTest::newRow("a free slot is claimed at once, without a toast")
        << "request|concordance|Dududividur search"
        << "" << QStringList{"request concordance -> true"} << "concordance |";

    // Request 4 takes over the entry made by request 2 but not a new place, so it still stands
    // before request 3: "concordance/4, sequences/3".
    QTest::newRow("a second search replaces the waiting one in its place")
        << "request|statistics|Corpus Statistics;request|concordance|Dududividur search|replace;"
           "request|sequences|Sequence generation;request|concordance|Dududividur search|replace"
        << ""
        << QStringList{"request statistics -> true",
                       "toast 5000 Dududividur search queued. It will start after Corpus Statistics finishes.",
                       "request concordance -> false",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false",
                       "toast 5000 Queued Dududividur search updated.",
                       "request concordance -> false"}
        << "statistics | concordance/4, sequences/3";

    // Request 3 comes without replace and is dropped, leaving the starter of request 2; request 4
    // comes with replace and swaps in its own, hence "word_list/4". All three return false, since
    // false means only that the caller must not start now.
    QTest::newRow("a generation waiting keeps its starter; a comparison replaces it")
        << "request|import|File import;request|word_list|Word List generation;"
           "request|word_list|Word List generation;request|word_list|Word List comparison|replace"
        << "" << QStringList{"request import -> true",
                             "toast 5000 Word List generation queued. It will start after File import finishes.",
                             "request word_list -> false",
                             "toast 4000 Word List generation is already queued.",
                             "request word_list -> false",
                             "toast 5000 Queued Word List comparison updated.",
                             "request word_list -> false"}
        << "import | word_list/4";

    // Keys alone decide what is a duplicate. The toast names the label of the refused request,
    // "Text import", while the entry that stays is request 2, the file import.
    QTest::newRow("both imports share one key: a text import is a duplicate")
        << "request|statistics|Corpus Statistics;request|import|File import;request|import|Text import"
        << ""
        << QStringList{"request statistics -> true",
                       "toast 5000 File import queued. It will start after Corpus Statistics finishes.",
                       "request import -> false", "toast 4000 Text import is already queued.",
                       "request import -> false"}
        << "statistics | import/2";

    QTest::newRow("an empty active label reads as the current task")
        << "request|csv_export|;request|sequences|Sequence generation"
        << ""
        << QStringList{"request csv_export -> true",
                       "toast 5000 Sequence generation queued. It will start after current task finishes.",
                       "request sequences -> false"}
        << "csv_export | sequences/2";

    // The first cancel finds nothing waiting, so it returns false and shows no toast. The last one
    // passes no label, and the toast then falls back to the bare key "sequences", not to the label
    // the entry was queued with.
    QTest::newRow("cancelling: a key that does not wait, a label, the key itself")
        << "request|statistics|Corpus Statistics;cancel|sequences|Sequence generation;"
           "request|sequences|Sequence generation;request|word_list|Word List generation;"
           "cancel|word_list|Word List generation;cancel|sequences"
        << ""
        << QStringList{"request statistics -> true",
                       "cancel sequences -> false",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false",
                       "toast 5000 Word List generation queued. It will start after Corpus Statistics finishes.",
                       "request word_list -> false",
                       "toast 4000 Word List generation removed from the queue.",
                       "cancel word_list -> true",
                       "toast 4000 sequences removed from the queue.",
                       "cancel sequences -> true"}
        << "statistics |";

    // "finish statistics -> true" is logged before "Starting Sequence generation.", which shows
    // that the finish returned before the starter ran. word_list goes on waiting because the
    // sequences starter returned true and holds the slot.
    QTest::newRow("a finish starts the next entry only on the next turn")
        << "request|statistics|Corpus Statistics;request|sequences|Sequence generation;"
           "request|word_list|Word List generation;finish|statistics;drain"
        << ""
        << QStringList{"request statistics -> true",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false",
                       "toast 5000 Word List generation queued. It will start after Corpus Statistics finishes.",
                       "request word_list -> false",
                       "finish statistics -> true",
                       "toast 3500 Starting Sequence generation.",
                       "run sequences 2"}
        << "sequences | word_list/3";

    // A finish must name the key in the slot. The second finish of statistics meets an empty slot
    // and returns false as well.
    QTest::newRow("a finish of a key that is not active changes nothing")
        << "request|statistics|Corpus Statistics;finish|sequences;finish|statistics;finish|statistics"
        << ""
        << QStringList{"request statistics -> true", "finish sequences -> false", "finish statistics -> true",
                       "finish statistics -> false"}
        << " |";

    // The finish frees the slot at once but only posts the start, so the import claims the slot in
    // between. The first drain then finds it taken and logs nothing, sequences stays queued, and
    // finishing the import posts another start that does run it.
    QTest::newRow("a request between a finish and the start overtakes the queue")
        << "request|statistics|Corpus Statistics;request|sequences|Sequence generation;finish|statistics;"
           "request|import|File import;drain;finish|import;drain"
        << ""
        << QStringList{"request statistics -> true",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false",
                       "finish statistics -> true",
                       "request import -> true",
                       "finish import -> true",
                       "toast 3500 Starting Sequence generation.",
                       "run sequences 2"}
        << "sequences |";

    // Returning false from a starter means there was nothing to do: no notice appears, and the
    // following entry starts within the same drain.
    QTest::newRow("a starter that declines frees the slot silently for the next")
        << "request|statistics|Corpus Statistics;request|sequences|Sequence generation;"
           "request|word_list|Word List generation;finish|statistics;drain"
        << "sequences=decline"
        << QStringList{"request statistics -> true",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false",
                       "toast 5000 Word List generation queued. It will start after Corpus Statistics finishes.",
                       "request word_list -> false",
                       "finish statistics -> true",
                       "toast 3500 Starting Sequence generation.",
                       "run sequences 2",
                       "toast 3500 Starting Word List generation.",
                       "run word_list 3"}
        << "word_list |";

    // The exception does not leave the queue. Its text is shown in a notice, which is answered
    // before word_list starts, so one failing task does not block those behind it.
    QTest::newRow("a starter that fails frees the slot, names the error and goes on")
        << "request|statistics|Corpus Statistics;request|sequences|Sequence generation;"
           "request|word_list|Word List generation;finish|statistics;drain"
        << "sequences=throw"
        << QStringList{"request statistics -> true",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false",
                       "toast 5000 Word List generation queued. It will start after Corpus Statistics finishes.",
                       "request word_list -> false",
                       "finish statistics -> true",
                       "toast 3500 Starting Sequence generation.",
                       "run sequences 2",
                       "notice VELDRAN could not start Sequence generation.//disk full",
                       "toast 3500 Starting Word List generation.",
                       "run word_list 3"}
        << "word_list |";

    // Closing empties the queue but leaves the running task in the slot, so its finish still
    // returns true. The word list request returns false without a toast, unlike a request that is
    // queued.
    QTest::newRow("closing: requests refused silently, a finish starts nothing")
        << "request|statistics|Corpus Statistics;request|sequences|Sequence generation;close;"
           "request|word_list|Word List generation;finish|statistics;drain"
        << ""
        << QStringList{"request statistics -> true",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false", "request word_list -> false", "finish statistics -> true"}
        << " |";

    // The start is already posted when the close comes, so it has to check the closing state when
    // it runs, not only when it is posted.
    QTest::newRow("closing after a finish: the scheduled start does nothing")
        << "request|statistics|Corpus Statistics;request|sequences|Sequence generation;finish|statistics;close;"
           "drain"
        << ""
        << QStringList{"request statistics -> true",
                       "toast 5000 Sequence generation queued. It will start after Corpus Statistics finishes.",
                       "request sequences -> false", "finish statistics -> true"}
        << " |";
}

// Plays one script against a new window, first compares the log and then the state left behind.
// Each call's result is logged after the call returns, so toasts raised inside the call stand
// before its "->" line.
void TestHeavyOperationQueue::scripts()
{
    QFETCH(QString, steps);
    QFETCH(QString, behaviour);
    QFETCH(QStringList, expected_log);
    QFETCH(QString, expected_state);

    std::map<QString, QString> behaviours;
    // Skipping empty parts makes an empty column give no behaviours instead of one entry with an
    // empty key.
    for (const QString &item : behaviour.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        behaviours[item.section(QLatin1Char('='), 0, 0)] = item.section(QLatin1Char('='), 1);
    }

    Main window;
    QStringList log;
    record(window, log);
    int request_number = 0;
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        // Empty fields are kept here, so "request|csv_export|" still has an f[2], the empty label
        // that row is about.
        const QStringList f = step.split(QLatin1Char('|'));
        if (f[0] == "request") {
            // Counts every request in the script, refused ones too, so the number in "run
            // sequences 2" is the position of the request that supplied the starter.
            const int number = ++request_number;
            const QString key = f[1];
            const QString mode = behaviours.count(key) ? behaviours.at(key) : QString();
            // The starter copies key, number and mode because it may run in a later step, when
            // these locals are gone; only the log is held by reference. It logs before it throws
            // or declines, so a run is visible whatever its outcome.
            const bool result = window.request_heavy_operation(
                key, f[2],
                [&log, key, number, mode]() -> bool {
                    log << QStringLiteral("run %1 %2").arg(key).arg(number);
                    if (mode == "throw") {
                        throw std::runtime_error("disk full");
                    }
                    return mode != "decline";
                },
                f.value(3) == "replace");
            log << QStringLiteral("request %1 -> %2").arg(key, result ? "true" : "false");
        } else if (f[0] == "cancel") {
            const bool result =
                window.cancel_queued_heavy_operation(f[1], f.size() > 2 ? std::optional<QString>(f[2]) : std::nullopt);
            log << QStringLiteral("cancel %1 -> %2").arg(f[1], result ? "true" : "false");
        } else if (f[0] == "finish") {
            const bool result = window.services_shared().finish_heavy_operation(f[1]);
            log << QStringLiteral("finish %1 -> %2").arg(f[1], result ? "true" : "false");
        } else if (f[0] == "drain") {
            drain_posted_starts();
        } else if (f[0] == "close") {
            window.services_part().shut_down_heavy_operation_queue();
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    // This has to come before the state check below, which calls starters that write to the same
    // log.
    QCOMPARE(log, expected_log);

    // Each waiting entry's starter is run once more here to learn which request it came
    // with; what it logs is taken out again.
    QStringList waiting;
    for (auto &entry : window.services_part().services_area().heavy_operation_queue()) {
        const int before = log.size();
        // A starter set to throw has already logged its line by then, so the exception can be
        // dropped here.
        try {
            entry.starter();
        } catch (const std::exception &) {
        }
        // The starter's line is the one at index "before"; in "run concordance 4" the third word
        // is the request number, giving "concordance/4".
        waiting << QStringLiteral("%1/%2").arg(entry.key, log.value(before).section(QLatin1Char(' '), 2));
        log = log.mid(0, before);
    }
    // An empty key stands for a free slot. Both sides are trimmed below, so with nothing active
    // and nothing waiting " | " and the expected " |" both become "|".
    const QString active = window.services_part().services_area().active_heavy_operation()
                               ? window.services_part().services_area().active_heavy_operation()->key
                               : QString();
    QCOMPARE(QStringLiteral("%1 | %2").arg(active, waiting.join(", ")).trimmed(), expected_state.trimmed());
}

// Follows one task from claim to finish and checks what the queries answer on the way: the active
// key, the waiting key, the label, the stage and the last diagnostic action.
void TestHeavyOperationQueue::queries_answer_for_the_slot_and_the_queue()
{
    Main window;
    QStringList log;
    record(window, log);
    QCOMPARE(window.services_part().services_area().heavy_operation_active_label(), QString(""));
    QVERIFY(!window.services_shared().heavy_operation_is_active("statistics"));

    // This request claims the free slot, so its starter is not called and may be null.
    QVERIFY(window.request_heavy_operation("statistics", "Corpus Statistics", nullptr));
    QVERIFY(!window.request_heavy_operation("sequences", "Sequence generation", [] { return true; }));
    QVERIFY(window.services_shared().heavy_operation_is_active("statistics"));
    QVERIFY(!window.services_shared().heavy_operation_is_active("sequences"));
    QVERIFY(window.services_shared().heavy_operation_is_queued("sequences"));
    QVERIFY(!window.services_shared().heavy_operation_is_queued("statistics"));
    QCOMPARE(window.services_part().services_area().heavy_operation_active_label(), QString("Corpus Statistics"));
    QCOMPARE(window.services_part().services_area().active_heavy_operation()->stage, QString("starting"));
    // The slot's start is a reading of the monotonic clock, so it is never after now.
    QVERIFY(window.services_part().services_area().active_heavy_operation()->started_at <=
            Main::DiagnosticsShared::monotonic_seconds());
    // Still "statistics": the sequences request above only joined the queue, and the last action
    // follows the task that gets the slot, not the one asked for last.
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QString("statistics"));

    QVERIFY(window.services_shared().finish_heavy_operation("statistics"));
    drain_posted_starts();
    QVERIFY(window.services_shared().heavy_operation_is_active("sequences"));
    // A start from the queue updates the last action just as a direct claim does.
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QString("sequences"));
    // The import waits behind sequences. No drain follows the finish below, so its start stays
    // posted and its null starter is not called.
    QVERIFY(window.request_heavy_operation("import", "File import", nullptr) == false);
    QVERIFY(window.services_shared().finish_heavy_operation("sequences"));
    // Finishing does not clear the last action, so it still names the latest task when the slot is
    // free.
    QCOMPARE(window.services_part().services_area().last_diagnostic_action(), QString("sequences"));
}

// Shutting down drops the waiting entries but not the active one. The running task keeps the slot
// until it reports its own finish, and after that the slot stays free, as nothing is left to
// start.
void TestHeavyOperationQueue::clearing_the_workspace_keeps_the_active_entry()
{
    Main window;
    QStringList log;
    record(window, log);
    QVERIFY(window.request_heavy_operation("statistics", "Corpus Statistics", nullptr));
    QVERIFY(!window.request_heavy_operation("sequences", "Sequence generation", [] { return true; }));
    window.services_part().shut_down_heavy_operation_queue();
    QVERIFY(window.services_part().services_area().heavy_operations_shutting_down());
    QVERIFY(window.services_part().services_area().heavy_operation_queue().empty());
    QVERIFY(window.services_shared().heavy_operation_is_active("statistics"));
    QVERIFY(window.services_shared().finish_heavy_operation("statistics"));
    QVERIFY(!window.services_part().services_area().active_heavy_operation());
}

void TestHeavyOperationQueue::workspace_buttons_follow_the_queue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("idle_text");
    QTest::newRow("word list") << "word_list"
                               << "Generate Word List";
    QTest::newRow("sequences") << "sequences"
                               << "Generate Sequences";
    QTest::newRow("statistics") << "statistics"
                                << "Generate Statistics";
}

// A workspace's button reads "Cancel queued" exactly while its work waits, whoever
// queued or withdrew it: the queue refreshes every workspace's button itself.
void TestHeavyOperationQueue::workspace_buttons_follow_the_queue()
{
    QFETCH(QString, key);
    QFETCH(QString, idle_text);
    Main window;
    QStringList log;
    record(window, log);
    // Keyed like the data rows. The values are plain widgets, so the cast below also checks that
    // each one is a push button before its text is read.
    const std::map<QString, QWidget *> buttons{{"word_list", window.controls().calm_generate_word_list_button.data()},
                                               {"sequences", window.controls().calm_generate_sequences_button.data()},
                                               {"statistics", window.controls().statistics_generate_button.data()}};
    auto *button = qobject_cast<QPushButton *>(buttons.at(key));
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), idle_text);

    // The blocking task uses a key that none of the data rows has, so the tested key has to wait
    // behind it.
    QVERIFY(window.request_heavy_operation("search", "Dududividur search", nullptr));
    QVERIFY(!window.request_heavy_operation(key, "Queued work", [] { return true; }));
    QCOMPARE(button->text(), QString("Cancel queued"));
    QVERIFY(window.cancel_queued_heavy_operation(key, QString("Queued work")));
    QCOMPARE(button->text(), idle_text);

    // Returning false makes the later start decline, so the task is neither waiting nor active at
    // the end and the idle text must be back.
    QVERIFY(!window.request_heavy_operation(key, "Queued work", [] { return false; }));
    QCOMPARE(button->text(), QString("Cancel queued"));
    // Its start declines at once: the button never shows the run.
    QVERIFY(window.services_shared().finish_heavy_operation("search"));
    drain_posted_starts();
    QVERIFY(!window.services_shared().heavy_operation_is_queued(key));
    QCOMPARE(button->text(), idle_text);
}

// Plays the same random steps on a window and on a small model and compares both after each one:
// 60 seeds with up to 80 steps each. The seeds are fixed and mt19937 gives the same numbers on
// every platform, so a reported seed repeats the same run.
void TestHeavyOperationQueue::random_sequences_match_a_plain_model()
{
    // The model: one active key, a list of waiting (key, starter) entries, the number of
    // starts scheduled, and the closing flag. Starters decide at random, when they are
    // made, whether they keep running, decline or fail.
    struct Waiting {
        QString key;
        // The id of the request whose starter the entry holds; it indexes "outcomes" and "runs".
        int starter;
    };
    const QStringList keys{"concordance", "word_list", "sequences", "statistics", "import"};
    // The order matters, since a drawn number is cast to this type: 0 keeps running, 1 declines, 2
    // fails.
    enum class Outcome { running, decline, fail };

    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };

        Main window;
        QStringList log;
        // The window needs this although the log is not compared here: a failing starter raises a
        // notice, and the recorder is what answers it.
        record(window, log);

        std::optional<QString> model_active;
        std::vector<Waiting> model_queue;
        // A count, not a flag, because several starts can be pending: finish A with B waiting, let
        // C claim the slot, finish C, and two are posted. Only the first can start B; the second
        // finds the slot taken or the queue empty.
        int model_scheduled = 0;
        bool model_closing = false;
        std::map<int, Outcome> outcomes;
        std::map<int, int> runs;
        int next_starter = 0;
        // Failures are noted here and checked after the steps, because the starters below return
        // bool and cannot use QVERIFY, which leaves the function with a plain return.
        bool violation = false;
        QString failure;

        // The model's start of the next entry; decline and failure schedule the one after.
        const auto model_start = [&]() {
            // These conditions are tested when the start runs, since a claim, a cancel or a close
            // may have come after it was scheduled.
            if (model_closing || model_active || model_queue.empty()) {
                return;
            }
            const Waiting entry = model_queue.front();
            model_queue.erase(model_queue.begin());
            model_active = entry.key;
            if (outcomes[entry.starter] != Outcome::running) {
                model_active.reset();
                // A failure schedules another start even when nothing waits, a decline only when
                // something does. The extra start ends at the guard above, so it changes nothing.
                if (outcomes[entry.starter] == Outcome::fail || (!model_queue.empty() && !model_closing)) {
                    ++model_scheduled;
                }
            }
        };

        for (int step = 0; step < 80 && !violation; ++step) {
            // Of ten values, 0 to 4 request, 5 cancels, 6 and 7 finish, 8 drains, and 9 closes one
            // time in four. Closing cannot be undone, so it is kept rare, about one step in 40, to
            // leave room for the others.
            const int what = pick(10);
            const QString key = keys[pick(keys.size())];
            QString description;
            if (what < 5) {
                const bool replace = pick(2) == 1;
                const int id = ++next_starter;
                // Three in four starters keep running; the rest split evenly between declining and
                // failing.
                const Outcome outcome = static_cast<Outcome>(pick(4) == 0 ? 1 + pick(2) : 0);
                outcomes[id] = outcome;
                const bool result = window.request_heavy_operation(
                    key, key,
                    [&, id, key, outcome]() -> bool {
                        ++runs[id];
                        // By the time a starter is called its key must already hold the slot, and
                        // none may be called after closing.
                        if (model_closing || !window.services_shared().heavy_operation_is_active(key)) {
                            violation = true;
                            failure = QStringLiteral("starter %1 ran out of turn").arg(id);
                        }
                        if (outcome == Outcome::fail) {
                            throw std::runtime_error("failed");
                        }
                        return outcome == Outcome::running;
                    },
                    replace);
                bool expected = false;
                if (!model_closing) {
                    if (!model_active) {
                        model_active = key;
                        expected = true;
                    } else {
                        // Only waiting entries are searched, so a key that is active may also wait
                        // once: a second "import" request during a running import is queued behind
                        // it.
                        auto found = std::find_if(model_queue.begin(), model_queue.end(),
                                                  [&](const Waiting &w) { return w.key == key; });
                        if (found == model_queue.end()) {
                            model_queue.push_back({key, id});
                        } else if (replace) {
                            // The place in the queue stays the same. The key comparison below
                            // cannot see which starter an entry holds, but a wrong one shows
                            // later, when its outcome leaves the slot in a different state.
                            found->starter = id;
                        }
                    }
                }
                description = QStringLiteral("request %1 -> %2").arg(key).arg(result);
                if (result != expected) {
                    violation = true;
                    failure = description;
                }
            } else if (what < 6) {
                const bool result = window.cancel_queued_heavy_operation(key);
                const auto before = model_queue.size();
                model_queue.erase(std::remove_if(model_queue.begin(), model_queue.end(),
                                                 [&](const Waiting &w) { return w.key == key; }),
                                  model_queue.end());
                if (result != (model_queue.size() != before)) {
                    violation = true;
                    failure = "cancel " + key;
                }
            } else if (what < 8) {
                // With a task active, two finishes in three aim at it so that the queue moves on;
                // the others use the random key, which is often not the active one and must then
                // be refused.
                const QString target = (model_active && pick(3) > 0) ? *model_active : key;
                const bool result = window.services_shared().finish_heavy_operation(target);
                const bool expected = model_active && *model_active == target;
                if (expected) {
                    model_active.reset();
                    if (!model_queue.empty() && !model_closing) {
                        ++model_scheduled;
                    }
                }
                if (result != expected) {
                    violation = true;
                    failure = "finish " + target;
                }
            } else if (what < 9) {
                drain_posted_starts();
                // A start in the model may schedule another, so the count is read anew each time.
                // The loop ends because each start that adds one has first removed an entry from
                // the queue.
                while (model_scheduled > 0) {
                    --model_scheduled;
                    model_start();
                }
            } else if (pick(4) == 0) {
                // The scheduled count is left as it is: starts already posted still arrive, and
                // the guard in model_start turns them into nothing.
                window.services_part().shut_down_heavy_operation_queue();
                model_closing = true;
                model_queue.clear();
            }

            // The window and the model agree after every step.
            const QString active = window.services_part().services_area().active_heavy_operation()
                                       ? window.services_part().services_area().active_heavy_operation()->key
                                       : QString();
            if (active != model_active.value_or(QString())) {
                violation = true;
                failure =
                    QStringLiteral("step %1: active %2, model %3").arg(step).arg(active, model_active.value_or(""));
            }
            QStringList window_keys;
            QStringList model_keys;
            for (const auto &entry : window.services_part().services_area().heavy_operation_queue()) {
                window_keys << entry.key;
            }
            for (const Waiting &entry : model_queue) {
                model_keys << entry.key;
            }
            // The lists are compared in order, so this also catches an entry that lost its place
            // when it was replaced.
            if (window_keys != model_keys) {
                violation = true;
                failure = QStringLiteral("step %1: queue %2, model %3")
                              .arg(step)
                              .arg(window_keys.join(","), model_keys.join(","));
            }
            // removeDuplicates changes the list and returns how many items it removed, so it has
            // to come after the comparison above.
            if (window_keys.removeDuplicates() != 0) {
                violation = true;
                failure = QStringLiteral("step %1: a key waits twice").arg(step);
            }
        }
        // A starter that never ran has no entry here, which is allowed: its request may have
        // claimed the slot directly, been refused, replaced or cancelled, or still be waiting.
        // Running twice is not allowed.
        for (const auto &run : runs) {
            if (run.second > 1) {
                violation = true;
                failure = QStringLiteral("starter %1 ran %2 times").arg(run.first).arg(run.second);
            }
        }
        // The first seed that fails ends the test. The text comes from the last check that failed
        // in that run, as later ones overwrite it.
        QVERIFY2(!violation, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(failure)));
    }
}

// Supplies main with an application object, which the widgets need. The .moc include below is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestHeavyOperationQueue)
#include "test_heavy_operation_queue.moc"
