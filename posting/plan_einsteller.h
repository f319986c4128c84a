#pragma once

#include "posting/buchungs_absichten.h"
#include "posting/buchungsplan.h"
#include "posting/split_booking_checks.h"
#include "posting/splittbuchung.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CBuchungsRegister;
class CRueckfragen;
class HostBookingInterface;
class HostDocument;

// Posts a plan, whoever asks for it: the question before a settlement is
// posted again, the checks, then booking by booking the next document
// number, the intent noted down, the posting, the record in the register,
// the intent closed and the commit of the number. A plan in parts posts
// only the parts not yet in the books, each with its own number; at a part
// that fails, the parts before it stay posted and the message says which
// are in the books. A part whose intent is still open (its posting was
// never confirmed, in this run or before a crash) is posted again only on
// the user's word: asked first, and "Nein" posts nothing; the user may say
// it is in the batch, which records it and posts only the rest. Every
// question and message goes through the CRueckfragen given; nothing here
// shows a box.
class CPlanEinsteller {
public:
    using Ergebnis = CSplittbuchung::Ergebnis;

    // absichten: where each booking is noted down before it is sent; null
    // keeps no note (the "not confirmed" state then lives only in memory).
    CPlanEinsteller(HostDocument& document, HostBookingInterface& booking, CRueckfragen& fragen,
                    CBuchungsAbsichten* absichten = nullptr);

    // input: the fields the checks read. register_: where a settlement's
    // postings are recorded; null keeps no record. gebucht: called once the
    // plan is in the books and recorded (before the final number commit of
    // a single booking), e.g. to drop the draft. Host errors
    // (AutomationError) pass through to the caller's boundary.
    Ergebnis Einstellen(const CBuchungsplan& plan, const SplitBookingInput& input,
                        CBuchungsRegister* register_, const std::function<void()>& gebucht = {});

    // The question before a part whose intent is still open is posted again
    // (its default answer, "Nein", posts nothing): for callers that must
    // name it without asking it.
    static QString FrageBeiOffenerAbsicht(const CBuchungsAbsicht& absicht);

    // A posting that was not confirmed: the next one asks before it posts.
    bool Ungewiss() const { return m_buchung.Ungewiss(); }
    void SetUngewiss(bool ungewiss) { m_buchung.SetUngewiss(ungewiss); }

private:
    bool DarfGebuchtWerden(const CBuchungsplan& plan, CBuchungsRegister* register_);
    std::optional<QList<CBuchungsAbsicht>> OffeneAbsichten(const CBuchungsplan& plan,
                                                           CBuchungsRegister* register_);
    bool Klaeren(const QList<CBuchungsAbsicht>& offene, QList<CBuchungsAbsicht>& imStapel);
    bool StehtImStapel(const CBuchungsAbsicht& absicht);
    void ImStapelEintragen(const CBuchungsAbsicht& absicht, CBuchungsRegister* register_);
    Ergebnis EineBuchung(CPlanBuchung buchung, CBuchungsRegister* register_,
                         const std::function<void()>& gebucht);
    Ergebnis Teile(const CBuchungsplan& plan, CBuchungsRegister* register_,
                   const QList<CBuchungsAbsicht>& imStapel, const std::function<void()>& gebucht);
    Ergebnis Senden(CPlanBuchung buchung, std::optional<qint32> belegnummer = std::nullopt);
    Ergebnis TeilSenden(const CPlanBuchung& teil, const QList<int>& gebucht,
                        std::optional<qint32> belegnummer);
    bool Vormerken(const CPlanBuchung& buchung);
    void AbsichtSchliessen(const QString& wie);
    void Eintragen(CBuchungsRegister* register_, const CPlanBuchung& gesendet, const QString& teil);
    void MeldeGebuchteTeile(const CPlanBuchung& teil, const QList<int>& gebucht);
    void MeldeUngewissenTeil(const CPlanBuchung& teil, const QList<int>& gebucht);

    CRueckfragen& m_fragen;
    CSplittbuchung m_buchung;
    CBuchungsAbsichten* m_pAbsichten = nullptr;
    // The intent of the booking on its way to the host, until its answer is clear.
    QString m_strOffeneAbsicht;
};
