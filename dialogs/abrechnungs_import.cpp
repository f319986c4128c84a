#include "dialogs/abrechnungs_import.h"

#include "money/ldstring.h"
#include "platform/message_box.h"
#include "settlement/abrechnungs_leser.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString Betrag(qint64 cents) {
    return CLDString::FormatAmount(static_cast<double>(cents) / 100.0);
}

void MeldeFehler(const QString& path, const QString& reason) {
    platform::MessageBox(QStringLiteral("Die Datei '%1' lässt sich nicht als Amazon-Abrechnung "
                                        "einlesen.\n\n%2\n\nEs wurde nichts geändert.")
                             .arg(QFileInfo(path).fileName(), reason));
}

} // namespace

std::optional<CAbrechnungsUebernahme> CAbrechnungsImport::Vorbereiten(const QString& path,
                                                                      const CImportKonten& konten) {
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        MeldeFehler(path, QStringLiteral("Das ist ein Ordner, keine Datei."));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        MeldeFehler(path, info.exists() ? QStringLiteral("Sie lässt sich nicht öffnen (keine "
                                                         "Leseberechtigung?).")
                                        : QStringLiteral("Sie existiert nicht."));
        return std::nullopt;
    }
    // Read with a limit: the size a FIFO or a growing file reports says nothing.
    const QByteArray bytes = file.read(kGroessteDatei + 1);
    if (bytes.size() > kGroessteDatei) {
        MeldeFehler(path, QStringLiteral("Sie ist größer als 512 MB; so groß ist keine "
                                         "Amazon-Abrechnung."));
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        MeldeFehler(path, QStringLiteral("Sie lässt sich nicht vollständig lesen."));
        return std::nullopt;
    }

    CAbrechnungsLeser::Ergebnis gelesen = CAbrechnungsLeser::Lesen(bytes);
    if (!gelesen.m_bGelesen) {
        MeldeFehler(path, gelesen.m_strFehler);
        return std::nullopt;
    }
    const CAbrechnung& abrechnung = gelesen.m_abrechnung;
    CAbrechnungsUebernahme uebernahme;
    uebernahme.m_arrVerkaeufe = CAbrechnungsZuordnung::Verkaeufe(abrechnung, konten);
    uebernahme.m_strAbrechnungsId = abrechnung.m_strAbrechnungsId;
    uebernahme.m_strUeberwiesen = Betrag(abrechnung.m_nGesamtbetragCent);
    uebernahme.m_dateEinzahlung = abrechnung.m_dateEinzahlung;
    uebernahme.m_nSummeZeilenCent = abrechnung.SummeDerZeilen();
    uebernahme.m_nGesamtbetragCent = abrechnung.m_nGesamtbetragCent;
    return uebernahme;
}

void CAbrechnungsImport::MeldeDifferenz(const CAbrechnungsUebernahme& u) {
    platform::MessageBox(
        QStringLiteral("Die Zeilen der Abrechnung %1 ergeben zusammen %2 EUR, Amazon nennt als "
                       "überwiesenen Betrag aber %3 EUR: ein Unterschied von %4 EUR.\n\nDie Abrechnung "
                       "wurde trotzdem eingelesen. Der 'Restbetrag' zeigt diesen Unterschied; "
                       "gebucht werden kann erst, wenn er geklärt ist, zum Beispiel mit einem "
                       "von Hand erfassten Verkauf über den fehlenden Betrag.")
            .arg(u.m_strAbrechnungsId, Betrag(u.m_nSummeZeilenCent), Betrag(u.m_nGesamtbetragCent),
                 Betrag(u.DifferenzCent())));
}
