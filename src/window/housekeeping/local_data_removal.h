#pragma once

// Removing the disposable data the program keeps on this computer. Every routine walks
// with lstat and never follows a link, so nothing outside the folder it was given is
// reached; each item that stays gives one error text instead of stopping the walk.

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veldran::housekeeping {

struct RemovalResult {
    std::int64_t removed = 0;  // files and links; folders are never counted
    QStringList errors;        // "path: system description", in the order they happened
};

// What clearing the selected categories gave: each selected category's count in the
// prompt's order, and every error text in that order.
struct LocalDataClearingReport {
    std::vector<std::pair<QString, std::int64_t>> removed;
    QStringList errors;
};

// Deletes one file or link (`folder` false) or one empty folder; 0 or the errno.
using ItemRemover = std::function<int(const QString &path, bool folder)>;
int remove_item(const QString &path, bool folder);

// A test on a root the system refused: it ends the clearing of its category.
class RemovalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `root` and everything below it, deepest entries first; links are deleted as links.
RemovalResult remove_private_storage_tree(const QString &root, const ItemRemover &remover = remove_item);

// Recovery copies ("*.recovery.veldran"), their writer's hidden temporaries and their
// SQLite companions: the names the recovery folder may hold that are ours.
bool is_recovery_storage_name(const QString &file_name);
// The direct entries of `folder` that are recovery storage and files or links; anything
// else there (a user's file, a sub-folder) stays. The folder itself goes only when
// `remove_empty_folder` and nothing is left in it.
RemovalResult remove_recovery_storage(const QString &folder, bool remove_empty_folder,
                                      const ItemRemover &remover = remove_item);

// Clipboard stores of earlier runs and left-behind upgrade copies among the direct
// entries of each of `folders`. `protected_paths` are spared by exact text; a store that another
// running instance holds (`store_in_use` on the store's own path) is spared with its
// companions.
bool is_orphaned_temporary_name(const QString &file_name);
RemovalResult remove_orphaned_temporary_files(const QStringList &folders, const QSet<QString> &protected_paths,
                                              const std::function<bool(const QString &store)> &store_in_use,
                                              const ItemRemover &remover = remove_item);

}  // namespace veldran::housekeeping
