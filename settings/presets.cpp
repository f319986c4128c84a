#include "settings/presets.h"

#include "platform/ini_file.h"

namespace {

constexpr qsizetype kMaxPresetLength = 999;
constexpr qsizetype kMaxAccountLength = 99;
constexpr int kPresetFields = 5;

} // namespace

CPreset ParsePreset(const QString& text) {
    CPreset preset;
    const QStringList tokens = text.split(u'|', Qt::SkipEmptyParts);
    const qsizetype count = std::min<qsizetype>(tokens.size(), kPresetFields);
    if (count > 0)
        preset.m_strLabel = tokens[0] == u"-" ? QStringLiteral(" ") : tokens[0];
    if (count > 1)
        preset.m_ldAbschlussgebuehr = tokens[1];
    if (count > 2)
        preset.m_ldProvision = tokens[2];
    if (count > 3)
        preset.m_ldVersandkosten = tokens[3];
    if (count > 4)
        preset.m_nOhneAbschlussgebuehr = platform::ParseLeadingInt(tokens[4]);
    return preset;
}

QStringList ReadPresets(const QString& settingsPath, platform::IniLoadStatus* status) {
    const platform::IniFile file = platform::IniFile::Load(settingsPath, status);
    QStringList presets;
    for (int n = 0;; ++n) {
        const QString key = QStringLiteral("Vorauswahl_Produktkategorie_%1").arg(n);
        QString value = file.GetString(kSectionEinzelverkauf, key, u"END", kMaxPresetLength);
        if (value == u"END")
            return presets;
        presets.append(std::move(value));
    }
}

QString ReadDefaultAccount(const QString& settingsPath, platform::IniLoadStatus* status) {
    return platform::IniFile::Load(settingsPath, status)
        .GetString(kSectionEinzelverkauf, u"Erlöskonto/Debitor", u"8400", kMaxAccountLength);
}
