#pragma once

#include "result.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>

#include <optional>

namespace fibulon {

// An exchange rate as written: units of a currency per euro, exactly
// ("0.8500" is 8500 with 4 decimals).
struct Kurs {
    qint64 mantisse = 0;
    int stellen = 0;
    QDate tag; // the day it was published for

    // "0,8500"
    QString Text() const;
    // Cents of the currency in euro cents at this rate, half away from zero.
    qint64 InEuroCent(qint64 cents) const;
    // A rate as a booking line writes it ("0,8500"); nothing for another text.
    static std::optional<Kurs> AusText(QStringView text, QChar komma);
};

// The ECB's reference rates as it publishes their history
// (eurofxref-hist.csv): a header "Date,USD,JPY,…" with one column per
// currency (often a last empty one), then one row per publication day,
// newest first, dates yyyy-mm-dd, rates with a point, "N/A" where a currency
// had none. Days without a row are days without publication.
class EzbKurse {
public:
    static constexpr int kMaxStellen = 9;

    // The rates of the file's bytes; a German message naming the line and
    // what is wrong in it.
    static Result<EzbKurse> Parse(const QByteArray& bytes);
    static Result<EzbKurse> Load(const QString& path);

    // The rate of the last publication day on or before `day`; nothing when
    // the file has none for the currency up to then.
    std::optional<Kurs> KursAm(const QString& waehrung, QDate day) const;
    qsizetype Tage() const { return m_tage; }

private:
    QHash<QString, QMap<QDate, Kurs>> m_kurse;
    qsizetype m_tage = 0;
};

} // namespace fibulon
