#pragma once

#include "platform/automation_error.h"
#include "platform/host_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantList>

#include <optional>

namespace platform {

// The automation driver: one object of the host, reached on the bus at an
// object path, called by dispatch id through
//     Fibulon.Automation.Invoke(i dispId, av args) -> av
// where the reply holds the return value first and then the by-reference
// out-parameters in order. Arguments travel as D-Bus types: short = n
// (qint16), long = i (qint32), boolean = b, text = s, object = o.
//
// Calls go to the host's well-known name. If the host goes away, calls fail
// (they never ask the bus to start a service); once the user has started the
// host again, the next call reaches it, so a module that outlived a host
// crash carries on without a restart. The host exports its objects at fixed
// paths, so the paths it handed out stay valid across its restarts.
//
// A driver with nothing attached does nothing: Invoke returns an empty list
// and the typed helpers return 0, false or empty. A failed call throws
// AutomationError.
class CDispatchDriver {
public:
    // A host that is stopped or hung must not freeze the module forever; ten
    // seconds is far beyond any answer a working host needs (well under a
    // millisecond here) and short enough for a user to wait out.
    static constexpr int kDefaultTimeoutMs = 10000;

    CDispatchDriver() = default;
    virtual ~CDispatchDriver() = default;
    CDispatchDriver(const CDispatchDriver&) = default;
    CDispatchDriver& operator=(const CDispatchDriver&) = default;

    // Attaches to objectPath of whoever owns service right now. Returns false
    // and stays empty when nobody owns it or the bus is unreachable.
    bool AttachDispatch(const QDBusConnection& bus, const QString& service,
                        const QString& objectPath);
    // Attaches to another object of the host that owner is attached to (an
    // object the host handed out). An empty path leaves the driver empty.
    bool AttachDispatch(const CDispatchDriver& owner, const QDBusObjectPath& objectPath);
    // Forgets the object; the driver is empty afterwards.
    void ReleaseDispatch();

    bool IsAttached() const { return !m_service.isEmpty(); }
    // The host's well-known bus name, empty when nothing is attached.
    const QString& Service() const { return m_service; }
    const QString& ObjectPath() const { return m_objectPath; }
    const QDBusConnection& Bus() const { return m_bus; }

    int Timeout() const { return m_timeoutMs; }
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Calls the operation; the reply list has at least the return value.
    QVariantList Invoke(int dispId, const QVariantList& args = {}) const;

    // One call of InvokeAll,
    struct Call {
        int dispId = 0;
        QVariantList args;
    };
    // and what became of it: the reply list as Invoke returns it, or the
    // error Invoke would have thrown.
    struct Answer {
        QVariantList reply;
        std::optional<AutomationError> error;
        // The reply, or the error thrown.
        const QVariantList& Reply() const;
    };
    // Sends all calls before waiting for the first answer, for calls that do
    // not depend on each other's answers: the host takes them one after the
    // other in this order, exactly as if they were made one by one, but the
    // round trips to it overlap. Each call gets its own answer, so one
    // failed call does not hide what became of the others.
    QList<Answer> InvokeAll(const QList<Call>& calls) const;

protected:
    // Invoke, then the return value checked for its type.
    qint16 InvokeShort(int dispId, const QVariantList& args = {}) const;
    qint32 InvokeLong(int dispId, const QVariantList& args = {}) const;
    bool InvokeBool(int dispId, const QVariantList& args = {}) const;
    QString InvokeText(int dispId, const QVariantList& args = {}) const;
    QDBusObjectPath InvokeObject(int dispId, const QVariantList& args = {}) const;

    // Typed reading of one reply element; throws AutomationError (BadReply)
    // when the element is missing or of another type.
    static qint16 ShortAt(const QVariantList& reply, int index, int dispId);
    static qint32 LongAt(const QVariantList& reply, int index, int dispId);
    static bool BoolAt(const QVariantList& reply, int index, int dispId);
    static QString TextAt(const QVariantList& reply, int index, int dispId);

    static QVariant Short(qint16 value) { return QVariant::fromValue(value); }
    static QVariant Long(qint32 value) { return QVariant::fromValue(value); }
    static QVariant Text(const QString& value) { return QVariant::fromValue(value); }

private:
    QDBusMessage InvokeMessage(int dispId, const QVariantList& args) const;
    // The values of a reply to Invoke, or the error it stands for.
    static QVariantList ReplyValues(const QDBusMessage& reply, int dispId);

    QDBusConnection m_bus{QString()};
    QString m_service;
    QString m_objectPath;
    int m_timeoutMs = kDefaultTimeoutMs;
};

} // namespace platform
