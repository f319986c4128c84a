#include "settings/settings_read_warning.h"

#include "platform/message_box.h"

#include <QDir>

CSettingsReadWarning::CSettingsReadWarning(QObject* owner) : QObject(owner) {}

CSettingsReadWarning& CSettingsReadWarning::For(QObject* owner) {
    // Direct children only: a warning inside some other child (a dialog of
    // its own) belongs to that child.
    for (QObject* object = owner; object; object = object->parent())
        if (auto* warning =
                object->findChild<CSettingsReadWarning*>(QString(), Qt::FindDirectChildrenOnly))
            return *warning;
    return *new CSettingsReadWarning(owner);
}

void CSettingsReadWarning::Report(const QString& path, platform::IniLoadStatus status) {
    if (status != platform::IniLoadStatus::Unreadable) {
        m_bWarned = false;
        return;
    }
    if (m_bWarned)
        return;
    m_bWarned = true;
    platform::MessageBox(SettingsUnreadableText(path));
}

QString SettingsUnreadableText(const QString& path) {
    return QStringLiteral("Die Datei 'settings.ini' kann nicht gelesen werden. "
                          "Es gelten die Standardeinstellungen.\n\n%1")
        .arg(QDir::toNativeSeparators(path));
}
