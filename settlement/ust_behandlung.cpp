#include "settlement/ust_behandlung.h"

#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/ust_saetze.h"

#include <algorithm>

namespace {

constexpr int kSatz19 = 1900;
constexpr int kSatz7 = 700;

const QString& Deutschland() {
    static const QString land = QStringLiteral("DE");
    return land;
}

// The report writes a country as a code or, in some years, as an English
// name ("GERMANY"); VAT numbers write Greece "EL".
QString Land(QStringView text) {
    return CUStSaetze::LandAusBericht(text);
}

bool IstSteuerpflichtig(CUStArt art) {
    return art == CUStArt::Inland19 || art == CUStArt::Inland7 || art == CUStArt::OSS ||
           art == CUStArt::AuslandLokal || art == CUStArt::Unklar;
}

// The amounts of a line of this treatment: the gross is the settlement's,
// the VAT in it is the seller's own only where the seller owes it.
void Betraege(CUStErgebnis& e, const CUStPosten& posten) {
    e.m_nBruttoCent = posten.BruttoCent();
    e.m_nUStCent =
        IstSteuerpflichtig(e.m_angabe.m_art) ? posten.m_nUStCent + posten.m_nEinbehaltCent : 0;
    e.m_nNettoCent = e.m_nBruttoCent - e.m_nUStCent;
}

CUStErgebnis Unklar(const CUStPosten& posten, CUStUnklar grund, QString land = QString()) {
    CUStErgebnis e;
    e.m_angabe = CUStAngabe{CUStArt::Unklar, std::move(land), 0};
    e.m_unklar = grund;
    Betraege(e, posten);
    return e;
}

// A taxable sale in a country at a rate: domestic or under the OSS.
CUStErgebnis Steuerpflichtig(const CUStPosten& posten, const QString& land, int satz) {
    CUStErgebnis e;
    if (land == Deutschland()) {
        if (satz == kSatz19)
            e.m_angabe = CUStAngabe{CUStArt::Inland19, land, satz};
        else if (satz == kSatz7)
            e.m_angabe = CUStAngabe{CUStArt::Inland7, land, satz};
        else
            return Unklar(posten, CUStUnklar::SatzPasstNicht, land);
    } else {
        e.m_angabe = CUStAngabe{CUStArt::OSS, land, satz};
    }
    Betraege(e, posten);
    return e;
}

int Zeilen(const CUStPosten& posten) {
    return std::max(posten.m_nNettoZeilen, posten.m_nUStZeilen);
}

// Whether two answers book the same: the same account, and for the taxable
// ones the same country and rate. What a settlement tells of Amazon's own VAT
// or of a tax-free sale's country does not enter.
bool GleichGebucht(const CUStAngabe& a, const CUStAngabe& b) {
    if (a.m_art != b.m_art)
        return false;
    if (a.m_art == CUStArt::Inland19 || a.m_art == CUStArt::Inland7 || a.m_art == CUStArt::OSS ||
        a.m_art == CUStArt::AuslandLokal)
        return a.m_strLand == b.m_strLand && a.m_nSatz == b.m_nSatz;
    return true;
}

} // namespace

void CUStPosten::Hinzufuegen(CSteueranteil anteil, qint64 cent) {
    switch (anteil) {
    case CSteueranteil::Einbehalten:
        m_nEinbehaltCent += cent;
        ++m_nEinbehaltZeilen;
        break;
    case CSteueranteil::Steuer:
        m_nUStCent += cent;
        ++m_nUStZeilen;
        break;
    case CSteueranteil::Netto:
        m_nNettoCent += cent;
        ++m_nNettoZeilen;
        break;
    case CSteueranteil::Keiner:
        break;
    }
}

CUStKonten CUStKonten::Aus(const CImportKonten& konten, const CAmazonEinstellungen& einstellungen) {
    CUStKonten k;
    k.m_strErloes19 = konten.m_strErloeskonto;
    k.m_strErstattung19 = konten.m_strErstattungskonto.isEmpty() ? konten.m_strErloeskonto
                                                                 : konten.m_strErstattungskonto;
    k.m_strErloes7 = einstellungen.m_strErloeskonto7;
    k.m_strOSS = einstellungen.m_strErloeskontoOSS;
    k.m_strIGLieferung = einstellungen.m_strErloeskontoIG;
    k.m_strAusfuhr = einstellungen.m_strErloeskontoAusfuhr;
    k.m_strDurchAmazon = einstellungen.m_strErloeskontoDurchAmazon;
    const QString lokal = einstellungen.m_strErloeskontoAuslandLokal.trimmed();
    k.m_strAuslandLokal =
        lokal.isEmpty() ? CAmazonEinstellungen().m_strErloeskontoAuslandLokal : lokal;
    return k;
}

CUStErgebnis CUStBehandlung::AusAbrechnung(const CUStPosten& posten, QStringView marktplatz) {
    const QString land = CUStSaetze::LandDesMarktplatzes(marktplatz);
    if (posten.m_nEinbehaltZeilen > 0) {
        // Amazon keeps the VAT: what the tax rows say of the rate is kept for
        // the list, when it is clear.
        CUStErgebnis e;
        e.m_angabe.m_art = CUStArt::DurchAmazon;
        if (!land.isEmpty()) {
            const CUStSaetze::Treffer t = CUStSaetze::PassenderSatz(
                land, posten.m_nNettoCent, posten.m_nUStCent, Zeilen(posten));
            if (t.m_passung == CUStSaetze::Passung::Einer) {
                e.m_angabe.m_strLand = land;
                e.m_angabe.m_nSatz = t.m_nSatz;
            }
        }
        Betraege(e, posten);
        return e;
    }
    if (posten.m_nUStZeilen == 0)
        return Unklar(posten, CUStUnklar::KeineSteuerzeilen);
    if (land.isEmpty())
        return Unklar(posten, CUStUnklar::MarktplatzUnbekannt);
    const CUStSaetze::Treffer t =
        CUStSaetze::PassenderSatz(land, posten.m_nNettoCent, posten.m_nUStCent, Zeilen(posten));
    switch (t.m_passung) {
    case CUStSaetze::Passung::Keiner:
        return Unklar(posten, CUStUnklar::SatzPasstNicht, land);
    case CUStSaetze::Passung::Mehrere:
        return Unklar(posten, CUStUnklar::SatzMehrdeutig, land);
    case CUStSaetze::Passung::Einer:
        break;
    }
    return Steuerpflichtig(posten, land, t.m_nSatz);
}

namespace {

// The countries of a report's entry as codes; a departure left empty is
// Germany, where a German seller's goods mostly leave from.
struct Laender {
    QString steuerland;
    QString ankunft;
    QString abgang;
    QString kaeuferland; // of the buyer's VAT id; empty without one

    explicit Laender(const CUStBerichtsEintrag& e)
        : steuerland(Land(e.m_strSteuerland.isEmpty() ? e.m_strAnkunftsland : e.m_strSteuerland)),
          ankunft(Land(e.m_strAnkunftsland)),
          abgang(e.m_strAbgangsland.isEmpty() ? Deutschland() : Land(e.m_strAbgangsland)) {
        if (!e.m_strUStIdKaeufer.isEmpty())
            kaeuferland = e.m_strUStIdLand.isEmpty()
                              ? Land(e.m_strUStIdKaeufer.first(
                                    std::min<qsizetype>(2, e.m_strUStIdKaeufer.size())))
                              : Land(e.m_strUStIdLand);
    }
};

// The scheme the report names; an empty cell (the layout of earlier years
// has no such column) follows from the countries: taxed in Germany is the
// regular scheme, taxed in the arrival country after leaving another is a
// distance sale to a consumer there.
CUStBerichtsEintrag::Verfahren VerfahrenDes(const CUStBerichtsEintrag& e, const Laender& l) {
    using V = CUStBerichtsEintrag::Verfahren;
    if (!e.m_strVerfahren.isEmpty())
        return e.m_verfahren;
    if (l.steuerland == Deutschland())
        return V::Regulaer;
    if (!l.ankunft.isEmpty() && l.steuerland == l.ankunft && l.abgang != l.ankunft)
        return V::UnionOSS;
    return V::Sonstiges;
}

// Sold from a warehouse in the buyer's own country, other than Germany, and
// taxed there.
bool IstLokalImAusland(const Laender& l) {
    return !l.ankunft.isEmpty() && l.ankunft == l.abgang && l.ankunft != Deutschland() &&
           l.steuerland == l.ankunft && CUStSaetze::IstEuLand(l.ankunft);
}

// A taxable sale the report decided; a rate that does not fit its country
// is the report's unclear entry.
CUStErgebnis SteuerpflichtigLautBericht(const CUStPosten& posten, const QString& land, int satz) {
    CUStErgebnis s = Steuerpflichtig(posten, land, satz);
    s.m_bAusBericht = true;
    if (s.m_unklar != CUStUnklar::Nicht)
        s.m_unklar = CUStUnklar::BerichtUnklar;
    return s;
}

} // namespace

CUStErgebnis CUStBehandlung::AusBericht(const CUStPosten& posten,
                                        const CUStBerichtsEintrag& eintrag) {
    using V = CUStBerichtsEintrag::Verfahren;
    CUStErgebnis e;
    e.m_bAusBericht = true;
    const Laender l(eintrag);
    auto fertig = [&](CUStArt art, QString land, int satz) {
        e.m_angabe = CUStAngabe{art, std::move(land), satz};
        Betraege(e, posten);
        return e;
    };
    auto unklar = [&](QString land) {
        CUStErgebnis u = Unklar(posten, CUStUnklar::BerichtUnklar, std::move(land));
        u.m_bAusBericht = true;
        return u;
    };

    if (eintrag.m_zustaendig == CUStBerichtsEintrag::Zustaendig::Marktplatz ||
        eintrag.m_verfahren == V::DeemedReseller)
        return fertig(CUStArt::DurchAmazon, l.steuerland, std::max(eintrag.m_nSatz, 0));
    if (eintrag.m_bAusfuhr || (!l.ankunft.isEmpty() && !CUStSaetze::IstEuLand(l.ankunft)))
        return fertig(CUStArt::Ausfuhr, l.ankunft, 0);
    const bool ohneSteuer = eintrag.m_nSatz <= 0 && eintrag.m_nUStCent == 0;
    if (!l.kaeuferland.isEmpty() && ohneSteuer && CUStSaetze::IstEuLand(l.kaeuferland) &&
        l.kaeuferland != l.abgang) {
        e.m_strUStIdKaeufer = eintrag.UStIdDesKaeufers();
        return fertig(CUStArt::IGLieferung, l.ankunft.isEmpty() ? l.kaeuferland : l.ankunft, 0);
    }
    if (eintrag.m_nSatz <= 0)
        return unklar(l.steuerland);
    // Never an OSS sale, whatever the scheme column says.
    if (IstLokalImAusland(l))
        return fertig(CUStArt::AuslandLokal, l.ankunft, eintrag.m_nSatz);
    const V verfahren = VerfahrenDes(eintrag, l);
    // The Union scheme covers goods leaving an EU country; a departure the
    // report names in a way Saldino does not know is not guessed.
    if (verfahren == V::UnionOSS && CUStSaetze::IstEuLand(l.steuerland) &&
        CUStSaetze::IstEuLand(l.abgang)) {
        CUStErgebnis s = SteuerpflichtigLautBericht(posten, l.steuerland, eintrag.m_nSatz);
        if (s.m_angabe.IstOSS())
            s.m_strUrsprung = l.abgang;
        return s;
    }
    // Taxed at home; a sale taxed abroad outside the OSS (the seller's own
    // registration there) has no account here.
    if (verfahren == V::Regulaer && l.steuerland == Deutschland())
        return SteuerpflichtigLautBericht(posten, l.steuerland, eintrag.m_nSatz);
    return unklar(l.steuerland);
}

CUStErgebnis CUStBehandlung::Entscheiden(const CUStPosten& posten, QStringView marktplatz,
                                         const CUStBericht* bericht, bool erstattung,
                                         QStringView bestellNr, QStringView sku,
                                         CUStZaehler& zaehler) {
    ++zaehler.m_nPosten;
    CUStErgebnis ergebnis = AusAbrechnung(posten, marktplatz);
    if (bericht) {
        const auto vorgang = erstattung ? CUStBerichtsEintrag::Vorgang::Erstattung
                                        : CUStBerichtsEintrag::Vorgang::Verkauf;
        const CUStBericht::Fund fund =
            bericht->Finden(vorgang, bestellNr, sku, posten.m_nNettoCent);
        switch (fund.m_suche) {
        case CUStBericht::Suche::Gefunden: {
            // A report of the layout without the responsibility column cannot
            // contradict the settlement's withheld-tax rows.
            if (ergebnis.m_angabe.m_art == CUStArt::DurchAmazon &&
                fund.m_pEintrag->m_zustaendig == CUStBerichtsEintrag::Zustaendig::Unbekannt &&
                fund.m_pEintrag->m_strVerfahren.isEmpty())
                break;
            CUStErgebnis ausBericht = AusBericht(posten, *fund.m_pEintrag);
            ++zaehler.m_nZugeordnet;
            if (ergebnis.m_unklar == CUStUnklar::Nicht) {
                if (!GleichGebucht(ergebnis.m_angabe, ausBericht.m_angabe))
                    ++zaehler.m_nAbweichend;
            } else if (ausBericht.m_unklar == CUStUnklar::Nicht) {
                ++zaehler.m_nGeklaert;
            }
            ergebnis = std::move(ausBericht);
            break;
        }
        case CUStBericht::Suche::Fehlt:
            ++zaehler.m_nOhneEintrag;
            break;
        case CUStBericht::Suche::Mehrdeutig:
            ++zaehler.m_nMehrdeutig;
            break;
        }
    }
    if (ergebnis.m_angabe.m_art == CUStArt::AuslandLokal)
        ++zaehler.m_nLokal;
    if (ergebnis.m_angabe.m_art == CUStArt::IGLieferung && ergebnis.m_strUStIdKaeufer.isEmpty())
        ++zaehler.m_nIGOhneUStId;
    if (ergebnis.m_angabe.m_art == CUStArt::DurchAmazon &&
        CUStSaetze::IstEuLand(CUStSaetze::LandDesMarktplatzes(marktplatz)))
        ++zaehler.m_nEinbehaltenEU;
    // An item that books nothing (its rows add up to 0,00) is left out of the
    // count: there is no line to mark.
    if (ergebnis.m_unklar != CUStUnklar::Nicht && ergebnis.m_nBruttoCent != 0)
        ++zaehler.m_nUnklar;
    return ergebnis;
}

const QString& CUStBehandlung::Konto(const CUStAngabe& angabe, bool erstattung,
                                     const CUStKonten& konten) {
    switch (angabe.m_art) {
    case CUStArt::Inland7:
        return konten.m_strErloes7;
    case CUStArt::OSS:
        return konten.m_strOSS;
    case CUStArt::IGLieferung:
        return konten.m_strIGLieferung;
    case CUStArt::Ausfuhr:
        return konten.m_strAusfuhr;
    case CUStArt::DurchAmazon:
        return konten.m_strDurchAmazon;
    case CUStArt::AuslandLokal:
        return konten.m_strAuslandLokal;
    case CUStArt::Keine:
    case CUStArt::Inland19:
    case CUStArt::Unklar:
        break;
    }
    return erstattung ? konten.m_strErstattung19 : konten.m_strErloes19;
}

QString CUStBehandlung::GebuehrenkontoImport(const CAmazonEinstellungen& einstellungen,
                                             QDate abrechnungsEnde, bool ustId) {
    const CAmazonEinstellungen standard;
    auto oderStandard = [](const QString& konto, const QString& vorgabe) {
        const QString k = konto.trimmed();
        return k.isEmpty() ? vorgabe : k;
    };
    const bool vorDerUmstellung =
        abrechnungsEnde.isValid() && abrechnungsEnde < einstellungen.m_dateGebuehrenDeUStAb;
    if (!vorDerUmstellung)
        return oderStandard(einstellungen.m_strGegenkontoDeUSt, standard.m_strGegenkontoDeUSt);
    if (ustId)
        return oderStandard(einstellungen.m_strGegenkonto13bEU, standard.m_strGegenkonto13bEU);
    return oderStandard(einstellungen.m_strGegenkonto, standard.m_strGegenkonto);
}

QString CUStBehandlung::GebuehrenkontoImport(const CAmazonEinstellungen& einstellungen,
                                             QDate abrechnungsEnde) {
    return GebuehrenkontoImport(einstellungen, abrechnungsEnde, einstellungen.m_nUStId != 0);
}
