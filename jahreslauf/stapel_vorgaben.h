#pragma once

#include "kurse/kurse.h"
#include "money/ldstring.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_zuordnung.h"

#include <QString>

// What every settlement of a run is read and booked with, taken once at its
// start, as the main dialog takes them when it starts: the settings, the
// accounts of an import (with the rules of Amazon's row names) and the
// document circle the user chose for the run.
struct CStapelVorgaben {
    CAmazonEinstellungen m_einstellungen;
    CImportKonten m_konten;
    QString m_strBelegkreis; // empty: none, as the main dialog starts
    // Why the rules file was not used, when it was not; empty otherwise.
    QString m_strRegelMeldung;
    // The monthly rates of the data folder, for the year overview of a
    // settlement in another currency (read once per list).
    CKurse m_kurse;

    // The settings file at settingsPath, its revenue account and the rules file beside it.
    static CStapelVorgaben Aus(const QString& settingsPath, const QString& belegkreis);

    // The VAT percent of a sale's computed fees: none with a VAT id, as the
    // main dialog's check box empties the field.
    CLDString UStProzent() const {
        return m_einstellungen.m_nUStId != 0 ? CLDString(QStringLiteral("0,00"))
                                             : m_einstellungen.m_ldUStLuxemburg;
    }
};
