// The window's save operations hand over to the project area's save thread; the window
// keeps what a save reads of the open project and what a finished save changes elsewhere.

#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/project/project_part.h"

#include "base/file_locks.h"
#include "window/core/main_window_paths.h"
#include "window/project/project_area.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <sys/stat.h>

#include <climits>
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

// The hidden file beside the project (beside the file a link names) whose lock says a
// window has it open. A folder that takes no new file gets none: no save can replace a
// file there either, so two windows lose nothing to each other's saves.
QString project_lock_path(const QString &project)
{
    QString resolved = python_abspath(project);
    try {
        resolved = python_realpath(resolved);
    } catch (const std::system_error &) {
        // An unreadable link: the lock goes beside the name as written.
    }
    const QFileInfo file(resolved);
    QString name = QLatin1Char('.') + file.fileName() + QStringLiteral(".lock");
    // A name the folder takes but for the few bytes around it stands for itself by a digest.
    if (QFile::encodeName(name).size() > NAME_MAX) {
        name = QLatin1Char('.') +
               QString::fromLatin1(
                   QCryptographicHash::hash(file.fileName().toUtf8(), QCryptographicHash::Sha256).toHex().left(32)) +
               storage::PROJECT_EXTENSION + QStringLiteral(".lock");
    }
    return file.dir().filePath(name);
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

void Main::ProjectPart::remember_project_file(const std::optional<FileStamp> &stamp) { _project_file_stamp = stamp; }

bool Main::ProjectPart::confirm_save_over_changed_file(const QString &target)
{
    const std::optional<QString> &open = _window.shared_state.veldran_file_name;
    if (!open || open->isEmpty() || !same_file(*open, target)) {
        return true;
    }
    // Gone from disk, it holds nothing that the save would replace.
    const std::optional<FileStamp> now = veldran::storage::file_stamp(target);
    if (!now || now == _project_file_stamp) {
        return true;
    }
    const QVariant answer = _window.request_decision(
        QStringLiteral("Project Changed on Disk"),
        QStringLiteral("\u201c") + path_name(target) +
            QStringLiteral("\u201d was changed on disk after this window opened or last saved it."),
        QStringLiteral("Another VELDRAN window or another program may have saved it. Saving now replaces "
                       "those changes with this window\u2019s project."),
        {{QStringLiteral("Cancel"), int(QMessageBox::Cancel)}, {QStringLiteral("Save Anyway"), int(QMessageBox::Save)}},
        int(QMessageBox::Cancel), int(QMessageBox::Cancel), QStringLiteral("warning"));
    return answer == QVariant(int(QMessageBox::Save));
}

void Main::ProjectPart::hold_project_lock()
{
    const std::optional<QString> &open = _window.shared_state.veldran_file_name;
    const QString wanted = open && !open->isEmpty() ? project_lock_path(*open) : QString();
    if (_project_lock && _project_lock->path() == wanted) {
        return;
    }
    _project_lock.reset();
    if (!wanted.isEmpty()) {
        _project_lock = std::make_unique<veldran::InUseLock>(wanted);
    }
}

bool Main::ProjectPart::project_open_elsewhere(const QString &path) const
{
    const QString lock = project_lock_path(path);
    // This window's own lock is no other window's; the project is simply opened again.
    if (_project_lock && _project_lock->held() && _project_lock->path() == lock) {
        return false;
    }
    return veldran::InUseLock::in_use(lock);
}

bool Main::ProjectPart::start_manual_save(const QString &filepath)
{
    if (!filepath.isEmpty() && !_project_area->manual_save_running() && !confirm_save_over_changed_file(filepath)) {
        return false;
    }
    return _project_area->start_manual_save(filepath);
}

bool Main::ProjectPart::wait_for_manual_save() { return _project_area->wait_for_manual_save(); }
