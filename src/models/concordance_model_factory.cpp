/*
 * Builds the table model for a finished search: the result's rows, files and search settings go
 * into the constructor, then the word counts and learned index tokens are attached to the model's
 * publication values. The second function wraps this builder as a callable that returns a plain
 * QObject.
 */
#include "models/concordance_model_factory.h"

#include "models/concordance_table_model.h"

namespace veldran::models {

ConcordanceTableModel *new_concordance_model(const concordance::ConcordanceResultPtr &result)
{
    // A null result still gives the caller a model, one without rows, never a null pointer.
    if (!result) {
        return new ConcordanceTableModel();
    }
    auto *model =
        new ConcordanceTableModel(result->rows, result->files, result->context_characters, result->context_words,
                                  result->keep_apostrophe_forms, result->match_mode, result->search_query);
    model->publication.word_count_index = result->word_count_index;
    // The optional is copied only when set; otherwise the publication keeps its own initial value.
    if (result->learned_concordance_index_tokens) {
        model->publication.learned_concordance_index_tokens = *result->learned_concordance_index_tokens;
    }
    model->publication.learned_concordance_index_token = result->learned_concordance_index_token;
    return model;
}

std::function<QObject *(const concordance::ConcordanceResultPtr &)> concordance_model_factory()
{
    return [](const concordance::ConcordanceResultPtr &result) -> QObject * { return new_concordance_model(result); };
}

}  // namespace veldran::models
