#pragma once

#include <QByteArray>
#include <QString>

// Writes that are on the disk when they return: what a crash or a power cut
// right afterwards must still find (a booking about to be posted, a posting
// recorded). QFile leaves the data in the page cache; these call fsync on
// the file, and on its folder when the file was new.
namespace platform {

// Appends bytes to path, creating the file (and not its folder) when it is
// missing, and syncs. False with a German reason when any step failed; the
// file may then end in part of bytes.
bool AppendDurably(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Cuts path back to size bytes and syncs. False with a reason as above.
bool TruncateDurably(const QString& path, qint64 size, QString* reason = nullptr);

// Whether path can be opened for reading by this program now; false with
// the reason ("keine Berechtigung", …) when not.
bool CanOpenForReading(const QString& path, QString* reason = nullptr);

// The German text of a failed system call's errno: what the user can act on
// ("keine Berechtigung", "kein Platz mehr auf dem Datenträger", …).
QString SystemErrorText(int errorNumber);

} // namespace platform
