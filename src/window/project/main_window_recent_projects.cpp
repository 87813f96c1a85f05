// The history of opened and saved projects behind File > Open Recent. It lives only in
// the per-user store and is read afresh by every operation, so another window's change
// shows the next time the menu opens.

#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/project/project_part.h"

#include "window/core/main_window_paths.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QSettings>

namespace {

// A relative path joined to the current folder, "~" expanded; ".." and links kept.
QString absolute_as_written(const QString &path)
{
    const QString expanded = expand_user_path(path);
    const QString joined =
        QDir::isAbsolutePath(expanded) ? expanded : QDir::currentPath() + QLatin1Char('/') + expanded;
    return pure_path(joined);
}

void store_history(const QStringList &paths)
{
    const auto store = Main::window_preferences();
    store->setValue(Main::RECENT_PROJECTS_KEY, paths);
    store->sync();
}

}  // namespace

QStringList Main::recent_projects() const
{
    const auto store = window_preferences();
    QStringList paths;
    for (const QString &entry : stored_setting(*store, RECENT_PROJECTS_KEY).toStringList()) {
        paths.append(pure_path(expand_user_path(entry)));
    }
    return paths;
}

QString Main::comparable_project_path(const QString &path) { return python_abspath(expand_user_path(path)); }

void Main::ProjectPart::remember_recent_project(const QString &path)
{
    if (path.isEmpty()) {
        return;
    }
    const QString entry = absolute_as_written(path);
    const QString key = comparable_project_path(entry);
    QStringList paths{entry};
    for (const QString &other : _window.recent_projects()) {
        if (comparable_project_path(other) != key) {
            paths.append(other);
        }
    }
    store_history(paths.mid(0, RECENT_PROJECT_LIMIT));
    _window.project_shared().rebuild_recent_projects_menu();
}

void Main::ProjectPart::forget_recent_project(const QString &path)
{
    const QString key = comparable_project_path(path);
    QStringList paths;
    for (const QString &other : _window.recent_projects()) {
        if (comparable_project_path(other) != key) {
            paths.append(other);
        }
    }
    // Written even when nothing matched: entries the reading skips leave the store too.
    store_history(paths);
    _window.project_shared().rebuild_recent_projects_menu();
}

void Main::clear_recent_projects(bool)
{
    {
        const auto store = window_preferences();
        store->remove(RECENT_PROJECTS_KEY);
        store->sync();
    }
    project_shared().rebuild_recent_projects_menu();
}

void Main::ProjectShared::rebuild_recent_projects_menu()
{
    if (_window.controls().recent_project_actions.isEmpty()) {
        return;
    }
    const QStringList paths = _window.recent_projects();
    QHash<QString, int> name_counts;
    for (const QString &path : paths) {
        ++name_counts[path_name(path)];
    }
    if (!_window.controls().action_clear_recent_projects.isNull()) {
        _window.controls().action_clear_recent_projects->setEnabled(!paths.isEmpty());
    }
    for (int slot = 0; slot < _window.controls().recent_project_actions.size(); ++slot) {
        QAction *action = _window.controls().recent_project_actions.at(slot);
        if (slot >= paths.size()) {
            action->setData(QVariant());
            action->setEnabled(false);
            const bool placeholder = paths.isEmpty() && slot == 0;
            action->setText(placeholder ? QStringLiteral("No Recent Projects") : QString());
            action->setVisible(placeholder);
            continue;
        }
        const QString &path = paths.at(slot);
        QString entry_label = path_name(path);
        // The same file name in two folders: each says which folder it is in.
        if (name_counts.value(entry_label) > 1) {
            entry_label += QStringLiteral(" \u2014 ") + path_name(path_parent(path));
        }
        // A menu reads a single '&' as the mark of a mnemonic and drops it from the name.
        action->setText(entry_label.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(path);
        action->setToolTip(path);
        action->setEnabled(true);
        action->setVisible(true);
    }
}

bool Main::ProjectShared::open_recent_project(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists() || !file.isFile()) {
        _window.project_part().forget_recent_project(path);
        _window.show_notice(QStringLiteral("Recent Project Not Found"),
                            QStringLiteral("That project is no longer available at its saved location."),
                            QMessageBox::Warning);
        return false;
    }
    return _window.load_state(path);
}
