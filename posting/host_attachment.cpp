#include "posting/host_attachment.h"

#include "platform/automation_error.h"
#include "platform/error_boundary.h"
#include "platform/host_bus.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/rueckfragen.h"

HostAttachment::Result HostAttachment::Attach(HostDocument& document, HostBookingInterface& booking,
                                              CRueckfragen& fragen) {
    const QString progId = QString::fromUtf16(HostDocument::kProgId);
    // A running host is registered: only when none runs does the bus daemon
    // need the second question, which of the two messages applies. One
    // round trip less at every start.
    if (!document.AttachRunning()) {
        if (!platform::IsHostRegistered(progId)) {
            fragen.Meldung(QStringLiteral("FIBULON.EXE nicht gefunden."));
            return Result::WithoutHost;
        }
        fragen.Meldung(QStringLiteral(
            "Dieses Programm ist ein Zusatzmodul des Buchhaltungsprogramms 'fibulon.exe' und "
            "nicht selbständig lauffähig."));
        return Result::HostNotRunning;
    }
    // A host that fails while handing out its booking interface leaves both
    // drivers empty; the dialog stays usable without host calls.
    bool withoutAutomation = false;
    const bool attached = platform::RunGuarded([&] {
        try {
            booking.AttachDispatch(document, document.GetBookingInterface());
        } catch (const platform::AutomationError& error) {
            // A program that owns the host's name but has no document
            // object: both drivers stay empty, without a word, and the
            // dialog goes on as with a host that offers nothing.
            if (!error.IsNoAutomationObject())
                throw;
            withoutAutomation = true;
        }
    });
    if (!attached || !booking.IsAttached()) {
        document.ReleaseDispatch();
        booking.ReleaseDispatch();
        return withoutAutomation ? Result::WithoutAutomation : Result::WithoutHost;
    }
    return Result::Ready;
}

QStringList HostAttachment::DocumentCircles(const HostBookingInterface& booking) {
    QStringList circles;
    platform::RunGuarded([&] {
        for (QString name = booking.EnumDocumentCircles(1); !name.isEmpty();
             name = booking.EnumDocumentCircles(0))
            circles << name;
    });
    return circles;
}
