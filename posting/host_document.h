#pragma once

#include "platform/dispatch_driver.h"

#include <QDBusObjectPath>
#include <QString>

// The host's running document ("Fibulon.Document" at /Document): the entry
// point from which the module gets the booking interface, the open booking
// year and the texts of posting errors.
class HostDocument : public platform::CDispatchDriver {
public:
    static constexpr char16_t kProgId[] = u"Fibulon.Document";
    static constexpr char16_t kObjectPath[] = u"/Document";

    enum DispId : int {
        kGetErrorText = 2,
        kGetBookingInterface = 6,
        kGetBookingYear = 10,
    };

    // Attaches to the document of the host running on bus; false (and empty)
    // when no host owns the name. Never starts the host.
    bool AttachRunning(const QDBusConnection& bus = platform::DefaultBus());

    // The text for an error number that PostBookingText returned.
    QString GetErrorText(qint16 errorNumber) const;
    // The booking interface as an object path of the same host; attach it
    // with HostBookingInterface::AttachDispatch(document, path).
    QDBusObjectPath GetBookingInterface() const;
    // The booking year open in the host.
    qint16 GetBookingYear() const;
};
