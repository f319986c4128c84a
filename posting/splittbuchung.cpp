#include "posting/splittbuchung.h"

#include "platform/automation_error.h"
#include "posting/account_number.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/rueckfragen.h"

#include <utility>

namespace {

// fibulon's answers that mean more than "refused": the document number is
// taken by another booking of the circle; the booking could not be taken
// back after a failed write and may stand in the batch.
constexpr qint16 kBelegnummerVergeben = 12;
constexpr qint16 kVielleichtGespeichert = 13;
// Not the host's: the booking could not be noted down before the call, so
// it was never sent.
constexpr qint16 kNichtVorgemerkt = -1;

} // namespace

CSplittbuchung::CSplittbuchung(HostDocument& document, HostBookingInterface& booking,
                               CRueckfragen& fragen)
    : m_document(document), m_booking(booking), m_fragen(fragen) {}

BookingHeader CSplittbuchung::KopfAus(const SplitBookingInput& input, const QString& belegkreis) {
    BookingHeader kopf;
    kopf.buchungsdatum = input.buchungsdatum;
    kopf.heute = QDate::currentDate();
    kopf.belegkreis = belegkreis;
    kopf.hauptbuchungstext = input.hauptbuchungstext;
    kopf.ueberwiesen = input.ueberwiesen;
    kopf.geldkonto = AccountNumber(input.geldkonto);
    kopf.summeGebuehren = input.summeGebuehren;
    kopf.gegenkonto = AccountNumber(input.gegenkonto);
    return kopf;
}

CSplittbuchung::Ergebnis CSplittbuchung::Pruefen(const SplitBookingInput& input,
                                                 const CBuchungsplan& plan, bool ungewissFragen) {
    switch (CSplitBookingChecks(m_document, m_booking, m_fragen).Run(input, plan)) {
    case CSplitBookingChecks::Result::Passed:
        break;
    case CSplitBookingChecks::Result::RefusedAtBuchungstext:
        return Ergebnis::AbgelehntBeiBuchungstext;
    case CSplitBookingChecks::Result::RefusedAtBuchungsdatum:
        return Ergebnis::AbgelehntBeiBuchungsdatum;
    case CSplitBookingChecks::Result::Refused:
        return Ergebnis::Abgelehnt;
    }
    if (m_bUngewiss && ungewissFragen && !ConfirmPostingAgain())
        return Ergebnis::NichtGebucht;
    return Ergebnis::Bereit;
}

CSplittbuchung::Ergebnis CSplittbuchung::Senden(CPlanBuchung buchung,
                                                std::optional<qint32> belegnummer) {
    buchung.m_nBelegnummer =
        belegnummer ? *belegnummer : m_booking.GetNextDocumentNumber(buchung.m_strBelegkreis);
    std::optional<qint16> posted = Einstellen(std::move(buchung));
    if (posted && *posted == kBelegnummerVergeben)
        posted = MitNaechsterBelegnummer();
    if (!posted)
        return Ergebnis::Ungewiss;
    const qint16 result = *posted;
    if (result == kNichtVorgemerkt)
        return Ergebnis::NichtGebucht;
    if (result == kVielleichtGespeichert) {
        MeldeNichtBestaetigt(m_document.GetErrorText(result));
        return Ergebnis::Ungewiss;
    }
    if (result != 0) {
        const QString reason = m_document.GetErrorText(result);
        m_fragen.Meldung(QStringLiteral("Buchungseinstellung gescheitert.\nFehlernummer %1\n\n(%2)")
                             .arg(result)
                             .arg(reason));
        return Ergebnis::NichtGebucht;
    }
    m_bUngewiss = false;
    return Ergebnis::Gebucht;
}

std::optional<qint16> CSplittbuchung::Einstellen(CPlanBuchung buchung) {
    const QString text = CBookingText::Drucken(buchung);
    m_gesendet = std::move(buchung);
    m_antwort = Antwort::Keine;
    if (m_vormerken && !m_vormerken(m_gesendet))
        return kNichtVorgemerkt;
    const std::optional<qint16> posted = PostBookingText(text);
    if (posted)
        m_antwort = *posted == 0                        ? Antwort::Genommen
                    : *posted == kVielleichtGespeichert ? Antwort::Unklar
                                                        : Antwort::Abgelehnt;
    return posted;
}

// Another booking took the number between our question and the posting (a
// second program on the same circle). The host's next number is free, so
// the booking goes once more with it, and the user learns its new number.
// Should the host name the same number again, its refusal stands.
std::optional<qint16> CSplittbuchung::MitNaechsterBelegnummer() {
    CPlanBuchung buchung = m_gesendet;
    const qint32 vergeben = buchung.m_nBelegnummer;
    buchung.m_nBelegnummer = m_booking.GetNextDocumentNumber(buchung.m_strBelegkreis);
    if (buchung.m_nBelegnummer == vergeben)
        return kBelegnummerVergeben;
    const std::optional<qint16> posted = Einstellen(std::move(buchung));
    if (posted && *posted == 0)
        m_fragen.Meldung(QStringLiteral("Die Belegnummer %1 war im Belegkreis '%2' schon "
                                        "vergeben. Die Buchung hat die Belegnummer %3 erhalten.")
                             .arg(vergeben)
                             .arg(m_gesendet.m_strBelegkreis.trimmed())
                             .arg(m_gesendet.m_nBelegnummer));
    return posted;
}

// The booking is in the host's batch now. Should advancing the number fail,
// the caller must still clear the sales, or the next click would post the
// same booking a second time.
void CSplittbuchung::BelegnummerWeiterzaehlen(const QString& belegkreis, bool melden) {
    try {
        m_booking.CommitDocumentNumber(belegkreis);
    } catch (const platform::AutomationError& error) {
        MeldeNichtWeitergezaehlt(belegkreis, error);
        return;
    }
    if (melden)
        m_fragen.Meldung(QStringLiteral("Buchung wurde in das Buchhaltungsprogramm eingestellt."));
}

std::optional<qint32>
CSplittbuchung::BelegnummerWeiterzaehlenUndNaechste(const QString& belegkreis) {
    const HostBookingInterface::CommitAndNext antworten =
        m_booking.CommitDocumentNumberAndGetNext(belegkreis);
    try {
        HostBookingInterface::CommittedOf(antworten.committed);
    } catch (const platform::AutomationError& error) {
        MeldeNichtWeitergezaehlt(belegkreis, error);
        return std::nullopt;
    }
    try {
        return HostBookingInterface::DocumentNumberOf(antworten.next);
    } catch (const platform::AutomationError&) {
        return std::nullopt;
    }
}

void CSplittbuchung::MeldeNichtWeitergezaehlt(const QString& belegkreis,
                                              const platform::AutomationError& error) {
    m_fragen.Meldung(
        QStringLiteral("Die Buchung wurde in das Buchhaltungsprogramm eingestellt, aber die "
                       "Belegnummer des Belegkreises '%1' konnte nicht weitergezählt "
                       "werden.\n\n%2\n\nBitte prüfen Sie die Belegnummern im "
                       "Buchhaltungsprogramm.")
            .arg(belegkreis.trimmed(), error.Text()));
}

bool CSplittbuchung::ConfirmPostingAgain() const {
    return m_fragen.Frage(
        QStringLiteral("Die letzte Buchung wurde vom Buchhaltungsprogramm nicht bestätigt "
                       "und steht vielleicht schon im Buchungsstapel.\n\nBuchen Sie nur "
                       "dann erneut, wenn sie dort fehlt. Jetzt erneut buchen?"),
        false);
}

// The booking may stand in the batch: the next posting asks first.
void CSplittbuchung::MeldeNichtBestaetigt(const QString& grund) {
    m_bUngewiss = true;
    m_fragen.Meldung(
        QStringLiteral("Das Buchhaltungsprogramm hat die Buchung nicht bestätigt.\n\n%1\n\n"
                       "Ob die Buchung trotzdem in den Buchungsstapel gelangt ist, lässt sich "
                       "von hier aus nicht feststellen. Bitte sehen Sie im Buchungsstapel des "
                       "Buchhaltungsprogramms nach, bevor Sie erneut buchen. Die Verkäufe "
                       "bleiben in der Liste.")
            .arg(grund));
}

// A call that broke off after it was sent says nothing about the booking: the
// host may have stored it before it died or while it hung. Keeping the sales
// and asking before the next posting is what keeps it from being posted twice
// without the user knowing; a call the host never got, or answered with an
// error, changed nothing and is reported as any other failed call.
std::optional<qint16> CSplittbuchung::PostBookingText(const QString& text) {
    try {
        return m_booking.PostBookingText(text);
    } catch (const platform::AutomationError& error) {
        using Kind = platform::AutomationError::Kind;
        if (error.kind() == Kind::HostGone || error.kind() == Kind::ErrorReply) {
            m_antwort = Antwort::Abgelehnt;
            throw;
        }
        MeldeNichtBestaetigt(error.Text());
        return std::nullopt;
    }
}
