/*
 * Lets minizip read and write ZIP archives on a QIODevice instead of a named file. The device
 * pointer travels through minizip as the file name, and callbacks turn its file calls into
 * QIODevice calls. Opening a reader lists the whole directory at once, so lookups use that list
 * and a read jumps straight to the stored position. A writer works in sequence: an entry is begun,
 * filled and ended, and closing adds the directory. The callbacks note the first system error of a
 * failing write or seek in the writer's state, from which its exception messages are built.
 */
#include "base/zip_archive.h"

#include "base/regular_file_reading.h"

#include <QFile>
#include <QIODevice>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace veldran {

namespace {

// minizip file functions over a QIODevice; the "file name" minizip passes around is the
// device itself, so archives can live in files, save files or memory buffers alike.
voidpf ZCALLBACK device_open(voidpf, const void *filename, int) { return const_cast<void *>(filename); }

// A failed read gives -1, which would turn into a huge count in the unsigned result, so it is
// reported as 0 bytes.
uLong ZCALLBACK device_read(voidpf, voidpf stream, void *buf, uLong size)
{
    const qint64 got = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buf), static_cast<qint64>(size));
    return got < 0 ? 0 : static_cast<uLong>(got);
}

// The first failure's system error is the one that says why: the device's own error is
// cleared by the next write, and a later failure may have none.
void keep_first_system_error(voidpf opaque)
{
    // The pointer is null for readers, which pass no error slot to device_functions. A value
    // already stored is left alone, so the first failure wins.
    auto *kept = static_cast<int *>(opaque);
    if (kept != nullptr && *kept == 0 && errno != 0) {
        *kept = errno;
    }
}

uLong ZCALLBACK device_write(voidpf opaque, voidpf stream, const void *buf, uLong size)
{
    // Cleared first, because errno keeps its value across successful calls and an old error would
    // otherwise be taken for this write's.
    errno = 0;
    const qint64 put =
        static_cast<QIODevice *>(stream)->write(static_cast<const char *>(buf), static_cast<qint64>(size));
    // A short write leaves the device without an error of its own: keep the system's.
    if (put != static_cast<qint64>(size)) {
        keep_first_system_error(opaque);
    }
    // Minizip compares this count with the size it asked for, so both a short count and the 0 for
    // a failure make its own call fail.
    return put < 0 ? 0 : static_cast<uLong>(put);
}

ZPOS64_T ZCALLBACK device_tell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<QIODevice *>(stream)->pos());
}

// QIODevice seeks only to absolute positions, so relative origins are converted first: in a
// 1000-byte device, offset 0 from the end becomes target 1000. As with fseek, 0 means success and
// -1 failure.
long ZCALLBACK device_seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *device = static_cast<QIODevice *>(stream);
    qint64 target = static_cast<qint64>(offset);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR:
        target += device->pos();
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        target += device->size();
        break;
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    default:
        return -1;
    }
    // A file's seek first writes out what it holds: a full disk refuses it here.
    errno = 0;
    if (!device->seek(target)) {
        keep_first_system_error(opaque);
        return -1;
    }
    return 0;
}

int ZCALLBACK device_close(voidpf, voidpf) { return 0; }  // the owner closes the device
// Failures reach minizip through the results of the read, write and seek callbacks instead.
int ZCALLBACK device_error(voidpf, voidpf) { return 0; }

// `write_error`, when given, receives the system's error of the first write or seek that
// failed.
zlib_filefunc64_def device_functions(int *write_error = nullptr)
{
    zlib_filefunc64_def f{};
    f.zopen64_file = device_open;
    f.zread_file = device_read;
    f.zwrite_file = device_write;
    f.ztell64_file = device_tell;
    f.zseek64_file = device_seek;
    f.zclose_file = device_close;
    f.zerror_file = device_error;
    // Minizip hands this pointer back as the first argument of each callback. It must stay valid
    // as long as the archive is open; the writer passes a field of its heap-allocated Private,
    // whose address does not change.
    f.opaque = write_error;
    return f;
}

// Names without the UTF-8 flag are code page 437, as the ZIP format defines.
constexpr char16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Bits of an entry's flag word. The reader tests both; the writer sets the UTF-8 bit for names
// that need it.
constexpr uLong UTF8_NAME_FLAG = 0x800;
constexpr uLong ENCRYPTED_FLAG = 0x1;

// Without the UTF-8 flag each byte becomes exactly one character: bytes below 0x80 stand for
// themselves, and the rest index the table from 0x80. Byte 0x81, for example, gives entry 1,
// U+00FC.
QString decode_name(const QByteArray &raw, uLong flag)
{
    if (flag & UTF8_NAME_FLAG) {
        return QString::fromUtf8(raw);
    }
    QString name;
    name.reserve(raw.size());
    for (const char c : raw) {
        // Plain char may be signed, in which case a high byte would be negative, pass the test
        // below 0x80 and never reach the table.
        const auto byte = static_cast<unsigned char>(c);
        name.append(byte < 0x80 ? QChar(byte) : QChar(CP437_HIGH[byte - 0x80]));
    }
    return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------

struct ZipReader::Private {
    // Set only when the reader was given a path. A device passed in by the caller is used through
    // the plain pointer below and is never closed here.
    std::unique_ptr<QFile> own_file;
    QIODevice *device = nullptr;
    unzFile archive = nullptr;
    // The two vectors run in parallel: positions[i] is the directory position of members[i], so
    // they must grow together.
    std::vector<ZipMemberInfo> members;
    std::vector<unz64_file_pos> positions;

    void open()
    {
        // A local is enough, since minizip copies the function table when it opens the archive.
        zlib_filefunc64_def functions = device_functions();
        archive = unzOpen2_64(device, &functions);
        if (archive == nullptr) {
            throw ZipFormatError("The file is not a ZIP archive or its directory is damaged");
        }
        int status = unzGoToFirstFile(archive);
        while (status == UNZ_OK) {
            // The first query asks only for the length of the name, the second fills a buffer of
            // exactly that length. Minizip adds a terminating zero only if there is room to spare,
            // so none ends up in the name.
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
                throw ZipFormatError("The ZIP directory is damaged");
            }
            QByteArray raw_name(static_cast<int>(info.size_filename), '\0');
            if (unzGetCurrentFileInfo64(archive, &info, raw_name.data(), static_cast<uLong>(raw_name.size()), nullptr,
                                        0, nullptr, 0) != UNZ_OK) {
                throw ZipFormatError("The ZIP directory is damaged");
            }
            unz64_file_pos position{};
            unzGetFilePos64(archive, &position);
            members.push_back(ZipMemberInfo{decode_name(raw_name, info.flag), info.compressed_size,
                                            info.uncompressed_size, static_cast<uint32_t>(info.crc),
                                            static_cast<int>(info.compression_method),
                                            (info.flag & ENCRYPTED_FLAG) != 0});
            positions.push_back(position);
            status = unzGoToNextFile(archive);
        }
        // Running off the end of the list is the one normal way out of the loop. Another status
        // means that an entry could not be reached, and a partial list is not accepted.
        if (status != UNZ_END_OF_LIST_OF_FILE) {
            throw ZipFormatError("The ZIP directory is damaged");
        }
    }

    // Can be called repeatedly, as happens when close() is followed by the destructor. The archive
    // goes first because minizip still holds the device.
    void release()
    {
        if (archive != nullptr) {
            unzClose(archive);
            archive = nullptr;
        }
        if (own_file) {
            own_file->close();
        }
    }
};

ZipReader::ZipReader(const QString &path) : d_(std::make_unique<Private>())
{
    d_->own_file = std::make_unique<QFile>();
    QString error;
    if (!open_regular_file_for_reading(*d_->own_file, path, &error)) {
        throw ZipFormatError(QStringLiteral("The file cannot be opened: %1").arg(error).toStdString());
    }
    d_->device = d_->own_file.get();
    // The destructor does not run when a constructor throws, and Private does not close the
    // minizip handle by itself, so it is released here before the exception moves on.
    try {
        d_->open();
    } catch (...) {
        d_->release();
        throw;
    }
}

ZipReader::ZipReader(QIODevice *device) : d_(std::make_unique<Private>())
{
    d_->device = device;
    try {
        d_->open();
    } catch (...) {
        d_->release();
        throw;
    }
}

ZipReader::~ZipReader() { d_->release(); }

// The member list survives, so members() and contains() still answer afterwards, while read()
// throws.
void ZipReader::close() { d_->release(); }

const std::vector<ZipMemberInfo> &ZipReader::members() const { return d_->members; }

bool ZipReader::contains(const QString &name) const
{
    return std::any_of(d_->members.begin(), d_->members.end(),
                       [&](const ZipMemberInfo &member) { return member.name == name; });
}

// Checks what the directory says about the member before inflating anything, then inflates in
// chunks while counting the real bytes, and finally compares size and CRC-32. Data is returned
// only if all of these pass.
QByteArray ZipReader::read(const QString &name, uint64_t max_size)
{
    if (d_->archive == nullptr) {
        throw ZipFormatError("The ZIP archive is closed");
    }
    // A later entry of the same name replaces an earlier one.
    size_t index = d_->members.size();
    // The decrement sits in the condition because the index is unsigned: with three members it
    // visits 2, 1, 0 and stops. An index left at the member count means that nothing matched.
    for (size_t i = d_->members.size(); i-- > 0;) {
        if (d_->members[i].name == name) {
            index = i;
            break;
        }
    }
    if (index == d_->members.size()) {
        throw ZipMemberNotFoundError(
            QStringLiteral("There is no item named '%1' in the archive").arg(name).toStdString());
    }
    const ZipMemberInfo &member = d_->members[index];
    if (member.encrypted) {
        throw ZipUnsupportedError("The archive member is encrypted");
    }
    if (member.method != 0 && member.method != Z_DEFLATED) {
        throw ZipUnsupportedError(
            QStringLiteral("Compression method %1 is not supported").arg(member.method).toStdString());
    }
    // A QByteArray holds at most 2 GiB; nothing larger can be returned anyway.
    max_size = std::min<uint64_t>(max_size, static_cast<uint64_t>(std::numeric_limits<int>::max()) - 4096);
    if (member.uncompressed_size > max_size) {
        throw ZipSizeLimitError("The archive member is larger than allowed");
    }
    unz64_file_pos position = d_->positions[index];
    // Opening the member also checks its local header against the directory entry, so a mismatch
    // between the two ends here.
    if (unzGoToFilePos64(d_->archive, &position) != UNZ_OK || unzOpenCurrentFile(d_->archive) != UNZ_OK) {
        throw ZipFormatError("The archive member's header is damaged");
    }

    QByteArray data;
    // The declared size is only a hint, so at most 64 MiB is set aside in advance; a larger member
    // makes the array grow as its data arrives.
    data.reserve(static_cast<int>(std::min<uint64_t>(member.uncompressed_size, 64u * 1024 * 1024)));
    constexpr int chunk = 64 * 1024;
    char buffer[chunk];
    int status = 0;
    for (;;) {
        // A positive status is the number of bytes delivered, 0 is the end of the member, and a
        // negative one is an error.
        status = unzReadCurrentFile(d_->archive, buffer, chunk);
        if (status <= 0) {
            break;
        }
        // minizip stops at the declared size, but the actual bytes are what count.
        if (static_cast<uint64_t>(data.size()) + static_cast<uint64_t>(status) > max_size) {
            unzCloseCurrentFile(d_->archive);
            throw ZipSizeLimitError("The archive member is larger than allowed");
        }
        data.append(buffer, status);
    }
    if (status < 0) {
        unzCloseCurrentFile(d_->archive);
        // These are zlib's codes for a stream it cannot inflate; other negative codes come from
        // minizip or the device and count as a format error.
        if (status == Z_DATA_ERROR || status == Z_STREAM_ERROR || status == Z_BUF_ERROR || status == Z_NEED_DICT) {
            throw ZipDataError("The archive member's compressed data is damaged");
        }
        throw ZipFormatError("The archive member could not be read");
    }
    // The CRC-32 result comes from closing, and minizip compares it only once the full declared
    // size has been read. A stream that ends early would therefore bring no CRC error, which is
    // why the size is checked first.
    const int close_status = unzCloseCurrentFile(d_->archive);
    if (static_cast<uint64_t>(data.size()) != member.uncompressed_size) {
        throw ZipChecksumError("The archive member's size does not match its directory entry");
    }
    if (close_status == UNZ_CRCERROR) {
        throw ZipChecksumError("Bad CRC-32 for the archive member");
    }
    if (close_status != UNZ_OK) {
        throw ZipFormatError("The archive member could not be read");
    }
    return data;
}

// ---------------------------------------------------------------------------------------

struct ZipWriter::Private {
    std::unique_ptr<QFile> own_file;
    QIODevice *device = nullptr;
    zipFile archive = nullptr;
    // True between a successful begin_entry and the next end_entry; write() and end_entry() depend
    // on it.
    bool entry_open = false;
    // The errno value of the first failed write or seek, 0 while there is none. It is never reset,
    // so later messages still give the original cause.
    int write_error = 0;

    // `what` failed; a device that refused the bytes (a full disk) adds its reason.
    std::string failure(const char *what) const
    {
        if (write_error != 0) {
            return std::string(what) + ": " + std::strerror(write_error);
        }
        // The cast yields null for devices that are not files, such as a memory buffer; the
        // message then carries no reason.
        const auto *file = qobject_cast<const QFileDevice *>(device);
        if (file != nullptr && file->error() != QFileDevice::NoError) {
            return std::string(what) + ": " + file->errorString().toStdString();
        }
        return what;
    }

    void open()
    {
        // Hands the address of write_error to the callbacks, so Private must outlive the open
        // archive.
        zlib_filefunc64_def functions = device_functions(&write_error);
        archive = zipOpen2_64(device, APPEND_STATUS_CREATE, nullptr, &functions);
        if (archive == nullptr) {
            throw ZipWriteError("The ZIP archive could not be created");
        }
    }
};

ZipWriter::ZipWriter(const QString &path) : d_(std::make_unique<Private>())
{
    d_->own_file = std::make_unique<QFile>(path);
    if (!d_->own_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ZipWriteError(
            QStringLiteral("The file cannot be written: %1").arg(d_->own_file->errorString()).toStdString());
    }
    d_->device = d_->own_file.get();
    // No clean-up is needed if this throws: the archive handle is still null, and destroying
    // Private closes the file.
    d_->open();
}

ZipWriter::ZipWriter(QIODevice *device) : d_(std::make_unique<Private>())
{
    d_->device = device;
    d_->open();
}

// An exception leaving a destructor would end the program. Callers who need to know whether the
// archive is complete must call close() themselves.
ZipWriter::~ZipWriter()
{
    try {
        close();
    } catch (...) {
    }
}

void ZipWriter::begin_entry(const QString &name, const QDateTime &modified)
{
    if (d_->archive == nullptr) {
        throw ZipWriteError("The ZIP archive is closed");
    }
    // Ending the previous entry here, before minizip starts a new one, keeps entry_open in step
    // and reports a failure as that entry's own.
    end_entry();
    zip_fileinfo info{};
    if (modified.isValid() && modified.date().year() >= 1980) {
        const QDate date = modified.date();
        const QTime time = modified.time();
        // The date and time are stored as the QDateTime shows them, without conversion to another
        // time zone. Months count from 0 in tm_zip but from 1 in QDate, so March is passed as 2.
        info.tmz_date = tm_zip{static_cast<uInt>(time.second()),    static_cast<uInt>(time.minute()),
                               static_cast<uInt>(time.hour()),      static_cast<uInt>(date.day()),
                               static_cast<uInt>(date.month() - 1), static_cast<uInt>(date.year())};
    } else {
        info.tmz_date = tm_zip{0, 0, 0, 1, 0, 1980};
    }
    const QByteArray raw_name = name.toUtf8();
    // ASCII bytes read the same in code page 437 and UTF-8, so such names need no flag. For others
    // the flag is required, or decode_name would turn each UTF-8 byte into a separate character.
    bool ascii = true;
    for (const char c : raw_name) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    // The negative window size selects raw deflate without a zlib header, the form ZIP entries
    // use.
    const int status = zipOpenNewFileInZip4_64(d_->archive, raw_name.constData(), &info, nullptr, 0, nullptr, 0,
                                               nullptr, Z_DEFLATED, COMPRESSION_LEVEL, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                               Z_DEFAULT_STRATEGY, nullptr, 0, 20, ascii ? 0 : UTF8_NAME_FLAG, 0);
    if (status != ZIP_OK) {
        throw ZipWriteError(d_->failure("The ZIP entry could not be started"));
    }
    // Set only after success, so that after a failed start write() refuses data and end_entry()
    // does nothing.
    d_->entry_open = true;
}

void ZipWriter::write(const char *data, size_t size)
{
    if (!d_->entry_open) {
        throw ZipWriteError("No ZIP entry is open");
    }
    // zipWriteInFileInZip takes an unsigned length; feed large buffers in pieces.
    constexpr size_t piece = 1u << 30;
    while (size > 0) {
        const size_t n = std::min(size, piece);
        if (zipWriteInFileInZip(d_->archive, data, static_cast<unsigned>(n)) != ZIP_OK) {
            throw ZipWriteError(d_->failure("The ZIP entry could not be written"));
        }
        data += n;
        size -= n;
    }
}

void ZipWriter::end_entry()
{
    if (!d_->entry_open) {
        return;
    }
    // Cleared before the attempt, so a failed finish is not tried again by close() or the
    // destructor.
    d_->entry_open = false;
    if (zipCloseFileInZip(d_->archive) != ZIP_OK) {
        throw ZipWriteError(d_->failure("The ZIP entry could not be finished"));
    }
}

// If the write throws, the entry stays open, and the next begin_entry() or close() finishes it.
void ZipWriter::add_entry(const QString &name, const QByteArray &data, const QDateTime &modified)
{
    begin_entry(name, modified);
    write(data);
    end_entry();
}

// Runs every step even after a failure, so that the handle and file are released, and throws only
// at the end.
void ZipWriter::close()
{
    if (d_->archive == nullptr) {
        return;
    }
    bool failed = false;
    try {
        end_entry();
    } catch (const ZipWriteError &) {
        // Only noted for now: throwing here would skip zipClose and leave the handle open. The
        // cause is still in write_error or the device's own error.
        failed = true;
    }
    // The call stands left of the || so that it runs even when an earlier step has failed; the
    // flush below follows the same pattern.
    failed = zipClose(d_->archive, nullptr) != ZIP_OK || failed;
    // Reset before anything can throw, so a second close() or the destructor returns at once and
    // begin_entry() reports a closed archive.
    d_->archive = nullptr;
    if (d_->own_file) {
        // QFile buffers its writes, so a full disk may show up only when the remaining bytes are
        // flushed.
        failed = !d_->own_file->flush() || failed;
    }
    // Built before the file is closed, because closing can change the error that the file reports.
    const std::string message = d_->failure("The ZIP archive could not be written");
    if (d_->own_file) {
        d_->own_file->close();
    }
    if (failed) {
        throw ZipWriteError(message);
    }
}

}  // namespace veldran
