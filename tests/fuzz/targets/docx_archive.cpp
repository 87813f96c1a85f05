// A whole Word file as the import reads it: the ZIP layer, the document's XML, the
// blocks, their wrapping and the bracket checks with their places in the review text.

#include "fuzz_support.h"

#include "storage/project_fixtures.h"

using namespace veldran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = fuzz::scratch_path(QStringLiteral("input.docx"));
    test::write_bytes(path, fuzz::bytes_of(data, size));
    fuzz::import_file(path);
    return 0;
}
