#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace platform {
namespace {

QString AppDataFolderFromEnvironment() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.config"));
    return QString();
}

bool TargetExists(const QString& path) {
    // A dangling symbolic link counts too: writing through it would create a
    // file somewhere else.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool CopyContent(QFile& in, QSaveFile& out) {
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (out.write(buffer, got) != got)
            return false;
    }
}

} // namespace

bool GetAppDataFolder(QString& folder) {
    const QString path = AppDataFolderFromEnvironment();
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return false;
    folder = path;
    return true;
}

CreateFolderResult CreateFolder(const QString& path) {
    if (path.isEmpty())
        return CreateFolderResult::Failed;
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return CreateFolderResult::Created;
    if (errno == EEXIST && QFileInfo(path).isDir())
        return CreateFolderResult::AlreadyExists;
    return CreateFolderResult::Failed;
}

bool CopyFile(const QString& source, const QString& target, bool overwrite) {
    if (!QFileInfo(source).isFile() || target.isEmpty())
        return false;
    const bool targetExists = TargetExists(target);
    if (targetExists && (!overwrite || !QFileInfo(target).isWritable()))
        return false;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!CopyContent(in, out)) {
        out.cancelWriting();
        return false;
    }
    // Someone may have created the target while we copied.
    if (!overwrite && TargetExists(target)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace platform
