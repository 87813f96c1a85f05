// The one-shot hints the shown word list lends a word or sequence search: which files can
// match, where the word stands and the source records of those files. Each is offered only
// while the list provably describes the search, or the search would miss matches.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"

#include "analysis/text/text_tokens.h"
#include "models/word_list_table_model.h"

#include <QAbstractProxyModel>

namespace {

bool list_flag(const QObject *object, const char *name)
{
    // A property the list never set reads as false.
    const QVariant value = object->property(name);
    return value.isValid() && value.toBool();
}

std::int64_t list_ngram_size(const QObject *object)
{
    const QVariant value = object->property("word_list_ngram_size");
    const std::int64_t size = value.isValid() ? value.toLongLong() : 0;
    // A list with no recorded size, or a size of 0, counts as a list of single words.
    return size == 0 ? 1 : size;
}

}  // namespace

veldran::models::WordListTableModel *ConcordanceArea::word_list_result_model() const
{
    QAbstractItemModel *model = _host.word_list_table_model();
    // The shown model may sit under several proxies, so the walk goes on to the innermost source.
    // The result is null when there is no model or it is of another type.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        model = proxy->sourceModel();
    }
    return qobject_cast<veldran::models::WordListTableModel *>(model);
}

std::optional<bool> ConcordanceArea::word_list_case_sensitive() const
{
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (model == nullptr) {
        // None means that no list is shown, which callers can tell from a list that folded case.
        return std::nullopt;
    }
    return list_flag(model, "word_list_case_sensitive");
}

bool ConcordanceArea::word_list_describes_current_search()
{
    if (_host.concordance_searches_comments()) {
        return false;
    }
    if (!_host.word_list_counted_for_current_scope()) {
        return false;
    }
    // A rename keeps the list and its scope but not the names in its hints: a list of
    // another corpus revision describes another corpus.
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (model == nullptr) {
        return false;
    }
    const QVariant revision = model->property("word_list_corpus_revision");
    // A list without a recorded revision is refused, not taken as revision 0.
    return revision.isValid() && revision.toLongLong() == _host.corpus_revision();
}

bool ConcordanceArea::word_list_hints_usable()
{
    if (!word_list_describes_current_search()) {
        return false;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    // Word lookups need a list of single words: a list of two-word sequences has no entry for one
    // word alone.
    if (list_ngram_size(model) != 1) {
        return false;
    }
    // The case setting must be equal in both directions here. The sequence lookup below accepts
    // one kind of difference and therefore makes its own checks.
    return list_flag(model, "word_list_case_sensitive") == _host.concordance_case_sensitive();
}

std::optional<QStringList> ConcordanceArea::word_candidate_files(const QString &token)
{
    if (!word_list_hints_usable()) {
        // None says that the list cannot speak for this search, not that no file matches.
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (!model->word_file_candidates) {
        return std::nullopt;
    }
    // The word is normalized with the list's own case setting to match the form of its entries: a
    // list that folded case is asked for "the" when the token is "The".
    const QString word = veldran::text_processing::normalize_word(token, list_flag(model, "word_list_case_sensitive"));
    return model->word_file_candidates->find(word);
}

std::optional<ConcordanceArea::SpanHint> ConcordanceArea::word_match_spans(const QString &token)
{
    if (!word_list_hints_usable()) {
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (!model->word_match_spans) {
        return std::nullopt;
    }
    return model->word_match_spans->find(
        veldran::text_processing::normalize_word(token, list_flag(model, "word_list_case_sensitive")));
}

std::optional<ConcordanceArea::SourceCacheHint> ConcordanceArea::word_source_cache(
    const std::optional<SpanHint> &match_spans)
{
    // The spans decide which files need a record. They should come from the list now shown, as its
    // usability is not checked again here.
    if (!match_spans) {
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (model == nullptr || !model->word_source_cache) {
        return std::nullopt;
    }
    SourceCacheHint sources;
    for (const auto &[file_name, spans] : *match_spans) {
        const auto found = model->word_source_cache->find(file_name);
        if (found != model->word_source_cache->end()) {
            sources[file_name] = found->second;
        }
    }
    // The records are given for all the files or not at all: spans in three files with records for
    // two give none. Spans that name no file give an empty map, not none.
    if (sources.size() != match_spans->size()) {
        return std::nullopt;
    }
    return sources;
}

std::optional<ConcordanceArea::SpanHint> ConcordanceArea::sequence_anchor_spans(const std::optional<QString> &sequence)
{
    if (!word_list_describes_current_search()) {
        return std::nullopt;
    }
    // A missing sequence is read as empty text, gives no words and ends at the next test, as a
    // single word does.
    const QStringList words = veldran::text_processing::tokenize_words(sequence.value_or(QString()), true);
    if (words.size() < 2) {
        return std::nullopt;
    }
    const veldran::models::WordListTableModel *model = word_list_result_model();
    if (list_ngram_size(model) != 1) {
        return std::nullopt;
    }
    // The apostrophe rule affects how forms such as "don't" are counted as words, so a list made
    // under the other rule could lack spans for the first word.
    if (list_flag(model, "word_list_keep_apostrophe_forms") != _host.concordance_keep_apostrophe_forms()) {
        return std::nullopt;
    }
    const bool list_case_sensitive = list_flag(model, "word_list_case_sensitive");
    // A list that folded case serves a case-sensitive search too: its spans are a superset.
    if (list_case_sensitive && !_host.concordance_case_sensitive()) {
        // The opposite case is refused: a list that keeps "The" and "the" apart would give the
        // spans of one, while a search that ignores case needs both.
        return std::nullopt;
    }
    if (!model->word_match_spans) {
        return std::nullopt;
    }
    // Only the first word is looked up. For "in spite of" the spans are those of "in", including
    // places where other words follow, so they mark where a match may begin and the search must
    // still compare the rest.
    return model->word_match_spans->find(veldran::text_processing::normalize_word(words.front(), list_case_sensitive));
}
