// The XML of "word/document.xml", put into a valid archive here so that every input
// reaches the XML reader rather than failing the archive's checksums.

#include "fuzz_support.h"

#include "base/zip_archive.h"

using namespace veldran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = fuzz::scratch_path(QStringLiteral("document.docx"));
    {
        ZipWriter archive(path);
        archive.add_entry(QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>"));
        archive.add_entry(QStringLiteral("word/document.xml"), fuzz::bytes_of(data, size));
        archive.close();
    }
    fuzz::import_file(path);
    return 0;
}
