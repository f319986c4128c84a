#include "platform/widgets/start_up_warm_up.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <utility>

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

} // namespace

StartUpWarmUp::StartUpWarmUp(std::function<void()> programsOwn)
    : m_thread([programsOwn = std::move(programsOwn)] {
          ReadFontConfiguration();
          LoadGermanCollation();
          if (programsOwn)
              programsOwn();
      }) {}

// Joined, never detached: the process must not end while the thread is
// still inside a library.
StartUpWarmUp::~StartUpWarmUp() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
