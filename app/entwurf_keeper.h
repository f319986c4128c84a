#pragma once

#include "sales/entwurf.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class CAmazonDlg;

// Keeps the main dialog's unposted work in one file, so that a crash, a
// logout or a closed window loses nothing typed:
// - written after every change (queued, once the handler that made it has
//   run to its end) and when the window closes, to a temporary file renamed
//   over the old one, so the file holds either the old or the new state,
//   never half of one; a posting that was not confirmed is part of it;
// - removed once the host has taken the booking, and whenever the list and
//   the payout are empty again;
// - offered back at the next start, after the host check: a draft with sales
//   asks whether to restore them (Ja restores, Nein deletes the draft); one
//   with nothing but a payout comes back without a question;
// - a draft that cannot be read (damaged, another program's, another
//   version's) is reported once and renamed aside, never deleted.
class CEntwurfKeeper : public QObject {
    Q_OBJECT

public:
    // path: the draft file; empty keeps nothing (no data folder known).
    CEntwurfKeeper(CAmazonDlg& dlg, QString path);

    // <data home>/saldino/entwurf.json, empty when the data home is unknown.
    static QString DefaultPath();

    // Once at start-up, after the host check and before Start.
    void OfferRestore();
    // From now on every change of the dialog's work is kept.
    void Start();
    // Writes (or removes) the draft for the dialog's state now.
    void SaveNow();

    const QString& Path() const { return m_strPath; }

private:
    void ScheduleSave();
    void OnBuchungEingestellt();
    void OnBereitFuerNaechsteAuszahlung();
    bool Write(const QByteArray& bytes);
    void Remove();
    void SetAside();
    void ReportWriteFailure(const QString& reason);

    CAmazonDlg& m_dlg;
    QString m_strPath;
    QByteArray m_bytesWritten; // what the file holds (empty: no file of ours)
    bool m_bSaveScheduled = false;
    bool m_bHalted = false;   // a posted booking is being cleared away
    bool m_bDisabled = false; // a foreign file could not be set aside
    bool m_bWriteFailureReported = false;
};
