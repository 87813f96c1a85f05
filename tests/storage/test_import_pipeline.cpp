/*
 * Tests the way from a text file, a Word file or pasted text to an import candidate, and the
 * helpers that name texts, find and replace speaker codes, and report on an import. The files are
 * written to one temporary folder that lives as long as the test object, and a fixed clock keeps
 * the metadata comparable. A table-driven test takes its rows from the slot of the same name with
 * _data at its end. Tests on large input measure memory and time or count cancel polls, and the
 * kept speaker-code index is compared with a plain walk written here.
 */
#include "analysis/corpus/corpus_table.h"
#include "analysis/text/docx_extraction.h"
#include "analysis/text/line_wrapping.h"
#include "analysis/text/text_processing_cancel.h"
#include "base/code_point_text.h"
#include "base/unicode.h"
#include "base/zip_archive.h"
#include "storage/import/import_pipeline.h"
#include "support/resource_use.h"
#include "support/test_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace veldran;
using namespace veldran::corpus_import;
using text_processing::FormatDiagnostic;

namespace {

// The 512 milliseconds are there to be lost: the expected metadata holds 14:07:09 without a
// fraction.
QDateTime fixed_time() { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 512)); }

// Counts the polls of the work and answers "cancelled" from a chosen poll on: the cancel
// arrives at a known point of the work, not after a pause.
class PollCountingCancel : public CancelEvent {
public:
    // The default of 0 cancels at no poll, which turns the object into a mere counter.
    explicit PollCountingCancel(long long cancelled_from_poll = 0) : cancelled_from_(cancelled_from_poll) {}
    bool is_set() const noexcept override
    {
        // Polls are numbered from 1. With cancelled_from_ at 3 the first two answer false, the
        // third and later ones true, so once cancelled it stays so.
        const long long poll = ++polls_;
        return cancelled_from_ > 0 && poll >= cancelled_from_;
    }
    long long polls() const { return polls_.load(); }

private:
    long long cancelled_from_;
    // Mutable because is_set is const and still has to count; atomic so that polls from several
    // threads each get a number of their own.
    mutable std::atomic<long long> polls_{0};
};

py::DumpOptions ascii_off()
{
    py::DumpOptions options;
    options.ensure_ascii = false;
    return options;
}

QString repeat(QChar c, int n) { return QString(n, c); }

}  // namespace

class ImportPipelineTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Opening for writing empties a file of the same name, and the folder is shared by all tests
    // here. The bytes reach the disk when the QFile is destroyed at the return, so the path is
    // ready to read for the caller.
    QString write_file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    QString write_docx(const QString &name, const QStringList &paragraphs)
    {
        QByteArray body;
        for (const QString &paragraph : paragraphs) {
            QByteArray runs;
            // A line feed inside a paragraph becomes a break between runs, not a second paragraph:
            // "[Ann] hello\n[Bob] there" gives one paragraph of text, break, text.
            const QStringList parts = paragraph.split(QLatin1Char('\n'));
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0) {
                    runs += "<w:r><w:br/></w:r>";
                }
                // Escaping keeps a bracket or ampersand of the text from becoming markup, and the
                // preserve attribute marks leading and trailing blanks as part of the text.
                runs += "<w:r><w:t xml:space=\"preserve\">" + parts[i].toHtmlEscaped().toUtf8() + "</w:t></w:r>";
            }
            body += "<w:p>" + runs + "</w:p>";
        }
        return write_docx_body(name, body);
    }

    // The body goes in unescaped, so a test can hand over markup that no word processor would
    // write. The root element declares the w prefix, and the body must not rely on others without
    // declaring them.
    QString write_docx_body(const QString &name, const QByteArray &body)
    {
        const QString path = dir.filePath(name);
        ZipWriter writer(path);
        writer.add_entry(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
        writer.add_entry(QStringLiteral("word/document.xml"),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                         "<w:body>" +
                             body + "</w:body></w:document>");
        // A zip archive ends with its directory, so it has to be finished before a reader gets the
        // path.
        writer.close();
        return path;
    }

    // Turns the result into one string that a table can hold: empty for success, "cancelled" for a
    // cancel, otherwise the message. An expected empty string therefore means that the file is
    // accepted.
    QString failure_of(const QString &path)
    {
        try {
            prepare_import_candidate(path, nullptr, fixed_time);
        } catch (const text_processing::TextProcessingCancelled &) {
            return QStringLiteral("cancelled");
        } catch (const Error &error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    }

private slots:
    // Names and codes are compared by their full Unicode folding, which every ASCII string
    // is given by its lower case alone; the strings that are not ASCII fold whole.
    void casefold_text_folds_as_the_whole_unicode_folding()
    {
        QStringList texts{QString(),
                          QStringLiteral("already folded"),
                          QStringLiteral("MiXeD Case_01 [@`{]"),
                          QStringLiteral("Stra\u00dfe"),
                          QStringLiteral("ASCII then \u0130"),
                          QStringLiteral("\u03a3\u0391\u03a3")};
        // Puts each ASCII character, zero included, at both ends of a short string, so a loop that
        // skips the first or last place is noticed.
        for (char16_t code = 0; code < 0x80; ++code) {
            texts << QString(QChar(code)) + QStringLiteral("x") + QString(QChar(code));
        }
        for (const QString &text : texts) {
            const QString whole = qstring_from_code_points(unicode::casefold(code_points_of(text)));
            QCOMPARE(casefold_text(text), whole);
        }
    }

    void txt_file_becomes_candidate()
    {
        // The bytes bring together a leading mark, the line ends CR LF, CR, LF and U+2028, a blank
        // line and a mark inside the text. The blank line is kept, while the final line feed adds
        // no sixth line. The file name loses its outer blanks and its extension.
        const QString path =
            write_file(QStringLiteral(" Interview 3 .TXT"), "\xEF\xBB\xBF[A] one\r\n\r\n[B] two\rthree\xE2\x80\xA8"
                                                            "four\xEF\xBB\xBF\n");
        const ImportCandidate candidate = prepare_import_candidate(path, nullptr, fixed_time);
        QCOMPARE(candidate.file_name, QStringLiteral("Interview 3"));
        const QStringList expected{QStringLiteral("[A] one"), QString(), QStringLiteral("[B] two"),
                                   QStringLiteral("three"), QStringLiteral("four\uFEFF")};
        QCOMPARE(candidate.lines, expected);
        QCOMPARE(candidate.review_text, expected.join(QLatin1Char('\n')));
        QVERIFY(candidate.errors.empty());
        QVERIFY(!candidate.speaker_codes);
        // Comparing the serialised text checks the order of the keys as well as their values. The
        // file name appears there as it was, blanks and upper-case extension included.
        const std::string metadata = py::dumps(candidate.metadata, ascii_off());
        const std::string expected_metadata =
            "{\"original_filename\": \" Interview 3 .TXT\", \"source_type\": \"txt\", \"import_method\": \"TXT\", "
            "\"imported_at\": \"2024-03-05T14:07:09\", \"wrapped_long_lines\": false, "
            "\"corrected_in_veldran\": false, \"content_sha256\": \"" +
            transcript_content_hash(expected).toStdString() + "\"}";
        QCOMPARE(QString::fromStdString(metadata), QString::fromStdString(expected_metadata));
        // A fixed digest ties the hash to its present form. The metadata comparison above calls
        // the same function on both sides and would not notice a change in it.
        QCOMPARE(transcript_content_hash({QStringLiteral("a"), QStringLiteral("b")}),
                 QStringLiteral("7e18f737311b2dc3b2f269dd78396b0351f14fb66efa879f768cb23181883c78"));
    }

    // The hashes read from a table equal those of each text's lines, also where a text's
    // rows are split by another's, a line is missing or ends in half a surrogate pair.
    void content_hashes_read_from_a_table()
    {
        const auto row = [](const QString &name, qint64 number, const QString &line) {
            CorpusRow record;
            record.file_name = name;
            record.line_number = number;
            record.current_line = line;
            return record;
        };
        const QString a = QStringLiteral("A");
        const QString b = QStringLiteral("B");
        const QString high = QString(QChar(0xD83D));
        const QString low = QString(QChar(0xDE00));
        const CorpusTable table = CorpusTable::from_rows(
            {row(a, 1, QStringLiteral("[X] caf\u00e9") + high), row(a, 2, low + QStringLiteral("x")),
             row(b, 1, QStringLiteral("\U0001F600 b")), row(a, 3, QString()), row(a, 4, QStringLiteral("end") + high)});
        // Text A is interrupted by B, which gives the segments A, B, A. Without this the test
        // would not cover a text gathered from two places.
        QCOMPARE(table.segments().size(), size_t(3));

        const QString missing = QStringLiteral("not listed");
        const QHash<QString, QString> hashes = transcript_content_hashes(table, {a, b, missing});
        QCOMPARE(hashes.size(), 3);
        for (const QString &name : {a, b, missing}) {
            // Splitting an empty string gives a list with one empty string, so a name that the
            // table does not hold hashes like a single empty line and still has its entry in the
            // result.
            QCOMPARE(hashes.value(name), transcript_content_hash(table.corpus_text(name).split(QLatin1Char('\n'))));
        }
        QCOMPARE(hashes.value(missing), transcript_content_hash({QString()}));
        QVERIFY(transcript_content_hashes(table, {b}).keys() == QList<QString>{b});
    }

    // Only the first byte order mark is a mark; any other U+FEFF is text and stays.
    void byte_order_marks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("one leading mark dropped") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("x");
        QTest::newRow("a second leading mark kept")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx");
        QTest::newRow("a mark after text kept") << QByteArray("x\xEF\xBB\xBF") << QStringLiteral("x\uFEFF");
        QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << QString();
    }
    void byte_order_marks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const std::optional<QString> decoded = decode_transcript_bytes(bytes);
        QVERIFY(decoded.has_value());
        QCOMPARE(*decoded, text);
        // The added line keeps the row that holds just a mark from being refused as blank, and
        // makes the decoded text the whole first line of the candidate.
        const QString path = write_file(QStringLiteral("marks.txt"), bytes + "\n[A] hi");
        QCOMPARE(prepare_import_candidate(path, nullptr, fixed_time).lines.front(), text);
    }

    void txt_long_lines_are_never_wrapped()
    {
        // The line has 4 + 300 + 10 = 314 characters and its last five are "(open", so the
        // parenthesis stands at column 310, which is the size less 4. Columns count from 1.
        const QString line = QStringLiteral("[A] ") + repeat(QLatin1Char('w'), 300) + QStringLiteral(" end (open");
        const ImportCandidate candidate =
            prepare_import_candidate(write_file(QStringLiteral("long.txt"), line.toUtf8()), nullptr, fixed_time);
        QCOMPARE(candidate.lines, QStringList{line});
        QCOMPARE(candidate.errors.size(), size_t(1));
        QCOMPARE(candidate.errors[0].number, 1);
        QCOMPARE(candidate.errors[0].column, line.size() - 4);
        // Text files keep their lines as they are, so the problem's own line and column already
        // point into the candidate and no second location is set.
        QVERIFY(!candidate.errors[0].review_line);
    }

    // A file holding the bytes of one prepared before is made from that one's candidate: it
    // must be the candidate its own preparation gives, under its own name and date.
    void a_file_of_the_same_bytes_is_prepared_as_if_read_alone_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << " Second Copy .TXT" << QByteArray("[A] one\n[B] two (laughs)\n");
        QTest::newRow("formatting problems and a byte order mark")
            << "b.txt" << QByteArray("\xEF\xBB\xBF[A] open (paren\n[B two\r\nno speaker\n");
        QTest::newRow("a name the corpus refuses") << "CON.txt" << QByteArray("[A] hi");
    }
    void a_file_of_the_same_bytes_is_prepared_as_if_read_alone()
    {
        QFETCH(QString, copy);
        QFETCH(QByteArray, bytes);
        const QString original_path = write_file(QStringLiteral("original.txt"), bytes);
        const ImportCandidate original = prepare_import_candidate(original_path, nullptr, fixed_time);
        const QString copy_path = write_file(copy, bytes);
        // 61 seconds later both the minute and the second differ, 14:08:10 against 14:07:09, so a
        // date carried over from the first candidate would show.
        const auto later = [] { return fixed_time().addSecs(61); };
        QString expected_failure;
        ImportCandidate expected;
        try {
            // The plain preparation of the copy sets the standard, for its failure as much as for
            // its result: the name CON is refused here although the bytes are good.
            expected = prepare_import_candidate(copy_path, nullptr, later);
        } catch (const Error &error) {
            expected_failure = QString::fromStdString(error.what());
        }
        QString failure;
        ImportCandidate made;
        // The second way hands over bytes that were already read; the third, below, does not read
        // them at all and starts from the first candidate.
        const QByteArray read = read_txt_file(copy_path);
        try {
            made = prepare_import_candidate(copy_path, nullptr, later, {}, &read);
        } catch (const Error &error) {
            failure = QString::fromStdString(error.what());
        }
        QCOMPARE(failure, expected_failure);
        ImportCandidate from_original;
        try {
            from_original = candidate_of_same_bytes(original, copy_path, later);
            // The string still holds the outcome of the way before. Without clearing it, an
            // earlier failure would hide that this call succeeded.
            failure.clear();
        } catch (const Error &error) {
            failure = QString::fromStdString(error.what());
        }
        QCOMPARE(failure, expected_failure);
        // After an expected failure the candidates are empty shells, and there is nothing to
        // compare.
        if (!expected_failure.isEmpty()) {
            return;
        }
        for (const ImportCandidate *candidate : {&made, &from_original}) {
            QCOMPARE(candidate->file_name, expected.file_name);
            QCOMPARE(candidate->lines, expected.lines);
            QCOMPARE(candidate->review_text, expected.review_text);
            QCOMPARE(candidate->errors.size(), expected.errors.size());
            QVERIFY(candidate->errors == expected.errors);
            // The metadata is where the copy must differ from the first file, by name and date,
            // and agree with its own preparation.
            QCOMPARE(QString::fromStdString(py::dumps(candidate->metadata, ascii_off())),
                     QString::fromStdString(py::dumps(expected.metadata, ascii_off())));
        }
    }

    // Only the very bytes find a kept text, and the kept ones stay within their count and
    // their budget of bytes, the oldest going first.
    void prepared_texts_keep_the_latest_within_their_budget()
    {
        PreparedTexts texts;
        // The name alone tells the candidates apart; the store looks them up by the bytes they are
        // kept under.
        const auto candidate = [](const QString &name) {
            auto made = std::make_shared<ImportCandidate>();
            made->file_name = name;
            return std::shared_ptr<const ImportCandidate>(made);
        };
        texts.keep("[A] one", candidate("one"));
        QCOMPARE(texts.find("[A] one")->file_name, QStringLiteral("one"));
        QVERIFY(!texts.find("[A] onf"));
        QVERIFY(!texts.find("[A] one\n"));
        // Adds one text fewer than the limit, which together with "[A] one" fills the store
        // exactly.
        for (int i = 1; i < PreparedTexts::KEPT_TEXTS; ++i) {
            texts.keep(QByteArray::number(i), candidate(QString::number(i)));
        }
        // This look-up comes just before the next text pushes the entry out, so finding a text
        // does not make it newer: age goes by the order of keeping.
        QVERIFY(texts.find("[A] one"));
        texts.keep("last", candidate("last"));
        QVERIFY(!texts.find("[A] one"));
        QVERIFY(texts.find("1") && texts.find("last"));
        // A text as large as the budget leaves room for nothing else; a larger one is not kept.
        const QByteArray large(static_cast<int>(PreparedTexts::KEPT_BYTES), 'x');
        // A text of exactly the budget is accepted, and everything older has to make room.
        texts.keep(large, candidate("large"));
        QVERIFY(texts.find(large));
        QVERIFY(!texts.find("last"));
        // One byte more is turned down before anything is removed, so the large text from the step
        // above is still found.
        texts.keep(large + "x", candidate("larger"));
        QVERIFY(!texts.find(large + "x"));
        QVERIFY(texts.find(large));
    }

    void bad_files_are_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A lone 0xE9, two bytes for a character that fits in one, an encoded surrogate and a
        // sequence cut short: four kinds of invalid UTF-8 that share one message.
        QTest::newRow("latin-1") << "latin.txt" << QByteArray("caf\xE9") << TXT_NOT_UTF8_MESSAGE;
        QTest::newRow("overlong") << "over.txt" << QByteArray("a\xC0\xAF") << TXT_NOT_UTF8_MESSAGE;
        QTest::newRow("surrogate") << "sur.txt" << QByteArray("a\xED\xA0\x80") << TXT_NOT_UTF8_MESSAGE;
        QTest::newRow("truncated") << "trunc.txt" << QByteArray("a\xE2\x82") << TXT_NOT_UTF8_MESSAGE;
        // These bytes are valid UTF-8 for U+FFFD itself. Its presence means that characters were
        // lost before the import, hence a message of its own.
        QTest::newRow("replacement") << "rep.txt" << QByteArray("a\xEF\xBF\xBD") << TXT_REPLACEMENT_CHARACTER_MESSAGE;
        // A mark, blanks, line ends and a no-break space count as no text, just like the file of
        // no bytes in the next row.
        QTest::newRow("blank") << "blank.txt" << QByteArray("\xEF\xBB\xBF \n\t\r\n\xC2\xA0") << TXT_EMPTY_MESSAGE;
        QTest::newRow("empty") << "empty.txt" << QByteArray() << TXT_EMPTY_MESSAGE;
        QTest::newRow("name checked last")
            << "CON.txt" << QByteArray("[A] hi") << "That name is reserved by Windows. Please choose another name.";
        QTest::newRow("docx not a zip") << "broken.docx" << QByteArray("PK\x03\x04trunc")
                                        << text_processing::DOCX_UNREADABLE_MESSAGE;
    }
    void bad_files_are_refused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(failure_of(write_file(name, bytes)), message);
    }

    void unreadable_and_cancelled_files()
    {
        // The comparison stops at the beginning of the message, since what follows can depend on
        // the system.
        QVERIFY(
            failure_of(dir.filePath(QStringLiteral("missing.txt"))).startsWith(QStringLiteral("The file could not")));
        CancelEvent cancel;
        // Set before the work starts, so the preparation has to look at the event even for a text
        // this short.
        cancel.set();
        const QString path = write_file(QStringLiteral("ok.txt"), "[A] hi");
        QVERIFY_EXCEPTION_THROWN(prepare_import_candidate(path, &cancel), text_processing::TextProcessingCancelled);
        QVERIFY_EXCEPTION_THROWN(prepare_pasted_import_candidate(QStringLiteral("x"), QStringLiteral("[A]"), &cancel),
                                 text_processing::TextProcessingCancelled);
    }

    void word_document_is_wrapped_and_located()
    {
        // Runs of 100, 105 and 40 characters; the problem stands at column 150 of the block.
        const QString block = repeat(QLatin1Char('a'), 100) + QLatin1Char(' ') + repeat(QLatin1Char('b'), 48) +
                              QLatin1Char(']') + repeat(QLatin1Char('b'), 56) + QLatin1Char(' ') +
                              repeat(QLatin1Char('c'), 40);
        const QString path = write_docx(QStringLiteral("Talk.v2.docx"),
                                        {QStringLiteral("[Ann] hello\n[Bob] there"), block, QStringLiteral("[Ann")});
        // The block has 100 letters, a space and 48 letters before the bracket, which puts the
        // bracket at column 150. The cut takes the space at 101, so in the second wrapped line the
        // bracket stands at 150 - 101 = 49.
        const ImportCandidate candidate = prepare_import_candidate(path, nullptr, fixed_time);
        QCOMPARE(candidate.file_name, QStringLiteral("Talk.v2"));
        // Two lines come from the break in the first paragraph, three from the wrapped block and
        // one from the last paragraph.
        QCOMPARE(candidate.lines.size(), 6);
        QCOMPARE(candidate.lines[3].size(), 105);
        QCOMPARE(candidate.metadata["source_type"], "docx");
        QCOMPARE(candidate.metadata["import_method"], "Word");
        QCOMPARE(candidate.metadata["wrapped_long_lines"], true);
        QCOMPARE(candidate.errors.size(), size_t(2));
        QCOMPARE(candidate.errors[0].unit, QStringLiteral("Word paragraph/break"));
        QCOMPARE(candidate.errors[0].number, 3);
        QCOMPARE(candidate.errors[0].column, 150);
        QCOMPARE(candidate.errors[0].review_line, std::optional<int>(4));
        QCOMPARE(candidate.errors[0].review_column, std::optional<int>(49));
        QCOMPARE(candidate.errors[1].review_line, std::optional<int>(6));
        QCOMPARE(candidate.errors[1].review_column, std::optional<int>(1));
        const QStringList review = candidate.review_text.split(QLatin1Char('\n'));
        // Both positions of a problem must lead to the same character, once in the candidate's
        // text and once in the problem's own. They count from 1, hence the subtractions.
        for (const FormatDiagnostic &error : candidate.errors) {
            QCOMPARE(review[*error.review_line - 1][*error.review_column - 1], error.text[error.column - 1]);
        }
        QCOMPARE(failure_of(write_docx(QStringLiteral("blank.docx"), {QStringLiteral("  "), QString()})),
                 WORD_EMPTY_MESSAGE);
    }

    void review_locations_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("review_column");
        const QString three_runs = repeat(QLatin1Char('a'), 100) + QLatin1Char(' ') + repeat(QLatin1Char('b'), 105) +
                                   QLatin1Char(' ') + repeat(QLatin1Char('c'), 40);
        QTest::newRow("second wrapped line") << QStringList{three_runs} << 1 << 150 << 2 << 49;
        // Wrapping drops the three leading blanks, so column 4 of the block becomes column 1.
        QTest::newRow("leading spaces") << QStringList{QStringLiteral("   [x")} << 1 << 4 << 1 << 1;
        // A column below 1 is raised to 1.
        QTest::newRow("column zero") << QStringList{QStringLiteral("[x")} << 1 << 0 << 1 << 1;
        QTest::newRow("end of line") << QStringList{three_runs} << 1 << 101 << 1 << 101;
        QTest::newRow("after blank block")
            << QStringList{QStringLiteral(" "), QStringLiteral("[x")} << 2 << 1 << 2 << 1;
        QTest::newRow("after three lines") << QStringList{three_runs, QStringLiteral("[x")} << 2 << 1 << 4 << 1;
        // Block 2 does not exist, so no location is attached; the zeros are what value_or gives
        // below for an unset one.
        QTest::newRow("no such block") << QStringList{QStringLiteral("[x")} << 2 << 1 << 0 << 0;
    }
    void review_locations()
    {
        QFETCH(QStringList, blocks);
        QFETCH(int, number);
        QFETCH(int, column);
        QFETCH(int, line);
        QFETCH(int, review_column);
        std::vector<QStringList> wrapped;
        for (const QString &block : blocks) {
            // The blocks are wrapped here as the preparation would do it, because the function
            // needs both forms: it finds a place by comparing a block with its pieces.
            wrapped.push_back(text_processing::wrap_at_nearest_space(block, 108));
        }
        std::vector<FormatDiagnostic> errors(1);
        errors[0].number = number;
        errors[0].column = column;
        attach_docx_review_locations(errors, blocks, wrapped);
        QCOMPARE(errors[0].review_line.value_or(0), line);
        QCOMPARE(errors[0].review_column.value_or(0), review_column);
    }

    // Hostile sizes: one paragraph of a megabyte, a hundred thousand problems, a hundred
    // thousand speaker codes. Each costs memory in proportion to the text; their time
    // against plain text of the same size is a benchmark figure.
    void one_long_paragraph_keeps_its_codes()
    {
        // Codes far apart: each piece of the wrapping lies far from the nearest bracket.
        const QString words = QStringLiteral("word ").repeated(200000);
        const QString paragraph = QStringLiteral("[Speaker One] ") + words + QStringLiteral("[Speaker Two] ") + words +
                                  QStringLiteral("[Speaker Three]");
        const QString path = write_docx(QStringLiteral("long.docx"), {paragraph});
        // Made after the archive is written, so that the measurement starts with the preparation
        // and not with building the test file.
        const test::ResourceUse use;
        const ImportCandidate candidate = prepare_import_candidate(path, nullptr, fixed_time);
        QVERIFY2(use.grew_less_than(96 * test::ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));
        // Each cut replaces one space, so joining the lines with spaces must give the paragraph
        // back to the character.
        QCOMPARE(candidate.lines.join(QLatin1Char(' ')), paragraph);
        // About two million characters in lines near the target of 108 come to more than 18,000
        // lines; fewer would mean that stretches were left unwrapped.
        QVERIFY(candidate.lines.size() > 18000);
        // Equal counts on a line mean that no cut fell inside a code, which would leave its
        // opening bracket on one line and its closing one on the next.
        for (const QString &line : candidate.lines) {
            QCOMPARE(line.count(QLatin1Char('[')), line.count(QLatin1Char(']')));
        }
    }

    // Markup that would cost far more than the text it gives is refused, and what is read
    // costs memory in proportion to what it holds, and time in proportion to its size.
    void hostile_word_files_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("times");  // how often the body stands in the document, one after another
        QTest::addColumn<QString>("failure");
        QTest::addColumn<qint64>("peak");     // how far the peak resident size may rise
        QTest::addColumn<double>("seconds");  // how long the preparation may take
        constexpr qint64 MiB = test::ResourceUse::MiB;
        // A candidate holds its lines and the review text, each as long as the text in
        // UTF-16; the rest is a fixed allowance for the reader and the archive.
        const auto in_proportion = [](qint64 text_bytes) { return 96 * MiB + 6 * text_bytes; };
        // Rows with this value are held to their outcome and their memory, not to a time that
        // depends on the machine.
        const double unbounded = qInf();
        // The attributes are numbered because XML forbids the same name twice in one element,
        // which would be refused for another reason than the count.
        const auto attributes = [](int count) {
            QByteArray text;
            for (int i = 0; i < count; ++i) {
                text += " a" + QByteArray::number(i) + "=\"1\"";
            }
            return text;
        };
        QTest::newRow("line breaks only") << "<w:p><w:r>" + QByteArray("<w:br/>").repeated(2000000) + "</w:r></w:p>"
                                          << 1 << WORD_EMPTY_MESSAGE << in_proportion(0) << unbounded;
        QTest::newRow("empty paragraphs")
            << QByteArray("<w:p/>").repeated(2000000) << 1 << WORD_EMPTY_MESSAGE << in_proportion(0) << unbounded;
        // One element with 200,000 attributes, and in the next row 200,000 open elements inside
        // each other. Both are refused although each holds the text x, so the bound concerns the
        // markup and not what it yields.
        QTest::newRow("an element of many attributes")
            << "<w:p><w:r" + attributes(200000) + "><w:t>x</w:t></w:r></w:p>" << 1
            << text_processing::DOCX_INVALID_DATA_MESSAGE << in_proportion(0) << unbounded;
        QTest::newRow("deep nesting") << "<w:p>" + QByteArray("<w:r>").repeated(200000) + "<w:t>x</w:t>" +
                                             QByteArray("</w:r>").repeated(200000) + "</w:p>"
                                      << 1 << text_processing::DOCX_INVALID_DATA_MESSAGE << in_proportion(0)
                                      << unbounded;
        // A thousand attributes and a thousand levels are accepted. The value "/>" and the tags
        // inside a comment and a CDATA section do not open or close anything, so a count that took
        // them for markup would come out wrong.
        QTest::newRow("attributes and nesting within the bounds")
            << "<w:p" + attributes(1000) + ">" + QByteArray("<w:r a=\"/>\">").repeated(1000) +
                   "<w:t>x</w:t><!-- <w:r> --><![CDATA[<w:r>]]>" + QByteArray("</w:r>").repeated(1000) + "</w:p>"
            << 1 << QString() << in_proportion(1) << unbounded;
        // One long paragraph, codes far apart and a bracket left open at its end, whose
        // place in the wrapped lines is looked for; and markup that gives almost no text.
        const QByteArray words = QByteArray("word ").repeated(4000000);
        // An open parenthesis is a formatting problem and no reason to refuse the file, so no
        // failure is expected. The text has 40,000,028 bytes, which allows 96 MiB and 240,000,168
        // bytes more.
        QTest::newRow("one long paragraph")
            << "<w:p><w:r><w:t>[Speaker One] " + words + "[Speaker Two] " + words + "(</w:t></w:r></w:p>" << 1
            << QString() << in_proportion(2 * words.size() + 28) << unbounded;
        QTest::newRow("empty runs") << "<w:p>" + QByteArray("<w:r/>").repeated(3000000) +
                                           "<w:r><w:t>x</w:t></w:r></w:p>"
                                    << 1 << QString() << in_proportion(1) << unbounded;
        const auto run_with_value = [](int length) {
            return "<w:p><w:r w:rsidR=\"" + QByteArray(length, 'a') + "\"><w:t>x</w:t></w:r></w:p>";
        };
        // Eight million characters in one value are accepted and twenty million, in the next row,
        // are refused: the bound lies between them.
        QTest::newRow("a long attribute value")
            << run_with_value(8000000) << 1 << QString() << in_proportion(1) << unbounded;
        QTest::newRow("an attribute value past the bound")
            << run_with_value(20000000) << 1 << text_processing::DOCX_INVALID_DATA_MESSAGE << in_proportion(0)
            << unbounded;
        // XML does not allow two hyphens in a row inside a comment, so every second one becomes a
        // space. The length stays at twenty million and is what sets this comment apart.
        QTest::newRow("a comment past the bound")
            << "<w:p><!--" + QByteArray(20000000, '-').replace("--", "- ") + "--><w:r><w:t>x</w:t></w:r></w:p>" << 1
            << text_processing::DOCX_INVALID_DATA_MESSAGE << in_proportion(0) << unbounded;
        // Small archives of many short paragraphs: each block and line costs its own few
        // characters, not a buffer of the reader's. A thousand lines told apart by number,
        // as a transcript's lines are, repeated.
        QByteArray short_lines;
        // Padding the number to three digits makes all thousand paragraphs the same length, 45
        // bytes. The row below needs this to cut between two paragraphs.
        for (int i = 0; i < 1000; ++i) {
            short_lines +=
                "<w:p><w:r><w:t>[A] word " + QByteArray::number(i).rightJustified(3, '0') + "</w:t></w:r></w:p>";
        }
        // A thousandth of the size times 801 is the end of the 801st paragraph; with 911 full
        // thousands after it, the document has 911,801.
        QTest::newRow("911,801 short paragraphs")
            << short_lines.left(short_lines.size() / 1000 * 801) + short_lines.repeated(911) << 1 << QString()
            << 300 * MiB << unbounded;
        // The test multiplies the thousand paragraphs by 5700, so the table holds 45,000 bytes in
        // place of the 256,500,000 of the whole body.
        QTest::newRow("5.7 million short paragraphs near the size cap")
            << short_lines << 5700 << QString() << 1536 * MiB << unbounded;
        // Twenty million breaks, each ending an empty block, give no text and are refused
        // as quickly as their size allows, at little more than the cost of the part itself.
        QTest::newRow("twenty million line breaks")
            << "<w:p><w:r>" + QByteArray("<w:br/>").repeated(1000) + "</w:r></w:p>" << 20000 << WORD_EMPTY_MESSAGE
            << 256 * MiB << 1.5;
        // Each element within the bound of attributes, the document far past what its
        // reading may cost.
        QTest::newRow("30,000 paragraphs of 1,024 attributes")
            << "<w:p" + attributes(1024).replace("\"1\"", "\"\"") + "><w:r><w:t>x</w:t></w:r></w:p>" << 30000
            << text_processing::DOCX_INVALID_DATA_MESSAGE << 400 * MiB << 5.0;
        // Five million paragraphs, each name of which the reader would look up through a
        // thousand namespace declarations, newest first.
        QByteArray declarations;
        // Each declaration has a prefix and an address of its own, so that all of them are in
        // force for the paragraphs below.
        for (int i = 0; i < 1024; ++i) {
            declarations += " xmlns:a" + QByteArray::number(i) + "=\"urn:a" + QByteArray::number(i) + "\"";
        }
        // Fifty blocks of 100,000 paragraphs make the five million. Each block repeats the
        // declarations on its own outer element.
        QTest::newRow("5 million paragraphs below 1,024 namespaces")
            << "<w:sdt" + declarations + ">" + QByteArray("<w:p/>").repeated(100000) + "</w:sdt>" << 50
            << text_processing::DOCX_INVALID_DATA_MESSAGE << 256 * MiB << 5.0;
        // What a word processor writes, read in full: a hundred thousand formatted
        // paragraphs below the thirty-odd namespaces of its root.
        QByteArray root;
        for (const char *prefix :
             {"wpc",  "cx",     "cx1",    "cx2", "cx3",   "cx4",      "cx5",   "cx6",  "cx7", "cx8", "mc",
              "aink", "am3d",   "o",      "oel", "r",     "m",        "v",     "wp14", "wp",  "w10", "w14",
              "w15",  "w16cex", "w16cid", "w16", "w16du", "w16sdtdh", "w16se", "wpg",  "wpi", "wne", "wps"}) {
            // The prefix w is not in the list because the root element already declares it. The
            // paragraph below uses w14, which has to be declared here for the document to be
            // valid.
            root += " xmlns:" + QByteArray(prefix) + "=\"urn:" + prefix + "\"";
        }
        // The code and the words after it stand in separate runs with separate formatting, so "[I]
        // so we went there." has to be put together from two pieces of text.
        const QByteArray formatted_paragraph =
            "<w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"5E6F7A8B\" w:rsidR=\"00C12345\" w:rsidRDefault=\"00C12345\" "
            "w:rsidP=\"00D67890\"><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/><w:rPr>"
            "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/><w:lang w:val=\"en-GB\"/></w:rPr></w:pPr>"
            "<w:r w:rsidRPr=\"00E11111\"><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/><w:b/>"
            "<w:bCs/><w:lang w:val=\"en-GB\"/></w:rPr><w:t>[I]</w:t></w:r><w:r w:rsidRPr=\"00E11111\"><w:rPr>"
            "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/><w:lang w:val=\"en-GB\"/></w:rPr>"
            "<w:t xml:space=\"preserve\"> so we went there.</w:t></w:r></w:p>";
        QTest::newRow("100,000 formatted paragraphs")
            << "<w:sdt" + root + "><w:sdtContent>" + formatted_paragraph.repeated(1000) + "</w:sdtContent></w:sdt>"
            << 100 << QString() << 256 * MiB << unbounded;
    }
    void hostile_word_files()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, times);
        QFETCH(QString, failure);
        QFETCH(qint64, peak);
        QFETCH(double, seconds);
        // The body is multiplied only here, to keep the table small. The product is a temporary
        // that is gone before the measurement begins on the next line.
        const QString path = write_docx_body(QStringLiteral("hostile.docx"), body.repeated(times));
        const test::ResourceUse use;
        // The outcome is checked ahead of the figures, so a file refused for the wrong reason is
        // reported as that and not as a matter of cost.
        QCOMPARE(failure_of(path), failure);
        QVERIFY2(use.grew_less_than(peak), qPrintable(QString::number(use.peak_growth())));
        QVERIFY2(use.took_less_than(seconds), qPrintable(QString::number(use.seconds())));
    }

    void cancel_reaches_a_long_pasted_line()
    {
        const QString line = QStringLiteral("word ").repeated(400000);
        // The polls of the preparation around the wrapping, read from a line that needs no
        // cut, and those of the cutting at spaces alone.
        PollCountingCancel around;
        (void)prepare_pasted_import_candidate(QStringLiteral("p"), QStringLiteral("word"), &around, fixed_time);
        // Wrapping the same line alone shows how many polls the cutting makes, without the steps
        // before and after it.
        PollCountingCancel cutting;
        (void)text_processing::wrapped_utf16_line_ranges(line, IMPORT_WRAP_TARGET_CHARACTERS, &cutting);
        // Makes sure that the cutting itself looks at the event often in two million characters; a
        // handful of polls would leave a cancel waiting.
        QVERIFY(cutting.polls() > 10000);
        // Asked for once the cutting is through, while the pieces are put together again
        // round speaker codes: a run that no longer looks there ends uncancelled.
        PollCountingCancel cancel(around.polls() + cutting.polls() + 1);
        // If the surrounding steps poll 3 times and the cutting 20,000 times, the cancel starts at
        // poll 20,004. The two parts together do not get that far, so the exception takes a
        // further poll from the joining of the pieces.
        QVERIFY_EXCEPTION_THROWN(prepare_pasted_import_candidate(QStringLiteral("p"), line, &cancel, fixed_time),
                                 text_processing::TextProcessingCancelled);
    }

    void many_bracket_problems_are_located()
    {
        QStringList paragraphs;
        for (int i = 0; i < 100000; ++i) {
            // Each paragraph leaves a parenthesis open at column 3. One problem for each paragraph
            // also shows that an open comment does not swallow the paragraphs after it.
            paragraphs << QStringLiteral("x (");
        }
        const QString path = write_docx(QStringLiteral("brackets.docx"), paragraphs);
        const test::ResourceUse use;
        const ImportCandidate candidate = prepare_import_candidate(path, nullptr, fixed_time);
        QVERIFY2(use.grew_less_than(256 * test::ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));
        QCOMPARE(candidate.errors.size(), size_t(100000));
        QCOMPARE(candidate.errors.back().review_line, std::optional<int>(100000));
        QCOMPARE(candidate.errors.back().review_column, std::optional<int>(3));
    }

    void many_speaker_codes_are_listed_once()
    {
        QStringList lines;
        for (int i = 0; i < 100000; ++i) {
            lines << QStringLiteral("[S%1] hi [S%2]").arg(i).arg(i / 2);
        }
        ImportCandidate candidate;
        candidate.lines = lines;
        const test::ResourceUse use;
        const QStringList codes = candidate_speaker_codes(candidate);
        // The list made straight from the lines has to agree with the one made through a
        // candidate.
        const QStringList listed = transcript_speaker_codes(lines);
        QVERIFY2(use.grew_less_than(256 * test::ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));
        QCOMPARE(codes.size(), 100000);
        QCOMPARE(codes.front(), QStringLiteral("S0"));
        QCOMPARE(codes.back(), QStringLiteral("S99999"));
        QCOMPARE(listed, codes);
    }

    void pasted_text_becomes_candidate()
    {
        // 14 + 85 + 18 characters make 117, more than the target of 108, so the line is long
        // enough to be considered for a cut.
        const QString long_line =
            QStringLiteral("[Speaker One] ") + repeat(QLatin1Char('x'), 85) + QStringLiteral(" [Speaker Two] end");
        // Pasted text may hold U+FFFD, which makes a text file be refused. The line ends LF and CR
        // LF are mixed, and the last one adds no empty line.
        const QString pasted = QStringLiteral("(open\n") + long_line + QStringLiteral("\r\n\xFFFD\n");
        const ImportCandidate candidate =
            prepare_pasted_import_candidate(QStringLiteral(" con "), pasted, nullptr, fixed_time);
        // The name is taken as given, blanks and all, and although it is a reserved one: pasting
        // does not check it, unlike the preparation of a file. The two spaces in the metadata
        // below are the name's own and the one before the parenthesis.
        QCOMPARE(candidate.file_name, QStringLiteral(" con "));
        // The space nearest 108 lies inside "[Speaker Two]"; the code stays whole on one line.
        QCOMPARE(candidate.lines, (QStringList{QStringLiteral("(open"), long_line, QStringLiteral("\uFFFD")}));
        QCOMPARE(candidate.errors.size(), size_t(1));
        QCOMPARE(candidate.errors[0].number, 1);
        QCOMPARE(candidate.metadata["original_filename"], " con  (pasted text)");
        QCOMPARE(candidate.metadata["source_type"], "pasted");
        // The flag tells whether a cut was made, not whether a line was longer than the target.
        QCOMPARE(candidate.metadata["wrapped_long_lines"], false);
        const QString longer = long_line + QStringLiteral(" ") + repeat(QLatin1Char('y'), 100);
        const ImportCandidate wrapped =
            prepare_pasted_import_candidate(QStringLiteral("w"), longer, nullptr, fixed_time);
        // The cut falls at the space after the first 117 characters and removes it, which leaves
        // the hundred letters as a line of their own.
        QCOMPARE(wrapped.lines, (QStringList{long_line, repeat(QLatin1Char('y'), 100)}));
        QCOMPARE(wrapped.metadata["wrapped_long_lines"], true);
        // Empty pasted text gives a candidate without lines, where an empty text file is refused
        // with a message.
        const ImportCandidate blank =
            prepare_pasted_import_candidate(QStringLiteral("b"), QString(), nullptr, fixed_time);
        QVERIFY(blank.lines.isEmpty());
        QCOMPARE(blank.metadata["wrapped_long_lines"], false);
    }

    void split_last_extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << "a.txt"
                               << "a"
                               << ".txt";
        QTest::newRow("two") << "a.docx.txt"
                             << "a.docx"
                             << ".txt";
        // A dot at the very start or the very end begins no extension, so such a name stays whole
        // in the stem. In each row stem and suffix put together give the name again.
        QTest::newRow("hidden") << ".txt"
                                << ".txt"
                                << "";
        QTest::newRow("trailing dot") << "a."
                                      << "a."
                                      << "";
        QTest::newRow("none") << "notes"
                              << "notes"
                              << "";
    }
    void split_last_extension()
    {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QFETCH(QString, suffix);
        const FileNameParts parts = corpus_import::split_last_extension(name);
        QCOMPARE(parts.stem, stem);
        QCOMPARE(parts.suffix, suffix);
    }

    void corpus_names_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        const QString empty = QStringLiteral("Please enter a text-file name.");
        const QString reserved = QStringLiteral("That name is reserved by Windows. Please choose another name.");
        const QString period = QStringLiteral("Text-file names cannot end with a period or space.");
        QTest::newRow("absent") << QString() << "" << empty;
        // The control character U+001C counts as a blank here and is trimmed like the space and
        // the tab.
        QTest::newRow("blank") << " \t\x1c"
                               << "" << empty;
        // Once trimmed, this is nothing but an extension, and removing it leaves no name.
        // split_last_extension treats such a name the other way and keeps it as the stem.
        QTest::newRow("bare extension") << " .DOCX "
                                        << "" << empty;
        QTest::newRow("txt upper") << "Interview 3.TXT"
                                   << "Interview 3"
                                   << "";
        // The blank in front of the extension becomes a trailing one when the extension goes, so
        // the name has to be trimmed again after that.
        QTest::newRow("space before ext") << "Interview 3 .docx"
                                          << "Interview 3"
                                          << "";
        QTest::newRow("project ext") << "Interview 3.veldran"
                                     << "Interview 3"
                                     << "";
        // One extension is removed and the text before it is left alone, even if it ends like
        // another.
        QTest::newRow("last ext only") << "a.txt.docx"
                                       << "a.txt"
                                       << "";
        // Removing .txt leaves a single dot, which has a message of its own; three dots without an
        // extension fall under the rule for a trailing period.
        QTest::newRow("dots") << "..txt"
                              << ""
                              << "Please choose a descriptive text-file name.";
        QTest::newRow("three dots") << "..."
                                    << "" << period;
        // The face takes two UTF-16 units, so the name has 201 units but 200 characters and
        // passes: the limit counts characters.
        QTest::newRow("200") << repeat(QLatin1Char('n'), 199) + QStringLiteral("\U0001F600") << ""
                             << "";
        // Too long and full of forbidden characters at once; the message shows that the length is
        // checked first.
        QTest::newRow("201 with colon") << repeat(QLatin1Char(':'), 201) << ""
                                        << "Text-file names must contain no more than 200 characters.";
        // The e and its accent are two characters that compose to one, so the limit is applied
        // after composing: 201 before, 200 after.
        QTest::newRow("composes to 200") << repeat(QLatin1Char('n'), 199) + QStringLiteral("e\u0301") << ""
                                         << "";
        // Of two forbidden characters the first in the name is reported.
        QTest::newRow("colon first") << "a:b/c"
                                     << ""
                                     << "The character \u201C:\u201D cannot be used in a text-file name.";
        // The character is shown escaped, the backslash doubled and invisible characters by their
        // code, as the next rows have it, so that the user can see what is meant.
        QTest::newRow("backslash") << "a\\b"
                                   << ""
                                   << "The character \u201C\\\\\u201D cannot be used in a text-file name.";
        QTest::newRow("zero width") << "a\u200Bb"
                                    << ""
                                    << "The character \u201C\\u200b\u201D cannot be used in a text-file name.";
        QTest::newRow("tab") << "a\tb"
                             << ""
                             << "The character \u201C\\t\u201D cannot be used in a text-file name.";
        QTest::newRow("bell") << "a\x07"
                              << ""
                              << "The character \u201C\\x07\u201D cannot be used in a text-file name.";
        // No-break spaces are trimmed at the ends and kept inside the name.
        QTest::newRow("no-break inside") << "\u00A0a\u00A0b\u00A0"
                                         << "a\u00A0b"
                                         << "";
        QTest::newRow("trailing period") << "Notes."
                                         << "" << period;
        // Both rules apply to this name, and the trailing period is reported ahead of the reserved
        // word.
        QTest::newRow("CON.") << "CON."
                              << "" << period;
        QTest::newRow("con") << "con"
                             << "" << reserved;
        // The part before the dot decides, in any case of letters: Windows reserves a device name
        // also when an extension follows.
        QTest::newRow("Aux.notes") << "Aux.notes"
                                   << "" << reserved;
        QTest::newRow("lpt9") << "lpt9"
                              << "" << reserved;
        QTest::newRow("con.txt") << "con.txt"
                                 << "" << reserved;
        // Near misses of the reserved names. COM10 and COM0 lie outside COM1 to COM9, and the
        // blank in "CON .notes" makes its first part another word.
        for (const char *accepted : {"CONSOLE", "COM10", "COM0", "CON_1", "CON .notes"}) {
            QTest::newRow(accepted) << accepted << accepted << "";
        }
    }
    void corpus_names()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, name);
        QFETCH(QString, error);
        const NameCheck check = normalize_corpus_name(proposed);
        if (error.isEmpty()) {
            QVERIFY2(!check.error, qPrintable(check.error.value_or(QString())));
            // The rows about length leave the expected name empty, and for them it is enough that
            // some name comes back without an error.
            if (!name.isEmpty()) {
                QCOMPARE(check.name, name);
            }
            QVERIFY(!check.name.isEmpty());
        } else {
            QCOMPARE(check.error.value_or(QString()), error);
            // A refused proposal must not leave a half-cleaned name that a caller could use.
            QVERIFY(check.name.isEmpty());
        }
    }

    void candidate_codes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("unattributed");
        // A and a are two codes here, since the list goes by exact spelling, and the code inside
        // the comment is left out. The second A does not appear again.
        QTest::newRow("first appearance")
            << QStringList{"[A] x [B] y", "[A] (see [C]) z", "[a] w"} << QStringList{"A", "B", "a"} << false;
        // Empty brackets give an empty code, and blanks inside brackets are kept. The index over
        // the corpus trims codes and drops empty ones, so the two lists can differ.
        QTest::newRow("empty and blanks")
            << QStringList{"[] x", "[ Ann  B ] y"} << QStringList{"", " Ann  B "} << false;
        // "[Ann" without a closing bracket is plain text, so the opening has no speaker. In the
        // second line the code runs from the first opening bracket to the first closing one.
        QTest::newRow("unclosed and nested") << QStringList{"[Ann", "[A-[1] x"} << QStringList{"A-[1"} << true;
        // The comment is left open at the end of the first line and runs on, so the B on the next
        // line is hidden inside it.
        QTest::newRow("unclosed comment") << QStringList{"[A] x (aside", "[B] y"} << QStringList{"A"} << false;
        // Comments and blank lines before the first code are not speech, so the opening does not
        // count as unattributed.
        QTest::newRow("comment then code") << QStringList{"(intro)", "  ", "[A] hi"} << QStringList{"A"} << false;
        QTest::newRow("text then code") << QStringList{"hello", "[A] hi"} << QStringList{"A"} << true;
        // There is no code at all, but also no text outside comments; the row below differs by its
        // visible word.
        QTest::newRow("only comments") << QStringList{"(a)", " (b ["} << QStringList{} << false;
        QTest::newRow("plain text") << QStringList{"hello"} << QStringList{} << true;
    }
    void candidate_codes()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, codes);
        QFETCH(bool, unattributed);
        ImportCandidate candidate;
        candidate.lines = lines;
        QCOMPARE(candidate_speaker_codes(candidate), codes);
        // The call also stores its findings in the candidate, both the codes and the flag for the
        // opening.
        QCOMPARE(candidate.speaker_codes, std::optional<QStringList>(codes));
        QCOMPARE(candidate.has_unattributed_opening, std::optional<bool>(unattributed));
        // The same from the masked text an import makes once for the codes and the rows.
        ImportCandidate masked_once;
        masked_once.lines = lines;
        QCOMPARE(candidate_speaker_codes(masked_once, comment_masked_lines(lines)), codes);
        QCOMPARE(masked_once.has_unattributed_opening, std::optional<bool>(unattributed));
    }

    void cached_empty_codes_are_kept()
    {
        ImportCandidate candidate;
        candidate.lines = QStringList{"[A] hi"};
        // An empty list is a value and differs from an unset one. The function returns it without
        // reading the lines, where it would find A, and so leaves the flag for the opening unset.
        candidate.speaker_codes = QStringList();
        QCOMPARE(candidate_speaker_codes(candidate), QStringList());
        QVERIFY(!candidate.has_unattributed_opening);
    }

    void new_speaker_codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("unavailable");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("error");
        const QString invisible = QStringLiteral("Speaker codes cannot contain control or invisible characters.");
        QTest::newRow("blank") << " \t " << QStringList() << ""
                               << "Please enter a speaker code.";
        // One hundred characters are the most allowed; the next row has one more.
        QTest::newRow("100") << repeat(QLatin1Char('x'), 100) << QStringList() << repeat(QLatin1Char('x'), 100) << "";
        QTest::newRow("101") << repeat(QLatin1Char('x'), 101) << QStringList() << ""
                             << "Speaker codes cannot be longer than 100 characters.";
        // Trimming and composing come before the count: the 101 characters between the blanks
        // become 100.
        QTest::newRow("composes") << " " + repeat(QLatin1Char('x'), 99) + "e\u0301 " << QStringList()
                                  << repeat(QLatin1Char('x'), 99) + "\u00E9"
                                  << "";
        QTest::newRow("bracket") << "A]" << QStringList() << ""
                                 << "Do not include square brackets or line breaks.";
        QTest::newRow("line feed") << "A\nB" << QStringList() << ""
                                   << "Do not include square brackets or line breaks.";
        QTest::newRow("paragraph separator") << QStringLiteral("A\u2029B") << QStringList() << ""
                                             << "Do not include square brackets or line breaks.";
        // A parenthesis in a code would start a comment and hide the closing bracket, so the code
        // could not be found again in the text.
        QTest::newRow("parenthesis") << "Wang (Mr" << QStringList() << ""
                                     << "Do not include parentheses: they mark comments.";
        // Inside the code a tab is refused, while the tab in the blank row above is trimmed away
        // without this message.
        QTest::newRow("tab") << "A\tB" << QStringList() << "" << invisible;
        QTest::newRow("zero width") << "A\u200BB" << QStringList() << "" << invisible;
        QTest::newRow("private use") << "A\uE000" << QStringList() << "" << invisible;
        QTest::newRow("no-break space") << "A\u00A0B" << QStringList() << "A\u00A0B"
                                        << "";
        // The comparison ignores blanks around the new code and the case of letters. The message
        // quotes the code as typed, without those blanks.
        QTest::newRow("in use") << " ann " << QStringList{"B", "ANN"} << ""
                                << "The speaker code \u201Cann\u201D is already in use.";
        // Full folding turns the sharp s into ss, so both spellings count as one code.
        QTest::newRow("full folding") << "Straße" << QStringList{"STRASSE"} << ""
                                      << "The speaker code \u201CStraße\u201D is already in use.";
        // The codes in use are compared as they stand, without trimming, so the caller has to pass
        // them trimmed for a match to be found.
        QTest::newRow("untrimmed unavailable") << "Ann" << QStringList{" Ann "} << "Ann"
                                               << "";
    }
    void new_speaker_codes()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, unavailable);
        QFETCH(QString, cleaned);
        QFETCH(QString, error);
        const SpeakerCodeCheck check = validate_new_speaker_code(code, unavailable);
        // An unset code and an unset message both read as empty here, so a row with an error
        // expects no code and a row with a code expects no error.
        QCOMPARE(check.code.value_or(QString()), cleaned);
        QCOMPARE(check.error.value_or(QString()), error);
    }

    void code_replacement_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("old_code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("around comment") << "[a] x (said [A]) [A] y"
                                        << "A"
                                        << "[Bo] x (said [A]) [Bo] y";
        // The inner closing parenthesis does not end the comment; it ends with the one that
        // matches the first, and the code after it is visible again.
        QTest::newRow("nested comment") << "(a (b) [A]) [A]"
                                        << "A"
                                        << "(a (b) [A]) [Bo]";
        // With no closing parenthesis, everything to the end of the line is comment and stays as
        // it was.
        QTest::newRow("unclosed comment") << "[A] (aside [A]"
                                          << "A"
                                          << "[Bo] (aside [A]";
        // A closing parenthesis without an opening one changes nothing for what follows.
        QTest::newRow("stray closing") << "x) [A]"
                                       << "A"
                                       << "x) [Bo]";
        // The bracket must hold exactly the code: a list of codes or a blank on either side is no
        // match.
        QTest::newRow("more in bracket") << "[A, B] [ A] [A ]"
                                         << "A"
                                         << "[A, B] [ A] [A ]";
        // The code is taken literally. Used as a pattern, .* would also match the second bracket.
        QTest::newRow("pattern characters") << "[.*] [ab]"
                                            << ".*"
                                            << "[Bo] [ab]";
        // Letters are matched one to one, so the capital sharp s equals the small one, but the two
        // letters SS do not. The check for new codes is stricter and folds STRASSE and Straße
        // together.
        QTest::newRow("sharp s one to one") << "[STRASSE] [straße] [STRAẞE]"
                                            << "Straße"
                                            << "[STRASSE] [Bo] [Bo]";
        // The parenthesis inside the bracket opens a comment that hides the closing bracket, so
        // such a code is not replaced even by its exact spelling.
        QTest::newRow("code with parenthesis") << "[A(1] x"
                                               << "A(1"
                                               << "[A(1] x";
    }
    void code_replacement()
    {
        QFETCH(QString, line);
        QFETCH(QString, old_code);
        QFETCH(QString, expected);
        QCOMPARE(replace_transcript_speaker_code({line, QStringLiteral("plain")}, old_code, QStringLiteral("Bo")),
                 (QStringList{expected, QStringLiteral("plain")}));
    }

    void speaker_code_index()
    {
        CorpusTable table;
        QVERIFY(corpus_speaker_code_index(table, std::nullopt, std::nullopt).empty());
        // Neither the bracket with a blank nor the Q inside the comment gets an entry, which
        // leaves two codes in both texts together.
        table = table.appended(build_corpus_rows(QStringLiteral("one"), {"intro", "[Ab] x", "[ ] y (see [Q])"}));
        table = table.appended(build_corpus_rows(QStringLiteral("two"), {"[AB] z", "[Cy] w"}));
        const auto index = corpus_speaker_code_index(table, std::nullopt, std::nullopt);
        QCOMPARE(index.size(), size_t(2));
        // Spellings that fold alike share one entry, shown in the spelling met first: Ab in the
        // first text, although the second has AB.
        QCOMPARE(index[0].canonical, QStringLiteral("Ab"));
        QCOMPARE(index[0].files.to_list(), (QStringList{"one", "two"}));
        QCOMPARE(index[1].key, QStringLiteral("cy"));
        // The text to leave out is matched by its exact name, so "ONE" excludes nothing.
        QCOMPARE(corpus_speaker_code_index(table, QStringLiteral("ONE"), std::nullopt)[0].files.to_list(),
                 (QStringList{"one", "two"}));
        // Without the first text the spelling of the second becomes the first one met. The wanted
        // list, given folded, removes the other code of that text.
        const auto excluded = corpus_speaker_code_index(table, QStringLiteral("one"), QStringList{"ab"});
        QCOMPARE(excluded.size(), size_t(1));
        QCOMPARE(excluded[0].canonical, QStringLiteral("AB"));
        QVERIFY(corpus_speaker_code_index(table, std::nullopt, QStringList{"zz"}).empty());
    }

    // A question's list of texts is a view of the index's list, which goes on growing and
    // moves to larger room as it does: each view keeps the names it was taken with, and a
    // later view of the same list begins with it, as a list of the same names does.
    void views_of_a_growing_list_keep_their_names()
    {
        GrowingNames growing;
        // Starts with the view of the empty list, so the view at position n was taken with n names
        // in it.
        std::vector<ListedNames> views{growing.names()};
        QStringList names;
        for (int i = 0; i < 70; ++i) {
            names << QStringLiteral("text %1").arg(i);
            growing.append(names.back());
            views.push_back(growing.names());
        }
        for (int taken = 0; taken < int(views.size()); ++taken) {
            const ListedNames &view = views[size_t(taken)];
            QCOMPARE(view.to_list(), names.mid(0, taken));
            QVERIFY(views.back().begins_with(view));
            // An earlier view is shorter and cannot begin with the last one. The comparison holds
            // for the last view alone, against itself.
            QCOMPARE(view.begins_with(views.back()), taken == int(views.size()) - 1);
            // A list built separately shares no storage with the views, so the answer has to come
            // from the names and not from a common origin.
            QVERIFY(ListedNames(names).begins_with(view));
            QCOMPARE(ListedNames(names.mid(0, taken)), view);
        }
        QVERIFY(!views.back().begins_with(ListedNames{QStringLiteral("text 0"), QStringLiteral("other")}));
        QVERIFY(ListedNames().begins_with(ListedNames()));
    }

    // The kept index against a fresh walk over every row, as the corpus changes under it:
    // texts added, one replaced in the middle, one renamed, one dropped; each text left out
    // in turn, so that the first spelling and the order of the codes follow the exclusion.
    void speaker_code_index_follows_the_corpus()
    {
        // Does by a plain walk over the rows what the kept index does step by step. It is written
        // for clearness, and any difference between the two is a failure.
        const auto walked = [](const CorpusTable &table, const std::optional<QString> &exclude,
                               const std::optional<QStringList> &wanted) {
            QHash<QString, int> at;
            std::vector<SpeakerCodeIndexEntry> index;
            std::vector<QStringList> files_of;
            for (size_t row = 0; row < table.row_count(); ++row) {
                if (exclude && table.file_name(row) == *exclude) {
                    continue;
                }
                for (const QString &code : table.speaker_name(row)) {
                    const QString spelling = code.trimmed();
                    const QString key = casefold_text(spelling);
                    // The wanted codes are folded but not trimmed, while the key is both. A wanted
                    // " nurse" therefore matches nothing.
                    if (code.isNull() || spelling.isEmpty() ||
                        (wanted && !std::any_of(wanted->begin(), wanted->end(),
                                                [&key](const QString &w) { return casefold_text(w) == key; }))) {
                        continue;
                    }
                    if (!at.contains(key)) {
                        // The size is read before the entry is added, so it is the position the
                        // new entry will have.
                        at.insert(key, int(index.size()));
                        index.push_back({key, spelling, {}});
                        files_of.emplace_back();
                    }
                    QStringList &files = files_of[size_t(at[key])];
                    // A text that uses a code on several lines is listed once, at its first use.
                    if (!files.contains(table.file_name(row))) {
                        files << table.file_name(row);
                    }
                }
            }
            for (size_t entry = 0; entry < index.size(); ++entry) {
                index[entry].files = files_of[entry];
            }
            return index;
        };
        // Makes a line such as "b=B:one,two a=a:one,two", in which the order of entries and texts,
        // the spelling and the key are all compared at once.
        const auto shown = [](const std::vector<SpeakerCodeIndexEntry> &index) {
            QStringList texts;
            for (const SpeakerCodeIndexEntry &entry : index) {
                texts << entry.key + QLatin1Char('=') + entry.canonical + QLatin1Char(':') +
                             entry.files.to_list().join(',');
            }
            return texts.join(QLatin1Char(' '));
        };

        CorpusSpeakerCodeIndex kept;
        CorpusTable table;
        std::vector<CorpusTable> tables;
        // Each table is made from the one before and kept, so that the index can be led through
        // the same changes in the same order later.
        const auto step = [&](const CorpusTable &next) {
            table = next;
            tables.push_back(next);
        };
        step(table.appended(build_corpus_rows(QStringLiteral("one"), {"[B] x", "[a] y", "[Nurse] z"})));
        // With the first text left out, this table gives a=A, b=b, nurse=NURSE; with it, b=B, a=a,
        // nurse=Nurse. Order and spelling both depend on the exclusion.
        step(table.appended(build_corpus_rows(QStringLiteral("two"), {"no code", "[A] [b] x", "[NURSE] y (see [Q])"})));
        step(table.appended(build_corpus_rows(QStringLiteral("three"), {"[C] x", "[b] y"})));
        step(table.with_text_replaced(QStringLiteral("two"), build_corpus_rows(QStringLiteral("two"), {"[D] [a] w"})));
        step(table.with_text_renamed(QStringLiteral("one"), QStringLiteral("uno")));
        step(table.appended(build_corpus_rows(QStringLiteral("four"), {"[  nurse ] v", "[ ] u"})));
        step(table.without_texts({QStringLiteral("three")}));
        // Going to an empty corpus and on from there shows whether anything of the old texts is
        // left in the index.
        step(CorpusTable());
        step(table.appended(build_corpus_rows(QStringLiteral("five"), {"[E] t"})));
        // No restriction, two codes with one of them given twice in different case, a code that
        // does not occur, and one with a blank that matches nothing.
        const std::vector<std::optional<QStringList>> wanted_sets{std::nullopt, QStringList{"b", "nurse", "B"},
                                                                  QStringList{"zz"}, QStringList{" nurse"}};
        for (const CorpusTable &each : tables) {
            // The same index object goes from table to table. A new one for each would pass
            // without testing how a change is taken over.
            kept.update(each);
            std::vector<std::optional<QString>> excluded{std::nullopt};
            for (const QString &name : each.file_names()) {
                excluded.emplace_back(name);
            }
            for (const auto &exclude : excluded) {
                for (const auto &wanted : wanted_sets) {
                    QCOMPARE(shown(kept.entries(exclude, wanted)), shown(walked(each, exclude, wanted)));
                }
            }
        }
    }

    void occurrence_report()
    {
        QStringList many;
        for (int i = 0; i < 25; ++i) {
            // The blanks around each line are missing from the expected report, so the lines are
            // trimmed there.
            many << QStringLiteral("  [ab] turn %1 ").arg(i + 1);
        }
        CorpusTable table;
        table = table.appended(build_corpus_rows(QStringLiteral("many"), many));
        // The code asked for stands inside a comment and the visible code is another, so this text
        // has no visible occurrence.
        table = table.appended(build_corpus_rows(QStringLiteral("hidden"), {"[B] (only [AB] here)"}));
        // "nope" is not in the table and still gets its heading, with the same words as a text
        // without the code. Line numbers of the incoming lines count from 1.
        const QString report = speaker_code_occurrence_report(table, QStringLiteral("AB"), {"many", "hidden", "nope"},
                                                              {"[B] x", "[Ab] y"}, QStringLiteral("new"));
        QStringList expected{QStringLiteral("Existing text \u2014 many")};
        // Both places marked %1 are filled by the one arg call. Of the 25 lines the first 20 are
        // listed, and the ellipsis below stands for the other five.
        for (int i = 0; i < 20; ++i) {
            expected << QStringLiteral("Line %1: [ab] turn %1").arg(i + 1);
        }
        expected << QStringLiteral("\u2026") << QString() << QStringLiteral("Existing text \u2014 hidden")
                 << QStringLiteral("No visible occurrence") << QString() << QStringLiteral("Existing text \u2014 nope")
                 << QStringLiteral("No visible occurrence") << QString() << QStringLiteral("Incoming text \u2014 new")
                 << QStringLiteral("Line 2: [Ab] y");
        QCOMPARE(report.split(QLatin1Char('\n')), expected);
        // Exactly twenty occurrences fit, so no ellipsis may follow: it marks that something was
        // left out.
        const QString twenty =
            speaker_code_occurrence_report(table, QStringLiteral("ab"), {}, many.mid(0, 20), QStringLiteral("n"));
        QVERIFY(!twenty.contains(QStringLiteral("\u2026")));
    }

    void summaries()
    {
        const std::vector<ImportOutcome> outcomes{
            {QStringLiteral("a.txt"), QStringLiteral("imported"), QString()},
            {QStringLiteral("b.txt"), QStringLiteral("problem"), QStringLiteral("bad bytes")},
            {QStringLiteral("c.pdf"), QStringLiteral("skipped"), QStringLiteral("unsupported file type")},
            {QStringLiteral("d.docx"), QStringLiteral("problem"), QStringLiteral("broken")},
            {QStringLiteral("e.txt"), QStringLiteral("other"), QString()},
        };
        // Five outcomes give counts of 1, 1 and 2: a status that is none of the three is neither
        // counted nor listed. Within a section the order is that of the outcomes.
        const ImportSummary summary = import_summary(outcomes, true);
        QCOMPARE(summary.kind, ImportSummary::Kind::Summary);
        QCOMPARE(summary.statement, QStringLiteral("Imported: 1    Skipped: 1    Problems: 2"));
        QCOMPARE(summary.details, QStringLiteral("Imported:\na.txt\n\nSkipped:\nc.pdf \u2014 unsupported file type"
                                                 "\n\nProblems:\nb.txt \u2014 bad bytes\nd.docx \u2014 broken"));
        QVERIFY(summary.has_problems);

        // Without the summary the first problem alone is told, and d.docx, the second one, is not
        // mentioned.
        const ImportSummary notice = import_summary(outcomes, false);
        QCOMPARE(notice.kind, ImportSummary::Kind::Notice);
        QCOMPARE(notice.notice, QStringLiteral("The file b.txt could not be imported:\nbad bytes"));
        // A skipped file is no problem, so there is nothing to tell without the summary. With no
        // outcomes there is nothing to tell even with it.
        QCOMPARE(import_summary({outcomes[0], outcomes[2]}, false).kind, ImportSummary::Kind::None);
        QCOMPARE(import_summary({}, true).kind, ImportSummary::Kind::None);
        const ImportSummary only_imported = import_summary({outcomes[0]}, true);
        // Sections without entries leave out their heading too.
        QCOMPARE(only_imported.details, QStringLiteral("Imported:\na.txt"));
        QVERIFY(!only_imported.has_problems);
    }

    void code_replacement_property()
    {
        // Only bracketed visible codes change; every other character keeps its place.
        QRandomGenerator random(2501);
        // The few characters make codes, comments and unmatched brackets frequent in short lines.
        // Z is not among them, so each Z in a result comes from a replacement.
        const QString alphabet = QStringLiteral("aA[]() x");
        for (int round = 0; round < 500; ++round) {
            QStringList lines;
            // The upper bound is excluded: one to four lines of 0 to 19 characters, which includes
            // empty lines.
            const int count = random.bounded(1, 5);
            for (int i = 0; i < count; ++i) {
                QString line;
                const int length = random.bounded(0, 20);
                for (int k = 0; k < length; ++k) {
                    line += alphabet[random.bounded(alphabet.size())];
                }
                lines << line;
            }
            const QStringList replaced =
                replace_transcript_speaker_code(lines, QStringLiteral("a"), QStringLiteral("Z"));
            QCOMPARE(replaced.size(), lines.size());
            for (int i = 0; i < lines.size(); ++i) {
                // The old and the new code have one character each, so a replacement cannot change
                // the length.
                QCOMPARE(replaced[i].size(), lines[i].size());
                // Turning Z back into a, and A into a on both sides, must give equal lines. This
                // shows that nothing but the letter of a code was touched.
                QString reverted = replaced[i];
                reverted.replace(QLatin1Char('Z'), QLatin1Char('a'));
                QString folded = lines[i];
                folded.replace(QLatin1Char('A'), QLatin1Char('a'));
                reverted.replace(QLatin1Char('A'), QLatin1Char('a'));
                QCOMPARE(reverted, folded);
                // The replacements equal the codes before less those still there, which stand in
                // comments. For "[a] (x[A])" the result is "[Z] (x[A])", and 1 = 2 - 1.
                QCOMPARE(replaced[i].count(QLatin1Char('Z')),
                         lines[i].count(QStringLiteral("[a]"), Qt::CaseInsensitive) -
                             replaced[i].count(QStringLiteral("[a]"), Qt::CaseInsensitive));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ImportPipelineTest)
#include "test_import_pipeline.moc"
