#pragma once

// The real window with a test's hand on the steps that are slow or fail on their own:
// making a search's worker, writing a word index or its postings, writing a recovery copy,
// restoring a project, saving it and choosing where to save. Each stand-in left unset runs
// the window's own step.

#include "storage/vdn_storage.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/project/project_part.h"

#include <functional>

namespace veldran::test {

class StandInWindow : public Main {
public:
    using Main::Main;
    ~StandInWindow() override
    {
        // The writers call the stand-ins from their own threads.
        concordance_shared().shutdown_word_count_index_cache();
        // Also waits for a running save.
        project_part().shutdown_recovery();
    }

    using IndexWriter = std::function<bool(veldran::analysis_index::CorpusWordIndex &index,
                                           const veldran::analysis_index::CacheKey &requested_key, const QString &path,
                                           const QString &signature)>;
    using PostingsWriter =
        std::function<bool(veldran::analysis_index::CorpusWordIndex &index, const QStringList &tokens)>;

    std::function<veldran::Worker *(const veldran::WorkerFields &fields)> concordance_worker;
    IndexWriter index_writer;
    PostingsWriter postings_writer;
    std::function<void(const QString &path, const veldran::storage::ProjectPayload &payload)> recovery_writer;
    // Told of each copy the window's own write finished, on the recovery thread, with the
    // file the copy was started from ("" for a complete write).
    std::function<void(const QString &reuse_source, const veldran::storage::ProjectPayload &payload)> recovery_written;
    std::function<void(const veldran::storage::ProjectPayload &payload)> project_restorer;
    using ProjectSaver = std::function<QString(const QString &filepath, veldran::storage::ProjectPayload payload,
                                               const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                               const QString &reuse_source)>;
    ProjectSaver project_saver;
    // The save dialog's answer, given the window as parent, the title, path and filter.
    std::function<QString(QWidget *parent, const QString &title, const QString &path, const QString &filter)>
        save_file_chooser;

    veldran::Worker *new_concordance_worker(const veldran::WorkerFields &fields) override
    {
        return concordance_worker ? concordance_worker(fields) : Main::new_concordance_worker(fields);
    }
    bool run_index_write(veldran::analysis_index::CorpusWordIndex &index,
                         const veldran::analysis_index::CacheKey &requested_key, const QString &path,
                         const QString &signature) override
    {
        return index_writer ? index_writer(index, requested_key, path, signature)
                            : Main::run_index_write(index, requested_key, path, signature);
    }
    bool run_postings_write(veldran::analysis_index::CorpusWordIndex &index, const QStringList &tokens) override
    {
        return postings_writer ? postings_writer(index, tokens) : Main::run_postings_write(index, tokens);
    }
    void write_recovery_copy(const QString &path, const veldran::storage::ProjectPayload &payload,
                             const QString &reuse_source) override
    {
        if (recovery_writer) {
            recovery_writer(path, payload);
        } else {
            Main::write_recovery_copy(path, payload, reuse_source);
            if (recovery_written) {
                recovery_written(reuse_source, payload);
            }
        }
    }
    void restore_project_payload(const veldran::storage::ProjectPayload &payload) override
    {
        if (project_restorer) {
            project_restorer(payload);
        } else {
            Main::restore_project_payload(payload);
        }
    }
    QString choose_save_file(const QString &title, const QString &path, const QString &filter,
                             bool confirm_overwrite = true) override
    {
        return save_file_chooser ? save_file_chooser(this, title, path, filter)
                                 : Main::choose_save_file(title, path, filter, confirm_overwrite);
    }
    QString write_project_save(const QString &filepath, veldran::storage::ProjectPayload payload,
                               const veldran::CorpusTable &corpus, const QString &upgrade_source,
                               const QString &reuse_source) override
    {
        return project_saver
                   ? project_saver(filepath, std::move(payload), corpus, upgrade_source, reuse_source)
                   : Main::write_project_save(filepath, std::move(payload), corpus, upgrade_source, reuse_source);
    }
};

}  // namespace veldran::test
