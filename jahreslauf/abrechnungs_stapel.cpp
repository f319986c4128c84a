#include "jahreslauf/abrechnungs_stapel.h"

#include "posting/buchungs_absichten.h"
#include "posting/plan_bauer.h"
#include "posting/plan_einsteller.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/differenz_zeile.h"
#include "settlement/import_dateien.h"
#include "settlement/ust_bericht_leser.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString Name(const QString& pfad) {
    return QFileInfo(pfad).fileName();
}

// The marketplace most of the rows name ("Amazon.de"); rows without one
// (fees, transfers) do not count.
QString HaeufigsterMarktplatz(const CAbrechnung& abrechnung) {
    QHash<QStringView, qint64> anzahl;
    for (const CAbrechnungsZeile& zeile : abrechnung.m_arrZeilen)
        if (!zeile.m_strMarktplatz.isEmpty())
            ++anzahl[zeile.m_strMarktplatz];
    QStringView bester;
    qint64 meiste = 0;
    for (auto it = anzahl.cbegin(); it != anzahl.cend(); ++it)
        if (it.value() > meiste || (it.value() == meiste && it.key() < bester)) {
            bester = it.key();
            meiste = it.value();
        }
    return bester.toString();
}

QList<int> MonateDerZeilen(const CAbrechnung& abrechnung) {
    QSet<int> monate;
    for (const CAbrechnungsZeile& zeile : abrechnung.m_arrZeilen)
        if (zeile.m_nMonat > 0)
            monate.insert(zeile.m_nMonat);
    QList<int> liste(monate.begin(), monate.end());
    std::sort(liste.begin(), liste.end());
    return liste;
}

bool Umfasst(const QList<QDate>& berichtsMonate, const QList<int>& monate, const QDate& beginn,
             const QDate& ende) {
    if (berichtsMonate.isEmpty())
        return false;
    if (monate.isEmpty()) {
        if (!beginn.isValid() || !ende.isValid())
            return false;
        for (QDate m(beginn.year(), beginn.month(), 1); m <= ende; m = m.addMonths(1))
            if (!berichtsMonate.contains(m))
                return false;
        return true;
    }
    for (int monat : monate)
        if (!berichtsMonate.contains(QDate(monat / 100, monat % 100, 1)))
            return false;
    return true;
}

QString Beleg(const CGebuchteAbrechnung& b) {
    const QString kreis = b.m_strBelegkreis.trimmed();
    return kreis.isEmpty() ? QString::number(b.m_nBelegnummer)
                           : QStringLiteral("%1-%2").arg(kreis).arg(b.m_nBelegnummer);
}

CStapelEintrag Zeile(const QString& pfad, CStapelEintrag::Zustand zustand, const QString& grund) {
    CStapelEintrag eintrag;
    eintrag.m_strDatei = pfad;
    eintrag.m_zustand = zustand;
    eintrag.m_strGrund = grund;
    return eintrag;
}

} // namespace

CAbrechnungsStapel::CAbrechnungsStapel(const CStapelVorgaben& vorgaben,
                                       CAbrechnungsBuchung& register_,
                                       CBuchungsAbsichten* absichten)
    : m_vorgaben(vorgaben), m_register(register_), m_pAbsichten(absichten) {}

QStringList CAbrechnungsStapel::Dateien(const QStringList& pfade) {
    QStringList dateien;
    for (const QString& pfad : pfade) {
        const QFileInfo info(pfad);
        if (!info.isDir()) {
            dateien << pfad;
            continue;
        }
        const QDir ordner(pfad);
        for (const QString& name :
             ordner.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            dateien << ordner.filePath(name);
    }
    return dateien;
}

bool CAbrechnungsStapel::SindMehrere(const QStringList& pfade) {
    const QStringList dateien = Dateien(pfade);
    if (dateien.size() <= 1)
        return false;
    if (dateien.size() > 2)
        return true;
    // Two settlements, not one with its VAT report.
    return CImportDateien::ArtDerDatei(dateien[0]) == CImportDateien::Art::Abrechnung &&
           CImportDateien::ArtDerDatei(dateien[1]) == CImportDateien::Art::Abrechnung;
}

void CAbrechnungsStapel::Einlesen(const QStringList& pfade, const Pruefen& pruefen,
                                  const std::function<void(int, int)>& fortschritt) {
    m_arrEintraege.clear();
    m_arrBerichte.clear();
    const QStringList dateien = Dateien(pfade);
    // The VAT reports first: a settlement is matched to one when it is read.
    QStringList abrechnungen;
    QList<bool> sicher;
    for (const QString& datei : dateien) {
        const CImportDateien::Art art = CImportDateien::ArtDerDatei(datei);
        if (art == CImportDateien::Art::UStBericht)
            BerichtLesen(datei);
        else {
            abrechnungen << datei;
            sicher << (art == CImportDateien::Art::Abrechnung);
        }
    }
    for (qsizetype i = 0; i < abrechnungen.size(); ++i) {
        AbrechnungLesen(abrechnungen[i], sicher[i], pruefen);
        if (fortschritt)
            fortschritt(static_cast<int>(i + 1), static_cast<int>(abrechnungen.size()));
    }
    for (const Bericht& bericht : m_arrBerichte)
        if (!bericht.m_bZugeordnet)
            m_arrEintraege << Zeile(
                bericht.m_strPfad, CStapelEintrag::Zustand::UStBericht,
                QStringLiteral("Umsatzsteuerbericht ohne passende Abrechnung: keine Abrechnung der "
                               "Liste fällt in seine Monate."));
    Sortieren();
}

// Only its months are kept; it is read again with the settlement it fits.
void CAbrechnungsStapel::BerichtLesen(const QString& pfad) {
    const CUStBerichtLeser::Ergebnis gelesen = CUStBerichtLeser::LesenDatei(pfad);
    if (!gelesen.m_bGelesen) {
        m_arrEintraege << Zeile(pfad, CStapelEintrag::Zustand::Fehler,
                                QStringLiteral("Der Umsatzsteuerbericht '%1' lässt sich nicht "
                                               "lesen: %2")
                                    .arg(Name(pfad), gelesen.m_strFehler));
        return;
    }
    m_arrBerichte << Bericht{
        pfad,
        QList<QDate>(gelesen.m_bericht.m_arrMonate.begin(), gelesen.m_bericht.m_arrMonate.end()),
        false};
}

void CAbrechnungsStapel::AbrechnungLesen(const QString& pfad, bool sicherAbrechnung,
                                         const Pruefen& pruefen) {
    CAbrechnungsLeser::Ergebnis gelesen = CAbrechnungsLeser::LesenDatei(pfad);
    if (!gelesen.m_bGelesen) {
        m_arrEintraege << Zeile(pfad,
                                sicherAbrechnung ? CStapelEintrag::Zustand::Fehler
                                                 : CStapelEintrag::Zustand::KeineAbrechnung,
                                sicherAbrechnung ? gelesen.m_strFehler
                                                 : QStringLiteral("Keine Amazon-Abrechnung: ") +
                                                       gelesen.m_strFehler);
        return;
    }
    CAbrechnungsPlan::InEuroUmrechnen(gelesen.m_abrechnung, m_vorgaben);
    const CAbrechnung& a = gelesen.m_abrechnung;
    for (const CStapelEintrag& frueher : std::as_const(m_arrEintraege))
        if (frueher.m_zustand != CStapelEintrag::Zustand::Doppelt &&
            frueher.m_strAbrechnungsId == a.m_strAbrechnungsId &&
            !frueher.m_strAbrechnungsId.isEmpty()) {
            CStapelEintrag doppelt = Zeile(
                pfad, CStapelEintrag::Zustand::Doppelt,
                QStringLiteral("Doppelt: dieselbe Abrechnung wie '%1', nur einmal in der Liste")
                    .arg(Name(frueher.m_strDatei)));
            doppelt.m_strAbrechnungsId = a.m_strAbrechnungsId;
            doppelt.m_dateEinzahlung = a.m_dateEinzahlung;
            m_arrEintraege << doppelt;
            return;
        }
    CStapelEintrag eintrag;
    eintrag.m_strDatei = pfad;
    eintrag.m_strAbrechnungsId = a.m_strAbrechnungsId;
    eintrag.m_dateBeginn = a.m_dateBeginn;
    eintrag.m_dateEnde = a.m_dateEnde;
    eintrag.m_dateEinzahlung = a.m_dateEinzahlung;
    eintrag.m_strMarktplatz = HaeufigsterMarktplatz(a);
    eintrag.m_nAuszahlungCent = a.m_nGesamtbetragCent;
    eintrag.m_nZeilen = static_cast<qint64>(a.m_arrZeilen.size());
    eintrag.m_strUStBericht = PassenderBericht(MonateDerZeilen(a), a.m_dateBeginn, a.m_dateEnde);

    std::optional<CUStBericht> bericht;
    if (!eintrag.m_strUStBericht.isEmpty()) {
        CUStBerichtLeser::Ergebnis ust = CUStBerichtLeser::LesenDatei(eintrag.m_strUStBericht);
        if (ust.m_bGelesen)
            bericht = std::move(ust.m_bericht);
    }
    const CAbrechnungsPlan plan = CAbrechnungsPlan::Aus(
        CAbrechnungsUebernahme::Aus(a, m_vorgaben.m_konten, bericht ? &*bericht : nullptr),
        m_vorgaben);
    // The rows are not needed any more; the plan is dropped with this call.
    gelesen.m_abrechnung = CAbrechnung();
    Einordnen(eintrag, plan);
    if (pruefen && eintrag.Offen())
        pruefen(eintrag, plan);
    m_arrEintraege << std::move(eintrag);
}

// The first report whose months hold every month the settlement's rows
// were posted in.
QString CAbrechnungsStapel::PassenderBericht(const QList<int>& monate, const QDate& beginn,
                                             const QDate& ende) {
    for (Bericht& bericht : m_arrBerichte)
        if (Umfasst(bericht.m_arrMonate, monate, beginn, ende)) {
            bericht.m_bZugeordnet = true;
            return bericht.m_strPfad;
        }
    return QString();
}

void CAbrechnungsStapel::Einordnen(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan) {
    // Amounts in another currency without their rates add nothing to the
    // year's euros.
    eintrag.m_arrMonate = plan.m_uebernahme.m_bBetraegeInEuro
                              ? CJahresUebersicht::MonateDes(plan, m_vorgaben)
                              : QList<CJahresMonat>();
    ZustandBestimmen(eintrag, plan);
}

void CAbrechnungsStapel::ZustandBestimmen(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan) {
    eintrag.m_nTeile = static_cast<int>(plan.m_plan.m_arrBuchungen.size());
    eintrag.m_zustand = CStapelEintrag::Zustand::Neu;
    eintrag.m_strGrund.clear();
    if (ImRegister(eintrag) || OffeneAbsicht(eintrag, plan))
        return;
    const CAbrechnungsUebernahme& u = plan.m_uebernahme;
    if (!u.m_strWaehrung.isEmpty() && u.m_strWaehrung != u"EUR") {
        // Booked in euros at the monthly rates with what the bank credited:
        // a figure only the user can type.
        eintrag.m_zustand = CStapelEintrag::Zustand::Rueckfrage;
        eintrag.m_strGrund =
            QStringLiteral("Die Abrechnung lautet auf %1. Sie wird in Euro zu den Monatskursen "
                           "gebucht, mit dem Betrag, den die Bank gutgeschrieben hat: bitte "
                           "einzeln buchen (Doppelklick).%2")
                .arg(u.m_strWaehrung,
                     u.m_bBetraegeInEuro
                         ? QString()
                         : QStringLiteral(" Es fehlt noch ein Monatskurs (\"Kurse…\"); "
                                          "bis dahin fehlt sie in der "
                                          "Jahresübersicht."));
        return;
    }
    if (u.DifferenzCent() != 0) {
        eintrag.m_zustand = CStapelEintrag::Zustand::Rueckfrage;
        eintrag.m_strGrund = CDifferenzZeile::Frage(u.m_strAbrechnungsId, u.m_nSummeZeilenCent,
                                                    u.m_nGesamtbetragCent);
        return;
    }
    Unklar(eintrag, plan);
}

// True when the register decides: every part in the books, or it cannot be read.
bool CAbrechnungsStapel::ImRegister(CStapelEintrag& eintrag) {
    const QList<CGebuchteAbrechnung> buchungen = m_register.Buchungen(eintrag.m_strAbrechnungsId);
    if (const QString fehler = m_register.Lesefehler(); !fehler.isEmpty()) {
        eintrag.m_zustand = CStapelEintrag::Zustand::Fehler;
        eintrag.m_strGrund = fehler;
        return true;
    }
    eintrag.m_arrGebucht = m_register.GebuchteTeile(eintrag.m_strAbrechnungsId, eintrag.m_nTeile);
    QStringList belege;
    eintrag.m_dateGebucht = QDate();
    for (const CGebuchteAbrechnung& b : buchungen) {
        belege << Beleg(b);
        eintrag.m_dateGebucht = std::max(eintrag.m_dateGebucht, b.m_dateGebucht);
    }
    // As the poster decides: some parts of several in the books post the
    // rest unasked; any other posting before asks.
    if (eintrag.m_nTeile > 1 && !eintrag.m_arrGebucht.isEmpty() &&
        eintrag.m_arrGebucht.size() < eintrag.m_nTeile) {
        eintrag.m_zustand = CStapelEintrag::Zustand::TeilweiseGebucht;
        eintrag.m_strBelege = belege.join(QStringLiteral(", "));
        return false;
    }
    if (buchungen.isEmpty())
        return false;
    eintrag.m_zustand = CStapelEintrag::Zustand::Gebucht;
    if (eintrag.m_nTeile > 1 && belege.size() > eintrag.m_nTeile)
        belege = belege.mid(belege.size() - eintrag.m_nTeile);
    else if (eintrag.m_nTeile <= 1)
        belege = belege.mid(belege.size() - 1);
    eintrag.m_strBelege = belege.join(QStringLiteral(", "));
    return true;
}

// A part of it was sent and never confirmed: the poster would ask first.
bool CAbrechnungsStapel::OffeneAbsicht(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan) {
    if (!m_pAbsichten || m_pAbsichten->Pfad().isEmpty())
        return false;
    const std::optional<QList<CBuchungsAbsicht>> offene = m_pAbsichten->Offene();
    if (!offene) {
        eintrag.m_zustand = CStapelEintrag::Zustand::Fehler;
        eintrag.m_strGrund = m_pAbsichten->Fehler();
        return true;
    }
    for (const CPlanBuchung& teil : plan.m_plan.m_arrBuchungen) {
        if (eintrag.m_arrGebucht.contains(teil.m_nTeil))
            continue;
        for (const CBuchungsAbsicht& absicht : *offene)
            if (absicht.GleicherTeil(teil)) {
                eintrag.m_zustand = CStapelEintrag::Zustand::Rueckfrage;
                eintrag.m_strGrund = CPlanEinsteller::FrageBeiOffenerAbsicht(absicht);
                return true;
            }
    }
    return false;
}

void CAbrechnungsStapel::Unklar(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan) {
    const QString klaerung = m_vorgaben.m_einstellungen.m_strKlaerungskonto.trimmed();
    qint64 summe = 0;
    int anzahl = 0;
    for (const CVerkaufData& verkauf : plan.m_uebernahme.m_arrVerkaeufe) {
        if (verkauf.UStAngabe().m_art != CUStArt::Unklar &&
            verkauf.m_strKonto.trimmed() != klaerung)
            continue;
        ++anzahl;
        summe += std::abs(CPlanBauer::BetraegeDes(verkauf, 0.0).brutto.Cent());
    }
    if (summe <= kUnklarGrenzeCent)
        return;
    eintrag.m_zustand = CStapelEintrag::Zustand::Rueckfrage;
    eintrag.m_strGrund =
        QStringLiteral("%1 unklare Posten über zusammen %2 EUR (Umsatzsteuer nicht bestimmt oder "
                       "Zeilenart unbekannt, auf Konto %3). Bitte prüfen Sie die Abrechnung "
                       "einzeln, bevor sie gebucht wird.")
            .arg(anzahl)
            .arg(CCentBetrag(summe).Text(), klaerung);
}

// By deposit date, then settlement-id; what is no settlement at the end, in file order.
void CAbrechnungsStapel::Sortieren() {
    auto rang = [](const CStapelEintrag& e) { return e.m_strAbrechnungsId.isEmpty() ? 1 : 0; };
    std::stable_sort(m_arrEintraege.begin(), m_arrEintraege.end(),
                     [&](const CStapelEintrag& a, const CStapelEintrag& b) {
                         if (rang(a) != rang(b))
                             return rang(a) < rang(b);
                         if (rang(a) == 1)
                             return false;
                         if (a.m_dateEinzahlung != b.m_dateEinzahlung)
                             return a.m_dateEinzahlung < b.m_dateEinzahlung;
                         return a.m_strAbrechnungsId < b.m_strAbrechnungsId;
                     });
}
