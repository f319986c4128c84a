#include "resources/string_table.h"

#include "resources/resource_ids.h"

namespace res {

QString LoadString(int id) {
    switch (id) {
    case IDS_OLE_INIT_FAILED:
        return QStringLiteral("OLE-Initialisierungsfehler. Stellen Sie sicher, dass die "
                              "OLE-Bibliotheken in der richtigen Version vorliegen.");
    case IDS_ABOUTBOX:
        return QStringLiteral("&Info über Amazon® Saldino...");
    default:
        return {};
    }
}

} // namespace res
