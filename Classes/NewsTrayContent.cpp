/*
 * Builds the node for one news picture and decides what touches on it do. The decision falls at
 * the start of the touch: a hit on the picture of an open tray goes to actOnTap, which closes the
 * tray and then follows the link or runs the command. The node finds the tray as its parent and
 * the home screen as the tray's parent, so it lets touches through until both are in place.
 * RunClickCommand turns command strings into game states or dialogs.
 */
#include "NewsTrayContent.h"

#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "BlitzquizManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "KDEventsManager.h"
#include "MainScene.h"
#include "NewsTrayContainer.h"
#include "RatingPromptMenu.h"
#include "SocialShareHelper.h"
#include "SoundManager.h"
#include "Util.h"
#include "XTracker.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"

using namespace cocos2d;

namespace {

void trayEnter(GameboardModel::State state) {
    if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(state, true, true);
}

void trayCount(const std::string& phylum) {
    XTracker::GetTracker()->LogCount("newstray", "game_actions", phylum.c_str(), "click", "", "", 0);
}

bool trayHits(Node* node, const Vec2& location) {
    if (node == nullptr) return false;
    // Converting into the node's own space allows a comparison with its unscaled size, whatever
    // scale the tray has put on the content.
    const Vec2 local = node->convertToNodeSpace(location);
    const Size size = node->getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

}  // namespace

// Returns an autoreleased node, which the caller must add to a parent to keep, or null when there
// is no picture.
NewsTrayContent* NewsTrayContent::create(Sprite* image, NewsTrayContentType type,
                                         const std::string& clickCommand) {
    auto* made = new (std::nothrow) NewsTrayContent();
    if (made != nullptr && made->init(image, type, clickCommand)) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool NewsTrayContent::init(Sprite* image, NewsTrayContentType type, const std::string& clickCommand) {
    if (image == nullptr || !Node::init()) return false;
    m_image = image;
    m_type = type;
    m_clickCommand = clickCommand;
    const Size size = image->getContentSize();
    setContentSize(size);
    image->setAnchorPoint(Vec2::ZERO);
    image->setPosition(Vec2::ZERO);
    addChild(image);
    // Without the strip's picture only the line is left out. A strip 10 by 8 on content 200 wide
    // gets scales 20 and 0.25, which makes it 200 by 2.
    if (Sprite* strip = Sprite::create("left_stretcher.png")) {
        strip->setColor(Color3B(DisplaySettings::ColorSkyBlue));
        // A line two points high along the bottom edge, whatever the height of the strip's picture: a
        // taller one would hang over the tray button below the closed tray.
        strip->setScale(size.width / strip->getContentSize().width, 2 / strip->getContentSize().height);
        strip->setPosition(size.width / 2, 0);
        addChild(strip, 1);
    }
    m_listener = EventListenerTouchOneByOne::create();
    // Swallowing applies only to touches for which onTouchBegan returns true; the others travel
    // on.
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    m_listener->onTouchEnded = [](Touch*, Event*) {};
    // Tying the listener to the picture gives it the picture's place in the drawing order, so
    // nodes drawn above are asked first.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, image);
    return true;
}

void NewsTrayContent::SetCampaignData(const std::string& linkText, const std::string& linkAddress) {
    if (linkText.empty() || linkAddress.empty()) return;
    m_linkAddress = linkAddress;
    m_linkLabel = Label::createWithTTF(linkText, Fonts::GOTHAMNARROW_MEDIUM, 5.5f);
    if (m_linkLabel == nullptr) return;
    m_linkLabel->setTextColor(Color4B(DisplaySettings::ColorBlue));
    // The label is placed by its centre, so half its width is taken off to keep the right edge at
    // a fixed distance. On content 200 wide, a label 40 wide is centred at 180 less the margins.
    const float half = m_linkLabel->getBoundingBox().size.width / 2;
    m_linkLabel->setPosition(
        getContentSize().width - half - DisplaySettings::DoubleMarginX - DisplaySettings::DefaultMarginX,
        0.75f * DisplaySettings::DoubleMarginY);
    addChild(m_linkLabel, 2);
}

bool NewsTrayContent::onTouchBegan(Touch* touch, Event*) {
    auto* tray = dynamic_cast<NewsTrayContainer*>(getParent());
    if (tray == nullptr) return false;
    auto* home = dynamic_cast<MainScene*>(tray->getParent());
    const bool open = home != nullptr && home->isNewsTrayOpen();
    const Vec2 location = touch->getLocation();
    if (open && trayHits(m_image, location)) {
        actOnTap(location);
        return true;
    }
    // Also covers a missing home screen, since open is false then; the line below may therefore
    // use home without a check.
    if (!open) return false;
    return !trayHits(home->getNewsButton(), location);
}

void NewsTrayContent::actOnTap(const Vec2& location) {
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    // What the tap does may leave the home screen and drop this content: all it needs is copied first.
    const std::string command = m_clickCommand;
    const std::string address = m_linkAddress;
    // Tested before the tray closes, because closing may move or drop the label that the position
    // is compared with.
    const bool onLink = m_linkLabel != nullptr && trayHits(m_linkLabel, location);
    if (auto* tray = dynamic_cast<NewsTrayContainer*>(getParent())) tray->CloseMyself();
    // The link lies over the picture and wins: the content's command does not run for a tap on it.
    if (onLink) {
        trayCount("url");
        Util::OpenWebPage(address);
        return;
    }
    if (command.empty()) {
        trayCount("no_action");
        return;
    }
    trayCount(command);
    RunClickCommand(command);
}

void NewsTrayContent::RunClickCommand(const std::string& command) {
    // With events disabled this command falls through to the later comparisons instead of ending
    // here.
    if (command == "open_challenge" && KDEventsManager::IsEventsEnabled())
        return trayEnter(GameboardModel::STATE_CHALLENGE_DASHBOARD);
    if (command == "open_locale") return trayEnter(GameboardModel::STATE_LANGUAGE_SELECTION);
    // Without the check for an empty command, one would match an empty configured command and
    // enter the quiz.
    if (!command.empty() && command == BlitzquizManager::GetInstance()->GetNewsTrayCmd())
        return trayEnter(GameboardModel::STATE_BLITZQUIZ_START);
    if (command == "open_turn_off_ads_mfs") return trayEnter(GameboardModel::STATE_NO_ADS);
    if (command == "open_invite") return SocialShareHelper::DoSocialShare(SocialShareInvite, nullptr);
    if (command != "open_rating") return;
    if (RatingPromptMenu* card = RatingPromptMenu::GetInstance()) card->SetVisible(true);
}
