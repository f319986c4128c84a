#include "jahreslauf/abrechnungs_plan.h"

#include "posting/account_number.h"
#include "posting/splittbuchung.h"
#include "sales/reconciliation.h"
#include "sales/verkauf_betraege.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_umrechnung.h"
#include "settlement/import_hinweise.h"
#include "settlement/ust_behandlung.h"
#include "settlement/ust_bericht_leser.h"

#include <QFileInfo>

namespace {

// Field 1019 as the dialog's totals fill it after the import.
CLDString SummeGebuehren(const CAbrechnungsUebernahme& u, const CStapelVorgaben& vorgaben) {
    CVerkaufBetraege betraege;
    betraege.Recompute(u.m_arrVerkaeufe, vorgaben.UStProzent());
    const CAmazonEinstellungen& e = vorgaben.m_einstellungen;
    return BerechneAbgleich(u.m_strUeberwiesen, betraege.SummeNetto(), betraege.SummeGebuehren(),
                            ZahlDerVerkaeufeMitFesterGebuehr(u.m_arrVerkaeufe),
                            vorgaben.UStProzent(),
                            e.m_nPowerseller != 0 ? CLDString(0.0) : e.m_ldFesteGebuehr)
        .summeGebuehren;
}

SplitBookingInput EingabeAus(const CAbrechnungsUebernahme& u, const CStapelVorgaben& vorgaben) {
    const CAmazonEinstellungen& e = vorgaben.m_einstellungen;
    SplitBookingInput eingabe;
    eingabe.ueberwiesen = CLDString(u.m_strUeberwiesen);
    eingabe.summeGebuehren = SummeGebuehren(u, vorgaben);
    eingabe.gegenkonto = CUStBehandlung::GebuehrenkontoImport(e, u.m_dateEnde);
    eingabe.geldkonto = e.m_strGeldkonto;
    eingabe.hauptbuchungstext = QStringLiteral("Amazon-Abrechnung ") + u.m_strAbrechnungsId;
    eingabe.buchungsdatum = CImportHinweise::Buchungsdatum(u);
    eingabe.sales = u.m_arrVerkaeufe;
    eingabe.abrechnung = true;
    return eingabe;
}

QString Datei(const QString& pfad) {
    return QFileInfo(pfad).fileName();
}

} // namespace

CAbrechnungsPlan CAbrechnungsPlan::Aus(CAbrechnungsUebernahme uebernahme,
                                       const CStapelVorgaben& vorgaben) {
    CAbrechnungsPlan p;
    p.m_uebernahme = std::move(uebernahme);
    p.m_eingabe = EingabeAus(p.m_uebernahme, vorgaben);
    BookingHeader kopf = CSplittbuchung::KopfAus(p.m_eingabe, vorgaben.m_strBelegkreis);
    // The payout exactly as the dialog's field shows it after the import.
    kopf.ueberwiesen = p.m_uebernahme.m_strUeberwiesen;
    const CAmazonEinstellungen& e = vorgaben.m_einstellungen;
    p.m_arrTeile = CMonatsteilung::TeileDerBuchung(
        p.m_eingabe.sales, p.m_uebernahme.m_strAbrechnungsId, kopf, e.m_nNachMonatenTeilen != 0,
        AccountNumber(e.m_strUebertragskonto), vorgaben.UStProzent());
    p.m_plan = CMonatsteilung::Plan(p.m_arrTeile, p.m_uebernahme.m_strAbrechnungsId,
                                    vorgaben.UStProzent());
    return p;
}

void CAbrechnungsPlan::InEuroUmrechnen(CAbrechnung& abrechnung, const CStapelVorgaben& vorgaben) {
    if (!abrechnung.IstInEuro())
        CAbrechnungsUmrechnung::Umrechnen(abrechnung, vorgaben.m_kurse);
}

std::optional<CAbrechnungsPlan> CAbrechnungsPlan::Lesen(const QString& pfad,
                                                        const QString& ustBericht,
                                                        const CStapelVorgaben& vorgaben,
                                                        QString& fehler) {
    CAbrechnungsLeser::Ergebnis gelesen = CAbrechnungsLeser::LesenDatei(pfad);
    if (!gelesen.m_bGelesen) {
        fehler = gelesen.m_strFehler;
        return std::nullopt;
    }
    std::optional<CUStBericht> bericht;
    if (!ustBericht.isEmpty()) {
        CUStBerichtLeser::Ergebnis ust = CUStBerichtLeser::LesenDatei(ustBericht);
        if (!ust.m_bGelesen) {
            fehler = QStringLiteral("Der Umsatzsteuerbericht '%1' lässt sich nicht lesen: %2")
                         .arg(Datei(ustBericht), ust.m_strFehler);
            return std::nullopt;
        }
        bericht = std::move(ust.m_bericht);
    }
    InEuroUmrechnen(gelesen.m_abrechnung, vorgaben);
    return Aus(CAbrechnungsUebernahme::Aus(gelesen.m_abrechnung, vorgaben.m_konten,
                                           bericht ? &*bericht : nullptr),
               vorgaben);
}
