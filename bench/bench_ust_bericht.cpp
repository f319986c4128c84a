// Amazon's VAT transactions report at a busy month's size: 100,000 rows,
// read and matched to a settlement of about 100,000 rows.
//
// Two figures, each against a baseline measured in the same run and printed
// as "<name>: ratio X (target <= Y)" at the end:
//   read_and_match   reading the VAT report and the settlement, collecting
//                    each item's price rows, and deciding every item's
//                    treatment by the report, against a bare loop that reads
//                    both files and splits them into lines and cells
//                    (target 1.8);
//   one_order_32000_items
//                    a settlement of one order of 32,000 items and the VAT
//                    report of that order, read and mapped to sales with the
//                    report deciding, against the same 32,000 items each in
//                    an order of its own: finding an item in its order may
//                    not grow with the order (target 1.5).
// Times are CPU time of this thread; each figure is the median ratio of
// rounds that run both sides alternately.
#include "helpers/measure.h"
#include "money/ldstring.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/ust_behandlung.h"
#include "settlement/ust_bericht_leser.h"
#include "support/settlement_report.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kOrders = 15400; // about 100,000 settlement rows
constexpr int kBerichtZeilen = 100000;

QString Bestellung(int i) {
    return QStringLiteral("302-%1-%2").arg(1000000 + i).arg(7000000 + i * 3);
}

// Orders of one item: price, tax, shipping, shipping tax, commission, closing
// fee, and for every fifth order the withheld tax; every tenth refunded.
QByteArray Abrechnung() {
    testreport::Report report;
    long long cents = 0;
    auto add = [&](testreport::Row row) {
        cents += *CAbrechnungsLeser::BetragInCent(row.amount, CZahlenstil::Europaeisch);
        report.rows.push_back(std::move(row));
    };
    for (int i = 0; i < kOrders; ++i) {
        const QString order = Bestellung(i);
        const QString item = QString::number(50000000000000LL + i);
        add({"Order", order, item, "ItemPrice", "Principal", "20,00"});
        add({"Order", order, item, "ItemPrice", "Tax", i % 3 == 0 ? "1,40" : "3,80"});
        add({"Order", order, item, "ItemPrice", "Shipping", "3,00"});
        add({"Order", order, item, "ItemPrice", "ShippingTax", i % 3 == 0 ? "0,21" : "0,57"});
        if (i % 5 == 0)
            add({"Order", order, item, "ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal",
                 i % 3 == 0 ? "-1,40" : "-3,80"});
        add({"Order", order, item, "ItemFees", "Commission", "-2,31"});
        add({"Order", order, item, "ItemFees", "FixedClosingFee", "-0,81"});
        if (i % 10 == 0) {
            add({"Refund", order, item, "ItemPrice", "Principal", "-20,00"});
            add({"Refund", order, item, "ItemPrice", "Tax", i % 3 == 0 ? "-1,40" : "-3,80"});
            add({"Refund", order, item, "ItemFees", "Commission", "2,31"});
        }
    }
    report.total = CLDString::FormatiereBetrag(static_cast<double>(cents) / 100.0).remove(u'.');
    return report.Utf8();
}

// The report's usual width: the columns read and as many others, the sales
// of the settlement among the month's other sales, refunds and transfers.
QByteArray UStBericht() {
    QStringList columns = {"UNIQUE_ACCOUNT_IDENTIFIER",
                           "ACTIVITY_PERIOD",
                           "SALES_CHANNEL",
                           "MARKETPLACE",
                           "PROGRAM_TYPE",
                           "TRANSACTION_TYPE",
                           "TRANSACTION_EVENT_ID",
                           "ACTIVITY_TRANSACTION_ID",
                           "TAX_CALCULATION_DATE",
                           "TRANSACTION_DEPART_DATE",
                           "TRANSACTION_ARRIVAL_DATE",
                           "TRANSACTION_COMPLETE_DATE",
                           "SELLER_SKU",
                           "ASIN",
                           "ITEM_DESCRIPTION",
                           "QTY",
                           "PRICE_OF_ITEMS_AMT_VAT_EXCL",
                           "PROMO_PRICE_OF_ITEMS_AMT_VAT_EXCL",
                           "TOTAL_PRICE_OF_ITEMS_AMT_VAT_EXCL",
                           "SHIP_CHARGE_AMT_VAT_EXCL",
                           "TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL",
                           "PRICE_OF_ITEMS_VAT_RATE_PERCENT",
                           "PRICE_OF_ITEMS_VAT_AMT",
                           "TOTAL_ACTIVITY_VALUE_VAT_AMT",
                           "PRICE_OF_ITEMS_AMT_VAT_INCL",
                           "TOTAL_ACTIVITY_VALUE_AMT_VAT_INCL",
                           "TRANSACTION_CURRENCY_CODE",
                           "DEPARTURE_CITY",
                           "DEPARTURE_COUNTRY",
                           "DEPARTURE_POST_CODE",
                           "ARRIVAL_CITY",
                           "ARRIVAL_COUNTRY",
                           "ARRIVAL_POST_CODE",
                           "SALE_DEPART_COUNTRY",
                           "SALE_ARRIVAL_COUNTRY",
                           "BUYER_VAT_NUMBER_COUNTRY",
                           "BUYER_VAT_NUMBER",
                           "VAT_CALCULATION_IMPUTATION_COUNTRY",
                           "TAXABLE_JURISDICTION",
                           "TAXABLE_JURISDICTION_LEVEL",
                           "VAT_INV_NUMBER",
                           "EXPORT_OUTSIDE_EU",
                           "INVOICE_URL",
                           "TAX_REPORTING_SCHEME",
                           "TAX_COLLECTION_RESPONSIBILITY"};
    QByteArray out = columns.join(u',').toUtf8() + "\r\n";
    out.reserve(kBerichtZeilen * 400);
    for (int r = 0; r < kBerichtZeilen; ++r) {
        // The settlement's orders first, then the month's others.
        const bool erstattung = r >= kOrders && r < kOrders + kOrders / 10;
        const int i = erstattung ? (r - kOrders) * 10 : r;
        const bool transfer = r % 50 == 49;
        const bool ermaessigt = i % 3 == 0;
        const bool marktplatz = i % 5 == 0;
        QStringList cells = {"A1B2C3D4E5F6G7",
                             "2026-DEC",
                             "AFN",
                             "amazon.de",
                             "REGULAR",
                             transfer     ? "FC_TRANSFER"
                             : erstattung ? "REFUND"
                                          : "SALE",
                             Bestellung(i),
                             QStringLiteral("T%1").arg(r),
                             "05-12-2026",
                             "05-12-2026",
                             "06-12-2026",
                             "06-12-2026",
                             QStringLiteral("SKU-%1").arg(i % 500),
                             QStringLiteral("B0%1").arg(i % 500, 8, 10, QLatin1Char('0')),
                             "\"Artikel, Farbe blau\"",
                             "1",
                             "20.00",
                             "0.00",
                             "20.00",
                             "3.00",
                             erstattung ? "-23.00" : "23.00",
                             ermaessigt ? "0.07" : "0.19",
                             ermaessigt ? "1.40" : "3.80",
                             ermaessigt ? (erstattung ? "-1.61" : "1.61")
                                        : (erstattung ? "-4.37" : "4.37"),
                             "21.40",
                             erstattung ? "-27.37" : "27.37",
                             "EUR",
                             "LEIPZIG",
                             "DE",
                             "04347",
                             "BERLIN",
                             "DE",
                             "10115",
                             "DE",
                             "DE",
                             "",
                             "",
                             "DE",
                             "DE",
                             "COUNTRY",
                             QStringLiteral("INV-%1").arg(r),
                             "NO",
                             "",
                             "REGULAR",
                             marktplatz ? "MARKETPLACE" : "SELLER"};
        out += cells.join(u',').toUtf8() + "\r\n";
    }
    return out;
}

struct Dateien {
    QByteArray abrechnung = Abrechnung();
    QByteArray bericht = UStBericht();
    qsizetype abrechnungsZeilen = abrechnung.count('\n') - 1;
};

const Dateien& Files() {
    static const Dateien dateien;
    return dateien;
}

qsizetype Split(const QByteArray& bytes, char16_t trenner) {
    const QString text = QString::fromUtf8(bytes);
    qsizetype cells = 0;
    for (QStringView line : QStringView(text).tokenize(u'\n'))
        for (QStringView cell : line.tokenize(trenner))
            cells += cell.isEmpty() ? 0 : 1;
    return cells;
}

// The bare loop: both files turned into text, cut into lines and cells.
qsizetype SplitBoth() {
    return Split(Files().abrechnung, u'\t') + Split(Files().bericht, u',');
}

// What the mapper will do: the rows of each item of an order or refund
// collected (the last item tried before the table), then every item decided.
struct Ergebnis {
    int posten = 0;
    CUStZaehler zaehler;
};

struct ArtikelKey {
    bool erstattung;
    QStringView bestellung;
    QStringView artikel;
    bool operator==(const ArtikelKey&) const = default;
};
size_t qHash(const ArtikelKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.erstattung, key.bestellung, key.artikel);
}

Ergebnis ReadAndMatch() {
    CUStBerichtLeser::Ergebnis bericht = CUStBerichtLeser::Lesen(Files().bericht);
    CAbrechnungsLeser::Ergebnis abrechnung = CAbrechnungsLeser::Lesen(Files().abrechnung);
    if (!bericht.m_bGelesen || !abrechnung.m_bGelesen) {
        std::fprintf(stderr, "%s%s\n", qPrintable(bericht.m_strFehler),
                     qPrintable(abrechnung.m_strFehler));
        std::exit(1);
    }
    struct Posten {
        ArtikelKey key;
        CUStPosten ust;
    };
    std::vector<Posten> posten;
    QHash<ArtikelKey, int> index;
    index.reserve(static_cast<qsizetype>(abrechnung.m_abrechnung.m_arrZeilen.size() / 6));
    int letzter = -1;
    for (const CAbrechnungsZeile& z : abrechnung.m_abrechnung.m_arrZeilen) {
        const bool erstattung = z.m_strTransaktionsart == u"Refund";
        if (!erstattung && z.m_strTransaktionsart != u"Order")
            continue;
        const ArtikelKey key{erstattung, z.m_strBestellNr, z.m_strArtikel};
        if (letzter < 0 || !(posten[static_cast<std::size_t>(letzter)].key == key)) {
            int& eintrag = index[key];
            if (eintrag == 0) {
                posten.push_back(Posten{key, {}});
                eintrag = static_cast<int>(posten.size());
            }
            letzter = eintrag - 1;
        }
        posten[static_cast<std::size_t>(letzter)].ust.Zeile(z);
    }
    Ergebnis ergebnis;
    for (const Posten& p : posten) {
        const CUStErgebnis e =
            CUStBehandlung::Entscheiden(p.ust, u"Amazon.de", &bericht.m_bericht, p.key.erstattung,
                                        p.key.bestellung, {}, ergebnis.zaehler);
        ergebnis.posten += e.m_nBruttoCent != 0 ? 1 : 0;
    }
    return ergebnis;
}

std::map<std::string, std::pair<double, double>> g_ratios; // name -> ratio, target

void BM_SplitBoth(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitBoth());
    state.counters["settlement_rows"] = static_cast<double>(Files().abrechnungsZeilen);
    state.counters["vat_rows"] = kBerichtZeilen;
}
BENCHMARK(BM_SplitBoth)->Unit(benchmark::kMillisecond);

void BM_ReadAndMatch(benchmark::State& state) {
    Ergebnis ergebnis;
    for (auto _ : state)
        ergebnis = ReadAndMatch();
    state.counters["items"] = ergebnis.zaehler.m_nPosten;
    state.counters["unclear"] = ergebnis.zaehler.m_nUnklar;
    state.counters["not_in_report"] = ergebnis.zaehler.m_nOhneEintrag;
    state.counters["disagreeing"] = ergebnis.zaehler.m_nAbweichend;
    const double ratio = InterleavedRatio(
        9, [] { benchmark::DoNotOptimize(ReadAndMatch()); },
        [] { benchmark::DoNotOptimize(SplitBoth()); });
    state.counters["x_bare_loop"] = ratio;
    g_ratios["read_and_match"] = {ratio, 1.8};
}
BENCHMARK(BM_ReadAndMatch)->Unit(benchmark::kMillisecond);

// --- One order of 32,000 items ---------------------------------------------------

constexpr int kArtikelEinerBestellung = 32000;

// The items each with its own sku, every second one at 7 %; in one order, or
// each in an order of its own. The VAT report has an entry per item.
Dateien Artikel(bool eineBestellung) {
    testreport::Report report;
    QByteArray bericht = "TRANSACTION_TYPE,TRANSACTION_EVENT_ID,SELLER_SKU,TAX_REPORTING_SCHEME,"
                         "TAX_COLLECTION_RESPONSIBILITY,SALE_DEPART_COUNTRY,SALE_ARRIVAL_COUNTRY,"
                         "TAXABLE_JURISDICTION,PRICE_OF_ITEMS_VAT_RATE_PERCENT,"
                         "TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL,TOTAL_ACTIVITY_VALUE_VAT_AMT,"
                         "TOTAL_ACTIVITY_VALUE_AMT_VAT_INCL,TRANSACTION_CURRENCY_CODE\r\n";
    long long cents = 0;
    for (int i = 0; i < kArtikelEinerBestellung; ++i) {
        const QString order = Bestellung(eineBestellung ? 0 : i);
        const QString item = QString::number(50000000000000LL + i);
        const QString sku = QStringLiteral("SKU-%1").arg(i);
        const bool ermaessigt = i % 2 == 1;
        report.rows.push_back({"Order", order, item, "ItemPrice", "Principal", "20,00", {}, sku});
        report.rows.push_back(
            {"Order", order, item, "ItemPrice", "Tax", ermaessigt ? "1,40" : "3,80", {}, sku});
        report.rows.push_back({"Order", order, item, "ItemFees", "Commission", "-2,31", {}, sku});
        cents += 2000 + (ermaessigt ? 140 : 380) - 231;
        bericht += "SALE," + order.toLatin1() + "," + sku.toLatin1() + ",REGULAR,SELLER,DE,DE,DE," +
                   (ermaessigt ? "0.07,20.00,1.40,21.40" : "0.19,20.00,3.80,23.80") + ",EUR\r\n";
    }
    report.total = CLDString::FormatiereBetrag(static_cast<double>(cents) / 100.0).remove(u'.');
    Dateien dateien{report.Utf8(), bericht};
    dateien.abrechnungsZeilen = dateien.abrechnung.count('\n') - 1;
    return dateien;
}

const Dateien& EineBestellung() {
    static const Dateien dateien = Artikel(true);
    return dateien;
}

const Dateien& JeArtikelEine() {
    static const Dateien dateien = Artikel(false);
    return dateien;
}

// As the import does it: both reports read, the settlement mapped to sales,
// the report deciding each item's treatment.
qsizetype ReadAndMapWithReport(const Dateien& dateien) {
    CUStBerichtLeser::Ergebnis bericht = CUStBerichtLeser::Lesen(dateien.bericht);
    CAbrechnungsLeser::Ergebnis abrechnung = CAbrechnungsLeser::Lesen(dateien.abrechnung);
    if (!bericht.m_bGelesen || !abrechnung.m_bGelesen) {
        std::fprintf(stderr, "%s%s\n", qPrintable(bericht.m_strFehler),
                     qPrintable(abrechnung.m_strFehler));
        std::exit(1);
    }
    const CImportKonten konten{QStringLiteral("8400"), QStringLiteral("8400"),
                               QStringLiteral("1360")};
    CZuordnungsBericht zuordnung;
    const qsizetype verkaeufe = CAbrechnungsZuordnung::Verkaeufe(abrechnung.m_abrechnung, konten,
                                                                 &zuordnung, &bericht.m_bericht)
                                    .size();
    if (zuordnung.m_ustZaehler.m_nOhneEintrag != 0 || zuordnung.m_ustZaehler.m_nMehrdeutig != 0) {
        std::fprintf(stderr, "items the report did not decide\n");
        std::exit(1);
    }
    return verkaeufe;
}

void BM_OneOrderOf32000Items(benchmark::State& state) {
    qsizetype verkaeufe = 0;
    for (auto _ : state)
        verkaeufe = ReadAndMapWithReport(EineBestellung());
    state.counters["sales"] = static_cast<double>(verkaeufe);
    const double ratio = InterleavedRatio(
        5, [] { benchmark::DoNotOptimize(ReadAndMapWithReport(EineBestellung())); },
        [] { benchmark::DoNotOptimize(ReadAndMapWithReport(JeArtikelEine())); });
    state.counters["x_orders_of_one_item"] = ratio;
    g_ratios["one_order_32000_items"] = {ratio, 1.5};
}
BENCHMARK(BM_OneOrderOf32000Items)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, figure] : g_ratios)
        std::printf("%s: ratio %.2f (target <= %.1f)\n", name.c_str(), figure.first, figure.second);
    return 0;
}
