// Lists of the main screen: building a list of streak rows (the cost per row must not grow with the
// list), and scrolling a 1,000-row list in the pull-to-refresh view, against the engine's list view
// holding the same row sprites (goal: a frame within 1.2 times the list view's). Closing a list of
// 1,000 or 10,000 rows of labels, at once and from inside the tap on a row that closes it, and one
// tap on a row: ten times the rows must cost at most twelve times the time.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "HeadlessStage.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Value.h"
#include "game/ui/IMenuCallback.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/RefreshableScrollView.h"
#include "platform/Image.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/ListView.h"

USING_NS_CC;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

class NoOwner : public IMenuCallback {
public:
    void OnClickHandler(int, _typeofSubMenuItemAction, Touch*, Event*) override {}
};

// The owner of a list that is told of every tap on a row.
class TapOwner : public IMenuCallback {
public:
    void OnClickHandler(int, _typeofSubMenuItemAction, Touch*, Event*) override {
        ++taps;
        if (onTap) onTap();
    }

    int taps = 0;
    std::function<void()> onTap;
};

// The row art as solid frames of one texture each, registered under the names the rows load.
void addFrame(const std::string& name, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 200);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, false);
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, "/bench_" + name);
    image->release();
    const std::string w = std::to_string(width), h = std::to_string(height);
    ValueMap entry{{"frame", Value("{{0,0},{" + w + "," + h + "}}")},
                   {"offset", Value("{0,0}")},
                   {"sourceSize", Value("{" + w + "," + h + "}")}};
    ValueMap frames{{name, Value(entry)}};
    ValueMap metadata{{"format", Value(1)}, {"size", Value("{" + w + "," + h + "}")}};
    ValueMap sheet{{"frames", Value(frames)}, {"metadata", Value(metadata)}};
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
}

// The director over a headless 480 x 320 frame, with the list art loaded; null without GL.
struct Stage {
    static Stage* get() {
        static std::unique_ptr<Stage> stage = [] {
            auto made = std::make_unique<Stage>();
            return made->init() ? std::move(made) : nullptr;
        }();
        return stage.get();
    }

    bool init() {
        if (!headlessStage(kWidth, kHeight)) return false;
        DisplaySettings::init();
        addFrame("MenuItem.png", 16, 16);
        addFrame("avatar.png", 32, 32);
        addFrame("frame.png", 32, 32);
        addFrame("carat.png", 8, 16);
        addFrame("user_img_flag.png", 16, 10);
        addFrame("main_shadow_stretcher.png", 16, 4);
        addFrame("main_shadow_corner.png", 8, 8);
        addFrame("fill_rect.png", 8, 8);
        addFrame("arrow.png", 16, 16);
        addFrame("loading_spinner.png", 16, 16);
        return true;
    }
};

_multiLineItemText streakTexts(int i) {
    _multiLineItemText texts;
    texts.line1 = "Player " + std::to_string(i);
    texts.line2 = "Your turn";
    texts.line3 = std::to_string(i % 50) + " day streak";
    texts.line1Style = _textProperties("Gotham-Black.ttf", 8, Color3B::BLACK);
    texts.line2Style = texts.line3Style = texts.line1Style;
    return texts;
}

std::unique_ptr<MenuPopup> buildList(IMenuCallback& owner, int rows, float top) {
    auto list = std::make_unique<MenuPopup>(nullptr, &owner, Vec2(0, top));
    for (int i = 0; i < rows; ++i) {
        list->AddItemWithMultiTextAndIconsAndStreakCount(
            "MenuItem.png", streakTexts(i), Sprite::createWithSpriteFrameName("avatar.png"), "frame.png",
            "carat.png", std::to_string(i % 9), kClipNone);
    }
    list->CreatePopup();
    return list;
}

void BM_BuildStreakRows(benchmark::State& state) {
    if (!Stage::get()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    NoOwner owner;
    for (auto _ : state) {
        std::unique_ptr<MenuPopup> list = buildList(owner, rows, 0);
        benchmark::DoNotOptimize(list->GetPopupSize());
        state.PauseTiming();
        list.reset();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Scrolls a view up and down by 7 points a frame, as a slow fling does, drawing every frame.
template <typename View>
void scrollFrames(benchmark::State& state, View* view, float range) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    scene->addChild(view);
    director->replaceScene(scene);
    for (int i = 0; i < 3; ++i) director->drawScene();
    float offset = 0, step = 7;
    for (auto _ : state) {
        offset += step;
        if (offset > range || offset < 0) step = -step;
        view->setInnerContainerPosition(Vec2(0, -range + offset));
        director->drawScene();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr int kScrollRows = 1000;

void BM_ScrollRefreshableList(benchmark::State& state) {
    if (!Stage::get()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    NoOwner owner;
    const float rowHeight = DisplaySettings::MenuActionButtonHeight;
    const float height = rowHeight * kScrollRows;
    std::unique_ptr<MenuPopup> list = buildList(owner, kScrollRows, height);
    RefreshableScrollView* view = RefreshableScrollView::create(0);
    view->setDirection(ui::ScrollView::Direction::VERTICAL);
    view->setContentSize(Size(kWidth, kHeight));
    view->setInnerContainerSize(Size(kWidth, height));
    view->addChild(list->GetPopup());
    scrollFrames(state, view, height - kHeight);
}

void BM_ScrollListViewOfTheSameRows(benchmark::State& state) {
    if (!Stage::get()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    NoOwner owner;
    std::unique_ptr<MenuPopup> list = buildList(owner, kScrollRows, 0);
    ui::ListView* view = ui::ListView::create();
    view->setContentSize(Size(kWidth, kHeight));
    // The same row nodes, each in a widget of its row's size.
    std::vector<Node*> items(list->GetPopup()->getChildren().begin(), list->GetPopup()->getChildren().end());
    for (Node* item : items) {
        item->retain();
        item->removeFromParentAndCleanup(false);
        ui::Widget* cell = ui::Widget::create();
        cell->ignoreContentAdaptWithSize(false);
        cell->setContentSize(Size(kWidth, DisplaySettings::MenuActionButtonHeight));
        item->setPosition(Vec2(12, 0));
        cell->addChild(item);
        item->release();
        view->pushBackCustomItem(cell);
    }
    view->forceDoLayout();
    scrollFrames(state, view, view->getInnerContainerSize().height - kHeight);
}

// --- Closing a list, and one tap on it ---

// A list of streak rows (labels for three lines of text and the streak badge in each) in the running
// scene, the first row at the window's top; the scene owns the list's menu and the builder its rows, as
// on the main screen.
std::unique_ptr<MenuPopup> showList(IMenuCallback& owner, int rows) {
    std::unique_ptr<MenuPopup> list = buildList(owner, rows, kHeight);
    Director::getInstance()->getRunningScene()->addChild(list->GetPopup());
    PoolManager::getInstance()->getCurrentPool()->clear();
    return list;
}

void closeList(std::unique_ptr<MenuPopup>& list) {
    list->GetPopup()->removeFromParent();
    list.reset();
}

// A finger down and up on the first row, through the GL view as the window reports it.
void tapFirstRow() {
    GLView* view = Director::getInstance()->getOpenGLView();
    intptr_t id = 0;
    float x = kWidth / 2.0f, y = DisplaySettings::MenuActionButtonHeight / 2;
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
}

// The process's first tap starts the sound engine for the row's press sound: a tap on a one-row list
// does that before any measured one.
void startTapSoundsOnce() {
    static const bool started = [] {
        TapOwner owner;
        std::unique_ptr<MenuPopup> list = showList(owner, 1);
        tapFirstRow();
        closeList(list);
        return true;
    }();
    (void)started;
}

void BM_CloseLabelRows(benchmark::State& state) {
    if (!Stage::get()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    NoOwner owner;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MenuPopup> list = showList(owner, rows);
        state.ResumeTiming();
        closeList(list);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The owner closes the list from its tap handler, so the rows go while the touch is being dispatched.
void BM_TapThatClosesLabelRows(benchmark::State& state) {
    if (!Stage::get()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    startTapSoundsOnce();
    TapOwner owner;
    std::unique_ptr<MenuPopup> list;
    owner.onTap = [&list] { closeList(list); };
    for (auto _ : state) {
        state.PauseTiming();
        list = showList(owner, rows);
        const int before = owner.taps;
        state.ResumeTiming();
        tapFirstRow();
        if (owner.taps == before || list) {
            state.SkipWithError("the tap did not close the list");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_TapOnLabelRows(benchmark::State& state) {
    if (!Stage::get()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    TapOwner owner;
    std::unique_ptr<MenuPopup> list = showList(owner, rows);
    for (auto _ : state) tapFirstRow();
    if (owner.taps != state.iterations()) state.SkipWithError("a tap did not reach the row");
    closeList(list);
}

}  // namespace

BENCHMARK(BM_CloseLabelRows)->Arg(1000)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapThatClosesLabelRows)->Arg(1000)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapOnLabelRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildStreakRows)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollRefreshableList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollListViewOfTheSameRows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
