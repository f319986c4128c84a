#include "call_fault.h"

#include <QStringList>

#include <csignal>

namespace fibulon {

std::optional<CallFault> CallFault::Parse(Action action, const QString& text) {
    QString objectName = QStringLiteral("Booking");
    QString number = text;
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        objectName = text.left(dot);
        number = text.mid(dot + 1);
        if (objectName != QLatin1String("Booking") && objectName != QLatin1String("Document"))
            return std::nullopt;
    }
    bool ok = false;
    const int dispId = number.toInt(&ok);
    if (!ok || dispId <= 0)
        return std::nullopt;
    CallFault fault;
    fault.m_action = action;
    fault.m_objectName = objectName;
    fault.m_dispId = dispId;
    return fault;
}

void CallFault::BeforeCall(const QString& objectName, int dispId) {
    if (m_done || dispId != m_dispId || objectName != m_objectName)
        return;
    m_done = true;
    std::raise(m_action == Action::Kill ? SIGKILL : SIGSTOP);
}

} // namespace fibulon
