/*
 * Clears three kinds of leftovers on disk: a whole private tree, recovery copies in a folder that
 * may hold other files, and clipboard or upgrade files spread over several folders. The routines
 * list names, check an entry's type just before acting and leave the deletion to an ItemRemover,
 * so a caller can replace the real unlink and rmdir. Failures travel as errno values and end as
 * text in RemovalResult, but a refused lstat on the tree root or the recovery folder throws
 * RemovalError before anything is removed. An item that vanishes meanwhile (ENOENT) is neither
 * counted nor reported.
 */
#include "window/housekeeping/local_data_removal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace veldran::housekeeping {

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString error_text(const QString &path, int error)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// 0 and the status, or the errno of lstat.
int status_of(const QString &path, struct stat &status)
{
    return ::lstat(native(path).constData(), &status) == 0 ? 0 : errno;
}

// The names in a folder, "." and ".." left out; false when it cannot be listed.
bool list_names(const QString &folder, QStringList &names, int &error)
{
    DIR *directory = ::opendir(native(folder).constData());
    if (directory == nullptr) {
        error = errno;
        return false;
    }
    // readdir returns null both at the end and on failure; only errno tells them apart, so it has
    // to be zero before the loop.
    errno = 0;
    while (const dirent *entry = ::readdir(directory)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) {
            names << name;
        }
    }
    // Saved before closedir, which may set errno itself. Names read before a failure stay in
    // `names`, though the result is false.
    error = errno;
    ::closedir(directory);
    return error == 0;
}

QString joined(const QString &folder, const QString &name)
{
    // A folder that ends in a slash gets no second one: "/" and "tmp" give "/tmp", "/tmp" and "a"
    // give "/tmp/a". The exact spelling matters because protected paths are compared as text.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// One item below the root; direct entries of the root have depth 1, and the depth decides the
// order of deletion.
struct TreeEntry {
    QString path;
    int depth = 0;
};

// Real sub-folders are entered; a link to a folder is an entry of its own.
void list_tree(const QString &folder, int depth, std::vector<TreeEntry> &entries)
{
    QStringList names;
    int error = 0;
    if (!list_names(folder, names, error)) {
        // A sub-folder that cannot be listed adds no error here. If it still holds something, its
        // rmdir fails later and that failure is reported.
        return;
    }
    for (const QString &name : names) {
        const QString path = joined(folder, name);
        entries.push_back(TreeEntry{path, depth});
        struct stat status {};
        if (status_of(path, status) == 0 && S_ISDIR(status.st_mode)) {
            list_tree(path, depth + 1, entries);
        }
    }
}

// Deletes a file or link found at `path`: 1 when it went, 0 when it was gone already or
// is something else; an error text otherwise.
int delete_file_or_link(const QString &path, const ItemRemover &remover, QStringList &errors)
{
    struct stat status {};
    const int looked = status_of(path, status);
    if (looked == ENOENT) {
        return 0;
    }
    if (looked != 0) {
        errors << error_text(path, looked);
        return 0;
    }
    // Sockets, FIFOs, devices and folders stay, without an error text.
    if (!S_ISLNK(status.st_mode) && !S_ISREG(status.st_mode)) {
        return 0;
    }
    const int error = remover(path, false);
    if (error == 0) {
        return 1;
    }
    // The item can disappear between the lstat above and the removal; ENOENT then means there is
    // nothing left to do.
    if (error != ENOENT) {
        errors << error_text(path, error);
    }
    return 0;
}

const QStringList &sqlite_companions()
{
    static const QStringList companions{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return companions;
}

}  // namespace

int remove_item(const QString &path, bool folder)
{
    // The named variable keeps the encoded bytes alive for whichever call is made. Neither call
    // follows a link at the end of the path, and rmdir refuses a folder that still has entries.
    const QByteArray name = native(path);
    const int result = folder ? ::rmdir(name.constData()) : ::unlink(name.constData());
    return result == 0 ? 0 : errno;
}

RemovalResult remove_private_storage_tree(const QString &root, const ItemRemover &remover)
{
    RemovalResult result;
    struct stat status {};
    const int looked = status_of(root, status);
    if (looked == ENOENT) {
        return result;
    }
    if (looked != 0) {
        throw RemovalError(error_text(root, looked).toStdString());
    }
    // A root that is itself a link or a file is removed as one item and counts as 1; the target of
    // a link is not listed.
    if (S_ISLNK(status.st_mode) || S_ISREG(status.st_mode)) {
        const int error = remover(root, false);
        if (error == 0) {
            result.removed = 1;
        } else if (error != ENOENT) {
            result.errors << error_text(root, error);
        }
        return result;
    }
    // This listing only tests that the root can be read. list_tree drops listing errors, so
    // without it an unreadable root would yield no listing error.
    QStringList top;
    int listing_error = 0;
    if (!list_names(root, top, listing_error)) {
        result.errors << error_text(root, listing_error);
        return result;
    }
    std::vector<TreeEntry> entries;
    list_tree(root, 1, entries);
    // Children have to go before their folder, or rmdir would fail. For root/a, root/a/b and
    // root/a/b/f the depths are 1, 2 and 3, so f goes first, then b, then a; the root follows
    // after the loop. The stable sort keeps the listing order within one depth.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TreeEntry &a, const TreeEntry &b) { return a.depth > b.depth; });
    for (const TreeEntry &entry : entries) {
        // The type is read again because the entry may have changed or gone since the tree was
        // listed.
        struct stat entry_status {};
        const int entry_looked = status_of(entry.path, entry_status);
        if (entry_looked == ENOENT) {
            continue;
        }
        if (entry_looked != 0) {
            result.errors << error_text(entry.path, entry_looked);
            continue;
        }
        if (S_ISLNK(entry_status.st_mode) || S_ISREG(entry_status.st_mode)) {
            const int error = remover(entry.path, false);
            if (error == 0) {
                ++result.removed;
            } else if (error != ENOENT) {
                result.errors << error_text(entry.path, error);
            }
        } else if (S_ISDIR(entry_status.st_mode)) {
            // Succeeds only when the folder is empty by now. An entry that stayed, such as a
            // socket or a file that could not be deleted, therefore also gives an error for each
            // folder above it.
            const int error = remover(entry.path, true);
            if (error != 0 && error != ENOENT) {
                result.errors << error_text(entry.path, error);
            }
        }
    }
    const int error = remover(root, true);
    if (error != 0 && error != ENOENT) {
        result.errors << error_text(root, error);
    }
    return result;
}

bool is_recovery_storage_name(const QString &file_name)
{
    // At most one companion suffix is cut: "notes.recovery.veldran-wal" becomes
    // "notes.recovery.veldran" and matches below. The first character must not be a dot for a copy
    // and must be one for a temporary.
    QString base = file_name;
    for (const QString &companion : sqlite_companions()) {
        if (base.endsWith(companion)) {
            base.chop(companion.size());
            break;
        }
    }
    static const QRegularExpression copy(QStringLiteral("^[^.].*\\.recovery\\.veldran$"));
    // The writer's temporary: "." + the copy's stem + "." + 32 hexadecimal digits + ".saving.veldran".
    static const QRegularExpression temporary(
        QStringLiteral("^\\..+\\.recovery\\.[0-9a-fA-F]{32}\\.saving\\.veldran$"));
    return copy.match(base).hasMatch() || temporary.match(base).hasMatch();
}

RemovalResult remove_recovery_storage(const QString &folder, bool remove_empty_folder, const ItemRemover &remover)
{
    RemovalResult result;
    struct stat status {};
    const int looked = status_of(folder, status);
    if (looked == ENOENT) {
        return result;
    }
    if (looked != 0) {
        throw RemovalError(error_text(folder, looked).toStdString());
    }
    // lstat reports a link to a folder as a link, so this is false for it: its matching entries
    // can still be removed, but the link itself stays.
    const bool real_folder = S_ISDIR(status.st_mode);
    QStringList names;
    int error = 0;
    if (!list_names(folder, names, error)) {
        // A file or a link where the folder should be is not ours to touch.
        if (error != ENOTDIR) {
            result.errors << error_text(folder, error);
        }
        return result;
    }
    // Sorting makes the order of removals and error texts independent of the order the file system
    // returns.
    names.sort();
    for (const QString &name : names) {
        if (is_recovery_storage_name(name)) {
            result.removed += delete_file_or_link(joined(folder, name), remover, result.errors);
        }
    }
    // The folder is listed afresh after the removals. Hidden names count too, so a single dotfile
    // keeps it in place, and so does a listing that fails.
    if (remove_empty_folder && real_folder) {
        QStringList left;
        if (list_names(folder, left, error) && left.isEmpty()) {
            const int removed = remover(folder, true);
            if (removed != 0 && removed != ENOENT) {
                result.errors << error_text(folder, removed);
            }
        }
    }
    return result;
}

bool is_orphaned_temporary_name(const QString &file_name)
{
    // File names may contain line breaks, hence the option that lets the dot match them. The open
    // end after ".sqlite" takes in companions such as "-wal".
    static const QRegularExpression clipboard(QStringLiteral("^veldran-clipboard-.*\\.sqlite.*$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression upgrading(QStringLiteral("^\\..*\\.upgrading\\.veldran$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    return clipboard.match(file_name).hasMatch() || upgrading.match(file_name).hasMatch();
}

RemovalResult remove_orphaned_temporary_files(const QStringList &folders, const QSet<QString> &protected_paths,
                                              const std::function<bool(const QString &store)> &store_in_use,
                                              const ItemRemover &remover)
{
    RemovalResult result;
    QStringList candidates;
    for (const QString &folder : folders) {
        QStringList names;
        int error = 0;
        if (!list_names(folder, names, error)) {
            // A folder that is missing or unreadable is passed over without an error text; the
            // others are still searched.
            continue;
        }
        for (const QString &name : names) {
            if (is_orphaned_temporary_name(name)) {
                candidates << joined(folder, name);
            }
        }
    }
    candidates.removeDuplicates();
    candidates.sort();
    for (const QString &path : candidates) {
        // Spares just the path that is listed. A store's companions need entries of their own
        // here, unless store_in_use spares them.
        if (protected_paths.contains(path)) {
            continue;
        }
        // The type comes first: a FIFO or a device is left alone without being opened.
        struct stat status {};
        const int looked = status_of(path, status);
        // When lstat failed, the path goes on to delete_file_or_link, which looks again and
        // reports the error or ignores ENOENT.
        if (looked == 0 && !S_ISLNK(status.st_mode) && !S_ISREG(status.st_mode)) {
            continue;
        }
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        // An empty store_in_use skips this test. Upgrade copies start with a dot, so they do not
        // get here.
        if (looked == 0 && name.startsWith(QLatin1String("veldran-clipboard-"), Qt::CaseInsensitive) && store_in_use) {
            const int end = name.indexOf(QLatin1String(".sqlite"), 0, Qt::CaseInsensitive);
            // Cuts a companion back to its store; 7 is the length of ".sqlite". In
            // "/tmp/veldran-clipboard-42.sqlite-wal" the suffix starts at 20 in the name, left(27)
            // keeps "veldran-clipboard-42.sqlite", and the folder part "/tmp/" goes in front. The
            // name pattern has already ensured that ".sqlite" is found.
            const QString store = path.left(path.size() - name.size()) + name.left(end + 7);
            if (store_in_use(store)) {
                continue;
            }
        }
        result.removed += delete_file_or_link(path, remover, result.errors);
    }
    return result;
}

}  // namespace veldran::housekeeping
