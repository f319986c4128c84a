#include "posting/plan_einsteller.h"

#include "platform/automation_error.h"
#include "posting/buchungs_register.h"
#include "posting/rueckfragen.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// The parts (from 1) still to post: those not in the books, or all when all are.
QList<int> GebuchteTeile(const CBuchungsplan& plan, CBuchungsRegister* register_) {
    const int anzahl = static_cast<int>(plan.m_arrBuchungen.size());
    QList<int> gebucht =
        register_ ? register_->GebuchteTeile(plan.AbrechnungsId(), anzahl) : QList<int>();
    if (gebucht.size() == anzahl)
        gebucht.clear(); // every part in the books, and the user wants it again
    return gebucht;
}

QString Beleg(const CBuchungsAbsicht& a) {
    return a.m_strBelegkreis.isEmpty()
               ? QStringLiteral("ohne Belegkreis, Belegnummer %1").arg(a.m_nBelegnummer)
               : QStringLiteral("Belegkreis '%1', Belegnummer %2")
                     .arg(a.m_strBelegkreis)
                     .arg(a.m_nBelegnummer);
}

QString Datum(const QDate& datum) {
    return datum.toString(QStringLiteral("dd.MM.yyyy"));
}

// The first question about an unconfirmed booking: "Nein", its default, posts nothing.
QString FrageErneutBuchen(const CBuchungsAbsicht& a) {
    if (a.m_nTeile > 1)
        return QStringLiteral(
                   "Teil %1 von %2 der Abrechnung %3 (Buchungsdatum %4, %5 EUR, %6) wurde vom "
                   "Buchhaltungsprogramm nicht bestätigt und steht vielleicht schon im "
                   "Buchungsstapel.\n\nBuchen Sie ihn nur dann, wenn er dort fehlt. Teil %1 "
                   "jetzt buchen?")
            .arg(a.m_nTeil)
            .arg(a.m_nTeile)
            .arg(a.m_strAbrechnungsId, Datum(a.m_dateBuchungsdatum), a.m_betrag.Text(), Beleg(a));
    const QString welche =
        a.m_strAbrechnungsId.isEmpty()
            ? QStringLiteral("Die Buchung")
            : QStringLiteral("Die Buchung der Abrechnung %1").arg(a.m_strAbrechnungsId);
    return QStringLiteral("%1 vom %2 über %3 EUR (%4) wurde vom Buchhaltungsprogramm nicht "
                          "bestätigt und steht vielleicht schon im Buchungsstapel.\n\nBuchen "
                          "Sie sie nur dann, wenn sie dort fehlt. Jetzt buchen?")
        .arg(welche, Datum(a.m_dateBuchungsdatum), a.m_betrag.Text(), Beleg(a));
}

// The second, when the first was answered "Nein": the user may say where it stands.
QString FrageImStapel(const CBuchungsAbsicht& a) {
    if (a.m_nTeile > 1)
        return QStringLiteral("Steht Teil %1 der Abrechnung %2 (%3) schon im Buchungsstapel?\n\n"
                              "Ja: Saldino trägt Teil %1 als gebucht ein und bucht nur die "
                              "Teile, die noch fehlen.\nNein: Es wird nichts gebucht.")
            .arg(a.m_nTeil)
            .arg(a.m_strAbrechnungsId, Beleg(a));
    return QStringLiteral("Steht die Buchung (%1) schon im Buchungsstapel?\n\nJa: Saldino nimmt "
                          "sie als gebucht an, ohne sie erneut zu buchen, und leert die Liste.\n"
                          "Nein: Es wird nichts gebucht.")
        .arg(Beleg(a));
}

} // namespace

QString CPlanEinsteller::FrageBeiOffenerAbsicht(const CBuchungsAbsicht& absicht) {
    return FrageErneutBuchen(absicht);
}

CPlanEinsteller::CPlanEinsteller(HostDocument& document, HostBookingInterface& booking,
                                 CRueckfragen& fragen, CBuchungsAbsichten* absichten)
    : m_fragen(fragen), m_buchung(document, booking, fragen), m_pAbsichten(absichten) {
    m_buchung.SetVormerken([this](const CPlanBuchung& buchung) { return Vormerken(buchung); });
}

CPlanEinsteller::Ergebnis CPlanEinsteller::Einstellen(const CBuchungsplan& plan,
                                                      const SplitBookingInput& input,
                                                      CBuchungsRegister* register_,
                                                      const std::function<void()>& gebucht) {
    if (plan.m_arrBuchungen.isEmpty() || !DarfGebuchtWerden(plan, register_))
        return Ergebnis::NichtGebucht;
    const std::optional<QList<CBuchungsAbsicht>> offene = OffeneAbsichten(plan, register_);
    if (!offene)
        return Ergebnis::NichtGebucht;
    // An open intent asks per booking below; the general question would ask twice.
    if (const Ergebnis geprueft = m_buchung.Pruefen(input, plan, offene->isEmpty());
        geprueft != Ergebnis::Bereit)
        return geprueft;
    QList<CBuchungsAbsicht> imStapel;
    if (!Klaeren(*offene, imStapel))
        return Ergebnis::NichtGebucht;
    if (plan.InTeilen())
        return Teile(plan, register_, imStapel, gebucht);
    if (!imStapel.isEmpty()) {
        ImStapelEintragen(imStapel.constFirst(), register_);
        m_buchung.SetUngewiss(false);
        m_fragen.Meldung(QStringLiteral("Die Buchung (%1) steht im Buchungsstapel und wurde nicht "
                                        "noch einmal gebucht.")
                             .arg(Beleg(imStapel.constFirst())));
        if (gebucht)
            gebucht();
        return Ergebnis::Gebucht;
    }
    return EineBuchung(plan.m_arrBuchungen.constFirst(), register_, gebucht);
}

// Asked afresh at every posting: another window may have posted it meanwhile.
bool CPlanEinsteller::DarfGebuchtWerden(const CBuchungsplan& plan, CBuchungsRegister* register_) {
    const QString id = plan.AbrechnungsId();
    if (id.isEmpty() || !register_)
        return true;
    // Without the register a posted settlement would go again unasked.
    if (const QString fehler = register_->Lesefehler(); !fehler.isEmpty()) {
        m_fragen.Meldung(fehler);
        return false;
    }
    const QString frage = register_->FrageVorDemBuchen(id, plan.m_arrBuchungen.size());
    if (const QString meldung = register_->RegisterMeldung(); !meldung.isEmpty())
        m_fragen.Meldung(meldung);
    return frage.isEmpty() || m_fragen.Frage(frage, false);
}

// The open intents of the plan's parts not in the register. An intent of a
// part the register holds was left open by a break after the entry: the
// register is right, and the intent is closed.
std::optional<QList<CBuchungsAbsicht>>
CPlanEinsteller::OffeneAbsichten(const CBuchungsplan& plan, CBuchungsRegister* register_) {
    if (!m_pAbsichten || m_pAbsichten->Pfad().isEmpty())
        return QList<CBuchungsAbsicht>();
    const std::optional<QList<CBuchungsAbsicht>> alle = m_pAbsichten->Offene();
    if (!alle) {
        m_fragen.Meldung(
            QStringLiteral("Saldino kann nicht lesen, welche Buchungen zuletzt unbestätigt "
                           "geblieben sind:\n%1\n\nOhne diese Angabe könnte eine Buchung doppelt "
                           "in den Buchungsstapel gelangen. Es wird nichts gebucht.")
                .arg(m_pAbsichten->Fehler()));
        return std::nullopt;
    }
    const QList<int> drin = plan.InTeilen() ? GebuchteTeile(plan, register_) : QList<int>();
    QList<CBuchungsAbsicht> offene;
    for (const CPlanBuchung& teil : plan.m_arrBuchungen)
        for (const CBuchungsAbsicht& absicht : *alle) {
            if (!absicht.GleicherTeil(teil))
                continue;
            if (drin.contains(teil.m_nTeil))
                m_pAbsichten->Schliessen(absicht.m_strKennung, QStringLiteral("gebucht"));
            else
                offene.append(absicht);
            break;
        }
    return offene;
}

// Each unconfirmed part, in order: post it again, or say it is in the
// batch, or stop. False: the user wants nothing posted.
bool CPlanEinsteller::Klaeren(const QList<CBuchungsAbsicht>& offene,
                              QList<CBuchungsAbsicht>& imStapel) {
    for (const CBuchungsAbsicht& absicht : offene) {
        if (m_fragen.Frage(FrageErneutBuchen(absicht), false))
            continue; // its new intent will close this one
        if (!StehtImStapel(absicht))
            return false;
        imStapel.append(absicht);
    }
    return true;
}

bool CPlanEinsteller::StehtImStapel(const CBuchungsAbsicht& absicht) {
    return m_fragen.Frage(FrageImStapel(absicht), false);
}

// The user saw the booking in the batch: recorded as posted, with the
// number it was sent with.
void CPlanEinsteller::ImStapelEintragen(const CBuchungsAbsicht& absicht,
                                        CBuchungsRegister* register_) {
    if (register_ && !absicht.m_strAbrechnungsId.isEmpty()) {
        CPlanBuchung gesendet;
        gesendet.m_strAbrechnungsId = absicht.m_strAbrechnungsId;
        gesendet.m_dateErfasst = QDate::currentDate();
        gesendet.m_strBelegkreis = absicht.m_strBelegkreis;
        gesendet.m_nBelegnummer = absicht.m_nBelegnummer;
        gesendet.m_dateBuchungsdatum = absicht.m_dateBuchungsdatum;
        gesendet.m_nTeil = absicht.m_nTeil;
        gesendet.m_nTeile = absicht.m_nTeile;
        Eintragen(register_, gesendet, absicht.m_nTeile > 1 ? gesendet.Kennung() : QString());
    }
    m_pAbsichten->Schliessen(absicht.m_strKennung, QStringLiteral("im-stapel"));
}

// The booking is in the host's batch once Senden says so. Should advancing
// the number fail, the posting still counts: the caller must still clear the
// sales, or the next click would post the same booking a second time.
CPlanEinsteller::Ergebnis CPlanEinsteller::EineBuchung(CPlanBuchung buchung,
                                                       CBuchungsRegister* register_,
                                                       const std::function<void()>& gebucht) {
    if (!buchung.m_dateErfasst.isValid())
        buchung.m_dateErfasst = QDate::currentDate();
    const Ergebnis ergebnis = Senden(std::move(buchung));
    if (ergebnis != Ergebnis::Gebucht)
        return ergebnis;
    const CPlanBuchung& gesendet = m_buchung.Gesendet();
    if (!gesendet.m_strAbrechnungsId.isEmpty())
        Eintragen(register_, gesendet, QString());
    AbsichtSchliessen(QStringLiteral("gebucht"));
    if (gebucht)
        gebucht();
    m_buchung.BelegnummerWeiterzaehlen(gesendet.m_strBelegkreis);
    return Ergebnis::Gebucht;
}

CPlanEinsteller::Ergebnis CPlanEinsteller::Teile(const CBuchungsplan& plan,
                                                 CBuchungsRegister* register_,
                                                 const QList<CBuchungsAbsicht>& imStapel,
                                                 const std::function<void()>& gebucht) {
    const int anzahl = static_cast<int>(plan.m_arrBuchungen.size());
    QList<int> drin = GebuchteTeile(plan, register_);
    QStringList belege;
    for (const CBuchungsAbsicht& absicht : imStapel) {
        ImStapelEintragen(absicht, register_);
        drin.append(absicht.m_nTeil);
        belege << QStringLiteral("Teil %1: Belegnummer %2 (stand schon im Buchungsstapel)")
                      .arg(absicht.m_nTeil)
                      .arg(absicht.m_nBelegnummer);
    }
    std::sort(drin.begin(), drin.end());
    std::optional<qint32> naechsteBelegnummer;
    for (const CPlanBuchung& teil : plan.m_arrBuchungen) {
        if (drin.contains(teil.m_nTeil))
            continue;
        const Ergebnis ergebnis =
            TeilSenden(teil, drin, std::exchange(naechsteBelegnummer, std::nullopt));
        if (ergebnis != Ergebnis::Gebucht)
            return ergebnis;
        const CPlanBuchung& gesendet = m_buchung.Gesendet();
        Eintragen(register_, gesendet, gesendet.Kennung());
        AbsichtSchliessen(QStringLiteral("gebucht"));
        drin.append(teil.m_nTeil);
        std::sort(drin.begin(), drin.end());
        belege << QStringLiteral("Teil %1: Belegnummer %2")
                      .arg(teil.m_nTeil)
                      .arg(gesendet.m_nBelegnummer);
        if (drin.size() < anzahl)
            naechsteBelegnummer =
                m_buchung.BelegnummerWeiterzaehlenUndNaechste(gesendet.m_strBelegkreis);
        else
            m_buchung.BelegnummerWeiterzaehlen(gesendet.m_strBelegkreis, false);
    }
    if (!imStapel.isEmpty())
        m_buchung.SetUngewiss(false);
    m_fragen.Meldung(QStringLiteral("Die Abrechnung %1 wurde nach Monaten in %2 Buchungen in das "
                                    "Buchhaltungsprogramm eingestellt.\n\n%3")
                         .arg(plan.AbrechnungsId())
                         .arg(anzahl)
                         .arg(belege.join(u'\n')));
    if (gebucht)
        gebucht();
    return Ergebnis::Gebucht;
}

// One booking up to the host's answer. A clear refusal closes its intent;
// a booking the host may hold keeps it open.
CPlanEinsteller::Ergebnis CPlanEinsteller::Senden(CPlanBuchung buchung,
                                                  std::optional<qint32> belegnummer) {
    m_strOffeneAbsicht.clear();
    try {
        const Ergebnis ergebnis = m_buchung.Senden(std::move(buchung), belegnummer);
        if (ergebnis == Ergebnis::NichtGebucht)
            AbsichtSchliessen(QStringLiteral("abgelehnt"));
        return ergebnis;
    } catch (const platform::AutomationError&) {
        if (m_buchung.LetzteAntwort() == CSplittbuchung::Antwort::Abgelehnt)
            AbsichtSchliessen(QStringLiteral("abgelehnt"));
        else if (!m_strOffeneAbsicht.isEmpty())
            m_buchung.SetUngewiss(true); // sent, and the answer is lost with the host
        throw;
    }
}

// One part; when it fails, the message says which parts are in the books.
CPlanEinsteller::Ergebnis CPlanEinsteller::TeilSenden(const CPlanBuchung& teil,
                                                      const QList<int>& gebucht,
                                                      std::optional<qint32> belegnummer) {
    CPlanBuchung buchung = teil;
    buchung.m_dateErfasst = QDate::currentDate();
    Ergebnis ergebnis;
    try {
        ergebnis = Senden(std::move(buchung), belegnummer);
    } catch (const platform::AutomationError&) {
        // The host failed or vanished: its own message comes from the error
        // boundary, after this one says what is in the books.
        if (m_strOffeneAbsicht.isEmpty())
            MeldeGebuchteTeile(teil, gebucht);
        else
            MeldeUngewissenTeil(teil, gebucht);
        throw;
    }
    if (ergebnis == Ergebnis::Ungewiss)
        MeldeUngewissenTeil(teil, gebucht);
    else if (ergebnis != Ergebnis::Gebucht)
        MeldeGebuchteTeile(teil, gebucht);
    return ergebnis;
}

// Written and synced before the booking leaves: a break after this line
// leaves the intent open, whatever happens to the call.
bool CPlanEinsteller::Vormerken(const CPlanBuchung& buchung) {
    if (!m_pAbsichten || m_pAbsichten->Pfad().isEmpty())
        return true;
    const QString kennung = m_pAbsichten->Vormerken(buchung);
    if (kennung.isEmpty()) {
        m_fragen.Meldung(
            QStringLiteral("Saldino kann nicht festhalten, welche Buchung es gerade "
                           "einstellt:\n%1\n\nOhne diesen Vermerk ließe sich nach einem Absturz "
                           "nicht erkennen, ob die Buchung schon im Buchungsstapel steht. Die "
                           "Buchung wurde nicht eingestellt.")
                .arg(m_pAbsichten->Fehler()));
        return false;
    }
    m_strOffeneAbsicht = kennung;
    return true;
}

// Should the closing line fail, the intent stays open: the next attempt
// asks once more, which costs a question and never a second booking.
void CPlanEinsteller::AbsichtSchliessen(const QString& wie) {
    if (m_pAbsichten && !m_strOffeneAbsicht.isEmpty())
        m_pAbsichten->Schliessen(std::exchange(m_strOffeneAbsicht, QString()), wie);
}

void CPlanEinsteller::MeldeGebuchteTeile(const CPlanBuchung& teil, const QList<int>& gebucht) {
    QStringList drin;
    for (int nummer : gebucht)
        drin << QString::number(nummer);
    m_fragen.Meldung(
        drin.isEmpty()
            ? QStringLiteral(
                  "Von der Abrechnung %1 ist noch keiner der %2 Teile im Buchungsstapel.")
                  .arg(teil.m_strAbrechnungsId)
                  .arg(teil.m_nTeile)
            : QStringLiteral("Die Abrechnung %1 wird in %3 Teilen gebucht. Im Buchungsstapel: Teil "
                             "%2. Nicht gebucht: Teil %4 und alle danach.\n\nEin neuer Klick auf "
                             "'Splittbuchung' bucht nur die fehlenden Teile.")
                  .arg(teil.m_strAbrechnungsId, drin.join(QStringLiteral(", ")))
                  .arg(teil.m_nTeile)
                  .arg(teil.m_nTeil));
}

// The part's posting was not confirmed: it may stand in the batch, so
// "none of the parts" would be a guess.
void CPlanEinsteller::MeldeUngewissenTeil(const CPlanBuchung& teil, const QList<int>& gebucht) {
    QStringList drin;
    for (int nummer : gebucht)
        drin << QString::number(nummer);
    const QString vorher =
        drin.isEmpty() ? QString()
                       : QStringLiteral(" Im Buchungsstapel: Teil %1.").arg(drin.join(u", "));
    m_fragen.Meldung(QStringLiteral("Die Abrechnung %1 wird in %2 Teilen gebucht.%3 Teil %4 "
                                    "(Belegnummer %5) wurde nicht bestätigt und steht vielleicht "
                                    "schon im Buchungsstapel. Die Teile danach sind nicht gebucht.")
                         .arg(teil.m_strAbrechnungsId)
                         .arg(teil.m_nTeile)
                         .arg(vorher)
                         .arg(teil.m_nTeil)
                         .arg(m_buchung.Gesendet().m_nBelegnummer));
}

void CPlanEinsteller::Eintragen(CBuchungsRegister* register_, const CPlanBuchung& gesendet,
                                const QString& teil) {
    if (!register_)
        return;
    const QString fehler = register_->Eintragen(gesendet.m_strAbrechnungsId, gesendet.m_dateErfasst,
                                                gesendet.m_strBelegkreis, gesendet.m_nBelegnummer,
                                                gesendet.m_dateBuchungsdatum, teil);
    if (const QString meldung = register_->RegisterMeldung(); !meldung.isEmpty())
        m_fragen.Meldung(meldung);
    if (!fehler.isEmpty())
        m_fragen.Meldung(fehler);
}
