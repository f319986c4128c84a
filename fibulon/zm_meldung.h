#pragma once

#include "batch_booking.h"
#include "books.h"
#include "meldezeitraum.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace fibulon {

// The EC Sales List (Zusammenfassende Meldung) of a month or quarter: per
// buyer VAT id the intra-EU deliveries (type L) booked in the period, a
// refund netted into the period it is booked in (so a sum may be negative),
// in whole euros with the cents cut off toward zero. Lines on an intra-EU
// delivery account without a buyer VAT id cannot be reported: they are
// counted apart.
class ZmMeldung {
public:
    ZmMeldung(const Books& books, Meldezeitraum zeitraum);

    void Add(const QList<BatchBooking>& batch);

    // Cents per buyer VAT id.
    const QMap<QString, qint64>& Summen() const { return m_summen; }
    static qint64 GanzeEuro(qint64 cents) { return cents / 100; }
    int ZeilenOhneUstIdNr() const { return m_ohneUstIdNr; }

    QString Table() const;
    // The ELSTER import file, UTF-8.
    QByteArray Csv() const;

private:
    const Books& m_books;
    Meldezeitraum m_zeitraum;
    QMap<QString, qint64> m_summen;
    int m_ohneUstIdNr = 0;
    qint64 m_ohneUstIdNrCents = 0;
};

} // namespace fibulon
