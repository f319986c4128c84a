#include "money/kurs.h"

#include <cstdlib>

namespace {

std::int64_t ZehnHoch(int n) {
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

std::optional<CKurs> CKurs::AusText(QStringView text, QChar dezimal) {
    text = text.trimmed();
    const qsizetype trenner = text.indexOf(dezimal);
    const QStringView ganz = trenner < 0 ? text : text.first(trenner);
    const QStringView nachkomma = trenner < 0 ? QStringView() : text.sliced(trenner + 1);
    // Below a million units per euro: every currency Amazon pays in, and the
    // product with any amount in range stays far within 64 bits.
    if (ganz.isEmpty() || ganz.size() > 6 || nachkomma.size() > kGroessteNachkommastellen ||
        (trenner >= 0 && nachkomma.isEmpty()))
        return std::nullopt;
    CKurs kurs;
    for (const QStringView teil : {ganz, nachkomma})
        for (const QChar c : teil) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            kurs.m_nZiffern = kurs.m_nZiffern * 10 + (c.unicode() - u'0');
        }
    kurs.m_nStellen = static_cast<int>(nachkomma.size());
    if (kurs.m_nZiffern == 0)
        return std::nullopt;
    return kurs;
}

QString CKurs::Text() const {
    QString ziffern = QString::number(m_nZiffern).rightJustified(m_nStellen + 1, u'0');
    if (m_nStellen > 0)
        ziffern.insert(ziffern.size() - m_nStellen, u',');
    return ziffern;
}

CCentErgebnis CKurs::InEuro(CCentBetrag original) const {
    // cent / (ziffern / 10^stellen) = cent * 10^stellen / ziffern, in 128
    // bits: the largest amount times 10^6 does not fit into 64.
    const __int128 betrag = std::llabs(original.Cent());
    const __int128 zaehler = betrag * ZehnHoch(m_nStellen);
    __int128 cent = zaehler / m_nZiffern;
    if (2 * (zaehler % m_nZiffern) >= m_nZiffern)
        ++cent; // half away from zero: the sign is put back below
    if (cent > CCentBetrag::kGroesster)
        return CCentErgebnis{CCentBetrag(), CCentFehler::ZuGross};
    const auto euro = static_cast<std::int64_t>(cent);
    return CCentErgebnis{CCentBetrag(original.Cent() < 0 ? -euro : euro), CCentFehler::Keiner};
}
