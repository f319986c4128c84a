/*
 * Gathers settings, accounts, row rules and rates into one object from which a run reads its
 * defaults.
 */
#include "jahreslauf/stapel_vorgaben.h"

#include "settings/presets.h"
#include "settlement/import_konten_vorgabe.h"
#include "settlement/zeilen_regeln_leser.h"

CStapelVorgaben CStapelVorgaben::Aus(const QString& settingsPath, const QString& belegkreis) {
    CStapelVorgaben vorgaben;
    vorgaben.m_einstellungen = ReadAmazonEinstellungen(settingsPath);
    vorgaben.m_konten =
        CImportKontenVorgabe::Aus(vorgaben.m_einstellungen, ReadDefaultAccount(settingsPath));
    CZeilenRegelnLeser::Geladen regeln = CZeilenRegelnLeser::LadenNebenEinstellungen(settingsPath);
    // This has to follow the assignment of m_konten, which replaces the whole structure and would
    // discard rules set earlier. The message beside them is kept for the caller to show.
    vorgaben.m_konten.m_zeilenRegeln = std::move(regeln.m_regeln);
    vorgaben.m_strRegelMeldung = regeln.m_strMeldung;
    vorgaben.m_strBelegkreis = belegkreis;
    // A damaged kurse.csv leaves such a settlement unconverted, as a missing rate would.
    vorgaben.m_kurse.Laden(CKurse::StandardOrdner());
    return vorgaben;
}
