#include "platform/host_bus.h"

#include <QDBusMessage>
#include <QStringList>

namespace platform {
namespace {

// Questions to the bus daemon itself are answered at once; a daemon that does
// not answer within this time counts as unreachable.
constexpr int kBusDaemonTimeoutMs = 5000;

QString& DefaultBusNameStorage() {
    static QString name;
    return name;
}

bool IsActivatable(const QString& name, const QDBusConnection& bus) {
    const QDBusMessage reply = AskBusDaemon(bus, QStringLiteral("ListActivatableNames"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().toStringList().contains(name);
}

} // namespace

// The bus daemon is never activated, so a plain blocking call is safe here.
QDBusMessage AskBusDaemon(const QDBusConnection& bus, const QString& method,
                          const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, kBusDaemonTimeoutMs);
}

QDBusConnection DefaultBus() {
    if (DefaultBusNameStorage().isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection(DefaultBusNameStorage());
}

void SetDefaultBus(const QDBusConnection& bus) {
    DefaultBusNameStorage() = bus.name();
}

void ResetDefaultBus() {
    DefaultBusNameStorage().clear();
}

QString DefaultBusName() {
    return DefaultBusNameStorage();
}

bool IsAutomationBusAvailable(const QDBusConnection& bus) {
    return bus.isConnected();
}

bool IsHostRunning(const QString& name, const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    const QDBusMessage reply = AskBusDaemon(bus, QStringLiteral("NameHasOwner"), {name});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

bool IsHostRegistered(const QString& name, const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    return IsHostRunning(name, bus) || IsActivatable(name, bus);
}

QString HostOwner(const QString& name, const QDBusConnection& bus) {
    if (!bus.isConnected())
        return {};
    const QDBusMessage reply = AskBusDaemon(bus, QStringLiteral("GetNameOwner"), {name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

} // namespace platform
