#include "fuzz_support.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace veldran::fuzz {

namespace {

CorpusRow row(const QString &file, qint64 line, const QStringList &speakers, const QString &current)
{
    CorpusRow result;
    result.file_name = file;
    result.line_number = line;
    result.speaker_name = speakers;
    result.current_line = current;
    return result;
}

QTemporaryDir &scratch_folder()
{
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        throw std::runtime_error("no scratch folder");
    }
    return folder;
}

}  // namespace

QByteArray bytes_of(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

QString scratch_path(const QString &name) { return scratch_folder().filePath(name); }

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a scratch file");
    }
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read a scratch file");
    }
    return file.readAll();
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
        row(names[0], 1, {ann}, QStringLiteral("[ANN] hello there, it's 12 o'clock")),
        row(names[0], 2, {bob}, QStringLiteral("[BOB] hi (laughs) {a comment} hello again")),
        row(names[1], 1, {ann, bob}, QStringLiteral("[ANN] [BOB] both — ünïcode words a1 b2")),
        row(names[2], 1, {QString()}, QStringLiteral("before any code")),
        row(names[2], 2, {bob}, QStringLiteral("[BOB] hello hello x")),
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i - 1].file_name == rows[i].file_name) {
            rows[i].pre_line = rows[i - 1].current_line;
            rows[i - 1].next_line = rows[i].current_line;
        }
    }
    return CorpusTable::from_rows(rows);
}

storage::ProjectPayload seed_payload()
{
    storage::ProjectPayload payload;
    payload.file_names = seed_text_names();
    payload.speaker_names = QStringList{QStringLiteral("ANN"), QStringLiteral("BOB")};
    payload.corpus_rows = seed_corpus();
    payload.file_merges = {ordered_json{{"id", "g1"},
                                        {"name", "Both"},
                                        {"kind", "files"},
                                        {"members", {"one.txt", "Two.docx"}},
                                        {"display_name", "Both (2)"}}};
    payload.speaker_merges = {ordered_json{{"id", "g2"}, {"members", {"ANN"}}, {"display_name", "Ann only"}}};
    payload.clipboard_rows = std::make_shared<storage::ClipboardRowList>(std::vector<ordered_json>{
        ordered_json{{"columns", {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"}},
                     {"values", {"ANN", "", "hello", "", "one.txt", "1"}},
                     {"token_start", 6},
                     {"token_end", 11}},
        ordered_json{{"values", {"BOB", "hi", "there", "", "one.txt", "2"}}, {"token_open_ended", false}}});
    payload.project_state = ordered_json{{"workspace_state_version", 2}, {"zoom", 1.5}, {"current", "search"}};
    return payload;
}

QString seed_project_path()
{
    static const QString path = [] {
        const QString file = scratch_path(QStringLiteral("seed.veldran"));
        storage::save_project(file, seed_payload());
        return file;
    }();
    return path;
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

}  // namespace veldran::fuzz
