#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

// The bus on which the module meets its host, and the two questions it asks
// before attaching: is the host registered, is it running. None of these
// ever starts the host.
namespace platform {

// The connection every host call goes through unless a caller passes its own.
// The program uses the session bus; tests point this at a private bus.
QDBusConnection DefaultBus();
// Takes the connection by its name, so the choice outlives no connection.
void SetDefaultBus(const QDBusConnection& bus);
// Back to the session bus.
void ResetDefaultBus();
// The connection name DefaultBus() uses; empty for the session bus. Reading
// it never connects to anything.
QString DefaultBusName();

// Whether the bus can be reached at all: without it the module can never
// meet its host, so the program does not start.
bool IsAutomationBusAvailable(const QDBusConnection& bus = DefaultBus());

// "Registered": the bus can start the name (a service file is installed) or
// someone owns it right now. False when the bus is unreachable.
bool IsHostRegistered(const QString& name, const QDBusConnection& bus = DefaultBus());
// "Running": the name has an owner right now.
bool IsHostRunning(const QString& name, const QDBusConnection& bus = DefaultBus());
// A question to the bus daemon itself (org.freedesktop.DBus), which is never
// activated; the reply, or an error message when the daemon is unreachable.
QDBusMessage AskBusDaemon(const QDBusConnection& bus, const QString& method,
                          const QVariantList& arguments = {});

// The unique connection name (":1.42") of the name's current owner, empty when
// nobody owns it.
QString HostOwner(const QString& name, const QDBusConnection& bus = DefaultBus());

} // namespace platform
