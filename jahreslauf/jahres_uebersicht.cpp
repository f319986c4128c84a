/*
 * Turns the booking plans of settlements into monthly figures in cents, and those into a year
 * table that can be written as CSV. MonateDes walks one plan's bookings and lets ZeileBuchen put
 * every line except transfers into one kind of figure of its month; the results wait in the list's
 * entries until Aus merges them by calendar month. Spalten and Werte lay out the same columns in
 * the same order, which Csv relies on. Figures keep their signs, so a month's total is a plain
 * sum.
 */
#include "jahreslauf/jahres_uebersicht.h"

#include "jahreslauf/abrechnungs_plan.h"
#include "jahreslauf/stapel_eintrag.h"
#include "jahreslauf/stapel_vorgaben.h"
#include "settlement/abrechnungs_uebersicht.h"

#include <QHash>
#include <QSet>

namespace {

// The sign is written apart because integer division would lose it on small amounts: -5 cents
// gives 0 and 5, printed as "-0,05". The cents are padded to two digits.
QString CsvBetrag(qint64 cent) {
    const qint64 betrag = cent < 0 ? -cent : cent;
    return QStringLiteral("%1%2,%3")
        .arg(cent < 0 ? QStringLiteral("-") : QString())
        .arg(betrag / 100)
        .arg(betrag % 100, 2, 10, QLatin1Char('0'));
}

// A VAT treatment of one month with the month's two figures for it. A year
// has a handful of treatments but a settlement tens of thousands of lines:
// looking the few up by their fields spares each line a name and two map
// searches.
struct Behandlung {
    int m_nArt = 0;
    QString m_strLand;
    int m_nSatz = 0;
    qint64* m_pNetto = nullptr;
    qint64* m_pUSt = nullptr;
};

// The pointers of an entry lead straight into the month's two maps. Inserting other keys does not
// move a QMap's values, but m must not be copied until its last line is booked: the maps would
// then be shared, and a later insert could detach them from these pointers.
Behandlung& BehandlungDes(CJahresMonat& m, const CVerkaufData& verkauf,
                          QList<Behandlung>& behandlungen) {
    for (Behandlung& b : behandlungen)
        if (b.m_nArt == verkauf.m_nUStArt && b.m_nSatz == verkauf.m_nUStSatz &&
            b.m_strLand == verkauf.m_strUStLand)
            return b;
    // Different fields may still share a name; the month's maps go by name.
    const QString name = verkauf.UStAngabe().Kurztext();
    // operator[] creates both values, so a treatment has its key in the net map as well as in the
    // VAT map. Aus depends on that, since it collects the names from the net map alone.
    behandlungen.append(Behandlung{verkauf.m_nUStArt, verkauf.m_strUStLand, verkauf.m_nUStSatz,
                                   &m.m_umsatzNetto[name], &m.m_umsatzUSt[name]});
    // A later append may move the entries, so this reference must not be kept past the next call.
    return behandlungen.last();
}

void ZeileBuchen(CJahresMonat& m, const CPlanZeile& zeile, const CVerkaufData* verkauf,
                 const CStapelVorgaben& vorgaben, QList<Behandlung>& behandlungen) {
    const qint64 brutto = zeile.m_betrag.Cent();
    // A line without a sale behind it counts as a fee whatever its kind; below this point verkauf
    // is not null.
    if (zeile.m_art == CPlanZeile::Art::Gebuehren || !verkauf) {
        m.m_nGebuehrenCent += brutto;
        return;
    }
    if (verkauf->m_nUStArt != 0) {
        // Negative gross on a sale with a treatment is a refund, kept gross and not split by
        // treatment.
        if (brutto < 0) {
            m.m_nErstattungenCent += brutto;
            return;
        }
        const Behandlung& b = BehandlungDes(m, *verkauf, behandlungen);
        // Only the VAT is computed and the net is the remainder, so both add up to the gross to
        // the cent however the VAT was rounded.
        const qint64 ust = CAbrechnungsUebersicht::UStImBrutto(
            brutto, CAbrechnungsUebersicht::SatzDerZeile(*verkauf));
        *b.m_pNetto += brutto - ust;
        *b.m_pUSt += ust;
        return;
    }
    // Without a treatment the account decides. On the reserve account the sign separates the two
    // directions: -5000 goes to m_nEinbehaltCent, 5000 to m_nFreigabeCent.
    const QString konto = verkauf->m_strKonto.trimmed();
    const CImportKonten& k = vorgaben.m_konten;
    if (konto == k.m_strReservekonto)
        (brutto < 0 ? m.m_nEinbehaltCent : m.m_nFreigabeCent) += brutto;
    else if (konto == k.m_strWerbekostenkonto)
        m.m_nWerbungCent += brutto;
    else if (konto == k.m_strErstattungenAmazonKonto)
        m.m_nErstattungenAmazonCent += brutto;
    else
        m.m_nSonstigesCent += brutto;
}

} // namespace

qint64 CJahresMonat::UmsatzBruttoCent() const {
    qint64 summe = 0;
    for (qint64 c : m_umsatzNetto)
        summe += c;
    for (qint64 c : m_umsatzUSt)
        summe += c;
    return summe;
}

// m_nAuszahlungCent stays out: it is the amount MonateDes compares this sum with.
qint64 CJahresMonat::SummeCent() const {
    return UmsatzBruttoCent() + m_nErstattungenCent + m_nGebuehrenCent + m_nWerbungCent +
           m_nErstattungenAmazonCent + m_nEinbehaltCent + m_nFreigabeCent + m_nSonstigesCent;
}

// A treatment this month lacks starts at 0. The date is not touched, so the caller sets it where
// it matters.
void CJahresMonat::Addieren(const CJahresMonat& m) {
    for (auto it = m.m_umsatzNetto.cbegin(); it != m.m_umsatzNetto.cend(); ++it)
        m_umsatzNetto[it.key()] += it.value();
    for (auto it = m.m_umsatzUSt.cbegin(); it != m.m_umsatzUSt.cend(); ++it)
        m_umsatzUSt[it.key()] += it.value();
    m_nErstattungenCent += m.m_nErstattungenCent;
    m_nGebuehrenCent += m.m_nGebuehrenCent;
    m_nWerbungCent += m.m_nWerbungCent;
    m_nErstattungenAmazonCent += m.m_nErstattungenAmazonCent;
    m_nEinbehaltCent += m.m_nEinbehaltCent;
    m_nFreigabeCent += m.m_nFreigabeCent;
    m_nSonstigesCent += m.m_nSonstigesCent;
    m_nAuszahlungCent += m.m_nAuszahlungCent;
}

QList<CJahresMonat> CJahresUebersicht::MonateDes(const CAbrechnungsPlan& plan,
                                                 const CStapelVorgaben& vorgaben) {
    QList<CJahresMonat> monate;
    const QList<CPlanBuchung>& buchungen = plan.m_plan.m_arrBuchungen;
    for (qsizetype b = 0; b < buchungen.size(); ++b) {
        const CPlanBuchung& buchung = buchungen[b];
        CJahresMonat m;
        QList<Behandlung> behandlungen;
        const QDate datum =
            buchung.m_dateMonat.isValid() ? buchung.m_dateMonat : buchung.m_dateBuchungsdatum;
        // Any day becomes the first of its month, 17.03.2026 giving 01.03.2026, because Aus merges
        // settlements by this date.
        m.m_dateMonat = QDate(datum.year(), datum.month(), 1);
        // Parts and bookings run in parallel: index b must name the same part in both lists.
        const CVerkaufsZeilen& verkaeufe = plan.m_arrTeile[b].m_arrVerkaeufe;
        for (const CPlanZeile& zeile : buchung.m_arrZeilen) {
            if (zeile.m_art == CPlanZeile::Art::Uebertrag)
                continue;
            const bool hatVerkauf =
                zeile.m_nLetzterVerkauf >= 0 && zeile.m_nLetzterVerkauf < verkaeufe.size();
            ZeileBuchen(m, zeile, hatVerkauf ? &verkaeufe[zeile.m_nLetzterVerkauf] : nullptr,
                        vorgaben, behandlungen);
        }
        monate << m;
    }
    if (monate.isEmpty())
        return monate;
    // Amazon's payout, in the month of the part that books it; what the
    // rows leave of it (a missing reserve row) is booked nowhere yet.
    CJahresMonat& letzter = monate.last();
    letzter.m_nAuszahlungCent = plan.m_uebernahme.m_nGesamtbetragCent;
    qint64 gebucht = 0;
    for (const CJahresMonat& m : monate)
        gebucht += m.SummeCent();
    // With a payout of 100000 and 97000 booked, 3000 is added here, so the settlement's months sum
    // to exactly its payout. The loop above has to finish first, since this line changes one of
    // the sums it reads.
    letzter.m_nSonstigesCent += plan.m_uebernahme.m_nGesamtbetragCent - gebucht;
    return monate;
}

CJahresUebersicht CJahresUebersicht::Aus(const QList<CStapelEintrag>& eintraege) {
    CJahresUebersicht j;
    QMap<QDate, CJahresMonat> monate;
    QSet<QString> behandlungen;
    for (const CStapelEintrag& e : eintraege) {
        if (e.m_zustand == CStapelEintrag::Zustand::Doppelt)
            continue;
        for (const CJahresMonat& m : e.m_arrMonate) {
            CJahresMonat& ziel = monate[m.m_dateMonat];
            ziel.m_dateMonat = m.m_dateMonat;
            ziel.Addieren(m);
            for (auto it = m.m_umsatzNetto.cbegin(); it != m.m_umsatzNetto.cend(); ++it)
                behandlungen.insert(it.key());
        }
    }
    j.m_arrMonate = monate.values();
    j.m_arrBehandlungen = QStringList(behandlungen.begin(), behandlungen.end());
    // A QSet has no fixed order; sorting keeps the columns the same from one call to the next.
    j.m_arrBehandlungen.sort();
    return j;
}

CJahresMonat CJahresUebersicht::Summe() const {
    CJahresMonat summe;
    for (const CJahresMonat& m : m_arrMonate)
        summe.Addieren(m);
    return summe;
}

QStringList CJahresUebersicht::Spalten() const {
    QStringList spalten;
    for (const QString& b : m_arrBehandlungen)
        spalten << b + QStringLiteral(" netto") << b + QStringLiteral(" USt");
    spalten << QStringLiteral("Erstattungen") << QStringLiteral("Gebühren")
            << QStringLiteral("Werbekosten") << QStringLiteral("Erstattungen Amazon")
            << QStringLiteral("Einbehalt") << QStringLiteral("Einbehalt freigegeben")
            << QStringLiteral("Sonstiges") << QStringLiteral("Auszahlungen");
    return spalten;
}

QList<qint64> CJahresUebersicht::Werte(const CJahresMonat& m) const {
    QList<qint64> werte;
    // value() gives 0 for a treatment the month does not have, so each row has as many figures as
    // Spalten has names. The order here must follow Spalten.
    for (const QString& b : m_arrBehandlungen)
        werte << m.m_umsatzNetto.value(b) << m.m_umsatzUSt.value(b);
    werte << m.m_nErstattungenCent << m.m_nGebuehrenCent << m.m_nWerbungCent
          << m.m_nErstattungenAmazonCent << m.m_nEinbehaltCent << m.m_nFreigabeCent
          << m.m_nSonstigesCent << m.m_nAuszahlungCent;
    return werte;
}

QString CJahresUebersicht::Csv() const {
    auto zeile = [this](const QString& erste, const CJahresMonat& m) {
        QStringList felder{erste};
        for (qint64 wert : Werte(m))
            felder << CsvBetrag(wert);
        return felder.join(u';') + u'\n';
    };
    QString csv = (QStringList{QStringLiteral("Monat")} + Spalten()).join(u';') + u'\n';
    for (const CJahresMonat& m : m_arrMonate)
        csv += zeile(m.m_dateMonat.toString(QStringLiteral("MM.yyyy")), m);
    csv += zeile(QStringLiteral("Summe"), Summe());
    return csv;
}
