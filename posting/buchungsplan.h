#pragma once

#include "money/cent_betrag.h"
#include "money/kurs.h"

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

// One split line of a planned booking: account, text and amount, and the tax
// fields 9-11 that an OSS line carries. An OSS line also carries field 13
// (empty) and field 14 (the origin country) after the currency, an intra-EU
// delivery field 13 (its buyer's VAT id) and an empty field 14; other lines
// stop at field 12, so that their text stays byte for byte what it was. Further optional fields (an
// original amount with its currency and rate) belong here too, printed only when set.
struct CPlanZeile {
    enum class Art {
        Verkauf,   // a group of sales (or a row of its own of a settlement)
        Uebertrag, // an earlier month's part carried over on the transit account
        Gebuehren, // all of Amazon's fees of the booking
        // A settlement in another currency: what the bank credited beyond
        // the converted lines, or short of them
        Kursdifferenz,
    };
    Art m_art = Art::Verkauf;
    std::int32_t m_nKonto = 0;
    QString m_strText;
    CCentBetrag m_betrag;
    // Fields 9-11: the OSS rate in hundredths of a percent and the country;
    // no country: 0;"";"" as every line of a typed list.
    int m_nUStSatz = 0;
    QString m_strUStLand;
    // Field 14 of an OSS line: the country the goods left from; empty
    // prints "DE".
    QString m_strUStUrsprung;
    // Field 13 of an intra-EU delivery: its buyer's VAT id; empty on every
    // other line.
    QString m_strUStIdKaeufer;
    // The VAT treatment of the line's last sale (CUStArt as a number, 0 for
    // none): what the overview sums the line under. Not printed.
    int m_nUStArt = 0;
    // The index of the sale that closes the line in the list it was built
    // from, -1 for the fee line: lets a reader match per-sale figures (each
    // sale's fees, its treatment) to the lines without grouping again.
    qsizetype m_nLetzterVerkauf = -1;

    // Fields 15-17 of a line converted from another currency: the amount as
    // the settlement wrote it, its currency ("GBP") and the rate used (one
    // euro in that currency). No currency: a euro line, printed without them.
    CCentBetrag m_originalBetrag;
    QString m_strOriginalWaehrung;
    CKurs m_kurs;

    bool IstOss() const { return !m_strUStLand.isEmpty(); }
    bool IstUmgerechnet() const { return !m_strOriginalWaehrung.isEmpty(); }
    bool operator==(const CPlanZeile&) const = default;
};

// One booking of a plan: its header and its lines, the fee line last.
struct CPlanBuchung {
    QDate m_dateBuchungsdatum;
    QDate m_dateErfasst; // the day of entry; set when it is posted
    QString m_strBelegkreis;
    std::int32_t m_nBelegnummer = 0; // asked of the host when it is posted
    QString m_strHauptbuchungstext;
    std::int32_t m_nGeldkonto = 0; // the money account, or the transit account of an earlier part
    CCentBetrag m_betrag;          // the payout, or the part's amount
    // The payout exactly as the field shows it, for a typed list: the header
    // carries it unchanged. Empty: the amount's own text.
    QString m_strBetragText;
    QString m_strAbrechnungsId; // empty for a typed list
    int m_nTeil = 1;
    int m_nTeile = 1;
    QDate m_dateMonat; // the part's month (first day); invalid for a booking in one part
    QList<CPlanZeile> m_arrZeilen;

    QString BetragText() const {
        return m_strBetragText.isEmpty() ? m_betrag.Text() : m_strBetragText;
    }
    // "1/2": how the register of posted settlements names the part.
    QString Kennung() const { return QStringLiteral("%1/%2").arg(m_nTeil).arg(m_nTeile); }
    // What the lines book, which a balanced booking books on its money account.
    CCentBetrag SummeDerZeilen() const {
        CCentBetrag summe;
        for (const CPlanZeile& zeile : m_arrZeilen)
            summe += zeile.m_betrag;
        return summe;
    }
};

// What one click on the posting button books: one booking for a typed list
// or a settlement within one month, one per month part for a settlement
// across a month end, in the order they are posted.
struct CBuchungsplan {
    QList<CPlanBuchung> m_arrBuchungen;

    bool InTeilen() const { return m_arrBuchungen.size() > 1; }
    QString AbrechnungsId() const {
        return m_arrBuchungen.isEmpty() ? QString()
                                        : m_arrBuchungen.constFirst().m_strAbrechnungsId;
    }
};
