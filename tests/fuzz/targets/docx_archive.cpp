// A whole Word file as the import reads it: the ZIP layer, the document's XML, the
// blocks, their wrapping and the bracket checks with their places in the review text.

#include "fuzz_support.h"

#include "storage/import/import_pipeline.h"

using namespace veldran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = fuzz::scratch_path(QStringLiteral("input.docx"));
    fuzz::write_file(path, fuzz::bytes_of(data, size));
    try {
        corpus_import::ImportCandidate candidate = corpus_import::prepare_import_candidate(path);
        corpus_import::candidate_speaker_codes(candidate);
        corpus_import::formatting_error_report(candidate.errors, candidate.file_name);
    } catch (const Error &) {
    }
    return 0;
}
