// The main dialog with 10,000 product sales in its list. One keystroke in the
// Luxembourg VAT field (1004) recomputes every row and the totals; one in the
// payout field (1010) only the totals. Both are measured against a baseline
// in the same run: the fees of the same 10,000 records computed and their
// 30,000 texts written into the list control. Each keystroke benchmark
// reports its cost as a multiple of that baseline ("x_baseline"); the targets
// are 1.5 for 1004 and 0.1 for 1010. The ratios are taken in CPU time of
// the GUI thread (median of seven baseline runs beside the mean keystroke).
#include "controls/dm_edit.h"
#include "controls/report_ctrl.h"
#include "dialogs/amazon_dlg.h"
#include "sales/sale_numbering.h"
#include "sales/verkauf_data.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"
#include "support/settings_texts.h"
#include "support/temp_environment.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kSales = 10000;

CVerkaufData Sale(int i) {
    CVerkaufData sale;
    sale.m_strVerkaufspreis = QStringLiteral("%1,%2").arg(5 + i % 200).arg(i % 100, 2, 10, QLatin1Char('0'));
    sale.m_strAbschlussgebuehr = QStringLiteral("1,35");
    sale.m_strProvision = QStringLiteral("15,00");
    sale.m_strVersandkosten = QStringLiteral("3,00");
    sale.m_strKonto = QStringLiteral("8400");
    sale.m_strBuchungstext = QStringLiteral("Bestellung %1").arg(i / 2); // two products per sale
    return sale;
}

// The dialog as the program shows it, without a host, with the sales in its
// list and the focus on the given field.
class LoadedDialog {
public:
    LoadedDialog() {
        env.WriteDefaultSettings(QByteArray(kAmazonSectionHeader) + kAmazonDefaultKeys);
        if (!bus.Start(HostState::NotRegistered)) {
            std::fprintf(stderr, "private bus not started\n");
            std::exit(1);
        }
        dlg = std::make_unique<CAmazonDlg>();
        dlg->OnInitDialog();
        for (int i = 0; i < kSales; ++i) {
            CVerkaufData sale = Sale(i);
            sale.m_nVerkaufNr = GetSaleNumber(dlg->m_arrVerkaeufe, sale.m_strBuchungstext, -1);
            CLDString gross, fees, net;
            ComputeSaleFees(sale, dlg->m_ldUStLuxemburg, gross, fees, net);
            dlg->m_listVerkaeufe->InsertItem(i, {SaleNumberText(sale.m_nVerkaufNr), sale.m_strBuchungstext,
                                                 sale.m_strKonto, gross, fees, net});
            dlg->m_arrVerkaeufe.append(sale);
        }
        dlg->show();
        dlg->activateWindow();
        if (!QTest::qWaitForWindowActive(dlg.get()))
            std::fprintf(stderr, "main dialog not active\n");
        QCoreApplication::processEvents();
    }

    // Puts the cursor behind the second character of the field, so that
    // Backspace and typing that character back alternate between two values.
    QChar FocusBehindSecondCharacter(QLineEdit* field) {
        field->setFocus();
        field->deselect();
        field->setCursorPosition(2);
        return field->text().at(1);
    }

    TempEnvironment env;
    PrivateBus bus;
    ScriptedPresenter boxes;
    std::unique_ptr<CAmazonDlg> dlg;
};

// Made on first use and gone before the application object.
std::unique_ptr<LoadedDialog> g_loaded;

LoadedDialog& Dialog() {
    if (!g_loaded)
        g_loaded = std::make_unique<LoadedDialog>();
    return *g_loaded;
}

// CPU time of this thread: the machine is shared, and wall time would count
// the waits for other programs into the ratios.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// ComputeSaleFees over the records plus their three amount texts written into
// the list; vatPercent alternates so that every text really changes.
double BaselineOnce(LoadedDialog& d, const CLDString& vatPercent) {
    const double start = CpuSeconds();
    CReportCtrl* list = d.dlg->m_listVerkaeufe;
    const QList<CVerkaufData>& sales = d.dlg->m_arrVerkaeufe;
    for (int row = 0; row < kSales; ++row) {
        CLDString gross, fees, net;
        ComputeSaleFees(sales[row], vatPercent, gross, fees, net);
        list->SetItemText(row, 3, gross);
        list->SetItemText(row, 4, fees);
        list->SetItemText(row, 5, net);
    }
    QCoreApplication::processEvents();
    return CpuSeconds() - start;
}

// Median of several runs, restoring the list to the dialog's own values.
double BaselineSeconds(LoadedDialog& d) {
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i)
        runs.push_back(BaselineOnce(d, CLDString(i % 2 ? 15.0 : 5.0)));
    BaselineOnce(d, d.dlg->m_ldUStLuxemburg);
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_Baseline_FeesAndListTexts(benchmark::State& state) {
    LoadedDialog& d = Dialog();
    int i = 0;
    for (auto _ : state)
        BaselineOnce(d, CLDString(++i % 2 ? 5.0 : 15.0));
    BaselineOnce(d, d.dlg->m_ldUStLuxemburg);
}
BENCHMARK(BM_Baseline_FeesAndListTexts)->Unit(benchmark::kMillisecond);

// One key per iteration, alternating Backspace and the removed character.
void MeasureKeystrokes(benchmark::State& state, QLineEdit* field, double limit) {
    LoadedDialog& d = Dialog();
    const double baseline = BaselineSeconds(d);
    const QChar removed = d.FocusBehindSecondCharacter(field);
    const QString before = field->text();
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
    if (field->text() != before)
        state.SkipWithError("the keystrokes did not reach the field");
    const double perKey = total / static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["x_baseline"] = perKey / baseline;
    state.counters["target_x"] = limit;
}

void BM_Keystroke_UStLuxemburg_1004(benchmark::State& state) {
    MeasureKeystrokes(state, Dialog().dlg->m_editUStLuxemburg, 1.5);
}
BENCHMARK(BM_Keystroke_UStLuxemburg_1004)->Unit(benchmark::kMillisecond);

void BM_Keystroke_Ueberwiesen_1010(benchmark::State& state) {
    LoadedDialog& d = Dialog();
    d.dlg->m_editUeberwiesen->setText(QStringLiteral("12345,67"));
    MeasureKeystrokes(state, d.dlg->m_editUeberwiesen, 0.1);
}
BENCHMARK(BM_Keystroke_Ueberwiesen_1010)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_loaded.reset();
    benchmark::Shutdown();
    return 0;
}
