#pragma once

#include "money/ldstring.h"
#include "platform/ini_file.h"

#include <QDate>
#include <QString>

// Section "Amazon® Marketplace® Saldino": the fee rules and accounts of the
// main dialog. Read once while the main dialog initialises; a change in the
// file takes effect at the next start.
inline constexpr char16_t kSectionAmazon[] = u"Amazon® Marketplace® Saldino";

// The section's values as the file gives them. Texts are taken unchanged
// (cut to 99 characters); a missing key or file gives the default text
// exactly as written below, not a number formatted anew.
struct CAmazonEinstellungen {
    CLDString m_ldUStLuxemburg{QStringLiteral("15,00")};   // "USt_Luxemburg", percent
    CLDString m_ldFesteGebuehr{QStringLiteral("0,99")};    // "Feste_Gebühr_pro_Verkauf", net
    QString m_strGegenkontoUStId = QStringLiteral("3125"); // "Gegenkontonr_Amazongebühren_USt-Id"
    QString m_strGegenkonto = QStringLiteral("3100");      // "Gegenkontonr_Amazongebühren"
    QString m_strGeldkonto = QStringLiteral("1200");       // "Geldkonto"
    int m_nUStId = 0;                                      // "Ich_habe_eine_USt-Id"; set when not 0
    int m_nPowerseller = 0;                                // "Ich_bin_Powerseller"; set when not 0
    // Accounts of an imported settlement report. An empty refund account
    // books refunds on the revenue account ("Erlöskonto/Debitor").
    QString m_strErstattungskonto;                                 // "Erlöskonto_Erstattungen"
    QString m_strEinbehaltkonto = QStringLiteral("1360");          // "Konto_Einbehalt_Amazon"
    QString m_strWerbekostenkonto = QStringLiteral("4600");        // "Konto_Werbekosten_Amazon"
    QString m_strErstattungenAmazonKonto = QStringLiteral("2742"); // "Konto_Erstattungen_Amazon"
    QString m_strKlaerungskonto = QStringLiteral("1590");          // "Konto_Klärung"
    int m_nNachMonatenTeilen =
        1; // "Abrechnung_nach_Monaten_teilen"; 0 books a settlement in one booking
    QString m_strUebertragskonto = QStringLiteral("1360"); // "Konto_Abrechnungsübertrag"
    // Revenue accounts by VAT treatment of an imported sale (domestic 19 %
    // and unclear ones keep "Erlöskonto/Debitor" and the refund account).
    QString m_strErloeskonto7 = QStringLiteral("8300");           // "Erlöskonto_7_Prozent"
    QString m_strErloeskontoOSS = QStringLiteral("8320");         // "Erlöskonto_OSS"
    QString m_strErloeskontoIG = QStringLiteral("8125");          // "Erlöskonto_IG_Lieferung"
    QString m_strErloeskontoAusfuhr = QStringLiteral("8120");     // "Erlöskonto_Ausfuhr"
    QString m_strErloeskontoDurchAmazon = QStringLiteral("8338"); // "Erlöskonto_USt_durch_Amazon"
    // Shipped from and to the same country other than Germany: taxable there.
    QString m_strErloeskontoAuslandLokal = QStringLiteral("8339"); // "Erlöskonto_Ausland_lokal"
    // Amazon's fees of an imported settlement invoiced with German VAT.
    QString m_strGegenkontoDeUSt = QStringLiteral("3106"); // "Gegenkontonr_Amazongebühren_DE_USt"
    // Before that, with a VAT id: Luxembourg's services under reverse charge
    // (§ 13b Abs. 1 UStG), which is not the typed list's older account.
    QString m_strGegenkonto13bEU = QStringLiteral("3123"); // "Gegenkontonr_Amazongebühren_13b_EU"
    // "Amazongebühren_mit_deutscher_USt_ab" (dd.MM.yyyy): the first day Amazon
    // invoiced German VAT; a text that is no such date keeps this default.
    QDate m_dateGebuehrenDeUStAb = QDate(2024, 8, 1);
    // A settlement in another currency: what the bank credited beyond its
    // lines at the monthly rates (or short of them), SKR03 2660 "Erträge aus
    // der Währungsumrechnung" and 2150 "Aufwendungen aus der
    // Währungsumrechnung".
    QString m_strKursdifferenzAufwand = QStringLiteral("2150"); // "Konto_Kursdifferenz_Aufwand"
    QString m_strKursdifferenzErtrag = QStringLiteral("2660");  // "Konto_Kursdifferenz_Ertrag"
};

// Reads the section from the settings file at settingsPath (read once for
// all keys). Never fails: whatever cannot be read keeps its default.
// status, when given, says whether the file was read, missing or unreadable.
CAmazonEinstellungen ReadAmazonEinstellungen(const QString& settingsPath,
                                             platform::IniLoadStatus* status = nullptr);
