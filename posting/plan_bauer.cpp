#include "posting/plan_bauer.h"

#include "posting/account_number.h"
#include "sales/ust_art.h"

namespace {

// Amazon's figure of an imported sale, exactly; nothing when the text is not
// in the plain form (a correction typed into an imported list).
std::optional<CPlanBauer::Betraege> AmazonsBetraege(const CVerkaufData& sale) {
    if (sale.HatBerechneteGebuehren())
        return std::nullopt;
    const std::optional<CCentBetrag> preis = CCentBetrag::GenauAusEingabe(sale.m_strVerkaufspreis);
    const std::optional<CCentBetrag> versand =
        CCentBetrag::GenauAusEingabe(sale.m_strVersandkosten);
    const std::optional<CCentBetrag> gebuehren =
        CCentBetrag::GenauAusEingabe(sale.m_strGebuehrenAbrechnung);
    if (!preis || !versand || !gebuehren)
        return std::nullopt;
    return CPlanBauer::Betraege{*versand + *preis, *gebuehren};
}

// The running sum of one line: typed sales summed as a CLDString keeps a
// sum (each new value rounded to cents when stored, the text made from the
// value as set), Amazon's figures in cents.
class Zeilensumme {
public:
    void Hinzu(const CVerkaufData& sale, double vat) {
        if (const std::optional<CPlanBauer::Betraege> amazon = AmazonsBetraege(sale)) {
            m_cent += amazon->brutto;
            return;
        }
        const double gross = BerechneGebuehrenWerte(LeseGebuehrenEingaben(sale), vat).brutto;
        m_set = m_sum + gross;
        m_sum = CLDString::AufCentRunden(m_set);
        m_bGetippt = true;
    }
    CCentBetrag Betrag() const {
        return m_bGetippt ? CCentBetrag::AusWert(m_set).betrag + m_cent : m_cent;
    }

private:
    double m_set = 0.0; // the value last given to the sum
    double m_sum = 0.0; // the sum as stored
    bool m_bGetippt = false;
    CCentBetrag m_cent;
};

CPlanZeile Verkaufszeile(const CVerkaufData& letzter, CCentBetrag betrag, const COssAngaben* oss) {
    CPlanZeile zeile;
    zeile.m_nKonto = AccountNumber(letzter.m_strKonto);
    zeile.m_strText = letzter.m_strBuchungstext;
    zeile.m_betrag = betrag;
    zeile.m_nUStArt = letzter.m_nUStArt;
    zeile.m_strUStIdKaeufer = letzter.m_strUStIdKaeufer;
    if (oss && oss->IstGesetzt()) {
        zeile.m_nUStSatz = oss->m_nSatz;
        zeile.m_strUStLand = oss->m_strLand;
        zeile.m_strUStUrsprung = oss->m_strUrsprung;
    }
    return zeile;
}

} // namespace

CPlanBauer::Betraege CPlanBauer::BetraegeDes(const CVerkaufData& sale, double vatPercent) {
    if (const std::optional<Betraege> amazon = AmazonsBetraege(sale))
        return *amazon;
    const CGebuehrenWerte v = BerechneGebuehrenWerte(LeseGebuehrenEingaben(sale), vatPercent);
    return Betraege{CCentBetrag::AusWert(v.brutto).betrag,
                    CCentBetrag::AusWert(v.gebuehren).betrag};
}

std::vector<int> CPlanBauer::Gruppen(const CVerkaufsZeilen& sales,
                                     const std::vector<COssAngaben>& oss) {
    const bool withOss = oss.size() == static_cast<std::size_t>(sales.size());
    std::vector<int> groups;
    groups.reserve(static_cast<std::size_t>(sales.size()));
    std::int32_t previousAccount = 0;
    int previousSale = 0;
    int group = 0;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const CVerkaufData& sale = sales[i];
        const std::int32_t account = AccountNumber(sale.m_strKonto);
        const bool ossChanges =
            withOss && i > 0 &&
            !(oss[static_cast<std::size_t>(i)] == oss[static_cast<std::size_t>(i - 1)]);
        // Each buyer's deliveries on a line of their own: the line names one VAT id.
        const bool buyerChanges = i > 0 && sale.m_strUStIdKaeufer != sales[i - 1].m_strUStIdKaeufer;
        if (account != previousAccount || sale.m_nVerkaufNr != previousSale || ossChanges ||
            buyerChanges)
            ++group;
        previousAccount = account;
        previousSale = sale.m_nVerkaufNr;
        groups.push_back(group);
    }
    return groups;
}

std::vector<COssAngaben> CPlanBauer::OssAngaben(const CVerkaufsZeilen& sales) {
    std::vector<COssAngaben> oss;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const CVerkaufData& sale = sales[i];
        if (sale.m_nUStArt != static_cast<int>(CUStArt::OSS))
            continue;
        if (oss.empty())
            oss.resize(static_cast<std::size_t>(sales.size()));
        oss[static_cast<std::size_t>(i)] =
            COssAngaben{sale.m_nUStSatz, sale.m_strUStLand, sale.m_strUStUrsprung};
    }
    return oss;
}

CPlanBuchung CPlanBauer::Kopf(const BookingHeader& kopf) {
    CPlanBuchung buchung;
    buchung.m_dateBuchungsdatum = kopf.buchungsdatum;
    buchung.m_dateErfasst = kopf.heute;
    buchung.m_strBelegkreis = kopf.belegkreis;
    buchung.m_nBelegnummer = kopf.belegnummer;
    buchung.m_strHauptbuchungstext = kopf.hauptbuchungstext;
    buchung.m_nGeldkonto = kopf.geldkonto;
    if (kopf.ueberwiesenCent) {
        buchung.m_betrag = *kopf.ueberwiesenCent;
    } else {
        // The field's text stays as it is in the header line.
        buchung.m_betrag = CCentBetrag::AusEingabe(kopf.ueberwiesen).betrag;
        buchung.m_strBetragText = kopf.ueberwiesen;
    }
    return buchung;
}

void CPlanBauer::GebuehrenzeileAnhaengen(const BookingHeader& kopf, CPlanBuchung& buchung) {
    const CCentBetrag gebuehren =
        kopf.summeGebuehrenCent ? -*kopf.summeGebuehrenCent
                                : CCentBetrag::AusWert(-kopf.summeGebuehren.GetValue()).betrag;
    if (gebuehren.IstNull())
        return;
    CPlanZeile zeile;
    zeile.m_art = CPlanZeile::Art::Gebuehren;
    zeile.m_nKonto = kopf.gegenkonto;
    zeile.m_strText = QStringLiteral("Gebühren Amazon");
    zeile.m_betrag = gebuehren;
    buchung.m_arrZeilen.append(zeile);
}

// A line of 0,00 books nothing. A settlement report puts a charge of its own
// into the fee line and leaves its sale's split line empty, so such lines are
// left out; a list typed by hand has none, as every sale's gross is checked.
CPlanBuchung CPlanBauer::Buchung(const BookingHeader& kopf, const CVerkaufsZeilen& sales,
                                 const CLDString& vatPercent, const std::vector<COssAngaben>& oss) {
    const bool withOss = oss.size() == static_cast<std::size_t>(sales.size());
    CPlanBuchung buchung = Kopf(kopf);
    buchung.m_arrZeilen.reserve(sales.size() + 1);
    const std::vector<int> groups = Gruppen(sales, oss);
    const double vat = vatPercent.GetValue();
    Zeilensumme summe;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        summe.Hinzu(sales[i], vat);
        const auto index = static_cast<std::size_t>(i);
        if (i + 1 < sales.size() && groups[index + 1] == groups[index])
            continue;
        if (const CCentBetrag betrag = summe.Betrag(); !betrag.IstNull()) {
            buchung.m_arrZeilen.append(
                Verkaufszeile(sales[i], betrag, withOss ? &oss[index] : nullptr));
            buchung.m_arrZeilen.last().m_nLetzterVerkauf = i;
        }
        summe = Zeilensumme();
    }
    GebuehrenzeileAnhaengen(kopf, buchung);
    return buchung;
}
