#include "app/stapel_kommando.h"

#include "jahreslauf/abrechnungs_stapel.h"
#include "jahreslauf/jahres_uebersicht.h"
#include "jahreslauf/stapel_lauf.h"
#include "jahreslauf/stapel_rueckfragen.h"
#include "platform/host_bus.h"
#include "platform/instance_lock.h"
#include "platform/program_path.h"
#include "posting/buchungs_absichten.h"
#include "posting/host_attachment.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "settings/settings_location.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/gebuchte_abrechnungen.h"

#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <cstring>

namespace {

constexpr char kAlleBuchen[] = "--alle-buchen";
constexpr char kJahresuebersicht[] = "--jahresuebersicht";

struct Aufruf {
    QString m_strBelegkreis;
    QStringList m_arrPfade;
    QString m_strFehler;
};

Aufruf Lesen(const QStringList& arguments) {
    Aufruf aufruf;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String(kAlleBuchen) || a == QLatin1String(kJahresuebersicht))
            continue;
        if (a == QLatin1String("--belegkreis") && i + 1 < arguments.size())
            aufruf.m_strBelegkreis = arguments[++i];
        else if (a.startsWith(QLatin1String("--belegkreis=")))
            aufruf.m_strBelegkreis = a.mid(13);
        else if (a.startsWith(u'-'))
            aufruf.m_strFehler = QStringLiteral("Unbekannte Option '%1'.").arg(a);
        else if (!QFileInfo::exists(a))
            aufruf.m_strFehler = QStringLiteral("'%1' gibt es nicht.").arg(a);
        else
            aufruf.m_arrPfade << a;
        if (!aufruf.m_strFehler.isEmpty())
            return aufruf;
    }
    if (aufruf.m_arrPfade.isEmpty())
        aufruf.m_strFehler = QStringLiteral("Keine Abrechnung angegeben.");
    return aufruf;
}

QTextStream& Aus() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

QString ZeileVon(const CStapelEintrag& e) {
    if (e.m_strAbrechnungsId.isEmpty() || e.m_zustand == CStapelEintrag::Zustand::Doppelt)
        return QStringLiteral("%1: %2").arg(QFileInfo(e.m_strDatei).fileName(), e.ZustandText());
    return QStringLiteral("Abrechnung %1 (%2, %3 EUR): %4")
        .arg(e.m_strAbrechnungsId, e.Zeitraum(), CCentBetrag(e.m_nAuszahlungCent).Text(),
             QString(e.ZustandText()).replace(u'\n', u' '));
}

QString Zusammenfassung(const QList<CStapelEintrag>& eintraege, int jetztGebucht) {
    int abrechnungen = 0, gebucht = 0, rueckfragen = 0, fehler = 0, offen = 0;
    for (const CStapelEintrag& e : eintraege) {
        if (e.m_strAbrechnungsId.isEmpty() && e.m_zustand != CStapelEintrag::Zustand::Fehler)
            continue;
        if (e.m_zustand == CStapelEintrag::Zustand::Doppelt)
            continue;
        ++abrechnungen;
        gebucht += e.m_zustand == CStapelEintrag::Zustand::Gebucht;
        rueckfragen += e.m_zustand == CStapelEintrag::Zustand::Rueckfrage;
        fehler += e.m_zustand == CStapelEintrag::Zustand::Fehler;
        offen += e.Offen();
    }
    return QStringLiteral("%1: %2 jetzt gebucht, %3 im Buchungsstapel, %4 mit "
                          "Rückfrage, %5 mit Fehler, %6 nicht gebucht.")
        .arg(abrechnungen == 1 ? QStringLiteral("1 Abrechnung")
                               : QStringLiteral("%1 Abrechnungen").arg(abrechnungen))
        .arg(jetztGebucht)
        .arg(gebucht)
        .arg(rueckfragen)
        .arg(fehler)
        .arg(offen);
}

// The year as CSV: no host is asked and nothing is posted; files that
// cannot be read are named on standard error.
int Jahresuebersicht(const QStringList& pfade) {
    const CStapelVorgaben vorgaben = CStapelVorgaben::Aus(PrepareSettingsFile(ProgramPath()), {});
    CAbrechnungsBuchung register_;
    CAbrechnungsStapel stapel(vorgaben, register_, nullptr);
    stapel.Einlesen(pfade);
    bool fehler = false;
    for (const CStapelEintrag& e : stapel.Eintraege())
        if (e.m_zustand == CStapelEintrag::Zustand::Fehler) {
            Err() << ZeileVon(e) << '\n';
            fehler = true;
        }
    Aus() << CJahresUebersicht::Aus(stapel.Eintraege()).Csv();
    Aus().flush();
    return fehler ? CStapelKommando::kLiegengeblieben : CStapelKommando::kNichtsOffen;
}

} // namespace

bool CStapelKommando::IstAufruf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kAlleBuchen) == 0 || std::strcmp(argv[i], kJahresuebersicht) == 0)
            return true;
    return false;
}

int CStapelKommando::Ausfuehren(const QStringList& arguments) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Aufruf aufruf = Lesen(arguments);
    if (!aufruf.m_strFehler.isEmpty()) {
        Err() << aufruf.m_strFehler
              << "\nAufruf: saldino --alle-buchen [--belegkreis KREIS] DATEI|ORDNER …\n"
                 "       saldino --jahresuebersicht DATEI|ORDNER …\n";
        return kFalscherAufruf;
    }
    if (arguments.contains(QLatin1String(kJahresuebersicht)))
        return Jahresuebersicht(aufruf.m_arrPfade);
    if (!platform::IsAutomationBusAvailable()) {
        Err() << res::LoadString(res::IDS_OLE_INIT_FAILED) << '\n';
        return kLiegengeblieben;
    }
    // One poster per user: a Saldino with a window could post the same settlement.
    platform::InstanceLock sperre(platform::InstanceLock::DefaultPath());
    if (sperre.TryLock() == platform::InstanceLock::Result::HeldByOther) {
        Err() << QStringLiteral("Saldino läuft bereits. Die Abrechnungen werden nicht gebucht, "
                                "damit nicht beide dieselben Verkäufe buchen.\n\nSperrdatei: %1\n")
                     .arg(sperre.Path());
        return kLiegengeblieben;
    }
    CGebuchteAbrechnungen::Uebernehmen(CGebuchteAbrechnungen::FruehererPfad(),
                                       CGebuchteAbrechnungen::StandardPfad());
    const CStapelVorgaben vorgaben =
        CStapelVorgaben::Aus(PrepareSettingsFile(ProgramPath()), aufruf.m_strBelegkreis);
    if (!vorgaben.m_strRegelMeldung.isEmpty())
        Err() << vorgaben.m_strRegelMeldung << '\n';

    HostDocument document;
    HostBookingInterface booking;
    CStapelRueckfragen anmeldung;
    if (HostAttachment::Attach(document, booking, anmeldung) != HostAttachment::Result::Ready) {
        for (const QString& m : anmeldung.Meldungen())
            Err() << m << '\n';
        Err() << "Es wurde nichts gebucht.\n";
        return kLiegengeblieben;
    }
    CAbrechnungsBuchung register_;
    CBuchungsAbsichten absichten;
    CAbrechnungsStapel stapel(vorgaben, register_, &absichten);
    CStapelLauf lauf(document, booking, stapel, vorgaben, register_, &absichten);
    stapel.Einlesen(aufruf.m_arrPfade, lauf.Pruefer());
    int vorher = 0;
    for (const CStapelEintrag& e : stapel.Eintraege())
        vorher += e.m_zustand == CStapelEintrag::Zustand::Gebucht;
    const CStapelLauf::Ende ende = lauf.Buchen();
    int nachher = 0;
    bool liegengeblieben = false;
    for (const CStapelEintrag& e : stapel.Eintraege()) {
        Aus() << ZeileVon(e) << '\n';
        nachher += e.m_zustand == CStapelEintrag::Zustand::Gebucht;
        liegengeblieben = liegengeblieben || e.Liegengeblieben();
    }
    if (ende == CStapelLauf::Ende::Angehalten)
        Aus() << QStringLiteral("Der Lauf wurde angehalten: ")
              << QString(lauf.Meldung()).replace(u'\n', u' ') << '\n';
    Aus() << Zusammenfassung(stapel.Eintraege(), nachher - vorher) << '\n';
    Aus().flush();
    return liegengeblieben || ende != CStapelLauf::Ende::Fertig ? kLiegengeblieben : kNichtsOffen;
}
