#include "fuzz_support.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "base/sqlite_database.h"
#include "storage/import/import_pipeline.h"
#include "storage/project_fixtures.h"

#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <string>

namespace veldran::fuzz {

namespace {

QTemporaryDir &scratch_folder()
{
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        throw std::runtime_error("no scratch folder");
    }
    return folder;
}

void replace_stored(const QString &file, const StoredColumn &column, std::size_t row_choice,
                    const std::function<void(Statement &)> &bind_value)
{
    Database database(file);
    std::vector<std::int64_t> rowids;
    Statement rows = database.prepare(std::string("SELECT rowid FROM ") + column.table + " ORDER BY rowid");
    while (rows.step()) {
        rowids.push_back(rows.column_int64(0));
    }
    if (rowids.empty()) {
        return;
    }
    Statement update =
        database.prepare(std::string("UPDATE ") + column.table + " SET " + column.column + " = ? WHERE rowid = ?");
    bind_value(update);
    update.bind(2, rowids[row_choice % rowids.size()]);
    update.execute();
}

}  // namespace

QByteArray bytes_of(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

QString scratch_path(const QString &name) { return scratch_folder().filePath(name); }

QString seed_project_path()
{
    static const QString path = [] {
        const QString file = scratch_path(QStringLiteral("seed.veldran"));
        storage::save_project(file, test::small_payload());
        return file;
    }();
    return path;
}

QStringList seed_text_names()
{
    return {QStringLiteral("one.txt"), QStringLiteral("Two.docx"), QStringLiteral("drei ü.txt")};
}

CorpusTable seed_corpus()
{
    const QStringList names = seed_text_names();
    const QString ann = QStringLiteral("ANN");
    const QString bob = QStringLiteral("BOB");
    std::vector<CorpusRow> rows = {
        test::corpus_row(names[0], 1, {ann}, QStringLiteral("[ANN] hello there, it's 12 o'clock")),
        test::corpus_row(names[0], 2, {bob}, QStringLiteral("[BOB] hi (laughs) {a comment} hello again")),
        test::corpus_row(names[1], 1, {ann, bob}, QStringLiteral("[ANN] [BOB] both — ünïcode words a1 b2")),
        test::corpus_row(names[2], 1, {QString()}, QStringLiteral("before any code")),
        test::corpus_row(names[2], 2, {bob}, QStringLiteral("[BOB] hello hello x")),
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1].file_name == rows[i].file_name) {
            rows[i].pre_line = rows[i - 1].current_line;
            rows[i - 1].next_line = rows[i].current_line;
        }
    }
    return CorpusTable::from_rows(rows);
}

analysis_index::CacheKey seed_cache_key()
{
    return analysis_index::word_list_baseline_key(1, false, false, true, true, true, 1);
}

QString seed_cache_signature() { return QStringLiteral("fuzz-signature"); }

QString seed_cache_path()
{
    static const QString path = [] {
        const QString file = scratch_path(QStringLiteral("seed.cache"));
        analysis_index::Retention retention;
        retention.spans = true;
        retention.source = true;
        const auto index = analysis_index::CorpusWordIndex::build(seed_corpus(), seed_cache_key(), retention, 1);
        std::lock_guard<std::recursive_mutex> hold(index->lock());
        index->save(file, seed_cache_signature());
        return file;
    }();
    return path;
}

const std::vector<StoredColumn> &cache_blob_columns()
{
    static const std::vector<StoredColumn> columns = {
        {"files", "counts"},          {"files", "speakers"},       {"files", "speaker_counts"},
        {"candidates", "file_names"}, {"spans", "offsets"},        {"sources", "source_text"},
        {"sources", "line_starts"},   {"sources", "line_numbers"}, {"sources", "speaker_starts"},
        {"sources", "speaker_names"}, {"sources", "token_starts"}, {"sources", "token_ends"},
    };
    return columns;
}

const std::vector<StoredColumn> &project_value_columns()
{
    static const std::vector<StoredColumn> columns = {
        {"clipboard_rows", "values_json"},
        {"project_state", "value_json"},
        {"merged_groups", "members_json"},
        {"transcript_lines", "speaker_codes_json"},
        {"transcript_lines", "current_text"},
        {"transcript_lines", "previous_text"},
        {"metadata", "value"},
        {"merged_groups", "display_name"},
        {"text_files", "display_name"},
        {"speakers", "code"},
    };
    return columns;
}

void replace_stored_blob(const QString &file, const StoredColumn &column, std::size_t row_choice,
                         const QByteArray &value)
{
    replace_stored(file, column, row_choice, [&](Statement &update) { update.bind(1, value); });
}

void replace_stored_text(const QString &file, const StoredColumn &column, std::size_t row_choice, std::string_view text)
{
    replace_stored(file, column, row_choice, [&](Statement &update) { update.bind(1, text); });
}

void import_file(const QString &path)
{
    try {
        corpus_import::ImportCandidate candidate = corpus_import::prepare_import_candidate(path);
        corpus_import::candidate_speaker_codes(candidate);
        corpus_import::formatting_error_report(candidate.errors, candidate.file_name);
    } catch (const Error &) {
    }
}

void load_whole_cache(const QString &path)
{
    const auto index = analysis_index::CorpusWordIndex::load(path, seed_cache_key(), seed_cache_signature());
    if (index) {
        std::lock_guard<std::recursive_mutex> hold(index->lock());
        index->ensure_all_partitions();
        index->candidate_lists_readable();
    }
}

}  // namespace veldran::fuzz
