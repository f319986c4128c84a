#pragma once

#include "money/ldstring.h"
#include "sales/verkauf_data.h"

#include <QList>

#include <QStringList>

// The four reconciliation fields of the main dialog, in the order they are
// written: sum of the list's sums, fixed fees of all sales, all of Amazon's
// fees, and the remaining amount that must reach 0,00 before posting.
struct CAbgleichSummen {
    CLDString summeSummen;         // field 1011
    CLDString summeFesteGebuehren; // field 1016
    CLDString summeGebuehren;      // field 1019
    CLDString restbetrag;          // field 1012
};

// sums and fees are the texts of the list's "Summe" and "Abzgl. Gebühren"
// columns; saleCount is the number of sales (the highest sale number).
CAbgleichSummen BerechneAbgleich(const QString& ueberwiesen, const QStringList& sums,
                                 const QStringList& fees, int saleCount,
                                 const CLDString& vatPercent, const CLDString& festeGebuehr);

// The same from the two columns already added up: each text parsed as a
// double (CLDString::LeseBetrag) and added in list order, unrounded.
CAbgleichSummen BerechneAbgleich(const QString& ueberwiesen, double sumOfSums, double sumOfFees,
                                 int saleCount, const CLDString& vatPercent,
                                 const CLDString& festeGebuehr);

// The number of sales the fixed fee per sale is charged for: the sales with
// at least one product sale typed by hand. Amazon's settlement report has
// every fee of an imported sale in its fee figure already. Relies on the
// numbering being dense from 1, as RenumberSales and GetSaleNumber keep it.
int ZahlDerVerkaeufeMitFesterGebuehr(const QList<CVerkaufData>& sales);
