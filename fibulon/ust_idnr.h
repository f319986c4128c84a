#pragma once

#include <QString>
#include <QStringView>

namespace fibulon {

// Whether a text is a VAT identification number of an EU member state as a
// booking line carries it: the country prefix (Greece "EL", Northern Ireland
// "XI") directly followed by the number, upper case, without blanks. The form
// is checked for every country; the check digit where its algorithm is
// public (AT, BE, CZ with eight digits, DE, EL, ES, FR with a numeric key,
// IT, NL, PL, SE); the others pass on their form alone.
bool IsValidUstIdNr(QStringView text);

// The two letters in front of a VAT id ("FR" of "FR12345678901").
inline QString UstIdNrPrefix(QStringView text) {
    return text.left(2).toString();
}

} // namespace fibulon
