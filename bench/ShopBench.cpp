// The bomb shop shown with 100 bomb packs above 100 colour packs of three colours each, over the game's
// bundle art: building both lists in a new page and drawing its first frame (goal: within 100 ms), and
// building coin-shop lists of 1,000 and 10,000 packs (goal: linear, the cost per row not growing with
// the list).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "BombShopMenu.h"
#include "CoinShopMenu.h"
#include "ColorShopMenu.h"
#include "CurrencyConfig.h"
#include "DisplaySettings.h"
#include "HeadlessStage.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "game/view/BaseScene.h"
#include "platform/FileUtils.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLViewImpl.h"

USING_NS_CC;

namespace {

constexpr int kShopWidth = 480;
constexpr int kShopHeight = 320;
constexpr int kShopPacks = 100;

// The director over a headless 480 x 320 frame with the bundle's sprite sheets and fonts; null without
// GL or without the bundle.
struct ShopStage {
    static ShopStage* get() {
        static std::unique_ptr<ShopStage> stage = [] {
            auto made = std::make_unique<ShopStage>();
            return made->init() ? std::move(made) : nullptr;
        }();
        return stage.get();
    }

    bool init() {
        if (!headlessStage(kShopWidth, kShopHeight)) return false;
        FileUtils* files = FileUtils::getInstance();
        files->addSearchPath(CC_BUNDLE_DIR);
        files->addSearchPath(std::string(CC_BUNDLE_DIR) + "/fonts");
        for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                                  "SpriteSheets/768x1024/Graphic.plist",
                                  "SpriteSheets/768x1024/LoadScreen.plist", "UIAtlas.plist", "BGAtlas.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        if (!SpriteFrameCache::getInstance()->getSpriteFrameByName("MenuItem.png")) return false;
        DisplaySettings::init();
        ViewMetrics::initScales();
        return true;
    }
};

std::string ShopProducts(int bombPacks, int colourPacks, int coinPacks) {
    std::string bombs;
    std::string colours;
    std::string coins;
    for (int i = 0; i < bombPacks; ++i)
        bombs += (i == 0 ? "" : ",") + std::string(R"({"ProductID":)") + std::to_string(1000 + i) +
                 R"(,"Price":25,"Quantity":3,"ProductName":{"en":"Bombs )" + std::to_string(i) +
                 R"("},"Callout":{"en":"A few"}})";
    for (int i = 0; i < colourPacks; ++i)
        colours += (i == 0 ? "" : ",") + std::string(R"({"ProductID":)") + std::to_string(5000 + i) +
                   R"(,"Price":30,"Colors":["E53935","FDD835","1E88E5"],"Name":{"en":"Pack )" +
                   std::to_string(i) + R"("},"Available":true})";
    for (int i = 0; i < coinPacks; ++i)
        coins += (i == 0 ? "" : ",") + std::string(R"({"ProductID":{"ios":"coins_)") + std::to_string(i) +
                 R"("},"Price":199,"Quantity":100,"Icon":1,"ProductName":{"en":"Coins )" + std::to_string(i) +
                 R"("},"Callout":{"en":"Best value"}})";
    return R"({"Bombs":[)" + bombs + R"(],"Colors":[)" + colours + R"(],"Coins":[)" + coins + "]}";
}

// A new page with the bomb menu above the colour menu, as the bomb shop lays them out, and its first
// frame drawn.
void BM_ShowBombShop(benchmark::State& state) {
    ShopStage* stage = ShopStage::get();
    if (stage == nullptr) return state.SkipWithError("no headless GL or no bundle");
    CurrencyConfig::init(ShopProducts(kShopPacks, kShopPacks, 0));
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    for (auto _ : state) {
        BaseScene* page = BaseScene::create();
        scene->addChild(page);
        auto* colours = new ColorShopMenu(page);
        auto* bombs = new BombShopMenu(page);
        page->setScrollViewSize(
            Size(director->getVisibleSize().width,
                 colours->getContentSize().height + 1.2f * bombs->getContentSize().height));
        page->AddChildToScrollView(bombs);
        page->AddChildToScrollView(colours);
        director->drawScene();
        state.PauseTiming();
        page->RemoveChildFromScrollView(bombs);
        page->RemoveChildFromScrollView(colours);
        bombs->release();
        colours->release();
        page->removeFromParent();
        director->drawScene();
        state.ResumeTiming();
    }
    CurrencyConfig::Reset();
    state.SetLabel("100 bomb packs, 100 colour packs");
}
BENCHMARK(BM_ShowBombShop)->Unit(benchmark::kMillisecond);

// The coin shop's list of N packs: the time per row stays flat from 1,000 to 10,000 rows.
void BM_BuildCoinShop(benchmark::State& state) {
    ShopStage* stage = ShopStage::get();
    if (stage == nullptr) return state.SkipWithError("no headless GL or no bundle");
    const int packs = static_cast<int>(state.range(0));
    CurrencyConfig::init(ShopProducts(0, 0, packs));
    BaseScene* page = BaseScene::create();
    Director::getInstance()->getRunningScene()->addChild(page);
    for (auto _ : state) {
        auto* menu = new CoinShopMenu(page);
        state.PauseTiming();
        menu->release();
        state.ResumeTiming();
    }
    page->removeFromParent();
    CurrencyConfig::Reset();
    state.SetComplexityN(packs);
    state.SetItemsProcessed(state.iterations() * packs);
}
BENCHMARK(BM_BuildCoinShop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
