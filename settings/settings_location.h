#pragma once

#include <QString>

class CProgramPath;

// Where settings.ini lives: the user's application-data folder, then
// "Fibulon", "module", "Amazon® Marketplace® Saldino". The default copy lies
// beside the program. The module never writes a key; it only copies the
// default file into place.
//
// The main dialog's constructor runs PrepareSettingsFile once and keeps the
// result in m_strSettingsPath for the whole run.

// The name the main dialog gives CProgramPath::m_strFolderName.
inline constexpr char16_t kSettingsFolderName[] = u"Fibulon";
// The folders below it, separated by "/".
inline constexpr char16_t kSettingsRelativePath[] = u"module/Amazon® Marketplace® Saldino";
inline constexpr char16_t kSettingsFileName[] = u"settings.ini";

// Creates the folder chain application-data folder / paths.m_strFolderName /
// the parts of relativePath (split at "/"), one level at a time, and returns
// the deepest folder reached:
//   - the empty text when the application-data folder cannot be determined;
//   - the first folder that can neither be created nor found as a folder,
//     the chain stopping there (a folder that exists already is no error);
//   - else the last folder of the chain.
QString CreateSettingsFolder(CProgramPath& paths, const QString& relativePath);

// Sets paths.m_strFolderName to "Fibulon", creates the folder chain and
// returns the settings path: that folder and "/settings.ini". When the
// chain stopped early the path points into a folder that does not exist;
// every read then gives the defaults.
QString BuildSettingsPath(CProgramPath& paths);

// Copies the default settings.ini from the program folder to settingsPath.
// With overwrite false an existing file is kept and the result is false;
// with overwrite true it is replaced. True when the copy was made.
bool CopyDefaultSettings(CProgramPath& paths, const QString& settingsPath, bool overwrite);

// What the main dialog's constructor does: BuildSettingsPath, then
// CopyDefaultSettings without overwriting (so only a user without a settings
// file gets the default one; the result is not looked at). Returns the
// settings path.
QString PrepareSettingsFile(CProgramPath& paths);
