#include "posting/split_booking_checks.h"

#include "posting/account_number.h"
#include "posting/host_account_cache.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/rueckfragen.h"

#include <QStringList>

namespace {

// An account's presets that the host will not correct by itself: a tax rate
// without the automatic function that would book the tax.
bool HasTaxRateWithoutAutomatic(const HostAccountInfo& info) {
    return info.automaticFunction == 0 && info.presetTaxRate != 0;
}

} // namespace

CSplitBookingChecks::CSplitBookingChecks(const HostDocument& document,
                                         const HostBookingInterface& booking, CRueckfragen& fragen)
    : m_document(document), m_booking(booking), m_fragen(fragen) {}

bool CSplitBookingChecks::Refuse(const QString& text) const {
    m_fragen.Meldung(text);
    return false;
}

CSplitBookingChecks::Result CSplitBookingChecks::Run(const SplitBookingInput& input,
                                                     const CBuchungsplan& plan) const {
    if (input.ueberwiesen.IsZero() && !input.abrechnung) {
        Refuse(QStringLiteral("Der überwiesene Betrag von Amazon darf nicht 0,00 sein!"));
        return Result::Refused;
    }
    if (input.summeGebuehren.IsZero() && !input.abrechnung) {
        Refuse(QStringLiteral("Die Summe aller Amazongebühren darf nicht 0,00 sein!"));
        return Result::Refused;
    }
    CHostAccountCache accounts(m_booking);
    bool feeAccountWarning = false;
    if (!CheckFeeCounterAccount(accounts, input.gegenkonto, feeAccountWarning))
        return Result::Refused;
    bool listAccountWarning = false;
    if (!CheckSaleAccounts(accounts, input.sales, listAccountWarning) ||
        !CheckKursdifferenzAccounts(accounts, plan))
        return Result::Refused;
    ShowWarnings(feeAccountWarning, listAccountWarning, input.gegenkonto);
    // A settlement split by month has two money accounts: the earlier parts
    // book their amount on the transit account as on a money account. Asked
    // about together, it costs no round trips of its own.
    const QString uebertragskonto =
        plan.InTeilen() ? QString::number(plan.m_arrBuchungen.constFirst().m_nGeldkonto)
                        : QString();
    if (!uebertragskonto.isEmpty())
        accounts.AskTogether({AccountNumber(input.geldkonto), AccountNumber(uebertragskonto)});
    if (!CheckMoneyAccount(accounts, input.geldkonto))
        return Result::Refused;
    if (!uebertragskonto.isEmpty() && !CheckMoneyAccount(accounts, uebertragskonto))
        return Result::Refused;
    // One blank is a text: only a field with nothing in it is refused.
    if (input.hauptbuchungstext.isEmpty()) {
        Refuse(QStringLiteral("Bitte geben Sie einen Buchungstext ein!"));
        return Result::RefusedAtBuchungstext;
    }
    if (plan.InTeilen() ? !CheckPartYears(plan) : !CheckBookingYear(input.buchungsdatum))
        return Result::RefusedAtBuchungsdatum;
    return Result::Passed;
}

// Every part in the host's booking year, or none is posted: a settlement
// from December into January cannot be booked into one year's batch.
bool CSplitBookingChecks::CheckPartYears(const CBuchungsplan& plan) const {
    const int hostYear = m_document.GetBookingYear();
    const qsizetype teile = plan.m_arrBuchungen.size();
    QStringList fremd;
    for (const CPlanBuchung& teil : plan.m_arrBuchungen)
        if (teil.m_dateBuchungsdatum.year() != hostYear)
            fremd << QStringLiteral("Teil %1 von %2 (%3): Jahr %4")
                         .arg(teil.m_nTeil)
                         .arg(teile)
                         .arg(teil.m_dateBuchungsdatum.toString(QStringLiteral("MM.yyyy")))
                         .arg(teil.m_dateBuchungsdatum.year());
    if (fremd.isEmpty())
        return true;
    return Refuse(
        QStringLiteral("Die Abrechnung wird nach Monaten in %1 Buchungen geteilt, aber nicht alle "
                       "liegen im Buchungsjahr %2 des Buchhaltungsprogramms:\n%3\n\nEs wurde "
                       "nichts gebucht. Buchen Sie diese Abrechnung mit "
                       "Abrechnung_nach_Monaten_teilen=0 oder teilen Sie sie von Hand.")
            .arg(teile)
            .arg(hostYear)
            .arg(fremd.join(u'\n')));
}

bool CSplitBookingChecks::CheckFeeCounterAccount(CHostAccountCache& accounts, const QString& text,
                                                 bool& warnRevenueAccount) const {
    const qint32 account = AccountNumber(text);
    if (accounts.AccountExists(account) == 0)
        return Refuse(QStringLiteral("Das Gegenkonto für die Amazongebühren '%1' existiert nicht!")
                          .arg(text));
    const HostAccountInfo info = accounts.GetAccountInfo(account);
    if (info.result != 0)
        return Refuse(QStringLiteral("Fehler beim Abrufen der Kontoinformationen für das "
                                     "Gegenkonto für die Amazongebühren!"));
    warnRevenueAccount = info.accountClass == 0 && HasTaxRateWithoutAutomatic(info);
    return true;
}

// The first sale in list order whose account fails is the one named: the
// cache answers a later sale on the same account as the host answered the
// first, which would have stopped the checks there already.
bool CSplitBookingChecks::CheckSaleAccounts(CHostAccountCache& accounts,
                                            const QList<CVerkaufData>& sales,
                                            bool& warnListAccounts) const {
    for (const CVerkaufData& sale : sales) {
        const qint32 account = AccountNumber(sale.m_strKonto);
        if (accounts.AccountExists(account) == 0)
            return Refuse(
                QStringLiteral("Das Listenkonto '%1' existiert nicht!").arg(sale.m_strKonto));
        const HostAccountInfo info = accounts.GetAccountInfo(account);
        if (info.result != 0)
            return Refuse(QStringLiteral("Fehler beim Abrufen der Kontoinformationen für das "
                                         "Konto '%1'!")
                              .arg(sale.m_strKonto));
        if (info.accountClass < 2 && HasTaxRateWithoutAutomatic(info))
            warnListAccounts = true;
    }
    return true;
}

// A settlement in another currency books the exchange difference on an
// account named in the settings, not in a field: asked here before any part
// is posted, so that a missing account stops nothing halfway.
bool CSplitBookingChecks::CheckKursdifferenzAccounts(CHostAccountCache& accounts,
                                                     const CBuchungsplan& plan) const {
    for (const CPlanBuchung& buchung : plan.m_arrBuchungen)
        for (const CPlanZeile& zeile : buchung.m_arrZeilen)
            if (zeile.m_art == CPlanZeile::Art::Kursdifferenz &&
                accounts.AccountExists(zeile.m_nKonto) == 0)
                return Refuse(QStringLiteral("Das Konto '%1' für die Kursdifferenz existiert "
                                             "nicht! Bitte legen Sie es im "
                                             "Buchhaltungsprogramm an oder ändern Sie "
                                             "Konto_Kursdifferenz_Aufwand und "
                                             "Konto_Kursdifferenz_Ertrag in den Einstellungen.")
                                  .arg(zeile.m_nKonto));
    return true;
}

void CSplitBookingChecks::ShowWarnings(bool feeAccountWarning, bool listAccountWarning,
                                       const QString& gegenkonto) const {
    const QString hint = QStringLiteral(
        "\n\nSie müssen eventuell die Steuersätze im Buchhaltungsprogramm korrigieren");
    if (feeAccountWarning && listAccountWarning)
        m_fragen.Meldung(QStringLiteral("Einige Ihrer Konten sind Erfolgkonten mit "
                                        "vorgegebenen Steuersätzen, aber ohne "
                                        "Automatikfunktion") +
                         hint);
    else if (feeAccountWarning)
        m_fragen.Meldung(QStringLiteral("Ihr angegebenes Gegenkonto für die Amazongebühren "
                                        "'%1' ist ein Erlöskonto ohne Automatikfunktion!")
                             .arg(gegenkonto) +
                         hint);
    else if (listAccountWarning)
        m_fragen.Meldung(QStringLiteral("Einige Ihrer Listenkonten sind Erfolgskonten mit "
                                        "vorgegebenen Steuersätzen, aber ohne "
                                        "Automatikfunktion") +
                         hint);
}

bool CSplitBookingChecks::CheckMoneyAccount(CHostAccountCache& accounts,
                                            const QString& text) const {
    const qint32 account = AccountNumber(text);
    if (accounts.AccountExists(account) == 0)
        return Refuse(QStringLiteral("Das Geldkonto '%1' existiert nicht!").arg(text));
    const HostAccountInfo info = accounts.GetAccountInfo(account);
    if (info.result != 0)
        return Refuse(QStringLiteral("Fehler beim Abrufen der Kontoinformationen des Geldkontos!"));
    if (info.accountKind != 5 || info.accountClass != 2)
        return Refuse(
            QStringLiteral("Das angegebene Geldkonto '%1' muss ein 'neutrales Finanzkonto' sein!")
                .arg(text));
    return true;
}

bool CSplitBookingChecks::CheckBookingYear(const QDate& buchungsdatum) const {
    const int hostYear = m_document.GetBookingYear();
    const int bookingYear = buchungsdatum.isValid() ? buchungsdatum.year() : -1;
    if (hostYear == bookingYear)
        return true;
    return Refuse(QStringLiteral("Buchungsjahr im Buchhaltungsprogramm '%1' stimmt nicht mit dem "
                                 "Jahr der Buchung '%2' überein!")
                      .arg(hostYear)
                      .arg(bookingYear));
}
