#include "settlement/abrechnungs_zuordnung.h"

#include "money/ldstring.h"
#include "sales/sale_numbering.h"

#include <QHash>

#include <vector>

namespace {

enum class Art { Bestellung, Erstattung, Sonstiges };

Art ArtDerZeile(const CAbrechnungsZeile& zeile) {
    if (zeile.m_strTransaktionsart.compare(u"Order", Qt::CaseInsensitive) == 0)
        return Art::Bestellung;
    if (zeile.m_strTransaktionsart.compare(u"Refund", Qt::CaseInsensitive) == 0)
        return Art::Erstattung;
    return Art::Sonstiges;
}

// Where a row of an order item goes.
enum class Teil { Preis, Versand, Gebuehr };

Teil TeilDerZeile(const CAbrechnungsZeile& zeile) {
    const QStringView art = zeile.m_strBetragsart;
    const bool priceLike = art.compare(u"ItemPrice", Qt::CaseInsensitive) == 0 ||
                           art.compare(u"Promotion", Qt::CaseInsensitive) == 0 ||
                           art.compare(u"ItemWithheldTax", Qt::CaseInsensitive) == 0;
    if (!priceLike)
        return Teil::Gebuehr; // ItemFees, and whatever else Amazon charges on an item
    // Shipping, ShippingTax, MarketplaceFacilitatorVAT-Shipping, promotion "Shipping".
    return zeile.m_strBeschreibung.contains(u"Shipping", Qt::CaseInsensitive) ? Teil::Versand
                                                                                : Teil::Preis;
}

struct Posten {
    QString m_strBuchungstext;
    const QString* m_pKonto = nullptr;
    qint64 m_nPreis = 0;
    qint64 m_nVersand = 0;
    qint64 m_nGebuehren = 0; // positive when charged
};

struct BestellKey {
    Art art;
    QStringView bestellung;
    bool operator==(const BestellKey&) const = default;
};
size_t qHash(const BestellKey& key, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(key.art), key.bestellung);
}

struct ArtikelKey {
    int bestellung; // index of the order
    QStringView artikel;
    bool operator==(const ArtikelKey&) const = default;
};
size_t qHash(const ArtikelKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.bestellung, key.artikel);
}

QString Betrag(qint64 cents) {
    return CLDString::FormatAmount(static_cast<double>(cents) / 100.0);
}

CVerkaufData Verkauf(const Posten& posten) {
    CVerkaufData verkauf;
    verkauf.m_strVerkaufspreis = Betrag(posten.m_nPreis);
    verkauf.m_strVersandkosten = Betrag(posten.m_nVersand);
    verkauf.m_bGebuehrenAusAbrechnung = true;
    verkauf.m_strGebuehrenAbrechnung = Betrag(posten.m_nGebuehren);
    verkauf.m_strKonto = *posten.m_pKonto;
    verkauf.m_strBuchungstext = posten.m_strBuchungstext;
    return verkauf;
}

QString TextOhneBestellung(const CAbrechnungsZeile& zeile) {
    if (!zeile.m_strBeschreibung.isEmpty())
        return zeile.m_strBeschreibung.toString();
    if (!zeile.m_strTransaktionsart.isEmpty())
        return zeile.m_strTransaktionsart.toString();
    return QStringLiteral("Amazon-Abrechnung");
}

} // namespace

QList<CVerkaufData> CAbrechnungsZuordnung::Verkaeufe(const CAbrechnung& abrechnung,
                                                     const CImportKonten& konten) {
    // Orders in the order of their first row, and each order's items in the
    // order of theirs; the rows of one item mostly follow each other, so the
    // last item is tried before the tables.
    std::vector<std::vector<Posten>> bestellungen;
    QHash<BestellKey, int> bestellIndex;
    QHash<ArtikelKey, int> artikelIndex;
    int letzteBestellung = -1;
    int letzterArtikel = -1;
    BestellKey letzterBestellKey{Art::Sonstiges, {}};
    QStringView letzterArtikelCode;

    for (const CAbrechnungsZeile& zeile : abrechnung.m_arrZeilen) {
        const Art art = ArtDerZeile(zeile);
        if (art == Art::Sonstiges) {
            Posten posten;
            posten.m_strBuchungstext = TextOhneBestellung(zeile);
            if (zeile.m_strBeschreibung.contains(u"Reserve", Qt::CaseInsensitive)) {
                posten.m_pKonto = &konten.m_strReservekonto;
                posten.m_nPreis = zeile.m_nBetragCent;
            } else {
                posten.m_pKonto = &konten.m_strErloeskonto;
                posten.m_nGebuehren = -zeile.m_nBetragCent;
            }
            bestellungen.push_back({std::move(posten)});
            letzteBestellung = -1;
            continue;
        }

        const BestellKey bestellKey{art, zeile.m_strBestellNr};
        if (letzteBestellung < 0 || !(bestellKey == letzterBestellKey)) {
            auto found = bestellIndex.constFind(bestellKey);
            if (found == bestellIndex.constEnd()) {
                found = bestellIndex.insert(bestellKey, static_cast<int>(bestellungen.size()));
                bestellungen.emplace_back();
            }
            letzteBestellung = found.value();
            letzterBestellKey = bestellKey;
            letzterArtikel = -1;
        }
        std::vector<Posten>& artikel = bestellungen[static_cast<std::size_t>(letzteBestellung)];
        if (letzterArtikel < 0 || zeile.m_strArtikel != letzterArtikelCode) {
            const ArtikelKey artikelKey{letzteBestellung, zeile.m_strArtikel};
            auto found = artikelIndex.constFind(artikelKey);
            if (found == artikelIndex.constEnd()) {
                found = artikelIndex.insert(artikelKey, static_cast<int>(artikel.size()));
                Posten posten;
                const bool bestellung = art == Art::Bestellung;
                posten.m_strBuchungstext = (bestellung ? QStringLiteral("Bestellung ")
                                                       : QStringLiteral("Erstattung ")) +
                                           zeile.m_strBestellNr.toString();
                posten.m_pKonto = bestellung ? &konten.m_strErloeskonto : &konten.m_strErstattungskonto;
                artikel.push_back(std::move(posten));
            }
            letzterArtikel = found.value();
            letzterArtikelCode = zeile.m_strArtikel;
        }
        Posten& posten = artikel[static_cast<std::size_t>(letzterArtikel)];
        switch (TeilDerZeile(zeile)) {
        case Teil::Preis:
            posten.m_nPreis += zeile.m_nBetragCent;
            break;
        case Teil::Versand:
            posten.m_nVersand += zeile.m_nBetragCent;
            break;
        case Teil::Gebuehr:
            posten.m_nGebuehren -= zeile.m_nBetragCent;
            break;
        }
    }

    QList<CVerkaufData> verkaeufe;
    verkaeufe.reserve(static_cast<qsizetype>(artikelIndex.size() + bestellungen.size()));
    for (const std::vector<Posten>& bestellung : bestellungen)
        for (const Posten& posten : bestellung)
            verkaeufe.append(Verkauf(posten));
    RenumberSales(verkaeufe);
    return verkaeufe;
}
