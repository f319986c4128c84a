#pragma once

#include <QString>

namespace platform {

// Opens a file with the application the desktop associates with it (for
// the settings file: the user's text editor), without waiting for it. The
// path is handed over as a file URL, never as part of a command line.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // True when the desktop accepted the request.
    virtual bool Open(const QString& path) = 0;
};

// Installs an opener (not owned) and returns the one before it. With none
// installed (programs without a desktop, such as the host stand-in) every
// request fails.
FileOpener* SetFileOpener(FileOpener* opener);

// The "open" verb of the desktop shell: asks the installed opener.
bool OpenFile(const QString& path);

} // namespace platform
