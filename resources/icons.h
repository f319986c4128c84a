#pragma once

#include <QIcon>
#include <QImage>

namespace res {

// Makes the compiled-in resources (the application icon) reachable. They
// live in a static library, whose resource initialiser the linker would drop
// unless something calls it; every accessor below does.
void EnsureResourcesLoaded();

// Icon resource by id (131, the application icon); a null icon for an
// unknown id.
QIcon LoadIcon(int id);

// The application icon's picture, read once per process. Safe from any
// thread and before the application object exists, so that the start can
// read it beside the connection to the display.
const QImage& MainFrameImage();

} // namespace res
