/*
 * Chooses one kind of news, downloads its picture and swaps it in as a NewsTrayContent child.
 * updateContentIfNecessary picks the kind, replaceWithImageURL records it and starts the request,
 * and onRequestImgCompleted with showPicture finishes the change when the reply arrives. Two
 * running numbers, request and openings, let a late reply or a late timer find out that it is out
 * of date. The home screen is reached only as the tray's parent, so opening, closing and hiding do
 * nothing while the tray hangs elsewhere.
 */
#include "NewsTrayContainer.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "BlitzquizManager.h"
#include "EventManager.h"
#include "InviteManager.h"
#include "LanguageChangeEvent.h"
#include "MainScene.h"
#include "NewsTrayConfig.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace {

constexpr float kTraySlideSeconds = 0.2f;

// Returns a reference to the pointer so that GetInstance can set it and releaseInstance can clear
// it.
NewsTrayContainer*& TrayInstance() {
    static NewsTrayContainer* instance = nullptr;
    return instance;
}

MainScene* trayHome(Node* tray) {
    if (!MainScene::IsInit()) return nullptr;
    return dynamic_cast<MainScene*>(tray->getParent());
}

// The picture of a reply, or null for a failed, cut or oversized one.
Sprite* trayPicture(network::HttpResponse* response) {
    if (!response->isSucceed() || response->getResponseCode() != 200) return nullptr;
    const std::vector<char>* body = response->getResponseData();
    if (body == nullptr || body->empty()) return nullptr;
    Image image;
    if (!image.initWithImageData(reinterpret_cast<const unsigned char*>(body->data()),
                                 static_cast<ssize_t>(body->size())))
        return nullptr;
    if (image.getWidth() > NewsTrayContainer::kLargestSide ||
        image.getHeight() > NewsTrayContainer::kLargestSide)
        return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) return nullptr;
    Sprite* sprite = texture->initWithImage(&image) ? Sprite::createWithTexture(texture) : nullptr;
    // The sprite holds its own reference to the texture. Dropping the one from new leaves the
    // sprite as owner, or frees the texture when no sprite was made.
    texture->release();
    return sprite;
}

}  // namespace

NewsTrayContainer* NewsTrayContainer::GetInstance() {
    if (TrayInstance() != nullptr) return TrayInstance();
    // The reference from new is kept and never autoreleased, so the tray outlives removal from a
    // parent. The shared pointer is set only after init, so nothing that init calls may ask for
    // GetInstance.
    auto* tray = new NewsTrayContainer();
    tray->init();
    TrayInstance() = tray;
    return tray;
}

void NewsTrayContainer::releaseInstance() {
    NewsTrayContainer* tray = TrayInstance();
    TrayInstance() = nullptr;
    if (tray == nullptr) return;
    tray->removeFromParentAndCleanup(true);
    // A download still under way holds a reference of its own, in which case the tray is destroyed
    // only once that reply has been handled.
    tray->release();
}

NewsTrayContainer::~NewsTrayContainer() {
    EventManager::GetInstance()->UnRegisterForEvent<NewsTrayContainer, LanguageChangeEvent>(
        this, &NewsTrayContainer::onLanguageChange);
}

bool NewsTrayContainer::init() {
    if (!Node::init()) return false;
    Sprite* first = Sprite::create("NewsTrayDailyChallenge.png");
    if (first == nullptr) first = Sprite::create();
    // The tray has no size yet, so setContent leaves this first picture unscaled; its size then
    // becomes the width later pictures are fitted to. contentType stays NewsTrayContentNone, which
    // lets the first choice through even when it is the default.
    setContent(NewsTrayContent::create(first, NewsTrayContentDefault, ""));
    setContentSize(first->getContentSize());
    EventManager::GetInstance()->RegisterForEvent<NewsTrayContainer, LanguageChangeEvent>(
        this, &NewsTrayContainer::onLanguageChange);
    return true;
}

void NewsTrayContainer::updateContentIfNecessary() {
    open = false;
    stopActionByTag(kAutoCloseTag);
    const NewsTrayConfig* config = NewsTrayConfig::GetInstance();
    const NewsTrayConfig::Campaign& campaign = config->GetCampaign();
    const NewsTrayConfig::TurnOffAds& offer = config->GetTurnOffAds();
    BlitzquizManager* timed = BlitzquizManager::GetInstance();
    // The order of the branches is the priority. A campaign with a frequencyCount of 2 wins while
    // campaignShown is 0 or 1; at 2 the choice moves on to the offer, then the challenge, then the
    // default.
    if (campaign.enabled && campaignShown < campaign.frequencyCount) {
        replaceWithImageURL(campaign.image, NewsTrayContentCampaign, campaign.click);
    } else if (InviteManager::IsTurnOffAdsExperimentEnabled() && offer.enabled &&
               turnOffAdsShown < offer.frequencyCount) {
        replaceWithImageURL(offer.image, NewsTrayContentTurnOffAds, offer.click);
    } else if (timed->CanShowChallengeNewsTray()) {
        const ChallengeNewsTray settings = timed->GetChallengeNewsTray();
        replaceWithImageURL(settings.url, NewsTrayContentChallenge, settings.cmd);
    } else {
        replaceWithImageURL(config->GetDefault().image, NewsTrayContentDefault, config->GetDefault().click);
    }
}

void NewsTrayContainer::replaceWithImageURL(const std::string& url, NewsTrayContentType type,
                                            const std::string& command) {
    // Repeated calls that choose the same kind stop here and do not download again.
    if (type == contentType) return;
    contentType = type;
    clickCommand = command;
    // Raised before the check for an empty address, so a reply still on its way for the previous
    // kind is ignored even when the new kind fetches nothing.
    ++request;
    // Without a picture to fetch the tray keeps what it shows.
    if (url.empty()) return;
    // The picture stays referenced until its reply is handled, whatever happens to the tray meanwhile.
    retain();
    // The number travels as the request's tag: a reply tagged 3 is dropped once request stands at
    // 4.
    loadImage(url, std::to_string(request));
    setTrayVisible(false);
}

void NewsTrayContainer::onRequestImgCompleted(network::HttpClient*, network::HttpResponse* response) {
    const bool current = response != nullptr && response->getHttpRequest() != nullptr &&
                         response->getHttpRequest()->getTag() == std::to_string(request);
    // A stale reply must leave contentType alone, because by then it describes a newer choice.
    if (current && !showPicture(response)) {
        // Tried again at the next choice rather than never for the rest of the run.
        contentType = NewsTrayContentNone;
    }
    // Balances the retain in replaceWithImageURL for stale and failed replies too. It comes last
    // because it may destroy this object.
    release();
}

bool NewsTrayContainer::showPicture(network::HttpResponse* response) {
    Sprite* picture = trayPicture(response);
    if (picture == nullptr) return false;
    setTrayVisible(true);
    setContent(NewsTrayContent::create(picture, static_cast<NewsTrayContentType>(contentType), clickCommand));
    const NewsTrayConfig* config = NewsTrayConfig::GetInstance();
    const NewsTrayConfig::Campaign& campaign = config->GetCampaign();
    if (content != nullptr && campaign.enabled && campaignShown < campaign.frequencyCount)
        content->SetCampaignData(campaign.linkText, campaign.linkAddress);
    if (config->isNewsTabDefaultOpen() && opensItself()) OpenMyself(true);
    return true;
}

// Null keeps the present content. The member is a plain pointer: addChild is what keeps the
// content alive, and removing the old one gives up the tray's hold on it.
void NewsTrayContainer::setContent(NewsTrayContent* shown) {
    if (shown == nullptr) return;
    if (content != nullptr) content->removeFromParentAndCleanup(true);
    content = shown;
    content->setAnchorPoint(Vec2::ZERO);
    content->setPosition(Vec2::ZERO);
    // A downloaded picture fits the tray's width, whatever its own.
    const float width = content->getContentSize().width;
    // A picture 600 wide in a tray 300 wide gets scale 0.5 on both axes. The tray's own size does
    // not change.
    if (width > 0 && getContentSize().width > 0) content->setScale(getContentSize().width / width);
    addChild(content);
}

// Automatic opening is narrower than being chosen: the default does it for its first showing only
// and needs a positive close time, and a campaign does it only before its first showing, even if
// it may be shown more often.
bool NewsTrayContainer::opensItself() const {
    const NewsTrayConfig* config = NewsTrayConfig::GetInstance();
    switch (contentType) {
        case NewsTrayContentDefault:
            return defaultShown < defaultAutoOpens && config->CanAutoPopDefaultNewsTray() &&
                   config->GetDefault().autoCloseMs > 0;
        case NewsTrayContentTurnOffAds:
            return turnOffAdsShown < config->GetTurnOffAds().frequencyCount;
        case NewsTrayContentCampaign:
            return campaignShown == 0;
        case NewsTrayContentChallenge:
            return BlitzquizManager::GetInstance()->CanShowChallengeNewsTray();
        default:
            return false;
    }
}

void NewsTrayContainer::incrementShownCount() {
    switch (contentType) {
        case NewsTrayContentCampaign:
            ++campaignShown;
            break;
        case NewsTrayContentTurnOffAds:
            ++turnOffAdsShown;
            break;
        case NewsTrayContentChallenge:
            ++challengeShown;
            BlitzquizManager::GetInstance()->UpdateNewsTrayOpenCount();
            break;
        // NewsTrayContentNone, the kind before the first choice and after a failed download, is
        // counted as default.
        default:
            ++defaultShown;
            break;
    }
    ++openings;
    open = true;
}

// openings is left out on purpose of matching: starting it again from zero could let an old timer
// match a new opening.
void NewsTrayContainer::ResetShownCount() {
    campaignShown = turnOffAdsShown = defaultShown = challengeShown = 0;
}

void NewsTrayContainer::OpenMyself(bool autoClose) {
    MainScene* home = trayHome(this);
    if (home == nullptr) return;
    home->OpenNewsTray();
    if (!autoClose) return;
    // Only the challenge brings its own delay; the other kinds share the default's. 1500 ms
    // becomes 1.5 seconds.
    const int ms = contentType == NewsTrayContentChallenge
                       ? BlitzquizManager::GetInstance()->GetChallengeNewsTray().autoClose
                       : NewsTrayConfig::GetInstance()->GetDefault().autoCloseMs;
    // Read after OpenNewsTray, so that a raise by incrementShownCount during that call is
    // included.
    const int opening = openings;
    // Only this opening closes by itself: once the tray closed, a later opening by the player stays.
    auto* close = Sequence::create(DelayTime::create(static_cast<float>(ms) / 1000.0f),
                                   CallFunc::create([this, opening] {
                                       if (open && opening == openings) CloseMyself();
                                   }),
                                   nullptr);
    // The tag lets updateContentIfNecessary stop a pending close before a new choice is made.
    close->setTag(kAutoCloseTag);
    runAction(close);
}

void NewsTrayContainer::CloseMyself() {
    if (MainScene* home = trayHome(this)) home->CloseNewsTray();
}

void NewsTrayContainer::setTrayVisible(bool visible) {
    if (MainScene* home = trayHome(this)) home->SetVisibleNewsTray(visible);
}

void NewsTrayContainer::onLanguageChange(LanguageChangeEvent*) {
    // The move is relative: with an open position of (0, 100) and an initial one of (0, 300), the
    // tray slides by (0, 200) from where it stands.
    if (open) runAction(MoveBy::create(kTraySlideSeconds, initialPosition - openPosition));
}
