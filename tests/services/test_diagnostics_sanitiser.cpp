// The diagnostics snapshot against the exact shape of its report version: each row changes
// one place of a valid local snapshot and gives what goes on the wire there, or the exact
// message that stops the report.

#include "diagnostics_fixture.h"
#include "services/diagnostics_sanitiser.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::services;
using Pointer = Json::json_pointer;

namespace {

// Marks a row that deletes its place. It is not valid JSON, so it cannot be mistaken for a value
// to parse.
const QString REMOVE = QStringLiteral("<remove>");
// The leading exclamation mark tells a refusal from a wire value, because no JSON text begins with
// it.
const QString DIAGNOSTIC = QStringLiteral("!The diagnostic report contains an invalid value.");
const QString BACKGROUND = QStringLiteral("!The diagnostic background failure is not valid.");

// Builds the message for refusals that name the field, for example "!The diagnostic storage is not
// valid."
QString labelled(const char *label) { return QStringLiteral("!The diagnostic %1 is not valid.").arg(label); }

// The number in the name keeps the keys distinct, so the object really has count members:
// phases(2) holds "phase 0" and "phase 1".
Json phases(int count)
{
    Json phases = Json::object();
    for (int i = 0; i < count; ++i) {
        phases["phase " + std::to_string(i)] = 0.5;
    }
    return phases;
}

// Repeats the one valid record of the snapshot, so that a refusal of the list can come from its
// length alone. The vector turns into a JSON array.
Json records(int count)
{
    const Json record = test::valid_snapshot()["recent_operations"][0];
    return Json(std::vector<Json>(static_cast<std::size_t>(count), record));
}

}  // namespace

// The first two tests look at the snapshot as a whole. The others are table driven: fields takes
// its rows from fields_data and changes one place of the snapshot, while frames takes them from
// frames_data and puts one stack frame into a background failure. QtTest pairs them by the _data
// suffix, so the names have to change together.
class DiagnosticsSanitiserTest : public QObject {
    Q_OBJECT
private slots:
    // The fault the sanitiser mends: the snapshot's runtime names reach the wire under the
    // receiver's names, and nothing of the local record is sent as it was.
    void valid_snapshot_goes_out_under_wire_names()
    {
        for (const int version : {2, 3}) {
            const Json local = test::valid_snapshot(version);
            const Json wire = sanitize_diagnostics(local, version);
            QCOMPARE(wire["runtime"]["python_version"], Json("12.2.0"));
            QCOMPARE(wire["runtime"]["pyqt_version"], Json("5.15.8"));
            QVERIFY(!wire["runtime"].contains("runtime_version"));
            QVERIFY(!wire["runtime"].contains("qt_binding_version"));
            QCOMPARE(wire["runtime"]["display_scale"], Json(1.0));
            // Renaming happens inside runtime, so the number of top-level members stays the same:
            // nine for version 3 and eight for version 2.
            QCOMPARE(wire.size(), local.size());
            // A freshly built snapshot serves as the reference, which shows that sanitising left
            // its input as it was.
            QCOMPARE(local, test::valid_snapshot(version));
        }
    }

    // A snapshot under the receiver's names was never written by this program.
    void wire_names_in_a_local_snapshot_are_refused()
    {
        // One key is added and one erased, so the number of runtime keys is unchanged and the
        // refusal must come from the names.
        Json local = test::valid_snapshot();
        local["runtime"]["python_version"] = local["runtime"]["runtime_version"];
        local["runtime"].erase("runtime_version");
        QVERIFY_EXCEPTION_THROWN(sanitize_diagnostics(local, 3), InvalidValueError);
    }

    // The place is a JSON pointer into the local snapshot and the value is JSON text to put there,
    // or the removal marker. The expected column holds the dumped wire value at that place, or an
    // exclamation mark followed by the exact message. Rows on either side of a limit belong
    // together.
    void fields_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // A version 2 snapshot has no such member, so this row adds one, and an extra member is
        // refused as strictly as a missing one below.
        QTest::newRow("v2 with background failure") << 2 << "/background_failure"
                                                    << "{}" << labelled("snapshot");
        QTest::newRow("v3 without background failure") << 3 << "/background_failure" << REMOVE << labelled("snapshot");
        QTest::newRow("not a mapping") << 3 << ""
                                       << "[]" << labelled("snapshot");
        QTest::newRow("v3 storage without counters")
            << 3 << "/storage/analysis_cache_cleanup_error_count" << REMOVE << labelled("storage");
        // The same member that version 3 demands is one too many for version 2.
        QTest::newRow("v2 storage with a counter") << 2 << "/storage/analysis_cache_cleanup_error_count"
                                                   << "0" << labelled("storage");
        QTest::newRow("extra runtime key") << 3 << "/runtime/extra"
                                           << "1" << labelled("runtime");
        // Surrounding blanks are cut off before the text goes out. This is the one row whose value
        // lies under another name on the wire, which fields allows for.
        QTest::newRow("runtime version stripped") << 3 << "/runtime/runtime_version"
                                                  << R"(" 12.2.0 ")"
                                                  << R"("12.2.0")";
        QTest::newRow("Qt version with plus") << 3 << "/runtime/qt_version"
                                              << R"("5.15+dfsg")" << labelled("Qt version");
        // Too long a text brings the general message, while unfit characters, as in the row above,
        // bring the one that names the field.
        QTest::newRow("runtime text of 41")
            << 3 << "/runtime/architecture" << ('"' + QString(41, 'a') + '"') << DIAGNOSTIC;
        // Capitals are refused, not folded to lower case.
        QTest::newRow("appearance in capitals") << 3 << "/runtime/appearance_mode"
                                                << R"("Dark")" << labelled("appearance mode");
        QTest::newRow("boolean for a word") << 3 << "/runtime/visual_style"
                                            << "true" << labelled("visual style");
        // Both ends, 0.5 and 8.0, belong to the range and go out unchanged.
        QTest::newRow("scale 0.5") << 3 << "/runtime/display_scale"
                                   << "0.5"
                                   << "0.5";
        QTest::newRow("scale 8.0") << 3 << "/runtime/display_scale"
                                   << "8.0"
                                   << "8.0";
        // A value just above the upper end is refused, not pulled back to 8.0.
        QTest::newRow("scale 8.0005") << 3 << "/runtime/display_scale"
                                      << "8.0005" << labelled("display scale");
        // The scale is cut to three decimals by rounding: 1.23456 gives 1.235.
        QTest::newRow("scale rounded") << 3 << "/runtime/display_scale"
                                       << "1.23456"
                                       << "1.235";
        // A number does not stand in for a boolean, and the row "integer as boolean" shows the
        // same the other way round.
        QTest::newRow("packaged as 0") << 3 << "/runtime/packaged"
                                       << "0" << labelled("packaged state");
        QTest::newRow("33 screens") << 3 << "/runtime/screen_count"
                                    << "33" << labelled("screen count");
        // The last action and the operation name have different sets of permitted words: navigate
        // passes here and is refused in the next row.
        QTest::newRow("last action navigate") << 3 << "/workspace/last_action"
                                              << R"("navigate")"
                                              << R"("navigate")";
        QTest::newRow("operation name navigate") << 3 << "/operation/name"
                                                 << R"("navigate")" << labelled("operation name");
        QTest::newRow("operation name none") << 3 << "/operation/name"
                                             << R"("none")" << labelled("operation name");
        // An operation that is not being timed may have a null time. A record in the history may
        // not, as "recent time null" shows.
        QTest::newRow("operation time null") << 3 << "/operation/elapsed_seconds"
                                             << "null"
                                             << "null";
        // A week is 7 * 24 * 3600 = 604800 seconds, and half a second more is refused.
        QTest::newRow("operation time over a week") << 3 << "/operation/elapsed_seconds"
                                                    << "604800.5" << labelled("operation time");
        // A real number without a fraction is accepted and becomes an integer on the wire. One
        // with a fraction is refused in the next row, not truncated.
        QTest::newRow("integer 12.0") << 3 << "/analysis/result_count"
                                      << "12.0"
                                      << "12";
        QTest::newRow("integer 12.5") << 3 << "/analysis/result_count"
                                      << "12.5" << labelled("result count");
        // Digits inside a string are not converted to a number here.
        QTest::newRow("integer as text") << 3 << "/analysis/query_word_count"
                                         << R"("1")" << labelled("query word count");
        QTest::newRow("integer as boolean") << 3 << "/corpus/rows"
                                            << "true" << labelled("corpus row count");
        // The lengths 1 and 5 are refused and 4 passes. Null is valid too, since the unchanged
        // snapshot holds it.
        QTest::newRow("sequence length 1") << 3 << "/analysis/sequence_length"
                                           << "1" << labelled("sequence length");
        QTest::newRow("sequence length 5") << 3 << "/analysis/sequence_length"
                                           << "5" << labelled("sequence length");
        QTest::newRow("sequence length 4") << 3 << "/analysis/sequence_length"
                                           << "4"
                                           << "4";
        QTest::newRow("unit size 0") << 3 << "/analysis/word_list_ngram_size"
                                     << "0" << labelled("word-list unit size");
        // Unlike the sequence length, the unit size has no null state.
        QTest::newRow("unit size null") << 3 << "/analysis/word_list_ngram_size"
                                        << "null" << labelled("word-list unit size");
        QTest::newRow("project size null") << 3 << "/project/project_size_bytes"
                                           << "null"
                                           << "null";
        QTest::newRow("schema 1001") << 3 << "/project/schema_version"
                                     << "1001" << labelled("project schema");
        // The value is far above 2147483647, so it also shows that the number survives without
        // being squeezed into 32 bits.
        QTest::newRow("reclaimed bytes at bound") << 3 << "/storage/analysis_cache_cleanup_reclaimed_bytes"
                                                  << "1000000000000"
                                                  << "1000000000000";

        QTest::newRow("no recent operations") << 3 << "/recent_operations"
                                              << "[]"
                                              << "[]";
        // The input is plain JSON text that fields parses again. The expectation goes through
        // py::dumps because fields writes the wire value with it, and the two texts must agree to
        // the character.
        QTest::newRow("five records") << 3 << "/recent_operations" << QString::fromStdString(records(5).dump())
                                      << QString::fromStdString(py::dumps(records(5)));
        QTest::newRow("six records") << 3 << "/recent_operations" << QString::fromStdString(records(6).dump())
                                     << "!The diagnostic performance history is not valid.";
        QTest::newRow("history not a list") << 3 << "/recent_operations"
                                            << "{}"
                                            << "!The diagnostic performance history is not valid.";
        // A record is held to its exact set of keys, like the sections of the snapshot.
        QTest::newRow("record with a key fewer")
            << 3 << "/recent_operations/0/speakers" << REMOVE << labelled("performance record");
        // Twelve phases pass and thirteen are refused. The times are all valid, so the number
        // decides.
        QTest::newRow("twelve phases") << 3 << "/recent_operations/0/phases"
                                       << QString::fromStdString(phases(12).dump())
                                       << QString::fromStdString(py::dumps(phases(12)));
        QTest::newRow("thirteen phases") << 3 << "/recent_operations/0/phases"
                                         << QString::fromStdString(phases(13).dump())
                                         << "!The diagnostic operation phases are not valid.";
        QTest::newRow("no phases") << 3 << "/recent_operations/0/phases"
                                   << "{}"
                                   << "{}";
        QTest::newRow("phase name with slash") << 3 << "/recent_operations/0/phases"
                                               << R"({"a/b": 1})"
                                               << "!The diagnostic operation phase is not valid.";
        // Length and characters of a phase name share one message, unlike the runtime texts above.
        QTest::newRow("phase name of 41") << 3 << "/recent_operations/0/phases" << ("{\"" + QString(41, 'p') + "\": 1}")
                                          << "!The diagnostic operation phase is not valid.";
        // The limit of 604800 seconds applies to a single phase too, and 700000 exceeds it.
        QTest::newRow("phase time over a week") << 3 << "/recent_operations/0/phases"
                                                << R"({"read": 700000})" << labelled("operation phase time");
        // Idle is a valid name for the current operation and for a background failure, but not for
        // a record of finished work.
        QTest::newRow("recent operation idle") << 3 << "/recent_operations/0/operation"
                                               << R"("idle")" << labelled("performance operation");
        QTest::newRow("recent time null") << 3 << "/recent_operations/0/elapsed_seconds"
                                          << "null" << labelled("performance time");

        // An empty object means that there was no failure. An empty list or null in its place is
        // refused, so the kind of value is tested and not just its emptiness.
        QTest::newRow("failure: empty list") << 3 << "/background_failure"
                                             << "[]" << labelled("background failure");
        QTest::newRow("failure: null") << 3 << "/background_failure"
                                       << "null" << labelled("background failure");
        // The twelve frames come back unchanged, and one more refuses the whole failure record.
        QTest::newRow("failure: twelve frames")
            << 3 << "/background_failure" << QString::fromStdString(test::background_failure(12).dump())
            << QString::fromStdString(py::dumps(test::background_failure(12)));
        QTest::newRow("failure: thirteen frames")
            << 3 << "/background_failure" << QString::fromStdString(test::background_failure(13).dump()) << BACKGROUND;
        QTest::newRow("failure: idle operation")
            << 3 << "/background_failure" << QString::fromStdString(test::background_failure(0).dump())
            << QString::fromStdString(py::dumps(test::background_failure(0)));
    }
    // Applies one row to a fresh snapshot, sanitises it and reduces the result to one string,
    // either the dumped value at the place or the marked message.
    void fields()
    {
        QFETCH(int, version);
        QFETCH(QString, place);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        Json local = test::valid_snapshot(version);
        const Pointer pointer(place.toStdString());
        if (value == REMOVE) {
            // An object member can be erased just through its parent, so the pointer is split into
            // the parent and the last key.
            local[pointer.parent_pointer()].erase(pointer.back());
        } else {
            // Indexing with a pointer creates a missing member, which the rows with extra keys
            // rely on.
            local[pointer] = py::loads(value.toStdString());
        }
        QString outcome;
        try {
            const Json wire = sanitize_diagnostics(local, version);
            // The lookup must follow the renaming of runtime_version. Without it, at would throw
            // the JSON library's own exception, which the handler below does not catch.
            std::string wire_place = place.toStdString();
            outcome = QString::fromStdString(py::dumps(
                wire.at(Pointer(wire_place == "/runtime/runtime_version" ? "/runtime/python_version" : wire_place))));
        } catch (const InvalidValueError &error) {
            outcome = QStringLiteral("!") + QString::fromUtf8(error.what());
        }
        QCOMPARE(outcome, expected);
    }

    void frames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line 0") << R"({"file": "a.cpp", "function": "f", "line": 0})"
                                << "";
        QTest::newRow("line -1") << R"({"file": "a.cpp", "function": "f", "line": -1})"
                                 << labelled("background-failure line");
        // In the raw string the doubled backslash is a JSON escape, so the parsed file name holds
        // single backslashes.
        QTest::newRow("Windows path") << R"({"file": "C:\\src\\a.cpp", "function": "f", "line": 1})" << BACKGROUND;
        QTest::newRow("slash") << R"({"file": "src/a.cpp", "function": "f", "line": 1})" << BACKGROUND;
        // A frame must have exactly file, function and line; a further key is refused, not
        // dropped.
        QTest::newRow("fourth key") << R"({"file": "a.cpp", "function": "f", "line": 1, "column": 2})" << BACKGROUND;
        QTest::newRow("not a mapping") << R"(["a.cpp", "f", 1])" << BACKGROUND;
        // A function name of 121 characters fails as an overlong text, with the general message
        // and not the one for background failures.
        QTest::newRow("function of 121") << ("{\"file\": \"a.cpp\", \"function\": \"" + QString(121, 'f') +
                                             "\", \"line\": 1}")
                                         << DIAGNOSTIC;
    }
    void frames()
    {
        QFETCH(QString, frame);
        QFETCH(QString, expected);
        Json local = test::valid_snapshot();
        // Starting from an empty stack leaves the frame under test as the sole one, so the outcome
        // depends on nothing else.
        local["background_failure"] = test::background_failure(0);
        local["background_failure"]["stack"].push_back(py::loads(frame.toStdString()));
        try {
            sanitize_diagnostics(local, 3);
            // Reaching this line means that the frame was accepted, so a row that expects a
            // message fails here and does not slip through.
            QCOMPARE(QString(), expected);
        } catch (const InvalidValueError &error) {
            QCOMPARE(QStringLiteral("!") + QString::fromUtf8(error.what()), expected);
        }
    }
};

QTEST_GUILESS_MAIN(DiagnosticsSanitiserTest)
#include "test_diagnostics_sanitiser.moc"
