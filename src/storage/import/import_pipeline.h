#pragma once

// Turning a transcript file or a pasted text into an import candidate, and the rules the
// import steps share for text names and speaker codes. Nothing here touches a window or
// the corpus, so the preparation workers call it on their own threads.

#include "analysis/corpus/corpus_table.h"
#include "analysis/text/transcript_validation.h"
#include "base/cancel_event.h"
#include "base/error.h"
#include "base/progress_meter.h"
#include "base/python_json.h"
#include "storage/import/listed_names.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::corpus_import {

// A file that cannot become a candidate; the message reaches the user unchanged.
VELDRAN_DECLARE_ERROR(ImportPreparationError, Error);

inline const QString TXT_NOT_UTF8_MESSAGE =
    QStringLiteral("This TXT file is not valid UTF-8. Save it as UTF-8 and try again.");
inline const QString TXT_REPLACEMENT_CHARACTER_MESSAGE = QStringLiteral(
    "This TXT file contains the Unicode replacement character \uFFFD. Please verify its encoding before importing it.");
inline const QString TXT_EMPTY_MESSAGE = QStringLiteral("This TXT file does not contain any text.");
inline const QString WORD_EMPTY_MESSAGE = QStringLiteral("This Word file does not contain any text.");
inline const QString TXT_TOO_LARGE_MESSAGE =
    QStringLiteral("This TXT file is too large to import. Split it into smaller files and try again.");

constexpr qint64 TXT_READ_CHUNK_BYTES = 1048576;
constexpr int IMPORT_WRAP_TARGET_CHARACTERS = 108;
constexpr int CORPUS_NAME_MAX_CHARACTERS = 200;
constexpr int SPEAKER_CODE_MAX_CHARACTERS = 100;

// How the user settled a speaker code of an incoming text that the corpus already uses,
// and the texts that held it then.
struct SpeakerCodeResolution {
    QString imported_code;
    QString resolution;
    QString resulting_code;
    ListedNames existing_files;
};
// The resolutions as the text's metadata lists them under "speaker_code_resolutions".
ordered_json speaker_code_resolutions_json(const std::vector<SpeakerCodeResolution> &resolutions);

struct ImportCandidate {
    QString file_name;
    QStringList lines;
    std::vector<text_processing::FormatDiagnostic> errors;
    QString review_text;
    // Keys in the order the project file and the records show them.
    ordered_json metadata = ordered_json::object();
    // The cached codes: absent until first listed; an empty list is a cached answer too.
    std::optional<QStringList> speaker_codes;
    std::optional<bool> has_unattributed_opening;
    // The text's rows, built off the interface thread: while the file is read, or again
    // before the commit when a step changed its lines.
    std::shared_ptr<const CorpusTable> prepared_rows;
    // The lines `prepared_rows` were built from: the rows stand for the text only while
    // its lines are still these.
    QStringList prepared_rows_lines;
    // The content hash of `lines` as they were prepared, taken off the interface thread;
    // empty when not taken. Not updated when the lines change.
    QString prepared_content_hash;
    // Resolutions that go last into the metadata, as "speaker_code_resolutions", only when
    // the text's record is made at its commit: their lists of texts, thousands of names on
    // a large corpus for each question, are then held as views of the corpus's lists rather
    // than written out. Empty when the metadata holds the resolutions itself.
    std::vector<SpeakerCodeResolution> held_resolutions;
};

// The local time stamped on a candidate; tests pass a fixed one.
using ImportClock = std::function<QDateTime()>;

struct FileNameParts {
    QString stem;
    QString suffix;  // with its full stop, or empty when the name has none
};
// The last extension of a file name: from its last full stop, unless that stop is the
// first or the last character.
FileNameParts split_last_extension(const QString &file_name);

// Reads a TXT (by its last extension, case-folded) or a Word document. Throws
// ImportPreparationError, the Word reader's errors, or TextProcessingCancelled. The span
// fills as the bytes are read and the lines checked. `txt_bytes`: a TXT file's bytes, when
// read_txt_file has read them.
ImportCandidate prepare_import_candidate(const QString &path, const CancelEvent *cancel_event = nullptr,
                                         const ImportClock &clock = ImportClock(), ProgressSpan progress = {},
                                         const QByteArray *txt_bytes = nullptr);
ImportCandidate prepare_pasted_import_candidate(const QString &file_name, const QString &file_content,
                                                const CancelEvent *cancel_event = nullptr,
                                                const ImportClock &clock = ImportClock(), ProgressSpan progress = {});

// Whether prepare_import_candidate reads the file as a TXT file (by its last extension).
bool is_txt_file(const QString &path);
// A TXT file's bytes as prepare_import_candidate reads them, the first part of the span
// filled.
QByteArray read_txt_file(const QString &path, const CancelEvent *cancel_event = nullptr, ProgressSpan progress = {});
// The candidate prepare_import_candidate makes of the file at `path`, given `original`, made
// of a file with the same bytes: its texts, problems, codes and rows, under the file's own
// name, with its own original file name and import time in the metadata.
ImportCandidate candidate_of_same_bytes(const ImportCandidate &original, const QString &path,
                                        const ImportClock &clock = ImportClock());

// The candidates an import made of its TXT files, found again by the files' bytes: a file
// holding the very bytes of one made before (a copy of a text, or the same version taken in
// twice) is made from that candidate (candidate_of_same_bytes) rather than decoded, checked
// and given its rows again. Only the latest few are kept: a copy mostly follows the text it
// copies in a folder's order, and each kept text holds its lines. Safe to share between
// threads.
class PreparedTexts {
public:
    static constexpr int KEPT_TEXTS = 4;
    static constexpr qint64 KEPT_BYTES = 16 * 1048576;

    // The candidate made of exactly these bytes, when it is still kept.
    std::shared_ptr<const ImportCandidate> find(const QByteArray &bytes) const;
    // Keeps the candidate made of `bytes`; the oldest kept go to make room. Bytes above
    // the budget are not kept.
    void keep(const QByteArray &bytes, std::shared_ptr<const ImportCandidate> candidate);

private:
    struct Kept {
        QByteArray bytes;
        std::shared_ptr<const ImportCandidate> candidate;
    };
    mutable std::mutex mutex_;
    std::deque<Kept> kept_;  // oldest first
    qint64 kept_bytes_ = 0;
};

// Strict UTF-8 with one leading byte order mark dropped; no value for bytes that are not.
std::optional<QString> decode_transcript_bytes(const QByteArray &bytes);

// Adds where each problem of a Word block stands in the wrapped review text.
void attach_docx_review_locations(std::vector<text_processing::FormatDiagnostic> &errors, const QStringList &blocks,
                                  const std::vector<QStringList> &wrapped_by_block);

// SHA-256 of the lines joined with line feeds, as UTF-8, in lower-case hexadecimal.
QString transcript_content_hash(const QStringList &lines);
// The candidate's prepared rows when they were built from its lines as they are now, else
// none: a step that rewrote a speaker code or took a corrected text leaves them stale.
std::shared_ptr<const CorpusTable> rows_for_current_lines(const ImportCandidate &candidate);
// transcript_content_hash of each named text as the table holds it (its current lines in
// table order), in one pass over the table and without building the texts; a name
// without rows gets the hash of the empty text.
QHash<QString, QString> transcript_content_hashes(const CorpusTable &table, const QSet<QString> &file_names);

struct NameCheck {
    QString name;                  // empty when refused
    std::optional<QString> error;  // the sentence shown to the user
};
NameCheck normalize_corpus_name(const QString &proposed_name);

// Full Unicode case folding, as names and code keys are compared.
QString casefold_text(const QString &text);

// The problems as a plain-text report: "File: <source>" when given, then per problem its
// place and message over an excerpt of at most 100 characters, blocks apart by a blank line.
QString formatting_error_report(const std::vector<text_processing::FormatDiagnostic> &errors,
                                const QString &source_name = QString());

// The first line with text outside comments (else the first with any text, else the
// first) opened by "[code]"; every later line inherits it. No lines give "[code]" alone.
QStringList assign_speaker_to_entire_transcript(const QStringList &lines, const QString &code);

// The distinct codes of the lines outside comments, in first-appearance order.
QStringList transcript_speaker_codes(const QStringList &lines);

// The distinct codes of the candidate's lines, cached in the candidate on first call.
QStringList candidate_speaker_codes(ImportCandidate &candidate);
// The same, given the candidate's comment_masked_lines, made once for its rows as well.
QStringList candidate_speaker_codes(ImportCandidate &candidate, std::u32string_view masked);

struct SpeakerCodeCheck {
    std::optional<QString> code;
    std::optional<QString> error;
};
SpeakerCodeCheck validate_new_speaker_code(const QString &code, const QStringList &unavailable_codes);

// Every visible "[old_code]" (outside comments, letters compared one to one without
// case) becomes "[new_code]"; the line count never changes.
QStringList replace_transcript_speaker_code(const QStringList &lines, const QString &old_code, const QString &new_code);

// One speaker code of the corpus under its first spelling, with the texts that carry it.
struct SpeakerCodeIndexEntry {
    QString key;        // trimmed, fully case-folded
    QString canonical;  // the trimmed spelling met first
    ListedNames files;  // in the order of each text's first row carrying the code
};
// In the order the codes are first met in the table. Rows of exclude_file are left out;
// when wanted_codes is given only their (case-folded, untrimmed) keys are kept.
std::vector<SpeakerCodeIndexEntry> corpus_speaker_code_index(const CorpusTable &table,
                                                             const std::optional<QString> &exclude_file,
                                                             const std::optional<QStringList> &wanted_codes);

// The speaker codes of a corpus, kept from one table to the next: a table that only adds
// texts after those already read is read from there on, any other from its start. Each
// table's segments hold their distinct lists of codes, so a text costs its lists, not its
// rows, and an import asks about its codes without reading the corpus again.
class CorpusSpeakerCodeIndex {
public:
    // Brings the index to `table`.
    void update(const CorpusTable &table);
    // The entries corpus_speaker_code_index gives for the last table.
    std::vector<SpeakerCodeIndexEntry> entries(const std::optional<QString> &exclude_file,
                                               const std::optional<QStringList> &wanted_codes) const;

private:
    // A text carrying a code: its first spelling of it, and where in the walk the code was
    // first met in it.
    struct Carrier {
        QString file_name;
        QString spelling;
        size_t order = 0;
    };
    struct Code {
        QString key;
        std::vector<Carrier> carriers;  // by their first row carrying the code
        QSet<QString> files;
        GrowingNames file_names;  // the carriers' names, in their order
    };
    void read(const CorpusTable::Segment &segment);

    // Weak, so that the index keeps no text of an earlier table alive; compared by owner,
    // so that a new segment can never pass for a freed one.
    std::vector<std::weak_ptr<const CorpusTable::Segment>> segments_;
    std::vector<Code> codes_;
    QHash<QString, size_t> code_of_key_;
    size_t met_ = 0;
};

// The lines showing "[code]" in each existing text and in the incoming one.
QString speaker_code_occurrence_report(const CorpusTable &table, const QString &code, const QStringList &existing_files,
                                       const QStringList &candidate_lines, const QString &candidate_name);

struct ImportOutcome {
    QString name;
    QString state;  // "imported", "skipped" or "problem"
    QString detail;
};

// What ends an import: nothing, a notice about its first failed file, or the summary.
struct ImportSummary {
    enum class Kind { None, Notice, Summary };
    Kind kind = Kind::None;
    QString notice;     // the notice's message
    QString statement;  // the summary's counts
    QString details;    // the summary's expandable list
    bool has_problems = false;
};
ImportSummary import_summary(const std::vector<ImportOutcome> &outcomes, bool force);

}  // namespace veldran::corpus_import
