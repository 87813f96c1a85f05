// The window's save operations hand over to the project area's save thread; the window
// keeps what a save reads of the open project and what a finished save changes elsewhere.

#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/project/project_part.h"

#include "window/core/main_window_paths.h"
#include "window/project/project_area.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <system_error>

namespace storage = veldran::storage;

namespace {

// Whether two paths name one file once resolved; a path that cannot be resolved names
// another file.
bool same_file(const QString &a, const QString &b)
{
    try {
        return python_realpath(python_abspath(a)) == python_realpath(python_abspath(b));
    } catch (const std::system_error &) {
        return false;
    }
}

}  // namespace

QString Main::write_project_save(const QString &filepath, storage::ProjectPayload payload,
                                 const veldran::CorpusTable &corpus, const QString &upgrade_source,
                                 const QString &reuse_source)
{
    return ProjectArea::run_manual_save_task(filepath, std::move(payload), corpus, upgrade_source, reuse_source);
}

std::optional<QString> Main::ProjectPart::upgraded_save_source(const QString &filepath) const
{
    if (!project_upgraded_from || !_window.shared_state.veldran_file_name ||
        _window.shared_state.veldran_file_name->isEmpty()) {
        return std::nullopt;
    }
    if (QFileInfo::exists(*_window.shared_state.veldran_file_name) &&
        same_file(*_window.shared_state.veldran_file_name, filepath)) {
        return *_window.shared_state.veldran_file_name;
    }
    return std::nullopt;
}

std::optional<QString> Main::ProjectPart::reusable_save_source() const
{
    if (project_upgraded_from || !_window.shared_state.veldran_file_name ||
        _window.shared_state.veldran_file_name->isEmpty() || !_window.shared_state._last_saved_corpus_revision ||
        *_window.shared_state._last_saved_corpus_revision != _window.shared_state._corpus_revision) {
        return std::nullopt;
    }
    const QFileInfo file(*_window.shared_state.veldran_file_name);
    if (file.exists() && file.isFile() && _project_file_stamp &&
        veldran::storage::file_stamp(*_window.shared_state.veldran_file_name) == _project_file_stamp) {
        return *_window.shared_state.veldran_file_name;
    }
    return std::nullopt;
}

void Main::ProjectPart::remember_project_file(const QString &path)
{
    _project_file_stamp = veldran::storage::file_stamp(path);
}

bool Main::ProjectPart::start_manual_save(const QString &filepath)
{
    return _project_area->start_manual_save(filepath);
}

bool Main::ProjectPart::wait_for_manual_save() { return _project_area->wait_for_manual_save(); }
