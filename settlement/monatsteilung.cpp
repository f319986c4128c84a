#include "settlement/monatsteilung.h"

#include <QMap>

#include <algorithm>

namespace {

QString Betrag(qint64 cents) {
    return CCentBetrag(cents).Text();
}

int Ziffer(QChar c) {
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

// "yyyy-MM" read by hand: a format parse per row cost more than the rest of
// splitting a large settlement. Anything else is no month.
QDate MonatAusText(const QString& text) {
    if (text.size() != 7 || text[4] != u'-')
        return {};
    int jahr = 0;
    for (int i = 0; i < 4; ++i) {
        const int z = Ziffer(text[i]);
        if (z < 0)
            return {};
        jahr = jahr * 10 + z;
    }
    const int zehner = Ziffer(text[5]);
    const int einer = Ziffer(text[6]);
    if (zehner < 0 || einer < 0)
        return {};
    return QDate(jahr, zehner * 10 + einer, 1); // invalid for month 0 or 13..99
}

QDate MonatDes(const CVerkaufData& verkauf, const QDate& buchungsdatum) {
    const QDate monat = MonatAusText(verkauf.m_strMonat);
    return monat.isValid() ? monat : QDate(buchungsdatum.year(), buchungsdatum.month(), 1);
}

// A line of the last part that carries an earlier part's amount from the
// transit account, as a sale whose fees are none.
CVerkaufData Uebertrag(const QString& abrechnungsId, const CBuchungsTeil& teil,
                       const QString& konto) {
    CVerkaufData verkauf;
    verkauf.m_strVerkaufspreis = Betrag(teil.m_nBetragCent);
    verkauf.m_strVersandkosten = QStringLiteral("0,00");
    verkauf.m_strProvision = QStringLiteral("0,00");
    verkauf.m_strAbschlussgebuehr = QStringLiteral("0,00");
    verkauf.m_bGebuehrenAusAbrechnung = true;
    verkauf.m_strGebuehrenAbrechnung = QStringLiteral("0,00");
    verkauf.m_strKonto = konto;
    verkauf.m_strBuchungstext =
        QStringLiteral("Übertrag Amazon-Abrechnung %1 aus %2")
            .arg(abrechnungsId, teil.m_dateMonat.toString(QStringLiteral("MM.yyyy")));
    return verkauf;
}

// The rows of each month (indices into the list, in list order), months in
// date order; no month for an empty list. Rows of one month are booked as
// one booking on the booking date, as without a split. Across a month end,
// the booking date's month closes the settlement even when none of its rows
// is dated in it: the payout arrives then, and the last month of rows keeps
// its own date.
QMap<QDate, QList<qsizetype>> ZeilenNachMonaten(const CMonatsteilungEingabe& e) {
    const QList<CVerkaufData>& verkaeufe = e.m_arrVerkaeufe;
    QMap<QDate, QList<qsizetype>> monate;
    for (qsizetype i = 0; i < verkaeufe.size(); ++i)
        monate[MonatDes(verkaeufe[i], e.m_dateBuchungsdatum)].append(i);
    const QDate letzterMonat(e.m_dateBuchungsdatum.year(), e.m_dateBuchungsdatum.month(), 1);
    if (monate.size() >= 2 && monate.lastKey() < letzterMonat)
        monate[letzterMonat];
    return monate;
}

// An earlier part books its amount on the transit account: header and fee
// line take the cents as they are.
void SetzeBetraege(BookingHeader& kopf, CCentBetrag betrag, CCentBetrag gebuehren) {
    kopf.ueberwiesen = betrag.Text();
    kopf.ueberwiesenCent = betrag;
    kopf.summeGebuehren = gebuehren.Text();
    kopf.summeGebuehrenCent = gebuehren;
}

// The lines of the last part that carry the earlier parts over: the lines
// of the transit rows, which close its list of sales and are never merged.
void UebertraegeKennzeichnen(CPlanBuchung& buchung, qsizetype uebertraege) {
    qsizetype ende = buchung.m_arrZeilen.size();
    if (ende > 0 && buchung.m_arrZeilen[ende - 1].m_art == CPlanZeile::Art::Gebuehren)
        --ende;
    for (qsizetype i = std::max<qsizetype>(0, ende - uebertraege); i < ende; ++i)
        buchung.m_arrZeilen[i].m_art = CPlanZeile::Art::Uebertrag;
}

} // namespace

CBuchungsplan CMonatsteilung::Plan(const QList<CBuchungsTeil>& teile, const QString& abrechnungsId,
                                   const CLDString& vatPercent) {
    CBuchungsplan plan;
    plan.m_arrBuchungen.reserve(teile.size());
    for (const CBuchungsTeil& teil : teile) {
        CPlanBuchung buchung = CPlanBauer::Buchung(teil.m_kopf, teil.m_arrVerkaeufe, vatPercent);
        buchung.m_strAbrechnungsId = abrechnungsId;
        buchung.m_nTeil = teil.m_nTeil;
        buchung.m_nTeile = teil.m_nTeile;
        if (teil.m_nTeile > 1) {
            buchung.m_dateMonat = teil.m_dateMonat;
            buchung.m_betrag = CCentBetrag(teil.m_nBetragCent);
        }
        if (teil.m_nTeil == teil.m_nTeile && teil.m_nTeile > 1) {
            qsizetype uebertraege = 0;
            for (qsizetype i = 0; i + 1 < teile.size(); ++i)
                uebertraege += teile[i].m_nBetragCent != 0 ? 1 : 0;
            UebertraegeKennzeichnen(buchung, uebertraege);
        }
        plan.m_arrBuchungen.append(std::move(buchung));
    }
    return plan;
}

QString CMonatsteilung::MonatVon(const QDate& datum) {
    return datum.isValid() ? datum.toString(QStringLiteral("yyyy-MM")) : QString();
}

QList<CBuchungsTeil> CMonatsteilung::TeileDerBuchung(const QList<CVerkaufData>& verkaeufe,
                                                     const QString& abrechnungsId,
                                                     const BookingHeader& kopf, bool nachMonaten,
                                                     qint32 uebertragskonto,
                                                     const CLDString& ustLuxemburg) {
    CBuchungsTeil ganz;
    ganz.m_kopf = kopf;
    ganz.m_arrVerkaeufe = verkaeufe;
    if (abrechnungsId.isEmpty() || !nachMonaten)
        return {ganz};
    CMonatsteilungEingabe e;
    e.m_arrVerkaeufe = verkaeufe;
    e.m_strAbrechnungsId = abrechnungsId;
    e.m_strHauptbuchungstext = kopf.hauptbuchungstext;
    e.m_dateBuchungsdatum = kopf.buchungsdatum;
    e.m_strUeberwiesen = kopf.ueberwiesen;
    e.m_ldSummeGebuehren = kopf.summeGebuehren;
    e.m_nGeldkonto = kopf.geldkonto;
    e.m_nGegenkonto = kopf.gegenkonto;
    e.m_nUebertragskonto = uebertragskonto;
    e.m_ldUStLuxemburg = ustLuxemburg;
    QList<CBuchungsTeil> teile = Teile(e);
    // An invalid booking date leaves the year check to refuse it as one booking.
    if (teile.size() > 1 && kopf.buchungsdatum.isValid()) {
        for (CBuchungsTeil& teil : teile) {
            teil.m_kopf.belegkreis = kopf.belegkreis;
            teil.m_kopf.heute = kopf.heute;
        }
        return teile;
    }
    return {ganz};
}

QList<CBuchungsTeil> CMonatsteilung::Teile(const CMonatsteilungEingabe& e) {
    const QMap<QDate, QList<qsizetype>> monate = ZeilenNachMonaten(e);

    QList<CBuchungsTeil> teile;
    const int anzahl = static_cast<int>(monate.size());
    const double ust = e.m_ldUStLuxemburg.GetValue();
    CCentBetrag fruehereGebuehren;
    int nummer = 0;
    for (auto it = monate.cbegin(); it != monate.cend(); ++it) {
        CBuchungsTeil teil;
        teil.m_nTeil = ++nummer;
        teil.m_nTeile = anzahl;
        teil.m_dateMonat = it.key();
        // The rows stay in the list; a part only names them.
        teil.m_arrVerkaeufe = anzahl == 1 ? CVerkaufsZeilen(e.m_arrVerkaeufe)
                                          : CVerkaufsZeilen(e.m_arrVerkaeufe, it.value(), {});
        BookingHeader& kopf = teil.m_kopf;
        kopf.gegenkonto = e.m_nGegenkonto;
        kopf.hauptbuchungstext =
            anzahl == 1 ? e.m_strHauptbuchungstext
                        : QStringLiteral("%1 (Teil %2 von %3, %4)")
                              .arg(e.m_strHauptbuchungstext)
                              .arg(teil.m_nTeil)
                              .arg(anzahl)
                              .arg(teil.m_dateMonat.toString(QStringLiteral("MM.yyyy")));
        if (teil.m_nTeil < anzahl) {
            // Only imported sales have a month, and their fees are Amazon's
            // figures: no fixed fee falls into an earlier month.
            CCentBetrag brutto;
            CCentBetrag gebuehren;
            for (const CVerkaufData& verkauf : teil.m_arrVerkaeufe) {
                const CPlanBauer::Betraege b = CPlanBauer::BetraegeDes(verkauf, ust);
                brutto += b.brutto;
                gebuehren += b.gebuehren;
            }
            fruehereGebuehren += gebuehren;
            teil.m_nBetragCent = (brutto - gebuehren).Cent();
            kopf.buchungsdatum = teil.m_dateMonat.addMonths(1).addDays(-1);
            kopf.geldkonto = e.m_nUebertragskonto;
            SetzeBetraege(kopf, CCentBetrag(teil.m_nBetragCent), gebuehren);
        } else {
            // A sale number of its own for each transit line: a line per
            // earlier part, never merged with a neighbour on the same account.
            int nummer = 0;
            for (const CVerkaufData& verkauf : e.m_arrVerkaeufe)
                nummer = std::max(nummer, verkauf.m_nVerkaufNr);
            QList<CVerkaufData> uebertraege;
            for (const CBuchungsTeil& frueher : teile) {
                CVerkaufData uebertrag =
                    Uebertrag(e.m_strAbrechnungsId, frueher, QString::number(e.m_nUebertragskonto));
                uebertrag.m_nVerkaufNr = ++nummer;
                uebertraege.append(uebertrag);
            }
            if (!uebertraege.isEmpty())
                teil.m_arrVerkaeufe = CVerkaufsZeilen(e.m_arrVerkaeufe, it.value(), uebertraege);
            kopf.buchungsdatum = e.m_dateBuchungsdatum;
            kopf.geldkonto = e.m_nGeldkonto;
            kopf.ueberwiesen = e.m_strUeberwiesen;
            teil.m_nBetragCent = CCentBetrag::AusEingabe(e.m_strUeberwiesen).betrag.Cent();
            // What is left of all fees, so that the parts' fees add up to
            // the total to the cent, whatever a typed sale's fixed fee adds.
            kopf.summeGebuehren = e.m_ldSummeGebuehren;
            if (anzahl > 1) {
                const CCentBetrag rest =
                    CCentBetrag::AusEingabe(e.m_ldSummeGebuehren).betrag - fruehereGebuehren;
                kopf.summeGebuehren = rest.Text();
                kopf.summeGebuehrenCent = rest;
            }
        }
        teile.append(teil);
    }
    return teile;
}
