/*
 * Runs one reusable banner and two full-screen ad slots, with each load imitated by a delay rather
 * than a request. StandInAds decides whether a load succeeds and draws the full-screen layer, and
 * SchedulerDelay calls back when the wait is over. Pending waits are not cancelled: a banner
 * callback compares its load number with the current one, and a full-screen callback holds a weak
 * pointer that lapses when its slot is refilled or reset. A full-screen ad has to be precached
 * before a show call can do anything with it.
 */
#include "MoPubManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "SchedulerDelay.h"
#include "StandInAds.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLView.h"

using namespace cocos2d;

namespace {

constexpr float kPhoneBannerWidth = 320;
constexpr float kPhoneBannerHeight = 50;
constexpr float kTabletBannerWidth = 728;
constexpr float kTabletBannerHeight = 90;
// Device points across the short side of the screen: every phone the ad sizes are made for has 320, every
// tablet 768.
constexpr float kPhoneShortSide = 320;
constexpr float kTabletShortSide = 768;

// Every answer other than Fail and NoFill counts as a successful load, including one that ends
// badly later on screen.
bool adLoads(const char* kind) {
    const StandInAds::Answer answer = StandInAds::AnswerFor(kind);
    return answer != StandInAds::Answer::Fail && answer != StandInAds::Answer::NoFill;
}

}  // namespace

// One interstitial or launch ad: loaded, on screen, to be shown on load, shown already.
struct MoPubManager::FullScreenAd {
    std::string kind;
    bool loaded = false;
    bool showing = false;
    bool showWhenReady = false;
    // Set by present and not cleared again, so showing another launch ad takes a new precache.
    bool spent = false;
};

MoPubManager::MoPubManager() = default;

MoPubManager* MoPubManager::getInstance() {
    // The instance is not deleted, which the banner's delayed callback relies on because it
    // captures this.
    static MoPubManager* manager = new MoPubManager();
    return manager;
}

bool MoPubManager::displayBanner(bool show) {
    if (!show) {
        if (_banner != nullptr) hideBanner();
        return true;
    }
    if (_banner == nullptr) {
        const Size size = BannerSize();
        _banner = LayerColor::create(Color4B(128, 128, 128, 255), size.width, size.height);
        // This reference keeps the node alive while it is in no scene, since hideBanner takes it
        // off its parent. Reset gives the reference back.
        _banner->retain();
        _banner->setName(StandInAds::kBannerName);
        _banner->setVisible(false);
    }
    Scene* scene = StandInAds::ShownScene();
    // Without a scene the banner stays unplaced and no load starts; a later displayBanner(true)
    // has to do both.
    if (scene == nullptr) return true;
    // After a scene change the same node moves to the new scene. Passing false leaves its actions
    // and scheduled callbacks in place for further use.
    if (_banner->getParent() != scene) {
        _banner->removeFromParentAndCleanup(false);
        scene->addChild(_banner, StandInAds::kZOrder - 1);
    }
    // The requested size, centred at the bottom of what the window shows.
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    // With a visible width of 400 and a banner 320 wide, the left edge lies 40 to the right of the
    // origin.
    _banner->setPosition(origin.x + (visible.width - _banner->getContentSize().width) / 2, origin.y);
    // The node stays invisible until its load ends, so a second call during the wait starts a new
    // load and the earlier one lapses. A banner already visible is only placed again.
    if (!_banner->isVisible()) startBanner();
    return true;
}

void MoPubManager::startBanner() {
    const int load = ++_bannerLoad;
    SchedulerDelay::Run(StandInAds::LoadSeconds(), [this, load] {
        // A later start, a hide or a Reset has raised the counter, and then this result no longer
        // applies.
        if (load != _bannerLoad || _banner == nullptr) return;
        // The banner's answer is asked for when the wait ends, whereas load asks before its wait
        // begins.
        if (!adLoads("banner")) {
            log("ads: the banner did not load");
            hideBanner();
            return;
        }
        _banner->setVisible(true);
    });
}

void MoPubManager::hideBanner() {
    // Without this step a load still waiting would make the banner visible again after it was
    // hidden.
    ++_bannerLoad;
    _banner->setVisible(false);
    _banner->removeFromParentAndCleanup(false);
}

std::shared_ptr<MoPubManager::FullScreenAd> MoPubManager::load(const char* kind) {
    auto ad = std::make_shared<FullScreenAd>();
    ad->kind = kind;
    // A failed ad is still returned and fills the slot, but no callback is scheduled, so it stays
    // unloaded and neither show call can present it.
    if (!adLoads(kind)) {
        log("ads: no %s to show", kind);
        return ad;
    }
    // The slot in the manager owns the ad. Once a new precache replaces it, lock gives null and
    // the old load ends without effect.
    std::weak_ptr<FullScreenAd> weak = ad;
    SchedulerDelay::Run(StandInAds::LoadSeconds(), [weak] {
        const std::shared_ptr<FullScreenAd> loaded = weak.lock();
        if (!loaded) return;
        loaded->loaded = true;
        if (loaded->showWhenReady) present(loaded);
    });
    return ad;
}

// Uses up the ad before the layer opens: clearing loaded makes a second ShowInterstitial do
// nothing, and spent does the same for ShowPrestitial.
void MoPubManager::present(const std::shared_ptr<FullScreenAd>& ad) {
    ad->loaded = false;
    ad->showWhenReady = false;
    ad->spent = true;
    std::weak_ptr<FullScreenAd> weak = ad;
    const Node* layer = StandInAds::ShowFullScreen(ad->kind, [weak](StandInAds::EndState) {
        if (const std::shared_ptr<FullScreenAd> shown = weak.lock()) shown->showing = false;
    });
    // A null layer means nothing came up, so IsShowingAd does not report this ad.
    ad->showing = layer != nullptr;
}

void MoPubManager::PrecacheInterstitial() {
    _interstitial = load("interstitial");
}

void MoPubManager::ShowInterstitial() {
    if (_interstitial && _interstitial->loaded) present(_interstitial);
}

void MoPubManager::PrecachePrestitial() {
    _prestitial = load("launch");
}

void MoPubManager::ShowPrestitial() {
    if (!_prestitial || _prestitial->spent) return;
    if (_prestitial->loaded) {
        present(_prestitial);
        return;
    }
    // The load callback reads this flag and presents the ad itself. An interstitial has no such
    // path.
    _prestitial->showWhenReady = true;
}

bool MoPubManager::IsShowingAd() const {
    return (_prestitial && _prestitial->showing) || (_interstitial && _interstitial->showing);
}

Node* MoPubManager::GetBanner() const {
    return _banner;
}

// Converts the ad size from device points to design points through pixels. On a phone with a 960 x
// 640 frame and a view scale of 4, a device point is 640 / 320 = 2 pixels, or 0.5 design points,
// giving a banner of 160 x 25.
Size MoPubManager::BannerSize() {
    const bool tablet = DisplaySettings::isIPad;
    const Size devicePoints = tablet ? Size(kTabletBannerWidth, kTabletBannerHeight)
                                     : Size(kPhoneBannerWidth, kPhoneBannerHeight);
    const GLView* view = Director::getInstance()->getOpenGLView();
    // Without a view, or with a scale that cannot be divided by, the size stays in device points.
    if (view == nullptr || view->getScaleY() <= 0) return devicePoints;
    const Size frame = view->getFrameSize();
    const float pixelsPerDevicePoint =
        std::min(frame.width, frame.height) / (tablet ? kTabletShortSide : kPhoneShortSide);
    // Pixels per design point is the view's scale: one device point is this many design points.
    const float designPoints = pixelsPerDevicePoint / view->getScaleY();
    return Size(devicePoints.width * designPoints, devicePoints.height * designPoints);
}

void MoPubManager::Reset() {
    MoPubManager* manager = getInstance();
    if (manager->_banner != nullptr) {
        manager->_banner->removeFromParentAndCleanup(true);
        manager->_banner->release();
        manager->_banner = nullptr;
    }
    // Raising the counter and dropping both slots makes the loads still waiting lapse, so none of
    // them reaches the state after the reset.
    ++manager->_bannerLoad;
    manager->_interstitial.reset();
    manager->_prestitial.reset();
}
