/*
 * Replaces the span rows of a batch of words in an existing SQLite cache file with the postings
 * held in memory. The batch is checked against the index first and the file's identity next, and
 * only then are rows deleted and inserted. One unfit word refuses the whole batch before the file
 * is opened.
 */
#include "analysis/index/learned_posting_write_back.h"

#include "analysis/index/index_blobs.h"
#include "base/sqlite_database.h"

#include <QFileInfo>

#include <unordered_set>

namespace veldran::analysis_index {

bool persist_token_spans_many(CorpusWordIndex &index, const std::vector<std::optional<std::u32string>> &tokens)
{
    std::vector<std::u32string> batch;
    std::unordered_set<std::u32string> seen;
    for (const std::optional<std::u32string> &token : tokens) {
        // Tokens b, absent, empty, a, b give the batch b, a. A repeated word would have its rows
        // inserted twice, since all the deletes run before the first insert.
        if (token && !token->empty() && seen.insert(*token).second) {
            batch.push_back(*token);
        }
    }
    if (batch.empty()) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(index.lock());
    const QString path = index.persisted_path().value_or(QString());
    const QString signature = index.persisted_signature().value_or(QString());
    if (path.isEmpty() || !QFileInfo(path).isFile() || signature.isEmpty() || !index.match_spans()) {
        return false;
    }
    // postings[k] belongs to batch[k], a pairing the insert loop relies on. The pointers are
    // borrowed from the index, whose lock is held until the function returns.
    std::vector<const Posting *> postings;
    for (const std::u32string &token : batch) {
        const std::optional<WordId> word = index.words().find(token);
        const Posting *posting = word ? index.match_spans()->get(*word) : nullptr;
        if (!word || index.complete_match_span_tokens().count(*word) == 0 || posting == nullptr || posting->empty()) {
            return false;
        }
        postings.push_back(posting);
    }
    try {
        Database database(path, Database::OpenMode::read_write);
        database.exec("PRAGMA journal_mode = WAL");
        database.exec("PRAGMA synchronous = NORMAL");
        if (database.application_id() != CorpusWordIndex::SQLITE_APPLICATION_ID) {
            return false;
        }
        std::optional<QString> stored_signature;
        Statement metadata = database.prepare("SELECT key, value FROM metadata");
        while (metadata.step()) {
            if (metadata.column_qstring(0) == QStringLiteral("corpus_signature")) {
                stored_signature = metadata.column_qstring(1);
            }
        }
        if (!stored_signature || *stored_signature != signature) {
            return false;
        }
        {
            // This scope ends the transaction and its two statements before the checkpoint below,
            // which SQLite refuses inside an open write transaction.
            Transaction transaction(database);
            Statement remove = database.prepare("DELETE FROM spans WHERE token = ?");
            for (const std::u32string &token : batch) {
                remove.bind(1, qstring_from_code_points(token));
                remove.execute();
                // SQLite takes no new bindings on a stepped statement until it is reset.
                remove.reset();
            }
            Statement insert = database.prepare("INSERT INTO spans (token, file_name, offsets) VALUES (?, ?, ?)");
            for (size_t k = 0; k < batch.size(); ++k) {
                for (const auto &[file_name, offsets] : *postings[k]) {
                    insert.bind(1, qstring_from_code_points(batch[k]));
                    insert.bind(2, file_name);
                    insert.bind(3, pack_unsigned(*offsets));
                    insert.execute();
                    insert.reset();
                }
            }
            transaction.commit();
        }
        database.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        database.exec("PRAGMA journal_mode = DELETE");
        return true;
    } catch (const SqliteError &) {
        return false;
    } catch (const BlobError &) {
        return false;
    }
}

bool persist_token_spans(CorpusWordIndex &index, const std::optional<std::u32string> &token)
{
    // An absent or empty token leaves the batch empty and so gives false.
    return persist_token_spans_many(index, {token});
}

}  // namespace veldran::analysis_index
