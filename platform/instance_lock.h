#pragma once

#include <QLockFile>
#include <QString>

// The second guard of "one Saldino per user", for when the session bus will
// not hand out the application's name: a lock file in Saldino's data folder,
// held for as long as the program runs. A lock left by a program that
// crashed is taken over (its process is gone).
namespace platform {

class InstanceLock {
public:
    enum class Result {
        Taken,       // this program holds it now
        HeldByOther, // another running program holds it
        Unavailable, // no data folder, or the file cannot be made: run without
    };

    // path: the lock file; DefaultPath() in the program.
    explicit InstanceLock(const QString& path);
    // <data home>/saldino/saldino.lock, empty when the data home is unknown.
    static QString DefaultPath();

    Result TryLock();
    const QString& Path() const { return m_strPath; }

private:
    QString m_strPath;
    QLockFile m_lock;
};

} // namespace platform
