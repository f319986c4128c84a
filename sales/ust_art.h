#pragma once

#include <QString>

// The VAT treatment of a sale: on which revenue account it is booked and, for
// a sale under the EU One-Stop-Shop, which country's rate the host books.
//
// The numbers are kept in drafts of unposted work: never renumber, only add.
enum class CUStArt : int {
    Keine = 0,       // a sale typed by hand: the description's accounts, no treatment
    Inland19 = 1,    // Germany, 19 %
    Inland7 = 2,     // Germany, 7 %
    OSS = 3,         // a consumer in another EU country; the seller owes its VAT under the OSS
    IGLieferung = 4, // a business in another EU country with its VAT id: tax-free
    Ausfuhr = 5,     // leaves the EU: tax-free
    DurchAmazon = 6, // Amazon collects and pays the VAT (marketplace facilitator)
    Unklar = 7,      // Amazon's figures do not say: booked as domestic 19 %, marked
    // Shipped from a warehouse in the buyer's own country other than Germany:
    // a domestic sale there, declared under the seller's registration in that
    // country; neither OSS nor taxable in Germany.
    AuslandLokal = 8,
    Letzte = AuslandLokal, // the highest number a draft may hold
};

// A treatment with what it depends on: the destination country (ISO 3166-1
// alpha-2, Greece "GR") and the rate in hundredths of a percent (1900 = 19 %,
// 550 = 5,5 %). Country and rate are set where the treatment names them (OSS
// always; the domestic ones "DE"; otherwise as far as Amazon's figures tell).
struct CUStAngabe {
    CUStArt m_art = CUStArt::Keine;
    QString m_strLand;
    int m_nSatz = 0;

    bool IstOSS() const { return m_art == CUStArt::OSS; }
    bool operator==(const CUStAngabe&) const = default;

    // What the list shows in its "USt" column: "DE 19", "DE 7", "FR 20 OSS",
    // "AT IG", "Ausfuhr", "Amazon" (with country and rate where known: "DE 7
    // Amazon"), "PL 23 lokal", "?" for an unclear one and nothing for a sale
    // typed by hand.
    QString Kurztext() const;
};

// A rate as the booking text and the list write it: percent with a decimal
// comma, at most two decimals, no trailing zeros ("20", "5,5", "25,5", "1,05").
QString UStSatzText(int satzHundertstel);
