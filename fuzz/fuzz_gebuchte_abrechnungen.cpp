// The register of posted settlements (CGebuchteAbrechnungen::Lesen) on any
// bytes its file can hold.
//
// Properties of a register that is read:
// - every entry has a settlement-id and a valid booking day;
// - written out again it reads back equal, so the next posting keeps every
//   settlement the file knew.
// Anything else must be refused without a crash.
#include "fuzz_check.h"

#include "settlement/gebuchte_abrechnungen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto entries = CGebuchteAbrechnungen::Lesen(bytes);
    if (!entries)
        return 0;
    const QString details = fuzz::Shown(QString::fromUtf8(bytes.left(200)));
    for (const CGebuchteAbrechnung& entry : *entries)
        FUZZ_CHECK(!entry.m_strAbrechnungsId.isEmpty() && entry.m_dateGebucht.isValid(), details);
    const auto again = CGebuchteAbrechnungen::Lesen(CGebuchteAbrechnungen::Text(*entries));
    FUZZ_CHECK(again.has_value() && *again == *entries, details);
    return 0;
}
