#include "platform/instance_lock.h"

#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceLock::InstanceLock(const QString& path) : m_strPath(path) {}

InstanceLock::~InstanceLock() {
    // Closing the file ends the lock. The file stays: removing it could let
    // a program that opened it a moment ago lock a file nobody else sees.
    if (m_nFd >= 0)
        ::close(m_nFd);
}

QString InstanceLock::DefaultPath() {
    const QString folder = SaldinoDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/saldino.lock");
}

InstanceLock::Result InstanceLock::TryLock() {
    if (m_nFd >= 0)
        return Result::Taken;
    if (m_strPath.isEmpty() || !QDir().mkpath(QFileInfo(m_strPath).path()))
        return Result::Unavailable;
    const int fd =
        ::open(QFile::encodeName(m_strPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::Unavailable;
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldByOther : Result::Unavailable;
    }
    m_nFd = fd;
    WriteOwner();
    return Result::Taken;
}

// Who holds it, for a person who finds the file: process id, program and
// host, one a line, as earlier versions wrote it. Not synced: only the lock
// itself decides, and it needs no disk.
void InstanceLock::WriteOwner() {
    const QByteArray owner = QByteArray::number(::getpid()) + "\nsaldino\n" +
                             QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(m_nFd, 0) == 0)
        (void)!::pwrite(m_nFd, owner.constData(), static_cast<size_t>(owner.size()), 0);
}

} // namespace platform
