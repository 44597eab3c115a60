/*
 * Fetches two packed JSON documents, unpacks them on disk and passes their named sections to the
 * parts of the game that use them. A download reports to a stateless static handler, which
 * forwards to the singleton; success leads to unpacking and parsing, failure to the shared retry
 * schedule. Only the pre-login path clears that schedule and the failure flag, starts the
 * dictionary downloads and fires an event.
 */
#include "ConfigManager.h"

#include <cstdio>

#include "BlitzquizManager.h"
#include "DictionaryManager.h"
#include "DownloadedFile.h"
#include "EventManager.h"
#include "GameSettings.h"
#include "KDDictionary.h"
#include "KDEventsManager.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "NewsTrayConfig.h"
#include "PreLoginJsonLoadedEvent.h"
#include "ProductManager.h"
#include "PushNotificationManager.h"
#include "SCNotifications.h"

// The downloads are given the addresses of these handlers, so they have static storage and outlive
// any call that starts a download.
PreLoginConfigJsonDownloadHandler ConfigManager::_preLoginConfigJsonDownloadHandler;
PostLoginConfigJsonDownloadHandler ConfigManager::_postLoginConfigJsonDownloadHandler;

namespace {

// The local names are fixed while the URL varies with the SKU, so a document fetched for another
// SKU takes the same place on disk.
const char kPreLoginName[] = "pre_login.json.gz";
const char kPostLoginName[] = "post_login.json.gz";

// A section that is absent, is not an object or has no consumer plugged in is skipped: "version":
// 3 never reaches parseVersion. The document itself must be an object, as FindMember requires. The
// consumer gets a reference into the document, which dies when the parse method returns, so it
// must copy what it keeps.
void handOn(const rapidjson::Document& document, const char* name, const ConfigManager::Section& consumer) {
    const auto found = document.FindMember(name);
    if (found == document.MemberEnd() || !found->value.IsObject() || !consumer) return;
    consumer(found->value);
}

}  // namespace

void PreLoginConfigJsonDownloadHandler::OnDownloadSuccess(bool upToDate, void*) {
    ConfigManager::GetInstance()->OnPreLoginDownloaded(upToDate);
}

void PreLoginConfigJsonDownloadHandler::OnDownloadFailed(unsigned int, void*) {
    ConfigManager::GetInstance()->OnDownloadFailed();
}

void PostLoginConfigJsonDownloadHandler::OnDownloadSuccess(bool upToDate, void*) {
    ConfigManager::GetInstance()->OnPostLoginDownloaded(upToDate);
}

void PostLoginConfigJsonDownloadHandler::OnDownloadFailed(unsigned int, void*) {
    ConfigManager::GetInstance()->OnDownloadFailed();
}

ConfigManager* ConfigManager::GetInstance() {
    static ConfigManager* instance = new ConfigManager();
    return instance;
}

ConfigManager::Links& ConfigManager::GetLinks() {
    // Built at first use, so plugging in a consumer does not depend on the order of static
    // initialisation.
    static Links links;
    return links;
}

void ConfigManager::Reset() {
    _retry.Reset();
    _failed = false;
}

std::string ConfigManager::UrlFor(const char* document) {
    char url[512];
    // With document "pre_login" and SKU "abc" the URL ends in "/json/pre_login_abc.json.gz".
    std::snprintf(url, sizeof(url), "%s/json/%s_%s.json.gz",
                  GameSettings::GetConfigEndpointBaseString().c_str(), document,
                  GameSettings::GetSKU().c_str());
    return url;
}

void ConfigManager::DownloadPreLoginJson() {
    FileDownloader::DownloadFile(UrlFor("pre_login").c_str(), kPreLoginName,
                                 &_preLoginConfigJsonDownloadHandler, nullptr);
}

void ConfigManager::DownloadPostLoginJson() {
    FileDownloader::DownloadFile(UrlFor("post_login").c_str(), kPostLoginName,
                                 &_postLoginConfigJsonDownloadHandler, nullptr);
}

void ConfigManager::OnPreLoginDownloaded(bool upToDate) {
    // A download that does not unpack is a failed one; the copy unpacked before stays untouched.
    if (!upToDate && !DownloadedFile::Decompress(kPreLoginName)) {
        // The packed file goes before the retry is scheduled, so the next attempt does not find it
        // on disk.
        std::remove((DownloadedFile::GetDownloadsPath() + kPreLoginName).c_str());
        OnDownloadFailed();
        return;
    }
    _retry.Reset();
    _failed = false;
    // Parsing comes before the event, so that listeners find the sections already handed on.
    ParsePreLoginJson();
    DictionaryManager::GetInstance()->DownloadAllDictionaries();
    PreLoginJsonLoadedEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

void ConfigManager::OnPostLoginDownloaded(bool upToDate) {
    if (!upToDate && !DownloadedFile::Decompress(kPostLoginName)) {
        std::remove((DownloadedFile::GetDownloadsPath() + kPostLoginName).c_str());
        OnDownloadFailed();
        return;
    }
    ParsePostLoginJson();
}

void ConfigManager::OnDownloadFailed() {
    // Schedule returning false means no further attempt is planned; only then is the failure
    // recorded and the player told.
    if (_retry.Schedule([this] { DownloadPreLoginJson(); })) return;
    _failed = true;
    if (GetLinks().showDownloadError) {
        GetLinks().showDownloadError(
            LocalizationManager::GetInstance()->GetLanguageString("errors.default.message"));
    }
}

namespace {

// The local reminders' configuration, the push settings and the streak-challenge reminder records.
void parsePreLoginNotifications(const rapidjson::Value& notifications) {
    LocalNotificationManager::ParseNotificationJson(&notifications);
    if (!notifications.IsObject()) return;
    // Unlike the top-level sections, these nested values are passed on whatever their JSON type.
    const auto push = notifications.FindMember("push_notification");
    if (push != notifications.MemberEnd()) PushNotificationManager::ParsePreLoginJSON(push->value);
    const auto streak = notifications.FindMember("streak_challenge");
    if (streak != notifications.MemberEnd()) SCNotifications::ParseJson(streak->value);
}

}  // namespace

void ConfigManager::ParsePreLoginJson() {
    rapidjson::Document document;
    if (!DownloadedFile::ReadJsonObject("pre_login.json", document)) return;
    auto& links = GetLinks();
    handOn(document, "version", links.parseVersion);
    handOn(document, "notifications", parsePreLoginNotifications);
    handOn(document, "notifications",
           [](const rapidjson::Value& v) { NewsTrayConfig::GetInstance()->Init(v); });
    handOn(document, "kvt_randparam", [](const rapidjson::Value& v) { KDDictionary::ParseConfigJson(v); });
    handOn(document, "events", [](const rapidjson::Value& v) { KDEventsManager::ParseKDEventsJson(v); });
}

void ConfigManager::ParsePostLoginJson() {
    rapidjson::Document document;
    if (!DownloadedFile::ReadJsonObject("post_login.json", document)) return;
    handOn(document, "products",
           [](const rapidjson::Value& v) { ProductManager::GetInstance()->ParseProductsJson(v); });
    handOn(document, "weeklychallenge",
           [](const rapidjson::Value& v) { BlitzquizManager::GetInstance()->ParseConfigJson(v); });
}
