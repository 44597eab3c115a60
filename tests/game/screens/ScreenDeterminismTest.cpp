// Screens that move with time draw from the frames' scripted time alone: the main screen and the win
// scene (its stars and pencil under way, then with its video bubble), drawn twice over on one launch,
// come out byte for byte the same, the second time while every core is kept busy. A picture that
// followed the wall clock, the moment a thread happens to finish or a random state left by the screens
// before would differ between the two.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "AdManager.h"
#include "DrawingGuessResultScene.h"
#include "KDDictionary.h"
#include "MainScene.h"
#include "ScreenTable.h"
#include "StandInVideos.h"
#include "Watch2EarnBubbleButton.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/view/screens/gameboard/PageTear.h"

namespace gametest {
namespace {

// Threads that keep the processors busy until they go: the program's own threads (the network's, the
// loaders') then run late and out of step with the frames. A fixed count, so that every machine sees
// the same test; more than the cores CI has.
class BusyCores {
public:
    explicit BusyCores(int count) {
        for (int i = 0; i < count; ++i) {
            _threads.emplace_back([this] {
                unsigned long long spin = 0;
                while (!_stop.load(std::memory_order_relaxed)) spin = spin * 6364136223846793005ULL + 1;
                _sink.fetch_add(spin, std::memory_order_relaxed);
            });
        }
    }
    ~BusyCores() {
        _stop = true;
        for (std::thread& thread : _threads) thread.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> _stop{false};
    std::atomic<unsigned long long> _sink{0};
    std::vector<std::thread> _threads;
};

constexpr int kBusyThreads = 8;

// The pixels in which two frames of the same size differ; -1 when their sizes differ.
int DifferingPixels(const cctest::RgbaImage& a, const cctest::RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        count += std::memcmp(&a.pixels[i], &b.pixels[i], 4) ? 1 : 0;
    return count;
}

class ScreenDeterminism : public ScreenAuditTest {
public:
    // The server serves its default news and the coin videos the win scene's bubble offers.
    void Configure(gameserver::Options& options) override {
        options.defaultNewsTray = true;
        options.notificationsJson =
            R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5},)"
            R"( "adcolony_control_data": {"adcolony_blitz_quiz_reward": true}})";
    }
    void TearDown() override {
        CloseStandInAds();
        LeaveResult();
        ScreenAuditTest::TearDown();
        AdManager::Reset();
    }

    struct Pictures {
        cctest::RgbaImage main;
        cctest::RgbaImage opening;
        cctest::RgbaImage win;
    };

    // The main screen after its news and trays have come and gone, then the won guess's scene a third of
    // a second in and once its count, pencil and bubble have played out as the audit takes its picture.
    Pictures Walk() {
        Pictures out;
        Play(12);
        out.main = Shown();
        // The result's title is one of the design's phrases at random: one phrase shows the same picture.
        KDDictionary::_WinPhrases = {"You nailed it!"};
        PageTear::Finish(TopScreen(), PageTear::kCorrectGuessCode, 1);
        stepFrame();
        EXPECT_NE(dynamic_cast<DrawingGuessResultScene*>(director()->getRunningScene()), nullptr);
        // Stars, pencil and scribble on their way.
        for (int frame = 0; frame < 20; ++frame) stepFrame();
        out.opening = readFrame();
        Play(12);
        EXPECT_TRUE(HasBubble()) << "the win scene offers the coin video";
        out.win = Shown();
        LeaveResult();
        EXPECT_NE(dynamic_cast<MainScene*>(TopScreen()), nullptr);
        return out;
    }

private:
    // Time passes in long frames, replies answered before each: zooms, slides and counts play out.
    void Play(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) {
            AnswerRequests();
            director()->getScheduler()->update(0.1f);
        }
        stepFrame();
    }
    // The picture the audit compares with the golden: half a second of drawn frames, then one more.
    cctest::RgbaImage Shown() {
        PumpFrames(30);
        return Frame();
    }
    bool HasBubble() const {
        for (cocos2d::Node* child : director()->getRunningScene()->getChildren()) {
            if (dynamic_cast<Watch2EarnBubbleButton*>(child)) return true;
        }
        return false;
    }
    void LeaveResult() {
        while (dynamic_cast<DrawingGuessResultScene*>(director()->getRunningScene()) != nullptr) {
            director()->popScene();
            stepFrame();
        }
    }

    AdsSetting ads{"CC_ADS", "complete"};
    AdsSetting loading{"CC_ADS_LOAD_SECONDS", "1"};
};

TEST_P(ScreenDeterminism, DrawsTheSameFramesWhileTheMachineIsBusy) {
    LaunchAt(GetParam());
    const Pictures quiet = Walk();
    Pictures busy;
    {
        BusyCores cores(kBusyThreads);
        busy = Walk();
    }
    EXPECT_EQ(DifferingPixels(quiet.main, busy.main), 0) << "main screen";
    EXPECT_EQ(DifferingPixels(quiet.opening, busy.opening), 0) << "win scene opening";
    EXPECT_EQ(DifferingPixels(quiet.win, busy.win), 0) << "win scene with its bubble";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenDeterminism, ::testing::Values(WindowSize{480, 320}), sizeTestName);

}  // namespace
}  // namespace gametest
