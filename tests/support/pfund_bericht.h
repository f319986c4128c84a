#pragma once

// A settlement from Amazon.co.uk across the end of March 2026 for the tests
// of other currencies: two orders in March, one in April, fees in both
// months and a subscription in April; payout 1.129,36 in the currency.

#include "support/settlement_report.h"

namespace testreport {

inline Report UeberMonatsende(const char* waehrung = "GBP") {
    Report r;
    r.settlementId = QStringLiteral("11223344556");
    r.currency = QString::fromLatin1(waehrung);
    r.style = Style::US;
    r.start = QDate(2026, 3, 25);
    r.end = QDate(2026, 4, 8);
    r.deposit = QDate(2026, 4, 10);
    const QDate maerz(2026, 3, 30), april(2026, 4, 2);
    r.rows = {
        {"Order", "203-1", "1", "ItemPrice", "Principal", "1234,56", "Amazon.co.uk", "", maerz},
        {"Order", "203-1", "1", "ItemFees", "Commission", "-185,18", "Amazon.co.uk", "", maerz},
        {"Order", "203-2", "2", "ItemPrice", "Principal", "19,99", "Amazon.co.uk", "", maerz},
        {"Order", "203-3", "3", "ItemPrice", "Principal", "100,00", "Amazon.co.uk", "", april},
        {"Order", "203-3", "3", "ItemFees", "Commission", "-15,01", "Amazon.co.uk", "", april},
        {"other-transaction", "", "", "other-transaction", "Subscription Fee", "-25,00", "", "",
         april},
    };
    r.total = QStringLiteral("1129,36");
    return r;
}

// The file as Amazon.co.uk writes it: a comma groups the thousands.
inline QByteArray MitTausenderkomma(const Report& r) {
    return r.Utf8().replace("\t1234.56\t", "\t1,234.56\t");
}

} // namespace testreport
