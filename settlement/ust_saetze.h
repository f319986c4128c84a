#pragma once

#include <QString>
#include <QStringView>

#include <span>

// The VAT rates of the EU member states and the country of each Amazon
// marketplace, as data, and whether a rate explains the tax Amazon charged.
// Rates are in hundredths of a percent (1900 = 19 %, 550 = 5,5 %).
class CUStSaetze {
public:
    // Every rate a member state applies (standard, reduced, super-reduced,
    // parking, and regional ones such as Corsica's), ascending; empty for a
    // country outside the EU or an unknown code. Greece is "GR".
    static std::span<const int> Saetze(QStringView land);
    static bool IstEuLand(QStringView land);

    // The country of a marketplace as the settlement names it ("Amazon.de" ->
    // "DE", "Amazon.com.be" -> "BE"); empty for any other ("Non-Amazon", an
    // empty cell). Case does not matter.
    static QString LandDesMarktplatzes(QStringView marktplatz);

    // A country as Amazon's VAT report writes it, as a code: a two-letter
    // code as it is (upper case; Greece's "EL" becomes "GR"), an English name
    // ("GERMANY", "POLAND", "UNITED KINGDOM") as its code. A name Saldino
    // does not know gives nothing, so that an EU country spelt otherwise is
    // never taken for a country outside the EU.
    static QString LandAusBericht(QStringView text);

    // Whether Amazon's tax on a net amount comes from this rate. Amazon
    // rounds every row to the cent, either the tax of a net row
    // (round(net * rate)) or the net of a gross price (round(gross / (1 +
    // rate)), the tax being the rest). Either way a row's tax lies within half
    // a cent times (1 + rate) of net * rate, so the rate fits when
    //     |tax - net * rate| <= rows * 0.5 cent * (1 + rate)
    // where rows is the number of rounded rows that were added up (at least
    // one). For one row this is exactly "round(net * rate) equals the tax, or
    // the net is the rounded share of its gross"; it never accepts a
    // difference of a whole cent per row.
    static bool SatzPasst(qint64 nettoCent, qint64 ustCent, int satz, int zeilen);

    enum class Passung { Keiner, Einer, Mehrere };
    struct Treffer {
        Passung m_passung = Passung::Keiner;
        int m_nSatz = 0; // only for Passung::Einer
    };
    // The one rate of the country that fits; when none or several fit (a
    // small amount can fit two close rates) nothing is chosen.
    static Treffer PassenderSatz(QStringView land, qint64 nettoCent, qint64 ustCent, int zeilen);
};
