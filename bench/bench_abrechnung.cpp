// Amazon's settlement report at the size of a busy seller's payout:
// 12,000 orders in about 100,000 rows.
//
// Three figures, each against a baseline measured in the same run and
// printed as "<name>: ratio X (target <= Y)" at the end:
//   read_and_map        reading the file and mapping its rows to sales, against
//                       a bare loop that reads the same file and splits it into
//                       lines and tab-separated cells (target 1.8);
//   fill_main_dialog    the main dialog taking over the mapped sales (list,
//                       numbering, totals), against inserting as many rows of
//                       six texts into the report list directly (target 1.5);
//   fill_growth         the fill's cost per row at 12,000 orders against that
//                       at 1,500: nothing may grow with the square (target 1.5);
//   read_and_map_gbp    the same report in pounds, read, converted at two
//                       monthly rates and mapped, against the report in euros
//                       read and mapped (target 1.1);
//   keystroke_1004      one keystroke in field 1004 with that list loaded,
//                       against the keystroke baseline of bench_amazon_dlg (the
//                       fees of the records computed and their three texts
//                       written into the list) (target 1.5).
// All times are CPU time of this thread (the machine is shared), medians of
// several runs; read_and_map runs alternately with its baseline.
#include "controls/report_ctrl.h"
#include "dialogs/abrechnungs_import.h"
#include "dialogs/amazon_dlg.h"
#include "helpers/main_dialog_without_host.h"
#include "helpers/measure.h"
#include "helpers/widget_bench_main.h"
#include "sales/entwurf.h"
#include "sales/sale_numbering.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_umrechnung.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"
#include "support/settings_texts.h"
#include "support/settlement_report.h"
#include "support/temp_environment.h"

#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOrders = 12000;

// Orders of one item with price, tax and shipping rows, the withheld tax that
// cancels the tax, commission and closing fee (eight rows each); every tenth
// order refunded, and a few charges and reserve rows.
testreport::Report BigReport(int orders) {
    testreport::Report report;
    long long cents = 0;
    auto add = [&](testreport::Row row) {
        cents += *CAbrechnungsLeser::BetragInCent(row.amount, CZahlenstil::Europaeisch);
        report.rows.push_back(std::move(row));
    };
    for (int i = 0; i < orders; ++i) {
        const QString order = QStringLiteral("302-%1-%2").arg(1000000 + i).arg(7000000 + i * 3);
        const QString item = QString::number(50000000000000LL + i);
        const QString price =
            QStringLiteral("%1,%2").arg(5 + i % 90).arg(i % 100, 2, 10, QLatin1Char('0'));
        add({"Order", order, item, "ItemPrice", "Principal", price});
        add({"Order", order, item, "ItemPrice", "Tax", "3,80"});
        add({"Order", order, item, "ItemPrice", "Shipping", "2,99"});
        add({"Order", order, item, "ItemPrice", "ShippingTax", "0,57"});
        add({"Order", order, item, "ItemWithheldTax", "MarketplaceFacilitatorVAT-Principal",
             "-3,80"});
        add({"Order", order, item, "ItemWithheldTax", "MarketplaceFacilitatorVAT-Shipping",
             "-0,57"});
        add({"Order", order, item, "ItemFees", "Commission", "-2,31"});
        add({"Order", order, item, "ItemFees", "FixedClosingFee", "-0,81"});
        if (i % 10 == 0) {
            add({"Refund", order, item, "ItemPrice", "Principal", "-" + price});
            add({"Refund", order, item, "ItemFees", "Commission", "2,31"});
            add({"Refund", order, item, "ItemFees", "RefundCommission", "-0,46"});
        }
        if (i % 1000 == 0)
            add({"other-transaction", "", "", "other-transaction", "Subscription Fee", "-39,00"});
    }
    add({"other-transaction", "", "", "other-transaction", "Previous Reserve Amount Balance",
         "812,45"});
    add({"other-transaction", "", "", "other-transaction", "Current Reserve Amount", "-790,10"});
    report.total = CLDString::FormatiereBetrag(static_cast<double>(cents) / 100.0).remove(u'.');
    return report;
}

const CImportKonten kKonten{QStringLiteral("8400"), QStringLiteral("8400"), QStringLiteral("1360")};

// --- Reading and mapping ------------------------------------------------------

// The big report from Amazon.co.uk: pounds, the British form (2026-12-16,
// 54.20), and its rows across a month end, half of them in each month.
testreport::Report BigGbpReport(int orders) {
    testreport::Report report = BigReport(orders);
    report.currency = QStringLiteral("GBP");
    report.style = testreport::Style::US;
    for (std::size_t i = 0; i < report.rows.size(); ++i)
        report.rows[i].posted =
            i < report.rows.size() / 2 ? QDate(2026, 11, 30) : QDate(2026, 12, 1);
    return report;
}

struct ReportFile {
    explicit ReportFile(bool pfund = false) {
        const QByteArray bytes = (pfund ? BigGbpReport(kOrders) : BigReport(kOrders)).Utf8();
        path = env.root() + QStringLiteral("/abrechnung.txt");
        WriteFileBytes(path, bytes);
        rows = bytes.count('\n') - 1;
    }
    TempEnvironment env;
    QString path;
    qsizetype rows = 0;
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The bare loop: the file read, turned into text, cut into lines and cells.
qsizetype SplitOnly(const QString& path) {
    const QString text = QString::fromUtf8(ReadAll(path));
    qsizetype cells = 0;
    for (QStringView line : QStringView(text).tokenize(u'\n'))
        for (QStringView cell : line.tokenize(u'\t')) {
            cells += cell.isEmpty() ? 0 : 1;
        }
    return cells;
}

qsizetype ReadAndMap(const QString& path) {
    CAbrechnungsLeser::Ergebnis read = CAbrechnungsLeser::Lesen(ReadAll(path));
    if (!read.m_bGelesen) {
        std::fprintf(stderr, "%s\n", qPrintable(read.m_strFehler));
        std::exit(1);
    }
    return CAbrechnungsZuordnung::Verkaeufe(read.m_abrechnung, kKonten).size();
}

ReportFile& File() {
    static ReportFile file;
    return file;
}

ReportFile& GbpFile() {
    static ReportFile file(true);
    return file;
}

const CKurse& GbpKurse() {
    static const CKurse kurse = [] {
        CKurse k;
        k.MonatskursSetzen(QStringLiteral("GBP"), 202611, *CKurs::AusText(u"0,8712", u','));
        k.MonatskursSetzen(QStringLiteral("GBP"), 202612, *CKurs::AusText(u"0,8655", u','));
        return k;
    }();
    return kurse;
}

// Read, converted to euros at the monthly rates, mapped.
qsizetype ReadConvertAndMap(const QString& path) {
    CAbrechnungsLeser::Ergebnis read = CAbrechnungsLeser::Lesen(ReadAll(path));
    if (!read.m_bGelesen ||
        !CAbrechnungsUmrechnung::Umrechnen(read.m_abrechnung, GbpKurse()).m_bUmgerechnet) {
        std::fprintf(stderr, "%s\n", qPrintable(read.m_strFehler));
        std::exit(1);
    }
    return CAbrechnungsZuordnung::Verkaeufe(read.m_abrechnung, kKonten).size();
}

std::map<std::string, std::pair<double, double>> g_ratios; // name -> ratio, target

void BM_SplitOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitOnly(File().path));
    state.counters["rows"] = static_cast<double>(File().rows);
}
BENCHMARK(BM_SplitOnly)->Unit(benchmark::kMillisecond);

void BM_ReadAndMap(benchmark::State& state) {
    qsizetype sales = 0;
    for (auto _ : state)
        sales = ReadAndMap(File().path);
    state.counters["sales"] = static_cast<double>(sales);
    const double ratio = InterleavedRatio(
        9, [] { benchmark::DoNotOptimize(ReadAndMap(File().path)); },
        [] { benchmark::DoNotOptimize(SplitOnly(File().path)); });
    state.counters["x_bare_loop"] = ratio;
    g_ratios["read_and_map"] = {ratio, 1.8};
}
BENCHMARK(BM_ReadAndMap)->Unit(benchmark::kMillisecond);

void BM_ReadAndMapGbp(benchmark::State& state) {
    qsizetype sales = 0;
    for (auto _ : state)
        sales = ReadConvertAndMap(GbpFile().path);
    state.counters["sales"] = static_cast<double>(sales);
    const double ratio = InterleavedRatio(
        9, [] { benchmark::DoNotOptimize(ReadConvertAndMap(GbpFile().path)); },
        [] { benchmark::DoNotOptimize(ReadAndMap(File().path)); });
    state.counters["x_eur"] = ratio;
    g_ratios["read_and_map_gbp"] = {ratio, 1.1};
}
BENCHMARK(BM_ReadAndMapGbp)->Unit(benchmark::kMillisecond);

// --- The main dialog -------------------------------------------------------------

// The dialog as the program shows it, without a host.
class Dialog : public MainDialogWithoutHost {
public:
    Dialog() { Show(); }
};

std::unique_ptr<Dialog> g_dialog;
Dialog& TheDialog() {
    if (!g_dialog)
        g_dialog = std::make_unique<Dialog>();
    return *g_dialog;
}

CAbrechnungsUebernahme Prepared(int orders) {
    const QString path = File().env.root() + QStringLiteral("/abrechnung-%1.txt").arg(orders);
    WriteFileBytes(path, BigReport(orders).Utf8());
    std::optional<CAbrechnungsUebernahme> u = CAbrechnungsImport::Vorbereiten(path, kKonten);
    if (!u)
        std::exit(1);
    return *u;
}

// Rows of six texts as the list shows them, inserted straight into the list.
void InsertDirectly(CReportCtrl* list, const std::vector<QStringList>& rows) {
    list->DeleteAllItems();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        list->InsertItem(row, rows[static_cast<std::size_t>(row)]);
    QCoreApplication::processEvents();
}

std::vector<QStringList> ListTexts(CReportCtrl* list) {
    std::vector<QStringList> rows;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < 6; ++column)
            texts << list->GetItemText(row, column);
        rows.push_back(texts);
    }
    return rows;
}

void Fill(CAmazonDlg& dlg, const CAbrechnungsUebernahme& u) {
    dlg.UebernehmeAbrechnung(u);
    QCoreApplication::processEvents();
}

void BM_FillMainDialog(benchmark::State& state) {
    Dialog& d = TheDialog();
    const CAbrechnungsUebernahme big = Prepared(kOrders);
    const CAbrechnungsUebernahme small = Prepared(kOrders / 8);
    for (auto _ : state)
        Fill(*d.dlg, big);
    if (d.dlg->m_editRestbetrag->text() != QStringLiteral("0,00"))
        state.SkipWithError("the report did not reconcile");
    const std::vector<QStringList> rows = ListTexts(d.dlg->m_listVerkaeufe);
    state.counters["rows"] = static_cast<double>(rows.size());

    const double direct = MedianSeconds(5, [&] { InsertDirectly(d.dlg->m_listVerkaeufe, rows); });
    const double fill = MedianSeconds(5, [&] { Fill(*d.dlg, big); });
    const double fillSmall = MedianSeconds(5, [&] { Fill(*d.dlg, small); });
    const double perRowBig = fill / static_cast<double>(big.m_arrVerkaeufe.size());
    const double perRowSmall = fillSmall / static_cast<double>(small.m_arrVerkaeufe.size());
    state.counters["x_direct"] = fill / direct;
    g_ratios["fill_main_dialog"] = {fill / direct, 1.5};
    g_ratios["fill_growth"] = {perRowBig / perRowSmall, 1.5};
    Fill(*d.dlg, big);
}
BENCHMARK(BM_FillMainDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

// A draft of about 100,000 imported items restored at the next start
// against importing the same report (reading, mapping and filling the
// list): restoring reads a file Saldino wrote itself and must not take
// longer than twice the import. Target: ratio <= 2.0.
void BM_RestoreDraft(benchmark::State& state) {
    constexpr int kDraftOrders = 90000; // with refunds and charges about 99,000 items
    Dialog& d = TheDialog();
    const QString path = File().env.root() + QStringLiteral("/abrechnung-entwurf.txt");
    WriteFileBytes(path, BigReport(kDraftOrders).Utf8());
    auto import = [&] {
        std::optional<CAbrechnungsUebernahme> u = CAbrechnungsImport::Vorbereiten(path, kKonten);
        if (!u)
            std::exit(1);
        Fill(*d.dlg, *u);
    };
    import();
    const std::optional<QByteArray> bytes = EntwurfSchreiben(d.dlg->EntwurfNehmen());
    if (!bytes) {
        state.SkipWithError("the draft was refused");
        return;
    }
    auto restore = [&] {
        const std::optional<CEntwurf> entwurf = EntwurfLesen(*bytes);
        if (!entwurf)
            std::exit(1);
        d.dlg->EntwurfWiederherstellen(*entwurf);
        QCoreApplication::processEvents();
    };
    for (auto _ : state)
        restore();
    state.counters["items"] = static_cast<double>(d.dlg->m_arrVerkaeufe.size());
    state.counters["draft_mb"] = static_cast<double>(bytes->size()) / (1024.0 * 1024.0);
    const double importSeconds = MedianSeconds(3, import);
    const double restoreSeconds = MedianSeconds(3, restore);
    g_ratios["restore_draft_100000_vs_import"] = {restoreSeconds / importSeconds, 2.0};
}
BENCHMARK(BM_RestoreDraft)->Unit(benchmark::kMillisecond)->Iterations(1);

// The keystroke baseline of bench_amazon_dlg, on its own workload: 10,000
// product sales typed by hand (two per sale), their fees computed and their
// three amount texts written into a list of the sales list's shape that keeps
// its own texts; the VAT alternates so that every text really changes.
CVerkaufData TypedSale(int i) {
    CVerkaufData sale;
    sale.m_strVerkaufspreis =
        QStringLiteral("%1,%2").arg(5 + i % 200).arg(i % 100, 2, 10, QLatin1Char('0'));
    sale.m_strAbschlussgebuehr = QStringLiteral("1,35");
    sale.m_strProvision = QStringLiteral("15,00");
    sale.m_strVersandkosten = QStringLiteral("3,00");
    sale.m_strKonto = QStringLiteral("8400");
    sale.m_strBuchungstext = QStringLiteral("Bestellung %1").arg(i / 2);
    return sale;
}

double KeystrokeBaseline(const CReportCtrl& shape) {
    QList<CVerkaufData> sales;
    for (int i = 0; i < 10000; ++i)
        sales.append(TypedSale(i));
    RenumberSales(sales);
    CReportCtrl list;
    for (int column = 0; column < shape.GetColumnCount(); ++column)
        list.InsertColumn(column, shape.model()->headerData(column, Qt::Horizontal).toString(),
                          CReportCtrl::LVCFMT_RIGHT, shape.header()->sectionSize(column));
    list.ShowGridLines();
    list.SetAlternateRowColors(list.palette().color(QPalette::Base), QColor(245, 245, 245));
    list.DisableSorting();
    for (int row = 0; row < sales.size(); ++row)
        list.InsertItem(row, {VerkaufNrText(sales[row].m_nVerkaufNr), sales[row].m_strBuchungstext,
                              sales[row].m_strKonto, QStringLiteral("0,00"), QStringLiteral("0,00"),
                              QStringLiteral("0,00")});
    list.resize(shape.size());
    list.show();
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        const CLDString vatPercent(i % 2 ? 15.0 : 5.0);
        const double start = CpuSeconds();
        for (int row = 0; row < sales.size(); ++row) {
            CLDString gross, fees, net;
            ComputeSaleFees(sales[row], vatPercent, gross, fees, net);
            list.SetItemText(row, 3, gross);
            list.SetItemText(row, 4, fees);
            list.SetItemText(row, 5, net);
        }
        QCoreApplication::processEvents();
        runs.push_back(CpuSeconds() - start);
    }
    return Median(runs);
}

void BM_Keystroke_UStLuxemburg_1004(benchmark::State& state) {
    Dialog& d = TheDialog();
    const double baseline = KeystrokeBaseline(*d.dlg->m_listVerkaeufe);
    Fill(*d.dlg, Prepared(kOrders));
    state.counters["rows"] = d.dlg->m_listVerkaeufe->GetItemCount();

    QLineEdit* field = d.dlg->m_editUStLuxemburg;
    field->setFocus();
    field->deselect();
    field->setCursorPosition(2);
    const QChar removed = field->text().at(1);
    double total = 0;
    bool backspace = true;
    for (auto _ : state) {
        const double start = CpuSeconds();
        if (backspace)
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClick(field, removed.toLatin1());
        QCoreApplication::processEvents();
        total += CpuSeconds() - start;
        backspace = !backspace;
    }
    if (!backspace)
        QTest::keyClick(field, removed.toLatin1());
    const double perKey = total / static_cast<double>(state.iterations());
    state.counters["x_baseline"] = perKey / baseline;
    g_ratios["keystroke_1004"] = {perKey / baseline, 1.5};
}
BENCHMARK(BM_Keystroke_UStLuxemburg_1004)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv, [] {
        g_dialog.reset();
        for (const auto& [name, figure] : g_ratios)
            std::printf("%s: ratio %.2f (target <= %.1f)\n", name.c_str(), figure.first,
                        figure.second);
    });
}
