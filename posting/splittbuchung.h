#pragma once

#include "money/ldstring.h"
#include "posting/booking_text.h"
#include "posting/buchungsplan.h"
#include "posting/split_booking_checks.h"

#include <QString>

#include <functional>
#include <optional>

class HostDocument;
class HostBookingInterface;
class CRueckfragen;
namespace platform {
class AutomationError;
}

// One booking, up to the host's answer: the checks, the document number, the
// whole booking text handed over in one call, and what the host said. Every
// message goes through the caller's CRueckfragen; the caller moves the
// focus, records and resets as the result says.
class CSplittbuchung {
public:
    enum class Ergebnis {
        Abgelehnt,                 // a check refused: the focus stays
        AbgelehntBeiBuchungstext,  // the focus goes to the main booking text
        AbgelehntBeiBuchungsdatum, // the focus goes to the date picker
        NichtGebucht,              // the host refused, or a repeat was not confirmed
        Ungewiss,                  // the call broke off: it may be in the batch
        Gebucht,                   // in the batch; the document number is not committed yet
        Bereit,                    // the checks passed: nothing is posted yet
    };

    CSplittbuchung(HostDocument& document, HostBookingInterface& booking, CRueckfragen& fragen);

    // The header of a booking of these fields, today, without its number.
    static BookingHeader KopfAus(const SplitBookingInput& input, const QString& belegkreis);

    // Gives Bereit when the booking may go: the checks passed and, after a
    // posting that was not confirmed, the user wants it posted again
    // (asked only with ungewissFragen: the caller may ask per booking).
    Ergebnis Pruefen(const SplitBookingInput& input, const CBuchungsplan& plan,
                     bool ungewissFragen = true);
    // Posts one planned booking with the day of entry it carries.
    // belegnummer: the number BelegnummerWeiterzaehlenUndNaechste named;
    // without it the host is asked here. Host errors (AutomationError)
    // pass through to the caller's boundary.
    Ergebnis Senden(CPlanBuchung buchung, std::optional<qint32> belegnummer = std::nullopt);
    // The last booking handed to the host, with its document number.
    const CPlanBuchung& Gesendet() const { return m_gesendet; }

    // After Gebucht: advances the circle's number and says so. A failure here
    // cannot undo the booking, so it is reported and the posting still counts.
    void BelegnummerWeiterzaehlen(const QString& belegkreis, bool melden = true);
    // The same without a message of success, between two bookings of one
    // settlement: the next booking's number is asked in the same exchange.
    // Empty when that question failed; the next Senden asks again.
    std::optional<qint32> BelegnummerWeiterzaehlenUndNaechste(const QString& belegkreis);

    // A posting whose call broke off after the host may have received it
    // (no answer, the host died during the call, or it said the booking
    // may be stored). Until a posting succeeds, each click asks before it posts
    // again.
    bool Ungewiss() const { return m_bUngewiss; }
    void SetUngewiss(bool ungewiss) { m_bUngewiss = ungewiss; }

    // Called with each booking, its number set, right before it goes to the
    // host; false stops it unsent (Senden gives NichtGebucht), e.g. when
    // the caller could not note it down.
    using Vormerken = std::function<bool(const CPlanBuchung&)>;
    void SetVormerken(Vormerken vormerken) { m_vormerken = std::move(vormerken); }

    // What the host made of the last booking handed to it, as far as known.
    enum class Antwort {
        Keine,     // not sent, or no answer came
        Genommen,  // in the batch
        Abgelehnt, // refused, or the call never reached the host: not in the batch
        Unklar,    // the host said it may be stored
    };
    Antwort LetzteAntwort() const { return m_antwort; }

private:
    bool ConfirmPostingAgain() const;
    void MeldeNichtWeitergezaehlt(const QString& belegkreis,
                                  const platform::AutomationError& error);
    std::optional<qint16> PostBookingText(const QString& text);
    std::optional<qint16> Einstellen(CPlanBuchung buchung);
    std::optional<qint16> MitNaechsterBelegnummer();
    void MeldeNichtBestaetigt(const QString& grund);

    HostDocument& m_document;
    HostBookingInterface& m_booking;
    CRueckfragen& m_fragen;
    CPlanBuchung m_gesendet;
    bool m_bUngewiss = false;
    Vormerken m_vormerken;
    Antwort m_antwort = Antwort::Keine;
};
