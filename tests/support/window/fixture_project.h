#pragma once

// A project file of the fixture transcripts, written as the program stores one: the texts
// of the named fixture folders in name order, decoded as the import does (UTF-8, else
// Latin-1), with their speaker codes.
//
// Header only: the tests that include it link the storage library, the support library
// does not.

#include "analysis/corpus/corpus_table.h"
#include "storage/vdn_storage.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextCodec>

namespace veldran::test {

// Writes the project to `path`; false when a fixture cannot be read. The texts take the
// names in `names`, in order, where one is given, as real transcripts have long ones.
inline bool write_fixture_project(const QString &path, const QStringList &folders, const QStringList &names = {})
{
    veldran::storage::ProjectPayload payload;
    veldran::CorpusTable table;
    for (const QString &folder : folders) {
        const QDir fixtures(fixture_path(folder));
        for (const QString &name : fixtures.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile file(fixtures.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            const QByteArray bytes = file.readAll();
            QTextCodec::ConverterState state;
            QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
            if (state.invalidChars > 0) {
                text = QString::fromLatin1(bytes);
            }
            text.remove(QChar(0xfeff));
            text.remove(QLatin1Char('\r'));
            const QString shown = payload.file_names.size() < names.size() ? names.at(payload.file_names.size()) : name;
            payload.file_names << shown;
            table = table.appended(veldran::build_corpus_rows(shown, text.split(QLatin1Char('\n'))));
        }
    }
    payload.speaker_names = table.speaker_codes();
    payload.corpus_rows = table;
    veldran::storage::save_project(path, payload);
    return true;
}

}  // namespace veldran::test
