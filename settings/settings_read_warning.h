#pragma once

#include "platform/ini_file.h"

#include <QObject>
#include <QString>

// Tells the user when settings.ini is there but cannot be read (no
// permission, a folder in its place, ...), without nagging: the file is read
// at start-up and twice at every opening of the single-sale dialog, and a
// box at each of those reads would stand between the user and every sale.
//
// So one warning per stretch of trouble: the first unreadable read warns,
// later unreadable reads stay silent, and a read that works (or finds no file
// at all, which is normal and never reported) ends the stretch, so the next
// unreadable read warns again.
//
// The main dialog owns one for the whole run (a child object, found through
// For); the single-sale dialog reaches it through its parent chain, so its
// start-up warning counts for the openings that follow. A single-sale dialog
// without such a parent gets one of its own for its one opening.
class CSettingsReadWarning : public QObject {
    Q_OBJECT

public:
    explicit CSettingsReadWarning(QObject* owner);

    // The warning that owner or the nearest of its ancestors holds; when none
    // holds one, a new one owned by owner.
    static CSettingsReadWarning& For(QObject* owner);

    // Called after every read of the settings file at path.
    void Report(const QString& path, platform::IniLoadStatus status);

private:
    bool m_bWarned = false;
};

// The text of the warning: the file cannot be read, the defaults apply, and
// where it is.
QString SettingsUnreadableText(const QString& path);
