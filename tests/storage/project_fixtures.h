#pragma once

// Small projects and helpers shared by the storage tests.

#include "base/sqlite_database.h"
#include "storage/vdn_storage.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <random>

namespace veldran::test {

using storage::ProjectPayload;

inline CorpusRow corpus_row(const QString &file, qint64 line, const QStringList &speakers, const QString &current,
                            std::optional<QString> pre = std::nullopt, std::optional<QString> next = std::nullopt)
{
    CorpusRow row;
    row.file_name = file;
    row.line_number = line;
    row.speaker_name = speakers;
    row.current_line = current;
    row.pre_line = std::move(pre);
    row.next_line = std::move(next);
    return row;
}

// Two texts, two speakers, a group of each kind, two clipboard rows and some state.
inline ProjectPayload small_payload()
{
    ProjectPayload payload;
    payload.file_names = QStringList{QStringLiteral("interview one.txt"), QStringLiteral("Interview two.docx")};
    payload.speaker_names = QStringList{QStringLiteral("ANN"), QStringLiteral("BOB")};
    payload.corpus_rows = CorpusTable::from_rows({
        corpus_row(QStringLiteral("interview one.txt"), 1, {QStringLiteral("ANN")}, QStringLiteral("[ANN] hello"),
                   std::nullopt, QStringLiteral("[BOB] hi there")),
        corpus_row(QStringLiteral("interview one.txt"), 2, {QStringLiteral("BOB")}, QStringLiteral("[BOB] hi there"),
                   QStringLiteral("[ANN] hello"), std::nullopt),
        corpus_row(QStringLiteral("Interview two.docx"), 1, {QStringLiteral("ANN"), QStringLiteral("BOB")},
                   QStringLiteral("[ANN] [BOB] both — ünïcode"), std::nullopt, std::nullopt),
    });
    payload.file_merges = {ordered_json{{"id", "g1"},
                                        {"name", "Both"},
                                        {"kind", "files"},
                                        {"members", {"interview one.txt", "Interview two.docx"}},
                                        {"display_name", "Both (2)"}}};
    payload.speaker_merges = {ordered_json{{"id", "g2"}, {"members", {"ANN"}}, {"display_name", "Ann only"}}};
    payload.clipboard_rows = std::make_shared<storage::ClipboardRowList>(std::vector<ordered_json>{
        ordered_json{{"columns", {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"}},
                     {"values", {"ANN", "", "hello", "", "interview one.txt", "1"}},
                     {"token_start", 6},
                     {"token_end", 11}},
        ordered_json{{"values", {"BOB", "hi", "there", "", "interview one.txt", "2"}}, {"token_open_ended", false}}});
    payload.project_state = ordered_json{{"workspace_state_version", 2}, {"zoom", 1.5}, {"current", "search"}};
    return payload;
}

// A temporary folder that hands out a new empty subfolder on each call, so that every
// case of a table starts from an empty folder.
class ScratchFolders {
public:
    QString fresh()
    {
        const QString folder = root_.filePath(QString::number(++count_));
        QDir().mkpath(folder);
        return folder;
    }
    QString file(const QString &name) const { return root_.filePath(name); }
    int count() const { return count_; }

private:
    QTemporaryDir root_;
    int count_ = 0;
};

inline QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

inline void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

// Every entry of the folder, hidden ones included, sorted.
inline QStringList folder_entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The rows of a clipboard source, walked once.
inline std::vector<ordered_json> clipboard_list(const std::shared_ptr<storage::ClipboardRows> &rows)
{
    std::vector<ordered_json> list;
    if (rows) {
        rows->for_each([&](const ordered_json &row) { list.push_back(row); });
    }
    return list;
}

// A clipboard source with a close operation that counts its calls, as the clipboard
// store's snapshot has.
class CountingClipboard : public storage::ClipboardRows {
public:
    explicit CountingClipboard(std::vector<ordered_json> rows) : rows_(std::move(rows)) {}
    void for_each(const Visitor &visit) override
    {
        ++walks;
        for (const ordered_json &row : rows_) {
            visit(row);
        }
    }
    bool has_close() const override { return true; }
    void close() override { ++closes; }

    int walks = 0;
    int closes = 0;

private:
    std::vector<ordered_json> rows_;
};

// One value of a single-row query.
inline SqlValue query_value(const QString &path, const char *sql)
{
    Database database(path, Database::OpenMode::read_only);
    return database.scalar(sql);
}

inline std::int64_t query_integer(const QString &path, const char *sql)
{
    return std::get<std::int64_t>(query_value(path, sql));
}

// Rows of a query, each as its columns' text joined by "|", rows joined by "; ".
inline QString query_rows(const QString &path, const char *sql)
{
    Database database(path, Database::OpenMode::read_only);
    Statement statement = database.prepare(sql);
    QStringList rows;
    while (statement.step()) {
        QStringList cells;
        for (int column = 0; column < statement.column_count(); ++column) {
            cells << (statement.column_is_null(column) ? QStringLiteral("NULL") : statement.column_qstring(column));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QStringLiteral("; "));
}

}  // namespace veldran::test
