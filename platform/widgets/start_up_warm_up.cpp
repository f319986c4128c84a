#include "platform/widgets/start_up_warm_up.h"

#include <QBuffer>
#include <QCollator>
#include <QImageReader>
#include <QLocale>
#include <QString>

#include <fontconfig/fontconfig.h>

namespace platform {

namespace {

void ReadFontConfiguration() {
    FcInit();
}

// ICU keeps the rules it loaded for a locale; the first collator of the
// main thread then finds them ready.
void LoadGermanCollation() {
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.compare(QStringLiteral("a"), QStringLiteral("b"));
}

// The first image reader of a process lists Qt's image-format plugins (their
// folder and each one's metadata), even when it is told the format; the
// reader of the window icon then finds the list ready. Nothing is decoded and
// no plugin is loaded here.
void ListImageFormatPlugins() {
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    QImageReader reader(&nothing, "png");
    reader.setAutoDetectImageFormat(false);
    reader.canRead();
}

} // namespace

StartUpWarmUp::StartUpWarmUp()
    : m_thread([] {
          ReadFontConfiguration();
          LoadGermanCollation();
          ListImageFormatPlugins();
      }) {}

// Joined, never detached: the process must not end while the thread is
// still inside a library.
StartUpWarmUp::~StartUpWarmUp() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
