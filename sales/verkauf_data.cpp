#include "sales/verkauf_data.h"

namespace {

// Stores a value the way the module stores every intermediate result: into a
// CLDString and back, which rounds it to cents.
double Stored(double value) {
    return CLDString::AufCentRunden(value);
}

} // namespace

CGebuehrenEingaben LeseGebuehrenEingaben(const CVerkaufData& sale) {
    CGebuehrenEingaben in;
    in.verkaufspreis = CLDString::LeseBetrag(sale.m_strVerkaufspreis);
    in.versandkosten = CLDString::LeseBetrag(sale.m_strVersandkosten);
    in.provision = CLDString::LeseBetrag(sale.m_strProvision);
    in.abschlussgebuehr = CLDString::LeseBetrag(sale.m_strAbschlussgebuehr);
    in.ohneAbschlussgebuehr = sale.m_bOhneAbschlussgebuehr != 0;
    in.gebuehrenAusAbrechnung = !sale.HatBerechneteGebuehren();
    in.gebuehrenAbrechnung = CLDString::LeseBetrag(sale.m_strGebuehrenAbrechnung);
    return in;
}

CGebuehrenWerte BerechneGebuehrenWerte(const CGebuehrenEingaben& sale, double vat) {
    CGebuehrenWerte v;
    v.bruttoUngerundet = sale.versandkosten + sale.verkaufspreis;
    v.brutto = Stored(v.bruttoUngerundet);
    if (sale.gebuehrenAusAbrechnung) {
        // Amazon's figures are cents already: nothing to derive, no VAT to add.
        v.gebuehrenUngerundet = sale.gebuehrenAbrechnung;
        v.gebuehren = Stored(v.gebuehrenUngerundet);
        v.nettoUngerundet = v.brutto - v.gebuehren;
        v.netto = Stored(v.nettoUngerundet);
        return v;
    }
    // Without a closing fee Amazon takes its commission on price plus shipping.
    const double base = sale.ohneAbschlussgebuehr ? v.brutto : sale.verkaufspreis;
    // The gross rate is rounded to cents before it is applied.
    const double rate = Stored((vat / 100 + 1) * sale.provision);
    const double commission = Stored(rate * base / 100);
    const double closingGross = Stored((vat / 100 + 1) * sale.abschlussgebuehr);
    v.gebuehrenUngerundet = commission + closingGross;
    v.gebuehren = Stored(v.gebuehrenUngerundet);
    v.nettoUngerundet = v.brutto - v.gebuehren;
    v.netto = Stored(v.nettoUngerundet);
    return v;
}

void ComputeSaleFees(const CVerkaufData& sale, const CLDString& vatPercent, CLDString& gross,
                     CLDString& fees, CLDString& net) {
    const CGebuehrenWerte v =
        BerechneGebuehrenWerte(LeseGebuehrenEingaben(sale), vatPercent.GetValue());
    gross.SetValue(v.bruttoUngerundet);
    fees.SetValue(v.gebuehrenUngerundet);
    net.SetValue(v.nettoUngerundet);
}
