#pragma once

// A tile rack on a running scene of a window the game opens (480 x 320 unless a test picks another),
// set up by the program's own window code with the sheets of the window's scale and the fonts from the
// bundle. Touches go through the GL view as a finger's would, at the frame pixels of world points.
// The fixture records what the rack reports: commands to its receiver, the board's notifications and
// the sounds played. The player has no bombs; the rack's other services are fakes the test sets
// (tooltip unseen, reveal start 0 by default); the letter pool is seeded with a fixed second.

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "CurrencyManager.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "ViewMetrics.h"
#include "XTracker.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "game/FreshGameState.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/view/LaunchWindowFixture.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "platform/linux/GLViewImpl.h"
#include "support/SheetImageCache.h"
#include "support/SpriteSheetFixture.h"

namespace racktest {

// The second the letter pool is seeded with in every test.
inline constexpr std::time_t kPoolSecond = 1700000000;

// Takes the rack's commands, keeps copies and, when given a recorder, writes them into the track.
class CommandLog : public cocos2d::Ref {
public:
    void onCommand(GuessingCommand* command) {
        if (onReceive) onReceive(*command);
        commands.push_back(*command);
        if (recorder) recorder->recordCommand(command);
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const GuessingCommand& command : commands) out.push_back(command.code);
        return out;
    }

    std::vector<GuessingCommand> commands;
    GuessingRecorder* recorder = nullptr;
    // Called as each command arrives, before the rack goes on.
    std::function<void(const GuessingCommand&)> onReceive;
};

// Everything the rack posts on the notification centre, in order, with the guesses and requests.
class NotificationLog : public cocos2d::Ref {
public:
    NotificationLog() {
        auto* centre = cocos2d::__NotificationCenter::getInstance();
        centre->addObserver(this, callfuncO_selector(NotificationLog::onSubmit),
                            "GameboardNotification_SubmitGuess", nullptr);
        centre->addObserver(this, callfuncO_selector(NotificationLog::onTilePressed),
                            "GameboardNotification_TilePressed", nullptr);
        centre->addObserver(this, callfuncO_selector(NotificationLog::onRecallEnable),
                            "GameboardNotification_RecallButtonEnable", nullptr);
        centre->addObserver(this, callfuncO_selector(NotificationLog::onRecallDisable),
                            "GameboardNotification_RecallButtonDisable", nullptr);
        centre->addObserver(this, callfuncO_selector(NotificationLog::onConsume),
                            "GameboardNotification_ConsumeCurrency", nullptr);
        centre->addObserver(this, callfuncO_selector(NotificationLog::onShare),
                            "GameboardNotification_SocialShareClicked", nullptr);
    }
    ~NotificationLog() override {
        auto* centre = cocos2d::__NotificationCenter::getInstance();
        for (const char* name :
             {"GameboardNotification_SubmitGuess", "GameboardNotification_TilePressed",
              "GameboardNotification_RecallButtonEnable", "GameboardNotification_RecallButtonDisable",
              "GameboardNotification_ConsumeCurrency", "GameboardNotification_SocialShareClicked"})
            centre->removeObserver(this, name);
    }

    void onSubmit(cocos2d::Ref* text) { guesses.emplace_back(reinterpret_cast<const char*>(text)); }
    void onTilePressed(cocos2d::Ref*) { names.emplace_back("TilePressed"); }
    void onRecallEnable(cocos2d::Ref*) { names.emplace_back("RecallEnable"); }
    void onRecallDisable(cocos2d::Ref*) { names.emplace_back("RecallDisable"); }
    void onConsume(cocos2d::Ref* request) {
        requests.push_back(static_cast<GameboardNotification*>(request)->action);
    }
    void onShare(cocos2d::Ref*) { names.emplace_back("Share"); }

    std::vector<std::string> guesses;
    std::vector<std::string> names;
    std::vector<std::string> requests;
};

class RackFixture : public viewtest::LaunchWindowFixture {
protected:
    // The window the rack is shown on; the default is the smallest the game opens.
    virtual viewtest::Window launchWindow() const { return {480, 320}; }

    void SetUp() override {
        viewtest::LaunchWindowFixture::SetUp();
        showWithBundleArt(launchWindow());
        // The bomb's tooltip says what the player reads, not its text key.
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        _scene = cocos2d::Scene::create();
        director()->runWithScene(_scene);
        stepFrame();

        Model::sharedModel()->clearInstanceMap();
        Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
        model()->setClock([] { return kPoolSecond; });
        TileRackV2::GetLinks() = TileRackV2::Links();
        TileRackV2::GetLinks().revealRandom = [] { return 0; };
        CurrencyManager::GetInstance()->setBombCount(0);
        XTracker::GetTracker()->ClearLoggedCounts();
        GameSettings::SetSoundEnabled(true);
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        notifications = new NotificationLog();
    }

    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        TileRackV2::GetLinks() = TileRackV2::Links();
        CurrencyManager::GetInstance()->setBombCount(0);
        XTracker::GetTracker()->ClearLoggedCounts();
        Model::sharedModel()->clearInstanceMap();
        notifications->release();
        commands->release();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        cocos2d::SpriteFrameCache::destroyInstance();
        viewtest::LaunchWindowFixture::TearDown();
    }

    static TileRackModel* model() { return Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK); }
    cocos2d::Scene* scene() const { return _scene; }

    // A rack placed as its owner places it: under a drawing area whose bottom is at the given y; by
    // default the lowest the guessing board puts its canvas, the rack's own height.
    TileRackV2* makeRack(std::optional<float> bottom = std::nullopt) {
        TileRackV2* rack = TileRackV2::create();
        EXPECT_NE(rack, nullptr);
        rack->setGuessingTarget(commands, static_cast<TileRackV2::CommandHandler>(&CommandLog::onCommand));
        _scene->addChild(rack);
        rack->reset();
        const float drawingBottom = bottom.value_or(rack->getContentSize().height);
        rack->setPosition(cocos2d::Vec2(0, drawingBottom - rack->getContentSize().height));
        rack->updateDisplayLayout(drawingBottom);
        return rack;
    }

    // A rack with the answer's slots and its letter pool, taking touches.
    TileRackV2* guessingRack(const std::string& word, std::optional<float> drawingBottom = std::nullopt) {
        TileRackV2* rack = makeRack(drawingBottom);
        std::string answer = word;
        rack->initForGuessing(answer);
        rack->setIsInteractive(true);
        stepFrame();
        return rack;
    }

    // --- Touches, in world points with y up ---
    void down(const cocos2d::Vec2& p) { send(&cocos2d::GLView::handleTouchesBegin, p); }
    void move(const cocos2d::Vec2& p) { send(&cocos2d::GLView::handleTouchesMove, p); }
    void up(const cocos2d::Vec2& p) { send(&cocos2d::GLView::handleTouchesEnd, p); }
    void cancel(const cocos2d::Vec2& p) { send(&cocos2d::GLView::handleTouchesCancel, p); }
    void tap(const cocos2d::Vec2& p) {
        down(p);
        up(p);
    }
    void drag(const cocos2d::Vec2& from, const cocos2d::Vec2& to) {
        down(from);
        move(to);
        up(to);
    }

    // Where position i of the rack is on the screen.
    static cocos2d::Vec2 screenOf(const TileRackV2* rack, int position) {
        return rack->getPositions()[position] + cocos2d::Vec2(0, rack->getVerticalOffset());
    }
    // The first position at or after `from` whose tile shows the letter; -1 when none.
    static int positionOf(const TileRackV2* rack, const std::string& letter, int from = 0) {
        const auto& tiles = rack->getTiles();
        for (int i = from; i < static_cast<int>(tiles.size()); ++i)
            if (tiles[i]->getLetter() == letter) return i;
        return -1;
    }
    static int poolPositionOf(const TileRackV2* rack, const std::string& letter) {
        return positionOf(rack, letter, rack->getLetterCount());
    }
    void tapPosition(const TileRackV2* rack, int position) { tap(screenOf(rack, position)); }
    void tapPoolLetter(const TileRackV2* rack, const std::string& letter) {
        const int position = poolPositionOf(rack, letter);
        ASSERT_GE(position, 0) << letter << " is not in the pool";
        tapPosition(rack, position);
    }
    void dragPosition(const TileRackV2* rack, int from, int to) {
        drag(screenOf(rack, from), screenOf(rack, to));
    }

    // The letters standing in the slots, "_" for a free slot.
    static std::string slots(const TileRackV2* rack) {
        std::string out;
        for (int i = 0; i < rack->getLetterCount(); ++i) {
            const std::string letter = rack->getTiles()[i]->getLetter();
            out += letter.empty() ? "_" : letter;
        }
        return out;
    }
    // The pool's letters in position order, "_" for a free place.
    static std::string pool(const TileRackV2* rack) {
        std::string out;
        const auto& tiles = rack->getTiles();
        for (size_t i = rack->getLetterCount(); i < tiles.size(); ++i)
            out += tiles[i]->getLetter().empty() ? "_" : tiles[i]->getLetter();
        return out;
    }
    // Letter, id, type, lock and visibility of every position.
    static std::vector<std::string> arrangement(const TileRackV2* rack) {
        std::vector<std::string> out;
        for (const LetterTile* tile : rack->getTiles())
            out.push_back(tile->getLetter() + "/" + std::to_string(tile->_tileId) + "/" +
                          std::to_string(tile->getTileType()) + (tile->getLocked() ? "/locked" : "") +
                          (tile->isVisible() ? "" : "/hidden"));
        return out;
    }

    CommandLog* commands = new CommandLog();
    NotificationLog* notifications = nullptr;
    std::vector<SoundTrack> sounds;

private:
    void send(void (cocos2d::GLView::*handler)(int, intptr_t[], float[], float[]), const cocos2d::Vec2& p) {
        intptr_t id = 0;
        const cocos2d::Vec2 at = viewPoint(p);
        float x = at.x, y = at.y;
        (glView()->*handler)(1, &id, &x, &y);
    }

    cocos2d::Scene* _scene = nullptr;
};

}  // namespace racktest
