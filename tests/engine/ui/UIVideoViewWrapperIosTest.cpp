/*
 * Runs UIVideoViewWrapperIos against a scripted movie player and checks both what the view asks of
 * the player and what it reports to its owner. Given a source, the view gets a player from the
 * fixture's factory; that player logs calls into a PlayerRecord and tells its observers of state
 * changes, which come out of the view as the event numbers EventRecorder collects. The fixture
 * owns the records, so a test can still read them after a player was replaced or its view
 * destroyed. The last test passes no factory and takes the platform's default.
 */
#include "ui/UIVideoViewWrapperIos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cocos2d;
using State = MoviePlayerNative::PlaybackState;

namespace {

// One scripted player's record, kept after the player is gone.
struct PlayerRecord {
    int sourceType = 0;
    std::string location;
    std::vector<MoviePlayerNative::Observer*> observers;
    // Holds play, pause, stop, seek, hide and show in the order they arrive; the other setters
    // leave no entry here, so a test can compare the whole list.
    std::vector<std::string> calls;
    Rect frame;
    int scalingMode = 0;
    bool attached = false;
};

// A movie player that changes state as asked and notifies its observers the way the platform's does:
// a state change, and on stop also a finish.
class ScriptedPlayer : public MoviePlayerNative {
public:
    explicit ScriptedPlayer(PlayerRecord* record) : _record(record) {}

    void addObserver(Observer* observer) override { _record->observers.push_back(observer); }
    // Erases every entry equal to the observer and does nothing if there is none, so an empty list
    // proves that no registration is left over.
    void removeObserver(Observer* observer) override { std::erase(_record->observers, observer); }
    State getPlaybackState() const override { return _state; }
    void play() override {
        _record->calls.push_back("play");
        become(State::PLAYING);
    }
    void pause() override {
        _record->calls.push_back("pause");
        become(State::PAUSED);
    }
    void stop() override {
        // Observers hear the change to STOPPED first and the finish second, so the player is
        // already stopped when videoFinished arrives.
        _record->calls.push_back("stop");
        become(State::STOPPED);
        // Walks a copy of the list, since an observer that removes itself while being called would
        // otherwise invalidate the iteration.
        for (Observer* observer : std::vector<Observer*>(_record->observers)) observer->videoFinished();
    }
    void setCurrentPlaybackTime(float seconds) override { _record->calls.push_back("seek " + std::to_string(int(seconds))); }
    void setFullscreen(bool fullscreen, bool) override { _fullscreen = fullscreen; }
    bool isFullscreen() const override { return _fullscreen; }
    void setScalingMode(int mode) override { _record->scalingMode = mode; }
    void setAllowsAirPlay(bool) override {}
    void setControlStyle(int) override {}
    void setViewFrame(const Rect& frame) override { _record->frame = frame; }
    void setViewHidden(bool hidden) override { _record->calls.push_back(hidden ? "hide" : "show"); }
    void setViewUserInteractionEnabled(bool) override {}
    void clearViewBackgrounds() override {}
    void addViewTo(void*) override { _record->attached = true; }
    void removeViewFromSuperview() override { _record->attached = false; }

    // Playback reaching the end of the movie.
    void finishPlaying() {
        for (Observer* observer : std::vector<Observer*>(_record->observers)) observer->videoFinished();
    }
    // The new state is stored before anyone is told, because playStateChange carries no argument
    // and an observer has to ask getPlaybackState for it. Setting the state the player already has
    // notifies as well.
    void become(State state) {
        _state = state;
        for (Observer* observer : std::vector<Observer*>(_record->observers)) observer->playStateChange();
    }

private:
    PlayerRecord* _record;
    State _state = State::STOPPED;
    bool _fullscreen = false;
};

class EventRecorder : public experimental::ui::VideoPlayer {
public:
    void onPlayEvent(int event) override { events.push_back(event); }
    std::vector<int> events;
};

class UIVideoViewWrapperIosTest : public ::testing::Test {
protected:
    // The returned factory captures the fixture, which must outlive the views that use it. Each
    // call adds one record, so records[0] belongs to the first source and records[1] to the
    // second.
    UIVideoViewWrapperIos::Factory factory() {
        return [this](int sourceType, const std::string& location) {
            records.push_back(std::make_unique<PlayerRecord>());
            records.back()->sourceType = sourceType;
            records.back()->location = location;
            auto player = std::make_unique<ScriptedPlayer>(records.back().get());
            current = player.get();
            return player;
        };
    }

    EventRecorder owner;
    // Held by pointer so that a record stays where it is when the vector grows; the players keep
    // raw pointers to their records.
    std::vector<std::unique_ptr<PlayerRecord>> records;
    // The newest player, owned by whoever called the factory; it may be used only while that view
    // still holds this player.
    ScriptedPlayer* current = nullptr;
};

TEST_F(UIVideoViewWrapperIosTest, OperationsBeforeASourceDoNothing) {
    UIVideoViewWrapperIos view(&owner, factory());
    view.play();
    view.pause();
    view.stop();
    view.resume();
    view.seekTo(3);
    view.setVisible(false);
    // Full screen asked for without a player is not remembered either: the getter still answers
    // false.
    view.setFullScreenEnabled(true);
    EXPECT_FALSE(view.isFullScreenEnabled());
    EXPECT_EQ(view.getMoviePlayer(), nullptr);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(UIVideoViewWrapperIosTest, SourceKindPicksStreamOrFileAndTheStoredLookCarriesOver) {
    UIVideoViewWrapperIos view(&owner, factory());
    // Frame and ratio are set while there is no player yet, so they must be kept in the view and
    // handed on later. The frame is looked at only after play().
    view.setFrame(1, 2, 30, 40);
    view.setKeepRatioEnabled(true);
    view.setURL(UIVideoViewWrapperIos::kSourceNetworkURL, "https://example.com/clip.m3u8");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->sourceType, MoviePlayerNative::kSourceStreaming);
    EXPECT_EQ(records[0]->location, "https://example.com/clip.m3u8");
    EXPECT_EQ(records[0]->scalingMode, MoviePlayerNative::kScalingAspectFit);
    EXPECT_TRUE(records[0]->attached);
    view.play();
    EXPECT_TRUE(records[0]->frame.equals(Rect(1, 2, 30, 40)));

    view.setKeepRatioEnabled(false);
    view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/videos/intro.mp4");
    EXPECT_EQ(records[1]->sourceType, MoviePlayerNative::kSourceFile);
    EXPECT_EQ(records[1]->location, "/videos/intro.mp4");
    EXPECT_EQ(records[1]->scalingMode, MoviePlayerNative::kScalingFill);
}

// STOPPED gives 2, PLAYING 0 and PAUSED 1, while INTERRUPTED and SEEKING_FORWARD add nothing. The
// first call repeats the state the player starts in and is still reported.
TEST_F(UIVideoViewWrapperIosTest, PlayStatesReportTheirEventsAndOthersNothing) {
    UIVideoViewWrapperIos view(&owner, factory());
    view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/v.mp4");
    current->become(State::STOPPED);
    current->become(State::PLAYING);
    current->become(State::PAUSED);
    current->become(State::INTERRUPTED);
    current->become(State::SEEKING_FORWARD);
    EXPECT_EQ(owner.events, (std::vector<int>{2, 0, 1}));
}

TEST_F(UIVideoViewWrapperIosTest, StoppingReportsStoppedAndNoCompletionWhileTheEndReportsCompleted) {
    UIVideoViewWrapperIos view(&owner, factory());
    view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/v.mp4");
    view.play();
    view.stop();
    // The player's stop() also calls videoFinished, yet no 3 follows the 2: a finish that comes
    // while the player is stopped is not a completion.
    EXPECT_EQ(owner.events, (std::vector<int>{0, 2}));
    view.play();
    // The state is still PLAYING here, so this finish counts as reaching the end and adds the 3.
    current->finishPlaying();
    EXPECT_EQ(owner.events, (std::vector<int>{0, 2, 0, 3}));
}

TEST_F(UIVideoViewWrapperIosTest, ResumePlaysOnlyAPausedVideo) {
    UIVideoViewWrapperIos view(&owner, factory());
    view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/v.mp4");
    view.resume();  // stopped
    view.play();
    view.resume();  // playing
    view.pause();
    view.resume();
    // Of the three resume() calls just the last gets through to the player, as the second "play";
    // the ones made while stopped and while playing leave no entry.
    EXPECT_EQ(records[0]->calls, (std::vector<std::string>{"play", "pause", "play"}));
}

TEST_F(UIVideoViewWrapperIosTest, ASecondSourceLeavesNoObserverOfTheFirst) {
    UIVideoViewWrapperIos view(&owner, factory());
    view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/first.mp4");
    view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/second.mp4");
    EXPECT_TRUE(records[0]->observers.empty());
    EXPECT_FALSE(records[0]->attached);
    EXPECT_EQ(records[1]->observers, std::vector<MoviePlayerNative::Observer*>{&view});
    // The first player was stopped while no longer observed: nothing reached the owner.
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(UIVideoViewWrapperIosTest, DestroyingTheViewDismantlesItsPlayerWithoutReports) {
    {
        UIVideoViewWrapperIos view(&owner, factory());
        view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/v.mp4");
        view.play();
    }
    // The inner scope has ended the view's life, and the checks read the record left behind. The
    // single 0 comes from play(); had the view still been observing during the final stop, a 2
    // would follow it.
    EXPECT_TRUE(records[0]->observers.empty());
    EXPECT_FALSE(records[0]->attached);
    EXPECT_EQ(records[0]->calls.back(), "stop");
    EXPECT_EQ(owner.events, std::vector<int>{0});
}

// The shipped side of this platform makes no player: the source is logged and nothing else happens.
TEST(UnavailableMoviePlayerTest, ASourceLogsOnceAndMakesNoPlayer) {
    EventRecorder owner;
    UIVideoViewWrapperIos view(&owner);
    ::testing::internal::CaptureStdout();
    // The capture starts after the view is built, so the expected text is what setting the source
    // alone prints.
    view.setURL(UIVideoViewWrapperIos::kSourceLocalFile, "/v.mp4");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged, "video: no movie player on this platform; not playing /v.mp4\n");
    EXPECT_EQ(view.getMoviePlayer(), nullptr);
    view.play();
    EXPECT_TRUE(owner.events.empty());
}

}  // namespace
