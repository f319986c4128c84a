#include "platform/instance_lock.h"

#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

InstanceLock::InstanceLock(const QString& path) : m_strPath(path), m_lock(path) {
    // Stale only when its process is gone, however long it has run.
    m_lock.setStaleLockTime(0);
}

QString InstanceLock::DefaultPath() {
    const QString folder = SaldinoDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/saldino.lock");
}

InstanceLock::Result InstanceLock::TryLock() {
    if (m_strPath.isEmpty() || !QDir().mkpath(QFileInfo(m_strPath).path()))
        return Result::Unavailable;
    if (m_lock.tryLock(0))
        return Result::Taken;
    return m_lock.error() == QLockFile::LockFailedError ? Result::HeldByOther : Result::Unavailable;
}

} // namespace platform
