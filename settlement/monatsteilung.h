#pragma once

#include "money/ldstring.h"
#include "posting/booking_text.h"
#include "posting/buchungsplan.h"
#include "posting/plan_bauer.h"
#include "posting/split_booking_checks.h"
#include "sales/verkauf_data.h"
#include "sales/verkaufs_zeilen.h"

#include <QDate>
#include <QList>
#include <QString>

// One booking of a settlement that crosses a month end.
struct CBuchungsTeil {
    int m_nTeil = 1;   // from 1
    int m_nTeile = 1;  // how many parts the settlement has
    QDate m_dateMonat; // the first day of the part's month
    // Every header field but the document circle, its number and the day of
    // entry, which the posting fills in.
    BookingHeader m_kopf;
    CVerkaufsZeilen
        m_arrVerkaeufe;       // its rows; the last part adds one transit line per earlier part
    qint64 m_nBetragCent = 0; // what the part books on its money account

    // "1/2": how the register of posted settlements names the part.
    QString Kennung() const { return QStringLiteral("%1/%2").arg(m_nTeil).arg(m_nTeile); }
};

// What the split is made from: the list as it stands when posting.
struct CMonatsteilungEingabe {
    QList<CVerkaufData> m_arrVerkaeufe; // in list order, each with the month of its rows
    QString m_strAbrechnungsId;
    QString m_strHauptbuchungstext;
    QDate m_dateBuchungsdatum;    // the deposit date, as the user left it
    QString m_strUeberwiesen;     // the payout, field 1010's text
    CLDString m_ldSummeGebuehren; // all of Amazon's fees, field 1019
    qint32 m_nGeldkonto = 0;
    qint32 m_nGegenkonto = 0;
    qint32 m_nUebertragskonto = 0; // the transit account between the months
    CLDString m_ldUStLuxemburg;    // for a typed sale's fees
};

// Splits a settlement by the months its rows were posted in, so that each
// month's sales are booked in that month:
//   - rows of one month (or a list typed by hand): one part, exactly the
//     booking without a split;
//   - else one part per month in date order. Every part but the last is
//     booked on the last day of its month on the transit account, with the
//     sum of its month's rows as its payout and its month's fees in its fee
//     line; the last part is booked on the booking date on the money
//     account with Amazon's payout, its month's rows and one line per
//     earlier part, "Übertrag Amazon-Abrechnung <id> aus MM.JJJJ", on the
//     transit account with that part's amount. The transit account nets to
//     0,00 and the parts add up to the payout, to the cent.
// A sale without a month (typed by hand) belongs to the booking date's month.
class CMonatsteilung {
public:
    static QList<CBuchungsTeil> Teile(const CMonatsteilungEingabe& eingabe);

    // The bookings of one click on the posting button: an imported settlement
    // across a month end in one per month when nachMonaten is set, anything
    // else in one booking of the whole list with this header.
    static QList<CBuchungsTeil> TeileDerBuchung(const QList<CVerkaufData>& verkaeufe,
                                                const QString& abrechnungsId,
                                                const BookingHeader& kopf, bool nachMonaten,
                                                qint32 uebertragskonto,
                                                const CLDString& ustLuxemburg);

    // The plan of these bookings: each part's lines built once, the transit
    // lines of the last part marked as such. abrechnungsId: empty for a
    // typed list.
    static CBuchungsplan Plan(const QList<CBuchungsTeil>& teile, const QString& abrechnungsId,
                              const CLDString& vatPercent);

    // "2026-04" of a date, the form CVerkaufData::m_strMonat keeps.
    static QString MonatVon(const QDate& datum);
};
