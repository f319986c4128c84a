#include "platform/data_folder.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString DataFolder(const QString& relativePath) {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            return QString();
        base = home + QStringLiteral("/.local/share");
    }
    const QString folder = QDir::cleanPath(base + u'/' + relativePath);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

} // namespace platform
