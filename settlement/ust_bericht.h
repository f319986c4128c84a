#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// Amazon's VAT transactions report ("Umsatzsteuer-Transaktionsbericht",
// Seller Central: Berichte > Steuerdokumente), as far as the treatment of a
// sale needs it: one entry per row of a sale or refund. The texts are views
// into the report's decoded text (m_strText), as the settlement's rows are.
//
// How an entry is found for an item of the settlement (Finden):
//  - by the kind (sale or refund) and the order id: TRANSACTION_EVENT_ID holds
//    the order id for both (ACTIVITY_TRANSACTION_ID is the shipment or refund);
//  - then by the item: the settlement names an item by its order-item-code
//    or else its sku, the report by SELLER_SKU and ASIN; there is no common
//    item code, so the sku is compared when the caller knows it;
//  - of the entries left, those that agree on the treatment (art, country,
//    rate) are one answer, since a treatment is all the settlement needs;
//  - when they differ (an order with a 7 % book and a 19 % toy), the entry
//    whose net amount equals the item's is taken, if exactly one does;
//  - otherwise there is no answer, and the caller says so (mehrdeutig).
// Each step is answered by an index built once (Indizieren), so that an item
// is found in constant time however many items its order has: an order of
// 30,000 items is no reason for a walk over all of them per item.
struct CUStBerichtsEintrag {
    enum class Vorgang { Verkauf, Erstattung };
    enum class Verfahren { Regulaer, UnionOSS, DeemedReseller, Sonstiges };
    enum class Zustaendig { Verkaeufer, Marktplatz, Unbekannt };

    int m_nZeile = 0; // line in the file, the column names are line 1
    Vorgang m_vorgang = Vorgang::Verkauf;
    QStringView m_strBestellNr;    // TRANSACTION_EVENT_ID
    QStringView m_strSku;          // SELLER_SKU
    QStringView m_strAsin;         // ASIN
    QStringView m_strSteuerland;   // TAXABLE_JURISDICTION
    QStringView m_strAbgangsland;  // SALE_DEPART_COUNTRY
    QStringView m_strAnkunftsland; // SALE_ARRIVAL_COUNTRY
    QStringView m_strUStIdKaeufer; // BUYER_VAT_NUMBER
    QStringView m_strUStIdLand;    // BUYER_VAT_NUMBER_COUNTRY
    QStringView m_strVerfahren;    // TAX_REPORTING_SCHEME as written
    QStringView m_strWaehrung;     // TRANSACTION_CURRENCY_CODE
    Verfahren m_verfahren = Verfahren::Sonstiges;
    Zustaendig m_zustaendig = Zustaendig::Unbekannt; // TAX_COLLECTION_RESPONSIBILITY
    bool m_bAusfuhr = false;                         // EXPORT_OUTSIDE_EU = YES
    int m_nSatz = -1; // PRICE_OF_ITEMS_VAT_RATE_PERCENT in hundredths of a percent; -1 when empty
    qint64 m_nNettoCent = 0;  // TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL
    qint64 m_nUStCent = 0;    // TOTAL_ACTIVITY_VALUE_VAT_AMT
    qint64 m_nBruttoCent = 0; // TOTAL_ACTIVITY_VALUE_AMT_VAT_INCL

    // The buyer's VAT id as a booking line carries it: upper case, without
    // blanks, dots or dashes, with its country prefix (taken from
    // BUYER_VAT_NUMBER_COUNTRY when the number lacks one; Greece "EL").
    // Empty when the report names none, or one that is plainly no VAT id of
    // another member state (a German one, a foreign prefix, a wrong length):
    // the host refuses such a line, and the sale is then named as one
    // without a usable VAT id.
    QString UStIdDesKaeufers() const;
};

// Move-only for the same reason as CAbrechnung: the entries point into m_strText.
class CUStBericht {
public:
    CUStBericht() = default;
    CUStBericht(CUStBericht&&) noexcept = default;
    CUStBericht& operator=(CUStBericht&&) noexcept = default;
    CUStBericht(const CUStBericht&) = delete;
    CUStBericht& operator=(const CUStBericht&) = delete;

    QString m_strText; // the whole file as text, owner of the entries' views
    std::vector<CUStBerichtsEintrag> m_arrEintraege; // sales and refunds, in file order
    std::vector<QDate>
        m_arrMonate;           // the months of ACTIVITY_PERIOD ("2026-DEC"), first days, ascending
    int m_nUebergangen = 0;    // rows of other kinds (FC_TRANSFER, RETURN, INBOUND, ...)
    int m_nUmlagerungen = 0;   // of them FC_TRANSFER: stock moved between Amazon's warehouses
    int m_nRuecksendungen = 0; // of them RETURN: goods sent back, the money is in REFUND

    // Builds the index Finden uses; the reader calls it once.
    void Indizieren();

    enum class Suche { Gefunden, Fehlt, Mehrdeutig };
    struct Fund {
        Suche m_suche = Suche::Fehlt;
        const CUStBerichtsEintrag* m_pEintrag = nullptr; // only when Gefunden
    };
    // sku may be empty (not known); nettoCent is the item's net in EUR.
    Fund Finden(CUStBerichtsEintrag::Vorgang vorgang, QStringView bestellNr, QStringView sku,
                qint64 nettoCent) const;

    // Whether the report's months cover every day from von to bis.
    bool Umfasst(QDate von, QDate bis) const;

private:
    using Vorgang = CUStBerichtsEintrag::Vorgang;
    struct Schluessel {
        Vorgang vorgang;
        QStringView bestellNr;
        bool operator==(const Schluessel&) const = default;
    };
    friend size_t qHash(const Schluessel& key, size_t seed) {
        return qHashMulti(seed, static_cast<int>(key.vorgang), key.bestellNr);
    }
    struct SkuSchluessel {
        Vorgang vorgang;
        QStringView bestellNr;
        QStringView sku;
        bool operator==(const SkuSchluessel&) const = default;
    };
    friend size_t qHash(const SkuSchluessel& key, size_t seed) {
        return qHashMulti(seed, static_cast<int>(key.vorgang), key.bestellNr, key.sku);
    }
    struct BetragsSchluessel {
        int gruppe;
        qint64 nettoCent; // its magnitude: a refund may be written with either sign
        bool operator==(const BetragsSchluessel&) const = default;
    };
    friend size_t qHash(const BetragsSchluessel& key, size_t seed) {
        return qHashMulti(seed, key.gruppe, key.nettoCent);
    }
    // The entries Finden chooses among: those of an order, or of one of its skus.
    struct Gruppe {
        int m_nErster = 0;       // the first entry
        int m_nLetzter = 0;      // the last, while the index is built
        bool m_bMehrere = false; // more than one entry
        bool m_bGleich = true;   // all of one treatment
    };
    // The entries of a group with one net amount, in EUR.
    struct Treffer {
        int m_nEintrag = 0;       // the last of them
        bool m_bEindeutig = true; // all of one treatment
    };
    void NachSkuIndizieren(int gruppe, const std::vector<int>& naechster);
    void NachBetragIndizieren(int gruppe, const std::vector<int>& naechster);

    std::vector<Gruppe> m_arrGruppen;
    QHash<Schluessel, int> m_bestellung; // the group of an order
    QHash<SkuSchluessel, int> m_sku;     // of an order's entries of one sku (orders of several)
    QHash<BetragsSchluessel, Treffer> m_betrag; // groups of more than one treatment only
};
