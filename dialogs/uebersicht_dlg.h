#pragma once

#include "settlement/abrechnungs_uebersicht.h"

#include <QDialog>
#include <QWidget>

class QTreeWidget;

// A bar per figure of one booking: gross amounts of the treatments, the fee
// categories, the reserve and the payout, drawn to one scale, money in to
// the right, money out to the left of the zero line.
class CUebersichtsDiagramm : public QWidget {
    Q_OBJECT

public:
    explicit CUebersichtsDiagramm(const CUebersichtsTeil& teil, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Balken {
        QString m_strText;
        qint64 m_nCent = 0;
        bool m_bAuszahlung = false;
    };
    QList<Balken> m_arrBalken;
};

// "Übersicht": the settlement in the list at a glance before it is posted,
// per VAT treatment net, VAT and gross, per fee category and for the reserve
// their totals, the payout, the number of unclear items, each month of a
// settlement across a month end on a page of its own, and a bar chart of
// the same figures. A settlement in another currency shows, beside the
// euros booked, what its lines were in that currency and the rates
// ("Original"). It only shows: the figures come from
// CAbrechnungsUebersicht.
class CUebersichtDlg : public QDialog {
    Q_OBJECT

public:
    CUebersichtDlg(const CAbrechnungsUebersicht& uebersicht, const QString& titel,
                   QWidget* parent = nullptr);

    // The table of the whole settlement, for the tests: rows and cells as shown.
    QTreeWidget* m_treeGesamt = nullptr;

private:
    QWidget* Seite(const CUebersichtsTeil& teil, QTreeWidget** tabelle);
};
