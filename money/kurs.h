#pragma once

#include "money/cent_betrag.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// An exchange rate as the tables publish it: how many units of a currency one
// euro buys ("0,8500" pounds). Kept as the decimal digits it was written
// with, never as a double, so that converting an amount is exact integer
// arithmetic and the rate can be printed back exactly as it was typed.
class CKurs {
public:
    // At most this many decimals (the ECB writes five significant digits,
    // e.g. 0.85215 or 4.2783; a monthly table four).
    static constexpr int kGroessteNachkommastellen = 6;

    // A rate written with the given decimal separator: digits, optionally the
    // separator and up to six decimals; no sign, no grouping marks, greater
    // than zero and below one million. Nothing for anything else.
    static std::optional<CKurs> AusText(QStringView text, QChar dezimal);

    // The rate with a decimal comma, exactly the digits it was written with
    // ("0,8500", "4,2783", "11"): what a booking line carries.
    QString Text() const;

    // An amount in the rate's currency in euro cents: original / rate,
    // rounded to the cent half away from zero; ZuGross when the euros are
    // beyond what the cents type holds (a tiny rate).
    CCentErgebnis InEuro(CCentBetrag original) const;

    bool operator==(const CKurs&) const = default;

private:
    std::int64_t m_nZiffern = 0; // the rate times 10^m_nStellen
    int m_nStellen = 0;          // decimals as written
};
