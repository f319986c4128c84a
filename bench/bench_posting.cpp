// Posting a payout as the posting button does it, against the running
// fibulon: every check, the next document number, the text built, the one
// PostBookingText and the commit. 1,000 product sales on one revenue account
// beside a single product sale, in the same run: each distinct account is
// asked about once per click, so the big payout adds only the longer text
// (built here, checked and stored by the host). Target: ratio <= 2.0, best of
// 5 and interleaved alike.
#include "helpers/host_bench_main.h"
#include "money/ldstring.h"
#include "posting/account_number.h"
#include "posting/booking_text.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/plan_bauer.h"
#include "posting/plan_einsteller.h"
#include "posting/rueckfragen.h"
#include "posting/split_booking_checks.h"
#include "posting/splittbuchung.h"
#include "sales/verkauf_data.h"
#include "settlement/monatsteilung.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace {

constexpr int kManySales = 1000;
constexpr double kTarget = 2.0;
constexpr int kWarmUpPostings = 40;

const CLDString kVat(15.0);

HostDocument g_document;
HostBookingInterface g_booking;
SplitBookingInput g_oneSale;
SplitBookingInput g_manySales;
double g_bestOneNs = std::numeric_limits<double>::max();
double g_bestManyNs = std::numeric_limits<double>::max();

// One sale per product sale, each on 8400: as many split lines as sales.
SplitBookingInput PayoutOf(int sales) {
    SplitBookingInput input;
    const CLDString fixedFeeGross((kVat.GetValue() / 100 + 1) * 0.99);
    double gross = 0, fees = 0;
    for (int i = 0; i < sales; ++i) {
        CVerkaufData sale;
        sale.m_strVerkaufspreis = QStringLiteral("10,00");
        sale.m_strVersandkosten = QStringLiteral("0,00");
        sale.m_strProvision = QStringLiteral("10,00");
        sale.m_strAbschlussgebuehr = QStringLiteral("0,00");
        sale.m_strKonto = QStringLiteral("8400");
        sale.m_strBuchungstext = QStringLiteral("Bestellung %1").arg(i + 1);
        sale.m_nVerkaufNr = i + 1;
        CLDString g, f, n;
        ComputeSaleFees(sale, kVat, g, f, n);
        gross += g.GetValue();
        fees += f.GetValue() + fixedFeeGross.GetValue();
        input.sales.append(sale);
    }
    input.summeGebuehren = CLDString(fees);
    input.ueberwiesen = CLDString(gross - input.summeGebuehren.GetValue());
    input.gegenkonto = QStringLiteral("3100");
    input.geldkonto = QStringLiteral("1200");
    input.hauptbuchungstext = QStringLiteral("Amazon Auszahlung");
    input.buchungsdatum = QDate(2010, 3, 15);
    return input;
}

// Answers every question with its default and lets every message pass, as
// a run without a window does.
class Stille : public CRueckfragen {
public:
    bool Frage(const QString&, bool standardJa) override { return standardJa; }
    void Meldung(const QString&) override {}
};
Stille g_stille;

// What OnSplittbuchung does after reading the dialog's fields: the plan of
// one booking, posted by the poster (checks, number, post, commit).
bool Post(const SplitBookingInput& input) {
    const BookingHeader header = CSplittbuchung::KopfAus(input, QStringLiteral("AZ"));
    CBuchungsplan plan;
    plan.m_arrBuchungen.append(CPlanBauer::Buchung(header, input.sales, kVat));
    return CPlanEinsteller(g_document, g_booking, g_stille).Einstellen(plan, input, nullptr) ==
           CPlanEinsteller::Ergebnis::Gebucht;
}

// The same 1,000 sales as an imported settlement across a month end: the
// first half posted in February, the rest in March. Posted as one booking,
// or split into its two months as the posting button does it: every part
// checked once, then each part with its own number, text, post and commit.
// Target: the split <= 1.3 times the one booking.
constexpr double kSplitTarget = 1.3;
// The split's extra costs are a few milliseconds of round trips and syncs,
// which a shared machine's noise can match in a single round: enough rounds
// that the sums settle.
constexpr int kSplitRounds = 40;
SplitBookingInput g_settlement;
QList<CBuchungsTeil> g_parts;

SplitBookingInput SettlementOf(int sales) {
    SplitBookingInput input = PayoutOf(sales);
    double fees = 0;
    for (int i = 0; i < sales; ++i) {
        CVerkaufData& sale = input.sales[i];
        sale.m_bGebuehrenAusAbrechnung = true;
        sale.m_strGebuehrenAbrechnung = QStringLiteral("1,50");
        sale.m_strMonat = i < sales / 2 ? QStringLiteral("2010-02") : QStringLiteral("2010-03");
        fees += 1.5;
    }
    input.summeGebuehren = CLDString(fees);
    input.ueberwiesen = CLDString(10.0 * sales - fees);
    input.abrechnung = true;
    return input;
}

bool PostParts(const SplitBookingInput& input, const QList<CBuchungsTeil>& parts) {
    const CBuchungsplan plan = CMonatsteilung::Plan(parts, QStringLiteral("1"), kVat);
    return CPlanEinsteller(g_document, g_booking, g_stille).Einstellen(plan, input, nullptr) ==
           CPlanEinsteller::Ergebnis::Gebucht;
}

QList<CBuchungsTeil> PartsOf(const SplitBookingInput& input) {
    const BookingHeader header = CSplittbuchung::KopfAus(input, QStringLiteral("AZ"));
    return CMonatsteilung::TeileDerBuchung(input.sales, QStringLiteral("1"), header, true, 1000,
                                           kVat);
}

double NanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

void Measure(benchmark::State& state, double* best, const SplitBookingInput& input) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!Post(input))
            state.SkipWithError("posting refused");
    }
    *best = std::min(*best, NanosecondsSince(start) / static_cast<double>(state.iterations()));
}

void BM_Posting1Sale(benchmark::State& state) {
    Measure(state, &g_bestOneNs, g_oneSale);
}

void BM_Posting1000SalesOnOneAccount(benchmark::State& state) {
    Measure(state, &g_bestManyNs, g_manySales);
}

// Both sides alternately, so that both see the same load of a shared
// machine; the sum of the rounds, and the best single round of each side.
struct Interleaved {
    double sumRatio;
    double bestRatio;
};

Interleaved InterleavedRatios(int rounds) {
    double one = 0, many = 0;
    double bestOne = std::numeric_limits<double>::max(), bestMany = bestOne;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        Post(g_oneSale);
        const double oneNs = NanosecondsSince(start);
        start = std::chrono::steady_clock::now();
        Post(g_manySales);
        const double manyNs = NanosecondsSince(start);
        one += oneNs;
        many += manyNs;
        bestOne = std::min(bestOne, oneNs);
        bestMany = std::min(bestMany, manyNs);
    }
    return {many / one, bestMany / bestOne};
}

void PrintRatio(const char* name, double ratio, double target = kTarget) {
    std::printf("%s: ratio %.2f (target <= %.1f)\n", name, ratio, target);
}

// One booking and the split alternately, the parts computed per click as the
// dialog computes them. Besides the sum and the best round, the median round
// of each side: every thousand pages of log the host copies them into its
// database, and the disk's work for it delays the commit that comes next.
// Each round writes the same pages, so in every cycle that delay falls into
// the same round of the same side, here the split's: the sum charges that
// side with all of it, the median shows a typical click.
struct SplitFigures {
    double sumRatio;
    double bestRatio;
    double medianRatio;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

SplitFigures SplitRatios(int rounds) {
    std::vector<double> one, split;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        Post(g_settlement);
        one.push_back(NanosecondsSince(start));
        start = std::chrono::steady_clock::now();
        PostParts(g_settlement, PartsOf(g_settlement));
        split.push_back(NanosecondsSince(start));
    }
    const auto sum = [](const std::vector<double>& values) {
        return std::accumulate(values.begin(), values.end(), 0.0);
    };
    return {sum(split) / sum(one),
            *std::min_element(split.begin(), split.end()) /
                *std::min_element(one.begin(), one.end()),
            Median(split) / Median(one)};
}

BENCHMARK(BM_Posting1Sale)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Posting1000SalesOnOneAccount)
    ->Iterations(5)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const auto prepare = [] {
        g_oneSale = PayoutOf(1);
        g_manySales = PayoutOf(kManySales);
        g_settlement = SettlementOf(kManySales);
        g_parts = PartsOf(g_settlement);
        if (g_parts.size() != 2 || !PostParts(g_settlement, g_parts)) {
            std::fprintf(stderr, "fibulon refuses the settlement split by month\n");
            return false;
        }
        if (!Post(g_oneSale) || !Post(g_manySales)) {
            std::fprintf(stderr, "fibulon refuses the payouts\n");
            return false;
        }
        // A fresh database grows its write-ahead log with the first few dozen
        // large bookings, until the first checkpoint; fibulon at work has its log
        // at that size, so both sides are measured from there.
        for (int i = 0; i < kWarmUpPostings; ++i)
            Post(g_manySales);
        return true;
    };
    return RunHostBenchmarks(argc, argv, g_document, g_booking, prepare, [] {
        std::printf("\n");
        if (g_bestOneNs < std::numeric_limits<double>::max() &&
            g_bestManyNs < std::numeric_limits<double>::max()) {
            std::printf("Best of 5: 1 sale %.2f ms, %d sales on one account %.2f ms\n",
                        g_bestOneNs / 1e6, kManySales, g_bestManyNs / 1e6);
            PrintRatio("posting_1000_sales_vs_1_best_of_5", g_bestManyNs / g_bestOneNs);
        }
        const Interleaved interleaved = InterleavedRatios(25);
        PrintRatio("posting_1000_sales_vs_1_interleaved", interleaved.sumRatio);
        PrintRatio("posting_1000_sales_vs_1_interleaved_best", interleaved.bestRatio);
        const SplitFigures split = SplitRatios(kSplitRounds);
        PrintRatio("posting_split_in_2_months_vs_1_booking_interleaved", split.sumRatio,
                   kSplitTarget);
        PrintRatio("posting_split_in_2_months_vs_1_booking_interleaved_best", split.bestRatio,
                   kSplitTarget);
        PrintRatio("posting_split_in_2_months_vs_1_booking_interleaved_median", split.medianRatio,
                   kSplitTarget);
    });
}
