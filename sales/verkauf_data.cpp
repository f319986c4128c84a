#include "sales/verkauf_data.h"

namespace {

// Stores a value the way the module stores every intermediate result: into a
// CLDString and back, which rounds it to cents.
double Stored(double value) {
    return CLDString(value).GetValue();
}

} // namespace

void ComputeSaleFees(const CVerkaufData& sale, const CLDString& vatPercent, CLDString& gross,
                     CLDString& fees, CLDString& net) {
    const double price = CLDString::ParseAmount(sale.m_strVerkaufspreis);
    const double shipping = CLDString::ParseAmount(sale.m_strVersandkosten);
    const double percent = CLDString::ParseAmount(sale.m_strProvision);
    const double closing = CLDString::ParseAmount(sale.m_strAbschlussgebuehr);
    const double vat = vatPercent.GetValue();

    gross.SetValue(shipping + price);
    // Without a closing fee Amazon takes its commission on price plus shipping.
    const double base = sale.m_bOhneAbschlussgebuehr ? gross.GetValue() : price;
    // The gross rate is rounded to cents before it is applied.
    const double rate = Stored((vat / 100 + 1) * percent);
    const double commission = Stored(rate * base / 100);
    const double closingGross = Stored((vat / 100 + 1) * closing);
    fees.SetValue(commission + closingGross);
    net.SetValue(gross.GetValue() - fees.GetValue());
}
