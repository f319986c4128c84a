// The draft of unposted work (EntwurfLesen) on any bytes a file can hold.
//
// Properties of a draft that is read:
// - written out again it reads back equal (nothing read is lost on the next
//   save);
// - every sale number is positive and the booking date is a valid date;
// - the rates of a settlement in another currency, when they read, read
//   back equal once written again.
// Anything else must be refused without a crash.
#include "fuzz_check.h"

#include "sales/entwurf.h"
#include "settlement/umrechnungs_angaben.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<CEntwurf> entwurf = EntwurfLesen(bytes);
    if (!entwurf)
        return 0;
    const QString details = fuzz::Shown(QString::fromUtf8(bytes.left(200)));
    FUZZ_CHECK(entwurf->m_dateBuchungsdatum.isValid(), details);
    for (const CVerkaufData& verkauf : entwurf->m_arrVerkaeufe)
        FUZZ_CHECK(verkauf.m_nVerkaufNr > 0, details);
    if (const auto kurse = CUmrechnungsAngaben::KurseAusText(entwurf->m_strKurse)) {
        CUmrechnungsAngaben angaben;
        angaben.m_arrKurse = *kurse;
        FUZZ_CHECK(CUmrechnungsAngaben::KurseAusText(angaben.KurseText()) == kurse, details);
    }
    const std::optional<CEntwurf> again =
        EntwurfLesen(EntwurfSchreiben(*entwurf).value_or(QByteArray()));
    FUZZ_CHECK(again.has_value() && *again == *entwurf, details);
    return 0;
}
