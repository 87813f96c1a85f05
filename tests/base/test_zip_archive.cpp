/*
 * Checks the ZIP reader and writer against archives made three ways: by ZipWriter itself, by
 * minizip with payloads and header values chosen by the test, and by patching or cutting finished
 * bytes. The helpers at the top build the faulty archives, and the private methods of the class
 * put them on disk and return the path that ZipReader opens. An archive has to be closed before it
 * is read, because its central directory is written at the end. Failures are told apart by
 * exception type, and refused writes by the system's error text in the message.
 */
#include "base/zip_archive.h"
#include "support/file_size_limit.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/mount.h>
#include <sys/stat.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace veldran;

namespace {

// Produces the bare deflate stream that a ZIP member holds. The negative window bits leave out the
// zlib header and trailer, which a ZIP entry doesn't have.
QByteArray raw_deflate(const QByteArray &data, int level = 6)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room for the
    // whole stream and needs no loop.
    QByteArray out(static_cast<int>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes really produced. Any left over would be stored
    // as part of the member and would spoil the size comparisons.
    out.resize(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The CRC-32 of the uncompressed bytes, as ZIP headers record it, with 0 as zlib's starting value.
uLong crc_of(const QByteArray &data)
{
    return crc32(0, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size()));
}

// Stores an entry whose bytes, size and CRC are given as they are, so a test can make an
// archive that lies about its content.
void add_raw(zipFile zip, const char *name, int method, const QByteArray &payload, ZPOS64_T declared_size,
             uLong declared_crc)
{
    zip_fileinfo info{};
    // The final 1 selects raw mode: minizip then stores the payload untouched, even when the
    // method says deflate, so the caller must compress it first.
    QCOMPARE(zipOpenNewFileInZip2(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method, 6, 1), ZIP_OK);
    QCOMPARE(zipWriteInFileInZip(zip, payload.constData(), static_cast<unsigned>(payload.size())), ZIP_OK);
    // In raw mode minizip can't work out the size and CRC itself and takes them from this call.
    QCOMPARE(zipCloseFileInZipRaw64(zip, declared_size, declared_crc), ZIP_OK);
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Patches a 16-bit field of every local and central header.
QByteArray patch_headers(QByteArray archive, int local_offset, int central_offset, quint16 value, quint16 mask)
{
    // Visits every occurrence of the signature, going on 4 bytes later, just past the one found.
    // It searches plain bytes, so a member's own content must not contain a signature.
    const auto patch = [&](const QByteArray &signature, int offset) {
        for (int at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 4)) {
            auto *field = reinterpret_cast<uchar *>(archive.data() + at + offset);
            const quint16 old = quint16(field[0] | (field[1] << 8));
            // Only the bits set in the mask change. With value 1 and mask 1 an old 0x0800 becomes
            // 0x0801, while mask 0xFFFF replaces the whole field. ZIP fields are little-endian,
            // hence the low byte first.
            const quint16 now = quint16((old & ~mask) | (value & mask));
            field[0] = uchar(now & 0xFF);
            field[1] = uchar(now >> 8);
        }
    };
    // Local and central headers hold the same field at different offsets, and both are patched so
    // that the two copies agree.
    patch(QByteArray("PK\x03\x04", 4), local_offset);
    patch(QByteArray("PK\x01\x02", 4), central_offset);
    return archive;
}

}  // namespace

// Qt Test runs all the functions on one object, so they share the temporary folder until the end.
// Each archive therefore needs a file name of its own.
class ZipArchiveTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Opens a new archive, lets the callback add its entries, then closes it. The path is returned
    // only after zipClose has written the central directory.
    QString write_archive(const QString &name, const std::function<void(zipFile)> &fill)
    {
        const QString path = dir.filePath(name);
        zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        fill(zip);
        zipClose(zip, nullptr);
        return path;
    }

    // The bytes may still be buffered when the name is returned; the QFile destructor flushes and
    // closes the file before the caller goes on.
    QString write_bytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

private slots:
    void round_trip_through_the_writer()
    {
        const QByteArray big = QByteArray("the quick brown fox jumps over the lazy dog\n").repeated(5000);
        const QString path = dir.filePath(QStringLiteral("round.zip"));
        {
            ZipWriter writer(path);
            writer.add_entry(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
            writer.begin_entry(QStringLiteral("xl/big.xml"));
            // Streamed in pieces, as a workbook writer produces rows.
            for (int i = 0; i < big.size(); i += 7001) {
                writer.write(big.mid(i, 7001));
            }
            writer.end_entry();
            writer.add_entry(QStringLiteral("empty"), QByteArray());
            writer.add_entry(QStringLiteral("naïve/日本.txt"), QByteArray("x"));
            writer.close();
        }
        ZipReader reader(path);
        QStringList names;
        for (const ZipMemberInfo &member : reader.members()) {
            names << member.name;
            // Method 8 is deflate, expected here even for the empty entry.
            QCOMPARE(member.method, 8);
        }
        QCOMPARE(names, (QStringList{"[Content_Types].xml", "xl/big.xml", "empty", "naïve/日本.txt"}));
        QCOMPARE(reader.read(QStringLiteral("xl/big.xml")), big);
        QCOMPARE(reader.read(QStringLiteral("empty")), QByteArray());
        QCOMPARE(reader.read(QStringLiteral("naïve/日本.txt")), QByteArray("x"));
        // Index 1 is xl/big.xml, since members are listed in the order they were written.
        QCOMPARE(reader.members()[1].crc32, static_cast<uint32_t>(crc_of(big)));
        // Deflate level 6: the stored stream is what zlib makes of the data at that level.
        QCOMPARE(reader.members()[1].compressed_size, static_cast<uint64_t>(raw_deflate(big, 6).size()));
        // Guards the comparison above: if levels 1 and 6 gave equal sizes, a matching size would
        // say nothing about the level.
        QVERIFY(raw_deflate(big, 6).size() != raw_deflate(big, 1).size());
    }

    void writer_and_reader_work_on_devices()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        {
            ZipWriter writer(&buffer);
            writer.add_entry(QStringLiteral("a.txt"), QByteArray("alpha"));
            writer.close();
        }
        // The writer leaves the buffer positioned after its output, so it is rewound before the
        // reader gets it.
        buffer.seek(0);
        ZipReader reader(&buffer);
        QCOMPARE(reader.read(QStringLiteral("a.txt")), QByteArray("alpha"));
        QVERIFY(reader.contains(QStringLiteral("a.txt")));
        QVERIFY(!reader.contains(QStringLiteral("A.txt")));
    }

    void stored_members_and_cp437_names()
    {
        const QString path = write_archive(QStringLiteral("stored.zip"), [](zipFile zip) {
            add_raw(zip, "plain.txt", 0, QByteArray("stored text"), 11, crc_of("stored text"));
            // minizip sets no UTF-8 flag for this name, so the reader has to fall back to code
            // page 437.
            add_raw(zip, "caf\x82.txt", 0, QByteArray("e"), 1, crc_of("e"));  // 0x82 is é in code page 437
        });
        ZipReader reader(path);
        QCOMPARE(reader.members()[0].method, 0);
        QCOMPARE(reader.read(QStringLiteral("plain.txt")), QByteArray("stored text"));
        QCOMPARE(reader.read(QStringLiteral("café.txt")), QByteArray("e"));
    }

    void a_later_duplicate_wins()
    {
        const QString path = write_archive(QStringLiteral("dup.zip"), [](zipFile zip) {
            add_raw(zip, "m", 0, QByteArray("first"), 5, crc_of("first"));
            add_raw(zip, "m", 0, QByteArray("second"), 6, crc_of("second"));
        });
        // The directory lists both entries under one name, and a lookup by name must give the
        // last.
        QCOMPARE(ZipReader(path).read(QStringLiteral("m")), QByteArray("second"));
    }

    void unreadable_archives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain text") << "text";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("truncated archive") << "truncated";
        QTest::newRow("empty file") << "empty";
    }
    void unreadable_archives()
    {
        QFETCH(QString, kind);
        QString path;
        if (kind == "text") {
            // The name ends in .docx, a format that is itself a ZIP archive, so the refusal must
            // come from the content.
            path = write_bytes(QStringLiteral("plain.docx"), QByteArray("just some text\n").repeated(20));
        } else if (kind == "missing") {
            path = dir.filePath(QStringLiteral("nothing-here.zip"));
        } else if (kind == "folder") {
            path = dir.path();
        } else if (kind == "truncated") {
            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            {
                ZipWriter writer(&buffer);
                writer.add_entry(QStringLiteral("a"), QByteArray(1000, 'a'));
                writer.close();
            }
            // The record that ends an archive takes at least 22 bytes, so losing 10 leaves it
            // incomplete, although the member's data is whole.
            path = write_bytes(QStringLiteral("cut.zip"), buffer.data().left(buffer.data().size() - 10));
        } else {
            path = write_bytes(QStringLiteral("empty.zip"), QByteArray());
        }
        // The braces matter: ZipReader(path) as a statement would declare a new variable called
        // path instead of opening the archive.
        QVERIFY_EXCEPTION_THROWN(ZipReader{path}, ZipFormatError);
    }

    void member_failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("absent") << "absent"
                                << "not found";
        QTest::newRow("wrong case") << "case"
                                    << "not found";
        QTest::newRow("crc mismatch") << "crc"
                                      << "checksum";
        QTest::newRow("stored crc mismatch") << "stored-crc"
                                             << "checksum";
        QTest::newRow("stream shorter than declared") << "short"
                                                      << "checksum";
        QTest::newRow("stream longer than declared") << "long"
                                                     << "checksum";
        QTest::newRow("damaged deflate stream") << "damaged"
                                                << "data";
        QTest::newRow("unsupported method") << "method"
                                            << "unsupported";
        QTest::newRow("encrypted") << "encrypted"
                                   << "unsupported";
    }
    void member_failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QByteArray text("member text that is long enough to deflate: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        QString path = write_archive(kind + QStringLiteral(".zip"), [&](zipFile zip) {
            if (kind == "crc") {
                // Flipping one bit guarantees a CRC that differs from the right one while stream
                // and size stay correct.
                add_raw(zip, "m", Z_DEFLATED, raw_deflate(text), ZPOS64_T(text.size()), crc_of(text) ^ 1);
            } else if (kind == "stored-crc") {
                add_raw(zip, "m", 0, text, ZPOS64_T(text.size()), crc_of(text) + 1);
            } else if (kind == "short") {
                add_raw(zip, "m", Z_DEFLATED, raw_deflate(text), ZPOS64_T(text.size() + 10), crc_of(text));
            } else if (kind == "long") {
                // Reading stops 10 bytes early, so the CRC of the full text can't match what was
                // read.
                add_raw(zip, "m", Z_DEFLATED, raw_deflate(text), ZPOS64_T(text.size() - 10), crc_of(text));
            } else if (kind == "damaged") {
                // The first byte 0xFF sets the final-block bit and block type 3, which deflate
                // reserves, so inflating fails at once and no CRC is reached.
                add_raw(zip, "m", Z_DEFLATED, QByteArray(64, '\xff'), ZPOS64_T(text.size()), crc_of(text));
            } else {
                // The absent and wrong-case rows read this sound member under another name; the
                // method and encrypted rows patch it below.
                add_raw(zip, "m", 0, text, ZPOS64_T(text.size()), crc_of(text));
            }
        });
        if (kind == "method") {
            // The method field is at offset 8 of a local header and 10 of a central one. The flags
            // sit 2 bytes before it, and their lowest bit marks encryption.
            path = write_bytes("method2.zip", patch_headers(read_file(path), 8, 10, 12, 0xFFFF));
        } else if (kind == "encrypted") {
            path = write_bytes("encrypted2.zip", patch_headers(read_file(path), 6, 8, 1, 1));
        }
        // Opened outside the try block, because these archives must open normally and fail only
        // when the member is read.
        ZipReader reader(path);
        const QString name = kind == "absent" ? QStringLiteral("other")
                             : kind == "case" ? QStringLiteral("M")
                                              : QStringLiteral("m");
        // Each handler compares the type caught with the one the row expects. Handlers are tried
        // in order, so one for a base class would have to stand below those for its derived
        // classes.
        try {
            reader.read(name);
            QFAIL("no error");
        } catch (const ZipMemberNotFoundError &) {
            QCOMPARE(error, QStringLiteral("not found"));
        } catch (const ZipChecksumError &) {
            QCOMPARE(error, QStringLiteral("checksum"));
        } catch (const ZipDataError &) {
            QCOMPARE(error, QStringLiteral("data"));
        } catch (const ZipUnsupportedError &) {
            QCOMPARE(error, QStringLiteral("unsupported"));
        }
    }

    void size_cap_is_enforced()
    {
        const QByteArray zeros(100000, '\0');
        const QString honest = write_archive(QStringLiteral("cap.zip"), [&](zipFile zip) {
            add_raw(zip, "m", Z_DEFLATED, raw_deflate(zeros), ZPOS64_T(zeros.size()), crc_of(zeros));
        });
        ZipReader reader(honest);
        // The cap is inclusive: 100000 bytes pass a cap of 100000 and fail one of 99999.
        QCOMPARE(reader.read(QStringLiteral("m"), 100000), zeros);
        QVERIFY_EXCEPTION_THROWN(reader.read(QStringLiteral("m"), 99999), ZipSizeLimitError);

        // A directory that understates the size: inflation stops at the declared size, well
        // within the cap, never growing past it; the CRC then decides.
        const QString lying = write_archive(QStringLiteral("lying.zip"), [&](zipFile zip) {
            // Both members declare 1000 of their 100000 bytes. The first carries the CRC of just
            // those 1000 and is returned; the second carries the CRC of all and is refused.
            add_raw(zip, "a", Z_DEFLATED, raw_deflate(zeros), 1000, crc_of(zeros.left(1000)));
            add_raw(zip, "b", Z_DEFLATED, raw_deflate(zeros), 1000, crc_of(zeros));
        });
        ZipReader lying_reader(lying);
        QCOMPARE(lying_reader.read(QStringLiteral("a"), 5000), zeros.left(1000));
        QVERIFY_EXCEPTION_THROWN(lying_reader.read(QStringLiteral("b"), 5000), ZipChecksumError);
    }

    void closed_reader_refuses_reads()
    {
        const QString path = write_archive(QStringLiteral("close.zip"),
                                           [](zipFile zip) { add_raw(zip, "m", 0, QByteArray("x"), 1, crc_of("x")); });
        ZipReader reader(path);
        reader.close();
        QVERIFY_EXCEPTION_THROWN(reader.read(QStringLiteral("m")), ZipFormatError);
    }

    void writer_reports_unwritable_targets()
    {
        // The constructor itself must throw, before any entry is added, when the parent folders
        // don't exist.
        QVERIFY_EXCEPTION_THROWN(ZipWriter(dir.filePath(QStringLiteral("no/such/folder/x.zip"))), ZipWriteError);
    }

    // A disk that fills while the archive is written (here a file size limit, which
    // refuses the bytes alike): the error says why, so the user knows what to do.
    void writer_says_why_the_bytes_were_refused()
    {
        // Pseudo-random bytes hardly compress, so the 2 MiB stay far above the 256 KiB limit after
        // deflating. The fixed seed makes every run write the same data.
        QByteArray noise(2 * 1024 * 1024, Qt::Uninitialized);
        quint32 seed = 12345;
        for (char &byte : noise) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<char>(seed >> 24);
        }
        veldran::test::FileSizeLimit limit(256 * 1024);
        QVERIFY(limit.active());
        QString message;
        try {
            // Whether the refusal surfaces in the constructor, while adding or on closing, it is
            // caught here. If nothing is thrown, the message stays empty and the last check fails.
            ZipWriter writer(dir.filePath(QStringLiteral("full.zip")));
            writer.add_entry(QStringLiteral("noise.bin"), noise, QDateTime());
            writer.close();
        } catch (const ZipWriteError &error) {
            message = QString::fromUtf8(error.what());
        }
        limit.lift();
        QVERIFY2(message.contains(QString::fromUtf8(std::strerror(EFBIG))), qPrintable(message));
    }

    // Small entries' bytes wait in the file's buffer, and the disk's refusal comes when an
    // entry is finished and its header updated: that refusal says why too. Only a user
    // allowed to mount a small file system can fill one here.
    void writer_says_why_a_finished_entry_was_refused()
    {
        const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("small")));
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0) {
            QSKIP("No small file system can be mounted here");
        }
        // Declared before the files opened on the mount, so it runs after they are closed, on
        // every way out of the function. A file system with open files can't be unmounted, and a
        // mounted folder can't be removed with the temporary one.
        const auto unmount = qScopeGuard([&] { ::umount(folder.constData()); });
        {
            QFile filler(QFile::decodeName(folder) + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            // Leaves at most 6 KiB of the 64 KiB free, while the five entries below need about 20
            // KiB. The block closes the filler, so its bytes are on the file system before the
            // archive is begun.
            QCOMPARE(filler.write(QByteArray(58 * 1024, 'x')), qint64(58 * 1024));
        }
        QByteArray noise(4 * 1024, Qt::Uninitialized);
        quint32 seed = 1;
        for (char &byte : noise) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<char>(seed >> 24);
        }
        QString message;
        try {
            ZipWriter writer(QFile::decodeName(folder) + QStringLiteral("/book.xlsx"));
            for (int entry = 0; entry < 5; ++entry) {
                writer.add_entry(QStringLiteral("sheet%1.xml").arg(entry), noise, QDateTime());
            }
            writer.close();
        } catch (const ZipWriteError &error) {
            message = QString::fromUtf8(error.what());
        }
        QVERIFY2(message.contains(QString::fromUtf8(std::strerror(ENOSPC))), qPrintable(message));
    }
};

// Runs without a GUI application. The moc output is included after it because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ZipArchiveTest)
#include "test_zip_archive.moc"
