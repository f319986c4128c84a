#include "posting/host_document.h"

bool HostDocument::AttachRunning(const QDBusConnection& bus) {
    return AttachDispatch(bus, QString::fromUtf16(kProgId), QString::fromUtf16(kObjectPath));
}

QString HostDocument::GetErrorText(qint16 errorNumber) const {
    return InvokeText(kGetErrorText, {Short(errorNumber)});
}

QDBusObjectPath HostDocument::GetBookingInterface() const {
    return InvokeObject(kGetBookingInterface);
}

qint16 HostDocument::GetBookingYear() const {
    return InvokeShort(kGetBookingYear);
}
