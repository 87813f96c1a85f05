#pragma once

// Reading and writing ZIP containers (DOCX input, XLSX output) over minizip. The reader
// checks every member's CRC-32 and refuses a member that would inflate beyond a size cap,
// so a crafted archive cannot exhaust memory. The writer streams entries at deflate level 6.

#include "base/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace veldran {

// Every failure of the ZIP layer; the kinds below let callers tell a damaged or foreign
// file apart from damaged member data.
VELDRAN_DECLARE_ERROR(ZipError, Error);
// The file cannot be opened or read, or is not a readable ZIP archive.
VELDRAN_DECLARE_ERROR(ZipFormatError, ZipError);
// No member of the requested name (compared exactly, letter case included).
VELDRAN_DECLARE_ERROR(ZipMemberNotFoundError, ZipError);
// The inflated data does not match the CRC-32 or size that the archive records.
VELDRAN_DECLARE_ERROR(ZipChecksumError, ZipError);
// The member would inflate beyond the caller's cap.
VELDRAN_DECLARE_ERROR(ZipSizeLimitError, ZipError);
// A compression method other than stored or deflate, or an encrypted member.
VELDRAN_DECLARE_ERROR(ZipUnsupportedError, ZipError);
// The compressed stream itself is damaged.
VELDRAN_DECLARE_ERROR(ZipDataError, ZipError);
// Writing the archive failed.
VELDRAN_DECLARE_ERROR(ZipWriteError, ZipError);

struct ZipMemberInfo {
    QString name;
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;  // as the archive declares it
    uint32_t crc32 = 0;
    int method = 0;  // 0 stored, 8 deflate
    bool encrypted = false;
};

class ZipReader {
public:
    static constexpr uint64_t DEFAULT_MAX_MEMBER_SIZE = uint64_t(256) * 1024 * 1024;

    // Opens the archive at path; throws ZipFormatError when it cannot.
    explicit ZipReader(const QString &path);
    // Reads from a device opened for reading, which must outlive the reader.
    explicit ZipReader(QIODevice *device);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Members in central-directory order.
    const std::vector<ZipMemberInfo> &members() const;
    bool contains(const QString &name) const;

    // The whole inflated member. A name held twice reads the later entry. Throws
    // ZipMemberNotFoundError, ZipSizeLimitError (declared or inflated size above
    // max_size, found before inflating past it), ZipChecksumError, ZipUnsupportedError,
    // ZipDataError or ZipFormatError. The cap never exceeds what a QByteArray can hold.
    QByteArray read(const QString &name, uint64_t max_size = DEFAULT_MAX_MEMBER_SIZE);

    // Releases the archive; later reads fail. Also done by the destructor.
    void close();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

class ZipWriter {
public:
    static constexpr int COMPRESSION_LEVEL = 6;

    // Creates (or truncates) the archive at path; throws ZipWriteError when it cannot.
    explicit ZipWriter(const QString &path);
    // Writes to a seekable device opened for writing, which must outlive the writer.
    explicit ZipWriter(QIODevice *device);
    // An archive not closed is finished as far as it got; errors are swallowed here.
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Starts a deflated entry; the previous one, if open, is finished first. A null time
    // stamps the entry 1980-01-01 00:00, the earliest ZIP time, for reproducible output.
    void begin_entry(const QString &name, const QDateTime &modified = QDateTime());
    void write(const char *data, size_t size);
    void write(const QByteArray &data) { write(data.constData(), static_cast<size_t>(data.size())); }
    void end_entry();
    // begin_entry + write + end_entry.
    void add_entry(const QString &name, const QByteArray &data, const QDateTime &modified = QDateTime());

    // Writes the central directory. Throws ZipWriteError on failure.
    void close();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace veldran
