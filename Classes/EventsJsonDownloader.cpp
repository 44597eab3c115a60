/*
 * Downloads the packed events document, unpacks it and passes its "events" object to
 * KDEventsManager. Both outcomes of the download end in ParseEventsJson, which reads the unpacked
 * file on disk.
 */
#include "EventsJsonDownloader.h"

#include <string>

#include "DownloadedFile.h"
#include "GameSettings.h"
#include "KDEventsManager.h"

namespace {

constexpr const char* kLocalName = "events.json.gz";

// Lives as long as the process, so the pointer given to DownloadFile still holds when the reply
// arrives.
EventsJsonDownloadHandler sEventsJsonDownloadHandler;

}  // namespace

void EventsJsonDownloader::DownloadJson() {
    const std::string url = GameSettings::GetConfigEndpointBaseString() + "/json/events.json.gz";
    FileDownloader::DownloadFile(url.c_str(), kLocalName, &sEventsJsonDownloadHandler, nullptr);
}

bool EventsJsonDownloader::ParseEventsJson() {
    rapidjson::Document document;
    if (!DownloadedFile::ReadJsonObject("events.json", document)) return false;
    // Looked up through a const view: both iterators then have one type.
    const rapidjson::Value& root = document;
    const auto events = root.FindMember("events");
    // The end test must come first, since the end iterator has no value to inspect.
    if (events == root.MemberEnd() || !events->value.IsObject()) return false;
    KDEventsManager::ParseKDEventsJson(events->value);
    return true;
}

void EventsJsonDownloadHandler::OnDownloadSuccess(bool fromCache, void*) {
    // A cached archive is not unpacked again; the events.json already on disk is read.
    if (!fromCache) FileDownloader::Decompress(kLocalName);
    EventsJsonDownloader::ParseEventsJson();
}

void EventsJsonDownloadHandler::OnDownloadFailed(unsigned int, void*) {
    EventsJsonDownloader::ParseEventsJson();
}
