#pragma once

#include "jahreslauf/stapel_vorgaben.h"
#include "posting/buchungsplan.h"
#include "posting/split_booking_checks.h"
#include "settlement/abrechnungs_uebernahme.h"
#include "settlement/monatsteilung.h"

#include <QList>
#include <QString>

#include <optional>

// One settlement of a run as the main dialog would post it right after its
// import, untouched: its sales, the fields the posting's checks read, the
// bookings per month part and the plan the poster books. Built the way the
// dialog builds them from its fields, so that a settlement posted in a run
// books exactly what it would book alone.
struct CAbrechnungsPlan {
    CAbrechnungsUebernahme m_uebernahme;
    SplitBookingInput m_eingabe;
    QList<CBuchungsTeil> m_arrTeile;
    CBuchungsplan m_plan;

    static CAbrechnungsPlan Aus(CAbrechnungsUebernahme uebernahme, const CStapelVorgaben& vorgaben);

    // A settlement in another currency turned into euros at the monthly
    // rates, as the main dialog takes it into the list, so that the year
    // overview adds euros; left as it is when a month lacks its rate.
    static void InEuroUmrechnen(CAbrechnung& abrechnung, const CStapelVorgaben& vorgaben);

    // Reads the settlement report at pfad (with the VAT report at
    // ustBericht, when not empty), converts it as above and plans it. On a
    // file that cannot be read: nothing, and fehler holds the reader's
    // message.
    static std::optional<CAbrechnungsPlan> Lesen(const QString& pfad, const QString& ustBericht,
                                                 const CStapelVorgaben& vorgaben, QString& fehler);
};
