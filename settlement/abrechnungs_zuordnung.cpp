#include "settlement/abrechnungs_zuordnung.h"

#include "money/ldstring.h"
#include "sales/sale_numbering.h"
#include "settings/amazon_einstellungen.h"

#include <QHash>

#include <vector>

namespace {

// A row's kinds as the rules say, kept per name triple: a report of 100,000
// rows uses a few dozen triples, so the rules are asked once for each. The
// keys are views into the report's text, which outlives the mapping.
struct Namen {
    QStringView transaktionsart;
    QStringView betragsart;
    QStringView beschreibung;
    bool operator==(const Namen&) const = default;
};
size_t qHash(const Namen& namen, size_t seed = 0) {
    return qHashMulti(seed, namen.transaktionsart, namen.betragsart, namen.beschreibung);
}

struct Einordnung {
    CZeilenart art = CZeilenart::Klaerung;
    CArtikelteil teil = CArtikelteil::Gebuehr;
    CSteueranteil steuer = CSteueranteil::Keiner;
};

// Amazon writes the rows of every item in the same order (price, tax,
// shipping, …, fees), so the triple that followed the last row's triple
// before is compared first; only a row out of that order costs a hash of
// its three names, which is most of what mapping a row costs.
class EinordnungsCache {
public:
    explicit EinordnungsCache(const CZeilenRegeln& regeln) : m_regeln(regeln) {}

    const Einordnung& Von(const CAbrechnungsZeile& zeile) {
        const Namen namen{zeile.m_strTransaktionsart, zeile.m_strBetragsart,
                          zeile.m_strBeschreibung};
        if (m_nLetzter >= 0) {
            const int erwartet = m_arrBekannte[static_cast<std::size_t>(m_nLetzter)].naechster;
            if (erwartet >= 0 && m_arrBekannte[static_cast<std::size_t>(erwartet)].namen == namen)
                return Nehmen(erwartet);
        }
        const int index = Finden(namen, zeile);
        if (m_nLetzter >= 0)
            m_arrBekannte[static_cast<std::size_t>(m_nLetzter)].naechster = index;
        return Nehmen(index);
    }

private:
    struct Bekannt {
        Namen namen;
        Einordnung einordnung;
        int naechster = -1; // the triple that followed this one last time
    };

    const Einordnung& Nehmen(int index) {
        m_nLetzter = index;
        return m_arrBekannte[static_cast<std::size_t>(index)].einordnung;
    }

    // The table holds index + 1, so that a new triple (0) is found and made with one hash.
    int Finden(const Namen& namen, const CAbrechnungsZeile& zeile) {
        int& eintrag = m_index[namen];
        if (eintrag == 0) {
            m_arrBekannte.push_back({namen, Einordnen(zeile)});
            eintrag = static_cast<int>(m_arrBekannte.size());
        }
        return eintrag - 1;
    }

    Einordnung Einordnen(const CAbrechnungsZeile& z) const {
        Einordnung e;
        e.art = m_regeln.Zeilenart(z.m_strTransaktionsart, z.m_strBetragsart, z.m_strBeschreibung);
        if (IstArtikelZeile(e.art)) {
            e.teil = m_regeln.Artikelteil(e.art, z.m_strTransaktionsart, z.m_strBetragsart,
                                          z.m_strBeschreibung);
            e.steuer = m_regeln.Steueranteil(z.m_strTransaktionsart, z.m_strBetragsart,
                                             z.m_strBeschreibung);
        }
        return e;
    }

    const CZeilenRegeln& m_regeln;
    std::vector<Bekannt> m_arrBekannte;
    QHash<Namen, int> m_index;
    int m_nLetzter = -1;
};

// One sale in the making: an item of an order or refund, or a row of its own.
struct Posten {
    int m_nBestellung = 0; // which order, counted in the order of their first rows
    CZeilenart m_art = CZeilenart::Klaerung;
    QStringView m_strBestellNr; // for an order or refund
    QString m_strBuchungstext;  // for a row of its own
    const QString* m_pKonto = nullptr;
    qint64 m_nPreis = 0;
    qint64 m_nVersand = 0;
    qint64 m_nGebuehren = 0; // positive when charged
    int m_nMonat = 0;        // of its rows' posted-date, yyyy * 100 + month; 0 when none
    // An item's price-like rows for its VAT treatment, and where it was sold.
    CUStPosten m_ust;
    QStringView m_strMarktplatz;
    QStringView m_strSku;
    CUStAngabe m_ustAngabe;    // set once the item is complete; Keine for a row of its own
    QString m_strUrsprung;     // of an OSS item, when the VAT report names it
    QString m_strUStIdKaeufer; // of an intra-EU delivery, from the VAT report
};

struct BestellKey {
    CZeilenart art;
    QStringView bestellung;
    bool operator==(const BestellKey&) const = default;
};
size_t qHash(const BestellKey& key, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(key.art), key.bestellung);
}

// An item's rows of different months make a sale per month, so that a
// settlement across a month end can book each in its month.
struct ArtikelKey {
    int bestellung; // index of the order
    QStringView artikel;
    int monat;
    bool operator==(const ArtikelKey&) const = default;
};
size_t qHash(const ArtikelKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.bestellung, key.artikel, key.monat);
}

QString MitBestellNr(QStringView vorne, QStringView bestellNr) {
    QString text;
    text.reserve(vorne.size() + bestellNr.size());
    text.append(vorne).append(bestellNr);
    return text;
}

QString Buchungstext(const Posten& posten) {
    switch (posten.m_art) {
    case CZeilenart::Bestellung:
        return MitBestellNr(u"Bestellung ", posten.m_strBestellNr);
    case CZeilenart::Erstattung:
        return MitBestellNr(u"Erstattung ", posten.m_strBestellNr);
    case CZeilenart::Rueckbelastung:
        return MitBestellNr(u"Rückbelastung ", posten.m_strBestellNr);
    case CZeilenart::AzGarantie:
        return MitBestellNr(u"A-bis-z-Garantie ", posten.m_strBestellNr);
    case CZeilenart::Liquidation:
        return MitBestellNr(u"Liquidation ", posten.m_strBestellNr);
    default:
        break;
    }
    return posten.m_strBuchungstext;
}

const QString* KontoDerBestellung(CZeilenart art, const CImportKonten& konten) {
    switch (art) {
    case CZeilenart::Bestellung:
    case CZeilenart::Liquidation:
        return &konten.m_strErloeskonto;
    default:
        return &konten.m_strErstattungskonto;
    }
}

// Rows of their own that share a description get a count behind it, so that
// the list's numbering by booking text keeps them apart.
void TexteUnterscheiden(std::vector<Posten>& posten) {
    QHash<QString, int> anzahl;
    for (Posten& p : posten) {
        if (IstArtikelZeile(p.m_art))
            continue;
        const int n = ++anzahl[p.m_strBuchungstext.trimmed().toCaseFolded()];
        if (n > 1)
            p.m_strBuchungstext += QStringLiteral(" (%1)").arg(n);
    }
}

// "2026-04" of 202604, made by hand: one per sale of a large report.
QString MonatText(int monat) {
    QString text(7, u'-');
    int jahr = monat / 100;
    for (int i = 3; i >= 0; --i, jahr /= 10)
        text[i] = QChar(u'0' + jahr % 10);
    text[5] = QChar(u'0' + (monat % 100) / 10);
    text[6] = QChar(u'0' + monat % 10);
    return text;
}

CVerkaufData Verkauf(const Posten& posten) {
    CVerkaufData verkauf;
    verkauf.m_strVerkaufspreis = CLDString::FormatiereCent(posten.m_nPreis);
    verkauf.m_strVersandkosten = CLDString::FormatiereCent(posten.m_nVersand);
    verkauf.m_bGebuehrenAusAbrechnung = true;
    verkauf.m_strGebuehrenAbrechnung = CLDString::FormatiereCent(posten.m_nGebuehren);
    verkauf.m_strKonto = *posten.m_pKonto;
    verkauf.m_strBuchungstext = Buchungstext(posten);
    verkauf.SetzeUStAngabe(posten.m_ustAngabe);
    verkauf.m_strUStUrsprung = posten.m_strUrsprung;
    verkauf.m_strUStIdKaeufer = posten.m_strUStIdKaeufer;
    if (posten.m_nMonat > 0)
        verkauf.m_strMonat = MonatText(posten.m_nMonat);
    return verkauf;
}

// The sales grouped by order, orders in the order of their first rows and the
// items of one order in theirs: a counting sort, stable and linear.
std::vector<const Posten*> NachBestellungen(const std::vector<Posten>& posten, int bestellungen) {
    std::vector<std::size_t> anfang(static_cast<std::size_t>(bestellungen) + 1, 0);
    for (const Posten& p : posten)
        ++anfang[static_cast<std::size_t>(p.m_nBestellung) + 1];
    for (std::size_t i = 1; i < anfang.size(); ++i)
        anfang[i] += anfang[i - 1];
    std::vector<const Posten*> sortiert(posten.size());
    for (const Posten& p : posten)
        sortiert[anfang[static_cast<std::size_t>(p.m_nBestellung)]++] = &p;
    return sortiert;
}

QString TextOhneBestellung(const CAbrechnungsZeile& zeile) {
    QString text;
    if (!zeile.m_strBeschreibung.isEmpty())
        text = zeile.m_strBeschreibung.toString();
    else if (!zeile.m_strTransaktionsart.isEmpty())
        text = zeile.m_strTransaktionsart.toString();
    else
        text = QStringLiteral("Amazon-Abrechnung");
    if (!zeile.m_strBestellNr.isEmpty())
        text.append(u' ').append(zeile.m_strBestellNr);
    return text;
}

bool IstErstattung(CZeilenart art) {
    return art == CZeilenart::Erstattung || art == CZeilenart::Rueckbelastung ||
           art == CZeilenart::AzGarantie;
}

// Every item, complete now, gets its treatment and the account of it.
void BehandlungenEntscheiden(std::vector<Posten>& posten, const CUStKonten& konten,
                             const CUStBericht* ustBericht, CUStZaehler& zaehler) {
    for (Posten& p : posten) {
        if (!IstArtikelZeile(p.m_art))
            continue;
        const bool erstattung = IstErstattung(p.m_art);
        CUStErgebnis e =
            CUStBehandlung::Entscheiden(p.m_ust, p.m_strMarktplatz, ustBericht, erstattung,
                                        p.m_strBestellNr, p.m_strSku, zaehler);
        // Liquidation proceeds come without price rows: the treatment sees
        // 0,00 and leaves them out of its count, yet their line books money.
        if (e.m_unklar != CUStUnklar::Nicht && e.m_nBruttoCent == 0 &&
            p.m_nPreis + p.m_nVersand != 0)
            ++zaehler.m_nUnklar;
        p.m_pKonto = &CUStBehandlung::Konto(e.m_angabe, erstattung, konten);
        p.m_ustAngabe = std::move(e.m_angabe);
        p.m_strUrsprung = std::move(e.m_strUrsprung);
        p.m_strUStIdKaeufer = std::move(e.m_strUStIdKaeufer);
    }
}

// The rows of a report gathered into sales, one row after the other. The
// rows of one item mostly follow each other, so the last item is tried
// before the tables. The tables hold index + 1, so that a new entry (0) is
// found and made with one hash.
class Sammlung {
public:
    Sammlung(const CAbrechnung& abrechnung, const CImportKonten& konten)
        : m_konten(konten), m_einordnung(konten.m_zeilenRegeln) {
        // An item brings at least one row, usually eight or more.
        const auto geschaetzt = static_cast<qsizetype>(abrechnung.m_arrZeilen.size() / 8);
        m_bestellIndex.reserve(geschaetzt);
        m_artikelIndex.reserve(geschaetzt);
    }

    void Zeile(const CAbrechnungsZeile& zeile) {
        const Einordnung& e = m_einordnung.Von(zeile);
        if (IstArtikelZeile(e.art))
            ArtikelZeile(zeile, e);
        else
            EigeneZeile(zeile, e.art);
    }

    QList<CVerkaufData> Verkaeufe(const CUStBericht* ustBericht, CZuordnungsBericht* bericht);

private:
    // Advertising and reimbursements each gather in one sale per month, so
    // each month's part carries its own; nullptr for the kinds of their own.
    int* Sammelposten(CZeilenart art, int monat) {
        if (art == CZeilenart::Werbekosten)
            return &m_werbung[monat];
        if (art == CZeilenart::ErstattungAmazon)
            return &m_erstattungen[monat];
        return nullptr;
    }

    void EigeneZeile(const CAbrechnungsZeile& zeile, CZeilenart art);
    void ArtikelZeile(const CAbrechnungsZeile& zeile, const Einordnung& e);
    void BestellungFinden(const CAbrechnungsZeile& zeile, CZeilenart art);
    void ArtikelFinden(const CAbrechnungsZeile& zeile, CZeilenart art);

    const CImportKonten& m_konten;
    EinordnungsCache m_einordnung;
    std::vector<Posten> m_posten;
    int m_nBestellungen = 0;
    QHash<BestellKey, int> m_bestellIndex;
    QHash<ArtikelKey, int> m_artikelIndex;
    int m_nLetzteBestellung = -1;
    int m_nLetzterArtikel = -1;
    BestellKey m_letzterBestellKey{CZeilenart::Klaerung, {}};
    QStringView m_strLetzterArtikel;
    int m_nLetzterMonat = 0;
    QHash<int, int> m_werbung;      // month -> index + 1
    QHash<int, int> m_erstattungen; // month -> index + 1
    int m_nKlaerungsZeilen = 0;
};

void Sammlung::EigeneZeile(const CAbrechnungsZeile& zeile, CZeilenart art) {
    m_nLetzteBestellung = -1;
    int* sammel = Sammelposten(art, zeile.m_nMonat);
    if (sammel && *sammel > 0) {
        m_posten[static_cast<std::size_t>(*sammel - 1)].m_nPreis += zeile.m_nBetragCent;
        return;
    }
    Posten& p = m_posten.emplace_back();
    p.m_nBestellung = m_nBestellungen++;
    p.m_nMonat = zeile.m_nMonat;
    p.m_art = art;
    p.m_nPreis = zeile.m_nBetragCent;
    switch (art) {
    case CZeilenart::Einbehalt:
        p.m_strBuchungstext = TextOhneBestellung(zeile);
        p.m_pKonto = &m_konten.m_strReservekonto;
        break;
    case CZeilenart::Gebuehr:
        p.m_strBuchungstext = TextOhneBestellung(zeile);
        p.m_pKonto = &m_konten.m_strErloeskonto;
        p.m_nPreis = 0;
        p.m_nGebuehren = -zeile.m_nBetragCent;
        break;
    case CZeilenart::Werbekosten:
        p.m_strBuchungstext = QStringLiteral("Werbekosten Amazon");
        p.m_pKonto = &m_konten.m_strWerbekostenkonto;
        break;
    case CZeilenart::ErstattungAmazon:
        p.m_strBuchungstext = QStringLiteral("Erstattungen Amazon");
        p.m_pKonto = &m_konten.m_strErstattungenAmazonKonto;
        break;
    default:
        p.m_art = CZeilenart::Klaerung;
        p.m_strBuchungstext = TextOhneBestellung(zeile);
        p.m_pKonto = &m_konten.m_strKlaerungskonto;
        ++m_nKlaerungsZeilen;
        break;
    }
    if (sammel)
        *sammel = static_cast<int>(m_posten.size());
}

void Sammlung::BestellungFinden(const CAbrechnungsZeile& zeile, CZeilenart art) {
    const BestellKey key{art, zeile.m_strBestellNr};
    if (m_nLetzteBestellung >= 0 && key == m_letzterBestellKey)
        return;
    int& eintrag = m_bestellIndex[key];
    if (eintrag == 0)
        eintrag = ++m_nBestellungen;
    m_nLetzteBestellung = eintrag - 1;
    m_letzterBestellKey = key;
    m_nLetzterArtikel = -1;
}

void Sammlung::ArtikelFinden(const CAbrechnungsZeile& zeile, CZeilenart art) {
    if (m_nLetzterArtikel >= 0 && zeile.m_strArtikel == m_strLetzterArtikel &&
        zeile.m_nMonat == m_nLetzterMonat)
        return;
    int& eintrag =
        m_artikelIndex[ArtikelKey{m_nLetzteBestellung, zeile.m_strArtikel, zeile.m_nMonat}];
    if (eintrag == 0) {
        Posten& p = m_posten.emplace_back();
        p.m_nBestellung = m_nLetzteBestellung;
        p.m_art = art;
        p.m_strBestellNr = zeile.m_strBestellNr;
        p.m_pKonto = KontoDerBestellung(art, m_konten);
        p.m_nMonat = zeile.m_nMonat;
        eintrag = static_cast<int>(m_posten.size());
    }
    m_nLetzterArtikel = eintrag - 1;
    m_strLetzterArtikel = zeile.m_strArtikel;
    m_nLetzterMonat = zeile.m_nMonat;
}

void Sammlung::ArtikelZeile(const CAbrechnungsZeile& zeile, const Einordnung& e) {
    BestellungFinden(zeile, e.art);
    ArtikelFinden(zeile, e.art);
    Posten& p = m_posten[static_cast<std::size_t>(m_nLetzterArtikel)];
    p.m_ust.Hinzufuegen(e.steuer, zeile.m_nBetragCent);
    if (p.m_strMarktplatz.isEmpty())
        p.m_strMarktplatz = zeile.m_strMarktplatz;
    if (p.m_strSku.isEmpty())
        p.m_strSku = zeile.m_strSku;
    switch (e.teil) {
    case CArtikelteil::Preis:
        p.m_nPreis += zeile.m_nBetragCent;
        break;
    case CArtikelteil::Versand:
        p.m_nVersand += zeile.m_nBetragCent;
        break;
    case CArtikelteil::Gebuehr:
        p.m_nGebuehren -= zeile.m_nBetragCent;
        break;
    }
}

QList<CVerkaufData> Sammlung::Verkaeufe(const CUStBericht* ustBericht,
                                        CZuordnungsBericht* bericht) {
    TexteUnterscheiden(m_posten);
    const CUStKonten ustKonten = m_konten.m_ustKonten
                                     ? *m_konten.m_ustKonten
                                     : CUStKonten::Aus(m_konten, CAmazonEinstellungen());
    CUStZaehler zaehler;
    BehandlungenEntscheiden(m_posten, ustKonten, ustBericht, zaehler);
    if (bericht) {
        bericht->m_nKlaerungsZeilen = m_nKlaerungsZeilen;
        bericht->m_ustZaehler = zaehler;
    }
    QList<CVerkaufData> verkaeufe;
    verkaeufe.reserve(static_cast<qsizetype>(m_posten.size()));
    for (const Posten* p : NachBestellungen(m_posten, m_nBestellungen))
        verkaeufe.append(Verkauf(*p));
    RenumberSales(verkaeufe);
    return verkaeufe;
}

} // namespace

QList<CVerkaufData> CAbrechnungsZuordnung::Verkaeufe(const CAbrechnung& abrechnung,
                                                     const CImportKonten& konten,
                                                     CZuordnungsBericht* bericht,
                                                     const CUStBericht* ustBericht) {
    Sammlung sammlung(abrechnung, konten);
    for (const CAbrechnungsZeile& zeile : abrechnung.m_arrZeilen)
        sammlung.Zeile(zeile);
    return sammlung.Verkaeufe(ustBericht, bericht);
}
