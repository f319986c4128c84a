#pragma once

#include "batch_booking.h"
#include "ezb_kurse.h"
#include "meldezeitraum.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <tuple>

namespace fibulon {

// The OSS return (EU scheme) of one quarter from the batch: every OSS line
// booked in the quarter, per country of consumption and rate, its base and
// VAT as the books split the gross (VatInGross per line); supplies from a
// warehouse in another member state apart, per country of departure. A
// refund whose sale was booked in an earlier quarter is a correction of that
// quarter, per quarter and country, never a negative line of this one; the
// sale is the line with the refund's Amazon order id ("302-1234567-1234567")
// and a positive amount booked first. A refund without an order id, or
// whose sale the batch does not hold, stays in the quarter and is counted.
//
// A line converted from a foreign currency (fields 15-17) counts with its
// original amount converted at the ECB's rate of the quarter's last day
// (the last publication on or before it), as the OSS wants; what that
// differs from the euros booked at the settlement's rate is shown apart.
// Without the ECB's rates such a line cannot be reported: it is counted,
// and the caller refuses the return.
class OssMeldung {
public:
    struct Summe {
        qint64 bemessungsgrundlageCents = 0;
        qint64 steuerCents = 0;
    };
    // Per (origin, country, rate): origin empty for goods that left from
    // Germany; countries as the books hold them ("GR").
    using Key = std::tuple<QString, QString, qint32>;
    // Per (year, quarter, country).
    using KorrekturKey = std::tuple<int, int, QString>;

    // kurse may be null (no --kurse).
    explicit OssMeldung(Meldezeitraum quartal, const EzbKurse* kurse = nullptr);

    // Per currency: the booked euros of its lines, the same converted at
    // the ECB's rate, and that rate.
    struct Umrechnung {
        qint64 gebuchtCents = 0;
        qint64 umgerechnetCents = 0;
        Kurs kurs;
    };

    // Reads the whole batch: the quarter's lines, and the sales that
    // refunds point back to.
    void Add(const QList<BatchBooking>& batch);

    const QMap<Key, Summe>& Umsaetze() const { return m_umsaetze; }
    const QMap<KorrekturKey, Summe>& Korrekturen() const { return m_korrekturen; }
    int ErstattungenOhneVerkauf() const { return m_ohneVerkauf; }
    const QMap<QString, Umrechnung>& Umrechnungen() const { return m_umrechnungen; }
    // Lines in a foreign currency that could not be converted: without
    // rates at all, or of a currency the rates lack up to the quarter's end.
    int ZeilenOhneKurs() const { return m_ohneKurs; }
    const QStringList& WaehrungenOhneKurs() const { return m_waehrungenOhneKurs; }

    // The return as a German table.
    QString Table() const;
    // The BZSt upload file (OSS-EU), UTF-8.
    QByteArray Csv() const;

    // The Amazon order id in a line text, empty when none.
    static QString OrderId(QStringView text);
    // Whether the rate is the country's standard rate (else a reduced one).
    static bool IsStandardRate(const QString& country, qint32 rateHundredths);
    // The country as the tax office writes it: Greece "EL".
    static QString MeldeLand(const QString& country);

private:
    void AddLine(const BatchLine& line, const QMap<QString, QDate>& sales);
    QString ConversionText() const;
    // The line's gross in euros for the return.
    qint64 GrossOf(const BatchLine& line);

    Meldezeitraum m_quartal;
    const EzbKurse* m_kurse;
    QMap<QString, Umrechnung> m_umrechnungen;
    int m_ohneKurs = 0;
    QStringList m_waehrungenOhneKurs;
    QMap<Key, Summe> m_umsaetze;
    QMap<KorrekturKey, Summe> m_korrekturen;
    int m_ohneVerkauf = 0;
};

} // namespace fibulon
