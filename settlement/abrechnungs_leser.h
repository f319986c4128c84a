#pragma once

#include "settlement/abrechnung.h"
#include "settlement/zellen.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Reads Amazon's settlement report ("Flatfile V2"): tab-separated, the column
// names on the first line, then a summary row with the settlement-id, the
// dates, the payout (total-amount) and the currency, then one row per amount.
//
// The bytes go through a pipeline; each step ends the reading with its own
// message when it fails:
//   0. the file (LesenDatei only): a file, there, readable, at most
//      CImportDateien::kGroessteDatei bytes;
//   1. text: UTF-16LE or UTF-16BE with a byte-order mark, UTF-8 with or
//      without one, anything else as Windows-1252 (platform::DecodeFileText);
//      lines end in LF or CRLF;
//   2. header: the column names on the first line that is not empty, found
//      by name, so that extra columns and missing optional ones do not matter;
//   3. summary: the first row after them (settlement-id, currency as an
//      ISO code, payout, deposit date, and the style its dates show);
//   4. rows: every further row that is not empty, with its line number, in
//      the summary's currency (CAbrechnungsUmrechnung turns another
//      currency into euros afterwards);
//   5. number style (EU: 16.12.2026 and 54,20; US: 2026-12-16 and 54.20):
//      decided once, from the summary's dates, else from the first amount
//      that shows its decimal separator; every cell is then read in that
//      style and a cell written otherwise is an error, never a second guess;
//   6. the summary's payout and deposit date in that style;
//   7. every row's amount in that style, each and all of them together at
//      most kGroessterBetragCent (an amount beyond is "zu groß", not "keine
//      gültige Zahl").
//
// Whatever the bytes hold, the reader ends with a report or with a German
// message that says what is wrong and where (line numbers count the column
// names as line 1).
class CAbrechnungsLeser {
public:
    struct Ergebnis {
        bool m_bGelesen = false;
        CAbrechnung m_abrechnung; // only when m_bGelesen
        QString m_strFehler;      // only when not m_bGelesen
        // Read, but worth a word: a UTF-8 file with a byte that is no UTF-8.
        QString m_strWarnung;
    };

    // Steps 1 to 7: the bytes of a report.
    static Ergebnis Lesen(const QByteArray& bytes);
    // Steps 0 to 7: the report file at path. The message of a file that
    // cannot be read says why in a sentence about the file ("Sie existiert
    // nicht."); the caller names the file.
    static Ergebnis LesenDatei(const QString& path);

    // The pieces, for the tests.
    // An amount in cents: an optional minus, digits (optionally grouped in
    // threes), then at most two decimals after the style's separator; and
    // when it is none, whether it is no number or one too large.
    static zellen::Betrag BetragLesen(QStringView text, CZahlenstil stil);
    // The same, without the reason.
    static std::optional<qint64> BetragInCent(QStringView text, CZahlenstil stil);
    // The style a date cell is written in; nullopt when it shows neither.
    static std::optional<CZahlenstil> StilDesDatums(QStringView text);
    // The date part of a date cell ("16.12.2026 08:00:00 UTC"); invalid when
    // it is not a date of that style.
    static QDate Datum(QStringView text, CZahlenstil stil);
    // The style the decimal separator of an amount shows ("54,20": EU);
    // nullopt for amounts without decimals.
    static std::optional<CZahlenstil> StilDesBetrags(QStringView text);

    // Amounts beyond this (in cents) are refused: see zellen::kGroessterBetragCent.
    static constexpr qint64 kGroessterBetragCent = zellen::kGroessterBetragCent;
};
