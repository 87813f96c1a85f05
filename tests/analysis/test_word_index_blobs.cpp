// The blob encodings of the word index cache file: compressed JSON and packed unsigned
// arrays, byte for byte, and their refusal of damaged input.

#include "analysis/index/adler32.h"
#include "analysis/index/index_blobs.h"

#include "analysis/text/packed_token_spans.h"

#include <QtTest>

#include <zlib.h>

#include <cmath>

using namespace veldran;
using namespace veldran::analysis_index;

namespace {

QByteArray inflated(const QByteArray &blob)
{
    const InflatedBytes bytes = inflate_blob(blob);
    return QByteArray(bytes.view().data(), static_cast<int>(bytes.size()));
}

QByteArray deflated(const QByteArray &bytes, int window_bits)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<int>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The text zlib itself inflates from one stream, in one call with room to spare; a null
// array unless the stream ends exactly at the blob's end.
QByteArray zlib_inflated(const QByteArray &blob, int text_size)
{
    z_stream stream{};
    inflateInit(&stream);
    QByteArray out(text_size + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blob.constData()));
    stream.avail_in = static_cast<uInt>(blob.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int code = inflate(&stream, Z_FINISH);
    const bool whole = code == Z_STREAM_END && stream.avail_in == 0;
    out.resize(static_cast<int>(stream.total_out));
    inflateEnd(&stream);
    return whole ? out : QByteArray();
}

// [[text, integer], ...] as "text=integer" entries, the whole value read.
QStringList read_pairs(JsonTextReader &json)
{
    QStringList pairs;
    json.expect('[');
    if (!json.empty_container(']')) {
        do {
            json.expect('[');
            const QString text = json.qstring();
            json.expect(',');
            pairs << text + QLatin1Char('=') + QString::number(json.integer());
            json.expect(']');
        } while (json.next_element(']'));
    }
    json.finish();
    return pairs;
}

// Many pairs whose texts hold escapes and non-ASCII characters, so that some fall on the
// edges of a streamed window.
QByteArray many_pairs(int count, int text_length)
{
    QByteArray text = "[";
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "[\"" : " ,\n[\"";
        text += QByteArray(text_length, 'a') + "\\n\xc3\xa9\\u00e9" + QByteArray::number(i);
        text += "\", " + QByteArray::number(static_cast<qint64>(i) * 1000003) + "]";
    }
    return text + "]";
}

// Each section inflated on its own, their texts joined; BlobError from the first section
// or check that fails.
QByteArray inflated_in_sections(const QByteArray &blob, const std::vector<BlobSection> &sections)
{
    QByteArray joined;
    std::vector<std::pair<std::uint32_t, std::size_t>> checks;
    SectionText text;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        checks.emplace_back(inflate_section(blob, sections, i, inflate_limit(blob.size()), text), text.size);
        joined.append(text.data.get(), static_cast<int>(text.size));
    }
    check_sections(blob, checks);
    return joined;
}

// Bytes no compressor shrinks (so deflate stores them), with a flush marker's bytes
// every `spacing` bytes.
std::string stored_with_markers(std::size_t size, std::size_t spacing)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char &c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    for (std::size_t at = spacing; at + 4 < size; at += spacing) {
        bytes.replace(at, 4, std::string("\0\0\xff\xff", 4));
    }
    return bytes;
}

}  // namespace

class WordIndexBlobsTest : public QObject {
    Q_OBJECT
private slots:
    void packed_arrays_data()
    {
        QTest::addColumn<QVector<qint64>>("values");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two items") << QVector<qint64>{1, 2} << QByteArray::fromHex("0100000002000000");
        QTest::newRow("bounds") << QVector<qint64>{0, 4294967295} << QByteArray::fromHex("00000000ffffffff");
        QTest::newRow("empty") << QVector<qint64>{} << QByteArray();
    }
    void packed_arrays()
    {
        QFETCH(QVector<qint64>, values);
        QFETCH(QByteArray, bytes);
        const std::vector<std::int64_t> items(values.begin(), values.end());
        const QByteArray blob = pack_unsigned(items);
        QVERIFY(!blob.isEmpty());  // even the empty array is a stream
        QCOMPARE(inflated(blob), bytes);
        const std::vector<std::uint32_t> back = unpack_unsigned(blob);
        QCOMPARE(std::vector<std::int64_t>(back.begin(), back.end()), items);
        // The same bytes as any blob of that text.
        QCOMPARE(blob, compress_blob(bytes.toStdString()));
        QCOMPARE(zlib_inflated(blob, bytes.size()), bytes);
    }

    void packing_refuses_out_of_range()
    {
        QVERIFY_EXCEPTION_THROWN(pack_unsigned(std::vector<std::int64_t>{4294967296}), text_processing::OverflowError);
        QVERIFY_EXCEPTION_THROWN(pack_unsigned(std::vector<std::int64_t>{-1}), text_processing::OverflowError);
    }

    void unpacking_refuses_damage_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<bool>("length_error");
        QTest::newRow("six inflated bytes") << compress_blob("abcdef") << true;
        QTest::newRow("seven inflated bytes") << compress_blob("abcdefg") << true;
        QTest::newRow("empty blob") << QByteArray() << false;
        QTest::newRow("truncated") << compress_blob("abcdefgh").left(6) << false;
        QTest::newRow("raw deflate") << deflated("abcd", -15) << false;
        QTest::newRow("gzip") << deflated("abcd", 31) << false;
        QTest::newRow("trailing bytes") << compress_blob("abcd") + "x" << false;
    }
    void unpacking_refuses_damage()
    {
        QFETCH(QByteArray, blob);
        QFETCH(bool, length_error);
        if (length_error) {
            QVERIFY_EXCEPTION_THROWN(unpack_unsigned(blob), text_processing::ValueError);
        } else {
            QVERIFY_EXCEPTION_THROWN(unpack_unsigned(blob), BlobError);
        }
    }

    void deflate_bomb_refused()
    {
        // 16 MiB of zeros compress to about 16 KiB, which may inflate to 4 MiB at most.
        const std::string zeros(std::size_t{16} << 20, '\0');
        const QByteArray bomb = compress_blob(zeros);
        QVERIFY(static_cast<std::size_t>(bomb.size()) * 128 < zeros.size());
        QVERIFY_EXCEPTION_THROWN(inflate_blob(bomb), BlobError);
        QVERIFY_EXCEPTION_THROWN(decode_json(bomb), BlobError);
        // A large blob that is not a bomb inflates.
        std::string varied;
        for (std::int64_t i = 0; i < 2000000; ++i) {
            varied += std::to_string(i * 7919 % 1000003);
        }
        QCOMPARE(std::string(inflate_blob(compress_blob(varied)).view()), varied);
    }

    void json_blobs_data()
    {
        QTest::addColumn<QByteArray>("json");  // a value, as compact text
        QTest::newRow("integers") << QByteArray("[1,2]");
        QTest::newRow("text kept raw") << QByteArray("[\"caf\xc3\xa9\",\"\xf0\x9f\x98\x80\"]");
        QTest::newRow("member order") << QByteArray("{\"z\":1,\"a\":[true,false,null]}");
        QTest::newRow("escapes") << QByteArray("[\"a\\\"b\\\\c\\n\\u0001/\x7f\"]");
        QTest::newRow("floats") << QByteArray("[3.0,1e-05,1e+16,-0.5]");
        QTest::newRow("non-finite") << QByteArray("[NaN,Infinity,-Infinity]");
    }
    void json_blobs()
    {
        QFETCH(QByteArray, json);
        const ordered_json value = py::loads(json.toStdString());
        const QByteArray blob = encode_json(value);
        QCOMPARE(inflated(blob), json);
        const ordered_json back = decode_json(blob);
        QCOMPARE(QByteArray::fromStdString(py::dumps(back,
                                                     [] {
                                                         py::DumpOptions options = py::DumpOptions::compact();
                                                         options.ensure_ascii = false;
                                                         return options;
                                                     }())),
                 json);
        if (json.startsWith("[NaN")) {
            QVERIFY(std::isnan(back[0].get<double>()));
        }
    }

    void json_decoding_refuses_damage_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::newRow("empty blob") << QByteArray();
        QTest::newRow("not UTF-8") << compress_blob("[\"\xff\"]");
        QTest::newRow("not JSON") << compress_blob("[1,");
        QTest::newRow("two values") << compress_blob("[1][2]");
        QTest::newRow("byte order mark") << compress_blob("\xef\xbb\xbf[1]");
    }
    void json_decoding_refuses_damage()
    {
        QFETCH(QByteArray, blob);
        QVERIFY_EXCEPTION_THROWN(decode_json(blob), BlobError);
    }

    void streamed_reading_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<bool>("readable");
        QTest::newRow("many pairs across windows") << compress_blob(many_pairs(40000, 3).toStdString()) << true;
        QTest::newRow("a text longer than any window") << compress_blob(many_pairs(3, 700000).toStdString()) << true;
        QTest::newRow("empty array") << compress_blob("[]") << true;
        QTest::newRow("white space after the value") << compress_blob("[[\"a\",1]] \n ") << true;
        const QByteArray whole = compress_blob(many_pairs(40000, 3).toStdString());
        QTest::newRow("truncated") << whole.left(whole.size() - 100) << false;
        QTest::newRow("data after the stream") << whole + "x" << false;
        QTest::newRow("text after the value") << compress_blob("[[\"a\",1]] x") << false;
        QTest::newRow("a count that is not an integer") << compress_blob("[[\"a\",1.5]]") << false;
        QTest::newRow("a text that is not UTF-8") << compress_blob("[[\"\xff\",1]]") << false;
        // Over the cap of its blob's size: refused while streaming as when inflated whole.
        QTest::newRow("inflates too far") << compress_blob("[" + std::string(std::size_t{5} << 20, ' ') + "]") << false;
    }

    // Reading through a window that moves over the inflated text gives what reading the
    // whole text gives, and fails where that fails.
    void streamed_reading()
    {
        QFETCH(QByteArray, blob);
        QFETCH(bool, readable);
        InflateStream stream(blob);
        JsonTextReader streamed(stream);
        if (!readable) {
            QVERIFY_EXCEPTION_THROWN(read_pairs(streamed), BlobError);
            return;
        }
        const QStringList pairs = read_pairs(streamed);
        const InflatedBytes text = inflate_blob(blob);
        JsonTextReader whole(text.view());
        QCOMPARE(pairs, read_pairs(whole));
        QVERIFY(!pairs.isEmpty() || blob == compress_blob("[]"));
    }

    // A blob written in sections is an ordinary zlib stream to inflate_blob, and its
    // sections inflated apart join up into the same text.
    void sections_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("section_bytes");
        QTest::addColumn<int>("sections");  // that blob_sections finds, asked for 8; 0: several
        const QByteArray pairs = many_pairs(20000, 3);
        QTest::newRow("several sections") << pairs << pairs.size() / 12 << 0;
        QTest::newRow("a short remainder joins the last") << pairs << pairs.size() / 3 + 10 << 2;
        QTest::newRow("too short for two") << pairs << pairs.size() / 2 + 1 << 1;
        QTest::newRow("empty") << QByteArray() << 16 << 1;
    }

    void sections()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, section_bytes);
        QFETCH(int, sections);
        const std::string bytes = text.toStdString();
        const QByteArray blob = compress_blob_in_sections(bytes, static_cast<std::size_t>(section_bytes));
        QCOMPARE(inflated(blob), text);
        const std::vector<BlobSection> found = blob_sections(blob, 8);
        if (sections == 0) {
            QVERIFY(found.size() > 2 && found.size() <= 8);
        } else {
            QCOMPARE(static_cast<int>(found.size()), sections);
        }
        QCOMPARE(found.front().begin, std::size_t{0});
        QCOMPARE(found.back().end, static_cast<std::size_t>(blob.size()));
        if (found.size() > 1) {
            QCOMPARE(inflated_in_sections(blob, found), text);
            // Any byte changed in the middle of a section, or in the check value, is
            // refused.
            for (const std::size_t at :
                 {found[1].begin + (found[1].end - found[1].begin) / 2, static_cast<std::size_t>(blob.size()) - 2}) {
                QByteArray damaged = blob;
                damaged[static_cast<int>(at)] = static_cast<char>(damaged[static_cast<int>(at)] ^ 0x10);
                QVERIFY_EXCEPTION_THROWN(inflated_in_sections(damaged, found), BlobError);
            }
            // A blob cut short ends its last section too early.
            QByteArray truncated = blob.left(blob.size() - 20);
            std::vector<BlobSection> shorter = found;
            shorter.back().end = static_cast<std::size_t>(truncated.size());
            QVERIFY_EXCEPTION_THROWN(inflated_in_sections(truncated, shorter), BlobError);
        }
    }

    // Sections compressed apart make one stream that zlib inflates, flushed fully at every
    // cut, so that each section inflates on its own into its share of the text: text, long
    // repeats across the cuts, and data that does not compress. Pieces that cut sections
    // apart give the same bytes.
    void sections_are_one_flushed_stream_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("section_bytes");
        const QByteArray pairs = many_pairs(20000, 3);
        QTest::newRow("pairs, many sections") << pairs << pairs.size() / 13;
        QTest::newRow("pairs, two and a remainder") << pairs << pairs.size() / 2 - 7;
        QByteArray repeated;
        for (int i = 0; i < 40000; ++i) {
            repeated += "the same words again and again " + QByteArray::number(i % 7) + " ";
        }
        QTest::newRow("repeats across the cuts") << repeated << 65536 + 3;
        QByteArray noise(300000, '\0');
        std::uint32_t state = 12345;
        for (char &c : noise) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        QTest::newRow("noise") << noise << 70000;
        QByteArray one_byte(200000, 'a');
        QTest::newRow("one repeated byte") << one_byte << 50000;
    }

    void sections_are_one_flushed_stream()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, section_bytes);
        const std::string bytes = text.toStdString();
        const QByteArray blob = compress_blob_in_sections(bytes, static_cast<std::size_t>(section_bytes));
        QCOMPARE(zlib_inflated(blob, text.size()), text);
        const std::size_t expected = bytes.size() / static_cast<std::size_t>(section_bytes);
        const std::vector<BlobSection> found = blob_sections(blob, 4 * expected);
        QCOMPARE(found.size(), expected);
        SectionText section;
        for (std::size_t i = 0; i < found.size(); ++i) {
            inflate_section(blob, found, i, inflate_limit(blob.size()), section);
            const std::size_t share = i + 1 == found.size() ? bytes.size() - i * section_bytes : section_bytes;
            QCOMPARE(QByteArray(section.data.get(), static_cast<int>(section.size)),
                     text.mid(static_cast<int>(i) * section_bytes, static_cast<int>(share)));
        }
        const std::string_view all(bytes);
        std::vector<std::string_view> pieces;
        for (std::size_t at = 0, size = 1; at < all.size(); at += size, size = size * 7 + 3) {
            pieces.push_back(all.substr(at, size));
            if (pieces.size() == 2) {
                pieces.push_back(std::string_view());
            }
        }
        QCOMPARE(compress_blob_in_sections(pieces, static_cast<std::size_t>(section_bytes)), blob);
    }

    // Cuts made as a blob arrives in pieces of any size are the cuts made from the whole
    // blob, and a section once cut off never changes as more arrives: a marker split
    // between two pieces, markers next to each other, and one just before the check value.
    void sections_cut_as_a_blob_arrives_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<int>("wanted");
        const std::string pairs = many_pairs(20000, 3).toStdString();
        QTest::newRow("sectioned") << compress_blob_in_sections(pairs, pairs.size() / 12) << 64;
        QTest::newRow("sectioned, few wanted") << compress_blob_in_sections(pairs, pairs.size() / 12) << 3;
        const std::string lookalikes = stored_with_markers(std::size_t{1} << 18, 4099);
        QTest::newRow("lookalike markers") << compress_blob(lookalikes) << 200;
        QByteArray packed = compress_blob(pairs);
        const QByteArray markers("\0\0\xff\xff\0\0\xff\xff\0\0\xff\xff", 12);
        packed.insert(packed.size() / 2, markers);
        packed.insert(packed.size() - 5, markers.left(4));
        QTest::newRow("markers side by side and at the end") << packed << 1000;
        QTest::newRow("no marker") << compress_blob("[]") << 8;
        QTest::newRow("empty") << QByteArray() << 8;
    }

    void sections_cut_as_a_blob_arrives()
    {
        QFETCH(QByteArray, blob);
        QFETCH(int, wanted);
        const auto size = static_cast<std::size_t>(blob.size());
        const std::vector<BlobSection> whole = blob_sections(blob, static_cast<std::size_t>(wanted));
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1009}, std::size_t{65536}}) {
            SectionCuts cuts(size, static_cast<std::size_t>(wanted));
            std::size_t cut_off = 0;  // the sections seen cut off so far
            for (std::size_t ready = 0; ready < size;) {
                ready = std::min(size, ready + piece);
                cuts.arrived(blob.constData(), ready);
                const std::vector<BlobSection> &now = cuts.sections();
                QVERIFY(now.size() <= whole.size());
                for (; cut_off + 1 < now.size(); ++cut_off) {
                    QCOMPARE(now[cut_off].begin, whole[cut_off].begin);
                    QCOMPARE(now[cut_off].end, whole[cut_off].end);
                    QVERIFY(now[cut_off].end <= ready);
                }
                QCOMPARE(now.back().end, size);
            }
            QCOMPARE(cuts.sections().size(), whole.size());
            QCOMPARE(cuts.sections().back().begin, whole.back().begin);
        }
    }

    // A marker's bytes inside stored data are no flush: the section before it does not
    // end between blocks, and is refused, while the blob still inflates as one stream.
    void marker_bytes_inside_data()
    {
        const std::string bytes = stored_with_markers(std::size_t{1} << 20, 4099);
        const QByteArray blob = compress_blob(bytes);
        QCOMPARE(inflated(blob), QByteArray::fromStdString(bytes));
        const std::vector<BlobSection> found = blob_sections(blob, 8);
        QVERIFY(found.size() > 1);
        QVERIFY_EXCEPTION_THROWN(inflated_in_sections(blob, found), BlobError);
        // Written in sections, the same bytes hold real flushes as well as lookalikes;
        // whatever cut is tried either joins up into the text or is refused.
        const QByteArray sectioned = compress_blob_in_sections(bytes, bytes.size() / 8);
        QCOMPARE(inflated(sectioned), QByteArray::fromStdString(bytes));
        for (const std::size_t wanted : {2, 8, 64}) {
            try {
                QCOMPARE(inflated_in_sections(sectioned, blob_sections(sectioned, wanted)),
                         QByteArray::fromStdString(bytes));
            } catch (const BlobError &) {
            }
        }
    }

    // The sections' check values agree with zlib's over every length class: short tails,
    // whole 32-byte steps, the lengths where the sums are reduced (all 0xff bytes, where
    // the sums grow fastest), unaligned starts and a check value carried on from earlier.
    void adler32_matches_zlib_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("offset");
        QTest::addColumn<quint32>("start");
        QByteArray mixed(200003, Qt::Uninitialized);
        std::uint32_t state = 12345;
        for (char &byte : mixed) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 23);
        }
        QTest::newRow("empty") << QByteArray() << 0 << 1u;
        QTest::newRow("shorter than a step") << mixed.left(31) << 0 << 1u;
        QTest::newRow("one step") << mixed.left(32) << 0 << 1u;
        QTest::newRow("steps and a tail") << mixed.left(32 * 7 + 5) << 0 << 1u;
        QTest::newRow("unaligned start") << mixed.left(100001) << 3 << 1u;
        QTest::newRow("carried on") << mixed << 0 << 0xfff0fff0u;
        for (const int length : {5535, 5536, 5552, 5553, 5568, 11104, 65536, 1 << 20}) {
            QTest::newRow(qPrintable(QStringLiteral("0xff x %1").arg(length)))
                << QByteArray(length, '\xff') << 0 << 0xfff0fff0u;
        }
    }
    void adler32_matches_zlib()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, offset);
        QFETCH(quint32, start);
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
        const std::size_t size = static_cast<std::size_t>(bytes.size() - std::min(offset, bytes.size()));
        QCOMPARE(adler32_update(start, data, size), static_cast<quint32>(adler32_z(start, data, size)));
    }

    // The compact reading of one [token, count] pair takes exactly the pairs it can read
    // as the step-by-step reading does, and leaves every other form to it untouched.
    void compact_pairs_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("compact");
        QTest::newRow("plain") << QByteArray("[\"a\",1]") << true;
        QTest::newRow("non-ASCII, negative") << QByteArray("[\"caf\xc3\xa9\",-12]") << true;
        QTest::newRow("empty token, zero") << QByteArray("[\"\",0]") << true;
        QTest::newRow("eighteen digits") << QByteArray("[\"a\",123456789012345678]") << true;
        QTest::newRow("an escape") << QByteArray("[\"a\\n\",1]") << false;
        QTest::newRow("white space") << QByteArray("[ \"a\", 1 ]") << false;
        QTest::newRow("spaced count") << QByteArray("[\"a\",1 ]") << false;
        // Tokens long enough to be scanned a block at a time, the stop in a later block.
        QTest::newRow("long token") << QByteArray("[\"internationalisation-internationalism\",7]") << true;
        QTest::newRow("non-ASCII in a later block")
            << QByteArray("[\"abcdefghijklmnopqrstuvwxyz caf\xc3\xa9\",3]") << true;
        QTest::newRow("an escape in a later block") << QByteArray("[\"abcdefghijklmnopqrstuvwxyz\\n\",1]") << false;
    }

    void compact_pairs()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, compact);
        const std::string whole = text.toStdString() + ",";
        JsonTextReader json(whole);
        std::string_view bytes;
        std::int64_t count = 0;
        QCOMPARE(json.compact_pair(bytes, count), compact);
        JsonTextReader stepwise(whole);
        std::string scratch;
        stepwise.expect('[');
        const std::string token(stepwise.string_bytes(scratch));
        stepwise.expect(',');
        const std::int64_t expected = stepwise.integer();
        stepwise.expect(']');
        if (!compact) {
            // Nothing was read: the reading one by one starts where it would have.
            json.expect('[');
            QCOMPARE(std::string(json.string_bytes(scratch)), token);
            json.expect(',');
            count = json.integer();
            json.expect(']');
        } else {
            QCOMPARE(std::string(bytes), token);
        }
        QCOMPARE(count, expected);
        QVERIFY(json.next_element(']'));
        QVERIFY(json.exhausted());
    }

    // What the reading one by one refuses, the compact reading refuses or leaves to it.
    void compact_pairs_refuse_damage()
    {
        for (const char *text : {"[\"\xff\",1]", "[\"a\",01]", "[\"a\",1.5]", "[\"a\",1234567890123456789]",
                                 // nineteen digits past the largest count: refused, not summed
                                 "[\"a\",9999999999999999999]", "[\"a\",-9999999999999999999]", "[\"a\",]", "[\"a\",-]",
                                 "[\"a\",1", "[\"a\"]",
                                 // within a block, before its quote and after a whole block
                                 "[\"ab\xff\",12345678901234]", "[\"abcdefghijklmnopqrst\xff\",1]",
                                 "[\"abcdefghijklmnopqr\x01st\",12345678]"}) {
            JsonTextReader json{std::string_view(text)};
            std::string_view bytes;
            std::int64_t count = 0;
            bool compact = false;
            try {
                compact = json.compact_pair(bytes, count);
            } catch (const BlobError &) {
                continue;
            }
            QVERIFY2(!compact, text);
            std::string scratch;
            QVERIFY_EXCEPTION_THROWN(
                {
                    json.expect('[');
                    json.string_bytes(scratch);
                    json.expect(',');
                    json.integer();
                    json.expect(']');
                },
                BlobError);
        }
    }

    void json_text_writer_and_reader()
    {
        JsonTextWriter writer;
        writer.raw('[');
        writer.string(std::u32string(U"a\"\\\n\u0001\u00e9\U0001F600"));
        writer.raw(',');
        writer.string(QStringLiteral("x\U0001F600"));
        writer.raw(',');
        writer.integer(-42);
        writer.raw(']');
        QCOMPARE(QByteArray::fromStdString(writer.text()),
                 QByteArray("[\"a\\\"\\\\\\n\\u0001\xc3\xa9\xf0\x9f\x98\x80\",\"x\xf0\x9f\x98\x80\",-42]"));
        JsonTextReader reader(writer.text());
        reader.expect('[');
        QCOMPARE(reader.string32(), std::u32string(U"a\"\\\n\u0001\u00e9\U0001F600"));
        QVERIFY(reader.next_element(']'));
        QCOMPARE(reader.qstring(), QStringLiteral("x\U0001F600"));
        QVERIFY(reader.next_element(']'));
        QCOMPARE(reader.integer(), std::int64_t{-42});
        QVERIFY(!reader.next_element(']'));
        reader.finish();
        // An unpaired surrogate cannot be written as UTF-8.
        JsonTextWriter lone;
        QVERIFY_EXCEPTION_THROWN(lone.string(QString(QChar(0xD800))), BlobError);
        // Escaped pairs read back as one character; a count must be an integer.
        JsonTextReader pair("[\"\\ud83d\\ude00\", 1.5]");
        pair.expect('[');
        QCOMPARE(pair.string32(), std::u32string(U"\U0001F600"));
        pair.expect(',');
        QVERIFY_EXCEPTION_THROWN(pair.integer(), BlobError);
    }
};

QTEST_GUILESS_MAIN(WordIndexBlobsTest)
#include "test_word_index_blobs.moc"
