#include "resources/icons.h"

#include "resources/resource_ids.h"

#include <QImageReader>
#include <QPixmap>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitSaldinoResources() {
    Q_INIT_RESOURCE(resources);
}

namespace res {

void EnsureResourcesLoaded() {
    static const bool loaded = (InitSaldinoResources(), true);
    (void)loaded;
}

const QImage& MainFrameImage() {
    EnsureResourcesLoaded();
    // Read as what it is, with Qt's own PNG reader. An icon made from the
    // file name finds its reader only when the window shows, by first asking
    // every image plugin (GIF, ICO, JPEG, each loaded with its library) whether
    // it can read the file, a few milliseconds of every start.
    static const QImage image = [] {
        QImageReader reader(QStringLiteral(":/saldino/131.png"), "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }();
    return image;
}

QIcon LoadIcon(int id) {
    EnsureResourcesLoaded();
    if (id != IDR_MAINFRAME)
        return QIcon();
    return QIcon(QPixmap::fromImage(MainFrameImage()));
}

} // namespace res
