#include "sales/verkauf_data.h"

namespace {

// Stores a value the way the module stores every intermediate result: into a
// CLDString and back, which rounds it to cents.
double Stored(double value) {
    return CLDString::RoundToCents(value);
}

} // namespace

SaleFeeInputs ReadSaleFeeInputs(const CVerkaufData& sale) {
    SaleFeeInputs in;
    in.price = CLDString::ParseAmount(sale.m_strVerkaufspreis);
    in.shipping = CLDString::ParseAmount(sale.m_strVersandkosten);
    in.percent = CLDString::ParseAmount(sale.m_strProvision);
    in.closing = CLDString::ParseAmount(sale.m_strAbschlussgebuehr);
    in.ohneAbschlussgebuehr = sale.m_bOhneAbschlussgebuehr != 0;
    in.gebuehrenAusAbrechnung = !sale.HasComputedFees();
    in.gebuehrenAbrechnung = CLDString::ParseAmount(sale.m_strGebuehrenAbrechnung);
    return in;
}

SaleFeeValues ComputeSaleFeeValues(const SaleFeeInputs& sale, double vat) {
    SaleFeeValues v;
    v.grossUnrounded = sale.shipping + sale.price;
    v.gross = Stored(v.grossUnrounded);
    if (sale.gebuehrenAusAbrechnung) {
        // Amazon's figures are cents already: nothing to derive, no VAT to add.
        v.feesUnrounded = sale.gebuehrenAbrechnung;
        v.fees = Stored(v.feesUnrounded);
        v.netUnrounded = v.gross - v.fees;
        v.net = Stored(v.netUnrounded);
        return v;
    }
    // Without a closing fee Amazon takes its commission on price plus shipping.
    const double base = sale.ohneAbschlussgebuehr ? v.gross : sale.price;
    // The gross rate is rounded to cents before it is applied.
    const double rate = Stored((vat / 100 + 1) * sale.percent);
    const double commission = Stored(rate * base / 100);
    const double closingGross = Stored((vat / 100 + 1) * sale.closing);
    v.feesUnrounded = commission + closingGross;
    v.fees = Stored(v.feesUnrounded);
    v.netUnrounded = v.gross - v.fees;
    v.net = Stored(v.netUnrounded);
    return v;
}

void ComputeSaleFees(const CVerkaufData& sale, const CLDString& vatPercent, CLDString& gross,
                     CLDString& fees, CLDString& net) {
    const SaleFeeValues v = ComputeSaleFeeValues(ReadSaleFeeInputs(sale), vatPercent.GetValue());
    gross.SetValue(v.grossUnrounded);
    fees.SetValue(v.feesUnrounded);
    net.SetValue(v.netUnrounded);
}
