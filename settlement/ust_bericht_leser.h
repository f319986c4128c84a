#pragma once

#include "settlement/ust_bericht.h"
#include "settlement/zellen.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Reads Amazon's VAT transactions report (Seller Central's monthly CSV, also
// saved as tab-separated text): the column names on the first line that is
// not empty, then one row per transaction. Columns are found by name (case
// and enclosing quotes do not matter), so the report's ninety-odd columns may
// come in any order and grow. The separator is the one the column-name line
// uses most: comma, tab or semicolon. Cells may be quoted as CSV quotes them
// (a separator or line break inside, "" for a quote); the kept texts are the
// cells between their quotes, with a doubled quote left doubled.
//
// Kept are the rows of sales and refunds (TRANSACTION_TYPE SALE, REFUND and
// their LIQUIDATION_ forms); transfers between Amazon's warehouses
// (FC_TRANSFER), returns of goods (RETURN) and the like are counted and
// passed over. Amounts use a decimal point (a decimal comma is read too)
// with up to six decimals, rounded to cents half away from zero; the rate is
// written as a fraction (0.19), and a value above 0.5 is read as percent
// (19, 5.5). Countries come as codes or English names ("GERMANY"), which the
// treatment turns into codes. Reports of earlier years lack
// TAX_REPORTING_SCHEME and TAX_COLLECTION_RESPONSIBILITY, some lack
// ACTIVITY_PERIOD (the months then come from TAX_CALCULATION_DATE or
// TRANSACTION_COMPLETE_DATE, "30-01-2020" or "2020-01-30").
//
// Text is decoded as the settlement reports are (UTF-8 with or without a
// byte-order mark, UTF-16 with a mark, else Windows-1252); lines end in LF or
// CRLF. Whatever the bytes hold, the reader ends with a report or with a
// German message saying what is wrong and where.
class CUStBerichtLeser {
public:
    struct Ergebnis {
        bool m_bGelesen = false;
        CUStBericht m_bericht; // only when m_bGelesen; indexed for Finden
        QString m_strFehler;   // only when not m_bGelesen
    };

    // The bytes of a report.
    static Ergebnis Lesen(const QByteArray& bytes);
    // The report file at path. The message of a file that cannot be read
    // says why in a sentence about the file; the caller names the file.
    static Ergebnis LesenDatei(const QString& path);

    // The pieces, for the tests.
    // An amount in cents (an empty cell is 0,00); when it is none, whether
    // it is no number or one too large (beyond zellen::kGroessterBetragCent).
    static zellen::Betrag BetragLesen(QStringView text);
    // The same, without the reason.
    static std::optional<qint64> BetragInCent(QStringView text);
    // The rate in hundredths of a percent; -1 for an empty cell.
    static std::optional<int> SatzInHundertstel(QStringView text);
    // "2026-DEC" or "2026-12" -> 1 December 2026; invalid when it is no month.
    static QDate Monat(QStringView text);
    // "30-01-2020", "30.01.2020" or "2020-01-30" (a time after it is
    // ignored); invalid when it is no day.
    static QDate Datum(QStringView text);
};
