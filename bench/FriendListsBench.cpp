// The two long friend lists of the game over the bundle's art, with 1,000 and 10,000 friends who play:
// the social friends screen and the friend picker. Measured: the fill (rows made, sorted and laid out,
// and the first frame drawn), the picker's search (rows filtered and laid out again), and one frame
// drawn after the list moved on by the height of its view (a fast fling, so each frame shows rows not
// drawn before). Goals at 10,000 friends: fill 500 ms, search 50 ms, a scrolled frame 16 ms, and about
// ten times the 1,000 case (linear in the friends). The counter "pictures_asked" is the number of
// profile pictures the first frame asked for: only rows near the view ask, so it does not grow with the
// list.
//
// Measured (medians of three, wall time on a machine at load 21; main-thread CPU in brackets), 1,000 /
// 10,000 friends: picker fill 12 / 85 ms (7 / 33), search 0.15 / 4.8 ms (0.10 / 2.3), scrolled frame
// 7 / 6 ms (2 / 1); friends screen fill 19 / 110 ms (10 / 37), scrolled frame 9 / 10 ms (3 / 3); 15 and
// 18 pictures asked at both sizes. The search costs more per row at 10,000 only because 1,000 rows fit
// the processor's cache: from 10,000 to 30,000 rows it grew 3.2 times. Before rows far from the view
// were passed by, every frame visited every row: a fling frame of the friends screen cost 8-11 ms of CPU
// at 10,000 against 5-6 ms at 1,000.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "2d/SpriteFrameCache.h"
#include "AppDelegate.h"
#include "DisplaySettings.h"
#include "FBInviteScene.h"
#include "FacebookImpl.h"
#include "HeadlessStage.h"
#include "ImageCache.h"
#include "LocalizationManager.h"
#include "MFSView.h"
#include "UserManager.h"
#include "ViewMetrics.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/FileUtils.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

USING_NS_CC;

namespace {

constexpr int kListsWidth = 480;
constexpr int kListsHeight = 320;
// Social ids of the made-up friends start here; their game user ids are the index plus kFirstUser.
constexpr uint64_t kFirstSocialId = 100000000000000ULL;
constexpr uint64_t kFirstUser = 5000;
// Frames of a fling measured: fewer than it takes to reach the end of 1,000 rows, so that each frame of
// both sizes draws rows for the first time.
constexpr int kFlingFrames = 150;
// More pictures than rows near the view of a 320-high window could ask for.
constexpr int kNearRows = 60;
// Nothing listens there: picture requests fail at once and never reach a network.
constexpr const char* kNoGraphHost = "http://127.0.0.1:9";

// The director over a headless frame with the bundle's sprite sheets, fonts and texts, and a writable
// folder of its own; null without GL or without the bundle.
struct ListsStage {
    static ListsStage* get() {
        static std::unique_ptr<ListsStage> stage = [] {
            auto made = std::make_unique<ListsStage>();
            return made->init() ? std::move(made) : nullptr;
        }();
        return stage.get();
    }
    ~ListsStage() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    bool init() {
        if (!headlessStage(kListsWidth, kListsHeight)) return false;
        char made[] = "/tmp/friendlistsbenchXXXXXX";
        if (mkdtemp(made) == nullptr) return false;
        folder = made;
        FileUtils* files = FileUtils::getInstance();
        files->setWritablePath(folder + "/");
        files->addSearchPath(CC_BUNDLE_DIR);
        files->addSearchPath(std::string(CC_BUNDLE_DIR) + "/fonts");
        for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                                  "SpriteSheets/768x1024/Graphic.plist", "UIAtlas.plist", "BGAtlas.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        if (!SpriteFrameCache::getInstance()->getSpriteFrameByName("fill_rect.png")) return false;
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        DisplaySettings::init();
        ViewMetrics::initScales();
        AppDelegate::RegisterModelFactories();
        ImageCache::SetGraphHost(kNoGraphHost);
        return true;
    }

    std::string folder;
};

// A friends page of `count` friends who play, their names spread over the letters, each mapped to a
// game user as the login's lookup does.
void FriendListsBenchFriends(int count) {
    std::string data;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string name = std::string(1, static_cast<char>('A' + i % 26)) + "name" + n + " Last" + n;
        data += (i == 0 ? "" : ",") + std::string(R"({"id":")") + std::to_string(kFirstSocialId + i) +
                R"(","name":")" + name + R"(","installed":true})";
    }
    FacebookImpl::GetInstance()->Reset();
    FacebookImpl::GetInstance()->onAPI("my_friends", R"({"data":[)" + data + "]}");
    UserManager::GetInstance()->Reset();
    for (int i = 0; i < count; ++i)
        UserManager::GetInstance()->MapIDToFacebookID(kFirstUser + i, kFirstSocialId + i);
}

// One frame as the display link runs it; the frame's autoreleased objects go with it.
void FriendListsBenchFrame() {
    Director::getInstance()->mainLoop();
}

int PicturesAsked() {
    ImageCache* cache = ImageCache::GetInstance();
    return cache->GetDownloadsInFlight() + static_cast<int>(cache->GetWaitingDownloads());
}

// A fast fling: the list moves on by the height of its view, so every frame shows rows not yet drawn.
// At the end of the list it starts again at the top.
void FlingOneView(ui::ScrollView* view) {
    const float top = view->getContentSize().height - view->getInnerContainerSize().height;
    const float y = view->getInnerContainerPosition().y + view->getContentSize().height;
    view->setInnerContainerPosition(Vec2(0, y > 0 ? top : y));
}

MFSView* ShownPicker() {
    MFSView* panel = MFSView::GetInstance();
    if (panel == nullptr) return nullptr;
    panel->removeFromParent();
    Director::getInstance()->getRunningScene()->addChild(panel);
    panel->setContentSize(Director::getInstance()->getVisibleSize());
    panel->SetTypeOfFriendsListToShow(0);
    return panel;
}

void BM_PickerFill(benchmark::State& state) {
    if (ListsStage::get() == nullptr) return state.SkipWithError("no headless GL or no bundle");
    const int count = static_cast<int>(state.range(0));
    FriendListsBenchFriends(count);
    MFSView* panel = ShownPicker();
    if (panel == nullptr) return state.SkipWithError("no picker");
    int asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel->SetTypeOfFriendsListToShow(0);
        FriendListsBenchFrame();
        ImageCache::GetInstance()->Reset();
        state.ResumeTiming();
        panel->SetTypeOfFriendsListToShow(MFSView::kFriendsWhoPlay);
        FriendListsBenchFrame();
        state.PauseTiming();
        if (panel->GetNumOfFriends() != static_cast<unsigned>(count)) return state.SkipWithError("rows lost");
        asked = PicturesAsked();
        if (asked > kNearRows) return state.SkipWithError("pictures asked for rows far from the view");
        state.ResumeTiming();
    }
    state.counters["pictures_asked"] = asked;
    state.SetItemsProcessed(state.iterations() * count);
    MFSView::DestroyInstance();
}
BENCHMARK(BM_PickerFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Each search keeps about a tenth of the rows ("1" in the name) or nearly all of them ("a"), by turns.
void BM_PickerSearch(benchmark::State& state) {
    if (ListsStage::get() == nullptr) return state.SkipWithError("no headless GL or no bundle");
    const int count = static_cast<int>(state.range(0));
    FriendListsBenchFriends(count);
    MFSView* panel = ShownPicker();
    if (panel == nullptr) return state.SkipWithError("no picker");
    panel->SetTypeOfFriendsListToShow(MFSView::kFriendsWhoPlay);
    FriendListsBenchFrame();
    int64_t step = 0;
    for (auto _ : state) {
        panel->OnSearchTextEntered(step++ % 2 == 0 ? "name1" : "a");
        if (panel->GetNumOfFriends() == 0) return state.SkipWithError("the search kept nobody");
    }
    state.SetItemsProcessed(state.iterations() * count);
    MFSView::DestroyInstance();
}
BENCHMARK(BM_PickerSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PickerScrolledFrame(benchmark::State& state) {
    if (ListsStage::get() == nullptr) return state.SkipWithError("no headless GL or no bundle");
    const int count = static_cast<int>(state.range(0));
    FriendListsBenchFriends(count);
    MFSView* panel = ShownPicker();
    if (panel == nullptr) return state.SkipWithError("no picker");
    panel->SetTypeOfFriendsListToShow(MFSView::kFriendsWhoPlay);
    FriendListsBenchFrame();
    for (auto _ : state) {
        FlingOneView(panel->GetListView());
        FriendListsBenchFrame();
    }
    MFSView::DestroyInstance();
}
BENCHMARK(BM_PickerScrolledFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFlingFrames)
    ->Unit(benchmark::kMillisecond);

FBInviteScene* ShownFriendsScreen() {
    FBInviteScene* screen = FBInviteScene::create();
    if (screen != nullptr) Director::getInstance()->getRunningScene()->addChild(screen);
    return screen;
}

void BM_FriendsScreenFill(benchmark::State& state) {
    if (ListsStage::get() == nullptr) return state.SkipWithError("no headless GL or no bundle");
    const int count = static_cast<int>(state.range(0));
    FriendListsBenchFriends(count);
    int asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ImageCache::GetInstance()->Reset();
        state.ResumeTiming();
        FBInviteScene* screen = ShownFriendsScreen();
        if (screen == nullptr) return state.SkipWithError("no friends screen");
        screen->Refresh();
        FriendListsBenchFrame();
        state.PauseTiming();
        if (screen->GetNumOfFriends() != static_cast<unsigned>(count))
            return state.SkipWithError("rows lost");
        asked = PicturesAsked();
        if (asked > kNearRows) return state.SkipWithError("pictures asked for rows far from the view");
        screen->removeFromParent();
        FriendListsBenchFrame();
        state.ResumeTiming();
    }
    state.counters["pictures_asked"] = asked;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FriendsScreenFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FriendsScreenScrolledFrame(benchmark::State& state) {
    if (ListsStage::get() == nullptr) return state.SkipWithError("no headless GL or no bundle");
    const int count = static_cast<int>(state.range(0));
    FriendListsBenchFriends(count);
    FBInviteScene* screen = ShownFriendsScreen();
    if (screen == nullptr) return state.SkipWithError("no friends screen");
    screen->Refresh();
    FriendListsBenchFrame();
    for (auto _ : state) {
        FlingOneView(screen->GetScrollView());
        FriendListsBenchFrame();
    }
    screen->removeFromParent();
    FriendListsBenchFrame();
}
BENCHMARK(BM_FriendsScreenScrolledFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFlingFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
