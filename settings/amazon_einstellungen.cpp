#include "settings/amazon_einstellungen.h"

#include "platform/ini_file.h"

namespace {

// Every text key of the section is read into a buffer of 100 characters.
constexpr qsizetype kMaxTextLength = 99;

} // namespace

CAmazonEinstellungen ReadAmazonEinstellungen(const QString& settingsPath,
                                             platform::IniLoadStatus* status) {
    const platform::IniFile file = platform::IniFile::Load(settingsPath, status);
    const QStringView section(kSectionAmazon);
    CAmazonEinstellungen values;
    auto readText = [&](QStringView key, QString& value) {
        value = file.GetString(section, key, value, kMaxTextLength);
    };
    readText(u"USt_Luxemburg", values.m_ldUStLuxemburg);
    readText(u"Feste_Gebühr_pro_Verkauf", values.m_ldFesteGebuehr);
    readText(u"Gegenkontonr_Amazongebühren_USt-Id", values.m_strGegenkontoUStId);
    readText(u"Gegenkontonr_Amazongebühren", values.m_strGegenkonto);
    readText(u"Geldkonto", values.m_strGeldkonto);
    values.m_nUStId = file.GetInt(section, u"Ich_habe_eine_USt-Id", 0);
    values.m_nPowerseller = file.GetInt(section, u"Ich_bin_Powerseller", 0);
    readText(u"Erlöskonto_Erstattungen", values.m_strErstattungskonto);
    readText(u"Konto_Einbehalt_Amazon", values.m_strEinbehaltkonto);
    readText(u"Konto_Werbekosten_Amazon", values.m_strWerbekostenkonto);
    readText(u"Konto_Erstattungen_Amazon", values.m_strErstattungenAmazonKonto);
    readText(u"Konto_Klärung", values.m_strKlaerungskonto);
    values.m_nNachMonatenTeilen = file.GetInt(section, u"Abrechnung_nach_Monaten_teilen", 1);
    readText(u"Konto_Abrechnungsübertrag", values.m_strUebertragskonto);
    readText(u"Erlöskonto_7_Prozent", values.m_strErloeskonto7);
    readText(u"Erlöskonto_OSS", values.m_strErloeskontoOSS);
    readText(u"Erlöskonto_IG_Lieferung", values.m_strErloeskontoIG);
    readText(u"Erlöskonto_Ausfuhr", values.m_strErloeskontoAusfuhr);
    readText(u"Erlöskonto_USt_durch_Amazon", values.m_strErloeskontoDurchAmazon);
    readText(u"Erlöskonto_Ausland_lokal", values.m_strErloeskontoAuslandLokal);
    readText(u"Gegenkontonr_Amazongebühren_DE_USt", values.m_strGegenkontoDeUSt);
    readText(u"Gegenkontonr_Amazongebühren_13b_EU", values.m_strGegenkonto13bEU);
    readText(u"Konto_Kursdifferenz_Aufwand", values.m_strKursdifferenzAufwand);
    readText(u"Konto_Kursdifferenz_Ertrag", values.m_strKursdifferenzErtrag);
    QString switchDate;
    readText(u"Amazongebühren_mit_deutscher_USt_ab", switchDate);
    const QDate date = QDate::fromString(switchDate.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (date.isValid())
        values.m_dateGebuehrenDeUStAb = date;
    return values;
}
