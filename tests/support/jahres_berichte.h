#pragma once

// The small year the run's tests and benchmarks post: settlement reports of
// the booking year 2010 with made-up orders, written into a folder.
//   Monatsende     28.02.–13.03.2010, paid 15.03.: one order in each month,
//                  booked in two parts (payout 59,50)
//   Einmonat       15.03.–28.03.2010, paid 29.03.: one order (payout 21,25)
//   Differenz      29.03.–11.04.2010, paid 12.04.: the rows give 26,00,
//                  Amazon paid 20,00
//   Spaet          12.04.–25.04.2010, paid 26.04.: one order (payout 8,50)
#include "support/settlement_report.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace jahresberichte {

// The rows of one item sold in Germany at 19 %: net and its VAT (the
// treatment is clear), then Amazon's commission.
inline std::vector<testreport::Row> Artikel(const QString& order, const QString& netto,
                                            const QString& steuer, const QString& gebuehr,
                                            const QDate& gebucht) {
    std::vector<testreport::Row> rows = {
        {"Order", order, order + "-1", "ItemPrice", "Principal", netto},
        {"Order", order, order + "-1", "ItemPrice", "Tax", steuer},
        {"Order", order, order + "-1", "ItemFees", "Commission", gebuehr},
    };
    for (testreport::Row& row : rows)
        row.posted = gebucht;
    return rows;
}

inline testreport::Report Bericht(const char* id, QDate start, QDate end, QDate deposit,
                                  const char* total) {
    testreport::Report r;
    r.settlementId = QString::fromLatin1(id);
    r.start = start;
    r.end = end;
    r.deposit = deposit;
    r.total = QString::fromLatin1(total);
    return r;
}

inline testreport::Report Monatsende() {
    testreport::Report r =
        Bericht("20100315001", QDate(2010, 2, 28), QDate(2010, 3, 13), QDate(2010, 3, 15), "59,50");
    testreport::Append(
        r.rows, Artikel("302-0000001-1000001", "42,02", "7,98", "-7,50", QDate(2010, 2, 28)));
    testreport::Append(r.rows,
                       Artikel("302-0000001-1000002", "16,81", "3,19", "-3,00", QDate(2010, 3, 5)));
    return r;
}

inline testreport::Report Einmonat() {
    testreport::Report r =
        Bericht("20100329002", QDate(2010, 3, 15), QDate(2010, 3, 28), QDate(2010, 3, 29), "21,25");
    testreport::Append(
        r.rows, Artikel("302-0000002-1000001", "21,01", "3,99", "-3,75", QDate(2010, 3, 20)));
    return r;
}

inline testreport::Report Differenz() {
    testreport::Report r =
        Bericht("20100412003", QDate(2010, 3, 29), QDate(2010, 4, 11), QDate(2010, 4, 12), "20,00");
    testreport::Append(r.rows,
                       Artikel("302-0000003-1000001", "25,21", "4,79", "-4,00", QDate(2010, 4, 2)));
    return r;
}

inline testreport::Report Spaet() {
    testreport::Report r =
        Bericht("20100426004", QDate(2010, 4, 12), QDate(2010, 4, 25), QDate(2010, 4, 26), "8,50");
    testreport::Append(r.rows,
                       Artikel("302-0000004-1000001", "8,40", "1,60", "-1,50", QDate(2010, 4, 20)));
    return r;
}

// Writes the report as name into folder; its path, empty when it cannot be written.
inline QString Schreiben(const QDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

} // namespace jahresberichte
