// The bundle of a compact cache file read in order and on several threads (one inflater,
// or a blob written in sections, each inflated on its own): wherever a threaded reading
// answers it agrees with the reading in order, it answers for bundles as the cache file
// writes them however the text is cut into pieces or sections, and damage is refused by
// all.

#include "analysis/index/bundle_reading.h"

#include "support/test_support.h"

#include <QtTest>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

using namespace veldran;
using namespace veldran::analysis_index;
using veldran::test::q;

namespace {

const QString names_of_texts[] = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("say \"hi\".txt"),
                                  QStringLiteral("\u00e9t\u00e9.txt")};

StoredNames stored_names()
{
    StoredNames names;
    for (const QString &name : names_of_texts) {
        names.add(name);
    }
    return names;
}

// A JSON string of the texts' names as the cache file writes it.
QByteArray json_name(int text)
{
    return text == 2 ? QByteArray("\"say \\\"hi\\\".txt\"") : "\"" + names_of_texts[text].toUtf8() + "\"";
}

// A bundle laid out as the cache file writes it: `words` words, each in the texts its
// number's bits pick. Awkward words hold what looks like the end of an entry.
QByteArray written_bundle(int words, bool awkward)
{
    QByteArray candidates;
    QByteArray counts;
    for (int i = 0; i < words; ++i) {
        QByteArray word = "w" + QByteArray::number(i);
        if (awkward && i % 5 == 1) {
            word = QByteArray::number(i) + "],[";
        } else if (awkward && i % 5 == 3) {
            word = "x" + QByteArray::number(i) + "]],[";
        }
        QByteArray list;
        for (int text = 0; text < 4; ++text) {
            if (((i + 1) >> text & 1) != 0) {
                list += (list.isEmpty() ? "" : ",") + json_name(text);
            }
        }
        candidates += (i == 0 ? "[\"" : ",[\"") + word + "\",[" + list + "]]";
        counts += (i == 0 ? "[\"" : ",[\"") + word + "\"," + QByteArray::number(i * 7 + 1) + "]";
    }
    return "{\"candidate_files\":[" + candidates + "],\"corpus_counts\":[" + counts + "]}";
}

QString describe(const StoredBundle &bundle, const WordTable &words)
{
    QStringList parts;
    for (const auto &entry : bundle.candidate_files) {
        QStringList names;
        for (const QString &name : *entry.second) {
            names << name;
        }
        parts << q(words.word(entry.first)) + ":" + names.join(',');
    }
    parts << QStringLiteral("|");
    for (const auto &entry : bundle.corpus_counts) {
        parts << q(words.word(entry.first)) + "=" + QString::number(entry.second);
    }
    parts << QStringLiteral("| holders");
    for (const std::uint32_t count : bundle.holders) {
        parts << QString::number(count);
    }
    parts << (bundle.holders_exact ? QStringLiteral("exact") : QStringLiteral("inexact"));
    return parts.join(' ');
}

// A bundle whose counts' key starts `before_end` bytes before the end of the first of
// two sections of `section_bytes`: the lists are words that compress poorly, the counts
// words that compress well, so that the first section is the larger once compressed, as
// a reader of two sections wants.
QByteArray key_across_sections(int before_end, int section_bytes)
{
    const QByteArray opening = "{\"candidate_files\":[";
    const int lists_size = section_bytes - before_end - opening.size() - 1;
    QByteArray lists;
    std::uint32_t state = 7;
    for (int i = 0; lists.size() < lists_size; ++i) {
        const QByteArray start = i == 0 ? "[\"" : ",[\"";
        const QByteArray end = "\",[\"a.txt\"]]";
        QByteArray word;
        for (int letter = 0; letter < 12; ++letter) {
            state = state * 1103515245u + 12345u;
            word += static_cast<char>('a' + (state >> 16) % 26);
        }
        const int room = lists_size - lists.size() - start.size() - end.size();
        if (room < 2 * word.size()) {
            word = word.left(1) + QByteArray(std::max(0, room - 1), 'q');
        }
        lists += start + word + end;
    }
    QByteArray counts;
    for (int i = 0; counts.size() < section_bytes * 3 / 2; ++i) {
        counts += (i == 0 ? "[\"" : ",[\"") + QByteArray(40, 'c') + QByteArray::number(i) + "\"," +
                  QByteArray::number(i + 1) + "]";
    }
    return opening + lists + "],\"corpus_counts\":[" + counts + "]}";
}

enum class Expect { both_read, in_order_only, neither };

}  // namespace

Q_DECLARE_METATYPE(Expect)

class WordIndexBundleTest : public QObject {
    Q_OBJECT

private slots:
    void readings_agree_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Expect>("expect");
        const QByteArray written = written_bundle(300, false);
        QTest::newRow("as written") << written << Expect::both_read;
        QTest::newRow("empty arrays") << QByteArray("{\"candidate_files\":[],\"corpus_counts\":[]}")
                                      << Expect::both_read;
        QTest::newRow("no lists, counts")
            << QByteArray("{\"candidate_files\":[],\"corpus_counts\":[[\"w\",3]]}") << Expect::both_read;
        QTest::newRow("lists, no counts")
            << QByteArray("{\"candidate_files\":[[\"w\",[\"a.txt\"]]],\"corpus_counts\":[]}") << Expect::both_read;
        // The later list replaces the earlier in its place; the texts' counts keep both.
        QTest::newRow("a word listed twice")
            << QByteArray("{\"candidate_files\":[[\"w\",[\"a.txt\",\"b.txt\"]],[\"v\",[\"b.txt\"]],"
                          "[\"w\",[\"\u00e9t\u00e9.txt\"]]],\"corpus_counts\":[[\"w\",2],[\"v\",1],[\"w\",5]]}")
            << Expect::both_read;
        QTest::newRow("names out of order, escaped")
            << QByteArray("{\"candidate_files\":[[\"w\",[\"b.txt\",\"a.txt\",\"say \\\"hi\\\".txt\",\"b.txt\"]]],"
                          "\"corpus_counts\":[[\"w\",4]]}")
            << Expect::both_read;
        // Cuts tried inside words: the pieces do not join up, or join where they should.
        QTest::newRow("words like entry ends") << written_bundle(300, true) << Expect::in_order_only;
        QTest::newRow("spaced") << QByteArray("{ \"candidate_files\": [[\"w\", [\"a.txt\"]]], \"corpus_counts\": "
                                              "[[\"w\", 1]] }")
                                << Expect::in_order_only;
        QTest::newRow("members swapped")
            << QByteArray("{\"corpus_counts\":[[\"w\",1]],\"candidate_files\":[[\"w\",[\"a.txt\"]]]}")
            << Expect::in_order_only;
        QTest::newRow("another member")
            << QByteArray("{\"candidate_files\":[[\"w\",[\"a.txt\"]]],\"corpus_counts\":[[\"w\",1]],\"more\":[1]}")
            << Expect::in_order_only;
        QTest::newRow("a text the file does not hold")
            << QByteArray(written).replace("\"a.txt\"", "\"c.txt\"") << Expect::neither;
        QTest::newRow("trailing data") << written + "[]" << Expect::neither;
        QTest::newRow("truncated") << written.left(written.size() / 2) << Expect::neither;
        QTest::newRow("a count that is not an integer")
            << QByteArray(written).replace("[\"w150\",1051]", "[\"w150\",1.5]") << Expect::neither;
        QTest::newRow("invalid UTF-8 in a word")
            << QByteArray(written).replace("[\"w250\",[", "[\"w\xff\",[") << Expect::neither;
    }

    void readings_agree()
    {
        QFETCH(QByteArray, text);
        QFETCH(Expect, expect);
        const StoredNames names = stored_names();
        const QByteArray blob =
            compress_blob(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        WordTable in_order_words;
        std::optional<QString> in_order;
        try {
            in_order = describe(read_bundle(blob, in_order_words, names), in_order_words);
        } catch (const Error &) {
        }
        QCOMPARE(in_order.has_value(), expect != Expect::neither);
        for (const std::size_t piece_bytes :
             {std::size_t{16}, std::size_t{100}, std::size_t{4096}, std::size_t{1} << 20}) {
            WordTable words;
            const std::optional<StoredBundle> threaded = read_bundle_in_parallel(blob, words, names, piece_bytes);
            if (expect == Expect::both_read) {
                QVERIFY2(threaded.has_value(), qPrintable(QString::number(piece_bytes)));
            }
            if (threaded) {
                QVERIFY(in_order.has_value());
                QCOMPARE(describe(*threaded, words), *in_order);
            }
        }
        // Written in sections: read on their threads wherever every section holds the end
        // of an entry, and then as in order.
        const std::string bytes(text.constData(), static_cast<std::size_t>(text.size()));
        for (const std::size_t section_bytes : {std::size_t{64}, std::size_t{1024}}) {
            const QByteArray sectioned = compress_blob_in_sections(bytes, section_bytes);
            WordTable words;
            const std::optional<StoredBundle> threaded = read_bundle_in_sections(sectioned, words, names);
            if (expect == Expect::both_read && section_bytes == 1024 && bytes.size() >= 2 * section_bytes) {
                QVERIFY2(threaded.has_value(), qPrintable(QString::number(section_bytes)));
            }
            if (threaded) {
                QVERIFY(in_order.has_value());
                QCOMPARE(describe(*threaded, words), *in_order);
            }
        }
    }

    // A large bundle, so that several threads read its pieces. Pieces smaller than an
    // entry grow past their standard size, which must not starve the inflater of the
    // few buffers it may fill.
    void many_pieces_on_threads_data()
    {
        QTest::addColumn<int>("piece_bytes");
        QTest::newRow("entries fit") << 4096;
        QTest::newRow("entries outgrow their pieces") << 48;
    }

    void many_pieces_on_threads()
    {
        QFETCH(int, piece_bytes);
        const StoredNames names = stored_names();
        const QByteArray text = written_bundle(60000, false);
        const QByteArray blob =
            compress_blob(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        QVERIFY(blob.size() > 64 * 1024);
        WordTable in_order_words;
        const QString in_order = describe(read_bundle(blob, in_order_words, names), in_order_words);
        WordTable words;
        const std::optional<StoredBundle> threaded =
            read_bundle_in_parallel(blob, words, names, static_cast<std::size_t>(piece_bytes));
        QVERIFY(threaded.has_value());
        QCOMPARE(describe(*threaded, words), in_order);
        // Words are given ids in the text's order, as in order.
        QCOMPARE(q(words.word(threaded->candidate_files.begin()->first)), QStringLiteral("w0"));
        QCOMPARE(words.size(), in_order_words.size());
        // The same in sections, one for each thread and more.
        const QByteArray sectioned = compress_blob_in_sections(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())), 16 * 1024);
        WordTable section_words;
        const std::optional<StoredBundle> in_sections = read_bundle_in_sections(sectioned, section_words, names);
        QVERIFY(in_sections.has_value());
        QCOMPARE(describe(*in_sections, section_words), in_order);
        QCOMPARE(section_words.size(), in_order_words.size());
    }

    // The counts read from the last sections of a bundle written in sections, on every
    // core: the words in the counts' order with their counts, as the reading in order
    // gives them, or no value for a bundle that cannot be read this way. The caller's
    // other work runs once whatever the outcome, and what it throws reaches the caller.
    void counts_from_the_last_sections_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        const QByteArray written = written_bundle(60000, false);
        QTest::newRow("as written") << written << true;
        // Pieces cut inside such words do not read, and the counts are read in order.
        QTest::newRow("words like entry ends") << written_bundle(20000, true) << true;
        QTest::newRow("no counts") << QByteArray(written).replace(
                                          written.indexOf("\"corpus_counts\":[") + 17,
                                          written.size() - 2 - 17 - written.indexOf("\"corpus_counts\":["), "")
                                   << true;
        QTest::newRow("a word counted twice") << QByteArray(written).replace("[\"w59998\",", "[\"w17\",") << false;
        QTest::newRow("a count of zero") << QByteArray(written).replace("[\"w30000\",210001]", "[\"w30000\",0]")
                                         << false;
        QTest::newRow("a count that is not an integer")
            << QByteArray(written).replace("[\"w59000\",413001]", "[\"w59000\",1.5]") << false;
        QTest::newRow("members swapped") << QByteArray(written).replace("{\"candidate_files\":", "{\"candidates\":")
                                         << true;
        QTest::newRow("trailing data") << written + "[]" << false;
        // Counts that compress so well that their text outgrows what the blob may inflate
        // to are refused.
        QByteArray long_counts = "{\"candidate_files\":[[\"w\",[\"a.txt\"]]],\"corpus_counts\":[";
        for (int i = 0; i < 500; ++i) {
            long_counts += (i == 0 ? "[\"" : ",[\"") + QByteArray(30000, 'c') + QByteArray::number(i) + "\",1]";
        }
        QTest::newRow("counts longer than the blob may inflate to") << long_counts + "]}" << false;
        for (int before_end = 1; before_end < 19; ++before_end) {
            QTest::addRow("the key %d bytes before a section ends", before_end)
                << key_across_sections(before_end, 16 * 1024) << true;
        }
    }

    void counts_from_the_last_sections()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
        const QByteArray blob = compress_blob_in_sections(bytes, 16 * 1024);
        QVERIFY(blob_sections(blob, 2).size() == 2);
        QStringList expected;
        {
            WordTable words;
            try {
                for (const auto &entry : read_bundle(compress_blob(bytes), words, stored_names()).corpus_counts) {
                    expected << q(words.word(entry.first)) + "=" + QString::number(entry.second);
                }
            } catch (const Error &) {
            }
        }
        int ran = 0;
        WordTable words;
        const std::optional<CorpusCountMap> counts = read_bundle_counts(blob, words, [&] { ++ran; });
        QCOMPARE(ran, 1);
        QCOMPARE(counts.has_value(), reads);
        if (counts) {
            QStringList read;
            WordId next = 0;
            for (const auto &entry : *counts) {
                QCOMPARE(entry.first, next++);
                read << q(words.word(entry.first)) + "=" + QString::number(entry.second);
            }
            QCOMPARE(read, expected);
        }
        // Read in pieces while its first sections are checked, the same counts; the
        // pieces come slowly, so that the other threads check some of them meanwhile.
        const auto fill_from = [](const QByteArray &source, std::size_t fails_at) {
            return [&source, fails_at](char *into, std::size_t offset, std::size_t size) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                if (offset + size > fails_at) {
                    return false;
                }
                std::memcpy(into, source.constData() + offset, size);
                return true;
            };
        };
        QByteArray arrived(blob.size(), Qt::Uninitialized);
        const std::optional<EarlyChecks> early = fill_bundle_checking(arrived, fill_from(blob, SIZE_MAX), 1024);
        QVERIFY(early.has_value());
        QCOMPARE(arrived, blob);
        WordTable filled_words;
        const std::optional<CorpusCountMap> filled_counts = read_bundle_counts(arrived, filled_words, {}, &*early);
        QCOMPARE(filled_counts.has_value(), reads);
        if (counts && filled_counts) {
            QCOMPARE(filled_counts->size(), counts->size());
            for (const auto &entry : *counts) {
                const auto found = filled_counts->find(entry.first);
                QVERIFY(found != filled_counts->end());
                QCOMPARE(found->second, entry.second);
                QVERIFY(filled_words.word(entry.first) == words.word(entry.first));
            }
        }
        // A read that fails halfway gives nothing; a byte changed in the first section is
        // refused, checked early or late.
        QByteArray cut(blob.size(), Qt::Uninitialized);
        QVERIFY(!fill_bundle_checking(cut, fill_from(blob, static_cast<std::size_t>(blob.size()) / 2), 1024));
        QByteArray damaged = blob;
        const std::size_t middle = blob_sections(blob, 2).front().end / 2;
        damaged[static_cast<int>(middle)] = static_cast<char>(damaged[static_cast<int>(middle)] ^ 0x10);
        QByteArray damaged_arrived(damaged.size(), Qt::Uninitialized);
        const std::optional<EarlyChecks> damaged_early =
            fill_bundle_checking(damaged_arrived, fill_from(damaged, SIZE_MAX), 1024);
        QVERIFY(damaged_early.has_value());
        WordTable damaged_words;
        QVERIFY(!read_bundle_counts(damaged_arrived, damaged_words, {}, &*damaged_early));

        WordTable again;
        QVERIFY_EXCEPTION_THROWN(read_bundle_counts(blob, again, [] { throw BlobError("the rows are damaged"); }),
                                 BlobError);
        // A blob without sections holds no counts to read apart, and the work still runs.
        ran = 0;
        WordTable unsectioned;
        QVERIFY(!read_bundle_counts(compress_blob(bytes), unsectioned, [&] { ++ran; }));
        QCOMPARE(ran, 1);
    }

    // A section that inflates further than the cache file ever writes one is not held
    // whole on a thread: the bundle is left to the other readings, which still read it.
    void oversized_sections_left_to_streaming()
    {
        const StoredNames names = stored_names();
        const QByteArray text = written_bundle(700000, false);
        QVERIFY(text.size() > 32 * 1024 * 1024);
        const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
        const QByteArray sectioned = compress_blob_in_sections(bytes, bytes.size() / 2);
        QCOMPARE(blob_sections(sectioned, 64).size(), std::size_t{2});
        WordTable section_words;
        QVERIFY(!read_bundle_in_sections(sectioned, section_words, names).has_value());
        WordTable words;
        const std::optional<StoredBundle> streamed = read_bundle_in_parallel(sectioned, words, names);
        QVERIFY(streamed.has_value());
        QCOMPARE(streamed->candidate_files.size(), std::size_t{700000});
    }
};

QTEST_GUILESS_MAIN(WordIndexBundleTest)
#include "test_word_index_bundle.moc"
