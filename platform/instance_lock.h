#pragma once

#include <QString>

// The second guard of "one Saldino per user", for when the session bus will
// not hand out the application's name: a lock file in Saldino's data folder,
// held for as long as the program runs. The lock is the system's advisory
// lock on the open file, so it ends with the process however that ends: a
// file left by a program that crashed locks nothing, and taking the lock
// writes nothing that must reach the disk.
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
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // <data home>/saldino/saldino.lock, empty when the data home is unknown.
    static QString DefaultPath();

    Result TryLock();
    const QString& Path() const { return m_strPath; }

private:
    void WriteOwner();

    QString m_strPath;
    int m_nFd = -1;
};

} // namespace platform
