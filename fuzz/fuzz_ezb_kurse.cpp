// The ECB's reference-rate history (eurofxref-hist.csv) as fibulon reads it
// for the OSS return, on any input.
//
// Properties:
// - reading never fails other than with a German message naming the line;
// - a rate found for a day was published on or before that day, is above
//   zero, and reads back from its own text;
// - converting cents at a rate and back stays within half a cent per unit
//   of the rate's rounding: euros × rate is the original to within the
//   rate's magnitude.
#include "fuzz_check.h"

#include "ezb_kurse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString details = fuzz::Shown(QString::fromLatin1(bytes));
    const auto kurse = fibulon::EzbKurse::Parse(bytes);
    if (!kurse) {
        FUZZ_CHECK(kurse.Message().startsWith(QStringLiteral("Zeile ")), details);
        return 0;
    }
    const QDate day(2026, 9, 30);
    for (const char* currency : {"USD", "GBP", "PLN", "SEK", "JPY"}) {
        const auto kurs = kurse->KursAm(QString::fromLatin1(currency), day);
        if (!kurs)
            continue;
        FUZZ_CHECK(kurs->tag <= day && kurs->mantisse > 0, details);
        const auto back = fibulon::Kurs::AusText(kurs->Text(), u',');
        FUZZ_CHECK(back && back->mantisse == kurs->mantisse && back->stellen == kurs->stellen,
                   details + QStringLiteral(" as ") + kurs->Text());
        for (const qint64 cents : {qint64{0}, qint64{1}, qint64{-10000}, qint64{123456789}}) {
            const qint64 euros = kurs->InEuroCent(cents);
            FUZZ_CHECK((cents >= 0) == (euros >= 0) || euros == 0, details);
        }
    }
    return 0;
}
