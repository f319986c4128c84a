#pragma once

#include "money/kurs.h"
#include "money/ldstring.h"
#include "posting/buchungsplan.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/monatsteilung.h"

#include <QDate>
#include <QList>
#include <QString>

// One figure of the overview: the lines of one kind that the posting books.
struct CUebersichtsPosten {
    enum class Art {
        Behandlung,     // sales and refunds of one VAT treatment (OSS: per country and rate)
        Gebuehr,        // Amazon's fees of one category
        GebuehrenKonto, // the fee line per account, with the input VAT the host splits off
        Reserve,        // the reserve Amazon holds back or releases
        Sonstiges,      // advertising, Amazon's reimbursements, the clearing account, typed sales
        Uebertrag,      // the amounts carried between the months of a settlement
        Auszahlung,     // what the booking puts on the money (or transit) account
    };
    Art m_art = Art::Sonstiges;
    QString m_strBezeichnung; // "Inland 19 %", "OSS FR 20 %", "Subscription Fee", ...
    QString m_strKonto;       // the account its lines book on; empty for fee categories
    qint64 m_nNettoCent = 0;
    qint64 m_nUStCent = 0;    // the VAT the host splits off its lines (0 where it splits none)
    qint64 m_nBruttoCent = 0; // the lines' amounts as posted

    // Lines converted from another currency: the sum of their originals, the
    // currency and the rates they were converted at, in the order met (one
    // per month). A posten with a line in euros beside them (or in another
    // currency) shows no original: no sum of its own would be true.
    qint64 m_nOriginalCent = 0;
    QString m_strOriginalWaehrung = {}; // empty: no converted line
    QList<CKurs> m_arrKurse = {};
    bool m_bAuchOhneOriginal = false;
    bool ZeigtOriginal() const { return !m_strOriginalWaehrung.isEmpty() && !m_bAuchOhneOriginal; }
};

// The figures of one booking (the whole settlement, or one month's part).
struct CUebersichtsTeil {
    QDate m_dateMonat; // the part's month; invalid for the whole
    QList<CUebersichtsPosten> m_arrPosten;
    qint64 m_nAuszahlungCent = 0; // the header line's amount
    int m_nUnklar = 0;            // sales whose VAT treatment is unclear (and book something)
};

// The settlement at a glance, from the bookings the posting makes of the
// list (CMonatsteilung::TeileDerBuchung), so that every figure is the sum of
// lines that will be posted: each treatment's gross is its split lines'
// amounts, its VAT what the host splits off each line at the line's rate
// (rounded per line, half away from zero, as the host does), its net the
// rest; the fee categories add up to the fee line; the payout is the header
// line. The accounts name the rows of their own (reserve, advertising, ...).
class CAbrechnungsUebersicht {
public:
    CUebersichtsTeil m_gesamt;           // all parts; the carried amounts cancel and are left out
    QList<CUebersichtsTeil> m_arrMonate; // one per part when the settlement crosses a month end

    static CAbrechnungsUebersicht Aus(const QList<CBuchungsTeil>& teile,
                                      const CLDString& vatPercent, const CImportKonten& konten);
    // The same from the plan the posting books, one booking per part: for a
    // settlement in another currency the plan CFremdwaehrungsPlan converted,
    // whose lines carry their originals and the line of the exchange
    // difference. A plan that does not fit the parts is not the posting's:
    // the parts' own plan is shown then.
    static CAbrechnungsUebersicht Aus(const QList<CBuchungsTeil>& teile, const CBuchungsplan& plan,
                                      const CLDString& vatPercent, const CImportKonten& konten);

    // The VAT in a gross amount at a rate in hundredths of a percent.
    static qint64 UStImBrutto(qint64 bruttoCent, int satzHundertstel);
    // The rate the host books a line of this sale at: 0 where it splits none.
    static int SatzDerZeile(const CVerkaufData& verkauf);
};
