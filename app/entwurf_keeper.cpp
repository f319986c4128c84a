#include "app/entwurf_keeper.h"

#include "dialogs/amazon_dlg.h"
#include "money/ldstring.h"
#include "platform/bounded_read.h"
#include "platform/folders.h"
#include "platform/message_box.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>

#include <utility>

namespace {

// Worth keeping: sales, or a payout that reads as something.
bool HoldsWork(const CEntwurf& entwurf) {
    return !entwurf.m_arrVerkaeufe.isEmpty() ||
           !IstNullBetrag(CLDString::LeseBetrag(entwurf.m_strUeberwiesen));
}

} // namespace

CEntwurfKeeper::CEntwurfKeeper(CAmazonDlg& dlg, QString path)
    : m_dlg(dlg), m_strPath(std::move(path)) {}

QString CEntwurfKeeper::DefaultPath() {
    const QString folder = platform::SaldinoDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/entwurf.json");
}

void CEntwurfKeeper::OfferRestore() {
    if (m_strPath.isEmpty())
        return;
    const QFileInfo info(m_strPath);
    if (!info.exists() && !info.isSymLink())
        return;
    // Only a regular file is read: a FIFO would block, a folder is no draft.
    std::optional<CEntwurf> entwurf;
    QByteArray bytes;
    if (info.isFile() && info.size() <= kMaxEntwurfBytes) {
        QFile file(m_strPath);
        if (file.open(QIODevice::ReadOnly)) {
            bytes = platform::ReadAtMost(file, kMaxEntwurfBytes + 1);
            entwurf = EntwurfLesen(bytes);
        }
    }
    if (!entwurf) {
        SetAside();
        return;
    }
    if (!HoldsWork(*entwurf)) {
        Remove();
        return;
    }
    if (!entwurf->m_arrVerkaeufe.isEmpty()) {
        const int answer = platform::MessageBox(
            QStringLiteral("Es gibt nicht gebuchte Verkäufe aus der letzten Sitzung. Sollen sie "
                           "wiederhergestellt werden?"),
            platform::MessageButtons::YesNo, platform::MessageIcon::Question,
            platform::DefaultButton::First);
        if (answer != platform::IDYES) {
            Remove();
            return;
        }
    }
    m_dlg.EntwurfWiederherstellen(*entwurf);
    m_bytesWritten = bytes;
}

void CEntwurfKeeper::Start() {
    CAmazonDlg& d = m_dlg;
    connect(&d, &CAmazonDlg::ArbeitGeaendert, this, &CEntwurfKeeper::ScheduleSave);
    connect(&d, &CAmazonDlg::BuchungEingestellt, this, &CEntwurfKeeper::OnBuchungEingestellt);
    connect(&d, &CAmazonDlg::BereitFuerNaechsteAuszahlung, this,
            &CEntwurfKeeper::OnBereitFuerNaechsteAuszahlung);
    // Closing the window is no change of the work, but the last moment to
    // keep it: a posting that broke off unconfirmed changes nothing the
    // signal above reports, and a save still queued would never run.
    connect(&d, &QDialog::finished, this, &CEntwurfKeeper::SaveNow);
    SaveNow();
}

// After the handler that made the change has run to its end: a state taken
// in the middle of one (a field written, the member not yet) is never kept.
void CEntwurfKeeper::ScheduleSave() {
    if (m_bSaveScheduled)
        return;
    m_bSaveScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bSaveScheduled = false;
            SaveNow();
        },
        Qt::QueuedConnection);
}

void CEntwurfKeeper::SaveNow() {
    if (m_strPath.isEmpty() || m_bDisabled || m_bHalted)
        return;
    const CEntwurf entwurf = m_dlg.EntwurfNehmen();
    if (!HoldsWork(entwurf)) {
        Remove();
        return;
    }
    const std::optional<QByteArray> bytes = EntwurfSchreiben(entwurf);
    if (!bytes) {
        // The last draft that could be kept stays; it is not replaced by a
        // file the next start could not read.
        ReportWriteFailure(QStringLiteral("Die Liste ist zu groß für den Entwurf (mehr als %1 MB).")
                               .arg(kMaxEntwurfBytes / (1024 * 1024)));
        return;
    }
    if (*bytes == m_bytesWritten)
        return;
    if (Write(*bytes))
        m_bytesWritten = *bytes;
}

// The host has the booking: a draft of it would offer the same sales for a
// second posting after a crash, so it goes at once, and nothing is written
// until the dialog has emptied the list.
void CEntwurfKeeper::OnBuchungEingestellt() {
    Remove();
    m_bHalted = true;
}

void CEntwurfKeeper::OnBereitFuerNaechsteAuszahlung() {
    m_bHalted = false;
    SaveNow();
}

bool CEntwurfKeeper::Write(const QByteArray& bytes) {
    const QString folder = QFileInfo(m_strPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        ReportWriteFailure(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder));
        return false;
    }
    QSaveFile file(m_strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ReportWriteFailure(QStringLiteral("Die Datei kann nicht geschrieben werden."));
        return false;
    }
    return true;
}

void CEntwurfKeeper::Remove() {
    m_bytesWritten.clear();
    const QFileInfo info(m_strPath);
    if (info.isFile())
        QFile::remove(m_strPath);
}

// Renamed, never deleted: it may hold work the user wants to read by hand.
void CEntwurfKeeper::SetAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_strPath + QStringLiteral(".unlesbar-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_strPath + QStringLiteral(".unlesbar-%1-%2").arg(stamp).arg(n);
    if (QFile::rename(m_strPath, aside)) {
        platform::MessageBox(
            QStringLiteral(
                "Die nicht gebuchten Verkäufe der letzten Sitzung können nicht gelesen "
                "werden: die Datei ist beschädigt oder stammt nicht von diesem Programm.\n\n"
                "Sie wurde nicht gelöscht, sondern umbenannt in:\n%1")
                .arg(QDir::toNativeSeparators(aside)));
        return;
    }
    // Writing a new draft would replace a file we cannot read; rather keep
    // none this session than destroy it.
    m_bDisabled = true;
    platform::MessageBox(
        QStringLiteral("Die nicht gebuchten Verkäufe der letzten Sitzung können nicht gelesen "
                       "werden: die Datei ist beschädigt oder stammt nicht von diesem Programm.\n\n"
                       "Sie lässt sich nicht umbenennen:\n%1\n\nIn dieser Sitzung werden "
                       "nicht gebuchte Verkäufe daher nicht gesichert.")
            .arg(QDir::toNativeSeparators(m_strPath)));
}

void CEntwurfKeeper::ReportWriteFailure(const QString& reason) {
    if (m_bWriteFailureReported)
        return;
    m_bWriteFailureReported = true;
    platform::MessageBox(
        QStringLiteral("Die nicht gebuchten Verkäufe können nicht gesichert werden:\n%1\n\n%2\n\n"
                       "Sollte das Programm unerwartet enden, gingen sie verloren.")
            .arg(QDir::toNativeSeparators(m_strPath), reason));
}
