#pragma once

#include <QString>

class CProgramPath;

// The two settings buttons of the main dialog. CAmazonDlg::OnEinstellungen
// and CAmazonDlg::OnEinstellungenZuruecksetzen call these with their
// m_strSettingsPath (and ProgramPath()); all messages go through
// platform::MessageBox.

// Body of OnEinstellungen (button "Einstellungen"): tells the user that some
// changes take effect only after a restart, then opens the file in the
// desktop's editor (platform::OpenFile) without waiting for it and without
// reading it again. When the file cannot be opened, shows "Fehler beim
// Öffnen der Datei 'settings.ini'.". Returns whether it was opened.
bool OpenSettingsForEditing(const QString& settingsPath);

// Body of OnEinstellungenZuruecksetzen (button "Einstellungen
// zurücksetzen"): asks whether settings.ini should be overwritten with the
// defaults; on Yes copies the default file over it and says whether that
// worked. On No nothing happens. Nothing is reloaded: the values on the
// screen stay. Returns whether the file was reset.
bool ResetSettingsToDefaults(CProgramPath& paths, const QString& settingsPath);
