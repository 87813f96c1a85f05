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
#include "storage/project_fixtures.h"

#include <cstdio>
#include <string>

using namespace veldran;

namespace {

QString root;

void put(const QString &target, const QString &name, const QByteArray &bytes)
{
    const QString folder = root + QLatin1Char('/') + target + QStringLiteral("/seeds");
    QDir().mkpath(folder);
    test::write_bytes(folder + QLatin1Char('/') + name, bytes);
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
    put(target, name, test::file_bytes(copy));
}

// The value of each column's first row, behind the two bytes that name it to the target.
void put_values(const QString &target, const QString &file, const std::vector<fuzz::StoredColumn> &columns,
                bool inflate)
{
    Database database(file, Database::OpenMode::read_only);
    for (std::size_t choice = 0; choice < columns.size(); ++choice) {
        const fuzz::StoredColumn &column = columns[choice];
        Statement row = database.prepare(std::string("SELECT ") + column.column + " FROM " + column.table +
                                         " ORDER BY rowid LIMIT 1");
        if (!row.step()) {
            continue;
        }
        QByteArray value = row.column_blob(0);
        if (inflate) {
            value = QByteArray::fromStdString(std::string(analysis_index::inflate_blob(value).view()));
        }
        const char head[2] = {static_cast<char>(choice), 0};
        put(target, QStringLiteral("%1.%2").arg(QLatin1String(column.table), QLatin1String(column.column)),
            QByteArray(head, 2) + value);
    }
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
    put_values(QStringLiteral("project_values"), fuzz::seed_project_path(), fuzz::project_value_columns(), false);

    put_whole(QStringLiteral("cache_file"), QStringLiteral("with_sources.cache"), fuzz::seed_cache_path());
    {
        const QString compact = fuzz::scratch_path(QStringLiteral("compact.cache"));
        const auto index = analysis_index::CorpusWordIndex::build(fuzz::seed_corpus(), fuzz::seed_cache_key(),
                                                                  analysis_index::Retention(), 1);
        std::lock_guard<std::recursive_mutex> hold(index->lock());
        index->save(compact, fuzz::seed_cache_signature());
        put_whole(QStringLiteral("cache_file"), QStringLiteral("compact.cache"), compact);
    }
    put_values(QStringLiteral("cache_blobs"), fuzz::seed_cache_path(), fuzz::cache_blob_columns(), true);
    Database cache(fuzz::seed_cache_path(), Database::OpenMode::read_only);
    Statement bundle = cache.prepare("SELECT file_names FROM candidates WHERE token = ''");
    if (bundle.step()) {
        put(QStringLiteral("cache_bundle"), QStringLiteral("seed.json"),
            QByteArray::fromStdString(std::string(analysis_index::inflate_blob(bundle.column_blob(0)).view())));
    }
    return 0;
}
