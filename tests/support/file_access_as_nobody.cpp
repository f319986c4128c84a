#include "support/file_access_as_nobody.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// setfsuid answers with the previous value whether it changed anything or
// not; an invalid id changes nothing, so it gives the current one.
uid_t CurrentFsuid() {
    return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
}

} // namespace

FileAccessAsNobody::FileAccessAsNobody() {
    if (::geteuid() != 0)
        return;
    ::setfsuid(kNobody);
    m_dropped = CurrentFsuid() == kNobody;
}

FileAccessAsNobody::~FileAccessAsNobody() {
    if (m_dropped)
        ::setfsuid(0);
}

bool MakeFoldersTraversable(const QString& top, const QString& bottom) {
    const QString cleanTop = QDir::cleanPath(top);
    QString folder = QDir::cleanPath(bottom);
    if (!folder.startsWith(cleanTop))
        return false;
    bool all = true;
    for (;;) {
        all = ::chmod(QFile::encodeName(folder).constData(), 0755) == 0 && all;
        if (folder.size() <= cleanTop.size())
            return all;
        folder = QFileInfo(folder).path();
    }
}
