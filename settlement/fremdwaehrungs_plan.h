#pragma once

#include "money/cent_betrag.h"
#include "money/kurs.h"
#include "posting/booking_header.h"
#include "posting/buchungsplan.h"
#include "sales/verkauf_data.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/umrechnungs_angaben.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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
struct CAbrechnung;

class CFremdwaehrungsPlan {
public:
    struct Eingabe {
        QString m_strAbrechnungsId;
        QString m_strWaehrung;                         // the settlement's currency
        std::vector<std::pair<int, CKurs>> m_arrKurse; // month (yyyy * 100 + month), rate
        CCentBetrag m_gutgeschrieben;                  // what the bank credited, in euros
        std::int32_t m_nKontoAufwand = 0;              // Konto_Kursdifferenz_Aufwand
        std::int32_t m_nKontoErtrag = 0;               // Konto_Kursdifferenz_Ertrag
    };

    // The input of a converted settlement.
    static Eingabe Aus(const CAbrechnung& abrechnung, CCentBetrag gutgeschrieben,
                       std::int32_t kontoAufwand, std::int32_t kontoErtrag);

    // The twin: the plan of the same sales in the settlement's currency,
    // split as the list's is. kopf is the list's header; its payout and fee
    // sum are made those of the originals.
    static CBuchungsplan PlanDerOriginale(const QList<CVerkaufData>& originale,
                                          const QString& abrechnungsId, BookingHeader kopf,
                                          bool nachMonaten, std::int32_t uebertragskonto,
                                          const CLDString& ustLuxemburg);

    // The main dialog's list of a converted settlement, as the plan was built from it.
    struct Liste {
        const QList<CVerkaufData>& m_arrVerkaeufe;
        const QString& m_strAbrechnungsId;
        const BookingHeader& m_kopf;
        const CLDString& m_ldUStLuxemburg;
    };
    // Books plan (built from the list in euros) at the originals the import
    // kept and the euros the bank credited (nothing when the field holds no
    // amount), on the settings' accounts. Empty on success, else the
    // user's message: the list's amounts changed since the import, no
    // credited euros, or Anwenden's refusal.
    static QString InEuroBuchen(CBuchungsplan& plan, const CUmrechnungsAngaben& angaben,
                                const Liste& liste, std::optional<CCentBetrag> gutgeschrieben,
                                const CAmazonEinstellungen& einstellungen);

    // plan: built from the list in euros; original: the same built from the
    // originals. Empty on success, else why the plans do not match (nothing
    // is changed then).
    static QString Anwenden(CBuchungsplan& plan, const CBuchungsplan& original,
                            const Eingabe& eingabe);

    // "Kursdifferenz Amazon-Abrechnung <id>"
    static QString Kursdifferenztext(const QString& abrechnungsId);
};
