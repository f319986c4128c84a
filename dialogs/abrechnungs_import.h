#pragma once

#include "sales/verkauf_data.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/abrechnungs_uebernahme.h"
#include "settlement/abrechnungs_zuordnung.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// A settlement in another currency whose months lack a monthly rate: read,
// but not taken into the list until the rates are known ("Kurse…").
struct CKursLuecke {
    QStringList m_arrPfade; // the files, to read them again then
    QString m_strWaehrung;
    QList<int> m_arrMonate; // its months, yyyy * 100 + month; 0: rows without any date
    bool IstLeer() const { return m_arrPfade.isEmpty(); }
};

// The main dialog's side of importing a settlement report, with Amazon's VAT
// transactions report when the user gives it too: the reading, matching and
// mapping happen in settlement/; here the files are asked for, bad input
// ends with a German message box that names the file and the problem (and
// the caller then changes nothing), and the questions around the import are
// shown.
class CAbrechnungsImport {
public:
    // Reads and maps the files (a settlement report, optionally a VAT
    // report; which is which by content). Nothing when a file cannot be
    // read, or when a settlement in another currency lacks a monthly rate:
    // luecke (when given) then says which.
    static std::optional<CAbrechnungsUebernahme> Vorbereiten(const QStringList& pfade,
                                                             const CImportKonten& konten,
                                                             CKursLuecke* luecke = nullptr);
    static std::optional<CAbrechnungsUebernahme> Vorbereiten(const QString& path,
                                                             const CImportKonten& konten) {
        return Vorbereiten(QStringList{path}, konten);
    }

    // The same, then the questions before the list changes: posted before?
    // (asked the register), replace the vorhanden sales of the list?
    // Nothing when a file cannot be read or an answer is "Nein".
    static std::optional<CAbrechnungsUebernahme>
    Einlesen(const QStringList& pfade, const CImportKonten& konten, CAbrechnungsBuchung& buchung,
             qsizetype vorhanden, CKursLuecke* luecke = nullptr);

    // After the sales are in the list: the import's hints, then the question
    // about rows that do not add up to the payout. The line that books the
    // difference when the user wants it.
    // A settlement in another currency gets the line in its own currency
    // too, in uebernahme.m_umrechnung.
    static std::optional<CVerkaufData> Nachfragen(CAbrechnungsUebernahme& uebernahme,
                                                  const CAmazonEinstellungen& einstellungen);

    // The file dialog: one settlement report, or it with its VAT report.
    // ordner is where it opens and, after a choice, the chosen folder.
    static QStringList DateienWaehlen(QWidget* parent, QString& ordner);

    // A question whose default answer is "Nein".
    static bool FrageJa(const QString& frage);
    // The register's report of a damaged file, once.
    static void ZeigeRegisterMeldung(CAbrechnungsBuchung& buchung);
};
