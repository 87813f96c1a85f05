/*
 * Takes POSIX paths apart and rebuilds them by the rules of Python's pathlib and posixpath, which
 * differ from Qt's. The functions built on PurePath keep ".." as a part, while python_normpath
 * folds it away as text. python_realpath is the one that follows symbolic links: join_real_path
 * resolves them part by part and python_abspath then makes the result absolute. expand_user_path
 * asks the environment and the account database instead. Nothing is remembered between calls.
 */
#include "window/core/main_window_paths.h"

#include "base/code_point_text.h"
#include "base/unicode.h"
#include "storage/vdn_storage.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtGlobal>

#include <cerrno>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// A path as pathlib parses it on POSIX: its root ("", "/" or, for exactly two leading
// slashes, "//") and its parts; empty parts and "." parts are no parts at all.
struct PurePath {
    QString root;
    QStringList parts;
};

// Keeps ".." as a part, because dropping it with the part before would change the meaning where
// that part is a symbolic link. "/a//./b/../c/" gives the root "/" and the parts a, b, .., c.
PurePath parse_pure_path(const QString &path)
{
    PurePath parsed;
    int slashes = 0;
    while (slashes < path.size() && path.at(slashes) == QLatin1Char('/')) {
        ++slashes;
    }
    // Three or more slashes count as one, but exactly two are kept: "///a" has the root "/", "//a"
    // has "//".
    parsed.root = slashes == 0 ? QString() : (slashes == 2 ? QStringLiteral("//") : QStringLiteral("/"));
    for (const QString &part : path.mid(slashes).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".")) {
            parsed.parts.append(part);
        }
    }
    return parsed;
}

QString pure_path_text(const PurePath &path)
{
    const QString text = path.root + path.parts.join(QLatin1Char('/'));
    // A path with neither root nor parts, such as "" or "./.", is the current folder.
    return text.isEmpty() ? QStringLiteral(".") : text;
}

// posixpath.join of two texts.
QString join_posix(const QString &head, const QString &tail)
{
    // An absolute tail replaces the head altogether.
    if (tail.startsWith(QLatin1Char('/'))) {
        return tail;
    }
    // An empty head adds no slash, or the relative "a" would turn into "/a".
    if (head.isEmpty() || head.endsWith(QLatin1Char('/'))) {
        return head + tail;
    }
    return head + QLatin1Char('/') + tail;
}

// posixpath.split: the head without trailing slashes (unless it is all slashes) and the tail.
std::pair<QString, QString> split_posix(const QString &path)
{
    // For "/a/b" the cut is 3, which gives "/a/" and "b", and the head then loses its slash.
    // Without a slash the cut is 0 and the head is empty.
    const int cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    QString head = path.left(cut);
    const QString tail = path.mid(cut);
    if (!head.isEmpty() && head != QString(head.size(), QLatin1Char('/'))) {
        while (head.endsWith(QLatin1Char('/'))) {
            head.chop(1);
        }
    }
    return {head, tail};
}

bool is_symbolic_link(const QString &path)
{
    // lstat looks at the link itself, where stat would follow it. A path that cannot be examined
    // counts as no link.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The raw target of a symbolic link; a failure to read it is an operating-system error.
QString read_link(const QString &path)
{
    QByteArray target(4096, '\0');
    for (;;) {
        const ssize_t length =
            ::readlink(QFile::encodeName(path).constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0) {
            throw std::system_error(errno, std::generic_category(), "readlink");
        }
        // readlink does not say when it cuts a target short, so a result that fills the buffer may
        // be incomplete and is read again with twice the room.
        if (length < target.size()) {
            target.truncate(static_cast<int>(length));
            return QFile::decodeName(target);
        }
        target.resize(target.size() * 2);
    }
}

// posixpath._joinrealpath without strictness: resolves the links along `rest` below `path`;
// the second value is false when a link loop stopped the resolution.
std::pair<QString, bool> join_real_path(QString path, QString rest, QHash<QString, std::optional<QString>> &seen)
{
    // Happens for an absolute path and for a link with an absolute target: what was resolved so
    // far no longer counts.
    if (rest.startsWith(QLatin1Char('/'))) {
        rest = rest.mid(1);
        path = QStringLiteral("/");
    }
    while (!rest.isEmpty()) {
        const int slash = rest.indexOf(QLatin1Char('/'));
        const QString name = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QString() : rest.mid(slash + 1);
        if (name.isEmpty() || name == QLatin1String(".")) {
            continue;
        }
        // The links before this part are already resolved, so ".." leads to the real parent: if
        // /a/l points to /x/y, "/a/l/.." becomes /x.
        if (name == QLatin1String("..")) {
            if (!path.isEmpty()) {
                const auto [head, tail] = split_posix(path);
                // A path that already ends in ".." cannot be shortened, so it grows: ".." becomes
                // "../..".
                path = tail == QLatin1String("..") ? join_posix(join_posix(head, tail), QStringLiteral("..")) : head;
            } else {
                path = QStringLiteral("..");
            }
            continue;
        }
        const QString next = join_posix(path, name);
        if (!is_symbolic_link(next)) {
            path = next;
            continue;
        }
        // A link is absent from `seen` until it is met, has an empty value while it is being
        // resolved, and a path once it is done.
        const auto known = seen.constFind(next);
        if (known != seen.constEnd()) {
            if (known.value()) {
                path = *known.value();
                continue;
            }
            // A link met again before it was resolved: a loop. The rest stays as written.
            return {join_posix(next, rest), false};
        }
        // Entered before the recursion, since this is how the inner call recognises a loop. The
        // target is resolved from `path`, the folder that holds the link.
        seen.insert(next, std::nullopt);
        const auto [resolved, ok] = join_real_path(path, read_link(next), seen);
        if (!ok) {
            // The loop ends each outer call as well, and each adds its own unread rest.
            return {join_posix(resolved, rest), false};
        }
        path = resolved;
        seen.insert(next, path);
    }
    return {path, true};
}

}  // namespace

QString path_name(const QString &path)
{
    const PurePath parsed = parse_pure_path(path);
    return parsed.parts.isEmpty() ? QString() : parsed.parts.last();
}

QString path_suffix(const QString &path)
{
    const QString name = path_name(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot or a final one starts no suffix: ".profile" and "a." have none, "a.tar.gz" has
    // ".gz".
    if (dot > 0 && dot < name.size() - 1) {
        return name.mid(dot);
    }
    return QString();
}

QString path_stem(const QString &path)
{
    const QString name = path_name(path);
    return name.left(name.size() - path_suffix(path).size());
}

QString pure_path(const QString &path) { return pure_path_text(parse_pure_path(path)); }

QString path_parent(const QString &path)
{
    // The root is its own parent, and the parent of "a" is ".". A final ".." is removed like any
    // other part, so "a/.." gives "a".
    PurePath parsed = parse_pure_path(path);
    if (!parsed.parts.isEmpty()) {
        parsed.parts.removeLast();
    }
    return pure_path_text(parsed);
}

QString python_normpath(const QString &path)
{
    if (path.isEmpty()) {
        return QStringLiteral(".");
    }
    int slashes = 0;
    while (slashes < path.size() && path.at(slashes) == QLatin1Char('/')) {
        ++slashes;
    }
    const QString root = slashes == 0 ? QString() : (slashes == 2 ? QStringLiteral("//") : QStringLiteral("/"));
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) {
            continue;
        }
        // ".." stays only where a relative path has nothing left to go up from: "../a/../../b"
        // becomes "../../b".
        if (part == QLatin1String("..") &&
            ((root.isEmpty() && parts.isEmpty()) || (!parts.isEmpty() && parts.last() == QLatin1String("..")))) {
            parts.append(part);
        } else if (part == QLatin1String("..")) {
            // Going up from the root stays at the root, so "/../a" becomes "/a".
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else {
            parts.append(part);
        }
    }
    const QString text = root + parts.join(QLatin1Char('/'));
    return text.isEmpty() ? QStringLiteral(".") : text;
}

QString python_abspath(const QString &path)
{
    if (path.startsWith(QLatin1Char('/'))) {
        return python_normpath(path);
    }
    return python_normpath(join_posix(QDir::currentPath(), path));
}

QString python_realpath(const QString &path)
{
    QHash<QString, std::optional<QString>> seen;
    // On a link loop the path comes back resolved as far as it went. A link that can be found but
    // not read throws std::system_error from here.
    return python_abspath(join_real_path(QString(), path, seen).first);
}

bool has_project_extension(const QString &path)
{
    const QString suffix = path_suffix(path);
    if (suffix.isEmpty()) {
        return false;
    }
    // Only the path's suffix is folded, so the constant must itself be in folded form to match.
    const std::u32string folded = veldran::unicode::casefold(veldran::code_points_of(suffix));
    return veldran::qstring_from_code_points(folded) == veldran::storage::PROJECT_EXTENSION;
}

QString expand_user_path(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~'))) {
        return path;
    }
    int slash = path.indexOf(QLatin1Char('/'), 1);
    if (slash < 0) {
        slash = path.size();
    }
    QString home;
    // The slash is at 1 for "~" and "~/x", which mean the current user; "~name/x" looks that
    // account up. If no home is found, the path comes back unchanged.
    if (slash == 1) {
        // HOME wins whenever it is set, even to an empty text; only without it does the
        // account database answer.
        if (qEnvironmentVariableIsSet("HOME")) {
            home = qEnvironmentVariable("HOME");
        } else {
            const passwd *entry = ::getpwuid(::getuid());
            if (entry == nullptr || entry->pw_dir == nullptr) {
                return path;
            }
            home = QString::fromLocal8Bit(entry->pw_dir);
        }
    } else {
        const QByteArray name = path.mid(1, slash - 1).toLocal8Bit();
        const passwd *entry = ::getpwnam(name.constData());
        if (entry == nullptr || entry->pw_dir == nullptr) {
            return path;
        }
        home = QString::fromLocal8Bit(entry->pw_dir);
    }
    // Every trailing slash of the home folder goes, so a home of "/" adds nothing; an
    // empty result is the root folder.
    while (home.endsWith(QLatin1Char('/'))) {
        home.chop(1);
    }
    // The rest begins with its own slash: a home of "/home/u/" and "~/a" give "/home/u/a".
    const QString expanded = home + path.mid(slash);
    return expanded.isEmpty() ? QStringLiteral("/") : expanded;
}
