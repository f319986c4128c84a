#pragma once

#include "kurse/kurse.h"
#include "settlement/abrechnung.h"

#include <QList>
#include <QString>

// Turns a settlement in another currency into euros, as the German VAT
// return asks: each row at the monthly rate of the month it was posted in
// (a row without a date belongs to the deposit date's month, as in the
// month split), each row rounded to the cent on its own, half away from
// zero. The payout in euros is the sum of the converted rows (plus the
// converted remainder of a report whose rows do not add up to its payout),
// so that the list balances in euros; what the bank credited differs from
// it by the exchange difference the main dialog books.
class CAbrechnungsUmrechnung {
public:
    struct Ergebnis {
        bool m_bUmgerechnet = false;    // also for a settlement in euros
        QList<int> m_arrMonate;         // every month that needs a rate, in order
        QList<int> m_arrFehlendeMonate; // months without a rate, in order
        QString m_strFehler;            // the user's message when not converted
    };

    // Converts abrechnung in place with the monthly rates of kurse; again
    // from the report's amounts when called a second time. A settlement in
    // euros stays as it is. When a month has no rate nothing is changed and
    // the message names the currency and each month without one.
    static Ergebnis Umrechnen(CAbrechnung& abrechnung, const CKurse& kurse);

    // Swaps each row's euros with its original amount, and the payout's: a
    // second call swaps them back. Lets the mapping make the sales of the
    // original amounts (the twin CFremdwaehrungsPlan needs) without a copy.
    // Nothing for a settlement that was not converted.
    static void BetraegeTauschen(CAbrechnung& abrechnung);

    // "Für die Abrechnung 123 in GBP fehlt der Monatskurs für 03/2026. …"
    static QString FehlenderKursMeldung(const QString& abrechnungsId, const QString& waehrung,
                                        const QList<int>& monate);
};
