#pragma once

#include "jahreslauf/abrechnungs_plan.h"
#include "jahreslauf/abrechnungs_stapel.h"
#include "jahreslauf/stapel_eintrag.h"

#include <QString>

#include <functional>

class CAbrechnungsBuchung;
class CBuchungsAbsichten;
class HostBookingInterface;
class HostDocument;

// "Alle neuen buchen": posts the settlements of a list that are new (or in
// the books in part) one after another in the list's order, each read again
// and posted through the poster with its month parts, intents and register
// entries, exactly as the main dialog posts one. Nothing is asked: a
// settlement that would need a question keeps it as its state and is left.
// A host that refuses a booking or vanishes stops the run there; what was
// posted before stays posted and registered. A cancel is looked at between
// two settlements only, never inside one.
class CStapelLauf {
public:
    enum class Ende {
        Fertig,      // every settlement looked at
        Abgebrochen, // the user stopped it between two settlements
        Angehalten,  // the host refused or vanished: the run stopped at that settlement
    };

    // Before each settlement is posted: its number among those to post, their
    // count, and the settlement (its parts known).
    using Fortschritt = std::function<void(int nr, int von, const CStapelEintrag&)>;

    CStapelLauf(HostDocument& document, HostBookingInterface& booking, CAbrechnungsStapel& stapel,
                const CStapelVorgaben& vorgaben, CAbrechnungsBuchung& register_,
                CBuchungsAbsichten* absichten);

    // The checks of a settlement the run would post, with the host, before
    // anything is posted: the accounts, the booking year of every part and
    // the register, as the poster checks them. A refusal or a question
    // becomes its state. For CAbrechnungsStapel::Einlesen.
    void Pruefen(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan);
    CAbrechnungsStapel::Pruefen Pruefer() {
        return [this](CStapelEintrag& e, const CAbrechnungsPlan& p) { Pruefen(e, p); };
    }

    // Posts every open settlement of the list. abbrechen is asked before each one.
    Ende Buchen(const Fortschritt& fortschritt = {}, const std::function<bool()>& abbrechen = {});

    // The host's message when the run stopped (Angehalten); else empty.
    const QString& Meldung() const { return m_strMeldung; }

private:
    bool EineBuchen(CStapelEintrag& eintrag);

    HostDocument& m_document;
    HostBookingInterface& m_booking;
    CAbrechnungsStapel& m_stapel;
    const CStapelVorgaben& m_vorgaben;
    CAbrechnungsBuchung& m_register;
    CBuchungsAbsichten* m_pAbsichten;
    QString m_strMeldung;
};
