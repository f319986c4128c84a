// What our automation layer costs on top of the bus: 10,000 AccountExists
// calls through HostBookingInterface against the running fibulon, beside
// 10,000 calls of an empty method (Fibulon.Diagnostics.Ping) on the same
// object of the same fibulon over the same private bus. Target: ratio <= 1.3.
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "support/private_bus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr int kCalls = 10000;

HostDocument g_document;
HostBookingInterface g_booking;
double g_bestPingNs = std::numeric_limits<double>::max();
double g_bestAccountExistsNs = std::numeric_limits<double>::max();

template <typename Call>
void Measure(benchmark::State& state, double* best, Call call) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        call();
    const auto elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
    *best = std::min(*best, elapsed.count() / static_cast<double>(state.iterations()));
}

// The baseline: a bare blocking call of an empty method, as our driver sends
// its calls (same peer, same timeout, no auto-start).
bool Ping() {
    QDBusMessage ping = QDBusMessage::createMethodCall(g_document.Service(), g_document.ObjectPath(),
                                                       QStringLiteral("Fibulon.Diagnostics"),
                                                       QStringLiteral("Ping"));
    ping.setAutoStartService(false);
    return g_document.Bus().call(ping, QDBus::Block, platform::CDispatchDriver::kDefaultTimeoutMs)
               .type() == QDBusMessage::ReplyMessage;
}

bool AccountExists() {
    return g_booking.AccountExists(1200) != 0;
}

void BM_EmptyMethod(benchmark::State& state) {
    Measure(state, &g_bestPingNs, [&] {
        if (!Ping())
            state.SkipWithError("Ping failed");
    });
}

void BM_AccountExists(benchmark::State& state) {
    Measure(state, &g_bestAccountExistsNs, [&] {
        if (!AccountExists())
            state.SkipWithError("account 1200 missing");
    });
}

// The same 10,000 + 10,000 calls in alternating blocks, so that both sides
// see the same load of a shared machine; the fairer ratio.
double InterleavedRatio() {
    constexpr int kBlock = 500;
    std::chrono::duration<double> ping{0}, accountExists{0};
    for (int done = 0; done < kCalls; done += kBlock) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            Ping();
        auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            AccountExists();
        ping += middle - start;
        accountExists += std::chrono::steady_clock::now() - middle;
    }
    return accountExists / ping;
}

BENCHMARK(BM_EmptyMethod)->Iterations(kCalls)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccountExists)->Iterations(kCalls)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PrivateBus bus;
    if (const auto attached = StartHostAndAttach(bus, g_document, g_booking); !attached) {
        std::fprintf(stderr, "%s\n", attached.message());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bestPingNs < std::numeric_limits<double>::max() &&
        g_bestAccountExistsNs < std::numeric_limits<double>::max())
        std::printf("\nBest of 5 x %d calls: empty method %.1f us, AccountExists %.1f us, "
                    "ratio %.2f (target <= 1.30)\n",
                    kCalls, g_bestPingNs / 1000.0, g_bestAccountExistsNs / 1000.0,
                    g_bestAccountExistsNs / g_bestPingNs);
    std::printf("Interleaved in blocks of 500: ratio %.2f\n", InterleavedRatio());
    g_booking.ReleaseDispatch();
    g_document.ReleaseDispatch();
    return 0;
}
