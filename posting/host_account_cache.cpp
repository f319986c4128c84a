#include "posting/host_account_cache.h"

qint16 CHostAccountCache::AccountExists(qint32 account) {
    Answers& answers = m_answers[account];
    if (answers.existsError)
        throw *answers.existsError;
    // An automation error leaves the entry unanswered; the click ends anyway.
    if (!answers.exists)
        answers.exists = m_booking.AccountExists(account);
    return *answers.exists;
}

HostAccountInfo CHostAccountCache::GetAccountInfo(qint32 account) {
    Answers& answers = m_answers[account];
    if (answers.infoError)
        throw *answers.infoError;
    if (!answers.info)
        answers.info = m_booking.GetAccountInfo(account);
    return *answers.info;
}

void CHostAccountCache::AskTogether(const QList<qint32>& accounts) {
    QList<qint32> unasked;
    for (const qint32 account : accounts) {
        const Answers& answers = m_answers[account];
        if (!answers.exists && !answers.existsError && !unasked.contains(account))
            unasked.append(account);
    }
    const QList<HostBookingInterface::Answer> exist = m_booking.AccountExistsAll(unasked);
    for (qsizetype i = 0; i < unasked.size(); ++i) {
        Answers& answers = m_answers[unasked[i]];
        try {
            answers.exists = HostBookingInterface::AccountExistsOf(exist[i]);
        } catch (const platform::AutomationError& error) {
            answers.existsError = error;
        }
    }
    QList<qint32> existing;
    for (const qint32 account : accounts) {
        const Answers& answers = m_answers[account];
        if (answers.exists.value_or(0) != 0 && !answers.info && !answers.infoError &&
            !existing.contains(account))
            existing.append(account);
    }
    const QList<HostBookingInterface::Answer> infos = m_booking.GetAccountInfoAll(existing);
    for (qsizetype i = 0; i < existing.size(); ++i) {
        Answers& answers = m_answers[existing[i]];
        try {
            answers.info = HostBookingInterface::AccountInfoOf(infos[i]);
        } catch (const platform::AutomationError& error) {
            answers.infoError = error;
        }
    }
}
