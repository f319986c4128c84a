// What noting a booking down costs before it goes to the host: the intent
// appended and synced, then closed and the file cut back, as one posting
// does it; and the read of a file that still holds many open intents.
#include "posting/buchungs_absichten.h"
#include "support/temp_environment.h"

#include <benchmark/benchmark.h>

namespace {

CPlanBuchung Buchung(int teil) {
    CPlanBuchung buchung;
    buchung.m_strAbrechnungsId = QStringLiteral("12345678901");
    buchung.m_nTeil = teil;
    buchung.m_nTeile = 2;
    buchung.m_strBelegkreis = QStringLiteral("AZ");
    buchung.m_nBelegnummer = 17;
    buchung.m_dateBuchungsdatum = QDate(2010, 2, 28);
    buchung.m_betrag = CCentBetrag(4250);
    return buchung;
}

void BM_VormerkenUndSchliessen(benchmark::State& state) {
    TempEnvironment env;
    CBuchungsAbsichten absichten(env.dataHome() + QStringLiteral("/buchungsabsichten.txt"));
    for (auto _ : state) {
        const QString kennung = absichten.Vormerken(Buchung(1));
        benchmark::DoNotOptimize(absichten.Schliessen(kennung, QStringLiteral("gebucht")));
    }
}
BENCHMARK(BM_VormerkenUndSchliessen)->Unit(benchmark::kMillisecond);

void BM_OffeneLesen(benchmark::State& state) {
    TempEnvironment env;
    QByteArray bytes = "Saldino: Buchungsabsichten 1\n";
    for (int i = 0; i < state.range(0); ++i) {
        CBuchungsAbsicht a;
        a.m_strKennung = QString::number(i);
        a.m_strAbrechnungsId = QString::number(10000000000LL + i);
        a.m_dateBuchungsdatum = QDate(2010, 2, 28);
        bytes += CBuchungsAbsichten::Zeile(a);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CBuchungsAbsichten::OffeneAus(bytes));
}
BENCHMARK(BM_OffeneLesen)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
