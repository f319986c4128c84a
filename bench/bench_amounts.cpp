// Amount round trip and fee computation, each beside the C library baseline
// on the same values in the same run.
#include "money/ldstring.h"
#include "sales/verkauf_data.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

const std::vector<double>& Amounts() {
    static const std::vector<double> values = [] {
        std::mt19937_64 random(42);
        std::uniform_int_distribution<long long> cents(-10000000, 100000000);
        std::vector<double> v(4096);
        for (double& x : v)
            x = static_cast<double>(cents(random)) / 100.0;
        return v;
    }();
    return values;
}

void BM_CLDString_SetValueGetValue(benchmark::State& state) {
    const auto& values = Amounts();
    size_t i = 0;
    CLDString amount;
    for (auto _ : state) {
        amount.SetValue(values[i++ & 4095]);
        benchmark::DoNotOptimize(amount.GetValue());
    }
}
BENCHMARK(BM_CLDString_SetValueGetValue);

void BM_Baseline_SnprintfStrtod(benchmark::State& state) {
    const auto& values = Amounts();
    size_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%.2f", values[i++ & 4095]);
        benchmark::DoNotOptimize(std::strtod(buffer, nullptr));
    }
}
BENCHMARK(BM_Baseline_SnprintfStrtod);

void BM_ComputeSaleFees(benchmark::State& state) {
    CVerkaufData sale;
    sale.m_strVerkaufspreis = QStringLiteral("12,49");
    sale.m_strVersandkosten = QStringLiteral("3,00");
    sale.m_strProvision = QStringLiteral("15,00");
    sale.m_strAbschlussgebuehr = QStringLiteral("1,01");
    const CLDString vat(QStringLiteral("15,00"));
    CLDString gross, fees, net;
    for (auto _ : state) {
        ComputeSaleFees(sale, vat, gross, fees, net);
        benchmark::DoNotOptimize(net.data());
    }
}
BENCHMARK(BM_ComputeSaleFees);

// What ComputeSaleFees does, with the C library doing each store.
void BM_Baseline_ComputeSaleFeesWithPrintf(benchmark::State& state) {
    char buffer[64];
    auto stored = [&buffer](double x) {
        std::snprintf(buffer, sizeof buffer, "%.2f", x > 0 ? x + 0.0001 : x - 0.0001);
        return std::strtod(buffer, nullptr);
    };
    for (auto _ : state) {
        const double price = std::strtod("12.49", nullptr);
        const double shipping = std::strtod("3.00", nullptr);
        const double percent = std::strtod("15.00", nullptr);
        const double closing = std::strtod("1.01", nullptr);
        const double vat = std::strtod("15.00", nullptr);
        const double gross = stored(shipping + price);
        const double rate = stored((vat / 100 + 1) * percent);
        const double commission = stored(rate * price / 100);
        const double closingGross = stored((vat / 100 + 1) * closing);
        const double fees = stored(commission + closingGross);
        benchmark::DoNotOptimize(stored(gross - fees));
    }
}
BENCHMARK(BM_Baseline_ComputeSaleFeesWithPrintf);

} // namespace

BENCHMARK_MAIN();
