// The import pipeline's preparation and speaker-code rules, reached as operations of the
// window: one implementation each, in src/storage/import and src/analysis/corpus.

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/import/import_part.h"

#include "window/import/import_area.h"

namespace ci = veldran::corpus_import;

// The ci:: qualifier is needed in this and the forwarders below: without it the name would find
// this member first and the call would recurse. Both preparation methods pass the same
// shared_state._local_now, so file and pasted texts are prepared alike in that respect.
Main::ImportCandidate Main::prepare_import_candidate(const QString &path,
                                                     const veldran::CancelEvent *cancel_event) const
{
    return ci::prepare_import_candidate(path, cancel_event, shared_state._local_now);
}

Main::ImportCandidate Main::prepare_pasted_import_candidate(const QString &file_name, const QString &file_content,
                                                            const veldran::CancelEvent *cancel_event) const
{
    return ci::prepare_pasted_import_candidate(file_name, file_content, cancel_event, shared_state._local_now);
}

// Results reach the caller through errors, which is passed on by reference; blocks and
// wrapped_by_block are only read.
void Main::attach_docx_review_locations(FormatDiagnostics &errors, const QStringList &blocks,
                                        const std::vector<QStringList> &wrapped_by_block)
{
    ci::attach_docx_review_locations(errors, blocks, wrapped_by_block);
}

QStringList Main::replace_transcript_speaker_code(const QStringList &lines, const QString &old_code,
                                                  const QString &new_code)
{
    return ci::replace_transcript_speaker_code(lines, old_code, new_code);
}

ci::SpeakerCodeCheck Main::validate_new_speaker_code(const QString &code, const QStringList &unavailable_codes)
{
    return ci::validate_new_speaker_code(code, unavailable_codes);
}

// Unlike the other operations here, this one goes through the import area, so the area must exist
// before the first call. An unset optional is forwarded as unset, which stays distinct from an
// empty text or an empty list.
std::vector<ci::SpeakerCodeIndexEntry> Main::corpus_speaker_code_index(
    const std::optional<QString> &exclude_file, const std::optional<QStringList> &wanted_codes) const
{
    return import_part()._import_area->corpus_speaker_code_index(exclude_file, wanted_codes);
}

// The rows come from the corpus code in veldran itself, not from the import namespace.
veldran::CorpusTable Main::build_corpus_rows(const QString &file_name, const QStringList &lines,
                                             const veldran::CancelEvent *cancel_event)
{
    return veldran::build_corpus_rows(file_name, lines, cancel_event);
}

ci::NameCheck Main::normalize_corpus_name(const QString &proposed_name)
{
    return ci::normalize_corpus_name(proposed_name);
}
