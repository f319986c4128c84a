#include "tax_split.h"

namespace fibulon {
namespace {

// numerator / denominator rounded half away from zero; denominator > 0. The
// product of an amount of 15 digits and a rate overflows 64 bits, so the
// quotient is taken in 128.
qint64 RoundedQuotient(__int128 numerator, __int128 denominator) {
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    const __int128 quotient = (magnitude * 2 + denominator) / (denominator * 2);
    return static_cast<qint64>(negative ? -quotient : quotient);
}

} // namespace

qint64 VatInGross(qint64 grossCents, qint32 rateHundredths) {
    return RoundedQuotient(static_cast<__int128>(grossCents) * rateHundredths,
                           10000 + static_cast<__int128>(rateHundredths));
}

qint64 VatOnNet(qint64 netCents, qint32 rateHundredths) {
    return RoundedQuotient(static_cast<__int128>(netCents) * rateHundredths, 10000);
}

TaxSplit SplitByTax(const Books& books, const Account* account, const LineTax& lineTax,
                    qint64 cents) {
    TaxSplit split;
    split.netCents = cents;
    if (!account || !IsTaxable(account->taxKind))
        return split;
    const bool oss = account->taxKind == TaxKind::Oss;
    if (oss && !lineTax.IsOss())
        return split; // checked on posting; a hand-changed batch stays unsplit
    split.rateHundredths = oss ? lineTax.rateHundredths : account->presetTaxRate * 100;
    split.country = oss ? lineTax.country : QString();
    if (IsReverseCharge(account->taxKind)) {
        // The amount is net; the VAT is owed and deducted at once.
        const qint64 vat = VatOnNet(cents, split.rateHundredths);
        split.taxes = {{books.TaxAccountFor(*account, true), vat},
                       {books.TaxAccountFor(*account, false), -vat}};
        return split;
    }
    const qint64 vat = VatInGross(cents, split.rateHundredths);
    split.netCents = cents - vat;
    split.taxes = {{books.TaxAccountFor(*account), vat}};
    return split;
}

} // namespace fibulon
