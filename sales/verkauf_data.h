#pragma once

#include "money/ldstring.h"
#include "sales/ust_art.h"

#include <QString>

// One product sale ("Einzelproduktverkauf") as the user entered it, or as a
// settlement report states it. Amounts are kept as text; a typed sale's fees
// are computed afresh wherever they are shown, listed or posted, an imported
// sale carries Amazon's own fee figure instead.
struct CVerkaufData {
    QString m_strAbschlussgebuehr;   // variable closing fee, net of Luxembourg VAT
    QString m_strVersandkosten;      // shipping reimbursed by Amazon, gross
    QString m_strVerkaufspreis;      // gross price without shipping
    int m_bOhneAbschlussgebuehr = 0; // "Ohne Variable Abschlussgebühr"
    QString m_strProvision;          // commission percent, net of Luxembourg VAT
    QString m_strKonto;              // revenue account or debtor
    QString m_strBuchungstext;       // equal texts make one sale
    int m_nVerkaufNr = 0;            // sale number, assigned by the sales list
    // Set for a sale read from Amazon's settlement report: its fees are
    // m_strGebuehrenAbrechnung as Amazon charged them, and the commission,
    // closing fee, VAT and fixed fee per sale do not apply to it.
    bool m_bGebuehrenAusAbrechnung = false;
    QString m_strGebuehrenAbrechnung; // Amazon's fees for this sale, positive when charged
    // "2026-04": the month a settlement report posted the sale's rows in, so
    // that a settlement across a month end is booked in its months; empty
    // for a sale typed by hand.
    QString m_strMonat;
    // The month as the list shows it: "04.2026"; empty without one.
    QString MonatText() const {
        return m_strMonat.size() == 7 ? m_strMonat.right(2) + u'.' + m_strMonat.left(4) : QString();
    }
    // The VAT treatment of an imported sale (CUStArt as a number, 0 for a
    // sale typed by hand), its destination country and its rate in
    // hundredths of a percent: they choose its revenue account and, under
    // the One-Stop-Shop, travel with its booking line.
    int m_nUStArt = 0;
    QString m_strUStLand;
    int m_nUStSatz = 0;
    // Where an OSS sale's goods left from, when the VAT report names it;
    // empty: Germany.
    QString m_strUStUrsprung;
    // An intra-EU delivery's buyer VAT id ("FR40303265045"), from the VAT
    // report; it travels in the booking line's field 13.
    QString m_strUStIdKaeufer;

    CUStAngabe UStAngabe() const {
        return CUStAngabe{static_cast<CUStArt>(m_nUStArt), m_strUStLand, m_nUStSatz};
    }
    void SetzeUStAngabe(const CUStAngabe& angabe) {
        m_nUStArt = static_cast<int>(angabe.m_art);
        m_strUStLand = angabe.m_strLand;
        m_nUStSatz = angabe.m_nSatz;
    }

    // Whether ComputeSaleFees derives the fees from the terms typed by hand.
    bool HatBerechneteGebuehren() const { return !m_bGebuehrenAusAbrechnung; }

    bool operator==(const CVerkaufData&) const = default;
};

// The three amounts of one product sale: gross including shipping, Amazon's
// fees with VAT, and what remains. Every intermediate result is rounded to
// cents by passing through a CLDString, in a fixed order. For an imported
// sale the fees are Amazon's figure and vatPercent does not enter.
void ComputeSaleFees(const CVerkaufData& sale, const CLDString& vatPercent, CLDString& gross,
                     CLDString& fees, CLDString& net);

// The same computation on numbers, for callers that compute thousands of
// sales and show few of them: the sale's amounts read once, then the three
// results both before they are stored (what their texts are made from) and
// as stored (the values those texts read as). ComputeSaleFees is exactly
// this followed by the three texts.
struct CGebuehrenEingaben {
    double verkaufspreis = 0;    // m_strVerkaufspreis
    double versandkosten = 0;    // m_strVersandkosten
    double provision = 0;        // m_strProvision
    double abschlussgebuehr = 0; // m_strAbschlussgebuehr
    bool ohneAbschlussgebuehr = false;
    bool gebuehrenAusAbrechnung = false; // !HatBerechneteGebuehren(): the fees are Amazon's figure
    double gebuehrenAbrechnung = 0;      // m_strGebuehrenAbrechnung
};
struct CGebuehrenWerte {
    double bruttoUngerundet = 0, gebuehrenUngerundet = 0, nettoUngerundet = 0;
    double brutto = 0, gebuehren = 0, netto = 0;
};
CGebuehrenEingaben LeseGebuehrenEingaben(const CVerkaufData& sale);
CGebuehrenWerte BerechneGebuehrenWerte(const CGebuehrenEingaben& sale, double vatPercent);
