#pragma once

#include "jahreslauf/jahres_uebersicht.h"

#include <QDate>
#include <QList>
#include <QString>

// One row of the list of a run: a settlement with its header and totals
// (never its rows, so that a year's list stays small), or a file that is
// none, with the reason.
struct CStapelEintrag {
    enum class Zustand {
        Neu,              // nothing of it in the books: the run posts it
        TeilweiseGebucht, // some month parts in the books: the run posts the rest
        Gebucht,          // every part in the books
        Rueckfrage,       // a single posting would ask first: left for the main dialog
        Fehler,           // cannot be read, or the checks or the host refused it
        Doppelt,          // a second copy of a settlement in the list
        KeineAbrechnung,  // not a settlement report (nor a VAT report beside one)
        UStBericht,       // a VAT report that fits no settlement of the list
    };

    QString m_strDatei;      // the settlement report's path
    QString m_strUStBericht; // the VAT report matched to it by period; empty when none
    QString m_strAbrechnungsId;
    QDate m_dateBeginn;
    QDate m_dateEnde;
    QDate m_dateEinzahlung;
    QString m_strMarktplatz; // the marketplace most of its rows name
    qint64 m_nAuszahlungCent = 0;
    qint64 m_nZeilen = 0;
    int m_nTeile = 0;        // month parts of its booking
    QList<int> m_arrGebucht; // the parts (from 1) in the books
    QString m_strBelege;     // "AZ-17, AZ-18": the documents of the parts in the books
    QDate m_dateGebucht;     // when the last of them was entered
    Zustand m_zustand = Zustand::Neu;
    QString m_strGrund; // the question, the message or the reason, for the states that have one
    QList<CJahresMonat> m_arrMonate; // what its plan books, per month

    // "neu", "gebucht am 18.12.2026 (Beleg AZ-17)", "Teil 1 von 2 gebucht",
    // "Rückfrage: …", "Fehler: …"
    QString ZustandText() const;
    // The run posts it (all of it, or the parts still missing).
    bool Offen() const {
        return m_zustand == Zustand::Neu || m_zustand == Zustand::TeilweiseGebucht;
    }
    // A settlement the run leaves for the user: a question or an error.
    bool Liegengeblieben() const {
        return Offen() || m_zustand == Zustand::Rueckfrage || m_zustand == Zustand::Fehler;
    }
    // "02.12.2026 – 16.12.2026"
    QString Zeitraum() const;
};
