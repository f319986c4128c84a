/*
 * Checks and posts the settlements of a list without a user, turning each outcome into the entry's
 * state. Pruefen only runs the checks; Buchen gathers the open entries and hands them one by one
 * to EineBuchen, which reads the file again, sorts the entry in afresh and gives the plan to the
 * poster. A CStapelRueckfragen made for each settlement collects its questions and messages.
 * EineBuchen's result steers the run: true goes on to the next settlement even if this one failed,
 * false halts it with m_strMeldung set.
 */
#include "jahreslauf/stapel_lauf.h"

#include "jahreslauf/stapel_rueckfragen.h"
#include "platform/automation_error.h"
#include "posting/plan_einsteller.h"
#include "posting/split_booking_checks.h"
#include "settlement/abrechnungs_buchung.h"

#include <QStringList>

namespace {

void Setzen(CStapelEintrag& eintrag, CStapelEintrag::Zustand zustand, const QString& grund) {
    eintrag.m_zustand = zustand;
    eintrag.m_strGrund = grund;
}

QString Zusammen(const QStringList& meldungen) {
    return meldungen.join(QStringLiteral("\n\n"));
}

} // namespace

CStapelLauf::CStapelLauf(HostDocument& document, HostBookingInterface& booking,
                         CAbrechnungsStapel& stapel, const CStapelVorgaben& vorgaben,
                         CAbrechnungsBuchung& register_, CBuchungsAbsichten* absichten)
    : m_document(document), m_booking(booking), m_stapel(stapel), m_vorgaben(vorgaben),
      m_register(register_), m_pAbsichten(absichten) {}

void CStapelLauf::Pruefen(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan) {
    CStapelRueckfragen fragen;
    CSplitBookingChecks::Result ergebnis;
    try {
        ergebnis =
            CSplitBookingChecks(m_document, m_booking, fragen).Run(plan.m_eingabe, plan.m_plan);
    } catch (const platform::AutomationError& error) {
        Setzen(eintrag, CStapelEintrag::Zustand::Fehler, error.Text());
        return;
    }
    // The question is looked at before the result, because an unanswered question is to be shown
    // as such and not as an error. When the checks pass without one, the entry keeps the state it
    // came with.
    if (!fragen.ErsteFrage().isEmpty())
        Setzen(eintrag, CStapelEintrag::Zustand::Rueckfrage, fragen.ErsteFrage());
    else if (ergebnis != CSplitBookingChecks::Result::Passed)
        Setzen(eintrag, CStapelEintrag::Zustand::Fehler, Zusammen(fragen.Meldungen()));
}

CStapelLauf::Ende CStapelLauf::Buchen(const Fortschritt& fortschritt,
                                      const std::function<bool()>& abbrechen) {
    m_strMeldung.clear();
    // The open entries are fixed before the first posting, since posting changes their states.
    // With entries 0, 2 and 5 open, the progress runs 1 of 3 to 3 of 3 throughout.
    QList<int> offene;
    for (qsizetype i = 0; i < m_stapel.Eintraege().size(); ++i)
        if (m_stapel.Eintraege()[i].Offen())
            offene << static_cast<int>(i);
    for (qsizetype n = 0; n < offene.size(); ++n) {
        if (abbrechen && abbrechen())
            return Ende::Abgebrochen;
        CStapelEintrag& eintrag = m_stapel.Eintraege()[offene[n]];
        if (fortschritt)
            fortschritt(static_cast<int>(n + 1), static_cast<int>(offene.size()), eintrag);
        if (!EineBuchen(eintrag))
            return Ende::Angehalten;
    }
    return Ende::Fertig;
}

// False when the run must stop here: the host refused or vanished, or the
// booking's fate is unknown.
bool CStapelLauf::EineBuchen(CStapelEintrag& eintrag) {
    QString fehler;
    const std::optional<CAbrechnungsPlan> plan =
        CAbrechnungsPlan::Lesen(eintrag.m_strDatei, eintrag.m_strUStBericht, m_vorgaben, fehler);
    if (!plan) {
        Setzen(eintrag, CStapelEintrag::Zustand::Fehler, fehler);
        return true;
    }
    // The path may hold another file by now. Posting it would enter a settlement under an entry
    // that describes a different one.
    if (plan->m_uebernahme.m_strAbrechnungsId != eintrag.m_strAbrechnungsId) {
        Setzen(eintrag, CStapelEintrag::Zustand::Fehler,
               QStringLiteral("Die Datei enthält jetzt eine andere Abrechnung (%1); bitte neu "
                              "einlesen.")
                   .arg(plan->m_uebernahme.m_strAbrechnungsId));
        return true;
    }
    // The register and the intents as they are now: another window may
    // have posted it since the list was read.
    m_stapel.Einordnen(eintrag, *plan);
    if (!eintrag.Offen())
        return true;
    CStapelRueckfragen fragen;
    CPlanEinsteller einsteller(m_document, m_booking, fragen, m_pAbsichten);
    CPlanEinsteller::Ergebnis ergebnis;
    try {
        ergebnis = einsteller.Einstellen(plan->m_plan, plan->m_eingabe, &m_register);
    } catch (const platform::AutomationError& error) {
        // The text is built before the state is determined anew, because it also serves as the
        // entry's reason below.
        m_strMeldung = Zusammen(QStringList(fragen.Meldungen()) << error.Text());
        m_stapel.ZustandBestimmen(eintrag, *plan);
        // Parts posted before the exception may have changed the state. If the entry is still open
        // it becomes an error, which also keeps a further Buchen on this list from picking it up.
        if (eintrag.Offen())
            Setzen(eintrag, CStapelEintrag::Zustand::Fehler, m_strMeldung);
        return false;
    }
    // A question takes precedence over the poster's result, and the run goes on with the next
    // settlement.
    if (!fragen.ErsteFrage().isEmpty()) {
        Setzen(eintrag, CStapelEintrag::Zustand::Rueckfrage, fragen.ErsteFrage());
        return true;
    }
    switch (ergebnis) {
    case CPlanEinsteller::Ergebnis::Gebucht:
        m_stapel.ZustandBestimmen(eintrag, *plan);
        return true;
    case CPlanEinsteller::Ergebnis::Abgelehnt:
    case CPlanEinsteller::Ergebnis::AbgelehntBeiBuchungstext:
    case CPlanEinsteller::Ergebnis::AbgelehntBeiBuchungsdatum:
        // A check refused this settlement; the others may still go.
        Setzen(eintrag, CStapelEintrag::Zustand::Fehler, Zusammen(fragen.Meldungen()));
        return true;
    default:
        break;
    }
    // Refused by the host, or sent without an answer: the parts before are
    // in the books and registered; this one is named by its intent.
    m_strMeldung = Zusammen(fragen.Meldungen());
    m_stapel.ZustandBestimmen(eintrag, *plan);
    // Unlike after an exception, a question state is overwritten here too, so that the row shows
    // the host's message. An entry found fully posted keeps that state, yet the run stops all the
    // same.
    if (eintrag.Offen() || eintrag.m_zustand == CStapelEintrag::Zustand::Rueckfrage)
        Setzen(eintrag, CStapelEintrag::Zustand::Fehler, m_strMeldung);
    return false;
}
