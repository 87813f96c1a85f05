// Writes the binary seeds of the targets that start from the program's own files: the
// seed project and cache files whole, each stored value and blob of them as the planting
// targets take it, and the text of the cache's bundle. Run as
//   fuzz_make_seeds tests/fuzz
// after a change to either file format; the text seeds are written by hand.

#include "fuzz_support.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/index/index_blobs.h"
#include "base/sqlite_database.h"

#include <QDir>

#include <cstdio>
#include <string>

using namespace veldran;

namespace {

QString root;

void put(const QString &target, const QString &name, const QByteArray &bytes)
{
    const QString folder = root + QLatin1Char('/') + target + QStringLiteral("/seeds");
    QDir().mkpath(folder);
    fuzz::write_file(folder + QLatin1Char('/') + name, bytes);
}

// A whole file as a seed, rewritten with SQLite's smallest pages: the same tables in a
// tenth of the bytes, which libFuzzer mutates and copies that much faster.
void put_whole(const QString &target, const QString &name, const QString &file)
{
    const QString copy = fuzz::scratch_path(QStringLiteral("small pages"));
    QFile::remove(copy);
    QFile::copy(file, copy);
    {
        Database database(copy, Database::OpenMode::read_write);
        database.exec("PRAGMA journal_mode = DELETE; PRAGMA page_size = 512; VACUUM;");
    }
    put(target, name, fuzz::read_file(copy));
}

// Each value of `column`'s first row, behind the two bytes that name it to the target.
void put_values(const QString &target, Database &database, const char *table, const char *column, int choice,
                bool inflate)
{
    Statement row = database.prepare(std::string("SELECT ") + column + " FROM " + table + " ORDER BY rowid LIMIT 1");
    if (!row.step()) {
        return;
    }
    QByteArray value = row.column_blob(0);
    if (inflate) {
        value = QByteArray::fromStdString(std::string(analysis_index::inflate_blob(value).view()));
    }
    const char head[2] = {static_cast<char>(choice), 0};
    put(target, QStringLiteral("%1.%2").arg(QLatin1String(table), QLatin1String(column)), QByteArray(head, 2) + value);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <tests/fuzz folder>\n");
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);

    put_whole(QStringLiteral("project_file"), QStringLiteral("seed.veldran"), fuzz::seed_project_path());
    {
        Database project(fuzz::seed_project_path(), Database::OpenMode::read_only);
        const char *values[][2] = {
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
        int choice = 0;
        for (const auto &value : values) {
            put_values(QStringLiteral("project_values"), project, value[0], value[1], choice++, false);
        }
    }

    put_whole(QStringLiteral("cache_file"), QStringLiteral("with_sources.cache"), fuzz::seed_cache_path());
    {
        const QString compact = fuzz::scratch_path(QStringLiteral("compact.cache"));
        const auto index = analysis_index::CorpusWordIndex::build(fuzz::seed_corpus(), fuzz::seed_cache_key(),
                                                                  analysis_index::Retention(), 1);
        std::lock_guard<std::recursive_mutex> hold(index->lock());
        index->save(compact, fuzz::seed_cache_signature());
        put_whole(QStringLiteral("cache_file"), QStringLiteral("compact.cache"), compact);
    }
    {
        Database cache(fuzz::seed_cache_path(), Database::OpenMode::read_only);
        const char *blobs[][2] = {
            {"files", "counts"},          {"files", "speakers"},       {"files", "speaker_counts"},
            {"candidates", "file_names"}, {"spans", "offsets"},        {"sources", "source_text"},
            {"sources", "line_starts"},   {"sources", "line_numbers"}, {"sources", "speaker_starts"},
            {"sources", "speaker_names"}, {"sources", "token_starts"}, {"sources", "token_ends"},
        };
        int choice = 0;
        for (const auto &blob : blobs) {
            put_values(QStringLiteral("cache_blobs"), cache, blob[0], blob[1], choice++, true);
        }
        Statement bundle = cache.prepare("SELECT file_names FROM candidates WHERE token = ''");
        if (bundle.step()) {
            put(QStringLiteral("cache_bundle"), QStringLiteral("seed.json"),
                QByteArray::fromStdString(std::string(analysis_index::inflate_blob(bundle.column_blob(0)).view())));
        }
    }
    return 0;
}
