#include "settlement/ust_saetze.h"

#include "settlement/amazon_namen.h"

#include <array>
#include <cstdlib>

namespace {

// EU VAT rates in hundredths of a percent.
// Source: European Commission, Taxes in Europe Database (TEDB), as published
// in the data file of github.com/vatnode/eu-vat-rates-data, version
// 2026-06-06 (standard, reduced, super-reduced and parking rates), compared
// with the rate tables of 2025 that list the changes in Finland (25,5 % from
// 1 September 2024), Slovakia (23 % from 1 January 2025), Estonia (24 % from
// 1 July 2025) and Romania (21 % from 1 August 2025). Checked 2026.
// A change of a rate is one edit here; an old settlement with a rate that has
// since gone is then "unklar" unless Amazon's VAT report is given with it.
struct LandSaetze {
    char16_t land[3];
    std::array<int, 8> saetze; // ascending, 0 ends the list
};

constexpr LandSaetze kSaetze[] = {
    {u"AT", {1000, 1300, 1900, 2000}},
    {u"BE", {600, 1200, 2100}},
    {u"BG", {900, 2000}},
    {u"CY", {300, 500, 900, 1900}},
    {u"CZ", {1200, 2100}},
    {u"DE", {700, 1900}},
    {u"DK", {2500}},
    {u"EE", {900, 1300, 2400}},
    {u"ES", {400, 1000, 2100}},
    {u"FI", {1000, 1350, 2550}},
    {u"FR", {90, 105, 210, 550, 850, 1000, 1300, 2000}},
    {u"GR", {400, 600, 1300, 1700, 2400}},
    {u"HR", {500, 1300, 2500}},
    {u"HU", {500, 1800, 2700}},
    {u"IE", {900, 1350, 2300}},
    {u"IT", {400, 500, 1000, 2200}},
    {u"LT", {500, 1200, 2100}},
    {u"LU", {300, 800, 1400, 1700}},
    {u"LV", {500, 1200, 2100}},
    {u"MT", {500, 700, 1200, 1800}},
    {u"NL", {900, 2100}},
    {u"PL", {500, 800, 2300}},
    {u"PT", {600, 1300, 1600, 2200, 2300}},
    {u"RO", {1100, 2100}},
    {u"SE", {600, 1200, 2500}},
    {u"SI", {500, 950, 2200}},
    {u"SK", {500, 1900, 2300}},
};

// The marketplaces a German seller's settlements come from. Amazon.co.uk and
// the other marketplaces outside the EU have no EU country.
struct Marktplatz {
    const char16_t* name;
    char16_t land[3];
};

constexpr Marktplatz kMarktplaetze[] = {
    {u"amazon.de", u"DE"}, {u"amazon.fr", u"FR"}, {u"amazon.it", u"IT"},
    {u"amazon.es", u"ES"}, {u"amazon.nl", u"NL"}, {u"amazon.com.be", u"BE"},
    {u"amazon.pl", u"PL"}, {u"amazon.se", u"SE"}, {u"amazon.ie", u"IE"},
};

// The English names the VAT report uses in some years instead of codes: the
// member states (with the names they went by), and the countries outside the
// EU a German seller's goods go to most.
struct Landesname {
    const char16_t* name;
    char16_t land[3];
};

constexpr Landesname kLandesnamen[] = {
    {u"austria", u"AT"},        {u"belgium", u"BE"},         {u"bulgaria", u"BG"},
    {u"cyprus", u"CY"},         {u"czech republic", u"CZ"},  {u"czechia", u"CZ"},
    {u"germany", u"DE"},        {u"denmark", u"DK"},         {u"estonia", u"EE"},
    {u"spain", u"ES"},          {u"finland", u"FI"},         {u"france", u"FR"},
    {u"greece", u"GR"},         {u"croatia", u"HR"},         {u"hungary", u"HU"},
    {u"ireland", u"IE"},        {u"italy", u"IT"},           {u"lithuania", u"LT"},
    {u"luxembourg", u"LU"},     {u"latvia", u"LV"},          {u"malta", u"MT"},
    {u"netherlands", u"NL"},    {u"the netherlands", u"NL"}, {u"poland", u"PL"},
    {u"portugal", u"PT"},       {u"romania", u"RO"},         {u"sweden", u"SE"},
    {u"slovenia", u"SI"},       {u"slovakia", u"SK"},        {u"slovak republic", u"SK"},
    {u"united kingdom", u"GB"}, {u"great britain", u"GB"},   {u"switzerland", u"CH"},
    {u"norway", u"NO"},         {u"united states", u"US"},   {u"turkey", u"TR"},
    {u"liechtenstein", u"LI"},
};

const LandSaetze* Finden(QStringView land) {
    if (land.size() != 2)
        return nullptr;
    for (const LandSaetze& eintrag : kSaetze)
        if (land == QStringView(eintrag.land, 2))
            return &eintrag;
    return nullptr;
}

} // namespace

std::span<const int> CUStSaetze::Saetze(QStringView land) {
    const LandSaetze* eintrag = Finden(land);
    if (!eintrag)
        return {};
    std::size_t count = 0;
    while (count < eintrag->saetze.size() && eintrag->saetze[count] != 0)
        ++count;
    return std::span<const int>(eintrag->saetze.data(), count);
}

bool CUStSaetze::IstEuLand(QStringView land) {
    return Finden(land) != nullptr;
}

QString CUStSaetze::LandDesMarktplatzes(QStringView marktplatz) {
    const QStringView name = marktplatz.trimmed();
    // Asked once per item of a report: the country texts are made once and
    // shared, and the plain ASCII case is compared without Qt's folding.
    static const std::array<QString, std::size(kMarktplaetze)> laender = [] {
        std::array<QString, std::size(kMarktplaetze)> texte;
        for (std::size_t i = 0; i < texte.size(); ++i)
            texte[i] = QString(reinterpret_cast<const QChar*>(kMarktplaetze[i].land), 2);
        return texte;
    }();
    for (std::size_t i = 0; i < std::size(kMarktplaetze); ++i)
        if (amazonnamen::GleichAscii(name, QStringView(kMarktplaetze[i].name)))
            return laender[i];
    return QString();
}

QString CUStSaetze::LandAusBericht(QStringView text) {
    const QStringView name = text.trimmed();
    if (name.size() == 2) {
        if (amazonnamen::GleichAscii(name, QStringView(u"el")))
            return QStringLiteral("GR");
        return name.toString().toUpper();
    }
    for (const Landesname& eintrag : kLandesnamen)
        if (amazonnamen::GleichAscii(name, QStringView(eintrag.name)))
            return QString(reinterpret_cast<const QChar*>(eintrag.land), 2);
    return QString();
}

bool CUStSaetze::SatzPasst(qint64 nettoCent, qint64 ustCent, int satz, int zeilen) {
    // In units of a hundredth of a hundredth of a cent, so that all stays whole.
    const qint64 abstand = std::llabs(ustCent * 10000 - nettoCent * satz);
    const qint64 toleranz = static_cast<qint64>(zeilen < 1 ? 1 : zeilen) * (5000 + satz / 2);
    return abstand <= toleranz;
}

CUStSaetze::Treffer CUStSaetze::PassenderSatz(QStringView land, qint64 nettoCent, qint64 ustCent,
                                              int zeilen) {
    Treffer treffer;
    for (int satz : Saetze(land)) {
        if (!SatzPasst(nettoCent, ustCent, satz, zeilen))
            continue;
        if (treffer.m_passung != Passung::Keiner)
            return Treffer{Passung::Mehrere, 0};
        treffer = Treffer{Passung::Einer, satz};
    }
    return treffer;
}
