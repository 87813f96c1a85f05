#include "window/main_window_paths.h"

#include "base/unicode.h"

#include <QDir>
#include <QtGlobal>

#include <pwd.h>

QString path_suffix(const QString &path)
{
    // pathlib drops trailing slashes before it takes the last component.
    int end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    const QString trimmed = path.left(end);
    const QString name = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1) {
        return name.mid(dot);
    }
    return QString();
}

bool has_project_extension(const QString &path)
{
    const QString suffix = path_suffix(path);
    if (suffix.isEmpty()) {
        return false;
    }
    const std::u32string folded = veldran::unicode::casefold(suffix.toStdU32String());
    return QString::fromStdU32String(folded) == PROJECT_EXTENSION;
}

QString expand_user_path(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~'))) {
        return path;
    }
    int slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        slash = path.size();
    }
    const QString user = path.mid(1, slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = qEnvironmentVariable("HOME");
        if (home.isEmpty()) {
            home = QDir::homePath();
        }
    } else {
        const QByteArray name = user.toLocal8Bit();
        const passwd *entry = ::getpwnam(name.constData());
        if (entry == nullptr || entry->pw_dir == nullptr) {
            return path;
        }
        home = QString::fromLocal8Bit(entry->pw_dir);
    }
    // Python strips a trailing slash from the home folder before appending the rest.
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) {
        home.chop(1);
    }
    if (home == QLatin1String("/") && slash < path.size()) {
        return path.mid(slash);
    }
    return home + path.mid(slash);
}
