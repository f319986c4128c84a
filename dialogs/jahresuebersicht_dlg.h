#pragma once

#include "jahreslauf/jahres_uebersicht.h"

#include <QDialog>
#include <QWidget>

class QTreeWidget;

// Per month a bar of the sales (gross) and one of Amazon's fees, and a line
// through the payouts, drawn to one scale.
class CJahresDiagramm : public QWidget {
    Q_OBJECT

public:
    explicit CJahresDiagramm(const CJahresUebersicht& jahr, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Monat {
        QString m_strName;
        qint64 m_nUmsatz = 0;
        qint64 m_nGebuehren = 0; // as a positive amount
        qint64 m_nAuszahlung = 0;
    };
    QList<Monat> m_arrMonate;
};

// "Jahresübersicht": the settlements of the list per month, the total and
// the chart; "Als CSV speichern…" writes the same table. It only shows:
// the figures come from CJahresUebersicht.
class CJahresuebersichtDlg : public QDialog {
    Q_OBJECT

public:
    CJahresuebersichtDlg(CJahresUebersicht jahr, QWidget* parent = nullptr);

    // Writes the table as CSV to pfad; a German message when it cannot.
    bool CsvSpeichern(const QString& pfad);
    void OnCsvSpeichern();

    QTreeWidget* m_tabelle = nullptr;

private:
    CJahresUebersicht m_jahr;
};
