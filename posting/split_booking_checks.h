#pragma once

#include "money/ldstring.h"
#include "posting/buchungsplan.h"
#include "sales/verkauf_data.h"

#include <QDate>
#include <QList>
#include <QString>

class CHostAccountCache;
class CRueckfragen;
class HostDocument;
class HostBookingInterface;

// What the posting button reads from the main dialog at the time of the click.
struct SplitBookingInput {
    CLDString ueberwiesen;     // payout, field 1010
    CLDString summeGebuehren;  // sum of all Amazon fees, field 1019
    QString gegenkonto;        // fee counter account, field 1013
    QString geldkonto;         // money account, field 1005
    QString hauptbuchungstext; // main booking text, field 1025
    QDate buchungsdatum;       // invalid when the picker holds no valid date
    QList<CVerkaufData> sales; // the product sales in list order
    // The sales are an imported settlement: its payout and fees are Amazon's
    // figures, and 0,00 is a payout Amazon made (everything held back).
    bool abrechnung = false;
};

// The checks that must all pass before a split booking goes to the host,
// in their fixed order. Each refusal tells the user why; the caller moves
// the focus where the result says.
class CSplitBookingChecks {
public:
    enum class Result {
        Passed,
        Refused,                // stop, focus stays
        RefusedAtBuchungstext,  // stop, focus to the main booking text
        RefusedAtBuchungsdatum, // stop, focus to the date picker
    };

    CSplitBookingChecks(const HostDocument& document, const HostBookingInterface& booking,
                        CRueckfragen& fragen);

    // input: the fields as typed, which the messages quote; plan: what will
    // be booked, whose parts and transit account are checked as planned.
    // Host errors (AutomationError) pass through to the caller's boundary.
    Result Run(const SplitBookingInput& input, const CBuchungsplan& plan) const;

private:
    // The account checks share one cache per click: every distinct account
    // is asked about once, however many sales name it.
    bool CheckFeeCounterAccount(CHostAccountCache& accounts, const QString& text,
                                bool& warnRevenueAccount) const;
    bool CheckSaleAccounts(CHostAccountCache& accounts, const QList<CVerkaufData>& sales,
                           bool& warnListAccounts) const;
    void ShowWarnings(bool feeAccountWarning, bool listAccountWarning,
                      const QString& gegenkonto) const;
    bool CheckMoneyAccount(CHostAccountCache& accounts, const QString& text) const;
    bool CheckBookingYear(const QDate& buchungsdatum) const;
    bool CheckPartYears(const CBuchungsplan& plan) const;
    bool CheckKursdifferenzAccounts(CHostAccountCache& accounts, const CBuchungsplan& plan) const;

    bool Refuse(const QString& text) const;

    const HostDocument& m_document;
    const HostBookingInterface& m_booking;
    CRueckfragen& m_fragen;
};
