#pragma once

// The drawing turn on the game view's real screen stack: the drawing-turn controller installed for
// state 1, the colour shop's stand-in for state 21, the game view's screens registered on the test's
// scene and the canvas plugged as start-up plugs it. A turn begins as the word choice begins it.

#include <functional>
#include <string>
#include <vector>

#include "AdManager.h"
#include "BombShopController.h"
#include "BoardFixture.h"
#include "InfoViewFixture.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/GameboardDrawingController.h"
#include "game/model/gameboard/history/DrawingHistoryModel.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/CustomButton.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/ColorSwatch1.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/SizeSelectPanel.h"
#include "game/view/panels/SizeSelectorButton.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/GameboardDrawingInfoView.h"
#include "game/view/screens/gameboard/GameboardDrawingScreen.h"

namespace boardtest {

class DrawingTurnFixture : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        savedWritable = cocos2d::FileUtils::getInstance()->getWritablePath();
        cocos2d::FileUtils::getInstance()->setWritablePath(folder.path());
        ImageCache::GetInstance()->Reset();
        UserManager::GetInstance()->Reset();
        GameDataManager::GetInstance()->SetActiveGameID("");
        tutorial.plug();
        openGame();
    }

    void TearDown() override {
        closeGame();
        tutorial.unplug();
        DrawingTitleBar::GetLinks() = DrawingTitleBar::Links();
        BoardFixture::TearDown();
        UserManager::GetInstance()->Reset();
        ImageCache::GetInstance()->Reset();
        cocos2d::FileUtils::getInstance()->setWritablePath(savedWritable);
    }

    // The game view's screens on this test's scene, an empty stack, and the turn's controllers.
    void openGame() {
        GameView* game = GameView::sharedView();
        scene->retain();
        game->scene = scene;
        game->registerScreens();
        // Nodes keep the director they were made under, and each test has its own: the stack and
        // its screens are made anew for the test, on its scene.
        ScreenManager* screens = ScreenManager::sharedManager();
        dropScreenStack();
        screens->setNavController(NavigationController::sharedController());
        scene->addChild(screens->getNavController()->getRootNode());
        screens->setScreen(ScreenID::BLANK, false);
        frames(3);
        Model::sharedModel()->add(Model::DRAWING_HISTORY, DrawingHistoryModel::create());
        drawing = GameboardDrawingController::create();
        gameboard->setController(GameboardModel::STATE_DRAWING, drawing);
        gameboard->setController(GameboardModel::STATE_BOMB_SHOP, new BombShopController());
        GameboardDrawingInfoView::PlugIntoCanvas();
        GameboardDrawingScreen::PlugIntoCanvas();
        DrawingSendConfirmationPopup::Links& send = DrawingSendConfirmationPopup::GetLinks();
        send.hasActiveGame = [] { return true; };
        AdManager::Reset();
    }

    void closeGame() {
        if (gameboard->getCurrentController()) gameboard->setState(GameboardModel::STATE_NONE, false, false);
        ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, false);
        frames(3);
        dropScreenStack();
        DrawingSendConfirmationPopup::GetLinks() = DrawingSendConfirmationPopup::Links();
        DrawingArea::GetLinks() = DrawingArea::Links();
        AdManager::Reset();
    }

    static void dropScreenStack() {
        ScreenManager* screens = ScreenManager::sharedManager();
        if (INavigationController* old = screens->getNavController(); old && old->getRootNode()) {
            old->getRootNode()->removeFromParentAndCleanup(false);
        }
        screens->setNavController(nullptr);
        screens->clearScreen();
    }

    // The word choice (state 10): the word stored, state 1, then "GameboardNotification_SelectWord"; the
    // slide runs out.
    void chooseWord(const std::string& word = "flower", int difficulty = 2, int value = 3) {
        gameboard->setState(GameboardModel::STATE_WORD_SELECT, false, false);
        gameboard->setWord(word);
        gameboard->setWordDifficulty(difficulty);
        gameboard->setWordValue(value);
        gameboard->setState(GameboardModel::STATE_DRAWING, true, false);
        post(GameboardNotificationNames::SelectWord);
        frames(12);
    }

    static void post(const char* name) {
        cocos2d::__NotificationCenter::getInstance()->postNotification(name);
    }

    GameboardDrawingScreen* board() const {
        return dynamic_cast<GameboardDrawingScreen*>(
            ScreenManager::sharedManager()->getNavController()->getCurrentNode());
    }
    GameboardDrawingInfoView* overlay() const { return board() ? board()->getDrawingInfoView() : nullptr; }
    DrawControlPanel* controls() const { return overlay()->getDrawControlPanel(); }
    DrawingRecorder* recorder() const { return gameboard->getDrawingRecorder(); }

    static cocos2d::Vec2 centre(cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::Vec2(s.width / 2, s.height / 2));
    }
    void tapNode(cocos2d::Node* node) {
        tapAt(centre(node));
        frames(2);
    }

    // The tap-to-start card, wherever this window puts it: the turn starts.
    void tapToStart() {
        tapNode(overlay()->getTapToPanel());
        frames(3);
    }

    // A stroke on the canvas, in canvas points from its top left.
    void drawOnCanvas(cocos2d::Vec2 from, cocos2d::Vec2 to) {
        std::vector<cocos2d::Vec2> window;
        for (const cocos2d::Vec2& p : line(from, to, 16)) window.push_back(canvasToWindow(p));
        stroke(window);
    }
    // The point at these shares of the drawer's canvas across and down, in canvas points from its top
    // left.
    cocos2d::Vec2 share(float across, float down) const {
        const cocos2d::Size s = canvas()->getSurfaceNode()->getContentSize();
        return cocos2d::Vec2(across * s.width, down * s.height);
    }

    // The palette's swatch of this index.
    ColorSwatch1* swatch(int index) const {
        std::vector<ColorSwatch1*> found;
        std::function<void(cocos2d::Node*)> walk = [&](cocos2d::Node* n) {
            if (auto* s = dynamic_cast<ColorSwatch1*>(n)) found.push_back(s);
            for (cocos2d::Node* c : n->getChildren()) walk(c);
        };
        walk(overlay()->getColorSelectPanel());
        return index < static_cast<int>(found.size()) ? found[index] : nullptr;
    }

    // The yes of the yes/no question on the scene (the trash's), tapped at its text's middle.
    bool tapYes() { return tapText(scene, text("yes_no_menu_item.yes")); }
    DrawingSendConfirmationPopup* sendConfirmation() const {
        return dynamic_cast<DrawingSendConfirmationPopup*>(
            scene->getChildByTag(DrawControlPanel::kSendConfirmationTag));
    }

    GameboardDrawingController* drawing = nullptr;
    infoviewtest::PlayerTutorial tutorial;
    std::string savedWritable;
};

}  // namespace boardtest
