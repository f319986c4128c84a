#pragma once

#include <QIcon>

namespace res {

// Makes the compiled-in resources (the application icon) reachable. They
// live in a static library, whose resource initialiser the linker would drop
// unless something calls it; every accessor below does.
void EnsureResourcesLoaded();

// Icon resource by id (131, the application icon); a null icon for an
// unknown id.
QIcon LoadIcon(int id);

} // namespace res
