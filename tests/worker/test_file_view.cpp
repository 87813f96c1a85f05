// The transcript view's figures of one text file: its text rebuilt from the corpus rows,
// its line, word and distinct word counts, and its speaker codes in order of first
// appearance.

#include "analysis/corpus/corpus_table.h"
#include "worker/worker.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>
#include <vector>

using namespace veldran;

namespace {

// Builds a row by hand instead of parsing text, so that codes, gaps and the order of files can be
// set at will.
CorpusRow row(const QString &file, qint64 number, const QStringList &speakers, const QString &line)
{
    CorpusRow made;
    made.file_name = file;
    made.line_number = number;
    made.speaker_name = speakers;
    made.current_line = line;
    return made;
}

// Null, not merely empty. The preamble rows rest on that difference: this code names no speaker,
// while an empty one is listed.
const QString NO_CODE;  // the placeholder of lines before a file's first code

// One table for all the rows of the test, each of which picks its file by name; the other files
// are there to show that nothing of theirs is counted.
CorpusTablePtr view_corpus()
{
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    return std::make_shared<const CorpusTable>(CorpusTable::from_rows({
        row(QStringLiteral("gap.txt"), 1, {a}, QStringLiteral("one two")),
        row(QStringLiteral("gap.txt"), 2, {a}, QString()),
        row(QStringLiteral("gap.txt"), 3, {a}, QStringLiteral("three")),
        row(QStringLiteral("speakers.txt"), 1, {a}, QStringLiteral("alpha")),
        row(QStringLiteral("speakers.txt"), 2, {b, a}, QStringLiteral("beta alpha")),
        row(QStringLiteral("speakers.txt"), 3, {b}, QStringLiteral("gamma")),
        row(QStringLiteral("preamble.txt"), 1, {NO_CODE}, QStringLiteral("before anyone")),
        row(QStringLiteral("preamble.txt"), 2, {QStringLiteral("")}, QStringLiteral("empty code")),
        row(QStringLiteral("preamble.txt"), 3, {b}, QStringLiteral("then b")),
        row(QStringLiteral("Name.txt"), 1, {a}, QStringLiteral("cased")),
        row(QStringLiteral("apostrophes.txt"), 1, {a}, QStringLiteral("we're here, we're there")),
        // A second block of an earlier file, after other files' rows.
        row(QStringLiteral("speakers.txt"), 4, {QStringLiteral("C")}, QStringLiteral("delta")),
        row(QStringLiteral("breaks.txt"), 1, {a}, QStringLiteral("one\rtwo") + QChar(0x2029) + QStringLiteral("one")),
        // One line beyond Latin-1 among plain ones: stored a block at a time in its own form.
        row(QStringLiteral("cyrillic.txt"), 1, {a}, QStringLiteral("alpha beta")),
        row(QStringLiteral("cyrillic.txt"), 2, {b}, QString::fromUtf8("гамма Дельта дельта")),
        row(QStringLiteral("cyrillic.txt"), 3, {a}, QStringLiteral("Alpha")),
    }));
}

}  // namespace

// Each data row gets a fresh Worker over the same corpus and differs only in the file name and the
// apostrophe setting.
class TestFileView : public QObject {
    Q_OBJECT

private slots:
    void figures_of_one_file_data();
    void figures_of_one_file();
};

void TestFileView::figures_of_one_file_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<bool>("keep_apostrophe_forms");
    // The counts below are wrapped in qint64 because QTest requires the type of each value to
    // match its column exactly; a plain 3 would be an int.
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<qint64>("words");
    QTest::addColumn<qint64>("unique_words");
    QTest::addColumn<QStringList>("speakers");
    // The text as shown: lines joined by a newline, with none after the last.
    QTest::addColumn<QString>("text");

    // The empty line adds no word but still counts as a line and keeps its place, hence the two
    // newlines in a row.
    QTest::newRow("missing middle line") << "gap.txt" << false << qint64(3) << qint64(3) << qint64(3)
                                         << QStringList{"A"} << "one two\n\nthree";
    QTest::newRow("speakers in order of first appearance, later block included")
        << "speakers.txt" << false << qint64(4) << qint64(5) << qint64(4) << QStringList{"A", "B", "C"}
        << "alpha\nbeta alpha\ngamma\ndelta";
    QTest::newRow("lines before the first code name no speaker; an empty code counts")
        << "preamble.txt" << false << qint64(3) << qint64(6) << qint64(6) << QStringList{"", "B"}
        << "before anyone\nempty code\nthen b";
    // An unknown name is no error: the text and the counts are still signalled, empty and zero.
    QTest::newRow("unknown file") << "absent.txt" << false << qint64(0) << qint64(0) << qint64(0) << QStringList()
                                  << "";
    QTest::newRow("other letter case matches nothing")
        << "name.txt" << false << qint64(0) << qint64(0) << qint64(0) << QStringList() << "";
    QTest::newRow("trailing space matches nothing")
        << "Name.txt " << false << qint64(0) << qint64(0) << qint64(0) << QStringList() << "";
    // Split at the apostrophe, the line reads we, re, here, we, re, there: six words, four of them
    // distinct.
    QTest::newRow("apostrophe forms split") << "apostrophes.txt" << false << qint64(1) << qint64(6) << qint64(4)
                                            << QStringList{"A"} << "we're here, we're there";
    // Kept whole, it reads we're, here, we're, there: four words, three of them distinct.
    QTest::newRow("apostrophe forms kept") << "apostrophes.txt" << true << qint64(1) << qint64(4) << qint64(3)
                                           << QStringList{"A"} << "we're here, we're there";
    // Characters the view would take for block breaks are shown as one replacement
    // character each; the words are counted in the stored text.
    QTest::newRow("block breaks replaced in the shown text")
        << "breaks.txt" << false << qint64(1) << qint64(3) << qint64(2) << QStringList{"A"}
        << QStringLiteral("one\uFFFDtwo\uFFFDone");
    // Letter case is folded in both alphabets: Alpha joins alpha and Дельта joins дельта, so six
    // words leave four distinct ones.
    QTest::newRow("characters beyond Latin-1 in one of its lines")
        << "cyrillic.txt" << false << qint64(3) << qint64(6) << qint64(4) << QStringList{"A", "B"}
        << QString::fromUtf8("alpha beta\nгамма Дельта дельта\nAlpha");
}

void TestFileView::figures_of_one_file()
{
    QFETCH(QString, file_name);
    QFETCH(bool, keep_apostrophe_forms);
    QFETCH(qint64, lines);
    QFETCH(qint64, words);
    QFETCH(qint64, unique_words);
    QFETCH(QStringList, speakers);
    QFETCH(QString, text);

    WorkerFields fields;
    fields.file_name = file_name;
    fields.org_df = view_corpus();
    fields.keep_apostrophe_forms = keep_apostrophe_forms;
    // No thread is involved: process_file_view is called directly, so its signals have all been
    // delivered by the time it returns.
    Worker worker(fields);
    QSignalSpy spy(&worker, &Worker::file_view_attributes);
    // The text goes out once, ahead of the counts, as the counts then give it.
    QStringList order;
    // A mismatch here returns from the lambda only, but it still marks the test as failed.
    connect(&worker, &Worker::file_view_text_ready, this, [&](const QString &shown) {
        order << QStringLiteral("text");
        QCOMPARE(shown, text);
    });
    connect(&worker, &Worker::file_view_attributes, this, [&] { order << QStringLiteral("counts"); });
    worker.process_file_view();

    // Comparing the whole list also catches a text sent twice or counts sent ahead of it.
    QCOMPARE(order, (QStringList{"text", "counts"}));
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> &arguments = spy.at(0);
    QCOMPARE(arguments.at(0).toLongLong(), lines);
    QCOMPARE(arguments.at(1).toLongLong(), words);
    QCOMPARE(arguments.at(2).toLongLong(), unique_words);
    QCOMPARE(arguments.at(3).toStringList(), speakers);
    // The counts signal carries the shown text again, and it has to equal what went out first.
    QCOMPARE(arguments.at(4).toString(), text);
}

QTEST_GUILESS_MAIN(TestFileView)
#include "test_file_view.moc"
