#include "document_object.h"

#include <QDBusObjectPath>

#include <utility>

namespace fibulon {

DocumentObject::DocumentObject(const Books& books, QString bookingInterfacePath)
    : m_books(books), m_bookingInterfacePath(std::move(bookingInterfacePath)) {}

QVariantList DocumentObject::Dispatch(int dispId, const QVariantList& args, const QString&) {
    switch (dispId) {
    case 2: // GetErrorText(short number) -> text
        ExpectArguments(dispId, args, {QMetaType::fromType<qint16>()});
        return {m_books.ErrorText(args.at(0).value<qint16>())};
    case 6: // GetBookingInterface() -> object
        ExpectArguments(dispId, args, {});
        return {QVariant::fromValue(QDBusObjectPath(m_bookingInterfacePath))};
    case 10: // GetBookingYear() -> short
        ExpectArguments(dispId, args, {});
        return {QVariant::fromValue(m_books.BookingYear())};
    default:
        throw InvokeFailure{QStringLiteral("Fibulon.Error.UnknownDispId"),
                            QStringLiteral("Unbekannte Dispatch-Id %1.").arg(dispId)};
    }
}

} // namespace fibulon
