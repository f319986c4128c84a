// Settlement reports: CAbrechnungsLeser on any bytes a file can hold, and
// the mapping of whatever it accepts.
//
// Properties:
// - it ends with a report or with a message, never both, never neither;
// - an accepted report's rows are in file order after the column names, and
//   every text of a row lies inside the report's own text;
// - no amount and no sum of amounts leaves the range that stays exact to
//   the cent;
// - mapped to sales, the sales' net amounts add up to the rows' amounts to
//   the cent: nothing is dropped or counted twice.
#include "fuzz_check.h"

#include "sales/verkauf_data.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_zuordnung.h"

#include <QByteArray>

#include <algorithm>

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
    const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(bytes);
    const QString details = fuzz::Shown(QString::fromLatin1(bytes.left(400)));
    if (!result.m_bGelesen) {
        FUZZ_CHECK(!result.m_strFehler.isEmpty(), details);
        FUZZ_CHECK(result.m_abrechnung.m_arrZeilen.empty(), details);
        return 0;
    }
    FUZZ_CHECK(result.m_strFehler.isEmpty(), details);
    const CAbrechnung& a = result.m_abrechnung;
    FUZZ_CHECK(!a.m_arrZeilen.empty(), details);
    FUZZ_CHECK(!a.m_strAbrechnungsId.isEmpty(), details);
    int previousLine = 1;
    qint64 magnitudes = a.m_nGesamtbetragCent < 0 ? -a.m_nGesamtbetragCent : a.m_nGesamtbetragCent;
    for (const CAbrechnungsZeile& z : a.m_arrZeilen) {
        FUZZ_CHECK(z.m_nZeile > previousLine, details);
        previousLine = z.m_nZeile;
        for (QStringView text : {z.m_strTransaktionsart, z.m_strBestellNr, z.m_strArtikel,
                                 z.m_strBetragsart, z.m_strBeschreibung})
            FUZZ_CHECK(Inside(text, a.m_strText), details);
        magnitudes += z.m_nBetragCent < 0 ? -z.m_nBetragCent : z.m_nBetragCent;
        FUZZ_CHECK(magnitudes <= CAbrechnungsLeser::kGroessterBetragCent, details);
    }

    const CImportKonten konten{QStringLiteral("8400"), QStringLiteral("8401"),
                               QStringLiteral("1360")};
    const QList<CVerkaufData> sales = CAbrechnungsZuordnung::Verkaeufe(a, konten);
    qint64 net = 0;
    int highest = 0;
    for (const CVerkaufData& sale : sales) {
        FUZZ_CHECK(!sale.HatBerechneteGebuehren(), details);
        FUZZ_CHECK(sale.m_nVerkaufNr >= 1 && sale.m_nVerkaufNr <= highest + 1, details);
        highest = std::max(highest, sale.m_nVerkaufNr);
        CLDString gross, fees, netText;
        ComputeSaleFees(sale, CLDString(15.0), gross, fees, netText);
        net += qRound64(netText.GetValue() * 100);
    }
    FUZZ_CHECK(net == a.SummeDerZeilen(),
               details +
                   QStringLiteral(": sales net %1, rows %2").arg(net).arg(a.SummeDerZeilen()));
    return 0;
}
