#include "dialogs/abrechnungs_import.h"

#include "platform/message_box.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_umrechnung.h"
#include "settlement/differenz_zeile.h"
#include "settlement/import_dateien.h"
#include "settlement/import_hinweise.h"
#include "settlement/ust_bericht_leser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

void MeldeFehler(const QString& path, const QString& art, const QString& reason) {
    platform::MessageBox(QStringLiteral("Die Datei '%1' lässt sich nicht als %2 "
                                        "einlesen.\n\n%3\n\nEs wurde nichts geändert.")
                             .arg(QFileInfo(path).fileName(), art, reason));
}

const QString kAbrechnung = QStringLiteral("Amazon-Abrechnung");
const QString kUStBericht = QStringLiteral("Umsatzsteuer-Transaktionsbericht");

// A settlement in another currency enters the list in euros only: without a
// rate for each of its months it is read but not taken over, since its
// amounts would otherwise stand in the list as if they were euros; luecke
// keeps it for "Kurse…".
bool InEuroUmrechnen(const QString& path, CAbrechnung& abrechnung, CKursLuecke* luecke) {
    if (abrechnung.IstInEuro())
        return true;
    CKurse kurse;
    const QString kursFehler = kurse.Laden(CKurse::StandardOrdner());
    const CAbrechnungsUmrechnung::Ergebnis umgerechnet =
        CAbrechnungsUmrechnung::Umrechnen(abrechnung, kurse);
    if (umgerechnet.m_bUmgerechnet)
        return true;
    const QString meldung = kursFehler.isEmpty() ? umgerechnet.m_strFehler
                                                 : umgerechnet.m_strFehler + u'\n' + kursFehler;
    if (umgerechnet.m_arrFehlendeMonate.isEmpty()) {
        MeldeFehler(path, kAbrechnung, meldung);
        return false;
    }
    if (luecke) {
        luecke->m_strWaehrung = abrechnung.m_strWaehrung;
        luecke->m_arrMonate = umgerechnet.m_arrMonate;
    }
    platform::MessageBox(QStringLiteral("Die Datei '%1' ist eingelesen, aber noch nicht in die "
                                        "Liste übernommen.\n\n%2\n\nSobald der Kurs gespeichert "
                                        "ist, wird die Abrechnung umgerechnet übernommen.\n\nEs "
                                        "wurde nichts geändert.")
                             .arg(QFileInfo(path).fileName(), meldung));
    return false;
}

std::optional<CUStBericht> LiesUStBericht(const QString& path) {
    CUStBerichtLeser::Ergebnis gelesen = CUStBerichtLeser::LesenDatei(path);
    if (!gelesen.m_bGelesen) {
        MeldeFehler(path, kUStBericht, gelesen.m_strFehler);
        return std::nullopt;
    }
    return std::move(gelesen.m_bericht);
}

} // namespace

std::optional<CAbrechnungsUebernahme> CAbrechnungsImport::Vorbereiten(const QStringList& pfade,
                                                                      const CImportKonten& konten,
                                                                      CKursLuecke* luecke) {
    const CImportDateien dateien = CImportDateien::Zuordnen(pfade);
    if (!dateien.m_strFehler.isEmpty()) {
        platform::MessageBox(dateien.m_strFehler + QStringLiteral("\n\nEs wurde nichts geändert."));
        return std::nullopt;
    }
    CAbrechnungsLeser::Ergebnis gelesen = CAbrechnungsLeser::LesenDatei(dateien.m_strAbrechnung);
    if (!gelesen.m_bGelesen) {
        MeldeFehler(dateien.m_strAbrechnung, kAbrechnung, gelesen.m_strFehler);
        return std::nullopt;
    }
    if (!InEuroUmrechnen(dateien.m_strAbrechnung, gelesen.m_abrechnung, luecke)) {
        if (luecke && !luecke->m_arrMonate.isEmpty())
            luecke->m_arrPfade = pfade;
        return std::nullopt;
    }
    std::optional<CUStBericht> bericht;
    if (!dateien.m_strUStBericht.isEmpty() && !(bericht = LiesUStBericht(dateien.m_strUStBericht)))
        return std::nullopt;
    if (!gelesen.m_strWarnung.isEmpty())
        platform::MessageBox(
            QStringLiteral("Die Datei '%1' wird eingelesen.\n\n%2")
                .arg(QFileInfo(dateien.m_strAbrechnung).fileName(), gelesen.m_strWarnung));
    const CUStBericht* ust = bericht ? &*bericht : nullptr;
    CAbrechnungsUebernahme uebernahme =
        CAbrechnungsUebernahme::Aus(gelesen.m_abrechnung, konten, ust);
    uebernahme.m_umrechnung =
        CUmrechnungsAngaben::Aus(gelesen.m_abrechnung, konten, ust, uebernahme.m_arrVerkaeufe);
    return uebernahme;
}

std::optional<CAbrechnungsUebernahme> CAbrechnungsImport::Einlesen(const QStringList& pfade,
                                                                   const CImportKonten& konten,
                                                                   CAbrechnungsBuchung& buchung,
                                                                   qsizetype vorhanden,
                                                                   CKursLuecke* luecke) {
    std::optional<CAbrechnungsUebernahme> uebernahme = Vorbereiten(pfade, konten, luecke);
    if (!uebernahme)
        return std::nullopt;
    const QString frage = buchung.FrageVorDemEinlesen(uebernahme->m_strAbrechnungsId);
    ZeigeRegisterMeldung(buchung);
    if (!frage.isEmpty() && !FrageJa(frage))
        return std::nullopt;
    if (vorhanden > 0 && !FrageJa(CAbrechnungsBuchung::FrageVorDemErsetzen(
                             vorhanden, uebernahme->m_strAbrechnungsId)))
        return std::nullopt;
    return uebernahme;
}

std::optional<CVerkaufData>
CAbrechnungsImport::Nachfragen(CAbrechnungsUebernahme& u,
                               const CAmazonEinstellungen& einstellungen) {
    if (const QString hinweise = CImportHinweise::Text(u, einstellungen); !hinweise.isEmpty())
        platform::MessageBox(hinweise);
    if (u.DifferenzCent() == 0 ||
        !FrageJa(CDifferenzZeile::Frage(u.m_strAbrechnungsId, u.m_nSummeZeilenCent,
                                        u.m_nGesamtbetragCent)))
        return std::nullopt;
    const CVerkaufData euro = CDifferenzZeile::Verkauf(u.DifferenzCent(), einstellungen);
    u.m_umrechnung.DifferenzAnhaengen(
        euro, CDifferenzZeile::Verkauf(u.m_umrechnung.m_nDifferenzOriginalCent, einstellungen));
    return euro;
}

QStringList CAbrechnungsImport::DateienWaehlen(QWidget* parent, QString& ordner) {
    QFileDialog dialog(
        parent, QStringLiteral("Amazon-Abrechnung einlesen"),
        ordner.isEmpty() ? QDir::homePath() : ordner,
        QStringLiteral("Amazon-Abrechnungen und Berichte (*.txt *.tsv *.csv);;Alle Dateien (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QStringList pfade = dialog.selectedFiles();
    ordner = QFileInfo(pfade.first()).absolutePath();
    return pfade;
}

bool CAbrechnungsImport::FrageJa(const QString& frage) {
    return platform::MessageBox(frage, platform::MessageButtons::YesNo,
                                platform::MessageIcon::Question,
                                platform::DefaultButton::Second) == platform::IDYES;
}

void CAbrechnungsImport::ZeigeRegisterMeldung(CAbrechnungsBuchung& buchung) {
    if (const QString meldung = buchung.RegisterMeldung(); !meldung.isEmpty())
        platform::MessageBox(meldung);
}
