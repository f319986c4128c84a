#pragma once

#include "automation_adaptor.h"
#include "booking_store.h"
#include "books.h"
#include "journal_writer.h"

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
    // Every booking taken from now on goes to this journal too, or is
    // refused with error 10 and not stored.
    void SetJournal(JournalWriter* journal) { m_journal = journal; }

private:
    QString EnumDocumentCircles(bool restart, const QString& caller);
    QVariantList GetAccountInfo(qint32 account) const;
    qint16 PostBookingText(const QString& text);
    bool HandOnToJournal(qint64 id, const QString& text);

    const Books& m_books;
    BookingStore& m_store;
    JournalWriter* m_journal = nullptr;
    // Each caller walks the document circles on its own.
    QHash<QString, qsizetype> m_enumPosition;
};

} // namespace fibulon
