#pragma once

// The set-up the project command tests share: a private home for settings and recovery
// copies, a fresh folder for each test's files, the prompt script the windows answer
// through, and the toasts they showed. A test class takes it as a second base.

#include "window/core/main_window.h"

#include "../support/prompts/prompt_script.h"
#include "analysis/corpus/corpus_table.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace project_test {

// A saved project of two texts out of A–Z order, "b.txt" spoken by INT and "a.txt" by ANN.
inline void save_two_speaker_project(const QString &path)
{
    veldran::storage::ProjectPayload payload;
    payload.file_names = QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt")};
    veldran::CorpusTable table =
        veldran::build_corpus_rows(QStringLiteral("b.txt"), {QStringLiteral("[INT] hello there")});
    table = table.appended(veldran::build_corpus_rows(QStringLiteral("a.txt"), {QStringLiteral("[ANN] hello again")}));
    payload.corpus_rows = table;
    payload.speaker_names = QStringList{QStringLiteral("INT"), QStringLiteral("ANN")};
    veldran::storage::save_project(path, payload);
}

class Session {
protected:
    // Once per test program; false when the private home could not be made.
    bool start_session()
    {
        if (!config_home_.isValid()) {
            return false;
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
        qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath(QStringLiteral("Recovery"))));
        veldran_init_resources();
        return true;
    }
    // Before each test.
    void begin_test()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        script_ = std::make_unique<PromptScript>();
        toasts_.clear();
    }
    // After each test: the prompts that came unexpected or were expected and never came.
    QStringList prompt_failures() const { return script_->failures(); }

    // For the window's toast observer, which only the test classes may reach.
    std::function<void(const QString &, int)> toast_recorder()
    {
        return [this](const QString &message, int) { toasts_.append(message); };
    }
    QString path(const QString &name) const { return folder_->filePath(name); }

    QTemporaryDir config_home_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<PromptScript> script_;
    QStringList toasts_;
};

}  // namespace project_test
