// The main dialog with 10,000 product sales in its list. One keystroke in the
// Luxembourg VAT field (1004) recomputes every sale and the totals, and
// draws the rows in sight; one in the payout field (1010) only the totals.
// Measured in the same run, interleaved with the keystrokes, against two
// baselines on the same 10,000 records:
//   - naive: the fees computed and all 30,000 amount texts written into a
//     list control of the same shape, as a list that keeps its own texts
//     has to (target: a 1004 keystroke <= 0.5 of it, a 1010 one <= 0.1);
//   - fees and totals alone: the fees of every sale and the four totals,
//     without a text anywhere (target: a 1004 keystroke <= 1.5 of it).
// Times are CPU time of the GUI thread: the machine is shared, and wall time
// would count the waits for other programs into the ratios. Each ratio is
// taken from the best of the interleaved rounds of each side.
#include "controls/dm_edit.h"
#include "controls/report_ctrl.h"
#include "dialogs/amazon_dlg.h"
#include "helpers/main_dialog_without_host.h"
#include "helpers/measure.h"
#include "helpers/widget_bench_main.h"
#include "sales/reconciliation.h"
#include "sales/sale_numbering.h"
#include "sales/verkauf_data.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"
#include "support/settings_texts.h"
#include "support/temp_environment.h"

#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kSales = 10000;
constexpr int kRounds = 15;

CVerkaufData Sale(int i) {
    CVerkaufData sale;
    sale.m_strVerkaufspreis =
        QStringLiteral("%1,%2").arg(5 + i % 200).arg(i % 100, 2, 10, QLatin1Char('0'));
    sale.m_strAbschlussgebuehr = QStringLiteral("1,35");
    sale.m_strProvision = QStringLiteral("15,00");
    sale.m_strVersandkosten = QStringLiteral("3,00");
    sale.m_strKonto = QStringLiteral("8400");
    sale.m_strBuchungstext = QStringLiteral("Bestellung %1").arg(i / 2); // two products per sale
    return sale;
}

// The dialog as the program shows it, without a host, with the sales in its
// list; beside it, for the naive baseline, a list of the same shape and size
// that keeps the same rows as texts of its own.
class LoadedDialog : public MainDialogWithoutHost {
public:
    LoadedDialog() {
        for (int i = 0; i < kSales; ++i)
            dlg->VerkaufAnhaengen(Sale(i));
        dlg->RecalcTotals();
        Show();
        MakeNaiveList();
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

    std::unique_ptr<CReportCtrl> naiveList;

private:
    void MakeNaiveList() {
        const CReportCtrl* shown = dlg->m_listVerkaeufe;
        naiveList = std::make_unique<CReportCtrl>();
        for (int column = 0; column < shown->GetColumnCount(); ++column) {
            const QVariant heading =
                shown->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole);
            naiveList->InsertColumn(column, heading.toString(), CReportCtrl::LVCFMT_RIGHT,
                                    shown->header()->sectionSize(column));
        }
        naiveList->ShowGridLines();
        naiveList->SetAlternateRowColors(naiveList->palette().color(QPalette::Base),
                                         QColor(245, 245, 245));
        naiveList->DisableSorting();
        for (int row = 0; row < kSales; ++row) {
            QStringList texts;
            for (int column = 0; column < shown->GetColumnCount(); ++column)
                texts << shown->GetItemText(row, column);
            naiveList->InsertItem(row, texts);
        }
        naiveList->resize(shown->size());
        naiveList->show();
    }
};

// Made on first use and gone before the application object.
std::unique_ptr<LoadedDialog> g_loaded;

LoadedDialog& Dialog() {
    if (!g_loaded)
        g_loaded = std::make_unique<LoadedDialog>();
    return *g_loaded;
}

// The fees of every record and their three amount texts written into the
// naive list; vatPercent alternates so that every text really changes.
void NaiveFeesAndListTexts(LoadedDialog& d, const CLDString& vatPercent) {
    CReportCtrl* list = d.naiveList.get();
    const QList<CVerkaufData>& sales = d.dlg->m_arrVerkaeufe;
    for (int row = 0; row < kSales; ++row) {
        CLDString gross, fees, net;
        ComputeSaleFees(sales[row], vatPercent, gross, fees, net);
        list->SetItemText(row, 3, gross);
        list->SetItemText(row, 4, fees);
        list->SetItemText(row, 5, net);
    }
    QCoreApplication::processEvents();
}

// The part of a keystroke that must run for every sale: its fees, the values
// the totals add, and the totals.
void FeesAndTotalsAlone(LoadedDialog& d, const CLDString& vatPercent) {
    double sumOfSums = 0, sumOfFees = 0;
    int saleCount = 0;
    for (const CVerkaufData& sale : d.dlg->m_arrVerkaeufe) {
        CLDString gross, fees, net;
        ComputeSaleFees(sale, vatPercent, gross, fees, net);
        sumOfSums += net.GetValue();
        sumOfFees += fees.GetValue();
        saleCount = std::max(saleCount, sale.m_nVerkaufNr);
    }
    const CAbgleichSummen totals =
        BerechneAbgleich(d.dlg->m_editUeberwiesen->text(), sumOfSums, sumOfFees, saleCount,
                         vatPercent, d.dlg->m_ldFesteGebuehr);
    benchmark::DoNotOptimize(totals.restbetrag.size());
}

// Types into a field one key at a time, alternating Backspace and the removed
// character, so that every key changes the text and two keys restore it.
class Keystrokes {
public:
    explicit Keystrokes(QLineEdit* field) : m_field(field) {
        m_removed = Dialog().FocusBehindSecondCharacter(field);
        m_before = field->text();
    }
    void One() {
        if (m_backspace)
            QTest::keyClick(m_field, Qt::Key_Backspace);
        else
            QTest::keyClick(m_field, m_removed.toLatin1());
        QCoreApplication::processEvents();
        m_backspace = !m_backspace;
    }
    // False when the keys did not reach the field.
    bool Finish() {
        if (!m_backspace)
            One();
        return m_field->text() == m_before;
    }

private:
    QLineEdit* m_field;
    QChar m_removed;
    QString m_before;
    bool m_backspace = true;
};

const CLDString& AlternatingVat(int i) {
    static const CLDString five(5.0), fifteen(15.0);
    return i % 2 ? five : fifteen;
}

void BM_Naive_FeesAndAllListTexts(benchmark::State& state) {
    LoadedDialog& d = Dialog();
    int i = 0;
    for (auto _ : state)
        NaiveFeesAndListTexts(d, AlternatingVat(++i));
}
BENCHMARK(BM_Naive_FeesAndAllListTexts)->Unit(benchmark::kMillisecond);

void BM_FeesAndTotalsAlone(benchmark::State& state) {
    LoadedDialog& d = Dialog();
    int i = 0;
    for (auto _ : state)
        FeesAndTotalsAlone(d, AlternatingVat(++i));
}
BENCHMARK(BM_FeesAndTotalsAlone)->Unit(benchmark::kMillisecond);

void RunKeystrokes(benchmark::State& state, QLineEdit* field) {
    Keystrokes keys(field);
    for (auto _ : state)
        keys.One();
    if (!keys.Finish())
        state.SkipWithError("the keystrokes did not reach the field");
}

void BM_Keystroke_UStLuxemburg_1004(benchmark::State& state) {
    RunKeystrokes(state, Dialog().dlg->m_editUStLuxemburg);
}
BENCHMARK(BM_Keystroke_UStLuxemburg_1004)->Unit(benchmark::kMillisecond);

void BM_Keystroke_Ueberwiesen_1010(benchmark::State& state) {
    LoadedDialog& d = Dialog();
    d.dlg->m_editUeberwiesen->setText(QStringLiteral("12345,67"));
    RunKeystrokes(state, d.dlg->m_editUeberwiesen);
}
BENCHMARK(BM_Keystroke_Ueberwiesen_1010)->Unit(benchmark::kMillisecond);

// kRounds rounds, each running every side once; the best of each side.
struct Best {
    double naive = std::numeric_limits<double>::max();
    double feesAndTotals = std::numeric_limits<double>::max();
    double key1004 = std::numeric_limits<double>::max();
    double key1010 = std::numeric_limits<double>::max();
};

Best MeasureInterleaved(LoadedDialog& d, bool* keysArrived) {
    d.dlg->m_editUeberwiesen->setText(QStringLiteral("12345,67"));
    Keystrokes vat(d.dlg->m_editUStLuxemburg);
    Best best;
    for (int i = 0; i < kRounds; ++i) {
        best.naive = std::min(best.naive,
                              CpuSecondsOf([&] { NaiveFeesAndListTexts(d, AlternatingVat(i)); }));
        best.feesAndTotals = std::min(
            best.feesAndTotals, CpuSecondsOf([&] { FeesAndTotalsAlone(d, AlternatingVat(i)); }));
        best.key1004 = std::min(best.key1004, CpuSecondsOf([&] { vat.One(); }));
    }
    *keysArrived = vat.Finish();
    Keystrokes payout(d.dlg->m_editUeberwiesen);
    for (int i = 0; i < kRounds; ++i)
        best.key1010 = std::min(best.key1010, CpuSecondsOf([&] { payout.One(); }));
    *keysArrived = payout.Finish() && *keysArrived;
    return best;
}

void PrintRatio(const char* name, double ratio, double target) {
    std::printf("%s: ratio %.2f (target <= %.2f)\n", name, ratio, target);
}

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv, [] {
        bool keysArrived = false;
        const Best best = MeasureInterleaved(Dialog(), &keysArrived);
        std::printf(
            "\nBest of %d interleaved rounds, CPU ms: naive %.2f, fees and totals alone %.2f, "
            "keystroke 1004 %.2f, keystroke 1010 %.3f%s\n",
            kRounds, best.naive * 1e3, best.feesAndTotals * 1e3, best.key1004 * 1e3,
            best.key1010 * 1e3, keysArrived ? "" : " (KEYS DID NOT REACH THE FIELDS)");
        PrintRatio("keystroke_1004_vs_naive_fees_and_list_texts", best.key1004 / best.naive, 0.5);
        PrintRatio("keystroke_1004_vs_fees_and_totals_alone", best.key1004 / best.feesAndTotals,
                   1.5);
        PrintRatio("keystroke_1010_vs_naive_fees_and_list_texts", best.key1010 / best.naive, 0.1);
        g_loaded.reset();
    });
}
