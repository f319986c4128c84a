#pragma once

#include "automation_adaptor.h"
#include "booking_store.h"
#include "books.h"

#include <QHash>

namespace fibulon {

// The booking interface at /Booking: GetNextDocumentNumber (4),
// EnumDocumentCircles (6), AccountExists (11), GetAccountInfo (17),
// PostBookingText (22), CommitDocumentNumber (23).
class BookingObject : public AutomationObject {
public:
    static constexpr char kPath[] = "/Booking";

    BookingObject(const Books& books, BookingStore& store);
    QVariantList Dispatch(int dispId, const QVariantList& args, const QString& caller) override;

private:
    QString EnumDocumentCircles(bool restart, const QString& caller);
    QVariantList GetAccountInfo(qint32 account) const;
    qint16 PostBookingText(const QString& text);

    const Books& m_books;
    BookingStore& m_store;
    // Each caller walks the document circles on its own.
    QHash<QString, qsizetype> m_enumPosition;
};

} // namespace fibulon
