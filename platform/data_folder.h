#pragma once

#include <QString>

namespace platform {

// The folder for the module's own data below the user's data folder:
// $XDG_DATA_HOME, else $HOME/.local/share (a relative XDG_DATA_HOME is
// ignored, as the XDG base-directory rules say), then relativePath. The
// folder chain is created when missing. Returns the empty text when neither
// variable is usable or the folder cannot be made.
QString DataFolder(const QString& relativePath);

} // namespace platform
