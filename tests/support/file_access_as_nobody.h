#pragma once

#include <QString>

// Makes file permissions bind for the tests that need a file nobody may
// read. Tests run as root in CI, and root reads a file of mode 000 anyway.
// While an object lives, the file accesses of the calling thread are checked
// as the user "nobody" (uid 65534): changing the thread's filesystem uid away
// from 0 drops its DAC-override capabilities until it is set back to 0. When
// the tests do not run as root this does nothing: the modes bind already.
//
// Only the calling thread is affected, and only file accesses. Change modes
// and write files outside its lifetime: as "nobody" the test cannot touch
// root's files either.
class FileAccessAsNobody {
public:
    FileAccessAsNobody();
    ~FileAccessAsNobody();
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

    // Whether the thread's accesses are checked as "nobody" now (false when
    // not running as root, or when the switch was refused).
    bool dropped() const { return m_dropped; }

private:
    bool m_dropped = false;
};

// Lets everyone enter and list each folder from top down to bottom (both
// included; bottom must lie below top): QTemporaryDir makes its folders 0700,
// which "nobody" could not pass. True when every folder was changed.
bool MakeFoldersTraversable(const QString& top, const QString& bottom);
