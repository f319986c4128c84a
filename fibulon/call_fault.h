#pragma once

#include <QString>

#include <optional>

namespace fibulon {

// For crash and hang tests: the host dies (SIGKILL) or stops (SIGSTOP) the
// moment a call with one dispatch id reaches one of its objects, before it
// does anything or answers. A stopped host goes on with that very call once
// it gets SIGCONT, which is how a host that hangs past the module's timeout
// and then still does the work behaves. Each fault happens once.
class CallFault {
public:
    enum class Action { Kill, Stop };

    // "22" or "Booking.22" (the booking interface), "Document.10" (the
    // document). Empty when the text is none of these.
    static std::optional<CallFault> Parse(Action action, const QString& text);

    // Called by the adaptor of objectName ("Booking" or "Document") before
    // it dispatches.
    void BeforeCall(const QString& objectName, int dispId);

private:
    Action m_action = Action::Kill;
    QString m_objectName;
    int m_dispId = 0;
    bool m_done = false;
};

} // namespace fibulon
