#include "settlement/abrechnungs_uebersicht.h"

#include "posting/buchungsplan.h"
#include "posting/plan_bauer.h"
#include "sales/ust_art.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

using Art = CUebersichtsPosten::Art;

QString BehandlungsText(const CVerkaufData& v) {
    switch (static_cast<CUStArt>(v.m_nUStArt)) {
    case CUStArt::Inland19:
        return QStringLiteral("Inland 19 %");
    case CUStArt::Inland7:
        return QStringLiteral("Inland 7 %");
    case CUStArt::OSS:
        return QStringLiteral("OSS %1 %2 %").arg(v.m_strUStLand, UStSatzText(v.m_nUStSatz));
    case CUStArt::IGLieferung:
        return QStringLiteral("Innergemeinschaftliche Lieferung (steuerfrei)");
    case CUStArt::Ausfuhr:
        return QStringLiteral("Ausfuhr (steuerfrei)");
    case CUStArt::DurchAmazon:
        return QStringLiteral("USt schuldet Amazon (netto)");
    case CUStArt::AuslandLokal:
        return QStringLiteral("Lokal im Ausland %1 %2 % (dort steuerbar)")
            .arg(v.m_strUStLand, UStSatzText(v.m_nUStSatz));
    case CUStArt::Unklar:
        return QStringLiteral("Unklar (wie Inland 19 % gebucht)");
    case CUStArt::Keine:
        break;
    }
    return QString();
}

// What a sale's own fee row is called: its text without the order id and
// the count that keeps equal texts apart.
QString GebuehrText(const CVerkaufData& v) {
    QString text = v.m_strBuchungstext;
    static const QRegularExpression zaehler(QStringLiteral(" \\(\\d+\\)$"));
    text.remove(zaehler);
    return text.trimmed();
}

// The row of its own a sale without a treatment makes, by its account.
std::pair<Art, QString> EigeneZeile(const CVerkaufData& v, const CImportKonten& k) {
    const QString konto = v.m_strKonto.trimmed();
    if (konto == k.m_strReservekonto)
        return {Art::Reserve, QStringLiteral("Einbehalt (Reserve)")};
    if (konto == k.m_strWerbekostenkonto)
        return {Art::Sonstiges, QStringLiteral("Werbekosten")};
    if (konto == k.m_strErstattungenAmazonKonto)
        return {Art::Sonstiges, QStringLiteral("Erstattungen Amazon")};
    if (konto == k.m_strKlaerungskonto)
        return {Art::Sonstiges, QStringLiteral("Klärungskonto")};
    return {Art::Sonstiges, QStringLiteral("Verkäufe ohne USt-Behandlung")};
}

class Sammler {
public:
    explicit Sammler(CUebersichtsTeil& teil) : m_teil(teil) {}

    // zeile: the planned line the amounts come from, for its original; none
    // for a figure of the sales (a fee category).
    void Hinzu(Art art, const QString& bezeichnung, const QString& konto, qint64 brutto, qint64 ust,
               const CPlanZeile* zeile = nullptr) {
        CUebersichtsPosten& p = Posten(art, bezeichnung, konto);
        p.m_nBruttoCent += brutto;
        p.m_nUStCent += ust;
        p.m_nNettoCent += brutto - ust;
        if (!zeile)
            return;
        if (!zeile->IstUmgerechnet()) {
            p.m_bAuchOhneOriginal = true;
            return;
        }
        CUebersichtsPosten original;
        original.m_nOriginalCent = zeile->m_originalBetrag.Cent();
        original.m_strOriginalWaehrung = zeile->m_strOriginalWaehrung;
        original.m_arrKurse = {zeile->m_kurs};
        OriginalHinzu(p, original);
    }

    // A month's posten into the whole: amounts, originals and rates.
    void Hinzu(const CUebersichtsPosten& monat) {
        CUebersichtsPosten& p = Posten(monat.m_art, monat.m_strBezeichnung, monat.m_strKonto);
        p.m_nBruttoCent += monat.m_nBruttoCent;
        p.m_nUStCent += monat.m_nUStCent;
        p.m_nNettoCent += monat.m_nNettoCent;
        p.m_bAuchOhneOriginal |= monat.m_bAuchOhneOriginal;
        if (!monat.m_strOriginalWaehrung.isEmpty())
            OriginalHinzu(p, monat);
    }

private:
    CUebersichtsPosten& Posten(Art art, const QString& bezeichnung, const QString& konto) {
        const QString schluessel =
            QString::number(static_cast<int>(art)) + u'\x1f' + bezeichnung + u'\x1f' + konto;
        auto it = m_index.constFind(schluessel);
        if (it == m_index.constEnd()) {
            CUebersichtsPosten p;
            p.m_art = art;
            p.m_strBezeichnung = bezeichnung;
            p.m_strKonto = konto;
            m_teil.m_arrPosten.append(p);
            it = m_index.insert(schluessel, static_cast<int>(m_teil.m_arrPosten.size() - 1));
        }
        return m_teil.m_arrPosten[*it];
    }

    static void OriginalHinzu(CUebersichtsPosten& p, const CUebersichtsPosten& original) {
        if (!p.m_strOriginalWaehrung.isEmpty() &&
            p.m_strOriginalWaehrung != original.m_strOriginalWaehrung)
            p.m_bAuchOhneOriginal = true;
        p.m_strOriginalWaehrung = original.m_strOriginalWaehrung;
        p.m_nOriginalCent += original.m_nOriginalCent;
        for (const CKurs& kurs : original.m_arrKurse)
            if (!p.m_arrKurse.contains(kurs))
                p.m_arrKurse.append(kurs);
    }

    CUebersichtsTeil& m_teil;
    QHash<QString, int> m_index;
};

// The posten a planned line adds: by its kind, its treatment, its account.
void ZeileSammeln(Sammler& sammler, const CPlanZeile& zeile, const CVerkaufData& letzter,
                  const CImportKonten& konten) {
    const qint64 brutto = zeile.m_betrag.Cent();
    const QString konto = letzter.m_strKonto.trimmed();
    if (zeile.m_art == CPlanZeile::Art::Uebertrag) {
        sammler.Hinzu(Art::Uebertrag, QStringLiteral("Übertrag aus den Vormonaten"), konto, brutto,
                      0, &zeile);
        return;
    }
    const qint64 ust =
        CAbrechnungsUebersicht::UStImBrutto(brutto, CAbrechnungsUebersicht::SatzDerZeile(letzter));
    if (letzter.m_nUStArt != 0) {
        sammler.Hinzu(Art::Behandlung, BehandlungsText(letzter), konto, brutto, ust, &zeile);
        return;
    }
    const auto [art, text] = EigeneZeile(letzter, konten);
    sammler.Hinzu(art, text, konto, brutto, ust, &zeile);
}

// The fee line books the fee field; what the sales' own figures leave of it
// (a typed sale's fixed fee) is a category of its own.
void GebuehrenSammeln(Sammler& sammler, const CPlanBuchung& buchung, qint64 verkaufsgebuehren,
                      const CUebersichtsTeil& ziel) {
    qint64 gebuehrenzeile = 0;
    for (const CPlanZeile& zeile : buchung.m_arrZeilen)
        if (zeile.m_art == CPlanZeile::Art::Gebuehren)
            gebuehrenzeile += zeile.m_betrag.Cent();
    qint64 eigene = 0;
    for (const CUebersichtsPosten& p : ziel.m_arrPosten)
        if (p.m_art == Art::Gebuehr)
            eigene += p.m_nBruttoCent;
    if (verkaufsgebuehren != 0)
        sammler.Hinzu(Art::Gebuehr, QStringLiteral("Gebühren zu Verkäufen"), QString(),
                      -verkaufsgebuehren, 0);
    if (const qint64 rest = gebuehrenzeile - eigene + verkaufsgebuehren; rest != 0)
        sammler.Hinzu(Art::Gebuehr, QStringLiteral("Übrige Gebühren"), QString(), rest, 0);
}

// The fee line by its account: with German input VAT the host splits 19 %
// off it; under reverse charge or without deductible VAT it books gross.
void GebuehrenkontenSammeln(Sammler& sammler, const CPlanBuchung& buchung,
                            const CImportKonten& konten) {
    constexpr int kVorsteuer19 = 1900;
    for (const CPlanZeile& zeile : buchung.m_arrZeilen) {
        if (zeile.m_art != CPlanZeile::Art::Gebuehren)
            continue;
        const QString konto = QString::number(zeile.m_nKonto);
        const qint64 brutto = zeile.m_betrag.Cent();
        const qint64 ust = konto == konten.m_strGebuehrenkontoVorsteuer.trimmed()
                               ? CAbrechnungsUebersicht::UStImBrutto(brutto, kVorsteuer19)
                               : 0;
        sammler.Hinzu(Art::GebuehrenKonto, zeile.m_strText, konto, brutto, ust, &zeile);
    }
}

// Lines no sale closes beside the fee line: the exchange difference of a
// settlement in another currency, a row of its own under its text.
void EigeneZeilenSammeln(Sammler& sammler, const CPlanBuchung& buchung) {
    for (const CPlanZeile& zeile : buchung.m_arrZeilen)
        if (zeile.m_art == CPlanZeile::Art::Kursdifferenz ||
            (zeile.m_art == CPlanZeile::Art::Verkauf && zeile.m_nLetzterVerkauf < 0))
            sammler.Hinzu(Art::Sonstiges, zeile.m_strText, QString::number(zeile.m_nKonto),
                          zeile.m_betrag.Cent(), 0, &zeile);
}

// The lines of one planned booking, with the sales it was built from for
// what only a sale knows: its own fees and whether its treatment is unclear.
void TeilAuswerten(const CBuchungsTeil& teil, const CPlanBuchung& buchung, double vat,
                   const CImportKonten& konten, CUebersichtsTeil& ziel) {
    const CVerkaufsZeilen& sales = teil.m_arrVerkaeufe;
    Sammler sammler(ziel);
    qint64 verkaufsgebuehren = 0;
    qsizetype naechsteZeile = 0;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const CVerkaufData& v = sales[i];
        const CPlanBauer::Betraege betraege = CPlanBauer::BetraegeDes(v, vat);
        if (v.m_nUStArt != 0 && static_cast<CUStArt>(v.m_nUStArt) == CUStArt::Unklar &&
            !betraege.brutto.IstNull())
            ++ziel.m_nUnklar;
        // A sale with a treatment brings its fees; a row of its own is one.
        if (const qint64 gebuehr = betraege.gebuehren.Cent(); gebuehr != 0) {
            if (v.m_nUStArt != 0 || !v.m_bGebuehrenAusAbrechnung)
                verkaufsgebuehren += gebuehr;
            else
                sammler.Hinzu(Art::Gebuehr, GebuehrText(v), QString(), -gebuehr, 0);
        }
        if (naechsteZeile < buchung.m_arrZeilen.size() &&
            buchung.m_arrZeilen[naechsteZeile].m_nLetzterVerkauf == i)
            ZeileSammeln(sammler, buchung.m_arrZeilen[naechsteZeile++], v, konten);
    }
    EigeneZeilenSammeln(sammler, buchung);
    GebuehrenSammeln(sammler, buchung, verkaufsgebuehren, ziel);
    GebuehrenkontenSammeln(sammler, buchung, konten);
    ziel.m_nAuszahlungCent = buchung.m_betrag.Cent();
}

// Each part from its booking of the plan, and the whole from the parts.
CAbrechnungsUebersicht AusDemPlan(const QList<CBuchungsTeil>& teile, const CBuchungsplan& plan,
                                  const CLDString& vatPercent, const CImportKonten& konten) {
    CAbrechnungsUebersicht u;
    Sammler gesamt(u.m_gesamt);
    const double vat = vatPercent.GetValue();
    const qsizetype teilzahl = std::min(teile.size(), plan.m_arrBuchungen.size());
    for (qsizetype t = 0; t < teilzahl; ++t) {
        const CBuchungsTeil& teil = teile[t];
        CUebersichtsTeil monat;
        monat.m_dateMonat = teil.m_nTeile > 1 ? teil.m_dateMonat : QDate();
        TeilAuswerten(teil, plan.m_arrBuchungen[t], vat, konten, monat);
        u.m_gesamt.m_nUnklar += monat.m_nUnklar;
        u.m_gesamt.m_nAuszahlungCent = monat.m_nAuszahlungCent; // the last part books the payout
        for (const CUebersichtsPosten& p : monat.m_arrPosten)
            if (p.m_art != Art::Uebertrag)
                gesamt.Hinzu(p);
        if (teilzahl > 1)
            u.m_arrMonate.append(std::move(monat));
    }
    return u;
}

} // namespace

qint64 CAbrechnungsUebersicht::UStImBrutto(qint64 bruttoCent, int satz) {
    if (satz <= 0)
        return 0;
    const __int128 zaehler = static_cast<__int128>(bruttoCent) * satz;
    const __int128 nenner = 10000 + static_cast<__int128>(satz);
    const bool negativ = zaehler < 0;
    const __int128 betrag = negativ ? -zaehler : zaehler;
    const __int128 quotient = (betrag * 2 + nenner) / (nenner * 2);
    return static_cast<qint64>(negativ ? -quotient : quotient);
}

int CAbrechnungsUebersicht::SatzDerZeile(const CVerkaufData& v) {
    switch (static_cast<CUStArt>(v.m_nUStArt)) {
    case CUStArt::Inland19:
    case CUStArt::Unklar:
        return 1900;
    case CUStArt::Inland7:
        return 700;
    case CUStArt::OSS:
        return v.m_nUStSatz;
    default:
        return 0;
    }
}

CAbrechnungsUebersicht CAbrechnungsUebersicht::Aus(const QList<CBuchungsTeil>& teile,
                                                   const CLDString& vatPercent,
                                                   const CImportKonten& konten) {
    // The same plan the posting books: every figure is the sum of its lines.
    return AusDemPlan(teile, CMonatsteilung::Plan(teile, QString(), vatPercent), vatPercent,
                      konten);
}

CAbrechnungsUebersicht CAbrechnungsUebersicht::Aus(const QList<CBuchungsTeil>& teile,
                                                   const CBuchungsplan& plan,
                                                   const CLDString& vatPercent,
                                                   const CImportKonten& konten) {
    if (plan.m_arrBuchungen.size() != teile.size())
        return Aus(teile, vatPercent, konten);
    return AusDemPlan(teile, plan, vatPercent, konten);
}
