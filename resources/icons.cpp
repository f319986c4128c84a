#include "resources/icons.h"

#include "resources/resource_ids.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitSaldinoResources() {
    Q_INIT_RESOURCE(resources);
}

namespace res {

void EnsureResourcesLoaded() {
    static const bool loaded = (InitSaldinoResources(), true);
    (void)loaded;
}

QIcon LoadIcon(int id) {
    EnsureResourcesLoaded();
    if (id == IDR_MAINFRAME)
        return QIcon(QStringLiteral(":/saldino/131.png"));
    return QIcon();
}

} // namespace res
