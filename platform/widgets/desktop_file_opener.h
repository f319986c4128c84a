#pragma once

#include "platform/file_opener.h"

namespace platform {

// The real opener: QDesktopServices (xdg-open on a Linux desktop). It checks
// first that the path names an existing file: the desktop would start the
// editor anyway and report success, where the Windows shell fails at once.
class DesktopFileOpener : public FileOpener {
public:
    bool Open(const QString& path) override;
};

} // namespace platform
