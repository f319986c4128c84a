#pragma once

#include "sales/verkauf_data.h"
#include "settlement/abrechnung.h"

#include <QList>
#include <QString>

// The accounts an imported settlement books on.
struct CImportKonten {
    QString m_strErloeskonto;      // orders and every other charge or credit
    QString m_strErstattungskonto; // refunds
    QString m_strReservekonto;     // the reserve Amazon holds back and releases
};

// Turns the rows of a settlement report into product sales, numbered as the
// sales list numbers them:
//   - each item of an order: "Bestellung <order-id>", price = its price rows
//     other than shipping plus principal promotions and withheld tax on the
//     principal, shipping = shipping rows, shipping promotions and withheld
//     tax on shipping, fees = minus its fee rows;
//   - each refunded item the same as "Erstattung <order-id>" on the refund account;
//   - every other row a sale of its own with its description as booking
//     text: a reserve row with its amount as price on the reserve account,
//     any other charge or credit as a fee with price 0,00.
// Items of one order follow each other, so that the split booking gives each
// order one line. The fees are Amazon's figures; nothing is dropped: the
// sales' net amounts add up to the rows' amounts to the cent.
class CAbrechnungsZuordnung {
public:
    static QList<CVerkaufData> Verkaeufe(const CAbrechnung& abrechnung, const CImportKonten& konten);
};
