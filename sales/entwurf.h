#pragma once

#include "sales/verkauf_data.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The unposted work of the main dialog, kept on disk so that nothing typed is
// lost when the program ends without a posting (a crash, a logout, a closed
// window). Every text as the field showed it, every sale record whole.
struct CEntwurf {
    // The fee rules as the dialog showed them.
    bool m_bUStId = false;
    QString m_strUStLuxemburg;
    QString m_strGegenkonto;
    bool m_bPowerseller = false;
    QString m_strFesteGebuehr;
    // The payout and the sales it covers, in list order.
    QString m_strUeberwiesen;
    QList<CVerkaufData> m_arrVerkaeufe;
    // How the booking is to be posted.
    QDate m_dateBuchungsdatum;
    QString m_strBelegkreis; // empty: none chosen
    QString m_strHauptbuchungstext;
    QString m_strGeldkonto;
    // The settlement an imported list came from (empty for a list typed by
    // hand), so that its posting is still entered in the register of posted
    // settlements after a restore.
    QString m_strAbrechnungsId;
    // The last posting broke off unconfirmed: it may be in the host's batch,
    // and the next one asks first, after a restart too.
    bool m_bBuchungUngewiss = false;
    // A settlement in another currency: the euros the bank credited as the
    // field shows them, the currency, the monthly rates it was converted at
    // ("2026-03=0,8500;2026-04=0,8612") and its sales as converted into the
    // list and in its own currency, in the same order. All empty otherwise.
    QString m_strGutgeschrieben;
    QString m_strWaehrung;
    QString m_strKurse;
    QList<CVerkaufData> m_arrVerkaeufeUmgerechnet;
    QList<CVerkaufData> m_arrVerkaeufeOriginal;

    bool operator==(const CEntwurf&) const = default;
};

// The draft as a file: UTF-8 JSON naming its format and version. Nothing
// when the file would be larger than EntwurfLesen reads: the writer never
// keeps what its reader would refuse.
std::optional<QByteArray> EntwurfSchreiben(const CEntwurf& entwurf);

// Reads a file written by EntwurfSchreiben. Anything else yields nothing: other
// formats or versions, unknown or missing keys, values of another type, sale
// numbers out of range, invalid dates, files beyond kMaxEntwurfBytes.
std::optional<CEntwurf> EntwurfLesen(const QByteArray& bytes);

// Far beyond any real draft: 100,000 imported items take about 35 MB.
inline constexpr qsizetype kMaxEntwurfBytes = 256 * 1024 * 1024;
