#pragma once

#include "money/cent_betrag.h"
#include "money/ldstring.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// Everything the header and fee lines of a split booking carry.
struct BookingHeader {
    QDate buchungsdatum; // booking date chosen by the user
    QDate heute;         // the day the booking is made
    QString belegkreis;  // document circle, empty when none is chosen
    std::int32_t belegnummer = 0;
    QString hauptbuchungstext;   // main booking text
    QString ueberwiesen;         // payout exactly as the field shows it
    std::int32_t geldkonto = 0;  // money account
    CLDString summeGebuehren;    // sum of all Amazon fees (positive)
    std::int32_t gegenkonto = 0; // fee counter account
    // The same two amounts in cents where they are known exactly (a month's
    // part of a settlement): they then win over the texts above.
    std::optional<CCentBetrag> ueberwiesenCent;
    std::optional<CCentBetrag> summeGebuehrenCent;
};

// Fields 9-11 of a split line for a sale under the EU One-Stop-Shop: the
// destination country's rate and the country, scheme "OSS". A line without
// them writes the defaults 0;"";"" as every line of a typed list does.
struct COssAngaben {
    int m_nSatz = 0;   // hundredths of a percent: 2000 = 20 %, 550 = 5,5 %
    QString m_strLand; // ISO 3166-1 alpha-2, Greece "GR"; empty: not an OSS line
    // The country the goods left from ("EU-Land u. UStID (Ursprung)" of a
    // DATEV row); empty reads as "DE".
    QString m_strUrsprung;

    bool IstGesetzt() const { return !m_strLand.isEmpty(); }
    bool operator==(const COssAngaben&) const = default;
};
