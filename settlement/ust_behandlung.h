#pragma once

// The VAT treatment of each sold or refunded item of a settlement, from
// Amazon's own figures, and the account each treatment books on.
//
// How the settlement mapper uses it (one pass, O(1) per row and per item):
//   1. Beside each item it collects (a Posten of an order or refund), it keeps
//      a CUStPosten and hands it every row of the item with what the rules
//      say the row adds (CZeilenRegeln::Steueranteil); fee rows add nothing.
//   2. When the item is complete, it asks
//          CUStBehandlung::Entscheiden(posten, marketplace, bericht, zaehler)
//      with the item's marketplace-name (the settlement's "marketplace-name"
//      column, which the reader has to keep per row), the VAT report or
//      nullptr, its order id and sku, and one CUStZaehler for the whole
//      settlement. The answer holds the treatment (CUStAngabe) and the net,
//      VAT and gross the line carries.
//   3. The sale's account is CUStBehandlung::Konto(angabe, refund?, konten),
//      konten made once per import by CUStKonten::Aus(...).
//   4. The sale carries the treatment on to the list and the booking text
//      (CBookingText::Build with one COssAngaben per sale, filled from
//      CUStAngabe for OSS sales).
//   5. The import box reports zaehler: unclear items, items the VAT report
//      decided differently, items it lacks.
// Nothing here allocates per row; a treatment allocates its two-letter
// country once per item.

#include "sales/ust_art.h"
#include "settlement/abrechnung.h"
#include "settlement/ust_bericht.h"
#include "settlement/zeilen_regeln.h"

#include <QDate>
#include <QString>
#include <QStringView>

struct CAmazonEinstellungen;
struct CImportKonten;

// The price-like rows of one item of an order or refund, summed.
struct CUStPosten {
    qint64 m_nNettoCent = 0;     // Principal, Shipping, GiftWrap and their promotions
    qint64 m_nUStCent = 0;       // Tax, ShippingTax, GiftWrapTax (and a promotion's tax)
    qint64 m_nEinbehaltCent = 0; // ItemWithheldTax: VAT Amazon keeps and pays
    int m_nNettoZeilen = 0;
    int m_nUStZeilen = 0;
    int m_nEinbehaltZeilen = 0;

    // Adds a row of the item by what the rules say it adds; rows that are
    // neither price, promotion nor withheld tax (Amazon's fees) add nothing.
    void Hinzufuegen(CSteueranteil anteil, qint64 cent);
    // The same, asking the shipped rules what the row adds.
    void Zeile(const CAbrechnungsZeile& zeile) {
        Hinzufuegen(CZeilenRegeln::Standard().Steueranteil(
                        zeile.m_strTransaktionsart, zeile.m_strBetragsart, zeile.m_strBeschreibung),
                    zeile.m_nBetragCent);
    }
    void Hinzufuegen(QStringView betragsart, QStringView beschreibung, qint64 cent) {
        Hinzufuegen(CZeilenRegeln::Standard().Steueranteil({}, betragsart, beschreibung), cent);
    }

    // What the line books: every price-like row, so that Tax and withheld
    // tax cancel where Amazon owes the VAT.
    qint64 BruttoCent() const { return m_nNettoCent + m_nUStCent + m_nEinbehaltCent; }
};

// Why an item is unclear; shown per item, counted for the import box.
enum class CUStUnklar {
    Nicht,               // the item is clear
    KeineSteuerzeilen,   // no Tax rows and no VAT report entry
    MarktplatzUnbekannt, // a marketplace without an EU country ("Non-Amazon", empty)
    SatzPasstNicht,      // Tax / net fits no rate of the marketplace's country
    SatzMehrdeutig,      // it fits two rates (a small amount)
    BerichtUnklar,       // the VAT report's entry names no treatment Saldino books
};

struct CUStErgebnis {
    CUStAngabe m_angabe;
    CUStUnklar m_unklar = CUStUnklar::Nicht;
    bool m_bAusBericht = false; // decided by the VAT report
    // The line's amounts: gross = what is booked (the host splits off the VAT
    // of an automatic account), VAT = the seller's VAT in it (0 for the
    // tax-free ones and where Amazon owes it), net = gross - VAT.
    qint64 m_nBruttoCent = 0;
    qint64 m_nUStCent = 0;
    qint64 m_nNettoCent = 0;
    // Where the goods of an OSS sale left from, when the VAT report says;
    // empty: Germany.
    QString m_strUrsprung;
    // An intra-EU delivery's buyer VAT id as the booking line carries it;
    // empty when the report names none that can be booked.
    QString m_strUStIdKaeufer;
};

// Counted over one settlement, for the import box.
struct CUStZaehler {
    int m_nPosten = 0;
    int m_nUnklar = 0;      // booked as unclear
    int m_nAbweichend = 0;  // the VAT report decided otherwise than the settlement's figures
    int m_nGeklaert = 0;    // the settlement left it unclear, the VAT report told
    int m_nOhneEintrag = 0; // a VAT report was given but has no entry for the item
    int m_nMehrdeutig = 0;  // the VAT report has entries that do not single out the item
    int m_nZugeordnet = 0;  // the VAT report has the item and decided it
    int m_nLokal = 0;       // sold within another EU country from a warehouse there
    // Amazon withheld the VAT of a sale on an EU marketplace, which it owes
    // only for sellers established outside the EU.
    int m_nEinbehaltenEU = 0;
    int m_nIGOhneUStId = 0; // intra-EU deliveries without a usable buyer VAT id

    bool operator==(const CUStZaehler&) const = default;
};

// The revenue accounts by treatment.
struct CUStKonten {
    QString m_strErloes19;     // "Erlöskonto/Debitor": domestic 19 % and unclear orders
    QString m_strErstattung19; // "Erlöskonto_Erstattungen", else the above: their refunds
    QString m_strErloes7;      // "Erlöskonto_7_Prozent"
    QString m_strOSS;          // "Erlöskonto_OSS"
    QString m_strIGLieferung;  // "Erlöskonto_IG_Lieferung"
    QString m_strAusfuhr;      // "Erlöskonto_Ausfuhr"
    QString m_strDurchAmazon;  // "Erlöskonto_USt_durch_Amazon"
    QString m_strAuslandLokal; // "Erlöskonto_Ausland_lokal"

    // From the import's accounts (revenue and refund account as today) and
    // the section's new keys.
    static CUStKonten Aus(const CImportKonten& konten, const CAmazonEinstellungen& einstellungen);
};

class CUStBehandlung {
public:
    // From the settlement's figures alone.
    static CUStErgebnis AusAbrechnung(const CUStPosten& posten, QStringView marktplatz);
    // From an entry of the VAT report, the amounts from the settlement.
    static CUStErgebnis AusBericht(const CUStPosten& posten, const CUStBerichtsEintrag& eintrag);

    // The treatment of one item: the VAT report decides where it has the
    // item, else the settlement's figures do. bericht may be nullptr (none
    // given); sku may be empty. Counts into zaehler.
    static CUStErgebnis Entscheiden(const CUStPosten& posten, QStringView marktplatz,
                                    const CUStBericht* bericht, bool erstattung,
                                    QStringView bestellNr, QStringView sku, CUStZaehler& zaehler);

    // The account of a treatment. Refunds book on the account of their
    // treatment; only domestic 19 % and unclear ones keep the refund account.
    static const QString& Konto(const CUStAngabe& angabe, bool erstattung,
                                const CUStKonten& konten);

    // The account of Amazon's fees in an imported settlement. From the day
    // Amazon began to invoice German VAT (setting
    // "Amazongebühren_mit_deutscher_USt_ab") on
    // "Gegenkontonr_Amazongebühren_DE_USt" (input VAT). Before it, Amazon
    // invoiced from Luxembourg: a seller with a VAT id (the dialog's "Ich habe
    // eine USt.-Id") under reverse charge, § 13b Abs. 1 UStG
    // ("Gegenkontonr_Amazongebühren_13b_EU"); one without paid VAT that is
    // not deductible, so the gross goes on "Gegenkontonr_Amazongebühren".
    // abrechnungsEnde is the settlement's last day; an unknown one counts as
    // on or after the switch. A key left empty keeps its default.
    static QString GebuehrenkontoImport(const CAmazonEinstellungen& einstellungen,
                                        QDate abrechnungsEnde, bool ustId);
    // The same with the VAT id as the settings give it.
    static QString GebuehrenkontoImport(const CAmazonEinstellungen& einstellungen,
                                        QDate abrechnungsEnde);
};
