// Amazon's VAT transactions report: CUStBerichtLeser on any bytes a file can
// hold, and the treatment of whatever it accepts.
//
// Properties:
// - it ends with a report or with a message, never both, never neither;
// - an accepted report's entries are sales or refunds in file order, every
//   text of an entry lies inside the report's own text, rates and amounts
//   stay in range, its months are ascending without repeats;
// - each entry is found again by its own order id (or its order is said to
//   be ambiguous), and what is found belongs to that order;
// - every treatment the report gives keeps the settlement's amount and, for
//   the OSS, names what the host accepts: an EU country other than DE and a
//   rate above 0 and below 100 %.
#include "fuzz_check.h"

#include "settlement/abrechnungs_leser.h"
#include "settlement/ust_behandlung.h"
#include "settlement/ust_bericht_leser.h"
#include "settlement/ust_saetze.h"

#include <QByteArray>

namespace {

bool Inside(QStringView part, const QString& whole) {
    if (part.isEmpty())
        return true;
    return part.data() >= whole.constData() &&
           part.data() + part.size() <= whole.constData() + whole.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CUStBerichtLeser::Ergebnis result = CUStBerichtLeser::Lesen(bytes);
    const QString details = fuzz::Shown(QString::fromLatin1(bytes.left(400)));
    if (!result.m_bGelesen) {
        FUZZ_CHECK(!result.m_strFehler.isEmpty(), details);
        FUZZ_CHECK(result.m_bericht.m_arrEintraege.empty(), details);
        return 0;
    }
    FUZZ_CHECK(result.m_strFehler.isEmpty(), details);
    const CUStBericht& b = result.m_bericht;
    for (std::size_t i = 1; i < b.m_arrMonate.size(); ++i)
        FUZZ_CHECK(b.m_arrMonate[i - 1] < b.m_arrMonate[i], details);

    CUStPosten posten;
    posten.Hinzufuegen(u"ItemPrice", u"Principal", 1000);
    posten.Hinzufuegen(u"ItemPrice", u"Tax", 190);
    int previousLine = 1;
    for (const CUStBerichtsEintrag& e : b.m_arrEintraege) {
        FUZZ_CHECK(e.m_nZeile > previousLine, details);
        previousLine = e.m_nZeile;
        for (QStringView text : {e.m_strBestellNr, e.m_strSku, e.m_strAsin, e.m_strSteuerland,
                                 e.m_strAbgangsland, e.m_strAnkunftsland, e.m_strUStIdKaeufer,
                                 e.m_strUStIdLand, e.m_strVerfahren, e.m_strWaehrung})
            FUZZ_CHECK(Inside(text, b.m_strText), details);
        FUZZ_CHECK(e.m_nSatz >= -1 && e.m_nSatz < 10000, details);
        for (qint64 cent : {e.m_nNettoCent, e.m_nUStCent, e.m_nBruttoCent})
            FUZZ_CHECK(cent >= -CAbrechnungsLeser::kGroessterBetragCent &&
                           cent <= CAbrechnungsLeser::kGroessterBetragCent,
                       details);

        const CUStBericht::Fund fund =
            b.Finden(e.m_vorgang, e.m_strBestellNr, e.m_strSku, e.m_nNettoCent);
        if (e.m_strBestellNr.isEmpty()) {
            FUZZ_CHECK(fund.m_suche == CUStBericht::Suche::Fehlt, details);
        } else {
            FUZZ_CHECK(fund.m_suche != CUStBericht::Suche::Fehlt, details);
            if (fund.m_suche == CUStBericht::Suche::Gefunden) {
                FUZZ_CHECK(fund.m_pEintrag->m_strBestellNr == e.m_strBestellNr, details);
                FUZZ_CHECK(fund.m_pEintrag->m_vorgang == e.m_vorgang, details);
            }
        }

        const CUStErgebnis t = CUStBehandlung::AusBericht(posten, e);
        FUZZ_CHECK(t.m_bAusBericht, details);
        FUZZ_CHECK(t.m_nBruttoCent == posten.BruttoCent(), details);
        FUZZ_CHECK(t.m_nNettoCent + t.m_nUStCent == t.m_nBruttoCent, details);
        if (t.m_angabe.IstOSS()) {
            FUZZ_CHECK(CUStSaetze::IstEuLand(t.m_angabe.m_strLand), details);
            FUZZ_CHECK(t.m_angabe.m_strLand != QStringLiteral("DE"), details);
            FUZZ_CHECK(t.m_angabe.m_nSatz > 0 && t.m_angabe.m_nSatz < 10000, details);
            // The origin country of field 14: an EU country, none meaning DE.
            FUZZ_CHECK(t.m_strUrsprung.isEmpty() || CUStSaetze::IstEuLand(t.m_strUrsprung),
                       details);
        }
        if (t.m_angabe.m_art == CUStArt::AuslandLokal) {
            FUZZ_CHECK(CUStSaetze::IstEuLand(t.m_angabe.m_strLand), details);
            FUZZ_CHECK(t.m_angabe.m_strLand != QStringLiteral("DE"), details);
        }
        FUZZ_CHECK((t.m_unklar == CUStUnklar::Nicht) == (t.m_angabe.m_art != CUStArt::Unklar),
                   details);
    }
    return 0;
}
