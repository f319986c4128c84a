// The monthly rate table kurse.csv: CKurse::MonatsdateiLesen on any bytes.
//
// Properties:
// - it takes the file or refuses it with a message naming the file and a
//   line; a refused file adds no rate and keeps the rates known before;
// - every rate taken converts amounts without overflowing: a positive
//   amount stays positive, the sign follows the amount;
// - a typed rate stored into the file (CKurse::MitMonatskurs) is read back
//   from it, and the file's other rates stay as they were.
// Anything else must end without a crash.
#include "fuzz_check.h"

#include "kurse/kurse.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString details = fuzz::Shown(QString::fromUtf8(bytes.left(400)));
    const CKurs bekannt = *CKurs::AusText(u"11,5", u',');
    CKurse kurse;
    kurse.MonatskursSetzen(QStringLiteral("SEK"), 190001, bekannt);
    const QString fehler = kurse.MonatsdateiLesen(bytes);
    FUZZ_CHECK(kurse.Monatskurs(u"SEK", 190001) == bekannt, details);
    if (!fehler.isEmpty()) {
        FUZZ_CHECK(fehler.contains(QStringLiteral("kurse.csv")), details);
        FUZZ_CHECK(fehler.contains(QStringLiteral("Zeile ")), details);
        FUZZ_CHECK(!kurse.Monatskurs(u"GBP", 202603), details);
    }
    for (const char16_t* waehrung : {u"GBP", u"PLN", u"SEK", u"USD"})
        for (const int monat : {202512, 202601, 202603, 202604})
            if (const std::optional<CKurs> kurs = kurse.Monatskurs(waehrung, monat)) {
                const CCentErgebnis euro = kurs->InEuro(CCentBetrag(123456));
                FUZZ_CHECK(!euro.Ok() || euro.betrag.Cent() >= 0, details);
                const CCentErgebnis minus = kurs->InEuro(CCentBetrag(-123456));
                FUZZ_CHECK(minus.Ok() == euro.Ok() && minus.betrag == -euro.betrag, details);
            }
    if (fehler.isEmpty() && size < 8192) {
        const CKurs neu = *CKurs::AusText(u"0,8612", u',');
        const QByteArray geschrieben =
            CKurse::MitMonatskurs(bytes, QStringLiteral("GBP"), 202604, neu);
        CKurse wieder;
        FUZZ_CHECK(wieder.MonatsdateiLesen(geschrieben).isEmpty(), details);
        FUZZ_CHECK(wieder.Monatskurs(u"GBP", 202604) == neu, details);
        FUZZ_CHECK(wieder.Monatskurs(u"PLN", 202603) == kurse.Monatskurs(u"PLN", 202603), details);
    }
    return 0;
}
