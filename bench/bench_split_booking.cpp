// Posting one payout of 1,000 product sales against the running fibulon: the
// checks (fee counter account, every sale's account, money account, booking
// year), the next document number, the booking text, the one post and the
// commit, exactly in the order the post button runs them. Beside it, in the
// same run and over the same private bus, the same number of bare calls of
// an empty method (2 per product sale plus the 8 fixed ones).
// Target: ratio <= 1.3.
#include "posting/booking_text.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/split_booking_checks.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"

#include <QApplication>
#include <QDBusMessage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr int kSales = 1000;
// Fee counter and money account (AccountExists + GetAccountInfo each),
// GetBookingYear, GetNextDocumentNumber, PostBookingText, CommitDocumentNumber.
constexpr int kFixedCalls = 8;
constexpr int kCalls = 2 * kSales + kFixedCalls;
const QString kCircle = QStringLiteral("AZ");

HostDocument g_document;
HostBookingInterface g_booking;
QList<CVerkaufData> g_sales;
double g_bestPingsNs = std::numeric_limits<double>::max();
double g_bestPostingNs = std::numeric_limits<double>::max();

// Every sale: price 20,00, shipping 3,00, commission 15 %, closing fee 1,35;
// with VAT 15,00 that is 23,00 gross and 5,00 fees. Distinct texts make
// 1,000 sales and so 1,000 split lines.
QList<CVerkaufData> MakeSales() {
    QList<CVerkaufData> sales;
    for (int i = 0; i < kSales; ++i) {
        CVerkaufData sale;
        sale.m_strVerkaufspreis = QStringLiteral("20,00");
        sale.m_strVersandkosten = QStringLiteral("3,00");
        sale.m_strProvision = QStringLiteral("15,00");
        sale.m_strAbschlussgebuehr = QStringLiteral("1,35");
        sale.m_strKonto = QStringLiteral("8400");
        sale.m_strBuchungstext = QStringLiteral("Bestellung %1").arg(i + 1);
        sale.m_nVerkaufNr = i + 1;
        sales.append(sale);
    }
    return sales;
}

// What the post button does once the fields are read; false on any refusal
// or host error.
bool PostPayout() {
    SplitBookingInput input;
    input.ueberwiesen = CLDString(16860.0);      // 1,000 x (18,00 - 1,14)
    input.summeGebuehren = CLDString(6140.0);    // 1,000 x (5,00 + 1,14)
    input.gegenkonto = QStringLiteral("3100");
    input.geldkonto = QStringLiteral("1200");
    input.hauptbuchungstext = QStringLiteral("Amazon Auszahlung");
    input.buchungsdatum = QDate(2010, 3, 15);
    input.sales = g_sales;
    if (CSplitBookingChecks(g_document, g_booking).Run(input) !=
        CSplitBookingChecks::Result::Passed)
        return false;

    BookingHeader header;
    header.buchungsdatum = input.buchungsdatum;
    header.heute = QDate::currentDate();
    header.belegkreis = kCircle;
    header.hauptbuchungstext = input.hauptbuchungstext;
    header.ueberwiesen = input.ueberwiesen;
    header.geldkonto = 1200;
    header.summeGebuehren = input.summeGebuehren;
    header.gegenkonto = 3100;
    header.belegnummer = g_booking.GetNextDocumentNumber(kCircle);
    const QString text = CBookingText::Build(header, g_sales, CLDString(QStringLiteral("15,00")));
    if (g_booking.PostBookingText(text) != 0)
        return false;
    return g_booking.CommitDocumentNumber(kCircle);
}

// The baseline: bare blocking calls of an empty method, sent as our driver
// sends its calls (same peer, same timeout, no auto-start).
bool Pings() {
    QDBusMessage ping = QDBusMessage::createMethodCall(g_document.Service(), g_document.ObjectPath(),
                                                       QStringLiteral("Fibulon.Diagnostics"),
                                                       QStringLiteral("Ping"));
    ping.setAutoStartService(false);
    for (int i = 0; i < kCalls; ++i)
        if (g_document.Bus().call(ping, QDBus::Block, platform::CDispatchDriver::kDefaultTimeoutMs)
                .type() != QDBusMessage::ReplyMessage)
            return false;
    return true;
}

template <typename Call>
void Measure(benchmark::State& state, double* best, Call call) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!call()) {
            state.SkipWithError("call failed");
            return;
        }
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        *best = std::min(*best, elapsed.count());
    }
}

void BM_EmptyMethodCalls(benchmark::State& state) {
    Measure(state, &g_bestPingsNs, Pings);
}

void BM_PostPayoutOf1000Sales(benchmark::State& state) {
    ScriptedPresenter boxes; // a refusal would show a box; none is expected
    Measure(state, &g_bestPostingNs, PostPayout);
    if (!boxes.texts().isEmpty())
        state.SkipWithError(boxes.texts().join(QLatin1Char('|')).toStdString().c_str());
}

// Both sides in alternation, so that both see the same load of a shared
// machine: the fairer ratio.
double InterleavedRatio(int rounds) {
    ScriptedPresenter boxes;
    std::chrono::duration<double> pings{0}, posting{0};
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Pings();
        const auto middle = std::chrono::steady_clock::now();
        PostPayout();
        pings += middle - start;
        posting += std::chrono::steady_clock::now() - middle;
    }
    return posting / pings;
}

BENCHMARK(BM_EmptyMethodCalls)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostPayoutOf1000Sales)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrivateBus bus;
    if (const auto started = bus.Start(); !started) {
        std::fprintf(stderr, "no private bus with fibulon: %s\n", started.message());
        return 1;
    }
    if (!g_document.AttachRunning() ||
        !g_booking.AttachDispatch(g_document, g_document.GetBookingInterface())) {
        std::fprintf(stderr, "cannot attach to fibulon\n");
        return 1;
    }
    g_sales = MakeSales();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bestPostingNs < std::numeric_limits<double>::max() &&
        g_bestPingsNs < std::numeric_limits<double>::max())
        std::printf("\nBest: %d empty calls %.1f ms, posting %d sales %.1f ms, ratio %.2f "
                    "(target <= 1.30)\n",
                    kCalls, g_bestPingsNs / 1e6, kSales, g_bestPostingNs / 1e6,
                    g_bestPostingNs / g_bestPingsNs);
    std::printf("Interleaved, 10 rounds: ratio %.2f\n", InterleavedRatio(10));
    std::printf("Bookings in the batch: %lld\n", static_cast<long long>(bus.ListBookings().size()));
    g_booking.ReleaseDispatch();
    g_document.ReleaseDispatch();
    return 0;
}
