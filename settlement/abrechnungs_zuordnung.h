#pragma once

#include "sales/verkauf_data.h"
#include "settlement/abrechnung.h"
#include "settlement/ust_behandlung.h"
#include "settlement/zeilen_regeln.h"

#include <QList>
#include <QString>

#include <optional>

// The accounts an imported settlement books on, and the rules that say which
// row is which kind and so goes to which of them.
struct CImportKonten {
    QString m_strErloeskonto;      // orders, liquidations
    QString m_strErstattungskonto; // refunds, chargebacks, A-to-z guarantee claims
    QString m_strReservekonto;     // the reserve Amazon holds back and releases
    QString m_strWerbekostenkonto = QStringLiteral("4600"); // Amazon's advertising
    QString m_strErstattungenAmazonKonto =
        QStringLiteral("2742");                           // Amazon's reimbursements to the seller
    QString m_strKlaerungskonto = QStringLiteral("1590"); // rows of a kind nobody mapped
    // The fee account that carries German input VAT (19 %), which the host
    // splits off; the overview shows the fee line's net and VAT by it.
    QString m_strGebuehrenkontoVorsteuer = QStringLiteral("3106");
    // The revenue accounts by VAT treatment; none: the two accounts above
    // for domestic 19 % and the settings' defaults for the others.
    std::optional<CUStKonten> m_ustKonten = {};
    // Read at start from the rules file (CZeilenRegelnLeser); the shipped
    // rules when none is given.
    CZeilenRegeln m_zeilenRegeln = CZeilenRegeln::Standard();
};

// What the mapping found besides the sales.
struct CZuordnungsBericht {
    int m_nKlaerungsZeilen = 0; // rows booked on the clearing account
    CUStZaehler m_ustZaehler;   // the items' VAT treatments, counted
};

// Turns the rows of a settlement report into product sales, numbered as the
// sales list numbers them. What a row is comes from konten.m_zeilenRegeln;
// with the shipped rules:
//   - each item of an order: "Bestellung <order-id>", price = its price rows
//     other than shipping plus principal promotions and withheld tax on the
//     principal, shipping = shipping rows, shipping promotions and withheld
//     tax on shipping, fees = minus its fee rows;
//   - each refunded item the same as "Erstattung <order-id>" on the refund
//     account, and so a chargeback ("Rückbelastung <order-id>") and an
//     A-to-z guarantee claim ("A-bis-z-Garantie <order-id>"): customers'
//     money, not Amazon's fees; their fee rows stay fees;
//   - liquidation proceeds as "Liquidation <order-id>" on the revenue account;
//   - every other row by its kind: a reserve row with its amount as price
//     on the reserve account; Amazon's selling, FBA, storage and subscription
//     fees as a fee with price 0,00 (they end in the fee line); advertising
//     all in one sale "Werbekosten Amazon" and Amazon's reimbursements all in
//     one "Erstattungen Amazon", each on its own account; a row of any other
//     kind on the clearing account, a sale of its own with its description.
// Each item of an order, refund, chargeback, A-to-z claim or liquidation
// gets its VAT treatment (CUStBehandlung::Entscheiden, from its rows and
// marketplace, and from the VAT report when one is given) and the account
// of that treatment; rows of their own keep the treatment Keine. Where Amazon
// owes the VAT its Tax and withheld-tax rows cancel, so the line carries the
// net.
// Items of one order follow each other, so that the split booking gives each
// order one line; rows of their own that share a description are numbered
// apart ("Subscription Fee (2)"), so no two unrelated rows share a sale
// number. The fees are Amazon's figures; nothing is dropped: the sales' net
// amounts add up to the rows' amounts to the cent.
class CAbrechnungsZuordnung {
public:
    static QList<CVerkaufData> Verkaeufe(const CAbrechnung& abrechnung, const CImportKonten& konten,
                                         CZuordnungsBericht* bericht = nullptr,
                                         const CUStBericht* ustBericht = nullptr);
};
