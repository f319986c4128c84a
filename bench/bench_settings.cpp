// Reading the settings as the dialogs do: the first section once at start,
// the presets and the default account at every opening of the single-sale
// dialog; on the shipped file and on a 10 MB file full of presets.
#include "settings/amazon_einstellungen.h"
#include "settings/presets.h"
#include "support/temp_environment.h"

#include <benchmark/benchmark.h>

namespace {

void OpenSingleSaleDialog(const QString& path, benchmark::State& state) {
    for (auto _ : state) {
        const QStringList presets = ReadPresets(path);
        for (const QString& preset : presets)
            benchmark::DoNotOptimize(ParsePreset(preset));
        benchmark::DoNotOptimize(ReadDefaultAccount(path));
        state.counters["presets"] = double(presets.size());
    }
}

void BM_ShippedFile_MainDialogStart(benchmark::State& state) {
    const QString path = QStringLiteral(SALDINO_SOURCE_DIR "/resources/settings.ini");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAmazonEinstellungen(path));
}
BENCHMARK(BM_ShippedFile_MainDialogStart);

void BM_ShippedFile_SingleSaleDialog(benchmark::State& state) {
    OpenSingleSaleDialog(QStringLiteral(SALDINO_SOURCE_DIR "/resources/settings.ini"), state);
}
BENCHMARK(BM_ShippedFile_SingleSaleDialog);

void BM_TenMegabytes_SingleSaleDialog(benchmark::State& state) {
    TempEnvironment env;
    QByteArray text = "[Eingabe Einzelproduktverkauf]\r\n";
    for (int n = 0; text.size() < (10 << 20); ++n)
        text += "Vorauswahl_Produktkategorie_" + QByteArray::number(n) + "=Kategorie " +
                QByteArray::number(n) + "|0,00|7,00|3,00|1\r\n";
    const QString path = env.root() + QStringLiteral("/settings.ini");
    WriteFileBytes(path, text);
    OpenSingleSaleDialog(path, state);
}
BENCHMARK(BM_TenMegabytes_SingleSaleDialog)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
