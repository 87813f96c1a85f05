/*
 * Answers which spans and which files belong to one listed unit, either from maps a scan has
 * already filled or from the word index at the time of asking. The factory functions at the end
 * pick the source and return it behind a const interface, so a caller cannot tell which one
 * answers. The index-backed lookups share one mutex with the index's other users and give up at
 * once when it is taken. An empty file list and nullopt are different answers: the first says that
 * no file holds the unit, the second that the lookup could not be made.
 */
#include "analysis/word_list/word_list_internal.h"
#include "analysis/word_list/word_list_payload.h"

#include "analysis/index/word_index_queries.h"

#include <mutex>

namespace veldran::word_list_analysis {
namespace {

class HeldMatchSpans final : public UnitMatchSpans {
public:
    explicit HeldMatchSpans(std::shared_ptr<const MatchSpanMap> spans) : spans_(std::move(spans)) {}

    std::optional<analysis_index::Posting> find(const QString &unit) const override
    {
        const analysis_index::Posting *posting = spans_->get(unit);
        if (posting == nullptr) {
            return std::nullopt;
        }
        // Copies the posting out, so the result stays valid after this object and its map are
        // gone.
        return *posting;
    }

private:
    std::shared_ptr<const MatchSpanMap> spans_;
};

class IndexedMatchSpans final : public UnitMatchSpans {
public:
    IndexedMatchSpans(analysis_index::CorpusWordIndexPtr index, analysis_index::FileNameList file_names)
        : index_(std::move(index)), file_names_(std::move(file_names))
    {
    }

    std::optional<analysis_index::Posting> find(const QString &unit) const override
    {
        namespace index = analysis_index;
        // The lock is held until return, since both the word lookup and the span query read the
        // index. A busy lock gives the same nullopt as an unknown word.
        const std::unique_lock<std::recursive_mutex> lock(index_->lock(), std::try_to_lock);
        if (!lock.owns_lock()) {
            return std::nullopt;
        }
        const std::optional<index::WordId> id = index_->words().find(code_points_of(unit));
        if (!id) {
            return std::nullopt;
        }
        std::optional<index::SpanTable> spans = index::match_spans_for(*index_, {*id}, file_names_);
        if (!spans) {
            return std::nullopt;
        }
        index::Posting *posting = spans->get(*id);
        // A word outside the scope keeps an empty posting: the list does not hold it.
        if (posting == nullptr || posting->empty()) {
            return std::nullopt;
        }
        // The posting belongs to the table made for this call, so moving from it takes nothing
        // from the index.
        return std::move(*posting);
    }

private:
    analysis_index::CorpusWordIndexPtr index_;
    analysis_index::FileNameList file_names_;
};

class HeldCandidateFiles final : public UnitCandidateFiles {
public:
    explicit HeldCandidateFiles(CandidateFileMap files) : files_(std::move(files)) {}

    std::optional<QStringList> find(const QString &unit) const override
    {
        const QStringList *files = files_.get(unit);
        // A unit missing from the map gives an empty list, never nullopt.
        return files != nullptr ? *files : QStringList();
    }

private:
    CandidateFileMap files_;
};

class IndexedCandidateFiles final : public UnitCandidateFiles {
public:
    IndexedCandidateFiles(analysis_index::CorpusWordIndexPtr index, analysis_index::CandidateTable candidates)
        : index_(std::move(index)), candidates_(std::move(candidates))
    {
    }

    std::optional<QStringList> find(const QString &unit) const override
    {
        // Only the word table needs the lock; the id outlives the block, and the candidate lists
        // are this object's own.
        std::optional<analysis_index::WordId> id;
        {
            const std::unique_lock<std::recursive_mutex> lock(index_->lock(), std::try_to_lock);
            if (!lock.owns_lock()) {
                return std::nullopt;
            }
            id = index_->words().find(code_points_of(unit));
        }
        const analysis_index::FileNamesPtr *files = id ? candidates_.get(*id) : nullptr;
        if (files == nullptr || !*files) {
            return QStringList();
        }
        return QStringList((*files)->begin(), (*files)->end());
    }

private:
    analysis_index::CorpusWordIndexPtr index_;
    // The lists as the run read them; later edits of the index do not change them.
    analysis_index::CandidateTable candidates_;
};

}  // namespace

UnitCandidateFilesPtr held_candidate_files(CandidateFileMap files)
{
    return std::make_shared<const HeldCandidateFiles>(std::move(files));
}

UnitCandidateFilesPtr indexed_candidate_files(analysis_index::CorpusWordIndexPtr index,
                                              analysis_index::CandidateTable candidates)
{
    // The indexed lookup dereferences its index without a check, so a null one is replaced here by
    // an empty map.
    if (!index) {
        return held_candidate_files({});
    }
    return std::make_shared<const IndexedCandidateFiles>(std::move(index), std::move(candidates));
}

UnitMatchSpansPtr held_match_spans(std::shared_ptr<const MatchSpanMap> spans)
{
    if (!spans) {
        return nullptr;
    }
    return std::make_shared<const HeldMatchSpans>(std::move(spans));
}

UnitMatchSpansPtr indexed_match_spans(analysis_index::CorpusWordIndexPtr index,
                                      std::optional<std::vector<QString>> file_names)
{
    if (!index) {
        return nullptr;
    }
    {
        // Unlike the lookups, this waits for the lock.
        const std::lock_guard<std::recursive_mutex> lock(index->lock());
        if (!index->match_spans()) {
            return nullptr;
        }
    }
    return std::make_shared<const IndexedMatchSpans>(std::move(index), std::move(file_names));
}

}  // namespace veldran::word_list_analysis
