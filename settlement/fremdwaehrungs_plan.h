#pragma once

#include "money/cent_betrag.h"
#include "posting/buchungsplan.h"
#include "settlement/abrechnung.h"

#include <QString>

#include <cstdint>

// The plan of a settlement in another currency, made traceable and booked
// at the euros the bank credited.
//
// The list holds each row in euros, rounded on its own. The plan built from
// it (CMonatsteilung::Plan) is taken together with a twin built the same way
// from the settlement's original amounts; each line of a part then carries
// its original amount, the currency and the month's rate, and books
// original / rate rounded to the cent, so that every line's euros follow
// from its own fields. Earlier months' parts book the sum of their lines on
// the transit account, and the last part books what the bank credited:
// the difference to its lines is one line "Kursdifferenz
// Amazon-Abrechnung <id>" on the expense or the income account.
//
// A booking in one part across months with different rates keeps its lines
// in euros without original fields: no single rate belongs to them.
class CFremdwaehrungsPlan {
public:
    struct Eingabe {
        const CAbrechnung* m_abrechnung = nullptr; // converted (IstUmgerechnet)
        CCentBetrag m_gutgeschrieben;              // what the bank credited, in euros
        std::int32_t m_nKontoAufwand = 0;          // Konto_Kursdifferenz_Aufwand
        std::int32_t m_nKontoErtrag = 0;           // Konto_Kursdifferenz_Ertrag
    };

    // plan: built from the list in euros; original: the same built from the
    // originals. Empty on success, else why the plans do not match (nothing
    // is changed then).
    static QString Anwenden(CBuchungsplan& plan, const CBuchungsplan& original,
                            const Eingabe& eingabe);

    // "Kursdifferenz Amazon-Abrechnung <id>"
    static QString Kursdifferenztext(const QString& abrechnungsId);
};
