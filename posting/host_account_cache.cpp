#include "posting/host_account_cache.h"

qint16 CHostAccountCache::AccountExists(qint32 account) {
    Answers& answers = m_answers[account];
    // An automation error leaves the entry unanswered; the click ends anyway.
    if (!answers.exists)
        answers.exists = m_booking.AccountExists(account);
    return *answers.exists;
}

HostAccountInfo CHostAccountCache::GetAccountInfo(qint32 account) {
    Answers& answers = m_answers[account];
    if (!answers.info)
        answers.info = m_booking.GetAccountInfo(account);
    return *answers.info;
}
