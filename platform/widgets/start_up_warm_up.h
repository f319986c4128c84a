#pragma once

#include <functional>
#include <thread>

namespace platform {

// While the application object connects to the display, a second thread
// reads what the main window needs from the system next and what every
// program reads once and keeps for the whole process: the font
// configuration (fontconfig's XML files and caches) and the collation rules
// of the German locale (ICU), which the sorted drop-down lists compare with.
// Then it runs the program's own work of that kind, which must need no
// window and be safe from two threads. Both libraries are; when the main
// thread gets there first, it reads them itself, as it would without this.
// (Filling Qt's own font database there as well was measured and left out:
// the main thread then waited for it under Qt's lock, and the window came
// later, not sooner.)
class StartUpWarmUp {
public:
    explicit StartUpWarmUp(std::function<void()> programsOwn = {});
    ~StartUpWarmUp();
    StartUpWarmUp(const StartUpWarmUp&) = delete;
    StartUpWarmUp& operator=(const StartUpWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace platform
