#pragma once

#include "sales/verkauf_data.h"
#include "settlement/abrechnungs_zuordnung.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What the main dialog takes over from a settlement report file.
struct CAbrechnungsUebernahme {
    QList<CVerkaufData> m_arrVerkaeufe; // numbered, in list order
    QString m_strAbrechnungsId;         // settlement-id
    QString m_strUeberwiesen;           // total-amount as amount text: the payout
    QDate m_dateEinzahlung;             // deposit date; invalid when the file has none
    qint64 m_nSummeZeilenCent = 0;      // the rows' amounts added up
    qint64 m_nGesamtbetragCent = 0;     // total-amount

    qint64 DifferenzCent() const { return m_nGesamtbetragCent - m_nSummeZeilenCent; }
};

// Turns a report file into the sales of the list: reads the file, checks it
// and maps its rows. Bad input ends with a German message box that names the
// file and the problem; the caller then changes nothing.
class CAbrechnungsImport {
public:
    static std::optional<CAbrechnungsUebernahme> Vorbereiten(const QString& path,
                                                             const CImportKonten& konten);

    // The box shown when the rows do not add up to the payout: the report
    // is imported anyway, and the remaining amount shows the difference.
    static void MeldeDifferenz(const CAbrechnungsUebernahme& uebernahme);

    // Files larger than this are no settlement report (a year of a busy
    // seller is a few dozen megabytes).
    static constexpr qint64 kGroessteDatei = 512LL * 1024 * 1024;
};
