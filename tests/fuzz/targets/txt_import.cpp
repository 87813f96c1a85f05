// A TXT transcript: the strict decode, the import's checks and wrapping from the file and
// as pasted text, and the speaker-code listing the import offers.

#include "fuzz_support.h"

#include "storage/import/import_pipeline.h"
#include "storage/project_fixtures.h"

using namespace veldran;

namespace {

void inspect(corpus_import::ImportCandidate candidate)
{
    const QStringList codes = corpus_import::candidate_speaker_codes(candidate);
    corpus_import::formatting_error_report(candidate.errors, candidate.file_name);
    if (!codes.isEmpty()) {
        corpus_import::replace_transcript_speaker_code(candidate.lines, codes.front(), QStringLiteral("NEW"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = fuzz::scratch_path(QStringLiteral("input.txt"));
    const QByteArray bytes = fuzz::bytes_of(data, size);
    test::write_bytes(path, bytes);
    try {
        inspect(corpus_import::prepare_import_candidate(path));
    } catch (const Error &) {
    }
    if (const std::optional<QString> text = corpus_import::decode_transcript_bytes(bytes)) {
        try {
            inspect(corpus_import::prepare_pasted_import_candidate(QStringLiteral("pasted.txt"), *text));
        } catch (const Error &) {
        }
    }
    return 0;
}
