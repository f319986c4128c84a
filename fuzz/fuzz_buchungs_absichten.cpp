// The file of posting intents (CBuchungsAbsichten::OffeneAus) on any bytes
// it can hold: a crash may cut it anywhere, and a user may edit it.
//
// Properties of a file that is read:
// - every open intent has its Kennung and a valid booking date;
// - written out again its open intents read back equal, so an intent is
//   never lost by being closed and kept again.
// Anything else must be refused without a crash.
#include "fuzz_check.h"

#include "posting/buchungs_absichten.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto offene = CBuchungsAbsichten::OffeneAus(bytes);
    if (!offene)
        return 0;
    const QString details = fuzz::Shown(QString::fromUtf8(bytes.left(200)));
    QByteArray again = "Saldino: Buchungsabsichten 1\n";
    for (const CBuchungsAbsicht& absicht : *offene) {
        FUZZ_CHECK(!absicht.m_strKennung.isEmpty() && absicht.m_dateBuchungsdatum.isValid(),
                   details);
        again += CBuchungsAbsichten::Zeile(absicht);
    }
    const auto wieder = CBuchungsAbsichten::OffeneAus(again);
    FUZZ_CHECK(wieder.has_value() && *wieder == *offene, details);
    return 0;
}
