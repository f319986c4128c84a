// Posting one payout of 1,000 product sales against the running fibulon, as
// the posting button does it: every check (two calls per product sale, two
// for the fee account, two for the money account, the booking year), the
// next document number, the text built, the one PostBookingText and the
// commit. Beside it, in the same run, as many calls of an empty method on the
// same fibulon over the same private bus. Target: ratio <= 1.3.
#include "money/ldstring.h"
#include "posting/account_number.h"
#include "posting/booking_text.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/split_booking_checks.h"
#include "sales/verkauf_data.h"
#include "support/private_bus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr int kSales = 1000;
// Per product sale AccountExists and GetAccountInfo; fee account and money
// account the same; GetBookingYear, GetNextDocumentNumber, PostBookingText,
// CommitDocumentNumber.
constexpr int kCalls = 2 * kSales + 2 + 2 + 4;

const CLDString kVat(15.0);

HostDocument g_document;
HostBookingInterface g_booking;
SplitBookingInput g_input;
double g_bestPingsNs = std::numeric_limits<double>::max();
double g_bestPostingNs = std::numeric_limits<double>::max();

// One sale per product sale, each on 8400: 1,000 split lines.
SplitBookingInput PayoutOf1000Sales() {
    SplitBookingInput input;
    const CLDString fixedFeeGross((kVat.GetValue() / 100 + 1) * 0.99);
    double gross = 0, fees = 0;
    for (int i = 0; i < kSales; ++i) {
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

bool Ping() {
    QDBusMessage ping = QDBusMessage::createMethodCall(g_document.Service(), g_document.ObjectPath(),
                                                       QStringLiteral("Fibulon.Diagnostics"),
                                                       QStringLiteral("Ping"));
    ping.setAutoStartService(false);
    return g_document.Bus().call(ping, QDBus::Block, platform::CDispatchDriver::kDefaultTimeoutMs)
               .type() == QDBusMessage::ReplyMessage;
}

bool Pings() {
    for (int i = 0; i < kCalls; ++i) {
        if (!Ping())
            return false;
    }
    return true;
}

// What OnSplittbuchung does after reading the dialog's fields.
bool Post() {
    if (CSplitBookingChecks(g_document, g_booking).Run(g_input) !=
        CSplitBookingChecks::Result::Passed)
        return false;
    BookingHeader header;
    header.buchungsdatum = g_input.buchungsdatum;
    header.heute = QDate::currentDate();
    header.belegkreis = QStringLiteral("AZ");
    header.hauptbuchungstext = g_input.hauptbuchungstext;
    header.ueberwiesen = g_input.ueberwiesen;
    header.geldkonto = AccountNumber(g_input.geldkonto);
    header.summeGebuehren = g_input.summeGebuehren;
    header.gegenkonto = AccountNumber(g_input.gegenkonto);
    header.belegnummer = g_booking.GetNextDocumentNumber(header.belegkreis);
    const QString text = CBookingText::Build(header, g_input.sales, kVat);
    if (g_booking.PostBookingText(text) != 0)
        return false;
    g_booking.CommitDocumentNumber(header.belegkreis);
    return true;
}

template <typename Call>
void Measure(benchmark::State& state, double* best, Call call) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!call())
            state.SkipWithError("call failed");
    }
    const auto elapsed =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
    *best = std::min(*best, elapsed.count() / static_cast<double>(state.iterations()));
}

void BM_EmptyMethodCalls(benchmark::State& state) {
    Measure(state, &g_bestPingsNs, Pings);
}

void BM_Posting1000Sales(benchmark::State& state) {
    Measure(state, &g_bestPostingNs, Post);
}

// Both sides alternately, so that both see the same load of a shared machine.
double InterleavedRatio(int rounds) {
    std::chrono::duration<double> pings{0}, posting{0};
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Pings();
        const auto middle = std::chrono::steady_clock::now();
        Post();
        pings += middle - start;
        posting += std::chrono::steady_clock::now() - middle;
    }
    return posting / pings;
}

BENCHMARK(BM_EmptyMethodCalls)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Posting1000Sales)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PrivateBus bus;
    if (const auto attached = StartHostAndAttach(bus, g_document, g_booking); !attached) {
        std::fprintf(stderr, "%s\n", attached.message());
        return 1;
    }
    g_input = PayoutOf1000Sales();
    if (!Post()) {
        std::fprintf(stderr, "fibulon refuses the payout of %d sales\n", kSales);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bestPingsNs < std::numeric_limits<double>::max() &&
        g_bestPostingNs < std::numeric_limits<double>::max())
        std::printf("\nBest of 5: %d empty calls %.1f ms, posting %d sales (%d calls) %.1f ms, "
                    "ratio %.2f (target <= 1.30)\n",
                    kCalls, g_bestPingsNs / 1e6, kSales, kCalls, g_bestPostingNs / 1e6,
                    g_bestPostingNs / g_bestPingsNs);
    std::printf("Interleaved, 5 rounds: ratio %.2f\n", InterleavedRatio(5));
    g_booking.ReleaseDispatch();
    g_document.ReleaseDispatch();
    return 0;
}
