// The ECB's history file eurofxref-hist.csv: CKurse::EzbDateiLesen on any
// bytes.
//
// Properties:
// - it takes the file or refuses it with a message naming the file and a
//   line; a refused file adds no rate;
// - a rate found for a day is of that day or of one at most a week before;
// - every rate found converts amounts without a crash, the sign following
//   the amount.
// Anything else must end without a crash.
#include "fuzz_check.h"

#include "kurse/kurse.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString details = fuzz::Shown(QString::fromUtf8(bytes.left(400)));
    CKurse kurse;
    const QString fehler = kurse.EzbDateiLesen(bytes);
    if (!fehler.isEmpty())
        FUZZ_CHECK(fehler.contains(QStringLiteral("eurofxref-hist.csv")), details);
    for (const char16_t* waehrung : {u"GBP", u"PLN", u"SEK", u"USD"})
        for (const QDate tag : {QDate(2026, 4, 6), QDate(2024, 12, 31), QDate(1999, 1, 4)}) {
            const std::optional<CKurse::Tageskurs> kurs = kurse.EzbKurs(waehrung, tag);
            if (!kurs)
                continue;
            FUZZ_CHECK(fehler.isEmpty(), details);
            FUZZ_CHECK(kurs->m_datum <= tag && kurs->m_datum.daysTo(tag) <= 7, details);
            const CCentErgebnis euro = kurs->m_kurs.InEuro(CCentBetrag(-99999));
            FUZZ_CHECK(!euro.Ok() || euro.betrag.Cent() <= 0, details);
        }
    return 0;
}
