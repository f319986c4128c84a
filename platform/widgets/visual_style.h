#pragma once

namespace platform {

// Whether the application is drawn with visual styles: yes, unless it runs
// with Qt's classic "Windows" style (for instance started with -style windows).
bool IsAppThemed();

// The Windows version code of the system's visual-style decisions; this
// platform has none, so 0.
int GetWindowsVersionCode();

} // namespace platform
