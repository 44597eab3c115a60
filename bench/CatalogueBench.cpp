// Building the shop catalogue from a products section of 10,000 coin packs and 10,000 colour packs of
// three colours each, as a hostile or runaway configuration could send. The catalogue is rebuilt on
// every post-login document and every change of the sale shown, on the main thread. Goal: under 50 ms
// per build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "CurrencyConfig.h"

namespace {

constexpr int kPacks = 10000;

std::string ProductsText() {
    std::string coins;
    std::string colours;
    for (int i = 0; i < kPacks; ++i) {
        const std::string n = std::to_string(i);
        coins += (i == 0 ? "" : ",") + std::string(R"({"ProductID":{"ios":"coins_)") + n +
                 R"("},"SalesProductID":{"ios":"coins_sale_)" + n + R"("},"Price":199,"SalesPrice":99,)" +
                 R"("Quantity":100,"SalesQuantity":150,"Icon":1,"ProductName":{"en":"Coins )" + n +
                 R"(","de":"Muenzen"},"Callout":{"en":"Best value"},"SalesAvailable":true})";
        colours += (i == 0 ? "" : ",") + std::string(R"({"ProductID":)") + std::to_string(1000 + i) +
                   R"(,"Price":30,"Colors":["E53935","FDD835","1E88E5"],"Name":{"en":"Pack )" + n +
                   R"("},"Available":true})";
    }
    return R"({"Coins":[)" + coins + R"(],"Colors":[)" + colours + "]}";
}

void BM_BuildCatalogue(benchmark::State& state) {
    const std::string text = ProductsText();
    for (auto _ : state) {
        CurrencyConfig::init(text);
        if (CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey).size() != kPacks ||
            CurrencyConfig::getItemsOfType(CurrencyConfig::ColorKey).size() != kPacks)
            return state.SkipWithError("the catalogue did not build whole");
        state.PauseTiming();
        // The records of each build are kept for the life of the process; a benchmark of many builds
        // lets them go between builds.
        CurrencyConfig::Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPacks * 2);
    state.SetLabel(std::to_string(text.size() / 1024) + " KiB of text");
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
