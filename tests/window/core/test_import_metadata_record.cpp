// An import record reads and saves as the tree it was made from, whatever of it is held
// apart as text: member order, escapes and non-ASCII names, numbers of each kind, records
// that are not objects; and a member set keeps its place as it would in the tree.

#include "window/core/import_metadata_record.h"

#include <QtTest>

using veldran::ordered_json;
using veldran::window::ImportMetadataRecord;
namespace py = veldran::py;

namespace {

const char *const RESOLUTIONS = R"([{"imported_code":"ANN","resolution":"same","resulting_code":"Ann",)"
                                R"("existing_files":["a","b"]},{"imported_code":"x","resolution":"different",)"
                                R"("resulting_code":"X2","existing_files":["a"]}])";

QString record_with(const QString &before, const QString &after)
{
    return QStringLiteral("{%1\"speaker_code_resolutions\":%2%3}").arg(before, QString::fromUtf8(RESOLUTIONS), after);
}

QString text_of(const ordered_json &value) { return QString::fromStdString(py::dumps(value)); }

}  // namespace

class TestImportMetadataRecord : public QObject {
    Q_OBJECT

private slots:
    void reads_as_made_data();
    void reads_as_made();
    void set_keeps_places_data();
    void set_keeps_places();
    void a_name_that_is_not_utf8_stays_in_the_tree();
    void held_resolutions_read_as_set_data();
    void held_resolutions_read_as_set();
};

void TestImportMetadataRecord::reads_as_made_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("no resolutions") << QStringLiteral(R"({"source_type":"txt","content_sha256":"ab"})");
    QTest::newRow("resolutions first") << record_with(QString(), QStringLiteral(R"(,"source_type":"txt")"));
    QTest::newRow("resolutions between") << record_with(
        QStringLiteral(R"("source_type":"docx","wrapped_long_lines":true,)"),
        QStringLiteral(R"(,"content_sha256":"ab")"));
    QTest::newRow("resolutions last") << record_with(QStringLiteral(R"("source_type":"txt",)"), QString());
    QTest::newRow("names with escapes and beyond ASCII") << QStringLiteral(
        R"({"speaker_code_resolutions":[{"existing_files":["Straße","say \"hi\"","back\\slash","tab\t","\u00e9t\u00e9",)"
        R"("😀",""],"resolution":null,"kept":false}],"after":1})");
    QTest::newRow("numbers of each kind inside")
        << QStringLiteral(R"({"speaker_code_resolutions":[{"n":12,"f":12.0,"big":18446744073709551615,"neg":-3,)"
                          R"("e":1e-05}],"source_type":"txt"})");
    QTest::newRow("empty resolutions") << QStringLiteral(R"({"a":"1","speaker_code_resolutions":[],"b":"2"})");
    QTest::newRow("resolutions not a list") << QStringLiteral(R"({"speaker_code_resolutions":"none","b":"2"})");
    QTest::newRow("empty record") << QStringLiteral("{}");
    QTest::newRow("text, not a record") << QStringLiteral(R"("not a record")");
    QTest::newRow("null") << QStringLiteral("null");
}

void TestImportMetadataRecord::reads_as_made()
{
    QFETCH(QString, record);
    const ordered_json tree = py::loads(record.toStdString());
    // Made from the tree in place and from a tree of its own, alike.
    const ImportMetadataRecord in_place(tree);
    const ImportMetadataRecord taken{ordered_json(tree)};
    for (const ImportMetadataRecord *held : {&in_place, &taken}) {
        QCOMPARE(text_of(held->json()), text_of(tree));
        QVERIFY(held->json() == tree);
        QCOMPARE(held->is_object(), tree.is_object());
        QCOMPARE(text_of(held->fields()), text_of(in_place.fields()));
        // Every member but the resolutions reads as it is without the whole record.
        if (tree.is_object()) {
            for (const auto &[key, value] : tree.items()) {
                if (key != "speaker_code_resolutions") {
                    QCOMPARE(text_of(held->fields().at(key)), text_of(value));
                }
            }
        }
        // Copies, as undo snapshots take them, read the same.
        const ImportMetadataRecord copy = *held;
        QCOMPARE(text_of(copy.json()), text_of(tree));
        QVERIFY(copy == *held);
    }
}

void TestImportMetadataRecord::set_keeps_places_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString between = record_with(QStringLiteral(R"("source_type":"txt",)"), QStringLiteral(R"(,"sha":"ab")"));
    QTest::newRow("a member before the resolutions") << between << "source_type"
                                                     << R"("docx")";
    QTest::newRow("a member after them") << between << "sha"
                                         << R"("cd")";
    QTest::newRow("a new member") << between << "last_edited_at"
                                  << R"("2024-05-01T13:45:12")";
    QTest::newRow("the resolutions themselves") << between << "speaker_code_resolutions"
                                                << R"([{"a":"b"}])";
    QTest::newRow("the resolutions of a record without") << R"({"sha":"ab"})"
                                                         << "speaker_code_resolutions" << RESOLUTIONS;
    QTest::newRow("a new member after resolutions last") << record_with(QStringLiteral(R"("a":"1",)"), QString()) << "b"
                                                         << R"(true)";
    QTest::newRow("a record that was null") << "null"
                                            << "sha"
                                            << R"("ab")";
}

void TestImportMetadataRecord::set_keeps_places()
{
    QFETCH(QString, record);
    QFETCH(QString, key);
    QFETCH(QString, value);
    ordered_json tree = py::loads(record.toStdString());
    ImportMetadataRecord held(tree);
    const ImportMetadataRecord before = held;
    held.set(key.toStdString(), py::loads(value.toStdString()));
    tree[key.toStdString()] = py::loads(value.toStdString());
    QCOMPARE(text_of(held.json()), text_of(tree));
    // The copy taken before is not changed with it.
    QCOMPARE(text_of(before.json()), text_of(py::loads(record.toStdString())));
    // Held again from its whole form, it reads the same.
    QCOMPARE(text_of(ImportMetadataRecord(held.json()).json()), text_of(tree));
}

// Resolutions with no JSON text to hold (a name read from a damaged project) stay in the
// tree, and the record still reads as it was made.
void TestImportMetadataRecord::a_name_that_is_not_utf8_stays_in_the_tree()
{
    ordered_json tree = py::loads(record_with(QStringLiteral(R"("source_type":"txt",)"), QString()).toStdString());
    tree["speaker_code_resolutions"][0]["existing_files"][1] = std::string("b\xff");
    const ImportMetadataRecord in_place(tree);
    const ImportMetadataRecord taken{ordered_json(tree)};
    for (const ImportMetadataRecord *held : {&in_place, &taken}) {
        QVERIFY(held->json() == tree);
        QVERIFY(held->fields() == tree);
        const ImportMetadataRecord copy = *held;
        QVERIFY(copy.json() == tree);
    }
}

void TestImportMetadataRecord::held_resolutions_read_as_set_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("a record without resolutions") << R"({"source_type":"txt","sha":"ab"})";
    QTest::newRow("an empty record") << "{}";
    QTest::newRow("a record with resolutions of its own")
        << record_with(QStringLiteral(R"("source_type":"txt",)"), QStringLiteral(R"(,"sha":"ab")"));
    QTest::newRow("a record that was null") << "null";
}

// Resolutions handed to a record read, and go on reading after another member is set, as
// the same resolutions set into it as a tree; a copy taken before reads as the record did
// then.
void TestImportMetadataRecord::held_resolutions_read_as_set()
{
    QFETCH(QString, record);
    namespace ci = veldran::corpus_import;
    const std::vector<ci::SpeakerCodeResolution> resolutions{
        {QStringLiteral("ANN"),
         QStringLiteral("same"),
         QStringLiteral("Ann"),
         {QStringLiteral("a"), QStringLiteral("Stra\u00dfe")}},
        {QStringLiteral("x"), QStringLiteral("different"), QStringLiteral("X2"), {QStringLiteral("a")}},
        // Names the text must escape or carry as they are, and one with a lone surrogate.
        {QStringLiteral("\u0130\u015e"),
         QStringLiteral("same"),
         QString(),
         {QStringLiteral("q\"uote\\d\t\n\u0001.txt"), QStringLiteral("\u2028\u65e5\u672c\U0001F600"), QString(),
          QString(QChar(0xd800)) + QStringLiteral("x")}},
        {QStringLiteral("[A]"), QStringLiteral("different"), QStringLiteral("B"), {}}};
    const ordered_json tree = py::loads(record.toStdString());
    ImportMetadataRecord held = tree.is_object() ? ImportMetadataRecord(tree) : ImportMetadataRecord();
    ImportMetadataRecord set = held;
    held.hold_resolutions(resolutions);
    set.set("speaker_code_resolutions", ci::speaker_code_resolutions_json(resolutions));
    const ImportMetadataRecord copy = held;
    QCOMPARE(text_of(copy.json()), text_of(set.json()));
    held.set("content_sha256", "cd");
    QCOMPARE(text_of(copy.json()), text_of(set.json()));
    set.set("content_sha256", "cd");
    QCOMPARE(text_of(held.json()), text_of(set.json()));
    QCOMPARE(text_of(held.fields()), text_of(set.fields()));
}

QTEST_MAIN(TestImportMetadataRecord)
#include "test_import_metadata_record.moc"
