#pragma once

#include "posting/host_booking_interface.h"

#include <QHash>
#include <QList>

#include <optional>

// The host's answers about accounts during one posting click. Each distinct
// account number is asked once (AccountExists, then GetAccountInfo); a later
// question about the same number within the click gets the first answer.
// A payout of thousands of sales names only a handful of accounts, and the
// host's books do not change while the module is busy with one click; the
// next click asks afresh.
//
// Questions reach the host in the order they are asked here, so the calls
// the host sees are the uncached sequence with the repeats left out; only
// AskTogether asks ahead.
class CHostAccountCache {
public:
    explicit CHostAccountCache(const HostBookingInterface& booking) : m_booking(booking) {}

    // Nonzero when the account exists.
    qint16 AccountExists(qint32 account);
    // result 0 when the out-parameters are filled.
    HostAccountInfo GetAccountInfo(qint32 account);

    // Asks about these accounts ahead, in two rounds of questions sent at
    // once: whether each exists, then the information of those that do.
    // The answers (or the errors of their calls) wait until they are read,
    // so a check reads them in its own order and stops where it always
    // did; the host may only have been asked about an account after a
    // refused one.
    void AskTogether(const QList<qint32>& accounts);

private:
    struct Answers {
        std::optional<qint16> exists;
        std::optional<HostAccountInfo> info;
        // A call asked ahead that failed: thrown when its answer is read.
        std::optional<platform::AutomationError> existsError;
        std::optional<platform::AutomationError> infoError;
    };

    const HostBookingInterface& m_booking;
    QHash<qint32, Answers> m_answers;
};
