#pragma once

#include "kurse/kurse.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QTableWidget;

// "Kurse…": the monthly rates (one euro in the currency, as the Ministry of
// Finance's table writes them) that a settlement in another currency is
// booked at. Shows the rates known for the months asked about, or every
// rate of kurse.csv when none is asked about, and stores a typed rate in
// kurse.csv in the data folder, keeping the file's other lines.
class CKurseDlg : public QDialog {
    Q_OBJECT

public:
    // The months (yyyy * 100 + month) of one currency that the settlement in
    // the main dialog needs; none: the file's rates as they are.
    CKurseDlg(const QString& waehrung, const QList<int>& monate, QWidget* parent = nullptr);

    // Stores every rate typed or changed; the dialog closes when all are
    // stored. A text that is no rate, or a file that cannot be written, is
    // named in a message and the dialog stays open with what was typed.
    bool Speichern();
    // Whether a rate was stored since the dialog opened.
    bool Geaendert() const { return m_bGeaendert; }

    enum Spalte { SpalteMonat, SpalteWaehrung, SpalteKurs, SpalteQuelle };
    QTableWidget* m_tabelle = nullptr;
    QLabel* m_meldung = nullptr;

private:
    void ZeileAnhaengen(const QString& waehrung, int monat, const std::optional<CKurs>& kurs);
    // The rate typed in a row, when it is new or changed; the row's own
    // message when it is no rate.
    std::optional<CKurs> GetippterKurs(int zeile, QString& fehler) const;

    QString m_strOrdner;
    CKurse m_kurse;
    bool m_bGeaendert = false;
};
