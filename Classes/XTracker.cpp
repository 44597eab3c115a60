/*
 * Builds calls of the tracking web API and keeps them readable in memory. Each reporting operation
 * fills an XCall and hands it to Queue, which stores its JSON and passes the call on to the web
 * interface, or to a waiting list while there is none. StartSending creates the interface, empties
 * that list into it and schedules update, which drives the interface frame by frame. Counts,
 * economy and goods operations also keep a typed record through Keep. Nothing here takes a lock,
 * so the shared lists rely on callers staying on one thread.
 */
#include "XTracker.h"

#include <cstdio>

#include "DeviceID.h"
#include "Game.h"
#include "GameSettings.h"
#include "XTRackWebInterface.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace {

// Building a std::string from a null pointer is undefined, so null becomes the empty text here.
// Records therefore cannot tell null from empty.
std::string xtrTextOf(const char* text) {
    return text ? std::string(text) : std::string();
}

// Only null leaves the argument out; an empty text is still added under its key.
void xtrAddOptional(XCall& call, const char* key, const char* value) {
    if (value != nullptr) call.AddArg(key, value);
}

// Leaves out zero alone: 5 is added as "5" and -5 as "-5".
void xtrAddNonZero(XCall& call, const char* key, long long value) {
    if (value != 0) call.AddArg(key, std::to_string(value));
}

}  // namespace

// Created at first use and not deleted here, so the pointer stays valid through shutdown, when
// StopSending may still be called.
XTracker* XTracker::GetTracker() {
    static XTracker* tracker = new XTracker();
    return tracker;
}

void XTracker::StartSending(const std::string& queuePath) {
    // While an interface exists, a different queuePath has no effect; StopSending has to run
    // first.
    if (_web != nullptr) return;
    const std::string path =
        queuePath.empty() ? cocos2d::FileUtils::getInstance()->getWritablePath() + "tracking.db3" : queuePath;
    _web = new XTRackWebInterface(path);
    // The waiting calls are handed over in the order they were made. They are moved out, so the
    // list has to be cleared straight afterwards or a restart would add emptied entries.
    for (XCall::Queued& call : _early) _web->AddCall(std::move(call));
    _early.clear();
    // After a stop and restart the tracker is still scheduled; the scheduler keeps one update
    // entry per target, so this does not make update run twice a frame.
    cocos2d::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
}

void XTracker::StopSending() {
    if (_web == nullptr) return;
    // The per-frame step stays scheduled (the director may be gone by now): it does nothing without the
    // interface.
    _web->release();
    // The null pointer is what turns update into a no-op and makes Queue collect calls in _early
    // again until the next StartSending.
    _web = nullptr;
}

void XTracker::update(float dt) {
    if (_web == nullptr) return;
    _web->Advance(dt);
    _web->Execute();
}

// On iOS the device model decides: one containing "iPad" gives "8", and one such as "iPod5,1"
// gives "2". The payment setting is looked at only on other systems.
const char* XTracker::GetClientID() {
    if (GameSettings::GetOS() == GameSettings::OS_IOS) {
        return DeviceID::GetDeviceModel().find("iPad") != std::string::npos ? "8" : "2";
    }
    return GameSettings::GetUseAmazonPayments() ? "24" : "3";
}

// Sina is tested first, so a player logged into both networks is reported as "30".
std::string XTracker::GetSnID() {
    if (GameSettings::GetIsLoggedIntoSina()) return "30";
    return GameSettings::GetIsLoggedIntoFacebook() ? "1" : "31";
}

// The id goes straight to the web interface and is not remembered here, so it takes effect only
// after StartSending. The same holds for SetXIDOld.
void XTracker::setXid(const std::string& id) {
    if (_web != nullptr) _web->SetPlayerId(id);
}

void XTracker::SetXIDOld(const char* id) {
    if (_web != nullptr) _web->SetSnUserId(xtrTextOf(id));
}

void XTracker::SetOldSnID(const char* id) {
    _oldSnId = xtrTextOf(id);
    // Takes a snapshot of the user id the interface holds at this moment. To capture the former
    // user, call this before SetXIDOld puts the next id in its place.
    _oldSnUserId = _web != nullptr ? _web->GetSnUserId() : "";
}

// The two lists treat overflow differently: _calls drops its oldest entry, while _early refuses
// the newest. After 1001 calls without an interface, _calls holds calls 2 to 1001 and _early holds
// 1 to 1000.
void XTracker::Queue(const XCall& call) {
    XCall::Queued queued = call.ToQueued();
    if (_calls.size() >= kKeptCalls) _calls.pop_front();
    // The JSON is copied before the call is moved on below; the other order would store a
    // moved-from text.
    _calls.push_back(queued.json);
    if (_web != nullptr) {
        _web->AddCall(std::move(queued));
    } else if (_early.size() < kKeptCalls) {
        _early.push_back(std::move(queued));
    }
}

// Makes room before adding, so a list never exceeds kKeptCalls. The template can be defined in
// this source file because it is private and used only here.
template <class Record>
void XTracker::Keep(std::deque<Record>& records, Record record) {
    if (records.size() >= kKeptCalls) records.pop_front();
    records.push_back(std::move(record));
}

// The counter is sent even when null, as an empty text, while the other null texts are left out of
// the call. The typed record stores empty texts for them instead.
void XTracker::LogCount(const char* counter, const char* kingdom, const char* phylum, const char* className,
                        const char* family, const char* genus, int value, const char* attribute,
                        const char* milestone) {
    XCall call("Track.logCount", true);
    call.AddArg("clientId", GetClientID());
    call.AddArg("counter", xtrTextOf(counter));
    xtrAddOptional(call, "kingdom", kingdom);
    xtrAddOptional(call, "phylum", phylum);
    xtrAddOptional(call, "class", className);
    xtrAddOptional(call, "family", family);
    xtrAddOptional(call, "genus", genus);
    xtrAddNonZero(call, "value", value);
    xtrAddOptional(call, "attribute", attribute);
    xtrAddOptional(call, "milestone", milestone);
    Queue(call);
    Keep(_counts,
         CountCall{xtrTextOf(counter), xtrTextOf(kingdom), xtrTextOf(phylum), xtrTextOf(className),
                   xtrTextOf(family), xtrTextOf(genus), value, xtrTextOf(attribute), xtrTextOf(milestone)});
}

// Here value is text, so "0" is sent as given, whereas LogCount leaves a zero out. The class is
// sent in each case, with a default built from version and locale when it is null.
void XTracker::LogCountLegacy(const char* counter, const char* kingdom, const char* phylum,
                              const char* className, const char* family, const char* genus, const char* value,
                              const char* attribute) {
    // Declared outside the if because className points into it until the end of the method. With
    // version code 120 and locale "en_US" it holds "120-en_US"; snprintf cuts anything beyond 24
    // characters.
    char defaultClass[25];
    if (className == nullptr) {
        std::snprintf(defaultClass, sizeof(defaultClass), "%d-%s",
                      static_cast<int>(Game::GetAppVersionCode()), GameSettings::GetSelectedLocale().c_str());
        className = defaultClass;
    }
    XCall call("Track.logCount", true);
    call.AddArg("clientId", GetClientID());
    call.AddArg("counter", xtrTextOf(counter));
    xtrAddOptional(call, "kingdom", kingdom);
    xtrAddOptional(call, "phylum", phylum);
    call.AddArg("class", className);
    xtrAddOptional(call, "family", family);
    xtrAddOptional(call, "genus", genus);
    xtrAddOptional(call, "value", value);
    xtrAddOptional(call, "attribute", attribute);
    Queue(call);
    // The record needs a number, so atoi reads the leading digits: "12" gives 12, and a text
    // without leading digits gives 0. The call itself keeps the original text.
    Keep(_counts,
         CountCall{xtrTextOf(counter), xtrTextOf(kingdom), xtrTextOf(phylum), className, xtrTextOf(family),
                   xtrTextOf(genus), value != nullptr ? std::atoi(value) : 0, xtrTextOf(attribute), ""});
}

// Keeps no typed record, so this call can be read back only as JSON through GetLoggedCalls. The
// same goes for the language, visit and install calls.
void XTracker::LogAssociate(const char* userUid, const char* attribute, const char* kingdom,
                            const char* phylum, const char* className, const char* value1, long long value2,
                            long long value3, const char* overrideSnid) {
    XCall call("Track.logAssociate", true);
    call.AddArg("user_uid", xtrTextOf(userUid));
    call.AddArg("clientId", GetClientID());
    xtrAddOptional(call, "attribute", attribute);
    xtrAddOptional(call, "kingdom", kingdom);
    xtrAddOptional(call, "phylum", phylum);
    xtrAddOptional(call, "class", className);
    xtrAddOptional(call, "value1", value1);
    xtrAddNonZero(call, "value2", value2);
    xtrAddNonZero(call, "value3", value3);
    xtrAddOptional(call, "overrideSnid", overrideSnid);
    Queue(call);
}

void XTracker::LogLanguage(const char* language, const char* kingdom, bool changed) {
    XCall call("Track.logLanguage", true);
    call.AddArg("clientId", GetClientID());
    call.AddArg("language", xtrTextOf(language));
    call.AddArg("kingdom", xtrTextOf(kingdom));
    // The argument is present only for a change; its absence stands for false.
    if (changed) call.AddArgNonStr("isChanged", "true");
    Queue(call);
}

void XTracker::LogVisit(const char* isActive) {
    XCall call("Track.logVisit", true);
    call.AddArg("clientId", GetClientID());
    call.AddArgNonStr("isActive", xtrTextOf(isActive));
    // On the first run the visit goes out without country and version code.
    if (!GameSettings::IsFirstRun()) {
        call.AddArg("family", GameSettings::GetCountry());
        call.AddArg("genus", std::to_string(Game::GetAppVersionCode()));
    }
    Queue(call);
}

void XTracker::LogInstall() {
    XCall call("Track.logInstall", true);
    call.AddArg("clientId", GetClientID());
    // Stays in place for every system other than Android; only there does the payment setting
    // choose the store.
    const char* channel = "itunes";
    if (GameSettings::GetOS() == GameSettings::OS_ANDROID)
        channel = GameSettings::GetUseAmazonPayments() ? "amazon" : "googleplay";
    call.AddArg("channel", channel);
    call.AddArg("kingdom", GameSettings::GetInstallID());
    call.AddArg("genus", GameSettings::GetCountry());
    Queue(call);
}

// The stored launch time doubles as the once-only flag: it is set to 0 after reporting, and a
// value of 0 or less ends the method early.
void XTracker::LogTotalLoadTime() {
    const double launch = Game::GetAppLaunchTime();
    if (launch <= 0) return;
    // The difference is cast, not the two times, so only the elapsed milliseconds have to fit an
    // int. A launch at 1000 and a present time of 4500 report 3500.
    LogCount("load_time", "splashscreen", "total", nullptr, nullptr, nullptr,
             static_cast<int>(Game::GetDateInMilliseconds() - launch));
    Game::SetAppLaunchTime(0);
}

// Amount and total are sent even when 0, unlike the value of LogCount. Only the keys and the
// kingdom may be missing.
void XTracker::logEconomy(int amount, const char* currency, int total, const char* key1, const char* key2,
                          const char* kingdom) {
    XCall call("Track.logEconomy", true);
    call.AddArg("clientId", GetClientID());
    call.AddArg("amount1", std::to_string(amount));
    call.AddArg("currency1", xtrTextOf(currency));
    call.AddArg("totalAmount", std::to_string(total));
    xtrAddOptional(call, "key1", key1);
    xtrAddOptional(call, "key2", key2);
    xtrAddOptional(call, "kingdom", kingdom);
    Queue(call);
    Keep(_economy, EconomyCall{amount, xtrTextOf(currency), total, xtrTextOf(key1), xtrTextOf(key2),
                               xtrTextOf(kingdom)});
}

// Uses the same API method name as logEconomy but passes false to XCall and adds the other
// player's xid itself. In the JSON list both look like "Track.logEconomy"; the typed records keep
// them apart.
void XTracker::logEconomyOpp(const char* otherPlayerId, int amount, const char* currency) {
    XCall call("Track.logEconomy", false);
    call.AddArg("xid", xtrTextOf(otherPlayerId));
    call.AddArg("clientId", GetClientID());
    call.AddArg("amount1", std::to_string(amount));
    call.AddArg("currency1", xtrTextOf(currency));
    Queue(call);
    Keep(_economyOpp, EconomyOppCall{xtrTextOf(otherPlayerId), amount, xtrTextOf(currency)});
}

// Every argument is present in each purchase call: null texts go out empty and zero amounts as
// "0".
void XTracker::logGoodsPurchase(const char* goodsName, const char* goodsType, const char* kingdom, int amount,
                                const char* currency, int paidAmount, int paidBalance, int total) {
    XCall call("Track.logGoodsPurchase", true);
    call.AddArg("clientId", GetClientID());
    call.AddArg("goodsName", xtrTextOf(goodsName));
    call.AddArg("goodsType", xtrTextOf(goodsType));
    call.AddArg("goodsSubType", "");
    call.AddArg("kingdom", xtrTextOf(kingdom));
    call.AddArg("amount1", std::to_string(amount));
    call.AddArg("currency1", xtrTextOf(currency));
    call.AddArg("paidAmount", std::to_string(paidAmount));
    call.AddArg("paidBalance", std::to_string(paidBalance));
    call.AddArg("totalAmount", std::to_string(total));
    Queue(call);
    Keep(_goodsPurchases, GoodsPurchaseCall{xtrTextOf(goodsName), xtrTextOf(goodsType), xtrTextOf(kingdom),
                                            amount, xtrTextOf(currency), paidAmount, paidBalance, total});
}

// Kingdom, phylum and class are sent even when null, as empty texts, where LogCount would omit
// them.
void XTracker::logGoodsUse(const char* goodsName, const char* goodsType, const char* kingdom,
                           const char* phylum, const char* className, int amount, int total) {
    XCall call("Track.logGoodsUse", true);
    call.AddArg("clientId", GetClientID());
    call.AddArg("goodsName", xtrTextOf(goodsName));
    call.AddArg("goodsType", xtrTextOf(goodsType));
    call.AddArg("goodSubtype", "");
    call.AddArg("kingdom", xtrTextOf(kingdom));
    call.AddArg("phylum", xtrTextOf(phylum));
    call.AddArg("class", xtrTextOf(className));
    call.AddArg("amount1", std::to_string(amount));
    call.AddArg("totalAmount", std::to_string(total));
    Queue(call);
    Keep(_goodsUses, GoodsUseCall{xtrTextOf(goodsName), xtrTextOf(goodsType), xtrTextOf(kingdom),
                                  xtrTextOf(phylum), xtrTextOf(className), amount, total});
}

// Empties only the readable copies. Calls waiting in _early are untouched and still reach the
// interface when sending starts.
void XTracker::ClearLoggedCounts() {
    _calls.clear();
    _counts.clear();
    _economy.clear();
    _economyOpp.clear();
    _goodsPurchases.clear();
    _goodsUses.clear();
}
