#include "worker/import_workers.h"

#include "analysis/text/text_processing_cancel.h"
#include "base/error.h"

#include <exception>
#include <string>

namespace veldran {

ImportCandidatePtr import_candidate_of(const QVariant &value) { return value.value<ImportCandidatePtr>(); }

CorpusTablePtr corpus_rows_of(const QVariant &value) { return value.value<CorpusTablePtr>(); }

ImportWorkerBase::ImportWorkerBase(std::shared_ptr<const CancelEvent> cancel_event)
    : cancel_event_(std::move(cancel_event))
{
}

void ImportWorkerBase::report_progress_to(std::shared_ptr<ProgressMeter> meter, double from, double to)
{
    meter_ = std::move(meter);
    from_ = from;
    to_ = to;
}

void ImportWorkerBase::run()
{
    QVariant result;
    try {
        result = work();
    } catch (const text_processing::TextProcessingCancelled &) {
        emit cancelled();
        return;
    } catch (const std::exception &error) {
        emit failed(QString::fromStdString(veldran::error_message(error)));
        return;
    } catch (...) {
        emit failed(QStringLiteral("unknown error"));
        return;
    }
    // A cancel after the last cancellation point still discards the result.
    if (cancel_event_ && cancel_event_->is_set()) {
        emit cancelled();
        return;
    }
    emit prepared(result);
}

namespace {

// The interface thread's checks need these of every text, the hash for duplicates and the
// codes for the speaker questions: taken on the reading thread, they cost the window nothing.
// The rows are built here too, while the text before it is still being asked about: most
// texts pass the questions with their lines unchanged, and the commit then need not wait.
QVariant prepared_for_the_window(ImportCandidatePtr candidate, const CancelEvent *cancel_event)
{
    // The preparation hashed these very lines for the record: not hashed twice.
    const auto recorded = candidate->metadata.find("content_sha256");
    candidate->prepared_content_hash = recorded != candidate->metadata.end() && recorded->is_string()
                                           ? QString::fromStdString(recorded->get<std::string>())
                                           : corpus_import::transcript_content_hash(candidate->lines);
    // The codes and the rows are found in the same masked text, masked once.
    const std::u32string masked = comment_masked_lines(candidate->lines, cancel_event);
    corpus_import::candidate_speaker_codes(*candidate, masked);
    try {
        candidate->prepared_rows = std::make_shared<const CorpusTable>(
            build_corpus_rows(candidate->file_name, candidate->lines, masked, cancel_event));
        candidate->prepared_rows_lines = candidate->lines;
    } catch (const text_processing::TextProcessingCancelled &) {
        throw;
    } catch (const std::exception &) {
        // Built again after the questions, where a failure is the file's reported outcome.
        candidate->prepared_rows.reset();
    }
    return QVariant::fromValue(std::move(candidate));
}

}  // namespace

ImportPreparationWorker::ImportPreparationWorker(QString path_, std::shared_ptr<const CancelEvent> cancel_event,
                                                 corpus_import::ImportClock clock,
                                                 std::shared_ptr<corpus_import::PreparedTexts> prepared_texts)
    : ImportWorkerBase(std::move(cancel_event)), path(std::move(path_)), clock_(std::move(clock)),
      prepared_texts_(std::move(prepared_texts))
{
}

QVariant ImportPreparationWorker::work()
{
    if (!prepared_texts_ || !corpus_import::is_txt_file(path)) {
        auto candidate = std::make_shared<corpus_import::ImportCandidate>(
            corpus_import::prepare_import_candidate(path, cancel_event(), clock_, progress()));
        return prepared_for_the_window(std::move(candidate), cancel_event());
    }
    const QByteArray bytes = corpus_import::read_txt_file(path, cancel_event(), progress());
    if (const auto original = prepared_texts_->find(bytes)) {
        progress().report(1, 1);
        return QVariant::fromValue(std::make_shared<corpus_import::ImportCandidate>(
            corpus_import::candidate_of_same_bytes(*original, path, clock_)));
    }
    auto candidate = std::make_shared<corpus_import::ImportCandidate>(
        corpus_import::prepare_import_candidate(path, cancel_event(), clock_, progress(), &bytes));
    QVariant prepared = prepared_for_the_window(candidate, cancel_event());
    // Kept as prepared: the window's steps change only their own copy.
    prepared_texts_->keep(bytes, std::make_shared<const corpus_import::ImportCandidate>(*candidate));
    return prepared;
}

PastedImportPreparationWorker::PastedImportPreparationWorker(QString file_name_, QString text_,
                                                             std::shared_ptr<const CancelEvent> cancel_event,
                                                             corpus_import::ImportClock clock)
    : ImportWorkerBase(std::move(cancel_event)), file_name(std::move(file_name_)), text(std::move(text_)),
      clock_(std::move(clock))
{
}

QVariant PastedImportPreparationWorker::work()
{
    auto candidate = std::make_shared<corpus_import::ImportCandidate>(
        corpus_import::prepare_pasted_import_candidate(file_name, text, cancel_event(), clock_, progress()));
    return prepared_for_the_window(std::move(candidate), cancel_event());
}

ImportRowsWorker::ImportRowsWorker(ImportCandidatePtr candidate_, std::shared_ptr<const CancelEvent> cancel_event)
    : ImportWorkerBase(std::move(cancel_event)), candidate(std::move(candidate_))
{
}

QVariant ImportRowsWorker::work()
{
    CorpusTablePtr rows = std::make_shared<const CorpusTable>(
        build_corpus_rows(candidate->file_name, candidate->lines, cancel_event(), CancelCallback(), progress()));
    return QVariant::fromValue(rows);
}

}  // namespace veldran
