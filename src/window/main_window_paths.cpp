#include "window/main_window_paths.h"

#include "base/code_point_text.h"
#include "base/unicode.h"
#include "storage/vdn_storage.h"

#include <QVector>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

QString path_suffix(const QString &path)
{
    // pathlib's last component: empty parts (repeated or trailing slashes) and "." parts
    // are not components at all.
    QString name;
    const QVector<QStringRef> parts = path.splitRef(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (*it != QLatin1String(".")) {
            name = it->toString();
            break;
        }
    }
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
    const QString expanded = home + path.mid(slash);
    return expanded.isEmpty() ? QStringLiteral("/") : expanded;
}
