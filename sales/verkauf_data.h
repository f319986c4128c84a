#pragma once

#include "money/ldstring.h"

#include <QString>

// One product sale ("Einzelproduktverkauf") as the user entered it. Amounts are
// kept as the text the fields held; the fees are computed afresh wherever
// they are shown, listed or posted.
struct CVerkaufData {
    QString m_strAbschlussgebuehr;  // variable closing fee, net of Luxembourg VAT
    QString m_strVersandkosten;     // shipping reimbursed by Amazon, gross
    QString m_strVerkaufspreis;     // gross price without shipping
    int m_bOhneAbschlussgebuehr = 0; // "Ohne Variable Abschlussgebühr"
    QString m_strProvision;         // commission percent, net of Luxembourg VAT
    QString m_strKonto;             // revenue account or debtor
    QString m_strBuchungstext;      // equal texts make one sale
    int m_nVerkaufNr = 0;           // sale number, assigned by the sales list

    bool operator==(const CVerkaufData&) const = default;
};

// The three amounts of one product sale: gross including shipping, Amazon's
// fees with VAT, and what remains. Every intermediate result is rounded to
// cents by passing through a CLDString, in a fixed order.
void ComputeSaleFees(const CVerkaufData& sale, const CLDString& vatPercent, CLDString& gross,
                     CLDString& fees, CLDString& net);

// The same computation on numbers, for callers that compute thousands of
// sales and show few of them: the sale's amounts read once, then the three
// results both before they are stored (what their texts are made from) and
// as stored (the values those texts read as). ComputeSaleFees is exactly
// this followed by the three texts.
struct SaleFeeInputs {
    double price = 0;    // m_strVerkaufspreis
    double shipping = 0; // m_strVersandkosten
    double percent = 0;  // m_strProvision
    double closing = 0;  // m_strAbschlussgebuehr
    bool ohneAbschlussgebuehr = false;
};
struct SaleFeeValues {
    double grossUnrounded = 0, feesUnrounded = 0, netUnrounded = 0;
    double gross = 0, fees = 0, net = 0;
};
SaleFeeInputs ReadSaleFeeInputs(const CVerkaufData& sale);
SaleFeeValues ComputeSaleFeeValues(const SaleFeeInputs& sale, double vatPercent);
