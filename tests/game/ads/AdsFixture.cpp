#include "AdsFixture.h"

#include <httplib.h>
#include <rapidjson/document.h>
#undef DELETE

#include "2d/Scene.h"
#include "AdColonyRewardPopUp.h"
#include "EventManager.h"
#include "Secrets.h"
#include "StandInAds.h"
#include "XTracker.h"
#include "base/Director.h"

namespace gametest {

// The environment is filled here, before SetUp runs, so a derived fixture can append its own
// variables in its constructor, as SignInTest does.
AdsFixture::AdsFixture(std::string ads, const char* answer, const char* edition)
    : notifications(std::move(ads)) {
    adsEnv.push_back(std::make_unique<ScopedEnv>("CC_ADS", answer));
    adsEnv.push_back(std::make_unique<ScopedEnv>("CC_EDITION", edition));
    adsEnv.push_back(std::make_unique<ScopedEnv>("CC_ADS_LOAD_SECONDS", nullptr));
    adsEnv.push_back(std::make_unique<ScopedEnv>("CC_ADS_SECONDS", nullptr));
}

void AdsFixture::Configure(gameserver::Options& options) {
    options.notificationsJson = notifications;
}

void AdsFixture::SetUp() {
    MainScreenFixture::SetUp();
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent(this, &AdsFixture::OnRewardRefresh);
    events->RegisterForEvent(this, &AdsFixture::OnCoinsAnimation);
    events->RegisterForEvent(this, &AdsFixture::OnCategoryReward);
}

// The fixture object dies with its test, so each handler registered in SetUp is taken off here;
// one left behind would be called on a dead object.
void AdsFixture::TearDown() {
    EventManager* events = EventManager::GetInstance();
    events->UnRegisterForEvent(this, &AdsFixture::OnRewardRefresh);
    events->UnRegisterForEvent(this, &AdsFixture::OnCoinsAnimation);
    events->UnRegisterForEvent(this, &AdsFixture::OnCategoryReward);
    // An ad a test leaves up (an interstitial left to its timer) stays on the scene the next test starts
    // on, where it would swallow that test's taps and answer for its ad.
    if (cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene()) {
        while (cocos2d::Node* ad = scene->getChildByName(StandInAds::kAdName)) ad->removeFromParentAndCleanup(true);
    }
    MainScreenFixture::TearDown();
    // Last, so the variables stay held while the main screen is torn down.
    adsEnv.clear();
}

// Null without a running scene, and also when the node tagged 10 is of another type.
AdColonyRewardPopUp* AdsFixture::RewardPopUp() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<AdColonyRewardPopUp*>(scene->getChildByTag(10)) : nullptr;
}

cocos2d::Node* AdsFixture::ShownAd() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByName(StandInAds::kAdName) : nullptr;
}

// Needs a login first, for the session. The device id stands in both the signature and the query,
// so change them together. A failed request is parsed as "null", which is no object, and gives -1,
// distinct from a balance of 0.
long long AdsFixture::ServerCoins() {
    httplib::Client client("127.0.0.1", port);
    const std::string signature = gameserver::Secrets::Signature(options.appName, "ads-test", options.secret);
    const std::string target = "/mobile_controller/currency_balance?app_name=" + options.appName +
                               "&device_id=ads-test&signature=" + signature + "&session_id=" + a.session;
    const httplib::Result reply = client.Get(target.c_str());
    rapidjson::Document document;
    document.Parse(reply ? reply->body.c_str() : "null");
    return document.IsObject() && document.HasMember("gc_mqhr_hard") ? document["gc_mqhr_hard"].GetInt64()
                                                                     : -1;
}

// Adds up the rows of the bomb product: quantities 2 and 3 give 5, no such row gives 0, and a
// reply without an item list -1.
int AdsFixture::ServerBombs() {
    httplib::Client client("127.0.0.1", port);
    const std::string signature = gameserver::Secrets::Signature(options.appName, "ads-test", options.secret);
    const std::string target = "/mobile_controller/inventory?app_name=" + options.appName +
                               "&device_id=ads-test&signature=" + signature + "&session_id=" + a.session;
    const httplib::Result reply = client.Get(target.c_str());
    rapidjson::Document document;
    document.Parse(reply ? reply->body.c_str() : "null");
    if (!document.IsObject() || !document.HasMember("inventory_items")) return -1;
    int bombs = 0;
    for (const auto& item : document["inventory_items"].GetArray())
        if (item["product_id"].GetInt64() == options.bombProductId) bombs += item["quantity"].GetInt();
    return bombs;
}

// The count is a minimum over what is logged so far, earlier videos included; false if it isn't
// reached within the limit.
bool AdsFixture::VideoCounted(int count) {
    return PumpUntil([this, count] { return LoggedCount("unity_ads", "success_reward") >= count; }, 1200);
}

}  // namespace gametest
