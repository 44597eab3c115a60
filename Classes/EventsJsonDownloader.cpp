#include "EventsJsonDownloader.h"

#include <fstream>
#include <iterator>
#include <string>

#include "GameSettings.h"
#include "platform/FileUtils.h"

namespace {

constexpr const char* kLocalName = "events.json.gz";

EventsJsonDownloadHandler sEventsJsonDownloadHandler;

}  // namespace

EventsJsonDownloader::Links& EventsJsonDownloader::GetLinks() {
    static Links links;
    return links;
}

void EventsJsonDownloader::DownloadJson() {
    const std::string url = GameSettings::GetConfigEndpointBaseString() + "/json/events.json.gz";
    FileDownloader::DownloadFile(url.c_str(), kLocalName, &sEventsJsonDownloadHandler, nullptr);
}

bool EventsJsonDownloader::ParseEventsJson() {
    std::ifstream in(cocos2d::FileUtils::getInstance()->getWritablePath() + "downloads/events.json",
                     std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    // Looked up through a const view: both iterators then have one type.
    const rapidjson::Value& root = document;
    const auto events = root.FindMember("events");
    if (events == root.MemberEnd() || !events->value.IsObject()) return false;
    if (GetLinks().parseEvents) GetLinks().parseEvents(events->value);
    return true;
}

void EventsJsonDownloadHandler::OnDownloadSuccess(bool fromCache, void*) {
    if (!fromCache) FileDownloader::Decompress(kLocalName);
    EventsJsonDownloader::ParseEventsJson();
}

void EventsJsonDownloadHandler::OnDownloadFailed(unsigned int, void*) {
    EventsJsonDownloader::ParseEventsJson();
}
