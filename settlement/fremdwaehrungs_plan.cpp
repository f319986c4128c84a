#include "settlement/fremdwaehrungs_plan.h"

#include "posting/account_number.h"
#include "posting/plan_bauer.h"
#include "settlement/abrechnung.h"
#include "settlement/monatsteilung.h"

#include <optional>

namespace {

// The rate of a part: of its month, or, for a booking in one part, the one
// rate all its months share.
std::optional<CKurs> KursDesTeils(const CPlanBuchung& buchung,
                                  const CFremdwaehrungsPlan::Eingabe& e) {
    std::optional<CKurs> gefunden;
    for (const auto& [monat, kurs] : e.m_arrKurse) {
        if (buchung.m_dateMonat.isValid() &&
            monat != buchung.m_dateMonat.year() * 100 + buchung.m_dateMonat.month())
            continue;
        if (gefunden && !(*gefunden == kurs))
            return std::nullopt;
        gefunden = kurs;
    }
    return gefunden;
}

// The original twin of a line: the same kind, closing the same sale.
const CPlanZeile* Zwilling(const CPlanBuchung& original, const CPlanZeile& zeile) {
    for (const CPlanZeile& o : original.m_arrZeilen)
        if (o.m_art == zeile.m_art && o.m_nLetzterVerkauf == zeile.m_nLetzterVerkauf)
            return &o;
    return nullptr;
}

// A line of sales or fees with its original; a line whose twin booked 0,00
// (and so was left out) has an original of 0,00.
bool ZeileUmrechnen(CPlanZeile& zeile, const CPlanBuchung& original, const QString& waehrung,
                    const CKurs& kurs) {
    const CPlanZeile* o = Zwilling(original, zeile);
    const CCentBetrag betrag = o ? o->m_betrag : CCentBetrag();
    const CCentErgebnis euro = kurs.InEuro(betrag);
    if (!euro.Ok())
        return false;
    zeile.m_originalBetrag = betrag;
    zeile.m_strOriginalWaehrung = waehrung;
    zeile.m_kurs = kurs;
    zeile.m_betrag = euro.betrag;
    return true;
}

// Every line of sales and fees of one part; transit lines stay in euros.
bool TeilUmrechnen(CPlanBuchung& buchung, const CPlanBuchung& original,
                   const CFremdwaehrungsPlan::Eingabe& e) {
    const std::optional<CKurs> kurs = KursDesTeils(buchung, e);
    if (!kurs)
        return true;
    for (CPlanZeile& zeile : buchung.m_arrZeilen)
        if (zeile.m_art != CPlanZeile::Art::Uebertrag &&
            !ZeileUmrechnen(zeile, original, e.m_strWaehrung, *kurs))
            return false;
    return true;
}

// The last part's transit lines carry the earlier parts' amounts, in order.
void UebertraegeSetzen(CBuchungsplan& plan) {
    CPlanBuchung& letzte = plan.m_arrBuchungen.last();
    qsizetype frueher = 0;
    for (CPlanZeile& zeile : letzte.m_arrZeilen)
        if (zeile.m_art == CPlanZeile::Art::Uebertrag && frueher < plan.m_arrBuchungen.size() - 1)
            zeile.m_betrag = plan.m_arrBuchungen[frueher++].m_betrag;
}

// The line that takes what the bank credited beyond the converted lines (or
// short of them), before the fee line.
void KursdifferenzAnhaengen(CPlanBuchung& buchung, const CFremdwaehrungsPlan::Eingabe& e) {
    const CCentBetrag differenz = e.m_gutgeschrieben - buchung.SummeDerZeilen();
    buchung.m_betrag = e.m_gutgeschrieben;
    buchung.m_strBetragText.clear();
    if (differenz.IstNull())
        return;
    CPlanZeile zeile;
    zeile.m_art = CPlanZeile::Art::Kursdifferenz;
    zeile.m_nKonto = differenz > CCentBetrag() ? e.m_nKontoErtrag : e.m_nKontoAufwand;
    zeile.m_strText = CFremdwaehrungsPlan::Kursdifferenztext(e.m_strAbrechnungsId);
    zeile.m_betrag = differenz;
    qsizetype stelle = buchung.m_arrZeilen.size();
    if (stelle > 0 && buchung.m_arrZeilen.last().m_art == CPlanZeile::Art::Gebuehren)
        --stelle;
    buchung.m_arrZeilen.insert(stelle, zeile);
}

} // namespace

QString CFremdwaehrungsPlan::Kursdifferenztext(const QString& abrechnungsId) {
    return QStringLiteral("Kursdifferenz Amazon-Abrechnung ") + abrechnungsId;
}

CFremdwaehrungsPlan::Eingabe CFremdwaehrungsPlan::Aus(const CAbrechnung& a,
                                                      CCentBetrag gutgeschrieben,
                                                      std::int32_t kontoAufwand,
                                                      std::int32_t kontoErtrag) {
    Eingabe e;
    e.m_strAbrechnungsId = a.m_strAbrechnungsId;
    e.m_strWaehrung = a.m_strWaehrung;
    e.m_arrKurse = a.m_arrKurse;
    e.m_gutgeschrieben = gutgeschrieben;
    e.m_nKontoAufwand = kontoAufwand;
    e.m_nKontoErtrag = kontoErtrag;
    return e;
}

CBuchungsplan CFremdwaehrungsPlan::PlanDerOriginale(const QList<CVerkaufData>& originale,
                                                    const QString& abrechnungsId,
                                                    BookingHeader kopf, bool nachMonaten,
                                                    std::int32_t uebertragskonto,
                                                    const CLDString& ustLuxemburg) {
    CCentBetrag netto, gebuehren;
    for (const CVerkaufData& v : originale) {
        const CPlanBauer::Betraege b = CPlanBauer::BetraegeDes(v, ustLuxemburg.GetValue());
        netto += b.brutto - b.gebuehren;
        gebuehren += b.gebuehren;
    }
    kopf.ueberwiesen = netto.Text();
    kopf.summeGebuehren = gebuehren.Text();
    kopf.ueberwiesenCent.reset();
    kopf.summeGebuehrenCent.reset();
    const QList<CBuchungsTeil> teile = CMonatsteilung::TeileDerBuchung(
        originale, abrechnungsId, kopf, nachMonaten, uebertragskonto, ustLuxemburg);
    return CMonatsteilung::Plan(teile, abrechnungsId, ustLuxemburg);
}

QString CFremdwaehrungsPlan::InEuroBuchen(CBuchungsplan& plan, const CUmrechnungsAngaben& angaben,
                                          const Liste& liste,
                                          std::optional<CCentBetrag> gutgeschrieben,
                                          const CAmazonEinstellungen& einstellungen) {
    const std::optional<QList<CVerkaufData>> originale = angaben.Originale(liste.m_arrVerkaeufe);
    if (!originale)
        return QStringLiteral("Die Abrechnung %1 lautet auf %2, und ihre Beträge in der Liste "
                              "wurden nach dem Einlesen geändert. Sie lässt sich nur mit den "
                              "Beträgen buchen, die Amazon in %2 abgerechnet hat: bitte lesen Sie "
                              "die Abrechnung erneut ein.")
            .arg(liste.m_strAbrechnungsId, angaben.m_strWaehrung);
    if (!gutgeschrieben)
        return QStringLiteral("Bitte tragen Sie unter \"Gutgeschrieben (EUR)\" den Betrag in Euro "
                              "ein, den die Bank für die Abrechnung %1 gutgeschrieben hat.")
            .arg(liste.m_strAbrechnungsId);
    const CBuchungsplan original = PlanDerOriginale(
        *originale, liste.m_strAbrechnungsId, liste.m_kopf, einstellungen.m_nNachMonatenTeilen != 0,
        AccountNumber(einstellungen.m_strUebertragskonto), liste.m_ldUStLuxemburg);
    Eingabe e;
    e.m_strAbrechnungsId = liste.m_strAbrechnungsId;
    e.m_strWaehrung = angaben.m_strWaehrung;
    e.m_arrKurse = angaben.m_arrKurse;
    e.m_gutgeschrieben = *gutgeschrieben;
    e.m_nKontoAufwand = AccountNumber(einstellungen.m_strKursdifferenzAufwand);
    e.m_nKontoErtrag = AccountNumber(einstellungen.m_strKursdifferenzErtrag);
    return Anwenden(plan, original, e);
}

QString CFremdwaehrungsPlan::Anwenden(CBuchungsplan& plan, const CBuchungsplan& original,
                                      const Eingabe& e) {
    if (plan.m_arrBuchungen.isEmpty() ||
        plan.m_arrBuchungen.size() != original.m_arrBuchungen.size() || e.m_arrKurse.empty())
        return QStringLiteral("Die Buchung der Abrechnung passt nicht zu ihren Beträgen in der "
                              "Fremdwährung; bitte lesen Sie die Abrechnung erneut ein.");
    CBuchungsplan neu = plan;
    for (qsizetype i = 0; i < neu.m_arrBuchungen.size(); ++i) {
        CPlanBuchung& buchung = neu.m_arrBuchungen[i];
        if (!TeilUmrechnen(buchung, original.m_arrBuchungen[i], e))
            return QStringLiteral("Die Abrechnung %1 ist in Euro umgerechnet zu groß, um sie auf "
                                  "den Cent genau zu buchen.")
                .arg(e.m_strAbrechnungsId);
        if (i + 1 < neu.m_arrBuchungen.size()) {
            buchung.m_betrag = buchung.SummeDerZeilen();
            buchung.m_strBetragText.clear();
        }
    }
    UebertraegeSetzen(neu);
    KursdifferenzAnhaengen(neu.m_arrBuchungen.last(), e);
    plan = std::move(neu);
    return QString();
}
