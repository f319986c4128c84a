#pragma once

#include "posting/rueckfragen.h"

#include <QString>
#include <QStringList>

// How a run answers the poster: it never asks. A question stops the
// settlement it is about (every question's "Nein" posts nothing) and is kept,
// so that the list can show it and the user can answer it in the main
// dialog; messages are kept for the settlement's row.
class CStapelRueckfragen : public CRueckfragen {
public:
    bool Frage(const QString& text, bool standardJa) override;
    void Meldung(const QString& text) override;

    // The first question asked; empty when none was.
    const QString& ErsteFrage() const { return m_strErsteFrage; }
    const QStringList& Meldungen() const { return m_arrMeldungen; }

private:
    QString m_strErsteFrage;
    QStringList m_arrMeldungen;
};
