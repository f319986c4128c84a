#include "platform/beep.h"

#include <utility>

namespace platform {
namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

void MessageBeep() {
    if (Handler())
        Handler()();
}

std::function<void()> SetBeepHandler(std::function<void()> handler) {
    return std::exchange(Handler(), std::move(handler));
}

} // namespace platform
