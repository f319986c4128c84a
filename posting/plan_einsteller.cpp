#include "posting/plan_einsteller.h"

#include "platform/automation_error.h"
#include "posting/buchungs_register.h"
#include "posting/rueckfragen.h"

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

} // namespace

CPlanEinsteller::CPlanEinsteller(HostDocument& document, HostBookingInterface& booking,
                                 CRueckfragen& fragen)
    : m_fragen(fragen), m_buchung(document, booking, fragen) {}

CPlanEinsteller::Ergebnis CPlanEinsteller::Einstellen(const CBuchungsplan& plan,
                                                      const SplitBookingInput& input,
                                                      CBuchungsRegister* register_,
                                                      const std::function<void()>& gebucht) {
    if (plan.m_arrBuchungen.isEmpty() || !DarfGebuchtWerden(plan, register_))
        return Ergebnis::NichtGebucht;
    if (const Ergebnis geprueft = m_buchung.Pruefen(input, plan); geprueft != Ergebnis::Bereit)
        return geprueft;
    if (plan.InTeilen())
        return Teile(plan, register_, gebucht);
    return EineBuchung(plan.m_arrBuchungen.constFirst(), register_, gebucht);
}

// Asked afresh at every posting: another window may have posted it meanwhile.
bool CPlanEinsteller::DarfGebuchtWerden(const CBuchungsplan& plan, CBuchungsRegister* register_) {
    const QString id = plan.AbrechnungsId();
    if (id.isEmpty() || !register_)
        return true;
    const QString frage = register_->FrageVorDemBuchen(id, plan.m_arrBuchungen.size());
    if (const QString meldung = register_->RegisterMeldung(); !meldung.isEmpty())
        m_fragen.Meldung(meldung);
    return frage.isEmpty() || m_fragen.Frage(frage, false);
}

// The booking is in the host's batch once Senden says so. Should advancing
// the number fail, the posting still counts: the caller must still clear the
// sales, or the next click would post the same booking a second time.
CPlanEinsteller::Ergebnis CPlanEinsteller::EineBuchung(CPlanBuchung buchung,
                                                       CBuchungsRegister* register_,
                                                       const std::function<void()>& gebucht) {
    if (!buchung.m_dateErfasst.isValid())
        buchung.m_dateErfasst = QDate::currentDate();
    const Ergebnis ergebnis = m_buchung.Senden(std::move(buchung));
    if (ergebnis != Ergebnis::Gebucht)
        return ergebnis;
    const CPlanBuchung& gesendet = m_buchung.Gesendet();
    if (!gesendet.m_strAbrechnungsId.isEmpty())
        Eintragen(register_, gesendet, QString());
    if (gebucht)
        gebucht();
    m_buchung.BelegnummerWeiterzaehlen(gesendet.m_strBelegkreis);
    return Ergebnis::Gebucht;
}

CPlanEinsteller::Ergebnis CPlanEinsteller::Teile(const CBuchungsplan& plan,
                                                 CBuchungsRegister* register_,
                                                 const std::function<void()>& gebucht) {
    const int anzahl = static_cast<int>(plan.m_arrBuchungen.size());
    QList<int> drin = GebuchteTeile(plan, register_);
    QStringList belege;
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
    m_fragen.Meldung(QStringLiteral("Die Abrechnung %1 wurde nach Monaten in %2 Buchungen in das "
                                    "Buchhaltungsprogramm eingestellt.\n\n%3")
                         .arg(plan.AbrechnungsId())
                         .arg(anzahl)
                         .arg(belege.join(u'\n')));
    if (gebucht)
        gebucht();
    return Ergebnis::Gebucht;
}

// One part; when it fails, the message says which parts are in the books.
CPlanEinsteller::Ergebnis CPlanEinsteller::TeilSenden(const CPlanBuchung& teil,
                                                      const QList<int>& gebucht,
                                                      std::optional<qint32> belegnummer) {
    CPlanBuchung buchung = teil;
    buchung.m_dateErfasst = QDate::currentDate();
    Ergebnis ergebnis;
    try {
        ergebnis = m_buchung.Senden(std::move(buchung), belegnummer);
    } catch (const platform::AutomationError&) {
        // The host failed or vanished: its own message comes from the error
        // boundary, after this one says what is in the books.
        MeldeGebuchteTeile(teil, gebucht);
        throw;
    }
    if (ergebnis == Ergebnis::Ungewiss)
        MeldeUngewissenTeil(teil, gebucht);
    else if (ergebnis != Ergebnis::Gebucht)
        MeldeGebuchteTeile(teil, gebucht);
    return ergebnis;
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
