/*
 * Fills a menu with one button per entry of kLabels and runs a bridge call or a board change
 * according to which button was pressed. init makes the lasting menu, while its contents are built
 * in onEnter and dropped in onExit. The buttons vector links a press to its action: a button's
 * position there is the case number in onButtonPressed, so the labels and the cases must keep the
 * same order.
 */
#include "game/view/screens/BridgeTestPanel.h"

#include <algorithm>
#include <new>

#include "2d/LabelTTF.h"
#include "Helpers/FileManager.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "base/Log.h"
#include "extensions/ControlButton.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CCMenuPassive.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"
#include "platform/FileUtils.h"
#include "ui/Scale9Sprite.h"

USING_NS_CC;
using extension::Control;
using extension::ControlButton;

BridgeTestPanel* BridgeTestPanel::create() {
    auto* panel = new (std::nothrow) BridgeTestPanel();
    if (panel != nullptr && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool BridgeTestPanel::init() {
    if (!AbstractScreen::init()) return false;
    menu = CCMenuPassive::create();
    if (menu == nullptr) return false;
    addChild(menu);
    return true;
}

void BridgeTestPanel::onEnter() {
    AbstractScreen::onEnter();
    // The title is a child of the menu but is not put in buttons, so position 0 is the first
    // button.
    menu->addChild(StyledLabelTTF::create("Bridge Test", StyleSheet::wordSelectHeaderText));
    for (const char* text : kLabels) {
        ui::Scale9Sprite* sprite = ui::Scale9Sprite::createWithSpriteFrameName("UIAtlas/Button-Pink-Normal.png");
        LabelTTF* label = LabelTTF::create(text, "FSPimlico-Black", 10, Size::ZERO, TextHAlignment::CENTER,
                                           TextVAlignment::TOP);
        ControlButton* button = ControlButton::create(label, sprite);
        if (button == nullptr) continue;
        // The handler type is a member pointer of the base Ref, hence the cast; it is valid
        // because the target passed with it is this panel.
        button->addTargetWithActionForControlEvents(
            this, static_cast<Control::Handler>(&BridgeTestPanel::onButtonPressed), Control::EventType::TOUCH_UP_INSIDE);
        menu->addChild(button);
        buttons.push_back(button);
    }
    // Alignment places the children present at the time of the call, so it comes after the loop.
    menu->alignItemsVertically();
}

void BridgeTestPanel::onExit() {
    AbstractScreen::onExit();
    // onEnter adds the whole set again on each visit; without this a second visit would show 18
    // buttons instead of 9.
    menu->removeAllChildrenWithCleanup(false);
    // These are raw pointers that own nothing, so they must not outlive the menu's hold on the
    // buttons.
    buttons.clear();
}

void BridgeTestPanel::onButtonPressed(Ref* sender, Control::EventType) {
    const auto found = std::find(buttons.begin(), buttons.end(), sender);
    // The distance from the start is the index: the getTrack button is third and gives 2. A sender
    // not in the list gives -1, which falls to the default case and does nothing.
    const long position = found == buttons.end() ? -1 : found - buttons.begin();
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    auto* match = Model::sharedModel()->get<MatchData>(Model::MATCH_DATA);
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    switch (position) {
        case 0:
            log("getUserData: %s", bridge->getUserData("123").c_str());
            break;
        case 1:
            log("getInventoryData %s", bridge->getCurrentUserInventoryItems(-1, -1).c_str());
            break;
        case 2:
            // The track is stored in the match before the state changes, so it is already there
            // when guessing starts.
            match->opponentDrawingTrack = bridge->getTrack(match->opponentDrawingAddress);
            board->setState(GameboardModel::STATE_GUESSING, true, true);
            break;
        case 3:
            log("getMatchData %s", bridge->getMatchData(match->matchId).c_str());
            break;
        case 4:
            bridge->notifyGameInitialized();
            break;
        case 7: {
            std::vector<char> bytes;
            // The file loader fills a vector of char while the bridge takes its own Bytes type, so
            // the content is copied across.
            FileManager::loadFile(FileUtils::getInstance()->fullPathForFilename("drawing1.bin").c_str(), bytes);
            TRQBridgeGameToApp::Bytes move(bytes.begin(), bytes.end());
            bridge->submitMove(match->matchId, move, "", match->getGameDataJSON(), "", "", false);
            break;
        }
        case 8:
            board->setState(GameboardModel::STATE_DRAWING, true, true);
            break;
        default:
            break;
    }
}
