#include "automation_adaptor.h"

#include "call_counter.h"
#include "call_fault.h"

#include <utility>

namespace fibulon {

void AutomationObject::ExpectArguments(int dispId, const QVariantList& args,
                                       std::initializer_list<QMetaType> types) {
    bool ok = args.size() == static_cast<qsizetype>(types.size());
    qsizetype i = 0;
    for (auto it = types.begin(); ok && it != types.end(); ++it, ++i)
        ok = args.at(i).metaType() == *it;
    if (!ok)
        throw InvokeFailure{QStringLiteral("Fibulon.Error.InvalidArguments"),
                            QStringLiteral("Ungültige Argumente für Dispatch-Id %1.").arg(dispId)};
}

AutomationAdaptor::AutomationAdaptor(AutomationObject* object, const QDBusConnection& bus,
                                     QString objectName, CallFault* fault)
    : QDBusAbstractAdaptor(object), m_object(object), m_bus(bus),
      m_objectName(std::move(objectName)), m_fault(fault) {}

QVariantList AutomationAdaptor::Invoke(int dispId, const QVariantList& args,
                                       const QDBusMessage& message) {
    if (m_counter)
        m_counter->Count(m_objectName, dispId);
    if (m_fault)
        m_fault->BeforeCall(m_objectName, dispId);
    try {
        return m_object->Dispatch(dispId, args, message.service());
    } catch (const AutomationObject::InvokeFailure& failure) {
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(failure.errorName, failure.text));
        return {};
    }
}

int PingAdaptor::CallCount(const QString& objectName, int dispId) const {
    return m_counter ? m_counter->CountOf(objectName, dispId) : 0;
}

void PingAdaptor::ResetCallCounts() {
    if (m_counter)
        m_counter->Reset();
}

} // namespace fibulon
