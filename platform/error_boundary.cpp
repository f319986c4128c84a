#include "platform/error_boundary.h"

#include "platform/automation_error.h"
#include "platform/message_box.h"

namespace platform {

bool RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const AutomationError& error) {
        MessageBox(error.Text(), MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
}

} // namespace platform
