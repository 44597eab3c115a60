#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "ExperimentManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "ResultSceneLinks.h"
#include "SoundManager.h"
#include "ViewMetrics.h"
#include "VirusGameManager.h"
#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/ui/BundleUIFixture.h"
#include "game/view/screens/gameresults/ResultRandom.h"
#include "support/SheetImageCache.h"

namespace resultstest {

// Counts the posts of one notification name.
class NotificationCounter : public cocos2d::Ref {
public:
    explicit NotificationCounter(const char* name) : _name(name) {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, CC_CALLFUNCO_SELECTOR(NotificationCounter::hit), _name, nullptr);
    }
    ~NotificationCounter() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(this, _name);
    }
    void hit(cocos2d::Ref*) { ++count; }
    int count = 0;

private:
    const char* _name;
};

// The result scenes and layers over the bundle's art in the 480 x 320 frame, on a clock the test moves
// in steps of at most 5 ms (an action started by another one starts a frame late). The local player is user
// 1; a game, when a test makes one, is against 2.
class ResultFixture : public BundleUIFixture {
protected:
    static constexpr unsigned long long kLocalId = 1;
    static constexpr unsigned long long kOpponentId = 2;

    void SetUp() override {
        BundleUIFixture::SetUp();
        // Most checks read nodes, sounds and hand-overs, over hundreds of short ticks; the few that read
        // the screen draw their frames on it (drawFramesSeen).
        drawFramesUnseen();
        ViewMetrics::initMetrics();
        Model::sharedModel()->clearInstanceMap();
        Model::sharedModel()->add(Model::GAMEBOARD, GameboardModel::create());
        Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
        SetupDefaultExperiments();
        GameSettings::SetMobileUserID(kLocalId);
        ResultRandom::setClock([] { return std::time_t(42); });
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        GameboardModel* model = board();
        model->setWordValue(0);
        model->setWord("apple");
        model->setWordItem(WordListItem());
    }
    void TearDown() override {
        done.reset();
        transition.reset();
        VirusGameManager::GetInstance()->Reset();
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        ResultSceneLinks::Get() = ResultSceneLinks();
        ResultRandom::setClock(nullptr);
        SoundManager::SetPlayHook(nullptr);
        ExperimentManager::getInstance()->Reset();
        GameSettings::SetMobileUserID(0);
        TRQBridgeGameToApp::setBridge(nullptr);
        BundleUIFixture::TearDown();
        Model::sharedModel()->clearInstanceMap();
    }

    static GameboardModel* board() { return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD); }

    // The active game against the opponent, in the given mode: 1 by default, 2 with the opponent's
    // drawing pending.
    GameData* makeGame(int mode = 1) {
        auto* g = new GameData();
        g->SetGameKey(std::to_string(kLocalId) + ":game_results");
        g->GetUser(1).UserID = kLocalId;
        g->GetUser(2).UserID = kOpponentId;
        g->SetCurrentPlayer(1);
        if (mode == 2) g->SetPendingDrawingPlayer(2);
        GameDataManager::GetInstance()->AddNewGameToList(g);
        GameDataManager::GetInstance()->SetActiveGameID(g->GetGameKey());
        return g;
    }

    void setSkipExperiment(int variant) {
        rapidjson::Document doc;
        const std::string json = "{\"" + _experiments[ExperimentManager::KD_SKIP_TRANSITIONS_ON_TAP] +
                                 "\":{\"variant\":" + std::to_string(variant) + "}}";
        doc.Parse(json.c_str());
        ExperimentManager::getInstance()->parseRPOXCallResponse(doc);
    }

    // Pushes the scene over the fixture's and lets it enter: its clock starts at 0. An action's first
    // frame only starts it, so a second short frame does that before the clock starts.
    void push(cocos2d::Scene* pushed) {
        director()->pushScene(pushed);
        stepFrame(0.0001f);
        startClock();
    }
    void startClock() {
        stepFrame(0.0001f);
        elapsed = 0;
    }
    // Runs frames until the scene's clock reads t.
    void runTo(double t) {
        while (elapsed + 1e-6 < t) {
            // Long stretches go in coarse frames; the last 30 ms before a check in 5 ms ones.
            const double dt = std::min(t - elapsed > 0.03 ? coarseStep : 0.005, t - elapsed);
            stepFrame(static_cast<float>(dt));
            elapsed += dt;
        }
    }

    // The first node of the name under the parent, at any depth.
    static cocos2d::Node* find(cocos2d::Node* parent, const std::string& name) {
        for (cocos2d::Node* c : parent->getChildren()) {
            if (c->getName() == name) return c;
            if (cocos2d::Node* found = find(c, name)) return found;
        }
        return nullptr;
    }
    // A sprite frame of one colour under the name in place of the bundle's: the first frame loaded
    // under a name wins, so the sheets are loaded again after it.
    void replaceFrame(const std::string& name, int width, int height) {
        cocos2d::SpriteFrameCache::destroyInstance();
        frame(name, width, height);
        for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                                  "SpriteSheets/768x1024/LoadScreen.plist", "UIAtlas.plist"}) {
            cctest::SheetImageCache::addSpriteFramesWithFile(sheet);
        }
    }
    void frame(const std::string& name, int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width * height) * 4, 255);
        cocos2d::Texture2D* tex = texture("frame:" + name, width, height, rgba);
        const std::string w = std::to_string(width), h = std::to_string(height);
        cocos2d::ValueMap entry{{"frame", cocos2d::Value("{{0,0},{" + w + "," + h + "}}")},
                                {"offset", cocos2d::Value("{0,0}")},
                                {"sourceSize", cocos2d::Value("{" + w + "," + h + "}")}};
        cocos2d::ValueMap frames{{name, cocos2d::Value(entry)}};
        cocos2d::ValueMap metadata{{"format", cocos2d::Value(1)},
                                   {"size", cocos2d::Value("{" + w + "," + h + "}")}};
        cocos2d::ValueMap sheet{{"frames", cocos2d::Value(frames)}, {"metadata", cocos2d::Value(metadata)}};
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, tex);
    }
    int countNamed(const cocos2d::Node* parent, const std::string& name) const {
        int n = 0;
        for (cocos2d::Node* c : parent->getChildren()) n += c->getName() == name ? 1 : 0;
        return n;
    }

    static bool near(const cctest::RgbaImage& frame, int x, int y, uint8_t r, uint8_t g, uint8_t b,
                     int tolerance = 2) {
        const uint8_t* p = pixel(frame, x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    }

    double elapsed = 0;
    // Shows whose steps start one another lose a frame at each step: they run in fine frames throughout.
    double coarseStep = 0.02;
    std::vector<SoundTrack> sounds;
    std::unique_ptr<NotificationCounter> done =
        std::make_unique<NotificationCounter>(GameboardNotificationNames::DoneAnimation);
    std::unique_ptr<NotificationCounter> transition =
        std::make_unique<NotificationCounter>(GameboardNotificationNames::TurnTransitionComplete);
};

}  // namespace resultstest
