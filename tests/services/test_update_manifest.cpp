// Reading the update manifest and comparing versions: each row a payload and the record
// or the exact message a manual check would show.

#include "services/update_manifest.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <random>
#include <set>

using namespace veldran;
using namespace veldran::services;

namespace {

// Both results become one string, so a single expected column covers acceptance and refusal. The
// leading "!" marks a refusal and can't be confused with a record, whose text starts with a brace.
// An exception of another type is not caught here and fails the test that called it.
QString outcome(const std::string &raw)
{
    try {
        return QString::fromStdString(py::dumps(parse_update_manifest(raw).to_json()));
    } catch (const InvalidValueError &error) {
        return QStringLiteral("!") + QString::fromUtf8(error.what());
    }
}

// These carry the "!" that outcome() puts in front of an error, so rows can compare them as they
// stand.
const QString VERSION = QStringLiteral("!Versions must contain one to four numeric parts.");
const QString NOT_JSON = QStringLiteral("!The update manifest is not valid UTF-8 JSON.");
const QString NOT_OBJECT = QStringLiteral("!The update manifest must be a JSON object.");

// Expected text is made by the same py::dumps as the actual text and the two are compared whole,
// so a member added to the record must be added here too. Arguments left out stay empty strings: a
// manifest without a date still yields a release_date of "".
QString record(const char *version, const char *date = "", const char *notes = "", const char *download = "")
{
    Json json = Json::object();
    json["version"] = version;
    json["release_date"] = date;
    json["release_notes_url"] = notes;
    json["download_page"] = download;
    return QString::fromStdString(py::dumps(json));
}

// A valid manifest padded with blanks to exactly `size` bytes.
std::string padded_manifest(std::size_t size)
{
    // The starting text is 18 bytes, so size must be at least 18; below that the unsigned
    // subtraction wraps to a huge count. For 20 bytes, two blanks go in right after the opening
    // brace, where JSON allows them, so the payload stays valid at any length.
    std::string text = R"({"version": "2.0"})";
    text.insert(1, size - text.size(), ' ');
    return text;
}

}  // namespace

// Qt Test runs each function ending in _data first, then calls the slot of the same name once per
// row, fetching the columns by name. Column names and types must therefore match the QFETCH lines.
class UpdateManifestTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        // Raw bytes rather than a QString, since some rows hold sequences that are not valid UTF-8
        // and must reach the parser unchanged.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version alone") << QByteArray(R"({"version": "2.1", "extra": 1})") << record("2.1");
        QTest::newRow("all members, stripped")
            << QByteArray("{\"version\": \" 2.0 \", \"release_date\": \" 2026-01-02 \", "
                          "\"release_notes_url\": \"https://x/notes\", "
                          "\"download_page\": \"https://x/get\"}")
            << record("2.0", "2026-01-02", "https://x/notes", "https://x/get");
        QTest::newRow("leading zeros kept in the text") << QByteArray(R"({"version": "02.1"})") << record("02.1");
        QTest::newRow("four parts") << QByteArray(R"({"version": "2.0.0.0"})") << record("2.0.0.0");
        // The payload holds JSON escapes and the expected record the decoded characters, so digits
        // outside ASCII count as numeric and are kept as written, not turned into "2.0".
        QTest::newRow("Arabic-Indic digits")
            << QByteArray("{\"version\": \"\\u0662.\\u0660\"}") << record("\u0662.\u0660");
        QTest::newRow("number 2") << QByteArray(R"({"version": 2})") << record("2");
        QTest::newRow("number 2.5") << QByteArray(R"({"version": 2.5})") << record("2.5");
        // As a JSON number 2.10 equals 2.1, and the last zero is lost before any text is made.
        // Only a quoted version can tell 2.10 from 2.1.
        QTest::newRow("number 2.10 reads 2.1") << QByteArray(R"({"version": 2.10})") << record("2.1");
        // "x" alone would fail the version check, so this passes only if the later value replaces
        // it before validation.
        QTest::newRow("last of a repeated member") << QByteArray(R"({"version": "x", "version": "3"})") << record("3");
        QTest::newRow("five parts") << QByteArray(R"({"version": "1.2.3.4.5"})") << VERSION;
        QTest::newRow("prefix v") << QByteArray(R"({"version": "v2"})") << VERSION;
        QTest::newRow("suffix") << QByteArray(R"({"version": "2.0-beta"})") << VERSION;
        QTest::newRow("trailing dot") << QByteArray(R"({"version": "1."})") << VERSION;
        QTest::newRow("leading dot") << QByteArray(R"({"version": ".1"})") << VERSION;
        QTest::newRow("blank inside") << QByteArray(R"({"version": "1. 2"})") << VERSION;
        // A boolean is not read as a number, and null or a missing member gets the same message as
        // malformed text.
        QTest::newRow("true") << QByteArray(R"({"version": true})") << VERSION;
        QTest::newRow("null") << QByteArray(R"({"version": null})") << VERSION;
        QTest::newRow("absent") << QByteArray(R"({"release_date": "x"})") << VERSION;
        // The scheme is matched without regard to case, but the address is stored as it was given.
        QTest::newRow("capital HTTPS kept")
            << QByteArray("{\"version\": \"2\", \"download_page\": \"HTTPS://X\"}") << record("2", "", "", "HTTPS://X");
        QTest::newRow("http notes") << QByteArray("{\"version\": \"2\", \"release_notes_url\": \"http://x\"}")
                                    << "!release_notes_url must use HTTPS.";
        // An absent address is accepted as empty, while false is a value that is present and must
        // be refused.
        QTest::newRow("false download page")
            << QByteArray(R"({"version": "2", "download_page": false})") << "!download_page must use HTTPS.";
        // With two bad addresses the message depends on the order of the checks: the notes come
        // before the download page.
        QTest::newRow("both wrong names the notes")
            << QByteArray("{\"version\": \"2\", \"release_notes_url\": \"ftp://x\", \"download_page\": \"http://y\"}")
            << "!release_notes_url must use HTTPS.";
        QTest::newRow("empty payload") << QByteArray() << NOT_JSON;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"version\": \"2\"}") << NOT_JSON;
        // C3 opens a two-byte sequence and 28 can't continue it. The bad bytes sit in a member the
        // record doesn't use, which shows that the whole payload has to decode.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"version\": \"2\", \"x\": \"\xC3\x28\"}") << NOT_JSON;
        QTest::newRow("truncated") << QByteArray("{\"version\": ") << NOT_JSON;
        // From here the payloads are well-formed JSON of the wrong kind, which has its own
        // message.
        QTest::newRow("array") << QByteArray("[]") << NOT_OBJECT;
        QTest::newRow("string") << QByteArray("\"2.0\"") << NOT_OBJECT;
        QTest::newRow("null document") << QByteArray("null") << NOT_OBJECT;
        // The limit is inclusive. This row and the next differ by one blank, so only the size can
        // change the result.
        QTest::newRow("exactly the limit")
            << QByteArray::fromStdString(padded_manifest(MAX_MANIFEST_BYTES)) << record("2.0");
        QTest::newRow("one byte over the limit") << QByteArray::fromStdString(padded_manifest(MAX_MANIFEST_BYTES + 1))
                                                 << "!The update manifest is unexpectedly large.";
    }
    void parse()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        QCOMPARE(outcome(raw.toStdString()), expected);
    }

    // The stored copy of an offered update is read back through the same check.
    void record_validates_to_itself()
    {
        // The input needs changing on the way in: the version loses its blanks and the numeric
        // date becomes text. A second pass over the result must then change nothing, or a stored
        // record would differ from the one first offered.
        const UpdateManifest manifest = parse_update_manifest(
            "{\"version\": \" 3.1 \", \"release_notes_url\": \"HTTPS://x\", \"release_date\": 20260101}");
        QCOMPARE(validate_manifest(manifest.to_json()), manifest);
    }

    void newer_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        // Parts compare as numbers, so 10 is above 9; as text "1.10" would sort before "1.9".
        QTest::newRow("1.10 after 1.9") << "1.10"
                                        << "1.9" << true;
        QTest::newRow("1.9 before 1.10") << "1.9"
                                         << "1.10" << false;
        QTest::newRow("1.2 equals 1.2.0") << "1.2"
                                          << "1.2.0" << false;
        QTest::newRow("1.2.0 equals 1.2") << "1.2.0"
                                          << "1.2" << false;
        QTest::newRow("1.2.0.1 after 1.2") << "1.2.0.1"
                                           << "1.2" << true;
        QTest::newRow("2 after 1.9.9.9") << "2"
                                         << "1.9.9.9" << true;
        QTest::newRow("equal") << "2.0.0"
                               << "2.0.0" << false;
        QTest::newRow("leading zeros") << "07"
                                       << "7" << false;
        // The second parts have 30 digits and differ only in the last one. A 64-bit integer would
        // overflow, and a double would round both to the same value.
        QTest::newRow("parts beyond 64 bits") << "1.123456789012345678901234567890"
                                              << "1.123456789012345678901234567889" << true;
        QTest::newRow("padded") << " 9.0 "
                                << "2.0.0" << true;
    }
    void newer()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(is_newer_version(candidate.toStdString(), installed.toStdString()), newer);
    }

    void invalid_versions_raise()
    {
        // The first part alone, 9 against 2, would settle the order, yet the installed version is
        // still checked and its suffix refused.
        QVERIFY_EXCEPTION_THROWN(is_newer_version("9.0", "2.0.0-dev"), InvalidValueError);
        QVERIFY_EXCEPTION_THROWN(is_newer_version("", "2.0"), InvalidValueError);
        QVERIFY_EXCEPTION_THROWN(version_parts(QStringLiteral("2.0\n1")), InvalidValueError);
    }

    // The fetch takes https alone, local hosts included, and refuses before connecting.
    void fetch_refuses_other_addresses_unconnected()
    {
        // A real listener makes an attempted connection observable, so the test can tell refusal
        // up front from a failure later on.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString local = QStringLiteral("http://127.0.0.1:%1/veldran/latest.json").arg(server.serverPort());
        for (const QString &url : {local, QStringLiteral("   "), QString()}) {
            try {
                fetch_update_manifest(url, 0.5);
                QFAIL("an address other than https was fetched");
            } catch (const InvalidValueError &error) {
                QCOMPARE(QString(error.what()), QStringLiteral("The update manifest address must use HTTPS."));
            }
        }
        // Waits up to 100 ms for a connection; none may have arrived from any of the three calls.
        QVERIFY(!server.waitForNewConnection(100));
    }

    // A host that never completes the TLS handshake is a network failure, not a manifest.
    void fetch_without_tls_fails_as_network_error()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The blanks around the address must be stripped before the scheme check, otherwise
        // InvalidValueError would come instead of the network error. The listener lets the TCP
        // connection open but never answers the handshake.
        const QString url = QStringLiteral(" https://127.0.0.1:%1/veldran/latest.json ").arg(server.serverPort());
        QVERIFY_EXCEPTION_THROWN(fetch_update_manifest(url, 0.5), ManifestNetworkError);
    }

    // Mutated payloads: every one gives a record or one of the fixed messages, never a
    // crash or a reader's own error.
    void mutated_payloads_give_a_record_or_a_fixed_message()
    {
        const std::set<std::string> messages{
            "The update manifest is unexpectedly large.", "The update manifest is not valid UTF-8 JSON.",
            "The update manifest must be a JSON object.", "Versions must contain one to four numeric parts.",
            "release_notes_url must use HTTPS.",          "download_page must use HTTPS."};
        const std::string seed_text = "{\"version\": \"2.0.1\", \"release_date\": \"2026-01-02\", "
                                      "\"release_notes_url\": \"https://x/n\", \"download_page\": \"https://x/d\"}";
        // The fixed seed repeats the payloads from run to run. The sequence of mt19937 is set by
        // the standard but that of uniform_int_distribution is not, so a failing round may differ
        // under another standard library.
        std::mt19937 random(4911);
        std::uniform_int_distribution<int> byte(0, 255);
        int records = 0;
        for (int round = 0; round < 3000; ++round) {
            std::string raw = seed_text;
            // One to four edits, in turn: round 6 makes 1 + 6 % 4 = 3.
            const int edits = 1 + round % 4;
            for (int e = 0; e < edits; ++e) {
                // The test for empty text avoids a remainder by zero.
                const std::size_t at = raw.empty() ? 0 : static_cast<std::size_t>(random()) % raw.size();
                switch (random() % 3) {
                case 0:
                    if (!raw.empty()) {
                        raw[at] = static_cast<char>(byte(random));
                    }
                    break;
                case 1:
                    raw.insert(at, 1, static_cast<char>(byte(random)));
                    break;
                default:
                    if (!raw.empty()) {
                        raw.erase(at, 1);
                    }
                }
            }
            try {
                const UpdateManifest manifest = parse_update_manifest(raw);
                // An accepted payload must also survive a second validation unchanged, as in
                // record_validates_to_itself().
                QCOMPARE(validate_manifest(manifest.to_json()), manifest);
                ++records;
            } catch (const InvalidValueError &error) {
                QVERIFY2(messages.count(error.what()) == 1, error.what());
            }
        }
        // Without this the loop would also pass if every payload were refused and the record
        // branch never ran.
        QVERIFY(records > 0);
    }

    void development_file()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("latest.json");
        // Nothing has been written yet. A file that can't be read raises its own type, apart from
        // the InvalidValueError used for bad contents.
        QVERIFY_EXCEPTION_THROWN(load_development_manifest(path), ManifestFileError);

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"version": "9.0"})");
        file.close();
        QCOMPARE(QString::fromStdString(load_development_manifest(path).version), QStringLiteral("9.0"));

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The padded text is still a valid manifest, so only its size can cause the refusal.
        file.write(QByteArray::fromStdString(padded_manifest(MAX_MANIFEST_BYTES * 3)));
        file.close();
        try {
            load_development_manifest(path);
            QFAIL("a large file was accepted");
        } catch (const InvalidValueError &error) {
            QCOMPARE(QString(error.what()), QStringLiteral("The update manifest is unexpectedly large."));
        }
    }
};

// No display is needed; the macro still creates a QCoreApplication, which the network classes rely
// on.
QTEST_GUILESS_MAIN(UpdateManifestTest)
#include "test_update_manifest.moc"
