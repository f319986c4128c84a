#pragma once

// What the settings file and its two buttons put before the user, written
// out once for every test that checks it. The texts are copied here, not
// taken from the code under test, so that a changed text fails the tests.
#include <QString>

inline const QString kRestartHint = QStringLiteral(
    "Die von Ihnen geänderten Einstellungen werden zum Teil erst bei Neustart des Moduls wirksam.");
inline const QString kOpenFailed = QStringLiteral("Fehler beim Öffnen der Datei 'settings.ini'.");
// The error box names the file's full path on its second line.
inline QString OpenFailedText(const QString& settingsPath) {
    return kOpenFailed + QStringLiteral("\n") + settingsPath;
}
inline const QString kResetQuestion = QStringLiteral("Möchten Sie tatsächlich die Datei "
                                                     "'settings.ini' mit den vorgegebenen "
                                                     "Standardwerten überschreiben?");
inline const QString kResetDone = QStringLiteral("Datei 'settings.ini' wurde zurückgesetzt.");
inline const QString kResetFailed = QStringLiteral("Zurücksetzen der Einstellungen gescheitert.");

// The keys of section "Amazon® Marketplace® Saldino" with the values the
// program would use without them; a test puts its own keys before these,
// since the first key of a name wins.
inline constexpr char kAmazonSectionHeader[] = "[Amazon® Marketplace® Saldino]\n";
inline constexpr char kAmazonDefaultKeys[] = "USt_Luxemburg=15,00\n"
                                             "Feste_Gebühr_pro_Verkauf=0,99\n"
                                             "Gegenkontonr_Amazongebühren_USt-Id=3125\n"
                                             "Gegenkontonr_Amazongebühren=3100\n"
                                             "Geldkonto=1200\n"
                                             "Ich_habe_eine_USt-Id=0\n"
                                             "Ich_bin_Powerseller=0\n";
